// Request intake from the queue folders: the scan for the next acceptable
// request file, the "unapproved" moves and the archive, the notice text and
// the change-request file, and the files of requests that were being
// worked when the program last stopped.
#include "application/quillmend.h"

#include <algorithm>
#include <ctime>
#include <vector>

#include "charset/utf8_compose.h"
#include "common/ascii.h"
#include "common/component_error.h"
#include "application/quillmend_internal.h"
#include "application/request_values.h"
#include "common/ini.h"
#include "common/misc_non_utf8.h"
#include "ilsreader/quorle_class7.h"
#include "marc/utf8_marc_record.h"
#include "platform/file_ops.h"
#include "platform/file_time.h"
#include "platform/folders.h"
#include "platform/profile_file.h"

namespace quillmend::application {
namespace {

constexpr std::string_view kInProgress = ".inprogress";


// `path` with its last folder named "approved" named "unapproved"; "" when
// no folder of it is so named.
std::string UnapprovedPathFor(const std::string& path) {
  const std::size_t name_start = path.rfind('/');
  if (name_start == std::string::npos) return {};
  std::size_t end = name_start;
  while (end > 0) {
    const std::size_t start = path.rfind('/', end - 1);
    const std::size_t from = start == std::string::npos ? 0 : start + 1;
    if (path.compare(from, end - from, "approved") == 0)
      return path.substr(0, from) + "unapproved" + path.substr(end);
    if (start == std::string::npos) break;
    end = start;
  }
  return {};
}

// A heading for the notice's subject: at most 40 characters, cut at a
// blank from character 40 down to 26, else after 25. A character is a
// letter with the combining marks after it, which stay with it.
std::string ShortSubjectHeading(std::string heading) {
  std::vector<std::size_t> starts;  // of each character, in octets
  for (std::size_t i = 0; i < heading.size();) {
    const auto lead = static_cast<unsigned char>(heading[i]);
    const std::size_t n = lead < 0xC0 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    char32_t cp = n == 1 ? lead : lead & (0x7F >> n);
    for (std::size_t k = 1; k < n && i + k < heading.size(); ++k) {
      cp = cp << 6 | (static_cast<unsigned char>(heading[i + k]) & 0x3F);
    }
    if (starts.empty() || charset::CanonicalCombiningClass(cp) == 0) starts.push_back(i);
    i += n;
  }
  if (starts.size() <= 40) return heading;
  for (std::size_t pos = 40; pos >= 26; --pos) {
    if (heading[starts[pos - 1]] == ' ') return heading.substr(0, starts[pos - 1]);
  }
  return heading.substr(0, starts[25]);
}

const char* TrueFalse(bool v) { return v ? "True" : "False"; }

// Request text as the notice and the change-request file give it: in
// UTF-8 (a MARC-8 request's translated), composed, its delimiters as "|"
// with blanks around them.
std::string NoticeText(marc::Utf8MarcRecordClass& record, std::string_view text) {
  return record.Marc2Utf8Display(record.AddSpacesAroundDelimiters(text));
}

// The first control octet of a value, as "0x00"; "" when it holds none.
std::string ControlOctetIn(std::string_view value) {
  for (std::size_t i = 0; i < value.size(); ++i) {
    const auto b = static_cast<unsigned char>(value[i]);
    if (b < 0x20 || b == 0x7F) return "0x" + common::String2Hex(value.substr(i, 1));
  }
  return {};
}

bool UnchangedForAMinute(const std::string& path) {
  platform::FileTime modified;
  if (!platform::FileModificationTime(path, modified)) return false;
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME, &now);
  const platform::FileTime present = platform::FileTimeFromUnix(now.tv_sec, now.tv_nsec);
  constexpr std::uint64_t kMinute = 60ULL * 10'000'000ULL;  // in 100-nanosecond ticks
  return present.ticks > modified.ticks && present.ticks - modified.ticks > kMinute;
}

// Whether a line of `text` begins, after blanks and tabs, with "[".
bool HasSectionLine(std::string_view text) {
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t end = std::min(text.find('\n', at), text.size());
    const std::size_t first = text.find_first_not_of(" \t", at);
    if (first < end && text[first] == '[') return true;
    at = end + 1;
  }
  return false;
}

