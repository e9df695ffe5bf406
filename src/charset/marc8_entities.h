// Character entity references (named, decimal and hexadecimal) read into
// UTF-8. Named letters with a diacritic come out decomposed; several
// typographic characters fold to ASCII.
#pragma once

#include <string>
#include <string_view>

namespace quillmend::charset {

enum class EntityReferenceKind {
  kNone,         // not one whole reference, or a name or number we reject
  kText,         // `text` holds the UTF-8 replacement (possibly empty)
  kHexadecimal,  // `text` holds the upper-case hexadecimal digits (possibly none)
};

// Reads one reference: "&", a name or number, ";" and nothing around it.
// A hexadecimal reference is left to the caller, who turns its digits into
// the character object's current character.
EntityReferenceKind ReadEntityReference(std::string_view candidate, std::string& text);

}  // namespace quillmend::charset
