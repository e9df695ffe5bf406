// Comparison forms character by character and byte by byte: the form of one
// UTF-8 character, the byte maps of the MARC-8 and "V" sets, and the one-pass
// walks that build a whole text's form from them. Every subfield a record
// loads gets two of these forms, so the walks look bytes up in tables built
// once and squeeze blanks as they write, instead of building a string per
// character and squeezing afterwards.
#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <type_traits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "charset/char_tables.h"
#include "common/ascii.h"
#include "marc/record/byte_scan.h"
#include "marc/text/text_rules_internal.h"

namespace quillmend::marc::text_rules {

using common::IsAsciiDigit;
using common::IsAsciiLower;
using common::IsAsciiUpper;

namespace {

constexpr unsigned char U(char c) { return static_cast<unsigned char>(c); }

// --- Writing a form -----------------------------------------------------------

// Where a walk writes a form: straight into the output string's buffer,
// which holds room for as many bytes as the text has octets left (no form
// of an ASCII, two-octet or single byte is longer than what it comes from;
// a longer form asks for more), and kSlack bytes more, so that a run of
// letters can be stored as one block. A blank that would follow a blank is
// dropped as it comes, and with `trim` so is a blank at the start (Finish
// drops one at the end). The walks keep a cursor in locals of their own,
// never in memory they write through, so that it stays in registers: a byte
// written through a char pointer could alias any object in memory.
struct Cursor {
  char* data;
  std::size_t used;
  bool after_blank;  // the last byte written is a blank, or nothing is written and blanks are trimmed
};

// Letters, digits and blanks are most of the octets of a heading, and every
// form takes them alike: a letter upper-cased, a digit and a blank as they
// are. Where the machine has 16-octet vectors the walks read such runs that
// many octets at a time.
constexpr std::size_t kRunBlock = 16;
constexpr std::size_t kSlack = kRunBlock;
constexpr std::size_t kShortestRun = 4;  // fewer octets are cheaper one by one
static_assert(kShortestRun >= 4 && kRunBlock == 16);

// Writes `c` at `next` and moves past it; a blank after a blank is dropped.
inline void PutByte(char*& next, bool& after_blank, char c) {
  if (c == ' ') {
    if (after_blank) return;
    after_blank = true;
  } else {
    after_blank = false;
  }
  *next++ = c;
}

inline void PutByte(Cursor& at, char c) {
  char* next = at.data + at.used;
  PutByte(next, at.after_blank, c);
  at.used = static_cast<std::size_t>(next - at.data);
}

inline void PutBytes(Cursor& at, std::string_view s) {
  for (const char c : s) PutByte(at, c);
}

// Room in `out` for `more` bytes after the cursor's, and the slack.
template <typename Out>
inline void Room(Out& out, Cursor& at, std::size_t more) {
  if (out.size() - at.used < more + kSlack) [[unlikely]] {
    out.resize(std::max(at.used + more + kSlack, 2 * out.size()));
    at.data = out.data();
  }
}

// Starts writing a form after the bytes `out` holds, with room for `room`.
template <typename Out>
inline Cursor Start(Out& out, std::size_t room, bool trim) {
  const std::size_t start = out.size();
  out.resize(start + room + kSlack);
  return Cursor{out.data(), start, trim};
}

// Ends the form begun at `start`. With `trim` no form begins with a blank,
// so a blank at its end is its own. Whether the last byte is a blank is the
// cursor's to tell (`after_blank`, once a byte is written): reading the byte
// back would wait for the block just stored over it.
template <typename Out>
inline void Finish(Out& out, Cursor at, std::size_t start, bool trim) {
  if (trim && at.used > start && at.after_blank) --at.used;
  // A store's form ends within the room its start asked for.
  if constexpr (std::is_same_v<Out, ByteStore>) {
    out.Truncate(at.used);
  } else {
    out.resize(at.used);
  }
}

// --- Runs of letters, digits and blanks ----------------------------------------

#if defined(__SSE2__)
// Writes the run the block `v` begins with and returns its length: the
// octets from the first on that are letters, digits or blanks, a blank only
// after a byte written, so that the run needs no squeezing, and none of the
// lanes set in `end_stop` (those past the text). Writes it at `next` and
// moves past it. Requires: room for kSlack bytes. bench/text_rules_bench,
// with the walks taking every octet on its own instead (as without SSE2),
// 15 pairs, 2026-12: BM_NormStringVariedUtf8 2.4 times as slow,
// BM_SubfieldFormsInOnePass 1.47 times, BM_NormStringVariedMarc8 5 % slower;
// only BM_NormStringMarc8, one short heading over and over, 26 % faster.
inline unsigned PutSimpleRun(char*& next, bool& after_blank, __m128i v, unsigned end_stop) {
  // Unsigned range tests as signed ones: x + (0x80 - lo) wraps [lo, hi] onto
  // the lowest signed values, exactly, whatever the other lanes hold.
  const auto in_range = [](__m128i x, char lo, char size) {
    return _mm_cmplt_epi8(_mm_add_epi8(x, _mm_set1_epi8(static_cast<char>(0x80 - lo))),
                          _mm_set1_epi8(static_cast<char>(-0x80 + size)));
  };
  const __m128i letter = in_range(_mm_or_si128(v, _mm_set1_epi8(0x20)), 'a', 26);
  const __m128i digit = in_range(v, '0', 10);
  const __m128i blank = _mm_cmpeq_epi8(v, _mm_set1_epi8(' '));
  const auto kept = static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(_mm_or_si128(letter, digit), blank)));
  const auto blanks = static_cast<unsigned>(_mm_movemask_epi8(blank));
  // Bit k: the byte written before octet k is a blank (bit 0: the cursor's).
  const unsigned blank_before = (blanks << 1) | static_cast<unsigned>(after_blank);
  // The lane after the block stops a run too, as the compiler may not tell
  // by itself: the count of a stop that is never 0 takes no test of one.
  const unsigned stop = ~kept | (blanks & blank_before) | end_stop | (1u << kRunBlock);
  const auto length = static_cast<unsigned>(std::countr_zero(stop));
  // Without a branch on an empty run, which is about as common as not after
  // an octet the run stopped at: the block is stored all the same, into the
  // slack.
  _mm_storeu_si128(reinterpret_cast<__m128i*>(next), _mm_andnot_si128(_mm_and_si128(letter, _mm_set1_epi8(0x20)), v));
  next += length;
  after_blank = ((blank_before >> length) & 1u) != 0;
  return length;
}
#endif

// The octets a run may hold (PutSimpleRun): letters, digits and the blank.
constexpr std::array<bool, 256> kRunOctets = [] {
  std::array<bool, 256> run{};
  for (std::size_t c = 0; c < run.size(); ++c)
    run[c] = c == ' ' || IsAsciiDigit(static_cast<unsigned char>(c)) || IsAsciiUpper(static_cast<unsigned char>(c)) ||
             IsAsciiLower(static_cast<unsigned char>(c));
  return run;
}();

// Where the last block a walk over `text` reads whole may start, as a number
// (below the text when there is none: no buffer lies at the lowest
// addresses); `readable_end` as for the walks. A run read from a whole block
// must stop at the text's end: it does by itself when the octet there may
// be read and is none of a run's (a loaded subfield's text is followed by a
// delimiter or the field's end), and otherwise a whole block lies within
// the text. Then a run needs no mask of the octets left. In line, with
// TakeRun: without the two annotations the round trip ran 7.5 % slower
// (bench/marc_roundtrip while every load made its forms, 31 pairs,
// 2026-12) and took 5.9 % more instructions (callgrind). On
// bench/marc_roundtrip_bench's LoadWrite/forms, which runs this code now,
// 8 % faster with them: a ratio of 0.917, 21 pairs, 2026-12.
[[gnu::always_inline]] inline std::uintptr_t LastBlockStart(std::string_view text, const char* readable_end) {
  const char* const p = text.data();
  const char* const end = p + text.size();
  // No octet may be read after the text without `readable_end`, and none
  // lies after it at the lowest address.
  if (reinterpret_cast<std::uintptr_t>(readable_end) > reinterpret_cast<std::uintptr_t>(end) &&
      !kRunOctets[U(*end)]) [[likely]]
    return reinterpret_cast<std::uintptr_t>(readable_end) - kRunBlock;
  return reinterpret_cast<std::uintptr_t>(end) - kRunBlock;
}

