/*
 * Checks the tables that translate between the MARC-8 variants and from Windows text, and the
 * buffer that puts combining marks in order, working up from generated data to strings to whole
 * records. A table is set up by number, or by its own function for Windows text, and goes with a
 * text form to a pass that rewrites a string in place and raises a flag if it changed anything.
 * The record tests reach the same translations through CharacterSetOut, which leaves control
 * fields alone. The last test calls a record pass directly, to see an exception come through it.
 */
#include "marc/charset/charset_variant_internal.h"

#include <algorithm>
#include <initializer_list>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "common/component_error.h"
#include "common/context.h"
#include "marc/generated/record_combining_marks_data.h"
#include "marc/generated/record_variant_data.h"
#include "marc/utf8_marc_record.h"
#include "marc/record_test_util.h"

namespace quillmend::marc::internal {
namespace {

using testing::SameBytes;

// The position is the table number, shared with kVariantTables and SetUpTranslationTable: 0 is M2O
// and 4 is V2M. The tests also use these numbers as literals, so the order must not change.
constexpr std::string_view kNames[] = {"M2O", "M2V", "O2M", "O2V", "V2M", "V2O"};

// A name that matches nothing gives back an empty table, which the test of unchanged text uses on
// purpose. L2M has no number and is set up by its own function.
TranslationTable Table(std::string_view name) {
  TranslationTable t;
  if (name == "L2M") {
    SetUpWindowsTable(t);
    return t;
  }
  for (int n = 0; n < 6; ++n)
    if (kNames[n] == name) SetUpTranslationTable(t, n);
  return t;
}

TEST(VariantTables, GeneratedTablesHaveTheirCounts) {
  // Has to stop the test when it fails, since the loop below indexes six rows.
  ASSERT_EQ(std::size(kVariantTables), 6u);
  const size_t counts[] = {1, 7, 1, 7, 38, 38};
  for (size_t n = 0; n < 6; ++n) {
    SCOPED_TRACE(kNames[n]);
    EXPECT_EQ(kVariantTables[n].name, kNames[n]);
    EXPECT_EQ(kVariantTables[n].count, counts[n]);
  }
  EXPECT_EQ(std::size(kVariantGreek), 3u);
  EXPECT_EQ(std::size(kVariantSuperscripts), 14u);
  EXPECT_EQ(std::size(kVariantSubscripts), 14u);

  ASSERT_EQ(std::size(kCombiningMarkTable), 33u);
  // A zero in `marc8` means the mark has no MARC-8 byte, which is so for 4 of the 33 rows.
  const auto with_marc8 = std::count_if(std::begin(kCombiningMarkTable), std::end(kCombiningMarkTable),
                                        [](const CombiningMarkRow& r) { return r.marc8 != 0; });
  const auto above = std::count_if(std::begin(kCombiningMarkTable), std::end(kCombiningMarkTable),
                                   [](const CombiningMarkRow& r) { return r.above; });
  EXPECT_EQ(with_marc8, 29);
  EXPECT_EQ(above, 22);
}

TEST(VariantTables, SetUpIsSkippedForTheCurrentTableAndClearsAnother) {
  TranslationTable t;
  SetUpTranslationTable(t, 4);
  EXPECT_EQ(t.name, "V2M");
  // This is not the number of active entries: V2M has 38 rows, yet the count reads 255.
  EXPECT_EQ(t.entry_count, 255);
  EXPECT_TRUE(t.entries[0xC5].active);
  EXPECT_FALSE(t.entries[0].active);
  // Planted in a slot that V2M leaves inactive. If it survives the second call, that call did not
  // rebuild the table; if it is gone after the switch to table 0, the old entries were cleared
  // first.
  t.entries[0x41] = {true, "marker"};
  SetUpTranslationTable(t, 4);  // already current: untouched
  EXPECT_EQ(t.entries[0x41].replacement, "marker");
  SetUpTranslationTable(t, 0);
  EXPECT_EQ(t.name, "M2O");
  EXPECT_FALSE(t.entries[0x41].active);
  EXPECT_EQ(t.entries[0x41].replacement, "");
  EXPECT_FALSE(t.entries[0xC5].active);
  SetUpTranslationTable(t, 6);
  SetUpTranslationTable(t, -1);
  EXPECT_EQ(t.name, "M2O") << "numbers outside 0-5 do nothing";
  SetUpWindowsTable(t);
  EXPECT_EQ(t.name, "L2M");
  EXPECT_FALSE(t.entries[0xC1].active);
}

TEST(VariantTables, StringPassTranslatesEachTable) {
  struct Case {
    std::string_view table;
    std::string_view in;
    std::string_view want;
  };
  // In the first row ESC b opens a subscript run, "2" becomes 0xD2, and ESC s, which closes the
  // run, goes as well. In the other direction 0xC5 has to bring its own escapes and becomes ESC p
  // 5 ESC s, so a text can grow or shrink in the pass.
  const Case cases[] = {
      // Towards V: escape runs become single bytes, the sequences go.
      {"M2V", "H\x1b" "b2\x1bsO", "H\xD2O"},
      {"M2V", "\xC0\x1bp1\x1bs\xC0\x1bgab\x1bs\xC0", "\x90\xC1\x90\xAF\xBE\x90"},
      {"M2V", "\x1bp2a3", "\xC2\xC3"},                       // "a" has no superscript
      {"M2V", "\x1b(Nab1+(c)", "\xC1\xCA\xCC\xCD"},          // another set: digits and signs only
      {"M2V", "\x1bp2\x1f" "b3", "\xC2\x1f" "b3"},           // a delimiter ends the run
      {"M2V", "x\x1b(Bq\xC1", "xq\xA0"},                     // back to ASCII
      {"M2V", "ab\x1b\x1f" "cd", "ab\x1f" "cd"},             // a stray escape keeps the subfield
      {"O2V", "\xBE\xC1\xC0", "\xA0\xC1\x90"},
      // Byte tables.
      {"V2M", "\xBF", "\x1bgc\x1bs"},
      {"V2M", "a\xC5" "b\xDD", "a\x1bp5\x1bs" "b\x1b" "b)\x1bs"},
      {"V2M", "\xA0\x91", "\xC1\x91"},                       // 0x91 is in no table
      {"V2O", "\xA0", "\xBE"},
      {"O2M", "\xBE\xC1\xC0", "\xC1\xC1\xC0"},
      {"M2O", "\xC1\xBE\xC0", "\xBE\xBE\xC0"},
      // Windows text in the forms of MARC-8.
      {"L2M", "Caf\xE9", "Caf\xE2" "e"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.table) + " " + testing::Show(c.in));
    std::string text(c.in);
    bool changed = false;
    // The form says M in each row, yet the M2V rows come out in V: for these the table decides the
    // result, not the form.
    TranslateStringByTable(Table(c.table), {false, "M"}, text, changed);
    EXPECT_TRUE(SameBytes(text, c.want));
    EXPECT_TRUE(changed);
  }
}

TEST(VariantTables, StringPassLeavesTextItDoesNotChangeUnflagged) {
  // The empty name selects no table at all, and a pass with such a table must leave the text alone
  // too.
  for (const std::string_view name : {"M2O", "M2V", "V2M", "L2M", ""}) {
    SCOPED_TRACE(name);
    std::string text = "plain \x1f" "btext";
    bool changed = false;
    TranslateStringByTable(Table(name), {false, "M"}, text, changed);
    EXPECT_EQ(text, "plain \x1f" "btext");
    // The flag must tell of real changes only; the record test further down expects a record
    // without table bytes to stay unmarked.
    EXPECT_FALSE(changed);
  }
}

TEST(VariantTables, WindowsTextFollowsTheForm) {
  const TranslationTable t = Table("L2M");
  struct Case {
    TextForm form;
    std::string_view want;
  };
  // The input is e acute and superscript two. UTF-8 puts the mark after the letter, while M and V
  // put it before. The superscript becomes a two-octet character, an escape run or the single byte
  // 0xC2.
  const Case cases[] = {
      {{true, "U"}, "e\xCC\x81" "\xC2\xB2"},
      {{false, "M"}, "\xE2" "e\x1bp2\x1bs"},
      {{false, "V"}, "\xE2" "e\xC2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.form.charset_out);
    std::string text = "\xE9\xB2";
    bool changed = false;
    TranslateStringByTable(t, c.form, text, changed);
    EXPECT_TRUE(SameBytes(text, c.want));
  }
}

TEST(VariantTables, EscapedPiecesOfAn880PassOnlyInTheTableSets) {
  // Cyrillic stays, the superscript piece and its escapes stay (the byte
  // table does not touch "2"), the degree sign after ESC s is translated.
  std::string text = "\x1f" "a\xC0\x1b(Nab\xC0\x1bp2\x1bs\xC0\x1b";
  bool changed = false;
  TranslateStringByTableAroundEscapes(Table("M2V"), {false, "V"}, text, changed);
  EXPECT_TRUE(SameBytes(text, "\x1f" "a\x90\x1b(Nab\xC0\x1bp2\x1bs\x90\x1b"));
  EXPECT_TRUE(changed);

  // A Greek escape does not shield what follows it: "x" is in no table and stays, while 0xC5 is
  // written out as a superscript run.
  std::string variant = "\x1f" "6245-01\x1f" "a\x1bgx\xC5";
  changed = false;
  TranslateStringByTableAroundEscapes(Table("V2M"), {false, "M"}, variant, changed);
  EXPECT_TRUE(SameBytes(variant, "\x1f" "6245-01\x1f" "a\x1bgx\x1bp5\x1bs"));
  EXPECT_TRUE(changed);

  std::string untouched = "\x1b(Nab";
  changed = false;
  TranslateStringByTableAroundEscapes(Table("M2V"), {false, "V"}, untouched, changed);
  EXPECT_EQ(untouched, "\x1b(Nab");
  EXPECT_FALSE(changed);
}

TEST(VariantTables, ReplaceEveryOccurrenceSearchesAgainAndEnds) {
  struct Case {
    std::string_view text, search, replacement, want;
    bool changed;
  };
  // In "aab" the first replacement gives "ab", which matches again and ends as "b". When the
  // replacement holds the search text, searching it again would never end, so "ab" with "a" to
  // "aa" stops at "aab". An empty search text changes nothing.
  const Case cases[] = {
      {"a-a-a", "a", "b", "b-b-b", true},
      {"aab", "ab", "b", "b", true},           // a replacement is searched again
      {"ab.ab", "ab", "xab", "xab.xab", true},  // holds its own search text: ends
      {"ab", "a", "aa", "aab", true},
      {"abc", "", "x", "abc", false},
      {"abc", "z", "x", "abc", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " / " + std::string(c.search));
    std::string text(c.text);
    bool changed = false;
    ReplaceEveryOccurrence(text, c.search, c.replacement, changed);
    EXPECT_EQ(text, c.want);
    EXPECT_EQ(changed, c.changed);
  }
}

// The stacking order of adjacent class-230 marks is not fixed here; what
// is: every mark comes out once, other classes keep their places, the
// buffer is empty afterwards.
TEST(PendingMarks, EmitGivesEveryMarkOnceAndEmptiesTheBuffer) {
  // Acute and grave are of class 230, the dot below of class 220, so the cases below can mix marks
  // that may change places with one that may not.
  const std::string acute = "\xCC\x81", grave = "\xCC\x80", dot_below = "\xCC\xA3";
  PendingMarkBuffer b;
  EXPECT_EQ(EmitPendingCombiningMarks(b), "");
  // Text that is not exactly one mark of the chosen list is dropped without an error, and the
  // count stays at 0.
  AddPendingCombiningMark(b, "x", MarkList::kUtf8);
  AddPendingCombiningMark(b, "\xE2", MarkList::kUtf8);  // a MARC-8 byte is no UTF-8 mark
  AddPendingCombiningMark(b, "\xCC", MarkList::kUtf8);  // nor is part of one
  EXPECT_EQ(b.count, 0);

  AddPendingCombiningMark(b, acute, MarkList::kUtf8);
  EXPECT_EQ(EmitPendingCombiningMarks(b), acute);
  EXPECT_EQ(b.count, 0);

  AddPendingCombiningMark(b, acute, MarkList::kUtf8);
  AddPendingCombiningMark(b, dot_below, MarkList::kUtf8);
  AddPendingCombiningMark(b, grave, MarkList::kUtf8);
  EXPECT_EQ(EmitPendingCombiningMarks(b), acute + dot_below + grave)
      << "a class-220 mark between them keeps both in place";

  AddPendingCombiningMark(b, acute, MarkList::kUtf8);
  AddPendingCombiningMark(b, grave, MarkList::kUtf8);
  const std::string stacked = EmitPendingCombiningMarks(b);
  EXPECT_TRUE(stacked == acute + grave || stacked == grave + acute) << testing::Show(stacked);

  // Past the first five entries the buffer grows; arrivals start again at 1.
  std::string added;
  // Twelve equal marks come out the same in whatever order, so the arrival numbers are checked
  // instead. They are read before the emit, which empties the buffer.
  for (int i = 0; i < 12; ++i) {
    AddPendingCombiningMark(b, dot_below, MarkList::kUtf8);
    added += dot_below;
  }
  EXPECT_EQ(b.entries[0].arrival, 1);
  EXPECT_EQ(b.entries[11].arrival, 12);
  EXPECT_EQ(EmitPendingCombiningMarks(b), added);
}

// The class depends on the list asked as well as on the octets: 0xCD 0x85 is 220 in the UTF-8 list
// and -1, not found, in the MARC-8 one. The values are those of the lists and need not match
// Unicode, which gives U+0345 class 240.
TEST(PendingMarks, ClassesComeFromTheirList) {
  EXPECT_EQ(CombiningMarkClass("\xE2", MarkList::kMarc8), 230);
  EXPECT_EQ(CombiningMarkClass("\xED", MarkList::kMarc8), 232);
  EXPECT_EQ(CombiningMarkClass("\xF0", MarkList::kMarc8), 202);
  EXPECT_EQ(CombiningMarkClass("\xF2", MarkList::kMarc8), 220);
  EXPECT_EQ(CombiningMarkClass("\xFC", MarkList::kMarc8), -1);
  EXPECT_EQ(CombiningMarkClass("\xCD\x85", MarkList::kUtf8), 220);  // U+0345
  EXPECT_EQ(CombiningMarkClass("\xCD\x85", MarkList::kMarc8), -1);
  EXPECT_EQ(CombiningMarkClass("\xEF\xB8\xA3", MarkList::kUtf8), 220);  // U+FE23
}

}  // namespace
}  // namespace quillmend::marc::internal

