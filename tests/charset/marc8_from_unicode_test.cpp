/*
 * Covers the way from UTF-8 to MARC-8: the sizes of the tables, the translation of one character,
 * its behaviour on failure, and the lookup of the set that carries a character.
 * TranslateUtf8Character reports through four references: the set, the octets, a changed flag and
 * an error flag. The tests preload these with stale values to see which ones a call writes. The
 * last test compares the translation with the separately kept list of sets, character by
 * character.
 */
#include "charset/marc8_from_unicode.h"

#include <gtest/gtest.h>

#include <iterator>
#include <set>
#include <string>

#include "charset/marc8_from_unicode_data.h"
#include "marc8_test_util.h"

namespace quillmend::charset {
namespace {

using testing::Hex;
using testing::U;

TEST(Utf8ToMarc8, TablesHoldTheirEntries) {
  EXPECT_EQ(std::size(marc8_data::kFromUnicodeMain), 468u);
  EXPECT_EQ(std::size(marc8_data::kFromUnicodeVariantV), 38u);
  EXPECT_EQ(std::size(marc8_data::kFromUnicodeVariantO), 1u);
  // Indexed by the set's character code, so the array needs a place for every ASCII value, ':' and
  // ';' included.
  int per_set[128] = {};
  for (const auto& e : marc8_data::kFromUnicodeMain) ++per_set[static_cast<int>(e.set)];
  // The nine counts add up to 468, the size of the main table, so an entry filed under any other
  // set would upset them.
  const struct {
    char set;
    int count;
  } counts[] = {{'1', 70}, {'3', 14}, {'4', 14}, {'5', 48}, {'6', 63},
                {':', 39}, {'7', 65}, {';', 88}, {'8', 67}};
  for (const auto& c : counts) EXPECT_EQ(per_set[static_cast<int>(c.set)], c.count) << c.set;
}

struct OutCase {
  // Selects the variant and is case-sensitive: U+2113 becomes A0 under "V" and BE under "O", but
  // C1 under both "M" and "v".
  std::string charset;
  std::string utf8;
  std::string marc8;
  std::string set;  // "" : a character error is expected
  // False when the octets pass through as they are; true also for U+200E, which is dropped without
  // an error.
  bool changed;
};

TEST(Utf8ToMarc8, TranslatesOneCharacter) {
  const OutCase cases[] = {
      {"M", "A", "A", "1", false},
      {"M", "\x1B", "\x1B", "1", false},
      {"M", "\x1D", "\x1D", "1", false},
      {"M", "\x1F", "\x1F", "1", false},
      {"M", U({0x200E}), "", "1", true},
      {"M", U({0x200F}), "", "1", true},
      {"M", U({0x202A}), "", "", false},
      {"M", U({0x0300}), "\xE1", "1", true},
      {"M", U({0x0306}), "\xE6", "1", true},
      {"M", U({0x0314}), "\x26", "8", true},
      {"M", U({0x02BE}), "\xAE", "1", true},
      {"M", U({0x00B2}), "\x32", "4", true},
      {"V", U({0x00B2}), "\xC2", "1", true},
      {"O", U({0x00B2}), "\x32", "4", true},
      {"M", U({0x2079}), "\x39", "4", true},
      {"M", U({0x2089}), "\x39", "3", true},
      {"M", U({0x2113}), "\xC1", "1", true},
      {"V", U({0x2113}), "\xA0", "1", true},
      {"O", U({0x2113}), "\xBE", "1", true},
      {"v", U({0x2113}), "\xC1", "1", true},
      {"M", U({0x03B1}), "\x61", "8", true},
      {"V", U({0x03B1}), "\xAF", "1", true},
      {"M", U({0x03E1}), "\x7E", "8", true},
      {"M", U({0x0451}), "\xC4", ":", true},
      {"M", U({0x046A}), "\xF3", ":", true},
      {"M", U({0x044E}), "\x40", "6", true},
      {"M", U({0x06CB}), "\xF3", ";", true},
      {"M", U({0x0627}), "\x47", "7", true},
      {"M", U({0x201C}), "\x7A", "7", true},
      {"M", U({0x00DF}), "\xC7", "1", true},
      {"V", U({0x00DF}), "\xC7", "1", true},
      {"V", U({0x20AC}), "\xC8", "1", true},
      {"M", U({0x3000}), "\x21\x23\x20", "9", true},
      {"M", U({0x4E99}), "\x21\x30\x57", "9", true},
      {"M", U({0xE8D0}), "\x21\x2A\x21", "9", true},
      {"M", U({0x212C4}), "\x21\x75\x59", "9", true},
      {"M", U({0x22C4D}), "\x22\x33\x39", "9", true},
      // Characters MARC-8 lacks, or has only decomposed.
      {"M", U({0x2020}), "", "", false},
      {"M", U({0x00E9}), "", "", false},
      {"M", U({0x2603}), "", "", false},
      {"M", U({0x1F600}), "", "", false},
      {"M", "\x7F", "", "", false},
      {"M", "\x80", "", "", false},
      {"M", "\xE3\x80", "", "", false},
  };
  for (const OutCase& c : cases) {
    SCOPED_TRACE(c.charset + " " + Hex(c.utf8));
    // Starts as a set that no row expects, because success must store the new set and failure must
    // store "1".
    std::string table = "5";
    std::string marc8 = "junk";
    // Starting from the opposite of the expected value makes a call that forgets to set the flag
    // fail.
    bool changed = !c.changed;
    bool error = false;
    TranslateUtf8Character(c.charset, table, c.utf8, marc8, changed, error);
    EXPECT_EQ(error, c.set.empty());
    EXPECT_EQ(Hex(marc8), Hex(c.marc8));
    EXPECT_EQ(table, c.set.empty() ? "1" : c.set);
    // On an error the flag keeps the caller's value, so there is nothing to compare; the next test
    // covers that.
    if (!c.set.empty()) {
      EXPECT_EQ(changed, c.changed);
    }
  }
}

// The calls share their variables, so each one starts with what the last one left. A caller cannot
// rely on marc8 being empty after an error: a rejected tab leaves "prior" in place, while an
// unknown U+2603 clears it.
TEST(Utf8ToMarc8, FailureKeepsTheChangedFlagAndAControlCharacter) {
  std::string table = "5";
  std::string marc8 = "prior";
  bool changed = true;
  bool error = false;
  TranslateUtf8Character("M", table, "\t", marc8, changed, error);
  EXPECT_TRUE(error);
  EXPECT_TRUE(changed);
  EXPECT_EQ(marc8, "prior");  // a rejected control character leaves it
  EXPECT_EQ(table, "1");

  TranslateUtf8Character("M", table, "", marc8, changed, error);
  EXPECT_TRUE(error);

  changed = false;
  TranslateUtf8Character("M", table, U({0x2603}), marc8, changed, error);
  EXPECT_TRUE(error);
  EXPECT_FALSE(changed);
  EXPECT_EQ(marc8, "");  // a failed search empties it

  // A successful call clears the error flag left by the failures before it.
  TranslateUtf8Character("M", table, ",", marc8, changed, error);
  EXPECT_FALSE(error);
  EXPECT_EQ(marc8, ",");
  EXPECT_EQ(table, "1");
}

TEST(Utf8ToMarc8, NamesTheSetThatCarriesACharacter) {
  const struct {
    // The UTF-8 octets read as one big-endian number; each row gives the same character twice, as
    // U+06CA with key 0xDB8A.
    std::uint64_t key;
    char32_t cp;
    char set;
  } cases[] = {
      {'A', 'A', '1'},         {0, 0, '1'},
      {0x1F, 0x1F, '1'},       {0xC3A9, 0xE9, '?'},
      {0xC2B2, 0xB2, '1'},     {0xE281B0, 0x2070, '?'},
      {0xC983, 0x283, '3'},    {0xC990, 0x250, '?'},
      {0xC9B0, 0x270, '3'},    {0xCEB6, 0x3B6, '8'},
      {0xCE96, 0x396, '8'},    {0xD0A5, 0x425, '6'},
      {0xD185, 0x445, '6'},    {0xDB8A, 0x6CA, '7'},
      {0xDB89, 0x6C9, '?'},    {0xCC94, 0x314, '?'},
      {0xCC93, 0x313, '1'},    {0xCD82, 0x342, '8'},
      {0xEFAC9E, 0xFB1E, '5'}, {0xEFB8A2, 0xFE22, '1'},
      {0xE38080, 0x3000, '?'}, {0xF09F9880, 0x1F600, '?'},
      {0xC298, 0x98, '?'},     {0xE280A0, 0x2020, '?'},
      {0xD790, 0x5D0, '5'},    {0xE299AF, 0x266F, '1'},
      {0xC2A2, 0xA2, '?'},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<unsigned>(c.cp));
    EXPECT_EQ(Marc8SetOfCharacter(c.key, c.cp), c.set);
  }
}

// The list of sets that carry a character and the translation table were
// written apart; where both know a character they must agree on its set.
TEST(Utf8ToMarc8, SetOfACharacterAgreesWithItsTranslation) {
  // The list places these in set 1, but translation under "M" finds them in set 4, so they are the
  // one accepted disagreement.
  const std::set<char32_t> superscripts_in_latin = {0x00B2, 0x00B3, 0x00B9};
  int checked = 0;
  for (const auto& run : marc8_data::kSetOfCharacter) {
    for (char32_t cp = run.first; cp <= run.last; ++cp) {
      SCOPED_TRACE(static_cast<unsigned>(cp));
      std::string table;
      std::string marc8;
      bool changed = false;
      bool error = false;
      TranslateUtf8Character("M", table, U({cp}), marc8, changed, error);
      // Counted before the early exit below, so the 25 phonetic letters are part of the total.
      ++checked;
      // The mark '3' has two meanings: in this list it covers phonetic letters such as U+0283,
      // while in the translation table it holds subscripts such as U+2089.
      if (run.set == '3') {  // phonetic letters: no translation at all
        EXPECT_TRUE(error);
        continue;
      }
      // Must hold before the set is compared: a failed translation also stores "1" and would look
      // like agreement for characters of set 1.
      ASSERT_FALSE(error);
      // The list does not tell the extended halves apart.
      const char reported = table[0] == ':' ? '6' : table[0] == ';' ? '7' : table[0];
      if (superscripts_in_latin.count(cp) != 0) {
        EXPECT_EQ(reported, '4');
      } else {
        EXPECT_EQ(reported, run.set);
      }
    }
  }
  EXPECT_EQ(checked, 67 + 25 + 48 + 102 + 147 + 64);  // sets 1, 3, 5, 6, 7, 8
}

}  // namespace
}  // namespace quillmend::charset
