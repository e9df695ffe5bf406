// Correction runs that validate: the validator's force rules applied to the
// records the run writes back, over the generated MARC 21 tables, and the
// supplementary rule file a request may name.
#include <filesystem>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "application/correction_run.h"
#include "run_test_support.h"

namespace quillmend::application {
namespace {

using ::testing::Contains;
using ::testing::HasSubstr;
using batchcat::testing::BibRecord;
using ilsreader::testing::Engine;
using testing::CatalogueProgram;
using testing::CatsRequest;
using testing::Subject;

// The 245's indicators in a stored record.
std::string Indicators245(const std::string& record) {
  marc::Utf8MarcRecordClass r;
  r.MarcRecordIn(record);
  return r.FldFindFirst("245") ? r.FldInd() : std::string();
}

class ValidationRun : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!p_.Available()) GTEST_SKIP() << "SQLite is not available";
    p_.Store(1001, BibRecord("1001", {{"245", "00$aOn cats."}, Subject(" 0$aCats$xBehavior.")}));
    p_.Store(1003, BibRecord("1003", {{"245", "00$aTherapy."}, Subject(" 0$aCats$xBehavior therapy.")}));
    p_.Index();
    namespace fs = std::filesystem;
    const fs::path data = QM_REPO_DATA_DIR;
    tables_ = p_.scratch.Folder("tables");
    rules_ = p_.scratch.Folder("rules");
    fs::copy(data / "ils", tables_, fs::copy_options::recursive);
    fs::copy(data / "validation", rules_, fs::copy_options::recursive);
    testing::WriteFile(rules_ + "bibvalid.cfg", "[ForceRules]\r\n1=BDFMPSU 245 F 245:1=1 {1:1 Title added entry}\r\n");
  }
  std::string Folders() const {
    return "ValidationRulesPath=" + rules_ + "\r\nCompressedTagTablepath=" + p_.scratch.Folder("cache") +
           "\r\nVuzoderTagTablePath=" + tables_ + "tables/\r\n";
  }

  CatalogueProgram p_{Engine::kSqlite};
  std::string tables_, rules_;
};

TEST_F(ValidationRun, ChangedRecordsAreWrittenAsTheValidatorCorrectedThem) {
  p_.WriteSettings(true, Folders(), 1);
  p_.Queue(CatsRequest());
  ASSERT_EQ(p_.Run(), 0) << ::testing::PrintToString(p_.ui.boxes);
  const std::string written = p_.ReadRecord(1001);
  EXPECT_NE(written.find("\x1FxPsychology."), std::string::npos);
  EXPECT_EQ(Indicators245(written), "10");
  // A record the correction leaves is not validated under scheme 1.
  EXPECT_EQ(Indicators245(p_.ReadRecord(1003)), "00");
}

TEST_F(ValidationRun, SchemeZeroAlsoWritesWhatValidationAloneChanged) {
  p_.WriteSettings(true, Folders(), 0);
  p_.Queue(CatsRequest());
  ASSERT_EQ(p_.Run(), 0) << ::testing::PrintToString(p_.ui.boxes);
  EXPECT_EQ(Indicators245(p_.ReadRecord(1001)), "10");
  EXPECT_EQ(Indicators245(p_.ReadRecord(1003)), "10");
}

// A record whose correction asks for a look at its 880s, changed by
// validation too, is named once in Change880.txt and its changed linked
// field once in Subfield6.txt.
TEST_F(ValidationRun, ARecordChangedByValidationTooIsListedOnceForItsLinkedFields) {
  p_.Store(1004, BibRecord("1004", {{"245", "00$aLinked."}, Subject(" 0$6880-01$aCats$xBehavior.")}));
  p_.Index();
  p_.WriteSettings(true, Folders(), 1);
  p_.Queue(CatsRequest());
  ASSERT_EQ(p_.Run(), 0) << ::testing::PrintToString(p_.ui.boxes);
  EXPECT_EQ(Indicators245(p_.ReadRecord(1004)), "10");
  EXPECT_EQ(p_.ReportLines("Change880.txt"), std::vector<std::string>{"1004"});
  EXPECT_EQ(p_.ReportLines("Subfield6.txt"),
            std::vector<std::string>{"1004 650: 0: |6880-01|aCats|xPsychology."});
}