// A walk's step over the run at `p` (PutSimpleRun), where one may be read:
// `p` moves past it. True when that is the text's end; else the octet at
// `p` is to be read on its own: one that stopped the run, or one of the
// last octets of a text, past the last block that may be read whole. Where a whole block may
// be read, the run stops at the text's end without a mask of the octets
// left (see LastBlockStart): which runs of a text reach its end, or a
// block's, is no pattern.
[[gnu::always_inline]] inline bool TakeRun(const char*& p, const char* end, std::uintptr_t last_block, char*& next,
                                           bool& after_blank) {
#if defined(__SSE2__)
  if (reinterpret_cast<std::uintptr_t>(p) <= last_block) [[likely]] {
    // A whole block moves on by its size, known before the run's length
    // is: the next block's read then waits for no test of this one, as long
    // as the branch is foretold.
    for (;;) {
      const unsigned run =
          PutSimpleRun(next, after_blank, _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)), 0u);
      if (run != kRunBlock) {
        p += run;
        return p == end;
      }
      p += kRunBlock;
      if (reinterpret_cast<std::uintptr_t>(p) > last_block) return p == end;
    }
  }
  const auto left = static_cast<std::size_t>(end - p);
  if (left < kShortestRun) return false;
  const std::size_t count = std::min(left, kRunBlock);
  p += PutSimpleRun(next, after_blank, scan::LoadShort(p, count), ~0u << count);
  return p == end;
#else
  (void)p;
  (void)end;
  (void)last_block;
  (void)next;
  (void)after_blank;
  return false;
#endif
}

// --- ASCII ------------------------------------------------------------------------

// The character tables' comparison form of an ASCII character, as one byte
// ('\0': dropped). The tables treat ASCII by class; the tests hold this rule
// to them for every byte and both switches.
constexpr char AsciiForm(unsigned char c, bool naco_at, bool naco_delimiter) {
  if (IsAsciiUpper(c) || IsAsciiDigit(c)) return static_cast<char>(c);
  if (IsAsciiLower(c)) return static_cast<char>(c - 'a' + 'A');
  if (c == U(kDelimiter)) return naco_delimiter ? kDelimiter : '\0';
  if (c < 0x20 || c == 0x7F) return '\0';
  if (c == '@') return naco_at ? '@' : ' ';
  switch (c) {
    case '#': case '&': case '+':
      return static_cast<char>(c);
    case '\'': case '[': case ']': case '|':
      return '\0';
    default:
      return ' ';
  }
}

// Map variants, by the rules of the call.
constexpr std::size_t kNacoAt = 1;
constexpr std::size_t kNacoDelimiter = 2;
constexpr std::size_t kKeepHyphens = 4;
constexpr std::size_t kKeepFirstComma = 8;

// An octet's form in a map of the UTF-8 walk: an ASCII byte's form is one
// byte or nothing. The values from 0x80 on are no form but what the walk
// does: nothing, keep the first comma, or read a non-ASCII character.
constexpr unsigned char kNoByte = 0x80;
constexpr unsigned char kKeptComma = 0x81;
constexpr unsigned char kNonAscii = 0x82;
// "@" or "-" kept as it is under the rule that keeps it: apart from the
// other kept octets, so that the walk's commonest branch never asks which
// rule an octet concerns.
constexpr unsigned char kKeptSwitched = 0x83;
using OctetMap = std::array<unsigned char, 256>;

constexpr std::array<OctetMap, 16> kOctetMaps = [] {
  std::array<OctetMap, 16> maps{};
  for (std::size_t variant = 0; variant < maps.size(); ++variant) {
    for (std::size_t c = 0; c < 256; ++c) {
      if (c >= 0x80) {
        maps[variant][c] = kNonAscii;
        continue;
      }
      char form = AsciiForm(static_cast<unsigned char>(c), (variant & kNacoAt) != 0,
                            (variant & kNacoDelimiter) != 0);
      if (c == '-' && (variant & kKeepHyphens) != 0) form = '-';
      maps[variant][c] = form == '\0' ? kNoByte : U(form);
      if ((c == '@' || c == '-') && form == static_cast<char>(c)) maps[variant][c] = kKeptSwitched;
      if (c == ',' && (variant & kKeepFirstComma) != 0) maps[variant][c] = kKeptComma;
    }
  }
  return maps;
}();

constexpr std::size_t AsciiVariant(bool naco_at, bool naco_delimiter) {
  return (naco_at ? kNacoAt : 0) | (naco_delimiter ? kNacoDelimiter : 0);
}

constexpr std::size_t VariantOf(const Utf8FormRules& rules) {
  return AsciiVariant(rules.naco_at, rules.naco_delimiter) | (rules.keep_hyphens ? kKeepHyphens : 0) |
         (rules.keep_first_comma ? kKeepFirstComma : 0);
}

// --- Two-octet characters ---------------------------------------------------

// Forms of the characters U+0080-U+07FF (and the overlong C0/C1 keys), read
// once from the character tables: Latin letters with diacritics and the
// combining marks are most of the non-ASCII text in headings. The switches
// only concern "@" and the delimiter, so one table serves all calls.
struct ShortForm {
  std::array<char, 2> text{};
  std::uint8_t size = 0;
  bool tabulated = false;  // false: longer than two bytes (or holds a '\0'), taken from the tables
};

using TwoOctetTable = std::array<ShortForm, 32 * 64>;

TwoOctetTable MakeTwoOctetForms() {
  TwoOctetTable forms{};
  for (std::size_t i = 0; i < forms.size(); ++i) {
    const char octets[2] = {static_cast<char>(0xC0 | (i >> 6)), static_cast<char>(0x80 | (i & 0x3F))};
    const std::string_view ch(octets, 2);
    const std::uint64_t key = CharKey(ch);
    const std::string form = charset::ComparisonForm(ch, key, charset::CategoryOfKey(key), false, false);
    if (form.size() > forms[i].text.size() || form.find('\0') != std::string::npos) continue;
    forms[i].tabulated = true;
    forms[i].size = static_cast<std::uint8_t>(form.size());
    for (std::size_t k = 0; k < form.size(); ++k) forms[i].text[k] = form[k];
  }
  return forms;
}

// Inline, so that a walk asks for the table at the cost of the test that it
// is made, without a call.
inline const TwoOctetTable& TwoOctetForms() {
  static const TwoOctetTable kForms = MakeTwoOctetForms();
  return kForms;
}

// The row of the two-octet table for `ch`; nullptr when `ch` is no two-octet
// lead and continuation octet (a longer character cut short by the end of the
// text is none) or its form is not tabulated.
inline const ShortForm* TwoOctetForm(const TwoOctetTable& forms, std::string_view ch) {
  if (ch.size() != 2 || (U(ch[0]) & 0xE0) != 0xC0 || (U(ch[1]) & 0xC0) != 0x80) return nullptr;
  const ShortForm& form = forms[(U(ch[0]) & 0x1Fu) << 6 | (U(ch[1]) & 0x3Fu)];
  return form.tabulated ? &form : nullptr;
}

// The character tables' form of `ch`, into `form`.
void TableForm(std::string_view ch, bool naco_at, bool naco_delimiter, std::string& form) {
  const std::uint64_t key = CharKey(ch);
  form = charset::ComparisonForm(ch, key, charset::CategoryOfKey(key), naco_at, naco_delimiter);
}

// The form of the non-ASCII character `ch`: a view into the two-octet table,
// or into `scratch` when it comes from the character tables.
std::string_view NonAsciiForm(std::string_view ch, std::string& scratch, bool naco_at, bool naco_delimiter) {
  if (const ShortForm* form = TwoOctetForm(TwoOctetForms(), ch))
    return std::string_view(form->text.data(), form->size);
  TableForm(ch, naco_at, naco_delimiter, scratch);
  return scratch;
}

// Writes the form of the non-ASCII character at `pos` and moves `pos` past
// it. The cursor goes by value, so that the loop's copy never leaves its
// registers.
template <typename Out>
Cursor PutNonAscii(Out& out, Cursor at, std::string_view text, std::size_t& pos,
                   std::size_t variant) {
  const std::string_view ch = FirstChar(text.substr(pos));
  pos += ch.size();
  if (const ShortForm* form = TwoOctetForm(TwoOctetForms(), ch)) {
    // No more than its two octets: the room left still covers the rest.
    PutBytes(at, std::string_view(form->text.data(), form->size));
    return at;
  }
  std::string scratch;
  TableForm(ch, (variant & kNacoAt) != 0, (variant & kNacoDelimiter) != 0, scratch);
  Room(out, at, scratch.size() + (text.size() - pos));
  PutBytes(at, scratch);
  return at;
}

}  // namespace

std::string CharNorm(std::string_view ch, bool naco_at, bool naco_delimiter) {
  std::string out;
  AppendCharNorm(out, ch, naco_at, naco_delimiter);
  return out;
}

void AppendCharNorm(std::string& out, std::string_view ch, bool naco_at, bool naco_delimiter) {
  if (ch.empty()) return;
  if (ch.size() == 1 && U(ch[0]) < 0x80) {
    const unsigned char form = kOctetMaps[AsciiVariant(naco_at, naco_delimiter)][U(ch[0])];
    if (form == kKeptSwitched) {
      out.push_back(ch[0]);
    } else if (form != kNoByte) {
      out.push_back(static_cast<char>(form));
    }
    return;
  }
  std::string scratch;
  out.append(NonAsciiForm(ch, scratch, naco_at, naco_delimiter));
}

