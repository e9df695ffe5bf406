// Profile files on disk: whole-file reads and atomic replacement.
#include "platform/profile_file.h"

#include <cerrno>
#include <cstdio>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/file_ops.h"
#include "platform/folders.h"

namespace quillmend::platform {
namespace {

std::string ErrnoText(const std::string& what, const std::string& path, int err) {
  return what + " " + path + ": " + std::strerror(err);
}

// Closes a descriptor on every path out of a function.
class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  int get() const { return fd_; }
  // Closes now, reporting the result (a late write error shows here).
  int Close() {
    const int r = ::close(fd_);
    fd_ = -1;
    return r;
  }

 private:
  int fd_;
};

// The file a write must replace: the target of a symbolic link, so the link
// survives; the path itself when it does not exist yet.
std::string WriteTarget(const std::string& path) {
  struct stat st{};
  if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
  char resolved[PATH_MAX];
  if (::realpath(path.c_str(), resolved) != nullptr) return resolved;
  return path;
}

// Creates a hidden temporary file beside `path`. The name ends in
// ".tmp<random>" so no pattern a queue poller uses picks it up. Created
// with 0666 so the umask applies, as for any new file.
int CreateTempBeside(const std::string& path, std::string& temp_path) {
  const std::size_t slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
  const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
  static constexpr char kChars[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  std::random_device rd;
  std::uniform_int_distribution<int> pick(0, static_cast<int>(sizeof(kChars)) - 2);
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string suffix(8, 'x');
    for (char& c : suffix) c = kChars[pick(rd)];
    temp_path = folder + "." + base + ".tmp" + suffix;
    const int fd = ::open(temp_path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                          0666);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  errno = EEXIST;
  return -1;
}

void SyncFolderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash + 1);
  Fd dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir.get() >= 0) ::fsync(dir.get());  // durability only; the rename already happened
}

// Replaces `path` with `bytes` through a temporary file and a rename.
// `existing` is the current file's status, when there is one.
// Writes `bytes` to a new hidden temporary file beside `path`, with the
// mode and owner of `existing` (or `new_file_mode`), flushed to disk. Its
// path on success; nothing, with `r.message` set and no file left, else.
std::optional<std::string> WriteTempBeside(const std::string& path, std::string_view bytes,
                                           const std::optional<struct stat>& existing,
                                           std::optional<unsigned> new_file_mode, ProfileResult& r) {
  std::string temp_path;
  Fd fd(CreateTempBeside(path, temp_path));
  if (fd.get() < 0) {
    r.message = ErrnoText("Cannot create a temporary file for", path, errno);
    return std::nullopt;
  }
  auto fail = [&](const std::string& what) -> std::optional<std::string> {
    const int err = errno;
    ::unlink(temp_path.c_str());
    r.message = ErrnoText(what, path, err);
    return std::nullopt;
  };
  if (existing) {
    if (::fchmod(fd.get(), existing->st_mode & 07777) != 0) return fail("Cannot keep the mode of");
    // Keeps the owner when we may (as root); otherwise the file becomes ours,
    // as any rewrite by this user would.
    if (existing->st_uid != ::geteuid() || existing->st_gid != ::getegid())
      (void)::fchown(fd.get(), existing->st_uid, existing->st_gid);
  } else if (new_file_mode) {
    if (::fchmod(fd.get(), *new_file_mode & 07777) != 0) return fail("Cannot set the mode of");
  }
  if (!WriteAll(fd.get(), bytes)) return fail("Cannot write");
  if (::fsync(fd.get()) != 0) return fail("Cannot flush");
  if (fd.Close() != 0) return fail("Cannot write");
  return temp_path;
}

ProfileResult ReplaceFile(const std::string& path, std::string_view bytes,
                          const std::optional<struct stat>& existing,
                          std::optional<unsigned> new_file_mode) {
  ProfileResult r;
  const std::optional<std::string> temp_path = WriteTempBeside(path, bytes, existing, new_file_mode, r);
  if (!temp_path) return r;
  if (::rename(temp_path->c_str(), path.c_str()) != 0) {
    const int err = errno;
    ::unlink(temp_path->c_str());
    r.message = ErrnoText("Cannot replace", path, err);
    return r;
  }
  SyncFolderOf(path);
  r.ok = true;
  return r;
}

}  // namespace

