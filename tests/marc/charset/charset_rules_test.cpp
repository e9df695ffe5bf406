#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "charset/marc8_substitution.h"
#include "charset/utf8_char_class.h"
#include "charset/utf8_encode.h"
#include "common/context.h"
#include "marc/charset/charset_internal.h"
#include "marc/text/text_test_util.h"

namespace quillmend::marc::internal {
namespace {

using testing::D;
using testing::ShowExact;

// The marks, spelled out so that a swapped constant in the code shows.
const std::string kLigL = "\xEF\xB8\xA0";  // U+FE20
const std::string kLigR = "\xEF\xB8\xA1";  // U+FE21
const std::string kTilL = "\xEF\xB8\xA2";  // U+FE22
const std::string kTilR = "\xEF\xB8\xA3";  // U+FE23
const std::string kDwTil = "\xCD\xA0";     // U+0360
const std::string kDwLig = "\xCD\xA1";     // U+0361
const std::string kAcute = "\xCC\x81";     // U+0301
const std::string kGrave = "\xCC\x80";     // U+0300

TEST(RecordCharsetRules, OutputSetChangeChoosesItsPass) {
  using P = TranslationPass;
  struct Case { char from; char to; bool loaded; P want; };
  const Case cases[] = {
      {'M', 'O', true, P::kTableM2O},     {'M', 'V', true, P::kTableM2V},
      {'M', 'U', true, P::kMarc8ToUtf8},  {'M', 'L', true, P::kNone},
      {'O', 'M', true, P::kTableO2M},     {'O', 'V', true, P::kTableO2V},
      {'O', 'U', true, P::kMarc8ToUtf8},  {'O', 'L', true, P::kNone},
      {'V', 'M', true, P::kTableV2M},     {'V', 'M', false, P::kNone},
      {'V', 'O', false, P::kTableV2O},    {'V', 'U', true, P::kMarc8ToUtf8},
      {'V', 'L', true, P::kNone},         {'U', 'M', true, P::kUtf8ToMarc8},
      {'U', 'O', true, P::kUtf8ToMarc8},  {'U', 'V', true, P::kUtf8ToMarc8},
      {'U', 'L', true, P::kUtf8ToMarc8},  {'L', 'M', true, P::kAnsiToMarc8},
      {'L', 'O', true, P::kAnsiToMarc8},  {'L', 'V', true, P::kAnsiToMarc8},
      {'L', 'U', true, P::kAnsiToUtf8},   {'U', 'U', true, P::kNone},
      {'M', 'M', true, P::kNone},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE((std::string{c.from, '>', c.to, c.loaded ? '+' : '-'}));
    EXPECT_EQ(ChooseTranslationPass(c.from, c.to, c.loaded), c.want);
  }
}

TEST(RecordCharsetRules, CensusNamesTheSetAndListsIllegalBytes) {
  struct Case { std::string_view bytes; std::string_view want; };
  const Case cases[] = {
      {"plain ascii", "M"},
      {"\xE2" "e", "M"},               // MARC-8 combining acute
      {"\xC0", "Y"},                   // 192-198 alone
      {"\xC3\x1B(N", "O"},             // with an escape
      {"\xC3\x90", "V"},               // with a V-only byte
      {"\xC3\x1B\x90", "O"},           // escape wins over V-only bytes
      {"\xBE", "X"},                   // 190 alone
      {"\xBE\x1B", "O"},
      {"\xBE\xA0", "V"},
      {"\x90", "V"},
      {"Stra\xC7" "e 5 \xC8", "M"},     // sharp s and euro: MARC-8 as well
      {"\xC7\xC9", "V"},              // a superscript nine is not
      {"\x1B\xAF", "X"},               // escape and a V-only byte
      {"a\x1C", "M Illegal character(s): 28"},
      {std::string_view("\x1C\x05\x00\xFF", 4), "M Illegal character(s): 0 5 28 255"},
      // Longer texts are looked at sixteen, then eight octets at a time.
      {"an \xBE with an \x1B in one block", "O"},
      {"two blocks of sixteen octets, then\x90 word", "V"},
      {"a longer run of plain text\x1C and more of it", "M Illegal character(s): 28"},
      {"a longer run of plain text\x7F and more of it", "M Illegal character(s): 127"},
      {"a longer run of plain text and then \x1D\x1E\x1F~ at last", "M"},
      {"eight by\x90tes of text", "V"},
      {"sixteen octets..\xC1", "Y"},
      // Blocks pass the marks 224-251 over, not the octets next to them.
      {"marks \xE0\xE1\xFB then \xDF and \xFC in one block", "M Illegal character(s): 223 252"},
      // Sixty-four octets looked at as one, then the rest.
      {"Sixty-four at a time: \xDF, \xE1\xFB marks, \x90, then near its end \x1C, and \xFC after\x7F!",
       "V Illegal character(s): 28 127 223 252"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ShowExact(c.bytes));
    EXPECT_EQ(CharacterSetCensus(c.bytes), c.want);
  }
}

// The load looks for double-width and half marks (lead octets 0xCD and 0xEF)
// only in the data area when that holds neither: what decomposition writes
// in place of a character must hold neither either.
TEST(RecordCharsetRules, DecompositionWritesNoLeadOfTheDoubleWidthOrHalfMarks) {
  const auto holds_lead = [](std::string_view s) {
    return s.find('\xCD') != std::string_view::npos || s.find('\xEF') != std::string_view::npos;
  };
  std::string ch;
  std::string out;
  for (char32_t cp = 0x80; cp <= 0xFFFF; ++cp) {
    if (cp >= 0xD800 && cp <= 0xDFFF) continue;
    ch.clear();
    charset::AppendUtf8(cp, ch);
    if (charset::SubstituteForMarc8(ch, cp, out)) {
      EXPECT_FALSE(holds_lead(out)) << std::hex << static_cast<uint32_t>(cp);
    }
  }
  for (int b = 0x80; b <= 0xFF; ++b) {
    const std::string byte(1, static_cast<char>(b));
    EXPECT_FALSE(holds_lead(MsoftAscii2Marc(byte, true, "U"))) << b;
  }
}

class DoubleWidthMarks : public ::testing::Test {
 protected:
  std::string Adjust(std::string_view text, bool double_width) {
    return AdjustDoubleHalfDiacritics(text, double_width, cursor_, context_);
  }
  charset::Utf8CharClass cursor_;
  Context context_;
};

TEST_F(DoubleWidthMarks, HalvesPairIntoDoubleWidthMarks) {
  struct Case { std::string in; std::string want; };
  const Case cases[] = {
      {"t" + kLigL + "s" + kLigR, "t" + kDwLig + "s"},
      {"t" + kTilL + "s" + kTilR, "t" + kDwTil + "s"},
      // A delimiter ends the search for the right half.
      {"t" + kLigL + D("s‡bx") + kLigR, "t" + kLigL + D("s‡bx") + kLigR},
      // The first left half meets the second before any right half.
      {"a" + kLigL + "b" + kLigL + "c" + kLigR, "a" + kLigL + "b" + kDwLig + "c"},
      // The ligature pairs across the tilde's left half; then the tilde pairs.
      {"a" + kLigL + "b" + kTilL + "c" + kLigR + "d" + kTilR, "a" + kDwLig + "b" + kDwTil + "cd"},
      // No partner of the same kind: unchanged.
      {"t" + kLigR + "sxy", "t" + kLigR + "sxy"},
      {"t" + kLigL + "s" + kTilR, "t" + kLigL + "s" + kTilR},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ShowExact(c.in));
    EXPECT_EQ(ShowExact(Adjust(c.in, true)), ShowExact(c.want));
  }
}

TEST_F(DoubleWidthMarks, DoubleWidthMarksSplitIntoHalves) {
  struct Case { std::string in; std::string want; };
  const Case cases[] = {
      {"t" + kDwLig + "se", "t" + kLigL + "s" + kLigR + "e"},
      {"t" + kDwTil + "se", "t" + kTilL + "s" + kTilR + "e"},
      // Nonspacing marks after the mark are stepped over as whole characters.
      {"t" + kDwLig + kAcute + "se", "t" + kLigL + kAcute + "s" + kLigR + "e"},
      // The right half goes in front of the second letter's own marks.
      {"t" + kDwLig + "s" + kGrave + "e", "t" + kLigL + "s" + kLigR + kGrave + "e"},
      // No second letter before the end or a delimiter: unchanged.
      {"abt" + kDwLig, "abt" + kDwLig},
      {"abt" + kDwLig + D("‡b"), "abt" + kDwLig + D("‡b")},
      // Under five octets nothing is looked at.
      {"t" + kDwLig + "s", "t" + kDwLig + "s"},
      {"ts" + kDwLig + "ab", "ts" + kLigL + "a" + kLigR + "b"},
      // The scan reaches the second mark although the first lengthened the text.
      {"a" + kDwLig + "b c" + kDwLig + "d", "a" + kLigL + "b" + kLigR + " c" + kLigL + "d" + kLigR},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ShowExact(c.in));
    EXPECT_EQ(ShowExact(Adjust(c.in, false)), ShowExact(c.want));
  }
}

