/*
 * Exercises the current character of Utf8CharClass and the static converters around it. Assigning
 * any one form (UTF-8 octets, UCS octets, UCS hex or numeric key) replaces the character, and the
 * tests then read the other forms back. The octet count is recorded with the character and drives
 * the walk through a text. Most tests are tables of inputs and results written as hex text, which
 * the local Oct and Hex helpers turn into octets and back. Many rows fix what happens to malformed
 * or odd-length input, so a stricter converter would fail them.
 */
#include "charset/utf8_char_class.h"

#include <cstdint>
#include <string>

#include <gtest/gtest.h>

#include "common/component_error.h"

namespace quillmend::charset {
namespace {

// Octets from hex text, for readable fixtures: Oct("C3A9").
std::string Oct(std::string_view hex) {
  std::string out;
  // The condition amounts to i < hex.size(), so a last digit without a partner is still read, as
  // an octet of its own. Text that does not start with a hex digit makes std::stoi throw.
  for (std::size_t i = 0; i + 1 < hex.size() + 1; i += 2) {
    out += static_cast<char>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16));
  }
  return out;
}

// Hex text of octets, so failures print readably.
std::string Hex(std::string_view s) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string out;
  for (const char c : s) {
    // Where char is signed, an octet such as 0xC3 is negative and would index before the table; as
    // unsigned char it gives 12 and 3, hence "C3".
    const auto b = static_cast<unsigned char>(c);
    out += kDigits[b >> 4];
    out += kDigits[b & 15];
  }
  return out;
}

TEST(Utf8CharCore, NewObjectHoldsTheEmptyCharacter) {
  const Utf8CharClass c;
  EXPECT_EQ(c.Utf8Char(), "");
  EXPECT_EQ(c.UcsChar(), "");
  EXPECT_EQ(c.UcsHex(), "");
  EXPECT_EQ(c.Utf8CharHex(), "");
  EXPECT_EQ(c.Utf8CharAsc(), 0);
  EXPECT_EQ(c.NormalizationScheme(), "V");
  // An empty argument asks for the count recorded with the current character, which is 0 until one
  // has been assigned.
  EXPECT_EQ(c.Utf8CharOctets(""), 0);
  EXPECT_FALSE(c.Utf8CharNonRoman());
}

// Every form of the current character after assigning Utf8Char.
TEST(Utf8CharCore, AssigningUtf8CharDerivesEveryForm) {
  struct Case {
    std::string_view assigned;  // hex
    std::string_view utf8, ucs, ucs_hex;
    // Held in 64 bits because a four-octet key such as 0xF09D849E does not fit a signed 32-bit
    // integer.
    std::int64_t key;
    // The count follows from the first octet, not from what is there: a lone C3 announces two
    // octets and reports 2, although Utf8Char holds one.
    int octets;
  };
  const Case cases[] = {
      {"41", "41", "0041", "0041", 0x41, 1},
      {"C3A9", "C3A9", "00E9", "00E9", 50089, 2},
      {"616263", "61", "0061", "0061", 0x61, 1},               // only the first character
      {"F09D849E", "F09D849E", "D834DD1E", "D834DD1E", 0xF09D849E, 4},
      {"C3", "C3", "00C3", "00C3", 0xC3, 2},                   // cut short
      {"E282AC41", "E282AC", "20AC", "20AC", 0xE282AC, 3},
      {"A9", "A9", "00A9", "00A9", 0xA9, 1},                   // stray continuation octet
      {"00", "00", "0000", "0000", 0, 1},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(std::string(k.assigned));
    Utf8CharClass c;
    c.Utf8Char(Oct(k.assigned));
    EXPECT_EQ(Hex(c.Utf8Char()), k.utf8);
    EXPECT_EQ(Hex(c.UcsChar()), k.ucs);
    EXPECT_EQ(c.UcsHex(), k.ucs_hex);
    EXPECT_EQ(c.Utf8CharHex(), k.utf8);
    EXPECT_EQ(c.Utf8CharAsc(), k.key);
    EXPECT_EQ(c.Utf8CharOctets(""), k.octets);
  }
}

