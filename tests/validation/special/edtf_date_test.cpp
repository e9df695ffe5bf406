/*
 * Runs tables of date strings through the EDTF reader and through the 046 validator, and checks
 * the level, the text handed back, the normalised form and the refusal messages. The level tests
 * share one row type and one helper, which reads each row's text and compares two results. The
 * validator takes the date and the message by reference, so its tests look at both afterwards: a
 * refused date has to stay as the caller gave it. No state passes between tests, so they can run
 * in any order.
 */
#include "validation/special/edtf_date.h"

#include <string>

#include <gtest/gtest.h>

namespace quillmend::validation {
namespace {

// Zero is a real level, so a refusal needs a value outside 0 to 2.
constexpr int kRefused = -1;

struct LevelCase {
  const char* text;
  int level;
  // Null means the reader must give the text back exactly as it came, which holds for the refused
  // rows as well.
  const char* handed_back = nullptr;  // the text as accepted, when rewritten
};

// The range is half open, so tables of different lengths can share this helper. EXPECT rather than
// ASSERT lets the rows after a failing one still run.
void ExpectLevels(const LevelCase* begin, const LevelCase* end) {
  for (const LevelCase* c = begin; c != end; ++c) {
    SCOPED_TRACE(c->text);
    const EdtfReading r = ReadEdtfDate(c->text);
    EXPECT_EQ(r.level, c->level);
    EXPECT_EQ(r.text, c->handed_back ? c->handed_back : c->text);
  }
}

// The eight-digit form comes back with hyphens, 19850412 as 1985-04-12. A zone of hours alone may
// be +13 but not +14, while -14:00 with minutes passes. An interval needs a date at both ends at
// this level.
TEST(EdtfLevels, DatesTimesAndIntervalsOfLevel0) {
  const LevelCase cases[] = {
      {"1985-04-12", 0},
      {"1985-04", 0},
      {"1985", 0},
      {"-1985", 0},
      {"0000", 0},
      {"19850412", 0, "1985-04-12"},
      {"1985041a", kRefused},
      {"-1985-04", kRefused},
      {"1985-02-29", 0},  // no leap-year test
      {"1985-02-30", kRefused},
      {"1985-04-31", kRefused},
      {"1985-4-12", kRefused},
      {"1985-13", kRefused},
      {"1985-04-12T10:00:00", 0},
      {"1985T23:59:59", 0},
      {"1985-04-12T24:00:00", 0},
      {"1985-04-12T10:00:00Z", 0},
      {"1985-04-12T10:00:00+05:30", 0},
      {"1985-04-12T10:00:00-14:00", 0},
      {"1985-04-12T10:00:00+13", 0},
      {"1985-04-12T10:00:00+14", kRefused},
      {"1985-04-12T10:00:60", kRefused},
      {"1985-04-12T10:00", kRefused},
      {"1985-04-12T10:00:00.5", kRefused},
      {"1985-04-12T10:00:00+", kRefused},  // a sign names no zone
      {"1985-04-12T10:00:00-", kRefused},
      {"1985-04-12T1*:00:00", kRefused},
      {"1985/1990", 0},
      {"1985/", kRefused},
      {"/1985", kRefused},
  };
  // The end comes from the array itself, so a new row needs no count to be changed.
  ExpectLevels(std::begin(cases), std::end(cases));
}

// Qualifiers are moved to the end of the date, the last one first: 1985-04?-12~ becomes
// 1985-04-12~?. A bare century is refused alone and beside a full year, but passes in an interval
// with another century or with open. After y, or y-, more than four digits are needed. Months 21
// and 24 pass as seasons, 25 does not.
TEST(EdtfLevels, QualifiersUnspecifiedDigitsIntervalsLongYearsAndSeasonsOfLevel1) {
  const LevelCase cases[] = {
      {"1985?", 1},
      {"1985~", 1},
      {"1985%", 1},
      {"19?85", 1, "1985?"},
      {"1985-04?-12~", 1, "1985-04-12~?"},
      {"19uu", 1},
      {"198u", 1},
      {"1985-uu", 1},
      {"1985-uu-uu", 1},
      {"1985-04-uu", 1},
      {"19uu-04-12", 1},
      {"1uuu", 2},
      {"unknown/1985", 1},
      {"1985/open", 1},
      {"1985/unknown", 1},
      {"unknown/open", 1},
      {"1985?/1990~", 1},
      {"2001-21/2002", 1},
      {"19/20", 1},
      {"19/open", 1},
      {"19/unknown*open", kRefused},
      {"1985/19", kRefused},
      {"y170000002", 1},
      {"y-17000", 1},
      {"y1700", kRefused},
      {"y-1700", kRefused},  // six characters: "y-" needs seven
      {"y17a000", kRefused},
      {"2001-21", 1},
      {"2001-24", 1},
      {"2001-25", kRefused},
      {"19", kRefused},
      {"-19", kRefused},
  };
  ExpectLevels(std::begin(cases), std::end(cases));
}

// Here a qualifier belongs to the group in parentheses before it. Once the month has its own
// group, a bare day after it is refused, while -(11)~ passes. Days are still tested with a digit
// left open: 3u could be 30 or 31, but 4u fits no day.
TEST(EdtfLevels, PartialQualificationAndUnspecifiedDigitsOfLevel2) {
  const LevelCase cases[] = {
      {"2004-(06)?", 2},
      {"2004-(06-11)?", 2},
      {"2004-06-(11)~", 2},
      {"(2004)?-06-(11)~", 2},
      {"2004-(06)?-(11)~", 2},
      {"(2004-(06))~", 2},
      {"2004-(06)?-(32)~", kRefused},
      {"2004-(06)?-11", kRefused},
      {"19u5", 2},
      {"2004-u6", 2},
      {"2004-1u-uu", 2},
      {"2004-06-u5", 2},
      {"2004-uu-05", 2},
      {"2004-06-3u", 2},
      {"2004-06-4u", kRefused},
      {"2004-u6-1", kRefused},
      {"2004-u6-", kRefused},
      {"200u-99", 2},  // no range test of an unspecified month
  };
  ExpectLevels(std::begin(cases), std::end(cases));
}

// Both e and p need digits after them, so y17e and y17e7p are refused. A caret needs text behind
// it and a year with a season in front. Masking with x stops at two digits: 19xx passes, 1xxx does
// not, although 1uuu does at this level.
TEST(EdtfLevels, SetsMaskedYearsIntervalsExponentsAndSeasonsOfLevel2) {
  const LevelCase cases[] = {
      {"[1667,1668,1670..1672]", 2},
      {"[..1760-12-03]", 2},
      {"[1760-12..]", 2},
      {"[..1760,1770]", 2},
      {"[..1760,1770,1780..]", 2},
      {"[19,20]", 2},
      {"{1667,1668,1670..1672}", 2},
      {"[1985?,1986~]", 2},
      {"[19850412,1986]", 2, "[1985-04-12,1986]"},
      {"{19850412,1986}", 2},  // an all-of set is not rewritten
      {"[..1760,1770,xyz]", kRefused},
      {"[]", kRefused},
      {"196x", 2},
      {"19xx", 2},
      {"1xxx", kRefused},
      {"196y", kRefused},
      {"2004-06-(11)~/2006", 2},
      {"2004/2004-(06)?", 2},
      {"19u5/2006", 2},
      {"y17e7", 2},
      {"y-17e7", 2},
      {"y17101e4p3", 2},
      {"y17e7x", kRefused},
      {"y17", kRefused},
      {"ye", kRefused},
      {"y17e", kRefused},
      {"y17e7p", kRefused},
      {"2001-21^southernHemisphere", 2},
      {"2001-21^", kRefused},
      {"21^southernHemisphere", kRefused},
      {"^x", kRefused},
  };
  ExpectLevels(std::begin(cases), std::end(cases));
}

// Two marks fold into one, so ~? becomes %. Three marks are not folded, only reversed: ?~% becomes
// %~?.
TEST(EdtfLevels, NormalisedFormWritesUnspecifiedDigitsAsXAndCombinesQualifiers) {
  const struct {
    const char* text;
    const char* normalised;
  } cases[] = {
      {"19uu", "19XX"},         {"198u", "198X"},   {"1985-uu-uu", "1985-XX-XX"},
      {"19uu-04-12", "19XX-04-12"}, {"1985~?", "1985%"}, {"1985?~%", "1985%~?"},
      {"1985?", "1985?"},       {"1985", "1985"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ReadEdtfDate(c.text).normalised, c.normalised);
  }
}

// The message quotes the text as rewritten, so 19?85 is reported as 1985?. With level0_only set,
// valid expressions of levels 1 and 2 are refused too, and the message asks for $2 edtf.
TEST(ValidateEdtfDate, RefusalsCarryTheirMessage) {
  const struct {
    const char* date;
    bool level0_only;
    const char* message;
  } cases[] = {
      {"1985-13", false, "046 $k:1985-13 is not a valid EDTF level 0, 1, or 2 expression"},
      {"1985 04", false, "046 $k:1985 04 contains a space"},
      // A comma and a blank read as a comma; a list without brackets is no date.
      {"1985, 1986", false, "046 $k:1985,1986 is not a valid EDTF level 0, 1, or 2 expression"},
      {"19", false, "Century is not EDTF"},
      {"-19", false, "Century is not EDTF"},
      {"1985?", true, "046 $k:1985? is a valid EDTF level 1 expression; add $2 edtf"},
      {"19?85", true, "046 $k:1985? is a valid EDTF level 1 expression; add $2 edtf"},
      {"196x", true, "046 $k:196x is a valid EDTF level 2 expression; add $2 edtf"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.date);
    std::string date = c.date;
    // A preset value shows that the message is replaced, not added to.
    std::string message = "before";
    EXPECT_FALSE(ValidateEdtfDate("046", "k", date, message, false, c.level0_only));
    EXPECT_EQ(message, c.message);
    EXPECT_EQ(date, c.date);
  }
}

// Two kinds of rewriting meet here. Hyphens and moved qualifiers come from the reading itself and
// appear with reshape on or off; u turns into X only with reshape on, so 19uu stays or becomes
// 19XX.
TEST(ValidateEdtfDate, AcceptedDatesComeBackAsTheRulesOrTheNormalisedFormLeaveThem) {
  const struct {
    const char* date;
    bool reshape;
    const char* after;
  } cases[] = {
      {"19850412", false, "1985-04-12"},
      {"19850412", true, "1985-04-12"},
      {"19uu", false, "19uu"},
      {"19uu", true, "19XX"},
      {"1985-uu", true, "1985-XX"},
      {"19?85", false, "1985?"},
      {"[19850412,1986]", true, "[1985-04-12,1986]"},
      {"1985, 1986..1990", false, "1985, 1986..1990"},  // refused: stays
      {"1985-04-12", true, "1985-04-12"},
      {"1985", false, "1985"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.date);
    std::string date = c.date;
    std::string message = "untouched";
    // The result is not compared, because one row is a refusal among accepted dates.
    ValidateEdtfDate("046", "k", date, message, c.reshape, false);
    EXPECT_EQ(date, c.after);
  }
  std::string date = "1985";
  std::string message = "untouched";
  // An accepted date leaves the message as it was, so a caller can rely on its text only after a
  // false result.
  EXPECT_TRUE(ValidateEdtfDate("046", "k", date, message, false, true));
  EXPECT_EQ(message, "untouched");
}

TEST(EdtfTimeWithZone, TimesOfDayWithAndWithoutZone) {
  EXPECT_TRUE(EdtfIsTimeWithZone("10:00:00"));
  EXPECT_TRUE(EdtfIsTimeWithZone("24:00:00"));
  EXPECT_TRUE(EdtfIsTimeWithZone("23:59:59Z"));
  EXPECT_TRUE(EdtfIsTimeWithZone("10:00:00-14:00"));
  EXPECT_FALSE(EdtfIsTimeWithZone("25:00:00"));
  // Hour 24 is allowed only as the exact end of the day; one second more fails.
  EXPECT_FALSE(EdtfIsTimeWithZone("24:00:01"));
  EXPECT_FALSE(EdtfIsTimeWithZone("10:00:00+"));
  EXPECT_FALSE(EdtfIsTimeWithZone(""));
}

}  // namespace
}  // namespace quillmend::validation
