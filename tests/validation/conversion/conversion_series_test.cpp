/*
 * Runs the conversion of traced series fields (400, 410, 440 and 880s that stand for them) into an
 * untraced 490 and a traced 8XX. Most tests load a record, call the conversion step directly
 * through OrvikConversionAccess::Series and compare the whole list of fields, so tags, indicators,
 * punctuation and field order are all pinned at once. The later tests reach the same step from
 * outside, through HandleSeriesMoves on a record string and through a full ValidateMarcRecord run.
 * Expected lines show "$" for the subfield delimiter.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "marc/record_test_util.h"
#include "validation/conversion_test_util.h"

namespace quillmend::validation {
namespace {

using conversion_testing::ConversionValidator;
using Lines = std::vector<std::string>;

std::string D(std::string_view text) { return marc::testing::Dollars(text); }

TEST(SeriesConversion, TracedSeriesBecome490And8XX) {
  struct Row {
    const char* name;
    std::vector<std::string> fields;
    bool retain_x;
    Lines expected;
  };
  // The second indicator of a 440 counts the characters to skip: with 4, "The series" loses "The "
  // and becomes "Series." with indicator 0 in the 830, while the 490 keeps the wording as it was.
  // When the $x leaves "Series name,$x1234-5678 ;$v5", its comma goes and its " ;" passes to the
  // $a. When it is kept, it moves behind the $v with its own " ;", and the full stop goes on the
  // $v.
  const Row rows[] = {
      {"410 keeps its subfields in the 810, joins them in the 490",
       {"001 1", "245 00 $aTitle.", "410 2  $aUnited States.$bDept. of State.$tPublication ;$v1234"},
       false,
       {"001 1", "245 00 $aTitle.", "490 1  $aUnited States. Dept. of State. Publication ;$v1234",
        "810 2  $aUnited States.$bDept. of State.$tPublication ;$v1234."}},
      {"440 drops its article in the 830",
       {"001 1", "440  4 $aThe series"},
       false,
       {"001 1", "490 1  $aThe series", "830  0 $aSeries."}},
      {"the $x stays in the 490 and leaves the 830 with its punctuation",
       {"001 1", "440  0 $aSeries name,$x1234-5678 ;$v5"},
       false,
       {"001 1", "490 1  $aSeries name,$x1234-5678 ;$v5", "830  0 $aSeries name ;$v5."}},
      {"the $x is kept on request",
       {"001 1", "440  0 $aSeries name,$x1234-5678 ;$v5"},
       true,
       {"001 1", "490 1  $aSeries name,$x1234-5678 ;$v5", "830  0 $aSeries name,$v5.$x1234-5678 ;"}},
      {"a $6 without its 880 is dropped",
       {"001 1", "400 1  $602$aSmith, John.$tPoems ;$v2"},
       false,
       {"001 1", "490 1  $aSmith, John. Poems ;$v2", "800 1  $aSmith, John.$tPoems ;$v2."}},
      {"the new 8XX follows the 800 to 82X already there",
       {"001 1", "440  0 $aB series", "800 1  $aSmith, J.$tA.", "830  0 $aZ series."},
       false,
       {"001 1", "490 1  $aB series", "800 1  $aSmith, J.$tA.", "830  0 $aB series.", "830  0 $aZ series."}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    // A new validator for each row keeps the fields, the $x switch and the modified flag of one
    // row out of the next.
    ConversionValidator v;
    // Load() takes an initializer list, which a row's vector cannot become, so the record is built
    // and handed over by hand.
    v->MarcRecordIn(run_testing::BuildRecord(r.fields));
    v->RetainSubfieldXInNew8XX(r.retain_x);
    OrvikConversionAccess::Series(*v);
    // Fields() walks undeleted fields only, so a 4XX that was replaced must be missing here.
    EXPECT_EQ(v.Fields(), r.expected);
    EXPECT_TRUE(v.Modified());
  }
}

TEST(SeriesConversion, LinkedPairsGetNewOccurrenceNumbers) {
  ConversionValidator v;
  v.Load({"001 1", "400 1  $6880-01$aSmith, John.$tPoems", "500    $6880-03$aNote.",
          "880 1  $6400-01$aSmith (vernacular).$tPoems (vernacular)", "880    $6500-03$aNote (vernacular)."});
  OrvikConversionAccess::Series(*v);
  // A text ending in ")" takes no full stop.
  EXPECT_EQ(v.Fields(), (Lines{"001 1", "490 1  $6880-01$aSmith, John. Poems", "500    $6880-03$aNote.",
                               "880    $6500-03$aNote (vernacular).",
                               "880 1  $6490-01$aSmith (vernacular). Poems (vernacular)",
                               "800 1  $6880-04$aSmith, John.$tPoems.",
                               "880 1  $6800-04$aSmith (vernacular).$tPoems (vernacular)"}));
}

TEST(SeriesConversion, ThePartnerIsTheFirst880OfTheSameOccurrenceWhateverItsTag) {
  // The 400's partner names 410 (a tag slip) and comes after an 880 of
  // another number. An 800 takes the 400's first indicator and a blank
  // (800 defines no second indicator), and so does the partner's copy.
  ConversionValidator v;
  v.Load({"001 1", "400 11 $6880-02$aPushkin, Aleksandr,$d1799-1837.$tSochineniia ;$v5",
          "880 0  $6500-01$aPrimechanie.", "880 11 $6410-02$aПушкин, Александр,$d1799-1837.$tСочинения ;$v5"});
  OrvikConversionAccess::Series(*v);
  // In the 490 the $a, $d and $t run together into one $a, and only the $v stays apart, in the 880
  // as in the field it is linked to. The highest number in use is 02, so the 800 and its copy
  // share 03.
  EXPECT_EQ(v.Fields(), (Lines{"001 1", "490 1  $6880-02$aPushkin, Aleksandr, 1799-1837. Sochineniia ;$v5",
                               "880 0  $6500-01$aPrimechanie.",
                               "880 1  $6490-02$aПушкин, Александр, 1799-1837. Сочинения ;$v5",
                               "800 1  $6880-03$aPushkin, Aleksandr,$d1799-1837.$tSochineniia ;$v5.",
                               "880 1  $6800-03$aПушкин, Александр,$d1799-1837.$tСочинения ;$v5."}));
}

TEST(SeriesConversion, AnUnlinked880Becomes490And8XX) {
  ConversionValidator v;
  // Occurrence 00 marks an 880 that has no partner, so both results stay 880s with 00 and no new
  // number is used. Unlike the 440 above, the text keeps its article and the 830 form keeps the
  // indicator 4 that goes with it.
  v.Load({"001 1", "880  4 $6440-00$aThe series (vernacular)"});
  OrvikConversionAccess::Series(*v);
  EXPECT_EQ(v.Fields(), (Lines{"001 1", "880 0  $6490-00$aThe series (vernacular)",
                               "880  4 $6830-00$aThe series (vernacular)"}));
  EXPECT_TRUE(v.Modified());
}

TEST(SeriesConversion, PastOccurrence99NoNewPairIsMade) {
  ConversionValidator v;
  // The note's pair already holds 99, the last number two digits can express. The vernacular text
  // therefore lives on in the 880 for the 490 alone, and no 880 is made for the 800.
  v.Load({"001 1", "400 1  $6880-01$aSmith.$tPoems", "500    $6880-99$aNote.",
          "880 1  $6400-01$aSmith (v).$tPoems (v)", "880    $6500-99$aNote (v)."});
  OrvikConversionAccess::Series(*v);
  // The 490 keeps its pair; the 800 goes without a link, where 100 would wrap to 00.
  EXPECT_EQ(v.Fields(), (Lines{"001 1", "490 1  $6880-01$aSmith. Poems", "500    $6880-99$aNote.",
                               "880    $6500-99$aNote (v).", "880 1  $6490-01$aSmith (v). Poems (v)",
                               "800 1  $aSmith.$tPoems."}));
}

TEST(SeriesConversion, LeavesOtherRecordsAlone) {
  ConversionValidator v;
  // A 490 with its 830 is already in the target form, so nothing may be rewritten and the modified
  // flag must stay clear.
  v.Load({"001 1", "490 1  $aSeries ;$v1", "830  0 $aSeries ;$v1."});
  OrvikConversionAccess::Series(*v);
  EXPECT_EQ(v.Fields(), (Lines{"001 1", "490 1  $aSeries ;$v1", "830  0 $aSeries ;$v1."}));
  EXPECT_FALSE(v.Modified());
  ConversionValidator authority;
  // The "z" in leader position 06 makes this an authority record, where a 400 is a reference from
  // another form of the name and not a series, so the same tag must be left as it is.
  authority.Load({"001 1", "400 1  $aSmith, John"}, "00000nz  a2200000n  4500");
  OrvikConversionAccess::Series(*authority);
  EXPECT_EQ(authority.Fields(), (Lines{"001 1", "400 1  $aSmith, John"}));
}

TEST(SeriesConversion, TerminalPunctuationEndsTheLastOrdinarySubfield) {
  struct Row {
    const char* tag;
    const char* in;
    const char* out;
  };
  // The full stop belongs to the last subfield before the trailing $w, $0 and $5, not to the end
  // of the field. A closing ")" or "]" or an open date such as "1990-" takes none, a field of
  // control subfields alone has no place for it, and the 245 row shows that the tag decides too.
  const Row rows[] = {
      {"830", "$aSeries$w(OCoLC)123", "$aSeries.$w(OCoLC)123"},
      {"830", "$aSeries ;$v5$0http://x$5DLC", "$aSeries ;$v5.$0http://x$5DLC"},
      {"830", "$aSeries (Ohio)", "$aSeries (Ohio)"},
      {"830", "$aSeries [etc.]$w123", "$aSeries [etc.]$w123"},
      {"830", "$aSeries 1990-", "$aSeries 1990-"},
      {"830", "$w123$0456", "$w123$0456"},
      {"245", "$aTitle", "$aTitle"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.in);
    EXPECT_EQ(OrvikClassUtf8::AddTerminalBibPunctuation(r.tag, D(r.in)), D(r.out));
  }
}

TEST(SeriesConversion, HandleSeriesMovesConvertsARecordString) {
  ConversionValidator v;
  std::string record = run_testing::BuildRecord({"001 1", "245 00 $aTitle.", "440  0 $aSeries ;$v1"});
  bool six = true;
  // The string is rewritten in place, and the result tells whether it changed. The third argument
  // asks for the 4XX conversion, the second for the way back to 440 used in the tests below. The
  // last one starts as true so that its being cleared can be seen.
  EXPECT_TRUE(v->HandleSeriesMoves(record, false, true, six));
  EXPECT_FALSE(six);
  // A second validator parses the returned string, so the check cannot pass on a record still held
  // by the first.
  ConversionValidator check;
  check->MarcRecordIn(record);
  EXPECT_EQ(check.Fields(), (Lines{"001 1", "245 00 $aTitle.", "490 1  $aSeries ;$v1", "830  0 $aSeries ;$v1."}));

  std::string unchanged = run_testing::BuildRecord({"001 1", "440  0 $aSeries ;$v1"});
  const std::string kept = unchanged;
  EXPECT_FALSE(v->HandleSeriesMoves(unchanged, false, false, six));
  EXPECT_EQ(unchanged, kept);
  // Text that cannot be read as a record must come back untouched with false, not emptied or half
  // converted.
  std::string not_marc = "not a record";
  EXPECT_FALSE(v->HandleSeriesMoves(not_marc, false, true, six));
  EXPECT_EQ(not_marc, "not a record");
}

TEST(SeriesConversion, HandleSeriesMovesPutsBackTheSwitchesTheDuplicationNeeds) {
  ConversionValidator v;
  // The call has to succeed although MakeNoChange is on, so it cannot simply obey the caller's
  // settings. All three must read as they were set here once it returns.
  v->RemoveDuplicateSeries(false);
  v->TestVariableFields(false);
  v->MakeNoChange(true);
  std::string record = run_testing::BuildRecord({"001 1", "490 1  $aThe series ;$v1", "830  0 $aSeries ;$v1."});
  bool six = true;
  ASSERT_TRUE(v->HandleSeriesMoves(record, true, false, six));
  EXPECT_FALSE(v->RemoveDuplicateSeries());
  EXPECT_FALSE(v->TestVariableFields());
  EXPECT_TRUE(v->MakeNoChange());
}

TEST(SeriesConversion, HandleSeriesMovesTurnsADuplicated490BackInto440) {
  ConversionValidator v;
  std::string record = run_testing::BuildRecord({"001 1", "490 1  $aThe series ;$v1", "830  0 $aSeries ;$v1."});
  bool six = true;
  ASSERT_TRUE(v->HandleSeriesMoves(record, true, false, six));
  ConversionValidator check;
  check->MarcRecordIn(record);
  const Lines fields = check.Fields();
  // Two fields means the 001 and the merged series: the 830 is gone as well as the 490. The
  // assertion also guards the index in the next check.
  ASSERT_EQ(fields.size(), 2U);
  EXPECT_TRUE(fields[1].starts_with("440 ")) << fields[1];
}

TEST(SeriesConversion, TheValidationRunsItUnlessTheRunOnlyReports) {
  for (const bool report_only : {false, true}) {
    SCOPED_TRACE(report_only);
    ConversionValidator v;
    v.LoadRules("");
    v->Series4XXBecomes8XX(true);
    v->MakeNoChange(report_only);
    v->MarcRecordIn(run_testing::BuildRecord({"001 1", "245 00 $aTitle.", "440  0 $aSeries ;$v1"}));
    v->ValidateMarcRecord();
    const Lines fields = v.Fields();
    // Each search result is compared with the flag itself, so one line covers both runs: the old
    // 440 survives exactly when the run only reports, and the 830 appears exactly when it does
    // not.
    EXPECT_EQ(std::find(fields.begin(), fields.end(), "440  0 $aSeries ;$v1") != fields.end(), report_only);
    EXPECT_EQ(std::find(fields.begin(), fields.end(), "830  0 $aSeries ;$v1.") != fields.end(), !report_only);
  }
}

}  // namespace
}  // namespace quillmend::validation
