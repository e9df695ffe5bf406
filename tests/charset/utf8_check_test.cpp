#include "charset/utf8_check.h"

#include <string>

#include <gtest/gtest.h>

namespace quillmend::charset {
namespace {

TEST(Utf8Check, FindsTheFirstOctetThatBeginsNoCharacter) {
  constexpr size_t kNone = std::string::npos;
  const struct {
    std::string text;
    size_t bad;
  } cases[] = {
      {"", kNone},
      {"plain", kNone},
      {"caf\xC3\xA9 \xE2\x80\xA1 \xF0\x9F\x98\x80", kNone},  // two, three and four octets
      {"ab\xC3", 2},                                          // cut short at the end
      {"\xC3(", 0},                                           // no continuation
      {"x\xC0\x80", 1},                                       // overlong two octets
      {"\xE0\x80\x80", 0},                                    // overlong three
      {"\xED\xA0\x80", 0},                                    // a surrogate
      {"\xF4\x90\x80\x80", 0},                                // past U+10FFFF
      {"\xF4\x8F\xBF\xBF", kNone},                            // U+10FFFF itself
      {"ok\xFF", 2},
      {"\x80", 0},                                            // a lone continuation
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(FirstInvalidUtf8(c.text), c.bad);
  }
}

}  // namespace
}  // namespace quillmend::charset
