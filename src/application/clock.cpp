/*
 * Fills date patterns, moves a DateTime by seconds and reads the machine's clock. The arithmetic
 * turns the calendar fields into one count of seconds from 1970-01-01 and back, with no time zone
 * or daylight saving in it. SystemClock takes the date from the system's local time but its tick
 * count from a steady clock, so the two must not be mixed.
 */
#include "application/clock.h"

#include <chrono>
#include <ctime>

namespace quillmend::application {
namespace {

std::string TwoDigits(int v) {
  std::string s = std::to_string(v);
  return s.size() < 2 ? "0" + s : s;
}

std::int64_t DaysFromCivil(int y, int m, int d) {
  using namespace std::chrono;
  return sys_days(year(y) / month(static_cast<unsigned>(m)) / day(static_cast<unsigned>(d)))
      .time_since_epoch()
      .count();
}

}  // namespace

std::string FormatDateTime(const DateTime& t, std::string_view pattern) {
  std::string out;
  // The flag outlives literals, so the ":" of "hh:mm" does not clear it; a year or an "mm" does.
  // "yyyymmdd hh:mm:ss" for 5 March 2024, 14:07:09 gives "20240305 14:07:09".
  bool after_hour = false;  // "mm" means minutes right after an hour field
  for (std::size_t i = 0; i < pattern.size();) {
    const std::string_view rest = pattern.substr(i);
    if (rest.starts_with("yyyy")) {
      out += std::to_string(t.year);
      i += 4;
      after_hour = false;
    } else if (rest.starts_with("mm")) {
      out += TwoDigits(after_hour ? t.minute : t.month);
      i += 2;
      after_hour = false;
    } else if (rest.starts_with("dd")) {
      out += TwoDigits(t.day);
      i += 2;
    } else if (rest.starts_with("hh")) {
      out += TwoDigits(t.hour);
      i += 2;
      after_hour = true;
    } else if (rest.starts_with("nn")) {
      out += TwoDigits(t.minute);
      i += 2;
    } else if (rest.starts_with("ss")) {
      out += TwoDigits(t.second);
      i += 2;
    } else {
      out += pattern[i++];
    }
  }
  return out;
}

int DaysInMonth(int year, int month) {
  switch (month) {
    case 2:
      // 2000 has 29 days in February, 1900 has 28.
      return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0 ? 29 : 28;
    case 4:
    case 6:
    case 9:
    case 11:
      return 30;
    case 1:
    case 3:
    case 5:
    case 7:
    case 8:
    case 10:
    case 12:
      return 31;
    default:
      return 0;
  }
}

DateTime AddSeconds(const DateTime& t, std::int64_t seconds) {
  using namespace std::chrono;
  const std::int64_t total = DaysFromCivil(t.year, t.month, t.day) * 86400 + t.hour * 3600 + t.minute * 60 +
                             t.second + seconds;
  std::int64_t days = total / 86400;
  std::int64_t in_day = total % 86400;
  // Division truncates toward zero, so a moment before 1970 leaves a negative remainder. A total
  // of -1 gives day 0 and -1 second, put right here to day -1 and 86399, which is 1969-12-31
  // 23:59:59.
  if (in_day < 0) {
    in_day += 86400;
    --days;
  }
  const year_month_day ymd{sys_days(std::chrono::days(days))};
  DateTime out;
  out.year = static_cast<int>(ymd.year());
  out.month = static_cast<int>(static_cast<unsigned>(ymd.month()));
  out.day = static_cast<int>(static_cast<unsigned>(ymd.day()));
  out.hour = static_cast<int>(in_day / 3600);
  out.minute = static_cast<int>(in_day / 60 % 60);
  out.second = static_cast<int>(in_day % 60);
  return out;
}

DateTime SystemClock::Now() const {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  DateTime t;
  // The C library counts years from 1900 and months from 0.
  t.year = local.tm_year + 1900;
  t.month = local.tm_mon + 1;
  t.day = local.tm_mday;
  t.hour = local.tm_hour;
  t.minute = local.tm_min;
  t.second = local.tm_sec;
  return t;
}

std::int64_t SystemClock::TickCount() const {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

void SystemClock::WaitFor(std::condition_variable& cv, std::unique_lock<std::mutex>& lock, std::int64_t ms) {
  // No predicate is given, so the caller must test its own condition again after each return.
  cv.wait_for(lock, std::chrono::milliseconds(ms));
}

}  // namespace quillmend::application
