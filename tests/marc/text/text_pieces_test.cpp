/*
 * Tests the helpers that take field text apart or judge it: linkage subfields, the full stop at
 * the end of a field, reproduction data in fixed and subfield form, and call numbers. Most are
 * free functions that get what they need as arguments, including callbacks for the texts of other
 * fields and for normalization, so they run without a record. One test goes through
 * Utf8MarcRecordClass, to check that the member reads the record's fields and leaves its cursor in
 * place.
 */
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "charset/utf8_char_class.h"
#include "marc/text/text_forms_internal.h"
#include "marc/utf8_marc_record.h"
#include "marc/record_test_util.h"

namespace quillmend::marc::text_forms {
namespace {

using testing::Show;

// "$" stands for the subfield delimiter.
std::string D(std::string_view s) { return testing::Dollars(s); }
using testing::Show;

// The occurrence number is padded to two digits, "1" to "01", and is "00" when there is none;
// three digits stay as they are. The suffix comes back with a slash even if the input had a blank
// there, as in "245-1 r".
TEST(LinkagePieces, SplitsTagOccurrenceAndSuffix) {
  struct Case { std::string_view in, tag, sequence, suffix; };
  const Case cases[] = {
      {"880-01/(3/r", "880", "01", "/(3/r"}, {"245-1 r", "245", "01", "/r"},
      {"100", "100", "00", ""},              {"650-123", "650", "123", ""},
      {"88", "88", "00", ""},                {"", "", "00", ""},
      {"700-05  ", "700", "05", ""},         {"880xx7/r", "880", "07", "/r"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.in));
    std::string tag, sequence, suffix;
    IdentifySubfield6Pieces(c.in, tag, sequence, suffix);
    EXPECT_EQ(tag, c.tag);
    EXPECT_EQ(sequence, c.sequence);
    EXPECT_EQ(suffix, c.suffix);
  }
}

// In these rows 1 covers both a text with no full stop at its end and a stop that belongs to an
// initial or abbreviation, 2 is given after a date, and 3 is left for a lone "A.". A closing
// quotation mark after the stop is looked past.
TEST(TerminalFullStop, JudgedByTheWordAndTheListInBothModes) {
  struct Case { std::string text; int want; };
  const Case cases[] = {
      {"Smith, J.", 1},  {"Smith, John, 1900-1980.", 2}, {"Jones & Co.", 1}, {"Title", 1},
      {"The U.S.A.", 1}, {"A.", 3},                       {"Essays, etc.\"", 1},
      {D("$aSmith$dca. 1900-1980."), 2},                  {D("Title $aJr."), 1},
      {"Title'x", 1},    {"\"\"", 1},
  };
  charset::Utf8CharClass chars;
  const auto no_fields = [] { return std::vector<std::string>{}; };
  for (const bool utf8 : {true, false}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(Show(c.text) + (utf8 ? " utf8" : " bytes"));
      EXPECT_EQ(IsTheFullStopAtTheEndProbablyIntegral(c.text, utf8, chars, no_fields), c.want);
    }
  }
  // A capital outside ASCII counts as an initial only where characters are read.
  EXPECT_EQ(IsTheFullStopAtTheEndProbablyIntegral("Dvo\xC5\x99\xC3\xA1k, \xC3\x89.", true, chars, no_fields), 1);
  // In byte mode the two bytes of the capital are not one letter, so the initial is not recognized
  // and the result is 3.
  EXPECT_EQ(IsTheFullStopAtTheEndProbablyIntegral("Smith, \xC3\x89.", false, chars, no_fields), 3);
}

