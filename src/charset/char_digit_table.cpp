// Digit values: the decimal-digit blocks of the scripts the tables know.

#include <cstdint>

#include "charset/char_tables.h"

namespace quillmend::charset {
namespace {

// Key of the block's zero and of its last digit. Ethiopic has no zero: its
// block starts at digit one, one past the key of its notional zero.
struct DigitBlock {
  std::uint32_t zero_key;
  std::uint32_t last_key;
};

constexpr DigitBlock kDigitBlocks[] = {
    {0x30, 0x39},             // ASCII
    {0xD9A0, 0xD9A9},         // Arabic-Indic
    {0xDBB0, 0xDBB9},         // Extended Arabic-Indic
    {0xE0A5A6, 0xE0A5AF},     // Devanagari
    {0xE0A7A6, 0xE0A7AF},     // Bengali
    {0xE0A9A6, 0xE0A9AF},     // Gurmukhi
    {0xE0ABA6, 0xE0ABAF},     // Gujarati
    {0xE0ADA6, 0xE0ADAF},     // Oriya
    {0xE0AFA6, 0xE0AFAF},     // Tamil
    {0xE0B1A6, 0xE0B1AF},     // Telugu
    {0xE0B3A6, 0xE0B3AF},     // Kannada
    {0xE0B5A6, 0xE0B5AF},     // Malayalam
    {0xE0B990, 0xE0B999},     // Thai
    {0xE0BB90, 0xE0BB99},     // Lao
    {0xE0BCA0, 0xE0BCA9},     // Tibetan
    {0xE18180, 0xE18189},     // Myanmar
    {0xE18DA8, 0xE18DB1},     // Ethiopic (U+1369..U+1371 are 1..9)
    {0xE19FA0, 0xE19FA9},     // Khmer
    {0xE1A090, 0xE1A099},     // Mongolian
};

}  // namespace

int DigitValueOfKey(std::uint64_t key) {
  for (const auto& block : kDigitBlocks) {
    if (key >= block.zero_key && key <= block.last_key) return static_cast<int>(key - block.zero_key);
  }
  return 0;
}

}  // namespace quillmend::charset
