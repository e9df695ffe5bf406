#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "validation/validation_run_test_util.h"

namespace quillmend::validation {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using run_testing::Changes;
using run_testing::Errors;
using run_testing::Validator;
using A = OrvikRuleAccess;

using run_testing::Book;

// The result of evaluating `item` against `record`, with `involved` as the
// fields the rule line already works on.
std::int16_t Evaluate(Validator& v, std::string_view item, const std::vector<FieldInvolved>& involved = {}) {
  std::int16_t flag = 0;
  std::vector<MatchSpec> specs = A::Digest(*v, item, flag);
  EXPECT_EQ(specs.size(), 1u) << item;
  A::FieldsInvolved(*v) = involved;
  return specs.empty() ? 0 : A::Evaluate(*v, specs[0]);
}

TEST(MatchEvaluation, ResultsOfTheBuiltInItems) {
  Validator v;
  v->MarcRecordIn(Book({"007 ta", "007 cr", "100 1  $aSmith", "245 10 $aThe title$bmore", "245 00 $bonly b",
                        "650  0 $aEcology.$xHistory"}));
  struct Case {
    std::string item;
    std::int16_t result;
  };
  const std::vector<Case> cases = {
      {"245", 3},          {"500", 4},           {"245!", 4},        {"500!", 3},
      {"245/b", 3},        {"245/c", 4},         {"500/a", 5},       {"500/a!", 5},
      {"245/a!", 4},       {"245/a=The_title", 3}, {"245/a=title", 4}, {"245/a=*tit*", 3},
      {"245/a=The*", 3},   {"245/a=*le", 3},     {"500/a=x", 5},     {"245/c=x", 5},
      {"650/a={ecology}", 3}, {"650/a=Ecology", 4}, {"245/a!Smith", 3},
      {"000/06=a", 3},     {"000/06=z", 4},      {"008/35-37=eng", 3}, {"008/35-37=fre", 4},
      {"008/06=st", 3},    {"007/00=c", 3},      {"007/00-01=cr", 4}, {"006/00=a", 5},
      {"100:1=01", 3},     {"100:1=2", 4},       {"650:1=_", 3},     {"245:2=_", 4},     {"500:1=1", 5},
      {"<10:020>", 5},     {"<10:020>!", 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.item);
    EXPECT_EQ(Evaluate(v, c.item), c.result);
  }
}

TEST(MatchEvaluation, TheFieldsInvolvedDecideBeforeTheRecord) {
  Validator v;
  v->MarcRecordIn(Book({"245 10 $aThe title", "650  0 $aEcology", "650  0 $aHistory"}));
  const FieldInvolved history{"650", 4, " 0", 0, "\x1f" "aHistory"};
  // The second 650 would hold, but the one involved decides.
  EXPECT_EQ(Evaluate(v, "650/a=Ecology", {history}), 4);
  EXPECT_EQ(Evaluate(v, "650/a=History", {history}), 3);
  EXPECT_EQ(Evaluate(v, "650/b=x", {history}), 5);
  EXPECT_EQ(Evaluate(v, "650:2=1", {history}), 4);
  // An item that finds a field in the record adds it to the list.
  EXPECT_EQ(Evaluate(v, "245/a", {history}), 3);
  ASSERT_EQ(A::FieldsInvolved(*v).size(), 2u);
  EXPECT_EQ(A::FieldsInvolved(*v)[1].Tag, "245");
  // An entry that stands for no field is found by no item.
  EXPECT_EQ(Evaluate(v, "XXX", {{"", -1, "", 0, ""}}), 3);
  EXPECT_EQ(A::FieldsInvolved(*v).size(), 2u);
  EXPECT_EQ(A::FieldsInvolved(*v)[1].Tag, "001");
}

TEST(MatchEvaluation, AFixedSpanIsDecidedByTheFirstFieldLongEnough) {
  Validator v;
  v->MarcRecordIn(Book({"007 t", "007 cr", "007 co"}));
  EXPECT_EQ(Evaluate(v, "007/00-01=co"), 4);
  EXPECT_EQ(Evaluate(v, "007/01=o"), 3);
}

TEST(TestRules, AFailingLineReportsItsMessageForEachField) {
  Validator v;
  v.LoadRules(
      "[TestRules]\n"
      "1*=BDFMPSU 650 T 650/x AND 650/v 3:7 Subject lacks $x or $v\n"
      "2=BDFMPSU 650 T 650/x OR 650/a 3:7 Never\n"
      "3=BDFMPSU 245 T 246 5 No 246\n"
      "4=BDFMPSU 245 T 500/a! 5 Notes without $a\n"
      "5=BDFMPSU 245 T 500/a 5 No note with $a\n"
      "6=S 245 T 246 5 Serial only\n"
      "7=BDFMPSU 100! T 110 5:6 Main entry missing\n"
      "8=BDFMPSU 001! T 110 5:6 Never: the record has 001\n"
      "[OperatorCorrections]\n1=Add the subdivision\n");
  v->MarcRecordIn(Book({"245 10 $aThe title", "650  0 $aEcology$xHistory", "650  0 $aFishes"}));
  v->ValidateMarcRecord();
  EXPECT_THAT(Errors(*v),
              ElementsAre("7 100 0/0 5:6 Main entry missing", "3 245 0/0 5:5 No 246", "5 245 0/0 5:5 No note with $a",
                          "1 650 0/0 3:7 Subject lacks $x or $v [occurs 2 times] | Add the subdivision"));
}

TEST(TestRules, TheLastConnectorJoinsEveryItem) {
  Validator v;
  v.LoadRules("[TestRules]\n1=B 245 T 245 OR 100 AND 650 5 Needs all three\n2=B 245 T 100 OR 650 5 Never\n");
  v->MarcRecordIn(Book({"245 10 $aThe title", "650  0 $aFishes"}));
  v->ValidateMarcRecord();
  EXPECT_THAT(Errors(*v), ElementsAre("1 245 0/0 5:5 Needs all three"));
}

TEST(TestRules, RefinementsChooseTheLines) {
  Validator v;
  v.LoadRules(
      "[TestRules]\n"
      "1=B 650 AND 650:2=0 T 650/x 5 LCSH without $x\n"
      "2=B 650 AND 650:2=7 T 650/x 5 Never: not ind 7\n"
      "3=B 650 OR 651 OR 245 T 650/v 5 No $v\n"
      "4=B 650 OR 500/a OR 245 T 650/v 5 Never: first refinement has no result\n");
  v->MarcRecordIn(Book({"245 10 $aThe title", "650  0 $aFishes"}));
  v->ValidateMarcRecord();
  EXPECT_THAT(Errors(*v), ElementsAre("1 650 0/0 5:5 LCSH without $x", "3 650 0/0 5:5 No $v"));
}

TEST(ForceRules, PositionIndicatorAndSubfieldActionsChangeTheRecord) {
  Validator v;
  v.LoadRules(
      "[ForceRules]\n"
      "1=BDFMPSU 008 F 008/35-37=fre {4:5 Language set} 2 Wrong language\n"
      "2=BDFMPSU 245 F 245:2=4 2 Nonfiling\n"
      "3=BDFMPSU 650 F 650/x=History//Historie 2 Subdivision\n"
      "4=BDFMPSU 650 F 650/a=Fishes 2 Already so\n");
  const std::string record = Book({"245 10 $aThe title", "650  0 $aFishes$xHistory"});
  v->MarcRecordIn(record);
  EXPECT_TRUE(v->ValidateMarcRecord());
  EXPECT_TRUE(v->MarcRecordModified());
  // Without severities of their own the actions take the built-in changes'.
  EXPECT_THAT(Changes(*v), ElementsAre("1 008 35/3 4:5 Position 36 in 008 field changed",
                                       "2 245 1/0 1:1 Indicator 2 in 245 field changed to '4'",
                                       "3 650 0/0 1:1 Subfield $x  text in 650 field changed to 'Historie'"));
  EXPECT_THAT(Errors(*v), IsEmpty());
  marc::Utf8MarcRecordClass out(v.context);
  out.MarcRecordIn(v->MarcRecordOut());
  ASSERT_TRUE(out.FldFindFirst("008"));
  EXPECT_EQ(out.FldText().substr(35, 3), "fre");
  ASSERT_TRUE(out.FldFindFirst("245"));
  EXPECT_EQ(out.FldInd(), "14");
  ASSERT_TRUE(out.FldFindFirst("650"));
  EXPECT_EQ(out.FldText(), "\x1f" "aFishes\x1fxHistorie");
}

TEST(ForceRules, WithMakeNoChangeTheyAreReportedAsErrorsOnly) {
  Validator v;
  v.LoadRules(
      "[ForceRules]\n"
      "1=BDFMPSU 008 F 008/35-37=fre 2 Wrong language\n"
      "2=BDFMPSU 245 F 245:2=4 2 Nonfiling\n"
      "3=BDFMPSU 245 F 245:1=0\n"
      "4=BDFMPSU 650 F 650/a=Fishes 2 Already so\n");
  const std::string record = Book({"245 10 $aThe title", "650  0 $aFishes$xHistory"});
  v->MakeNoChange(true);
  v->MarcRecordIn(record);
  EXPECT_FALSE(v->ValidateMarcRecord());
  EXPECT_THAT(Changes(*v), IsEmpty());
  EXPECT_THAT(Errors(*v), ElementsAre("1 008 0/0 2:2 Wrong language", "2 245 0/0 2:2 Nonfiling"));
  EXPECT_EQ(v->MarcRecordOut(), OrvikRuleAccess::Record(*v).MarcRecordIn());
}

TEST(ForceRules, ALeaderRuleChangesTheLeaderOnce) {
  Validator v;
  v.LoadRules("[ForceRules]\n1=BDFMPSU 000 F 000/17=7\n");
  v->MarcRecordIn(Book({"245 10 $aThe title"}));
  EXPECT_TRUE(v->ValidateMarcRecord());
  EXPECT_THAT(Changes(*v), ElementsAre("1 000 17/1 0:0 Position 18 in 000 field changed"));
  EXPECT_EQ(A::Record(*v).Leader().substr(17, 1), "7");
}

TEST(ForceRules, APositionThatAlreadyHoldsTheValueChangesNothing) {
  Validator v;
  v.LoadRules("[ForceRules]\n1=BDFMPSU 008 F 008/35-37=eng\n");
  v->MarcRecordIn(Book({"245 10 $aThe title"}));
  EXPECT_FALSE(v->ValidateMarcRecord());
  EXPECT_THAT(Changes(*v), IsEmpty());
}

TEST(ForceRules, EveryLineOfARuleTestReachesTheField) {
  Validator v;
  v.LoadRules("[ForceRules]\n1=BDFMPSU 245 F 245:1=0\n2=BDFMPSU 245 F 245:2=4\n");
  v->MarcRecordIn(Book({"245 10 $aThe title", "245 10 $aAnother"}));
  v->ValidateMarcRecord();
  marc::Utf8MarcRecordClass out(v.context);
  out.MarcRecordIn(v->MarcRecordOut());
  ASSERT_TRUE(out.FldFindFirst("245"));
  EXPECT_EQ(out.FldInd(), "04");
  ASSERT_TRUE(out.FldFindNext("245"));
  EXPECT_EQ(out.FldInd(), "04");
}

TEST(ForceRules, ALineActsOnlyOnWhatItsOwnItemsMatched) {
  // The first line matches the 651 but not the 999, so it does not apply:
  // the second line, whose items name no 651, must not reach that field.
  Validator v;
  v.LoadRules(
      "[ForceRules]\n"
      "1=BDFMPSU 245 AND 651 AND 999 F 651:2=7\n"
      "2=BDFMPSU 245 F 651:2=4\n");
  v->MarcRecordIn(Book({"245 10 $aThe title", "651  0 $aOhio$vMaps."}));
  EXPECT_FALSE(v->ValidateMarcRecord());
  EXPECT_THAT(Changes(*v), IsEmpty());
  ASSERT_TRUE(A::Record(*v).FldFindFirst("651"));
  EXPECT_EQ(A::Record(*v).FldInd(), " 0");
}

TEST(ForceRules, ALineOfAnotherFormatEndsTheResumeAfterARestart) {
  // Line 2 adds a 590, then changes its primary and so restarts the rule
  // test. Line 1, of another format, is passed over and clears the place
  // line 2 would have resumed at: line 2 runs from its first action again.
  Validator v;
  v.LoadRules(
      "[ForceRules]\n"
      "1=M 245 F 245:2=9\n"
      "2=BDFMPSU 245 F <37:590,__,|aNote> AND 245:1=0\n");
  v->MarcRecordIn(Book({"245 10 $aThe title"}));
  EXPECT_TRUE(v->ValidateMarcRecord());
  marc::Utf8MarcRecordClass& r = A::Record(*v);
  ASSERT_TRUE(r.FldFindFirst("245"));
  EXPECT_EQ(r.FldInd(), "00");
  int notes = 0;
  for (bool ok = r.FldFindFirst("590"); ok; ok = r.FldFindNext("590")) ++notes;
  EXPECT_EQ(notes, 2);
}

TEST(ForceRules, TheFieldPassRestartsARuleTestOnlyOnce) {
  // Changing the indicator ends the primary's match. The first 650's
  // change restarts the rule test, which then ends before the line's
  // second action; the second 650's change restarts nothing, so the line
  // goes on to its second action.
  Validator v;
  v.LoadRules("[ForceRules]\n1=BDFMPSU 650:2=1 F 650:2=0 AND 650/a=Changed\n");
  v->MarcRecordIn(Book({"245 10 $aThe title", "650  1 $aCats.", "650  1 $aDogs."}));
  EXPECT_TRUE(v->ValidateMarcRecord());
  marc::Utf8MarcRecordClass out(v.context);
  out.MarcRecordIn(v->MarcRecordOut());
  ASSERT_TRUE(out.FldFindFirst("650"));
  EXPECT_EQ(out.FldInd(), " 0");
  EXPECT_EQ(out.FldText(), "\x1f" "aCats.");
  ASSERT_TRUE(out.FldFindNext("650"));
  EXPECT_EQ(out.FldInd(), " 0");
  EXPECT_EQ(out.FldText(), "\x1f" "aChanged");
}

TEST(ForceRules, AMarkLastsUntilItsLineEndsAndNoLaterLineSeesIt) {
  // The absent-tag pass reports every marked entry at each write-back:
  // line 3's second action changes nothing, yet its 651 is written back and
  // reported again. Line 4 starts without that mark: it reports only the
  // leader it changes.
  Validator v;
  v.LoadRules(
      "[ForceRules]\n"
      "3=BDFMPSU 100! AND 651 F 651:2=7 AND 651/a=Ohio {3 Marked}\n"
      "4=BDFMPSU 100! F 000/17=7 {4 Leader}\n");
  v->MarcRecordIn(Book({"245 10 $aThe title", "651  0 $aOhio"}));
  EXPECT_TRUE(v->ValidateMarcRecord());
  EXPECT_THAT(Changes(*v), ElementsAre("4 000 0/0 -1:4 Leader", "4 000 17/1 4:4 Position 18 in 000 field changed",
                                       "3 651 0/0 -1:3 Marked", "3 651 0/0 -1:3 Marked",
                                       "3 651 1/0 3:3 Indicator 2 in 651 field changed to '7'"));
}

TEST(ForceRules, TestLinesAmongThemAreReportedInEachPass) {
  Validator v;
  v.LoadRules(
      "[ForceRules]\n"
      "1=BDFMPSU 000 T 000/18=i 1:2 Not ISBD\n"
      "2=BDFMPSU 245 T 245/b 5:9 Title lacks its other title\n"
      "3=BDFMPSU 650 T 650/v\n"
      "4=BDFMPSU 100! T 245:1=0 2:2 Title added, no main entry\n");
  v->MarcRecordIn(Book({"245 10 $aThe title", "650  0 $aArt"}));
  EXPECT_FALSE(v->ValidateMarcRecord());
  EXPECT_THAT(Changes(*v), IsEmpty());
  EXPECT_THAT(Errors(*v), ElementsAre("1 000 0/0 1:2 Not ISBD", "4 100 0/0 2:2 Title added, no main entry",
                                      "2 245 0/0 5:9 Title lacks its other title",
                                      "3 650 0/0 0:0 No message for test #3"));
}

TEST(ForceRules, APositionActionFindsTheLeaderAndTheFirst008ItselfAndNothingElse) {
  struct Case {
    const char* name;
    std::vector<std::string> fields;
    std::vector<std::string> changes;
    std::string leader18;
    std::string fixed38;
  };
  const std::vector<Case> cases = {
      {"both found", {"008 " + std::string(run_testing::kBook008), "245 10 $aThe title"},
       {"1 000 18/1 1:1 Position 19 in 000 field changed", "2 008 38/1 1:1 Position 39 in 008 field changed"}, "i",
       "d"},
      {"no 008", {"245 10 $aThe title"}, {"1 000 18/1 1:1 Position 19 in 000 field changed"}, "i", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Validator v;
    // A rule of the 245 whose actions name the leader, the 008 and a 300
    // that none of its items found.
    v.LoadRules("[ForceRules]\n1=BDFMPSU 245 F 000/18=i 2:2\n2=BDFMPSU 245 F 008/38=d 2:2\n"
                "3=BDFMPSU 245 F 300/1=x 2:2\n");
    std::vector<std::string> fields = c.fields;
    fields.insert(fields.begin(), "001 77");
    v->MarcRecordIn(run_testing::BuildRecord(fields));
    v->ValidateMarcRecord();
    EXPECT_EQ(Changes(*v), c.changes);
    marc::Utf8MarcRecordClass out(v.context);
    out.MarcRecordIn(v->MarcRecordOut());
    EXPECT_EQ(out.Leader().substr(18, 1), c.leader18);
    if (!c.fixed38.empty()) {
      ASSERT_TRUE(out.FldFindFirst("008"));
      EXPECT_EQ(out.FldText().substr(38, 1), c.fixed38);
    }
    EXPECT_FALSE(out.FldFindFirst("300"));
  }
}

TEST(ForceRules, AnAbsentTagRuleChangesOnlyWhatItsItemsFound) {
  Validator v;
  v.LoadRules(
      "[ForceRules]\n"
      "1=BDFMPSU 650 F 650/a=Fish 2 Singular\n"
      "2=BDFMPSU 100! F 650:2=7 {3 Marked}\n"
      "3=BDFMPSU 100! AND 651 F 651:2=7 {3 Marked}\n");
  v->MarcRecordIn(Book({"245 10 $aThe title", "650  0 $aFishes", "651  0 $aOhio"}));
  EXPECT_TRUE(v->ValidateMarcRecord());
  marc::Utf8MarcRecordClass out(v.context);
  out.MarcRecordIn(v->MarcRecordOut());
  ASSERT_TRUE(out.FldFindFirst("001"));
  EXPECT_EQ(out.FldText(), "77");
  ASSERT_TRUE(out.FldFindFirst("650"));
  EXPECT_EQ(out.FldInd(), " 0");
  EXPECT_EQ(out.FldText(), "\x1f" "aFish");
  ASSERT_TRUE(out.FldFindFirst("651"));
  EXPECT_EQ(out.FldInd(), " 7");
  EXPECT_THAT(Changes(*v), ElementsAre("1 650 0/0 1:1 Subfield $a  text in 650 field changed to 'Fish'",
                                       "3 651 0/0 -1:3 Marked",
                                       "3 651 1/0 3:3 Indicator 2 in 651 field changed to '7'"));
}

}  // namespace
}  // namespace quillmend::validation