// Why a request file that is not closed never will be; "" while it may
// still be being written, as a writer writes its sections first and
// [Signature] Closed last.
std::string NeverClosedReason(const std::string& path) {
  const platform::ProfileFileText file = platform::ReadProfileFile(path);
  if (!file.ok) return {};
  const std::string& t = file.text;
  if (t.starts_with("\xFF\xFE") || t.starts_with("\xFE\xFF"))
    return "it begins with a UTF-16 byte-order mark: a request file holds one octet per character, in UTF-8 or MARC-8";
  if (const std::size_t nul = t.find('\0'); nul != std::string::npos)
    return "it holds a NUL at octet " + std::to_string(nul + 1) + ": no request file does";
  if (HasSectionLine(t) || !UnchangedForAMinute(path)) return {};
  return t.empty() ? "it is empty, and has not changed for over a minute"
                   : "it holds no section line ([...]), and has not changed for over a minute";
}

}  // namespace

std::string Quillmend::ArchivePathFor(std::string_view path) const {
  const std::string& archives = settings_.LogFiles.FolderForArchives;
  if (archives.empty()) return {};
  const std::string& scanned = ProductionMode() ? current_queue_path_ : temp_folder_;
  if (archives != scanned) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string_view::npos) return {};
    return archives + std::string(path.substr(slash + 1));
  }
  const std::size_t cor = path.rfind(".cor");
  if (cor == std::string_view::npos) return {};
  return std::string(path.substr(0, cor + 1)) + "archive";
}

bool Quillmend::ReportOnce(const std::string& path, const std::string& text) {
  if (!reported_.insert(path).second) return false;
  Note(text);
  return true;
}

std::int16_t Quillmend::FindNextCorrectionDefinition() {
  if (intake_busy_) return 3;
  const internal::ScopedFlag busy(intake_busy_);
  std::int16_t answer = 1;
  counters_.RecordsChanged = 0;
  counters_.RecordsRetrieved = 0;
  std::string step = "A";
  const bool production = ProductionMode();
  std::vector<std::string> archive_list;
  bool listed_any = false;

  // The next selected queue after the current one; false past the last.
  auto next_queue = [&](const char* advance, const char* test) {
    for (;;) {
      step = advance;
      ++queue_index_;
      if (static_cast<std::size_t>(queue_index_) > settings_.QueueList.size()) {
        queue_index_ = 0;
        return false;
      }
      step = test;
      const QueueEntry& q = settings_.QueueList[static_cast<std::size_t>(queue_index_ - 1)];
      if (q.Selected) {
        current_queue_path_ = q.Path;
        return true;
      }
    }
  };

  try {
    for (bool scan = true; scan;) {
      step = "B1";
      Yield();
      const std::string folder = production ? current_queue_path_ : TempFolder();
      const std::vector<std::string> names = production ? ListQueue(folder) : platform::ListFilesEndingIn(folder, ".cor");
      if (names.empty()) {
        step = "D1";
        if (production) idle_queues_.insert(queue_index_);
        scan = production && next_queue("D2", "D3");
        continue;
      }
      listed_any = true;
      for (const std::string& name : names) {
        step = "C1";
        if (!name.ends_with(".cor")) continue;
        step = "C2";
        const std::string path = folder + name;
        if (reported_.count(path) > 0) continue;
        if (ExamineRequestFile(path, step, archive_list)) {
          answer = 2;
          break;
        }
      }
      if (answer == 2) break;
      step = "C23";
      if (!production) break;
      idle_queues_.insert(queue_index_);
      step = "C24";
      current_queue_path_.clear();
      scan = next_queue("C25", "C26");
      if (!scan) step = "C28";
    }

    step = "E1";
    for (const std::string& path : archive_list) {
      step = "E2";
      const std::string archive = ArchivePathFor(path);
      if (!archive.empty()) platform::CopyFileReplacing(path, archive);
      step = "E3";
      const platform::FileOpResult removed = platform::RemoveFile(path);
      if (!removed.ok)
        ReportOnce(path, "The request file " + path + " cannot be removed (" + removed.message +
                             "); it is passed over until the program starts again");
    }
    step = "F";
    if (!production && !listed_any) ShutDown();
    step = "H";
  } catch (const std::exception& e) {
    FatalBox("Quillmend", "Hit an unrecognized error at FNCD " + step + ".\n\nMessage: " + ErrorText(e) +
                              "\n\nNo harm done to correction requests or data; program will close.");
  }
  return answer;
}

