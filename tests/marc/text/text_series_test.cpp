#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "common/component_error.h"
#include "marc/generated/series_vocabulary_data.h"
#include "marc/text/text_forms_internal.h"
#include "marc/utf8_marc_record.h"

namespace quillmend::marc::text_forms {
namespace {

TEST(RomanNumerals, ValueReadsRightToLeft) {
  struct Case { std::string_view text; std::int32_t want; };
  const Case cases[] = {
      {"XIV", 14}, {"MCMXCIX", 1999}, {"X V", 15}, {"IIX", 8},  {"IC", 99}, {"VV", 10},
      {"", 0},     {"xiv", 0},        {"XIV.", 0}, {"MMMM", 4000}, {" ", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.text));
    EXPECT_EQ(RomanNumberValue(c.text), c.want);
  }
  // A run of thousands saturates instead of overflowing.
  EXPECT_EQ(RomanNumberValue(std::string(3'000'000, 'M')), 2147483647);
}

TEST(RomanNumerals, WellFormedOnlyAsWritten) {
  Utf8MarcRecordClass r;
  struct Case { std::string_view text; bool want; };
  const Case cases[] = {
      {"I", true},     {"XIV", true}, {"MCMXCIX", true}, {"MMMM", true}, {"MCCCCXCIX", true},
      {"MDCCCCLXXXXVIIII", true},     {"IIII", true},    {"VIIII", true}, {"XIIII", true},
      {"", false},     {"0", false},  {"IIX", false},    {"IC", false},  {"VV", false},
      {"XM", false},   {"iv", false}, {"Iv", false},     {"IV.", false}, {"X V", false},
      {" IV", false},  {"IV ", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.text));
    EXPECT_EQ(r.IsThisARomanNumeral(c.text), c.want);
  }
  // The value comes from the comparison form, the test from the text itself.
  EXPECT_TRUE(IsThisARomanNumeral("IV", "IV"));
  EXPECT_FALSE(IsThisARomanNumeral("iv", "IV"));
  EXPECT_FALSE(IsThisARomanNumeral(std::string(5, 'M'), std::string(3'000'000, 'M')));
}

TEST(SeriesNumbering, PlainPaddedAndNumbersOnlyModes) {
  Utf8MarcRecordClass r;
  struct Case { long mode; std::string_view numbering, want; };
  const Case cases[] = {
      {1, "v. 12", "V 12"},
      {2, "v. 12a", "V 00000012 A"},
      {2, "Heft 007", "HEFT 00000007"},
      {2, "0", "00000000"},
      {2, "no. 123456789", "NO 123456789"},
      {2, "no. 00000000123", "NO 00000123"},
      {3, "v. 12a", "00000012 A"},
      {3, "Chapter one", "ONE"},
      {3, "kap. 5", "00000005"},
      {3, "Bd.", "BD"},
      {0, "v. 12", ""},
      {5, "v. 12", ""},
      {2, "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.mode) + " " + std::string(c.numbering));
    EXPECT_EQ(r.NormalizeSeriesNumberForSorting(c.mode, "", "", c.numbering), c.want);
  }
  EXPECT_EQ(RemoveChapterCaption("CHAPITRE deux", true), "deux");
  EXPECT_EQ(RemoveChapterCaption("Chapel", true), "Chapel");
}

TEST(SeriesNumbering, FilingFormOfNumbers) {
  Utf8MarcRecordClass r;
  struct Case { std::string_view numbering, want; };
  const Case cases[] = {
      {"v. 12", "00000012"},
      {"Bd. 12", "00000012"},
      {"v. 3, pt. 2", "00000003 00000002"},
      {"Neue Folge, Bd. 3", "NEW SER 00000003"},
      {"2e ser., no 5", "SER 00000002 00000005"},
      {"000000012", "000000012"},
      {"12-13", "00000012 00000013"},
      {"12a", "00000012 A"},
      {"Reihe, 5", "SER 00000005"},
      {"v3", "00000003"},
      {"Heft 007", "00000007"},
      {"no. 123456789", "123456789"},
      {"N:o 12", "00000012"},
      {"n.o 12", "00000012"},
      {"p. 5", "00000005"},
      {"1st", "00000001"},
      {"21st", "00000021"},
      {"", ""},
      {"[.;]", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.numbering));
    EXPECT_EQ(r.NormalizeSeriesNumberForSorting(4, "", "", c.numbering), c.want);
  }
}

