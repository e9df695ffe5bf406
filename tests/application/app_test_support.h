// What the application's tests share: a scratch folder tree that stands in
// for the user's folders, a clock whose waits move it on at once, a front
// end that records what the core shows and asks, a correction run that
// yields a given number of times, and request files made by the program's
// own writer.
#pragma once

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "application/clock.h"
#include "application/correction_request.h"
#include "application/front_end.h"
#include "application/quillmend.h"
#include "application/run_services.h"

namespace quillmend::application::testing {

std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::string& text);
bool Exists(const std::string& path);
// Names in `folder`, sorted; hidden ones too.
std::vector<std::string> FilesIn(const std::string& folder);

// A fresh folder tree: settings/ (the settings folder), state/ (as
// XDG_STATE_HOME) and tmp/ (as TMPDIR), and any folder asked for. Removed,
// and the two variables set back, when it goes.
class Scratch {
 public:
  Scratch();
  ~Scratch();
  Scratch(const Scratch&) = delete;
  Scratch& operator=(const Scratch&) = delete;
  const std::string& Root() const { return root_; }
  // root/`relative`/, created, with a final "/".
  std::string Folder(const std::string& relative) const;
  std::string SettingsFolder() const { return Folder("settings"); }
  std::string SettingsFile() const { return SettingsFolder() + kSettingsFile; }
  // The program's private temporary folder under this tree's TMPDIR.
  std::string TempFolder() const;
  // Writes Quillmend.INI (mode 0600) from `text`.
  void WriteSettings(const std::string& text) const;

 private:
  std::string root_;
  std::string old_state_home_, old_tmpdir_;
};

class FakeClock : public Clock {
 public:
  explicit FakeClock(DateTime start = {2024, 5, 6, 9, 0, 0}) : start_(start) {}
  DateTime Now() const override { return AddSeconds(start_, ms_ / 1000); }
  std::int64_t TickCount() const override { return ms_; }
  void WaitFor(std::condition_variable& cv, std::unique_lock<std::mutex>& lock, std::int64_t ms) override;
  void Advance(std::int64_t ms) { ms_ += ms; }
  void SetNow(DateTime t);
  int Waits() const { return waits_; }
  // Called after each wait, with the lock released (it may post).
  std::function<void()> on_wait;
  // A test whose program never ends fails instead of hanging.
  int wait_limit = 20000;

 private:
  DateTime start_;
  std::int64_t ms_ = 0;
  int waits_ = 0;
};

class FakeFrontEnd : public FrontEnd {
 public:
  void SetStatus(std::string_view text, std::optional<StatusColour> colour) override;
  void ShowHeading(std::string_view rtf, std::string_view text) override;
  void EnableMenus(const MenuState& menus) override;
  void MessageBox(std::string_view title, std::string_view text) override;
  bool AskYesNo(std::string_view title, std::string_view text, bool default_yes) override;
  std::optional<std::string> InputBox(std::string_view title, std::string_view, std::string_view) override;
  std::optional<std::string> PickFile(const FilePick& ask) override;
  std::optional<std::string> PickFolder(std::string_view, std::string_view) override { return {}; }
  void OpenStartLater(const DateTime& now) override;
  void Report(std::string_view text) override;
  void Yielded() override;
  void QueuesIdle() override;
  void Ready() override;

  // Everything shown, one line each: "status TEXT [colour]", "heading TEXT",
  // "box TEXT", "report TEXT", "later-dialog", "idle".
  std::vector<std::string> log;
  std::vector<std::string> statuses;  // status texts only
  std::vector<std::string> boxes;
  std::vector<std::string> reports;
  std::string heading_rtf, heading_text;
  MenuState menus;
  StatusColour colour = StatusColour::kPlain;
  int yields = 0;
  std::function<void(int)> on_yield;
  std::function<void()> on_ready, on_idle;
  // The answers of the input boxes and file pickers, in turn; nothing (a
  // cancel) once they are used up. What they were asked is logged as
  // "input TITLE" and "pick TITLE|FOLDER|FILTER".
  std::vector<std::optional<std::string>> input_answers, pick_answers;

  bool Logged(std::string_view prefix) const;
};

// A correction run that yields `steps` times per request, calling
// `at_step` before each, and records what it was given.
class ScriptedRun : public RunServices {
 public:
  bool CorrectionRunBuilt() const override { return built; }
  void PerformCorrection(Quillmend& app) override;
  void WriteSessionSummary(Quillmend& app, bool final) override;
  void WriteFinalSummary(Quillmend&) override { ++final_summaries; }
  void SendNotice(Quillmend&) override {}
  void ConnectWriterFirst(Quillmend&) override {}
  void StoppedAtStopTime(Quillmend&) override {}
  void SyncReports(Quillmend&, std::set<std::string>&) override {}
  void ShowOptions(Quillmend&) override { ++options_shown; }
  void Preview(Quillmend&) override {}

  bool built = true;
  int steps = 0;
  // request (1-based, in the order taken), step (1-based)
  std::function<void(Quillmend&, int, int)> at_step;
  // Thrown by the request of that number after its steps (0: none).
  int fail_request = 0;
  std::vector<CorrectionRequest> worked;
  std::vector<std::string> worked_paths;
  std::vector<State> states_seen;  // RunState at each step
  int steps_done = 0;
  int session_summaries = 0, final_session_summaries = 0, final_summaries = 0, options_shown = 0;
};

// A request the tests take in: action type 1, 650 "Old heading" into
// "New heading", in UTF-8.
CorrectionRequest SampleRequest(std::string_view old_heading = "Old heading",
                                std::string_view new_heading = "New heading");
// Writes `request` to `path` with the program's own writer.
void WriteRequest(const std::string& path, CorrectionRequest request = SampleRequest());
// Sets one key of a request or settings file.
void SetKey(const std::string& path, std::string_view section, std::string_view key, std::string_view value);

// The pieces of a program under test, made on the scratch tree.
struct ProgramUnderTest {
  Scratch scratch;
  FakeClock clock;
  FakeFrontEnd ui;
  ScriptedRun run;
  std::unique_ptr<Quillmend> app;

  Quillmend& Make(QuillmendOptions options = {});
  // Make (when not made) and Run; the exit status.
  int RunProgram();
  void Post(CommandKind kind) { app->Post(Command{kind}); }
};

}  // namespace quillmend::application::testing
