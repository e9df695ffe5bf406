#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "common/context.h"
#include "marc/utf8_marc_record.h"
#include "../record_test_util.h"

namespace quillmend::marc {
namespace {

using testing::BuildRecord;
using testing::Dollars;

constexpr std::string_view kLeader = "<marc:leader>01234cam a2200301 i 4500</marc:leader>";

std::string Record(std::string_view body, std::string_view leader = kLeader) {
  return "<marc:collection xmlns:marc=\"http://www.loc.gov/MARC21/slim\"><marc:record>" + std::string(leader) +
         std::string(body) + "</marc:record></marc:collection>";
}

// Tag, indicators and text of each field in record order ("$" for the
// delimiter), 005 and 008 left out unless asked for.
std::vector<std::string> Fields(Utf8MarcRecordClass& r, bool fixed = false) {
  std::vector<std::string> fields;
  if (!r.FldMoveTop()) return fields;
  while (r.FldMoveNext(true)) {
    const std::string tag = r.FldTag();
    if (!fixed && (tag == "005" || tag == "008")) continue;
    std::string text = r.FldText();
    for (char& c : text)
      if (c == '\x1f') c = '$';
    fields.push_back(tag + " " + r.FldInd() + (r.FldInd().empty() ? "" : " ") + text);
  }
  return fields;
}

TEST(XmlRecordIn, ReadsTheMarcXmlOutOfARecord) {
  Utf8MarcRecordClass out;
  out.MarcRecordIn(BuildRecord({"001 a&b<c>", "245 10 $aCats & dogs <a \"tale\">$c'me'", "500    $a\xC3\xA9t\xC3\xA9"}));
  Utf8MarcRecordClass in;
  in.XmlRecordIn(out.XMLRecordOut(0));
  // Text typed as a character is decomposed, as a load decomposes it.
  EXPECT_EQ(Fields(in), (std::vector<std::string>{"001 a&b<c>", "245 10 $aCats & dogs <a \"tale\">$c'me'",
                                                  "500    $ae\xCC\x81te\xCC\x81"}));
}

TEST(XmlRecordIn, TakesTheLeadersKindsAndTheFormatsPositions) {
  struct Case {
    std::string_view leader;
    std::string_view expected;  // leader/05-09, 17-19
  };
  const Case cases[] = {
      // Bibliographic: 17-19; status and type of control too.
      {"<marc:leader>01234cam a2200301 i 4500</marc:leader>", "cam a i "},
      {"<marc:leader>01234nas a2200301Ka 4500</marc:leader>", "nas aKa "},
      // Authority: 17 only; holdings: 17 and 18.
      {"<marc:leader>01234cz  a2200301oi 4500</marc:leader>", "cz  ao  "},
      {"<marc:leader>01234cy  a22003013i 4500</marc:leader>", "cy  a3i"},
  };
  Utf8MarcRecordClass r;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.leader);
    r.XmlRecordIn(Record("", c.leader));
    const std::string got = r.GetLeaderValue(5, 5) + r.GetLeaderValue(17, 3);
    EXPECT_EQ(got.substr(0, c.expected.size()), c.expected);
  }
}

TEST(XmlRecordIn, ALeaderCutShortGivesWhatItHolds) {
  Utf8MarcRecordClass r;
  r.XmlRecordIn(Record("<marc:controlfield tag=\"001\">x</marc:controlfield>", "<marc:leader>0123cam</marc:leader>"));
  // Position 07, which the text lacks, is the one a new record has.
  EXPECT_EQ(r.GetLeaderValue(6, 2), "m ");
  EXPECT_EQ(Fields(r), (std::vector<std::string>{"001 x"}));
}

