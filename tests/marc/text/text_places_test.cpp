/*
 * Checks how place names are turned into geographic subdivisions and short forms, along with the
 * generated tables of place forms. IndirectSubdivisionForm puts the larger place first; the
 * expansion, abbreviation and jurisdiction word steps are also called on their own. Most calls go
 * through a record object, whose settings affect the result, while the Quebec cases also call free
 * functions that take a PlaceRules value.
 */
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "marc/generated/place_names_data.h"
#include "marc/text/text_forms_internal.h"
#include "marc/utf8_marc_record.h"
#include "marc/record_test_util.h"

namespace quillmend::marc::text_forms {
namespace {

using testing::Dollars;
using testing::Show;

TEST(PlaceNames, TablesHoldEveryListedForm) {
  // 64 qualifier rows and 8 Australian ones; 63 names to abbreviate.
  EXPECT_EQ(kPlaceQualifierExpansionsRows, 72u);
  // Array length is checked apart from the row count: 72 rows stand against 99 entries, so a table
  // edit can move one number and not the other.
  EXPECT_EQ(std::size(kPlaceQualifierExpansions), 99u);
  EXPECT_EQ(kPlaceNameAbbreviationsRows, 63u);
  EXPECT_EQ(std::size(kPlaceNameAbbreviations), 69u);
  EXPECT_TRUE(std::is_sorted(std::begin(kPlaceQualifierExpansions), std::end(kPlaceQualifierExpansions),
                             [](const PlaceForm& a, const PlaceForm& b) { return a.form < b.form; }));
  EXPECT_TRUE(std::is_sorted(std::begin(kPlaceNameAbbreviations), std::end(kPlaceNameAbbreviations),
                             [](const PlaceForm& a, const PlaceForm& b) { return a.form < b.form; }));
}

// A qualifier that names a place becomes the first $z, while Township stays in parentheses with
// the name, whichever side of the colon it stands on.
TEST(PlaceNames, IndirectSubdivisionForms) {
  Utf8MarcRecordClass r;
  struct Case { std::string heading, want; };
  const Case cases[] = {
      {"$aChicago (Ill.)", "$zIllinois$zChicago"},
      {"Springfield (Ill. : Township)", "$zIllinois$zSpringfield (Township)"},
      {"Springfield (Township : Ill.)", "$zIllinois$zSpringfield (Township)"},
      {"Paris (France)", "$zFrance$zParis"},
      {"Boston", "$zBoston"},
      {"  $aBoston  ", "$zBoston"},
      {"Washington (D.C.)", "$zWashington (D.C.)"},
      {"Sydney (N.S.W.)", "$zAustralia$zSydney (N.S.W.)"},
      {"Moscow (Russia)", "$zRussia (Federation)$zMoscow"},
      {"Albany (N.Y.)", "$zNew York (State)$zAlbany"},
      {"Mexico (State)", "$zState$zMexico"},
      {"Lima (Ohio : Kingdom : x)", "$zOhio$zLima (Kingdom : x)"},
      {"Portland (Me. : Region : x)", "$zMe. : Region : x$zPortland"},
      {"Everywhere (U.S.)", "$zUnited States$zEverywhere"},
      {"Town (1st : x)", "$z1st : x$zTown"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.heading);
    EXPECT_EQ(Show(r.IndirectSubdivisionForm(Dollars(c.heading))), Show(Dollars(c.want)));
  }
  // The setting stays on in the record, so this must follow the table, where Sydney (N.S.W.) still
  // goes under Australia.
  r.AustralianSubdivisionPractice(true);
  EXPECT_EQ(Show(r.IndirectSubdivisionForm("Sydney (N.S.W.)")), Show(Dollars("$zNew South Wales$zSydney")));
  EXPECT_EQ(Show(r.IndirectSubdivisionForm("Perth (W.A.)")), Show(Dollars("$zWestern Australia$zPerth")));
}

TEST(PlaceNames, QuebecIsWrittenWithTheRecordsAcute) {
  // CC 81 is the combining acute in UTF-8 and E2 the one in MARC-8. Literals are split after such
  // bytes because a following a, b, c or e would be read as another hex digit.
  const PlaceRules utf8{text_rules::TextMode{}, "\xCC\x81", false};
  const PlaceRules marc8{text_rules::TextMode{false, 'M', false}, "\xE2", false};
  EXPECT_EQ(Show(IndirectSubdivisionForm("Montr\xC3\xA9" "al (Quebec)", utf8)),
            Show(Dollars("$zQue\xCC\x81" "bec (Province)$zMontr\xC3\xA9" "al")));
  // MARC-8 writes the combining mark before its letter.
  EXPECT_EQ(Show(IndirectSubdivisionForm("Hull (Quebec)", marc8)), Show(Dollars("$zQu\xE2" "ebec (Province)$zHull")));
  EXPECT_EQ(Show(AbbreviatePlaceName("Quebec (Province)", false, utf8)), Show("Que\xCC\x81" "bec"));
  EXPECT_EQ(Show(AbbreviatePlaceName("Quebec (Province)", false, marc8)), Show("Qu\xE2" "ebec"));
  Utf8MarcRecordClass r;
  EXPECT_EQ(Show(r.AbbreviatePlaceName("Quebec (Province)")), Show("Que\xCC\x81" "bec"));
}

// With only set, Korea (South) is still shortened but Congo (Brazzaville) is not. A name that is
// nothing but a qualifier, like (1900), comes back whole instead of empty.
TEST(PlaceNames, AbbreviationsAndJurisdictionWords) {
  Utf8MarcRecordClass r;
  struct Case { std::string_view name; bool only; std::string_view want; };
  const Case cases[] = {
      {"New York (State)", false, "N.Y."},   {"Iowa", false, "Iowa"},
      {"Congo (Brazzaville)", false, "Congo"}, {"Congo (Brazzaville)", true, "Congo (Brazzaville)"},
      {"Korea (South)", true, "Korea"},     {"West Virginia", false, "W. Va."},
      {"United States", false, "U.S."},     {"(1900)", false, "(1900)"},
      {"", false, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.name));
    EXPECT_EQ(r.AbbreviatePlaceName(c.name, c.only), c.want);
  }
  for (const std::string_view yes : {"UNITED KINGDOM", "EXTINCT CITY", "GRAND DUCHY", "LAKE", "TOWNSHIP", "DEMOCRATIC REPUBLIC"})
    EXPECT_TRUE(r.IndirectSubdivisionFormIsJurisdiction(yes)) << yes;
  // The match is exact, so a plural or mixed case fails and callers must pass the word in upper
  // case.
  for (const std::string_view no : {"LAKES", "STATES", "", "Kingdom"})
    EXPECT_FALSE(r.IndirectSubdivisionFormIsJurisdiction(no)) << no;
}

TEST(PlaceNames, ExpansionLeavesUnknownQualifiersAlone) {
  Utf8MarcRecordClass r;
  std::string z2 = "Xyz.";
  std::string field = "Place";
  r.ExpandPlaceAbbreviation(z2, "Place (Xyz.)", field);
  EXPECT_EQ(z2, "Xyz.");
  EXPECT_EQ(field, "Place");
  z2 = "1st";
  r.ExpandPlaceAbbreviation(z2, "Place (1st)", field);
  EXPECT_EQ(z2, "1st");
  // D.C. is matched in small letters too and yields no larger place: z2 is emptied, and field,
  // still "Place" from the calls above, takes the whole heading.
  z2 = "d.c.";
  r.ExpandPlaceAbbreviation(z2, "Washington (d.c.)", field);
  EXPECT_EQ(z2, "");
  EXPECT_EQ(field, "Washington (d.c.)");
}

}  // namespace
}  // namespace quillmend::marc::text_forms