// Clearing the character resets its forms and its key but not the count, which stays at the 2 of
// the previous character. An empty character therefore does not imply a count of 0.
TEST(Utf8CharCore, EmptyAssignmentKeepsTheRecordedOctetCount) {
  Utf8CharClass c;
  c.Utf8Char("\xC3\xA9");
  c.Utf8Char("");
  EXPECT_EQ(c.Utf8Char(), "");
  EXPECT_EQ(c.UcsChar(), "");
  EXPECT_EQ(c.Utf8CharAsc(), 0);
  EXPECT_EQ(c.Utf8CharOctets(""), 2);
}

TEST(Utf8CharCore, AssignmentFromItsOwnValueIsSafe) {
  Utf8CharClass c;
  c.Utf8Char("\xE2\x82\xAC");
  const std::string same = c.Utf8Char();
  c.Utf8Char(same);
  EXPECT_EQ(c.Utf8Char(), "\xE2\x82\xAC");
  EXPECT_EQ(c.Utf8CharAsc(), 0xE282AC);
}

TEST(Utf8CharCore, SupplementaryCharacterFromEveryForm) {
  const std::string expected = Oct("F09D849E");
  Utf8CharClass c;
  for (const std::string_view hex : {"D834DD1E", "d834dd1e"}) {
    SCOPED_TRACE(std::string(hex));
    // Puts another character in place first, so the second pass cannot succeed on the value left
    // by the first.
    c.Utf8Char("x");
    c.UcsHex(hex);
    EXPECT_EQ(c.Utf8Char(), expected);
    EXPECT_EQ(c.Utf8CharAsc(), 0xF09D849E);
  }
  c.Utf8Char("x");
  c.UcsChar(Oct("D834DD1E"));
  EXPECT_EQ(c.Utf8Char(), expected);
  EXPECT_EQ(c.UcsHex(), "D834DD1E");
}

TEST(Utf8CharCore, UcsCharTakesWholeCodeUnitsOnly) {
  struct Case {
    std::string_view assigned;   // hex
    std::string_view ucs, utf8;  // after, starting from U+00E9 current
  };
  const Case cases[] = {
      {"0041", "0041", "41"},
      {"", "", ""},
      {"00E9FF", "00E9", "C3A9"},      // 3 octets: UcsChar kept, Utf8Char derived again
      {"41", "00E9", "C3A9"},          // 1 octet: likewise
      {"20AC000041", "20AC", "E282AC"},  // 5 octets: the first unit
      {"D800", "D800", "EDA080"},      // a lone surrogate is encoded as it is
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(std::string(k.assigned));
    Utf8CharClass c;
    // A known character has to be current beforehand, because an assignment too short to hold a
    // code unit leaves it standing: after "41" the object still holds U+00E9.
    c.Utf8Char("\xC3\xA9");
    c.UcsChar(Oct(k.assigned));
    EXPECT_EQ(Hex(c.UcsChar()), k.ucs);
    EXPECT_EQ(Hex(c.Utf8Char()), k.utf8);
  }
}

TEST(Utf8CharCore, KeyAssignmentWritesOctetsBigEndian) {
  struct Case {
    std::int64_t key;
    std::string_view utf8;  // hex
    std::int64_t key_after;
  };
  // The octets of the number go through the same first-character cut as a text: 0x41C3A9 becomes
  // 41 C3 A9, of which 41 stays, so the key reads back as 0x41. Zero gives the single octet 00,
  // not the empty character.
  const Case cases[] = {
      {0xC3A9, "C3A9", 0xC3A9}, {0, "00", 0},  {0x41, "41", 0x41},
      {0x41C3A9, "41", 0x41},   {0xE282AC, "E282AC", 0xE282AC},
      {0xF09D849E, "F09D849E", 0xF09D849E},  {0xC3, "C3", 0xC3},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.key);
    Utf8CharClass c;
    c.Utf8CharAsc(k.key);
    EXPECT_EQ(Hex(c.Utf8Char()), k.utf8);
    EXPECT_EQ(c.Utf8CharAsc(), k.key_after);
  }
}

