// The record display: what the golden files do not show of it.
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "common/component_error.h"
#include "display_test_util.h"
#include "marc/utf8_marc_record.h"

namespace quillmend::marc {
namespace {

using testing::BuildRecord;

// Whole records are displayed through one helper, whose defaults are every tag, the RTF wrapper,
// size 10 and a fixed-field size of 0, so that a test names only what it varies. The tests load a
// record, sometimes move or delete fields through the cursor, and then look for exact lines or for
// telling pieces of RTF. They cover the choice of tags, the wrapper, size limits, highlighting,
// deleted fields, the restored cursor and a record without fields.
std::string Text(Utf8MarcRecordClass& record, int output, int layout, std::string_view tags = "",
                 bool wrapped = true, int size = 10, int fixed_size = 0) {
  return record.TextFormatted(output, layout, tags, wrapped, static_cast<std::int16_t>(size),
                              static_cast<std::int16_t>(fixed_size));
}

TEST(RecordDisplay, TheTagListChoosesTheLinesBySubstring) {
  Utf8MarcRecordClass record;
  record.MarcRecordIn(BuildRecord({"001 x", "245 10 $aTitle", "450    $aSeen", "500    $aNote"}));
  EXPECT_EQ(Text(record, 3, 2, "245"), "\r\n 245:10: |a Title");
  // The leader shows only when 000 is listed. The blank between the tags matters, since "000245"
  // would also contain 002 and 024.
  EXPECT_EQ(Text(record, 3, 2, "000 245"), " 000     " + record.Leader() + "\r\n 245:10: |a Title");
  // "2450" contains 245 and, one place on, 450, so both lines appear, while 001 and 500 are not in
  // it.
  EXPECT_EQ(Text(record, 1, 5, "2450"), "\r\n 245:10: |a Title\r\n 450:  : |a Seen");
}

TEST(RecordDisplay, TextOutputsCarryNoRtfWhateverTheWrapperSwitch) {
  Utf8MarcRecordClass record;
  testing::LoadBooksRecord(record);
  EXPECT_EQ(Text(record, 1, 2, "", true), Text(record, 1, 2, "", false));
  EXPECT_EQ(Text(record, 12, 2, "", true), Text(record, 12, 2, "", false));  // an RTF field form, CR LF lines
  EXPECT_EQ(Text(record, 10, 2, "", false).find("\\f"), std::string::npos);
}

// In RTF a control field's hex form is text: its escapes' backslashes are
// RTF's own, and a control the hex form keeps is escaped too.
TEST(RecordDisplay, AControlFieldIsRtfTextInTheRtfOutputs) {
  Utf8MarcRecordClass record;
  record.MarcRecordIn(BuildRecord({"001 a\r\xc3\xa9", "245 10 $aTitle"}));
  // 92 is the code of the backslash, so a reader sees the text \&H0D where a bare backslash would
  // start an RTF control word.
  EXPECT_EQ(Text(record, 10, 2, "001", false), "\\par  001     a\\u92?&H0D\\u92?&HC3\\u92?&HA9");
  EXPECT_EQ(Text(record, 1, 2, "001"), "\r\n 001     a\r\\&HC3\\&HA9");
}

TEST(RecordDisplay, FontSizesAndTheirLimits) {
  Utf8MarcRecordClass record;
  testing::LoadAuthorityRecord(record);
  EXPECT_EQ(Text(record, 10, 2, "", true, 2), Text(record, 10, 2, "", true, 10));  // below 3 means 10
  const std::string twelve = Text(record, 10, 2, "", true, 12, 0);
  // The hanging indent is 100 times the field size: 12 gives 1200.
  EXPECT_NE(twelve.find("\\fi-1200\\li1200"), std::string::npos);
  EXPECT_NE(twelve.find("\\f1\\fs24 "), std::string::npos);  // the fixed fields take the field size
  EXPECT_NE(twelve.find("\\f0\\fs24 \\f0"), std::string::npos);
  EXPECT_NE(Text(record, 10, 2, "", true, 327, 16383).find("\\fi-32700"), std::string::npos);
  // Each pair breaks one limit alone: 328 makes an indent of 32800 and 16384 a font size of 32768,
  // both above 32767. The sizes 327 and 16383 just accepted give 32700 and 32766.
  for (const auto& [size, fixed_size] : {std::pair{328, 0}, std::pair{10, 16384}}) {
    // The error is caught by hand because its number is checked as well as its type.
    try {
      Text(record, 10, 2, "", true, size, fixed_size);
      ADD_FAILURE() << "no overflow for " << size << " and " << fixed_size;
    } catch (const ComponentError& e) {
      EXPECT_EQ(e.Number(), 6);
    }
  }
  EXPECT_NO_THROW(Text(record, 10, 2, "", false, 328, 16384));  // without the wrapper sizes play no part
}

TEST(RecordDisplay, ColourTableEntriesAreUsedByTheirNumber) {
  Utf8MarcRecordClass record;
  record.FldOrderFolder(std::string(QM_TEST_DATA_DIR) + "/display/");
  // This colour is already in the table, so its existing number, 17, is used and nothing is
  // appended. The folder is needed too, as without its list no value is highlighted.
  record.RtfColorTableExtension("\\red225\\green255\\blue225;");
  testing::LoadAuthorityRecord(record);
  const std::string document = Text(record, 10, 2);
  EXPECT_NE(document.find("\\red225\\green255\\blue225;}\\viewkind4"), std::string::npos);  // no 19th entry
  EXPECT_NE(document.find("Auth/ref:   \\highlight17  J \\highlight0 "), std::string::npos);
  EXPECT_EQ(Text(record, 10, 0).find("\\highlight"), std::string::npos);  // only the spaced layout highlights
}

TEST(RecordDisplay, DeletedFieldsAreNotShown) {
  Utf8MarcRecordClass record;
  // The 008 is there because it is shown as a block of its own, so deletion is tested on that path
  // as well as on an ordinary field line.
  record.MarcRecordIn(BuildRecord({"001 x", "008 " + std::string(testing::kPositional008),
                                   "245 10 $aTitle", "500    $aNote"}));
  record.FldFindFirst("245");
  record.FldDelete();
  record.FldFindFirst("008");
  record.FldDelete();
  EXPECT_EQ(Text(record, 1, 2), "\r\n 001     x\r\n 500:  : |a Note");
}

TEST(RecordDisplay, TheFieldCursorIsPutBack) {
  Utf8MarcRecordClass record;
  testing::LoadBooksRecord(record);
  record.FldFindFirst("650");
  const int current = record.FldPointer();
  // Form 4 leaves the subfield cursor past the last subfield, so the check for "a" below would
  // fail if the display did not put things right afterwards.
  Text(record, 4, 2);  // a form that walks the subfields
  EXPECT_EQ(record.FldPointer(), current);
  EXPECT_EQ(record.SfdCode(), "a");
  // Having no current field is a state to restore as well, even though the display has walked
  // through the fields.
  record.FldPointer(-1);
  Text(record, 1, 0);
  EXPECT_EQ(record.FldPointer(), -1);
}

TEST(RecordDisplay, ARecordWithoutFields) {
  Utf8MarcRecordClass record;
  EXPECT_EQ(Text(record, 1, 2), "");
  // The RTF frame is written even with nothing to show: the font switches follow each other
  // directly and the group is still closed.
  const std::string document = Text(record, 10, 2);
  EXPECT_TRUE(document.ends_with("\\f1\\fs20 \\f0\\fs20 \\f0\\par}")) << document;
}

}  // namespace
}  // namespace quillmend::marc
