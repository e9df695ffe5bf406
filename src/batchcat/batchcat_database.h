// BatchCat's own ODBC connection: statements prepared once per connection
// and run again with bound values only, rows read whole, and transactions
// the caller ends. A refusal says
// whether the record or the database refused: the connection lost, a lock
// held by another connection, a database that cannot be written, or (on
// SQLite) a catalogue file removed or replaced since the connect.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "batchcat/batchcat.h"
#include "ilsreader/odbc_handle.h"

namespace quillmend::batchcat {

// Octets bound as binary data (record segments).
using Binary = ilsreader::OdbcBinary;
using Value = std::variant<std::int64_t, std::string_view, Binary>;
using Row = std::vector<std::optional<std::string>>;  // nullopt for NULL

enum class Engine { kSqlite, kPostgres, kOther };

// Why a statement or a commit failed.
enum class Cause {
  kRefused,         // the database refused this change (a constraint, a trigger, a bad value)
  kConnectionLost,  // SQLSTATE class 08
  kBusy,            // a lock another connection holds, a deadlock, a serialisation failure
  kReadOnly,        // the data source or the database is read-only
  kStorage,         // an input or output error, a full disk, a damaged file
  kReplaced,        // the catalogue file is no longer the one connected to
};

// What the database refused: its SQLSTATE, native code and messages.
struct DatabaseRefusal {
  std::string state;
  std::int32_t native = 0;
  std::string message;
  Cause cause = Cause::kRefused;
  bool ConnectionLost() const { return cause == Cause::kConnectionLost; }
};

// The cause of a refusal with this SQLSTATE and native code on `engine`.
Cause CauseOf(Engine engine, std::string_view state, std::int32_t native);

class BatchCat::Database {
 public:
  // Connects with autocommit off; the diagnostics of a refusal in `why`.
  // On PostgreSQL a statement waits at most `lock_wait_ms` for a lock
  // another connection holds before it fails as busy; the SQLite driver
  // waits as long as its data source's Timeout says.
  bool Connect(std::string_view dsn, std::string_view user, std::string_view password, int lock_wait_ms,
               std::vector<ilsreader::Diagnostic>& why);
  Engine Kind() const { return engine_; }
  // Runs `sql` with `values` bound in order; the rows it gives, if any.
  // Throws DatabaseRefusal.
  std::vector<Row> Run(std::string_view sql, const std::vector<Value>& values = {});
  // Commits; first, on SQLite, makes sure that the catalogue file is still
  // the one connected to (a refusal with Cause::kReplaced otherwise, the
  // transaction left for the caller to roll back).
  void Commit();
  void Rollback() noexcept;

 private:
  [[noreturn]] void Refuse(SQLSMALLINT type, SQLHANDLE handle);
  // The statement of `sql`, prepared at its first run on this connection.
  SQLHSTMT Prepared(std::string_view sql);
  // On PostgreSQL, connects again so that an error rolls the transaction
  // back whole rather than each statement to a savepoint of its own; keeps
  // the connection when that fails.
  void RollBackWholeTransactions(std::string_view dsn, std::string_view user, std::string_view password);
  void NoteCatalogueFile();
  bool CatalogueFileReplaced() const;

  ilsreader::EnvironmentHandle env_;
  ilsreader::ConnectionHandle dbc_;
  Engine engine_ = Engine::kOther;
  bool read_only_ = false;
  // SQLite: the catalogue file as it was at the connect ("" for none).
  std::string file_;
  dev_t file_device_ = 0;
  ino_t file_inode_ = 0;
  // Declared after the connection: freed before it.
  std::map<std::string, ilsreader::StatementHandle, std::less<>> statements_;
};

}  // namespace quillmend::batchcat
