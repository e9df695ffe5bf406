/*
 * Runs the core without a window: start-up options and typed lines become Commands posted to it,
 * and what it wants to show comes out as single lines of text. Commands other than exit that
 * arrive before Ready wait in pending_; Ready posts the command made from the options first, then
 * the waiting ones. Questions never block: a yes/no question gets its default, the others get no
 * answer. mutex_ guards the output stream as well as ready_ and pending_.
 */
#include "application/headless_front_end.h"

#include <ostream>

#include "common/ascii.h"

namespace quillmend::application {
namespace {

std::vector<std::string> Words(std::string_view line) {
  std::vector<std::string> words;
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    std::size_t end = i;
    while (end < line.size() && line[end] != ' ' && line[end] != '\t') ++end;
    // Trailing blanks leave end equal to i, and so add no empty word.
    if (end > i) words.emplace_back(line.substr(i, end - i));
    i = end;
  }
  return words;
}

// A number of exactly `digits` digits at `text`'s start.
bool TakeNumber(std::string_view& text, std::size_t digits, int& out) {
  if (text.size() < digits) return false;
  out = 0;
  for (std::size_t i = 0; i < digits; ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (!common::IsAsciiDigit(c)) return false;
    out = out * 10 + (c - '0');
  }
  // The text moves on only after full success; on failure out may already hold some of the digits.
  text.remove_prefix(digits);
  return true;
}

bool TakeChar(std::string_view& text, std::string_view any_of) {
  if (text.empty() || any_of.find(text[0]) == std::string_view::npos) return false;
  text.remove_prefix(1);
  return true;
}

// Takes the moments of `words` from `at` on: a date and a time as one word
// (with "T") or two, or a time alone.
std::optional<DateTime> TakeMoment(const std::vector<std::string>& words, std::size_t& at, const DateTime& now) {
  if (at >= words.size()) return std::nullopt;
  std::string text = words[at];
  std::size_t used = 1;
  // A word without a colon is taken for a date and joined to the next one: "2031-05-04" and
  // "22:30" become one text, while "2031-05-04T22:30" and "22:30" stand alone.
  const bool date_alone = text.find(':') == std::string::npos;
  if (date_alone && at + 1 < words.size()) {
    text += " " + words[at + 1];
    used = 2;
  }
  std::optional<DateTime> moment = ParseMoment(text, now);
  // On failure the position stays put, which lets the caller notice words left over.
  if (moment) at += used;
  return moment;
}

}  // namespace

const char* const kHeadlessUsage =
    "usage: quillmend [--start | --start-at TIME] [--stop-at TIME] [--test-mode] [--exit-when-idle]\n"
    "  --start           start polling the queues now\n"
    "  --start-at TIME   start polling at TIME (YYYY-MM-DD HH:MM[:SS], or HH:MM[:SS] today)\n"
    "  --stop-at TIME    stop work at TIME (the request in hand is written back)\n"
    "  --test-mode       change and report, but write nothing back to the library system\n"
    "  --exit-when-idle  end once a pass over the queues finds nothing to do\n"
    "Commands on standard input, one a line: start, later TIME [STOP], pause, resume,\n"
    "summarize, exit, help. The end of input is not an exit; SIGTERM and SIGINT are.\n";

QuillmendOptions CoreOptions(const HeadlessOptions& options) {
  QuillmendOptions core;
  core.test_mode = options.test_mode;
  // A plain --start does not make the run unattended; a set start time or --exit-when-idle does.
  core.unattended = options.exit_when_idle || options.start_at.has_value();
  return core;
}

std::optional<DateTime> ParseMoment(std::string_view text, const DateTime& now) {
  std::string_view rest = common::Trim(text);
  // Starting from now supplies the date when only a time is given. At 21:00 on 2031-05-04, "06:30"
  // gives 06:30:00 of that same day, already past; it is not moved to the next day.
  DateTime t = now;
  t.second = 0;
  // The fifth character tells the forms apart: "2031-05-04 22:30" has a dash there, "22:30" a
  // digit. The size test keeps the index in range.
  if (rest.size() > 4 && (rest[4] == '-' || rest[4] == '/')) {
    if (!TakeNumber(rest, 4, t.year) || !TakeChar(rest, "-/") || !TakeNumber(rest, 2, t.month) ||
        !TakeChar(rest, "-/") || !TakeNumber(rest, 2, t.day) || !TakeChar(rest, " T"))
      return std::nullopt;
  }
  if (!TakeNumber(rest, 2, t.hour) || !TakeChar(rest, ":") || !TakeNumber(rest, 2, t.minute)) return std::nullopt;
  if (!rest.empty() && (!TakeChar(rest, ":") || !TakeNumber(rest, 2, t.second))) return std::nullopt;
  // Text left over is refused. The month is checked before DaysInMonth is called, so that call
  // only sees 1 to 12.
  if (!rest.empty() || t.month < 1 || t.month > 12 || t.day < 1 || t.day > DaysInMonth(t.year, t.month) ||
      t.hour > 23 || t.minute > 59 || t.second > 59)
    return std::nullopt;
  return t;
}

