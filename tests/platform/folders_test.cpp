#include "platform/folders.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quillmend::platform {
namespace {

// Points an environment variable elsewhere for one test.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const std::string& value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old, had_ = true;
    ::setenv(name, value.c_str(), 1);
  }
  ~ScopedEnv() { had_ ? ::setenv(name_, old_.c_str(), 1) : ::unsetenv(name_); }

 private:
  const char* name_;
  std::string old_;
  bool had_ = false;
};

std::string MakeScratch() {
  char templ[] = "/tmp/qm-folders-XXXXXX";
  return ::mkdtemp(templ);
}

unsigned ModeOf(const std::string& p) {
  struct stat st{};
  ::stat(p.c_str(), &st);
  return st.st_mode & 0777;
}

TEST(Folders, SettingsFolderIsPrivateUnderXdgConfigHome) {
  const std::string scratch = MakeScratch();
  ScopedEnv env("XDG_CONFIG_HOME", scratch + "/cfg/");
  const FolderResult r = SettingsFolder();
  ASSERT_TRUE(r.ok) << r.message;
  EXPECT_EQ(r.path, scratch + "/cfg/quillmend");
  EXPECT_EQ(ModeOf(r.path), 0700u);
}

TEST(Folders, SettingsFolderFallsBackToHome) {
  const std::string scratch = MakeScratch();
  ScopedEnv xdg("XDG_CONFIG_HOME", "");
  ScopedEnv home("HOME", scratch);
  const FolderResult r = SettingsFolder();
  ASSERT_TRUE(r.ok) << r.message;
  EXPECT_EQ(r.path, scratch + "/.config/quillmend");
}

TEST(Folders, TempFolderRefusesAFolderOthersCanEnter) {
  const std::string scratch = MakeScratch();
  ScopedEnv env("TMPDIR", scratch);
  FolderResult r = TempFolder();
  ASSERT_TRUE(r.ok) << r.message;
  EXPECT_EQ(ModeOf(r.path), 0700u);
  ::chmod(r.path.c_str(), 0777);
  r = TempFolder();
  EXPECT_FALSE(r.ok);
  EXPECT_NE(r.message.find("not a private folder"), std::string::npos);
}

TEST(Folders, BareFileNames) {
  EXPECT_TRUE(IsBareFileName("QUORLE.INI"));
  EXPECT_FALSE(IsBareFileName("cfg/QUORLE.INI"));
  EXPECT_FALSE(IsBareFileName("C:\\WINDOWS\\QUORLE.INI"));
}

TEST(Folders, FileNamesMatchIgnoringCase) {
  const std::string dir = MakeScratch() + "/";
  for (const char* n : {"BIBSUP.CFG", "bibsup.CFG", "Authsup.cfg", "holdsup.cfg"}) {
    std::FILE* f = std::fopen((dir + n).c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fclose(f);
  }
  EXPECT_EQ(FileInFolderIgnoringCase(dir, "holdsup.cfg"), dir + "holdsup.cfg");
  EXPECT_EQ(FileInFolderIgnoringCase(dir, "authsup.cfg"), dir + "Authsup.cfg");
  // Two spellings on disk: the first in byte order, so the choice is stable.
  EXPECT_EQ(FileInFolderIgnoringCase(dir, "bibsup.cfg"), dir + "BIBSUP.CFG");
  EXPECT_EQ(FileInFolderIgnoringCase(dir, "bibsup.cf"), dir + "bibsup.cf");
  EXPECT_EQ(FileInFolderIgnoringCase(dir + "none/", "a.cfg"), dir + "none/a.cfg");
}

}  // namespace
}  // namespace quillmend::platform
