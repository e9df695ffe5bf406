/*
 * Runs the catalogue writer against real SQLite and PostgreSQL catalogues and judges its work by
 * what a separate reader finds afterwards. A test loads records dated kLoaded, connects a BatchCat
 * through the fixture, updates or restores, then compares the record's bytes, its index rows and
 * the counts of its headings. The date a record was read with goes along with each change, so a
 * test that changes a record twice has to fetch the new date in between. Index rows are judged
 * against those the loader makes for the same text under another number. Tests keep to record
 * numbers of their own, since the catalogue belongs to the engine and not to one test.
 */
#include "batchcat/batchcat.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <functional>
#include <set>
#include <thread>

#include "common/component_error.h"

#include "catalogue_loader/catalogue_loader.h"
#include "cataloguing_rows.h"
#include "common/misc_non_utf8.h"
#include "ilsreader/quorle_class7.h"
#include "ilsreader/quorle_dll_class6.h"
#include "marc/record_test_util.h"
#include "marc/utf8_marc_record.h"
#include "support/scratch_folder.h"

namespace quillmend::batchcat {
namespace {

using ilsreader::testing::Engine;
using ilsreader::testing::EngineName;
using ilsreader::testing::TestCatalogue;
using testing::BibRecord;
using testing::CatalogueFileAway;
using testing::LockHolder;
using testing::Without005;

// The first two characters are the field's indicators, and the subfields follow, each begun by $
// and its code. Tests that are about other fields keep this 245 unchanged.
const std::string kOld = "00$aOld title";

// Sets up one engine's catalogue with the rows and settings a cataloguing operator needs, and
// offers the ways to load, connect and read that the tests share.
class BatchCatTest : public ::testing::TestWithParam<Engine> {
 protected:
  void SetUp() override {
    catalogue_ = TestCatalogue::Get(GetParam());
    // GoogleTest runs TearDown even after a skip here, with catalogue_ still null, hence the check
    // there.
    if (catalogue_ == nullptr) GTEST_SKIP() << EngineName(GetParam()) << " is not available";
    rows_ = testing::AddCataloguingRows(*catalogue_);
    // This folder ends in a slash, while the connection test hands Connect a path without one, so
    // both forms are exercised.
    folder_ = ini_.path() + "/";
    testing::WriteIlsSettings(folder_, catalogue_->Setup());
  }
  void TearDown() override {
    if (catalogue_ != nullptr) testing::RemoveCataloguingRows(*catalogue_);
  }

  // Stores record `id` as the loader does, dated 2020-01-01.
  std::string Store(std::int64_t id, const std::string& title = kOld) {
    // The number becomes the record's 001, which an update compares with the id it is given. The
    // text is returned so that a test can compare it byte for byte with ReadBack.
    const std::string record = BibRecord(std::to_string(id), {{"245", title}});
    tools::RecordRows rows;
    // The same library the tests name in their updates. The "no such library" case uses 99
    // instead.
    rows.library_id = "5";
    catalogue_->Loader().StoreRecord(tools::RecordKind::kBibliographic, id, record, rows);
    return record;
  }

  // The record as the read-only reader rebuilds it.
  std::string ReadBack(std::int64_t id, double* date = nullptr) {
    // A new reader for each call, on the reader's own data source: what it returns comes from the
    // database and not from anything the BatchCat under test holds in memory.
    ilsreader::QuorleClass7 reader(reader_context_);
    const ilsreader::testing::EngineSetup& s = catalogue_->Setup();
    reader.DSN(s.reader_dsn);
    reader.uID(s.reader_uid);
    reader.PWD(s.reader_pwd);
    reader.TableNamePrefix(s.prefix);
    reader.RetrieveBibRecord(std::to_string(id));
    // The date is what UpdateBibRecord and RestoreBibRecord want back as proof that the caller saw
    // the current record. A null `date` means the caller needs the text alone.
    if (date) *date = reader.BibDateLastModifiedVB();
    return reader.BibRecord();
  }

  // Stores each record as the loader does and indexes them as its --index
  // does, counts and all.
  void StoreIndexed(const std::vector<std::pair<std::int64_t, std::string>>& records) {
    tools::RecordRows rows;
    rows.library_id = "5";
    // All records are stored before the first is indexed. The indexer works through the loader's
    // own connection, so it must not outlive the loader.
    for (const auto& [id, record] : records)
      catalogue_->Loader().StoreRecord(tools::RecordKind::kBibliographic, id, record, rows);
    tools::CatalogueIndexer indexer(catalogue_->Loader().Runner());
    for (const auto& [id, record] : records) {
      std::string error;
      // A failed ASSERT returns from this helper and not from the test, and it compiles only
      // because the helper returns void.
      ASSERT_TRUE(indexer.IndexRecord(tools::RecordKind::kBibliographic, id, record, error)) << error;
    }
    indexer.Finish();
  }

  // The rows `sql` gives for record `id`, read by the reader.
  std::vector<std::string> Query(const std::string& sql, std::int64_t id) {
    // `sql` has to hold one ? for `id`. Each row comes back as a single string with | between its
    // columns, such as a date, | and a location.
    return testing::ReaderRows(*catalogue_, settings_.path(), sql, id);
  }
  std::vector<std::string> IndexRows(std::int64_t id) { return testing::IndexRows(*catalogue_, settings_.path(), id); }
  // An empty list means that the headings and their counts agree with the records, so tests
  // compare it with an empty vector and a failure prints the rows at fault.
  std::vector<std::string> HeadingsAmiss() { return testing::HeadingsAmiss(*catalogue_, settings_.path()); }

  // Gives a BatchCat logged in as the cataloguing operator. It uses EXPECT because ASSERT cannot
  // be used in a function that returns a value.
  std::unique_ptr<BatchCat> Connected() {
    auto cat = std::make_unique<BatchCat>(context_);
    // Short lock waits, and waits between attempts that only count.
    cat->LockWait(20);
    // The callback captures the fixture, so the BatchCat must not be used after the test that made
    // it.
    cat->RetryWait([this](int ms) {
      // The wait is recorded before the hook runs, so during the second wait the hook finds two
      // entries in waits_.
      waits_.push_back(ms);
      if (on_wait_) on_wait_();
    });
    EXPECT_EQ(cat->Connect(folder_, rows_.operator_id, rows_.password), 0);
    return cat;
  }

  // The milliseconds asked for before each further attempt, in order. A test that loops over cases
  // clears it for each case.
  std::vector<int> waits_;
  // Run inside each wait when set, which lets a test change the catalogue's state between two
  // attempts.
  std::function<void()> on_wait_;

