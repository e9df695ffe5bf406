/*
 * Pins how case changes treat MARC field text: as a whole, in its first word, and in title and
 * sentence case. The functions take the text with a character-set choice and return the result, so
 * the tests need no record and no order of calls.
 */
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "marc/text/text_rules_internal.h"
#include "marc/text/text_test_util.h"

namespace quillmend::marc::text_rules {
namespace {

using testing::D;
using testing::ShowExact;

struct CaseRow {
  std::string_view in;
  bool utf8;
  std::string want;
};

TEST(CaseRules, WholeTextKeepsSubfieldCodes) {
  EXPECT_EQ(SafeUCase(D("‡aoeuvres ‡xcritique"), true), D("‡aOEUVRES ‡xCRITIQUE"));
  EXPECT_EQ(SafeLCase(D("‡aABC"), true), D("‡aabc"));
  EXPECT_EQ(SafeUCase("\xC3\xA9t\xC3\xA9", true), "\xC3\x89T\xC3\x89");
  EXPECT_EQ(SafeLCase("\xC3\x89T\xC3\x89", true), "\xC3\xA9t\xC3\xA9");
  // MARC-8: the special small letters stay small in SafeUCase.
  EXPECT_EQ(ShowExact(SafeUCase("abc\xB2", false)), ShowExact("ABC\xB2"));
  // Lowering does reach the special letters, 0xA2 to 0xB2, so in MARC-8 raising a lowered text
  // need not give back the original.
  EXPECT_EQ(ShowExact(SafeLCase("\xA2Z", false)), ShowExact("\xB2z"));
  EXPECT_EQ(SafeUCase(D("‡a"), false), D("‡a"));
  EXPECT_EQ(SafeUCase(D("x‡"), true), D("X‡"));
  EXPECT_EQ(SafeUCase("", true), "");
}

TEST(CaseRules, FirstWord) {
  // Marks ahead of the word are passed over, but a leading digit ends the search, so "1st ed."
  // stays as it is. A hyphen is passed over in UTF-8 and ends the search in MARC-8.
  const CaseRow upper[] = {
      {"‡a\"the end\"", true, D("‡a\"The end\"")},
      {"‡6880-01‡aabc", true, D("‡6880-01‡aAbc")},
      {"1st ed.", true, "1st ed."},
      {"Smith, john", true, "Smith, john"},
      {"-abc", true, "-Abc"},
      {"-abc", false, "-abc"},
      {"$1 off", false, "$1 off"},
      {"(abc)", false, "(Abc)"},
      {"\xB5sop", false, "\xA5sop"},
      {"\xC3\xA9t\xC3\xA9", true, "\xC3\x89t\xC3\xA9"},
      {"‡6", true, D("‡6")},
      {"", true, ""},
  };
  for (const auto& c : upper) {
    SCOPED_TRACE(ShowExact(D(c.in)));
    EXPECT_EQ(ShowExact(UCaseFirstWord(D(c.in), false, c.utf8)), ShowExact(c.want));
  }
  // With the second argument true, letters after a hyphen rise too, but only in UTF-8 and not in
  // the next subfield.
  EXPECT_EQ(UCaseFirstWord(D("jean-paul ‡bmarie-claire"), true, true), D("Jean-Paul ‡bmarie-claire"));
  EXPECT_EQ(UCaseFirstWord("jean-paul", true, false), "Jean-paul");

  const CaseRow lower[] = {
      {"‡aThe end", true, D("‡athe end")},
      {"the End", true, "the End"},
      {"‡6880-01‡aAbc", true, D("‡6880-01‡aAbc")},  // no linkage rule here
      {"\xA5sop", false, "\xB5sop"},
      {"9A", false, "9A"},
  };
  for (const auto& c : lower) {
    SCOPED_TRACE(ShowExact(D(c.in)));
    EXPECT_EQ(ShowExact(LCaseFirstWord(D(c.in), c.utf8)), ShowExact(c.want));
  }
}

TEST(CaseRules, TitleCase) {
  const TextMode utf8;
  // Listed words, in capitals between asterisks, are lowered even at the start; an empty list
  // leaves the text alone.
  EXPECT_EQ(SafeTitleCase("THE HISTORY OF ROME", "*THE* *OF*", utf8), "the History of Rome");
  EXPECT_EQ(SafeTitleCase("THE HISTORY OF ROME", "", utf8), "THE HISTORY OF ROME");
  EXPECT_EQ(SafeTitleCase("l'histoire de france", "*DE*", utf8), "L'Histoire de France");
  EXPECT_EQ(SafeTitleCase(D("‡aTHE WAR ‡bOF ROME"), "*OF*", utf8), D("‡aThe War‡bof Rome"));
  EXPECT_EQ(SafeTitleCase(" A  B ", "*X*", utf8), " A  B ");
  // A case change that alters the octet count keeps the next word intact.
  EXPECT_EQ(SafeTitleCase("\xC4\xB1" "b cd", "*X*", utf8), "Ib Cd");  // dotless i: 2 octets to 1
}

TEST(CaseRules, SentenceCase) {
  EXPECT_EQ(SafeSentenceCase("FIRST PART. SECOND PART.", true), "First part. Second part.");
  EXPECT_EQ(SafeSentenceCase(" FIRST PART. SECOND PART.", true), " First part. Second part.");
  // Two blanks after a full stop become one, while the blank at the end stays.
  EXPECT_EQ(SafeSentenceCase("A.  B ", false), "A. B ");
  EXPECT_EQ(SafeSentenceCase("", true), "");
}

}  // namespace
}  // namespace quillmend::marc::text_rules
