// Small string and number routines shared by every component: splitting at
// a separator, octets <-> hexadecimal text, an Oracle string expression, OCLC
// control-number forms, date and Roman-numeral tests, the leap-year rule,
// copying text into a fixed byte buffer and file times as local dates.
// Stateless free functions over octet strings; nothing here reads UTF-8.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "platform/file_time.h"

namespace quillmend::common {

// Takes the item before the first `separator` in `source` into `head` and
// keeps what follows it in `source`; with no separator, `head` gets all of
// `source` and `source` becomes "". Callers loop until `source` is empty. An
// empty separator counts as not found, so such a loop still ends.
void SplitAtSeparator(std::string& source, std::string& head, std::string_view separator);

// Octets from hexadecimal text, two digits per octet (either case); an odd
// last digit stands alone ("7" -> 07). A pair counts by its leading hex
// digits: "7G" -> 07, "G7" -> 00.
std::string Hex2String(std::string_view hex);

// Two upper-case hexadecimal digits per octet.
std::string String2Hex(std::string_view text);

// An Oracle string expression whose value is `text`: octets below 127 go
// between apostrophes (an apostrophe doubled), others as ||CHR(n)||. One
// apostrophe at each end of `text` is dropped first. "" -> ''.
// Only for places where no bound parameter can go.
std::string SqlQuotedLiteral(std::string_view text);

// An OCLC control number in its standard form: an optional "(OCoLC)" prefix,
// then "ocm" (with 8 digits when `leading_zeroes`), "ocn" or "on" by size
// when `add_prefix`. A number of another agency ("(DLC)123") or one without
// digits comes back unchanged.
std::string NormalizeOclcNumber(std::string_view number, bool leading_zeroes, bool add_prefix,
                                bool add_ocolc);

// True when `text` holds a date. Only the part before the first "-" is
// judged, except for the 8-digit form yyyymmdd (month 01..12). The accepted
// forms are fixed rather than taken from a locale; see the .cpp. A bare year
// of four digits counts as a date.
bool IsThisADate(std::string_view text);

// True when `text`, trimmed of blanks, holds only I V X L C D M (either
// case) and full stops, with at least one letter. Letter order is not
// checked.
bool IsRomanNumeralString(std::string_view text);

// The earlier of two found positions, where 0 means not found.
std::int32_t SmallerNonZero(std::int32_t a, std::int32_t b);

// The Gregorian leap-year rule.
bool IsLeapYear(std::int32_t year);

// Copies the octets of `text` into `bytes` from index 0, then sets indexes
// text.size() .. size-1 to 0 (a longer text is copied whole, no zeros follow).
// Throws ComponentError 9 (subscript out of range) when an index written
// would fall outside `bytes`; `bytes` is then left unchanged.
void String2ByteArray(std::string_view text, std::int16_t size, std::span<unsigned char> bytes);

// A date-time value: days since 1899-12-30 00:00:00, with the time of day as
// the fraction (for days before that date the fraction still adds time, so
// 1899-12-29 06:00 is -1.25). Fields are not range-checked beyond what the
// calendar arithmetic handles (month 1..12 expected).
double DateTimeValue(int year, int month, int day, int hour = 0, int minute = 0, int second = 0);

// A date-time value at or after the zero date as "YYYY-MM-DD HH:MM:SS",
// rounded to the nearest second (ODBC's timestamp form).
std::string DateTimeValueText(double value);

// The file time as a local date-time value to the whole second; the zero date
// (0.0) when it cannot be converted.
double FileTime2Date(const platform::FileTime& file_time);

}  // namespace quillmend::common
