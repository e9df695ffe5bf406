// Utf8CharClass: the heading-comparison form of the current character.

#include <string>
#include <string_view>

#include "charset/char_tables.h"
#include "charset/utf8_char_class.h"

namespace quillmend::charset {

std::string Utf8CharClass::Utf8CharNorm(std::string_view scheme) const {
  // Through the cache: a repeated read costs no second category look-up.
  if (!category_valid_) Utf8CharCategory();
  return ComparisonForm(utf8_char_.View(), static_cast<std::uint64_t>(key_), category_,
                        scheme == "P", scheme_ == 'P');
}

}  // namespace quillmend::charset
