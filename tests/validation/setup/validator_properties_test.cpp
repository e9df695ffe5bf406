#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "common/component_error.h"
#include "validation/orvik_class_utf8.h"
#include "validation/validator_test_util.h"

namespace quillmend::validation {
namespace {

using testing_util::TestContext;

TEST(ValidatorProperties, EveryRefusedValueRaises380WithItsText) {
  struct Case {
    std::function<void(OrvikClassUtf8&)> let;
    std::string text;
    std::string source = "Orvik";
  };
  const Case cases[] = {
      {[](OrvikClassUtf8& o) { o.TagTableFormat("v"); }, "Improper value for TagTableFormat property"},
      {[](OrvikClassUtf8& o) { o.TagTableFormat("V "); }, "Improper value for TagTableFormat property"},
      {[](OrvikClassUtf8& o) { o.NucCode("abc%%NUC"); }, "Invalid value (%%NUC) for NucCode property"},
      {[](OrvikClassUtf8& o) { o.CharacterSetIn("latin"); }, "Invalid value for CharacterSetIn property"},
      {[](OrvikClassUtf8& o) { o.CharacterSetOut("x"); }, "Invalid value for CharacterSetOut property"},
      {[](OrvikClassUtf8& o) { o.PccModelIn("Q"); }, "Invalid value for PccModelIn property"},
      {[](OrvikClassUtf8& o) { o.PccModelOut("x"); }, "Invalid value for PccModelOut property"},
      {[](OrvikClassUtf8& o) { o.MinimumSeverityLevel1(-3); },
       "Invalid value (-3) for MinimumSeverityLevel1 property (may not be a negative number)"},
      {[](OrvikClassUtf8& o) { o.MinimumSeverityLevel2(-1); },
       "Invalid value (-1) for MinimumSeverityLevel2 property (may not be a negative number)"},
      {[](OrvikClassUtf8& o) { o.AdjustmentForObsoleteData(-2); },
       "Invalid value (-2) for AdjustmentForObsoleteData property (may not be a negative number)"},
      {[](OrvikClassUtf8& o) { o.SubjectIndicatorsOfInterest("0//7"); },
       "Improper value (7) for SubjectIndicatorsOfInterest property"},
      {[](OrvikClassUtf8& o) { o.SubjectIndicatorsOfInterest("x1"); },
       "Improper value (x) for SubjectIndicatorsOfInterest property"},
      {[](OrvikClassUtf8& o) { o.TableNamePrefix("vuz db"); }, "Invalid value for TableNamePrefix property"},
      {[](OrvikClassUtf8& o) { o.BibCharactersNotWanted("D300/too high"); },
       "Invalid character code (D300) for BibCharactersNotWanted property"},
      {[](OrvikClassUtf8& o) { o.CommunicationLabel(nullptr); },
       "Invalid value for CommunicationLabel property: not text box control or label control", "Quorle"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    TestContext t;
    OrvikClassUtf8 o(t.context);
    o.NucCode("KEPT");
    try {
      c.let(o);
      ADD_FAILURE() << "no error";
    } catch (const ComponentError& e) {
      EXPECT_EQ(e.Number(), 380);
      EXPECT_EQ(e.Source(), c.source);
      EXPECT_EQ(e.Text(), c.text);
    }
    // The object stays as it was.
    EXPECT_EQ(o.NucCode(), "KEPT");
    EXPECT_EQ(o.TagTableFormat(), "V");
    EXPECT_EQ(o.MinimumSeverityLevel1(), 0);
    EXPECT_EQ(o.SubjectIndicatorsOfInterest(), "");
  }
}

TEST(ValidatorProperties, FoldersGetTheirClosingSeparatorAndParent) {
  struct Case {
    std::string_view value, path, parent;
  };
  const Case cases[] = {
      {"C:\\Vuz\\tables", "C:/Vuz/tables/", "C:/Vuz/"},
      {"C:\\Vuz\\tables\\", "C:/Vuz/tables/", "C:/Vuz/"},
      {"/srv/vuz/tables", "/srv/vuz/tables/", "/srv/vuz/"},
      // A folder of one level lies in the working folder.
      {"tables\\", "tables/", "./"},
      {"", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.value));
    TestContext t;
    OrvikClassUtf8 o(t.context);
    o.TagTablePath(c.value);
    EXPECT_EQ(o.TagTablePath(), c.path);
    EXPECT_EQ(OrvikAccess::MasterFilePath(o), c.path);
    EXPECT_EQ(OrvikAccess::TagTableParentPath(o), c.parent);
  }
  TestContext t;
  OrvikClassUtf8 o(t.context);
  o.CompressedTagTablePath("");
  EXPECT_EQ(o.CompressedTagTablePath(), "");
  o.ConfigurationFilePath("cfg");
  EXPECT_EQ(o.ConfigurationFilePath(), "cfg/");
}

TEST(ValidatorProperties, TextAndCodeLetsNormaliseTheirValues) {
  TestContext t;
  OrvikClassUtf8 o(t.context);
  o.TableNamePrefix("VUZDB");
  EXPECT_EQ(o.TableNamePrefix(), "VUZDB.");
  o.TableNamePrefix("VUZDB.");
  EXPECT_EQ(o.TableNamePrefix(), "VUZDB.");
  o.TableNamePrefix("");
  EXPECT_EQ(o.TableNamePrefix(), "");

  for (const auto& [value, stored] : std::initializer_list<std::pair<std::string_view, std::string_view>>{
           {"utf-8", "U"}, {"Marc8", "M"}, {"raw", "V"}, {"v", "V"}, {"o", "O"}, {"   ", ""}}) {
    o.CharacterSetIn(value);
    EXPECT_EQ(o.CharacterSetIn(), stored) << value;
  }
  o.NucCode("");
  EXPECT_EQ(o.NucCode(), "");
  o.PccEncodingLevelWith042pcc("#_7");
  EXPECT_EQ(o.PccEncodingLevelWith042pcc(), "  7");
  o.SortingIndicatorFor653Field(" x");
  EXPECT_EQ(o.SortingIndicatorFor653Field(), "9");

  o.SubjectIndicatorsOfInterest("0//7lcsh//1");
  EXPECT_EQ(o.SubjectIndicatorsOfInterest(), "0//7lcsh//1");
  o.SubjectIndicatorsOfInterest("0abc////2");
  EXPECT_EQ(o.SubjectIndicatorsOfInterest(), "0////2");

  o.TestForUnmatchedBrackets(false);
  EXPECT_EQ(OrvikAccess::OpeningCharacters(o), "({");
  EXPECT_EQ(OrvikAccess::ClosingCharacters(o), ")}");
  o.TestForUnmatchedBrackets(true);
  EXPECT_EQ(OrvikAccess::OpeningCharacters(o), "({[");

  o.VuzMainVersion(1999);
  EXPECT_EQ(o.VuzMajorVersion(), 1999);
  o.ConfigurationName("ignored");
  EXPECT_EQ(o.ConfigurationName(), "");
  o.TranslateAllValidatedRecords(true);
  EXPECT_FALSE(o.TranslateAllValidatedRecords());
  EXPECT_EQ(o.Version(), "5.1.0");
}

TEST(ValidatorProperties, PccModelsDecideChecksAndConversion) {
  TestContext t;
  OrvikClassUtf8 o(t.context);
  o.PccModelOut("O");
  EXPECT_FALSE(OrvikAccess::PccChecksOn(o));
  EXPECT_FALSE(OrvikAccess::PccModelConversion(o));
  o.PccModelIn("p");
  EXPECT_TRUE(OrvikAccess::PccChecksOn(o));
  EXPECT_TRUE(OrvikAccess::PccModelConversion(o));
  o.PccModelOut("P");
  EXPECT_FALSE(OrvikAccess::PccModelConversion(o));
  o.PccModelIn(" ");
  EXPECT_FALSE(OrvikAccess::PccChecksOn(o));
  EXPECT_EQ(o.PccModelIn(), "");
}

TEST(ValidatorProperties, PathLetsMarkTheConfigurationForReloading) {
  TestContext t;
  OrvikClassUtf8 o(t.context);
  const std::function<void(OrvikClassUtf8&)> lets[] = {
      [](OrvikClassUtf8& v) { v.TagTablePath("/a"); },
      [](OrvikClassUtf8& v) { v.ConfigurationFilePath("/a"); },
      [](OrvikClassUtf8& v) { v.CompressedTagTablePath("/a"); },
      [](OrvikClassUtf8& v) { v.SupplementaryBibConfigFile(""); },
      [](OrvikClassUtf8& v) { v.SupplementaryAuthConfigFile(""); },
      [](OrvikClassUtf8& v) { v.SupplementaryHoldConfigFile(""); },
  };
  for (const auto& let : lets) {
    let(o);
    EXPECT_FALSE(OrvikAccess::ConfigurationLoaded(o));
  }
}

class FakeWebClient : public InternetTransferControlObject {
 public:
  std::string OpenURL(std::string_view, int) override { return "page"; }
};

TEST(ValidatorProperties, WebClientIsTakenOnlyWhileNoneIsActive) {
  TestContext t;
  OrvikClassUtf8 o(t.context);
  FakeWebClient first, second;
  o.InternetTransferControlActive(true);
  EXPECT_FALSE(o.InternetTransferControlActive());
  o.InternetTransferControl(&first);
  EXPECT_TRUE(o.InternetTransferControlActive());
  o.InternetTransferControl(&second);
  EXPECT_EQ(o.InternetTransferControl(), &first);
  o.InternetTransferControlActive(false);
  o.InternetTransferControl(&second);
  EXPECT_EQ(o.InternetTransferControl(), &second);
}

class FakeControl : public HostTextControl {
 public:
  explicit FakeControl(Kind kind) : kind_(kind) {}
  Kind ControlKind() const override { return kind_; }
  std::string Text() const override { return text_; }
  void Text(std::string_view v) override { text_ = v; }

