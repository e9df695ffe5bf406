/*
 * Encodes code points as UTF-8 and reads them back in two ways: DecodeSingleUtf8 checks its input
 * and can refuse it, while FirstCodePoint takes the bits as they stand and always answers. Both
 * size a character from its first octet through OctetCount.
 */
#include "charset/marc8_internal.h"

namespace quillmend::charset {

// U+00E9 takes the two-octet branch: 0xC0 | 3 is C3 and 0x80 | 0x29 is A9.
void AppendUtf8(char32_t cp, std::string& out) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | ((cp >> 18) & 0x07));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

}  // namespace quillmend::charset

namespace quillmend::charset::marc8_internal {

namespace {

// A stray continuation octet counts as 1, and F8..FF count as 4 like F0..F7.
std::size_t OctetCount(unsigned char lead) {
  if (lead < 0xC0) return 1;
  if (lead < 0xE0) return 2;
  if (lead < 0xF0) return 3;
  return 4;
}

}  // namespace

bool DecodeSingleUtf8(std::string_view text, char32_t& code_point) {
  if (text.empty()) return false;
  const auto lead = static_cast<unsigned char>(text[0]);
  if (lead >= 0x80 && lead < 0xC2) return false;  // continuation or overlong
  if (lead > 0xF4) return false;
  const std::size_t count = OctetCount(lead);
  if (text.size() != count) return false;
  static constexpr char32_t kLeadMask[] = {0, 0x7F, 0x1F, 0x0F, 0x07};
  static constexpr char32_t kMinimum[] = {0, 0, 0x80, 0x800, 0x10000};
  char32_t cp = lead & kLeadMask[count];
  for (std::size_t i = 1; i < count; ++i) {
    const auto octet = static_cast<unsigned char>(text[i]);
    if ((octet & 0xC0) != 0x80) return false;
    cp = (cp << 6) | (octet & 0x3F);
  }
  // Catches what the lead octet alone cannot show: E0 80 80 decodes to 0, below 0x800, and F4 90
  // 80 80 to 0x110000. `code_point` is written only on success.
  if (cp < kMinimum[count] || cp > 0x10FFFF) return false;
  code_point = cp;
  return true;
}

}  // namespace quillmend::charset::marc8_internal

namespace quillmend::charset {

char32_t FirstCodePoint(std::string_view text, std::size_t& length) {
  length = 0;
  if (text.empty()) return 0;
  const auto lead = static_cast<unsigned char>(text[0]);
  std::size_t count = marc8_internal::OctetCount(lead);
  // A character cut off by the end of the text keeps the octets it has, so `length` never runs
  // past `text`.
  if (count > text.size()) count = text.size();
  length = count;
  if (count == 1) return lead;
  static constexpr char32_t kLeadMask[] = {0, 0x7F, 0x1F, 0x0F, 0x07};
  // The mask follows the announced count, not the shortened one: E2 82 gives (2 << 6) | 2, or
  // 0x82.
  char32_t cp = lead & kLeadMask[marc8_internal::OctetCount(lead)];
  for (std::size_t i = 1; i < count; ++i)
    cp = (cp << 6) | (static_cast<unsigned char>(text[i]) & 0x3F);
  return cp;
}

}  // namespace quillmend::charset
