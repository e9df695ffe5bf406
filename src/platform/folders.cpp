/*
 * Works out the user's settings, reports and temporary folders from an argument or the
 * environment, creates them, and sets `ok` once the checks of that folder have passed. Settings
 * and reports share the XDG lookup and the creation of whole paths; the temporary folder is made
 * by one mkdir. Further helpers judge a bare file name and find a file whatever the ASCII case of
 * its name.
 */
#include "platform/folders.h"

#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quillmend::platform {
namespace {

std::string EnvOr(const char* name, const std::string& fallback) {
  const char* v = std::getenv(name);
  // A variable set to nothing counts as unset.
  return (v != nullptr && v[0] != '\0') ? std::string(v) : fallback;
}

bool EqualIgnoringAsciiCase(const std::string& a, const char* b) {
  std::size_t i = 0;
  for (; i < a.size() && b[i] != '\0'; ++i) {
    auto up = [](unsigned char c) { return (c >= 'a' && c <= 'z') ? c - 32 : c; };
    if (up(static_cast<unsigned char>(a[i])) != up(static_cast<unsigned char>(b[i]))) return false;
  }
  // Both must end together, or "abc" would match "abcd".
  return i == a.size() && b[i] == '\0';
}

// A lone slash stays, so the root never becomes the empty path: "/a//" gives "/a" and "//" gives
// "/".
std::string StripTrailingSlashes(std::string p) {
  while (p.size() > 1 && p.back() == '/') p.pop_back();
  return p;
}

// The folder an XDG variable names (a relative one is ignored, as the XDG
// rules say), else $HOME + `home_suffix`; nothing when neither is set.
std::optional<std::string> XdgBase(const char* variable, const char* home_suffix) {
  std::string base = EnvOr(variable, "");
  if (!base.empty() && base.front() != '/') base.clear();
  if (base.empty()) {
    const std::string home = EnvOr("HOME", "");
    if (home.empty()) return std::nullopt;
    base = home + home_suffix;
  }
  return StripTrailingSlashes(base);
}

}  // namespace

bool MakeFolders(const std::string& path, unsigned mode) {
  if (path.empty()) return false;
  std::string::size_type pos = 0;
  while (true) {
    // Starting one past the last slash skips a leading one: "/a/b" makes "/a", then "/a/b".
    pos = path.find('/', pos + 1);
    const std::string part = path.substr(0, pos);
    // An existing part is no failure, but EEXIST also comes for a plain file, so the stat after
    // the loop decides. Missing parents get the same mode, less the umask.
    if (!part.empty() && ::mkdir(part.c_str(), static_cast<mode_t>(mode)) != 0 &&
        errno != EEXIST) {
      return false;
    }
    if (pos == std::string::npos) break;
  }
  struct stat st{};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

FolderResult SettingsFolder(const std::string& chosen) {
  FolderResult r;
  if (!chosen.empty()) {
    r.path = StripTrailingSlashes(chosen);
  } else {
    const std::optional<std::string> base = XdgBase("XDG_CONFIG_HOME", "/.config");
    if (!base) {
      r.message = "Neither XDG_CONFIG_HOME (absolute) nor HOME is set";
      return r;
    }
    r.path = *base + "/quillmend";
  }
  if (!MakeFolders(r.path, 0700)) {
    r.message = "Cannot create settings folder " + r.path + ": " + std::strerror(errno);
    return r;
  }
  // stat, not lstat: a link is judged by the folder it leads to.
  struct stat st{};
  if (::stat(r.path.c_str(), &st) != 0 || st.st_uid != ::geteuid()) {
    r.message = "Settings folder " + r.path + " does not belong to this user";
    return r;
  }
  // mkdir leaves the mode of an existing folder alone, so it is tested here: 0755 passes, 0775 is
  // refused for its group write bit.
  if ((st.st_mode & 022) != 0) {
    r.message = "Settings folder " + r.path + " may be written by other users";
    return r;
  }
  r.ok = true;
  return r;
}

FolderResult ReportsFolder() {
  FolderResult r;
  const std::optional<std::string> base = XdgBase("XDG_STATE_HOME", "/.local/state");
  if (!base) {
    r.message = "Neither XDG_STATE_HOME (absolute) nor HOME is set";
    return r;
  }
  r.path = *base + "/quillmend/reports";
  if (!MakeFolders(r.path, 0700)) {
    r.message = "Cannot create reports folder " + r.path + ": " + std::strerror(errno);
    return r;
  }
  r.ok = true;
  return r;
}

FolderResult TempFolder() {
  FolderResult r;
  const std::string base = StripTrailingSlashes(EnvOr("TMPDIR", "/tmp"));
  // The user id keeps users apart under a shared parent: user 1000 gets "/tmp/quillmend-1000" when
  // TMPDIR is unset.
  r.path = base + "/quillmend-" + std::to_string(::getuid());
  // The parent must exist already. A folder left from an earlier run gives EEXIST and goes on to
  // the checks below.
  if (::mkdir(r.path.c_str(), 0700) != 0 && errno != EEXIST) {
    r.message = "Cannot create temporary folder " + r.path + ": " + std::strerror(errno);
    return r;
  }
  struct stat st{};
  // lstat refuses a link even to a folder of this user, since others may create names in a shared
  // parent. No group or other bit may be set: 0700 passes, 0750 does not.
  if (::lstat(r.path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) ||
      st.st_uid != ::getuid() || (st.st_mode & 077) != 0) {
    r.message = "Temporary folder " + r.path + " is not a private folder of this user";
    return r;
  }
  r.ok = true;
  return r;
}

bool IsBareFileName(const std::string& name) {
  // The backslash counts as a separator too, so a Windows path is no bare name.
  return name.find('/') == std::string::npos && name.find('\\') == std::string::npos;
}

// `folder` is joined as it stands, so it must end in a slash, or be empty for the current folder.
// Without a match the exact path comes back, not an empty one.
std::string FileInFolderIgnoringCase(const std::string& folder, const std::string& name) {
  const std::string exact = folder + name;
  struct stat st{};
  if (name.empty() || ::stat(exact.c_str(), &st) == 0) return exact;
  DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
  if (dir == nullptr) return exact;
  std::string best;
  while (const dirent* entry = ::readdir(dir)) {
    // The least name in octet order wins, whatever order readdir gives: for "foo.txt", "FOO.txt"
    // is taken before "Foo.txt".
    if (EqualIgnoringAsciiCase(name, entry->d_name) && (best.empty() || best > entry->d_name))
      best = entry->d_name;
  }
  ::closedir(dir);
  return best.empty() ? exact : folder + best;
}

}  // namespace quillmend::platform
