// The heading passes on small records, for the rules the golden scenarios
// do not show: matching at subfield boundaries and wildcards, the record's
// punctuation, the control number, geographic carries, whole geographic
// subdivisions, single $z removal, deletions of a main entry, duplicates,
// further headings, and the place-name caches over several records.
#include "correction/marc_corr_class_utf8.h"

#include <functional>

#include <gtest/gtest.h>

#include "correction/corr_test_util.h"

namespace quillmend::correction {
namespace {

using testing::BuildRecord;
using testing::D;
using testing::EngineTest;
using testing::Show;

class HeadingPass : public EngineTest {
 protected:
  Outcome Run(const std::vector<std::string>& lines, std::string_view leader = marc::testing::kBibLeader) {
    return Apply(lines, leader);
  }
  // The one subject field of a record after the correction.
  std::string Subject(std::string_view line) {
    const Outcome o = Run({"001 1", std::string(line)});
    return o.fields.empty() ? "" : o.fields.back();
  }
};

TEST_F(HeadingPass, HeadingsMatchAtSubfieldBoundaries) {
  Define("150", "$aA$xB", "150", "$aN$xB");
  EXPECT_EQ(Subject("650  0 $aA$xB$xC"), "650  0 $aN$xB$xC.");
  EXPECT_EQ(Subject("650  0 $aA$xBC"), "650  0 $aA$xBC");
  EXPECT_EQ(Subject("650  0 $aA.$xB."), "650  0 $aN$xB.");

  // A "*" takes any text, one character long too.
  Define("150", "$aArt$y*", "150", "$aFine arts");
  EXPECT_EQ(Subject("650  0 $aArt$y1900-1999$xHistory"), "650  0 $aFine arts$xHistory.");
  EXPECT_EQ(Subject("650  0 $aArt$yX"), "650  0 $aFine arts.");

  // Only the whole geographic subdivision: a $z that goes on is another
  // heading.
  Define("151", "$aFrance$zParis", "151", "$aFrance$zParis (City)");
  engine().ChangeOnlyWholeGeographicSubdivision(true);
  EXPECT_EQ(Subject("651  0 $aFrance$zParis$zMarais"), "651  0 $aFrance$zParis$zMarais");
  EXPECT_EQ(Subject("651  0 $aFrance$zParis$xHistory"), "651  0 $aFrance$zParis (City)$xHistory.");
}

TEST_F(HeadingPass, SeriesPunctuationFollowsTheRecordsDescription) {
  Define("130", "$aOld series", "130", "$aNew series");
  engine().AuthoritySeriesCode("a");
  const std::vector<std::string> lines = {"001 1", "830  0 $aOld series ;$vv. 7."};
  struct Case {
    std::string leader;
    std::vector<std::string> extra;
    std::string field;
  };
  const std::vector<Case> cases = {
      {"00000nam a2200000 a 4500", {}, "830  0 $aNew series ;$vv. 7."},
      {"00000nam a2200000 c 4500", {}, "830  0 $aNew series,$vv. 7."},
      {"00000nam a2200000 z 4500", {"040   $aXX$erda"}, "830  0 $aNew series ;$vv. 7."},
      {"00000nam a2200000 z 4500", {"040   $aXX$eRDA"}, "830  0 $aNew series,$vv. 7."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.leader + (c.extra.empty() ? "" : " " + c.extra[0]));
    std::vector<std::string> record = {"001 1"};
    record.insert(record.end(), c.extra.begin(), c.extra.end());
    record.push_back(lines[1]);
    EXPECT_EQ(Run(record, c.leader).fields.back(), c.field);
  }
}

TEST_F(HeadingPass, ControlNumberGoesWhereNothingButRelatorsFollow) {
  Define("100", "$aSmith, John", "100", "$aSmith, J.");
  engine().HeadingControlNumber("n123");
  const Outcome o = Run({"001 1", "100 1  $aSmith, John", "700 1  $aSmith, John,$eeditor.",
                         "700 1  $aSmith, John.$tPoems."});
  EXPECT_EQ(o.fields, (std::vector<std::string>{"100 1  $aSmith, J.$0n123", "700 1  $aSmith, J.,$eeditor.$0n123",
                                                "700 1  $aSmith, J.$tPoems."}));
}

// A request that names the identifier the field already holds revises the
// heading in place: its $0 and its real-world object's $1 stay, in the
// field and in its 880; another number replaces them. (Bringing the 880's
// dates in line is another step's.)
TEST_F(HeadingPass, AHeadingRevisedInPlaceKeepsItsIdentifiers) {
  const std::string uri = "http://id.loc.gov/authorities/names/n87933518";
  const std::string rwo = "$1http://www.wikidata.org/entity/Q99999902";
  const std::string hebrew =
      "\xD7\xA7\xD7\x95\xD7\x9C\xD7\xA7\xD7\x94, \xD7\x90\xD7\x95\xD7\x98\xD7\x95 \xD7\x93\xD7\x91";
  struct Case {
    std::string number;
    std::string identifiers;  // what follows the heading after the change
  };
  const std::vector<Case> cases = {
      {"n87933518", "$0" + uri + rwo},
      {uri, "$0" + uri + rwo},
      {"https://id.loc.gov/authorities/names/n87933518", "$0" + uri + rwo},
      {"(DLC)n  87933518", "$0" + uri + rwo},
      {"n2001012345", "$0n2001012345"},
      {"http://id.loc.gov/authorities/names/n87933519", "$0http://id.loc.gov/authorities/names/n87933519"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.number);
    Define("100", "$aKulka, Otto Dov", "100", "$aKulka, Otto Dov,$d1933-2021");
    engine().HeadingControlNumber(c.number);
    const Outcome o = Run({"001 1", "245 10 $aLandscapes of the metropolis of death /$cOtto Dov Kulka.",
                           "600 10 $6880-01$aKulka, Otto Dov.$0" + uri + rwo,
                           "880 10 $6600-01/(2/r$a" + hebrew + ".$0" + uri + rwo});
    ASSERT_EQ(o.fields.size(), 3u);
    EXPECT_EQ(o.fields[1], "600 10 $6880-01$aKulka, Otto Dov,$d1933-2021." + c.identifiers);
    EXPECT_TRUE(o.fields[2].ends_with(Show(hebrew) + "." + c.identifiers)) << o.fields[2];
  }
}

TEST_F(HeadingPass, AGeographicSubdivisionAfterTheHeadingMovesIntoIt) {
  Define("151", "$aX$zFrance", "151", "$aY$zFrance$xZ");
  EXPECT_EQ(Subject("651  0 $aX$zFrance$zParis."), "651  0 $aY$zFrance$zParis$xZ.");
  EXPECT_EQ(Subject("651  0 $aX$zFrance$zU.S."), "651  0 $aY$zFrance$zU.S.$xZ.");
}

TEST_F(HeadingPass, ASingleZIsRemovedWhenAsked) {
  Define("150", "$aArt", "150", "$aFine arts$zFrance");
  engine().RemoveSingleSfdZKeepDoubleZ(true);
  EXPECT_EQ(Subject("650  0 $aArt"), "650  0 $aFine arts.");
  EXPECT_EQ(Subject("650  0 $aArt$zParis"), "650  0 $aFine arts$zFrance$zParis.");
}

// Every place that adds or moves a closing full stop puts it before the
// trailing identifiers ($0, $1) and codes, never into a URI. (The record
// object decomposes what it holds, shown as <hh>, and files $2 before $0.)
TEST_F(HeadingPass, ClosingFullStopNeverGoesIntoAnIdentifier) {
  const std::string sh = "$0http://id.example.org/authorities/subjects/sh0000001";
  const std::string nr = "$1http://id.example.org/rwo/agents/n0000001";
  struct Case {
    std::string what;
    std::function<void()> define;
    std::string field, after;
  };
  const std::vector<Case> cases = {
      {"heading pass, 651",
       [&] { Define("151", "$aTurkey", "151", "$aT\xC3\xBCrkiye"); },
       "651  0 $aTurkey$xHistory" + sh, "651  0 $aTu<CC><88>rkiye$xHistory." + sh},
      {"heading pass, 700",
       [&] { Define("100", "$aSmith, John,$d1900-", "100", "$aSmith, John,$d1900-1980"); },
       "700 1  $aSmith, John,$d1900-" + nr, "700 1  $aSmith, John,$d1900-1980." + nr},
      {"subdivision pass",
       [&] { Define("181", "$zTurkey", "181", "$zT\xC3\xBCrkiye"); },
       "650  0 $aMissions$zTurkey." + sh, "650  0 $aMissions$zTu<CC><88>rkiye." + sh},
      {"subdivision pass, new heading",
       [&] { Define("180", "$xHistory", "150", "$aChronology", 3); },
       "650  0 $aChurch$xHistory" + sh + "$2local", "650  0 $aChronology$xChurch.$2local" + sh},
      {"geographic subdivisions after",
       [&] {
         Define("150", "$aArt$xHistory", "150", "$aFine arts$xHistory");
         engine().GeographicSubdivisionsComeAfter(D("$aFine arts"));
         engine().AuthorityDescCatCode("n");
       },
       "650  0 $aArt$zFrance$xHistory" + sh, "650  0 $aFine arts$zFrance$xHistory." + sh},
      {"single $z removed",
       [&] {
         Define("150", "$aArt", "150", "$aFine arts$zFrance");
         engine().RemoveSingleSfdZKeepDoubleZ(true);
       },
       "650  0 $aArt" + sh, "650  0 $aFine arts." + sh},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.define();
    EXPECT_EQ(Subject(D(c.field)), c.after);
  }
}

// A traced series statement keeps its 880 in line: the partner names the
// 490 and takes its indicators; the added 830 has no partner. Worked in
// the vernacular, the 880 itself names the 490.
TEST_F(HeadingPass, ATracedSeriesStatementKeepsItsPartnerLinked) {
  Define("130", "$aOld series", "130", "$aNew series");
  engine().AuthoritySeriesCode("a");
  Outcome o = Run({"001 ocm00000001", "245 10 $aFirst book.", "440  0 $6880-05$aOld series ;$vv. 5",
                   "880  0 $6440-05/(N$a\xD0\xA1\xD0\xB5\xD1\x80\xD0\xB8\xD1\x8F ;$vv. 5"});
  EXPECT_EQ(o.result, 2);
  EXPECT_EQ(o.fields, (std::vector<std::string>{
                          "245 10 $aFirst book.", "490 1  $6880-05$aOld series ;$vv. 5",
                          "880 1  $6490-05/(N$a<D0><A1><D0><B5><D1><80><D0><B8><D1><8F> ;$vv. 5",
                          "830  0 $aNew series ;$vv. 5."}));

  Define("130", "$a\xD0\xA1\xD0\xB5\xD1\x80\xD0\xB8\xD1\x8F", "130", "$aNova seriya");
  engine().AuthoritySeriesCode("a");
  engine().VernacularData(true);
  o = Run({"001 ocm00000002", "245 10 $aFirst book.", "440  0 $6880-05$aSeriya ;$vv. 5",
           "880  0 $6440-05/(N$a\xD0\xA1\xD0\xB5\xD1\x80\xD0\xB8\xD1\x8F ;$vv. 5"});
  ASSERT_EQ(o.fields.size(), 4u);
  EXPECT_EQ(o.fields[2], "880 1  $6490-05/(N$a<D0><A1><D0><B5><D1><80><D0><B8><D1><8F> ;$vv. 5");
}

// Series statements traced in a series correction, whole records after the
// change: the statement stays as transcribed in a traced 490 (its ISSN with
// it), the added entry carries the new heading and the statement's
// numbering, a partner follows its 490, and no field becomes a 440.
TEST_F(HeadingPass, ATracedSeriesStatementKeepsItsNumberingAndNoFieldBecomesA440) {
  struct Case {
    std::string what;
    std::string old_field, new_field;
    std::vector<std::string> lines;  // after 001, 008 and 245
    int result;
    std::vector<std::string> fields;  // after 245
    bool romanization = false;
    bool merge_numbering = false;
    std::string_view leader = marc::testing::kBibLeader;
  };
  const std::string everyman = "$aEveryman's library";
  const std::string everyman_new = "$aEveryman's library (London, England)";
  const std::string pelican = "$aPelican history of art";
  const std::string pelican_new = "$aYale University Press Pelican history of art";
  const std::vector<Case> cases = {
      {"(a) the statement is the heading, with its numbering", everyman, everyman_new,
       {"490 0  $aEveryman's library ;$vno. 22"}, 0,
       {"490 1  $aEveryman's library ;$vno. 22", "830  0 $aEveryman's library (London, England) ;$vno. 22."}},
      {"(a) in a record without ISBD punctuation", everyman, everyman_new, {"490 0  $aEveryman's library,$vno. 22"},
       0, {"490 1  $aEveryman's library,$vno. 22", "830  0 $aEveryman's library (London, England),$vno. 22."}, false,
       false, "00000nam a2200000   4500"},
      {"(a) with an ISSN, which stays in the statement", everyman, everyman_new,
       {"490 0  $aEveryman's library,$x0071-3333 ;$vno. 22"}, 0,
       {"490 1  $aEveryman's library,$x0071-3333 ;$vno. 22",
        "830  0 $aEveryman's library (London, England) ;$vno. 22."}},
      {"(b) an article before the heading", pelican, pelican_new, {"490 0  $aThe Pelican history of art ;$vZ13"},
       0, {"490 1  $aThe Pelican history of art ;$vZ13", "830  0 $aYale University Press Pelican history of art ;$vZ13."}},
      {"(c) an article and the numbering in the statement's text", pelican, pelican_new,
       {"490 0  $aThe Pelican history of art no. 13"}, 0,
       {"490 1  $aThe Pelican history of art no. 13",
        "830  0 $aYale University Press Pelican history of art ;$vno. 13."}},
      {"a statement that already reads as the new heading", pelican, pelican_new,
       {"490 0  $aYale University Press Pelican history of art,$x0553-4747 ;$v38"}, 0,
       {"490 1  $aYale University Press Pelican history of art,$x0553-4747 ;$v38",
        "830  0 $aYale University Press Pelican history of art ;$v38."}},
      {"the new heading after an article", pelican, pelican_new,
       {"490 0  $aThe Yale University Press Pelican history of art"}, 0,
       {"490 1  $aThe Yale University Press Pelican history of art",
        "830  0 $aYale University Press Pelican history of art."}},
      {"a statement with an 880 partner", "$aLiteraturnye pamiatniki",
       "$aLiteraturnye pamiatniki (Akademiia nauk SSSR)",
       {"490 0  $6880-04$aLiteraturnye pamiatniki", "880 0  $6490-04/(N$aЛитературные памятники"}, 0,
       {"490 1  $6880-04$aLiteraturnye pamiatniki", "880 1  $6490-04/(N$aЛитературные памятники",
        "830  0 $aLiteraturnye pamiatniki (Akademiia nauk SSSR)"}},
      {"two statements, one of the series", everyman, everyman_new,
       {"490 0  $aEveryman's library ;$vno. 22$aEveryman's library. Poetry and the drama"}, 0,
       {"490 1  $aEveryman's library ;$vno. 22", "830  0 $aEveryman's library (London, England) ;$vno. 22.",
        "490 0  $aEveryman's library. Poetry and the drama"}},
      {"two statements and a partner, which cannot follow them both", everyman, everyman_new,
       {"490 0  $6880-02$aEveryman's library ;$vno. 22$aEveryman's library. Poetry and the drama",
        "880 0  $6490-02/(N$aБиблиотека Эвримен ;$vno. 22$aПоэзия"},
       2,
       {"490 1  $6880-02$aEveryman's library ;$vno. 22", "880 1  $6490-02/(N$aБиблиотека Эвримен ;$vno. 22$aПоэзия",
        "830  0 $aEveryman's library (London, England) ;$vno. 22.",
        "490 0  $aEveryman's library. Poetry and the drama"}},
      {"a record's own 440 romanized in place", "$aBiblioteka poeta", "$aBiblioteka poėta",
       {"440  0 $aBiblioteka poeta ;$v12"}, 0, {"440  0 $aBiblioteka poe\xCC\x87ta ;$v12"}, true},
      {"a record's own 440 with its number moved into $v", "$aAnnals of mathematics studies",
       "$aAnnals of mathematics studies", {"440  0 $aAnnals of mathematics studies.$nno. 76"}, 0,
       {"440  0 $aAnnals of mathematics studies ;$vno. 76"}, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Define("130", c.old_field, "130", c.new_field);
    engine().AuthoritySeriesCode("a");
    engine().RomanizationChange(c.romanization);
    engine().MoveTerminalNOrPToV(c.merge_numbering);
    std::vector<std::string> lines = {"001 ocm12345678", "008 850614s1985    enka     b    001 0 eng  ",
                                      "245 10 $aA title."};
    lines.insert(lines.end(), c.lines.begin(), c.lines.end());
    const Outcome o = Run(lines, c.leader);
    EXPECT_EQ(o.result, c.result);
    std::vector<std::string> expected = {"245 10 $aA title."};
    for (const std::string& line : c.fields) expected.push_back(line.substr(0, 7) + Show(D(line.substr(7))));
    EXPECT_EQ(o.fields, expected);
  }
}

// A uniform-title request outside series mode changes a record's own 440
// in place; the log names the tag the field keeps.
TEST_F(HeadingPass, ARecordsOwn440ChangedInPlaceIsLoggedAsA440) {
  Define("130", "$aOld series", "130", "$aNew series");
  const Outcome o = Run({"001 ocm00000003", "245 10 $aA title.", "440  0 $aOld series ;$vv. 5"});
  EXPECT_EQ(o.fields, (std::vector<std::string>{"245 10 $aA title.", "440  0 $aNew series ;$vv. 5"}));
  EXPECT_EQ(o.log, std::vector<std::string>{"440| 0|$aOld series ;$vv. 5 -> 440| 0|$aNew series ;$vv. 5"});
}

// A definition typed with precomposed letters is taken in the decomposed
// form the record holds: the changed field holds one form only, and its
// 880 partner is brought in line.
TEST_F(HeadingPass, APrecomposedDefinitionChangesADecomposedRecordInItsForm) {
  Define("100", "$aShevchenko, Hryhori\xC4\xAD,$d1900-", "100", "$aShevchenko, Hryhori\xC4\xAD,$d1900-1980");
  const Outcome o = Run({"001 in00000007", "100 1  $6880-01$aShevchenko, Hryhori\xC4\xAD,$d1900-",
                         "245 10 $aPoems.", "880 1  $6100-01/(N$a\xD0\xA8\xD0\xB5\xD0\xB2,$d1900-"});
  EXPECT_EQ(o.fields, (std::vector<std::string>{"100 1  $6880-01$aShevchenko, Hryhorii<CC><86>,$d1900-1980.",
                                                "245 10 $aPoems.",
                                                "880 1  $6100-01/(N$a<D0><A8><D0><B5><D0><B2>,$d1900-1980."}));
}

TEST_F(HeadingPass, DeletingTheMainEntryMakesTheTitleFile) {
  Define("100", "$aSmith, John", "", "", 2);
  const Outcome o = Run({"001 1", "100 1  $aSmith, John.", "245 14 $6880-01$aThe title.", "880 14 $6245-01$aTitul."});
  EXPECT_EQ(o.result, 0);
  EXPECT_EQ(o.fields, (std::vector<std::string>{"245 04 $6880-01$aThe title.", "880 04 $6245-01$aTitul."}));
  EXPECT_EQ(o.log, std::vector<std::string>{"100|1 |$aSmith, John. -> ...|..|  <entire field removed>"});
}

TEST_F(HeadingPass, AChangedUniformTitleThatIsNowTheTitleGoes) {
  Define("130", "$aHamlet (Play)", "130", "$aHamlet");
  const Outcome o = Run({"001 1", "130 0  $aHamlet (Play)", "245 10 $aHamlet."});
  EXPECT_EQ(o.fields, std::vector<std::string>{"245 00 $aHamlet."});
  EXPECT_EQ(o.log, std::vector<std::string>{
                       "130|0 |$aHamlet (Play) -> 130|0 |Field changed, then deleted because it's now a duplicate"});
}

TEST_F(HeadingPass, AChangeThatDuplicatesAnotherFieldRemovesThatOne) {
  Define("150", "$aFelines", "150", "$aCats");
  const Outcome o = Run({"001 1", "650  0 $aCats$xBehavior.", "650  0 $aFelines$xBehavior."});
  EXPECT_EQ(o.fields, std::vector<std::string>{"650  0 $aCats$xBehavior."});
  EXPECT_EQ(o.log.size(), 1u);
}

TEST_F(HeadingPass, FurtherHeadingsAreAddedBesideTheChangedField) {
  Define("150", "$aArt", "150", "$aFine arts");
  engine().AddMultipleExtension("650", " 0", D("$aArt criticism"));
  const Outcome o = Run({"001 1", "650  0 $aArt$xHistory.", "650  0 $aArt criticism$xHistory."});
  EXPECT_EQ(o.fields, (std::vector<std::string>{"650  0 $aFine arts$xHistory.", "650  0 $aArt criticism$xHistory."}));
  const Outcome added = Run({"001 1", "650  0 $aArt$zFrance."});
  EXPECT_EQ(added.fields, (std::vector<std::string>{"650  0 $aFine arts$zFrance.", "650  0 $aArt criticism$zFrance."}));
  EXPECT_EQ(added.log.back(), "650| 0|$aArt criticism$zFrance. -> ...|..|<new field added>");
}

TEST_F(HeadingPass, MissingPlaceNamesAreAskedOnceAndThenKnownAbsent) {
  Define("151", "$a*$xDescription and travel", "150", "$aTravel$z*");
  engine().AuthorityDescCatCode("n");
  const std::vector<std::string> lyon = {"001 1", "651  0 $aLyon (France)$xDescription and travel."};
  EXPECT_EQ(Run(lyon).result, 24);
  EXPECT_EQ(engine().DirectForm(), "Lyon (France)");
  EXPECT_EQ(Run(lyon).result, 27);
  engine().IndirectForm("France$zLyon");
  EXPECT_EQ(Run(lyon).fields, std::vector<std::string>{"650  0 $aTravel$zFrance$zLyon."});

  Define("151", "$a*$xHistory", "151", "$a*$xHistory");
  engine().AuthorityDescCatCode("n");
  const std::vector<std::string> paris = {"001 1", "651  0 $aFrance$xHistory$zParis"};
  EXPECT_EQ(Run(paris).result, 25);
  EXPECT_EQ(Show(engine().IndirectForm()), "France$Paris");
  EXPECT_EQ(Run(paris).result, 26);
}

// The pass over the main entry alone compares no indicators: a 100 the
// first pass leaves (its first indicator is not the heading's) becomes the
// uniform title there, and the name is added again as a 700.
TEST_F(HeadingPass, ADroppedMainEntryIsAddedAgain) {
  Define("100", "$aSmith, John.$tPoems", "130", "$aPoems (Smith)");
  engine().OldIndicators("1 ");
  engine().CreateAddedEntryForDroppedMainEntry(true);
  const Outcome o = Run({"001 1", "100 0  $aSmith, John.", "240 10 $aPoems", "245 10 $aPoems /$cJohn Smith."});
  EXPECT_EQ(o.result, 0);
  EXPECT_EQ(o.fields, (std::vector<std::string>{"130 0  $aPoems (Smith)", "245 10 $aPoems /$cJohn Smith.",
                                                "700 1  $aSmith, John."}));
}

// Where the new title is the 245's but the 245 goes on with numbering after
// its statement of responsibility, the 240 first takes the new title and
// then goes, with its 880 partner, at the end of the field's work.
TEST_F(HeadingPass, ARedundant240GoesWithItsPartner) {
  Define("100", "$aShakespeare, William.$tHamlet", "100", "$aShakespeare, William.$tTragedy of Hamlet");
  const Outcome o = Run({"001 1", "100 1  $aShakespeare, William.", "240 10 $6880-01$aHamlet",
                         "245 10 $aTragedy of Hamlet /$cShakespeare.$nPart 2", "880 10 $6240-01$aGamlet"});
  EXPECT_EQ(o.result, 0);
  EXPECT_EQ(o.fields, (std::vector<std::string>{"100 1  $aShakespeare, William.",
                                                "245 10 $aTragedy of Hamlet /$cShakespeare.$nPart 2"}));
}

TEST_F(HeadingPass, ANewSubjectSystemRewritesTheSourceAndIndicator) {
  Define("150", "$aCats", "150", "$aFelines");
  engine().NewAuthoritySubjectSystemCode("z/fast");
  EXPECT_EQ(Subject("650  0 $aCats"), "650  7 $aFelines.$2fast");
  EXPECT_EQ(Subject("650  1 $aCats"), "650  1 $aCats");

  Define("150", "$aCats", "150", "$aFelines");
  engine().OldAuthoritySubjectSystemCode("zlocal");
  engine().NewAuthoritySubjectSystemCode("a");
  EXPECT_EQ(Subject("650  7 $aCats$2local"), "650  0 $aFelines.");
  EXPECT_EQ(Subject("650  7 $aCats$2other"), "650  7 $aCats$2other");

  // An LCSH genre term under 7 names its thesaurus in $2: the new source
  // takes that $2's place, as it takes a named source's.
  Define("155", "$aFantasy fiction", "155", "$aFantasy fiction");
  engine().NewAuthoritySubjectSystemCode("zlcgft");
  EXPECT_EQ(Subject("655  7 $aFantasy fiction.$2lcsh"), "655  7 $aFantasy fiction.$2lcgft");
  EXPECT_EQ(Subject("655  0 $aFantasy fiction."), "655  7 $aFantasy fiction.$2lcgft");
}

// A local genre heading moved to another thesaurus: every field the
// request's source fits takes the new source in its first $2, a stray full
// stop after the old code gone, and keeps what follows it (an identifier,
// the institution it applies to). With a control number, the old
// vocabulary's identifier gives way to the request's.
TEST_F(HeadingPass, ASourceChangeRewritesTheFirstSourceAndKeepsWhatFollowsIt) {
  const std::string lcgft = "http://id.loc.gov/authorities/genreForms/gf2014026049";
  const std::string local = "$0http://vocab.library.example.edu/genre/117";
  struct Case {
    std::string field, after;
    bool control_number = false;
  };
  const std::vector<Case> cases = {
      {"655  7 $aElectronic books.$2local", "655  7 $aElectronic books.$2lcgft"},
      {"655  7 $aElectronic books.$2local.", "655  7 $aElectronic books.$2lcgft"},
      {"655  7 $aElectronic books.$2local" + local, "655  7 $aElectronic books.$2lcgft" + local},
      {"655  7 $aElectronic books.$2local$5CaOTU", "655  7 $aElectronic books.$2lcgft$5CaOTU"},
      {"655  7 $aElectronic books.$2local" + local, "655  7 $aElectronic books.$2lcgft$0" + lcgft, true},
      {"655  7 $aElectronic books.$2local", "655  7 $aElectronic books.$2lcgft$0" + lcgft, true},
      // Other thesauri's headings and headings of no thesaurus stay.
      {"655  7 $aElectronic books.$2localgenre", "655  7 $aElectronic books.$2localgenre"},
      {"655  7 $aElectronic books.$2lcgft", "655  7 $aElectronic books.$2lcgft"},
      {"655  0 $aElectronic books.", "655  0 $aElectronic books."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.field + (c.control_number ? " with a control number" : ""));
    Define("155", "$aElectronic books", "155", "$aElectronic books");
    engine().OldAuthoritySubjectSystemCode("zlocal");
    engine().NewAuthoritySubjectSystemCode("zlcgft");
    if (c.control_number) engine().HeadingControlNumber(lcgft);
    EXPECT_EQ(Subject(c.field), c.after);
  }

  // A heading that stays in the thesaurus the request names takes the
  // request's number beside its $2 as well.
  const std::string fiction = "http://id.loc.gov/authorities/genreForms/gf2011026235";
  Define("155", "$aFeature films", "155", "$aFiction films");
  engine().OldAuthoritySubjectSystemCode("zlcgft");
  engine().HeadingControlNumber(fiction);
  EXPECT_EQ(Subject("655  7 $aFeature films.$2lcgft"), "655  7 $aFiction films.$2lcgft$0" + fiction);
}

TEST_F(HeadingPass, NonfilingCharactersAreSkippedInTitleFields) {
  Define("130", "$aBible", "130", "$aHoly Bible");
  engine().SubjectsOnly(true);
  EXPECT_EQ(Subject("630 40 $aThe Bible$xCriticism."), "630 00 $aHoly Bible$xCriticism.");
}

}  // namespace
}  // namespace quillmend::correction
