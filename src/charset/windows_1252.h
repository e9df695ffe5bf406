// Windows-1252, the system code page of the program's past, read into
// UTF-8: the Windows display forms are made in it, and mail and report
// files want UTF-8.
#pragma once

#include <string>
#include <string_view>

namespace quillmend::charset {

// `text` read as Windows-1252, in UTF-8. The five octets the code page
// leaves undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) become U+FFFD.
std::string Windows1252ToUtf8(std::string_view text);

}  // namespace quillmend::charset
