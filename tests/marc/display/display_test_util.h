// Helpers of the display tests: the records the golden files show, and
// the reading of those files.
//
// A golden file holds sections, each "=== name ===" on a line of its own
// and then the expected octets: printable ASCII as it stands, any other
// octet (and "<" itself) as <hh>. Line breaks in the file are only there
// to be read and are not part of the octets; lines before the first
// section are comments.
#pragma once

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "marc/utf8_marc_record.h"
#include "../record_test_util.h"

namespace quillmend::marc::testing {

// Each 008 position holds a character of its own, so that the blocks show
// which position each element reads; position 23 is the fill character.
inline constexpr std::string_view kPositional008 = "ABCDEFGHIJKLMNOPQRSTUVW|YZabcdefghijklmn";

// A books record in UTF-8: a control field, a changed field, a deleted
// one, an 880, and text that every form writes in its own way.
inline void LoadBooksRecord(Utf8MarcRecordClass& record) {
  record.MarcRecordIn(BuildRecord(
      {"001 ocm00012345", "005 20240101120000.0", std::string("008 ") + std::string(kPositional008),
       "020    $a9780000000002 (pbk.)", "100 1  $aMu\xcc\x88ller, Hans,$d1900-1980.",
       "245 10 $aCafe\xcc\x81 culture :$ba study /$cby Hans Mu\xcc\x88ller.",
       "500    $aDeleted note.", "650  0 $aCoffeehouses$zAustria$xHistory$0(DLC)sh123",
       "880 1  $6100-01/(N$a\xd0\x9c\xd1\x8e\xd0\xbb\xd0\xbb\xd0\xb5\xd1\x80, \xd0\x93\xd0\xb0\xd0\xbd\xd1\x81"},
      "00000camaa2200000Ii 4500"));
  record.FldFindFirst("245");
  record.FldText("\x1f" "aCafe\xcc\x81 culture {and} C:\\ :\x1f" "ba study /\x1f" "cby Hans Mu\xcc\x88ller.");
  record.FldFindFirst("500");
  record.FldDelete();
  record.FldPointer(-1);
}

// The books record's twin in MARC-8, marks before their letters, read and
// held in MARC-8; a 246 shows special characters of its own.
inline void LoadBooksMarc8Record(Utf8MarcRecordClass& record) {
  record.CharacterSetIn("M");
  record.CharacterSetOut("M");
  record.MarcRecordIn(BuildRecord(
      {"001 ocm00012345", "005 20240101120000.0", std::string("008 ") + std::string(kPositional008),
       "020    $a9780000000002 (pbk.)", "100 1  $aM\xe8uller, Hans,$d1900-1980.",
       "245 10 $aCaf\xe2" "e culture :$ba study /$cby Hans M\xe8uller.",
       "246 3  $a\xa5lfric's \xb0" "Abd at 5\xc0 C$b\x88The\x89 cost \xb9" "5",
       "500    $aDeleted note.", "650  0 $aCoffeehouses$zAustria$xHistory$0(DLC)sh123",
       "880 1  $6100-01/(N$a\x1b(NGans\x1b(B"},
      "00000cam  2200000Ii 4500"));
  record.FldFindFirst("245");
  record.FldText("\x1f" "aCaf\xe2" "e culture {and} C:\\ :\x1f" "ba study /\x1f" "cby Hans M\xe8uller.");
  record.FldFindFirst("500");
  record.FldDelete();
  record.FldPointer(-1);
}

// An authority record in UTF-8.
inline void LoadAuthorityRecord(Utf8MarcRecordClass& record) {
  record.MarcRecordIn(BuildRecord(
      {"001 n  00012345", std::string("008 ") + std::string(kPositional008),
       "100 1  $aMu\xcc\x88ller, Hans,$d1900-1980", "400 1  $aMueller, Hans,$d1900-1980",
       "670    $aHis Cafe\xcc\x81 culture, 2023."},
      "00000cz  a2200000n  4500"));
  record.FldPointer(-1);
}

// A holdings record in UTF-8 with its 32-character 008.
inline void LoadHoldingsRecord(Utf8MarcRecordClass& record) {
  record.MarcRecordIn(BuildRecord(
      {"001 h123", "004 ocm00012345", std::string("008 ") + std::string(kPositional008.substr(0, 32)),
       "852 0  $aDLC$hQA76$i.M85 2023"},
      "00000cy  a2200000   4500"));
  record.FldPointer(-1);
}

inline std::string DecodeGolden(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n') continue;
    if (text[i] == '<' && i + 3 < text.size() && text[i + 3] == '>') {
      out += static_cast<char>(std::stoi(std::string(text.substr(i + 1, 2)), nullptr, 16));
      i += 3;
      continue;
    }
    out += text[i];
  }
  return out;
}

// The sections of a golden file of tests/data/display/, by name.
inline std::map<std::string, std::string> ReadGolden(std::string_view file) {
  std::ifstream in(std::string(QM_TEST_DATA_DIR) + "/display/" + std::string(file), std::ios::binary);
  EXPECT_TRUE(in.good()) << file;
  std::map<std::string, std::string> sections;
  std::string line;
  std::string name;
  std::string body;
  bool in_section = false;
  auto close = [&] {
    if (in_section) sections[name] = DecodeGolden(body);
  };
  while (std::getline(in, line)) {
    if (line.starts_with("=== ") && line.ends_with(" ===")) {
      close();
      name = line.substr(4, line.size() - 8);
      body.clear();
      in_section = true;
    } else if (in_section) {
      body += line;
      body += '\n';
    }
  }
  close();
  return sections;
}

}  // namespace quillmend::marc::testing
