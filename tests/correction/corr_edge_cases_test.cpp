// Edge cases of the heading passes and the driver that a plausible wrong
// implementation would pass the other tests with: each row is a small
// real-shaped record through ChangeThisRecord.
#include "correction/marc_corr_class_utf8.h"

#include <functional>

#include <gtest/gtest.h>

#include "correction/corr_test_util.h"

namespace quillmend::correction {
namespace {

using testing::D;
using testing::EngineTest;

// Runs small records through Apply, which comes from the fixture base, and compares the data
// fields handed back with the expected list. Tables of rows go through RunCases: it makes a new
// engine, lets the row's callback set headings and switches on it, puts an 001 before the row's
// fields and checks the outcome. Two checks call Apply directly on an engine they set up
// themselves. Position 18 of this leader is "a"; rows about other punctuation bring their own
// leader.
constexpr std::string_view kAacr2 = "00000nam a2200000 a 4500";

// The callbacks get the fixture as an EdgeCases& inside the class TEST_F derives from it. C++
// refuses protected members through such a base reference, so the using declarations make Define
// and engine public.
class EdgeCases : public EngineTest {
 public:
  using EngineTest::Define;
  using EngineTest::engine;

 protected:
  struct Case {
    std::string what;
    std::function<void(EdgeCases&)> define;
    std::vector<std::string> record;  // its data fields; an 001 goes first
    std::vector<std::string> after;   // the data fields handed back
    // Last, so that a row can leave it out and get kAacr2; only the two Leader/18 rows give their
    // own.
    std::string leader = std::string(kAacr2);
  };
  void RunCases(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.what);
      // A new engine each: Reset keeps some switches.
      engine_ = std::make_unique<MarcCorrClassUtf8>(settings_.context());
      engine_->CharacterSet("U");
      // Has to come after engine_ is replaced, since what it defines lives in the engine; run
      // earlier, it would be lost with the old one.
      c.define(*this);
      std::vector<std::string> lines = {"001 ocm00000001"};
      lines.insert(lines.end(), c.record.begin(), c.record.end());
      EXPECT_EQ(Apply(lines, c.leader).fields, c.after);
    }
  }
};

TEST_F(EdgeCases, HeadingPass) {
  const auto series = [](EdgeCases& t, std::string_view new_tag) {
    t.Define("130", "$aOld series", new_tag, "$aNew series");
    t.engine().AuthoritySeriesCode("a");
  };
  const std::vector<Case> cases = {
      {"v/x variants of the old heading",
       [](EdgeCases& t) {
         t.Define("150", "$aArt$xPeriodicals", "150", "$aFine arts$vPeriodicals");
         t.engine().OverlookSubfieldVXDifferences(true);
       },
       {"650  0 $aArt$vPeriodicals."},
       {"650  0 $aFine arts$vPeriodicals."}},
      {"vernacular data: the regular field is not examined, its 880 is",
       [](EdgeCases& t) {
         t.Define("150", "$aCats", "150", "$aFelines");
         // Both fields hold $aCats, so the output shows which one was examined: only the 880 turns
         // into $aFelines.
         t.engine().VernacularData(true);
       },
       {"650  0 $6880-01$aCats.", "880  0 $6650-01$aCats."},
       {"650  0 $6880-01$aCats.", "880  0 $6650-01$aFelines."}},
      {"a computed 430 is written 440",
       [](EdgeCases& t) { t.Define("130", "$aOld series", "130", "$aNew series"); },
       {"440  0 $aOld series ;$vv. 5"},
       {"440  0 $aNew series ;$vv. 5"}},
      {"Leader/18 i punctuates a series as ISBD",
       [&](EdgeCases& t) { series(t, "130"); },
       {"830  0 $aOld series,$vv. 5."},
       {"830  0 $aNew series ;$vv. 5."},
       "00000nam a2200000 i 4500"},
      {"Leader/18 p punctuates a series as ISBD",
       [&](EdgeCases& t) { series(t, "130"); },
       {"830  0 $aOld series,$vv. 5."},
       {"830  0 $aNew series ;$vv. 5."},
       "00000nam a2200000 p 4500"},
      {"a name/title heading whose title is only in the 245 gains a 240 10",
       [](EdgeCases& t) { t.Define("100", "$aSmith, John.$tPoems", "100", "$aSmith, John.$tSelected poems"); },
       {"100 1  $aSmith, John.", "245 10 $aPoems /$cJohn Smith."},
       {"100 1  $aSmith, John.", "245 10 $aPoems /$cJohn Smith.", "240 10 $aSelected poems"}},
      {"a $k is the title of a field that is no 1XX",
       [](EdgeCases& t) { t.Define("100", "$aSmith, John.$tPoems", "100", "$aSmith, John.$tSelected poems"); },
       {"245 10 $aLetters.", "700 1  $aSmith, John.$kPoems."},
       {"245 10 $aLetters.", "700 1  $aSmith, John.$tSelected poems."}},
      {"a $w is no part of the match and does not stay",
       [](EdgeCases& t) { t.Define("150", "$aCats$xBehavior", "150", "$aCats$xPsychology"); },
       {"650  0 $aCats$w(OCoLC)fst00000001$xBehavior."},
       {"650  0 $aCats$xPsychology."}},
      {"a \"*\" inside the old heading takes the subfield's text",
       [](EdgeCases& t) { t.Define("151", "$aFrance$z*$xHistory", "151", "$aFrance$xHistory, Local"); },
       {"651  0 $aFrance$zLyon$xHistory."},
       {"651  0 $aFrance$xHistory, Local."}},
      {"form/genre terms of the old heading's own source are topical too",
       [](EdgeCases& t) {
         t.Define("150", "$aCooking", "150", "$aCookery");
         // What follows the z is the source looked for in $2: "local" fits the first 655, "gsafd"
         // does not, and that field comes back as it was.
         t.engine().OldAuthoritySubjectSystemCode("zlocal");
         t.engine().TreatFormGenreAsTopical(true);
       },
       {"655  7 $aCooking.$2local", "655  7 $aCooking.$2gsafd"},
       {"655  7 $aCookery.$2local", "655  7 $aCooking.$2gsafd"}},
      {"a heading in a 100 and in a 600 with $t is changed in both",
       [](EdgeCases& t) { t.Define("100", "$aSmith, John,$d1900-", "100", "$aSmith, John,$d1900-1980"); },
       {"100 1  $aSmith, John,$d1900-", "245 10 $aLetters.", "600 10 $aSmith, John,$d1900-$tPoems."},
       {"100 1  $aSmith, John,$d1900-1980.", "245 10 $aLetters.", "600 10 $aSmith, John,$d1900-1980.$tPoems."}},
      {"a heading that only starts the same is left alone",
       [](EdgeCases& t) { t.Define("150", "$aAfro-Americans", "150", "$aAfrican Americans"); },
       {"650  0 $aAfro-American musicians.", "650  0 $aAfro-Americans$xHistory."},
       {"650  0 $aAfro-American musicians.", "650  0 $aAfrican Americans$xHistory."}},
  };
  RunCases(cases);

  // A traced series statement whose computed tag is 840 gets an 830.
  series(*this, "440");
  // The engine is still the one RunCases made for its last row, now given the series definition
  // with the new tag 440.
  const Outcome o = Apply({"001 ocm00000001", "440  0 $aOld series ;$vv. 5"}, kAacr2);
  // The 001 is not among the fields, so two means the series statement and the added 830. ASSERT
  // stops the test before fields[1] could be read out of range.
  ASSERT_EQ(o.fields.size(), 2u);
  EXPECT_TRUE(o.fields[1].starts_with("830 ")) << o.fields[1];
}

