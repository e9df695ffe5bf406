/*
 * Checks the special numbers that add, delete, replace or retag fields and subfields: 27, 37, 22,
 * 40, 32 and 18. The rows run through RunCases, mostly with force, and compare the change line,
 * the edited entry and the digestion of the argument. In an after text the figure behind the
 * indicators is 1 for a changed entry and 2 for a deleted one, which keeps its old text. A force
 * row without a change line or after text stands for a call that finds nothing to do or refuses
 * its argument. Numbers 40 and 32 are also run as tests, where the result code is what counts.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "validation/special_test_util.h"

namespace quillmend::validation {
namespace {

using special_testing::RunCases;

// Number 27 has three forms, told apart by the digestion: a tag (1) deletes the field, a tag and
// code (2) cuts every subfield of that code, and a code with a text (3) cuts one subfield holding
// that text. An underscore in the text stands for a blank. If cutting leaves no subfield, as with
// $vOnly, the field is marked deleted with its text kept, and the change line speaks of the field
// and not the subfield.
TEST(SpecialDeleteFieldOrSubfield, FieldsAndSubfieldsAreMarkedOrCut) {
  // In the form with a text the last matching subfield goes. If it stood at the end, the new end
  // gets a period, so $aDogs becomes $aDogs. unless it closes with a parenthesis; if another
  // subfield follows, no period is added. Braces compare in a normalized form:
  // {juvenile_literature} matches "Juvenile literature." despite the case and the final period,
  // and the change line shows the capitals. Without braces that period alone prevents the match.
  RunCases({
      {.name = "field", .record = {"245 10 $aTitle", "500    $aNote"}, .involved = "245 500", .number = 27,
       .argument = "500", .force = true, .change = "500 500 field deleted", .after = "500    2 $aNote",
       .modified = true, .digestion = 1},
      {.name = "every subfield of the code", .record = {"650  0 $aDogs$vFiction$xHistory$vJuvenile"},
       .involved = "650", .number = 27, .argument = "650/v", .force = true, .change = "650 650/v deleted",
       .after = "650  0 1 $aDogs$xHistory", .modified = true, .digestion = 2},
      {.name = "nothing left", .record = {"650  0 $vOnly"}, .involved = "650", .number = 27, .argument = "650/v",
       .force = true, .change = "650 650 field deleted", .after = "650  0 2 $vOnly", .modified = true},
      {.name = "no such subfield", .record = {"650  0 $aDogs"}, .involved = "650", .number = 27,
       .argument = "650/v", .force = true},
      {.name = "last subfield with the text", .record = {"650  0 $aDogs$vJuvenile literature"}, .involved = "650",
       .number = 27, .argument = "650/v=Juvenile_literature", .force = true,
       .change = "650 650/v=Juvenile literature deleted", .after = "650  0 1 $aDogs.", .modified = true,
       .digestion = 3},
      {.name = "a closing parenthesis ends it", .record = {"650  0 $aDogs (Pets)$vJuvenile literature"},
       .involved = "650", .number = 27, .argument = "650/v=Juvenile_literature", .force = true,
       .change = "650 650/v=Juvenile literature deleted", .after = "650  0 1 $aDogs (Pets)", .modified = true},
      {.name = "followed by another", .record = {"650  0 $aDogs$vJuvenile literature$xHistory"}, .involved = "650",
       .number = 27, .argument = "650/v=Juvenile_literature", .force = true,
       .change = "650 650/v=Juvenile literature deleted", .after = "650  0 1 $aDogs$xHistory", .modified = true},
      {.name = "the later of two", .record = {"650  0 $aDogs$vFiction$xA$vFiction"}, .involved = "650",
       .number = 27, .argument = "650/v=Fiction", .force = true, .change = "650 650/v=Fiction deleted",
       .after = "650  0 1 $aDogs$vFiction$xA.", .modified = true},
      {.name = "comparison form", .record = {"650  0 $aDogs$vJuvenile literature."}, .involved = "650",
       .number = 27, .argument = "650/v={juvenile_literature}", .force = true,
       .change = "650 650/v=JUVENILE LITERATURE deleted", .after = "650  0 1 $aDogs.", .modified = true},
      {.name = "exact without braces", .record = {"650  0 $aDogs$vJuvenile literature."}, .involved = "650",
       .number = 27, .argument = "650/v=Juvenile_literature", .force = true},
      {.name = "no code", .record = {"650  0 $aDogs"}, .involved = "650", .number = 27, .argument = "650/",
       .force = true, .digestion = -1},
      {.name = "read again", .record = {"650  0 $aDogs"}, .involved = "650", .number = 27, .argument = "6500",
       .force = true, .digestion = 0},
      {.name = "no field involved", .record = {"500    $aNote"}, .involved = "", .number = 27, .argument = "500",
       .force = true},
  });
}

// Number 37 adds a field when the argument has indicators or a control tag, and otherwise appends
// a subfield to an entry involved. So 590,__,|aNote_text makes a new 590 with blank indicators,
// while 245,|cby_someone extends the 245. If no entry has the tag, as with 500,|aNote, nothing
// happens; the short form does not fall back to adding a field.
TEST(SpecialAddFieldOrSubfield, FieldsAreAddedAndSubfieldsAppended) {
  // In the argument the bar stands for the subfield delimiter and the underscore for a blank. For
  // a control field just the first bar is dropped and the rest are data, so |cr||| becomes cr|||.
  // A new field shows in record_after, with the 007 placed ahead of the 245, and an extended entry
  // in after. Content without a delimiter, a delimiter without a code and a tag such as 59A leave
  // the record alone.
  RunCases({
      {.name = "variable field", .record = {"245 10 $aTitle"}, .involved = "245", .number = 37,
       .argument = "590,__,|aNote_text", .force = true, .change = "590 590 field added",
       .record_after = "245 10 $aTitle | 590    $aNote text", .modified = true},
      {.name = "subfield appended", .record = {"245 10 $aTitle"}, .involved = "245", .number = 37,
       .argument = "245,|cby_someone", .force = true, .change = "245 Subfield c added to 245 field",
       .after = "245 10 1 $aTitle$cby someone", .modified = true},
      {.name = "control field keeps its fill characters", .record = {"245 10 $aTitle"}, .involved = "", .number = 37,
       .argument = "007,|cr|||", .force = true, .change = "007 007 field added",
       .record_after = "007 cr||| | 245 10 $aTitle", .modified = true},
      {.name = "no delimiter after the indicators", .record = {"245 10 $aTitle"}, .involved = "245", .number = 37,
       .argument = "245,10,Title", .force = true},
      {.name = "a tag the record cannot take", .record = {"245 10 $aTitle"}, .involved = "", .number = 37,
       .argument = "59A,__,|aNote", .force = true},
      {.name = "a delimiter without a code", .record = {"245 10 $aTitle"}, .involved = "245", .number = 37,
       .argument = "245,|", .force = true},
      {.name = "no field to append to", .record = {"245 10 $aTitle"}, .involved = "", .number = 37,
       .argument = "500,|aNote", .force = true},
  });
}

// The force of number 22 treats 245 $h specially: closing punctuation stays outside the wrapper,
// so "sound recording :" becomes "[sound recording] :". In other subfields the closing character
// goes at the very end, and "note." becomes "(note.)". A wrapper that is there already is not
// doubled: in 500 $a, "note]" gains just the opening bracket, and a fully wrapped $h is left
// alone.
TEST(SpecialAddWrapperCharacters, TheSubfieldIsWrapped) {
  // The two rows with escaped bytes guard the search for the closing punctuation. Bytes beyond
  // ASCII must count as text, or the bracket would land before the Greek letter. The accented
  // letter goes in as one character and is expected as e followed by a combining mark, and the
  // bracket must come after the mark. When editing these strings, keep a character that is not a
  // hexadecimal digit behind an escape, since C++ would otherwise take the digit into the escape.
  RunCases({
      {.name = "245 $h keeps its closing punctuation outside",
       .record = {"245 10 $aTitle$hsound recording :$bsubtitle"}, .involved = "245", .number = 22,
       .argument = "245/h,[]", .force = true, .change = "245 Wrapper characters added to 245/h",
       .after = "245 10 1 $aTitle$h[sound recording] :$bsubtitle", .digestion = 1},
      {.name = "wrapped already", .record = {"245 10 $aTitle$h[sound recording] :$bsubtitle"}, .involved = "245",
       .number = 22, .argument = "245/h,[]", .force = true},
      {.name = "a closing character there already", .record = {"500    $anote]"}, .involved = "500", .number = 22,
       .argument = "500/a,[]", .force = true, .change = "500 Wrapper characters added to 500/a",
       .after = "500    1 $a[note]"},
      {.name = "245 $h moves a closing bracket", .record = {"245 10 $aTitle$hmicroform]"}, .involved = "245",
       .number = 22, .argument = "245/h,[]", .force = true, .change = "245 Wrapper characters added to 245/h",
       .after = "245 10 1 $aTitle$h[microform]]"},
      {.name = "other subfields move nothing", .record = {"500    $anote."}, .involved = "500", .number = 22,
       .argument = "500/a,()", .force = true, .change = "500 Wrapper characters added to 500/a",
       .after = "500    1 $a(note.)"},
      {.name = "a letter of another script stays", .record = {"245 10 $aTitle$h\xce\xb1 :"}, .involved = "245",
       .number = 22, .argument = "245/h,[]", .force = true, .change = "245 Wrapper characters added to 245/h",
       .after = "245 10 1 $aTitle$h[\xce\xb1] :"},
      // The record holds letters decomposed: an accent stays on its letter.
      {.name = "a combining mark stays", .record = {"245 10 $aTitle$hvideodisque film\xc3\xa9 :"},
       .involved = "245", .number = 22, .argument = "245/h,[]", .force = true,
       .change = "245 Wrapper characters added to 245/h", .after = "245 10 1 $aTitle$h[videodisque filme\xcc\x81] :"},
      {.name = "misshapen", .record = {"245 10 $aTitle"}, .involved = "245", .number = 22, .argument = "245/h[]",
       .force = true, .digestion = -1},
  });
}

// Number 40 names the old code first and the new subfield second. The test answers 4 when the old
// subfield is present and 5 when it is not. A control field also answers 5, but its digestion of 1
// shows that the argument itself was accepted, unlike |k without a text, which gives -1.
TEST(SpecialReplaceSubfield, ASubfieldIsReportedAndReplaced) {
  // Position depends on the codes: with the same code the new text takes the old place, before $b,
  // while with another code $h is removed and $k goes to the end, after $b. If the subfield
  // already holds the wanted text, no change is reported, so running the force again does nothing.
  RunCases({
      {.name = "present", .record = {"245 10 $aTitle$hvideo"}, .involved = "245", .number = 40,
       .argument = "245,|h,|kfolio", .result = 4, .digestion = 1},
      {.name = "absent", .record = {"245 10 $aTitle"}, .involved = "245", .number = 40,
       .argument = "245,|h,|kfolio", .result = 5},
      {.name = "same code in place", .record = {"245 10 $aTitle$hvideo$bsub"}, .involved = "245", .number = 40,
       .argument = "245,|h,|hmicroform", .force = true, .change = "245 245 field changed",
       .after = "245 10 1 $aTitle$hmicroform$bsub"},
      {.name = "another code at the end", .record = {"245 10 $aTitle$hvideo$bsub"}, .involved = "245",
       .number = 40, .argument = "245,|h,|kfolio", .force = true, .change = "245 245 field changed",
       .after = "245 10 1 $aTitle$bsub$kfolio"},
      {.name = "already so", .record = {"245 10 $aTitle$hmicroform"}, .involved = "245", .number = 40,
       .argument = "245,|h,|hmicroform", .force = true},
      {.name = "control field", .record = {"008 900101s1990"}, .involved = "008", .number = 40,
       .argument = "008,|h,|kfolio", .result = 5, .digestion = 1},
      {.name = "too short", .record = {"245 10 $aTitle$hvideo"}, .involved = "245", .number = 40,
       .argument = "245,|h,|k", .result = 5, .digestion = -1},
  });
}

// The heading shared by the rows below; its text is what a replaced pronoun must turn into.
const std::string k100 = "100 1  $aSmith, John";

// Number 32 expects a pronoun such as His in $a to go with a second indicator of 1, and a name to
// go without it. The test answers 3 when this holds and 4 with an error when it does not. The
// force puts the 1XX name in place of the pronoun, drops the comma behind it and sets the
// indicator to 0, whether or not the pronoun was marked. Where the 1XX is missing or the name is
// wrongly marked, the force reports the same error as the test and edits nothing.
TEST(SpecialPronounReference, PronounNamesStandForThe1XX) {
  // The error text starts with the tag and the two severities, 5:9. The last two digits of the
  // reference and the 1XX must agree, so 410 does not go with 100. A square bracket around the
  // pronoun is kept, as is a parenthesis the title leaves open, but a pair closed at the end of
  // the title is removed on both sides. A pronoun without a title and a tag outside the reference
  // fields, such as 500, answer 3.
  RunCases({
      {.name = "pronoun marked", .record = {k100, "400 11 $aHis,$tCollected works"}, .involved = "400",
       .number = 32, .argument = "400", .result = 3},
      {.name = "pronoun replaced", .record = {k100, "400 11 $aHis,$tCollected works"}, .involved = "400",
       .number = 32, .argument = "400", .force = true, .change = "400 400 field changed",
       .after = "400 10 1 $aSmith, John$tCollected works"},
      {.name = "pronoun unmarked", .record = {k100, "400 10 $aHis,$tCollected works"}, .involved = "400",
       .number = 32, .argument = "400", .result = 4, .error = "400 5:9 Indicator 2 of 400 should be '1'"},
      {.name = "unmarked pronoun replaced", .record = {k100, "400 10 $aHis,$tCollected works"}, .involved = "400",
       .number = 32, .argument = "400", .force = true, .change = "400 400 field changed",
       .after = "400 10 1 $aSmith, John$tCollected works"},
      {.name = "no 1XX", .record = {"400 11 $aHis,$tCollected works"}, .involved = "400", .number = 32,
       .argument = "400", .result = 4, .error = "400 5:9 Need 1XX for 400; no 1XX present"},
      {.name = "no 1XX, force", .record = {"400 11 $aHis,$tCollected works"}, .involved = "400", .number = 32,
       .argument = "400", .force = true, .error = "400 5:9 Need 1XX for 400; no 1XX present"},
      {.name = "1XX of another kind", .record = {k100, "410 21 $aIts$tReport"}, .involved = "410", .number = 32,
       .argument = "410", .result = 4, .error = "410 5:9 Tag 410 does not match tag 100"},
      {.name = "a name marked", .record = {k100, "400 11 $aSmith, John,$tWorks"}, .involved = "400", .number = 32,
       .argument = "400", .result = 4, .error = "400 5:9 Second indicator of 400 improperly '1'"},
      {.name = "a name marked, force", .record = {k100, "400 11 $aSmith, John,$tWorks"}, .involved = "400",
       .number = 32, .argument = "400", .force = true, .error = "400 5:9 Second indicator of 400 improperly '1'"},
      {.name = "bracket", .record = {k100, "400 11 $a[His$tworks]"}, .involved = "400", .number = 32,
       .argument = "400", .force = true, .change = "400 400 field changed",
       .after = "400 10 1 $a[Smith, John$tworks]"},
      {.name = "parenthesis closed by the title", .record = {k100, "400 11 $a(His$tworks)"}, .involved = "400",
       .number = 32, .argument = "400", .force = true, .change = "400 400 field changed",
       .after = "400 10 1 $aSmith, John$tworks"},
      {.name = "parenthesis left open", .record = {k100, "400 11 $a(His$tworks"}, .involved = "400", .number = 32,
       .argument = "400", .force = true, .change = "400 400 field changed",
       .after = "400 10 1 $a(Smith, John$tworks"},
      {.name = "no title", .record = {k100, "400 11 $aHis"}, .involved = "400", .number = 32, .argument = "400",
       .result = 3},
      {.name = "not a reference tag", .record = {k100, "500    $aHis$tx"}, .involved = "500", .number = 32,
       .argument = "500", .result = 3},
  });
}

// Number 18 changes the tag, the indicators or a subfield code, and the digestion tells the form:
// 1 for a tag, 2 for a tag with both indicators, 3 for one indicator and 4 for codes. Just the
// first entry of the tag is changed, unlike numbers 4 and 14, which use the later one. In the
// change line both indicators are shown even if one was named: 650,651:2=0 reports "651: 0", the
// first one being blank.
TEST(SpecialChangeTag, TagIndicatorsAndSubfieldCodes) {
  // The subfield form changes the tag even if the entry lacks the code: 650/x,651/v turns a 650
  // with just $a into a 651. If the code is there, each $x becomes $v and an existing $v stays. An
  // argument that could change nothing, such as 650,650, is refused with -1, and so are equal
  // codes under different tags, as in 100/a,700/a. Indicators that already match are different:
  // the argument is valid and there is simply no edit.
  RunCases({
      {.name = "tag", .record = {"440  0 $aSeries"}, .involved = "440", .number = 18, .argument = "440,490",
       .force = true, .change = "440 440 changed to 490", .after = "490  0 1 $aSeries", .digestion = 1},
      {.name = "tag and indicators", .record = {"245 00 $aTitle"}, .involved = "245", .number = 18,
       .argument = "245,245:10", .force = true, .change = "245 245:00 changed to 245:10",
       .after = "245 10 1 $aTitle", .digestion = 2},
      {.name = "one indicator", .record = {"650  0 $aOhio"}, .involved = "650", .number = 18,
       .argument = "650,651:2=0", .force = true, .change = "650 650: 0 changed to 651: 0",
       .after = "651  0 1 $aOhio", .digestion = 3},
      {.name = "blank indicator", .record = {"650 10 $aOhio"}, .involved = "650", .number = 18,
       .argument = "650,650:1=_", .force = true, .change = "650 650:10 changed to 650: 0", .after = "650  0 1 $aOhio"},
      {.name = "indicators already so", .record = {"245 00 $aTitle"}, .involved = "245", .number = 18,
       .argument = "245,245:00", .force = true},
      {.name = "subfield code", .record = {"650  0 $aA$xB$xC$vD"}, .involved = "650", .number = 18,
       .argument = "650/x,650/v", .force = true, .change = "650 650/$x changed to 650/$v",
       .after = "650  0 1 $aA$vB$vC$vD", .digestion = 4},
      {.name = "tag of a subfield form", .record = {"650  0 $aOhio"}, .involved = "650", .number = 18,
       .argument = "650/x,651/v", .force = true, .change = "650 650 changed to 651", .after = "651  0 1 $aOhio"},
      {.name = "only the first entry", .record = {"650  0 $aA", "650  0 $aB"}, .involved = "650 650", .number = 18,
       .argument = "650,651", .force = true, .change = "650 650 changed to 651", .after = "651  0 1 $aA"},
      {.name = "same tag", .record = {"650  0 $aA"}, .involved = "650", .number = 18, .argument = "650,650",
       .force = true, .digestion = -1},
      {.name = "same code", .record = {"500    $aA"}, .involved = "500", .number = 18, .argument = "500/a,500/a",
       .force = true, .digestion = -1},
      {.name = "same code, other tag", .record = {"100 1  $aA"}, .involved = "100", .number = 18,
       .argument = "100/a,700/a", .force = true, .digestion = -1},
      {.name = "indicator 3", .record = {"650  0 $aA"}, .involved = "650", .number = 18, .argument = "650,650:3=0",
       .force = true, .digestion = -1},
  });
}

}  // namespace
}  // namespace quillmend::validation
