/*
 * Checks how abbreviations in dates, places and extents are put into standard form, and which ones
 * are reported instead. Each row of the table is the third field of a small record whose leader
 * and 040 select the cataloguing rules in force. After the step runs, the text, the modified flag
 * and the error list are compared together. Two further tests cover authority records and runs
 * that may not change anything.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "validation/conversion_test_util.h"

namespace quillmend::validation {
namespace {

using conversion_testing::ConversionValidator;
using Lines = std::vector<std::string>;

constexpr std::string_view kRdaBib = "00000nam a2200000 i 4500";
constexpr std::string_view kAuthority = "00000nz  a2200000n  4500";

// No row has both a new text and a message: a form is corrected silently, reported and left alone,
// or accepted.
struct Case {
  const char* field;     // line form
  const char* leader;    // "" for a plain bibliographic record
  bool rda;              // an 040 $e rda
  const char* after;     // the field afterwards ("" = unchanged)
  const char* message;   // the one error expected ("" = none)
};

TEST(HeadingAbbreviations, PutDatesAndPlacesIntoTheirStandardForms) {
  // The same text can pass or fail by the rules in force: "b. 1900" is accepted in a plain record
  // but reported as lacking a hyphen under rda, and "Mass., etc." likewise passes only without it.
  // Known forms are matched regardless of case and then normalised, so "OKLA." becomes "Okla.",
  // while "Ita." is unknown and reported. A numeral opening $c is questioned when it looks like a
  // date, as in "1900-1950", but not in "3rd Earl of Derby".
  const Case cases[] = {
      {"100 1  $aSmith, John,$d1900 Je. 5-", "", false, "100 1  $aSmith, John,$d1900 Jun. 5-", ""},
      {"100 1  $aSmith, John,$db. 1900", "", false, "", ""},
      {"100 1  $aSmith, John,$db. 1900", "", true, "", "-63 100 0/0 9:9 100 $d (b. 1900) contains no hyphen"},
      {"100 1  $aSmith, John,$dactive 12th century", "", true, "", ""},
      {"100 1  $aSmith, John,$dca. 1900-1980", "", false, "", ""},
      {"100 3  $aSmith family,$d1900- 1980", "", false, "",
       "-63 100 0/0 9:9 100 $d (1900- 1980) has space after hyphen"},
      {"100 0  $aJohn,$dfl. CA. 1200", "", false, "100 0  $aJohn,$dfl. ca. 1200", ""},
      {"100 0  $aJohn,$dFl. 1200", "", false, "", "-63 100 0/0 9:9 100 $d (Fl. 1200) contains no hyphen"},
      {"111 2  $aMeeting$cTulsa, Okla.", "", false, "", ""},
      {"111 2  $aMeeting$cTulsa, OKLA.", "", false, "111 2  $aMeeting$cTulsa, Okla.", ""},
      {"110 2  $aCorp.$cCharleston, W. Va.", "", false, "110 2  $aCorp.$cCharleston, W.Va.", ""},
      {"111 2  $aMeeting$cRome, Ita.", "", false, "",
       "-62 111 0/0 9:9 Unrecognized abbreviation or full stop in 111 $c: Rome, Ita."},
      {"611 2  $aMeeting$cBoston, Mass., etc.", "", false, "", ""},
      {"611 2  $aMeeting$cBoston, Mass., etc.", "00000nam a2200000 i 4500", true, "",
       "-62 611 0/0 9:9 Unrecognized abbreviation or full stop in 611 $c: Boston, Mass., etc."},
      {"700 1  $aStanley, Edward,$c3rd Earl of Derby", "", false, "", ""},
      {"700 1  $aStanley, Edward,$c2nd, 1900", "", false, "",
       "-63 700 0/0 9:9 700 $c (2nd, 1900) begins with a numeral; use $d?"},
      {"700 1  $aStanley, Edward,$c19th cent.", "", false, "", ""},
      {"700 1  $aStanley, Edward,$c1900-1950", "", false, "",
       "-63 700 0/0 9:9 700 $c (1900-1950) begins with a numeral; use $d?"},
      {"300    $a1 online resource (245 p.)", "00000nam a2200000 i 4500", true, "",
       "-62 300 0/0 9:9 Unrecognized abbreviation or full stop in 300 $a: 1 online resource (245 p.)"},
      {"300    $a1 online resource (245 pages)", "00000nam a2200000 i 4500", true, "", ""},
      {"300    $axii, 245 p. ; 24 cm.", "00000nam a2200000 i 4500", true, "",
       "-62 300 0/0 9:9 Unrecognized abbreviation or full stop in 300 $a: xii, 245 p. ; 24 cm."},
      // A form begins a word: ROME. and ACADEMY. hold no abbreviation.
      {"111 2  $aMeeting$cROME.", "", false, "",
       "-62 111 0/0 9:9 Unrecognized abbreviation or full stop in 111 $c: ROME."},
      {"110 2  $aCorp.$cACADEMY.", "", false, "",
       "-62 110 0/0 9:9 Unrecognized abbreviation or full stop in 110 $c: ACADEMY."},
      {"110 2  $aCorp.$cParis, Sep. 1900", "", false, "110 2  $aCorp.$cParis, Sept. 1900", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.field);
    ConversionValidator v;
    // The 040 is present in every record, with $e only for rda rows, so the field under test stays
    // at index 2, where it is read back.
    std::vector<std::string> lines{"001 1", c.rda ? "040    $aDLC$erda" : "040    $aDLC", c.field};
    v->MarcRecordIn(run_testing::BuildRecord(lines, *c.leader ? c.leader : marc::testing::kBibLeader));
    OrvikConversionAccess::Abbreviations(*v);
    const std::string expected = *c.after ? c.after : c.field;
    EXPECT_EQ(v.Fields().at(2), expected);
    // Reporting an error doesn't count as a change; only a rewritten field may set the flag.
    EXPECT_EQ(v.Modified(), *c.after != '\0');
    EXPECT_EQ(run_testing::Errors(*v), *c.message ? Lines{c.message} : Lines{});
  }
}

// A $c that opens with a numeral draws no error in this authority record.
TEST(HeadingAbbreviations, AuthorityRecordsStartAtTheirNameAndSkipEarlyCenturies) {
  ConversionValidator v;
  v->MarcRecordIn(run_testing::BuildRecord(
      {"001 1", "008 860211n| azannaabn          |a aaa      ", "100 1  $aSmith, John,$c1st"}, kAuthority));
  OrvikConversionAccess::Abbreviations(*v);
  EXPECT_EQ(run_testing::Errors(*v), Lines{});
}

// The first field holds a form that an ordinary run corrects to "Okla.", the second one that can
// only be reported. Nothing may be rewritten here, yet the report must still come.
TEST(HeadingAbbreviations, AReportOnlyRunReportsButKeepsTheText) {
  ConversionValidator v;
  v->MakeNoChange(true);
  v.Load({"001 1", "111 2  $aMeeting$cTulsa, OKLA.", "111 2  $aMeeting$cRome, Ita."});
  OrvikConversionAccess::Abbreviations(*v);
  EXPECT_EQ(v.Fields().at(1), "111 2  $aMeeting$cTulsa, OKLA.");
  EXPECT_FALSE(v.Modified());
  // One error is expected for the two fields together, so holding back a correction doesn't
  // produce a message of its own.
  EXPECT_EQ(run_testing::Errors(*v).size(), 1U);
}

}  // namespace
}  // namespace quillmend::validation
