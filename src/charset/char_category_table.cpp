// General categories: one sorted list of disjoint key spans, searched by
// bisection. The list acts as the eleven range tables of the key space at
// once, since no span crosses a range boundary.

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <string_view>

#include "charset/char_tables.h"

namespace quillmend::charset {
namespace {

struct CategorySpan {
  std::uint32_t first_key;
  std::uint32_t last_key;
  char category[3];
};

#include "charset/generated/char_category_data.inc"

constexpr bool SortedAndDisjoint() {
  for (std::size_t i = 0; i < std::size(kCategorySpans); ++i) {
    if (kCategorySpans[i].first_key > kCategorySpans[i].last_key) return false;
    if (i > 0 && kCategorySpans[i - 1].last_key >= kCategorySpans[i].first_key) return false;
  }
  return true;
}
static_assert(SortedAndDisjoint());

}  // namespace

std::string_view CategoryOfKey(std::uint64_t key) {
  // The first span that ends at or after the key holds it, if any does.
  const auto* span = std::lower_bound(
      std::begin(kCategorySpans), std::end(kCategorySpans), key,
      [](const CategorySpan& s, std::uint64_t k) { return s.last_key < k; });
  if (span == std::end(kCategorySpans) || span->first_key > key) return {};
  return {span->category, 2};
}

}  // namespace quillmend::charset