 private:
  Kind kind_;
  std::string text_;
};

TEST(ValidatorProperties, ProgressControlIsWrittenOnlyWhileActive) {
  TestContext t;
  OrvikClassUtf8 o(t.context);
  OrvikAccess::WriteCommunicationLabel(o, "nobody sees this");
  FakeControl label(HostTextControl::Kind::kLabel);
  o.CommunicationLabel(&label);
  EXPECT_TRUE(o.CommunicationLabelActive());
  OrvikAccess::WriteCommunicationLabel(o, "Checking URL: http://example.org/");
  EXPECT_EQ(label.Text(), "Checking URL: http://example.org/");
  o.CommunicationLabelActive(false);
  OrvikAccess::WriteCommunicationLabel(o, "later");
  EXPECT_EQ(label.Text(), "Checking URL: http://example.org/");
  // A control of another kind is refused and the label stays in use.
  FakeControl other(HostTextControl::Kind::kOther);
  EXPECT_THROW(o.CommunicationLabel(&other), ComponentError);
  EXPECT_EQ(o.CommunicationLabel(), &label);
}

TEST(ValidatorProperties, IlsReaderIsPrimedOnlyWithAPrefixAndCompleteLogin) {
  TestContext t;
  OrvikClassUtf8 o(t.context);
  o.DSN("catalogue");
  o.uID("reader");
  OrvikAccess::PrimeIlsReader(o);
  EXPECT_FALSE(OrvikAccess::IlsReaderPrimed(o)) << "no prefix";
  o.TableNamePrefix("VUZDB");
  OrvikAccess::PrimeIlsReader(o);
  EXPECT_FALSE(OrvikAccess::IlsReaderPrimed(o)) << "no password";
  o.PWD("pw");
  OrvikAccess::PrimeIlsReader(o);
  EXPECT_TRUE(OrvikAccess::IlsReaderPrimed(o));
  EXPECT_TRUE(o.QuorleInitialized());
  // The handles the reader was given are the reader's own, not the lets'.
  EXPECT_EQ(o.EnvironmentHandle(), nullptr);
}

TEST(ValidatorProperties, CharactersNotWantedReadAndWriteTheirTextForm) {
  struct Case {
    std::string_view text;
    std::string_view kind, character, name, replacement, formatted;
  };
  const Case cases[] = {
      {"D65/Letter A", "D", "A", "Letter A", "", "D65/Letter A"},
      {"U+00E9/e acute/e", "U", "\xC3\xA9", "e acute", "e", "U00E9/e acute/e"},
      {"U00E9/e acute", "U", "\xC3\xA9", "e acute", "", "U00E9/e acute"},
      {"X41/A", "X", "A", "A", "", "D65/A"},
      {"H41/A", "X", "A", "A", "", "D65/A"},
      {"D/Letter D", "L", "D", "Letter D", "", "D/Letter D"},
      {"|/bar/U+00A6", "L", "|", "bar", "\xC2\xA6", "|/bar/\xC2\xA6"},
      // An item without a name is the character alone.
      {"D124", "D", "|", "", "", "D124/"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text));
    TestContext t;
    OrvikClassUtf8 o(t.context);
    o.BibCharactersNotWanted(c.text);
    const CharacterNotWantedEntry& e = OrvikAccess::BibEntry(o, 0);
    EXPECT_EQ(e.Kind, c.kind);
    EXPECT_EQ(e.Character, c.character);
    EXPECT_EQ(e.Name, c.name);
    EXPECT_EQ(e.Replacement, c.replacement);
    EXPECT_EQ(o.BibCharactersNotWanted(), c.formatted);
    EXPECT_EQ(o.CharactersNotWanted(), c.formatted);
    EXPECT_EQ(o.AuthCharactersNotWanted(), "");
  }
}

TEST(ValidatorProperties, CharactersNotWantedScopesAndCapacity) {
  TestContext t;
  OrvikClassUtf8 o(t.context);
  o.BibCharactersNotWanted("X7C/ver{-245}tical bar");
  const CharacterNotWantedEntry& e = OrvikAccess::BibEntry(o, 0);
  EXPECT_EQ(e.Scope, "{-245}");
  EXPECT_TRUE(e.ScopeNegated);
  EXPECT_EQ(e.Name, "vertical bar");
  EXPECT_EQ(o.BibCharactersNotWanted(), "D124{-245}/vertical bar");

  int last = 0;
  int capacity = 0;
  OrvikAccess::ParseCharactersNotWanted(o, "////", last, capacity);
  EXPECT_EQ(last, -1);
  OrvikAccess::ParseCharactersNotWanted(o, "a/1//b/2//c/3//d/4//e/5//f/6", last, capacity);
  EXPECT_EQ(last, 5);
  EXPECT_EQ(capacity, 5);
  OrvikAccess::ParseCharactersNotWanted(o, "a/1//b/2//c/3//d/4//e/5//f/6//g/7", last, capacity);
  EXPECT_EQ(capacity, 10);
  // An item that names no character could never be found: it is left out.
  OrvikAccess::ParseCharactersNotWanted(o, "/nothing//a/1", last, capacity);
  EXPECT_EQ(last, 0);
  EXPECT_EQ(o.BibCharactersNotWanted(), "a/1");
}

}  // namespace
}  // namespace quillmend::validation
