// RTF field text out and in.
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "common/component_error.h"
#include "marc/utf8_marc_record.h"
#include "../record_test_util.h"

namespace quillmend::marc {
namespace {

using testing::SameBytes;

constexpr std::string_view kWrapperHead =
    "{\\rtf1\\ansi\\ansicpg1252\\deff0\\deflang1033{\\fonttbl{\\f0\\fswiss\\fprq2\\fcharset0 Arial Unicode MS;}}"
    "\\viewkind4\\uc1\\pard\\f0\\fs";

std::string Body(Utf8MarcRecordClass& record, std::string_view text, bool braces = true, bool high = false) {
  return record.TranslateMarc2RTF(text, false, 10, braces, true, high);
}

TEST(RtfFieldText, WritesEachCharacterAsAnRtfReaderShowsIt) {
  Utf8MarcRecordClass record;
  const struct {
    std::string_view text;
    std::string_view body;
  } cases[] = {
      {"", ""},
      {"\x1f" "a Smith", "\\u8225?a Smith"},
      {"x\x1f", "x\\u8225?"},
      {"a{b}", "a\\{b\\}"},
      {"C:\\x", "C:\\u92?x"},
      {"\xc3\xa9", "\\u233?"},
      {"\xe4\xb8\x80\xef\xbf\xbd\xe9\xa9\xac", "\\u19968?\\u65533?\\u39532?"},  // no negative numbers
      {"\xf0\x9f\x98\x80", "\\u55357?\\u56832?"},                             // above U+FFFF: two units
      {"\xc3" "x", "\xc3" "x"},  // a lead octet before an ASCII one passes as it is
      {"x\xc3", "x\\u195?"},
      // Controls in the hex form, whose backslash is RTF's own: no line
      // break of the text, no escape sequence; a tab stays.
      {"a\r\nb", "a\\u92?&H0D\\u92?&H0Ab"},
      {"\x1b[2J\x07\x7f", "\\u92?&H1B[2J\\u92?&H07\\u92?&H7F"},
      {"\xc2\x9b" "1m \xc2\xa0", "\\u92?&HC2\\u92?&H9B1m \\u160?"},
      {"\x1f\x0dx", "\\u8225?\\u92?&H0Dx"},  // a control as subfield code
      {"a\tb", "a\tb"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Show(c.text));
    EXPECT_TRUE(SameBytes(Body(record, c.text), c.body));
  }
  EXPECT_TRUE(SameBytes(Body(record, "a{b}", false), "a{b}"));
  EXPECT_TRUE(SameBytes(Body(record, "\xc3\xa9", true, true), "\xc3\xa9"));
  EXPECT_TRUE(SameBytes(record.TranslateMarc2RTF("C:\\x", false, 10, true, false, false), "C:\\\\x"));
  EXPECT_TRUE(SameBytes(record.TranslateMarc2RTF("\r", false, 10, true, false, false), "\\\\&H0D"));
}

TEST(RtfFieldText, SingleByteTextIsMadeUtf8First) {
  Utf8MarcRecordClass record;
  record.CharacterSetOut("M");
  EXPECT_TRUE(SameBytes(Body(record, "\x1f" "aCaf\xe2" "e"), "\\u8225?aCafe\\u769?"));
}

TEST(RtfFieldText, TheWrapperCarriesTheSizeInHalfPoints) {
  Utf8MarcRecordClass record;
  EXPECT_TRUE(SameBytes(record.TranslateMarc2RTF("x", true, 10, true, true, false),
                        std::string(kWrapperHead) + "20 x\\par}"));
  EXPECT_TRUE(SameBytes(record.TranslateMarc2RTF("x", true, 16383, true, true, false),
                        std::string(kWrapperHead) + "32766 x\\par}"));
  try {
    record.TranslateMarc2RTF("x", true, 16384, true, true, false);
    FAIL() << "no overflow";
  } catch (const ComponentError& e) {
    EXPECT_EQ(e.Number(), 6);
    EXPECT_EQ(e.Text(), "Overflow");
  }
  // Without the wrapper the size plays no part.
  EXPECT_EQ(record.TranslateMarc2RTF("x", false, 16384, true, true, false), "x");
}

TEST(RtfFieldText, ReadsTheDocumentBackIntoUtf8FieldText) {
  Utf8MarcRecordClass record;
  const struct {
    std::string_view rtf;
    int charset;
    std::string_view text;
  } cases[] = {
      {"{\\rtf1\\ansi\\pard\\f0\\fs20 \\u8225?a Smith \\u8225?d 1900-\\par}", 0,
       "\x1f" "a Smith \x1f" "d 1900-"},
      {"\\fswiss x\\fs20 y", 0, "y"},  // the size's word, not the font table's
      {"\\u233?", 0, "\xc3\xa9"},
      {"\\u233 x", 0, "\xc3\xa9x"},  // a blank ends an escape too
      {"\\'e9", 0, "\xc3\xa9"},
      {"\\'E9", 0, "\xc3\xa9"},
      {"\\'e9", 177, "\xd7\x99"},     // U+05D9
      {"\\'aa", 177, "\xda\xbe"},     // U+06BE, the code page's
      {"\\'c7", 178, "\xd8\xa7"},     // U+0627
      {"\\'e9", 178, "\xd9\x89"},     // U+0649, by its place
      {"\\u92?u233?", 0, "\xc3\xa9"},  // a backslash read back starts an escape
      {"\\u92?u x", 0, "?u x"},          // ... one without digits names nothing
      {"\\u55357?\\u56832?", 0, "\xf0\x9f\x98\x80"},
      {"\\u1234567890123456789", 0, "?u1234567890123456789"},  // unterminated: given up
      {"\\u-5?x", 0, "?u-5?x"},
      {"\\'zz", 0, "?'zz"},
      {"a\\b\\{b\\} \\tab c", 0, "a\\b\\{b\\} \\tab c"},  // other control words stay
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.rtf);
    EXPECT_TRUE(SameBytes(record.TranslateRTF2Marc(c.rtf, c.charset), c.text));
  }
}

TEST(RtfFieldText, OutsideUtf8TheEscapesStay) {
  Utf8MarcRecordClass record;
  record.CharacterSetOut("M");
  // The text is trimmed before it is cut at "\\par".
  EXPECT_EQ(record.TranslateRTF2Marc("{\\rtf1\\fs20  \\u233?x \\par more}", 0), "\\u233?x ");
}

TEST(RtfFieldText, AFieldComesBackAsItWasWritten) {
  Utf8MarcRecordClass record;
  const std::string text = "\x1f" "aKo\xcc\x81nig, {Carl} \xe4\xb8\x80\xf0\x9f\x98\x80 C:\\x \x1f" "d1900-";
  const std::string document = record.TranslateMarc2RTF(text, true, 12, true, true, false);
  EXPECT_TRUE(SameBytes(record.TranslateRTF2Marc(document, 0),
                        "\x1f" "aKo\xcc\x81nig, \\{Carl\\} \xe4\xb8\x80\xf0\x9f\x98\x80 C:\\x \x1f" "d1900-"));
}

}  // namespace
}  // namespace quillmend::marc
