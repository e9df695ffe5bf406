#include <cstdint>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "char_table_test_util.h"
#include "charset/char_tables.h"

namespace quillmend::charset {
namespace {

using testing::Key;

struct RangeCounts {
  std::uint32_t first;
  std::uint32_t last;
  int empty;
  int compatibility;
};

// Code points of U+0000..U+FFFF without a category, and with "ZZ", per range.
TEST(CharCategoryTable, CountsPerRange) {
  const RangeCounts ranges[] = {
      {0x0000, 0x007F, 0, 0},       {0x0080, 0x01FF, 0, 32},      {0x0200, 0x0902, 231, 35},
      {0x0903, 0x1DFF, 2185, 7},    {0x1E00, 0x1FFF, 17, 5},      {0x2000, 0x2EFF, 239, 284},
      {0x2F00, 0x327F, 157, 422},   {0x3280, 0xA3B2, 27, 357},    {0xA3B3, 0xFCFF, 2143, 422},
      {0xFD00, 0xFF00, 121, 385},   {0xFF01, 0xFFFF, 29, 223},
  };
  for (const auto& range : ranges) {
    SCOPED_TRACE(testing::Utf8(range.first).size());
    SCOPED_TRACE(range.first);
    int empty = 0;
    int compatibility = 0;
    for (std::uint32_t cp = range.first; cp <= range.last; ++cp) {
      const auto category = CategoryOfKey(Key(cp));
      empty += category.empty();
      compatibility += category == "ZZ";
    }
    EXPECT_EQ(empty, range.empty);
    EXPECT_EQ(compatibility, range.compatibility);
  }
}

TEST(CharCategoryTable, CharactersByCodePoint) {
  const struct {
    std::uint32_t cp;
    std::string_view category;
  } cases[] = {
      {0x0000, "Cc"}, {0x007F, "Cc"}, {0x0080, "Cc"}, {0x005F, "Pc"}, {0x00A0, "ZZ"},
      {0x00AD, "Pd"}, {0x00A7, "So"}, {0x00B6, "So"}, {0x00B5, "ZZ"}, {0x00BD, "ZZ"},
      {0x00E9, "Ll"}, {0x01C5, "ZZ"}, {0x0220, ""},   {0x0233, "Ll"}, {0x0234, "Ll"},
      {0x024F, "Ll"}, {0x0250, "Ll"}, {0x06DD, "Me"}, {0x180B, "Cf"}, {0x0900, "Mn"},
      {0x034F, "Mn"}, {0x07B1, "Mn"}, {0x0AD0, "Lo"}, {0x0AD1, ""},   {0x0AE0, "Lo"},
      {0x0B83, "Mc"}, {0x0B84, ""},   {0x0BE6, "Nd"}, {0x0F0C, "ZZ"}, {0x1FFE, "ZZ"},
      {0x1FFF, ""},   {0x1F5A, "Lu"}, {0x16EE, "No"}, {0x17D7, "Po"}, {0x17DC, "Po"},
      {0x2000, "Zs"}, {0x2001, "Zs"}, {0x2002, "ZZ"}, {0x200A, "ZZ"}, {0x200B, "Zs"},
      {0x2070, "ZZ"}, {0x2071, ""},   {0x2073, ""},   {0x2074, "ZZ"}, {0x2126, "Lu"},
      {0x212A, "Lu"}, {0x212B, "Lu"}, {0x2329, "Ps"}, {0x232A, "Pe"}, {0x2308, "Sm"},
      {0x230B, "Sm"}, {0x237C, "So"}, {0x23FF, "So"}, {0x244B, ""},   {0x2767, "So"},
      {0x2768, ""},   {0x2775, ""},   {0x2776, "No"}, {0x2A0C, "So"}, {0x2B00, "So"},
      {0x2C00, "So"}, {0x2E9A, "So"}, {0x2E9F, "ZZ"}, {0x2EF3, "ZZ"}, {0x2EF4, ""},
      {0x2EFF, ""},   {0x2F00, "ZZ"}, {0x3000, "ZZ"}, {0x3001, "Po"}, {0x303B, ""},
      {0x303D, ""},   {0x303E, "So"}, {0x303F, "So"}, {0x3041, "Lo"}, {0x3094, "Lo"},
      {0x3095, ""},   {0x30FB, "Pc"}, {0x302E, "Mn"}, {0x3243, "ZZ"}, {0x3260, "ZZ"},
      {0x3244, ""},   {0x3251, ""},   {0x327F, "So"}, {0x3280, "ZZ"}, {0x32B0, "ZZ"},
      {0x32B1, ""},   {0x32BF, ""},   {0x32C0, "ZZ"}, {0x33FE, "ZZ"}, {0x33FF, ""},
      {0x3400, "Lo"}, {0x4DB6, "Lo"}, {0x4DC0, "Lo"}, {0x9FA6, "Lo"}, {0xA015, "Lo"},
      {0xA3B2, "Lo"}, {0xA48C, "Lo"}, {0xA48D, ""},   {0xA4C7, ""},   {0xA490, "So"},
      {0xA4A2, "So"}, {0xAC00, "Lo"}, {0xD7A3, "Lo"}, {0xD7A4, ""},   {0xD7B0, ""},
      {0xD800, "Cs"}, {0xDFFF, "Cs"}, {0xE000, "Co"}, {0xF8FF, "Co"}, {0xF900, "Lo"},
      {0xFA2D, "Lo"}, {0xFA2E, "Lo"}, {0xFA6A, "Lo"}, {0xFA6B, ""},   {0xFB1D, "Lo"},
      {0xFB1E, "Mn"}, {0xFB1F, "Lo"}, {0xFB29, "ZZ"}, {0xFB2A, "Lo"}, {0xFB37, "Lo"},
      {0xFB4F, "ZZ"}, {0xFCFE, "ZZ"}, {0xFCFF, "ZZ"}, {0xFD00, "ZZ"}, {0xFD3E, "Ps"},
      {0xFD3F, "Pe"}, {0xFE00, ""},   {0xFE0F, ""},   {0xFE73, ""},   {0xFE20, "Mn"},
      {0xFEFF, "Cf"}, {0xFF00, ""},   {0xFF01, "ZZ"}, {0xFF5E, "ZZ"}, {0xFF5F, ""},
      {0xFFF9, "Cf"}, {0xFFFB, "Cf"}, {0xFFFC, ""},   {0xFFFD, ""},   {0xFFFE, ""},
      {0xFFFF, ""},   {0x10000, ""},  {0x1D400, ""},  {0x20000, ""},  {0x10FFFF, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.cp);
    EXPECT_EQ(CategoryOfKey(Key(c.cp)), c.category);
  }
}

// Keys no well-formed character gives are looked up by their number: inside
// a span they take its value, elsewhere none.
TEST(CharCategoryTable, MalformedKeys) {
  const struct {
    std::uint64_t key;
    std::string_view category;
  } cases[] = {
      {0x80, ""},         {0xC27F, ""},       {0xDF41, "Mn"},     {0xE1BDC0, "Ll"},
      {0xE1BE7F, "Ll"},   {0xE1BEC0, ""},     {0xE1BF7F, ""},     {0xE280C0, ""},
      {0xE2817F, ""},     {0xE2A0C0, "So"},   {0xEAB0C0, "Lo"},   {0xEFBCC0, ""},
      {0xFFFFFFFF, ""},   {0x1FFFFFFFFULL, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    EXPECT_EQ(CategoryOfKey(c.key), c.category);
  }
}

}  // namespace
}  // namespace quillmend::charset
