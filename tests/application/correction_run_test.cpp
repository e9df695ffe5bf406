// Whole correction runs on both engines: the records a request changes in
// the catalogue, the report files with their line formats, a rerun, and a
// run in test mode.
#include "application/correction_run.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <regex>

#include "marc/utf8_marc_record.h"
#include "run_test_support.h"

namespace quillmend::application {
namespace {

using batchcat::testing::BibRecord;
using batchcat::testing::Without005;
using ilsreader::testing::Engine;
using ilsreader::testing::EngineName;
using testing::CatalogueProgram;
using testing::CatsRequest;
using testing::StoredRecord;
using testing::Subject;

// The catalogue of the runs: two records the request changes, three it
// finds and leaves, one it does not find, one whose library the catalogue
// lacks.
struct Catalogue {
  // Each record differs from 1001 in one respect that decides its fate: 1002 adds $zFrance and is
  // still changed, 1003 has a longer $x, 1004 has second indicator 7 with $2local, 1005 has $z
  // before $x, and 1006 has another $a. The tests name these ids directly, so a new record here
  // also needs the id loops, the counts and the expected files brought into line.
  std::map<std::int64_t, std::string> records = {
      {1001, BibRecord("1001", {{"245", "00$aOn cats."}, Subject(" 0$aCats$xBehavior.")})},
      {1002, BibRecord("1002", {{"245", "00$aFrench cats."}, Subject(" 0$aCats$xBehavior$zFrance.")})},
      {1003, BibRecord("1003", {{"245", "00$aTherapy."}, Subject(" 0$aCats$xBehavior therapy.")})},
      {1004, BibRecord("1004", {{"245", "00$aLocal."}, Subject(" 7$aCats$xBehavior.$2local")})},
      {1005, BibRecord("1005", {{"245", "00$aOrder."}, Subject(" 0$aCats$zFrance$xBehavior.")})},
      {1006, BibRecord("1006", {{"245", "00$aDogs."}, Subject(" 0$aDogs$xBehavior.")})},
  };
  // Carries the same 650 as 1001, so the correction itself succeeds and the refusal comes at the
  // write. It stays out of the map because it is stored with a library of its own.
  std::string branch = BibRecord("1007", {{"245", "00$aBranch cats."}, Subject(" 0$aCats$xBehavior.")});
};

// Runs each test once per engine. GoogleTest builds a new fixture object for every test, and SetUp
// gives it a new CatalogueProgram, so p_, c_ and before_ carry nothing from one test to the next.
class CorrectionRunTest : public ::testing::TestWithParam<Engine> {
 protected:
  // The order matters: records are stored, then indexed, then read back into before_, so the
  // baseline is the catalogue as the run will meet it. A skip here returns at once with before_
  // empty, and GoogleTest then leaves out the test body.
  void SetUp() override {
    p_ = std::make_unique<CatalogueProgram>(GetParam());
    if (!p_->Available()) GTEST_SKIP() << EngineName(GetParam()) << " is not available";
    for (const auto& [id, record] : c_.records) p_->Store(id, record);
    // Library 9 is no library of the catalogue: BatchCat refuses the change.
    p_->Store(1007, c_.branch, "9");
    p_->Index();
    for (std::int64_t id = 1001; id <= 1007; ++id) before_[id] = p_->Read(id);
  }

  // Reads the same ids as the loop that fills before_, so the two maps can be compared whole with
  // ==. Both loops must cover the same range, or that comparison fails on the keys alone.
  std::map<std::int64_t, StoredRecord> Snapshot() {
    std::map<std::int64_t, StoredRecord> s;
    for (std::int64_t id = 1001; id <= 1007; ++id) s[id] = p_->Read(id);
    return s;
  }

