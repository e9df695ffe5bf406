#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "validation/conversion_test_util.h"

namespace quillmend::validation {
namespace {

using conversion_testing::ConversionValidator;
using Answer = OrvikClassUtf8::DualLanguageAnswer;
using Lines = std::vector<std::string>;

// A validator with codes.cfg's language names and an operator whose
// answers are scripted; the questions asked are kept.
class DualLanguage : public ::testing::Test {
 protected:
  DualLanguage() {
    v.Write("codes.cfg", "[LanguagesByName]\nFRENCH=fre\nENGLISH=eng\nSPANISH=spa\nGERMAN=ger\n");
    v->QuestionBoxHook([this](std::string_view caption, std::string_view text, bool) {
      asked.push_back(std::string(caption) + "|" + std::string(text));
      if (answers.empty()) return Answer::kCancel;
      const Answer a = answers.front();
      answers.erase(answers.begin());
      return a;
    });
  }
  Lines Split(Lines fields, bool retain_240 = false, bool retain_l = false) {
    fields.insert(fields.begin(), "001 1");
    v->MarcRecordIn(run_testing::BuildRecord(fields));
    OrvikConversionAccess::SplitDualLanguage(*v, retain_240, retain_l, false, false);
    return v.Fields();
  }
  ConversionValidator v;
  std::vector<Answer> answers;
  Lines asked;
};

TEST_F(DualLanguage, AnOriginalLanguageIn041NeedsNoQuestion) {
  EXPECT_EQ(Split({"041 1  $aengfre$hfre", "130 0  $aBible.$lEnglish & French.", "245 10 $aThe Holy Bible."}),
            (Lines{"001 1", "041 1  $aengfre$hfre", "245 00 $aThe Holy Bible.", "730 02 $aBible.",
                   "730 02 $aBible.$lEnglish."}));
  EXPECT_TRUE(asked.empty());
  EXPECT_TRUE(v.Modified());
  EXPECT_EQ(Split({"041 1  $aengfre$hfre", "130 0  $aBible.$lEnglish & French.", "245 10 $aThe Holy Bible."}, true),
            (Lines{"001 1", "041 1  $aengfre$hfre", "130 0  $aBible.$lEnglish.", "245 10 $aThe Holy Bible.",
                   "730 02 $aBible."}));
}

TEST_F(DualLanguage, TheOperatorIsAskedOnceAndTheAnswerKept) {
  answers = {Answer::kYes};
  const Lines name_title{"041 1  $aengspa$hger", "100 1  $aSmith, John.", "245 10 $aPoems.",
                         "700 12 $aShakespeare, William.$tPoems.$lEnglish & Spanish."};
  EXPECT_EQ(Split(name_title, false, true),
            (Lines{"001 1", "041 1  $aengspa$hger$hspa", "100 1  $aSmith, John.", "245 10 $aPoems.",
                   "700 12 $aShakespeare, William.$tPoems.$lEnglish.",
                   "700 12 $aShakespeare, William.$tPoems.$lSpanish."}));
  ASSERT_EQ(asked.size(), 1U);
  EXPECT_EQ(asked[0],
            "Split double-language subfield $l|The Verrimot is interested in the original language of the work Poems "
            "by Shakespeare, William.\n\n* If Spanish is the original language, click YES\n* If Spanish is not the "
            "original language, click NO\n* To skip this field for now, click CANCEL");
  // The same work in the next record takes the answer remembered.
  Split(name_title, false, true);
  EXPECT_EQ(asked.size(), 1U);
}

TEST_F(DualLanguage, TheDesignationGoesWhereTheOperatorSaysAndRelatorsGo) {
  answers = {Answer::kYes, Answer::kNo};
  EXPECT_EQ(Split({"041 1  $aeng$hger", "700 1  $aSmith, John,$eeditor.$tWorks.$sSelections.$lEnglish & German."}),
            (Lines{"001 1", "041 1  $aeng$hger", "700 12 $aSmith, John.$tWorks.",
                   "700 1  $aSmith, John.$tWorks.$sSelections.$lEnglish."}));
  ASSERT_EQ(asked.size(), 2U);
  EXPECT_EQ(asked[0], "|Does the designation 'Selections' apply to versions of Works written in English?");
  EXPECT_EQ(asked[1], "|Does the designation 'Selections' ALSO apply to versions of Works written in German?");
}

TEST_F(DualLanguage, CancelLeavesTheFieldAndIsRemembered) {
  const Lines fields{"041 1  $aengspa$hger", "700 12 $aShakespeare, William.$tPoems.$lEnglish & Spanish."};
  EXPECT_EQ(Split(fields), (Lines{"001 1", "041 1  $aengspa$hger",
                                  "700 12 $aShakespeare, William.$tPoems.$lEnglish & Spanish."}));
  EXPECT_FALSE(v.Modified());
  Split(fields);
  EXPECT_EQ(asked.size(), 1U);
}

TEST_F(DualLanguage, FieldsAndRecordsThatAreNotSplit) {
  const Lines unchanged[] = {
      {"130 0  $aBible.$lEnglish & French."},
      {"041 1  $aengfre", "130 0  $aBible.$lEnglish & French."},
      {"041 1  $aengfre$hfre", "041 1  $afre", "130 0  $aBible.$lEnglish & French."},
      {"041 1  $aengfre$hfre", "130 0  $aBible.$lEnglish&French."},
      {"041 1  $aengfre$hfre", "130 0  $aBible.$lEnglish &"},
      {"041 1  $aengfre$hfre", "130 0  $6880-01$aBible.$lEnglish & French."},
      {"041 1  $aengfre$hfre", "100 1  $aSmith.$lEnglish & French."},
  };
  for (const Lines& fields : unchanged) {
    SCOPED_TRACE(fields.back());
    Lines expected{"001 1"};
    expected.insert(expected.end(), fields.begin(), fields.end());
    EXPECT_EQ(Split(fields), expected);
    EXPECT_FALSE(v.Modified());
  }
  EXPECT_TRUE(asked.empty());
}

TEST_F(DualLanguage, A240BecomesNameTitleFields) {
  // A code among the text languages only is "no" for a 240.
  EXPECT_EQ(Split({"041 1  $aengfre$hger", "100 1  $aSmith, John,$d1900-$4aut", "240 10 $aPoems.$lEnglish & French",
                   "245 10 $aPoems."}),
            (Lines{"001 1", "041 1  $aengfre$hger", "100 1  $aSmith, John,$d1900-$4aut", "245 10 $aPoems.",
                   "700 12 $aSmith, John,$d1900-$tPoems.$lEnglish.", "700 12 $aSmith, John,$d1900-$tPoems.$lFrench"}));
  EXPECT_TRUE(asked.empty());
}

TEST_F(DualLanguage, TheValidationStepDoesNothing) {
  v.Load({"001 1", "041 1  $aengfre$hfre", "130 0  $aBible.$lEnglish & French."});
  v->OperatorIsStandingBy(true);
  v->DualLanguageSubfieldLHandling(true);
  OrvikConversionAccess::Rda(*v);
  EXPECT_EQ(v.Fields(), (Lines{"001 1", "041 1  $aengfre$hfre", "130 0  $aBible.$lEnglish & French."}));
}

}  // namespace
}  // namespace quillmend::validation
