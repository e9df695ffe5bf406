// Construction and the record-as-held plumbing of Utf8MarcRecordClass.
#include "marc/utf8_marc_record.h"

#include "marc/exchange/load_state.h"
#include "marc/record/record_internal.h"

namespace quillmend::marc {

Utf8MarcRecordClass::Utf8MarcRecordClass()
    : Utf8MarcRecordClass(std::make_unique<Context>()) {}

Utf8MarcRecordClass::Utf8MarcRecordClass(std::unique_ptr<Context> owned)
    : RecordStorage(std::move(owned)) {
  Initialize();
}

Utf8MarcRecordClass::Utf8MarcRecordClass(Context& context) : RecordStorage(context) {
  Initialize();
}

void Utf8MarcRecordClass::Initialize() {
  referring_to_vuzoder_ok_ = false;
  use_double_width_diacritics_ = false;
  ReadOptionsFromSettings();
  force_invalid_indicators_ = true;
  sorting_indicator_653_ = "9";
  national_institutions_ = "DLC DNLM CMalG-V";
  for (const std::string_view format : {"A", "B", "H"}) {
    ClearFldOrder(format);
    SetFldOrder(format, "000", "999", 9);
  }
  australian_subdivision_practice_ = false;
  CharacterSetIn("U");
  CharacterSetOut("U");
  format_code_ = "B";
  local_5_list_ = std::string(1, internal::kDelimiter) + "5---";
  NormalizationScheme("V");
  legacy_set_code_ = "V";
  SetDefaultSfdOrders();
}

Utf8MarcRecordClass::~Utf8MarcRecordClass() = default;

void Utf8MarcRecordClass::ClearRecord() {
  // The entries stay for the next record's fields (FieldEntries).
  fields_.clear();
  pending_forms_.reset();  // of fields no longer held
  forms_.clear();
  forms_packed_size_ = 0;
  texts_.clear();
  texts_packed_size_ = 0;
  head_ = -1;
  tail_ = -1;
  fld008_index_ = -1;
}

void Utf8MarcRecordClass::EmptySubfields(FieldEntry& field) {
  MakePendingForms();  // the field's subfields are let go
  // The slots stay, with their strings' buffers, for the subfields to come;
  // nothing reads a slot above the last used one.
  field.first_sfd = field.last_sfd = field.last_used = -1;
  field.subfields_run = {};
}

}  // namespace quillmend::marc
