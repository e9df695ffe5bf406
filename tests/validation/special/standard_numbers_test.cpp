/*
 * Runs CheckStandardNumber directly on single values, without rules or a validator, and compares
 * its result code, the value it may have rewritten, its message and the LCCN prefix it hands back.
 * NumberHost supplies what the checker needs from outside: a record that gives the kind and
 * character set, and a prefix lookup that can be filled, left empty or made to fail. The ISBN,
 * ISSN, ISMN and coded-value tests are tables run by ExpectCases. The LCCN has a table of its own,
 * since one value can bring several messages and the outcome also depends on the record kind and
 * the LC rules.
 */
#include "validation/special/standard_numbers.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "marc/record_test_util.h"
#include "marc/utf8_marc_record.h"

namespace quillmend::validation {
namespace {

using marc::Utf8MarcRecordClass;

// What one check leaves behind: the result code together with the three strings that the checker
// writes through references.
struct Checked {
  StandardNumberResult result;
  std::string value;
  std::string message;
  // The starting text is one that no LCCN prefix could be, so finding it afterwards means that the
  // checker never set the prefix.
  std::string prefix = "untouched";
};

// A record whose kind and character set the checks read, and a prefix table
// that records the keys asked for.
class NumberHost {
 public:
  // The z at leader position 6 makes the record an authority record, and the a at position 9 marks
  // it as UTF-8, which matters when a message has to name a character of more than one byte.
  explicit NumberHost(bool authority = false) {
    const std::string leader = authority ? "00000nz  a2200000n  4500" : std::string(marc::testing::kBibLeader);
    // A 001 is enough, because the value to check is passed in by Check and not looked up in the
    // record.
    record_.MarcRecordIn(marc::testing::BuildRecord({"001 1"}, leader));
  }

  // Builds the field description and the host anew for each call, but `prefixes`, `keys` and
  // `unreadable` live on in the object. A test can therefore fill the table between two calls and
  // read the keys of all calls together.
  Checked Check(std::string_view as, std::string_view value, char code = 'a', std::string_view tag = "",
                bool lc = false, std::string_view indicators = "  ") {
    StandardNumberField field;
    // Without a tag the number is taken to stand in its home field. Given apart, as with check-as
    // 020 and tag 776, the value is checked as an ISBN but the advice in the message changes: a
    // linking field has no $z to send a bad number to.
    field.tag = tag.empty() ? as : tag;
    field.check_as_tag = as;
    field.code = code;
    field.lc_rules = lc;
    field.indicators = indicators;
    // The lookup has three answers: nothing when the table cannot be read, "NONE" when it can but
    // lacks the key, and otherwise the entry. The lambda refers to this object, which is fine as
    // the host lasts no longer than the call.
    StandardNumberHost host{record_, [this](const std::string& key) -> std::optional<std::string> {
                              // Noted before the answer is chosen, so failed lookups are counted
                              // as well.
                              keys.push_back(key);
                              if (unreadable) return std::nullopt;
                              const auto it = prefixes.find(key);
                              return it == prefixes.end() ? std::string("NONE") : it->second;
                            }};
    // The checker changes the value in place, so it works on this copy. The result given here is a
    // mere start value, overwritten by the next statement.
    Checked out{kNumberAcceptable, std::string(value), ""};
    out.result = CheckStandardNumber(field, host, out.value, out.prefix, out.message);
    return out;
  }

  std::map<std::string, std::string> prefixes;
  std::vector<std::string> keys;
  // Set to true to play a prefix table that cannot be read, which is a different matter from a
  // prefix that is not in it.
  bool unreadable = false;

