// Helpers the special tests and forces share: the one reader of the numbers
// written in their arguments, bounded 1-based slices of argument and field
// texts, the comparison operators of the rule files, and the look-ups in the
// fields a rule line involves. A helper used by one family of routines stays
// in that family's file.
#pragma once

#include <array>
#include <compare>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "validation/driver/rule_model.h"

namespace quillmend::validation::internal {

inline constexpr char kSubfieldDelimiter = '\x1f';
inline constexpr char kFillCharacter = '|';

// The number written at the start of an argument: leading blanks skipped,
// one optional sign, then decimal digits up to the first other character.
// No digits give 0; there is no exponent, fraction or "&H" form. The value
// saturates at +-999,999,999, so sums of two readings cannot overflow.
std::int64_t ArgumentNumber(std::string_view text);

// The octets from 1-based `start`, at most `length` of them; empty when
// `start` lies outside the text or `length` is 0 or less.
inline std::string_view Mid(std::string_view text, std::int64_t start,
                            std::int64_t length = static_cast<std::int64_t>(std::string_view::npos >> 1)) {
  if (start < 1 || length <= 0 || static_cast<std::uint64_t>(start) > text.size()) return {};
  const std::size_t from = static_cast<std::size_t>(start - 1);
  const std::size_t room = text.size() - from;
  return text.substr(from, static_cast<std::uint64_t>(length) < room ? static_cast<std::size_t>(length) : room);
}

// True when the octet at 1-based `position` of `text` is `c`.
inline bool CharIs(std::string_view text, std::size_t position, char c) {
  return position >= 1 && position <= text.size() && text[position - 1] == c;
}

// The six operators of the rule files, in the order one routine numbers
// them: the routine's digestion is the operator's place (1 to 6).
using OperatorOrder = std::array<std::string_view, 6>;
// 1 to 6, or 0 when `op` is none of the six.
int OperatorNumber(std::string_view op, const OperatorOrder& order);
// Whether `left op right` holds for operator number `number` (1 to 6) of
// `order`, given the three-way comparison of left with right.
bool OperatorHolds(int number, const OperatorOrder& order, std::strong_ordering left_to_right);

// Texts compared octet by octet as unsigned values (std::string_view's
// ordering), mapped to a strong ordering.
inline std::strong_ordering CompareTexts(std::string_view a, std::string_view b) {
  const int c = a.compare(b);
  return c < 0 ? std::strong_ordering::less : c > 0 ? std::strong_ordering::greater : std::strong_ordering::equal;
}

// The first (last) entry of the fields involved whose tag equals `tag`
// exactly; nullptr when none.
FieldInvolved* FirstInvolved(std::vector<FieldInvolved>& fields, std::string_view tag);
FieldInvolved* LastInvolved(std::vector<FieldInvolved>& fields, std::string_view tag);

// `text` filled with blanks on the right to `length` octets (never cut).
std::string PadRight(std::string_view text, std::size_t length);

// Octets of the UTF-8 character that starts at `at` (0-based) of `text`,
// as its first octet announces them, never past the text's end: 1 for
// ASCII and a stray continuation octet, else 2, 3 or 4.
// Requires: at < text.size().
inline std::size_t Utf8OctetsAt(std::string_view text, std::size_t at) {
  const auto c = static_cast<unsigned char>(text[at]);
  const std::size_t n = c < 0xC0 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
  return n < text.size() - at ? n : text.size() - at;
}

// The delimiter followed by `code`.
inline std::string SubfieldKey(char code) { return std::string{kSubfieldDelimiter, code}; }

}  // namespace quillmend::validation::internal
