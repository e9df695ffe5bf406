// One-character MARC-8 translations, the hot path of loading a MARC-8
// record and of writing one: Latin, EACC in both directions, decomposition
// and folding.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "charset/marc8_eacc_data.h"
#include "charset/utf8_char_class.h"

namespace {

using quillmend::charset::Utf8CharClass;
namespace marc8_data = quillmend::charset::marc8_data;

std::vector<std::string> EaccCodes() {
  std::vector<std::string> codes;
  for (std::size_t i = 0; i < std::size(marc8_data::kEacc); i += 37) {
    const auto code = marc8_data::kEacc[i].code;
    codes.push_back({static_cast<char>(code >> 16), static_cast<char>((code >> 8) & 0xFF),
                     static_cast<char>(code & 0xFF)});
  }
  return codes;
}

void BM_Marc8LatinToUtf8(benchmark::State& state) {
  std::string utf8;
  bool changed = false;
  bool error = false;
  unsigned octet = 0;
  for (auto _ : state) {
    const std::string marc8(1, static_cast<char>(0xA0 + (octet++ & 0x5F)));
    Utf8CharClass::TranslateMarc2Utf8OneCharacter("M", "1", marc8, utf8, changed, error);
    benchmark::DoNotOptimize(utf8);
  }
}
BENCHMARK(BM_Marc8LatinToUtf8);

void BM_EaccToUtf8(benchmark::State& state) {
  const auto codes = EaccCodes();
  std::string utf8;
  bool changed = false;
  bool error = false;
  std::size_t i = 0;
  for (auto _ : state) {
    Utf8CharClass::TranslateMarc2Utf8OneCharacter("M", "$1", codes[i++ % codes.size()], utf8,
                                                  changed, error);
    benchmark::DoNotOptimize(utf8);
  }
}
BENCHMARK(BM_EaccToUtf8);

void BM_Utf8ToEacc(benchmark::State& state) {
  std::vector<std::string> chars;
  for (const auto& code : EaccCodes()) {
    std::string utf8;
    bool changed = false;
    bool error = false;
    Utf8CharClass::TranslateMarc2Utf8OneCharacter("M", "9", code, utf8, changed, error);
    chars.push_back(utf8);
  }
  std::string table;
  std::string marc8;
  bool changed = false;
  bool error = false;
  std::size_t i = 0;
  for (auto _ : state) {
    Utf8CharClass::TranslateUtf82MarcOneCharacter("M", table, chars[i++ % chars.size()], marc8,
                                                  changed, error);
    benchmark::DoNotOptimize(marc8);
  }
}
BENCHMARK(BM_Utf8ToEacc);

void BM_SubstituteUtf8Char(benchmark::State& state) {
  const std::string chars[] = {"\xC3\xA9", "\xE1\xBA\xAD", "\xE2\x80\x94", "\xD0\x96",
                               "\xEE\xA4\xB0"};
  Utf8CharClass c;
  std::string out;
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(c.SubstituteUtf8Char(chars[i++ % std::size(chars)], out));
  }
}
BENCHMARK(BM_SubstituteUtf8Char);

}  // namespace
