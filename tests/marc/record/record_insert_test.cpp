// Inserting fields next to the current field, within what field order allows.
#include "marc/utf8_marc_record.h"

#include <string>

#include <gtest/gtest.h>

#include "marc/record_test_util.h"

namespace quillmend::marc {
namespace {

using testing::Dollars;
using testing::Show;

// "tag text" of each undeleted field in field order, joined by " | ".
std::string Walk(Utf8MarcRecordClass& rec) {
  // The walk moves the current field, so its place is kept and put back; the tests go on to read
  // the inserted field after calling this.
  const int saved = rec.FldPointer();
  std::string out;
  for (bool ok = rec.FldMoveFirst(); ok; ok = rec.FldMoveNext()) {
    if (!out.empty()) out += " | ";
    out += rec.FldTag();
    // Control fields give their tag alone: the 005 and 008 made by NewRecord hold the current
    // date, which no fixed expectation could match.
    if (!rec.FldIsControl()) out += " " + Show(rec.FldText());
  }
  rec.FldPointer(saved);
  return out;
}

// A bibliographic record under the built-in order: 005 008 245 650 650.
class InsertTest : public ::testing::Test {
 protected:
  // The order is set before any field is added, so that the adds are placed by it. NewRecord
  // supplies the 005 and 008.
  void SetUp() override {
    rec_.SetDefaultFldOrderBib();
    rec_.NewRecord("a", "m");
    rec_.FldAdd("245", "10", Dollars("$aTitle"));
    rec_.FldAdd("650", " 0", Dollars("$aFirst"));
    // FldAdd leaves the new field current, so this is the place of the first 650.
    first650_ = rec_.FldPointer();
    rec_.FldAdd("650", " 0", Dollars("$aSecond"));
  }
  Utf8MarcRecordClass rec_;
  int first650_ = -1;
};

TEST_F(InsertTest, AfterPlacesBesideTheCurrentFieldWhenTheKeyAllows) {
  rec_.FldPointer(first650_);
  rec_.FldInsertAfter("650", " 0", Dollars("$aBetween"));  // equal keys: a tie is allowed
  EXPECT_EQ(Walk(rec_), "005 | 008 | 245 $aTitle | 650 $aFirst | 650 $aBetween | 650 $aSecond");
  EXPECT_EQ(rec_.FldText(), Dollars("$aBetween"));
  EXPECT_TRUE(rec_.FldChanged());

  rec_.FldMoveLast();
  rec_.FldInsertAfter("700", "1 ", Dollars("$aLast"));  // after the tail: the new tail
  EXPECT_EQ(rec_.FldNextTag(), "");
  EXPECT_EQ(rec_.FldPrevTag(), "650");

  // The text has no delimiter, so it becomes the $a of the new field.
  rec_.FldInsertAfter("100", "1 ", "Author");  // belongs earlier: placed by key
  EXPECT_EQ(Walk(rec_), "005 | 008 | 100 $aAuthor | 245 $aTitle | 650 $aFirst | 650 $aBetween | "
                        "650 $aSecond | 700 $aLast");
  EXPECT_EQ(rec_.FldTag(), "100");
}

TEST_F(InsertTest, BeforePlacesBesideTheCurrentFieldWhenTheKeyAllows) {
  rec_.FldFindFirst("245");
  rec_.FldInsertBefore("100", "1 ", Dollars("$aAuthor"));  // between 008 and 245
  EXPECT_EQ(rec_.FldPrevTag(), "008");
  EXPECT_EQ(rec_.FldNextTag(), "245");

  rec_.FldMoveFirst();
  rec_.FldInsertBefore("001", "", Dollars("$aocm123"));  // the new head, code dropped
  EXPECT_EQ(rec_.FldPrevTag(), "");
  EXPECT_EQ(rec_.FldText(), "ocm123");

  rec_.FldFindFirst("245");
  // Standing before 245 would break the order, so the 500 goes to its own place instead. The empty
  // indicators become two blanks.
  rec_.FldInsertBefore("500", "", Dollars("$aNote"));  // after 245 by key
  EXPECT_EQ(Walk(rec_), "001 | 005 | 008 | 100 $aAuthor | 245 $aTitle | 500 $aNote | "
                        "650 $aFirst | 650 $aSecond");
  EXPECT_EQ(rec_.FldInd(), "  ");
}

TEST_F(InsertTest, WithoutCurrentFieldTheLastFieldServes) {
  // A pointer of -1 leaves no field current.
  rec_.FldPointer(-1);
  // The 600 is expected between two 650s, which an order strictly by tag number would not allow.
  rec_.FldInsertBefore("600", "10", Dollars("$aPerson"));
  EXPECT_EQ(rec_.FldNextTag(), "650");
  EXPECT_EQ(rec_.FldPrevTag(), "650");  // before the last 650, after the first
  rec_.FldPointer(-1);
  rec_.FldInsertAfter("830", " 0", "");
  EXPECT_EQ(rec_.FldNextTag(), "");
  EXPECT_EQ(rec_.FldText(), "");
}

TEST_F(InsertTest, RefusedCallsChangeNothing) {
  const int count = rec_.FldCount();
  const std::string before = Walk(rec_);
  // A short tag, a tag with a letter, a single indicator and a letter as indicator. The refusal is
  // silent, so only the count and the walk can show it.
  for (const auto& [tag, ind] : {std::pair{"24", "10"}, std::pair{"24a", "10"},
                                std::pair{"500", "1"}, std::pair{"500", "1a"}}) {
    SCOPED_TRACE(std::string(tag) + "/" + ind);
    rec_.FldInsertAfter(tag, ind, Dollars("$aX"));
    rec_.FldInsertBefore(tag, ind, Dollars("$aX"));
    EXPECT_EQ(rec_.FldCount(), count);
  }
  EXPECT_EQ(Walk(rec_), before);
}

TEST_F(InsertTest, SecondFixedFieldRewritesTheFirst) {
  const int count = rec_.FldCount();
  const std::string new008 = "970101s1997    xxu           000 0 eng d";
  rec_.FldFindFirst("650");
  // The current field is a 650, yet no second 008 may appear after it: the count stays and the new
  // text is read back from the one 008.
  rec_.FldInsertAfter("008", "", new008);
  EXPECT_EQ(rec_.FldCount(), count);
  EXPECT_EQ(rec_.Get008Value(0, 40), new008);
}

TEST(RecordInsert, FirstFixedFieldOutOfPlaceIsAddedByKey) {
  Utf8MarcRecordClass rec;
  rec.SetDefaultFldOrderBib();
  rec.NewRecord("a", "m");
  rec.FldFindFirst("008");
  // With the 008 deleted there is none left to rewrite, so the insert has to make a field, and its
  // key puts it before 245 although a 650 is current.
  rec.FldDelete();
  rec.FldAdd("245", "10", Dollars("$aTitle"));
  rec.FldAdd("650", " 0", Dollars("$aSubject"));
  rec.FldInsertAfter("008", "", "970101s1997    xxu           000 0 eng d");
  EXPECT_EQ(rec.FldNextTag(), "245");
  EXPECT_EQ(rec.Get008Value(0, 6), "970101");
}

TEST(RecordInsert, EmptyRecordAddsThroughFldAdd) {
  Utf8MarcRecordClass rec;
  // Without NewRecord there is no field at all to stand beside, so neither the current nor the
  // last field can serve.
  rec.FldInsertBefore("245", "10", "Title");
  EXPECT_EQ(rec.FldCount(), 1);
  EXPECT_EQ(Show(rec.FldText()), "$aTitle");
}

}  // namespace
}  // namespace quillmend::marc
