/*
 * Checks reading and writing settings files through a Context. The fixture writes test.ini into a
 * scratch folder and makes that the settings folder, so bare file names resolve there. Reads go
 * through the free functions or through KeptIniFiles, which goes on answering from what it has
 * read until told to forget. Write tests take the outcome from ctx_.settings_write and then read
 * the file back.
 */
#include "common/ini.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "common/context.h"
#include "support/scratch_folder.h"

namespace quillmend::common {
namespace {

// Opens in binary mode so that CR LF can be compared octet by octet. A file that cannot be opened
// gives an empty string.
std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// A context whose settings folder is a fresh scratch folder holding one
// settings file, "test.ini"; counts the yields.
class IniTest : public testing::Test {
 protected:
  void SetUp() override {
    folder_ = scratch_.path();
    // With an empty folder name the paths below would point into the root folder. A fatal failure
    // here also keeps the test body from running.
    ASSERT_FALSE(folder_.empty());
    ctx_.settings_folder = folder_;
    ctx_.yield_hook = [this] { ++yields_; };
    // The stream is a temporary that closes at the end of the statement, so the whole file is
    // written before a test reads it.
    std::ofstream(folder_ + "/test.ini", std::ios::binary)
        << "[General]\r\n"
           "Empty=\r\n"
           "Twenty=abcdefghijklmnopqrst\r\n"
           "Thirteen=abcdefghijklm\r\n"
           "Quoted=\"  a; b  \"\r\n"
           "; comment\r\n"
           "no equals here\r\n"
           "\r\n"
           "[Pair]\r\n"
           "A=1\r\n"
           "B=2\r\n"
           "\r\n"
           "[Hollow]\r\n"
           "; nothing but a comment\r\n";
  }

