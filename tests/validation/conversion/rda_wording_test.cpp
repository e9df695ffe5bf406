/*
 * Pins how the abbreviations of a 300 field are spelled out in RDA wording, from the word tables
 * up to whole fields. ConvertSubfield300ToRda handles one subfield, ConvertAbbreviations300ToRda a
 * complete field with its delimiters, and the static helpers deal with bracketed counts and
 * parentheses. Words that cannot be accounted for go to a change list or a log, depending on the
 * RdaFindings value passed in. The converter keeps its list from call to call, so tests compare
 * counts before and after.
 */
#include "validation/conversion/rda_wording.h"

#include <iterator>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "common/context.h"
#include "marc/record_test_util.h"
#include "marc/utf8_marc_record.h"
#include "validation/generated/rda_wording_data.h"

namespace quillmend::validation {
namespace {

using marc::testing::Dollars;

class RdaWording : public ::testing::Test {
 protected:
  void SetUp() override {
    record_.CharacterSetOut("U");
    record_.MarcRecordIn(marc::testing::BuildRecord({"001 1", "245 10 $aTitle"}));
  }
  // The three bytes are the UTF-8 form of the script small l (U+2113). This call expects it from
  // the caller, whereas the whole-field call below fills its script_l argument itself.
  std::string Subfield(std::string_view code, std::string_view text, bool pagination = true, bool merge = false) {
    return rda_.ConvertSubfield300ToRda(code, text, record_, RdaFindings::kChangeList, "\xE2\x84\x93", "", pagination,
                                        merge);
  }
  std::string Field(std::string_view text, RdaFindings findings = RdaFindings::kChangeList) {
    std::string script_l;
    return rda_.ConvertAbbreviations300ToRda("eng", "", Dollars(text), record_, findings, script_l, "", true, false);
  }
  // Members are built in the order they are declared, and the record takes the context in its
  // constructor, so the context has to come first.
  Context context_;
  marc::Utf8MarcRecordClass record_{context_};
  RdaAbbreviations1 rda_;
};

TEST(RdaWordingTables, HoldTheirCountsAndTheWordsInOrder) {
  EXPECT_EQ(std::size(rda::kRdaWholeForms), 7U);
  EXPECT_EQ(std::size(rda::kRdaPhrases), 32U);
  EXPECT_EQ(std::size(rda::kRdaWords), 368U);
  for (std::size_t i = 1; i < std::size(rda::kRdaWords); ++i) {
    // The comparison is strict, so a repeated key fails just like one out of order.
    EXPECT_LT(rda::kRdaWords[i - 1].key, rda::kRdaWords[i].key) << rda::kRdaWords[i].key;
  }
}

TEST_F(RdaWording, SpellsOutTheAbbreviationsOfOneSubfield) {
  struct Row {
    const char* code;
    const char* in;
    const char* out;
  };
  // The count before a word sets its number: "1 v." gives "volume" and "3 v." gives "volumes",
  // while a bare "v." is plural and a bare "p." singular. The subfield code matters as well: "pt."
  // is "partially" in $b but "1 pt." is "1 part" in $a, and "ed." is spelled out in $e only.
  // "xiip." is merely split into "xii p.", and "xii, [2] p." goes through both the spelling out
  // and the bracket rule.
  const Row rows[] = {
      {"a", "24 cm.", "24 cm."},
      {"c", "33 1/3 rpm.", "33 1/3 rpm."},
      {"b", "Kolor.", "Kolor."},
      {"b", "col. ill.", "color illustrations."},
      {"b", "1 col. ill.", "1 color illustration."},
      {"a", "v.", "volumes."},
      {"a", "1 v.", "1 volume."},
      {"a", "3 v.", "3 volumes."},
      {"a", "p.", "page."},
      {"a", "300 p.", "300 pages."},
      {"a", "300 p., ill.", "300 pages, illustrations."},
      {"b", "1 ill.", "1 illustration."},
      {"a", "300 p., 1 l. of plates", "300 pages, 1 leaf of plates"},
      {"a", "p. 5-10", "pages 5-10"},
      {"a", "xiip.", "xii p."},
      {"a", "300 p. ;", "300 pages ;"},
      {"a", "300 p. =", "300 pages ="},
      {"b", "ill.", "illustrations."},
      {"c", ": 24 cm.", "24 cm."},
      {"e", "ed.", "edition."},
      {"b", "ed.", "ed."},
      {"a", "1 pt.", "1 part."},
      {"b", "pt.", "partially."},
      {"b", "hours.", "hr."},
      {"b", "sec.", "sec."},
      {"b", "ill. (some col.)", "illustrations (some color)"},
      {"b", "ill. (some co.)", "illustrations (some color)"},
      {"b", "B&W", "black and white"},
      {"a", "N.P.", "1 volume (unpaged)."},
      {"a", "n. p.", "1 volume (unpaged)."},
      {"a", "1 p.l., 300 p.", "1 preliminary leaf, 300 pages."},
      {"a", "2 s.", "2 sides."},
      {"a", "1 page of music", "1 score (1 page)"},
      {"a", "xii, [2] p.", "xii pages, 2 unnumbered pages."},
      {"7", " 300 p. ", "300 p."},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(std::string(r.code) + " " + r.in);
    EXPECT_EQ(Subfield(r.code, r.in), r.out);
  }
}

TEST_F(RdaWording, NotesWhatItCannotAccountFor) {
  struct Row {
    const char* code;
    const char* in;
    const char* message;  // "" for none
  };
  // Case and context decide what is noted. "xiip." passes silently but "XIIp." does not, and
  // "foo." is noted in $b while "300 foo." in $a is not. A semicolon at the end is accepted; text
  // after it is reported with the whole string.
  const Row rows[] = {
      {"b", "foo.", "unrecognized abbreviation: foo."},
      {"a", "XIIp.", "unrecognized abbreviation: XIIp."},
      {"a", "S.", "unrecognized abbreviation: S."},
      {"a", "300 foo.", ""},
      {"a", "xiip.", ""},
      {"a", "300 p. ;", ""},
      {"a", "300 p. ; 24 cm.", "text follows semicolon: 300 p. ; 24 cm."},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.in);
    // Findings from earlier rows stay in the list, so only the growth since this point belongs to
    // the row.
    const auto before = rda_.RdaChangeCount();
    Subfield(r.code, r.in);
    if (*r.message == '\0') {
      EXPECT_EQ(rda_.RdaChangeCount(), before);
    } else {
      // This has to be an assertion, because back() on an empty list is undefined.
      ASSERT_EQ(rda_.RdaChangeCount(), before + 1);
      EXPECT_EQ(rda_.RdaChangeList().back().Message, r.message);
    }
  }
  // A word that is noted is also left standing as it was.
  EXPECT_EQ(Subfield("a", "S."), "S.");
}

TEST_F(RdaWording, WritesFindingsToALogFile) {
  std::ostringstream log;
  std::string script_l;
  rda_.ConvertAbbreviations300ToRda("eng", "b", "foo.", record_, RdaFindings::kLogFile, script_l, "rec7", true, false,
                                    &log);
  // One line per finding, with tabs between the parts and CR LF at the end. The fourth part is the
  // word as hex bytes: f is 66, o is 6F and the full stop 2E. With the log chosen, the change list
  // must stay empty.
  EXPECT_EQ(log.str(), "rec7\tUNREC\tfoo.\t666F6F2E\tfoo.\r\n");
  EXPECT_EQ(script_l, "\xE2\x84\x93");
  EXPECT_EQ(rda_.RdaChangeCount(), 0);
}

TEST_F(RdaWording, ConvertsAWholeFieldAndRecodesItsSubfields) {
  // A single $a is cut at its punctuation: " :" opens the $b and " ;" the $c, with the mark left
  // at the end of the subfield before it. A "+" opens an $e after "28 cm." but not after "28 mm.",
  // and "1 facsimile : col." stays whole.
  EXPECT_EQ(Field("$axii, 300 p. : ill. ; 24 cm."), Dollars("$axii, 300 pages :$billustrations ;$c24 cm."));
  EXPECT_EQ(rda_.RdaChangeCount(), 0);
  EXPECT_EQ(Field("$a300 p. ;$c28 cm. + 1 map"), Dollars("$a300 pages ;$c28 cm. +$e1 map"));
  EXPECT_EQ(Field("$a300 p. ;$c28 mm. + 1 map"), Dollars("$a300 pages ;$c28 mm. + 1 map"));
  EXPECT_EQ(Field("$a1 facsimile : col."), Dollars("$a1 facsimile : color."));
  // Without the change list nothing is re-coded.
  EXPECT_EQ(Field("$axii, 300 p. : ill. ; 24 cm.", RdaFindings::kNone),
            Dollars("$axii, 300 pages : illustrations ; 24 cm."));
}

TEST_F(RdaWording, WholeFieldsKeepDigitsEmptySubfieldsAndTheirLanguage) {
  std::string script_l;
  // Only the language differs from a field that would be converted, so the unchanged text shows
  // that the language alone stops the conversion.
  EXPECT_EQ(rda_.ConvertAbbreviations300ToRda("fre", "", Dollars("$a300 p."), record_, RdaFindings::kNone, script_l,
                                              "", true, false),
            Dollars("$a300 p."));
  // The empty $b disappears, and the $3 keeps its "v. 1 p." although the same words would be
  // spelled out in the $a.
  EXPECT_EQ(Field("$a300 p.$b$3v. 1 p."), Dollars("$a300 pages.$3v. 1 p."));
  // The leader's 18 is "a": no full stop is added after the $a.
  EXPECT_EQ(Field("$a300 pages$bill."), Dollars("$a300 pages$billustrations."));
  // The leader stays changed for the rest of the test, so the check that depends on the "a" has to
  // come before this line.
  record_.ChangeLeaderValue(18, " ");
  EXPECT_EQ(Field("$a300 pages$bill."), Dollars("$a300 pages.$billustrations."));
  EXPECT_EQ(Field("lead $a300 p."), Dollars("lead $a300 pages."));
}

TEST_F(RdaWording, WordsBracketedCountsAsUnnumbered) {
  struct Row {
    const char* in;
    const char* out;
  };
  // A bracketed count takes the noun that follows, and an unbracketed count before it that lacks
  // one is given "pages": "xii, 300, [2] pages" becomes "xii, 300 pages, 2 unnumbered pages".
  // "[1]" takes the singular. Text already saying "unnumbered" is not given the word twice. Roman
  // numerals in brackets, music, illustrations and parentheses after a volume count are left
  // alone, but a text wholly in parentheses is converted.
  const Row rows[] = {
      {"xii, [2] pages", "xii pages, 2 unnumbered pages"},
      {"[8], 300 pages", "8 unnumbered pages, 300 pages"},
      {"[1], 300 pages", "1 unnumbered page, 300 pages"},
      {"xii, 300, [2] pages", "xii, 300 pages, 2 unnumbered pages"},
      {"300 pages, [2] leaves of plates", "300 pages, 2 unnumbered leaves of plates"},
      {"[2] unnumbered pages", "2 unnumbered pages"},
      {"[2] folded leaves", "2 unnumbered folded leaves"},
      {"[xii] pages", "[xii] pages"},
      {"2 volumes (xii, [2] pages)", "2 volumes (xii, [2] pages)"},
      {"(xii, [2] pages)", "(xii pages, 2 unnumbered pages)"},
      {"ill. [2] pages", "ill. [2] pages"},
      {"[2] pages of music", "[2] pages of music"},
      {"unpaged [2]", "unpaged [2]"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.in);
    EXPECT_EQ(RdaAbbreviations1::ConvertBracketedPagination("a", r.in, record_, true, false), r.out);
  }
  // The same text stays as it is in a $b, and below in an $a when the pagination switch is off.
  EXPECT_EQ(RdaAbbreviations1::ConvertBracketedPagination("b", "xii, [2] pages", record_, true, false),
            "xii, [2] pages");
  EXPECT_EQ(RdaAbbreviations1::ConvertBracketedPagination("a", "xii, [2] pages", record_, false, false),
            "xii, [2] pages");
}

TEST_F(RdaWording, MergesRunsOfUnnumberedCountsWhenAsked) {
  // Merging drops the noun of the earlier count and leaves the last one to speak for both. Without
  // it, only the spacing is tidied, as the last case shows.
  EXPECT_EQ(RdaAbbreviations1::TidyUnnumberedWording("1 unnumbered leaf, 2 unnumbered leaves", true),
            "1, 2 unnumbered leaves");
  EXPECT_EQ(RdaAbbreviations1::TidyUnnumberedWording("2 unnumbered pages, 3 unnumbered pages", true),
            "2, 3 unnumbered pages");
  EXPECT_EQ(RdaAbbreviations1::TidyUnnumberedWording("1  unnumbered leaf , 2 unnumbered leaves", false),
            "1 unnumbered leaf, 2 unnumbered leaves");
}

TEST(RdaParentheses, TellsAPositionInsideThem) {
  // Counting from zero, 13 is the "i" of "ill." and 7 is the "c" of "col.", in each case the start
  // of the word after the colon.
  EXPECT_FALSE(RdaAbbreviations1::NotInsideParentheses("(some col. : ill.)", 13));
  EXPECT_TRUE(RdaAbbreviations1::NotInsideParentheses("ill. : col.", 7));
}

}  // namespace
}  // namespace quillmend::validation
