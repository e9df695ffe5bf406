// Switches of the field checks that live only as long as the object: the
// tags tested for subfields that normalise to nothing, handed on to both
// record objects.
#include "validation/orvik_class_utf8.h"

#include "marc/utf8_marc_record.h"

namespace quillmend::validation {

void OrvikClassUtf8::FieldsToTestForEmptySubfieldsAuth(std::string_view v) {
  fields_to_test_empty_auth_ = v;
  RecordUnderValidation().FieldsToTestForEmptySubfieldsAuth(v);
  WorkRecord().FieldsToTestForEmptySubfieldsAuth(v);
}

void OrvikClassUtf8::FieldsToTestForEmptySubfieldsBib(std::string_view v) {
  fields_to_test_empty_bib_ = v;
  RecordUnderValidation().FieldsToTestForEmptySubfieldsBib(v);
  WorkRecord().FieldsToTestForEmptySubfieldsBib(v);
}

void OrvikClassUtf8::FieldsToTestForEmptySubfieldsHold(std::string_view v) {
  fields_to_test_empty_hold_ = v;
  RecordUnderValidation().FieldsToTestForEmptySubfieldsHold(v);
  WorkRecord().FieldsToTestForEmptySubfieldsHold(v);
}

}  // namespace quillmend::validation
