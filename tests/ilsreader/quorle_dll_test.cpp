/*
 * Runs the ODBC layer QuorleDllClass6 against live SQLite and PostgreSQL catalogues, each test
 * once per engine. The fixture takes the catalogue for its engine, makes sure the common rows are
 * loaded, and builds a new layer on a reader login for every test. Most tests follow one path:
 * SQLString sets the text, ExecuteSQL runs it into a numbered result set, GetNextRow fetches, and
 * CurrentRow reads columns counted from 1. Bound parameters and a block size are set beforehand
 * and taken up by the next execution. The loaded rows are shared by the tests of an engine, and
 * several tests count on exactly four of them, so no test may change the table.
 */
#include "ilsreader/quorle_dll_class6.h"

#include <sqlext.h>

#include <gtest/gtest.h>

#include <string>

#include "common/component_error.h"
#include "reader_fixture.h"

namespace quillmend::ilsreader {
namespace {

using testing::Engine;
using testing::Raised;
using testing::TestCatalogue;

// The rows every layer test reads, put in once per catalogue.
void EnsureRows(TestCatalogue& cat) {
  // One flag per engine, kept for the whole test process. The flag is set before the table is
  // made, so a load that breaks off is not started again by the next test.
  static bool done[2] = {false, false};
  bool& flag = done[cat.Setup().engine == Engine::kSqlite ? 0 : 1];
  if (flag) return;
  flag = true;
  auto& l = cat.Loader();
  l.Execute("CREATE TABLE " + cat.Setup().prefix + "QM_TEST_ROWS (ID INTEGER, NAME TEXT, BIG BIGINT)");
  const std::string insert = "INSERT INTO " + cat.Setup().prefix + "QM_TEST_ROWS (ID, NAME, BIG) VALUES (?, ?, ?)";
  // 5000000000 does not fit in 32 bits, and the name holds a quote. Later tests look this row up
  // by both.
  l.Execute(insert, {std::int64_t{1}, std::string("O'Brien"), std::int64_t{5000000000}});
  // Percent sign, underscore and semicolon mean something in LIKE patterns or SQL text. They must
  // come back here as plain characters.
  l.Execute(insert, {std::int64_t{2}, std::string("100%_done;"), std::int64_t{2}});
  // 3003 characters in all. The END at the tail shows whether a long value was cut.
  l.Execute(insert, {std::int64_t{3}, std::string(3000, 'x') + "END", std::int64_t{3}});
  l.Execute(insert, {std::int64_t{4}, std::string(100000, 'y'), std::int64_t{4}});
  // The reader has a login of its own on PostgreSQL and can read the loader's table only once
  // SELECT is granted. Granting more than that would break ReaderConnectionCannotWrite.
  if (cat.Setup().engine == Engine::kPostgres) {
    l.Execute("GRANT SELECT ON " + cat.Setup().prefix + "QM_TEST_ROWS TO " + cat.Setup().reader_uid);
  }
}

// The catalogue is only pointed to and serves many tests, while the layer belongs to one test.
// Whatever a test does to handles, sets or counters is therefore gone in the next one.
class QuorleDll : public ::testing::TestWithParam<Engine> {
 protected:
  void SetUp() override {
    cat_ = TestCatalogue::Get(GetParam());
    // GTEST_SKIP returns from SetUp, and GoogleTest then leaves out the test body, so no test
    // meets the null layer_.
    if (cat_ == nullptr) GTEST_SKIP() << testing::EngineName(GetParam()) << " not available";
    EnsureRows(*cat_);
    layer_ = testing::ConnectReader(context_, cat_->Setup());
  }
  std::string Table() const { return cat_->Setup().prefix + "QM_TEST_ROWS"; }
  // Runs `sql` on a new set and fetches its first row.
  int Run(const std::string& sql) {
    // Set 0 asks ExecuteSQL for a new set, which becomes the current one, and -1 then means that
    // current set. The number is returned so that a call can be nested, as in CurrentRow(Run(sql),
    // 1).
    layer_->SQLString(sql);
    layer_->ExecuteSQL(0);
    layer_->GetNextRow(-1);
    return layer_->ResultSet();
  }

