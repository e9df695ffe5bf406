// Whole records from Windows-1252 text ("L") into the record's new set:
// MARC-8 or a variant through the "L2M" table pass, UTF-8 through a walk
// of its own that also retires the 066 field and marks leader/09.
#include "marc/charset/charset_variant_internal.h"

#include <vector>

#include "marc/charset/charset_internal.h"
#include "marc/record/record_internal.h"
#include "marc/utf8_marc_record.h"

namespace quillmend::marc {

void Utf8MarcRecordClass::TranslateRecordAnsiToMarc8() {
  // The output set is already the new one, so the Windows-text rule writes
  // its forms ("V" bytes or MARC-8 escapes); control fields, 066 and the
  // leader stay as they are.
  internal::SetUpWindowsTable(translation_table_);
  TranslateRecordByTable();
}

void Utf8MarcRecordClass::TranslateRecordAnsiToUtf8() {
  TranslateFieldTextsIntoUtf8([this](const std::string&, std::string&, std::string& text) {
    std::string translated = MsoftAscii2Marc(text);
    if (translated == text) return false;
    text = std::move(translated);
    return true;
  });
}

}  // namespace quillmend::marc
