// Which routine runs for a special number. The special routines' own files
// add their members to the two tables; a number without a routine answers
// "no result".
#include "validation/orvik_class_utf8.h"

namespace quillmend::validation {

OrvikClassUtf8::SpecialRoutine OrvikClassUtf8::SpecialTestRoutine(std::int16_t) { return nullptr; }

OrvikClassUtf8::SpecialRoutine OrvikClassUtf8::SpecialForceRoutine(std::int16_t) { return nullptr; }

}  // namespace quillmend::validation
