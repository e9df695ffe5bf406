// The golden scenarios: a definition (tests/data/correction/NAME.ini), the
// records before in exchange format (NAME.mrc) and, in NAME.out, what the
// apply_correction tool reports for them: each record before, its result
// code, the change log and the record after.
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "apply_correction/apply_correction.h"
#include "correction/corr_test_util.h"
#include "marc/utf8_marc_file.h"

namespace quillmend::correction {
namespace {

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

class Golden : public ::testing::TestWithParam<const char*> {};

TEST_P(Golden, ReportMatches) {
  const std::string base = std::string(QM_TEST_DATA_DIR) + "/correction/" + GetParam();
  testing::SettingsFolder folder;
  MarcCorrClassUtf8 engine(folder.context());
  tools::PlaceNameAnswers answers;
  std::string error;
  ASSERT_TRUE(tools::LoadDefinition(ReadFile(base + ".ini"), engine, answers, error)) << error;
  marc::Utf8MarcFileClass file;
  file.OpenFile(base + ".mrc");
  std::vector<std::string> records;
  std::string record;
  while (file.ReadNextRecord(record)) records.push_back(record);
  ASSERT_FALSE(records.empty());
  std::ostringstream report;
  tools::ApplyToRecords(engine, records, answers, report);
  const std::string expected = ReadFile(base + ".out");
  EXPECT_EQ(report.str(), expected);
}

INSTANTIATE_TEST_SUITE_P(Scenarios, Golden,
                         ::testing::Values("personal_name_with_dates", "corporate_name", "subject_subdivisions",
                                           "geographic_subdivisions_after", "indirect_form_asked",
                                           "direct_form_asked", "floating_subdivisions", "name_title",
                                           "series_traced_and_recaptioned", "deletion_with_880_partner",
                                           "vernacular_data", "linked_880_needs_review",
                                           "identifiers_subject_heading", "identifiers_name_heading",
                                           "identifiers_subdivision", "precomposed_definition_880",
                                           "name_gains_closing_date_880", "traced_series_880"));

TEST(ApplyCorrectionDefinition, RefusalsNameTheLine) {
  struct Case {
    const char* ini;
    const char* error;
  };
  const std::vector<Case> cases = {
      {"[Definition]\nOldTag=65\n", "Invalid value for OldTag property (65); length not 3"},
      {"[Definition]\nOldTags=650\n", "line 2 (OldTags): no such property"},
      {"[Definition]\nSubjectsOnly=maybe\n", "line 2 (SubjectsOnly): not a switch value (1 or 0, True or False)"},
      {"OldTag=650\n", "line 1: not a key=value line of a section"},
      {"[Definition\n", "line 1: a section name must end with \"]\""},
      {"[Extension.1]\nTag=650\nIndicators=\" 0\"\nField=Cats\n",
       "Invalid value for Field in AddMultipleExtension: must begin with delimiter"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ini);
    testing::SettingsFolder folder;
    MarcCorrClassUtf8 engine(folder.context());
    tools::PlaceNameAnswers answers;
    std::string error;
    EXPECT_FALSE(tools::LoadDefinition(c.ini, engine, answers, error));
    EXPECT_EQ(error, c.error);
  }
}

TEST(ApplyCorrectionDefinition, ValuesKeepQuotedBlanksAndDollars) {
  testing::SettingsFolder folder;
  MarcCorrClassUtf8 engine(folder.context());
  tools::PlaceNameAnswers answers;
  std::string error;
  ASSERT_TRUE(tools::LoadDefinition("[Definition]\r\nOldIndicators=\"  \"\r\nOldField = $aPrice $$5$xHistory \r\n"
                                    "; a comment\r\n[DirectForms]\r\nFrance$Paris=Paris (France)\r\n",
                                    engine, answers, error))
      << error;
  EXPECT_EQ(engine.OldIndicators(), "  ");
  EXPECT_EQ(engine.OldField(), "\x1f" "aPrice $5\x1fxHistory");
  EXPECT_EQ(answers.direct_forms.at("France\x1fParis"), "Paris (France)");
}

}  // namespace
}  // namespace quillmend::correction
