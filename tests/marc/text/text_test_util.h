// Helpers shared by the text-rule tests: "‡" in a literal stands for the
// subfield delimiter, and byte texts print as hex when they differ.
#pragma once

#include <string>
#include <string_view>

#include "marc/text/text_mode.h"
#include "support/show_bytes.h"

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

// Texts here may hold "$" themselves: they show one to one.
using test_support::ShowExact;

}  // namespace quillmend::marc::testing
