/*
 * Checks the octets that the named-character members of Utf8CharClass return, in UTF-8 and in
 * MARC-8. Two of the tests walk tables that pair a function pointer with the expected octets.
 * MARC-8 forms that depend on the character set take its code as an argument, and any escape
 * sequences are part of the returned string. The last test mixes these calls with a live object,
 * whose current character must stay as it was.
 */
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "charset/utf8_char_class.h"

namespace quillmend::charset {
namespace {

using C = Utf8CharClass;

TEST(NamedChars, Utf8Forms) {
  const struct {
    // A plain function pointer, not a pointer to member, so a row compiles only if the named
    // member is static and takes no argument.
    std::string (*member)();
    std::string_view octets;
  } cases[] = {
      {C::Utf8Umlaut, "\xCC\x88"},
      {C::Utf8Flat, "\xE2\x99\xAD"},
      {C::Utf8LigatureLeft, "\xEF\xB8\xA0"},
      {C::Utf8LigatureRight, "\xEF\xB8\xA1"},
      {C::Utf8TildeDoubleLeft, "\xEF\xB8\xA2"},
      {C::Utf8TildeDoubleRight, "\xEF\xB8\xA3"},
      {C::Utf8DoubleWidthLigature, "\xCD\xA1"},
      {C::Utf8DoubleWidthTilde, "\xCD\xA0"},
      {C::Utf8SpacingUnderscore, "_"},
      {C::Utf8Superscript0, "\xE2\x81\xB0"},
      {C::Utf8Superscript1, "\xC2\xB9"},
      {C::Utf8Superscript2, "\xC2\xB2"},
      {C::Utf8Superscript3, "\xC2\xB3"},
      {C::Utf8Superscript4, "\xE2\x81\xB4"},
      {C::Utf8Subscript9, "\xE2\x82\x89"},
      {C::Utf8ZeroWidthJoiner, "\xE2\x80\x8D"},
      {C::Utf8JoinerZeroWidth, "\xE2\x80\x8D"},
      {C::Utf8ZeroWidthNonJoiner, "\xE2\x80\x8C"},
      {C::Utf8NonJoinerZeroWidth, "\xE2\x80\x8C"},
      {C::Utf8RightToLeftMarker, "\xE2\x80\x8F"},
      {C::Utf8PopDirectionalFormatting, "\xE2\x80\xAC"},
      {C::Utf8SLong, "\xC5\xBF"},
      {C::Utf8Alpha, "\xCE\xB1"},
      {C::Utf8LScript, "\xE2\x84\x93"},
      {C::Utf8TvyerdiZnak, "\xCA\xBA"},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(std::string(k.octets));
    EXPECT_EQ(k.member(), k.octets);
  }
}

TEST(NamedChars, Marc8FormsWithoutCharacterSet) {
  EXPECT_EQ(C::Marc8Umlaut(), "\xE8");
  EXPECT_EQ(C::Marc8SpacingUnderscore(), "_");
  EXPECT_EQ(C::Marc8JoinerZeroWidth(), "\x8D");
  EXPECT_EQ(C::Marc8NonJoinerZeroWidth(), "\x8E");
  EXPECT_EQ(C::Marc8CommaHighCentered(), "\xFE");
  EXPECT_EQ(C::Marc8DSlashLower(), "\xB3");
}

TEST(NamedChars, Marc8FormsByCharacterSet) {
  // ESC g, the letter a, then ESC s to return to ASCII. The g ends the \x1B escape because it is
  // no hexadecimal digit; b is one, so the subscript minus row below splits its literal.
  const std::string esc_alpha = "\x1Bga\x1Bs";
  // The set code must match exactly: "v" gets the escape form of alpha, and "V " with a blank gets
  // the degree sign at 0xC0. Script l has three answers: 0xA0 for "V", 0xBE for "O" and 0xC1 for
  // the other codes tried.
  const struct {
    std::string (*member)(std::string_view);
    std::string_view set;
    std::string_view octets;
  } cases[] = {
      {C::Marc8Alpha, "V", "\xAF"},
      {C::Marc8Alpha, "M", esc_alpha},
      {C::Marc8Alpha, "", esc_alpha},
      {C::Marc8Alpha, "v", esc_alpha},
      {C::Marc8Beta, "V", "\xBE"},
      {C::Marc8Gamma, "O", "\x1Bgc\x1Bs"},
      {C::Marc8Superscript2, "M", "\x1Bp2\x1Bs"},
      {C::Marc8SuperscriptParensRight, "V", "\xCD"},
      {C::Marc8SubscriptMinus, "M", "\x1B" "b-\x1Bs"},
      {C::Marc8SubscriptMinus, "V", "\xDB"},
      {C::Marc8Subscript0, "V", "\xD0"},
      {C::Marc8LScript, "V", "\xA0"},
      {C::Marc8LScript, "O", "\xBE"},
      {C::Marc8LScript, "M", "\xC1"},
      {C::Marc8LScript, "U", "\xC1"},
      {C::Marc8LScript, "L", "\xC1"},
      {C::Marc8LScript, "", "\xC1"},
      {C::Marc8LScript, "o", "\xC1"},
      {C::Marc8Degree, "V", "\x90"},
      {C::Marc8Degree, "V ", "\xC0"},
      {C::Marc8Degree, "O", "\xC0"},
      {C::Marc8Copyright, "V", "\x93"},
      {C::Marc8Pressing, "V", "\x92"},
      {C::Marc8Sharp, "V", "\x94"},
      {C::Marc8QuestionInverted, "V", "\x95"},
      {C::Marc8ExclamationInverted, "V", "\x96"},
      {C::Marc8ExclamationInverted, "M", "\xC6"},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(std::string(k.set) + " -> " + std::string(k.octets));
    EXPECT_EQ(k.member(k.set), k.octets);
  }
}

TEST(NamedChars, ReadingLeavesTheCurrentCharacter) {
  C c;
  c.Utf8Char("\xC3\xA9");
  (void)c.Utf8CharCategory();
  EXPECT_EQ(c.Utf8Umlaut(), "\xCC\x88");
  EXPECT_EQ(c.Marc8Alpha("M"), "\x1Bga\x1Bs");
  EXPECT_EQ(c.Utf8Char(), "\xC3\xA9");
  // The key is the two octets read as one big-endian number: 0xC3 * 256 + 0xA9 = 195 * 256 + 169 =
  // 50089.
  EXPECT_EQ(c.Utf8CharAsc(), 50089);
  EXPECT_EQ(c.Utf8CharCategory(), "Ll");
}

}  // namespace
}  // namespace quillmend::charset
