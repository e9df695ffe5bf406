#include "batchcat/batchcat_database.h"

#include <sqlext.h>
#include <sys/stat.h>

#include <algorithm>
#include <iterator>
#include <string>


namespace quillmend::batchcat {
namespace {

SQLCHAR* Chars(std::string_view text) { return const_cast<SQLCHAR*>(reinterpret_cast<const SQLCHAR*>(text.data())); }

}  // namespace

Cause CauseOf(Engine engine, std::string_view state, std::int32_t native) {
  const std::string_view state_class = state.substr(0, 2);
  if (state_class == "08") return Cause::kConnectionLost;
  if (engine == Engine::kSqlite) {
    // The driver reports SQLite's result code as the native code; an
    // extended code keeps the primary one in its low octet.
    switch (native & 0xFF) {
      case 5:   // SQLITE_BUSY
      case 6:   // SQLITE_LOCKED
        return Cause::kBusy;
      case 8:   // SQLITE_READONLY
        return Cause::kReadOnly;
      case 10:  // SQLITE_IOERR
      case 11:  // SQLITE_CORRUPT
      case 13:  // SQLITE_FULL
        return Cause::kStorage;
      default:
        break;
    }
  }
  // The class of the SQLSTATE says whose the fault is. Bad data (22), a
  // broken constraint (23), a trigger's own refusal (P0001) and a statement
  // the schema or the rights do not allow (42) are this change's: the next
  // record may well be written. The rest named here are the database's, and
  // no record would be written until they are mended.
  if (state == "25006") return Cause::kReadOnly;  // read_only_sql_transaction
  // serialization_failure, deadlock_detected, lock_not_available
  if (state == "40001" || state == "40P01" || state == "55P03") return Cause::kBusy;
  // insufficient resources (a full disk, no memory), operator intervention
  // (a server shut down, a statement cancelled), a system error (an input
  // or output error), an internal error (damaged data)
  if (state_class == "53" || state_class == "57" || state_class == "58" || state_class == "XX") return Cause::kStorage;
  return Cause::kRefused;
}

bool BatchCat::Database::Connect(std::string_view dsn, std::string_view user, std::string_view password,
                                 int lock_wait_ms, std::vector<ilsreader::Diagnostic>& why) {
  statements_.clear();
  dbc_.Reset();
  env_.Reset();
  file_.clear();
  if (!SQL_SUCCEEDED(env_.Allocate(SQL_NULL_HANDLE))) return false;
  SQLSetEnvAttr(env_.Get(), SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
  if (!SQL_SUCCEEDED(dbc_.Allocate(env_.Get()))) {
    why = ilsreader::ReadDiagnostics(SQL_HANDLE_ENV, env_.Get());
    return false;
  }
  const SQLRETURN rc = SQLConnect(dbc_.Get(), Chars(dsn), static_cast<SQLSMALLINT>(dsn.size()), Chars(user),
                                  static_cast<SQLSMALLINT>(user.size()), Chars(password),
                                  static_cast<SQLSMALLINT>(password.size()));
  if (!SQL_SUCCEEDED(rc)) {
    why = ilsreader::ReadDiagnostics(SQL_HANDLE_DBC, dbc_.Get());
    dbc_.Reset();
    env_.Reset();
    return false;
  }
  SQLCHAR name[64] = {};
  SQLSMALLINT length = 0;
  SQLGetInfo(dbc_.Get(), SQL_DBMS_NAME, name, sizeof name, &length);
  const std::string_view dbms(reinterpret_cast<const char*>(name));
  engine_ = dbms.starts_with("SQLite") ? Engine::kSqlite : dbms.starts_with("PostgreSQL") ? Engine::kPostgres
                                                                                           : Engine::kOther;
  if (engine_ == Engine::kPostgres) RollBackWholeTransactions(dsn, user, password);
  // A data source the driver keeps read-only refuses every change itself.
  SQLCHAR read_only[4] = {};
  SQLGetInfo(dbc_.Get(), SQL_DATA_SOURCE_READ_ONLY, read_only, sizeof read_only, &length);
  read_only_ = read_only[0] == 'Y';
  if (engine_ == Engine::kSqlite) {
    // A write-ahead log lets the read-only reader and this connection work
    // side by side, and a write cut short leaves nothing that a read-only
    // connection would have to roll back. The mode stays with the file.
    try {
      Run("PRAGMA journal_mode=WAL");
    } catch (const DatabaseRefusal&) {
      // Another connection is busy: the file keeps its mode, which works too.
    }
  }
  try {
    if (engine_ == Engine::kSqlite) {
      NoteCatalogueFile();
      // The driver syncs only at checkpoints (NORMAL): under a write-ahead
      // log a power cut could then undo the last records the reports list
      // as written. Each commit reaches the disk before the update answers.
      Run("PRAGMA synchronous=FULL");
    }
    // A lock another connection holds is waited for between the update's
    // attempts, where the program yields, rather than in the driver, where
    // it cannot. The SQLite driver waits as its data source's Timeout says.
    if (engine_ == Engine::kPostgres && !read_only_) Run("SET lock_timeout = " + std::to_string(lock_wait_ms));
  } catch (const DatabaseRefusal& refusal) {
    why.push_back({refusal.state, refusal.native, refusal.message});
    statements_.clear();
    dbc_.Reset();
    env_.Reset();
    return false;
  }
  SQLSetConnectAttr(dbc_.Get(), SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_OFF), 0);
  return true;
}

void BatchCat::Database::RollBackWholeTransactions(std::string_view dsn, std::string_view user,
                                                   std::string_view password) {
  // The PostgreSQL driver wraps each statement of a transaction in a
  // savepoint of its own unless told to roll the whole transaction back on
  // an error, which every refusal here does anyway: the savepoints make the
  // server work three statements for each of ours. The option goes in a
  // connection string, so a value that would need quoting there keeps the
  // connection as it is.
  for (const std::string_view value : {dsn, user, password})
    if (value.find_first_of(";{}=") != std::string_view::npos || value.empty()) return;
  ilsreader::ConnectionHandle whole;
  if (!SQL_SUCCEEDED(whole.Allocate(env_.Get()))) return;
  std::string text = "DSN=" + std::string(dsn) + ";UID=" + std::string(user) + ";PWD=" + std::string(password) +
                     ";Protocol=7.4-1;";
  SQLCHAR out[1024] = {};
  SQLSMALLINT out_length = 0;
  const SQLRETURN rc = SQLDriverConnect(whole.Get(), nullptr, Chars(text), static_cast<SQLSMALLINT>(text.size()), out,
                                        sizeof out, &out_length, SQL_DRIVER_NOPROMPT);
  std::fill(text.begin(), text.end(), '\0');
  std::fill(std::begin(out), std::end(out), SQLCHAR{0});
  if (!SQL_SUCCEEDED(rc)) return;
  SQLDisconnect(dbc_.Get());
  dbc_ = std::move(whole);
}

void BatchCat::Database::NoteCatalogueFile() {
  for (const Row& row : Run("PRAGMA database_list")) {
    // seq, name, file; the file is empty for a database in memory.
    if (row.size() < 3 || row[1] != std::optional<std::string>("main") || !row[2] || row[2]->empty()) continue;
    struct stat st{};
    if (::stat(row[2]->c_str(), &st) != 0) continue;
    file_ = *row[2];
    file_device_ = st.st_dev;
    file_inode_ = st.st_ino;
  }
}

bool BatchCat::Database::CatalogueFileReplaced() const {
  if (file_.empty()) return false;
  // A file removed or replaced under an open connection takes its writes
  // with it, unseen by every connection made afterwards.
  struct stat st{};
  return ::stat(file_.c_str(), &st) != 0 || st.st_dev != file_device_ || st.st_ino != file_inode_;
}

void BatchCat::Database::Refuse(SQLSMALLINT type, SQLHANDLE handle) {
  DatabaseRefusal refusal;
  for (const ilsreader::Diagnostic& d : ilsreader::ReadDiagnostics(type, handle)) {
    if (refusal.state.empty()) {
      refusal.state = d.state;
      refusal.native = d.native;
    }
    if (!refusal.message.empty()) refusal.message += "\n";
    refusal.message += d.message;
  }
  if (refusal.state.empty()) refusal.state = "HY000";
  refusal.cause = CauseOf(engine_, refusal.state, refusal.native);
  if (read_only_ && refusal.cause == Cause::kRefused) refusal.cause = Cause::kReadOnly;
  throw refusal;
}

SQLHSTMT BatchCat::Database::Prepared(std::string_view sql) {
  const auto found = statements_.find(sql);
  if (found != statements_.end()) return found->second.Get();
  ilsreader::StatementHandle stmt;
  if (!SQL_SUCCEEDED(stmt.Allocate(dbc_.Get()))) Refuse(SQL_HANDLE_DBC, dbc_.Get());
  if (!SQL_SUCCEEDED(SQLPrepare(stmt.Get(), Chars(sql), static_cast<SQLINTEGER>(sql.size()))))
    Refuse(SQL_HANDLE_STMT, stmt.Get());
  return statements_.emplace(std::string(sql), std::move(stmt)).first->second.Get();
}

std::vector<Row> BatchCat::Database::Run(std::string_view sql, const std::vector<Value>& values) {
  if (!dbc_) throw DatabaseRefusal{"08003", 0, "not connected", Cause::kConnectionLost};
  const SQLHSTMT stmt = Prepared(sql);
  // The cursor is closed on every way out, so that no statement holds a
  // read of the catalogue open between two runs.
  struct Closed {
    SQLHSTMT stmt;
    ~Closed() {
      SQLFreeStmt(stmt, SQL_CLOSE);
      SQLFreeStmt(stmt, SQL_RESET_PARAMS);
    }
  } closed{stmt};
  ilsreader::BoundParameters bound;
  if (!ilsreader::BindParameters(stmt, values, bound)) Refuse(SQL_HANDLE_STMT, stmt);
  const SQLRETURN executed = SQLExecute(stmt);
  if (!SQL_SUCCEEDED(executed) && executed != SQL_NO_DATA) Refuse(SQL_HANDLE_STMT, stmt);
  std::vector<Row> rows;
  if (!ilsreader::FetchAllRows(stmt, rows)) Refuse(SQL_HANDLE_STMT, stmt);
  return rows;
}

void BatchCat::Database::Commit() {
  if (CatalogueFileReplaced())
    throw DatabaseRefusal{"HY000", 0, "the catalogue file " + file_ + " was removed or replaced", Cause::kReplaced};
  if (!SQL_SUCCEEDED(SQLEndTran(SQL_HANDLE_DBC, dbc_.Get(), SQL_COMMIT))) Refuse(SQL_HANDLE_DBC, dbc_.Get());
}

void BatchCat::Database::Rollback() noexcept {
  if (dbc_) SQLEndTran(SQL_HANDLE_DBC, dbc_.Get(), SQL_ROLLBACK);
}

}  // namespace quillmend::batchcat
