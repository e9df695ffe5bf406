// Names in brackets both ways, special letters to plain letters, and
// removing a leading text by comparison form.
#include <map>
#include <string>

#include <gtest/gtest.h>

#include "marc/convert/convert_internal.h"
#include "marc/utf8_marc_record.h"
#include "marc/record_test_util.h"

namespace quillmend::marc {
namespace {

using testing::SameBytes;

// Changes the caller's object and returns it, so that the set can be chosen in the same expression
// as the call under test.
Utf8MarcRecordClass& InSet(Utf8MarcRecordClass& r, std::string_view set) {
  r.CharacterSetOut(set);
  return r;
}

// Pins the size and grouping of the tables, so adding, dropping or regrouping a row means changing
// the numbers here.
TEST(RecordConvertLabels, VocabularyHasItsGroupsAndDistinctScriptNames) {
  std::map<int, int> per_group;
  std::map<std::string, int> labels;
  for (const convert::CharacterLabel& row : convert::kCharacterLabels) {
    ++per_group[row.group];
    // The suffix keeps a name used in both group 4 and group 5 from counting as a duplicate. Names
    // in groups 1 to 3 are not checked for repeats.
    if (row.group >= 4) ++labels[std::string(row.name) + (row.group == 4 ? "/H" : "/A")];
  }
  EXPECT_EQ(std::size(convert::kCharacterLabels), 378u);
  // The sizes add up to the 378 rows, so a row moved from one group to another fails here although
  // the total still holds.
  EXPECT_EQ(per_group, (std::map<int, int>{{1, 3}, {2, 59}, {3, 7}, {4, 82}, {5, 227}}));
  for (const auto& [name, count] : labels) EXPECT_EQ(count, 1) << name;
  EXPECT_EQ(std::size(convert::kSpecialLetters), 235u);
}

// A label takes the exact place of its character, so the acute label follows the e under U and
// precedes it under M. Characters without a name pass through unchanged.
TEST(RecordConvertLabels, CharactersBecomeLabels) {
  struct Case {
    const char* set;
    std::string text;
    std::string labelled;
  };
  // Labels are matched letter for letter, with the spelling and the double blanks the table has.
  // Under M and V the text is read byte by byte, so which byte is the degree sign depends on the
  // set: C0 under M, 90 under V.
  const Case cases[] = {
      {"U", "e\xCC\x81", "e<-acute->"},
      {"M", "\xE2" "e", "<-acute->e"},
      {"V", "\x90\xC0", "<-degree->\xC0"},
      {"M", "\xC0", "<-degree->"},
      {"O", "\xBE", "<-l script->"},
      {"U", "\xD7\x90", "<-Hebrew letter alef->"},
      {"U", "\xD8\xA7", "<-Arabic letter alef->"},
      {"U", "\xD7\xAB\xD8\xA0\xD9\x9F", "\xD7\xAB\xD8\xA0\xD9\x9F"},  // no names
      {"U", "\xE2\x80\x8F", "<-RTL->"},
      {"M", "\xE2\x80\x8F", "<-acute->\x80\x8F"},  // bytes one by one
      {"U", "_x\xC3\x86", "<-underscore (spacing)->x<-AE ligature->"},
      {"U", "\xD6\xB6\xD7\x82\xDA\x91\xDA\x8A\xD9\xB0",
       "<-Hebrew point sergol-><-Hebrew sin dot-><-Arabic letterr rreh->"
       "<-Arabic letter dal with dot below below-><-Arabic letter superscirpt alef->"},
      {"U", "\xDB\xB8", "<-Arabic  digit 8 extended->"},
      {"U", "\xDA\x96\xDA\x97",
       "<-Arabic letter reh with dot below and dot above-><-Arabic letter reh with two dots "
       "above->"},
      {"U", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.set) + " " + testing::Show(c.text));
    Utf8MarcRecordClass r;
    EXPECT_TRUE(SameBytes(InSet(r, c.set).TranslateDiacriticsIntoLabels(c.text), c.labelled));
  }
}

// A label is replaced only if it is closed and its name matches exactly, including case and
// blanks; otherwise the text stays as it is. In nested brackets the inner label is found and the
// outer brackets remain.
TEST(RecordConvertLabels, LabelsBecomeCharacters) {
  struct Case {
    const char* set;
    std::string text;
    std::string expected;
  };
  // Under M the right-to-left label leaves nothing, while the Hebrew letter label still gives the
  // UTF-8 bytes D7 90.
  const Case cases[] = {
      {"U", "<-acute->", "\xCC\x81"},
      {"M", "<-acute->", "\xE2"},
      {"V", "<-degree->", "\x90"},
      {"U", "<-RTL->", "\xE2\x80\x8F"},
      {"M", "a<-RTL->b", "ab"},
      {"M", "<-Hebrew letter alef->", "\xD7\x90"},
      {"U", "<-Arabic  digit 8 extended->", "\xDB\xB8"},
      {"U", "<-Arabic digit 8 extended->", "<-Arabic digit 8 extended->"},
      {"U", "<-Acute-><- acute-><-acute -><-acute", "<-Acute-><- acute-><-acute -><-acute"},
      {"U", "x<-acute-><-grave->y", "x\xCC\x81\xCC\x80y"},
      {"U", "<-<-acute->->", "<-\xCC\x81->"},
      {"U", "<-acute and more->", "<-acute and more->"},
      {"U", "<->", "<->"},
      {"U", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.set) + " " + c.text);
    Utf8MarcRecordClass r;
    EXPECT_TRUE(SameBytes(InSet(r, c.set).TranslateLabelsIntoDiacritics(c.text), c.expected));
  }
}

