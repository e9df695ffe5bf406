/*
 * Runs variable-field checks against small hand-made tag tables, so that each expected error
 * follows from a few visible definitions. The fixture turns on the switches, fills the
 * bibliographic table and passes single fields through a helper that returns the errors and keeps
 * the mended text and indicators. Later tests swap in other tables, leaders or switches to reach
 * the URL, medium, series-order and format rules. The balance test stands apart and calls its
 * check on bare text.
 */
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "validation/validation_run_test_util.h"

namespace quillmend::validation {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using run_testing::Dollars;
using run_testing::Errors;
using run_testing::Field;
using run_testing::Validator;
using A = OrvikRuleAccess;

// A validator with a small bibliographic table and the variable-field
// switches on; fields are validated one by one as the walk hands them.
class VariableFields : public ::testing::Test {
 protected:
  void SetUp() override {
    v->TestVariableFields(true);
    v->TestIndicators(true);
    v->TestSubfields(true);
    v->ReportObsolete(true);
    A::ReadAdditionalConfiguration(*v);
    A::SetFormat(*v, "B", "B");
    // The entry year of 1995 decides the obsolete tests below, where it is compared with a code
    // dropped after 1990.
    A::SetEntryYear(*v, "1995", "1995");
    A::EmptySeenTags(*v);
    // A subfield definition is three characters: the code, Y or N for repeatable, and a mark.
    // "aN*cY*" thus allows one $a and any number of $c. An indicator definition is a value and its
    // mark, so " *0*" accepts blank or 0.
    run_testing::SetVariableFields(
        A::B(*v), {Field("100", "N", "aN*cY*dN*", "", " *0*1*3*", " *"),
                   Field("245", "N", "aN*bN*cN*hN*", "a*", "0*1*", "0*1*4*"),
                   Field("490", "Y", "aY*vY*xY*", "", "0*1*", " *"), Field("856", "Y", "uY*zY*", "", "4*", " *0*1*2*"),
                   Field("650", "Y", "aN*xY*vY*", "", " *", "0*7*")});
  }
  // The errors of one field, its text written with "$".
  // Each field as the first of its tag in the record, unless `repeat`.
  std::vector<std::string> Validate(std::string_view tag, std::string ind, std::string_view text, bool repeat = false) {
    // Messages are cleared on each call, so the list returned belongs to this field alone. The
    // seen tags are a separate state and survive when `repeat` is set, which is how a second 245
    // is noticed.
    A::ClearMessages(*v);
    if (!repeat) A::EmptySeenTags(*v);
    std::string t = Dollars(text);
    bool changed = false;
    // The indicators, text and changed flag are passed as variables the check may rewrite; the
    // copies below let a test look at what was mended.
    A::ValidateVariableField(*v, tag, ind, t, "B", changed);
    last_text = t;
    last_ind = ind;
    last_changed = changed;
    return Errors(*v);
  }
  Validator v;
  std::string last_text;
  std::string last_ind;
  bool last_changed = false;
};

TEST_F(VariableFields, TagsAndTheirRepetition) {
  EXPECT_THAT(Validate("500", "  ", "$aNote"), ElementsAre("-3 500 0/0 9:9 500 not defined"));
  EXPECT_THAT(Validate("245", "10", "$aOne"), IsEmpty());
  // The 245 of the line before is still among the seen tags, and its definition says N. The 650 is
  // defined with Y, so its repetition passes.
  EXPECT_THAT(Validate("245", "10", "$aTwo", true), ElementsAre("-11 245 0/0 9:9 245 not repeatable"));
  EXPECT_THAT(Validate("650", " 0", "$aOne", true), IsEmpty());
  EXPECT_THAT(Validate("650", " 0", "$aTwo", true), IsEmpty());
}

TEST_F(VariableFields, EverySubfieldIsTested) {
  struct Case {
    std::string text;
    std::vector<std::string> errors;
  };
  // A subfield counts as having no data when it is at the end of the field, is followed at once by
  // another delimiter, or holds just blanks. A delimiter with a blank after it and one with
  // nothing after it share number -41 but differ in text.
  const std::vector<Case> cases = {
      {"$aTitle$bmore", {}},
      {"$aTitle$aAgain", {"-9 245 0/0 1:3 Subfield $a not repeatable in 245 field"}},
      {"$aTitle$qx", {"-8 245 0/0 9:9 Subfield $q in 245 field not defined"}},
      {"$aTitle$ x", {"-41 245 0/0 9:9 Subfield delimiter followed by 'blank' in 245 field"}},
      {"$aTitle$", {"-41 245 0/0 9:9 Subfield delimiter at end of 245 field"}},
      {"$aTitle$b", {"-37 245 0/0 9:9 245/b contains no data"}},
      {"$aTitle$b$cBy", {"-37 245 0/0 9:9 245/b contains no data"}},
      {"$aTitle$b   ", {"-37 245 0/0 9:9 245/b contains no data"}},
      {"$bmore", {"-10 245 0/0 9:9 Subfield $a required in 245 field"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    A::EmptySeenTags(*v);
    EXPECT_EQ(Validate("245", "10", c.text), c.errors);
  }
}

TEST_F(VariableFields, IndicatorsUndefinedAndObsolete) {
  TagTable& table = A::B(*v);
  // The key is the tag, the indicator number and the value, here 650, 2 and blank. The tests below
  // take this entry to be at index 1, so the range set in the loop and the later change to
  // Obsolete[1] must agree with it.
  table.Obsolete.push_back({"6502 ", "1990", "BDFMPSU"});
  for (VfdEntry& e : table.Vfd) {
    if (e.Tag != "650") continue;
    // The plus marks blank as obsolete where the star marks 0 and 7 as current.
    e.Ind2Codes = "0*7* +";
    e.Ind2ObsoleteFirst = 1;
    e.Ind2ObsoleteLast = 1;
  }
  EXPECT_THAT(Validate("245", "20", "$aT"), ElementsAre("-7 245 0/0 9:9 First indicator (2) in 245 field not defined"));
  EXPECT_THAT(Validate("245", "1 ", "$aT"), ElementsAre("-7 245 0/0 9:9 Second indicator ( ) in 245 field not defined"));
  // The record is from 1995, after the 1990 of the entry, so blank is reported as obsolete (-5)
  // and not as undefined (-7).
  EXPECT_THAT(Validate("650", "  ", "$aT"),
              ElementsAre("-5 650 0/0 0:0 Second indicator 'blank' in 650 field obsolete for records created after 1990"));
  v->IncludeDateOfCreationInObsoleteMessages(true);
  EXPECT_THAT(Validate("650", "  ", "$aT"),
              ElementsAre("-5 650 0/0 0:0 Second indicator 'blank' in 650 field obsolete for records created after "
                          "1990 (this record created 1995)"));
  v->ReportObsolete(false);
  // With obsolete reporting off the value passes without any error; it does not turn into an
  // undefined one.
  EXPECT_THAT(Validate("650", "  ", "$aT"), IsEmpty());
  // An obsolete mark without an entry for the record's format is undefined.
  v->ReportObsolete(true);
  // The record's format is B, so an entry limited to S no longer covers it.
  table.Obsolete[1].Formats = "S";
  EXPECT_THAT(Validate("650", "  ", "$aT"), ElementsAre("-7 650 0/0 9:9 Second indicator ( ) in 650 field not defined"));
}

TEST_F(VariableFields, SeriesSubfieldOrderDependsOnTheRules) {
  // The message states the order the rules ask for, not the one found: here $x was written before
  // $v.
  EXPECT_THAT(Validate("490", "0 ", "$aSeries$xissn$vno. 1"),
              ElementsAre("-33 490 0/0 5:9 Subfield $v comes before $x in pre-AACR2 records"));
  EXPECT_THAT(Validate("490", "0 ", "$aSeries$vno. 1$xissn"), IsEmpty());
  // The "a" at leader/18 marks the record as AACR2, which turns the expected order round, so the
  // text accepted just above is now an error.
  A::Record(*v).Leader("00000nam a2200000 a 4500");
  EXPECT_THAT(Validate("490", "0 ", "$aSeries$vno. 1$xissn"),
              ElementsAre("-33 490 0/0 5:9 Subfield $x comes before $v in AACR2 records"));
}

TEST_F(VariableFields, UrlSyntax) {
  v->TestCodedFields(true);
  v->TestUrlsForParens(true);
  A::SetUrlSubfields(*v, "856/u");
  struct Case {
    std::string url;
    std::vector<std::string> errors;
  };
  // The access method is compared with case, so HTTP is not recognized. The URL in parentheses
  // earns two errors, since its opening parenthesis also hides the "http" at the start.
  const std::vector<Case> cases = {
      {"http://example.org/", {}},
      {"https://example.org/a b", {"-40 856 0/0 0:0 URL contains space (and extraneous data?): https://example.org/a b"}},
      {"example.org", {"-40 856 0/0 0:0 URL does not contain '://': example.org"}},
      {"HTTP://example.org", {"-40 856 0/0 0:0 URL does not begin with recognized access method: HTTP://example.org"}},
      {"(http://example.org)",
       {"-59 856 0/0 0:0 URL contains parens or brackets: (http://example.org)",
        "-40 856 0/0 0:0 URL does not begin with recognized access method: (http://example.org)"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    EXPECT_EQ(Validate("856", "40", "$u" + c.url), c.errors);
  }
}

TEST_F(VariableFields, ABlankPersonalNameIndicatorIsSetFromTheName) {
  v->AdjustBlankX00FirstIndicator(true);
  // The comma within "Smith, John," gives first indicator 1, while "Homer," has just a closing
  // comma and gives 0. The second indicator stays blank in both.
  EXPECT_THAT(Validate("100", "  ", "$aSmith, John,$d1900-"), IsEmpty());
  EXPECT_TRUE(last_changed);
  EXPECT_EQ(last_ind, "1 ");
  Validate("100", "  ", "$aHomer,$d800 B.C.");
  EXPECT_EQ(last_ind, "0 ");
  v->MakeNoChange(true);
  Validate("100", "  ", "$aSmith, John");
  EXPECT_FALSE(last_changed);
}

TEST_F(VariableFields, TheMediumDesignatorIsLookedUpAndMended) {
  v->TestSubfieldH(true);
  // An entry with ">" maps a variant to the preferred term on its right; the plain entries are
  // accepted as they stand.
  A::SetSubfieldH(*v, {"videorecording", "sound recording", "videocassette>videorecording"}, "*B245*");
  EXPECT_THAT(Validate("245", "10", "$aTitle$h[videorecording] :$bmore"), IsEmpty());
  EXPECT_FALSE(last_changed);
  EXPECT_THAT(Validate("245", "10", "$aTitle$h[videocassette] :$bmore"), IsEmpty());
  EXPECT_TRUE(last_changed);
  // Just the term is replaced: the brackets and the " :" after them stay in place.
  EXPECT_EQ(last_text, Dollars("$aTitle$h[videorecording] :$bmore"));
  EXPECT_THAT(Validate("245", "10", "$aTitle$h[film]"),
              ElementsAre("-46 245 0/0 5:9 Subfield $h text in 245 not defined: [film]"));
  // A known term in brackets inside $a is taken as a sign that $h is missing, and it is reported
  // without being moved.
  EXPECT_THAT(Validate("245", "10", "$aTitle [sound recording]"),
              ElementsAre("-47 245 0/0 5:9 Subfield $h code needed in 245 field?"));
  v->MakeNoChange(true);
  // A variant that may not be mended is reported as undefined, although its mapping is known.
  EXPECT_THAT(Validate("245", "10", "$aTitle$h[videocassette]"),
              ElementsAre("-46 245 0/0 5:9 Subfield $h text in 245 not defined: [videocassette]"));
}

TEST_F(VariableFields, FieldsOfOtherFormatsGoToTheirTables) {
  // 852 and 856 are defined only in the holdings table, 020 only in the
  // bibliographic one; the authority table is empty.
  run_testing::SetVariableFields(A::B(*v), {Field("020", "Y", "aN*", "", " *", " *")});
  std::vector<run_testing::FieldDefinition> holdings = {Field("852", "Y", "aN*", "", "0*", " *"),
                                                        Field("856", "Y", "uY*", "", "4*", " *")};
  // The definitions are switched to format H before they are loaded, to match the holdings
  // records.
  for (run_testing::FieldDefinition& d : holdings) d.formats = "H";
  run_testing::SetVariableFields(A::H(*v), holdings);
  struct Case {
    const char* kind;
    const char* tag;
    const char* ind;
    std::vector<std::string> errors;
  };
  // An authority record finds 856 in the holdings table but does not find 020, so it is not looked
  // up in the bibliographic one. A holdings record does reach the bibliographic table for 020.
  const std::vector<Case> cases = {
      {"B", "852", "0 ", {}}, {"A", "856", "4 ", {}}, {"H", "020", "  ", {}}, {"H", "852", "0 ", {}},
      {"A", "020", "  ", {"-3 020 0/0 9:9 020 not defined"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.kind) + " " + c.tag);
    A::ClearMessages(*v);
    A::EmptySeenTags(*v);
    A::SetFormat(*v, c.kind, c.kind);
    // The 856 is defined with $u alone and the other tags with $a alone, so the subfield must suit
    // the tag or it would add an error of its own.
    A::ValidateByKind(*v, c.tag, c.ind, Dollars(c.tag == std::string("856") ? "$uhttp://x" : "$ax"));
    EXPECT_EQ(Errors(*v), c.errors);
  }
  // Without the list a bibliographic 852 is looked up in its own table.
  v->ValidateBibAsHoldings("");
  A::ClearMessages(*v);
  A::SetFormat(*v, "B", "B");
  A::ValidateByKind(*v, "852", "0 ", Dollars("$ax"));
  EXPECT_THAT(Errors(*v), ElementsAre("-3 852 0/0 9:9 852 not defined"));
}

TEST(BalanceTest, PairsMustNestAndClose) {
  struct Case {
    std::string text;
    bool reported;
  };
  // Pairs must close in reverse order, so "(a [b c)" fails at the parenthesis, and ")a(" fails
  // although the counts agree. In "(\x1b(B(\x1bs)" the parentheses between the first escape and
  // ESC s do not count, which leaves the outer pair balanced. The last case has no ESC s, and its
  // open parenthesis goes unreported.
  const std::vector<Case> cases = {
      {"(a [b] c)", false}, {"(a [b c)", true}, {"([x])", false}, {")a(", true}, {"((a)", true},
      {"a {b} c", false},  {"plain", false},   {"(\x1b(B(\x1bs)", false}, {"\x1b(B(", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Validator v;
    v->TestForUnmatchedParentheses(true);
    v->TestForUnmatchedBrackets(true);
    v->TestForUnmatchedBraces(true);
    A::ReadAdditionalConfiguration(*v);
    A::BalanceTest(*v, "245", Dollars("$a" + c.text));
    EXPECT_EQ(v->ErrorMessageCount(), c.reported ? 1 : 0);
  }
  Validator v;
  v->TestForUnmatchedParentheses(true);
  v->TestForUnmatchedBrackets(false);
  A::ReadAdditionalConfiguration(*v);
  A::BalanceTest(*v, "245", Dollars("$aOne [two"));
  A::BalanceTest(*v, "880", Dollars("$aOne (two"));
  A::BalanceTest(*v, "246", Dollars("$aOne, (two"));
  // One of three texts is reported: the open bracket of the 245 falls under a switch that is off,
  // and the 880 is passed over although its parenthesis is open. The message quotes the text in
  // capitals without its punctuation.
  EXPECT_THAT(Errors(*v), ElementsAre("-44 246 0/0 3:5 246 (ONE TWO) contains unbalanced (), [] or {}"));
}

}  // namespace
}  // namespace quillmend::validation
