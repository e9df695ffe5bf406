// Highlighting of fixed-field values not allowed by FfdEdit.cfg.
#include <fstream>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "marc/utf8_marc_record.h"
#include "support/scratch_folder.h"

namespace quillmend::marc {
namespace {

// Fixed-field values are checked against an FfdEdit.cfg that a test writes to its own scratch
// folder. The fixture hands that folder to its record object and asks for one labelled value as
// RTF: a value the list refuses comes back wrapped in highlight 19, an allowed one plain. The file
// must be there before the first display, because a record object tries the list only once. The
// last test covers the check on an extra colour table entry.
constexpr std::string_view kLeader = "00000nz  a2200000n  4500";  // "n" at position 6 from 1

class FfdEditTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(scratch_.path().empty());
    dir_ = scratch_.path() + "/";
  }
  // FfdEdit.cfg with the rows given, and a record object reading it.
  void Write(std::string_view rows) {
    // The stream is a temporary, so the file is flushed and closed before the record is given the
    // folder. Binary mode keeps the line endings as the test wrote them.
    std::ofstream(dir_ + "FfdEdit.cfg", std::ios::binary) << rows;
    record_.FldOrderFolder(dir_);
  }
  // The position `from` counts from 1 but a cfg row counts from 0, so 40 here is looked up under
  // 008/39.
  std::string Show(std::string_view tag, std::string_view field, int from, int length) {
    return record_.TextFormatted_RtfFfd("L:", tag, field, static_cast<std::int16_t>(from),
                                        static_cast<std::int16_t>(length), 19);
  }
  const test_support::ScratchFolder scratch_;
  std::string dir_;
  Utf8MarcRecordClass record_;
};

// Tabs part the columns: the second gives tag and position, the third must be a capital Y for the
// row to count, the fifth lists the allowed characters, and later columns are ignored.
constexpr std::string_view kRows =
    "[Bib]\r\n"
    "# comment\tx\tY\tx\tq\r\n"
    "Source\t008/39\tY\tx\tc#\r\n"
    "Source again\t008/39\tY\tx\td\r\n"
    "Unused\t008/22\tN\tx\ta\r\n"
    "Unused\t008/23\ty\tx\ta\r\n"
    "Status\t000/05\tY\tx\tcn\textra\tcolumns\r\n"
    "Form\t006/05\tY\tx\tz\r\n"
    "Dates\t008/07\tY\tx\t1999|\r\n"
    "None\t008/28\tY\tx\t\r\n";

TEST_F(FfdEditTest, ShowsValuesTheListDoesNotAllowOnTheirColour) {
  Write(kRows);
  const std::string f008 = std::string(39, ' ') + "d";
  // The first blank after highlight19 only ends the RTF control word; the second belongs to the
  // value, which has a blank on either side.
  EXPECT_EQ(Show("008", f008, 40, 1), "L:\\highlight19  d \\highlight0 ");  // the first row wins
  EXPECT_EQ(Show("008", std::string(39, ' ') + "c", 40, 1), "L: c ");
  EXPECT_EQ(Show("008", std::string(40, ' '), 40, 1), "L:   ");       // "#" is a blank
  EXPECT_EQ(Show("008", std::string(23, 'x'), 23, 1), "L: x ");       // rows not in use
  EXPECT_EQ(Show("008", std::string(24, 'x'), 24, 1), "L: x ");
  EXPECT_EQ(Show("000", kLeader, 6, 1), "L: n ");                     // 000/05 lists "cn"
  EXPECT_EQ(Show("006", "00000n", 6, 1), "L:\\highlight19  n \\highlight0 ");  // 006/05 lists "z"
  EXPECT_EQ(Show("008", "0000000?", 8, 1), "L: ? ");                  // "|" shows as "?"
  EXPECT_EQ(Show("008", "000000019", 8, 2), "L: 19 ");                // a value as a whole...
  // Both digits occur in "1999|", but never as 9 followed by 1, so the pair is refused where "19"
  // is found.
  EXPECT_EQ(Show("008", "000000091", 8, 2), "L:\\highlight19  91 \\highlight0 ");
  EXPECT_EQ(Show("008", "0000000", 8, 4), "L:  ");                    // past the end: empty, allowed
  EXPECT_EQ(Show("008", std::string(28, ' ') + "a", 29, 1), "L:\\highlight19  a \\highlight0 ");
  EXPECT_EQ(Show("008", std::string(28, ' '), 29, 1), "L:\\highlight19   \\highlight0 ");  // an empty list allows nothing
  EXPECT_EQ(Show("008", std::string(40, 'q'), 12, 1), "L: q ");      // no row: allowed
}

TEST_F(FfdEditTest, TheNacoSwitchKeepsTheCataloguingSourceInStep) {
  Write("Source\t008/39\tY\tx\tcd\n");
  record_.FixedFieldsContainOnlyNacoValues(true);
  const std::string d = std::string(39, ' ') + "d";
  EXPECT_EQ(Show("008", d, 40, 1), "L:\\highlight19  d \\highlight0 ");
  record_.FixedFieldsContainOnlyNacoValues(false);
  EXPECT_EQ(Show("008", d, 40, 1), "L: d ");
  record_.FixedFieldsContainOnlyNacoValues(true);
  EXPECT_EQ(Show("008", d, 40, 1), "L:\\highlight19  d \\highlight0 ");
}

TEST_F(FfdEditTest, TheListIsReadOnceAndItsAbsenceHighlightsNothing) {
  // The folder is named while it holds no file. If the row written later were read, its list of
  // "c" alone would highlight the d.
  record_.FldOrderFolder(dir_);
  EXPECT_EQ(Show("008", std::string(40, 'd'), 40, 1), "L: d ");
  Write("Source\t008/39\tY\tx\tc\n");  // too late: the list was tried
  EXPECT_EQ(Show("008", std::string(40, 'd'), 40, 1), "L: d ");
  Utf8MarcRecordClass without_folder;
  EXPECT_EQ(without_folder.TextFormatted_RtfFfd("L:", "008", "d", 1, 1, 19), "L: d ");
}

// Length and spelling are tested apart: the shortest entry kept has 19 characters, and the
// "gren22" one has 19 too, so only its spelling can refuse it.
TEST(RtfColorTableExtension, KeepsOnlyAColourEntry) {
  const struct {
    std::string_view given;
    std::string_view kept;
  } cases[] = {
      {"  \\red255\\green0\\blue0;  ", "\\red255\\green0\\blue0;"},
      {"\\red255\\green0\\blue0", ""},
      {"\\Red255\\green0\\blue0;", ""},
      {"\\red2x5\\green0\\blue0;", ""},
      {"\\red1\\green\\blue12345;", "\\red1\\green\\blue12345;"},  // numbers may be empty but red's
      {"\\red\\green12\\blue123;", ""},
      {"\\red1\\green2\\blue3;", "\\red1\\green2\\blue3;"},
      {"\\red1\\green\\blue3;", ""},  // 18 characters
      {"\\red1\\gren22\\blue3;", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.given);
    Utf8MarcRecordClass record;
    record.RtfColorTableExtension(c.given);
    EXPECT_EQ(record.RtfColorTableExtension(), c.kept);
  }
}

}  // namespace
}  // namespace quillmend::marc
