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

// Decomposed letters: each base letter followed by a combining mark.
const std::string kDecomposedTitle =
    "Pre\xCC\x81" "cis d'histoire de la Re\xCC\x81publique tche\xCC\x80que et de l'E\xCC\x81glise, 1848-1918";

void BM_NormStringUtf8Decomposed(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(NormString(kDecomposedTitle, true, Mode('U')));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kDecomposedTitle.size()));
}
BENCHMARK(BM_NormStringUtf8Decomposed);

// The two forms a record stores for a name's $a and $d.
void BM_NormStringNacoNameAndDates(benchmark::State& state) {
  const std::string name = "Dosto\xC3\xA9vski\xC4\xAD, F\xC3\xAB" "dor Mikha\xC4\xADlovich,";
  const std::string dates = "1821-1881.";
  for (auto _ : state) {
    benchmark::DoNotOptimize(NormStringNaco(name, "P", "B", "100", "a", Mode('U')));
    benchmark::DoNotOptimize(NormStringNaco(dates, "P", "B", "100", "d", Mode('U')));
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * (name.size() + dates.size())));
}
BENCHMARK(BM_NormStringNacoNameAndDates);

// A title without nonfiling marks, as nearly every $a is.
void BM_RemoveNonfilingCharacters(benchmark::State& state) {
  const std::string title = "Prestuplenie i nakazanie : roman v shesti chastiakh s \xC3\xA9pilogom /";
  for (auto _ : state) {
    std::string indicators = "10";
    benchmark::DoNotOptimize(RemoveNonfilingCharacters("B", "245", indicators, title, true, true));
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * title.size()));
}
BENCHMARK(BM_RemoveNonfilingCharacters);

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
