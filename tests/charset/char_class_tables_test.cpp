// The table members of Utf8CharClass: category with its cache, case forms,
// comparison forms and digit values, read through the current character.

#include <cstdint>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "charset/utf8_char_class.h"

namespace quillmend::charset {

// Sees whether the category cache holds the current character's category.
struct Utf8CharClassTestPeer {
  static bool CategoryValid(const Utf8CharClass& c) { return c.category_valid_; }
};

namespace {

TEST(CharClassCategory, KeysOfTheCurrentCharacter) {
  Utf8CharClass c;
  EXPECT_EQ(c.Utf8CharCategory(), "Cc");  // a new object: key 0
  const struct {
    std::string_view octets;
    std::string_view category;
  } cases[] = {
      {"A", "Lu"},         {"\xC3\xA9", "Ll"},     {"\xC2\xA0", "ZZ"},      {"\x80", ""},
      {"\xDF\x41", "Mn"},  {"\xE2\x80\xC0", ""},   {"\xE2\xA0\xC0", "So"},  {"\xED\xA0\x80", "Cs"},
      {"\xF0\x9D\x90\x80", ""}, {"", "Cc"},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(std::string(k.octets));
    c.Utf8Char(k.octets);
    EXPECT_EQ(c.Utf8CharCategory(), k.category);
  }
}

TEST(CharClassCategory, CacheLastsUntilTheNextAssignment) {
  Utf8CharClass c;
  c.Utf8Char("7");
  EXPECT_FALSE(Utf8CharClassTestPeer::CategoryValid(c));
  EXPECT_EQ(c.Utf8CharCategory(), "Nd");
  EXPECT_TRUE(Utf8CharClassTestPeer::CategoryValid(c));
  // The same character again is still a new assignment.
  c.Utf8Char("7");
  EXPECT_FALSE(Utf8CharClassTestPeer::CategoryValid(c));
  // The comparison form and the digit value read through the cache and fill it.
  EXPECT_EQ(c.Utf8CharNorm("V"), "7");
  EXPECT_TRUE(Utf8CharClassTestPeer::CategoryValid(c));
  EXPECT_EQ(c.Utf8CharVal("7"), 7);  // same character: no new assignment
  EXPECT_TRUE(Utf8CharClassTestPeer::CategoryValid(c));
  EXPECT_EQ(c.Utf8CharVal(""), 7);
  EXPECT_TRUE(Utf8CharClassTestPeer::CategoryValid(c));
  EXPECT_EQ(c.Utf8CharVal("8"), 8);
  EXPECT_EQ(c.Utf8Char(), "8");
  // Other assignments clear it as well.
  c.UcsHex("0041");
  EXPECT_FALSE(Utf8CharClassTestPeer::CategoryValid(c));
  EXPECT_EQ(c.Utf8CharCategory(), "Lu");
}

TEST(CharClassCase, FormsOfTheCurrentCharacter) {
  const struct {
    std::string_view octets;
    std::string_view lower;
    std::string_view upper;
  } cases[] = {
      {"A", "a", "A"},
      {"\xC3\x89", "\xC3\xA9", "\xC3\x89"},
      {"\xC4\xB0", "i", "\xC4\xB0"},                  // U+0130: two octets to one
      {"\xE2\x84\xAA", "k", "\xE2\x84\xAA"},          // U+212A
      {"\xC4\xB1", "\xC4\xB1", "I"},                  // U+0131
      {"\xE1\xBE\xBE", "\xE1\xBE\xBE", "\xCE\x99"},   // U+1FBE
      {"\xC7\x85", "\xC7\x86", "\xC7\x84"},           // U+01C5, title case
      {"\xC3\x9F", "\xC3\x9F", "\xC3\x9F"},           // U+00DF: no single capital
      {"\xC1\x81", "\xC1\x81", "\xC1\x81"},           // overlong "A"
      {"\xC3", "\xC3", "\xC3"},                       // cut short
      {"\x80", "\x80", "\x80"},
      {"\xF0\x90\x90\x80", "\xF0\x90\x90\x80", "\xF0\x90\x90\x80"},
      {"", "", ""},
  };
  Utf8CharClass c;
  for (const auto& k : cases) {
    SCOPED_TRACE(std::string(k.octets));
    c.Utf8Char(k.octets);
    EXPECT_EQ(c.Utf8CharLCase(), k.lower);
    EXPECT_EQ(c.Utf8CharUCase(), k.upper);
  }
}

TEST(CharClassCase, ReadingLeavesTheCurrentCharacter) {
  Utf8CharClass c;
  c.Utf8Char("\xC4\xB0");
  (void)c.Utf8CharCategory();
  EXPECT_EQ(c.Utf8CharLCase(), "i");
  EXPECT_EQ(c.Utf8Char(), "\xC4\xB0");
  EXPECT_EQ(c.Utf8CharAsc(), 0xC4B0);
  EXPECT_EQ(c.Utf8CharOctets(""), 2);
  EXPECT_TRUE(Utf8CharClassTestPeer::CategoryValid(c));
}

std::string NormOf(Utf8CharClass& c, std::string_view text, std::string_view scheme = "V") {
  std::string form;
  for (std::size_t i = 0; i < text.size();) {
    c.Utf8Char(text.substr(i));
    form += c.Utf8CharNorm(scheme);
    i += c.Utf8Char().empty() ? 1 : c.Utf8Char().size();
  }
  return form;
}

TEST(CharClassNorm, WordsCompareWithoutCaseAndDiacritics) {
  Utf8CharClass c;
  EXPECT_EQ(NormOf(c, "\xC3\x89mile"), "EMILE");          // precomposed capital
  EXPECT_EQ(NormOf(c, "\xC3\xA9mile"), "EMILE");
  EXPECT_EQ(NormOf(c, "E\xCC\x81mile"), "EMILE");         // combining acute drops
  EXPECT_EQ(NormOf(c, "\xD0\x81\xD0\xBB\xD0\xBA\xD0\xB0"),  // Ёлка
            NormOf(c, "\xD0\x95\xD0\xBB\xD0\xBA\xD0\xB0"));  // Елка
  EXPECT_EQ(NormOf(c, "Smith, John [ed.]"), "SMITH  JOHN ED ");
}

TEST(CharClassNorm, SchemesDecideAtSignAndDelimiter) {
  Utf8CharClass c;
  c.Utf8Char("@");
  EXPECT_EQ(c.Utf8CharNorm("P"), "@");
  for (const std::string_view other : {"V", "", "p", "Q", "P "}) EXPECT_EQ(c.Utf8CharNorm(other), " ");
  c.Utf8Char("\x1F");
  EXPECT_EQ(c.Utf8CharNorm("P"), "");
  c.NormalizationScheme("p ");
  EXPECT_EQ(c.Utf8CharNorm("V"), "\x1F");
  c.Utf8Char("\x1E");
  EXPECT_EQ(c.Utf8CharNorm("P"), "");
  c.NormalizationScheme("X");
  c.Utf8Char("\x1F");
  EXPECT_EQ(c.Utf8CharNorm("P"), "");
}

TEST(CharClassDigit, ValuesAndAssignment) {
  Utf8CharClass c;
  EXPECT_EQ(c.Utf8CharVal(""), 0);  // nothing current
  const struct {
    std::string_view octets;
    int value;
  } cases[] = {
      {"7", 7}, {"\xD9\xA3", 3}, {"\xE0\xA7\xAB", 5}, {"\xE0\xB1\xAF", 9}, {"\xE1\x8D\xB1", 9},
      {"\xEF\xBC\x97", 0}, {"x", 0}, {"\xE0\xAF\xA6", 0},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(std::string(k.octets));
    EXPECT_EQ(c.Utf8CharVal(k.octets), k.value);
  }
  EXPECT_EQ(c.Utf8CharVal("42"), 4);
  EXPECT_EQ(c.Utf8Char(), "4");
  c.Utf8Char("\xE0\xA5\xA7");
  EXPECT_EQ(c.Utf8CharVal(""), 1);
  EXPECT_EQ(c.Utf8Char(), "\xE0\xA5\xA7");
}

}  // namespace
}  // namespace quillmend::charset
