/*
 * Checks how configuration text becomes match specifications, grouped rule lines, URL exclusions
 * and answers on repeatability. A test either hands text straight to the parser, through Digest or
 * ParseOne, or writes configuration files and has the validator load them, then reads the result
 * through the access class A. Show and ParseOne flatten a parsed structure into one string, so a
 * single comparison covers its fields together. Each test builds its own Validator, and whatever
 * steers a load, such as the path of a supplementary file, has to be set before that load.
 */
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "validation/validation_run_test_util.h"

namespace quillmend::validation {
namespace {

using ::testing::ElementsAre;
using run_testing::Validator;
using A = OrvikRuleAccess;

// An item as "type tag sfc start/length negated compare <code>", the
// delimiter shown as "$".
std::string Show(const MatchSpec& m) {
  // m is const, so the delimiter is replaced in a copy.
  std::string sfc = m.Sfc;
  for (char& c : sfc) {
    if (c == '\x1f') c = '$';
  }
  // An item without a subfield has an Sfc of two blanks, not an empty one: the four blanks in "-1
  // 245    0/0" are those two and a separator on either side. "10     0/0" has five because its
  // Tag is empty too.
  return std::to_string(m.Type) + " " + m.Tag + " " + sfc + " " + std::to_string(m.Start) + "/" +
         std::to_string(m.Length) + " " + std::to_string(m.Negated) + " " + std::to_string(m.Compare) + " <" +
         m.Code + ">";
}

// The connector flag is gathered in a local that starts at 0 and is copied out only when the
// caller passes a pointer, so a value the caller held before never reaches the parser.
std::vector<std::string> Digest(OrvikClassUtf8& o, std::string_view text, std::int16_t* and_or = nullptr) {
  std::int16_t flag = 0;
  std::vector<std::string> out;
  for (const MatchSpec& m : A::Digest(o, text, flag)) out.push_back(Show(m));
  if (and_or != nullptr) *and_or = flag;
  return out;
}

TEST(MatchSpecDigestion, ConnectorsAndTags) {
  Validator v;
  // 1 is neither of the two connector values, so the 0 expected after the first call must have
  // been written by Digest.
  std::int16_t flag = 1;
  EXPECT_THAT(Digest(*v, "245 100 OR 650", &flag),
              ElementsAre("-1 245    0/0 0 0 <>", "-1 100    0/0 0 0 <>", "-1 650    0/0 0 0 <>"));
  EXPECT_EQ(flag, 0);
  // One flag for the whole specification: the last connector wins.
  EXPECT_EQ(Digest(*v, "245 OR 100 AND 650", &flag).size(), 3u);
  // AND is -1 and OR is 0; the earlier OR leaves no trace.
  EXPECT_EQ(flag, -1);
  // Connectors are recognised in capitals only. A lower-case "and" has the three characters of a
  // tag and becomes an item of its own.
  EXPECT_THAT(Digest(*v, "245 and 100", &flag),
              ElementsAre("-1 245    0/0 0 0 <>", "-1 and    0/0 0 0 <>", "-1 100    0/0 0 0 <>"));
}

TEST(MatchSpecDigestion, EveryFormOfItem) {
  Validator v;
  // The expected code comes from the record object's own normalization, so the cases with braces
  // do not depend on how a heading is normalized.
  const std::string ecology = A::Record(*v).NormString("Ecology", true, "V");
  struct Case {
    std::string text;
    std::string item;  // "" when the item is dropped
  };
  // Types by form: -1 a field, -2 a subfield without text, -3 character positions, -4 subfield
  // text, -5 an indicator, -6 text in braces, held normalized. Positions are written from 0 and
  // stored from 1 with a length, so 008/35-37 becomes 36/3. Compare is 1 for a trailing asterisk,
  // 2 for a leading one and 3 for both. An underscore stands for a blank, and "!" sets Negated to
  // -1. A form that cannot be read, such as indicator 3 or the range 5-3, yields no item.
  const std::vector<Case> cases = {
      {"245/a", "-2 245 $a 0/0 0 0 <>"},
      {"245/a=", "-2 245 $a 0/0 0 0 <>"},
      {"245=Smith", "-1 245    0/0 0 0 <Smith>"},
      {"245/a=*Smith*", "-4 245 $a 0/0 0 3 <Smith>"},
      {"245/a=Smith*", "-4 245 $a 0/0 0 1 <Smith>"},
      {"245/a=*Smith", "-4 245 $a 0/0 0 2 <Smith>"},
      {"245/a=Two_words", "-4 245 $a 0/0 0 0 <Two words>"},
      {"650/a={Ecology}", "-6 650 $a 0/0 0 0 <" + ecology + ">"},
      {"650/a={.}", "-4 650 $a 0/0 0 0 <{.}>"},
      {"650/a=*{ecology}*", "-6 650 $a 0/0 0 3 <" + ecology + ">"},
      {"008/35-37=eng", "-3 008    36/3 0 0 <eng>"},
      {"000/06=a", "-3 000    7/1 0 0 <a>"},
      {"008/06=st", "-3 008    7/1 0 0 <st>"},
      {"245:2=_", "-5 245    2/0 0 0 < >"},
      {"245:1=01", "-5 245    1/0 0 0 <01>"},
      {"245:2!4", "-5 245    2/0 -1 0 <4>"},
      {"245!", "-1 245    0/0 -1 0 <>"},
      {"245/a!Smith", "-4 245 $a 0/0 -1 0 <Smith>"},
      {"<10>", "10     0/0 0 0 <>"},
      {"<12:020a>", "12 020    0/0 0 0 <020a>"},
      {"<47:a_b:c>", "47 a_b    0/0 0 0 <a b:c>"},
      {"<12", ""},
      {"!245", ""},
      {"<0:245>", ""},
      {"<-3:008>", ""},
      {"24", ""},
      {"2456", ""},
      {"245:3=0", ""},
      {"245x1=0", ""},
      {"008/5-3=ab", ""},
      {"245/", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const std::vector<std::string> items = Digest(*v, c.text);
    if (c.item.empty()) {
      EXPECT_TRUE(items.empty());
    } else {
      // This also fails when a second item comes out of the text.
      EXPECT_THAT(items, ElementsAre(c.item));
    }
  }
}

TEST(RuleLineParsing, ATestLineWithSeverityMessageAndOperatorCorrection) {
  Validator v;
  // The rule is written 12* but its correction is filed under plain 12; the asterisk is no part of
  // the number, which is read as 12.
  v.LoadRules("[TestRules]\n12*=BDFMPSU 245 T 245/a 5 Title lacks $a\n[OperatorCorrections]\n12=Add a title\n");
  const RuleSet& set = A::BibTest(*v);
  // Last() counts from 1 while the vector counts from 0, so Last() == 1 goes with a[0].
  ASSERT_EQ(set.Last(), 1);
  // Asterisks stand at both ends as well as between tags, so a search for "*245*" finds whole
  // tags.
  EXPECT_EQ(set.PrimaryTagList, "*245*");
  const RuleGroup& group = set.a[0];
  EXPECT_EQ(group.Tag, "245");
  EXPECT_EQ(group.Formats, "BDFMPSU");
  ASSERT_EQ(group.Tests.size(), 1u);
  EXPECT_EQ(Show(group.Tests[0].Primary), "-1 245    0/0 0 0 <>");
  ASSERT_EQ(group.Tests[0].Individuals.size(), 1u);
  const RuleLine& line = group.Tests[0].Individuals[0];
  EXPECT_EQ(line.Rule, 12);
  // A single number fills both codes; a pair such as 3:8 would fill them separately.
  EXPECT_EQ(line.ECode1, 5);
  EXPECT_EQ(line.ECode2, 5);
  EXPECT_EQ(line.Message, "Title lacks $a");
  EXPECT_EQ(line.TF, "T");
  EXPECT_EQ(line.OperatorCorrection, "Add a title");
  EXPECT_EQ(line.ALast(), 1);
  // The item before the T is held as the test's Primary and is not counted here; RLast() counts
  // the further conditions joined to it.
  EXPECT_EQ(line.RLast(), 0);
}

// One parsed line of a test (section 1) or force (section 2) set, as
// "TF rule E1:E2 F1:F2 Rif/Aif R/A <message> <change>"; "" when dropped.
std::string ParseOne(std::string_view text, int section) {
  Validator v;
  RuleSet set;
  // The line goes to the parser without a file, so section takes the place of the heading it would
  // have stood under.
  A::ParseRuleLine(*v, set, text, section);
  // A dropped line must not leave an empty group behind, which would count as a tag with rules.
  if (set.a.empty()) return "";
  const RuleLine& l = set.a[0].Tests[0].Individuals[0];
  return l.TF + " " + std::to_string(l.Rule) + " " + std::to_string(l.ECode1) + ":" + std::to_string(l.ECode2) + " " +
         std::to_string(l.FCode1) + ":" + std::to_string(l.FCode2) + " " + std::to_string(l.Rif) + "/" +
         std::to_string(l.Aif) + " " + std::to_string(l.RLast()) + "/" + std::to_string(l.ALast()) + " <" +
         l.Message + "> <" + l.ChangeMessage + "> " + l.Formats;
}

TEST(RuleLineParsing, TheGrammarOfALine) {
  struct Case {
    std::string line;
    int section;
    std::string parsed;
  };
  // Rif and Aif are -1 unless an OR joins the items on their side, which makes them 0. The first
  // word after the last item is taken as the error code, even when it is no number: "Title lacks
  // $a" loses "Title" and gives 0:0. A code with no message after it also gives 0:0. A section 1
  // line may not use F, whereas section 2 takes T lines too, but no F line whose actions are
  // joined by OR. Formats are cut after nine letters.
  const std::vector<Case> cases = {
      {"12=BDFMPSU 245 T 245/a Title lacks $a", 1, "T 12 0:0 0:0 -1/-1 0/1 <lacks $a> <> BDFMPSU"},
      {"7=B 245 T 245/a AND 245/b", 1, "T 7 0:0 0:0 -1/-1 0/2 <> <> B"},
      {"7=B 245 T 245/a OR 245/b 3:8 Text", 2, "T 7 3:8 0:0 -1/0 0/2 <Text> <> B"},
      {"7=B 245 F 245/a OR 245/b 3:8 Text", 2, ""},
      {"7=B 245 F 245/a=x 3:8 Text", 1, ""},
      {"7=B 245 T 245/a 5", 1, "T 7 0:0 0:0 -1/-1 0/1 <> <> B"},
      // The letter that comes first divides the line: an F in the message
      // leaves a test line a test line.
      {"8=B 245 T 245/a 5 Needs F first", 1, "T 8 5:5 0:0 -1/-1 0/1 <Needs F first> <> B"},
      {"9=B 650 F 650/x=Text {5 Changed} 2 Wrong subdivision", 2,
       "F 9 2:2 5:5 -1/-1 0/1 <Wrong subdivision> <Changed> B"},
      {"9=B 650 F 650/x=Text 2 Wrong subdivision {5 Changed}", 2,
       "F 9 2:2 5:5 -1/-1 0/1 <Wrong subdivision> <Changed> B"},
      {"9=B 650 F 650/x=Text {5:6} 2 Wrong", 2, "F 9 2:2 5:6 -1/-1 0/1 <Wrong> <> B"},
      {"9=B 650 F 650/x=Text {5:6}", 2, "F 9 0:0 0:0 -1/-1 0/1 <> <> B"},
      {"5=B 245 AND 100 T 650", 1, "T 5 0:0 0:0 -1/-1 1/1 <> <> B"},
      {"5=ABCDEFGHIJK 245 T 650", 1, "T 5 0:0 0:0 -1/-1 0/1 <> <> ABCDEFGHI"},
      {"# 5=B 245 T 650", 1, ""},
      {"; 5=B 245 T 650", 1, ""},
      {"=B 245 T 650", 1, ""},
      {"5= B 245 T 650", 1, ""},
      {"5=B 245 650", 1, ""},
      {"5=B !245 T 650", 1, ""},
      {"5=B 245 T !650", 1, ""},
      {"5=B 245 T 650 99999 Out of range", 1, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(ParseOne(c.line, c.section), c.parsed);
  }
}

TEST(RuleLineParsing, LinesAreGroupedByTagAndTestedByTheirWholePrimary) {
  Validator v;
  RuleSet set;
  // Rules 1, 2 and 3 share the tag 245, but the primary of rule 2 is 245/a, so the group gets two
  // tests: one with rules 1 and 3, one with rule 2.
  for (const std::string_view line : {"1=B 245 T 245/a", "2=B 245/a T 245/b", "3=S 245 T 245/c", "4=B 100 T 100/a",
                                      "5=B 650! T 651", "6=M 650! T 655"}) {
    A::ParseRuleLine(*v, set, line, 1);
  }
  ASSERT_EQ(set.Last(), 3);
  // The negated 650 has a group but is missing from this list; it is reached through aNot instead.
  EXPECT_EQ(set.PrimaryTagList, "*245*100*");
  // The formats of the lines are merged without repeats: B, B and S give "BS".
  EXPECT_EQ(set.a[0].Formats, "BS");
  ASSERT_EQ(set.a[0].Tests.size(), 2u);
  EXPECT_EQ(set.a[0].Tests[0].Formats, "BS");
  EXPECT_EQ(set.a[0].Tests[0].Individuals.size(), 2u);
  // A negated primary has its entry once, however many lines it has.
  ASSERT_EQ(set.NotLast(), 1);
  EXPECT_EQ(set.aNot[0].Tag, "650");
  // Group and Test count from 1, so 3 and 1 lead to a[2].Tests[0].
  EXPECT_EQ(set.aNot[0].Group, 3);
  EXPECT_EQ(set.aNot[0].Test, 1);
  EXPECT_EQ(set.a[2].Tests[0].Individuals.size(), 2u);
  EXPECT_EQ(set.a[2].Formats, "BM");
}

TEST(RuleFiles, SectionsSwitchOnlyOnTheirExactHeadings) {
  Validator v;
  // Rule 1 stands before the first heading. "[testrules]" and the heading with a trailing blank
  // are no headings, so rules 4 and 5 stay under the corrections with rule 3. Rule 2 shows that
  // tabs separate as blanks do, and rule 7 that a section can be opened again.
  v.LoadRules(
      "1=B 100 T 100/a\n"
      "[TestRules]\n"
      "2=B\t245\tT\t245/a\n"
      "[OperatorCorrections]\n"
      "3=B 246 T 246/a\n"
      "[testrules]\n"
      "4=B 247 T 247/a\n"
      "[TestRules] \n"
      "5=B 248 T 248/a\n"
      "[ForceRules]\n"
      "6=B 008 F 008/06=s\n"
      "[TestRules]\n"
      "7=B 250 T 250/a\n",
      "[TestRules]\n8=A 100 T 100/a\n", "[TestRules]\n9=H 852 T 852/b\n");
  EXPECT_EQ(A::BibTest(*v).PrimaryTagList, "*245*250*");
  EXPECT_EQ(A::BibForce(*v).PrimaryTagList, "*008*");
  EXPECT_EQ(A::AuthTest(*v).PrimaryTagList, "*100*");
  EXPECT_EQ(A::HoldTest(*v).PrimaryTagList, "*852*");
  // Lines that are passed over raise no message box.
  EXPECT_TRUE(v.boxes.empty());
}

TEST(RuleFiles, AMissingRuleFileIsReportedAndTheRestIsRead) {
  Validator v;
  v.Write("authvalid.cfg", "[TestRules]\n8=A 100 T 100/a\n[InitialArticlesToTest]\nA=130/a/2\n");
  v.Write("holdvalid.cfg", "[TestRules]\n9=H 852 T 852/b\n");
  v.Write("URLs.cfg", "[BibUrlsNotToTest]\n1=*.pdf\n");
  // bibvalid.cfg is left unwritten on purpose, and this path leads to no file either, so two
  // messages are expected, the main file's first.
  v->SupplementaryBibConfigFile(v.Folder() + "missing.cfg");
  A::LoadRulesOnly(*v);
  EXPECT_THAT(v.boxes, ElementsAre("ReadRuleFile|Cannot open the rule file " + v.Folder() +
                                       "bibvalid.cfg; it is read as empty.",
                                   "ReadRuleFile|Cannot open the rule file " + v.Folder() +
                                       "missing.cfg; it is read as empty."));
  EXPECT_EQ(A::AuthTest(*v).PrimaryTagList, "*100*");
  EXPECT_EQ(A::HoldTest(*v).PrimaryTagList, "*852*");
  // The entry in authvalid.cfg replaces list 7 alone; list 0, which no file here names, still has
  // a text.
  EXPECT_EQ(A::InitialArticleLists(*v)[7], "130/a/2");
  EXPECT_EQ(A::InitialArticleLists(*v)[0].substr(0, 6), "100/t,");
  EXPECT_EQ(A::Urls(*v).size(), 1u);
}

TEST(RuleFiles, ASupplementaryFileAddsRulesWithItsOwnCorrections) {
  Validator v;
  // Both files use rule number 3, so a correction looked up by number across files would give one
  // of the two lines the wrong text.
  v.Write("extra.cfg", "[TestRules]\n3*=B 245 T 245/b\n[OperatorCorrections]\n3=From the extra file\n");
  v->SupplementaryBibConfigFile(v.Folder() + "extra.cfg");
  v.LoadRules("[TestRules]\n3*=B 245 T 245/a\n[OperatorCorrections]\n3=From bibvalid\n");
  const RuleTest& test = A::BibTest(*v).a[0].Tests[0];
  // The two lines have the same primary and share one test, with the line from bibvalid first
  // although the extra file was named earlier.
  ASSERT_EQ(test.Individuals.size(), 2u);
  EXPECT_EQ(test.Individuals[0].OperatorCorrection, "From bibvalid");
  EXPECT_EQ(test.Individuals[1].OperatorCorrection, "From the extra file");
}

TEST(RuleFiles, AReloadKeepsNothingOfTheFolderBefore) {
  Validator v;
  v.LoadRules("[TestRules]\n1=B 245 T 245/a\n");
  // The second load must empty the sets before it fills them, or 245 would still be listed.
  v.LoadRules("[TestRules]\n2=B 100 T 100/a\n");
  EXPECT_EQ(A::BibTest(*v).PrimaryTagList, "*100*");
  EXPECT_EQ(A::BibTest(*v).Last(), 1);
}

TEST(UrlExclusions, PatternsByTheirMarks) {
  Validator v;
  v.Write("URLs.cfg",
          "[BibUrlsNotToTest]\n1=*.pdf\n1=ftp*\n2=* abc *\n3=http://example.org/\n4=*\n5=   \n"
          "[AuthUrlsNotToTest]\n1=*AUTH*\n");
  v.LoadRules("");
  // Seven patterns are read and five entries kept. Two lines numbered 1 both count; a bare
  // asterisk must not act as a pattern that fits every URL.
  ASSERT_EQ(A::Urls(*v).size(), 5u);
  // The pattern loses its asterisks and outer blanks and is held in capitals, which is why the
  // URLs below are written in capitals.
  EXPECT_EQ(A::Urls(*v)[2].Compare, 3);
  EXPECT_EQ(A::Urls(*v)[2].Pattern, "ABC");
  // The kind of record loaded decides which patterns apply: with this bibliographic record the
  // *AUTH* pattern excludes nothing.
  v->MarcRecordIn(run_testing::BuildRecord({"001 1", "245 10 $aT"}));
  for (const auto& [url, excluded] : std::vector<std::pair<std::string, bool>>{{"HTTP://X.ORG/A.PDF", true},
                                                                                {"FTP://X.ORG/", true},
                                                                                {"HTTP://ABC.ORG/", true},
                                                                                {"HTTP://EXAMPLE.ORG/", true},
                                                                                {"HTTP://EXAMPLE.ORG/B", false},
                                                                                {"HTTP://AUTH.ORG/", false}}) {
    SCOPED_TRACE(url);
    EXPECT_EQ(A::UrlIsExcluded(*v, url), excluded);
  }
}

TEST(Repeatability, TheTableAnswersAndControlFieldsAreFixed) {
  Validator v;
  run_testing::SetVariableFields(A::B(*v), {run_testing::Field("245", "N"), run_testing::Field("650")});
  // The table was filled by hand, so the validator is told that its configuration is loaded.
  A::MarkLoaded(*v);
  EXPECT_TRUE(v->IsFieldRepeatable("M", "650"));
  EXPECT_FALSE(v->IsFieldRepeatable("B", "245"));
  // 007 and 008 have no entry in the table above; their answers are fixed. A tag such as 500 with
  // no entry counts as not repeatable.
  EXPECT_TRUE(v->IsFieldRepeatable("B", "007"));
  EXPECT_FALSE(v->IsFieldRepeatable("B", "008"));
  EXPECT_FALSE(v->IsFieldRepeatable("B", "500"));
  // The format letter must match in case, and an unknown one gets false whatever the table says
  // about the tag.
  EXPECT_FALSE(v->IsFieldRepeatable("b", "650"));
  EXPECT_FALSE(v->IsFieldRepeatable("X", "650"));
  // Whole tags: part of a tag found before is not answered from it.
  EXPECT_FALSE(v->IsFieldRepeatable("B", "50"));
}

}  // namespace
}  // namespace quillmend::validation
