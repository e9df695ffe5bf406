// The Windows code-page display text of field text: Windows-1252, or UTF-8
// of the Latin-1 repertoire for UTF-8 text in the Latin-1 flavours.
#include "marc/utf8_marc_record.h"

#include <algorithm>
#include <array>

#include "marc/display/display_internal.h"

namespace quillmend::marc {

namespace {

using display::kDelimiter;

constexpr std::string_view kBullet = "\x95";

// The text is scanned from its end, and a character's replacement may look
// at the converted text after it. That text is kept reversed, so that
// putting a replacement before it appends.
class ConvertedTail {
 public:
  explicit ConvertedTail(std::size_t expected) { reversed_.reserve(expected); }
  bool empty() const { return reversed_.empty(); }
  std::size_t size() const { return reversed_.size(); }
  // The k-th octet of the converted text from its start; Requires: k < size().
  char at(std::size_t k) const { return reversed_[reversed_.size() - 1 - k]; }
  void Prepend(std::string_view piece) {
    const std::size_t at = reversed_.size();
    reversed_.resize(at + piece.size());
    std::reverse_copy(piece.begin(), piece.end(), reversed_.begin() + static_cast<std::ptrdiff_t>(at));
  }
  void Prepend(char c) { reversed_ += c; }
  // Removes the first `k` octets (fewer when there are fewer).
  void DropFront(std::size_t k) { reversed_.resize(reversed_.size() - std::min(k, reversed_.size())); }
  // Inserts a blank after the first octet, or appends one when there is
  // no second.
  void InsertBlankAfterFirst() {
    if (reversed_.empty()) {
      reversed_ += ' ';
    } else {
      reversed_.insert(reversed_.size() - 1, 1, ' ');
    }
  }
  std::string Text() const { return std::string(reversed_.rbegin(), reversed_.rend()); }

