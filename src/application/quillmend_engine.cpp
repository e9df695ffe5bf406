// The correction engine: set up afresh for each request from the request
// definition, and given the settings' caption equivalents.
#include "application/quillmend.h"

#include "common/component_error.h"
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
  correction::MarcCorrClassUtf8& e = Engine();
  const CorrectionRequest& r = request_;
  e.Reset();
  e.ActionType(r.ActionType);
  e.AuthorityDescCatCode(r.AuthorityDescCatCode);
  e.AuthoritySeriesCode(r.AuthoritySeriesCode);
  e.ChangeOnly651s(r.ChangeOnly651s);
  e.ChangeOnlyWholeGeographicSubdivision(r.ChangeOnlyWholeGeographicSubdivision);
  e.ChangeOnlyIfNotWholeGeographicSubdivision(r.ChangeOnlyIfNotWholeGeogSub);
  e.CreateAddedEntryForDroppedMainEntry(r.CreateAddedEntryForDroppedMainEntry);
  e.GeographicSubdivisionCanFollow(r.GeographicSubdivisionCanFollow);
  e.GeographicSubdivisionsComeAfter(r.GeographicSubdivisionsComeAfter);
  e.HeadingControlNumber(r.HeadingControlNumber);
  e.MoveTerminalNOrPToV(r.MoveTerminalNOrPToV);
  if (r.ChangeSubjCode) e.NewAuthoritySubjectSystemCode(r.NewAuthoritySubjectSystemCode);
  e.NewField(r.NewField);
  e.NewCaption(r.NewCaption);
  e.NewGeographicSubdivision(r.NewGeographicSubdivision);
  e.NewIndicators(r.NewIndicators);
  e.NewTag(r.NewTag);
  e.NonSubjectsOnly(r.NonSubjectsOnly);
  try {
    e.OldAuthoritySubjectSystemCode(r.OldAuthoritySubjectSystemCode);
  } catch (const ComponentError&) {
    e.OldAuthoritySubjectSystemCode("n");
  }
  e.OldCaption(r.OldCaption);
  e.OldField(r.OldField);
  e.OldGeographicSubdivision(r.OldGeographicSubdivision);
  e.OldIndicators(r.OldIndicators);
  e.OldTag(r.OldTag);
  e.OverlookSubfieldVXDifferences(r.OverlookSubfieldVXDifferences);
  if (r.OverlookSubfieldVXDifferences) e.PreserveVXCodingDuringChange(r.PreserveVXCodingDuringChange);
  e.RomanizationChange(r.RomanizationChange);
  e.RemoveSingleSfdZKeepDoubleZ(r.RemoveSingleSfdZ);
  e.SubdivisionsCanFloat(r.SubdivisionsCanFloat);
  e.SubjectsOnly(r.SubjectsOnly);
  e.TreatFormGenreAsTopical(r.TreatFormGenreAsTopical);
  e.VernacularData(r.VernacularData);
  for (const MultipleEntry& m : r.MultipleEntries) e.AddMultipleExtension(m.Tag, m.Indicators, m.Field);
  return true;
}

}  // namespace quillmend::application
