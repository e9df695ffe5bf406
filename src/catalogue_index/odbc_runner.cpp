/*
 * Runs statement text over ODBC and returns the selected rows. Without values, Run executes the
 * text at once on a handle that lasts for the call; with values, it finds or prepares a handle in
 * prepared_, binds and executes. Both paths end in Rows, and ODBC failures go through Refuse,
 * which throws.
 */
#include "catalogue_index/odbc_runner.h"

#include <sqlext.h>

#include "common/ascii.h"

namespace quillmend::catalogue_index {
namespace {

SQLCHAR* Chars(std::string_view text) {
  // A view of empty text may hold a null pointer, so ODBC gets the address of a real octet
  // instead.
  static char empty[1] = {};
  return reinterpret_cast<SQLCHAR*>(text.empty() ? empty : const_cast<char*>(text.data()));
}

}  // namespace

OdbcRunner::OdbcRunner(SQLHDBC connection) : connection_(connection) {}

OdbcRunner::~OdbcRunner() = default;

void OdbcRunner::Refuse(std::string_view sql, SQLHSTMT stmt) const {
  std::string reason;
  // Diagnostics are read before the statement is closed, because a later ODBC call on the same
  // handle discards them.
  for (const ilsreader::Diagnostic& d : ilsreader::ReadDiagnostics(SQL_HANDLE_STMT, stmt)) {
    if (!reason.empty()) reason += "; ";
    reason += d.state + " " + std::string(common::Trim(d.message));
  }
  if (reason.empty()) reason = "refused without a diagnostic";
  if (stmt != SQL_NULL_HSTMT) SQLFreeStmt(stmt, SQL_CLOSE);
  throw StatementRefusal(sql, reason);
}

std::vector<Row> OdbcRunner::Run(std::string_view sql, const std::vector<Value>& values) {
  if (values.empty()) {
    ilsreader::StatementHandle once;
    if (!SQL_SUCCEEDED(once.Allocate(connection_))) Refuse(sql, SQL_NULL_HSTMT);
    const SQLRETURN rc = SQLExecDirect(once.Get(), Chars(sql), static_cast<SQLINTEGER>(sql.size()));
    // SQL_SUCCEEDED is false for SQL_NO_DATA, which ODBC returns when an UPDATE or DELETE matches
    // no row, so it is let through by name.
    if (!SQL_SUCCEEDED(rc) && rc != SQL_NO_DATA) Refuse(sql, once.Get());
    return Rows(once.Get(), sql);
  }
  auto found = prepared_.find(std::string(sql));
  if (found == prepared_.end()) {
    auto made = std::make_unique<ilsreader::StatementHandle>();
    if (!SQL_SUCCEEDED(made->Allocate(connection_))) Refuse(sql, SQL_NULL_HSTMT);
    if (!SQL_SUCCEEDED(SQLPrepare(made->Get(), Chars(sql), static_cast<SQLINTEGER>(sql.size())))) {
      Refuse(sql, made->Get());
    }
    // Stored only after SQLPrepare succeeds, so a refused text is prepared afresh on its next run.
    found = prepared_.emplace(std::string(sql), std::move(made)).first;
  }
  const SQLHSTMT stmt = found->second->Get();
  // Must outlive SQLExecute, since ODBC reads bound parameters at execution and not at binding.
  ilsreader::BoundParameters bound;
  if (!ilsreader::BindParameters(stmt, values, bound)) Refuse(sql, stmt);
  const SQLRETURN executed = SQLExecute(stmt);
  if (!SQL_SUCCEEDED(executed) && executed != SQL_NO_DATA) Refuse(sql, stmt);
  return Rows(stmt, sql);
}

std::vector<Row> OdbcRunner::Rows(SQLHSTMT stmt, std::string_view sql) const {
  std::vector<Row> rows;
  if (!ilsreader::FetchAllRows(stmt, rows)) Refuse(sql, stmt);
  // A kept statement cannot be executed again while its cursor is open; closing it leaves the
  // prepared plan in place.
  SQLFreeStmt(stmt, SQL_CLOSE);
  return rows;
}

}  // namespace quillmend::catalogue_index
