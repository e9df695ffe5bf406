// The Dublin Core forms' rules that the golden documents do not show.
#include <string>
#include <string_view>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "marc/utf8_marc_record.h"
#include "../record_test_util.h"
#include "xml_test_util.h"

namespace quillmend::marc {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// Loads the lines as one record under the given leader and returns it in the asked form: 2 is
// Dublin Core in RDF, 4 is the OAI kind.
std::string Dc(std::vector<std::string> lines, int form, std::string_view leader = testing::kBibLeader) {
  Utf8MarcRecordClass r;
  r.MarcRecordIn(testing::PaddedRecord(lines, leader));
  return r.XMLRecordOut(form);
}

// Date and language are written as empty elements when the record has neither, while the title is
// left out altogether. The long substrings also pin the order of the elements and their CRLF line
// ends.
TEST(XmlDublinCore, ARecordOfNoTitleStillEndsWithItsLanguage) {
  const std::string rdf = Dc({"001 1", "500    $aNote"}, 2);
  EXPECT_THAT(rdf, Not(HasSubstr("dc:title")));
  EXPECT_THAT(rdf, HasSubstr("\r\n<dc:date></dc:date>\r\n<dc:type>Text data</dc:type>\r\n"
                             "<dc:language></dc:language>\r\n</rdf:Description>\r\n</rdf:RDF>"));
  EXPECT_THAT(Dc({"001 1"}, 4), HasSubstr("<dc:identifier>1</dc:identifier>\r\n<dc:date></dc:date>\r\n"
                                         "<dc:type>Text data</dc:type>\r\n<dc:language></dc:language>\r\n</oai_dc:dc>"));
}

// A remainder shorter than three gives an empty element: "engfr" yields "eng" and then "". A value
// that is short from the start is kept, so "en" comes out whole.
TEST(XmlDublinCore, LanguageCodesAreCutIntoThrees) {
  EXPECT_THAT(Dc({"041 0  $aengfre"}, 4), HasSubstr("<dc:language>eng</dc:language>\r\n<dc:language>fre</dc:language>"));
  const std::string five = Dc({"041 0  $aengfr"}, 4);
  EXPECT_THAT(five, HasSubstr("<dc:language>eng</dc:language>\r\n<dc:language></dc:language>"));
  EXPECT_THAT(Dc({"041 0  $aen"}, 4), HasSubstr("<dc:language>en</dc:language>"));
}

// Words after the number are dropped, as with "(pbk.)" and "paper". In the last row a blank stands
// before the "x", and no identifier is written.
TEST(XmlDublinCore, IsbnsComeFromTheComparisonForm) {
  struct Case {
    std::string_view isbn;
    std::string_view expected;  // "" for none
  };
  const Case cases[] = {
      {"0306406152", "URN:ISBN:0306406152"},
      {"9780306406157", "URN:ISBN:9780306406157"},
      {"0306406152 (pbk.)", "URN:ISBN:0306406152"},
      {"9780306406157 paper", "URN:ISBN:9780306406157"},
      {"030640615 x", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.isbn);
    const std::string oai = Dc({"020    $a" + std::string(c.isbn)}, 4);
    if (c.expected.empty()) {
      EXPECT_THAT(oai, Not(HasSubstr("URN:ISBN")));
    } else {
      EXPECT_THAT(oai, HasSubstr("<dc:identifier>" + std::string(c.expected) + "</dc:identifier>"));
    }
    // The RDF form leaves ISBNs out, whatever the row expects of form 4.
    EXPECT_THAT(Dc({"020    $a" + std::string(c.isbn)}, 2), Not(HasSubstr("URN:ISBN")));
  }
}

// Form 2 gives the first 260 date as written, "1995.", and right after it the 1995 of the 008.
// Form 4 goes straight from the 260 date to the type, so the 008 adds nothing there, and the
// second 260 is not used.
TEST(XmlDublinCore, DatesOfThe260AndThe008) {
  const std::vector<std::string> record = {"008 990315s1995    nyu           000 0 eng d", "260    $aA$c1995.",
                                           "260    $aB$c2000."};
  EXPECT_THAT(Dc(record, 2), HasSubstr("<dc:date>1995.</dc:date>\r\n<dc:date>1995</dc:date>"));
  EXPECT_THAT(Dc(record, 4), HasSubstr("<dc:date>1995.</dc:date>\r\n<dc:type>"));
  EXPECT_THAT(Dc(record, 4), Not(HasSubstr("2000")));
}

// The type follows leader positions 6 and 7, counted from 0: "ms" gives collection in place of
// "Text data", and "km" gives image.
TEST(XmlDublinCore, TypesFromTheLeader) {
  EXPECT_THAT(Dc({"245 10 $aT"}, 4, "00000nms a2200000 a 4500"),
              HasSubstr("\r\n<dc:type>collection</dc:type>"));
  EXPECT_THAT(Dc({"245 10 $aT"}, 4, "00000nms a2200000 a 4500"), Not(HasSubstr("Text data")));
  EXPECT_THAT(Dc({"245 10 $aT"}, 4, "00000nkm a2200000 a 4500"), HasSubstr("<dc:type>image</dc:type>"));
}

// The dashes depend on the tag: the 600 joins its parts with " -- ", the 630 has no blank before
// them, hence "T-- P". Form 2 wraps the same heading in a qualifier and a value.
TEST(XmlDublinCore, SubjectSeparatorsAndSchemes) {
  const std::vector<std::string> record = {"600 10 $aA$vB$xC", "630 00 $aT$zP", "653    $aLocal"};
  EXPECT_THAT(Dc(record, 4), HasSubstr("<dc:subject>A -- B -- C</dc:subject>\r\n<dc:subject>T-- P</dc:subject>"));
  EXPECT_THAT(Dc(record, 2), HasSubstr("<dcq:subjectQualifier>namePersonal</dcq:subjectQualifier><rdf:value>A -- B -- C"));
  EXPECT_THAT(Dc(record, 4), Not(HasSubstr("Local")));
}

// Form 4 writes the 540 text twice, as rights and then as a description; form 2 writes it in
// neither place. A 546 with only $b still gives a language.
TEST(XmlDublinCore, RightsAreDescriptionsOnlyInRdf) {
  EXPECT_THAT(Dc({"540    $aFree."}, 4), HasSubstr("<dc:rights>Free.</dc:rights>\r\n<dc:description>Free.</dc:description>"));
  EXPECT_THAT(Dc({"540    $aFree."}, 2), Not(HasSubstr("Free.")));
  EXPECT_THAT(Dc({"546    $bLatin script"}, 4), HasSubstr("<dc:language>Latin script</dc:language>"));
}

// The 533 goes before the 300: its $d gives the date and its $e the format, with "&" escaped.
TEST(XmlDublinCore, FormatsPreferTheReproduction) {
  EXPECT_THAT(Dc({"300    $a1 v.", "533    $aMicrofilm.$eImage & text$d1990."}, 4),
              HasSubstr("<dc:date>1990.</dc:date>"));
  EXPECT_THAT(Dc({"300    $a1 v.", "533    $aMicrofilm.$eImage & text"}, 4),
              HasSubstr("<dc:format>Image &amp; text</dc:format>"));
  // An empty $e does not count as a format, so the 300 is used again.
  EXPECT_THAT(Dc({"300    $a1 v.", "533    $aMicrofilm.$e"}, 4), HasSubstr("<dc:format>1 v.</dc:format>"));
  EXPECT_THAT(Dc({"340    $apaper", "786 0  $oOrig$tSource"}, 4),
              HasSubstr("<dc:format>paper</dc:format>\r\n<dc:source>Orig Source</dc:source>"));
}

}  // namespace
}  // namespace quillmend::marc