  TestCatalogue* catalogue_ = nullptr;
  testing::CataloguingRows rows_;
  test_support::ScratchFolder ini_{"batchcat"};
  test_support::ScratchFolder settings_{"reader-settings"};
  std::string folder_;
  Context context_;
  // The initialiser reads settings_.path(), and members are initialised in the order they are
  // declared, so settings_ has to stay above this one.
  Context reader_context_{[this] {
    Context c;
    c.settings_folder = settings_.path();
    return c;
  }()};
};

// The date the loader gives a record, as a day number with the time as its fraction. An update
// that passes it is accepted as long as nothing has changed the record since it was loaded.
const double kLoaded = common::DateTimeValue(2020, 1, 1);

// Tells the two refusals apart: kConnectNoDatabase where the settings lead to no usable catalogue,
// kConnectRefused where the catalogue is found but the operator is not accepted.
TEST_P(BatchCatTest, ConnectsOnlyAsACataloguingOperatorOfANamedDataSource) {
  struct Case {
    const char* what;
    std::string ini;  // "" for no settings file
    std::string user;
    std::int16_t code;
  };
  const ilsreader::testing::EngineSetup& s = catalogue_->Setup();
  const std::vector<Case> cases = {
      {"no settings file", "", rows_.operator_id, kConnectNoDatabase},
      {"no DSN", "[Database]\r\nTNP=" + s.prefix + "\r\n", rows_.operator_id, kConnectNoDatabase},
      {"no such data source", "[Database]\r\nDSN=" + TestCatalogue::MissingDsn() + "\r\n", rows_.operator_id,
       kConnectNoDatabase},
      {"a prefix that is no schema name", "[Database]\r\nDSN=" + s.writer_dsn + "\r\nTNP=x;y\r\n",
       rows_.operator_id, kConnectNoDatabase},
      {"no cataloguing operator", "[Database]\r\nDSN=" + s.writer_dsn + "\r\nTNP=" + s.prefix + "\r\n", "nobody",
       kConnectRefused},
      {"an operator", "[Database]\r\nDSN=" + s.writer_dsn + "\r\nTNP=" + s.prefix + "\r\n", rows_.operator_id, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test_support::ScratchFolder folder("ini");
    // With an empty `ini` no file is written at all, which is a different case from a file without
    // a DSN.
    if (!c.ini.empty()) std::ofstream(folder.path() + "/vuzoder.ini", std::ios::binary) << c.ini;
    // Each case has its own object, so Connected() cannot report a connection made by an earlier
    // case.
    BatchCat cat(context_);
    // "nobody" logs in on SQLite (which has no users), and is refused
    // by PostgreSQL's login or by the operator table.
    const std::int16_t code = cat.Connect(folder.path(), c.user, rows_.password);
    EXPECT_EQ(code, c.code);
    EXPECT_EQ(cat.Connected(), code == 0);
  }
  // Asked of PostgreSQL alone: SQLite has no users and so no login that could turn down a
  // password.
  if (GetParam() == Engine::kPostgres) {
    BatchCat cat(context_);
    EXPECT_EQ(cat.Connect(folder_, rows_.operator_id, "wrong password"), kConnectRefused);
  }
}

TEST_P(BatchCatTest, ReplacesTheRecordItsMasterRowAndAddsAHistoryRowAfterTheNewest) {
  Store(501);
  const auto connected = Connected();
  BatchCat& cat = *connected;
  // A long record: more than one segment.
  const std::string changed = BibRecord("501", {{"245", "00$aNew title"}, {"500", "  $a" + std::string(1500, 'x')}});
  double date = 0;
  // This call also fills `date`, which the update below needs. The check itself makes sure that
  // the later comparison cannot succeed without a change.
  ASSERT_NE(ReadBack(501, &date), changed);
  EXPECT_EQ(cat.UpdateBibRecord(501, changed, date, 5, rows_.location, true, "", ""), 0);
  double after = 0;
  // The stored record carries the date of its change in 005, which the text sent does not, so both
  // sides are compared without that field.
  EXPECT_EQ(Without005(ReadBack(501, &after)), Without005(changed));
  EXPECT_GT(after, date);

  // The copy read before the change is stale now; the one read after is not,
  // and a second change at once is still dated after the first.
  const std::string again = BibRecord("501", {{"245", "00$aNewer title"}});
  // `date` is still the loader's date, but the first update has moved the record on to `after`, so
  // the same call is refused with `date` and accepted with `after`.
  EXPECT_EQ(cat.UpdateBibRecord(501, again, date, 5, rows_.location, false, "", ""), kMoreRecentlyUpdated);
  EXPECT_EQ(Without005(ReadBack(501)), Without005(changed));
  EXPECT_EQ(cat.UpdateBibRecord(501, again, after, 5, rows_.location, false, "", ""), 0);
  double last = 0;
  EXPECT_EQ(Without005(ReadBack(501, &last)), Without005(again));
  // Dates count in days, so a difference times 86400 is in seconds; rounding takes out the error
  // of the fraction. One second is about 0.0000116 days and gives 1. Two updates within the same
  // second of the clock must still differ by that much.
  EXPECT_GE(std::llround((last - after) * 86400), 1);
}

TEST_P(BatchCatTest, TheStoredRecordCarriesTheDateOfItsChangeIn005AndTheRecordItReplacedIsKept) {
  using marc::testing::BuildRecord;
  // A thesis note as the record object would write it anew: the stored
  // record must keep it as sent.
  const std::string note = "502    $aThesis (Ph.D.)--University of Northern Examples, 1990.";
  // A case gives the record as lines and the place where its 005 is expected after the update.
  struct Case {
    const char* what;
    std::vector<std::string> lines;
    std::size_t at005;  // 1: the record's own 005 takes the date; 0: a new 005 follows the 001
  };
  const std::string long_note = "500    $a" + std::string(1200, 'n');
  const std::vector<Case> cases = {
      {"a 005 of its own", {"001 508", "005 20190101000000.0", "008 200101s1990    xx            000 0 eng d",
                            "245 00 $aTitle", note}, 1},
      {"a short 005 in a long record", {"001 508", "005 2019", "008 200101s1990    xx            000 0 eng d",
                                        "245 00 $aTitle", long_note, note}, 1},
      {"no 005", {"001 508", "008 200101s1990    xx            000 0 eng d", "245 00 $aTitle", note}, 0},
  };
  Store(508);
  const auto connected = Connected();
  double date = kLoaded;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Holds the loaded record in the first case and the result of the previous case later on. It
    // is the text that has to turn up in the history.
    const std::string before = ReadBack(508, &date);
    const std::string sent = BuildRecord(c.lines);
    ASSERT_EQ(connected->UpdateBibRecord(508, sent, date, 5, rows_.location, false, "", ""), 0);
    double changed = 0;
    const std::string stored = ReadBack(508, &changed);
    const std::string when = common::DateTimeValueText(changed);
    // Takes the digits out of the date's text: 2020-01-02 03:04:05 becomes 20200102030405.0,
    // sixteen characters.
    const std::string stamp = when.substr(0, 4) + when.substr(5, 2) + when.substr(8, 2) + when.substr(11, 2) +
                              when.substr(14, 2) + when.substr(17, 2) + ".0";
    // The expected record is built anew from its lines, so the leader's length and the directory
    // are compared as well. In the short 005 case the field's text grows from 4 characters to 16,
    // which moves every field behind it.
    std::vector<std::string> lines = c.lines;
    if (c.at005 == 1) lines[1] = "005 " + stamp;
    else lines.insert(lines.begin() + 1, "005 " + stamp);
    EXPECT_TRUE(marc::testing::SameBytes(stored, BuildRecord(lines)));

    // The record replaced, under the date of the history row of its change.
    const std::vector<std::string> kept =
        Query("SELECT ACTION_DATE, RAWTOHEX(RECORD_SEGMENT) FROM " + catalogue_->Setup().prefix +
                  "BIB_HISTORY_DATA WHERE BIB_ID = ? ORDER BY ACTION_DATE DESC, SEQNUM",
              508);
    std::string kept_record;
    for (const std::string& row : kept) {
      // The first 19 characters are the date to the second. Rows of earlier cases have other dates
      // and are passed over; what follows the | is the segment in hex.
      if (row.substr(0, 19) == when) kept_record += common::Hex2String(row.substr(row.find('|') + 1));
    }
    EXPECT_TRUE(marc::testing::SameBytes(kept_record, before));
    // The newest row of the history must bear the same date as the master row and the location
    // that the update named.
    EXPECT_EQ(Query("SELECT ACTION_DATE, LOCATION_ID FROM " + catalogue_->Setup().prefix +
                        "BIB_HISTORY WHERE BIB_ID = ? ORDER BY ACTION_DATE DESC",
                    508)
                  .front(),
              when + "|7");
    date = changed;
  }
}

TEST_P(BatchCatTest, AReplacedRecordHasTheIndexRowsOfItsNewTextAndItsHeadingsCountIt) {
  // The new text drops the standard number and the link, changes the
  // heading and gives it twice (two rows of each kind), and adds one.
  const std::vector<std::pair<std::string, std::string>> now = {
      {"245", kOld}, {"650", " 0$aCats$xPsychology."}, {"650", " 0$aCats$xPsychology."},
      {"651", " 0$aFrance$xHistory."}};
  // Record 511 shares the heading that 510 is about to give up, so that heading stays in use and
  // its count has to drop rather than the heading simply going.
  StoreIndexed({{510, BibRecord("510", {{"020", "  $a0306406152"}, {"245", kOld}, {"650", " 0$aCats$xBehavior."},
                                        {"856", "40$uhttp://id.example.org/old"}})},
                {511, BibRecord("511", {{"245", kOld}, {"650", " 0$aCats$xBehavior."}})}});
  const auto connected = Connected();
  // Suppressed now, so that the record also leaves the counts of what the
  // catalogue shows.
  ASSERT_EQ(connected->UpdateBibRecord(510, BibRecord("510", now), kLoaded, 5, rows_.location, true, "", ""), 0);
  // Checked before the loader adds record 610 as well as after, so that the loader's own counting
  // cannot hide a wrong count left by the update.
  EXPECT_EQ(HeadingsAmiss(), std::vector<std::string>{});
  // The loader's index of the same text under another number.
  StoreIndexed({{610, BibRecord("610", now)}});
  const std::vector<std::string> rows = IndexRows(510);
  EXPECT_EQ(rows, IndexRows(610));
  // Three rows for two different headings: the repeated 650 counts twice and the 651 once. The
  // link of the old text must have left no row.
  EXPECT_EQ(std::count_if(rows.begin(), rows.end(), [](const std::string& r) { return r.starts_with("heading"); }), 3);
  EXPECT_EQ(std::count_if(rows.begin(), rows.end(), [](const std::string& r) { return r.starts_with("link"); }), 0);
  EXPECT_EQ(HeadingsAmiss(), std::vector<std::string>{});
}

TEST_P(BatchCatTest, ARecordWithMoreIndexRowsThanOneInsertCarriesKeepsThemAllWhenReplaced) {
  // Seventy headings make more rows of each table than one statement
  // writes; the new text changes the first five and keeps the rest.
  std::vector<std::pair<std::string, std::string>> before = {{"245", kOld}}, now = {{"245", kOld}};
  for (int n = 1; n <= 70; ++n) {
    const std::string topic = " 0$aTopic " + std::to_string(n) + "$xHistory.";
    before.emplace_back("650", topic);
    now.emplace_back("650", n <= 5 ? " 0$aSubject " + std::to_string(n) + "$xHistory." : topic);
  }
  StoreIndexed({{513, BibRecord("513", before)}});
  ASSERT_EQ(Connected()->UpdateBibRecord(513, BibRecord("513", now), kLoaded, 5, rows_.location, false, "", ""), 0);
  // Each heading is linked to its subdivision, the five new ones too.
  const std::string& p = catalogue_->Setup().prefix;
  // The old headings of the first five are no longer tied to the record, so 65 kept and 5 new make
  // 70. A new heading without its subdivision link would be missing from the join and lower the
  // count.
  EXPECT_EQ(Query("SELECT COUNT(DISTINCT B.HEADING_ID) FROM " + p + "BIB_HEADING B, " + p +
                      "HEADING_SUBDIVISION L WHERE B.BIB_ID = ? AND L.HEADING_ID = B.HEADING_ID",
                  513),
            std::vector<std::string>{"70"});
  StoreIndexed({{613, BibRecord("613", now)}});
  EXPECT_EQ(IndexRows(513), IndexRows(613));
  EXPECT_EQ(HeadingsAmiss(), std::vector<std::string>{});
}

// A file's text is mostly precomposed, the text a run hands back that of a
// record object, which decomposes: a write-back that changes one heading
// of such a record rewrites that heading's index rows and no others.
TEST_P(BatchCatTest, AWriteBackRewritesOnlyTheIndexRowsOfTheHeadingsThatChanged) {
  // Records made here differ in one 650 alone. Some literals are split after an escape because the
  // next letter, b or e, is a hex digit and would otherwise be read as part of it.
  const auto fields = [](const std::string& topic) {
    return std::vector<std::pair<std::string, std::string>>{
        {"100", "1 $aD\xC4\x85" "browska, Maria,$d1889-1965."},
        {"245", "10$aNoce i dnie /$cMaria D\xC4\x85" "browska."},
        {"650", " 0$a\xC5\xBBo\xC5\x82nierze$zPolska$xHistoria."},
        {"651", " 0$aKrak\xC3\xB3w (Polska)$xHistoria."},
        {"650", " 0$a" + topic},
        {"700", "1 $a\xC5\xBB" "eromski, Stefan."}};
  };
  // Each row as it stands and where: a row deleted and inserted again
  // stands elsewhere (516's rows come after 515's).
  StoreIndexed({{515, BibRecord("515", fields("Railroads."))},
                {516, BibRecord("516", {{"245", kOld}, {"650", " 0$aDogs$xBehavior."}})}});
  // The row's own address in each engine. SQLite gives a new row the number after the highest in
  // the table; since the rows of 516 hold the highest ones, a row of 515 that is deleted and
  // inserted again cannot get its old number back.
  const std::string place = GetParam() == Engine::kSqlite ? "rowid" : "ctid";
  const auto placed_rows = [&] {
    const std::string& p = catalogue_->Setup().prefix;
    std::set<std::string> placed;
    for (const std::string& sql :
         {"SELECT " + place + ", INDEX_CODE, NORMAL_HEADING FROM " + p + "BIB_INDEX WHERE BIB_ID = ?",
          "SELECT " + place + ", HEADING_ID FROM " + p + "BIB_HEADING WHERE BIB_ID = ?",
          "SELECT " + place + ", SUBDIV_ID FROM " + p + "BIB_SUBDIVISION WHERE BIB_ID = ?"}) {
      // Each entry begins with the FROM part of its query, so the sorted set groups the rows by
      // table, with BIB_HEADING before BIB_INDEX. The checks on written[0] and written[1] rely on
      // that order.
      for (const std::string& row : Query(sql, 515)) placed.insert(sql.substr(sql.find("FROM")) + "|" + row);
    }
    return placed;
  };
  const std::set<std::string> before = placed_rows();
  marc::Utf8MarcRecordClass run_record(context_);
  run_record.MarcRecordIn(BibRecord("515", fields("Railways.")));
  const std::string handed_back = run_record.MarcRecordOut();
  // Guards the test's premise: if the record object handed the precomposed text back, the update
  // would meet no difference in form and the test would prove nothing.
  ASSERT_EQ(handed_back.find("D\xC4\x85"), std::string::npos) << "the record object no longer decomposes";
  ASSERT_EQ(Connected()->UpdateBibRecord(515, handed_back, kLoaded, 5, rows_.location, false, "", ""), 0);
  std::vector<std::string> written;
  for (const std::string& row : placed_rows())
    if (!before.contains(row)) written.push_back(row);
  // The changed 650 has one subfield, so it accounts for one heading row and one index row and no
  // subdivision row. Anything beyond these two is a row rewritten without need.
  ASSERT_EQ(written.size(), 2u) << ::testing::PrintToString(written);
  EXPECT_TRUE(written[0].starts_with("FROM " + catalogue_->Setup().prefix + "BIB_HEADING")) << written[0];
  EXPECT_TRUE(written[1].starts_with("FROM " + catalogue_->Setup().prefix + "BIB_INDEX")) << written[1];
  // The index code and the normalised heading: Railways. is filed as RAILWAYS, in capitals and
  // without its full stop.
  EXPECT_TRUE(written[1].ends_with("|6500|RAILWAYS")) << written[1];
  // The loader's index of the file's text is the index of the text handed back.
  StoreIndexed({{616, BibRecord("616", fields("Railways."))}});
  EXPECT_EQ(IndexRows(515), IndexRows(616));

  // A catalogue indexed before holds the file's precomposed display forms:
  // its first write-back replaces them, and its index is as true.
  StoreIndexed({{517, BibRecord("517", fields("Railroads."))}});
  const std::string& p = catalogue_->Setup().prefix;
  // Gives an SQL expression that turns a letter followed by a combining mark into the single
  // character: a with ogonek, Z with dot above and o with acute. The crossed l in the same text
  // has no decomposed form and needs no replacement.
  const auto composed = [](const std::string& c) {
    return "REPLACE(REPLACE(REPLACE(" + c +
           ", 'a\xCC\xA8', '\xC4\x85'), 'Z\xCC\x87', '\xC5\xBB'), 'o\xCC\x81', '\xC3\xB3')";
  };
  for (const auto& [table, column] : {std::pair{"BIB_INDEX", "DISPLAY_HEADING"}, {"BIB_HEADING", "DISPLAY_HEADING"},
                                      {"BIB_SUBDIVISION", "DISPLAY_SUBDIV"}})
    catalogue_->Loader().Execute("UPDATE " + p + table + " SET " + column + " = " + composed(column) +
                                 " WHERE BIB_ID = 517");
  // Makes sure that the statements above did change the rows; otherwise the equality after the
  // write-back would hold from the start.
  ASSERT_NE(IndexRows(517), IndexRows(616));
  run_record.MarcRecordIn(BibRecord("517", fields("Railways.")));
  ASSERT_EQ(Connected()->UpdateBibRecord(517, run_record.MarcRecordOut(), kLoaded, 5, rows_.location, false, "", ""),
            0);
  EXPECT_EQ(IndexRows(517), IndexRows(616));
  EXPECT_EQ(HeadingsAmiss(), std::vector<std::string>{});
}

// A record of 245 kOld and one subject, `heading` with $xHistory.
std::string SubjectRecord(std::int64_t id, const std::string& heading) {
  return BibRecord(std::to_string(id), {{"245", kOld}, {"650", " 0$a" + heading + "$xHistory."}});
}

// A BatchCat remembers the headings it has numbered. This checks that it reuses such a number for
// later records, but not after the update that made the heading was rolled back.
TEST_P(BatchCatTest, AHeadingOneUpdateMadeIsTheNextOnesAndOneRolledBackIsMadeAgain) {
  StoreIndexed({{530, SubjectRecord(530, "Railroads")}, {531, SubjectRecord(531, "Railroads")},
                {532, SubjectRecord(532, "Railroads")}});
  const auto cat = Connected();
  {
    // The first update is refused once it has numbered its new heading:
    // the database refuses its rows of the record.
    const testing::RefusedInserts refused(*catalogue_, "BIB_HEADING", 530);
    EXPECT_EQ(cat->UpdateBibRecord(530, SubjectRecord(530, "Railways"), kLoaded, 5, rows_.location, false, "", ""),
              kEditError);
  }
  // Both go through the connection whose update has just failed. 531 has to make the heading
  // afresh, because its row went with the rollback, and 532 has to find the one 531 made.
  for (const std::int64_t id : {531, 532})
    EXPECT_EQ(cat->UpdateBibRecord(id, SubjectRecord(id, "Railways"), kLoaded, 5, rows_.location, false, "", ""), 0)
        << id;
  EXPECT_EQ(HeadingsAmiss(), std::vector<std::string>{});
  // One heading holds both records.
  const std::string& p = catalogue_->Setup().prefix;
  // The condition on HEADING_ID is there to take the one parameter that Query binds. A single row
  // with 2 shows both that the heading exists once and that it counts 531 and 532 but not 530,
  // which kept its old one.
  EXPECT_EQ(Query("SELECT STAFFBIBS FROM " + p + "HEADING WHERE NORMAL_HEADING = 'RAILWAYS HISTORY' AND HEADING_ID > ?",
                  0),
            std::vector<std::string>{"2"});
  StoreIndexed({{631, SubjectRecord(631, "Railways")}});
  EXPECT_EQ(IndexRows(531), IndexRows(631));
}

TEST_P(BatchCatTest, AHeadingRemovedBetweenTwoBatchesIsLookedUpAgain) {
  StoreIndexed({{535, SubjectRecord(535, "Canals")}, {536, SubjectRecord(536, "Canals")}});
  const auto cat = Connected();
  // Creates the heading, so that `cat` knows its number by the time the heading is deleted.
  ASSERT_EQ(cat->UpdateBibRecord(535, SubjectRecord(535, "Waterways"), kLoaded, 5, rows_.location, false, "", ""), 0);
  // The heading goes by other means, as a library system's clean-up of
  // headings no record names would remove it.
  tools::CatalogueLoader& l = catalogue_->Loader();
  const std::string& p = catalogue_->Setup().prefix;
  const std::string gone = "(SELECT HEADING_ID FROM " + p + "HEADING WHERE NORMAL_HEADING = 'WATERWAYS HISTORY')";
  // HEADING comes last: the subquery finds the number through that table, and once its row is gone
  // the other two deletes would match nothing.
  for (const char* table : {"BIB_HEADING", "HEADING_SUBDIVISION", "HEADING"})
    l.Execute("DELETE FROM " + p + table + " WHERE HEADING_ID IN " + gone);
  // Without this, the next update could take the remembered number and tie record 536 to a heading
  // that is no longer there.
  cat->ForgetKnownHeadings();
  ASSERT_EQ(cat->UpdateBibRecord(536, SubjectRecord(536, "Waterways"), kLoaded, 5, rows_.location, false, "", ""), 0);
  EXPECT_EQ(HeadingsAmiss(), std::vector<std::string>{});
}

// The statements db/sqlite/statement_trace.cpp wrote down in `path`, each
// as it was prepared.
std::vector<std::string> TracedStatements(const std::string& path) {
  // A file that cannot be opened gives an empty list, which the caller has to check for.
  std::ifstream in(path, std::ios::binary);
  std::vector<std::string> statements;
  // Each entry is two lengths and a newline, then n bytes of statement, m bytes of a second text
  // and one closing byte. With 8 and 2 for SELECT ? it reads 11 bytes and keeps the first 8.
  // Reading by length allows statements that contain newlines.
  for (std::size_t n = 0, m = 0; in >> n >> m && in.get() == '\n';) {
    std::string text(n + m + 1, '\0');
    // An entry that is cut short ends the list with the entries before it.
    if (!in.read(text.data(), static_cast<std::streamsize>(text.size()))) break;
    statements.push_back(text.substr(0, n));
  }
  return statements;
}

// Counts the statements of three updates on one connection, to hold the writer to what it may ask
// when headings are already known and rows already read.
TEST_P(BatchCatTest, AnUpdateAsksTheCatalogueNothingItKnowsAlready) {
  if (GetParam() != Engine::kSqlite) GTEST_SKIP() << "statements are counted through SQLite's trace";
  // Three records join one new heading; one keeps a link, the others have none.
  StoreIndexed({{540, SubjectRecord(540, "Tramroads")},
                {541, BibRecord("541", {{"245", kOld}, {"650", " 0$aTramroads$xHistory."},
                                        {"856", "40$uhttp://id.example.org/541"}})},
                {542, SubjectRecord(542, "Tramroads")}});
  test_support::ScratchFolder traced{"traced"};
  // A copy, so that the traced data source is used by this test's settings alone and the shared
  // setup stays as it is.
  ilsreader::testing::EngineSetup setup = catalogue_->Setup();
  setup.batchcat_dsn = setup.traced_batchcat_dsn;
  testing::WriteIlsSettings(traced.path() + "/", setup);
  const std::string trace = traced.path() + "/statements";
  ::setenv("QM_SQLITE_TRACE", trace.c_str(), 1);
  {
    // The block ends this BatchCat before the trace is read.
    BatchCat cat(context_);
    ASSERT_EQ(cat.Connect(traced.path() + "/", rows_.operator_id, rows_.password), 0);
    ::unsetenv("QM_SQLITE_TRACE");
    // The trace variable is taken away as soon as the connection stands, so connections that are
    // opened later, such as those of the checks, do not write to the same file.
    EXPECT_EQ(cat.UpdateBibRecord(540, SubjectRecord(540, "Tramways"), kLoaded, 5, rows_.location, false, "", ""), 0);
    EXPECT_EQ(cat.UpdateBibRecord(541, BibRecord("541", {{"245", kOld}, {"650", " 0$aTramways$xHistory."},
                                                         {"856", "40$uhttp://id.example.org/541"}}),
                                  kLoaded, 5, rows_.location, false, "", ""),
              0);
    EXPECT_EQ(cat.UpdateBibRecord(542, SubjectRecord(542, "Tramways"), kLoaded, 5, rows_.location, false, "", ""), 0);
  }
  ::unsetenv("QM_SQLITE_TRACE");
  const std::vector<std::string> statements = TracedStatements(trace);
  // Without this, the cases that expect 0 would succeed on an empty or unreadable trace.
  ASSERT_FALSE(statements.empty());
  const std::string& p = setup.prefix;
  const struct {
    std::string start;
    // How many traced statements begin with `start`; 0 means that none may.
    std::size_t runs;
  } cases[] = {
      // The new heading is looked up by the first update alone.
      {"SELECT HEADING_ID FROM " + p + "HEADING WHERE", 1},
      // Each record's heading and subdivision rows are read once, with
      // what they name.
      {"SELECT B.HEADING_ID, B.DISPLAY_HEADING", 3},
      {"SELECT HEADING_ID, DISPLAY_HEADING FROM", 0},
      {"SELECT B.SUBDIV_ID, B.DISPLAY_SUBDIV", 3},
      {"SELECT SUBDIV_ID, DISPLAY_SUBDIV FROM", 0},
      // Links are read where the record has some, and none are removed.
      {"SELECT RECORD_TYPE, LINK FROM " + p + "ELINK_INDEX", 1},
      {"DELETE FROM " + p + "ELINK_INDEX", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.start);
    EXPECT_EQ(static_cast<std::size_t>(std::count_if(statements.begin(), statements.end(),
                                                     [&](const std::string& s) { return s.starts_with(c.start); })),
              c.runs);
  }
  EXPECT_EQ(HeadingsAmiss(), std::vector<std::string>{});
}

TEST_P(BatchCatTest, ARestoreGivesTheRecordBackItsTextBeforeAnUpdateAndTheIndexFollows) {
  const std::string original = BibRecord("512", {{"245", kOld}, {"650", " 0$aCats$xBehavior."}});
  StoreIndexed({{512, original}});
  const std::vector<std::string> indexed = IndexRows(512);
  const auto cat = Connected();
  double date = kLoaded;
  // The first round changes the subject and keeps the title, the second changes the title alone.
  // That leaves two kept texts, of which the older is the original.
  for (const char* title : {"00$aOld title", "00$aNew title"}) {
    ASSERT_EQ(cat->UpdateBibRecord(512, BibRecord("512", {{"245", title}, {"650", " 0$aCats$xPsychology."}}), date, 5,
                                   rows_.location, false, "", ""),
              0);
    ReadBack(512, &date);
  }
  // BibUpdatesSince answers for the whole catalogue, so updates of other records are filtered out.
  // The start lies after the loader's date, which leaves the changes made by the updates.
  const auto updates_of_512 = [&] {
    std::vector<BibUpdate> mine;
    for (const BibUpdate& u : cat->BibUpdatesSince("2020-01-02 00:00:00"))
      if (u.bib_id == 512) mine.push_back(u);
    return mine;
  };
  ASSERT_NE(IndexRows(512), indexed);
  const std::vector<BibUpdate> updates = updates_of_512();
  ASSERT_EQ(updates.size(), 2u);
  EXPECT_EQ(updates[0].operator_id, rows_.operator_id);
  EXPECT_LT(updates[0].action_date, updates[1].action_date);

  // Refused like a stale update: the record has moved on twice since kLoaded.
  EXPECT_EQ(cat->RestoreBibRecord(512, updates[0].action_date, kLoaded), kMoreRecentlyUpdated);
  // Passes the current date, so that the answer comes from the missing history entry and not from
  // a stale copy.
  EXPECT_EQ(cat->RestoreBibRecord(512, "2019-05-06 07:08:09", date), kNothingKept);
  // An update's date stands for the text that it replaced, so naming the first of the two undoes
  // both at once.
  ASSERT_EQ(cat->RestoreBibRecord(512, updates[0].action_date, date), 0);
  // All bytes must match, 005 included: a restore brings back the old text as it was and does not
  // write its own date into it, as an update would.
  EXPECT_TRUE(marc::testing::SameBytes(ReadBack(512), original));
  EXPECT_EQ(IndexRows(512), indexed);
  EXPECT_EQ(HeadingsAmiss(), std::vector<std::string>{});
  // The restore is an update of its own, which can be undone in turn.
  const std::vector<BibUpdate> restored = updates_of_512();
  EXPECT_EQ(restored.size(), 3u);
  // The same restore again leaves the record as it is.
  ReadBack(512, &date);
  // The text to restore equals the text in place, so nothing is written and the list of updates
  // must not grow.
  EXPECT_EQ(cat->RestoreBibRecord(512, updates[0].action_date, date), kAlreadyRestored);
  EXPECT_EQ(updates_of_512().size(), restored.size());
}

TEST_P(BatchCatTest, RefusesARecordOrChangeItCannotStoreAndChangesNothing) {
  const std::string stored = Store(502);
  // Stored so that the case with another record's 001 names a record that does exist; it is
  // refused for not being the record asked for.
  Store(503);
  struct Case {
    const char* what;
    std::string record;
    std::int32_t id = 502, library = 5, location = 7;
    std::int32_t code;
  };
  std::string wrong_length = stored;
  // Changes the last digit of the five-digit length: a 9 becomes 8 and any other digit becomes 9,
  // so the result is different in either case, such as 00123 turning into 00129.
  wrong_length[4] = wrong_length[4] == '9' ? '8' : '9';
  std::string bad_directory = stored;
  // The leader takes bytes 0 to 23, so this is the first byte of the directory, where a digit of a
  // tag belongs.
  bad_directory[24] = 'x';
  // Each case is meant to offend in one way, so that its code can be told from the others. The
  // missing record 599, for one, comes with a matching 001, which leaves its absence as the only
  // reason to refuse it.
  const std::vector<Case> cases = {
      {"empty", "", 502, 5, 7, kNotMarc},
      {"no record terminator", stored.substr(0, stored.size() - 1), 502, 5, 7, kNotMarc},
      {"no leader", "00012nam\x1D", 502, 5, 7, kNoLeader},
      {"a leader of another length", wrong_length, 502, 5, 7, kBadLeaderLength},
      {"a broken directory", bad_directory, 502, 5, 7, kBadStructure},
      {"no 001", BibRecord("", {{"245", kOld}}), 502, 5, 7, kNo001},
      {"two 001", BibRecord("502", {{"001", "  502"}, {"245", kOld}}), 502, 5, 7, kMultiple001},
      {"another record's 001", BibRecord("503", {{"245", kOld}}), 502, 5, 7, kBadRecordId},
      {"no such record", BibRecord("599", {{"245", kOld}}), 599, 5, 7, kBadRecordId},
      {"no 245 $a", BibRecord("502", {{"245", "00$bsubtitle only"}}), 502, 5, 7, kNo245a},
      {"no such library", BibRecord("502", {{"245", kOld}}), 502, 99, 7, kBadLibrary},
      {"not a cataloguing location", BibRecord("502", {{"245", kOld}}), 502, 5, 8, kBadCatalogingLocation},
  };
  const auto connected = Connected();
  BatchCat& cat = *connected;
  // One connection serves all cases, so a refusal must also leave nothing behind that would spoil
  // the next call.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(cat.UpdateBibRecord(c.id, c.record, kLoaded, c.library, c.location, false, "", ""), c.code);
    EXPECT_EQ(ReadBack(502), stored);
  }
}

TEST_P(BatchCatTest, OfTwoWritersThatReadARecordAtOnceTheSecondIsRefused) {
  if (GetParam() != Engine::kPostgres)
    GTEST_SKIP() << "SQLite lets one writer at a time into the whole catalogue";
  Store(509);
  const std::string& p = catalogue_->Setup().prefix;
  tools::CatalogueLoader& l = catalogue_->Loader();
  // The first writer's change takes a while once it holds the record.
  l.Execute("CREATE FUNCTION " + p + "slow_509() RETURNS trigger AS $$ BEGIN PERFORM pg_sleep(2); RETURN NEW; END $$ "
            "LANGUAGE plpgsql");
  // The condition on the text keeps the delay to the first writer. The second writer's rows for
  // the same record would not set it off.
  l.Execute("CREATE TRIGGER slow_509 BEFORE INSERT ON " + p + "BIB_DATA FOR EACH ROW WHEN (NEW.BIB_ID = 509 AND "
            "position('Writer A'::bytea in NEW.RECORD_SEGMENT) > 0) EXECUTE FUNCTION " + p + "slow_509()");
  const auto first = Connected();
  BatchCat second(context_);
  // Longer than the two seconds the first writer sleeps. With the 20 ms that Connected() sets, the
  // second would run into the lock instead of seeing the changed date.
  second.LockWait(30000);
  ASSERT_EQ(second.Connect(folder_, rows_.operator_id, rows_.password), 0);

  const std::string a = BibRecord("509", {{"245", "00$aWriter A"}});
  // Starts at a value other than the expected 0, and is read only after the join, when the thread
  // can no longer write it.
  std::int32_t first_answer = -1;
  std::thread writer([&] { first_answer = first->UpdateBibRecord(509, a, kLoaded, 5, 7, false, "", ""); });
  // Until the first writer sleeps inside its change.
  ilsreader::QuorleDllClass6& db = *catalogue_->Writer();
  // Asks every 10 ms, up to 1000 times, which bounds the wait at a little over ten seconds. The
  // application name keeps sleeping sessions of other programs out of the count.
  for (int i = 0; i < 1000; ++i) {
    db.SQLString("SELECT COUNT(*) FROM pg_stat_activity WHERE wait_event = 'PgSleep' AND application_name = '" +
                 TestCatalogue::WriterApplicationName() + "'");
    db.ExecuteSQL(0);
    db.GetNextRow(-1);
    if (db.CurrentRow(1) == "1") break;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  // Both read the record as loaded; the second waits for the first.
  EXPECT_EQ(second.UpdateBibRecord(509, BibRecord("509", {{"245", "00$aWriter B"}}), kLoaded, 5, 7, false, "", ""),
            kMoreRecentlyUpdated);
  writer.join();
  EXPECT_EQ(first_answer, 0);
  EXPECT_EQ(Without005(ReadBack(509)), Without005(a));
  // The trigger goes first, because PostgreSQL will not drop a function that a trigger still uses.
  l.Execute("DROP TRIGGER slow_509 ON " + p + "BIB_DATA");
  l.Execute("DROP FUNCTION " + p + "slow_509()");
}

// A refusal of one row makes the update answer kEditError rather than raise, and takes back the
// parts of the change written before it.
TEST_P(BatchCatTest, ADatabaseRefusalRollsTheWholeChangeBack) {
  const std::string stored = Store(504);
  const testing::RefusedInserts refused(*catalogue_, "BIB_HISTORY", 504);
  const auto connected = Connected();
  BatchCat& cat = *connected;
  EXPECT_EQ(cat.UpdateBibRecord(504, BibRecord("504", {{"245", "00$aNew"}}), kLoaded, 5, 7, false, "", ""),
            kEditError);
  double date = 0;
  EXPECT_EQ(ReadBack(504, &date), stored);
  // The date matters as much as the text: a master row left with a new date would make the copy a
  // user holds look stale.
  EXPECT_DOUBLE_EQ(date, kLoaded);
  // The connection goes on working.
  Store(505);
  // Another record, because the refusal for 504 stays in force until `refused` goes out of scope.
  EXPECT_EQ(cat.UpdateBibRecord(505, BibRecord("505", {{"245", "00$aNew"}}), kLoaded, 5, 7, false, "", ""), 0);
}

// Faults that concern the whole catalogue, and not one record, are raised as errors, so that a run
// stops instead of counting record after record as refused.
TEST_P(BatchCatTest, AChangeTheDatabaseRefusesAsAWholeRaisesItsCause) {
  struct Case {
    const char* what;
    int error;
    std::string text;
    // The waits expected before the error is raised. An empty list means that the fault is not
    // tried again; three waits lie between four attempts, each twice as long as the one before.
    std::vector<int> waits;
    bool sqlite_only = false;
  };
  const std::vector<Case> cases = {
      {"a read-only data source", kErrorReadOnly, "the catalogue cannot be written: it is read-only", {}},
      {"a lock that outlasts every attempt", kErrorLocked, "the catalogue is locked by another program",
       {1000, 2000, 4000}},
      {"the catalogue file removed", kErrorFileReplaced,
       "the catalogue file was removed or replaced while the run worked", {}, true},
      {"the catalogue file replaced", kErrorFileReplaced,
       "the catalogue file was removed or replaced while the run worked", {}, true},
  };
  const std::string stored = Store(506);
  const ilsreader::testing::EngineSetup& s = catalogue_->Setup();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.sqlite_only && GetParam() != Engine::kSqlite) continue;
    waits_.clear();
    std::unique_ptr<BatchCat> cat;
    std::unique_ptr<LockHolder> lock;
    std::unique_ptr<CatalogueFileAway> away;
    if (c.error == kErrorReadOnly) {
      // The reader's data source, whose user is made a cataloguing operator.
      test_support::ScratchFolder ini("read-only");
      // The file name is cased differently here than in the connection test, and Connect has to
      // find it all the same.
      std::ofstream(ini.path() + "/Vuzoder.INI", std::ios::binary)
          << "[Database]\r\nDSN=" << s.reader_dsn << "\r\nTNP=" << s.prefix << "\r\n";
      // Where both log in under the same name no second operator row is added.
      if (s.reader_uid != s.writer_uid)
        catalogue_->Loader().Execute("INSERT INTO " + s.prefix + "CAT_OPERATOR VALUES (?, 1)", {s.reader_uid});
      cat = std::make_unique<BatchCat>(context_);
      ASSERT_EQ(cat->Connect(ini.path(), s.reader_uid, s.reader_pwd), 0);
    } else {
      cat = Connected();
      if (c.error == kErrorLocked) lock = std::make_unique<LockHolder>(*catalogue_, 506);
      // The flag is read from the end of `what`: "removed" gives false and "replaced" gives true.
      // Rewording these cases would therefore change what they test.
      if (c.error == kErrorFileReplaced) away = std::make_unique<CatalogueFileAway>(std::string(c.what).ends_with("replaced"));
    }
    try {
      cat->UpdateBibRecord(506, BibRecord("506", {{"245", "00$aNew"}}), kLoaded, 5, 7, false, "", "");
      // Records the failure without leaving the test, so that the lock and the file are still put
      // right below.
      ADD_FAILURE() << "no error";
    } catch (const ComponentError& e) {
      EXPECT_EQ(e.Number(), c.error);
      EXPECT_EQ(e.Source(), kBatchCatSource);
      EXPECT_EQ(e.Text(), c.text);
    }
    EXPECT_EQ(waits_, c.waits);
    // The file has to be back and the lock released before the reader can look at the record.
    away.reset();
    lock.reset();
    double date = 0;
    EXPECT_EQ(ReadBack(506, &date), stored);
    EXPECT_DOUBLE_EQ(date, kLoaded);
  }
}

