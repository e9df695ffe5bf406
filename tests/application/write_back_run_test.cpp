// Through the program, on both engines: a write-back changes only what the
// request changes. The catalogue after a production run, and Changed.mrc
// after a test-mode run, hold each record as retrieved but for the field
// the request changed; Details gives that field as the catalogue held it
// and says nothing else was written, but a MARC-8 record's translation.
#include <gtest/gtest.h>

#include <sstream>

#include "apply_correction/apply_correction.h"
#include "correction/marc_corr_class_utf8.h"
#include "correction/write_back.h"
#include "marc/utf8_marc_record.h"
#include "run_test_support.h"

namespace quillmend::application {
namespace {

using ilsreader::testing::Engine;
using ilsreader::testing::EngineName;
using testing::CatalogueProgram;

std::string Fixture(const std::string& name) {
  return testing::ReadFile(std::string(QM_TEST_DATA_DIR) + "/correction/" + name);
}

// Each field of an exchange-format record (tag, blank, data) but the 005,
// which the catalogue sets at each write-back.
std::vector<std::string> FieldsOf(std::string_view record) {
  std::vector<std::string> fields;
  for (const marc::ExchangeField& f : marc::ExchangeFields(record))
    if (f.tag != "005") fields.push_back(std::string(f.tag) + " " + std::string(f.data));
  return fields;
}

// The records of a file of records end to end, by their 001.
std::map<std::string, std::string> RecordsOf(const std::string& file) {
  std::map<std::string, std::string> records;
  for (std::size_t at = 0; at + 5 <= file.size();) {
    const std::string record = file.substr(at, std::stoul(file.substr(at, 5)));
    records[FieldsOf(record).at(0).substr(4)] = record;
    at += record.size();
  }
  return records;
}

// The lines of record `id`'s entry in Details.txt.
std::vector<std::string> EntryOf(const std::vector<std::string>& details, std::int64_t id) {
  std::vector<std::string> entry;
  bool in_entry = false;
  for (const std::string& line : details) {
    if (line.starts_with("Vuzoder ")) in_entry = line.starts_with("Vuzoder " + std::to_string(id) + " ");
    if (in_entry && !line.empty()) entry.push_back(line);
  }
  return entry;
}

// One record of the tests/data/correction/write_back_* scenarios: the
// request of its .ini, and the record's fixture (its 001 its id).
struct Scenario {
  const char* name;
  const char* fixture;
  std::int64_t id;
  const char* changed_tag;
  std::vector<std::string> also_written;  // of its Details entry
};

CorrectionRequest RequestOf(const std::string& old_tag, const std::string& old_field, const std::string& new_field) {
  CorrectionRequest r = testing::CatsRequest();
  r.OldTag = r.NewTag = old_tag;
  r.OldIndicators = r.NewIndicators = old_tag == "100" ? "1 " : "  ";
  r.OldField = old_field;
  r.NewField = new_field;
  return r;
}

class WriteBackRun : public ::testing::TestWithParam<Engine> {
 protected:
  void SetUp() override {
    p_ = std::make_unique<CatalogueProgram>(GetParam());
    if (!p_->Available()) GTEST_SKIP() << EngineName(GetParam()) << " is not available";
    for (const char* fixture : {"write_back_subject.mrc", "write_back_marc8_880.mrc"}) {
      const std::string record = Fixture(fixture);
      p_->Store(std::stoll(FieldsOf(record)[0].substr(4)), record);
    }
    p_->Index();
  }

  // What apply_correction --out writes for `record` under the definition
  // of `ini`: the record as the program hands it on.
  std::string HandedOn(const std::string& ini, const std::string& record) {
    correction::MarcCorrClassUtf8 engine;
    tools::PlaceNameAnswers answers;
    std::string error;
    EXPECT_TRUE(tools::LoadDefinition(Fixture(ini), engine, answers, error)) << error;
    tools::InputRecord input;
    input.text = record;
    std::ostringstream report;
    std::string written;
    tools::ApplyToRecords(engine, {input}, answers, report, &written);
    return written;
  }