void Quillmend::NoteRefusedOnce(const std::string& path, const std::string& reason) {
  // Once per file and version of it: a file put right is looked at anew.
  platform::FileTime modified;
  const std::string version =
      path + "\n" + (platform::FileModificationTime(path, modified) ? std::to_string(modified.ticks) : "");
  if (!refused_versions_.insert(version).second) return;
  Note("The request " + path + " is not worked: " + reason);
  RequestSetAside(path, reason);
}

void Quillmend::TypeMismatch(const std::string& path, const std::string& type,
                             std::vector<std::string>& archive_list) {
  const std::string why = "its type " + type + " is not in its path";
  if (!ProductionMode()) {
    // The queue's own file stays where it is for production to find.
    const platform::FileOpResult removed = platform::RemoveFile(path);
    RequestSetAside(path, why + (removed.ok ? "; its test copy " + path + " is removed"
                                            : "; its test copy " + path + " cannot be removed (" + removed.message + ")"));
    if (!removed.ok) reported_.insert(path);
    return;
  }
  const std::string unapproved = UnapprovedPathFor(path);
  if (!unapproved.empty()) {
    const platform::FileOpResult moved = platform::RenameNoReplace(path, unapproved);
    if (moved.ok) {
      RequestSetAside(path, why + "; moved to " + unapproved);
    } else {
      NoteRefusedOnce(path, why + ", and it cannot be moved to " + unapproved + " (" + moved.message + ")");
    }
    return;
  }
  const std::string archive = ArchivePathFor(path);
  RequestSetAside(path, why + (archive.empty() ? "; removed (no archive folder is set)"
                                               : "; archived as " + archive + " and removed"));
  archive_list.push_back(path);
}

