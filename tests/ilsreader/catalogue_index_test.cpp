#include "catalogue_index/catalogue_index.h"

#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "catalogue_loader/catalogue_loader.h"
#include "reader_fixture.h"

namespace quillmend::catalogue_index {
namespace {

using ilsreader::testing::Engine;
using ilsreader::testing::MakeRecord;
using ilsreader::testing::TestCatalogue;

// The index on each engine's catalogue, written beside the loader's rows.
class Indexer : public ::testing::TestWithParam<Engine> {
 protected:
  void SetUp() override {
    cat_ = TestCatalogue::Get(GetParam());
    if (cat_ == nullptr) GTEST_SKIP() << ilsreader::testing::EngineName(GetParam()) << " not available";
  }
  StatementRunner& Runner() { return cat_->Loader().Runner(); }
  void Store(CatalogueIndexer& indexer, std::int64_t id, const std::string& record) {
    cat_->Loader().StoreRecord(RecordKind::kBibliographic, id, record);
    std::string error;
    ASSERT_TRUE(indexer.IndexRecord(RecordKind::kBibliographic, id, record, error)) << error;
  }
  // Column 1 of each row `sql` gives, in order.
  std::vector<std::string> Column(const std::string& sql, const std::vector<Value>& values = {}) {
    std::vector<std::string> out;
    for (const Row& row : Runner().Run(sql, values)) out.push_back(row.at(0).value_or("NULL"));
    return out;
  }
  std::vector<std::string> HeadingsOf(std::int64_t bib) {
    return Column(
        "SELECT H.NORMAL_HEADING FROM BIB_HEADING B, HEADING H WHERE B.HEADING_ID = H.HEADING_ID AND "
        "B.BIB_ID = ? ORDER BY H.NORMAL_HEADING",
        {bib});
  }

  TestCatalogue* cat_ = nullptr;
};

INSTANTIATE_TEST_SUITE_P(Engines, Indexer, ::testing::Values(Engine::kSqlite, Engine::kPostgres),
                         [](const auto& info) { return ilsreader::testing::EngineName(info.param); });

TEST_P(Indexer, StatementLookUpsMeetTheHeadingsACacheAdded) {
  const std::string shared =
      " 0\x1f"
      "aIndexed meetings\x1fxIndexer minutes.";
  {
    CatalogueIndexer cached(Runner());
    Store(cached, 610001, MakeRecord('a', {{"001", "610001"}, {"650", shared}}));
    cached.Finish();
  }
  // A writer beside the load finds the heading and subdivision the load
  // added, and numbers its own new ones after the database's.
  CatalogueIndexer looked_up(Runner(), LookUp::kStatement);
  Store(looked_up, 610002,
        MakeRecord('a', {{"001", "610002"},
                         {"650", shared},
                         {"651",
                          " 0\x1f"
                          "aIndexed meeting place\x1fxIndexer minutes\x1fzNowhere."}}));
  looked_up.Finish();
  // So does a load after it, whose cache reads them all.
  CatalogueIndexer cached_again(Runner());
  Store(cached_again, 610003,
        MakeRecord('a', {{"001", "610003"},
                         {"651",
                          " 0\x1f"
                          "aIndexed meeting place\x1fxIndexer minutes\x1fzNowhere."}}));
  cached_again.Finish();

  EXPECT_EQ(HeadingsOf(610002).size(), 2u);
  const std::vector<std::string> same_rows = Column(
      "SELECT COUNT(DISTINCT B.HEADING_ID) FROM BIB_HEADING B WHERE B.BIB_ID IN (?, ?, ?)", {610001, 610002, 610003});
  EXPECT_EQ(same_rows, std::vector<std::string>{"2"}) << "one row for each of the two headings";
  EXPECT_EQ(Column("SELECT COUNT(*) FROM (SELECT INDEX_TYPE, HEADING_TYPE, NORMAL_HEADING FROM HEADING "
                   "GROUP BY INDEX_TYPE, HEADING_TYPE, NORMAL_HEADING HAVING COUNT(*) > 1) D"),
            std::vector<std::string>{"0"});
  EXPECT_EQ(Column("SELECT COUNT(*) FROM (SELECT SUBDIV_TYPE, HEADING_TYPE, NORMAL_SUBDIV FROM SUBDIVISION "
                   "GROUP BY SUBDIV_TYPE, HEADING_TYPE, NORMAL_SUBDIV HAVING COUNT(*) > 1) D"),
            std::vector<std::string>{"0"});
  EXPECT_EQ(Column("SELECT COUNT(*) FROM (SELECT HEADING_ID, SUBDIV_ID FROM HEADING_SUBDIVISION "
                   "GROUP BY HEADING_ID, SUBDIV_ID HAVING COUNT(*) > 1) D"),
            std::vector<std::string>{"0"});
  EXPECT_EQ(Column("SELECT STAFFBIBS FROM HEADING H, BIB_HEADING B WHERE B.HEADING_ID = H.HEADING_ID AND "
                   "B.BIB_ID = ? ORDER BY H.NORMAL_HEADING",
                   {610003}),
            std::vector<std::string>{"2"});
}

// A runner that refuses the first statement naming `table` after Arm().
class RefusingRunner : public StatementRunner {
 public:
  RefusingRunner(StatementRunner& runner, std::string table) : runner_(runner), table_(std::move(table)) {}
  std::vector<Row> Run(std::string_view sql, const std::vector<Value>& values) override {
    if (armed_ && sql.find(table_) != std::string_view::npos) {
      armed_ = false;
      throw StatementRefusal(sql, "refused for the test");
    }
    return runner_.Run(sql, values);
  }
  void Arm() { armed_ = true; }

