/*
 * Checks a mixed set of helpers: list splitting, hex text, SQL literals, OCLC numbers, date and
 * Roman numeral recognition, byte buffers and file times. SplitAll drives SplitAtSeparator in a
 * loop until the list is used up. The file-time tests use DateTimeValue for their expected day
 * numbers, so they rest on the tests of that function. ZoneGuard fixes the time zone while a local
 * time is compared.
 */
#include "common/misc_non_utf8.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "common/component_error.h"
#include "support/scratch_folder.h"

namespace quillmend::common {
namespace {

// Takes the source by value because SplitAtSeparator consumes it: each call moves the text before
// the separator into head and leaves the rest. From "a,,b" come a, then an empty item, then b. The
// loop ends only because every call shortens the source.
std::vector<std::string> SplitAll(std::string source, std::string_view sep) {
  std::vector<std::string> items;
  std::string head;
  while (!source.empty()) {
    SplitAtSeparator(source, head, sep);
    items.push_back(head);
  }
  return items;
}

TEST(SplitAtSeparator, WalksListsItemByItem) {
  using V = std::vector<std::string>;
  EXPECT_EQ(SplitAll("a\tb", "\t"), (V{"a", "b"}));
  EXPECT_EQ(SplitAll("a,,b", ","), (V{"a", "", "b"}));
  EXPECT_EQ(SplitAll("a,b,", ","), (V{"a", "b"}));  // no empty item after a final separator
  // The separator matches as a whole, so a single slash stays in the item.
  EXPECT_EQ(SplitAll("x//y/z", "//"), (V{"x", "y/z"}));
  EXPECT_EQ(SplitAll("a\r\nb", "\r\n"), (V{"a", "b"}));
  EXPECT_EQ(SplitAll("abc", ""), (V{"abc"}));  // empty separator: no endless loop
}

TEST(SplitAtSeparator, TakesTheWholeSourceWhenNoSeparator) {
  std::string source("ab\0c", 4);
  // The old text shows that head is overwritten, and the second call shows that an empty source
  // clears it.
  std::string head = "old";
  SplitAtSeparator(source, head, ";");
  EXPECT_EQ(head, std::string("ab\0c", 4));
  EXPECT_EQ(source, "");
  SplitAtSeparator(source, head, ";");
  EXPECT_EQ(head, "");
}

TEST(HexRoutines, ConvertBetweenOctetsAndHexText) {
  struct Case {
    std::string_view hex;
    std::string octets;
  };
  // Digits pair up from the left and a last odd one stands alone: 417 gives 0x41 and 0x07. A pair
  // is read up to its first character that is not a hex digit, so G7 gives 0 and 7G gives 7.
  const Case cases[] = {
      {"", ""},      {"0D0A", "\r\n"}, {"c3a9", "\xC3\xA9"}, {"C3A9", "\xC3\xA9"},
      {"7", "\x07"}, {"417", "A\x07"}, {"G7", std::string(1, '\0')}, {"7G", "\x07"},
      {"00", std::string(1, '\0')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.hex));
    EXPECT_EQ(Hex2String(c.hex), c.octets);
  }
  EXPECT_EQ(String2Hex("\xC3\xA9"), "C3A9");
  EXPECT_EQ(String2Hex(std::string("\0\x7F\x80\xFF", 4)), "007F80FF");
  EXPECT_EQ(String2Hex(""), "");
  std::string all;
  // All 256 octet values must survive the round trip, NUL included.
  for (int i = 0; i < 256; ++i) all += static_cast<char>(i);
  EXPECT_EQ(Hex2String(String2Hex(all)), all);
}

TEST(SqlQuotedLiteral, QuotesLowOctetsAndSpellsOutHighOnes) {
  struct Case {
    std::string text;
    std::string_view expected;
  };
  // Octets from 0x7F up leave the quoted text and are joined on as CHR(n). The result starts with
  // a quoted piece even if that is empty. One pair of enclosing quotes is taken as already there,
  // while quotes inside are doubled. The literal is split before c because the hex escape would
  // otherwise take it in as a digit.
  const Case cases[] = {
      {"abc", "'abc'"},
      {"'abc'", "'abc'"},
      {"O'Brien", "'O''Brien'"},
      {"", "''"},
      {"'", "''"},
      {"ab\xE9" "c", "'ab'||CHR(233)||'c'"},
      {"\xE9" "a", "''||CHR(233)||'a'"},
      {"a\xE9", "'a'||CHR(233)"},
      {"\xC3\xA9", "''||CHR(195)||CHR(169)"},
      {"~\x7F", "'~'||CHR(127)"},
      {"x''y", "'x''''y'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(SqlQuotedLiteral(c.text), c.expected);
  }
}

TEST(NormalizeOclcNumber, GivesStandardFormsAndKeepsWhatItCannotRead) {
  struct Case {
    std::string_view number;
    bool zeroes, prefix, ocolc;
    std::string_view expected;
  };
  // With all three flags on, 12345 is padded to 00012345, then gets ocm and (OCoLC) in front. The
  // letters depend on the digit count: ocm up to eight, ocn for nine, on for ten. With zeroes off,
  // leading zeros are removed. Text with another parenthesised prefix, without digits or with
  // zeros alone comes back unchanged.
  const Case cases[] = {
      {"(OCoLC)ocm00012345", true, true, true, "(OCoLC)ocm00012345"},
      {"ocm12345", true, true, true, "(OCoLC)ocm00012345"},
      {"12345", true, true, true, "(OCoLC)ocm00012345"},
      {"12345", false, true, false, "ocm12345"},
      {"12345", true, false, false, "00012345"},
      {"00012345", false, false, false, "12345"},
      {"(OCoLC)123456789", true, true, true, "(OCoLC)ocn123456789"},
      {"1234567890", true, true, false, "on1234567890"},
      {"1234567890", true, false, true, "(OCoLC)1234567890"},
      {"(oclc)99999999", true, true, false, "ocm99999999"},
      {"(DLC)12345", true, true, true, "(DLC)12345"},
      {")12345", true, true, false, "ocm00012345"},
      {"ocm", true, true, true, "ocm"},
      {"000", true, true, true, "000"},
      {"(OCoLC)", true, true, true, "(OCoLC)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.number));
    EXPECT_EQ(NormalizeOclcNumber(c.number, c.zeroes, c.prefix, c.ocolc), c.expected);
  }
}

TEST(IsThisADate, AcceptsTheDocumentedFormsOnly) {
  struct Case {
    std::string_view text;
    bool expected;
  };
  // A full date may have a two-digit year, but day and month without a year do not count. Both
  // separators must be the same, which rules out 1/2.2000. Month names match in full or
  // abbreviated, not as the start of a longer word such as Mayo.
  const Case cases[] = {
      {"20240229", true},   // yyyymmdd, no conversion needed
      {"20231231", true},
      {"20230299", true},   // the day is not checked in this form
      {"19901305", false},  // month 13: no other form reads it
      {"", false},
      {"-1990", false},
      {"1990", true},       // a bare year counts
      {"1990-1995", true},
      {"0099", false},
      {"199", false},
      {"5/12/1990", true},
      {"05.12.1990", true},
      {"25/12/1990", true},  // day first when the first number is no month
      {"2/30/1990", false},
      {"2/29/2023", false},
      {"2/29/2024", true},
      {"12/30/1899", false},  // the zero date
      {"12/31/1899", true},
      {"1990/5/12", true},
      {"5/1990", true},
      {"5/12", false},
      {"5/12/90", true},
      {"1/2.2000", false},
      {"May 12, 1990", true},
      {"12 may 1990", true},
      {"Sept. 1, 1990", true},
      {"sep 1990", true},
      {"Feb 30 1990", false},
      {"Mayo 12 1990", false},
      {"May", false},
      {" 1990 ", true},
      {"10:30", false},
      {"hello", false},
      {"12345678x", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text));
    EXPECT_EQ(IsThisADate(c.text), c.expected);
  }
}

TEST(IsRomanNumeralString, AcceptsRomanLettersAndFullStops) {
  struct Case {
    std::string_view text;
    bool expected;
  };
  // Blanks are trimmed at the ends, but a tab is not. At least one Roman letter is needed, and the
  // order of the letters is not checked, so IIVX passes.
  const Case cases[] = {
      {" xiv ", true}, {"x iv", false}, {".", false},   {"MCM.", true}, {"", false},
      {"IIVX", true},  {"xiv\t", false}, {"...", false}, {"A", false},  {"   ", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text));
    EXPECT_EQ(IsRomanNumeralString(c.text), c.expected);
  }
}

TEST(NumberRules, SmallerNonZeroAndLeapYears) {
  // Zero counts as no value, so the other number wins even when it is larger; two zeros give 0.
  EXPECT_EQ(SmallerNonZero(0, 7), 7);
  EXPECT_EQ(SmallerNonZero(5, 0), 5);
  EXPECT_EQ(SmallerNonZero(5, 7), 5);
  EXPECT_EQ(SmallerNonZero(7, 5), 5);
  EXPECT_EQ(SmallerNonZero(0, 0), 0);
  EXPECT_TRUE(IsLeapYear(2000));
  // A century year is a leap year only when 400 divides it.
  EXPECT_FALSE(IsLeapYear(1900));
  EXPECT_TRUE(IsLeapYear(2024));
  EXPECT_FALSE(IsLeapYear(2023));
  EXPECT_TRUE(IsLeapYear(-4));
  EXPECT_TRUE(IsLeapYear(0));
}

TEST(String2ByteArray, FillsAndPadsTheBuffer) {
  // Filled with nines so that zeros written as padding differ from elements left alone.
  std::array<unsigned char, 4> buf{9, 9, 9, 9};
  String2ByteArray("AB", 4, buf);
  EXPECT_EQ(buf, (std::array<unsigned char, 4>{0x41, 0x42, 0, 0}));
  String2ByteArray("", 4, buf);
  EXPECT_EQ(buf, (std::array<unsigned char, 4>{0, 0, 0, 0}));
  buf = {9, 9, 9, 9};
  String2ByteArray("\xFF\x80\x7F", 2, buf);  // longer than Size: copied whole, no zeros
  EXPECT_EQ(buf, (std::array<unsigned char, 4>{0xFF, 0x80, 0x7F, 9}));
  // A negative size asks for no padding, but the text is still copied.
  String2ByteArray("A", -1, buf);
  EXPECT_EQ(buf[0], 0x41);
}

TEST(String2ByteArray, RefusesToPassTheBufferEnd) {
  std::array<unsigned char, 4> buf{9, 9, 9, 9};
  const std::array<unsigned char, 4> before = buf;
  // Two ways past a buffer of four: five characters of text, or one character padded to five.
  for (const auto& [text, size] : {std::pair<std::string_view, int>{"ABCDE", 0}, {"A", 5}}) {
    SCOPED_TRACE(std::string(text));
    try {
      String2ByteArray(text, static_cast<std::int16_t>(size), buf);
      ADD_FAILURE() << "no error";
    } catch (const ComponentError& e) {
      EXPECT_EQ(e.Number(), kSubscriptOutOfRange);
    }
    // The buffer must be unchanged after the error, so the lengths have to be checked before
    // anything is written.
    EXPECT_EQ(buf, before);
  }
}

TEST(DateTimeValue, CountsDaysFromDecember30th1899) {
  EXPECT_DOUBLE_EQ(DateTimeValue(1899, 12, 30), 0.0);
  EXPECT_DOUBLE_EQ(DateTimeValue(1900, 1, 1), 2.0);
  EXPECT_DOUBLE_EQ(DateTimeValue(1970, 1, 1), 25569.0);
  EXPECT_DOUBLE_EQ(DateTimeValue(2024, 2, 29, 12, 0, 0), 45351.5);
  // Before day zero the time of day adds to the size of the number, not to its value: December 29
  // is -1, and six hours make it -1.25, not -0.75.
  EXPECT_DOUBLE_EQ(DateTimeValue(1899, 12, 29, 6, 0, 0), -1.25);
  EXPECT_DOUBLE_EQ(DateTimeValue(100, 1, 1), -657434.0);
}

TEST(DateTimeValue, ReadsBackAsTimestampText) {
  EXPECT_EQ(DateTimeValueText(0.0), "1899-12-30 00:00:00");
  // Most seconds are not exact fractions of a day in a double, so the text has to round to the
  // second; cutting could show 23:59:58.
  EXPECT_EQ(DateTimeValueText(DateTimeValue(2024, 2, 29, 23, 59, 59)), "2024-02-29 23:59:59");
  EXPECT_EQ(DateTimeValueText(DateTimeValue(2000, 3, 1, 0, 0, 1)), "2000-03-01 00:00:01");
  // Half a second and more rounds up, across the day's end.
  EXPECT_EQ(DateTimeValueText(DateTimeValue(2023, 12, 31, 23, 59, 59) + 0.6 / 86400), "2024-01-01 00:00:00");
}

// Sets the process time zone for one test and restores it after.
class ZoneGuard {
 public:
  // The old value is copied because setenv may invalidate the pointer from getenv. had_ tells an
  // unset TZ from an empty one, so that the destructor can restore either.
  explicit ZoneGuard(const char* zone) {
    if (const char* old = std::getenv("TZ")) old_ = old, had_ = true;
    ::setenv("TZ", zone, 1);
    ::tzset();
  }
  ~ZoneGuard() {
    if (had_) ::setenv("TZ", old_.c_str(), 1);
    else ::unsetenv("TZ");
    ::tzset();
  }

