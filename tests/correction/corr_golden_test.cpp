// The golden scenarios: a definition (tests/data/correction/NAME.ini), the
// records before in exchange format (NAME.mrc) and, in NAME.out, what the
// apply_correction tool reports for them: each record before, its result
// code, the change log and the record after.
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "apply_correction/apply_correction.h"
#include "correction/corr_test_util.h"
#include "support/scratch_folder.h"

namespace quillmend::correction {
namespace {

// The parameter is a scenario's base name, without folder or extension; the test body builds the
// names of its three files from it.
class Golden : public ::testing::TestWithParam<const char*> {};

TEST_P(Golden, ReportMatches) {
  const std::string base = std::string(QM_TEST_DATA_DIR) + "/correction/" + GetParam();
  const std::string name = GetParam();
  // Declared before the engine, so it is destroyed after it: the engine is built from this
  // folder's context.
  testing::SettingsFolder folder;
  MarcCorrClassUtf8 engine(folder.context());
  tools::PlaceNameAnswers answers;
  std::string error;
  // The definition has to load first, because the record file is then read in the character set
  // the engine reports. This call takes the text of the definition, while ReadRecordFile takes a
  // path.
  ASSERT_TRUE(tools::LoadDefinition(testing::ScenarioFile(name + ".ini"), engine, answers, error)) << error;
  std::vector<tools::InputRecord> records;
  ASSERT_TRUE(tools::ReadRecordFile(base + ".mrc", engine.CharacterSet(), records, error)) << error;
  // A read can succeed and still yield no records, and the scenario would then exercise nothing.
  ASSERT_FALSE(records.empty());
  std::ostringstream report;
  tools::ApplyToRecords(engine, records, answers, report);
  // The whole report is compared as one string, so a changed blank or line order fails the
  // scenario too.
  const std::string expected = testing::ScenarioFile(name + ".out");
  EXPECT_EQ(report.str(), expected);
}

// A scenario runs only if its name is listed here; adding the data files alone does not run it.
INSTANTIATE_TEST_SUITE_P(Scenarios, Golden,
                         ::testing::Values("personal_name_with_dates", "corporate_name", "subject_subdivisions",
                                           "geographic_subdivisions_after", "indirect_form_asked",
                                           "direct_form_asked", "floating_subdivisions", "name_title",
                                           "series_traced_and_recaptioned", "deletion_with_880_partner",
                                           "vernacular_data", "linked_880_needs_review",
                                           "identifiers_subject_heading", "identifiers_name_heading",
                                           "identifiers_subdivision", "identifiers_revised_in_place",
                                           "precomposed_definition_880", "name_gains_closing_date_880",
                                           "traced_series_880", "mislabelled_record_passed_over",
                                           "place_name_each_thesaurus", "subdivision_880_partner",
                                           "series_statement_numbering", "write_back_subject",
                                           "write_back_name_title", "write_back_marc8_880"));

// The tool reads what the application's retrieval would hand over: a
// MARCXML record element becomes a record, and what the file reader said of
// each record is shown with it.
TEST(ApplyCorrectionInput, MarcXmlRecordsAreChangedAndReaderReportsShown) {
  struct Case {
    std::string what;
    std::string file;
    // Each entry is matched as the beginning of a report line, so it may leave out the rest of
    // that line.
    std::vector<std::string> lines;  // in the report, in this order
  };
  // This record is 104 bytes long: 24 of leader, 37 of directory with its terminator, 42 of field
  // data and the record terminator. A second copy appended to it therefore starts at byte 104, the
  // offset the reader's message gives; its first 60 bytes end just before the directory's
  // terminator.
  const std::string record = testing::BuildRecord({"001 ocm00000042", "245 10 $aCats.", "650  0 $aCats$xBehavior."});
  const std::vector<Case> cases = {
      {"MARCXML",
       "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
       "<collection xmlns=\"http://www.loc.gov/MARC21/slim\"><record>"
       "<leader>00000nam a2200000 a 4500</leader><controlfield tag=\"001\">ocm00000042</controlfield>"
       "<datafield tag=\"650\" ind1=\" \" ind2=\"0\"><subfield code=\"a\">Cats</subfield>"
       "<subfield code=\"x\">Behavior.</subfield></datafield></record></collection>\n",
       {"record 1", "  650  0 $aCats$xBehavior.", "result 0", "  650  0 $aFelines$xBehavior."}},
      {"a record cut short",
       record + record.substr(0, 60),
       {"record 1", "result 0", "end of file", "  read: Byte 104: record of stated length 104 cut short"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test_support::ScratchFolder scratch("apply");
    const std::string path = scratch.path() + "/records";
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // it is read below. Binary mode keeps byte offsets the same on each platform.
    std::ofstream(path, std::ios::binary) << c.file;
    testing::SettingsFolder folder;
    MarcCorrClassUtf8 engine(folder.context());
    tools::PlaceNameAnswers answers;
    std::string error;
    ASSERT_TRUE(tools::LoadDefinition("[Definition]\nCharacterSet=U\nOldTag=150\nOldIndicators=\"  \"\n"
                                      "OldField=$aCats\nNewTag=150\nNewIndicators=\"  \"\nNewField=$aFelines\n",
                                      engine, answers, error))
        << error;
    std::vector<tools::InputRecord> records;
    // Reading must succeed for the cut-short record as well: the damage is expected in the report,
    // not as a failed read.
    ASSERT_TRUE(tools::ReadRecordFile(path, engine.CharacterSet(), records, error)) << error;
    std::ostringstream report;
    tools::ApplyToRecords(engine, records, answers, report);
    // The added line break lets the first report line be found by the same search as the others,
    // which looks for a break followed by the text.
    const std::string text = "\n" + report.str();
    SCOPED_TRACE(text);
    std::size_t at = 0;
    for (const std::string& line : c.lines) {
      const std::size_t found = text.find("\n" + line, at);
      ASSERT_NE(found, std::string::npos) << line;
      // Stepping past the break just matched makes the next entry match a later line, which
      // enforces the order and keeps one line from serving two entries.
      at = found + 1;
    }
  }
}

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
      {"[Definition]\nHeadingControlNumber=n2002032432$1http://x\n",
       "Invalid value for HeadingControlNumber property: it holds a subfield delimiter at octet 12: a control "
       "number is the text of one subfield"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ini);
    testing::SettingsFolder folder;
    // A new engine for each case, so nothing set before one refusal can affect the next.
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
  // Covers CRLF line ends, blanks around the equals sign and after a value, and a comment line. A
  // single dollar sign becomes the subfield delimiter, in keys as well as values, and a doubled
  // one stays a literal dollar.
  ASSERT_TRUE(tools::LoadDefinition("[Definition]\r\nOldIndicators=\"  \"\r\nOldField = $aPrice $$5$xHistory \r\n"
                                    "; a comment\r\n[DirectForms]\r\nFrance$Paris=Paris (France)\r\n",
                                    engine, answers, error))
      << error;
  EXPECT_EQ(engine.OldIndicators(), "  ");
  // The literal is split after the delimiter because a hex escape takes in every hex digit that
  // follows, and the "a" would become part of it.
  EXPECT_EQ(engine.OldField(), "\x1f" "aPrice $5\x1fxHistory");
  EXPECT_EQ(answers.direct_forms.at("France\x1fParis"), "Paris (France)");
}

}  // namespace
}  // namespace quillmend::correction
