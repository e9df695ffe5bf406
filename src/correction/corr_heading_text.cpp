// Heading text helpers: which indicator of a title field holds its
// nonfiling count.
#include "correction/marc_corr_class_utf8.h"

namespace quillmend::correction {

int MarcCorrClassUtf8::NonfilingIndicatorPosition(std::string_view record_kind, std::string_view tag) {
  if (record_kind == "A") return tag == "130" || tag == "430" || tag == "530" ? 2 : 0;
  if (record_kind != "B") return 0;
  if (tag == "130" || tag == "630" || tag == "730" || tag == "740") return 1;
  if (tag == "240" || tag == "242" || tag == "243" || tag == "245" || tag == "440" || tag == "830" || tag == "840")
    return 2;
  return 0;
}

}  // namespace quillmend::correction
