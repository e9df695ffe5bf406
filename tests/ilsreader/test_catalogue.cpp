/*
 * Sets up a private ODBC configuration for the test process and builds one catalogue per engine in
 * it, and also assembles exchange-format records octet by octet. TestCatalogue::Get first has
 * MakeFolder write the ini files and point the environment at them, then picks data sources, users
 * and table prefix for the engine, and the constructor connects as the writer and runs the schema
 * script. The folder and the catalogues are kept in function-local statics, so later calls get the
 * same ones. The process number in the PostgreSQL schema name keeps test processes running side by
 * side apart.
 */
#include "test_catalogue.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>

#include "platform/folders.h"

namespace quillmend::ilsreader::testing {
namespace {

std::string Env(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
}

// PostgreSQL counts as present only with both a host in the environment at run time and a driver
// path compiled in.
bool HavePostgres() { return !Env("QM_PG_HOST").empty() && std::string(QM_PG_ODBC_DRIVER).size() > 0; }

std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void WriteText(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
  if (!out) throw std::runtime_error("cannot write " + path);
}

std::string& FolderPath() {
  static std::string path;
  return path;
}

// The folder and the catalogue file in it go when the process ends.
void RemoveFolder() {
  std::error_code ec;
  if (!FolderPath().empty()) std::filesystem::remove_all(FolderPath(), ec);
}

// Serves as schema name, table prefix and application name alike: process 4242 gets qm_t4242 and
// the prefix "qm_t4242.".
std::string PostgresSchema() { return "qm_t" + std::to_string(::getpid()); }

// Writes the ini files once per process, before the first ODBC call reads them.
const std::string& MakeFolder() {
  static const std::string folder = [] {
    const platform::FolderResult temp = platform::TempFolder();
    if (!temp.ok) throw std::runtime_error("no temporary folder: " + temp.message);
    std::string pattern = temp.path + "/ilsreader-test-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    const std::string dir = pattern;
    // This call constructs the static path before atexit registers RemoveFolder. Exit work runs in
    // reverse order, so the path still exists when RemoveFolder reads it.
    FolderPath() = dir;
    std::atexit(RemoveFolder);
    std::string inst =
        "[ODBC]\nTrace=No\n\n"
        "[QM SQLite]\nDriver=" QM_SQLITE_ODBC_DRIVER "\n\n";
    if (HavePostgres()) {
      inst += "[QM PostgreSQL ANSI]\nDriver=" QM_PG_ODBC_DRIVER "\nDebug=0\nCommLog=0\n\n";
    }
    const std::string db = dir + "/catalogue.db";
    // Reader sources open the file through a URI with mode=ro, while the writing sources name the
    // same file by its plain path.
    std::string ini =
        "[QmCatalogue]\nDriver=QM SQLite\nDatabase=file:" + db + "?mode=ro\nLoadExt=" QM_SQLITE_EXT
        "\nTimeout=5000\n\n"
        "[QmCatalogueWriter]\nDriver=QM SQLite\nDatabase=" + db + "\nLoadExt=" QM_SQLITE_EXT
        "\nTimeout=5000\n\n"
        // BatchCat waits for a lock between its attempts; its statements
        // give up soon.
        "[QmCatalogueBatchCat]\nDriver=QM SQLite\nDatabase=" + db + "\nLoadExt=" QM_SQLITE_EXT
        "\nTimeout=20\n\n"
        // The same, its statements written down where QM_SQLITE_TRACE says.
        "[QmCatalogueBatchCatTraced]\nDriver=QM SQLite\nDatabase=" + db + "\nLoadExt=" QM_SQLITE_EXT
        "," QM_SQLITE_TRACE_EXT "\nTimeout=20\n\n"
        "[QmCatalogueNoExt]\nDriver=QM SQLite\nDatabase=file:" + db + "?mode=ro\n\n";
    if (HavePostgres()) {
      const std::string common = "Driver=QM PostgreSQL ANSI\nServername=" + Env("QM_PG_HOST") +
                                 "\nPort=" + Env("QM_PG_PORT") + "\nDatabase=" + Env("QM_PG_DATABASE") +
                                 "\nDebug=0\nCommLog=0\nSSLmode=disable\n";
      // With SQL_ASCII as client encoding the server converts no characters, so record octets
      // arrive as stored. The second setting makes the server itself refuse writes in the
      // session's transactions by default.
      ini += "[QmPgCatalogue]\n" + common +
             "ReadOnly=1\nConnSettings=SET client_encoding TO 'SQL_ASCII'; "
             "SET default_transaction_read_only TO on\n\n";
      // The writer's sessions carry the test process's number, so that a
      // test can find its own among those of the tests running beside it.
      ini += "[QmPgCatalogueWriter]\n" + common + "ConnSettings=SET client_encoding TO 'SQL_ASCII'; " +
             "SET application_name TO '" + PostgresSchema() + "'\n\n";
    }
    // Both files are complete before the variables name them. ODBCSYSINI takes the folder, ODBCINI
    // the full path of one file.
    WriteText(dir + "/odbcinst.ini", inst);
    WriteText(dir + "/odbc.ini", ini);
    ::setenv("ODBCSYSINI", dir.c_str(), 1);
    ::setenv("ODBCINI", (dir + "/odbc.ini").c_str(), 1);
    return dir;
  }();
  return folder;
}

}  // namespace

std::string TestCatalogue::WriterApplicationName() { return PostgresSchema(); }

std::vector<Engine> AvailableEngines() {
  std::vector<Engine> out{Engine::kSqlite};
  if (HavePostgres()) out.push_back(Engine::kPostgres);
  return out;
}

std::string EngineName(Engine engine) { return engine == Engine::kSqlite ? "SQLite" : "PostgreSQL"; }

const std::string& TestCatalogue::Folder() { return MakeFolder(); }

TestCatalogue* TestCatalogue::Get(Engine engine) {
  static std::map<Engine, std::unique_ptr<TestCatalogue>> catalogues;
  auto it = catalogues.find(engine);
  if (it != catalogues.end()) return it->second.get();
  // Has to precede the constructor below, whose connection looks up its data source in these ini
  // files.
  MakeFolder();
  EngineSetup s;
  s.engine = engine;
  s.name = EngineName(engine);
  if (engine == Engine::kSqlite) {
    s.reader_dsn = "QmCatalogue";
    s.writer_dsn = "QmCatalogueWriter";
    s.batchcat_dsn = "QmCatalogueBatchCat";
    s.traced_batchcat_dsn = "QmCatalogueBatchCatTraced";
    // The SQLite driver ignores users and passwords; the reader still
    // insists on having them.
    s.reader_uid = s.writer_uid = "reader";
    s.reader_pwd = s.writer_pwd = "unused";
    s.prefix = "main.";
  } else {
    // Nothing is stored in the map for a missing engine, nor when the constructor throws, so a
    // later call goes through the same steps again.
    if (!HavePostgres()) return nullptr;
    s.reader_dsn = "QmPgCatalogue";
    // Both roles share one source here, and traced_batchcat_dsn stays empty.
    s.writer_dsn = s.batchcat_dsn = "QmPgCatalogueWriter";
    s.reader_uid = Env("QM_PG_READER");
    s.reader_pwd = Env("QM_PG_READER_PWD");
    s.writer_uid = Env("QM_PG_WRITER");
    s.writer_pwd = Env("QM_PG_WRITER_PWD");
    s.prefix = PostgresSchema() + ".";
  }
  // The constructor is private, so make_unique could not call it; a plain new inside a member can.
  auto catalogue = std::unique_ptr<TestCatalogue>(new TestCatalogue(std::move(s)));
  TestCatalogue* raw = catalogue.get();
  catalogues.emplace(engine, std::move(catalogue));
  return raw;
}

TestCatalogue::TestCatalogue(EngineSetup setup) : setup_(std::move(setup)) {
  writer_ = std::make_unique<QuorleDllClass6>(context_);
  writer_->DSN(setup_.writer_dsn);
  writer_->uID(setup_.writer_uid);
  writer_->PWD(setup_.writer_pwd);
  if (!writer_->ConnectToVuzoder()) {
    throw std::runtime_error("cannot connect to " + setup_.writer_dsn + ": " + writer_->OdbcErrorText());
  }
  // The loader works on the writer's connection. Being declared after writer_, it is destroyed
  // first.
  loader_ = std::make_unique<tools::CatalogueLoader>(*writer_);
  if (setup_.engine == Engine::kSqlite) {
    loader_->RunScript(ReadText(std::string(QM_DB_SCHEMA_DIR) + "/sqlite.sql"));
  } else {
    const std::string schema = PostgresSchema();
    // Process numbers come round again, so a schema of this name may already exist; it is dropped
    // with everything in it.
    loader_->Execute("DROP SCHEMA IF EXISTS " + schema + " CASCADE");
    loader_->Execute("CREATE SCHEMA " + schema);
    // Unqualified names created from here on land in the new schema, which comes first in the
    // path.
    loader_->Execute("SET search_path TO " + schema + ", public");
    loader_->RunScript(ReadText(std::string(QM_DB_SCHEMA_DIR) + "/postgresql.sql"));
    loader_->Execute("GRANT USAGE ON SCHEMA " + schema + " TO " + setup_.reader_uid);
    // Default privileges cover only tables and views this role creates later, such as those a
    // fixture adds. The ones the script has just made need the separate grant below.
    loader_->Execute("ALTER DEFAULT PRIVILEGES IN SCHEMA " + schema + " GRANT SELECT ON TABLES TO " +
                     setup_.reader_uid);
    loader_->Execute("GRANT SELECT ON ALL TABLES IN SCHEMA " + schema + " TO " + setup_.reader_uid);
  }
}

namespace {

// A number wider than the width is not cut: 49 in four places gives "0049", but 12345 stays five
// digits and would shift everything after it. Fields must therefore stay within 9999 octets and
// records within 99999.
std::string Padded(size_t n, size_t width) {
  std::string s = std::to_string(n);
  return std::string(width > s.size() ? width - s.size() : 0, '0') + s;
}

}  // namespace

// Each directory entry is tag, length and offset. For the 001 "1002" and the 32-octet 245 of
// bib_short the entries are 001000500000 and 245003300005; the base is 24 + 25 = 49 and the total
// 49 + 38 + 1 = 88.
std::string MakeRecord(char type, const std::vector<std::pair<std::string, std::string>>& fields) {
  std::string directory, data;
  for (const auto& [tag, body] : fields) {
    const std::string field = body + "\x1e";
    // Must run before the field is appended, as the size of data at this point is the field's
    // offset; the length includes the terminator.
    directory += tag + Padded(field.size(), 4) + Padded(data.size(), 5);
    data += field;
  }
  directory += "\x1e";
  const size_t base = 24 + directory.size();
  const size_t total = base + data.size() + 1;
  return Padded(total, 5) + "n" + std::string(1, type) + "m a22" + Padded(base, 5) + "   4500" + directory + data +
         "\x1d";
}

// Only fills in the connection data; unlike the TestCatalogue constructor, it does not call
// ConnectToVuzoder itself.
std::unique_ptr<QuorleDllClass6> ConnectReader(const Context& context, const EngineSetup& setup) {
  auto layer = std::make_unique<QuorleDllClass6>(context);
  layer->DSN(setup.reader_dsn);
  layer->uID(setup.reader_uid);
  layer->PWD(setup.reader_pwd);
  return layer;
}

}  // namespace quillmend::ilsreader::testing

// The PostgreSQL driver keeps a few small allocations for the life of the
// process; they are not ours to free.
extern "C" const char* __lsan_default_suppressions() { return "leak:psqlodbca.so\n"; }
