// Utf8CharClass: the named special characters. The members themselves are
// generated from one table (tools/gen_named_chars.py); this file holds the
// rule for the members that take a character-set code.

#include <string>
#include <string_view>

#include "charset/utf8_char_class.h"

namespace quillmend::charset {
namespace {

// MARC-8 forms of a character whose form depends on the character set.
struct Marc8Forms {
  unsigned char octet;      // standard octet, or the octet within set `final`
  unsigned char set_final;  // final octet of the escape to its set; 0: none
  unsigned char v_octet;    // octet under the character-set code "V"
  unsigned char o_octet;    // octet under "O"; 0: as standard
};

constexpr char kEscape = '\x1B';
constexpr char kAsciiFinal = 's';

// Only the exact codes "V" and "O" are told apart: "v", "V " and the others
// all get the standard form.
std::string Marc8ForSet(std::string_view character_set, const Marc8Forms& forms) {
  if (character_set == "V") return std::string(1, static_cast<char>(forms.v_octet));
  if (character_set == "O" && forms.o_octet != 0) return std::string(1, static_cast<char>(forms.o_octet));
  if (forms.set_final == 0) return std::string(1, static_cast<char>(forms.octet));
  // The sequence returns to ASCII whatever set the text was in before it.
  return {kEscape, static_cast<char>(forms.set_final), static_cast<char>(forms.octet), kEscape,
          kAsciiFinal};
}

}  // namespace

#include "charset/generated/named_chars_def.inc"

}  // namespace quillmend::charset