  // Runs `request` in either mode and checks each of `scenarios` as the
  // catalogue and the reports give it after.
  void RunAndCheck(bool production, const CorrectionRequest& request, const char* ini,
                   const std::vector<Scenario>& scenarios) {
    std::map<std::int64_t, std::string> before;
    for (const Scenario& s : scenarios) before[s.id] = p_->ReadRecord(s.id);
    p_->WriteSettings(production);
    p_->Queue(request);
    ASSERT_EQ(p_->Run(), 0) << ::testing::PrintToString(p_->ui.boxes);
    const std::map<std::string, std::string> handed_on = RecordsOf(p_->Report("Changed.mrc"));
    const std::vector<std::string> details = p_->ReportLines("Details.txt");
    marc::Utf8MarcRecordClass display;
    for (const Scenario& s : scenarios) {
      SCOPED_TRACE(s.name);
      const std::string& retrieved = before.at(s.id);
      const std::string expected = HandedOn(ini, retrieved);
      // The catalogue takes, or would take, what apply_correction hands on.
      const std::string written = production ? p_->ReadRecord(s.id) : handed_on.at(std::to_string(s.id));
      EXPECT_EQ(FieldsOf(written), FieldsOf(expected));
      if (!production) {
        EXPECT_EQ(written, expected);
      }
      // Of a UTF-8 record, every field but the one the request changed
      // holds the catalogue's own octets.
      const std::vector<std::string> was = FieldsOf(retrieved), is = FieldsOf(written);
      if (std::string_view(s.fixture) != "write_back_marc8_880.mrc") {
        ASSERT_EQ(was.size(), is.size());
        for (std::size_t i = 0; i < was.size(); ++i) {
          if (!was[i].starts_with(s.changed_tag)) {
            EXPECT_EQ(is[i], was[i]);
          }
        }
      }
      const std::vector<std::string> entry = EntryOf(details, s.id);
      std::vector<std::string> changed, to, also;
      for (const std::string& line : entry) {
        if (line.starts_with("    Changed ")) changed.push_back(line);
        if (line.starts_with("         To ") && !changed.empty()) to.push_back(line);
        if (line.starts_with("  also written: ")) also.push_back(line.substr(16));
      }
      ASSERT_EQ(changed.size(), 1u) << ::testing::PrintToString(entry);
      EXPECT_EQ(to.size(), 1u) << ::testing::PrintToString(entry);
      EXPECT_EQ(also, s.also_written) << ::testing::PrintToString(entry);
      // The field before as the catalogue held it, in its own set's display.
      const auto held = std::find_if(was.begin(), was.end(), [&](const std::string& f) { return f.starts_with(s.changed_tag); });
      ASSERT_NE(held, was.end());
      display.CharacterSetIn(retrieved[9] == 'a' ? "U" : "M");
      display.CharacterSetOut(retrieved[9] == 'a' ? "U" : "M");
      EXPECT_EQ(changed[0], "    Changed " + held->substr(0, 3) + ":" + held->substr(4, 2) + ": " +
                                display.Marc2HexDisplay(held->substr(6)));
    }
  }

  std::unique_ptr<CatalogueProgram> p_;
};

const std::vector<Scenario> kSubjectScenarios = {
    {"a composed record", "write_back_subject.mrc", 61234567, "650", {}},
    {"a MARC-8 record with EACC and Hebrew 880s", "write_back_marc8_880.mrc", 61234568, "650",
     {std::string(correction::kTranslatedIntoUtf8)}},
};

TEST_P(WriteBackRun, AProductionRunWritesBackOnlyWhatTheRequestChanged) {
  RunAndCheck(true, RequestOf("150", "\x1f" "aRailroads", "\x1f" "aRailways"), "write_back_subject.ini",
              kSubjectScenarios);
  // Again on the record as the first request left it: a name request on
  // its name-title.
  RunAndCheck(true,
              RequestOf("100", "\x1f" "aSkovoroda, Hryhori\xc4\xad,\x1f" "d1722-1794",
                        "\x1f" "aSkovoroda, Hryhori\xc4\xad Savych,\x1f" "d1722-1794"),
              "write_back_name_title.ini", {{"a name-title", "write_back_subject.mrc", 61234567, "700", {}}});
}

TEST_P(WriteBackRun, ATestModeRunReportsTheRecordsAsProductionWouldWriteThem) {
  if (GetParam() != Engine::kSqlite) GTEST_SKIP() << "test mode reads the catalogue alike on every engine";
  RunAndCheck(false, RequestOf("150", "\x1f" "aRailroads", "\x1f" "aRailways"), "write_back_subject.ini",
              kSubjectScenarios);
}

INSTANTIATE_TEST_SUITE_P(Engines, WriteBackRun, ::testing::Values(Engine::kSqlite, Engine::kPostgres),
                         [](const auto& info) { return EngineName(info.param); });

}  // namespace
}  // namespace quillmend::application