 private:
  Utf8MarcRecordClass record_;
};

// One row of the tables below. Tag and indicators come last with defaults, so that rows for a
// number in its home field can leave them out.
struct Case {
  const char* as;  // check-as tag
  char code;
  const char* value;
  StandardNumberResult result;
  const char* after;  // value afterwards; nullptr: unchanged
  // Compared in full, also when empty: such a row demands that the checker says nothing, even if
  // it rewrites or refuses the value.
  const char* message;
  const char* tag = "";
  const char* indicators = "  ";
};

// Shared by the tables that need neither LC rules nor an authority record; the trace names the
// row, as a failure would otherwise point at this loop.
void ExpectCases(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.as) + " $" + c.code + " " + c.value);
    NumberHost host;
    const Checked got = host.Check(c.as, c.value, c.code, c.tag, false, c.indicators);
    EXPECT_EQ(got.result, c.result);
    // A null `after` compares with the input, so every row without a new value also checks that a
    // refused number is left as it was.
    EXPECT_EQ(got.value, c.after ? c.after : c.value);
    EXPECT_EQ(got.message, c.message);
  }
}

// The last digit of an ISBN-10 brings the weighted sum to a multiple of 11. For 0306406152 the
// weights 10 down to 2 give 27 + 42 + 24 + 24 + 3 + 10 = 130, and the final 2 makes 132, which is
// 12 times 11. With a final 3 the number fails. An X at the end counts as 10.
TEST(StandardNumberIsbn, CheckDigitsCleanUpsAndMisplacedNumbers) {
  // Nine digits get a 0 in front if the check digit then fits: 306406152 is repaired, while
  // 306406153 is refused for its length. Subfields $y and $z are where wrong numbers belong, so a
  // bad check digit passes there, and in 020 $z it is the valid number that is out of place. A
  // missing blank before the qualifier, or a blank inside the number, is put right without a
  // message.
  ExpectCases({
      {"020", 'a', "0306406152", kNumberAcceptable, nullptr, ""},
      {"020", 'a', "080442957X", kNumberAcceptable, nullptr, ""},
      {"020", 'a', "9780306406157", kNumberAcceptable, nullptr, ""},
      {"020", 'a', "9780306406157 (pbk.)", kNumberAcceptable, nullptr, ""},
      {"020", 'a', "0306406153", kNumberUnusable, nullptr,
       "Check-digit in ISBN (0306406153) improper; revise, move to subfield $z, or delete subfield"},
      {"020", 'a', "0306406153", kNumberUnusable, nullptr,
       "Check-digit in ISBN (0306406153) improper; check for accuracy", "776"},
      {"020", 'z', "0306406153", kNumberAcceptable, nullptr, ""},
      {"020", 'y', "0306406153", kNumberAcceptable, nullptr, ""},
      {"020", 'a', "9780306406158", kNumberUnusable, nullptr,
       "Check-digit in ISBN (9780306406158) improper; revise, move to subfield $z, or delete subfield"},
      {"020", 'a', "0-306-40615-2", kNumberRewritten, "0306406152", "Remove hyphen(s) from ISBN (0-306-40615-2)"},
      {"020", 'a', "ISBN 0306406152", kNumberRewritten, "0306406152", "Remove prefix from ISBN (ISBN 0306406152)"},
      {"020", 'a', "isbn:0306406152", kNumberRewritten, "0306406152", "Remove prefix from ISBN (isbn:0306406152)"},
      {"020", 'a', "080442957x", kNumberRewritten, "080442957X", "Need upper-case character in ISBN (080442957x)"},
      {"020", 'a', "306406152", kNumberRewritten, "0306406152", "ISBN (306406152) has incorrect length"},
      {"020", 'a', "306406152 (pbk.)", kNumberRewritten, "0306406152 (pbk.)",
       "ISBN (306406152 (pbk.)) has incorrect length or bad data"},
      {"020", 'a', "306406153", kNumberUnusable, nullptr, "ISBN (306406153) has incorrect length"},
      {"020", 'a', "0306406152(pbk.)", kNumberRewritten, "0306406152 (pbk.)", ""},
      {"020", 'a', "0306 406152", kNumberRewritten, "0306406152", ""},
      {"020", 'a', "1234567890123", kNumberUnusable, nullptr, "ISBN-13 (1234567890123) must begin '978' or '979'"},
      {"020", 'a', "12345", kNumberUnusable, nullptr, "ISBN (12345) has incorrect length"},
      {"020", 'a', "12345 (pbk.)", kNumberUnusable, nullptr, "ISBN (12345 (pbk.)) has incorrect length or has bad data"},
      {"020", 'a', "12345X7890", kNumberUnusable, nullptr, "Unrecognized character (X) in ISBN (12345X7890)"},
      {"020", 'a', "12345a7890", kNumberUnusable, nullptr, "ISBN (12345a7890) has incorrect length or has bad data"},
      {"020", 'z', "0306406152", kNumberBelongsInA, nullptr,
       "ISBN (0306406152) in subfield $z is valid for use in subfield $a"},
      {"776", 'z', "0306406152", kNumberAcceptable, nullptr, ""},  // no branch of its own: an ISBN
  });
}

