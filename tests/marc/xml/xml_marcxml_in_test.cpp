#include <algorithm>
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
// delimiter).
std::vector<std::string> Fields(Utf8MarcRecordClass& r) {
  std::vector<std::string> fields;
  if (!r.FldMoveTop()) return fields;
  while (r.FldMoveNext(true)) {
    const std::string tag = r.FldTag();
    std::string text = r.FldText();
    for (char& c : text)
      if (c == '\x1f') c = '$';
    fields.push_back(tag + " " + r.FldInd() + (r.FldInd().empty() ? "" : " ") + text);
  }
  return fields;
}

// The lines of a record ("245 10 $aText", "001 text") as a MARCXML record,
// its texts escaped.
std::string XmlOf(const std::vector<std::string>& lines, std::string_view leader) {
  const auto escaped = [](std::string_view text) {
    std::string out;
    for (const char c : text) {
      if (c == '&') {
        out += "&amp;";
      } else if (c == '<') {
        out += "&lt;";
      } else {
        out += c;
      }
    }
    return out;
  };
  std::string xml = "<record xmlns=\"http://www.loc.gov/MARC21/slim\">\n  <leader>" + std::string(leader) + "</leader>\n";
  for (const std::string& line : lines) {
    const std::string tag = line.substr(0, 3);
    if (tag.starts_with("00")) {
      xml += "  <controlfield tag=\"" + tag + "\">" + escaped(line.substr(4)) + "</controlfield>\n";
      continue;
    }
    xml += "  <datafield tag=\"" + tag + "\" ind1=\"" + line.substr(4, 1) + "\" ind2=\"" + line.substr(5, 1) + "\">\n";
    for (size_t at = line.find('$'); at != std::string::npos;) {
      const size_t next = line.find('$', at + 2);
      xml += "    <subfield code=\"" + line.substr(at + 1, 1) + "\">" +
             escaped(line.substr(at + 2, next == std::string::npos ? std::string::npos : next - at - 2)) +
             "</subfield>\n";
      at = next;
    }
    xml += "  </datafield>\n";
  }
  return xml + "</record>\n";
}

// Everything of a load a caller reads: leader, fields, notes, the record
// written.
std::string Loaded(Utf8MarcRecordClass& r) {
  std::string out = r.Leader() + "\n" + r.MarcRecordInRepairText() + (r.MarcRecordInLosesData() ? " (loses)\n" : "\n");
  for (const std::string& f : Fields(r)) out += f + "\n";
  return out + test_support::Show(r.MarcRecordOut());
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

// The record is the one the exchange format's load gives for the same
// leader and fields: every leader position (09 as the object's set has it),
// no field the document lacks (no 005 or 008 of a new record), the fields
// in the order written as far as the order rules keep it, and the load's
// own repairs and notes. Records shaped like real exports: no 005, an 008
// short of its length or missing, a 001 that is no number, an 035 that
// repeats it, "#" indicators, 880 partners and a $0 URI.
TEST(XmlRecordIn, GivesTheRecordTheExchangeFormatGivesForTheSameLeaderAndFields) {
  const struct Case {
    const char* name;
    std::string leader;
    std::vector<std::string> lines;
    bool loses = false;
  } cases[] = {
      {"bibliographic, no 005 or 008",
       "01234cam a2200301 i 45 0",
       {"001 ocm000000777", "003 OCoLC", "035    $aocm000000777", "040    $aDLC$beng$cDLC",
        "100 1  $6880-01$aPushkin, Aleksandr,$d1799-1837.", "245 10 $6880-02$aStikhotvorenii\xEF\xB8\xA0" "a\xEF\xB8\xA1 /$cA. Pushkin.",
        "650  0 $aRailroads$zRussia.$0http://id.example.org/authorities/subjects/sh0000001",
        "500 ## $aCaf\xC3\xA9 & <tea>.",
        "880 1  $6100-01/(N$a\xD0\x9F\xD1\x83\xD1\x88\xD0\xBA\xD0\xB8\xD0\xBD, \xD0\x90.",
        "880 10 $6245-02/(N$a\xD0\xA1\xD1\x82\xD0\xB8\xD1\x85\xD0\xB8 /"}},
      {"authority, a short 008 and fields out of order",
       "00000nz  a2200000n  4500",
       {"008 850101n| azannaabn          |a aaa", "001 n  79021164", "670    $aSource$bdata", "100 1  $aName,$d1900-",
        "400 1  $aOther"}},
      {"holdings, no 001", "00000nx  a22000001n 4500", {"004 123", "852 0  $aXYZ$hQA76$i.P9"}},
      // As one writer's MARCXML without its character-set conversion has
      // it: MARC-8 octets, and leader/09 blank, in a document of UTF-8.
      {"MARC-8 octets",
       "00000cam  2200000 a 4500",
       {"001 ocm00012345", "008 850101s1985    gw            000 0 ger d", "100 1  $aM\xE8uller, J\xE8urgen.",
        "245 10 $aK\xE8oln /$cJ. M\xE8uller."},
       true},
  };
  for (const char* set : {"U", "M"}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + " in " + set);
      std::string leader = c.leader;
      leader[9] = 'a';  // the exchange record's own text is UTF-8 too
      Utf8MarcRecordClass exchange;
      exchange.CharacterSetOut(set);
      exchange.MarcRecordIn(BuildRecord(c.lines, leader));
      Utf8MarcRecordClass xml;
      xml.CharacterSetOut(set);
      xml.XmlRecordIn(XmlOf(c.lines, c.leader));
      EXPECT_EQ(xml.XmlRecordInErrorText(), "");
      EXPECT_EQ(Loaded(xml), Loaded(exchange));
      EXPECT_EQ(xml.MarcRecordInLosesData(), c.loses);
      if (c.loses) {
        EXPECT_NE(xml.MarcRecordInRepairText().find("its text is not UTF-8 from octet 4 on"), std::string::npos);
      }
      EXPECT_EQ(xml.GetLeaderValue(9, 1), std::string_view(set) == "U" ? "a" : " ");
      EXPECT_FALSE(xml.FldFindFirst("005"));
      EXPECT_EQ(xml.FldFindFirst("008"),
                std::any_of(c.lines.begin(), c.lines.end(), [](const std::string& l) { return l.starts_with("008"); }));
    }
  }
}