// The word is looked for in capitals and the supplied texts are not folded: "CATS:" turns the 3
// into 2, "Cats:" does not.
TEST(TerminalFullStop, OtherFieldsShowTheWordFollowedByPunctuation) {
  charset::Utf8CharClass chars;
  // The inner lambda holds its own copy of the texts, so it stays valid after with returns.
  auto with = [](std::vector<std::string> texts) { return [texts] { return texts; }; };
  EXPECT_EQ(IsTheFullStopAtTheEndProbablyIntegral("Cats.", true, chars, with({D("$aCATS: a history")})), 2);
  EXPECT_EQ(IsTheFullStopAtTheEndProbablyIntegral("Cats.", true, chars, with({D("$aCats: a history")})), 3);
  // The character after the word counts only when it is not the field's last.
  EXPECT_EQ(IsTheFullStopAtTheEndProbablyIntegral("Cats.", true, chars, with({D("$aCATS:")})), 3);
  // Only the first occurrence in each field is looked at.
  EXPECT_EQ(IsTheFullStopAtTheEndProbablyIntegral("Cats.", true, chars, with({"CATSX CATS: x", "CATS, y"})), 2);
}

// A delimiter after CATS is no punctuation, so the first call gives 3. The field under the cursor
// is searched too: once 650 reads "CATS: a history" the result is 2, and after its deletion 3
// again.
TEST(TerminalFullStop, RecordMemberReadsUndeletedFieldsAndKeepsTheCursor) {
  Utf8MarcRecordClass r;
  r.MarcRecordIn(testing::BuildRecord({"245 10 $aFeline life.", "650  0 $aCATS$xHistory"}));
  ASSERT_TRUE(r.FldFindFirst("245"));
  const int before = r.FldPointer();
  EXPECT_EQ(r.IsTheFullStopAtTheEndProbablyIntegral("Cats."), 3);
  r.FldFindFirst("650");
  r.FldText(testing::Dollars("$aCATS: a history"));
  EXPECT_EQ(r.IsTheFullStopAtTheEndProbablyIntegral("Cats."), 2);
  r.FldDelete();
  EXPECT_EQ(r.IsTheFullStopAtTheEndProbablyIntegral("Cats."), 3);
  r.FldPointer(before);
  EXPECT_EQ(r.IsTheFullStopAtTheEndProbablyIntegral("Cats."), 3);
  EXPECT_EQ(r.FldPointer(), before);
}

