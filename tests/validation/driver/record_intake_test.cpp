#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "common/component_error.h"
#include "validation/validation_run_test_util.h"

namespace quillmend::validation {
namespace {

using run_testing::BuildRecord;
using run_testing::Validator;

constexpr std::string_view k008 = "660101s1966    xxu           000 0 eng d";

std::string Sound() { return BuildRecord({"001 12345", "008 " + std::string(k008), "245 10 $aTitle"}); }

struct Damage {
  const char* name;
  std::function<std::string(std::string)> damage;
  int number;
  std::string text;
};

// Refused only as the catalogue loader refuses a record, in its words.
TEST(RecordIntake, ARecordTheLoadCannotTakeIsRefusedInTheLoadersWords) {
  const std::string sound = Sound();
  const std::vector<Damage> cases = {
      {"no terminator", [](std::string r) { return r.substr(0, r.size() - 1); }, 0x09,
       "Record length in leader does not match actual record length"},
      {"terminator replaced", [](std::string r) { return r.replace(r.size() - 1, 1, "x"); }, 0x09,
       "Record does not end with end-of-record character"},
      {"length not digits", [](std::string r) { return r.replace(0, 5, std::to_string(r.size()) + "xx"); }, 0x09,
       "First 5 characters not all numeric"},
      {"no field terminator",
       [](std::string r) {
         for (char& c : r) {
           if (c == '\x1e') c = 'x';
         }
         return r;
       },
       0x09, "Directory does not end with end-of-field character"},
      {"record type", [](std::string r) { return r.replace(6, 1, "q"); }, 0x13, "unrecognized record type (q)"},
      // MARC-8's acute before the "e" of "Title", in a record whose leader
      // says UTF-8.
      {"octet not UTF-8", [](std::string r) { return r.replace(r.size() - 4, 1, "\xe2"); }, 0x18,
       "its leader/09 says UTF-8, and the octet at byte " + std::to_string(sound.size() - 4) +
           " of the record begins no well-formed UTF-8 character"},
  };
  for (const Damage& c : cases) {
    SCOPED_TRACE(c.name);
    Validator v;
    const std::string damaged = c.damage(sound);
    try {
      v->MarcRecordIn(damaged);
      ADD_FAILURE() << "no error";
    } catch (const ComponentError& e) {
      EXPECT_EQ(e.Number(), kObjectErrorBase + c.number);
      EXPECT_EQ(e.Source(), "Orvik");
      EXPECT_EQ(e.Text(), "Invalid value for MarcRecordIn property: " + c.text);
    }
    // The record object may hold the record; the driver refuses it all the
    // same.
    OrvikRuleAccess::MarkLoaded(*v);
    EXPECT_THROW(v->ValidateMarcRecord(), ComponentError);
  }
}

// What the load repairs is one of its notes, as in the catalogue loader,
// which stores such a record: real exports hold text before a field's
// first delimiter, leaders with "2 " at 10-11 or "45 0" and "45<ED>0" at
// 20-23, empty fields.
TEST(RecordIntake, WhatTheLoadRepairsIsANoteOfARecordTakenIn) {
  const struct {
    const char* name;
    std::string record;
    std::string note;
    bool loses;
  } cases[] = {
      {"text before the first delimiter",
       BuildRecord({"001 12345", "008 " + std::string(k008), "245 10 Title$bsubtitle", "500    A note."}),
       "Field 245 (directory entry 3): the text before its first delimiter is stored as $a", false},
      {"2 at leader/10-11", Sound().replace(10, 2, "2 "), "leader/10-11 \"2 \" and leader/20-23 \"4500\"", false},
      {"45 0 at leader/20-23", Sound().replace(20, 4, "45 0"), "leader/20-23 \"45 0\" are written", false},
      {"0xED at leader/22", Sound().replace(9, 1, " ").replace(20, 4, "45\xed" "0"),
       "leader/20-23 \"45\\xED0\" are written", false},
      {"0x92 at leader/22 of a UTF-8 record", Sound().replace(20, 4, "45\x92" "0"),
       "leader/20-23 \"45\\x920\" are written", false},
      {"an empty field", BuildRecord({"001 12345", "245 10 $aTitle", "590   "}),
       "Field 590 (directory entry 3): dropped: it holds nothing after its indicators", false},
      {"a tag that is not three digits", BuildRecord({"001 12345", "245 10 $aTitle", "CAT    $aJDOE"}),
       "Field \"CAT\" (directory entry 3): dropped: its tag is not three digits", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Validator v;
    ASSERT_NO_THROW(v->MarcRecordIn(c.record));
    EXPECT_NE(v->MarcRecordInRepairText().find(c.note), std::string::npos) << v->MarcRecordInRepairText();
    EXPECT_EQ(v->MarcRecordInLosesData(), c.loses);
    EXPECT_EQ(v->MarcRecordNumber(), "12345");
  }
}

TEST(RecordIntake, EntryAndComparisonYearsFrom008) {
  struct Case {
    std::string yy;
    std::int16_t adjustment;
    std::string entry;
    std::string comparison;
  };
  for (const Case& c : std::vector<Case>{{"66", 0, "2066", "2066"},
                                          {"67", 0, "1967", "1967"},
                                          {"98", 5, "1998", "1993"},
                                          {"  ", 0, "20  ", "2000"},
                                          {"||", 0, "19||", "1900"}}) {
    SCOPED_TRACE(c.yy);
    Validator v;
    v->AdjustmentForObsoleteData(c.adjustment);
    v->MarcRecordIn(BuildRecord({"001 1", "008 " + c.yy + std::string(k008.substr(2)), "245 10 $aT"}));
    EXPECT_EQ(OrvikRuleAccess::EntryYear(*v), c.entry);
    EXPECT_EQ(OrvikRuleAccess::ComparisonYear(*v), c.comparison);
  }
}

TEST(RecordIntake, DerivedValuesOfABibliographicRecord) {
  Validator v;
  v->BibUrlSubfields("856/u");
  OrvikRuleAccess::InitialArticleLists(*v)[0] = "245/a/2";
  v->MarcRecordIn(BuildRecord({"001 4711", "040    $aDLC$erda", "245 10 $aOne", "245 10 $aTwo"}));
  EXPECT_EQ(v->MarcRecordNumber(), "4711");
  EXPECT_EQ(v->MarcRecordFormat(), "B");
  EXPECT_EQ(OrvikRuleAccess::RecordKind(*v), "B");
  EXPECT_EQ(OrvikRuleAccess::UrlSubfields(*v), "856/u");
  EXPECT_EQ(OrvikRuleAccess::InitialArticleFields(*v), "245/a/2");
  EXPECT_TRUE(OrvikRuleAccess::RecordIsRda(*v));
  // The tag list names each tag once, in directory order.
  EXPECT_EQ(OrvikRuleAccess::RecordTags(*v), "*000**001*040*245");
  EXPECT_FALSE(v->MarcRecordModified());
  EXPECT_EQ(v->MarcRecordIn(), OrvikRuleAccess::Record(*v).MarcRecordIn());
}

TEST(RecordIntake, RdaFlagNeedsALowerCaseERdaAfterTheFirstSubfield) {
  for (const auto& [field, rda] : std::vector<std::pair<std::string, bool>>{
           {"040    $aDLC$erda", true}, {"040    $aDLC$eRDA", false}, {"040    $erda", false}, {"040    $aDLC$eaacr$erda", true}}) {
    SCOPED_TRACE(field);
    Validator v;
    v->MarcRecordIn(BuildRecord({"001 1", field, "245 10 $aT"}));
    EXPECT_EQ(OrvikRuleAccess::RecordIsRda(*v), rda);
  }
}

TEST(RecordIntake, HoldingsAndAuthorityKinds) {
  Validator v;
  v->HoldUrlSubfields("856/u");
  v->MarcRecordIn(BuildRecord({"001 1", "852 0  $aDLC"}, "00000ny   2200000   4500"));
  EXPECT_EQ(OrvikRuleAccess::RecordKind(*v), "H");
  EXPECT_EQ(OrvikRuleAccess::UrlSubfields(*v), "856/u");
  EXPECT_EQ(OrvikRuleAccess::InitialArticleFields(*v), "");

  OrvikRuleAccess::InitialArticleLists(*v)[7] = "130/a/2";
  v->MarcRecordIn(BuildRecord({"001 2", "100 1  $aSmith$lEnglish & French"}, "00000nz  a2200000n  4500"));
  EXPECT_EQ(OrvikRuleAccess::RecordKind(*v), "A");
  EXPECT_EQ(OrvikRuleAccess::InitialArticleFields(*v), "130/a/2");
  EXPECT_EQ(OrvikRuleAccess::WorkLanguage1(*v), "ENGLISH");
  EXPECT_EQ(OrvikRuleAccess::WorkLanguage2(*v), "FRENCH");
}

TEST(RecordIntake, WorkLanguagesOfAnAuthorityHeading) {
  struct Case {
    std::string heading;
    std::string first;
    std::string second;
  };
  for (const Case& c : std::vector<Case>{{"100 1  $aSmith$lGerman and Spanish", "GERMAN", "SPANISH"},
                                          {"100 1  $aSmith$lLatin", "LATIN", ""},
                                          {"100 1  $aSmith", "", ""}}) {
    SCOPED_TRACE(c.heading);
    Validator v;
    v->MarcRecordIn(BuildRecord({"001 2", c.heading}, "00000nz  a2200000n  4500"));
    EXPECT_EQ(OrvikRuleAccess::WorkLanguage1(*v), c.first);
    EXPECT_EQ(OrvikRuleAccess::WorkLanguage2(*v), c.second);
  }
}

TEST(RecordIntake, AFailedIntakeLeavesTheDriverRefusing) {
  Validator v;
  OrvikRuleAccess::MarkLoaded(*v);
  EXPECT_THROW(
      {
        try {
          v->ValidateMarcRecord();
        } catch (const ComponentError& e) {
          EXPECT_EQ(e.Text(), "No MarcRecordIn supplied");
          throw;
        }
      },
      ComponentError);
  v->MarcRecordIn(Sound());
  std::string broken = Sound();
  broken.replace(broken.size() - 4, 1, "\xe2");  // no UTF-8, which the record object holds all the same
  EXPECT_THROW(v->MarcRecordIn(broken), ComponentError);
  try {
    v->ValidateMarcRecord();
    FAIL() << "no error";
  } catch (const ComponentError& e) {
    EXPECT_EQ(e.Number(), kObjectErrorBase + 1);
    EXPECT_EQ(e.Text(), "No MARC record supplied");
  }
}

}  // namespace
}  // namespace quillmend::validation