TEST_F(EdgeCases, SubdivisionPass) {
  // Old and new heading are both $aFrance, so a row can change only through the $z pair.
  const auto paris_pair = [](EdgeCases& t) {
    t.Define("151", "$aFrance", "151", "$aFrance");
    t.engine().OldGeographicSubdivision(D("$zParis"));
    t.engine().NewGeographicSubdivision(D("$zParis (France)"));
  };
  // The closing mark is worked out anew on a change: "$vSources" comes back as "$vSources.", while
  // "$zParis." becomes "$zParis (France)" with no full stop after the parenthesis. In the last row
  // the new place would stand before $zMontmartre and $zRue Lepic, three in a row, so the field
  // stays as it was.
  const std::vector<Case> cases = {
      {"a new subdivision ending in \"etc.\" keeps its full stop",
       [](EdgeCases& t) { t.Define("185", "$vSongs and music", "185", "$vSongs, etc."); },
       {"650  0 $aCats$vSongs and music$vTexts."},
       {"650  0 $aCats$vSongs, etc.$vTexts."}},
      {"a $w after the match goes",
       [](EdgeCases& t) { t.Define("180", "$xHistory", "180", "$xHistoriography"); },
       {"650  0 $aChurch$xHistory$w(OCoLC)fst00000001$vSources"},
       {"650  0 $aChurch$xHistoriography$vSources."}},
      {"a geographic pair replaces a place that stands alone", paris_pair,
       {"650  0 $aArt$zParis."},
       {"650  0 $aArt$zParis (France)"}},
      {"a geographic pair leaves a place that follows another", paris_pair,
       {"650  0 $aArt$zFrance$zParis."},
       {"650  0 $aArt$zFrance$zParis."}},
      {"a geographic pair leaves a change that would make three $z in a row", paris_pair,
       {"650  0 $aArt$zParis$zMontmartre$zRue Lepic."},
       {"650  0 $aArt$zParis$zMontmartre$zRue Lepic."}},
  };
  RunCases(cases);
}

// A further heading that cannot be built ends the further headings, but
// the uniform title the changed field made redundant still goes, with its
// 880 partner.
TEST_F(EdgeCases, AFailedFurtherHeadingStillLetsTheRedundantUniformTitleGo) {
  Define("100", "$aShakespeare, William.$tHamlet", "100", "$aShakespeare, William.$tTragedy of Hamlet");
  engine().AddMultipleExtension("700", "1 ", D("$aJones, Mary"));
  // The old title stands in the 240, so the change turns it into Tragedy of Hamlet, which repeats
  // the 245 title. The $nPart 2 comes after $c and does not keep the two apart.
  const Outcome o = Apply({"001 ocm00000001", "100 1  $aShakespeare, William.", "240 10 $6880-01$aHamlet",
                           "245 10 $aTragedy of Hamlet /$cShakespeare.$nPart 2", "880 10 $6240-01$aGamlet"},
                          kAacr2);
  // A further heading that fails does not make the whole call fail; the fields below just lack a
  // 700.
  EXPECT_EQ(o.result, 0);
  EXPECT_EQ(o.fields, (std::vector<std::string>{"100 1  $aShakespeare, William.",
                                                "245 10 $aTragedy of Hamlet /$cShakespeare.$nPart 2"}));
}

}  // namespace
}  // namespace quillmend::correction
