// The engine's own data: the first-order subdivision terms of its settings
// file, subfield patterns of new and old headings, and caption patterns.
#include "correction/marc_corr_class_utf8.h"

#include <gtest/gtest.h>

#include "correction/corr_test_util.h"

namespace quillmend::correction {
namespace {

using testing::D;
using testing::EngineTest;
using testing::Show;
using testing::SettingsFolder;
using Access = MarcCorrClassUtf8TestAccess;

// Keys are read as 1, 2, 3 and so on until one is missing or empty, and the terms are kept in
// capitals. With keys 1 and 3 just the first counts. Terms from the file replace the built-in
// list; if key 1 gives nothing, the built-in list stands.
TEST(FirstOrderSubdivisions, ComeFromTheSettingsFileUpToTheFirstGap) {
  const std::vector<std::string> built_in = {"AUTONOMOUS COMMUNITIES", "CANTONS", "DEPARTMENTS",
                                             "PROVINCES", "REGIONS", "REPUBLICS", "STATES",
                                             "UNION TERRITORIES", "VOIVODESHIPS"};
  struct Case {
    const char* what;
    const char* ini;  // nullptr: no file
    std::vector<std::string> terms;
  };
  const std::vector<Case> cases = {
      {"no file", nullptr, built_in},
      {"no section", "[Other]\r\n1=Shires\r\n", built_in},
      {"keys 1 and 2", "[FirstOrderSubdivision]\r\n1=Provinces\r\n2=States\r\n", {"PROVINCES", "STATES"}},
      {"a gap hides what follows", "[FirstOrderSubdivision]\r\n1=Oblasts\r\n3=Krais\r\n", {"OBLASTS"}},
      {"an empty key 1", "[FirstOrderSubdivision]\r\n1=\r\n2=Krais\r\n", built_in},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new folder and engine for each row keep the file of one row from being read in the next;
    // the file is written before the engine is built.
    SettingsFolder folder;
    if (c.ini != nullptr) folder.Write(kCorrectionIni, c.ini);
    const MarcCorrClassUtf8 engine(folder.context());
    EXPECT_EQ(Access::FirstOrderSubdivisions(engine), c.terms);
  }
}

// One entry as "literal|codes|text|form|count|or-more|group" or
// "element|codes|count|or-more|group".
std::string Describe(const SubfieldPatternEntry& e) {
  // Equality is tested first in effect: an entry marked both literal and equality is shown as
  // "equal".
  if (e.IsLiteral && !e.IsEquality)
    return "literal|" + e.Codes + "|" + e.Text + "|" + e.TextForm + "|" + std::to_string(e.Count) + "|" +
           std::to_string(e.OrMore) + "|" + e.GroupMark;
  // The three digits are starts-with, ends-with and contains, so 010 is an ends-with test. The
  // brackets make a leading or trailing space of the form visible.
  if (e.IsEquality)
    return "equal|" + e.Codes + "|" + e.Text + "|[" + e.TextForm + "]|" + std::to_string(e.StartsWith) +
           std::to_string(e.EndsWith) + std::to_string(e.Contains) + "|" + std::to_string(e.TextFormLength);
  if (e.IsExclusion) return "exclude|" + e.Codes;
  return "element|" + e.Codes + "|" + std::to_string(e.Count) + "|" + std::to_string(e.OrMore) + "|" + e.GroupMark;
}

class Patterns : public EngineTest {};

// Of several group marks or codes the last one wins: "$*ABv" is group B, code v. A number asks for
// exactly that many subfields; without one the entry reads as zero or more. Literals carry the
// count -1. A delimiter followed by a blank ends the reading, so in the last row $vGone is lost
// along with it.
TEST_F(Patterns, NewHeadingPatternsTakeTheLastCodeAndANumber) {
  struct Case {
    std::string pattern;
    std::vector<std::string> entries;
  };
  const std::vector<Case> cases = {
      {D("$*A$vTest"), {"element|*|0|1|A", "literal|v|Test|TEST|-1|0|*"}},
      {D("$*A1"), {"element|*|1|0|A"}},
      {D("$*v"), {"element|v|0|1|*"}},
      {D("$*Bx2"), {"element|x|2|0|B"}},
      {D("$*ABv"), {"element|v|0|1|B"}},
      {D("$*Av1"), {"element|v|1|0|A"}},
      {D("$*A2"), {"element|*|2|0|A"}},
      {D("$*"), {"element|*|0|1|*"}},
      {D("$*xy+"), {"element|y|0|1|*"}},
      {D("$*A$xHistory$ lost$vGone"), {"element|*|0|1|A", "literal|x|History|HISTORY|-1|0|*"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Show(c.pattern));
    std::vector<std::string> got;
    for (const SubfieldPatternEntry& e : Access::ParseSubfieldPattern(engine(), c.pattern)) got.push_back(Describe(e));
    EXPECT_EQ(got, c.entries);
  }
}

// Here several codes are kept together, as in "xv". A count of zero, "-" or "!" excludes the
// codes, but "0+" means zero or more and excludes nothing. After "=" the place of the asterisk
// chooses the comparison: at the end starts-with, in front ends-with, on both sides contains, none
// for the whole text. An underscore stands for a space. The form's length is filled in for
// starts-with and ends-with, so "france_*" gives "FRANCE " and 7.
TEST_F(Patterns, OldHeadingPatternsKnowEqualityAndExclusion) {
  struct Case {
    std::string pattern;  // after "$*"
    std::vector<std::string> entries;
  };
  const std::vector<Case> cases = {
      {D("Ax1+$xHistory"), {"element|x|1|1|A", "literal|x|History|HISTORY|-1|0|*"}},
      {D("x=*france*"), {"equal|x|*france*|[FRANCE]|001|0"}},
      {D("x=*_france*"), {"equal|x|*_france*|[ FRANCE]|001|0"}},
      {D("x=*france"), {"equal|x|*france|[FRANCE]|010|6"}},
      {D("x=france_*"), {"equal|x|france_*|[FRANCE ]|100|7"}},
      {D("x=Sermons"), {"equal|x|Sermons|[SERMONS]|000|0"}},
      {D("v-"), {"exclude|v"}},
      {D("v!"), {"exclude|v"}},
      {D("xv0"), {"exclude|xv"}},
      {D("xv0+"), {"element|xv|0|1|*"}},
      {D("B2+"), {"element|*|2|1|B"}},
      {D(""), {"element|*|0|1|*"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Show(c.pattern));
    std::vector<std::string> got;
    for (const SubfieldPatternEntry& e : Access::ParseOldSubfieldPattern(engine(), c.pattern))
      got.push_back(Describe(e));
    EXPECT_EQ(got, c.entries);
  }
}

// The number is replaced by 0, so "v. 12" matches any volume of that caption. "1 2" counts as one
// number, but "v. 1, no. 2" holds two and gives no pattern. A caption without a number, such as
// "n.s.", stands for itself.
TEST_F(Patterns, CaptionsKeepOneNumber) {
  struct Case {
    std::string caption;
    std::string pattern;  // "" for no pattern
    std::string form;
  };
  const std::vector<Case> cases = {
      {"v. 12", "v. 0", "V 0"},
      {" no. 1 ", "no. 0", "NO 0"},
      {"v. 1 2", "v. 0", "V 0"},
      {"v. 1, no. 2", "", ""},
      {"n.s.", "n.s.", "N S"},
      {"", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.caption);
    const auto list = Access::ParseCaptionPattern(engine(), c.caption);
    if (c.pattern.empty()) {
      EXPECT_TRUE(list.empty());
    } else {
      // Asserted, not expected, because the next lines read the first element.
      ASSERT_EQ(list.size(), 1u);
      EXPECT_EQ(list[0].Pattern, c.pattern);
      EXPECT_EQ(list[0].NormPattern, c.form);
    }
  }
}

}  // namespace
}  // namespace quillmend::correction
