/*
 * Runs tables of cases through RunCases for the numbered tests that tie coded positions of the 008
 * to other fields or to each other: 2 compares a run with a subfield, 7 with the terms of the 300,
 * while 5 and 9 look at the order and repeats of codes. A case builds its record from field texts,
 * names in .involved the fields the test is given, and picks the test by .number. The expected
 * result is 3 where the test holds, 4 where it fails and 5 where it does not apply or its argument
 * is malformed. With .force the cases look for a change, its message and the altered field
 * instead, or for an error when the change is refused.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "validation/special_test_util.h"

namespace quillmend::validation {
namespace {

using special_testing::Data008;
using special_testing::RunCases;
using special_testing::With008;


// Code lists keyed by number: the cases use list 1 for codes taken from 041 and list 2 for those
// from 044. Each code stands between asterisks, so a lookup has to include both marks. Codes are
// stored at the full width of the 008 run, which is why "ja " carries its blank: the "ja" of a 044
// is filled to three characters before it can match. "arc" has to stay in list 1, since the case
// about "rc" depends on it.
const std::vector<std::pair<std::int16_t, std::string>> kLanguages = {{1, "*eng*fre*ger*arc*"},
                                                                       {2, "*xxu*ja *"}};

// The subfield's code is fitted to the length of the run before the two are compared. A longer
// code is cut, so "engfre" against 008/35-37 counts as "eng" and agrees. A shorter one needs
// blanks in the rest of the run: "ja" agrees with "ja ", but against "xxu" the answer is 5, not 4.
// The 008 may be missing from .involved, as in the case for one position, because it is then read
// from the record; the subfield's own field must be involved, or the result is 5. A digestion of 2
// goes with a range, 1 with a single position and -1 with an argument that cannot be used.
TEST(SpecialFixedFieldCodeAgainstSubfield, TestsCompareTheRunWithTheCode) {
  RunCases({
      {.name = "agree", .record = {With008(35, "eng"), "041 0  $aeng"}, .involved = "008 041", .number = 2,
       .argument = "008/35-37,041/a", .result = 3, .digestion = 2},
      {.name = "differ", .record = {With008(35, "eng"), "041 0  $afre"}, .involved = "008 041", .number = 2,
       .argument = "008/35-37,041/a", .result = 4},
      {.name = "short code meets a blank", .record = {With008(15, "ja "), "044    $aja"}, .involved = "008 044",
       .number = 2, .argument = "008/15-17,044/a", .result = 3},
      {.name = "short code, run without blanks", .record = {With008(15, "xxu"), "044    $aja"},
       .involved = "008 044", .number = 2, .argument = "008/15-17,044/a", .result = 5},
      {.name = "long code cut", .record = {With008(35, "eng"), "041 0  $aengfre"}, .involved = "008 041",
       .number = 2, .argument = "008/35-37,041/a", .result = 3},
      {.name = "one position", .record = {With008(6, "s"), "500    $as"}, .involved = "500", .number = 2,
       .argument = "008/06,500/a", .result = 3, .digestion = 1},
      {.name = "no subfield", .record = {With008(35, "eng"), "041 0  $beng"}, .involved = "008 041", .number = 2,
       .argument = "008/35-37,041/a", .result = 5},
      {.name = "subfield field not involved", .record = {With008(35, "eng"), "041 0  $aeng"}, .involved = "008",
       .number = 2, .argument = "008/35-37,041/a", .result = 5},
      {.name = "no 008", .record = {"041 0  $aeng"}, .involved = "041", .number = 2, .argument = "008/35-37,041/a",
       .result = 5},
      {.name = "range backwards", .record = {With008(35, "eng"), "041 0  $aeng"}, .involved = "008 041",
       .number = 2, .argument = "008/37-35,041/a", .result = 5, .digestion = -1},
      // The run is always the 008's: another fixed tag would take its text.
      {.name = "fixed tag other than 008", .record = {With008(35, "eng"), "041 0  $aeng"}, .involved = "008 041",
       .number = 2, .argument = "006/00,041/a", .result = 5, .digestion = -1},
      {.name = "no code after the slash", .record = {With008(35, "eng"), "041 0  $aeng"}, .involved = "008 041",
       .number = 2, .argument = "008/35-37,041/", .result = 5, .digestion = -1},
  });
}

// The force writes the subfield's code over the run, but a code from 041 or 044 must first be
// found in its list. For example, "fre" is found as "*fre*" in list 1 and replaces "eng" at
// position 35, while "xxz" leaves the 008 alone and gives an error. A missing list refuses the
// code just as an unlisted code does; a 500 needs no list at all. When the run already holds the
// code, neither change nor error is expected. The two messages write positions differently: the
// error pads to two digits (008/07), the change does not (Position 6).
TEST(SpecialFixedFieldCodeAgainstSubfield, TheForceCopiesAListedCode) {
  RunCases({
      {.name = "into the entry", .record = {With008(35, "eng"), "041 0  $afre"}, .involved = "008 041",
       .number = 2, .argument = "008/35-37,041/a", .force = true, .change = "008 Position 35 in 008 field changed",
       .after = "008  1 " + Data008(35, "fre"), .coded = kLanguages},
      {.name = "not listed", .record = {With008(35, "eng"), "041 0  $axxz"}, .involved = "008 041", .number = 2,
       .argument = "008/35-37,041/a", .force = true,
       .error = "008 5:9 Value (xxz) in 041/a not value for use in 008/35", .coded = kLanguages},
      // Codes are told apart by their marks: "rc" is no code of "*arc*".
      {.name = "not a code inside another", .record = {With008(36, "ng"), "041 0  $arc"}, .involved = "008 041",
       .number = 2, .argument = "008/36-37,041/a", .force = true,
       .error = "008 5:9 Value (rc) in 041/a not value for use in 008/36", .coded = kLanguages},
      {.name = "no language list", .record = {With008(35, "eng"), "041 0  $afre"}, .involved = "008 041",
       .number = 2, .argument = "008/35-37,041/a", .force = true,
       .error = "008 5:9 Value (fre) in 041/a not value for use in 008/35", .coded = {{2, "*xxu*"}}},
      {.name = "two digits in the error", .record = {With008(7, "199"), "041 0  $axxz"}, .involved = "008 041",
       .number = 2, .argument = "008/07-09,041/a", .force = true,
       .error = "008 5:9 Value (xxz) in 041/a not value for use in 008/07"},
      {.name = "country filled", .record = {With008(15, "xx "), "044    $aja"}, .involved = "008 044", .number = 2,
       .argument = "008/15-17,044/a", .force = true, .change = "008 Position 15 in 008 field changed",
       .after = "008  1 " + Data008(15, "ja "), .coded = kLanguages},
      {.name = "other tags need no list", .record = {With008(6, "s"), "500    $am"}, .involved = "008 500",
       .number = 2, .argument = "008/06,500/a", .force = true, .change = "008 Position 6 in 008 field changed",
       .after = "008  1 " + Data008(6, "m")},
      {.name = "already so", .record = {With008(35, "fre"), "041 0  $afre"}, .involved = "008 041", .number = 2,
       .argument = "008/35-37,041/a", .force = true, .coded = kLanguages},
      // Without the 008 among the fields the record's own is changed, and
      // the change is reported like any other.
      {.name = "008 not involved", .record = {With008(35, "eng"), "041 0  $afre"}, .involved = "041", .number = 2,
       .argument = "008/35-37,041/a", .force = true, .change = "008 Position 35 in 008 field changed",
       .record_after = "008 " + Data008(35, "fre") + " | 041 0  $afre", .modified = true, .coded = kLanguages},
  });
}

// A 300 whose terms ill., maps and ports. call for the codes a, b and c, so the force is expected
// to write "abc " with one blank left over. The case that checks the whole record afterwards
// spells this text out again in .record_after, so both must be edited together.
const std::string kIllustrated = "300    $a200 p. :$bill., maps, ports. ;$c24 cm.";

// The codes sit in 008/18-21, and the test takes no argument. If all four positions are blank,
// terms in the 300 give 4 and a 300 without terms gives 5; only in this blank state does the force
// fill in codes. Codes already present are checked against the terms and kept even under force, so
// "b   " beside "1 v." stays and still gives 4. At most four codes are written, the lowest ones in
// alphabetical order: the long list names ill. only eighth, yet a comes first in "abcd". Terms
// count outside $b too, as "1 map" in $a shows, and fill characters pass without any term.
TEST(SpecialIllustrationCodes, CodesAreBorneOutByThe300) {
  RunCases({
      {.name = "blank codes, terms present", .record = {With008(18, "    "), kIllustrated}, .involved = "008",
       .number = 7, .result = 4},
      {.name = "blank codes filled", .record = {With008(18, "    "), kIllustrated}, .involved = "008", .number = 7,
       .force = true, .change = "008 Illustration codes in 008 field set to match 300 field",
       .after = "008  1 " + Data008(18, "abc "),
       .record_after = "008 " + Data008(18, "abc ") + " | 300    $a200 p. :$bill., maps, ports. ;$c24 cm.",
       .modified = true},
      {.name = "TAB within TABLE", .record = {With008(18, "    "), "300    $a1 v. :$bgenealogical table"},
       .involved = "008", .number = 7, .force = true,
       .change = "008 Illustration codes in 008 field set to match 300 field", .after = "008  1 " + Data008(18, "aj  "),
       .modified = true},
      {.name = "four codes at most, by code",
       .record = {With008(18, "    "),
                  "300    $a1 v. :$bforms, facsim., music, plans, charts, ports., maps, ill., coats of arms, samples"},
       .involved = "008", .number = 7, .force = true,
       .change = "008 Illustration codes in 008 field set to match 300 field", .after = "008  1 " + Data008(18, "abcd"),
       .modified = true},
      {.name = "map borne out", .record = {With008(18, "b   "), "300    $a1 map"}, .involved = "008", .number = 7,
       .result = 3},
      {.name = "map not borne out", .record = {With008(18, "b   "), "300    $a1 v."}, .involved = "008", .number = 7,
       .result = 4},
      {.name = "the force changes no code present", .record = {With008(18, "b   "), "300    $a1 v."},
       .involved = "008", .number = 7, .force = true, .result = 4},
      {.name = "genealogy", .record = {With008(18, "j   "), "300    $a1 v. :$bill."}, .involved = "008",
       .number = 7, .result = 4},
      {.name = "o and p are checked", .record = {With008(18, "op  "), "300    $a1 v. :$bphotos, illumination"},
       .involved = "008", .number = 7, .result = 3},
      {.name = "vignette only checks", .record = {With008(18, "a   "), "300    $a1 v. :$bvignettes"},
       .involved = "008", .number = 7, .result = 3},
      {.name = "fill characters", .record = {With008(18, "||||"), "300    $a1 v."}, .involved = "008", .number = 7,
       .result = 3},
      {.name = "no 008 involved", .record = {With008(18, "    "), kIllustrated}, .involved = "", .number = 7,
       .force = true, .result = 5},
      {.name = "no illustration terms", .record = {With008(18, "    "), "300    $a200 p."}, .involved = "008",
       .number = 7, .result = 5},
      {.name = "no 300", .record = {With008(18, "    ")}, .involved = "008", .number = 7, .result = 5},
  });
}

// Leader of a map: position 6, counted from 0, holds e, the MARC 21 type for printed cartographic
// material. One case of the redundant codes test passes it to show that the same 008 text is
// treated differently for a map.
const std::string kMapLeader = "00000nem a2200000 a 4500";

// Codes must ascend, occur once and start at the left end of the range. The force keeps the width
// by filling with blanks, so "abb " becomes "ab  ", and the number in its message counts
// positions, not codes: "ba  " is reported as 4 codes. Trailing blanks are no disorder, but a
// blank between codes is sorted with them, which turns "a b " into " ab ". In the 650 the subfield
// mark and its code take positions 0 and 1, so 2-3 covers the "ba" of "$aba". A sorted first 650
// does not hide a second one out of order: the result is still 4. The range needs at least two
// positions.
TEST(SpecialCodeOrder, CodesAscendWithoutRepeatsFromTheLeft) {
  RunCases({
      {.name = "out of order", .record = {With008(24, "ba  ")}, .involved = "008", .number = 5,
       .argument = "008/24-27", .result = 4, .digestion = 2},
      {.name = "sorted", .record = {With008(24, "ba  ")}, .involved = "008", .number = 5, .argument = "008/24-27",
       .force = true, .change = "008 Order of 4 codes in 008 field at position 24 changed",
       .after = "008  1 " + Data008(24, "ab  ")},
      {.name = "repeat removed", .record = {With008(24, "abb ")}, .involved = "008", .number = 5,
       .argument = "008/24-27", .force = true, .change = "008 Order of 4 codes in 008 field at position 24 changed",
       .after = "008  1 " + Data008(24, "ab  ")},
      {.name = "leading blank", .record = {With008(24, " ab ")}, .involved = "008", .number = 5,
       .argument = "008/24-27", .force = true, .change = "008 Order of 4 codes in 008 field at position 24 changed",
       .after = "008  1 " + Data008(24, "ab  ")},
      {.name = "inner blank sorts first", .record = {With008(24, "a b ")}, .involved = "008", .number = 5,
       .argument = "008/24-27", .force = true, .change = "008 Order of 4 codes in 008 field at position 24 changed",
       .after = "008  1 " + Data008(24, " ab ")},
      {.name = "in order", .record = {With008(24, "ab  ")}, .involved = "008", .number = 5, .argument = "008/24-27",
       .result = 3},
      {.name = "only the second of two", .record = {"650  0 $aab", "650  0 $aba"}, .involved = "650 650",
       .number = 5, .argument = "650/2-3", .force = true,
       .change = "650 Order of 2 codes in 650 field at position 2 changed", .after = "650  0 1 $aab"},
      {.name = "the second of two out of order", .record = {"650  0 $aab", "650  0 $aba"}, .involved = "650 650",
       .number = 5, .argument = "650/2-3", .result = 4},
      {.name = "too short counts as in order", .record = {"650  0 $aa"}, .involved = "650", .number = 5,
       .argument = "650/2-3", .result = 3},
      {.name = "no entry", .record = {With008(24, "ba  ")}, .involved = "", .number = 5, .argument = "008/24-27",
       .result = 5},
      {.name = "single position", .record = {With008(24, "ba  ")}, .involved = "008", .number = 5,
       .argument = "008/24", .result = 5, .digestion = -1},
      {.name = "range of one", .record = {With008(24, "ba  ")}, .involved = "008", .number = 5,
       .argument = "008/24-24", .result = 5, .digestion = -1},
  });
}

// Only a repeated code makes this test apply. Codes merely out of order, such as "ba  ", give 5
// and are left to test 5; neither the repeated blanks there nor a run of fill characters counts as
// a repeat. Under force the first of each code is kept and the rest sorted, so "cac " becomes "ac
// ". For a map the codes at 18-21 keep the order in which they first occur, giving "ca  ", because
// that order carries meaning. The change message says "resorted" in both cases.
TEST(SpecialRedundantCodes, RepeatsGoAndTheRestIsSorted) {
  RunCases({
      {.name = "repeat", .record = {With008(24, "aab ")}, .involved = "008", .number = 9, .argument = "008/24-27",
       .result = 4, .digestion = 2},
      {.name = "repeat removed", .record = {With008(24, "aab ")}, .involved = "008", .number = 9,
       .argument = "008/24-27", .force = true,
       .change = "008 Redundant codes removed and remaining codes resorted in 008 field at position 24",
       .after = "008  1 " + Data008(24, "ab  ")},
      {.name = "out of order but no repeat", .record = {With008(24, "ba  ")}, .involved = "008", .number = 9,
       .argument = "008/24-27", .result = 5},
      {.name = "sorted after removal", .record = {With008(18, "cac ")}, .involved = "008", .number = 9,
       .argument = "008/18-21", .force = true,
       .change = "008 Redundant codes removed and remaining codes resorted in 008 field at position 18",
       .after = "008  1 " + Data008(18, "ac  ")},
      {.name = "a map's relief codes keep their order", .record = {With008(18, "cac ")}, .involved = "008",
       .number = 9, .argument = "008/18-21", .force = true,
       .change = "008 Redundant codes removed and remaining codes resorted in 008 field at position 18",
       .after = "008  1 " + Data008(18, "ca  "), .leader = kMapLeader},
      {.name = "fill characters", .record = {With008(24, "||||")}, .involved = "008", .number = 9,
       .argument = "008/24-27", .result = 5},
      {.name = "range of one", .record = {With008(24, "aab ")}, .involved = "008", .number = 9,
       .argument = "008/24-24", .result = 5, .digestion = -1},
  });
}

}  // namespace
}  // namespace quillmend::validation