TEST_F(DoubleWidthMarks, YieldsWhileScanning) {
  int yields = 0;
  context_.yield_hook = [&yields] { ++yields; };
  Adjust("t" + kLigL + "s" + kLigR, true);
  EXPECT_GT(yields, 0);
}

class Decomposition : public ::testing::Test {
 protected:
  std::string Decompose(std::string_view text, bool& changed, bool utf8_mode = true,
                        std::string_view set = "U") {
    return DecomposeUnicodeCharacters(text, utf8_mode, set, cursor_, changed);
  }
  charset::Utf8CharClass cursor_;
};

TEST_F(Decomposition, SplitsDoubleWidthMarksAroundTheNextCharacter) {
  struct Case { std::string in; std::string want; };
  const Case cases[] = {
      {"n" + kDwTil + "g", "n" + kTilL + "g" + kTilR},
      {"t" + kDwLig + "sa", "t" + kLigL + "s" + kLigR + "a"},
      {"t" + kDwLig + "sab", "t" + kLigL + "s" + kLigR + "ab"},
      {"x" + kDwLig, "x" + kLigL + kLigR},
      // A multi-octet next character is never cut in two.
      {"t" + kDwLig + "\xD0\xB6" "ab", "t" + kLigL + "\xD0\xB6" + kLigR + "ab"},
      // The next character is decomposed first: the half goes before its mark.
      {"t" + kDwLig + "\xC5\x9B" "ab", "t" + kLigL + "s" + kLigR + kAcute + "ab"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ShowExact(c.in));
    bool changed = false;
    EXPECT_EQ(ShowExact(Decompose(c.in, changed)), ShowExact(c.want));
    EXPECT_TRUE(changed);
  }
}

