// The main of every test binary. Before any test runs it gives the process
// a private folder and points TMPDIR and XDG_CONFIG_HOME into it, so no test
// reaches the shared temporary folder (quillmend-<uid>) or the user's
// settings folder; the folder goes when the tests end. ctest runs each test
// in a process of its own, so each test has a folder of its own.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "support/scratch_folder.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleMock(&argc, argv);
  std::string root = quillmend::test_support::TempBase() + "/qm-test-XXXXXX";
  if (::mkdtemp(root.data()) == nullptr) {
    std::perror("cannot make the tests' private folder");
    return 1;
  }
  const std::string tmp = root + "/tmp";
  const std::string config = root + "/config";
  if (::mkdir(tmp.c_str(), 0700) != 0 || ::mkdir(config.c_str(), 0700) != 0 ||
      ::setenv("TMPDIR", tmp.c_str(), 1) != 0 ||
      ::setenv("XDG_CONFIG_HOME", config.c_str(), 1) != 0) {
    std::perror("cannot prepare the tests' private folder");
    return 1;
  }
  const int result = RUN_ALL_TESTS();
  std::error_code ec;
  std::filesystem::remove_all(root, ec);
  return result;
}
