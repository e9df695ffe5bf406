/*
 * Builds the surroundings in which the application tests run Quillmend, and writes the request
 * files it takes in. Make points the settings folder at the scratch tree and hands the program the
 * fake front end, clock and run, whose hooks let a test act in the middle of a wait, a yield or a
 * step. What the program shows ends up in the front end's lists. Scratch changes environment
 * variables of the whole process, so its redirection holds from its construction until its
 * destructor puts the old values back.
 */
#include "app_test_support.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <sys/stat.h>
#include <unistd.h>

#include "application/password_scramble.h"
#include "common/component_error.h"
#include "marc/utf8_marc_record.h"
#include "platform/profile_file.h"
#include "support/scratch_folder.h"

namespace quillmend::application::testing {

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void WriteFile(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

// lstat does not follow links, so a symbolic link whose target is gone still counts as existing.
bool Exists(const std::string& path) {
  struct stat st{};
  return ::lstat(path.c_str(), &st) == 0;
}

// A folder that cannot be opened gives an empty list, not an exception. Entries come in no fixed
// order, so the sort is what lets tests compare whole lists.
std::vector<std::string> FilesIn(const std::string& folder) {
  std::vector<std::string> names;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

namespace {

std::string Env(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
}

// Env answers "" both for an unset variable and for an empty one, so a variable that was set but
// empty comes back unset.
void Restore(const char* name, const std::string& value) {
  if (value.empty()) {
    ::unsetenv(name);
  } else {
    ::setenv(name, value.c_str(), 1);
  }
}

}  // namespace

Scratch::Scratch() : old_state_home_(Env("XDG_STATE_HOME")), old_tmpdir_(Env("TMPDIR")) {
  std::string pattern = test_support::TempBase() + "/qm-app-XXXXXX";
  // mkdtemp writes the made name over the X's in this same buffer, so root_ is taken from it
  // afterwards, and before the first Folder call, which builds on root_.
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  root_ = pattern;
  ::setenv("XDG_STATE_HOME", (root_ + "/state").c_str(), 1);
  ::setenv("TMPDIR", Folder("tmp").c_str(), 1);
  ::chmod(Folder("settings").c_str(), 0700);
}

Scratch::~Scratch() {
  Restore("XDG_STATE_HOME", old_state_home_);
  Restore("TMPDIR", old_tmpdir_);
  // With an error code a failed removal is ignored; an exception leaving the destructor would end
  // the test program.
  std::error_code ec;
  std::filesystem::remove_all(root_, ec);
}

std::string Scratch::Folder(const std::string& relative) const {
  const std::string path = root_ + "/" + relative;
  std::filesystem::create_directories(path);
  return path.back() == '/' ? path : path + "/";
}

std::string Scratch::TempFolder() const { return Folder("tmp") + "quillmend-" + std::to_string(::getuid()) + "/"; }

void Scratch::WriteSettings(const std::string& text) const {
  WriteFile(SettingsFile(), text);
  ::chmod(SettingsFile().c_str(), 0600);
}

// The condition variable is not used: time jumps by the whole wait at once. The lock is released
// while the hook runs, so that the hook can post, and is taken again because the caller expects to
// hold it on return. The hook already sees the later time.
void FakeClock::WaitFor(std::condition_variable&, std::unique_lock<std::mutex>& lock, std::int64_t ms) {
  lock.unlock();
  ms_ += ms;
  if (++waits_ > wait_limit) throw std::runtime_error("the test clock waited too often: the program never ended");
  if (on_wait) on_wait();
  lock.lock();
}

// Now adds the elapsed seconds to start_, so they are taken off here, and TickCount stays as it
// was. After 90500 ms, setting 12:00:00 makes start_ 11:58:30, and Now answers 12:00:00.
void FakeClock::SetNow(DateTime t) { start_ = AddSeconds(t, -(ms_ / 1000)); }

namespace {

const char* ColourName(StatusColour c) {
  switch (c) {
    case StatusColour::kGreen:
      return "green";
    case StatusColour::kRed:
      return "red";
    case StatusColour::kYellow:
      return "yellow";
    default:
      return "plain";
  }
}

}  // namespace

void FakeFrontEnd::SetStatus(std::string_view text, std::optional<StatusColour> c) {
  if (c) colour = *c;
  statuses.emplace_back(text);
  log.push_back("status " + std::string(text) + (c ? std::string(" ") + ColourName(*c) : ""));
}

void FakeFrontEnd::ShowHeading(std::string_view rtf, std::string_view text) {
  heading_rtf = rtf;
  heading_text = text;
  log.push_back("heading " + std::string(text));
}

void FakeFrontEnd::EnableMenus(const MenuState& m) { menus = m; }

void FakeFrontEnd::MessageBox(std::string_view, std::string_view text) {
  boxes.emplace_back(text);
  log.push_back("box " + std::string(text));
}

bool FakeFrontEnd::AskYesNo(std::string_view, std::string_view text, bool default_yes) {
  boxes.emplace_back(text);
  return default_yes;
}

void FakeFrontEnd::OpenStartLater(const DateTime&) { log.push_back("later-dialog"); }

void FakeFrontEnd::Report(std::string_view text) {
  reports.emplace_back(text);
  log.push_back("report " + std::string(text));
}

void FakeFrontEnd::Yielded() {
  ++yields;
  if (on_yield) on_yield(yields);
}

void FakeFrontEnd::QueuesIdle() {
  log.push_back("idle");
  if (on_idle) on_idle();
}

void FakeFrontEnd::Ready() {
  if (on_ready) on_ready();
}

bool FakeFrontEnd::Logged(std::string_view prefix) const {
  return std::any_of(log.begin(), log.end(), [&](const std::string& l) { return l.starts_with(prefix); });
}

// The state is read after the hook, so states_seen shows what the hook brought about. A failing
// request throws after all its steps and still counts in worked and steps_done.
void ScriptedRun::PerformCorrection(Quillmend& app) {
  worked.push_back(app.Request());
  worked_paths.push_back(app.RequestPath());
  const int request = static_cast<int>(worked.size());
  for (int step = 1; step <= steps; ++step) {
    if (at_step) at_step(app, request, step);
    states_seen.push_back(app.RunState());
    app.CheckStopTimeAndPause();
    app.Yield();
    ++steps_done;
  }
  if (request == fail_request) throw ComponentError(91, "Quillmend", "Object variable not set");
}

void ScriptedRun::WriteSessionSummary(Quillmend&, bool final) {
  ++session_summaries;
  if (final) ++final_session_summaries;
}

CorrectionRequest SampleRequest(std::string_view old_heading, std::string_view new_heading) {
  CorrectionRequest r;
  r.ActionType = 1;
  r.Initials = "ab";
  r.CharacterSet = "U";
  r.AuthorityDescCatCode = "c";
  r.AuthoritySeriesCode = "n";
  r.OldAuthoritySubjectSystemCode = "a";
  r.OldTag = r.NewTag = "650";
  r.OldIndicators = r.NewIndicators = " 0";
  // The literal is split because a hex escape takes in every hex digit that follows, and the a
  // would become part of the number.
  r.OldField = "\x1F" "a" + std::string(old_heading);
  r.NewField = "\x1F" "a" + std::string(new_heading);
  return r;
}

void WriteRequest(const std::string& path, CorrectionRequest request) {
  marc::Utf8MarcRecordClass record;
  PasswordScrambler scrambler;
  const std::string refused = WriteCorrectionRequest(path, record, scrambler, request);
  if (!refused.empty()) throw std::runtime_error(refused);
}

void SetKey(const std::string& path, std::string_view section, std::string_view key, std::string_view value) {
  const platform::ProfileResult r = platform::WriteProfileString(path, section, key, value);
  if (!r.ok) throw std::runtime_error(r.message);
}

namespace {
// An empty entry in the queue is a cancel at that turn; a used-up queue cancels from then on.
std::optional<std::string> NextAnswer(std::vector<std::optional<std::string>>& answers) {
  if (answers.empty()) return std::nullopt;
  std::optional<std::string> answer = std::move(answers.front());
  answers.erase(answers.begin());
  return answer;
}
}  // namespace

std::optional<std::string> FakeFrontEnd::InputBox(std::string_view title, std::string_view, std::string_view) {
  log.push_back("input " + std::string(title));
  return NextAnswer(input_answers);
}

std::optional<std::string> FakeFrontEnd::PickFile(const FilePick& ask) {
  log.push_back("pick " + ask.title + "|" + ask.folder + "|" + ask.filter);
  return NextAnswer(pick_answers);
}

// A second call builds the new program before the old one is destroyed; references to the old one
// are then no longer valid.
Quillmend& ProgramUnderTest::Make(QuillmendOptions options) {
  options.settings_folder = scratch.SettingsFolder();
  app = std::make_unique<Quillmend>(ui, clock, run, options);
  return *app;
}

int ProgramUnderTest::RunProgram() {
  if (!app) Make();
  return app->Run();
}

}  // namespace quillmend::application::testing
