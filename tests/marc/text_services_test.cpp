/*
 * Pins the edge cases of three text helpers, each through a table of inputs and expected texts.
 * SplitAtLastSeparator and ReplaceAllText change the string they are given, so their loops work on
 * a fresh copy of each row, while SpaceAfterPunctuation returns its result. The last two also take
 * a record, built once per test from a Context.
 */
#include "marc/text_services.h"

#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "common/context.h"
#include "marc/utf8_marc_record.h"

namespace quillmend::marc {
namespace {

// With no match the whole text moves to the tail and the head is left empty. An empty separator
// does the reverse: the text stays and the tail is cleared.
TEST(TextServices, SplitAtLastSeparatorTakesTheRightmostMatch) {
  struct Case {
    std::string_view text, separator, want_text, want_tail;
  };
  const Case cases[] = {
      {"first second", " ", "first", "second"},
      {"first  second", " ", "first ", "second"},  // one blank stays with the head
      {"word", " ", "", "word"},
      {"", " ", "", ""},
      {"word", "", "word", ""},
      {"ab", "abc", "", "ab"},
      {"a--b--c", "--", "a--b", "c"},
      {"aXbxc", "x", "aXb", "c"},  // case counts
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " / " + std::string(c.separator));
    // The tail starts with old content so that a row expecting "" proves it is overwritten.
    std::string text(c.text), tail = "old tail";
    SplitAtLastSeparator(text, tail, c.separator);
    EXPECT_EQ(text, c.want_text);
    EXPECT_EQ(tail, c.want_tail);
  }
}

TEST(TextServices, ReplaceAllTextIgnoresCaseAndEnds) {
  Context ctx;
  const Utf8MarcRecordClass record(ctx);
  struct Case {
    std::string_view text, find, replacement, want;
  };
  // In "aabb" the match at index 1 gives "abb", whose new "ab" at the start is replaced in turn,
  // giving "bb".
  const Case cases[] = {
      {"B&W and b&w", "b&w", "black and white", "black and white and black and white"},
      {"i.e. so", "I.E.", "that is, ", "that is,  so"},
      // A replacement that forms the text again with what precedes it.
      {"aabb", "ab", "b", "bb"},
      // A replacement holding the text: the walk goes on after it.
      {"ab ab", "ab", "xaby", "xaby xaby"},
      {"AB", "ab", "abab", "abab"},
      {"nothing here", "zz", "y", "nothing here"},
      {"unchanged", "", "y", "unchanged"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " / " + std::string(c.find));
    std::string text(c.text);
    ReplaceAllText(text, c.find, c.replacement, record);
    EXPECT_EQ(text, c.want);
  }
}

// A blank goes in where a letter or digit follows the mark, even inside "3.5", but not between two
// marks as in "p.;" nor at the end of the text. An opening parenthesis gets its blank in front,
// unless it starts the text.
TEST(TextServices, SpaceAfterPunctuationFollowsItsTable) {
  Context ctx;
  const Utf8MarcRecordClass record(ctx);
  struct Case {
    std::string_view text, want;
  };
  const Case cases[] = {
      {"23cm", "23 cm"},
      {"(ill.)col", "(ill.) col"},
      {"[sic]Pub", "[sic] Pub"},
      {"p.;", "p.;"},
      {"3.5", "3. 5"},
      {"a;b:c", "a; b: c"},
      {"a; b", "a; b"},
      {"text(note)", "text (note)"},
      {"(start", "(start"},
      {"end.", "end."},
      {"x.(y", "x. (y"},  // the blank put before "(" follows the full stop
      {"", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text));
    EXPECT_EQ(SpaceAfterPunctuation(c.text, record), c.want);
  }
}

}  // namespace
}  // namespace quillmend::marc