// The weights run from 8 down to 2: 0378-595 gives 21 + 42 + 40 + 20 + 27 + 10 = 160, and the
// final 5 makes 165, which is 15 times 11. For 2434-561 the sum is 122, so 10 is needed and the
// last character is X.
TEST(StandardNumberIssn, CheckDigitsHyphenAndCase) {
  // A lower-case x is the one thing repaired here. Other than with an ISBN, a missing hyphen makes
  // the value unusable and is not put in. The invalid letter is named in upper case, (A) for
  // 0378-5a55, while the quoted number keeps its own case.
  ExpectCases({
      {"022", 'a', "0378-5955", kNumberAcceptable, nullptr, ""},
      {"022", 'a', "0378-5955 (Print)", kNumberAcceptable, nullptr, ""},
      {"022", 'a', "2434-561X", kNumberAcceptable, nullptr, ""},
      {"022", 'a', "2434-561x", kNumberRewritten, "2434-561X", "Need upper-case character in ISSN (2434-561x)"},
      {"022", 'a', "03785955", kNumberUnusable, nullptr, "ISSN (03785955) has incorrect length"},
      {"022", 'a', "0378 5955", kNumberUnusable, nullptr, "ISSN (0378 5955) requires hyphen as 5th character"},
      {"022", 'a', "0378-59551", kNumberUnusable, nullptr, "Invalid character(s) (1) in ISSN (0378-59551)"},
      {"022", 'a', "0378-5a55", kNumberUnusable, nullptr, "Invalid character (A) in ISSN (0378-5a55)"},
      // In UTF-8 the character is named whole.
      {"022", 'a', "0378-\xC3\xA9" "55", kNumberUnusable, nullptr,
       "Invalid character (\xC3\xA9) in ISSN (0378-\xC3\xA9" "55)"},
      {"022", 'a', "0378-5956", kNumberUnusable, nullptr,
       "Check-digit in ISSN (0378-5956) improper; revise, move to subfield $y, or delete subfield"},
      {"490", 'x', "0378-5956", kNumberUnusable, nullptr,
       "Check-digit in ISSN (0378-5956) improper; check for accuracy"},
      // A wrong check digit where invalid numbers belong is no fault.
      {"022", 'y', "0378-5956", kNumberAcceptable, nullptr, ""},
      {"022", 'z', "0378-5956", kNumberAcceptable, nullptr, ""},
      {"022", 'y', "0378-5955", kNumberBelongsInA, nullptr,
       "ISSN (0378-5955) in subfield $y is valid for use in subfield $a"},
      {"776", 'x', "0378-5955", kNumberAcceptable, nullptr, ""},
  });
}

// A first indicator of 2 is what makes the 024 an ISMN; with 3 any text passes. The M of the
// ten-character form counts as 3 and must stand first. Its weights are 3 and 1 in turn: M23067118
// gives 9 + 2 + 9 + 0 + 18 + 7 + 3 + 1 + 24 = 73, so the check digit is 7. The form with 979-0 in
// place of the M ends in the same digit.
TEST(StandardNumberIsmn, TenAndThirteenCharacterForms) {
  // The two forms differ in more than length. Hyphens are taken out of the ten-character form but
  // accepted in the thirteen-character one, and a bad check digit brings a message for the longer
  // form alone.
  ExpectCases({
      {"024", 'a', "M-2306-7118-7", kNumberRewritten, "M230671187", "", "", "2 "},
      {"024", 'a', "M230671187 (score)", kNumberAcceptable, nullptr, "", "", "2 "},
      {"024", 'a', "M230671188", kNumberUnusable, nullptr, "", "", "2 "},
      {"024", 'a', "2M30671187", kNumberUnusable, nullptr, "", "", "2 "},
      {"024", 'a', "979-0-2306-7118-7", kNumberAcceptable, nullptr, "", "", "2 "},
      {"024", 'a', "9790230671188", kNumberUnusable, nullptr,
       "Check-digit in ISMN (9790230671188) improper; revise, move to subfield $z, or delete subfield", "", "2 "},
      {"024", 'z', "9790230671188", kNumberAcceptable, nullptr, "", "", "2 "},
      {"024", 'a', "979023067118M", kNumberUnusable, nullptr, "Unrecognized character (M) in ISBN (979023067118M)",
       "", "2 "},
      {"024", 'a', "12345", kNumberUnusable, nullptr, "", "", "2 "},
      {"024", 'a', "anything", kNumberAcceptable, nullptr, "", "", "3 "},
  });
}

