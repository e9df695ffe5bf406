// Helpers shared by several concerns of Utf8MarcRecordClass: byte-level
// text routines with the exact behaviour the record's rules rely on (blank
// trimming, lenient number reading, ASCII-only case), and read-only views of
// the record state structs. A helper used by one .cpp stays in that file.
#pragma once

#include <algorithm>
#include <bit>
#include <cassert>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/ascii.h"
#include "marc/record/byte_scan.h"
#include "marc/text/text_mode.h"
#include "marc/utf8_marc_record.h"

namespace quillmend::marc::internal {

using FieldEntry = RecordStorage::FieldEntry;
using SubfieldEntry = RecordStorage::SubfieldEntry;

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

// `value` in `width` decimal digits at `to`, as a leader or directory
// entry writes a number. Requires: it fits.
inline void PutDigits(char* to, size_t width, size_t value) {
  for (size_t i = width; i-- > 0; value /= 10) to[i] = static_cast<char>('0' + value % 10);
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

// Position of the first octet of 0x80 or above from `pos` on (the size
// when there is none): most field texts are ASCII, and every rule about
// other characters starts there.
inline size_t NextHighOctet(std::string_view text, size_t pos = 0) {
  return scan::FindFirst(text, pos, scan::HighOctet{});
}

// Whether `text` holds an octet of 0x80 or above: every field the load
// takes is asked.
inline bool HasHighOctet(std::string_view text) { return scan::Any(text, scan::HighOctet{}); }

// The first delimiter in [at, end), or null; `begin` <= `at` starts the text
// searched, so the last block may be read from before `at`. Pieces between
// delimiters are short: a library call for each costs more than the search.
inline const char* FindDelimiter(const char* begin, const char* at, const char* end) {
  const std::string_view text(begin, static_cast<size_t>(end - begin));
  const size_t found = scan::FindFirst(text, static_cast<size_t>(at - begin), scan::Octet{kDelimiter});
  return found < text.size() ? begin + found : nullptr;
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

// `out` set to the `N` octets at `s`: for the few octets of a tag
// or indicators. A string kept for reuse mostly holds as many already (a
// tag is three octets, indicators two), which are overwritten where they
// are; else the octets are appended one by one. bench/marc_roundtrip:
// 5.9 % slower with `out.assign(s, N)` instead (31 pairs), 9.2 % more
// instructions (callgrind), 2026-12.
template <std::size_t N>
inline void SetShort(std::string& out, const char* s) {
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
  constexpr scan::Octet kBlank{' '};
  const char* const p = text.data();
  const size_t n = text.size();
  if (n < 16) {
    const unsigned blanks = scan::MaskShort(p, n, kBlank);
    const unsigned pairs = blanks & (blanks >> 1);  // bit k: octets k and k + 1
    return pairs != 0 ? static_cast<size_t>(std::countr_zero(pairs)) : std::string_view::npos;
  }
  unsigned before = 0;  // 1: the octet before the block is a blank
  size_t i = 0;
  for (; i + 16 <= n; i += 16) {
    const unsigned blanks = scan::Mask16(p + i, kBlank);
    // Bit k: octets k - 1 and k of the block are both blanks.
    const unsigned pairs = blanks & ((blanks << 1) | before);
    if (pairs != 0) return i + static_cast<size_t>(std::countr_zero(pairs)) - 1;
    before = blanks >> 15;
  }
  // The rest, as the text's last block: a pair found in the part searched
  // already would have ended the search.
  if (i == n) return std::string_view::npos;
  const size_t last = n - 16;
  const unsigned blanks = scan::Mask16(p + last, kBlank);
  const unsigned pairs = blanks & ((blanks << 1) | (p[last - 1] == ' ' ? 1u : 0u));
  return pairs != 0 ? last + static_cast<size_t>(std::countr_zero(pairs)) - 1 : std::string_view::npos;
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
  // guessed wrong as often as not. bench/marc_roundtrip: 1.0 % slower with
  // a plain comparison of views (31 pairs), as many instructions
  // (callgrind), 2026-12.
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
      out += RecordStorage::SpanOf(texts, f.subfields[static_cast<size_t>(f.first_sfd)].text);
    return;
  }
  // The links of a field's subfields, and of a record's fields, run once
  // through the slots from the first and end in -1: the load and the edits
  // keep them so. The walks over them assert it, and count no steps.
  for (int s = f.first_sfd; s >= 0; s = f.subfields[static_cast<size_t>(s)].next) {
    assert(s < static_cast<int>(f.subfields.size()));
    const SubfieldEntry& e = f.subfields[static_cast<size_t>(s)];
    if (e.deleted) continue;
    out += kDelimiter;
    out += RecordStorage::SpanOf(texts, e.code);
    out += RecordStorage::SpanOf(texts, e.text);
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

namespace quillmend::marc {

// --- Members of the record taken in line ----------------------------------
// Defined here, not in the public header: only marc's own files call them,
// and those that do include this header.

// Inline: every comparison form asks for it, and built in place it costs
// the caller three byte moves.
inline text_rules::TextMode Utf8MarcRecordClass::TextRulesMode() const {
  text_rules::TextMode mode;
  mode.utf8 = utf8_mode_;
  mode.charset = charset_out_.empty() ? 'U' : charset_out_[0];
  mode.naco_delimiter = normalization_scheme_.size() == 1 && normalization_scheme_[0] == 'P';
  return mode;
}

// Inline: every field added or made current selects its tag's pattern. A
// numeric tag's is looked up once and kept until the table changes
// (DetachActivePattern runs before every change).
inline void Utf8MarcRecordClass::SelectSfdOrderPattern(std::string_view tag) {
  SelectSfdOrderPattern(tag, NumericTagNumber(tag));
}

inline void Utf8MarcRecordClass::SelectSfdOrderPattern(std::string_view tag, int number) {
  const auto f = static_cast<std::size_t>(FamilyOfFormat(format_code_));
  const std::vector<TagSfdOrder>& known = sfd_tag_orders_[f];
  if (!known.empty() && number >= 0) {
    const TagSfdOrder& order = known[static_cast<std::size_t>(number)];
    if (order.pattern != nullptr) {
      active_pattern_ = order.pattern;
      active_index_ = order.index;
      return;
    }
  }
  SelectSfdOrderPatternFirst(f, tag);
}

// The load asks every field its key, and mostly the tag alone
// decides it, by a look-up the caller's own tests of the tag shorten.
inline std::string_view Utf8MarcRecordClass::FldOrderKeyOf(
    std::string_view tag, std::string_view indicators,
    std::string_view text, bool no_linkage, std::string& built) {
  return FldOrderKeyOf(tag, NumericTagNumber(tag), indicators, text, no_linkage, built);
}

inline std::string_view Utf8MarcRecordClass::FldOrderKeyOf(
    std::string_view tag, int number, std::string_view indicators,
    std::string_view text, bool no_linkage, std::string& built) {
  const FormatFamily family = FamilyOfFormat(format_code_);
  SelectSfdOrderPattern(tag, number);  // inline: the family is not worked out again
  // Keys of the other family are left alone: each of them yields.
  const bool keepable = family != FormatFamily::kOther && no_linkage && number >= 0;
  if (keepable) {
    const auto f = static_cast<std::size_t>(family);
    if (tag_order_keys_version_[f] == fld_order_version_) {
      const TagOrderKey& known = tag_order_keys_[f][static_cast<std::size_t>(number)];
      if (known.state == TagOrderKey::kFixed) return known.key;
    }
  }
  return FldOrderKeyByRules(family, keepable ? number : -1, tag, indicators, text, built);
}

}  // namespace quillmend::marc
