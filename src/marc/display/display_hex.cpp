// The hex display form, in which request files keep their headings and
// report lines show them, the [U+hhhh] display of UTF-8 text, and the UTF-8
// display that people read.
#include "marc/utf8_marc_record.h"

#include <algorithm>

#include "charset/utf8_char_class.h"
#include "charset/utf8_check.h"
#include "charset/utf8_compose.h"
#include "marc/display/display_internal.h"
#include "marc/record/byte_scan.h"

namespace quillmend::marc {

namespace {

using display::AppendHexEscape;
using display::Utf8OctetsOf;

constexpr std::string_view kEscape = "\\&H";

// A digit of an escape as the form has always read it: "0" to "9" and "A"
// to "E" by their value, anything else (lower case too) as 15.
unsigned DigitValue(char c) {
  if (c >= '0' && c <= '9') return static_cast<unsigned>(c - '0');
  if (c >= 'A' && c <= 'E') return static_cast<unsigned>(c - 'A' + 10);
  return 15;
}

bool EscapedInSingleByteText(unsigned char b) { return b <= 30 || b >= 128; }

// The octets a shown text may need changed at: the C0 controls (the tab,
// kept as it is by the reports' form, and the delimiter among them), DEL,
// and the lead octet of U+0080 to U+00BF, where the C1 controls are.
constexpr scan::Either kMaybeShown{scan::OctetRange{0x00, 0x1F}, scan::Either{scan::Octet{0x7F}, scan::Octet{0xC2}}};

// Appends `text`, passing each octet at which kMaybeShown stops to `shown`
// (with the text and its place), which appends it in its own form and
// answers how many octets it took (0: none, it is copied). Runs of octets
// between are copied whole.
template <typename Shown>
void AppendShown(std::string_view text, std::string& out, Shown&& shown) {
  std::size_t from = 0;
  for (std::size_t at = scan::FindFirst(text, 0, kMaybeShown); at < text.size();
       at = scan::FindFirst(text, at, kMaybeShown)) {
    out.append(text.substr(from, at - from));
    const std::size_t taken = shown(text, at, out);
    if (taken == 0) {
      out += text[at];
      ++at;
    } else {
      at += taken;
    }
    from = at;
  }
  out.append(text.substr(from));
}

// The hex form of the control at `at` of `text` (a tab too when
// `tab_too`), or of a C1 control's two octets, appended; the octets taken,
// 0 for none.
std::size_t AppendControl(std::string_view text, std::size_t at, std::string& out, bool tab_too) {
  const auto b = static_cast<unsigned char>(text[at]);
  if (display::IsShownControl(b) || (tab_too && b == '\t')) {
    AppendHexEscape(out, b);
    return 1;
  }
  if (at + 1 < text.size() && display::IsUtf8C1(b, static_cast<unsigned char>(text[at + 1]))) {
    AppendHexEscape(out, b);
    AppendHexEscape(out, static_cast<unsigned char>(text[at + 1]));
    return 2;
  }
  return 0;
}

// Well-formed UTF-8 as shown: controls escaped, delimiters as bars.
void AppendShownUtf8(std::string_view text, std::string& out) {
  AppendShown(text, out, [](std::string_view t, std::size_t at, std::string& o) -> std::size_t {
    if (t[at] == display::kDelimiter) {
      o += '|';
      return 1;
    }
    return AppendControl(t, at, o, true);
  });
}

}  // namespace

std::string ControlsInHexForm(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 8);
  AppendShown(text, out, [](std::string_view t, std::size_t at, std::string& o) {
    return AppendControl(t, at, o, false);
  });
  return out;
}

std::string Utf8MarcRecordClass::Marc2HexDisplay(std::string_view sField) const {
  std::string out;
  out.reserve(sField.size() + sField.size() / 2);
  const std::size_t n = sField.size();
  if (Utf8Mode()) {
    for (std::size_t i = 0; i < n;) {
      const auto b = static_cast<unsigned char>(sField[i]);
      const std::size_t len = Utf8OctetsOf(b);
      if (len == 1) {
        out += sField[i++];
        continue;
      }
      const std::size_t present = std::min(len, n - i);
      for (std::size_t k = 0; k < present; ++k) AppendHexEscape(out, static_cast<unsigned char>(sField[i + k]));
      // One bare escape stands for whatever the end of the text cut off:
      // it reads back as nothing, where one per missing octet would read
      // the next escape's "\&" as digits.
      if (present < len) out += kEscape;
      i += present;
    }
  } else {
    for (const char c : sField) {
      if (EscapedInSingleByteText(static_cast<unsigned char>(c))) {
        AppendHexEscape(out, static_cast<unsigned char>(c));
      } else {
        out += c;
      }
    }
  }
  display::DelimitersAsBars(out);
  return out;
}

