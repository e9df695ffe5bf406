// Connection, handed-in handles, the driver manager's trace and counters.
#include "ilsreader/quorle_dll_class6.h"

#include <sqlext.h>

#include <algorithm>

#include "ilsreader/ilsreader_internal.h"

namespace quillmend::ilsreader {

SQLRETURN BindParameter(SQLHSTMT stmt, SQLUSMALLINT n, std::int64_t value, std::int64_t& number, SQLLEN& length) {
  number = value;
  length = 0;
  return SQLBindParameter(stmt, n, SQL_PARAM_INPUT, SQL_C_SBIGINT, SQL_BIGINT, 0, 0, &number, 0, &length);
}

namespace {

SQLRETURN BindOctets(SQLHSTMT stmt, SQLUSMALLINT n, std::string_view octets, bool binary, SQLLEN& length) {
  length = static_cast<SQLLEN>(octets.size());
  return SQLBindParameter(stmt, n, SQL_PARAM_INPUT, binary ? SQL_C_BINARY : SQL_C_CHAR,
                          binary ? SQL_VARBINARY : SQL_VARCHAR, std::max<SQLULEN>(octets.size(), 1), 0,
                          const_cast<char*>(octets.data()), length, &length);
}

}  // namespace

SQLRETURN BindParameter(SQLHSTMT stmt, SQLUSMALLINT n, std::string_view text, std::int64_t&, SQLLEN& length) {
  return BindOctets(stmt, n, text, false, length);
}

SQLRETURN BindParameter(SQLHSTMT stmt, SQLUSMALLINT n, OdbcBinary binary, std::int64_t&, SQLLEN& length) {
  return BindOctets(stmt, n, binary.octets, true, length);
}

bool FetchAllRows(SQLHSTMT stmt, std::vector<TextRow>& rows) {
  // A statement whose columns the driver cannot tell gives no rows.
  SQLSMALLINT columns = 0;
  if (!SQL_SUCCEEDED(SQLNumResultCols(stmt, &columns)) || columns <= 0) return true;
  for (;;) {
    const SQLRETURN fetched = SQLFetch(stmt);
    if (fetched == SQL_NO_DATA) return true;
    if (!SQL_SUCCEEDED(fetched)) return false;
    TextRow row;
    for (SQLUSMALLINT c = 1; c <= static_cast<SQLUSMALLINT>(columns); ++c) {
      std::string value;
      bool null = false;
      char buffer[512];
      for (;;) {
        SQLLEN indicator = 0;
        const SQLRETURN got = SQLGetData(stmt, c, SQL_C_CHAR, buffer, sizeof buffer, &indicator);
        if (got == SQL_NO_DATA) break;
        if (!SQL_SUCCEEDED(got)) return false;
        if (indicator == SQL_NULL_DATA) {
          null = true;
          break;
        }
        // Each part but the last fills the buffer, less its closing zero.
        const std::size_t part = (indicator == SQL_NO_TOTAL || indicator >= static_cast<SQLLEN>(sizeof buffer))
                                     ? sizeof buffer - 1
                                     : static_cast<std::size_t>(indicator);
        value.append(buffer, part);
        if (got == SQL_SUCCESS) break;
      }
      row.push_back(null ? std::nullopt : std::optional<std::string>(std::move(value)));
    }
    rows.push_back(std::move(row));
  }
}

std::vector<Diagnostic> ReadDiagnostics(SQLSMALLINT type, SQLHANDLE handle) {
  std::vector<Diagnostic> out;
  if (handle == SQL_NULL_HANDLE) return out;
  for (SQLSMALLINT rec = 1;; ++rec) {
    SQLCHAR state[6] = {};
    SQLINTEGER native = 0;
    std::vector<SQLCHAR> message(512);
    SQLSMALLINT length = 0;
    SQLRETURN rc = SQLGetDiagRec(type, handle, rec, state, &native, message.data(),
                                 static_cast<SQLSMALLINT>(message.size()), &length);
    if (!SQL_SUCCEEDED(rc)) break;
    if (length >= static_cast<SQLSMALLINT>(message.size())) {
      // The message did not fit: ask again with room for all of it.
      message.assign(static_cast<size_t>(length) + 1, 0);
      rc = SQLGetDiagRec(type, handle, rec, state, &native, message.data(),
                         static_cast<SQLSMALLINT>(message.size()), &length);
      if (!SQL_SUCCEEDED(rc)) break;
    }
    Diagnostic d;
    d.state.assign(reinterpret_cast<const char*>(state), 5);
    d.native = native;
    const size_t n = std::min(static_cast<size_t>(length < 0 ? 0 : length), message.size() - 1);
    d.message.assign(reinterpret_cast<const char*>(message.data()), n);
    out.push_back(std::move(d));
  }
  return out;
}

QuorleDllClass6::QuorleDllClass6(const Context& context) : context_(context) {
  ResetSetTable();
  IsRetrieval(false);
}

QuorleDllClass6::~QuorleDllClass6() {
  Disconnect();
  if (shared_handles_) {
    // Statements made on a borrowed connection die with it; freeing them
    // here could touch handles its owner has already released.
    for (auto& set : sets_) set->statement.Release();
    for (auto& [sql, stmt] : retrieval_statements_) stmt.Release();
    retrieve_statement_.Release();
  }
  // Handles this object allocated itself are freed by their wrappers even
  // when a handed-in handle made the connection count as shared.
  if (dbc_ && connected_) SQLDisconnect(dbc_.Get());
}

void QuorleDllClass6::ResetSetTable() {
  sets_.clear();
  sets_.push_back(std::make_unique<ResultSetEntry>());
  result_set_ = 0;
}

SQLHENV QuorleDllClass6::EnvironmentHandle() const { return env_ ? env_.Get() : handed_env_; }

void QuorleDllClass6::EnvironmentHandle(SQLHENV v) {
  if (EnvironmentHandle() != SQL_NULL_HENV) return;
  handed_env_ = v;
  shared_handles_ = true;
}

SQLHDBC QuorleDllClass6::DatabaseHandle() const { return dbc_ ? dbc_.Get() : handed_dbc_; }

void QuorleDllClass6::DatabaseHandle(SQLHDBC v) {
  if (DatabaseHandle() != SQL_NULL_HDBC) return;
  handed_dbc_ = v;
  shared_handles_ = true;
}

bool QuorleDllClass6::TraceOn() {
  if (trace_file_name_.empty()) trace_file_name_ = "c:\\temp\\log.log";
  return trace_on_;
}

void QuorleDllClass6::TraceOn(bool v) {
  trace_on_ = v;
  if (!v) {
    SQLSetConnectAttr(DatabaseHandle(), SQL_ATTR_TRACE, reinterpret_cast<SQLPOINTER>(SQL_OPT_TRACE_OFF), 0);
  }
}

void QuorleDllClass6::SwitchTraceOn() noexcept {
  // The trace file is made private before the driver manager writes to it.
  const std::string path = LocalPath(trace_file_name_);
  if (!MakePrivateFile(path)) return;
  SQLSetConnectAttr(SQL_NULL_HDBC, SQL_ATTR_TRACEFILE,
                    const_cast<SQLCHAR*>(reinterpret_cast<const SQLCHAR*>(path.c_str())), SQL_NTS);
  SQLSetConnectAttr(SQL_NULL_HDBC, SQL_ATTR_TRACE, reinterpret_cast<SQLPOINTER>(SQL_OPT_TRACE_ON), 0);
}

void QuorleDllClass6::ResetCounters() {
  statements_submitted_ = 0;
  retrievals_submitted_ = 0;
}

std::string QuorleDllClass6::Version() const { return VersionText(); }

bool QuorleDllClass6::ConnectToVuzoder() {
  if (connected_) return true;
  if (handed_env_ != SQL_NULL_HENV && handed_dbc_ != SQL_NULL_HDBC) {
    connected_ = true;
  } else {
    // A single handed-in handle is not enough to work with: drop it and
    // make a connection of our own.
    handed_env_ = SQL_NULL_HENV;
    handed_dbc_ = SQL_NULL_HDBC;
    if (!SQL_SUCCEEDED(env_.Allocate(SQL_NULL_HANDLE))) return false;
    SQLSetEnvAttr(env_.Get(), SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    if (trace_on_ && !trace_file_name_.empty()) SwitchTraceOn();
    if (!SQL_SUCCEEDED(dbc_.Allocate(env_.Get()))) {
      env_.Reset();
      return false;
    }
    context_.Yield();
    const SQLRETURN rc = SQLConnect(
        dbc_.Get(), const_cast<SQLCHAR*>(reinterpret_cast<const SQLCHAR*>(dsn_.data())),
        static_cast<SQLSMALLINT>(dsn_.size()), const_cast<SQLCHAR*>(reinterpret_cast<const SQLCHAR*>(uid_.data())),
        static_cast<SQLSMALLINT>(uid_.size()), const_cast<SQLCHAR*>(reinterpret_cast<const SQLCHAR*>(pwd_.data())),
        static_cast<SQLSMALLINT>(pwd_.size()));
    if (!SQL_SUCCEEDED(rc)) {
      GetOdbcErrorText(SQL_NULL_HSTMT);
      // Freed handles read as null from here on and are never reused.
      dbc_.Reset();
      env_.Reset();
      return false;
    }
    if (!trace_on_) {
      SQLSetConnectAttr(dbc_.Get(), SQL_ATTR_TRACE, reinterpret_cast<SQLPOINTER>(SQL_OPT_TRACE_OFF), 0);
    }
    connected_ = true;
  }
  if (!SQL_SUCCEEDED(retrieve_statement_.Allocate(DatabaseHandle()))) {
    GetOdbcErrorText(SQL_NULL_HSTMT);
    return false;
  }
  sets_[0]->borrowed = retrieve_statement_.Get();
  return true;
}

void QuorleDllClass6::ConnectToVuz() { ConnectToVuzoder(); }

void QuorleDllClass6::Disconnect() noexcept {
  if (shared_handles_ || !connected_) return;
  for (auto& set : sets_) {
    const SQLHSTMT h = set->Handle();
    if (h != SQL_NULL_HSTMT) SQLFreeStmt(h, SQL_CLOSE);
    set->statement.Reset();
    set->borrowed = SQL_NULL_HSTMT;
  }
  open_retrievals_.clear();
  retrieval_statements_.clear();
  retrieve_statement_.Reset();
  ResetSetTable();
  SQLDisconnect(dbc_.Get());
  dbc_.Reset();
  env_.Reset();
  connected_ = false;
}

}  // namespace quillmend::ilsreader
