// File times as the system's settings and table loaders see them: the count
// of 100-nanosecond intervals since 1 January 1601 UTC, and their split into
// local calendar fields. Reports through return values; never throws.
#pragma once

#include <cstdint>
#include <string>

namespace quillmend::platform {

// 100-nanosecond intervals since 1601-01-01 00:00:00 UTC.
struct FileTime {
  std::uint64_t ticks = 0;
};

// Calendar fields of a moment in local time.
struct LocalDateTime {
  int year = 0;
  int month = 0;  // 1..12
  int day = 0;    // 1..31
  int hour = 0;
  int minute = 0;
  int second = 0;
  int millisecond = 0;
};

// The file time of a POSIX moment (seconds and nanoseconds since 1970 UTC).
// Moments before 1601 give ticks 0.
FileTime FileTimeFromUnix(std::int64_t seconds, std::int64_t nanoseconds);

// Last-modification time of the file at `path`; false when it cannot be read.
bool FileModificationTime(const std::string& path, FileTime& out);

// Splits `t` into local calendar fields with the system's time zone rules;
// false when the moment cannot be represented.
bool FileTimeToLocalDateTime(FileTime t, LocalDateTime& out);

}  // namespace quillmend::platform
