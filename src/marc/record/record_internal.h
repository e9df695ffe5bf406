// Helpers shared by several concerns of Utf8MarcRecordClass: byte-level
// text routines with the exact behaviour the record's rules rely on (blank
// trimming, lenient number reading, ASCII-only case), and read-only views of
// the record state structs. A helper used by one .cpp stays in that file.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "common/ascii.h"
#include "marc/utf8_marc_record.h"

namespace quillmend::marc::internal {

using FieldEntry = Utf8MarcRecordClass::FieldEntry;
using SubfieldEntry = Utf8MarcRecordClass::SubfieldEntry;

inline constexpr char kDelimiter = '\x1f';
inline constexpr char kEndOfField = '\x1e';
inline constexpr char kEndOfRecord = '\x1d';
inline constexpr char kFill = '|';
// The $6 marker: where an order key splits into key and suffix.
inline constexpr std::string_view kMarker6 = "\x1f" "6";

// ASCII-only helpers shared with the rest of the system.
using common::AsciiLower;
using common::AsciiUpper;
using common::IsAsciiDigit;
using common::IsAsciiLower;
using common::IsAsciiUpper;

// Blanks (0x20 only) removed at both ends, as the record's rules trim.
inline std::string_view TrimView(std::string_view s) { return common::Trim(s); }
inline std::string Trim(std::string_view s) { return std::string(common::Trim(s)); }

// Lenient decimal reading of record numbers: blanks are skipped, an optional
// sign, then digits up to the first other character; no digits read as 0.
// Saturates instead of overflowing.
inline int64_t Val(std::string_view s) {
  size_t i = 0;
  while (i < s.size() && s[i] == ' ') ++i;
  bool negative = false;
  if (i < s.size() && (s[i] == '-' || s[i] == '+')) {
    negative = s[i] == '-';
    ++i;
  }
  int64_t v = 0;
  for (; i < s.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    if (c == ' ') continue;
    if (!IsAsciiDigit(c)) break;
    if (v < 100000000000000LL) v = v * 10 + (c - '0');
  }
  return negative ? -v : v;
}

// The number a leader or directory field states: a record's length or base
// address, an entry's length or start. Its octets nearly always are all
// digits and are then read at once, with `*all_digits` set; otherwise they
// are read as Val reads them, with `*all_digits` cleared.
inline int64_t RecordNumber(std::string_view octets, bool* all_digits = nullptr) {
  // Unsigned, so that a non-digit's wrapped value cannot overflow; five
  // octets at most here, well within the word.
  uint64_t v = 0;
  uint32_t non_digit = 0;
  for (const char c : octets) {
    const uint32_t d = static_cast<uint32_t>(static_cast<unsigned char>(c)) - '0';
    non_digit |= static_cast<uint32_t>(d > 9);
    v = v * 10 + d;
  }
  if (all_digits != nullptr) *all_digits = non_digit == 0;
  return non_digit == 0 ? static_cast<int64_t>(v) : Val(octets);
}

// Position of the first octet of 0x80 or above from `pos` on, eight at a
// time (the size when there is none): most field texts are ASCII, and every
// rule about other characters starts there.
#if defined(__SSE2__)
// Searches [at, end) sixteen octets at a time for an octet that `hits`
// marks in the mask it gives for a block; the last block is read from the
// end of the text, which starts at `begin`. True, with `at` on the first
// such octet or on `end` if there is none; false, with `at` unmoved, for a
// text shorter than a block, which the caller searches itself.
template <typename Hits>
[[gnu::always_inline]] inline bool FindInBlocks(const char* begin, const char*& at, const char* end, Hits hits) {
  if (end - begin < 16) return false;
  const auto load = [](const char* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); };
  for (; end - at >= 16; at += 16) {
    const unsigned found = hits(load(at));
    if (found != 0) {
      at += __builtin_ctz(found);
      return true;
    }
  }
  if (at < end) {
    const char* const block = end - 16;
    const unsigned wanted = hits(load(block)) >> (at - block);  // those before `at` masked off
    at = wanted != 0 ? at + __builtin_ctz(wanted) : end;
  }
  return true;
}
#endif

