// The numbered output forms of a field and of a subfield.
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "common/component_error.h"
#include "marc/utf8_marc_record.h"
#include "../record_test_util.h"

namespace quillmend::marc {
namespace {

using testing::BuildRecord;
using testing::SameBytes;

// One field at a time is loaded and made current, then written in the numbered output forms and
// compared with exact text. Field forms take an include and an exclude list of subfield codes,
// while subfield forms work from the subfield cursor, so a test must place that cursor first. Form
// numbers that are not defined, and a cursor on nothing, give an empty string rather than an
// error.
constexpr std::string_view kAll = "0123456789abcdefghijklmnopqrstuvwxyz";

class OutputForms : public ::testing::Test {
 protected:
  // Loads the lines and makes the first field of `tag` current.
  void Load(std::initializer_list<std::string_view> lines, std::string_view tag) {
    record_.MarcRecordIn(BuildRecord(lines));
    // A failed ASSERT leaves only this helper, not the test that called it, so the checks after a
    // failed load still run and may fail as well.
    ASSERT_TRUE(record_.FldFindFirst(tag));
  }
  std::string Field(int form, std::string_view include = kAll, std::string_view exclude = "") {
    return record_.FldTextFormatted(form, false, 10, include, exclude);
  }
  Utf8MarcRecordClass record_;
};

TEST_F(OutputForms, FieldFormsOfAPlainField) {
  Load({"245 10 $aabc$bdef"}, "245");
  EXPECT_EQ(Field(3), "|a abc |b def");
  EXPECT_EQ(Field(8), "abc def");
  EXPECT_EQ(Field(7), " abc def");  // the leading blank stays
  EXPECT_EQ(Field(1), "|a abc |b def");
  // RTF writes a character outside ASCII as its decimal number: 8225 is U+2021, the double dagger,
  // and "?" is what a reader without Unicode shows instead.
  EXPECT_EQ(Field(10), "\\u8225?a abc \\u8225?b def");
  EXPECT_EQ(Field(12), "abc def");
  EXPECT_EQ(Field(5), Field(0));
  for (const int form : {6, 16, -1}) EXPECT_EQ(Field(form), "") << form;
}

TEST_F(OutputForms, TheListsChooseTheSubfields) {
  Load({"245 10 $aabc$bdef$Aup"}, "245");
  // $A is missing here because kAll holds digits and small letters only; codes are matched by
  // case.
  EXPECT_EQ(Field(3, kAll, "b"), "|a abc");
  EXPECT_EQ(Field(3, "", ""), "|a abc |b def");  // "" is the default list: no $A
  EXPECT_EQ(Field(3, "bA", ""), "|b def |A up");
  EXPECT_EQ(Field(3, "b", "b"), "");              // the exclude list wins
  ASSERT_TRUE(record_.SfdFindFirst("b"));
  record_.SfdDelete();
  for (const int form : {0, 1, 2, 3, 7, 8, 9, 10, 15})
    EXPECT_EQ(Field(form).find("def"), std::string::npos) << form;
}

TEST_F(OutputForms, AFieldThatHoldsNothingAfterItsIndicatorsShowsNothing) {
  // As a load leaves a data field of indicators alone.
  Load({"245 10 $aT", "590 1 "}, "590");
  // The forms below prove something only if the load really left no text, so this is settled
  // first.
  ASSERT_EQ(record_.FldText(), "");
  for (const int form : {0, 1, 2, 3, 7, 8, 9, 10, 12, 15}) EXPECT_EQ(Field(form, ""), "") << form;
}

TEST_F(OutputForms, ProposalFormLeavesOutControlSubfieldsWhateverTheLists) {
  Load({"650  0 $aCats (Felis)$xBehavior.$0sh123$wabc"}, "650");
  EXPECT_EQ(Field(4, "0", "ax"), "Cats (Felis) $x Behavior.");
  // The cursor is set on the second subfield to show that form 4 still writes the whole field from
  // $a, not just the current subfield.
  ASSERT_TRUE(record_.SfdFindFirst("x"));
  EXPECT_EQ(record_.SfdTextFormatted(4), "Cats (Felis) $x Behavior.");
  EXPECT_EQ(record_.SfdPointer(), -1);  // the walk leaves the cursor past the last
}

TEST_F(OutputForms, NormalizedFormsTakeTheListAsGiven) {
  Load({"001 ocm123", "650  0 $aCats$xBehavior."}, "650");
  // An empty include list means no subfields in forms 13 and 14, whereas form 3 takes it as the
  // default list.
  EXPECT_EQ(Field(13, "", ""), "");
  EXPECT_EQ(Field(14, "x", ""), "\\u8225?x BEHAVIOR");
  ASSERT_TRUE(record_.FldFindFirst("001"));
  // The control field's one subfield has no code, found in any list.
  EXPECT_EQ(Field(14, "q", ""), "\\u8225? OCM123");
  EXPECT_EQ(Field(3), "ocm123");
}

TEST_F(OutputForms, An880ShowsItsBarsInItsOwnEncoding) {
  Load({"880 10 $6245-01$a\xe4\xb8\x80"}, "880");
  // Form 5 gave the same as form 0 for the plain 245 above; in an 880 it keeps the UTF-8 octets
  // that form 0 turns into hex.
  EXPECT_EQ(Field(5), "|6 245-01 |a \xe4\xb8\x80");
  EXPECT_EQ(Field(0), "|6 245-01 |a \\&HE4\\&HB8\\&H80");
  EXPECT_EQ(Field(15), "|6 245-01 |a [U+4E00]");
}

TEST_F(OutputForms, TheRtfFormsStandInADocumentOnRequest) {
  Load({"001 1", "245 10 $aabc"}, "245");
  const std::string document = record_.FldTextFormatted(10, true, 12, kAll, "");
  EXPECT_NE(document.find("\\fs24 \\u8225?a abc\\par}"), std::string::npos) << document;
  // RTF counts font sizes in half points, so 12 became fs24 above, and 16384 would need 32768, one
  // more than a signed 16-bit number holds. Form 3 builds no document and takes the same size
  // without complaint.
  EXPECT_THROW(record_.FldTextFormatted(10, true, 16384, kAll, ""), ComponentError);
  EXPECT_EQ(record_.FldTextFormatted(3, true, 16384, kAll, ""), "|a abc");
}

TEST_F(OutputForms, SubfieldForms) {
  Load({"245 10 $aCaf\xc3\xa9 (x)$bdef"}, "245");  // the load decomposes the e acute
  ASSERT_TRUE(record_.SfdFindFirst("a"));
  // The stored text is "e" followed by U+0301, octets CC 81. Forms 0, 3 and 15 show that pair as
  // it stands, forms 1 and 2 join it into one letter, and form 7 drops the mark.
  EXPECT_EQ(record_.SfdTextFormatted(0), "Cafe\\&HCC\\&H81 (x)");
  EXPECT_EQ(record_.SfdTextFormatted(1), "Caf\xe9 (x)");
  EXPECT_EQ(record_.SfdTextFormatted(2), "Caf\xc3\xa9 (x)");
  EXPECT_EQ(record_.SfdTextFormatted(9), "Cafe\x95 (x)");
  EXPECT_EQ(record_.SfdTextFormatted(3), "Cafe\xcc\x81 (x)");
  EXPECT_EQ(record_.SfdTextFormatted(7), "Cafe (x)");
  EXPECT_EQ(record_.SfdTextFormatted(15), "Cafe[U+0301] (x)");
  for (const int form : {6, 10, 11, 12, 13, 14, 16, -1}) EXPECT_EQ(record_.SfdTextFormatted(form), "") << form;
  record_.SfdMoveTop();  // before the first subfield: nothing is current
  EXPECT_EQ(record_.SfdTextFormatted(3), "");
  // With no current field the field forms are empty too; form 4 is tried separately because it
  // walks the subfields itself.
  record_.FldPointer(-1);
  EXPECT_EQ(record_.SfdTextFormatted(3), "");
  EXPECT_EQ(Field(3), "");
  EXPECT_EQ(Field(4), "");
}

}  // namespace
}  // namespace quillmend::marc
