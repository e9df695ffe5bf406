// Field and subfield order on the load path: every field added is keyed and
// placed by a walk over the fields already held, and every subfield after a
// field's first is tested against its tag's pattern.
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "marc/utf8_marc_record.h"

namespace {

struct Field {
  std::string tag;
  std::string ind;
  std::string text;
};

// A bibliographic record of `n` fields, arriving in reverse of their order,
// so that each one is placed by a walk.
std::vector<Field> SampleFields(int n) {
  const std::vector<Field> pool = {
      {"020", "  ", "\x1F" "a9780306406157\x1F" "q(pbk.)"},
      {"100", "1 ", "\x1F" "aDvorak, Antonin,\x1F" "ecomposer.\x1F" "d1841-1904"},
      {"245", "10", "\x1F" "6880-01\x1F" "aSymphonies.\x1F" "nNo. 9 /\x1F" "cDvorak."},
      {"650", " 7", "\x1F" "aSymphonies.\x1F" "2fast\x1F" "0(OCoLC)1140000"},
      {"650", " 0", "\x1F" "aSymphonies\x1F" "vScores."},
      {"700", "12", "\x1F" "aSmetana, Bedrich,\x1F" "d1824-1884.\x1F" "tMa vlast."},
      {"880", "10", "\x1F" "6245-01/(N\x1F" "aSimfonii.\x1F" "nNo. 9"},
  };
  std::vector<Field> out;
  for (int i = 0; i < n; ++i) {
    out.push_back(pool[pool.size() - 1 - static_cast<size_t>(i) % pool.size()]);
  }
  return out;
}

void BM_AddFieldsInOrder(benchmark::State& state) {
  const std::vector<Field> fields = SampleFields(static_cast<int>(state.range(0)));
  quillmend::marc::Utf8MarcRecordClass rec;
  rec.SetDefaultFldOrderBib();
  for (auto _ : state) {
    rec.NewRecord("a", "m");  // empties the record, as every load does
    for (const Field& f : fields) rec.FldAdd(f.tag, f.ind, f.text);
    benchmark::DoNotOptimize(rec.FldCount());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_AddFieldsInOrder)->Arg(10)->Arg(40)->Arg(200);

}  // namespace
