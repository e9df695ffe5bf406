/*
 * Turns POSIX times into 100-nanosecond ticks counted from 1601, and ticks into local calendar
 * fields. Both directions shift by the same epoch constant, and the time read from a file goes
 * through the same conversion.
 */
#include "platform/file_time.h"

#include <ctime>
#include <limits>

#include <sys/stat.h>

namespace quillmend::platform {
namespace {

// Seconds from 1601-01-01 to 1970-01-01.
constexpr std::int64_t kEpochDeltaSeconds = 11644473600;
constexpr std::int64_t kTicksPerSecond = 10000000;

}  // namespace

FileTime FileTimeFromUnix(std::int64_t seconds, std::int64_t nanoseconds) {
  const std::int64_t since_1601 = seconds + kEpochDeltaSeconds;
  if (since_1601 < 0) return FileTime{};
  // The limit keeps the multiplication within 64 signed bits, and the 1 taken off leaves a
  // second's room for the nanoseconds. Later moments give the largest tick count.
  if (since_1601 > std::numeric_limits<std::int64_t>::max() / kTicksPerSecond - 1) {
    return FileTime{std::numeric_limits<std::uint64_t>::max()};
  }
  // Second 0 with 250 nanoseconds gives 116444736000000000 + 2, the odd 50 nanoseconds being
  // dropped.
  return FileTime{static_cast<std::uint64_t>(since_1601 * kTicksPerSecond + nanoseconds / 100)};
}

bool FileModificationTime(const std::string& path, FileTime& out) {
  struct stat st{};
  if (::stat(path.c_str(), &st) != 0) return false;
  out = FileTimeFromUnix(st.st_mtim.tv_sec, st.st_mtim.tv_nsec);
  return true;
}

bool FileTimeToLocalDateTime(FileTime t, LocalDateTime& out) {
  const std::uint64_t whole_seconds = t.ticks / kTicksPerSecond;
  if (whole_seconds > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
    return false;
  }
  const std::int64_t unix_seconds = static_cast<std::int64_t>(whole_seconds) - kEpochDeltaSeconds;
  if (unix_seconds < std::numeric_limits<std::time_t>::min() ||
      unix_seconds > std::numeric_limits<std::time_t>::max()) {
    return false;
  }
  const auto tt = static_cast<std::time_t>(unix_seconds);
  std::tm fields{};
  if (::localtime_r(&tt, &fields) == nullptr) return false;
  out.year = fields.tm_year + 1900;
  out.month = fields.tm_mon + 1;
  out.day = fields.tm_mday;
  out.hour = fields.tm_hour;
  out.minute = fields.tm_min;
  out.second = fields.tm_sec > 59 ? 59 : fields.tm_sec;  // no leap second in a date value
  // A millisecond is 10000 ticks: 12345678 ticks leave 2345678 past the whole second, which gives
  // 234.
  out.millisecond = static_cast<int>((t.ticks % kTicksPerSecond) / 10000);
  return true;
}

}  // namespace quillmend::platform
