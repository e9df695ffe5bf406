#include "marc/record/record_internal.h"

#include <gtest/gtest.h>

namespace quillmend::marc::internal {
namespace {

TEST(RecordInternal, ValReadsRecordNumbersLeniently) {
  const struct {
    std::string_view text;
    int64_t expected;
  } cases[] = {
      {"00123", 123}, {" 12 3", 123}, {"12a4", 12}, {"", 0}, {"abc", 0}, {"-01/(N", -1},
      {"+7", 7},      {"99999999999999999999", 999999999999999},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(Val(c.text), c.expected);
  }
}

TEST(RecordInternal, TrimRemovesBlanksOnly) {
  EXPECT_EQ(Trim("  a b  "), "a b");
  EXPECT_EQ(Trim("\ta\t"), "\ta\t");
  EXPECT_EQ(Trim("   "), "");
}

TEST(RecordInternal, FieldTextSkipsDeletedSubfieldsInOrder) {
  FieldEntry f;
  f.subfields.resize(3);
  // Subfield order a, c (deleted), b: array order is not subfield order.
  const struct {
    const char* code;
    const char* text;
    int next, prev;
  } slots[] = {{"a", "one", 2, -1}, {"b", "two", -1, 2}, {"c", "three", 1, 0}};
  std::string texts;  // the record's store of subfield codes and texts
  for (size_t i = 0; i < 3; ++i) {
    f.subfields[i].code = {static_cast<std::uint32_t>(texts.size()), 1};
    texts += slots[i].code;
    const std::string_view text = slots[i].text;
    f.subfields[i].text = {static_cast<std::uint32_t>(texts.size()), static_cast<std::uint32_t>(text.size())};
    texts += text;
    f.subfields[i].next = slots[i].next;
    f.subfields[i].prev = slots[i].prev;
  }
  f.subfields[2].deleted = true;
  f.first_sfd = 0;
  f.last_sfd = 1;
  f.last_used = 2;
  EXPECT_EQ(FieldText(f, texts), "\x1f" "aone\x1f" "btwo");
}

// The block search must find what a plain search finds wherever the pair
// falls: in a block, across two, in the rest after the last whole block.
TEST(RecordInternal, FindBlankPairAgreesWithAPlainSearch) {
  for (size_t size = 0; size <= 40; ++size) {
    for (size_t at = 0; at + 1 <= size; ++at) {
      std::string text(size, 'x');
      for (size_t odd = 1; odd < size; odd += 3) text[odd] = ' ';  // lone blanks
      text[at] = ' ';
      if (at + 1 < size) text[at + 1] = ' ';
      EXPECT_EQ(FindBlankPair(text), text.find("  ")) << size << " " << at << " [" << text << "]";
    }
  }
}

// Appends of every short length, and of a run of the store's own that
// outgrows its room: the old room must still be read before it goes.
TEST(RecordInternal, ByteStoreAppendsWhatItIsGivenEvenFromItself) {
  marc::ByteStore store;
  std::string want;
  for (size_t n = 0; n <= 40; ++n) {
    const std::string piece(n, static_cast<char>('a' + n % 26));
    EXPECT_EQ(store.Append(piece), want.size());
    want += piece;
  }
  for (int round = 0; round < 12; ++round) {
    const std::string_view own = store;
    store.Append(own.substr(own.size() / 3));
    want += want.substr(want.size() / 3);
    ASSERT_EQ(std::string_view(store), want) << round;
  }
  marc::ByteStore other;
  other.swap(store);
  EXPECT_EQ(std::string_view(other), want);
  EXPECT_EQ(store.size(), 0u);
  other.clear();
  EXPECT_EQ(other.Append("x"), 0u);
}

TEST(RecordInternal, ControlTagRangeComparesAsStrings) {
  for (const std::string_view tag : {"", "0", "00", "000", "001", "0051", "008", "009", "0091", "00a", "00/", "010",
                                     "100", "0 9", "00\xff"})
    EXPECT_EQ(InControlTagRange(tag), tag >= "000" && tag <= "009") << "[" << tag << "]";
}

// The block searches must find what a plain search finds wherever the
// octet falls and wherever the search starts: in a block, in the last
// block read from the end, before the start.
TEST(RecordInternal, BlockSearchesAgreeWithAPlainSearch) {
  for (size_t size = 0; size <= 40; ++size) {
    for (size_t at = 0; at <= size; ++at) {
      std::string text(size, 'x');
      if (at < size) text[at] = '\xC3';
      EXPECT_EQ(HasHighOctet(text), at < size) << size << " " << at;
      for (size_t from = 0; from <= size; ++from) {
        const size_t high = text.find('\xC3', from);
        EXPECT_EQ(NextHighOctet(text, from), high == std::string::npos ? size : high) << size << " " << at << " " << from;
        std::string delimited(text);
        for (char& c : delimited) c = c == '\xC3' ? kDelimiter : c;
        const char* found = FindDelimiter(delimited.data(), delimited.data() + from, delimited.data() + size);
        EXPECT_EQ(found == nullptr ? std::string::npos : static_cast<size_t>(found - delimited.data()), high)
            << size << " " << at << " " << from;
      }
    }
  }
}

// Texts of several whole reads and a part, the high octet anywhere, the
// octets around it high or not (0x80 alone, 0xFF alone).
TEST(RecordInternal, HasHighOctetReadsEveryOctetOfLongTexts) {
  for (size_t size = 41; size <= 200; ++size) {
    for (size_t at = 0; at <= size; ++at) {
      for (const char high : {'\x80', '\xFF'}) {
        std::string text(size, '\x7F');
        if (at < size) text[at] = high;
        EXPECT_EQ(HasHighOctet(text), at < size) << size << " " << at;
      }
    }
  }
}

TEST(RecordInternal, SqueezeBlankRunsLeavesOneBlankOfEachRun) {
  const struct {
    std::string_view in;
    std::string_view out;
  } cases[] = {{"", ""},           {" ", " "},         {"  ", " "},          {"   x", " x"},
               {"x   ", "x "},     {"a b", "a b"},     {"a  b   c", "a b c"}, {"\xc3  \xa9", "\xc3 \xa9"},
               {"ab  ", "ab "},    {"a \x1f  b", "a \x1f b"}};
  for (const auto& c : cases) {
    std::string text(c.in);
    SqueezeBlankRuns(text);
    EXPECT_EQ(text, c.out) << "[" << c.in << "]";
  }
}

TEST(RecordInternal, HasMarker6FindsADelimiterBeforeSix) {
  EXPECT_TRUE(HasMarker6("\x1f" "6880-01"));
  EXPECT_TRUE(HasMarker6("\x1f" "aX\x1f" "6245"));
  EXPECT_FALSE(HasMarker6(""));
  EXPECT_FALSE(HasMarker6("6\x1f"));
  EXPECT_FALSE(HasMarker6("\x1f" "a6\x1f" " 6"));
}

}  // namespace
}  // namespace quillmend::marc::internal
