/*
 * Exercises the low-level string helpers of the text rules: searching, replacing, padding,
 * delimiter edits, thesis phrases, byte normalization and character-wise access. Positions count
 * from 1, and the search functions return 0 for no match. Many helpers take a flag that selects
 * UTF-8 characters or single bytes, and the tests run the same text both ways to show where the
 * results part. Most tests are tables of inputs and exact results, so a changed edge case shows up
 * as one traced row.
 */
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "common/ascii.h"
#include "marc/text/text_rules_internal.h"
#include "marc/text/text_test_util.h"

namespace quillmend::marc::text_rules {
namespace {

using testing::D;
using testing::ShowExact;

// A start below 1 inserts in front and removes nothing, so start 0 with length 1 gives Xabc. A
// start past the end appends, a negative length counts as 0, and a length that runs over is cut:
// start 3, length 4 removes only the c.
TEST(TextPrimitives, SafeStuffCoversEveryStartAndLength) {
  struct Case { std::string_view text; long start; int length; std::string_view want; };
  const Case cases[] = {
      {"abc", 2, 0, "aXbc"}, {"abc", 2, 1, "aXc"},  {"abc", 0, 1, "Xabc"}, {"abc", 4, 1, "abcX"},
      {"abc", 9, 0, "abcX"}, {"abc", 1, 5, "X"},    {"abc", 1, 2, "Xc"},   {"abc", 1, 0, "Xabc"},
      {"abc", -7, -3, "Xabc"}, {"abc", 3, 4, "abX"}, {"", 5, 3, "X"},      {"", -1, 0, "X"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " @" + std::to_string(c.start) + "/" + std::to_string(c.length));
    EXPECT_EQ(SafeStuff(c.text, c.start, c.length, "X"), c.want);
  }
}

// The search runs from the right and calls the callback once for each position tried. The counter
// is never reset, so the expected totals add up: "ab" tries positions 5 and 4, taking 1 to 3, and
// "x" tries all six, taking it to 9.
TEST(TextPrimitives, RatFindsLastOccurrenceAndYieldsPerPosition) {
  int yields = 0;
  const std::function<void()> count = [&] { ++yields; };
  EXPECT_EQ(Rat("abcabc", "bc", count), 5);
  EXPECT_EQ(yields, 1);
  EXPECT_EQ(Rat("abcabc", "ab", count), 4);
  EXPECT_EQ(yields, 3);
  EXPECT_EQ(Rat("abcabc", "x", count), 0);  // every position tried
  EXPECT_EQ(yields, 9);
  EXPECT_EQ(Rat("abcabc", "abcabc", count), 1);
  EXPECT_EQ(yields, 10);
  EXPECT_EQ(Rat("a", "ab"), 0);
  EXPECT_EQ(Rat("abc", ""), 0);
  EXPECT_EQ(Rat("", "a"), 0);
  EXPECT_EQ(Rat("abc", "x"), 0);
}

// The start position itself is included, and 0 acts like 1. From 2, the match at 1 in "ab ab AB"
// is passed over and 4 is found; from 8 too little text is left. C1 and E1 differ by the same bit
// as an ASCII letter pair but must not match.
TEST(TextPrimitives, FindNoCaseGivesFirstPlaceFromStart) {
  const struct {
    std::string_view hay, needle;
    std::size_t start, found;
  } cases[] = {
      {"Thesis (Ph. D.)--Pellmoor University", "pellmoor univ", 1, 18},
      {"pPpPELLMOOR UNIV", "Pellmoor Univ", 1, 4},
      {"ab ab AB", "aB", 2, 4},
      {"ab ab AB", "aB", 5, 7},
      {"ab ab AB", "aB", 8, 0},
      {"ab ab AB", "aB", 0, 1},
      {"x), Pellmoor", "), pellmoor", 1, 2},
      {"x)) ), Pellmoor", "), pellmoor", 1, 5},
      {"ends at it", "IT", 1, 9},
      {"short", "longer than it", 1, 0},
      {"no match here", "--university", 1, 0},
      {"\xC1" "b \xE1" "B", "\xE1" "b", 1, 4},  // only ASCII letters fold
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.hay) + " / " + std::string(c.needle));
    EXPECT_EQ(FindNoCase(c.hay, c.needle, c.start), c.found);
  }
}