namespace {

// The switch of the rules that concerns each octet (one bit of a map
// variant, 0 for none): the maps of two variants differ only on these
// octets, and no other character's form depends on the switches.
constexpr std::array<std::uint8_t, 256> kSwitchOfOctet = [] {
  std::array<std::uint8_t, 256> bits{};
  bits[U('@')] = kNacoAt;
  bits[U(kDelimiter)] = kNacoDelimiter;
  bits[U('-')] = kKeepHyphens;
  bits[U(',')] = kKeepFirstComma;
  return bits;
}();

// Not a switch, but told with them: the walk read an octet 0xC2, the lead of
// both UTF-8 marks of a nonfiling zone, so that a text need not be searched
// for the marks before it is walked (LoadFormsIntoStore of a first $a).
constexpr std::size_t kMarkLead = 16;
constexpr unsigned char kMarkLeadOctet = 0xC2;
static_assert(kMarkLead > (kNacoAt | kNacoDelimiter | kKeepHyphens | kKeepFirstComma));
// The switch of a comma is told for every comma of the text, one taken into
// a malformed character's octets too: a walk that does not tell it read a
// text without a comma.
constexpr std::size_t kCommaSeen = kKeepFirstComma;
// Told with them too: a comma taken into a malformed character's octets.
// Every other comma a walk reads as a character, where a CommaMark takes
// the first: without this, that is the text's first comma.
constexpr std::size_t kCommaInCharacter = 32;
static_assert(kCommaInCharacter > kMarkLead);

// Where a walk read the first comma it took as a character of its own: the
// comma, and the cursor just before it (what the walk had written then,
// and whether that ends in a blank). The walk over a whole $a tells where
// the form of the part before its comma ends, with no walk over the part.
struct CommaMark {
  const char* comma = nullptr;  // none read
  std::size_t used = 0;
  bool after_blank = false;
};

// Appends the form of `text` under the rules of map variant `variant`
// (trimmed with `trim`) to `out` and returns the switches whose octets the
// text holds (kSwitchOfOctet), and kMarkLead for an octet 0xC2 anywhere in
// it. Those octets are none of a run's, so the byte-by-byte branch sees
// every one the walk reads as a character; one taken into a malformed
// character's octets has the same form under any rules. With `mark`, notes
// where it read the first comma (CommaMark). In line, with WalkUtf8Inline,
// where most subfields' forms are made (see WalkUtf8): without the two
// annotations the round trip ran 0.6 % slower (bench/marc_roundtrip while
// every load made its forms, 41 pairs, 2026-12) and took 1.9 % more
// instructions (callgrind). On bench/marc_roundtrip_bench's LoadWrite/forms,
// which runs this code now, they measured even in time: a ratio of 1.000
// with them to without, 21 pairs on a busy machine, 2026-12; but without
// them the forms maker (MakeFormsOfLoad and all it calls) took 11.7 % more
// instructions (callgrind, tools/record_digest over the sample's first 5 MB,
// 2026-12).
template <typename Out>
[[gnu::always_inline]] inline std::size_t WalkUtf8Core(Out& out, Cursor& at, std::string_view text,
                                                       std::size_t variant, const char* readable_end = nullptr,
                                                       CommaMark* mark = nullptr);

template <typename Out>
[[gnu::always_inline]] inline std::size_t WalkUtf8Inline(Out& out, std::string_view text, bool trim,
                                                         std::size_t variant, const char* readable_end = nullptr,
                                                         CommaMark* mark = nullptr) {
  const std::size_t start = out.size();
  Cursor at = Start(out, text.size(), trim);
  const std::size_t switches = WalkUtf8Core(out, at, text, variant, readable_end, mark);
  Finish(out, at, start, trim);
  return switches;
}

// The walk itself, from the cursor on: `out` has room for the text's octets
// and the slack after the cursor. The octets up to `readable_end`, when it is
// given, may be read past the text's end (they lie in the same buffer).
template <typename Out>
[[gnu::always_inline]] inline std::size_t WalkUtf8Core(Out& out, Cursor& at, std::string_view text,
                                                       std::size_t variant, const char* readable_end,
                                                       CommaMark* mark) {
  std::size_t switches = 0;
  const OctetMap* map = &kOctetMaps[variant];
  // The walk goes by pointers, into the text and into the output: fewer
  // values to hold in registers than positions and the bases they count
  // from.
  const char* p = text.data();
  const char* const end = p + text.size();
  const std::uintptr_t last_block = LastBlockStart(text, readable_end);
  char* next = at.data + at.used;
  bool after_blank = at.after_blank;
  while (p != end) {
    if (TakeRun(p, end, last_block, next, after_blank)) break;  // else the octet at `p` is read on its own
    const unsigned char octet = U(*p);
    // A combining mark U+0300-U+033F with no form, the commonest non-ASCII
    // character of a decomposed text, is stepped over at once.
    if (octet == 0xCC && end - p > 1) {
      const ShortForm& mark = TwoOctetForms()[0x0Cu << 6 | (U(p[1]) & 0x3Fu)];
      if ((U(p[1]) & 0xC0) == 0x80 && mark.tabulated && mark.size == 0) {
        p += 2;
        continue;
      }
    }
    const unsigned char form = (*map)[octet];
    // Where a run stops, most octets are punctuation, whose form is a
    // blank, which squeezes; then non-ASCII characters. Letters and digits
    // come here only where no run is read (the last octets of a text with
    // none readable after it). No octet of a switch has its form in the
    // letters' branch, nor is it non-ASCII.
    if (form == ' ') [[likely]] {
      if (mark != nullptr) {
        if (octet == U(',') && mark->comma == nullptr) {
          mark->comma = p;
          mark->used = static_cast<std::size_t>(next - at.data);
          mark->after_blank = after_blank;
        }
      }
      switches |= kSwitchOfOctet[octet];
      if (!after_blank) *next++ = ' ';
      after_blank = true;
      // Blanks after it, as after a comma, are left out here rather than
      // ending a run at once.
      for (++p; p != end && *p == ' ';) ++p;
    } else if (static_cast<unsigned char>(form - 0x21) < 0x7F - 0x21) {
      *next++ = static_cast<char>(form);
      after_blank = false;
      ++p;
    } else if (form == kNonAscii) {
      switches |= octet == kMarkLeadOctet ? kMarkLead : 0;
      // A two-octet character, most often a letter with a diacritic or a
      // combining mark, from its table without leaving the loop.
      if (end - p > 1 && (U(p[0]) & 0xE0) == 0xC0 && (U(p[1]) & 0xC0) == 0x80) {
        // The table is asked for each time: a test that it is made is
        // always passed, where one of a pointer kept by the walk is not.
        const ShortForm& two = TwoOctetForms()[(U(p[0]) & 0x1Fu) << 6 | (U(p[1]) & 0x3Fu)];
        if (two.tabulated) {
          // No more than its two octets: the room left still covers the rest.
          for (std::uint8_t k = 0; k < two.size; ++k) PutByte(next, after_blank, two.text[k]);
          p += 2;
          continue;
        }
      }
      // A longer character may take an octet 0xC2 into its own, or a comma,
      // which is told all the same (see kCommaSeen).
      for (const char c : FirstChar(std::string_view(p, static_cast<std::size_t>(end - p))))
        switches |= (U(c) == kMarkLeadOctet ? kMarkLead : 0) | (c == ',' ? kKeepFirstComma | kCommaInCharacter : 0);
      at.used = static_cast<std::size_t>(next - at.data);
      at.after_blank = after_blank;
      std::size_t pos = static_cast<std::size_t>(p - text.data());
      at = PutNonAscii(out, at, text, pos, variant);
      p = text.data() + pos;
      next = at.data + at.used;
      after_blank = at.after_blank;
    } else {
      switches |= kSwitchOfOctet[octet];
      if (form == kKeptComma) {
        PutByte(next, after_blank, ',');
        map = &kOctetMaps[variant & ~kKeepFirstComma];
      } else if (form == kKeptSwitched) {
        PutByte(next, after_blank, static_cast<char>(octet));
      } else if (form != kNoByte) {
        PutByte(next, after_blank, static_cast<char>(form));  // a kept delimiter
      }
      ++p;
    }
  }
  at.used = static_cast<std::size_t>(next - at.data);
  at.after_blank = after_blank;
  return switches;
}

template <typename Out>
std::size_t WalkUtf8(Out& out, std::string_view text, bool trim, std::size_t variant) {
  return WalkUtf8Inline(out, text, trim, variant);
}

}  // namespace

void AppendUtf8ComparisonForm(std::string& out, std::string_view text, const Utf8FormRules& rules) {
  WalkUtf8(out, text, rules.trim, VariantOf(rules));
}

