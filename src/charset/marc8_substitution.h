// Preparing Unicode text for MARC-8: decomposition of precomposed letters
// into MARC-8 marks, substitutes for characters MARC-8 lacks, standard
// characters for old private-use code points, and compatibility folding.
// Stateless look-ups over constant tables.
#pragma once

#include <string>
#include <string_view>

namespace quillmend::charset {

// The text that stands for the first character of `in` in a decomposed
// record; `out` becomes a copy of `in` when nothing applies. True exactly
// when `out` differs from `in`. A replacement stands for the whole value.
bool SubstituteForMarc8(std::string_view in, std::string& out);
// The same, with the code point of the first character already known (the
// character object's own reading of it; above U+FFFF for none).
bool SubstituteForMarc8(std::string_view in, char32_t code_point, std::string& out);
// False when SubstituteForMarc8 is false for every character of this code
// point; a quick test, true for some code points it leaves alone.
bool Marc8SubstituteMayApply(char32_t code_point);

// The compatibility form of one character (a Unicode 3.0 compatibility
// decomposition applied once, or a plain form of a special MARC-8 Latin
// letter); the argument itself when there is none. A text whose last four
// octets do not fit a signed 32-bit key (four-octet characters) comes back
// unchanged.
std::string FoldCompatibility(std::string_view in);

}  // namespace quillmend::charset
