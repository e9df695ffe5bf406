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

std::string Digits5(std::size_t n) {
  const std::string d = "00000" + std::to_string(n);
  return d.substr(d.size() - 5);
}

struct Damage {
  const char* name;
  std::function<std::string(std::string)> damage;
  int number;
  std::string text;
};

TEST(RecordIntake, EachStructuralFaultRaisesItsErrorAndKeepsNoRecord) {
  const std::string sound = Sound();
  const std::size_t base = std::stoul(sound.substr(12, 5));
  const std::vector<Damage> cases = {
      {"no terminator", [](std::string r) { return r.substr(0, r.size() - 1); }, 0x08,
       "does not end with MARC end-of-record character"},
      {"terminator inside", [](std::string r) { return r.replace(r.size() - 5, 1, "\x1d"); }, 0x17,
       "contains MARC end-of-record character within the record"},
      {"stated length", [](std::string r) { return r.replace(0, 5, Digits5(r.size() - 1)); }, 0x14,
       "record's stated length (" + Digits5(sound.size() - 1) + ") does not match actual length (" +
           std::to_string(sound.size()) + ")"},
      {"length not digits", [](std::string r) { return r.replace(0, 5, std::to_string(r.size()) + "xx"); }, 0x10,
       "leader does not have proper record length (00-04)"},
      {"indicator count", [](std::string r) { return r.replace(10, 2, "21"); }, 0x0E,
       "leader does not have proper indicator and subfield code counts (10-11)"},
      {"base not digits", [](std::string r) { return r.replace(12, 5, "0a049"); }, 0x0D,
       "leader does not have proper 'base address of data' (12-16)"},
      {"entry map", [](std::string r) { return r.replace(20, 2, "44"); }, 0x0F,
       "leader does not have proper length information (20-21)"},
      {"no field terminator",
       [](std::string r) {
         for (char& c : r) {
           if (c == '\x1e') c = 'x';
         }
         return r;
       },
       0x09, "does not have a recognizeable directory"},
      {"base address", [base](std::string r) { return r.replace(12, 5, Digits5(base + 1)); }, 0x15,
       "leader's base address of data incorrect"},
      {"directory length",
       [base](std::string r) {
         r.erase(24, 1);
         r.replace(12, 5, Digits5(base - 1));
         return r.replace(0, 5, Digits5(r.size()));
       },
       0x07, "directory not a multiple of 12 in length"},
      {"directory letter", [](std::string r) { return r.replace(27, 1, "x"); }, 0x16,
       "directory contains characters other than numerals"},
      {"field terminator", [](std::string r) { return r.replace(r.size() - 2, 1, "x"); }, 0x0C,
       "field 245 does not end with end-of-field marker"},
      {"first delimiter",
       [](std::string) { return BuildRecord({"001 12345", "008 " + std::string(k008), "245 10 x$aTitle"}); }, 0x0B,
       "field 245 does not contain first delimiter in correct location"},
      {"record type", [](std::string r) { return r.replace(6, 1, "q"); }, 0x13, "unrecognized record type (q)"},
      // MARC-8's acute before the "e" of "Title", in a record whose leader
      // says UTF-8: octet 7 of the field's data.
      {"octet not UTF-8", [](std::string r) { return r.replace(r.size() - 4, 1, "\xe2"); }, 0x18,
       "Field 245 holds an octet not valid in UTF-8 at offset 7"},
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
    // The record object holds the record of a wrong type, the driver
    // refuses it all the same.
    if (c.number == 0x13) {
      OrvikRuleAccess::MarkLoaded(*v);
      try {
        v->ValidateMarcRecord();
        ADD_FAILURE() << "validated";
      } catch (const ComponentError& e) {
        EXPECT_EQ(e.Text(), "No MARC record supplied");
      }
    }
  }
}

TEST(RecordIntake, StatedLengthOf120AgainstARecordOf121) {
  std::string record;
  for (std::size_t title = 1; record.size() != 121; ++title) {
    record = BuildRecord({"001 12345", "245 10 $a" + std::string(title, 'x')});
  }
  record.replace(0, 5, "00120");
  Validator v;
  try {
    v->MarcRecordIn(record);
    FAIL() << "no error";
  } catch (const ComponentError& e) {
    EXPECT_EQ(e.Number(), static_cast<int>(0x80040014u));
    EXPECT_EQ(e.Text(),
              "Invalid value for MarcRecordIn property: record's stated length (00120) does not match actual "
              "length (121)");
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
  broken.replace(10, 2, "21");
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
