// Field translations between MARC-8 and UTF-8: escape sequences, combining
// marks, nonfiling indicators, references, 880 script codes and round trips.
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "marc/record_test_util.h"
#include "marc/utf8_marc_record.h"

namespace quillmend::marc {
namespace {

using testing::Dollars;
using testing::SameBytes;

// "$" → delimiter, "~" → escape, for readable MARC-8 literals.
std::string M8(std::string_view s) {
  // Every "$" and "~" is replaced. Text that needs a real one, such as the EACC designation ESC $1
  // or the code 7E7E7E, is therefore appended outside this helper.
  std::string out = Dollars(s);
  for (char& c : out)
    if (c == '~') c = '\x1b';
  return out;
}

// Indicators and text go in and come out through the same members, because the translation
// rewrites them in place.
struct Marc8Result {
  std::string ind;
  std::string text;
  bool changed = false;
  bool error = false;
};

Marc8Result ToUtf8(Utf8MarcRecordClass& r, std::string_view format, std::string_view tag,
                   std::string_view ind, std::string_view marc8) {
  // Members not listed keep their defaults, so both flags are false when the call starts.
  Marc8Result out{std::string(ind), std::string(marc8)};
  r.TranslateMarc2Utf8OneField(format, tag, out.ind, out.text, out.changed, out.error);
  return out;
}

struct Utf8Result {
  std::string text;
  // The script codes gathered over the fields of a record: a call adds to what is passed in.
  std::string record_codes;
  bool changed = false;
  bool error = false;
};

Utf8Result ToMarc8(Utf8MarcRecordClass& r, std::string_view tag, std::string_view utf8,
                   std::string record_codes = "") {
  Utf8Result out{std::string(utf8), std::move(record_codes)};
  r.TranslateUtf82MarcOneField(out.record_codes, tag, out.text, out.changed, out.error);
  return out;
}

constexpr std::string_view kAcute = "\xCC\x81";
constexpr std::string_view kGrave = "\xCC\x80";
constexpr std::string_view kCircumflex = "\xCC\x82";
constexpr std::string_view kRlm = "\xE2\x80\x8F";
// Hebrew alef, bet, gimel, dalet (MARC-8 0x60..0x63).
constexpr std::string_view kHebrewWord = "\xD7\x90\xD7\x91\xD7\x92\xD7\x93";
// Arabic alef, beh (MARC-8 0x47, 0x48).
constexpr std::string_view kArabicWord = "\xD8\xA7\xD8\xA8";

// Error is expected exactly where a [MARC+..] marker stands in for bytes that could not be read. A
// numeric reference that cannot be used stays as plain text and is no error.
TEST(RecordConvertMarc8ToUtf8, TranslatesPiecesMarksAndReferences) {
  struct Case {
    const char* name;
    std::string marc8;
    std::string utf8;
    bool error;
  };
  // Marks wait for the next character, even across an escape: E2, then ESC (2 and a backquote,
  // gives alef followed by the acute. Hexadecimal references with five digits are read and those
  // with seven stay. EACC characters take three octets, so in !0!0!!0!!0! the first !0! is read,
  // the stray 0! is marked as 3021, and two more whole characters follow.
  const Case cases[] = {
      {"ascii unchanged", M8("$aPlain text"), Dollars("$aPlain text"), false},
      {"mark goes after its letter", M8("$acaf\xE2" "e"), Dollars("$acafe") + std::string(kAcute),
       false},
      {"stacked marks keep their order", M8("$a\xE3\xE2" "e"),
       Dollars("$ae") + std::string(kCircumflex) + std::string(kAcute), false},
      {"mark at the end stays last", M8("$ax\xE2"), Dollars("$ax") + std::string(kAcute), false},
      {"hebrew run then basic",
       M8("$a~(2`abc~(B x"), Dollars("$a") + std::string(kHebrewWord) + " x", false},
      {"cyrillic run ends at the subfield", M8("$a~(Nb$bb"), Dollars("$a\xD0\x91$bb"), false},
      {"extended cyrillic in G1", M8("$a~)Q\xC0~)!E\xE2" "e"),
       Dollars("$a\xD2\x91" "e") + std::string(kAcute), false},
      {"superscript run", M8("$ax~p2~s"), Dollars("$ax\xC2\xB2"), false},
      {"mark handed over an escape", M8("$a\xE2~(2`~(B"),
       Dollars("$a\xD7\x90") + std::string(kAcute), false},
      {"hex reference in a piece", M8("$a&#x00e9;"), Dollars("$a\xC3\xA9"), false},
      {"hex reference, capital X", M8("$a&#X00E9;"), Dollars("$a\xC3\xA9"), false},
      {"decimal reference", M8("$a&#233;"), Dollars("$a\xC3\xA9"), false},
      {"five decimal digits stay", M8("$a&#12345;"), Dollars("$a&#12345;"), false},
      {"reference above the BMP", M8("$a&#x1d11e;"), Dollars("$a\xF0\x9D\x84\x9E"), false},
      {"reference above 10FFFF stays", M8("$a&#x110000;"), Dollars("$a&#x110000;"), false},
      {"unclosed reference stays", M8("$a&#x41 b"), Dollars("$a&#x41 b"), false},
      {"seven digits stay", M8("$a&#x0000041;"), Dollars("$a&#x0000041;"), false},
      {"marks before a reference follow it", M8("$a\xE2&#x2603;"),
       Dollars("$a\xE2\x98\x83") + std::string(kAcute), false},
      {"unknown byte is marked", M8("$aa\xFCz"), Dollars("$aa[MARC+FC]z"), true},
      // An escape that designates nothing is marked: UTF-8 text holds none.
      {"lone escape at the end is marked", M8("$ax~"), Dollars("$ax[MARC+1B]"), true},
      {"cut-off escape sequence is marked", M8("$ax~("), Dollars("$ax[MARC+1B]("), true},
      {"cut-off escape in an EACC run is marked", M8("$a") + "\x1b$1!0!\x1b", Dollars("$a\xE4\xB8\x80[MARC+1B]"), true},
      // A blank is a blank in every set.
      {"blank in a superscript run", M8("$a33~p1 2~s"), Dollars("$a33\xC2\xB9 \xC2\xB2"), false},
      {"blank in a subscript run", M8("$a~b1 2~s"), Dollars("$a\xE2\x82\x81 \xE2\x82\x82"), false},
      {"blank in a greek symbol run", M8("$a~ga b~s"), Dollars("$a\xCE\xB1 \xCE\xB2"), false},
      {"blank in an EACC run", M8("$a") + "\x1b$1!0! !0!\x1b(B", Dollars("$a\xE4\xB8\x80 \xE4\xB8\x80"), false},
      // After a broken EACC character the run reads on from the next
      // character that begins where the broken one left off or later.
      {"EACC run after a lost octet", M8("$a") + "\x1b$1!0!0!!0!!0!\x1b(B",
       Dollars("$a\xE4\xB8\x80[MARC+3021]\xE4\xB8\x80\xE4\xB8\x80"), true},
      {"EACC code the table lacks", M8("$a") + "\x1b$1!0!~~~!0!\x1b(B",
       Dollars("$a\xE4\xB8\x80[MARC+7E7E7E]\xE4\xB8\x80"), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Utf8MarcRecordClass r;
    const Marc8Result got = ToUtf8(r, "B", "245", "00", c.marc8);
    EXPECT_TRUE(SameBytes(got.text, c.utf8));
    EXPECT_EQ(got.error, c.error);
    // The flag must agree with the bytes: it is set exactly when the result differs from the
    // input.
    EXPECT_EQ(got.changed, c.marc8 != c.utf8);
  }
}

// Designations never carry over a subfield boundary, also when the escape
// sequence stands right before the delimiter.
TEST(RecordConvertMarc8ToUtf8, AnEscapeBeforeADelimiterEndsAtTheSubfield) {
  // The list mixes one-character designations, longer ones and some that start with a closing
  // parenthesis, since a reader that assumes one length would leave part of a sequence in the
  // text.
  for (const std::string designation : {"(N", "p", "b", "g", "$1", "(2", "(3", "(S", ")Q", ")4", "(!E"}) {
    SCOPED_TRACE(designation);
    Utf8MarcRecordClass r;
    // Added outside M8 because the "$" in "$1" would become a delimiter.
    const std::string escape = "\x1b" + designation;
    const Marc8Result got = ToUtf8(r, "B", "245", "00", M8("$aKiev$b ") + escape + M8("$kSMO,"));
    // The escape vanishes, the blank before it stays, and SMO is read as Latin letters even after
    // a Cyrillic designation.
    EXPECT_TRUE(SameBytes(got.text, Dollars("$aKiev$b $kSMO,")));
    EXPECT_FALSE(got.error);
    // And when another escape follows later in the subfield.
    EXPECT_TRUE(SameBytes(ToUtf8(r, "B", "245", "00", M8("$b ") + escape + M8("$kSMO~(B,")).text,
                          Dollars("$b $kSMO,")));
  }
}

// Format and tag decide which indicator holds the count: the second for 245 in format B, the first
// for 130 in B, the second for 130 in A. Other combinations leave the indicators alone. A count of
// 2 ends before the grave and so stays 2.
TEST(RecordConvertMarc8ToUtf8, NonfilingCountGivesUpATrailingMark) {
  struct Case {
    const char* format;
    const char* tag;
    const char* ind;
    const char* expected_ind;
  };
  // "L'" + grave + "Ete": a count of 3 took the grave that belongs to E.
  const Case cases[] = {
      {"B", "245", "03", "02"}, {"B", "245", "02", "02"}, {"B", "130", "30", "20"},
      {"B", "130", "03", "03"}, {"A", "130", "03", "02"}, {"A", "130", "30", "30"},
      {"H", "245", "03", "03"}, {"B", "100", "03", "03"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.format) + " " + c.tag + " " + c.ind);
    Utf8MarcRecordClass r;
    const Marc8Result got = ToUtf8(r, c.format, c.tag, c.ind, M8("$aL'\xE1" "Ete"));
    EXPECT_EQ(got.ind, c.expected_ind);
    // The mark moves behind the E in the text in all these cases, also where the indicators are
    // not adjusted.
    EXPECT_TRUE(SameBytes(got.text, Dollars("$aL'E") + std::string(kGrave) + "te"));
  }
}

// With the flag, a right-to-left mark goes before each delimiter after $6 and again right after
// the subfield code, but not at the end of the field. The flag alone is not enough: the tag must
// be 880 and the field must hold right-to-left script.
TEST(RecordConvertMarc8ToUtf8, RightToLeftPatternOnlyWithTheLcFlag) {
  const std::string marc8 = M8("$6245-01$a~(2`a~(B$b~(2bc~(B");
  Utf8MarcRecordClass plain;
  EXPECT_EQ(ToUtf8(plain, "B", "880", "10", marc8).text.find(kRlm), std::string::npos);

  Utf8MarcRecordClass lc;
  // The letters after U switch the pattern on; the plain object above, with its set left alone,
  // writes no such marks.
  lc.CharacterSetOut("ULC");
  const std::string rlm(kRlm);
  EXPECT_TRUE(SameBytes(ToUtf8(lc, "B", "880", "10", marc8).text,
                        Dollars("$6245-01") + rlm + Dollars("$a") + rlm + "\xD7\x90\xD7\x91" + rlm +
                            Dollars("$b") + rlm + "\xD7\x92\xD7\x93"));
  // Latin 880s and other tags are left alone.
  EXPECT_TRUE(SameBytes(ToUtf8(lc, "B", "880", "10", M8("$6245-01$aabc")).text,
                        Dollars("$6245-01$aabc")));
  // Same text and same object as above; only the tag differs.
  EXPECT_EQ(ToUtf8(lc, "B", "245", "10", marc8).text.find(kRlm), std::string::npos);
}

// This is the opposite direction, so error now means that a character had no MARC-8 form and was
// written as a numeric reference. The text is still complete, and a right-to-left mark is dropped
// without an error.
TEST(RecordConvertUtf8ToMarc8, WritesEscapesMarksAndReferences) {
  struct Case {
    const char* name;
    std::string tag;
    std::string utf8;
    std::string marc8;
    bool error;
  };
  // A subscript run closes with ESC (B when more text follows, and a superscript at the end closes
  // with ESC s. Extended Cyrillic is designated with ESC )Q and must be undone with ESC )!E: under
  // it the byte E2 is a letter, as the capital shows, so an acute written before that reset would
  // be read back as Cyrillic.
  const Case cases[] = {
      {"ascii unchanged", "245", Dollars("$aPlain"), Dollars("$aPlain"), false},
      {"subscript in the middle", "245", Dollars("$aH\xE2\x82\x82O"), M8("$aH~b2~(BO"), false},
      {"superscript at the end", "245", Dollars("$ax\xC2\xB2"), M8("$ax~p2~s"), false},
      {"mark before its letter", "245", Dollars("$acafe") + std::string(kAcute),
       M8("$acaf\xE2" "e"), false},
      {"stacked marks keep their order", "245",
       Dollars("$ae") + std::string(kCircumflex) + std::string(kAcute), M8("$a\xE3\xE2" "e"),
       false},
      // G1 goes back to ANSEL after an extended run.
      {"basic then extended cyrillic", "245", Dollars("$a\xD0\x91\xD2\x91"),
       M8("$a~(Nb~)Q\xC0~(B~)!E"), false},
      {"extended capital is a letter", "245", Dollars("$a\xD0\x83"), M8("$a~)Q\xE2~s~)!E"),
       false},
      {"mark after an extended run", "245", Dollars("$a\xD2\x91" "e") + std::string(kAcute),
       M8("$a~)Q\xC0~(B~)!E\xE2" "e"), false},
      {"no MARC-8 form", "245", Dollars("$a\xE2\x98\x83\t"), M8("$a&#x2603;&#x0009;"), true},
      {"above the BMP", "245", Dollars("$a\xF0\x9D\x84\x9E"), M8("$a&#x1d11e;"), true},
      {"reference inside a hebrew run", "245",
       Dollars("$a\xD7\x90\xE2\x98\x83\xD7\x91"), M8("$a~(2`~(B&#x2603;~(2a~(B"), true},
      {"empty subfields stay", "245", Dollars("$a$bText$c$d"), Dollars("$a$bText$c$d"), false},
      {"rlm inside a hebrew word", "245",
       Dollars("$a\xD7\x90\xD7\x91") + std::string(kRlm) + "\xD7\x92",
       M8("$a~(2`~(B~(2ab~(B"), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Utf8MarcRecordClass r;
    r.CharacterSetOut("M");
    const Utf8Result got = ToMarc8(r, c.tag, c.utf8);
    EXPECT_TRUE(SameBytes(got.text, c.marc8));
    EXPECT_EQ(got.error, c.error);
    EXPECT_EQ(got.changed, c.utf8 != c.marc8);
    // Stays empty even for the Hebrew cases, because the tag is 245.
    EXPECT_EQ(got.record_codes, "");
  }
}

// In an 880, blanks, digits and punctuation between letters of one script are drawn into the run,
// which saves escapes. These cases fix how far that goes for Hebrew and for Arabic.
TEST(RecordConvertUtf8ToMarc8, TidiesScriptRunsOf880Fields) {
  const std::string heb(kHebrewWord);
  const std::string arb(kArabicWord);
  struct Case {
    const char* name;
    std::string utf8;
    std::string marc8;
  };
  // Hebrew keeps 123 within the run, while Arabic does not. There the blank before 12 stays with
  // the first run, 12 is written between ESC (B and ESC (3, and the comma and blank after it open
  // the second run. A comma directly between Arabic letters stays outside both runs.
  const Case cases[] = {
      {"blank joins the hebrew run", Dollars("$a") + heb + " " + heb,
       M8("$a~(2`abc `abc~(B")},
      {"digits join the hebrew run", Dollars("$a") + heb + " 123 " + heb,
       M8("$a~(2`abc 123 `abc~(B")},
      {"full stop moves into the run", Dollars("$a") + heb + ".", M8("$a~(2`abc.~(B")},
      {"arabic digits split off", Dollars("$a") + arb + " 12, " + arb,
       M8("$a~(3GH ~(B12~(3, GH~(B")},
      {"lone arabic comma stays basic", Dollars("$a") + arb + "," + arb,
       M8("$a~(3GH~(B,~(3GH~(B")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Utf8MarcRecordClass r;
    r.CharacterSetOut("M");
    const Utf8Result got = ToMarc8(r, "880", c.utf8);
    EXPECT_TRUE(SameBytes(got.text, c.marc8));
  }
}

// The script code is appended to $6 after the link number, with /r for the right-to-left scripts
// Hebrew and Arabic and without it for Cyrillic.
TEST(RecordConvertUtf8ToMarc8, ScriptCodeGoesIntoSubfield6) {
  Utf8MarcRecordClass r;
  r.CharacterSetOut("M");
  const std::string heb(kHebrewWord);
  Utf8Result hebrew = ToMarc8(r, "880", Dollars("$6245-01$a") + heb);
  EXPECT_TRUE(SameBytes(hebrew.text, M8("$6245-01/(2/r$a~(2`abc~(B")));
  // Each code is written with a blank on both sides. The 5 is the short code for (2, the Hebrew
  // designation.
  EXPECT_EQ(hebrew.record_codes, " 1  5 ");

  // An old script code is replaced by the first script of the field.
  Utf8Result arabic = ToMarc8(r, "880", Dollars("$6245-01/(N$a") + std::string(kArabicWord),
                              " 6 ");
  EXPECT_TRUE(SameBytes(arabic.text, M8("$6245-01/(3/r$a~(3GH~(B")));
  // The 6 passed in is kept and the codes of this field are added after it.
  EXPECT_EQ(arabic.record_codes, " 6  1  7 ");

  Utf8Result cyrillic = ToMarc8(r, "880", Dollars("$6245-02$a\xD0\x91"));
  EXPECT_TRUE(SameBytes(cyrillic.text, M8("$6245-02/(N$a~(Nb~(B")));

  // Script letters outside 880 record no codes.
  EXPECT_EQ(ToMarc8(r, "245", Dollars("$6880-01$a") + heb).record_codes, "");
}

// Marks must come back in the order they had, not in a normalized one, and characters without a
// MARC-8 form must survive as numeric references.
TEST(RecordConvert, Utf8TextsRoundTripThroughMarc8) {
  const std::string texts[] = {
      Dollars("$aCafe") + std::string(kAcute) + " noir",
      Dollars("$ae") + std::string(kCircumflex) + std::string(kAcute) + "x",
      Dollars("$ae") + std::string(kAcute) + "\xCC\xA3" + std::string(kGrave),  // 230 220 230
      Dollars("$a") + std::string(kHebrewWord) + " 12 " + std::string(kHebrewWord),
      Dollars("$a\xD0\x91\xD2\x91" "e") + std::string(kAcute) + "$b\xC3\x86",
      // (Punctuation that joins a script run takes that script's form: an
      // ASCII comma in an Arabic run comes back as the Arabic comma.)
      Dollars("$a\xD8\xA7 12 \xD8\xA8\xD9\xA1"),
      Dollars("$a\xCE\xB1\xCE\xB2 H\xE2\x82\x82O x\xC2\xB2"),
      Dollars("$a\xE4\xB8\xAD\xE6\x96\x87 text"),
      Dollars("$a\xE2\x98\x83 and \xF0\x9D\x84\x9E") + std::string(kAcute),
      Dollars("$a\xC5\x81\xC3\xB8\xC3\xA6\xCA\xBC\xE2\x84\x93"),
  };
  for (const std::string& text : texts) {
    SCOPED_TRACE(testing::Show(text));
    // 245 and 880 take different paths, since script runs are tidied only in 880, and both must
    // give the same text back.
    for (const char* tag : {"245", "880"}) {
      SCOPED_TRACE(tag);
      Utf8MarcRecordClass r;
      r.CharacterSetOut("M");
      // The error flag of this step is not checked, because the texts with U+2603 set it although
      // the reference brings the character back.
      const Utf8Result marc8 = ToMarc8(r, tag, text);
      Utf8MarcRecordClass back;
      back.CharacterSetOut("U");
      // A separate object reads the text, so nothing kept by the writing object can help.
      const Marc8Result utf8 = ToUtf8(back, "B", tag, "00", marc8.text);
      EXPECT_FALSE(utf8.error);
      EXPECT_TRUE(SameBytes(utf8.text, text));
    }
  }
}

TEST(RecordConvert, ShortCodesAndMarc8OnlyTexts) {
  EXPECT_EQ(Utf8MarcRecordClass::TranslateUtf82MarcShortCodeToLong("2"), "g");
  EXPECT_EQ(Utf8MarcRecordClass::TranslateUtf82MarcShortCodeToLong("5"), "(2");
  // An unknown code and an empty one come back as they are.
  EXPECT_EQ(Utf8MarcRecordClass::TranslateUtf82MarcShortCodeToLong("X"), "X");
  EXPECT_EQ(Utf8MarcRecordClass::TranslateUtf82MarcShortCodeToLong(""), "");
  Utf8MarcRecordClass r;
  EXPECT_TRUE(r.Utf8TextContainsOnlyMarc8Characters("cafe" + std::string(kAcute)));
  // The alef makes the answer false even though MARC-8 can carry it under the (2 designation.
  EXPECT_FALSE(r.Utf8TextContainsOnlyMarc8Characters("a\xD7\x90"));
}

// The position of the escape counts from 1. Everything up to the end of the sequence is cut from
// the rest, including text before the escape, so a caller that needs that text must take it first.
// In the first case position 3 is the escape; ab and ESC $,1 go, and xyz remains.
TEST(RecordConvert, FindBreakCompletesDesignationsAndCutsTheSequence) {
  struct Case {
    std::string designation, rest;
    int escape;
    std::string want_designation, want_rest;
  };
  // A designation that starts with "$" lacks its last character, which is fetched from the rest:
  // "$," becomes "$1", while "$)" and "$-" both become "$)1". The two basic designations (B and )B
  // turn into s. If the text ends before the missing character, only "$" is left.
  const Case cases[] = {
      {"$,", "ab\x1b$,1xyz", 3, "$1", "xyz"},
      {"$)", "\x1b$)1xyz", 1, "$)1", "xyz"},
      {"$-", "\x1b$-1", 1, "$)1", ""},
      {"(B", "\x1b(Babc", 1, "s", "abc"},
      {")B", "\x1b)Babc", 1, "s", "abc"},
      {"(N", "\x1b(Nabc", 1, "(N", "abc"},
      {"$,", "\x1b$,", 1, "$", ""},   // cut short by the end of the text
      {"(N", "\x1b(N", 9, "(N", "\x1b(N"},  // position beyond the text: no change
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rest);
    std::string designation = c.designation;
    std::string rest = c.rest;
    Utf8MarcRecordClass::TranslateMarc2Utf8OneFieldFindBreakAdjustCode(designation, c.escape, rest);
    EXPECT_EQ(designation, c.want_designation);
    EXPECT_EQ(rest, c.want_rest);
  }
}

}  // namespace
}  // namespace quillmend::marc
