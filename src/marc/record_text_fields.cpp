// Text rules over the record's fields: the NACO keys of the current field
// and the re-casting of dissertation notes that every write runs. Kept apart
// from the pure text rules because they walk and edit fields.
#include <algorithm>
#include <string>

#include "marc/utf8_marc_record.h"

namespace quillmend::marc {

std::string Utf8MarcRecordClass::FldNormNaco() const {
  if (fld_pointer_ < 0) return {};
  std::string contributing;
  return NormalizeWholeField("P", format_code_, FldTag(), FldInd(), FldText(), contributing);
}

std::string Utf8MarcRecordClass::FldNormNacoAlmost() const {
  if (fld_pointer_ < 0) return {};
  std::string contributing;
  return NormalizeWholeField("Q", format_code_, FldTag(), FldInd(), FldText(), contributing);
}

void Utf8MarcRecordClass::ReCast502FieldsOnOutput() {
  if (fields_.empty() || head_ < 0) return;
  const int noted = fld_pointer_;
  const auto is_502 = [](const FieldEntry& f) {
    return f.tag.size() == 3 && f.tag[0] == '5' && f.tag[1] == '0' && f.tag[2] == '2';
  };
  if (std::none_of(fields_.begin(), fields_.end(), is_502)) {
    // Every write passes here; without a 502 the walk below would only
    // leave the cursor as these steps do: its last field was the tail.
    fld_top_pending_ = fld_bottom_pending_ = sfd_top_pending_ = sfd_bottom_pending_ = false;
    FldPointer(tail_);
    FldPointer(noted);
    return;
  }
  if (FldMoveTop()) {
    while (FldMoveNext(true)) {
      if (is_502(fields_[static_cast<size_t>(fld_pointer_)])) ReCast502Field();
    }
  }
  FldPointer(noted);
}

void Utf8MarcRecordClass::ReCast502Field() {
  std::string degree, institution, date, misc;
  if (ParseThesisNote(FldText(), Get008Value(7, 4), degree, institution, date, misc, false) != 1) return;
  const std::string delimiter = MarcDelimiter();
  std::string text;
  for (const auto& [code, part] : {std::pair{"b", &degree}, {"g", &misc}, {"c", &institution}, {"d", &date}})
    if (!part->empty()) text += delimiter + code + *part;
  FldText(text);
}

}  // namespace quillmend::marc
