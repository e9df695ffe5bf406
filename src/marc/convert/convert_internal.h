// Helpers shared by the character-set conversion files of the record
// object: UTF-8 decoding that never reads past its text, the combining-mark
// lists of both encodings, and character references.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace quillmend::marc::convert {

inline constexpr char kEscape = '\x1b';
inline constexpr char kDelimiter = '\x1f';

// The code point of the well-formed UTF-8 character at `pos` and its octet
// count; false (len 1) for a stray or truncated sequence, an overlong form,
// a surrogate or a value above 10FFFF.
bool DecodeUtf8At(std::string_view text, size_t pos, char32_t& cp, size_t& len);
// Octets of the character that starts at `pos`: its well-formed length, or
// 1 for anything malformed, never past the end.
size_t Utf8LengthAt(std::string_view text, size_t pos);
std::string EncodeUtf8(char32_t cp);

// One of the 29 MARC-8 combining octets (0xE0..0xFB, 0xFE).
inline bool IsMarc8CombiningByte(unsigned char b) { return (b >= 0xE0 && b <= 0xFB) || b == 0xFE; }
// One of the 33 UTF-8 combining marks the translations move across letters.
bool IsConvertedCombiningMark(char32_t cp);

// "&#x" + lower-case hex + ";": four digits in the Basic Multilingual
// Plane, the code point's own digits above it.
std::string CharacterReference(char32_t cp);
// A hexadecimal reference at `pos` ("&#x"/"&#X" when `either_case`, 1 to 6
// digits, ";"): its code point and length. Only values a character can have
// (1..10FFFF, no surrogate) count.
bool ReadHexReference(std::string_view text, size_t pos, bool either_case, char32_t& cp,
                      size_t& len);

// The UTF-8 code point of `ch`, or 0 when it is not one well-formed
// character.
char32_t CodePointOf(std::string_view ch);

}  // namespace quillmend::marc::convert

namespace quillmend::marc::convert {

// One name in brackets: group 1 spacing characters, 2 the record's named
// special characters, 3 directional formatting characters, 4 Hebrew,
// 5 Arabic. `marc8`, `variant_v` and `variant_o` are octets, -1 for none
// (for the variants: the plain MARC-8 octet applies).
struct CharacterLabel {
  int group;
  std::string_view name;
  char32_t code;
  int marc8;
  int variant_v;
  int variant_o;
};

// A special Latin letter and the plain letters that stand for it.
struct SpecialLetter {
  char32_t code;
  std::string_view replacement;
};

#include "marc/generated/character_labels_data.inc"
#include "marc/generated/special_letters_data.inc"

}  // namespace quillmend::marc::convert
