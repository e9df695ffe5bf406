/*
 * Tests how ReadEntityReference sorts a candidate into named or decimal text, hexadecimal digits,
 * or no reference at all. Text comes back ready to use, while a hexadecimal reference returns just
 * its digits for the caller to convert. A separate test pins the size of the entity table.
 */
#include "charset/marc8_entities.h"

#include <gtest/gtest.h>

#include <iterator>
#include <string>

#include "charset/marc8_entities_data.h"
#include "marc8_test_util.h"

namespace quillmend::charset {
namespace {

using testing::Hex;
using testing::U;

TEST(EntityReference, KnowsEachListedName) {
  // 157 letters with a mark, 161 HTML 4.01 names, prime and Alpha, and 49
  // names with replacements of their own.
  EXPECT_EQ(std::size(marc8_data::kEntities), 369u);
}

// A candidate must be the whole reference, from "&" to a final ";", and names are case-sensitive:
// "&amp;" is known, "&AMP;" is not. A leading x means hexadecimal only if hexadecimal digits or
// nothing follow, so "&x41;" is a number, "&xi;" a name and "&xx;" neither.
TEST(EntityReference, ReadsNamedDecimalAndHexadecimalReferences) {
  using Kind = EntityReferenceKind;
  // Decimal values keep their low 16 bits: 70000 - 65536 = 4464, which is U+1170. The largest
  // value accepted is 2147483647, which gives U+FFFF; one more is refused.
  const struct {
    std::string candidate;
    Kind kind;
    // For kHexadecimal these are the digits in upper case with leading zeros kept, as "00E9" for
    // "&#x00e9;". An empty text does not mean failure, since "&shy;" is a known name that gives
    // nothing; the kind has to be checked.
    std::string text;
  } cases[] = {
      {"&Aacute;", Kind::kText, "A" + U({0x0301})},
      {"&aacute;", Kind::kText, "a" + U({0x0301})},
      {"&Igrave;", Kind::kText, "I" + U({0x0300})},
      {"&euml;", Kind::kText, "e" + U({0x0308})},
      {"&lmidot;", Kind::kText, "l" + U({0x00B7})},
      {"&AACUTE;", Kind::kNone, ""},
      {"&Amp;", Kind::kNone, ""},
      {"&AMP;", Kind::kNone, ""},
      {"&amp;", Kind::kText, "&"},
      {"&quot;", Kind::kText, "\""},
      {"&#65;", Kind::kText, "A"},
      {"&#065;", Kind::kText, "A"},
      {"&#233;", Kind::kText, U({0x00E9})},
      {"&#70000;", Kind::kText, U({0x1170})},
      {"&#2147483647;", Kind::kText, U({0xFFFF})},
      {"&#2147483648;", Kind::kNone, ""},
      {"&#;", Kind::kNone, ""},
      {"&#+65;", Kind::kNone, ""},
      {"&#6.5;", Kind::kNone, ""},
      {"&# 65;", Kind::kNone, ""},
      {"&#6a;", Kind::kNone, ""},
      {"&#x41;", Kind::kHexadecimal, "41"},
      {"&#X41;", Kind::kHexadecimal, "41"},
      {"&x41;", Kind::kHexadecimal, "41"},
      {"&X41;", Kind::kHexadecimal, "41"},
      {"&#x00e9;", Kind::kHexadecimal, "00E9"},
      {"&#x;", Kind::kHexadecimal, ""},
      {"&x;", Kind::kHexadecimal, ""},
      {"&#x4g;", Kind::kNone, ""},
      {"&Xi;", Kind::kText, U({0x039E})},
      {"&xi;", Kind::kText, U({0x03BE})},
      {"&XI;", Kind::kNone, ""},
      {"&xx;", Kind::kNone, ""},
      {"&;", Kind::kNone, ""},
      {"&", Kind::kNone, ""},
      {";", Kind::kNone, ""},
      {"", Kind::kNone, ""},
      {"amp", Kind::kNone, ""},
      {"&amp", Kind::kNone, ""},
      {"&amp;x", Kind::kNone, ""},
      {"&am p;", Kind::kNone, ""},
      {"&1;", Kind::kNone, ""},
      {"&shy;", Kind::kText, ""},
      {"&kgreen;", Kind::kText, ""},
      {"&nbsp;", Kind::kText, " "},
      {"&bull;", Kind::kText, U({0x2022})},
      {"&hellip;", Kind::kText, U({0x2026})},
      {"&lang;", Kind::kText, U({0x2329})},
      {"&alpha;", Kind::kText, U({0x03B1})},
      {"&Alpha;", Kind::kText, U({0x0391})},
      {"&Beta;", Kind::kText, U({0x0392})},
      {"&prime;", Kind::kText, U({0x2032})},
      {"&euro;", Kind::kNone, ""},
      {"&circ;", Kind::kNone, ""},
      {"&ETH;", Kind::kText, U({0x0110})},
      {"&acute;", Kind::kText, U({0x0301})},
      {"&frac34;", Kind::kText, "3/4"},
      {"&mdash;", Kind::kText, "--"},
      {"&times;", Kind::kText, "x"},
      {"&laquo;", Kind::kText, "\""},
      {"&rsaquo;", Kind::kText, "'"},
      {"&Tstrok;", Kind::kText, U({0x0166})},
      {"&szlig;", Kind::kText, U({0x00DF})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.candidate);
    // The stale value shows that the text is overwritten even when the candidate is refused.
    std::string text = "junk";
    EXPECT_EQ(ReadEntityReference(c.candidate, text), c.kind);
    EXPECT_EQ(Hex(text), Hex(c.text));
  }
}

}  // namespace
}  // namespace quillmend::charset
