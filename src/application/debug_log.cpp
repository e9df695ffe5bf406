/*
 * Keeps a log file open for appended CR LF lines; both ways of opening go through OpenWith, which
 * closes the current file first.
 */
#include "application/debug_log.h"

#include <fcntl.h>
#include <unistd.h>

namespace quillmend::application {

bool DebugLog::OpenWith(const std::string& path, std::ios::openmode mode) {
  Close();
  // The file is made 0600 before the stream opens it.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  ::close(fd);
  out_.open(path, std::ios::binary | mode);
  if (!out_) return false;
  // Set only once the stream is open, so a failed open leaves the earlier path.
  path_ = path;
  return true;
}

bool DebugLog::Open(const std::string& path) { return OpenWith(path, std::ios::app); }

bool DebugLog::OpenForOutput(const std::string& path) { return OpenWith(path, std::ios::trunc); }

void DebugLog::Write(std::string_view line) {
  if (!out_.is_open()) return;
  out_ << line << "\r\n";
}

void DebugLog::Flush() {
  if (!out_.is_open()) return;
  const std::string path = path_;
  // Append mode keeps the lines already written, even after OpenForOutput.
  Open(path);
}

void DebugLog::Close() {
  if (out_.is_open()) out_.close();
}

}  // namespace quillmend::application