// These fields are checked for shape and range, not for a check digit, and their messages stay
// empty throughout, so the result code and the value carry the whole answer.
TEST(StandardNumberCodedValues, NationalBibliographyNumbersAndCodedDates) {
  // In the 016, a number starting with 67 is set between blanks, "671234567E" becoming "
  // 671234567E ", while one starting with 2001 loses its leading blank; 66 and 2000 are refused.
  // In 045 $b a d and the year may be followed by month, day and hour, each of two digits, so
  // month 13 and hour 25 fail. In the 263, "--" may stand for the month, and the year has two or
  // four digits: 8504 passes, but 199812 does not.
  ExpectCases({
      {"016", 'a', "671234567E", kNumberRewritten, " 671234567E ", ""},
      {"016", 'a', " 671234567E ", kNumberAcceptable, nullptr, ""},
      {"016", 'a', "20011234567F", kNumberRewritten, "20011234567 F", ""},
      {"016", 'a', " 20011234567L2", kNumberRewritten, "20011234567L2", ""},
      {"016", 'a', "671234567", kNumberRewritten, " 671234567  ", ""},  // digits to the end: taken whole
      {"016", 'a', "661234567E", kNumberUnusable, nullptr, ""},
      {"016", 'a', "20001234567", kNumberUnusable, nullptr, ""},
      {"016", 'a', "x671234567E", kNumberUnusable, nullptr, ""},
      {"016", 'a', "6712345678", kNumberUnusable, nullptr, ""},
      {"016", 'a', "abcd", kNumberUnusable, nullptr, ""},
      {"045", 'a', "d7d9", kNumberAcceptable, nullptr, ""},
      {"045", 'a', "a0b-", kNumberAcceptable, nullptr, ""},
      {"045", 'a', "a1d9", kNumberUnusable, nullptr, ""},
      {"045", 'a', "z9d9", kNumberUnusable, nullptr, ""},
      {"045", 'a', "d7", kNumberUnusable, nullptr, ""},
      {"045", 'b', "d1985", kNumberAcceptable, nullptr, ""},
      {"045", 'b', "d198513", kNumberUnusable, nullptr, ""},
      {"045", 'b', "d19850412", kNumberAcceptable, nullptr, ""},
      {"045", 'b', "d1985041223", kNumberAcceptable, nullptr, ""},
      {"045", 'b', "d1985041225", kNumberUnusable, nullptr, ""},
      {"045", 'b', "x1985", kNumberUnusable, nullptr, ""},
      {"045", 'b', "d19851", kNumberUnusable, nullptr, ""},
      {"045", 'c', "2500000", kNumberAcceptable, nullptr, ""},
      {"045", 'c', "25a0", kNumberUnusable, nullptr, ""},
      {"045", 'd', "anything", kNumberAcceptable, nullptr, ""},
      {"046", 'a', "s", kNumberAcceptable, nullptr, ""},
      {"046", 'a', "x", kNumberUnusable, nullptr, ""},
      {"046", 'a', "st", kNumberUnusable, nullptr, ""},
      {"046", 'b', "1985", kNumberAcceptable, nullptr, ""},
      {"046", 'c', "19uu", kNumberAcceptable, nullptr, ""},
      {"046", 'b', "198504", kNumberUnusable, nullptr, ""},
      {"046", 'f', "anything", kNumberAcceptable, nullptr, ""},
      {"263", 'a', "200104", kNumberAcceptable, nullptr, ""},
      {"263", 'a', "2001--", kNumberAcceptable, nullptr, ""},
      {"263", 'a', "200113", kNumberUnusable, nullptr, ""},
      {"263", 'a', "199812", kNumberUnusable, nullptr, ""},
      {"263", 'a', "8504", kNumberAcceptable, nullptr, ""},
      {"263", 'a', "85--", kNumberAcceptable, nullptr, ""},
      {"263", 'a', "8513", kNumberUnusable, nullptr, ""},
      {"263", 'a', "20010", kNumberUnusable, nullptr, ""},
  });
}