TEST(XmlRecordIn, ALeaderOfOtherThan24OctetsRefusesTheRecord) {
  const struct Case {
    std::string_view leader;
    std::string_view reason;
  } cases[] = {
      {"<marc:leader>01234cam a2200301 i 450</marc:leader>", "the leader element holds 23 octets, not 24"},
      {"<marc:leader>01234cam a2200301 i 45000</marc:leader>", "the leader element holds 25 octets, not 24"},
      {"<marc:leader>\n  01234cam a2200301 i 4500\n</marc:leader>", "the leader element holds 28 octets, not 24"},
      {"<marc:leader/>", "the leader element holds 0 octets, not 24"},
      // A reference counts as the octets it stands for.
      {"<marc:leader>01234cam a2200301 i 450&#48;</marc:leader>", ""},
  };
  Utf8MarcRecordClass r;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.leader);
    r.XmlRecordIn(Record("<marc:controlfield tag=\"001\">x</marc:controlfield>", c.leader));
    EXPECT_EQ(r.XmlRecordInErrorText(), c.reason);
    EXPECT_EQ(r.FldCount(), c.reason.empty() ? 1 : 0);
  }
}

// Writers that read an exchange record's leader octets as Latin-1 give a
// MARC-8 0xED or 0x92 at leader/22 ("45\xED0", where "4500" was meant) as
// a character of two octets. It is read as one octet, and the record is
// the one its exchange form gives: a leader-lengths repair, which loses
// nothing.
TEST(XmlRecordIn, ACharacterBeyondAsciiInTheEntryMapIsReadAsOneOctet) {
  const struct Case {
    std::string_view map;  // leader/20-23 as the document writes them
    std::string_view read;
  } cases[] = {
      {"45\xC3\xAD" "0", "45\xED" "0"},
      {"45\xC2\x92" "0", "45\x92" "0"},
      {"45\xE2\x80\x99" "0", "45\x1A" "0"},  // no octet of its own: the ASCII substitute
      {"4&#xED;00", "4\xED" "00"},
  };
  const std::vector<std::string> fields = {"001 ocm000000777", "245 10 $aTitle."};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.map);
    Utf8MarcRecordClass xml;
    xml.XmlRecordIn(Record("<marc:controlfield tag=\"001\">ocm000000777</marc:controlfield>"
                           "<marc:datafield tag=\"245\" ind1=\"1\" ind2=\"0\"><marc:subfield code=\"a\">Title."
                           "</marc:subfield></marc:datafield>",
                           "<marc:leader>01201cim a2200313Ia " + std::string(c.map) + "</marc:leader>"));
    EXPECT_EQ(xml.XmlRecordInErrorText(), "");
    EXPECT_EQ(Fields(xml), fields);
    EXPECT_FALSE(xml.MarcRecordInLosesData());
    Utf8MarcRecordClass exchange;
    exchange.MarcRecordIn(BuildRecord(fields, "01201cim a2200313Ia " + std::string(c.read)));
    EXPECT_EQ(xml.MarcRecordInRepairText(), exchange.MarcRecordInRepairText());
    EXPECT_EQ(xml.MarcRecordOut(), exchange.MarcRecordOut());
    EXPECT_EQ(xml.Leader().substr(20), "4500");
  }
  // Elsewhere in the leader a character beyond ASCII is no octet the
  // leader can hold.
  Utf8MarcRecordClass r;
  r.XmlRecordIn(Record("<marc:controlfield tag=\"001\">x</marc:controlfield>",
                       "<marc:leader>01201c\xC3\xADm a2200313Ia 45\xC3\xAD" "0</marc:leader>"));
  EXPECT_EQ(r.XmlRecordInErrorText(), "the leader element holds 26 octets, not 24");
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