std::optional<HeadlessOptions> ParseHeadlessOptions(const std::vector<std::string>& args, const DateTime& now,
                                                    std::string& error) {
  HeadlessOptions o;
  for (std::size_t i = 0; i < args.size(); ++i) {
    std::string name = args[i];
    std::optional<std::string> value;
    // Split at the first equals sign; later ones stay in the value.
    if (const std::size_t eq = name.find('='); eq != std::string::npos) {
      value = name.substr(eq + 1);
      name.resize(eq);
    }
    // Takes the value after the equals sign, or else the next argument, moving i so that the loop
    // does not read it again as an option. A date and time parted by a blank must therefore arrive
    // as one argument. On failure error is already filled in.
    auto moment = [&]() -> std::optional<DateTime> {
      if (!value) {
        if (i + 1 >= args.size()) {
          error = name + " needs a time";
          return std::nullopt;
        }
        value = args[++i];
      }
      std::optional<DateTime> t = ParseMoment(*value, now);
      if (!t) error = name + ": not a time: " + *value;
      return t;
    };
    // A switch given a value, such as "--start=1", matches no branch and ends as an unknown
    // option.
    if (name == "--start" && !value) {
      o.start = true;
    } else if (name == "--start-at") {
      if (!(o.start_at = moment())) return std::nullopt;
    } else if (name == "--stop-at") {
      if (!(o.stop_at = moment())) return std::nullopt;
    } else if (name == "--test-mode" && !value) {
      o.test_mode = true;
    } else if (name == "--exit-when-idle" && !value) {
      o.exit_when_idle = true;
    } else if ((name == "--help" || name == "-h") && !value) {
      o.help = true;
    } else {
      error = "unknown option: " + args[i];
      return std::nullopt;
    }
  }
  if (o.start && o.start_at) {
    error = "--start and --start-at exclude each other";
    return std::nullopt;
  }
  // Ready relies on this: a stop time always comes with one of the two starts.
  if (o.stop_at && !o.start && !o.start_at) {
    error = "--stop-at needs --start or --start-at";
    return std::nullopt;
  }
  return o;
}

HeadlessFrontEnd::HeadlessFrontEnd(std::ostream& out, const Clock& clock, HeadlessOptions options)
    : out_(out), clock_(clock), options_(options) {}

void HeadlessFrontEnd::Print(std::string_view kind, std::string_view text) {
  std::string line(kind);
  line += ' ';
  // One line per event, so that a log of an overnight run stays readable.
  for (const char c : text) line += (c == '\r' || c == '\n') ? ' ' : c;
  line += '\n';
  // The line is complete before the lock is taken, so output from two threads cannot mix within a
  // line.
  std::lock_guard lock(mutex_);
  out_ << line << std::flush;
}

void HeadlessFrontEnd::Submit(const Command& command) {
  {
    std::lock_guard lock(mutex_);
    // Exit is let through even before Ready, so a start-up can be ended.
    if (!ready_ && command.kind != CommandKind::kExit) {
      pending_.push_back(command);
      return;
    }
  }
  // The lock is released by now, so printing during Post can take it again.
  if (app_) app_->Post(command);
}

void HeadlessFrontEnd::Yielded() {
  if (on_yield_) on_yield_();
}