std::string Utf8ComparisonForm(std::string_view text, const Utf8FormRules& rules) {
  std::string out;
  AppendUtf8ComparisonForm(out, text, rules);
  return out;
}

namespace {

// Two forms of `text`, both trimmed or neither; each output is replaced.
// Most texts hold no octet on which the two variants differ: then the forms
// are equal, and one walk makes both. True when they are; then `second` is
// a copy of `first` only if `copy_equal`, and is left as it was otherwise.
inline bool TwoForms(std::string_view text, bool trim, std::size_t first_variant,
                     std::string& first, std::size_t second_variant, std::string& second,
                     bool copy_equal = true) {
  first.clear();
  const std::size_t switches = WalkUtf8Inline(first, text, trim, first_variant);
  if (((first_variant ^ second_variant) & switches) == 0) [[likely]] {
    if (copy_equal) second.assign(first);
    return true;
  }
  second.clear();
  WalkUtf8(second, text, trim, second_variant);
  return false;
}

}  // namespace

void Utf8ComparisonForms(std::string_view text, const Utf8FormRules& first_rules, std::string& first,
                         const Utf8FormRules& second_rules, std::string& second) {
  if (first_rules.trim != second_rules.trim) [[unlikely]] {
    first.clear();
    WalkUtf8(first, text, first_rules.trim, VariantOf(first_rules));
    second.clear();
    WalkUtf8(second, text, second_rules.trim, VariantOf(second_rules));
    return;
  }
  TwoForms(text, first_rules.trim, VariantOf(first_rules), first, VariantOf(second_rules), second);
}

namespace {

// True when the walk over a whole text may read the octet at `comma` as
// part of a character that begins before it: a lead octet in the three
// before it announces a character that reaches it. Conservative: that lead
// may itself be read as part of another character.
bool MayStraddleComma(std::string_view text, std::size_t comma) {
  if (comma >= 3) [[likely]] {
    // The three at once, without a branch on each: a lead of two octets or
    // more just before, of three or more two before, of four three before.
    return (static_cast<unsigned>(U(text[comma - 1]) >= 0xC0) | static_cast<unsigned>(U(text[comma - 2]) >= 0xE0) |
            static_cast<unsigned>(U(text[comma - 3]) >= 0xF0)) != 0;
  }
  for (std::size_t k = 1; k <= 3 && k <= comma; ++k)
    if (static_cast<std::size_t>(Utf8Width(U(text[comma - k]))) > k) return true;
  return false;
}
static_assert(Utf8Width(0xC0) > 1 && Utf8Width(0xBF) == 1 && Utf8Width(0xE0) > 2 && Utf8Width(0xDF) <= 2 &&
              Utf8Width(0xF0) > 3 && Utf8Width(0xEF) <= 3);

// Writes the NACO form of a $a with its first comma at `comma` after what
// `out` holds: the trimmed forms of the parts joined by ", ", in one go.
// Answers where the first part's form ends; `switches` receives the
// switches whose octets the parts hold (see WalkUtf8Core).
template <typename Out>
std::size_t PutNacoSubfieldA(Out& out, std::string_view text, std::size_t comma, std::size_t naco_variant,
                             std::size_t& switches, const char* readable_end = nullptr) {
  if (readable_end == nullptr) readable_end = text.data() + text.size();
  const std::size_t start = out.size();
  const std::string_view before = text.substr(0, comma);
  const std::string_view after = text.substr(comma + 1);
  Cursor at = Start(out, text.size() + 1, true);
  switches = WalkUtf8Core(out, at, before, naco_variant, readable_end);
  if (at.used > start && at.after_blank) --at.used;  // as Finish
  const std::size_t first = at.used;
  Room(out, at, 2 + after.size());
  at.data[at.used++] = ',';
  at.data[at.used++] = ' ';
  at.after_blank = true;  // the second part's leading blanks are trimmed
  switches |= WalkUtf8Core(out, at, after, naco_variant, readable_end);
  if (at.used > first + 2 && at.after_blank) --at.used;
  out.resize(at.used);
  return first;
}

// How many octets of a NACO form of `size` octets, whose comma follows the
// first part's `first` octets, the plain form leaves out: the comma, and the
// blank after it too when either part is empty.
constexpr std::size_t JoinedPartsGap(std::size_t first, std::size_t size) {
  return first > 0 && size > first + 2 ? 1 : 2;
}

// The plain form is the forms of the two parts joined by a blank when the
// walk over the whole text takes the comma alone, and both modes give the
// parts the same forms, which they do but for delimiters: the parts' walks
// (`switches`) read none as a character.
bool PlainFormJoinsParts(std::string_view text, std::size_t comma, std::size_t switches) {
  return !MayStraddleComma(text, comma) && (switches & kNacoDelimiter) == 0;
}

}  // namespace

void Utf8SubfieldAForms(std::string_view text, std::size_t comma, const TextMode& plain_mode,
                        const TextMode& naco_mode, std::string& plain, std::string& naco) {
  naco.clear();
  std::size_t switches = 0;
  const std::size_t first =
      PutNacoSubfieldA(naco, text, comma, AsciiVariant(false, naco_mode.naco_delimiter), switches);
  if (!PlainFormJoinsParts(text, comma, switches)) {
    plain.clear();
    WalkUtf8(plain, text, true, AsciiVariant(false, plain_mode.naco_delimiter));
    return;
  }
  // The NACO form with its comma taken out: one copy and one move in place.
  plain.assign(naco);
  plain.erase(first, JoinedPartsGap(first, naco.size()));
}

void FirstSubfieldAForms(std::string_view filing, const TextMode& plain_mode, const TextMode& naco_mode,
                         std::string& plain, std::string& naco) {
  const std::size_t comma = filing.find(',');
  if (comma != std::string_view::npos && comma + 1 < filing.size()) {
    if (plain_mode.utf8 && naco_mode.utf8) {
      Utf8SubfieldAForms(filing, comma, plain_mode, naco_mode, plain, naco);
    } else {
      NormStringAndNacoSubfieldA(filing, plain_mode, naco_mode, plain, naco);
    }
  } else if (plain_mode.utf8) {
    TwoForms(filing, true, AsciiVariant(false, plain_mode.naco_delimiter), plain,
             AsciiVariant(false, naco_mode.naco_delimiter), naco);
  } else {
    // Outside UTF-8 the scheme changes nothing.
    plain.clear();
    AppendNormStringBytesSqueezed(plain, filing, plain_mode.charset, true);
    naco.assign(plain);
  }
}

// --- The forms of a field's subfields -------------------------------------------

namespace {

constexpr bool IsChar(std::string_view s, char c) { return s.size() == 1 && s[0] == c; }

}  // namespace

namespace {

// FieldFormRules::name_tag_digits. Only a name's $a and $d have rules of
// their own, under scheme "P": a name is an authority 1XX, 4XX or 5XX, a
// bibliographic 1XX, 2XX, 4XX or 6XX-8XX.
constexpr std::uint16_t NameTagDigits(std::string_view scheme, std::string_view format) {
  if (!IsChar(scheme, 'P')) return 0;
  if (IsChar(format, 'A')) return 1u << 1 | 1u << 4 | 1u << 5;
  if (IsChar(format, 'B')) return 1u << 1 | 1u << 2 | 1u << 4 | 1u << 6 | 1u << 7 | 1u << 8;
  return 0;
}

}  // namespace

FieldFormRules FieldFormRulesOf(std::string_view scheme, std::string_view format, std::string_view tag,
                                const TextMode& plain_mode, const TextMode& naco_mode) {
  FieldFormRules rules;
  rules.plain_mode = plain_mode;
  rules.naco_mode = naco_mode;
  rules.scheme = scheme;
  rules.format = format;
  rules.plain.naco_delimiter = plain_mode.naco_delimiter;
  // "@" is kept under scheme "P".
  rules.naco.naco_at = IsChar(scheme, 'P');
  rules.naco.naco_delimiter = naco_mode.naco_delimiter;
  rules.naco_a = rules.naco;
  rules.naco_d = rules.naco;
  rules.plain_variant = static_cast<std::uint8_t>(VariantOf(rules.plain));
  rules.naco_variant = static_cast<std::uint8_t>(VariantOf(rules.naco));
  rules.name_tag_digits = NameTagDigits(scheme, format);
  RetagFieldFormRules(rules, tag);
  return rules;
}

