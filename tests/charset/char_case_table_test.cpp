#include <cstdint>
#include <map>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "char_table_test_util.h"
#include "charset/char_tables.h"

namespace quillmend::charset {
namespace {

using testing::Key;
using testing::Utf8;

// Code point of a row's result, or the source itself when there is no row.
std::uint32_t MapCp(std::uint64_t (*map)(std::uint64_t), std::uint32_t cp) {
  static const std::map<std::uint64_t, std::uint32_t> code_points = [] {
    std::map<std::uint64_t, std::uint32_t> by_key;
    for (std::uint32_t c = 0; c < 0x10000; ++c) by_key[Key(c)] = c;
    return by_key;
  }();
  const std::uint64_t result = map(Key(cp));
  if (result == 0) return cp;
  const auto found = code_points.find(result);
  if (found != code_points.end()) return found->second;
  ADD_FAILURE() << "result of U+" << std::hex << cp << " is no character";
  return cp;
}

struct BlockCount {
  std::uint32_t first;
  std::uint32_t last;
  int rows;
};

int RowsIn(std::uint64_t (*map)(std::uint64_t), std::uint32_t first, std::uint32_t last) {
  int rows = 0;
  for (std::uint32_t cp = first; cp <= last; ++cp) rows += map(Key(cp)) != 0;
  return rows;
}

TEST(CharCaseTable, LowerRowsPerBlock) {
  const BlockCount blocks[] = {
      {0x0000, 0x007F, 26}, {0x0080, 0x00FF, 30}, {0x0100, 0x017F, 63}, {0x0180, 0x024F, 93},
      {0x0370, 0x03FF, 44}, {0x0400, 0x04FF, 115}, {0x0530, 0x058F, 38}, {0x1E00, 0x1EFF, 120},
      {0x1F00, 0x1FFF, 96}, {0x2100, 0x214F, 3}, {0x2150, 0x218F, 16}, {0x2460, 0x24FF, 26},
      {0xFF00, 0xFFEF, 26},
  };
  for (const auto& b : blocks) {
    SCOPED_TRACE(b.first);
    EXPECT_EQ(RowsIn(LowerCaseKey, b.first, b.last), b.rows);
  }
  EXPECT_EQ(RowsIn(LowerCaseKey, 0, 0xFFFF), 696);
}

TEST(CharCaseTable, UpperRowsPerBlock) {
  const BlockCount blocks[] = {
      {0x0000, 0x007F, 26}, {0x0080, 0x00FF, 32}, {0x0100, 0x017F, 63}, {0x0180, 0x024F, 74},
      {0x0250, 0x02AF, 19}, {0x0300, 0x036F, 1},  {0x0370, 0x03FF, 52}, {0x0400, 0x04FF, 115},
      {0x0530, 0x058F, 38}, {0x1E00, 0x1EFF, 121}, {0x1F00, 0x1FFF, 97}, {0x2150, 0x218F, 16},
      {0x2460, 0x24FF, 26}, {0xFF00, 0xFFEF, 26},
  };
  for (const auto& b : blocks) {
    SCOPED_TRACE(b.first);
    EXPECT_EQ(RowsIn(UpperCaseKey, b.first, b.last), b.rows);
  }
  EXPECT_EQ(RowsIn(UpperCaseKey, 0, 0xFFFF), 706);
}

TEST(CharCaseTable, Examples) {
  const struct {
    std::uint64_t (*map)(std::uint64_t);
    std::uint32_t source;
    std::uint32_t result;  // the source itself: no row
  } cases[] = {
      {LowerCaseKey, 0x0041, 0x0061}, {LowerCaseKey, 0x005A, 0x007A}, {LowerCaseKey, 0x0061, 0x0061},
      {LowerCaseKey, 0x00C0, 0x00E0}, {LowerCaseKey, 0x00DE, 0x00FE}, {LowerCaseKey, 0x00D7, 0x00D7},
      {LowerCaseKey, 0x00DF, 0x00DF}, {LowerCaseKey, 0x0178, 0x00FF}, {LowerCaseKey, 0x0130, 0x0069},
      {LowerCaseKey, 0x212A, 0x006B}, {LowerCaseKey, 0x2126, 0x03C9}, {LowerCaseKey, 0x212B, 0x00E5},
      {LowerCaseKey, 0x01C4, 0x01C6}, {LowerCaseKey, 0x01C5, 0x01C6}, {LowerCaseKey, 0x01C6, 0x01C6},
      {LowerCaseKey, 0x1F88, 0x1F80}, {LowerCaseKey, 0x1FBC, 0x1FB3}, {LowerCaseKey, 0x1F80, 0x1F80},
      {LowerCaseKey, 0x03A3, 0x03C3}, {LowerCaseKey, 0x0049, 0x0069}, {LowerCaseKey, 0x0220, 0x0220},
      {LowerCaseKey, 0x03F4, 0x03F4}, {LowerCaseKey, 0x04C0, 0x04C0}, {LowerCaseKey, 0x10A0, 0x10A0},
      {LowerCaseKey, 0x13A0, 0x13A0}, {LowerCaseKey, 0x1E9E, 0x1E9E}, {LowerCaseKey, 0x2C00, 0x2C00},
      {LowerCaseKey, 0x2160, 0x2170}, {LowerCaseKey, 0x24B6, 0x24D0}, {LowerCaseKey, 0xFF21, 0xFF41},
      {UpperCaseKey, 0x0061, 0x0041}, {UpperCaseKey, 0x0041, 0x0041}, {UpperCaseKey, 0x00E9, 0x00C9},
      {UpperCaseKey, 0x00FF, 0x0178}, {UpperCaseKey, 0x00F7, 0x00F7}, {UpperCaseKey, 0x00DF, 0x00DF},
      {UpperCaseKey, 0x00B5, 0x039C}, {UpperCaseKey, 0x0131, 0x0049}, {UpperCaseKey, 0x017F, 0x0053},
      {UpperCaseKey, 0x1FBE, 0x0399}, {UpperCaseKey, 0x01C5, 0x01C4}, {UpperCaseKey, 0x01C4, 0x01C4},
      {UpperCaseKey, 0x1F80, 0x1F88}, {UpperCaseKey, 0x1F88, 0x1F88}, {UpperCaseKey, 0x03C2, 0x03A3},
      {UpperCaseKey, 0x03F2, 0x03A3}, {UpperCaseKey, 0x0250, 0x0250}, {UpperCaseKey, 0x0180, 0x0180},
      {UpperCaseKey, 0x03F5, 0x03F5}, {UpperCaseKey, 0x10D0, 0x10D0}, {UpperCaseKey, 0x0345, 0x0399},
      {UpperCaseKey, 0x2170, 0x2160}, {UpperCaseKey, 0x24D0, 0x24B6}, {UpperCaseKey, 0xFF41, 0xFF21},
      {UpperCaseKey, 0x10428, 0x10428},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.source);
    const std::uint64_t want = c.result == c.source ? 0 : Key(c.result);
    EXPECT_EQ(c.map(Key(c.source)), want);
  }
}

// Only the well-formed octets of a source find its row.
TEST(CharCaseTable, MalformedKeysHaveNoRow) {
  for (const std::uint64_t key : {0xC181ULL, 0xC1A1ULL, 0x80ULL, 0xC3ULL, 0ULL}) {
    SCOPED_TRACE(key);
    EXPECT_EQ(LowerCaseKey(key), 0u);
    EXPECT_EQ(UpperCaseKey(key), 0u);
  }
}

TEST(CharCaseTable, RoundTripsExceptWhereCharactersShareAForm) {
  std::set<std::uint32_t> lower_breaks;
  std::set<std::uint32_t> upper_breaks;
  for (std::uint32_t cp = 0; cp < 0x10000; ++cp) {
    if (LowerCaseKey(Key(cp)) != 0) {
      const std::uint32_t l = MapCp(LowerCaseKey, cp);
      if (MapCp(UpperCaseKey, l) != cp) lower_breaks.insert(cp);
      EXPECT_EQ(LowerCaseKey(Key(l)), 0u) << "result of a row is a source: " << cp;
    }
    if (UpperCaseKey(Key(cp)) != 0) {
      const std::uint32_t up = MapCp(UpperCaseKey, cp);
      if (MapCp(LowerCaseKey, up) != cp) upper_breaks.insert(cp);
      EXPECT_EQ(UpperCaseKey(Key(up)), 0u) << "result of a row is a source: " << cp;
    }
  }
  EXPECT_EQ(lower_breaks,
            (std::set<std::uint32_t>{0x0130, 0x01C5, 0x01C8, 0x01CB, 0x01F2, 0x2126, 0x212A, 0x212B}));
  EXPECT_EQ(upper_breaks,
            (std::set<std::uint32_t>{0x00B5, 0x0131, 0x017F, 0x01C5, 0x01C8, 0x01CB, 0x01F2, 0x0345,
                                     0x03C2, 0x03D0, 0x03D1, 0x03D5, 0x03D6, 0x03F0, 0x03F1, 0x03F2,
                                     0x1E9B, 0x1FBE}));
}

TEST(CharCaseTable, KeyOctetsDropLeadingZeros) {
  EXPECT_EQ(KeyOctets(0), "");
  EXPECT_EQ(KeyOctets(0x41), "A");
  EXPECT_EQ(KeyOctets(0xC3A9), "\xC3\xA9");
  EXPECT_EQ(KeyOctets(0xF09D849E), "\xF0\x9D\x84\x9E");
  EXPECT_EQ(KeyOctets(0x4100), std::string("A\0", 2));
}

}  // namespace
}  // namespace quillmend::charset
