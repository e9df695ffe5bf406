// Whether bytes are well-formed UTF-8: the one test the record's load and
// the record tools share.
#pragma once

#include <cstddef>
#include <string_view>

namespace quillmend::charset {

// The offset of the first octet of `text` that does not begin a
// well-formed UTF-8 character (none of overlong forms, surrogates and code
// points past U+10FFFF is one); npos when every character is well formed.
std::size_t FirstInvalidUtf8(std::string_view text);

}  // namespace quillmend::charset