TEST(XmlRecordIn, TheFixedFieldsReplaceThoseOfANewRecord) {
  Utf8MarcRecordClass r;
  r.XmlRecordIn(Record("<marc:controlfield tag=\"008\">990315s1995    nyu           000 0 eng d</marc:controlfield>"
                       "<marc:controlfield tag=\"001\">1</marc:controlfield><marc:controlfield tag=\"001\">2</marc:controlfield>"));
  EXPECT_EQ(r.Get008Value(0, 6), "990315");
  ASSERT_TRUE(r.FldFindFirst("005"));  // the loading time, as a new record has
  EXPECT_EQ(r.FldText().size(), 16u);
  EXPECT_EQ(Fields(r), (std::vector<std::string>{"001 1", "001 2"}));
  // As the correction engine reads records: the text's 005 is the 005.
  r.PreserveLeadingNumericSubfields(true);
  r.XmlRecordIn(Record("<marc:controlfield tag=\"005\">20120720004428.0</marc:controlfield>"));
  ASSERT_TRUE(r.FldFindFirst("005"));
  EXPECT_EQ(r.FldText(), "20120720004428.0");
}

TEST(XmlRecordIn, AnyPrefixAndEitherAttributeQuote) {
  Utf8MarcRecordClass r;
  r.XmlRecordIn("<record><leader>01234cam a2200301 i 4500</leader>"
                "<datafield tag='245' ind1='1' ind2='0'><subfield code='a'>T</subfield></datafield></record>");
  EXPECT_EQ(Fields(r), (std::vector<std::string>{"245 10 $aT"}));
  r.XmlRecordIn("<marcxml:record><marcxml:leader>01234cam a2200301 i 4500</marcxml:leader>"
                "<marcxml:datafield tag=\"245\" ind1=\"1\" ind2=\"0\"><marcxml:subfield code=\"a\">T</marcxml:subfield>"
                "</marcxml:datafield></marcxml:record>");
  EXPECT_EQ(Fields(r), (std::vector<std::string>{"245 10 $aT"}));
  // Any other prefix, with the record's attributes.
  r.XmlRecordIn("<mx:record xmlns:mx=\"http://www.loc.gov/MARC21/slim\" type=\"Bibliographic\">"
                "<mx:leader>01234cam a2200301 i 4500</mx:leader><mx:datafield tag=\"245\" ind1=\"1\" ind2=\"0\">"
                "<mx:subfield code=\"a\">T</mx:subfield></mx:datafield></mx:record>");
  EXPECT_EQ(Fields(r), (std::vector<std::string>{"245 10 $aT"}));
  r.XmlRecordIn("");
  EXPECT_EQ(r.FldCount(), 0);
}

TEST(XmlRecordIn, ElementsThatCannotBeReadArePassedOver) {
  Utf8MarcRecordClass r;
  r.XmlRecordIn(Record(
      // No subfield, no tag, a tag that is no tag, an element of another
      // name, a subfield that is not the field's own child, a subfield
      // without a code: passed over, and their subfields with them.
      "<marc:datafield tag=\"246\" ind1=\"1\" ind2=\" \"></marc:datafield>"
      "<marc:note tag=\"500\"><marc:subfield code=\"a\">N</marc:subfield></marc:note>"
      "<marc:datafield tag=\"520\" ind1=\" \" ind2=\" \"><marc:x><marc:subfield code=\"a\">X</marc:subfield></marc:x>"
      "<marc:subfield code=\"\">E</marc:subfield></marc:datafield>"
      "<marc:datafield ind1=\"1\" ind2=\" \"><marc:subfield code=\"a\">B</marc:subfield></marc:datafield>"
      "<marc:datafield tag=\"245\" ind1=\"1\" ind2=\"0\"><marc:subfield code=\"a\">T</marc:subfield>"
      "<marc:subfield>no code</marc:subfield></marc:datafield>"
      "<marc:datafield tag=\"9X9\" ind1=\" \" ind2=\" \"><marc:subfield code=\"a\">C</marc:subfield></marc:datafield>"));
  EXPECT_EQ(Fields(r), (std::vector<std::string>{"245 10 $aT"}));
}

