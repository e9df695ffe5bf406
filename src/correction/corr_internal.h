// Small text helpers shared by the correction engine's files: subfield
// marks, blank trimming, bounded character access and the engine's one
// error. Free functions over byte strings; none reads the engine's state.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "common/ascii.h"
#include "common/component_error.h"

namespace quillmend::correction::internal {

inline constexpr char kDelimiter = '\x1f';

// The delimiter followed by `code`.
inline std::string Mark(char code) { return std::string{kDelimiter, code}; }

// Blanks (only) off both ends.
inline std::string Trimmed(std::string_view s) { return std::string(common::Trim(s)); }

// The character at 0-based `i`, or `fallback` past the end.
inline char CharAt(std::string_view s, std::size_t i, char fallback = ' ') {
  return i < s.size() ? s[i] : fallback;
}

// The last two characters (all of a shorter text).
inline std::string_view LastTwo(std::string_view s) { return s.size() <= 2 ? s : s.substr(s.size() - 2); }

inline bool Contains(std::string_view s, std::string_view part) { return s.find(part) != std::string_view::npos; }
inline bool ContainsMark(std::string_view s, char code) {
  const char mark[2] = {kDelimiter, code};
  return s.find(std::string_view(mark, 2)) != std::string_view::npos;
}

// The text before the first occurrence of `part` (all of it without one).
inline std::string_view Before(std::string_view s, std::string_view part) {
  const std::size_t at = s.find(part);
  return at == std::string_view::npos ? s : s.substr(0, at);
}
// The text after the first occurrence of `part` ("" without one).
inline std::string_view After(std::string_view s, std::string_view part) {
  const std::size_t at = s.find(part);
  return at == std::string_view::npos ? std::string_view() : s.substr(at + part.size());
}

// `s` with `c` at 0-based `i`, blanks filling up to it when it is short.
inline void SetCharAt(std::string& s, std::size_t i, char c) {
  if (s.size() <= i) s.resize(i + 1, ' ');
  s[i] = c;
}

// True when the blank-separated list of tags holds `tag`.
inline bool ListHoldsTag(std::string_view list, std::string_view tag) {
  for (std::size_t at = 0; at + 3 <= list.size(); at += 4)
    if (list.substr(at, 3) == tag) return true;
  return false;
}

// One subfield of a field text; a text before the first delimiter is one
// of code '\0'.
struct TextSubfield {
  char code;
  std::string_view text;
};
// The subfields of `text` in order (views into it).
std::vector<TextSubfield> SubfieldsOf(std::string_view text);

// The occurrence number of a $6 text: the digits at the start of its text
// from the fifth character up to the first "/", blanks at either end
// removed; 0 without digits.
int OccurrenceNumber(std::string_view six);

// A final "." dropped unless the last four characters, upper-cased, occur
// in `abbreviations` ("ETC." and "ARR." keep theirs).
std::string WithoutFinalFullStop(std::string_view text, std::string_view abbreviations);

// Where the trailing run of subfields coded with a digit or "w" begins
// (identifiers, links, relator and source codes): a closing mark goes
// before it, never into an identifier. The text's size when its last
// subfield is none of them.
std::size_t TrailingCodeRunStart(std::string_view text);

// Every subfield coded `code` removed with its text, up to the next
// delimiter (to the end when none follows).
std::string WithoutSubfields(std::string_view text, char code);

// The first $2 of a field text: where its delimiter stands and where the
// subfield ends (0-based; `at` is npos when there is none), and the source
// code it names, blanks and a final full stop off: a source code takes no
// closing mark, and one put there is the field's, misplaced.
struct SourceSubfield {
  std::size_t at = std::string_view::npos;
  std::size_t end = std::string_view::npos;
  std::string code;
};
SourceSubfield FirstSourceSubfield(std::string_view text);

// `text` identified by the authority control number `number`: its first
// $0 becomes `number` where it stands (a $0 is appended when it has none);
// a later $0 of the old one's vocabulary or of `number`'s (the same text
// up to the last "/" of a URI, or the same parenthesised prefix) goes, and
// so does every $1: they identified the old heading. A $0 of another
// vocabulary stays. A text whose first $0 names the identifier `number`
// names (the same text, or the same once the vocabulary and blanks are set
// aside) is the heading revised in place, and keeps every $0 and $1.
std::string WithControlNumber(std::string_view text, std::string_view number);

// The engine's refusal of a value: error 380 with the engine's source.
[[noreturn]] void RaiseInvalid(std::string text);

}  // namespace quillmend::correction::internal
