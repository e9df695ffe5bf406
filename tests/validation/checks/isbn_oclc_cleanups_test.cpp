/*
 * Table-driven tests load a small book record into a Validator, set options, run one cleanup pass
 * and compare the fields that come out. The ISBN pass moves numbers from 024 to 020 and adds or
 * drops the other form of a number; the OCLC pass rewrites and merges 035 numbers. LoadBook and
 * DataFields depend on each other: one puts two control fields in front, the other cuts them off
 * again. Both tables also check that the modified flag agrees with the visible result.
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
using check_testing::BuildRecord;
using check_testing::Errors;
using check_testing::Lines;
using check_testing::Validator;
using C = OrvikFieldCheckAccess;

// The record's fields after its 001 and 008.
std::vector<std::string> DataFields(OrvikClassUtf8& o) {
  std::vector<std::string> lines = Lines(o);
  // Needs at least two lines, or begin() + 2 would run past the end; the 001 and 008 added by
  // LoadBook provide them.
  lines.erase(lines.begin(), lines.begin() + 2);
  return lines;
}

void LoadBook(Validator& v, std::vector<std::string> fields) {
  fields.insert(fields.begin(), {"001 7", "008 " + std::string(check_testing::kBook008)});
  C::Load(*v, BuildRecord(fields));
}

// Powers of two, so a row can combine steps with | and the loop can test each bit alone: kMove |
// kCreate is 3, which leaves kRemove clear.
enum IsbnOption { kMove = 1, kCreate = 2, kRemove = 4 };

TEST(IsbnCleanups, MoveCreateAndRemove) {
  struct Case {
    int options;
    std::vector<std::string> in;
    std::vector<std::string> out;  // equal to `in`: nothing changes
  };
  // Most rows use one book in two forms. Dropping 978 and the check digit from 9780306406157
  // leaves 030640615, whose sum with weights 10 down to 2 is 130; 130 mod 11 is 9, so the ISBN-10
  // ends in 11 - 9 = 2. The other way, 978030640615 weighted 1, 3, 1, 3 sums to 93 and needs 7 to
  // reach 100. A 979 number has no ISBN-10, so those rows stay unchanged.
  const std::vector<Case> cases = {
      // An EAN of the ISBN ranges moves, keeping $a $c $z $6 $8 only.
      {kMove, {"024 3  $a9780306406157$c12.00$dx$zbad"}, {"020    $a9780306406157$c12.00$zbad"}},
      {kMove, {"024 1  $a9780306406157"}, {"024 1  $a9780306406157"}},
      {kMove, {"024 3  $a4006381333931"}, {"024 3  $a4006381333931"}},
      // The moved field's 880 follows it; one with a script code does not.
      {kMove,
       {"024 3  $6880-02$a9780306406157", "880 3  $6024-02$a9780306406157"},
       {"020    $6880-02$a9780306406157", "880 3  $6020-02$a9780306406157"}},
      {kMove,
       {"024 3  $6880-02$a9780306406157", "880 3  $6024-02/(N$a9780306406157"},
       {"020    $6880-02$a9780306406157", "880 3  $6024-02/(N$a9780306406157"}},
      // The other form is added, with what followed the number.
      {kCreate, {"020    $a9780306406157 (pbk.)$c12.00"},
       {"020    $a9780306406157 (pbk.)$c12.00", "020    $a0306406152 (pbk.)$c12.00"}},
      {kCreate, {"020    $a0306406152"}, {"020    $a0306406152", "020    $a9780306406157"}},
      {kCreate, {"020    $a080442957X"}, {"020    $a080442957X", "020    $a9780804429573"}},
      {kCreate, {"020    $a9790000000001"}, {"020    $a9790000000001"}},
      {kCreate, {"020    $a0306406152", "020    $a9780306406157"}, {"020    $a0306406152", "020    $a9780306406157"}},
      {kCreate,
       {"020    $a9780306406157", "020    $a9780306406157"},
       {"020    $a9780306406157", "020    $a9780306406157", "020    $a0306406152", "020    $a0306406152"}},
      // A $a that is not a whole ISBN makes no other form.
      {kCreate, {"020    $a0-306-40615-2"}, {"020    $a0-306-40615-2"}},
      {kCreate, {"020    $a03064061"}, {"020    $a03064061"}},
      {kCreate, {"020    $c12.00"}, {"020    $c12.00"}},
      // A moved ISBN takes part in the creation.
      {kMove | kCreate, {"024 3  $a9780306406157"}, {"020    $a9780306406157", "020    $a0306406152"}},
      // The ISBN-10 of an ISBN-13 present goes, unless forms are being added.
      {kRemove, {"020    $a0306406152 (pbk.)", "020    $a9780306406157"}, {"020    $a9780306406157"}},
      {kRemove, {"020    $a0306406152", "020    $a9780306406158"}, {"020    $a9780306406158"}},
      {kRemove, {"020    $a0306406152", "020    $a9790306406157"}, {"020    $a0306406152", "020    $a9790306406157"}},
      {kCreate | kRemove,
       {"020    $a0306406152", "020    $a9780306406157"},
       {"020    $a0306406152", "020    $a9780306406157"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in.front() + " options " + std::to_string(c.options));
    Validator v;
    LoadBook(v, c.in);
    v->MoveIsbnsFrom024To020((c.options & kMove) != 0);
    v->CreateDuplicateISBNs((c.options & kCreate) != 0);
    // The row ending in 6158 still loses its ISBN-10, so the match rests on the nine digits after
    // 978, not on the ISBN-13's check digit.
    v->RemoveDuplicateISBNs((c.options & kRemove) != 0);
    // One call runs the chosen steps, and 020s that it creates come after the existing ones.
    C::Isbns(*v);
    EXPECT_THAT(DataFields(*v), ElementsAreArray(c.out));
    EXPECT_EQ(C::Modified(*v), c.out != c.in);
    EXPECT_THAT(Errors(*v), IsEmpty());
  }
}

TEST(IsbnCleanups, OffByDefaultAndNotInAReportOnlyRun) {
  Validator v;
  LoadBook(v, {"020    $a0306406152", "024 3  $a9780306406157"});
  C::Isbns(*v);
  EXPECT_FALSE(C::Modified(*v));

  // The record is not reloaded, so this second run also relies on the first having changed
  // nothing.
  v->MoveIsbnsFrom024To020(true);
  v->CreateDuplicateISBNs(true);
  // With the options above, the 024 would become a 020; this switch has to win over them.
  v->MakeNoChange(true);
  C::Isbns(*v);
  EXPECT_THAT(DataFields(*v), ElementsAreArray({"020    $a0306406152", "024 3  $a9780306406157"}));
  EXPECT_FALSE(C::Modified(*v));
}

enum OclcOption { kDuplicates = 1, kPrefix = 2, kZeroes = 4 };

// While duplicates are removed the record object files each 035 number it
// receives, padding it with zeros only when told to.
TEST(OclcCleanups, StandardFormsAndDuplicates) {
  struct Case {
    int options;
    std::vector<std::string> in;
    std::vector<std::string> out;
  };
  // The prefix follows the count of digits: ocm for 12345, ocn for the nine of 123456789, on for
  // the ten of 1234567890. Numbers are compared after normalising, so 12345 and ocm00012345 are
  // one number and a single 035 is left. Padding fills to eight digits, 7 becoming 00000007. Were
  // the digits of "12345 (2)" run together, they would equal 123452 and one of those two fields
  // would be lost.
  const std::vector<Case> cases = {
      {kDuplicates | kZeroes, {"035    $a(OCoLC)12345", "035    $aocm00012345"}, {"035    $a(OCoLC)ocm00012345"}},
      {kDuplicates, {"035    $a(OCoLC)12345", "035    $aocm00012345"}, {"035    $a(OCoLC)ocm12345"}},
      {kPrefix, {"035    $a(OCoLC)12345", "035    $aocm00012345"}, {"035    $a(OCoLC)12345"}},
      {kDuplicates, {"035    $a(ocolc)123456789"}, {"035    $a(OCoLC)ocn123456789"}},
      {kDuplicates, {"035    $a(OCoLC)1234567890"}, {"035    $a(OCoLC)on1234567890"}},
      {kDuplicates | kZeroes, {"035    $aocl7", "035    $a(OCoLC)ocm8"},
       {"035    $a(OCoLC)ocm00000007", "035    $a(OCoLC)ocm00000008"}},
      {kDuplicates | kZeroes, {"035    $a(OCoLC)ocm00000007"}, {"035    $a(OCoLC)ocm00000007"}},
      // Only the first run of digits is the number.
      {kDuplicates | kZeroes, {"035    $a(OCoLC)12345 (2)"}, {"035    $a(OCoLC)ocm00012345"}},
      {kPrefix, {"035    $a(OCoLC)12345 (2)", "035    $a(OCoLC)12345"}, {"035    $a(OCoLC)12345"}},
      {kDuplicates, {"035    $a(OCoLC)12345 (2)", "035    $a(OCoLC)123452"},
       {"035    $a(OCoLC)ocm12345", "035    $a(OCoLC)ocm123452"}},
      // Not OCLC numbers, or none to speak of.
      {kDuplicates | kPrefix,
       {"035    $aOCM12345", "035    $a(CaOONL)12345", "035    $a(OCoLC)000", "035    $a(OCoLC)"},
       {"035    $aOCM12345", "035    $a(CaOONL)12345", "035    $a(OCoLC)000", "035    $a(OCoLC)"}},
      // Only the first $a is read; a 035 without $a is passed over.
      {kDuplicates,
       {"035    $a(CaOONL)1$a(OCoLC)5", "035    $z(OCoLC)5", "035    $a(OCoLC)5$zold"},
       {"035    $a(CaOONL)1$a(OCoLC)5", "035    $z(OCoLC)5", "035    $a(OCoLC)ocm5$zold"}},
      {0, {"035    $a(OCoLC)12345", "035    $aocm00012345"}, {"035    $a(OCoLC)12345", "035    $aocm00012345"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in.front() + " options " + std::to_string(c.options));
    Validator v;
    LoadBook(v, c.in);
    v->OclcNumbersHaveLeadingZeroes((c.options & kZeroes) != 0);
    v->RemoveDuplicateOclcNumbers((c.options & kDuplicates) != 0);
    v->RemoveOclcAlphabeticPrefix((c.options & kPrefix) != 0);
    C::OclcNumbers(*v);
    EXPECT_THAT(DataFields(*v), ElementsAreArray(c.out));
    // The row that already holds ocm00000007 must not set the flag, although it goes through
    // removal and padding.
    EXPECT_EQ(C::Modified(*v), c.out != c.in);
  }
}

TEST(OclcCleanups, OptionsReachBothRecordsAndAReportOnlyRunChangesNothing) {
  Validator v;
  LoadBook(v, {"035    $a(OCoLC)12345", "035    $aocm00012345"});
  v->RemoveDuplicateOclcNumbers(true);
  v->RemoveOclcAlphabeticPrefix(true);
  v->OclcNumbersHaveLeadingZeroes(true);
  // Each record object keeps its own copy of the options, so a setter that reached just one would
  // leave the two disagreeing.
  for (marc::Utf8MarcRecordClass* r : {&C::Record(*v), &C::Work(*v)}) {
    EXPECT_TRUE(r->RemoveDuplicateOclcNumbers());
    EXPECT_TRUE(r->RemoveOclcAlphabeticPrefix());
    EXPECT_TRUE(r->OclcNumbersHaveLeadingZeroes());
  }
  // Set after the options have reached the records, so the pass itself has to hold back; otherwise
  // these two 035s, being one number, would be merged.
  v->MakeNoChange(true);
  C::OclcNumbers(*v);
  EXPECT_THAT(DataFields(*v), ElementsAreArray({"035    $a(OCoLC)12345", "035    $aocm00012345"}));
  EXPECT_FALSE(C::Modified(*v));
}

}  // namespace
}  // namespace quillmend::validation
