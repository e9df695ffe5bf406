// The XML forms of records of a large real-looking file (made by
// tools/make_marc_sample.py: `cmake --build --preset default --target
// marc_sample`, or the file named by QM_MARC_SAMPLE). Each record is loaded
// once, in its own set, and its form written; the load is outside the
// timing. Whole-process figures against other tools: bench/xml_forms.sh.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <benchmark/benchmark.h>

#include "marc/utf8_marc_file.h"
#include "marc/utf8_marc_record.h"

namespace {

using quillmend::marc::CharacterSetOfCensus;
using quillmend::marc::Utf8MarcFileClass;
using quillmend::marc::Utf8MarcRecordClass;

std::string SamplePath() {
  const char* named = std::getenv("QM_MARC_SAMPLE");
  return named != nullptr && *named != '\0' ? named : QM_MARC_SAMPLE_FILE;
}

// Enough records that their branches are not learnt by heart, each loaded
// in a record object of its own, in its own set; empty without a sample.
const std::vector<std::unique_ptr<Utf8MarcRecordClass>>& Loaded() {
  static const std::vector<std::unique_ptr<Utf8MarcRecordClass>> records = [] {
    std::vector<std::unique_ptr<Utf8MarcRecordClass>> out;
    Utf8MarcFileClass file;
    file.OpenFile(SamplePath());
    std::string raw;
    while (out.size() < 256 && file.ReadNextRecord(raw)) {
      auto r = std::make_unique<Utf8MarcRecordClass>();
      const std::string census = r->CharacterizeCharacterSet(raw);
      const std::string_view set = CharacterSetOfCensus(census);
      r->CharacterSetIn(set);
      r->CharacterSetOut(set);
      r->MarcRecordIn(raw);
      out.push_back(std::move(r));
    }
    return out;
  }();
  return records;
}

void BM_XmlRecordOut(benchmark::State& state, int form) {
  const auto& records = Loaded();
  if (records.empty()) {
    state.SkipWithError("no sample file: build target marc_sample or set QM_MARC_SAMPLE");
    return;
  }
  std::size_t i = 0;
  std::int64_t bytes = 0;
  for (auto _ : state) {
    const std::string out = records[i]->XMLRecordOut(form);
    benchmark::DoNotOptimize(out.data());
    bytes += static_cast<std::int64_t>(out.size());
    if (++i == records.size()) i = 0;
  }
  state.SetItemsProcessed(state.iterations());
  state.SetBytesProcessed(bytes);
}

BENCHMARK_CAPTURE(BM_XmlRecordOut, marcxml, 0)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_XmlRecordOut, mods, 1)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_XmlRecordOut, oai_dc, 4)->Unit(benchmark::kMicrosecond);

}  // namespace