namespace quillmend::marc {

// Lets a test run the pass without CharacterSetOut. It stands outside the unnamed namespace, so
// its full name is the same in every file.
struct RecordTranslationPasses {
  static void ByTableInOrder(Utf8MarcRecordClass& r) { r.TranslateRecordByTableInOrder(); }
};

namespace {

using testing::SameBytes;
using testing::Show;

// A record held in MARC-8 as loaded.
void LoadMarc8(Utf8MarcRecordClass& r, std::initializer_list<std::string_view> lines) {
  // Both sets are M, so the load translates nothing and the fields hold just the bytes the test
  // wrote.
  r.CharacterSetIn("M");
  r.CharacterSetOut("M");
  r.MarcRecordIn(testing::BuildRecord(lines, testing::kMarc8Leader));
  // A fatal assertion needs a function returning void, and it leaves only this helper: the calling
  // test still goes on.
  ASSERT_GT(r.FldCount(), 0) << r.IsMarcErrorText();
}

// Returns a copy, so the text stays as it was when a later pass rewrites the record.
std::string FieldText(Utf8MarcRecordClass& r, std::string_view tag) {
  return r.FldFindFirst(tag) ? r.FldText() : std::string();
}

TEST(VariantRecord, OutputSetChangesRunTheTablesOverVariableFields) {
  Utf8MarcRecordClass r;
  LoadMarc8(r, {"001 ocm\xC0", "245 10 $aH\x1b" "b2\x1bsO \xC1$c\xC0",
                "880 10 $6245-01$a\x1b(Nab\x1bp2\x1bs\xC0", "500    $aplain"});
  // In 245 the subscript run becomes 0xD2, 0xC1 becomes 0xA0 and 0xC0 becomes 0x90. In 880 the
  // Cyrillic and superscript pieces keep their escapes, and only the byte after ESC s changes.
  r.CharacterSetOut("V");
  EXPECT_TRUE(r.MarcRecordTranslated());
  EXPECT_TRUE(SameBytes(FieldText(r, "245"), "\x1f" "aH\xD2O \xA0\x1f" "c\x90"));
  EXPECT_TRUE(SameBytes(FieldText(r, "880"), "\x1f" "6245-01\x1f" "a\x1b(Nab\x1bp2\x1bs\x90"));
  EXPECT_EQ(Show(FieldText(r, "001")), Show("ocm\xC0")) << "control fields stay";
  EXPECT_EQ(FieldText(r, "500"), "\x1f" "aplain");

  // From V to O the subscript gets its escapes back and 0xA0 becomes 0xBE. The step to M then
  // turns 0xBE into 0xC1, which brings 245 back to the text it was loaded with.
  r.CharacterSetOut("O");
  EXPECT_TRUE(SameBytes(FieldText(r, "245"), "\x1f" "aH\x1b" "b2\x1bsO \xBE\x1f" "c\xC0"));
  r.CharacterSetOut("M");
  EXPECT_TRUE(SameBytes(FieldText(r, "245"), "\x1f" "aH\x1b" "b2\x1bsO \xC1\x1f" "c\xC0"));
  EXPECT_EQ(r.CharacterSetOut(), "M");

  // Field order and the field count survive the passes: no field twice.
  int fields = 0;
  // Walks the record from its first field until the move fails; 001, 245, 880 and 500 must each be
  // met once.
  for (bool ok = r.FldMoveFirst(); ok; ok = r.FldMoveNext()) ++fields;
  EXPECT_EQ(fields, 4);
}

TEST(VariantRecord, RecordWithoutTableBytesIsNotMarkedTranslated) {
  Utf8MarcRecordClass r;
  // The 001 holds bytes that the tables would change in a data field. Since control fields are
  // passed over and 245 has none of them, neither switch may set the flag.
  LoadMarc8(r, {"001 \xC1\xC0", "245 10 $aNothing to move here"});
  r.CharacterSetOut("O");
  EXPECT_FALSE(r.MarcRecordTranslated());
  r.CharacterSetOut("V");
  EXPECT_FALSE(r.MarcRecordTranslated());
  EXPECT_EQ(Show(FieldText(r, "001")), Show("\xC1\xC0"));
}

// The pass that ends quietly at its own first error lets a cancel the
// host's hook throws through.
TEST(VariantRecordPasses, ACancelOfTheHookEndsThePassInOrder) {
  // Declared before the record, so it is destroyed after it. The record refers to this object and
  // holds no copy of it, which is why a hook set later still takes effect.
  Context context;
  Utf8MarcRecordClass r(context);
  r.CharacterSetIn("M");
  r.CharacterSetOut("M");
  // A record of a kind outside the known families yields as it keys a
  // field.
  r.MarcRecordIn(testing::BuildRecord({"650  0 $aA\xc0$vB"}, "00000nqm  2200000 a 4500"));
  ASSERT_EQ(r.FldCount(), 1);
  // The direct call below bypasses CharacterSetOut, so the table has to be chosen by hand first.
  r.SetUpTranslation(1);
  // Set only after the load, which could otherwise be the call that throws.
  context.yield_hook = [] { throw ComponentError(1, "Host", "cancelled"); };
  EXPECT_THROW(RecordTranslationPasses::ByTableInOrder(r), ComponentError);
  // Without the hook the same pass must run to its end on the same record, so the cancel has left
  // it usable.
  context.yield_hook = nullptr;
  EXPECT_NO_THROW(RecordTranslationPasses::ByTableInOrder(r));
}

}  // namespace
}  // namespace quillmend::marc