void RetagFieldFormRules(FieldFormRules& rules, std::string_view tag) {
  rules.tag = tag;
  const unsigned first = tag.empty() ? 10u : static_cast<unsigned>(U(tag[0])) - unsigned{'0'};
  const bool name_tag = first < 10 && ((rules.name_tag_digits >> first) & 1u) != 0;
  rules.comma_rule_a = name_tag;
  rules.hyphen_rule_d = name_tag && tag.size() >= 3 && tag[1] == '0' && tag[2] == '0';
  rules.naco_a.keep_first_comma = rules.comma_rule_a;
  rules.naco_d.keep_hyphens = rules.hyphen_rule_d;
  rules.naco_a_variant = static_cast<std::uint8_t>(rules.naco_variant | (rules.comma_rule_a ? kKeepFirstComma : 0));
  rules.naco_d_variant = static_cast<std::uint8_t>(rules.naco_variant | (rules.hyphen_rule_d ? kKeepHyphens : 0));
}

bool SubfieldFormsByRulesOrSame(std::string_view text, std::string_view code, const FieldFormRules& rules,
                                std::string& plain, std::string& naco) {
  if (!rules.plain_mode.utf8 || !rules.naco_mode.utf8) [[unlikely]] {
    plain.clear();
    AppendNormString(plain, text, true, rules.plain_mode);
    // Outside UTF-8 the NACO form is the plain form of its mode.
    if (!rules.naco_mode.utf8) {
      if (!rules.plain_mode.utf8 && rules.plain_mode.charset == rules.naco_mode.charset) {
        naco.assign(plain);
      } else {
        naco.clear();
        AppendNormStringBytesSqueezed(naco, text, rules.naco_mode.charset, true);
      }
    } else {
      naco = NormStringNaco(text, rules.scheme, rules.format, rules.tag, code, rules.naco_mode);
    }
    return false;
  }
  if (code.size() == 1 && (code[0] == 'a' || code[0] == 'd')) [[unlikely]] {
    const bool a = code[0] == 'a';
    TwoForms(text, true, rules.plain_variant, plain, a ? rules.naco_a_variant : rules.naco_d_variant, naco);
    if (a ? rules.comma_rule_a : rules.hyphen_rule_d) FinishNacoForm(naco, a, !a);
    return false;
  }
  return TwoForms(text, true, rules.plain_variant, plain, rules.naco_variant, naco, false);
}

void SubfieldFormsByRules(std::string_view text, std::string_view code, const FieldFormRules& rules,
                          std::string& plain, std::string& naco) {
  if (SubfieldFormsByRulesOrSame(text, code, rules, plain, naco)) naco.assign(plain);
}

// --- The byte maps of the MARC-8 and "V" sets ---------------------------------

namespace {

constexpr std::array<char, 256> kAllBytes = [] {
  std::array<char, 256> a{};
  for (std::size_t i = 0; i < a.size(); ++i) a[i] = static_cast<char>(i);
  return a;
}();

// One byte as a view into a table of all 256 single-byte texts.
constexpr std::string_view Self(unsigned char byte) { return std::string_view(&kAllBytes[byte], 1); }

constexpr std::string_view kDigits = "0123456789";
constexpr std::string_view kCapitals = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";

constexpr bool In(unsigned char b, unsigned char lo, unsigned char hi) { return b >= lo && b <= hi; }

constexpr std::string_view MapV(unsigned char b) {
  if (In(b, 97, 122)) return kCapitals.substr(b - 97, 1);
  if (b <= 26 || In(b, 28, 30) || In(b, 32, 93) || In(b, 123, 125)) return Self(b);
  if (b == 135) return "{";
  switch (b) {
    case 144: return Self(192);
    case 146: return Self(194);
    case 147: return Self(195);
    case 148: return Self(196);
    case 149: return Self(197);
    case 150: return Self(198);
    case 160: return Self(193);
    case 184: return "I";
    case 169: case 170: case 171: case 174: case 175:
    case 176: case 185: case 186: case 190: case 191:
      return Self(b);
    default: break;
  }
  if (In(b, 161, 166)) return Self(b);
  if (In(b, 177, 182)) return Self(static_cast<unsigned char>(b - 16));
  if (b == 172 || b == 173) return Self(b);
  if (b == 188 || b == 189) return Self(static_cast<unsigned char>(b - 16));
  if (In(b, 192, 201)) return kDigits.substr(b - 192, 1);
  if (In(b, 208, 217)) return kDigits.substr(b - 208, 1);
  if (In(b, 202, 205)) return Self(b);
  if (In(b, 218, 221)) return Self(static_cast<unsigned char>(b - 16));
  return {};  // 94-96, 126-134, 136-143, 145, 151-159, 167, 168, 183, 187, 206, 207, 222-255
}

constexpr std::string_view MapMarc8(unsigned char b) {
  if (In(b, 97, 122)) return kCapitals.substr(b - 97, 1);
  if (In(b, 32, 93) || In(b, 123, 125)) return Self(b);
  switch (b) {
    case 164: case 180: return "TH";
    case 165: case 181: return "AE";
    case 166: case 182: return "OE";
    case 184: return "I";
    case 192: return Self(193);
    case 169: case 170: case 174: case 176: case 185: case 186:
    case 194: case 195: case 196: case 197: case 198:
      return Self(b);
    default: break;
  }
  if (In(b, 161, 163) || b == 172 || b == 173) return Self(b);
  if (In(b, 177, 179) || b == 188 || b == 189) return Self(static_cast<unsigned char>(b - 16));
  return {};  // controls, 94-96, 126-160, 167, 168, 171, 175, 183, 187, 191, 199-255
}

constexpr std::string_view FinalMap(unsigned char b) {
  if (IsAsciiDigit(b) || IsAsciiUpper(b) || b == ' ' || b == '#' || b == '&' || b == '+' || b == 169)
    return Self(b);
  switch (b) {
    case 161: case 193: return "L";
    case 162: case 172: return "O";
    case 163: case 186: return "D";
    case 164: return "TH";
    case 165: return "AE";
    case 166: return "OE";
    case 173: return "U";
    case 175: return "A";
    case 190: return "B";
    case 191: return "G";
    case 123: case 185: case 202: case 203: case 204: case 205: return " ";
    case 39: case 91: case 93: case 94: case 95: case 96: case 124: case 126:
    case 167: case 168: case 174: case 176: case 183: case 187: case 192:
    case 194: case 195: case 196: case 197: case 198:
      return {};
    default: break;
  }
  if (b >= 224) return {};
  return " ";
}

// Both maps of one byte at once: the final map of each byte the first map
// gives. At most two bytes of two each; no map gives a '\0'.
struct ByteForm {
  std::array<char, 4> bytes{};
  std::uint8_t size = 0;
  constexpr std::string_view View() const { return std::string_view(bytes.data(), size); }
};

constexpr ByteForm Composed(std::string_view first) {
  ByteForm form;
  for (char c : first)
    for (char f : FinalMap(U(c))) form.bytes[form.size++] = f;
  return form;
}

constexpr ByteForm FinalForm(unsigned char b) { return Composed(Self(b)); }

constexpr ByteForm kBlankForm = FinalForm(' ');
constexpr std::array<ByteForm, 3> kGreekForms = {FinalForm(175), FinalForm(190), FinalForm(191)};

using ByteTable = std::array<ByteForm, 256>;

constexpr ByteTable kBytesV = [] {
  ByteTable table{};
  for (std::size_t b = 0; b < table.size(); ++b) table[b] = Composed(MapV(static_cast<unsigned char>(b)));
  return table;
}();

// The walk's first map also reads MARC-8 0xBE and 0xC1 as 0xC1 (script
// small l), which the first map alone leaves out.
constexpr ByteTable kBytesMarc8 = [] {
  ByteTable table{};
  for (std::size_t b = 0; b < table.size(); ++b) {
    const auto byte = static_cast<unsigned char>(b);
    table[b] = Composed(byte == 190 || byte == 193 ? Self(193) : MapMarc8(byte));
  }
  return table;
}();

// A form holds no '\0'.
constexpr bool NoZeroByte(const ByteTable& table) {
  for (const ByteForm& form : table)
    for (char c : form.View())
      if (c == '\0') return false;
  return true;
}
static_assert(NoZeroByte(kBytesV) && NoZeroByte(kBytesMarc8));
static_assert(kBytesV[U(kEscape)].size != 1 && kBytesV[U(kDelimiter)].size != 1 &&
              kBytesMarc8[U(kEscape)].size != 1 && kBytesMarc8[U(kDelimiter)].size != 1);

// The byte walk of the plain comparison form, writing through `put` each
// form and the position the walk goes on from. `run` is asked for runs of
// `count` octets from `i`, a whole block readable there when it is told so;
// `readable` octets from the text's start are (at least its own).
template <typename Put, typename Run>
void WalkBytes(std::string_view text, const ByteTable& table, Put&& put, Run&& run, std::size_t readable = 0) {
  std::size_t i = 0;
  const std::size_t n = text.size();
  while (i < n) {
    const bool block_readable = i + kRunBlock <= readable;
    if (const std::size_t count = std::min(n - i, kRunBlock); block_readable || count >= kShortestRun) {
      const unsigned length = run(i, count, block_readable);
      i += length;
      if (length == count) continue;
    }
    const auto b = U(text[i]);
    // Most bytes have a form of one byte; an escape and a delimiter have none.
    if (const ByteForm& form = table[b]; form.size == 1) [[likely]] {
      put(form, i + 1);
      ++i;
      continue;
    }
    if (b == U(kEscape)) {
      if (i + 1 < n && text[i + 1] == 'g') {
        // Greek symbols: alpha, beta and gamma are kept until the run ends
        // at the next escape (dropped with its next byte), a delimiter or the end.
        i += 2;
        while (i < n && text[i] != kEscape && text[i] != kDelimiter) {
          if (text[i] >= 'a' && text[i] <= 'c') put(kGreekForms[U(text[i]) - 'a'], i + 1);
          ++i;
        }
        if (i < n && text[i] == kEscape) i += 2;
      } else {
        i += 2;  // a longer designation loses only its first byte
      }
      continue;
    }
    if (b == U(kDelimiter)) {
      put(kBlankForm, i + 2);
      i += 2;
      continue;
    }
    put(table[b], i + 1);
    ++i;
  }
}

const ByteTable* TableOfSet(char charset) {
  if (charset == 'V') return &kBytesV;
  if (charset == 'M' || charset == 'O') return &kBytesMarc8;
  return nullptr;
}

}  // namespace