  // Held by pointer because it is built in SetUp, where the engine parameter decides which
  // catalogue it works on.
  std::unique_ptr<CatalogueProgram> p_;
  Catalogue c_;
  // The stored rows as they were before the run, with record and history, against which a test
  // tells a changed record from an untouched one.
  std::map<std::int64_t, StoredRecord> before_;
};

TEST_P(CorrectionRunTest, AProductionRunChangesExactlyTheRecordsItShould) {
  // True asks for a production run, false for test mode.
  p_->WriteSettings(true);
  p_->Queue(CatsRequest());
  ASSERT_EQ(p_->Run(), 0) << ::testing::PrintToString(p_->ui.boxes);
  EXPECT_TRUE(p_->ui.boxes.empty()) << ::testing::PrintToString(p_->ui.boxes);

  const std::map<std::int64_t, StoredRecord> after = Snapshot();
  for (std::int64_t id = 1001; id <= 1007; ++id) {
    SCOPED_TRACE(id);
    // For the two changed records the 005 is left out, since the write sets it and Corrected
    // cannot foresee it. The raw record and the history must differ too, which shows that a write
    // took place. The other five, the refused 1007 among them, must match in the whole
    // StoredRecord.
    if (id == 1001 || id == 1002) {
      EXPECT_EQ(Without005(after.at(id).record), Without005(p_->Corrected(CatsRequest(), before_.at(id).record)));
      EXPECT_NE(after.at(id).record, before_.at(id).record);
      EXPECT_NE(after.at(id).history, before_.at(id).history);
    } else {
      EXPECT_EQ(after.at(id), before_.at(id));
    }
  }
  // A literal check that does not lean on Corrected, which supplies the expected value above. \x1F
  // is the MARC subfield delimiter; the escape ends there because the x after it is no hex digit,
  // whereas a subfield code from a to f would be read into the number.
  EXPECT_NE(after.at(1001).record.find("\x1FxPsychology."), std::string::npos);

  // The records written, end to end, and their displays; BatchCat stored
  // them with the date of their history row in the 005.
  const std::string written = p_->Report("Changed.mrc");
  EXPECT_EQ(Without005(written), Without005(after.at(1001).record + after.at(1002).record));
  std::string shown;
  marc::Utf8MarcRecordClass display;
  // The first five characters of a MARC record give its length in decimal, so a leader starting
  // 00120 puts the next record 120 bytes on. The step runs after the body and so uses the length
  // just read.
  for (std::size_t at = 0, length = 0; at < written.size(); at += length) {
    length = std::stoul(written.substr(at, 5));
    display.MarcRecordIn(written.substr(at, length));
    shown += display.TextFormatted(1, 2, "", true, 10, 0) + "\r\n\r\n";
  }
  EXPECT_EQ(p_->Report("Changed.txt"), shown);
  // The refused record goes to both error files as corrected, not as stored. The bytes are
  // compared with the 005 included, because no write has altered it.
  EXPECT_EQ(p_->Report("ChangedErrors.mrc"), p_->Corrected(CatsRequest(), c_.branch));
  EXPECT_EQ(p_->Report("UpdateError.mrc"), p_->Corrected(CatsRequest(), c_.branch));
  const std::vector<std::string> errors = p_->ReportLines("UpdateError.txt");
  ASSERT_GE(errors.size(), 5u);
  EXPECT_EQ(errors[0], std::string(36, '*'));
  EXPECT_EQ(errors[1],
            "Did not update record 1007 because: Cannot update bibliographic record: owning library ID invalid "
            "(return code: 22)");
  EXPECT_EQ(errors[2], "Date used: 2020-01-01 00:00:00");
  EXPECT_EQ(errors[3], std::string(36, '*'));

  const std::vector<std::string> bna = p_->ReportLines("Changed.bna");
  // One pair for each written record, none for 1007. The checks on the first line show that the
  // changed 650 is listed and the unchanged 245 is left out.
  ASSERT_EQ(bna.size(), 4u);  // two pairs
  EXPECT_NE(bna[0].find("\\b1  650:"), std::string::npos);
  EXPECT_EQ(bna[0].find("\\b1  245:"), std::string::npos);
  EXPECT_NE(bna[1].find("\\b1  650:"), std::string::npos);

  // The details: a block for each record the engine looked at.
  const std::vector<std::string> details = p_->ReportLines("Details.txt");
  const std::regex header("Vuzoder (\\d+) at: \\d{8} \\d\\d:\\d\\d:\\d\\d returned: (\\d+)");
  // Record id to the code its block returned: 0 where the record was corrected, 1 where it was
  // left as it was. 1007 has 0 because the correction worked and the refusal came later. 1005 and
  // 1006 must have no block at all.
  std::map<std::string, std::string> answers;
  for (const std::string& line : details) {
    std::smatch m;
    if (std::regex_match(line, m, header)) answers[m[1]] = m[2];
  }
  EXPECT_EQ(answers, (std::map<std::string, std::string>{
                         {"1001", "0"}, {"1002", "0"}, {"1003", "1"}, {"1004", "1"}, {"1007", "0"}}));
  // The first block takes seven lines: the header at 0, the heading pair and rule at 1 to 3, the
  // field pair at 4 and 5, and a blank line at 6. The heading lines have no final period, while
  // the 650 lines keep the one in the record.
  ASSERT_GE(details.size(), 7u);
  EXPECT_EQ(details[1], "  To change 150:  : |aCats|xBehavior");
  EXPECT_EQ(details[2], "         To 150:  : |aCats|xPsychology");
  EXPECT_EQ(details[3], "            ----------------------------");
  EXPECT_EQ(details[4], "    Changed 650: 0: |aCats|xBehavior.");
  EXPECT_EQ(details[5], "         To 650: 0: |aCats|xPsychology.");
  EXPECT_EQ(details[6], "");
  // The change BatchCat refused is said where the change is.
  const auto refused = std::find(details.begin(), details.end(),
                                 "  Not written: Cannot update bibliographic record: owning library ID invalid "
                                 "(return code: 22)");
  // Must be fatal: the next line dereferences the iterator before this one, which means nothing if
  // the text was not found.
  ASSERT_NE(refused, details.end());
  EXPECT_EQ(*(refused - 1), "         To 650: 0: |aCats|xPsychology.") << "after the record's own lines";

  // The summary: one block at the end of the request, one at the end.
  const std::vector<std::string> summary = p_->ReportLines("Summary.txt");
  const std::vector<std::string> block = {
      std::string(37, '*'),
      "*",
      "* Heading Quillmend",
      "* Summary of activity",
      "*",
  };
  ASSERT_EQ(summary.size(), 2 * 20u);
  // With one request in the run, the request's block and the closing block carry the same figures,
  // so both are checked alike at offsets 0 and 20. Five inspected are 1001 to 1004 and 1007; two
  // changed are 1001 and 1002, with one 650 each.
  for (std::size_t b : {0u, 20u}) {
    for (std::size_t i = 0; i < block.size(); ++i) EXPECT_EQ(summary[b + i], block[i]);
    EXPECT_TRUE(std::regex_match(summary[b + 5], std::regex("\\* Began: \\d{8} \\d\\d:\\d\\d:\\d\\d")));
    EXPECT_TRUE(std::regex_match(summary[b + 6], std::regex("\\* Ended: \\d{8} \\d\\d:\\d\\d:\\d\\d")));
    EXPECT_TRUE(std::regex_match(summary[b + 8], std::regex("\\* Seconds at work: \\d+(\\.\\d+)?")));
    EXPECT_EQ(summary[b + 12], "       1 correction requests received");
    EXPECT_EQ(summary[b + 13], "       1 correction requests accepted");
    EXPECT_EQ(summary[b + 15], "       5 records inspected");
    EXPECT_EQ(summary[b + 16], "       2 records changed");
    EXPECT_EQ(summary[b + 17], "       1 update errors");
    // The fields of the record BatchCat refused are not counted.
    EXPECT_EQ(summary[b + 18], "       2 fields changed");
    EXPECT_EQ(summary[b + 19], "       1 records not written");
  }
  // Each line is the path of the request file, the record id and the reason, parted by tabs.
  EXPECT_EQ(p_->NotWorkedLines(), std::vector<std::string>{p_->queue + "request.cor\t1007\tCannot update bibliographic "
                                                  "record: owning library ID invalid (return code: 22)"});

  // Notices are sent only when asked for; none here.
  EXPECT_TRUE(p_->notices.sent.empty());
}

TEST_P(CorrectionRunTest, AnUpdateCheckedInTheHistoryIsSeenThere) {
  // The second argument adds a line to the settings file; the other tests do without it.
  p_->WriteSettings(true, "GuaranteeBibliographicUpdate=TRUE\r\n");
  p_->Queue(CatsRequest());
  ASSERT_EQ(p_->Run(), 0) << ::testing::PrintToString(p_->ui.boxes);
  const std::map<std::int64_t, StoredRecord> after = Snapshot();
  EXPECT_NE(after.at(1001).record, before_.at(1001).record);
  EXPECT_NE(after.at(1002).record, before_.at(1002).record);
  // Only the record of the unknown library failed, and not for want of a
  // history row.
  EXPECT_EQ(Without005(p_->Report("Changed.mrc")), Without005(after.at(1001).record + after.at(1002).record));
  const std::vector<std::string> errors = p_->ReportLines("UpdateError.txt");
  ASSERT_GE(errors.size(), 2u);
  EXPECT_TRUE(errors[1].ends_with("(return code: 22)")) << errors[1];
  // A row of 36 asterisks opens an error entry and another closes it, so two rows mean exactly one
  // entry.
  EXPECT_EQ(std::count(errors.begin(), errors.end(), std::string(36, '*')), 2);
  // The operator sees each record that was not written.
  EXPECT_EQ(p_->ui.reports, std::vector<std::string>{"Record 1007 was not written: Cannot update bibliographic "
                                                     "record: owning library ID invalid (return code: 22)"});
}

TEST_P(CorrectionRunTest, ALostConnectionToBatchCatWritesTheRequestBack) {
  if (GetParam() != Engine::kPostgres) GTEST_SKIP() << "a connection that can be cut from outside";
  p_->WriteSettings(true);
  p_->Queue(CatsRequest());
  // BatchCat's session (this process's writable one other than the
  // loader's) is ended while the second record is worked.
  const std::string cut = "SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE application_name = '" +
                          ilsreader::testing::TestCatalogue::WriterApplicationName() +
                          "' AND pid <> pg_backend_pid()";
  // The yield hook may be called many times while the status still reads WORKING 2/, so the flag
  // limits the cut to one.
  bool cut_done = false;
  p_->ui.on_yield = [&](int) {
    if (!cut_done && !p_->ui.statuses.empty() && p_->ui.statuses.back().starts_with("WORKING 2/")) {
      p_->Catalogue().Loader().Execute(cut);
      cut_done = true;
    }
  };
  const int status = p_->Run();
  // The hook refers to locals of this test, so it is cleared before they go out of scope.
  p_->ui.on_yield = nullptr;
  EXPECT_EQ(status, 1);
  EXPECT_EQ(p_->ui.boxes, std::vector<std::string>{"We've been disconnected.  Will cancel"});
  EXPECT_EQ(testing::FilesIn(p_->queue), std::vector<std::string>{"request.cor"});
  // The summary is written even though the run was cut short.
  EXPECT_NE(p_->Report("Summary.txt"), "");
}

TEST_P(CorrectionRunTest, ACatalogueThatCannotBeWrittenEndsTheRunWithTheRequestBack) {
  p_->ReadOnlyBatchCat();
  p_->WriteSettings(true);
  p_->Queue(CatsRequest());
  EXPECT_EQ(p_->Run(), 1);
  EXPECT_EQ(p_->ui.boxes, std::vector<std::string>{"We've been disconnected.  Will cancel\n"
                                                   "the catalogue cannot be written: it is read-only"});
  // The run gives up at the first write, so 1001 is the one record reported and the later ones are
  // not tried.
  EXPECT_EQ(p_->ui.reports,
            std::vector<std::string>{"Record 1001 was not written: the catalogue cannot be written: it is read-only"});
  EXPECT_EQ(testing::FilesIn(p_->queue), std::vector<std::string>{"request.cor"});
  EXPECT_EQ(Snapshot(), before_);
  const std::vector<std::string> not_worked = p_->ReportLines("NotWorked.txt");
  // One line for the record that failed and a closing line for the request, which has a dash in
  // place of an id and says how many records were written before the stop.
  ASSERT_EQ(not_worked.size(), 2u);
  EXPECT_TRUE(not_worked[0].ends_with("\t1001\tthe catalogue cannot be written: it is read-only")) << not_worked[0];
  EXPECT_TRUE(not_worked[1].ends_with("\t-\tstopped after 0 records of this request were written")) << not_worked[1];
}

TEST_P(CorrectionRunTest, ACatalogueFileReplacedWhileTheRunWorksStopsItAtTheNextWrite) {
  if (GetParam() != Engine::kSqlite) GTEST_SKIP() << "a catalogue file";
  p_->WriteSettings(true);
  p_->Queue(CatsRequest());
  // Once 1001 is written, another file of the same rows takes the
  // catalogue's place.
  std::unique_ptr<batchcat::testing::CatalogueFileAway> away;
  // The pointer doubles as the once-only flag: after the first swap it is set, and later yields do
  // nothing.
  p_->ui.on_yield = [&](int) {
    if (!away && !p_->ui.statuses.empty() && p_->ui.statuses.back().starts_with("WORKING 2/"))
      away = std::make_unique<batchcat::testing::CatalogueFileAway>(true);
  };
  const int status = p_->Run();
  p_->ui.on_yield = nullptr;
  // Released before Snapshot reads the catalogue, so that the checks below look at the file the
  // run wrote 1001 to.
  away.reset();
  EXPECT_EQ(status, 1);
  EXPECT_EQ(p_->ui.boxes, std::vector<std::string>{"We've been disconnected.  Will cancel\n"
                                                   "the catalogue file was removed or replaced while the run worked"});
  EXPECT_EQ(testing::FilesIn(p_->queue), std::vector<std::string>{"request.cor"});
  // 1007 (the second) is refused for its library before anything is
  // written; 1002 is the write that finds the file replaced.
  const std::map<std::int64_t, StoredRecord> after = Snapshot();
  EXPECT_NE(after.at(1001).record, before_.at(1001).record);
  EXPECT_EQ(after.at(1002), before_.at(1002));
  const std::vector<std::string> not_worked = p_->ReportLines("NotWorked.txt");
  // The records are worked in the order 1001, 1007, 1002. The refusal of 1007 is noted and the run
  // goes on; the failure at 1002 ends it. The closing line therefore counts one written record and
  // names 1001 as the last.
  ASSERT_EQ(not_worked.size(), 3u);
  EXPECT_TRUE(not_worked[0].ends_with("\t1007\tCannot update bibliographic record: owning library ID invalid "
                                      "(return code: 22)"))
      << not_worked[0];
  EXPECT_TRUE(not_worked[1].ends_with("\t1002\tthe catalogue file was removed or replaced while the run worked"))
      << not_worked[1];
  EXPECT_TRUE(not_worked[2].ends_with("\t-\tstopped after 1 records of this request were written; last 1001"))
      << not_worked[2];
}

TEST_P(CorrectionRunTest, ARerunChangesNothing) {
  p_->WriteSettings(true);
  p_->Queue(CatsRequest());
  ASSERT_EQ(p_->Run(), 0);
  const std::map<std::int64_t, StoredRecord> first = Snapshot();
  p_->Queue(CatsRequest());
  ASSERT_EQ(p_->Run(), 0);
  // History and 005 are part of the comparison, so even a second write of identical content would
  // fail it. 1001 and 1002 now read Psychology and no longer match, while 1007 still does and is
  // refused again without making the run return an error.
  EXPECT_EQ(Snapshot(), first);
}

TEST_P(CorrectionRunTest, ATestModeRunChangesNoRowAndReportsWhatItWouldWrite) {
  p_->WriteSettings(false);
  p_->Queue(CatsRequest());
  ASSERT_EQ(p_->Run(), 0) << ::testing::PrintToString(p_->ui.boxes);
  EXPECT_EQ(Snapshot(), before_);
  // In test mode every change counts as written, in the order the
  // headings gave the records.
  EXPECT_EQ(p_->Report("Changed.mrc"), p_->Corrected(CatsRequest(), c_.records.at(1001)) +
                                           p_->Corrected(CatsRequest(), c_.branch) +
                                           p_->Corrected(CatsRequest(), c_.records.at(1002)));
  EXPECT_EQ(p_->Report("UpdateError.txt"), "");
  // The request in the queue itself was not touched.
  EXPECT_EQ(testing::FilesIn(p_->queue), std::vector<std::string>{"request.cor"});
}

// Without this the TEST_P bodies would not run. The lambda makes the engine name the suffix of
// each test's name, so EngineName must give distinct values that GoogleTest accepts in a name.
INSTANTIATE_TEST_SUITE_P(Engines, CorrectionRunTest, ::testing::Values(Engine::kSqlite, Engine::kPostgres),
                         [](const auto& info) { return EngineName(info.param); });

}  // namespace
}  // namespace quillmend::application
