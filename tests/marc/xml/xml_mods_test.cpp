// The MODS form's rules that the golden documents do not show: each case
// is a record of a few fields and the lines its MODS must (or must not)
// hold.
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

// A book's 008 with the characters from the given positions on replaced.
std::string F008(std::initializer_list<std::pair<size_t, std::string_view>> changes = {}) {
  // The base holds exactly 40 characters: date entered at 0 to 5, date type at 6, the two dates at
  // 7 to 14, place at 15 to 17, language at 35 to 37. The tables below count from this layout, so
  // a character added or lost here moves every later position.
  std::string f = "990315s1995    nyu           000 0 eng d";
  // Each change overwrites as many characters as its text has, so the length stays 40 and later
  // positions keep their meaning. For example {15, "xx "} turns "nyu" into "xx ", and {6, "m
  // 1999"} fills 6 to 14: type m, a blank first date and 1999 as the second. A text must end by
  // position 39, or the field grows.
  for (const auto& [position, text] : changes) f.replace(position, text.size(), text);
  // The tag and one blank take four characters of the result, which matters to a caller that cuts
  // it: substr(0, 28) keeps positions 0 to 23, and a character appended then lands on position 24.
  return "008 " + f;
}

// Rows are initialised by position, so one that needs a later member must also fill those before
// it: a row with its own leader writes {} when nothing has to be absent, and a row for another
// form spells out kBibLeader first.
struct Case {
  std::string_view name;
  std::vector<std::string> lines;  // the record's fields
  // Each text is looked for anywhere in the document and on its own, so two entries say nothing
  // about their order. A row that is about order, or about what stands directly next to what, puts
  // the whole run in one string, line breaks and tabs included.
  std::vector<std::string_view> present;
  // Short values are mostly written with their brackets, as ">B<", so that they match the whole
  // content of an element and not a letter in some tag or attribute.
  std::vector<std::string_view> absent = {};
  // Position 6 (type of record) and position 7 (bibliographic level) steer much of the output:
  // "00000nac" is text held as a collection, "00000njm" a musical recording. They also decide how
  // the 008 is read, so a row's 008 and leader have to fit each other.
  std::string_view leader = testing::kBibLeader;
  int form = 1;
};

// One record object serves all rows of a table, so each load has to replace the former record
// completely; something left over from one row would show up as a failure in a later one. Settings
// other than the leader and form cannot be given here, which is why some tests go on with an
// object of their own.
void CheckCases(const std::vector<Case>& cases) {
  Utf8MarcRecordClass r;
  for (const Case& c : cases) {
    // The trace lives until the end of the loop body, so a failure names its row and not just this
    // shared function.
    SCOPED_TRACE(c.name);
    r.MarcRecordIn(testing::PaddedRecord(c.lines, c.leader));
    const std::string mods = r.XMLRecordOut(c.form);
    // EXPECT and not ASSERT: one missing line does not hide the others, nor the rows that follow.
    for (const std::string_view line : c.present) EXPECT_THAT(mods, HasSubstr(std::string(line)));
    for (const std::string_view line : c.absent) EXPECT_THAT(mods, Not(HasSubstr(std::string(line))));
  }
}

