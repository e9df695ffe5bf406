// Test catalogues on real engines. Each test process gets a private folder
// holding its own odbcinst.ini and odbc.ini (unixODBC is pointed at them,
// never at the machine's files) and one catalogue per engine: an SQLite
// file, and a PostgreSQL schema when scripts/with-postgres has exported a
// server. The reader connects read-only; fixtures go in through a
// writable connection of the loader.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "catalogue_loader/catalogue_loader.h"
#include "common/context.h"
#include "ilsreader/quorle_dll_class6.h"

namespace quillmend::ilsreader::testing {

enum class Engine { kSqlite, kPostgres };

struct EngineSetup {
  Engine engine = Engine::kSqlite;
  std::string name;  // "SQLite" or "PostgreSQL", for test names and traces
  std::string reader_dsn, reader_uid, reader_pwd;
  std::string writer_dsn, writer_uid, writer_pwd;
  std::string batchcat_dsn;  // the writer's, with short lock waits on SQLite
  // SQLite: batchcat_dsn's catalogue through a data source that writes its
  // statements down (db/sqlite/statement_trace.cpp); empty elsewhere.
  std::string traced_batchcat_dsn;
  std::string prefix;  // "main." or the process's PostgreSQL schema + "."
};

// The engines this machine offers: SQLite always (when its driver is
// installed), PostgreSQL when the QM_PG_* variables are set.
std::vector<Engine> AvailableEngines();
std::string EngineName(Engine engine);

class TestCatalogue {
 public:
  // The process's catalogue on `engine`, built with the schema on first use;
  // nullptr when the engine is not available.
  static TestCatalogue* Get(Engine engine);

  const EngineSetup& Setup() const { return setup_; }
  tools::CatalogueLoader& Loader() { return *loader_; }
  // The loader's writable connection.
  QuorleDllClass6* Writer() { return writer_.get(); }
  // A DSN that does not exist, for failure tests.
  static std::string MissingDsn() { return "QmNoSuchSource"; }
  // The application name of this process's writable PostgreSQL sessions.
  static std::string WriterApplicationName();
  // The folder holding the ini files and the SQLite catalogue.
  static const std::string& Folder();

 private:
  explicit TestCatalogue(EngineSetup setup);
  EngineSetup setup_;
  Context context_;
  std::unique_ptr<QuorleDllClass6> writer_;
  std::unique_ptr<tools::CatalogueLoader> loader_;
};

// An exchange-format record of `type` (leader position 6) from
// (tag, field body) pairs, octet for octet as given; bodies of data fields
// start with indicators.
std::string MakeRecord(char type, const std::vector<std::pair<std::string, std::string>>& fields);

// A layer connected read-only to an engine's catalogue.
std::unique_ptr<QuorleDllClass6> ConnectReader(const Context& context, const EngineSetup& setup);

}  // namespace quillmend::ilsreader::testing
