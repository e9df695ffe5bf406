/*
 * Checks how the program reads its settings file, writes it back and acts on what it holds. A test
 * that reads settings makes a ProgramUnderTest, puts text into its scratch file where it needs
 * any, and calls OptionsRead on the program that Make returns. A further Make and OptionsRead show
 * what an earlier OptionsWrite left on disk. Messages collect in p.ui.boxes and p.ui.reports, so
 * their counts tell whether a value was turned down silently. The last test takes cataloguing
 * locations from a database instead, once for each engine.
 */
#include "application/settings.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "app_test_support.h"
#include "application/password_scramble.h"
#include "application/quillmend.h"
#include "platform/profile_file.h"
#include "test_catalogue.h"

namespace quillmend::application {
namespace {

using testing::ProgramUnderTest;
using testing::ReadFile;

unsigned ModeOf(const std::string& path) {
  // Zeroed because the result of stat is not looked at: a path that is not there gives mode 0,
  // which equals none of the modes expected below.
  struct stat st{};
  ::stat(path.c_str(), &st);
  // The mask drops the file type bits, so folders and regular files compare alike, as 0700 or
  // 0600.
  return st.st_mode & 0777;
}

TEST(Settings, AMissingFileGivesTheDefaults) {
  ProgramUnderTest p;
  Quillmend& app = p.Make();
  app.OptionsRead();
  const Settings& s = app.Options();
  EXPECT_TRUE(s.QueueList.empty());
  EXPECT_EQ(s.General.Interval, 2);
  EXPECT_EQ(s.General.FontSize, 8);
  EXPECT_EQ(s.Validation.ValidationScheme, 2);
  EXPECT_EQ(s.SMTP.EmailType, 0);
  EXPECT_FALSE(app.ProductionMode());
  const std::string reports = p.scratch.Root() + "/state/quillmend/reports/";
  EXPECT_EQ(s.LogFiles.FolderForReports, reports);
  // Reading the options also makes the default reports folder, open to its owner alone.
  EXPECT_EQ(ModeOf(reports), 0700u);
  EXPECT_TRUE(p.ui.boxes.empty());
  EXPECT_FALSE(testing::Exists(p.scratch.SettingsFile())) << "reading creates no file";
}

TEST(Settings, ValuesAreReadAsTheirKeysSay) {
  ProgramUnderTest p;
  p.scratch.WriteSettings(
      "[General]\r\n"
      "CorrectionPath=#/q/subjects\r\n"
      "CorrectionPath2=\\q\\names\\\r\n"
      "CorrectionPath3=c:\\q\\old\\\r\n"
      "CorrectionPath4=#\\\\server\\q\r\n"
      "CorrectionPath5=#/q/last/\r\n"
      "CorrectionPath7=/q/after/a/gap\r\n"
      "FontSize=101\r\n"
      "Interval=\r\n"
      "[LogFiles]\r\n"
      "WriteChangedRecordsToVuzoder=yes\r\n"
      "FolderForReports=/var/reports\r\n"
      "FolderForArchives=\\srv\\archive\r\n"
      "[Validation]\r\n"
      "ValidationScheme=1.5\r\n"
      "[SMTP]\r\n"
      "EmailType=2\r\n");
  Quillmend& app = p.Make();
  app.OptionsRead();
  const Settings& s = app.Options();
  // A leading # sets the entry's flag, backslashes become slashes, and a missing final slash is
  // added. Keys 3 (a drive letter) and 4 (a server path) are left out without ending the list,
  // since key 5 is still taken. The absent key 6 does end it, so key 7 is not reached.
  const std::vector<QueueEntry> queues = {
      {"/q/subjects/", true}, {"/q/names/", false}, {"/q/last/", true}};
  EXPECT_EQ(s.QueueList, queues);
  ASSERT_EQ(p.ui.boxes.size(), 2u) << "one message per Windows path";
  EXPECT_NE(p.ui.boxes[0].find("CorrectionPath3"), std::string::npos);
  EXPECT_NE(p.ui.boxes[1].find("CorrectionPath4"), std::string::npos);
  // The file's 101 is not taken, and the size is the same 8 that a missing file gives.
  EXPECT_EQ(s.General.FontSize, 8);
  EXPECT_EQ(s.General.Interval, 0) << "an empty value is no default";
  EXPECT_TRUE(app.ProductionMode());
  EXPECT_EQ(s.LogFiles.FolderForReports, "/var/reports/");
  // One leading backslash is no Windows path: it is turned into a slash like the others and raises
  // no box.
  EXPECT_EQ(s.LogFiles.FolderForArchives, "/srv/archive/");
  EXPECT_EQ(s.Validation.ValidationScheme, 2) << "rounded half to even";
  // The file's 2 is not kept either, and no box tells of it: the two boxes counted above are both
  // about queue paths.
  EXPECT_EQ(s.SMTP.EmailType, 0);
}

TEST(Settings, NumbersAreHeldWithinTheirRange) {
  struct Case {
    std::string text;
    // Reading skips leading blanks and stops at the first character that is no part of a number,
    // so " 3x" gives 3 and "x" gives 0. Halves go to the even neighbour: 2.5 to 2, 3.5 to 4.
    // Values beyond 16 bits stop at the nearest limit instead of wrapping round.
    std::int16_t value;
  } const cases[] = {{"7", 7}, {" 3x", 3}, {"x", 0}, {"2.5", 2}, {"3.5", 4}, {"99999", 32767}, {"-99999", -32768}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(SettingNumber16(c.text), c.value);
  }
}

TEST(Settings, CaptionEquivalentsStopOnlyAtALineReadingNone) {
  ProgramUnderTest p;
  p.scratch.WriteSettings(
      "[CaptionEquivalents]\r\n"
      "1= v. // vol. \r\n"
      "2=NONE\r\n"
      "3=no.//number\r\n"
      "4=no pair here\r\n"
      "5=//empty old\r\n"
      "NONE\r\n"
      "6=pt.//part\r\n");
  Quillmend& app = p.Make();
  app.OptionsRead();
  // Blanks around both halves are trimmed. Entry 2 has NONE as its value, not as the whole line,
  // so it is passed over and entry 3 is still read. Entries 4 (no //) and 5 (nothing before the
  // //) are dropped. The bare NONE line ends the list, which is why entry 6 is missing.
  const std::vector<CaptionEquivalent> pairs = {{"v.", "vol."}, {"no.", "number"}};
  EXPECT_EQ(app.Options().CaptionEquivalentList, pairs);
}

TEST(Settings, PasswordsAreStoredScrambledInAPrivateFile) {
  ProgramUnderTest p;
  {
    Quillmend& app = p.Make();
    app.OptionsRead();
    Settings& s = app.Options();
    s.ODBC.PWD = "odbc secret";
    s.Vuzoder.PWD = "catpw";
    s.SMTP.SmtpPassword = "mailpw123456";
    s.QueueList = {{"/q/a/", true}};
    app.OptionsWrite();
    const std::string first = ReadFile(p.scratch.SettingsFile());
    // The mail password is looked for by its first six characters, so a value left plain only at
    // its start is found too.
    for (const char* secret : {"odbc secret", "catpw", "mailpw"}) EXPECT_EQ(first.find(secret), std::string::npos);
    EXPECT_EQ(ModeOf(p.scratch.SettingsFile()), 0600u);
    // No option changes between the two writes, yet the stored text must differ while still
    // reading back to the same passwords below.
    app.OptionsWrite();
    EXPECT_NE(ReadFile(p.scratch.SettingsFile()), first) << "each write scrambles afresh";
  }
  Quillmend& again = p.Make();
  again.OptionsRead();
  EXPECT_EQ(again.Options().ODBC.PWD, "odbc secret");
  EXPECT_EQ(again.Options().Vuzoder.PWD, "catpw");
  EXPECT_EQ(again.Options().SMTP.SmtpPassword, "mailpw123456");
  // A file with the mode OptionsWrite gave it, 0600, raises no warning.
  EXPECT_TRUE(p.ui.reports.empty());

  // A plain password typed into the file by hand still works, but a file
  // others can read is warned about.
  testing::SetKey(p.scratch.SettingsFile(), "Vuzoder", "PWD", "typed");
  ::chmod(p.scratch.SettingsFile().c_str(), 0644);
  // The file was edited behind the program's back, so a newly made one has to read it.
  Quillmend& typed = p.Make();
  typed.OptionsRead();
  EXPECT_EQ(typed.Options().Vuzoder.PWD, "typed");
  ASSERT_EQ(p.ui.reports.size(), 1u);
  EXPECT_NE(p.ui.reports[0].find("chmod 600"), std::string::npos);
  // The warning must not repeat the password it is about.
  EXPECT_EQ(p.ui.reports[0].find("typed"), std::string::npos);
}

TEST(Settings, TheQueueListIsWrittenAsItReadsBack) {
  ProgramUnderTest p;
  p.scratch.WriteSettings("[General]\r\nCorrectionPath=/q/a/\r\nCorrectionPath2=/q/b/\r\nCorrectionPath3=/q/c/\r\n");
  Quillmend& app = p.Make();
  app.OptionsRead();
  // One queue replaces three. Had the write left CorrectionPath2 or CorrectionPath3 in the file,
  // the next read would bring those queues back. The flag has to survive the round trip as well.
  app.Options().QueueList = {{"/q/b/", true}};
  app.OptionsWrite();
  Quillmend& again = p.Make();
  again.OptionsRead();
  EXPECT_EQ(again.Options().QueueList, (std::vector<QueueEntry>{{"/q/b/", true}}));

  // Once the queues have been copied for test mode, the list in the file
  // stays as it is.
  again.CopyQueuesToTemp();
  // The list is emptied in memory only. Were it written out, the third program would find no queue
  // instead of one.
  again.Options().QueueList.clear();
  again.OptionsWrite();
  Quillmend& third = p.Make();
  third.OptionsRead();
  EXPECT_EQ(third.Options().QueueList.size(), 1u);
}

TEST(Settings, TheDebugLogHasTheRunsNameAndNoPassword) {
  ProgramUnderTest p;
  const std::string reports = p.scratch.Folder("reports");
  PasswordScrambler scrambler;
  // The password goes in scrambled, so finding db-secret in the log or in a box would mean the
  // program had written out the value it unscrambled.
  p.scratch.WriteSettings("[General]\r\nDebug=TRUE\r\n[LogFiles]\r\nFolderForReports=" + reports +
                          "\r\n[ODBC]\r\nDSN=QmNoSuchSource\r\nUID=reader\r\nTNP=main.\r\nPWD=" +
                          scrambler.ScramblePassword("db-secret") + "\r\n");
  // Set before the run starts: the posted exit command is what brings RunProgram back out of its
  // waiting loop.
  p.ui.on_ready = [&] { p.Post(CommandKind::kExit); };
  EXPECT_EQ(p.RunProgram(), 0);
  const std::string log_name = "Debug." + p.app->StartupStamp() + ".txt";
  EXPECT_EQ(p.app->StartupStamp().size(), 16u);
  ASSERT_TRUE(testing::Exists(reports + log_name));
  const std::string log = ReadFile(reports + log_name);
  EXPECT_TRUE(log.starts_with("Entry into OptionsRead at ")) << log;
  EXPECT_NE(log.find("ODBC connection information: QmNoSuchSource:main.\r\n"), std::string::npos);
  EXPECT_NE(log.find("Timer enabled; entering waiting loop"), std::string::npos);
  EXPECT_EQ(log.find("db-secret"), std::string::npos);
  EXPECT_EQ(ModeOf(reports + log_name), 0600u);
  // Boxes are searched too, since a message about the connection could carry the password just as
  // the log could.
  for (const std::string& box : p.ui.boxes) EXPECT_EQ(box.find("db-secret"), std::string::npos);
}

// The driver manager reads its ini files once: they are made before any
// test of this binary makes a reader (and after its main has given the
// process its private folder).
class OdbcFiles : public ::testing::Environment {
 public:
  // Called for its effect alone; the folder it returns is not needed here.
  void SetUp() override { ilsreader::testing::TestCatalogue::Folder(); }
};
// The variable exists so that the registration runs during static initialisation, ahead of
// RUN_ALL_TESTS. GoogleTest owns the environment from then on and deletes it, so nothing here may.
const auto* const kOdbcFiles = ::testing::AddGlobalTestEnvironment(new OdbcFiles);

class CatalogingLocations : public ::testing::TestWithParam<ilsreader::testing::Engine> {};

TEST_P(CatalogingLocations, AreReadFromThePolicyTablesInTheirOrder) {
  ilsreader::testing::TestCatalogue* cat = ilsreader::testing::TestCatalogue::Get(GetParam());
  if (cat == nullptr) GTEST_SKIP() << "engine not available";
  const auto& setup = cat->Setup();
  const std::string t = setup.prefix;
  auto& l = cat->Loader();
  l.Execute("INSERT INTO " + t + "LOCATION VALUES (21, 'CAT', 'Cataloguing', 'Cataloguing Dept', 'C', 'N')");
  l.Execute("INSERT INTO " + t + "LOCATION VALUES (22, 'BIN', 'Bindery', '', 'B', 'N')");
  // Location 23 has a policy row but no LOCATION row, and 24 is marked N. The list must keep the
  // first and leave out the second, which makes three entries.
  for (const char* row : {"(21, 'Y')", "(22, 'Y')", "(23, 'Y')", "(24, 'N')"})
    l.Execute("INSERT INTO " + t + "CAT_POLICY_LOCS VALUES " + std::string(row));

  ProgramUnderTest p;
  Quillmend& app = p.Make();
  app.Options().Vuzoder.CatalogingLocation = 22;
  app.LoadCatalogingLocations(setup.reader_dsn, setup.prefix, setup.reader_uid, setup.reader_pwd);
  const auto& list = app.Options().CatalogingLocationList;
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list[0].LocationId, 21);
  EXPECT_EQ(list[0].LocationCode, "CAT");
  EXPECT_EQ(list[0].LocationDisplayName, "Cataloguing Dept");
  EXPECT_EQ(list[1].LocationDisplayName, "Bindery") << "an empty display name shows the name";
  EXPECT_EQ(list[2].LocationId, 23);
  EXPECT_EQ(list[2].LocationDisplayName, "") << "an id without a location row";
  Quillmend::LocationChoices combo = app.FillCatalogingLocationCombo();
  EXPECT_EQ(combo.items, (std::vector<std::string>{"Cataloguing Dept", "Bindery", ""}));
  EXPECT_EQ(combo.selected, 1);
  // An id that is not in the list selects the first item, whereas 22 above selected index 1.
  app.Options().Vuzoder.CatalogingLocation = 99;
  EXPECT_EQ(app.FillCatalogingLocationCombo().selected, 0);
  EXPECT_EQ(app.CatalogingLocationFor(2), 23);

  // With an empty password the list from the first load is cleared, not kept, and no box is shown.
  // An index into the empty list then gives location 0.
  app.LoadCatalogingLocations(setup.reader_dsn, setup.prefix, setup.reader_uid, "");
  EXPECT_TRUE(app.Options().CatalogingLocationList.empty());
  EXPECT_EQ(app.CatalogingLocationFor(0), 0);
  EXPECT_TRUE(p.ui.boxes.empty());

  // A source that cannot be reached also leaves the list empty, but this time the user is told, in
  // one box.
  app.LoadCatalogingLocations(ilsreader::testing::TestCatalogue::MissingDsn(), setup.prefix, "u", "p");
  EXPECT_TRUE(app.Options().CatalogingLocationList.empty());
  ASSERT_EQ(p.ui.boxes.size(), 1u);
  EXPECT_TRUE(p.ui.boxes[0].starts_with("The cataloguing locations could not be read: "));
}

INSTANTIATE_TEST_SUITE_P(Engines, CatalogingLocations,
                         ::testing::Values(ilsreader::testing::Engine::kSqlite, ilsreader::testing::Engine::kPostgres),
                         [](const auto& info) { return ilsreader::testing::EngineName(info.param); });

}  // namespace
}  // namespace quillmend::application
