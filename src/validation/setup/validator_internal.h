// Helpers shared by several concerns of OrvikClassUtf8: growth of the tag
// tables' arrays within their 16-bit bounds, the number readings the table
// files and the cache rely on, and small text routines. A helper used by one
// .cpp stays in that file.
#pragma once

#include <cstdint>
#include <new>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "common/ascii.h"

namespace quillmend::validation::internal {

// The component's version, "major.minor.revision".
inline constexpr int kVersionMajor = 5;
inline constexpr int kVersionMinor = 1;
inline constexpr int kVersionRevision = 0;

// The reasons a growth fails, as the resize boxes show them.
inline constexpr std::string_view kOverflowText = "Overflow";
inline constexpr std::string_view kOutOfMemoryText = "Out of memory";

// Highest index or count of the tables (16-bit).
inline constexpr int kMaxIndex = 32767;

// Raises `max` by `step` and makes `array` span 0 to the new bound, keeping
// its entries. On failure (the bound passes 32767, or memory runs out)
// nothing changes and the reason comes back; "" on success.
template <class T>
std::string Grow(std::vector<T>& array, std::int16_t& max, int step) {
  const int bound = max + step;
  if (bound > kMaxIndex) return std::string(kOverflowText);
  try {
    array.resize(static_cast<std::size_t>(bound) + 1);
  } catch (const std::bad_alloc&) {
    return std::string(kOutOfMemoryText);
  }
  max = static_cast<std::int16_t>(bound);
  return {};
}

// Makes room for entry `last` + 1 of an array bounded by `max`: raises
// `max` by `step` when it is 0 or below that entry. "" when there is room,
// else the reason (no index passes 32767).
template <class T>
std::string RoomForNext(std::vector<T>& array, std::int16_t last, std::int16_t& max, int step) {
  if (last >= kMaxIndex) return std::string(kOverflowText);
  if (max != 0 && max >= last + 1) return {};
  return Grow(array, max, step);
}

// A value rounded to 16 bits as the files' numbers are taken (half to even);
// false when it lies outside -32768..32767.
bool RoundToInt16(double value, std::int16_t& out);

// The leading decimal number of `text` (blanks before it allowed; 0 when it
// has none), rounded to 16 bits; false when out of range.
bool ReadInt16(std::string_view text, std::int16_t& out);

// A cache file that cannot be read whole: it is rebuilt, never half-read.
struct CacheError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The cache's numbers: leading blanks, an optional sign, digits up to the
// first other character (none gives 0). CacheError outside 16 bits.
std::int16_t CacheNumber(std::string_view text);

// The last two characters of "00" and the number: 5 gives "05", 18 "18".
std::string TwoDigits(int n);

// The number's decimal text preceded by blanks, cut to its last 5
// characters: -1 gives "   -1", 12345 "12345", -12345 "12345".
std::string RightAlignNumber5(std::int16_t n);

// `text` with every `from` replaced by `to`.
std::string ReplaceChar(std::string_view text, char from, char to);

// Blanks removed at both ends, as a string.
inline std::string Trimmed(std::string_view text) { return std::string(common::Trim(text)); }

// Takes the head of `rest` up to the first `separator` (all of it when there
// is none); `rest` keeps what follows the separator.
std::string TakeUntil(std::string& rest, std::string_view separator);

// Takes the text before the first blank of `rest` into `part`; `rest`
// keeps what follows the blank, trimmed. False, nothing taken, when `rest`
// holds no blank: the value would have nothing after it.
bool TakeWord(std::string& rest, std::string& part);

// Text before the last comma, trimmed text after it: the section a line of
// the 2000 layout names ("Books,008Books" names "008Books"); the whole line
// when it holds no comma.
std::string SectionNamedByLine(std::string_view line);

// A code list is a mark followed by codes, each code followed by its mark:
// "*" valid, "+" obsolete with dated entries, "^" obsolete for every record.
// Position of the mark after `code` in `codes`; npos when the list lacks
// the code. Codes are told apart by the marks, so a short code never
// matches inside a longer one.
std::size_t FindCodeMark(std::string_view codes, std::string_view code);

// Appends `code` and `mark` to a code list (opening an empty one with "*").
void AppendCode(std::string& codes, std::string_view code, char mark);

// The local date and time in a strftime form ("%Y%m%d %H:%M:%S").
std::string LocalTimeText(const char* format);

// Replaces the file at `path` with `text` in one step: written to a hidden
// file beside it and renamed over it, so a reader finds the old file or the
// new one, never a part. "" on success, else the reason.
std::string ReplaceFile(const std::string& path, std::string_view text);
// Appends `text` to the file at `path`, creating it readable by its owner
// only: the debug trace holds the records it was given. False when the
// file cannot be written.
bool AppendToFilePrivately(const std::string& path, std::string_view text);

// A folder as the properties keep it: every "\" read as "/", and a closing
// "/" added to a value that is not empty.
std::string FolderForm(std::string_view value);

}  // namespace quillmend::validation::internal
