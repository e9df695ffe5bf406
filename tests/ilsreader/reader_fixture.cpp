/*
 * Builds a fixed set of exchange-format records, stores them with their surrounding rows through a
 * TestCatalogue's loader, and gives tests a reader on the result. ReaderTest::SetUp asks
 * FixtureCatalogue for its engine's catalogue, which is filled on the first request and shared by
 * later tests of the process, so a test that changed it would change what the next ones read. The
 * ReaderUnderTest made afterwards belongs to one test and has a settings folder of its own. Column
 * and Rows read a result set to its end and return plain strings to compare.
 */
#include "reader_fixture.h"

#include <stdlib.h>

#include <filesystem>
#include <stdexcept>

#include "catalogue_loader/catalogue_loader.h"
#include "platform/folders.h"

namespace quillmend::ilsreader::testing {
namespace {

using tools::RecordKind;
using tools::RecordRows;

void LoadFixture(TestCatalogue& cat) {
  tools::CatalogueLoader& l = cat.Loader();
  const std::string p = cat.Setup().prefix;
  const FixtureRecords& r = Records();
  RecordRows bib;
  bib.library_id = "5";
  l.StoreRecord(RecordKind::kBibliographic, 1001, r.bib_long, bib);
  l.StoreRecord(RecordKind::kBibliographic, 1002, r.bib_short, bib);
  RecordRows branch;
  branch.library_id = "7";
  // The same octets as 1002 go in under another id and library, so the 001 inside record 1003
  // still reads 1002.
  l.StoreRecord(RecordKind::kBibliographic, 1003, r.bib_short, branch);
  l.StoreRecord(RecordKind::kAuthority, 2001, r.auth_cyrillic);
  RecordRows hold;
  hold.location_id = "10";
  hold.bib_ids = {1002, 1001};
  l.StoreRecord(RecordKind::kHoldings, 3001, r.hold_long, hold);
  // Records the ILS would not write itself: short and missing segments.
  l.StoreSegments(RecordKind::kBibliographic, 1101,
                  {std::string(990, 'a'), std::string(950, 'b'), std::string(400, 'c')});
  l.Execute("INSERT INTO " + p + "BIB_MASTER (BIB_ID, LIBRARY_ID, SUPPRESS_IN_OPAC) VALUES (1101, 5, 'n')");
  l.StoreSegments(RecordKind::kBibliographic, 1102, {std::string(990, 'a'), "", std::string(10, 'c')});
  l.StoreSegments(RecordKind::kBibliographic, 1103, {std::string(990, 'a')});
  l.StoreSegments(RecordKind::kBibliographic, 1103, {std::string(10, 'c')}, 3);
  // No statement in this function inserts a BIB_MASTER row for 1102, 1103 or 1104; of these
  // hand-made bibliographic records only 1101 gets one.
  l.StoreSegments(RecordKind::kBibliographic, 1104, {"no master row"});
  l.StoreSegments(RecordKind::kHoldings, 3101, {std::string(250, 'h'), std::string(120, 'i')});
  l.Execute("INSERT INTO " + p + "MFHD_MASTER (MFHD_ID, LOCATION_ID, SUPPRESS_IN_OPAC) VALUES (3101, 10, 'y')");
  // The newest date, 2023 by OPC, goes in second of three, so neither the first nor the last row
  // inserted is the latest action.
  for (const auto& [date, op] : std::vector<std::pair<std::string, std::string>>{
           {"2021-03-04 05:06:07", "OPA"}, {"2023-01-02 03:04:05", "OPC"}, {"2022-06-07 08:09:10", "OPB"}}) {
    l.Execute("INSERT INTO " + p + "BIB_HISTORY (BIB_ID, ACTION_DATE, OPERATOR_ID, ACTION_TYPE_ID) VALUES (1001, ?, ?, 2)",
              {date, op});
  }
  l.Execute("INSERT INTO " + p + "LIBRARY VALUES (5, 'Main', 'Main Library', 'XMAIN')");
  l.Execute("INSERT INTO " + p + "LIBRARY VALUES (7, 'Branch', 'Branch Library', 'XBR')");
  l.Execute("INSERT INTO " + p + "LOCATION VALUES (10, 'MAIN', 'Main stacks', 'Main Stacks', 'MS', 'N')");
  l.Execute("INSERT INTO " + p + "LOCATION VALUES (11, 'O''HARE', 'Airport', 'Airport Desk', 'AP', 'Y')");
  l.Execute("INSERT INTO " + p + "CAT_OPERATOR VALUES ('op1', 1)");
  l.Execute("INSERT INTO " + p + "CAT_OPERATOR VALUES ('op2', 2)");
  l.Execute("INSERT INTO " + p + "CAT_OPERATOR VALUES ('op2', 3)");
  l.Execute("INSERT INTO " + p + "CAT_PROFILE VALUES (1, 'one', 'N', 'Y', 'N', 'N', 'N', 'N', 'N', 'N', 'N', 'N', 'N', 'y')");
  l.Execute("INSERT INTO " + p + "CAT_PROFILE VALUES (2, 'two', 'N', 'N', 'N', 'N', 'N', 'N', 'N', 'N', 'N', 'Y', 'N', 'N')");
  l.Execute("INSERT INTO " + p + "CAT_PROFILE VALUES (3, 'three', 'N', 'N', 'N', 'N', 'N', 'Y', 'N', 'N', 'N', 'N', 'N', 'N')");
  // The policy rows below give 7 a 'Y' and 12 an 'N', while 3 gets no row, so the three locations
  // cover three different cases.
  for (const int loc : {3, 7, 12}) {
    l.Execute("INSERT INTO " + p + "CAT_SECURITY_LOCS VALUES (1, ?)", {std::int64_t{loc}});
  }
  l.Execute("INSERT INTO " + p + "CAT_POLICY_LOCS VALUES (7, 'Y')");
  l.Execute("INSERT INTO " + p + "CAT_POLICY_LOCS VALUES (12, 'N')");
  l.Execute("INSERT INTO " + p + "BASE_CURRENCY VALUES ('United States', 'USD', 'Dollar', 2, '.')");
  l.Execute("INSERT INTO " + p + "VERSIONS VALUES ('DATABASE', '2007.1.0')");
  // In SQL LIKE an underscore matches any one character, so an unescaped pattern a_b would find
  // the axb row as well.
  l.Execute("INSERT INTO " + p + "ELINK_INDEX VALUES (1001, 'B', 'http://example.org/a_b')");
  l.Execute("INSERT INTO " + p + "ELINK_INDEX VALUES (1002, 'B', 'http://example.org/axb')");
  LoadIndexedFixture(cat);
}

}  // namespace

const FixtureRecords& Records() {
  static const FixtureRecords records = [] {
    FixtureRecords r;
    std::vector<std::pair<std::string, std::string>> fields = {{"001", "1001"}, {"008", std::string(40, ' ')}};
    for (int i = 0; i < 40; ++i) {
      // The literal is split after the \x1f because a hex escape takes in every hex digit that
      // follows, and the a of aNote is one.
      fields.emplace_back("500", "  \x1f" "aNote " + std::to_string(i) + " with some text to fill the record up.");
    }
    // The 40 notes take 49 or 50 octets each with their terminator and the whole record 2566,
    // which at 990 octets a segment makes 990, 990 and 586.
    r.bib_long = MakeRecord('a', fields);
    r.bib_short = MakeRecord('a', {{"001", "1002"}, {"245", "10\x1f" "aShort title /\x1f" "cby someone   "}});
    r.auth_cyrillic = MakeRecord('z', {{"001", "2001"},
                                       {"100", "1 \x1f" "a\xd0\x9f\xd1\x83\xd1\x88\xd0\xba\xd0\xb8\xd0\xbd, "
                                               "\xd0\x90\xd0\xbb\xd0\xb5\xd0\xba\xd1\x81\xd0\xb0\xd0\xbd\xd0\xb4\xd1\x80"}});
    std::vector<std::pair<std::string, std::string>> hold = {{"001", "3001"}, {"004", "1002"}};
    for (int i = 0; i < 12; ++i) hold.emplace_back("852", "0 \x1f" "bMAIN\x1fhQA76." + std::to_string(i) + " .X1 2020");
    r.hold_long = MakeRecord('x', hold);
    return r;
  }();
  return records;
}

TestCatalogue* FixtureCatalogue(Engine engine) {
  static bool loaded[2] = {false, false};
  TestCatalogue* cat = TestCatalogue::Get(engine);
  if (cat == nullptr) return nullptr;
  bool& flag = loaded[engine == Engine::kSqlite ? 0 : 1];
  if (!flag) {
    // Set before the load, so a load that throws is not repeated on a half-filled catalogue by the
    // next test.
    flag = true;
    LoadFixture(*cat);
  }
  return cat;
}

ReaderUnderTest::ReaderUnderTest(const EngineSetup& setup, bool set_connection_data) {
  std::string pattern = TestCatalogue::Folder() + "/settings-XXXXXX";
  // mkdtemp replaces the X's in place, so from here on the pattern holds the real folder name.
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  context_.settings_folder = pattern;
  reader_ = std::make_unique<QuorleClass7>(context_);
  if (set_connection_data) {
    reader_->DSN(setup.reader_dsn);
    reader_->uID(setup.reader_uid);
    reader_->PWD(setup.reader_pwd);
    reader_->TableNamePrefix(setup.prefix);
  }
}

// The reader goes before the folder it was given, and the error_code form keeps a failed removal
// from throwing out of the destructor.
ReaderUnderTest::~ReaderUnderTest() {
  reader_.reset();
  std::error_code ec;
  std::filesystem::remove_all(context_.settings_folder, ec);
}

// The old reader is destroyed before the new one is built, so the two never exist together on one
// folder. Connection data is not set again here.
void ReaderUnderTest::Renew() {
  reader_.reset();
  reader_ = std::make_unique<QuorleClass7>(context_);
}

void ReaderTest::SetUp() {
  cat_ = FixtureCatalogue(GetParam());
  // The skip returns from SetUp at once, leaving reader_ null; GoogleTest then does not run the
  // test body.
  if (cat_ == nullptr) GTEST_SKIP() << EngineName(GetParam()) << " not available";
  reader_ = std::make_unique<ReaderUnderTest>(cat_->Setup());
}

std::vector<std::string> ReaderTest::Column(int set, int column) {
  std::vector<std::string> values;
  while (r().GetNextRow(set)) values.push_back(r().CurrentRow(set, column));
  return values;
}

std::vector<std::string> ReaderTest::Rows(const std::string& sql) {
  int set = 0;
  r().ExecuteSQL(sql, set);
  std::vector<std::string> rows;
  const int columns = r().ColumnCount(set);
  while (r().GetNextRow(set)) {
    std::string row;
    // Columns count from 1, and an empty value still keeps its bar: values a, nothing and c give
    // "a||c".
    for (int c = 1; c <= columns; ++c) row += (c > 1 ? "|" : "") + r().CurrentRow(set, c);
    rows.push_back(row);
  }
  return rows;
}

std::string EngineParamName(const ::testing::TestParamInfo<Engine>& info) { return EngineName(info.param); }

}  // namespace quillmend::ilsreader::testing