// Which indicator holds the nonfiling count depends on the tag: the second in 245, the first in
// 740. The 740 row has a count of 4 and still expects "The other sea" whole, while a second
// indicator of 2 in 730 and 740 marks an analytic entry, which gives no titleInfo of these two
// types.
TEST(XmlMods, TitlesAndNames) {
  // The role rows fix an order of choice: $e first, then $4, then "Creator" for the main entry
  // fields 100 and 111. $8 never counts, and a meeting's $e belongs to its name. A $4 taken as the
  // role is also written as a namePart of type code. In the personal name row $b and $c are joined
  // to "II, King," and come after the date, although $d follows them in the record.
  CheckCases({
      {"blank nonfiling indicator", {"245 10 $aThe sea"}, {"<titleInfo><title>The sea</title></titleInfo>"}},
      {"740 keeps all its characters",
       {"245 14 $aThe sea", "740 4  $aThe other sea"},
       {"<titleInfo type=\"alternative\"><title>The other sea</title></titleInfo>"}},
      {"analytic 730 and 740 are no titles",
       {"245 10 $aT", "730 02 $aU", "740 02 $aV"},
       {},
       {"<titleInfo type=\"uniform\">", "<titleInfo type=\"alternative\">"}},
      {"246 second indicator 1 is a translation", {"246 11 $aT"}, {"<titleInfo type=\"translated\">"}},
      {"parts in field order",
       {"245 10 $aAtlas$nVol. 1.$pMaps.$nVol. 2."},
       {"<title>Atlas</title><partNumber>Vol. 1.</partNumber><partName>Maps.</partName>"
        "<partNumber>Vol. 2.</partNumber>"}},
      {"a TAB in the first $a labels the titleInfo",
       {"245 10 $aTitle\tMain title$bsub"},
       {"<titleInfo displayLabel=\"Main title\"><title>Title</title><subTitle>sub</subTitle></titleInfo>"}},
      {"700 with a title is no name", {"700 1  $aA$tT"}, {}, {"<name type=\"personal\"><namePart>A"}},
      {"711 is written as a corporate name", {"711 2  $aMeeting"}, {"<name type=\"corporate\"><namePart>Meeting"}},
      {"720 without a personal name has no type", {"720 2  $aSomeone"}, {"<name ><namePart>Someone</namePart></name>"}},
      {"a relator term is the role, escaped",
       {"700 1  $aA,$eeditor & translator$8x"},
       {"<role><roleTerm type=\"text\">editor &amp; translator</roleTerm></role><namePart>A,</namePart>"}},
      {"a relator code when there is no term", {"100 1  $aA,$4ill"},
       {"<role><roleTerm type=\"text\">ill</roleTerm></role><namePart>A,</namePart><namePart type=\"code\">ill"}},
      {"$8 is no role", {"100 1  $aA,$8Illustrator"}, {"<roleTerm type=\"text\">Creator</roleTerm>"}},
      {"a meeting's $e is a part of it, not its role",
       {"111 2  $aMeeting$eCommittee"},
       {"<name type=\"conference\"><role><roleTerm type=\"text\">Creator</roleTerm></role>"
        "<namePart>Meeting Committee</namePart></name>"}},
      {"personal name parts",
       {"100 0  $aJohn$bII,$cKing,$d1900-$ueast$9J2"},
       {"<namePart>John</namePart><namePart type=\"date\">1900-</namePart>"
        "<namePart type=\"termsOfAddress\">II, King,</namePart><namePart type=\"affiliation\">east</namePart>"
        "<displayForm>J2</displayForm>"}},
  });
}

