// The rules of the EDTF checker, shared by its two files: levels 0 and 1
// (edtf_date.cpp) and level 2 (edtf_level2.cpp). One EdtfChecker serves one
// check; it holds the normalised form that the qualifier and
// unspecified-digit rules rewrite. A rule that takes a text by reference
// rewrites it only when it accepts it.
#pragma once

#include <string>
#include <string_view>

namespace quillmend::validation::internal {

class EdtfChecker {
 public:
  explicit EdtfChecker(std::string_view text) : normalised_(text) {}

  const std::string& normalised() const { return normalised_; }

  // --- Levels 0 and 1: edtf_date.cpp ---
  bool IsLevel0(std::string& text);
  bool IsLevel1(std::string& text);
  // A date or a date with an unspecified digit, qualifiers anywhere;
  // rewritten with its qualifiers behind the date.
  bool IsQualifiedDate(int level, std::string& text);
  // The level-1 "u" forms; at level 2 the form is noted as at level 1 but
  // the answer is IsPartiallyUnspecified's.
  bool IsUnspecifiedDate(int level, std::string_view text);

  // --- Level 2: edtf_level2.cpp ---
  bool IsLevel2(std::string& text);

 private:
  bool IsOneOfSet(int level, std::string& text);
  bool IsAllOfSet(int level, std::string_view text);
  bool IsDateList(int level, std::string& list);
  bool IsListMember(int level, std::string& member);

  std::string normalised_;
};

// Building blocks without state (edtf_date.cpp).
bool EdtfIsYear(std::string_view text);
bool EdtfIsMonth(std::string_view text);
bool EdtfIsMonthDay(std::string_view text);
bool EdtfIsYearMonth(std::string_view text);
// With `compact`, eight digits are taken as yyyymmdd and handed back as
// yyyy-mm-dd.
bool EdtfIsYearMonthDay(std::string& text, bool compact);
bool EdtfIsDate(std::string& text, bool compact);
// Six or eight digits as yyyy-mm or yyyy-mm-dd.
std::string EdtfReshapedDigits(std::string_view digits);
// EdtfIsDate without the compact form, on a text that is not rewritten.
bool EdtfIsPlainDate(std::string_view text);
bool EdtfIsDateOrSeason(std::string_view text);
bool EdtfIsSeason(std::string_view text);
bool EdtfIsTwoDigitValue(int level, std::string_view text);
// The text without "?", "~" and "%"; each one met, walking from the end,
// is appended to `qualifiers` once.
std::string EdtfStripQualifiers(std::string_view text, std::string& qualifiers);
bool EdtfIsPartiallyQualified(std::string_view text);
bool EdtfIsPartiallyUnspecified(std::string_view text);

// Small text tests.
inline bool IsDigit(char c) { return c >= '0' && c <= '9'; }
// True for a non-empty run of digits.
inline bool AllDigits(std::string_view s) {
  if (s.empty()) return false;
  for (const char c : s) {
    if (!IsDigit(c)) return false;
  }
  return true;
}

}  // namespace quillmend::validation::internal