// The arguments are not interchangeable: 0 means the first text ran out without a difference, not
// that the two are equal. So "ab" against "abc" gives 0, while "x" against an empty text gives 1.
TEST(TextPrimitives, ClclGivesFirstDifference) {
  EXPECT_EQ(CLCL("abc", "abd", false), 3);
  EXPECT_EQ(CLCL("ab", "abc", false), 0);
  EXPECT_EQ(CLCL("x", "", false), 1);
  EXPECT_EQ(CLCL("", "x", false), 0);
  // By characters: the difference is reported where the character begins.
  EXPECT_EQ(CLCL("a\xC3\xA9z", "a\xC3\xA8z", true), 2);
  EXPECT_EQ(CLCL("a\xC3\xA9z", "a\xC3\xA8z", false), 3);
  EXPECT_EQ(CLCL("a\xC3\xA9", "a\xC3\xA9xyz", true), 0);
}

TEST(TextPrimitives, ReplaceCharactersScansBackwardsOverChangingText) {
  // Going backwards, the match at 2 turns "aab" into "ab", which then matches at 1 and leaves "b".
  // A single forward pass would stop at "ab".
  EXPECT_EQ(ReplaceCharacters("aab", "ab", "b", false), "b");
  // The last argument squeezes runs of the replacement: the double hyphen becomes one blank here
  // and two in the next check.
  EXPECT_EQ(ReplaceCharacters("a-b--c", "-", " ", true), "a b c");
  EXPECT_EQ(ReplaceCharacters("a-b--c", "-", " ", false), "a b  c");
  EXPECT_EQ(ReplaceCharacters("abc", "", "x", false), "abc");
  EXPECT_EQ(ReplaceCharacters("abc", "b", "b", false), "abc");
  // Inserted text is not matched again, so a replacement that contains the target still ends:
  // three hyphens give six.
  EXPECT_EQ(ReplaceCharacters("---", "-", "--", false), "------");
}

TEST(TextPrimitives, SqueezingAndTrimmingUnits) {
  EXPECT_EQ(RemoveRepeatedCharacters("a   b", " "), "a b");
  EXPECT_EQ(RemoveRepeatedCharacters("0001", "0"), "01");
  // The unit may be longer than one character; the repeated "ab" shrinks to a single one.
  EXPECT_EQ(RemoveRepeatedCharacters("abababx", "ab"), "abx");
  EXPECT_EQ(RemoveRepeatedCharacters("aaa", ""), "aaa");  // must end
  EXPECT_EQ(RemoveSpaces(" a b  c "), "abc");
  EXPECT_EQ(RemoveLeadingCharacter("000123", "0"), "123");
  EXPECT_EQ(RemoveLeadingCharacter("000", "0"), "");
  EXPECT_EQ(RemoveLeadingCharacter("x00", "0"), "x00");
  EXPECT_EQ(RemoveTrailingCharacter("abc...", "."), "abc");
  EXPECT_EQ(RemoveTrailingCharacter("...", "."), "");
  EXPECT_EQ(RemoveTrailingCharacter(".", ".."), ".");
  EXPECT_EQ(RemoveLeadingCharacter("aa", ""), "aa");
}

TEST(TextPrimitives, Padding) {
  EXPECT_EQ(LeftPad("abc", 5, "#"), "##abc");
  // Text wider than the field loses its left part, so numbers lose their high digits: 12345 in
  // width 3 gives 345. A minus sign is padded like any other character, hence 00-7.
  EXPECT_EQ(LeftPad("abcdef", 3, "#"), "def");
  EXPECT_EQ(LeftPad("abc", 3, "#"), "abc");
  EXPECT_EQ(LeftPadNumber(12345, 3, "0"), "345");
  EXPECT_EQ(LeftPadNumber(7, 3, "0"), "007");
  EXPECT_EQ(LeftPadNumber(-7, 4, "0"), "00-7");
}

// The second argument is the replacement and the third the target, where empty means the subfield
// delimiter. A visible replacement leaves the subfield code in place, while an empty or blank one
// takes the code away too and leaves one blank.
TEST(DelimiterEdits, RemoveDelimitersByReplacement) {
  const std::string field = D("‡aSmith, John,‡d1900-");
  EXPECT_EQ(RemoveDelimiters(field, "|", ""), "|aSmith, John,|d1900-");
  EXPECT_EQ(RemoveDelimiters(field, D("‡"), ""), "$aSmith, John,$d1900-");
  EXPECT_EQ(RemoveDelimiters(field, "", ""), " Smith, John, 1900-");
  EXPECT_EQ(RemoveDelimiters(field, " ", ""), " Smith, John, 1900-");
  EXPECT_EQ(RemoveDelimiters("plain", "", ""), "plain");
  EXPECT_EQ(RemoveDelimiters(D("ab‡"), "", ""), "ab ");
  EXPECT_EQ(RemoveDelimiters("a/b/c", "--", "/"), "a--b--c");
}

