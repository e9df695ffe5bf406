// Utf8CharClass: case forms of the current character.

#include <string>

#include "charset/char_tables.h"
#include "charset/utf8_char_class.h"

namespace quillmend::charset {

// LowerCaseKey gives 0 when the table has no row, and the character then comes back unchanged.
std::string Utf8CharClass::Utf8CharLCase() const {
  const std::uint64_t result = LowerCaseKey(static_cast<std::uint64_t>(key_));
  return result != 0 ? KeyOctets(result) : Utf8Char();
}

// Works as Utf8CharLCase does, with 0 again meaning no other form.
std::string Utf8CharClass::Utf8CharUCase() const {
  const std::uint64_t result = UpperCaseKey(static_cast<std::uint64_t>(key_));
  return result != 0 ? KeyOctets(result) : Utf8Char();
}

}  // namespace quillmend::charset
