// Printable forms of record bytes, for test expectations and messages.
#pragma once

#include <string>
#include <string_view>

namespace quillmend::test_support {

namespace detail {

enum class Marks { kSigns, kExact };

inline std::string ShowWith(std::string_view s, Marks marks) {
  const bool signs = marks == Marks::kSigns;
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(s.size());
  for (const char ch : s) {
    const auto c = static_cast<unsigned char>(ch);
    if (c == 0x1F) {
      out += signs ? "$" : "\xE2\x80\xA1";
    } else if (signs && c == 0x1E) {
      out += '^';
    } else if (signs && c == 0x1D) {
      out += '#';
    } else if (c >= 0x20 && c < 0x7F) {
      out += ch;
    } else {
      out += '<';
      out += kHex[c >> 4];
      out += kHex[c & 15];
      out += '>';
    }
  }
  return out;
}

}  // namespace detail

// The subfield delimiter as "$", the field terminator as "^", the record
// terminator as "#", every other octet outside 0x20-0x7E as <hh>: the way
// tests write fields and records ("$aTitle$cBy me").
inline std::string Show(std::string_view s) { return detail::ShowWith(s, detail::Marks::kSigns); }

// One to one, for comparing texts that may hold "$", "^" or "#" themselves:
// the delimiter as "‡" (whose own octets show as <hh>), every other octet
// outside 0x20-0x7E as <hh>.
inline std::string ShowExact(std::string_view s) { return detail::ShowWith(s, detail::Marks::kExact); }

}  // namespace quillmend::test_support