TEST(SeriesNumbering, FilingFormCaptionsAndMarks) {
  Utf8MarcRecordClass r;
  struct Case { std::string numbering; std::string_view want; };
  const Case cases[] = {
      {"N" + r.MarcDegree() + " 5", "00000005"},
      {"n." + r.MarcDegree() + " 5", "00000005"},
      {"8" + r.MarcSuperscript0(), "00000008"},  // a raised zero after 8 is a number sign
      {"2 V 3", "00000002 00000003"},
      {"V. IV", "V IV"},  // V before a Roman numeral is not a caption
      {"Vol. v. 3", "00000003"},
      {"v Heft 3", "00000003"},
      {"N.F. 3", "NEW SER 00000003"},
      {"h.s. 2", "HORS SER 00000002"},
      {"A. p. 5", "A P 00000005"},  // an initial before p keeps it
      {"2. S., Bd. 5", "SER 00000002 00000005"},
      {"v. 2, v. a", "00000002 V A"},
      {"1re ser., 2", "SER 00000001 00000002"},
      {"5e congres, 2", "00000005 CONGRES 00000002"},
      {"al-Kitab 3", "00000003"},
      {"Bd. 3/4", "00000003 00000004"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.numbering);
    EXPECT_EQ(r.NormalizeSeriesNumberForSorting(4, "", "", c.numbering), c.want);
  }
}

// The caption steps one by one: the later steps of the filing form drop
// most captions and marks again, so a fault in one step rarely shows in the
// whole form. "$" stands for the delimiter: " $ " is the number marker.
class CaptionSteps : public ::testing::Test {
 protected:
  CaptionSteps() {
    marks_.delimiter = record_.MarcDelimiter();
    marks_.superscript0 = record_.MarcSuperscript0();
    marks_.miagkii_znak = record_.MarcMiagkiiZnak();
    marks_.angstrom = record_.MarcAngstrom();
    marks_.degree = record_.MarcDegree();
  }
  static std::string Shown(std::string s) {
    for (char& c : s)
      if (c == '\x1F') c = '$';
    return s;
  }
  struct Case { std::string text, want; };
  template <typename Step>
  void Expect(const std::vector<Case>& cases, Step step) {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.text);
      EXPECT_EQ(Shown(step(c.text)), c.want);
    }
  }
  Utf8MarcRecordClass record_;
  SeriesNumberingMarks marks_;
};

TEST_F(CaptionSteps, NumberSignsOfAnNAndAMark) {
  const std::string deg = record_.MarcDegree();
  const std::string zero = record_.MarcSuperscript0();
  // The mark alone becomes its comparison form.
  Expect({{"N" + deg + " 5", " $  5"}, {"n" + deg + " 5", " $  5"}, {"N." + deg + " 5", " $  5"},
          {"n:" + deg + " 5", " $  5"}, {"." + deg + " 5", ".0 5"}, {"x:" + deg + " 5", "x:0 5"},
          {deg + "5", "05"}, {"2" + deg, "20"}, {"8" + deg, "80"}, {"no mark", "no mark"}},
         [&](const std::string& t) { return ReplaceNumberingMark(t, deg, marks_); });
  // A raised zero after a digit is part of the number, and dropped after an 8.
  Expect({{"n" + zero + " 5", " $  5"}, {"8" + zero, "8"}, {"2" + zero, "2" + zero}, {zero + "5", "05"}},
         [&](const std::string& t) { return ReplaceNumberingMark(t, zero, marks_); });
  Expect({{"N:o 12", " $  12"}, {"n.o 12", " $  12"}, {"N:R 3", " $  3"}, {"n;o 4", " $  4"},
          {"n.o 1 n:o 2", " $  1  $  2"}, {"No 5", "No 5"}},
         [&](const std::string& t) { return ReplaceNumberSignAbbreviations(t, marks_); });
  // Every mark of the record takes part in the whole form.
  for (const std::string& mark : {record_.MarcMiagkiiZnak(), record_.MarcAngstrom(), deg, zero}) {
    SCOPED_TRACE(Shown(mark));
    EXPECT_EQ(record_.NormalizeSeriesNumberForSorting(4, "", "", "N" + mark + " 5"), "00000005");
  }
}

