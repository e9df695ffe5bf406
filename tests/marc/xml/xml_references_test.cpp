#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "marc/generated/xml_references_data.h"
#include "marc/utf8_marc_record.h"
#include "../record_test_util.h"

namespace quillmend::marc {
namespace {

using testing::SameBytes;

struct Case {
  std::string_view text;
  bool numeric;  // bTranslateUnknownAmpsersandNotations
  std::string_view expected;
};

void Check(const Utf8MarcRecordClass& r, const Case& c, bool rtf) {
  SCOPED_TRACE(std::string(c.text) + (c.numeric ? " (numeric forms on)" : ""));
  const std::string out = rtf ? r.XmlUnconditionTextForRTF(c.text, c.numeric) : r.XmlUnconditionText(c.text, c.numeric);
  EXPECT_TRUE(SameBytes(out, c.expected));
}

TEST(XmlReferences, TableHoldsEveryNameAndNumberOnce) {
  // 253 names, 202 of them found by number too.
  EXPECT_EQ(std::size(xml::kReferenceRows), 455u);
  int rtf = 0;
  for (size_t i = 0; i < std::size(xml::kReferenceRows); ++i) {
    if (i > 0) {
      EXPECT_LT(xml::kReferenceRows[i - 1].key, xml::kReferenceRows[i].key);
    }
    rtf += xml::kReferenceRows[i].rtf ? 1 : 0;
  }
  EXPECT_EQ(rtf, 445);
}

TEST(XmlReferences, NamesAndNumbersDecodeByTheTable) {
  Utf8MarcRecordClass r;
  const Case cases[] = {
      {"Smith &amp; Jones", false, "Smith & Jones"},
      // A blank ends a reference too, and stays; so does the end of the text.
      {"Smith &amp Jones", false, "Smith & Jones"},
      {"Smith &amp", false, "Smith &"},
      // Names that are none, and the empty name, stay.
      {"AT&T", true, "AT&T"},
      {"R&D department; more", true, "R&D department; more"},
      {"a & b", true, "a & b"},
      {"&Alpha;", true, "&Alpha;"},
      // What a replacement puts in is not read again; what lies to the
      // right is decoded first.
      {"&amp;lt;", false, "&lt;"},
      {"&amp&#59;", true, "&"},
      // Letters come decomposed, by name and by the table's number.
      {"&eacute;", false, "e\xCC\x81"},
      {"&#233;", false, "e\xCC\x81"},
      {"&#193;", true, "A\xCC\x81"},
      {"&Igrave;", false, "I\xCC\x80"},
      {"&Uuml;", false, "U\xCC\x88"},
      {"&scaron;", false, "s\xCC\x8C"},
      {"&Ccaron;", false, "C\xCC\x8C"},
      {"&lstrok;", false, "\xC5\x82"},
      {"&ETH;", false, "\xC4\x90"},
      {"&#8211;", false, "-"},
      {"&#173;x", false, "x"},
      {"&mdash;", false, "--"},
      {"&frac12;", false, "1/2"},
      {"&nbsp;", false, " "},
      // The bullet and the prime are themselves; single curved quotes are
      // apostrophes, double ones quotation marks.
      {"&bull;", false, "\xE2\x80\xA2"},
      {"&prime;", false, "\xE2\x80\xB2"},
      {"&lsquo;a&rsquo; &sbquo;", false, "'a' '"},
      {"&ldquo;a&rdquo;", false, "\"a\""},
  };
  for (const Case& c : cases) Check(r, c, false);
}

TEST(XmlReferences, NumericFormsDecodeOnlyWhenAsked) {
  Utf8MarcRecordClass r;
  const Case cases[] = {
      {"&#220;", true, "\xC3\x9C"},  // no row has 220: the character itself
      {"&#220;", false, "&#220;"},
      {"&#x41;", true, "A"},
      {"&#X41;", true, "A"},
      {"&x41;", true, "A"},
      {"&#x41;", false, "&#x41;"},
      {"&#xG1;", true, "&#xG1;"},
      {"&#x00041;", true, "A"},
      // No digit at all: the empty character.
      {"a&#;b", true, "ab"},
      {"a&#x;b", true, "ab"},
      {"a&x;b", true, "ab"},
      // Beyond the Basic Multilingual Plane, the character itself.
      {"&#128512;", true, "\xF0\x9F\x98\x80"},
      {"&#x1F600;", true, "\xF0\x9F\x98\x80"},
      // No character: left as it is.
      {"&#1114112;", true, "&#1114112;"},
      {"&#99999999999;", true, "&#99999999999;"},
      {"&#xD800;", true, "&#xD800;"},
  };
  for (const Case& c : cases) Check(r, c, false);
}

TEST(XmlReferences, LineBreaksGoAndNoBreakSpacesAreBlanks) {
  Utf8MarcRecordClass r;
  const Case cases[] = {
      {"a\r\nb\nc", false, "abc"},
      {"a\xC2\xA0" "b", false, "a b"},
      {"\xC2\xA9 1990", false, "\xC2\xA9 1990"},
      // A lead octet with nothing after it is cut off, and the text
      // trimmed.
      {"  a b \xC2", false, "a b"},
  };
  for (const Case& c : cases) Check(r, c, false);
}

TEST(XmlReferences, OutsideUtf8ModeTheTextStaysAsItIs) {
  Utf8MarcRecordClass r;
  r.CharacterSetOut("M");
  EXPECT_EQ(r.XmlUnconditionText("a&amp;b\n", true), "a&amp;b\n");
  EXPECT_EQ(r.XmlUnconditionTextForRTF("a&amp;b\n", true), "a&amp;b\n");
}

TEST(XmlReferences, TheRtfTableLeavesCaronAndStrokeNamesAndNoBreakSpaces) {
  Utf8MarcRecordClass r;
  const Case cases[] = {
      {"&scaron;", false, "&scaron;"},
      {"&Ccaron;", true, "&Ccaron;"},
      {"&lstrok;", true, "&lstrok;"},
      {"&euml;", false, "e\xCC\x88"},
      {"a\xC2\xA0" "b", false, "a\xC2\xA0" "b"},
      {"&nbsp;", false, " "},
      {" a \xC2", false, " a \xC2"},
      {"a\r\nb", false, "ab"},
      {"&#x41;", true, "A"},
  };
  for (const Case& c : cases) Check(r, c, true);
}

}  // namespace
}  // namespace quillmend::marc
