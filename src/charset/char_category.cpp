// Utf8CharClass: the general category of the current character, cached.

#include <string>

#include "charset/char_tables.h"
#include "charset/utf8_char_class.h"

namespace quillmend::charset {

std::string Utf8CharClass::Utf8CharCategory() const {
  if (!category_valid_) {
    category_valid_ = true;
    category_ = CategoryOfKey(static_cast<std::uint64_t>(key_));
  }
  return category_;
}

}  // namespace quillmend::charset
