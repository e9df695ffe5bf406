// The options of the record conversions that do more than store a value.
#include "marc/utf8_marc_record.h"
#include "validation/orvik_class_utf8.h"

namespace quillmend::validation {

void OrvikClassUtf8::RdaReCast502Fields(bool v) {
  conv_.rda_recast_502 = v;
  RecordUnderValidation().RdaReCast502Fields(v);
  WorkRecord().RdaReCast502Fields(v);
}

}  // namespace quillmend::validation
