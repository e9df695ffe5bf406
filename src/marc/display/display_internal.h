// Helpers the display forms share: the octet count of a UTF-8 character,
// the hex escape, and the tables (generated from tools/data) the Windows
// text and the plain and proposal texts read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace quillmend::marc::display {

inline constexpr char kDelimiter = '\x1f';

// Octets of the UTF-8 character whose first octet is `b`: 1 below 0xC0
// (ASCII, and a stray continuation octet), 2 below 0xE0, 3 below 0xF0,
// else 4.
constexpr std::size_t Utf8OctetsOf(unsigned char b) {
  return b < 0xC0 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
}

// Appends "\&H" and the two upper-case hex digits of `b`.
inline void AppendHexEscape(std::string& out, unsigned char b) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  out += "\\&H";
  out += kHex[b >> 4];
  out += kHex[b & 0x0F];
}

// Every delimiter of `text` made "|".
inline void DelimitersAsBars(std::string& text) {
  for (char& c : text)
    if (c == kDelimiter) c = '|';
}

}  // namespace quillmend::marc::display
