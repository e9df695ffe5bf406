// UTF-8 helpers shared by the MARC-8 look-ups (marc8_*.cpp) and their
// tests. Not part of the library's surface.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "charset/utf8_encode.h"

namespace quillmend::charset::marc8_internal {

using charset::AppendUtf8;

inline std::string Utf8Of(char32_t code_point) {
  std::string out;
  AppendUtf8(code_point, out);
  return out;
}

// The code point of `text` when it is exactly one well-formed UTF-8
// character in shortest form; false otherwise (empty, malformed, longer).
bool DecodeSingleUtf8(std::string_view text, char32_t& code_point);

using charset::FirstCodePoint;

// The last four octets of `text` at most, read as one big-endian number.
inline std::uint64_t Utf8Key(std::string_view text) {
  std::uint64_t key = 0;
  const std::size_t from = text.size() > 4 ? text.size() - 4 : 0;
  for (std::size_t i = from; i < text.size(); ++i)
    key = key * 256 + static_cast<unsigned char>(text[i]);
  return key;
}

}  // namespace quillmend::charset::marc8_internal
