#include "ilsreader/ilsreader_internal.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "common/ascii.h"
#include "platform/folders.h"

namespace quillmend::ilsreader {

using common::AsciiLower;

std::string VersionText() {
  return std::to_string(kVersionMajor) + "." + std::to_string(kVersionMinor) + "." +
         std::to_string(kVersionRevision);
}

std::string SignedText(std::int64_t n) { return n < 0 ? std::to_string(n) : " " + std::to_string(n); }

std::string LocalPath(std::string_view path) {
  constexpr std::string_view kWindowsTemp = "c:\\temp\\";
  if (path.size() < kWindowsTemp.size()) return std::string(path);
  for (size_t i = 0; i < kWindowsTemp.size(); ++i) {
    if (AsciiLower(path[i]) != kWindowsTemp[i]) {
      return std::string(path);
    }
  }
  const platform::FolderResult temp = platform::TempFolder();
  if (!temp.ok) return std::string(path);
  std::string rest(path.substr(kWindowsTemp.size()));
  for (char& c : rest) {
    if (c == '\\') c = '/';
  }
  return temp.path + "/" + rest;
}

bool MakePrivateFile(const std::string& path) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  struct stat st {};
  const bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::fchmod(fd, 0600) == 0;
  ::close(fd);
  return ok;
}

std::string FormatPrice(std::string_view stored, std::int32_t decimals, std::string_view delimiter) {
  const bool negative = !stored.empty() && stored[0] == '-';
  std::string digits(stored.substr(negative ? 1 : 0));
  if (decimals <= 0 || digits.empty()) return std::string(stored);
  for (const char c : digits) {
    if (!common::IsAsciiDigit(static_cast<unsigned char>(c))) return std::string(stored);
  }
  const auto places = static_cast<size_t>(decimals);
  // A price below one unit keeps a zero before the delimiter.
  if (digits.size() <= places) digits.insert(0, places + 1 - digits.size(), '0');
  const size_t whole = digits.size() - places;
  return (negative ? "-" : "") + digits.substr(0, whole) + std::string(delimiter.empty() ? "." : delimiter) +
         digits.substr(whole);
}

std::string LikePrefixPattern(std::string_view prefix) {
  std::string pattern;
  pattern.reserve(prefix.size() + 1);
  for (const char c : prefix) {
    if (c == '%' || c == '_' || c == '!') pattern += '!';
    pattern += c;
  }
  pattern += '%';
  return pattern;
}

std::string EqualsOrBeginsWith(std::string_view text, bool begins, std::vector<ParameterValue>& parameters) {
  if (!begins) {
    parameters.emplace_back(std::string(text));
    return " = ?";
  }
  parameters.emplace_back(LikePrefixPattern(text));
  return std::string(kLikeEscaped);
}

std::string_view CutAtCharacter(std::string_view text, size_t limit) {
  if (text.size() <= limit) return text;
  size_t end = limit;
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  return text.substr(0, end);
}

std::string EqualsOrIn(size_t count) {
  if (count <= 1) return " = ?";
  std::string list = " IN (?";
  for (size_t i = 1; i < count; ++i) list += ", ?";
  return list + ")";
}

}  // namespace quillmend::ilsreader