  // Declared ahead of layer_, which is built with it: members are destroyed in reverse order, so
  // the context outlives the layer.
  Context context_;
  TestCatalogue* cat_ = nullptr;
  std::unique_ptr<QuorleDllClass6> layer_;
};

// The engine's name becomes the suffix of each test's name. GoogleTest requires these suffixes to
// be distinct.
INSTANTIATE_TEST_SUITE_P(Engines, QuorleDll, ::testing::Values(Engine::kSqlite, Engine::kPostgres),
                         [](const auto& info) { return testing::EngineName(info.param); });

TEST_P(QuorleDll, ConnectsOnceAndDisconnectsCleanly) {
  EXPECT_TRUE(layer_->ConnectToVuzoder());
  // The handle is kept for comparison, because a true result from the second call alone would not
  // show that the first connection was kept.
  const SQLHSTMT retrieve = layer_->RetrieveStatement();
  EXPECT_NE(retrieve, static_cast<SQLHSTMT>(nullptr));
  EXPECT_TRUE(layer_->ConnectToVuzoder());
  EXPECT_EQ(layer_->RetrieveStatement(), retrieve);
  layer_->Disconnect();
  EXPECT_FALSE(layer_->Connected());
  EXPECT_EQ(layer_->DatabaseHandle(), static_cast<SQLHDBC>(nullptr));
  EXPECT_EQ(layer_->SetCount(), 0);
  layer_->Disconnect();  // a second call does nothing
}

TEST_P(QuorleDll, FailedConnectLeavesNoHandlesAndReportsTheDriver) {
  layer_->DSN(TestCatalogue::MissingDsn());
  EXPECT_FALSE(layer_->ConnectToVuzoder());
  EXPECT_EQ(layer_->EnvironmentHandle(), static_cast<SQLHENV>(nullptr));
  EXPECT_EQ(layer_->DatabaseHandle(), static_cast<SQLHDBC>(nullptr));
  EXPECT_NE(layer_->OdbcErrorText().find("not found"), std::string::npos);
  // ExecuteSQL connects by itself when there is no connection. The failure then surfaces as a
  // raise that carries both the driver's text and the statement that could not run.
  layer_->SQLString("SELECT 1");
  const ComponentError e = Raised(ObjectError(1000), [&] { layer_->ExecuteSQL(0); });
  EXPECT_NE(std::string(e.what()).find("not found"), std::string::npos) << e.what();
  EXPECT_NE(std::string(e.what()).find("SELECT 1"), std::string::npos);
}

TEST_P(QuorleDll, HandedInEnvironmentAloneMakesOwnConnectionButReleasesNothing) {
  EnvironmentHandle env;
  ASSERT_TRUE(SQL_SUCCEEDED(env.Allocate(SQL_NULL_HANDLE)));
  layer_->EnvironmentHandle(env.Get());
  EXPECT_TRUE(layer_->SharedHandles());
  EXPECT_TRUE(layer_->ConnectToVuzoder());
  // The layer has put an environment of its own in place of the one handed in.
  EXPECT_NE(layer_->EnvironmentHandle(), env.Get());
  // Handles count as shared from the moment one is handed in, so Disconnect leaves open even the
  // connection the layer made for itself.
  layer_->Disconnect();
  EXPECT_TRUE(layer_->Connected());
  // A second handle is ignored while one is held.
  const SQLHENV held = layer_->EnvironmentHandle();
  layer_->EnvironmentHandle(env.Get());
  EXPECT_EQ(layer_->EnvironmentHandle(), held);
}

TEST_P(QuorleDll, SharesAHandedInConnection) {
  auto owner = testing::ConnectReader(context_, cat_->Setup());
  ASSERT_TRUE(owner->ConnectToVuzoder());
  {
    // The inner scope ends the borrower while the owner is still connected, so that its destructor
    // has run before the owner's next query.
    QuorleDllClass6 borrower(context_);
    borrower.EnvironmentHandle(owner->EnvironmentHandle());
    borrower.DatabaseHandle(owner->DatabaseHandle());
    borrower.SQLString("SELECT ID FROM " + Table() + " WHERE ID = 2");
    borrower.ExecuteSQL(0);
    borrower.GetNextRow(-1);
    EXPECT_EQ(borrower.CurrentRow(1), "2");
  }
  // The borrower's end left the owner's connection working.
  owner->SQLString("SELECT ID FROM " + Table() + " WHERE ID = 1");
  owner->ExecuteSQL(0);
  owner->GetNextRow(-1);
  EXPECT_EQ(owner->CurrentRow(1), "1");
}

TEST_P(QuorleDll, TraceSwitchNamesDefaultFile) {
  EXPECT_FALSE(layer_->TraceOn());
  EXPECT_EQ(layer_->TraceFileName(), "c:\\temp\\log.log");
}

TEST_P(QuorleDll, NewSetsAreNumberedAndReused) {
  EXPECT_EQ(Run("SELECT ID FROM " + Table() + " WHERE ID = 1"), 1);
  EXPECT_EQ(Run("SELECT ID FROM " + Table() + " WHERE ID = 2"), 2);
  layer_->SQLString("SELECT ID FROM " + Table() + " WHERE ID = 3");
  // Naming an existing set runs the new text in it and makes it current again, where a 0 would
  // have opened set 3.
  layer_->ExecuteSQL(1);
  EXPECT_EQ(layer_->ResultSet(), 1);
  EXPECT_EQ(layer_->SQLString(), "SELECT ID FROM " + Table() + " WHERE ID = 3");
  layer_->SQLString("SELECT 99");  // not executed: SQLString still reports set 1's text
  EXPECT_EQ(layer_->SQLString(), "SELECT ID FROM " + Table() + " WHERE ID = 3");
  layer_->GetNextRow(-1);
  EXPECT_EQ(layer_->CurrentRow(1), "3");
  // With two arguments the set comes first and the column second. The read also makes that set the
  // current one, which the last check shows.
  EXPECT_EQ(layer_->CurrentRow(2, 1), "2");  // set 2 kept its own row
  EXPECT_EQ(layer_->ResultSet(), 2);
}

TEST_P(QuorleDll, BadSetNumbersAreRefusedWithoutChange) {
  Run("SELECT 1");
  // Only set 1 exists. The refused number leaves the current set as it was.
  const ComponentError e = Raised(kInvalidPropertyValue, [&] { layer_->ResultSet(2); });
  EXPECT_STREQ(e.what(), "Invalid value for ResultSet property (2)");
  EXPECT_EQ(layer_->ResultSet(), 1);
  layer_->ResultSet(1);
  EXPECT_FALSE(layer_->CheckResultSet(7));  // right after a good check: no raise
  // Set 0 may be selected but has no row to read, which gives 1049. Naming a set that does not
  // exist in the read itself gives 1050.
  Raised(ObjectError(1049), [&] { layer_->ResultSet(0), layer_->CurrentRow(1); });
  Raised(ObjectError(1050), [&] { layer_->CurrentRow(1, 2); });
}

TEST_P(QuorleDll, StackRestoresTheCallersSet) {
  Run("SELECT 1");
  Run("SELECT 2");
  layer_->ResultSet(1);
  // The first push saves 1 and the other eleven save 0, since set 0 is chosen after each push.
  // Only the twelfth pop reaches the first entry, so a stack that lost its oldest entries would
  // end on 0.
  for (int i = 0; i < 12; ++i) {
    layer_->PushResultSet();
    layer_->ResultSet(0);
  }
  for (int i = 0; i < 12; ++i) layer_->PopResultSet();
  EXPECT_EQ(layer_->ResultSet(), 1);
  EXPECT_EQ(layer_->CurrentRow(1), "1");
}

TEST_P(QuorleDll, FailedStatementsRaiseWithTheDriversText) {
  ASSERT_TRUE(layer_->ConnectToVuzoder());
  struct Case {
    std::string sql;
    std::string in_text;
  } const cases[] = {
      {"SELEC ID FROM " + Table(), "SELEC"},
      {"SELECT * FROM " + cat_->Setup().prefix + "NO_SUCH_TABLE", "no_such_table"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sql);
    layer_->SQLString(c.sql);
    const ComponentError e = Raised(ObjectError(1000), [&] { layer_->ExecuteSQL(0); });
    const std::string text = e.what();
    // The message holds the statement between its own separators, after the set's name and ahead
    // of the driver's details.
    EXPECT_NE(text.find(" : " + c.sql + " : "), std::string::npos) << text;
    std::string lower = text;
    for (char& ch : lower) ch = (ch >= 'A' && ch <= 'Z') ? static_cast<char>(ch + 32) : ch;
    // The comparison ignores case. SELEC has 5 characters and so looks for "selec"; the longer
    // table name takes the other branch and looks for "no_such_table".
    EXPECT_NE(lower.find(c.in_text.size() > 5 ? "no_such_table" : "selec"), std::string::npos) << text;
    EXPECT_NE(text.find("Native error:"), std::string::npos);
    // -1 is ODBC's SQL_ERROR.
    EXPECT_NE(text.find("\nReturn: -1"), std::string::npos);
    // The statement is named by its result set, never by its handle.
    const std::string set = "set " + std::to_string(layer_->ResultSet());
    EXPECT_EQ(e.Source(), set + " QuorleDLL");
    EXPECT_TRUE(text.starts_with(set + " : ")) << text;
  }
  // Both statements failed, so the counter counts submissions and not successes.
  EXPECT_EQ(layer_->SqlStatementsSubmitted(), 2);
  layer_->ResetCounters();
  EXPECT_EQ(layer_->SqlStatementsSubmitted(), 0);
}

TEST_P(QuorleDll, ReaderConnectionCannotWrite) {
  layer_->SQLString("DELETE FROM " + Table());
  Raised(ObjectError(1000), [&] { layer_->ExecuteSQL(0); });
  layer_->SQLString("INSERT INTO " + Table() + " (ID) VALUES (9)");
  Raised(ObjectError(1000), [&] { layer_->ExecuteSQL(0); });
  // The four rows from EnsureRows must still be there after the two refusals, and the same layer
  // must still be able to read them.
  EXPECT_EQ(layer_->CurrentRow(Run("SELECT COUNT(*) FROM " + Table()), 1), "4");
}

TEST_P(QuorleDll, EmptySqlIsRefusedBeforeConnecting) {
  // With this data source a connection attempt would raise 1000. Getting 1008 shows that the empty
  // text is caught first.
  layer_->DSN(TestCatalogue::MissingDsn());
  Raised(ObjectError(1008), [&] { layer_->ExecuteSQL(0); });
  EXPECT_FALSE(layer_->Connected());
}

TEST_P(QuorleDll, ColumnsNineAndUpAndNullsKeepTheirPlace) {
  // Thirteen columns, with a null in column 10 and an empty text in column 11. Both read as "", so
  // only the length tells them apart: SQL_NULL_DATA for the null and 0 for the empty text. The
  // texts after them show that neither shifts its neighbours.
  Run("SELECT 'a1', 'a2', 'a3', 'a4', 'a5', 'a6', 'a7', 'a8', 'a9', NULL, '', 'a12', 'a13'");
  ASSERT_EQ(layer_->ColumnCount(-1), 13);
  const char* expected[] = {"a9", "", "", "a12", "a13"};
  for (int c = 9; c <= 13; ++c) EXPECT_EQ(layer_->CurrentRow(c), expected[c - 9]) << c;
  EXPECT_EQ(layer_->CurrentRowLength(10), SQL_NULL_DATA);
  EXPECT_EQ(layer_->CurrentRowLength(11), 0);
  EXPECT_EQ(layer_->CurrentRowLength(13), 3);
  // The statement has one row. Fetching past it raises nothing and leaves the columns empty, the
  // sign of the end that ReadAll relies on.
  layer_->GetNextRow(-1);
  EXPECT_EQ(layer_->CurrentRow(1), "");
}

TEST_P(QuorleDll, LongValuesAreReadWhole) {
  Run("SELECT NAME FROM " + Table() + " WHERE ID = 3");
  EXPECT_EQ(layer_->CurrentRow(1), std::string(3000, 'x') + "END");
  EXPECT_EQ(layer_->CurrentRowLength(1), 3003);
  Run("SELECT NAME FROM " + Table() + " WHERE ID = 4");
  EXPECT_EQ(layer_->CurrentRow(1), std::string(100000, 'y'));
  // The value itself was read whole, but its length of 100000 is more than CurrentRowLength can
  // give, so it raises instead of returning a wrong number.
  Raised(kOverflow, [&] { layer_->CurrentRowLength(1); });
}

TEST_P(QuorleDll, SearchTypesRewriteTheirColumns) {
  // Each search type changes certain columns of the fetched row. For a heading, column 4 is turned
  // from pairs of hex digits into characters (41 is A, 42 is B), and column 7 becomes Y when it
  // holds something and N when it is empty. A standard number can also pass unchanged, as 0201
  // does.
  struct Case {
    int search_type;
    std::string select;
    int column;
    std::string expected;
  } const cases[] = {
      {kSearchTypeStandardNumber, "SELECT 1, 'A10X'", 2, "010"},
      {kSearchTypeStandardNumber, "SELECT 1, '0201'", 2, "0201"},
      {kSearchTypeBibHeading, "SELECT 1, '6501'", 2, "650"},
      {kSearchTypeHeading, "SELECT 1, 2, 3, '4142', 5, 6, ''", 4, "AB"},
      {kSearchTypeHeading, "SELECT 1, 2, 3, '4142', 5, 6, ''", 7, "N"},
      {kSearchTypeHeading, "SELECT 1, 2, 3, '4142', 5, 6, '12'", 7, "Y"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.select);
    layer_->SQLString(c.select);
    layer_->ExecuteSQL(0);
    // The type is given to the current set, so it comes after ExecuteSQL has made that set, and
    // before the fetch whose row is to be rewritten.
    layer_->ResultSetSearchType(c.search_type);
    layer_->GetNextRow(-1);
    EXPECT_EQ(layer_->CurrentRow(c.column), c.expected);
  }
}

TEST_P(QuorleDll, LabelsComeFromTheDriver) {
  Run("SELECT ID AS FIRST_COL, NAME AS SECOND_COL FROM " + Table() + " WHERE ID = 1");
  std::string labels = layer_->ColumnHeaders(-1);
  // PostgreSQL folds unquoted names to lower case, so the labels are raised to upper case before
  // they are compared.
  for (char& ch : labels) ch = (ch >= 'a' && ch <= 'z') ? static_cast<char>(ch - 32) : ch;
  EXPECT_EQ(labels, "FIRST_COL\nSECOND_COL");
}

TEST_P(QuorleDll, GetNextRowBeforeConnectingDoesNothing) {
  layer_->GetNextRow(-1);
  EXPECT_EQ(layer_->RetrievalRequestsSubmitted(), 0);
}

TEST_P(QuorleDll, ParameterArgumentsAreChecked) {
  // Each case spoils one argument and keeps the others valid, so the message must name that one.
  // 12 is SQL_VARCHAR. Only the end of the text is compared.
  struct Case {
    int sequence, in_out, value_type;
    std::string text_end;
  } const cases[] = {
      {0, 1, 12, "(0); must be 1 or higher"},
      {1, 3, 12, "(3); must be input (1), input/output (2) or output (4)"},
      {1, 1, 9, "(9); must be character (1)"},
  };
  for (const Case& c : cases) {
    const ComponentError e =
        Raised(kInvalidPropertyValue, [&] { layer_->BindParameter(c.sequence, c.in_out, c.value_type, std::string("x")); });
    const std::string text = e.what();
    EXPECT_EQ(text.substr(text.size() - c.text_end.size()), c.text_end);
  }
  // The type is accepted here but the text is not a whole number. It is refused when bound, before
  // there is any statement to run.
  Raised(kInvalidPropertyValue, [&] { layer_->BindParameter(1, 1, SQL_INTEGER, std::string("12a")); });
}

TEST_P(QuorleDll, BoundValuesMatchExactlyAndInjectNothing) {
  struct Case {
    std::string name;
    std::string expected_id;
  } const cases[] = {
      {"O'Brien", "1"},
      {"100%_done;", "2"},
      {"100%", ""},
      {"' OR '1'='1", ""},
      {"x'; DELETE FROM " + Table() + "; --", ""},
      {std::string(3000, 'x') + "END", "3"},  // far beyond 256 octets
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name.substr(0, 40));
    // Bound anew in each round, ahead of the execution that uses it. The value is compared with =
    // and not read as a pattern or as SQL, so "100%" finds nothing although row 2 begins with it,
    // and a name that matches no row leaves column 1 empty.
    layer_->BindParameter(1, SQL_PARAM_INPUT, SQL_VARCHAR, c.name);
    EXPECT_EQ(layer_->CurrentRow(Run("SELECT ID FROM " + Table() + " WHERE NAME = ?"), 1), c.expected_id);
  }
  // The value is beyond 32 bits although the type given is SQL_INTEGER. It must still reach the
  // driver whole to find row 1.
  layer_->BindParameter(1, SQL_PARAM_INPUT, SQL_INTEGER, std::int64_t{5000000000});
  EXPECT_EQ(layer_->CurrentRow(Run("SELECT ID FROM " + Table() + " WHERE BIG = ?"), 1), "1");
  // Still four rows, so the DELETE inside one of the values was treated as text.
  EXPECT_EQ(layer_->CurrentRow(Run("SELECT COUNT(*) FROM " + Table()), 1), "4");
}

TEST_P(QuorleDll, AStatementWithoutParametersNeverRunsAStalePreparedOne) {
  ASSERT_TRUE(layer_->ConnectToVuzoder());
  // This test goes below ExecuteSQL and does its steps by hand: choose set 0, mark the work as
  // retrieval, run on the retrieve handle, state the column count and fetch. That puts all three
  // statements on one handle.
  layer_->ResultSet(0);
  layer_->IsRetrieval(true);
  layer_->BindParameter(1, SQL_PARAM_INPUT, SQL_INTEGER, std::int64_t{1});
  layer_->MyExecuteSQL("SELECT ID FROM " + Table() + " WHERE ID = ?", layer_->RetrieveStatement(), false);
  layer_->ResultSetColumns(1);
  layer_->RealNextRow(layer_->RetrieveStatement());
  EXPECT_EQ(layer_->CurrentRow(1), "1");
  // The handle still has the earlier text prepared with the value 1. Running that again would give
  // 1, so the 2 below shows that the new text ran.
  layer_->MyExecuteSQL("SELECT ID FROM " + Table() + " WHERE ID = 2", layer_->RetrieveStatement(), false);
  layer_->RealNextRow(layer_->RetrieveStatement());
  EXPECT_EQ(layer_->CurrentRow(1), "2");
  // The same prepared text runs again with new values.
  layer_->BindParameter(1, SQL_PARAM_INPUT, SQL_INTEGER, std::int64_t{3});
  layer_->MyExecuteSQL("SELECT ID FROM " + Table() + " WHERE ID = ?", layer_->RetrieveStatement(), false);
  layer_->RealNextRow(layer_->RetrieveStatement());
  EXPECT_EQ(layer_->CurrentRow(1), "3");
}

TEST_P(QuorleDll, FetchParameterChecksItsArguments) {
  Run("SELECT 1");
  // The range in the message runs from 1 to the number of bound parameters. The statement has
  // none, hence "between 1 and 0"; a sequence number of 0 gets a wording of its own.
  ComponentError e = Raised(ObjectError(1058), [&] { layer_->FetchParameter(1, 0); });
  EXPECT_STREQ(e.what(), "Sequence number (1 in FetchParameter not valid; between 1 and 0");
  e = Raised(ObjectError(1058), [&] { layer_->FetchParameter(0, 0); });
  EXPECT_STREQ(e.what(), "Sequence number (0 in FetchParameter not valid; there are no bound parameters in this statement");
  // There is no set 5, and this raises the same number as a bad sequence number.
  Raised(ObjectError(1058), [&] { layer_->FetchParameter(1, 5); });
  layer_->BindParameter(1, SQL_PARAM_INPUT, SQL_INTEGER, std::int64_t{1});
  Run("SELECT ID FROM " + Table() + " WHERE ID = ?");
  // The parameter now exists, so the sequence check passes, but it was bound as input only and has
  // no value to give back.
  e = Raised(ObjectError(1059), [&] { layer_->FetchParameter(1, 0); });
  EXPECT_STREQ(e.what(), "Parameter 1 not defined as output or input/output");
}

}  // namespace
}  // namespace quillmend::ilsreader

