// The canonical composition (Unicode's NFC) of UTF-8 text: letters and
// their combining marks as one character wherever Unicode has one, the way
// people and most programs write text.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace quillmend::charset {

// The text in NFC. Octets that are not part of well-formed UTF-8
// (FirstInvalidUtf8) stay as they are, and each stretch of well-formed text
// between them is composed on its own.
std::string ComposedUtf8(std::string_view text);

// The canonical combining class of a code point (0 for a starter).
std::uint8_t CanonicalCombiningClass(char32_t code_point);

}  // namespace quillmend::charset
