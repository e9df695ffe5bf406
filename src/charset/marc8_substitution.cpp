#include "charset/marc8_substitution.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <iterator>
#include <span>

#include "charset/marc8_decomposition_data.h"
#include "charset/marc8_fold_data.h"
#include "charset/marc8_internal.h"

namespace quillmend::charset {

namespace {

using marc8_data::CodePointText;

// The code points of the three tables folded onto 4096 bits: one whose bit
// is clear is in none of them. Most characters asked about (CJK text, say)
// are in none, and are answered without a search.
constexpr std::array<std::uint64_t, 64> kInSomeTable = [] {
  std::array<std::uint64_t, 64> bits{};
  const auto add = [&bits](std::span<const CodePointText> table) {
    for (const CodePointText& e : table) bits[(e.code_point >> 6) & 63] |= std::uint64_t{1} << (e.code_point & 63);
  };
  add(marc8_data::kDecompositions);
  add(marc8_data::kSubstitutions);
  add(marc8_data::kPrivateUse);
  return bits;
}();

const CodePointText* FindIn(std::span<const CodePointText> table, char32_t cp) {
  const auto it =
      std::lower_bound(table.begin(), table.end(), cp,
                       [](const CodePointText& e, char32_t c) { return e.code_point < c; });
  return it != table.end() && it->code_point == cp ? &*it : nullptr;
}

}  // namespace

bool Marc8SubstituteMayApply(char32_t code_point) {
  return code_point <= 0xFFFF && ((kInSomeTable[(code_point >> 6) & 63] >> (code_point & 63)) & 1) != 0;
}

bool SubstituteForMarc8(std::string_view in, std::string& out) {
  std::size_t length = 0;
  return SubstituteForMarc8(in, marc8_internal::FirstCodePoint(in, length), out);
}

bool SubstituteForMarc8(std::string_view in, char32_t cp, std::string& out) {
  out.assign(in);
  if (in.size() < 2) return false;
  // Characters above the Basic Multilingual Plane are in no table.
  if (!Marc8SubstituteMayApply(cp)) return false;
  const CodePointText* hit = FindIn(marc8_data::kDecompositions, cp);
  if (hit == nullptr) hit = FindIn(marc8_data::kSubstitutions, cp);
  if (hit != nullptr) out.assign(hit->utf8);
  if (out != in) return true;
  if (in.size() == 3) {
    if (const CodePointText* pua = FindIn(marc8_data::kPrivateUse, cp)) {
      out.assign(pua->utf8);
      return true;
    }
  }
  return false;
}

std::string FoldCompatibility(std::string_view in) {
  // Texts longer than this have no key at all.
  constexpr std::size_t kLongestKeyedText = 32767;
  if (in.size() > kLongestKeyedText) return std::string(in);
  const std::uint64_t key = marc8_internal::Utf8Key(in);
  if (key > 0x7FFFFFFF) return std::string(in);
  const auto& table = marc8_data::kFold;
  const auto* it =
      std::lower_bound(std::begin(table), std::end(table), key,
                       [](const marc8_data::KeyText& e, std::uint64_t k) { return e.key < k; });
  if (it == std::end(table) || it->key != key) return std::string(in);
  return std::string(it->utf8);
}

}  // namespace quillmend::charset