// Apart from Case because the LC switch and the record kind vary here, and because one value can
// bring several messages.
struct LccnCase {
  const char* value;
  bool lc;
  bool authority;
  StandardNumberResult result;
  const char* after;  // nullptr: unchanged
  // One entry for each line, in the order the checker writes them; an empty list demands an empty
  // message.
  std::vector<std::string> messages;
};

// The older form has twelve places: prefix in three, year in two, serial number in six and a
// suffix. "85-1234" is thus rebuilt as three blanks, 85, 001234 and a blank. The newer form has a
// prefix of two places, a year of four and the six-digit serial number, with no suffix.
TEST(StandardNumberLccn, MessagesInOrderAndTheRebuiltNumber) {
  // Message and result are independent of each other: the seven digits of "   1234567 " bring a
  // message and are still acceptable, while "  2001012345 " is rewritten without a word. The LC
  // rules are stricter: they drop the "/AC" that passes without them, and they add a line on the
  // overall length. On an authority record a missing prefix is reported too.
  const LccnCase cases[] = {
      {"   85001234 ", false, false, kNumberAcceptable, nullptr, {}},
      {"  2001012345", false, false, kNumberAcceptable, nullptr, {}},
      {"   85001234 /AC", false, false, kNumberAcceptable, nullptr, {}},
      {"   85001234 /AC",
       true,
       false,
       kNumberRewritten,
       "   85001234 ",
       {"010 (   85001234 /AC) length incorrect; must be 12 characters (including spaces)",
        "010 (   85001234 /AC) contains suffix; all suffixes now invalid"}},
      {"85-1234",
       false,
       false,
       kNumberRewritten,
       "   85001234 ",
       {"Suffix in 010 (85-1234) missing; should be space",
        "Bad prefix length in 010 (85-1234); should be 3 spaces"}},
      {"85-1234",
       true,
       false,
       kNumberRewritten,
       "   85001234 ",
       {"010 (85-1234) length incorrect; must be 12 characters (including spaces)",
        "Serial portion of 010 (85-1234) contains invalid character(s)",
        "Serial portion of 010 (85-1234) contains invalid hyphen",
        "Bad prefix length in 010 (85-1234); should be 3 spaces"}},
      {"n 85001234",
       false,
       true,
       kNumberRewritten,
       "n  85001234 ",
       {"Suffix in 010 (n 85001234) missing; should be space",
        "Bad prefix length in 010 (n 85001234); should be 3, including spaces",
        "010 prefix (n 85001234) not defined"}},
      // Ten digits and one blank are the newer form, the blank dropped.
      {"  2001012345 ", false, false, kNumberRewritten, "  2001012345", {}},
      {"  2001012345/AC", false, false, kNumberRewritten, "  2001012345", {}},
      {"  2001012345  ", false, false, kNumberRewritten, "  2001012345",
       {"010 (  2001012345  ) should not have any suffix"}},
      {"   1234567 ", false, false, kNumberAcceptable, nullptr,
       {"Serial portion of 010 (1234567) has invalid length"}},
      {"   85001234", false, true, kNumberRewritten, "   85001234 ",
       {"Suffix in 010 (   85001234) missing; should be space"}},
      {"85001234 ", false, true, kNumberRewritten, "   85001234 ", {"Prefix required in 010 (85001234 )"}},
      {"   85001234/AC", false, false, kNumberRewritten, "   85001234 /AC",
       {"Suffix in 010 (   85001234/AC) should start with a space"}},
      {"   85001234 AC", false, false, kNumberRewritten, "   85001234 AC ",
       {"Serial portion of 010 (85001234 AC) contains invalid character(s)",
        "Serial portion of 010 (85001234 AC) has invalid length",
        "Suffix in 010 (   85001234 AC) missing; should be space"}},
      {"   85001234  ", true, false, kNumberRewritten, "   85001234 ",
       {"010 (   85001234  ) length incorrect; must be 12 characters (including spaces)",
        "Suffix in 010 (   85001234  ) should be single space"}},
      {" sn85001234 ", false, false, kNumberRewritten, "sn 85001234 ",
       {"010 prefix ( sn) begins with space(s)", "010 prefix ( sn85001234 ) not defined"}},
      {"no digits", false, false, kNumberUnusable, nullptr, {}},
  };
  for (const LccnCase& c : cases) {
    // The brackets make leading and trailing blanks visible in a failure, and those are what many
    // of these rows differ in.
    SCOPED_TRACE(std::string("[") + c.value + "] lc " + (c.lc ? "on" : "off"));
    // The prefix table is left empty, so every prefix with letters in these rows is reported as
    // not defined.
    NumberHost host(c.authority);
    const Checked got = host.Check("010", c.value, 'a', "", c.lc);
    EXPECT_EQ(got.result, c.result);
    EXPECT_EQ(got.value, c.after ? c.after : c.value);
    std::string expected;
    // Joined by AppendMessageLine, so that the expected text has the same line breaks as the
    // messages gathered by the checker.
    for (const std::string& m : c.messages) AppendMessageLine(expected, m);
    EXPECT_EQ(got.message, expected);
  }
}

