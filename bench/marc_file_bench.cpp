// Reading a large file of real-looking records through the MARC file
// reader: exchange format (one record per bulk read), segmented and
// MARCXML (one byte at a time, with a yield before each).
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include <benchmark/benchmark.h>

#include "marc/utf8_marc_file.h"

namespace {

std::string Padded(std::size_t n, std::size_t width) {
  std::string s = std::to_string(n);
  return std::string(width - s.size(), '0') + s;
}

// A bibliographic record of some 900 bytes: control fields, a heading, a
// title, imprint, notes and subjects, with UTF-8 text.
std::string Record(int i) {
  const std::string id = Padded(static_cast<std::size_t>(i), 9);
  const struct {
    const char* tag;
    std::string data;
  } fields[] = {
      {"001", id},
      {"005", "20240131123456.0"},
      {"008", "240131s2023    enk           000 0 eng d"},
      {"020", "  \x1F" "a978" + id + "7\x1F" "q(paperback)"},
      {"035", "  \x1F" "a(OCoLC)" + id},
      {"100", "1 \x1F" "aDvo\xC5\x99\xC3\xA1k, Anton\xC3\xADn,\x1F" "d1841-1904,\x1F" "ecomposer."},
      {"245", "10\x1F" "aSymphonies and serenades :\x1F" "bcollected studies of the Bohemian repertoire /\x1F"
              "cedited by Marie Nov\xC3\xA1kov\xC3\xA1 and Jan Svoboda."},
      {"264", " 1\x1F" "aPraha :\x1F" "bSupraphon,\x1F" "c2023."},
      {"300", "  \x1F" "axii, 348 pages :\x1F" "billustrations, music ;\x1F" "c24 cm"},
      {"500", "  \x1F" "aIncludes bibliographical references (pages 331-340) and index. Record " + id + "."},
      {"505", "0 \x1F" "aThe early symphonies -- The serenades for strings and winds -- The late symphonies"
              " -- Reception in Vienna and London -- Editions and sources."},
      {"650", " 0\x1F" "aSymphonies\x1F" "yHistory and criticism."},
      {"650", " 0\x1F" "aMusic\x1F" "zCzech Republic\x1F" "y19th century."},
      {"700", "1 \x1F" "aNov\xC3\xA1kov\xC3\xA1, Marie,\x1F" "eeditor."},
  };
  std::string directory;
  std::string data;
  for (const auto& f : fields) {
    const std::string field = f.data + "\x1E";
    directory += std::string(f.tag) + Padded(field.size(), 4) + Padded(data.size(), 5);
    data += field;
  }
  directory += "\x1E";
  const std::size_t base = 24 + directory.size();
  const std::size_t total = base + data.size() + 1;
  return Padded(total, 5) + "nam a22" + Padded(base, 5) + " i 4500" + directory + data + "\x1D";
}

std::string Segmented(const std::string& record) {
  std::string out;
  for (std::size_t at = 0; at < record.size(); at += 300) {
    const std::string part = record.substr(at, 300);
    const char code = record.size() <= 300 ? '0' : at == 0 ? '1' : at + 300 >= record.size() ? '3' : '2';
    out += code + Padded(part.size() + 5, 4) + part;
  }
  return out;
}

std::string XmlRecord(int i) {
  return "<marc:record><marc:leader>00000nam a2200000 i 4500</marc:leader>"
         "<marc:controlfield tag=\"001\">" + Padded(static_cast<std::size_t>(i), 9) +
         "</marc:controlfield><marc:datafield tag=\"245\" ind1=\"1\" ind2=\"0\">"
         "<marc:subfield code=\"a\">Symphonies and serenades :</marc:subfield>"
         "<marc:subfield code=\"b\">collected studies of the Bohemian repertoire</marc:subfield>"
         "</marc:datafield></marc:record>\n";
}

enum Kind { kExchange, kSegmented, kXml };

// The generated files, removed at exit.
struct Files {
  std::string paths[3];
  std::int64_t sizes[3] = {};
  ~Files() {
    for (const std::string& p : paths)
      if (!p.empty()) std::remove(p.c_str());
  }
};

// Writes the file once per kind; returns its path and size.
const std::string& FileOf(Kind kind, std::int64_t& bytes) {
  static Files files;
  std::string* const paths = files.paths;
  std::int64_t* const sizes = files.sizes;
  std::string& path = paths[kind];
  if (path.empty()) {
    const char* tmp = std::getenv("TMPDIR");
    path = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/qm_marc_file_bench_" +
           std::to_string(::getpid()) + "_" + std::to_string(kind);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (kind == kXml) out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<marc:collection>\n";
    for (int i = 0; i < 20000; ++i) {
      const std::string text = kind == kExchange    ? Record(i) + "\r\n"
                               : kind == kSegmented ? Segmented(Record(i))
                                                    : XmlRecord(i);
      out << text;
      sizes[kind] += static_cast<std::int64_t>(text.size());
    }
    if (kind == kXml) out << "</marc:collection>\n";
  }
  bytes = sizes[kind];
  return path;
}

void BM_ReadFile(benchmark::State& state, Kind kind) {
  std::int64_t bytes = 0;
  const std::string& path = FileOf(kind, bytes);
  quillmend::marc::Utf8MarcFileClass file;
  std::string record;
  for (auto _ : state) {
    file.OpenFile(path);
    while (file.ReadNextRecord(record)) benchmark::DoNotOptimize(record.data());
    if (file.RecordIndex() != 20000) state.SkipWithError("records lost");
  }
  state.SetBytesProcessed(state.iterations() * bytes);
  state.SetItemsProcessed(state.iterations() * 20000);
}

BENCHMARK_CAPTURE(BM_ReadFile, exchange, kExchange)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ReadFile, segmented, kSegmented)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ReadFile, marcxml, kXml)->Unit(benchmark::kMillisecond);

}  // namespace
