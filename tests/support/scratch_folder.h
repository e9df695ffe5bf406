// Scratch folders for tests. Every test binary's main (test_main.cpp) points
// TMPDIR at a private folder of the test's process, so a scratch folder made
// here lies inside it, never in the shared temporary folder.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include <unistd.h>

namespace quillmend::test_support {

// $TMPDIR when it is an absolute path, else /tmp.
inline std::string TempBase() {
  const char* tmp = std::getenv("TMPDIR");
  return (tmp != nullptr && tmp[0] == '/') ? std::string(tmp) : std::string("/tmp");
}

// A fresh folder (0700) under TempBase(), removed with everything in it at
// scope end. path() is "" when it could not be made.
class ScratchFolder {
 public:
  explicit ScratchFolder(std::string_view prefix = "scratch") {
    std::string templ = TempBase() + "/qm-" + std::string(prefix) + "-XXXXXX";
    if (::mkdtemp(templ.data()) != nullptr) path_ = templ;
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
  ~ScratchFolder() {
    std::error_code ec;
    if (!path_.empty()) std::filesystem::remove_all(path_, ec);
  }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

}  // namespace quillmend::test_support
