#include "ilsreader/ilsreader_internal.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/folders.h"

namespace quillmend::ilsreader {
namespace {

unsigned char AsciiLower(unsigned char c) { return (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c + 32) : c; }

int HexValue(unsigned char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

}  // namespace

std::string VersionText() {
  return std::to_string(kVersionMajor) + "." + std::to_string(kVersionMinor) + "." +
         std::to_string(kVersionRevision);
}

std::string SignedText(std::int64_t n) { return n < 0 ? std::to_string(n) : " " + std::to_string(n); }

std::string LocalPath(std::string_view path) {
  constexpr std::string_view kWindowsTemp = "c:\\temp\\";
  if (path.size() < kWindowsTemp.size()) return std::string(path);
  for (size_t i = 0; i < kWindowsTemp.size(); ++i) {
    if (AsciiLower(static_cast<unsigned char>(path[i])) != static_cast<unsigned char>(kWindowsTemp[i])) {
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

std::string Hex2String(std::string_view hex) {
  std::string out;
  out.reserve(hex.size() / 2 + 1);
  for (size_t i = 0; i < hex.size(); i += 2) {
    const int hi = HexValue(static_cast<unsigned char>(hex[i]));
    if (i + 1 >= hex.size()) {
      out.push_back(static_cast<char>(hi < 0 ? 0 : hi));
      break;
    }
    const int lo = HexValue(static_cast<unsigned char>(hex[i + 1]));
    if (hi < 0) {
      out.push_back('\0');
    } else if (lo < 0) {
      out.push_back(static_cast<char>(hi));
    } else {
      out.push_back(static_cast<char>(hi * 16 + lo));
    }
  }
  return out;
}

std::string String2Hex(std::string_view bytes) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(bytes.size() * 2);
  for (const char ch : bytes) {
    const auto c = static_cast<unsigned char>(ch);
    out.push_back(kDigits[c >> 4]);
    out.push_back(kDigits[c & 15]);
  }
  return out;
}

bool ContainsAsciiNoCase(std::string_view text, std::string_view part) {
  if (part.empty()) return true;
  if (part.size() > text.size()) return false;
  for (size_t i = 0; i + part.size() <= text.size(); ++i) {
    size_t j = 0;
    while (j < part.size() && AsciiLower(static_cast<unsigned char>(text[i + j])) ==
                                  AsciiLower(static_cast<unsigned char>(part[j]))) {
      ++j;
    }
    if (j == part.size()) return true;
  }
  return false;
}

std::string_view TrimBlanks(std::string_view text) {
  size_t b = 0;
  size_t e = text.size();
  while (b < e && text[b] == ' ') ++b;
  while (e > b && text[e - 1] == ' ') --e;
  return text.substr(b, e - b);
}

}  // namespace quillmend::ilsreader
