// Script and linkage tests of texts and fields.
#include "marc/utf8_marc_record.h"

#include <string>

#include <gtest/gtest.h>

#include "marc/record_test_util.h"

namespace quillmend::marc {
namespace {

using testing::Dollars;

TEST(RecordScriptTests, ScriptsAreNamedInOrderOfFirstAppearance) {
  struct Case {
    const char* text;
    bool vernacular;
    const char* codes;
  } const cases[] = {
      {"", false, ""},
      {"Cafe\xCC\x81 \xC3\xA9t\xC3\xA9 \xE2\x80\x94 \xE2\x82\xAC \xE2\x84\x93 \xE2\x99\xAD \xEF\xB8\xA0", false, ""},
      {"\xE1\xBB\x87", true, "Z"},                      // Vietnamese letter
      {"\xE3\x81\x82\xE6\xBC\xA2", true, "JC"},          // kana, then kanji
      {"\xE6\xBC\xA2\xE3\x81\x82", true, "CJ"},
      {"\xCD\xB4", true, "G"},                          // U+0374
      {"\xCD\x85", false, ""},                          // combining U+0345
      {"\xF0\xA0\x80\x80x", true, "C"},                 // four-octet ideograph
      {"\xD0\x9C\xD7\x90\xD8\xA7\xEA\xB0\x80", true, "RHAK"},
      {"ab\xE3", true, "Z"},                            // cut short: hex "E3"
      {"ab\xCE", true, "G"},
  };
  Utf8MarcRecordClass rec;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::string codes;
    EXPECT_EQ(rec.VernacularDataCharacterize(c.text, codes), c.vernacular);
    EXPECT_EQ(codes, c.codes);
    EXPECT_EQ(rec.VernacularDataPresent(c.text), c.vernacular);
  }
  std::string kept = "JC";
  rec.VernacularDataCharacterize("\xE6\xBC\xA2\xE3\x81\x82", kept);
  EXPECT_EQ(kept, "JC");
}

TEST(RecordScriptTests, FieldScriptsSkipDeletedSubfields) {
  Utf8MarcRecordClass rec;
  rec.NewRecord("a", "m");
  rec.FldAdd("245", "10", Dollars("$a\xD0\x9C\xD0\xB8\xD1\x80$b\xCE\xB1\xCE\xB2$cLatin"));
  std::string codes;
  EXPECT_TRUE(rec.FldCharacterizeVernacularData(codes));
  EXPECT_EQ(codes, "RG");
  EXPECT_TRUE(rec.FldContainsVernacularData());
  rec.SfdFindFirst("c");
  EXPECT_FALSE(rec.SfdContainsVernacularData());
  rec.SfdFindFirst("a");
  EXPECT_TRUE(rec.SfdContainsVernacularData());
  rec.SfdDelete();
  rec.SfdFindFirst("b");
  rec.SfdDelete();
  EXPECT_FALSE(rec.FldCharacterizeVernacularData(codes));
  EXPECT_EQ(codes, "");
  rec.FldPointer(-1);
  EXPECT_FALSE(rec.FldContainsVernacularData());
  EXPECT_FALSE(rec.SfdContainsVernacularData());
}

TEST(RecordScriptTests, RightToLeftTextAndMarks) {
  Utf8MarcRecordClass rec;
  EXPECT_TRUE(rec.ContainsRightToLeftCharacters("abc \xD7\x90"));
  EXPECT_TRUE(rec.ContainsRightToLeftCharacters("\xD8\xA7"));
  EXPECT_TRUE(rec.ContainsRightToLeftCharacters("\xE2\x80\x8E"));   // LRM
  EXPECT_FALSE(rec.ContainsRightToLeftCharacters("\xE2\x80\xAC"));  // PDF
  EXPECT_FALSE(rec.ContainsRightToLeftCharacters("\xD0\x9C plain"));
}

TEST(RecordScriptTests, TagTrueReadsTheLinkOfAn880) {
  Utf8MarcRecordClass rec;
  rec.NewRecord("a", "m");
  rec.FldAdd("650", " 0", Dollars("$aTopic"));
  EXPECT_EQ(rec.FldTagTrue(), "650");
  rec.FldAdd("880", "10", Dollars("$6245-01/(2/r$aTitle"));
  ASSERT_EQ(rec.FldTag(), "880");
  EXPECT_EQ(rec.FldTagTrue(), "245");
  rec.FldAdd("880", "10", Dollars("$aNo link"));
  EXPECT_EQ(rec.FldTagTrue(), "880");
  rec.FldPointer(-1);
  EXPECT_EQ(rec.FldTagTrue(), "");
}

}  // namespace
}  // namespace quillmend::marc

namespace quillmend::marc {
namespace {

TEST(RecordReferenceControl, TracingControlPositionsOfAuthorityReferences) {
  struct Case {
    const char* leader;
    const char* line;
    bool former;       // FldIsFormerHeading
    bool suppressed;   // FldIsSuppressedReference
    bool former_any;   // FldFormerHeading
  } const cases[] = {
      {"00000nz  a2200000n  4500", "400 1  $aName$wnnna", false, true, false},
      {"00000nz  a2200000n  4500", "400 1  $aName$wa", false, false, false},
      {"00000nz  a2200000n  4500", "500 1  $wnnen$aName", true, false, true},
      {"00000nz  a2200000n  4500", "700 1  $wnnen$aName", false, false, true},
      {"00000nz  a2200000n  4500", "100 1  $aName$w  nnen ", false, false, true},
      {"00000nz  a2200000n  4500", "500 1  $aName", false, false, false},
      {"00000nam a2200000 a 4500", "500 1  $aName$wnnaa", false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    Utf8MarcRecordClass rec;
    rec.MarcRecordIn(testing::BuildRecord({"001 x", c.line}, c.leader));
    rec.FldFindFirst(std::string_view(c.line).substr(0, 3));
    rec.SfdMoveFirst();
    rec.SfdMoveNext();
    const int field = rec.FldPointer();
    const int subfield = rec.SfdPointer();
    EXPECT_EQ(rec.FldIsFormerHeading(), c.former);
    EXPECT_EQ(rec.FldIsSuppressedReference(), c.suppressed);
    EXPECT_EQ(rec.FldFormerHeading(), c.former_any);
    EXPECT_EQ(rec.FldPointer(), field);
    EXPECT_EQ(rec.SfdPointer(), subfield);
  }
  Utf8MarcRecordClass none;
  none.MarcRecordIn(testing::BuildRecord({"001 x"}, "00000nz  a2200000n  4500"));
  none.FldPointer(-1);
  EXPECT_FALSE(none.FldIsFormerHeading());
  EXPECT_FALSE(none.FldFormerHeading());
}

}  // namespace
}  // namespace quillmend::marc
