/*
 * Runs tables of cases through RunCases for the numbered tests that read character positions of a
 * field: 1 and 6 look the characters up in a set, 38 compares two ranges and 39 compares a range
 * with a literal. No case here uses the force, so only the result and, in some cases, the
 * digestion of the argument are checked. Result 3 means the condition holds, 4 that it does not
 * and 5 that the test could not be applied. A digestion of -1 goes with a malformed argument,
 * while a well-formed one whose field is absent gives 5 with its usual digestion.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "validation/special_test_util.h"

namespace quillmend::validation {
namespace {

using special_testing::RunCases;
using special_testing::With008;


// One character outside the set is enough to fail: "abd" against "abc" gives 4 because of the d. A
// blank in the set is written as an underscore. Positions past the end of the text have nothing
// that could fail and give 3, but an empty set gives 4 even there, so the set has to be looked at
// before the text. A single position must be written without a hyphen; 35-35 is rejected.
TEST(SpecialPositionsInSet, EveryCharacterOfTheRangeMustBeInTheSet) {
  RunCases({
      {.name = "aab", .record = {With008(35, "aab")}, .involved = "008", .number = 1, .argument = "008/35-37,abc",
       .result = 3, .digestion = 2},
      {.name = "abd", .record = {With008(35, "abd")}, .involved = "008", .number = 1, .argument = "008/35-37,abc",
       .result = 4},
      {.name = "one position", .record = {With008(22, "c")}, .involved = "008", .number = 1,
       .argument = "008/22,ab", .result = 4, .digestion = 1},
      {.name = "a blank from _", .record = {With008(22, " ")}, .involved = "008", .number = 1,
       .argument = "008/22,a_", .result = 3},
      {.name = "past the text", .record = {"245 10 $aShort"}, .involved = "245", .number = 1,
       .argument = "245/40-45,x", .result = 3},
      {.name = "empty set", .record = {With008(22, "a")}, .involved = "008", .number = 1, .argument = "008/22,",
       .result = 4},
      {.name = "empty set past the text", .record = {"245 10 $aShort"}, .involved = "245", .number = 1,
       .argument = "245/40,", .result = 4},
      {.name = "range of one", .record = {With008(35, "aab")}, .involved = "008", .number = 1,
       .argument = "008/35-35,abc", .result = 5, .digestion = -1},
      {.name = "no comma", .record = {With008(35, "aab")}, .involved = "008", .number = 1, .argument = "008/35",
       .result = 5, .digestion = -1},
      {.name = "tag not involved", .record = {With008(35, "aab")}, .involved = "", .number = 1,
       .argument = "008/35-37,abc", .result = 5, .digestion = 2},
  });
}

// A range p-q is read up to but not including q: 35-37 looks at 35 and 36, so the x of "abx" at 37
// is missed and the result is 4. A range must therefore span at least three positions, and 35-36
// is rejected. The argument may name a subfield instead, with a code of exactly one character,
// which gives digestion 11. A missing subfield gives 5, whereas a field too short for the range
// gives 3.
TEST(SpecialAnyCharacterInSet, OneCharacterOfTheRangeOrSubfieldSuffices) {
  RunCases({
      {.name = "q itself is not examined", .record = {With008(35, "abx")}, .involved = "008", .number = 6,
       .argument = "008/35-37,x", .result = 4, .digestion = 2},
      {.name = "p examined", .record = {With008(35, "xbc")}, .involved = "008", .number = 6,
       .argument = "008/35-37,x", .result = 3},
      {.name = "range too short", .record = {With008(35, "xbc")}, .involved = "008", .number = 6,
       .argument = "008/35-36,x", .result = 5, .digestion = -1},
      {.name = "control position", .record = {With008(6, "s")}, .involved = "008", .number = 6,
       .argument = "008/06,rs", .result = 3, .digestion = 1},
      {.name = "subfield holds it", .record = {"245 10 $a[Title]"}, .involved = "245", .number = 6,
       .argument = "245/a,[", .result = 3, .digestion = 11},
      {.name = "subfield lacks it", .record = {"245 10 $aTitle"}, .involved = "245", .number = 6,
       .argument = "245/a,[", .result = 4},
      {.name = "no such subfield", .record = {"245 10 $bTitle"}, .involved = "245", .number = 6,
       .argument = "245/a,[", .result = 5},
      {.name = "field shorter than the range", .record = {"245 10 $aShort"}, .involved = "245", .number = 6,
       .argument = "245/40-45,x", .result = 3},
      {.name = "a code of two characters", .record = {"245 10 $a[Title]"}, .involved = "245", .number = 6,
       .argument = "245/ab,[", .result = 5, .digestion = -1},
      // A UTF-8 letter is looked for whole: beta shares its first octet
      // with alpha.
      {.name = "whole characters", .record = {"245 10 $a\xce\xb2"}, .involved = "245", .number = 6,
       .argument = "245/a,\xce\xb1", .result = 4},
      {.name = "a whole character found", .record = {"245 10 $a\xce\xb1\xce\xb2"}, .involved = "245",
       .number = 6, .argument = "245/a,\xce\xb2", .result = 3},
      {.name = "tag not involved", .record = {"245 10 $a[Title]"}, .involved = "", .number = 6,
       .argument = "245/a,[", .result = 5},
  });
}

// Both sides are compared as texts, so "1998" is less than "1999" and fails >=. Positions in the
// 046 are counted from after the subfield code, which makes 0-3 of "$s1999" the whole year. The
// second field need not be involved, since it is also found in the record; only when the record
// lacks it is the result 5. A start of three digits and the operator =< are both rejected.
TEST(SpecialComparePositions, TwoRangesAreComparedAsTexts) {
  RunCases({
      {.name = "equal dates", .record = {With008(7, "1999"), "046    $s1999"}, .involved = "008 046", .number = 38,
       .argument = "008/07-10,046/0-3,=", .result = 3, .digestion = 0},
      {.name = "earlier date", .record = {With008(7, "1998"), "046    $s1999"}, .involved = "008 046",
       .number = 38, .argument = "008/07-10,046/0-3,<", .result = 3},
      {.name = "a field of the record", .record = {With008(7, "1998"), "046    $s1999"}, .involved = "008",
       .number = 38, .argument = "008/07-10,046/0-3,>=", .result = 4},
      {.name = "single positions", .record = {With008(6, "s"), "046    $ss"}, .involved = "008 046", .number = 38,
       .argument = "008/06,046/0,=", .result = 3},
      {.name = "start of three characters", .record = {With008(7, "1999")}, .involved = "008", .number = 38,
       .argument = "008/123-125,008/07,=", .result = 5, .digestion = -1},
      {.name = "unknown operator", .record = {With008(7, "1999")}, .involved = "008", .number = 38,
       .argument = "008/07,008/07,=<", .result = 5, .digestion = -1},
      {.name = "no second field", .record = {With008(7, "1999")}, .involved = "008", .number = 38,
       .argument = "008/07-10,046/0-3,=", .result = 5, .digestion = 0},
  });
}

// The comparison goes character by character: "2" is greater than "10" because 2 sorts after 1.
// Leading blanks are trimmed before the range is cut, so 0-3 of "  The cat" is "The " and equals
// "The_", where the underscore stands for the blank; cutting first would leave only "Th". All that
// follows the second comma is the literal, further commas included, as in "a,b". The digestion
// varies with the operator here, 1 for = and 4 for >.
TEST(SpecialComparePositionWithText, ARangeIsComparedWithALiteral) {
  RunCases({
      {.name = "equal", .record = {With008(6, "s")}, .involved = "008", .number = 39, .argument = "008/06,=,s",
       .result = 3, .digestion = 1},
      {.name = "unequal", .record = {With008(6, "m")}, .involved = "008", .number = 39, .argument = "008/06,=,s",
       .result = 4},
      {.name = "texts, not numbers", .record = {"245 10 $a2"}, .involved = "245", .number = 39,
       .argument = "245/0,>,10", .result = 3, .digestion = 4},
      {.name = "leading blanks trimmed", .record = {"245 10 $a  The cat"}, .involved = "245", .number = 39,
       .argument = "245/0-3,=,The_", .result = 3},
      {.name = "literal with commas", .record = {"245 10 $aa,b"}, .involved = "245", .number = 39,
       .argument = "245/0-2,=,a,b", .result = 3},
      {.name = "tag nowhere", .record = {With008(6, "s")}, .involved = "008", .number = 39,
       .argument = "500/0,=,s", .result = 5, .digestion = 1},
      {.name = "unknown operator", .record = {With008(6, "s")}, .involved = "008", .number = 39,
       .argument = "008/06,=<,s", .result = 5, .digestion = -1},
      {.name = "range backwards", .record = {With008(6, "s")}, .involved = "008", .number = 39,
       .argument = "008/07-06,=,s", .result = 5, .digestion = -1},
  });
}

}  // namespace
}  // namespace quillmend::validation