// What the validator changes goes back as it changed it, its untouched
// subfields and every other field as the catalogue held them: a field whose
// indicators a force rule sets keeps its text's own octets (an em dash the
// load folds). A dissertation note goes back re-cast only where the
// validator says it re-cast it: of a record the request left, which it
// sees as the catalogue holds it; the engine's record it sees re-cast by
// the engine's write already, as the catalogue never gets it.
TEST_F(ValidationRun, WhatTheValidatorChangesGoesBackAndTheRestAsTheCatalogueHeldIt) {
  const std::string title = " \x1f" "aOn cats \xe2\x80\x94 a study.";
  const std::string note = "  \x1f" "aThesis (Ph. D.)--Columbia University, 2015.";
  const std::string k008 = "850101s1985    xxu           000 0 eng d";
  for (const auto& [id, heading] : {std::pair{1004, "Behavior."}, {1005, "Behavior therapy."}})
    p_.Store(id, ilsreader::testing::MakeRecord('a', {{"001", std::to_string(id)}, {"008", k008}, {"245", "0" + title},
                                                      {"502", note}, {"650", " 0\x1f" "aCats\x1fx" + std::string(heading)}}));
  p_.Index();
  p_.WriteSettings(true, Folders(), 0);
  p_.Queue(CatsRequest());
  ASSERT_EQ(p_.Run(), 0) << ::testing::PrintToString(p_.ui.boxes);
  const auto fields = [&](std::int64_t id) {
    const std::string record = p_.ReadRecord(id);
    std::map<std::string, std::string> written;
    for (const marc::ExchangeField& f : marc::ExchangeFields(record)) written[std::string(f.tag)] = std::string(f.data);
    return written;
  };
  EXPECT_EQ(fields(1004)["245"], "1" + title);
  EXPECT_EQ(fields(1004)["502"], note);
  EXPECT_EQ(fields(1004)["650"], " 0\x1f" "aCats\x1fxPsychology.");
  EXPECT_EQ(fields(1005)["245"], "1" + title);
  EXPECT_EQ(fields(1005)["502"], "  \x1f" "bPh. D.\x1f" "cColumbia University\x1f" "d2015");
  std::map<std::string, std::vector<std::string>> also_written;
  std::string entry;
  for (const std::string& line : p_.ReportLines("Details.txt")) {
    if (line.starts_with("Vuzoder ")) entry = line.substr(8, 4);
    if (line.starts_with("  also written: ")) also_written[entry].push_back(line.substr(16));
  }
  const std::string title_change = "245:0 : |aOn cats \\&HE2\\&H80\\&H94 a study. -> 245:1 : |aOn cats "
                                   "\\&HE2\\&H80\\&H94 a study.";
  EXPECT_EQ(also_written["1004"], std::vector<std::string>{title_change});
  EXPECT_EQ(also_written["1005"],
            (std::vector<std::string>{title_change, "502:  : |aThesis (Ph. D.)--Columbia University, 2015. -> 502:  : "
                                                    "|bPh. D.|cColumbia University|d2015"}));
}

TEST_F(ValidationRun, ARuleFileOutsideTheRulesFolderRefusesTheRequest) {
  const std::string outside = p_.scratch.Folder("elsewhere") + "extra.cfg";
  testing::WriteFile(outside, "[ForceRules]\r\n2=BDFMPSU 650 F 650:2=7\r\n");
  p_.WriteSettings(true, Folders(), 1);
  CorrectionRequest request = CatsRequest();
  request.SupplementaryValidationFile = outside;
  request.EmailNotification = true;
  p_.Queue(request);
  ASSERT_EQ(p_.Run(), 0);
  EXPECT_THAT(p_.ui.boxes, Contains(HasSubstr("The supplementary rule file " + outside + " lies outside")));
  EXPECT_EQ(testing::FilesIn(p_.queue), std::vector<std::string>{"request.cor.refused"});
  EXPECT_TRUE(p_.notices.sent.empty());
  EXPECT_EQ(Indicators245(p_.ReadRecord(1001)), "00");
  EXPECT_EQ(p_.ReadRecord(1001).find("\x1FxPsychology."), std::string::npos);
}

TEST_F(ValidationRun, ARuleFileThatIsNoFileSetsTheRequestAsideUnopened) {
  // A FIFO would hold the validator in its open for ever.
  ASSERT_EQ(::mkfifo((rules_ + "extra.cfg").c_str(), 0600), 0);
  p_.WriteSettings(true, Folders(), 1);
  CorrectionRequest request = CatsRequest();
  request.SupplementaryValidationFile = "extra.cfg";
  p_.Queue(request);
  ASSERT_EQ(p_.Run(), 0);
  EXPECT_THAT(p_.ui.boxes,
              Contains(HasSubstr("The supplementary rule file extra.cfg cannot be read: it is not a regular file")));
  EXPECT_EQ(testing::FilesIn(p_.queue), std::vector<std::string>{"request.cor.refused"});
  EXPECT_EQ(p_.ReadRecord(1001).find("\x1FxPsychology."), std::string::npos);
}

TEST_F(ValidationRun, AValidationThatFailsLeavesTheRecordAndIsSaidOnce) {
  p_.WriteSettings(true, "ValidationRulesPath=" + rules_ + "\r\nCompressedTagTablepath=" + p_.scratch.Folder("cache") +
                             "\r\nVuzoderTagTablePath=" + p_.scratch.Folder("no-tables") + "\r\n",
                   0);
  p_.Queue(CatsRequest());
  ASSERT_EQ(p_.Run(), 0);
  EXPECT_NE(p_.ReadRecord(1001).find("\x1FxPsychology."), std::string::npos);
  EXPECT_EQ(Indicators245(p_.ReadRecord(1001)), "00");
  int said = 0;
  for (const std::string& r : p_.ui.reports) said += r.find("could not be validated") != std::string::npos;
  EXPECT_EQ(said, 1);
}

TEST(SupplementaryRuleFile, OnlyFilesOfTheRulesFolder) {
  testing::Scratch scratch;
  const std::string rules = scratch.Folder("rules");
  const std::string elsewhere = scratch.Folder("elsewhere");
  std::filesystem::create_symlink(elsewhere, rules + "link");
  struct Case {
    std::string named;
    std::optional<std::string> resolved;
  };
  const std::vector<Case> cases = {
      {"", ""},
      {"extra.cfg", rules + "extra.cfg"},
      {"sub/extra.cfg", rules + "sub/extra.cfg"},
      {"sub\\extra.cfg", rules + "sub/extra.cfg"},
      {rules + "extra.cfg", rules + "extra.cfg"},
      {"../elsewhere/extra.cfg", std::nullopt},
      {elsewhere + "extra.cfg", std::nullopt},
      {"link/extra.cfg", std::nullopt},
      {"c:\\rules\\extra.cfg", std::nullopt},
      {"..", std::nullopt},
      {".", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.named);
    EXPECT_EQ(SupplementaryRuleFile(rules, c.named), c.resolved);
  }
  EXPECT_EQ(SupplementaryRuleFile("", "extra.cfg"), std::nullopt);
}

}  // namespace
}  // namespace quillmend::application
