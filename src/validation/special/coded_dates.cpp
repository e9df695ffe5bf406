// The standard-number checker's branches that write no message: the
// national bibliography control number of 016 (rewritten into its blank-
// padded form), and the coded dates of 045, 046 and 263 (accepted or
// refused).
#include <cstddef>
#include <string>
#include <string_view>

#include "validation/special/standard_numbers_internal.h"

namespace quillmend::validation::internal {
namespace {

// Judges coded values by their form alone, through small digit and range helpers shared by four
// checks that keep no state. The range helper reads just the leading digits, so the checks pair it
// with a length and an all-digits test. Three of the checks accept or refuse, while the
// control-number check can also rewrite its argument.
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// True for empty text, so callers that need digits must test the length themselves.
bool AllDigits(std::string_view s) {
  for (const char c : s) {
    if (!IsDigit(c)) return false;
  }
  return true;
}

// The leading digits of `s` as a number (0 when it has none).
int LeadingNumber(std::string_view s) {
  int n = 0;
  // Stopping after nine digits keeps the result at 999999999 or less, which fits a 32-bit int.
  for (std::size_t i = 0; i < s.size() && i < 9 && IsDigit(s[i]); ++i) n = n * 10 + (s[i] - '0');
  return n;
}

bool InRange(std::string_view s, int low, int high) {
  const int v = LeadingNumber(s);
  return v >= low && v <= high;
}

// One time-period code of 045 $a: "a" with "0" or "-", or "b" to "y" with
// a digit or "-".
bool IsPeriodCode(char letter, char second) {
  if (letter == 'a') return second == '0' || second == '-';
  return letter >= 'b' && letter <= 'y' && (IsDigit(second) || second == '-');
}

}  // namespace

// Needs 9 digits starting with 67 or more, or 11 digits starting with 2001 or more. "890123456"
// becomes " 890123456  ": a blank prefix, then one blank each for the missing letter and the
// missing rest. " 890123456E " already matches its built form and is accepted. The value is
// changed only when the result is kNumberRewritten.
StandardNumberResult CheckNationalBibliographyNumber(bool utf8, std::string& value) {
  const CharacterReader chars(utf8);
  std::size_t at = 0;
  // Steps by whole characters, so a multi-octet one counts once. Up to three are passed, but a
  // prefix other than nothing or one blank is refused below.
  for (int i = 0; i < 3 && at < value.size() && !IsDigit(value[at]); ++i) at += chars.OctetsAt(value, at);
  if (at >= value.size()) return kNumberUnusable;
  std::string prefix = value.substr(0, at);
  std::size_t end = at;
  while (end < value.size() && IsDigit(value[end])) ++end;
  if (end == at) return kNumberUnusable;
  // Digits that end the value are taken whole, with nothing after them.
  const std::string digits = value.substr(at, end - at);
  std::string rest = value.substr(end);
  std::string letter;
  if (!rest.empty() && (rest[0] == 'E' || rest[0] == 'L')) {
    letter = rest.substr(0, 1);
    rest.erase(0, 1);
  }
  const bool blank_or_none = prefix.empty() || prefix == " ";
  if (digits.size() == 9 && blank_or_none && LeadingNumber(digits.substr(0, 2)) >= 67) {
    prefix = " ";
  } else if (digits.size() == 11 && blank_or_none && LeadingNumber(digits.substr(0, 4)) >= 2001) {
    prefix.clear();
  } else {
    return kNumberUnusable;
  }
  if (letter.empty()) letter = " ";
  if (rest.empty()) rest = " ";
  std::string normal = prefix + digits + letter + rest;
  if (normal == value) return kNumberAcceptable;
  value = std::move(normal);
  return kNumberRewritten;
}

StandardNumberResult CheckTimePeriod(char code, std::string_view value) {
  bool ok = true;
  if (code == 'a') {
    ok = value.size() == 4 && IsPeriodCode(value[0], value[1]) && IsPeriodCode(value[2], value[3]);
  } else if (code == 'b') {
    ok = !value.empty() && (value[0] == 'c' || value[0] == 'd') && AllDigits(value.substr(1));
    const std::size_t n = value.size();
    if (ok && n != 5) {
      // The length test comes first because substr throws when its start is past the end.
      // "c19750630" has length 9: month 06 and day 30 are in range. Zero is accepted in each pair.
      ok = (n == 7 || n == 9 || n == 11) && InRange(value.substr(5, 2), 0, 12);
      if (ok && n >= 9) ok = InRange(value.substr(7, 2), 0, 31);
      if (ok && n == 11) ok = InRange(value.substr(9, 2), 0, 23);
    }
  } else if (code == 'c') {
    // Any number of digits passes, including none; codes other than a, b and c are accepted
    // unchecked.
    ok = AllDigits(value);
  }
  return ok ? kNumberAcceptable : kNumberUnusable;
}

StandardNumberResult CheckSpecialCodedDate(char code, std::string_view value) {
  bool ok = true;
  if (code == 'a') {
    ok = value.size() == 1 && std::string_view("tikmnpqrs").find(value[0]) != std::string_view::npos;
  } else if (code >= 'b' && code <= 'e') {
    // An empty value passes for b to e, whereas code a needs exactly one character.
    ok = value.size() <= 4 && value.find_first_not_of("0123456789u-") == std::string_view::npos;
  }
  return ok ? kNumberAcceptable : kNumberUnusable;
}

StandardNumberResult CheckProjectedPublicationDate(std::string_view value) {
  bool ok = false;
  if (value.size() == 4) {
    // Four characters are year and month: "9912" and "99--" pass, "9913" and "9900" do not.
    ok = value.ends_with("--") ? AllDigits(value.substr(0, 2))
                               : AllDigits(value) && InRange(value.substr(2, 2), 1, 12);
  } else if (value.size() == 6) {
    // The six-character form has a full year of 1999 or later, so "199912" and "1999--" pass and
    // "199812" is refused.
    const bool year = AllDigits(value.substr(0, 4)) && LeadingNumber(value.substr(0, 4)) >= 1999;
    ok = value.ends_with("--") ? year : year && AllDigits(value) && InRange(value.substr(4, 2), 1, 12);
  }
  return ok ? kNumberAcceptable : kNumberUnusable;
}

}  // namespace quillmend::validation::internal
