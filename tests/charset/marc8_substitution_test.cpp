/*
 * Tests two ways of replacing a character by simpler text. SubstituteForMarc8 splits letters into
 * base and marks, swaps symbols for plain text and maps private-use code points; FoldCompatibility
 * applies its own table of compatibility forms. Example rows are joined by sweeps over the tables
 * themselves, which check that the quick test Marc8SubstituteMayApply never hides an entry and
 * that decompositions use a fixed list of marks.
 */
#include "charset/marc8_substitution.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <span>
#include <string>

#include "charset/marc8_decomposition_data.h"
#include "charset/marc8_fold_data.h"
#include "marc8_test_util.h"

namespace quillmend::charset {
namespace {

using testing::Hex;
using testing::U;

TEST(SubstituteForMarc8, TablesHoldTheirEntries) {
  EXPECT_EQ(std::size(marc8_data::kDecompositions), 495u);
  EXPECT_EQ(std::size(marc8_data::kPrivateUse), 230u);
  // 32 characters less the sharp s and the delimiter's display character.
  EXPECT_EQ(std::size(marc8_data::kSubstitutions), 30u);
}

// Decomposition goes all the way in one call: U+1EA5 becomes a, U+0302, U+0301. Only the first
// character's result is returned when it decomposes, so U+00E9 followed by "x" loses the "x",
// whereas U+E930 followed by "x" comes back whole.
TEST(SubstituteForMarc8, DecomposesAndSubstitutes) {
  const struct {
    std::string in;
    std::string out;  // == in: nothing applies
  } cases[] = {
      {"A", "A"},
      {"", ""},
      {U({0x00E9}), "e\xCC\x81"},
      {U({0x1EA5}), "a" + U({0x0302, 0x0301})},  // full decomposition
      {U({0x01D5}), "U" + U({0x0308, 0x0304})},
      {U({0x1EAD}), "a" + U({0x0302, 0x0323})},  // mark above first
      {U({0x1E09}), "c" + U({0x0301, 0x0327})},
      {U({0x01ED}), "o" + U({0x0328, 0x0304})},  // canonical order
      {U({0x1EDD}), "o" + U({0x0328, 0x0300})},  // horn as right hook
      {U({0x1EE3}), "o" + U({0x0328, 0x0323})},
      {U({0x01A1}), U({0x01A1})},
      {U({0x1E07}), "b" + U({0x0332})},  // macron below as underscore
      {U({0x1E96}), "h" + U({0x0332})},
      {U({0x00C6}), U({0x00C6})},
      {U({0x01E2}), U({0x00C6, 0x0304})},
      {U({0x01FF}), U({0x00F8, 0x0301})},
      {U({0x01EF}), U({0x0292, 0x030C})},
      {U({0x1E9B}), U({0x017F, 0x0307})},
      {U({0x0419}), U({0x0418, 0x0306})},
      {U({0x0439}), U({0x0438, 0x0306})},
      {U({0x0401}), U({0x0401})},
      {U({0x00AD}), ""},
      {U({0x00BD}), " 1/2 "},
      {U({0x00A0}), " "},
      {U({0x2122}), "[TM]"},
      {U({0x0099}), "[TM]"},
      {U({0x0097}), "--"},
      {U({0x201B}), "'"},
      {U({0x201E}), "\""},
      {U({0x2026}), "..."},
      {U({0x013F}), "L" + U({0x00B7})},
      {U({0x1E9A}), "a" + U({0x02BC})},
      {U({0x2022}), U({0x2022})},
      // MARC-8 carries the sharp s; the delimiter's display character stays
      // rather than splitting the field.
      {U({0x00DF}), U({0x00DF})},
      {U({0x01C2}), U({0x01C2})},
      // Private-use code points of older records.
      {U({0xE930}), "\xE4\xBA\x99"},
      {U({0xE8B1}), U({0x318D})},
      {U({0xE9FB}), U({0x586D})},
      {U({0xEA00}), U({0x212C4})},
      {U({0xEA02}), U({0x2251B})},
      {U({0xEA03}), U({0x22C4D})},
      {U({0xEA04}), U({0x349E})},
      {U({0xE97D}), U({0xE97D})},
      {U({0xE995}), U({0xE995})},
      {U({0xE8D0}), U({0xE8D0})},
      // A longer value is judged by its first character.
      {U({0x00E9}) + "x", "e" + U({0x0301})},
      {U({0xE930}) + "x", U({0xE930}) + "x"},
      {U({0x1F600}), U({0x1F600})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(Hex(c.in));
    std::string out = "junk";
    // True has to mean that the text differs from the input, which is why the expected result
    // follows from the two strings and has no column of its own.
    EXPECT_EQ(SubstituteForMarc8(c.in, out), c.out != c.in);
    EXPECT_EQ(Hex(out), Hex(c.out));
  }
}

// The quick test turns away no character that a table holds.
TEST(SubstituteForMarc8, QuickTestTurnsAwayOnlyWhatNoTableHolds) {
  // Visits each code point up to U+FFFF, then samples every 0x1000th: U+10FFF, U+11FFF and so on,
  // ending exactly at U+10FFFF.
  for (char32_t cp = 0x80; cp <= 0x10FFFF; cp = cp < 0xFFFF ? cp + 1 : cp + 0x1000) {
    // Surrogates are not characters and have no well-formed UTF-8.
    if (cp >= 0xD800 && cp <= 0xDFFF) continue;
    if (Marc8SubstituteMayApply(cp)) continue;
    const std::string in = U({cp});
    std::string out;
    // Passes the code point along with its octets, so the lookup itself is asked, not just the
    // quick test. Stopping at the first failure avoids thousands of reports from one wrong range.
    ASSERT_FALSE(SubstituteForMarc8(in, cp, out)) << std::hex << static_cast<unsigned>(cp);
    EXPECT_EQ(out, in);
  }
  // The sampling above U+FFFF can step over an entry, so the tables are also checked directly.
  // Spans let arrays of different lengths share one loop.
  for (const std::span<const marc8_data::CodePointText> table :
       {std::span<const marc8_data::CodePointText>(marc8_data::kDecompositions),
        std::span<const marc8_data::CodePointText>(marc8_data::kSubstitutions),
        std::span<const marc8_data::CodePointText>(marc8_data::kPrivateUse)})
    for (const auto& e : table) EXPECT_TRUE(Marc8SubstituteMayApply(e.code_point));
}

// Every decomposition is a base and marks that MARC-8 can carry.
TEST(SubstituteForMarc8, DecompositionsUseOnlyMarc8Marks) {
  // U+0331 and U+031B are absent because the tables write a macron below as U+0332 and a horn as
  // U+0328. A new decomposition that keeps either of them fails here.
  const char32_t marks[] = {0x0300, 0x0301, 0x0302, 0x0303, 0x0304, 0x0306, 0x0307, 0x0308,
                            0x0309, 0x030A, 0x030B, 0x030C, 0x030F, 0x0311, 0x0323, 0x0324,
                            0x0325, 0x0326, 0x0327, 0x0328, 0x032D, 0x032E, 0x0330, 0x0332};
  for (const auto& e : marc8_data::kDecompositions) {
    SCOPED_TRACE(static_cast<unsigned>(e.code_point));
    std::string_view rest = e.utf8;
    std::size_t length = 0;
    // Called for the length alone, to step over the base letter; the base itself is not judged.
    marc8_internal::FirstCodePoint(rest, length);
    rest.remove_prefix(length);
    // At least one mark must follow, so an entry that maps to a bare letter fails.
    ASSERT_FALSE(rest.empty());
    while (!rest.empty()) {
      const char32_t mark = marc8_internal::FirstCodePoint(rest, length);
      EXPECT_NE(std::find(std::begin(marks), std::end(marks), mark), std::end(marks))
          << std::hex << static_cast<unsigned>(mark);
      // Removes the mark just read; the loop ends only because each call reports a length above
      // zero.
      rest.remove_prefix(length);
    }
  }
}

// The whole string is one key, so U+00A0 folds to a space alone but not after "a". Results are not
// folded again: U+01C4 gives D and U+017D, and U+33A1 keeps its U+00B2. The forms differ from
// those of SubstituteForMarc8: U+00BD uses the fraction slash U+2044 here, but becomes " 1/2 "
// there.
TEST(FoldCompatibility, FoldsToCompatibilityForms) {
  EXPECT_EQ(std::size(marc8_data::kFold), 2190u);
  const struct {
    std::string in;
    std::string out;
  } cases[] = {
      {"", ""},
      {"A", "A"},
      {U({0x00E9}), U({0x00E9})},
      {U({0x00D0}), U({0x00D0})},
      {U({0x00A0}), " "},
      {U({0x2002}), " "},
      {U({0x200A}), " "},
      {U({0x3000}), " "},
      {U({0x00BD}), "\x31\xE2\x81\x84\x32"},
      {U({0x2026}), "..."},
      {U({0x2122}), "TM"},
      {U({0x00F0}), "d"},
      {U({0x0110}), "D"},
      {U({0x00DE}), "TH"},
      {U({0x01AF}), "U"},
      {U({0x2070}), "0"},
      {U({0x207A}), "+"},
      {U({0x208E}), ")"},
      {U({0x20A8}), "Rs"},
      {U({0x2491}), "10."},
      {U({0x1E9A}), "a\xCA\xBE"},
      {U({0x01C4}), "D\xC5\xBD"},  // applied once
      {U({0x3300}), U({0x30A2, 0x30D1, 0x30FC, 0x30C8})},
      {U({0x33A1}), "m" + U({0x00B2})},
      {U({0x3395}), U({0x03BC, 0x2113})},
      {U({0xFFE3}), U({0x00AF})},
      {U({0x00A8}), "\x20\xCC\x88"},
      {U({0xFB01}), "fi"},
      {U({0x32FE}), "\xE3\x83\xB2"},
      {U({0x32FF}), U({0x32FF})},
      {U({0xFFEF}), U({0xFFEF})},
      {U({0xFF01}), "!"},
      {U({0xFFEE}), U({0x25CB})},
      {U({0x03F4}), U({0x03F4})},  // assigned after 3.0
      {U({0xFDFC}), U({0xFDFC})},
      {"a" + U({0x00A0}), "a" + U({0x00A0})},  // key of no character
      // Four-octet characters have no key; they come back unchanged.
      {U({0x1D400}), U({0x1D400})},
      {U({0x00E9, 0x00E9}), U({0x00E9, 0x00E9})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(Hex(c.in));
    EXPECT_EQ(Hex(FoldCompatibility(c.in)), Hex(c.out));
  }
  const std::string fdfa = FoldCompatibility(U({0xFDFA}));
  // The longest kind of result: 15 Arabic letters of two octets and 3 spaces make 33.
  EXPECT_EQ(fdfa.size(), 33u);
}

}  // namespace
}  // namespace quillmend::charset
