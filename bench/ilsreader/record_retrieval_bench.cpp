// Bibliographic records rebuilt from their segments per second, through the
// reader, from an SQLite catalogue of 10,000 records of which every fourth
// spans three segments.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "catalogue_loader/catalogue_loader.h"
#include "ilsreader/quorle_class7.h"
#include "test_catalogue.h"

namespace {

using quillmend::ilsreader::testing::Engine;
using quillmend::ilsreader::testing::TestCatalogue;

constexpr int kRecords = 10000;
constexpr std::int64_t kFirstId = 100000;

// A plausible record of about `size` octets (leader, directory, one long
// note); only its length matters here.
std::string RecordOfSize(std::int64_t id, size_t size) {
  const std::string control = std::to_string(id) + "\x1e";
  const std::string note = "  \x1f" "a" + std::string(size > 100 ? size - 100 : 10, 'n') + "\x1e";
  auto pad = [](size_t n, size_t w) {
    std::string s = std::to_string(n);
    return std::string(w - s.size(), '0') + s;
  };
  const std::string dir = "001" + pad(control.size(), 4) + "00000" + "500" + pad(note.size(), 4) +
                          pad(control.size(), 5) + "\x1e";
  const size_t base = 24 + dir.size();
  const size_t total = base + control.size() + note.size() + 1;
  return pad(total, 5) + "nam a22" + pad(base, 5) + "   4500" + dir + control + note + "\x1d";
}

TestCatalogue& Catalogue() {
  static TestCatalogue* cat = [] {
    TestCatalogue* c = TestCatalogue::Get(Engine::kSqlite);
    quillmend::tools::CatalogueLoader& l = c->Loader();
    l.BeginTransaction();
    for (int i = 0; i < kRecords; ++i) {
      const std::int64_t id = kFirstId + i;
      l.StoreRecord(quillmend::tools::RecordKind::kBibliographic, id, RecordOfSize(id, i % 4 == 0 ? 2500 : 700));
    }
    l.Commit();
    return c;
  }();
  return *cat;
}

void BM_RetrieveBibRecord(benchmark::State& state) {
  TestCatalogue& cat = Catalogue();
  quillmend::Context context;
  char folder[] = "/tmp/qm-bench-settings-XXXXXX";
  if (::mkdtemp(folder) == nullptr) {
    state.SkipWithError("no settings folder");
    return;
  }
  context.settings_folder = folder;
  quillmend::ilsreader::QuorleClass7 reader(context);
  reader.DSN(cat.Setup().reader_dsn);
  reader.uID(cat.Setup().reader_uid);
  reader.PWD(cat.Setup().reader_pwd);
  reader.TableNamePrefix(cat.Setup().prefix);
  std::int64_t i = 0;
  std::int64_t octets = 0;
  for (auto _ : state) {
    reader.RetrieveBibRecord(std::to_string(kFirstId + i));
    octets += static_cast<std::int64_t>(reader.BibRecord().size());
    benchmark::DoNotOptimize(reader.BibRecord().data());
    i = (i + 1) % kRecords;
  }
  state.SetItemsProcessed(state.iterations());
  state.SetBytesProcessed(octets);
  ::rmdir(folder);
}
BENCHMARK(BM_RetrieveBibRecord);

}  // namespace
