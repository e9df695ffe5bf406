#include "marc/utf8_marc_record.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>
#include <unistd.h>

#include "common/component_error.h"
#include "common/context.h"
#include "marc/record_test_util.h"
#include "support/scratch_folder.h"

namespace quillmend::marc {
namespace {

// A private settings folder for one test.
class SettingsFolder {
 public:
  SettingsFolder() : path_(scratch_.path()) { context_.settings_folder = path_; }
  void Write(const std::string& text) const {
    std::ofstream(path_ + "/MarcRecordClass.INI") << text;
  }
  std::string Read() const {
    std::ifstream in(path_ + "/MarcRecordClass.INI");
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  Context& context() { return context_; }
  const std::string& path() const { return path_; }

 private:
  const test_support::ScratchFolder scratch_;
  std::string path_;
  Context context_;
};

TEST(RecordModel, NewObjectDefaults) {
  SettingsFolder folder;  // no settings file
  Utf8MarcRecordClass r(folder.context());
  EXPECT_EQ(r.MarcRecordFormat(), "B");
  EXPECT_EQ(r.CharacterSetIn(), "U");
  EXPECT_EQ(r.CharacterSetOut(), "U");
  EXPECT_EQ(r.NormalizationScheme(), "V");
  EXPECT_TRUE(r.ForceInvalidIndicatorValues());
  EXPECT_TRUE(r.TestFieldOrder());
  EXPECT_TRUE(r.TestSubfieldOrder());
  EXPECT_TRUE(r.RemoveDuplicative035Fields());
  EXPECT_FALSE(r.RemoveDuplicateOclcNumbers());
  EXPECT_EQ(r.NationalAuthorityInstitutions(), "DLC DNLM CMalG-V");
  EXPECT_EQ(r.SortingIndicatorFor653Field(), "9");
  EXPECT_EQ(r.MarcRecordOut(), "");
  EXPECT_EQ(r.FldPointer(), -1);
  EXPECT_EQ(r.Leader(), "");
}

TEST(RecordModel, SettingsFileGivesTheOptions) {
  SettingsFolder folder;
  folder.Write("[Booleans]\r\nRemoveDuplicate035Fields=no\r\nremoveduplicateoclcnumbers = Yes\r\n");
  Utf8MarcRecordClass r(folder.context());
  EXPECT_FALSE(r.RemoveDuplicative035Fields());
  EXPECT_TRUE(r.RemoveDuplicateOclcNumbers());
  EXPECT_FALSE(r.OclcNumbersHaveLeadingZeroes());
}

TEST(RecordModel, WritingSettersWriteOnlyAfterIniFilePath) {
  SettingsFolder folder;
  Utf8MarcRecordClass r(folder.context());
  r.RemoveOclcAlphabeticPrefix(true);
  EXPECT_EQ(folder.Read(), "");
  r.IniFilePath(folder.path() + "/");
  EXPECT_FALSE(r.RemoveOclcAlphabeticPrefix()) << "setting the path re-reads the file";
  r.RemoveOclcAlphabeticPrefix(true);
  EXPECT_NE(folder.Read().find("RemoveOclcAlphabeticPrefix=True"), std::string::npos);
  EXPECT_TRUE(folder.context().settings_write.ok);
  Utf8MarcRecordClass again(folder.context());
  again.IniFilePath(folder.path() + "/");
  EXPECT_TRUE(again.RemoveOclcAlphabeticPrefix());
}

TEST(RecordModel, OptionSetters) {
  Utf8MarcRecordClass r;
  for (const char* v : {" ", "4", "7", " "}) r.SortingIndicatorFor653Field(v);
  EXPECT_EQ(r.SortingIndicatorFor653Field(), "9");
  r.SortingIndicatorFor653Field(" 4");
  EXPECT_EQ(r.SortingIndicatorFor653Field(), "4");
  r.SortingIndicatorFor653Field("x");
  EXPECT_EQ(r.SortingIndicatorFor653Field(), "9");
  r.DebugFilePath("/tmp/debug");
  EXPECT_EQ(r.DebugFilePath(), "/tmp/debug/");
  EXPECT_TRUE(r.DebugOn());
}

TEST(RecordModel, OclcNumbersAreRecognisedByTheirPrefix) {
  const struct {
    const char* text;
    bool is_oclc;
  } cases[] = {{"(OCoLC)123", true}, {"(ocolc)123", true}, {"ocm123", true}, {"ocl123", true},
               {"ocn123456789", true}, {"oc1", true},    {"OCM123", false}, {"oc0", false},
               {"123", false},        {"(OCLC)123", false}};
  Utf8MarcRecordClass r;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    std::string normalized = "untouched";
    EXPECT_EQ(r.IdentifyOclcNumber(c.text, normalized), c.is_oclc);
    if (!c.is_oclc) {
      EXPECT_EQ(normalized, "untouched");
    }
  }
}

TEST(RecordModel, CharacterSetSetters) {
  Utf8MarcRecordClass r;
  EXPECT_THROW(r.CharacterSetIn("u"), ComponentError);
  EXPECT_EQ(r.CharacterSetIn(), "U");
  r.CharacterSetOut(" u ");
  EXPECT_EQ(r.CharacterSetOut(), "U");
  r.CharacterSetOut("Y");
  EXPECT_EQ(r.CharacterSetOut(), "M");
  EXPECT_FALSE(r.Utf8Mode());
  try {
    r.CharacterSetOut("q");
    FAIL();
  } catch (const ComponentError& e) {
    EXPECT_EQ(e.Number(), kInvalidPropertyValue);
    EXPECT_STREQ(e.what(), "Invalid value for CharacterSetOut property: q");
  }
  EXPECT_THROW(r.NormalizationScheme("x"), ComponentError);
  r.NormalizationScheme(" p");
  EXPECT_EQ(r.NormalizationScheme(), "P");
}

TEST(RecordModel, CharacterSetCensus) {
  Utf8MarcRecordClass r;
  const std::string leader(24, ' ');
  const struct {
    std::string body;
    const char* answer;
    const char* set;  // as CharacterSetIn takes it
  } cases[] = {
      {"plain", "M", "M"},
      {"\xc0", "Y", "M"},
      {"\xc0\x1b", "O", "O"},
      {"\xc0\x90", "V", "V"},
      {"\xbe", "X", "V"},
      {"\x1b\x90", "X", "V"},
      {"\x90", "V", "V"},
      {"a\x1c", "M Illegal character(s): 28", "M"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.answer);
    EXPECT_EQ(r.CharacterizeCharacterSet(leader + c.body), c.answer);
    EXPECT_EQ(CharacterSetOfCensus(c.answer), c.set);
  }
  std::string utf8 = leader + "\x1c";
  utf8[9] = 'a';
  EXPECT_EQ(r.CharacterizeCharacterSet(utf8), "U");
  EXPECT_EQ(CharacterSetOfCensus("U"), "U");
}

}  // namespace
}  // namespace quillmend::marc

