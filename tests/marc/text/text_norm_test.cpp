/*
 * Checks how MARC field text is turned into comparison keys, from single strings up to whole
 * fields. NormString handles one string, NormStringNaco lets scheme, format, tag and subfield code
 * choose the rules, and NormalizeWholeField also leaves out subfields and nonfiling characters
 * while it builds a key. The later tests cover the removal of nonfiling text, either by indicator
 * count or by marked zone. Mode carries the letter of the character set, and many rules depend on
 * it. Delimiters are written ‡ in the rows and go through D before use.
 */
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "marc/text/text_rules_internal.h"
#include "marc/text/text_test_util.h"

namespace quillmend::marc::text_rules {
namespace {

using testing::D;
using testing::ShowExact;

using testing::Mode;

// The delimiter becomes a blank, but whether the code letter after it goes too depends on the set:
// 'M' gives "SMITH JOHN 1900" where 'U' leaves a and d as text, "ASMITH JOHN D1900". An apostrophe
// vanishes without a blank, a hyphen leaves one, and an accent is dropped whether it is composed
// or a separate mark. With trim off, the blanks made from the first delimiter and the last hyphen
// stay at the ends.
TEST(NormString, PlainFormInEveryMode) {
  struct Case { char set; std::string_view in; bool trim; std::string_view want; };
  const Case cases[] = {
      {'M', "‡aSmith, John,‡d1900-", true, "SMITH JOHN 1900"},
      {'M', "‡aSmith, John,‡d1900-", false, " SMITH JOHN 1900 "},
      {'U', "‡aSmith, John,‡d1900-", true, "ASMITH JOHN D1900"},
      {'U', "O'Brien", true, "OBRIEN"},    {'V', "O'Brien", true, "OBRIEN"},
      {'U', "Jean-Paul", true, "JEAN PAUL"}, {'O', "Jean-Paul", true, "JEAN PAUL"},
      {'U', "AT&T", true, "AT&T"},         {'M', "AT&T", true, "AT&T"},
      {'U', "Caf\xC3\xA9 cr\xC3\xA8me", true, "CAFE CREME"},
      {'U', "e\xCC\x81t\xC3\xA9", true, "ETE"},
      {'M', "\xA5sop", true, "AESOP"},
      {'V', "\x1BgabZ\x1Bsx", true, "ABX"},
      {'L', "abc", true, ""},
      {'U', "", true, ""},                 {'M', "", false, ""},
      {'U', "a@b", true, "A B"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(1, c.set) + " " + ShowExact(D(c.in)));
    EXPECT_EQ(ShowExact(NormString(D(c.in), c.trim, Mode(c.set))), ShowExact(c.want));
  }
  // The record's scheme "P" keeps delimiters in UTF-8.
  EXPECT_EQ(NormString(D("‡aab"), true, Mode('U', true)), D("‡AAB"));
}

// With scheme "P" the first comma stays if text follows it, as in "SMITH, JOHN JR", and goes in
// "Smith,". Tag and format decide whether that applies: 245 keeps the comma under "B" and loses it
// under "A". A hyphen at either end of 100 ‡d stays, so the open date "1900-" differs from a plain
// 1900, while the one inside "1900-1980" becomes a blank.
TEST(NormStringNaco, CommaAndHyphenRules) {
  struct Case { std::string_view scheme, format, tag, code, in, want; };
  const Case cases[] = {
      {"P", "A", "100", "d", "1900-1980", "1900 1980"},
      {"P", "A", "100", "d", "1900-", "1900-"},
      {"P", "A", "100", "d", "-1980", "-1980"},
      {"P", "A", "100", "a", "Smith, John, Jr.", "SMITH, JOHN JR"},
      {"P", "A", "100", "a", "Smith,", "SMITH"},
      {"P", "A", "150", "a", "Cats, Wild", "CATS, WILD"},
      {"P", "B", "245", "a", "Cats, dogs", "CATS, DOGS"},
      {"P", "A", "245", "a", "Cats, dogs", "CATS DOGS"},
      {"P", "A", "110", "d", "1900-", "1900"},
      {"P", "S", "100", "a", "Smith, John", "SMITH JOHN"},
      {"V", "A", "100", "a", "Smith, John", "SMITH JOHN"},
      {"V", "A", "100", "d", "1900-", "1900"},
      {"P", "A", "100", "a", "a@b", "A@B"},
      {"V", "A", "100", "a", "a@b", "A B"},
      {"P", "A", "100", "a", "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.scheme) + " " + std::string(c.format) + " " + std::string(c.tag) + " $" +
                 std::string(c.code) + " " + std::string(c.in));
    EXPECT_EQ(NormStringNaco(c.in, c.scheme, c.format, c.tag, c.code, Mode('U')), c.want);
  }
  // Outside UTF-8 the NACO form is the plain form, trimmed.
  EXPECT_EQ(NormStringNaco("Smith, John,", "P", "A", "100", "a", Mode('M')), "SMITH JOHN");
  // The hyphen rule needs UTF-8 mode as well: the same arguments with Mode('U') keep "1900-".
  EXPECT_EQ(NormStringNaco("1900-", "P", "A", "100", "d", Mode('V')), "1900");
  EXPECT_EQ(NormStringNaco("x", "P", "A", "100", "a", Mode('L')), "");
}

// Each subfield is normalized under its own code, so the comma in ‡a and the hyphen in ‡d follow
// different rules. ‡0 and ‡6 do not reach the key, nor does a ‡d that stands before ‡a. Text with
// no delimiter is taken as ‡a. Empty text still gives a bare ‡a, so an empty result is no test for
// an empty field.
TEST(NormStringNaco, KeyOfARawField) {
  EXPECT_EQ(GenerateNacoFormFromRaw("100", D("‡aSmith, John,‡d1900-1980‡0(X)1‡6880-01"), Mode('U')),
            D("‡aSMITH, JOHN‡d1900 1980"));
  EXPECT_EQ(GenerateNacoFormFromRaw("100", D("‡d1900‡aSmith‡qJ."), Mode('U')), D("‡aSMITH‡qJ"));
  EXPECT_EQ(GenerateNacoFormFromRaw("100", "Smith, J.", Mode('U')), D("‡aSMITH, J"));
  EXPECT_EQ(GenerateNacoFormFromRaw("100", "", Mode('U')), D("‡a"));
}

// Here key is the expected return value and contributing the expected output argument: the
// subfields that were used, with their case and punctuation kept.
struct KeyCase {
  std::string_view scheme, format, tag, ind, text, key, contributing;
};

// Scheme "V" gives one run of words, while "P" and "Q" keep ‡ and the code before each subfield.
// Nonfiling characters go first: 245 with second indicator 4 loses "The ", so the key is CATS and
// contributing reads "‡aCats /". The two outputs need not hold the same subfields: for 670 under
// "P", ‡w is in contributing but not in the key, and ‡1 is in neither.
TEST(NormalizeWholeField, KeysOfTheThreeSchemes) {
  const KeyCase cases[] = {
      {"V", "B", "100", "1 ", "‡aSmith, John,‡d1900-1980.‡eauthor.", "SMITH JOHN 1900 1980",
       "‡aSmith, John,‡d1900-1980."},
      {"P", "B", "100", "1 ", "‡aSmith, John,‡d1900-1980.‡eauthor.", "‡aSMITH, JOHN‡d1900 1980",
       "‡aSmith, John,‡d1900-1980."},
      // "Q" reaches the subfield rules as a scheme other than "P": no hyphen rule.
      {"Q", "B", "100", "1 ", "‡aSmith, John,‡d1900-", "‡aSMITH, JOHN‡d1900", "‡aSmith, John,‡d1900-"},
      {"Q", "B", "650", " 0", "‡aCats, Wild‡xHistory.", "‡aCATS WILD‡xHISTORY", "‡aCats, Wild‡xHistory."},
      {"Q", "A", "100", "1 ", "‡aSmith, John", "‡aSMITH, JOHN", "‡aSmith, John"},
      {"Q", "A", "110", "2 ", "‡aCats, Inc.", "‡aCATS INC", "‡aCats, Inc."},
      {"Q", "H", "852", "  ", "‡aCats, Inc.", "‡aCATS, INC", "‡aCats, Inc."},
      {"V", "B", "245", "14", "‡aThe cats /‡cby Smith.", "CATS", "‡aCats /"},
      {"V", "B", "100", "1 ", "‡6880-01‡aSmith.", "SMITH", "‡aSmith."},
      {"V", "B", "500", "  ", "No delimiter here", "NO DELIMITER HERE", "‡aNo delimiter here"},
      {"P", "A", "670", "  ", "‡aSource‡wabc‡1http‡bdata", "‡aSOURCE‡bDATA", "‡aSource‡wabc‡bdata"},
      {"V", "A", "670", "  ", "‡aSource‡wabc‡bdata", "SOURCE ABC DATA", "‡aSource‡wabc‡bdata"},
      {"V", "B", "650", " 0", "‡a‡xHistory", "HISTORY", "‡xHistory"},
      {"V", "B", "100", "1 ", "", "", ""},
      {"X", "B", "100", "1 ", "‡aSmith, J.", "SMITH J", "‡aSmith, J."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.scheme) + " " + std::string(c.format) + " " + std::string(c.tag) + " " +
                 ShowExact(D(c.text)));
    // Preset so that a call which leaves the argument alone fails; the row with empty text wants
    // it cleared.
    std::string contributing = "stale";
    EXPECT_EQ(ShowExact(NormalizeWholeField(c.scheme, c.format, c.tag, c.ind, D(c.text), contributing, Mode('U'))),
              ShowExact(D(c.key)));
    EXPECT_EQ(ShowExact(contributing), ShowExact(D(c.contributing)));
  }
}

// For "B" 245 "14" the second indicator, 4, removes the four characters of "The " and is then set
// to 0, so a repeated call would not cut again. The count is in characters, not bytes: 2 takes
// "Lé", three bytes, from "Lété". With upper set, the delimiter and code stay and the next letter
// is capitalized; without it they go too. A ‡6 in front is not counted. A count past the end
// leaves empty text, and a blank indicator removes nothing but still becomes 0.
TEST(NonfilingCharacters, ByIndicatorCount) {
  struct Case { std::string_view type, tag, ind, text; bool upper; std::string_view want, ind_after; };
  const Case cases[] = {
      {"B", "245", "14", "‡aThe cats", true, "‡aCats", "10"},
      {"B", "245", "14", "‡aThe cats", false, "cats", "10"},
      {"B", "245", "1 ", "‡aThe cats", true, "‡aThe cats", "10"},
      {"B", "130", "4 ", "‡aThe cats", true, "‡aCats", "0 "},
      {"A", "245", "14", "‡aThe cats", true, "‡aThe cats", "14"},
      {"A", "130", " 4", "‡aThe cats", true, "‡aCats", " 0"},
      {"H", "245", "14", "‡aThe cats", true, "‡aThe cats", "14"},
      {"Q", "440", " 9", "‡aAb", false, "", " 0"},
      {"B", "245", "12", "L\xC3\xA9t\xC3\xA9", false, "t\xC3\xA9", "10"},
      {"B", "245", "13", "‡6880-01‡aLe chat", true, "‡6880-01‡aChat", "10"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.type) + " " + std::string(c.tag) + " [" + std::string(c.ind) + "] " +
                 ShowExact(D(c.text)));
    // The call rewrites its indicator argument, so each row works on its own copy.
    std::string ind(c.ind);
    EXPECT_EQ(ShowExact(RemoveNonfilingCharacters(c.type, c.tag, ind, D(c.text), c.upper, true)), ShowExact(D(c.want)));
    EXPECT_EQ(ind, c.ind_after);
  }
}

