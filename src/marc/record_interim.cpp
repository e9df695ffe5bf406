// INTERIM definitions of members whose owners have not landed yet, so that
// the record object links and loads records meanwhile. Each block names the
// file that will define the members for good; whoever lands that file
// deletes the matching block here in the same commit (the linker reports a
// duplicate otherwise).
#include "marc/utf8_marc_record.h"

#include "marc/record_internal.h"
#include "marc/text_rules_internal.h"

namespace quillmend::marc {

using internal::AsciiUpper;
using internal::FieldEntry;
using internal::kDelimiter;
using internal::SubfieldEntry;

// ---------------------------------------------------------------------------
// Character-object work of the character sets (record_charset*.cpp): no
// decomposition and no double-width adjustment until the tables land.
// ---------------------------------------------------------------------------

std::string Utf8MarcRecordClass::DecomposeUnicodeCharactersInString(std::string_view text,
                                                                    bool& changed) {
  changed = false;
  return std::string(text);
}

std::string Utf8MarcRecordClass::AdjustDoubleHalfDiacritics(std::string_view text) {
  return std::string(text);
}

}  // namespace quillmend::marc
