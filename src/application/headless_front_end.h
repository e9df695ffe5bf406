// The headless front end, the default for unattended runs: commands come as
// options and as lines of standard input, the status, the heading and every
// box go to standard output one line each, and each box is answered with
// its default so that nothing waits for a person. No dialogs: Options and
// Preview are not offered.
#pragma once

#include <functional>
#include <iosfwd>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "application/front_end.h"
#include "application/quillmend.h"

namespace quillmend::application {

class RunServices;

struct HeadlessOptions {
  bool start = false;                // --start
  std::optional<DateTime> start_at;  // --start-at TIME
  std::optional<DateTime> stop_at;   // --stop-at TIME
  bool test_mode = false;            // --test-mode
  bool exit_when_idle = false;       // --exit-when-idle
  bool help = false;                 // --help
  // "WORKING n/m" lines come at most this often; the environment variable
  // QUILLMEND_PROGRESS_MS sets it (tests that act on each line give 0).
  std::int64_t progress_every_ms = 1000;
};

// The options of `args` (without the program name); nothing, and `error`
// set, for an unknown option or a time that is not one. `now` is the day a
// time without a date falls on.
std::optional<HeadlessOptions> ParseHeadlessOptions(const std::vector<std::string>& args, const DateTime& now,
                                                    std::string& error);

// The core's options for a run with `options`: an unattended run is one
// with --exit-when-idle or --start-at.
QuillmendOptions CoreOptions(const HeadlessOptions& options);

// A moment as the options and commands give it: "YYYY-MM-DD HH:MM[:SS]"
// (or with "T" between), or "HH:MM[:SS]" of the day of `now`.
std::optional<DateTime> ParseMoment(std::string_view text, const DateTime& now);

// What the options and commands say, for --help and the "help" command.
extern const char* const kHeadlessUsage;

class HeadlessFrontEnd : public FrontEnd {
 public:
  // Lines go to `out`; `clock` paces the progress lines. Requires: both
  // outlive the object.
  HeadlessFrontEnd(std::ostream& out, const Clock& clock, HeadlessOptions options);

  // The core the commands go to; call before the core runs.
  void Attach(Quillmend& app) { app_ = &app; }
  // One line of standard input. Any thread. Commands given before start-up
  // has ended wait for it, so that they meet live menus.
  void Line(std::string_view line);
  // Posts `command` (any thread), holding it until start-up has ended.
  void Submit(const Command& command);

  void SetStatus(std::string_view text, std::optional<StatusColour> colour) override;
  void ShowHeading(std::string_view rtf, std::string_view text) override;
  void EnableMenus(const MenuState&) override {}
  void MessageBox(std::string_view title, std::string_view text) override;
  bool AskYesNo(std::string_view title, std::string_view text, bool default_yes) override;
  std::optional<std::string> InputBox(std::string_view title, std::string_view prompt,
                                      std::string_view default_text) override;
  std::optional<std::string> PickFile(const FilePick& ask) override;
  std::optional<std::string> PickFolder(std::string_view title, std::string_view folder) override;
  void OpenStartLater(const DateTime& now) override;
  void Report(std::string_view text) override;
  void QueuesIdle() override;
  void Ready() override;
  // Runs `check` at every yield of the core, on its thread: the program
  // takes a pending SIGTERM or SIGINT there, so a signal that comes while
  // the core is busy is acted on at its next yield, however late the thread
  // that waits for signals gets to run.
  void OnYield(std::function<void()> check) { on_yield_ = std::move(check); }
  void Yielded() override;

 private:
  void Print(std::string_view kind, std::string_view text);

  std::ostream& out_;
  const Clock& clock_;
  HeadlessOptions options_;
  Quillmend* app_ = nullptr;
  std::mutex mutex_;  // guards out_, ready_ and pending_
  bool ready_ = false;
  std::vector<Command> pending_;
  std::int64_t last_progress_ms_ = -1;
  std::function<void()> on_yield_;
};

// The program with the headless front end on standard input and output:
// options from `argc`/`argv`, SIGTERM and SIGINT acting as Exit. Answers
// the exit status: 0 after a normal end, 1 after a fatal box, 2 for bad
// options.
int RunHeadlessProgram(int argc, char** argv, RunServices& services);

}  // namespace quillmend::application
