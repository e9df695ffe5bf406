/*
 * Checks where the settings and temporary folders are placed, when an existing folder is refused,
 * and how file names are matched. Each test that touches the disk works in a scratch folder of its
 * own. The folder lookups are steered through environment variables, set by a guard that puts the
 * old value back at the end of its scope. Several tests call the same function again after
 * changing a mode or a link, so the order of their steps matters.
 */
#include "platform/folders.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "support/scratch_folder.h"

namespace quillmend::platform {
namespace {

// Points an environment variable elsewhere for one test.
class ScopedEnv {
 public:
  // Keeps the pointer to the name, not a copy, so the name must outlive the object; string
  // literals do.
  ScopedEnv(const char* name, const std::string& value) : name_(name) {
    // The old value is copied because setenv may invalidate what getenv returned. had_ tells a
    // variable that was unset from one set to "", which must be restored differently.
    if (const char* old = std::getenv(name)) old_ = old, had_ = true;
    ::setenv(name, value.c_str(), 1);
  }
  ~ScopedEnv() { had_ ? ::setenv(name_, old_.c_str(), 1) : ::unsetenv(name_); }

 private:
  const char* name_;
  std::string old_;
  bool had_ = false;
};


unsigned ModeOf(const std::string& p) {
  struct stat st{};
  ::stat(p.c_str(), &st);
  // Drops the file type bits. When stat fails the zeroed struct gives 0, which matches none of the
  // modes expected here.
  return st.st_mode & 0777;
}

TEST(Folders, SettingsFolderIsPrivateUnderXdgConfigHome) {
  const test_support::ScratchFolder folder;
  const std::string& scratch = folder.path();
  ScopedEnv env("XDG_CONFIG_HOME", scratch + "/cfg/");
  const FolderResult r = SettingsFolder();
  ASSERT_TRUE(r.ok) << r.message;
  // The slash at the end of the variable must not be doubled in the result.
  EXPECT_EQ(r.path, scratch + "/cfg/quillmend");
  EXPECT_EQ(ModeOf(r.path), 0700u);
}

TEST(Folders, SettingsFolderFallsBackToHome) {
  // An empty XDG_CONFIG_HOME, or a relative one, which the XDG rules ignore.
  for (const char* xdg_value : {"", "cfg"}) {
    SCOPED_TRACE(xdg_value);
    // A new folder for each round, so the second cannot succeed on what the first one created.
    const test_support::ScratchFolder folder;
    const std::string& scratch = folder.path();
    ScopedEnv xdg("XDG_CONFIG_HOME", xdg_value);
    ScopedEnv home("HOME", scratch);
    const FolderResult r = SettingsFolder();
    ASSERT_TRUE(r.ok) << r.message;
    EXPECT_EQ(r.path, scratch + "/.config/quillmend");
  }
}

TEST(Folders, SettingsFolderMustBeTheUsersOwnAndClosedToOthers) {
  const test_support::ScratchFolder folder;
  const std::string& scratch = folder.path();
  ScopedEnv env("XDG_CONFIG_HOME", scratch);
  // This call creates the folder that the chmod calls below work on.
  ASSERT_TRUE(SettingsFolder().ok);

  // Open to others, whether named directly or through a link.
  ::chmod((scratch + "/quillmend").c_str(), 0777);
  FolderResult r = SettingsFolder();
  EXPECT_FALSE(r.ok);
  EXPECT_NE(r.message.find("written by other users"), std::string::npos) << r.message;
  ::chmod((scratch + "/quillmend").c_str(), 0720);
  EXPECT_FALSE(SettingsFolder(scratch + "/quillmend").ok);
  ::chmod((scratch + "/quillmend").c_str(), 0755);
  // Mode 0755 passes while 0720 does not: others may read the folder, but write permission for the
  // group alone is enough to refuse it.
  EXPECT_TRUE(SettingsFolder(scratch + "/quillmend/").ok);

  // A link to another user's folder: their settings must not be read, nor
  // our key file made there.
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to make a folder of another user";
  const std::string theirs = scratch + "/theirs";
  ASSERT_EQ(::mkdir(theirs.c_str(), 0700), 0);
  ASSERT_EQ(::chown(theirs.c_str(), 65534, 65534), 0);
  // Moves the user's own folder aside so that a link can take its name; the last step links back
  // to it.
  ASSERT_EQ(::rename((scratch + "/quillmend").c_str(), (scratch + "/mine").c_str()), 0);
  ASSERT_EQ(::symlink(theirs.c_str(), (scratch + "/quillmend").c_str()), 0);
  r = SettingsFolder();
  EXPECT_FALSE(r.ok);
  EXPECT_NE(r.message.find("does not belong to this user"), std::string::npos) << r.message;
  EXPECT_FALSE(SettingsFolder(theirs).ok);
  ::unlink((scratch + "/quillmend").c_str());
  ASSERT_EQ(::symlink((scratch + "/mine").c_str(), (scratch + "/quillmend").c_str()), 0);
  EXPECT_TRUE(SettingsFolder().ok) << "a link to the user's own folder is fine";
}

TEST(Folders, TempFolderRefusesAFolderOthersCanEnter) {
  const test_support::ScratchFolder folder;
  const std::string& scratch = folder.path();
  ScopedEnv env("TMPDIR", scratch);
  FolderResult r = TempFolder();
  ASSERT_TRUE(r.ok) << r.message;
  EXPECT_EQ(ModeOf(r.path), 0700u);
  ::chmod(r.path.c_str(), 0777);
  // The same TMPDIR leads to the same folder, now open to others. It has to be refused, not
  // quietly closed again.
  r = TempFolder();
  EXPECT_FALSE(r.ok);
  EXPECT_NE(r.message.find("not a private folder"), std::string::npos);
}

TEST(Folders, BareFileNames) {
  EXPECT_TRUE(IsBareFileName("QUORLE.INI"));
  // Either kind of slash makes a name a path, the backslash too, although it is an ordinary
  // character in a POSIX file name.
  EXPECT_FALSE(IsBareFileName("cfg/QUORLE.INI"));
  EXPECT_FALSE(IsBareFileName("C:\\WINDOWS\\QUORLE.INI"));
}

TEST(Folders, FileNamesMatchIgnoringCase) {
  const test_support::ScratchFolder folder;
  const std::string dir = folder.path() + "/";
  for (const char* n : {"BIBSUP.CFG", "bibsup.CFG", "Authsup.cfg", "holdsup.cfg"}) {
    std::FILE* f = std::fopen((dir + n).c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fclose(f);
  }
  EXPECT_EQ(FileInFolderIgnoringCase(dir, "holdsup.cfg"), dir + "holdsup.cfg");
  EXPECT_EQ(FileInFolderIgnoringCase(dir, "authsup.cfg"), dir + "Authsup.cfg");
  // Two spellings on disk: the first in byte order, so the choice is stable.
  EXPECT_EQ(FileInFolderIgnoringCase(dir, "bibsup.cfg"), dir + "BIBSUP.CFG");
  // With no match the name comes back as asked, joined to the folder. "bibsup.cf" also shows that
  // the beginning of a name is not a match.
  EXPECT_EQ(FileInFolderIgnoringCase(dir, "bibsup.cf"), dir + "bibsup.cf");
  EXPECT_EQ(FileInFolderIgnoringCase(dir + "none/", "a.cfg"), dir + "none/a.cfg");
}

}  // namespace
}  // namespace quillmend::platform
