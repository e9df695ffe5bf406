#include <sys/stat.h>

#include <string>

#include <gtest/gtest.h>

#include "validation/orvik_class_utf8.h"
#include "validation/validator_test_util.h"

namespace quillmend::validation {
namespace {

using testing_util::ReadBytes;
using testing_util::TestContext;

TEST(ValidatorConstruction, WithoutSettingsFileKeepsTheBuiltInDefaults) {
  TestContext t;
  OrvikClassUtf8 o(t.context);

  EXPECT_FALSE(OrvikAccess::DebuggingActive(o));
  EXPECT_FALSE(OrvikAccess::ConfigurationLoaded(o));
  for (bool on : {o.TestFieldOrder(), o.IgnoreNonRoman4xxFields(), o.TestAuthorityPunctuation(),
                  o.CheckAuthorityForDuplication(), o.TestForSubfieldsThatNormalizeToNothing(),
                  o.TestForBlankSubfieldCodes(), o.TestLeadingSubfieldCode()}) {
    EXPECT_TRUE(on);
  }
  for (bool off : {o.TestLeader(), o.Test006(), o.Test007(), o.Test008(), o.TestFixedFields(), o.ReportObsolete(),
                   o.TestVariableFields(), o.TestIndicators(), o.TestSubfields(), o.TestSubfieldOrder(),
                   o.TestCodedFields(), o.TestInitialArticles(), o.ForceUndefinedFixedFieldsToBlank(),
                   o.MakeNoChange(), o.AllowFillCharacterInDates(), o.SettingsAreAutomatic(), o.ReportAllObsolete(),
                   o.TestForUnmatchedParentheses()}) {
    EXPECT_FALSE(off);
  }
  EXPECT_EQ(o.VuzMajorVersion(), 2001);
  EXPECT_EQ(o.TagTableFormat(), "V");
  EXPECT_EQ(o.SortingIndicatorFor653Field(), "9");
  EXPECT_EQ(o.PccEncodingLevelWith042pcc(), "b 458");
  EXPECT_EQ(o.PccSourceCodeWith042pcc(), " c");
  EXPECT_EQ(OrvikAccess::DateCharacters(o), "0123456789u");
  EXPECT_EQ(OrvikAccess::HighestCodeCharacter(o), std::string(1, '\xff'));
  EXPECT_EQ(OrvikAccess::OpeningCharacters(o), "([{");
  EXPECT_EQ(OrvikAccess::ClosingCharacters(o), ")]}");
  EXPECT_EQ(o.ValidateBibAsHoldings(), "841 842 843 844 845 852 853 854 855 863 864 865 866 867 868 876 877");
  EXPECT_EQ(o.ValidateHoldingsAsBib(), "007 010 020 022 023 024 027 030 583");
  EXPECT_EQ(o.ValidateAuthAsHoldings(), "856");
  EXPECT_EQ(o.BibCharactersNotWanted(), "");
  for (const std::string* empty : {&o.TagTablePath(), &o.ConfigurationFilePath(), &o.CompressedTagTablePath(),
                                   &o.NucCode(), &o.CharacterSetIn(), &o.CharacterSetOut(), &o.PccModelIn(),
                                   &o.PccModelOut(), &o.BibUrlSubfields()}) {
    EXPECT_EQ(*empty, "");
  }
  EXPECT_EQ(OrvikAccess::B(o).Kind, "B");
  EXPECT_EQ(OrvikAccess::A(o).Kind, "A");
  EXPECT_EQ(OrvikAccess::H(o).Kind, "H");
  EXPECT_EQ(OrvikAccess::B(o).ExtendedFieldOrderLast, -1);
}

TEST(ValidatorConstruction, ReadsTheSettingsOnlyWhenTheAutomaticFlagSaysSo) {
  struct Case {
    std::string_view ini;
    bool read;
  };
  const Case cases[] = {
      {"[General]\nBooleansDefaultTrue=TTTTTTTT\n[Codes]\nNUC=XyZ\n", true},
      // "BooleansDefaultTrue" decides even when "Booleans" says no.
      {"[General]\nBooleansDefaultTrue=FFFFFFFT\nBooleans=FFFFFFFF\n[Codes]\nNUC=XyZ\n", true},
      {"[General]\nBooleans=FFFFFFFT\n[Codes]\nNUC=XyZ\n", true},
      {"[General]\nBooleansDefaultTrue=NONE\nBooleans=FFFFFFFY\n[Codes]\nNUC=XyZ\n", true},
      // Shorter than eight: the eighth flag is empty, not true.
      {"[General]\nBooleansDefaultTrue=TTTT\n[Codes]\nNUC=XyZ\n", false},
      {"[General]\nBooleans=TTTTTTTF\n[Codes]\nNUC=XyZ\n", false},
      {"[Codes]\nNUC=XyZ\n", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.ini));
    TestContext t;
    t.WriteSettingsFile(c.ini);
    OrvikClassUtf8 o(t.context);
    EXPECT_EQ(o.NucCode(), c.read ? "XyZ" : "");
  }
}

TEST(ValidatorConstruction, DebugTraceGetsABannerPerConstruction) {
  TestContext t;
  const std::string folder = t.scratch.path() + "trace";
  std::filesystem::create_directories(folder);
  // Without a closing separator, and in any case of "yes".
  t.WriteSettingsFile("[General]\nDebuggingTurnedOn=yEs\nDebuggingPath=" + folder + "\n");
  {
    OrvikClassUtf8 first(t.context);
    EXPECT_TRUE(OrvikAccess::DebuggingActive(first));
  }
  OrvikClassUtf8 second(t.context);
  const std::string trace = ReadBytes(folder + "/OrvikDebugging.txt");
  const std::string stars(54, '*');
  const std::size_t first_banner = trace.find(stars + "\r\n*\r\n* Validation opened at ");
  ASSERT_EQ(first_banner, 0u);
  EXPECT_NE(trace.find("* Validation opened at ", 60), std::string::npos) << "second banner";
  EXPECT_TRUE(trace.ends_with(":\r\n*\r\n" + stars + "\r\n\r\n"));
  struct stat st{};
  ASSERT_EQ(::stat((folder + "/OrvikDebugging.txt").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST(ValidatorConstruction, DebugSwitchAcceptsOnlyTrueWords) {
  for (const auto& [value, on] : std::initializer_list<std::pair<std::string_view, bool>>{
           {"Y", true}, {"1", true}, {"-1", true}, {"TRUE", true}, {"FALSE", false}, {"", false}, {"no", false}}) {
    SCOPED_TRACE(std::string(value));
    TestContext t;
    t.WriteSettingsFile("[General]\nDebuggingTurnedOn=" + std::string(value) + "\nDebuggingPath=" +
                        t.scratch.path() + "\n");
    OrvikClassUtf8 o(t.context);
    EXPECT_EQ(OrvikAccess::DebuggingActive(o), on);
  }
}

TEST(ValidatorConstruction, UnopenableDebugFileSwitchesTracingOffSilently) {
  TestContext t;
  t.WriteSettingsFile("[General]\nDebuggingTurnedOn=T\nDebuggingPath=" + t.scratch.path() + "no/such/folder\n");
  OrvikClassUtf8 o(t.context);
  EXPECT_FALSE(OrvikAccess::DebuggingActive(o));
  EXPECT_TRUE(t.boxes.empty());
}

}  // namespace
}  // namespace quillmend::validation
