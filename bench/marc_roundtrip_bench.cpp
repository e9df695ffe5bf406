// Load + write of every record of a large real-looking file (made by
// tools/make_marc_sample.py: `cmake --build --preset default --target
// marc_sample`, or the file named by QM_MARC_SAMPLE), as the round-trip tool
// does it: each record in its own set, so nothing is translated. A load
// leaves the two comparison forms of each subfield to be made when first
// read: the "forms" case reads them all, and so gives the figures of the
// forms maker (record/record_add.cpp, text/text_forms.cpp), which the
// round trip no longer runs.
#include <algorithm>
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

// The records of the sample, read once; empty when there is no sample.
const std::vector<std::string>& Sample(std::int64_t& bytes) {
  static std::int64_t total = 0;
  static const std::vector<std::string> records = [] {
    std::vector<std::string> out;
    Utf8MarcFileClass file;
    file.OpenFile(SamplePath());
    std::string record;
    while (file.ReadNextRecord(record)) {
      total += static_cast<std::int64_t>(record.size());
      out.push_back(record);
    }
    return out;
  }();
  bytes = total;
  return records;
}

// The record's own set, so that loading it translates nothing.
std::string OwnSet(Utf8MarcRecordClass& r, std::string_view raw) {
  return std::string(CharacterSetOfCensus(r.CharacterizeCharacterSet(raw)));
}

void LoadInOwnSet(Utf8MarcRecordClass& r, std::string_view raw, std::string& held) {
  const std::string own = OwnSet(r, raw);
  if (own != held) {
    r.MarcRecordIn("");
    r.CharacterSetIn(own);
    r.CharacterSetOut(own);
    held = own;
  }
  r.MarcRecordIn(raw);
}

// Reads every comparison form of the record, which makes them.
std::size_t ReadForms(Utf8MarcRecordClass& r) {
  std::size_t n = 0;
  for (bool f = r.FldMoveFirst(); f; f = r.FldMoveNext())
    for (bool s = r.SfdMoveFirst(); s; s = r.SfdMoveNext()) n += r.SfdNorm().size() + r.SfdNormNaco().size();
  return n;
}

// One record per iteration, round the whole sample.
void BM_LoadWrite(benchmark::State& state, bool forms) {
  std::int64_t bytes = 0;
  const std::vector<std::string>& records = Sample(bytes);
  if (records.empty()) {
    state.SkipWithError("no sample file: build target marc_sample or set QM_MARC_SAMPLE");
    return;
  }
  Utf8MarcRecordClass r;
  std::string held;
  std::size_t i = 0;
  std::int64_t done_bytes = 0;
  for (auto _ : state) {
    const std::string& raw = records[i];
    if (++i == records.size()) i = 0;
    LoadInOwnSet(r, raw, held);
    if (forms) benchmark::DoNotOptimize(ReadForms(r));
    const std::string out = r.MarcRecordOut();
    benchmark::DoNotOptimize(out.data());
    done_bytes += static_cast<std::int64_t>(raw.size());
  }
  state.SetItemsProcessed(state.iterations());
  state.SetBytesProcessed(done_bytes);
}

// The write alone: records of the sample loaded once, each in its own
// record object, written in turn. The first write of each re-casts its
// dissertation notes; the timed writes find them re-cast.
void BM_Write(benchmark::State& state) {
  std::int64_t bytes = 0;
  const std::vector<std::string>& records = Sample(bytes);
  if (records.empty()) {
    state.SkipWithError("no sample file: build target marc_sample or set QM_MARC_SAMPLE");
    return;
  }
  // Enough records that their branches are not learnt by heart, few enough
  // that their objects stay in the cache.
  const std::size_t count = std::min<std::size_t>(records.size(), 16);
  std::vector<std::unique_ptr<Utf8MarcRecordClass>> loaded;
  for (std::size_t i = 0; i < count; ++i) {
    auto r = std::make_unique<Utf8MarcRecordClass>();
    std::string held;
    LoadInOwnSet(*r, records[i], held);
    benchmark::DoNotOptimize(r->MarcRecordOutView().data());
    loaded.push_back(std::move(r));
  }
  std::size_t i = 0;
  std::int64_t done_bytes = 0;
  for (auto _ : state) {
    const std::string_view out = loaded[i]->MarcRecordOutView();
    benchmark::DoNotOptimize(out.data());
    done_bytes += static_cast<std::int64_t>(out.size());
    if (++i == count) i = 0;
  }
  state.SetItemsProcessed(state.iterations());
  state.SetBytesProcessed(done_bytes);
}

// The whole file: reading it through the file reader, load and write.
void BM_ReadLoadWriteFile(benchmark::State& state) {
  std::int64_t bytes = 0;
  const std::size_t count = Sample(bytes).size();
  if (count == 0) {
    state.SkipWithError("no sample file: build target marc_sample or set QM_MARC_SAMPLE");
    return;
  }
  Utf8MarcRecordClass r;
  Utf8MarcFileClass file;
  std::string_view raw;  // as the round-trip tool takes each record
  std::string held;
  for (auto _ : state) {
    file.OpenFile(SamplePath());
    while (file.ReadNextRecordView(raw)) {
      LoadInOwnSet(r, raw, held);
      const std::string out = r.MarcRecordOut();
      benchmark::DoNotOptimize(out.data());
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(count));
  state.SetBytesProcessed(state.iterations() * bytes);
}

BENCHMARK_CAPTURE(BM_LoadWrite, plain, false)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_LoadWrite, forms, true)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Write)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ReadLoadWriteFile)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
