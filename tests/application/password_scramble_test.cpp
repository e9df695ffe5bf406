/*
 * Checks that PasswordScrambler turns a value into a row of numbers parted by blanks, and that
 * DescramblePassword turns the row back without needing the scrambler. The scrambler counts its
 * calls, and the count affects the stored form, so the test of changing forms makes its calls on
 * one object. Text that is no such row comes back as it is.
 */
#include "application/password_scramble.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace quillmend::application {
namespace {

std::vector<std::string> Numbers(const std::string& stored) {
  std::vector<std::string> out;
  std::size_t from = 0;
  // With "<=" a blank at the very end still yields a last empty piece, so a stray blank changes
  // the count.
  while (from <= stored.size()) {
    const std::size_t blank = stored.find(' ', from);
    out.push_back(stored.substr(from, blank - from));
    if (blank == std::string::npos) break;
    from = blank + 1;
  }
  return out;
}

TEST(PasswordScramble, ValuesOfEveryLengthComeBack) {
  struct Case {
    std::string text;
    std::size_t numbers;
    bool suffix;
  };
  // Up to ten octets give 11 numbers; longer values give one more than their octets, and a suffix.
  // The last value has 13 octets, as its one accented letter takes two, hence 14.
  const std::vector<Case> cases = {
      {"x", 11, false}, {"secret123", 11, false}, {"0123456789", 11, false},
      {"abcdefghijk", 12, true}, {std::string("p\xC3\xA4ss w=rd//;"), 14, true},
  };
  PasswordScrambler scrambler;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const std::string stored = scrambler.ScramblePassword(c.text);
    // The suffix follows the last blank and would otherwise be counted as a number.
    const std::string row = c.suffix ? stored.substr(0, stored.rfind(' ')) : stored;
    EXPECT_EQ(Numbers(row).size(), c.numbers);
    EXPECT_TRUE(stored.front() >= '0' && stored.front() <= '9');
    EXPECT_EQ(stored.back() < '0' || stored.back() > '9', c.suffix) << "long values end in letters";
    EXPECT_EQ(stored.find(c.text), std::string::npos) << "the value shows in its stored form";
    EXPECT_EQ(DescramblePassword(stored), c.text);
  }
}

TEST(PasswordScramble, TheStoredFormOfAShortValueChangesFromCallToCall) {
  PasswordScrambler scrambler;
  std::vector<std::string> forms;
  for (int i = 0; i < 12; ++i) forms.push_back(scrambler.ScramblePassword("pw"));
  EXPECT_NE(forms[0], forms[1]);
  EXPECT_EQ(forms[0], forms[9]) << "the call count runs 1..9 and starts again";
  for (const std::string& f : forms) EXPECT_EQ(DescramblePassword(f), "pw");
}

TEST(PasswordScramble, BlanksAroundTheValueAreDropped) {
  PasswordScrambler scrambler;
  EXPECT_EQ(DescramblePassword(scrambler.ScramblePassword("  pass word  ")), "pass word");
  // An empty value stays empty instead of becoming a row of 11 numbers.
  EXPECT_EQ(scrambler.ScramblePassword(""), "");
  EXPECT_EQ(DescramblePassword(""), "");
}

TEST(PasswordScramble, PlainAndUndecodableValuesPassUnchanged) {
  const std::vector<std::string> plain = {
      "hunter2",        // no blank
      "pass word 1",    // a letter first
      "1 2 3 x",        // a letter last
      " 12 ab 34 ",     // a piece that is no number
      "1 2 3 4 5 6 9999",  // a code beyond 255
      "40 50 60 70 1 80",  // a negative length
  };
  for (const std::string& v : plain) {
    SCOPED_TRACE(v);
    EXPECT_EQ(DescramblePassword(v), v);
  }
  EXPECT_EQ(DescramblePassword("40 50"), "") << "a row too short for its length gives nothing";
  EXPECT_EQ(DescramblePassword("40 50 60 70"), "");
}

}  // namespace
}  // namespace quillmend::application
