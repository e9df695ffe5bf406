// The MARC-8 members of Utf8CharClass: thin adapters from the character
// object to the look-ups of marc8_*.h.
#include "charset/utf8_char_class.h"

#include <cstdint>
#include <string>
#include <utility>

#include "charset/marc8_entities.h"
#include "charset/marc8_from_unicode.h"
#include "charset/marc8_substitution.h"
#include "charset/marc8_to_unicode.h"

namespace quillmend::charset {

namespace {

// The code point of a one-unit UTF-16 form; none (above U+10FFFF) for the
// empty form and for surrogate pairs, which no MARC-8 list holds.
char32_t SingleUnit(std::string_view ucs) {
  if (ucs.size() != 2) return 0x110000;
  return static_cast<char32_t>(static_cast<unsigned char>(ucs[0]) << 8 |
                               static_cast<unsigned char>(ucs[1]));
}

}  // namespace

void Utf8CharClass::TranslateMarc2Utf8OneCharacter(std::string_view charset_in,
                                                   std::string_view designation,
                                                   std::string_view marc8, std::string& utf8,
                                                   bool& changed, bool& error) {
  TranslateMarc8Character(charset_in, designation, marc8, utf8, changed, error);
}

void Utf8CharClass::Marc8Char(std::string_view v) {
  std::string utf8;
  if (Marc8CharValueToUtf8(v, utf8)) Utf8Char(utf8);
}

void Utf8CharClass::TranslateUtf82MarcOneCharacter(std::string_view charset_out,
                                                   std::string& table_name, std::string_view utf8,
                                                   std::string& marc8, bool& changed, bool& error) {
  TranslateUtf8Character(charset_out, table_name, utf8, marc8, changed, error);
}

std::string Utf8CharClass::Utf8CharCategoryMarc8() const {
  const auto key = static_cast<std::uint64_t>(key_ < 0 ? 0 : key_);
  return std::string(1, Marc8SetOfCharacter(key, SingleUnit(ucs_char_.View())));
}

bool Utf8CharClass::SubstituteUtf8Char(std::string_view in, std::string& out) {
  // Shorter inputs need no look-up and leave the current character alone.
  if (in.size() >= 2) Utf8Char(in);
  return SubstituteForMarc8(in, SingleUnit(ucs_char_.View()), out);
}

std::string Utf8CharClass::Marc82Utf8(std::string_view in, std::string_view charset_in) {
  return Marc8TextToUtf8(in, charset_in);
}

bool Utf8CharClass::TranslateEntityReference(std::string_view candidate, std::string& replacement) {
  std::string text;
  switch (ReadEntityReference(candidate, text)) {
    case EntityReferenceKind::kText:
      replacement = std::move(text);
      return true;
    case EntityReferenceKind::kHexadecimal:
      UcsHex(text);
      replacement = Utf8Char();
      return true;
    case EntityReferenceKind::kNone:
      break;
  }
  replacement.clear();
  return false;
}

std::string Utf8CharClass::FoldCompatibilityCharacter(std::string_view c) {
  return FoldCompatibility(c);
}

}  // namespace quillmend::charset
