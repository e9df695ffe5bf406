/*
 * Exercises the field and subfield cursors of Utf8MarcRecordClass: moves, finds, tests and direct
 * pointer assignment, including what stays current after a miss. Many tests load the same
 * six-field record through MarcRecordIn, place the cursor and compare the pointer, tag or text.
 * The cursor, the pending state left by a Top move and the remembered tag or code list live in the
 * record object, so the order of calls inside a test is part of what it checks.
 */
#include "marc/utf8_marc_record.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "marc/record_test_util.h"

namespace quillmend::marc {
namespace {

using testing::BuildRecord;

// Fields in arrival order (the construction tables keep it): indexes 0-5.
std::string CursorRecord() {
  // Tests address these fields by bare index: 245 is 2, 650 is 3, 651 is 4 and 700 is 5, so adding
  // or reordering an entry here shifts their expectations.
  return BuildRecord({"001 rec1", "100 1  $aSmith, John", "245 10 $aCats and dogs$cBy me",
                      "650  0 $aCats$xBehavior", "651  0 $aFrance", "700 1  $aJones, Ann$tWorks"});
}

// Tags met by the walking idiom: FldMoveTop, then FldMoveNext while it finds.
std::vector<std::string> WalkTags(Utf8MarcRecordClass& r) {
  std::vector<std::string> tags;
  // The first FldMoveNext after this yields the first undeleted field instead of stepping past it,
  // so the loop needs no special case for that field.
  r.FldMoveTop();
  while (r.FldMoveNext(true)) tags.push_back(r.FldTag());
  return tags;
}

// An entry is compared position by position, and a capital X on either side matches any character.
// A short entry works as a prefix: 65 takes 650, but 24 does not take the tag 2. Past the end of
// the tag only X passes, so 65XX matches 650 and 65X1 does not. Lower-case x is no wildcard at
// this level; the finds upper-case their list first.
TEST(RecordCursor, TagCompareRules) {
  const struct {
    const char* list;
    const char* tag;
    bool match;
  } cases[] = {
      {"6XX 700", "651", true}, {"6XX 700", "700", true}, {"65", "650", true},
      {"650", "6XX", true},     {"6x0", "650", false},    {"65X1", "650", false},
      {"65XX", "650", true},    {"", "650", false},       {"   ", "650", false},
      {" 245", "245", true},    {"245  100", "100", true}, {"24", "2", false},
  };
  Utf8MarcRecordClass r;
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.list) + " / " + c.tag);
    EXPECT_EQ(r.TagCompare(c.list, c.tag), c.match);
  }
}

TEST(RecordCursor, TopThenNextVisitsEveryUndeletedFieldOnceAndEndsWithNone) {
  Utf8MarcRecordClass r;
  r.MarcRecordIn(CursorRecord());
  // Deleting 0 and 3 covers a deleted field where the walk starts and one in its middle. Deleted
  // entries keep their index, so 3 still names the 650 after the first deletion.
  r.FldPointer(0);
  r.FldDelete();
  r.FldPointer(3);
  r.FldDelete();
  EXPECT_EQ(WalkTags(r), (std::vector<std::string>{"100", "245", "651", "700"}));
  // The step that finds nothing also clears the cursor; code that needs the last field visited
  // must save its index during the walk.
  EXPECT_EQ(r.FldPointer(), -1);
  EXPECT_FALSE(r.FldWasFound());

  std::vector<std::string> back;
  r.FldMoveBottom();
  while (r.FldMovePrev(true)) back.push_back(r.FldTag());
  EXPECT_EQ(back, (std::vector<std::string>{"700", "651", "245", "100"}));

  EXPECT_TRUE(r.FldMoveFirst(false)) << "without skipping the deleted first field is current";
  EXPECT_EQ(r.FldTag(), "001");
  EXPECT_TRUE(r.FldDeleted());
}

TEST(RecordCursor, PendingTopSurvivesPointerAssignment) {
  Utf8MarcRecordClass r;
  r.MarcRecordIn(CursorRecord());
  ASSERT_TRUE(r.FldMoveTop());
  // Assigning the pointer does not cancel the pending Top: the next move yields 001 at index 0,
  // not the 700 that follows index 4.
  r.FldPointer(4);
  ASSERT_TRUE(r.FldMoveNext(true));
  EXPECT_EQ(r.FldTag(), "001");
  ASSERT_TRUE(r.FldMoveNext(true));
  EXPECT_EQ(r.FldTag(), "100");
}