// A field whose tag attribute is missing or not three digits, and a
// subfield without a code, are dropped, each with a note that names it;
// elements of other names, and subfields that are not a field's own
// children, are no MARC and are passed over.
TEST(XmlRecordIn, AFieldOrSubfieldWithoutAUsableTagOrCodeIsDroppedWithANote) {
  const std::string text = Record(
      "<marc:controlfield tag=\"001\">ocm000000777</marc:controlfield>"
      "<marc:datafield tag=\"24555\" ind1=\"1\" ind2=\"0\"><marc:subfield code=\"a\">Title</marc:subfield></marc:datafield>"
      "<marc:datafield tag=\"\" ind1=\" \" ind2=\" \"><marc:subfield code=\"a\">A</marc:subfield></marc:datafield>"
      "<marc:datafield tag=\"ABC\" ind1=\" \" ind2=\" \"><marc:subfield code=\"a\">B</marc:subfield></marc:datafield>"
      "<marc:datafield ind1=\"1\" ind2=\" \"><marc:subfield code=\"a\">C</marc:subfield></marc:datafield>"
      "<marc:note tag=\"500\"><marc:subfield code=\"a\">N</marc:subfield></marc:note>"
      "<marc:datafield tag=\"650\" ind1=\" \" ind2=\"0\"><marc:subfield code=\"a\">Cats.</marc:subfield>"
      "<marc:x><marc:subfield code=\"a\">X</marc:subfield></marc:x><marc:subfield code=\"\">E</marc:subfield>"
      "<marc:subfield>no code</marc:subfield><marc:subfield code=\"ab\">Two</marc:subfield></marc:datafield>");
  const auto at = [&text](std::string_view what, int nth = 1) {
    size_t found = text.find(what);
    while (--nth > 0) found = text.find(what, found + 1);
    return std::to_string(found);
  };
  Utf8MarcRecordClass r;
  r.XmlRecordIn(text);
  EXPECT_EQ(Fields(r), (std::vector<std::string>{"001 ocm000000777", "650  0 $aCats."}));
  EXPECT_TRUE(r.MarcRecordInLosesData());
  EXPECT_EQ(r.MarcRecordInRepairText(),
            "Field \"24555\" at byte " + at("<marc:datafield tag=\"24555\"") +
                ": dropped: its tag attribute is not three digits\n"
                "Field \"\" at byte " + at("<marc:datafield tag=\"\"") + ": dropped: its tag attribute is not three digits\n"
                "Field \"ABC\" at byte " + at("<marc:datafield tag=\"ABC\"") +
                ": dropped: its tag attribute is not three digits\n"
                "Field at byte " + at("<marc:datafield ind1") + ": dropped: it has no tag attribute\n"
                "Field 650 at byte " + at("<marc:datafield tag=\"650\"") + ": dropped: the subfield at byte " +
                at("<marc:subfield code=\"\"") + ", which has no code; dropped: the subfield at byte " +
                at("<marc:subfield>") + ", which has no code; dropped: the subfield at byte " +
                at("<marc:subfield code=\"ab\"") + ", whose code attribute \"ab\" is not one character");
}

