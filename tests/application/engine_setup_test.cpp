/*
 * Fills in a correction request by hand, has the program set up its engine from it without
 * starting a run, and reads the values back from the engine. The same request goes through twice,
 * so the second pass shows what changes once the guarding options are on.
 */
#include <gtest/gtest.h>

#include "app_test_support.h"
#include "application/quillmend.h"
#include "common/component_error.h"
#include "correction/marc_corr_class_utf8.h"

namespace quillmend::application {
namespace {

TEST(EngineSetUp, TheEngineGetsTheRequestAsTheRunNeedsIt) {
  testing::ProgramUnderTest p;
  Quillmend& app = p.Make();
  CorrectionRequest& r = app.Request();
  r = testing::SampleRequest("Old", "New");
  r.OldAuthoritySubjectSystemCode = "z";  // no source: refused
  r.NewAuthoritySubjectSystemCode = "b";    // given only with ChangeSubjCode
  r.PreserveVXCodingDuringChange = true;    // given only with OverlookSubfieldVXDifferences
  r.SubjectsOnly = true;
  r.OldGeographicSubdivision = "\x1Fz" "France";
  EXPECT_TRUE(app.SetUpCorrectionEngine());
  correction::MarcCorrClassUtf8& e = app.Engine();
  EXPECT_EQ(e.ActionType(), 1);
  EXPECT_EQ(e.OldTag(), "650");
  // The literal is in two parts because a is a hexadecimal digit and would otherwise be read into
  // the escape.
  EXPECT_EQ(e.OldField(), "\x1F" "aOld");
  EXPECT_EQ(e.NewField(), "\x1F" "aNew");
  EXPECT_EQ(e.OldGeographicSubdivision(), "\x1Fz" "France");
  EXPECT_EQ(e.OldAuthoritySubjectSystemCode(), "n");
  EXPECT_EQ(e.NewAuthoritySubjectSystemCode(), "");
  EXPECT_FALSE(e.PreserveVXCodingDuringChange());
  EXPECT_TRUE(e.SubjectsOnly());

  r.ChangeSubjCode = true;
  r.OverlookSubfieldVXDifferences = true;
  r.OldAuthoritySubjectSystemCode = "a";
  // The reference e was taken before this call, so the set-up has to refill the same engine.
  app.SetUpCorrectionEngine();
  EXPECT_EQ(e.OldAuthoritySubjectSystemCode(), "a");
  EXPECT_EQ(e.NewAuthoritySubjectSystemCode(), "b");
  EXPECT_TRUE(e.PreserveVXCodingDuringChange());

  // Any other value the engine refuses reaches the caller.
  r.NewTag = "6500";
  EXPECT_THROW(app.SetUpCorrectionEngine(), ComponentError);
}

}  // namespace
}  // namespace quillmend::application
