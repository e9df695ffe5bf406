// Byte-level helpers for the text rules the whole system shares: ASCII case,
// digits, blank trimming, a 1-based find and a leading-number reader. They
// work on octets and never consult a locale, so MARC-8 and UTF-8 octets from
// 0x80 up pass through unchanged.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace quillmend::common {

constexpr bool IsAsciiDigit(unsigned char c) { return c >= '0' && c <= '9'; }
constexpr bool IsAsciiUpper(unsigned char c) { return c >= 'A' && c <= 'Z'; }
constexpr bool IsAsciiLower(unsigned char c) { return c >= 'a' && c <= 'z'; }
constexpr bool IsAsciiLetter(unsigned char c) { return IsAsciiUpper(c) || IsAsciiLower(c); }
// A printable ASCII character, the blank included (0x20 to 0x7E).
constexpr bool IsAsciiPrintable(unsigned char c) { return c >= 0x20 && c <= 0x7E; }
// Whether every octet of `s` is a digit; an empty text has none that is not.
constexpr bool AllDigits(std::string_view s) {
  for (const char c : s)
    if (!IsAsciiDigit(static_cast<unsigned char>(c))) return false;
  return true;
}
// Whether `s` has a digit at the 0-based `i`; false past its end.
constexpr bool DigitAt(std::string_view s, std::size_t i) {
  return i < s.size() && IsAsciiDigit(static_cast<unsigned char>(s[i]));
}
constexpr bool IsAsciiHexDigit(unsigned char c) {
  return IsAsciiDigit(c) || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}
// Value 0..15 of a hexadecimal digit (either case); -1 for any other octet.
constexpr int HexDigitValue(unsigned char c) {
  if (IsAsciiDigit(c)) return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

constexpr char AsciiUpper(char c) {
  return IsAsciiLower(static_cast<unsigned char>(c)) ? static_cast<char>(c - 'a' + 'A') : c;
}
constexpr char AsciiLower(char c) {
  return IsAsciiUpper(static_cast<unsigned char>(c)) ? static_cast<char>(c - 'A' + 'a') : c;
}
// Only A-Z / a-z change; every other octet is kept.
std::string AsciiUpper(std::string_view s);
std::string AsciiLower(std::string_view s);
// True when the texts are equal ignoring ASCII case.
bool AsciiEqualsIgnoreCase(std::string_view a, std::string_view b);
// True when `needle` stands in `hay` ignoring ASCII case; an empty needle
// stands in every text.
bool ContainsAsciiNoCase(std::string_view hay, std::string_view needle);

// Octets as a message shows them: in double quotes, each octet outside
// printable ASCII, and the quote and the backslash, as \xNN.
std::string QuotedOctets(std::string_view text);
// An octet's two upper-case hex digits ("1F").
std::string HexPair(unsigned char c);

// Blanks (0x20 only; tabs stay) removed from the left, right or both ends;
// an all-blank text gives an empty view. Inline: the record splitter trims
// every piece of every field.
inline std::string_view LTrim(std::string_view s) {
  std::size_t first = 0;
  while (first < s.size() && s[first] == ' ') ++first;
  return first == s.size() ? std::string_view() : s.substr(first);
}
inline std::string_view RTrim(std::string_view s) {
  std::size_t end = s.size();
  while (end > 0 && s[end - 1] == ' ') --end;
  return end == 0 ? std::string_view() : s.substr(0, end);
}
inline std::string_view Trim(std::string_view s) { return RTrim(LTrim(s)); }
inline std::string TrimmedCopy(std::string_view s) { return std::string(Trim(s)); }

// 1-based position of the first `needle` in `haystack` at or after `start`;
// 0 when not found, when `haystack` is empty or when `start` lies beyond
// its end. An empty needle is found at `start`.
// Requires: start >= 1. Inline: the subfield-order rules ask it of a
// pattern's codes for neighbouring subfields.
inline std::size_t InStr(std::size_t start, std::string_view haystack, std::string_view needle) {
  if (haystack.empty() || start == 0 || start > haystack.size() + 1) return 0;
  if (needle.empty()) return start;
  const std::size_t pos = haystack.find(needle, start - 1);
  return pos == std::string_view::npos ? 0 : pos + 1;
}
inline std::size_t InStr(std::string_view haystack, std::string_view needle) {
  return InStr(1, haystack, needle);
}

// The number at the start of `s`, read the tolerant way old Basic code reads
// numbers: blanks, tabs and line feeds are skipped anywhere in the number; an
// optional sign, digits, one decimal point and an exponent (E or D) follow;
// "&H" and "&O" introduce hexadecimal and octal integers. Reading stops at the
// first octet that cannot continue the number; no number gives 0.
double Val(std::string_view s);

}  // namespace quillmend::common
