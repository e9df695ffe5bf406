// Field and subfield order read from the ILS's configuration files.
#include "marc/utf8_marc_record.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "marc/record_test_util.h"
#include "support/scratch_folder.h"

namespace quillmend::marc {
namespace {

using testing::Dollars;
using testing::Show;

// Each test runs on a fixture of its own, so it writes its configuration files into a fresh
// scratch folder and no file is left over from another test.
class OrderFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fatal failure here keeps the test body from running. With an empty path dir_ would be just
    // "/", and the tests would write into the root folder.
    ASSERT_FALSE(scratch_.path().empty());
    dir_ = scratch_.path() + "/";
  }

  // Binary mode keeps the "\r\n" and "\n" line ends as the tests spell them. The temporary stream
  // closes at the end of the statement, so the text is on disk before a record reads it. A second
  // call with the same name replaces the file.
  void Write(const std::string& name, std::string_view text) {
    std::ofstream(dir_ + name, std::ios::binary) << text;
  }

  // Tags of the undeleted fields in field order.
  static std::string Tags(Utf8MarcRecordClass& rec) {
    std::string out;
    // The walk moves the record's current field, which is why rec is not const. Each tag is
    // followed by a blank, so an expected string ends in one too.
    for (bool ok = rec.FldMoveFirst(); ok; ok = rec.FldMoveNext()) out += rec.FldTag() + " ";
    return out;
  }

  const test_support::ScratchFolder scratch_;
  std::string dir_;
};

TEST_F(OrderFilesTest, ExtendedFieldOrderGivesOneRangePerEntryAndTheCatchAll) {
  Write("bibsup.cfg",
        "[ExtendedFieldOrder]\r\n"
        "; comment\r\n"
        "1=100-199 Tag\r\n"
        "2=600-655 ind2\r\n"
        "3=700  Tag\r\n"  // two blanks: the keyword is " Tag", unknown
        "4=800 \r\n"      // trimmed value without keyword
        "[FieldOrder]\r\n"
        "1=Tag\r\n");
  Utf8MarcRecordClass rec;
  rec.FldOrderFolder(dir_);
  // Ranges come in entry order with 001-999 appended last, and a single tag such as 700 becomes
  // 700-700. The [FieldOrder] entry would show as "100-199 by tag"; it is absent because the
  // extended section has entries.
  EXPECT_EQ(rec.SummarizeFieldOrderInstructions("B"),
            "100-199 by tag\r\n600-655 by second indicator\r\n700-700 in generic order\r\n"
            "800-800 in generic order\r\n001-999 in generic order");
  EXPECT_EQ(rec.SummarizeFieldOrderInstructions("O"), "");
  EXPECT_EQ(rec.SummarizeFieldOrderInstructions("b"), "");
}

TEST_F(OrderFilesTest, FieldOrderSectionServesWhenThereIsNoExtendedOne) {
  Write("authsup.cfg",
        "[ExtendedFieldOrder]\r\n"
        "[FieldOrder]\r\n"
        "0=tag\r\n"
        "6=Indicator2\r\n"
        "5=REF\r\n");
  Utf8MarcRecordClass rec;
  rec.FldOrderFolder(dir_);
  // An entry's digit is the first digit of the tags it covers, so 6 gives 600-699, while 0 is
  // split into 001-009 and 010-099. File order is kept, with 6 ahead of 5.
  EXPECT_EQ(rec.SummarizeFieldOrderInstructions("A"),
            "001-009 by tag\r\n010-099 by tag\r\n600-699 by second indicator\r\n"
            "500-599 in reference order\r\n001-999 in generic order");
  // No file for the other families: the catch-all range alone.
  EXPECT_EQ(rec.SummarizeFieldOrderInstructions("H"), "001-999 in generic order");
}

TEST_F(OrderFilesTest, FolderIsStoredWithBackslashAndReadOnce) {
  Utf8MarcRecordClass rec;
  EXPECT_EQ(rec.SummarizeFieldOrderInstructions("B"), "000-999 in generic order");
  rec.FldOrderFolder("");
  EXPECT_EQ(rec.FldOrderFolder(), "");

  Write("bibsup.cfg", "[FieldOrder]\n1=Tag\n");
  rec.FldOrderFolder(dir_);
  // The backslash is appended even though dir_ already ends in "/".
  EXPECT_EQ(rec.FldOrderFolder(), dir_ + "\\");
  const std::string first = rec.SummarizeFieldOrderInstructions("B");
  EXPECT_EQ(first, "100-199 by tag\r\n001-999 in generic order");

  // The same folder again, with or without the "\", reads nothing.
  Write("bibsup.cfg", "[FieldOrder]\n2=Tag\n");
  // The file now says 2=Tag, so a second read would show up as 200-299 in the summary below.
  rec.FldOrderFolder(dir_);
  rec.FldOrderFolder(dir_ + "\\");
  EXPECT_EQ(rec.SummarizeFieldOrderInstructions("B"), first);

  // Once the record holds a field the folder stays.
  rec.NewRecord("a", "m");
  rec.FldOrderFolder("/elsewhere");
  EXPECT_EQ(rec.FldOrderFolder(), dir_ + "\\");
}

