// Special number 10 through the special-test interface: test and force on
// the fields involved, with the checker's lines, the clean-up and move
// lines and the digestion of each argument form.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "validation/special_test_util.h"

namespace quillmend::validation {
namespace {

using special_testing::RunCase;
using special_testing::RunCases;
using special_testing::SpecialCase;

// In a test, 3 means that nothing needs doing. 5 goes with a line from the checker, and also with
// a field or subfield that is not there. 4 marks a value that is not right as it stands but brings
// no line, such as a missing blank before "(pbk.)" or a valid number in $z that has $a to go to. A
// force cleans up or moves the value where it can. An unusable number with no second subfield in
// the argument stays put and is reported.
TEST(SpecialStandardNumbers, TestsAndForcesOnTheFieldInvolved) {
  // The digestion tells how the argument was read: 1 for one subfield, 2 for two, and ten more
  // with ";LC", so "010/a;LC" gives 11 and "022/a,022/y;LC" gives 12. A check-as tag, ";022",
  // gives 65. Malformed arguments give -1: a tag alone, two different tags, the same code twice,
  // no slash, or a check-as tag that is not all digits. The unknown option ";XY" gives 0. Where a
  // field holds several values all are checked, so a bad second one is found behind a good first
  // one, and two clean-ups both take effect though the last line alone remains.
  RunCases({
      {.name = "valid", .record = {"020    $a0306406152"}, .involved = "020", .number = 10, .argument = "020/a",
       .result = 3, .digestion = 1},
      {.name = "valid, forced", .record = {"020    $a0306406152"}, .involved = "020", .number = 10,
       .argument = "020/a", .force = true},
      {.name = "hyphens: the checker's line", .record = {"020    $a0-306-40615-2"}, .involved = "020", .number = 10,
       .argument = "020/a", .result = 5, .error = "020 5:5 Remove hyphen(s) from ISBN (0-306-40615-2)"},
      {.name = "hyphens cleaned up", .record = {"020    $a0-306-40615-2"}, .involved = "020", .number = 10,
       .argument = "020/a", .force = true,
       .change = "020 020 subfield $a cleaned up (original:0-306-40615-2: modified:0306406152:)",
       .after = "020    1 $a0306406152", .modified = true},
      {.name = "second value's check digit", .record = {"020    $a0306406152$a0306406153"}, .involved = "020",
       .number = 10, .argument = "020/a", .result = 5,
       .error = "020 5:5 Check-digit in ISBN (0306406153) improper; revise, move to subfield $z, or delete subfield"},
      {.name = "rewritten without a line", .record = {"020    $a0306406152(pbk.)"}, .involved = "020",
       .number = 10, .argument = "020/a", .result = 4},
      {.name = "two clean-ups, the last line", .record = {"020    $a0-306-40615-2$a080442957x"}, .involved = "020",
       .number = 10, .argument = "020/a", .force = true,
       .change = "020 020 subfield $a cleaned up (original:080442957x: modified:080442957X:)",
       .after = "020    1 $a0306406152$a080442957X", .modified = true},
      {.name = "unusable moved", .record = {"020    $a12345"}, .involved = "020", .number = 10,
       .argument = "020/a,020/z", .force = true, .change = "020 020 subfield $a (12345) moved to $z",
       .after = "020    1 $z12345", .modified = true, .digestion = 2},
      {.name = "unusable reported", .record = {"020    $a12345"}, .involved = "020", .number = 10,
       .argument = "020/a", .force = true, .error = "020 0:0 020 subfield $a (12345) not properly formatted"},
      {.name = "unusable where it belongs", .record = {"020    $z12345"}, .involved = "020", .number = 10,
       .argument = "020/z", .force = true},
      {.name = "valid moved to $a", .record = {"020    $z12345$z0306406152"}, .involved = "020", .number = 10,
       .argument = "020/z,020/a", .force = true, .change = "020 020 subfield $z moved to $a",
       .after = "020    1 $z12345$a0306406152", .modified = true},
      {.name = "valid in $z, to go to $a", .record = {"020    $z0306406152"}, .involved = "020", .number = 10,
       .argument = "020/z,020/a", .result = 4},
      {.name = "valid in $z, nowhere to go", .record = {"020    $z0306406152"}, .involved = "020", .number = 10,
       .argument = "020/z", .result = 3},
      {.name = "checked as ISSN", .record = {"020    $a0378-5955"}, .involved = "020", .number = 10,
       .argument = "020/a;022", .result = 3, .digestion = 65},
      {.name = "776 $x as ISSN", .record = {"776 08 $x0378-5956"}, .involved = "776", .number = 10,
       .argument = "776/x", .result = 5,
       .error = "776 5:5 Check-digit in ISSN (0378-5956) improper; check for accuracy"},
      {.name = "LC rules", .record = {"010    $a85-1234"}, .involved = "010", .number = 10, .argument = "010/a;LC",
       .result = 5,
       .error = "010 5:5 010 (85-1234) length incorrect; must be 12 characters (including spaces)\n"
                "Serial portion of 010 (85-1234) contains invalid character(s)\n"
                "Serial portion of 010 (85-1234) contains invalid hyphen\n"
                "Bad prefix length in 010 (85-1234); should be 3 spaces",
       .digestion = 11},
      {.name = "LCCN without digits", .record = {"010    $anone"}, .involved = "010", .number = 10,
       .argument = "010/a", .result = 4},
      {.name = "no such field", .record = {"020    $a0306406152"}, .involved = "020", .number = 10,
       .argument = "022/a,022/y;LC", .result = 5, .digestion = 12},
      {.name = "no such subfield", .record = {"020    $cUSD 10.00"}, .involved = "020", .number = 10,
       .argument = "020/a", .result = 5},
      {.name = "tag alone", .record = {"020    $a0306406152"}, .involved = "020", .number = 10, .argument = "020",
       .digestion = -1},
      {.name = "tags differ", .record = {"020    $a0306406152"}, .involved = "020", .number = 10,
       .argument = "020/a,022/z", .digestion = -1},
      {.name = "code twice", .record = {"020    $a0306406152"}, .involved = "020", .number = 10,
       .argument = "020/a,020/a", .digestion = -1},
      {.name = "no slash", .record = {"020    $a0306406152"}, .involved = "020", .number = 10,
       .argument = "020aa", .digestion = -1},
      {.name = "check-as not digits", .record = {"020    $a0306406152"}, .involved = "020", .number = 10,
       .argument = "020/a;02x", .digestion = -1},
      {.name = "read again", .record = {"020    $a0306406152"}, .involved = "020", .number = 10,
       .argument = "020/a;XY", .digestion = 0},
  });
}

// A value that is rewritten without a line of its own still has to reach the user, so it is handed
// over as extra error information for the rule's message to show.
TEST(SpecialStandardNumbers, TheFaultyValueFillsTheRulesPlaceholder) {
  run_testing::Validator v;
  RunCase(v, {.name = "qualifier without blank", .record = {"020    $a0306406152(pbk.)"}, .involved = "020",
              .number = 10, .argument = "020/a", .result = 4});
  // Entry 0 is selected next, so the test stops here if there is none; exactly one also means that
  // the value is not recorded twice.
  ASSERT_EQ(v->ExtraErrorInfoCount(), 1);
  v->ExtraErrorInfoNumber(0);
  // The text is the value as found in the record, not the corrected "0306406152 (pbk.)" with its
  // blank.
  EXPECT_EQ(v->ExtraErrorInfoText(), "0306406152(pbk.)");
}

// All three runs share one validator, because what is tested is the table it keeps between them.
// With a new validator for the last run, the emptied file would be read and the prefix "sn" would
// no longer be known.
TEST(SpecialStandardNumbers, LccnPrefixesAreLookedUpInCodesCfgOncePerObject) {
  run_testing::Validator v;
  // The prefix table comes from the repository's own data file, so the prefixes used here depend
  // on its content: sn must be listed in it and xy must not.
  v.Write("codes.cfg", run_testing::ReadFile(std::string(QM_REPO_DATA_DIR) + "/validation/codes.cfg"));
  // Kept in a variable because the same case runs before and after the file changes. The value is
  // in the twelve-character form: the prefix "sn " filled up to three places, two digits of year,
  // six of serial number and a blank.
  const SpecialCase defined{.name = "defined", .record = {"010    $asn 85001234 "}, .involved = "010",
                            .number = 10, .argument = "010/a", .result = 3};
  RunCase(v, defined);
  // This number is built just like the one before, so the unknown prefix is the one thing left to
  // report. The message quotes the whole value, closing blank included.
  RunCase(v, {.name = "not defined", .record = {"010    $axy 85001234 "}, .involved = "010", .number = 10,
              .argument = "010/a", .result = 5, .error = "010 5:5 010 prefix (xy 85001234 ) not defined"});
  // The entry read stays: a changed file is not read again.
  v.Write("codes.cfg", "[LccnPrefix]\r\n");
  // The file now has the section heading but no prefixes. The same result as before can therefore
  // come only from the entry already held in memory.
  RunCase(v, defined);
}

}  // namespace
}  // namespace quillmend::validation
