// Map form subdivisions of LCSH headings become 655 genre terms: "Maps,
// Topographic" leaves the plain subdivision "Maps" and a 655 "Topographic
// maps". In a record judged to be a map, a map subdivision coded $x is
// taken as a $v.
#include <string>
#include <utility>
#include <vector>

#include "common/ascii.h"
#include "common/ini.h"
#include "marc/utf8_marc_record.h"
#include "validation/generated/map_genre_terms_data.h"
#include "validation/orvik_class_utf8.h"
#include "validation/setup/validator_internal.h"

namespace quillmend::validation {
namespace {

const MapGenreTerm* MapTermOf(std::string_view plain) {
  for (const MapGenreTerm& row : kMapGenreTerms)
    if (row.form == plain) return &row;
  return nullptr;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// A 300 $a extent (plain form) that counts maps, atlases, sheets and the
// like, also as the parts of an online resource.
bool ExtentNamesMaps(std::string text) {
  if (text.empty() || text[0] < '1' || text[0] > '9') return false;
  while (!text.empty() && IsDigit(text[0])) text = internal::Trimmed(std::string_view(text).substr(1));
  if (text.empty()) text = "xxx";
  static constexpr std::string_view kWords[] = {"ATLAS", "ATLASES", "DIAGRAM", "DIAGRAMS", "FOLDED",
                                                "MAP",   "MAPS",    "PORTFOLIO", "PORTFOLIOS", "SHEET",
                                                "SHEETS", "VIEW",   "VIEWS"};
  // Each pass drops an "ONLINE RESOURCE n": the text shrinks every time.
  while (true) {
    const std::size_t blank = text.find(' ');
    const std::string word = text.substr(0, blank);
    const std::string rest = blank == std::string::npos ? std::string() : text.substr(blank + 1);
    for (const std::string_view w : kWords)
      if (word == w) return true;
    if (word == "REMOTE") return rest.starts_with("SENSING");
    if (word != "ONLINE" || !rest.starts_with("RESOURCE")) return false;
    text = internal::Trimmed(std::string_view(rest).substr(8));
    const std::size_t next = text.find(' ');
    if (text.empty() || !IsDigit(text[0]) || next == std::string::npos) return false;
    text = text.substr(next + 1);
  }
}

// The map conversion's trace, MapDebug.txt in the folder ORVIK.INI names;
// a failed write ends it for the call.
class MapTrace {
 public:
  MapTrace(Context& context, const marc::Utf8MarcRecordClass& record) {
    const std::string on = common::ReadIniValue(context, kOrvikIni, "General", "DebugMaps", "False", 15);
    const std::string folder = common::ReadIniValueNoDefault(context, kOrvikIni, "General", "DebugPath", 1000);
    if (record.IsTrue(on) && !folder.empty()) path_ = folder + "MapDebug.txt";
  }
  bool On() const { return !path_.empty(); }
  void Line(std::string_view text) {
    if (!On()) return;
    if (!internal::AppendToFilePrivately(path_, std::string(text) + "\r\n")) path_.clear();
  }

 private:
  std::string path_;
};

const char* TrueFalse(bool b) { return b ? "True" : "False"; }

constexpr std::string_view kAllCodes = "0123456789abcdefghijklmnopqrstuvwxyz";

}  // namespace

bool OrvikClassUtf8::MapRecordJudged() {
  if (MapFormGenreForceMapXToV()) return true;
  marc::Utf8MarcRecordClass& record = RecordUnderValidation();
  const std::string type = record.GetLeaderValue(6, 1);
  if (type.size() == 1 && ConvertLcshMapTopicalSubdivisionsFor().find(type) != std::string::npos) return true;
  if (MapFormGenreConvert034or255() && (record.FldFindFirst("034") || record.FldFindFirst("255"))) return true;
  if (MapFormGenreConvertMapAtlas245() && record.FldFindFirst("245")) {
    const std::string plain = " " + record.FldNorm() + " ";
    const std::string naco = record.FldNormNaco();
    if (plain.find(" MAP ") != std::string::npos || plain.find(" ATLAS ") != std::string::npos ||
        naco.starts_with("MAP ") || naco.starts_with("ATLAS "))
      return true;
  }
  if (!record.FldFindFirst("300")) return false;
  if (MapFormGenreConvert300aMaps() && record.SfdFindFirst("a") && ExtentNamesMaps(record.SfdNorm())) return true;
  if (MapFormGenreConvert300bMaps() && record.SfdFindFirst("b")) {
    const std::string plain = record.SfdNorm();
    if (plain == "MAPS" || plain == "CHIEFLY MAPS") return true;
  }
  return false;
}

void OrvikClassUtf8::MyConvertLcshMapSubdivisions() {
  record_contains_unconverted_map_in_x_ = false;
  marc::Utf8MarcRecordClass& record = RecordUnderValidation();
  MapTrace trace(context_, record);
  if (trace.On()) {
    const std::string stars(44, '*');
    trace.Line(stars);
    trace.Line("MyConvertLcshMapSubdivisions entered at " + internal::LocalTimeText("%Y %m %d %H:%M:%S"));
    trace.Line(std::string("Conversion wanted? ") + TrueFalse(ConvertLcshMapSubdivisions()) + "; change allowed? " +
               TrueFalse(!MakeNoChange()));
    trace.Line("Record type: >" + record.GetLeaderValue(6, 1) + "< contained? in >" +
               ConvertLcshMapTopicalSubdivisionsFor() + "<");
    trace.Line(stars);
    trace.Line("RECORD AT ENTRY:");
    trace.Line(record.TextFormatted(0, 2, "", true, 10, 0));
  }
  if (!ConvertLcshMapSubdivisions() || MakeNoChange()) return;

  const bool is_map = MapRecordJudged();

  // A map term an LCSH 655 already holds is not added again; a 655 map term
  // of any kind means the record has had its map genres made.
  std::string existing = "\n";
  for (bool found = record.FldMoveTop() && record.FldFindNext("6"); found; found = record.FldFindNext("6")) {
    if (record.FldTag() != "655") continue;
    const std::string ind2 = record.FldInd2();
    bool lcsh = ind2 == "0";
    if (ind2 == "7") lcsh = record.SfdFindFirst("2") && record.SfdText() == "lcsh";
    if (!lcsh || !record.SfdFindFirst("a")) continue;
    existing += record.SfdNorm() + "\n";
    if (common::AsciiLower(record.SfdText()).find("maps") != std::string::npos) {
      trace.Line("Exit because of existing 655: " + record.FldInd() + ":" +
                 record.FldTextFormatted(0, false, 10, kAllCodes, ""));
      return;
    }
  }
  trace.Line("Collected 655s: >" + existing + "<");

  std::vector<std::string> new_terms;
  std::vector<std::pair<int, std::string>> converted;  // field, NACO form
  bool changed = false;
  bool unconverted_x = false;
  const auto duplicate_test = [&]() {
    const int field = record.FldPointer();
    const std::string form = record.FldNormNaco();
    bool deleted = false;
    for (const auto& [other, other_form] : converted) {
      if (other != field && other_form == form) {
        record.FldDelete();
        changed = deleted = true;
        break;
      }
    }
    if (!deleted) {
      bool noted = false;
      for (auto& entry : converted)
        if (entry.first == field) {
          entry.second = form;
          noted = true;
        }
      if (!noted) converted.emplace_back(field, form);
    }
    marc_record_modified_ = true;
  };

  std::vector<int> headings;
  for (bool found = record.FldMoveTop() && record.FldFindNext("6"); found; found = record.FldFindNext("6")) {
    const std::string tag = record.FldTag();
    if (tag < "600" || tag >= "652" || record.FldInd2() != "0") continue;
    headings.push_back(record.FldPointer());
  }
  for (const int heading : headings) {
    record.FldPointer(heading);
    for (bool more = record.SfdMoveFirst(true); more; more = record.SfdMoveNext(true)) {
      const std::string code = record.SfdCode();
      const std::string plain = record.SfdNorm();
      const MapGenreTerm* row = MapTermOf(plain);
      const bool candidate = code == "v" || (code == "x" && is_map);
      if (!candidate) {
        if (code == "x" && row != nullptr && (row->form != "MAPS" || !NoMapConversionForMapItself()))
          unconverted_x = true;
        continue;
      }
      trace.Line("Considering: " + code + ":" + plain + " from: " +
                 record.FldTextFormatted(0, false, 10, kAllCodes, ""));
      if (row == nullptr) continue;
      if (row->form == "MAPS" && NoMapConversionForMapItself()) {
        record.SfdCode("v");
        duplicate_test();
        continue;
      }
      trace.Line("Have replacement: " + std::string(row->subdivision) + "< >" + std::string(row->term) + "<");
      const std::string term_plain = record.NormString(row->term, true, "V");
      if (existing.find("\n" + term_plain + "\n") == std::string::npos) {
        existing += term_plain + "\n";
        new_terms.emplace_back(row->term);
      }
      if (!row->subdivision.empty()) {
        const int at = record.SfdPointer();
        const bool last = !record.SfdMoveNext(true);
        record.SfdPointer(at);
        record.SfdText(std::string(row->subdivision) + (last ? "." : ""));
        record.SfdCode("v");
        changed = true;
      }
      duplicate_test();
    }
  }

  for (const std::string& term : new_terms) {
    if (Use655IndicatorsWherePossible()) {
      record.FldAdd("655", " 0", term + ".", false);
    } else {
      record.FldAdd("655", " 7", term + ".", false);
      record.SfdAdd("2", "lcsh");
    }
    changed = true;
    marc_record_modified_ = true;
  }
  record_contains_unconverted_map_in_x_ = unconverted_x && !changed;
  if (trace.On()) {
    trace.Line("RECORD AT EXIT:");
    trace.Line(record.TextFormatted(0, 2, "", true, 10, 0));
  }
}

}  // namespace quillmend::validation
