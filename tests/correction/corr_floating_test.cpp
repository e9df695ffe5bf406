// Floating subdivisions: whether what follows a matched old heading fits
// its subfield pattern, what the pattern takes and captures, and what is
// handed back as the rest of the field.
#include "correction/marc_corr_class_utf8.h"

#include <gtest/gtest.h>

#include "correction/corr_test_util.h"

namespace quillmend::correction {
namespace {

using testing::D;
using testing::EngineTest;
using testing::Show;
using Access = MarcCorrClassUtf8TestAccess;

// Calls the floating subdivision matcher directly. Match defines the old heading as $aArt plus a
// pattern, splits the remainder of a field into the next subfield code and the text after it, and
// returns what the matcher leaves in those arguments together with the subfields it captured.
// Result 0 means the remainder fits, 1 that it does not.
class Floating : public EngineTest {
 protected:
  struct Outcome {
    int result;
    std::string next;
    std::string rest;
    std::string skipped;
    std::string captured;  // "text/code/group" of each
  };
  Outcome Match(std::string_view pattern, std::string_view remainder) {
    engine().Reset();
    engine().OldTag("150");
    engine().OldIndicators("  ");
    engine().OldField(D("$aArt") + D(pattern));
    engine().NewTag("150");
    engine().NewIndicators("  ");
    engine().NewField("Art");
    EXPECT_EQ(Access::Prepare(engine()), 0);
    const std::string full = D(remainder);
    Outcome o;
    std::string sfc = "a", sub = "ART", floating;
    // full is delimiter, code, text: "$xHistory" gives next "x" and rest "History". An empty
    // remainder is passed as a blank code.
    o.next = full.empty() ? " " : full.substr(1, 1);
    o.rest = full.size() > 2 ? full.substr(2) : "";
    o.result = engine().PrivateMarcCorrectionHandleOldFloaters(sfc, o.next, sub, o.rest, o.skipped, floating);
    o.rest = Show(o.rest);
    o.skipped = Show(o.skipped);
    for (const FloatingSubfield& f : Access::FloatingSubfields(engine()))
      o.captured += f.Text + "/" + f.Code + "/" + f.GroupMark + " ";
    return o;
  }
};

TEST_F(Floating, RemaindersFitThePattern) {
  struct Case {
    std::string pattern, remainder;
    int result;
    std::string next, rest, captured;
  };
  // In a pattern the number is how many subfields must be taken, with + for that many or more:
  // $*Ax1 refuses a second $x, $*Ax1+ takes both. The letter before the code is the group a
  // subfield is captured under; $*x=Sermons has none, so it consumes Sermons without capturing it.
  // The text test takes * as a wildcard and ignores capitals: *church* fits Church history.
  const std::vector<Case> cases = {
      {"$*Ax1", "$xHistory", 0, "", "", "History/x/A "},
      {"$*Ax1", "$xHistory$xSources", 1, "", "", "History/x/A "},
      {"$*Ax1", "$vSources", 1, "v", "Sources", ""},
      {"$*Ax1+", "$xHistory$xSources$vSermons", 0, "v", "Sermons", "History/x/A Sources/x/A "},
      {"$*Ax0+$*Bv1", "$yEarly works$vSermons", 0, "", "", "Early works/y/B Sermons/v/B "},
      {"$*Ax0+$*Bv1", "$xHistory", 1, "", "", "History/x/A "},
      {"$*Ax0+$*Bv0+", "$xHistory", 0, "", "", "History/x/A "},
      {"$*Ax1$*x-", "$xHistory", 0, "", "", "History/x/A "},
      {"$*Ax2", "$xA$xB.", 0, "", "", "A/x/A B/x/A "},
      {"$*Ax2", "$xA", 1, "x", "A", "A/x/A "},
      {"$*A*0+$*x=Sermons", "$yEarly works$xSermons$vTexts", 0, "v", "Texts", "Early works/y/A "},
      {"$*A*0+$*x=Sermons", "$xSermons$vTexts", 0, "v", "Texts", ""},
      {"$*Ax=*church*", "$xChurch history", 0, "", "", "Church history/x/A "},
      {"$*Ax=*church*", "$xHistory", 1, "x", "History", ""},
      {"$*Ax1", "", 1, " ", "", ""},
      {"$*Av-$*A*0+", "$vSources", 1, "v", "Sources", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pattern + " / " + c.remainder);
    const Outcome o = Match(c.pattern, c.remainder);
    EXPECT_EQ(o.result, c.result);
    // next and rest are compared only after a fit. A refusal can still leave captures behind:
    // $*Ax1 against two $x fails but has History.
    if (c.result == 0) {
      EXPECT_EQ(o.next, c.next);
      EXPECT_EQ(o.rest, c.rest);
    }
    EXPECT_EQ(o.captured, c.captured);
  }
}

TEST_F(Floating, SkippedSubfieldsAreTheTakenOnesInOrder) {
  const Outcome o = Match("$*Ax0+$*Bv1", "$yEarly works$vSermons$zFrance");
  EXPECT_EQ(o.result, 0);
  EXPECT_EQ(o.skipped, "$yEarly works$vSermons");
  EXPECT_EQ(o.next, "z");
  EXPECT_EQ(o.rest, "France");
}

TEST_F(Floating, VXDifferencesCanBeOverlooked) {
  EXPECT_EQ(Match("$*Ax1", "$vHistory").result, 1);
  engine().OverlookSubfieldVXDifferences(true);
  // The switch joins only v and x; y stays a code of its own.
  EXPECT_TRUE(engine().PMCHOF_DoSubfieldCodesMatch("x", "v"));
  EXPECT_FALSE(engine().PMCHOF_DoSubfieldCodesMatch("x", "y"));
}

TEST_F(Floating, WithoutAPatternNothingIsTouched) {
  engine().OldTag("150");
  engine().OldIndicators("  ");
  engine().OldField("Art");
  engine().NewTag("150");
  engine().NewIndicators("  ");
  engine().NewField("Art");
  ASSERT_EQ(Access::Prepare(engine()), 0);
  // skipped starts with a text of its own to show that, with no pattern, it is not even cleared.
  std::string sfc = "a", next = "x", sub, rest = "History", skipped = "kept", floating;
  EXPECT_EQ(engine().PrivateMarcCorrectionHandleOldFloaters(sfc, next, sub, rest, skipped, floating), 0);
  EXPECT_EQ(next + rest + skipped, "xHistorykept");
}

}  // namespace
}  // namespace quillmend::correction
