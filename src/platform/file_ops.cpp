/*
 * Wraps POSIX directory, rename, copy and descriptor calls so that a failure comes back as a
 * value, mostly with the system's error text. Listing and opening follow symbolic links and accept
 * regular files alone, while copying looks at its target without following a link. The copy leaves
 * reading and creating to the profile-file functions and passes their messages on.
 */
#include "platform/file_ops.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/profile_file.h"

namespace quillmend::platform {
namespace {

FileOpResult Failed(const std::string& what, const std::string& path, int err) {
  return {false, what + " " + path + ": " + std::strerror(err)};
}

// Changes A to Z alone whatever the locale, so the octets of UTF-8 names compare as they are.
char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool EndsWithIgnoringCase(std::string_view name, std::string_view suffix) {
  // Without this test the start given to substr would wrap below zero for a name shorter than the
  // suffix.
  if (name.size() < suffix.size()) return false;
  const std::string_view tail = name.substr(name.size() - suffix.size());
  return std::equal(tail.begin(), tail.end(), suffix.begin(), [](char a, char b) { return Lower(a) == Lower(b); });
}

}  // namespace

std::vector<std::string> ListFilesEndingIn(const std::string& folder, std::string_view suffix,
                                           FileOpResult* status) {
  std::vector<std::string> names;
  DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
  if (status) *status = dir != nullptr ? FileOpResult{true, {}} : FileOpResult{false, std::strerror(errno)};
  if (dir == nullptr) return names;
  // An empty folder means the current one and gets no slash, which would turn a name into a path
  // from the root.
  const std::string prefix = folder.empty() || folder.back() == '/' ? folder : folder + "/";
  while (const dirent* entry = ::readdir(dir)) {
    const std::string_view name = entry->d_name;
    if (!EndsWithIgnoringCase(name, suffix)) continue;
    struct stat st{};
    const std::string path = prefix + std::string(name);
    // A link to a regular file is listed too; a dangling link fails the stat and is left out.
    if (::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) names.emplace_back(name);
  }
  ::closedir(dir);
  // readdir promises no order; comparing octets puts "B.txt" before "a.txt".
  std::sort(names.begin(), names.end());
  return names;
}

FileOpResult RenameNoReplace(const std::string& from, const std::string& to) {
  // The kernel tests for `to` and renames in one step, so no other program can create `to` in
  // between.
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return {true, {}};
  // These two errors mean the flag or the call is not supported; another, such as EEXIST, is
  // final.
  if (errno != EINVAL && errno != ENOSYS) return Failed("Cannot rename " + from + " to", to, errno);
  // A file system without the no-replace rename: a link refuses to replace.
  if (::link(from.c_str(), to.c_str()) != 0) return Failed("Cannot rename " + from + " to", to, errno);
  // After the link the file has both names. If the old one cannot be removed, the new one is taken
  // back.
  if (::unlink(from.c_str()) != 0) {
    // Kept because the unlink that undoes the link may set errno itself.
    const int err = errno;
    ::unlink(to.c_str());
    return Failed("Cannot rename " + from + " to", to, err);
  }
  return {true, {}};
}

FileOpResult CopyFileReplacing(const std::string& from, const std::string& to) {
  // Read in full before the target is touched, so a failed read leaves the old target in place.
  const ProfileFileText source = ReadProfileFile(from);
  if (!source.ok || !source.exists) return {false, source.ok ? "No file " + from : source.message};
  struct stat st{};
  if (::stat(from.c_str(), &st) != 0) return Failed("Cannot inspect", from, errno);
  struct stat existing{};
  if (::lstat(to.c_str(), &existing) == 0) {
    if (!S_ISREG(existing.st_mode)) return {false, "Not a regular file: " + to};
    if (::unlink(to.c_str()) != 0) return Failed("Cannot replace", to, errno);
  }
  const ProfileResult r = CreateProfileFile(to, source.text, st.st_mode & 07777);
  return {r.ok, r.message};
}

FileOpResult RemoveFile(const std::string& path) {
  if (::unlink(path.c_str()) != 0) return Failed("Cannot delete", path, errno);
  return {true, {}};
}

std::optional<unsigned> FileMode(const std::string& path) {
  struct stat st{};
  if (::stat(path.c_str(), &st) != 0) return std::nullopt;
  return static_cast<unsigned>(st.st_mode & 07777);
}

int OpenRegularFile(const std::string& path, std::string& why) {
  // Without O_NONBLOCK the open of a FIFO would wait for a writer, and
  // that of a device for the device.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    why = std::strerror(errno);
    return -1;
  }
  struct stat st{};
  // Asks the open descriptor, not the path, so the answer holds for the file opened even if the
  // name has since moved.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    why = "it is not a regular file";
    ::close(fd);
    return -1;
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return fd;
}

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    // Zero ends the loop as well, since retrying without progress could go on forever.
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

}  // namespace quillmend::platform
