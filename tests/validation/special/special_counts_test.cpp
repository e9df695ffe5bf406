/*
 * Checks the special numbers that count, measure or compare without editing: 14, 15, 4, 11 and 12.
 * The rows go through RunCases and are judged mainly by result and digestion. A result of 3 means
 * the stated condition holds, 4 that it does not, and 5 mostly that there was nothing to judge or
 * the argument was refused, which a digestion of -1 tells apart. The digestion also encodes the
 * operator, but each number has its own coding: <= is 3 under number 14, while > is 3 under number
 * 4.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "validation/special_test_util.h"

namespace quillmend::validation {
namespace {

using special_testing::kBook008;
using special_testing::RunCases;

// The leading "008 " is the tag notation of the test records and not part of the data; the length
// row below expects 40 for this field, without those four characters.
const std::string k008 = "008 " + std::string(kBook008);

// The units of the digestion stand for the operator, as in 1 for =, 2 for <, 3 for <= and 5 for
// >=. The tens stand for what is counted: none for fields, 1 for subfields and 2 for an indicator
// value. So 650/xyz,<,3 gives 12 and 245:2=4,=,1 gives 21.
TEST(SpecialCountCompare, CountsFieldsSubfieldsAndIndicators) {
  // With a plain tag and a code the count is taken from the entries involved, and the later of two
  // entries decides. If no entry has the tag the row passes with 3 without comparing, even for
  // >,5. With 6XX/x* the whole record is summed: 1 + 2 + 0 subfields x make 3. A code listed twice
  // adds nothing, so xxa counts one $x and one $a, which is 2.
  RunCases({
      {.name = "two 1XX", .record = {"100 1  $aSmith", "110 2  $aBody"}, .involved = "", .number = 14,
       .argument = "1XX,<=,1", .result = 4, .digestion = 3},
      {.name = "one 1XX", .record = {"100 1  $aSmith"}, .involved = "", .number = 14, .argument = "1XX,<=,1",
       .result = 3},
      {.name = "no 1XX", .record = {"245 10 $aTitle"}, .involved = "", .number = 14, .argument = "1XX,<=,1",
       .result = 3},
      {.name = "subfields of the field involved", .record = {"245 10 $aOne$aTwo"}, .involved = "245", .number = 14,
       .argument = "245/a,=,1", .result = 4, .digestion = 11},
      {.name = "three codes", .record = {"650  0 $aArt$xHistory$yEra$zPlace"}, .involved = "650", .number = 14,
       .argument = "650/xyz,<,3", .result = 4, .digestion = 12},
      {.name = "a code listed twice counts once", .record = {"650  0 $aArt$xHistory"}, .involved = "650",
       .number = 14, .argument = "650/xxa,=,2", .result = 3},
      {.name = "the later entry of the tag", .record = {"650  0 $aArt$xOne", "650  0 $aArt"}, .involved = "650 650",
       .number = 14, .argument = "650/x,=,0", .result = 3},
      {.name = "no entry of the tag", .record = {"650  0 $aArt$xOne"}, .involved = "", .number = 14,
       .argument = "650/x,>,5", .result = 3},
      {.name = "whole record", .record = {"600 10 $aSmith$xHistory", "650  0 $aArt$xHistory$xSources", "651  0 $aOhio"},
       .involved = "", .number = 14, .argument = "6XX/x*,=,3", .result = 3, .digestion = 11},
      {.name = "second indicator", .record = {"245 14 $aThe title", "245 10 $aTitle"}, .involved = "", .number = 14,
       .argument = "245:2=4,=,1", .result = 3, .digestion = 21},
      {.name = "number after the last comma", .record = {"500    $aNote", "500    $aNote"}, .involved = "",
       .number = 14, .argument = "500,>=,2", .result = 3, .digestion = 5},
      {.name = "unknown operator", .record = {"245 10 $aTitle"}, .involved = "", .number = 14,
       .argument = "245,=<,1", .result = 5, .digestion = -1},
      {.name = "no second comma", .record = {"245 10 $aTitle"}, .involved = "", .number = 14, .argument = "245,=",
       .result = 5, .digestion = -1},
      {.name = "a code list needs a numeric tag", .record = {"650  0 $aArt"}, .involved = "650", .number = 14,
       .argument = "6XX/xyz,=,1", .result = 5, .digestion = -1},
  });
}

// Number 15 answers 5 when neither tag occurs, so two counts of zero are not reported as equal.
// The argument must be exactly two tags and a comma, seven characters; 700,8800 has eight and is
// refused.
TEST(SpecialEqualFieldCounts, TwoTagsOccurEquallyOften) {
  RunCases({
      {.name = "two and two", .record = {"700 1  $aA", "700 1  $aB", "880 1  $aA", "880 1  $aB"}, .involved = "",
       .number = 15, .argument = "700,880", .result = 3, .digestion = 1},
      {.name = "two and one", .record = {"700 1  $aA", "700 1  $aB", "880 1  $aA"}, .involved = "", .number = 15,
       .argument = "700,880", .result = 4},
      {.name = "neither", .record = {"245 10 $aTitle"}, .involved = "", .number = 15, .argument = "700,880",
       .result = 5},
      // One tag twice is compared with itself.
      {.name = "the same tag", .record = {"700 1  $aA"}, .involved = "", .number = 15, .argument = "700,700",
       .result = 3},
      {.name = "not seven characters", .record = {"700 1  $aA"}, .involved = "", .number = 15,
       .argument = "700,8800", .result = 5, .digestion = -1},
  });
}

// The first delimiter and its code are not counted but later ones are: $aabc$bde measures 3 for
// abc, 2 for $b and 2 for de, together 7. A missing subfield has length 0 and can satisfy =,0,
// whereas a missing entry answers 5. Of two entries with the tag the later is measured, so History
// gives 7 and not the 3 of Art.
TEST(SpecialTextLength, TheLengthOfAFieldOrSubfieldAgainstANumber) {
  RunCases({
      {.name = "later delimiters count", .record = {"245 10 $aabc$bde"}, .involved = "245", .number = 4,
       .argument = "245,>,10", .result = 4, .digestion = 3},
      {.name = "exactly", .record = {"245 10 $aabc$bde"}, .involved = "245", .number = 4, .argument = "245,=,7",
       .result = 3, .digestion = 1},
      {.name = "missing subfield", .record = {"245 10 $aabc"}, .involved = "245", .number = 4,
       .argument = "245/b,=,0", .result = 3},
      {.name = "subfield", .record = {"245 10 $aabc$bde"}, .involved = "245", .number = 4, .argument = "245/b,<>,2",
       .result = 4, .digestion = 6},
      {.name = "the later entry", .record = {"650  0 $aArt", "650  0 $aHistory"}, .involved = "650 650",
       .number = 4, .argument = "650,=,7", .result = 3},
      {.name = "control field whole", .record = {k008}, .involved = "008", .number = 4, .argument = "008,=,40",
       .result = 3},
      {.name = "the leader", .record = {k008}, .involved = "000", .number = 4, .argument = "000,=,24", .result = 3},
      {.name = "no entry", .record = {"245 10 $aabc"}, .involved = "", .number = 4, .argument = "245,>,1",
       .result = 5},
      {.name = "comma misplaced", .record = {"245 10 $aabc"}, .involved = "245", .number = 4,
       .argument = "245/b/,=,0", .result = 5, .digestion = -1},
      {.name = "the force answers as the test", .record = {"245 10 $aabc"}, .involved = "245", .number = 4,
       .argument = "245,=,3", .force = true, .result = 3},
  });
}

// The year in the record stands on the left of the operator: 2005,>,005 holds for a 005 of 2006.
// Without a third part the year comes from the first two characters of the 008. A missing 005
// answers 4, but a missing 008 answers 5.
TEST(SpecialRecordYear, TheYearFrom008Or005AgainstAYear) {
  // Only the first two characters are swapped, so the two fields differ in nothing but the year on
  // either side of the century split.
  const std::string y65 = "008 65" + std::string(kBook008.substr(2));
  const std::string y66 = "008 66" + std::string(kBook008.substr(2));
  // A saved entry date takes precedence over the 008. With 601231 in the field and 900101 held
  // aside the year is 1990 and =1990 holds; without it 60 is read as 2060 and the same comparison
  // fails.
  RunCases({
      {.name = "005 later", .record = {"005 20060101000000.0", k008}, .involved = "", .number = 11,
       .argument = "2005,>,005", .result = 3, .digestion = 34},
      {.name = "005 two-character operator", .record = {"005 20050101000000.0", k008}, .involved = "", .number = 11,
       .argument = "2005,>=,005", .result = 3, .digestion = 35},
      {.name = "005 equal", .record = {"005 20050101000000.0", k008}, .involved = "", .number = 11,
       .argument = "2005,=,005", .result = 3, .digestion = 33},
      {.name = "no 005", .record = {k008}, .involved = "", .number = 11, .argument = "2005,=,005", .result = 4},
      // 00-65 read as 2000-2065, 66-99 as 1966-1999.
      {.name = "65 is 2065", .record = {y65}, .involved = "", .number = 11, .argument = "1990,<", .result = 4,
       .digestion = 4},
      {.name = "66 is 1966", .record = {y66}, .involved = "", .number = 11, .argument = "1990,<", .result = 3},
      {.name = "a backdated run's own date", .record = {"008 601231" + std::string(kBook008.substr(6))},
       .involved = "", .number = 11, .argument = "1990,=", .result = 3, .saved_entry_date = "900101"},
      {.name = "no date held aside", .record = {"008 601231" + std::string(kBook008.substr(6))}, .involved = "",
       .number = 11, .argument = "1990,=", .result = 4},
      {.name = "comma at 4", .record = {k008}, .involved = "", .number = 11, .argument = "199,=", .result = 5,
       .digestion = -1},
      {.name = "no 008", .record = {"245 10 $aTitle"}, .involved = "", .number = 11, .argument = "1990,=",
       .result = 5},
  });
}

// Number 12 reads patterns, ranges and lists, and refuses a plain tag with -1. One match is enough
// for 3, as in 110,111,100, where just the last tag is present. A small x works like a capital
// one. Lists may hold a pattern such as 6XX but not X00.
TEST(SpecialFieldPresent, PatternsRangesAndLists) {
  // The fields are picked so that each form has something to hit or miss: 630 answers X30, 651
  // sits on the upper bound of 600-651, and there is no 5XX, 700 or 710.
  const std::vector<std::string> record = {k008, "100 1  $aSmith", "245 10 $aTitle", "630 00 $aBible",
                                           "651  0 $aOhio"};
  RunCases({
      {.name = "plain tag", .record = record, .number = 12, .argument = "245", .result = 5, .digestion = -1},
      {.name = "hundreds", .record = record, .number = 12, .argument = "2XX", .result = 3, .digestion = 2},
      {.name = "hundreds absent", .record = record, .number = 12, .argument = "5xx", .result = 4},
      {.name = "tens", .record = record, .number = 12, .argument = "24X", .result = 3, .digestion = 3},
      {.name = "any hundred", .record = record, .number = 12, .argument = "X30", .result = 3, .digestion = 4},
      {.name = "range", .record = record, .number = 12, .argument = "600-651", .result = 3, .digestion = 5},
      {.name = "range is of numbers", .record = record, .number = 12, .argument = "010-020", .result = 4},
      {.name = "range backwards", .record = record, .number = 12, .argument = "651-600", .result = 5,
       .digestion = -1},
      {.name = "list", .record = record, .number = 12, .argument = "110,111,100", .result = 3, .digestion = 1},
      {.name = "list of patterns", .record = record, .number = 12, .argument = "700,6XX", .result = 3},
      {.name = "list absent", .record = record, .number = 12, .argument = "700,710", .result = 4},
      {.name = "list with X00", .record = record, .number = 12, .argument = "X00,100", .result = 5, .digestion = -1},
      {.name = "list misshapen", .record = record, .number = 12, .argument = "100,1100", .result = 5,
       .digestion = -1},
  });
}

}  // namespace
}  // namespace quillmend::validation
