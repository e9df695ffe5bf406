// RTF field text: a field's text as the body of an RTF paragraph, with or
// without a document around it, and such a document read back.
#include "marc/utf8_marc_record.h"

namespace quillmend::marc {

std::int32_t Utf8MarcRecordClass::LesserNonZero(std::int32_t lNumeral1, std::int32_t lNumeral2) {
  if (lNumeral1 == 0) return lNumeral2;
  if (lNumeral2 == 0) return lNumeral1;
  return lNumeral1 < lNumeral2 ? lNumeral1 : lNumeral2;
}

}  // namespace quillmend::marc
