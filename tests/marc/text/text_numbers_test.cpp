/*
 * Tests the handling of standard numbers: the search form chosen by tag, the check character, and
 * conversion between ten-digit and thirteen-digit ISBNs. The functions are called on plain text,
 * with no record and no state shared between calls.
 */
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "marc/text/text_forms_internal.h"
#include "marc/text/text_test_util.h"

namespace quillmend::marc::text_forms {
namespace {

using testing::ShowExact;

// Hyphens close up in 020 and 010, but in 022 a run of them becomes one blank. 035 loses a leading
// bracketed prefix and the blanks after it, unless the bracket is not closed, and its inner blanks
// stay. The last two tags are only trimmed, so "abc" keeps its small letters.
TEST(StandardNumbers, SearchFormFollowsTheTag) {
  struct Case { std::string_view tag; std::string_view text; std::string_view want; };
  const Case cases[] = {
      {"020", "0-306-40615-2 (pbk.)", "0306406152 PBK"},
      {"020", "  0306406152   (v. 1)  ", "0306406152 V 1"},
      {"010", "   ", ""},
      {"010", "  sn 85-123  ", "SN 85123"},
      {"022", "1234-5678", "1234 5678"},
      {"022", "-1234-5678-", "1234 5678"},
      {"022", "1234--5678 (print)", "1234 5678 PRINT"},
      {"035", "(OCoLC)ocm12345678", "OCM12345678"},
      {"035", "(OCoLC) 12345", "12345"},
      {"035", "(OCoLC 123", "(OCOLC 123"},
      {"035", "ocm  1 2", "OCM  1 2"},
      {"024", "  abc ", "abc"},
      {"20", "abc", "abc"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.tag) + " " + std::string(c.text));
    EXPECT_EQ(ShowExact(NormalizeStandardNumber(c.tag, c.text, true)), ShowExact(c.want));
  }
}

TEST(StandardNumbers, LettersOutsideAsciiLeaveTheNumberInEitherMode) {
  // U+00E9 upper-cases to U+00C9 in UTF-8 mode, and the filter drops both.
  EXPECT_EQ(NormalizeStandardNumber("020", "12\xC3\xA9" "3", true), "123");
  EXPECT_EQ(NormalizeStandardNumber("020", "12\xE2" "3", false), "123");
  // The 035 rule keeps them: upper case in UTF-8 mode, untouched otherwise.
  EXPECT_EQ(NormalizeStandardNumber("035", "(X)\xC3\xA9t", true), "\xC3\x89T");
  EXPECT_EQ(NormalizeStandardNumber("035", "(X)\xC3\xA9t", false), "\xC3\xA9T");
}

// ISBN-10 weights fall from 10 to 1 and the sum must divide by 11: 0306406152 gives 132. X stands
// for 10, so it cannot end a thirteen-digit number, whose check is modulo 10. Hyphens are skipped,
// but a trailing blank fails.
TEST(StandardNumbers, CheckCharacterOfEachKind) {
  struct Case { std::string_view number; bool want; };
  const Case cases[] = {
      {"0-306-40615-2", true},      {"978-0-306-40615-7", true}, {"0317-8471", true},
      {"M-060-11561-5", true},      {"0-306-40615-3", false},    {"0306406152 ", false},
      {"030640615x", false},        {"080442957X", true},        {"080442957x", true},
      {"978-0-306-40615-X", false}, {"979-0-060-11561-5", true}, {"03064061A2", false},
      {"0317-847X", false},         {"2434-561X", true},         {"", false},
      {"12345", false},             {"M-060-11561-4", false},    {"0317-847?", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.number));
    EXPECT_EQ(CheckISXN(c.number, true), c.want);
  }
}

// Nine digits get a zero in front: 030640615 becomes 0030640615, its last digit is dropped as the
// check, and 978003064061 has the weighted sum 78, hence check digit 2. Input that cannot be
// converted comes back unchanged, hyphens included.
TEST(StandardNumbers, IsbnConversionsKeepTheQualifier) {
  struct Case { std::string_view in; std::string_view to10; std::string_view to13; };
  const Case cases[] = {
      {"978-0-306-40615-7", "0306406152", "9780306406157"},
      {"9780306406157 (pbk.)", "0306406152 (pbk.)", "9780306406157 (pbk.)"},
      {"979-10-90636-07-1", "979-10-90636-07-1", "9791090636071"},
      {"0-306-40615-2", "0-306-40615-2", "9780306406157"},
      {"030640615", "030640615", "9780030640612"},
      {"12345", "12345", "12345"},
      {"030640615x", "030640615x", "9780030640612x"},
      {"0-8044-2957-X (v. 2)", "0-8044-2957-X (v. 2)", "9780804429573 (v. 2)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.in));
    EXPECT_EQ(ConvertISBN13To10(c.in), c.to10);
    EXPECT_EQ(ConvertISBN10To13(c.in), c.to13);
  }
  // Nine digits whose weighted sum is divisible by 11: the check value 11
  // is written 0.
  EXPECT_EQ(ConvertISBN13To10("9780000000002"), "0000000000");
  // The weighted sum of 080442957 is 199, which leaves 1 modulo 11, so the check value is 10,
  // written X.
  EXPECT_EQ(ConvertISBN13To10("9780804429573"), "080442957X");
}

}  // namespace
}  // namespace quillmend::marc::text_forms