std::string Utf8MarcRecordClass::HexDisplay2Marc(std::string_view sField) const {
  // The form is read by taking the first escape of the whole text again
  // after each one, so an escape's octet can begin a new escape with the
  // text after it ("\&H5C&H41" reads as "A"). What has been read out holds
  // no escape, so only its last three octets can start one; the rest is
  // read once.
  const std::size_t n = sField.size();
  std::string out;
  out.reserve(n);
  std::size_t i = 0;  // next octet of sField not yet read
  // The octets after an escape's "\&H", from sField at `from`: up to two.
  auto take_octet = [&](std::size_t from) {
    const std::size_t digits = from < n ? std::min<std::size_t>(2, n - from) : 0;
    if (digits == 2) {
      out += static_cast<char>(DigitValue(sField[from]) * 16 + DigitValue(sField[from + 1]));
    } else if (digits == 1) {
      out += static_cast<char>(DigitValue(sField[from]));
    }
    i = from + digits;
  };
  for (;;) {
    // An escape that starts `k` octets before the end of what is read out.
    bool read_one = false;
    for (std::size_t k = std::min<std::size_t>(3, out.size()); k >= 1 && !read_one; --k) {
      const std::size_t from_out = k;
      const std::size_t from_rest = kEscape.size() - k;
      if (from_rest > n - i) continue;
      if (std::string_view(out).substr(out.size() - from_out) != kEscape.substr(0, from_out) ||
          sField.substr(i, from_rest) != kEscape.substr(from_out))
        continue;
      out.resize(out.size() - from_out);
      take_octet(i + from_rest);
      read_one = true;
    }
    if (read_one) continue;
    const std::size_t at = sField.find(kEscape, i);
    if (at == std::string_view::npos) break;
    out.append(sField.substr(i, at - i));
    take_octet(at + kEscape.size());
  }
  out.append(sField.substr(i));
  for (char& c : out)
    if (c == '|') c = display::kDelimiter;
  return out;
}

std::string Utf8MarcRecordClass::Marc2Utf8Display(std::string_view sField) {
  std::string text(sField);
  if (!Utf8Mode()) {
    std::string indicators;
    bool changed = false;
    bool error = false;
    TranslateMarc2Utf8OneField(MarcRecordFormat(), "", indicators, text, changed, error);
  }
  text = charset::ComposedUtf8(text);
  std::string out;
  out.reserve(text.size() + 8);
  for (std::string_view rest = text; !rest.empty();) {
    const std::size_t bad = charset::FirstInvalidUtf8(rest);
    AppendShownUtf8(rest.substr(0, bad), out);
    if (bad == std::string_view::npos) break;
    AppendHexEscape(out, static_cast<unsigned char>(rest[bad]));
    rest.remove_prefix(bad + 1);
  }
  return out;
}

std::string Utf8MarcRecordClass::Marc2Utf16Display(std::string_view sIncomingSfdText) const {
  if (!Utf8Mode()) return Marc2HexDisplay(sIncomingSfdText);
  std::string out;
  out.reserve(sIncomingSfdText.size() * 2);
  charset::Utf8CharClass character;
  const std::size_t n = sIncomingSfdText.size();
  for (std::size_t i = 0; i < n;) {
    const std::size_t len = Utf8OctetsOf(static_cast<unsigned char>(sIncomingSfdText[i]));
    if (len == 1) {
      out += sIncomingSfdText[i++];
      continue;
    }
    // A character cut short by the end shows the UTF-16 form of what is there.
    const std::string_view octets = sIncomingSfdText.substr(i, len);
    character.Utf8Char(octets);
    out += "[U+";
    out += character.UcsHex();
    out += ']';
    i += octets.size();
  }
  display::DelimitersAsBars(out);
  return out;
}

}  // namespace quillmend::marc
