#include "marc/utf8_marc_record.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "marc/record_test_util.h"

namespace quillmend::marc {
namespace {

using testing::BuildRecord;
using testing::Dollars;

std::vector<std::string> OrderOfTags(Utf8MarcRecordClass& r) {
  std::vector<std::string> tags;
  r.FldMoveTop();
  while (r.FldMoveNext(true)) tags.push_back(r.FldTag());
  return tags;
}

// A record object whose bibliographic field order is the built-in one.
void UseBibliographicOrder(Utf8MarcRecordClass& r) {
  r.SetDefaultFldOrderBib();
  r.NewRecord("a", "m");
}

TEST(RecordAdd, FieldIsCheckedAndCompleted) {
  const struct {
    const char* name;
    const char* tag;
    const char* ind;
    const char* text;
    bool force_indicators;
    const char* want_tag;  // "" when nothing is added
    const char* want_ind;
    const char* want_text;
  } cases[] = {
      {"two-character tag", "24", "10", "$aX", true, "", "", ""},
      {"four-character tag", "2450", "10", "$aX", true, "", "", ""},
      {"letter in tag", "24a", "10", "$aX", true, "", "", ""},
      {"control field drops indicators and leading code", "001", "10", "$aabc", true, "001", "", "abc"},
      {"one indicator, text without delimiter", "500", "1", "Note", true, "500", "1 ", "$aNote"},
      {"letter indicator blanked", "245", "1x", "$aT", true, "245", "1 ", "$aT"},
      {"letter indicator kept when not forced", "245", "1x", "$aT", false, "245", "1x", "$aT"},
      {"880 recognised by its own $6", "245", "10", "$6245-01$aT", true, "880", "10", "$6245-01$aT"},
      {"empty text has no subfields", "500", "  ", "", true, "500", "  ", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Utf8MarcRecordClass r;
    r.ForceInvalidIndicatorValues(c.force_indicators);
    r.NewRecord("a", "m");
    const int before = r.FldCount();
    r.FldAdd(c.tag, c.ind, Dollars(c.text));
    if (std::string(c.want_tag).empty()) {
      EXPECT_EQ(r.FldCount(), before);
      continue;
    }
    ASSERT_EQ(r.FldCount(), before + 1);
    EXPECT_EQ(r.FldPointer(), before) << "the new field is current";
    EXPECT_EQ(r.FldTag(), c.want_tag);
    EXPECT_EQ(r.FldInd(), c.want_ind);
    EXPECT_EQ(r.FldText(), Dollars(c.want_text));
    EXPECT_TRUE(r.FldChanged());
  }
}

TEST(RecordAdd, The008IsPaddedAndASecondOneChangesTheFirst) {
  Utf8MarcRecordClass r;
  r.MarcRecordIn(BuildRecord({"245 10 $aA title long enough to be a record"}));
  r.FldAdd("008", "", std::string(30, 'x'));
  EXPECT_EQ(r.FldText(), std::string(30, 'x') + std::string(10, ' '));
  const int count = r.FldCount();
  r.FldAdd("008", "", "abc");
  EXPECT_EQ(r.FldCount(), count);
  EXPECT_EQ(r.Get008Value(0, 5), "abcxx");
  r.FldAdd("008", "", std::string(41, 'y'));
  EXPECT_EQ(r.Get008Value(0, 3), "abc") << "over 40 characters changes nothing";

  Utf8MarcRecordClass h;
  h.NewRecord("y", "m");
  h.FldFindFirst("008");
  EXPECT_EQ(h.FldText().size(), 32u);
}

TEST(RecordAdd, An008AddedWhileTheOldOneIsDeletedIsKept) {
  Utf8MarcRecordClass r;
  r.NewRecord("a", "m");
  ASSERT_TRUE(r.FldFindFirst("008"));
  r.FldDelete();
  r.FldAdd("008", "", std::string(40, 'n'));
  EXPECT_EQ(r.Get008Value(0, 3), "nnn");
  const std::string out = r.MarcRecordOut();
  EXPECT_NE(out.find(std::string(40, 'n')), std::string::npos) << "the new 008 is written";
}

TEST(RecordAdd, FieldsArePlacedByTheirOrderKeys) {
  Utf8MarcRecordClass r;
  UseBibliographicOrder(r);
  r.FldAdd("650", " 0", "$aCats");
  r.FldAdd("100", "1 ", "$aSmith");
  EXPECT_TRUE(r.MarcRecordModified());
  r.FldAdd("245", "10", "$aTitle");
  EXPECT_EQ(OrderOfTags(r), (std::vector<std::string>{"005", "008", "100", "245", "650"}));
}

TEST(RecordAdd, EqualKeysKeepArrivalOrderUnlessForcedFirst) {
  Utf8MarcRecordClass r;
  UseBibliographicOrder(r);
  for (const char* text : {"$aone", "$atwo", "$athree"}) r.FldAdd("500", "  ", Dollars(text));
  r.FldAdd("500", "  ", Dollars("$afirst"), true);
  std::vector<std::string> notes;
  r.FldMoveTop();
  while (r.FldFindNext("500")) notes.push_back(r.FldText());
  EXPECT_EQ(notes, (std::vector<std::string>{Dollars("$afirst"), Dollars("$aone"), Dollars("$atwo"),
                                             Dollars("$athree")}));
}

TEST(RecordAdd, WithoutTheOrderTestAFieldStaysLastAndIsReported) {
  for (const bool make_no_change : {false, true}) {
    SCOPED_TRACE(make_no_change);
    Utf8MarcRecordClass r;
    UseBibliographicOrder(r);
    r.FldAdd("650", " 0", "$aCats");
    r.MakeNoChange(make_no_change);
    r.TestFieldOrder(make_no_change);
    r.MarcRecordIn(r.MarcRecordOut());  // fresh flags
    r.FldAdd("100", "1 ", "$aSmith");
    EXPECT_EQ(OrderOfTags(r).back(), "100");
    EXPECT_TRUE(r.FldsOutOfOrder());
    EXPECT_FALSE(r.MarcRecordModified());
  }
}

TEST(RecordAdd, LinkedFieldsArePaired) {
  Utf8MarcRecordClass r;
  UseBibliographicOrder(r);
  r.FldAdd("245", "10", Dollars("$6880-01$aTitle"));
  r.FldAdd("650", " 0", "$aCats");
  r.FldAdd("880", "10", Dollars("$6245-01$aVernacular"));
  EXPECT_EQ(OrderOfTags(r), (std::vector<std::string>{"005", "008", "245", "880", "650"}));

  Utf8MarcRecordClass other;  // the other way round: 245 goes before its 880
  UseBibliographicOrder(other);
  other.FldAdd("880", "10", Dollars("$6245-01$aVernacular"));
  other.FldAdd("245", "10", Dollars("$6880-01$aTitle"));
  EXPECT_EQ(OrderOfTags(other), (std::vector<std::string>{"005", "008", "245", "880"}));
  EXPECT_TRUE(other.MarcRecordModified());
}

TEST(RecordAdd, SubfieldRules) {
  Utf8MarcRecordClass r;
  r.NewRecord("a", "m");
  r.FldAdd("100", "1 ", Dollars("$aSmith$d1950-"));
  r.SfdAdd("6", "880-01");
  EXPECT_EQ(r.FldText(), Dollars("$6880-01$aSmith$d1950-")) << "a $6 goes first";
  r.SfdAdd(" ", "x");
  EXPECT_EQ(r.SfdCode(), "9");
  EXPECT_TRUE(r.MarcRecordModified());
  r.SfdAdd("b", "");
  EXPECT_EQ(r.FldText(), Dollars("$6880-01$aSmith$d1950-$9x")) << "an empty later subfield is not added";

  Utf8MarcRecordClass c;
  c.MarcRecordIn(BuildRecord({"001 old", "245 10 $aA title long enough to be a record"}));
  ASSERT_TRUE(c.FldFindFirst("001"));
  c.SfdAdd("", "new");
  EXPECT_EQ(c.FldText(), "new");
  EXPECT_TRUE(c.FldChanged());
  EXPECT_FALSE(c.MarcRecordModified()) << "a control field's missing code is no repair";
}

TEST(RecordAdd, SplittingTrimsOutside010AndDropsAnEmptyLastSubfield) {
  Utf8MarcRecordClass r;
  r.NewRecord("a", "m");
  r.FldAdd("245", "10", Dollars("$aTitle   $b "));
  EXPECT_EQ(r.FldText(), Dollars("$aTitle"));
  r.FldAdd("245", "10", Dollars("$aA$b$cC"));
  EXPECT_EQ(r.FldText(), Dollars("$aA$cC"));
  r.FldAdd("010", "  ", Dollars("$a   85012345 "));
  EXPECT_EQ(r.FldText(), Dollars("$a   85012345 "));
}

TEST(RecordAdd, ComparisonFormsAreStoredWithTheSubfield) {
  Utf8MarcRecordClass r;
  r.NewRecord("a", "m");
  r.FldAdd("100", "1 ", Dollars("$aSmith, John"));
  ASSERT_TRUE(r.SfdFindFirst("a"));
  EXPECT_EQ(r.SfdNorm(), r.NormString("Smith, John", true, "V"));
  EXPECT_NE(r.SfdNormNaco(), "");
}

TEST(RecordAdd, DuplicateOclcNumberMarksTheReceivingFieldDeleted) {
  Utf8MarcRecordClass r;
  r.RemoveDuplicateOclcNumbers(true);
  r.NewRecord("a", "m");
  r.FldAdd("035", "  ", Dollars("$a(OCoLC)123"));
  const int first = r.FldPointer();
  r.FldFindFirst("245", "anything");  // a remembered prefix must not hide the duplicate
  r.FldAdd("035", "  ", Dollars("$aocm00000123"));
  EXPECT_TRUE(r.FldDeleted());
  EXPECT_EQ(r.FldText(), Dollars("$a(OCoLC)ocm123")) << "the normalised number";
  r.FldPointer(first);
  EXPECT_FALSE(r.FldDeleted());
  r.FldAdd("035", "  ", Dollars("$a(DLC)123"));
  EXPECT_FALSE(r.FldDeleted()) << "not an OCLC number";
}

TEST(RecordAdd, SubfieldsFollowTheTagsPattern) {
  Utf8MarcRecordClass r;
  r.NewRecord("a", "m");
  r.FldAdd("245", "10", Dollars("$bsubtitle$aTitle"));
  EXPECT_EQ(r.FldText(), Dollars("$aTitle$bsubtitle"));
  EXPECT_TRUE(r.SfdOrderChanged());
  EXPECT_EQ(r.FldsWithSfdsOutOfOrder(), " 245");

  Utf8MarcRecordClass off;
  off.TestSubfieldOrder(false);
  off.NewRecord("a", "m");
  off.FldAdd("245", "10", Dollars("$bsubtitle$aTitle"));
  off.FldAdd("245", "10", Dollars("$bother$aTitle"));
  EXPECT_EQ(off.FldText(), Dollars("$bother$aTitle"));
  EXPECT_TRUE(off.SubfieldsOutOfOrder());
  EXPECT_EQ(off.FldsWithSfdsOutOfOrder(), " 245") << "each tag listed once";
}

}  // namespace
}  // namespace quillmend::marc