inline size_t NextHighOctet(std::string_view text, size_t pos = 0) {
#if defined(__SSE2__)
  if (pos < text.size()) {
    const char* at = text.data() + pos;
    if (FindInBlocks(text.data(), at, text.data() + text.size(),
                     [](__m128i block) { return static_cast<unsigned>(_mm_movemask_epi8(block)); }))
      return static_cast<size_t>(at - text.data());
  }
#endif
  constexpr uint64_t kHighBits = 0x8080808080808080ull;
  for (; pos + 8 <= text.size(); pos += 8) {
    uint64_t word;
    std::memcpy(&word, text.data() + pos, 8);
    if ((word & kHighBits) != 0) break;
  }
  while (pos < text.size() && static_cast<unsigned char>(text[pos]) < 0x80) ++pos;
  return pos;
}

// Whether `text` holds an octet of 0x80 or above: every field the load
// takes is asked. The octets are read in whole blocks, those past a
// multiple of the block read back from the end, and tested once at the
// end, so that a text of up to 64 octets, as most are, is read without a
// branch on its length or its octets. In line: a call costs as much
// again.
[[gnu::always_inline]] inline bool HasHighOctet(std::string_view text) {
  const char* const p = text.data();
  const size_t n = text.size();
#if defined(__SSE2__)
  if (n >= 16) {
    const auto load = [](const char* at) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at)); };
    const char* const last = p + n - 16;
    __m128i high = load(last);
    size_t i = 0;
    for (; i + 64 <= n; i += 64)
      high = _mm_or_si128(_mm_or_si128(high, _mm_or_si128(load(p + i), load(p + i + 16))),
                          _mm_or_si128(load(p + i + 32), load(p + i + 48)));
    // Fewer than 64 left, the last 16 read already.
    high = _mm_or_si128(high, _mm_or_si128(load(std::min(p + i, last)), load(std::min(p + i + 16, last))));
    high = _mm_or_si128(high, load(std::min(p + i + 32, last)));
    return _mm_movemask_epi8(high) != 0;
  }
#endif
  constexpr uint64_t kHighBits = 0x8080808080808080ull;
  if (n >= 8) {
    // Two words, overlapping in a text of fewer than 16 octets.
    uint64_t head;
    uint64_t tail;
    size_t i = 0;
    uint64_t high = 0;
    for (; i + 16 <= n; i += 8) {  // only without SSE2
      std::memcpy(&head, p + i, 8);
      high |= head;
    }
    std::memcpy(&head, p + i, 8);
    std::memcpy(&tail, p + n - 8, 8);
    return ((high | head | tail) & kHighBits) != 0;
  }
  if (n >= 4) {
    uint32_t head;
    uint32_t tail;
    std::memcpy(&head, p, 4);
    std::memcpy(&tail, p + n - 4, 4);
    return ((head | tail) & static_cast<uint32_t>(kHighBits)) != 0;
  }
  if (n == 0) return false;
  // One to three octets: the first, the middle and the last cover them.
  return ((static_cast<unsigned char>(p[0]) | static_cast<unsigned char>(p[n / 2]) |
           static_cast<unsigned char>(p[n - 1])) &
          0x80u) != 0;
}

// The first delimiter in [at, end), or null; `begin` <= `at` starts the text
// searched, so the last block may be read from before `at`. Pieces between
// delimiters are short: a library call for each costs more than the search.
inline const char* FindDelimiter(const char* begin, const char* at, const char* end) {
#if defined(__SSE2__)
  const __m128i delimiter = _mm_set1_epi8(kDelimiter);
  if (FindInBlocks(begin, at, end, [delimiter](__m128i block) {
        return static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(block, delimiter)));
      }))
    return at < end ? at : nullptr;
#else
  (void)begin;
#endif
  for (; at < end; ++at)
    if (*at == kDelimiter) return at;
  return nullptr;
}