 private:
  std::string reversed_;
};

// The flavour's choices: the no-form replacement, which column of the signs
// applies, and how a letter and mark of UTF-8 text combine.
struct Flavor {
  explicit Flavor(std::int32_t f)
      : no_form(f == 2 || f == 9 ? kBullet : std::string_view()),
        windows_signs(f == 1 || f == 9),
        compose_windows(f == 1),
        compose(f != 9) {}
  std::string_view no_form;
  bool windows_signs;
  bool compose_windows;
  bool compose;
};

// A delimiter at `p` (0-based) of `in`, the converted text after it in
// `tail`: a bar, a blank after the code unless one is there, a blank before
// the bar unless one is there.
void WriteDelimiter(std::string_view in, std::size_t p, ConvertedTail& tail) {
  if (tail.size() < 2 || tail.at(1) != ' ') tail.InsertBlankAfterFirst();
  tail.Prepend('|');
  if (p > 0 && in[p - 1] != ' ') tail.Prepend(' ');
}

const display::WindowsComposition* FindComposition(unsigned char mark_marc8, std::string_view mark_utf8,
                                                   char letter) {
  for (const display::WindowsComposition& c : display::kWindowsCompositions) {
    if (c.letter != letter) continue;
    if (mark_utf8.empty() ? c.mark_marc8 == mark_marc8 : c.mark_utf8 == mark_utf8) return &c;
  }
  return nullptr;
}

bool IsCombiningMarkUtf8(std::string_view span) {
  // The first octets of the marks, so that most characters are passed over
  // at one look.
  static constexpr std::array<bool, 256> kLeads = [] {
    std::array<bool, 256> leads{};
    for (const display::WindowsComposition& c : display::kWindowsCompositions)
      if (!c.mark_utf8.empty()) leads[static_cast<unsigned char>(c.mark_utf8[0])] = true;
    return leads;
  }();
  if (!span.empty() && !kLeads[static_cast<unsigned char>(span[0])]) return false;
  return std::any_of(std::begin(display::kWindowsCompositions), std::end(display::kWindowsCompositions),
                     [span](const display::WindowsComposition& c) { return c.mark_utf8 == span; });
}

const display::Utf8SignForms* FindSign(std::string_view span) {
  const auto& table = display::kUtf8SignForms;
  const auto* it = std::lower_bound(std::begin(table), std::end(table), span,
                                    [](const display::Utf8SignForms& s, std::string_view v) { return s.utf8 < v; });
  return it != std::end(table) && it->utf8 == span ? it : nullptr;
}

// Whether the octet stands for itself in every flavour: ASCII but the
// delimiter.
bool Plain(char c) { return static_cast<unsigned char>(c) < 0x80 && c != kDelimiter; }

// Where the run of plain octets that ends before `end` begins.
std::size_t PlainRunStart(std::string_view in, std::size_t end) {
  std::size_t start = end;
  while (start > 0 && Plain(in[start - 1])) --start;
  return start;
}

std::string SingleByteText(std::string_view in, const Flavor& flavor) {
  ConvertedTail tail(in.size() + 8);
  for (std::size_t p = in.size(); p-- > 0;) {
    const auto b = static_cast<unsigned char>(in[p]);
    if (Plain(in[p])) {
      // A run of octets that stand for themselves goes over whole.
      const std::size_t start = PlainRunStart(in, p + 1);
      tail.Prepend(in.substr(start, p + 1 - start));
      p = start;
      continue;
    }
    if (b == static_cast<unsigned char>(kDelimiter)) {
      WriteDelimiter(in, p, tail);
    } else {
      // A mark stands before its letter, which is converted already.
      if (b >= 0xE0 && !tail.empty()) {
        if (const auto* c = FindComposition(b, {}, tail.at(0))) {
          tail.DropFront(1);
          tail.Prepend(static_cast<char>(c->windows));
          continue;
        }
      }
      const display::Marc8OctetForms& forms = display::FormsOfOctet(b);
      tail.Prepend((forms.has & display::kHasWindows) != 0 ? forms.windows : flavor.no_form);
    }
  }
  return tail.Text();
}

std::string Utf8Text(std::string_view in, const Flavor& flavor) {
  ConvertedTail tail(in.size() + 8);
  std::size_t q = in.size();  // octets not yet read: in[0, q)
  while (q > 0) {
    if (Plain(in[q - 1])) {
      // A run of octets that stand for themselves goes over whole.
      const std::size_t start = PlainRunStart(in, q);
      tail.Prepend(in.substr(start, q - start));
      q = start;
      continue;
    }
    // The character holding the octet before q starts where a step back
    // over continuation octets ends (at the text's first octet at the
    // latest).
    std::size_t p = q - 1;
    while (p > 0 && static_cast<unsigned char>(in[p]) >= 0x80 && static_cast<unsigned char>(in[p]) <= 0xBF) --p;
    const auto lead = static_cast<unsigned char>(in[p]);
    const std::size_t n = display::Utf8OctetsOf(lead);
    // Its octets are the n from p, read from the text up to q and then, when
    // it announces more, from the converted text after it. Continuation
    // octets up to q beyond those n stay as they are.
    const std::size_t own = std::min(n, q - p);
    tail.Prepend(in.substr(p + own, q - p - own));
    q = p;
    if (n == 1 && lead < 0x80) {
      if (lead == static_cast<unsigned char>(kDelimiter)) {
        WriteDelimiter(in, p, tail);
      } else {
        tail.Prepend(static_cast<char>(lead));
      }
      continue;
    }
    std::string span(in.substr(p, own));
    const std::size_t borrowed = std::min(n - own, tail.size());
    for (std::size_t k = 0; k < borrowed; ++k) span += tail.at(k);
    tail.DropFront(borrowed);
    if (const display::Utf8SignForms* sign = FindSign(span)) {
      tail.Prepend(flavor.windows_signs ? sign->windows : sign->latin1);
      continue;
    }
    if (flavor.compose && p > 0 && IsCombiningMarkUtf8(span)) {
      if (const auto* c = FindComposition(0, span, in[p - 1])) {
        if (flavor.compose_windows) {
          tail.Prepend(static_cast<char>(c->windows));
        } else {
          tail.Prepend(c->latin1);
        }
        q = p - 1;  // the letter is read with its mark
        continue;
      }
    }
    tail.Prepend(flavor.no_form);
  }
  return tail.Text();
}

}  // namespace

std::string Utf8MarcRecordClass::Marc2MsoftAscii(std::string_view sIn, std::int32_t sFlavor) const {
  // Text of octets that stand for themselves comes out as it went in.
  if (std::all_of(sIn.begin(), sIn.end(), Plain)) return std::string(sIn);
  const Flavor flavor(sFlavor);
  return Utf8Mode() ? Utf8Text(sIn, flavor) : SingleByteText(sIn, flavor);
}

}  // namespace quillmend::marc
