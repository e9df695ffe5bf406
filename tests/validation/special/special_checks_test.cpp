// Special tests and forces 17, 41 to 53 through the special-test interface.
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "validation/special_test_util.h"

namespace quillmend::validation {
namespace {

using special_testing::kBook008;
using special_testing::RunCase;
using special_testing::RunCases;
using special_testing::SpecialCase;

// Position 06 is z, the MARC 21 code for authority data. The 372 and 675 cases depend on it: the
// same fields under a bibliographic leader give other results.
constexpr const char* kAuthorityLeader = "00000nz  a2200000n  4500";

// A control field has neither indicators nor subfields, so the data follows the tag after one
// blank. The year at 008/07-10 is 1990, which the date comparisons below count on.
std::string Book008() { return "008 " + std::string(kBook008); }

// The argument is code;old text;new text;genre. With x;Maps;Maps;Maps, $xMaps becomes $vMaps and a
// 655 for Maps is added unless the record has one. An empty new text removes the subfield. Only a
// heading with second indicator 0 is changed in these rows, and without force nothing is altered.
TEST(SpecialSubdivisionReplacement, FormSubdivisionBecomesAGenreHeading) {
  // The changed heading shows up in after, while record_after still has the old $xMaps: the test
  // alters the involved copy, and the caller puts it back. The new 655 and the linked 880 are
  // changed in the record directly. The 880 partner is found through its $6 link, 880-01 against
  // 650-01, and the one whose link goes on with /(N is left alone.
  RunCases({
      {.name = "x to v, genre added", .record = {"650  0 $aItaly$xMaps"}, .involved = "650", .number = 50,
       .argument = "x;Maps;Maps;Maps", .force = true, .change = "650 650 field changed\n655 field changed",
       .after = "650  0 1 $aItaly$vMaps.", .record_after = "650  0 $aItaly$xMaps | 655  0 $aMaps.",
       .modified = true, .digestion = 1},
      {.name = "only the match", .record = {"650  0 $aItaly$xMaps$xHistory", "655  7 $aMaps.$2lcgft"},
       .involved = "650", .number = 50, .argument = "x;Maps;Maps;Maps", .force = true,
       .change = "650 650 field changed", .after = "650  0 1 $aItaly$vMaps$xHistory.", .modified = true},
      {.name = "removed", .record = {"651  0 $aItaly$vMaps"}, .involved = "651", .number = 50,
       .argument = "v;Maps;;Atlases", .force = true, .change = "651 651 field changed\n655 field changed",
       .after = "651  0 1 $aItaly.", .modified = true},
      {.name = "880 partner", .record = {"650  0 $6880-01$aItaly$xMaps", "880  0 $6650-01$aItalia$xMaps",
                                          "880  0 $6650-01/(N$aItalia$xMaps", "655  0 $aMaps."},
       .involved = "650", .number = 50, .argument = "x;Maps;Maps;Maps", .force = true,
       .change = "650 650 field changed\n880 field changed", .after = "650  0 1 $6880-01$aItaly$vMaps.",
       .record_after = "650  0 $6880-01$aItaly$xMaps | 655  0 $aMaps. | 880  0 $6650-01$aItalia$vMaps | "
                       "880  0 $6650-01/(N$aItalia$xMaps",
       .modified = true},
      {.name = "not LCSH", .record = {"650  2 $aItaly$xMaps"}, .involved = "650", .number = 50,
       .argument = "x;Maps;Maps;Maps", .force = true},
      {.name = "duplicate goes", .record = {"650  0 $aItaly$vMaps.", "650  0 $aItaly$vMaps."}, .involved = "650",
       .number = 50, .argument = "x;Atlases;Atlases;Atlases", .force = true, .change = "650 650 field changed",
       .record_after = "650  0 $aItaly$vMaps.", .modified = true},
      {.name = "a test changes nothing", .record = {"650  0 $aItaly$xMaps"}, .involved = "650", .number = 50,
       .argument = "x;Maps;Maps;Maps", .result = 5},
      {.name = "code", .record = {"650  0 $aItaly"}, .involved = "650", .number = 50, .argument = "y;Maps;Maps;Maps",
       .force = true, .digestion = -1},
      {.name = "old empty", .record = {"650  0 $aItaly"}, .involved = "650", .number = 50, .argument = "x;;Maps;Maps",
       .force = true, .digestion = -1},
      {.name = "no genre", .record = {"650  0 $aItaly"}, .involved = "650", .number = 50, .argument = "x;Maps;Maps",
       .force = true, .digestion = -1},
  });
}

// Test 46 answers 3 when the comparison holds and 4 when it does not. It answers 4 for an unusable
// argument as well, so only the digestion of -1 tells those two apart.
TEST(SpecialComparisons, PositionsAcrossFieldsAndThePublicationDate) {
  // Test 42 takes the first year it can find in $c, past brackets and letters: [1989?] gives 1989
  // and c1990 gives 1990. A field without a year, such as [n.d.], does not end the search, and the
  // next 26X field is tried.
  RunCases({
      {.name = "008 with itself", .record = {Book008()}, .number = 46, .argument = "008,008,8,4,=", .result = 3,
       .digestion = 1},
      {.name = "260 $c against 008", .record = {Book008(), "260    $c1990."}, .involved = "260", .number = 46,
       .argument = "260/c,008,8,4,=", .result = 4},
      {.name = "within tolerance", .record = {Book008(), "260    $c1991."}, .involved = "260 008", .number = 46,
       .argument = "008,260/c,8,4,<=,1", .result = 4},
      {.name = "numeric", .record = {"005 19910101000000.0", Book008()}, .number = 46,
       .argument = "005,005,1,4,<=,1", .result = 3},
      {.name = "no subfield fallback", .record = {Book008()}, .number = 46, .argument = "245/a,005,1,4,=",
       .result = 4},
      {.name = "unusable answers 4", .record = {Book008()}, .number = 46, .argument = "006,008,1,2,=", .result = 4,
       .digestion = -1},
      {.name = "26X date differs", .record = {Book008(), "260    $c[1989?]"}, .number = 42, .result = 5,
       .error = "260 0:0 First date in 26X $c (1989) does not match date in 008/07-10 (1990)"},
      {.name = "264 date agrees", .record = {Book008(), "264  1 $cc1990"}, .number = 42, .result = 3},
      {.name = "no date, the next field", .record = {Book008(), "260    $c[n.d.]", "264  1 $c2001"}, .number = 42,
       .result = 5, .error = "260 0:0 First date in 26X $c (2001) does not match date in 008/07-10 (1990)"},
  });
}

// Test 41 looks for a text in the fields its tag part selects, which may be one tag, a pattern
// such as 2XX or a range. The text can be spelled as U+ code points set one after another, and a
// leading brace asks for the comparison form, so {smith finds Smith.
TEST(SpecialTextSearch, CharactersInATagRangeAndSubfieldReplacement) {
  // Test 43 replaces text in one subfield, and without force only reports whether it is there: 4
  // if found, 3 if not. Replaced text is not searched again, otherwise & to && would never end; "&
  // &" becomes "&& &&". The subfield code is kept out of the search, so $a with abc becomes $a
  // with bbc. With two involved fields the later one is changed.
  RunCases({
      // ø: a letter the load keeps whole (é it decomposes).
      {.name = "code point", .record = {"245 10 $aS\xC3\xB8" "ren"}, .number = 41, .argument = "2XX,U+00F8",
       .result = 3},
      {.name = "code points", .record = {"245 10 $aS\xC3\xB8" "ren"}, .number = 41, .argument = "2XX,U+0053U+00F8",
       .result = 3},
      {.name = "comparison form", .record = {"245 10 $aSmith, John"}, .number = 41, .argument = "245,{smith",
       .result = 3},
      {.name = "out of range", .record = {"245 10 $aSmith"}, .number = 41, .argument = "100-130,Smith", .result = 4},
      {.name = "no comma", .record = {"245 10 $aSmith"}, .number = 41, .argument = "245-246", .result = 4,
       .digestion = -1},
      {.name = "found", .record = {"245 10 $aRock & roll"}, .involved = "245", .number = 43, .argument = "245/a,&,and",
       .result = 4},
      {.name = "replaced", .record = {"245 10 $aRock & roll"}, .involved = "245", .number = 43,
       .argument = "245/a,&,and", .force = true, .after = "245 10 1 $aRock and roll"},
      {.name = "replacement holds the text", .record = {"245 10 $a& &$b&"}, .involved = "245", .number = 43,
       .argument = "245/a,&,&&", .force = true, .after = "245 10 1 $a&& &&$b&"},
      {.name = "the code is no text", .record = {"245 10 $aabc"}, .involved = "245", .number = 43,
       .argument = "245/a,a,b", .force = true, .after = "245 10 1 $abbc"},
      {.name = "the later entry", .record = {"650  0 $aA & B", "650  0 $aC & D"}, .involved = "650 650",
       .number = 43, .argument = "650/a,&,and", .force = true, .after = "650  0 1 $aC and D"},
      {.name = "not found", .record = {"245 10 $aRock"}, .involved = "245", .number = 43, .argument = "245/a,&,and",
       .result = 3},
      {.name = "from equals to", .record = {"245 10 $aRock"}, .involved = "245", .number = 43, .argument = "245/a,x,x",
       .digestion = -1},
      {.name = "capital code", .record = {"245 10 $aRock"}, .involved = "245", .number = 43, .argument = "245/A,x,y",
       .digestion = -1},
  });
}

// Test 48 takes tag, old code, count and new code, and recodes from the left until the count is
// used up: with 1 the second $x stays, with 9 both go. The count has to be at least 1. Test 51
// takes a tag and codes without commas, and an argument of four characters is refused as too
// short.
TEST(SpecialSubfieldCodesAndCase, RecodingAndFirstWords) {
  // Test 51 changes the first letter of each named subfield, to lower case, or to a capital when
  // the argument ends in a plus sign. In a 372 of an authority record the letter after a double
  // dash is raised too: art--history becomes Art--History, against Art--history in a bibliographic
  // one. It works on the record itself, hence record_after, while test 48 changes the involved
  // field. Without force a 4 means that something would change.
  RunCases({
      {.name = "first $x recoded", .record = {"650  0 $aItaly$xMaps$xHistory"}, .involved = "650", .number = 48,
       .argument = "650,x,1,v", .force = true, .after = "650  0 1 $aItaly$vMaps$xHistory", .modified = true,
       .digestion = 1},
      {.name = "would recode", .record = {"650  0 $aItaly$xMaps"}, .involved = "650", .number = 48,
       .argument = "650,x,1,v", .result = 4},
      {.name = "every $x", .record = {"650  0 $aItaly$xMaps$xHistory"}, .involved = "650", .number = 48,
       .argument = "650,x,9,v", .force = true, .after = "650  0 1 $aItaly$vMaps$vHistory", .modified = true},
      {.name = "N of two digits", .record = {"650  0 $aItaly$xMaps"}, .involved = "650", .number = 48,
       .argument = "650,x,12,v", .result = 4, .digestion = 2},
      {.name = "N zero", .record = {"650  0 $aItaly$xMaps"}, .involved = "650", .number = 48,
       .argument = "650,x,0,v", .digestion = -1},
      {.name = "lower-cased", .record = {"650  0 $aArt$xHistory"}, .number = 51, .argument = "650ax", .force = true,
       .record_after = "650  0 $aart$xhistory", .modified = true},
      {.name = "would change", .record = {"650  0 $aArt$xHistory"}, .number = 51, .argument = "650ax", .result = 4},
      {.name = "nothing to change", .record = {"650  0 $aart$xhistory"}, .number = 51, .argument = "650ax",
       .result = 5},
      {.name = "after dashes in 372", .record = {"372    $aart--history"}, .number = 51, .argument = "372a+",
       .force = true, .record_after = "372    $aArt--History", .modified = true, .leader = kAuthorityLeader},
      {.name = "bibliographic 372", .record = {"372    $aart--history"}, .number = 51, .argument = "372a+",
       .force = true, .record_after = "372    $aArt--history", .modified = true},
      {.name = "too short", .record = {"650  0 $aArt"}, .number = 51, .argument = "650a", .digestion = -1},
  });
}

// Test 49 answers 3 when a character outside the Latin set stands in an examined field. Text in
// 880 does not count, since that field is where other scripts belong. Accented letters and
// combining marks count as Latin.
TEST(SpecialNonLatin, ScriptsOutside880) {
  // The digestion records which form of tag argument was read: 5 for leading digits, 4 for ending
  // digits, 10 for a list and 99 for a form that selects no field. The flat sign U+266D is
  // accepted while its neighbour U+266E is not, so musical signs cannot be treated as one group.
  RunCases({
      {.name = "Cyrillic in 245", .record = {"245 10 $a\xD0\x9F"}, .number = 49, .argument = "*", .result = 3},
      {.name = "only in 880", .record = {"245 10 $aP", "880 10 $a\xD0\x9F"}, .number = 49, .argument = "*",
       .result = 4},
      {.name = "Latin and marks", .record = {"650  0 $a\xC3\xA9\xCC\x81"}, .number = 49, .argument = "6XX",
       .result = 4, .digestion = 5},
      {.name = "Greek in 651", .record = {"651  0 $a\xCE\xB1"}, .number = 49, .argument = "6XX", .result = 3},
      {.name = "not examined", .record = {"245 10 $a\xCE\xB1"}, .number = 49, .argument = "6XX", .result = 4},
      {.name = "ending digits", .record = {"245 10 $a\xCE\xB1"}, .number = 49, .argument = "X45", .result = 3,
       .digestion = 4},
      {.name = "tag list", .record = {"651  0 $a\xCE\xB1"}, .number = 49, .argument = "650_651", .result = 3,
       .digestion = 10},
      {.name = "flat sign", .record = {"245 10 $a\xE2\x99\xAD"}, .number = 49, .argument = "*", .result = 4},
      {.name = "natural sign", .record = {"245 10 $a\xE2\x99\xAE"}, .number = 49, .argument = "*", .result = 3},
      {.name = "matches nothing", .record = {"245 10 $a\xCE\xB1"}, .number = 49, .argument = "XX5", .result = 4,
       .digestion = 99},
  });
}

// The numeric forms check the calendar, leap years included: 19840229 passes and 19850229 does
// not. For two-digit years, 60 gives a leap year in either century and 59 in neither, so 600229
// passes and 590229 fails.
TEST(SpecialSubfieldDate, NumericFormsEdtfAndThe046Forms) {
  // With $2 edtf in the field, the value is judged as an EDTF expression. Without it, separate
  // checks apply, and most of their refusals come with their own message: month 13 is improper,
  // while 21 could be a season and brings the hint to add $2. Here a bare century such as 19
  // passes. The year 1453 is questioned only when the record has a 111, because a meeting that
  // early is unlikely.
  RunCases({
      {.name = "leap day", .record = {"046    $k19840229"}, .involved = "046", .number = 45,
       .argument = "046/k,YYYYMMDD", .result = 3, .digestion = 1},
      {.name = "no leap day", .record = {"046    $k19850229"}, .involved = "046", .number = 45,
       .argument = "046/k,YYYYMMDD", .result = 4},
      {.name = "year out of range", .record = {"046    $k1499"}, .involved = "046", .number = 45,
       .argument = "046/k,YYYY", .result = 4},
      {.name = "minus read past", .record = {"046    $k-1985"}, .involved = "046", .number = 45,
       .argument = "046/k,yyyy", .result = 3},
      {.name = "pivot 60", .record = {"046    $k600229"}, .involved = "046", .number = 45,
       .argument = "046/k,YYMMDD", .result = 3},
      {.name = "pivot 59", .record = {"046    $k590229"}, .involved = "046", .number = 45,
       .argument = "046/k,YYMMDD", .result = 4},
      {.name = "declared EDTF refused", .record = {"046    $k1985-13$2edtf"}, .involved = "046", .number = 45,
       .argument = "046/k,EDTF", .result = 4},
      {.name = "declared EDTF", .record = {"046    $k1985-04-12$2edtf"}, .involved = "046", .number = 45,
       .argument = "046/k,EDTF", .result = 3},
      {.name = "with time", .record = {"046    $k1985-04-12T10:00:00Z"}, .involved = "046", .number = 45,
       .argument = "046/k,EDTF", .result = 3},
      {.name = "century", .record = {"046    $k19"}, .involved = "046", .number = 45, .argument = "046/k,EDTF",
       .result = 3},
      {.name = "month", .record = {"046    $k1985-13"}, .involved = "046", .number = 45, .argument = "046/k,EDTF",
       .result = 4, .error = "046 5:5 046 $k has improper month 13"},
      {.name = "season", .record = {"046    $k1985-21"}, .involved = "046", .number = 45, .argument = "046/k,EDTF",
       .result = 4, .error = "046 5:5 046 $k has improper month 21; add $2 edtf?"},
      {.name = "day", .record = {"046    $k1985-04-31"}, .involved = "046", .number = 45,
       .argument = "046/k,EDTF", .result = 4, .error = "046 5:5 046 $k has wrong day 31 for month 04"},
      {.name = "slashes", .record = {"046    $k1985/04/12"}, .involved = "046", .number = 45,
       .argument = "046/k,EDTF", .result = 4, .error = "046 5:5 046 $k is not acceptable"},
      {.name = "length", .record = {"046    $k1985-4"}, .involved = "046", .number = 45, .argument = "046/k,EDTF",
       .result = 4, .error = "046 5:5 046 $k has wrong length; not tested"},
      {.name = "character", .record = {"046    $k198x"}, .involved = "046", .number = 45, .argument = "046/k,EDTF",
       .result = 4, .error = "046 5:5 046 $k has unrecognized character 'x' at position 4"},
      {.name = "time", .record = {"046    $k1985-04-12T25:00:00"}, .involved = "046", .number = 45,
       .argument = "046/k,EDTF", .result = 4, .error = "046 5:5 046 $k has invalid time"},
      {.name = "early year of a meeting", .record = {"111 2  $aCouncil", "046    $k1453"}, .involved = "046",
       .number = 45, .argument = "046/k,EDTF", .result = 4, .error = "046 5:5 046 $k has early year; is this correct?"},
      {.name = "early year", .record = {"046    $k1453"}, .involved = "046", .number = 45, .argument = "046/k,EDTF",
       .result = 3},
      {.name = "from the record", .record = {"046    $k1985"}, .number = 45, .argument = "046/k,YYYY", .result = 3},
      {.name = "no $k", .record = {"046    $f1985"}, .involved = "046", .number = 45, .argument = "046/k,YYYY",
       .result = 4},
      {.name = "no slash", .record = {"046    $k1985"}, .number = 45, .argument = "046k,YYYY", .result = 4,
       .digestion = -1},
      {.name = "unknown form", .record = {"046    $k1985"}, .number = 45, .argument = "046/k,DDMMYYYY", .result = 4,
       .digestion = -1},
  });
}

// Test 52 counts the words two subfields share. John Smith life 1990 and born John Smith 1950 have
// JOHN and SMITH in common, so a limit of 2 reports redundancy and a limit of 3 does not. The
// message shows the first ten characters of each text in capitals. The limit must be given and
// must not be zero.
TEST(SpecialCitations, RedundantSubfieldsAnd675) {
  // Test 53 answers 4 when a 675 of an authority record has a parenthesis, 3 when it has none, and
  // 5 for a bibliographic record, where the question does not arise.
  RunCases({
      {.name = "two words", .record = {"670    $aJohn Smith life 1990$bborn John Smith 1950"}, .number = 52,
       .argument = "670/a,670/b,2", .result = 5,
       .error = "670 5:5 670 $a (JOHN SMITH...) redundant with 670 $b (BORN JOHN ...): JOHN SMITH", .digestion = 0},
      {.name = "three wanted", .record = {"670    $aJohn Smith life 1990$bborn John Smith 1950"}, .number = 52,
       .argument = "670/a,670/b,3", .result = 3},
      {.name = "twelve characters", .record = {"670    $aJohn"}, .number = 52, .argument = "670/a,670/b,", .digestion = -1},
      {.name = "n zero", .record = {"670    $aJohn"}, .number = 52, .argument = "670/a,670/b,0", .digestion = -1},
      {.name = "675 with parenthesis", .record = {"675    $aSmith, J. (1980)"}, .number = 53, .result = 4,
       .error = " 0:0 675 subfield(s) may become 670(s)\tFIX675", .leader = kAuthorityLeader},
      {.name = "675 without", .record = {"675    $aSmith, J."}, .number = 53, .result = 3,
       .leader = kAuthorityLeader},
      {.name = "bibliographic", .record = {"675    $aSmith, J. (1980)"}, .number = 53, .result = 5},
  });
}

// Calls the counting step directly, so its word rules can be checked without an argument or a
// record.
TEST(SpecialCitations, WordOverlapCounts) {
  run_testing::Validator v;
  std::string words;
  // The second text carries a blank at both ends, so that words at its edges can be matched with
  // the blanks around them. FFF stands there whole, and still the sixth word of the first text
  // adds nothing to the count.
  EXPECT_EQ(v->SpecialTest_00052_CitationRedundancy_Test("A BB CCC DDD EEE FFF", " FFF ", words), 0);
  // A word of four letters also matches the start of a longer one: SMIT in SMITHSON and JOHN in
  // JOHNNY, which makes 2.
  EXPECT_EQ(v->SpecialTest_00052_CitationRedundancy_Test("SMIT JOHN", " SMITHSON JOHNNY ", words), 2);
  // The shared words are collected as the first text spells them, with a blank before the first
  // and after each one.
  EXPECT_EQ(words, " SMIT JOHN ");
  EXPECT_EQ(v->SpecialTest_00052_CitationRedundancy_Test("SMI", " SMITH ", words), 0);  // three letters: whole only
}

// Test 17 compares the language named in $l with the record's code, from 041 $a or, where there is
// no 041, from the 008. It answers 3 if they agree and 4 if they differ. A 5 means there is
// nothing to compare: no $l, or a code that is too short. Of two languages in $l the first counts,
// and the start of a name is enough, so Eng. agrees with eng.
TEST(SpecialLanguageOfWork, TheLanguageNamedAgainstTheRecordsCode) {
  run_testing::Validator v;
  // Pairing a name such as English with the code eng needs the code table, so the repository's own
  // copy is put in place before the first case runs.
  v.Write("codes.cfg", run_testing::ReadFile(std::string(QM_REPO_DATA_DIR) + "/validation/codes.cfg"));
  const std::vector<SpecialCase> cases = {
      {.name = "English", .record = {"041 0  $aeng", "130 0  $aBible.$lEnglish."}, .involved = "130", .number = 17,
       .argument = "130", .result = 3, .digestion = 1},
      {.name = "French", .record = {"041 0  $aeng", "130 0  $aBible.$lFrench."}, .involved = "130", .number = 17,
       .argument = "130", .result = 4},
      {.name = "first of two", .record = {"041 0  $aeng", "130 0  $aBible.$lEnglish & French."}, .involved = "130",
       .number = 17, .argument = "130", .result = 3},
      {.name = "from the 008", .record = {Book008(), "130 0  $aBible.$lEnglish."}, .involved = "130", .number = 17,
       .argument = "130", .result = 3},
      {.name = "part of a word", .record = {Book008(), "130 0  $aBible.$lEng."}, .involved = "130", .number = 17,
       .argument = "130", .result = 3},
      {.name = "short code", .record = {"041 0  $aen", "130 0  $aBible.$lEnglish."}, .involved = "130",
       .number = 17, .argument = "130", .result = 5},
      {.name = "no $l", .record = {"041 0  $aeng", "130 0  $aBible."}, .involved = "130", .number = 17,
       .argument = "130", .result = 5},
      {.name = "argument", .record = {"130 0  $aBible."}, .involved = "130", .number = 17, .argument = "13",
       .digestion = -1},
  };
  // One validator serves all the rows, so the code table is written only once.
  for (const SpecialCase& c : cases) RunCase(v, c);
}

// Gives each test a fresh validator with two list files already written, so nothing one test
// leaves behind can reach the other.
class SpecialListFile : public ::testing::Test {
 protected:
  SpecialListFile() {
    // The lines end in CR and LF, and both must be dropped for lcgft to match. The empty line
    // closes the list: the text after it is looked up below and not found.
    v_.Write("genres.txt", "lcgft\r\nrdacontent\r\n\r\nafter the empty line\r\n");
    // A list in a subfolder, in capitals and with plain LF. The case below that reaches it uses a
    // backslash, so both separators must work in an argument.
    v_.Write("lists/other.txt", "LCGFT\n");
  }
  run_testing::Validator v_;
};

// Test 47 looks up a subfield's value in a list file. The match is exact unless the argument ends
// in ,N, which compares both sides in comparison form, so LCGFT finds lcgft; the digestion is then
// 11 instead of 1. An unlisted value, an absent subfield and a missing file all answer 4.
TEST_F(SpecialListFile, ValuesListedExactlyOrInComparisonForm) {
  const std::vector<SpecialCase> cases = {
      {.name = "listed", .record = {"650  7 $aMaps$2lcgft"}, .involved = "650", .number = 47,
       .argument = "650/2,genres.txt", .result = 3, .digestion = 1},
      {.name = "case counts", .record = {"650  7 $aMaps$2LCGFT"}, .involved = "650", .number = 47,
       .argument = "650/2,genres.txt", .result = 4},
      {.name = "comparison form", .record = {"650  7 $aMaps$2LCGFT"}, .involved = "650", .number = 47,
       .argument = "650/2,genres.txt,N", .result = 3, .digestion = 11},
      {.name = "after an empty line", .record = {"650  7 $aMaps$2after the empty line"}, .involved = "650",
       .number = 47, .argument = "650/2,genres.txt", .result = 4},
      {.name = "a folder within", .record = {"650  7 $aMaps$2LCGFT"}, .involved = "650", .number = 47,
       .argument = "650/2,lists\\other.txt", .result = 3},
      {.name = "missing file", .record = {"650  7 $aMaps$2lcgft"}, .involved = "650", .number = 47,
       .argument = "650/2,absent.txt", .result = 4},
      {.name = "no subfield", .record = {"650  7 $aMaps"}, .involved = "650", .number = 47,
       .argument = "650/2,genres.txt", .result = 4},
      {.name = "no code", .record = {"650  7 $aMaps"}, .involved = "650", .number = 47, .argument = "650,genres.txt",
       .result = 4, .digestion = -1},
      {.name = "no file", .record = {"650  7 $aMaps"}, .involved = "650", .number = 47, .argument = "650/2",
       .result = 4, .digestion = -1},
  };
  for (const SpecialCase& c : cases) RunCase(v_, c);
  // A value not listed is left for the rule's "%%", as it stood.
  RunCase(v_, {.name = "not listed", .record = {"650  7 $aMaps$2  Fast "}, .involved = "650", .number = 47,
               .argument = "650/2,genres.txt", .result = 4});
  // Earlier rows ran on the same validator and some of their values were not listed either, so a
  // count of one also shows that no notes of theirs are left.
  ASSERT_EQ(v_->ExtraErrorInfoCount(), 1);
  // Selects the entry that the next call reads, counted from 0, so it has to come first.
  v_->ExtraErrorInfoNumber(0);
  // The blanks around the value are trimmed, but its capital stays, because the user should see
  // the value as the record spells it.
  EXPECT_EQ(v_->ExtraErrorInfoText(), "Fast");
}

// An absolute path is refused, and so is one that climbs with two dots, whichever slash it uses
// and even when it starts inside an existing subfolder.
TEST_F(SpecialListFile, NamesLeadingOutOfTheConfigurationFolderAreRefused) {
  // The file holds the very value the record has in $2. If one of the names led to it, the answer
  // would be 3, and the check for 4 would fail.
  run_testing::WriteFile(v_.scratch.path() + "/secret.txt", "lcgft\n");
  for (const char* name : {"/etc/passwd", "..\\secret.txt", "../secret.txt", "lists/../../secret.txt"}) {
    SCOPED_TRACE(name);
    // A reference to the validator's own list, so the assignment further down sets what the test
    // will work on.
    std::vector<FieldInvolved>& involved = OrvikSpecialAccess::Involved(*v_);
    v_->MarcRecordIn(run_testing::BuildRecord({"650  7 $aMaps$2lcgft"}));
    // The involved fields are taken from the loaded record, so this has to follow the call that
    // loads it.
    involved = special_testing::InvolvedOf(*v_, "650");
    v_->MatchSpecType(47);
    v_->MatchSpecCode(std::string("650/2,") + name);
    // The turn before left -1 here. Zero makes the test read the new argument instead of keeping
    // the old verdict.
    v_->MatchSpecDigestion(0);
    v_->SpecialTest();
    // An unlisted value gives 4 too, so this alone does not prove a refusal; the digestion and the
    // message below do.
    EXPECT_EQ(v_->TestResult(), 4);
    EXPECT_EQ(v_->MatchSpecDigestion(), -1);
    EXPECT_EQ(v_->DllErrorMessageText(),
              std::string("List file (") + name + ") refused: it must be named within the configuration folder");
    EXPECT_EQ(v_->DllErrorMessageTag(), "650");
  }
}

// The records written back by rule lines, 001 and 008 left out.
std::string WrittenBack(run_testing::Validator& v) {
  // Loads the validator's output into a separate record object, so the lines show what a caller
  // would receive and not the validator's inner state.
  marc::Utf8MarcRecordClass out(v.context);
  out.MarcRecordIn(v->MarcRecordOut());
  std::string lines = special_testing::RecordLines(out);
  // Finds the second separator by starting three characters, the length of " | ", after the first.
  // If there is no separator at all, npos + 3 wraps round to 2 and the second search still finds
  // nothing.
  const std::size_t first = lines.find(" | ", lines.find(" | ") + 3);
  // A record with nothing after the 001 and 008 gives an empty string.
  return first == std::string::npos ? std::string() : lines.substr(first + 3);
}

// Follows a force rule from its text to the finished record. Unlike the direct calls above, the
// changed heading is now put back: the 650 reads $vMaps beside its new 655. In the 010 row,
// 85-1234 loses its hyphen, 1234 is filled up to 001234, and three blanks go before and one after,
// twelve characters in all.
TEST(SpecialRuleLines, ForceRulesCorrectTheRecordWrittenBack) {
  const struct {
    std::string rule;
    std::vector<std::string> record;
    // Empty for tests 43, 48 and 51: they change the record without reporting a line, so only the
    // modified flag and the written record show their work.
    std::vector<std::string> changes;
    std::string after;
  } cases[] = {
      {"020 F <10:020/a>", {"020    $a0-306-40615-2"},
       {"1 020 0/0 0:0 020 subfield $a cleaned up (original:0-306-40615-2: modified:0306406152:)"},
       "020    $a0306406152"},
      {"010 F <10:010/a>", {"010    $a85-1234"}, {"1 010 0/0 0:0 010 subfield $a cleaned up (original:85-1234: modified:   85001234 :)"},
       "010    $a   85001234 "},
      {"650 F <50:x;Maps;Maps;Maps>", {"650  0 $aItaly$xMaps"},
       {"1 650 0/0 0:0 650 field changed", "1 650 0/0 0:0 655 field changed"}, "650  0 $aItaly$vMaps. | 655  0 $aMaps."},
      {"245 F <43:245/a,&,and>", {"245 10 $aRock & roll"}, {}, "245 10 $aRock and roll"},
      {"650 F <48:650,x,1,v>", {"650  0 $aItaly$xMaps"}, {}, "650  0 $aItaly$vMaps"},
      {"650 F <51:650ax>", {"650  0 $aArt$xHistory"}, {}, "650  0 $aart$xhistory"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.rule);
    // A new validator for each row keeps one row's rule from acting on the next row's record.
    run_testing::Validator v;
    // Each rule is number 1 of its own section, which is why the expected change lines start with
    // 1.
    v.LoadRules("[ForceRules]\n1=BDFMPSU " + c.rule + "\n");
    // These two fields must come first and stay exactly two, because WrittenBack cuts off
    // everything up to the second separator.
    std::vector<std::string> lines = {"001 77", Book008()};
    lines.insert(lines.end(), c.record.begin(), c.record.end());
    v->MarcRecordIn(run_testing::BuildRecord(lines));
    EXPECT_TRUE(v->ValidateMarcRecord());
    EXPECT_TRUE(v->MarcRecordModified());
    // The match is ordered, so the 650 change has to be reported before the 655 it causes.
    EXPECT_THAT(run_testing::Changes(*v), ::testing::ElementsAreArray(c.changes));
    EXPECT_EQ(WrittenBack(v), c.after);
  }
}

// Shows the two ways a test rule gets its text. Test 47 leaves a value, which fills the %% of the
// rule's message; tests 10, 45 and 42 write their own line, which replaces the rule's message
// altogether.
TEST(SpecialRuleLines, TestRulesReportTheirOwnLinesOrFillTheRulesPlaceholder) {
  run_testing::Validator v;
  v.Write("genres.txt", "lcgft\n");
  v.LoadRules(
      "[TestRules]\n"
      "1=BDFMPSU 650 T <47:650/2,genres.txt> 5 Source (%%) not listed\n"
      "2=BDFMPSU 020 T <10:020/a> 5 ISBN (%%) not in its normal form\n"
      "3=BDFMPSU 046 T <45:046/k,EDTF> 5 Never: the test writes its own\n"
      "4=BDFMPSU 260 T <42> 5 Never either\n");
  // Each field breaks one rule: hyphens in the 020, day 31 for April in the 046, 1989 against the
  // 1990 of the 008, and fast, which the list lacks. The second $a of the 020 has no hyphen and
  // draws no line.
  v->MarcRecordIn(run_testing::BuildRecord({"001 77", Book008(), "020    $a0-306-40615-2$a0306406152(pbk.)",
                                            "046    $k1985-04-31", "260    $c1989", "650  7 $aMaps$2fast"}));
  v->ValidateMarcRecord();
  // The lines follow the order of the fields in the record, not of the rules, so rule 1, on the
  // 650, comes last. The first number on each line is the rule's own.
  EXPECT_THAT(run_testing::Errors(*v),
              ::testing::ElementsAreArray({"2 020 0/0 5:5 Remove hyphen(s) from ISBN (0-306-40615-2)",
                                           "3 046 0/0 5:5 046 $k has wrong day 31 for month 04",
                                           "4 260 0/0 5:5 First date in 26X $c (1989) does not match date in "
                                           "008/07-10 (1990)",
                                           "1 650 0/0 5:5 Source (fast) not listed"}));
  // The same test 10 that strips the hyphens under a force rule only reports them here, so the
  // record must come through unmodified.
  EXPECT_FALSE(v->MarcRecordModified());
}

}  // namespace
}  // namespace quillmend::validation
