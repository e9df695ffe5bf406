// The hex display form, the [U+hhhh] display and the UTF-8 display.
#include <random>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "marc/utf8_marc_record.h"
#include "../record_test_util.h"

namespace quillmend::marc {
namespace {

using testing::SameBytes;

struct HexCase {
  std::string_view set;  // CharacterSetOut
  std::string_view text;
  std::string_view form;
};

TEST(HexDisplay, WritesEachModeAsTheFormIsKept) {
  const HexCase cases[] = {
      {"M", "", ""},
      {"U", "", ""},
      {"M", "\x1e", "\\&H1E"},
      {"M", "\x1f", "|"},
      {"M", "\x7f", "\x7f"},
      {"M", "\x80", "\\&H80"},
      {"M", "\xe2", "\\&HE2"},
      {"M", "\x1b(B\x1d", "\\&H1B(B\\&H1D"},
      {"U", "\xc3\xa9", "\\&HC3\\&HA9"},
      {"U", "\xe2\x80\xa1", "\\&HE2\\&H80\\&HA1"},
      {"U", "\x1e", "\x1e"},
      {"U", "\xa9", "\xa9"},  // a stray continuation octet is copied
      {"U", "\xc3", "\\&HC3\\&H"},
      {"U", "\xe2", "\\&HE2\\&H"},  // one bare escape, however many are missing
      {"U", "\xf0\x9f", "\\&HF0\\&H9F\\&H"},
      {"U", "\xc3\x1f", "\\&HC3\\&H1F"},
      {"U", "\x1f" "aCaf\xc3\xa9", "|aCaf\\&HC3\\&HA9"},
      {"M", "a|b", "a|b"},
  };
  for (const HexCase& c : cases) {
    SCOPED_TRACE(std::string(c.set) + " " + testing::Show(c.text));
    Utf8MarcRecordClass record;
    record.CharacterSetOut(c.set);
    EXPECT_TRUE(SameBytes(record.Marc2HexDisplay(c.text), c.form));
  }
}

TEST(HexDisplay, ControlsOfATextAreShownInTheHexForm) {
  const struct {
    std::string_view text;
    std::string_view form;
  } cases[] = {
      {"", ""},
      {"plain \xc3\xa9 \\&H", "plain \xc3\xa9 \\&H"},
      {"a\r\nb\tc", "a\\&H0D\\&H0Ab\tc"},
      {"\x1b]0;x\x07\x7f\x1f", "\\&H1B]0;x\\&H07\\&H7F\\&H1F"},
      {"\xc2\x9b\xc2\xa0\xc2", "\\&HC2\\&H9B\xc2\xa0\xc2"},  // C1 in UTF-8; no more
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Show(c.text));
    EXPECT_TRUE(SameBytes(ControlsInHexForm(c.text), c.form));
  }
}

TEST(HexDisplay, ReadsEscapesAsTheFormHasAlwaysBeenRead) {
  const struct {
    std::string_view form;
    std::string_view text;
  } cases[] = {
      {"", ""},
      {"\\&HC3\\&HA9", "\xc3\xa9"},
      {"\\&HC3\\&H", "\xc3"},
      {"\\&Hc3", "\xf3"},              // a lower-case digit reads as F
      {"\\&hC3", "\\&hC3"},            // no escape
      {"ab\\&H4", "ab\x04"},           // a lone digit is the low one
      {"ab\\&H", "ab"},                // nothing after: removed
      {"\\&H5C&H41", "A"},             // the octet read starts a new escape
      {"\\&H5C\\&H26H41", "A"},        // ... also from two octets read
      {"\\&H\\&H41", "\xff" "H41"},    // digits are whatever follows
      {"a|b", "a\x1f" "b"},
      {"\\&H7C", "\x1f"},              // bars are read after the escapes
  };
  Utf8MarcRecordClass record;
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Show(c.form));
    EXPECT_TRUE(SameBytes(record.HexDisplay2Marc(c.form), c.text));
  }
}

