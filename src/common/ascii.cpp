#include "common/ascii.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>

namespace quillmend::common {

std::string AsciiUpper(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = AsciiUpper(c);
  return out;
}

std::string AsciiLower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = AsciiLower(c);
  return out;
}

bool AsciiEqualsIgnoreCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (AsciiUpper(a[i]) != AsciiUpper(b[i])) return false;
  }
  return true;
}

std::string HexPair(unsigned char c) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  return std::string{kHex[c >> 4], kHex[c & 15]};
}

std::string QuotedOctets(std::string_view text) {
  std::string out = "\"";
  for (const char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    if (c >= 0x20 && c < 0x7F && c != '"' && c != '\\') {
      out.push_back(ch);
    } else {
      out += "\\x" + HexPair(c);
    }
  }
  out.push_back('"');
  return out;
}

bool ContainsAsciiNoCase(std::string_view hay, std::string_view needle) {
  const auto it = std::search(hay.begin(), hay.end(), needle.begin(), needle.end(),
                              [](char a, char b) { return AsciiUpper(a) == AsciiUpper(b); });
  return it != hay.end() || needle.empty();
}

namespace {

constexpr bool IsValBlank(unsigned char c) { return c == ' ' || c == '\t' || c == '\n'; }

// Reads digits of `base` after an "&H" / "&O" prefix, skipping blanks. The
// value wraps like the 32-bit integer it stands for, so &HFFFF is -1 when it
// fits 16 bits (as old Basic reads it) and &HFFFFFFFF is -1 too.
double ValRadix(std::string_view s, std::size_t i, int base) {
  std::uint64_t value = 0;
  int digits = 0;
  for (; i < s.size(); ++i) {
    const auto c = static_cast<unsigned char>(s[i]);
    if (IsValBlank(c)) continue;
    const int d = HexDigitValue(c);
    if (d < 0 || d >= base) break;
    value = (value * static_cast<unsigned>(base) + static_cast<unsigned>(d)) & 0xFFFFFFFFu;
    ++digits;
  }
  if (digits == 0) return 0;
  const bool fits16 = base == 16 ? digits <= 4 : value <= 0xFFFF;
  if (fits16) return static_cast<std::int16_t>(value);
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
}

}  // namespace

double Val(std::string_view s) {
  std::size_t i = 0;
  auto skip_blanks = [&] {
    while (i < s.size() && IsValBlank(static_cast<unsigned char>(s[i]))) ++i;
  };
  skip_blanks();
  if (i + 1 < s.size() && s[i] == '&') {
    const char kind = AsciiUpper(s[i + 1]);
    if (kind == 'H') return ValRadix(s, i + 2, 16);
    if (kind == 'O') return ValRadix(s, i + 2, 8);
    return 0;
  }
  // Collect the number's characters without the blanks, then let the
  // standard conversion do the arithmetic on a plain form.
  std::string plain;
  bool negative = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
  bool seen_digit = false;
  bool seen_point = false;
  for (; i < s.size(); ++i) {
    const auto c = static_cast<unsigned char>(s[i]);
    if (IsValBlank(c)) continue;
    if (IsAsciiDigit(c)) {
      plain += static_cast<char>(c);
      seen_digit = true;
    } else if (c == '.' && !seen_point) {
      plain += '.';
      seen_point = true;
    } else {
      break;
    }
  }
  if (!seen_digit) return 0;
  // Exponent: only taken when at least one digit follows it.
  if (i < s.size() && (AsciiUpper(s[i]) == 'E' || AsciiUpper(s[i]) == 'D')) {
    std::size_t j = i + 1;
    std::string exponent = "e";
    while (j < s.size() && IsValBlank(static_cast<unsigned char>(s[j]))) ++j;
    if (j < s.size() && (s[j] == '+' || s[j] == '-')) exponent += s[j++];
    bool exp_digit = false;
    for (; j < s.size(); ++j) {
      const auto c = static_cast<unsigned char>(s[j]);
      if (IsValBlank(c)) continue;
      if (!IsAsciiDigit(c)) break;
      exponent += static_cast<char>(c);
      exp_digit = true;
    }
    if (exp_digit) plain += exponent;
  }
  // from_chars, unlike strtod, never reads the decimal point from a locale.
  double value = 0;
  const auto [end, ec] = std::from_chars(plain.data(), plain.data() + plain.size(), value);
  (void)end;
  if (ec == std::errc::result_out_of_range) {
    value = plain.find("e-") == std::string::npos ? HUGE_VAL : 0.0;
  }
  return negative ? -value : value;
}

}  // namespace quillmend::common