ProfileFileText ReadProfileFile(const std::string& path) {
  ProfileFileText r;
  // O_NONBLOCK: a FIFO in a file's place must not hang the reader; it is
  // refused below like any other file that is not a regular one.
  Fd fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  if (fd.get() < 0) {
    if (errno == ENOENT) {
      r.ok = true;
    } else {
      r.message = ErrnoText("Cannot open", path, errno);
    }
    return r;
  }
  struct stat st{};
  if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) {
    r.message = "Not a regular file: " + path;
    return r;
  }
  r.text.reserve(static_cast<std::size_t>(st.st_size));
  char buf[65536];
  while (true) {
    const ssize_t n = ::read(fd.get(), buf, sizeof buf);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      r.message = ErrnoText("Cannot read", path, errno);
      r.text.clear();
      return r;
    }
    r.text.append(buf, static_cast<std::size_t>(n));
  }
  r.ok = true;
  r.exists = true;
  return r;
}

ProfilePath ResolveProfilePath(const std::string& file_name, const std::string& settings_folder) {
  ProfilePath r;
  if (file_name.empty() || file_name == "." || file_name == "..") {
    r.message = "Invalid settings file name \"" + file_name + "\"";
    return r;
  }
  if (!IsBareFileName(file_name)) {
    r.ok = true;
    r.path = file_name;
    return r;
  }
  const FolderResult folder = SettingsFolder(settings_folder);
  if (!folder.ok) {
    r.message = folder.message;
    return r;
  }
  r.ok = true;
  r.path = folder.path + "/" + file_name;
  return r;
}

std::optional<std::string> GetProfileString(const std::string& path, std::string_view section,
                                            std::string_view key) {
  const ProfileFileText f = ReadProfileFile(path);
  return FindProfileValue(f.text, section, key);
}

std::vector<std::string> GetProfileKeyNames(const std::string& path, std::string_view section) {
  const ProfileFileText f = ReadProfileFile(path);
  return ProfileKeyNames(f.text, section);
}

std::vector<std::string> GetProfileSection(const std::string& path, std::string_view section) {
  const ProfileFileText f = ReadProfileFile(path);
  return ProfileSectionLines(f.text, section);
}

ProfileResult WriteProfileString(const std::string& path, std::string_view section,
                                 std::string_view key, std::string_view value,
                                 std::optional<unsigned> new_file_mode) {
  ProfileResult r;
  const std::string target = WriteTarget(path);
  const ProfileFileText current = ReadProfileFile(target);
  if (!current.ok) {
    r.message = current.message;  // never replace a file we could not read
    return r;
  }
  const ProfileEdit edit = SetProfileValue(current.text, section, key, value);
  if (!edit.ok) {
    r.message = edit.message + " (" + path + ")";
    return r;
  }
  std::optional<struct stat> existing;
  if (current.exists) {
    if (edit.text == current.text) {
      r.ok = true;  // already holds the value; spare readers a new file
      return r;
    }
    struct stat st{};
    if (::stat(target.c_str(), &st) != 0) {
      r.message = ErrnoText("Cannot inspect", target, errno);
      return r;
    }
    existing = st;
  }
  return ReplaceFile(target, edit.text, existing, new_file_mode);
}

ProfileResult CreateProfileFile(const std::string& path, std::string_view bytes,
                                std::optional<unsigned> mode) {
  ProfileResult r;
  const std::optional<std::string> temp_path = WriteTempBeside(path, bytes, std::nullopt, mode, r);
  if (!temp_path) return r;
  // A link never replaces what is there; a file system without hard links
  // gets the same from a rename that refuses to replace.
  int err = 0;
  if (::link(temp_path->c_str(), path.c_str()) != 0) {
    err = errno;
    if (err != EEXIST &&
        ::renameat2(AT_FDCWD, temp_path->c_str(), AT_FDCWD, path.c_str(), RENAME_NOREPLACE) == 0)
      err = 0;
    else if (err != EEXIST)
      err = errno;
  }
  ::unlink(temp_path->c_str());
  if (err != 0) {
    r.message = ErrnoText(err == EEXIST ? "A file is already at" : "Cannot create", path, err);
    return r;
  }
  SyncFolderOf(path);
  r.ok = true;
  return r;
}

ProfileResult ReplaceWholeFile(const std::string& path, std::string_view bytes) {
  const std::string target = WriteTarget(path);
  std::optional<struct stat> existing;
  struct stat st{};
  if (::stat(target.c_str(), &st) == 0) {
    if (!S_ISREG(st.st_mode)) {
      ProfileResult r;
      r.message = "Not a regular file: " + path;
      return r;
    }
    existing = st;
  }
  return ReplaceFile(target, bytes, existing, std::nullopt);
}

}  // namespace quillmend::platform
