// ChangeThisRecord for a subject correction ($aCats$xBehavior to
// $aFelines$xBehavior) over the records of tools/make_correction_sample.py
// (100,000 records, one in ten holding the heading: `cmake --build --preset
// default --target correction_sample`, or the file named by
// QM_CORRECTION_SAMPLE), beside a plain MarcRecordIn + MarcRecordOut of the
// same records. Each case goes round the whole sample QM_CORRECTION_PASSES
// times (3), so that whole runs of one case can be paired with whole runs
// of the other: --benchmark_filter=Change against --benchmark_filter=Plain,
// and --benchmark_filter=None for what reading the sample costs both.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "correction/marc_corr_class_utf8.h"
#include "marc/utf8_marc_file.h"
#include "marc/utf8_marc_record.h"

namespace {

using quillmend::correction::MarcCorrClassUtf8;
using quillmend::marc::Utf8MarcRecordClass;

std::string SamplePath() {
  const char* named = std::getenv("QM_CORRECTION_SAMPLE");
  return named != nullptr && *named != '\0' ? named : QM_CORRECTION_SAMPLE_FILE;
}

std::vector<std::string>& Records() {
  static std::vector<std::string> records;
  return records;
}

std::int64_t Passes() {
  const char* named = std::getenv("QM_CORRECTION_PASSES");
  const std::int64_t n = named != nullptr ? std::atoll(named) : 0;
  return n > 0 ? n : 3;
}

void Define(MarcCorrClassUtf8& engine) {
  engine.CharacterSet("U");
  engine.Reset();
  engine.OldTag("150");
  engine.OldIndicators("  ");
  engine.OldField("\x1f" "aCats\x1f" "xBehavior");
  engine.NewTag("150");
  engine.NewIndicators("  ");
  engine.NewField("\x1f" "aFelines\x1f" "xBehavior");
  engine.OldAuthoritySubjectSystemCode("a");
}

void BM_ChangeThisRecord(benchmark::State& state) {
  const std::vector<std::string>& records = Records();
  MarcCorrClassUtf8 engine;
  Define(engine);
  std::size_t next = 0;
  std::int64_t changed = 0;
  std::string record;
  for (auto _ : state) {
    record = records[next];
    if (++next == records.size()) next = 0;
    changed += engine.ChangeThisRecord(record) == 0 ? 1 : 0;
    benchmark::DoNotOptimize(record.data());
  }
  state.counters["changed"] = static_cast<double>(changed);
}

void BM_PlainInOut(benchmark::State& state) {
  const std::vector<std::string>& records = Records();
  Utf8MarcRecordClass r;
  std::size_t next = 0;
  std::string record;
  for (auto _ : state) {
    r.MarcRecordIn(records[next]);
    if (++next == records.size()) next = 0;
    record = r.MarcRecordOut();
    benchmark::DoNotOptimize(record.data());
  }
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  quillmend::marc::Utf8MarcFileClass file;
  file.OpenFile(SamplePath());
  std::string record;
  while (file.ReadNextRecord(record)) Records().push_back(record);
  if (Records().empty()) {
    std::fprintf(stderr, "no sample file: build target correction_sample or set QM_CORRECTION_SAMPLE\n");
    return 1;
  }
  const auto iterations = static_cast<benchmark::IterationCount>(Passes() * static_cast<std::int64_t>(Records().size()));
  benchmark::RegisterBenchmark("BM_ChangeThisRecord", BM_ChangeThisRecord)->Iterations(iterations)
      ->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("BM_PlainInOut", BM_PlainInOut)->Iterations(iterations)->Unit(benchmark::kMicrosecond);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
