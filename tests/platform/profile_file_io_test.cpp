/*
 * Runs the profile functions against real files and looks at what a write leaves on disk: the
 * bytes, the mode, the inode and the names in the folder. Each test gets its own scratch folder,
 * writes known bytes, makes the call and compares the file whole, so a change to a neighbouring
 * line shows up as well. Where a test ends by counting the names in the folder, it proves that no
 * temporary file was left there, so a file added to such a test changes the expected count.
 */
#include "platform/profile_file.h"

#include <string>
#include <vector>

#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "profile_file_test_util.h"

namespace quillmend::platform {
namespace {

using testing_util::ExpectSameBytes;
using testing_util::Fixture;
using testing_util::Scratch;
using testing_util::ReadBytes;
using testing_util::WriteBytes;

// The order is whatever readdir gives, so callers here use only the number of names. A folder that
// cannot be opened gives an empty list, which fails those counts.
std::vector<std::string> NamesIn(const std::string& folder) {
  std::vector<std::string> names;
  if (DIR* d = ::opendir(folder.c_str())) {
    while (const dirent* e = ::readdir(d)) {
      const std::string n = e->d_name;
      if (n != "." && n != "..") names.push_back(n);
    }
    ::closedir(d);
  }
  return names;
}

// Follows symbolic links, so for a link it describes the file behind it. A failed stat gives a
// zeroed struct.
struct stat StatOf(const std::string& path) {
  struct stat st{};
  ::stat(path.c_str(), &st);
  return st;
}

// Replaces the first occurrence of `from` in `s`.
std::string With(std::string s, const std::string& from, const std::string& to) {
  const auto at = s.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  // EXPECT_NE does not stop the function, and replace would throw if it were given npos.
  if (at != std::string::npos) s.replace(at, from.size(), to);
  return s;
}

TEST(ProfileFile, WritesChangeOnlyTheirLineOfAFixture) {
  struct Case {
    const char* fixture;
    const char* section;
    const char* key;
    const char* value;
    std::string from;  // bytes of the fixture that the write replaces
    std::string to;
    const char* read_back;
  };
  // A write keeps the indent and spelling of the key but not the blanks around "=" or at the end:
  // "  Left = 10  " becomes "  Left=15". Quotes in a value are written as given, and the read
  // takes one pair off again, so "\"x\"" reads back as "x". A new key goes below the last
  // non-blank line of its section, a new section at the end of the file after a blank line.
  const Case cases[] = {
      {"request_crlf.ini", "general", "TYPE", "changed", "Type = approved", "Type=changed", "changed"},
      {"request_crlf.ini", "General", "Style", "\"x\"", "Style=\"  quoted value  \"",
       "Style=\"x\"", "x"},
      {"request_crlf.ini", "General", "New", "1", "a line without equals\r\n",
       "a line without equals\r\nNew=1\r\n", "1"},
      {"request_crlf.ini", "Signature", "Closed", "False", "Closed=True", "Closed=False", "False"},
      {"request_crlf.ini", "Added", "k", "v", "in a duplicate section\r\n",
       "in a duplicate section\r\n\r\n[Added]\r\nk=v\r\n", "v"},
      {"settings_lf.ini", "Window", "left", "15", "  Left = 10  ", "  Left=15", "15"},
      {"settings_lf.ini", "Window", "Width", "80", "Top=20\n", "Top=20\nWidth=80\n", "80"},
      {"settings_lf.ini", "Odbc", "Uid", "me", "; end", "; end\nUid=me\n", "me"},
  };
  const Scratch dir;
  const std::string& scratch = dir.path();
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.fixture) + " " + c.section + "/" + c.key);
    const std::string path = scratch + "/" + c.fixture;
    const std::string before = Fixture(c.fixture);
    // Starts from the untouched fixture again, so no case sees an earlier one's write.
    WriteBytes(path, before);
    const ProfileResult r = WriteProfileString(path, c.section, c.key, c.value);
    ASSERT_TRUE(r.ok) << r.message;
    // With changes the first match only, so `from` has to be text that first occurs at the place
    // the write should touch.
    ExpectSameBytes(ReadBytes(path), With(before, c.from, c.to));
    EXPECT_EQ(GetProfileString(path, c.section, c.key), c.read_back);
  }
  // The cases use two fixture names, so two files are all that may remain.
  EXPECT_EQ(NamesIn(scratch).size(), 2u) << "temporary files left behind";
}

