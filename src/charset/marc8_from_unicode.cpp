/*
 * Converts one UTF-8 character to MARC-8 octets and names the character set they belong to.
 * TranslateUtf8Character settles direction marks and ASCII first, then tries the single-octet
 * tables, and last the three-octet EACC table. Marc8SetOfCharacter answers only the question of
 * the set, from a separate table of code point runs.
 */
#include "charset/marc8_from_unicode.h"

#include <algorithm>
#include <iterator>
#include <span>

#include "charset/marc8_eacc_data.h"
#include "charset/marc8_from_unicode_data.h"
#include "charset/marc8_internal.h"

namespace quillmend::charset {

namespace {

using marc8_data::FromUnicodeEntry;

// Bisection, so the table must be sorted by code point; gives null when there is no entry.
const FromUnicodeEntry* FindIn(std::span<const FromUnicodeEntry> table, char32_t cp) {
  const auto it =
      std::lower_bound(table.begin(), table.end(), cp,
                       [](const FromUnicodeEntry& e, char32_t c) { return e.code_point < c; });
  return it != table.end() && it->code_point == cp ? &*it : nullptr;
}

// The variant table for "V" or "O" takes precedence, and the main table serves whatever it lacks.
// Any other charset_out uses the main table alone.
const FromUnicodeEntry* FindSingleByte(std::string_view charset_out, char32_t cp) {
  const FromUnicodeEntry* hit = nullptr;
  if (charset_out == "V") hit = FindIn(marc8_data::kFromUnicodeVariantV, cp);
  if (charset_out == "O") hit = FindIn(marc8_data::kFromUnicodeVariantO, cp);
  return hit != nullptr ? hit : FindIn(marc8_data::kFromUnicodeMain, cp);
}

bool IsPassedThroughAscii(unsigned char octet) {
  return (octet >= 0x20 && octet <= 0x7E) || octet == 0x1B || (octet >= 0x1D && octet <= 0x1F);
}

}  // namespace

bool EaccCodeOf(char32_t code_point, std::string& code) {
  code.clear();
  const auto& table = marc8_data::kEaccByCharacter;
  const auto* it =
      std::lower_bound(std::begin(table), std::end(table), code_point,
                       [](const marc8_data::EaccEntry& e, char32_t c) { return e.code_point < c; });
  if (it == std::end(table) || it->code_point != code_point) return false;
  // The code is split into three octets, highest first: 0x213021 gives 21 30 21.
  code += static_cast<char>(it->code >> 16);
  code += static_cast<char>((it->code >> 8) & 0xFF);
  code += static_cast<char>(it->code & 0xFF);
  return true;
}

// On error `changed` keeps the caller's value, so it has meaning only when `error` is false.
void TranslateUtf8Character(std::string_view charset_out, std::string& table_name,
                            std::string_view utf8, std::string& marc8, bool& changed, bool& error) {
  table_name = "1";
  error = false;
  // U+200E and U+200F, the left-to-right and right-to-left marks, succeed with empty output.
  if (utf8 == "\xE2\x80\x8E" || utf8 == "\xE2\x80\x8F") {
    marc8.clear();
    changed = true;
    return;
  }
  // Must come before decoding: ASCII is copied as it stands and never reaches the tables. Empty
  // input also lands here, and is an error.
  if (utf8 <= std::string_view("~")) {  // compared as unsigned octets
    if (utf8.empty() || !IsPassedThroughAscii(static_cast<unsigned char>(utf8[0]))) {
      error = true;
      return;
    }
    marc8.assign(utf8);
    changed = false;
    return;
  }
  marc8.clear();
  char32_t cp = 0;
  if (!marc8_internal::DecodeSingleUtf8(utf8, cp)) {
    error = true;
    return;
  }
  // Single-octet sets are tried before EACC, so a character found in both gets the shorter form.
  if (const FromUnicodeEntry* hit = FindSingleByte(charset_out, cp)) {
    marc8.assign(1, static_cast<char>(hit->octet));
    table_name.assign(1, hit->set);
  } else if (utf8.size() >= 3 && EaccCodeOf(cp, marc8)) {
    // Four-octet characters reach here only for the few EACC characters
    // above the Basic Multilingual Plane.
    table_name = "9";
  } else {
    error = true;
    return;
  }
  changed = marc8 != utf8;
}

// Gives '?' for a code point in no run. The runs must be sorted by their first code point and must
// not overlap.
char Marc8SetOfCharacter(std::uint64_t utf8_key, char32_t code_point) {
  if (utf8_key < 128) return '1';
  const auto& runs = marc8_data::kSetOfCharacter;
  // Finds the first run that starts after the code point, so the one before it is the only
  // candidate. With runs starting at 0x100 and 0x200, 0x150 stops at the second and steps back to
  // the first, whose end is then checked.
  const auto* it =
      std::upper_bound(std::begin(runs), std::end(runs), code_point,
                       [](char32_t c, const marc8_data::CodePointRun& r) { return c < r.first; });
  if (it == std::begin(runs)) return '?';
  --it;
  return code_point <= it->last ? it->set : '?';
}

}  // namespace quillmend::charset