TEST_F(CaptionSteps, VolumeLetters) {
  Expect({{"v. 3", "$ . 3"}, {"v 3", "$  3"}, {"v.3", "$ .3"}, {"v3", "$ 3"}, {"v .5", "$  .5"},
          {"V3", "V3"},  // only a small v before a digit
          {"2 V 3", "2 V 3"}, {"a V 3", "a  $  3"}, {"12-v.3", "12- $ .3"},
          {"v Heft 3", "$  Heft 3"}, {"V Heft 3", "$  Heft 3"}, {"V V. 3", "$  V. 3"},
          {"Band v", "Band v"}, {"Vol. v. 3", "Vol. v. 3"}, {"Bd. v. 3", "Bd.  $ . 3"},
          // No digit after the second v ends the pass before the first.
          {"v. 2, v. a", "v. 2, v. a"},
          // V with a full stop: a Roman numeral, a capital, a caption word,
          // or a caption or number before it decides.
          {"V. IV", "V. IV"}, {"V.B 2", "$ .B 2"}, {"V.B. 2", "V.B. 2"}, {"V. Heft 3", "$ . Heft 3"},
          {"V. foo 3", "V. foo 3"}, {"b V. 3", "b  $ . 3"}, {"b.V. 3", "b.V. 3"}, {"2. V. 3", "2. V. 3"},
          {"Bd V. 3", "Bd V. 3"}},
         [&](const std::string& t) { return MarkVolumeLetterCaptions(t, true, marks_); });
}

TEST_F(CaptionSteps, SingleLetters) {
  Expect({{"p. 5", "$ . 5"}, {"H. 2", "$ . 2"}, {"p 5", "$  5"}, {"P 5", "P 5"}, {"p: 5", "$ : 5"},
          {"P: 5", "P: 5"}, {"p, 5", "$ , 5"}, {"p:x 5", "p:x 5"}, {"p. x 5", "$ . x 5"},
          {"P. x 5", "P. x 5"}, {"P.B 5", "$ .B 5"}, {"P.B. 5", "P.B. 5"}, {"d5", "d5"}, {"5d", "5d"},
          {"p.", "p."}, {"5 p. x", "5 p. x"},
          // Where the letter stands.
          {"(p 5", "(p 5"}, {"(p. 5", "( $ . 5"}, {",p. 5", ", $ . 5"}, {":p. 5", ": $ . 5"},
          // What stands before it: an initial, a number, a caption word.
          {"A. p. 5", "A. p. 5"}, {"A. P. x 5", "A. P. x 5"}, {"b. P. x 5", "b.  $ . x 5"},
          {"2. F. x 5", "2.  SER  x 5"}, {"2. P. x 5", "2.  SER  x 5"}, {"2. S. x 5", "2.  SER  x 5"},
          {"2. D. x 5", "2.  $ . x 5"}, {"2. S., Bd. 5", "2.  SER , Bd. 5"}, {"Heft P. x 5", "Heft P. x 5"},
          {"b P. x 5", "b  $ . x 5"},
          // Letters of series designations stay, unless the words before
          // and after both make one.
          {"N.F. 3", "N.F. 3"}, {"h.s. 2", "h.s. 2"}, {"n. ser. 3", "n. ser. 3"}, {"n. p. 3", "n. p. 3"},
          {"N., F. 3", "N.,  $ . 3"}, {"ser. n. f. 3", "ser.  $ .  $ . 3"}, {"Folge n. 3", "Folge n. 3"},
          {"Neue Folge n. 3", "Neue Folge  $ . 3"}},
         [&](const std::string& t) { return MarkSingleLetterCaptions("dfhjnprst", t, true, marks_); });
  // Captions are marked only in a numbering with a digit.
  EXPECT_EQ(record_.NormalizeSeriesNumberForSorting(4, "", "", "v Heft"), "V HFT");
}

TEST(SeriesNumbering, FilingFormOfWordsAlone) {
  Utf8MarcRecordClass r;
  struct Case { std::string_view numbering, want; };
  const Case cases[] = {
      {"Neue Folge", "NEW SER"},  {"[Neue Folge]", "NEW SER"}, {"Suppl.", "SUP"},
      {"N.S.", "NEW SER"},        {"Nouvelle série", "NEW SER"}, {"Serie nuova", "NEW SER"},
      {"Heft", "HFT"},            {"Series", "SER"},           {"Chapter", ""},
      {"Index", "INDEX"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.numbering));
    EXPECT_EQ(r.NormalizeSeriesNumberForSorting(4, "", "", c.numbering), c.want);
  }
}

