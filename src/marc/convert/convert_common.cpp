// UTF-8 decoding, the combining-mark list and character references shared
// by the conversion files.
#include "marc/convert/convert_internal.h"

#include <algorithm>
#include <array>

#include "charset/utf8_encode.h"

namespace quillmend::marc::convert {

namespace {

constexpr std::array<char32_t, 33> kCombiningMarks = {
    0x0300, 0x0301, 0x0302, 0x0303, 0x0304, 0x0306, 0x0307, 0x0308, 0x0309, 0x030A, 0x030B,
    0x030C, 0x0310, 0x0313, 0x0315, 0x031C, 0x0323, 0x0324, 0x0325, 0x0326, 0x0327, 0x0328,
    0x032E, 0x0332, 0x0333, 0x0342, 0x0343, 0x0344, 0x0345, 0xFE20, 0xFE21, 0xFE22, 0xFE23,
};

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

bool DecodeUtf8At(std::string_view text, size_t pos, char32_t& cp, size_t& len) {
  len = 1;
  cp = 0;
  if (pos >= text.size()) return false;
  const auto b0 = static_cast<unsigned char>(text[pos]);
  if (b0 < 0x80) {
    cp = b0;
    return true;
  }
  size_t need;
  char32_t value;
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    need = 2;
    value = b0 & 0x1F;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    need = 3;
    value = b0 & 0x0F;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    need = 4;
    value = b0 & 0x07;
  } else {
    return false;
  }
  if (need > text.size() - pos) return false;
  for (size_t i = 1; i < need; ++i) {
    const auto b = static_cast<unsigned char>(text[pos + i]);
    if ((b & 0xC0) != 0x80) return false;
    value = (value << 6) | (b & 0x3F);
  }
  const char32_t minimum = need == 2 ? 0x80 : need == 3 ? 0x800 : 0x10000;
  if (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return false;
  cp = value;
  len = need;
  return true;
}

size_t Utf8LengthAt(std::string_view text, size_t pos) {
  char32_t cp;
  size_t len;
  DecodeUtf8At(text, pos, cp, len);
  return len;
}

std::string EncodeUtf8(char32_t cp) {
  std::string out;
  charset::AppendUtf8(cp, out);
  return out;
}

bool IsConvertedCombiningMark(char32_t cp) {
  return std::binary_search(kCombiningMarks.begin(), kCombiningMarks.end(), cp);
}

std::string CharacterReference(char32_t cp) {
  constexpr char kDigits[] = "0123456789abcdef";
  std::string hex;
  for (char32_t v = cp; v != 0; v >>= 4) hex.insert(hex.begin(), kDigits[v & 0xF]);
  if (hex.size() < 4) hex.insert(0, 4 - hex.size(), '0');
  return "&#x" + hex + ";";
}

bool ReadHexReference(std::string_view text, size_t pos, bool either_case, char32_t& cp,
                      size_t& len) {
  if (pos >= text.size() || text.size() - pos < 5) return false;
  if (text[pos] != '&' || text[pos + 1] != '#') return false;
  if (text[pos + 2] != 'x' && !(either_case && text[pos + 2] == 'X')) return false;
  char32_t value = 0;
  size_t i = pos + 3;
  size_t digits = 0;
  for (; i < text.size() && digits < 6; ++i, ++digits) {
    const int h = HexValue(text[i]);
    if (h < 0) break;
    value = value * 16 + static_cast<char32_t>(h);
  }
  if (digits == 0 || i >= text.size() || text[i] != ';') return false;
  if (value == 0 || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return false;
  cp = value;
  len = i + 1 - pos;
  return true;
}

char32_t CodePointOf(std::string_view ch) {
  char32_t cp;
  size_t len;
  if (!DecodeUtf8At(ch, 0, cp, len) || len != ch.size()) return 0;
  return cp;
}

}  // namespace quillmend::marc::convert
