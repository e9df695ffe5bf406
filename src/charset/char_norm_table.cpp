// Comparison forms: the treatment of each general category, and the tables
// of the categories whose characters are not all treated alike.

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "charset/char_tables.h"

namespace quillmend::charset {
namespace {

// One exception to a category's general treatment: the character's key and the text that replaces
// it.
struct NormRow {
  std::uint32_t key;
  std::string_view result;
};

#include "charset/generated/char_norm_data.inc"

// What a category gives for a character without a row in its table.
enum class Fallback { kDrop, kBlank, kSelf };

// A two-letter category as one number, so that finding its treatment
// compares integers; 0 for anything else.
constexpr std::uint16_t CategoryCode(std::string_view category) {
  // "Lu" becomes 0x4C75. Capitals sort below small letters, which is why "ZZ" (0x5A5A) stands
  // before "Zl" (0x5A6C) in kTreatments.
  if (category.size() != 2) return 0;
  return static_cast<std::uint16_t>(static_cast<unsigned char>(category[0]) << 8 |
                                    static_cast<unsigned char>(category[1]));
}

// How one category is handled: its rows are tried first and the fallback serves characters they do
// not list. Empty rows mean that the fallback alone decides, apart from the exceptions in
// ComparisonForm.
struct Treatment {
  std::string_view category;
  std::span<const NormRow> rows;
  Fallback fallback;
};

// Sorted by category, so that a category is found by bisection.
constexpr Treatment kTreatments[] = {
    {"Cc", {}, Fallback::kDrop},        {"Cf", {}, Fallback::kDrop},
    {"Co", {}, Fallback::kDrop},        {"Cs", {}, Fallback::kDrop},
    {"Ll", kNormLl, Fallback::kDrop},   {"Lm", {}, Fallback::kDrop},
    {"Lo", {}, Fallback::kSelf},        {"Lt", {}, Fallback::kSelf},
    {"Lu", kNormLu, Fallback::kSelf},   {"Mc", {}, Fallback::kSelf},
    {"Me", {}, Fallback::kSelf},        {"Mn", {}, Fallback::kDrop},
    {"Nd", {}, Fallback::kSelf},        {"Nl", {}, Fallback::kSelf},
    {"No", {}, Fallback::kSelf},        {"Pc", kNormPc, Fallback::kSelf},
    {"Pd", kNormPd, Fallback::kSelf},   {"Pe", kNormPe, Fallback::kSelf},
    {"Pf", {}, Fallback::kSelf},        {"Pi", {}, Fallback::kSelf},
    {"Po", kNormPo, Fallback::kSelf},   {"Ps", kNormPs, Fallback::kSelf},
    {"Sc", {}, Fallback::kBlank},       {"Sk", kNormSk, Fallback::kSelf},
    {"Sm", kNormSm, Fallback::kBlank},  {"So", kNormSo, Fallback::kSelf},
    {"ZZ", kNormZz, Fallback::kDrop},   {"Zl", {}, Fallback::kSelf},
    {"Zp", {}, Fallback::kSelf},        {"Zs", {}, Fallback::kBlank},
};

constexpr bool SortedRows(std::span<const NormRow> rows) {
  for (std::size_t i = 1; i < rows.size(); ++i) {
    // Equal keys fail too, so a key has at most one result.
    if (rows[i - 1].key >= rows[i].key) return false;
  }
  return true;
}

// Checks at compile time the orders both bisections rely on: categories strictly ascending by
// code, and the rows of each by key. A misplaced or duplicate entry stops the build instead of
// making look-ups miss.
constexpr bool WellFormed() {
  for (std::size_t i = 0; i < std::size(kTreatments); ++i) {
    if (i > 0 && !(CategoryCode(kTreatments[i - 1].category) <
                   CategoryCode(kTreatments[i].category))) {
      return false;
    }
    if (!SortedRows(kTreatments[i].rows)) return false;
  }
  return true;
}
static_assert(WellFormed());

// A one-octet character is its own key, so these are U+001F and "@".
constexpr std::uint64_t kDelimiterKey = 0x1F;
constexpr std::uint64_t kCommercialAtKey = 0x40;

// Gives nullopt when there is no row, which keeps an empty result, meaning "drop", apart from "not
// listed".
std::optional<std::string_view> FindRow(std::span<const NormRow> rows, std::uint64_t key) {
  const auto row = std::lower_bound(rows.begin(), rows.end(), key,
                                    [](const NormRow& r, std::uint64_t k) { return r.key < k; });
  if (row == rows.end() || row->key != key) return std::nullopt;
  return row->result;
}

}  // namespace

// Finds the category's treatment, then tries the two NACO exceptions, the category's rows and the
// fallback, in that order. An unlisted "Ll" character is dropped, an unlisted "Lu" one stays
// itself and an unlisted "Sm" one becomes a blank.
std::string ComparisonForm(std::string_view character, std::uint64_t key,
                           std::string_view category, bool naco_at, bool naco_delimiter) {
  const std::uint16_t code = CategoryCode(category);
  // For "" the code is 0, so the search stops at the first entry, "Cc"; the comparison of codes
  // below then rejects it.
  const auto* treatment = std::lower_bound(
      std::begin(kTreatments), std::end(kTreatments), code,
      [](const Treatment& t, std::uint16_t c) { return CategoryCode(t.category) < c; });
  // A category the tables do not know, "" above all, drops the character.
  if (treatment == std::end(kTreatments) || CategoryCode(treatment->category) != code) return {};
  // The exceptions must precede the rows and the fallback: "Cc" has no rows and drops everything,
  // this delimiter included.
  if (category == "Cc" && key == kDelimiterKey && naco_delimiter) return std::string(character);
  if (category == "Po" && key == kCommercialAtKey && naco_at) return std::string(character);
  if (const auto row = FindRow(treatment->rows, key)) return std::string(*row);
  switch (treatment->fallback) {
    case Fallback::kDrop:
      return {};
    case Fallback::kBlank:
      return " ";
    case Fallback::kSelf:
      return std::string(character);
  }
  // Each Fallback value returns inside the switch; this covers the path the compiler cannot rule
  // out.
  return {};
}

}  // namespace quillmend::charset
