// Comparison forms are computed for every subfield a record stores and for
// every heading a correction compares, so their cost per octet matters.
#include <string>

#include <benchmark/benchmark.h>

#include "marc/text_rules_internal.h"

namespace quillmend::marc::text_rules {
namespace {

const std::string kHeading =
    "\x1F" "aDostoevsky, Fyodor,\x1F" "d1821-1881.\x1F" "tPrestuplenie i nakazanie.\x1F" "lEnglish";
const std::string kUtf8Heading =
    "\x1F" "aDosto\xC3\xA9vski\xC4\xAD, F\xC3\xAB" "dor,\x1F" "d1821-1881.\x1F" "tPrest\xC3\xBAplenie i nakaz\xC3\xA1nie.";

TextMode Mode(char set) {
  TextMode mode;
  mode.utf8 = set == 'U';
  mode.charset = set;
  return mode;
}

void BM_NormStringUtf8(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(NormString(kUtf8Heading, true, Mode('U')));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kUtf8Heading.size()));
}
BENCHMARK(BM_NormStringUtf8);

void BM_NormStringMarc8(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(NormString(kHeading, true, Mode('M')));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kHeading.size()));
}
BENCHMARK(BM_NormStringMarc8);

void BM_NormalizeWholeFieldNaco(benchmark::State& state) {
  std::string contributing;
  for (auto _ : state)
    benchmark::DoNotOptimize(NormalizeWholeField("P", "B", "600", "10", kUtf8Heading, contributing, Mode('U')));
}
BENCHMARK(BM_NormalizeWholeFieldNaco);

void BM_ParseThesisNote(benchmark::State& state) {
  ThesisNoteRules rules;
  rules.normalize = [](std::string_view s) { return NormString(s, true, TextMode{}); };
  rules.ucase_first_word = [](std::string_view s) { return UCaseFirstWord(s, false, true); };
  rules.home_institution = "Pellmoor";
  const std::string note = "\x1F" "aThesis (Ph. D.)--Pellmoor University, June 15, 1990.";
  ThesisNoteParts parts;
  for (auto _ : state) benchmark::DoNotOptimize(ParseThesisNote(note, "1990", false, rules, parts));
}
BENCHMARK(BM_ParseThesisNote);

}  // namespace
}  // namespace quillmend::marc::text_rules
