#include "validation/setup/validator_internal.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

namespace quillmend::validation::internal {

bool RoundToInt16(double value, std::int16_t& out) {
  if (!std::isfinite(value)) return false;
  // nearbyint rounds half to even in the default rounding mode, as the
  // files' writers expect their numbers to be taken.
  const double rounded = std::nearbyint(value);
  if (rounded < -32768.0 || rounded > 32767.0) return false;
  out = static_cast<std::int16_t>(rounded);
  return true;
}

bool ReadInt16(std::string_view text, std::int16_t& out) {
  return RoundToInt16(common::Val(text), out);
}

std::int16_t CacheNumber(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  long value = 0;
  for (; i < text.size() && common::IsAsciiDigit(static_cast<unsigned char>(text[i])); ++i) {
    value = value * 10 + (text[i] - '0');
    if (value > 32768) throw CacheError("Overflow");
  }
  if (negative) value = -value;
  if (value > 32767) throw CacheError("Overflow");
  return static_cast<std::int16_t>(value);
}

std::string TwoDigits(int n) {
  const std::string s = "00" + std::to_string(n);
  return s.substr(s.size() - 2);
}

std::string RightAlignNumber5(std::int16_t n) {
  const std::string s = "     " + std::to_string(n);
  return s.substr(s.size() - 5);
}

std::string ReplaceChar(std::string_view text, char from, char to) {
  std::string out(text);
  for (char& c : out) {
    if (c == from) c = to;
  }
  return out;
}

std::string TakeUntil(std::string& rest, std::string_view separator) {
  const std::size_t at = rest.find(separator);
  std::string head;
  if (at == std::string::npos) {
    head = std::move(rest);
    rest.clear();
  } else {
    head = rest.substr(0, at);
    rest.erase(0, at + separator.size());
  }
  return head;
}

bool TakeWord(std::string& rest, std::string& part) {
  const std::size_t blank = rest.find(' ');
  if (blank == std::string::npos) return false;
  part = rest.substr(0, blank);
  rest = Trimmed(std::string_view(rest).substr(blank + 1));
  return true;
}

std::string SectionNamedByLine(std::string_view line) {
  const std::size_t comma = line.rfind(',');
  if (comma == std::string_view::npos) return std::string(line);
  return Trimmed(line.substr(comma + 1));
}

namespace {
bool IsMark(char c) { return c == '*' || c == '+' || c == '^'; }
}  // namespace

std::size_t FindCodeMark(std::string_view codes, std::string_view code) {
  std::size_t i = 0;
  while (i < codes.size() && IsMark(codes[i])) ++i;
  while (i < codes.size()) {
    std::size_t mark = i;
    while (mark < codes.size() && !IsMark(codes[mark])) ++mark;
    if (mark == codes.size()) return std::string_view::npos;
    if (codes.substr(i, mark - i) == code) return mark;
    i = mark + 1;
  }
  return std::string_view::npos;
}

void AppendCode(std::string& codes, std::string_view code, char mark) {
  if (codes.empty()) codes = "*";
  codes += code;
  codes += mark;
}

std::string LocalTimeText(const char* format) {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[64];
  const std::size_t n = std::strftime(text, sizeof text, format, &local);
  return std::string(text, n);
}

std::string ReplaceFile(const std::string& path, std::string_view text) {
  const std::size_t slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  std::string temp = folder + "." + name + ".XXXXXX";
  const int fd = ::mkstemp(temp.data());
  if (fd < 0) return std::strerror(errno);
  std::string failure;
  std::size_t done = 0;
  while (done < text.size() && failure.empty()) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n <= 0) {
      failure = std::strerror(errno);
    } else {
      done += static_cast<std::size_t>(n);
    }
  }
  if (::fchmod(fd, 0644) != 0 && failure.empty()) failure = std::strerror(errno);
  if (::close(fd) != 0 && failure.empty()) failure = std::strerror(errno);
  if (failure.empty() && ::rename(temp.c_str(), path.c_str()) != 0) failure = std::strerror(errno);
  if (!failure.empty()) ::unlink(temp.c_str());
  return failure;
}

bool AppendToFilePrivately(const std::string& path, std::string_view text) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  std::size_t done = 0;
  bool ok = true;
  while (done < text.size()) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n <= 0) {
      ok = false;
      break;
    }
    done += static_cast<std::size_t>(n);
  }
  ::close(fd);
  return ok;
}

std::string FolderForm(std::string_view value) {
  std::string folder = ReplaceChar(value, '\\', '/');
  if (!folder.empty() && folder.back() != '/') folder += '/';
  return folder;
}

}  // namespace quillmend::validation::internal