// Positions are fixed: 0 for $a, 1-4 for $b, 5-8 for $c, 9-11 for $d, then one each for $e, $f and
// $g. A blank part is left out and reading goes on, but text too short for a part ends it: "s19"
// yields only $as. In "s1975197nyu" the second date is therefore "197n", and "yu" is too short for
// a place.
TEST(ReproductionData, FixedDataToSubfields) {
  struct Case { std::string in, want; };
  const Case cases[] = {
      {D("$7s1975    nyuuuu"), D("$as$b1975$dnyu$eu$fu$gu")},
      {"s19", D("$as")},
      {"", ""},
      {D("$7"), ""},
      {"s1975    ny", D("$as$b1975")},  // too short for the place: stops there
      {"s1975197nyu", D("$as$b1975$c197n")},
      {"s19751980ny uuu", D("$as$b1975$c1980$eu$fu$gu")},
      {D("$7s1975    nyuuuu   "), D("$as$b1975$dnyu$eu$fu$gu")},
      {" 1975", D("$b1975")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(Show(c.in));
    EXPECT_EQ(Show(Convert533Sfd7To539(c.in)), Show(c.want));
  }
}

// The result has 15 characters in each row, with blanks for absent subfields. A short value is
// filled with "|", as "19" becomes "19||", and a long one is cut, "19751" to "1975". A repeated $a
// replaces the earlier one.
TEST(ReproductionData, SubfieldsToFixedData) {
  struct Case { std::string in, want; };
  const Case cases[] = {
      {D("$as$b1975$dnyu"), "s1975    nyu   "},
      {D("$b19"), " 19||          "},
      {D("$as$gu$g"), "s             u"},
      {D("$as$g$eu"), "s           u |"},
      {"m", "m              "},
      {D("$as$ad$x123$b19751"), "d1975          "},
      {"", "               "},
      {D("$"), "               "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(Show(c.in));
    EXPECT_EQ(Show(Convert539To533Sfd7(c.in)), Show(c.want));
  }
}

std::string Norm(std::string_view s) {
  // Enough of the comparison form for these fields: ASCII upper case,
  // punctuation to blanks, blanks squeezed and trimmed.
  std::string out;
  for (char c : s) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (c == '.' || c == '-' || c == ',') c = ' ';
    // Punctuation is already a blank here, so "..." comes out empty, which the "$h..." row relies
    // on.
    if (c == ' ' && (out.empty() || out.back() == ' ')) continue;
    out.push_back(c);
  }
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

// A call number needs text in $h or $i that survives normalization; $a alone does not count. On
// the site database, matched without regard to case, placeholders such as "On order" are refused
// when the first indicator is 8, blank or absent, but accepted when it is 0.
TEST(CallNumberTest, SubfieldsIndicatorAndSiteRule) {
  struct Case { std::string_view ind; std::string field; std::string_view tnp; bool want; };
  const Case cases[] = {
      {"0 ", D("$aMain$hQA76.73"), "other", true},
      {"8 ", D("$hOn order"), "other", true},
      {"8 ", D("$hOn order"), "sitedb", false},
      {"  ", D("$hApproval plan"), "SITEDB", false},
      {"", D("$hIn process"), "sitedb", false},
      {"8 ", D("$h12-3456"), "sitedb", true},
      {"0 ", D("$hOn order"), "sitedb", true},
      {"8 ", D("$h$iX 1"), "sitedb", true},
      {"8 ", D("$aMain"), "sitedb", false},
      {"8 ", D("$h..."), "other", false},
      {"8 ", D("$hYankee"), "sitedb", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(Show(c.field) + " / " + std::string(c.tnp));
    EXPECT_EQ(TestForCallNumber(c.ind, c.field, c.tnp, "SITEDB", Norm), c.want);
  }
  // Without a configured site database no placeholder rule applies.
  EXPECT_TRUE(TestForCallNumber("8 ", D("$hOn order"), "", "", Norm));
}

TEST(CallNumberPieces, LettersThenNumbers) {
  charset::Utf8CharClass chars;
  struct LetterCase { std::string in, letters, left; bool flag; };
  const LetterCase letter_cases[] = {
      {"QA76", "QA", "76", false}, {"E/1", "E", "1", true},   {"A B1", "AB", "1", false},
      {"X.5", "X ", "5", false},   {"X/Y2", "X  Y", "2", false}, {"Q-1", "Q", "1", false},
      {"\xC3\x89X9", "EX", "9", false},
  };
  for (const auto& c : letter_cases) {
    SCOPED_TRACE(c.in);
    std::string text = c.in, letters;
    // Starts as true so that the call has to clear it; of these rows only "E/1", with a slash
    // right before the number, wants it set.
    bool flag = true;
    ExtractCallNumberLetters(text, letters, flag, chars);
    EXPECT_EQ(letters, c.letters);
    EXPECT_EQ(text, c.left);
    EXPECT_EQ(flag, c.flag);
  }
  struct NumberCase { std::string in; bool wide, closing; std::string piece, left, pending; };
  // The first number is right-aligned in 4 places, or 5 if wide, and the next in 6, so "76.73"
  // gives "  76" and "    73"; closing adds a blank. Blanks sort before digits, which keeps 9
  // ahead of 76. pending holds the digits of the last number and is empty when a separator came
  // after it with no digits, as in "12. B6".
  const NumberCase number_cases[] = {
      {"76.73", false, false, "  76    73", "", "73"},
      {"76.73", true, true, "   76    73 ", "", "73"},
      {"12.5 B6", false, false, "  12     5", "B6", "5"},
      {"12. B6", false, false, "  12 ", " B6", ""},
      {"12A", false, false, "  12", "A", "12"},
      {"1-2", false, false, "   1     2", "", "2"},
      {"3/", false, false, "   3 ", "", ""},
  };
  for (const auto& c : number_cases) {
    SCOPED_TRACE(c.in);
    std::string text = c.in, piece, pending;
    ExtractCallNumberNumbers(text, piece, c.wide, c.closing, pending, chars);
    EXPECT_EQ(Show(piece), Show(c.piece));
    EXPECT_EQ(text, c.left);
    EXPECT_EQ(pending, c.pending);
  }
}

}  // namespace
}  // namespace quillmend::marc::text_forms
