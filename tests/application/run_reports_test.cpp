// The report files of whole runs on the SQLite catalogue: each run keeps
// its own set, a stop time and test mode say what they did, the records'
// text reaches them whole and without a raw control, the switches choose
// them, and a request's files are on disk before it is done.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <latch>
#include <map>
#include <regex>
#include <set>
#include <thread>

#include "application/before_and_after.h"
#include "application/correction_run.h"
#include "run_test_support.h"

namespace quillmend::application {
namespace {

using batchcat::testing::BibRecord;
using ilsreader::testing::Engine;
using testing::CatalogueProgram;
using testing::CatsRequest;
using testing::FilesIn;
using testing::ReadFile;
using testing::Subject;

constexpr std::string_view kTestModeLine = "test mode: nothing was written back to the catalogue";

bool Holds(const std::string& text, std::string_view part) { return text.find(part) != std::string::npos; }

class RunReports : public ::testing::Test {
 protected:
  void SetUp() override {
    p_ = std::make_unique<CatalogueProgram>(Engine::kSqlite);
    if (!p_->Available()) GTEST_SKIP() << "SQLite is not available";
  }
  // Records `first` to `last`, each with the heading the Cats request changes.
  void StoreCats(std::int64_t first, std::int64_t last) {
    for (std::int64_t id = first; id <= last; ++id) {
      const std::string number = std::to_string(id);
      p_->Store(id, BibRecord(number, {{"245", "00$aTitle " + number + "."}, Subject(" 0$aCats$xBehavior.")}));
    }
  }
  bool Changed(std::int64_t id) { return Holds(p_->ReadRecord(id), "\x1FxPsychology."); }
  // The report files of the reports folder by their run's stamp.
  std::map<std::string, std::set<std::string>> FilesByStamp() const {
    std::map<std::string, std::set<std::string>> runs;
    for (const std::string& name : FilesIn(p_->reports))
      if (name.starts_with("RuduRod.")) runs[name.substr(8, 16)].insert(name.substr(24));
    return runs;
  }
  std::string ReportOf(const std::string& stamp, const std::string& suffix) const {
    return ReadFile(p_->reports + "RuduRod." + stamp + suffix);
  }