// Replaced text is not scanned again; otherwise "//" would keep yielding new targets and the loop
// would not end. The single callback confirms one replacement.
TEST(DelimiterEdits, RemoveDelimitersEndsWhenReplacementHoldsTarget) {
  int yields = 0;
  EXPECT_EQ(RemoveDelimiters("a/b", "//", "/", [&] { ++yields; }), "a//b");
  EXPECT_EQ(yields, 1);
  EXPECT_EQ(RemoveDelimiters("a  b", " ", " "), "a b");
}

TEST(DelimiterEdits, SpacesAroundDelimiters) {
  // No blank goes before a delimiter at the very start, and one already present is not counted, so
  // "Smith, " ends up with two.
  EXPECT_EQ(AddSpacesAroundDelimiters(D("‡aSmith,‡d1900-")), D("‡a Smith, ‡d 1900-"));
  EXPECT_EQ(AddSpacesAroundDelimiters(D("‡aSmith, ‡d1900-")), D("‡a Smith,  ‡d 1900-"));
  EXPECT_EQ(AddSpacesAroundDelimiters(D("abc‡")), D("abc‡"));
  EXPECT_EQ(AddSpacesAroundDelimiters(D("x‡a")), D("x ‡a "));
  EXPECT_EQ(AddSpacesAroundDelimiters(D("‡a‡")), D("‡a ‡"));
  // A delimiter whose code is a delimiter takes the blank put before that one.
  EXPECT_EQ(AddSpacesAroundDelimiters(D("‡‡a")), D("‡  ‡a "));
  // The blank put before the second delimiter lands where the first one's code would be and gets
  // its own blank after it, which makes two between neighbours.
  EXPECT_EQ(AddSpacesAroundDelimiters(D("b‡‡‡a")), D("b ‡  ‡  ‡a "));
  EXPECT_EQ(RemoveSpacesAroundDelimiters(D("‡a Smith ‡d 1900- ")), D("‡aSmith‡d1900-"));
  EXPECT_EQ(RemoveSpacesAroundDelimiters(D("  ab ‡c d")), D("ab‡cd"));
  EXPECT_EQ(RemoveSpacesAroundDelimiters(D("  ab‡c d")), D("  ab‡cd"));
  EXPECT_EQ(RemoveSpacesAroundDelimiters(" no delimiters "), " no delimiters ");
}

TEST(ThesisPhrases, NoteRefersToOtherWorkInAnyCase) {
  EXPECT_TRUE(NoteRefersToOtherWork("ABSTRACT OF thesis"));
  EXPECT_TRUE(NoteRefersToOtherWork("Issued also as"));
  EXPECT_TRUE(NoteRefersToOtherWork("x The Author's thesis"));
  EXPECT_TRUE(NoteRefersToOtherWork("Thesis, UNDER THE TITLE"));
  // The search must go on after a near miss: "under the " fails to continue as "title", yet "under
  // title" follows it.
  EXPECT_TRUE(NoteRefersToOtherWork("Thesis, under the under title"));
  EXPECT_FALSE(NoteRefersToOtherWork("Thesis (Ph. D.)--Pellmoor University, 1990."));
  EXPECT_FALSE(NoteRefersToOtherWork("Thesis, under the titl"));
  EXPECT_FALSE(NoteRefersToOtherWork("Thesis, wit\xc3\xa9 title"));
  EXPECT_FALSE(NoteRefersToOtherWork(""));
}

// Places are passed by their first two octets: every phrase is found
// wherever it stands in a longer note, in either case, and one letter short
// or changed it is found nowhere.
TEST(ThesisPhrases, NoteRefersToOtherWorkWhereverThePhraseStands) {
  // The filler must hold none of the phrases itself, or the negative checks below would fail. It
  // is longer than 40 characters, so each offset gives a different prefix.
  const std::string filler = "Thesis (Ph. D.)--University of Wisconsin, 1990; rebound ";
  for (const std::string_view phrase :
       {"abstract of", "based on", "issued also", "originally", "praeses", "respondent", "revision of",
        "submitted to", "thesis statement", "translation of", "the author's", "under the title", "under title",
        "with title"}) {
    std::string changed(phrase);
    changed.back() = '#';
    const std::string_view cut = phrase.substr(0, phrase.size() - 1);
    for (std::size_t at = 0; at <= 40; ++at) {
      SCOPED_TRACE(std::string(phrase) + " at " + std::to_string(at));
      const std::string before = filler.substr(0, at);
      EXPECT_TRUE(NoteRefersToOtherWork(before + std::string(phrase) + filler));
      // Here the phrase ends the note, so a match must succeed with no text after it; the cut form
      // below ends the note one letter short.
      EXPECT_TRUE(NoteRefersToOtherWork(before + common::AsciiUpper(phrase)));
      EXPECT_FALSE(NoteRefersToOtherWork(before + changed + filler));
      EXPECT_FALSE(NoteRefersToOtherWork(before + std::string(cut)));
    }
  }
}

