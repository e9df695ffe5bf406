#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "charset/utf8_char_class.h"
#include "common/component_error.h"
#include "marc/text/text_forms_internal.h"
#include "marc/text/text_test_util.h"

namespace quillmend::marc::text_forms {
namespace {

using testing::ShowExact;

// `n` blanks: the golden forms below spell out every run of them.
std::string B(int n) { return std::string(static_cast<std::size_t>(n), ' '); }

struct Case {
  std::string call_number;
  std::string want;
};

void ExpectForms(std::string_view type, const std::vector<Case>& cases, bool utf8 = true) {
  charset::Utf8CharClass chars;
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(type) + " [" + c.call_number + "]");
    EXPECT_EQ(ShowExact(NormalizeCallNumber(c.call_number, type, utf8, chars)), ShowExact(c.want));
  }
}

TEST(CallNumbers, PlainFormSqueezesAndUpperCases) {
  ExpectForms("9", {{"ab  c", "AB C"}, {"  x  ", "X"}, {"", ""}});
  ExpectForms("", {{"Fic Smi", "FIC SMI"}});
  // The scheme letters are compared exactly: a small "d" is no Dewey.
  ExpectForms("d", {{"5.2", "5.2"}});
}

TEST(CallNumbers, DeweyGoldenForms) {
  const std::vector<Case> cases = {
      {"813.54 H", "813.54 H"},
      {"92 Smith", "092 SMITH"},
      {"5.2", "005.2"},
      {"5.2 B", "5.2 B"},
      {"330", "330"},
      {"823/.914", "823 / .914"},
      {"823.914.", "823.914"},
      {"813.54 H.", "813.54 H"},
      {"J 398.2 Gri", "J 398.2 GRI"},
      {"R 42", "R 42"},
      {"R 42 B", "R 042 B"},
      {"E Sen", "E SEN"},
      {"641.5973 (2001)", "641.5973 ( 2001 )"},
      {"B Lin 1990", "B LIN 1990"},
      {"811.54 M36a", "811.54 M 36 A"},
      {"12;3", "012 ; 3"},
      {".5", ".5"},
      {"\xC3\xA9t\xC3\xA9 5 a", "ETE 005 A"},  // capitals of every script by their comparison form
  };
  ExpectForms("1", cases);
  ExpectForms("D", {{"92 Smith", "092 SMITH"}});
}

TEST(CallNumbers, LcGoldenForms) {
  const std::vector<Case> cases = {
      {"QA76.73.J38 S65 1999", "QA" + B(3) + "7673" + B(10) + "J 38" + B(3) + "S 65" + B(3) + "1999"},
      {"KF26 .A1 1990-1995", "KF" + B(3) + "26" + B(12) + "A 1" + B(3) + "1990 1995"},
      {"QA1 .A1 12-3456", "QA" + B(4) + "1" + B(12) + "A 1" + B(5) + "12 3456"},
      {"HF5549.5.T7 B5", "HF 55495" + B(11) + "T 7" + B(3) + "B 5"},
      {"QA76.76.O63 S56, 2000", "QA" + B(3) + "7676" + B(10) + "O 63" + B(3) + "S 56 ," + B(3) + "2000"},
      {"813.54 H", "81354" + B(14) + "H"},
      {"qa76.73.j38 s65 1999.", "QA" + B(3) + "7673" + B(10) + "J 38" + B(3) + "S 65" + B(3) + "1999"},
      {"  PR6045.O72  Z5  ", "PR 6045" + B(12) + "O 72" + B(3) + "Z 5"},
      {"E", "E"},
      {"JK1 .A2-A3", "JK" + B(4) + "1" + B(12) + "A" + B(4) + "2 A 3"},
      {"KF26 .A1 1990-1995, 2000", "KF" + B(3) + "26" + B(12) + "A 1" + B(3) + "1990 1995," + B(3) + "2000"},
      {"PS3545.I345", "PS 3545" + B(12) + "I 345"},
  };
  ExpectForms("0", cases);
  ExpectForms("L", {cases[0]});
  ExpectForms("2", {cases[1]});
  ExpectForms("N", {{"WB100 .B5", "WB" + B(2) + "100" + B(12) + "B 5"}});
}

TEST(CallNumbers, LcClassNumberOfMoreThanTenCharacters) {
  // Ten characters are read; the overflow digits go back over the end of
  // the first part, or in front of a rest that begins with a digit.
  ExpectForms("0", {
                       {"QA123456789012 .B5", "QA 1234567890" + B(3) + "12 B 5"},
                       {"QA12345678901 2 .B5", "QA 1234567890" + B(6) + "1" + B(3) + "2" + B(3) + "B 5"},
                   });
}

TEST(CallNumbers, SudocGoldenForms) {
  const std::string d = "\x1F";
  const std::vector<Case> cases = {
      {"A 13.2:T 73/4", "A" + B(3) + "13" + B(5) + "2" + B(2) + d + " T 73 4"},
      {"Y 4.AG 8/1:S.HRG.101-123",
       "Y" + B(4) + "4" + B(2) + "AG" + B(4) + "8" + B(5) + "1" + B(2) + d + " S .HRG .101" + B(2) + "123"},
      {"I 19.3", "I" + B(3) + "19" + B(5) + "3" + B(2) + d + " "},
      {"C 3.123456:", "C" + B(4) + "3" + B(2) + "3456" + B(2) + d + " "},
      {"y 3.2:1 2 3", "Y" + B(4) + "3" + B(5) + "2" + B(2) + d + " 123"},
  };
  ExpectForms("3", cases);
  ExpectForms("S", {cases[0]});
}

// A failure inside the walks reads as no form; a cancel the host's hook
// throws is no such failure.
TEST(CallNumbers, ACancelOfTheHookReachesTheCaller) {
  charset::Utf8CharClass chars;
  const auto cancel = [] { throw ComponentError(1, "Host", "cancelled"); };
  EXPECT_THROW(NormalizeCallNumber("813.54 H", "1", true, chars, cancel), ComponentError);
  EXPECT_EQ(NormalizeCallNumber("813.54 H", "1", true, chars, [] {}), "813.54 H");
}

}  // namespace
}  // namespace quillmend::marc::text_forms