// The text is searched and copied in blocks: a character is found and
// replaced at every place relative to their ends, between ASCII runs of
// every length, and one that stays is passed by whole.
TEST_F(Decomposition, ReplacesCharactersAtEveryPlaceInTexts) {
  const std::string e_acute = "\xC3\xA9";
  const std::string zhe = "\xD0\xB6";  // stays as it is
  for (size_t before = 0; before < 140; before += 1) {
    for (size_t gap : {size_t{0}, size_t{1}, size_t{15}, size_t{31}, size_t{32}, size_t{33}, size_t{63}, size_t{64}, size_t{90}}) {
      for (size_t after : {size_t{0}, size_t{1}, size_t{14}, size_t{40}}) {
        const std::string a(before, 'a');
        const std::string b(gap, 'b');
        const std::string c(after, 'c');
        const std::string in = a + e_acute + b + zhe + b + e_acute + c;
        const std::string want = a + "e" + kAcute + b + zhe + b + "e" + kAcute + c;
        bool changed = false;
        const std::string got = Decompose(in, changed);
        if (got != want || !changed) {
          ADD_FAILURE() << "before " << before << " gap " << gap << " after " << after << ": " << ShowExact(got);
          return;
        }
      }
    }
  }
}

// Two blanks in a row are made one in a changed text, wherever they stand
// against the blocks the text is searched in and against the character
// replaced (a character between two blanks keeps them apart); a text left
// as it is keeps them.
TEST_F(Decomposition, SqueezesBlankPairsAtEveryPlaceOfAChangedText) {
  for (const std::string_view ch : {"\xC3\xA9", "\xD0\xB6"}) {  // replaced, kept
    const bool replaced = ch == "\xC3\xA9";
    for (size_t pair = 0; pair < 200; ++pair) {
      for (size_t at : {size_t{0}, size_t{1}, size_t{62}, size_t{63}, size_t{64}, size_t{65}, size_t{126},
                        size_t{127}, size_t{128}, size_t{129}, pair, pair + 1, pair + 2}) {
        if (at >= 200) continue;
        std::string in;
        std::string want;
        for (size_t i = 0; i < 200; ++i) {
          if (i == at) {
            in += ch;
            want += replaced ? "e" + kAcute : ch;
          }
          const char c = i == pair || i == pair + 1 ? ' ' : 'a';
          in += c;
          if (!replaced || c != ' ' || want.empty() || want.back() != ' ') want += c;
        }
        bool changed = !replaced;
        const std::string got = Decompose(in, changed);
        if (got != want || changed != replaced) {
          ADD_FAILURE() << ShowExact(ch) << " pair " << pair << " at " << at << ": " << ShowExact(got);
          return;
        }
      }
    }
  }
}