bool Quillmend::ExamineRequestFile(const std::string& path, std::string& step,
                                   std::vector<std::string>& archive_list) {
  step = "C3";
  // A file not closed is still being written: it is found again later,
  // unless it shows that it never will be closed.
  const std::string closed = common::ReadIniValue(ctx_, path, "Signature", "Closed", "FALSE", 15);
  if (const std::string control = ControlOctetIn(closed); !control.empty()) {
    NoteRefusedOnce(path, "its [Signature] Closed holds the octet " + control + ": it is not taken as closed");
    return false;
  }
  if (!GeneralRecord().IsTrue(closed)) {
    if (const std::string never = NeverClosedReason(path); !never.empty()) NoteRefusedOnce(path, never);
    return false;
  }
  const std::string style = common::ReadIniValue(ctx_, path, "General", "Style", "NONE", 200);
  if (style == "NONE") {
    NoteRefusedOnce(path, "it has no [General] Style");
    return false;
  }
  step = "C4";
  ++counters_.RequestsReceived;
  const std::string marker = DescramblePassword(style);
  if (marker != kRequestMarker) {
    NoteRefusedOnce(path, "its [General] Style is not the marker of a request");
    return false;
  }
  step = "C5";
  std::string type = common::ReadIniValue(ctx_, path, "General", "Type", "NONE", 100);
  // The type is looked for in the queue's path, also for a test copy.
  if (type != "NONE" && QueueFileOf(path).find(type) == std::string::npos) {
    step = "C6";
    TypeMismatch(path, type, archive_list);
    return false;
  }
  step = "C9";
  CorrectionRequest request;
  std::vector<OverlongKey> overlong;
  if (!ReadCorrectionRequest(ctx_, path, GeneralRecord(), request, &overlong)) {
    NoteRefusedOnce(path, "it names no [Codes] CharacterSet");
    return false;
  }
  const std::string ils_set = Reader().VuzCharacterSet();
  if (request.CharacterSet != ils_set) {
    const std::string text =
        "Correction is defined for " + request.CharacterSet + " character set; but Vuzoder uses " + ils_set;
    // One request per start, as ever; the next start goes on past it.
    PutRequestAside(path, path, text, "Quillmend", text);
    try {
      Reader().Disconnect();
    } catch (const ComponentError& e) {
      Note("The reader did not disconnect: " + ErrorText(e));  // the program ends anyway
    }
    EndProgram(1);
  }
  if (const std::optional<RequestRefusal> refused = CheckCorrectionRequest(ctx_, request, overlong)) {
    const std::string why = RefusalText(*refused);
    PutRequestAside(path, path, why, "Correction data problem", "Data error for input file:\n" + path + "\nMessage: " + why);
    return false;
  }
  step = "C10";
  request_marker_ = marker;
  request.CharacterSet = ils_set;
  return AcceptRequest(path, std::move(request));
}

bool Quillmend::AcceptRequest(const std::string& path, CorrectionRequest request) {
  // The file stays beside the queue, under a name no scan takes, until the
  // request is done or written back: a request is never only in memory.
  const std::optional<unsigned> mode = platform::FileMode(path);
  const std::string kept_path = path + std::string(kInProgress);
  const platform::FileOpResult kept = platform::RenameNoReplace(path, kept_path);
  if (!kept.ok) {
    // Looked at again at each scan: a file in the way may go.
    NoteRefusedOnce(path, "it cannot be taken in: " + kept.message);
    return false;
  }
  const std::string archive = ArchivePathFor(path);
  if (!archive.empty()) platform::CopyFileReplacing(kept_path, archive);
  request_ = std::move(request);
  request_path_ = path;
  request_mode_ = mode.value_or(0644);
  InHand(true);
  idle_queues_.clear();
  begin_time_ = FormatDateTime(clock_.Now(), "yyyymmdd hh:mm:ss");
  if (request_.EmailNotification) PrepareNotice();
  if (settings_.LogFiles.WriteEachChangeRequest) WriteChangeRequestEntry();
  return true;
}

void Quillmend::PrepareNotice() {
  marc::Utf8MarcRecordClass& record = GeneralRecord();
  const CorrectionRequest& r = request_;
  const std::string heading = ShortSubjectHeading(
      std::string(common::Trim(record.Marc2Utf8Display(record.RemoveDelimiters(r.OldField, "")))));
  notice_subject_ = "Correction complete for: " + heading;
  const std::string archive = ArchivePathFor(request_path_);
  notice_body_ = "Correction request file: " + request_path_ + "\r\n" +
                 (archive.empty() ? std::string("Request file not archived") : "Request file archived as: " + archive);
  if (!r.RecordsToCorrectFile.empty()) notice_body_ += "\r\nCorrecting only records listed in: " + r.RecordsToCorrectFile;
  notice_body_ += "\r\n\r\nFrom: " + r.OldTag + ":" + r.OldIndicators + ":" + NoticeText(record, r.OldField);
  if (!r.OldGeographicSubdivision.empty()) notice_body_ += "\r\n   " + r.OldGeographicSubdivision;
  notice_body_ += "\r\nTo: " + r.NewTag + ":" + r.NewIndicators + ":" + NoticeText(record, r.NewField);
  if (!r.NewGeographicSubdivision.empty()) notice_body_ += "   \r\n" + r.NewGeographicSubdivision;
  notice_body_ += "\r\n\r\nWork began at " + begin_time_;
}

