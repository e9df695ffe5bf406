// The character tables as callers use them: every character of a heading
// made current in turn, then its category and comparison form read.

#include <string>
#include <string_view>

#include <benchmark/benchmark.h>

#include "charset/utf8_char_class.h"

namespace {

using quillmend::charset::Utf8CharClass;

// Latin with diacritics, Cyrillic, CJK and punctuation.
constexpr std::string_view kHeading =
    "Dvo\xC5\x99\xC3\xA1k, Anton\xC3\xADn, 1841-1904. Symfonie, \xC4\x8D. 9 "
    "\xD0\xA7\xD0\xB0\xD0\xB9\xD0\xBA\xD0\xBE\xD0\xB2\xD1\x81\xD0\xBA\xD0\xB8\xD0\xB9 "
    "\xE6\x9D\xB1\xE4\xBA\xAC [sound recording] : (Op. 95) / \xC3\x89mile Zola.";

void BM_HeadingComparisonForm(benchmark::State& state) {
  Utf8CharClass c;
  for (auto _ : state) {
    std::string form;
    for (std::size_t i = 0; i < kHeading.size();) {
      c.Utf8Char(kHeading.substr(i));
      if (c.Utf8CharCategory().starts_with('L')) form += c.Utf8CharUCase();
      form += c.Utf8CharNorm("V");
      i += static_cast<std::size_t>(c.Utf8CharOctets(""));
    }
    benchmark::DoNotOptimize(form);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kHeading.size()));
}
BENCHMARK(BM_HeadingComparisonForm);

}  // namespace
