/*
 * Turns MARC-8 octets into UTF-8, either one character under a named designation or a whole bare
 * text in a single pass. Both ways read 256-entry tables indexed directly by the octet, where 0
 * marks an octet without a character; three-octet EACC codes are found by binary search instead. A
 * look-up that finds nothing appends nothing: the single-character calls report it as an error,
 * while the text pass simply goes on. Nothing is kept between calls.
 */
#include "charset/marc8_to_unicode.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "charset/marc8_eacc_data.h"
#include "charset/marc8_internal.h"
#include "charset/marc8_sets_data.h"

namespace quillmend::charset {

namespace {

using Table = std::array<char16_t, 256>;
using marc8_internal::AppendUtf8;

// kRaise adds 0x80 to an octet below 0x80 and kLower takes 0x80 from one at or above it; an octet
// already in the keyed half passes unchanged.
enum class Adjust { kNone, kRaise, kLower };
// kLatin marks the designations for which `charset_in` "V" swaps in the variant table; the other
// kinds ignore `charset_in`.
enum class SetKind { kLatin, kOneOctet, kEacc };

struct Designation {
  std::string_view name;
  SetKind kind;
  const Table* table;  // the standard table; null for EACC
  Adjust adjust;
};

// Which set each designation selects and how an octet given in the other
// half reaches the half its table is keyed on.
constexpr Designation kDesignations[] = {
    {"1", SetKind::kLatin, &marc8_data::kMarc8Latin, Adjust::kNone},
    {"s", SetKind::kLatin, &marc8_data::kMarc8Latin, Adjust::kNone},
    {"(B", SetKind::kLatin, &marc8_data::kMarc8Latin, Adjust::kNone},
    {")!E", SetKind::kLatin, &marc8_data::kMarc8Latin, Adjust::kNone},
    {"(!E", SetKind::kLatin, &marc8_data::kMarc8Latin, Adjust::kRaise},
    {"2", SetKind::kOneOctet, &marc8_data::kMarc8GreekSymbols, Adjust::kNone},
    {"g", SetKind::kOneOctet, &marc8_data::kMarc8GreekSymbols, Adjust::kNone},
    {"3", SetKind::kOneOctet, &marc8_data::kMarc8Subscripts, Adjust::kNone},
    {"b", SetKind::kOneOctet, &marc8_data::kMarc8Subscripts, Adjust::kNone},
    {"4", SetKind::kOneOctet, &marc8_data::kMarc8Superscripts, Adjust::kNone},
    {"p", SetKind::kOneOctet, &marc8_data::kMarc8Superscripts, Adjust::kNone},
    {"5", SetKind::kOneOctet, &marc8_data::kMarc8Hebrew, Adjust::kNone},
    {"(2", SetKind::kOneOctet, &marc8_data::kMarc8Hebrew, Adjust::kNone},
    {")2", SetKind::kOneOctet, &marc8_data::kMarc8Hebrew, Adjust::kLower},
    {"(N", SetKind::kOneOctet, &marc8_data::kMarc8Cyrillic, Adjust::kNone},
    {")N", SetKind::kOneOctet, &marc8_data::kMarc8Cyrillic, Adjust::kLower},
    {":", SetKind::kOneOctet, &marc8_data::kMarc8CyrillicExtended, Adjust::kNone},
    {")Q", SetKind::kOneOctet, &marc8_data::kMarc8CyrillicExtended, Adjust::kNone},
    {"(Q", SetKind::kOneOctet, &marc8_data::kMarc8CyrillicExtended, Adjust::kRaise},
    {"7", SetKind::kOneOctet, &marc8_data::kMarc8Arabic, Adjust::kNone},
    {"(3", SetKind::kOneOctet, &marc8_data::kMarc8Arabic, Adjust::kNone},
    {")3", SetKind::kOneOctet, &marc8_data::kMarc8Arabic, Adjust::kLower},
    {";", SetKind::kOneOctet, &marc8_data::kMarc8ArabicExtended, Adjust::kNone},
    {")4", SetKind::kOneOctet, &marc8_data::kMarc8ArabicExtended, Adjust::kNone},
    {"(4", SetKind::kOneOctet, &marc8_data::kMarc8ArabicExtended, Adjust::kRaise},
    {"8", SetKind::kOneOctet, &marc8_data::kMarc8Greek, Adjust::kNone},
    {"(S", SetKind::kOneOctet, &marc8_data::kMarc8Greek, Adjust::kNone},
    {")S", SetKind::kOneOctet, &marc8_data::kMarc8Greek, Adjust::kLower},
    {"9", SetKind::kEacc, nullptr, Adjust::kNone},
    {"$1", SetKind::kEacc, nullptr, Adjust::kNone},
};

// Matches the whole name, case included: "(B" is found, "B" is not. Null means that no set is
// selected.
const Designation* FindDesignation(std::string_view name) {
  for (const Designation& d : kDesignations)
    if (d.name == name) return &d;
  return nullptr;
}

// Appends the character of `octet` in `table`; false when it is not there.
bool AppendFromTable(const Table& table, unsigned char octet, std::string& out) {
  const char16_t cp = table[octet];
  if (cp == 0) return false;
  AppendUtf8(cp, out);
  return true;
}

}  // namespace

std::size_t EaccTableSize() { return std::size(marc8_data::kEacc); }

// `code` must not view the storage of `utf8`, which is emptied before `code` is read.
bool EaccToUtf8(std::string_view code, std::string& utf8) {
  utf8.clear();
  if (code.size() != 3) return false;
  std::uint32_t key = 0;
  // The octets 21 30 21 give 0x213021. The cast keeps octets from 0x80 up from turning negative
  // where char is signed.
  for (const char c : code) key = key * 256 + static_cast<unsigned char>(c);
  const auto* begin = std::begin(marc8_data::kEacc);
  const auto* end = std::end(marc8_data::kEacc);
  // Relies on kEacc being sorted by ascending code. The search stops at the first entry not below
  // the key, so the equality test after it is what detects a missing code.
  const auto* it = std::lower_bound(
      begin, end, key, [](const marc8_data::EaccEntry& e, std::uint32_t k) { return e.code < k; });
  if (it == end || it->code != key) return false;
  AppendUtf8(it->code_point, utf8);
  return true;
}

void TranslateMarc8Character(std::string_view charset_in, std::string_view designation,
                             std::string_view marc8, std::string& utf8, bool& changed,
                             bool& error) {
  utf8.clear();
  changed = false;
  error = false;
  const Designation* set = FindDesignation(designation);
  if (set == nullptr) {
    error = true;
    return;
  }
  if (set->kind == SetKind::kEacc) {
    // A space comes as one octet even under EACC, and EaccToUtf8 would refuse it for its length.
    if (marc8 == " ") {
      utf8.push_back(' ');  // utf8 is empty here
    } else if (!EaccToUtf8(marc8, utf8)) {
      error = true;
      return;
    }
    changed = utf8 != marc8;
    return;
  }

  // An octet given in the other half moves onto the keyed half, and then
  // stands alone for the whole value.
  std::string adjusted(marc8);
  if (!marc8.empty()) {
    const auto first = static_cast<unsigned char>(marc8[0]);
    // Under "(!E" the octet 21 becomes A1; under ")2" the octet E0 becomes 60.
    if (set->adjust == Adjust::kRaise && first < 0x80)
      adjusted.assign(1, static_cast<char>(first + 0x80));
    else if (set->adjust == Adjust::kLower && first >= 0x80)
      adjusted.assign(1, static_cast<char>(first - 0x80));
  }
  // One-octet sets match whole values only; the empty value finds nothing.
  if (adjusted.size() != 1) {
    error = true;
    return;
  }
  const Table& table = (set->kind == SetKind::kLatin && charset_in == "V")
                           ? marc8_data::kMarc8LatinVariant
                           : *set->table;
  if (!AppendFromTable(table, static_cast<unsigned char>(adjusted[0]), utf8)) {
    error = true;
    return;
  }
  // Compared with the adjusted octet, not with `marc8`, so a move between halves does not count as
  // a change by itself.
  changed = utf8 != adjusted;
}

// In the longer form the three octets 31 35 60 mean input set code "1", designation "5" and octet
// 60. Octets after the third are ignored, and an empty or two-octet value fails because a needed
// field is empty.
bool Marc8CharValueToUtf8(std::string_view value, std::string& utf8) {
  bool changed = false;
  bool error = false;
  if (value.size() == 1) {
    TranslateMarc8Character("V", "1", value, utf8, changed, error);
  } else {
    // The bounds test is needed because substr throws when the start lies beyond the end.
    auto field = [&](std::size_t i) {
      return i < value.size() ? value.substr(i, 1) : std::string_view();
    };
    TranslateMarc8Character(field(0), field(1), field(2), utf8, changed, error);
  }
  return !error;
}

namespace {

constexpr unsigned char kEscape = 0x1B;

// Special characters of the G1 half in a bare text: the Latin set without
// the single-byte variants' Greek letters, with script small l at 0xBE for
// every code.
bool AppendSpecial(unsigned char octet, bool variant, std::string& out) {
  switch (octet) {
    case 0xA0:
    case 0xAF:
    case 0xBB:
    case 0xBF:
    case 0xCE:
    case 0xCF:
    case 0xDE:
    case 0xDF:
      return false;
    case 0xBE:
      return AppendFromTable(marc8_data::kMarc8Latin, octet, out);
    default:
      return AppendFromTable(variant ? marc8_data::kMarc8LatinVariant : marc8_data::kMarc8Latin,
                             octet, out);
  }
}

// Null tells the caller to skip the run. The return to ASCII, 's', never gets here because the
// caller handles it first.
const Table* EscapeRunTable(unsigned char designation) {
  switch (designation) {
    case 'p':
      return &marc8_data::kMarc8Superscripts;
    case 'b':
      return &marc8_data::kMarc8Subscripts;
    case 'g':
      return &marc8_data::kMarc8GreekSymbols;
    default:
      return nullptr;
  }
}

}  // namespace

// MARC-8 puts marks before their base character and Unicode puts them after it, so marks wait in
// `held` until a base has been written. Two marks followed by 65 come out as "e", first mark,
// second mark.
std::string Marc8TextToUtf8(std::string_view in, std::string_view charset_in) {
  const bool variant = charset_in == "V";
  std::string out;
  std::string held;  // marks met since the last base character
  // Clearing matters: otherwise the same marks would be repeated after every later character.
  auto write_held = [&] {
    out += held;
    held.clear();
  };
  std::size_t pos = 0;
  while (pos < in.size()) {
    const auto octet = static_cast<unsigned char>(in[pos]);
    if (octet == kEscape) {
      // Only the two octets of the escape are consumed; what follows is read by the main loop as
      // ordinary text, and held marks stay held.
      if (pos + 1 < in.size() && in[pos + 1] == 's') {
        pos += 2;
        continue;
      }
      // The run lasts to the next escape; only the three escape sets of
      // this form are translated, any other set is dropped whole.
      const std::size_t run_begin = std::min(pos + 2, in.size());
      std::size_t run_end = in.find(static_cast<char>(kEscape), run_begin);
      if (run_end == std::string_view::npos) run_end = in.size();
      // One octet alone is taken as the designation, so a longer sequence such as ESC ( 2 looks up
      // "(" and its run is dropped.
      const Table* table =
          pos + 1 < in.size() ? EscapeRunTable(static_cast<unsigned char>(in[pos + 1])) : nullptr;
      if (table != nullptr) {
        for (std::size_t i = run_begin; i < run_end; ++i) {
          AppendFromTable(*table, static_cast<unsigned char>(in[i]), out);
          write_held();
        }
      }
      // Stops on the next escape, not behind it, so that escape chooses its own set. In ESC p 31
      // 32 ESC s 41 the run is 31 32, and 41 is then read as ASCII.
      pos = run_end;
      continue;
    }
    if (octet < 0x80) {
      out += static_cast<char>(octet);
      write_held();
    } else if (octet < 0xA0) {
      // Of 0x80..0x9F only the two non-sort marks give output.
      if (octet == 0x88 || octet == 0x89) AppendFromTable(marc8_data::kMarc8Latin, octet, out);
      write_held();
    } else if (octet < 0xE0) {
      AppendSpecial(octet, variant, out);
      write_held();
    } else {
      // Marks come from the standard table even when `variant` is set.
      AppendFromTable(marc8_data::kMarc8Latin, octet, held);
    }
    ++pos;
  }
  // Marks at the end of the text have no base to follow but are still written.
  write_held();
  return out;
}

}  // namespace quillmend::charset
