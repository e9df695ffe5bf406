// QuorleDllClass6: the ODBC layer of the ILS database reader. It owns (or
// borrows) one ODBC environment and connection, keeps numbered result sets
// each with its own statement and current row, runs SQL, fetches rows as
// texts, binds parameters and turns ODBC failures into ComponentError with
// the source "QuorleDLL". Its only user is QuorleClass7.
//
// Set 0 is the retrieve statement allocated at connect time; sets 1 and up
// are made on demand. Errors other than 380 carry the object-error base.
#pragma once

#include <sql.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "common/context.h"
#include "ilsreader/odbc_handle.h"

namespace quillmend::ilsreader {

// Numbers the component raises are added to this base (0x80040000 as a
// signed 32-bit number); 380 is raised unchanged.
inline constexpr int kObjectErrorBase = -2147221504;
constexpr int ObjectError(int number) { return kObjectErrorBase + number; }

inline constexpr const char* kDllSource = "QuorleDLL";

// Search-type codes that change how column values come back.
inline constexpr int kSearchTypeBibHeading = 1;
inline constexpr int kSearchTypeStandardNumber = 2;
inline constexpr int kSearchTypeHeading = 3;

// A block fetch delivers at most this many rows of at most this many
// columns, each value at most kBlockCell - 1 octets.
inline constexpr int kBlockRows = 25;
inline constexpr int kBlockColumns = 9;
inline constexpr int kBlockCell = 300;
// Subscript out of range: a block statement with more columns than a block holds.
inline constexpr int kErrorSubscript = 9;
// Statement texts of the reader's own retrievals kept prepared per connection.
inline constexpr std::size_t kRetrievalStatements = 64;

// A bound parameter's value: a whole number (bound as a 64-bit integer) or
// bytes (bound as character data, any length).
using ParameterValue = std::variant<std::int64_t, std::string>;

class QuorleDllClass6 {
 public:
  // `context` supplies the yield hook and must outlive the object.
  explicit QuorleDllClass6(const Context& context);
  // Disconnects unless the handles were handed in.
  ~QuorleDllClass6();
  QuorleDllClass6(const QuorleDllClass6&) = delete;
  QuorleDllClass6& operator=(const QuorleDllClass6&) = delete;

  // --- Connection and handles: quorle_dll_connection.cpp ---

  // Connects when not connected; true when connected afterwards. Never
  // raises: a failure leaves the driver's messages in OdbcErrorText().
  bool ConnectToVuzoder();
  void ConnectToVuz();
  // Frees statements, connection and environment; nothing when the handles
  // were handed in or when not connected. Never raises.
  void Disconnect() noexcept;

  const std::string& DSN() const { return dsn_; }
  void DSN(std::string_view v) { dsn_ = v; }
  const std::string& uID() const { return uid_; }
  void uID(std::string_view v) { uid_ = v; }
  const std::string& PWD() const { return pwd_; }
  void PWD(std::string_view v) { pwd_ = v; }

  // A handed-in handle is taken only while none is held; the layer then
  // shares the connection and never releases handed-in handles.
  SQLHENV EnvironmentHandle() const;
  void EnvironmentHandle(SQLHENV v);
  SQLHDBC DatabaseHandle() const;
  void DatabaseHandle(SQLHDBC v);
  bool SharedHandles() const { return shared_handles_; }
  bool Connected() const { return connected_; }

  // Reading the switch while no trace file is named names the default one.
  bool TraceOn();
  // False switches the driver manager's trace off at once; true takes
  // effect at the next connect.
  void TraceOn(bool v);
  const std::string& TraceFileName() const { return trace_file_name_; }
  void TraceFileName(std::string_view v) { trace_file_name_ = v; }

  std::int64_t SqlStatementsSubmitted() const { return statements_submitted_; }
  std::int64_t RetrievalRequestsSubmitted() const { return retrievals_submitted_; }
  void ResetCounters();
  // "major.minor.revision" of this build.
  std::string Version() const;
  // The driver's messages collected by the last failure.
  const std::string& OdbcErrorText() const { return odbc_error_text_; }

  // --- Result sets and execution: quorle_dll_sets.cpp ---

