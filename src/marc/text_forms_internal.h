// Search and sorting forms the record object builds from cataloguing texts:
// standard numbers, call numbers, Roman numerals, linkage pieces and the
// other pure text rules of record_text_numbers.cpp, record_text_callno.cpp
// and their neighbours. The record's members are thin wrappers that add the
// record's UTF-8 mode and its character object; tests call these directly.
//
// The standard-number and call-number forms are matched byte for byte
// against the forms the ILS keeps in its index tables, so every blank they
// produce matters. Positions are 1-based where a rule speaks of them;
// nothing here reads past a view's end, whatever the input.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "charset/utf8_char_class.h"

namespace quillmend::marc::text_forms {

// --- Case -------------------------------------------------------------------

// The text in upper case with subfield codes left alone: every character
// through the character object when `utf8`, otherwise only a-z.
std::string UpperCase(std::string_view text, bool utf8, charset::Utf8CharClass& chars);

// --- Standard numbers (record_text_numbers.cpp) -----------------------------

// Removes from `text` every element that is not in `allowed` (exact bytes).
void KeepOnlyCharacters(std::string& text, std::string_view allowed);

// Search form of a standard number by its field's tag: "010"/"020" keep
// capitals, digits and single blanks; "022" also turns hyphens into blanks;
// "035" loses a leading "(...)" prefix; other tags are only trimmed.
std::string NormalizeStandardNumber(std::string_view tag, std::string_view text, bool utf8,
                                    charset::Utf8CharClass& chars);

// True when the check character of an ISBN-10/13, ISSN or ISMN is right.
bool CheckISXN(std::string_view number, bool utf8, charset::Utf8CharClass& chars);

// ISBN-13 (978 only) to ISBN-10 and back; a qualifier after the number is
// kept. An unusable argument comes back as described at each rule.
std::string ConvertISBN13To10(std::string_view isbn13);
std::string ConvertISBN10To13(std::string_view isbn10);

// --- Call numbers (record_text_callno.cpp) ----------------------------------

// The search form of a call number under its scheme: "1"/"D" Dewey,
// "0"/"2"/"L"/"N" LC, "3"/"S" SuDoc, anything else the plain form. `chars`
// is working storage. `yield` (may be empty) runs once per character of the
// Dewey walk.
std::string NormalizeCallNumber(std::string_view call_number, std::string_view type, bool utf8,
                                charset::Utf8CharClass& chars,
                                const std::function<void()>& yield = {});

}  // namespace quillmend::marc::text_forms
