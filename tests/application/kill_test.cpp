// The headless program killed while it writes records back: SIGKILL after
// the Nth "WORKING n/m" line leaves each record wholly as it was or wholly
// changed and the request kept beside its queue, and the next run ends
// with the catalogue of a run that was never stopped; SIGTERM writes the
// request back.
#include <gtest/gtest.h>

#include <csignal>

#include "run_test_support.h"

namespace quillmend::application {
namespace {

using batchcat::testing::BibRecord;
using ilsreader::testing::Engine;
using ilsreader::testing::EngineName;
using testing::CatalogueProgram;
using testing::CatsRequest;
using testing::FilesIn;
using testing::Subject;

constexpr std::int64_t kFirst = 1001;
constexpr std::int64_t kRecords = 40;  // every fifth one the request leaves as it is
// In a case, the last progress line after which the program cannot have
// finished the request when the signal lands: it is at most
// LinesAhead() lines ahead.
constexpr int kLastLine = 0;
int LastLine() { return static_cast<int>(kRecords) - testing::LinesAhead() - 1; }

class Stopped : public ::testing::Test {
 protected:
  void Make(Engine engine) {
    p_ = std::make_unique<CatalogueProgram>(engine);
    if (!p_->Available()) GTEST_SKIP() << EngineName(engine) << " is not available";
    for (std::int64_t id = kFirst; id < kFirst + kRecords; ++id) {
      const std::string heading = (id % 5 == 0) ? " 0$aCats$xBehavior therapy." : " 0$aCats$xBehavior.";
      const std::string record = BibRecord(std::to_string(id), {{"245", "00$aTitle " + std::to_string(id)},
                                                                Subject(heading)});
      p_->Store(id, record);
      old_[id] = p_->Read(id);
      new_[id] = p_->Corrected(CatsRequest(), record);
    }
    p_->Index();
    p_->WriteSettings(true);
    p_->Queue(CatsRequest());
  }

  // Runs the program until its `n`th progress line, then sends `signal`.
  int RunUntilProgress(int n, int signal) {
    int seen = 0;
    return p_->RunProgram({"--start", "--exit-when-idle"},
                          [&](const std::string& line) {
                            return line.starts_with("STATUS WORKING ") && line.find('/') != std::string::npos &&
                                   ++seen == n;
                          },
                          signal);
  }

  // How many records are changed; every one is wholly old or wholly new,
  // and a changed one has one history row more.
  int CountChanged() {
    int changed = 0;
    for (std::int64_t id = kFirst; id < kFirst + kRecords; ++id) {
      SCOPED_TRACE(id);
      const testing::StoredRecord now = p_->Read(id);
      if (now == old_[id]) continue;
      EXPECT_EQ(batchcat::testing::Without005(now.record), batchcat::testing::Without005(new_[id]))
          << "neither the old record nor the new";
      EXPECT_NE(now.record, old_[id].record);
      EXPECT_EQ(std::count(now.history.begin(), now.history.end(), '\n'),
                std::count(old_[id].history.begin(), old_[id].history.end(), '\n') + 1);
      ++changed;
    }
    return changed;
  }

  std::string Output() const {
    std::string all;
    for (const std::string& l : p_->ProgramOutput()) all += l + "\n";
    return all;
  }

  std::unique_ptr<CatalogueProgram> p_;
  std::map<std::int64_t, testing::StoredRecord> old_;
  std::map<std::int64_t, std::string> new_;
};

struct KillCase {
  Engine engine;
  int n;
};

class Killed : public Stopped, public ::testing::WithParamInterface<KillCase> {};

TEST_P(Killed, LeavesEachRecordWholeAndTheNextRunFinishesTheRequest) {
  Make(GetParam().engine);
  if (IsSkipped()) return;
  const int n = GetParam().n == kLastLine ? LastLine() : GetParam().n;
  ASSERT_GT(n, 0) << "the socket holds " << testing::LinesAhead() << " lines";
  EXPECT_EQ(RunUntilProgress(n, SIGKILL), 128 + SIGKILL) << Output();
  // The request is kept beside its queue, not lost.
  EXPECT_EQ(FilesIn(p_->queue), std::vector<std::string>{"request.cor.inprogress"});
  // What was done before the Nth record is kept.
  int before = 0;
  for (std::int64_t id = kFirst; id < kFirst + n - 1; ++id) before += id % 5 == 0 ? 0 : 1;
  EXPECT_GE(CountChanged(), before);

  ASSERT_EQ(p_->RunProgram({"--start", "--exit-when-idle"}), 0) << Output();
  EXPECT_NE(Output().find("was being worked when the program last stopped; it is back in its queue"),
            std::string::npos)
      << Output();
  EXPECT_TRUE(FilesIn(p_->queue).empty());
  // As after a run that was never stopped: each record the request changes
  // is changed once, the others are as they were.
  EXPECT_EQ(CountChanged(), 32);
  for (std::int64_t id = kFirst; id < kFirst + kRecords; ++id) {
    if (id % 5 == 0) {
      EXPECT_EQ(p_->Read(id), old_[id]) << id;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(AfterProgressLines, Killed,
                         ::testing::Values(KillCase{Engine::kSqlite, 1}, KillCase{Engine::kSqlite, 7},
                                           KillCase{Engine::kSqlite, 23}, KillCase{Engine::kSqlite, kLastLine},
                                           KillCase{Engine::kPostgres, 1}, KillCase{Engine::kPostgres, 23}),
                         [](const auto& info) {
                           return EngineName(info.param.engine) + "_" +
                                  (info.param.n == kLastLine ? std::string("Last") : std::to_string(info.param.n));
                         });

class Terminated : public Stopped, public ::testing::WithParamInterface<Engine> {};

TEST_P(Terminated, WritesTheRequestBackAndTheNextRunFinishesIt) {
  Make(GetParam());
  if (IsSkipped()) return;
  EXPECT_EQ(RunUntilProgress(10, SIGTERM), 0) << Output();
  EXPECT_EQ(FilesIn(p_->queue), std::vector<std::string>{"request.cor"});
  EXPECT_NE(p_->Report("Summary.txt"), "");
  const int changed = CountChanged();
  EXPECT_GT(changed, 0);
  EXPECT_LT(changed, 32);
  ASSERT_EQ(p_->RunProgram({"--start", "--exit-when-idle"}), 0) << Output();
  EXPECT_EQ(CountChanged(), 32);
}

INSTANTIATE_TEST_SUITE_P(Engines, Terminated, ::testing::Values(Engine::kSqlite, Engine::kPostgres),
                         [](const auto& info) { return EngineName(info.param); });

}  // namespace
}  // namespace quillmend::application
