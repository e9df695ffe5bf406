// MARC-8 to UTF-8: one character of any MARC-8 graphic set under its
// designation, the EACC table, and a bare MARC-8 text in one pass.
// Stateless look-ups over constant tables; the members of Utf8CharClass
// that make a character current are built on them.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace quillmend::charset {

// Translates one MARC-8 character of the set that `designation` selects
// (a set code "1".."9", ":", ";" or the octets after ESC in the escape
// sequence) into UTF-8. `charset_in` "V" selects the variant Latin column.
// On return `utf8` holds the character, or is empty with `error` set when
// the designation selects no set or the set lacks the character; `changed`
// tells whether the octets differ from the (half-adjusted) input.
void TranslateMarc8Character(std::string_view charset_in, std::string_view designation,
                             std::string_view marc8, std::string& utf8, bool& changed, bool& error);

// The UTF-8 octets of a three-octet EACC code; false (and `utf8` empty)
// when the table has no such code.
bool EaccToUtf8(std::string_view code, std::string& utf8);

// The number of codes in the EACC table.
std::size_t EaccTableSize();

// The character the value of a `Marc8Char` assignment stands for: one
// octet is a Latin character of the "V" layout; a longer value holds the
// input set code, a one-character designation and the octet. False when it
// translates to nothing.
bool Marc8CharValueToUtf8(std::string_view value, std::string& utf8);

// A bare MARC-8 text in UTF-8: ASCII, the Latin special characters and
// combining marks (moved behind their base character), the non-sort marks,
// and runs of superscripts, subscripts and Greek symbols. Everything else,
// runs of other sets included, gives nothing. `charset_in` "V" reads
// 0xC0..0xC8 as superscripts.
std::string Marc8TextToUtf8(std::string_view in, std::string_view charset_in);

}  // namespace quillmend::charset
