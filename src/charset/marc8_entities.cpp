/*
 * Parses a single character reference by its first characters and hands the body to the
 * hexadecimal, decimal or named reader. ReadEntityReference empties the output text first, and the
 * readers append to it or assign it.
 */
#include "charset/marc8_entities.h"

#include <algorithm>
#include <cstdint>
#include <iterator>

#include "charset/marc8_entities_data.h"
#include "charset/marc8_internal.h"

namespace quillmend::charset {

namespace {

bool IsAsciiDigit(unsigned char c) { return c >= '0' && c <= '9'; }

char AsciiUpper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// Only checks and capitalises the digits, with no limit on their number. No digits at all, as in
// "&#x;", still counts as hexadecimal with empty text.
EntityReferenceKind Hexadecimal(std::string_view digits, std::string& text) {
  for (const char c : digits) {
    const char u = AsciiUpper(c);
    if (!IsAsciiDigit(static_cast<unsigned char>(u)) && (u < 'A' || u > 'F')) {
      // Removes digits already copied, so "4G" leaves no stray "4" behind.
      text.clear();
      return EntityReferenceKind::kNone;
    }
    text += u;
  }
  return EntityReferenceKind::kHexadecimal;
}

EntityReferenceKind Decimal(std::string_view digits, std::string& text) {
  if (digits.empty()) return EntityReferenceKind::kNone;
  std::int64_t value = 0;
  for (const char c : digits) {
    if (!IsAsciiDigit(static_cast<unsigned char>(c))) return EntityReferenceKind::kNone;
    value = value * 10 + (c - '0');
    // Tested after each digit, so the value is small enough that the next multiplication by ten
    // cannot overflow 64 bits.
    if (value > INT32_MAX) return EntityReferenceKind::kNone;
  }
  // Numbers from 65536 up wrap into the Basic Multilingual Plane.
  marc8_internal::AppendUtf8(static_cast<char32_t>(value & 0xFFFF), text);
  return EntityReferenceKind::kText;
}

// The match is case-sensitive, and the bisection needs kEntities sorted by name.
EntityReferenceKind Named(std::string_view name, std::string& text) {
  const auto& table = marc8_data::kEntities;
  const auto* it = std::lower_bound(
      std::begin(table), std::end(table), name,
      [](const marc8_data::NamedText& e, std::string_view n) { return e.name < n; });
  if (it == std::end(table) || it->name != name) return EntityReferenceKind::kNone;
  text.assign(it->utf8);
  return EntityReferenceKind::kText;
}

}  // namespace

EntityReferenceKind ReadEntityReference(std::string_view candidate, std::string& text) {
  text.clear();
  if (candidate.size() < 2 || candidate.front() != '&' || candidate.back() != ';')
    return EntityReferenceKind::kNone;
  const std::string_view name = candidate.substr(1, candidate.size() - 2);
  if (name.empty()) return EntityReferenceKind::kNone;
  const char first = AsciiUpper(name[0]);
  if (first == '#') {
    if (name.size() > 1 && AsciiUpper(name[1]) == 'X') return Hexadecimal(name.substr(2), text);
    return Decimal(name.substr(1), text);
  }
  // An "x" without "#" also starts a hexadecimal number, so "&x41;" reads like "&#x41;". The two
  // spellings of the Greek letter are exempt and go to the name table.
  if (first == 'X' && name != "Xi" && name != "xi") return Hexadecimal(name.substr(1), text);
  if (first < 'A' || first > 'Z') return EntityReferenceKind::kNone;
  return Named(name, text);
}

}  // namespace quillmend::charset
