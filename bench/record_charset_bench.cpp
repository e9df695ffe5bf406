// The character-set rules every UTF-8 load runs over each variable field
// (decomposition, double-width form), and Windows text taken into a record.
#include <string>

#include <benchmark/benchmark.h>

#include "marc/utf8_marc_record.h"

namespace {

using quillmend::marc::Utf8MarcRecordClass;

// A heading field of precomposed Latin letters, as UTF-8 records arrive.
const std::string kAccented =
    "\x1f" "aDvo\xC5\x99\xC3\xA1k, Anton\xC3\xADn,\x1f" "d1841-1904.\x1f" "tSymfonie,\x1f"
    "nno. 9, op. 95,\x1f" "rE moll ;\x1f" "parr. pour piano \xC3\xA0 quatre mains.";
// The same length in plain ASCII: the common case, nothing to replace.
const std::string kPlain(kAccented.size(), 'a');
// A transliteration with a double-width ligature.
const std::string kLigature =
    "\x1f" "aT\xCD\xA1" "seret\xCA\xB9" "eli, Ivan Aleksandrovich,\x1f" "d1926-2001.";

// A record as it is made, in UTF-8 with output set "U", double-width
// diacritics off: the mode every load of a UTF-8 record runs these in.
void BM_DecomposeAccented(benchmark::State& state) {
  Utf8MarcRecordClass record;
  for (auto _ : state) {
    bool changed = false;
    benchmark::DoNotOptimize(record.DecomposeUnicodeCharactersInString(kAccented, changed));
  }
}
BENCHMARK(BM_DecomposeAccented);

void BM_DecomposePlain(benchmark::State& state) {
  Utf8MarcRecordClass record;
  for (auto _ : state) {
    bool changed = false;
    benchmark::DoNotOptimize(record.DecomposeUnicodeCharactersInString(kPlain, changed));
  }
}
BENCHMARK(BM_DecomposePlain);

void BM_AdjustDoubleWidthToHalves(benchmark::State& state) {
  Utf8MarcRecordClass record;
  for (auto _ : state) benchmark::DoNotOptimize(record.AdjustDoubleHalfDiacritics(kLigature));
}
BENCHMARK(BM_AdjustDoubleWidthToHalves);

void BM_MsoftAscii2Marc(benchmark::State& state) {
  const Utf8MarcRecordClass record;
  const std::string windows = "\x1f" "aCaf\xE9 cr\xE8me br\xFBl\xE9" "e \xE0 la fran\xE7" "aise";
  for (auto _ : state) benchmark::DoNotOptimize(record.MsoftAscii2Marc(windows));
}
BENCHMARK(BM_MsoftAscii2Marc);

}  // namespace