// Whether "000" <= tag <= "009", compared as strings (so "0051" is in and
// "0091" is not), without a library call for each field.
inline bool InControlTagRange(std::string_view tag) {
  if (tag.size() < 3 || tag[0] != '0' || tag[1] != '0' || tag[2] < '0') return false;
  return tag[2] < '9' || (tag[2] == '9' && tag.size() == 3);
}

// Whether `c` is a valid indicator: a digit or a blank.
inline bool IsValidIndicator(char c) { return IsAsciiDigit(static_cast<unsigned char>(c)) || c == ' '; }

// Whether `text` holds the $6 marker.
inline bool HasMarker6(std::string_view text) {
  if (text.empty()) return false;  // an empty view may have no data to search
  const char* at = text.data();
  const char* const end = at + text.size();
  while ((at = static_cast<const char*>(std::memchr(at, kDelimiter, static_cast<size_t>(end - at)))) != nullptr) {
    if (++at < end && *at == '6') return true;
  }
  return false;
}

// `out` set to the `N` octets at `s`, in line: for the few octets of a tag
// or indicators. A string kept for reuse mostly holds as many already (a
// tag is three octets, indicators two), which are overwritten where they
// are; else the octets are appended one by one, which for a string with
// room for them stays inline too.
template <std::size_t N>
[[gnu::always_inline]] inline void SetShort(std::string& out, const char* s) {
  if (out.size() == N) [[likely]] {
    std::memcpy(out.data(), s, N);
    return;
  }
  out.clear();
#pragma GCC unroll 4
  for (std::size_t i = 0; i < N; ++i) out.push_back(s[i]);
}

// Runs of blanks made one, in place.
// Where the first two blanks in a row start, or npos. Most texts hold none,
// and each is searched whole: sixteen octets at a time.
inline size_t FindBlankPair(std::string_view text) {
  size_t i = 0;
#if defined(__SSE2__)
  const __m128i blank = _mm_set1_epi8(' ');
  unsigned before = 0;  // 1: the octet before the block is a blank
  for (; i + 16 <= text.size(); i += 16) {
    const auto blanks = static_cast<unsigned>(
        _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + i)), blank)));
    // Bit k: octets k - 1 and k of the block are both blanks.
    const unsigned pairs = blanks & ((blanks << 1) | before);
    if (pairs != 0) return i + static_cast<size_t>(__builtin_ctz(pairs)) - 1;
    before = blanks >> 15;
  }
  if (i > 0) {
    // The rest, as the text's last block: a pair found in the part searched
    // already would have ended the search.
    if (i == text.size()) return std::string_view::npos;
    const size_t last = text.size() - 16;
    const auto blanks = static_cast<unsigned>(
        _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + last)), blank)));
    const unsigned pairs = blanks & ((blanks << 1) | (text[last - 1] == ' ' ? 1u : 0u));
    return pairs != 0 ? last + static_cast<size_t>(__builtin_ctz(pairs)) - 1 : std::string_view::npos;
  }
#endif
  for (; i + 1 < text.size(); ++i)
    if (text[i] == ' ' && text[i + 1] == ' ') return i;
  return std::string_view::npos;
}

// The `size` octets at `text` with runs of blanks squeezed to one, in
// place; returns their new size.
inline size_t SqueezeBlankRuns(char* text, size_t size) {
  const size_t first_run = FindBlankPair(std::string_view(text, size));
  if (first_run == std::string_view::npos) return size;
  size_t kept = first_run + 1;
  for (size_t i = first_run + 1; i < size; ++i) {
    const char c = text[i];
    if (c == ' ' && text[kept - 1] == ' ') continue;
    text[kept++] = c;
  }
  return kept;
}

inline void SqueezeBlankRuns(std::string& text) { text.resize(SqueezeBlankRuns(text.data(), text.size())); }

// `text` from 0-based `pos` for `len` octets, clamped to what is there.
inline std::string_view Mid(std::string_view text, size_t pos, size_t len = std::string_view::npos) {
  if (pos >= text.size()) return {};
  return text.substr(pos, len);
}

