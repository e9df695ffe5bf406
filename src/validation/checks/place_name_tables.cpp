// Look-ups in the generated place-name forms of the 043 test.
#include "validation/checks/gac_place_names.h"

#include <algorithm>
#include <string>

#include "marc/utf8_marc_record.h"
#include "validation/generated/gac_place_names_data.h"
#include "validation/setup/validator_internal.h"

namespace quillmend::validation::internal {
namespace {

// The keys built below use underscores inside names and a slash between the place and its country.
std::string Underscored(std::string_view text) { return ReplaceChar(text, ' ', '_'); }

// Binary search on the pair of country and written form, so the generated rows must be sorted by
// country first and then by written form. Returns null when no row matches both.
const generated::GacSecondPlace* FindSecond(std::string_view country, std::string_view written) {
  const auto* begin = std::begin(generated::kGacSecondPlaces);
  const auto* end = std::end(generated::kGacSecondPlaces);
  const auto* at = std::lower_bound(begin, end, std::pair{country, written}, [](const auto& row, const auto& key) {
    return std::pair{row.country, row.written} < key;
  });
  return at != end && at->country == country && at->written == written ? at : nullptr;
}

}  // namespace

// The table must be sorted by abbreviation. Text that is no listed abbreviation comes back
// unchanged with an empty older name, so callers need no separate test.
PlaceForm FullPlaceNameFor043(std::string_view text) {
  const auto* begin = std::begin(generated::kGacAbbreviations);
  const auto* end = std::end(generated::kGacAbbreviations);
  const auto* at =
      std::lower_bound(begin, end, text, [](const auto& row, std::string_view key) { return row.abbreviation < key; });
  if (at == end || at->abbreviation != text) return {std::string(text), ""};
  return {std::string(at->name), std::string(at->older_name)};
}

// Yields the place, its key and an older key. A table row supplies all three; otherwise the key is
// built from the names and the older key stays empty. The first place is compared with upper-case
// names, so it must arrive in that form.
SecondPlace SecondZPlace(const marc::Utf8MarcRecordClass& record, std::string_view first, std::string_view second) {
  const std::size_t paren = second.find('(');
  const auto norm = [&](std::string_view t) { return record.NormString(t, true, "V"); };
  const std::string after_paren = paren == std::string_view::npos ? std::string() : norm(second.substr(paren + 1));

  if (first == "AUSTRALIA") {
    // Without a parenthesis there is no state to look up, so the place is returned without keys.
    if (paren == std::string_view::npos) return {std::string(second), "", ""};
    if (const auto* row = FindSecond("AUSTRALIA", after_paren)) {
      return {std::string(row->place), std::string(row->key), std::string(row->older_key)};
    }
    // "NEW SOUTH WALES" without a row gives "NEW_SOUTH_WALES/AUSTRALIA". An empty parenthesis
    // gives an empty key, not a bare "/AUSTRALIA".
    return {std::string(second), after_paren.empty() ? std::string() : Underscored(after_paren) + "/AUSTRALIA", ""};
  }

  // Stays empty for first places that have no rows of their own; that is tested further down.
  std::string country;
  std::string fallback_place;
  std::string fallback_country;
  if (first == "CHINA") {
    country = "CHINA";
    fallback_place = "CHINA";
    fallback_country = "CHINA";
  } else if (first == "RUSSIA" || first == "RUSSIA FEDERATION") {
    // Both names share the rows under "RUSSIA", but a built key ends in "RUSSIA_FEDERATION".
    country = "RUSSIA";
    fallback_place = "RUSSIA";
    fallback_country = "RUSSIA_FEDERATION";
  } else if (first == "NETHERLANDS ANTILLES") {
    country = "NETHERLANDS ANTILLES";
    fallback_place = "NETHERLANDS ANTILLES";
    fallback_country = "NETHERLANDS_ANTILLES";
  }

  std::string q;
  if (country == "RUSSIA" || country == "NETHERLANDS ANTILLES") {
    q = paren == std::string_view::npos ? norm(second) : after_paren;
  } else {
    // Within parentheses unless they say "PROVINCE": the province is part
    // of the place's name.
    const bool province = paren != std::string_view::npos &&
                          record.SafeUCase(Trimmed(second.substr(paren + 1, 8))) == "PROVINCE";
    // "Hunan (Province)" is looked up by the whole text, whereas other qualifiers are looked up by
    // what the parenthesis holds.
    q = paren != std::string_view::npos && !province ? after_paren : norm(second);
  }
  // No table for this country: "FRANCE" with "PARIS" gives the place "FRANCE" and the key
  // "PARIS/FRANCE".
  if (country.empty()) return {std::string(first), Underscored(q) + "/" + Underscored(first), ""};
  if (const auto* row = FindSecond(country, q)) {
    return {std::string(row->place), std::string(row->key), std::string(row->older_key)};
  }
  // No row for the name: the country itself serves as the place, and the key still carries the
  // name that was looked up.
  return {fallback_place, Underscored(q) + "/" + fallback_country, ""};
}

}  // namespace quillmend::validation::internal
