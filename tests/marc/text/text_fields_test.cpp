/*
 * Drives a whole record through its public members to pin what it does to field texts: recasting
 * 502 thesis notes on write, building heading keys, and applying text rules by output character
 * set. Most tests load a built record, move the field cursor and read the current field. The
 * recast works on the fields held in the record, so its results can be read back after the write,
 * and the cursor must come out where it went in.
 */
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "marc/utf8_marc_record.h"
#include "marc/record_test_util.h"

namespace quillmend::marc {
namespace {

using testing::BuildRecord;
using testing::Dollars;

// An 008 whose date 1 (positions 07-10) is 1962.
constexpr std::string_view k008 = "008 000101s1962    xx            000 0 eng d";

// Moves the record's cursor, so the tests compare FldPointer before they call this.
std::vector<std::string> TextsOf(Utf8MarcRecordClass& record, std::string_view tag) {
  std::vector<std::string> texts;
  if (record.FldFindFirst(tag)) {
    do texts.push_back(record.FldText());
    while (record.FldFindNext(tag));
  }
  return texts;
}

TEST(ThesisRecast, EveryWriteRecastsTheNotesItCanRead) {
  Utf8MarcRecordClass record;
  record.MarcRecordIn(BuildRecord({k008, "245 10 $aTitle.",
                                   "502    $aThesis (Ph. D.)--Pellmoor University, 1990.",
                                   "502    $aThesis (M.A.)--Harvard College.",
                                   "502    $aThesis--Harvard College, 1990.",
                                   "502    $bM.A.$cYale$d1970"}));
  // Parks the cursor away from the notes, so that a recast which fails to restore it shows up
  // below.
  ASSERT_TRUE(record.FldFindFirst("245"));
  const int title = record.FldPointer();

  const std::string out = record.MarcRecordOut();
  ASSERT_FALSE(out.empty()) << record.MarcRecordOutErrorText();
  EXPECT_EQ(record.FldPointer(), title);  // the current field is current again
  // In order: a full note is split into degree, institution and year; a note without a year takes
  // 1962 from the 008; a note without a degree stays as it was; a note already in subfields is not
  // touched.
  const std::vector<std::string> want = {Dollars("$bPh. D.$cPellmoor University$d1990"),
                                         Dollars("$bM.A.$cHarvard College$d1962"),
                                         Dollars("$aThesis--Harvard College, 1990."),
                                         Dollars("$bM.A.$cYale$d1970")};
  EXPECT_EQ(TextsOf(record, "502"), want);

  // Re-casting is idempotent: a second write gives the same record.
  Utf8MarcRecordClass again;
  again.MarcRecordIn(out);
  EXPECT_EQ(again.MarcRecordOut(), out);
}

TEST(ThesisRecast, NotesBetweenDeletedFieldsAreRecastAndTheCursorStays) {
  Utf8MarcRecordClass record;
  record.MarcRecordIn(BuildRecord({k008, "245 10 $aTitle.", "500    $aGone.",
                                   "502    $aThesis (Ph. D.)--Yale University, 1990.", "504    $aGone too.",
                                   "502    $aThesis (M.A.)--Harvard College, 1985."}));
  // One deleted field stands before the first note and one between the two, so the walk has to
  // step over both to reach the last note.
  for (const char* tag : {"500", "504"}) {
    ASSERT_TRUE(record.FldFindFirst(tag));
    record.FldDelete();
  }
  ASSERT_TRUE(record.FldFindFirst("245"));
  const int title = record.FldPointer();

  ASSERT_FALSE(record.MarcRecordOut().empty()) << record.MarcRecordOutErrorText();
  EXPECT_EQ(record.FldPointer(), title);
  const std::vector<std::string> want = {Dollars("$bPh. D.$cYale University$d1990"),
                                         Dollars("$bM.A.$cHarvard College$d1985")};
  EXPECT_EQ(TextsOf(record, "502"), want);
}

TEST(ThesisRecast, DeletedNotesAndRecordsWithoutNotesAreLeftAlone) {
  Utf8MarcRecordClass record;
  record.MarcRecordIn(BuildRecord({k008, "502    $aThesis (Ph. D.)--Yale University, 1990."}));
  ASSERT_TRUE(record.FldFindFirst("502"));
  record.FldDelete();
  record.ReCast502FieldsOnOutput();
  // Undeleting works on the current field without a new search, so this also needs the recast to
  // have left the cursor on the deleted note.
  record.FldUndelete();
  EXPECT_EQ(record.FldText(), Dollars("$aThesis (Ph. D.)--Yale University, 1990."));

  Utf8MarcRecordClass empty;
  empty.ReCast502FieldsOnOutput();
  // With no record loaded there is no current field, which reads as -1.
  EXPECT_EQ(empty.FldPointer(), -1);
}

// A host's hook runs as often with its record's notes as the parser's
// searches and the walk over deleted fields let it; without a note the
// write lets it run no more than the rest of the write does.
TEST(ThesisRecast, TheHostsHookRunsAsOftenAsTheRecastLetsIt) {
  Context context;
  int yields = 0;
  // The hook holds a reference to the counter, so the counter has to outlive the record.
  context.yield_hook = [&yields] { ++yields; };
  Utf8MarcRecordClass record(context);
  record.MarcRecordIn(BuildRecord({k008, "245 10 $aTitle.", "500    $aGone.",
                                   "502    $aThesis (Ph. D.)--Pellmoor University, June 15, 1990.",
                                   "502    $aThesis (M.A.) - Pellmoor University, 1980.",
                                   "504    $aGone too.", "502    $aThesis (Ph. D.)"}));
  for (const char* tag : {"500", "504"}) {
    ASSERT_TRUE(record.FldFindFirst(tag));
    record.FldDelete();
  }
  // Loading, searching and deleting may have run the hook already; only the write is to be
  // counted.
  yields = 0;
  ASSERT_FALSE(record.MarcRecordOut().empty()) << record.MarcRecordOutErrorText();
  // An exact count: a change to the parser's searches or to the walk over deleted fields moves it
  // even when the written record stays the same.
  EXPECT_EQ(yields, 156);

  record.MarcRecordIn(BuildRecord({k008, "245 10 $aTitle.", "500    $aGone."}));
  ASSERT_TRUE(record.FldFindFirst("500"));
  record.FldDelete();
  yields = 0;
  ASSERT_FALSE(record.MarcRecordOut().empty()) << record.MarcRecordOutErrorText();
  EXPECT_EQ(yields, 0);
}

TEST(ThesisRecast, HomeInstitutionIsARecordOption) {
  Utf8MarcRecordClass record;
  EXPECT_EQ(record.HomeInstitutionName(), "Pellmoor");
  std::string degree, institution, date, misc;
  const std::string note = Dollars("$aThesis (MBA), NORTHFIELD UNIVERSITY, 1999");
  EXPECT_EQ(record.ParseThesisNote(note, "1962", degree, institution, date, misc), -1);
  record.HomeInstitutionName("Northfield");
  // This call differs from the failed one in two ways, the new home institution and the last
  // argument. The institution comes back in the note's own capitals, not as the option spells it.
  EXPECT_EQ(record.ParseThesisNote(note, "1962", degree, institution, date, misc, true), 1);
  EXPECT_EQ(degree, "MBA");
  EXPECT_EQ(institution, "NORTHFIELD UNIVERSITY");
  EXPECT_EQ(date, "1999");
  // A failed parse hands back no degree, institution or date.
  EXPECT_EQ(record.ParseThesisNote("Thesis (Ph. D.)", "", degree, institution, date, misc), -1);
  // The strings still held MBA, the university and 1999 from the call before, and the sum is empty
  // only if all three were cleared.
  EXPECT_EQ(degree + institution + date, "");
}

TEST(HeadingKeys, KeysOfTheCurrentField) {
  Utf8MarcRecordClass record;
  EXPECT_EQ(record.FldNormNaco(), "");
  EXPECT_EQ(record.FldNormNacoAlmost(), "");
  record.MarcRecordIn(BuildRecord({k008, "100 1  $aSmith, John,$d1900-$eauthor.", "245 14 $aThe cats /$cby Smith."}));
  ASSERT_TRUE(record.FldFindFirst("100"));
  // The plain key loses delimiters, codes and punctuation, while the NACO keys keep the delimiters
  // and the first comma. $e is in none of them. The two NACO keys differ in the hyphen of the open
  // date.
  EXPECT_EQ(record.FldNorm(), "SMITH JOHN 1900");
  EXPECT_EQ(record.FldNormNaco(), Dollars("$aSMITH, JOHN$d1900-"));
  EXPECT_EQ(record.FldNormNacoAlmost(), Dollars("$aSMITH, JOHN$d1900"));
  ASSERT_TRUE(record.FldFindFirst("245"));
  // The second indicator 4 skips the four characters of "The ", and $c stays out of the key.
  EXPECT_EQ(record.FldNormNaco(), Dollars("$aCATS"));
  EXPECT_EQ(record.FldInd(), "14");  // the key never changes the indicators
  EXPECT_EQ(record.NormalizationScheme(), "V");
}

TEST(RecordTextRules, MembersFollowTheOutputSet) {
  Utf8MarcRecordClass record;
  // In the default set the code letters stay in the text as A and D; in set M below, each code
  // goes with its delimiter.
  EXPECT_EQ(record.NormString(Dollars("$aSmith, John,$d1900-")), "ASMITH JOHN D1900");
  EXPECT_EQ(record.LengthInCharacters("na\xC3\xAFve"), 5);
  EXPECT_TRUE(record.IsTrue("  yes "));
  EXPECT_FALSE(record.IsTrue("no"));

  // Switching the set on the same record takes effect at the next call. The two octets of the
  // accented letter now count as two characters, so the length rises from 5 to 6.
  record.CharacterSetOut("M");
  EXPECT_EQ(record.NormString(Dollars("$aSmith, John,$d1900-")), "SMITH JOHN 1900");
  EXPECT_EQ(record.LengthInCharacters("na\xC3\xAFve"), 6);
  EXPECT_EQ(record.SafeUCase("abc\xB2"), "ABC\xB2");
  int value = 0;
  EXPECT_TRUE(record.CharIsNumeric("\xD3", value));
  EXPECT_EQ(value, 3);
  EXPECT_TRUE(record.IsTrue("True"));

  record.CharacterSetOut("L");
  // A set without a byte map gives an empty form, not the text unchanged.
  EXPECT_EQ(record.NormString("abc"), "");
}

}  // namespace
}  // namespace quillmend::marc
