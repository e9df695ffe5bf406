// A loadable SQLite extension that writes down every statement a writable
// connection runs, for bench/catalogue.sh's replay and for the tests that
// count a writer's statements. Read-only connections (the reader's) and
// the statements a trigger runs are not written. The driver loads it after
// the catalogue's own extension (LoadExt=a,b); without QM_SQLITE_TRACE it
// does nothing.
//
// Each statement is appended to the file QM_SQLITE_TRACE names as a line
// "<n> <m>", then its text as prepared (n octets, "?" for each value), its
// text with the values bound written in (m octets, sqlite3_expanded_sql)
// and a line end: texts may hold line ends of their own. The file is
// closed with the connection.
#include <sqlite3ext.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

SQLITE_EXTENSION_INIT1

namespace {

int WriteStatement(unsigned type, void* context, void* statement, void* text) {
  std::FILE* out = static_cast<std::FILE*>(context);
  if (type == SQLITE_TRACE_CLOSE) {
    std::fclose(out);
    return 0;
  }
  if (type != SQLITE_TRACE_STMT) return 0;
  // A trigger's statements come as comments: their outer statement runs them.
  const char* comment = static_cast<const char*>(text);
  if (comment != nullptr && comment[0] == '-' && comment[1] == '-') return 0;
  sqlite3_stmt* stmt = static_cast<sqlite3_stmt*>(statement);
  const char* sql = sqlite3_sql(stmt);
  char* expanded = sqlite3_expanded_sql(stmt);
  if (sql == nullptr || expanded == nullptr) {
    sqlite3_free(expanded);
    return 0;
  }
  const std::size_t sql_length = std::strlen(sql), expanded_length = std::strlen(expanded);
  std::fprintf(out, "%zu %zu\n", sql_length, expanded_length);
  std::fwrite(sql, 1, sql_length, out);
  std::fwrite(expanded, 1, expanded_length, out);
  std::fputc('\n', out);
  sqlite3_free(expanded);
  return 0;
}

}  // namespace

extern "C" int sqlite3_qmsqlitetrace_init(sqlite3* db, char**, const sqlite3_api_routines* api) {
  SQLITE_EXTENSION_INIT2(api);
  const char* path = std::getenv("QM_SQLITE_TRACE");
  if (path == nullptr || *path == '\0' || sqlite3_db_readonly(db, "main") != 0) return SQLITE_OK;
  // Each connection's statements in the order they ran, the file written
  // whole when the connection closes.
  std::FILE* out = std::fopen(path, "a");
  if (out == nullptr) return SQLITE_ERROR;
  return sqlite3_trace_v2(db, SQLITE_TRACE_STMT | SQLITE_TRACE_CLOSE, WriteStatement, out);
}
