// The plain structs of the generated tables of the XML forms
// (src/marc/generated/xml_*_data.h).
#pragma once

#include <string_view>

namespace quillmend::marc::xml {

// A reference's key (a name, or "#" and a decimal number), the UTF-8 text it
// stands for, and whether the RTF reader knows it too.
struct ReferenceRow {
  std::string_view key;
  std::string_view utf8;
  bool rtf;
};

// A coded value of a record and the word a form writes for it.
struct CodedTerm {
  std::string_view code;
  std::string_view term;
};

}  // namespace quillmend::marc::xml
