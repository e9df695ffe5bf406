// The batch application's core: the main window's logic (run states, the
// polling timer, the menus), the settings, request intake from the queue
// folders and the request in hand. It knows no window system: it talks to
// a FrontEnd, reads a Clock, and hands the correction run, the summaries
// and the dialogs to RunServices.
//
// Threads: Run() carries the core on one thread. Front ends post commands
// from any thread (Post); they are carried out only where the core yields
// (Yield, called by every long loop, and the waits between timer ticks),
// which is where a click could act in the program's single-threaded past.
//
// Ending: ShutDown and the fatal boxes end the program from wherever they
// are by throwing ProgramEnd, which unwinds to Run(). It is no error:
// nothing on the way catches it (never catch (...) in code that yields),
// and code that yields keeps its state in objects that clean up.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "application/clock.h"
#include "application/correction_request.h"
#include "application/debug_log.h"
#include "application/front_end.h"
#include "application/password_scramble.h"
#include "application/report_files.h"
#include "application/run_services.h"
#include "application/settings.h"
#include "application/start_later_form.h"
#include "common/context.h"

namespace quillmend::ilsreader {
class QuorleClass7;
}
namespace quillmend::marc {
class Utf8MarcRecordClass;
}
namespace quillmend::correction {
class MarcCorrClassUtf8;
}

namespace quillmend::application {

// The run states of the main window.
enum class State : std::int16_t {
  kEnding = 0,
  kIdle = 1,
  kActive = 2,  // polling
  kPaused = 3,
  kWorking = 4,
  kWaitingToStart = 5,
};

// The sizes of the main window's boxes for a window of `height` x `width`
// twips; the window is never smaller than 4470 x 2085.
struct WindowLayout {
  std::int32_t height = 0, width = 0;
  std::int32_t heading_width = 0, heading_height = 0;
  std::int32_t status_width = 0;
};
WindowLayout LayoutWindow(std::int32_t height, std::int32_t width);

enum class CommandKind {
  kStart,           // the Start item
  kLaterItem,       // a click of the Later item, whatever its caption says
  kLater,           // the Later item while it reads "&Later ...", then the
                    // dialog's OK with `schedule` at once (a front end
                    // without dialogs)
  kPause,           // the Later item, only while it reads "&Pause"
  kResume,          // the Later item, only while it reads "&Resume"
  kApplyStartLater, // the start-later dialog's OK with `schedule`
  kExit,
  kSummarize,
  kOptions,
  kPreview,
  kWindowPlace,     // the window was moved or resized to `place`
  kCall,            // `call` run on the core's thread (a dialog's button)
};

struct Command {
  CommandKind kind = CommandKind::kExit;
  StartLaterChoice schedule{};
  WindowPlace place{};
  std::function<void()> call{};
};

// Unwinds to Quillmend::Run when the program ends; `status` is the exit
// status (0 after a normal end, 1 after a fatal box).
struct ProgramEnd {
  int status = 0;
};

struct QuillmendOptions {
  std::string settings_folder;  // "" for the default settings folder
  bool test_mode = false;       // test mode for this run, whatever the settings say
  // Nobody is there to answer: a start refused (no selected queue, or the
  // run cannot start) ends the program with status 1 after its box.
  bool unattended = false;
};

// Counters of the run. Totals run from start-up to the end; the others
// belong to the request in hand.
struct RunCounters {
  std::int32_t RequestsReceived = 0;
  std::int32_t RequestsAccepted = 0;
  std::int64_t MillisecondsAtWork = 0;
  std::int32_t RecordsInspected = 0;
  std::int32_t TotalRecordsChanged = 0;
  std::int32_t ValidationOnlyChanges = 0;
  std::int32_t FieldsChanged = 0;
  std::int32_t UpdateErrors = 0;
  std::int32_t CandidatesGathered = 0;
  std::int32_t CandidatesExamined = 0;
  std::int32_t RecordsRetrieved = 0;
  std::int32_t RecordsChanged = 0;
  // Totals of the NotWorked report's lines.
  std::int32_t RequestsSetAside = 0;
  std::int32_t RecordsPassedOver = 0;
  std::int32_t RecordsNotWritten = 0;
  std::int32_t RecordsNotFound = 0;
};

// The text shown for an error that ends a step: the component's own text.
std::string ErrorText(const std::exception& error);

class Quillmend {
 public:
  // Requires: the three outlive the object.
  Quillmend(FrontEnd& front_end, Clock& clock, RunServices& services, QuillmendOptions options = {});
  ~Quillmend();
  Quillmend(const Quillmend&) = delete;
  Quillmend& operator=(const Quillmend&) = delete;