TEST(XmlRecordIn, AFieldOrSubfieldWrittenAsTheOneBeforeItIsReadAsAnyOther) {
  // After a data field and a subfield of the common form, tags of the same
  // form where none begins, and others close to it; with single quotes (a
  // form of its own) every one is read the same.
  std::string body =
      "<marc:datafield tag=\"245\" ind1=\"1\" ind2=\"0\"><marc:subfield code=\"a\">T</marc:subfield>"
      "<marc:subfield code=\"&amp;\">amp</marc:subfield><marc:subfield code=\"b\"/>"
      "<marc:subfieldx code=\"c\">longer name</marc:subfieldx><marc:subfield code=\"\t\">tab</marc:subfield>"
      "<marc:x><marc:subfield code=\"d\">not a child</marc:subfield></marc:x>"
      "<marc:subfield code=\"e\">x<marc:subfield code=\"f\">y</marc:subfield>z</marc:subfield>"
      "<subfield code=\"g\">no prefix</subfield><marc:subfield code=\"h\">last</marc:subfield></marc:datafield>"
      "<marc:controlfield tag=\"001\"><marc:subfield code=\"i\">in a control field</marc:subfield>"
      "</marc:controlfield><marc:subfield code=\"j\">outside a field</marc:subfield>"
      "<marc:datafield tag=\"500\" ind1=\" \" ind2=\" \"><marc:subfield code=\"a\">second</marc:subfield>"
      "<marc:datafield tag=\"700\" ind1=\"1\" ind2=\" \"><marc:subfield code=\"a\">inner</marc:subfield>"
      "</marc:datafield></marc:datafield><marc:datafield tag=\"650\" ind1=\"\t\" ind2=\"0\">"
      "<marc:subfield code=\"a\">tab</marc:subfield></marc:datafield><marc:datafieldx tag=\"510\" ind1=\" \" "
      "ind2=\" \"><marc:subfield code=\"a\">longer name</marc:subfield></marc:datafieldx>";
  Utf8MarcRecordClass r;
  r.XmlRecordIn(Record(body));
  ASSERT_EQ(r.XmlRecordInErrorText(), "");
  const std::vector<std::string> read = Fields(r);
  EXPECT_EQ(read, (std::vector<std::string>{"001 in a control field", "245 10 $aT$gno prefix$hlast$&amp$9tab$exyz",
                                             "500    $asecond", "650  0 $atab"}));
  for (size_t at = body.find("=\""); at != std::string::npos; at = body.find("=\"", at)) {
    body[at + 1] = '\'';
    body[body.find('"', at + 2)] = '\'';
  }
  r.XmlRecordIn(Record(body));
  EXPECT_EQ(Fields(r), read);
}

TEST(XmlRecordIn, SubfieldTextKeepsItsBlanksAndLosesItsLineBreaks) {
  Utf8MarcRecordClass r;
  r.XmlRecordIn(Record("\r\n  <marc:datafield tag=\"500\" ind1=\" \" ind2=\" \">\r\n    <marc:subfield code=\"a\"> one\r\n"
                       "two </marc:subfield>\r\n  </marc:datafield>\r\n"));
  EXPECT_EQ(Fields(r), (std::vector<std::string>{"500    $a onetwo "}));
}

TEST(XmlRecordIn, ReferencesAreDecodedInEveryField) {
  Utf8MarcRecordClass r;
  r.XmlRecordIn(Record("<marc:controlfield tag=\"001\">a&amp;b</marc:controlfield>"
                       "<marc:datafield tag=\"500\" ind1=\" \" ind2=\" \"><marc:subfield code=\"a\">&#220; &#8211; "
                       "&#99999999999; &#x1F600;</marc:subfield></marc:datafield>"));
  // A character written as a reference is not decomposed; a number too
  // large for a character stays as it is written.
  EXPECT_EQ(Fields(r), (std::vector<std::string>{"001 a&b", "500    $a\xC3\x9C - &#99999999999; \xF0\x9F\x98\x80"}));
}

TEST(XmlRecordIn, OnlyTheFirstRecordIsRead) {
  Utf8MarcRecordClass r;
  r.XmlRecordIn(Record("<marc:controlfield tag=\"001\">1</marc:controlfield>") +
                Record("<marc:controlfield tag=\"001\">2</marc:controlfield>"
                       "<marc:datafield tag=\"245\" ind1=\"1\" ind2=\"0\"><marc:subfield code=\"a\">T</marc:subfield>"
                       "</marc:datafield>"));
  EXPECT_EQ(Fields(r), (std::vector<std::string>{"001 1"}));
}

