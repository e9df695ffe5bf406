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

namespace quillmend::marc {
namespace {

TEST(RecordConvertScreen, ScreenFormBothWays) {
  struct Case {
    const char* set;
    std::string marc;
    std::string screen;
  };
  // Forms that go there and come back unchanged.
  const Case round_trips[] = {
      {"V", "\x1f" "a\xE2" "e", "\xDF" "ae\xE2"},
      {"V", "\xC2\xD2", "\x82\x92"},
      {"M", "x\x1bp2\x1bs", "x\x82"},
      {"M", "\xC1 \xF2" "a", "\xBE a\xF2"},
      {"O", "\xBE", "\xBE"},
  };
  for (const Case& c : round_trips) {
    SCOPED_TRACE(std::string(c.set) + " " + testing::Show(c.marc));
    Utf8MarcRecordClass r;
    r.CharacterSetOut(c.set);
    EXPECT_TRUE(SameBytes(r.Marc2OclcScreenFont(c.marc), c.screen));
    EXPECT_TRUE(SameBytes(r.OclcScreenFont2Marc(c.screen), c.marc));
  }
  Utf8MarcRecordClass v;
  v.CharacterSetOut("V");
  EXPECT_EQ(v.Marc2OclcScreenFont("\xAF"), "[alpha]");
  // Stacked marks: each direction lists them last-first.
  EXPECT_TRUE(SameBytes(v.Marc2OclcScreenFont("x\xE2\xE1y"), "xy\xE1\xE2"));
  EXPECT_TRUE(SameBytes(v.OclcScreenFont2Marc("xy\xE1\xE2"), "x\xE1\xE2y"));
  EXPECT_EQ(v.Marc2OclcScreenFont("\x90"), "\x80");
  EXPECT_EQ(v.OclcScreenFont2Marc("\x80"), "\xC0");
  EXPECT_TRUE(SameBytes(v.OclcScreenFont2Marc("a\xFC"), "\xFC" "a"));
  EXPECT_TRUE(SameBytes(v.OclcScreenFont2Marc("x\x02\xE2y"), "\xE2x\xAEy"));
  Utf8MarcRecordClass u;
  EXPECT_EQ(u.Marc2OclcScreenFont("\x1f" "a\xE2" "e"), "\x1f" "a\xE2" "e");
  EXPECT_EQ(u.OclcScreenFont2Marc("\xDF" "ae\xE2"), "\x1f" "a\xE2" "e");
}

}  // namespace
}  // namespace quillmend::marc
