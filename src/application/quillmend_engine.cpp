// The correction engine: set up afresh for each request from the request
// definition, and given the settings' caption equivalents.
#include "application/quillmend.h"

#include "application/request_values.h"
#include "correction/marc_corr_class_utf8.h"

namespace quillmend::application {

correction::MarcCorrClassUtf8& Quillmend::Engine() {
  if (!engine_) engine_ = std::make_unique<correction::MarcCorrClassUtf8>(ctx_);
  return *engine_;
}

void Quillmend::GiveCaptionEquivalentsToEngine() {
  correction::MarcCorrClassUtf8& engine = Engine();
  engine.ClearVolumeCaptionEquivalents();
  for (const CaptionEquivalent& pair : settings_.CaptionEquivalentList)
    engine.AddVolumeCaptionEquivalent(pair.OldForm + "=" + pair.NewForm);
}

bool Quillmend::SetUpCorrectionEngine() {
  HandRequestToEngine(Engine(), request_);
  return true;
}

}  // namespace quillmend::application
