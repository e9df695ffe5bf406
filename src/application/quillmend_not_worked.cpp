// The run's NotWorked report: what a run looked at and did not work, one
// line each, so that nothing is passed over without a word.
#include "application/quillmend.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <set>

#include "common/component_error.h"
#include "marc/utf8_marc_record.h"
#include "platform/file_ops.h"

namespace quillmend::application {
namespace {

// How many stamps that programs started at the same moment claim first a
// start-up passes over before it gives up its claim.
constexpr std::size_t kMostStampsTried = 100;

// A field of a line as one line of readable text: a tab (the separator)
// becomes a blank, every other control (a request's or a record's text may
// hold them) the reports' hex form.
std::string LineField(std::string_view text) {
  std::string spaced(text);
  std::replace(spaced.begin(), spaced.end(), '\t', ' ');
  return marc::ControlsInHexForm(spaced);
}

}  // namespace

void Quillmend::ClaimStartupStamp() {
  const std::string& folder = settings_.LogFiles.FolderForReports;
  // The stamps the folder's files are named by: another run's, or this
  // one's made earlier in the same second.
  std::set<std::string> taken;
  constexpr std::size_t kStamp = 16;
  for (const std::string& name : platform::ListFilesEndingIn(folder, "")) {
    if (name.starts_with("RuduRod.") && name.size() >= 8 + kStamp) taken.insert(name.substr(8, kStamp));
    if (name.starts_with("Debug.") && name.ends_with(".txt") && name.size() == 6 + kStamp + 4)
      taken.insert(name.substr(6, kStamp));
  }
  // Two programs started in one second may both find a stamp free: the
  // NotWorked file, made only where nothing is, decides which has it.
  DateTime moment = clock_.Now();
  for (std::size_t tried = 0;; ++tried, moment = AddSeconds(moment, 1)) {
    startup_stamp_ = FormatDateTime(moment, "yyyymmdd.hhnnss.");
    if (taken.count(startup_stamp_) > 0) continue;
    const int error = not_worked_.Claim(NotWorkedPath());
    if (error == 0) return;
    if (error == EEXIST && tried <= taken.size() + kMostStampsTried) continue;
    // The folder takes no file: the reports will say so as they are written.
    Note("The reports folder " + folder + " cannot take the run's NotWorked report: " + std::strerror(error));
    return;
  }
}

std::string Quillmend::NotWorkedPath() const {
  return settings_.LogFiles.FolderForReports + "RuduRod." + startup_stamp_ + "NotWorked.txt";
}

std::string Quillmend::RequestNamed() const { return in_hand_ ? request_path_ : std::string("-"); }

void Quillmend::NotWorkedLine(std::string_view request, std::string_view where, std::string_view reason) {
  // A test copy is named by the queue file it was made from.
  const std::string line = FormatDateTime(clock_.Now(), "yyyymmdd hh:mm:ss") + "\t" +
                           LineField(QueueFileOf(std::string(request))) + "\t" +
                           LineField(where.empty() ? std::string_view("-") : where) + "\t" + LineField(reason);
  const std::string path = NotWorkedPath();
  try {
    not_worked_.Line(path, line);
    not_worked_.Flush();
  } catch (const ComponentError& e) {
    // The line is said all the same, with why the report lacks it.
    Note("Not worked (the report " + path + " cannot take it: " + ErrorText(e) + "): " + line);
  }
  DebugLine("Not worked: " + line);
}

void Quillmend::SyncReports() {
  try {
    std::set<std::string> folders_synced;
    not_worked_.Sync(folders_synced);
    services_.SyncReports(*this, folders_synced);
  } catch (const ComponentError& e) {
    Note("The reports are not all on disk: " + ErrorText(e));
  }
}

void Quillmend::RequestSetAside(std::string_view request, std::string_view reason) {
  ++counters_.RequestsSetAside;
  NotWorkedLine(request, "-", reason);
}

void Quillmend::RecordPassedOver(std::string_view where, std::string_view reason) {
  ++counters_.RecordsPassedOver;
  NotWorkedLine(RequestNamed(), where, reason);
}

void Quillmend::RecordNotWritten(std::string_view number, std::string_view reason) {
  ++counters_.RecordsNotWritten;
  NotWorkedLine(RequestNamed(), number, reason);
}

void Quillmend::RecordNotFound(std::string_view number) {
  ++counters_.RecordsNotFound;
  NotWorkedLine(RequestNamed(), number, "the catalogue holds no record " + std::string(number));
}

}  // namespace quillmend::application
