// Records validated per second: every record of the sample file (made by
// tools/make_marc_sample.py: `cmake --build --preset default --target
// marc_sample`, or the file named by QM_MARC_SAMPLE) taken in by the
// validation object, validated against the generated MARC 21 bibliographic
// tables (data/) and a rule file of the kind a site writes, and written
// out; against loading and writing the same records without validation.
// One iteration is the whole sample, so that a paired whole-process run of
// the two cases compares the same records.
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include <benchmark/benchmark.h>

#include "common/context.h"
#include "marc/utf8_marc_file.h"
#include "marc/utf8_marc_record.h"
#include "validation/orvik_class_utf8.h"

namespace {

namespace fs = std::filesystem;
using quillmend::Context;
using quillmend::marc::CharacterSetOfCensus;
using quillmend::marc::Utf8MarcFileClass;
using quillmend::marc::Utf8MarcRecordClass;
using quillmend::validation::OrvikClassUtf8;

// Checks and corrections as a cataloguing department writes them.
constexpr std::string_view kRules =
    "[TestRules]\n"
    "1=BDFMPSU 245 T 245/a 5:9 Title lacks $a\n"
    "2=BDFMPSU 100 T 100/a 5:9 Main entry lacks $a\n"
    "3=BDFMPSU 650 AND 650:2=0 T 650/a 3:5 Subject heading without $a\n"
    "4=BDFMPSU 245! T 130 9:9 Record has no title\n"
    "5=BDFMPSU 020 T 020/a OR 020/z 3:5 ISBN field with neither $a nor $z\n"
    "6=BDFMPSU 260 T 260/c OR 264 3:5 Imprint lacks a date\n"
    "7=BDFMPSU 300 T 300/a 3:5 Physical description lacks its extent\n"
    "8=BDFMPSU 008 T 008/35-37=eng OR 041 3:5 Work not in English without 041\n"
    "9=BDFMPSU 856 T 856/u 5:9 Link without a URL\n"
    "10=BDFMPSU 650/x=*History* T 650/v 1:1 History without a form subdivision\n"
    "11=BDFMPSU 700 AND 700/e T 700/4 1:1 Relator term without its code\n"
    "[ForceRules]\n"
    "20=BDFMPSU 000 F 000/18=a {1:1 Descriptive cataloguing form set}\n"
    "21=BDFMPSU 245 AND 100 F 245:1=1 {1:1 Title added entry}\n"
    "22=BDFMPSU 650 F 650/x=History_and_criticism//Criticism_and_interpretation {1:1 Subdivision updated}\n"
    "23=BDFMPSU 008 F 008/38=_ {1:1 Modified record blank}\n"
    "24=BDFMPSU 040 F 040/b=eng {1:1 Language of cataloguing}\n";

std::string SamplePath() {
  const char* named = std::getenv("QM_MARC_SAMPLE");
  return named != nullptr && *named != '\0' ? named : QM_MARC_SAMPLE_FILE;
}

const std::vector<std::string>& Sample() {
  static const std::vector<std::string> records = [] {
    std::vector<std::string> out;
    Utf8MarcFileClass file;
    file.OpenFile(SamplePath());
    std::string record;
    while (file.ReadNextRecord(record)) out.push_back(record);
    return out;
  }();
  return records;
}

// The record's own set, so that loading it translates nothing.
std::string OwnSet(Utf8MarcRecordClass& probe, std::string_view raw) {
  return std::string(CharacterSetOfCensus(probe.CharacterizeCharacterSet(raw)));
}

// The generated tables, the rule file and a cache in a private folder.
class Site {
 public:
  Site() {
    const char* tmp = std::getenv("TMPDIR");
    std::string templ = std::string(tmp != nullptr && tmp[0] == '/' ? tmp : "/tmp") + "/qm-validation-XXXXXX";
    root_ = ::mkdtemp(templ.data()) != nullptr ? templ + "/" : "";
    const fs::path from = QM_REPO_DATA_DIR;
    fs::copy(from / "ils", root_ + "ils", fs::copy_options::recursive);
    fs::copy(from / "validation", root_ + "validation", fs::copy_options::recursive);
    fs::create_directories(root_ + "cache");
    fs::create_directories(root_ + "settings");
    std::ofstream(root_ + "validation/bibvalid.cfg", std::ios::binary) << kRules;
    context.settings_folder = root_ + "settings";
    context.message_box_hook = [](std::string_view, std::string_view) {};
  }
  Site(const Site&) = delete;
  Site& operator=(const Site&) = delete;
  ~Site() {
    std::error_code ec;
    fs::remove_all(root_, ec);
  }
  void PointAt(OrvikClassUtf8& o) const {
    o.TagTablePath(root_ + "ils/tables");
    o.ConfigurationFilePath(root_ + "validation");
    o.CompressedTagTablePath(root_ + "cache");
  }
  Context context;

 private:
  std::string root_;
};

bool SkipWithoutSample(benchmark::State& state) {
  if (!Sample().empty()) return false;
  state.SkipWithError("no sample file: build target marc_sample or set QM_MARC_SAMPLE");
  return true;
}

// The baseline: each record loaded and written by a record object.
void BM_LoadWrite(benchmark::State& state) {
  if (SkipWithoutSample(state)) return;
  Utf8MarcRecordClass r;
  Utf8MarcRecordClass probe;
  std::string held;
  for (auto _ : state) {
    for (const std::string& raw : Sample()) {
      const std::string own = OwnSet(probe, raw);
      if (own != held) {
        r.MarcRecordIn("");
        r.CharacterSetIn(own);
        r.CharacterSetOut(own);
        held = own;
      }
      r.MarcRecordIn(raw);
      benchmark::DoNotOptimize(r.MarcRecordOut().data());
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(Sample().size()));
}
BENCHMARK(BM_LoadWrite)->Unit(benchmark::kMillisecond)->Iterations(1);

// The same records taken in, validated and written by the validation
// object, with the checks a site switches on and its rule file.
void BM_Validate(benchmark::State& state) {
  if (SkipWithoutSample(state)) return;
  Site site;
  OrvikClassUtf8 o(site.context);
  site.PointAt(o);
  o.TestFixedFields(true);
  o.TestLeader(true);
  o.Test005(true);
  o.Test006(true);
  o.Test007(true);
  o.Test008(true);
  o.TestVariableFields(true);
  o.TestIndicators(true);
  o.TestSubfields(true);
  o.ReportObsolete(true);
  Utf8MarcRecordClass probe;
  std::string held;
  std::int64_t refused = 0;
  std::int64_t modified = 0;
  std::int64_t errors = 0;
  for (auto _ : state) {
    for (const std::string& raw : Sample()) {
      const std::string own = OwnSet(probe, raw);
      if (own != held) {
        o.MarcRecordIn("");
        o.CharacterSetIn(own);
        o.CharacterSetOut(own);
        held = own;
      }
      try {
        o.MarcRecordIn(raw);
        if (o.ValidateMarcRecord()) ++modified;
      } catch (const std::exception&) {
        ++refused;
        continue;
      }
      errors += o.ErrorMessageCount();
      benchmark::DoNotOptimize(o.MarcRecordOut().data());
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(Sample().size()));
  state.counters["refused"] = static_cast<double>(refused);
  state.counters["modified"] = static_cast<double>(modified);
  state.counters["errors"] = static_cast<double>(errors);
}
BENCHMARK(BM_Validate)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
