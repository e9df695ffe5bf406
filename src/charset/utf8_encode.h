// Writing a code point as UTF-8: the one encoder shared by the character
// tables and the record's conversion passes; and reading one back as
// leniently as text of unknown form needs.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace quillmend::charset {

// Appends the UTF-8 octets of a code point (up to U+10FFFF; code points of
// the surrogate range are written as three octets like any other).
void AppendUtf8(char32_t code_point, std::string& out);

// The code point of the first character of `text`, read leniently: the lead
// octet's high bits give the octet count (a lone continuation octet counts
// one), fewer when the text is shorter, and the value bits are joined as
// they stand. `length` receives the octets used. 0 for an empty text.
char32_t FirstCodePoint(std::string_view text, std::size_t& length);

}  // namespace quillmend::charset