// What the server says decides by its class whether the record or the
// catalogue is at fault: a trigger raises each state as the server would.
TEST_P(BatchCatTest, AnErrorOfTheDatabaseIsTheRecordsOwnOrStopsTheRunByItsClass) {
  if (GetParam() != Engine::kPostgres) GTEST_SKIP() << "only PostgreSQL's triggers raise a state of their choosing";
  struct Case {
    const char* state;
    std::int32_t answer = 0;  // 0: raises `error`
    int error = 0;
    std::string text = "";
    std::vector<int> waits = {};
  };
  // Ends in an open bracket because the server's own message follows. The checks below look for
  // that message and the closing bracket.
  const std::string storage = "the catalogue cannot be written: the database reports a storage fault (";
  // The first two characters of a state are its class. Classes 22, 23, P0, 42 and 0A answer for
  // the record, while 53, 57, 58 and XX count as storage faults. Of the rest, 25006 means
  // read-only, the three lock states are tried again, and 08006 ends the connection.
  const std::vector<Case> cases = {
      {"22007", kEditError},
      {"23505", kEditError},
      {"P0001", kEditError},
      {"42501", kEditError},
      {"0A000", kEditError},
      {"53100", 0, kErrorStorage, storage},
      {"53200", 0, kErrorStorage, storage},
      {"57P01", 0, kErrorStorage, storage},
      {"57014", 0, kErrorStorage, storage},
      {"58030", 0, kErrorStorage, storage},
      {"XX001", 0, kErrorStorage, storage},
      {"25006", 0, kErrorReadOnly, "the catalogue cannot be written: it is read-only"},
      {"40001", 0, kErrorLocked, "the catalogue is locked by another program", {1000, 2000, 4000}},
      {"40P01", 0, kErrorLocked, "the catalogue is locked by another program", {1000, 2000, 4000}},
      {"55P03", 0, kErrorLocked, "the catalogue is locked by another program", {1000, 2000, 4000}},
      {"08006", 0, kErrorConnectionLost, "The connection to the catalogue was lost: "},
  };
  const std::string stored = Store(514);
  const std::string& p = catalogue_->Setup().prefix;
  tools::CatalogueLoader& l = catalogue_->Loader();
  // The state to raise arrives as the trigger's argument and is repeated in the message, so one
  // function serves all cases.
  l.Execute("CREATE FUNCTION " + p + "raise_state() RETURNS trigger AS $$ BEGIN "
            "RAISE EXCEPTION 'raised as %', TG_ARGV[0] USING ERRCODE = TG_ARGV[0]; END $$ LANGUAGE plpgsql");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.state);
    // Made anew for each case, since the state is fixed in the trigger's definition; it is dropped
    // at the end of each round so that its name is free again.
    l.Execute("CREATE TRIGGER raise_514 BEFORE INSERT ON " + p + "BIB_DATA FOR EACH ROW WHEN (NEW.BIB_ID = 514) "
              "EXECUTE FUNCTION " + p + "raise_state('" + c.state + "')");
    waits_.clear();
    // Connected only now, with a new object for each case, so that no case inherits a connection
    // that an earlier error has ended.
    const auto cat = Connected();
    const std::string changed = BibRecord("514", {{"245", "00$aNew"}});
    if (c.answer != 0) {
      EXPECT_EQ(cat->UpdateBibRecord(514, changed, kLoaded, 5, 7, false, "", ""), c.answer);
    } else {
      try {
        cat->UpdateBibRecord(514, changed, kLoaded, 5, 7, false, "", "");
        ADD_FAILURE() << "no error";
      } catch (const ComponentError& e) {
        EXPECT_EQ(e.Number(), c.error);
        EXPECT_EQ(e.Source(), kBatchCatSource);
        EXPECT_TRUE(e.Text().starts_with(c.text)) << e.Text();
        if (c.error == kErrorStorage) {
          EXPECT_NE(e.Text().find(std::string("raised as ") + c.state), std::string::npos) << e.Text();
          EXPECT_TRUE(e.Text().ends_with(")")) << e.Text();
        }
      }
    }
    EXPECT_EQ(waits_, c.waits);
    l.Execute("DROP TRIGGER raise_514 ON " + p + "BIB_DATA");
    double date = 0;
    // Whether the state was answered or raised, the record and its date have to be as loaded.
    EXPECT_EQ(ReadBack(514, &date), stored);
    EXPECT_DOUBLE_EQ(date, kLoaded);
  }
  l.Execute("DROP FUNCTION " + p + "raise_state()");
}

