#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "validation/field_checks_test_util.h"

namespace quillmend::validation {
namespace {

using ::testing::ElementsAreArray;
using ::testing::IsEmpty;
using check_testing::AuthorityRecord;
using check_testing::BuildRecord;
using check_testing::Errors;
using check_testing::Lines;
using check_testing::Validator;
using C = OrvikFieldCheckAccess;

TEST(MissingReferences, ExpectedFormsOfPersonalNames) {
  struct Case {
    std::vector<std::string> fields;
    std::vector<std::string> expected;  // forms reported missing
  };
  const std::vector<Case> cases = {
      {{"100 1  $aMarsh, J. R.$q(John Robert)"}, {"MARSH JOHN"}},
      {{"100 1  $aHale Norton, Peter"}, {"NORTON PETER HALE"}},
      {{"100 1  $aHale Norton, Peter,$cSir"}, {"NORTON PETER"}},
      {{"100 1  $aVan der Berg, John"}, {"BERG JOHN VAN DER"}},
      {{"100 1  $aDe la Cruz, Juan"}, {"LA CRUZ JUAN DE", "CRUZ JUAN DE LA"}},
      {{"100 1  $aL'Orme, Jean"}, {"ORME JEAN L"}},
      {{"100 1  $aMacDonald, John"}, {}},
      {{"100 1  $aMac Donald, John"}, {}},
      {{"100 1  $aSt. John, Mary"}, {}},
      {{"100 1  $aSmith, John"}, {}},
      {{"100 1  $aGarcia y Lopez, Ana"}, {}},
      // The fuller form only for forenames that begin with an initial and
      // a $q that spells one out.
      {{"100 1  $aSmith, John$q(John Robert)"}, {}},
      {{"100 1  $aMarsh, J.$q(J.)"}, {}},
      {{"100 1  $aMarsh, J.$q(John)"}, {"MARSH JOHN"}},
      {{"100 1  $aMarsh, J. R.$q(John Robert)", "400 1  $aMarsh, John Robert,$d1950-"}, {}},
      // A 500 counts as a 400; $w and $0 are passed over.
      {{"100 1  $aHale Norton, Peter", "500 1  $aNorton, Peter Hale"}, {}},
      {{"100 1  $aHale Norton, Peter", "400 1  $wnnaa$0n1$aNorton, Peter Hale"}, {}},
      {{"100 1  $aHale Norton, Peter", "410 1  $aNorton, Peter Hale"}, {"NORTON PETER HALE"}},
      // Both forms missing: the fuller form first.
      {{"100 1  $aHale Norton, P.$q(Peter)"}, {"HALE NORTON PETER", "NORTON P HALE"}},
      // Headings that are screened out.
      {{"100 3  $aHale Norton, Peter"}, {}},
      {{"100 1  $aHale Norton, Peter.$tWorks"}, {}},
      {{"100 1  $aHale Norton"}, {}},
      {{"100 1  $aHale Norton,"}, {}},
      {{"111 2  $aHale Norton, Peter"}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fields.front());
    Validator v;
    C::Load(*v, AuthorityRecord(c.fields));
    C::MissingReferences(*v);
    std::vector<std::string> expected;
    for (const std::string& e : c.expected) expected.push_back("-61 100 0/0 9:9 Expected 400 for " + e + "... not found");
    EXPECT_THAT(Errors(*v), ElementsAreArray(expected));
  }
  Validator bib;
  C::Load(*bib, BuildRecord({"001 5", "100 1  $aHale Norton, Peter"}));
  C::MissingReferences(*bib);
  EXPECT_THAT(Errors(*bib), IsEmpty());
}

enum CorporateOption { kQualify = 1, kDuplicate = 2 };

TEST(CorporateReferences, InitialsQualifiedAndWrittenBothWays) {
  struct Case {
    int options;
    std::vector<std::string> fields;
    std::vector<std::string> after;  // the 410 fields afterwards
  };
  const std::string awm = "110 2  $aAmalgamated Widget Makers Limited";
  const std::vector<Case> cases = {
      {kQualify | kDuplicate, {awm, "410 2  $aAWM"},
       {"410 2  $aAWM (Amalgamated Widget Makers)", "410 2  $aA.W.M. (Amalgamated Widget Makers)"}},
      {0, {awm, "410 2  $aAWM"}, {"410 2  $aAWM"}},
      {kQualify, {awm, "410 2  $aA. W. M."}, {"410 2  $aA. W. M. (Amalgamated Widget Makers)"}},
      {kDuplicate, {awm, "410 2  $aA. W. M."}, {"410 2  $aA. W. M.", "410 2  $aAWM"}},
      {kDuplicate, {awm, "410 2  $aAWM", "410 2  $aA.W.M."}, {"410 2  $aAWM", "410 2  $aA.W.M."}},
      {kDuplicate, {awm, "410 2  $aAWM."}, {"410 2  $aAWM.", "410 2  $aA.W.M.."}},
      {kDuplicate, {awm, "410 2  $aX"}, {"410 2  $aX"}},
      {kDuplicate, {awm, "410 2  $a2B"}, {"410 2  $a2B", "410 2  $a2.B."}},
      // A qualifier written on one form goes to the other; no search.
      {kQualify, {awm, "410 2  $aAWM (Firm)", "410 2  $aA.W.M."},
       {"410 2  $aAWM (Firm)", "410 2  $aA.W.M. (Firm)"}},
      // Not initials: a lower-case letter, or a $b after the $a.
      {kQualify | kDuplicate, {awm, "410 2  $aAwm"}, {"410 2  $aAwm"}},
      {kQualify | kDuplicate, {awm, "410 2  $aAWM$bResearch"}, {"410 2  $aAWM$bResearch"}},
      // Initials nothing explains are still written the other way.
      {kQualify | kDuplicate, {awm, "410 2  $aQQQ"}, {"410 2  $aQQQ", "410 2  $aQ.Q.Q."}},
      {kQualify, {awm, "410 2  $wnnaa$aAWM"}, {"410 2  $wnnaa$aAWM (Amalgamated Widget Makers)"}},
      // A heading that ends in another subfield is left alone.
      {kQualify | kDuplicate, {"110 2  $aWidget Makers$bMeeting$d1990", "410 2  $aWM"}, {"410 2  $aWM"}},
      // The words of the heading's subfields and of other 410s.
      {kQualify, {"110 1  $aFreeland.$bMinistry of Fisheries.", "410 1  $aFMF", "410 1  $aMF"},
       {"410 1  $aFMF (Freeland. Ministry of Fisheries.)", "410 1  $aMF (Ministry of Fisheries.)"}},
      {kQualify, {"110 2  $aAcme", "410 2  $aAnglo-Freeland Society", "410 2  $aAFS"},
       {"410 2  $aAnglo-Freeland Society", "410 2  $aAFS (Anglo-Freeland Society)"}},
      // A parenthesised part of the heading gives no words.
      {kQualify, {"110 2  $aGuild of Weavers (Freeland)", "410 2  $aWF", "410 2  $aGW"},
       {"410 2  $aWF", "410 2  $aGW (Guild of Weavers)"}},
      // Initials that skip words are found by the variants.
      {kQualify, {"110 2  $aNational Association of Widget Makers", "410 2  $aNWM"},
       {"410 2  $aNWM (National Association of Widget Makers)"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fields.back() + " options " + std::to_string(c.options));
    Validator v;
    C::Load(*v, AuthorityRecord(c.fields));
    v->AddQualifierTo410ForInitials((c.options & kQualify) != 0);
    v->Duplicate410ForInitials((c.options & kDuplicate) != 0);
    C::MissingReferences(*v);
    std::vector<std::string> after;
    for (const std::string& line : Lines(*v)) {
      if (line.starts_with("410")) after.push_back(line);
    }
    EXPECT_THAT(after, ElementsAreArray(c.after));
    EXPECT_THAT(Errors(*v), IsEmpty());
  }
}

}  // namespace
}  // namespace quillmend::validation
