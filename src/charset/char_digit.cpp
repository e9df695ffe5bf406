// Utf8CharClass: the value of a decimal digit.

#include <cstdint>
#include <string_view>

#include "charset/char_tables.h"
#include "charset/utf8_char_class.h"

namespace quillmend::charset {

std::int16_t Utf8CharClass::Utf8CharVal(std::string_view c) {
  // The same character again keeps the cached category.
  if (!c.empty() && c != utf8_char_.View()) Utf8Char(c);
  if (!category_valid_) Utf8CharCategory();
  if (category_ != "Nd") return 0;
  return static_cast<std::int16_t>(DigitValueOfKey(static_cast<std::uint64_t>(key_)));
}

}  // namespace quillmend::charset