// A datafield element of a control field's tag is read as that control
// field, its subfields its text (the load then drops a leading delimiter
// and code): its indicators are dropped, and said so.
TEST(XmlRecordIn, ADatafieldOfAControlTagIsSaidToLoseItsIndicators) {
  const std::string text = Record(
      "<marc:datafield tag=\"001\" ind1=\"1\" ind2=\"0\"><marc:subfield code=\"a\">ocm7</marc:subfield>"
      "</marc:datafield><marc:datafield tag=\"245\" ind1=\"1\" ind2=\"0\"><marc:subfield code=\"a\">T"
      "</marc:subfield></marc:datafield>");
  Utf8MarcRecordClass r;
  r.XmlRecordIn(text);
  EXPECT_EQ(Fields(r), (std::vector<std::string>{"001 ocm7", "245 10 $aT"}));
  EXPECT_TRUE(r.MarcRecordInLosesData());
  EXPECT_NE(r.MarcRecordInRepairText().find(
                "Field 001 at byte " + std::to_string(text.find("<marc:datafield")) +
                ": a datafield of a control field's tag, read as a control field: its indicators \"10\" are dropped"),
            std::string::npos)
      << r.MarcRecordInRepairText();
}

// A control character XML does not allow, written as itself or as a
// reference, would end a field or subfield in the exchange format, or
// stand for a delimiter: it is read as U+FFFD, and said. TAB, LF and CR
// are text.
TEST(XmlRecordIn, AControlCharacterIsReadAsAReplacementCharacterWithANote) {
  const std::string text = Record(
      "<marc:controlfield tag=\"001\">ocm&#0;1</marc:controlfield>"
      "<marc:datafield tag=\"245\" ind1=\"&#x1E;\" ind2=\"0\"><marc:subfield code=\"a\">Title&#x1F;cAuthor</marc:subfield>"
      "<marc:subfield code=\"b\">\x1B(N&#x1d;a&#9;b&#10;c</marc:subfield><marc:subfield code=\"&#x1F;\">x</marc:subfield>"
      "</marc:datafield>");
  const std::string field_245 = std::to_string(text.find("<marc:datafield"));
  Utf8MarcRecordClass r;
  r.XmlRecordIn(text);
  EXPECT_EQ(Fields(r), (std::vector<std::string>{"001 ocm\xEF\xBF\xBD" "1",
                                                 "245  0 $aTitle\xEF\xBF\xBD" "cAuthor$b\xEF\xBF\xBD(N\xEF\xBF\xBD" "a\tb\nc"}));
  EXPECT_TRUE(r.MarcRecordInLosesData());
  EXPECT_EQ(r.MarcRecordInRepairText(),
            "Field 001 at byte " + std::to_string(text.find("<marc:controlfield")) +
                ": its text holds the control character U+0000, read as U+FFFD\n"
                "Field 245 at byte " + field_245 +
                ": ind1 is the control character U+001E, read as a blank; $a holds the control character U+001F, "
                "read as U+FFFD; $b holds 2 control characters (the first U+001B), each read as U+FFFD; dropped: the "
                "subfield at byte " + std::to_string(text.find("<marc:subfield code=\"&#x1F;")) +
                ", whose code is the control character U+001F");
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
  EXPECT_EQ(read, (std::vector<std::string>{"245 10 $aT$gno prefix$hlast$&amp$9tab$exyz", "001 in a control field",
                                             "500    $asecond", "650  0 $atab"}));
  for (size_t at = body.find("=\""); at != std::string::npos; at = body.find("=\"", at)) {
    body[at + 1] = '\'';
    body[body.find('"', at + 2)] = '\'';
  }
  r.XmlRecordIn(Record(body));
  EXPECT_EQ(Fields(r), read);
}

