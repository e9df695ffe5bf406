#include "catalogue_index/catalogue_index.h"

#include <gtest/gtest.h>

#include <string>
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

}  // namespace
}  // namespace quillmend::catalogue_index
