/*
 * Turns setting texts into usable values: numbers are rounded and held within their type's range,
 * and paths with backslashes become Linux paths or are turned down.
 */
#include "application/settings.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "common/ascii.h"

namespace quillmend::application {
namespace {

template <typename Int>
Int SettingNumber(std::string_view text) {
  const double v = std::nearbyint(common::Val(text));  // half to even
  // The range is checked before the cast, since converting an out-of-range double to an integer is
  // undefined; the negated test also catches NaN. In 16 bits "2.5" gives 2, "3.5" gives 4 and
  // "40000" gives 32767.
  if (!(v >= std::numeric_limits<Int>::min())) return std::numeric_limits<Int>::min();
  if (v > std::numeric_limits<Int>::max()) return std::numeric_limits<Int>::max();
  return static_cast<Int>(v);
}

}  // namespace

bool Settings::AnyQueueSelected() const {
  return std::any_of(QueueList.begin(), QueueList.end(), [](const QueueEntry& q) { return q.Selected; });
}

std::string WithFinalSlash(std::string folder) {
  if (folder.empty() || folder.back() != '/') folder += '/';
  return folder;
}

std::optional<std::string> LinuxPathFromSetting(std::string_view value) {
  // Two characters decide, so "c:data" is turned down as well as "c:\data".
  if (value.size() >= 2 && common::IsAsciiLetter(static_cast<unsigned char>(value[0])) && value[1] == ':')
    return std::nullopt;
  if (value.starts_with("\\\\")) return std::nullopt;
  std::string path(value);
  std::replace(path.begin(), path.end(), '\\', '/');
  return path;
}

std::int16_t SettingNumber16(std::string_view text) { return SettingNumber<std::int16_t>(text); }
std::int32_t SettingNumber32(std::string_view text) { return SettingNumber<std::int32_t>(text); }

}  // namespace quillmend::application