TEST(XmlRecordIn, CdataAndReferencesInAttributesAreReadAsXmlReadsThem) {
  Utf8MarcRecordClass r;
  r.XmlRecordIn(Record(
      "<marc:controlfield tag=\"001\"><![CDATA[a&b]]></marc:controlfield>"
      "<marc:datafield x=\"a>b\" tag = '2&#52;5' ind1=\"&#x31;\" ind2=\"&#48;\"><marc:subfield code=\"&#97;\">"
      "<![CDATA[<b> &amp; ]]>&amp; &lt;</marc:subfield><marc:subfield\ncode\n=\n\"c\">d</marc:subfield></marc:datafield>"));
  EXPECT_EQ(r.XmlRecordInErrorText(), "");
  // A CDATA section's text is what it holds.
  EXPECT_EQ(Fields(r), (std::vector<std::string>{"001 a&b", "245 10 $a<b> &amp; & <$cd"}));
}

TEST(XmlRecordIn, ARecordWhoseElementsDoNotNestIsRefusedWithItsReason) {
  const std::string leader = "<record><leader>01234cam a2200301 i 4500</leader>";
  const std::string field = "<datafield tag=\"245\" ind1=\"1\" ind2=\"0\">";
  std::string deep = leader;
  for (int i = 0; i < 17; ++i) deep += "<x>";
  const struct Case {
    const char* name;
    std::string text;
    std::string marker;  // where the reason's byte is
    std::string reason;  // "@" for that byte
  } cases[] = {
      {"subfield end tag missing", leader + field + "<subfield code=\"a\">A</datafield></record>", "<subfield",
       "<subfield> at byte @ has no end tag"},
      {"field end tag missing", leader + field + "<subfield code=\"a\">A</subfield>" + field +
                                    "<subfield code=\"a\">B</subfield></datafield></record>",
       "<datafield", "<datafield> at byte @ has no end tag"},
      {"end tag without its start", leader + field + "<subfield code=\"a\">A</subfield></subfield></datafield></record>",
       "</subfield></datafield>", "the end tag </subfield> at byte @ has no start tag"},
      {"record end tag missing", leader + field + "</datafield>", "<record", "<record> at byte @ has no end tag"},
      {"text ends in a start tag", leader + field.substr(0, 20), "<datafield", "the text ends inside the start tag at byte @"},
      // Cut inside the attributes most tags are read by at sight.
      {"text ends after code=\"", leader + field + "<subfield code=\"", "<subfield",
       "the text ends inside the start tag at byte @"},
      {"text ends after ind1=\"", leader + "<datafield tag=\"245\" ind1=\"", "<datafield",
       "the text ends inside the start tag at byte @"},
      {"text ends in a comment", leader + "<!-- <datafield>", "<!--", "the text ends inside the comment at byte @"},
      {"text ends in a CDATA section", leader + "<![CDATA[", "<![", "the text ends inside the CDATA section at byte @"},
      {"too deep", deep, "", "<x> at byte @ lies more than 16 element levels deep"},
  };
  Utf8MarcRecordClass r;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    r.XmlRecordIn(Record("<marc:controlfield tag=\"001\">1</marc:controlfield>"));
    ASSERT_GT(r.FldCount(), 0);
    r.XmlRecordIn(c.text);
    EXPECT_EQ(r.FldCount(), 0);
    std::string reason = c.reason;
    const size_t at = c.marker.empty() ? c.text.size() - 3 : c.text.find(c.marker);
    reason.replace(reason.find('@'), 1, std::to_string(at));
    EXPECT_EQ(r.XmlRecordInErrorText(), reason);
  }
  // Sixteen levels inside the record are read; the next record is read and
  // its reason cleared.
  std::string sixteen = deep.substr(0, deep.size() - 3);
  for (int i = 0; i < 16; ++i) sixteen += "</x>";
  r.XmlRecordIn(sixteen + "</record>");
  EXPECT_EQ(r.XmlRecordInErrorText(), "");
  EXPECT_GT(r.FldCount(), 0);
  r.XmlRecordIn("<record/>");
  EXPECT_EQ(r.XmlRecordInErrorText(), "no leader element");
}

