/*
 * Pins the keys that make dates in headings sort by time when compared as plain strings. A key
 * holds the start year as it is and the end year subtracted from 9999, so of two ranges with one
 * start the longer files first. Name dates and chronological subdivisions have separate key
 * layouts, and the last test shows the subfield code choosing between them. The expected strings
 * are exact, since one changed digit would move a heading.
 */
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "marc/text/text_forms_internal.h"
#include "marc/utf8_marc_record.h"
#include "marc/record_test_util.h"

namespace quillmend::marc::text_forms {
namespace {

// "1900-1975" gives 1900, "00" for no month or day, D, then 9999 - 1975 = 8024 and "00". A B.C.
// start is taken from 99999 behind "0000", so 63 B.C. gives 99936 and files ahead of 44 B.C. with
// 99955. A B.C. end is not inverted, because its years already count down. C marks a range that
// crosses into A.D. and sorts before D.
TEST(DateKeys, NameDatesFileByEraStartAndInvertedEnd) {
  struct Case { std::string_view text, key; };
  const Case cases[] = {
      {"1900-1975", "190000D802400"},          {"ca. 1900-1975", "190000D802400"},
      {"1900?-1975", "190000D802400"},         {"1900-", "190000D999900"},
      {"b. 1900", "190000D809900"},            {"d. 1975", "197500D802400"},
      {"fl. 1650", "165000D834900"},           {"active 1850", "185000D814900"},
      {"20th cent.", "190000D800000"},         {"19th-20th cent.", "180000D800000"},
      {"1st cent.", "000100D990000"},          {"1900 Jan. 5-1975 Mar. 2", "19000105D80240302"},
      {"1900, Jan. 15-", "19000115D999900"},   {"1834 or 5-1901", "18340005D809800"},
      {"63 B.C.-14 A.D.", "00009993600C998500"}, {"44 B.C.", "00009995500D0000004400"},
      {"", "000100D999900"},                   {"ca.", "000100D999900"},
      {"unknown", "000100D999900"},
      // Both dates B.C.: the range stays B.C. throughout.
      {"100-44 B.C.", "00009989900D0000004400"},
      // A B.C. start with an unmarked end: the end is A.D.
      {"4 B.C.-30", "00009999500C996900"},
      // "C.E." inside "B.C.E." is no A.D. marker.
      {"44 B.C.E.", "00009995500D0000004400"},
  };
  Utf8MarcRecordClass r;
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.text));
    EXPECT_EQ(r.SfdSortingFormD(c.text), c.key);
  }
}

// An unknown month gives "00" but keeps the day, and a missing day gives "00", so a dated text
// still yields four digits.
TEST(DateKeys, MonthDayAndDateFinder) {
  Utf8MarcRecordClass r;
  struct Case { std::string_view in, want; };
  for (const Case c : {Case{"JAN 5", "0105"}, Case{"September 21", "0921"}, Case{"Xyz 3", "0003"},
                       Case{"JAN", "0100"}, Case{"", ""}}) {
    SCOPED_TRACE(std::string(c.in));
    EXPECT_EQ(r.SfdSortingFormDExtension(c.in), c.want);
  }
  // The text is returned from its first number on, but the lone digit of "v. 5" does not count,
  // and a text without a date comes back whole.
  for (const Case c : {Case{"Printed 1887, reprinted 1901", "1887, reprinted 1901"},
                       Case{"no. 12, pt. 3", "12, pt. 3"}, Case{"abc", "abc"}, Case{"v. 5", "v. 5"},
                       Case{"0123", "0123"}, Case{"", ""}}) {
    SCOPED_TRACE(std::string(c.in));
    EXPECT_EQ(r.FindDateInString(c.in), c.want);
  }
}