void HeadlessFrontEnd::Line(std::string_view line) {
  const std::vector<std::string> words = Words(line);
  if (words.empty()) return;
  const std::string& verb = words[0];
  Command c;
  if (verb == "start" && words.size() == 1) {
    c.kind = CommandKind::kStart;
  } else if (verb == "pause" && words.size() == 1) {
    c.kind = CommandKind::kPause;
  } else if (verb == "resume" && words.size() == 1) {
    c.kind = CommandKind::kResume;
  } else if (verb == "summarize" && words.size() == 1) {
    c.kind = CommandKind::kSummarize;
  } else if ((verb == "exit" || verb == "quit") && words.size() == 1) {
    c.kind = CommandKind::kExit;
  } else if (verb == "later") {
    // One reading of the clock serves both times, so they share a date even around midnight.
    const DateTime now = clock_.Now();
    std::size_t at = 1;
    const std::optional<DateTime> start = TakeMoment(words, at, now);
    const std::optional<DateTime> stop = start ? TakeMoment(words, at, now) : std::nullopt;
    // Catches a stop time that did not parse as well as extra words, since either leaves the
    // position short of the end. In "later 2031-05-04 22:00 2031-05-05 06:00" it goes from 1 to 3
    // to 5, the number of words.
    if (!start || at != words.size()) {
      Print("ERROR", "later needs a start time and may have a stop time: later TIME [STOP]");
      return;
    }
    c.kind = CommandKind::kLater;
    c.schedule.start = *start;
    c.schedule.stop_set = stop.has_value();
    if (stop) c.schedule.stop = *stop;
  } else if (verb == "help" && words.size() == 1) {
    // Written directly because Print would turn the line breaks of the usage text into blanks.
    std::lock_guard lock(mutex_);
    out_ << kHeadlessUsage << std::flush;
    return;
  } else {
    Print("ERROR", "unknown command: " + std::string(common::Trim(line)) + " (try help)");
    return;
  }
  Submit(c);
}

void HeadlessFrontEnd::SetStatus(std::string_view text, std::optional<StatusColour>) {
  if (text.starts_with("WORKING ")) {
    const std::int64_t now = clock_.TickCount();
    // Thins out progress only; other texts always print. With an interval of 1000, after a line at
    // 5000 one at 5400 is dropped for good and one at 6000 prints. A negative last time lets the
    // next one through.
    if (last_progress_ms_ >= 0 && now - last_progress_ms_ < options_.progress_every_ms) return;
    last_progress_ms_ = now;
  }
  Print("STATUS", text);
}

void HeadlessFrontEnd::ShowHeading(std::string_view, std::string_view text) {
  // Empty text means the heading was cleared, which needs no line.
  if (!text.empty()) Print("HEADING", text);
}

void HeadlessFrontEnd::MessageBox(std::string_view title, std::string_view text) {
  Print("BOX", "[" + std::string(title) + "] " + std::string(text));
}

bool HeadlessFrontEnd::AskYesNo(std::string_view title, std::string_view text, bool default_yes) {
  Print("ASK", "[" + std::string(title) + "] " + std::string(text) + (default_yes ? " -> Yes" : " -> No"));
  return default_yes;
}

std::optional<std::string> HeadlessFrontEnd::InputBox(std::string_view title, std::string_view prompt,
                                                      std::string_view) {
  Print("ASK", "[" + std::string(title) + "] " + std::string(prompt) + " -> no answer");
  return std::nullopt;
}

std::optional<std::string> HeadlessFrontEnd::PickFile(const FilePick& ask) {
  Print("ASK", "[" + ask.title + "] a file -> no answer");
  return std::nullopt;
}

std::optional<std::string> HeadlessFrontEnd::PickFolder(std::string_view title, std::string_view) {
  Print("ASK", "[" + std::string(title) + "] a folder -> no answer");
  return std::nullopt;
}

void HeadlessFrontEnd::OpenStartLater(const DateTime&) {
  Print("NOTE", "no start-later dialog here: give later TIME [STOP]");
}

void HeadlessFrontEnd::Report(std::string_view text) { Print("NOTE", text); }

void HeadlessFrontEnd::QueuesIdle() {
  // Ending goes through the same exit command a user would type.
  if (options_.exit_when_idle && app_) app_->Post(Command{CommandKind::kExit});
}

void HeadlessFrontEnd::Ready() {
  std::vector<Command> commands;
  if (options_.start_at || options_.stop_at) {
    Command later{CommandKind::kLater};
    // Falls back to now when --start was given with --stop-at: a plain start command is not given
    // a stop time here, so a schedule beginning at once is posted instead.
    later.schedule.start = options_.start_at.value_or(clock_.Now());
    later.schedule.stop_set = options_.stop_at.has_value();
    if (options_.stop_at) later.schedule.stop = *options_.stop_at;
    commands.push_back(later);
  } else if (options_.start) {
    commands.push_back(Command{CommandKind::kStart});
  }
  {
    std::lock_guard lock(mutex_);
    // Set under the same lock that empties pending_; otherwise a Submit in between could queue a
    // command that nobody posts.
    ready_ = true;
    commands.insert(commands.end(), pending_.begin(), pending_.end());
    pending_.clear();
  }
  if (app_)
    for (const Command& c : commands) app_->Post(c);
}

}  // namespace quillmend::application