  std::unique_ptr<CatalogueProgram> p_;
};

// The README's first request: test mode, then production, started in the
// same second. Each run has its own set of reports, with its own entries.
TEST_F(RunReports, TwoRunsStartedInOneSecondKeepEachItsOwnReports) {
  StoreCats(1001, 1002);
  p_->Index();
  p_->WriteSettings(true);
  p_->Queue(CatsRequest());
  const DateTime start = p_->clock.Now();
  ASSERT_EQ(p_->Run(true), 0) << ::testing::PrintToString(p_->ui.boxes);
  p_->clock.SetNow(start);
  ASSERT_EQ(p_->Run(), 0) << ::testing::PrintToString(p_->ui.boxes);
  EXPECT_TRUE(Changed(1001) && Changed(1002));

  const std::map<std::string, std::set<std::string>> runs = FilesByStamp();
  ASSERT_EQ(runs.size(), 2u) << ::testing::PrintToString(runs);
  const std::string test_run = runs.begin()->first, production = runs.rbegin()->first;
  EXPECT_EQ(test_run, "20240506.090000.");
  EXPECT_EQ(production, "20240506.090001.");
  for (const auto& [stamp, files] : runs) {
    SCOPED_TRACE(stamp);
    for (const char* suffix : {"Details.txt", "Changed.mrc", "Changed.txt", "Changed.bna", "Summary.txt",
                               "NotWorked.txt"})
      EXPECT_EQ(files.count(suffix), 1u) << suffix;
    const std::string details = ReportOf(stamp, "Details.txt");
    EXPECT_TRUE(Holds(details, "Vuzoder 1001 at: ") && Holds(details, "Vuzoder 1002 at: ")) << details;
    // The test run's reports are its own, not production's.
    EXPECT_EQ(details.starts_with(kTestModeLine), stamp == test_run);
    EXPECT_EQ(ReportOf(stamp, "NotWorked.txt"), "");
  }
}

// Programs started at the same moment on one reports folder: each claims
// a stamp of its own, whichever finds it free first.
TEST(ReportStamps, ProgramsStartedAtOnceEachClaimAStampOfTheirOwn) {
  testing::Scratch scratch;
  const std::string reports = scratch.Folder("reports");
  scratch.WriteSettings("[LogFiles]\r\nFolderForReports=" + reports + "\r\n");
  // A debug log of a run before claims its stamp too.
  testing::WriteFile(reports + "Debug.20240506.090000..txt", "");
  testing::FakeClock clock;
  constexpr int kPrograms = 4;
  std::vector<std::string> stamps(kPrograms);
  std::latch ready(kPrograms);
  std::vector<std::thread> programs;
  for (int i = 0; i < kPrograms; ++i) {
    programs.emplace_back([&, i] {
      testing::FakeFrontEnd ui;
      NotBuiltServices none;
      QuillmendOptions options;
      options.settings_folder = scratch.SettingsFolder();
      Quillmend app(ui, clock, none, options);
      ready.arrive_and_wait();
      app.OptionsRead();
      stamps[static_cast<std::size_t>(i)] = app.StartupStamp();
    });
  }
  for (std::thread& t : programs) t.join();
  std::sort(stamps.begin(), stamps.end());
  EXPECT_EQ(stamps, (std::vector<std::string>{"20240506.090001.", "20240506.090002.", "20240506.090003.",
                                              "20240506.090004."}));
  for (const std::string& stamp : stamps)
    EXPECT_TRUE(testing::Exists(reports + "RuduRod." + stamp + "NotWorked.txt")) << stamp;
}

// A stop time that ends a run in the middle of a request: NotWorked and the
// summary say how far it came and that the request starts again; the
// request is back in its queue, the exit status 0, the last status
// "STOPPED". The next run finishes it, changing only the records left.
TEST_F(RunReports, AStopTimeSaysTheRequestIsUnfinished) {
  struct Case {
    const char* name;
    bool production;
    const char* at_status;  // the clock passes the stop time once this is shown
    const char* how_far;    // of the line; "K" the records changed
  };
  const Case cases[] = {
      {"in the work, production", true, "WORKING 4/8", "after K of 8 candidates (K records written)"},
      {"in the work, test mode", false, "WORKING 4/8", "after K of 8 candidates (K records would have been written)"},
      {"in the search", true, "SEARCHING", "while gathering candidates (0 records written)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    p_.reset();  // a scratch tree after the one before
    p_ = std::make_unique<CatalogueProgram>(Engine::kSqlite);
    StoreCats(3001, 3008);
    p_->Index();
    p_->WriteSettings(c.production);
    p_->Queue(CatsRequest());
    const DateTime stop = AddSeconds(p_->clock.Now(), 600);
    p_->ui.on_yield = [&](int) {
      if (!p_->ui.statuses.empty() && p_->ui.statuses.back() == c.at_status && p_->clock.Now() <= stop)
        p_->clock.SetNow(AddSeconds(stop, 1));
    };
    ASSERT_EQ(p_->Run(!c.production, stop), 0) << ::testing::PrintToString(p_->ui.boxes);
    p_->ui.on_yield = nullptr;
    EXPECT_EQ(p_->ui.statuses.back(), "STOPPED");
    // The records the run got to: written, or in test mode only reported.
    const int k = static_cast<int>(p_->ReportLines("Changed.bna").size() / 2);
    std::set<std::int64_t> changed;
    for (std::int64_t id = 3001; id <= 3008; ++id)
      if (Changed(id)) changed.insert(id);
    EXPECT_EQ(changed.size(), c.production ? static_cast<std::size_t>(k) : 0u);
    EXPECT_LT(k, 8);
    const std::string how_far = std::regex_replace(c.how_far, std::regex("K"), std::to_string(k));
    const std::string line = "stopped at the stop time " + how_far +
                             ": the request is back in its queue and is worked again from the start at the next run";
    EXPECT_EQ(p_->NotWorkedLines(), std::vector<std::string>{p_->queue + "request.cor\t-\t" + line});
    const std::vector<std::string> summary = p_->ReportLines("Summary.txt");
    EXPECT_NE(std::find(summary.begin(), summary.end(), line), summary.end()) << ::testing::PrintToString(summary);
    EXPECT_TRUE(testing::Exists(p_->queue + "request.cor"));
    EXPECT_FALSE(testing::Exists(p_->queue + "request.cor.inprogress"));
    if (!c.production) continue;

    std::map<std::int64_t, std::string> history;
    for (const std::int64_t id : changed) history[id] = p_->Read(id).history;
    ASSERT_EQ(p_->Run(), 0) << ::testing::PrintToString(p_->ui.boxes);
    for (std::int64_t id = 3001; id <= 3008; ++id) EXPECT_TRUE(Changed(id)) << id;
    // What the stopped run wrote is not written again.
    for (const auto& [id, rows] : history) EXPECT_EQ(p_->Read(id).history, rows) << id;
    EXPECT_EQ(p_->ReportLines("Changed.bna").size(), 2u * (8 - changed.size()));
    EXPECT_FALSE(testing::Exists(p_->queue + "request.cor"));
  }
}

// Test mode says so where its reports begin and at the end of each summary
// block; production's reports are as they were.
TEST_F(RunReports, ATestModeRunSaysNothingWasWrittenBack) {
  StoreCats(1001, 1001);
  p_->Index();
  // Test mode leaves the request in its queue for production.
  p_->Queue(CatsRequest());
  for (const bool production : {false, true}) {
    SCOPED_TRACE(production ? "production" : "test mode");
    p_->WriteSettings(production);
    ASSERT_EQ(p_->Run(), 0) << ::testing::PrintToString(p_->ui.boxes);
    const std::vector<std::string> details = p_->ReportLines("Details.txt");
    ASSERT_GE(details.size(), 2u);
    EXPECT_EQ(details[0] == kTestModeLine, !production) << details[0];
    EXPECT_EQ(details[production ? 0 : 2].substr(0, 13), "Vuzoder 1001 ");
    const std::vector<std::string> summary = p_->ReportLines("Summary.txt");
    ASSERT_GE(summary.size(), 2u);
    // Each block: after the request, and at the end of the run.
    EXPECT_EQ(std::count(summary.begin(), summary.end(), kTestModeLine), production ? 0 : 2);
    EXPECT_EQ(summary.back(), production ? "       1 fields changed" : kTestModeLine);
  }
}

// A MARC-8 record with CJK and Cyrillic 880s and UTF-8 records with Arabic
// and Cyrillic: Changed.txt and UpdateError.txt hold every letter, in
// UTF-8.
TEST_F(RunReports, ChangedRecordsAreShownWithEveryLetter) {
  const std::string cjk = "\xE4\xB8\x80\xE4\xB8\x80";          // U+4E00 twice
  const std::string mir = "\xD0\xBC\xD0\xB8\xD1\x80";          // мир
  const std::string arabic = "\xD8\xA5\xD9\x8A\xD8\xA8\xD8\xB1\xD9\x8A";
  const std::string life = "\xD0\x96\xD0\xB8\xD0\xB7\xD0\xBD\xD1\x8C";  // Жизнь
  // In MARC-8, with "$" the escape's own.
  std::string marc8 = ilsreader::testing::MakeRecord(
      'a', {{"001", "4001"},
            {"066", "  \x1f" "c$1\x1f" "c(N"},
            {"100", "1 \x1f" "6880-01\x1f" "aMao, Zedong."},
            {"245", "10\x1f" "6880-02\x1f" "aMir."},
            {"650", " 0\x1f" "aCats\x1fxBehavior."},
            {"880", "1 \x1f" "6100-01/$1\x1f" "a\x1b$1!0!!0!\x1b(B"},
            {"880", "10\x1f" "6245-02/(N\x1f" "a\x1b(NMIR\x1b(B."}});
  marc8[9] = ' ';
  p_->Store(4001, marc8);
  p_->Store(4002, BibRecord("4002", {{"245", "10$6880-01$aIbri."}, Subject(" 0$aCats$xBehavior."),
                                     {"880", "10$6245-01/(3/r$a" + arabic}}));
  // Library 9 is none of the catalogue's: its write-back is refused.
  p_->Store(4003, BibRecord("4003", {{"245", "10$a" + life}, Subject(" 0$aCats$xBehavior.")}), "9");
  p_->Index();
  p_->WriteSettings(true);
  p_->Queue(CatsRequest());
  ASSERT_EQ(p_->Run(), 0) << ::testing::PrintToString(p_->ui.boxes);
  const std::string changed = p_->Report("Changed.txt");
  EXPECT_TRUE(Holds(changed, "\r\n 880:1 : |6 100-01/$1 |a " + cjk + "\r\n")) << changed;
  EXPECT_TRUE(Holds(changed, "\r\n 880:10: |6 245-02/(N |a " + mir + ".\r\n")) << changed;
  EXPECT_TRUE(Holds(changed, "\r\n 880:10: |6 245-01/(3/r |a " + arabic + "\r\n")) << changed;
  EXPECT_TRUE(Holds(changed, "\r\n 650: 0: |a Cats |x Psychology.\r\n")) << changed;
  const std::string refused = p_->Report("UpdateError.txt");
  EXPECT_TRUE(Holds(refused, "\r\n 245:10: |a " + life + "\r\n")) << refused;
}

// A record's controls (CR LF in a note, an escape sequence and a bell in a
// heading, DEL) reach no report raw: each is in the hex form, and the
// before-and-after file keeps a line for each record, so that the review
// reads each pair with its own record's number. The record itself keeps
// them.
TEST_F(RunReports, NoControlOfARecordReachesAReportRaw) {
  const std::string note = "  $aFirst line\r\nsecond line\x7f.";
  p_->Store(5001, BibRecord("5001", {{"245", "00$aOne."}, Subject(" 0$aCats$xBehavior.")}));
  p_->Store(5002, BibRecord("5002", {{"245", "00$aTwo.\x1b]0;title\x07"}, {"500", note},
                                     Subject(" 0$aCats$xBehavior.$5\x1b[2J")}));
  p_->Store(5003, BibRecord("5003", {{"245", "00$aThree."}, Subject(" 0$aCats$xBehavior.")}));
  p_->Store(5004, BibRecord("5004", {{"245", "00$aFour.\x07"}, Subject(" 0$aCats$xBehavior.")}), "9");
  p_->Index();
  p_->WriteSettings(true);
  p_->Queue(CatsRequest());
  ASSERT_EQ(p_->Run(), 0) << ::testing::PrintToString(p_->ui.boxes);
  EXPECT_TRUE(Changed(5002));
  EXPECT_TRUE(Holds(p_->ReadRecord(5002), "First line\r\nsecond line\x7f."));

  for (const char* suffix : {"Details.txt", "Changed.txt", "Changed.bna", "UpdateError.txt", "NotWorked.txt"}) {
    SCOPED_TRACE(suffix);
    for (const std::string& line : p_->ReportLines(suffix)) {
      for (std::size_t i = 0; i < line.size(); ++i) {
        const auto b = static_cast<unsigned char>(line[i]);
        const bool c1 = b == 0xC2 && i + 1 < line.size() && static_cast<unsigned char>(line[i + 1]) < 0xA0;
        EXPECT_FALSE((b < 0x20 && b != '\t') || b == 0x7F || c1) << "octet " << static_cast<int>(b) << " in " << line;
      }
    }
  }
  EXPECT_TRUE(Holds(p_->Report("Details.txt"), "|5\\&H1B[2J")) << p_->Report("Details.txt");
  EXPECT_TRUE(Holds(p_->Report("Changed.txt"), "First line\\&H0D\\&H0Asecond line\\&H7F.")) << p_->Report("Changed.txt");
  EXPECT_TRUE(Holds(p_->Report("UpdateError.txt"), "Four.\\&H07")) << p_->Report("UpdateError.txt");

  const std::string bna = p_->reports + "RuduRod." + p_->app->StartupStamp() + "Changed.bna";
  ASSERT_EQ(p_->ReportLines("Changed.bna").size(), 6u);
  EXPECT_TRUE(Holds(ReadFile(bna), "First line\\u92?&H0D\\u92?&H0Asecond line\\u92?&H7F.")) << ReadFile(bna);
  BeforeAndAfterReview review(*p_->app);
  review.LoadBeforeAndAfterFile(bna);
  ASSERT_EQ(review.PairCount(), 3);
  for (int pair = 1; pair <= 3; ++pair) EXPECT_EQ(review.Pair(pair).ControlNumber, std::to_string(5000 + pair));
}

// Each switch of the report files leaves out its files and only those; the
// catalogue and the counts are the same whatever they say.
TEST_F(RunReports, TheSwitchesChooseTheReportFiles) {
  struct Case {
    const char* off;  // the switch set FALSE; "" none
    std::set<std::string> missing;
  };
  const Case cases[] = {
      {"", {}},
      {"WriteDetailsOfChanges", {"Details.txt"}},
      {"WriteUpdateErrors", {"UpdateError.txt", "UpdateError.mrc"}},
      {"WriteChangedRecordsToFile", {"Changed.mrc", "Changed.txt", "Changed.bna", "ChangedErrors.mrc"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.off);
    p_.reset();  // a scratch tree after the one before
    p_ = std::make_unique<CatalogueProgram>(Engine::kSqlite);
    p_->Store(6001, BibRecord("6001", {{"245", "00$aOne."}, Subject(" 0$aCats$xBehavior.")}));
    // Library 9 is none of the catalogue's: its write-back is refused.
    p_->Store(6002, BibRecord("6002", {{"245", "00$aTwo."}, Subject(" 0$aCats$xBehavior.")}), "9");
    p_->Index();
    const std::string refused = p_->Corrected(CatsRequest(), p_->ReadRecord(6002));
    p_->WriteSettings(true);
    if (*c.off != '\0') testing::SetKey(p_->scratch.SettingsFile(), "LogFiles", c.off, "FALSE");
    p_->Queue(CatsRequest());
    ASSERT_EQ(p_->Run(), 0) << ::testing::PrintToString(p_->ui.boxes);
    EXPECT_TRUE(Changed(6001));
    const std::map<std::string, std::string> files = {
        {"Details.txt", "Vuzoder 6002 at: "},
        {"Changed.mrc", batchcat::testing::Without005(p_->ReadRecord(6001))},
        {"Changed.txt", "|a Cats |x Psychology."},
        {"Changed.bna", "Psychology"},
        {"ChangedErrors.mrc", refused},
        {"UpdateError.txt", "Did not update record 6002 because: "},
        {"UpdateError.mrc", refused},
    };
    for (const auto& [suffix, held] : files) {
      std::string text = p_->Report(suffix);
      if (suffix == "Changed.mrc") text = batchcat::testing::Without005(text);
      if (c.missing.count(suffix) > 0) {
        EXPECT_EQ(text, "") << suffix;
      } else {
        EXPECT_TRUE(Holds(text, held)) << suffix << ": " << text;
      }
    }
    const std::vector<std::string> summary = p_->ReportLines("Summary.txt");
    for (const char* count : {"       1 records changed", "       1 update errors", "       1 records not written"})
      EXPECT_NE(std::find(summary.begin(), summary.end(), count), summary.end()) << count;
    EXPECT_EQ(p_->NotWorkedLines().size(), 1u);
  }
}

// Before a request is done, each report file it wrote to is put on disk
// once (not once per record), and the reports folder once for the files
// it made; the next request syncs only what it wrote.
TEST_F(RunReports, ARequestsReportsAreOnDiskBeforeItIsDone) {
  if (::access("/usr/bin/strace", X_OK) != 0) GTEST_SKIP() << "strace is not installed";
  StoreCats(7001, 7004);
  p_->Store(7005, BibRecord("7005", {{"245", "00$aDogs."}, Subject(" 0$aDogs$xBehavior.")}));
  p_->Index();
  p_->WriteSettings(true);
  p_->Queue(CatsRequest(), "a.cor");
  CorrectionRequest dogs = CatsRequest();
  dogs.OldField = "\x1F" "aDogs\x1FxBehavior";
  dogs.NewField = "\x1F" "aDogs\x1FxPsychology";
  p_->Queue(dogs, "b.cor");
  const std::string trace = p_->scratch.Root() + "/trace";
  // The leak checker does not work under a tracer.
  const char* asan = std::getenv("ASAN_OPTIONS");
  const std::string asan_options = (asan != nullptr ? std::string(asan) + ":" : std::string()) + "detect_leaks=0";
  p_->run_under = {"/usr/bin/env", "ASAN_OPTIONS=" + asan_options, "/usr/bin/strace", "-f", "-qq", "-o", trace,
                   "-e", "trace=openat,fdatasync,fsync,unlink,unlinkat"};
  ASSERT_EQ(p_->RunProgram({"--start", "--exit-when-idle"}), 0) << ::testing::PrintToString(p_->ProgramOutput());

  // The syncs of each request, up to the removal of its kept file.
  std::map<std::string, std::string> path_of;  // pid and fd: the path
  std::vector<std::multiset<std::string>> requests(1);
  const std::regex open(R"re(^(\d+) +openat\(AT_FDCWD, "([^"]+)".* = (\d+)$)re");
  const std::regex sync(R"re(^(\d+) +(fdatasync|fsync)\((\d+)\) += 0$)re");
  const std::regex done(R"re(^(\d+) +unlink(at)?\(.*"([^"]+\.cor\.inprogress)".* = 0$)re");
  std::ifstream in(trace);
  for (std::string line; std::getline(in, line);) {
    std::smatch m;
    if (std::regex_match(line, m, open)) {
      path_of[m[1].str() + ":" + m[3].str()] = m[2];
    } else if (std::regex_match(line, m, sync)) {
      // A report file by its suffix, the reports folder as "/".
      const std::string path = path_of[m[1].str() + ":" + m[3].str()];
      if (path + "/" == p_->reports) {
        requests.back().insert(m[2].str() + " /");
      } else if (path.starts_with(p_->reports + "RuduRod.")) {
        requests.back().insert(m[2].str() + " " + path.substr(p_->reports.size() + 24));
      }
    } else if (std::regex_match(line, m, done)) {
      requests.emplace_back();
    }
  }
  ASSERT_EQ(requests.size(), 3u) << "two requests done";
  const std::multiset<std::string> first = {
      "fsync /", "fdatasync Details.txt", "fdatasync Changed.mrc", "fdatasync Changed.txt",
      "fdatasync Changed.bna", "fdatasync Summary.txt"};
  const std::multiset<std::string> second = {"fdatasync Details.txt", "fdatasync Changed.mrc",
                                             "fdatasync Changed.txt", "fdatasync Changed.bna",
                                             "fdatasync Summary.txt"};
  EXPECT_EQ(requests[0], first);
  EXPECT_EQ(requests[1], second);
}

}  // namespace
}  // namespace quillmend::application
