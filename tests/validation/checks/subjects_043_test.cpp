/*
 * Checks how subject headings are turned into geographic codes and how the codes absent from field
 * 043 are proposed in one error. Most cases go through a helper that writes the code table and the
 * correction setting, loads a record, runs the step and returns its errors in readable form. The
 * later tests call the look-up and the list building on their own, since caching and duplicate
 * handling don't show in the final message.
 */
#include <algorithm>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "validation/field_checks_test_util.h"

namespace quillmend::validation {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using check_testing::BuildRecord;
using check_testing::Dollars;
using check_testing::Errors;
using check_testing::Validator;
using C = OrvikFieldCheckAccess;

// Keys are upper case with underscores for blanks; those of the second section join a place to the
// country named before it. A value holding several codes brings its own subfield marks:
// "|an-us---|zn-us-ny" is $a with n-us--- followed by $z with n-us-ny, while a plain value such as
// e-fr--- goes into $a.
const std::string kGacs =
    "[GACsByCountry]\nFRANCE=e-fr---\nPENNSYLVANIA=n-us-pa\nMARYLAND=n-us-md\nVIRGINIA=n-us-va\n"
    "OHIO_RIVER=n-uso--\nSIBERIA=e-urs--\nASIA=a------\nNEW_YORK_STATE=|an-us---|zn-us-ny\n"
    "[GACsForSecondZ]\nNEW_SOUTH_WALES/AUSTRALIA=u-at-ne\nANHUI_SHENG/CHINA=a-cc-an\n"
    // Keyed as earlier files were: found when the current key is not.
    "HEBEI_SHENG/CHINA=a-cc-hh\n";

std::string Book(std::vector<std::string> lines) {
  lines.insert(lines.begin(), {"001 7", "008 " + std::string(check_testing::kBook008)});
  return BuildRecord(lines);
}

// A correction of "%%" is replaced by one built from the proposed codes: "043,__,|ae-fr---" when
// the record has no 043, and "043,|ae-fr---" when it has one to extend. Other text is passed on
// unchanged. The default indicators admit headings with second indicator 0, and those with 7 if $2
// is lcsh.
std::vector<std::string> Check(std::vector<std::string> fields, std::string_view correction = "%%",
                               std::string_view indicators = "0//7lcsh") {
  Validator v;
  v.Write("gacs.cfg", kGacs);
  v.Write("bibvalid.cfg", "[OperatorCorrectionsForBuiltInErrors]\nNew043Codes=" + std::string(correction) + "\n");
  v->SubjectIndicatorsOfInterest(indicators);
  C::Load(*v, Book(std::move(fields)));
  C::Subjects043(*v);
  std::vector<std::string> errors = Errors(*v);
  // Errors hold the real subfield delimiter, 0x1F, which is turned into a dollar sign so that the
  // tables can be written legibly.
  for (std::string& e : errors) std::replace(e.begin(), e.end(), '\x1f', '$');
  return errors;
}

TEST(SubjectsAgainst043, ProposesTheCodesTheHeadingsCallFor) {
  struct Case {
    std::vector<std::string> fields;
    std::vector<std::string> errors;
  };
  // Two headings for France yield one code, and a code already in the 043 is not proposed again.
  // Qualifiers count as well as names: "(Pa.)" gives n-us-pa, and "(Md. and Va.)" gives two codes
  // in one error. "Ohio River Valley" has no key of its own and is found as OHIO_RIVER.
  const std::vector<Case> cases = {
      {{"650  0 $aArt$zFrance"}, {"-22 043 0/0 0:0 Add to 043 field? $ae-fr--- | 043,__,|ae-fr---"}},
      {{"043    $an-us-pa", "650  0 $aArt$zFrance"}, {"-22 043 0/0 0:0 Add to 043 field? $ae-fr--- | 043,|ae-fr---"}},
      {{"043    $ae-fr---", "650  0 $aArt$zFrance"}, {}},
      {{"650  0 $aArt$zFrance", "651  0 $aFrance$vMaps"}, {"-22 043 0/0 0:0 Add to 043 field? $ae-fr--- | 043,__,|ae-fr---"}},
      {{"651  0 $aPhiladelphia (Pa.)"}, {"-22 043 0/0 0:0 Add to 043 field? $an-us-pa | 043,__,|an-us-pa"}},
      {{"651  0 $aPotomac River (Md. and Va.)"},
       {"-22 043 0/0 0:0 Add to 043 field? $an-us-md$an-us-va | 043,__,|an-us-md|an-us-va"}},
      {{"651  0 $aOhio River Valley"}, {"-22 043 0/0 0:0 Add to 043 field? $an-uso-- | 043,__,|an-uso--"}},
      {{"650  0 $aSheep$zAustralia$zSydney (N.S.W.)"},
       {"-22 043 0/0 0:0 Add to 043 field? $au-at-ne | 043,__,|au-at-ne"}},
      {{"650  0 $aTea$zChina$zAnhwei (Province)"}, {"-22 043 0/0 0:0 Add to 043 field? $aa-cc-an | 043,__,|aa-cc-an"}},
      {{"650  0 $aTea$zChina$zHupeh (Province)"}, {"-22 043 0/0 0:0 Add to 043 field? $aa-cc-hh | 043,__,|aa-cc-hh"}},
      {{"650  0 $aArt$zNew York (State)"},
       {"-22 043 0/0 0:0 Add to 043 field? $an-us---$zn-us-ny | 043,__,|an-us---|zn-us-ny"}},
      // A second indicator not listed, and "7" only with the listed source.
      {{"650  1 $aArt$zFrance"}, {}},
      {{"650  7 $aArt$zFrance$2fast"}, {}},
      {{"650  7 $aArt$zFrance$2lcsh"}, {"-22 043 0/0 0:0 Add to 043 field? $ae-fr--- | 043,__,|ae-fr---"}},
      // An extinct city with no connection data: the ordinary look-ups only.
      {{"651  0 $aTroy (Extinct city)"}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fields.back());
    EXPECT_EQ(Check(c.fields), c.errors);
  }
}

TEST(SubjectsAgainst043, TheCatalogueCorrectionAndTheSwitches) {
  EXPECT_THAT(Check({"650  0 $aArt$zFrance"}, "043,fix"),
              ElementsAre("-22 043 0/0 0:0 Add to 043 field? $ae-fr--- | 043,fix"));
  // An empty indicator list admits no heading, so the step reports nothing.
  EXPECT_THAT(Check({"650  0 $aArt$zFrance"}, "%%", ""), IsEmpty());
  Validator v;
  v.Write("gacs.cfg", kGacs);
  v->SubjectIndicatorsOfInterest("0");
  // With this switch the code is proposed although the 043 holds it, and the correction takes the
  // form used for a record without an 043.
  v->IgnoreExisting043Field(true);
  v.Write("bibvalid.cfg", "[OperatorCorrectionsForBuiltInErrors]\nNew043Codes=%%\n");
  C::Load(*v, Book({"043    $ae-fr---", "650  0 $aArt$zFrance"}));
  C::Subjects043(*v);
  EXPECT_THAT(Errors(*v), ElementsAre(Dollars("-22 043 0/0 0:0 Add to 043 field? $ae-fr--- | 043,__,|ae-fr---")));
}

TEST(GacLookUp, CacheKeysAndDirections) {
  Validator v;
  v.Write("gacs.cfg", kGacs);
  // The look-up takes this string by reference and may leave the key it used in it, so it is set
  // afresh before each call.
  std::string geog = "FRANCE";
  EXPECT_EQ(C::CheckOneGacEntry(*v, geog, ""), "e-fr---");
  // Emptying the file shows where the second answer comes from: it can no longer be read from the
  // table.
  v.Write("gacs.cfg", "");
  geog = "FRANCE";
  EXPECT_EQ(C::CheckOneGacEntry(*v, geog, ""), "e-fr---");  // from the cache
  v.Write("gacs.cfg", kGacs);
  geog = "NEW SOUTH WALES";
  EXPECT_EQ(C::CheckOneGacEntry(*v, geog, "NEW_SOUTH_WALES/AUSTRALIA"), "u-at-ne");
  EXPECT_EQ(geog, "NEW_SOUTH_WALES/AUSTRALIA");
  // Without the joined key the place isn't found, and the miss is cached too.
  geog = "NEW SOUTH WALES";
  EXPECT_EQ(C::CheckOneGacEntry(*v, geog, ""), "NONE");
  EXPECT_TRUE(C::GacCached(*v, "NEW_SOUTH_WALES"));
  // The last word is dropped until a key fits. The answer is cached under the shortened key, not
  // under the full heading.
  geog = "SIBERIA EASTERN";
  EXPECT_EQ(C::CheckOneGacEntry(*v, geog, ""), "e-urs--");
  EXPECT_TRUE(C::GacCached(*v, "SIBERIA"));
  EXPECT_FALSE(C::GacCached(*v, "SIBERIA_EASTERN"));
  // Shortening would lead to ASIA, but a code for a whole continent is refused when reached that
  // way, so a narrower region isn't given too broad a code.
  geog = "ASIA CENTRAL";
  EXPECT_EQ(C::CheckOneGacEntry(*v, geog, ""), "NONE");
  // The continent itself keeps its code.
  geog = "ASIA";
  EXPECT_EQ(C::CheckOneGacEntry(*v, geog, ""), "a------");
}

TEST(GacLookUp, CodesJoinTheProposedList) {
  Validator v;
  struct Case {
    std::string record043;
    std::string codes;
    std::string before;
    std::string after;
  };
  // A $z code depends on the $a before it: alone it adds nothing, nor does it when the 043 already
  // has that $a. A code already in the list isn't doubled, and NONE, the mark of a failed look-up,
  // is never added.
  const std::vector<Case> cases = {
      {"", "|an-us---|zn-us-ny", "", "$an-us---$zn-us-ny"},
      {"", "|zn-us-ny", "", ""},
      {"$an-us---", "|an-us---|zn-us-ny", "", ""},
      {"", "e-fr---", "$ae-fr---", "$ae-fr---"},
      {"", "|yx-yy---|ae-fr---", "", "$yx-yy---$ae-fr---"},
      {"", "NONE", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.codes);
    std::string list = Dollars(c.before);
    C::AddGacs(*v, Dollars(c.record043), c.codes, list);
    EXPECT_EQ(list, Dollars(c.after));
  }
}

}  // namespace
}  // namespace quillmend::validation
