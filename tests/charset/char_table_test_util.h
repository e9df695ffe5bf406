#pragma once
// Helpers of the character-table tests: keys of code points and of octets.

#include <cstdint>
#include <string>
#include <string_view>

namespace quillmend::charset::testing {

// UTF-8 octets of a code point; surrogates get their three-octet form.
inline std::string Utf8(std::uint32_t cp) {
  std::string s;
  if (cp < 0x80) {
    s.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    s.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    s.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    s.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    s.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    s.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    s.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    s.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    s.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    s.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
  return s;
}

// Octets read as one big-endian number.
inline std::uint64_t KeyOf(std::string_view octets) {
  std::uint64_t key = 0;
  for (const unsigned char c : octets) key = (key << 8) | c;
  return key;
}

inline std::uint64_t Key(std::uint32_t cp) { return KeyOf(Utf8(cp)); }

}  // namespace quillmend::charset::testing