std::string_view NormStringMapV(unsigned char b) { return MapV(b); }
std::string_view NormStringMapMarc8(unsigned char b) { return MapMarc8(b); }
std::string_view NormStringFinalMap(unsigned char b) { return FinalMap(b); }

std::string NormStringBytes(std::string_view text, char charset) {
  const ByteTable* table = TableOfSet(charset);
  if (table == nullptr) return {};
  std::string out;
  out.reserve(text.size() + 8);
  WalkBytes(
      text, *table, [&](const ByteForm& form, std::size_t) { out.append(form.View()); },
      [](std::size_t, std::size_t, bool) { return 0u; });
  return out;
}

std::string NormStringBytesSqueezed(std::string_view text, char charset, bool trim) {
  std::string out;
  AppendNormStringBytesSqueezed(out, text, charset, trim);
  return out;
}

namespace {

// Writes a form of more than one byte (a letter pair such as "TH") and
// returns the cursor, which goes by value, so that
// the walk's copy never leaves its registers. `rest` octets of the text
// follow: a longer form asks for their room as well.
template <typename Out>
Cursor PutLongerByteForm(Out& out, Cursor at, const ByteForm& form, std::size_t rest) {
  Room(out, at, form.size + rest);
  PutBytes(at, form.View());
  return at;
}

// The squeezed byte walk (as WalkBytes reads the text) from the cursor on:
// `out` has room for the text's octets and the slack after the cursor, the
// octets up to `readable_end` (when given) may be read past the text's end.
// Returns what the walk read of kByteEscapes and kByteComma. Both maps take
// letters, digits and blanks as the UTF-8 forms do, so the runs are the
// UTF-8 walk's.
constexpr unsigned kByteEscapes = 1;  // an escape or a delimiter, read with the octet after it
constexpr unsigned kByteComma = 2;    // a comma, read as a character (its form is a blank)
static_assert(kBytesV[U(',')].size == 1 && kBytesV[U(',')].bytes[0] == ' ' && kBytesMarc8[U(',')].size == 1 &&
              kBytesMarc8[U(',')].bytes[0] == ' ');

template <typename Out>
inline unsigned WalkBytesCore(Out& out, Cursor& at, std::string_view text,
                              const ByteTable& table, const char* readable_end = nullptr) {
  unsigned told = 0;
  const char* p = text.data();
  const char* const end = p + text.size();
  const std::uintptr_t last_block = LastBlockStart(text, readable_end);
  char* next = at.data + at.used;
  bool after_blank = at.after_blank;
  // An escape or a delimiter takes the octet after it, when there is one.
  const auto past_pair = [&end](const char* at) { return at + (end - at > 1 ? 2 : 1); };
  while (p != end) {
    if (TakeRun(p, end, last_block, next, after_blank)) break;  // else the octet at `p` is read on its own
    const auto b = U(*p);
    const ByteForm& form = table[b];
    if (form.size == 1) [[likely]] {
      const char c = form.bytes[0];
      if (c != ' ') [[likely]] {
        *next++ = c;
        after_blank = false;
        ++p;
      } else {
        // A blank after it, as after a comma, is left out here.
        if (!after_blank) *next++ = ' ';
        after_blank = true;
        if (b == U(',')) told |= kByteComma;
        ++p;
        if (reinterpret_cast<std::uintptr_t>(p) <= last_block) [[likely]] {
          if (p != end && *p == ' ') ++p;
        } else {
          for (; p != end && *p == ' ';) ++p;
        }
      }
      continue;
    }
    if (form.size > 1) [[unlikely]] {
      ++p;
      at.used = static_cast<std::size_t>(next - at.data);
      at.after_blank = after_blank;
      at = PutLongerByteForm(out, at, form, static_cast<std::size_t>(end - p));
      next = at.data + at.used;
      after_blank = at.after_blank;
      continue;
    }
    if (b == U(kEscape)) {
      told |= kByteEscapes;
      if (end - p > 1 && p[1] == 'g') {
        // Greek symbols: alpha, beta and gamma are kept until the run ends
        // at the next escape (dropped with its next byte), a delimiter or the end.
        for (p += 2; p != end && *p != kEscape && *p != kDelimiter; ++p) {
          if (*p >= 'a' && *p <= 'c') {
            *next++ = kGreekForms[U(*p) - 'a'].bytes[0];
            after_blank = false;
          }
        }
        if (p != end && *p == kEscape) p = past_pair(p);
      } else {
        p = past_pair(p);  // a longer designation loses only its first byte
      }
      continue;
    }
    if (b == U(kDelimiter)) {
      told |= kByteEscapes;
      *next = ' ';
      next += after_blank ? 0 : 1;
      after_blank = true;
      p = past_pair(p);
      continue;
    }
    ++p;  // a byte with no form
  }
  at.used = static_cast<std::size_t>(next - at.data);
  at.after_blank = after_blank;
  return told;
}

// The Greek forms and the delimiter's are one byte, not a blank but for the
// delimiter's, as the walk writes them.
static_assert(kGreekForms[0].size == 1 && kGreekForms[1].size == 1 && kGreekForms[2].size == 1 &&
              kGreekForms[0].bytes[0] != ' ' && kGreekForms[1].bytes[0] != ' ' && kGreekForms[2].bytes[0] != ' ' &&
              kBlankForm.size == 1 && kBlankForm.bytes[0] == ' ');

// The text a trimmed byte walk needs to read: a last octet whose form is a
// blank adds nothing to a trimmed form, whatever comes before it (an escape
// or a delimiter just before it has the same form without it), and ends
// most texts as their punctuation. Without it the walk's last run more
// often reaches the end.
inline std::string_view TrimmedWalkText(std::string_view text, const ByteTable& table) {
  if (text.empty()) return text;
  const ByteForm& last = table[U(text.back())];
  return text.substr(0, text.size() - (static_cast<std::size_t>(last.size == 1) &
                                       static_cast<std::size_t>(last.bytes[0] == ' ')));
}

// With `readable_end`, the octets up to it may be read past the text's end.
template <typename Out>
inline void PutBytesSqueezed(Out& out, std::string_view text, const ByteTable& table,
                             bool trim, const char* readable_end = nullptr) {
  const std::size_t start = out.size();
  Cursor at = Start(out, text.size(), trim);
  if (readable_end == nullptr) readable_end = text.data() + text.size();
  WalkBytesCore(out, at, trim ? TrimmedWalkText(text, table) : text, table, readable_end);
  Finish(out, at, start, trim);
}

template <typename Out>
void PutBytesSqueezed(Out& out, std::string_view text, char charset, bool trim, const char* readable_end = nullptr) {
  const ByteTable* table = TableOfSet(charset);
  if (table == nullptr) return;
  PutBytesSqueezed(out, text, *table, trim, readable_end);
}

}  // namespace

void AppendNormStringBytesSqueezed(std::string& out, std::string_view text, char charset, bool trim) {
  PutBytesSqueezed(out, text, charset, trim);
}

// --- Forms written straight into a record's store ---------------------------------

