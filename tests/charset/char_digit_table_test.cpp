#include <cstdint>

#include <gtest/gtest.h>

#include "char_table_test_util.h"
#include "charset/char_tables.h"

namespace quillmend::charset {
namespace {

using testing::Key;

TEST(CharDigitTable, ValuesOfDigitsOfEveryScript) {
  const struct {
    std::uint32_t cp;
    int value;
  } cases[] = {
      {0x0030, 0}, {0x0037, 7}, {0x0039, 9}, {0x0663, 3}, {0x06F0, 0}, {0x0967, 1}, {0x09EB, 5},
      {0x0A6F, 9}, {0x0AE6, 0}, {0x0B6A, 4}, {0x0BE6, 0}, {0x0BEF, 9}, {0x0C6F, 9}, {0x0CE8, 2},
      {0x0D6E, 8}, {0x0E55, 5}, {0x0ED3, 3}, {0x0F29, 9}, {0x1040, 0}, {0x1369, 1}, {0x1371, 9},
      {0x17E6, 6}, {0x1819, 9},
      // Outside every block.
      {0xFF17, 0}, {0x0078, 0}, {0x002F, 0}, {0x003A, 0}, {0x066A, 0}, {0x181A, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.cp);
    EXPECT_EQ(DigitValueOfKey(Key(c.cp)), c.value);
  }
}

// Every decimal digit of the category tables outside the ASCII block lies in
// a block, so none of them silently counts as 0 except each block's zero.
TEST(CharDigitTable, EveryDecimalDigitHasItsBlock) {
  int digits = 0;
  int zeros = 0;
  for (std::uint32_t cp = 0; cp < 0x10000; ++cp) {
    if (CategoryOfKey(Key(cp)) != "Nd") continue;
    ++digits;
    zeros += DigitValueOfKey(Key(cp)) == 0;
  }
  EXPECT_EQ(digits, 18 * 10 + 9);
  EXPECT_EQ(zeros, 18);
}

}  // namespace
}  // namespace quillmend::charset