  // --- Main window and timer: quillmend_window.cpp ---

  // Any thread: `command` is carried out at the core's next yield.
  void Post(Command command);
  // Start-up, then the timer and the commands until the program ends;
  // answers the exit status.
  int Run();
  // Lets posted commands act and a due timer tick run.
  void Yield();
  // Waits until a command is posted or a tick is due, then yields: the
  // loop of a dialog that waits for its answer.
  void WaitAndYield() {
    WaitForWork();
    Yield();
  }
  // Called by the run between its steps: ends the program once the stop
  // time has passed, and waits here while the program is paused.
  void CheckStopTimeAndPause();
  // Ends the program as its state asks: the request in hand written back,
  // the summary written, the window's place saved. The status is 1 when a
  // queue folder could not be read since start-up, else 0.
  void ShutDown();
  // Ends the program now (ProgramEnd).
  [[noreturn]] void EndProgram(int status);
  // A box with an OK button, then the end of the program with status 1.
  [[noreturn]] void FatalBox(std::string_view title, std::string_view text);
  // Test mode: the selected queues' request files copied into TempFolder(),
  // a later queue's file of a name already copied as "<queue number>-<name>".
  void CopyQueuesToTemp();
  // The queue file a request file stands for: in test mode, the one a copy
  // was made from; otherwise (or for a file that is no copy) `path` itself.
  std::string QueueFileOf(const std::string& path) const;

  State RunState() const { return run_state_; }
  State PausedFromState() const { return paused_from_state_; }
  const MenuState& Menus() const { return menus_; }
  // The timer's interval in milliseconds; 0 while it is stopped.
  std::int64_t TimerInterval() const { return timer_interval_ms_; }
  const std::string& StartupStamp() const { return startup_stamp_; }
  // The private temporary folder, ending in "/"; found on first use.
  const std::string& TempFolder();
  bool StopTimeSet() const { return stop_time_set_; }
  const DateTime& StartTime() const { return start_time_; }
  const DateTime& StopTime() const { return stop_time_; }
  const WindowPlace& Place() const { return place_; }

  // The status box (its colour kept unless one is given) and the heading box.
  void SetStatus(std::string_view text, std::optional<StatusColour> colour = std::nullopt);
  void ClearHeading();

  // --- Start later: quillmend_start_later.cpp ---

  // The start-later dialog's buttons: 1 (OK) applies `choice`, 0 (Cancel)
  // nothing.
  void ApplyStartLater(int index, const StartLaterChoice& choice);

  // --- Settings: quillmend_settings.cpp ---

  void OptionsRead();
  void OptionsWrite();
  Settings& Options() { return settings_; }
  const Settings& Options() const { return settings_; }
  // Production mode: corrected records go back to the library system.
  bool ProductionMode() const { return settings_.LogFiles.WriteChangedRecordsToVuzoder; }
  // The cataloguing locations of the library system for the given
  // connection data; empty when any of them is empty. A failure to read
  // them is reported and leaves the list empty.
  void LoadCatalogingLocations(std::string_view dsn, std::string_view tnp, std::string_view uid,
                               std::string_view pwd);
  struct LocationChoices {
    std::vector<std::string> items;  // display names, in list order
    int selected = -1;               // index into items; -1 when empty
  };
  // What the location box of the options dialog shows and selects.
  LocationChoices FillCatalogingLocationCombo() const;
  // The setting that the box's selection `index` stands for (0 for none).
  std::int32_t CatalogingLocationFor(int index) const;

  // --- Intake: quillmend_intake.cpp ---

  // 1 nothing accepted, 2 a request accepted and read into Request(), 3
  // intake was already at work.
  std::int16_t FindNextCorrectionDefinition();
  // Where a request file is archived; "" when it is not.
  std::string ArchivePathFor(std::string_view path) const;
  std::int16_t QueueIndex() const { return queue_index_; }
  const std::string& CurrentQueuePath() const { return current_queue_path_; }
  const std::string& NoticeSubject() const { return notice_subject_; }
  void NoticeSubject(std::string v) { notice_subject_ = std::move(v); }
  std::string& NoticeBody() { return notice_body_; }

  // --- The request in hand: quillmend_request.cpp ---

