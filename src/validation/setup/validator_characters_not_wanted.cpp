// The characters-not-wanted lists: their text form ("D65/Letter A//U+00E9/e
// acute/e//X7C{-245}/bar"), how it becomes entries, and back.
#include "validation/orvik_class_utf8.h"

#include <cmath>
#include <string>

#include "charset/utf8_char_class.h"
#include "common/ascii.h"
#include "common/component_error.h"
#include "common/misc_non_utf8.h"
#include "validation/setup/validator_internal.h"

namespace quillmend::validation {
namespace {

// The UTF-8 octets of a hexadecimal UCS code.
std::string Utf8OfUcsHex(std::string_view hex) {
  charset::Utf8CharClass ch;
  ch.UcsHex(hex);
  return ch.Utf8Char();
}

// The single-byte character of `code`; false outside 0 to 255.
bool ByteOfCode(double code, std::string& out) {
  if (!std::isfinite(code)) return false;
  const double rounded = std::nearbyint(code);
  if (rounded < 0 || rounded > 255) return false;
  out.assign(1, static_cast<char>(static_cast<unsigned char>(rounded)));
  return true;
}

// Sets kind and character from an item's character spec; false when a code
// names no single-byte character.
bool SetCharacter(std::string_view spec, CharacterNotWantedEntry& e) {
  const char first = spec.front();
  if ((first == 'D' || first == 'U' || first == 'X' || first == 'H') && spec.size() == 1) {
    e.Kind = "L";
    e.Character = std::string(spec);
    return true;
  }
  switch (first) {
    case 'D':
      e.Kind = "D";
      return ByteOfCode(common::Val(spec.substr(1)), e.Character);
    case 'U': {
      e.Kind = "U";
      const std::string_view hex = spec.starts_with("U+") ? spec.substr(2) : spec.substr(1);
      e.Character = Utf8OfUcsHex(hex);
      return true;
    }
    case 'X':
    case 'H':
      e.Kind = "X";
      return ByteOfCode(common::Val("&H" + std::string(spec.substr(1))), e.Character);
    default:
      e.Kind = "L";
      e.Character = std::string(1, first);
      return true;
  }
}

}  // namespace

void OrvikClassUtf8::ParseCharactersNotWanted(std::string_view text, CharactersNotWantedList& list,
                                              std::string_view kind_label) {
  // Built aside: a code that names no character leaves the list as it was.
  CharactersNotWantedList parsed;
  parsed.entries = list.entries;
  parsed.capacity = list.capacity;
  parsed.last_index = -1;
  std::string work(text);
  while (!work.empty()) {
    std::string item;
    common::SplitAtSeparator(work, item, "//");
    if (item.empty()) continue;

    CharacterNotWantedEntry entry;
    const std::size_t open = item.find('{');
    if (open != std::string::npos) {
      const std::size_t close = item.find('}', open);
      const std::size_t end = close == std::string::npos ? item.size() : close + 1;
      entry.Scope = item.substr(open, end - open);
      entry.ScopeNegated = entry.Scope.size() > 1 && entry.Scope[1] == '-';
      item.erase(open, end - open);
    }
    // An item without "/" is a character with no name; one that begins with
    // "/" names no character, which the check could not search for.
    std::string remainder;
    const std::string spec = internal::TakeUntil(item, "/");
    remainder = std::move(item);
    if (spec.empty()) continue;
    if (!SetCharacter(spec, entry)) {
      throw ComponentError(kInvalidPropertyValue, kOrvikSource,
                           "Invalid character code (" + spec + ") for " +
                               std::string(1, common::AsciiUpper(kind_label.front())) +
                               std::string(kind_label.substr(1)) + "CharactersNotWanted property");
    }
    const std::size_t slash = remainder.find('/');
    if (slash == std::string::npos) {
      entry.Name = remainder;
    } else {
      entry.Name = remainder.substr(0, slash);
      const std::string replacement = remainder.substr(slash + 1);
      if (replacement.size() >= 2 && common::AsciiUpper(replacement.substr(0, 2)) == "U+") {
        entry.Replacement = Utf8OfUcsHex(replacement.substr(2));
      } else {
        entry.Replacement = replacement;
      }
    }

    const int index = parsed.last_index + 1;
    if (parsed.capacity == 0 || index > parsed.capacity) {
      const std::string failure = internal::Grow(parsed.entries, parsed.capacity, 5);
      if (!failure.empty()) {
        context_.MessageBox("DCNW 1", "Attempting to resize: a" + std::string(kind_label) +
                                          "CharactersNotWanted(0 To " + std::to_string(parsed.capacity + 5) +
                                          ")\n" + failure);
        break;
      }
    }
    parsed.last_index = static_cast<std::int16_t>(index);
    parsed.entries[static_cast<std::size_t>(index)] = std::move(entry);
  }
  list = std::move(parsed);
}

std::string OrvikClassUtf8::FormatCharactersNotWanted(const CharactersNotWantedList& list) {
  std::string out;
  for (int i = 0; i <= list.last_index; ++i) {
    const CharacterNotWantedEntry& e = list.entries[static_cast<std::size_t>(i)];
    if (!out.empty()) out += "//";
    if (e.Kind == "D" || e.Kind == "X") {
      out += "D" + std::to_string(e.Character.empty() ? 0 : static_cast<unsigned char>(e.Character[0]));
    } else if (e.Kind == "U") {
      charset::Utf8CharClass ch;
      ch.Utf8Char(e.Character);
      out += "U" + ch.UcsHex();
    } else {
      out += e.Character;
    }
    out += e.Scope;
    out += "/" + e.Name;
    if (!e.Replacement.empty()) out += "/" + e.Replacement;
  }
  return out;
}

std::string OrvikClassUtf8::BibCharactersNotWanted() const { return FormatCharactersNotWanted(bib_characters_not_wanted_); }

void OrvikClassUtf8::BibCharactersNotWanted(std::string_view v) {
  ParseCharactersNotWanted(v, bib_characters_not_wanted_, "Bib");
}

std::string OrvikClassUtf8::AuthCharactersNotWanted() const { return FormatCharactersNotWanted(auth_characters_not_wanted_); }

void OrvikClassUtf8::AuthCharactersNotWanted(std::string_view v) {
  ParseCharactersNotWanted(v, auth_characters_not_wanted_, "auth");
}

std::string OrvikClassUtf8::HoldCharactersNotWanted() const { return FormatCharactersNotWanted(hold_characters_not_wanted_); }

void OrvikClassUtf8::HoldCharactersNotWanted(std::string_view v) {
  ParseCharactersNotWanted(v, hold_characters_not_wanted_, "hold");
}

}  // namespace quillmend::validation
