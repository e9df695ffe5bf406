// Validation as the batch application uses it, over the generated MARC 21
// tables (data/): the folders set, a changed record handed in, the force
// rules applied, and the corrected record taken back.
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "validation/validation_run_test_util.h"
#include "validation/validator_test_util.h"

namespace quillmend::validation {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using run_testing::BuildRecord;
using run_testing::Changes;
using run_testing::Errors;
using run_testing::WriteFile;

// The positions are zero-based, so 008/35-37 is the language code. The 5:5 of a rule is the
// severity used when it is reported as an error; an applied correction is listed at 1:1 instead.
constexpr std::string_view kForceRules =
    "[ForceRules]\n"
    "1=BDFMPSU 008 F 008/35-37=eng 5:5 Language not English\n"
    "2=BDFMPSU 245 AND 100 F 245:1=1 5:5 Title added entry\n"
    "3=BDFMPSU 650 F 650/x=History//History_and_criticism 5:5 Subdivision\n";

const std::string k008 = "900101s1990    xxu           000 0 fre d";

// The record breaks each of the three rules once: its 008 has "fre" at 35, its 245 has first
// indicator 0 beside a 100, and its 650 has $x History.
std::string Record() {
  return BuildRecord({"001 1001", "008 " + k008, "040    $aDLC$cDLC", "100 1  $aSmith, John.", "245 00 $aThe title.",
                      "650  0 $aFishes$xHistory"});
}

class Scenario : public ::testing::Test {
 protected:
  Scenario() : tables_(t_.scratch.path()), o_(t_.context) {
    WriteFile(tables_.configuration + "bibvalid.cfg", kForceRules);
    // As the application sets the object up for a correction run.
    o_.MakeNoChange(false);
    tables_.PointAt(o_);
    o_.SupplementaryBibConfigFile("");
  }
  // The scratch folder and context must be declared first, because the two members below are
  // constructed from them and destroyed before them.
  testing_util::TestContext t_;
  testing_util::GeneratedTables tables_;
  OrvikClassUtf8 o_;
};

TEST_F(Scenario, ForceRulesCorrectTheRecordTheApplicationTakesBack) {
  o_.MarcRecordIn(Record());
  o_.ValidateMarcRecord("");
  o_.MakeNoChange(false);
  ASSERT_TRUE(o_.MarcRecordModified());
  EXPECT_THAT(Errors(o_), IsEmpty());
  // The message counts positions from one, so offset 35 reads as "Position 36". Three language
  // characters are covered by the one change.
  EXPECT_THAT(Changes(o_), ElementsAre("1 008 35/3 1:1 Position 36 in 008 field changed",
                                       "2 245 0/0 1:1 Indicator 1 in 245 field changed to '1'",
                                       "3 650 0/0 1:1 Subfield $x  text in 650 field changed to 'History and criticism'"));
  // A second record object parses the output, so the fields checked are those in the record handed
  // back and not the validator's working state.
  marc::Utf8MarcRecordClass out(t_.context);
  out.MarcRecordIn(o_.MarcRecordOut());
  ASSERT_TRUE(out.FldFindFirst("008"));
  EXPECT_EQ(out.FldText(), "900101s1990    xxu           000 0 eng d");
  ASSERT_TRUE(out.FldFindFirst("245"));
  EXPECT_EQ(out.FldInd(), "10");
  ASSERT_TRUE(out.FldFindFirst("650"));
  // The literal is split after the delimiter because "a" is a hexadecimal digit and would
  // otherwise be read as part of the \x1f escape.
  EXPECT_EQ(out.FldText(), "\x1f" "aFishes\x1fxHistory and criticism");
}

TEST_F(Scenario, WithMakeNoChangeTheSameRulesGiveErrorsOnly) {
  o_.MakeNoChange(true);
  o_.MarcRecordIn(Record());
  EXPECT_FALSE(o_.ValidateMarcRecord(""));
  EXPECT_THAT(Changes(o_), IsEmpty());
  // The same three rules now give the rule's own text and severity, with 0/0 even for the 008, and
  // the record comes back unchanged.
  EXPECT_THAT(Errors(o_), ElementsAre("1 008 0/0 5:5 Language not English", "2 245 0/0 5:5 Title added entry",
                                      "3 650 0/0 5:5 Subdivision"));
  EXPECT_EQ(o_.MarcRecordOut(), Record());
}

TEST_F(Scenario, BadCodesAndIndicatorsAgainstTheGeneratedTables) {
  // Emptying the rule file keeps the force rules from adding messages of their own to the table
  // checks.
  WriteFile(tables_.configuration + "bibvalid.cfg", "");
  o_.ConfigurationFilePath(tables_.configuration);
  o_.TestFixedFields(true);
  o_.TestLeader(true);
  o_.Test008(true);
  o_.TestVariableFields(true);
  o_.TestIndicators(true);
  o_.TestSubfields(true);
  // Three faults are planted: "x" at 008/06, first indicator 5 in the 245, and $9 in the 650.
  o_.MarcRecordIn(BuildRecord({"001 1001", "008 900101x1990    xxu           000 0 eng d", "040    $aDLC$cDLC",
                               "245 50 $aThe title.",
                               "650  0 $aFishes$9nine"}));
  o_.ValidateMarcRecord();
  const std::vector<std::string> errors = Errors(o_);
  // Contains and HasSubstr leave room for further errors and for more text after the code.
  EXPECT_THAT(errors, Contains(HasSubstr("-2 008 6/1 1:3 Undefined code (x)")));
  EXPECT_THAT(errors, Contains("-7 245 0/0 9:9 First indicator (5) in 245 field not defined"));
  EXPECT_THAT(errors, Contains("-8 650 0/0 9:9 Subfield $9 in 650 field not defined"));
}

}  // namespace
}  // namespace quillmend::validation
