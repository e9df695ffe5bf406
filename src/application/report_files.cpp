/*
 * Gathers report text per path, passes it to the system and then to disk, and lays out a record as
 * text. Line and Write go through Append, which opens a file on demand and adds to its pending
 * text; HandOver empties that text into the descriptor, whichever method asks for it. Sync and
 * Close add the disk step. The map keyed by path is the state these methods share, and what fails
 * surfaces as the ComponentError of AccessError.
 */
#include "application/report_files.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "common/component_error.h"
#include "marc/utf8_marc_record.h"
#include "platform/file_ops.h"

namespace quillmend::application {
namespace {

// What a file gathers before it is handed to the system between flushes.
constexpr std::size_t kPendingLimit = 1 << 16;

[[noreturn]] void AccessError(const std::string& path) {
  throw ComponentError(kErrorFileAccess, "Quillmend", "Path/File access error: " + path);
}

// "out/a.txt" gives "out", "/a.txt" gives "/" and a bare "a.txt" gives ".", so a path with no
// folder part still yields a folder Sync can open.
std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? std::string("/") : path.substr(0, slash);
}

}  // namespace

std::string RecordUtf8Display(marc::Utf8MarcRecordClass& record) {
  // The block shows the leader and the 008 as they are: a control there
  // is escaped line by line.
  const std::string block = record.TextFormatted(1, 2, "008", true, 10, 0);
  std::string out;
  for (std::size_t at = 0; at <= block.size();) {
    // Splitting at CR LF keeps the line ends themselves out of the escaping. On the last line find
    // gives npos, which min turns into the block's size.
    const std::size_t end = std::min(block.find("\r\n", at), block.size());
    out += marc::ControlsInHexForm(std::string_view(block).substr(at, end - at));
    if (end == block.size()) break;
    out += "\r\n";
    at = end + 2;
  }
  const int remembered = record.FldPointer();
  record.FldMoveTop();
  while (record.FldMoveNext(true)) {
    if (record.FldDeleted()) continue;
    const std::string tag = record.FldTag();
    if (tag == "008") continue;
    out += "\r\n";
    out += record.FldChanged() ? '*' : ' ';
    out += tag;
    // Tags compare as text, so 001 to 009 sort below "010". With two indicators the data prefix is
    // five characters, as wide as the blanks of a control field.
    if (tag >= "010") {
      out += ':' + record.FldInd() + ": ";
      out += record.Marc2Utf8Display(record.AddSpacesAroundDelimiters(record.FldTextWithOnlyCertainSubfields("", "")));
    } else {
      out += "     ";
      out += record.Marc2Utf8Display(record.FldText());
    }
  }
  record.FldPointer(remembered);
  return out;
}

ReportFiles::~ReportFiles() {
  for (auto& [path, file] : files_) {
    // An exception leaving a destructor would end the program and skip the files still to be
    // closed.
    try {
      HandOver(path, file);
    } catch (const ComponentError&) {
      // The end of the program says nothing more of a file that failed.
    }
    ::close(file.fd);
  }
}

// Both callers first make sure that `path` is not in files_: emplace would keep the old entry and
// leave `fd` without an owner. The device and inode are what Holds compares.
ReportFiles::File& ReportFiles::Adopt(const std::string& path, int fd, bool made) {
  File file;
  file.fd = fd;
  struct stat st{};
  if (::fstat(fd, &st) == 0) {
    file.device = st.st_dev;
    file.inode = st.st_ino;
  }
  // A new name is on disk once its folder is.
  if (made) new_folders_.insert(FolderOf(path));
  return files_.emplace(path, std::move(file)).first->second;
}

ReportFiles::File& ReportFiles::Opened(const std::string& path) {
  if (const auto it = files_.find(path); it != files_.end()) return it->second;
  bool made = true;
  // O_EXCL lets this open succeed for a new name only, which is how `made` is known. A name that
  // exists goes to the second open, which empties it.
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0 && errno == EEXIST) {
    made = false;
    fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  }
  if (fd < 0) AccessError(path);
  return Adopt(path, fd, made);
}

void ReportFiles::Open(const std::string& path) { Opened(path); }

int ReportFiles::Claim(const std::string& path) {
  if (IsOpen(path)) return EEXIST;
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) return errno;
  Adopt(path, fd, true);
  return 0;
}

bool ReportFiles::Holds(const std::string& path) const {
  struct stat st{};
  if (::stat(path.c_str(), &st) != 0) return false;
  for (const auto& [held, file] : files_) {
    if (file.device == st.st_dev && file.inode == st.st_ino) return true;
  }
  return false;
}

void ReportFiles::Append(const std::string& path, std::string_view octets, bool line) {
  File& file = Opened(path);
  file.pending.append(octets);
  if (line) file.pending += "\r\n";
  file.unsynced = true;
  if (file.pending.size() >= kPendingLimit) HandOver(path, file);
}

void ReportFiles::Line(const std::string& path, std::string_view text) { Append(path, text, true); }

void ReportFiles::Write(const std::string& path, std::string_view octets) { Append(path, octets, false); }

void ReportFiles::HandOver(const std::string& path, File& file) {
  const bool taken = platform::WriteAll(file.fd, file.pending);
  // What the file could not take is said once, not again at each write.
  file.pending.clear();
  if (!taken) AccessError(path);
}

void ReportFiles::Close(const std::string& path) {
  const auto it = files_.find(path);
  if (it == files_.end()) return;
  File file = std::move(it->second);
  // The entry leaves the map before anything can fail, so the destructor cannot close the
  // descriptor again. A later write to `path` opens it anew and empties it.
  files_.erase(it);
  bool ok = true;
  try {
    HandOver(path, file);
  } catch (const ComponentError&) {
    ok = false;
  }
  // With `ok` last in each condition, the sync and the close still run after an earlier failure.
  ok = (!file.unsynced || ::fdatasync(file.fd) == 0) && ok;
  ok = ::close(file.fd) == 0 && ok;
  if (!ok) AccessError(path);
}

void ReportFiles::Flush() {
  for (auto& [path, file] : files_) HandOver(path, file);
}

void ReportFiles::Sync(std::set<std::string>& folders_synced) {
  std::string failed;
  for (auto& [path, file] : files_) {
    if (!file.unsynced) continue;
    // A file that fails keeps `unsynced` set and is tried again at the next Sync.
    try {
      HandOver(path, file);
      if (::fdatasync(file.fd) != 0) AccessError(path);
      file.unsynced = false;
    } catch (const ComponentError&) {
      if (failed.empty()) failed = path;
    }
  }
  for (const std::string& folder : new_folders_) {
    if (!folders_synced.insert(folder).second) continue;
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const bool ok = fd >= 0 && ::fsync(fd) == 0;
    if (fd >= 0) ::close(fd);
    if (!ok && failed.empty()) failed = folder;
  }
  new_folders_.clear();
  if (!failed.empty()) AccessError(failed);
}

bool NumberList::Add(const std::string& number) {
  if (!seen_.insert(number).second) return false;
  numbers_.push_back(number);
  return true;
}

void NumberList::Clear() {
  numbers_.clear();
  seen_.clear();
}

std::string NumberList::Text() const {
  std::string text;
  // The numbers 12 and 13 give "*12**13*".
  for (const std::string& n : numbers_) text += "*" + n + "*";
  return text;
}

}  // namespace quillmend::application
