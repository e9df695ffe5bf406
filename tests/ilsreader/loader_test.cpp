#include "catalogue_loader/catalogue_loader.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <fstream>
#include <limits>
#include <optional>
#include <sstream>

#include "catalogue_index/catalogue_index.h"
#include "common/component_error.h"
#include "reader_fixture.h"
#include "support/scratch_folder.h"

namespace quillmend::tools {
namespace {

TEST(Loader, SplitsRecordsIntoSegmentsByOctets) {
  struct Case {
    size_t size, length;
    std::vector<size_t> pieces;
  } const cases[] = {
      {0, 990, {}}, {990, 990, {990}}, {991, 990, {990, 1}}, {2380, 990, {990, 990, 400}}, {420, 300, {300, 120}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size);
    const std::string record(c.size, 'r');
    std::vector<size_t> got;
    for (const std::string_view s : SplitSegments(record, c.length)) got.push_back(s.size());
    EXPECT_EQ(got, c.pieces);
  }
}

TEST(Loader, RecordIdsAreDigitsFromOneToTheLargest) {
  constexpr std::int64_t kLargest = 2147483647;
  const struct {
    std::string text;
    std::optional<std::int64_t> id;
    std::string why;
  } cases[] = {
      {" 123 ", 123, ""},
      {"2147483647", kLargest, ""},
      {"2147483648", std::nullopt, "\"2147483648\" is beyond the largest id the catalogue holds (2147483647)"},
      {"99999999999999999999999", std::nullopt,
       "\"99999999999999999999999\" is beyond the largest id the catalogue holds (2147483647)"},
      {"000", std::nullopt, "\"000\" is no record id"},
      {"-5", std::nullopt, "\"-5\" is not a number"},
      {"ocm123", std::nullopt, "\"ocm123\" is not a number"},
      {"  ", std::nullopt, "is empty"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    std::string why;
    EXPECT_EQ(RecordIdOf(c.text, kLargest, why), c.id);
    EXPECT_EQ(why, c.why);
  }
  std::string why;
  EXPECT_EQ(RecordIdOf("9223372036854775807", std::numeric_limits<std::int64_t>::max(), why),
            std::numeric_limits<std::int64_t>::max());
  EXPECT_EQ(RecordIdOf("9223372036854775808", std::numeric_limits<std::int64_t>::max(), why), std::nullopt);
}

// Loading files into each engine's catalogue: what is stored comes back as
// the file held it, and what is not is said.
class LoaderFiles : public ::testing::TestWithParam<ilsreader::testing::Engine> {
 protected:
  void SetUp() override {
    cat_ = ilsreader::testing::TestCatalogue::Get(GetParam());
    if (cat_ == nullptr) GTEST_SKIP() << ilsreader::testing::EngineName(GetParam()) << " not available";
  }
  std::string File(const std::string& bytes) {
    const std::string path = scratch_.path() + "/records.mrc";
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    return path;
  }
  // The record stored under `id`, "" for none.
  std::string Stored(RecordKind kind, std::int64_t id) {
    ilsreader::testing::ReaderUnderTest reader(cat_->Setup());
    const std::string number = std::to_string(id);
    if (kind == RecordKind::kHoldings) {
      reader->RetrieveHoldRecord(number);
      return reader->HoldRecord();
    }
    reader->RetrieveBibRecord(number);
    return reader->BibRecord();
  }
  static std::string Bib(const std::string& control_number, const std::string& title = "Title") {
    return ilsreader::testing::MakeRecord('a', {{"001", control_number}, {"245", "10\x1f" "a" + title}});
  }
  static bool Says(const CatalogueLoader::FileLoad& load, std::string_view text) {
    for (const std::string& line : load.lines)
      if (line.find(text) != std::string::npos) return true;
    return false;
  }

  ilsreader::testing::TestCatalogue* cat_ = nullptr;
  test_support::ScratchFolder scratch_{"loader"};
};

INSTANTIATE_TEST_SUITE_P(Engines, LoaderFiles,
                         ::testing::Values(ilsreader::testing::Engine::kSqlite, ilsreader::testing::Engine::kPostgres),
                         [](const auto& info) { return ilsreader::testing::EngineName(info.param); });

TEST_P(LoaderFiles, ADamagedFileStoresItsGoodRecordsAndListsTheRest) {
  const std::string good1 = Bib("510001");
  std::string short_length = Bib("510002");  // stated too short: the reader mends it
  short_length.replace(0, 5, "00040");
  const std::string good3 = Bib(" 510003 ", "Blanks around the number");
  std::string repaired = Bib("510004");  // a subfield without a code
  repaired.replace(repaired.find("\x1f" "aTitle"), 2, "\x1f ");
  const std::string no_001 = ilsreader::testing::MakeRecord('a', {{"245", "10\x1f" "aNo number"}});
  const std::string letters = Bib("ocm510006");
  const std::string again = Bib("510001", "The same number again");
  const std::string cut = Bib("510008");
  const std::string file = good1 + "\r\n" + short_length + good3 + repaired + no_001 + letters + again +
                           cut.substr(0, cut.size() - 7);
  const CatalogueLoader::FileLoad load = cat_->Loader().LoadFile(RecordKind::kBibliographic, File(file));
  EXPECT_EQ(load.read, 7u);
  EXPECT_EQ(load.stored, 2u);
  EXPECT_EQ(load.not_stored, 5u);
  EXPECT_TRUE(load.lost) << "the cut record";
  EXPECT_FALSE(load.all_stored());
  EXPECT_EQ(Stored(RecordKind::kBibliographic, 510001), good1);
  EXPECT_EQ(Stored(RecordKind::kBibliographic, 510003), good3);
  for (const std::int64_t id : {510002, 510004, 510008}) EXPECT_EQ(Stored(RecordKind::kBibliographic, id), "") << id;
  std::string all;
  for (const std::string& line : load.lines) all += line + "\n";
  for (const std::string& said :
       {"record 2 at byte " + std::to_string(good1.size() + 2) + ": not stored: the file reader had to mend it",
        std::string("record 4 at byte "), std::string(": not stored: it would need repair"),
        std::string("a subfield without a code is stored as $9"), std::string("record 5 at "),
        std::string(": not stored: it has no 001"), std::string("record 6 at "),
        std::string(": not stored: its 001 \"ocm510006\" is not a number"),
        std::string("record 7 at "), std::string(": not stored: its 001 repeats that of record 1"),
        std::string("cut short by the end of the file")}) {
    EXPECT_TRUE(Says(load, said)) << said << "\n" << all;
  }
}

TEST_P(LoaderFiles, IdsTheCatalogueCannotHoldAreRefused) {
  const bool sqlite = GetParam() == ilsreader::testing::Engine::kSqlite;
  EXPECT_EQ(cat_->Loader().LargestId(),
            sqlite ? std::numeric_limits<std::int64_t>::max() : std::numeric_limits<std::int32_t>::max());
  const std::string file = Bib("0") + Bib("99999999999999999999") + Bib("2147483648") + Bib("2147483647");
  const CatalogueLoader::FileLoad load = cat_->Loader().LoadFile(RecordKind::kBibliographic, File(file));
  EXPECT_EQ(load.stored, sqlite ? 2u : 1u);
  EXPECT_TRUE(Says(load, "record 1 at byte 0: not stored: its 001 \"0\" is no record id"));
  EXPECT_TRUE(Says(load, "record 2 at byte " + std::to_string(Bib("0").size()) +
                             ": not stored: its 001 \"99999999999999999999\" is beyond the largest id"));
  EXPECT_EQ(Says(load, "its 001 \"2147483648\" is beyond the largest id the catalogue holds (2147483647)"), !sqlite);
  EXPECT_EQ(Stored(RecordKind::kBibliographic, 2147483647), Bib("2147483647"));
  if (sqlite) {
    EXPECT_EQ(Stored(RecordKind::kBibliographic, 2147483648), Bib("2147483648"));
  }

  // A holdings record whose 004 the catalogue cannot hold is not stored.
  const std::string holding =
      ilsreader::testing::MakeRecord('x', {{"001", "520001"}, {"004", "99999999999999999999"}});
  const std::string linked = ilsreader::testing::MakeRecord('x', {{"001", "520002"}, {"004", "510001"}});
  const CatalogueLoader::FileLoad holdings =
      cat_->Loader().LoadFile(RecordKind::kHoldings, File(holding + linked));
  EXPECT_EQ(holdings.stored, 1u);
  EXPECT_TRUE(Says(holdings, "record 1 at byte 0: not stored: its 004 \"99999999999999999999\" is beyond"));
  EXPECT_EQ(Stored(RecordKind::kHoldings, 520001), "");
  EXPECT_EQ(Stored(RecordKind::kHoldings, 520002), linked);
}

TEST_P(LoaderFiles, ASoundFileIsStoredWhole) {
  const std::string file = Bib("530001") + "\n" + Bib("530002") + "\n";
  const CatalogueLoader::FileLoad load = cat_->Loader().LoadFile(RecordKind::kBibliographic, File(file));
  EXPECT_TRUE(load.all_stored());
  EXPECT_EQ(load.stored, 2u);
  EXPECT_TRUE(load.lines.empty());
  const CatalogueLoader::FileLoad missing =
      cat_->Loader().LoadFile(RecordKind::kBibliographic, scratch_.path() + "/none.mrc");
  EXPECT_FALSE(missing.all_stored());
  EXPECT_EQ(missing.lines, std::vector<std::string>{"cannot be read as a file of exchange-format records"});
}

TEST_P(LoaderFiles, WhatTheDatabaseRefusesNamesTheFileAndRecord) {
  const std::string path = File(Bib("540001") + Bib("540002"));
  ASSERT_TRUE(cat_->Loader().LoadFile(RecordKind::kBibliographic, path).all_stored());
  // Stored already: the key is taken.
  try {
    cat_->Loader().LoadFile(RecordKind::kBibliographic, path);
    ADD_FAILURE() << "the second load went through";
  } catch (const ComponentError& e) {
    EXPECT_EQ(std::string(e.what()).rfind(path + ": record 1 at byte 0: ", 0), 0u) << e.what();
  }
}

TEST_P(LoaderFiles, AStatementThatChangesNoRowIsNoError) {
  // The layer keeps its rule (PostgreSQL's driver answers SQL_NO_DATA and
  // the layer raises it); the loader's statements do not go through it,
  // so that counting the headings of a load that gave none stores the load.
  const std::string none = "UPDATE HEADING SET STAFFBIBS = 0 WHERE HEADING_ID = -1";
  EXPECT_NO_THROW(cat_->Loader().Execute(none));
  EXPECT_NO_THROW(cat_->Loader().Execute("UPDATE HEADING SET STAFFBIBS = ? WHERE HEADING_ID = -1", {0}));
  if (GetParam() == ilsreader::testing::Engine::kPostgres) {
    cat_->Writer()->SQLString(none);
    EXPECT_THROW(cat_->Writer()->ExecuteSQL(0), ComponentError);
  }
}

TEST_P(LoaderFiles, AnIndexedLoadFillsWhatTheSearchesRead) {
  const std::string bib = ilsreader::testing::MakeRecord(
      'a', {{"001", "550001"},
            {"020", "  \x1f" "a0-19-852663-6"},
            {"245", "14\x1f" "aThe loaded title"},
            {"650", " 0\x1f" "aLoaded things\x1fxChronicles."}});  // no heading the search tests know
  const std::string hold =
      ilsreader::testing::MakeRecord('x', {{"001", "560001"}, {"004", "550001"}, {"852", "0 \x1fhQA99\x1fiL6"}});
  CatalogueIndexer indexer(cat_->Loader().Runner());
  EXPECT_TRUE(cat_->Loader().LoadFile(RecordKind::kBibliographic, File(bib), {}, &indexer).all_stored());
  EXPECT_TRUE(cat_->Loader().LoadFile(RecordKind::kHoldings, File(hold), {}, &indexer).all_stored());
  indexer.Finish();
  ilsreader::testing::ReaderUnderTest reader(cat_->Setup());
  auto first = [&](int set, int column) { return reader->GetNextRow(set) ? reader->CurrentRow(set, column) : ""; };
  int set = 0;
  reader->SearchBibStandardNumber("020", "a", "0-19-852663-6", set, false, false);
  EXPECT_EQ(first(set, 1), "550001");
  reader->SearchBibHeading("245", "14", "\x1f" "aThe loaded title", set, false);
  EXPECT_EQ(first(set, 1), "550001");
  reader->SearchHeading("\x1f" "aLoaded things\x1fxChronicles", set, false, true, "S", "a");
  EXPECT_EQ(first(set, 6), "1");  // the one record's heading
  reader->SearchSubdiv("a", "Chronicles", set, false, true, "x");
  EXPECT_NE(first(set, 1), "");
  reader->SearchCallNumber("0", "QA99 L6", set, false, false, false, false);
  EXPECT_EQ(first(set, 1), "560001");
}

}  // namespace
}  // namespace quillmend::tools

namespace quillmend::ilsreader {
namespace {

TEST(DriverTrace, HoldsNoPasswordAndIsPrivate) {
  testing::TestCatalogue* cat = testing::TestCatalogue::Get(testing::Engine::kSqlite);
  Context context;
  QuorleDllClass6 layer(context);
  const std::string trace = testing::TestCatalogue::Folder() + "/trace.log";
  layer.DSN(cat->Setup().reader_dsn);
  layer.uID("tracer");
  layer.PWD("Tr4ce-Secret-Pwd");
  layer.TraceFileName(trace);
  layer.TraceOn(true);
  ASSERT_TRUE(layer.ConnectToVuzoder());
  layer.SQLString("SELECT 1");
  layer.ExecuteSQL(0);
  layer.TraceOn(false);
  layer.Disconnect();
  std::ifstream in(trace, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  EXPECT_EQ(text.str().find("Tr4ce-Secret-Pwd"), std::string::npos);
  struct stat st {};
  ASSERT_EQ(::stat(trace.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

}  // namespace
}  // namespace quillmend::ilsreader
