/*
 * Checks byte-wise text helpers for case, classification, trimming, searching and number reading.
 * The tests share no state; the larger ones walk a table and name the failing row through
 * SCOPED_TRACE.
 */
#include "common/ascii.h"

#include <gtest/gtest.h>

namespace quillmend::common {
namespace {

TEST(Ascii, CaseFoldingTouchesOnlyAsciiLetters) {
  // The characters @ [ ` { sit just outside the two letter ranges, so a bound that is off by one
  // would change them.
  EXPECT_EQ(AsciiUpper(std::string_view("az AZ 09 \xC3\xA9 \xE9[`{@")), "AZ AZ 09 \xC3\xA9 \xE9[`{@");
  EXPECT_EQ(AsciiLower(std::string_view("AZ az \xC3\x89 \xC9")), "az az \xC3\x89 \xC9");
  EXPECT_TRUE(AsciiEqualsIgnoreCase("Section", "sECTION"));
  // The second octets, 0xA9 and 0x89, differ by 0x20 just as ASCII cases do, so a fold that merely
  // ignored that bit would match them.
  EXPECT_FALSE(AsciiEqualsIgnoreCase("\xC3\xA9", "\xC3\x89"));
  EXPECT_FALSE(AsciiEqualsIgnoreCase("ab", "abc"));
}

TEST(Ascii, ClassifiesBytesWithoutLocale) {
  // The counter is an int because an unsigned char would wrap to 0 and never reach 256.
  for (int c = 0; c < 256; ++c) {
    const auto b = static_cast<unsigned char>(c);
    EXPECT_EQ(IsAsciiDigit(b), c >= '0' && c <= '9') << c;
    EXPECT_EQ(IsAsciiLetter(b), (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) << c;
  }
  EXPECT_EQ(HexDigitValue('f'), 15);
  EXPECT_EQ(HexDigitValue('F'), 15);
  EXPECT_EQ(HexDigitValue('g'), -1);
}

TEST(Ascii, TrimRemovesBlanksOnly) {
  EXPECT_EQ(Trim("  a b  "), "a b");
  EXPECT_EQ(Trim("\ta\t"), "\ta\t");
  EXPECT_EQ(Trim("    "), "");
  EXPECT_EQ(LTrim("  a  "), "a  ");
  EXPECT_EQ(RTrim("  a  "), "  a");
}

TEST(Ascii, InStrFindsOneBasedPositions) {
  struct Case {
    std::size_t start;
    std::string_view hay, needle;
    std::size_t expected;
  };
  // Positions count from the start of hay, not from start: searching from 3 still reports 5. An
  // empty needle is found at start up to one past the end (4 for "abc"), but an empty hay gives 0.
  const Case cases[] = {
      {1, "abcabc", "bc", 2}, {3, "abcabc", "bc", 5}, {6, "abcabc", "bc", 0},
      {1, "abc", "x", 0},     {1, "", "", 0},         {2, "abc", "", 2},
      {4, "abc", "", 4},      {5, "abc", "", 0},      {5, "abc", "c", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.hay) + " / " + std::string(c.needle));
    EXPECT_EQ(InStr(c.start, c.hay, c.needle), c.expected);
  }
  EXPECT_EQ(InStr(std::string_view("a\0b", 3), "b"), 3u);
}

TEST(Ascii, ContainsAsciiNoCaseFoldsOnlyAsciiLetters) {
  struct Case {
    std::string_view hay, needle;
    bool expected;
  };
  const Case cases[] = {
      {"Invalid Cursor State", "invalid cursor state", true}, {"OdbcPwd", "PWD", true},
      {"abc", "", true},   {"", "", true},  {"", "a", false},  {"ab", "abc", false},
      {"\xC3\xA9", "\xC3\x89", false},  {std::string_view("x\0Y", 3), std::string_view("\0y", 2), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.hay) + " / " + std::string(c.needle));
    EXPECT_EQ(ContainsAsciiNoCase(c.hay, c.needle), c.expected);
  }
}

TEST(Ascii, ValReadsTheLeadingNumber) {
  struct Case {
    std::string_view text;
    double expected;
  };
  // Blanks between digits are skipped, D works as an exponent letter, and an exponent without
  // digits is dropped. Four hex digits read as a signed 16-bit number, so &HFFFF is -1, while the
  // longer &HFFFFF stays positive.
  const Case cases[] = {
      {"", 0},           {"abc", 0},         {"42", 42},         {"  42abc", 42},
      {"1 2 3", 123},    {"\t-7.5x", -7.5},  {"+3", 3},          {"3.2.1", 3.2},
      {"1e3", 1000},     {"1D2", 100},       {"2e", 2},          {"2e+", 2},
      {".5", 0.5},       {"-", 0},           {"&H1F", 31},       {"&hff", 255},
      {"&HFFFF", -1},    {"&HFFFFF", 1048575}, {"&O17", 15},     {"&X1", 0},
      {"0012", 12},      {"1e-400", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text));
    EXPECT_DOUBLE_EQ(Val(c.text), c.expected);
  }
}

}  // namespace
}  // namespace quillmend::common