  const test_support::ScratchFolder scratch_;
  std::string folder_;
  Context ctx_;
  // GoogleTest builds a new fixture object for each test, so the count starts at 0 every time.
  int yields_ = 0;
};

TEST_F(IniTest, ReadIniValueGivesValueDefaultOrCutValue) {
  struct Case {
    const char* file;
    const char* section;
    const char* key;
    const char* default_value;
    int size;
    std::string want;
  };
  // The size leaves room for one character more than is returned: 10 gives nine letters of Twenty,
  // 21 gives all twenty, and 1 or less gives nothing. A key that is present but empty gives "" and
  // not the default. Enclosing quotes are removed, while the blanks and the semicolon inside them
  // stay.
  const Case cases[] = {
      {"test.ini", "General", "Missing", "dflt", 100, "dflt"},
      {"test.ini", "General", "Missing", "dflt  ", 100, "dflt"},  // default's trailing blanks go
      {"test.ini", "General", "Missing", "  ", 100, ""},
      {"test.ini", "General", "Missing", "abcdef", 4, "abc"},     // default cut as well
      {"test.ini", "General", "Empty", "dflt", 100, ""},
      {"test.ini", "General", "Twenty", "", 10, "abcdefghi"},
      {"test.ini", "general", "TWENTY", "", 21, "abcdefghijklmnopqrst"},
      {"test.ini", "General", "Quoted", "", 100, "  a; b  "},
      {"test.ini", "General", "no equals here", "d", 100, "d"},
      {"test.ini", "General", "Twenty", "", 1, ""},
      {"test.ini", "General", "Twenty", "", 0, ""},
      {"test.ini", "General", "Twenty", "", -1, ""},
      {"test.ini", "Nowhere", "A", "d", 100, "d"},
      {"absent.ini", "Pair", "A", "d", 100, "d"},
      {"", "Pair", "A", "d", 100, "d"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.file) + " " + c.section + "/" + c.key + " size " +
                 std::to_string(c.size));
    EXPECT_EQ(ReadIniValue(ctx_, c.file, c.section, c.key, c.default_value, c.size), c.want);
  }
  // Pending work runs before and after every read.
  EXPECT_EQ(yields_, 2 * static_cast<int>(std::size(cases)));
}

TEST_F(IniTest, ReadIniValueNoDefaultTellsNoValueFromValue) {
  struct Case {
    const char* key;
    int size;
    std::string want;
  };
  // A missing key and an empty value both give "". Sizes below 14 are raised to it, which leaves
  // room for 13 letters; 16 is above that floor and gives 15.
  const Case cases[] = {
      {"Missing", 100, ""},
      {"Empty", 100, ""},
      {"Thirteen", 5, "abcdefghijklm"},  // size raised to 14
      {"Twenty", 5, "abcdefghijklm"},
      {"Twenty", 16, "abcdefghijklmno"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    EXPECT_EQ(ReadIniValueNoDefault(ctx_, "test.ini", "General", c.key, c.size), c.want);
  }
}

TEST_F(IniTest, ReadIniValueForDataKeyTakesTheKeyLiterallyOrNotAtAll) {
  // B[x is really in the file, so its refusal below comes from the characters of the key and not
  // from a missing entry. The section Other is there to show that a key with line breaks cannot
  // reach into it.
  std::ofstream(folder_ + "/codes.ini", std::ios::binary) << "[Codes]\r\n"
                                                             "eng=English\r\n"
                                                             "e n=spaced\r\n"
                                                             "B[x=bracket\r\n"
                                                             "[Other]\r\n"
                                                             "x=other section\r\n";
  // One character over the limit, the shortest key that is too long.
  const std::string long_key(kMaxDataKeyLength + 1, 'k');
  const struct {
    std::string key;
    std::string want;
  } cases[] = {
      {"eng", "English"},
      {"ENG", "English"},  // names match ignoring case, as every read does
      {"e n", "spaced"},
      {"", "NONE"},        // never the section
      {" eng", "NONE"},    // the reader would trim these blanks
      {"eng ", "NONE"},
      {"eng\t", "NONE"},
      {"B[x", "NONE"},
      {"eng=English", "NONE"},
      {"x]", "NONE"},
      {";eng", "NONE"},
      {"eng\r\n[Other]\r\nx", "NONE"},
      {std::string("eng\0", 4), "NONE"},
      {long_key, "NONE"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    EXPECT_EQ(ReadIniValueForDataKey(ctx_, "codes.ini", "Codes", c.key, "NONE", 80), c.want);
  }
  // The size cuts the default for a refused key as well: 5 leaves four characters.
  EXPECT_EQ(ReadIniValueForDataKey(ctx_, "codes.ini", "Codes", "", "NONEXYZ", 5), "NONE");
}

TEST_F(IniTest, ReadIniKeyNamesAndSectionJoinWithTheSeparator) {
  // Built by count because a "\0" literal would convert to an empty string.
  const std::string nul(1, '\0');
  struct Case {
    const char* section;
    std::string separator;
    std::string keys;
    std::string lines;
  };
  // Key names leave out comments and lines without an equals sign, while the section listing keeps
  // both, quotes included, and drops blank lines. The separator stands between items and not after
  // the last. A section without keys and a missing section both give no key names.
  const Case cases[] = {
      {"Pair", "\t", "A\tB", "A=1\tB=2"},
      {"pair", nul, "A" + nul + "B", "A=1" + nul + "B=2"},
      {"Pair", " ", "A B", "A=1 B=2"},
      {"Hollow", "\t", "", "; nothing but a comment"},
      {"Missing", "\t", "", ""},
      {"General", "|", "Empty|Twenty|Thirteen|Quoted",
       "Empty=|Twenty=abcdefghijklmnopqrst|Thirteen=abcdefghijklm|Quoted=\"  a; b  \"|"
       "; comment|no equals here"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.section);
    EXPECT_EQ(ReadIniKeyNames(ctx_, "test.ini", c.section, c.separator), c.keys);
    EXPECT_EQ(ReadIniSection(ctx_, "test.ini", c.section, c.separator), c.lines);
  }
  EXPECT_EQ(ReadIniKeyNames(ctx_, "absent.ini", "Pair", "\t"), "");
  EXPECT_EQ(ReadIniSection(ctx_, "absent.ini", "Pair", "\t"), "");
}

TEST_F(IniTest, KeptFilesAreReadOnceAndAgainAfterBeingForgotten) {
  KeptIniFiles kept(ctx_);
  const std::string path = folder_ + "/test.ini";
  EXPECT_EQ(kept.ReadIniValue("test.ini", "Pair", "A", "NONE", 10), "1");
  EXPECT_EQ(kept.ReadIniValue(path, "Pair", "A", "NONE", 2), "1");
  EXPECT_EQ(kept.ReadIniValue(path, "General", "Twenty", "NONE", 6), "abcde");
  EXPECT_EQ(kept.ReadIniValueNoDefault(path, "General", "Empty", 10), "");
  EXPECT_EQ(kept.ReadIniValueNoDefault(path, "General", "Missing", 10), "");
  EXPECT_EQ(kept.ReadIniValueForDataKey(path, "Pair", "B", "NONE", 10), "2");
  EXPECT_EQ(kept.ReadIniValueForDataKey(path, "Pair", "B=", "NONE  ", 10), "NONE");
  EXPECT_EQ(kept.ReadIniKeyNames(path, "Pair", "\t"), ReadIniKeyNames(ctx_, path, "Pair", "\t"));
  EXPECT_EQ(kept.ReadIniSection(path, "General", "|"), ReadIniSection(ctx_, path, "General", "|"));
  EXPECT_EQ(kept.ReadIniValue("absent.ini", "Pair", "A", "NONE", 10), "NONE");
  // The expected sixteen is two for each of the eight value reads above, with nothing added for
  // the key-name and section listings.
  EXPECT_EQ(yields_, 2 * 8);

  // Both files change on disk behind the kept copies. Until Forget is called the old answers must
  // stand, and that includes the remembered absence of absent.ini.
  std::ofstream(path, std::ios::binary | std::ios::trunc) << "[Pair]\r\nA=10\r\n";
  std::ofstream(folder_ + "/absent.ini", std::ios::binary) << "[Pair]\r\nA=3\r\n";
  EXPECT_EQ(kept.ReadIniValue(path, "Pair", "A", "NONE", 10), "1");
  EXPECT_EQ(kept.ReadIniValue("absent.ini", "Pair", "A", "NONE", 10), "NONE");
  kept.Forget();
  EXPECT_EQ(kept.ReadIniValue(path, "Pair", "A", "NONE", 10), "10");
  // B is gone from the rewritten file, so the default shows that no old entry outlives Forget.
  EXPECT_EQ(kept.ReadIniValue(path, "Pair", "B", "NONE", 10), "NONE");
  EXPECT_EQ(kept.ReadIniValue("absent.ini", "Pair", "A", "NONE", 10), "3");
}

TEST(IsIniKeyLine, NeedsAKeyStartAndAnEqualsSign) {
  struct Case {
    const char* line;
    bool key_line;
    int position;  // after the call; 99 = left as it was
  };
  // There are three outcomes for position: the one-based place of the first equals sign (2 in
  // 9=a=b), 0 when the line starts like a key but has no such sign, and untouched when its first
  // character cannot start a key.
  const Case cases[] = {
      {"_x=1", true, 3},      {"a=1", true, 2},       {"|p=", true, 3},
      {"9=a=b", true, 2},     {"Z", false, 0},        {"abc", false, 0},
      {"", false, 99},        {";a=1", false, 99},    {" a=1", false, 99},
      {"[a]", false, 99},     {"=1", false, 99},      {"\xE9=1", false, 99},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    // Reset for each row, or a value left by the row before could pass for an untouched one.
    int position = 99;
    EXPECT_EQ(IsIniKeyLine(c.line, position), c.key_line);
    EXPECT_EQ(position, c.position);
  }
}

TEST_F(IniTest, WriteIniValueWritesTheKeyAndReportsTheOutcome) {
  WriteIniValue(ctx_, "test.ini", "Pair", "C", "3");
  EXPECT_TRUE(ctx_.settings_write.ok) << ctx_.settings_write.message;
  EXPECT_EQ(ctx_.settings_write.file, folder_ + "/test.ini");
  EXPECT_EQ(ReadIniSection(ctx_, "test.ini", "Pair", "\t"), "A=1\tB=2\tC=3");

  WriteIniValue(ctx_, "test.ini", "Pair", "A", "");
  // Writing an empty value keeps the key: a removed key would give the default d here.
  EXPECT_EQ(ReadIniValue(ctx_, "test.ini", "Pair", "A", "d", 10), "");

  // A new file named without a folder goes to the settings folder, private.
  WriteIniValue(ctx_, "fresh.ini", "S", "K", "V");
  EXPECT_EQ(ReadBytes(folder_ + "/fresh.ini"), "[S]\r\nK=V\r\n");
  struct stat st{};
  ASSERT_EQ(::stat((folder_ + "/fresh.ini").c_str(), &st), 0);
  // The mask drops the file-type bits; what remains must be read and write for the owner alone.
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  // The folder does not exist, so the write fails. The failure is reported in settings_write and
  // not thrown.
  WriteIniValue(ctx_, folder_ + "/missing/x.ini", "S", "K", "V");
  EXPECT_FALSE(ctx_.settings_write.ok);
  EXPECT_FALSE(ctx_.settings_write.message.empty());

  WriteIniValue(ctx_, "test.ini", "S", "K", "V");  // a success clears the failure
  EXPECT_TRUE(ctx_.settings_write.ok);
}

TEST_F(IniTest, WriteIniValueLogsFourLinesAndHidesPasswords) {
  struct Case {
    const char* key;
    const char* value;
    const char* shown;
  };
  // The name of the key decides whether the value is hidden, whatever its case. Six characters
  // become four stars, so the log does not give away the length either.
  const Case cases[] = {
      {"Dsn", "Vuz", "Vuz"},
      {"OdbcPwd", "s3cret", "****"},
      {"SmtpPassword", "s3cret", "****"},
      {"passwd", "s3cret", "****"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    // A new stream for each row, so the comparison sees the text of a single call.
    std::ostringstream log;
    WriteIniValue(ctx_, "test.ini", "Odbc", c.key, c.value, &log);
    EXPECT_EQ(log.str(), std::string("File: test.ini\r\n   [Odbc]\r\n   ") + c.key + "=" + c.shown +
                             "\r\n   Returns: 1\r\n");
  }
  std::ostringstream log;
  // Reading splits at the first equals sign, so this line would come back as key Bad with value
  // Key=v. The write is refused, yet the log still gets its four lines, with 0 as the result.
  WriteIniValue(ctx_, "test.ini", "Odbc", "Bad=Key", "v", &log);
  EXPECT_EQ(log.str(), "File: test.ini\r\n   [Odbc]\r\n   Bad=Key=v\r\n   Returns: 0\r\n");
  EXPECT_FALSE(ctx_.settings_write.ok);
}

}  // namespace
}  // namespace quillmend::common