TEST(ProfileFile, MissingFileReadsAsMissingAndIsCreatedOnWrite) {
  const Scratch dir;
  const std::string path = dir.path() + "/new.cor";
  EXPECT_EQ(GetProfileString(path, "s", "k"), std::nullopt);
  EXPECT_TRUE(GetProfileKeyNames(path, "s").empty());
  EXPECT_TRUE(GetProfileSection(path, "s").empty());
  const ProfileFileText missing = ReadProfileFile(path);
  // A file that does not exist is no error: ok stays true and `exists` tells it apart from an
  // empty file.
  EXPECT_TRUE(missing.ok);
  EXPECT_FALSE(missing.exists);

  // The last argument is the mode for a file that the write creates. A new file gets CR LF line
  // ends and no blank line before its first section.
  ASSERT_TRUE(WriteProfileString(path, "Signature", "Closed", "True", 0600u).ok);
  ExpectSameBytes(ReadBytes(path), "[Signature]\r\nClosed=True\r\n");
  EXPECT_EQ(StatOf(path).st_mode & 0777, 0600u);
  EXPECT_EQ(GetProfileString(path, "signature", "closed"), "True");
}

TEST(ProfileFile, RewriteKeepsModeAndReplacesTheFileWhole) {
  const Scratch dir;
  const std::string path = dir.path() + "/Quillmend.INI";
  WriteBytes(path, "[a]\nk=1\n");
  ::chmod(path.c_str(), 0640);
  const ino_t old_inode = StatOf(path).st_ino;

  // No mode is passed here, so 0640 can only survive if the write carries it over from the old
  // file to the new inode.
  ASSERT_TRUE(WriteProfileString(path, "a", "k", "2").ok);
  EXPECT_EQ(StatOf(path).st_mode & 0777, 0640u);
  // A new inode: readers that opened the old file keep reading the old bytes.
  EXPECT_NE(StatOf(path).st_ino, old_inode);

  // Writing the value the file already holds leaves the file alone.
  const ino_t inode = StatOf(path).st_ino;
  // A real write gives a new inode, as just shown, so an unchanged one proves that nothing was
  // replaced.
  ASSERT_TRUE(WriteProfileString(path, "a", "k", "2").ok);
  EXPECT_EQ(StatOf(path).st_ino, inode);
}

