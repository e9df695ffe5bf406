/*
 * Checks how a leading article such as "The" is recognised in a title or heading and how its
 * length is weighed against the nonfiling indicator. The first tests call the word reader and the
 * article look-up directly, the middle ones run the bibliographic or authority check on one field
 * of a built record, and the last validates a whole record. These checks read the small article
 * list that Prepare writes, and Check must take the record in before it can position on a field.
 * Messages are compared whole and in order, so a change of wording or sequence fails a case.
 */
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "validation/check_test_util.h"

namespace quillmend::validation {
namespace {

using ::testing::ElementsAreArray;
using ::testing::IsEmpty;
using run_testing::BuildRecord;
using run_testing::Errors;
using run_testing::Validator;
using C = OrvikCheckAccess;

// Article keys are the upper-case word, an underscore and the upper-case language code, so "Les"
// in French is found as LES_FRE. The starred UN_FRE entry leads to the "numeral?" message under
// number -34, and LO_TST=Y counts only together with a following article, here DI.
// [LanguagesByName] turns a heading's $l, such as "French", into a code.
constexpr std::string_view kCodes =
    "[LanguagesByName]\n"
    "ENGLISH=eng\nFRENCH=fre\nSPANISH=spa\n"
    "[InitialArticles]\n"
    "THE_ENG=D\nA_ENG=I\nAN_ENG=I\n"
    "L_FRE=D\nLES_FRE=D\nUN_FRE=I*\n"
    "EL_SPA=D\nLA_SPA=D\nLOS_SPA=D\n"
    "LO_TST=Y\nDI_TST=D\n";

// The "z" at offset 6 marks an authority record; Check reads that character to choose the method
// it calls.
constexpr std::string_view kAuthorityLeader = "00000nz  a2200000n  4500";

// The language fills 008/35-37, so it must be exactly three characters long, blanks included, or
// the 40-character field changes length.
std::string Book008(std::string_view language) {
  return "008 900101s1990    xxu           000 0 " + std::string(language) + " d";
}

// A validator with the test's codes.cfg, "%%" as the operator correction
// of test 29, and the non-critical problems ignored.
void Prepare(Validator& v) {
  v.Write("codes.cfg", kCodes);
  // "%%" makes the proposed correction appear after the bar, as in "| 245:2=4". Only
  // InitialArticle gets one, so the -34 message is expected without it.
  v.LoadRules("[OperatorCorrectionsForBuiltInErrors]\nInitialArticle=%%\n");
  // Without this setting the cases where the indicator is one off merely because of a blank, such
  // as 3 for "The cat", could not be expected to pass silently.
  v->IgnoreNoncriticalNonfilingProblems(true);
}

// Takes the record in and runs the test on its field `tag`.
std::vector<std::string> Check(Validator& v, std::vector<std::string> lines, std::string_view tag,
                               std::string_view leader = marc::testing::kBibLeader) {
  lines.insert(lines.begin(), "001 1");
  v->MarcRecordIn(BuildRecord(lines, leader));
  marc::Utf8MarcRecordClass& record = OrvikRuleAccess::Record(*v);
  // FldLoadInfo reads the field the record is positioned on, so the search has to come first. Only
  // the first field with the tag is tested, and a missing one fails the expectation without ending
  // the test.
  EXPECT_TRUE(record.FldFindFirst(tag));
  std::string t;
  std::string ind;
  std::string text;
  record.FldLoadInfo(t, ind, text);
  if (leader[6] == 'z') {
    v->ValidateMarcVariableFieldCIA_Authority(t, ind, text);
  } else {
    v->ValidateMarcVariableFieldCIA_Bib(t, ind, text);
  }
  return Errors(*v);
}

// The count covers everything consumed, not just the word: "The " gives 4 with its blank, and "-
// .Twain." gives 9 with the leading marks and the closing full stop. An escape sequence is
// consumed but not counted, so "\x1bsThe x" still gives 4. A word with nothing after it, like
// "Boat", comes back as "+++", and a subfield delimiter at the start stops the reading with the
// text untouched.
TEST(InitialArticleWords, ReadsTheFirstWordAndCountsWhatItRead) {
  struct Case {
    std::string text;
    std::string word;
    int count;
    bool ended;
    bool started;
    bool plus;
    bool apostrophe;
    std::string rest;
  };
  // The literals are split after "\x1f" because a hex escape takes in every hex digit that
  // follows, and the "a" of "aThe" would become part of it.
  const std::vector<Case> cases = {
      {"The boat", "THE", 4, false, true, false, false, "boat"},
      {"L'enfant", "L", 2, true, true, false, true, "enfant"},
      {"Boat", "+++", 4, false, true, false, false, ""},
      {"+ more", "", 2, false, true, true, false, "more"},
      {"- .Twain.", "TWAIN", 9, true, true, false, false, ""},
      {"\x1f" "aThe", "", 0, false, false, false, false, "\x1f" "aThe"},
      {"\x1bsThe x", "THE", 4, false, true, false, false, "x"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Validator v;
    std::string text = c.text;
    // FirstWord also shortens the string it is given, hence the copy and the check of what
    // remains.
    const C::Word w = C::FirstWord(*v, text);
    EXPECT_EQ(w.word, c.word);
    EXPECT_EQ(w.count, c.count);
    EXPECT_EQ(w.ended, c.ended);
    EXPECT_EQ(w.started, c.started);
    EXPECT_EQ(w.plus, c.plus);
    EXPECT_EQ(w.apostrophe, c.apostrophe);
    EXPECT_EQ(text, c.rest);
  }
}

TEST(InitialArticleWords, LooksUpTheRecordsLanguageThenThe041Languages) {
  Validator v;
  Prepare(v);
  // The record's language is passed with its underscore, the 041 languages as one run of
  // three-letter codes. "LES" misses under _ENG and is then found under _FRE.
  C::SetArticleLanguages(*v, "_ENG", "engfre");
  C::LookUp l = C::Article(*v, "LES", "");
  EXPECT_TRUE(l.found);
  EXPECT_EQ(l.entry, "D");
  EXPECT_EQ(l.key, "LES_FRE");
  EXPECT_EQ(l.tried, "_FRE");
  // The field's own language is not tried, nor is the record's when the
  // field names it.
  l = C::Article(*v, "LES", "_FRE");
  EXPECT_FALSE(l.found);
  // After a miss the key holds the last one tried: _FRE is skipped as the field's own language,
  // which leaves LES_ENG.
  EXPECT_EQ(l.key, "LES_ENG");
  l = C::Article(*v, "THE", "_ENG");
  EXPECT_FALSE(l.found);
  l = C::Article(*v, "THE", "");
  EXPECT_TRUE(l.found);
  EXPECT_EQ(l.key, "THE_ENG");
  // A found article is remembered: a changed codes.cfg is not read again.
  v.Write("codes.cfg", "[InitialArticles]\n");
  EXPECT_TRUE(C::Article(*v, "THE", "").found);
  // "A" was not looked up before the rewrite, so nothing is remembered for it and the emptied list
  // decides.
  EXPECT_FALSE(C::Article(*v, "A", "").found);
}

struct ArticleCase {
  std::string language;
  std::vector<std::string> fields;  // the first is tested
  std::vector<std::string> errors;
};

void RunBibCases(const std::vector<ArticleCase>& cases, bool utf8 = true) {
  for (const ArticleCase& c : cases) {
    SCOPED_TRACE(c.fields.front());
    // A fresh validator for each case keeps articles remembered from one record out of the next.
    Validator v;
    Prepare(v);
    // The MARC-8 run needs both this output setting and a leader with a blank at offset 9, where
    // "a" means UTF-8.
    if (!utf8) v->CharacterSetOut("M");
    std::vector<std::string> lines = {Book008(c.language)};
    lines.insert(lines.end(), c.fields.begin(), c.fields.end());
    const std::string leader = utf8 ? "00000nam a2200000 a 4500" : "00000nam  2200000 a 4500";
    EXPECT_THAT(Check(v, lines, c.fields.front().substr(0, 3), leader), ElementsAreArray(c.errors));
  }
}

TEST(InitialArticlesBib, NonfilingIndicatorsAndTheLanguageRules) {
  // "use n" proposes an indicator value and "cut n" a number of characters to remove, the latter
  // where no nonfiling indicator applies, as in 246 or $p and $t. "Los Angeles" stops counting as
  // article plus word once a 651 carries the same name. "Lo di casa" needs 6: three characters for
  // "Lo " and three for "di ".
  RunBibCases({
      {"eng", {"245 10 $aThe cat"}, {"-29 245 0/0 5:9 Language code is 'eng'; check nonfiling for 245 (use 4?) | 245:2=4"}},
      {"eng", {"245 14 $aThe cat"}, {}},
      {"eng", {"245 14 $aCat"}, {"-29 245 0/0 5:9 Language code is 'eng'; check nonfiling for 245 (use 0?) | 245:2=0"}},
      {"fre", {"245 12 $aL'enfant"}, {}},
      {"fre", {"245 10 $aL'enfant"}, {"-29 245 0/0 5:9 Language code is 'fre'; check nonfiling for 245 (use 2?) | 245:2=2"}},
      {"fre", {"245 10 $aUn chat"},
       {"-34 245 0/0 5:9 Language code is 'fre'; check nonfiling for 245 (numeral?; use 3?)"}},
      {"spa", {"245 13 $aEl de la mancha"},
       {"-29 245 0/0 5:9 Language code is 'spa'; check nonfiling for 245 (use 0?) | 245:2=0"}},
      {"spa", {"245 10 $aEl de la mancha"}, {}},
      {"spa", {"245 10 $aLos Angeles today", "651  0 $aLos Angeles (Calif.)"}, {}},
      {"spa", {"245 10 $aLos Angeles today"},
       {"-29 245 0/0 5:9 Language code is 'spa'; check nonfiling for 245 (use 4?) | 245:2=4"}},
      {"eng", {"245 10 $aA B C"}, {}},
      {"eng", {"245 10 $aA ka"}, {"-29 245 0/0 5:9 Language code is 'eng'; check nonfiling for 245 (use 2?) | 245:2=2"}},
      {"eng", {"245 10 $aA\xcc\x84 ka"}, {}},
      {"eng", {"246 30 $aThe cat"}, {"-29 246 0/0 5:9 Language code is 'eng'; check nonfiling for 246 (cut 4?)"}},
      {"eng", {"245 10 $aWorks.$pThe second part"},
       {"-29 245 0/0 5:9 Language code is 'eng'; initial article in $p of 245? (cut 4?)"}},
      {"eng", {"245 10 $aWorks.$pSecond part"}, {}},
      {"eng", {"700 12 $aSmith, John.$tThe works"},
       {"-29 700 0/0 5:9 Language code is 'eng'; initial article in $t of 700? (cut 4?)"}},
      // Non-critical: a blank counted or not after the article.
      {"eng", {"245 15 $aThe cat"}, {"-29 245 0/0 5:9 Language code is 'eng'; check nonfiling for 245 (use 4?) | 245:2=4"}},
      {"eng", {"245 15 $aThe  cat"}, {}},
      {"eng", {"245 13 $aThe cat"}, {}},
      // The field's $l names the record's language: only the other 041
      // languages are tried.
      {"eng", {"245 10 $aThe cat$lEnglish", "041 1  $aengfre"}, {}},
      {"eng", {"245 10 $aLes chats", "041 1  $aengfre"},
       {"-29 245 0/0 5:9 Language code is 'eng'; check nonfiling for 245 (use 4?) | 245:2=4"}},
      {"   ", {"245 10 $aThe cat"}, {}},
      // A two-word article: both words are counted; the first alone is none.
      {"tst", {"245 10 $aLo di casa"}, {"-29 245 0/0 5:9 Language code is 'tst'; check nonfiling for 245 (use 6?) | 245:2=6"}},
      {"tst", {"245 16 $aLo di casa"}, {}},
      {"tst", {"245 13 $aLo casa"}, {"-29 245 0/0 5:9 Language code is 'tst'; check nonfiling for 245 (use 0?) | 245:2=0"}},
      {"tst", {"245 10 $aLo casa"}, {}},
  });
}

TEST(InitialArticlesBib, AMarc8DiacriticAfterTheArticleIsNoNoncriticalBlank) {
  // MARC-8 stores a diacritic before its letter, so the indicator 3 would skip "L'" and the accent
  // of "ecole". The character beyond the article is not a blank, so the one-off tolerance does not
  // apply and 2 is proposed.
  RunBibCases({
      {"fre", {"245 13 $aL'\xe2" "ecole"}, {"-29 245 0/0 5:9 Language code is 'fre'; check nonfiling for 245 (use 2?) | 245:2=2"}},
  },
              false);
}

TEST(InitialArticlesAuthority, TheHeadingsLanguagesAndTheirTexts) {
  const std::string a008 = "008 900101n| azannaabn          |a aaa      ";
  struct Case {
    std::vector<std::string> fields;  // the first is tested
    std::vector<std::string> errors;
  };
  // A reference takes its language from the $l of the 1XX heading, while a 1XX heading is reported
  // as unknown even with its own $l. With an unknown language "The" is still reported, but "A." is
  // not. The two 400 cases differ only in the last character of $w: "a" suppresses the report and
  // "n" lets it through. The 551 for La Paz makes "La" part of a name, so 0 is proposed.
  const std::vector<Case> cases = {
      {{"430  0 $aLes mis\xc3\xa9rables", "100 1  $aHugo, Victor.$lFrench"},
       {"-29 430 0/0 5:9 Language of 430 is French; check nonfiling for 430 (use 4?) | 430:2=4"}},
      {{"130  0 $aLes mis\xc3\xa9rables$lFrench"},
       {"-29 130 0/0 5:9 Language of 130 is unknown; check nonfiling for 130 (use 4?) | 130:2=4"}},
      {{"130  0 $aThe cat"}, {"-29 130 0/0 5:9 Language of 130 is unknown; check nonfiling for 130 (use 4?) | 130:2=4"}},
      {{"130  0 $aCats of the world"}, {}},
      {{"130  0 $aA. Lincoln"}, {}},
      {{"100 1  $aSmith, John.$tThe works"},
       {"-29 100 0/0 5:9 Language of 100 $t is unknown; initial article in $t of 100? (cut 4?)"}},
      {{"400 1  $wnnaa$aSmith, John.$tThe works", "100 1  $aSmith, John."}, {}},
      {{"400 1  $wnnan$aSmith, John.$tThe works", "100 1  $aSmith, John."},
       {"-29 400 0/0 5:9 Language of 400 $t is unknown; initial article in $t of 400? (cut 4?)"}},
      {{"530  2 $aLa Paz (Bolivia)", "100 1  $aGarcia, Juan.$lSpanish", "551  0 $aLa Paz (Bolivia)"},
       {"-29 530 0/0 5:9 Language of 530 is Spanish; check nonfiling for 530 (use 0?) | 530:2=0"}},
      {{"530  3 $aLa casa", "100 1  $aGarcia, Juan.$lSpanish"}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fields.front());
    Validator v;
    Prepare(v);
    std::vector<std::string> lines = {a008};
    lines.insert(lines.end(), c.fields.begin(), c.fields.end());
    EXPECT_THAT(Check(v, lines, c.fields.front().substr(0, 3), kAuthorityLeader), ElementsAreArray(c.errors));
  }
}

// Unlike the cases above, which call the check directly, this one goes through ValidateMarcRecord,
// where the switch takes effect. The 500 note also begins with "The" and is defined in the tables,
// yet must give no report.
TEST(InitialArticles, TheFieldWalkTestsEveryListedFieldOnlyWhileSwitchedOn) {
  for (const bool on : {true, false}) {
    Validator v;
    Prepare(v);
    v->TestVariableFields(true);
    v->TestSubfields(true);
    v->TestInitialArticles(on);
    run_testing::SetVariableFields(OrvikRuleAccess::B(*v), {run_testing::Field("245", "N", "aN*"),
                                                           run_testing::Field("246", "Y", "aN*"),
                                                           run_testing::Field("500", "Y", "aN*")});
    v->MarcRecordIn(BuildRecord({"001 1", Book008("eng"), "245 10 $aThe cat", "246 30 $aA dog", "500    $aThe note"}));
    v->ValidateMarcRecord();
    std::vector<std::string> articles;
    for (const std::string& e : Errors(*v)) {
      // Other tests of the full run may report too, so only messages numbered -29 are kept.
      if (e.starts_with("-29")) articles.push_back(e);
    }
    if (on) {
      EXPECT_THAT(articles, ElementsAreArray({"-29 245 0/0 5:9 Language code is 'eng'; check nonfiling for 245 (use 4?) | 245:2=4",
                                              "-29 246 0/0 5:9 Language code is 'eng'; check nonfiling for 246 (cut 2?)"}));
    } else {
      EXPECT_THAT(articles, IsEmpty());
    }
  }
}

}  // namespace
}  // namespace quillmend::validation
