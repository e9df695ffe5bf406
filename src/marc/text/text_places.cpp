// Place names: a geographic heading's place with its abbreviated qualifier
// ("Chicago (Ill.)") turned into jurisdiction and place subdivisions
// ($zIllinois $zChicago), and full jurisdiction names abbreviated.
#include <algorithm>
#include <iterator>

#include "common/ascii.h"
#include "marc/generated/place_names_data.h"
#include "marc/record/record_internal.h"
#include "marc/text/text_forms_internal.h"
#include "marc/text/text_rules_internal.h"
#include "marc/utf8_marc_record.h"

namespace quillmend::marc {
namespace text_forms {
namespace {

// Binary search by octet order, so every table passed in must be sorted ascending by form. An
// unsorted row could be missed without any sign.
template <std::size_t N>
const PlaceForm* FindPlaceForm(const PlaceForm (&table)[N], std::string_view form) {
  const PlaceForm* end = table + N;
  const PlaceForm* it = std::lower_bound(
      table, end, form, [](const PlaceForm& row, std::string_view f) { return row.form < f; });
  // lower_bound gives the first row not less than form, which may be a different form or the end,
  // so both are ruled out before the row is returned.
  return it != end && it->form == form ? it : nullptr;
}

// The table's result with its e-acute written in the record's encoding: the
// combining mark follows its letter in UTF-8 and precedes it in MARC-8.
std::string PlaceResult(std::string_view result, const PlaceRules& rules) {
  static constexpr std::string_view kEAcute = "{e-acute}";
  std::string out(result);
  const std::size_t at = out.find(kEAcute);
  // Only the first placeholder is replaced, so a table result can carry at most one.
  if (at != std::string::npos)
    out.replace(at, kEAcute.size(), rules.mode.utf8 ? "e" + rules.acute : rules.acute + "e");
  return out;
}

bool StartsWithCapital(std::string_view s) {
  return !s.empty() && common::IsAsciiUpper(static_cast<unsigned char>(s[0]));
}

}  // namespace

// Expects text already normalized to capitals. The first list matches anywhere in the text, so
// "UNITED KINGDOM" counts; the second must be the whole text, so "LAKE" counts and "LAKE COUNTY"
// does not.
bool IndirectSubdivisionFormIsJurisdiction(std::string_view normalized) {
  for (const std::string_view part : {"KINGDOM", "EXTINCT", "DUCHY"})
    if (normalized.find(part) != std::string_view::npos) return true;
  for (const std::string_view whole : {"LAKE", "TOWN", "TOWNSHIP", "REGION", "STATE", "DEMOCRATIC REPUBLIC"})
    if (normalized == whole) return true;
  return false;
}

// Rewrites qualifier and field in place by the kind of the table row. A qualifier that does not
// begin with an ASCII letter, or has no row, leaves both as they were.
void ExpandPlaceAbbreviation(std::string& qualifier, std::string_view old_field, std::string& field,
                             const PlaceRules& rules) {
  if (qualifier.empty() || !common::IsAsciiUpper(static_cast<unsigned char>(common::AsciiUpper(qualifier[0]))))
    return;
  const PlaceForm* row =
      FindPlaceForm(kPlaceQualifierExpansions, text_rules::NormString(qualifier, true, rules.mode));
  if (row == nullptr) return;
  switch (row->kind) {
    case PlaceFormKind::kExpand:
      qualifier = PlaceResult(row->result, rules);
      return;
    // The empty qualifier tells IndirectSubdivisionForm to write a single $z, here with the whole
    // heading, parenthesis included.
    case PlaceFormKind::kKeepWhole:
      qualifier.clear();
      field = std::string(old_field);
      return;
    case PlaceFormKind::kAustralian:
      if (rules.australian) {
        qualifier = PlaceResult(row->result, rules);
      } else {
        // Without the Australian practice the country takes the first $z, and the whole heading,
        // its state still in parentheses, becomes the second.
        qualifier = "Australia";
        field = std::string(old_field);
      }
      return;
    default:
      return;
  }
}

std::string IndirectSubdivisionForm(std::string_view heading, const PlaceRules& rules) {
  const std::string kZ = std::string(1, text_rules::kDelimiter) + "z";
  // The literal is split because "\x1Fa" would read the a as one more hex digit of the escape.
  const std::size_t a = heading.find("\x1F" "a");
  const std::string old_field(common::Trim(a == std::string_view::npos ? heading : heading.substr(a + 2)));
  const std::size_t paren = old_field.find('(');
  if (paren == std::string::npos) return kZ + old_field;

  std::string qualifier = old_field.substr(paren + 1);
  if (!qualifier.empty() && qualifier.back() == ')') qualifier.pop_back();
  std::string place(common::Trim(std::string_view(old_field).substr(0, paren)));
  // A qualifier in two parts, as in "Foo (Kingdom : Bar)", has its jurisdiction type moved back to
  // the place. If the first part normalizes to KINGDOM, place becomes "Foo (Kingdom)" and
  // qualifier "Bar", giving $zBar$zFoo (Kingdom) when the table has no row for Bar. When both
  // parts are types the first one moves; when neither is, the qualifier stays whole.
  const std::size_t colon = qualifier.find(" :");
  if (colon != std::string::npos) {
    const std::string first(common::Trim(std::string_view(qualifier).substr(0, colon)));
    const std::string second(common::Trim(std::string_view(qualifier).substr(colon + 2)));
    auto is_jurisdiction = [&](std::string_view s) {
      return IndirectSubdivisionFormIsJurisdiction(text_rules::NormString(s, true, rules.mode));
    };
    if (is_jurisdiction(first)) {
      place += " (" + first + ")";
      qualifier = second;
    } else if (is_jurisdiction(second)) {
      place += " (" + second + ")";
      qualifier = first;
    }
  }
  // Takes old_field as well as place, since some rows put the complete heading back and place has
  // already lost its parenthesis.
  ExpandPlaceAbbreviation(qualifier, old_field, place, rules);
  if (qualifier.empty()) return kZ + place;
  return kZ + qualifier + kZ + place;
}

// Returns the name unchanged unless its normalized form starts with a capital and has a row. With
// only_abbreviations set, rows of kind kAbbreviateFullOnly are passed over too.
std::string AbbreviatePlaceName(std::string_view name, bool only_abbreviations, const PlaceRules& rules) {
  const std::string form = text_rules::NormString(name, true, rules.mode);
  if (!StartsWithCapital(form)) return std::string(name);
  const PlaceForm* row = FindPlaceForm(kPlaceNameAbbreviations, form);
  if (row == nullptr) return std::string(name);
  if (row->kind == PlaceFormKind::kAbbreviateFullOnly && only_abbreviations) return std::string(name);
  return PlaceResult(row->result, rules);
}

}  // namespace text_forms


// The rules are gathered afresh on each call, so they follow the record's present encoding and
// subdivision practice.
std::string Utf8MarcRecordClass::IndirectSubdivisionForm(std::string_view sHeading) const {
  return text_forms::IndirectSubdivisionForm(sHeading, text_forms::PlaceRules{TextRulesMode(), MarcAcute(), australian_subdivision_practice_});
}

void Utf8MarcRecordClass::ExpandPlaceAbbreviation(std::string& sZ2, std::string_view sOldField,
                                                  std::string& sField) const {
  text_forms::ExpandPlaceAbbreviation(sZ2, sOldField, sField, text_forms::PlaceRules{TextRulesMode(), MarcAcute(), australian_subdivision_practice_});
}

// Does no normalizing of its own: sIn must already be in the form that NormString gives.
bool Utf8MarcRecordClass::IndirectSubdivisionFormIsJurisdiction(std::string_view sIn) const {
  return text_forms::IndirectSubdivisionFormIsJurisdiction(sIn);
}

std::string Utf8MarcRecordClass::AbbreviatePlaceName(std::string_view sIn,
                                                     bool bOnlyReturnAbbreviations) const {
  return text_forms::AbbreviatePlaceName(sIn, bOnlyReturnAbbreviations, text_forms::PlaceRules{TextRulesMode(), MarcAcute(), australian_subdivision_practice_});
}

}  // namespace quillmend::marc
