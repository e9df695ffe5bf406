#include "application/report_files.h"

#include <sys/stat.h>

#include "common/component_error.h"

namespace quillmend::application {

void ReportFiles::Open(const std::string& path) { File(path); }

std::ofstream& ReportFiles::File(const std::string& path) {
  auto it = files_.find(path);
  if (it != files_.end()) return *it->second;
  auto file = std::make_unique<std::ofstream>(path, std::ios::binary | std::ios::trunc);
  if (!*file) throw ComponentError(kErrorFileAccess, "Quillmend", "Path/File access error: " + path);
  struct stat st{};
  if (::stat(path.c_str(), &st) == 0) ids_[path] = {st.st_dev, st.st_ino};
  return *files_.emplace(path, std::move(file)).first->second;
}

bool ReportFiles::Holds(const std::string& path) const {
  struct stat st{};
  if (::stat(path.c_str(), &st) != 0) return false;
  for (const auto& [held, id] : ids_) {
    if (id.device == st.st_dev && id.inode == st.st_ino) return true;
  }
  return false;
}

void ReportFiles::Line(const std::string& path, std::string_view text) {
  std::ofstream& out = File(path);
  out << text << "\r\n";
  if (!out) throw ComponentError(kErrorFileAccess, "Quillmend", "Path/File access error: " + path);
}

void ReportFiles::Write(const std::string& path, std::string_view octets) {
  std::ofstream& out = File(path);
  out << octets;
  if (!out) throw ComponentError(kErrorFileAccess, "Quillmend", "Path/File access error: " + path);
}

void ReportFiles::Close(const std::string& path) {
  files_.erase(path);
  ids_.erase(path);
}

void ReportFiles::Flush() {
  for (auto& [path, file] : files_) {
    file->flush();
    if (!*file) throw ComponentError(kErrorFileAccess, "Quillmend", "Path/File access error: " + path);
  }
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
  for (const std::string& n : numbers_) text += "*" + n + "*";
  return text;
}

}  // namespace quillmend::application