// Whether `s` is the literal, compared inline: the load asks such questions
// of every field and subfield.
template <size_t N>
inline bool Is(std::string_view s, const char (&literal)[N]) {
  if (s.size() != N - 1) return false;
  // Every octet is compared, with no branch between them: tags that share
  // a first digit come in any order, and a test for each octet would be
  // guessed wrong as often as not.
  unsigned differ = 0;
  for (size_t i = 0; i + 1 < N; ++i) differ |= static_cast<unsigned char>(s[i] ^ literal[i]);
  return differ == 0;
}

// True when the tag is exactly three ASCII digits.
inline bool IsNumericTag(std::string_view tag) {
  return tag.size() == 3 && IsAsciiDigit(static_cast<unsigned char>(tag[0])) &&
         IsAsciiDigit(static_cast<unsigned char>(tag[1])) &&
         IsAsciiDigit(static_cast<unsigned char>(tag[2]));
}

// The entry at `fld` / `sfd`, or nullptr when the index names none.
template <typename Fields>
auto* FieldAt(Fields& fields, int fld) {
  return fld >= 0 && fld < static_cast<int>(fields.size()) ? &fields[static_cast<size_t>(fld)]
                                                           : nullptr;
}
template <typename Fields>
auto* CurrentSubfieldOf(Fields& fields, int fld, int sfd) {
  auto* f = FieldAt(fields, fld);
  decltype(&f->subfields[0]) none = nullptr;
  if (f == nullptr || sfd < 0 || sfd > f->last_used ||
      sfd >= static_cast<int>(f->subfields.size()))
    return none;
  return &f->subfields[static_cast<size_t>(sfd)];
}

// Appends the text of a field as written: a control field's single entry,
// else each undeleted subfield as delimiter, code and text in subfield order.
// `texts` is the record's store of subfield texts.
inline void AppendFieldText(const FieldEntry& f, std::string_view texts, std::string& out) {
  if (f.control) {
    if (f.first_sfd >= 0 && f.first_sfd < static_cast<int>(f.subfields.size()))
      out += Utf8MarcRecordClass::SpanOf(texts, f.subfields[static_cast<size_t>(f.first_sfd)].text);
    return;
  }
  int guard = static_cast<int>(f.subfields.size());
  for (int s = f.first_sfd; s >= 0 && s < static_cast<int>(f.subfields.size()) && guard-- > 0;
       s = f.subfields[static_cast<size_t>(s)].next) {
    const SubfieldEntry& e = f.subfields[static_cast<size_t>(s)];
    if (e.deleted) continue;
    out += kDelimiter;
    out += Utf8MarcRecordClass::SpanOf(texts, e.code);
    out += Utf8MarcRecordClass::SpanOf(texts, e.text);
  }
}

// Whether `pred` holds for a subfield slot in use (deleted ones included).
template <typename Pred>
bool AnyUsedSlot(const FieldEntry& f, Pred pred) {
  for (int s = 0; s <= f.last_used && s < static_cast<int>(f.subfields.size()); ++s)
    if (pred(f.subfields[static_cast<size_t>(s)])) return true;
  return false;
}

inline std::string FieldText(const FieldEntry& f, std::string_view texts) {
  std::string out;
  AppendFieldText(f, texts, out);
  return out;
}

// General category of one octet of a record that is not UTF-8, as
// CharCategory gives it; `input_is_v` when the input set is "V", whose
// 0xC0-0xC6 are digits (record/record_special.cpp).
std::string_view Marc8Category(unsigned char c, bool input_is_v);

// Puts the current field and subfield back however a member returns, for
// members that walk the record on the caller's cursor (the series policies,
// the XML forms).
class CursorKeeper {
 public:
  explicit CursorKeeper(Utf8MarcRecordClass& rec)
      : rec_(rec), field_(rec.FldPointer()), subfield_(rec.SfdPointer()) {}
  ~CursorKeeper() {
    rec_.FldPointer(field_);
    rec_.SfdPointer(subfield_);
  }
  CursorKeeper(const CursorKeeper&) = delete;
  CursorKeeper& operator=(const CursorKeeper&) = delete;

 private:
  Utf8MarcRecordClass& rec_;
  int field_;
  int subfield_;
};

}  // namespace quillmend::marc::internal
