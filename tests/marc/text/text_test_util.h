// Helpers shared by the text-rule tests: "‡" in a literal stands for the
// subfield delimiter, and byte texts print as hex when they differ.
#pragma once

#include <string>
#include <string_view>

#include "marc/text/text_mode.h"

namespace quillmend::marc::testing {

// The text mode of an output set ("U" is UTF-8), in the given scheme.
inline text_rules::TextMode Mode(char set, bool naco_delimiter = false) {
  text_rules::TextMode mode;
  mode.utf8 = set == 'U';
  mode.charset = set;
  mode.naco_delimiter = naco_delimiter;
  return mode;
}

// The literal with every "‡" (U+2021) replaced by the delimiter 0x1F.
inline std::string D(std::string_view s) {
  static constexpr std::string_view kMark = "\xE2\x80\xA1";
  std::string out;
  for (std::size_t i = 0; i < s.size();) {
    if (s.substr(i, kMark.size()) == kMark) {
      out.push_back('\x1F');
      i += kMark.size();
    } else {
      out.push_back(s[i++]);
    }
  }
  return out;
}

// Printable form: bytes outside 0x20-0x7E as <hh>, the delimiter as "‡".
inline std::string Show(std::string_view s) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (char ch : s) {
    const auto c = static_cast<unsigned char>(ch);
    if (c == 0x1F) {
      out += "\xE2\x80\xA1";
    } else if (c >= 0x20 && c < 0x7F) {
      out.push_back(ch);
    } else {
      out += '<';
      out += kHex[c >> 4];
      out += kHex[c & 15];
      out += '>';
    }
  }
  return out;
}

}  // namespace quillmend::marc::testing
