// Direct MARC-8 text conversion, printer lines and hexadecimal strings.
#include <string>

#include <gtest/gtest.h>

#include "marc/utf8_marc_record.h"
#include "record_test_util.h"

namespace quillmend::marc {
namespace {

using testing::SameBytes;

TEST(RecordConvertDirect, ConvertsByItsOwnTable) {
  struct Case {
    const char* set;
    std::string in;
    std::string out;
    bool changed;
  };
  const Case cases[] = {
      {"M", "only \xBB here", "only \xBB here", false},
      {"M", "\x1bgabc\x1bs", "\xCE\xB1\xCE\xB2\xCE\xB3", true},
      {"M", "\xA8\x1b(2`ab\x1bsy", "\xC2\xB7y", true},
      {"M", "\xE1" "e", "e\xCC\x80", true},
      {"M", "e\xE1", "e\xCC\x80", true},
      {"O", "\xBE", "\xE2\x84\x93", true},
      {"V", "\xBE", "\xCE\xB2", true},
      {"M", "a\xBE", "a\xBE", false},  // nothing converted: untouched
      {"M", "\xA8", "\xC2\xB7", true},
      {"V", "\xC2\xD2", "\xC2\xB2\xE2\x82\x82", true},
      {"M", "x\x1b", "x\x1b", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.set) + " " + testing::Show(c.in));
    Utf8MarcRecordClass r;
    r.CharacterSetIn(c.set);
    std::string text = c.in;
    bool changed = false;
    r.ConvertMarc8StringToUtf8(text, changed);
    EXPECT_TRUE(SameBytes(text, c.out));
    EXPECT_EQ(changed, c.changed);
  }
  // Around escapes only the basic-set pieces are converted.
  Utf8MarcRecordClass r;
  r.CharacterSetIn("M");
  std::string text = "\xA8\x1bp2\xA8\x1bs\xA8";
  bool changed = false;
  r.ConvertMarc8StringToUtf8AroundEscapes(text, changed);
  EXPECT_TRUE(changed);
  EXPECT_TRUE(SameBytes(text, "\xC2\xB7\x1bp2\xA8\x1bs\xC2\xB7"));
}

TEST(RecordConvertDirect, BreaksLongLinesForThePrinter) {
  Utf8MarcRecordClass r;
  r.CharacterSetOut("M");
  r.PrinterLineWidth(200);
  EXPECT_EQ(r.BreakLongLinesForPrinter("short line"), "short line");

  const std::string solid(200, 'x');
  EXPECT_EQ(r.BreakLongLinesForPrinter(solid),
            std::string(60, 'x') + "\r\n" + std::string(5, ' ') + std::string(140, 'x'));

  const std::string words = std::string(100, 'a') + " " + std::string(60, 'b');
  EXPECT_EQ(r.BreakLongLinesForPrinter(words),
            std::string(100, 'a') + "\r\n" + std::string(8, ' ') + std::string(60, 'b'));

  // Every width ends, even one no continuation can meet.
  for (const int width : {1, 5, 9, 40, 61}) {
    SCOPED_TRACE(width);
    r.PrinterLineWidth(width);
    const std::string out = r.BreakLongLinesForPrinter(words + " " + solid + " - | end");
    EXPECT_NE(out.find("end"), std::string::npos);
  }
}

TEST(RecordConvertDirect, HexStringsBecomeBytes) {
  Utf8MarcRecordClass r;
  EXPECT_EQ(r.Hex2CharString("41"), "A");
  EXPECT_EQ(r.Hex2CharString("4142"), "AB");
  EXPECT_EQ(r.Hex2CharString("141"), std::string("\x01" "A"));
  EXPECT_EQ(r.Hex2CharString(""), "");
}

}  // namespace
}  // namespace quillmend::marc
