// The main window's logic: start-up, the commands of the menus, the timer
// tick and its queue rotation, pausing, and the end of the program.
#include "application/quillmend.h"

#include <algorithm>
#include <exception>
#include <fstream>

#include "application/quillmend_internal.h"
#include "common/ini.h"
#include "correction/marc_corr_class_utf8.h"
#include "ilsreader/quorle_class7.h"
#include "marc/utf8_marc_record.h"
#include "platform/file_ops.h"
#include "platform/folders.h"

namespace quillmend::application {
namespace {

constexpr std::string_view kTitle = "Quillmend";
// The timer's interval while the setting asks for none.
constexpr std::int64_t kShortestInterval = 5;
// How long a wait lasts while no timer runs; a posted command ends it.
constexpr std::int64_t kIdleWait = 60'000;


}  // namespace

WindowLayout LayoutWindow(std::int32_t height, std::int32_t width) {
  WindowLayout l;
  l.height = std::max<std::int32_t>(height, 2085);
  l.width = std::max<std::int32_t>(width, 4470);
  l.heading_width = l.width - 375;
  l.heading_height = l.height - 1350;
  l.status_width = l.heading_width - 600;
  return l;
}

std::string ErrorText(const std::exception& error) { return error.what(); }

Quillmend::Quillmend(FrontEnd& front_end, Clock& clock, RunServices& services, QuillmendOptions options)
    : front_end_(front_end), clock_(clock), services_(services), options_(std::move(options)) {
  ctx_.settings_folder = options_.settings_folder;
  ctx_.yield_hook = [this] { Yield(); };
  ctx_.message_box_hook = [this](std::string_view title, std::string_view text) {
    front_end_.MessageBox(title.empty() ? kTitle : title, text);
  };
}

Quillmend::~Quillmend() = default;

marc::Utf8MarcRecordClass& Quillmend::GeneralRecord() {
  if (!general_record_) general_record_ = std::make_unique<marc::Utf8MarcRecordClass>(ctx_);
  return *general_record_;
}

ilsreader::QuorleClass7& Quillmend::Reader() {
  if (!reader_) reader_ = std::make_unique<ilsreader::QuorleClass7>(ctx_);
  return *reader_;
}

ilsreader::QuorleClass7& Quillmend::ReplaceReader() {
  reader_.reset();
  IndexResultSet = 0;
  RecordResultSet = 0;
  return Reader();
}

void Quillmend::DebugLine(std::string_view line) {
  if (settings_.General.Debug) debug_log_.Write(line);
}

void Quillmend::Note(const std::string& text) {
  front_end_.Report(text);
  DebugLine(text);
}

const std::string& Quillmend::TempFolder() {
  if (temp_folder_.empty()) {
    const platform::FolderResult temp = platform::TempFolder();
    // Request copies and the tick log go nowhere but the private folder.
    if (!temp.ok) FatalBox(kTitle, "The temporary folder cannot be used: " + temp.message);
    temp_folder_ = temp.path + "/";
  }
  return temp_folder_;
}

// --- Commands and yields ---

void Quillmend::Post(Command command) {
  {
    std::lock_guard lock(commands_mutex_);
    commands_.push_back(std::move(command));
  }
  commands_cv_.notify_one();
}

void Quillmend::Yield() {
  front_end_.Yielded();
  for (;;) {
    Command command;
    {
      std::lock_guard lock(commands_mutex_);
      if (commands_.empty()) break;
      command = std::move(commands_.front());
      commands_.pop_front();
    }
    try {
      Execute(command);
    } catch (const std::exception& e) {
      // A menu's work that fails ends that command only; the run around
      // the yield goes on.
      Note("A command stopped on an error: " + ErrorText(e));
    }
  }
  if (timer_interval_ms_ > 0 && clock_.TickCount() >= next_tick_ms_) {
    next_tick_ms_ = clock_.TickCount() + timer_interval_ms_;
    Timer1_Timer();
  }
}

void Quillmend::WaitForWork() {
  std::unique_lock lock(commands_mutex_);
  if (!commands_.empty()) return;
  std::int64_t wait = kIdleWait;
  if (timer_interval_ms_ > 0) {
    wait = next_tick_ms_ - clock_.TickCount();
    if (wait <= 0) return;
  }
  clock_.WaitFor(commands_cv_, lock, wait);
}

int Quillmend::Run() {
  try {
    try {
      StartUp();
    } catch (const std::exception& e) {
      FatalBox(kTitle, "The program could not start: " + ErrorText(e));
    }
    for (;;) {
      WaitForWork();
      Yield();
    }
  } catch (const ProgramEnd& end) {
    return end.status;
  }
}

void Quillmend::Execute(const Command& command) {
  const bool window = menus_.window;
  switch (command.kind) {
    case CommandKind::kStart:
      if (window && menus_.start) mnuStartNow_Click();
      break;
    case CommandKind::kLaterItem:
    case CommandKind::kLater:
    case CommandKind::kPause:
    case CommandKind::kResume:
      if (window && menus_.later) mnuStartLater_Click(command.kind, &command.schedule);
      break;
    case CommandKind::kApplyStartLater:
      ApplyStartLater(1, command.schedule);
      break;
    case CommandKind::kExit:
      // Always acts: Exit is never disabled, and a signal to stop must work.
      ShutDown();
      break;
    case CommandKind::kSummarize:
      if (window && menus_.summarize) mnuSummarize_Click();
      break;
    case CommandKind::kOptions:
      if (window && menus_.options) mnuOptions_Click();
      break;
    case CommandKind::kPreview:
      if (window) mnuPreview_Click();
      break;
    case CommandKind::kCall:
      if (command.call) command.call();
      break;
    case CommandKind::kWindowPlace: {
      const WindowLayout l = LayoutWindow(command.place.Height, command.place.Width);
      place_ = command.place;
      place_.Height = l.height;
      place_.Width = l.width;
      break;
    }
  }
}

// --- Start-up ---

void Quillmend::StartUp() {
  Yield();
  place_.Top = SettingNumber32(common::ReadIniValue(ctx_, kSettingsFile, "Coordinates", "Top", "0", 25));
  place_.Left = SettingNumber32(common::ReadIniValue(ctx_, kSettingsFile, "Coordinates", "Left", "0", 25));
  place_.Height = SettingNumber32(common::ReadIniValue(ctx_, kSettingsFile, "Coordinates", "Height", "2115", 15));
  place_.Width = SettingNumber32(common::ReadIniValue(ctx_, kSettingsFile, "Coordinates", "Width", "4155", 15));
  front_end_.PlaceWindow(place_);
  Reader();

  MenuState menus = menus_;
  menus.start = menus.later = menus.summarize = menus.options = false;
  SetMenus(menus);
  Yield();
  ClearHeading();

  run_state_ = State::kIdle;
  SetStatus("INITIALIZING");
  // The settings claim the run's stamp in the reports folder they name
  // before they open the debug log, so that the log has the run's own name.
  OptionsRead();
  DebugLine("Options read");
  SetStatus("IDLE");
  RestoreRequestsInProgress();

  menus = menus_;
  menus.start = menus.later = menus.summarize = menus.options = true;
  SetMenus(menus);
  DebugLine("Timer enabled; entering waiting loop");
  front_end_.Ready();
}

// --- Status, heading and menus ---

void Quillmend::SetStatus(std::string_view text, std::optional<StatusColour> colour) {
  front_end_.SetStatus(text, colour);
}

void Quillmend::ClearHeading() { front_end_.ShowHeading("", ""); }

void Quillmend::SetMenus(const MenuState& menus) {
  menus_ = menus;
  if (start_used_) menus_.start = false;
  front_end_.EnableMenus(menus_);
}

void Quillmend::ShowRequestHeading() {
  marc::Utf8MarcRecordClass& record = GeneralRecord();
  const std::string spaced = record.AddSpacesAroundDelimiters(request_.NewField);
  std::string text = spaced;
  std::replace(text.begin(), text.end(), '\x1F', '|');
  front_end_.ShowHeading(record.TranslateMarc2RTF(spaced, true, 10, true, true, false), text);
}

// --- Menu items ---

bool Quillmend::QueuesDefined() {
  if (settings_.AnyQueueSelected()) return true;
  front_end_.MessageBox(kTitle, "You must define and select at least one 'approved' queue on the Options panel");
  // An unattended run would otherwise wait for ever for a queue.
  if (options_.unattended) EndProgram(1);
  return false;
}

std::string RunServices::StartRefusal(const Quillmend& app) const {
  if (!app.ProductionMode() || CorrectionRunBuilt()) return {};
  return "The correction run is not built yet";
}

bool Quillmend::RefusedToStart() {
  const std::string refusal = services_.StartRefusal(*this);
  if (refusal.empty()) return false;
  front_end_.MessageBox(kTitle, refusal);
  if (options_.unattended) EndProgram(1);
  return true;
}

void Quillmend::StartTimer() {
  const std::int16_t interval = settings_.General.Interval;
  timer_interval_ms_ = interval <= 0 ? kShortestInterval : std::int64_t{interval} * 1000;
  next_tick_ms_ = clock_.TickCount() + timer_interval_ms_;
}

void Quillmend::mnuStartNow_Click() {
  if (!QueuesDefined() || RefusedToStart()) return;
  if (!ProductionMode()) CopyQueuesToTemp();
  run_state_ = State::kWaitingToStart;
  SetStatus("WAITING TO START", StatusColour::kGreen);
  stop_time_set_ = false;
  start_used_ = true;
  MenuState menus = menus_;
  menus.later_caption = kCaptionPause;
  SetMenus(menus);
  StartTimer();
}

void Quillmend::mnuStartLater_Click(CommandKind kind, const StartLaterChoice* schedule) {
  const std::string caption = menus_.later_caption;
  if ((kind == CommandKind::kLater && caption != kCaptionLater) ||
      (kind == CommandKind::kPause && caption != kCaptionPause) ||
      (kind == CommandKind::kResume && caption != kCaptionResume))
    return;
  if (!QueuesDefined()) return;
  paused_from_state_ = State::kEnding;
  MenuState menus = menus_;
  if (caption == kCaptionLater) {
    if (run_state_ != State::kIdle) return;
    if (kind == CommandKind::kLater) {
      ApplyStartLater(1, *schedule);
    } else {
      front_end_.OpenStartLater(clock_.Now());
    }
  } else if (caption == kCaptionPause) {
    switch (run_state_) {
      case State::kActive:
      case State::kWorking:
        paused_from_state_ = run_state_;
        SetStatus(run_state_ == State::kActive ? "PAUSED BETWEEN JOBS" : "PAUSED DURING WORK", StatusColour::kYellow);
        run_state_ = State::kPaused;
        menus.later_caption = kCaptionResume;
        SetMenus(menus);
        StopTimer();
        break;
      case State::kWaitingToStart:
        // The waiting start is called off; the timer goes on ticking, and
        // its ticks do nothing while idle.
        run_state_ = State::kIdle;
        menus.later_caption = kCaptionLater;
        SetMenus(menus);
        break;
      default:
        break;
    }
  } else if (caption == kCaptionResume && run_state_ == State::kPaused) {
    run_state_ = State::kActive;
    SetStatus("ACTIVE", StatusColour::kGreen);
    paused_from_state_ = State::kActive;
    StartTimer();
    menus.later_caption = kCaptionPause;
    SetMenus(menus);
  }
}

void Quillmend::mnuSummarize_Click() {
  if (menus_.later_caption != kCaptionPause) return;
  MenuState menus = menus_;
  menus.later = false;
  SetMenus(menus);
  services_.WriteFinalSummary(*this);
  menus = menus_;
  menus.later = true;
  SetMenus(menus);
}

void Quillmend::mnuOptions_Click() {
  const std::int64_t kept = timer_interval_ms_;
  StopTimer();
  MenuState menus = menus_;
  menus.window = false;
  SetMenus(menus);
  services_.ShowOptions(*this);
  menus = menus_;
  menus.window = true;
  SetMenus(menus);
  timer_interval_ms_ = kept;
}

void Quillmend::mnuPreview_Click() { services_.Preview(*this); }

// --- The timer ---

void Quillmend::Timer1_Timer() {
  // The stop time holds while no request is worked too: a run that waits
  // or polls past it would never end.
  if ((run_state_ == State::kWaitingToStart || run_state_ == State::kActive) && StopTimePassed()) ShutDown();
  if (run_state_ == State::kWaitingToStart) {
    if (clock_.Now() >= start_time_) {
      run_state_ = State::kActive;
      SetStatus("ACTIVE", StatusColour::kGreen);
      ClearHeading();
    }
    return;
  }
  if (run_state_ != State::kActive || tick_busy_) return;
  if (settings_.General.NightShiftMode) {
    WriteTickLog();
    // Production work only from 22:00 to 01:59.
    const int hour = clock_.Now().hour;
    if (ProductionMode() && hour >= 2 && hour <= 21) return;
  }
  const internal::ScopedFlag busy(tick_busy_);
  if (ProductionMode() && queue_index_ == 0) {
    RotateQueues();
    return;
  }
  try {
    switch (FindNextCorrectionDefinition()) {
      case 1: {
        DebugLine("Didn't find any corrections to perform");
        run_state_ = State::kActive;
        const bool all_scanned =
            !ProductionMode() || std::all_of(settings_.QueueList.begin(), settings_.QueueList.end(),
                                             [&, i = std::int16_t{0}](const QueueEntry& q) mutable {
                                               ++i;
                                               return !q.Selected || idle_queues_.count(i) > 0;
                                             });
        if (all_scanned) {
          idle_queues_.clear();
          front_end_.QueuesIdle();
        }
        RotateQueues();
        break;
      }
      case 2:
        DebugLine("Correction found; action type: " + std::to_string(request_.ActionType));
        ShowRequestHeading();
        run_state_ = State::kWorking;
        SetStatus("STARTING", StatusColour::kRed);
        services_.PerformCorrection(*this);
        CompleteRequestInHand();
        run_state_ = State::kActive;
        SetStatus("ACTIVE", StatusColour::kGreen);
        ClearHeading();
        break;
      default:
        DebugLine("File found but definition incomplete; waiting");
        break;
    }
  } catch (const std::exception& e) {
    // An error the run did not take as its own ends the program as a lost
    // catalogue does: the request back in its queue, the summary, status 1.
    // Held in its state instead, the program would neither work nor end.
    Note("The correction run stopped on an error: " + ErrorText(e));
    if (in_hand_) WriteBackRequestInHand();
    try {
      services_.WriteSessionSummary(*this, true);
    } catch (const std::exception& summary) {
      Note("The summary could not be written: " + ErrorText(summary));
    }
    EndProgram(1);
  }
}

void Quillmend::RotateQueues() {
  if (!ProductionMode()) return;
  const auto count = static_cast<std::int16_t>(std::min<std::size_t>(settings_.QueueList.size(), 32767));
  if (!settings_.AnyQueueSelected()) {
    // Nothing to poll (the options took every queue away): the rotation
    // waits for one instead of spinning.
    queue_index_ = 0;
    current_queue_path_.clear();
    return;
  }
  do {
    ++queue_index_;
    if (queue_index_ > count) queue_index_ = 1;
  } while (!settings_.QueueList[static_cast<std::size_t>(queue_index_ - 1)].Selected);
  current_queue_path_ = settings_.QueueList[static_cast<std::size_t>(queue_index_ - 1)].Path;
}

void Quillmend::WriteTickLog() {
  const DateTime now = clock_.Now();
  if (last_tick_day_ != 0 && now.day == last_tick_day_ && now.hour == last_tick_hour_ &&
      now.minute <= last_tick_minute_ + 3)
    return;
  std::ofstream log(TempFolder() + "QuillmendTimerTicks.txt", std::ios::binary | std::ios::app);
  log << FormatDateTime(now, "yyyymmdd hh:mm:ss") << "\r\n";
  last_tick_day_ = now.day;
  last_tick_hour_ = now.hour;
  last_tick_minute_ = now.minute;
}

// --- Pausing and ending ---

bool Quillmend::StopTimePassed() {
  if (!stop_time_set_ || clock_.Now() <= stop_time_) return false;
  stopped_at_stop_time_ = true;
  return true;
}

void Quillmend::CheckStopTimeAndPause() {
  if (StopTimePassed()) ShutDown();
  while (run_state_ == State::kPaused) {
    WaitForWork();
    Yield();
  }
}

void Quillmend::ShutDown() {
  const State state = run_state_;
  if (state == State::kEnding) return;
  // Whatever the state, a later call finds the program ending.
  run_state_ = State::kEnding;
  StopTimer();
  if (in_hand_ && stopped_at_stop_time_) services_.StoppedAtStopTime(*this);
  if (in_hand_) WriteBackRequestInHand();
  if (state == State::kIdle || state == State::kWaitingToStart) {
    SaveWindowPlace();
  } else {
    try {
      services_.WriteSessionSummary(*this, true);
    } catch (const std::exception& e) {
      Note("The summary could not be written: " + ErrorText(e));
    }
  }
  // The operator's choice: the last word, and no failure.
  if (stopped_at_stop_time_) SetStatus("STOPPED");
  EndProgram(queue_faults_.empty() ? 0 : 1);
}

void Quillmend::EndProgram(int status) {
  run_state_ = State::kEnding;
  StopTimer();
  // Nothing ends with a request only in memory.
  if (in_hand_) WriteBackRequestInHand();
  change_requests_.close();
  debug_log_.Close();
  throw ProgramEnd{status};
}

void Quillmend::FatalBox(std::string_view title, std::string_view text) {
  front_end_.MessageBox(title, text);
  EndProgram(1);
}

void Quillmend::SaveWindowPlace() {
  EnsurePrivateSettingsFile();
  common::WriteIniValue(ctx_, kSettingsFile, "Coordinates", "Top", std::to_string(place_.Top));
  common::WriteIniValue(ctx_, kSettingsFile, "Coordinates", "Left", std::to_string(place_.Left));
  common::WriteIniValue(ctx_, kSettingsFile, "Coordinates", "Height", std::to_string(place_.Height));
  common::WriteIniValue(ctx_, kSettingsFile, "Coordinates", "Width", std::to_string(place_.Width));
}

void Quillmend::CopyQueuesToTemp() {
  temp_folder_.clear();
  const std::string temp = TempFolder();
  for (const std::string& name : platform::ListFilesEndingIn(temp, ".cor")) platform::RemoveFile(temp + name);
  copy_origins_.clear();
  for (std::size_t index = 1; index <= settings_.QueueList.size(); ++index) {
    const QueueEntry& queue = settings_.QueueList[index - 1];
    if (!queue.Selected) continue;
    current_queue_path_ = queue.Path;
    for (const std::string& name : ListQueue(queue.Path)) {
      // Each copy remembers the queue file it stands for (its type is read
      // from that path); a later queue's file of a name already taken is
      // copied under its queue's number, and hides no other.
      std::string copy = temp + name;
      if (copy_origins_.count(copy) > 0) copy = temp + std::to_string(index) + "-" + name;
      if (copy_origins_.count(copy) > 0) {
        Note("The request " + queue.Path + name + " is not copied for the test: " + copy + " is taken");
        continue;
      }
      if (platform::CopyFileReplacing(queue.Path + name, copy).ok) copy_origins_[copy] = queue.Path + name;
    }
  }
}

std::string Quillmend::QueueFileOf(const std::string& path) const {
  const auto origin = copy_origins_.find(path);
  return origin == copy_origins_.end() ? path : origin->second;
}

}  // namespace quillmend::application
