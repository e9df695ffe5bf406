// Series-treatment policies read from series authority records.
#include "marc/utf8_marc_record.h"

#include <cstdint>
#include <string>

#include <gtest/gtest.h>

#include "marc/record_test_util.h"

namespace quillmend::marc {
namespace {

using testing::BuildRecord;
using testing::Dollars;

constexpr std::string_view kAuthorityLeader = "00000nz  a2200000n  4500";

std::string Fixed008(char series_type) {
  std::string f(40, '|');
  f[12] = series_type;
  return f;
}

// An authority record with 008/12 `series_type` (none: no 008) and, when
// asked, an 010; the policy fields are added by the test.
void Load(Utf8MarcRecordClass& rec, char series_type, bool with_010 = true) {
  const std::string f008 = "008 " + Fixed008(series_type);
  if (series_type == 0)
    rec.MarcRecordIn(BuildRecord({"001 x", "010   $an 00000001", "130  0 $aSeries"}, kAuthorityLeader));
  else if (with_010)
    rec.MarcRecordIn(BuildRecord({"001 x", f008, "010   $an 00000001", "130  0 $aSeries"}, kAuthorityLeader));
  else
    rec.MarcRecordIn(BuildRecord({"001 x", f008, "130  0 $aSeries"}, kAuthorityLeader));
}

int IndexOfNth(Utf8MarcRecordClass& rec, std::string_view tag, int nth) {
  rec.FldFindFirst(tag);
  for (int i = 1; i < nth; ++i) rec.FldFindNext(tag);
  return rec.FldPointer();
}

TEST(RecordSeriesPolicy, LibraryOfCongressPoliciesOnlyForSeriesWithControlNumber) {
  struct Case {
    char series_type;
    bool with_010;
    bool found;
  } const cases[] = {
      {'a', true, true}, {'z', true, true}, {0, true, true},
      {'a', false, false}, {'n', true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(1, c.series_type) + (c.with_010 ? " with 010" : " without 010"));
    Utf8MarcRecordClass rec;
    Load(rec, c.series_type, c.with_010);
    rec.FldAdd("644", "  ", Dollars("$af$5DLC"));
    rec.FldAdd("645", "  ", Dollars("$at$5DLC"));
    rec.FldAdd("646", "  ", Dollars("$as$5DLC"));
    rec.FldAdd("642", "  ", Dollars("$av. 1$5DLC"));
    int32_t ptr = 99;
    EXPECT_EQ(rec.SeriesTracingPolicyDlc(ptr), c.found ? "t" : "");
    EXPECT_EQ(ptr, c.found ? IndexOfNth(rec, "645", 1) : 99);
    ptr = 99;
    EXPECT_EQ(rec.SeriesAnalysisPolicyDlc(ptr), c.found ? "f" : "");
    EXPECT_EQ(rec.SeriesClassificationPolicyDlc(ptr), c.found ? "s" : "");
    EXPECT_EQ(rec.SeriesNumberingPatternDlc(ptr), c.found ? "v. 1" : "");
    EXPECT_EQ(ptr, c.found ? IndexOfNth(rec, "642", 1) : 99);
  }
}

TEST(RecordSeriesPolicy, EachPartyGetsItsOwnFieldAndCursorIsKept) {
  Utf8MarcRecordClass rec;
  Load(rec, 'a');
  rec.FldAdd("645", "  ", Dollars("$an$5DLC"));
  rec.FldAdd("645", "  ", Dollars("$at$dcurrent$5DPCC"));
  rec.FldFindFirst("130");
  const int field = rec.FldPointer();
  const int subfield = rec.SfdPointer();
  int32_t ptr = 0;
  EXPECT_EQ(rec.SeriesTracingPolicyDlc(ptr), "n");
  EXPECT_EQ(ptr, IndexOfNth(rec, "645", 1));
  rec.FldPointer(field);
  EXPECT_EQ(rec.SeriesTracingPolicyDpcc(ptr), "t");
  EXPECT_EQ(ptr, IndexOfNth(rec, "645", 2));
  rec.FldPointer(field);
  rec.SeriesTracingPolicyDlc(ptr);
  EXPECT_EQ(rec.FldPointer(), field);
  EXPECT_EQ(rec.SfdPointer(), subfield);

  ptr = 7;
  EXPECT_EQ(rec.SeriesAnalysisPolicyDpcc(ptr), "");
  EXPECT_EQ(ptr, 0);
  ptr = 7;
  EXPECT_EQ(rec.SeriesClassificationPolicyDpcc(ptr), "");
  EXPECT_EQ(ptr, 0);
}

TEST(RecordSeriesPolicy, PccTracingFallsBackToPhraseThenOtherInstitutions) {
  {
    Utf8MarcRecordClass rec;
    Load(rec, 'c');
    rec.FldAdd("645", "  ", Dollars("$at$5XYZ"));
    int32_t ptr = 5;
    EXPECT_EQ(rec.SeriesTracingPolicyDpcc(ptr), "n");
    EXPECT_EQ(ptr, 0);
  }
  struct Case {
    const char* nuc;
    const char* field;
    const char* value;
  } const cases[] = {
      {"ABC", "$at$dsome$5XYZ", "t"},
      {"ABC XYZ", "$at$dsome$5XYZ", ""},
      {"ABC XYZ", "$at$5 XY-branch ", ""},   // the start of a local symbol is local
      {"ABC", "$at$5XYZ/1", "t"},
      {"", "$at$5DLC", "t"},
      {"", "$an$5XYZ", ""},                    // only traced series count here
      {"", "$5XYZ$at", ""},                    // $5 before the value is not read
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.nuc) + " " + c.field);
    Utf8MarcRecordClass rec;
    Load(rec, 'a');
    rec.Nuc(c.nuc);
    rec.FldAdd("645", "  ", Dollars(c.field));
    int32_t ptr = 5;
    EXPECT_EQ(rec.SeriesTracingPolicyDpcc(ptr), c.value);
    EXPECT_EQ(ptr, *c.value ? IndexOfNth(rec, "645", 1) : 0);
  }
}