// The way back works only if no two characters share a label, so this also covers names repeated
// across groups.
TEST(RecordConvertLabels, EveryNamedCharacterReadsBackAsItself) {
  Utf8MarcRecordClass r;
  std::string all;
  for (const convert::CharacterLabel& row : convert::kCharacterLabels)
    all += convert::EncodeUtf8(row.code) + " ";
  const std::string labelled = r.TranslateDiacriticsIntoLabels(all);
  // A character that got no label would still come back as itself and pass the comparison below.
  // This search catches such a character when its UTF-8 form holds the byte 80.
  EXPECT_EQ(labelled.find('\x80'), std::string::npos);
  EXPECT_TRUE(SameBytes(r.TranslateLabelsIntoDiacritics(labelled), all));
}

// Only letters in the table are replaced, and one letter may become two: C7 85 gives Dz and C6 A2
// gives OI. Accented Latin, Greek and Cyrillic letters in the second case stay as they are.
TEST(RecordConvertLetters, SpecialLettersBecomePlainLetters) {
  struct Case {
    std::string in;
    std::string out;
  };
  const Case cases[] = {
      {"", ""},
      {"plain \xC3\xA9\xC5\x81\xC3\xB8\xC3\x9F\xC5\x92\xCE\xB1\xD0\x96",
       "plain \xC3\xA9\xC5\x81\xC3\xB8\xC3\x9F\xC5\x92\xCE\xB1\xD0\x96"},
      {"\xC5\x8B", "n"},
      {"\xC6\x81" "a\xC5\x8B", "Ban"},
      {"\xC7\x85\xC6\xA2\xC7\xBD\xC6\xBB", "DzOIae2"},
      {"\xC9\x93\xC9\x97", "bd"},
      {"\xC6\x9A\xCA\x80\xC6\x8F\xCA\xA0", "lReQ"},
      {"\xC6\x84\xC7\x82\xC8\xB7\xCA\x92\xF0\x9D\x84\x9E", "\xC6\x84\xC7\x82\xC8\xB7\xCA\x92\xF0\x9D\x84\x9E"},
      {"\x80\xC5", "\x80\xC5"},  // malformed octets pass unchanged
  };
  Utf8MarcRecordClass r;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Show(c.in));
    EXPECT_TRUE(SameBytes(r.SubstituteRegularCharacters(c.in), c.out));
  }
}

// The match ignores case, accents and repeated blanks, and on success blanks after the matched
// part go too. It does not stop at word ends: removing "the" from "Theory" leaves "ory". When
// nothing matches, the text is left untouched, trailing blanks included.
TEST(RecordConvertLetters, RemovesALeadingTextByComparisonForm) {
  struct Case {
    const char* remove;
    std::string text;
    bool nulls;
    bool removed;
    std::string rest;
  };
  // The third argument decides about characters that add nothing to the comparison form. For e
  // plus a combining acute, false stops after the e and leaves the mark at the front of the rest;
  // true takes the mark as well, and also the dots after "The".
  const Case cases[] = {
      {"the", "The  cat", false, true, "cat"},
      {"the cat", "The   cat sat", false, true, "sat"},
      {"the", "Theory", false, true, "ory"},
      {"cafe", "Caf\xC3\xA9 noir", false, true, "noir"},
      {"cafe", "Cafe\xCC\x81 noir", false, true, "\xCC\x81 noir"},
      {"cafe", "Cafe\xCC\x81 noir", true, true, "noir"},
      {"dog", "The cat  ", false, false, "The cat  "},
      {"the", "\x1f" "aThe cat", false, false, "\x1f" "aThe cat"},
      {"the", "The ...", true, true, ""},
      {"", "", false, false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.remove) + " / " + testing::Show(c.text));
    Utf8MarcRecordClass r;
    std::string text = c.text;
    EXPECT_EQ(r.RemoveTextFromFront(c.remove, text, c.nulls), c.removed);
    EXPECT_TRUE(SameBytes(text, c.rest));
  }
  Utf8MarcRecordClass marc8;
  marc8.CharacterSetOut("M");
  std::string text = "The cat";
  // With M as the output set nothing is removed, although this ASCII text would match under the
  // default.
  EXPECT_FALSE(marc8.RemoveTextFromFront("the", text));
  EXPECT_EQ(text, "The cat");
}

}  // namespace
}  // namespace quillmend::marc
