/*
 * Checks what surrounds the individual routines: which numbers reach a routine under SpecialTest
 * and SpecialForce, what a call resets before it starts, and how coded value lists and extra error
 * texts are kept. Single calls go through RunCases. Where state must carry from one call to the
 * next, the test holds one validator and uses Call, which sets number, argument and digestion
 * before choosing the entry point. Raised turns a ComponentError into text so that number, source
 * and wording are compared together.
 */
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common/component_error.h"
#include "validation/special_test_util.h"

namespace quillmend::validation {
namespace {

using special_testing::RunCases;

// A digestion still at 0 shows that the argument was never read, which is stronger than seeing no
// change. The row with -21 makes sure the sign is not dropped, since 21 with the same argument
// would strip the brackets.
TEST(SpecialDispatch, NumbersWithoutARoutineOfTheKindDoNothing) {
  // Each row would change or answer something under the other entry point.
  RunCases({
      {.name = "force-only 18 as a test", .record = {"440  0 $aSeries"}, .involved = "440", .number = 18,
       .argument = "440,490", .digestion = 0},
      {.name = "force-only 27 as a test", .record = {"500    $aNote"}, .involved = "500", .number = 27,
       .argument = "500", .digestion = 0},
      {.name = "force-only 37 as a test", .record = {"245 10 $aTitle"}, .involved = "245", .number = 37,
       .argument = "245,|cby", .record_after = "245 10 $aTitle"},
      {.name = "test-only 1 as a force", .record = {"245 10 $aTitle"}, .involved = "245", .number = 1,
       .argument = "245/0,T", .force = true, .digestion = 0},
      {.name = "test-only 6 as a force", .record = {"245 10 $aTitle"}, .involved = "245", .number = 6,
       .argument = "245/a,T", .force = true, .digestion = 0},
      {.name = "test-only 14 as a force", .record = {"245 10 $aTitle"}, .number = 14, .argument = "245,=,1",
       .force = true, .digestion = 0},
      {.name = "test-only 38 as a force", .record = {"245 10 $aTitle"}, .number = 38, .argument = "245/0,245/0,=",
       .force = true},
      {.name = "zero", .record = {"245 10 $a[Title]"}, .involved = "245", .number = 0, .argument = "245,[]"},
      {.name = "negative", .record = {"245 10 $a[Title]"}, .involved = "245", .number = -21, .argument = "245,[]",
       .force = true},
      {.name = "unlisted", .record = {"245 10 $a[Title]"}, .involved = "245", .number = 3, .argument = "245,[]"},
      {.name = "past the last", .record = {"245 10 $a[Title]"}, .involved = "245", .number = 54,
       .argument = "245,[]", .force = true},
  });
}

// The same number means opposite things under the two entry points: the test asks whether wrappers
// are there, as number 21 does, and the force puts them on, turning $hvideo into $h[video].
TEST(SpecialDispatch, Number22TestsAs21AndForcesItsOwnWay) {
  RunCases({
      {.name = "test 22 is test 21", .record = {"245 10 $a[Title]"}, .involved = "245", .number = 22,
       .argument = "245,[]", .result = 3, .digestion = 1},
      {.name = "force 22 adds", .record = {"245 10 $aTitle$hvideo"}, .involved = "245", .number = 22,
       .argument = "245/h,[]", .force = true, .change = "245 Wrapper characters added to 245/h",
       .after = "245 10 1 $aTitle$h[video]"},
  });
}

// Runs one call of number `n` with `argument` on the validator's record and
// its fields involved, the digestion starting at 0.
void Call(OrvikClassUtf8& o, std::int16_t n, std::string_view argument, bool force) {
  // Number, argument and digestion have to be in place before the entry point runs, because
  // SpecialForce and SpecialTest take no arguments here.
  o.MatchSpecType(n);
  o.MatchSpecCode(argument);
  o.MatchSpecDigestion(0);
  force ? o.SpecialForce() : o.SpecialTest();
}

// The order of the calls matters, since each one leaves something behind that the next must clear.
// The first sets a change and the modified flag, the second writes no change line, the third
// leaves an error with its tag and severity, and the last must find all of that gone.
TEST(SpecialDispatch, EveryCallStartsFromTheResetButTheChangeTagStays) {
  run_testing::Validator v;
  OrvikClassUtf8& o = *v;
  o.MarcRecordIn(marc::testing::BuildRecord({"400 10 $aHis,$tWorks", "500    $aNote"}));
  OrvikSpecialAccess::Involved(o) = special_testing::InvolvedOf(o, "400 500");
  Call(o, 27, "500", true);
  EXPECT_EQ(o.DllChangeMessageTag(), "500");
  EXPECT_TRUE(o.RecordModified());
  Call(o, 27, "400/v", true);  // nothing to delete: no line, so no tag
  EXPECT_EQ(o.DllChangeMessageText(), "");
  // The tag still belongs to the first call, so an empty change text, and not the tag, tells that
  // this call changed nothing.
  EXPECT_EQ(o.DllChangeMessageTag(), "500");
  Call(o, 32, "400", false);
  EXPECT_EQ(o.TestResult(), 4);
  EXPECT_EQ(o.DllErrorMessageTag(), "400");
  EXPECT_EQ(o.DllErrorMessageSeverityCode1(), 5);
  EXPECT_EQ(o.DllChangeMessageText(), "");
  // The flag was true after the deletion by the first call; it describes the latest call and not
  // the whole life of the record.
  EXPECT_FALSE(o.RecordModified());
  // Test 1 on a field not involved: no result, and nothing of the calls
  // before but the change tag.
  Call(o, 1, "245/0,a", false);
  EXPECT_EQ(o.TestResult(), 5);
  EXPECT_EQ(o.DllErrorMessageText(), "");
  EXPECT_EQ(o.DllErrorMessageTag(), "");
  EXPECT_EQ(o.DllErrorMessageSeverityCode1(), 0);
  EXPECT_EQ(o.DllErrorMessageSeverityCode2(), 0);
  EXPECT_EQ(o.DllChangeMessageTag(), "500");
  EXPECT_EQ(o.ExtraErrorInfoCount(), 0);
}

TEST(SpecialDispatch, NoCurrentFieldStaysNone) {
  run_testing::Validator v;
  OrvikClassUtf8& o = *v;
  o.MarcRecordIn(marc::testing::BuildRecord({"100 1  $aSmith", "110 2  $aBody"}));
  marc::Utf8MarcRecordClass& record = OrvikSpecialAccess::Record(o);
  // A pointer of -1 means no current field. Number 14 has to move through the fields to count the
  // 100 and the 110, and must put the pointer back to -1 afterwards.
  record.FldPointer(-1);
  Call(o, 14, "1XX,=,2", false);  // walks the record
  EXPECT_EQ(o.TestResult(), 3);
  EXPECT_EQ(record.FldPointer(), -1);
}

// The error raised: number, source and text.
std::string Raised(const std::function<void()>& call) {
  // Other exception types are not caught and fail the test by themselves. A call that raises
  // nothing returns "nothing", which no expected message equals.
  try {
    call();
  } catch (const ComponentError& e) {
    return std::to_string(e.Number()) + " " + e.Source() + " " + e.Text();
  }
  return "nothing";
}

// Values belong to the entry last made by CodedValueNew, so setting a list or type before the
// first one raises an error. Types 0 and 3 are refused. With no extra texts stored even number 0
// is out of range.
TEST(SpecialInterface, CodedValuesAndExtraTextsRefuseWhatTheyCannotTake) {
  run_testing::Validator v;
  OrvikClassUtf8& o = *v;
  EXPECT_EQ(Raised([&] { o.CodedValueList("*eng*"); }),
            "380 OrvikDLL Cannot set CodedValueList without first invoking CodedValueAdd");
  EXPECT_EQ(Raised([&] { o.CodedValueType(1); }),
            "380 OrvikDLL Cannot set CodedValueType without first invoking CodedValueAdd");
  o.CodedValueNew();
  o.CodedValueType(2);
  EXPECT_EQ(Raised([&] { o.CodedValueType(3); }), "380 OrvikDLL Invalid value for CodedValueType property");
  EXPECT_EQ(Raised([&] { o.CodedValueType(0); }), "380 OrvikDLL Invalid value for CodedValueType property");
  EXPECT_EQ(OrvikSpecialAccess::CodedValueType(o, 0), 2) << "a refused value changes nothing";
  for (int i = 0; i < 5; ++i) o.CodedValueNew();
  EXPECT_EQ(OrvikSpecialAccess::CodedValueCount(o), 6u);

  EXPECT_EQ(o.ExtraErrorInfoCount(), 0);
  EXPECT_EQ(Raised([&] { o.ExtraErrorInfoText(); }),
            "380 OrvikDLL Invalid value for ExtraErrorInfoNumber property in ExtraErrorInfoText call");
  EXPECT_EQ(Raised([&] { o.ExtraErrorInfoNumber(0); }), "380 OrvikDLL Invalid value for ExtraErrorInfoNumber property");
  EXPECT_EQ(Raised([&] { o.ExtraErrorInfoNumber(-1); }),
            "380 OrvikDLL Invalid value for ExtraErrorInfoNumber property");
}

// A code counts when a star closes it, as eng does in the first list; fre is followed by a plus
// sign and is not accepted, nor is the fragment en. The second list has the same type, so its spa
// is not found.
TEST(SpecialInterface, OnlyTheFirstListOfATypeIsConsulted) {
  run_testing::Validator v;
  OrvikClassUtf8& o = *v;
  o.CodedValueNew();
  o.CodedValueType(1);
  o.CodedValueList("*eng*fre+ger^");
  o.CodedValueNew();
  o.CodedValueType(1);
  o.CodedValueList("*spa*");
  EXPECT_TRUE(OrvikSpecialAccess::CodedValueIsListed(o, 1, "eng"));
  EXPECT_FALSE(OrvikSpecialAccess::CodedValueIsListed(o, 1, "fre")) << "obsolete codes are not valid";
  EXPECT_FALSE(OrvikSpecialAccess::CodedValueIsListed(o, 1, "spa"));
  EXPECT_FALSE(OrvikSpecialAccess::CodedValueIsListed(o, 1, "en"));
  EXPECT_FALSE(OrvikSpecialAccess::CodedValueIsListed(o, 2, "eng"));
}

// The numbers are zero-based: with two texts, 1 selects the second and 2 is refused.
TEST(SpecialInterface, ExtraTextsFillTheMessagesPlacesInTurn) {
  run_testing::Validator v;
  OrvikClassUtf8& o = *v;
  using A = OrvikSpecialAccess;
  A::AddExtraErrorInfo(o, "020");
  A::AddExtraErrorInfo(o, "0-306-40615-2");
  EXPECT_EQ(o.ExtraErrorInfoCount(), 2);
  o.ExtraErrorInfoNumber(1);
  EXPECT_EQ(o.ExtraErrorInfoText(), "0-306-40615-2");
  EXPECT_EQ(Raised([&] { o.ExtraErrorInfoNumber(2); }), "380 OrvikDLL Invalid value for ExtraErrorInfoNumber property");
  EXPECT_EQ(o.ExtraErrorInfoNumber(), 1) << "a refused number changes nothing";
  EXPECT_EQ(A::ExpandExtraErrorInfo(o, "Bad %% in %% field"), "Bad 020 in 0-306-40615-2 field");
  EXPECT_EQ(o.ExtraErrorInfoCount(), 0) << "filling uses the texts up";
  EXPECT_EQ(A::ExpandExtraErrorInfo(o, "Bad %%"), "Bad %%") << "no texts, no filling";

  A::AddExtraErrorInfo(o, "one");
  EXPECT_EQ(A::ExpandExtraErrorInfo(o, "%% and %%"), "one and %%") << "a place without a text stays";
  // A text holding "%%" is not filled by the next one.
  A::AddExtraErrorInfo(o, "50%%");
  A::AddExtraErrorInfo(o, "two");
  // Scanning the result again from the start would give "50two then %%", so filling has to go on
  // behind the text just put in.
  EXPECT_EQ(A::ExpandExtraErrorInfo(o, "%% then %%"), "50%% then two");
}

}  // namespace
}  // namespace quillmend::validation
