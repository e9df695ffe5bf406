// Direct MARC-8 text conversion, printer lines and hexadecimal strings.
#include <string>

#include <gtest/gtest.h>

#include "marc/utf8_marc_record.h"
#include "marc/record_test_util.h"

namespace quillmend::marc {
namespace {

using testing::SameBytes;

// The conversion rewrites the text in place, by a table chosen through CharacterSetIn: BE becomes
// E2 84 93 under O, beta under V, and stays BE under M. The flag reports whether anything was
// converted; when it is false the text keeps its bytes, even those that are not valid UTF-8.
TEST(RecordConvertDirect, ConvertsByItsOwnTable) {
  struct Case {
    const char* set;
    std::string in;
    std::string out;
    bool changed;
  };
  // Escapes steer the conversion: after ESC g the letters abc become alpha, beta, gamma. Letters
  // under ESC (2 leave nothing in the output, so A8, that run and y come out as C2 B7 and y. A
  // mark moves behind its letter, and one already at the end stays there.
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
  // The middle A8 stands between ESC p and ESC s, so it is kept with both escapes; the outer two
  // become C2 B7.
  r.ConvertMarc8StringToUtf8AroundEscapes(text, changed);
  EXPECT_TRUE(changed);
  EXPECT_TRUE(SameBytes(text, "\xC2\xB7\x1bp2\xA8\x1bs\xC2\xB7"));
}

// Repeats of one character, to keep the cases below readable.
std::string Repeat(std::size_t n, char c) { return std::string(n, c); }

// A line is cut when it has 150 octets or more, or when it is at least as wide as the page. The
// cut falls at the last blank, bar, hyphen or delimiter from position 150 back to 40, and that
// character is dropped. Without one, the line is cut after 60 octets. The continuation is measured
// again with its indent, so a long text is cut several times.
TEST(RecordConvertDirect, BreaksLongLinesForThePrinter) {
  const std::string eol = "\r\n";
  const std::string cont = Repeat(8, ' ');  // after a cut at a character
  // The shorter indent marks a cut by length, where no character was dropped.
  const std::string by_length = Repeat(5, ' ');
  struct Case {
    const char* name;
    const char* set;
    int width;
    std::string in;
    std::string out;
  };
  // Positions count from 1: 39 letters and then a blank put the blank at position 40, the lowest
  // one tried. A cut point is also refused when the part before it would fill the page: at width
  // 50, 50 letters before the blank are too many, at width 51 they fit. The cut by length ignores
  // the width, so at width 30 a line of 60 octets still comes out.
  const Case cases[] = {
      {"short line", "M", 200, "short line", "short line"},
      {"149 octets fit", "M", 200, Repeat(149, 'x'), Repeat(149, 'x')},
      {"150 octets are cut", "M", 200, Repeat(150, 'x'), Repeat(60, 'x') + eol + by_length + Repeat(90, 'x')},
      {"no cut point: after 60 octets", "M", 200, Repeat(200, 'x'),
       Repeat(60, 'x') + eol + by_length + Repeat(140, 'x')},
      {"cut at a blank, the blank dropped", "M", 200, Repeat(100, 'a') + " " + Repeat(60, 'b'),
       Repeat(100, 'a') + eol + cont + Repeat(60, 'b')},
      {"cut at |", "M", 200, Repeat(100, 'a') + "|" + Repeat(60, 'b'), Repeat(100, 'a') + eol + cont + Repeat(60, 'b')},
      {"cut at -", "M", 200, Repeat(100, 'a') + "-" + Repeat(60, 'b'), Repeat(100, 'a') + eol + cont + Repeat(60, 'b')},
      {"cut at a delimiter", "M", 200, Repeat(100, 'a') + "\x1f" + Repeat(60, 'b'),
       Repeat(100, 'a') + eol + cont + Repeat(60, 'b')},
      {"no cut at a comma", "M", 200, Repeat(100, 'a') + "," + Repeat(60, 'b'),
       Repeat(60, 'a') + eol + by_length + Repeat(40, 'a') + "," + Repeat(60, 'b')},
      {"the last cut point up to 150 wins", "M", 200, Repeat(50, 'a') + " " + Repeat(69, 'b') + " " + Repeat(50, 'c'),
       Repeat(50, 'a') + " " + Repeat(69, 'b') + eol + cont + Repeat(50, 'c')},
      {"position 150 is tried", "M", 200, Repeat(149, 'a') + "  " + Repeat(20, 'b'),
       Repeat(149, 'a') + eol + cont + Repeat(20, 'b')},
      {"position 40 is tried", "M", 200, Repeat(39, 'a') + " " + Repeat(120, 'b'),
       Repeat(39, 'a') + eol + cont + Repeat(120, 'b')},
      {"position 39 is not", "M", 200, Repeat(38, 'a') + " " + Repeat(121, 'b'),
       Repeat(38, 'a') + " " + Repeat(21, 'b') + eol + by_length + Repeat(100, 'b')},
      {"continuation trimmed at its end", "M", 200, Repeat(100, 'a') + " " + Repeat(60, 'b') + "   ",
       Repeat(100, 'a') + eol + cont + Repeat(60, 'b')},
      {"only blanks after a cut: the indent stays", "M", 200, Repeat(100, 'a') + Repeat(60, ' '),
       Repeat(100, 'a') + Repeat(49, ' ') + eol + cont},
      {"only blanks after a cut by length: the indent stays", "M", 30, Repeat(60, 'x') + Repeat(20, ' '),
       Repeat(60, 'x') + eol + by_length},
      {"every line ends in CR LF", "M", 200, Repeat(100, 'a') + " " + Repeat(100, 'b') + " " + Repeat(100, 'c'),
       Repeat(100, 'a') + eol + cont + Repeat(100, 'b') + eol + cont + Repeat(100, 'c')},
      {"as wide as the page: cut", "M", 100, Repeat(50, 'a') + " " + Repeat(49, 'b'),
       Repeat(50, 'a') + eol + cont + Repeat(49, 'b')},
      {"narrower than the page: kept", "M", 101, Repeat(50, 'a') + " " + Repeat(49, 'b'),
       Repeat(50, 'a') + " " + Repeat(49, 'b')},
      {"a line before the cut as wide as the page: no cut there", "M", 50, Repeat(50, 'a') + " " + Repeat(30, 'b'),
       Repeat(50, 'a') + " " + Repeat(9, 'b') + eol + by_length + Repeat(21, 'b')},
      {"a line before the cut narrower than the page", "M", 51, Repeat(50, 'a') + " " + Repeat(30, 'b'),
       Repeat(50, 'a') + eol + cont + Repeat(30, 'b')},
      {"UTF-8: cut before the character holding octet 60", "U", 200, Repeat(59, 'x') + "\xC3\xA9" + Repeat(100, 'x'),
       Repeat(59, 'x') + eol + by_length + "\xC3\xA9" + Repeat(100, 'x')},
      {"UTF-8: width in characters", "U", 61, Repeat(30, 'x') + "\xC3\xA9\xC3\xA9" + Repeat(28, 'x'),
       Repeat(30, 'x') + "\xC3\xA9\xC3\xA9" + Repeat(28, 'x')},
      {"octets: width in octets", "M", 61, Repeat(30, 'x') + "\xC3\xA9\xC3\xA9" + Repeat(28, 'x'),
       Repeat(60, 'x').replace(30, 4, "\xC3\xA9\xC3\xA9") + eol + by_length + Repeat(2, 'x')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Utf8MarcRecordClass r;
    // The output set decides how width is counted. Thirty letters, two accented letters and 28
    // more are 60 characters under U, which fit a page of 61, but 62 octets under M, which do not.
    r.CharacterSetOut(c.set);
    r.PrinterLineWidth(c.width);
    EXPECT_TRUE(SameBytes(r.BreakLongLinesForPrinter(c.in), c.out));
  }

  // Every width ends, even one no continuation can meet.
  Utf8MarcRecordClass r;
  const std::string words = Repeat(100, 'a') + " " + Repeat(60, 'b');
  // The five-blank indent alone fills pages of width 1 and 5, and at 9 the eight-blank indent
  // leaves no room for text. The main point is that the call returns; finding "end" shows that the
  // tail of the text survived.
  for (const int width : {1, 5, 9, 40, 61}) {
    SCOPED_TRACE(width);
    r.PrinterLineWidth(width);
    const std::string out = r.BreakLongLinesForPrinter(words + " " + Repeat(200, 'x') + " - | end");
    EXPECT_NE(out.find("end"), std::string::npos);
  }
}

// With an odd number of digits the first one stands alone: 141 is read as 01 and 41, not as 14 and
// 1.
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

// The screen form puts a mark after its letter and shows the delimiter 1F as DF. Both directions
// follow CharacterSetOut: screen byte BE goes back to C1 under M but stays BE under O.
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
  // One byte becomes a whole word here, so this is tested in one direction only.
  EXPECT_EQ(v.Marc2OclcScreenFont("\xAF"), "[alpha]");
  // Stacked marks: each direction lists them last-first.
  EXPECT_TRUE(SameBytes(v.Marc2OclcScreenFont("x\xE2\xE1y"), "xy\xE1\xE2"));
  // The order is reversed again relative to the screen text, which gives E1 E2 where the MARC text
  // above had E2 E1. That is why stacked marks are not among the round trips.
  EXPECT_TRUE(SameBytes(v.OclcScreenFont2Marc("xy\xE1\xE2"), "x\xE1\xE2y"));
  EXPECT_EQ(v.Marc2OclcScreenFont("\x90"), "\x80");
  // Screen byte 80 comes back as C0, not as the 90 that produced it above.
  EXPECT_EQ(v.OclcScreenFont2Marc("\x80"), "\xC0");
  EXPECT_TRUE(SameBytes(v.OclcScreenFont2Marc("a\xFC"), "\xFC" "a"));
  // The mark E2 passes over the 02, which itself becomes AE, and lands before x.
  EXPECT_TRUE(SameBytes(v.OclcScreenFont2Marc("x\x02\xE2y"), "\xE2x\xAEy"));
  Utf8MarcRecordClass u;
  // CharacterSetOut is not called on this object. Text on its way to the screen is then returned
  // unchanged, while the way back still restores the delimiter and moves the mark.
  EXPECT_EQ(u.Marc2OclcScreenFont("\x1f" "a\xE2" "e"), "\x1f" "a\xE2" "e");
  EXPECT_EQ(u.OclcScreenFont2Marc("\xDF" "ae\xE2"), "\x1f" "a\xE2" "e");
}

}  // namespace
}  // namespace quillmend::marc
