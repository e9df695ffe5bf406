// Steps of the validation that the special routines and the field, record,
// authority and conversion checks fill in. Each stands here with nothing to
// do until its own file defines it; a part that builds one removes its line
// here. The driver already runs each under its gate and writes its trace.
#include "validation/orvik_class_utf8.h"

namespace quillmend::validation {

// --- Record conversions and enrichments ---

}  // namespace quillmend::validation
