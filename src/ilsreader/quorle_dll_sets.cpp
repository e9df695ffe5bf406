// The result-set table, the stack of saved set numbers, statement execution
// and the text of ODBC errors.
#include <sqlext.h>

#include <cstdint>

#include "common/ascii.h"
#include "common/component_error.h"
#include "ilsreader/ilsreader_internal.h"
#include "ilsreader/quorle_dll_class6.h"

namespace quillmend::ilsreader {

void QuorleDllClass6::ResultSet(int v) {
  raise_on_bad_set_ = true;
  if (CheckResultSet(v)) result_set_ = v;
}

bool QuorleDllClass6::CheckResultSet(int set) {
  if (set >= 0 && set <= SetCount()) {
    raise_on_bad_set_ = false;
    return true;
  }
  if (raise_on_bad_set_) {
    throw ComponentError(kInvalidPropertyValue, kDllSource,
                         "Invalid value for ResultSet property (" + std::to_string(set) + ")");
  }
  return false;
}

void QuorleDllClass6::IsRetrieval(bool v) {
  is_retrieval_ = v;
  lowest_set_ = v ? 0 : 1;
}

void QuorleDllClass6::PushResultSet() { set_stack_.push_back(result_set_); }

void QuorleDllClass6::PopResultSet() {
  if (set_stack_.empty()) return;
  ResultSet(set_stack_.back());
  set_stack_.pop_back();
}

void QuorleDllClass6::AssignStatementHandle() {
  if (result_set_ >= 1 && result_set_ <= SetCount()) return;
  sets_.push_back(std::make_unique<ResultSetEntry>());
  ResultSet(SetCount());
  ResultSetEntry& set = Current();
  if (!SQL_SUCCEEDED(set.statement.Allocate(DatabaseHandle()))) {
    throw ComponentError(ObjectError(1003), kDllSource,
                         "Could not allocate a statement handle for set " + std::to_string(result_set_));
  }
  // Scrolling needs a cursor that can move back; drivers default to a
  // forward-only one. A driver that cannot give it keeps its own (01S02);
  // the PostgreSQL driver gives one only to statements that start with
  // SELECT.
  SQLSetStmtAttr(set.statement.Get(), SQL_ATTR_CURSOR_TYPE, reinterpret_cast<SQLPOINTER>(SQL_CURSOR_STATIC), 0);
  set.search_type = 0;
}

std::string QuorleDllClass6::SQLString() const { return Current().sql_string; }

void QuorleDllClass6::SQLString(std::string_view v) {
  sql_string_ = v;
  sql_changed_ = true;
}

SQLHSTMT QuorleDllClass6::ResultSetStatement() const { return Current().Handle(); }

SQLHSTMT QuorleDllClass6::RetrieveStatement() const { return retrieve_statement_.Get(); }

void QuorleDllClass6::ExecuteRetrieval(std::string_view sql) {
  if (sql.empty()) throw ComponentError(ObjectError(1008), kDllSource, "No SQLString supplied");
  ResultSetEntry& set = Current();
  auto found = retrieval_statements_.find(sql);
  if (found == retrieval_statements_.end() && retrieval_statements_.size() < kRetrievalStatements &&
      retrieve_statement_) {
    StatementHandle stmt;
    if (!SQL_SUCCEEDED(stmt.Allocate(DatabaseHandle()))) RaiseStatementError(sql, SQL_NULL_HSTMT, SQL_ERROR);
    const SQLRETURN rc = SQLPrepare(stmt.Get(), const_cast<SQLCHAR*>(reinterpret_cast<const SQLCHAR*>(sql.data())),
                                    static_cast<SQLINTEGER>(sql.size()));
    if (!SQL_SUCCEEDED(rc)) {
      ++statements_submitted_;
      RaiseStatementError(sql, stmt.Get(), rc);
    }
    found = retrieval_statements_.emplace(std::string(sql), std::move(stmt)).first;
  }
  if (found == retrieval_statements_.end()) {
    // Past the kept texts, or not connected: the one retrieve statement.
    set.borrowed = retrieve_statement_.Get();
    open_retrievals_.push_back(set.borrowed);
    MyExecuteSQL(sql, set.borrowed, false);
    return;
  }
  const SQLHSTMT stmt = found->second.Get();
  set.borrowed = stmt;
  SQLFreeStmt(stmt, SQL_CLOSE);
  TakePendingParameters(set);
  BindSetParameters(set, stmt);
  open_retrievals_.push_back(stmt);
  const SQLRETURN rc = SQLExecute(stmt);
  ++statements_submitted_;
  if (rc == SQL_SUCCESS || rc == SQL_SUCCESS_WITH_INFO || rc == SQL_NEED_DATA) {
    CountResultColumns();
    return;
  }
  RaiseStatementError(sql, stmt, rc);
}

void QuorleDllClass6::CloseRetrievals(std::size_t keep) noexcept {
  while (open_retrievals_.size() > keep) {
    SQLFreeStmt(open_retrievals_.back(), SQL_CLOSE);
    open_retrievals_.pop_back();
  }
}

int QuorleDllClass6::ResultSetSearchType() const { return Current().search_type; }

void QuorleDllClass6::ResultSetSearchType(int v) { Current().search_type = v; }

void QuorleDllClass6::FreeStatement(SQLHSTMT stmt) noexcept {
  if (stmt != SQL_NULL_HSTMT) SQLFreeStmt(stmt, SQL_CLOSE);
}

void QuorleDllClass6::ExecuteSQL(int set) {
  if (sql_string_.empty()) throw ComponentError(ObjectError(1008), kDllSource, "No SQLString supplied");
  ConnectToVuzoder();
  if (set >= 0) ResultSet(set);
  if (!connected_) {
    // Without a connection there is no statement to run on: report the
    // connect's own messages as this statement's failure.
    RaiseStatementError(sql_string_, SQL_NULL_HSTMT, SQL_INVALID_HANDLE);
  }
  AssignStatementHandle();
  ResultSetEntry& entry = Current();
  entry.sql_string = sql_string_;
  entry.scroll_started = false;
  entry.rows_per_fetch = pending_rows_per_fetch_;
  pending_rows_per_fetch_ = 0;
  const SQLHSTMT stmt = entry.Handle();
  SQLFreeStmt(stmt, SQL_CLOSE);
  SQLFreeStmt(stmt, SQL_RESET_PARAMS);
  SetBlockAttributes(entry, stmt);
  sql_changed_ = false;
  MyExecuteSQL(sql_string_, stmt, true);
}

void QuorleDllClass6::TakePendingParameters(ResultSetEntry& set) {
  if (pending_parameter_count_ == 0) {
    set.parameter_count = 0;
    return;
  }
  set.parameter_count = pending_parameter_count_;
  set.parameters = std::move(pending_parameters_);
  pending_parameters_.clear();
  pending_parameter_count_ = 0;
}

void QuorleDllClass6::MyExecuteSQL(std::string_view sql, SQLHSTMT stmt, bool from_execute_sql) {
  if (sql.empty()) throw ComponentError(ObjectError(1008), kDllSource, "No SQLString supplied");
  if (stmt == SQL_NULL_HSTMT) RaiseStatementError(sql, stmt, SQL_INVALID_HANDLE);
  ResultSetEntry& set = Current();
  if (set.block) {
    // The first fetch after an execution reads a new block.
    set.block->row_count = 0;
    set.block->next_row = 0;
  }
  if (!from_execute_sql) {
    SQLFreeStmt(stmt, SQL_CLOSE);
    SQLFreeStmt(stmt, SQL_RESET_PARAMS);
  }
  // Parameters given since the last execution belong to this one; a
  // statement without them always runs directly, never a stale prepared one.
  TakePendingParameters(set);
  SQLRETURN rc;
  if (set.parameter_count > 0) {
    if (!set.is_prepared || set.prepared_sql != sql) {
      set.is_prepared = false;
      rc = SQLPrepare(stmt, const_cast<SQLCHAR*>(reinterpret_cast<const SQLCHAR*>(sql.data())),
                      static_cast<SQLINTEGER>(sql.size()));
      if (!SQL_SUCCEEDED(rc)) {
        ++statements_submitted_;
        RaiseStatementError(sql, stmt, rc);
      }
      set.is_prepared = true;
      set.prepared_sql = sql;
    }
    BindSetParameters(set, stmt);
    rc = SQLExecute(stmt);
  } else {
    // Direct execution replaces whatever the statement had prepared.
    set.is_prepared = false;
    rc = SQLExecDirect(stmt, const_cast<SQLCHAR*>(reinterpret_cast<const SQLCHAR*>(sql.data())),
                       static_cast<SQLINTEGER>(sql.size()));
  }
  ++statements_submitted_;
  if (rc == SQL_SUCCESS || rc == SQL_SUCCESS_WITH_INFO || rc == SQL_NEED_DATA) {
    CountResultColumns();
    if (set.rows_per_fetch >= 2 && set.block && set.block->attributes) BindBlockColumns(set, stmt);
    return;
  }
  RaiseStatementError(sql, stmt, rc);
}

void QuorleDllClass6::RaiseStatementError(std::string_view sql, SQLHSTMT stmt, SQLRETURN rc) {
  if (stmt != SQL_NULL_HSTMT) GetOdbcErrorText(stmt);
  // The result set names the statement: its handle is an address, another
  // in every run, which would make a report of one failure differ from run
  // to run.
  const std::string h = "set " + std::to_string(result_set_);
  throw ComponentError(ObjectError(1000), h + " " + kDllSource,
                       h + " : " + std::string(sql) + " : " + odbc_error_text_ + "\nReturn: " + SignedText(rc));
}

void QuorleDllClass6::CountResultColumns() {
  ResultSetEntry& set = Current();
  SQLSMALLINT n = 0;
  if (!SQL_SUCCEEDED(SQLNumResultCols(set.Handle(), &n))) n = 0;
  set.column_count = n;
}

void QuorleDllClass6::GetOdbcErrorText(SQLHSTMT stmt) {
  std::string text;
  odbc_error_states_.clear();
  const std::pair<SQLSMALLINT, SQLHANDLE> passes[] = {
      {SQL_HANDLE_ENV, EnvironmentHandle()}, {SQL_HANDLE_DBC, DatabaseHandle()}, {SQL_HANDLE_STMT, stmt}};
  for (const auto& [type, handle] : passes) {
    for (const Diagnostic& d : ReadDiagnostics(type, handle)) {
      if (!text.empty()) text += '\n';
      text += d.message.empty() ? "Error--No error information available" : d.message;
      text += " Native error: " + SignedText(d.native);
      odbc_error_states_.push_back(d.state);
    }
  }
  odbc_error_text_ = text.empty() ? "Can't retrieve error message text" : text;
}

bool QuorleDllClass6::LastErrorIsInvalidCursorState() const {
  for (const std::string& s : odbc_error_states_) {
    if (s == "24000") return true;
  }
  return common::ContainsAsciiNoCase(odbc_error_text_, "Invalid cursor state");
}

}  // namespace quillmend::ilsreader
