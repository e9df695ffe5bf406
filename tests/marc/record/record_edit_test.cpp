/*
 * Checks the calls that change a record: replacing a field's tag, indicators or text, shifting
 * fields, and inserting, changing, deleting and shifting subfields. Tests build or load a record,
 * aim the cursor, run the edit and compare the resulting text. Setters act on the current field or
 * subfield, so the moves and finds before an edit are part of the setup. Indexes matter too: an
 * edit in place keeps the field's index, while one that re-adds the field leaves the old entry
 * behind, marked deleted.
 */
#include "marc/utf8_marc_record.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "marc/record_test_util.h"

namespace quillmend::marc {
namespace {

using testing::Dollars;

// A new bibliographic record with the built-in field order: 005, 008, 245,
// the given field (current) and a 520 sorting with the 5XX fields.
void StartWith(Utf8MarcRecordClass& r, const char* tag, const char* ind, const char* text) {
  // The order is chosen first so that it is in force when the fields below are added.
  r.SetDefaultFldOrderBib();
  r.NewRecord("a", "m");
  r.FldAdd("245", "10", Dollars("$aTitle"));
  r.FldAdd(tag, ind, Dollars(text));
  // FldAdd makes the added field current, so this index is saved and restored once the 520 is in.
  // An index keeps naming the same entry when other fields arrive.
  const int field = r.FldPointer();
  r.FldAdd("520", "  ", Dollars("$aSummary"));
  r.FldPointer(field);
}

TEST(RecordEdit, ReplacementRules) {
  struct Case {
    const char* name;
    const char* tag;
    const char* ind;
    const char* text;
    // When set, the run of digit-coded subfields at the front of the old text survives a
    // replacement. With $6880-01$3 1$aOld$5 x replaced by $aNew, $6 and $3 are kept, $a ends the
    // run and $5 goes with the old text, which gives $6880-01$31$aNew.
    bool preserve_numeric;
    enum Op { kChange, kReset, kTag, kText, kInd } op;
    const char* arg_tag;
    const char* arg_ind;
    const char* arg_text;
    const char* want_tag;
    const char* want_ind;
    const char* want_text;
    // True when the edit rebuilds the entry in place, false when the field is added again under a
    // new index.
    bool same_index;
  };
  // An unchanged tag does not imply an unchanged index. An empty tag given to FldChange discards
  // the new indicators and text too, yet the field is re-added with its old values. An invalid tag
  // such as 5x0 or 50 leaves the entry where it was.
  const Case cases[] = {
      {"same key rebuilds in place", "500", "  ", "$aOld", false, Case::kText, "", "", "$aNew", "500",
       "  ", "$aNew", true},
      {"text without delimiter becomes $a", "500", "  ", "$aOld", false, Case::kChange, "500", "  ",
       "Plain", "500", "  ", "$aPlain", true},
      {"FldReset does the same", "500", "  ", "$aOld", false, Case::kReset, "500", "  ", "Plain", "500",
       "  ", "$aPlain", true},
      {"tag sorting elsewhere re-adds the field", "500", "  ", "$aNote", false, Case::kTag, "100", "",
       "", "100", "  ", "$aNote", false},
      {"invalid tag keeps the field as it was", "500", "  ", "$aNote", false, Case::kTag, "5x0", "", "",
       "500", "  ", "$aNote", true},
      {"invalid tag through FldChange too", "500", "  ", "$aNote", false, Case::kChange, "50", "  ",
       "$aOther", "500", "  ", "$aNote", true},
      {"empty tag keeps the field's own values", "500", "  ", "$aNote", false, Case::kChange, "", "9 ",
       "$aOther", "500", "  ", "$aNote", false},
      {"in-place indicator keeps a letter", "500", "  ", "$aNote", false, Case::kInd, "", "0x", "", "500",
       "0x", "$aNote", true},
      {"leading numeric subfields carried", "500", "  ", "$6880-01$3 1$aOld$5 x", true, Case::kChange,
       "500", "  ", "$aNew", "500", "  ", "$6880-01$31$aNew", true},
      {"carried before the $a put in front", "500", "  ", "$3 1$aOld", true, Case::kChange, "500", "  ",
       "New", "500", "  ", "$31$aNew", true},
      {"carried also when re-added", "500", "  ", "$3 1$aOld", true, Case::kChange, "650", " 0", "New",
       "650", " 0", "$31$aNew", false},
      // A control field's text is no subfield to carry.
      {"a control field's text replaced whole", "001", "", "ocm1", true, Case::kText, "", "", "ocm2", "001", "",
       "ocm2", true},
      {"none carried into a control field", "500", "  ", "$31$aOld", true, Case::kChange, "001", "", "ocm2",
       "001", "", "ocm2", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Utf8MarcRecordClass r;
    r.PreserveLeadingNumericSubfields(c.preserve_numeric);
    StartWith(r, c.tag, c.ind, c.text);
    const int index = r.FldPointer();
    switch (c.op) {
      case Case::kChange: r.FldChange(c.arg_tag, c.arg_ind, Dollars(c.arg_text)); break;
      case Case::kReset: r.FldReset(c.arg_tag, c.arg_ind, Dollars(c.arg_text)); break;
      case Case::kTag: r.FldTag(c.arg_tag); break;
      case Case::kText: r.FldText(Dollars(c.arg_text)); break;
      case Case::kInd: r.FldInd(c.arg_ind); break;
    }
    EXPECT_EQ(r.FldPointer() == index, c.same_index);
    EXPECT_FALSE(r.FldDeleted());
    EXPECT_EQ(r.FldTag(), c.want_tag);
    EXPECT_EQ(r.FldInd(), c.want_ind);
    EXPECT_EQ(testing::Show(r.FldText()), testing::Show(Dollars(c.want_text)));
    if (!c.same_index) {
      // This moves the cursor off the re-added field, so it has to follow the checks on the new
      // entry.
      r.FldPointer(index);
      EXPECT_TRUE(r.FldDeleted()) << "the old entry stays, deleted";
    }
  }
}

TEST(RecordEdit, IndicatorSetters) {
  Utf8MarcRecordClass r;
  StartWith(r, "650", "04", "$aCats");
  // An empty argument means a blank, and the other indicator is left alone: 04 becomes blank and
  // 4, then FldInd2 makes it blank and 7.
  r.FldInd1("");
  EXPECT_EQ(r.FldInd(), " 4");
  r.FldInd2("7");
  EXPECT_EQ(r.FldInd(), " 7");
  EXPECT_EQ(r.FldInd1(), " ");
  EXPECT_EQ(r.FldInd2(), "7");
}

TEST(RecordEdit, EmptyTextDeletesSubfieldsButNotAControlFieldsText) {
  Utf8MarcRecordClass r;
  StartWith(r, "500", "  ", "$aOne$bTwo");
  r.FldText("");
  EXPECT_EQ(r.FldText(), "");
  EXPECT_FALSE(r.FldDeleted());
  ASSERT_TRUE(r.FldFindFirst("005"));
  const std::string stamp = r.FldText();
  // An empty text strips a data field of its subfields, but for a control field the call changes
  // nothing, so the 005 keeps the stamp it got from NewRecord.
  r.FldText("");
  EXPECT_EQ(r.FldText(), stamp);
}

TEST(RecordEdit, CurrentSubfieldSlotSurvivesARebuildWhenItStillExists) {
  Utf8MarcRecordClass r;
  StartWith(r, "500", "  ", "$aOne$bTwo$cThree$dFour$eFive");
  // Slot 4 is the last of five. The new text has only slots 0 and 1, so no subfield stays current;
  // slot 1 exists before and after the second rebuild and then reads the new text Q.
  r.SfdPointer(4);
  r.FldText(Dollars("$aX$bY"));
  EXPECT_EQ(r.SfdPointer(), -1);
  r.SfdPointer(1);
  r.FldText(Dollars("$aP$bQ"));
  EXPECT_EQ(r.SfdText(), "Q");
}

TEST(RecordEdit, ShiftsAmongEqualKeys) {
  Utf8MarcRecordClass r;
  r.SetDefaultFldOrderBib();
  r.NewRecord("a", "m");
  r.FldAdd("500", "  ", Dollars("$aone"));
  const int one = r.FldPointer();
  r.FldAdd("500", "  ", Dollars("$atwo"));
  const int two = r.FldPointer();
  r.FldAdd("650", " 0", Dollars("$aCats"));
  r.FldPointer(two);
  // A shift changes the sequence and not the indexes: two now stands before one, yet FldPointer
  // still gives the index it was added under.
  r.FldShiftUp();
  EXPECT_EQ(r.FldNextTag(), "500");
  EXPECT_EQ(r.FldPointer(), two);
  r.FldShiftUp();  // the previous field (008) has another key
  EXPECT_EQ(r.FldPrevTag(), "008");
  r.FldPointer(two);
  // One shift down is enough to restore the order, because the second shift up was refused and
  // changed nothing.
  r.FldShiftDown();
  EXPECT_EQ(r.FldPointer(), two);
  r.FldPointer(one);
  EXPECT_EQ(r.FldNextTag(), "500") << "one is first again";
}

TEST(RecordEditSubfield, InsertsAndTheirLinks) {
  Utf8MarcRecordClass r;
  r.NewRecord("a", "m");
  r.FldAdd("500", "  ", Dollars("$aMiddle"));
  r.SfdInsertBefore("3", "first");
  // Puts the cursor on $aMiddle whatever the insertion left current, so that $5 lands at the end.
  r.SfdMoveLast(true);
  r.SfdInsertAfter("5", "last");
  EXPECT_EQ(r.FldText(), Dollars("$3first$aMiddle$5last"));
  EXPECT_EQ(r.SfdText(), "last");
  r.SfdInsertBefore("b", "");
  EXPECT_EQ(r.FldText(), Dollars("$3first$aMiddle$5last")) << "an empty text is refused";

  // The blank after $8 is trimmed when the field is added, hence $81 below. The exception for
  // empty texts covers $a here; an empty $b is refused just as in the 500 above.
  r.FldAdd("853", "  ", Dollars("$8 1"));
  r.SfdInsertAfter("a", "");
  EXPECT_EQ(r.FldText(), Dollars("$81$a")) << "an 853 takes an empty $a";
  r.SfdInsertAfter("b", "");
  EXPECT_EQ(r.FldText(), Dollars("$81$a"));
}

TEST(RecordEditSubfield, TrimmingOfInsertedAndChangedTexts) {
  Utf8MarcRecordClass r;
  r.NewRecord("a", "m");
  r.FldAdd("010", "  ", Dollars("$a 85012345 "));
  // Blanks around a number are kept in an 010, where they can be significant, while the 245 below
  // loses them.
  r.SfdInsertAfter("z", " 12 ");
  EXPECT_EQ(r.SfdText(), " 12 ");
  r.FldAdd("245", "10", Dollars("$aTitle"));
  r.SfdInsertAfter("c", " by me ");
  EXPECT_EQ(r.SfdText(), "by me");
}

TEST(RecordEditSubfield, ChangeSettersAndDeletedSubfieldsGo) {
  Utf8MarcRecordClass r;
  r.NewRecord("a", "m");
  r.FldAdd("500", "  ", Dollars("$aOne$bTwo$cThree"));
  r.SfdPointer(0);
  r.SfdDelete();
  // A deleted subfield keeps its slot until a change rebuilds the field, so $c is still slot 2.
  // The new text carries its own delimiter and code, which turns $c into $d; the rebuild drops $a,
  // and $b becomes slot 0.
  r.SfdPointer(2);
  r.SfdText(Dollars("$dFour"));
  EXPECT_EQ(r.FldText(), Dollars("$bTwo$dFour"));
  r.SfdPointer(0);
  r.SfdCode("x");
  EXPECT_EQ(r.FldText(), Dollars("$xTwo$dFour"));
  ASSERT_TRUE(r.FldFindFirst("005"));
  const std::string stamp = r.FldText();
  r.SfdText("changed");
  EXPECT_EQ(r.FldText(), stamp) << "control fields take no subfield change";
}

// Texts and comparison forms set by edits pile up until the record packs
// them; every subfield must come through the packings whole.
TEST(RecordEditSubfield, ManyEditsKeepEveryTextAndForm) {
  Utf8MarcRecordClass r;
  r.MarcRecordIn(testing::BuildRecord({"001 ocm1", "008 850101s1985    xxu           000 0 eng d",
                                       "100 1  $aSmith, John,$d1950-", "245 10 $aThe cats /$cby me.",
                                       "500    $aNote one$bNote two"}));
  // Moves the cursor to the first field with this tag, so callers must position it again
  // afterwards. A missing tag gives an empty string.
  const auto snapshot = [&r](const char* tag) {
    std::string out;
    if (!r.FldFindFirst(tag)) return out;
    for (bool s = r.SfdMoveFirst(false); s; s = r.SfdMoveNext(false))
      out += r.SfdCode() + "|" + r.SfdText() + "|" + r.SfdNorm() + "|" + r.SfdNormNaco() + "\n";
    return out;
  };
  // The loop never writes to these two fields, so a difference afterwards means that edits
  // elsewhere disturbed their texts or comparison forms.
  const std::string heading = snapshot("100");
  const std::string title = snapshot("245");
  std::string note;
  for (int i = 0; i < 3000; ++i) {
    ASSERT_TRUE(r.FldFindFirst("500"));
    r.SfdPointer(0);
    // The run of x varies from 100 to 149 characters, so 3000 turns write 373,500 of them, while
    // only the latest note remains part of the record.
    note = "Note " + std::to_string(i) + " " + std::string(static_cast<size_t>(100 + i % 50), 'x');
    r.SfdText(note);
    // Runs for i = 0, 500 and so on up to 2500, so the last value written is 1000 + 2500 = 3500,
    // which is read back at offset 7 below.
    if (i % 500 == 0) r.Change008Value(7, std::to_string(1000 + i));
  }
  EXPECT_EQ(snapshot("100"), heading);
  EXPECT_EQ(snapshot("245"), title);
  ASSERT_TRUE(r.FldFindFirst("500"));
  r.SfdPointer(0);
  EXPECT_EQ(r.SfdText(), note);
  EXPECT_EQ(r.SfdNorm().substr(0, 10), "NOTE 2999 ");
  EXPECT_EQ(r.FldText(), Dollars("$a" + note + "$bNote two"));
  ASSERT_TRUE(r.FldFindFirst("008"));
  EXPECT_EQ(r.FldText().substr(7, 4), "3500");
  EXPECT_NE(r.MarcRecordOut().find(note), std::string::npos);
}

TEST(RecordEditSubfield, Deleting245MediumDesignatorKeepsPunctuation) {
  // In a 245 the mark after the bracket moves to the subfield before $h: deleting $h[map] / leaves
  // Title /. With no mark and nothing after $h, the title gets a period. In a 246 the mark is lost
  // together with $h.
  const struct {
    const char* tag;
    const char* text;
    const char* want;
  } cases[] = {
      {"245", "$aTitle$h[videorecording] :$bsubtitle", "$aTitle :$bsubtitle"},
      {"245", "$aTitle$h[map] /$cby me", "$aTitle /$cby me"},
      {"245", "$aTitle$h[map]", "$aTitle."},
      {"246", "$aTitle$h[map] /$cby me", "$aTitle$cby me"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    Utf8MarcRecordClass r;
    r.NewRecord("a", "m");
    r.FldAdd(c.tag, "10", Dollars(c.text));
    ASSERT_TRUE(r.SfdFindFirst("h"));
    r.SfdDelete(true);
    EXPECT_EQ(testing::Show(r.FldText()), testing::Show(Dollars(c.want)));
  }
}

TEST(RecordEditSubfield, ShiftsKeepThePattern) {
  Utf8MarcRecordClass r;
  r.NewRecord("a", "m");
  r.FldAdd("245", "10", Dollars("$aTitle$bsub$cby"));
  r.SfdPointer(0);
  r.SfdShiftLeft();
  EXPECT_EQ(r.FldText(), Dollars("$aTitle$bsub$cby")) << "nothing before the first";
  r.SfdShiftRight();
  EXPECT_EQ(r.FldText(), Dollars("$aTitle$bsub$cby")) << "$a must stay before the free group";
  // Slot 2 is still $c, because both shifts above were refused without changing anything.
  r.SfdPointer(2);
  r.SfdShiftLeft();
  EXPECT_EQ(r.FldText(), Dollars("$aTitle$cby$bsub")) << "inside a free group any order goes";
}

TEST(RecordEditSubfield, SfdMakeAndSfdDelim) {
  Utf8MarcRecordClass r;
  // The literal is split because a hex escape takes every hex digit that follows; written in one
  // piece, the a would become part of the escape.
  std::string code = " \x1f" "a ";
  // The code is passed by reference and stripped of blanks and delimiter, which is why it is
  // assigned anew before the later calls. An empty text or a blank code yields an empty string and
  // not a bare delimiter.
  EXPECT_EQ(r.SfdMake(code, "x"), Dollars("$ax"));
  EXPECT_EQ(code, "a");
  code = "a";
  EXPECT_EQ(r.SfdMake(code, ""), "");
  code = " ";
  EXPECT_EQ(r.SfdMake(code, "x"), "");
  // Only the first character of the argument is used as the code.
  EXPECT_EQ(r.SfdDelim("abc"), Dollars("$a"));
  EXPECT_EQ(r.SfdDelim(""), Dollars("$"));
}

}  // namespace
}  // namespace quillmend::marc
