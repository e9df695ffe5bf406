// A StatementRunner over an ODBC connection: each statement text with
// values is prepared once and kept for the next run, so that a load of a
// hundred thousand rows prepares a handful of statements. Statements
// without values run directly (schema scripts, one-off statements).
#pragma once

#include <sql.h>

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "catalogue_index/statement_runner.h"
#include "ilsreader/odbc_handle.h"

namespace quillmend::catalogue_index {

class OdbcRunner : public StatementRunner {
 public:
  // `connection` must stay connected while the runner is used.
  explicit OdbcRunner(SQLHDBC connection);
  ~OdbcRunner() override;
  OdbcRunner(const OdbcRunner&) = delete;
  OdbcRunner& operator=(const OdbcRunner&) = delete;

  std::vector<Row> Run(std::string_view sql, const std::vector<Value>& values = {}) override;

 private:
  [[noreturn]] void Refuse(std::string_view sql, SQLHSTMT stmt) const;
  std::vector<Row> Rows(SQLHSTMT stmt, std::string_view sql) const;

  SQLHDBC connection_;
  std::unordered_map<std::string, std::unique_ptr<ilsreader::StatementHandle>> prepared_;
};

}  // namespace quillmend::catalogue_index
