// Walking UTF-8 text one character at a time, as every record pass does:
// make the character current, read its key, step by its octet count.
#include <cstdint>
#include <string>

#include <benchmark/benchmark.h>

#include "charset/utf8_char_class.h"

namespace {

// A field-like text mixing ASCII, Latin with diacritics, Cyrillic, CJK and a
// supplementary character.
std::string SampleText(std::size_t min_size) {
  const std::string piece =
      "Dvo\xC5\x99\xC3\xA1k, Anton\xC3\xADn, 1841-1904. \xD0\x9C\xD0\xBE\xD1\x81\xD0\xBA\xD0\xB2"
      "\xD0\xB0 \xE6\x9D\xB1\xE4\xBA\xAC \xF0\x9D\x84\x9E music ";
  std::string text;
  while (text.size() < min_size) text += piece;
  return text;
}

void BM_WalkUtf8Text(benchmark::State& state) {
  const std::string text = SampleText(static_cast<std::size_t>(state.range(0)));
  quillmend::charset::Utf8CharClass c;
  for (auto _ : state) {
    std::int64_t sum = 0;
    const std::string_view rest(text);
    for (std::size_t i = 0; i < rest.size();) {
      c.Utf8Char(rest.substr(i, 4));
      sum += c.Utf8CharAsc();
      i += static_cast<std::size_t>(c.Utf8CharOctets(""));
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_WalkUtf8Text)->Arg(256)->Arg(64 << 10);

}  // namespace
