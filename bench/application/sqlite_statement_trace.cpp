// A loadable SQLite extension for bench/catalogue.sh: every statement a
// writable connection runs is appended, with its bound values written in
// (sqlite3_expanded_sql) and a ";" at its end, to the file that
// QM_SQLITE_TRACE names, so that a plain sqlite3 program can run the same
// statements again. Read-only connections (the reader's) and statements a
// trigger runs are not written. The driver loads it after the catalogue's
// own extension (LoadExt=a,b); without QM_SQLITE_TRACE it does nothing.
#include <sqlite3ext.h>

#include <cstdio>
#include <cstdlib>

SQLITE_EXTENSION_INIT1

namespace {

int WriteStatement(unsigned type, void* context, void* statement, void* text) {
  if (type != SQLITE_TRACE_STMT) return 0;
  // A trigger's statements come as comments: their outer statement runs them.
  const char* sql = static_cast<const char*>(text);
  if (sql != nullptr && sql[0] == '-' && sql[1] == '-') return 0;
  char* expanded = sqlite3_expanded_sql(static_cast<sqlite3_stmt*>(statement));
  if (expanded == nullptr) return 0;
  std::FILE* out = static_cast<std::FILE*>(context);
  std::fputs(expanded, out);
  std::fputs(";\n", out);
  sqlite3_free(expanded);
  return 0;
}

}  // namespace

extern "C" int sqlite3_qmsqlitetrace_init(sqlite3* db, char**, const sqlite3_api_routines* api) {
  SQLITE_EXTENSION_INIT2(api);
  const char* path = std::getenv("QM_SQLITE_TRACE");
  if (path == nullptr || *path == '\0' || sqlite3_db_readonly(db, "main") != 0) return SQLITE_OK;
  // Left open for the life of the process: each connection's statements in
  // the order they ran, flushed as the stream fills and at its exit.
  std::FILE* out = std::fopen(path, "a");
  if (out == nullptr) return SQLITE_ERROR;
  return sqlite3_trace_v2(db, SQLITE_TRACE_STMT, WriteStatement, out);
}
