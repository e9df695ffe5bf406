// The text helpers of the heading passes: numbering merged into $v, $v/$x
// coding kept, numbering captions, the punctuation that joins a new
// heading to the kept rest, the closing full stop, initial articles and
// trailing numbering, and the subfield cutting and pattern filling.
#include "correction/marc_corr_class_utf8.h"

#include <gtest/gtest.h>

#include "correction/corr_test_util.h"

namespace quillmend::correction {
namespace {

using testing::D;
using testing::EngineTest;
using testing::Show;
using Access = MarcCorrClassUtf8TestAccess;

class HeadingText : public EngineTest {};

// MergeNumberingIntoV takes the code and the text that follows it and folds them into the text of
// one $v. "Part 1$nsection 2" gains a comma and becomes "Part 1, section 2". In "pt. 2,$vno. 3;"
// the comma is already there and the closing semicolon goes; the two spaces in the expected text
// are meant literally. A following $x or $l is not numbering, so it stays a subfield of its own.
TEST_F(HeadingText, NumberingMergesIntoOneV) {
  struct Case {
    std::string next;
    std::string rest;
    std::string merged;
  };
  const std::vector<Case> cases = {
      {"n", "Part 1", "Part 1"},
      {"p", D("pt. 2,$vno. 3;"), "pt. 2,  no. 3"},
      {"n", D("Part 1$nsection 2"), "Part 1, section 2"},
      {"n", D("Part 1$xissn text"), D("Part 1$xissn text")},
      {"n", D("Part 1$lEnglish"), D("Part 1$lEnglish")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Show(c.rest));
    // The call rewrites the code it is given, so it works on a copy of the row's value. The code
    // must come back as "v" even where the text did not change.
    std::string next = c.next;
    EXPECT_EQ(Show(Access::MergeNumberingIntoV(engine(), next, c.rest)), Show(c.merged));
    EXPECT_EQ(next, "v");
  }
}

// The old heading is passed in its comparison form, in capitals, while the new text keeps its own
// case; subdivisions are therefore matched without regard to case. When they match, the old codes
// are laid over the new text: HISTORY was $x and PERIODICALS $v, so $vHistory$xPeriodicals turns
// into $xHistory$vPeriodicals.
TEST_F(HeadingText, VXCodingOfTheOldHeadingIsKeptWhenAsked) {
  const std::string old_form = D("ABC$xHISTORY$vPERIODICALS");
  EXPECT_EQ(Show(Access::PreserveVXCoding(engine(), old_form, D("$aAbc$vHistory$xPeriodicals"))),
            "$aAbc$vHistory$xPeriodicals");
  // Set after the first expectation on purpose: that one shows that without the switch the coding
  // of the new text stands.
  engine().PreserveVXCodingDuringChange(true);
  EXPECT_EQ(Show(Access::PreserveVXCoding(engine(), old_form, D("$aAbc$vHistory$xPeriodicals"))),
            "$aAbc$xHistory$vPeriodicals");
  // The added $d1900 has no counterpart in the old form, so the headings no longer run parallel
  // and the codes stay as they are, even with the switch on.
  EXPECT_EQ(Show(Access::PreserveVXCoding(engine(), old_form, D("$aAbc$d1900$vHistory$xPeriodicals"))),
            "$aAbc$d1900$vHistory$xPeriodicals");
}

// Old and new heading are the same here, so the captions alone make the change. The digits in "v.
// 1" stand for whatever number the record has: "v. 23" becomes "no. 23". What follows decides the
// punctuation: a comma before $x, a full stop before $l or at the end of an 830, nothing at the
// end of a 440. Numbering with more than the caption and one number, such as "v. 23, pt. 2" or "v.
// 1-2", is left alone, as is a volume that lacks the old caption.
TEST_F(HeadingText, NumberingIsRecaptioned) {
  engine().OldTag("130");
  engine().OldIndicators(" 0");
  engine().OldField("Series");
  engine().NewTag("130");
  engine().NewIndicators(" 0");
  engine().NewField("Series");
  engine().OldCaption("v. 1");
  engine().NewCaption("no. 1");
  // RecaptionSeriesNumbering works from the prepared definition, so the captions have to be set
  // before this call and the rows run after it.
  ASSERT_EQ(Access::Prepare(engine()), 0);
  struct Case {
    std::string tag, text, result;
  };
  const std::vector<Case> cases = {
      {"830", D("$aSeries ;$vv. 23"), D("$aSeries ;$vno. 23.")},
      {"440", D("$aSeries ;$vv. 23"), D("$aSeries ;$vno. 23")},
      {"830", D("$aSeries ;$vv. 23$x1234-5678"), D("$aSeries ;$vno. 23,$x1234-5678")},
      {"830", D("$aSeries ;$vv. 23$lEnglish"), D("$aSeries ;$vno. 23.$lEnglish")},
      {"830", D("$aSeries ;$vv. 23, pt. 2"), D("$aSeries ;$vv. 23, pt. 2")},
      {"830", D("$aSeries ;$vv. 1-2"), D("$aSeries ;$vv. 1-2")},
      {"830", D("$aSeries ;$vno. 4"), D("$aSeries ;$vno. 4")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tag + " " + Show(c.text));
    std::string text = c.text;
    Access::RecaptionSeriesNumbering(engine(), c.tag, text);
    EXPECT_EQ(Show(text), Show(c.result));
  }
}

// The code of the rest and the tag together choose the joint. $e takes a full stop after a 111 but
// a comma after a 100; $c opening with a parenthesis takes none; $v in a series takes " ;" with
// ISBD punctuation and a comma without. With no rest the heading is closed instead, except for a
// 245 or the name part of a name-title heading. Punctuation already there is not doubled, as with
// "Series title ;" or "Art-", and a closing stop goes in front of $0, not after the identifier.
TEST_F(HeadingText, RestJoinsWithThePunctuationOfItsCode) {
  struct Case {
    std::string tag, text, rest, next;
    bool name_title, series, isbd;
    std::string joined;
  };
  const std::vector<Case> cases = {
      {"490", "Series title", "no. 5", "v", false, false, true, D("Series title ;$vno. 5")},
      {"490", "Series title", "no. 5", "v", false, false, false, D("Series title,$vno. 5")},
      {"490", "Series title ;", "no. 5", "v", false, false, true, D("Series title ;$vno. 5")},
      {"650", "Art, Modern", "", "", false, false, false, "Art, Modern."},
      {"650", "Art (Modern)", "", "", false, false, false, "Art (Modern)"},
      {"100", "Smith, John", "", "", true, false, false, "Smith, John"},
      {"245", "Title", "", "", false, false, false, "Title"},
      {"100", "Smith, John", "1900-", "d", false, false, false, D("Smith, John,$d1900-")},
      {"100", "Smith, John", "(John Paul)", "c", false, false, false, D("Smith, John$c(John Paul)")},
      {"110", "Ford Foundation", "Library", "b", false, false, false, D("Ford Foundation.$bLibrary")},
      {"111", "Congress", "Paris", "e", false, false, false, D("Congress.$eParis")},
      {"100", "Smith, John", "author", "e", false, false, false, D("Smith, John,$eauthor")},
      {"130", "Bible", "Part 2", "n", false, false, false, D("Bible.$nPart 2")},
      {"800", "Smith, John.", "1234-5678", "x", false, true, false, D("Smith, John.,$x1234-5678")},
      {"650", "Art", "Sources", "t", false, false, false, D("Art.$tSources")},
      {"650", "Art-", "Sources", "t", false, false, false, D("Art-$tSources")},
      {"650", D("$aMissions$zT\xC3\xBCrkiye$0http://id.example.org/authorities/subjects/sh0000001"), "", "", false,
       false, false, D("$aMissions$zT\xC3\xBCrkiye.$0http://id.example.org/authorities/subjects/sh0000001")},
      {"700", D("$aSmith, John.$0http://id.example.org/authorities/names/n0000001"), "", "", false, false, false,
       D("$aSmith, John.$0http://id.example.org/authorities/names/n0000001")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tag + " " + c.text + " / " + c.next + " " + c.rest);
    // The rows share one engine, so the setting is written for each of them; otherwise the value
    // of the row before would decide between " ;" and a comma.
    Access::SetIsbdPunctuation(engine(), c.isbd);
    std::string rest = c.rest;
    EXPECT_EQ(Show(Access::AppendRestWithPunctuation(engine(), c.tag, c.text, rest, c.next, c.name_title, c.series)),
              Show(c.joined));
    // The rest is handed over by reference and used up, so a caller that goes on with it finds
    // nothing left to append a second time.
    EXPECT_TRUE(rest.empty());
  }
}

// The stop goes after the last subfield of heading text, before the run of $0, $1, $4, $5 and $w
// that closes the field; in "$aX$0(OCoLC)123$wx$4aut" that is right after X. An open date, a
// closing parenthesis or an existing stop gets none. A last letter of two UTF-8 bytes, as in
// "Café", still gets its stop. A field that holds nothing but $0 has no text to close and stays as
// it is.
TEST_F(HeadingText, ClosingFullStopStandsBeforeIdentifiersRelatorAndSourceCodes) {
  struct Case {
    std::string text, result;
  };
  const std::vector<Case> cases = {
      {D("$aSmith, John,$eauthor$4aut"), D("$aSmith, John,$eauthor.$4aut")},
      {D("$aX$4aut$4edt"), D("$aX.$4aut$4edt")},
      {D("$aX$5DLC"), D("$aX.$5DLC")},
      {D("$aArt$xHistory"), D("$aArt$xHistory.")},
      {D("$aArt (Modern)"), D("$aArt (Modern)")},
      {D("$aSmith, John,$d1900-"), D("$aSmith, John,$d1900-")},
      {D("$aMoli\xC3\xA8re, J\xC3\xA9r\xC3\xB4me"), D("$aMoli\xC3\xA8re, J\xC3\xA9r\xC3\xB4me.")},
      {D("$aCaf\xC3\xA9"), D("$aCaf\xC3\xA9.")},
      {D("$aSmith, John,$d1900-1980$0http://id.example.org/authorities/names/n0000001"),
       D("$aSmith, John,$d1900-1980.$0http://id.example.org/authorities/names/n0000001")},
      {D("$aSmith, John,$eauthor.$1http://example.org/entity/Q1$4aut"),
       D("$aSmith, John,$eauthor.$1http://example.org/entity/Q1$4aut")},
      {D("$aX$0(OCoLC)123$wx$4aut"), D("$aX.$0(OCoLC)123$wx$4aut")},
      {D("$0http://id.example.org/x1"), D("$0http://id.example.org/x1")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Show(c.text));
    EXPECT_EQ(Show(Access::AddTerminalFullStop(engine(), c.text)), Show(c.result));
  }
}

// The length counts characters of the comparison form, while the article is returned from the
// written text with its separator: length 1 in "L AMOUR" gives "L'" from "L'Amour". The match must
// end at a word, so THEOLOGY has no article. Two articles in a row are accepted ("The A "), three
// are not. Of the Romance articles tried, LES is in the default list; LAS and EL are not.
TEST_F(HeadingText, InitialArticlesAreTakenAsWritten) {
  struct Case {
    std::string form, text;
    int length;
    bool result;
    std::string article;
  };
  const std::vector<Case> cases = {
      {"THE OLD SERIES", "The old series", 3, true, "The "},
      {"L AMOUR", "L'Amour", 1, true, "L'"},
      {"THEOLOGY", "Theology", 3, false, ""},
      {"THE A SERIES", "The A series", 5, true, "The A "},
      {"LES SERIES", "Les series", 3, true, "Les "},
      {"LAS SERIES", "Las series", 3, false, ""},
      {"EL LIBRO", "El libro", 2, false, ""},
      {"THE THE THE SERIES", "The the the series", 11, false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::string article;
    EXPECT_EQ(Access::MatchInitialArticlePrefix(engine(), c.form, c.text, article, c.length), c.result);
    // After a refusal the content of the article is left open here; callers should go by the
    // return value.
    if (c.result) {
      EXPECT_EQ(article, c.article);
    }
  }
}

// The section replaces the default list rather than adding to it. EL, refused by default, is now
// accepted, and THE, accepted by default, is refused, although the entry eng_THE contains that
// word.
TEST_F(HeadingText, InitialArticlesMayComeFromCodesCfg) {
  settings_.Write("codes.cfg", "[InitialArticles]\r\nEL_=spa\r\neng_THE\r\n");
  engine().ValidationConfigurationFilePath(settings_.context().settings_folder + "/");
  std::string article;
  EXPECT_TRUE(Access::MatchInitialArticlePrefix(engine(), "EL LIBRO", "El libro", article, 2));
  article.clear();
  EXPECT_FALSE(Access::MatchInitialArticlePrefix(engine(), "THE SERIES", "The series", article, 3));
}

// The start position counts from 1 in the comparison form: in "THE SERIES 12" the digit 1 is
// character 12. The result is cut from the written text, so "V 3" comes back as "v. 3". The number
// must begin a word, which rules out "Series12", and the written form counts too: "v. 3" is
// numbering, "v 3" is not, though both compare as "V 3".
TEST_F(HeadingText, TrailingNumberingIsTakenAsWritten) {
  struct Case {
    std::string form, text;
    int start;
    bool result;
    std::string numbering;
  };
  const std::vector<Case> cases = {
      {"THE SERIES 12", "The series 12", 12, true, "12"},
      {"THE OLD SERIES V 3", "The old series v. 3", 16, true, "v. 3"},
      {"SERIES NO 3", "Series no 3", 8, true, "no 3"},
      {"SERIES 1990 A", "Series 1990 A", 8, true, "1990 A"},
      {"SERIES 1990 B", "Series 1990 b", 8, false, ""},
      {"SERIES V 3", "Series v 3", 8, false, ""},
      {"SERIES12", "Series12", 7, false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::string numbering;
    EXPECT_EQ(Access::ExtractTrailingNumbering(engine(), c.form, c.text, numbering, c.start), c.result);
    // Unlike the article above, the numbering is checked for refusals as well: it must stay empty.
    EXPECT_EQ(numbering, c.numbering);
  }
}

// Each call moves the text up to the next delimiter out of the rest and reports the code that
// follows. The space before the delimiter is trimmed, the comma kept. When no delimiter is left,
// the code comes back as one space and the rest is empty, which is how a loop can tell that it is
// done.
TEST_F(HeadingText, SubfieldsAreTakenOneAtATime) {
  std::string rest = D("Smith, John, $d1900-1980.");
  std::string text, next;
  Access::TakeNextSubfield(rest, text, next);
  EXPECT_EQ(text, "Smith, John,");
  EXPECT_EQ(next, "d");
  EXPECT_EQ(rest, "1900-1980.");
  Access::TakeNextSubfield(rest, text, next);
  EXPECT_EQ(text, "1900-1980.");
  EXPECT_EQ(next, " ");
  EXPECT_EQ(rest, "");
}

// A subfield used by one element is not used again by a later one: "$*By2$*B" takes both $y first,
// so the second element finds just $vSources. A captured $y without text is written when the
// element names code y, but left out when "$*B" takes the group as a whole.
TEST_F(HeadingText, NewPatternsAreFilledFromTheCapturedSubfields) {
  Access::SetFloatingSubfields(engine(), {{"History", "x", "A", false},
                                          {"Sources", "v", "B", false},
                                          {"", "y", "B", false},
                                          {"Early", "y", "B", false}});
  const auto pattern = [&](std::string_view p) { return Access::ParseSubfieldPattern(engine(), D(p)); };
  struct Case {
    std::string pattern;
    std::string filled;
  };
  const std::vector<Case> cases = {
      {"$*A$*B", "$xHistory$vSources$yEarly"},
      {"$*Bv1$vTexts", "$vSources$vTexts"},
      {"$*By2$*B", "$y$yEarly$vSources"},
      {"$*By$*Ax1", "$y$yEarly$xHistory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pattern);
    std::string text = D("$aNew");
    // The captured subfields are set once before the loop, so the rows also show that a fill
    // leaves them available for the next heading.
    Access::FillNewHeadingPattern(engine(), text, pattern(c.pattern));
    EXPECT_EQ(Show(text), "$aNew" + c.filled);
  }
}

// A field counts when it is an 880 whose $6 names a tag in the list. The 100 has a $6 but is no
// 880, the second 880 links to 245, which is not listed, and the last has no $6. The 001 is
// visited too, hence five results for four data fields.
TEST_F(HeadingText, LinkedVernacularFieldsAreChosenByTheirLink) {
  marc::Utf8MarcRecordClass& r = Access::Record(engine());
  r.MarcRecordIn(testing::BuildRecord(
      {"001 1", "100 1  $6880-01$aSmith", "880 1  $6100-01/(N$aSmith", "880 10 $6245-01$aTitle", "880 1  $aNone"}));
  const std::string tags = "100 400 600 700 800";
  std::vector<bool> linked;
  // The helper judges the field the record currently stands on, so the position must be moved
  // before each call.
  if (r.FldMoveTop())
    while (r.FldMoveNext(true)) linked.push_back(Access::IsLinkedVernacularField(engine(), tags));
  EXPECT_EQ(linked, (std::vector<bool>{false, false, true, false, false}));
}

}  // namespace
}  // namespace quillmend::correction
