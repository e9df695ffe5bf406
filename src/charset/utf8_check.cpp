#include "charset/utf8_check.h"

namespace quillmend::charset {

std::size_t FirstInvalidUtf8(std::string_view text) {
  const auto octet = [&text](size_t i) { return static_cast<unsigned char>(text[i]); };
  const auto continuation = [&](size_t i) { return i < text.size() && (octet(i) & 0xC0) == 0x80; };
  for (size_t i = 0; i < text.size();) {
    const unsigned char c = octet(i);
    if (c < 0x80) {
      ++i;
      continue;
    }
    // The second octet's range narrows after E0, ED, F0 and F4, which
    // would otherwise let overlong forms, surrogates and code points past
    // U+10FFFF through.
    size_t n;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (c >= 0xC2 && c <= 0xDF) {
      n = 2;
    } else if (c >= 0xE0 && c <= 0xEF) {
      n = 3;
      if (c == 0xE0) low = 0xA0;
      if (c == 0xED) high = 0x9F;
    } else if (c >= 0xF0 && c <= 0xF4) {
      n = 4;
      if (c == 0xF0) low = 0x90;
      if (c == 0xF4) high = 0x8F;
    } else {
      return i;
    }
    if (i + 1 >= text.size() || octet(i + 1) < low || octet(i + 1) > high) return i;
    for (size_t k = 2; k < n; ++k)
      if (!continuation(i + k)) return i;
    i += n;
  }
  return std::string_view::npos;
}

}  // namespace quillmend::charset
