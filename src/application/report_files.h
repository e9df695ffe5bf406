// The files a run writes as it goes: report files opened (emptied) at their
// first write and kept open until the program ends, their writes put on
// disk at each Flush (the run flushes after each record); and the lists of
// record numbers a run gathers.
#pragma once

#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace quillmend::application {

// Error number raised for a report file that cannot be written.
inline constexpr int kErrorFileAccess = 75;

class ReportFiles {
 public:
  bool IsOpen(const std::string& path) const { return files_.count(path) > 0; }
  // True when `path`, however it is spelled (a link, another name of the
  // folder), is one of the open files.
  bool Holds(const std::string& path) const;
  // Opens `path` for output if it is not open yet; raises ComponentError
  // kErrorFileAccess when it cannot be made.
  void Open(const std::string& path);
  // `text` and CR LF.
  void Line(const std::string& path, std::string_view text);
  // `octets` as they are (records end to end).
  void Write(const std::string& path, std::string_view octets);
  void Close(const std::string& path);
  // Puts what was written on disk; raises ComponentError kErrorFileAccess
  // for a file that could not take it.
  void Flush();

 private:
  std::ofstream& File(const std::string& path);
  std::map<std::string, std::unique_ptr<std::ofstream>> files_;
  // Each open file's device and inode, taken when it was opened.
  struct FileId {
    unsigned long long device = 0, inode = 0;
  };
  std::map<std::string, FileId> ids_;
};

// Record numbers in the order gathered, none twice.
class NumberList {
 public:
  // False, and nothing added, when `number` is listed already.
  bool Add(const std::string& number);
  bool Contains(const std::string& number) const { return seen_.count(number) > 0; }
  const std::vector<std::string>& Numbers() const { return numbers_; }
  std::size_t Size() const { return numbers_.size(); }
  void Clear();
  // The list as the debug log shows it: each number between two "*".
  std::string Text() const;

 private:
  std::vector<std::string> numbers_;
  std::unordered_set<std::string> seen_;
};

}  // namespace quillmend::application
