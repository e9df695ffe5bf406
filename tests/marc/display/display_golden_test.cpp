// The display forms against their golden files (tests/data/display/): every
// output form of fields and a subfield, the fixed-field block of each kind
// of record in each layout, and the whole record display of a books, an
// authority and a holdings record.
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "display_test_util.h"
#include "marc/utf8_marc_record.h"

namespace quillmend::marc {
namespace {

using testing::SameBytes;

constexpr std::string_view kAll = "0123456789abcdefghijklmnopqrstuvwxyz";

// Compares the outputs made with the golden file's sections, name by name;
// each output has its section and each section its output.
void ExpectGolden(std::string_view file, const std::map<std::string, std::string>& made) {
  const std::map<std::string, std::string> golden = testing::ReadGolden(file);
  for (const auto& [name, octets] : made) {
    SCOPED_TRACE(std::string(file) + ": " + name);
    const auto it = golden.find(name);
    ASSERT_NE(it, golden.end()) << "no such section";
    EXPECT_TRUE(SameBytes(octets, it->second));
  }
  EXPECT_EQ(golden.size(), made.size()) << file << " has sections no output is compared with";
}

TEST(DisplayGolden, FieldAndSubfieldForms) {
  std::map<std::string, std::string> made;
  for (const std::string set : {"U", "M"}) {
    Utf8MarcRecordClass record;
    if (set == "U") {
      testing::LoadBooksRecord(record);
    } else {
      testing::LoadBooksMarc8Record(record);
    }
    for (const std::string tag : {"001", "100", "245", "246", "650", "880"}) {
      if (!record.FldFindFirst(tag)) continue;
      for (int form = 0; form <= 15; ++form) {
        if (form == 6) continue;
        record.FldFindFirst(tag);
        made[set + " " + tag + " field form " + std::to_string(form)] =
            record.FldTextFormatted(form, false, 10, kAll, "");
      }
    }
    for (int form = 0; form <= 15; ++form) {
      if (form == 6 || (form >= 10 && form <= 14)) continue;
      record.FldFindFirst("245");
      record.SfdFindFirst("a");
      made[set + " 245 $a subfield form " + std::to_string(form)] = record.SfdTextFormatted(form);
    }
  }
  ExpectGolden("field_forms.txt", made);
}

TEST(DisplayGolden, FixedFieldBlocksOfEveryKindInEveryLayout) {
  const std::pair<std::string, std::string> kinds[] = {
      {"books", "00000camaa2200000Ii 4500"},     {"serial", "00000casaa2200000Ii 4500"},
      {"computer file", "00000cmmaa2200000Ii 4500"}, {"visual", "00000cgmaa2200000Ii 4500"},
      {"music", "00000ccmaa2200000Ii 4500"},     {"map", "00000cemaa2200000Ii 4500"},
      {"mixed", "00000cpcaa2200000Ii 4500"},     {"authority", "00000cz  a2200000n  4500"},
      {"holdings", "00000cy  a2200000   4500"},  {"other", "00000cq  a2200000   4500"},
  };
  std::map<std::string, std::string> made;
  for (const auto& [kind, leader] : kinds) {
    for (const int layout : {0, 1, 2}) {
      Utf8MarcRecordClass record;
      record.MarcRecordIn(
          testing::BuildRecord({"001 x", std::string("008 ") + std::string(testing::kPositional008)}, leader));
      made[kind + ", layout " + std::to_string(layout)] = record.TextFormatted(1, layout, "008", true, 10, 0);
    }
  }
  ExpectGolden("fixed_field_blocks.txt", made);
}

void ExpectRecordDisplays(std::string_view file, const std::function<void(Utf8MarcRecordClass&)>& load) {
  // Outputs 1 (with `bIncludeRtfWrapper`, which text outputs ignore) and 10
  // in every layout; the others in the layout the mail archive offers.
  const std::pair<int, bool> outputs[] = {{1, false}, {0, false}, {2, false}, {10, true},
                                          {10, false}, {11, true}, {13, true}};
  std::map<std::string, std::string> made;
  for (const auto& [output, wrapped] : outputs) {
    for (const int layout : {0, 1, 2, 5}) {
      const bool every_layout = output == 1 || (output == 10 && wrapped);
      if (!every_layout && layout != 2) continue;
      Utf8MarcRecordClass record;
      load(record);
      made["output " + std::to_string(output) + (wrapped ? " wrapped" : "") + ", layout " + std::to_string(layout)] =
          record.TextFormatted(output, layout, "", wrapped, 10, 0);
    }
  }
  Utf8MarcRecordClass record;
  load(record);
  made["raw"] = record.TextRaw();
  if (file == "record_authority.txt") {
    // Highlighting, with a colour the table has (yellow, 7), one it gains
    // (19) and black (1), which highlights nothing.
    for (const std::string colour : {"\\red255\\green255\\blue0;", "\\red1\\green2\\blue3;", "\\red0\\green0\\blue0;"}) {
      Utf8MarcRecordClass highlighted;
      highlighted.FldOrderFolder(std::string(QM_TEST_DATA_DIR) + "/display/");
      highlighted.RtfColorTableExtension(colour);
      load(highlighted);
      made["output 10 wrapped, layout 2, colour " + colour] = highlighted.TextFormatted(10, 2, "", true, 10, 0);
    }
  }
  ExpectGolden(file, made);
}

TEST(DisplayGolden, RecordDisplayOfEachFormat) {
  ExpectRecordDisplays("record_books.txt", testing::LoadBooksRecord);
  ExpectRecordDisplays("record_authority.txt", testing::LoadAuthorityRecord);
  ExpectRecordDisplays("record_holdings.txt", testing::LoadHoldingsRecord);
}

}  // namespace
}  // namespace quillmend::marc