// Linear in the text: one record of 20,000 subfield start tags whose end
// tags are missing (480 KB) is refused at once, where a reader that lets
// each subfield run to a later end tag reads the rest of the text again for
// every one of them (100 s and 20 GB).
TEST(XmlRecordIn, ManySubfieldsWithoutEndTagsAreRefusedInOnePass) {
  std::string text = "<record><leader>01234cam a2200301 i 4500</leader><datafield tag=\"245\" ind1=\"1\" ind2=\"0\">";
  for (int i = 0; i < 20000; ++i) text += "<subfield code=\"a\">abcde";
  text += "</datafield></record>";
  ASSERT_GE(text.size(), 480000u);
  Utf8MarcRecordClass r;
  r.XmlRecordIn(text);
  EXPECT_EQ(r.FldCount(), 0);
  // The sixteenth start tag inside the field is the seventeenth level.
  size_t sixteenth = text.find("<subfield");
  for (int i = 1; i < 16; ++i) sixteenth = text.find("<subfield", sixteenth + 1);
  EXPECT_EQ(r.XmlRecordInErrorText(),
            "<subfield> at byte " + std::to_string(sixteenth) + " lies more than 16 element levels deep");
}

// As many fields as a record holds are read, each placed last without a
// walk over the fields before it; a record of more is refused, not cut.
TEST(XmlRecordIn, ARecordOfAsManyFieldsAsARecordHoldsIsReadAndOneOfMoreIsRefused) {
  const auto text = [](int fields) {
    std::string t = "<record><leader>01234cam a2200301 i 4500</leader>";
    for (int i = 0; i < fields; ++i)
      t += "<datafield tag=\"" + std::to_string(500 + i % 400) + "\" ind1=\" \" ind2=\" \"><subfield code=\"a\">n</subfield>"
           "</datafield>";
    return t + "</record>";
  };
  Utf8MarcRecordClass r;
  // The new record's 005 and 008 are two of them.
  r.XmlRecordIn(text(Utf8MarcRecordClass::kMaxEntries - 2));
  EXPECT_EQ(r.XmlRecordInErrorText(), "");
  EXPECT_EQ(r.FldCount(), Utf8MarcRecordClass::kMaxEntries);
  r.XmlRecordIn(text(100000));
  EXPECT_EQ(r.FldCount(), 0);
  EXPECT_EQ(r.XmlRecordInErrorText(), "the record holds more fields than a record can (32767)");
}

// The comparison forms, which the load leaves to be made when first read,
// are those of the fields it loaded: the same as a load of the record in
// exchange format gives.
TEST(XmlRecordIn, TheFormsReadAfterTheLoadAreThoseOfItsFields) {
  Utf8MarcRecordClass xml;
  xml.XmlRecordIn(Record("<marc:controlfield tag=\"001\">ocm 12</marc:controlfield>"
                         "<marc:controlfield tag=\"008\">990315s1995    nyu           000 0 eng d</marc:controlfield>"
                         "<marc:datafield tag=\"100\" ind1=\"1\" ind2=\" \"><marc:subfield code=\"a\">M\xC3\xBCller, "
                         "J\xC3\xBCrgen,</marc:subfield><marc:subfield code=\"d\">1950-</marc:subfield></marc:datafield>"
                         "<marc:datafield tag=\"245\" ind1=\"1\" ind2=\"4\"><marc:subfield code=\"a\">The caf&#233; /"
                         "</marc:subfield><marc:subfield code=\"c\">by J. M\xC3\xBCller.</marc:subfield></marc:datafield>"
                         "<marc:datafield tag=\"650\" ind1=\" \" ind2=\"0\"><marc:subfield code=\"a\">Caf\xC3\xA9s</marc:subfield>"
                         "<marc:subfield code=\"0\">http://id.example.org/authorities/subjects/sh0000001</marc:subfield>"
                         "</marc:datafield>"));
  Utf8MarcRecordClass exchange;
  exchange.MarcRecordIn(xml.MarcRecordOut());
  const auto forms = [](Utf8MarcRecordClass& r) {
    std::vector<std::string> all;
    for (bool more = r.FldMoveTop() && r.FldMoveNext(true); more; more = r.FldMoveNext(true)) {
      if (!r.SfdMoveTop()) continue;
      while (r.SfdMoveNext(true)) all.push_back(r.FldTag() + " " + r.SfdNorm() + "|" + r.SfdNormNaco());
    }
    return all;
  };
  const std::vector<std::string> loaded = forms(xml);
  EXPECT_EQ(loaded.size(), 9u);
  EXPECT_EQ(loaded, forms(exchange));
}

