// Loading the generated MARC 21 tag tables (data/) as a site would: a cold
// load rebuilds the three tables from the ILS's files and the validator's
// own and writes the cache; a cached load reads them back from the cache.
// The tables are copied to a private folder first, since a rebuild writes
// beside them.
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <benchmark/benchmark.h>

#include "common/context.h"
#include "validation/orvik_class_utf8.h"

namespace {

namespace fs = std::filesystem;
using quillmend::Context;
using quillmend::validation::OrvikClassUtf8;

// A copy of the tables, dated in the past so that a cache written now is
// fresh; removed at the end.
class Site {
 public:
  Site() {
    const char* tmp = std::getenv("TMPDIR");
    std::string templ = std::string(tmp != nullptr && tmp[0] == '/' ? tmp : "/tmp") + "/qm-tagtables-XXXXXX";
    root_ = ::mkdtemp(templ.data()) != nullptr ? templ + "/" : "";
    const fs::path from = QM_REPO_DATA_DIR;
    fs::copy(from / "ils", root_ + "ils", fs::copy_options::recursive);
    fs::copy(from / "validation", root_ + "validation", fs::copy_options::recursive);
    fs::create_directories(root_ + "cache");
    fs::create_directories(root_ + "settings");
    const auto past = fs::file_time_type::clock::now() - std::chrono::hours(24);
    for (const auto& e : fs::recursive_directory_iterator(root_)) {
      if (e.is_regular_file()) fs::last_write_time(e.path(), past);
    }
    context.settings_folder = root_ + "settings";
    context.message_box_hook = [](std::string_view, std::string_view) {};
  }
  ~Site() {
    std::error_code ec;
    fs::remove_all(root_, ec);
  }
  void PointAt(OrvikClassUtf8& o) const {
    o.TagTablePath(root_ + "ils/tables");
    o.ConfigurationFilePath(root_ + "validation");
    o.CompressedTagTablePath(root_ + "cache");
  }
  std::string Cache() const { return root_ + "cache/OrvikTagTableC.txt"; }

  Context context;

 private:
  std::string root_;
};

void BM_ColdLoad(benchmark::State& state) {
  Site site;
  OrvikClassUtf8 o(site.context);
  site.PointAt(o);
  for (auto _ : state) {
    state.PauseTiming();
    fs::remove(site.Cache());
    state.ResumeTiming();
    o.ReadTagTables();
  }
}
BENCHMARK(BM_ColdLoad)->Unit(benchmark::kMillisecond);

void BM_CachedLoad(benchmark::State& state) {
  Site site;
  OrvikClassUtf8 o(site.context);
  site.PointAt(o);
  o.ReadTagTables();
  for (auto _ : state) o.ReadTagTables();
}
BENCHMARK(BM_CachedLoad)->Unit(benchmark::kMillisecond);

}  // namespace