// The 008 is read differently for each leader. Position 24 is nature of contents for a book, so
// "j" there must give no patent once the leader says serial; "ik" at 30 is literary text for
// music, and position 25 is the type of a map. Codes come out in the order of the term table: "bab
// " gives abstract before bibliography, with b written once, and "ik" gives humor before
// instruction. The 007s of a map are not merged in this way, so two equal ones give two terms.
TEST(XmlMods, ResourceTypeGenresAndOrigin) {
  // In the short 008 the field ends with the "b" at position 24, so that code is still read and
  // the biography code at 34 is not there to read. The row can ask for "bibliography" and forbid
  // "biography" together because the first does not contain the second. In the 260 row each $a
  // opens a group, and only the first $b of a group is used, so P2 is lost and place B follows the
  // dates of the first field.
  CheckCases({
      {"a collection of text", {"245 10 $aT"}, {"<typeOfResource collection=\"yes\">text</typeOfResource>"},
       {}, "00000nac a2200000 a 4500"},
      {"a manuscript", {"245 10 $aT"}, {"<typeOfResource manuscript=\"yes\">text</typeOfResource>"}, {},
       "00000ntm a2200000 a 4500"},
      {"a spoken recording", {"245 10 $aT"}, {"<typeOfResource>sound recording-nonmusical</typeOfResource>"}, {},
       "00000nim a2200000 a 4500"},
      {"a kit has no type", {"245 10 $aT"}, {}, {"<typeOfResource"}, "00000nom a2200000 a 4500"},
      {"book nature of contents in table order, each once",
       {F008({{24, "bab "}})},
       {"<genre authority=\"marcgt\">abstract or summary</genre>\r\n\t\t"
        "<genre authority=\"marcgt\">bibliography</genre>\r\n\t\t<originInfo>"}},
      {"book conference, festschrift, literary form, biography",
       {F008({{29, "11"}, {33, "pb"}})},
       {"conference publication</genre>\r\n\t\t<genre authority=\"marcgt\">festschrift</genre>\r\n\t\t"
        "<genre authority=\"marcgt\">poetry</genre>\r\n\t\t<genre authority=\"marcgt\">biography</genre>"}},
      {"a short 008 gives no term past its end", {F008().substr(0, 28) + "b"},
       {"bibliography"}, {"biography"}},
      {"a serial has no patents",
       {F008({{21, "p  j   "}})},
       {"<genre authority=\"marcgt\">periodical</genre>\r\n\t\t<originInfo>"}, {"patent"},
       "00000nas a2200000 a 4500"},
      {"music terms in table order",
       {F008({{30, "ik"}})},
       {"humor, satire</genre>\r\n\t\t<genre authority=\"marcgt\">instruction</genre>"}, {},
       "00000njm a2200000 a 4500"},
      {"a map of no stated type takes its 007s",
       {"007 aj canzn", "007 aj canzn", F008({{25, "z"}})},
       {"<genre authority=\"marcgt\">map</genre>\r\n\t\t<genre authority=\"marcgt\">map</genre>"}, {"atlas"},
       "00000nem a2200000 a 4500"},
      {"an atlas is one", {"007 aj canzn", F008({{25, "e"}})},
       {"<genre authority=\"marcgt\">atlas</genre>"}, {">map<"}, "00000nem a2200000 a 4500"},
      {"genre fields", {"655  4 $aMaps", "655  7 $aNovels", "655  7 $2lcgft"},
       {"<genre>Maps</genre>", "<genre>Novels</genre>"}, {"<genre authority"}},
      {"coded place, 044, 245 $f, in this order",
       {F008({{15, "xx "}}), "044    $anyu", "245 10 $aT$f1900-1950"},
       {"<originInfo>\r\n\t\t\t<place><placeTerm type=\"code\" authority=\"marccountry\">xx </placeTerm></place>\r\n"
        "\t\t\t<place><placeTerm type=\"text\" authority=\"marccountry\">nyu</placeTerm></place>\r\n"
        "\t\t\t<dateIssued>1900-1950</dateIssued>"}},
      {"no 008: an empty coded place", {"245 10 $aT"},
       {"<place><placeTerm type=\"code\" authority=\"marccountry\"></placeTerm></place>"}},
      {"fill characters give no coded place", {F008({{15, "|||"}})}, {},
       {"type=\"code\" authority=\"marccountry\""}},
      {"two 260 groups, the first of each subfield",
       {"260    $aA :$bP1,$bP2,$c1990$g1989", "260    $aB"},
       {"<publisher>P1,</publisher>\r\n\t\t\t<dateIssued>1990</dateIssued>\r\n\t\t\t<dateCreated>1989</dateCreated>"
        "\r\n\t\t\t<place><placeTerm type=\"text\" authority=\"marccountry\">B</placeTerm></place>"},
       {"P2"}},
      {"dates of a range, and the key date of form 5 on the second",
       {F008({{6, "m    1999"}})},
       {"<dateIssued keyDate=\"yes\" encoding=\"marc\" point=\"end\">1999</dateIssued>"},
       {"point=\"start\""}, testing::kBibLeader, 5},
      {"copyright date", {F008({{6, "t19901989"}})},
       {"<dateIssued encoding=\"marc\">1990</dateIssued>\r\n\t\t\t<copyrightDate>1989</copyrightDate>"}},
      {"no dates of unknown type", {F008({{6, "|"}})}, {}, {"<dateIssued"}},
      {"dates captured and valid",
       {"033 0  $a1990$a1991", "046    $b1800$d1850$j2000$m1900$n1950"},
       {"<dateCaptured encoding=\"iso8601\" point=\"start\">1990</dateCaptured>\r\n",
        "<dateIssued encoding=\"marc\" point=\"start\">1800</dateIssued>",
        "<dateIssued encoding=\"marc\" point=\"end\">1850</dateIssued>", "<dateModified>2000</dateModified>",
        "<dateValid point=\"start\">1900</dateValid>", "<dateValid point=\"end\">1950</dateValid>"},
       {"point=\"end\">1991"}},
      {"a frequency of $b alone", {"310    $b1990-"}, {"<frequency>1990-</frequency>"}},
      {"the least origin information",
       {F008({{6, "n"}, {15, "   "}})},
       {"<originInfo>\r\n\t\t\t<issuance>monographic</issuance>\r\n\t\t</originInfo>"}},
  });
}

