// The files a run writes as it goes: report files opened (emptied) at their
// first write and kept open until the program ends, their writes handed to
// the system at each Flush (the run flushes after each record) and put on
// disk at each Sync (once per request, before it is archived or written
// back); and the lists of record numbers a run gathers.
#pragma once

#include <map>
#include <set>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace quillmend::marc {
class Utf8MarcRecordClass;
}

namespace quillmend::application {

// The record as the text reports (Changed.txt, UpdateError.txt) and
// qm_show_record show it: laid out as the plain record display lays it out
// (TextFormatted: the fixed-field block, then a line per undeleted field,
// "*" when changed, its tag, and a data field's indicators), each text in
// the record's UTF-8 display (Marc2Utf8Display: a MARC-8 record's
// translated, composed, controls in the hex form). Lines end in CR LF.
std::string RecordUtf8Display(marc::Utf8MarcRecordClass& record);

// Error number raised for a report file that cannot be written.
inline constexpr int kErrorFileAccess = 75;

class ReportFiles {
 public:
  ReportFiles() = default;
  ~ReportFiles();
  ReportFiles(const ReportFiles&) = delete;
  ReportFiles& operator=(const ReportFiles&) = delete;

  bool IsOpen(const std::string& path) const { return files_.count(path) > 0; }
  // True when `path`, however it is spelled (a link, another name of the
  // folder), is one of the open files.
  bool Holds(const std::string& path) const;
  // Opens `path` for output if it is not open yet; raises ComponentError
  // kErrorFileAccess when it cannot be made.
  void Open(const std::string& path);
  // Makes `path` only when nothing is there, and holds it open as a report
  // file from then on: 0, or the system's error number (EEXIST for a name
  // that is taken).
  int Claim(const std::string& path);
  // `text` and CR LF.
  void Line(const std::string& path, std::string_view text);
  // `octets` as they are (records end to end).
  void Write(const std::string& path, std::string_view octets);
  // Hands the file's writes to the system, puts them on disk and closes it.
  void Close(const std::string& path);
  // Hands what was written to the system; raises ComponentError
  // kErrorFileAccess for a file that could not take it.
  void Flush();
  // Puts on disk each file written since the last Sync (its data) and the
  // folder of each file made since then (its name), but the folders in
  // `folders_synced` (another set's, synced just before), to which it adds
  // its own; raises ComponentError kErrorFileAccess, after trying every
  // one, when one could not be.
  void Sync(std::set<std::string>& folders_synced);

 private:
  struct File {
    int fd = -1;
    std::string pending;  // written, not yet handed to the system
    bool unsynced = false;
    unsigned long long device = 0, inode = 0;
  };
  File& Opened(const std::string& path);
  File& Adopt(const std::string& path, int fd, bool made);
  void Append(const std::string& path, std::string_view octets, bool line);
  static void HandOver(const std::string& path, File& file);
  std::map<std::string, File> files_;
  // The folders of the files made since the last Sync.
  std::set<std::string> new_folders_;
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
