// The subdivision-only pass end to end through ChangeThisRecord: replacing,
// removing and recoding a subdivision string, deleting its field, moving
// geographic subdivisions behind it, the $g of name fields, the whole-$z
// switches and the further headings, each with its change log.
#include "correction/marc_corr_class_utf8.h"

#include <algorithm>

#include <gtest/gtest.h>

#include "correction/corr_test_util.h"

namespace quillmend::correction {
namespace {

using testing::BuildRecord;
using testing::D;
using testing::EngineTest;
using testing::Show;
using Access = MarcCorrClassUtf8TestAccess;

// These tests share one pattern: Define sets the definition, switches are set on the engine after
// it, and Run applies it to a record given as lines. The result code reads 0 for a changed record,
// 1 for an unchanged one and 2 for a changed record whose 880 needs a look.
class SubdivisionPass : public EngineTest {
 protected:
  Outcome Run(const std::vector<std::string>& lines) { return Apply(lines); }
};

TEST_F(SubdivisionPass, ReplacesTheStringWhereItEndsASubfield) {
  Define("180", "$xHistory", "180", "$xHistoriography");
  // The four 650 fields cover the match rule: the string at the field's end, the string before a
  // $v, a longer subfield that merely begins with it, and a heading of another subject system
  // (second indicator 7 with $2local). The first two change.
  const Outcome o = Run({"001 1", "245 10 $aTitle", "650  0 $aChurch$xHistory", "650  0 $aChurch$xHistory$vSources.",
                         "650  0 $aChurch$xHistory and criticism", "650  7 $aChurch$xHistory$2local"});
  EXPECT_EQ(o.result, 0);
  // A changed field gets a closing full stop where it had none, while the untouched fields come
  // back without one. "Sources." already ends in a stop and gets no second one.
  EXPECT_EQ(o.fields, (std::vector<std::string>{
                          "245 10 $aTitle", "650  0 $aChurch$xHistoriography.",
                          "650  0 $aChurch$xHistoriography$vSources.", "650  0 $aChurch$xHistory and criticism",
                          "650  7 $aChurch$xHistory$2local"}));
  EXPECT_EQ(o.log, (std::vector<std::string>{
                       "650| 0|$aChurch$xHistory -> 650| 0|$aChurch$xHistoriography.",
                       "650| 0|$aChurch$xHistory$vSources. -> 650| 0|$aChurch$xHistoriography$vSources."}));
  // Over the changed record nothing more is found.
  EXPECT_EQ(Run({"001 1", "650  0 $aChurch$xHistoriography."}).result, 1);
}

TEST_F(SubdivisionPass, RemovesRecodesAndDeletes) {
  // Action 1 takes the string out and needs no new tag or text. What stood behind it closes up to
  // the prefix: $aChurch$xHistory$vSources becomes $aChurch$vSources.
  Define("180", "$xHistory", "", "", 1);
  Outcome o = Run({"001 1", "650  0 $aChurch$xHistory$vSources"});
  EXPECT_EQ(o.fields, std::vector<std::string>{"650  0 $aChurch$vSources."});
  EXPECT_EQ(o.log, std::vector<std::string>{"650| 0|$aChurch$xHistory$vSources -> 650| 0|$aChurch$vSources."});

  // Action 3 makes the new text the heading and puts the old prefix behind it. The 651's $aUnited
  // States has to turn into $zUnited States there, and the tag follows the new heading: 151-type
  // field 651 becomes 650.
  Define("180", "$xDiscovery and exploration", "150", "$aDiscoveries in geography", 3);
  o = Run({"001 1", "651  0 $aUnited States$xDiscovery and exploration"});
  EXPECT_EQ(o.result, 0);
  EXPECT_EQ(o.fields, std::vector<std::string>{"650  0 $aDiscoveries in geography$zUnited States."});
  EXPECT_EQ(o.log, std::vector<std::string>{
                       "651| 0|$aUnited States$xDiscovery and exploration -> 650| 0|$aDiscoveries in "
                       "geography$zUnited States."});

  // Action 2 drops the whole field that holds the string, not just the subdivision. The log then
  // carries a placeholder tag, indicators and text on its new side.
  Define("180", "$xHistory", "", "", 2);
  o = Run({"001 1", "245 10 $aTitle", "650  0 $aChurch$xHistory", "650  0 $aChurch$xPolity"});
  EXPECT_EQ(o.result, 0);
  EXPECT_EQ(o.fields, (std::vector<std::string>{"245 10 $aTitle", "650  0 $aChurch$xPolity"}));
  EXPECT_EQ(o.log, std::vector<std::string>{"650| 0|$aChurch$xHistory -> ...|..|<entire field removed>"});

  // A deleted field whose 880 partner is missing asks for review.
  o = Run({"001 1", "650  0 $6880-03$aChurch$xHistory"});
  // The field goes even though its $6 names an 880 that is not in the record; the missing partner
  // shows in the result code, not in the fields.
  EXPECT_EQ(o.result, 2);
  EXPECT_TRUE(o.fields.empty());
  // Here the 880 with the matching link number 01 is present, so it is deleted along with the 650
  // and nothing is left for review.
  o = Run({"001 1", "650  0 $6880-01$aChurch$xHistory", "880  0 $6650-01$aVernacular$xHistory"});
  EXPECT_EQ(o.result, 0);
  EXPECT_TRUE(o.fields.empty());
}

// The changed field's 880 partner takes the same change where it holds the
// old subdivision in the same place among its $v $x $y $z, with its own
// closing mark; a partner that cannot follow marks the record for review.
// "~" stands for the "$" of a $6's script code ("/$1" CJK).
TEST_F(SubdivisionPass, TheLinked880TakesTheSameChangeOrAsksForReview) {
  // This has to run after the "$" signs have been turned into delimiters. A "$" written directly
  // in "/$1" would become a delimiter itself and split the $6 in two.
  const auto literal_dollars = [](std::string text) {
    std::replace(text.begin(), text.end(), '~', '$');
    return text;
  };
  const std::string field = "651  0 $6880-04$aHanda-shi (Japan)$xHistory$xSources.";
  const std::string partner = "880  4 $6651-04/~1$a半田市 (Japan)$xHistory$xSources.";
  struct Case {
    std::string what;
    int action;
    std::vector<std::string> lines;
    int result;
    std::vector<std::string> fields;
  };
  // Place is counted among the subdivisions: $xSources is the second one in the field, so a
  // partner holding it as the first does not follow and gives 2. Removing it leaves $xHistory
  // last, which then takes the closing stop in both fields. A rebuild by action 3 changes the 651
  // to a 650 but leaves the partner as it was.
  const std::vector<Case> cases = {
      {"the partner holds the subdivision as the field does", 0, {field, partner}, 0,
       {"651  0 $6880-04$aHanda-shi (Japan)$xHistory$vSources.",
        "880  4 $6651-04/~1$a半田市 (Japan)$xHistory$vSources."}},
      {"the partner's subdivisions are in its own script", 0,
       {field, "880  4 $6651-04/~1$a半田市 (Japan)$x歴史$x史料."}, 2,
       {"651  0 $6880-04$aHanda-shi (Japan)$xHistory$vSources.",
        "880  4 $6651-04/~1$a半田市 (Japan)$x歴史$x史料."}},
      {"the partner holds the subdivision in another place", 0,
       {field, "880  4 $6651-04/~1$a半田市 (Japan)$xSources."}, 2,
       {"651  0 $6880-04$aHanda-shi (Japan)$xHistory$vSources.", "880  4 $6651-04/~1$a半田市 (Japan)$xSources."}},
      {"the link names no partner", 0, {field}, 2, {"651  0 $6880-04$aHanda-shi (Japan)$xHistory$vSources."}},
      {"the subdivision removed", 1, {field, partner}, 0,
       {"651  0 $6880-04$aHanda-shi (Japan)$xHistory.", "880  4 $6651-04/~1$a半田市 (Japan)$xHistory."}},
      {"a new heading built around the field", 3, {field, partner}, 2,
       {"650  0 $6880-04$aSources$zHanda-shi (Japan)$xHistory.", partner}},
      {"an identifier after the subdivision", 0,
       {"650  0 $6880-02$aChurch history$xSources.$0http://id.loc.gov/authorities/subjects/sh99001468",
        "880  4 $6650-02/~1$a教会史$xSources.$0http://id.loc.gov/authorities/subjects/sh99001468"},
       0,
       {"650  0 $6880-02$aChurch history$vSources.$0http://id.loc.gov/authorities/subjects/sh99001468",
        "880  4 $6650-02/~1$a教会史$vSources.$0http://id.loc.gov/authorities/subjects/sh99001468"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.action == 1) {
      Define("180", "$xSources", "", "", 1);
    } else {
      // Action 0 recodes the string from $x to $v, and action 3 makes it the $a of a new 150
      // heading. Removal is set apart above because it takes an empty new tag and text.
      Define("180", "$xSources", c.action == 3 ? "150" : "185", c.action == 3 ? "$aSources" : "$vSources", c.action);
    }
    std::vector<std::string> lines = {"001 ocm45209817"};
    lines.insert(lines.end(), c.lines.begin(), c.lines.end());
    // ApplyTo is used in place of Run because the script code's "$" must go in between building
    // the record and changing it.
    const Outcome o = ApplyTo(literal_dollars(BuildRecord(lines)));
    EXPECT_EQ(o.result, c.result);
    std::vector<std::string> expected;
    // The first seven characters are the tag, a blank, the two indicators and a blank, as in "651
    // 0 ". The text behind them takes the same way through Show as the actual fields, and "~" is
    // turned back last so that it compares as a plain "$".
    for (const std::string& line : c.fields)
      expected.push_back(line.substr(0, 7) + literal_dollars(Show(D(line.substr(7)))));
    EXPECT_EQ(o.fields, expected);
    // One entry is expected even where the partner changed too: the 880's change has no log entry
    // of its own.
    EXPECT_EQ(o.log.size(), 1u);
  }
}

TEST_F(SubdivisionPass, AMatchAtTheFirstSubfieldHasNoPrefix) {
  Define("180", "$xHistory", "180", "$xHistoriography");
  EXPECT_EQ(Run({"001 1", "650  0 $xHistory$vSources"}).fields,
            std::vector<std::string>{"650  0 $xHistoriography$vSources."});
  // With nothing in front of the match there is no old heading to recode, so the new $a is
  // followed directly by the rest, $vSources.
  Define("180", "$xHistory", "150", "$aChronology", 3);
  EXPECT_EQ(Run({"001 1", "650  0 $xHistory$vSources"}).fields,
            std::vector<std::string>{"650  0 $aChronology$vSources."});
}

TEST_F(SubdivisionPass, GeographicSubdivisionsCanFollowTheNewString) {
  Define("180", "$xHistory", "180", "$xSocial life and customs");
  // Define begins with a Reset, so a switch belongs after it; the second definition below sets
  // this one again for the same reason.
  engine().GeographicSubdivisionCanFollow(true);
  Outcome o = Run({"001 1", "650  0 $aFarm life$zOntario$xHistory",
                   "650  0 $aFarm life$zCanada$xProvinces$xHistory", "650  0 $aFarm life$zCanada$xMaps$xHistory"});
  // The place moves behind the new string, and $xProvinces moves with its $zCanada as one unit.
  // $xMaps is an ordinary topic: it stays in front of the new string while $zCanada alone moves to
  // the end.
  EXPECT_EQ(o.fields, (std::vector<std::string>{
                          "650  0 $aFarm life$xSocial life and customs$zOntario.",
                          "650  0 $aFarm life$xSocial life and customs$zCanada$xProvinces.",
                          "650  0 $aFarm life$xMaps$xSocial life and customs$zCanada."}));
  EXPECT_EQ(o.log.size(), 3u);

  // With a new heading, the moved subdivisions come after the prefix,
  // whose first subfield is recoded.
  Define("180", "$xHistory", "150", "$aChronology", 3);
  engine().GeographicSubdivisionCanFollow(true);
  o = Run({"001 1", "650  0 $aFarm life$zOntario$xHistory"});
  EXPECT_EQ(o.fields, std::vector<std::string>{"650  0 $aChronology$xFarm life$zOntario."});
}

TEST_F(SubdivisionPass, WholeGeographicSubdivisionSwitches) {
  Define("181", "$zFrance", "181", "$zFrance (Republic)");
  // $zFrance followed by $zParis is part of a longer place and changes; $zFrance standing alone is
  // the whole place and is left.
  engine().ChangeOnlyIfNotWholeGeographicSubdivision(true);
  Outcome o = Run({"001 1", "651  0 $aArt$zFrance$zParis", "651  0 $aArt$zFrance"});
  EXPECT_EQ(o.fields, (std::vector<std::string>{"651  0 $aArt$zFrance (Republic)$zParis.", "651  0 $aArt$zFrance"}));

  Define("181", "$zParis", "181", "$zParis (France)");
  // The opposite switch: $zParis changes where no other $z stands next to it. After $zFrance or
  // before $zMarais it is part of a longer place and stays. The changed field ends in ")" and gets
  // no full stop.
  engine().ChangeOnlyWholeGeographicSubdivision(true);
  o = Run({"001 1", "651  0 $aArt$zFrance$zParis$xHistory", "651  0 $aArt$zParis", "651  0 $aArt$zParis$zMarais"});
  EXPECT_EQ(o.fields, (std::vector<std::string>{"651  0 $aArt$zFrance$zParis$xHistory", "651  0 $aArt$zParis (France)",
                                                "651  0 $aArt$zParis$zMarais"}));
}

TEST_F(SubdivisionPass, APlaceInTheGOfANameFieldFollows) {
  Define("181", "$zFrance", "181", "$zFrance (Republic)");
  const Outcome o = Run({"001 1", "110 1  $aGermany (West).$tTreaties, etc.$gFrance,$d1963",
                         "651  0 $aArt$zFrance", "710 1  $aGermany.$tTreaties, etc.$gFrance"});
  // The comma after France is kept behind the longer name, giving "France (Republic)," before the
  // $d. The 110 gains a stop after 1963, while the fields ending in ")" do not.
  EXPECT_EQ(o.fields, (std::vector<std::string>{"110 1  $aGermany (West).$tTreaties, etc.$gFrance (Republic),$d1963.",
                                                "651  0 $aArt$zFrance (Republic)",
                                                "710 1  $aGermany.$tTreaties, etc.$gFrance (Republic)"}));
  EXPECT_EQ(o.log.size(), 3u);

  // Without a new text there is no place to put in the $g.
  Define("181", "$zFrance", "", "", 1);
  EXPECT_EQ(Run({"001 1", "110 1  $aGermany.$tTreaties, etc.$gFrance"}).result, 1);
}

// The geographic-subdivision calls change a place: a new heading (action
// 3) is no rebuild of the field there.
TEST_F(SubdivisionPass, GeographicCallsReplaceThePlace) {
  // Old and new heading are the same here, so the difference lies in the $z pair set below. $aArt
  // must stay the heading, not move behind a new one as in the other action 3 tests.
  Define("151", "$aFrance", "151", "$aFrance", 3);
  engine().OldGeographicSubdivision(D("$zParis"));
  engine().NewGeographicSubdivision(D("$zParis (France)"));
  const Outcome o = Run({"001 1", "650  0 $aArt$zParis"});
  EXPECT_EQ(o.fields, std::vector<std::string>{"650  0 $aArt$zParis (France)"});
}

TEST_F(SubdivisionPass, FurtherHeadingsAreAddedBesideEachChange) {
  Define("180", "$xHistory", "180", "$xHistoriography");
  engine().AddMultipleExtension("650", " 0", D("$xChronology"));
  const Outcome o = Run({"001 1", "650  0 $aChurch$xHistory$vSources", "650  0 $aChurch$xChronology$vSources"});
  // The further heading built from this field would be $aChurch$xChronology$vSources, which the
  // record already holds, so no second copy is added and the log has a single entry.
  EXPECT_EQ(o.fields, (std::vector<std::string>{"650  0 $aChurch$xHistoriography$vSources.",
                                                "650  0 $aChurch$xChronology$vSources"}));
  EXPECT_EQ(o.log, std::vector<std::string>{
                       "650| 0|$aChurch$xHistory$vSources -> 650| 0|$aChurch$xHistoriography$vSources."});

  const Outcome added = Run({"001 1", "650  0 $aArt$xHistory"});
  EXPECT_EQ(added.fields,
            (std::vector<std::string>{"650  0 $aArt$xHistoriography.", "650  0 $aArt$xChronology"}));
  // An added field stands on the old side of its log entry, with the placeholder on the new side.
  // The further heading is added without the closing stop that the changed field receives.
  EXPECT_EQ(added.log, (std::vector<std::string>{"650| 0|$aArt$xHistory -> 650| 0|$aArt$xHistoriography.",
                                                 "650| 0|$aArt$xChronology -> ...|..|<new field added>"}));
}

TEST_F(SubdivisionPass, VXVariantsMatchWhenAsked) {
  Define("180", "$xHistory", "180", "$xHistoriography");
  EXPECT_EQ(Run({"001 1", "650  0 $aArt$vHistory"}).result, 1);
  // The definition stays set between the two runs, so the switch alone makes the difference. The
  // match on $v is written with the $x of the new text.
  engine().OverlookSubfieldVXDifferences(true);
  EXPECT_EQ(Run({"001 1", "650  0 $aArt$vHistory"}).fields, std::vector<std::string>{"650  0 $aArt$xHistoriography."});
}

}  // namespace
}  // namespace quillmend::correction
