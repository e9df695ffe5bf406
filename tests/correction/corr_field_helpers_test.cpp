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
  const std::string zone = D("$a\xC2\x98The \xC2\x9C" "Bible");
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
  const std::vector<Case> cases = {
      {"X00", "1X", "600", "20", true, "1X"},
      {"X00", "1X", "600", "00", false, "1X"},
      {"X10", "1X", "610", "20", true, "1X"},
      {"X11", "2X", "711", "0 ", true, "2X"},
      {"650", "X0", "650", " 7", false, "X0"},
      {"650", "X0", "650", "10", true, "X0"},
      {"810", "10", "810", "12", true, "1X"},
      {"800", "10", "800", "12", false, "10"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.work_tag + " " + c.work_indicators + " / " + c.tag + " " + c.indicators);
    Access::SetWork(engine(), c.work_tag, c.work_indicators);
    EXPECT_EQ(Access::DoIndicatorsMatch(engine(), c.tag, c.indicators, D("$aX")), c.fits);
    EXPECT_EQ(Access::WorkOldIndicators(engine()), c.work_after);
  }
}

TEST_F(FieldHelpers, GenreTermsFitByTheirSource) {
  struct Case {
    std::string work_indicators;
    std::string topical;
    std::string text;
    bool fits;
    std::string derived;
  };
  const std::vector<Case> cases = {
      {"X0", "#$#$#$#", D("$aCookbooks.$2lcgft"), false, "lcsh"},
      {"X2", "#$#$#$#", D("$aCookbooks.$2 mesh "), true, "mesh"},
      {"X3", "#$#$#$#", D("$aCookbooks.$2nal$0x"), true, "nal"},
      {"X3", "#$#$#$#", D("$aCookbooks."), false, ""},
      {"X7", "lcgft", D("$aCookbooks.$2lcgft"), true, ""},
      {"X7", D("$2local"), D("$aCookbooks.$2local"), true, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.work_indicators + " " + Show(c.text));
    engine().Reset();
    Access::SetWork(engine(), "655", c.work_indicators);
    Access::SetTopicalSourceCode(engine(), c.topical);
    EXPECT_EQ(Access::DoIndicatorsMatch(engine(), "655", " 7", c.text), c.fits);
    EXPECT_EQ(Access::OldGenreSource(engine()), c.derived);
  }
}

TEST_F(FieldHelpers, Delete880PartnerClosesTheLinks) {
  marc::Utf8MarcRecordClass& r =
      Load({"001 1", "245 10 $6880-04$aTitle", "650  0 $6880-03/(3/r$aCats", "880 10 $6245-04$aVernacular title",
            "880  0 $6650-03/(3/r$aVernacular cats", "880  0 $6650-05/(3/r$aOther", "880  0 $6650-02$aKept"});
  r.FldFindFirst("650");
  const int cats = r.FldPointer();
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