// Each character is replaced on its own: a text of one character over
// and over decomposes as that character does, repeated (with its blank
// runs squeezed). Every two-octet character is tried, and the letters of
// U+1E00-U+1EFF: among them are the replacements that lengthen a text
// most, which the room the pass writes in must hold.
TEST_F(Decomposition, RepeatedCharacterDecomposesAsOneDoes) {
  const auto squeezed = [](std::string s) {
    std::string out;
    for (const char c : s)
      if (c != ' ' || out.empty() || out.back() != ' ') out.push_back(c);
    return out;
  };
  std::vector<char32_t> tried;
  for (char32_t c = 0x80; c < 0x800; ++c)
    if (c != 0x360 && c != 0x361) tried.push_back(c);  // the double-width marks pair with the next character
  for (char32_t c = 0x1E00; c < 0x1F00; ++c) tried.push_back(c);
  for (const char32_t c : tried) {
    std::string one;
    charset::AppendUtf8(c, one);
    bool changed = false;
    const std::string alone = Decompose(one, changed);
    std::string text;
    std::string want;
    for (int i = 0; i < 150; ++i) {
      text += one;
      want += alone;
    }
    if (changed) want = squeezed(want);
    bool repeated_changed = !changed;
    const std::string got = Decompose(text, repeated_changed);
    if (got != want || repeated_changed != changed) {
      ADD_FAILURE() << "U+" << std::hex << static_cast<unsigned>(c) << ": " << ShowExact(got.substr(0, 40));
      return;
    }
  }
}

TEST_F(Decomposition, PrecomposedLettersBecomeLetterAndMarks) {
  bool changed = false;
  EXPECT_EQ(ShowExact(Decompose("Caf\xC3\xA9 \xC3\xBC.", changed)),
            ShowExact("Cafe" + kAcute + " u\xCC\x88."));
  EXPECT_TRUE(changed);
}

TEST_F(Decomposition, OutsideUtf8ModeWritesMarc8Halves) {
  bool changed = false;
  EXPECT_EQ(ShowExact(Decompose("n" + kDwTil + "g", changed, false, "M")), ShowExact("n\xFAg\xFB"));
}

TEST_F(Decomposition, StrayWindowsByteBecomesItsRecordForm) {
  bool changed = false;
  EXPECT_EQ(ShowExact(Decompose("Caf\xE9 au lait", changed)), ShowExact("Cafe" + kAcute + " au lait"));
  EXPECT_TRUE(changed);
  // At the very end of the text as well.
  EXPECT_EQ(ShowExact(Decompose("Caf\xE9", changed)), ShowExact("Cafe" + kAcute));
  // A lone continuation octet is no character and stays.
  EXPECT_EQ(ShowExact(Decompose("a\x92" "b", changed)), ShowExact("a\x92" "b"));
  EXPECT_FALSE(changed);
}

