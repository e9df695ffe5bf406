#include "marc/utf8_marc_record.h"

#include <string>

#include <gtest/gtest.h>

namespace quillmend::marc {
namespace {

// A record object whose output set is `set` (nothing held, so nothing is
// translated).
void UseOutputSet(Utf8MarcRecordClass& r, const char* set) { r.CharacterSetOut(set); }

TEST(RecordSpecial, NamedCharactersFollowTheOutputSet) {
  const struct {
    const char* set;
    std::string umlaut, superscript2, lscript, alpha, rtl, nonsort, joiner;
  } cases[] = {
      {"U", "\xcc\x88", "\xc2\xb2", "\xe2\x84\x93", "\xce\xb1", "\xe2\x80\x8f", "\xc2\x98", "\xe2\x80\x8d"},
      {"M", "\xe8", "\x1bp2\x1bs", "\xc1", "\x1bga\x1bs", "", "\x88", "\x8d"},
      {"V", "\xe8", "\xc2", "\xa0", "\xaf", "", "\x88", "\x8d"},
      {"O", "\xe8", "\x1bp2\x1bs", "\xbe", "\x1bga\x1bs", "", "\x88", "\x8d"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.set);
    Utf8MarcRecordClass r;
    UseOutputSet(r, c.set);
    EXPECT_EQ(r.MarcUmlaut(), c.umlaut);
    EXPECT_EQ(r.MarcSuperscript2(), c.superscript2);
    EXPECT_EQ(r.MarcLScript(), c.lscript);
    EXPECT_EQ(r.MarcAlpha(), c.alpha);
    EXPECT_EQ(r.MarcRightToLeftMarker(), c.rtl);
    EXPECT_EQ(r.MarcNonSortBegin(), c.nonsort);
    EXPECT_EQ(r.MarcJoinerZeroWidth(), c.joiner);
    EXPECT_EQ(r.MarcDelimiter(), "\x1f");
    EXPECT_EQ(r.MarcFill(), "|");
  }
}

TEST(RecordSpecial, LetterTestsByEncoding) {
  Utf8MarcRecordClass m;
  UseOutputSet(m, "M");
  EXPECT_TRUE(m.CharIsUpper("\xa1"));
  EXPECT_TRUE(m.CharIsLower("\xbd"));
  EXPECT_FALSE(m.CharIsAlpha("\xb8")) << "dotless i is no letter to the MARC-8 lists";
  EXPECT_FALSE(m.CharIsAlpha(""));
  Utf8MarcRecordClass u;
  EXPECT_TRUE(u.CharIsAlpha("\xc4\xb1"));
  EXPECT_TRUE(u.CharIsUpper("\xc3\x89t\xc3\xa9"));
  EXPECT_FALSE(u.CharIsLower("1"));
}

TEST(RecordSpecial, StringIsNumeric) {
  const struct {
    const char* set;
    const char* text;
    const char* extra;
    bool numeric;
  } cases[] = {
      {"U", "", "", true},        {"M", "", "", true},          {"U", "12-34", "-", true},
      {"U", "12-34", "", false},  {"U", "12a", "", false},       {"M", "\xd1\xd2", "", true},
      {"M", "\xc1\xc2", "", false}, {"U", "\xd9\xa1\xd9\xa2", "", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.set) + " " + c.text);
    Utf8MarcRecordClass r;
    UseOutputSet(r, c.set);
    EXPECT_EQ(r.StringIsNumeric(c.text, c.extra), c.numeric);
  }
}

TEST(RecordSpecial, CharCategoryInMarc8DependsOnTheInputSet) {
  Utf8MarcRecordClass r;
  UseOutputSet(r, "M");
  const struct {
    const char* ch;
    const char* category;
  } cases[] = {{"", "Cc"}, {"\xe2", "Mn"}, {"\xe0", "Mn"}, {"\xc3", "Po"}, {"\xc8", "Nd"},
               {"'", "Pi"}, {"<", "Ps"},   {"\x88", "Po"}, {"a", "Ll"},    {"\xa1", "Lu"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.category);
    EXPECT_EQ(r.CharCategory(c.ch), c.category);
  }
  r.CharacterSetIn("V");
  EXPECT_EQ(r.CharCategory("\xc3"), "Nd");
}

TEST(RecordSpecial, SafeLenCountsCharactersOfTheEncoding) {
  Utf8MarcRecordClass u;
  EXPECT_EQ(u.SafeLen("e\xcc\x81"), 2);
  EXPECT_EQ(u.SafeLen("a\xc3\xa9"), 2);
  EXPECT_EQ(u.SafeLen("ab\xe2"), 3) << "a cut sequence counts as one";
  EXPECT_EQ(u.SafeLen(""), 0);
  Utf8MarcRecordClass m;
  UseOutputSet(m, "M");
  EXPECT_EQ(m.SafeLen("a\xc3\xa9"), 3);
}

}  // namespace
}  // namespace quillmend::marc
