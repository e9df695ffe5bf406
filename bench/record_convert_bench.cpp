// Whole-record translation between MARC-8 and UTF-8: a catalogue-like
// MARC-8 record (Latin text with marks and specials, a Hebrew 880 with its
// 066) loaded into a UTF-8 record object, and the same record written back
// to MARC-8. Bytes per second are those of the MARC-8 record.
#include <benchmark/benchmark.h>

#include <string>
#include <string_view>
#include <vector>

#include "marc/utf8_marc_record.h"

namespace {

using quillmend::marc::Utf8MarcRecordClass;

std::string Digits(size_t value, size_t width) {
  std::string d = std::to_string(value);
  return std::string(width > d.size() ? width - d.size() : 0, '0') + d;
}

// An exchange-format record from (tag, indicators + text) pairs.
std::string Record(const std::vector<std::pair<std::string, std::string>>& fields) {
  std::string directory;
  std::string data;
  for (const auto& [tag, body] : fields) {
    const std::string field = body + "\x1e";
    directory += tag + Digits(field.size(), 4) + Digits(data.size(), 5);
    data += field;
  }
  std::string out = "00000nam  2200000 a 4500" + directory + "\x1e";
  const size_t base = out.size();
  out += data + "\x1d";
  out.replace(12, 5, Digits(base, 5));
  out.replace(0, 5, Digits(out.size(), 5));
  return out;
}

std::string Marc8Record() {
  std::vector<std::pair<std::string, std::string>> f = {
      {"001", "ocm12345678"},
      {"008", "950101s1995    is            000 0 heb d"},
      {"066", "  \x1f" "c(2"},
      {"100", "1 \x1f" "aKo\xE2l, J\xE3\xE2ozef,\x1f" "d1900-1990."},
      {"245", "10\x1f" "6880-01\x1f" "aSefer ha-\xE2ot\xE8iyot /\x1f" "cJ\xE3\xE2ozef Ko\xE2l."},
      {"880", "10\x1f" "6245-01/(2/r\x1f" "a\x1b(2`abc def ghi\x1b(B /\x1f" "c\x1b(2jkl mno\x1b(B."},
      {"260", "  \x1f" "aTel Aviv :\x1f" "bHo\xF2tsa\xE2" "at \xB0" "Am \xB0oved,\x1f" "c1995."},
  };
  for (int i = 0; i < 12; ++i)
    f.push_back({"650", " 0\x1f" "aJews\x1f" "zPoland\x1f" "xHistory\x1f" "y20th century.\x1f"
                        "vBiography \xA8 \xE9" "Ce\xE2sk\xE1y\xF0 \xB1\xB2" "d\xA2."});
  f.push_back({"500", "  \x1f" "aTranslated from the Hebrew; includes index and "
                      "bibliographical references (p. 301-318). Caf\xE2" "e \xE8uber na\xE8ive."});
  return Record(f);
}

void BM_LoadMarc8RecordAsUtf8(benchmark::State& state) {
  const std::string marc8 = Marc8Record();
  Utf8MarcRecordClass r;
  for (auto _ : state) {
    r.MarcRecordIn(marc8);
    benchmark::DoNotOptimize(r.FldCount());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * marc8.size()));
}
BENCHMARK(BM_LoadMarc8RecordAsUtf8);

void BM_LoadMarc8RecordAsMarc8(benchmark::State& state) {
  // The load alone, without translation: the floor under the one above.
  const std::string marc8 = Marc8Record();
  Utf8MarcRecordClass r;
  r.CharacterSetOut("M");
  for (auto _ : state) {
    r.MarcRecordIn(marc8);
    benchmark::DoNotOptimize(r.FldCount());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * marc8.size()));
}
BENCHMARK(BM_LoadMarc8RecordAsMarc8);

void BM_Marc8FieldToUtf8(benchmark::State& state) {
  Utf8MarcRecordClass r;
  const std::string field = "\x1f" "aJews\x1f" "zPoland\x1f" "xHistory\x1f" "y20th century.\x1f"
                            "vBiography \xA8 \xE9" "Ce\xE2sk\xE1y\xF0 \xB1\xB2" "d\xA2.";
  for (auto _ : state) {
    std::string ind = " 0";
    std::string text = field;
    bool changed = false;
    bool error = false;
    r.TranslateMarc2Utf8OneField("B", "650", ind, text, changed, error);
    benchmark::DoNotOptimize(text);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * field.size()));
}
BENCHMARK(BM_Marc8FieldToUtf8);

void BM_Utf8RecordToMarc8(benchmark::State& state) {
  Utf8MarcRecordClass utf8;
  utf8.MarcRecordIn(Marc8Record());
  const std::string record = utf8.MarcRecordOut();
  Utf8MarcRecordClass r;
  for (auto _ : state) {
    r.CharacterSetOut("U");
    r.MarcRecordIn(record);
    r.CharacterSetOut("M");
    benchmark::DoNotOptimize(r.FldCount());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * record.size()));
}
BENCHMARK(BM_Utf8RecordToMarc8);

}  // namespace

BENCHMARK_MAIN();
