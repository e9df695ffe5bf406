// The thesaurus a request names, in every mode and every pass: a subject
// field of another thesaurus is never one of its headings, whether the
// heading pass, the subdivision call after it or the extra corporate-name
// pass meets it; names outside the subject fields are compared as always.
#include "correction/marc_corr_class_utf8.h"

#include <algorithm>
#include <functional>
#include <set>

#include <gtest/gtest.h>

#include "correction/corr_test_util.h"

namespace quillmend::correction {
namespace {

using testing::EngineTest;

class Thesauri : public EngineTest {
 public:
  using EngineTest::Define;
  using EngineTest::engine;

 protected:
  // The data fields of a record of `lines` as the record object holds them.
  static std::vector<std::string> Held(const std::vector<std::string>& lines) {
    marc::Utf8MarcRecordClass r;
    r.MarcRecordIn(testing::BuildRecord(lines));
    return FieldLines(r, false);
  }
};

// A Canadian library's record of a book on Québec: LCSH beside the French
// RVM headings, MeSH, an uncontrolled heading and FAST.
const std::vector<std::string> kQuebec = {
    "001 a2712345",
    "040   $aCaQMM$bfre$erda$cCaQMM$dCaQQLA",
    "043   $an-cn-qu",
    "110 1  $aQu\xC3\xA9" "bec (Province).$bMinist\xC3\xA8re de la culture et des communications,$eauteur.",
    "245 10 $aPatrimoine et identit\xC3\xA9 au Qu\xC3\xA9"
    "bec /$cMinist\xC3\xA8re de la culture et des communications.",
    "610 10 $aQu\xC3\xA9" "bec (Province).$bMinist\xC3\xA8re de la culture et des communications$xHistory.",
    "610 16 $aQu\xC3\xA9" "bec (Province).$bMinist\xC3\xA8re de la culture et des communications$xHistoire.",
    "610 26 $a\xC3\x89glise catholique$zQu\xC3\xA9" "bec (Province)$xHistoire.",
    "650  0 $aCultural property$zQu\xC3\xA9" "bec (Province)$xHistory.",
    "650  6 $aBiens culturels$zQu\xC3\xA9" "bec (Province)$xHistoire.",
    "651  0 $aQu\xC3\xA9" "bec (Province)$xCivilization.",
    "651  6 $aQu\xC3\xA9" "bec (Province)$xCivilisation.",
    "651  2 $aQu\xC3\xA9" "bec (Province)",
    "651  4 $aQu\xC3\xA9" "bec (Province)$xPolitique culturelle.",
    "651  7 $aQu\xC3\xA9" "bec (Province)$2fast$0(OCoLC)fst01204476",
};

const std::vector<std::string> kFantasy = {
    "001 ocn987654321",
    "100 1  $aJemisin, N. K.,$eauthor.",
    "245 14 $aThe fifth season /$cN.K. Jemisin.",
    "650  0 $aFantasy fiction.",
    "655  0 $aFantasy fiction.",
    "655  7 $aFantasy fiction.$2lcsh",
    "655  4 $aFantasy fiction.",
    "655  7 $aFantasy fiction.$2lcgft",
};

const std::vector<std::string> kKulka = {
    "001 17512093",
    "100 1  $aKulka, Otto Dov,$eauthor.",
    "245 10 $aLandscapes of the metropolis of death :$breflections on memory and imagination /$cOtto Dov Kulka.",
    "600 10 $aKulka, Otto Dov$vDiaries.",
    "600 17 $aKulka, Otto Dov.$2fast$0(OCoLC)fst01832544",
    "600 14 $aKulka, Otto Dov.",
};

// A Chinese library's record whose place headings stand in romanized and
// vernacular form, in LCSH and in FAST.
const std::vector<std::string> kBeijing = {
    "001 cn2019000123",
    "245 00 $6880-03$aBeijing shi hua /$cLi Ming zhu.",
    "651  0 $6880-01$aBeijing (China)$xHistory.",
    "651  7 $6880-02$aChina$zBeijing.$2fast",
    "880 00 $6245-03/$1$a\xE5\x8C\x97\xE4\xBA\xAC\xE5\x8F\xB2\xE8\xAF\x9D /$c\xE6\x9D\x8E\xE6\x98\x8E\xE8\x91\x97.",
    "880  0 $6651-01/$1$a\xE5\x8C\x97\xE4\xBA\xAC (China)$xHistory.",
    "880  7 $6651-02/$1$a\xE5\x8C\x97\xE4\xBA\xAC (China)$2fast",
};

// The tag and indicators of each field a correction changed or deleted.
std::set<std::string> Touched(const std::vector<std::string>& before, const std::vector<std::string>& after) {
  std::set<std::string> out;
  for (const std::string& line : before)
    if (std::find(after.begin(), after.end(), line) == after.end()) out.insert(line.substr(0, 6));
  return out;
}

TEST_F(Thesauri, ARequestChangesOnlyTheSubjectFieldsOfItsThesaurusInEveryFormAndPass) {
  const auto place = [](Thesauri& t, bool pair) {
    t.Define("151", "$aQu\xC3\xA9" "bec (Province)", "151", "$aQuebec (Province)");
    if (pair) {
      t.engine().OldGeographicSubdivision(testing::D("$zQu\xC3\xA9" "bec (Province)"));
      t.engine().NewGeographicSubdivision(testing::D("$zQuebec (Province)"));
    }
  };
  struct Case {
    std::string what;
    std::function<void(Thesauri&)> define;
    const std::vector<std::string>& record;
    std::set<std::string> touched;
    int result = 0;  // 2 where a changed field carries a $6
  };
  const std::vector<Case> cases = {
      {"151 with a geographic pair", [&](Thesauri& t) { place(t, true); }, kQuebec,
       {"110 1 ", "610 10", "650  0", "651  0"}},
      {"151 alone", [&](Thesauri& t) { place(t, false); }, kQuebec, {"110 1 ", "610 10", "651  0"}},
      {"181", [](Thesauri& t) { t.Define("181", "$zQu\xC3\xA9" "bec (Province)", "181", "$zQuebec (Province)"); },
       kQuebec, {"650  0"}},
      {"155 deleted", [](Thesauri& t) { t.Define("155", "$aFantasy fiction", "", "", 2); }, kFantasy,
       {"655  0", "655  7"}},
      {"100 gains dates",
       [](Thesauri& t) {
         t.Define("100", "$aKulka, Otto Dov", "100", "$aKulka, Otto Dov,$d1933-2021");
         t.engine().OldIndicators("1 ");
         t.engine().NewIndicators("1 ");
       },
       kKulka, {"100 1 ", "600 10"}},
      {"151 in vernacular form",
       [](Thesauri& t) {
         t.Define("151", "$a\xE5\x8C\x97\xE4\xBA\xAC (China)", "151", "$a\xE5\x8C\x97\xE4\xBA\xAC\xE5\xB8\x82 (China)");
         t.engine().VernacularData(true);
       },
       kBeijing, {"880  0"}, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.define(*this);
    const Outcome o = Apply(c.record);
    EXPECT_EQ(o.result, c.result);
    EXPECT_EQ(Touched(Held(c.record), o.fields), c.touched) << ::testing::PrintToString(o.fields);
  }
  // The one lcsh genre term of the two 655 _7 is the one deleted.
  Define("155", "$aFantasy fiction", "", "", 2);
  const Outcome o = Apply(kFantasy);
  EXPECT_NE(std::find(o.fields.begin(), o.fields.end(), "655  7 $aFantasy fiction.$2lcgft"), o.fields.end());
}

}  // namespace
}  // namespace quillmend::correction