TEST(SeriesNumbering, FilingFormDropsSeriesTitleWords) {
  Utf8MarcRecordClass r;
  struct Case { std::string_view original, heading, numbering, want; };
  const Case cases[] = {
      {"Journal of the American Chemical Society", "JOURNAL OF THE AMERICAN CHEMICAL SOCIETY", "JACS 12",
       "00000012"},
      {"Annals of botany", "ANNALS OF BOTANY", "Bot. 5", "00000005"},
      {"Annals of botany", "ANNALS OF BOTANY", "Annals of botany 5", "00000005"},
      {"Annals of botany", "ANNALS OF BOTANY", "Annals 5", "00000005"},
      {"Annals of botany", "ANNALS OF BOTANY", "Ser. 3", "SER 00000003"},
      {"Annals of botany", "ANNALS OF BOTANY", "Hors série 2", "HORS SER 00000002"},
      {"Annals of botany", "ANNALS OF BOTANY", "IV, 2", "IV 00000002"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.numbering));
    EXPECT_EQ(r.NormalizeSeriesNumberForSorting(4, c.original, c.heading, c.numbering), c.want);
  }
}

TEST(SeriesNumbering, PatternsOfTheComparisonForm) {
  Utf8MarcRecordClass r;
  struct Case { std::string_view numbering, want; };
  const Case cases[] = {
      {"new ser., v. 12", "V 0"}, {"N.F. 3", "0"},      {"v. 12 etc.", "V 0"},   {"12 13", "0"},
      {"1 2 3", "0"},             {"1990 91", "0"},     {"pt. 2, no. 3", "PT 0 NO 0"},
      {"XIV", "R"},               {"xiv", "R"},         {"XII 2", "XII 0"},      {"", ""},
      {".,;", ""},                {"v. 1 etc. etc.", "V 0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.numbering));
    EXPECT_EQ(r.ReduceSeriesNumberingToPattern1(c.numbering), c.want);
  }
}

TEST(SeriesNumbering, PatternsOfTheTextAsWritten) {
  struct Case { std::string_view numbering, want; };
  const Case cases[] = {
      {"v. 12", "v. 0"},      {"Bd. 3", "Bd. 0"},   {"no. 4-6", "no. 0"},   {"1, 2", "0"},
      {"t. 2, pt. 1", "t. 0, pt. 0"},               {"3.", "0"},            {"XIV", "R"},
      {"xiv", "xiv"},         {"IV.", "A"},         {"v. IV", "v. A"},      {"A", "A"},
      {"2A.", "0A"},          {"McDonald", "McDonald"},                     {"N.F. 5", "0"},
      {"v. 1-2, etc.", "v. 0"}, {"new ser., v. 3 etc.", ", v. 0"},          {"", ""},
  };
  const text_rules::TextMode bytes{false, 'M', false};
  const text_rules::TextMode utf8;
  charset::Utf8CharClass chars;
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.numbering));
    EXPECT_EQ(ReduceSeriesNumberingToPattern2(c.numbering, bytes, chars), c.want);
    EXPECT_EQ(ReduceSeriesNumberingToPattern2(c.numbering, utf8, chars), c.want);
  }
  // Digits of every script count in UTF-8 mode (U+0663 ARABIC-INDIC THREE),
  // each becoming one "0" whatever its width.
  EXPECT_EQ(ReduceSeriesNumberingToPattern2("Teil 2", utf8, chars), "Teil 0");
  EXPECT_EQ(ReduceSeriesNumberingToPattern2("Teil \xD9\xA3\xD9\xA3", utf8, chars), "Teil 0");
  // A capital after a small letter outside ASCII stays; by bytes it is a lone capital.
  EXPECT_EQ(ReduceSeriesNumberingToPattern2("\xC3\xA9" "D", utf8, chars), "\xC3\xA9" "D");
  EXPECT_EQ(ReduceSeriesNumberingToPattern2("\xE2" "eD", bytes, chars), "\xE2" "eD");
  // Outside UTF-8 the first character's follower is a small letter by the
  // record's categories (eth 0xBA, o with horn 0xBC, ...); every other
  // neighbour only when it is "a" to "z".
  const Case octets[] = {
      {"D\xBA", "D\xBA"},         {"D\xBC", "D\xBC"},   {"D\xB5", "D\xB5"},
      {"D\xA5", "A\xA5"},         {"D\xB5" "D", "D\xB5" "A"},
      {"v. D\xBA", "v. A\xBA"},
  };
  for (const auto& c : octets) {
    SCOPED_TRACE(std::string(c.numbering));
    EXPECT_EQ(ReduceSeriesNumberingToPattern2(c.numbering, bytes, chars), c.want);
  }
}