// An 041 text is cut into codes of three: "engfr" gives "eng" and drops the rest, "fr". A text
// that is short from its start is kept, as $d with "ge" shows. Without a usable 041 the 008 does
// not always step in: a $2 that names another list leaves the record with no language element at
// all, even though its 008 says eng.
TEST(XmlMods, LanguagePhysicalDescriptionAndNotes) {
  // Rows that use the same 008 under different leaders show that the leader is looked at first:
  // "a" at position 22 is preschool for music and nothing for a serial. Absence is sometimes
  // checked by a fragment: "marcform" appears in no other element these rows expect, and "<note"
  // also covers notes that would carry a type or a link.
  CheckCases({
      {"codes run together, a short piece dropped",
       {"041 0  $aengfr$dge"},
       {"iso639-2b\">eng</languageTerm>", "iso639-2b\">ge</languageTerm>"}, {">fr<"}},
      {"a list other than rfc3066 gives no language",
       {F008(), "041 07 $aen$2iso639-1"}, {}, {"<language>"}},
      {"rfc3066", {"041 07 $aen-$2rfc3066"}, {"<languageTerm type=\"code\" authority=\"rfc3066\">en-</languageTerm>"}},
      {"no 008 and no 041: an empty language", {"245 10 $aT"},
       {"<language><languageTerm type=\"code\" authority=\"iso639-2b\"></languageTerm></language>"}},
      {"printed music is print", {F008()},
       {"<form authority=\"marcform\">print</form>"}, {}, "00000ncm a2200000 a 4500"},
      {"a recording is no form of item", {F008()}, {}, {"marcform"},
       "00000njm a2200000 a 4500"},
      {"a computer file is electronic", {"245 10 $aT"}, {"<form authority=\"marcform\">electronic</form>"}, {},
       "00000nmm a2200000 a 4500"},
      {"large print is no form", {F008({{23, "d"}})}, {}, {"marcform"}},
      {"a serial with nothing to describe", {"245 10 $aT"}, {}, {"<physicalDescription>"},
       "00000nas a2200000 a 4500"},
      {"reformatting quality", {"007 cr bn ---aaaap"}, {"<reformattingQuality>preservation</reformattingQuality>"}},
      {"a 300 $n without a part after //", {"300    $a1 v.$nword//"}, {}, {"<note type="}},
      {"a 300 of $3 alone has no extent", {"300    $3v. 1"}, {}, {"<extent>"}},
      {"a 505 with a link", {"505 0  $aA -- B$uhttp://x/?a&b"},
       {"<tableOfContents xlink:simplelink=\"http://x/?a&amp;b\">A -- B</tableOfContents>"}},
      {"target audience of music", {F008({{22, "a"}})},
       {"<targetAudience authority=\"marctarget\">preschool</targetAudience>"}, {}, "00000ncm a2200000 a 4500"},
      {"a serial's audience is not coded", {F008({{22, "a"}})}, {}, {"marctarget"},
       "00000nas a2200000 a 4500"},
      {"a note with a link", {"533    $aMicrofilm.$uhttp://x"},
       {"<note xlink:simpleLink=\"http://x\">Microfilm.</note>"}},
      {"fields that give no note",
       {"506    $aA", "510    $aB", "539    $aC", "540    $aD"}, {}, {"<note"}},
      {"form 5 leaves out other available forms",
       {"530    $aAlso available as microfilm."}, {}, {"Also available"}, testing::kBibLeader, 5},
      {"a statement of responsibility with a label",
       {"245 10 $aT$cby me\tResponsibility"},
       {"<note type=\"statement of responsibility\" displayLabel=\"Responsibility\">by me</note>"}},
  });
}

