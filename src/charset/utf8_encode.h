// Writing a code point as UTF-8: the one encoder shared by the character
// tables and the record's conversion passes.
#pragma once

#include <string>

namespace quillmend::charset {

// Appends the UTF-8 octets of a code point (up to U+10FFFF; code points of
// the surrogate range are written as three octets like any other).
void AppendUtf8(char32_t code_point, std::string& out);

}  // namespace quillmend::charset
