/*
 * Runs the punctuation checks over single fields or short records and compares messages or
 * corrected fields. BibPunctuation has two modes: without adjusting it reports doubtful fields,
 * with adjusting it corrects them and stays silent. The Punctuation helper does one complete run
 * and hands back errors, fields and the modified flag together. Heading rules are separate passes,
 * one for book records and one for authorities, and they are tested through their messages.
 */
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "validation/field_checks_test_util.h"

namespace quillmend::validation {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using check_testing::BuildRecord;
using check_testing::Errors;
using check_testing::Lines;
using check_testing::Validator;
using C = OrvikFieldCheckAccess;

// The two leaders differ only at position 18, "a" against blank, which decides whether the ISBD
// checks apply beyond the subject fields.
constexpr std::string_view kIsbd = "00000nam a2200000 a 4500";
constexpr std::string_view kNotIsbd = "00000nam a2200000   4500";

std::string Book(std::vector<std::string> lines, std::string_view leader = kIsbd) {
  lines.insert(lines.begin(), {"001 7", "008 " + std::string(check_testing::kBook008)});
  return BuildRecord(lines, leader);
}

// Holds its own strings, so the results outlive the Validator, which is destroyed when Punctuation
// returns.
struct Outcome {
  std::vector<std::string> errors;
  std::vector<std::string> fields;
  bool modified = false;
};

Outcome Punctuation(std::vector<std::string> fields, bool adjust, std::string_view leader = kIsbd,
                std::string_view exclusions = "") {
  Validator v;
  // Exclusions are given as tags separated by spaces and are set before the run that has to
  // respect them.
  v->AdjustBibliographicPunctuationExclusions(exclusions);
  C::Load(*v, Book(std::move(fields), leader));
  C::BibPunctuation(*v, adjust);
  return {Errors(*v), Lines(*v), C::Modified(*v)};
}

// The tag column stays blank because such a message gathers several fields. Messages about one
// field's $x carry its tag and are written out in full in the table.
std::string Message(std::string_view text) { return "-50     0/0 5:9 " + std::string(text); }

TEST(BibliographicPunctuation, ListsOfDoubtfulFields) {
  struct Case {
    std::vector<std::string> fields;
    std::vector<std::string> errors;
  };
  // Fields with the same doubt share one message, and a tag is named once: two 490s give "490
  // field", a 440 and a 490 give "440 490 fields". An ISSN in $x is tested for length, then
  // hyphen, then characters, stopping at the first failure: 12345678 has 8 characters instead of 9
  // and is not also blamed for its missing hyphen. The closing full stop is looked for before $x,
  // so "$v12.$x1234-5678" passes and "$v3$x1234-5678" does not.
  const std::vector<Case> cases = {
      {{"245 10 $aTitle : subtitle."}, {Message("245 $a contains internal ISBD punctuation")}},
      {{"650  0 $aArt$xHistory"}, {Message("Check for full stop in 650 field")}},
      {{"650  0 $aArt.", "651  0 $aParis (France)"}, {}},
      {{"700 1  $aSmith, John,$eauthor.$4aut"}, {}},
      {{"246 30 $aOther title."}, {Message("Remove full stop from 246 field?")}},
      {{"490 0  $aSeries (Publisher)", "490 0  $aSeries (Other)"}, {Message("Are parentheses in 490 field proper?")}},
      {{"440  0 $aSeries (Publisher)", "490 0  $aSeries (Other)"}, {Message("Are parentheses in 440 490 fields proper?")}},
      {{"490 0  $aSeries ;$vv. 3."}, {Message("Check for full stop in 490 field")}},
      {{"490 0  $aBaker & Co."}, {}},
      {{"650  0 $aArt$xHistory", "651  0 $aRome$xHistory"}, {Message("Check for full stop in 650 651 fields")}},
      {{"650  0 $aArt?."}, {Message("Remove full stop after closing punctuation in 650 field?")}},
      {{"650  0 $aArt*"}, {Message("Unrecognized terminal punctuation in 650 field")}},
      {{"830  0 $aSeries ;$v12.$x1234-5678"}, {}},
      {{"830  0 $aSeries ;$v12.$x12345678"}, {"-50 830 0/0 5:9 830 subfield $x has wrong length"}},
      {{"830  0 $aSeries ;$v12.$x1234 5678"}, {"-50 830 0/0 5:9 830 subfield $x does not have correct hyphen"}},
      {{"830  0 $aSeries ;$v12.$x12a4-5678"}, {"-50 830 0/0 5:9 830 subfield $x has incorrect character"}},
      {{"800 1  $aSmith, John.$tPoems ;$v3$x1234-5678"}, {Message("Check for full stop in 800 field")}},
      {{"880  0 $6830-01$aSeries ;$v12.$x12345678"}, {"-50 880 0/0 5:9 880 subfield $x has wrong length"}},
      // Holdings, location and linking fields use $x for notes: no ISSN.
      {{"852 01 $aDLC$bGEN$hQH1$xStaff note"}, {}},
      {{"856 40 $uhttp://example.org/a$xChecked 2019"}, {}},
      {{"866 41 $80$av.1-10$xGaps filled"}, {}},
      {{"880 01 $6852-01$aDLC$xNote"}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fields.front());
    EXPECT_EQ(Punctuation(c.fields, false).errors, c.errors);
  }
  // Outside ISBD only the subject fields are looked at.
  EXPECT_THAT(Punctuation({"245 10 $aTitle : subtitle", "650  0 $aArt$xHistory"}, false, kNotIsbd).errors,
              ElementsAre(Message("Check for full stop in 650 field")));
  // Excluded tags are left alone; an 880 goes by its linked tag.
  EXPECT_THAT(Punctuation({"650  0 $aArt$xHistory", "880  0 $6650-01$aArt$xHistory"}, false, kIsbd, "650 880").errors,
              ElementsAre(Message("Check for full stop in 650 field")));
}

TEST(BibliographicPunctuation, AdjustingCorrectsInstead) {
  struct Case {
    std::string field;
    std::string after;
  };
  // With a closing quotation mark the full stop belongs inside: it is added there in the third row
  // and moved there in the fourth. The last row needs two corrections in $x, dropping the full
  // stop and raising the check character to X, while the one in $v stays.
  const std::vector<Case> cases = {
      {"650  0 $aArt$xHistory", "650  0 $aArt$xHistory."},
      {"650  0 $aArt?.", "650  0 $aArt?"},
      {"650  0 $aArt \"Deco\"", "650  0 $aArt \"Deco.\""},
      {"650  0 $aArt \"Deco\".", "650  0 $aArt \"Deco.\""},
      {"490 0  $aSeries ;$vv. 3.", "490 0  $aSeries ;$vv. 3"},
      {"830  0 $aSeries ;$v12.$x1234-567x.", "830  0 $aSeries ;$v12.$x1234-567X"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.field);
    const Outcome run = Punctuation({c.field}, true);
    // A corrected fault must not be reported as well.
    EXPECT_THAT(run.errors, IsEmpty());
    EXPECT_THAT(run.fields, Contains(c.after));
    EXPECT_TRUE(run.modified);
  }
  // The first field is already right. The other two have notes in $x that would be damaged if they
  // were treated as an ISSN, for example by losing the full stop after "desk".
  for (const std::string field : {"650  0 $aArt.", "852 01 $aDLC$bGEN$xStaff note: ask at desk.",
                                    "856 40 $uhttp://example.org/a$xChecked 2019-03-01"}) {
    SCOPED_TRACE(field);
    const Outcome kept = Punctuation({field}, true);
    EXPECT_THAT(kept.fields, Contains(field));
    EXPECT_FALSE(kept.modified);
  }
}

TEST(BibliographicPunctuation, RdaFullStopsOf264And300) {
  // Each record here names RDA in its 040. The 300 depends on what follows: "24 cm." loses its
  // full stop when it comes last, and "24 cm" gains one when a 490 comes after it.
  const std::string rda = "040    $aDLC$erda";
  // A 264 followed by another 264, or by nothing, loses its full stop
  // after a bracket; one followed by another field keeps it.
  EXPECT_THAT(Punctuation({rda, "264  1 $aParis :$bSomeone,$c[2020].", "264  4 $c[2021]."}, true).fields,
              ::testing::IsSupersetOf({"264  1 $aParis :$bSomeone,$c[2020]", "264  4 $c[2021]"}));
  EXPECT_THAT(Punctuation({rda, "264  1 $aParis :$bSomeone,$c[2020].", "300    $a200 p."}, true).fields,
              Contains("264  1 $aParis :$bSomeone,$c[2020]."));
  EXPECT_THAT(Punctuation({rda, "300    $a200 p. ;$c24 cm."}, true).fields, Contains("300    $a200 p. ;$c24 cm"));
  EXPECT_THAT(Punctuation({rda, "300    $a200 p. ;$c24 cm", "490 0  $aSeries"}, true).fields,
              Contains("300    $a200 p. ;$c24 cm."));
  // Only when adjusting: a report-only run changes nothing.
  EXPECT_THAT(Punctuation({rda, "300    $a200 p. ;$c24 cm."}, false).fields, Contains("300    $a200 p. ;$c24 cm."));
}

TEST(HeadingPunctuation, PersonalCorporateAndTitleParts) {
  struct Case {
    std::string field;
    std::vector<std::string> errors;
  };
  // The tag appears twice, once in the message's tag column and once at the start of its text. The
  // text brings its own leading space, because the 110 message goes on with a bracket directly
  // after the tag.
  const auto e = [](std::string_view tag, std::string_view text) {
    return "-50 " + std::string(tag) + " 0/0 5:9 " + std::string(tag) + std::string(text);
  };
  // The first indicator matters: with 3, a family name, no comma is wanted before $d. A comma at
  // the end of $a is not counted among the inner ones, and a hyphen before $e excuses the comma.
  // An 880 is judged by the tag in its $6: linked to 100 its $d is checked, though its
  // "Smith,John" is not reported, and linked to 780 its $t needs no full stop.
  const std::vector<Case> cases = {
      {"700 1  $aSmith, John.$lfrench", {e("700", " Subfield $l begins with lower-case letter: french")}},
      {"100 1  $aSmith, John$d1900-1990", {e("100", " Comma missing before $d")}},
      {"100 3  $aSmith, John$d1900-1990", {}},
      {"100 1  $aSmith,John", {e("100", " $a has comma without following space: Smith,John")}},
      {"100 1  $aSmith, John,", {}},
      {"100 1  $aSmith, John, Jr, III", {e("100", " $a has multiple commas: Smith, John, Jr, III")}},
      {"100 1  $aSmith, John,$q(John Henry)", {e("100", " Comma present before $q")}},
      {"100 0  $aJohn$bII$c(King)", {e("100", " Comma missing before $c")}},
      {"100 0  $aJohn$bII,$c(King)", {e("100", " Comma present before $c")}},
      {"100 1  $aDumas, Alexandre$c(fils aîné)", {}},
      {"100 1  $aDumas, Alexandre$c(père)", {e("100", " $c text should begin with uppercase letter")}},
      {"100 1  $aDumas, Alexandre$c(fils)", {e("100", " $c text should begin with uppercase letter")}},
      {"110 2  $aRoyal Society$bLibrary", {e("110", "(Royal Society) Expected punctuation not found before $b")}},
      {"110 2  $aRoyal Society.$bLibrary", {}},
      {"700 1  $aSmith, John$eauthor", {e("700", " Punctuation before $e incorrect: comma needed")}},
      {"700 1  $aSmith, John-$eauthor", {}},
      {"700 1  $aSmith, John,$tTitle", {e("700", " Expected punctuation not found before $t")}},
      {"700 1  $aSmith, John.$tTitle", {}},
      {"880 1  $6100-01$aSmith,John$d1900", {e("880", " Comma missing before $d")}},
      {"880 1  $6780-01$aSmith$tTitle", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.field);
    // A new Validator for each row keeps the messages of one heading out of the next comparison.
    Validator v;
    C::Load(*v, Book({c.field}));
    C::HeadingPunctuation(*v);
    EXPECT_EQ(Errors(*v), c.errors);
  }
}

TEST(HeadingPunctuation, AuthorityTrailingCommasAndNonLatinReferences) {
  Validator v;
  C::Load(*v, BuildRecord({"001 5", "008 " + std::string(check_testing::kAuthority008), "100 1  $aSmith, John,$d1900-,$0n1",
                           "400 1  $aСмит, Джон$d1900", "500 1  $aJones, Jim"},
                          check_testing::kAuthorityLeader));
  // One message is expected from three headings. The comma after "1900-" ends the heading even
  // though a $0 follows, while the one after "John" leads into $d and is proper. The non-Latin
  // reference may lack its comma before $d.
  C::AuthorityHeadingRules(*v);
  EXPECT_THAT(Errors(*v), ElementsAre("-57 100 0/0 5:9 100 $d ends in unexpected comma"));
}

}  // namespace
}  // namespace quillmend::validation
