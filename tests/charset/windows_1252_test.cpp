/*
 * Runs Windows1252ToUtf8 over inputs from each part of the code page: ASCII, 0x80 to 0x9F, and
 * 0xA0 to 0xFF. An octet with no character, such as 0x81, comes out as U+FFFD, and an embedded NUL
 * passes through.
 */
#include "charset/windows_1252.h"

#include <string>

#include <gtest/gtest.h>

namespace quillmend::charset {
namespace {

TEST(Windows1252ToUtf8, ReadsEachPartOfTheCodePage) {
  struct Case {
    std::string in, out;
  } const cases[] = {
      {"", ""},
      {"plain ASCII |a", "plain ASCII |a"},
      {"M\xEDlton", "M\xC3\xADlton"},                         // Latin-1 range
      {"\x80 \x9F \x85", "\xE2\x82\xAC \xC5\xB8 \xE2\x80\xA6"},  // the code page's own octets
      {"\xA0\xFF", "\xC2\xA0\xC3\xBF"},                        // both ends of Latin-1
      {"a\x81z", "a\xEF\xBF\xBDz"},                            // undefined
      {std::string("a\0b", 3), std::string("a\0b", 3)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(Windows1252ToUtf8(c.in), c.out);
  }
}

}  // namespace
}  // namespace quillmend::charset