// Looking up a prefix costs a read of the table, so a blank one must not cause it. The order of
// the calls matters, as `keys` gathers over all checks made with the same host.
TEST(StandardNumberLccn, PrefixIsHandedBackAndLookedUpByKindOnlyWhenItHasLetters) {
  NumberHost bib;
  // The prefix comes back with its full width of three blanks, not trimmed to nothing.
  EXPECT_EQ(bib.Check("010", "   85001234 ").prefix, "   ");
  EXPECT_TRUE(bib.keys.empty());
  // Without digits the value is given up before a prefix is split off, so the string passed in
  // keeps its old content.
  EXPECT_EQ(bib.Check("010", "no digits").prefix, "untouched");

  // The key starts with B for a bibliographic record, followed by the prefix without its filling
  // blank: "sn " is looked up as sn.
  bib.prefixes["BsnB"] = "sn";
  const Checked defined = bib.Check("010", "sn 85001234 ");
  EXPECT_EQ(defined.result, kNumberAcceptable);
  EXPECT_EQ(defined.message, "");
  // One key in all: neither the blank prefix nor the value without digits has added any.
  EXPECT_EQ(bib.keys, std::vector<std::string>{"BsnB"});

  NumberHost authority(true);
  authority.Check("010", "n 85001234");
  // The same lookup from an authority record starts with A, so a prefix can be defined for one
  // kind of record and not for the other.
  EXPECT_EQ(authority.keys, std::vector<std::string>{"AnB"});
}

// With a readable table the same value is rewritten and its prefix reported as not defined, as in
// the table above. Here the lookup fails, and nothing may be said about the prefix.
TEST(StandardNumberLccn, AnUnreadablePrefixTableMakesTheValueUnusableAndKeepsTheMessagesFound) {
  NumberHost host(true);
  host.unreadable = true;
  const Checked got = host.Check("010", "n 85001234");
  EXPECT_EQ(got.result, kNumberUnusable);
  // The rebuilt "n  85001234 " must not appear, because the check breaks off before the value is
  // replaced.
  EXPECT_EQ(got.value, "n 85001234");
  // The two lines found before the lookup survive, joined by a line break and without one at the
  // end.
  EXPECT_EQ(got.message,
            "Suffix in 010 (n 85001234) missing; should be space\n"
            "Bad prefix length in 010 (n 85001234); should be 3, including spaces");
}

}  // namespace
}  // namespace quillmend::validation
