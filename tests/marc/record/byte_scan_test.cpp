#include "marc/record/byte_scan.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

namespace quillmend::marc::scan {
namespace {

// A text in a heap block of exactly its size, so that a read past its end
// is one the address sanitizer reports.
class ExactText {
 public:
  explicit ExactText(std::string_view octets)
      : size_(octets.size()), octets_(std::make_unique<char[]>(octets.size())) {
    octets.copy(octets_.get(), size_);
  }
  std::string_view view() const { return {octets_.get(), size_}; }

 private:
  std::size_t size_;
  std::unique_ptr<char[]> octets_;
};

const auto kCensusLike = Either{OctetRange{0, 28}, Either{OctetRange{127, 223}, OctetRange{252, 255}}};

template <typename Set>
void ExpectMasksAgreeWithHas(const Set& set) {
  std::string every(256, '\0');
  for (std::size_t c = 0; c < every.size(); ++c) every[c] = static_cast<char>(c);
  for (std::size_t block = 0; block < every.size(); block += 64) {
    const std::uint64_t mask = Mask64(every.data() + block, set);
    for (std::size_t i = 0; i < 64; ++i)
      EXPECT_EQ((mask >> i) & 1, set.Has(static_cast<unsigned char>(block + i)) ? 1u : 0u) << block + i;
  }
}

TEST(ByteScan, EverySetsMasksAgreeWithItsOwnTest) {
  ExpectMasksAgreeWithHas(Octet{0x1F});
  ExpectMasksAgreeWithHas(Octet{0xFF});
  ExpectMasksAgreeWithHas(HighOctet{});
  ExpectMasksAgreeWithHas(OctetRange{'0', '9'});
  ExpectMasksAgreeWithHas(OctetRange{0, 0xFE});
  ExpectMasksAgreeWithHas(MaskedOctet{0xFE, 0x88});
  ExpectMasksAgreeWithHas(kCensusLike);
}

// Every search, for texts of every length up to past two 64-octet blocks
// with the set's octet at each place or nowhere, from each starting place,
// against a plain loop; each text in a block of its own size.
template <typename Set>
void ExpectSearchesAgreeWithALoop(const Set& set, char in, char out) {
  for (std::size_t size = 0; size <= 140; ++size) {
    for (std::size_t at = 0; at <= size; ++at) {
      std::string octets(size, out);
      if (at < size) octets[at] = in;
      const ExactText text(octets);
      const std::string_view t = text.view();
      SCOPED_TRACE(testing::Message() << "size " << size << ", octet at " << at);
      EXPECT_EQ(Any(t, set), at < size);
      for (std::size_t from = 0; from <= size; ++from)
        ASSERT_EQ(FindFirst(t, from, set), at < size && at >= from ? at : size) << "from " << from;
      if (size < 16) {
        EXPECT_EQ(MaskShort(t.data(), size, set), at < size ? 1u << at : 0u);
      }
      if (size >= 64) {
        const std::size_t block = size - 64;
        EXPECT_EQ(Mask64(t.data() + block, set), at < size && at >= block ? std::uint64_t{1} << (at - block) : 0u);
      }
    }
  }
}

TEST(ByteScan, SearchesAgreeWithALoopAndReadNothingPastTheText) {
  ExpectSearchesAgreeWithALoop(Octet{0x1F}, '\x1F', 'a');
  ExpectSearchesAgreeWithALoop(HighOctet{}, '\xC3', 'z');
  ExpectSearchesAgreeWithALoop(MaskedOctet{0xFE, 0x88}, '\x89', '\x8A');
  ExpectSearchesAgreeWithALoop(kCensusLike, '\x1B', ' ');
}

TEST(ByteScan, AReadableEndLetsAShortTextBeReadAsABlockButNotFoundPast) {
  // The text's octets, then the buffer's: a hit after the text is not one.
  const std::string buffer = std::string("abc,def") + std::string(20, ',');
  for (std::size_t size = 0; size <= 7; ++size) {
    SCOPED_TRACE(size);
    const std::string_view text(buffer.data(), size);
    const char* const readable_end = buffer.data() + buffer.size();
    EXPECT_EQ(FindFirst(text, 0, Octet{','}, readable_end), size > 3 ? 3u : size);
    EXPECT_EQ(Any(text, Octet{','}, readable_end), size > 3);
    EXPECT_EQ(FindFirst(text, 0, Octet{','}, readable_end), FindFirst(text, 0, Octet{','}));
  }
}

TEST(ByteScan, CountAgreesWithALoopOverBlocksAndTheirRest) {
  // Sizes around the 64-octet blocks and the 63 blocks a counter's lane
  // holds before it is summed.
  for (const std::size_t size : {0u, 1u, 15u, 63u, 64u, 65u, 127u, 128u, 200u, 63u * 64, 63u * 64 + 1, 64u * 64 + 7,
                                 130u * 64 + 33}) {
    std::string octets(size, 'a');
    std::size_t expected = 0;
    for (std::size_t i = 0; i < size; ++i) {
      if (i % 3 == 0 || i % 7 == 1) {
        octets[i] = '\x1E';
        ++expected;
      }
    }
    const ExactText text(octets);
    EXPECT_EQ(Count(text.view(), '\x1E'), expected) << size;
    EXPECT_EQ(Count(text.view(), 'a'), size - expected) << size;
  }
}

}  // namespace
}  // namespace quillmend::marc::scan