namespace quillmend::ilsreader {
namespace {

// Rows 1 to `n`: the number, a text, and a null in every seventh row. The
// statement starts with SELECT: the PostgreSQL driver gives other
// statements a forward-only cursor whatever was asked.
std::string NumberedRows(int n) {
  // For n = 7 the first row is 1, v1, w and the last is 7, v7 and a null. The recursion starts
  // from row 1 whatever n is, so n must be at least 1. ORDER BY fixes the order that the block and
  // scroll tests depend on.
  return "SELECT I, 'v' || I, CASE WHEN I % 7 = 0 THEN NULL ELSE 'w' END FROM (WITH RECURSIVE N(I) AS "
         "(SELECT 1 UNION ALL SELECT I + 1 FROM N WHERE I < " +
         std::to_string(n) + ") SELECT I FROM N) T ORDER BY I";
}

std::vector<std::string> ReadAll(QuorleDllClass6& layer) {
  std::vector<std::string> rows;
  // An empty first column is taken as the end of the set. That holds for NumberedRows, whose first
  // column is a number in every row; a query with a null or empty first column would stop early. A
  // null third column reads as "", giving "7|v7|".
  for (layer.GetNextRow(-1); !layer.CurrentRow(1).empty(); layer.GetNextRow(-1)) {
    rows.push_back(layer.CurrentRow(1) + "|" + layer.CurrentRow(2) + "|" + layer.CurrentRow(3));
  }
  return rows;
}

TEST_P(QuorleDll, BlocksDeliverTheRowsOfSingleFetches) {
  std::vector<std::string> expected;
  for (int i = 1; i <= 60; ++i) expected.push_back(std::to_string(i) + "|v" + std::to_string(i) + (i % 7 ? "|w" : "|"));
  // The sizes put the end of the 60 rows in different places: blocks of 2 end exactly on the last
  // row, while 7 leaves a last block of 4, 25 one of 10 and 40 one of 20. 0 fetches single rows.
  for (const int rows_per_fetch : {0, 1, 2, 7, 25, 40}) {
    SCOPED_TRACE(rows_per_fetch);
    layer_->RowsPerFetch(rows_per_fetch);
    layer_->SQLString(NumberedRows(60));
    layer_->ExecuteSQL(0);
    EXPECT_EQ(layer_->RowsPerFetch(), rows_per_fetch);
    // Taken after ExecuteSQL, so that the difference covers the fetching alone. It must be the
    // same for every block size, since calls are counted and not blocks.
    const auto fetches = layer_->RetrievalRequestsSubmitted();
    EXPECT_EQ(ReadAll(*layer_), expected);
    EXPECT_EQ(layer_->RetrievalRequestsSubmitted(), fetches + 61);  // one per row served, and the end
  }
}

TEST_P(QuorleDll, RowsPerFetchBelongsToTheNextExecution) {
  EXPECT_EQ(layer_->RowsPerFetch(), 0);  // set 0
  layer_->SQLString(NumberedRows(3));
  layer_->ExecuteSQL(0);
  // The setter stores a value for the next execution, while the getter reports what the current
  // set was run with. The value is used up by one execution: the set goes from 0 to 10 and back to
  // 0.
  layer_->RowsPerFetch(10);
  EXPECT_EQ(layer_->RowsPerFetch(), 0);  // the current set's, not yet the new value
  layer_->ExecuteSQL(-1);
  EXPECT_EQ(layer_->RowsPerFetch(), 10);
  layer_->ExecuteSQL(-1);
  EXPECT_EQ(layer_->RowsPerFetch(), 0);
  EXPECT_EQ(ReadAll(*layer_).size(), 3u);  // single rows again, from unbound columns
  layer_->RowsPerFetch(3);
  // A refused size must not disturb the 3 already waiting, which the next execution takes up.
  Raised(kOverflow, [&] { layer_->RowsPerFetch(40000); });
  layer_->ExecuteSQL(-1);
  EXPECT_EQ(layer_->RowsPerFetch(), 3);
}

TEST_P(QuorleDll, BlockSetsKeepTheirOwnRows) {
  layer_->RowsPerFetch(4);
  layer_->SQLString(NumberedRows(9));
  layer_->ExecuteSQL(0);
  const int a = layer_->ResultSet();
  layer_->RowsPerFetch(3);
  layer_->SQLString("SELECT NAME, ID FROM " + Table() + " WHERE ID < 3 ORDER BY ID");
  layer_->ExecuteSQL(0);
  const int b = layer_->ResultSet();
  const char* b_rows[] = {"O'Brien", "100%_done;", ""};
  // The two sets are read in turn, so a buffer shared between them would mix their rows. Set a
  // needs blocks of 4, 4 and 1. Set b has only two rows, and the index stays at 2 to expect an
  // empty column from each further fetch.
  for (int i = 0; i < 9; ++i) {
    layer_->GetNextRow(a);
    EXPECT_EQ(layer_->CurrentRow(a, 1), std::to_string(i + 1));
    layer_->GetNextRow(b);
    EXPECT_EQ(layer_->CurrentRow(b, 1), b_rows[std::min(i, 2)]);
  }
}

TEST_P(QuorleDll, BlocksRefuseWhatTheirCellsCannotHold) {
  layer_->RowsPerFetch(5);
  layer_->SQLString("SELECT 1, 2, 3, 4, 5, 6, 7, 8, 9, 10");
  const ComponentError e = Raised(kErrorSubscript, [&] { layer_->ExecuteSQL(0); });
  EXPECT_NE(std::string(e.what()).find("at most 9 columns"), std::string::npos) << e.what();
  layer_->RowsPerFetch(5);
  layer_->SQLString("SELECT ID, NAME FROM " + Table() + " WHERE ID IN (2, 3) ORDER BY ID");
  layer_->ExecuteSQL(0);
  // Both rows fit in one block of five, yet the long one is refused only when its turn comes, so
  // row 2 is still served.
  layer_->GetNextRow(-1);
  EXPECT_EQ(layer_->CurrentRow(2), "100%_done;");
  // The 3003 octets of row 3 would come back cut.
  Raised(ObjectError(1000), [&] { layer_->GetNextRow(-1); });
  layer_->ExecuteSQL(-1);  // single rows read it whole
  layer_->GetNextRow(-1);
  layer_->GetNextRow(-1);
  EXPECT_EQ(layer_->CurrentRow(2).size(), 3003u);
}

TEST_P(QuorleDll, ScrollingMovesByOrientationAndOffset) {
  layer_->GetNextRowScroll(SQL_FETCH_NEXT, 0);  // not connected: nothing
  EXPECT_EQ(layer_->RetrievalRequestsSubmitted(), 0);
  for (const int rows_per_fetch : {0, 4}) {
    SCOPED_TRACE(rows_per_fetch);
    layer_->RowsPerFetch(rows_per_fetch);
    layer_->SQLString(NumberedRows(5));
    layer_->ExecuteSQL(0);
    if (rows_per_fetch > 0) {
      layer_->GetNextRow(-1);  // a block first; the scroll then reads single rows
      EXPECT_EQ(layer_->CurrentRow(1), "1");
    }
    // The steps share one cursor over five rows, so each expected row depends on the step before:
    // from row 2, relative -1 gives 1, absolute 3 gives 3, and prior gives 2. The last step moves
    // past row 5 and leaves the columns empty.
    struct Step {
      int orientation, offset;
      const char* row;
    } const steps[] = {
        {SQL_FETCH_LAST, 0, "1"},  // the first scroll lands on the first row
        {SQL_FETCH_LAST, 0, "5"},   {SQL_FETCH_FIRST, 0, "1"},    {SQL_FETCH_NEXT, 0, "2"},
        {SQL_FETCH_RELATIVE, -1, "1"}, {SQL_FETCH_ABSOLUTE, 3, "3"}, {SQL_FETCH_PRIOR, 0, "2"},
        {SQL_FETCH_ABSOLUTE, 5, "5"}, {SQL_FETCH_NEXT, 0, ""},
    };
    const auto fetches = layer_->RetrievalRequestsSubmitted();
    for (const Step& s : steps) {
      layer_->GetNextRowScroll(s.orientation, s.offset);
      EXPECT_EQ(layer_->CurrentRow(1), s.row) << s.orientation << " " << s.offset;
    }
    // Scrolling does not add to the count of retrieval requests, unlike GetNextRow.
    EXPECT_EQ(layer_->RetrievalRequestsSubmitted(), fetches);
    // The cursor stands past the end here, and an absolute move must still bring it back to a row.
    layer_->GetNextRowScroll(SQL_FETCH_ABSOLUTE, 4);
    EXPECT_EQ(layer_->CurrentRow(2), "v4");
    EXPECT_EQ(layer_->CurrentRowLength(2), 2);
  }
}

}  // namespace
}  // namespace quillmend::ilsreader