namespace {

// The places of the two forms in the store, as the forms are answered.
inline StoredForms FormsAt(std::size_t plain_at, std::size_t plain_end, std::size_t naco_at,
                           std::size_t naco_end) {
  return {static_cast<std::uint32_t>(plain_at), static_cast<std::uint32_t>(plain_end - plain_at),
          static_cast<std::uint32_t>(naco_at), static_cast<std::uint32_t>(naco_end - naco_at)};
}

// Forms made in strings, copied into the store; equal ones share their octets.
StoredForms StoreStrings(ByteStore& store, const std::string& plain, const std::string& naco, bool same) {
  const std::size_t plain_at = store.Append(plain);
  if (same) return FormsAt(plain_at, plain_at + plain.size(), plain_at, plain_at + plain.size());
  const std::size_t naco_at = store.Append(naco);
  return FormsAt(plain_at, plain_at + plain.size(), naco_at, naco_at + naco.size());
}

// Two forms of `text`, trimmed, as TwoForms makes them, into the store;
// `switches` receives what the first walk tells (WalkUtf8Core).
inline StoredForms TwoFormsIntoStore(ByteStore& store, std::string_view text,
                                     std::size_t first_variant, std::size_t second_variant,
                                     const char* readable_end, std::size_t& switches) {
  const std::size_t first_at = store.size();
  switches = WalkUtf8Inline(store, text, true, first_variant, readable_end);
  const std::size_t first_end = store.size();
  if (((first_variant ^ second_variant) & switches) == 0) [[likely]]
    return FormsAt(first_at, first_end, first_at, first_end);
  WalkUtf8(store, text, true, second_variant);
  return FormsAt(first_at, first_end, first_end, store.size());
}

// The forms of a $a (`a`) or a $d in UTF-8, whose rules depend on the tag
// (FormsDependOnTag): a name's have their own NACO rules, and a last step
// for them.
// `comma_rule` and `hyphen_rule` are those of the tag, `naco_variant` the
// NACO walk's for the code.
inline StoredForms NameFormsIntoStore(std::string_view text, bool a, bool comma_rule,
                                      bool hyphen_rule, std::size_t plain_variant,
                                      std::size_t naco_variant, ByteStore& store,
                                      const char* readable_end, std::size_t& switches) {
  StoredForms forms = TwoFormsIntoStore(store, text, plain_variant, naco_variant, readable_end, switches);
  if (a ? comma_rule : hyphen_rule) {
    // The step works in place: a NACO form that shares the plain form's
    // octets gets its own first.
    if (forms.naco_at == forms.plain_at && forms.naco_size == forms.plain_size) {
      const std::size_t own = store.size();
      store.resize(own + forms.plain_size);
      std::memcpy(store.data() + own, store.data() + forms.plain_at, forms.plain_size);
      forms.naco_at = static_cast<std::uint32_t>(own);
    }
    forms.naco_size =
        static_cast<std::uint32_t>(FinishNacoForm(store.data() + forms.naco_at, forms.naco_size, a, !a));
  }
  return forms;
}

inline StoredForms FormsIntoStore(std::string_view text, std::string_view code,
                                  const FieldFormRules& rules, ByteStore& store,
                                  std::string& plain, std::string& naco,
                                  const char* readable_end) {
  std::size_t switches = 0;
  if (rules.plain_mode.utf8 && rules.naco_mode.utf8) [[likely]] {
    if (!FormsDependOnTag(code)) [[likely]]
      return TwoFormsIntoStore(store, text, rules.plain_variant, rules.naco_variant, readable_end, switches);
    return NameFormsIntoStore(text, code[0] == 'a', rules.comma_rule_a, rules.hyphen_rule_d, rules.plain_variant,
                              code[0] == 'a' ? rules.naco_a_variant : rules.naco_d_variant, store, readable_end,
                              switches);
  }
  if (!rules.plain_mode.utf8 && !rules.naco_mode.utf8 && rules.plain_mode.charset == rules.naco_mode.charset) {
    // Outside UTF-8 the NACO form is the plain form of its mode.
    const std::size_t at = store.size();
    PutBytesSqueezed(store, text, rules.plain_mode.charset, true, readable_end);
    return FormsAt(at, store.size(), at, store.size());
  }
  const bool same = SubfieldFormsByRulesOrSame(text, code, rules, plain, naco);
  return StoreStrings(store, plain, naco, same);
}

// The first comma of `text`, npos when none; with `readable_end`, the octets
// up to it may be read past the text's end. Headings are short: a block or
// two read whole and a mask find the comma, where a library search costs a
// call and branches of its own on the length.
inline std::size_t FirstComma(std::string_view text, const char* readable_end) {
  const std::size_t at = scan::FindFirst(text, 0, scan::Octet{','}, readable_end);
  return at < text.size() ? at : std::string_view::npos;
}

// The forms of a $a whose plain form (the walk over the whole text) lies from
// `plain_at` to `plain_end`, its first comma at `comma`, when the walk takes
// the comma alone and the NACO rules give the parts the same forms: the walk
// over the whole text then reads the first part as the walk over it does,
// takes the comma as a blank, squeezed after a blank, and reads the second
// part as its own walk, its leading blanks squeezed. The NACO form is the
// first part's walked again (`walk(at, part)`), to tell where it ends in the
// plain form, trimmed, ", ", and the rest of the plain form, which is the
// second part's trimmed.
template <typename Walk>
inline StoredForms NacoFormFromPlain(ByteStore& store, std::string_view text,
                                     std::size_t comma, std::size_t plain_at,
                                     std::size_t plain_end, Walk&& walk) {
  const std::size_t naco_at = store.size();
  const std::size_t plain_size = plain_end - plain_at;
  // The first part's form is no longer than its octets, the rest no longer
  // than the plain form.
  Cursor at = Start(store, comma + 2 + plain_size, true);
  walk(at, text.substr(0, comma));
  const std::size_t first = at.used - naco_at;
  // The comma's blank, when the first part's form does not end in one.
  const std::size_t rest = std::min(first + (at.after_blank ? 0 : 1), plain_size);
  at.used -= first > 0 && at.after_blank ? 1 : 0;
  at.data[at.used++] = ',';
  at.data[at.used++] = ' ';
  at.used = static_cast<std::size_t>(
      CopyOctets(at.data + at.used, at.data + plain_at + rest, plain_size - rest) - at.data);
  store.Truncate(at.used);
  return FormsAt(plain_at, plain_end, naco_at, at.used);
}

// The forms of a first $a in a byte set, with one set for both forms
// (NormStringAndNacoSubfieldA): the plain form is the walk over the whole
// text, which tells a comma, and the NACO form the same unless there is one
// followed by more text. Then it is the trimmed forms of the parts joined by
// ", ", made from the plain form unless the text holds an escape or a
// delimiter, which the walk reads with the octet after it, across the comma
// too.
StoredForms BytesFirstSubfieldAFormsInStore(ByteStore& store, std::string_view text, const ByteTable& table,
                                            const char* readable_end) {
  const std::size_t plain_at = store.size();
  Cursor at = Start(store, text.size(), true);
  if (readable_end == nullptr) readable_end = text.data() + text.size();
  // A comma at the end is none that the forms look for.
  const unsigned told = WalkBytesCore(store, at, TrimmedWalkText(text, table), table, readable_end);
  Finish(store, at, plain_at, true);
  const std::size_t plain_end = store.size();
  if (told == 0) [[likely]]
    return FormsAt(plain_at, plain_end, plain_at, plain_end);
  // A comma may be read with an escape or a delimiter.
  const std::size_t comma = FirstComma(text, readable_end);
  if (comma == std::string_view::npos || comma + 1 >= text.size())
    return FormsAt(plain_at, plain_end, plain_at, plain_end);
  if ((told & kByteEscapes) == 0) {
    return NacoFormFromPlain(store, text, comma, plain_at, plain_end,
                             [&](Cursor& part_at, std::string_view part) {
                               WalkBytesCore(store, part_at, part, table, readable_end);
                             });
  }
  const std::size_t naco_at = store.size();
  // The parts' forms take no more room than their octets, and ", " one
  // octet more than the comma.
  at = Start(store, text.size() + 1, true);
  WalkBytesCore(store, at, text.substr(0, comma), table, readable_end);
  if (at.used > naco_at && at.after_blank) --at.used;  // as Finish
  const std::size_t first = at.used;
  Room(store, at, 2 + (text.size() - comma - 1));
  at.data[at.used++] = ',';
  at.data[at.used++] = ' ';
  at.after_blank = true;  // the second part's leading blanks are trimmed
  WalkBytesCore(store, at, text.substr(comma + 1), table, readable_end);
  if (at.used > first + 2 && at.after_blank) --at.used;
  store.Truncate(at.used);
  return FormsAt(plain_at, plain_end, naco_at, at.used);
}

// The forms of a first $a in UTF-8, with the variants of the walks of both
// modes (AsciiVariant(false, naco_delimiter)); `switches` receives what the
// walks tell (WalkUtf8Core).
inline StoredForms Utf8FirstSubfieldAFormsInStore(std::string_view filing,
                                                  std::size_t plain_variant,
                                                  std::size_t naco_variant, ByteStore& store,
                                                  const char* readable_end,
                                                  std::size_t& switches) {
  // The plain form is the walk over the whole text, comma or not; the
  // walk tells whether there is a comma, which few texts hold, and where
  // the first lies, unless one was taken into a malformed character.
  const std::size_t plain_at = store.size();
  CommaMark mark;
  switches = WalkUtf8Inline(store, filing, true, plain_variant, readable_end, &mark);
  const std::size_t plain_end = store.size();
  if ((switches & kCommaSeen) != 0) [[unlikely]] {
    // The mark tells the first comma unless one was taken into a character.
    const std::size_t comma = (switches & kCommaInCharacter) == 0 && mark.comma != nullptr
                                  ? static_cast<std::size_t>(mark.comma - filing.data())
                                  : FirstComma(filing, readable_end);
    if (comma != std::string_view::npos && comma + 1 < filing.size()) {
      if (((plain_variant ^ naco_variant) & switches) != 0 || MayStraddleComma(filing, comma)) [[unlikely]] {
        std::size_t part_switches = 0;
        PutNacoSubfieldA(store, filing, comma, naco_variant, part_switches, readable_end);
        switches |= part_switches;
        return FormsAt(plain_at, plain_end, plain_end, store.size());
      }
      if (mark.comma == filing.data() + comma) [[likely]] {
        // The walk over the part before the comma would write what the
        // walk over the whole text wrote before it.
        return NacoFormFromPlain(store, filing, comma, plain_at, plain_end,
                                 [&](Cursor& part_at, std::string_view) {
                                   const std::size_t first = mark.used - plain_at;
                                   part_at.used = static_cast<std::size_t>(
                                       CopyOctets(part_at.data + part_at.used, part_at.data + plain_at, first) -
                                       part_at.data);
                                   part_at.after_blank = first > 0 ? mark.after_blank : part_at.after_blank;
                                 });
      }
      return NacoFormFromPlain(store, filing, comma, plain_at, plain_end,
                               [&](Cursor& part_at, std::string_view part) {
                                 WalkUtf8Core(store, part_at, part, naco_variant, readable_end);
                               });
    }
  }
  if (((plain_variant ^ naco_variant) & switches) == 0) [[likely]]
    return FormsAt(plain_at, plain_end, plain_at, plain_end);
  WalkUtf8(store, filing, true, naco_variant);
  return FormsAt(plain_at, plain_end, plain_end, store.size());
}

// `switches` receives what the walks tell (WalkUtf8Core), kMarkLead too
// where no walk tells.
inline StoredForms FirstSubfieldAFormsInStore(std::string_view filing,
                                              const TextMode& plain_mode,
                                              const TextMode& naco_mode, ByteStore& store,
                                              std::string& plain, std::string& naco,
                                              const char* readable_end,
                                              std::size_t& switches) {
  if (plain_mode.utf8 && naco_mode.utf8) [[likely]] {
    return Utf8FirstSubfieldAFormsInStore(filing, AsciiVariant(false, plain_mode.naco_delimiter),
                                          AsciiVariant(false, naco_mode.naco_delimiter), store, readable_end,
                                          switches);
  }
  switches = kMarkLead;
  if (!plain_mode.utf8 && !naco_mode.utf8 && plain_mode.charset == naco_mode.charset) {
    if (const ByteTable* table = TableOfSet(plain_mode.charset)) [[likely]]
      return BytesFirstSubfieldAFormsInStore(store, filing, *table, readable_end);
  }
  const std::size_t comma = FirstComma(filing, readable_end);
  if (comma != std::string_view::npos && comma + 1 < filing.size()) {
    NormStringAndNacoSubfieldA(filing, plain_mode, naco_mode, plain, naco);
    return StoreStrings(store, plain, naco, false);
  }
  if (plain_mode.utf8)
    return TwoFormsIntoStore(store, filing, AsciiVariant(false, plain_mode.naco_delimiter),
                             AsciiVariant(false, naco_mode.naco_delimiter), readable_end, switches);
  // Outside UTF-8 the scheme changes nothing.
  const std::size_t at = store.size();
  PutBytesSqueezed(store, filing, plain_mode.charset, true, readable_end);
  return FormsAt(at, store.size(), at, store.size());
}

// The spans are stored from registers: a form's place returned whole and
// copied in one wide move would be read back from where it was just stored
// in two halves, which waits for the stores to drain.
inline void PlaceSpans(const StoredForms& forms, StoreSpan& plain_form, StoreSpan& naco_form) {
  plain_form.offset = forms.plain_at;
  plain_form.size = forms.plain_size;
  naco_form.offset = forms.naco_at;
  naco_form.size = forms.naco_size;
}

}  // namespace

