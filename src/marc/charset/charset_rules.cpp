// The character-set rules of the record as plain functions: which
// translation a change of output set calls for, the census of a raw
// record's bytes, the decomposition a UTF-8 load runs, and the two forms of
// the ligature and double-tilde marks (halves or one double-width mark).
#include "marc/charset/charset_internal.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <memory>

#include "charset/marc8_substitution.h"
#include "marc/record/byte_store.h"
#include "marc/record/byte_scan.h"
#include "marc/record/record_internal.h"

namespace quillmend::marc {

namespace {

using charset::Utf8CharClass;

constexpr std::string_view kLigatureLeft = "\xEF\xB8\xA0";      // U+FE20
constexpr std::string_view kLigatureRight = "\xEF\xB8\xA1";     // U+FE21
constexpr std::string_view kTildeLeft = "\xEF\xB8\xA2";         // U+FE22
constexpr std::string_view kTildeRight = "\xEF\xB8\xA3";        // U+FE23
constexpr std::string_view kDoubleWidthTilde = "\xCD\xA0";      // U+0360
constexpr std::string_view kDoubleWidthLigature = "\xCD\xA1";   // U+0361
static_assert(kDoubleWidthTilde.size() == 2 && kDoubleWidthLigature.size() == 2 &&
              kDoubleWidthTilde[0] == kDoubleWidthLigature[0]);

struct MarkKind {
  std::string_view left;
  std::string_view right;
  std::string_view double_width;
};
constexpr MarkKind kLigature{kLigatureLeft, kLigatureRight, kDoubleWidthLigature};
constexpr MarkKind kDoubleTilde{kTildeLeft, kTildeRight, kDoubleWidthTilde};

bool At(std::string_view text, size_t pos, std::string_view what) {
  return pos <= text.size() && text.substr(pos, what.size()) == what;
}

// Octets of the UTF-8 character starting at `pos`, as its lead octet
// announces but never past the end of `text`.
size_t CharLength(std::string_view text, size_t pos) {
  const auto lead = static_cast<unsigned char>(text[pos]);
  const size_t announced = lead < 0xC0 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
  return std::min(announced, text.size() - pos);
}

// Halves to double-width marks: each left half pairs with the first right
// half of its kind behind it, unless a delimiter or another left half of
// its kind comes first.
std::string HalvesToDoubleWidth(std::string_view in, const Context& context) {
  if (in.find(kLigatureLeft) == std::string_view::npos &&
      in.find(kTildeLeft) == std::string_view::npos)
    return std::string(in);
  std::string text(in);
  // The scan runs over the starting length; positions the shrinking text
  // no longer has find nothing.
  const size_t start_length = in.size();
  for (size_t l = 0; l + 2 < start_length; ++l) {
    context.Yield();
    const MarkKind* kind = At(text, l, kLigatureLeft) ? &kLigature
                           : At(text, l, kTildeLeft) ? &kDoubleTilde
                                                     : nullptr;
    if (kind == nullptr) continue;
    for (size_t j = l + 3; j + 2 < text.size();) {
      context.Yield();
      if (text[j] == internal::kDelimiter || At(text, j, kind->left)) break;
      if (At(text, j, kind->right)) {
        text.erase(j, kind->right.size());
        text.replace(l, kind->left.size(), kind->double_width);
        break;
      }
      j += CharLength(text, j);
    }
  }
  return text;
}

// Double-width marks to halves: the right half goes behind the second
// letter, past the nonspacing marks between.
std::string DoubleWidthToHalves(std::string_view in, Utf8CharClass& cursor,
                                const Context& context) {
  if (in.find(kDoubleWidthLigature) == std::string_view::npos &&
      in.find(kDoubleWidthTilde) == std::string_view::npos)
    return std::string(in);
  std::string text(in);
  for (size_t l = 0; l < text.size(); ++l) {
    context.Yield();
    const MarkKind* kind = At(text, l, kDoubleWidthLigature) ? &kLigature
                           : At(text, l, kDoubleWidthTilde)  ? &kDoubleTilde
                                                             : nullptr;
    if (kind == nullptr) continue;
    size_t j = l + kind->double_width.size();
    bool found = false;
    while (j < text.size()) {
      const size_t n = CharLength(text, j);
      cursor.Utf8Char(std::string_view(text).substr(j, n));
      if (cursor.Utf8CharCategory() != "Mn") {
        found = true;
        break;
      }
      j += n;
    }
    if (!found || text[j] == internal::kDelimiter) continue;
    text.insert(j + CharLength(text, j), kind->right);
    text.replace(l, kind->double_width.size(), kind->left);
  }
  return text;
}

}  // namespace

namespace internal {

TranslationPass ChooseTranslationPass(char from, char to, bool loaded) {
  using P = TranslationPass;
  if (from == to) return P::kNone;
  switch (from) {
    case 'M':
    case 'O':
    case 'V':
      switch (to) {
        case 'U':
          return P::kMarc8ToUtf8;
        case 'L':
          return P::kNone;  // Windows text takes MARC-8 as it stands
        case 'M':
          // A record made by NewRecord holds nothing "V" would change.
          return from == 'O' ? P::kTableO2M : loaded ? P::kTableV2M : P::kNone;
        case 'O':
          return from == 'M' ? P::kTableM2O : P::kTableV2O;
        case 'V':
          return from == 'M' ? P::kTableM2V : P::kTableO2V;
        default:
          return P::kNone;
      }
    case 'U':
      return to == 'M' || to == 'O' || to == 'V' || to == 'L' ? P::kUtf8ToMarc8 : P::kNone;
    case 'L':
      if (to == 'U') return P::kAnsiToUtf8;
      return to == 'M' || to == 'O' || to == 'V' ? P::kAnsiToMarc8 : P::kNone;
    default:
      return P::kNone;
  }
}

std::string_view TranslationPassName(TranslationPass pass) {
  switch (pass) {
    case TranslationPass::kNone: return "none";
    case TranslationPass::kTableM2O: return "table M2O";
    case TranslationPass::kTableM2V: return "table M2V";
    case TranslationPass::kTableO2M: return "table O2M";
    case TranslationPass::kTableO2V: return "table O2V";
    case TranslationPass::kTableV2M: return "table V2M";
    case TranslationPass::kTableV2O: return "table V2O";
    case TranslationPass::kMarc8ToUtf8: return "MARC-8 to UTF-8";
    case TranslationPass::kUtf8ToMarc8: return "UTF-8 to MARC-8";
    case TranslationPass::kAnsiToMarc8: return "Windows text to MARC-8";
    case TranslationPass::kAnsiToUtf8: return "Windows text to UTF-8";
  }
  return "";
}

std::string CharacterSetCensus(std::string_view bytes) {
  // The octets seen, as a set of 256 bits. Only octets below 29 or above
  // 126, other than 224 to 251, are asked about; others may be seen too.
  std::array<uint64_t, 4> seen{};
  const auto see = [&seen](unsigned char b) { seen[b >> 6] |= uint64_t{1} << (b & 63); };
  // Records are mostly ASCII text: blocks without an octet that matters are
  // passed over whole, and in the others only such octets are seen. The
  // octets 224 to 251, the combining marks that make most of the octets of
  // 0x80 and above in MARC-8 text, belong to no set below: the blocks pass
  // them over too, so that a block of text with marks is mostly passed
  // over whole as well.
  const auto matters = scan::Either{scan::OctetRange{0, 28},
                                    scan::Either{scan::OctetRange{127, 223}, scan::OctetRange{252, 255}}};
  const char* const p = bytes.data();
  const size_t n = bytes.size();
  const auto see_all = [&](size_t at, uint64_t mask) {
    for (; mask != 0; mask &= mask - 1)
      see(static_cast<unsigned char>(p[at + static_cast<size_t>(std::countr_zero(mask))]));
  };
  size_t i = 0;
  for (; i + 64 <= n; i += 64) see_all(i, scan::Mask64(p + i, matters));
  for (; i + 16 <= n; i += 16) see_all(i, scan::Mask16(p + i, matters));
  see_all(i, scan::MaskShort(p + i, n - i, matters));
  using Octets = std::array<uint64_t, 4>;
  static constexpr auto kSetOf = [](std::initializer_list<std::pair<int, int>> ranges) {
    Octets set{};
    for (const auto& [lo, hi] : ranges)
      for (int b = lo; b <= hi; ++b) set[static_cast<size_t>(b >> 6)] |= uint64_t{1} << (b & 63);
    return set;
  };
  const auto any = [&seen](const Octets& set) {
    return ((seen[0] & set[0]) | (seen[1] & set[1]) | (seen[2] & set[2]) | (seen[3] & set[3])) != 0;
  };
  static constexpr Octets kIllegal = kSetOf({{0, 26}, {28, 28}, {127, 143}, {145, 145}, {151, 159}, {206, 207},
                                            {222, 223}, {252, 253}, {255, 255}});
  // Octets only the single-byte variant "V" uses. 199 and 200 are not among
  // them: MARC-8 has the sharp s and the euro sign there, and a record that
  // holds them is read as MARC-8.
  static constexpr Octets kVOnly = kSetOf({{144, 144}, {146, 150}, {160, 160}, {175, 175}, {187, 187}, {191, 191},
                                          {201, 205}, {208, 221}});
  static constexpr Octets kEscape = kSetOf({{27, 27}});
  static constexpr Octets k190 = kSetOf({{190, 190}});
  static constexpr Octets k192To198 = kSetOf({{192, 198}});
  // The blocks above pass 224 to 251 over (bits 32 to 59 of the last word).
  static_assert(((kIllegal[3] | kVOnly[3] | kEscape[3] | k190[3] | k192To198[3]) & (uint64_t{0xFFFFFFF} << 32)) == 0);
  const bool escape = any(kEscape);
  const bool has_190 = any(k190);
  const bool has_192_198 = any(k192To198);
  const bool v_only = any(kVOnly);
  std::string code;
  if (has_192_198) {
    code = escape ? "O" : v_only ? "V" : "Y";
  } else if (has_190) {
    code = v_only ? "V" : escape ? "O" : "X";
  } else if (v_only) {
    code = escape ? "X" : "V";
  } else {
    code = "M";
  }
  std::string illegal;
  for (size_t word = 0; word < 4; ++word) {
    for (uint64_t found = seen[word] & kIllegal[word]; found != 0; found &= found - 1) {
      if (!illegal.empty()) illegal += ' ';
      illegal += std::to_string(word * 64 + static_cast<size_t>(__builtin_ctzll(found)));
    }
  }
  if (!illegal.empty()) code += " Illegal character(s): " + illegal;
  return code;
}

std::string AdjustDoubleHalfDiacritics(std::string_view text, bool double_width,
                                       charset::Utf8CharClass& cursor, const Context& context) {
  if (text.size() < 5) return std::string(text);
  return double_width ? HalvesToDoubleWidth(text, context)
                      : DoubleWidthToHalves(text, cursor, context);
}

namespace {

// Length of the well-formed UTF-8 character at `pos` (shortest form, no
// surrogate, at most U+10FFFF), or 0.
size_t WellFormedLength(std::string_view text, size_t pos) {
  const auto octet = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = octet(pos);
  size_t length = 0;
  unsigned char low = 0x80;
  unsigned char high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  if (pos + length > text.size()) return 0;
  if (octet(pos + 1) < low || octet(pos + 1) > high) return 0;
  for (size_t i = 2; i < length; ++i)
    if ((octet(pos + i) & 0xC0u) != 0x80u) return 0;
  return length;
}

char32_t CodePointOf(std::string_view ch) {
  const auto octet = [&](size_t i) { return static_cast<char32_t>(static_cast<unsigned char>(ch[i])); };
  switch (ch.size()) {
    case 2: return (octet(0) & 0x1F) << 6 | (octet(1) & 0x3F);
    case 3: return (octet(0) & 0x0F) << 12 | (octet(1) & 0x3F) << 6 | (octet(2) & 0x3F);
    default: return (octet(0) & 0x07) << 18 | (octet(1) & 0x3F) << 12 | (octet(2) & 0x3F) << 6 | (octet(3) & 0x3F);
  }
}

// What the substitution makes of each two-octet character (U+0080 to
// U+07FF), found once: Latin letters with diacritics and the combining marks
// are most of the non-ASCII text in records. A replacement is held in the
// entry itself, and copied as a whole word whatever its length.
struct TwoOctetSubstitute {
  enum Kind : std::uint8_t {
    kKept,          // the character stands
    kReplaced,      // by the `size` octets of `text`, none of them a blank
    kReplacedSpan,  // so, but by nothing or by a text with a blank
    kLong,          // by a text too long to hold here: asked again
    kAsked,         // asked again, as it has the lead octet of the double-width marks
    kRefused,       // a double-width mark, which the forward pass does not take
  };
  std::array<char, 6> text{};  // first, so that the entry's word starts with it
  std::uint8_t size = 0;
  Kind kind = kKept;
};
static_assert(sizeof(TwoOctetSubstitute) == 8);

const std::array<TwoOctetSubstitute, 0x800>& TwoOctetSubstitutes() {
  static const auto kTable = [] {
    auto table = std::make_unique<std::array<TwoOctetSubstitute, 0x800>>();
    std::string text;
    // An overlong form of an ASCII character (a lead octet 0xC0 or 0xC1)
    // is no character.
    for (char32_t c = 0; c < 0x80; ++c) (*table)[c].kind = TwoOctetSubstitute::kRefused;
    for (char32_t c = 0x80; c < 0x800; ++c) {
      const char ch[] = {static_cast<char>(0xC0 | (c >> 6)), static_cast<char>(0x80 | (c & 0x3F))};
      TwoOctetSubstitute& entry = (*table)[c];
      if (std::string_view(ch, 2) == kDoubleWidthTilde || std::string_view(ch, 2) == kDoubleWidthLigature) {
        entry.kind = TwoOctetSubstitute::kRefused;
      } else if (charset::SubstituteForMarc8(std::string_view(ch, 2), c, text)) {
        // A replacement that may make two blanks meet is told apart: the
        // output is then searched for them whole.
        const bool meets = text.empty() || text.find(' ') != std::string::npos;
        entry.kind = text.size() > entry.text.size() ? TwoOctetSubstitute::kLong
                     : meets                         ? TwoOctetSubstitute::kReplacedSpan
                                                     : TwoOctetSubstitute::kReplaced;
        entry.size = static_cast<std::uint8_t>(std::min(text.size(), entry.text.size()));
        std::copy_n(text.begin(), entry.size, entry.text.begin());
      }
      // The pass tells whether it met the lead octet of the double-width
      // marks, 0xCD, where it asks for a character: few characters have
      // it, and the common step is left as it is.
      if ((c >> 6) == (0xCD & 0x1F) && entry.kind != TwoOctetSubstitute::kRefused)
        entry.kind = TwoOctetSubstitute::kAsked;
    }
    return table;
  }();
  return *kTable;
}

// The room a pass works in: the text copied, then 64 zero octets (ASCII,
// so never taken for part of a character nor for a blank), then what the
// pass writes. The pad lets every read of the text run a whole block of 64
// at a time, past its end, with no branch on what is left: the searches
// for octets of 0x80 and above and for blanks, the copy of a run.
constexpr size_t kBlock = 64;
// Room past what is written: a run copied 64 at a time writes up to 63
// octets past its end, a replacement held whole up to its full size.
constexpr size_t kWriteSlack = kBlock + sizeof(TwoOctetSubstitute);

// The octets of 0x80 and above, and the blanks, among the 64 at `p`, as
// bits from the lowest.
inline uint64_t HighOctets(const char* p) { return scan::Mask64(p, scan::HighOctet{}); }
inline uint64_t Blanks(const char* p) { return scan::Mask64(p, scan::Octet{' '}); }

// The `n` octets at `from` copied to `to`, then 64 zero octets, by moves
// of 64 (the last one overlapping) or of 16: a call of the library's copy
// branches on the length, which varies from one text to the next. Kept with
// the write's fixed moves (see kMove in exchange/exchange_load.cpp for the
// figure): it runs 0.2 % fewer instructions without it, but not faster.
inline void CopyPadded(char* to, const char* from, size_t n) {
  if (n >= kBlock) {
    for (size_t i = 0; i + kBlock < n; i += kBlock) std::memcpy(to + i, from + i, kBlock);
    std::memcpy(to + n - kBlock, from + n - kBlock, kBlock);
  } else if (n >= 16) {
    // Four moves of sixteen, overlapping.
    const size_t last = n - 16;
    std::memcpy(to, from, 16);
    std::memcpy(to + std::min(size_t{16}, last), from + std::min(size_t{16}, last), 16);
    std::memcpy(to + std::min(size_t{32}, last), from + std::min(size_t{32}, last), 16);
    std::memcpy(to + last, from + last, 16);
  } else {
    CopyOctets(to, from, n);
  }
  std::memset(to + n, 0, kBlock);
}

// Copies the `n` octets at `from` to `to`, 64 at a time: the ASCII runs
// between replaced characters are of every length, and a copy that
// branches on it is mispredicted. Reads and writes up to 63 octets past
// the run, which the room allows for.
inline char* CopyRun(char* to, const char* from, size_t n) {
  char* const end = to + n;
  do {
    std::memcpy(to, from, kBlock);
    to += kBlock;
    from += kBlock;
  } while (to < end);
  return end;
}

// A step of the pass below over a character of more than one octet that
// the table does not take. `at`: the octet after it, 0 when it is not well
// formed. When it is replaced, `to` is the output's end with its
// replacement written (after the run of the text before it, from
// `unwritten`), unless the room ending at `room_end` would then hold less
// than three times the text left and the slack: `grow` is then the room
// the output asks for past `out`, and nothing is written.
struct AskedStep {
  size_t at = 0;
  char* to = nullptr;
  bool replaced = false;
  size_t grow = 0;
};

// With the string its replacement is made in: few characters come this
// way.
AskedStep StepAskedCharacter(std::string_view in, size_t pos, const char* unwritten, size_t run,
                             char* out, char* to, const char* room_end, size_t slack) {
  AskedStep step;
  const size_t length = WellFormedLength(in, pos);
  if (length == 0) return step;
  step.at = pos + length;
  const std::string_view ch = in.substr(pos, length);
  const char32_t cp = CodePointOf(ch);
  std::string substitute;
  if (!charset::Marc8SubstituteMayApply(cp) || !charset::SubstituteForMarc8(ch, cp, substitute)) return step;
  step.replaced = true;
  const size_t needed = static_cast<size_t>(to - out) + run + substitute.size() + 3 * (in.size() - step.at) + slack;
  if (static_cast<size_t>(room_end - out) < needed) {
    step.grow = needed;
    return step;
  }
  to = CopyRun(to, unwritten, run);
  std::memcpy(to, substitute.data(), substitute.size());
  step.to = to + substitute.size();
  return step;
}

// The common text: well-formed UTF-8 without double-width marks, where
// every character is replaced on its own, so one forward pass does what the
// backward walk below does. False (and nothing done) for any other text.
}  // namespace

bool DecomposeWellFormedText(std::string_view in, std::string& room, std::string_view& decomposed, bool& changed,
                             std::string_view& first_multi, bool& mark_lead) {
  changed = false;
  first_multi = {};
  const size_t n = in.size();
  // Room for the text, its pad and an output three times as long as the
  // text, and the slack. A replacement of a two-octet character, the
  // common kind, is at most three times as long as the character, so
  // these cannot outgrow the room: only a longer replacement asks for
  // more. (The room past the output's end stays at least three times the
  // text after `copied`, and the slack.)
  static_assert(sizeof(TwoOctetSubstitute::text) <= 3 * 2);
  const size_t out_start = n + kBlock;
  if (room.size() < out_start + 3 * n + kWriteSlack) room.resize(out_start + 3 * n + kWriteSlack);
  char* const text = room.data();
  CopyPadded(text, in.data(), n);
  size_t window = 0;  // where the block `high` and `blanks` tell of starts
  const char* block = text;
  uint64_t high = HighOctets(block);
  uint64_t blanks = Blanks(block);
  // Runs of blanks are squeezed in a changed text. Most replacements are
  // neither empty nor hold a blank, and then two blanks meet in the output
  // only where they meet in the text; after any other the whole output is
  // searched. Not zero when it is to be searched.
  uint64_t squeeze = blanks & (blanks << 1);
  size_t at = 0;  // the next octet not looked at
  // The next block, when the characters of this one are all passed by;
  // false at the end of the text. This lambda and step_over are forced in
  // line: left to the compiler, step_over becomes a call per character
  // (bench/marc_roundtrip: 2.7 % faster with both forced, 41 pairs, and
  // 1.8 % fewer instructions, 2026-12).
  const auto next_block = [&]() __attribute__((always_inline)) {
    const size_t next = std::max(window + kBlock, at);
    if (next >= n) return false;
    // A blank ending the block before meets one starting this one. (When
    // this one starts past the end of that, a character ends that one.)
    const uint64_t carry = blanks >> 63;
    window = next;
    block = text + window;
    high = HighOctets(block);
    blanks = Blanks(block);
    squeeze |= blanks & ((blanks << 1) | carry);
    return true;
  };
  while (high == 0)
    if (!next_block()) {
      decomposed = in;  // nothing to replace
      return true;
    }
  {
    // The first character, which the walk leaves the cursor on; a
    // well-formed character's length, from its lead octet.
    const size_t first_at = window + static_cast<size_t>(__builtin_ctzll(high));
    const auto lead = static_cast<unsigned char>(in[first_at]);
    first_multi = std::string_view(in.data() + first_at, 2 + (lead >= 0xE0 ? 1 : 0) + (lead >= 0xF0 ? 1 : 0));
  }
  const auto& two_octet_substitutes = TwoOctetSubstitutes();
  char* const out = text + out_start;
  char* to = out;     // the end of the output
  size_t copied = 0;  // the text before it is accounted for in the output; 0 until a character is replaced
  // A step over the character `high` starts with: kStop leaves the pass on
  // one it does not take, kAgain has grown the room for a long replacement.
  enum class Step { kOn, kStop, kAgain };
  const auto step_over = [&]() __attribute__((always_inline)) {
    const size_t offset = static_cast<size_t>(__builtin_ctzll(high));
    const size_t pos = window + offset;
    // The lead octet and the next (a zero octet past the end), read as
    // one word, the lead in its low octet.
    std::uint16_t word;
    std::memcpy(&word, block + offset, sizeof(word));
    if constexpr (std::endian::native == std::endian::big) word = static_cast<std::uint16_t>(word << 8 | word >> 8);
    const TwoOctetSubstitute& two = two_octet_substitutes[(word & 0x1Fu) << 6 | (word >> 8 & 0x3Fu)];
    // A lead 110xxxxx and a continuation octet 10xxxxxx: a character of
    // two octets (its entry refuses the overlong ones).
    const bool two_octet = (word & 0xC0E0u) == 0x80C0u;
    // One test for the common character, of two octets and in the table.
    if ((two_octet & (two.kind <= TwoOctetSubstitute::kReplacedSpan)) != 0) [[likely]] {
      at = pos + 2;
      // Both octets passed by: the second is the next one of 0x80 and
      // above, or in the next block when the lead ends this one, which
      // then tells of no other.
      high &= high - 1;
      high &= high - 1;
      if (two.kind == TwoOctetSubstitute::kKept) return Step::kOn;
      // The entry whole: what follows its text is written over.
      to = CopyRun(to, text + copied, pos - copied);
      std::memcpy(to, &two, sizeof(two));
      to += two.size;
      copied = at;
      squeeze |= two.kind == TwoOctetSubstitute::kReplacedSpan;
      return Step::kOn;
    }
    if (two_octet && two.kind == TwoOctetSubstitute::kRefused) return Step::kStop;
    // Each lead octet 0xCD or 0xEF comes this way (see kAsked); every
    // octet of 0x80 and above in well-formed text that is no lead follows one.
    if ((word & 0xFFu) == 0xCDu || (word & 0xFFu) == 0xEFu) mark_lead = true;
    const AskedStep step =
        StepAskedCharacter(in, pos, text + copied, pos - copied, out, to, room.data() + room.size(), kWriteSlack);
    if (step.at == 0) return Step::kStop;
    if (step.grow != 0) {
      // A long replacement, which few characters have: the pass starts
      // again in room enough for it, grown at least twofold so that a text
      // of many such characters starts again only a few times.
      room.resize(std::max(out_start + step.grow, 2 * room.size()));
      return Step::kAgain;
    }
    at = step.at;
    // The octets of the character are passed by (a character ending past
    // the window leaves none).
    const size_t passed = at - window;
    high = passed < 64 ? high & (~uint64_t{0} << passed) : 0;
    if (step.replaced) {
      to = step.to;
      copied = at;
      squeeze = 1;
    }
    return Step::kOn;
  };
  Step last = Step::kOn;
  if (n <= kBlock) {
    // A text of one block, as most are: its characters end the pass, and
    // the test for the end of the block is the test for the end of the
    // text, told apart from that of a longer text.
    while (high != 0 && (last = step_over()) == Step::kOn) {
    }
  } else {
    for (;;) {
      if (high == 0) {
        if (!next_block()) break;
        continue;
      }
      if ((last = step_over()) != Step::kOn) break;
    }
  }
  if (last == Step::kAgain) return DecomposeWellFormedText(in, room, decomposed, changed, first_multi, mark_lead);
  if (high != 0) {
    // Left at a character the pass does not take.
    first_multi = {};
    return false;
  }
  if (copied == 0) {
    decomposed = in;  // the text stands
    return true;
  }
  changed = true;
  size_t written = static_cast<size_t>(CopyRun(to, text + copied, n - copied) - out);
  if (squeeze != 0) written = internal::SqueezeBlankRuns(out, written);
  decomposed = std::string_view(out, written);
  return true;
}

namespace {

bool DecomposeWellFormed(std::string_view in, charset::Utf8CharClass& cursor, std::string& out, bool& changed) {
  // The pass writes every octet of the room it reads: the room of the last
  // text serves the next, which spares a taking and a clearing of it per
  // text.
  thread_local std::string room;
  std::string_view decomposed;
  std::string_view first_multi;  // the walk ends with the cursor on it
  bool mark_lead = false;
  if (!DecomposeWellFormedText(in, room, decomposed, changed, first_multi, mark_lead)) return false;
  out.assign(decomposed);
  if (!first_multi.empty()) cursor.Utf8Char(first_multi);
  return true;
}

}  // namespace

std::string DecomposeUnicodeCharacters(std::string_view in, bool utf8_mode,
                                       std::string_view charset_out,
                                       charset::Utf8CharClass& cursor, bool& changed) {
  changed = false;
  // Every rule below starts at an octet of 0x80 or above: plain ASCII, the
  // common case, has nothing to replace.
  if (internal::NextHighOctet(in, 0) == in.size()) return std::string(in);
  {
    std::string out;
    if (DecomposeWellFormed(in, cursor, out, changed)) return out;
    changed = false;
  }
  std::string text(in);
  // The right and left halves as the record writes them in its mode.
  const std::string tilde_left = utf8_mode ? Utf8CharClass::Utf8TildeDoubleLeft()
                                           : Utf8CharClass::Marc8TildeDoubleLeft();
  const std::string tilde_right = utf8_mode ? Utf8CharClass::Utf8TildeDoubleRight()
                                            : Utf8CharClass::Marc8TildeDoubleRight();
  const std::string ligature_left = utf8_mode ? Utf8CharClass::Utf8LigatureLeft()
                                              : Utf8CharClass::Marc8LigatureLeft();
  const std::string ligature_right = utf8_mode ? Utf8CharClass::Utf8LigatureRight()
                                               : Utf8CharClass::Marc8LigatureRight();
  // From the last character to the first, so that what is put in is never
  // looked at again.
  size_t end = text.size();
  while (end > 0) {
    if (static_cast<unsigned char>(text[end - 1]) < 0x80) {  // ASCII: nothing to replace
      --end;
      continue;
    }
    const size_t first = static_cast<size_t>(
        Utf8CharClass::Utf8CharFindFirstOctet(text, static_cast<int32_t>(end)) - 1);
    end = first;
    const auto lead = static_cast<unsigned char>(text[first]);
    if (lead >= 0xC0 &&
        (first + 1 == text.size() || static_cast<unsigned char>(text[first + 1]) < 0x80)) {
      // A lone Windows-1252 byte inside UTF-8 text.
      text.replace(first, 1, MsoftAscii2Marc(text.substr(first, 1), utf8_mode, charset_out));
      changed = true;
      continue;
    }
    // The character: its lead octet and the continuation octets it owns.
    size_t length = 1;
    const size_t announced = CharLength(text, first);
    while (length < announced &&
           (static_cast<unsigned char>(text[first + length]) & 0xC0u) == 0x80u)
      ++length;
    const std::string_view ch = std::string_view(text).substr(first, length);
    if (ch == kDoubleWidthTilde || ch == kDoubleWidthLigature) {
      const bool tilde = ch == kDoubleWidthTilde;
      const size_t after = first + length;
      // The right half goes behind the next character (at the end when
      // there is none), never between two of its octets.
      const size_t at = after < text.size() ? after + CharLength(text, after) : text.size();
      text.insert(at, tilde ? tilde_right : ligature_right);
      text.replace(first, length, tilde ? tilde_left : ligature_left);
      changed = true;
      continue;
    }
    if (length < 2) continue;
    std::string substitute;
    if (cursor.SubstituteUtf8Char(ch, substitute)) {
      text.replace(first, length, substitute);
      changed = true;
    }
  }
  if (changed) internal::SqueezeBlankRuns(text);
  return text;
}

}  // namespace internal

}  // namespace quillmend::marc