TEST(ProfileFile, WriteThroughASymbolicLinkKeepsTheLink) {
  const Scratch dir;
  const std::string& scratch = dir.path();
  WriteBytes(scratch + "/real.ini", "[a]\nk=1\n");
  // The target is relative and counts from the link's folder, not from the working directory, so
  // the write has to resolve it that way.
  ASSERT_EQ(::symlink("real.ini", (scratch + "/link.ini").c_str()), 0);
  ASSERT_TRUE(WriteProfileString(scratch + "/link.ini", "a", "k", "2").ok);
  struct stat st{};
  // lstat looks at the link itself. Had the new file been renamed over the link's own name, a
  // regular file would be found here.
  ASSERT_EQ(::lstat((scratch + "/link.ini").c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  ExpectSameBytes(ReadBytes(scratch + "/real.ini"), "[a]\nk=2\n");
}

TEST(ProfileFile, AWholeFileReplacedKeepsItsModeAndItsOpenReadersBytes) {
  const Scratch dir;
  const std::string path = dir.path() + "/pairs.bna";
  WriteBytes(path, "old\r\n");
  ::chmod(path.c_str(), 0640);
  const ino_t old_inode = StatOf(path).st_ino;
  ASSERT_TRUE(ReplaceWholeFile(path, "new\r\n").ok);
  ExpectSameBytes(ReadBytes(path), "new\r\n");
  EXPECT_EQ(StatOf(path).st_mode & 0777, 0640u);
  EXPECT_NE(StatOf(path).st_ino, old_inode);
  // Through a link, the file it names; nothing but a regular file is replaced.
  ASSERT_EQ(::symlink("pairs.bna", (dir.path() + "/link.bna").c_str()), 0);
  ASSERT_TRUE(ReplaceWholeFile(dir.path() + "/link.bna", "linked").ok);
  ExpectSameBytes(ReadBytes(path), "linked");
  ASSERT_EQ(::mkdir((dir.path() + "/dir.bna").c_str(), 0700), 0);
  EXPECT_FALSE(ReplaceWholeFile(dir.path() + "/dir.bna", "x").ok);
  // The file, the link and the folder made above.
  EXPECT_EQ(NamesIn(dir.path()).size(), 3u) << "temporary files left behind";
}

TEST(ProfileFile, FailedWritesReportAndChangeNothing) {
  const Scratch dir;
  const std::string& scratch = dir.path();
  // A file that cannot be read is never replaced by a fresh one.
  ASSERT_EQ(::mkdir((scratch + "/dir.ini").c_str(), 0700), 0);
  // A directory exists but cannot be read as a file, which must not be taken for a missing file
  // that the write may create.
  ProfileResult r = WriteProfileString(scratch + "/dir.ini", "a", "k", "v");
  EXPECT_FALSE(r.ok);
  EXPECT_NE(r.message.find("dir.ini"), std::string::npos) << r.message;
  // Nor does a FIFO in a file's place hang a read or a write.
  ASSERT_EQ(::mkfifo((scratch + "/fifo.ini").c_str(), 0600), 0);
  // Opening a FIFO in the ordinary way blocks until the other end is opened, so a regression here
  // would show as a test that never ends.
  EXPECT_FALSE(WriteProfileString(scratch + "/fifo.ini", "a", "k", "v").ok);
  EXPECT_EQ(GetProfileString(scratch + "/fifo.ini", "a", "k"), std::nullopt);

  // Missing parent folders are not created; the write fails with a message.
  r = WriteProfileString(scratch + "/no/such/folder.ini", "a", "k", "v");
  EXPECT_FALSE(r.ok);
  EXPECT_FALSE(r.message.empty());

  WriteBytes(scratch + "/ok.ini", "[a]\nk=1\n");
  // The line feed would end the value and make "[b]" a section head of its own, so the write is
  // refused and the file keeps its bytes.
  r = WriteProfileString(scratch + "/ok.ini", "a", "k", "1\n[b]");
  EXPECT_FALSE(r.ok);
  ExpectSameBytes(ReadBytes(scratch + "/ok.ini"), "[a]\nk=1\n");
  // dir.ini, fifo.ini and ok.ini; the failed write under "no" made nothing.
  EXPECT_EQ(NamesIn(scratch).size(), 3u) << "temporary files left behind";
}

TEST(ProfileFile, BareNamesLiveInTheSettingsFolder) {
  const Scratch dir;
  const std::string folder = dir.path() + "/settings";
  const ProfilePath p = ResolveProfilePath("Quillmend.INI", folder + "/");
  ASSERT_TRUE(p.ok) << p.message;
  EXPECT_EQ(p.path, folder + "/Quillmend.INI");
  // Resolving a bare name also creates the settings folder, closed to others. The slash at the end
  // of the argument is not doubled in the path.
  EXPECT_EQ(StatOf(folder).st_mode & 0777, 0700u);

  EXPECT_EQ(ResolveProfilePath("/x/a.cor", folder).path, "/x/a.cor");
  // One slash is enough to bypass the settings folder: a relative path comes back unchanged, not
  // joined to it.
  EXPECT_EQ(ResolveProfilePath("sub/a.cor", folder).path, "sub/a.cor");
  // These hold no slash, so they would pass for bare names, but they name no file.
  for (const char* bad : {"", ".", ".."}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(ResolveProfilePath(bad, folder).ok);
  }
}

}  // namespace
}  // namespace quillmend::platform
