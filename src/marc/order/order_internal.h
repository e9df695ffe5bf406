// Field and subfield order of the record object, as free functions over plain
// tables: the per-family field-order ranges and the order keys built from
// them, and the per-family subfield-order patterns with their parser and order
// test. Utf8MarcRecordClass holds the tables and calls these from its order
// members (order/order_fields.cpp, order/order_subfields.cpp); nothing here
// knows the record's field entries.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "common/ascii.h"

namespace quillmend::marc {

// ---- Format families ------------------------------------------------------

enum class FormatFamily : std::uint8_t {
  kAuthority = 0,      // "A"
  kBibliographic = 1,  // "B", "D", "F", "M", "P", "S", "U"
  kHoldings = 2,       // "H"
  kOther = 3,          // every other code, "" included
};
inline constexpr std::size_t kFormatFamilyCount = 4;

namespace detail {
inline constexpr std::array<FormatFamily, 256> kFormatFamilyByOctet = [] {
  std::array<FormatFamily, 256> families{};
  families.fill(FormatFamily::kOther);
  families['A'] = FormatFamily::kAuthority;
  for (const char c : {'B', 'D', 'F', 'M', 'P', 'S', 'U'}) families[static_cast<unsigned char>(c)] = FormatFamily::kBibliographic;
  families['H'] = FormatFamily::kHoldings;
  return families;
}();
}  // namespace detail

// The family of a record format code; only its first byte counts. Inline,
// by table: every field a record takes in asks it.
inline FormatFamily FamilyOfFormat(std::string_view format_code) {
  return format_code.empty() ? FormatFamily::kOther
                             : detail::kFormatFamilyByOctet[static_cast<unsigned char>(format_code[0])];
}

// The number of a tag of three ASCII digits, 0 to 999, which indexes the
// per-tag tables the record object keeps of its orders; -1 for any other tag.
inline int NumericTagNumber(std::string_view tag) {
  if (tag.size() != 3) return -1;
  const auto digit = [](char c) { return static_cast<unsigned>(static_cast<unsigned char>(c)) - '0'; };
  const unsigned d0 = digit(tag[0]);
  const unsigned d1 = digit(tag[1]);
  const unsigned d2 = digit(tag[2]);
  if (d0 > 9 || d1 > 9 || d2 > 9) return -1;
  return static_cast<int>(d0 * 100 + d1 * 10 + d2);
}
inline constexpr std::size_t kNumericTagCount = 1000;

// ---- Field order ----------------------------------------------------------

// Sort methods stored in field-order ranges.
namespace fld_method {
inline constexpr std::int16_t kLcri2130J = 1;
inline constexpr std::int16_t kGeneric = 2;
inline constexpr std::int16_t kSecondIndicator = 3;
inline constexpr std::int16_t kLocal5First = 4;
inline constexpr std::int16_t kReference = 5;
inline constexpr std::int16_t kTag = 6;
inline constexpr std::int16_t kLink8 = 7;
inline constexpr std::int16_t kPaired = 8;
inline constexpr std::int16_t kNone = 9;
inline constexpr std::int16_t kPairedLc = 10;
inline constexpr std::int16_t kFirstIndicator = 11;
inline constexpr std::int16_t kRda33X = 12;
inline constexpr std::int16_t kSubfieldC = 13;
inline constexpr std::int16_t kSubfield2 = 14;
}  // namespace fld_method

struct FldOrderRange {
  std::string begin;
  std::string end;
  std::int16_t method = fld_method::kGeneric;
};

struct PairingSwitches {
  bool pairing = false;     // $6 suffix, 880s keyed by their partner's tag
  bool lc_pairing = false;  // 880 linked to a 6XX: second indicator 4 read as 0
};

// The four families' range lists. The other family has no switches of its
// own: it shares the holdings ones (see Switches()).
struct FldOrderTables {
  std::array<std::vector<FldOrderRange>, kFormatFamilyCount> ranges;
  std::array<PairingSwitches, kFormatFamilyCount> switches;

  std::vector<FldOrderRange>& Ranges(FormatFamily f) { return ranges[Index(f)]; }
  const std::vector<FldOrderRange>& Ranges(FormatFamily f) const { return ranges[Index(f)]; }
  PairingSwitches& Switches(FormatFamily f) { return switches[SwitchIndex(f)]; }
  const PairingSwitches& Switches(FormatFamily f) const { return switches[SwitchIndex(f)]; }

