/*
 * Runs single authority-record checks over small records written as text lines and compares the
 * reported errors, as text and in order. A record is loaded into a Validator with C::Load, the
 * check is called, and Errors gives the list back. The tables keep the part of a message that
 * varies, and the loops add the number and position that are the same for the whole table. Several
 * tests end with a bibliographic record from BuildRecord, for which the same checks must report
 * nothing.
 */
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "validation/field_checks_test_util.h"

namespace quillmend::validation {
namespace {

using ::testing::ElementsAreArray;
using ::testing::IsEmpty;
using check_testing::AuthorityRecord;
using check_testing::BuildRecord;
using check_testing::Errors;
using check_testing::Validator;
using C = OrvikFieldCheckAccess;

// Keeps the errors that hold `part`, in their reported order and with case respected. Other
// messages from the same check are left out and so cannot upset a table's exact match.
std::vector<std::string> ErrorsContaining(OrvikClassUtf8& o, std::string_view part) {
  std::vector<std::string> out;
  for (const std::string& e : Errors(o)) {
    if (e.find(part) != std::string::npos) out.push_back(e);
  }
  return out;
}

// The part before $t is what counts. A reference is reported when its name equals the heading's
// under another kind of tag (410 against 100, while 400 and 500 pass), or when it differs in
// punctuation or subfield codes alone. "Smith John" for "Smith, John" is such a difference;
// "Smith, Jon" is simply another name.
TEST(AuthorityReferences, NameTitleReferencesAgainstTheHeading) {
  struct Case {
    std::vector<std::string> fields;
    std::vector<std::string> errors;  // tag and text of test 57
  };
  const std::string heading = "100 1  $aSmith, John,$d1900-1990.$tWorks.";
  // The second row drops the full stop before $t and expects no error: closing punctuation of the
  // name does not count, though the comma inside it does.
  const std::vector<Case> cases = {
      {{heading, "410 1  $aSmith, John,$d1900-1990.$tPoems."}, {"410 410 Name matches 1XX but not tag"}},
      {{heading, "400 1  $aSmith, John,$d1900-1990$tPoems."}, {}},
      {{heading, "500 1  $aSmith, John,$d1900-1990.$tPoems."}, {}},
      {{heading, "400 1  $aSmith John,$d1900-1990.$tPoems."},
       {"400 400 Name differs from 1XX (punctuation, subfield code, etc.)"}},
      {{heading, "400 1  $aSmith, John,$c1900-1990.$tPoems."},
       {"400 400 Name differs from 1XX (punctuation, subfield code, etc.)"}},
      {{heading, "400 1  $aSmith, Jon,$d1900-1990.$tPoems."}, {}},  // another name
      // Each reference is compared on its own (the list counts repeats).
      {{heading, "400 1  $aSmith John,$d1900-1990.$tPoems.", "400 1  $aSmith John,$d1900-1990.$tSongs."},
       {"400 400 Name differs from 1XX (punctuation, subfield code, etc.) [occurs 2 times]"}},
      // Both faults of one field; the digit subfields take no part.
      {{heading, "510 1  $wnnnn$0x$aSmith John,$d1900-1990.$tPoems."},
       {"510 510 Name matches 1XX but not tag", "510 510 Name differs from 1XX (punctuation, subfield code, etc.)"}},
      // An earlier form of the heading is not compared; a short $w is.
      {{heading, "400 1  $wnnaa$aSmith John,$d1900-1990.$tPoems."}, {}},
      {{heading, "400 1  $wn$aSmith John,$d1900-1990.$tPoems."},
       {"400 400 Name differs from 1XX (punctuation, subfield code, etc.)"}},
      // A reference without $t, or a heading without $t: nothing compared.
      {{heading, "410 1  $aSmith, John,$d1900-1990."}, {}},
      {{"100 1  $aSmith, John,$d1900-1990.", "410 1  $aSmith, John,$d1900-1990.$tPoems."}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fields.back());
    // A new Validator for each row keeps the errors of earlier rows out of the list.
    Validator v;
    C::Load(*v, AuthorityRecord(c.fields));
    C::AuthorityReferences(*v);
    std::vector<std::string> expected;
    // Cuts the row's text after the tag: "410 410 Name matches 1XX but not tag" becomes "-57 410
    // 0/0 5:9 410 Name matches 1XX but not tag". The tag stands twice in a row since the message
    // repeats it.
    for (const std::string& e : c.errors) expected.push_back("-57 " + e.substr(0, 3) + " 0/0 5:9 " + e.substr(4));
    // With no expected errors this matches an empty list, so the rows without a fault need no
    // branch of their own.
    EXPECT_THAT(ErrorsContaining(*v, " Name "), ElementsAreArray(expected));
  }
  // Bibliographic records are not authority records.
  Validator v;
  C::Load(*v, BuildRecord({"001 5", "100 1  $aSmith, John,$d1900-1990.$tWorks.", "400 1  $aSmith John$tX"}));
  C::AuthorityReferences(*v);
  // The list is not filtered here: no message of any kind may appear.
  EXPECT_THAT(Errors(*v), IsEmpty());
}

TEST(AuthorityReferences, ParenthesesInPersonalNames) {
  Validator v;
  // One of four fields is at fault. The family heading, the corporate 410 and the 500 with its
  // parenthesis in $c must pass; the personal 400 with one in $a must not.
  C::Load(*v, AuthorityRecord({"100 3  $aSmith (Family)", "400 1  $aSmith, John (Fictitious character)",
                         "410 2  $aSmith (Firm)", "500 1  $aJones, J.$c(Spirit)"}));
  C::ParenthesesInA(*v);
  // The tag after the number is the heading's 100, and the field at fault is named in the text.
  EXPECT_THAT(Errors(*v), ElementsAreArray({"-64 100 0/0 9:9 400 subfield $a contains opening parenthesis"}));

  Validator bib;
  C::Load(*bib, BuildRecord({"001 5", "100 1  $aSmith, John (Fictitious character)"}));
  C::ParenthesesInA(*bib);
  EXPECT_THAT(Errors(*bib), IsEmpty());
}

// Fields are compared by a key in capitals without punctuation, so "Life, 1990." and "LIFE, 1990"
// are both LIFE 1990. Indicators take no part: 400 1 and 400 0 with the same name are duplicates.
TEST(AuthorityDuplicates, RepeatedFieldsOfEachKind) {
  struct Case {
    std::vector<std::string> fields;
    // Octet 32 of the 008, where 'b' marks an undifferentiated name. It decides whether a
    // bracketed 670 opens a new identity or is a citation like the others.
    char f008_32;
    std::vector<std::string> errors;  // tag and text of test 60
  };
  // With 'b', LIFE 1990 may stand once under the 1900 marker and once under the 1950 one; twice
  // under the same marker is a duplicate, and so is the repeated marker itself. The messages for a
  // match with the 1XX end in a blank, which must stay for the comparison to hold.
  const std::vector<Case> cases = {
      {{"100 1  $aSmith, John", "400 1  $aSMITH, JOHN."}, 'a', {"400 4XX field matches 1XX "}},
      {{"100 1  $aSmith, John", "500 1  $aSmith, John."}, 'a', {"500 5XX field matches 1XX "}},
      {{"100 1  $aSmith, John", "410 2  $aSmith Co.", "510 2  $asmith co"}, 'a',
       {"510 5XX field matches 4XX (SMITH CO)"}},
      {{"100 1  $aSmith, John", "400 1  $aJones", "400 0  $aJones"}, 'a', {"400 4XX field duplicates 4XX (JONES)"}},
      {{"100 1  $aSmith, John", "670    $aLife, 1990.", "670    $aLIFE, 1990"}, 'a',
       {"670 670 field duplicates 670 (LIFE 1990)"}},
      {{"100 1  $aSmith, John", "373    $aAcme", "373    $aAcme", "375    $amale", "375    $aMale"}, 'a',
       {"373 373 field duplicates 373 (ACME)", "375 375 field duplicates 375 (MALE)"}},
      {{"100 1  $aSmith, John", "667    $aNote", "667    $aNote"}, 'a', {"667 667 field duplicates 667 (NOTE)"}},
      // An undifferentiated name compares citations within each identity.
      {{"100 1  $aSmith, John", "670    $a[Smith, John, 1900-]", "670    $aLife, 1990.",
        "670    $a[Smith, John, 1950-]", "670    $aLife, 1990."},
       'b', {}},
      {{"100 1  $aSmith, John", "670    $a[Smith, John, 1900-]", "670    $aLife, 1990.", "670    $aLife, 1990.",
        "670    $a[Smith, John, 1900-]"},
       'b', {"670 670 field duplicates 670 (LIFE 1990)", "670 670 field duplicates 670 (SMITH JOHN 1900)"}},
      // Outside an undifferentiated name the markers are citations.
      {{"100 1  $aSmith, John", "670    $a[Smith, John, 1900-]", "670    $aLife, 1990.",
        "670    $a[Smith, John, 1950-]", "670    $aLife, 1990."},
       'a', {"670 670 field duplicates 670 (LIFE 1990)"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fields.back());
    Validator v;
    C::Load(*v, AuthorityRecord(c.fields, c.f008_32));
    v->MyValidateMarcRecordCheckAuthorityForDuplication();
    std::vector<std::string> expected;
    for (const std::string& e : c.errors) expected.push_back("-60 " + e.substr(0, 3) + " 0/0 9:9 " + e.substr(4));
    EXPECT_THAT(Errors(*v), ElementsAreArray(expected));
  }
}

// The text quoted in a message is in capitals, without punctuation and cut at 20 characters: "Life
// of..., 1990 (John Smith)" gives LIFE OF 1990 JOHN SM.
TEST(Authority670, CitationsThatMayNeedParenthesesOrASubfieldB) {
  struct Case {
    std::string heading;
    std::string field;
    std::string error;  // "" for none
  };
  // Two headings are needed because the result depends on them: the citation "Life of..., 1990
  // (John Smith)" is reported under the person and passes under the body.
  const std::string person = "100 1  $aSmith, John";
  const std::string body = "110 2  $aAcme Widgets";
  const std::vector<Case> cases = {
      {person, "670    $aSmith, J. Life of..., 1990:$bt.p. (John Smith)", ""},
      {person, "670    $aSmith, J. Life of..., 1990:$bt.p.", ""},
      {person, "670    $aSmith, J. Life of..., 1990:$bt.p.(John Smith)", ""},
      {person, "670    $aSmith, J. Life of..., 1990:$b(John Smith)", ""},
      {person, "670    $aSmith, J. Life of..., 1990:$bp. 3 John Smith",
       "670 $b (after $a: SMITH J LIFE OF 1990) may need parens; or may need to be in $a instead"},
      {person, "670    $bp. 3 John Smith", "670 $b (P 3 JOHN SMITH) may need parens; or may need to be in $a instead"},
      {person, "670    $aLife of..., 1990 (John Smith)", "670 $a (LIFE OF 1990 JOHN SM) may need $b code added"},
      {body, "670    $aLife of..., 1990 (John Smith)", ""},
      {body, "670    $aAcme Widgets. Its (Acme) report, 1990 (Acme Widgets)",
       "670 $a (ACME WIDGETS ITS ACM) may need $b code added"},
      {person, "670    $a[Smith, John (Spirit)]", ""},
      {person, "670    $aLife of..., 1990", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.field);
    Validator v;
    C::Load(*v, AuthorityRecord({c.heading, c.field}));
    C::Authority670(*v);
    if (c.error.empty()) {
      EXPECT_THAT(Errors(*v), IsEmpty());
    } else {
      // Matches a list of exactly one error, so a second message for the same citation fails the
      // row.
      EXPECT_THAT(Errors(*v), ElementsAreArray({"-58 670 0/0 0:0 " + c.error}));
    }
  }
}

TEST(RdaAuthorityFields, DatesTextsLanguagesAndRedundantDates) {
  Validator v;
  // In the 046 fields a date is redundant when a fuller one begins with it, as 1950 beside
  // 1950-05-12 and 1960 beside 1960-01, or when it is repeated, as 1990, which is reported once
  // for the pair.
  C::Load(*v, AuthorityRecord({"100 1  $aSmith, John", "370    $s19500512$tcirca 1950", "372    $vsource of info: LC$vSource of info",
                         "371    $uURL.$uhttp://example.org", "046    $f1950$f1950-05-12$g1990$g1990",
                         "046    $f1960$f1960-01"}));
  // Both calls add to one list, and the expected errors below stand in this order: the 3XX
  // messages first, then those for 046.
  v->RdaValidation_08_3XX_Subfields();
  v->RdaValidation_10_Authority046();
  EXPECT_THAT(Errors(*v), ElementsAreArray({
                              "-63 370 0/0 9:9 Bad date in 370 $t (circa 1950)?",
                              "-63 372 0/0 9:9 Unexpected text 'source of info' in 372 $v",
                              "-63 371 0/0 9:9 Unexpected text 'URL' in 371 $u",
                              "-2 046 0/0 1:3 046 subfield $f 1950 is redundant",
                              "-2 046 0/0 1:3 046 subfield $g 1990 is redundant",
                              "-2 046 0/0 1:3 046 subfield $f 1960 is redundant",
                          }));

  // The 377 codes against the language element of the bibliographic 008.
  Validator languages;
  C::Load(*languages, AuthorityRecord({"100 1  $aSmith, John", "377    $aeng$axxx$a", "377  7 $azzz$2iso639-3"}));
  C::Authority377(*languages);
  // Without a definition to compare with, even "xxx" passes.
  EXPECT_THAT(Errors(*languages), IsEmpty());  // no 008 definition yet
  FfdEntry books;
  books.Tag = "008";
  books.Format = "BDFMPSU";
  // The language element is put at index 1; element 0 keeps its defaults.
  books.Data.resize(2);
  books.Data[1].Start = 36;
  books.Data[1].Length = 3;
  // Codes stand between asterisks. "eng" is in the list and "xxx" is not; the empty $a, and "zzz"
  // in the field that names its source in $2, are not reported either.
  books.Data[1].Codes = "*eng*fre*";
  C::B(*languages).Ffd.push_back(books);
  // The same record is checked again, now with the definition in place. The first call added
  // nothing, so the one error comes from this call.
  C::Authority377(*languages);
  EXPECT_THAT(Errors(*languages), ElementsAreArray({"-2 377 0/0 1:3 Undefined language code 'xxx' in 377 $a"}));

  Validator bib;
  // Holds a date text and a repeated 046 date like those reported above, but in a bibliographic
  // record.
  C::Load(*bib, BuildRecord({"001 5", "370    $tcirca 1950", "046    $f1950$f1950"}));
  bib->RdaValidation_08_3XX_Subfields();
  bib->RdaValidation_10_Authority046();
  EXPECT_THAT(Errors(*bib), IsEmpty());
}

}  // namespace
}  // namespace quillmend::validation
