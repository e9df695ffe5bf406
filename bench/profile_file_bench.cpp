// Listing a section's keys reads settings files of up to tens of thousands
// of keys (tag tables, location lists): its cost must grow with the file,
// not with its square. The complexity row should read "N".
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "platform/profile_file.h"

namespace quillmend::platform {
namespace {

void BM_ProfileKeyNames(benchmark::State& state) {
  const auto keys = static_cast<int>(state.range(0));
  std::string text = "[Keys]\r\n";
  for (int i = 0; i < keys; ++i) text += "K" + std::to_string(i) + "=1\r\n";
  for (auto _ : state) {
    std::vector<std::string> names = ProfileKeyNames(text, "Keys");
    benchmark::DoNotOptimize(names);
  }
  state.SetComplexityN(keys);
}
BENCHMARK(BM_ProfileKeyNames)->RangeMultiplier(4)->Range(625, 40000)->Complexity();

}  // namespace
}  // namespace quillmend::platform