void SubfieldFormsIntoStore(std::string_view text, std::string_view code, const FieldFormRules& rules,
                            ByteStore& store, std::string& plain, std::string& naco, StoreSpan& plain_form,
                            StoreSpan& naco_form, const char* readable_end) {
  PlaceSpans(FormsIntoStore(text, code, rules, store, plain, naco, readable_end), plain_form, naco_form);
}

LoadFormRules LoadFormRulesOf(std::string_view format, const TextMode& plain_mode, const TextMode& naco_mode) {
  // Scheme "P": "@" is kept in the NACO form.
  LoadFormRules rules;
  rules.plain_variant = static_cast<std::uint8_t>(AsciiVariant(false, plain_mode.naco_delimiter));
  rules.naco_variant = static_cast<std::uint8_t>(AsciiVariant(true, naco_mode.naco_delimiter));
  rules.naco_hyphens_variant = static_cast<std::uint8_t>(rules.naco_variant | kKeepHyphens);
  rules.name_tag_digits = NameTagDigits("P", format);
  rules.charset = plain_mode.charset;
  return rules;
}

void FirstSubfieldAFormsIntoStore(std::string_view filing, const TextMode& plain_mode, const TextMode& naco_mode,
                                  ByteStore& store, std::string& plain, std::string& naco, StoreSpan& plain_form,
                                  StoreSpan& naco_form, const char* readable_end) {
  std::size_t switches = 0;
  PlaceSpans(FirstSubfieldAFormsInStore(filing, plain_mode, naco_mode, store, plain, naco, readable_end, switches),
             plain_form, naco_form);
}

template <bool kUtf8, LoadForm kForm>
StoredForms LoadFormsIntoStore(std::string_view text, LoadFormRules rules, std::string_view tag,
                               ByteStore& store, const char* readable_end) {
  std::size_t switches = 0;
  if constexpr (!kUtf8) {
    const ByteTable* const table = TableOfSet(rules.charset);
    if constexpr (kForm == LoadForm::kFirstA) {
      if (table == nullptr) [[unlikely]]
        return StoredForms::Unmade();
      return BytesFirstSubfieldAFormsInStore(store, text, *table, readable_end);
    } else {
      // Whatever the code, both forms are the one the byte walk makes.
      const std::size_t at = store.size();
      if (table != nullptr) [[likely]]
        PutBytesSqueezed(store, text, *table, true, readable_end);
      return FormsAt(at, store.size(), at, store.size());
    }
  } else if constexpr (kForm == LoadForm::kSubfield) {
    return TwoFormsIntoStore(store, text, rules.plain_variant, rules.naco_variant, readable_end, switches);
  } else if constexpr (kForm == LoadForm::kSubfieldD) {
    const bool hyphen_rule = rules.HyphenRule(tag);
    return NameFormsIntoStore(text, false, false, hyphen_rule, rules.plain_variant,
                              hyphen_rule ? rules.naco_hyphens_variant : rules.naco_variant, store, readable_end,
                              switches);
  } else {
    // The forms are made first: the walks read every octet and tell one
    // that may begin a mark, which few texts hold.
    const std::size_t held = store.size();
    const StoredForms forms = Utf8FirstSubfieldAFormsInStore(text, AsciiVariant(false, false),
                                                             AsciiVariant(false, true), store, readable_end, switches);
    if ((switches & kMarkLead) != 0) [[unlikely]] {
      store.Truncate(held);
      return StoredForms::Unmade();
    }
    return forms;
  }
}

template StoredForms LoadFormsIntoStore<true, LoadForm::kSubfield>(std::string_view, LoadFormRules,
                                                                   std::string_view, ByteStore&, const char*);
template StoredForms LoadFormsIntoStore<true, LoadForm::kSubfieldD>(std::string_view, LoadFormRules,
                                                                    std::string_view, ByteStore&, const char*);
template StoredForms LoadFormsIntoStore<true, LoadForm::kFirstA>(std::string_view, LoadFormRules,
                                                                 std::string_view, ByteStore&, const char*);
template StoredForms LoadFormsIntoStore<false, LoadForm::kSubfield>(std::string_view, LoadFormRules,
                                                                    std::string_view, ByteStore&, const char*);
template StoredForms LoadFormsIntoStore<false, LoadForm::kFirstA>(std::string_view, LoadFormRules,
                                                                  std::string_view, ByteStore&, const char*);

}  // namespace quillmend::marc::text_rules
