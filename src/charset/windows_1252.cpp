/*
 * Converts text octet by octet: ASCII is copied, 0x80 to 0x9F goes through the generated table,
 * and higher octets are encoded as the code point of equal value.
 */
#include "charset/windows_1252.h"

#include "charset/utf8_encode.h"

namespace quillmend::charset {
namespace {

#include "charset/generated/windows_1252_data.inc"

}  // namespace

std::string Windows1252ToUtf8(std::string_view text) {
  std::string out;
  // Only a first estimate: text dense in octets from 0x80 up outgrows it and reallocates.
  out.reserve(text.size() + text.size() / 4);
  for (const char ch : text) {
    const auto octet = static_cast<unsigned char>(ch);
    if (octet < 0x80) {
      out += ch;
    } else if (octet < 0xA0) {
      const char32_t cp = kWindows1252High[octet - 0x80];
      AppendUtf8(cp != 0 ? cp : U'\uFFFD', out);
    } else {
      // For example, 0xE9 is U+00E9 and comes out as C3 A9.
      AppendUtf8(octet, out);
    }
  }
  return out;
}

}  // namespace quillmend::charset