// The indicator of a tag is looked up in a table made from the lists; for
// every record type and every tag, listed or not, it must be the list's.
TEST(NonfilingCharacters, IndicatorOfEveryTagIsTheListsOne) {
  for (const std::string_view type : {"A", "B", "D", "F", "M", "P", "S", "U", "Q", "H", "", "AB", "b"}) {
    const std::string_view list = NonfilingIndicatorList(type);
    for (int number = 0; number < 1000; ++number) {
      const std::string tag = std::string(1, static_cast<char>('0' + number / 100)) +
                              static_cast<char>('0' + number / 10 % 10) + static_cast<char>('0' + number % 10);
      const std::size_t at = list.find(tag + ":");
      // An entry is the tag, a colon and a digit counted from 1, so at + 4 is that digit and
      // subtracting '1' gives a position in the indicator string: a 2 yields 1, the second
      // indicator.
      const std::size_t want = at == std::string_view::npos ? std::string_view::npos
                                                            : static_cast<std::size_t>(list[at + 4] - '1');
      // ASSERT stops at the first difference, where EXPECT could report one for each of 13,000
      // pairs.
      ASSERT_EQ(NonfilingIndicatorOf(type, tag), want) << type << " " << tag;
    }
    // Wrong length or a non-digit must give npos. "\x80" is kept apart from "45" because a hex
    // escape swallows the hex digits that follow it.
    for (const std::string_view odd : {"", "24", "2450", "24a", " 45", "\x80" "45"})
      EXPECT_EQ(NonfilingIndicatorOf(type, odd), std::string_view::npos) << type << " " << ShowExact(odd);
  }
}

