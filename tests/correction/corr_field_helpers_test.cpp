// The field helpers the passes share, on records in the engine's record
// object: fields already present, indicator patterns, the indicator test
// and the deletion of linked 880 partners.
#include "correction/marc_corr_class_utf8.h"

#include <gtest/gtest.h>

#include "correction/corr_test_util.h"

namespace quillmend::correction {
namespace {

using testing::BuildRecord;
using testing::D;
using testing::EngineTest;
using testing::Show;
using Access = MarcCorrClassUtf8TestAccess;

// Checks the small helpers the passes call, each through the test access class and mostly on a
// record loaded into the engine's own record object. Some get the field as arguments, others work
// on the record's current field, and those that move through the record are expected to leave it
// where it was. The indicator tests depend on working values put in with SetWork, which
// DoIndicatorsMatch may itself loosen.
class FieldHelpers : public EngineTest {
 protected:
  marc::Utf8MarcRecordClass& Load(std::initializer_list<std::string_view> lines) {
    marc::Utf8MarcRecordClass& r = Access::Record(engine());
    r.MarcRecordIn(BuildRecord(lines));
    return r;
  }
  // Every live field as "tag ind text", "$" for the delimiter.
  std::vector<std::string> Fields() { return FieldLines(Access::Record(engine())); }
};

TEST_F(FieldHelpers, FieldAlreadyPresentComparesWordsTagAndThesaurus) {
  struct Case {
    std::string_view line;
    std::string tag, indicators, text;
    bool present;
  };
  // Equal means the same words, tag and thesaurus: $vHumor equals $xHumor, and capitals, the final
  // full stop and a 700's indicators do not count, but a second indicator 7 against 0 does. The
  // whole heading is compared, so an extra $xHistory makes it another one.
  const std::vector<Case> cases = {
      {"650  0 $aCats$vHumor", "650", " 0", D("$aCats$xHumor."), true},
      {"650  7 $aCats$vHumor", "650", " 0", D("$aCats$xHumor."), false},
      {"700 1  $aSMITH, JOHN", "700", "  ", D("$aSmith, John"), true},
      {"710 2  $aSmith, John", "700", "  ", D("$aSmith, John"), false},
      {"650  0 $aCats$xHumor$xHistory", "650", " 0", D("$aCats$xHumor"), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    marc::Utf8MarcRecordClass& r = Load({"001 1", "245 10 $aTitle", c.line});
    // Makes the 245 current, away from the field that is looked for, so that the check after the
    // call shows the search puts the position back.
    r.FldFindFirst("245");
    const int current = r.FldPointer();
    EXPECT_EQ(Access::IsFieldAlreadyPresent(engine(), c.tag, c.indicators, c.text), c.present);
    EXPECT_EQ(r.FldPointer(), current);
  }
}

TEST_F(FieldHelpers, IndicatorPatternsMarkAnyAndDropNonfilingCharacters) {
  struct Case {
    std::string type, tag, indicators, text;
    std::string pattern, result;
  };
  // U+0098 and U+009C enclose the nonfiling "The ". The literal is split because \x9C followed
  // directly by B would be read as one longer hex escape.
  const std::string zone = D("$a\xC2\x98The \xC2\x9C" "Bible");
  // In a 130 the " 4" drops the four characters of "The " from the text, and the pattern then has
  // 0, as nothing is left to skip; marked nonfiling characters go even with " 0" or blanks. A 150
  // keeps both text and digit. The single "1" of the 100 is filled up to "1X".
  const std::vector<Case> cases = {
      {"A", "130", " 4", D("$aThe Bible"), "X0", D("$aBible")},
      {"A", "130", " 0", D("$aThe Bible"), "X0", D("$aThe Bible")},
      {"A", "130", " 0", zone, "X0", D("$aBible")},
      {"A", "130", "  ", zone, "X0", D("$aBible")},
      {"A", "150", " 4", D("$aThe Bible"), "X4", D("$aThe Bible")},
      {"B", "130", "  ", D("$aThe Bible"), "XX", D("$aThe Bible")},
      {"A", "100", "1", D("$aSmith"), "1X", D("$aSmith")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type + " " + c.tag + " [" + c.indicators + "] " + Show(c.text));
    std::string pattern;
    std::string text = c.text;
    Access::PrepareIndicatorPattern(engine(), c.type, c.tag, pattern, c.indicators, text);
    EXPECT_EQ(pattern, c.pattern);
    EXPECT_EQ(Show(text), Show(c.result));
  }
}

TEST_F(FieldHelpers, IndicatorTestAllowsForNamesAndSeries) {
  struct Case {
    std::string work_tag, work_indicators, tag, indicators;
    bool fits;
    std::string work_after;
  };
  // X accepts any value. A field's 2 fits a pattern's 1 in X00 and X10, but a 0 does not in X00.
  // An 810 with "12" fits the pattern "10" and loosens it to "1X"; an 800 does not fit and leaves
  // it alone.
  const std::vector<Case> cases = {
      {"X00", "1X", "600", "20", true, "1X"},
      {"X00", "1X", "600", "00", false, "1X"},
      {"X10", "1X", "610", "20", true, "1X"},
      {"X11", "2X", "711", "0 ", true, "2X"},
      {"650", "X0", "650", "10", true, "X0"},
      {"810", "10", "810", "12", true, "1X"},
      {"800", "10", "800", "12", false, "10"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.work_tag + " " + c.work_indicators + " / " + c.tag + " " + c.indicators);
    // Set for each row, because the call can change the pattern it tests against.
    Access::SetWork(engine(), c.work_tag, c.work_indicators);
    EXPECT_EQ(Access::DoIndicatorsMatch(engine(), c.tag, c.indicators, D("$aX")), c.fits);
    EXPECT_EQ(Access::WorkOldIndicators(engine()), c.work_after);
  }
}

// Whatever indicators a pass works with ("XX" after a name or place pass),
// a subject field is a heading of the request only in its thesaurus.
TEST_F(FieldHelpers, ASubjectFieldFitsOnlyInTheThesaurusTheOldCodeNames) {
  struct Case {
    std::string code, tag, indicators, text;
    bool form_genre_as_topical;
    bool fits;
  };
  // Code a takes second indicator 0, and also $2lcsh in a 655, but a 650 with $2lcsh only when
  // form/genre counts as topical. The $2 is read up to the next subfield and trimmed first: " mesh
  // " and "sears." both fit.
  const std::vector<Case> cases = {
      {"a", "651", " 0", "$aQuebec (Province)", false, true},
      {"n", "650", " 0", "$aCats.", false, true},
      {"a", "651", " 6", "$aQuebec (Province)", false, false},
      {"a", "651", " 2", "$aQuebec (Province)", false, false},
      {"a", "651", " 4", "$aQuebec (Province)", false, false},
      {"a", "651", "  ", "$aQuebec (Province)", false, false},
      {"a", "651", " 7", "$aQuebec (Province)$2fast$0(OCoLC)fst01204476", false, false},
      {"a", "600", "17", "$aKulka, Otto Dov.$2fast", false, false},
      {"a", "655", " 7", "$aFantasy fiction.$2lcsh", false, true},
      {"a", "655", " 7", "$aFantasy fiction.$2lcgft", false, false},
      {"a", "650", " 7", "$aFantasy fiction.$2lcsh", false, false},
      {"a", "650", " 7", "$aFantasy fiction.$2lcsh", true, true},
      {"b", "650", " 1", "$aCats.", false, true},
      {"b", "650", " 0", "$aCats.", false, false},
      {"c", "655", " 7", "$aCase Reports.$2 mesh ", false, true},
      {"d", "655", " 7", "$aCookbooks.$2nal$0x", false, true},
      {"d", "655", " 7", "$aCookbooks.", false, false},
      {"k", "650", " 5", "$aCats.", false, true},
      {"v", "651", " 6", "$aQuébec (Province)", false, true},
      {"v", "655", " 7", "$aRomans.$2rvm", false, true},
      {"r", "650", " 7", "$aGothic revival (Architecture)$2aat", false, true},
      {"r", "650", " 0", "$aGothic revival (Architecture)", false, false},
      {"s", "650", " 7", "$aCats.$2sears.", false, true},
      {"zlocal", "655", " 7", "$aElectronic books.$2local", false, true},
      {"zlocal", "655", " 0", "$aElectronic books.", false, false},
      {"*", "650", " 4", "$aCats.", false, true},
      {"*", "655", " 7", "$aFeature films.$2lcgft", false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code + " " + c.tag + " [" + c.indicators + "] " + c.text);
    engine().Reset();
    engine().OldAuthoritySubjectSystemCode(c.code);
    engine().TreatFormGenreAsTopical(c.form_genre_as_topical);
    ASSERT_EQ(Access::Prepare(engine()), 0);
    // XX accepts any indicators, so a refusal has to come from the thesaurus, which Prepare has
    // taken from the code.
    Access::SetWork(engine(), "X51", "XX");
    EXPECT_EQ(Access::DoIndicatorsMatch(engine(), c.tag, c.indicators, D(c.text)), c.fits);
  }
}

TEST_F(FieldHelpers, Delete880PartnerClosesTheLinks) {
  marc::Utf8MarcRecordClass& r =
      Load({"001 1", "245 10 $6880-04$aTitle", "650  0 $6880-03/(3/r$aCats", "880 10 $6245-04$aVernacular title",
            "880  0 $6650-03/(3/r$aVernacular cats", "880  0 $6650-05/(3/r$aOther", "880  0 $6650-02$aKept"});
  r.FldFindFirst("650");
  const int cats = r.FldPointer();
  // Removes the partner of the current 650, link 03. Links above it move down by one, 04 to 03 in
  // the 245 and its 880 and 05 to 04, while 02 stays. The script part "/(3/r" is kept, and so is
  // the 650 with its own $6.
  EXPECT_TRUE(Access::Delete880Partner(engine()));
  EXPECT_EQ(r.FldPointer(), cats);
  EXPECT_EQ(Fields(), (std::vector<std::string>{
                          "001  1", "245 10 $6880-03$aTitle", "650  0 $6880-03/(3/r$aCats",
                          "880 10 $6245-03$aVernacular title", "880  0 $6650-04/(3/r$aOther",
                          "880  0 $6650-02$aKept"}));

  // No $6, or no partner: nothing goes.
  r.FldFindFirst("001");
  EXPECT_FALSE(Access::Delete880Partner(engine()));
  Load({"001 1", "650  0 $6880-01$aCats"});
  r.FldFindFirst("650");
  EXPECT_FALSE(Access::Delete880Partner(engine()));
  EXPECT_EQ(Fields().size(), 2u);
}

}  // namespace
}  // namespace quillmend::correction
