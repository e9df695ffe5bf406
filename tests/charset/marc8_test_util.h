// Helpers of the MARC-8 tests: readable octets and UTF-8 built from code
// points.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

#include "charset/marc8_internal.h"

namespace quillmend::charset::testing {

// Octets as upper-case hexadecimal pairs separated by blanks ("C3 A9").
inline std::string Hex(std::string_view octets) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string out;
  for (const char c : octets) {
    const auto o = static_cast<unsigned char>(c);
    if (!out.empty()) out += ' ';
    out += kDigits[o >> 4];
    out += kDigits[o & 0x0F];
  }
  return out;
}

// The UTF-8 octets of a sequence of code points.
inline std::string U(std::initializer_list<char32_t> code_points) {
  std::string out;
  for (const char32_t cp : code_points) marc8_internal::AppendUtf8(cp, out);
  return out;
}

inline std::string Octet(unsigned char o) { return std::string(1, static_cast<char>(o)); }

}  // namespace quillmend::charset::testing