// Input is expected in upper case without full stops. Besides listed forms such as PH D, single
// capitals parted by exactly one blank count, so MA, a double blank and a trailing blank all fail.
TEST(DegreeAbbreviation, ListedFormsAndSpacedCapitals) {
  for (std::string_view yes : {"PH D", "M MUSIC", "D MUS", "ED D", "M A", "B S", "M"}) {
    SCOPED_TRACE(yes);
    EXPECT_TRUE(IsDegreeAbbreviation(yes));
  }
  for (std::string_view no : {"", "MA", "M  A", "M A ", "m a", "PHD", "M 1"}) {
    SCOPED_TRACE(no);
    EXPECT_FALSE(IsDegreeAbbreviation(no));
  }
}

// The same byte can map differently by set: C0 gives L under M but 0 under V, and 87 vanishes
// under M but leaves a blank under V. Blanks are not squeezed: the comma and the delimiter with
// its code after John each leave one. A set outside the known ones, like L, gives an empty result.
TEST(NormStringBytes, MapsOfTheByteSets) {
  struct Case { char set; std::string in; std::string want; };
  const std::vector<Case> cases = {
      {'M', D("‡aSmith, John,‡d1900-"), " SMITH  JOHN  1900 "},
      {'M', "O'Brien", "OBRIEN"},
      {'V', "Jean-Paul", "JEAN PAUL"},
      {'O', "AT&T +1", "AT&T +1"},
      {'M', "\xA5sop", "AESOP"},
      {'M', "\xC0", "L"},
      {'M', "\xC2", ""},
      {'M', "\xB4orn", "THORN"},
      {'V', "\x90", ""},
      {'V', "\xC0\xC9\xD0\xD9", "0909"},
      {'V', "\xA9", "\xA9"},
      {'V', "\xA0", "L"},
      {'M', "\xBE", "L"},
      {'V', "\xB8", "I"},
      {'M', "a\x87" "b", "AB"},
      {'V', "a\x87" "b", "A B"},
      {'L', "abc", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(1, c.set) + " " + ShowExact(c.in));
    EXPECT_EQ(ShowExact(NormStringBytes(c.in, c.set)), ShowExact(c.want));
  }
}

TEST(NormStringBytes, EscapeSequences) {
  for (char set : {'V', 'M', 'O'}) {
    SCOPED_TRACE(set);
    // ESC g opens the MARC-8 Greek symbols and ESC s returns to ASCII. Within the run a, b and c
    // stand for alpha, beta and gamma, so c gives G below, and Z gives nothing.
    EXPECT_EQ(NormStringBytes("\x1BgabZ\x1Bsx", set), "ABX");
    EXPECT_EQ(NormStringBytes("\x1B(Bx", set), "BX");          // only the first byte goes
    EXPECT_EQ(NormStringBytes("\x1Bgc\x1F" "bx", set), "G X");  // a delimiter ends the run
    EXPECT_EQ(NormStringBytes("x\x1B", set), "X");              // escape at the very end
  }
}

// An unknown format, a malformed tag or a tag without its own list falls back to the whole
// alphabet, so no subfield is left out.
TEST(HeadingLists, CountedSubfieldsByFormatAndTag) {
  struct Case { std::string_view format, tag, want; };
  const Case cases[] = {
      {"A", "100", "abcdfgklmnoprsqtvxyz"}, {"A", "551", "avxyz"},
      {"A", "785", "vxyz"},                 {"A", "670", "abcdefghijklmnopqrstuvwxyz"},
      {"B", "100", "abcdfgklmnoprsqt"},     {"B", "600", "abcdfgklmnoprsqtvxyz"},
      {"S", "830", "adfgklmnoprst"},        {"B", "630", "adfgklmnoprstvxyz"},
      {"M", "245", "abnp"},                 {"B", "650", "abcdvxyz"},
      {"B", "655", "abvxyz"},               {"Q", "100", "abcdefghijklmnopqrstuvwxyz"},
      {"B", "0 4", "abcdefghijklmnopqrstuvwxyz"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.format) + " " + std::string(c.tag));
    EXPECT_EQ(ListSubfieldsForNormalization(c.format, c.tag), c.want);
  }
}

}  // namespace
}  // namespace quillmend::marc::text_rules

