#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "common/component_error.h"
#include "validation/orvik_class_utf8.h"
#include "validation/validator_test_util.h"

namespace quillmend::validation {
namespace {

using testing_util::ReadBytes;
using testing_util::TestContext;

// The value of `key` in the written settings file (first occurrence).
std::string WrittenValue(const std::string& text, std::string_view key) {
  const std::string needle = "\n" + std::string(key) + "=";
  const std::size_t at = ("\n" + text).find(needle);
  if (at == std::string::npos) return "<missing>";
  const std::size_t start = at + needle.size() - 1;
  const std::size_t end = text.find_first_of("\r\n", start);
  return text.substr(start, end - start);
}

TEST(ValidatorSettingsFile, ReadingWithoutAFileGivesTheReadersDefaults) {
  TestContext t;
  OrvikClassUtf8 o(t.context);
  o.SubjectIndicatorsOfInterest("0//7lcsh");
  o.BibCharactersNotWanted("D65/A");
  o.ValidateAuthAsHoldings("856 857");
  o.ReadSettings();

  EXPECT_EQ(o.AuthUrlSubfields(), "");
  EXPECT_EQ(o.BibUrlSubfields(), "856/u");
  EXPECT_EQ(o.HoldUrlSubfields(), "856/u");
  EXPECT_EQ(o.ConfigurationFilePath(), "");
  EXPECT_EQ(o.CompressedTagTablePath(), "");
  EXPECT_EQ(o.TagTablePath(), "");
  EXPECT_EQ(o.TagTableFormat(), "V");
  EXPECT_EQ(o.SortingIndicatorFor653Field(), "9");
  EXPECT_EQ(o.PccModelIn(), "P");
  EXPECT_EQ(o.PccModelOut(), "P");
  // Lists without a key keep what they held.
  EXPECT_EQ(o.SubjectIndicatorsOfInterest(), "0//7lcsh");
  EXPECT_EQ(o.BibCharactersNotWanted(), "D65/A");
  EXPECT_EQ(o.ValidateAuthAsHoldings(), "856 857");
  // Every BooleansDefaultTrue switch on, every BooleansDefaultFalse one off.
  for (bool on : {o.TestLeader(), o.Test006(), o.Test008(), o.TestFixedFields(), o.SettingsAreAutomatic(),
                  o.TestSubfields(), o.TestAuthorityPunctuation(), o.TestForUnmatchedBraces()}) {
    EXPECT_TRUE(on);
  }
  for (bool off : {o.MakeNoChange(), o.Replace005IfRecordModified(), o.AllowFillCharacterInDates(),
                   o.ReportAllObsolete(), o.Series4XXBecomes8XX()}) {
    EXPECT_FALSE(off);
  }
  EXPECT_EQ(o.AdjustmentForObsoleteData(), 1);
  EXPECT_EQ(o.MinimumSeverityLevel1(), 1);
  EXPECT_EQ(o.MinimumSeverityLevel2(), 1);
  EXPECT_EQ(o.VuzMajorVersion(), 2001);
}

TEST(ValidatorSettingsFile, ReadsEachKeyAsItsTableSays) {
  struct Case {
    std::string ini;
    std::function<void(OrvikClassUtf8&)> check;
  };
  const Case cases[] = {
      {"[UrlSubfields]\nBib=NOTEST\nAuth=NOTEST\n",
       [](OrvikClassUtf8& o) {
         EXPECT_EQ(o.BibUrlSubfields(), "");
         EXPECT_EQ(o.AuthUrlSubfields(), "");
       }},
      {"[Paths]\nConfigurationFile=/srv/cfg\n",
       [](OrvikClassUtf8& o) {
         EXPECT_EQ(o.ConfigurationFilePath(), "/srv/cfg/");
         EXPECT_EQ(o.CompressedTagTablePath(), "/srv/cfg/");
         EXPECT_EQ(o.TagTablePath(), "/srv/cfg/");
       }},
      // "NONE" is a missing folder, but a file name of its own.
      {"[Paths]\nConfigurationFile=NONE\nTagTable=NONE\nSupplementaryBibConfigFile=NONE\n",
       [](OrvikClassUtf8& o) {
         EXPECT_EQ(o.ConfigurationFilePath(), "");
         EXPECT_EQ(o.TagTablePath(), "");
         EXPECT_EQ(o.SupplementaryBibConfigFile(), "NONE");
       }},
      {"[Paths]\nTagTable=c:\\vuz\\tables\n",
       [](OrvikClassUtf8& o) { EXPECT_EQ(o.TagTablePath(), "c:/vuz/tables/"); }},
      {"[General]\nBooleansDefaultTrue=F\n",
       [](OrvikClassUtf8& o) {
         EXPECT_FALSE(o.TestLeader());
         EXPECT_TRUE(o.Test006());
         EXPECT_TRUE(o.TestAuthorityPunctuation());
       }},
      // A lower-case t is not "T"; the order tests are on whatever is written.
      {"[General]\nBooleansDefaultTrue=ttttttttttt" + std::string(19, 'F') + "\n",
       [](OrvikClassUtf8& o) {
         EXPECT_FALSE(o.TestLeader());
         EXPECT_FALSE(o.TestSubfields());
         EXPECT_TRUE(o.TestSubfieldOrder());
         EXPECT_TRUE(o.TestFieldOrder());
       }},
      {"[General]\nBooleansDefaultFalse=TT\n",
       [](OrvikClassUtf8& o) {
         EXPECT_TRUE(o.MakeNoChange());
         EXPECT_TRUE(o.Replace005IfRecordModified());
         EXPECT_FALSE(o.AllowFillCharacterInDates());
       }},
      // "Y" counts from position 7 on only; position 3 is not read.
      {"[General]\nBooleansDefaultFalse=YYYYYYYYYYYYYYY\n",
       [](OrvikClassUtf8& o) {
         EXPECT_FALSE(o.MakeNoChange());
         EXPECT_FALSE(o.TestAuthorityWAlsoAsCodedSubfield());
         EXPECT_TRUE(o.TestSeriesDuplication());
         EXPECT_TRUE(o.ReportAllObsolete());
         EXPECT_TRUE(o.Series4XXBecomes8XX());
       }},
      {"[General]\nBooleansDefaultFalse=FFFTTT\n",
       [](OrvikClassUtf8& o) {
         EXPECT_TRUE(o.AllowFillCharacterInDates());
         EXPECT_EQ(OrvikAccess::DateCharacters(o), "0123456789u|");
         EXPECT_TRUE(o.IgnoreEmpty005Field());
         EXPECT_TRUE(o.TestAuthorityWAlsoAsCodedSubfield());
       }},
      {"[General]\nIntegers=\n",
       [](OrvikClassUtf8& o) {
         EXPECT_EQ(o.AdjustmentForObsoleteData(), 0);
         EXPECT_EQ(o.MinimumSeverityLevel1(), 0);
         EXPECT_EQ(o.MinimumSeverityLevel2(), 0);
       }},
      {"[General]\nIntegers=2\n",
       [](OrvikClassUtf8& o) {
         EXPECT_EQ(o.AdjustmentForObsoleteData(), 2);
         EXPECT_EQ(o.MinimumSeverityLevel1(), 0);
         EXPECT_EQ(o.VuzMajorVersion(), 2001);
       }},
      {"[General]\nIntegers=1 1 1 1999\n", [](OrvikClassUtf8& o) { EXPECT_EQ(o.VuzMajorVersion(), 1999); }},
      {"[Tags]\nValidateBibAsHoldings=NONE\nValidateAuthAsHoldings=EMPTY\n",
       [](OrvikClassUtf8& o) {
         EXPECT_EQ(o.ValidateBibAsHoldings(), "NONE");
         EXPECT_EQ(o.ValidateAuthAsHoldings(), "856");
       }},
      {"[Codes]\nSortingIndicatorFor653Field=  4x\nTagTableFormat=\nCharacterSetIn=utf8\n",
       [](OrvikClassUtf8& o) {
         EXPECT_EQ(o.SortingIndicatorFor653Field(), "4");
         EXPECT_EQ(o.TagTableFormat(), "");
         EXPECT_EQ(o.CharacterSetIn(), "U");
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ini);
    TestContext t;
    t.WriteSettingsFile(c.ini);
    OrvikClassUtf8 o(t.context);
    o.ReadSettings();
    c.check(o);
  }
}

TEST(ValidatorSettingsFile, RefusedValueEndsTheReadAtItsKey) {
  struct Case {
    std::string ini;
    std::string text;
    int adjustment;  // 1 once the integers were reached
  };
  const Case cases[] = {
      {"[Codes]\nTagTableFormat=v\nCharacterSetIn=U\n", "Improper value for TagTableFormat property", 0},
      {"[Codes]\nNUC=ab%%NUC\nCharacterSetIn=U\n", "Invalid value (%%NUC) for NucCode property", 0},
      // The prefix is written into SQL: it is checked here as the reader does.
      {"[Codes]\nTableNamePrefix=vuz;drop\n[General]\nIntegers=5\n", "Invalid value for TableNamePrefix property",
       0},
      {"[General]\nIntegers=-1 0 0\n",
       "Invalid value (-1) for AdjustmentForObsoleteData property (may not be a negative number)", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ini);
    TestContext t;
    t.WriteSettingsFile(c.ini);
    OrvikClassUtf8 o(t.context);
    try {
      o.ReadSettings();
      ADD_FAILURE() << "no error";
    } catch (const ComponentError& e) {
      EXPECT_EQ(e.Number(), 380);
      EXPECT_EQ(e.Source(), "Orvik");
      EXPECT_EQ(e.Text(), c.text);
    }
    EXPECT_EQ(o.CharacterSetIn(), "") << "keys after the refused one are not read";
    EXPECT_EQ(o.AdjustmentForObsoleteData(), c.adjustment);
  }
}

TEST(ValidatorSettingsFile, WrittenSettingsReadBackTheSame) {
  TestContext t;
  OrvikClassUtf8 o(t.context);
  o.AuthUrlSubfields("856/u 859/u");
  o.BibUrlSubfields("");
  o.ConfigurationFilePath("/srv/orvik/cfg");
  o.CompressedTagTablePath("/srv/orvik/cache");
  o.TagTablePath("/srv/vuz/tables");
  o.SupplementaryBibConfigFile("/srv/orvik/extra bib.cfg");
  o.ValidateHoldingsAsBib("");
  o.SubjectIndicatorsOfInterest("0//7lcsh//2");
  o.NucCode("XyU");
  o.TagTableFormat("");
  o.CharacterSetIn("marc8");
  o.CharacterSetOut("U");
  o.SortingIndicatorFor653Field("4");
  o.StandardNumbersToTestForDuplication("020/a 022");
  o.TableNamePrefix("VUZDB");
  // A literal blank and a scope keep their blanks through the file.
  o.BibCharactersNotWanted(" /Blank{-245}//U+00E9/e acute/e");
  o.AuthCharactersNotWanted("D124/bar");
  o.AdjustBibliographicPunctuationExclusions("245 505");
  o.TestLeader(false);
  o.TestVariableFields(false);
  o.SettingsAreAutomatic(false);
  o.TestForUnmatchedNonfiling(false);
  o.TestForUnmatchedParentheses(true);
  o.MakeNoChange(true);
  o.AllowFillCharacterInDates(true);
  o.BibDupAllOwning(true);
  o.Series4XXBecomes8XX(true);
  o.AdjustmentForObsoleteData(3);
  o.MinimumSeverityLevel1(2);
  o.MinimumSeverityLevel2(0);
  o.VuzMajorVersion(1999);
  o.PWD("secret-password");
  o.WriteSettings();

  const std::string text = ReadBytes(t.SettingsFile());
  EXPECT_TRUE(text.starts_with("[General]\r\nVersion=5.1\r\n")) << text;
  EXPECT_EQ(text.find("secret-password"), std::string::npos);
  EXPECT_EQ(WrittenValue(text, "Bib"), "NOTEST");
  EXPECT_EQ(WrittenValue(text, "ValidateHoldingsAsBib"), "NONE");
  EXPECT_EQ(WrittenValue(text, "Integers"), "3  2  0  1999  ");
  const std::string on = WrittenValue(text, "BooleansDefaultTrue");
  ASSERT_EQ(on.size(), 30u);
  EXPECT_EQ(on.substr(0, 1), "F");
  EXPECT_EQ(on.substr(7, 2), "FT");  // automatic off, position 9 unused
  EXPECT_EQ(on.substr(23, 1), "F");
  EXPECT_EQ(on.substr(27, 3), "TTT");
  const std::string off = WrittenValue(text, "BooleansDefaultFalse");
  EXPECT_EQ(off, "TFFTFFFFFFTFFFT" + std::string(10, 'F'));

  OrvikClassUtf8 r(t.context);
  r.ReadSettings();
  EXPECT_EQ(r.AuthUrlSubfields(), o.AuthUrlSubfields());
  EXPECT_EQ(r.BibUrlSubfields(), "");
  EXPECT_EQ(r.ConfigurationFilePath(), "/srv/orvik/cfg/");
  EXPECT_EQ(r.CompressedTagTablePath(), "/srv/orvik/cache/");
  EXPECT_EQ(r.TagTablePath(), "/srv/vuz/tables/");
  EXPECT_EQ(r.SupplementaryBibConfigFile(), "/srv/orvik/extra bib.cfg");
  EXPECT_EQ(r.ValidateHoldingsAsBib(), "NONE");
  EXPECT_EQ(r.SubjectIndicatorsOfInterest(), "0//7lcsh//2");
  EXPECT_EQ(r.NucCode(), "XyU");
  EXPECT_EQ(r.TagTableFormat(), "");
  EXPECT_EQ(r.CharacterSetIn(), "M");
  EXPECT_EQ(r.CharacterSetOut(), "U");
  EXPECT_EQ(r.SortingIndicatorFor653Field(), "4");
  EXPECT_EQ(r.StandardNumbersToTestForDuplication(), "020/a 022");
  EXPECT_EQ(r.TableNamePrefix(), "VUZDB.");
  EXPECT_EQ(r.BibCharactersNotWanted(), o.BibCharactersNotWanted());
  EXPECT_EQ(r.AuthCharactersNotWanted(), "D124/bar");
  EXPECT_EQ(r.AdjustBibliographicPunctuationExclusions(), "245 505");
  EXPECT_FALSE(r.TestLeader());
  EXPECT_FALSE(r.TestVariableFields());
  EXPECT_FALSE(r.SettingsAreAutomatic());
  EXPECT_FALSE(r.TestForUnmatchedNonfiling());
  EXPECT_TRUE(r.TestForUnmatchedParentheses());
  EXPECT_TRUE(r.MakeNoChange());
  EXPECT_TRUE(r.AllowFillCharacterInDates());
  EXPECT_TRUE(r.BibDupAllOwning());
  EXPECT_TRUE(r.Series4XXBecomes8XX());
  EXPECT_FALSE(r.ReportAllObsolete());
  EXPECT_EQ(r.AdjustmentForObsoleteData(), 3);
  EXPECT_EQ(r.MinimumSeverityLevel1(), 2);
  EXPECT_EQ(r.MinimumSeverityLevel2(), 0);
  EXPECT_EQ(r.VuzMajorVersion(), 1999);
  EXPECT_EQ(OrvikAccess::Password(r), "");
}

}  // namespace
}  // namespace quillmend::validation
