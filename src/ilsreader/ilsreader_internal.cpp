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

bool ContainsAsciiNoCase(std::string_view text, std::string_view part) {
  if (part.empty()) return true;
  if (part.size() > text.size()) return false;
  for (size_t i = 0; i + part.size() <= text.size(); ++i) {
    size_t j = 0;
    while (j < part.size() && AsciiLower(text[i + j]) == AsciiLower(part[j])) {
      ++j;
    }
    if (j == part.size()) return true;
  }
  return false;
}

}  // namespace quillmend::ilsreader
