#include "common/misc_non_utf8.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <optional>
#include <vector>

#include "common/ascii.h"
#include "common/component_error.h"

namespace quillmend::common {
namespace {

constexpr std::string_view kHexDigits = "0123456789ABCDEF";

}  // namespace

void SplitAtSeparator(std::string& source, std::string& head, std::string_view separator) {
  const std::size_t pos = separator.empty() ? std::string::npos : source.find(separator);
  if (pos == std::string::npos) {
    head = std::move(source);
    source.clear();
    return;
  }
  head.assign(source, 0, pos);
  source.erase(0, pos + separator.size());
}

std::string Hex2String(std::string_view hex) {
  static constexpr std::array<signed char, 256> kValue = [] {
    std::array<signed char, 256> value{};
    for (int c = 0; c < 256; ++c)
      value[static_cast<std::size_t>(c)] = static_cast<signed char>(HexDigitValue(static_cast<unsigned char>(c)));
    return value;
  }();
  auto digit = [&](std::size_t i) { return kValue[static_cast<unsigned char>(hex[i])]; };
  // Each pair is one octet; a pair ends at a character that is no digit,
  // and a last lone digit is an octet of its own.
  auto octet = [](int high, int low) { return static_cast<char>(high < 0 ? 0 : low < 0 ? high : high * 16 + low); };
  const std::size_t pairs = hex.size() / 2;
  std::string out(pairs + hex.size() % 2, '\0');
  for (std::size_t k = 0; k < pairs; ++k) {
    const int high = digit(2 * k);
    const int low = digit(2 * k + 1);
    out[k] = (high | low) >= 0 ? static_cast<char>(high * 16 + low) : octet(high, low);
  }
  if (hex.size() % 2 != 0) out[pairs] = octet(digit(hex.size() - 1), -1);
  return out;
}

std::string String2Hex(std::string_view text) {
  std::string out;
  out.reserve(text.size() * 2);
  for (const char c : text) {
    const auto b = static_cast<unsigned char>(c);
    out += kHexDigits[b >> 4];
    out += kHexDigits[b & 0x0F];
  }
  return out;
}

std::string SqlQuotedLiteral(std::string_view text) {
  if (!text.empty() && text.front() == '\'') text.remove_prefix(1);
  if (!text.empty() && text.back() == '\'') text.remove_suffix(1);
  std::string out = "'";
  bool run_open = true;
  for (const char c : text) {
    const auto b = static_cast<unsigned char>(c);
    if (b >= 127) {
      if (run_open) out += '\'';
      run_open = false;
      out += "||CHR(";
      out += std::to_string(b);
      out += ')';
      continue;
    }
    if (!run_open) {
      out += "||'";
      run_open = true;
    }
    out += c;
    if (c == '\'') out += '\'';
  }
  if (run_open) out += '\'';
  return out;
}

std::string NormalizeOclcNumber(std::string_view number, bool leading_zeroes, bool add_prefix,
                                bool add_ocolc) {
  std::string_view rest = number;
  const std::size_t paren = number.find(')');
  if (paren != std::string_view::npos) {
    if (paren > 0) {
      const std::string agency = AsciiUpper(number.substr(0, paren));
      if (agency.find("OCLC") == std::string::npos && agency.find("OCOLC") == std::string::npos) {
        return std::string(number);
      }
    }
    rest = number.substr(paren + 1);
  }
  std::string digits;
  for (const char c : rest) {
    if (IsAsciiDigit(static_cast<unsigned char>(c)) && !(digits.empty() && c == '0')) digits += c;
  }
  if (digits.empty()) return std::string(number);

  // No leading zeros remain, so the digit count orders the numbers.
  const bool up_to_8 = digits.size() <= 8;
  const bool nine = digits.size() == 9;
  const std::string padded =
      up_to_8 && leading_zeroes ? std::string(8 - digits.size(), '0') + digits : digits;
  std::string out = add_ocolc ? "(OCoLC)" : "";
  if (add_prefix) {
    out += up_to_8 ? "ocm" + padded : (nine ? "ocn" : "on") + digits;
  } else {
    out += padded;
  }
  return out;
}

namespace {

// The date forms IsThisADate accepts, fixed so that results do not depend
// on the machine's locale (blanks around the text are ignored):
//   yyyy                 a bare year, 0100..9999
//   m/d/y   m.d.y        month first; read day first (d/m/y) when the first
//                        number cannot be a month but the second can
//   yyyy/m/d  yyyy.m.d   year first when the first number has four digits
//   m/yyyy   yyyy/m      month and year
//   "May 12, 1990", "12 May 1990", "May 1990", "1990 May 12": an English
//                        month name or its three-letter abbreviation (with or
//                        without a full stop, "Sept" too), any case, a day of
//                        one or two digits and a four-digit year, separated
//                        by blanks and commas
// One- and two-digit years in the numeric forms are 2000..2029 for 00..29
// and 1930..1999 for 30..99. The day must exist in its month. The zero date,
// 30 December 1899, counts as no date. Times of day are not accepted.
struct Ymd {
  int year = 0;
  int month = 0;
  int day = 0;
};

int DaysInMonth(int year, int month) {
  static constexpr std::array<int, 12> kDays = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && IsLeapYear(year) ? 29 : kDays[static_cast<std::size_t>(month - 1)];
}

bool IsValidYmd(const Ymd& d) {
  return d.year >= 100 && d.year <= 9999 && d.month >= 1 && d.month <= 12 && d.day >= 1 &&
         d.day <= DaysInMonth(d.year, d.month);
}

int DigitsValue(std::string_view s) {
  int v = 0;
  for (const char c : s) v = v * 10 + (c - '0');
  return v;
}

int WidenYear(std::string_view digits) {
  const int y = DigitsValue(digits);
  if (digits.size() > 2) return y;
  return y < 30 ? 2000 + y : 1900 + y;
}

std::optional<Ymd> ParseNumericDate(std::string_view s) {
  const std::size_t sep_pos = s.find_first_of("/.");
  if (sep_pos == std::string_view::npos) return std::nullopt;
  const char sep = s[sep_pos];
  std::vector<std::string_view> parts;
  std::string_view rest = s;
  while (true) {
    const std::size_t p = rest.find(sep);
    parts.push_back(rest.substr(0, p));
    if (p == std::string_view::npos) break;
    rest.remove_prefix(p + 1);
  }
  for (const std::string_view part : parts) {
    if (part.empty() || !AllDigits(part) || part.size() > 4) return std::nullopt;
  }
  if (parts.size() == 2) {
    // Month and year: one of the two must be a four-digit year.
    if (parts[1].size() == 4 && parts[0].size() <= 2) {
      return Ymd{DigitsValue(parts[1]), DigitsValue(parts[0]), 1};
    }
    if (parts[0].size() == 4 && parts[1].size() <= 2) {
      return Ymd{DigitsValue(parts[0]), DigitsValue(parts[1]), 1};
    }
    return std::nullopt;
  }
  if (parts.size() != 3) return std::nullopt;
  if (parts[0].size() == 4) {
    if (parts[1].size() > 2 || parts[2].size() > 2) return std::nullopt;
    return Ymd{DigitsValue(parts[0]), DigitsValue(parts[1]), DigitsValue(parts[2])};
  }
  if (parts[0].size() > 2 || parts[1].size() > 2) return std::nullopt;
  const int first = DigitsValue(parts[0]);
  const int second = DigitsValue(parts[1]);
  const int year = WidenYear(parts[2]);
  if (first > 12 && second <= 12) return Ymd{year, second, first};
  return Ymd{year, first, second};
}

int MonthFromName(std::string_view token) {
  static constexpr std::array<std::string_view, 12> kMonths = {
      "JANUARY", "FEBRUARY", "MARCH",     "APRIL",   "MAY",      "JUNE",
      "JULY",    "AUGUST",   "SEPTEMBER", "OCTOBER", "NOVEMBER", "DECEMBER"};
  if (!token.empty() && token.back() == '.') token.remove_suffix(1);
  const std::string upper = AsciiUpper(token);
  if (upper.size() < 3) return 0;
  for (std::size_t i = 0; i < kMonths.size(); ++i) {
    if (upper == kMonths[i] || upper == kMonths[i].substr(0, 3) ||
        (i == 8 && upper == "SEPT")) {
      return static_cast<int>(i) + 1;
    }
  }
  return 0;
}

std::optional<Ymd> ParseWrittenDate(std::string_view s) {
  std::vector<std::string_view> tokens;
  std::size_t i = 0;
  while (i < s.size()) {
    if (s[i] == ' ' || s[i] == ',') {
      ++i;
      continue;
    }
    const std::size_t end = s.find_first_of(" ,", i);
    const std::size_t stop = end == std::string_view::npos ? s.size() : end;
    tokens.push_back(s.substr(i, stop - i));
    i = stop;
  }
  if (tokens.size() < 2 || tokens.size() > 3) return std::nullopt;
  Ymd d;
  int months = 0;
  int years = 0;
  int days = 0;
  for (const std::string_view t : tokens) {
    if (AllDigits(t) && t.size() == 4) {
      d.year = DigitsValue(t);
      ++years;
    } else if (!t.empty() && AllDigits(t) && t.size() <= 2) {
      d.day = DigitsValue(t);
      ++days;
    } else if (const int m = MonthFromName(t); m != 0) {
      d.month = m;
      ++months;
    } else {
      return std::nullopt;
    }
  }
  if (months != 1 || years != 1 || days > 1) return std::nullopt;
  if (days == 0) d.day = 1;
  return d;
}

std::optional<Ymd> ParseDate(std::string_view s) {
  if (s.size() == 4 && AllDigits(s)) return Ymd{DigitsValue(s), 1, 1};
  if (auto d = ParseNumericDate(s)) return d;
  return ParseWrittenDate(s);
}

}  // namespace

bool IsThisADate(std::string_view text) {
  if (text.size() == 8 && AllDigits(text)) {
    const int month = DigitsValue(text.substr(4, 2));
    if (month >= 1 && month <= 12) return true;
  }
  const std::size_t dash = text.find('-');
  if (dash != std::string_view::npos) text = text.substr(0, dash);
  const std::optional<Ymd> d = ParseDate(Trim(text));
  if (!d || !IsValidYmd(*d)) return false;
  return !(d->year == 1899 && d->month == 12 && d->day == 30);
}

bool IsRomanNumeralString(std::string_view text) {
  const std::string upper = AsciiUpper(Trim(text));
  bool letter = false;
  for (const char c : upper) {
    if (c == '.') continue;
    if (std::string_view("IVXLCDM").find(c) == std::string_view::npos) return false;
    letter = true;
  }
  return letter;
}

std::int32_t SmallerNonZero(std::int32_t a, std::int32_t b) {
  if (a == 0) return b;
  if (b == 0) return a;
  return a < b ? a : b;
}

bool IsLeapYear(std::int32_t year) {
  return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

void String2ByteArray(std::string_view text, std::int16_t size, std::span<unsigned char> bytes) {
  // Every octet fits an element, so the overflow error for codes above 255
  // cannot arise from an octet string; only the bounds are checked. Checked
  // before any write, so a refused copy leaves the buffer as it was.
  const std::size_t end = std::max<std::size_t>(text.size(), size > 0 ? std::size_t(size) : 0);
  if (end > bytes.size()) {
    throw ComponentError(kSubscriptOutOfRange, "UtliMiscNonUtf8", "Subscript out of range");
  }
  std::size_t i = 0;
  for (; i < text.size(); ++i) bytes[i] = static_cast<unsigned char>(text[i]);
  for (; i < end; ++i) bytes[i] = 0;
}

double DateTimeValue(int year, int month, int day, int hour, int minute, int second) {
  // Days from civil (proleptic Gregorian), counted from 1970-01-01.
  const int y = month <= 2 ? year - 1 : year;
  const int era = (y >= 0 ? y : y - 399) / 400;
  const int yoe = y - era * 400;
  const int mp = (month + 9) % 12;
  const int doy = (153 * mp + 2) / 5 + day - 1;
  const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  const long days_1970 = static_cast<long>(era) * 146097 + doe - 719468;
  // 1899-12-30 is 25569 days before 1970-01-01.
  const double days = static_cast<double>(days_1970 + 25569);
  const double fraction = (hour * 3600.0 + minute * 60.0 + second) / 86400.0;
  return days < 0 ? days - fraction : days + fraction;
}

std::string DateTimeValueText(double value) {
  const long long seconds = std::llround(std::max(value, 0.0) * 86400.0);
  // Civil from days (proleptic Gregorian), counted from 1970-01-01.
  const long long z = seconds / 86400 - 25569 + 719468;
  const long long era = z / 146097;
  const long long doe = z - era * 146097;
  const long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const long long mp = (5 * doy + 2) / 153;
  const long long day = doy - (153 * mp + 2) / 5 + 1;
  const long long month = mp < 10 ? mp + 3 : mp - 9;
  const long long year = yoe + era * 400 + (month <= 2 ? 1 : 0);
  const long long in_day = seconds % 86400;
  char text[64];
  std::snprintf(text, sizeof text, "%04lld-%02lld-%02lld %02lld:%02lld:%02lld", year, month, day, in_day / 3600,
                in_day / 60 % 60, in_day % 60);
  return text;
}

double FileTime2Date(const platform::FileTime& file_time) {
  platform::LocalDateTime t;
  if (!platform::FileTimeToLocalDateTime(file_time, t)) return 0.0;
  return DateTimeValue(t.year, t.month, t.day, t.hour, t.minute, t.second);
}

}  // namespace quillmend::common
