/*
 * Stateless helpers with which the special routines read numbers and operators from an argument,
 * find a field involved by tag and pad a text. OperatorNumber gives a place counted from 1 in the
 * caller's order, and OperatorHolds needs that same order to read it back. A place of 0 means an
 * unknown operator, which never holds.
 */
#include "validation/special/special_internal.h"

#include "common/ascii.h"

namespace quillmend::validation::internal {

std::int64_t ArgumentNumber(std::string_view text) {
  constexpr std::int64_t kLimit = 999'999'999;
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  std::int64_t value = 0;
  for (; i < text.size() && common::IsAsciiDigit(static_cast<unsigned char>(text[i])); ++i) {
    // Digits stop counting at the limit, so a long run cannot overflow: 12345678901 grows to
    // 1234567890, then is cut to 999999999.
    if (value < kLimit) value = value * 10 + (text[i] - '0');
  }
  if (value > kLimit) value = kLimit;
  return negative ? -value : value;
}

int OperatorNumber(std::string_view op, const OperatorOrder& order) {
  for (std::size_t i = 0; i < order.size(); ++i) {
    if (order[i] == op) return static_cast<int>(i) + 1;
  }
  return 0;
}

bool OperatorHolds(int number, const OperatorOrder& order, std::strong_ordering c) {
  if (number < 1 || number > 6) return false;
  const std::string_view op = order[static_cast<std::size_t>(number - 1)];
  if (op == "=") return c == 0;
  if (op == "<") return c < 0;
  if (op == "<=") return c <= 0;
  if (op == ">") return c > 0;
  if (op == ">=") return c >= 0;
  return c != 0;  // "<>"
}

FieldInvolved* FirstInvolved(std::vector<FieldInvolved>& fields, std::string_view tag) {
  for (FieldInvolved& e : fields) {
    if (e.Tag == tag) return &e;
  }
  return nullptr;
}

// The pointer leads into the caller's vector and lasts only until that reallocates.
FieldInvolved* LastInvolved(std::vector<FieldInvolved>& fields, std::string_view tag) {
  for (auto it = fields.rbegin(); it != fields.rend(); ++it) {
    if (it->Tag == tag) return &*it;
  }
  return nullptr;
}

std::string PadRight(std::string_view text, std::size_t length) {
  std::string out(text);
  if (out.size() < length) out.append(length - out.size(), ' ');
  return out;
}

}  // namespace quillmend::validation::internal