TEST(RecordCursor, MovesOnAnEmptyRecordFindNothing) {
  Utf8MarcRecordClass r;
  EXPECT_FALSE(r.FldMoveTop());
  EXPECT_FALSE(r.FldMoveNext(true));
  EXPECT_FALSE(r.FldFindFirst("245"));
  EXPECT_FALSE(r.FldFindLast("245"));
  EXPECT_EQ(r.FldPointer(), -1);
  // Without a current field FldDeleted answers true and the texts are empty, so accessors can be
  // called after a failed move.
  EXPECT_TRUE(r.FldDeleted());
  EXPECT_EQ(r.FldText(), "");
  EXPECT_EQ(r.SfdText(), "");
}

TEST(RecordCursor, PointerOutOfRangeMeansNoField) {
  Utf8MarcRecordClass r;
  r.MarcRecordIn(CursorRecord());
  // 6 is one past the last index, and -2 is negative without being the no-field value; each reads
  // back as -1 instead of being clamped to the nearest field.
  for (const int bad : {6, -2, 32767}) {
    r.FldPointer(bad);
    EXPECT_EQ(r.FldPointer(), -1);
    EXPECT_FALSE(r.FldWasFound());
  }
  r.FldPointer(2);
  EXPECT_EQ(r.FldTag(), "245");
  EXPECT_EQ(r.SfdPointer(), 0) << "setting the field makes its first subfield current";
}

