// The table dump and the structure dump, on each engine.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "common/ascii.h"
#include "common/component_error.h"
#include "ilsreader/quorle_class7.h"
#include "reader_fixture.h"

namespace quillmend::ilsreader {
namespace {

using testing::Engine;
using testing::Raised;
using Dumps = testing::ReaderTest;

// Each TEST_P below runs once on SQLite and once on PostgreSQL, so its expectations must hold for
// both. Where the engines may differ, as in row order or the case of names, the test evens that
// out before comparing.
INSTANTIATE_TEST_SUITE_P(Engines, Dumps, ::testing::Values(Engine::kSqlite, Engine::kPostgres),
                         testing::EngineParamName);

std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// The lines of a file, each of which must end in CR LF.
std::vector<std::string> Lines(const std::string& path) {
  const std::string text = ReadText(path);
  std::vector<std::string> lines;
  size_t at = 0;
  while (at < text.size()) {
    const size_t end = text.find("\r\n", at);
    // ASSERT_NE can't be used in a function that returns a value, so the failure is noted here and
    // the loop is left by hand. Without the break, npos + 2 would wrap round to 1 and the scan
    // would start again from there.
    EXPECT_NE(end, std::string::npos) << "a line without CR LF at octet " << at;
    if (end == std::string::npos) break;
    lines.push_back(text.substr(at, end - at));
    // Steps over both octets, so "a\r\n\r\nb\r\n" gives "a", "" and "b". Empty lines stay in the
    // result because the structure test finds the ends of its blocks by them.
    at = end + 2;
  }
  return lines;
}

std::string DumpPath(const char* name) { return testing::TestCatalogue::Folder() + "/" + name; }

TEST_P(Dumps, TableDumpWritesLabelsAndRows) {
  const std::string path = DumpPath("location.txt");
  int set = 0;
  // Gives the caller a current set before the dump, which runs a query of its own.
  r().ExecuteSQL("SELECT LIBRARY_ID FROM " + prefix() + "LIBRARY", set);
  r().DumpTable(prefix() + "LOCATION", path, 0);
  std::vector<std::string> lines = Lines(path);
  ASSERT_EQ(lines.size(), 3u);
  // PostgreSQL folds unquoted names to small letters, so the labels are compared in capitals.
  EXPECT_EQ(common::AsciiUpper(lines[0]),
            "LOCATION_ID\tLOCATION_CODE\tLOCATION_NAME\tLOCATION_DISPLAY_NAME\tLOCATION_SPINE_LABEL\tSUPPRESS_IN_OPAC");
  // Sorts the rows only; the label line must stay first.
  std::sort(lines.begin() + 1, lines.end());
  EXPECT_EQ(lines[1], "10\tMAIN\tMain stacks\tMain Stacks\tMS\tN");
  EXPECT_EQ(lines[2], "11\tO'HARE\tAirport\tAirport Desk\tAP\tY");
  EXPECT_EQ(r().ResultSet(), set);  // the caller's set is current again
  for (const int limit : {-1, 1, 2}) {
    SCOPED_TRACE(limit);
    r().DumpTable(prefix() + "LOCATION", path, limit);
    // The table has two rows. Limits -1 and 2, like 0 above, give labels and both rows, three
    // lines; limit 1 gives labels and one row, two lines.
    EXPECT_EQ(Lines(path).size(), limit == 1 ? 2u : 3u);
  }
  r().DumpTable(prefix() + "QM_ZZ_MEASURES", path, 0);  // no rows: the labels alone
  EXPECT_EQ(Lines(path).size(), 1u);
}

TEST_P(Dumps, TableNamesAreCheckedBeforeAnySql) {
  const std::string path = DumpPath("refused.txt");
  // Taken before the loop, so that an unchanged count afterwards shows that no refused name
  // reached the database.
  const auto statements = r().SqlStatementsSubmitted();
  for (const char* name :
       {"LOCATION; DROP TABLE LOCATION", "LOCATION WHERE 1=1", "a.b.c", "1LOCATION", " LOCATION", "LOC-ATION",
        "LOCATION--", "main.", ".LOCATION", "x'"}) {
    SCOPED_TRACE(name);
    Raised(kInvalidPropertyValue, [&] { r().DumpTable(name, path, 0); });
  }
  EXPECT_EQ(r().SqlStatementsSubmitted(), statements);
  struct stat st {};
  EXPECT_NE(::stat(path.c_str(), &st), 0);  // no file made
  // An empty name or path has its own error number and text, apart from the invalid-value error
  // for a malformed name.
  ComponentError e = Raised(ObjectError(1051), [&] { r().DumpTable("", path, 0); });
  EXPECT_STREQ(e.what(), "No table name supplied");
  e = Raised(ObjectError(1052), [&] { r().DumpTable("LOCATION", "", 0); });
  EXPECT_STREQ(e.what(), "No output file name supplied");
  // This name is well formed and passes the check, so the failure comes from the database.
  Raised(ObjectError(1000), [&] { r().DumpTable(prefix() + "QM_NO_SUCH_TABLE", path, 0); });
}

TEST_P(Dumps, StructureDumpListsTablesColumnsAndTypes) {
  const std::string path = DumpPath("structure.txt");
  std::vector<bool> busy;
  // Records each call of the hook; the two dumps in the loop must each switch it on and then off.
  reader_->context().busy_hook = [&](bool on) { busy.push_back(on); };
  for (const bool views : {false, true}) {
    SCOPED_TRACE(views);
    r().DumpDatabaseStructure(path, views);
    const std::vector<std::string> lines = Lines(path);
    ASSERT_GT(lines.size(), 5u);
    EXPECT_EQ(lines[0], "AUTH_DATA");  // the first table by name, with no empty line before it
    // Returns the lines between a table's heading and the next empty line, or nothing if the table
    // isn't listed. It looks at the line before the heading, so it must not be asked for the first
    // table in the file.
    auto block = [&](const std::string& table) {
      std::vector<std::string> columns;
      auto at = std::find(lines.begin(), lines.end(), table);
      if (at == lines.end()) return columns;
      EXPECT_EQ(*(at - 1), "") << table;
      for (++at; at != lines.end() && !at->empty(); ++at) columns.push_back(*at);
      return columns;
    };
    EXPECT_EQ(block("LOCATION"), (std::vector<std::string>{
                                     "\tLOCATION_CODE varchar2(10)", "\tLOCATION_DISPLAY_NAME varchar2(60)",
                                     "\tLOCATION_ID number(22)", "\tLOCATION_NAME varchar2(25)",
                                     "\tLOCATION_SPINE_LABEL varchar2(25)", "\tSUPPRESS_IN_OPAC varchar2(1)"}));
    EXPECT_EQ(block("BIB_DATA"), (std::vector<std::string>{"\tBIB_ID number(22)", "\tRECORD_SEGMENT long raw",
                                                            "\tSEQNUM number(22)"}));
    const std::vector<std::string> history = block("BIB_HISTORY");
    EXPECT_NE(std::find(history.begin(), history.end(), "\tACTION_DATE date"), history.end());
    // The type is followed by "***" here, unlike the types expected above.
    EXPECT_EQ(block("QM_ZZ_MEASURES"), std::vector<std::string>{"\tWEIGHT real ***"});
    // The view's two columns appear only in the pass that asks for views.
    EXPECT_EQ(block("QM_LIBRARY_VW").size(), views ? 2u : 0u);
  }
  EXPECT_EQ(busy, (std::vector<bool>{true, false, true, false}));
  // A schema without tables gives an empty file.
  r().TableNamePrefix("qm_empty_schema");
  r().DumpDatabaseStructure(path, true);
  EXPECT_EQ(ReadText(path), "");
  ComponentError e = Raised(ObjectError(1052), [&] { r().DumpDatabaseStructure("", true); });
  EXPECT_STREQ(e.what(), "No output file name supplied");
  // Built with false, this reader has no table prefix, and the dump must raise before it can list
  // anything.
  testing::ReaderUnderTest bare(cat_->Setup(), false);
  e = Raised(ObjectError(1061), [&] { bare->DumpDatabaseStructure(path, true); });
  EXPECT_STREQ(e.what(), "No TableNamePrefix supplied");
}

}  // namespace
}  // namespace quillmend::ilsreader