 private:
  StatementRunner& runner_;
  std::string table_;
  bool armed_ = false;
};

TEST_P(Indexer, ARecordWhoseRowsWereRefusedLeavesNoneForTheNext) {
  // A writer beside others (BatchCat) rolls its transaction back and goes
  // on with the next record, on the same indexer.
  RefusingRunner runner(Runner(), "BIB_HEADING");
  CatalogueIndexer indexer(runner, LookUp::kStatement);
  runner.Arm();
  std::string error;
  const std::string refused = MakeRecord(
      'a', {{"001", "620001"}, {"650", " 0\x1f" "aRefused subjects"}, {"856", "40\x1fuhttp://example.org/620001"}});
  EXPECT_THROW(indexer.IndexRecord(RecordKind::kBibliographic, 620001, refused, error), StatementRefusal);
  Store(indexer, 620002, MakeRecord('a', {{"001", "620002"}}));
  EXPECT_EQ(Column("SELECT COUNT(*) FROM BIB_HEADING WHERE BIB_ID = 620001"), std::vector<std::string>{"0"});
  EXPECT_EQ(Column("SELECT COUNT(*) FROM ELINK_INDEX WHERE RECORD_ID = 620001"), std::vector<std::string>{"0"});
}

// A runner that counts the look-ups of headings, subdivisions and their
// links it passes on.
class CountingRunner : public StatementRunner {
 public:
  CountingRunner(StatementRunner& runner, const std::string& prefix)
      : runner_(runner),
        texts_{"SELECT HEADING_ID FROM " + prefix + "HEADING WHERE",
               "SELECT SUBDIV_ID, AUTHORIZED FROM " + prefix + "SUBDIVISION WHERE",
               "SELECT HEADING_ID, SUBDIV_ID FROM " + prefix + "HEADING_SUBDIVISION WHERE"} {}
  std::vector<Row> Run(std::string_view sql, const std::vector<Value>& values) override {
    for (std::size_t at = 0; at < texts_.size(); ++at)
      if (sql.starts_with(texts_[at])) ++counts_[at];
    return runner_.Run(sql, values);
  }
  // The look-ups of headings, subdivisions and links since the last call.
  std::array<int, 3> LookUps() { return std::exchange(counts_, {}); }

 private:
  StatementRunner& runner_;
  const std::array<std::string, 3> texts_;
  std::array<int, 3> counts_{};
};

TEST_P(Indexer, AWriterBesideOthersLooksARowUpOnceUntilARecordThatFoundItIsRolledBack) {
  CountingRunner runner(Runner(), cat_->Setup().prefix);
  CatalogueIndexer indexer(runner, LookUp::kStatement, cat_->Setup().prefix);
  const auto record = [](std::int64_t id, const std::string& subject) {
    return MakeRecord('a', {{"001", std::to_string(id)}, {"650", " 0\x1f" "a" + subject + "\x1fxLook-ups."}});
  };
  using Counts = std::array<int, 3>;
  // The first record looks its heading, subdivision and their link up and
  // adds them; a record after it, once the first is kept, knows them.
  Store(indexer, 630001, record(630001, "Looked up once"));
  EXPECT_EQ(runner.LookUps(), (Counts{1, 1, 1}));
  indexer.KeepRecords();
  Store(indexer, 630002, record(630002, "Looked up once"));
  EXPECT_EQ(runner.LookUps(), (Counts{0, 0, 0}));
  indexer.KeepRecords();

  // A record's own rows name its heading and subdivision, and are given
  // back as read.
  indexer.ForgetLookUps();
  std::string error;
  ASSERT_TRUE(indexer.IndexRecord(RecordKind::kBibliographic, 630002, record(630002, "Looked up once"), error))
      << error;
  EXPECT_EQ(runner.LookUps(), (Counts{0, 0, 1}));
  const CatalogueIndexer::RowsBefore& before = indexer.RecordRowsBefore();
  ASSERT_EQ(before.headings.size(), 1u);
  ASSERT_EQ(before.subdivisions.size(), 1u);
  EXPECT_EQ(before.headings[0].size(), 2u);
  EXPECT_EQ(before.headings[0].back(), std::optional<std::string>("Looked up once Look-ups."));
  EXPECT_EQ(before.subdivisions[0].back(), std::optional<std::string>("Look-ups."));
  indexer.KeepRecords();

  // What a record rolled back found or added is looked up again.
  Store(indexer, 630004, record(630004, "Rolled back"));
  EXPECT_EQ(runner.LookUps(), (Counts{1, 0, 1}));
  indexer.ForgetRecords();
  Store(indexer, 630005, record(630005, "Rolled back"));
  EXPECT_EQ(runner.LookUps(), (Counts{1, 0, 1}));
}

}  // namespace
}  // namespace quillmend::catalogue_index