TEST(Utf8CharCore, KeyAssignmentRefusesNumbersThatAreNoKey) {
  Utf8CharClass c;
  c.Utf8Char("A");
  // One value below zero, and the first one that needs more than four octets.
  for (const std::int64_t bad : {std::int64_t{-1}, std::int64_t{0x100000000}}) {
    SCOPED_TRACE(bad);
    try {
      c.Utf8CharAsc(bad);
      ADD_FAILURE() << "no error";
    } catch (const ComponentError& e) {
      EXPECT_EQ(e.Number(), kInvalidPropertyValue);
    }
    // The refusal must come before any change, so the earlier character is still current.
    EXPECT_EQ(c.Utf8Char(), "A");
  }
}

TEST(Utf8CharCore, Ucs2Utf8EncodesByInputLength) {
  struct Case {
    std::string_view ucs, utf8;
  };
  // Two octets are one unit and four are a surrogate pair; other lengths are not encoded, and
  // beyond four the first two octets come back raw. For D834DD1E the low ten bits are 0x034 and
  // 0x11E, so 0x10000 + (0x34 << 10) + 0x11E = 0x1D11E, encoded as F0 9D 84 9E.
  const Case cases[] = {
      {"007F", "7F"},      {"0080", "C280"},     {"07FF", "DFBF"},     {"0800", "E0A080"},
      {"D800", "EDA080"},  {"FFFF", "EFBFBF"},   {"D834DD1E", "F09D849E"},
      {"DBFFDFFF", "F48FBFBF"}, {"0000DC00", "F0908080"},  // units unchecked: low ten bits
      {"", ""},            {"41", "41"},         {"00E9FF", "00E9"},   {"0041004200", "0041"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(std::string(k.ucs));
    EXPECT_EQ(Hex(Utf8CharClass::Ucs2Utf8(Oct(k.ucs))), k.utf8);
  }
}

TEST(Utf8CharCore, Utf82UcsTakesPayloadBitsUnchecked) {
  struct Case {
    std::string_view utf8, ucs;
  };
  // Four octets give a code point, less 0x10000, split into two units. F4808080 is 0x100000, which
  // leaves 0xF0000 and so DBC0 DC00. F0808080 is 0, and the negative difference masked to ten bits
  // gives that same pair.
  const Case cases[] = {
      {"", ""},           {"E9", "00E9"},         {"41", "0041"},
      {"C3A9", "00E9"},   {"E282AC", "20AC"},     {"F09D849E", "D834DD1E"},
      {"F3A08081", "DB40DC01"},                   {"F4808080", "DBC0DC00"},
      {"F0808080", "DBC0DC00"},                   // overlong: wraps
      {"414243444546", "41"},                     // more than four octets
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(std::string(k.utf8));
    EXPECT_EQ(Hex(Utf8CharClass::Utf82Ucs(Oct(k.utf8))), k.ucs);
  }
}

TEST(Utf8CharCore, Utf8AscReadsTheLastFourOctets) {
  EXPECT_EQ(Utf8CharClass::Utf8Asc(""), 0);
  EXPECT_EQ(Utf8CharClass::Utf8Asc(Oct("C3A9")), 0xC3A9);
  EXPECT_EQ(Utf8CharClass::Utf8Asc(Oct("FFFFFFFF")), 0xFFFFFFFF);
  // Six octets go in and the leading 41 42 drop out, leaving the key of the last four.
  EXPECT_EQ(Utf8CharClass::Utf8Asc(Oct("4142F09D849E")), 0xF09D849E);
}

TEST(Utf8CharCore, OctetCountComesFromTheFirstOctet) {
  // The object holds no character, so a non-empty argument is judged by itself and not by recorded
  // state.
  const Utf8CharClass c;
  struct Case {
    std::string_view first;
    int octets;
  };
  const Case cases[] = {{"00", 1}, {"7F", 1}, {"80", 1}, {"BF", 1}, {"C0", 2}, {"C3", 2},
                        {"DF", 2}, {"E2", 3}, {"EF", 3}, {"F0", 4}, {"FF", 4}, {"41C3", 1}};
  for (const Case& k : cases) {
    SCOPED_TRACE(std::string(k.first));
    EXPECT_EQ(c.Utf8CharOctets(Oct(k.first)), k.octets);
  }
}

TEST(Utf8CharCore, FindFirstOctetStepsBackToTheCharacterStart) {
  const std::string text = Oct("61C3A962");
  const std::string runs = Oct("618080808080");
  struct Case {
    std::string in;
    std::int32_t ptr, expected;
  };
  // Positions count from 1. In 61 C3 A9 62, position 3 is the continuation octet A9, so the search
  // steps back to C3 at 2. Zero is taken as 1 in a non-empty text, a position past the end as the
  // last octet, and a negative one is returned unchanged.
  const Case cases[] = {
      {"", 0, 0},   {"", 5, 0},    {text, 0, 1},  {text, 1, 1},  {text, 2, 2},
      {text, 3, 2}, {text, 4, 4},  {text, 99, 4}, {text, -3, -3},
      {runs, 6, 1},                                 // no three-octet limit
      {Oct("80808080"), 4, 1},                      // never below 1
      {Oct("61E282AC"), 9, 2},                      // past the end: from the last octet
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(Hex(k.in) + " @" + std::to_string(k.ptr));
    EXPECT_EQ(Utf8CharClass::Utf8CharFindFirstOctet(k.in, k.ptr), k.expected);
  }
}

TEST(Utf8CharCore, WalkingTextVisitsEachCharacter) {
  const std::string text = "a\xC3\xA9\xE2\x82\xAC\xF0\x9D\x84\x9E\xC3";  // last one cut short
  Utf8CharClass c;
  std::vector<std::int64_t> keys;
  for (std::size_t i = 0; i < text.size();) {
    c.Utf8Char(std::string_view(text).substr(i));
    keys.push_back(c.Utf8CharAsc());
    // The offsets run 0, 1, 3, 6, 10 and then 12, since the final C3 claims two octets in a text
    // of 11. The loop must therefore test i < size; a test for equality would miss the end.
    i += static_cast<std::size_t>(c.Utf8CharOctets(""));
  }
  EXPECT_EQ(keys, (std::vector<std::int64_t>{0x61, 0xC3A9, 0xE282AC, 0xF09D849E, 0xC3}));
}

TEST(Utf8CharCore, UcsHex2Utf8ReadsByDigitCount) {
  struct Case {
    std::string_view hex, utf8;
  };
  // Up to four digits make one unit, so "ABC" is U+0ABC. Eight digits are taken as a pair even
  // when they are no surrogates: 00E9 and FFFF give 0x10000 + (0xE9 << 10) + 0x3FF = 0x4A7FF,
  // which is F1 8A 9F BF.
  const Case cases[] = {
      {"", ""},           {"9", "09"},              {"41", "41"},      {"e9", "C3A9"},
      {"ABC", "E0AABC"},  {"0098", "C298"},         {"00E9F", "C3A9"}, {"00e9ffff", "F18A9FBF"},  // eight digits: always two units
      {"D834DD1E", "F09D849E"},                     {"d834dd1e", "F09D849E"},
      {"1D11E", "E1B491"},                          // five digits: the first four
      {"00E9000000", "C3A9"},                       // nine or more: the first four
      {"G041", "41"},                               // non-digits read as Hex2String reads them
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(std::string(k.hex));
    EXPECT_EQ(Hex(Utf8CharClass::UcsHex2Utf8(k.hex)), k.utf8);
  }
}

TEST(Utf8CharCore, UcsNumericToUtf8KeepsTheLow16Bits) {
  EXPECT_EQ(Utf8CharClass::UcsNumericToUtf8(65), "A");
  EXPECT_EQ(Hex(Utf8CharClass::UcsNumericToUtf8(233)), "C3A9");
  // 0x1D11E loses its top bit and is encoded as U+D11E; characters above U+FFFF need UcsHex or a
  // surrogate pair instead.
  EXPECT_EQ(Hex(Utf8CharClass::UcsNumericToUtf8(0x1D11E)), "ED849E");
  EXPECT_EQ(Hex(Utf8CharClass::UcsNumericToUtf8(-1)), "EFBFBF");
  EXPECT_EQ(Hex(Utf8CharClass::UcsNumericToUtf8(0)), "00");
}

TEST(Utf8CharCore, Char2HexAndHex2Char) {
  EXPECT_EQ(Utf8CharClass::Char2Hex(""), "");
  EXPECT_EQ(Utf8CharClass::Char2Hex(Oct("C3A9")), "C3");
  // Built with an explicit length, because a "\0" literal would arrive as an empty string.
  EXPECT_EQ(Utf8CharClass::Char2Hex(std::string(1, '\0')), "00");
  struct Case {
    std::string_view text, octet;
  };
  // The last two characters count. Here a, b and G each stand for 15, so "a9" gives F9, whereas
  // UcsHex2Utf8 reads "e9" as E9.
  const Case cases[] = {
      {"C3A9", "A9"}, {"7", "07"}, {"ab", "FF"}, {"a9", "F9"}, {"FF", "FF"},
      {"EE", "EE"},   {"G0", "F0"}, {"00", "00"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(std::string(k.text));
    EXPECT_EQ(Hex(Utf8CharClass::Hex2Char(k.text)), k.octet);
  }
  EXPECT_EQ(Utf8CharClass::Hex2Char(""), "");
}

TEST(Utf8CharCore, NormalizationSchemeStoresPOrV) {
  struct Case {
    std::string_view assigned, stored;
  };
  const Case cases[] = {{" p ", "P"}, {"P", "P"}, {"x", "V"}, {"Vp", "V"}, {"", "V"},
                        {"   ", "V"}, {"pV", "P"}, {"\tp", "V"}};
  Utf8CharClass c;
  for (const Case& k : cases) {
    SCOPED_TRACE(std::string(k.assigned));
    // Starting from P shows that an unrecognised value really stores V and does not just leave the
    // old setting. Blanks around the value are dropped but a tab is not, and the first character
    // left decides, in either case.
    c.NormalizationScheme("P");
    c.NormalizationScheme(k.assigned);
    EXPECT_EQ(c.NormalizationScheme(), k.stored);
  }
  c.NormalizationScheme("P");
  c.Utf8Char("A");
  EXPECT_EQ(c.NormalizationScheme(), "P");  // not touched by a new character
}

TEST(Utf8CharCore, NonRomanStartsAtGreekWithTwoGaps) {
  struct Case {
    std::string_view hex;
    bool non_roman;
  };
  // The rows sit on the edges where the answer turns to true: 0370, 20A0 after the first gap and
  // FE24 after the second. A surrogate pair counts as non-Roman too.
  const Case cases[] = {
      {"036F", false}, {"0370", true},  {"2070", false}, {"2075", false}, {"209F", false},
      {"20A0", true},  {"FE20", false}, {"FE21", false}, {"FE23", false}, {"FE24", true},
      {"0041", false}, {"D834DD1E", true},
  };
  Utf8CharClass c;
  for (const Case& k : cases) {
    SCOPED_TRACE(std::string(k.hex));
    c.UcsHex(k.hex);
    EXPECT_EQ(c.Utf8CharNonRoman(), k.non_roman);
  }
}

TEST(Utf8CharCore, ControlCharacters) {
  struct Case {
    std::string value;
    std::string_view hex;
  };
  const Case cases[] = {
      {Utf8CharClass::MarcDelimiter(), "1F"},    {Utf8CharClass::Utf8Delimiter(), "1F"},
      {Utf8CharClass::MarcEndOfField(), "1E"},   {Utf8CharClass::Utf8EndOfField(), "1E"},
      {Utf8CharClass::MarcEndOfRecord(), "1D"},  {Utf8CharClass::Utf8EndOfRecord(), "1D"},
      {Utf8CharClass::MarcFill(), "7C"},         {Utf8CharClass::Utf8Fill(), "7C"},
      {Utf8CharClass::MarcEscape(), "1B"},       {Utf8CharClass::Utf8Escape(), "1B"},
      {Utf8CharClass::MarcNonSortBegin(), "88"}, {Utf8CharClass::MarcNonSortEnd(), "89"},
      {Utf8CharClass::Utf8NonSortBegin(), "C298"}, {Utf8CharClass::Utf8NonSortEnd(), "C29C"},
  };
  for (const Case& k : cases) EXPECT_EQ(Hex(k.value), k.hex);
  // The non-sort marks are where the two encodings part: MARC-8 has the single octets 88 and 89,
  // while UTF-8 encodes U+0098 and U+009C in two octets each.
  EXPECT_EQ(Utf8CharClass::Utf8NonSortBegin(), Utf8CharClass::UcsHex2Utf8("0098"));
  EXPECT_EQ(Utf8CharClass::Utf8NonSortEnd(), Utf8CharClass::UcsHex2Utf8("009C"));
}

}  // namespace
}  // namespace quillmend::charset