TEST(XmlRecordIn, OutsideUtf8TheRecordIsTranslatedIntoTheObjectsSet) {
  Utf8MarcRecordClass r;
  r.CharacterSetOut("M");
  r.XmlRecordIn(Record("<marc:datafield tag=\"245\" ind1=\"1\" ind2=\"0\"><marc:subfield code=\"a\">Caf&eacute; "
                       "\xC3\xA9</marc:subfield></marc:datafield>"));
  EXPECT_EQ(r.CharacterSetOut(), "M");
  EXPECT_EQ(Fields(r), (std::vector<std::string>{"245 10 $aCaf\xE2" "e \xE2" "e"}));
  EXPECT_EQ(r.GetLeaderValue(9, 1), " ");
}

TEST(XmlRecordIn, ALoadThatStopsLeavesTheObjectInItsSet) {
  Context context;
  Utf8MarcRecordClass r(context);
  r.CharacterSetOut("M");
  context.yield_hook = [] { throw std::runtime_error("host gave up"); };
  EXPECT_THROW(r.XmlRecordIn(Record("<marc:datafield tag=\"245\" ind1=\"1\" ind2=\"0\"><marc:subfield code=\"a\">T"
                                    "</marc:subfield></marc:datafield>")),
               std::runtime_error);
  context.yield_hook = nullptr;
  EXPECT_EQ(r.CharacterSetOut(), "M");
  EXPECT_EQ(r.FldCount(), 0);
}

TEST(XmlRecordIn, StyleOneMendsSpacingMarksOutsideUtf8Characters) {
  Utf8MarcRecordClass r;
  // An acute and a cedilla pasted in as Windows-1252; the 0xB8 of "ø" is
  // part of its character.
  r.XmlRecordInWithScrewyDiacritics(
      Record("<marc:datafield tag=\"500\" ind1=\" \" ind2=\" \"><marc:subfield code=\"a\">e\xB4 c\xB8 \xC3\xB8"
             "</marc:subfield></marc:datafield>"),
      1);
  EXPECT_EQ(Fields(r), (std::vector<std::string>{"500    $ae\xCC\x81 c\xCC\xA7 \xC3\xB8"}));
}

TEST(XmlRecordIn, StyleTwoReadsHighOctetsAsMarc8) {
  Utf8MarcRecordClass r;
  // The mark stays before its letter, as MARC-8 has it; an octet that is no
  // MARC-8 character goes.
  r.XmlRecordInWithScrewyDiacritics(
      Record("<marc:datafield tag=\"500\" ind1=\" \" ind2=\" \"><marc:subfield code=\"a\">\xE2" "e \xA5 \xFF!"
             "</marc:subfield></marc:datafield>"),
      2);
  EXPECT_EQ(Fields(r), (std::vector<std::string>{"500    $a\xCC\x81" "e \xC3\x86 !"}));
  r.XmlRecordInWithScrewyDiacritics(
      Record("<marc:datafield tag=\"500\" ind1=\" \" ind2=\" \"><marc:subfield code=\"a\">e\xB4</marc:subfield>"
             "</marc:datafield>"),
      3);
  EXPECT_EQ(Fields(r).size(), 1u);
}

}  // namespace
}  // namespace quillmend::marc