  int ResultSet() const { return result_set_; }
  // Makes a set current; 380 for a number outside 0..SetCount().
  void ResultSet(int v);
  // True for 0..SetCount(); otherwise 380 when a checking member asked for
  // it, else false.
  bool CheckResultSet(int set);
  int SetCount() const { return static_cast<int>(sets_.size()) - 1; }
  bool IsRetrieval() const { return is_retrieval_; }
  // True lets CurrentRow address set 0.
  void IsRetrieval(bool v);
  void PushResultSet();
  // Makes the last saved number current again (380 when no longer valid).
  void PopResultSet();
  // Gives the current set a statement, making a new set when it is 0.
  void AssignStatementHandle();
  // The text last executed on the current set.
  std::string SQLString() const;
  // The text for the next ExecuteSQL.
  void SQLString(std::string_view v);
  // Runs SQLString() on `set` (below 0: the current set; 0: a new set).
  void ExecuteSQL(int set);
  void ExecuteSearch() { ExecuteSQL(-1); }
  // Executes `sql` on `stmt` for the current set, with the parameters bound
  // for this execution if any (prepared), else directly.
  void MyExecuteSQL(std::string_view sql, SQLHSTMT stmt, bool from_execute_sql);
  SQLHSTMT ResultSetStatement() const;
  SQLHSTMT RetrieveStatement() const;
  // Runs `sql` on set 0 (which must be current) with the parameters given
  // since the last execution, on a statement kept for that text: prepared
  // at its first run on this connection and only executed afterwards, as
  // long as no more than kRetrievalStatements texts are kept (later ones
  // are prepared on the retrieve statement each time). Set 0 then reads
  // that statement's rows; the other sets are untouched.
  void ExecuteRetrieval(std::string_view sql);
  // The retrieval statements run and not closed since; CloseRetrievals(n)
  // closes the cursors of all but the first `n`, so that a frame closes
  // what it ran and no cursor keeps a read of the catalogue open.
  std::size_t OpenRetrievals() const { return open_retrievals_.size(); }
  void CloseRetrievals(std::size_t keep) noexcept;
  int ResultSetSearchType() const;
  void ResultSetSearchType(int v);
  // Closes the statement's cursor; return code ignored.
  void FreeStatement(SQLHSTMT stmt) noexcept;

  // --- Rows and column values: quorle_dll_rows.cpp ---

  // Fetches the next row of `stmt` into the current set. The end of the rows
  // leaves every column empty; a fetch or read error raises 1000. Values
  // are read whole, however long.
  void RealNextRow(SQLHSTMT stmt);
  // Fetches the next row of a set (below 1: the current set); nothing when
  // not connected.
  void GetNextRow(int set);
  // One value of the current row: CurrentRow(column) or CurrentRow(set,
  // column), the latter making `set` current. 1049/1050 for a bad set or
  // column.
  std::string CurrentRow(int column_or_set, int column = 0);
  // The length the driver reported for a value (-1 for null).
  int CurrentRowLength(int column_or_set, int column = 0);
  int ColumnCount(int set);
  int ResultSetColumns() const;
  void ResultSetColumns(int v);
  // The column labels of a set joined by line feeds.
  std::string ColumnHeaders(int set);
  void DisplayResultHeaders();
  // The C type with which a column of the current set is read (0: text).
  void ResultSetColumnDataType(int column, int value);

  // --- Block fetch and scrolling: quorle_dll_blocks.cpp ---

  // Rows per fetch for the next ExecuteSQL (let), or of the current set's
  // statement (get; 0 for set 0). A let outside the 16-bit range raises 6
  // and changes nothing. 2 or more fetch in blocks of at most kBlockRows.
  int RowsPerFetch() const;
  void RowsPerFetch(int v);
  // Fetches the row an ODBC orientation and offset name into the current
  // set; the first scroll after ExecuteSQL always lands on the first row.
  // A rejected fetch leaves the row empty and raises nothing. A set that
  // was fetching in blocks reads single rows from its first scroll on.
  void GetNextRowScroll(int fetch_direction, int rows_to_scroll);

  // --- Bound parameters: quorle_dll_parameters.cpp ---

  // Records one parameter for the next execution. `in_out` is 1 (input),
  // 2 (input/output) or 4 (output); `value_type` 1 or 12 for text, 2 to 8
  // for whole numbers. 380 for any other value, before anything changes.
  void BindParameter(int sequence, int in_out, int value_type, const ParameterValue& value);
  // The value of an output or input/output parameter of a set (below 1:
  // the current set) after its execution.
  ParameterValue FetchParameter(int sequence, int set);

 private:
  struct ParameterEntry {
    bool in_use = false;
    int in_out = 0;
    bool is_text = true;
    std::int64_t number = 0;
    std::vector<char> buffer;  // text bytes; heap storage stays put while bound
    SQLLEN indicator = 0;      // length indicator the driver reads and writes
  };

  // A set's block buffers, made once and never moved while bound: the
  // driver writes into them at every block fetch.
  struct BlockBuffers {
    std::vector<char> cells = std::vector<char>(static_cast<size_t>(kBlockColumns * kBlockRows * kBlockCell));
    std::vector<SQLLEN> indicators = std::vector<SQLLEN>(static_cast<size_t>(kBlockColumns * kBlockRows));
    std::vector<SQLUSMALLINT> row_status = std::vector<SQLUSMALLINT>(static_cast<size_t>(kBlockRows));
    SQLULEN rows_fetched = 0;
    SQLULEN row_count = 0;   // rows of the last block
    SQLULEN next_row = 0;    // the block row served next
    bool attributes = false; // the statement has a row array of more than one row
    bool bound = false;      // the columns are bound to the cells
  };

