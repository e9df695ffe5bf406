/*
 * Checks subfield $6, which ties a field to its 880 counterpart, from the syntax of one text up to
 * the pairing of fields in a record. A table feeds single texts to the format test, a second table
 * builds whole records and calls the linkage pass directly, and the last test reaches the same
 * pass through a full validation. Each case gets a new Validator, so neither errors nor occurrence
 * numbers already seen carry over into the next one.
 */
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "validation/check_test_util.h"

namespace quillmend::validation {
namespace {

using ::testing::ElementsAreArray;
using ::testing::IsEmpty;
using run_testing::BuildRecord;
using run_testing::Errors;
using run_testing::Validator;
using C = OrvikCheckAccess;

// The UTF-8 bytes of U+200F, the right-to-left mark, used below where a slash and code would
// otherwise follow the occurrence number.
constexpr std::string_view kRlm = "\xe2\x80\x8f";

// A text can break several rules at once, but a single error is expected, so the order of the
// tests matters. In field 245, "245-1" is both too short and names its own tag, and only the
// length is reported. Reordering the checks would change which message these rows get.
TEST(Subfield6Syntax, EachFaultIsTheFirstTheTextFails) {
  struct Case {
    std::string tag;
    std::string text;
    std::string fault;  // "" when the text passes
  };
  // Length alone can't tell the forms apart: "245-01/Thai" and "245-01/(3/r" both have 11
  // characters, and the parenthesis marks the shorter script code. Text after a complete and valid
  // code is tolerated, so "245-01/(3/rabc" passes, while "245-01/(Qxxxxx", also 14 characters,
  // fails on its length. Script codes are matched with their case: "Thai" passes and "thai"
  // doesn't.
  const std::vector<Case> cases = {
      {"245", "880-01", ""},
      {"880", "245-01/r", ""},
      {"880", "245-01/(3", ""},
      {"880", "245-01/(N/r", ""},
      {"880", "245-01/(3/rabc", ""},
      {"880", "245-01/Thai", ""},
      {"880", "245-01/Cyrl/r", ""},
      {"880", "245-01/Thaz", "880 has improperly-formatted subfield $6 (script code Thaz not recognized)"},
      {"880", "245-01/thai", "880 has improperly-formatted subfield $6 (script code thai not recognized)"},
      {"880", "245-01xThai", "880 has improperly-formatted subfield $6 (slash not in right place)"},
      {"880", "245-01/Thai/x", "880 has improperly-formatted subfield $6 (orientation code x not recognized)"},
      {"880", "245-01/ThaiXr", "880 has improperly-formatted subfield $6 (slash 2 not in right place)"},
      {"245", "880-01/Thai", "245 has improperly-formatted subfield $6 (script code only allowed in 880 fields)"},
      {"245", "880-01/Thai/r",
       "245 has improperly-formatted subfield $6 (script and orientation codes only allowed in 880 fields)"},
      {"245", "880-01/r", "245 has improperly-formatted subfield $6 (directionality code only allowed in 880 fields)"},
      {"880", "245-01xr", "880 has improperly-formatted subfield $6 (slash not in right place)"},
      {"880", "245-01/x", "880 has improperly-formatted subfield $6 (directionality marker not recognized)"},
      {"245", "880-01/(3", "245 has improperly-formatted subfield $6 (script code only allowed in 880 fields)"},
      {"880", "245-01/(Q", "880 has improperly-formatted subfield $6 (script code (Q not recognized)"},
      {"245", "880-01/(3/r",
       "245 has improperly-formatted subfield $6 (script and orientation codes only allowed in 880 fields)"},
      {"880", "245-01x(3/r", "880 has improperly-formatted subfield $6 (slash 1 not in right place)"},
      {"880", "245-01/(3xr", "880 has improperly-formatted subfield $6 (slash 2 not in right place)"},
      {"880", "245-01/(3/x", "880 has improperly-formatted subfield $6 (orientation code x not recognized)"},
      {"880", "245-01/(Qxxxxx", "880 has improperly-formatted subfield $6 (length not correct)"},
      {"245", "245-1", "245 has improperly-formatted subfield $6 (length not correct)"},
      {"245", "880001", "245 has improperly-formatted subfield $6 (no hyphen)"},
      {"245", "8800-1", "245 has improperly-formatted subfield $6 (hyphen not in right place)"},
      {"245", "88a-01", "245 has improperly-formatted subfield $6 (tag must be numeric)"},
      {"245", "880-0a", "245 has improperly-formatted subfield $6 (sequence number must be numeric)"},
      {"880", "880-01", "880 has nonsensical tag in subfield $6"},
      {"245", "245-01", "245 has nonsensical tag in subfield $6"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tag + " " + c.text);
    Validator v;
    // The result must agree with the log: true when nothing was reported, false when one error
    // was. The numbers 4 and 7 and the text "fix" are passed only to be found again in that error,
    // as "4:7" and after the bar.
    EXPECT_EQ(v->MVMRTS6_GeneralFormatTests(c.tag, c.text, 4, 7, "fix"), c.fault.empty());
    if (c.fault.empty()) {
      EXPECT_THAT(Errors(*v), IsEmpty());
    } else {
      EXPECT_THAT(Errors(*v), ElementsAreArray({"-53 " + c.tag + " 0/0 4:7 " + c.fault + " | fix"}));
    }
  }
  // A directional mark after the occurrence number is one of UTF-8's; in a
  // record held in MARC-8 the marks are empty and the slash is missing.
  Validator v;
  // The same text is tested twice on one validator, with only the output character set changed in
  // between.
  v->CharacterSetOut("U");
  EXPECT_TRUE(v->MVMRTS6_GeneralFormatTests("880", "245-01" + std::string(kRlm), 5, 9, ""));
  v->CharacterSetOut("M");
  EXPECT_FALSE(v->MVMRTS6_GeneralFormatTests("880", "245-01" + std::string(kRlm), 5, 9, ""));
  // Errors add up over both calls, so finding exactly one shows that the UTF-8 call logged
  // nothing. With an empty correction the error ends without a bar.
  EXPECT_THAT(Errors(*v),
              ElementsAreArray({"-53 880 0/0 5:9 880 has improperly-formatted subfield $6 (slash not in right place)"}));
}

// A field and its 880 match when each names the other's tag and both carry the same occurrence
// number: 245 with "880-01" belongs to 880 with "245-01". The numbers needn't rise through the
// record, but an 880 that repeats a pair already matched is reported. Number 00 is accepted in an
// 880 as having no partner, whereas in another field it is a format fault.
TEST(Subfield6Linkage, PartnersOccurrencesAndIndicators) {
  struct Case {
    std::vector<std::string> fields;
    std::vector<std::string> errors;
  };
  // Indicators are compared by the rules of the linked tag, not simply for equality. An 880 with
  // second indicator 4 is accepted for a 650 with 0, but 7 is not; 700 tolerates a different first
  // indicator, but 245 doesn't. Where one record yields both kinds of error, the 880 without a
  // match is listed before the field whose 880 is missing, and the comparison below depends on
  // that order.
  const std::vector<Case> cases = {
      {{"245 10 $aTitle"}, {}},
      {{"245 10 $6880-01$aT", "880 14 $6245-01$aT"}, {}},
      {{"650  0 $6880-02$aS", "880  4 $6650-02$aS"}, {}},
      {{"650  0 $6880-02$aS", "880  7 $6650-02$aS"},
       {"880 880 indicators (650-02) don't match corresponding field"}},
      {{"245 10 $6880-01$aT", "880 00 $6245-01$aT"}, {"880 880 indicators (245-01) don't match corresponding field"}},
      {{"700 1  $6880-03$aN", "880 0  $6700-03$aN"}, {}},
      {{"500    $6880-04$aN", "880 1  $6500-04$aN"}, {"880 880 indicators (500-04) don't match corresponding field"}},
      {{"100 1  $6880-02$aN", "245 10 $6880-01$aT", "880 1  $6100-02$aN", "880 10 $6245-01$aT"}, {}},
      {{"245 10 $6880-01$aT", "246 1  $6880-01$aU", "880 10 $6245-01$aT"},
       {"246 246 contains '880-1'; already used once"}},
      {{"245 10 $6880-01$aT", "880 10 $6245-01$aT", "880 10 $6245-01$aT"},
       {"880 880 subfield $6 (245-01) doesn't match corresponding field information"}},
      {{"245 10 $6880-01$aT", "880 10 $6246-01$aT"},
       {"880 880 subfield $6 (246-01) doesn't match corresponding field information",
        }},
      {{"245 10 $6880-01$aT", "880 10 $6245-02$aT"},
       {"880 880 subfield $6 (245-02) doesn't match corresponding field information",
        "245 245 subfield $6 refers to non-existent 880 field"}},
      {{"500    $6880-03$aNote"}, {"500 500 subfield $6 refers to non-existent 880 field"}},
      {{"880 10 $6245-00/(3/r$aT"}, {}},
      {{"880 10 $aT"}, {"880 880 has no subfield $6"}},
      {{"245 10 $6880-00$aT"}, {"245 245 has improperly-formatted subfield $6 (no sequential number after hyphen)"}},
      // A field whose $6 is malformed takes no further part.
      {{"245 10 $6880-1$aT", "880 10 $6245-01$aT"},
       {"245 245 has improperly-formatted subfield $6 (length not correct)",
        "880 880 subfield $6 (245-01) doesn't match corresponding field information"}},
      // A malformed $6 of an 880 is said there alone: the field it names
      // has its partner.
      {{"245 10 $6880-01$aT", "880 10 $6245-1$aT"},
       {"880 880 has improperly-formatted subfield $6 (length not correct)"}},
      {{"245 10 $6880-01$aT", "650  0 $6880-02$aS", "880 10 $6245-01/Qwer$aT", "880  0 $6650-02/(Q$aS"},
       {"880 880 has improperly-formatted subfield $6 (script code Qwer not recognized)",
        "880 880 has improperly-formatted subfield $6 (script code (Q not recognized)"}},
      {{"245 10 $6880-01$aT", "880 10 $6246-1$aT"},
       {"880 880 has improperly-formatted subfield $6 (length not correct)",
        "245 245 subfield $6 refers to non-existent 880 field"}},
      {{"245 10 $6880-01$aT", "880 10 $6245-01/Thai$aT"}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fields.front());
    Validator v;
    // The rules are empty, so the errors carry 5:9, the values used when no Subfield6Error key is
    // given.
    v.LoadRules("");
    std::vector<std::string> lines = {"001 1"};
    lines.insert(lines.end(), c.fields.begin(), c.fields.end());
    v->MarcRecordIn(BuildRecord(lines));
    C::Subfield6(*v);
    std::vector<std::string> expected;
    // An expected entry starts with the tag the error is logged under, then a blank, then the
    // message. "880 880 has no subfield $6" becomes "-53 880 0/0 5:9 880 has no subfield $6": the
    // first three characters go into the prefix, and the text from offset 4 follows it.
    for (const std::string& e : c.errors) expected.push_back("-53 " + e.substr(0, 3) + " 0/0 5:9 " + e.substr(4));
    EXPECT_THAT(Errors(*v), ElementsAreArray(expected));
  }
}

// Uses an authority record, marked by z in leader position 6, to show that linkage isn't limited
// to bibliographic ones. The Subfield6Error key replaces 5:9 with 3:4 in the error.
TEST(Subfield6Linkage, RunsInEveryValidationOfEveryKind) {
  Validator v;
  v.LoadRules("[BuiltInErrors]\nSubfield6Error=3:4\n");
  // The whole validation runs here and the match below allows no other error, so the 001, 008 and
  // 100 must satisfy every other check that applies. Changing this record can bring in errors that
  // have nothing to do with $6.
  v->MarcRecordIn(BuildRecord({"001 1", "008 900101n| azannaabn          |a aaa      ", "100 1  $6880-01$aN"},
                              "00000nz  a2200000n  4500"));
  v->ValidateMarcRecord();
  EXPECT_THAT(Errors(*v), ElementsAreArray({"-53 100 0/0 3:4 100 subfield $6 refers to non-existent 880 field"}));
}

}  // namespace
}  // namespace quillmend::validation
