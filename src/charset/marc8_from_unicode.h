// UTF-8 to MARC-8: the MARC-8 octets and set code of one character, and
// the MARC-8 set able to carry a character. Stateless look-ups over
// constant tables.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace quillmend::charset {

// The MARC-8 form of one UTF-8 character: one octet (three for EACC) and
// the set code ("1", "3".."9", ":", ";") in `table_name`. `charset_out`
// "V" or "O" consults that variant table first. On failure `error` is set,
// `table_name` is "1", `changed` keeps its value, and `marc8` is empty
// (unchanged for a rejected ASCII control character). The bidirectional
// marks U+200E and U+200F give the empty text.
void TranslateUtf8Character(std::string_view charset_out, std::string& table_name,
                            std::string_view utf8, std::string& marc8, bool& changed, bool& error);

// The three octets of the smallest EACC code of a character; false when
// the EACC table has none.
bool EaccCodeOf(char32_t code_point, std::string& code);

// The set code of the MARC-8 set that carries a character: '1' when the
// UTF-8 key (octets read as one number) is below 128, else by the code
// point; '?' when no set is known. Never ':', ';', '2', '4' or '9'.
char Marc8SetOfCharacter(std::uint64_t utf8_key, char32_t code_point);

}  // namespace quillmend::charset
