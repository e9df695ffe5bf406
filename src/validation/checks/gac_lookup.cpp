// Geographic area codes of place names: the look-up in the object's cache
// and in gacs.cfg (a second place under its country, names several places
// carry, then places by name, then a name less its direction), and the
// merge of the codes found into the list the 043 test proposes. Every
// answer, "NONE" included, is cached for the object's life.
#include "validation/orvik_class_utf8.h"

#include <array>
#include <string>

#include "common/ini.h"
#include "validation/setup/validator_internal.h"

namespace quillmend::validation {
namespace {

constexpr char kDelimiter = '\x1f';

bool Holds(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }

bool IsAnswer(std::string_view codes) { return !codes.empty() && codes != "NONE"; }

}  // namespace

void OrvikClassUtf8::CheckOneGacEntry(std::string& geog, std::string& returned043, std::string& secondary043,
                                      const std::string& secondaryRecon) {
  TraceFor043("");
  TraceFor043("MCSA043 Check one gac entry: norm geog >" + geog + "< returned043 >" + returned043 +
              "< secondary043 >" + secondary043 + "< secondaryRecon >" + secondaryRecon + "<");
  geog = internal::ReplaceChar(geog, ' ', '_');
  TraceFor043("Testing in dictionary: >" + geog + "<");
  if (const auto hit = gac_cache_.find(geog); hit != gac_cache_.end()) {
    returned043 = hit->second;
    TraceFor043("Code for " + geog + " already present in dictionary: >" + returned043 + "<");
    return;
  }
  const std::string gacs = FileIn(configuration_file_path_, "gacs.cfg");
  // Keys come from the record's headings: read literally or not at all.
  const auto read = [&](std::string_view section, const std::string& key, std::string_view fallback, int size) {
    return kept_files_.ReadIniValueForDataKey(gacs, section, key, fallback, size);
  };

  bool found = false;
  if (!secondaryRecon.empty()) {
    secondary043 = read("GACsForSecondZ", secondaryRecon, "", 50);
    TraceFor043("Retrieved >" + secondary043 + "< for GACsForSecondZ, " + secondaryRecon);
  }
  if (IsAnswer(secondary043)) {
    geog = secondaryRecon;
    found = true;
  } else {
    secondary043 = read("GACsConditional", geog, "", 40);
    TraceFor043("Retrieved >" + secondary043 + "< for GACsConditional, " + geog);
    if (!secondary043.empty()) {
      // The name alone does not tell the place: kept under the two-level key.
      geog = secondaryRecon;
    } else {
      secondary043 = read("GACsByCountry", geog, "NONE", 40);
      TraceFor043("Retrieved >" + secondary043 + "< for GACSByCountry, " + geog);
    }
    found = IsAnswer(secondary043);
  }

  if (!found) {
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 5> kSuffixes{{
        {"_WESTERN", ""},
        {"_EASTERN", "Looping A"},
        {"_NORTHERN", "Looping B"},
        {"_SOUTHERN", "Looping C"},
        {"_CENTRAL", "Looping D"},
    }};
    for (const auto& [suffix, trace] : kSuffixes) {
      if (!geog.ends_with(suffix)) continue;
      if (!trace.empty()) TraceFor043(trace);
      geog.resize(geog.size() - suffix.size());
      if (const auto hit = gac_cache_.find(geog); hit != gac_cache_.end()) {
        secondary043 = hit->second;
        TraceFor043("Code 2 for " + geog + " already present in dictionary: >" + secondary043 + "<");
      } else {
        secondary043 = read("GACsByCountry", geog, "NONE", 40);
        TraceFor043("Retrieved 2 >" + secondary043 + "< for GACSByCountry, " + geog);
        // The shorter name keeps its own answer: the test below is about
        // the region, not about the place the shorter name is.
        TraceFor043("Adding to dictionary: >" + geog + "< >" + secondary043 + "<");
        gac_cache_.emplace(geog, secondary043);
      }
      if (secondary043 != "NONE") {
        // A region only through a code finer than its continent's.
        std::string_view code = secondary043;
        while (!code.empty() && code.back() == '-') code.remove_suffix(1);
        if (code.empty() || !Holds(code, "-")) secondary043 = "NONE";
      }
      break;
    }
  }

  if (!gac_cache_.contains(geog)) {
    TraceFor043("Adding to dictionary: >" + geog + "< >" + secondary043 + "<");
    gac_cache_.emplace(geog, secondary043);
  }
  returned043 = secondary043;
}

void OrvikClassUtf8::AddGacsToProposed043(std::string_view record043, std::string_view codes, std::string& list) {
  if (codes.empty() || codes == "NONE") return;
  // (tag, code) pairs: the first code's tag is "a" unless the text opens
  // with a delimiter or "|" and the tag.
  std::vector<std::pair<char, std::string>> pairs;
  std::string_view rest = codes;
  char tag = 'a';
  if (rest.front() == kDelimiter || rest.front() == '|') {
    if (rest.size() < 2) return;
    tag = rest[1];
    rest.remove_prefix(2);
  }
  for (;;) {
    const std::size_t bar = rest.find('|');
    pairs.emplace_back(tag, internal::Trimmed(rest.substr(0, bar)));
    if (bar == std::string_view::npos || bar + 1 >= rest.size()) break;
    tag = rest[bar + 1];
    rest.remove_prefix(bar + 2);
  }

  bool added_other = false;
  std::vector<std::string> added_y;
  for (const auto& [t, code] : pairs) {
    if (code.empty() || Holds(record043, code)) continue;
    if (Holds(list, code)) {
      if (t == 'y' && !added_y.empty()) {
        for (const std::string& entry : added_y) {
          if (const std::size_t at = list.find(entry); at != std::string::npos) list.erase(at, entry.size());
        }
        added_y.clear();
      }
      continue;
    }
    if (t == 'z' && !added_other) continue;
    const std::string entry = std::string{kDelimiter, t} + code;
    list += entry;
    if (t == 'y') {
      added_y.push_back(entry);
    } else if (t != 'z') {
      added_other = true;
    }
  }
}

void OrvikClassUtf8::TraceFor043(std::string_view line) {
  if (debugging_active_) AppendToDebugFile(std::string(line) + "\r\n");
}

}  // namespace quillmend::validation
