// RTF field text: a field's text as the body of an RTF paragraph, with or
// without a document around it, and such a document read back.
#include "marc/utf8_marc_record.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <optional>
#include <span>
#include <string>

#include "charset/utf8_char_class.h"
#include "charset/utf8_encode.h"
#include "common/ascii.h"
#include "common/component_error.h"
#include "marc/display/display_internal.h"
#include "marc/record/record_internal.h"

namespace quillmend::marc {

namespace {

using display::kDelimiter;

constexpr char32_t kDelimiterCode = 8225;  // U+2021, the double dagger that shows a delimiter
constexpr std::string_view kDelimiterEscape = "\\u8225?";

void AppendUnicodeEscape(std::string& out, std::uint32_t unit) {
  char digits[16];
  const std::to_chars_result end = std::to_chars(digits, digits + sizeof digits, unit);
  out += "\\u";
  out.append(digits, end.ptr);
  out += '?';
}

// The value of the four hex digits at `at` of `hex`, as UcsHex writes them.
std::uint32_t HexUnit(std::string_view hex, std::size_t at) {
  std::uint32_t unit = 0;
  for (std::size_t k = at; k < at + 4; ++k)
    unit = unit * 16 + static_cast<std::uint32_t>(common::HexDigitValue(static_cast<unsigned char>(hex[k])));
  return unit;
}

// The character a "\'hh" escape names: by Windows code page 1256 for the
// octets listed for the Arabic (178) and Hebrew (177) sets, then by the
// set's own rule, else the Latin-1 character of the pair read as hex.
// False when the pair is not that of a character (not two hex digits).
bool CharacterOfPair(std::string_view pair, std::int32_t charset, char32_t& cp) {
  if (pair.size() != 2) return false;
  const int hi = common::HexDigitValue(static_cast<unsigned char>(pair[0]));
  const int lo = common::HexDigitValue(static_cast<unsigned char>(pair[1]));
  if (charset == 178 || charset == 177) {
    const std::span<const display::RtfCodePageOctet> listed =
        charset == 178 ? std::span<const display::RtfCodePageOctet>(display::kRtfArabicOctets)
                       : std::span<const display::RtfCodePageOctet>(display::kRtfHebrewOctets);
    if (hi >= 0 && lo >= 0) {
      const auto octet = static_cast<std::uint8_t>(hi * 16 + lo);
      for (const display::RtfCodePageOctet& o : listed) {
        if (o.octet == octet) {
          cp = o.code_point;
          return true;
        }
      }
    }
    // The rest of the set's letters by their place: U+0600 on (Arabic) from
    // "a", U+0590 on (Hebrew) from "a"; written in lower case only.
    const char last = charset == 178 ? 'f' : 'g';
    if (pair[0] >= 'a' && pair[0] <= last && lo >= 0) {
      cp = (charset == 178 ? 0x0600 : 0x0590) + static_cast<char32_t>(pair[0] - 'a') * 16 +
           static_cast<char32_t>(lo);
      return true;
    }
  }
  if (hi < 0 || lo < 0) return false;
  cp = static_cast<char32_t>(hi * 16 + lo);
  return true;
}

// Where the "\u" escape at `at` ends (the index of its "?" or blank,
// whichever comes first within its first 20 characters), or npos.
std::size_t EndOfUnicodeEscape(std::string_view text, std::size_t at) {
  const std::string_view window = text.substr(at, 20);
  auto position = [window](char c) {
    const std::size_t p = window.find(c);
    return p == std::string_view::npos ? 0 : static_cast<std::int32_t>(p + 1);
  };
  const std::int32_t end = Utf8MarcRecordClass::LesserNonZero(position('?'), position(' '));
  return end == 0 ? std::string_view::npos : at + static_cast<std::size_t>(end) - 1;
}

// The number of a "\u" escape, read as a leading decimal number; -1 when
// it holds no digit, so that no escape stands for the octet 0.
std::int64_t EscapeNumber(std::string_view digits) {
  if (digits.find_first_of("0123456789") == std::string_view::npos) return -1;
  return internal::Val(digits);
}

}  // namespace

namespace display {

std::string RtfDocument(std::string_view body, std::int16_t font_size_in_points) {
  // Half-points must fit a 16-bit number, as every reader of the form
  // takes them.
  if (font_size_in_points > 16383 || font_size_in_points < -16384)
    throw ComponentError(kOverflow, "MarcClass", "Overflow");
  std::string out =
      "{\\rtf1\\ansi\\ansicpg1252\\deff0\\deflang1033"
      "{\\fonttbl{\\f0\\fswiss\\fprq2\\fcharset0 Arial Unicode MS;}}"
      "\\viewkind4\\uc1\\pard\\f0\\fs";
  out += std::to_string(2 * font_size_in_points);
  out += ' ';
  out += body;
  out += "\\par}";
  return out;
}

}  // namespace display

std::int32_t Utf8MarcRecordClass::LesserNonZero(std::int32_t lNumeral1, std::int32_t lNumeral2) {
  if (lNumeral1 == 0) return lNumeral2;
  if (lNumeral2 == 0) return lNumeral1;
  return lNumeral1 < lNumeral2 ? lNumeral1 : lNumeral2;
}

std::string Utf8MarcRecordClass::TranslateMarc2RTF(std::string_view sIn, bool bIncludeRtfWrapper,
                                                   std::int16_t iFontSizeForRtfInPoints,
                                                   bool bTranslateCurlyBraces, bool bTranslateBackslashes,
                                                   bool bDoNotTranslateHighEnd) {
  std::string translated;
  if (!Utf8Mode()) {
    translated = sIn;
    std::string indicators = FldInd();  // the translation may change them: a copy
    bool changed = false;
    bool error = false;
    TranslateMarc2Utf8OneField(MarcRecordFormat(), FldTag(), indicators, translated, changed, error);
  }
  const std::string_view text = Utf8Mode() ? sIn : std::string_view(translated);
  std::string body;
  body.reserve(text.size() + text.size() / 4);
  std::optional<charset::Utf8CharClass> character;
  const std::size_t n = text.size();
  // The octets RTF takes as they are: ASCII but the delimiter, the
  // backslash, the braces and the controls.
  static constexpr std::array<bool, 256> kPlain = [] {
    std::array<bool, 256> plain{};
    for (int c = 0; c < 0x80; ++c)
      plain[static_cast<std::size_t>(c)] = c != kDelimiter && c != '\\' && c != '{' && c != '}' &&
                                           !display::IsShownControl(static_cast<unsigned char>(c));
    return plain;
  }();
  // A control in the hex form, its backslash as RTF's own: a line of RTF
  // holds no line break of the text, and a reader shows "\&H0D".
  const auto control = [&](unsigned char octet) {
    body += bTranslateBackslashes ? "\\u92?" : "\\\\";
    std::string escape;
    display::AppendHexEscape(escape, octet);
    body.append(escape, 1);
  };
  const auto plain = [](char c) { return kPlain[static_cast<unsigned char>(c)]; };
  for (std::size_t i = 0; i < n;) {
    if (plain(text[i])) {
      std::size_t end = i + 1;
      while (end < n && plain(text[end])) ++end;
      body.append(text.substr(i, end - i));
      i = end;
      continue;
    }
    const auto b = static_cast<unsigned char>(text[i]);
    if (b == static_cast<unsigned char>(kDelimiter)) {
      body += kDelimiterEscape;
      // The subfield code.
      if (i + 1 < n && display::IsShownControl(static_cast<unsigned char>(text[i + 1]))) {
        control(static_cast<unsigned char>(text[i + 1]));
      } else if (i + 1 < n) {
        body += text[i + 1];
      }
      i += 2;
      continue;
    }
    if (b < 0x80) {
      if (display::IsShownControl(b)) {
        control(b);
      } else if (b == '\\') {
        // Without the translation a backslash is still RTF's own escape of
        // it: field text never becomes a control word.
        body += bTranslateBackslashes ? "\\u92?" : "\\\\";
      } else if ((b == '{' || b == '}') && bTranslateCurlyBraces) {
        body += '\\';
        body += static_cast<char>(b);
      } else {
        body += static_cast<char>(b);
      }
      ++i;
      continue;
    }
    if (bDoNotTranslateHighEnd || (i + 1 < n && static_cast<unsigned char>(text[i + 1]) < 0x80)) {
      body += static_cast<char>(b);
      ++i;
      continue;
    }
    if (i + 1 < n && display::IsUtf8C1(b, static_cast<unsigned char>(text[i + 1]))) {
      control(b);
      control(static_cast<unsigned char>(text[i + 1]));
      i += 2;
      continue;
    }
    const std::string_view octets = text.substr(i, display::Utf8OctetsOf(b));
    if (!character) character.emplace();
    character->Utf8Char(octets);
    const std::string hex = character->UcsHex();
    // A character above U+FFFF is written as its two UTF-16 units, as RTF
    // readers take it, each an escape of its own.
    for (std::size_t unit = 0; unit + 4 <= hex.size(); unit += 4)
      AppendUnicodeEscape(body, HexUnit(hex, unit));
    i += octets.size();
  }
  if (bIncludeRtfWrapper) return display::RtfDocument(body, iFontSizeForRtfInPoints);
  return body;
}

std::string Utf8MarcRecordClass::TranslateRTF2Marc(std::string_view sIn, std::int32_t lfCharSet) const {
  std::string text(sIn);
  // The font size's control word, "\fs" and its number: the font table's
  // "\fswiss" before it is another word.
  std::size_t fs = text.find("\\fs");
  while (fs != std::string::npos &&
         !(fs + 3 < text.size() && common::IsAsciiDigit(static_cast<unsigned char>(text[fs + 3]))))
    fs = text.find("\\fs", fs + 1);
  if (fs != std::string::npos) {
    text.erase(0, fs + 1);
    const std::size_t blank = text.find(' ');
    if (blank != std::string::npos) text = internal::Trim(std::string_view(text).substr(blank + 1));
  }
  const std::size_t par = text.find("\\par");
  if (par != std::string::npos) text.resize(par);
  if (!Utf8Mode()) return text;

  // Each escape is replaced in turn, the first of the whole text again each
  // time, so that a backslash one gives ("\u92?") may begin another with the
  // text after it. Text before the escape holds none, so the search goes on
  // from the octet before it.
  std::size_t from = 0;
  for (std::size_t at; (at = text.find("\\u", from)) != std::string::npos;) {
    const std::size_t end = EndOfUnicodeEscape(text, at);
    const std::int64_t v = end == std::string::npos ? -1 : EscapeNumber(std::string_view(text).substr(at + 2, end - at - 2));
    if (v < 0 || v > 0xFFFF) {
      text[at] = '?';  // an escape that names no character is given up
      from = at;
      continue;
    }
    std::string replacement;
    std::size_t replaced = end - at + 1;
    if (v == kDelimiterCode) {
      replacement = kDelimiter;
    } else if (v >= 0xD800 && v <= 0xDBFF && text.compare(end + 1, 2, "\\u") == 0) {
      // A character above U+FFFF, written as its two UTF-16 units.
      const std::size_t low_end = EndOfUnicodeEscape(text, end + 1);
      const std::int64_t low =
          low_end == std::string::npos ? -1 : EscapeNumber(std::string_view(text).substr(end + 3, low_end - end - 3));
      if (low >= 0xDC00 && low <= 0xDFFF) {
        charset::AppendUtf8(0x10000 + ((static_cast<char32_t>(v) - 0xD800) << 10) + (static_cast<char32_t>(low) - 0xDC00),
                            replacement);
        replaced = low_end - at + 1;
      } else {
        charset::AppendUtf8(static_cast<char32_t>(v), replacement);
      }
    } else {
      charset::AppendUtf8(static_cast<char32_t>(v), replacement);
    }
    text.replace(at, replaced, replacement);
    from = at > 0 ? at - 1 : 0;
  }
  from = 0;
  for (std::size_t at; (at = text.find("\\'", from)) != std::string::npos;) {
    const std::string_view pair = std::string_view(text).substr(at + 2, 2);
    char32_t cp = 0;
    if (!CharacterOfPair(pair, lfCharSet, cp)) {
      text[at] = '?';
      from = at;
      continue;
    }
    std::string replacement;
    charset::AppendUtf8(cp, replacement);
    text.replace(at, 2 + pair.size(), replacement);
    from = at > 0 ? at - 1 : 0;
  }
  return text;
}

}  // namespace quillmend::marc
