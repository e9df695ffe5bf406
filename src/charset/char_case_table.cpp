// Case forms: sorted rows of source key -> result key, searched by
// bisection. A row is found only by the exact key of its well-formed source.

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <string>

#include "charset/char_tables.h"

namespace quillmend::charset {
namespace {

struct CaseRow {
  std::uint32_t key;
  std::uint32_t result;
};

#include "charset/generated/char_lower_data.inc"
#include "charset/generated/char_upper_data.inc"

template <std::size_t N>
constexpr bool Sorted(const CaseRow (&rows)[N]) {
  for (std::size_t i = 1; i < N; ++i) {
    if (rows[i - 1].key >= rows[i].key) return false;
  }
  return true;
}
static_assert(Sorted(kLowerRows) && Sorted(kUpperRows));

template <std::size_t N>
std::uint64_t Find(const CaseRow (&rows)[N], std::uint64_t key) {
  const auto* row = std::lower_bound(std::begin(rows), std::end(rows), key,
                                     [](const CaseRow& r, std::uint64_t k) { return r.key < k; });
  return row != std::end(rows) && row->key == key ? row->result : 0;
}

}  // namespace

std::string KeyOctets(std::uint64_t key) {
  std::string octets;
  for (int shift = 56; shift >= 0; shift -= 8) {
    const auto octet = static_cast<unsigned char>(key >> shift);
    if (octet != 0 || !octets.empty()) octets.push_back(static_cast<char>(octet));
  }
  return octets;
}

std::uint64_t LowerCaseKey(std::uint64_t key) { return Find(kLowerRows, key); }

std::uint64_t UpperCaseKey(std::uint64_t key) { return Find(kUpperRows, key); }

}  // namespace quillmend::charset
