// Loading and writing exchange-format records, the record object's hot path
// in every batch: a typical bibliographic record and a long one.
#include <string>

#include <benchmark/benchmark.h>

#include "marc/utf8_marc_record.h"

namespace {

using quillmend::marc::Utf8MarcRecordClass;

std::string TypicalRecord() {
  Utf8MarcRecordClass r;
  r.NewRecord("a", "m");
  r.FldAdd("001", "", "ocm12345678");
  r.FldAdd("020", "  ", "\x1f" "a0123456789 :\x1f" "c$12.00");
  r.FldAdd("040", "  ", "\x1f" "aDLC\x1f" "beng\x1f" "cDLC");
  r.FldAdd("100", "1 ", "\x1f" "aSmith, John,\x1f" "d1950-");
  r.FldAdd("245", "10", "\x1f" "aA history of cats :\x1f" "ba study /\x1f" "cJohn Smith.");
  r.FldAdd("264", " 1", "\x1f" "aNew York :\x1f" "bPellmoor Press,\x1f" "c1999.");
  r.FldAdd("300", "  ", "\x1f" "axii, 345 p. :\x1f" "bill. ;\x1f" "c24 cm.");
  r.FldAdd("504", "  ", "\x1f" "aIncludes bibliographical references and index.");
  for (const char* s : {"Cats", "Cats History", "Domestic animals"})
    r.FldAdd("650", " 0", std::string("\x1f" "a") + s + "\x1f" "vJuvenile literature.");
  r.FldAdd("700", "1 ", "\x1f" "aJones, Ann.");
  return r.MarcRecordOut();
}

std::string LongRecord() {
  Utf8MarcRecordClass r;
  r.NewRecord("a", "m");
  for (int i = 0; i < 200; ++i)
    r.FldAdd("505", "0 ", "\x1f" "tChapter " + std::to_string(i) + " /\x1f" "rA. Author --");
  return r.MarcRecordOut();
}

void LoadAndWrite(benchmark::State& state, const std::string& record) {
  Utf8MarcRecordClass r;
  for (auto _ : state) {
    r.MarcRecordIn(record);
    benchmark::DoNotOptimize(r.MarcRecordOut());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(record.size()));
}

void BM_LoadWriteTypical(benchmark::State& state) { LoadAndWrite(state, TypicalRecord()); }
void BM_LoadWriteLong(benchmark::State& state) { LoadAndWrite(state, LongRecord()); }

void BM_Load(benchmark::State& state) {
  const std::string record = TypicalRecord();
  Utf8MarcRecordClass r;
  for (auto _ : state) r.MarcRecordIn(record);
}

void BM_Write(benchmark::State& state) {
  Utf8MarcRecordClass r;
  r.MarcRecordIn(TypicalRecord());
  for (auto _ : state) benchmark::DoNotOptimize(r.MarcRecordOut());
}

void BM_Construct(benchmark::State& state) {
  for (auto _ : state) {
    Utf8MarcRecordClass r;
    benchmark::DoNotOptimize(&r);
  }
}

BENCHMARK(BM_LoadWriteTypical);
BENCHMARK(BM_LoadWriteLong);
BENCHMARK(BM_Load);
BENCHMARK(BM_Write);
BENCHMARK(BM_Construct);

}  // namespace