// Any text without "|" and "\&H" comes back as it was written, in both
// modes; texts are drawn mostly from the octets that take part in escapes.
TEST(HexDisplay, EveryTextWithoutBarOrEscapeComesBackUnchanged) {
  static constexpr char kOctets[] = {'\\', '&', 'H', 'A', '0', '5', 'C', '\x1f', '\x1e', '\x1b', '\x00',
                                     '\x7f', '\x80', '\xa9', '\xbf', '\xc3', '\xe2', '\xf0', '\xff', ' '};
  std::mt19937 random(20240524);
  std::uniform_int_distribution<int> length(0, 24);
  std::uniform_int_distribution<int> pick(0, static_cast<int>(sizeof kOctets) - 1);
  std::uniform_int_distribution<int> any(0, 255);
  for (const std::string_view set : {"M", "U"}) {
    Utf8MarcRecordClass record;
    record.CharacterSetOut(set);
    int tried = 0;
    for (int round = 0; round < 20000; ++round) {
      std::string text;
      for (int k = length(random); k > 0; --k)
        text += (k % 4 == 0) ? static_cast<char>(any(random)) : kOctets[pick(random)];
      if (text.find('|') != std::string::npos || text.find("\\&H") != std::string::npos) continue;
      ++tried;
      const std::string form = record.Marc2HexDisplay(text);
      ASSERT_TRUE(SameBytes(record.HexDisplay2Marc(form), text)) << "set " << set << ", form " << form;
    }
    EXPECT_GT(tried, 10000);
  }
}

TEST(HexDisplay, Utf16DisplayNamesEachCharacterOfSeveralOctets) {
  const HexCase cases[] = {
      {"U", "", ""},
      {"U", "e\xcc\x81", "e[U+0301]"},
      {"U", "\x1f" "a\xe4\xb8\x80", "|a[U+4E00]"},
      {"U", "\xf0\x9f\x98\x80", "[U+D83DDE00]"},
      {"U", "x\xc3", "x[U+00C3]"},  // cut short: what is there
      {"M", "\x1f" "a\xe2" "e\x1e", "|a\\&HE2e\\&H1E"},
  };
  for (const HexCase& c : cases) {
    SCOPED_TRACE(std::string(c.set) + " " + testing::Show(c.text));
    Utf8MarcRecordClass record;
    record.CharacterSetOut(c.set);
    EXPECT_TRUE(SameBytes(record.Marc2Utf16Display(c.text), c.form));
  }
}

TEST(Utf8Display, ShowsTextComposedInUtf8WithWhatCannotBeShownInHex) {
  const HexCase cases[] = {
      {"U", "", ""},
      {"U", "\x1f" "aCafe\xcc\x81s", "|aCaf\xc3\xa9s"},
      {"U", "\x1f" "a\xd0\x96\xd0\xb5\xd0\xbb\xd0\xb5\xd0\xb7\xd0\xbd\xd1\x8b\xd0\xb5 \xd0\xb8\xcc\x86",
       "|a\xd0\x96\xd0\xb5\xd0\xbb\xd0\xb5\xd0\xb7\xd0\xbd\xd1\x8b\xd0\xb5 \xd0\xb9"},
      // Octets outside UTF-8, controls and the non-sort marks as the hex
      // form writes them.
      {"U", "x\xff" "e\xcc\x81\xe4\xb8", "x\\&HFF\xc3\xa9\\&HE4\\&HB8"},
      {"U", "\xc2\x98The \xc2\x9cway\x1b\x7f", "\\&HC2\\&H98The \\&HC2\\&H9Cway\\&H1B\\&H7F"},
      // MARC-8 translated: a mark before its letter, a Cyrillic run.
      {"M", "\x1f" "aCaf\xe2" "e", "|aCaf\xc3\xa9"},
      {"M", "\x1f" "a\x1b(NMIR\x1b(B.", "|a\xd0\xbc\xd0\xb8\xd1\x80."},
  };
  for (const HexCase& c : cases) {
    SCOPED_TRACE(std::string(c.set) + " " + testing::Show(c.text));
    Utf8MarcRecordClass record;
    record.CharacterSetIn(c.set);
    record.CharacterSetOut(c.set);
    EXPECT_TRUE(SameBytes(record.Marc2Utf8Display(c.text), c.form));
  }
}

TEST(LesserNonZero, TakesTheNearerPositionFound) {
  EXPECT_EQ(Utf8MarcRecordClass::LesserNonZero(0, 0), 0);
  EXPECT_EQ(Utf8MarcRecordClass::LesserNonZero(0, 7), 7);
  EXPECT_EQ(Utf8MarcRecordClass::LesserNonZero(5, 0), 5);
  EXPECT_EQ(Utf8MarcRecordClass::LesserNonZero(5, 3), 3);
  EXPECT_EQ(Utf8MarcRecordClass::LesserNonZero(4, 4), 4);
  EXPECT_EQ(Utf8MarcRecordClass::LesserNonZero(-2, 3), -2);
}

}  // namespace
}  // namespace quillmend::marc
