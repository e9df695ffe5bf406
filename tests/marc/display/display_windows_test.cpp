// The Windows code-page display text in its three flavours.
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "marc/utf8_marc_record.h"
#include "../record_test_util.h"

namespace quillmend::marc {
namespace {

using testing::SameBytes;

struct WindowsCase {
  std::string_view set;  // CharacterSetOut
  std::string_view text;
  std::string_view flavour1;
  std::string_view flavour2;
  std::string_view flavour9;
};

TEST(WindowsText, EachFlavourWritesTheTextAsTheDisplayShowsIt) {
  const WindowsCase cases[] = {
      {"M", "", "", "", ""},
      {"U", "", "", "", ""},
      // single-byte MARC-8: marks before their letters
      {"M", "\xe2" "e", "\xe9", "\xe9", "\xe9"},
      {"M", "\xe2" "x", "x", "\x95" "x", "\x95" "x"},
      {"M", "\xe2\xe8" "a", "\xe4", "\x95\xe4", "\x95\xe4"},  // only the inner mark has a partner
      {"M", "\xe8\xb8", "\xef", "\xef", "\xef"},                // the dotless i is an "i" already
      {"M", "\xe9" "S\xf0" "c", "\x8a\xe7", "\x8a\xe7", "\x8a\xe7"},
      {"M", "\xb9" "5\xc3\xaf", "\xa3" "53 alpha", "\xa3" "53 alpha", "\xa3" "53 alpha"},
      {"M", "\xf6" "a", "_a", "_a", "_a"},
      {"M", "a\xe2", "a", "a\x95", "a\x95"},
      {"M", "\x88" "Der\x89", "Der", "\x95" "Der\x95", "\x95" "Der\x95"},
      {"M", "\x1e\x1d|\x1b(B", "\x1e\x1d|\x1b(B", "\x1e\x1d|\x1b(B", "\x1e\x1d|\x1b(B"},
      {"M", "\xba\xa8\xa7\xb7", "\xf0\x92\x94", "\xf0\x95\x92\x94", "\xf0\x95\x92\x94"},
      {"M", "\xa5\xa6\xbe\xbf\xd2\xcc", "\xc6\x8c\xdf gamma 2(", "\xc6\x8c\xdf gamma 2(", "\xc6\x8c\xdf gamma 2("},
      // UTF-8: marks after their letters
      {"U", "e\xcc\x81", "\xe9", "\xc3\xa9", "e\x95"},
      {"U", "s\xcc\x8c", "\x9a", "s", "s\x95"},
      {"U", "Y\xcc\x88" "y\xcc\x88", "\x9f\xff", "Y\xc3\xbf", "Y\x95y\x95"},
      {"U", "a\xcc\x81\xcc\x88", "\xe1", "\xc3\xa1\x95", "a\x95\x95"},
      {"U", "\xcc\x81" "a", "a", "\x95" "a", "\x95" "a"},       // a mark with no letter before it
      {"U", "\xc3\xa6\xcc\x81", "\xe6", "\xc3\xa6\x95", "\xe6\x95"},  // nor after a character of two octets
      {"U", "\xc3\xa9", "", "\x95", "\x95"},                    // precomposed letters have no form
      {"U", "\xc3\xbe\xc3\x9e", "\xfe\xde", "\xc3\xbe\xc3\x9e", "\xfe\xde"},
      {"U", "\xc3\xb0\xc2\xb7", "", "\x95\x95", "\x95\x95"},
      {"U", "\xc3\x86\xce\xb2\xc5\x92\xca\xba", "\xc6\xdf\x8c\x94", "\xc3\x86" "betaOE\"", "\xc6\xdf\x8c\x94"},
      {"U", "\xe2\x81\xb0\xc2\xb9", "\xba\xb9", "0\xc2\xb9", "\xba\xb9"},
      {"U", "\xa9" "a", "a", "\x95" "a", "\x95" "a"},             // a stray continuation octet at the start
      {"U", "a\xa9", "a\xa9", "a\xa9", "a\xa9"},                  // ... elsewhere it is never read alone
      {"U", "\xc3" "a", "", "\x95", "\x95"},                       // a lead octet takes what it announces
  };
  for (const WindowsCase& c : cases) {
    SCOPED_TRACE(std::string(c.set) + " " + testing::Show(c.text));
    Utf8MarcRecordClass record;
    record.CharacterSetOut(c.set);
    EXPECT_TRUE(SameBytes(record.Marc2MsoftAscii(c.text, 1), c.flavour1));
    EXPECT_TRUE(SameBytes(record.Marc2MsoftAscii(c.text, 2), c.flavour2));
    EXPECT_TRUE(SameBytes(record.Marc2MsoftAscii(c.text, 9), c.flavour9));
  }
}

TEST(WindowsText, DelimitersBecomeBarsWithBlanksAroundThem) {
  const struct {
    std::string_view text;
    std::string_view shown;
  } cases[] = {
      {"\x1f" "aSmith, John,\x1f" "d1900-", "|a Smith, John, |d 1900-"},
      {"\x1f" "a abc", "|a abc"},
      {"x \x1f" "a  y", "x |a  y"},  // blanks already there are not doubled
      {"\x1f", "| "},
      {"x\x1f", "x | "},
      {"\x1f" "a", "|a "},
  };
  for (const std::string_view set : {"M", "U"}) {
    Utf8MarcRecordClass record;
    record.CharacterSetOut(set);
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(set) + " " + testing::Show(c.text));
      EXPECT_TRUE(SameBytes(record.Marc2MsoftAscii(c.text, 1), c.shown));
    }
  }
}

TEST(WindowsText, OtherFlavoursDropWhatHasNoFormAndUseLatin1) {
  Utf8MarcRecordClass record;
  record.CharacterSetOut("U");
  EXPECT_TRUE(SameBytes(record.Marc2MsoftAscii("e\xcc\x81\xc3\xa9\xce\xb2", 0), "\xc3\xa9" "beta"));
  record.CharacterSetOut("M");
  EXPECT_TRUE(SameBytes(record.Marc2MsoftAscii("\xe2" "x\x88", 5), "x"));
}

}  // namespace
}  // namespace quillmend::marc