// An authority comes from the second indicator (0 is lcsh) or, with 7, from $2. When neither names
// one the subject is still written, only without the attribute. A classification works the other
// way round: an 084 or 086 with no known source is dropped, as "None" and "W" are.
TEST(XmlMods, SubjectsAndClassification) {
  // Several values of one kind are treated in two ways. The two $4 of a 600 share one roleTerm,
  // "aut ill", while each $b of an 045 gets a temporal element of its own and keeps its leading
  // "d".
  CheckCases({
      {"no authority from indicator 4 or a 7 without $2",
       {"650  4 $aA", "650  7 $aB"}, {"<subject><topic>A</topic></subject>", "<subject><topic>B</topic></subject>"}},
      {"a 653's $x gives nothing", {"653    $aA$xB"}, {"<subject><topic>A</topic></subject>"}, {">B<"}},
      {"genre, occupation and local fields give no subject", {"655  0 $aA", "690    $aB", "656  7 $aC$2lcsh"},
       {"<subject><occupation>C</occupation></subject>"}, {"<subject authority=\"lcsh\"><topic>A", ">B<"}},
      {"a 600 of subdivisions alone", {"600 10 $xHistory"}, {"<subject authority=\"lcsh\"><topic>History</topic></subject>"}},
      {"a 600's relator codes joined", {"600 10 $aA$4aut$4ill"},
       {"<name type=\"personal\"><namePart>A</namePart><role><roleTerm type=\"code\">aut ill</roleTerm></role></name>"}},
      {"a 630 with a part and a subdivision", {"630 00 $aT$pP$xX"},
       {"<titleInfo><title>T</title><partName>P</partName></titleInfo><topic>X</topic>"}},
      {"045 of one date, and of several", {"045 1  $bd1990$bd1991"},
       {"<temporal encoding=\"iso8601\">d1990</temporal>", "<temporal encoding=\"iso8601\">d1991</temporal>"}},
      {"classification by source", {"084    $aX1$2abc", "084    $aNone", "086 1  $aCA1", "086    $aZ$bB$2xyz", "086    $aW",
                                    "082 04 $a823", "090    $aLocal"},
       {"<classification authority=\"abc\">X1</classification>",
        "<classification authority=\"candocs\">CA1</classification>",
        "<classification authority=\"xyz\">Z</classification>", "<classification authority=\"ddc\">823</classification>"},
       {"None", ">W<", "Local"}},
  });
}

