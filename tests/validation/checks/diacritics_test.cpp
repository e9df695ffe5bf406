/*
 * Tests how diacritics.cfg is read and how the combining marks of a record are judged by it, in
 * UTF-8 and in MARC-8. A test sets the character set, has the table read, takes in a record, runs
 * the check and compares the messages. That order matters, because the table is kept only in the
 * forms of the character set in force when it is read. The two encodings need separate cases: a
 * mark follows its base letter in UTF-8 and precedes it in MARC-8.
 */
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "validation/check_test_util.h"

namespace quillmend::validation {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using run_testing::BuildRecord;
using run_testing::Errors;
using run_testing::Validator;
using C = OrvikCheckAccess;

// The leaders differ only in position 09, where a means UTF-8 and a blank means MARC-8.
constexpr std::string_view kUtf8Leader = "00000nam a2200000 a 4500";
constexpr std::string_view kMarc8Leader = "00000nam  2200000 a 4500";

// A small table: plain marks, the ligature halves, a mark whose bases are
// pairs, and one stack.
constexpr std::string_view kTable =
    "# test table\n"
    "[Single diacritics]\n"
    "acute\t&HE2\t&H0301\ta e i o u\n"
    "grave\t&HE1\t\t&H0300\t\ta e\n"
    "macron\t&HE5\t&H0304\ta o\n"
    "ligature\t&HEB/&HEC\t&HFE20/&HFE21\tts\n"
    "underline\t&HF5\t&H0333\tk kh\n"
    "[Double diacritics]\n"
    "macron+acute\t&HE5/&HE2\t&H0304/&H0301\to\n";

// A validator in `charset` ("U" or "M") with the table read and a 245 of
// `text` taken in.
void Load(Validator& v, std::string_view charset, std::string_view table, std::string_view text) {
  // The character set has to be set before the rules are loaded, or the table would be kept in the
  // forms of the other encoding and no mark in the text would match it.
  v->CharacterSetOut(charset);
  v.Write("diacritics.cfg", table);
  v.LoadRules("");
  // The leader follows the same setting, so that the record declares the encoding its text is
  // written in.
  v->MarcRecordIn(BuildRecord({"001 1", "245 10 " + std::string(text)}, charset == "U" ? kUtf8Leader : kMarc8Leader));
}

// The columns are the name, the MARC-8 form, the Unicode form and the bases, with numbers in
// hexadecimal after &H. A form in two halves makes two entries, so the four single lines give
// five. The heading "[double]" does not open the second section, which is why the line after it
// still counts as single.
TEST(DiacriticsTable, ReadsEachEncodingsFormsAndFlags) {
  Validator v;
  v->CharacterSetOut("U");
  v.Write("diacritics.cfg",
          "[Single diacritics]\n"
          "acute\t&HE2\t&H0301\ta &H41/&H0041 &H0301 &HB5\n"
          "ligature\t&HEB/&HEC\t&HFE20/&HFE21\tts\n"
          "pair\t&HF5\t&H0333\ta e ts\n"
          "[double]\n"
          "still single\t&HE1\t&H0300\ta e i\n"
          "[Double diacritics]\n"
          "macron+acute\t&HE5/&HE2\t&H0304/&H0301\to\n");
  OrvikRuleAccess::ReadAdditionalConfiguration(*v);
  const auto singles = C::Singles(*v);
  ASSERT_EQ(singles.size(), 5u);
  EXPECT_EQ(singles[0].character, "\xcc\x81");
  // The list begins and ends with a blank and parts its items with one. A dropped item leaves its
  // blank behind, hence two at the end here and three in the MARC-8 list, where two items go.
  EXPECT_EQ(singles[0].bases, " a A \xcc\x81  ");  // &HB5 has no Unicode form: it goes
  EXPECT_FALSE(singles[0].pair);
  EXPECT_EQ(singles[1].character, "\xef\xb8\xa0");
  EXPECT_TRUE(singles[1].left && !singles[1].right && singles[1].pair);
  EXPECT_EQ(singles[2].character, "\xef\xb8\xa1");
  EXPECT_TRUE(!singles[2].left && singles[2].right);
  EXPECT_EQ(singles[2].name, "ligature");
  EXPECT_EQ(singles[2].bases, " ts ");
  // One base of two letters is enough to set the flag, even beside single letters.
  EXPECT_TRUE(singles[3].pair);
  EXPECT_EQ(singles[4].name, "still single");
  EXPECT_FALSE(singles[4].pair);
  // The marks are joined in table order, each half of the ligature on its own.
  EXPECT_EQ(C::SingleString(*v), "\xcc\x81\xef\xb8\xa0\xef\xb8\xa1\xcc\xb3\xcc\x80");
  ASSERT_EQ(C::Doubles(*v).size(), 1u);
  // Colons mark where a stack begins and ends.
  EXPECT_EQ(C::CombinationString(*v), ":\xcc\x84\xcc\x81:");

  // MARC-8: the octets, the item's MARC-8 half, and no UTF-8-only items.
  v->CharacterSetOut("M");
  OrvikRuleAccess::ReadAdditionalConfiguration(*v);
  const auto marc8 = C::Singles(*v);
  ASSERT_EQ(marc8.size(), 5u);
  EXPECT_EQ(marc8[0].character, "\xe2");
  EXPECT_EQ(marc8[0].bases, " a A   ");
  EXPECT_EQ(C::CombinationString(*v), ":\xe5\xe2:");
  // A second reading replaces the first.
  OrvikRuleAccess::ReadAdditionalConfiguration(*v);
  EXPECT_EQ(C::Singles(*v).size(), 5u);
}

// An empty string here means that no file is written at all; the other case has headings without
// entries. The title puts an acute on x, which the small table above would report, so the silence
// is due to the empty table.
TEST(DiacriticsTable, NoFileOrOnlyCommentsLeavesTheTestIdle) {
  for (const std::string_view table : {std::string_view(), std::string_view("# nothing\n[Single]\n\n[Double]\n")}) {
    Validator v;
    v->CharacterSetOut("U");
    if (!table.empty()) v.Write("diacritics.cfg", table);
    v.LoadRules("");
    v->MarcRecordIn(BuildRecord({"001 1", "245 10 $ax\xcc\x81"}, kUtf8Leader));
    C::Diacritics(*v);
    EXPECT_TRUE(C::SingleString(*v).empty());
    EXPECT_THAT(Errors(*v), IsEmpty());
  }
}

// The text starts with its first subfield, because the tag and indicators are added when it is
// loaded. The error leaves out the number and position that all these messages share.
struct MarkCase {
  std::string text;
  std::string error;  // "" for none
};

// A new validator per case keeps messages apart, and the exact match also fails when a fault is
// reported twice or brings a second message with it.
void RunCases(std::string_view charset, const std::vector<MarkCase>& cases) {
  for (const MarkCase& c : cases) {
    SCOPED_TRACE(c.text);
    Validator v;
    Load(v, charset, kTable, c.text);
    C::Diacritics(*v);
    if (c.error.empty()) {
      EXPECT_THAT(Errors(*v), IsEmpty());
    } else {
      EXPECT_THAT(Errors(*v), ElementsAre("-52 245 0/0 5:9 " + c.error));
    }
  }
}

// In "Tax" the acute follows the x, which is not among its bases, and the excerpt shows # in its
// place. For a pair the mark stands between the two letters: k, underline, h is the listed kh,
// while k, underline, x is not listed. The literal before "cafe" is split because c, a, f and e
// would otherwise be read as further digits of the hex escape.
TEST(CombiningMarks, Utf8FaultsM1ToM7) {
  RunCases("U", {
      {"$aCafe\xcc\x81 noir", ""},
      {"$a\xcc\x81" "cafe", "245 (CAFE) contains 'acute' with no associated base character (|a #cafe)"},
      {"$aTax\xcc\x81i rank", "245 (TAXI RANK) contains 'acute' on unrecognized base character 'x' (|a Tax#i rank)"},
      {"$aMt\xef\xb8\xa0s\xef\xb8\xa1yri", ""},
      {"$aMt\xef\xb8\xa0sayri",
       "245 (MTSAYRI) has first half of 'ligature' not followed by second half (|a Mt#sayri)"},
      {"$aMas\xef\xb8\xa1yri",
       "245 (MASYRI) has second half of 'ligature' not preceded by first half  (|a Mas#yri)"},
      {"$aMx\xef\xb8\xa0s\xef\xb8\xa1yri",
       "245 (MXSYRI) contains 'ligature left half' on unrecognized base character 'x' (|a Mx#syri)"},
      {"$aOk\xcc\xb3h", ""},
      {"$aOk\xcc\xb3x", "245 (OKX) contains 'underline' accompanied by undefined base character pair 'k' (|a Ok#x)"},
      {"$aLo\xcc\x84\xcc\x81go", ""},
      // A stack the table lacks, and one it holds for another base: the
      // excerpt marks the whole stack.
      {"$aXe\xcc\x80\xcc\x81 de",
       "245 (XE DE) contains unknown diacritic combination (grave+acute) on base character 'e' (|a X\xe8# de)"},
      {"$aLa\xcc\x84\xcc\x81go",
       "245 (LAGO) contains unknown diacritic combination (macron+acute) on base character 'a' (|a La#go)"},
      // A mark on a Greek letter is not the table's to judge.
      {"$aLogos \xce\xb1\xcc\x81", ""},
      // A base beyond ASCII is shown by its code point.
      {"$a\xc3\xa6\xcc\x81 x", "245 (AE X) contains 'acute' on unrecognized base character [+U00E6] (|a \xe6# x)"},
  });
}

// Here the mark is looked up with the letter after it, so "Ta", acute, "xi" puts it on the x. A
// mark at the end of a subfield has no base even when $b follows, since the search does not run
// into the next subfield.
TEST(CombiningMarks, Marc8FaultsM1ToM7) {
  RunCases("M", {
      {"$aCaf\xe2" "e noir", ""},
      {"$aCafe\xe2", "245 (CAFE) contains 'acute' with no associated base character (|a Cafe#)"},
      {"$aCafe\xe2$bnoir", "245 (CAFE NOIR) contains 'acute' with no associated base character (|a Cafe# |b noir)"},
      {"$aTa\xe2xi", "245 (TAXI) contains 'acute' on unrecognized base character 'x' (|a Ta#xi)"},
      {"$aM\xebt\xecsyri", ""},
      {"$aM\xebtsayri", "245 (MTSAYRI) has first half of 'ligature' not followed by second half (|a M#tsayri)"},
      {"$aMt\xecsyri", "245 (MTSYRI) has second half of 'ligature' not preceded by first half  (|a Mt#syri)"},
      {"$aO\xf5khx", ""},
      {"$aO\xf5kx", "245 (OKX) contains 'underline' not accompanied by defined base character pairk (|a O#kx)"},
      {"$aL\xe5\xe2ogo", ""},
      {"$aL\xe5\xe2" "ago",
       "245 (LAGO) contains unknown diacritic combination (macron+acute) on base character 'a' (|a L#ago)"},
  });
}

// The title is Cyrillic apart from a final x with an acute, which would be an error in a Latin
// title. The whole field is passed over, not just the marks on Cyrillic letters.
TEST(CombiningMarks, FieldsOfANonLatinScriptAreNotExamined) {
  Validator v;
  Load(v, "U", kTable, "$a\xd0\x9c\xd0\xb8\xd1\x80 x\xcc\x81");
  C::Diacritics(*v);
  EXPECT_THAT(Errors(*v), IsEmpty());
}

TEST(CombiningMarks, TheGeneratedTableKnowsCataloguingText) {
  Validator v;
  v->CharacterSetOut("U");
  // This reads the table from the data directory instead of a file written by the test, so the
  // test depends on that table's contents.
  v->ConfigurationFilePath(std::string(QM_REPO_DATA_DIR) + "/validation/");
  OrvikRuleAccess::ReadAdditionalConfiguration(*v);
  v->MarcRecordIn(BuildRecord({"001 1", "245 10 $aVie\xcc\xa3\xcc\x82t Nam, Mt\xef\xb8\xa0s\xef\xb8\xa1yri, Mu\xcc\x88ller",
                               "246 30 $aQ\xcc\x81"},
                              kUtf8Leader));
  C::Diacritics(*v);
  // The error in the 246 is needed as proof that the table was found. With an empty table nothing
  // is reported, and the silence about the stacked marks, the ligature and the umlaut in the 245
  // would show nothing.
  EXPECT_THAT(Errors(*v), ElementsAre("-52 246 0/0 5:9 246 (Q) contains 'acute' on unrecognized base character 'q' (|a Q#)"));
}

}  // namespace
}  // namespace quillmend::validation
