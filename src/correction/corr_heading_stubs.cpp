// The heading passes and their helpers are not part of this build yet: a
// definition that needs them is refused loudly, never answered "unchanged".
#include "correction/marc_corr_class_utf8.h"

#include "common/component_error.h"

namespace quillmend::correction {

namespace {

[[noreturn]] void NotAvailable(const char* member) {
  throw ComponentError(kErrorNotAvailable, kCorrectionSource,
                       std::string(member) + " is not available in this build of the correction engine");
}

}  // namespace

int MarcCorrClassUtf8::HeadingPass() { NotAvailable("The heading pass"); }

int MarcCorrClassUtf8::HeadingPassGeographicAfter() {
  NotAvailable("The heading pass with geographic subdivisions after");
}

int MarcCorrClassUtf8::PrivateMarcCorrectionHandleOldFloaters(std::string&, std::string&, std::string&,
                                                              std::string&, std::string&, std::string&) {
  NotAvailable("PrivateMarcCorrectionHandleOldFloaters");
}

bool MarcCorrClassUtf8::PMCHOF_DoSubfieldCodesMatch(std::string_view, std::string_view) const {
  NotAvailable("PMCHOF_DoSubfieldCodesMatch");
}

int MarcCorrClassUtf8::PrivateMarcCorrection_Special490Handling(int&, std::string_view, int&) {
  NotAvailable("PrivateMarcCorrection_Special490Handling");
}

}  // namespace quillmend::correction
