// A production run keeps the catalogue true on both engines: the index
// follows every record written, so that the request run again finds
// nothing, a request for the new heading finds every record changed, and
// qm_load_catalogue --restore-since gives each record back as it was,
// index and all.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <sstream>

#include "catalogue_loader/restore_since.h"
#include "run_test_support.h"

namespace quillmend::application {
namespace {

using batchcat::testing::BibRecord;
using ilsreader::testing::Engine;
using ilsreader::testing::EngineName;
using testing::CatalogueProgram;
using testing::CatsRequest;
using testing::Subject;

class CatalogueKeptTrue : public ::testing::TestWithParam<Engine> {
 protected:
  void SetUp() override {
    p_ = std::make_unique<CatalogueProgram>(GetParam());
    if (!p_->Available()) GTEST_SKIP() << EngineName(GetParam()) << " is not available";
    for (const auto& [id, record] : records_) p_->Store(id, record);
    p_->Index();
    for (const auto& [id, record] : records_) {
      stored_[id] = p_->ReadRecord(id);
      index_[id] = IndexRows(id);
    }
  }

  std::vector<std::string> IndexRows(std::int64_t id) {
    return batchcat::testing::IndexRows(p_->Catalogue(), p_->scratch.Folder("reader-settings"), id);
  }
  std::vector<std::string> HeadingsAmiss() {
    return batchcat::testing::HeadingsAmiss(p_->Catalogue(), p_->scratch.Folder("reader-settings"));
  }
  // Runs `request` in production; the records it inspected.
  int Inspected(const CorrectionRequest& request) {
    p_->Queue(request);
    EXPECT_EQ(p_->Run(), 0) << ::testing::PrintToString(p_->ui.boxes);
    EXPECT_EQ(p_->app->Counters().RecordsNotWritten, 0);
    return p_->app->Counters().RecordsInspected;
  }

  std::unique_ptr<CatalogueProgram> p_;
  // Three records the request changes (one with a second heading and a
  // link), one it does not find.
  const std::map<std::int64_t, std::string> records_ = {
      {3001, BibRecord("3001", {{"245", "00$aOn cats."}, Subject(" 0$aCats$xBehavior.")})},
      {3002, BibRecord("3002", {{"245", "00$aFrench cats."}, Subject(" 0$aCats$xBehavior$zFrance."),
                                {"856", "40$uhttp://id.example.org/cats/3002"}})},
      {3003, BibRecord("3003", {{"245", "00$aDogs."}, Subject(" 0$aDogs$xBehavior.")})},
      {3004, BibRecord("3004", {{"245", "00$aPets."}, Subject(" 0$aPets."), Subject(" 0$aCats$xBehavior.")})},
  };
  std::map<std::int64_t, std::string> stored_;
  std::map<std::int64_t, std::vector<std::string>> index_;
};

TEST_P(CatalogueKeptTrue, ThroughARunItsRerunARequestForTheNewHeadingAndARestore) {
  p_->WriteSettings(true);
  EXPECT_EQ(Inspected(CatsRequest()), 3);
  for (const std::int64_t id : {3001, 3002, 3004}) {
    SCOPED_TRACE(id);
    EXPECT_NE(p_->ReadRecord(id), stored_[id]);
    EXPECT_NE(IndexRows(id), index_[id]);
  }
  EXPECT_EQ(HeadingsAmiss(), std::vector<std::string>{});

  // The old heading holds none of them now.
  EXPECT_EQ(Inspected(CatsRequest()), 0);

  // The new heading holds all three.
  CorrectionRequest next = CatsRequest();
  next.OldField = "\x1F" "aCats\x1FxPsychology";
  next.NewField = "\x1F" "aCats\x1FxConduct";
  EXPECT_EQ(Inspected(next), 3);
  EXPECT_EQ(p_->app->Counters().TotalRecordsChanged, 3);

  // Another operator's update of 3004 keeps it from a restore of this
  // operator's updates alone.
  const std::string& prefix = p_->Catalogue().Setup().prefix;
  p_->Catalogue().Loader().Execute(
      "INSERT INTO " + prefix + "BIB_HISTORY (BIB_ID, ACTION_DATE, OPERATOR_ID, ACTION_TYPE_ID) VALUES (3004, ?, ?, 2)",
      {std::string("2099-01-01 00:00:00"), std::string("OTHER")});
  ::setenv("QM_TEST_RESTORE_PWD", p_->Rows().password.c_str(), 1);
  const auto restore = [&](std::vector<std::string> extra, std::string& out_text, std::string& err_text) {
    std::vector<std::string> args = {"--restore-since", "2021-01-01 00:00", "--ils-ini", p_->ils, "--uid",
                                     p_->Rows().operator_id, "--pwd-env", "QM_TEST_RESTORE_PWD"};
    args.insert(args.end(), extra.begin(), extra.end());
    std::ostringstream out, err;
    const int status = tools::RestoreSince(args, out, err);
    out_text = out.str();
    err_text = err.str();
    return status;
  };
  std::string out, err;
  EXPECT_EQ(restore({"--operator", p_->Rows().operator_id}, out, err), 1);
  EXPECT_EQ(err, "left 3004: updated since 2021-01-01 00:00:00 by OTHER\n");
  EXPECT_TRUE(out.ends_with("2 restored, 0 already restored, 1 left, 0 not restored\n")) << out;
  EXPECT_NE(p_->ReadRecord(3004), stored_[3004]);

  // Every update undone: each record as it was before the first run; the
  // two given back already are left as they are.
  EXPECT_EQ(restore({}, out, err), 0) << err;
  EXPECT_EQ(err, "");
  EXPECT_TRUE(out.ends_with("1 restored, 2 already restored, 0 left, 0 not restored\n")) << out;
  std::map<std::int64_t, testing::StoredRecord> restored;
  for (const auto& [id, record] : records_) {
    SCOPED_TRACE(id);
    EXPECT_EQ(p_->ReadRecord(id), stored_[id]);
    EXPECT_EQ(IndexRows(id), index_[id]);
    restored[id] = p_->Read(id);
  }
  EXPECT_EQ(HeadingsAmiss(), std::vector<std::string>{});

  // Once more: nothing is written, not even a history row.
  EXPECT_EQ(restore({}, out, err), 0) << err;
  EXPECT_TRUE(out.ends_with("0 restored, 3 already restored, 0 left, 0 not restored\n")) << out;
  for (const auto& [id, record] : restored) EXPECT_EQ(p_->Read(id), record) << id;
}

// 3001 and 3004 join one new heading: the first is refused once its write
// has numbered it, and the second makes it again.
TEST_P(CatalogueKeptTrue, ARecordRefusedAfterItsNewHeadingWasNumberedLeavesItToTheNext) {
  p_->WriteSettings(true);
  p_->Queue(CatsRequest());
  {
    const batchcat::testing::RefusedInserts refused(p_->Catalogue(), "BIB_HEADING", 3001);
    EXPECT_EQ(p_->Run(), 0) << ::testing::PrintToString(p_->ui.boxes);
  }
  EXPECT_EQ(p_->app->Counters().RecordsNotWritten, 1);
  EXPECT_EQ(p_->ReadRecord(3001), stored_[3001]);
  EXPECT_EQ(IndexRows(3001), index_[3001]);
  EXPECT_NE(IndexRows(3004), index_[3004]);
  EXPECT_EQ(HeadingsAmiss(), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Engines, CatalogueKeptTrue, ::testing::Values(Engine::kSqlite, Engine::kPostgres),
                         [](const auto& info) { return EngineName(info.param); });

}  // namespace
}  // namespace quillmend::application
