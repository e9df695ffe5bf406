// The clock the application reads: the local date and time, a steady
// millisecond count, and the wait between timer ticks. Tests give their own,
// whose waits move its time on at once.
#pragma once

#include <compare>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>

namespace quillmend::application {

// A local date and time to the second, as the program's settings and
// schedules hold it. Compares by calendar order.
struct DateTime {
  int year = 1899;
  int month = 12;
  int day = 30;
  int hour = 0;
  int minute = 0;
  int second = 0;
  friend auto operator<=>(const DateTime&, const DateTime&) = default;
};

// The zero date (1899-12-30 00:00:00), which every present moment is after.
inline constexpr DateTime kZeroDate{};

// `pattern` filled from `t`: "yyyy", "mm" (month), "dd", "hh", "nn" or the
// "mm" after "hh:" (minutes) and "ss" are replaced, every other character
// stays. Enough for the stamps the program writes ("yyyymmdd hh:mm:ss",
// "yyyy-mm-dd hh:mm:ss", "yyyymmdd.hhnnss").
std::string FormatDateTime(const DateTime& t, std::string_view pattern);

// `t` moved on by `seconds` (which may be negative), across days, months
// and years.
DateTime AddSeconds(const DateTime& t, std::int64_t seconds);

// Days of `month` in `year` by the Gregorian rule; 0 for a month outside 1..12.
int DaysInMonth(int year, int month);

class Clock {
 public:
  virtual ~Clock() = default;
  // The present local date and time.
  virtual DateTime Now() const = 0;
  // Milliseconds from some fixed moment; never goes back.
  virtual std::int64_t TickCount() const = 0;
  // Waits on `cv` (whose mutex `lock` holds) until it is notified or `ms`
  // have passed; may return early. A test clock moves its time on by `ms`.
  virtual void WaitFor(std::condition_variable& cv, std::unique_lock<std::mutex>& lock, std::int64_t ms) = 0;
};

// The machine's clock: local time by the system's time zone rules.
class SystemClock : public Clock {
 public:
  DateTime Now() const override;
  std::int64_t TickCount() const override;
  void WaitFor(std::condition_variable& cv, std::unique_lock<std::mutex>& lock, std::int64_t ms) override;
};

}  // namespace quillmend::application
