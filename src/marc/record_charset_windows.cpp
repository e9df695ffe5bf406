// Whole records from Windows-1252 text ("L") into the record's new set:
// MARC-8 or a variant through the "L2M" table pass, UTF-8 through a walk
// of its own that also retires the 066 field and marks leader/09.
#include "marc/record_variant_internal.h"

#include <vector>

#include "marc/record_charset_internal.h"
#include "marc/record_internal.h"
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
  const bool saved_mode = utf8_mode_;
  const int saved_field = fld_pointer_;
  utf8_mode_ = true;
  std::vector<int> order;
  for (bool ok = FldMoveFirst(true); ok; ok = FldMoveNext(true)) order.push_back(fld_pointer_);
  for (const int index : order) {
    FldPointer(index);
    if (FldDeleted()) continue;
    std::string tag;
    std::string ind;
    std::string text;
    FldLoadInfo(tag, ind, text);
    // The coded fixed fields hold no text to translate; 001, 003 and the
    // like may.
    if (tag == "005" || tag == "006" || tag == "007" || tag == "008") continue;
    context_->Yield();
    const std::string translated = MsoftAscii2Marc(text);
    if (translated != text) {
      FldChange(tag, ind, translated);
      marc_record_translated_ = true;
    }
  }
  // 066 names MARC-8 character sets; a UTF-8 record has none.
  for (FieldEntry& f : fields_)
    if (f.tag == "066") f.deleted = true;
  if (leader_.size() > 9) leader_[9] = 'a';
  FldPointer(saved_field);
  utf8_mode_ = saved_mode;
}

}  // namespace quillmend::marc