namespace quillmend::marc {
namespace {

TEST(RecordModel, RdaRecordLooksAtThe040AndPutsTheCursorBack) {
  const struct {
    const char* leader06;
    const char* f008_10;
    const char* f040;
    bool rda;
  } cases[] = {
      {"a", " ", "$aDLC$beng$erda$cDLC", true},
      {"a", " ", "$erda$aDLC", false},  // the first subfield is never examined
      {"a", " ", "$aDLC$beng", false},
      {"z", "c", "$aDLC$beng$erda", false},
      {"z", "z", "$aDLC$beng$erda", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.f040);
    Utf8MarcRecordClass r;
    r.TestSubfieldOrder(false);  // keep the 040's subfields as given
    std::string leader(testing::kBibLeader);
    leader[6] = c.leader06[0];
    std::string f008 = "008 " + std::string(40, ' ');
    f008[4 + 10] = c.f008_10[0];
    r.MarcRecordIn(testing::BuildRecord({f008, std::string("040    ") + c.f040, "245 10 $aTitle"}, leader));
    ASSERT_EQ(r.IsMarcErrorText(), "");
    r.FldPointer(2);
    r.SfdPointer(0);
    EXPECT_EQ(r.RdaRecord(), c.rda);
    EXPECT_EQ(r.FldPointer(), 2);
    EXPECT_EQ(r.SfdPointer(), 0);
  }
}

}  // namespace
}  // namespace quillmend::marc