TEST(XmlRecordIn, SubfieldTextLosesItsLineBreaks) {
  Utf8MarcRecordClass r;
  r.XmlRecordIn(Record("\r\n  <marc:datafield tag=\"500\" ind1=\" \" ind2=\" \">\r\n    <marc:subfield code=\"a\">one\r\n"
                       "two</marc:subfield>\r\n  </marc:datafield>\r\n"));
  EXPECT_EQ(Fields(r), (std::vector<std::string>{"500    $aonetwo"}));
}

TEST(XmlRecordIn, ReferencesAreDecodedInEveryField) {
  Utf8MarcRecordClass r;
  r.XmlRecordIn(Record("<marc:controlfield tag=\"001\">a&amp;b</marc:controlfield>"
                       "<marc:datafield tag=\"500\" ind1=\" \" ind2=\" \"><marc:subfield code=\"a\">&#220; &#8211; "
                       "&#99999999999; &#x1F600;</marc:subfield></marc:datafield>"));
  // A character written as a reference is decomposed as one written as
  // itself; a number too large for a character stays as it is written.
  EXPECT_EQ(Fields(r), (std::vector<std::string>{"001 a&b", "500    $aU\xCC\x88 - &#99999999999; \xF0\x9F\x98\x80"}));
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
  // A subfield whose code lost its closing quote would take the markup
  // after it for its text.
  const std::string unquoted =
      leader + field + "<subfield code=\"a>A</subfield><subfield code=\"b\">B</subfield></datafield></record>";
  r.XmlRecordIn(unquoted);
  EXPECT_EQ(r.XmlRecordInErrorText(), "the start tag at byte " + std::to_string(unquoted.find("<subfield")) +
                                          " has an attribute value that runs into the \"<\" at byte " +
                                          std::to_string(unquoted.find("</subfield")));
  // Sixteen levels inside the record are read; the next record is read and
  // its reason cleared.
  std::string sixteen = deep.substr(0, deep.size() - 6) + "<controlfield tag=\"001\">1</controlfield>";
  for (int i = 0; i < 15; ++i) sixteen += "</x>";
  r.XmlRecordIn(sixteen + "</record>");
  EXPECT_EQ(r.XmlRecordInErrorText(), "");
  EXPECT_GT(r.FldCount(), 0);
  r.XmlRecordIn("<record/>");
  EXPECT_EQ(r.XmlRecordInErrorText(), "no leader element");
  r.XmlRecordIn(leader + "</record>");
  EXPECT_EQ(r.XmlRecordInErrorText(), "the record holds no field");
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

// A record that the exchange format cannot hold, in its number of fields,
// a field's length or its own length, is refused, not cut; one just within
// is read (in linear time: each field is placed last without a walk).
TEST(XmlRecordIn, ARecordTheExchangeFormatCannotHoldIsRefused) {
  const auto text = [](int fields, size_t octets = 1) {
    std::string t = "<record><leader>01234cam a2200301 i 4500</leader>";
    for (int i = 0; i < fields; ++i)
      t += "<datafield tag=\"" + std::to_string(500 + i % 400) + "\" ind1=\" \" ind2=\" \"><subfield code=\"a\">" +
           std::string(octets, 'n') + "</subfield></datafield>";
    return t + "</record>";
  };
  Utf8MarcRecordClass r;
  // 26 octets of leader and terminators, 18 for each field.
  r.XmlRecordIn(text(5554));
  EXPECT_EQ(r.XmlRecordInErrorText(), "");
  EXPECT_EQ(r.FldCount(), 5554);
  r.XmlRecordIn(text(5555));
  EXPECT_EQ(r.FldCount(), 0);
  EXPECT_EQ(r.XmlRecordInErrorText(), "the record is longer than the exchange format holds (99999 octets)");
  r.XmlRecordIn(text(9000));
  EXPECT_EQ(r.XmlRecordInErrorText(), "the record holds more fields than the exchange format can (9000)");
  // Indicators, delimiter, code and terminator: 5 octets besides the text.
  r.XmlRecordIn(text(1, 9994));
  EXPECT_EQ(r.XmlRecordInErrorText(), "");
  const std::string long_field = text(1, 9995);
  r.XmlRecordIn(long_field);
  EXPECT_EQ(r.XmlRecordInErrorText(), "the 500 field at byte " + std::to_string(long_field.find("<datafield")) +
                                          " is longer than the exchange format holds (9999 octets)");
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
  EXPECT_EQ(loaded.size(), 8u);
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