  CorrectionRequest& Request() { return request_; }
  // The accepted request's path, where it is written back.
  const std::string& RequestPath() const { return request_path_; }
  const std::string& RequestMarker() const { return request_marker_; }
  // True from the acceptance of a request until it is done or written back.
  bool RequestInHand() const { return in_hand_; }
  // Any thread: the file the request in hand is kept as while it is worked
  // ("<name>.cor.inprogress"); "" when none is in hand.
  std::string KeptRequestFile() const;
  // The request was worked to its end: its file kept while it was worked
  // is removed.
  void CompleteRequestInHand();
  // Writes the request in hand back to RequestPath(), then removes the file
  // kept while it was worked; a refusal is reported, and the kept file is
  // then left for the next start-up to restore. False when nothing was
  // written.
  bool WriteBackRequestInHand();
  // The request file `path`, kept as the file `kept` (itself, or its
  // "<name>.cor.inprogress" while in hand), cannot be worked: `kept` is
  // renamed `path` + ".refused" (".refused.2", ".3", ... when the name is
  // taken), as it was received, so that no scan takes it again; `reason`
  // becomes its NotWorked line, and the box `title` shows `text` with a
  // last line naming the new name. The queue then goes on. Answers the new
  // name; "" when the file cannot be renamed, which the box says, and intake
  // then passes over `path` until the program starts again.
  std::string PutRequestAside(const std::string& path, const std::string& kept, const std::string& reason,
                              std::string_view title, const std::string& text);
  // The request in hand cannot be worked for `reason` (its values, or a
  // file it names): set aside with the box of a data problem; it is no
  // longer in hand.
  void PutRequestInHandAside(const std::string& reason);

  // --- What the run leaves unworked: quillmend_not_worked.cpp ---
  //
  // The run's NotWorked report, "RuduRod." + stamp + "NotWorked.txt" in the
  // reports folder, made at start-up and empty until its first line: one
  // line per request or record that is not worked, "yyyymmdd hh:mm:ss", the
  // request file, where in it (a record number, "line n" or "record n" of
  // its records-to-correct file, or "-") and the reason, separated by tabs,
  // controls in the hex form. Each line is handed to the system when the
  // call returns; one the file cannot take is said as a note instead. The
  // first four count for the summary.

  // A request file that is not worked: refused, set aside or moved away.
  void RequestSetAside(std::string_view request, std::string_view reason);
  // A record of the request in hand (or a line of its list) that is not
  // worked.
  void RecordPassedOver(std::string_view where, std::string_view reason);
  // A changed record of the request in hand that the catalogue did not take.
  void RecordNotWritten(std::string_view number, std::string_view reason);
  // A candidate of the request in hand that the catalogue holds no record
  // of, or whose number the program cannot take: "the catalogue holds no
  // record N".
  void RecordNotFound(std::string_view number);
  // A line that counts in none of the totals.
  void NotWorkedLine(std::string_view request, std::string_view where, std::string_view reason);
  std::string NotWorkedPath() const;
  // Puts on disk what the NotWorked report and the run's report files hold
  // (RunServices::SyncReports): done before the request in hand is archived
  // or written back, so that its reports outlast a power cut as its
  // records do. A file that cannot be synced is noted.
  void SyncReports();

  // --- The correction engine: quillmend_engine.cpp ---

  // Resets the engine and hands it the request definition; always true.
  // An engine error on a value of the request reaches the caller, except
  // on OldAuthoritySubjectSystemCode, which then becomes "n".
  bool SetUpCorrectionEngine();
  correction::MarcCorrClassUtf8& Engine();

  // --- Objects the whole program shares ---

  Context& Ctx() { return ctx_; }
  FrontEnd& Ui() { return front_end_; }
  Clock& Time() { return clock_; }
  RunServices& Services() { return services_; }
  marc::Utf8MarcRecordClass& GeneralRecord();
  ilsreader::QuorleClass7& Reader();
  // A new reader in place of the current one (after a lost connection).
  ilsreader::QuorleClass7& ReplaceReader();
  PasswordScrambler& Scrambler() { return scrambler_; }
  DebugLog& Log() { return debug_log_; }
  // A line to the debug log while Debug is on.
  void DebugLine(std::string_view line);
  // A notice for the operator (FrontEnd::Report) that the debug log keeps too.
  void Note(const std::string& text);
  RunCounters& Counters() { return counters_; }
  // The result sets of the program's own statements (0 until the reader
  // gives them a number).
  int IndexResultSet = 0;
  int RecordResultSet = 0;

 private:
  // quillmend_window.cpp
  void StartUp();
  void Execute(const Command& command);
  // Waits until a command is posted or the next tick is due.
  void WaitForWork();
  void Timer1_Timer();
  void RotateQueues();
  void WriteTickLog();
  void mnuStartNow_Click();
  void mnuStartLater_Click(CommandKind kind, const StartLaterChoice* schedule);
  void mnuSummarize_Click();
  void mnuOptions_Click();
  void mnuPreview_Click();
  bool QueuesDefined();
  bool RefusedToStart();
  void StartTimer();
  void StopTimer() { timer_interval_ms_ = 0; }
  // True, and remembered, once the stop time set has passed.
  bool StopTimePassed();
  void SetMenus(const MenuState& menus);
  void ShowRequestHeading();
  void SaveWindowPlace();

