// Record structure tests: empty subfields, leading subfields, blank codes.
#include "marc/utf8_marc_record.h"

#include <string>

#include <gtest/gtest.h>

#include "marc/record_test_util.h"

namespace quillmend::marc {
namespace {

using testing::BuildRecord;
using testing::Dollars;

constexpr std::string_view kAuthLeader = "00000nz  a2200000n  4500";
constexpr std::string_view kHoldLeader = "00000ny  a2200000n  4500";

TEST(RecordTests, EmptySubfieldsAreFoundInTheListedFieldsAndTheCursorStays) {
  Utf8MarcRecordClass rec;
  rec.MarcRecordIn(BuildRecord({"001 x", "100 1  $aName$d--", "245 10 $aTitle$b...", "650  0 $a$x--"}));
  rec.FldFindFirst("245");
  rec.SfdFindFirst("b");
  const int field = rec.FldPointer();
  const int subfield = rec.SfdPointer();
  std::string lines;
  EXPECT_TRUE(rec.TestRecordForEmptySubfields(lines));
  EXPECT_EQ(lines, "100 $d normalizes to nothing\r\n245 $b normalizes to nothing\r\n"
                   "650 $a normalizes to nothing\r\n650 $x normalizes to nothing");
  EXPECT_EQ(rec.FldPointer(), field);
  EXPECT_EQ(rec.SfdPointer(), subfield);

  rec.FieldsToTestForEmptySubfieldsBib("650 700");
  EXPECT_TRUE(rec.TestRecordForEmptySubfields(lines));
  EXPECT_EQ(lines, "650 $a normalizes to nothing\r\n650 $x normalizes to nothing");
  // The authority list does not govern a bibliographic record.
  rec.FieldsToTestForEmptySubfieldsBib("*");
  rec.FieldsToTestForEmptySubfieldsAuth("100");
  EXPECT_TRUE(rec.TestRecordForEmptySubfields(lines));
  EXPECT_NE(lines.find("245"), std::string::npos);

  rec.FldAdd("500", "  ", "");  // a variable field without subfields
  EXPECT_TRUE(rec.TestRecordForEmptySubfields(lines));
  EXPECT_NE(lines.find("500 $ normalizes to nothing"), std::string::npos);
}

TEST(RecordTests, TagListsReadStarWhenEmpty) {
  Utf8MarcRecordClass rec;
  EXPECT_EQ(rec.FieldsToTestForEmptySubfieldsHold(), "*");
  rec.FieldsToTestForEmptySubfieldsHold("852");
  EXPECT_EQ(rec.FieldsToTestForEmptySubfieldsHold(), "852");
  rec.FieldsToTestForEmptySubfieldsHold("*");
  EXPECT_EQ(rec.FieldsToTestForEmptySubfieldsHold(), "*");
}

TEST(RecordTests, LeadingSubfieldFollowsTheTagsRule) {
  struct Case {
    std::string_view leader;
    const char* field;
    const char* line;  // "" = passes
  } const cases[] = {
      {testing::kBibLeader, "700 1  $iContains:$aName", ""},
      {testing::kBibLeader, "650  0 $6880-01$aTopic", ""},
      {testing::kBibLeader, "650  0 $xSub$aTopic", "650 began with unexpected subfield $x"},
      {testing::kBibLeader, "100 1  $qFull", "100 began with unexpected subfield $q"},
      {testing::kBibLeader, "700 1  $6880-02$xSub$aName", "700 began with unexpected subfield $x"},
      {testing::kBibLeader, "500    $xNot tested", ""},
      {kAuthLeader, "180    $xGeneral", ""},
      {kAuthLeader, "185    $aForm", "185 began with unexpected subfield $a"},
      {kAuthLeader, "410 2  $wa$aBody", ""},
      {kAuthLeader, "110 2  $wa$aBody", "110 began with unexpected subfield $w"},
      {kHoldLeader, "100 1  $qHoldings are not tested", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.field);
    Utf8MarcRecordClass rec;
    rec.MarcRecordIn(BuildRecord({"001 x", c.field}, c.leader));
    std::string lines = "stale";
    EXPECT_EQ(rec.TestRecordForLeadingSubfield(lines), *c.line != '\0');
    EXPECT_EQ(lines, c.line);
  }
}

TEST(RecordTests, DirectoryTestsSeeTheRecordAsLoaded) {
  Utf8MarcRecordClass rec;
  rec.MarcRecordIn(BuildRecord({"001 a$ b", "245 10 $xT$ one$ two", "650  0 $aTopic"}));
  std::string lines;
  EXPECT_TRUE(rec.TestRecordForBlankSubfieldCodes(lines));
  EXPECT_EQ(lines, "245 has 'blank' subfield");
  EXPECT_TRUE(rec.TestRecordForLeadingSubfield(lines));
  EXPECT_EQ(lines, "245 began with unexpected subfield $x");

  rec.FldFindFirst("245");
  rec.FldText(Dollars("$aTitle"));  // an edit is not seen
  EXPECT_TRUE(rec.TestRecordForLeadingSubfield(lines));

  Utf8MarcRecordClass built;  // no load: nothing to test
  built.NewRecord("a", "m");
  built.FldAdd("245", "10", Dollars("$x$ y"));
  EXPECT_FALSE(built.TestRecordForBlankSubfieldCodes(lines));
  EXPECT_FALSE(built.TestRecordForLeadingSubfield(lines));
  EXPECT_EQ(lines, "");
}

}  // namespace
}  // namespace quillmend::marc
