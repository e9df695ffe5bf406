// The character-set rules every UTF-8 load runs over each variable field
// (decomposition, double-width form), and Windows text taken into a record.
#include <string>

#include <benchmark/benchmark.h>

#include "charset/utf8_char_class.h"
#include "common/context.h"
#include "marc/charset/charset_internal.h"

namespace {

namespace internal = quillmend::marc::internal;

// A heading field of precomposed Latin letters, as UTF-8 records arrive.
const std::string kAccented =
    "\x1f" "aDvo\xC5\x99\xC3\xA1k, Anton\xC3\xADn,\x1f" "d1841-1904.\x1f" "tSymfonie,\x1f"
    "nno. 9, op. 95,\x1f" "rE moll ;\x1f" "parr. pour piano \xC3\xA0 quatre mains.";
// The same length in plain ASCII: the common case, nothing to replace.
const std::string kPlain(kAccented.size(), 'a');
// A transliteration with a double-width ligature.
const std::string kLigature =
    "\x1f" "aT\xCD\xA1" "seret\xCA\xB9" "eli, Ivan Aleksandrovich,\x1f" "d1926-2001.";

void BM_DecomposeAccented(benchmark::State& state) {
  quillmend::charset::Utf8CharClass cursor;
  for (auto _ : state) {
    bool changed = false;
    benchmark::DoNotOptimize(
        internal::DecomposeUnicodeCharacters(kAccented, true, "U", cursor, changed));
  }
}
BENCHMARK(BM_DecomposeAccented);

void BM_DecomposePlain(benchmark::State& state) {
  quillmend::charset::Utf8CharClass cursor;
  for (auto _ : state) {
    bool changed = false;
    benchmark::DoNotOptimize(
        internal::DecomposeUnicodeCharacters(kPlain, true, "U", cursor, changed));
  }
}
BENCHMARK(BM_DecomposePlain);

void BM_AdjustDoubleWidthToHalves(benchmark::State& state) {
  quillmend::charset::Utf8CharClass cursor;
  const quillmend::Context context;
  for (auto _ : state)
    benchmark::DoNotOptimize(internal::AdjustDoubleHalfDiacritics(kLigature, false, cursor, context));
}
BENCHMARK(BM_AdjustDoubleWidthToHalves);

void BM_MsoftAscii2Marc(benchmark::State& state) {
  const std::string windows = "\x1f" "aCaf\xE9 cr\xE8me br\xFBl\xE9" "e \xE0 la fran\xE7" "aise";
  for (auto _ : state) benchmark::DoNotOptimize(internal::MsoftAscii2Marc(windows, true, "U"));
}
BENCHMARK(BM_MsoftAscii2Marc);

}  // namespace