void Quillmend::WriteChangeRequestEntry() {
  marc::Utf8MarcRecordClass& record = GeneralRecord();
  const CorrectionRequest& r = request_;
  if (!change_requests_.is_open()) {
    change_requests_.open(settings_.LogFiles.FolderForReports + "ChangeRequests.txt", std::ios::binary | std::ios::app);
  }
  std::ostream& out = change_requests_;
  out << "Request begins " << begin_time_ << " RULES " << r.AuthorityDescCatCode << " SER " << r.AuthoritySeriesCode
      << " OLD S/SYS " << r.OldAuthoritySubjectSystemCode << " NEW S/SYS " << r.NewAuthoritySubjectSystemCode
      << " AFTER " << r.GeographicSubdivisionsComeAfter << " WHOLE " << TrueFalse(r.ChangeOnlyWholeGeographicSubdivision)
      << " FOLLOW " << TrueFalse(r.GeographicSubdivisionCanFollow) << " ROMAN " << TrueFalse(r.RomanizationChange)
      << " SUBJ ONLY " << TrueFalse(r.SubjectsOnly) << " NON SUBJ ONLY " << TrueFalse(r.NonSubjectsOnly) << "\r\n";
  out << "   From: " << r.OldTag << ":" << r.OldIndicators << ":" << NoticeText(record, r.OldField) << "\r\n";
  if (!r.OldGeographicSubdivision.empty()) out << "   " << r.OldGeographicSubdivision << "\r\n";
  out << "     To: " << r.NewTag << ":" << r.NewIndicators << ":" << NoticeText(record, r.NewField) << "\r\n";
  if (!r.NewGeographicSubdivision.empty()) out << "   " << r.NewGeographicSubdivision << "\r\n";
  out << "\r\n";
  out.flush();
}

std::vector<std::string> Quillmend::ListQueue(const std::string& folder) {
  // A relative folder would be one below wherever the program was started.
  if (folder.empty() || folder[0] != '/') {
    if (queue_faults_.insert(folder).second) Note("The queue folder " + folder + " is not an absolute path");
    return {};
  }
  platform::FileOpResult status;
  std::vector<std::string> names = platform::ListFilesEndingIn(folder, ".cor", &status);
  if (!status.ok && queue_faults_.insert(folder).second)
    Note("The queue folder " + folder + " cannot be read: " + status.message);
  return names;
}

void Quillmend::RestoreRequestsInProgress() {
  std::vector<std::string> folders;
  for (const QueueEntry& q : settings_.QueueList)
    if (!q.Path.empty() && q.Path[0] == '/') folders.push_back(q.Path);
  // The test-mode copies too; found without fixing the program's temporary
  // folder, which the settings writer watches.
  if (const platform::FolderResult temp = platform::TempFolder(); temp.ok) folders.push_back(temp.path + "/");
  std::sort(folders.begin(), folders.end());
  folders.erase(std::unique(folders.begin(), folders.end()), folders.end());
  for (const std::string& folder : folders) {
    for (const std::string& name : platform::ListFilesEndingIn(folder, std::string(".cor") + std::string(kInProgress))) {
      if (!name.ends_with(std::string(".cor") + std::string(kInProgress))) continue;
      const std::string kept = folder + name;
      const std::string path = kept.substr(0, kept.size() - kInProgress.size());
      const platform::FileOpResult back = platform::RenameNoReplace(kept, path);
      const std::string text =
          back.ok ? "The request " + path + " was being worked when the program last stopped; it is back in its queue"
                  : "The request kept as " + kept + " cannot be put back (" + back.message + "); it stays as it is";
      Note(text);
    }
  }
}

}  // namespace quillmend::application
