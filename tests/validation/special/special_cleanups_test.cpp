/*
 * Runs the special numbers that strip or tidy characters, 13, 21, 23, 24, 25 and 33, over tables
 * of tiny records. A row names the record, the tags involved, the number and its argument, and
 * RunCases checks the outcome the row expects. Rows without force ask a question and expect a
 * result code; rows with force expect an edit, or that nothing changes. In an after text the
 * figure behind the indicators is 1 for a changed entry and 2 for a deleted one. The last test
 * calls FindWrapperCharacters directly instead of going through a number.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "validation/special_test_util.h"

namespace quillmend::validation {
namespace {

using special_testing::RunCases;

// Number 21 answers 3 when a wrapper character stands at either end of the text, 4 when there is
// none and 5 when the subfield is absent or the argument cannot be read. With a subfield code, one
// plain subfield is enough for 4: $a(note)$aplain answers 4, though the force still cleans the
// wrapped one. The digestion records the form of the argument: 1 for a tag, 2 for tag and code, -1
// for a form that is refused.
TEST(SpecialWrapperCharacters, AroundTheFieldOrEachSubfield) {
  // Stripping repeats until no wrapper is left at the ends, so [[Title]] becomes Title. What
  // happens to emptied text depends on the form: under 245,[] the whole field is marked 2 and
  // keeps its old text $a[], with no change line expected, while under 500/a,() the empty subfield
  // is dropped and the entry is marked 1.
  RunCases({
      {.name = "wrapped", .record = {"245 10 $a[Title]"}, .involved = "245", .number = 21, .argument = "245,[]",
       .result = 3, .digestion = 1},
      {.name = "unwrapped", .record = {"245 10 $a[Title]"}, .involved = "245", .number = 21, .argument = "245,[]",
       .force = true, .change = "245 Wrapper characters removed from 245 field", .after = "245 10 1 $aTitle"},
      {.name = "one side suffices", .record = {"245 10 $aTitle]"}, .involved = "245", .number = 21,
       .argument = "245,[]", .result = 3},
      {.name = "one side removed", .record = {"245 10 $aTitle]"}, .involved = "245", .number = 21,
       .argument = "245,[]", .force = true, .change = "245 Wrapper characters removed from 245 field",
       .after = "245 10 1 $aTitle"},
      {.name = "doubled", .record = {"245 10 $a[[Title]]"}, .involved = "245", .number = 21, .argument = "245,[]",
       .force = true, .change = "245 Wrapper characters removed from 245 field", .after = "245 10 1 $aTitle"},
      {.name = "nothing inside: the test answers", .record = {"245 10 $a[]"}, .involved = "245", .number = 21,
       .argument = "245,[]", .result = 3},
      {.name = "nothing inside: the force deletes", .record = {"245 10 $a[]"}, .involved = "245", .number = 21,
       .argument = "245,[]", .force = true, .after = "245 10 2 $a[]"},
      // A blank body empties in the test too; the test still marks nothing.
      {.name = "blank body", .record = {"245 10 $a  "}, .involved = "245", .number = 21, .argument = "245,[]",
       .result = 4},
      {.name = "no wrappers", .record = {"245 10 $aTitle"}, .involved = "245", .number = 21, .argument = "245,[]",
       .result = 4},
      {.name = "one subfield lacks them", .record = {"500    $a(note)$aplain"}, .involved = "500", .number = 21,
       .argument = "500/a,()", .result = 4, .digestion = 2},
      {.name = "every subfield cleaned", .record = {"500    $a(note)$aplain"}, .involved = "500", .number = 21,
       .argument = "500/a,()", .force = true, .change = "500 Wrapper characters removed from 500/$a",
       .after = "500    1 $anote$aplain"},
      {.name = "an emptied subfield goes", .record = {"500    $a()$bkept"}, .involved = "500", .number = 21,
       .argument = "500/a,()", .force = true, .change = "500 Wrapper characters removed from 500/$a",
       .after = "500    1 $bkept"},
      {.name = "no such subfield", .record = {"500    $bnote"}, .involved = "500", .number = 21,
       .argument = "500/a,()", .result = 5},
      {.name = "misshapen", .record = {"500    $bnote"}, .involved = "500", .number = 21, .argument = "500/a()",
       .result = 5, .digestion = -1},
  });
}

// Number 23 takes either a set in braces or a literal. A set strips any run of its characters from
// the front, in whatever order, so {.,} turns ".,Title" into "Title" but stops at the blank in ".
// Title". A literal must match as a whole, with an underscore standing for a blank: The_ removes
// "The " and leaves "Title". The digestion is 1 for a literal on a tag, 11 for a set on a tag and
// 12 for a set on a subfield.
TEST(SpecialLeadCharacters, ASetOrALiteralLead) {
  // The test and the force deliberately disagree in some rows. For a set the test answers 3 if a
  // character of it occurs anywhere, so "Title, part" answers 3 while the force finds nothing to
  // strip in front. For a literal the test answers 5 even where the force would edit. A result of
  // 3 therefore does not promise a change.
  RunCases({
      {.name = "set present", .record = {"245 10 $a.,Title"}, .involved = "245", .number = 23,
       .argument = "245,{.,}", .result = 3, .digestion = 11},
      {.name = "set stripped", .record = {"245 10 $a.,Title"}, .involved = "245", .number = 23,
       .argument = "245,{.,}", .force = true, .change = "245 Lead characters removed from 245",
       .after = "245 10 1 $aTitle"},
      {.name = "a blank stops the strip", .record = {"245 10 $a. Title"}, .involved = "245", .number = 23,
       .argument = "245,{.,}", .force = true, .change = "245 Lead characters removed from 245",
       .after = "245 10 1 $a Title"},
      {.name = "inside counts for the test", .record = {"245 10 $aTitle, part"}, .involved = "245", .number = 23,
       .argument = "245,{.,}", .result = 3},
      {.name = "inside is left by the force", .record = {"245 10 $aTitle, part"}, .involved = "245", .number = 23,
       .argument = "245,{.,}", .force = true},
      {.name = "none of the set", .record = {"245 10 $aTitle"}, .involved = "245", .number = 23,
       .argument = "245,{.,}", .result = 5},
      {.name = "literal", .record = {"245 10 $aThe Title"}, .involved = "245", .number = 23, .argument = "245,The_",
       .force = true, .change = "245 Lead characters removed from 245", .after = "245 10 1 $aTitle", .digestion = 1},
      {.name = "literal test gives nothing", .record = {"245 10 $aThe Title"}, .involved = "245", .number = 23,
       .argument = "245,The_", .result = 5},
      {.name = "literal leaves nothing: force deletes", .record = {"245 10 $aThe"}, .involved = "245", .number = 23,
       .argument = "245,The", .force = true, .after = "245 10 2 $aThe"},
      {.name = "literal leaves nothing: test marks nothing", .record = {"245 10 $aThe"}, .involved = "245",
       .number = 23, .argument = "245,The", .result = 5},
      {.name = "subfield dropped", .record = {"650  0 $aArt$x--"}, .involved = "650", .number = 23,
       .argument = "650/x,{-}", .force = true, .change = "650 Lead characters removed from 650/$x",
       .after = "650  0 1 $aArt", .digestion = 12},
      {.name = "too short", .record = {"650  0 $aArt"}, .involved = "650", .number = 23, .argument = "650,",
       .result = 5, .digestion = -1},
  });
}

// Number 24 answers 4 when the first letter is lower case and 5 when it is a capital already. With
// a code each subfield of that code is raised and the others are left: 650/x turns both $xhistory
// and $xsources into capitals in one call, under one change line.
TEST(SpecialFirstLetterCapital, TheFirstLetterIsUpperCased) {
  RunCases({
      {.name = "lower", .record = {"245 10 $athe title"}, .involved = "245", .number = 24, .argument = "245",
       .result = 4, .digestion = 1},
      {.name = "raised", .record = {"245 10 $athe title"}, .involved = "245", .number = 24, .argument = "245",
       .force = true, .change = "245 Characters removed from 245 field", .after = "245 10 1 $aThe title"},
      {.name = "capital already", .record = {"245 10 $aThe title"}, .involved = "245", .number = 24,
       .argument = "245", .result = 5},
      {.name = "each subfield", .record = {"650  0 $aArt$xhistory$xsources"}, .involved = "650", .number = 24,
       .argument = "650/x", .force = true, .change = "650 Characters removed from 650/$x",
       .after = "650  0 1 $aArt$xHistory$xSources", .digestion = 2},
  });
}

// Number 25 skips the first subfield, so $a[Art]$x[History] keeps its bracketed $a and loses the
// brackets of $x. The results run the other way from number 21: 4 means a wrapped subfield was
// found and 3 means none was. A field with a single subfield has nothing to look at and answers 5.
TEST(SpecialSubfieldWrapperCharacters, EverySubfieldAfterTheFirst) {
  RunCases({
      {.name = "later subfield wrapped", .record = {"650  0 $aArt$x[History]"}, .involved = "650", .number = 25,
       .argument = "650,[]", .result = 4, .digestion = 1},
      {.name = "later subfield unwrapped", .record = {"650  0 $a[Art]$x[History]"}, .involved = "650",
       .number = 25, .argument = "650,[]", .force = true, .change = "650 Wrapper characters removed from 650 field",
       .after = "650  0 1 $a[Art]$xHistory"},
      {.name = "an emptied subfield goes", .record = {"650  0 $aArt$x[]$vSources"}, .involved = "650",
       .number = 25, .argument = "650,[]", .force = true, .change = "650 Wrapper characters removed from 650 field",
       .after = "650  0 1 $aArt$vSources"},
      {.name = "clean", .record = {"650  0 $aArt$xHistory"}, .involved = "650", .number = 25, .argument = "650,[]",
       .result = 3},
      {.name = "single subfield", .record = {"650  0 $a[Art]"}, .involved = "650", .number = 25,
       .argument = "650,[]", .result = 5},
  });
}

// Number 33 answers 4 when a double hyphen lacks its blanks and 3 when they are there. The blank
// in front is put in even directly after a subfield code, giving "$a -- Part", but no blank is
// added behind a hyphen pair that ends the field: "Part one--" becomes "Part one --".
TEST(SpecialSpacesAroundDashes, BlanksGoAroundEveryDoubleHyphen) {
  RunCases({
      {.name = "between words", .record = {"505 0  $aPart one--Part two"}, .involved = "505", .number = 33,
       .argument = "505", .result = 4, .digestion = 1},
      {.name = "spaced", .record = {"505 0  $aPart one--Part two--Part three"}, .involved = "505", .number = 33,
       .argument = "505", .force = true, .change = "505 Spaces around hyphens removed in 505 field",
       .after = "505 0  1 $aPart one -- Part two -- Part three"},
      {.name = "at the end", .record = {"505 0  $aPart one--"}, .involved = "505", .number = 33, .argument = "505",
       .force = true, .change = "505 Spaces around hyphens removed in 505 field", .after = "505 0  1 $aPart one --"},
      {.name = "after a code", .record = {"505 0  $a--Part"}, .involved = "505", .number = 33, .argument = "505",
       .force = true, .change = "505 Spaces around hyphens removed in 505 field", .after = "505 0  1 $a -- Part"},
      {.name = "spaced already", .record = {"505 0  $aPart one -- Part two"}, .involved = "505", .number = 33,
       .argument = "505", .result = 3},
  });
}

// Number 13 looks at the entries involved and goes to the record itself when none has the tag, or
// when the argument ends in ,Y. A wrapped text must run to the end of the field: $a[Title]$cby X
// opens with a bracket but does not close with one, so it answers 4. Unlike number 21, its force
// rows expect a result as well, 4 in the ordinary form and 3 with ,Y.
TEST(SpecialWrapperRemoval, FieldsInvolvedFirstThenTheRecord) {
  // Where the edit goes depends on the path. An entry involved shows it in the after text, marked
  // 1; a pass through the record shows it in record_after, where fields are joined by " | ", and
  // sets modified. The digestion is 1 for a tag, 2 with ,Y and 11 for a subfield; a control tag, a
  // missing code or an empty code gives -1 and result 5.
  RunCases({
      {.name = "wrapped", .record = {"245 10 $a[Title]"}, .involved = "245", .number = 13, .argument = "245,[]",
       .result = 3, .digestion = 1},
      {.name = "unwrapped", .record = {"245 10 $a[Title]"}, .involved = "245", .number = 13, .argument = "245,[]",
       .force = true, .result = 4, .change = "245 Wrapper characters removed from 245 field",
       .after = "245 10 1 $aTitle"},
      {.name = "not a candidate", .record = {"245 10 $a[Title]$cby X"}, .involved = "245", .number = 13,
       .argument = "245,[]", .result = 4},
      {.name = "no field of the tag", .record = {"500    $aNote"}, .involved = "500", .number = 13,
       .argument = "245,[]", .result = 5},
      {.name = "record only, absent", .record = {"500    $aNote"}, .involved = "", .number = 13,
       .argument = "245,[],Y", .result = 4, .digestion = 2},
      {.name = "record only, unwrapped", .record = {"245 10 $aTitle"}, .involved = "", .number = 13,
       .argument = "245,[],Y", .result = 3},
      {.name = "opening and closing alike", .record = {"245 10 $a((Title(("}, .involved = "245", .number = 13,
       .argument = "245,((", .force = true, .result = 4, .change = "245 Wrapper characters removed from 245 field",
       .after = "245 10 1 $aTitle"},
      {.name = "subfield", .record = {"500    $a[Note]$5XYZ"}, .involved = "500", .number = 13,
       .argument = "500/a,[]", .force = true, .result = 4, .change = "500 Wrapper characters removed from 500/a",
       .after = "500    1 $aNote$5XYZ", .digestion = 11},
      {.name = "emptied subfield dropped", .record = {"500    $a[]$5XYZ"}, .involved = "500", .number = 13,
       .argument = "500/a,[]", .force = true, .result = 4, .change = "500 Wrapper characters removed from 500/a",
       .after = "500    1 $5XYZ"},
      // No entry is of the tag 24X itself: the record's 24X fields are
      // cleaned, each of them, under one change line.
      {.name = "pattern through the record", .record = {"245 10 $a(Title)", "246 3  $a(Other)"}, .involved = "245",
       .number = 13, .argument = "24X,()", .force = true, .result = 4,
       .change = "24X Wrapper characters removed from 24X field", .record_after = "245 10 $aTitle | 246 3  $aOther",
       .modified = true},
      {.name = "record only, every field", .record = {"245 10 $a[One]", "245 10 $a[Two]"}, .involved = "245",
       .number = 13, .argument = "245,[],Y", .force = true, .result = 3,
       .change = "245 Wrapper characters removed from 245 field", .record_after = "245 10 $aOne | 245 10 $aTwo",
       .modified = true, .digestion = 2},
      {.name = "control tag", .record = {"008 900101s1990"}, .involved = "008", .number = 13, .argument = "008,()",
       .result = 5, .digestion = -1},
      {.name = "no code", .record = {"245 10 $a[Title]"}, .involved = "245", .number = 13, .argument = "245/",
       .result = 5, .digestion = -1},
      {.name = "empty code", .record = {"245 10 $a[Title]"}, .involved = "245", .number = 13,
       .argument = "245/,()", .result = 5, .digestion = -1},
  });
}

// The answers come from the record when nothing is involved: 500/a,() still gives 4 with an empty
// involved list, because the record has a 500, while 650,() gives 5. For 500/a,[] the plain $aNote
// is enough for 4 although $a[Other] is wrapped.
TEST(SpecialWrapperRemoval, FindWrapperCharactersOnlyAnswers) {
  run_testing::Validator v;
  v->MarcRecordIn(marc::testing::BuildRecord({"245 10 $a[Title]", "500    $aNote$a[Other]"}));
  struct Case {
    std::string argument;
    std::string involved;
    std::int16_t result;
  };
  const std::vector<Case> cases = {
      {"245,[]", "245", 3}, {"245,()", "245", 4}, {"650,()", "", 5},      {"245,(),Y", "", 4},
      {"500/a,[]", "500", 4}, {"500/a,()", "", 4}, {"245/a,[],Y", "", 3}, {"008,()", "", 5},
  };
  // The rows share one validator and one record, so what differs between them has to be set again
  // before the call: the fields involved, the argument and the digestion. Going back to 0 keeps
  // the reading of the previous argument from being taken for this one.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.argument);
    OrvikSpecialAccess::Involved(*v) = special_testing::InvolvedOf(*v, c.involved);
    v->MatchSpecCode(c.argument);
    v->MatchSpecDigestion(0);
    v->FindWrapperCharacters();
    EXPECT_EQ(v->TestResult(), c.result);
  }
}

}  // namespace
}  // namespace quillmend::validation