TEST(RecordCursor, FindRulesByTable) {
  // Each row runs a sequence of finds on a fresh load and lists the tags found.
  struct Step {
    enum Kind { kFirst, kNext, kPrev, kLast, kTop, kBottom } kind;
    const char* tags;
    // An empty text in a following step keeps the earlier one: after cats has matched the 650 with
    // Cats, next still rejects the 651 with France.
    const char* text;
  };
  // In the row "last then prev" the list 1 2 takes tags starting with 1 or 2, so the last match is
  // 245, the one before it 100, and the third step fails because 001 starts with 0. The empty
  // lists in those later steps stand for the remembered one.
  const struct {
    const char* name;
    std::vector<Step> steps;
    std::vector<std::string> found;  // tag after each step, "-" when the find failed
  } cases[] = {
      {"first by list", {{Step::kFirst, "6XX", ""}}, {"650"}},
      {"lower-case list is upper-cased", {{Step::kFirst, "6xx", ""}}, {"650"}},
      {"next continues with the remembered list",
       {{Step::kFirst, "6XX", ""}, {Step::kNext, "", ""}, {Step::kNext, "", ""}},
       {"650", "651", "-"}},
      {"text prefix is kept by next",
       {{Step::kFirst, "6", "cats"}, {Step::kNext, "", ""}},
       {"650", "-"}},
      {"top then next sees the first field", {{Step::kTop, "", ""}, {Step::kNext, "001", ""}}, {"001", "001"}},
      {"bottom then prev sees the last field", {{Step::kBottom, "", ""}, {Step::kPrev, "7", ""}}, {"700", "700"}},
      {"last then prev", {{Step::kLast, "1 2", ""}, {Step::kPrev, "", ""}, {Step::kPrev, "", ""}},
       {"245", "100", "-"}},
      {"next without a list does nothing", {{Step::kNext, "", ""}}, {"-"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Rows need a cursor and a remembered list that no other row has touched; the last row checks
    // a next that has no list at all.
    Utf8MarcRecordClass r;
    r.MarcRecordIn(CursorRecord());
    std::vector<std::string> found;
    for (const Step& s : c.steps) {
      bool ok = false;
      switch (s.kind) {
        case Step::kFirst: ok = r.FldFindFirst(s.tags, s.text); break;
        case Step::kNext: ok = r.FldFindNext(s.tags, s.text); break;
        case Step::kPrev: ok = r.FldFindPrev(s.tags, s.text); break;
        case Step::kLast: ok = r.FldFindLast(s.tags, s.text); break;
        case Step::kTop: ok = r.FldMoveTop(); break;
        case Step::kBottom: ok = r.FldMoveBottom(); break;
      }
      found.push_back(ok ? r.FldTag() : "-");
    }
    EXPECT_EQ(found, c.found);
  }
}

TEST(RecordCursor, FailedFindLeavesNoFieldButNextWithoutListKeepsTheCursor) {
  Utf8MarcRecordClass r;
  r.MarcRecordIn(CursorRecord());
  r.FldPointer(2);
  // Without a list the find gives up before moving, so index 2 stays. The search for 999 does run,
  // and its miss leaves no current field.
  EXPECT_FALSE(r.FldFindNext("", ""));
  EXPECT_EQ(r.FldPointer(), 2) << "no list remembered since the load";
  EXPECT_FALSE(r.FldFindFirst("999"));
  EXPECT_EQ(r.FldPointer(), -1);
}

TEST(RecordCursor, TestsAnswerAsTheirFindAndPutTheCursorBack) {
  using Test = bool (Utf8MarcRecordClass::*)(std::string_view);
  const struct {
    const char* name;
    Test test;
    const char* arg;
    bool found;
  } cases[] = {
      {"FldTestNext finds a later field", &Utf8MarcRecordClass::FldTestNext, "700", true},
      {"FldTestNext misses an earlier one", &Utf8MarcRecordClass::FldTestNext, "100", false},
      {"FldTestPrev finds an earlier field", &Utf8MarcRecordClass::FldTestPrev, "100", true},
      {"FldTestFirst", &Utf8MarcRecordClass::FldTestFirst, "651", true},
      {"FldTestLast finds", &Utf8MarcRecordClass::FldTestLast, "6XX", true},
      {"FldTestLast misses", &Utf8MarcRecordClass::FldTestLast, "999", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Utf8MarcRecordClass r;
    r.MarcRecordIn(CursorRecord());
    ASSERT_TRUE(r.FldFindFirst("245"));
    // The 245 has $a and $c. Standing on $c first makes the limit visible: a test call restores
    // the field but resets the subfield slot to 0.
    r.SfdPointer(1);
    EXPECT_EQ((r.*c.test)(c.arg), c.found);
    EXPECT_EQ(r.FldPointer(), 2);
    EXPECT_TRUE(r.FldWasFound());
    EXPECT_EQ(r.SfdPointer(), 0) << "the field's first subfield becomes current again";
    // An empty list makes the find reuse the remembered one. Had the test call stored its own
    // argument, say 700, this would land on the 700.
    EXPECT_TRUE(r.FldFindFirst("")) << "the remembered list is still 245's";
    EXPECT_EQ(r.FldTag(), "245");
  }
}

TEST(RecordCursor, NeighbourTags) {
  Utf8MarcRecordClass r;
  r.MarcRecordIn(CursorRecord());
  r.FldPointer(2);
  EXPECT_EQ(r.FldNextTag(), "650");
  EXPECT_EQ(r.FldPrevTag(), "100");
  r.FldPointer(5);
  // At the end of the record, as with no current field, the neighbour's tag is an empty string.
  EXPECT_EQ(r.FldNextTag(), "");
  r.FldPointer(-1);
  EXPECT_EQ(r.FldPrevTag(), "");
}

// ---- Subfield cursor --------------------------------------------------------

TEST(RecordSubfieldCursor, TopHidesCodeAndTextUntilTheNextMove) {
  Utf8MarcRecordClass r;
  r.MarcRecordIn(BuildRecord({"653    $aone$atwo$athree"}));
  ASSERT_TRUE(r.FldFindFirst("653"));
  r.SfdDelete();  // slot 0 deleted: Top lands on "two"
  ASSERT_TRUE(r.SfdMoveTop());
  // While Top is pending, code and text read as empty although SfdNorm already sees the subfield.
  // Code that wants the first text must call SfdMoveNext first.
  EXPECT_EQ(r.SfdCode(), "");
  EXPECT_EQ(r.SfdText(), "");
  EXPECT_EQ(r.SfdNorm(), "TWO");
  ASSERT_TRUE(r.SfdMoveNext(true));
  EXPECT_EQ(r.SfdText(), "two") << "the first step after Top gives the Top subfield";
  std::vector<std::string> texts{r.SfdText()};
  while (r.SfdMoveNext(true)) texts.push_back(r.SfdText());
  EXPECT_EQ(texts, (std::vector<std::string>{"two", "three"}));
  EXPECT_EQ(r.SfdPointer(), -1);
  ASSERT_TRUE(r.SfdMoveBottom());
  EXPECT_EQ(r.SfdText(), "three") << "Bottom does not hide the accessors";
}

TEST(RecordSubfieldCursor, FindNextAfterTopVisitsEveryMatchIncludingTheFirst) {
  Utf8MarcRecordClass r;
  r.MarcRecordIn(BuildRecord({"653    $aone$btwo$athree"}));
  ASSERT_TRUE(r.FldFindFirst("653"));
  std::vector<std::string> texts;
  r.SfdMoveTop();
  while (r.SfdFindNext("a")) texts.push_back(r.SfdText());
  EXPECT_EQ(texts, (std::vector<std::string>{"one", "three"}));
  // FldPointer makes slot 0 current with nothing pending, so the search begins at slot 1, where $b
  // does not match, and ends at slot 2.
  r.FldPointer(0);  // without Top the first subfield is never examined
  ASSERT_TRUE(r.SfdFindNext("a"));
  EXPECT_EQ(r.SfdText(), "three");
}

TEST(RecordSubfieldCursor, FindRulesByTable) {
  const struct {
    const char* name;
    // Each character is a code of its own: cx finds Behavior through x, as the 650 has no $c.
    const char* code;
    const char* text;
    bool found;
    const char* result_text;
  } cases[] = {
      {"code list", "cx", "", true, "Behavior"},
      {"case of codes counts", "A", "", false, ""},
      {"text prefix", "a", "ca", true, "Cats"},
      {"text prefix not matching", "a", "dogs", false, ""},
      {"control field answers to 9", "9", "", false, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Utf8MarcRecordClass r;
    r.MarcRecordIn(CursorRecord());
    ASSERT_TRUE(r.FldFindFirst("650"));
    EXPECT_EQ(r.SfdFindFirst(c.code, c.text), c.found);
    EXPECT_EQ(r.SfdText(), c.result_text);
  }
  Utf8MarcRecordClass r;
  r.MarcRecordIn(CursorRecord());
  ASSERT_TRUE(r.FldFindFirst("001"));
  // The text of a control field answers to the code 9, so a9 hits where a alone misses.
  EXPECT_TRUE(r.SfdFindFirst("a9"));
  EXPECT_FALSE(r.SfdFindFirst("a"));
}

TEST(RecordSubfieldCursor, EmptyCodeListBeforeAnyListMovesNothing) {
  Utf8MarcRecordClass r;
  r.MarcRecordIn(CursorRecord());
  ASSERT_TRUE(r.FldFindFirst("245"));
  r.SfdPointer(1);
  // The tag list remembered by FldFindFirst does not serve here. Codes have a list of their own,
  // still unset, so the call fails without leaving slot 1.
  EXPECT_FALSE(r.SfdFindFirst(""));
  EXPECT_EQ(r.SfdPointer(), 1);
  ASSERT_TRUE(r.SfdFindFirst("ac", "cats"));
  // Unlike a field find, a subfield find does not carry its text on: the list ac still applies,
  // cats does not, and $c with By me is accepted.
  EXPECT_TRUE(r.SfdFindNext()) << "the next find does no text test of its own";
  EXPECT_EQ(r.SfdCode(), "c");
}

TEST(RecordSubfieldCursor, PointerAndTests) {
  Utf8MarcRecordClass r;
  r.MarcRecordIn(CursorRecord());
  ASSERT_TRUE(r.FldFindFirst("650"));
  r.SfdPointer(1);
  EXPECT_TRUE(r.SfdWasFound());
  // The 650 has slots 0 and 1, so 2 is the first slot out of range; the no-subfield state again
  // counts as deleted.
  r.SfdPointer(2);
  EXPECT_EQ(r.SfdPointer(), -1);
  EXPECT_FALSE(r.SfdWasFound());
  EXPECT_TRUE(r.SfdDeleted());
}

TEST(RecordSubfieldCursor, TestsAnswerAsTheirFindAndPutTheCursorBack) {
  using Test = bool (Utf8MarcRecordClass::*)(std::string_view);
  const struct {
    const char* name;
    Test test;
    const char* arg;
    bool found;
  } cases[] = {
      {"SfdTestNext misses a code the field lacks", &Utf8MarcRecordClass::SfdTestNext, "z", false},
      {"SfdTestNext finds a later subfield", &Utf8MarcRecordClass::SfdTestNext, "x", true},
      {"SfdTestPrev finds nothing before the first", &Utf8MarcRecordClass::SfdTestPrev, "a", false},
      {"SfdTestFirst", &Utf8MarcRecordClass::SfdTestFirst, "x", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Utf8MarcRecordClass r;
    r.MarcRecordIn(CursorRecord());
    ASSERT_TRUE(r.FldFindFirst("650"));
    ASSERT_TRUE(r.SfdFindFirst("a"));
    // A hit on x lies in slot 1. Slot 0 and the list a, checked below, show that neither the
    // position nor the argument of the inner find is kept.
    EXPECT_EQ((r.*c.test)(c.arg), c.found);
    EXPECT_EQ(r.SfdPointer(), 0);
    EXPECT_TRUE(r.SfdWasFound());
    EXPECT_TRUE(r.SfdFindFirst("")) << "the remembered list is still \"a\"";
    EXPECT_EQ(r.SfdCode(), "a");
  }
}

TEST(RecordSubfieldCursor, FieldWithoutSubfields) {
  Utf8MarcRecordClass r;
  r.NewRecord("a", "m");
  // An empty text gives a field with no subfield at all, deleted or not, so both forms of
  // SfdMoveFirst must fail.
  r.FldAdd("500", "  ", "");
  EXPECT_FALSE(r.SfdMoveFirst(true));
  EXPECT_FALSE(r.SfdMoveFirst(false));
  EXPECT_EQ(r.SfdPointer(), -1);
}

}  // namespace
}  // namespace quillmend::marc