// Indicators decide whether a field gives an item and of which type: a 490 with first indicator 1
// gives none, and a 711 with second indicator 2 is a constituent. The title is written before the
// name even where $a stands before $t in the field. A label may come from $3, which goes before
// $i, while text after a TAB in a host's title is cut off and not used as a label.
TEST(XmlMods, RelatedItems) {
  // In the texts a subfield code is the one character after the dollar sign, so "$912345" is
  // subfield 9 with "12345". Having no prefix, it gets type unknown, whereas "doi:10.1000/182"
  // gives its prefix as the type and the rest as the value.
  CheckCases({
      {"a series statement of two numbers", {"490 0  $aSeries ;$v3$v4"},
       {"<relatedItem><titleInfo><title>Series ;</title><partNumber>3 4</partNumber></titleInfo></relatedItem>"}},
      {"a traced series statement", {"490 1  $aSeries"}, {}, {"<relatedItem"}},
      {"a 440 beginning with no $a", {"440  0 $6880-01$aSeries"},
       {"<relatedItem type=\"series\"><titleInfo></titleInfo></relatedItem>"}},
      {"an original version", {"534    $tOrig.$cPub.$x1234-5679"},
       {"<relatedItem type=\"original\"><title>Orig.</title><originInfo><publisher>Pub.</publisher></originInfo>"
        "<identifier type=\"issn\">1234-5679</identifier></relatedItem>"}},
      {"an analytic uniform title", {"730 02 $aT.$pPart$hxx"},
       {"<relatedItem type=\"constituent\"><title>T.</title><partNumber>Part</partNumber>"
        "<physicalDescription><form>xx</form></physicalDescription></relatedItem>"}},
      {"an analytic title", {"740 02 $aT."}, {"<relatedItem type=\"constituent\"><titleInfo><title>T.</title></titleInfo>"}},
      {"a meeting's name/title has no role", {"711 2  $aM$tT"},
       {"<relatedItem type=\"constituent\"><titleInfo><title>T</title></titleInfo>\r\n\t\t<name type=\"conference\" "
        "authority=\"naf\"><namePart>M</namePart></name></relatedItem>"}},
      {"a series by name", {"810 2  $aBody.$tSeries ;$vv. 1$4aut"},
       {"<relatedItem type=\"series\"><titleInfo><title>Series ;</title><partNumber>v. 1</partNumber></titleInfo>"
        "\r\n\t\t<name type=\"corporate\" authority=\"naf\"><role><roleTerm type=\"text\">aut</roleTerm></role>"}},
      {"an 830 without a number", {"830  0 $aSeries."},
       {"<relatedItem type=\"series\"><titleInfo><title>Series.</title></titleInfo></relatedItem>"}},
      {"a host with $3 and $i labelled by $3", {"773 0  $3v. 1$iIn:$tJ"}, {"<relatedItem type=\"host\" displayLabel=\"v. 1\">"}},
      {"a host's title with a TAB and no label", {"773 0  $tJournal\tLabel"},
       {"<relatedItem type=\"host\"><titleInfo><title>Journal</title></titleInfo>"}, {"displayLabel"}},
      {"a host's identifiers", {"773 0  $tJ$9doi:10.1000/182", "773 0  $tK$912345"},
       {"<identifier type=\"doi\">10.1000/182</identifier>", "<identifier type=\"unknown\">12345</identifier>"}},
      {"a host's numbering without colons", {"773 0  $tJ$q12"}, {"<part><detail level=\"1\"><number>12</number></detail></part>"}},
      {"linking entries without a type", {"765 0  $tT", "761 0  $tU", "820 0  $aV"},
       {"<relatedItem><titleInfo><title>T</title></titleInfo></relatedItem>"}, {">U<", ">V<"}},
      {"a linking entry's name", {"776 08 $aAuthor$tT"},
       {"<relatedItem type=\"otherFormat\"><name><namePart>Author</namePart><role><roleTerm type=\"text\">creator"
        "</roleTerm></role></name><titleInfo><title>T</title></titleInfo></relatedItem>"}},
      {"a series entry's identifier", {"760 0  $tS$o123"}, {"<identifier>123</identifier>"}},
  });
  // The institution's own record number.
  Utf8MarcRecordClass r;
  // The library's own code decides that a $w number is local, so it has to be set before the
  // document is made. The number keeps its "(PEL)" in the output.
  r.Nuc("PEL");
  r.MarcRecordIn(testing::PaddedRecord({"776 08 $w(PEL)999"}, testing::kBibLeader));
  // With no $t the titleInfo is still written, empty, ahead of the identifier.
  EXPECT_THAT(r.XMLRecordOut(1), HasSubstr("<relatedItem type=\"otherFormat\"><titleInfo></titleInfo>"
                                           "<identifier type=\"local\">(PEL)999</identifier></relatedItem>"));
}

