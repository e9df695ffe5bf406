/*
 * Checks the rewriting of basic contents notes, one long $a in field 505, into enhanced ones with
 * $t for titles, $r for responsibility and $g for part designations. The main table compares whole
 * records before and after, because the outcome for one note can depend on the other notes beside
 * it. Further tests call the search for part designations and the sorting of responsibility
 * phrases directly, where offsets and counts can be seen.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "marc/record_test_util.h"
#include "validation/conversion_test_util.h"

namespace quillmend::validation {
namespace {

using conversion_testing::ConversionValidator;
using Lines = std::vector<std::string>;

// Returns all fields of the record, the 001 included, so callers must list it on both sides of a
// comparison. The enhanced coding option is always on here; only the one for $g varies.
Lines Rewritten(const Lines& fields, bool include_g = false, std::string_view leader = marc::testing::kBibLeader) {
  ConversionValidator v;
  v->MarcRecordIn(run_testing::BuildRecord(fields, leader));
  v->AddEnhancedCodingTo505(true);
  v->AddEnhancedCodingTo505IncludeG(include_g);
  OrvikConversionAccess::Enhanced505(*v);
  return v.Fields();
}

// A rewritten note gets second indicator 0 and keeps its first. The blank after each dash gives
// way to the new subfield: "Poems -- Stories" becomes "$tPoems --$tStories".
TEST(Enhanced505, BasicNotesBecomeEnhanced) {
  struct Row {
    const char* name;
    Lines fields;
    bool include_g;
    Lines expected;
  };
  // Several rules apply to the note or record as a whole. One entry with two slashes cancels the
  // $r split in every entry of that note, and one note that can't be enhanced, or already is,
  // leaves all the others as they were. "Vol. 2." moves into $g only with the option, but Roman
  // numerals move without it. In the machine-generated note a semicolon before a number starts a
  // new entry, so "Origins ; 2. Growth" becomes "Origins . --$t2. Growth".
  const Row rows[] = {
      {"entries at each --", {"505 0  $aPoems -- Stories -- Essays"}, false, {"505 00 $tPoems --$tStories --$tEssays"}},
      {"a - before a part word", {"505 0  $aChapter one - Chapter two"}, false, {"505 00 $tChapter one --$tChapter two"}},
      {"a - before another word", {"505 0  $aIntroduction - summary"}, false, {"505 0  $aIntroduction - summary"}},
      {"a machine-generated note",
       {"505 0  $amachine generated contents note: 1. Origins ; 2. Growth ; 3. Decline"},
       false,
       {"505 00 $gMachine-generated contents note:$t1. Origins . --$t2. Growth . --$t3. Decline"}},
      {"responsibility after a slash",
       {"505 0  $aSonata in C / Mozart -- Quartet / Haydn"},
       false,
       {"505 00 $tSonata in C /$rMozart --$tQuartet /$rHaydn"}},
      {"two slashes in one entry undo the slash rule",
       {"505 0  $aSonata / Mozart / arr. Liszt -- Quartet / Haydn"},
       false,
       {"505 00 $tSonata / Mozart / arr. Liszt --$tQuartet / Haydn"}},
      {"part designations",
       {"505 0  $aVol. 2. The harvest -- Vol. 3. The winter"},
       true,
       {"505 00 $gVol. 2.$tThe harvest --$gVol. 3.$tThe winter"}},
      {"no part designations without the option",
       {"505 0  $aVol. 2. The harvest -- Vol. 3. The winter"},
       false,
       {"505 00 $tVol. 2. The harvest --$tVol. 3. The winter"}},
      {"by before a capital in most entries",
       {"505 0  $aEarly poems by John Smith -- Late poems by Ann Jones -- Songs by Bob"},
       true,
       {"505 00 $tEarly poems$rby John Smith --$tLate poems$rby Ann Jones --$tSongs$rby Bob"}},
      // Only the first entry follows its delimiter without a blank.
      {"a name inverted before the title",
       {"505 0  $aSmith, J. R. Early poems -- Jones, A. Late poems -- Brown, B. Songs"},
       true,
       {"505 00 $rSmith, J. R.$tEarly poems --$tJones, A. Late poems --$tBrown, B. Songs"}},
      {"Roman part numbers move into $g",
       {"505 0  $aI. Allegro -- II. Adagio -- Notes"},
       false,
       {"505 00 $gI.$tAllegro --$gII.$tAdagio --$tNotes"}},
      {"subfields around the $a stay",
       {"505 0  $6880-01$aPoems -- Stories$uhttp://x"},
       false,
       {"505 00 $6880-01$tPoems --$tStories$uhttp://x"}},
      {"two notes rewritten apart",
       {"505 1  $aPoems -- Stories", "505 2  $aEssays -- Letters"},
       false,
       {"505 10 $tPoems --$tStories", "505 20 $tEssays --$tLetters"}},
      {"a last note of one $a after an enhanced one",
       {"505 0  $aPoems -- Stories", "505 8  $aMore here"},
       false,
       {"505 00 $tPoems --$tStories", "505 80 $tMore here"}},
      {"a complete basic note that stays basic undoes the step",
       {"505 0  $aPoems -- Stories", "505 0  $aNo dashes here"},
       false,
       {"505 0  $aPoems -- Stories", "505 0  $aNo dashes here"}},
      {"an enhanced note stops the step",
       {"505 0  $aPoems -- Stories", "505 00 $tEssays"},
       false,
       {"505 0  $aPoems -- Stories", "505 00 $tEssays"}},
      {"so does first indicator 9",
       {"505 0  $aPoems -- Stories", "505 9  $aEssays -- Letters"},
       false,
       {"505 0  $aPoems -- Stories", "505 9  $aEssays -- Letters"}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    Lines fields{"001 1"};
    fields.insert(fields.end(), r.fields.begin(), r.fields.end());
    Lines expected{"001 1"};
    expected.insert(expected.end(), r.expected.begin(), r.expected.end());
    EXPECT_EQ(Rewritten(fields, r.include_g), expected);
  }
}

// One designation among twenty entries is too weak a pattern, so its words go back into the title.
// The option for $g is on, which means the missing $g comes from this rule and not from the
// setting.
TEST(Enhanced505, AFewDesignationsAmongManyEntriesAreDropped) {
  std::string note = "Vol. 1. Prologue";
  for (int i = 2; i <= 20; ++i) note += " -- Story " + std::to_string(i);
  const Lines fields = Rewritten({"001 1", "505 0  $a" + note}, true);
  ASSERT_EQ(fields.size(), 2U);
  EXPECT_TRUE(fields[1].starts_with("505 00 $tVol. 1. Prologue --$tStory 2 --")) << fields[1];
  EXPECT_EQ(fields[1].find("$g"), std::string::npos);
}

// Two separate reasons to leave a note alone: a run that may change nothing, which mustn't mark
// the record as modified either, and a leader that isn't bibliographic.
TEST(Enhanced505, ReportOnlyRunsAndOtherFormatsAreLeftAlone) {
  ConversionValidator v;
  v.Load({"001 1", "505 0  $aPoems -- Stories"});
  v->AddEnhancedCodingTo505(true);
  v->MakeNoChange(true);
  OrvikConversionAccess::Enhanced505(*v);
  EXPECT_EQ(v.Fields(), (Lines{"001 1", "505 0  $aPoems -- Stories"}));
  EXPECT_FALSE(v.Modified());
  EXPECT_EQ(Rewritten({"001 1", "505 0  $aPoems -- Stories"}, false, "00000nz  a2200000n  4500"),
            (Lines{"001 1", "505 0  $aPoems -- Stories"}));
}

// The result is the offset in the entry at which the title starts, or 0 if there is no designation
// or no title after it. In "Vol. 2. The harvest" the title starts at 8.
TEST(Enhanced505, PartDesignationsAtTheHeadOfAnEntry) {
  struct Row {
    const char* format;
    const char* entry;
    const char* head;
    int title_at;
  };
  // Both forms of the text have to fit: "Vo1. 2. Title", with a digit in the word, gives 0
  // although its normalised head reads VOL. A Roman number is accepted after "Part" but not after
  // "Book". A bare leading number counts in format B and not in M, where "2 songs" is part of the
  // title.
  const Row rows[] = {
      {"B", "Vol. 2. The harvest -- more", "VOL 2 THE HARVEST MORE", 8},
      {"B", "Part IV. Sonnets", "PART IV SONNETS", 9},
      {"B", "Book IV. Sonnets", "BOOK IV SONNETS", 0},
      {"B", "Appendix B. Tables", "APPENDIX B TABLES", 12},
      {"B", "Appendix. Tables here", "APPENDIX TABLES HERE", 17},
      {"B", "Vol. 3", "VOL 3", 0},
      {"M", "2 songs for voice", "2 SONGS FOR VOICE", 0},
      {"B", "2 songs for voice", "2 SONGS FOR VOICE", 2},
      {"B", "Vol. 2 1999 edition", "VOL 2 1999 EDITION", 7},
      {"B", "Vo1. 2. Title", "VOL 2 TITLE", 0},
      {"B", "Introduction", "INTRODUCTION", 0},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.entry);
    EXPECT_EQ(OrvikConversionAccess::FindPartDesignation(r.format, r.entry, r.head), r.title_at);
  }
}

// Clear phrases such as ", by" are coded as $r at once, in the string passed in. A plain "by"
// before a capital and an inverted name are only counted and the text stays as it is, because
// whether they mark responsibility is settled by how many entries of the note share the pattern.
TEST(Enhanced505, ResponsibilityPhrasesAndTheirCounts) {
  struct Row {
    const char* text;
    std::size_t end;  // 0: the text's end
    const char* counts;  // phrase, by, comma
    const char* coded;
  };
  // The end offset limits the search: in the third row 10 falls just after the dashes, so the
  // phrase in the next entry is neither coded nor counted. A name counts as inverted only directly
  // after the delimiter and code; a blank between them gives 0.
  const Row rows[] = {
      {"$tTitle, by John Smith", 0, "100", "$tTitle,$rby John Smith"},
      {"$tTitle [By John Smith]", 0, "100", "$tTitle $rBy John Smith]"},
      {"$tTitle -- $tOther, by Ann", 10, "000", "$tTitle -- $tOther, by Ann"},
      {"$tPoems by Ann Jones", 0, "010", "$tPoems by Ann Jones"},
      {"$tPoems by ann jones", 0, "000", "$tPoems by ann jones"},
      {"$tSmith, John. Title", 0, "001", "$tSmith, John. Title"},
      {"$t Smith, John. Title", 0, "000", "$t Smith, John. Title"},
      {"$tSmith, John. Title -- $tPoems by Ann", 20, "000", "$tSmith, John. Title -- $tPoems by Ann"},
      {"$tTitre, par Jean", 0, "100", "$tTitre,$rpar Jean"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.text);
    std::string text = marc::testing::Dollars(r.text);
    EXPECT_EQ(OrvikConversionAccess::Classify(text, 0, r.end == 0 ? text.size() : r.end), r.counts);
    EXPECT_EQ(text, marc::testing::Dollars(r.coded));
  }
}

// Here one title in five, 20 per cent, starts with a Roman number, which is under the quarter
// needed, so "I." stays in its $t. The first record is enhanced from the start and comes back as
// it was.
TEST(Enhanced505, RomanTitlesNeedAQuarterOfTheTitles) {
  EXPECT_EQ(Rewritten({"001 1", "505 00 $tIntro.$tOne.$tTwo.$tThree."}),
            (Lines{"001 1", "505 00 $tIntro.$tOne.$tTwo.$tThree."}));
  // The step runs only after a note was rewritten; one Roman title among
  // four plain ones with full stops is too few.
  EXPECT_EQ(Rewritten({"001 1", "505 0  $aI. Intro -- Notes. One -- Notes. Two -- Notes. Three -- Notes. Four"}),
            (Lines{"001 1", "505 00 $tI. Intro --$tNotes. One --$tNotes. Two --$tNotes. Three --$tNotes. Four"}));
  EXPECT_EQ(Rewritten({"001 1", "505 0  $aMix. One -- II. Two"}), (Lines{"001 1", "505 00 $gMix.$tOne --$gII.$tTwo"}));
}

}  // namespace
}  // namespace quillmend::validation
