// The debug log: trace lines of a run while the setting Debug is on, in
// "Debug." + start-up stamp + ".txt" of the reports folder. Created 0600;
// never given a password.
#pragma once

#include <fstream>
#include <string>
#include <string_view>

namespace quillmend::application {

class DebugLog {
 public:
  // Opens `path` for appending, creating it 0600; false when it cannot be.
  bool Open(const std::string& path);
  // Opens `path` emptied.
  bool OpenForOutput(const std::string& path);
  bool IsOpen() const { return out_.is_open(); }
  const std::string& Path() const { return path_; }
  // One line, ended by CR LF; nothing while closed.
  void Write(std::string_view line);
  // Closes and opens again for appending, so that what was written is on
  // disk.
  void Flush();
  void Close();

 private:
  bool OpenWith(const std::string& path, std::ios::openmode mode);
  std::ofstream out_;
  std::string path_;
};

}  // namespace quillmend::application
