/*
 * Calls the coded-subfield, coded-field, reproduction-data and subfield $h checks directly and
 * compares their messages word for word. A test writes its configuration files, loads a small
 * record with C::Load, then hands a check the tag, the subfield code, its data and the text of the
 * whole field. The code tables come from codes.cfg and gacs.cfg, while the permitted 008 and
 * leader values are added to the tag table by hand. Messages gather on the validator, so a loop
 * that stays on one record has to clear them between cases.
 */
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "validation/field_checks_test_util.h"

namespace quillmend::validation {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using check_testing::BuildRecord;
using check_testing::Changes;
using check_testing::Dollars;
using check_testing::Errors;
using check_testing::Validator;
using C = OrvikFieldCheckAccess;
using R = OrvikRuleAccess;

// Under CodesForCodedSubfields the key is a code and the value lists the places where it may
// stand: abc passes in 650 $a but is undefined in 651 $a. A final ^ makes the code obsolete at
// that place, and blanks in a term are written as underscores. In the sections for $w and $7 the
// key is a byte position counted from 0, and the value holds the letters allowed there.
const std::string kCodes =
    "[CodesForCodedSubfields]\n"
    "abc=B650/a\n"
    "old=B650/a^\n"
    "author=B100/e B700/e A100/e\n"
    "ka=B048/b\n"
    "contains_blanks=B630/i\n"
    "[Authority4xxW]\n0=abcdginr\n1=abcdn\n2=abcn\n3=abcdn\n"
    "[Authority7xxW]\n0=abcdefghijklmnop\n"
    "[Bibliographic7xx7]\n0=cmpu\n";

// The 001 and 008 go in front of the caller's lines, which therefore start at a later tag. Passing
// another leader changes the kind of record, as the serial case of the reproduction data does.
std::string Book(std::vector<std::string> lines, std::string_view leader = marc::testing::kBibLeader) {
  lines.insert(lines.begin(), {"001 7", "008 " + std::string(check_testing::kBook008)});
  return BuildRecord(lines, leader);
}

// GoogleTest builds a new fixture for each test, so the validator, its settings and the codes it
// has already looked up do not carry over from one test to the next.
class CodedChecks : public ::testing::Test {
 protected:
  // The file has to be in place before the first check, because a value that was looked up once is
  // not looked up again.
  void SetUp() override { v.Write("codes.cfg", kCodes); }
  // Clearing first means that the returned messages come from this call alone. The data is passed
  // twice, as the bare value and inside a field text built around it, since the check takes both.
  // The check's return value is tested here too: it is 0 unless the caller says otherwise, as for
  // "abc.", which is accepted without its full stop and gives 1.
  std::vector<std::string> Subfield(std::string_view tag, std::string_view code, std::string_view data,
                                    std::int16_t expected_result = 0) {
    R::ClearMessages(*v);
    EXPECT_EQ(C::CodedSubfield(*v, tag, code, data, Dollars("$" + std::string(code) + std::string(data))),
              expected_result);
    return Errors(*v);
  }
  Validator v;
};

// The steps share one validator on purpose, because the answers depend on what was looked up
// before. The first "xyz." is quoted without its stop and the second with it, so these two calls
// cannot be swapped or merged.
TEST_F(CodedChecks, CodedSubfieldsAndTheirFullStops) {
  C::Load(*v, Book({"245 10 $aT"}));
  EXPECT_THAT(Subfield("650", "a", "abc"), IsEmpty());
  EXPECT_THAT(Subfield("650", "a", "abc.", 1), IsEmpty());
  EXPECT_THAT(Subfield("651", "a", "abc"), ElementsAre("-17 651 0/0 5:9 Code (abc) in subfield $a of 651 field not defined"));
  EXPECT_THAT(Subfield("650", "a", "old"), ElementsAre("-21 650 0/0 0:0 Obsolete code (old) in subfield $a of 650 field"));
  // Not listed: both forms are cached as missing, the stop quoted the second time.
  EXPECT_THAT(Subfield("650", "a", "xyz."), ElementsAre("-17 650 0/0 5:9 Code (xyz) in subfield $a of 650 field not defined"));
  EXPECT_THAT(Subfield("650", "a", "xyz."), ElementsAre("-17 650 0/0 5:9 Code (xyz.) in subfield $a of 650 field not defined"));
  // A value that is nothing but a full stop is quoted whole and not cut down to an empty code.
  EXPECT_THAT(Subfield("650", "a", "."), ElementsAre("-17 650 0/0 5:9 Code (.) in subfield $a of 650 field not defined"));
  // $i loses a final colon; blanks become "_".
  EXPECT_THAT(Subfield("630", "i", "contains blanks :"), IsEmpty());
  // The colon goes together with a blank before it: "contains blanks :" has to end as
  // contains_blanks, without a further underscore, to match its key.
  EXPECT_THAT(Subfield("630", "i", "other words:"),
              ElementsAre("-17 630 0/0 5:9 Code (other_words) in subfield $i of 630 field not defined"));
  // A value read once is not read again, whatever the file says later.
  v.Write("codes.cfg", "[CodesForCodedSubfields]\nabc=B651/a\n");
  // The rewritten file allows abc in 651 only, so a new lookup would report it in 650 $a. The
  // empty result shows that the first answer is still used.
  EXPECT_THAT(Subfield("650", "a", "abc"), IsEmpty());
}

// The same subfield is judged by the record loaded last. Without $erda in the 040 even an unlisted
// term passes; with it "author," loses its comma and matches the key author, while "nobody" is
// reported.
TEST_F(CodedChecks, RelatorTermsAreCodedOnlyInRdaRecords) {
  C::Load(*v, Book({"245 10 $aT"}));
  EXPECT_THAT(Subfield("100", "e", "nobody,"), IsEmpty());
  C::Load(*v, Book({"040    $aDLC$erda", "245 10 $aT"}));
  EXPECT_THAT(Subfield("100", "e", "author,"), IsEmpty());
  EXPECT_THAT(Subfield("100", "e", "nobody"), ElementsAre("-17 100 0/0 5:9 Code (nobody) in subfield $e of 100 field not defined"));
}

// ZRX comes first so that the error under DLC also shows that the exemption left no accepted
// answer behind for this value. The code is read when the check runs, since the record is not
// loaded again in between.
TEST_F(CodedChecks, ZrLibrariesKeepTheir644Forms) {
  C::Load(*v, Book({"245 10 $aT"}));
  v->NucCode("ZRX");
  EXPECT_THAT(Subfield("644", "a", "f (1990)"), IsEmpty());
  v->NucCode("DLC");
  EXPECT_EQ(Subfield("644", "a", "f (1990)").size(), 1u);
}

// The $w bytes are counted from 0 and tested one by one: in "nnxa" the x is byte 2, whose list is
// abcn. A letter in the list can still be refused by its context: a in byte 0 passes in 550 but
// not in 450, and a in byte 2 fails when 008/10 is also a. Fewer than four bytes are accepted in
// 450, but more are not, and a 700 takes only one.
TEST_F(CodedChecks, AuthorityTracingControlSubfields) {
  struct Case {
    std::string tag;
    std::string w;
    std::string more;  // further subfields of the field
    std::vector<std::string> errors;
    char rules = 'c';  // 008/10
  };
  const std::vector<Case> cases = {
      {"450", "nnaa", "", {}},
      {"450", "nna", "", {}},
      {"450", "nnaaa", "", {"-35 450 0/0 0:0 Control subfield 450/w too long"}},
      {"450", "nnxa", "", {"-35 450 0/0 0:0 Undefined code (2/x) in control subfield 450/w"}},
      {"450", "anna", "", {"-35 450 0/0 0:0 Code (a) in byte 0 of control subfield $w cannot be used in 450 field"}},
      {"550", "annn", "", {}},
      {"550", "innn", "", {"-36 550 0/0 5:9 Subfield $w/0 has code 'i' but fields contains no subfield $i"}},
      {"550", "innn", "$irelated", {}},
      {"450", "nnan", "", {}},
      {"450", "nnan", "", {"-35 450 0/0 0:0 Code (a) in byte 2 of control subfield $w cannot be used if Rules code same"}, 'a'},
      {"550", "nnnb", "", {}},
      {"550", "nnnc", "", {"-35 550 0/0 0:0 If Byte 3 in control subfield $w is c record must contain 663 field"}},
      {"700", "b", "", {"-35 700 0/0 0:0 If Byte 0 in control subfield $w is b record must contain 788 field"}},
      {"700", "ab", "", {"-35 700 0/0 0:0 Control subfield 700/w too long"}},
      {"700", "z", "", {"-35 700 0/0 0:0 Undefined code (z) in control subfield 700/w"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tag + " " + c.w);
    // The shared 008 is copied so that one byte can differ per case; index 10 is the 008/10 of the
    // messages. The change has to come before the record is built from it.
    std::string f008(check_testing::kAuthority008);
    f008[10] = c.rules;
    // This record has neither a 663 nor a 788, which is why c in byte 3 of a 550 and b in byte 0
    // of a 700 are reported.
    C::Load(*v, BuildRecord({"001 5", "008 " + f008, "100 1  $aName"}, check_testing::kAuthorityLeader));
    const std::string text = Dollars("$w" + c.w + "$aName" + c.more);
    // Through the coded-subfield test, which stops after it.
    EXPECT_EQ(C::CodedSubfield(*v, c.tag, "w", c.w, text), 0);
    // This loop needs no clearing step: loading the next record starts a new list of messages.
    EXPECT_EQ(Errors(*v), c.errors);
  }
}

// Bytes 0 and 1 of $7 are judged on their own, bytes 2 and 3 by the leader values defined below.
// In "c0zm" the z is missing from the type list, and in "c0ax" the x is missing from the level
// list. A single "u" is enough, and 789 is not among the fields tested, so its "x" passes.
TEST_F(CodedChecks, LinkingFieldControlSubfields) {
  R::ReadAdditionalConfiguration(*v);
  // Start positions are counted from 1, so 7 and 8 are leader positions 06 and 07. Tag 000 stands
  // for the leader.
  run_testing::AddFixedDefinition(R::B(*v), "000", "BDFMPSU", 24, 24, std::string(24, 'x'),
                                  {{7, 1, 1, "*a*c*m*", "Type"}, {8, 1, 1, "*a*m*s*", "Level"}});
  C::Load(*v, Book({"245 10 $aT"}));
  struct Case {
    std::string tag;
    std::string seven;
    std::vector<std::string> errors;
  };
  const std::vector<Case> cases = {
      {"776", "p1am", {}},
      {"776", "p4am", {"-35 776 0/0 0:0 Undefined code (1/4) in control subfield 776/7"}},
      {"776", "u", {}},
      {"776", "x", {"-35 776 0/0 0:0 Undefined code (0/x) in control subfield 776/7"}},
      {"776", "c0zm", {"-35 776 0/0 0:0 Undefined code (2/z) in control subfield 776/7"}},
      {"776", "c0ax", {"-35 776 0/0 0:0 Undefined code (3/x) in control subfield 776/7"}},
      {"776", "p1ams", {"-35 776 0/0 0:0 Control subfield 776/7 too long"}},
      {"789", "x", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tag + " " + c.seven);
    // One record serves all cases, so the messages of the previous case must go first.
    R::ClearMessages(*v);
    EXPECT_EQ(C::CodedSubfield(*v, c.tag, "7", c.seven, Dollars("$7" + c.seven + "$tTitle")), 0);
    EXPECT_EQ(Errors(*v), c.errors);
  }
}

// The 008 elements the coded fields and the reproduction data read.
void Add008Definitions(TagTable& t) {
  // Each element gives its start counted from 1, its length, and the permitted values between
  // asterisks. Values are padded to the full length, so the place "fr" is listed with a blank and
  // 044 $a "fr" still matches it. The ^ after "yu " makes that place obsolete.
  run_testing::AddFixedDefinition(t, "008", "BDFMPSU", 40, 40, std::string(40, 'x'),
                                  {{7, 1, 1, "*s*m*q+", "Type of date"},
                                   {8, 4, 5, "*", "Date 1"},
                                   {12, 4, 5, "*", "Date 2"},
                                   {16, 3, 1, "*nyu*fr *xxu*yu ^", "Place"},
                                   {36, 3, 1, "*eng*fre*ger*", "Language"}});
  // The elements from 18 on mean different things in different kinds of record, so they are
  // defined once per format letter. That is how the same reproduction data can pass in a book and
  // fail in a serial.
  run_testing::AddFixedDefinition(t, "008", "B", 40, 40, std::string(40, 'x'), {{18, 1, 1, "*r*a*", "Form"}});
  run_testing::AddFixedDefinition(t, "008", "M", 40, 40, std::string(40, 'x'), {{19, 2, 1, "*sy*op*", "Form"}});
  run_testing::AddFixedDefinition(t, "008", "S", 40, 40, std::string(40, 'x'),
                                  {{19, 1, 1, "*a*m*", "Frequency"}, {20, 1, 1, "*r*x*", "Regularity"}});
}

TEST_F(CodedChecks, CodedFields) {
  // In the keys each hyphen of a code is written as H: e-uk-en is eHukHen. An obsolete entry holds
  // a name and, after //, its successors parted by |. Those after the first carry their subfield
  // code in front, so ae-uk-st is $a with e-uk-st. An entry without // has no successor.
  v.Write("gacs.cfg",
          "[GACs]\nnHusHHH=n-us---\neHfrHHH=e-fr---\neHukHen=e-uk-en\neHukHst=e-uk-st\neHukHwl=e-uk-wl\n"
          "[GacsObsolete]\naHhkHHH=Hong Kong//a-cc-hk\neHukHHx=Great Britain//e-uk-en|ae-uk-st|ae-uk-wl\n"
          "aHvnHHH=Vietnam, North\n");
  R::ReadAdditionalConfiguration(*v);
  Add008Definitions(R::B(*v));
  v->ReportObsolete(true);
  C::Load(*v, Book({"245 10 $aT"}));
  struct Case {
    std::string tag;
    std::string code;
    std::string data;
    std::vector<std::string> errors;
  };
  // A 041 is cut into threes: "engfr" leaves two letters over and fails on length alone, while the
  // 21 letters of the long case make seven codes, one more than allowed, with xxx also undefined.
  // In 048 the letters are looked up and the rest must be digits, so "ka0x" is undefined although
  // ka is listed.
  const std::vector<Case> cases = {
      {"040", "b", "eng", {}},
      {"040", "b", "engl", {"-16 040 0/0 5:9 Subfield 040/b (engl) has incorrect length"}},
      {"040", "b", "xxx", {"-17 040 0/0 5:9 Code (xxx) in 040/b not defined"}},
      {"041", "a", "engfre", {}},
      {"041", "a", "engfr", {"-16 041 0/0 5:9 Subfield 041/a (engfr) has incorrect length"}},
      {"041", "a", "engxxxfreengfreengger",
       {"-17 041 0/0 5:9 Code xxx in 041/a not defined", "-18 041 0/0 5:9 Subfield $a in 041 field has more than 6 codes"}},
      {"044", "a", "fr", {}},
      {"044", "a", "yu ", {"-21 044 0/0 0:0 Code (yu ) in 044/a obsolete"}},
      {"044", "a", "zz", {"-17 044 0/0 5:9 Code (zz) in 044/a not defined"}},
      {"047", "a", "sy", {}},
      {"047", "a", "syx", {"-16 047 0/0 5:9 Subfield 047/a (syx) has incorrect length"}},
      {"048", "b", "ka02", {}},
      {"048", "b", "ka0x", {"-17 048 0/0 5:9 Code (ka0x) in 048/b not defined"}},
      {"048", "b", "k", {"-16 048 0/0 5:9 Subfield 048/b (k) has incorrect length"}},
      {"043", "a", "e-fr---", {}},
      {"043", "a", "x-xx---", {"-17 043 0/0 5:9 Code (x-xx---) in 043/a not defined"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tag + " " + c.data);
    R::ClearMessages(*v);
    std::string text = Dollars("$" + c.code + c.data);
    // The text is a named variable because the check may rewrite it; the result is true only when
    // it did, and none of these cases has a replacement.
    EXPECT_FALSE(C::CodedField(*v, c.tag, c.code, c.data, text));
    EXPECT_EQ(Errors(*v), c.errors);
  }
  // 041 $b codes may not repeat $a's.
  R::ClearMessages(*v);
  // The text carries both subfields although only the $b data is being checked, because the
  // comparison with $a is made on the field text.
  std::string text = Dollars("$afreeng$beng");
  C::CodedField(*v, "041", "b", "eng", text);
  EXPECT_THAT(Errors(*v), ElementsAre("-19 041 0/0 5:9 Code eng in 041/b also appears in $a"));
}

TEST_F(CodedChecks, Obsolete043CodesAreReplacedByTheirSuccessors) {
  v.Write("gacs.cfg",
          "[GACs]\neHukHen=e-uk-en\n"
          "[GacsObsolete]\naHhkHHH=Hong Kong//a-cc-hk\neHukHHx=Great Britain//e-uk-en|ae-uk-st|ae-uk-wl\n"
          "aHvnHHH=Vietnam, North\n");
  v->ReportObsolete(true);
  C::Load(*v, Book({"245 10 $aT"}));
  std::string one = Dollars("$aa-hk---");
  EXPECT_TRUE(C::CodedField(*v, "043", "a", "a-hk---", one));
  EXPECT_EQ(one, Dollars("$aa-cc-hk"));
  std::string three = Dollars("$ae-uk--x");
  EXPECT_TRUE(C::CodedField(*v, "043", "a", "e-uk--x", three));
  // The first successor takes the place of the old code and each later one is put directly after
  // the first, so st is pushed back by wl. The message keeps the order of the file.
  EXPECT_EQ(three, Dollars("$ae-uk-en$ae-uk-wl$ae-uk-st"));
  // The field already holds e-uk-st, which must not appear twice: only e-uk-en and e-uk-wl are
  // added, and the result is the same as before.
  std::string present = Dollars("$ae-uk--x$ae-uk-st");
  EXPECT_TRUE(C::CodedField(*v, "043", "a", "e-uk--x", present));
  EXPECT_EQ(present, Dollars("$ae-uk-en$ae-uk-wl$ae-uk-st"));
  EXPECT_THAT(Errors(*v), IsEmpty());
  // A replacement is recorded as a change and not as an error. Repeated changes stay separate
  // lines, while repeated errors are folded into one line with a count.
  EXPECT_THAT(Changes(*v), ElementsAre("-21 043 0/0 0:0 Code a-hk--- in 043 field replaced by a-cc-hk",
                                       "-21 043 0/0 0:0 Code e-uk--x in 043 field replaced by e-uk-en, e-uk-st, e-uk-wl",
                                       "-21 043 0/0 0:0 Code e-uk--x in 043 field replaced by e-uk-en, e-uk-st, e-uk-wl"));
  // No successor: judged obsolete once, reported each time.
  std::string none = Dollars("$aa-vn---");
  EXPECT_FALSE(C::CodedField(*v, "043", "a", "a-vn---", none));
  EXPECT_FALSE(C::CodedField(*v, "043", "a", "a-vn---", none));
  EXPECT_THAT(Errors(*v), ElementsAre("-21 043 0/0 0:0 Code a-vn--- in 043 field obsolete [occurs 2 times]"));
}

// With changes switched off the successor in the file is not used: the text stays as it was, the
// result is false, and the code is reported as an error instead.
TEST_F(CodedChecks, AReportOnlyRunReportsTheObsolete043Code) {
  v.Write("gacs.cfg", "[GacsObsolete]\naHhkHHH=Hong Kong//a-cc-hk\n");
  v->ReportObsolete(true);
  v->MakeNoChange(true);
  C::Load(*v, Book({"245 10 $aT"}));
  std::string text = Dollars("$aa-hk---");
  EXPECT_FALSE(C::CodedField(*v, "043", "a", "a-hk---", text));
  EXPECT_EQ(text, Dollars("$aa-hk---"));
  EXPECT_THAT(Errors(*v), ElementsAre("-21 043 0/0 0:0 Code a-hk--- in 043 field obsolete"));
}

// Form539 lines the 539 up as the 15 characters of a 533 $7: one for $a, four each for $b and $c,
// three for $d, one each for $e, $f and $g. A long part is cut and a missing one filled with
// blanks so that the later parts keep their positions. The messages rely on this, since 9/3 means
// three characters from offset 9, the place.
TEST_F(CodedChecks, ReproductionData) {
  R::ReadAdditionalConfiguration(*v);
  Add008Definitions(R::B(*v));
  C::Load(*v, Book({"245 10 $aT"}));
  EXPECT_EQ(C::Form539(*v, Dollars("$as$b1990$c1995$dnyu$ea$fr$gr")), "s19901995nyuarr");
  EXPECT_EQ(C::Form539(*v, Dollars("$as$b19901$c1995$ea$fr$gr")), "s19901995   arr");  // $b cut, no $d
  C::Field539(*v, Dollars("$as$b1990$c1995$dnyu$ea$fr$gr"));
  EXPECT_THAT(Errors(*v), IsEmpty());
  C::Field539(*v, Dollars("$aq$b19901$c1995$dnyu$ea$fr$gr"));
  EXPECT_THAT(Errors(*v), IsEmpty());  // "q" is dated, and nothing dates it
  C::Field539(*v, Dollars("$ax$b1990$c1995$ea$fr$gr"));
  EXPECT_THAT(Errors(*v), ElementsAre("-2 533 0/1 1:3 Undefined value (x) in 539/a",
                                      "-2 533 9/3 1:3 Undefined value (   ) in 539/d"));
  // Clearing removes the messages but not the note that this 539 was tested, so the empty result
  // below comes from the skipped test and not from a changed verdict.
  R::ClearMessages(*v);
  // The same 539 of the same record is not tested again.
  C::Field539(*v, Dollars("$ax$b1990$c1995$ea$fr$gr"));
  EXPECT_THAT(Errors(*v), IsEmpty());

  struct Case {
    std::string seven;
    std::vector<std::string> errors;
  };
  // The string is split by position: in "s1990uuuunyun r" the dates are 1990 and uuuu, the place
  // is nyu, and n, blank and r follow at 12, 13 and 14. Unknown dates written with u pass, but the
  // x in 199x does not.
  const std::vector<Case> cases = {
      {"s19901995nyuarr", {}},
      {"s19901995xx arr", {"-2 533 9/3 1:3 Undefined value (xx ) in 533/9-11"}},
      {"s1990uuuunyun r", {}},
      {"s199x1995nyuarr", {"-2 533 1/4 1:3 Undefined value (199x) in 533/1-4"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.seven);
    R::ClearMessages(*v);
    C::CodedSubfield(*v, "533", "7", c.seven, Dollars("$7" + c.seven));
    EXPECT_EQ(Errors(*v), c.errors);
  }
  // Frequency "n" in a serial is undefined.
  C::Load(*v, Book({"245 10 $aT"}, "00000nas a2200000 a 4500"));
  // The leader now says serial, so offsets 12 and 13 are read as frequency and regularity, whose
  // lists hold neither n nor a blank. The field text is empty because the verdict needs only the
  // data.
  C::CodedSubfield(*v, "533", "7", "s1990uuuunyun r", "");
  EXPECT_THAT(Errors(*v), ElementsAre("-2 533 12/1 1:3 Undefined value (n) at 533/12",
                                      "-2 533 13/1 1:3 Undefined value ( ) at 533/13"));
}

// Only lines with a plain number as key count, which drops "#2", "x", "note" and the line without
// an equals sign. The first part of a value is the term and the parts after // are its variants;
// blank or empty parts give no row.
TEST(SubfieldHTables, TermsVariantsAndMediumTags) {
  Validator v;
  v.Write("codes.cfg",
          "[SubfieldHCodes]\n1=sound recording//phonodisc// //\n#2=comment\nx=not numbered\n3 no equals\n"
          "4=microform//\n[SubfieldHIsMediumIn]\n1=B245\n2=B246\nnote=B740\n");
  C::SubfieldH(*v);
  // Each row also keeps the text with an opening bracket only, and a variant row ends with the
  // bracketed term it stands for.
  EXPECT_THAT(C::SubfieldHTable(*v), ElementsAre("T [sound recording] [sound recording ",
                                                 "V [phonodisc] [phonodisc [sound recording]",
                                                 "T [microform] [microform "));
  EXPECT_EQ(C::MediumIn(*v), "*B245**B246*");
  Validator empty;
  empty.Write("codes.cfg", "[SubfieldHIsMediumIn]\n1=B245\n");
  C::SubfieldH(*empty);
  // Without any terms the list of fields is left empty too, although the file names B245.
  EXPECT_THAT(C::SubfieldHTable(*empty), IsEmpty());
  EXPECT_EQ(C::MediumIn(*empty), "");
}

}  // namespace
}  // namespace quillmend::validation