// These keys carry no filler for month and day: "June 1944" puts E06 after the year, and as E
// sorts after D it files behind a plain 1944. A range with only an end starts with zeros and so
// files ahead of the dated ones. Text without a date becomes its own key in capitals, which sort
// after digits.
TEST(DateKeys, ChronologicalSubdivisions) {
  struct Case { std::string_view text, key; };
  const Case cases[] = {
      {"1939-1945", "1939D8054"},
      {"1990s", "1990D8009"},
      {"20th century", "1900D8000"},
      {"1st century", "0001D9899"},
      {"19th-20th centuries", "1800D8000"},
      {"18th and 19th centuries", "1700D8100"},
      {"Early 19th-20th century", "1800D8000"},
      {"Revolution, 1775-1783", "1775D8216"},
      {"Middle Ages, 600-1500", "0600D8499"},
      {"June 1944", "1944E06D8055"},
      {"1944 June 6", "1944E0606D8055"},
      {"1939 (September 1)", "1939E0901D8060"},
      {"To 1500", "00000000C8499"},
      {"Before 1800", "00000000C8199"},
      {"Early works to 1800", "00000000C8199"},
      {"-1900", "00009999C8099"},
      {"44 B.C.", "00009955D00000044"},
      {"5th century B.C.", "00009500D00000400"},
      {"Middle Ages", "MIDDLE AGES"},
      {"Medieval", "MEDIEVAL"},
      {"World War (1939-1945)", "1939D8054"},
      {"Civil War, 1861-1865", "1861D8134"},
      {"Reign of 1600-1650", "1600D8349"},
      // A closed range written with "to" keeps its two years apart.
      {"1900 to 1950", "1900D8049"},
      {"Peace, to 1950", "00000000C8049"},
  };
  Utf8MarcRecordClass r;
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.text));
    EXPECT_EQ(r.SfdSortingFormY(c.text), c.key);
  }
}

TEST(DateKeys, MonthNamesAndTo) {
  const text_rules::TextMode mode;
  struct Case { std::string_view text; bool is_month; std::string_view number; };
  for (const Case c : {Case{"JUNE", true, "06"}, Case{"JUN 6", true, "06"}, Case{"SEPTEMBER 1", true, "09"},
                       Case{"MAY", true, "05"}, Case{"SEPT", false, ""}, Case{"JANU", false, ""},
                       Case{"MAYOR", false, ""}, Case{"", false, ""}}) {
    SCOPED_TRACE(std::string(c.text));
    // The filler shows that a failed match empties the number and does not leave it untouched.
    std::string month = "xx";
    EXPECT_EQ(IsMonthName(c.text, month, mode), c.is_month);
    EXPECT_EQ(month, c.number);
  }
  // The second argument is the zero-based offset at which "TO" must stand, here 2.
  EXPECT_FALSE(DigitFollowsTo("A TO 1", 0));
  EXPECT_FALSE(DigitFollowsTo("A TO Z", 2));
  EXPECT_TRUE(DigitFollowsTo("A TO 1", 2));
  EXPECT_FALSE(DigitFollowsTo("A TO", 2));
}

TEST(DateKeys, SubfieldSortingFormDispatchesByCode) {
  Utf8MarcRecordClass r;
  r.MarcRecordIn(testing::BuildRecord(
      {"100 1  $aVan Dyck, Anthony,$d1599-1641.", "650  0 $aMercury (Planet)$xOrbit$y20th century"}));
  EXPECT_EQ(r.SfdSortingForm(true), "");  // no current field yet
  ASSERT_TRUE(r.FldFindFirst("100"));
  ASSERT_TRUE(r.SfdFindFirst("a"));
  EXPECT_EQ(r.SfdSortingForm(true), "VANDYCK, ANTHONY");
  EXPECT_EQ(r.SfdSortingForm(false), r.SfdNormNaco());
  ASSERT_TRUE(r.SfdFindFirst("d"));
  // The $d goes through the name-date key: 9999 - 1641 = 8358.
  EXPECT_EQ(r.SfdSortingForm(true), "159900D835800");
  ASSERT_TRUE(r.FldFindFirst("650"));
  ASSERT_TRUE(r.SfdFindFirst("a"));
  EXPECT_EQ(r.SfdSortingForm(false), "MERCURY (PLANET");
  ASSERT_TRUE(r.SfdFindFirst("x"));
  EXPECT_EQ(r.SfdSortingForm(false), r.SfdNormNaco());
  ASSERT_TRUE(r.SfdFindFirst("y"));
  EXPECT_EQ(r.SfdSortingForm(false), "1900D8000");
}

}  // namespace
}  // namespace quillmend::marc::text_forms
