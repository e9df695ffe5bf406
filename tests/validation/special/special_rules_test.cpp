// The special tests and forces as rule files name them: "<n:argument>"
// items of [TestRules] and [ForceRules] lines, run by ValidateMarcRecord,
// with the record written back.
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "validation/special_test_util.h"

namespace quillmend::validation {
namespace {

using ::testing::ElementsAreArray;
using run_testing::BuildRecord;
using run_testing::Changes;
using run_testing::Errors;
using run_testing::Validator;
using special_testing::Data008;
using special_testing::RecordLines;

// A book: 001, the 008 (changed at `position` when `text` is given) and
// the lines.
std::string Book(const std::vector<std::string>& lines, std::size_t position = 0, std::string_view text = "") {
  // The 008 goes straight after the 001, the order WrittenBack counts on when it cuts both off.
  // With the default empty `text`, Data008 changes nothing, so a case that is not about the 008
  // need not mention it.
  std::vector<std::string> all = {"001 77", "008 " + Data008(position, text)};
  all.insert(all.end(), lines.begin(), lines.end());
  return BuildRecord(all);
}

// The fields of the record the validation gave back, 001 and 008 left out.
std::string WrittenBack(Validator& v) {
  // The output is parsed into a second record of the same context, so the comparison is made on
  // what was serialised and not on the state the forces left in memory.
  marc::Utf8MarcRecordClass out(v.context);
  out.MarcRecordIn(v->MarcRecordOut());
  std::string lines = RecordLines(out);
  const std::string prefix = "001 77 | 008 ";
  // The search starts past the prefix because the first " | " already stands between 001 and 008.
  // The one it finds ends the 008, and the 3 added takes the separator off too, so "001 77 | 008
  // ... | 245 10 $aTitle" leaves "245 10 $aTitle". The cut needs a field after the 008. A record
  // that starts otherwise comes back whole and so fails the comparison.
  if (lines.starts_with(prefix)) lines.erase(0, lines.find(" | ", prefix.size()) + 3);
  return lines;
}

// One force line, the record it runs on and what must come out of it. The members with defaults
// stand last, so that rows which leave the 008 alone can end after `after`.
struct ForceCase {
  std::string name;
  std::string rule;  // the force line after "1=BDFMPSU "
  std::vector<std::string> record;
  // The change lines in the order reported. Each carries the rule number and the tag changed,
  // which can differ from the rule's own tag: the 245 rule that adds a note reports 590. Empty
  // when the force works without a line, as when 21 drops an emptied 500.
  std::vector<std::string> changes;
  std::string after;  // the fields written back, 008 and 001 left out
  std::size_t position = 0;  // the 008 written at `position` ...
  std::string text008{};     // ... with this text, when given
  std::string after008{};    // the 008 written back, when checked
};

TEST(SpecialForceRules, EachForceCorrectsTheRecordWrittenBack) {
  // In 9, "aab " loses its second a and is filled up with a blank, so the group keeps its four
  // characters: "ab  ". In 7, ill., maps and ports. in 300 $b give a, b and c from 008/18 on, with
  // the fourth place blank. In 32 the pronoun "His," gives way to the name in the 100 and the
  // second indicator goes from 1 to 0. In 37 an underscore stands for a blank, in the indicators
  // as in the text.
  const std::vector<ForceCase> cases = {
      {"2 into the 008 involved", "041 AND 008 F <2:008/35-37,041/a>", {"041 0  $afre"},
       {"1 008 0/0 0:0 Position 35 in 008 field changed"}, "041 0  $afre", 35, "eng", Data008(35, "fre")},
      {"2 into the record's 008", "041 F <2:008/35-37,041/a>", {"041 0  $afre"},
       {"1 008 0/0 0:0 Position 35 in 008 field changed"}, "041 0  $afre", 35, "eng", Data008(35, "fre")},
      {"5", "008 F <5:008/24-27>", {"245 10 $aTitle"},
       {"1 008 0/0 0:0 Order of 4 codes in 008 field at position 24 changed"}, "245 10 $aTitle", 24, "ba  ",
       Data008(24, "ab  ")},
      {"7", "008 F <7>", {"300    $a200 p. :$bill., maps, ports. ;$c24 cm."},
       {"1 008 0/0 0:0 Illustration codes in 008 field set to match 300 field"},
       "300    $a200 p. :$bill., maps, ports. ;$c24 cm.", 18, "    ", Data008(18, "abc ")},
      {"9", "008 F <9:008/24-27>", {"245 10 $aTitle"},
       {"1 008 0/0 0:0 Redundant codes removed and remaining codes resorted in 008 field at position 24"},
       "245 10 $aTitle", 24, "aab ", Data008(24, "ab  ")},
      {"13", "245 F <13:245,[]>", {"245 10 $a[Title]"},
       {"1 245 0/0 0:0 Wrapper characters removed from 245 field"}, "245 10 $aTitle"},
      {"18", "440 F <18:440,490>", {"245 10 $aTitle", "440  0 $aSeries"}, {"1 440 0/0 0:0 440 changed to 490"},
       "245 10 $aTitle | 490  0 $aSeries"},
      {"18 indicators", "245 F <18:245,245:10>", {"245 00 $aTitle"}, {"1 245 0/0 0:0 245:00 changed to 245:10"},
       "245 10 $aTitle"},
      {"21", "500 F <21:500/a,()>", {"500    $a(note)$aplain"},
       {"1 500 0/0 0:0 Wrapper characters removed from 500/\x1f" "a"}, "500    $anote$aplain"},
      {"21 deletes an emptied field", "500 F <21:500,[]>", {"245 10 $aTitle", "500    $a[]"}, {},
       "245 10 $aTitle"},
      {"22", "245 F <22:245/h,[]>", {"245 10 $aTitle$hsound recording :$bsubtitle"},
       {"1 245 0/0 0:0 Wrapper characters added to 245/h"}, "245 10 $aTitle$h[sound recording] :$bsubtitle"},
      {"23", "245 F <23:245,{.,}>", {"245 10 $a.,Title"}, {"1 245 0/0 0:0 Lead characters removed from 245"},
       "245 10 $aTitle"},
      {"24", "245 F <24:245>", {"245 10 $athe title"}, {"1 245 0/0 0:0 Characters removed from 245 field"},
       "245 10 $aThe title"},
      {"25", "650 F <25:650,[]>", {"650  0 $aArt$x[History]"},
       {"1 650 0/0 0:0 Wrapper characters removed from 650 field"}, "650  0 $aArt$xHistory"},
      {"27 subfields", "650 F <27:650/v>", {"650  0 $aDogs$vFiction$xHistory$vJuvenile"},
       {"1 650 0/0 0:0 650/v deleted"}, "650  0 $aDogs$xHistory"},
      {"27 field", "245 AND 500 F <27:500>", {"245 10 $aTitle", "500    $aNote"}, {"1 500 0/0 0:0 500 field deleted"},
       "245 10 $aTitle"},
      {"32", "400 F <32:400>", {"100 1  $aSmith, John", "400 11 $aHis,$tCollected works"},
       {"1 400 0/0 0:0 400 field changed"}, "100 1  $aSmith, John | 400 10 $aSmith, John$tCollected works"},
      {"33", "505 F <33:505>", {"505 0  $aPart one--Part two"},
       {"1 505 0/0 0:0 Spaces around hyphens removed in 505 field"}, "505 0  $aPart one -- Part two"},
      {"37 field", "245 F <37:590,__,|aNote_text>", {"245 10 $aTitle"}, {"1 590 0/0 0:0 590 field added"},
       "245 10 $aTitle | 590    $aNote text"},
      {"37 subfield", "245 F <37:245,|cby_someone>", {"245 10 $aTitle"},
       {"1 245 0/0 0:0 Subfield c added to 245 field"}, "245 10 $aTitle$cby someone"},
      {"40", "245 F <40:245,|h,|kfolio>", {"245 10 $aTitle$hvideo$bsub"}, {"1 245 0/0 0:0 245 field changed"},
       "245 10 $aTitle$bsub$kfolio"},
  };
  for (const ForceCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Rules, definitions and reports belong to the validator, so a shared one would carry them
    // over from row to row.
    Validator v;
    // Held by reference, so that the definition added below lands in this validator's own table
    // and not in a copy.
    TagTable& bib = OrvikRuleAccess::B(*v);
    // The all-formats 008 definition whose language list the force reads.
    run_testing::AddFixedDefinition(bib, "008", "BDFMPSU", 40, 40, "",
                                    {{16, 3, 1, "*xxu*", "Place"}, {36, 3, 1, "*eng*fre*", "Language"}});
    // The number 1 given to the rule here is the one that heads the expected change lines.
    v.LoadRules("[ForceRules]\n1=BDFMPSU " + c.rule + "\n");
    // A subfield a force empties ("[]") normalises to nothing before the
    // forces run; that test's own report is not what these cases check.
    v->TestForSubfieldsThatNormalizeToNothing(false);
    v->MarcRecordIn(Book(c.record, c.position, c.text008));
    // A correction is no failure: validation still returns true, and the modified flag is what
    // tells the caller that the record now differs.
    EXPECT_TRUE(v->ValidateMarcRecord());
    EXPECT_TRUE(v->MarcRecordModified());
    EXPECT_THAT(Changes(*v), ElementsAreArray(c.changes));
    // The empty vector is spelled out because ElementsAreArray cannot deduce an element type from
    // bare braces.
    EXPECT_THAT(Errors(*v), ElementsAreArray(std::vector<std::string>{}));
    EXPECT_EQ(WrittenBack(v), c.after);
    // WrittenBack has cut the 008 away, so the output is parsed once more. The field is compared
    // whole, which also catches a change outside the positions the force was meant to touch.
    if (!c.after008.empty()) {
      marc::Utf8MarcRecordClass out(v.context);
      out.MarcRecordIn(v->MarcRecordOut());
      // An assertion and not an expectation, since FldText reads the field that this search found.
      ASSERT_TRUE(out.FldFindFirst("008"));
      EXPECT_EQ(out.FldText(), c.after008);
    }
  }
}

// The same force line as in the first case above, but with a code that is not in the language
// list. The force then reports the code instead of copying it into the 008.
TEST(SpecialForceRules, ACodeTheListLacksIsReportedAndNothingChanges) {
  Validator v;
  // The definition's start 36 is the rule's 008/35: definitions count positions from one, rules
  // from zero.
  run_testing::AddFixedDefinition(OrvikRuleAccess::B(*v), "008", "BDFMPSU", 40, 40, "",
                                  {{36, 3, 1, "*eng*fre*", "Language"}});
  v.LoadRules("[ForceRules]\n1=BDFMPSU 041 AND 008 F <2:008/35-37,041/a>\n");
  v->MarcRecordIn(Book({"041 0  $axxz"}, 35, "eng"));
  // Unlike a correction, a code that cannot be used makes the validation fail.
  EXPECT_FALSE(v->ValidateMarcRecord());
  // The rule gives no severities: the force's own take their place.
  EXPECT_THAT(Errors(*v), ElementsAreArray({"1 008 0/0 5:9 Value (xxz) in 041/a not value for use in 008/35"}));
  EXPECT_THAT(Changes(*v), ElementsAreArray(std::vector<std::string>{}));
}

TEST(SpecialTestRules, SpecialItemsDecideTestLines) {
  Validator v;
  // A line reports its message when its item does not hold. Rule 2 asks for at most one 1XX field,
  // so a record with a 100 and a 110 gives 2 <= 1, which is false, and the message appears. The
  // "!" after the item of rule 4 turns the answer round: there a wrapped title is what gets
  // reported.
  v.LoadRules(
      "[TestRules]\n"
      "1=BDFMPSU 008 T <1:008/35-37,abc> 5 Language codes outside abc\n"
      "2=BDFMPSU 245 T <14:1XX,<=,1> 5 More than one main entry\n"
      "3=BDFMPSU 008 T <7> 5 Illustrations not coded\n"
      "4=BDFMPSU 245 T <13:245,[]>! 5 Title wrapped\n"
      "5=BDFMPSU 400 T <32:400> 5 Never: the test writes its own\n"
      "6=BDFMPSU 008 T <9:008/24-27> 5 Repeated codes\n");
  // This record breaks all six rules at once: two main entries, a title in brackets, illustrations
  // in the 300 without their code in the 008, a doubled a at 008/24, and a 400 that starts with a
  // pronoun while its second indicator is 0.
  v->MarcRecordIn(Book({"100 1  $aSmith, John", "110 2  $aBody", "245 10 $a[Title]", "300    $a1 v. :$bill.",
                        "400 10 $aHis,$tWorks"},
                       24, "aab "));
  // The lines come grouped by field in record order, and by rule number within a field: 1, 3 and 6
  // for the 008, 2 and 4 for the 245, then 5 for the 400.
  v->ValidateMarcRecord();
  // 008/35-37 "eng" is outside abc; the 400's own error stands for its
  // rule's message.
  EXPECT_THAT(Errors(*v), ElementsAreArray({"1 008 0/0 5:5 Language codes outside abc",
                                            "3 008 0/0 5:5 Illustrations not coded", "6 008 0/0 5:5 Repeated codes",
                                            "2 245 0/0 5:5 More than one main entry", "4 245 0/0 5:5 Title wrapped",
                                            "5 400 0/0 5:5 Indicator 2 of 400 should be '1'"}));
  // The same special numbers run as forces can rewrite the record; in test lines they must leave
  // it alone.
  EXPECT_FALSE(v->MarcRecordModified());

  // Everything as the rules want it; test 9 has no answer for codes that
  // need nothing, and a test line takes no answer as a failure.
  std::string f = Data008(35, "aab");
  // Four characters replace four, so the language code placed at 35 stays where it is.
  f.replace(18, 4, "a   ");
  // The rules stay loaded, and the new record replaces the first one. With the 110 gone there is
  // one 1XX field, and the 400 now has the indicator 1 that goes with a pronoun.
  v->MarcRecordIn(BuildRecord({"001 77", "008 " + f, "100 1  $aSmith, John", "245 10 $aTitle",
                               "300    $a1 v. :$bill.", "400 11 $aHis,$tWorks"}));
  // The exact match below also shows that no errors of the first record are left over.
  v->ValidateMarcRecord();
  EXPECT_THAT(Errors(*v), ElementsAreArray({"6 008 0/0 5:5 Repeated codes"}));
}

}  // namespace
}  // namespace quillmend::validation