// A zone goes together with its marks, C2 98 and C2 9C in UTF-8, 88 and 89 in byte mode. Without
// an end mark it runs to the next delimiter or the end of the text; without a start mark it begins
// at the start of the text or just after ‡a. In in2 the capital falls on the first letter of the
// text, not on the one after the zone: "A cats".
TEST(NonfilingCharacters, MarkedZones) {
  struct Case { bool utf8; std::string in; bool removed; std::string want; };
  const std::string b = "\xC2\x98", e = "\xC2\x9C";
  const std::string in1 = D("‡a") + b + "The " + e + "cats";
  const std::string in2 = "a " + b + "the " + e + "cats";
  const std::string in3 = D("‡a") + b + D("The ‡bcats");
  const std::string in4 = "The " + e + "cats";
  const std::string in5 = D("‡aThe ") + e + "cats";
  const std::string in6 = D("‡a\x88" "Les \x89" "chats");
  const std::string in7 = "x" + b;
  const Case cases[] = {
      {true, in1, true, D("‡aCats")},      {true, in2, true, "A cats"},
      {true, in3, true, D("‡a‡bcats")},    {true, in4, true, "Cats"},
      {true, in5, true, D("‡aCats")},      {false, in6, true, D("‡aChats")},
      {true, in7, true, "x"},              {true, "plain", false, "plain"},
      {false, in1, false, in1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(ShowExact(c.in));
    std::string text(c.in);
    EXPECT_EQ(RemoveNonfilingZone(text, c.utf8), c.removed);
    EXPECT_EQ(ShowExact(text), ShowExact(c.want));
  }
  // A zone wins over the indicator count, which is then set to "0".
  std::string ind = "14";
  // Had the count of 4 been applied after the zone was gone, "cats" would have been cut away as
  // well.
  EXPECT_EQ(RemoveNonfilingCharacters("B", "245", ind, in1, true, true), D("‡aCats"));
  EXPECT_EQ(ind, "10");
}

}  // namespace
}  // namespace quillmend::marc::text_rules