TEST_F(OrderFilesTest, FileNamesMatchIgnoringCaseAndBackslashesSeparateFolders) {
  ASSERT_EQ(::mkdir((dir_ + "cfg").c_str(), 0700), 0);
  Write("cfg/BIBSUP.CFG", "[FieldOrder]\n6=ind1\n");
  Utf8MarcRecordClass rec;
  std::string windows_form = dir_ + "cfg";
  // The name "cfg" fills the last three characters, so the fourth from the end is the "/" that
  // dir_ ends in. Another folder name needs another offset.
  windows_form[windows_form.size() - 4] = '\\';  // ".../qm-orderfiles-XXXXXX\cfg"
  rec.FldOrderFolder(windows_form);
  EXPECT_EQ(rec.SummarizeFieldOrderInstructions("B"),
            "600-699 by first indicator\r\n001-999 in generic order");
}

TEST_F(OrderFilesTest, FileOrderPlacesFieldsOfNewRecords) {
  Write("bibsup.cfg", "[ExtendedFieldOrder]\n1=600-699 Tag\n2=001-599 Tag\n");
  Utf8MarcRecordClass rec;
  rec.FldOrderFolder(dir_);
  rec.NewRecord("a", "m");
  rec.FldAdd("245", "10", Dollars("$aTitle"));
  rec.FldAdd("650", " 0", Dollars("$aSubject"));
  // 650 falls in the first range and leads. 005, 008 and 245 share the second range and follow by
  // tag; 005 and 008 were not added by the test but come with the new record.
  EXPECT_EQ(Tags(rec), "650 005 008 245 ");
}

TEST_F(OrderFilesTest, SubfieldOrderSectionGivesPatternsByThreeCharacterKeys) {
  Write("bibsup.cfg",
        "[SubfieldOrder]\n"
        "; 245=abc\n"
        "245=6cba\n"
        "2450=abc\n"  // four-character key: passed over
        "500=\n");     // empty pattern: never reordered
  Utf8MarcRecordClass rec;
  rec.FldOrderFolder(dir_);
  rec.NewRecord("a", "m");
  rec.FldAdd("245", "10", Dollars("$aTitle$bSub$cBy"));
  // The pattern 6cba ranks $c before $b before $a, so the added text comes back reversed.
  EXPECT_EQ(Show(rec.FldText()), "$cBy$bSub$aTitle");
  rec.FldAdd("500", "  ", Dollars("$5X$aNote"));
  EXPECT_EQ(Show(rec.FldText()), "$5X$aNote");
}

TEST_F(OrderFilesTest, DebugFilesAreNumberedPerRecordObject) {
  Write("holdsup.cfg", "[SubfieldOrder]\n852=abc\n");
  Utf8MarcRecordClass rec;
  // The debug path has to be set before the folder, because it is the reading that writes the
  // debug files.
  rec.DebugFilePath(dir_);
  rec.FldOrderFolder(dir_);
  // One folder read leaves three numbered files although only holdsup.cfg exists; number 002 is
  // the one for the holdings file.
  for (const char* n : {"001", "002", "003"}) {
    SCOPED_TRACE(n);
    EXPECT_TRUE(std::ifstream(dir_ + "MarcRecordDebug.SetSfdOrderFromFile." + n + ".txt").good());
  }
  std::ifstream second(dir_ + "MarcRecordDebug.SetSfdOrderFromFile.002.txt");
  std::stringstream text;
  text << second.rdbuf();
  EXPECT_EQ(text.str(), std::string(28, '*') + "\r\nRead section SubfieldOrder from " + dir_ +
                            "holdsup.cfg\r\nReceived:\r\n852=abc\r\n");

  // An unwritable debug folder switches debugging off; reading goes on.
  Utf8MarcRecordClass other;
  other.DebugFilePath(dir_ + "missing/");
  other.FldOrderFolder(dir_);
  EXPECT_FALSE(other.DebugOn());
}

}  // namespace
}  // namespace quillmend::marc