 private:
  std::string old_;
  bool had_ = false;
};

TEST(FileTime2Date, GivesTheLocalModificationTimeToTheSecond) {
  const test_support::ScratchFolder folder;
  const std::string path = folder.path() + "/dated";
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
  ASSERT_GE(fd, 0);
  // 2024-02-29 12:34:56.789 UTC
  const timespec times[2] = {{1709210096, 789000000}, {1709210096, 789000000}};
  // The second entry is the modification time; the first sets the access time.
  ASSERT_EQ(::futimens(fd, times), 0);
  ::close(fd);
  platform::FileTime ft;
  ASSERT_TRUE(platform::FileModificationTime(path, ft));
  {
    // The block ends the guard, so TZ is restored before the next zone is set.
    ZoneGuard utc("UTC0");
    EXPECT_DOUBLE_EQ(FileTime2Date(ft), DateTimeValue(2024, 2, 29, 12, 34, 56));
  }
  {
    ZoneGuard east("EST5");
    // EST5 is five hours behind UTC with no summer time, so 12:34:56 becomes 7:34:56. The .789
    // second is dropped and not rounded up.
    EXPECT_DOUBLE_EQ(FileTime2Date(ft), DateTimeValue(2024, 2, 29, 7, 34, 56));
  }
  EXPECT_FALSE(platform::FileModificationTime("/nonexistent/qm/file", ft));
}

TEST(FileTime2Date, CoversTheWholeFileTimeRange) {
  ZoneGuard utc("UTC0");
  // A file time of 0 is the start of 1601, long before the Unix epoch, so the conversion must cope
  // with negative Unix times.
  EXPECT_DOUBLE_EQ(FileTime2Date(platform::FileTime{0}), DateTimeValue(1601, 1, 1));
  EXPECT_DOUBLE_EQ(FileTime2Date(platform::FileTimeFromUnix(0, 0)), 25569.0);
}

}  // namespace
}  // namespace quillmend::common