TEST(RecordSeriesPolicy, PccNumberingPrefersPccThenNonLocalNonLc) {
  Utf8MarcRecordClass rec;
  Load(rec, 'a');
  rec.Nuc("LOC");
  rec.FldAdd("642", "  ", Dollars("$av. 1$5DLC"));
  rec.FldAdd("642", "  ", Dollars("$ano. 1$5LOC"));
  rec.FldAdd("642", "  ", Dollars("$aBd. 1$5XYZ"));
  int32_t ptr = 5;
  EXPECT_EQ(rec.SeriesNumberingPatternDpcc(ptr), "Bd. 1");
  EXPECT_EQ(ptr, IndexOfNth(rec, "642", 3));
  EXPECT_EQ(rec.SeriesNumberingPatternLocal(ptr), "no. 1");
  EXPECT_EQ(ptr, IndexOfNth(rec, "642", 2));

  rec.FldAdd("642", "  ", Dollars("$dx$apt. 1$5DPCC"));
  EXPECT_EQ(rec.SeriesNumberingPatternDpcc(ptr), "pt. 1");
  EXPECT_EQ(ptr, IndexOfNth(rec, "642", 4));

  Utf8MarcRecordClass none;
  Load(none, 'a');
  none.FldAdd("642", "  ", Dollars("$av. 1$5DLC"));
  ptr = 5;
  EXPECT_EQ(none.SeriesNumberingPatternDpcc(ptr), "");
  EXPECT_EQ(ptr, 0);
}

TEST(RecordSeriesPolicy, LocalTracingPrefersTheFirstSymbol) {
  Utf8MarcRecordClass rec;
  Load(rec, 'n');  // local members have no series gate
  rec.Nuc("ABC DEF");
  rec.FldAdd("645", "  ", Dollars("$at$5DEF"));
  int32_t ptr = 5;
  EXPECT_EQ(rec.SeriesTracingPolicyLocal(ptr), "t");
  EXPECT_EQ(ptr, IndexOfNth(rec, "645", 1));
  rec.FldAdd("645", "  ", Dollars("$an$5ABC-x"));
  EXPECT_EQ(rec.SeriesTracingPolicyLocal(ptr), "n");
  EXPECT_EQ(ptr, IndexOfNth(rec, "645", 2));
}

TEST(RecordSeriesPolicy, LocalPoliciesMatchSymbolsOfNuc) {
  struct Case {
    const char* nuc;
    const char* subfield5;
    bool local;
  } const cases[] = {
      {"ABC DEF", "DEF", true},
      {"ABC DEF", "AB", true},       // beginning of a local symbol
      {"ABC DEF", "DEF-branch", true},
      {"ABC DEF", "XYZ", false},
      {"ABC DEF", "", false},        // names no institution
      {"ABC DEF", "-x", false},
      {"", "DEF", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.nuc) + " / " + c.subfield5);
    Utf8MarcRecordClass rec;
    Load(rec, 'n');
    rec.Nuc(c.nuc);
    rec.FldAdd("644", "  ", Dollars(std::string("$af$5") + c.subfield5));
    rec.FldAdd("645", "  ", Dollars(std::string("$at$5") + c.subfield5));
    rec.FldAdd("646", "  ", Dollars(std::string("$as$5") + c.subfield5));
    int32_t ptr = 5;
    EXPECT_EQ(rec.SeriesAnalysisPolicyLocal(ptr), c.local ? "f" : "");
    EXPECT_EQ(rec.SeriesClassificationPolicyLocal(ptr), c.local ? "s" : "");
    EXPECT_EQ(rec.SeriesTracingPolicyLocal(ptr), c.local ? "t" : "");
    EXPECT_EQ(ptr, c.local ? IndexOfNth(rec, "645", 1) : 5);
  }
}

}  // namespace
}  // namespace quillmend::marc