namespace quillmend::marc::text_rules {
namespace {

// "naïve" with ï as the two octets C3 AF.
constexpr std::string_view kNaive = "na\xC3\xAFve";

TEST(CharacterPrimitives, LengthsAndSubstringsNeverCutACharacter) {
  EXPECT_EQ(LengthInCharacters(kNaive, true), 5);
  EXPECT_EQ(LengthInCharacters(kNaive, false), 6);
  EXPECT_EQ(LengthInCharacters("", true), 0);
  EXPECT_EQ(SafeRight(kNaive, 3, true), "\xC3\xAFve");
  EXPECT_EQ(SafeRight(kNaive, 3, false), "\xAFve");
  EXPECT_EQ(SafeRight(kNaive, 9, true), kNaive);
  EXPECT_EQ(SafeMid(kNaive, 3, 1, true, true), "\xC3\xAF");
  // A length of -1 runs to the end of the text and 0 gives nothing. A start of 0 acts as 1 and
  // keeps the full length, so two characters come back below.
  EXPECT_EQ(SafeMid(kNaive, 3, -1, false, true), "\xC3\xAFve");
  EXPECT_EQ(SafeMid(kNaive, 9, 1, true, true), "");
  EXPECT_EQ(SafeMid(kNaive, 0, 2, false, true), "na");
  EXPECT_EQ(SafeMid(kNaive, 3, 1, false, false), "\xC3");
  EXPECT_EQ(SafeMid(kNaive, 2, 0, false, true), "");
  // A character announced longer than the text is cut at the end.
  EXPECT_EQ(SafeMid("a\xE2\x80", 2, 1, false, true), "\xE2\x80");
  // The incomplete character counts as one, which matches how SafeMid returns it whole.
  EXPECT_EQ(LengthInCharacters("a\xE2\x80", true), 2);
}

TEST(CharacterPrimitives, CharIsNumericByMode) {
  struct Case { std::string_view text; bool utf8; bool numeric; int value; };
  const Case cases[] = {
      {"7", true, true, 7},           {"x", true, false, 42},
      {"\xD9\xA3", true, true, 3},    // Arabic-Indic three
      {"\xD3", false, true, 3},       // subscript three of the "V" set
      {"\x1B" "b3", false, true, 3},  // escaped subscript digit
      {"\x1B" "b", false, false, 42}, {"", false, false, 42},
      {"\xC3", false, false, 42},     // superscript bytes do not count
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.text) + (c.utf8 ? " utf8" : " bytes"));
    // Seeded with 42 so that a failed call can be seen to leave the value untouched.
    int value = 42;
    EXPECT_EQ(CharIsNumeric(c.text, value, c.utf8), c.numeric);
    EXPECT_EQ(value, c.value);
  }
  // A value of -99 on entry tells the function not to store the digit; the result is still true.
  int kept = -99;
  EXPECT_TRUE(CharIsNumeric("7", kept, true));
  EXPECT_EQ(kept, -99);
}

TEST(CharacterPrimitives, DiacriticsAtTheEnd) {
  const std::string e_acute = "e\xCC\x81";  // e + combining acute
  // In UTF-8 mode combining marks are passed over from the end, and a text of marks alone gives an
  // empty result. Byte mode skips nothing here and returns the last byte, 81, while a precomposed
  // letter counts as one character.
  EXPECT_EQ(LastNondiacriticCharacter(e_acute, true), "e");
  EXPECT_EQ(LastNondiacriticCharacter("\xCC\x81", true), "");
  EXPECT_EQ(LastNondiacriticCharacter("x\xC3\xA9", true), "\xC3\xA9");
  EXPECT_EQ(LastNondiacriticCharacter(e_acute, false), "\x81");
  EXPECT_EQ(LastNondiacriticCharacter("", true), "");
  EXPECT_EQ(RemoveDiacritics(e_acute), "e");
  EXPECT_EQ(RemoveDiacritics("a\xCA\xBC" "b"), "ab");  // modifier apostrophe goes
  EXPECT_EQ(RemoveDiacritics(""), "");
}

}  // namespace
}  // namespace quillmend::marc::text_rules
