#pragma once
// Look-ups in the character tables of Utf8CharClass: general categories,
// case forms, comparison forms and digit values. Every table is keyed on the
// character's UTF-8 octets read as one big-endian number (Utf8CharAsc), so a
// malformed octet sequence is looked up by its number like any other key.
// The tables are generated (tools/gen_char_*.py) and constant.

#include <cstdint>
#include <string>
#include <string_view>

namespace quillmend::charset {

// The octets of a key, most significant first, without leading zero octets;
// "" for 0. The inverse of reading up to four octets big-endian.
std::string KeyOctets(std::uint64_t key);

// General category of a key: a two-letter Unicode code, "ZZ" for a
// compatibility character, "" for a key that no table lists (never "Cn").
std::string_view CategoryOfKey(std::uint64_t key);

// Key of the simple lower-case (upper-case) form of the character with this
// key; 0 when the table has no row, which is then the character itself.
std::uint64_t LowerCaseKey(std::uint64_t key);
std::uint64_t UpperCaseKey(std::uint64_t key);

// Comparison form of one character for heading comparison: "" drops it,
// " " separates words, letters become capitals without diacritics.
// character: its octets; key and category: as above.
// naco_at: the scheme argument is exactly "P" (keeps "@").
// naco_delimiter: the object's scheme is "P" (keeps U+001F).
std::string ComparisonForm(std::string_view character, std::uint64_t key,
                           std::string_view category, bool naco_at, bool naco_delimiter);

// Value 0..9 of a decimal digit of a known script by its key; 0 for any
// other key. Requires: the caller has checked that the category is "Nd".
int DigitValueOfKey(std::uint64_t key);

}  // namespace quillmend::charset
