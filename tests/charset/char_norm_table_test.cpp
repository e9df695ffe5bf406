/*
 * Checks the comparison form that ComparisonForm gives for a character, by punctuation,
 * compatibility characters, letters and scheme flags. Most tests name only a code point: Form
 * builds the matching octets, key and category and makes the call, and ExpectForms runs whole
 * lists through it. Input that no code point encodes to goes to ComparisonForm directly. The last
 * test walks the range below U+10000 and pins how many lower-case letters keep a form.
 */
#include <cstdint>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "char_table_test_util.h"
#include "charset/char_tables.h"

namespace quillmend::charset {
namespace {

using testing::Key;
using testing::Utf8;

// Octets, key and category all come from one code point, so they cannot disagree: U+00E9 gives C3
// A9, 0xC3A9 and "Ll". Both scheme flags are off unless a test sets them.
std::string Form(std::uint32_t cp, bool naco_at = false, bool naco_delimiter = false) {
  return ComparisonForm(Utf8(cp), Key(cp), CategoryOfKey(Key(cp)), naco_at, naco_delimiter);
}


struct Case {
  std::uint32_t cp;
  std::string_view form;  // used when same is false
  // Marks a character that comes back as its own octets, as opposed to a row with "", which must
  // drop out.
  bool same = false;
};

void ExpectForms(std::initializer_list<Case> cases) {
  for (const auto& c : cases) {
    SCOPED_TRACE(c.cp);
    EXPECT_EQ(Form(c.cp), c.same ? Utf8(c.cp) : std::string(c.form));
  }
}

// The result is a space, nothing, or a kept or replaced character. Look-alikes may differ:
// hyphen-minus U+002D turns into a space, while hyphen U+2010 stays as it is.
TEST(CharNormTable, PunctuationAndSymbols) {
  ExpectForms({
      {0x0020, " "}, {0x200B, " "}, {0x00A0, ""}, {0x002D, " "}, {0x2010, "", true},
      {0x2013, "", true}, {0x2014, "", true}, {0x00AD, "", true}, {0x2018, "", true},
      {0x2019, "", true}, {0x201C, "", true}, {0x201D, "", true}, {0x00AB, "", true},
      {0x00BB, "", true}, {0x0022, " "}, {0x0027, ""}, {0x0028, " "}, {0x0029, " "},
      {0x005B, ""}, {0x005D, ""}, {0x007B, " "}, {0x007D, " "}, {0x3008, " "}, {0x3009, " "},
      {0x0023, "#"}, {0x0026, "&"}, {0x002B, "+"}, {0x0024, " "}, {0x00A3, " "}, {0x007C, ""},
      {0x2228, ""}, {0x266F, "", true}, {0x266D, "", true}, {0x00D7, " "}, {0x00F7, " "},
      {0x003D, " "}, {0x00B0, "0"}, {0x00A9, " "}, {0x2117, " "}, {0x00B7, ""}, {0x005F, " "},
      {0x005E, " "}, {0x0060, " "}, {0x02B9, ""}, {0x02BA, ""}, {0x02C6, "", true},
      {0x0040, " "}, {0x00BF, " "}, {0x2028, "", true},
  });
}

// Superscript and subscript digits become plain digits, but fullwidth A (U+FF21) gives nothing
// rather than "A".
TEST(CharNormTable, CompatibilityCharacters) {
  ExpectForms({
      {0x00B2, "2"}, {0x00B9, "1"}, {0x2070, "0"}, {0x2079, "9"}, {0x2080, "0"}, {0x2089, "9"},
      {0x207D, " "}, {0x208B, " "}, {0x2113, "L"}, {0x0133, ""}, {0x01C6, ""}, {0x00B5, ""},
      {0x03D0, ""}, {0xFF21, ""}, {0x017F, ""}, {0xFB01, ""}, {0x3000, ""}, {0x00BD, ""},
  });
}

// One letter may give two, as U+00DF gives "SS". Case pairs need not match: U+00F0 gives "D" and
// U+00D0 nothing.
TEST(CharNormTable, LettersMarksAndDigits) {
  ExpectForms({
      {0x0061, "A"}, {0x0041, "A"}, {0x00DF, "SS"}, {0x00E6, "AE"}, {0x00C6, "AE"},
      {0x00FE, "TH"}, {0x00DE, "TH"}, {0x00F0, "D"}, {0x00D0, ""}, {0x00E9, "E"},
      {0x014A, "NG"}, {0x014B, ""}, {0x0131, "I"}, {0x0130, "I"}, {0x0178, "Y"},
      {0x03C2, "\xCE\xA3"}, {0x0390, "\xCE\x99"}, {0x0439, "\xD0\x98"}, {0x0561, "\xD4\xB1"},
      {0x03DB, "\xCE\xA3"}, {0x03D7, "", true}, {0x04C2, "\xD3\x81"}, {0x01F6, ""},
      {0x0195, "HV"}, {0x01A6, "YR"}, {0x0253, ""}, {0x1E01, ""}, {0x1E00, ""}, {0x1F08, ""},
      {0x10A0, ""}, {0x2126, ""}, {0x212A, ""}, {0x212B, ""}, {0x047C, "\xD1\xA0"},
      {0x03AA, "\xCE\x99"}, {0x01C5, ""}, {0x0660, "", true}, {0x0030, "0"}, {0x0301, ""},
      {0x02BC, ""}, {0x02BE, ""}, {0x02BF, ""}, {0x3400, "", true}, {0x9FA5, "", true},
      {0x3042, "", true}, {0xAC00, "", true}, {0x1F88, "", true}, {0x00AA, ""},
  });
}

// A precomposed capital gives what its lower-case letter gives, where that
// is a letter; Ё and ё give Е.
TEST(CharNormTable, PrecomposedCapitalsFollowTheirLowerCase) {
  const struct {
    std::uint32_t capital;
    std::uint32_t lower;
  } pairs[] = {
      {0x00C0, 0x00E0}, {0x00C5, 0x00E5}, {0x00C7, 0x00E7}, {0x00C9, 0x00E9}, {0x00D1, 0x00F1},
      {0x00D6, 0x00F6}, {0x00DD, 0x00FD}, {0x0100, 0x0101}, {0x03AA, 0x03CA}, {0x03AB, 0x03CB},
      {0x0401, 0x0451}, {0x0403, 0x0453}, {0x0419, 0x0439}, {0x04C1, 0x04C2}, {0x0386, 0x03AC},
  };
  for (const auto& p : pairs) {
    SCOPED_TRACE(p.capital);
    // Two empty forms would also compare equal, so the pair must first prove to have a form.
    EXPECT_FALSE(Form(p.lower).empty());
    EXPECT_EQ(Form(p.capital), Form(p.lower));
  }
  EXPECT_EQ(Form(0x0401), "\xD0\x95");
  EXPECT_EQ(Form(0x0451), "\xD0\x95");
}

// Each flag is also tried with the other one set, so swapped arguments would show.
TEST(CharNormTable, NacoSchemesDecideAtSignAndDelimiter) {
  EXPECT_EQ(Form(0x0040, true), "@");
  EXPECT_EQ(Form(0x0040, false, true), " ");
  EXPECT_EQ(Form(0x001F), "");
  EXPECT_EQ(Form(0x001F, true, false), "");
  EXPECT_EQ(Form(0x001F, false, true), "\x1F");
  for (const std::uint32_t control : {0x00u, 0x1Bu, 0x1Du, 0x1Eu, 0x7Fu}) {
    SCOPED_TRACE(control);
    EXPECT_EQ(Form(control, true, true), "");
  }
}

TEST(CharNormTable, UnlistedAndMalformedGiveNothing) {
  EXPECT_EQ(ComparisonForm("", 0, CategoryOfKey(0), false, false), "");
  // A lone continuation octet is its own key, 0x80; Form would encode U+0080 as C2 80 instead.
  EXPECT_EQ(ComparisonForm("\x80", 0x80, CategoryOfKey(0x80), false, false), "");
  EXPECT_EQ(ComparisonForm("\xFF", 0xFF, CategoryOfKey(0xFF), false, false), "");
  EXPECT_EQ(Form(0x10000), "");
  EXPECT_EQ(Form(0x0220), "");
  // The category is taken from the caller: "x" handed in as "Cn" gives nothing.
  EXPECT_EQ(ComparisonForm("x", 0x78, "Cn", false, false), "");
}

// 368 lower-case letters have a row; the others drop out.
TEST(CharNormTable, LowerCaseRows) {
  int kept = 0;
  for (std::uint32_t cp = 0; cp < 0x10000; ++cp) {
    if (CategoryOfKey(Key(cp)) == "Ll") kept += !Form(cp).empty();
  }
  EXPECT_EQ(kept, 368);
}

}  // namespace
}  // namespace quillmend::charset