 private:
  static std::size_t Index(FormatFamily f) { return static_cast<std::size_t>(f); }
  static std::size_t SwitchIndex(FormatFamily f) {
    return Index(f == FormatFamily::kOther ? FormatFamily::kHoldings : f);
  }
};

// Empties a family's ranges; the authority, bibliographic and holdings
// families also lose their switches (the other family's are the holdings').
void ClearFldOrder(FldOrderTables& tables, FormatFamily family);

// Appends one range. Methods 8 and 10 only set switches, and add a generic
// range unless the range is 880 alone (end "880" or empty).
void SetFldOrder(FldOrderTables& tables, FormatFamily family, std::string_view begin,
                 std::string_view end, std::int16_t method);

// Clears the family and installs its built-in order (no catch-all range).
void SetDefaultFldOrder(FldOrderTables& tables, FormatFamily family);

// Ends the list with the catch-all 001-999 generic range unless it already
// ends with a 001-999 range; true when it added one.
bool CompleteFldOrder(std::vector<FldOrderRange>& ranges);

// Completes a family's non-empty list; installs its defaults into an empty
// one. True when it changed the list (a list it prepared stays as it is).
bool PrepareFldOrder(FldOrderTables& tables, FormatFamily family);

// The sort method of a configuration-file keyword (upper-cased, not trimmed);
// the generic method for anything unknown.
std::int16_t FldOrderMethodFromKeyword(std::string_view keyword);

// What an order key needs from the record besides the tables.
struct FldOrderKeyEnv {
  std::string_view nuc;            // institution symbols, blank-separated
  std::string_view local5_list;    // $5 forms of the institution symbols
  std::string_view sort_653 = "9"; // second-indicator stand-in for a 653
  // Plain comparison form of a text (trimmed, scheme "V").
  std::function<std::string(std::string_view)> norm_string;
  // Each delimiter with its code turned into a blank.
  std::function<std::string(std::string_view)> remove_delimiters;
  std::function<void()> yield;
};

// Order keys compared as strings compare them (octets unsigned, a prefix
// first): negative, zero or positive. Inline, for the few octets of a key:
// every field a load adds is compared so.
inline int CompareOrderKeys(std::string_view a, std::string_view b) {
  const std::size_t n = a.size() < b.size() ? a.size() : b.size();
  for (std::size_t i = 0; i < n; ++i) {
    const auto x = static_cast<unsigned char>(a[i]);
    const auto y = static_cast<unsigned char>(b[i]);
    if (x != y) return x < y ? -1 : 1;
  }
  return a.size() == b.size() ? 0 : a.size() < b.size() ? -1 : 1;
}

// The key FldOrderKey gives every field with `tag` whose text holds no $6,
// into `key`, when the tag's method reads neither indicators nor text;
// false for the other methods.
bool FldOrderKeyOfTag(const FldOrderTables& tables, FormatFamily family, std::string_view tag,
                      std::string& key);

// The order key of a field: method key, then the $6 linkage suffix (which
// starts with the $6 marker). Tag, indicators and text are taken as given,
// before the caller completes them.
std::string FldOrderKey(const FldOrderTables& tables, FormatFamily family,
                        const FldOrderKeyEnv& env, std::string_view tag,
                        std::string_view indicators, std::string_view text);

// ---- Subfield order -------------------------------------------------------

// Element kinds of a subfield-order pattern.
namespace sfd_kind {
inline constexpr std::int16_t kOrdered = 0;  // one code, or a group in listed order
inline constexpr std::int16_t kFree = 1;     // "{#...}": any order
inline constexpr std::int16_t kLead = 2;     // "{!...}": any order, first code first
inline constexpr std::int16_t kCaret = 3;    // "{^...}": any order
inline constexpr std::int16_t kAt = 4;       // "{@...}": any order
inline constexpr std::int16_t kAtLast = 5;   // the last "{@...}" holding its lead code
}  // namespace sfd_kind

inline constexpr std::string_view kCatchAllCodes = "abcdefghijklmnopqrstuvwxyz0123456789";
inline constexpr std::string_view kCatchAllTag = "XXX";

struct SfdOrderElement {
  std::int16_t kind = sfd_kind::kOrdered;
  std::string codes;
};

struct SfdOrderPattern {
  std::string tag;
  std::vector<SfdOrderElement> elements;
  std::string ambiguous;  // codes found in more than one brace group
};

using SfdOrderTable = std::vector<SfdOrderPattern>;

// Parses a pattern into the table's entry for the tag, replacing that entry
// in place or appending a new one. Patterns are not validated.
void ParseSfdOrderPattern(SfdOrderTable& table, std::string_view tag,
                          std::string_view pattern);

// Installs the family's built-in patterns (not completed).
void SetDefaultSfdOrder(SfdOrderTable& table, FormatFamily family);

// Ends every entry with the catch-all group and the table with the catch-all
// entry, unless the last entry already is the catch-all entry.
void CompleteSfdOrder(SfdOrderTable& table);

// The entry serving a tag: the first equal one before the last entry, else
// the last entry. An empty table is completed first.
const SfdOrderPattern& SelectSfdOrderPattern(SfdOrderTable& table, std::string_view tag);

// Where a subfield falls in a pattern, as kept in its entry.
struct SfdOrderPlace {
  std::int16_t position = 1;
  std::int16_t kind = sfd_kind::kLead;
  std::string_view codes;  // into the pattern, or the caller's text
};

// The element a code falls in: the first holding it; with `t_before` (a $t
// precedes the subfield) an ambiguous code prefers an element holding "t",
// else the last other element that holds it, when not at position 0.
// Unknown codes get position 1, kind 2 and `codes_if_unknown`.
SfdOrderPlace LookupSfdOrder(const SfdOrderPattern& pattern, std::string_view code,
                             bool t_before, std::string_view codes_if_unknown = {});

// The order test of one subfield against its neighbours in subfield order:
// -1 when it belongs before its predecessor, 1 after its successor, else 0.
// `prev`/`next` are null when there is no neighbour; `t_before` tells whether
// an undeleted $t precedes the subfield (only read for ambiguous codes).
std::int16_t SfdOrderTest(const SfdOrderPattern& pattern, std::string_view code,
                          const std::string_view* prev, const std::string_view* next,
                          bool t_before);

// The answers of the two functions above for every single-octet code of one
// pattern, worked out once: a load asks them for every subfield.
struct SfdOrderIndex {
  std::array<std::int16_t, 256> first;       // first element holding the code; -1 none
  std::array<std::int16_t, 256> first_t;     // first holding the code and "t"; -1 none
  std::array<std::int16_t, 256> last_not_t;  // last holding the code but not "t"; -1 none
  // The kinds of the elements the three above name, so that a look-up
  // need not reach into the pattern for them.
  std::array<std::int16_t, 256> first_kind;
  std::array<std::int16_t, 256> first_t_kind;
  std::array<std::int16_t, 256> last_not_t_kind;
  std::array<bool, 256> ambiguous;
  // The order test's answer between two codes when no $t before weighs,
  // as one comparison: a code belongs before a neighbour of greater rank.
  // A rank is the code's element (the first holding it; the last for a
  // code none holds), then its place in that element: its listed place in
  // an ordered group, 0 for the lead of a "{!...}" group and 1 for the
  // rest; none in the first element or in groups of any order. The listed
  // place is the code's first, so at most 256, and nine bits hold it.
  std::array<std::uint32_t, 256> rank;
  // What a load's split asks of each code, in one word that one look-up
  // reads: the rank plus one, or 0 for an ambiguous code, whose place a
  // $t before it may change (bits 0-31), so that one comparison with the
  // rank plus one of the code before tells a code in its place from every
  // other; the place LookupSfdOrder gives the code without a $t before it,
  // its position (bits 32-47) and kind (48-62); whether the code is
  // ambiguous (bit 63).
  std::array<std::uint64_t, 256> load_answer;
};

SfdOrderIndex IndexSfdOrderPattern(const SfdOrderPattern& pattern);

// LookupSfdOrder and SfdOrderTest for single-octet codes, through the
// pattern's index; the same answers.
inline SfdOrderPlace LookupSfdOrder(const SfdOrderPattern& pattern, const SfdOrderIndex& index,
                                    unsigned char code, bool t_before, std::string_view codes_if_unknown = {}) {
  SfdOrderPlace place;
  place.codes = codes_if_unknown;
  std::int16_t at = -1;
  std::int16_t kind = sfd_kind::kOrdered;
  if (index.ambiguous[code] && t_before) {
    at = index.first_t[code];
    kind = index.first_t_kind[code];
    if (at < 0 && index.last_not_t[code] > 0) {
      at = index.last_not_t[code];
      kind = index.last_not_t_kind[code];
    }
  } else {
    at = index.first[code];
    kind = index.first_kind[code];
  }
  if (at >= 0) {
    place.position = at;
    place.kind = kind;
    place.codes = pattern.elements[static_cast<std::size_t>(at)].codes;
  }
  return place;
}
// The order test when a $t before an ambiguous code decides where it falls:
// each code's element is then worked out afresh.
std::int16_t SfdOrderTestAfterT(const SfdOrderPattern& pattern, const SfdOrderIndex& index, unsigned char code,
                                const unsigned char* prev, const unsigned char* next);
// A load asks it for nearly every subfield; mostly two look-ups of ranks
// answer.
inline std::int16_t SfdOrderTest(const SfdOrderPattern& pattern,
                                 const SfdOrderIndex& index, unsigned char code,
                                 const unsigned char* prev, const unsigned char* next,
                                 bool t_before) {
  if (prev == nullptr && next == nullptr) return 0;
  if (t_before && index.ambiguous[code]) [[unlikely]]
    return SfdOrderTestAfterT(pattern, index, code, prev, next);
  if (prev != nullptr && index.rank[*prev] > index.rank[code]) return -1;
  if (next != nullptr && index.rank[code] > index.rank[*next]) return 1;
  return 0;
}
// Upper bound on the single steps one insert or shift may take towards a
// subfield's pattern place in a field of `slots` subfield slots. A pattern
// under which a code's place depends on a preceding $t can otherwise move a
// subfield back and forth for ever; a real move never needs more.
inline constexpr std::size_t SubfieldOrderStepLimit(std::size_t slots) {
  return 2 * slots + 2;
}

}  // namespace quillmend::marc
