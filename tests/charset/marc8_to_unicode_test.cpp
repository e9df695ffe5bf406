#include "charset/marc8_to_unicode.h"

#include <gtest/gtest.h>

#include <iterator>
#include <map>
#include <set>
#include <string>

#include "charset/marc8_eacc_data.h"
#include "charset/marc8_from_unicode.h"
#include "marc8_test_util.h"

namespace quillmend::charset {
namespace {

using testing::Hex;
using testing::Octet;
using testing::U;

struct CharCase {
  std::string charset;
  std::string designation;
  std::string marc8;
  std::string utf8;  // empty: a character error is expected
  bool changed;
};

TEST(Marc8ToUnicode, TranslatesOneCharacterOfEachSet) {
  const CharCase cases[] = {
      // Latin: ASCII passes, ANSEL translates, the variant column differs.
      {"M", "1", "A", "A", false},
      {"M", "1", "\xE8", U({0x0308}), true},
      {"M", "1", "\xA0", "", false},
      {"V", "1", "\xA0", U({0x2113}), true},
      {"M", "1", "\xC0", U({0x00B0}), true},
      {"O", "1", "\xC0", U({0x00B0}), true},
      {"V", "1", "\xC0", U({0x2070}), true},
      {"M", "1", "\xC9", U({0x2079}), true},
      {"V", "1", "\xC9", U({0x2079}), true},
      {"M", "1", "\xC7", U({0x00DF}), true},
      {"V", "1", "\xC7", U({0x2077}), true},
      {"v", "1", "\xBE", U({0x2113}), true},  // only the exact "V" selects the variant
      {"V", "1", "\xBE", U({0x03B2}), true},
      {"M", "1", "\x1F", "\x1F", false},
      {"M", "1", "\x1C", "", false},
      {"M", "1", "\x7F", "", false},
      {"M", "s", "\x88", U({0x0098}), true},
      {"M", "(B", "\xFE", U({0x0313}), true},
      {"M", ")!E", "\xA1", U({0x0141}), true},
      // G0 designation of the G1 half: low octets are raised first.
      {"M", "(!E", "!", U({0x0141}), true},
      {"M", "(!E", "\xA1", U({0x0141}), true},
      {"M", "(!E", " ", "", false},
      {"M", "(!E", "AB", U({0x2113}), true},  // the adjusted octet stands alone
      {"M", "1", "AB", "", false},
      // Greek symbols, subscripts, superscripts: G0 only, no space.
      {"M", "2", "a", U({0x03B1}), true},
      {"M", "g", "c", U({0x03B3}), true},
      {"M", "2", "d", "", false},
      {"M", "3", "9", U({0x2089}), true},
      {"M", "b", "(", U({0x208D}), true},
      {"M", "4", "9", U({0x2079}), true},
      {"M", "p", "1", U({0x00B9}), true},
      {"M", "4", " ", "", false},
      {"M", "4", "\xB9", "", false},
      // Hebrew.
      {"M", "5", "9", "9", false},
      {"M", "5", "\x60", U({0x05D0}), true},
      {"M", "(2", "\x22", U({0x05F4}), true},
      {"M", ")2", "\xE0", U({0x05D0}), true},
      {"M", ")2", "\xA2", U({0x05F4}), true},
      {"M", ")2", "\xA1", "!", false},
      {"M", "5", "\x4F", "", false},
      // Cyrillic.
      {"M", "(N", "\x40", U({0x044E}), true},
      {"M", "(N", "\x60", U({0x042E}), true},
      {"M", "(N", "\x7E", U({0x0427}), true},
      {"M", "(N", "\x7F", "", false},
      {"M", ")N", "\xC1", U({0x0430}), true},
      {"M", "6", "\x41", "", false},  // the reverse direction's code selects nothing here
      {"M", ":", "\xA0", " ", true},
      {"M", "(Q", " ", " ", true},
      {"M", "(Q", "\x40", U({0x0491}), true},
      {"M", ")Q", "\xC0", U({0x0491}), true},
      {"M", ")Q", "\xEF", U({0x042A}), true},
      // Arabic.
      {"M", "7", "0", U({0x0660}), true},
      {"M", "(3", "+", "+", false},
      {"M", "7", "\x40", "", false},
      {"M", "7", "\x8E", U({0x200C}), true},
      {"M", ")3", "\x8E", "", false},  // lowered to 0x0E first
      {"M", ")3", "\xC1", U({0x0621}), true},
      {"M", ";", "\xF3", U({0x06CB}), true},
      {"M", ")4", "\xFD", U({0x0306}), true},
      {"M", "(4", "\x73", U({0x06CB}), true},
      {"M", "(4", "\x8E", U({0x200C}), true},
      {"M", ";", "\xF9", "", false},
      // An empty character is an ordinary error, under every designation.
      {"M", ";", "", "", false},
      {"M", "(4", "", "", false},
      {"M", "1", "", "", false},
      // Greek.
      {"M", "8", "\x5E", U({0x03E0}), true},
      {"M", "(S", "\x7E", U({0x03E1}), true},
      {"M", ")S", "\xE3", U({0x03D0}), true},
      {"M", "8", "\x43", "", false},
      {"M", "8", "0", U({0x00AB}), true},
      // EACC.
      {"M", "9", " ", " ", false},
      {"M", "$1", "\x21\x30\x21", U({0x4E00}), true},
      {"M", "9", "\x21\x23\x22", "", false},
      {"M", "9", "A", "", false},
      // Designations that select nothing.
      {"M", "", "A", "", false},
      {"M", "$,1", "\x21\x30\x21", "", false},
      {"M", ")B", "A", "", false},
      {"M", "(b", "A", "", false},
  };
  for (const CharCase& c : cases) {
    SCOPED_TRACE(c.charset + " [" + c.designation + "] " + Hex(c.marc8));
    std::string utf8 = "junk";
    bool changed = true;
    bool error = false;
    TranslateMarc8Character(c.charset, c.designation, c.marc8, utf8, changed, error);
    EXPECT_EQ(Hex(utf8), Hex(c.utf8));
    EXPECT_EQ(error, c.utf8.empty());
    EXPECT_EQ(changed, c.changed);
  }
}

int CountTranslatable(const std::string& charset, const std::string& designation) {
  int count = 0;
  for (int o = 0; o < 256; ++o) {
    std::string utf8;
    bool changed = false;
    bool error = false;
    TranslateMarc8Character(charset, designation, Octet(static_cast<unsigned char>(o)), utf8,
                            changed, error);
    if (!error) ++count;
  }
  return count;
}

TEST(Marc8ToUnicode, EachSetHoldsItsNumberOfCharacters) {
  const struct {
    std::string charset, designation;
    int count;
  } sets[] = {
      {"M", "1", 190},
      {"V", "1", 197},
      {"M", "2", 3},
      {"M", "3", 14},
      {"M", "4", 14},
      {"M", "5", 79},
      {"M", "(N", 95},
      {"M", ":", 43},
      {"M", "7", 85},
      {"M", ";", 92},
      {"M", "8", 74},
      // Designations that fold the other half in reach each character twice.
      {"M", ")2", 79 * 2},
      {"M", ")N", 95 * 2},
      {"M", "(Q", 43 * 2},
      {"M", ")3", 84 * 2},
      {"M", "(4", 92 * 2},
      {"M", ")S", 74 * 2},
  };
  for (const auto& s : sets) {
    SCOPED_TRACE(s.charset + " [" + s.designation + "]");
    EXPECT_EQ(CountTranslatable(s.charset, s.designation), s.count);
  }
}

// MARC-8 -> UTF-8 -> MARC-8 gives the octet and set back, except where the
// reverse direction deliberately prefers another set for the character.
TEST(Marc8ToUnicode, RoundTripsThroughUnicodeWhereTheSetsAgree) {
  const struct {
    std::string charset, designation, set_code;
    std::set<int> elsewhere;  // octets whose character goes out in another set
  } sets[] = {
      // Alpha, gamma: Greek; script l: 0xC1; superscripts and subscripts
      // (0xC9..0xCD, 0xD0..0xDD): their own sets.
      {"M", "1", "1", {0xAF, 0xBE, 0xBF, 0xC9, 0xCA, 0xCB, 0xCC, 0xCD, 0xD0, 0xD1, 0xD2,
                       0xD3, 0xD4, 0xD5, 0xD6, 0xD7, 0xD8, 0xD9, 0xDA, 0xDB, 0xDC, 0xDD}},
      {"V", "1", "1", {}},
      {"M", "2", "2", {0x61, 0x62, 0x63}},  // alpha, beta, gamma go out as Greek
      {"M", "3", "3", {}},
      {"M", "4", "4", {}},
      {"M", "5", "5", {}},
      {"M", "(N", "6", {}},
      {"M", ":", ":", {}},
      {"M", "7", "7", {0x8E}},
      // Breve and caron go out as ANSEL marks, the non-joiner as Latin.
      {"M", ";", ";", {0x8E, 0xFD, 0xFE}},
      // Marks shared with ANSEL, and the quotation marks (Basic Arabic).
      {"M", "8", "8", {0x21, 0x22, 0x23, 0x25, 0x32, 0x33}},
  };
  for (const auto& s : sets) {
    for (int o = 0; o < 256; ++o) {
      const std::string marc8 = Octet(static_cast<unsigned char>(o));
      std::string utf8;
      bool changed = false;
      bool error = false;
      TranslateMarc8Character(s.charset, s.designation, marc8, utf8, changed, error);
      if (error) continue;
      SCOPED_TRACE(s.charset + " [" + s.designation + "] " + Hex(marc8) + " -> " + Hex(utf8));
      std::string table;
      std::string back;
      TranslateUtf8Character(s.charset, table, utf8, back, changed, error);
      ASSERT_FALSE(error);
      if (utf8.size() == 1) {  // ASCII, carried by the Latin set alike
        EXPECT_EQ(back, utf8);
        EXPECT_EQ(table, "1");
      } else if (s.elsewhere.count(o) == 0) {
        EXPECT_EQ(Hex(back), Hex(marc8));
        EXPECT_EQ(table, s.set_code);
      } else {
        EXPECT_NE(table + back, s.set_code + marc8);
      }
    }
  }
}

TEST(Marc8ToUnicode, EaccTableHoldsTheMappedCodes) {
  const auto& table = marc8_data::kEacc;
  ASSERT_EQ(EaccTableSize(), 15739u);
  // Stored as 44 runs of 360 codes, whose known starts show no code is lost.
  EXPECT_EQ(table[0].code, 0x212320u);
  EXPECT_EQ(table[360].code, 0x213351u);
  EXPECT_EQ(table[43 * 360].code, 0x6F5C3Bu);
  EXPECT_EQ(std::prev(std::end(table))->code, 0x707771u);

  std::set<int> first_octets;
  std::map<char32_t, int> codes_of;
  for (const auto& e : table) {
    first_octets.insert(static_cast<int>(e.code >> 16));
    ++codes_of[e.code_point];
  }
  EXPECT_EQ(first_octets, (std::set<int>{0x21, 0x22, 0x23, 0x27, 0x28, 0x29, 0x2D, 0x2E, 0x2F,
                                         0x33, 0x34, 0x35, 0x39, 0x3A, 0x3B, 0x3F, 0x45, 0x46,
                                         0x47, 0x4B, 0x4C, 0x4D, 0x51, 0x52, 0x69, 0x6F, 0x70}));
  int several = 0;
  int most = 0;
  for (const auto& [cp, n] : codes_of) {
    if (n > 1) ++several;
    most = std::max(most, n);
  }
  EXPECT_EQ(several, 216);
  EXPECT_EQ(most, 5);

  auto count_in = [&](char32_t lo, char32_t hi) {
    int n = 0;
    for (const auto& e : table) n += e.code_point >= lo && e.code_point <= hi;
    return n;
  };
  EXPECT_EQ(count_in(0x4E00, 0x9FFF), 13472);  // CJK unified ideographs
  EXPECT_EQ(count_in(0x3400, 0x4DBF), 3);      // extension A
  EXPECT_EQ(count_in(0xAC00, 0xD7AF), 1965);   // hangul syllables
  EXPECT_EQ(count_in(0x3130, 0x318F), 37);     // compatibility jamo
  EXPECT_EQ(count_in(0x3040, 0x309F), 85);     // hiragana
  EXPECT_EQ(count_in(0x30A0, 0x30FF), 88);     // katakana
  EXPECT_EQ(count_in(0x3000, 0x303F), 13);     // CJK symbols and punctuation
  EXPECT_EQ(count_in(0xFF00, 0xFFEF), 12);     // fullwidth forms
  EXPECT_EQ(count_in(0xE000, 0xF8FF), 61);     // private use
  EXPECT_EQ(count_in(0x20000, 0x2FFFF), 3);    // above the BMP
}

TEST(Marc8ToUnicode, EaccLooksUpWholeCodes) {
  const struct {
    std::string code;
    std::string utf8;  // empty: not found
  } cases[] = {
      {"\x21\x30\x21", "\xE4\xB8\x80"},
      {"\x21\x30\x22", U({0x4E01})},
      {"\x21\x30\x24", U({0x4E09})},
      {"\x21\x23\x20", "\xE3\x80\x80"},
      {"\x21\x23\x21", "\xE3\x80\x80"},
      {"\x21\x23\x28", U({0xFF08})},
      {"\x69\x24\x21", U({0x3041})},
      {"\x69\x25\x21", U({0x30A1})},
      {"\x6F\x24\x65", U({0x3132})},
      {"\x6F\x5C\x3B", U({0xD3C9})},
      {"\x70\x77\x71", "\xE9\xBB\xA2"},
      {"\x21\x2A\x21", "\xEE\xA3\x90"},
      {"\x21\x2A\x45", U({0xE8F2})},
      {"\x6F\x76\x24", U({0xE8B0})},
      {"\x6F\x77\x23", U({0xE8CA})},
      // Codes whose characters lie above the Basic Multilingual Plane.
      {"\x21\x75\x59", U({0x212C4})},
      {"\x22\x2A\x34", U({0x2251B})},
      {"\x22\x33\x39", U({0x22C4D})},
      {"\x21\x23\x22", ""},
      {"\x70\x77\x72", ""},
      {"\x7F\x21\x22", ""},
      {"\x21\x30", ""},
      {"\x21\x30\x21\x21", ""},
      {"", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(Hex(c.code));
    std::string utf8 = "junk";
    EXPECT_EQ(EaccToUtf8(c.code, utf8), !c.utf8.empty());
    EXPECT_EQ(Hex(utf8), Hex(c.utf8));
  }
}

// Every EACC code goes back to the smallest code of its character.
TEST(Marc8ToUnicode, EaccRoundTripsToTheSmallestCode) {
  std::map<char32_t, std::uint32_t> smallest;
  for (const auto& e : marc8_data::kEacc) smallest.emplace(e.code_point, e.code);
  for (const auto& e : marc8_data::kEacc) {
    const std::string code = {static_cast<char>(e.code >> 16),
                              static_cast<char>((e.code >> 8) & 0xFF),
                              static_cast<char>(e.code & 0xFF)};
    std::string utf8;
    bool changed = false;
    bool error = false;
    TranslateMarc8Character("M", "9", code, utf8, changed, error);
    ASSERT_FALSE(error) << Hex(code);
    std::string table;
    std::string back;
    TranslateUtf8Character("M", table, utf8, back, changed, error);
    ASSERT_FALSE(error) << Hex(code);
    const std::uint32_t want = smallest.at(e.code_point);
    const std::string want_code = {static_cast<char>(want >> 16),
                                   static_cast<char>((want >> 8) & 0xFF),
                                   static_cast<char>(want & 0xFF)};
    ASSERT_EQ(Hex(back), Hex(want_code)) << Hex(code);
    ASSERT_EQ(table, "9");
  }
}

TEST(Marc8ToUnicode, Marc8CharValueSplitsSetDesignationAndOctet) {
  const struct {
    std::string value;
    std::string utf8;  // empty: nothing current
  } cases[] = {
      {"\xC0", U({0x2070})},  // one octet: the "V" layout
      {"M1\xC0", U({0x00B0})},
      {"M1\x80", ""},
      {"M5\x60", U({0x05D0})},
      {"Mp1trailing", U({0x00B9})},  // characters after the third are ignored
      {"M1", ""},                    // missing character
      {"", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(Hex(c.value));
    std::string utf8;
    EXPECT_EQ(Marc8CharValueToUtf8(c.value, utf8), !c.utf8.empty());
    if (!c.utf8.empty()) {
      EXPECT_EQ(Hex(utf8), Hex(c.utf8));
    }
  }
}

TEST(Marc8TextToUtf8, TranslatesABareText) {
  const struct {
    std::string charset;
    std::string in;
    std::string out;
  } cases[] = {
      {"M", "", ""},
      {"M", "\x1Bp12\x1Bsx", U({0x00B9, 0x00B2}) + "x"},
      {"M",
       "\x1B"
       "b2\x1Bp3\x1Bs",
       U({0x2082, 0x00B3})},
      {"M", "\x1Bp2", U({0x00B2})},
      {"M", "\x1Bp1x2\x1Bs", U({0x00B9, 0x00B2})},
      {"M", "\x1B(Nabc\x1Bsd", "d"},
      {"M", "a\x1Bsb", "ab"},
      {"M", "a\x1B", "a"},
      {"M", "\x1Bgabc\x1Bs", U({0x03B1, 0x03B2, 0x03B3})},
      // Marks follow their base character, in the order they stood.
      {"M",
       "\xE2"
       "e",
       "e" + U({0x0301})},
      {"M",
       "\xE2\xE3"
       "a",
       "a" + U({0x0301, 0x0302})},
      {"M", "abc\xE2", "abc" + U({0x0301})},
      {"M", "\xE2", U({0x0301})},
      {"M",
       "\xE2\xA0"
       "e",
       U({0x0301}) + "e"},
      {"M",
       "\xE2\xFC"
       "e",
       "e" + U({0x0301})},
      {"M",
       "\xE2\x1Bs"
       "e",
       "e" + U({0x0301})},
      {"M", "\xE2\x1Bp2\x1Bs", U({0x00B2, 0x0301})},
      {"M",
       "\xE2\x1B(Nab\x1Bs"
       "e",
       "e" + U({0x0301})},
      {"M", "\x88The\x89", U({0x0098}) + "The" + U({0x009C})},
      // 0xC0..0xC8 depend on the set; superscripts and subscripts above do not.
      {"V", "\xC0", U({0x2070})},
      {"O", "\xC0", U({0x00B0})},
      {"v", "\xC0", U({0x00B0})},
      {"M", "\xC7\xC8", U({0x00DF, 0x20AC})},
      {"V", "\xC7\xC8", U({0x2077, 0x2078})},
      {"M", "\xC9\xD5", U({0x2079, 0x2085})},
      {"V", "\xBE", U({0x2113})},
      {"M", "\xA1\xB5\xBD", U({0x0141, 0x00E6, 0x01B0})},
      {"V", "\xCE\xBB\x90\xA0\xAF\xBF", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.charset + " " + Hex(c.in));
    EXPECT_EQ(Hex(Marc8TextToUtf8(c.in, c.charset)), Hex(c.out));
  }
}

}  // namespace
}  // namespace quillmend::charset