namespace quillmend::ilsreader {
namespace {

// SQLite has no procedures, hence no parameters that come back.
TEST_P(QuorleDll, InputOutputParametersComeBackFromACall) {
  if (GetParam() != Engine::kPostgres) GTEST_SKIP() << "SQLite has no procedures";
  const std::string p = cat_->Setup().prefix;
  // The loader makes the functions and the reader only calls them. OR REPLACE lets the test run
  // again on a catalogue that already has them.
  cat_->Loader().Execute("CREATE OR REPLACE FUNCTION " + p + "qm_twice(INOUT v integer) LANGUAGE sql AS 'SELECT v * 2'");
  // A quote inside the quoted body is written twice, so the body ends in || '!' and the result is
  // one character longer than the input.
  cat_->Loader().Execute("CREATE OR REPLACE FUNCTION " + p +
                         "qm_shout(INOUT t varchar) LANGUAGE sql AS 'SELECT upper(t) || ''!'''");
  layer_->BindParameter(1, SQL_PARAM_INPUT_OUTPUT, SQL_INTEGER, std::int64_t{21});
  layer_->SQLString("{call " + p + "qm_twice(?)}");
  layer_->ExecuteSQL(0);
  const int set = layer_->ResultSet();
  layer_->GetNextRow(-1);
  // FetchParameter gives a variant. std::get throws if it holds another type, so this also checks
  // that an integer parameter comes back as a 64-bit integer.
  EXPECT_EQ(std::get<std::int64_t>(layer_->FetchParameter(1, set)), 42);
  // The 8000 characters come back as 8001, within the least room of 8192. The 9000 get a room of
  // 9000 and would need 9001.
  struct Case {
    std::string in, out;
    bool fits;  // in the room given: the value's length, at least 8192 octets
  } const cases[] = {
      {"ab'c; %_", "AB'C; %_!", true},
      {std::string(8000, 'x'), std::string(8000, 'X') + "!", true},
      {std::string(9000, 'x'), "", false},  // one octet past the room: refused, never cut
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in.substr(0, 10));
    layer_->BindParameter(1, SQL_PARAM_INPUT_OUTPUT, SQL_VARCHAR, c.in);
    layer_->SQLString("{call " + p + "qm_shout(?)}");
    layer_->ExecuteSQL(set);
    layer_->GetNextRow(-1);
    if (c.fits) {
      EXPECT_EQ(std::get<std::string>(layer_->FetchParameter(1, set)), c.out);
    } else {
      // The call and the fetch go through, and the missing room is reported only when the value is
      // asked for.
      Raised(ObjectError(1060), [&] { layer_->FetchParameter(1, set); });
    }
  }
}

}  // namespace
}  // namespace quillmend::ilsreader
