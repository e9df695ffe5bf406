// Records per second walked through the reader from a result set of the
// 100,000 records of an SQLite catalogue: fetched in blocks of 25 rows
// against one fetch per row. The catalogue is built once by the loader and
// kept in the build folder, so that paired runs of the two time the fetch:
//
//   qm_block_fetch_bench --benchmark_filter=InBlocks
//   qm_block_fetch_bench --benchmark_filter=RowByRow
//
// Each benchmark walks all the rows a fixed number of times.
#include <benchmark/benchmark.h>
#include <sys/stat.h>

#include <cstdlib>
#include <cstdio>
#include <fstream>
#include <stdexcept>
#include <string>

#include "catalogue_loader/catalogue_loader.h"
#include "common/component_error.h"
#include "ilsreader/quorle_class7.h"

namespace {

constexpr int kRecords = 100000;
constexpr int kPasses = 5;
constexpr const char* kMarker = "QM_BENCH_100000";

std::string Folder() { return QM_BENCH_CATALOGUE_DIR; }

std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A short bibliographic record of its own number.
std::string Record(std::int64_t id) {
  const std::string control = std::to_string(id) + "\x1e";
  const std::string title = "10\x1f" "aTitle of record " + std::to_string(id) + "\x1e";
  auto pad = [](size_t n, size_t w) {
    const std::string s = std::to_string(n);
    return std::string(w - s.size(), '0') + s;
  };
  const std::string dir = "001" + pad(control.size(), 4) + "00000" + "245" + pad(title.size(), 4) +
                          pad(control.size(), 5) + "\x1e";
  const size_t base = 24 + dir.size();
  return pad(base + control.size() + title.size() + 1, 5) + "nam a22" + pad(base, 5) + "   4500" + dir + control +
         title + "\x1d";
}

// The private ODBC set-up of the kept catalogue, and the catalogue itself
// when it is missing or was left unfinished.
void PrepareCatalogue() {
  static bool done = false;
  if (done) return;
  done = true;
  const std::string dir = Folder();
  ::mkdir(dir.c_str(), 0700);
  const std::string db = dir + "/catalogue.db";
  std::ofstream(dir + "/odbcinst.ini") << "[QM SQLite]\nDriver=" QM_SQLITE_ODBC_DRIVER "\n";
  std::ofstream(dir + "/odbc.ini") << "[QmBench]\nDriver=QM SQLite\nDatabase=" << db
                                   << "\nLoadExt=" QM_SQLITE_EXT "\nTimeout=5000\n";
  ::setenv("ODBCSYSINI", dir.c_str(), 1);
  ::setenv("ODBCINI", (dir + "/odbc.ini").c_str(), 1);
  quillmend::Context context;
  quillmend::ilsreader::QuorleDllClass6 db_layer(context);
  db_layer.DSN("QmBench");
  db_layer.uID("bench");
  db_layer.PWD("unused");
  if (!db_layer.ConnectToVuzoder()) throw std::runtime_error("no catalogue: " + db_layer.OdbcErrorText());
  try {
    db_layer.SQLString(std::string("SELECT VERSION FROM VERSIONS WHERE MODULE = '") + kMarker + "'");
    db_layer.ExecuteSQL(0);
    db_layer.GetNextRow(-1);
    if (db_layer.CurrentRow(1) == "done") return;
  } catch (const quillmend::ComponentError&) {
    // No catalogue yet.
  }
  db_layer.Disconnect();
  std::remove(db.c_str());
  if (!db_layer.ConnectToVuzoder()) throw std::runtime_error("no catalogue: " + db_layer.OdbcErrorText());
  quillmend::tools::CatalogueLoader loader(db_layer);
  loader.RunScript(ReadText(std::string(QM_DB_SCHEMA_DIR) + "/sqlite.sql"));
  loader.BeginTransaction();
  for (std::int64_t id = 1; id <= kRecords; ++id) {
    loader.StoreRecord(quillmend::tools::RecordKind::kBibliographic, id, Record(id));
  }
  // Written last: a build cut short is built again.
  loader.Execute("INSERT INTO VERSIONS VALUES (?, 'done')", {std::string(kMarker)});
  loader.Commit();
}

void WalkMasterRows(benchmark::State& state, int rows_per_fetch) {
  PrepareCatalogue();
  quillmend::Context context;
  context.settings_folder = Folder();
  quillmend::ilsreader::QuorleClass7 reader(context);
  reader.DSN("QmBench");
  reader.uID("bench");
  reader.PWD("unused");
  reader.TableNamePrefix("main");
  const std::string sql = "SELECT BIB_ID, LIBRARY_ID, SUPPRESS_IN_OPAC, CREATE_DATE FROM main.BIB_MASTER ORDER BY BIB_ID";
  std::int64_t rows = 0;
  int set = 0;  // a new set, then the same one again
  for (auto _ : state) {
    reader.RowsPerFetch(rows_per_fetch);
    reader.ExecuteSQL(sql, set);
    std::int64_t pass = 0;
    while (reader.GetNextRow(set)) {
      for (int c = 1; c <= 4; ++c) benchmark::DoNotOptimize(reader.CurrentRow(c));
      ++pass;
    }
    if (pass != kRecords) state.SkipWithError("the catalogue does not hold its records");
    rows += pass;
  }
  state.SetItemsProcessed(rows);
}

void BM_FetchInBlocks(benchmark::State& state) { WalkMasterRows(state, 25); }
void BM_FetchRowByRow(benchmark::State& state) { WalkMasterRows(state, 0); }
BENCHMARK(BM_FetchInBlocks)->Iterations(kPasses)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FetchRowByRow)->Iterations(kPasses)->Unit(benchmark::kMillisecond);

}  // namespace
