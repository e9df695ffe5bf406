// The MADS form's rules that the golden document does not show.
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

// Leader/06 is z, which marks an authority record, and leader/09 is a, so the field texts are read
// as UTF-8.
constexpr std::string_view kAuthorityLeader = "00000nz  a2200000n  4500";

// Each call loads into a fresh object, so no test sees the fields of another. The argument 1 to
// XMLRecordOut selects the MADS form.
std::string Mads(std::vector<std::string> lines) {
  Utf8MarcRecordClass r;
  r.MarcRecordIn(testing::PaddedRecord(lines, kAuthorityLeader));
  return r.XMLRecordOut(1);
}

// The 180 is a heading, yet it yields no authority block. The 450 still becomes a variant, with
// the type "other", while the 480 leaves nothing in the output.
TEST(XmlMads, AHeadingOfNoKnownTagHasNoAuthorityBlock) {
  const std::string mads = Mads({"180    $xHistory", "450  0 $aAnnals", "480    $xChronicles"});
  EXPECT_THAT(mads, Not(HasSubstr("<authority>")));
  EXPECT_THAT(mads, HasSubstr("<variant type=\"other\">\r\n<topic>Annals</topic>\r\n\t\t</variant>"));
  EXPECT_THAT(mads, Not(HasSubstr("Chronicles")));
}

// The field has $x before $v, but the genre from $v is expected before the topic from $x. Only the
// main heading carries the scheme, lcsh, which comes from the "a" at 008/11.
TEST(XmlMads, SubdivisionsComeInTheOrderOfTheirCodes) {
  EXPECT_THAT(Mads({"008 950101n| azannaabn          |a aaa      ", "150  0 $aCats$xBehavior$vJuvenile"}),
              HasSubstr("<authority>\r\n<topic authority=\"lcsh\">Cats</topic><genre>Juvenile</genre>"
                        "<topic>Behavior</topic>\r\n\t\t</authority>"));
}

TEST(XmlMads, NamePartsByIndicatorAndTag) {
  // First indicator 3 types the name part as "family", while the name itself stays "personal".
  EXPECT_THAT(Mads({"100 3  $aSmith$d1900-"}), HasSubstr("<name type=\"personal\"><namePart type=\"family\">Smith"
                                                         "</namePart><namePart type=\"date\">1900-</namePart></name>"));
  // A 110's $n is in its name and a part of it.
  EXPECT_THAT(Mads({"110 2  $aBody$bUnit$n2"}),
              HasSubstr("<name type=\"corporate\"><namePart>Body</namePart><namePart>Unit</namePart>"
                        "<namePart>2</namePart></name><titleInfo><partNumber>2</partNumber></titleInfo>"));
}

// $p and $l share one partName, joined by a space: "Genesis." and "Latin" give "Genesis. Latin".
TEST(XmlMads, ATitleAndItsPartsAreOneTitleInfo) {
  EXPECT_THAT(Mads({"008 950101n| azannaabn          |a aaa      ", "130  0 $aBible.$pGenesis.$lLatin"}),
              HasSubstr("<authority>\r\n<titleInfo authority=\"lcsh\"><title>Bible.</title>"
                        "<partName>Genesis. Latin</partName></titleInfo>\r\n\t\t</authority>"));
}

TEST(XmlMads, RelationsFromTheTracingControl) {
  // The first character of $w picks the type: an empty $w gives "equivalent", h gives "narrower",
  // and z falls to "other".
  const std::string mads = Mads({"100 1  $aA", "500 1  $w$aB", "500 1  $wh$aC", "500 1  $wz$aD"});
  EXPECT_THAT(mads, HasSubstr("<related type=\"equivalent\">\r\n<name type=\"personal\"><namePart>B"));
  EXPECT_THAT(mads, HasSubstr("<related type=\"narrower\">\r\n<name type=\"personal\"><namePart>C"));
  EXPECT_THAT(mads, HasSubstr("<related type=\"other\">\r\n<name type=\"personal\"><namePart>D"));
}

TEST(XmlMads, SchemesOfLinkedHeadings) {
  // The 700 has second indicator 7 but no $2 to name its scheme. In the 751, second indicator 5
  // stands for csh.
  const std::string mads = Mads({"100 1  $aA", "700 17 $aB", "748 00 $aC", "788 00 $aD", "751  5 $aE"});
  EXPECT_THAT(mads, Not(HasSubstr(">B<")));
  EXPECT_THAT(mads, Not(HasSubstr(">C<")));
  EXPECT_THAT(mads, Not(HasSubstr(">D<")));
  // Without a relation type the start tag keeps its space, so the exact text is "<related >".
  EXPECT_THAT(mads, HasSubstr("<related >\r\n<geographic authority=\"csh\">E</geographic>\r\n\t\t</related>"));
}

TEST(XmlMads, TheNameAuthorityFileHeading) {
  EXPECT_THAT(Mads({"008 950101n| azannaabn          |a aaa      ", "151  0 $aParis$zFrance"}),
              HasSubstr("<geographic authority=\"naf\">Paris</geographic><geographic>France</geographic>"));
  // The same 008 and 151 as above, with $x added: the topical subdivision turns the scheme from
  // naf to lcsh.
  EXPECT_THAT(Mads({"008 950101n| azannaabn          |a aaa      ", "151  0 $aParis$zFrance$xHistory"}),
              HasSubstr("<geographic authority=\"lcsh\">Paris</geographic>"));
  // No scheme from 008/11: the 040 $f.
  EXPECT_THAT(Mads({"008 950101n| aznnnaabn          |a aaa      ", "040    $aX$fgnd", "150  7 $aCats"}),
              HasSubstr("<topic authority=\"gnd\">Cats</topic>"));
}

TEST(XmlMads, IdentifiersAndRecordInformation) {
  // A $z alone in the 010 gives no identifier, and neither does this single 035.
  EXPECT_THAT(Mads({"010    $zn 1", "035    $a(DNLM)123"}), Not(HasSubstr("<identifier")));
  // Here the same (DNLM)123 follows another 035 and is written. The 001 is found although it is
  // listed last, and with no 008 the creation date is empty.
  const std::string mads = Mads({"035    $a(OCoLC)1", "035    $a(DNLM)123", "035    $a(DNLM)456", "020    $a0306406152",
                                 "001 77"});
  EXPECT_THAT(mads, HasSubstr("\r\n\t\t\t<identifier type=\"dnlm\">(DNLM)123</identifier>\r\n"
                              "\t\t\t<identifier type=\"isbn\">0306406152</identifier>"));
  // Of two DNLM numbers only the first is written.
  EXPECT_THAT(mads, Not(HasSubstr("456")));
  // No 040: the creation date comes first, unindented.
  EXPECT_THAT(mads, HasSubstr("<recordInfo>\r\n<recordCreationDate encoding=\"marc\"></recordCreationDate>\r\n"
                              "\t\t\t<recordIdentifier>77</recordIdentifier>\r\n\t\t</recordInfo>"));
}

}  // namespace
}  // namespace quillmend::marc