  // quillmend_settings.cpp
  std::string PathSetting(std::string_view section, std::string_view key, std::string_view value);
  void EnsurePrivateSettingsFile();
  void WarnIfSettingsFileOpen();

  // quillmend_engine.cpp
  void GiveCaptionEquivalentsToEngine();

  // quillmend_intake.cpp
  void RestoreRequestsInProgress();
  // The request files of queue `folder`; a folder that cannot be read, or
  // is not named by an absolute path, gives none and is said once a start.
  std::vector<std::string> ListQueue(const std::string& folder);
  // One listed request file, from its Closed key to its acceptance; true
  // when it is accepted. A file of another type goes to `archive_list` when
  // it is to be archived and removed.
  bool ExamineRequestFile(const std::string& path, std::string& step, std::vector<std::string>& archive_list);
  void TypeMismatch(const std::string& path, const std::string& type, std::vector<std::string>& archive_list);
  // A NOTE and a NotWorked line for a request file left where it is, once
  // per file and modification time.
  void NoteRefusedOnce(const std::string& path, const std::string& reason);
  bool AcceptRequest(const std::string& path, CorrectionRequest request);
  void PrepareNotice();
  void WriteChangeRequestEntry();
  void NoteScannedQueue();
  bool ReportOnce(const std::string& path, const std::string& text);

  // quillmend_request.cpp
  void InHand(bool in_hand);

  // quillmend_not_worked.cpp
  // The request that a record line names: the one in hand, or "-".
  std::string RequestNamed() const;
  // The start-up stamp: the first second from now for which the reports
  // folder holds no "RuduRod.<stamp>" file and no "Debug.<stamp>.txt", and
  // whose NotWorked file this program makes (where nothing is), so that no
  // run's reports replace another's, also of a run started in the same
  // second. That file is the run's NotWorked report from then on.
  void ClaimStartupStamp();

  FrontEnd& front_end_;
  Clock& clock_;
  RunServices& services_;
  QuillmendOptions options_;
  Context ctx_;
  PasswordScrambler scrambler_;
  DebugLog debug_log_;
  Settings settings_;
  RunCounters counters_;
  std::unique_ptr<marc::Utf8MarcRecordClass> general_record_;
  std::unique_ptr<ilsreader::QuorleClass7> reader_;
  std::unique_ptr<correction::MarcCorrClassUtf8> engine_;

  // Commands posted by front ends.
  std::mutex commands_mutex_;
  std::condition_variable commands_cv_;
  std::deque<Command> commands_;

  // The main window.
  State run_state_ = State::kIdle;
  State paused_from_state_ = State::kEnding;
  MenuState menus_;
  bool start_used_ = false;
  WindowPlace place_;
  std::int64_t timer_interval_ms_ = 0;
  std::int64_t next_tick_ms_ = 0;
  bool tick_busy_ = false;
  int last_tick_day_ = 0, last_tick_hour_ = 0, last_tick_minute_ = 0;
  std::string startup_stamp_;
  std::string temp_folder_;
  DateTime start_time_ = kZeroDate;
  DateTime stop_time_ = kZeroDate;
  bool stop_time_set_ = false;
  bool stopped_at_stop_time_ = false;
  bool file_production_mode_ = false;  // as the settings file says

  // Intake.
  bool intake_busy_ = false;
  std::int16_t queue_index_ = 0;
  std::string current_queue_path_;
  std::set<std::int16_t> idle_queues_;  // scanned empty since the last acceptance
  std::set<std::string> reported_;      // files reported once and passed over since
  std::set<std::string> queue_faults_;  // queue folders found unreadable since start-up
  std::set<std::string> refused_versions_;  // path + modification time, noted once
  std::string begin_time_;
  std::string notice_subject_, notice_body_;
  std::ofstream change_requests_;

  // The request in hand.
  CorrectionRequest request_;
  std::string request_path_;
  std::string request_marker_;
  unsigned request_mode_ = 0644;  // the accepted file's, for its write-back
  bool in_hand_ = false;
  // Test mode: each copy in the temporary folder and its queue file.
  std::map<std::string, std::string> copy_origins_;
  // KeptRequestFile's answer, for the thread that takes signals.
  mutable std::mutex kept_mutex_;
  std::string kept_file_;

  // The NotWorked report.
  ReportFiles not_worked_;
};

}  // namespace quillmend::application