  struct ResultSetEntry {
    // Declared before the statement, so that the statement goes first.
    std::unique_ptr<BlockBuffers> block;
    StatementHandle statement;
    SQLHSTMT borrowed = SQL_NULL_HSTMT;  // set 0 points at the retrieve statement
    std::string column_headers;
    int column_count = 0;
    std::string sql_string;
    std::vector<std::string> values;  // current row, one per column
    std::vector<SQLLEN> lengths;
    std::vector<int> column_data_type = std::vector<int>(2, 0);
    int search_type = 0;
    bool is_prepared = false;
    std::string prepared_sql;
    int parameter_count = 0;
    std::vector<ParameterEntry> parameters;  // index 0 unused
    int rows_per_fetch = 0;
    bool scroll_started = false;
    SQLHSTMT Handle() const { return statement ? statement.Get() : borrowed; }
  };

  ResultSetEntry& Current() { return *sets_[static_cast<size_t>(result_set_)]; }
  const ResultSetEntry& Current() const { return *sets_[static_cast<size_t>(result_set_)]; }
  void ResetSetTable();
  void CountResultColumns();
  void GetOdbcErrorText(SQLHSTMT stmt);
  bool LastErrorIsInvalidCursorState() const;
  [[noreturn]] void RaiseStatementError(std::string_view sql, SQLHSTMT stmt, SQLRETURN rc);
  void TakePendingParameters(ResultSetEntry& set);
  void BindSetParameters(ResultSetEntry& set, SQLHSTMT stmt);
  void FetchRowInto(ResultSetEntry& set, SQLHSTMT stmt);
  // True when a fetch gave a row; false at the end of the rows (or for a
  // statement without any); raises 1000 for a failed fetch.
  bool Fetched(SQLRETURN rc, SQLHSTMT stmt);
  void ReadColumn(ResultSetEntry& set, SQLHSTMT stmt, int column);
  // Stores a column's value and length, with the set's search-type rule.
  static void StoreColumn(ResultSetEntry& set, int column, std::string value, SQLLEN length);
  // quorle_dll_blocks.cpp
  void SetBlockAttributes(ResultSetEntry& set, SQLHSTMT stmt);
  void BindBlockColumns(ResultSetEntry& set, SQLHSTMT stmt);
  void UnbindBlockColumns(ResultSetEntry& set, SQLHSTMT stmt) noexcept;
  void FetchBlockRow(ResultSetEntry& set, SQLHSTMT stmt);
  void DeliverBlockRow(ResultSetEntry& set, SQLULEN row);
  void RealNextRowScroll(ResultSetEntry& set, SQLHSTMT stmt, int fetch_direction, int rows_to_scroll);
  void BuildHeaders(ResultSetEntry& set);
  int ChooseSet(int set);
  void SwitchTraceOn() noexcept;

  const Context& context_;

  // Connection.
  quillmend::ilsreader::EnvironmentHandle env_;
  ConnectionHandle dbc_;
  StatementHandle retrieve_statement_;
  // The reader's own retrieval statements by text, and those with a cursor
  // open, in the order they ran.
  std::map<std::string, StatementHandle, std::less<>> retrieval_statements_;
  std::vector<SQLHSTMT> open_retrievals_;
  SQLHENV handed_env_ = SQL_NULL_HENV;
  SQLHDBC handed_dbc_ = SQL_NULL_HDBC;
  bool connected_ = false;
  bool shared_handles_ = false;
  std::string dsn_, uid_, pwd_;
  bool trace_on_ = false;
  std::string trace_file_name_;
  std::int64_t statements_submitted_ = 0;
  std::int64_t retrievals_submitted_ = 0;
  std::string odbc_error_text_;
  std::vector<std::string> odbc_error_states_;

  // Result sets.
  bool is_retrieval_ = false;
  int lowest_set_ = 1;
  int result_set_ = 0;
  bool raise_on_bad_set_ = false;
  std::vector<std::unique_ptr<ResultSetEntry>> sets_;
  std::vector<int> set_stack_;
  std::string sql_string_;
  bool sql_changed_ = false;
  int pending_rows_per_fetch_ = 0;

  // Parameters waiting for the next execution (index 0 unused).
  std::vector<ParameterEntry> pending_parameters_;
  int pending_parameter_count_ = 0;
};

}  // namespace quillmend::ilsreader