// Identifiers follow the order of the fields in the record and not their tags: the 022 placed
// first stays before the 010. The blanks around " 123 " are kept as well. The first indicator of
// 024 and 028 picks the type, and a value it has no type for gives nothing, even when a $2 names
// the source, as with doi.
TEST(XmlMods, IdentifiersLocationAndRecordInformation) {
  // In the 856 row of form 5 being first is not enough: the first field has no address, and the
  // second does not inherit the primary mark from it. The recordInfo row holds the element from
  // start to end, so it also shows that a 003 alone gives no record identifier.
  CheckCases({
      {"standard numbers in record order", {"022    $a1234-5679", "010    $a 123 ", "020    $a0306406152"},
       {"<identifier type=\"issn\">1234-5679</identifier>\r\n\t\t<identifier type=\"lccn\"> 123 </identifier>\r\n"
        "\t\t<identifier type=\"isbn\">0306406152</identifier>"}},
      {"024 and 028 by first indicator",
       {"024 0  $aISRC1$zBAD", "024 2  $aM1", "024 7  $aX$2doi", "024 4  $aS1$bS2$zS3", "028 5  $aN", "028 0  $aI"},
       {"<identifier type=\"isrc\">ISRC1</identifier>", "<identifier type=\"ismn\">M1</identifier>",
        "<identifier type=\"sici\">S1 S2</identifier>", "<identifier type=\"sici\" invalid=\"yes\">S3</identifier>",
        "<identifier type=\"issue number\">I</identifier>"},
       {">BAD<", ">X<", ">N<"}},
      {"a handle's prefix goes", {"856 4  $uhdl:2027/abc", "856 4  $uurn:doi:10.1/x", "856 4  $uhttp://x"},
       {"<identifier type=\"hdl\">2027/abc</identifier>", "<identifier type=\"doi\">10.1/x</identifier>"},
       {"<identifier type=\"hdl\">http"}},
      {"two 852: the first", {"852    $aA", "852    $aB"}, {"<location><physicalLocation>A</physicalLocation></location>"},
       {">B<"}},
      {"form 5's first 856 is primary only with an address",
       {"856 4  $3no address", "856 4  $uhttp://x"}, {"<location><url>http://x</url></location>"}, {"usage"},
       testing::kBibLeader, 5},
      {"no 040, no 008, a 003 without 001",
       {"003 DLC", "245 10 $aT"},
       {"<recordInfo>\r\n\t\t\t<recordCreationDate encoding=\"marc\"></recordCreationDate>\r\n\t\t</recordInfo>"}},
      {"an 040 language in form 5", {"040    $aX$bfre"},
       {"<languageTerm authority=\"iso639-2b\">fre</languageTerm>"}, {">eng<"}, testing::kBibLeader, 5},
  });
  // A separate object, since the handle prefix is a setting of the record object and the one in
  // CheckCases is out of reach.
  Utf8MarcRecordClass r;
  r.ModsHandleUrlPrefix("http://hdl.handle.net/2027/pel.");
  // Here "$94711" is subfield 9 with the number 4711.
  r.MarcRecordIn(testing::PaddedRecord({"856 4  $94711"}, testing::kBibLeader));
  // One $9 gives two identifiers in this order: the bare number, then the prefix with the number
  // put directly after it. Nothing is added between them, so the prefix has to bring its own final
  // dot.
  EXPECT_THAT(r.XMLRecordOut(1), HasSubstr("<identifier displayLabel=\"Object ID\" type=\"local\">4711</identifier>\r\n"
                                           "\t\t<identifier displayLabel=\"Handle\" type=\"hdl\">"
                                           "http://hdl.handle.net/2027/pel.4711</identifier>"));
}

TEST(XmlMods, NameMembersWorkOnTheCurrentField) {
  Utf8MarcRecordClass r;
  r.MarcRecordIn(testing::PaddedRecord({"110 2  $aBody$bUnit$cPlace$e(Firm)$4pbl"}, testing::kBibLeader));
  // The corporate name member takes its parts from the field under the cursor, so a wrong position
  // would give another field's name. ASSERT stops the test in that case.
  ASSERT_TRUE(r.FldFindFirst("110"));
  // The "x" shows that the members append to the string they are given and do not clear it.
  std::string out = "x";
  // "|" takes the place of the line break and tabs a document has between elements, which makes
  // visible where the separator goes: once, before the name. The last argument is a complete
  // attribute, not just the value. The role handed in is the one used, and $e and $4 become name
  // parts.
  r.XmlModsAssembleNameCorporate(out, "Role", "corporate", "|", "authority=\"local\"");
  EXPECT_EQ(out, "x|<name type=\"corporate\" authority=\"local\"><role><roleTerm type=\"text\">Role</roleTerm></role>"
                 "<namePart>Body</namePart><namePart>Unit</namePart><namePart>Place</namePart>"
                 "<namePart>(Firm)</namePart><namePart type=\"code\">pbl</namePart></name>");
  out = "x";
  // With no name parts nothing is appended, not even the separator, although a type and a role are
  // given. A caller need not test for an empty name first.
  r.XmlModsAssembleNameGeneric(out, "", "personal", "Role", "|", "");
  EXPECT_EQ(out, "x");
  // Empty type and role leave out their attribute and element. Unlike the corporate member, this
  // one takes the bare authority value, "naf", and writes the attribute around it.
  r.XmlModsAssembleNameGeneric(out, "<namePart>N</namePart>", "", "", "|", "naf");
  EXPECT_EQ(out, "x|<name authority=\"naf\"><namePart>N</namePart></name>");
}

}  // namespace
}  // namespace quillmend::marc
