// The headless front end: its options and commands, a whole run in test
// mode with an injected correction run, and the program itself on its
// standard input and output.
#include "application/headless_front_end.h"

#include <csignal>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <poll.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "app_test_support.h"
#include "cataloguing_rows.h"
#include "platform/profile_file.h"

// POSIX leaves the declaration of environ to the program. Spawn reads it to hand this process's
// environment on to the child.
extern char** environ;

namespace quillmend::application {
namespace {

using testing::Exists;
using testing::FilesIn;
using testing::ReadFile;

// A fixed present for the parser, so that a time given without a date has one known answer.
constexpr DateTime kNow{2024, 5, 6, 9, 0, 0};

// The newline is dropped from each line, and a last line without one still counts. Text that ends
// in a newline gives no empty line after it.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Compares whole lines, so a longer line that merely contains the text does not count. The
// EXPECT_FALSE checks below mean just that one line.
bool Has(const std::vector<std::string>& lines, std::string_view line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

TEST(HeadlessOptions, AreReadAndCheckedTogether) {
  struct Case {
    std::vector<std::string> args;
    bool ok;
  } const cases[] = {
      {{}, true},
      {{"--start", "--exit-when-idle", "--test-mode"}, true},
      {{"--start-at", "2024-05-07 22:00"}, true},
      {{"--start-at=22:00", "--stop-at=2024-05-08T06:30:00"}, true},
      {{"--start", "--stop-at", "23:00"}, true},
      {{"--stop-at", "23:00"}, false},
      {{"--start", "--start-at", "23:00"}, false},
      {{"--start-at", "24:00"}, false},
      {{"--start-at", "2024-02-30 10:00"}, false},
      {{"--start-at"}, false},
      {{"--interval", "5"}, false},
  };
  for (const Case& c : cases) {
    std::string joined;
    for (const std::string& a : c.args) joined += a + " ";
    SCOPED_TRACE(joined);
    std::string error;
    const std::optional<HeadlessOptions> o = ParseHeadlessOptions(c.args, kNow, error);
    EXPECT_EQ(o.has_value(), c.ok) << error;
    // The error text and the result are opposites: a refused command line must say why, and an
    // accepted one must leave the text empty.
    EXPECT_EQ(error.empty(), c.ok);
  }
  std::string error;
  // Dereferenced without a check because the table above has already had these same arguments
  // accepted.
  const HeadlessOptions o = *ParseHeadlessOptions({"--start-at=22:00", "--stop-at=2024-05-08T06:30:00"}, kNow, error);
  // 22:00 has no date and takes that of kNow, 6 May, since it is still ahead of 09:00. The stop
  // time brings its own date and keeps it.
  EXPECT_EQ(*o.start_at, (DateTime{2024, 5, 6, 22, 0, 0}));
  EXPECT_EQ(*o.stop_at, (DateTime{2024, 5, 8, 6, 30, 0}));
}

// Nobody answers an unattended run: a start that can never poll ends it
// after its box, with status 1.
TEST(HeadlessUnattended, AStartWithNoSelectedQueueEndsWithStatus1) {
  const std::vector<std::string> cases[] = {
      {"--start", "--exit-when-idle"},
      {"--start-at", "09:30", "--exit-when-idle"},
      {"--start-at", "09:30"},
  };
  for (const std::vector<std::string>& args : cases) {
    SCOPED_TRACE(::testing::PrintToString(args));
    testing::ProgramUnderTest p;
    p.clock.wait_limit = 200;
    // The path has no # before it, so the queue is defined but not selected. That is enough to
    // bring up the box, although the folder exists.
    p.scratch.WriteSettings("[General]\r\nCorrectionPath=" + p.scratch.Folder("q/approved") + "\r\nInterval=1\r\n");
    std::string error;
    // Parsed against the test clock, the one the program will run by, so that 09:30 means the same
    // moment to both.
    const std::optional<HeadlessOptions> options = ParseHeadlessOptions(args, p.clock.Now(), error);
    ASSERT_TRUE(options) << error;
    std::ostringstream out;
    HeadlessFrontEnd ui(out, p.clock, *options);
    QuillmendOptions core = CoreOptions(*options);
    core.settings_folder = p.scratch.SettingsFolder();
    // The program needs the front end when it is built and the front end needs the program to pass
    // commands to. The front end is therefore made first and attached afterwards, before Run.
    Quillmend app(ui, p.clock, p.run, core);
    ui.Attach(app);
    EXPECT_EQ(app.Run(), 1);
    EXPECT_TRUE(Has(Lines(out.str()),
                    "BOX [Quillmend] You must define and select at least one 'approved' queue on the Options panel"))
        << out.str();
  }
}

// A settings folder the program will not read is said with its reason,
// before the box that no queue is set.
TEST(HeadlessUnattended, ASettingsFolderItWillNotReadIsSaidWithItsReason) {
  testing::ProgramUnderTest p;
  p.clock.wait_limit = 200;
  // This queue is selected, with the #. The box expected below can then appear only because the
  // setting was not read, not because the queue was left unselected.
  p.scratch.WriteSettings("[General]\r\nCorrectionPath=#" + p.scratch.Folder("q/approved") + "\r\nInterval=1\r\n");
  const std::string folder = p.scratch.SettingsFolder();
  // Lets every user write to the folder, the condition the note reports. The mode is put back
  // after the run.
  ASSERT_EQ(::chmod(folder.c_str(), 0777), 0);
  std::string error;
  const std::optional<HeadlessOptions> options = ParseHeadlessOptions({"--start", "--exit-when-idle"}, p.clock.Now(), error);
  ASSERT_TRUE(options) << error;
  std::ostringstream out;
  HeadlessFrontEnd ui(out, p.clock, *options);
  QuillmendOptions core = CoreOptions(*options);
  core.settings_folder = folder;
  Quillmend app(ui, p.clock, p.run, core);
  ui.Attach(app);
  EXPECT_EQ(app.Run(), 1);
  ::chmod(folder.c_str(), 0700);
  const std::vector<std::string> lines = Lines(out.str());
  // The note gives the folder without its closing slash, so the expected text is cut the same way.
  // The size test in the loop keeps a bare / from becoming empty.
  std::string stripped = folder;
  while (stripped.size() > 1 && stripped.back() == '/') stripped.pop_back();
  EXPECT_TRUE(Has(lines, "NOTE Settings folder " + stripped +
                             " may be written by other users; no setting of Quillmend.INI is read there, and none is "
                             "saved"))
      << out.str();
  EXPECT_TRUE(Has(lines, "BOX [Quillmend] You must define and select at least one 'approved' queue on the Options panel"))
      << out.str();
}

// A whole run in test mode, as an overnight run would go, with a run that
// yields a few times and an "exit" typed while it works.
class HeadlessRun : public ::testing::Test {
 protected:
  // The archive folder is named but production mode is not asked for, so a run works in test mode
  // unless a test changes the settings file first.
  void SetUp() override {
    queue_ = p_.scratch.Folder("q/approved");
    archive_ = p_.scratch.Folder("archive");
    p_.scratch.WriteSettings("[General]\r\nInterval=1\r\nCorrectionPath=#" + queue_ +
                             "\r\n[LogFiles]\r\nFolderForArchives=" + archive_ + "\r\n");
    testing::WriteRequest(queue_ + "a.cor",
                          testing::SampleRequest("Old heading", "New heading\x1Fx" "History"));
  }
  // Builds the front end and program, runs to the end and returns the printed lines, leaving the
  // exit status in status_. The front end and the step callback live on this call's stack, so ui_
  // and at_step must not be used after it returns.
  std::vector<std::string> RunWith(HeadlessOptions options, int exit_at_step) {
    HeadlessFrontEnd ui(out_, p_.clock, options);
    QuillmendOptions core;
    core.settings_folder = p_.scratch.SettingsFolder();
    core.test_mode = options.test_mode;
    Quillmend app(ui, p_.clock, p_.run, core);
    ui.Attach(app);
    ui_ = &ui;
    p_.run.steps = 3;
    // Exit is typed before the step's status is set, so the status of that step still reaches the
    // front end. Each step then moves the clock on by 400, less than the second that progress
    // lines are held to.
    p_.run.at_step = [&](Quillmend& a, int, int step) {
      if (step == exit_at_step) ui.Line("exit");
      a.Ui().SetStatus("WORKING " + std::to_string(step) + "/3", std::nullopt);
      p_.clock.Advance(400);
    };
    ui.Line("start");  // before start-up has ended: held until then
    status_ = app.Run();
    return Lines(out_.str());
  }

  testing::ProgramUnderTest p_;
  std::ostringstream out_;
  HeadlessFrontEnd* ui_ = nullptr;  // while RunWith runs
  std::string queue_, archive_;
  int status_ = -1;
};

TEST_F(HeadlessRun, TakesARequestInShowsItsHeadingArchivesItAndWritesItBackOnExit) {
  HeadlessOptions options;
  options.test_mode = true;
  const std::vector<std::string> lines = RunWith(options, 2);
  EXPECT_EQ(status_, 0);
  EXPECT_TRUE(Has(lines, "STATUS WAITING TO START")) << out_.str();
  // The delimiter octet 0x1F of the request is shown as |, with a blank after the subfield code.
  EXPECT_TRUE(Has(lines, "HEADING |a New heading |x History")) << out_.str();
  EXPECT_TRUE(Has(lines, "STATUS STARTING"));
  EXPECT_TRUE(Has(lines, "STATUS WORKING 1/3"));
  // Step 2 does set this status, but only 400 after step 1, so it is swallowed rather than
  // printed.
  EXPECT_FALSE(Has(lines, "STATUS WORKING 2/3")) << "progress at most once a second";
  EXPECT_EQ(FilesIn(archive_), std::vector<std::string>{"a.cor"});
  // Test mode works a copy; Exit in the middle puts that copy back whole.
  const std::string copy = p_.scratch.TempFolder() + "a.cor";
  EXPECT_EQ(platform::FindProfileValue(ReadFile(copy), "Signature", "Closed").value_or(""), "True");
  EXPECT_FALSE(Exists(copy + ".inprogress"));
  EXPECT_EQ(FilesIn(queue_), std::vector<std::string>{"a.cor"});
  // Exit came during step 2, so step 1 is the only one that was completed.
  EXPECT_EQ(p_.run.steps_done, 1);
}

TEST_F(HeadlessRun, BoxesAreLoggedAndAnsweredWithTheirDefault) {
  // Production mode, which this run may not start.
  testing::SetKey(p_.scratch.SettingsFile(), "LogFiles", "WriteChangedRecordsToVuzoder", "TRUE");
  p_.run.built = false;
  // The run is not built and so no step can type the exit; the third wait of the clock does it
  // instead. The callback reads ui_ when it is called, by which time RunWith has set it.
  p_.clock.on_wait = [&] {
    if (p_.clock.Waits() == 3) ui_->Line("exit");
  };
  const std::vector<std::string> lines = RunWith({}, 0);
  EXPECT_EQ(status_, 0);
  EXPECT_TRUE(Has(lines, "BOX [Quillmend] The correction run is not built yet")) << out_.str();
  EXPECT_EQ(FilesIn(queue_), std::vector<std::string>{"a.cor"});

  // A second front end that is attached to no program: questions are answered and bad commands
  // refused without one.
  std::ostringstream out;
  HeadlessFrontEnd ui(out, p_.clock, {});
  // The line break in the question is printed as a blank, so that one question stays one line of
  // output.
  EXPECT_TRUE(ui.AskYesNo("Vuzoder problem", "Step: VNM 4\nWant to see the full message?", true));
  // An empty default counts as no answer, not as an empty text, and the caller can tell the two
  // apart.
  EXPECT_FALSE(ui.InputBox("Reason", "Why not OK?", "").has_value());
  ui.Line("bogus");
  ui.Line("later tomorrow");
  EXPECT_EQ(Lines(out.str()),
            (std::vector<std::string>{"ASK [Vuzoder problem] Step: VNM 4 Want to see the full message? -> Yes",
                                      "ASK [Reason] Why not OK? -> no answer",
                                      "ERROR unknown command: bogus (try help)",
                                      "ERROR later needs a start time and may have a stop time: later TIME [STOP]"}));
}

// --- The program itself ---

struct Spawned {
  pid_t pid = -1;
  int in = -1;   // its standard input
  int out = -1;  // its standard output
};

// Starts the program with two pipes as its standard input and output; its standard error stays
// that of the test. The caller must close both descriptors of the result and collect the pid with
// Wait.
Spawned Spawn(const std::vector<std::string>& args, const std::vector<std::string>& env) {
  int to_child[2], from_child[2];
  EXPECT_EQ(::pipe(to_child), 0);
  EXPECT_EQ(::pipe(from_child), 0);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, to_child[0], 0);
  posix_spawn_file_actions_adddup2(&actions, from_child[1], 1);
  // If the child kept the writing end of its own input, it would never see the end of input when
  // the test closes s.in.
  posix_spawn_file_actions_addclose(&actions, to_child[1]);
  posix_spawn_file_actions_addclose(&actions, from_child[0]);
  std::vector<std::string> all = {QM_QUILLMEND_EXE};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv, envp;
  // The pointers go into the strings themselves, so each list of strings is complete before its
  // pointers are taken. Adding a string later could move the others.
  for (std::string& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  // The test's settings stand before the inherited ones, so a lookup that stops at the first match
  // finds them even if the variable is also set outside.
  std::vector<std::string> environment = env;
  for (char** e = environ; *e != nullptr; ++e) environment.emplace_back(*e);
  for (std::string& e : environment) envp.push_back(e.data());
  envp.push_back(nullptr);
  Spawned s;
  EXPECT_EQ(posix_spawn(&s.pid, QM_QUILLMEND_EXE, &actions, nullptr, argv.data(), envp.data()), 0);
  posix_spawn_file_actions_destroy(&actions);
  ::close(to_child[0]);
  ::close(from_child[1]);
  // The child's two ends are closed in this process by now. Without that, reading s.out would not
  // come to an end when the child does.
  s.in = to_child[1];
  s.out = from_child[0];
  return s;
}

// Output until `line` has been read (or the end); gives up after 120 s
// without output, which only a hung program takes, even under the
// sanitizers on a busy machine.
std::string ReadUntil(int fd, std::string_view line) {
  std::string text;
  char buffer[4096];
  // Counts the polls of 100 ms that brought nothing over the whole call: 1200 of them make the 120
  // s.
  for (int waited = 0; waited < 1200;) {
    // The newline is part of the search, so a line that has only half arrived does not count. An
    // empty line asks for everything up to the end of the output.
    if (!line.empty() && text.find(std::string(line) + "\n") != std::string::npos) break;
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, 100) == 0) {
      ++waited;
      continue;
    }
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    // Zero is the end of the output and a negative number an error; both return what has been read
    // so far.
    if (n <= 0) break;
    text.append(buffer, static_cast<std::size_t>(n));
  }
  return text;
}

// Gives the exit status, or 128 plus the signal number as shells do. A program killed by SIGTERM,
// signal 15, would give 143 and so cannot be mistaken for the 0, 1 or 2 the tests expect.
int Wait(pid_t pid) {
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Uses the queue, archive and settings of HeadlessRun, but with the built executable in a process
// of its own, on the real clock.
class Program : public HeadlessRun {
 protected:
  // Points the program's configuration, state and temporary folders into the scratch tree, so that
  // it neither reads nor changes those of the user running the tests.
  std::vector<std::string> Env() const {
    return {"XDG_CONFIG_HOME=" + p_.scratch.Root() + "/config", "XDG_STATE_HOME=" + p_.scratch.Root() + "/state",
            "TMPDIR=" + p_.scratch.Folder("tmp")};
  }
  // Copies the settings file as it is at this moment, so call it after the last change to the
  // settings. The folder and file are closed to other users, because the program does not read
  // settings from a folder others may write to.
  void SettingsIntoConfig() {
    const std::string folder = p_.scratch.Folder("config/quillmend");
    ::chmod(folder.c_str(), 0700);
    std::string settings = ReadFile(p_.scratch.SettingsFile());
    // Replaces the ten characters of Interval=1. The text has to be in the file: if it were not
    // found, replace would throw.
    settings.replace(settings.find("Interval=1"), 10, "Interval=0");
    testing::WriteFile(folder + "Quillmend.INI", settings);
    ::chmod((folder + "Quillmend.INI").c_str(), 0600);
  }
};

TEST_F(Program, RunsUnattendedInTestModeUntilTheQueuesAreDone) {
  // A catalogue without records: the request finds nothing to change.
  ilsreader::testing::TestCatalogue* catalogue = ilsreader::testing::TestCatalogue::Get(ilsreader::testing::Engine::kSqlite);
  const batchcat::testing::CataloguingRows rows = batchcat::testing::AddCataloguingRows(*catalogue);
  const ilsreader::testing::EngineSetup& db = catalogue->Setup();
  // The stream is a temporary and is closed at the end of this statement, so the lines are in the
  // file before SettingsIntoConfig copies it.
  std::ofstream(p_.scratch.SettingsFile(), std::ios::binary | std::ios::app)
      << "[ODBC]\r\nDSN=" << db.reader_dsn << "\r\nUID=" << db.reader_uid << "\r\nPWD=" << db.reader_pwd
      << "\r\nTNP=" << db.prefix << "\r\n[Vuzoder]\r\nUID=" << rows.operator_id << "\r\n";
  SettingsIntoConfig();
  // Takes the catalogue rows out again when the test is left, also when a failed assertion leaves
  // it early.
  struct Remove {
    ilsreader::testing::TestCatalogue* c;
    ~Remove() { batchcat::testing::RemoveCataloguingRows(*c); }
  } remove{catalogue};
  Spawned s = Spawn({"--start", "--test-mode", "--exit-when-idle"}, Env());
  ::close(s.in);  // the end of input is no Exit
  // Reads to the end before waiting for the process. The other way round, a program with much to
  // say could block on a full pipe and never end.
  const std::string out = ReadUntil(s.out, "");
  EXPECT_EQ(Wait(s.pid), 0) << out;
  const std::vector<std::string> lines = Lines(out);
  EXPECT_TRUE(Has(lines, "STATUS IDLE")) << out;
  EXPECT_TRUE(Has(lines, "HEADING |a New heading |x History")) << out;
  EXPECT_EQ(FilesIn(archive_), std::vector<std::string>{"a.cor"});
  EXPECT_EQ(FilesIn(queue_), std::vector<std::string>{"a.cor"}) << "test mode leaves the queue";
  ::close(s.out);
}

TEST_F(Program, ASignalTheHeldCoreCannotTakeEndsTheProcessWithTheRequestKept) {
  ilsreader::testing::TestCatalogue* catalogue = ilsreader::testing::TestCatalogue::Get(ilsreader::testing::Engine::kSqlite);
  const batchcat::testing::CataloguingRows rows = batchcat::testing::AddCataloguingRows(*catalogue);
  const ilsreader::testing::EngineSetup& db = catalogue->Setup();
  const std::string reports = p_.scratch.Folder("reports");
  std::ofstream(p_.scratch.SettingsFile(), std::ios::binary | std::ios::app)
      << "[ODBC]\r\nDSN=" << db.reader_dsn << "\r\nUID=" << db.reader_uid << "\r\nPWD=" << db.reader_pwd
      << "\r\nTNP=" << db.prefix << "\r\n[Vuzoder]\r\nUID=" << rows.operator_id << "\r\n";
  testing::SetKey(p_.scratch.SettingsFile(), "LogFiles", "FolderForReports", reports);
  testing::SetKey(p_.scratch.SettingsFile(), "LogFiles", "WriteEachChangeRequest", "TRUE");
  SettingsIntoConfig();
  struct Remove {
    ilsreader::testing::TestCatalogue* c;
    ~Remove() { batchcat::testing::RemoveCataloguingRows(*c); }
  } remove{catalogue};
  // The change-request file is a FIFO no one reads: the core, writing the
  // entry of the request it has taken in, waits in its open for ever.
  ASSERT_EQ(::mkfifo((reports + "ChangeRequests.txt").c_str(), 0600), 0);
  Spawned s = Spawn({"--start", "--test-mode"}, Env());
  const std::string kept = p_.scratch.TempFolder() + "a.cor.inprogress";
  // Looks every 0.1 s for up to 120 s. The in-progress name shows that the request has been taken
  // in, and the signal must not be sent before that.
  for (int i = 0; i < 1200 && !Exists(kept); ++i) ::usleep(100'000);
  ASSERT_TRUE(Exists(kept));
  ::kill(s.pid, SIGTERM);
  const std::string out = ReadUntil(s.out, "");
  // Status 1 tells this forced end from an orderly one, which gives 0 in the next test.
  EXPECT_EQ(Wait(s.pid), 1) << out;
  // Both notes are looked for as one piece of text, so nothing may be printed between them.
  EXPECT_NE(out.find("NOTE SIGTERM: ending as Exit does\nNOTE SIGTERM: blocked; ending now; the request stays as " +
                     kept + "\n"),
            std::string::npos)
      << out;
  EXPECT_TRUE(Exists(kept)) << "the next start puts it back";
  ::close(s.in);
  ::close(s.out);
}

TEST_F(Program, EndsOnSigtermAndRefusesBadOptions) {
  SettingsIntoConfig();
  Spawned s = Spawn({}, Env());
  // The signal waits until the program has said it is idle, so that it meets a program that has
  // finished starting up.
  EXPECT_NE(ReadUntil(s.out, "STATUS IDLE").find("STATUS IDLE\n"), std::string::npos);
  ::kill(s.pid, SIGTERM);
  const std::string out = ReadUntil(s.out, "");
  EXPECT_EQ(Wait(s.pid), 0);
  EXPECT_NE(out.find("NOTE SIGTERM: ending as Exit does"), std::string::npos) << out;
  ::close(s.in);
  ::close(s.out);

  Spawned bad = Spawn({"--no-such-option"}, Env());
  ::close(bad.in);
  ReadUntil(bad.out, "");
  // Bad options have their own status, apart from the 1 of a run that could not go on.
  EXPECT_EQ(Wait(bad.pid), 2);
  ::close(bad.out);
}

}  // namespace
}  // namespace quillmend::application
