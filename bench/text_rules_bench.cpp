// Comparison forms are computed for every subfield a record stores and for
// every heading a correction compares, so their cost per octet matters.
#include <cstdint>
#include <iterator>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "marc/text/text_rules_internal.h"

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

// Headings of varied words, so that branch prediction cannot learn one text:
// titles, names and dates with precomposed and decomposed letters.
std::vector<std::string> VariedHeadings(bool marc8) {
  static constexpr std::string_view kWords[] = {
      "Prestuplenie", "i", "nakazanie", "roman", "v", "shesti", "chastiakh", "s", "epilogom", "The", "history",
      "of", "the", "Church", "1848-1918", "Smith,", "John,", "1900-1980.", "[et", "al.]", "--", "O'Brien",
      "vol. 2", "&", "Co.", "Mu\xC3\xB1oz", "Dosto\xC3\xA9vski\xC4\xAD,", "Re\xCC\x81publique", "tche\xCC\x80que",
      "\xC3\x86sop", "Gr\xC3\xBC\xC3\x9F", "Bront\xC3\xAB", "(Firm)", ":", "/", ";", "Paris", "Lond.",
  };
  static constexpr std::string_view kMarc8Words[] = {"\xE2" "ecole", "\xA5sop", "\xB5", "\xE8" "u"};
  std::vector<std::string> texts;
  std::uint32_t seed = 7;
  const auto next = [&] { return seed = seed * 1103515245u + 12345u, (seed >> 16) & 0x7FFF; };
  for (int i = 0; i < 512; ++i) {
    std::string text;
    for (std::uint32_t k = 3 + next() % 10; k > 0; --k) {
      if (!text.empty()) text += ' ';
      const std::uint32_t pick = next();
      text += marc8 && pick % 7 == 0 ? kMarc8Words[pick % std::size(kMarc8Words)]
                                     : kWords[pick % std::size(kWords)];
    }
    texts.push_back(std::move(text));
  }
  return texts;
}

void NormStringOverHeadings(benchmark::State& state, char set) {
  const std::vector<std::string> texts = VariedHeadings(set != 'U');
  std::size_t i = 0, bytes = 0;
  for (auto _ : state) {
    const std::string& text = texts[i++ % texts.size()];
    benchmark::DoNotOptimize(NormString(text, true, Mode(set)));
    bytes += text.size();
  }
  state.SetBytesProcessed(static_cast<int64_t>(bytes));
}

void BM_NormStringVariedUtf8(benchmark::State& state) { NormStringOverHeadings(state, 'U'); }
BENCHMARK(BM_NormStringVariedUtf8);
void BM_NormStringVariedMarc8(benchmark::State& state) { NormStringOverHeadings(state, 'M'); }
BENCHMARK(BM_NormStringVariedMarc8);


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

// The plain and the NACO form of each subfield of varied headings, as a
// record stores them: one call each, or both in one pass.
void BM_SubfieldFormsSeparately(benchmark::State& state) {
  const std::vector<std::string> texts = VariedHeadings(false);
  TextMode naco_mode = Mode('U');
  naco_mode.naco_delimiter = true;
  std::size_t i = 0, bytes = 0;
  for (auto _ : state) {
    const std::string& text = texts[i++ % texts.size()];
    benchmark::DoNotOptimize(NormString(text, true, Mode('U')));
    benchmark::DoNotOptimize(NormStringNaco(text, "P", "B", "100", "d", naco_mode));
    bytes += text.size();
  }
  state.SetBytesProcessed(static_cast<int64_t>(bytes));
}
BENCHMARK(BM_SubfieldFormsSeparately);

void BM_SubfieldFormsInOnePass(benchmark::State& state) {
  const std::vector<std::string> texts = VariedHeadings(false);
  TextMode naco_mode = Mode('U');
  naco_mode.naco_delimiter = true;
  std::size_t i = 0, bytes = 0;
  std::string plain, naco;
  for (auto _ : state) {
    const std::string& text = texts[i++ % texts.size()];
    NormStringAndNaco(text, Mode('U'), "P", "B", "100", "d", naco_mode, plain, naco);
    benchmark::DoNotOptimize(plain);
    benchmark::DoNotOptimize(naco);
    bytes += text.size();
  }
  state.SetBytesProcessed(static_cast<int64_t>(bytes));
}
BENCHMARK(BM_SubfieldFormsInOnePass);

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
