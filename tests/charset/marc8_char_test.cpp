/*
 * Exercises the MARC-8 members of Utf8CharClass, above all what they do to the current character.
 * Marc8Char replaces it when the translation succeeds, SubstituteUtf8Char replaces it for input of
 * two or more octets, and TranslateEntityReference does so for hexadecimal references. The tests
 * reuse one object over several calls and read Utf8Char or UcsHex afterwards, so the order of the
 * steps matters. The translation members are called without an object.
 */
#include "charset/utf8_char_class.h"

#include <gtest/gtest.h>

#include <string>

#include "marc8_test_util.h"

namespace quillmend::charset {
namespace {

using testing::Hex;
using testing::U;

// A prefix selects the set in which the octet is read: C0 alone gives U+2070, but after "M1" it
// gives U+00B0.
TEST(Marc8Char, MakesTheTranslatedCharacterCurrent) {
  Utf8CharClass c;
  c.Marc8Char("\xC0");
  EXPECT_EQ(Hex(c.Utf8Char()), Hex(U({0x2070})));
  EXPECT_EQ(c.UcsHex(), "2070");  // every form follows
  EXPECT_EQ(c.Utf8CharAsc(), 0xE281B0);

  c.Marc8Char("M1\xC0");
  EXPECT_EQ(Hex(c.Utf8Char()), Hex(U({0x00B0})));
  EXPECT_EQ(c.UcsHex(), "00B0");

  c.Marc8Char("M1\x80");  // not in the set: nothing changes
  EXPECT_EQ(Hex(c.Utf8Char()), Hex(U({0x00B0})));

  c.Marc8Char("M8\x61");
  EXPECT_EQ(c.UcsHex(), "03B1");
  EXPECT_EQ(c.Utf8CharCategory(), "Ll");  // the category cache was cleared
}

TEST(Marc8Char, TranslationMembersMatchTheirTables) {
  std::string utf8;
  bool changed = false;
  bool error = true;
  Utf8CharClass::TranslateMarc2Utf8OneCharacter("M", ")2", "\xE0", utf8, changed, error);
  EXPECT_FALSE(error);
  EXPECT_EQ(Hex(utf8), Hex(U({0x05D0})));

  // The table argument is both input and output: it goes in as "5" and comes back as "9", the set
  // that holds the three octets found for U+3000.
  std::string table = "5";
  std::string marc8;
  Utf8CharClass::TranslateUtf82MarcOneCharacter("M", table, U({0x3000}), marc8, changed, error);
  EXPECT_FALSE(error);
  EXPECT_EQ(table, "9");
  EXPECT_EQ(Hex(marc8), "21 23 20");

  // MARC-8 puts the mark before its letter, UTF-8 after it, so the two change places. The literal
  // is split because "\xE2e" would be read as one longer hexadecimal escape.
  EXPECT_EQ(Hex(Utf8CharClass::Marc82Utf8("\xE2"
                                          "e",
                                          "O")),
            Hex("e" + U({0x0301})));
}

// "?" stands for no set. The answer can differ from the set a translation uses: U+00B2 reports "1"
// here, although translating it under "M" selects "4".
TEST(Utf8CharCategoryMarc8, NamesTheSetOfTheCurrentCharacter) {
  const struct {
    std::string utf8;
    std::string set;
  } cases[] = {
      {"A", "1"},          {"", "1"},          {"\x1F", "1"},      {U({0x00E9}), "?"},
      {U({0x00B2}), "1"},  {U({0x2070}), "?"}, {U({0x0283}), "3"}, {U({0x0250}), "?"},
      {U({0x03B6}), "8"},  {U({0x0396}), "8"}, {U({0x0425}), "6"}, {U({0x0445}), "6"},
      {U({0x06CA}), "7"},  {U({0x06C9}), "?"}, {U({0x0314}), "?"}, {U({0x0313}), "1"},
      {U({0x0342}), "8"},  {U({0xFB1E}), "5"}, {U({0xFE22}), "1"}, {U({0x3000}), "?"},
      {U({0x1F600}), "?"},
  };
  Utf8CharClass c;
  for (const auto& k : cases) {
    SCOPED_TRACE(Hex(k.utf8));
    c.Utf8Char(k.utf8);
    EXPECT_EQ(c.Utf8CharCategoryMarc8(), k.set);
  }
}

// The return value tells whether the text changed; out is filled either way. U+2022 has no
// substitute, so it is copied and the call returns false, yet it still becomes current.
TEST(SubstituteUtf8Char, LeavesItsInputCurrent) {
  Utf8CharClass c;
  c.Utf8Char("Q");
  std::string out;
  EXPECT_FALSE(c.SubstituteUtf8Char("A", out));
  EXPECT_EQ(out, "A");
  EXPECT_EQ(c.Utf8Char(), "Q");  // fewer than two octets: untouched

  EXPECT_TRUE(c.SubstituteUtf8Char(U({0x00E9}), out));
  EXPECT_EQ(Hex(out), Hex("e" + U({0x0301})));
  EXPECT_EQ(c.UcsHex(), "00E9");

  EXPECT_TRUE(c.SubstituteUtf8Char(U({0xE930}), out));
  EXPECT_EQ(Hex(out), "E4 BA 99");

  EXPECT_FALSE(c.SubstituteUtf8Char(U({0x2022}), out));
  EXPECT_EQ(Hex(out), Hex(U({0x2022})));
  EXPECT_EQ(c.UcsHex(), "2022");
}

TEST(TranslateEntityReference, HexadecimalReferencesMakeTheirCharacterCurrent) {
  Utf8CharClass c;
  std::string out;
  for (const char* ref : {"&#x41;", "&#X41;", "&x41;", "&X41;"}) {
    SCOPED_TRACE(ref);
    // Resetting to "Q" in each round keeps the "A" of the round before from hiding a reference
    // that failed to assign.
    c.Utf8Char("Q");
    EXPECT_TRUE(c.TranslateEntityReference(ref, out));
    EXPECT_EQ(out, "A");
    EXPECT_EQ(c.Utf8Char(), "A");
  }
  EXPECT_TRUE(c.TranslateEntityReference("&#x00e9;", out));
  EXPECT_EQ(Hex(out), "C3 A9");

  // A hexadecimal reference without digits still succeeds and leaves both the output and the
  // current character empty.
  EXPECT_TRUE(c.TranslateEntityReference("&#x;", out));
  EXPECT_EQ(out, "");
  EXPECT_EQ(c.Utf8Char(), "");

  // Named and decimal references leave the current character alone.
  c.Utf8Char("Q");
  EXPECT_TRUE(c.TranslateEntityReference("&eacute;", out));
  // The named reference gives a letter and a separate mark, whereas "&#x00e9;" above gives the
  // precomposed C3 A9.
  EXPECT_EQ(Hex(out), Hex("e" + U({0x0301})));
  EXPECT_TRUE(c.TranslateEntityReference("&#65;", out));
  EXPECT_EQ(out, "A");
  out = "junk";
  EXPECT_FALSE(c.TranslateEntityReference("&EACUTE;", out));
  EXPECT_EQ(out, "");
  EXPECT_EQ(c.Utf8Char(), "Q");
}

}  // namespace
}  // namespace quillmend::charset