// An overlong lead (0xC0, 0xC1) with a continuation octet is no character
// of two octets: the text is left to the backward walk, after a
// character replaced too.
TEST_F(Decomposition, OverlongLeadIsNoCharacter) {
  struct Case { std::string in; std::string want; bool changed; };
  const Case cases[] = {
      {"a\xC1\xA9" "b", "a\xC1\xA9" "b", false},
      {"\xC0\x80xyz", "\xC0\x80xyz", false},
      {"\xC3\xA9 \xC1\xBF", "e" + kAcute + " \xC1\xBF", true},
      {"ab  \xC0\xAF  cd \xC3\xA9", "ab \xC0\xAF cd e" + kAcute, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ShowExact(c.in));
    bool changed = !c.changed;
    EXPECT_EQ(ShowExact(Decompose(c.in, changed)), ShowExact(c.want));
    EXPECT_EQ(changed, c.changed);
  }
}

TEST_F(Decomposition, UnchangedTextKeepsItsBlanks) {
  bool changed = true;
  EXPECT_EQ(Decompose("plain  ascii", changed), "plain  ascii");
  EXPECT_FALSE(changed);
  EXPECT_EQ(Decompose("", changed), "");
  EXPECT_FALSE(changed);
  // A changed text has its runs of blanks squeezed.
  EXPECT_EQ(ShowExact(Decompose("n" + kDwTil + "g  x", changed)), ShowExact("n" + kTilL + "g" + kTilR + " x"));
  EXPECT_TRUE(changed);
}

TEST(RecordCharsetAnsi, WindowsTextTakesTheRecordsForm) {
  struct Case { std::string_view in; bool utf8; std::string_view set; std::string_view want; };
  const Case cases[] = {
      {"Caf\xE9", true, "U", "Cafe\xCC\x81"},
      {"Caf\xE9", false, "M", "Caf\xE2" "e"},
      {"\xB2", false, "V", "\xC2"},
      {"\xB2", false, "M", "\x1Bp2\x1Bs"},
      {"\xB2", false, "O", "\x1Bp2\x1Bs"},
      {"\xB2", true, "U", "\xC2\xB2"},
      {"\xB0", false, "V", "\x90"},
      {"\xB0", false, "M", "\xC0"},
      {"a\xA0" "b\x95" "c", true, "U", "abc"},
      {"\x80", false, "M", "euro"},
      {"\x91\x92\x94", true, "U", "\xCC\x80\xCA\xB9\xCA\xBA"},
      {"\x91\x92\x94", false, "M", "\xE1\xA7\xB7"},
      {"\x93quoted\x94", false, "M", "\"quoted\xB7"},
      {"\x8A" "ek", false, "M", "\xE9S" "ek"},
      {"plain", false, "V", "plain"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ShowExact(c.in) + " " + std::string(c.set));
    EXPECT_EQ(ShowExact(MsoftAscii2Marc(c.in, c.utf8, c.set)), ShowExact(c.want));
  }
}

TEST(RecordCharsetAnsi, EveryHighByteIsReplacedByValidUtf8) {
  int dropped = 0;
  for (int b = 0x80; b <= 0xFF; ++b) {
    SCOPED_TRACE(b);
    const std::string out = MsoftAscii2Marc(std::string(1, static_cast<char>(b)), true, "U");
    if (out.empty()) ++dropped;
    for (size_t i = 0; i < out.size();) {
      const auto lead = static_cast<unsigned char>(out[i]);
      const size_t n = lead < 0x80 ? 1 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
      ASSERT_NE(n, 0u) << ShowExact(out);
      ASSERT_LE(i + n, out.size()) << ShowExact(out);
      for (size_t k = 1; k < n; ++k)
        ASSERT_EQ(static_cast<unsigned char>(out[i + k]) & 0xC0, 0x80) << ShowExact(out);
      i += n;
    }
  }
  EXPECT_EQ(dropped, 19);
}

}  // namespace
}  // namespace quillmend::marc::internal
