/*
 * Switches the output character set of records loaded as Windows-1252 text and checks what changes
 * in the fields, the leader and the translated flag. LoadWindows loads with input and output both
 * set to L, so the record stays Windows text until a test calls CharacterSetOut, which translates
 * it in place. FieldText then reads the fields back one tag at a time.
 */
#include "marc/utf8_marc_record.h"

#include <initializer_list>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "marc/record_test_util.h"

namespace quillmend::marc {
namespace {

using testing::SameBytes;
using testing::Show;

// A record held as Windows-1252 text, as loaded.
void LoadWindows(Utf8MarcRecordClass& r, const std::string& record) {
  r.CharacterSetIn("L");
  r.CharacterSetOut("L");
  r.MarcRecordIn(record);
  // A fatal assertion in a helper leaves only the helper; the calling test still runs on.
  ASSERT_GT(r.FldCount(), 0) << r.IsMarcErrorText();
  ASSERT_EQ(r.CharacterSetIn(), "L");
}

// A missing tag and an empty field both give an empty string, so the absence of 066 is tested with
// FldFindFirst itself.
std::string FieldText(Utf8MarcRecordClass& r, std::string_view tag) {
  return r.FldFindFirst(tag) ? r.FldText() : std::string();
}

// The literals are split after a hex escape because C++ would otherwise read following digits such
// as 85 as part of it.
const std::string kWindowsRecord = testing::BuildRecord(
    {"001 id\xE9", "008 \xE9" "850101s1985    xx            000 0 eng d", "066    $c(N",
     "245 10 $aCaf\xE9 \xB2$b\xA0\x95\x80", "500    $a\x91\x92\x94\x93plain"},
    testing::kMarc8Leader);

TEST(WindowsRecord, ToUtf8TranslatesControlFieldsRetires066AndMarksTheLeader) {
  Utf8MarcRecordClass r;
  LoadWindows(r, kWindowsRecord);
  r.FldPointer(-1);
  r.CharacterSetOut("U");
  EXPECT_TRUE(r.MarcRecordTranslated());
  EXPECT_TRUE(r.Utf8Mode());
  // E9 becomes e plus a combining acute. In $b the bytes A0 and 95 leave nothing, and 80 becomes
  // the word euro.
  EXPECT_TRUE(SameBytes(FieldText(r, "245"), "\x1f" "aCafe\xCC\x81 \xC2\xB2\x1f" "beuro"));
  EXPECT_TRUE(SameBytes(FieldText(r, "500"), "\x1f" "a\xCC\x80\xCA\xB9\xCA\xBA\"plain"));
  EXPECT_TRUE(SameBytes(FieldText(r, "001"), "ide\xCC\x81"));
  EXPECT_EQ(Show(FieldText(r, "008").substr(0, 1)), Show("\xE9")) << "005-008 stay";
  EXPECT_FALSE(r.FldFindFirst("066"));
  EXPECT_EQ(r.Leader().substr(9, 1), "a");
  EXPECT_EQ(r.FldPointer(), -1) << "the current field is current again";
}

// Under M and O the superscript two needs an escape sequence, while V has a single byte for it,
// C2. Unlike the switch to UTF-8, 001, 066 and the leader stay as they were.
TEST(WindowsRecord, ToMarc8AndVariantsTouchOnlyVariableFields) {
  struct Case {
    std::string_view set;
    std::string_view want245;
  };
  const Case cases[] = {
      {"M", "\x1f" "aCaf\xE2" "e \x1bp2\x1bs\x1f" "beuro"},
      {"O", "\x1f" "aCaf\xE2" "e \x1bp2\x1bs\x1f" "beuro"},
      {"V", "\x1f" "aCaf\xE2" "e \xC2\x1f" "beuro"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.set);
    Utf8MarcRecordClass r;
    LoadWindows(r, kWindowsRecord);
    const std::string leader = r.Leader();
    r.CharacterSetOut(c.set);
    EXPECT_TRUE(r.MarcRecordTranslated());
    EXPECT_EQ(r.CharacterSetOut(), c.set);
    EXPECT_TRUE(SameBytes(FieldText(r, "245"), c.want245));
    EXPECT_TRUE(SameBytes(FieldText(r, "500"), "\x1f" "a\xE1\xA7\xB7\"plain"));
    EXPECT_EQ(Show(FieldText(r, "001")), Show("id\xE9"));
    EXPECT_EQ(FieldText(r, "066"), "\x1f" "c(N");
    EXPECT_EQ(r.Leader(), leader);
  }
}

TEST(WindowsRecord, EveryFieldIsTranslatedOnce) {
  // The first field is a variable one: a walk that visited it twice would
  // read its MARC-8 mark as Windows text again.
  for (const std::string_view set : {"M", "U"}) {
    SCOPED_TRACE(set);
    Utf8MarcRecordClass r;
    LoadWindows(r, testing::BuildRecord({"245 10 $aCaf\xE9 au lait, et croissants", "500    $a\xE9"},
                                        testing::kMarc8Leader));
    r.CharacterSetOut(set);
    // MARC-8 puts the mark before its letter, UTF-8 after it.
    const std::string acute_e = set == "M" ? "\xE2" "e" : "e\xCC\x81";
    EXPECT_TRUE(SameBytes(FieldText(r, "245"), "\x1f" "aCaf" + acute_e + " au lait, et croissants"));
    EXPECT_TRUE(SameBytes(FieldText(r, "500"), "\x1f" "a" + acute_e));
  }
}

TEST(WindowsRecord, AsciiRecordIsNotMarkedTranslated) {
  Utf8MarcRecordClass r;
  LoadWindows(r, testing::BuildRecord({"001 plain", "245 10 $aOnly ASCII text in this record"},
                                      testing::kMarc8Leader));
  // ASCII bytes are the same in both sets, so nothing is converted and the flag stays false.
  r.CharacterSetOut("M");
  EXPECT_FALSE(r.MarcRecordTranslated());
}

}  // namespace
}  // namespace quillmend::marc