namespace vocab = series_vocabulary;

// Counts a padded list's entries, so a data edit that drops or merges words
// shows up even when the generator's own count moves with it.
std::size_t EntriesIn(std::string_view list) {
  std::size_t n = 0;
  for (std::size_t i = 0; i + 1 < list.size(); ++i)
    if (list[i] == ' ' && list[i + 1] != ' ') ++n;
  return n;
}

TEST(SeriesVocabulary, ListsHoldTheirCounts) {
  struct Case { std::string_view name; std::string_view list; std::size_t count, want; };
  const Case cases[] = {
      {"captions", vocab::kCaptionWords, vocab::kCaptionWordsCount, 413},
      {"numbering captions", vocab::kNumberingCaptionWords, vocab::kNumberingCaptionWordsCount, 1 + 413 + 9},
      {"new series", vocab::kNewSeriesWords, vocab::kNewSeriesWordsCount, 17},
      {"series", vocab::kSeriesWords, vocab::kSeriesWordsCount, 29},
      {"counter words", vocab::kCounterWords, vocab::kCounterWordsCount, 19},
      {"neighbours", vocab::kSeriesNeighbourWords, vocab::kSeriesNeighbourWordsCount, 7},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.name));
    EXPECT_EQ(c.count, c.want);
    EXPECT_EQ(EntriesIn(c.list), c.want);
  }
  EXPECT_EQ(vocab::kDesignationAbbreviationsCount, 56u);
  EXPECT_EQ(vocab::kWordAbbreviationsCount, 4u);
  // The caption list opens with V and closes with the single-letter captions.
  EXPECT_EQ(vocab::kNumberingCaptionWords.substr(0, 3), " V ");
  EXPECT_TRUE(vocab::kNumberingCaptionWords.ends_with(" D F H J N P R S T "));
}

TEST(SeriesVocabulary, MembershipIsExactAndAdjacent) {
  EXPECT_TRUE(InWordList(vocab::kNumberingCaptionWords, "PT"));
  EXPECT_TRUE(InWordList(vocab::kNumberingCaptionWords, "GUIDE-BOOK"));
  EXPECT_FALSE(InWordList(vocab::kNumberingCaptionWords, "SUPPLEMENT"));
  EXPECT_FALSE(InWordList(vocab::kNumberingCaptionWords, "CONGRESS"));
  EXPECT_FALSE(InWordList(vocab::kNumberingCaptionWords, "pt"));
  EXPECT_FALSE(InWordList(vocab::kNumberingCaptionWords, "VOLU"));
  EXPECT_TRUE(InWordList(vocab::kSeriesWords, "SERIE SERIES"));
  EXPECT_FALSE(InWordList(vocab::kSeriesWords, "SERIES SERIE"));
}

TEST(SeriesVocabulary, CanonicalAbbreviations) {
  struct Case { std::string_view list, word, want; };
  const Case cases[] = {
      {vocab::kDesignationAbbreviations, "VOL", "V"},
      {vocab::kDesignationAbbreviations, "V", ""},  // a canonical form is never looked up
      {vocab::kDesignationAbbreviations, "SERIES", "SER"},
      {vocab::kDesignationAbbreviations, "NUMBER", "NO"},
      {vocab::kDesignationAbbreviations, "TEIL", "T"},
      {vocab::kDesignationAbbreviations, "ERGANZUNGSHEFT", "SUP"},
      {vocab::kDesignationAbbreviations, "AASTAKAIK", "AASTAK"},
      {vocab::kDesignationAbbreviations, "INDEX", ""},
      {vocab::kWordAbbreviations, "SUPPLEMENT", "SUP"},
      {vocab::kWordAbbreviations, "CMD", "CD"},
      {vocab::kWordAbbreviations, "CONGRESS", "CONG"},
      {vocab::kWordAbbreviations, "BOOKS", "BOOK"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.word));
    EXPECT_EQ(CanonicalAbbreviation(c.list, c.word), c.want);
  }
}

}  // namespace
}  // namespace quillmend::marc::text_forms