TEST_P(BatchCatTest, AnUpdateThatMeetsALockIsTriedAgainAfterEachWait) {
  Store(507);
  const auto connected = Connected();
  LockHolder lock(*catalogue_, 507);
  // The other program lets go during the second wait.
  on_wait_ = [&] {
    // The first attempt and the one after 1000 ms meet the lock. It is released during the wait of
    // 2000 ms, so the third attempt succeeds and no wait of 4000 ms follows.
    if (waits_.size() == 2) lock.Release();
  };
  const std::string changed = BibRecord("507", {{"245", "00$aNew"}});
  EXPECT_EQ(connected->UpdateBibRecord(507, changed, kLoaded, 5, 7, false, "", ""), 0);
  EXPECT_EQ(waits_, (std::vector<int>{1000, 2000}));
  EXPECT_EQ(Without005(ReadBack(507)), Without005(changed));
}

// Without a connection the call raises instead of returning a code, so it cannot be mistaken for a
// refusal of the record.
TEST_P(BatchCatTest, AnUpdateWithoutAConnectionRaises) {
  BatchCat cat(context_);
  try {
    cat.UpdateBibRecord(1, BibRecord("1", {{"245", kOld}}), kLoaded, 5, 7, false, "", "");
    FAIL() << "no error";
  } catch (const ComponentError& e) {
    EXPECT_EQ(e.Number(), kErrorNotConnected);
    EXPECT_EQ(e.Source(), kBatchCatSource);
  }
}

// Runs each test once for each engine, with the engine's name as the suffix of the test's name.
// GoogleTest requires these names to be unique and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Engines, BatchCatTest, ::testing::Values(Engine::kSqlite, Engine::kPostgres),
                         [](const auto& info) { return EngineName(info.param); });

}  // namespace
}  // namespace quillmend::batchcat
