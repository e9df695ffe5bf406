// The comparison forms of a loaded record's subfields are made when first
// needed, from the record as the load left it. Whatever a caller does
// between the load and the first read of a form, every form must be the
// one a read right after the load would have made: a member that changes
// what a pending form depends on, without making the pending forms first,
// shows here as a difference between two records given the same calls.
#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common/component_error.h"
#include "marc/record_test_util.h"
#include "marc/utf8_marc_record.h"

namespace quillmend::marc {
namespace {

using testing::BuildRecord;
using testing::Show;

constexpr std::string_view kAuthorityLeader = "00000nz  a2200000n  4500";
const std::string k008 = "850101s1985    xxu           000 0 eng d";

// Records of a file, cut at each record terminator (a damaged file's junk
// comes as records of its own, which the load refuses or repairs).
std::vector<std::string> RecordsOf(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  std::vector<std::string> records;
  size_t at = 0;
  while (at < bytes.size()) {
    size_t end = bytes.find('\x1d', at);
    end = end == std::string::npos ? bytes.size() : end + 1;
    records.push_back(bytes.substr(at, end - at));
    at = end;
  }
  return records;
}

std::vector<std::string> RecordsIn(const std::string& folder) {
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    if (entry.path().extension() == ".mrc") files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  std::vector<std::string> records;
  for (const auto& file : files)
    for (std::string& r : RecordsOf(file)) records.push_back(std::move(r));
  return records;
}

// The fixtures of the correction scenarios and the damaged-record files,
// and records for what the forms depend on: nonfiling indicators, the
// marks of a nonfiling zone, a first subfield other than $a, decomposed
// and MARC-8 text, authority records, 245 $h, 502 notes, 880 fields.
std::vector<std::string> Records() {
  std::vector<std::string> records = RecordsIn(std::string(QM_TEST_DATA_DIR) + "/correction");
  for (std::string& r : RecordsIn(QM_DAMAGED_MARC_DIR)) records.push_back(std::move(r));
  for (const std::string& r : {
           BuildRecord({"001 ocm1", "008 " + k008, "100 1  $aSmith, John,$d1950-", "245 14 $aThe cats$hsound recording /$cby me.",
                        "245 10 $6880-01$a\xc2\x88" "The\xc2\x89 title$h[sound recording]",
                        "240 10 $aCaf\xc3\xa9 \xc3\x89tudes$lFrench", "502    $aThesis (Ph.D.)--Univ., 1990.",
                        "650  0 $vFiction.$aCats$xHistory", "700 12 $aDoe, J.$tWorks.$d1900",
                        "880 10 $6245-01$a\xd0\x9a\xd0\xbe\xd1\x82", "500    $aA, b, c"}),
           BuildRecord({"008 " + k008, "100 1  $aDvor\xe2" "ak, A.$d1841-", "245 12 $aA caf\xe2" "e /$cby me.",
                        "650  0 $a\x88" "Der\x89 Titel$xY"},
                       testing::kMarc8Leader),
           BuildRecord({"001 n1", "008 " + k008, "100 1  $aName, A.,$d1900-$tTitle", "400 1  $aOther,$d1900-",
                        "450    $aThe body", "551    $aPlace$xHistory", "670    $aSource$bdata"},
                       kAuthorityLeader),
       })
    records.push_back(r);
  return records;
}

// Everything a caller can read of the forms and texts, and the record
// written; the fields and subfields deleted ones included.
std::string Everything(Utf8MarcRecordClass& r) {
  std::string out = std::to_string(r.FldPointer()) + "," + std::to_string(r.SfdPointer()) +
                    (r.FldWasFound() ? " F" : " f") + (r.SfdWasFound() ? "S " : "s ") + r.Leader() + "\n";
  const int field = r.FldPointer();
  const int subfield = r.SfdPointer();
  for (bool f = r.FldMoveFirst(false); f; f = r.FldMoveNext(false)) {
    out += r.FldTag() + " " + r.FldInd() + (r.FldDeleted() ? " deleted\n" : "\n");
    for (bool s = r.SfdMoveFirst(false); s; s = r.SfdMoveNext(false))
      out += "  " + Show(r.SfdCode()) + "|" + Show(r.SfdText()) + "|" + Show(r.SfdNorm()) + "|" +
             Show(r.SfdNormNaco()) + "\n";
  }
  r.FldPointer(field);
  r.SfdPointer(subfield);
  return out + Show(r.MarcRecordOut());
}

// The record's settings at the load.
struct Setting {
  const char* in;
  const char* out;
  bool decompose;
  const char* scheme;  // "X" is refused by the setter, which stores it all the same
};

void Apply(Utf8MarcRecordClass& r, const Setting& s) {
  r.DisableUtf8Decomposition(!s.decompose);
  r.RdaReCast502Fields(true);
  try {
    r.NormalizationScheme(s.scheme);
  } catch (const ComponentError&) {
  }
  r.CharacterSetIn(s.in);
  r.CharacterSetOut(s.out);
}

// The changes both records are given, one drawn at each step: every
// member that may change a subfield's text or code, a field's tag or
// indicators, the settings the forms are made from, or the stores; and
// readers of the forms, in between.
using Change = std::function<void(Utf8MarcRecordClass&, std::uint32_t)>;
const std::vector<Change>& Changes() {
  static const std::vector<Change> changes = {
      [](Utf8MarcRecordClass& r, std::uint32_t) { r.FldTag("246"); },
      [](Utf8MarcRecordClass& r, std::uint32_t) { r.FldTag("100"); },
      [](Utf8MarcRecordClass& r, std::uint32_t v) { r.FldInd1(std::string(1, static_cast<char>('0' + v % 3))); },
      [](Utf8MarcRecordClass& r, std::uint32_t v) { r.FldInd2(std::string(1, static_cast<char>('0' + v % 5))); },
      [](Utf8MarcRecordClass& r, std::uint32_t) { r.FldInd("14"); },
      [](Utf8MarcRecordClass& r, std::uint32_t) { r.FldText("$aThe new text,$bsecond$hthird"); },
      [](Utf8MarcRecordClass& r, std::uint32_t) { r.SfdText("Changed, text"); },
      [](Utf8MarcRecordClass& r, std::uint32_t) { r.SfdCode("a"); },
      [](Utf8MarcRecordClass& r, std::uint32_t) { r.SfdCode("d"); },
      [](Utf8MarcRecordClass& r, std::uint32_t) { r.SfdChange("t", "The changed"); },
      [](Utf8MarcRecordClass& r, std::uint32_t) { r.SfdAdd("a", "Added, a"); },
      [](Utf8MarcRecordClass& r, std::uint32_t) { r.SfdInsertBefore("a", "The inserted"); },
      [](Utf8MarcRecordClass& r, std::uint32_t) { r.SfdInsertAfter("x", "Inserted"); },
      [](Utf8MarcRecordClass& r, std::uint32_t) { r.SfdDelete(true); },
      [](Utf8MarcRecordClass& r, std::uint32_t) {
        if (r.FldFindFirst("245") && r.SfdFindFirst("h")) r.SfdDelete(true);  // reads $h's plain form
      },
      [](Utf8MarcRecordClass& r, std::uint32_t) { r.SfdShiftLeft(); },
      [](Utf8MarcRecordClass& r, std::uint32_t) { r.SfdShiftRight(); },
      [](Utf8MarcRecordClass& r, std::uint32_t) { r.FldDelete(); },
      [](Utf8MarcRecordClass& r, std::uint32_t) { r.FldUndelete(); },
      [](Utf8MarcRecordClass& r, std::uint32_t) { r.FldShiftUp(); },
      [](Utf8MarcRecordClass& r, std::uint32_t) { r.FldShiftDown(); },
      [](Utf8MarcRecordClass& r, std::uint32_t) { r.FldAdd("650", " 0", "$aAdded$xField", true); },
      [](Utf8MarcRecordClass& r, std::uint32_t) { r.FldInsertAfter("500", "  ", "$aInserted note"); },
      [](Utf8MarcRecordClass& r, std::uint32_t) { r.FldChange("245", "04", "$aThe changed title"); },
      [](Utf8MarcRecordClass& r, std::uint32_t) { r.FldInsertSubfieldH("[electronic resource]"); },
      [](Utf8MarcRecordClass& r, std::uint32_t) { r.ChangeLeaderValue(6, "z"); },
      [](Utf8MarcRecordClass& r, std::uint32_t) { r.ChangeLeaderValue(6, "a"); },
      [](Utf8MarcRecordClass& r, std::uint32_t) { r.Leader("00000cz  a2200000n  4500"); },
      [](Utf8MarcRecordClass& r, std::uint32_t) { r.Change008Value(35, "fre"); },
      [](Utf8MarcRecordClass& r, std::uint32_t) { r.NormalizationScheme("P"); },
      [](Utf8MarcRecordClass& r, std::uint32_t) { r.NormalizationScheme("V"); },
      [](Utf8MarcRecordClass& r, std::uint32_t) { r.NormalizationScheme("X"); },
      [](Utf8MarcRecordClass& r, std::uint32_t) { r.CharacterSetOut("M"); },
      [](Utf8MarcRecordClass& r, std::uint32_t) { r.CharacterSetOut("U"); },
      [](Utf8MarcRecordClass& r, std::uint32_t) { r.CharacterSetOut("V"); },
      [](Utf8MarcRecordClass& r, std::uint32_t) { r.UseDoubleWidthDiacritics(true); },
      [](Utf8MarcRecordClass& r, std::uint32_t) { r.AdjustDoubleHalfDiacriticsAllFields(); },
      [](Utf8MarcRecordClass& r, std::uint32_t) { (void)r.MarcRecordOut(); },
      [](Utf8MarcRecordClass& r, std::uint32_t) { r.ReCast502FieldsOnOutput(); },
      [](Utf8MarcRecordClass& r, std::uint32_t) {
        r.XmlRecordIn(r.XMLRecordOut(Utf8MarcRecordClass::kXmlMarc));
        if (r.FldFindFirst("005")) r.FldText("20000101000000.0");  // not the second the record was made in
      },
      // Finds by the plain form, each leaving a mark of what it found.
      [](Utf8MarcRecordClass& r, std::uint32_t) {
        if (r.SfdFindFirst("a", "THE")) r.SfdText("Found");
      },
      [](Utf8MarcRecordClass& r, std::uint32_t) {
        if (r.FldFindFirst("650") && r.SfdFindFirst("a", "CAT")) r.SfdText("Found");
      },
      [](Utf8MarcRecordClass& r, std::uint32_t) {
        if (r.FldFindFirst("100", "SMITH")) r.FldInd("3 ");
      },
      [](Utf8MarcRecordClass& r, std::uint32_t) { (void)r.SfdNorm(); },
  };
  return changes;
}

TEST(RecordForms, FormsMadeWhenFirstNeededAreTheFormsOfTheLoad) {
  const std::vector<std::string> records = Records();
  ASSERT_GT(records.size(), 40u);
  const Setting settings[] = {
      {"U", "U", true, "V"},  {"U", "U", false, "P"}, {"U", "U", true, "X"},
      {"M", "M", true, "P"},  {"M", "U", true, "V"},  {"U", "M", false, "V"},
  };
  const std::vector<Change>& changes = Changes();
  // Each change is the first after the load once per record and setting,
  // at a field and subfield of the draw's; a few more follow.
  constexpr int kMoreSteps = 3;
  int compared = 0;
  for (size_t i = 0; i < records.size(); ++i) {
    for (const Setting& setting : settings) {
      for (size_t first = 0; first < changes.size(); ++first) {
        Utf8MarcRecordClass made_at_load;
        Utf8MarcRecordClass made_when_needed;
        try {
          for (Utf8MarcRecordClass* r : {&made_at_load, &made_when_needed}) {
            Apply(*r, setting);
            r->MarcRecordIn(records[i]);
          }
        } catch (const ComponentError&) {
          break;  // a translation between the two sets, not available
        }
        (void)made_at_load.SfdNorm();
        std::mt19937 draw(static_cast<std::uint32_t>(i * 7919 + first));
        std::string steps;
        for (int step = 0; step <= kMoreSteps; ++step) {
          const std::uint32_t pick = step == 0 ? static_cast<std::uint32_t>(first) : draw();
          const std::uint32_t value = draw();
          // The next record's load, now and then: it lets go of what the
          // last left pending.
          const bool reload = step > 0 && pick % 29 == 0;
          steps += reload ? "load " : std::to_string(pick % changes.size()) + " ";
          for (Utf8MarcRecordClass* r : {&made_at_load, &made_when_needed}) {
            try {
              if (reload) {
                r->MarcRecordIn(records[(i + 1) % records.size()]);
              } else {
                // At a field and subfield of the draw's.
                r->FldPointer(static_cast<int>(value % static_cast<std::uint32_t>(r->FldCount() + 1)));
                for (std::uint32_t k = (value >> 8) % 4; k > 0; --k) r->SfdMoveNext(true);
                changes[pick % changes.size()](*r, value >> 16);
              }
            } catch (const ComponentError&) {
            }
          }
          if (reload) (void)made_at_load.SfdNormNaco();
        }
        SCOPED_TRACE("record " + std::to_string(i) + ", set " + setting.in + setting.out + ", scheme " +
                     setting.scheme + (setting.decompose ? "" : ", not decomposed") + ", changes " + steps);
        ASSERT_EQ(Everything(made_when_needed), Everything(made_at_load));
        ++compared;
      }
    }
  }
  EXPECT_GT(compared, 5000);
}

}  // namespace
}  // namespace quillmend::marc
