// BatchCat's own ODBC connection: prepared statements with bound values
// only, rows read whole, and transactions the caller ends.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "batchcat/batchcat.h"
#include "ilsreader/odbc_handle.h"

namespace quillmend::batchcat {

// Octets bound as binary data (record segments).
struct Binary {
  std::string_view octets;
};
using Value = std::variant<std::int64_t, std::string_view, Binary>;
using Row = std::vector<std::optional<std::string>>;  // nullopt for NULL

// What the database refused: its SQLSTATE and messages.
struct DatabaseRefusal {
  std::string state;
  std::string message;
  bool ConnectionLost() const { return state.rfind("08", 0) == 0; }
};

class BatchCat::Database {
 public:
  // Connects with autocommit off; the diagnostics of a refusal in `why`.
  bool Connect(std::string_view dsn, std::string_view user, std::string_view password,
               std::vector<ilsreader::Diagnostic>& why);
  // Runs `sql` with `values` bound in order; the rows it gives, if any.
  // Throws DatabaseRefusal.
  std::vector<Row> Run(std::string_view sql, const std::vector<Value>& values = {});
  void Commit();
  void Rollback() noexcept;

 private:
  [[noreturn]] void Refuse(SQLSMALLINT type, SQLHANDLE handle);
  ilsreader::EnvironmentHandle env_;
  ilsreader::ConnectionHandle dbc_;
};

}  // namespace quillmend::batchcat
