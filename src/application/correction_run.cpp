// The frame of one request: the BatchCat connection, the operator's
// permission, the timed search and replace with its repeated passes, the
// notice, the summary block, and the fatal ends of the run.
#include "application/correction_run.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>

#include "application/quillmend.h"
#include "batchcat/batchcat.h"
#include "application/batchcat_messages.h"
#include "correction/marc_corr_class_utf8.h"
#include "correction/write_back.h"
#include "ilsreader/quorle_class7.h"
#include "marc/utf8_marc_file.h"
#include "marc/utf8_marc_record.h"
#include "validation/orvik_class_utf8.h"

namespace quillmend::application {
namespace {

const char* TrueFalse(bool v) { return v ? "True" : "False"; }

}  // namespace

CorrectionRun::CorrectionRun(NoticeSender& notices) : notices_(notices) {}

CorrectionRun::~CorrectionRun() = default;

std::string CorrectionRun::ReportPath(const Quillmend& app, std::string_view suffix) {
  return app.Options().LogFiles.FolderForReports + "RuduRod." + app.StartupStamp() + std::string(suffix);
}

marc::Utf8MarcRecordClass& CorrectionRun::RetrievedRecord(Quillmend& app) {
  if (!retrieved_record_) retrieved_record_ = std::make_unique<marc::Utf8MarcRecordClass>(app.Ctx());
  return *retrieved_record_;
}

batchcat::BatchCat& CorrectionRun::TheBatchCat(Quillmend& app) {
  if (batchcat_) return *batchcat_;
  batchcat_ = std::make_unique<batchcat::BatchCat>(app.Ctx());
  // An update that meets a lock waits on the program's clock, yielding, so
  // that Exit and the stop time still act.
  batchcat_->RetryWait([&app](int ms) {
    std::mutex mutex;
    std::condition_variable cv;
    const std::int64_t until = app.Time().TickCount() + ms;
    for (std::int64_t now = app.Time().TickCount(); now < until; now = app.Time().TickCount()) {
      app.Yield();
      std::unique_lock<std::mutex> lock(mutex);
      app.Time().WaitFor(cv, lock, std::min<std::int64_t>(until - now, 100));
    }
  });
  return *batchcat_;
}

marc::Utf8MarcFileClass& CorrectionRun::FileReader(Quillmend& app) {
  if (!file_reader_) file_reader_ = std::make_unique<marc::Utf8MarcFileClass>(app.Ctx());
  return *file_reader_;
}

// --- PerformCorrection ---

void CorrectionRun::PerformCorrection(Quillmend& app) {
  RunCounters& c = app.Counters();
  const Settings& s = app.Options();
  c.CandidatesGathered = 0;
  c.CandidatesExamined = 0;
  request_880_.clear();
  request_880_named_.clear();
  records_file_.clear();
  last_written_.clear();
  gathering_ = true;
  candidates_worked_ = 0;
  app.DebugLine("Entering PerformCorrection at " + FormatDateTime(app.Time().Now(), "yyyymmdd.hhnnss"));
  app.DebugLine(std::string("Connected? ") + TrueFalse(connected_));

  try {
    if (!connected_ && app.ProductionMode()) ConnectToBatchCat(app);
    // The headings BatchCat knows are this request's: one removed from the
    // catalogue between two requests is looked up again.
    if (connected_) TheBatchCat(app).ForgetKnownHeadings();
    if (last_operator_checked_ != s.Vuzoder.UID) CheckPermissions(app);

    correction::MarcCorrClassUtf8& engine = app.Engine();
    if (engine.FldOrderFolder() != s.Validation.ValidationRulesPath)
      engine.FldOrderFolder(s.Validation.ValidationRulesPath);
    ++c.RequestsAccepted;
    if (SetUpValidation(app)) {
      app.DebugLine("Ready to do the actual work");
      if (app.RequestMarker() == kRequestMarker) {
        app.SetStatus("");
        const std::int64_t began = app.Time().TickCount();
        PerformCorrectionSearchAndReplace(app);
        c.MillisecondsAtWork += app.Time().TickCount() - began;
      }
    }
  } catch (const std::exception& e) {
    // What no guarded step took (a row fetch, a report file, the reader)
    // ends the program as a lost catalogue does, the request back in its
    // queue: a request is never left half worked in a run that goes on.
    VuzoderProblem(app, e);
  }

  const CorrectionRequest& r = app.Request();
  // A request refused for a file it names is back in its queue: its work
  // has not ended, and the requester is not told that it has.
  if (app.RequestInHand() && r.EmailNotification && app.ProductionMode()) {
    std::string& body = app.NoticeBody();
    body += "\r\nWork ended at " + FormatDateTime(app.Time().Now(), "yyyymmdd hh:mm:ss") + "\r\n";
    body += "\r\nRecords retrieved: " + std::to_string(c.RecordsRetrieved);
    body += "\r\nRecords changed: " + std::to_string(c.RecordsChanged);
    SendNotice(app);
  }
  WriteSessionSummary(app, false);
  if (app.RequestInHand()) {
    app.SyncReports();
    ArchiveRecordsToCorrectFile(app);
  }
}

std::int16_t CorrectionRun::ConnectWriter(Quillmend& app) {
  const Settings& s = app.Options();
  app.SetStatus("CONNECTING");
  const std::int16_t code = TheBatchCat(app).Connect(s.Vuzoder.IniPath, s.Vuzoder.UID, s.Vuzoder.PWD);
  connected_ = code == 0;
  if (connected_) app.DebugLine("Connection OK");
  return code;
}

void CorrectionRun::ConnectWriterFirst(Quillmend& app) {
  if (!connected_ && app.ProductionMode()) ConnectWriter(app);
}

void CorrectionRun::ConnectToBatchCat(Quillmend& app) {
  if (const std::int16_t code = ConnectWriter(app); code != 0) {
    std::int16_t status = 0;
    app.FatalBox("Quillmend", "Error while attempting to connect to Vuzoder:\n\n" +
                                  BatchCatMessage(code, status, "C", "U"));
  }
}

void CorrectionRun::CheckPermissions(Quillmend& app) {
  const Settings& s = app.Options();
  app.DebugLine("Checking permissions");
  app.SetStatus("PERMISSIONS");
  try {
    ilsreader::QuorleClass7& reader = app.Reader();
    // A reader made afresh (at start-up without settings, or after a lost
    // connection) learns where to look first.
    GiveReaderConnectionData(app);
    reader.OperatorId(s.Vuzoder.UID);
    reader.RetrieveOperatorPermissions();
  } catch (const std::exception& e) {
    PermissionFailure(app, ErrorText(e));
    return;
  }
  if (!app.Reader().OperatorBibUpdate()) {
    app.FatalBox("Quillmend",
                 "The operator identified to this program does not have permission to modify bib records.\n"
                 "At least one correction definition was discarded.");
  }
  last_operator_checked_ = s.Vuzoder.UID;
}

void CorrectionRun::PermissionFailure(Quillmend& app, const std::string& error) {
  const std::string now = FormatDateTime(app.Time().Now(), "yyyy-mm-dd hh:mm:ss");
  if (app.Options().General.NightShiftMode && !retried_) {
    retried_ = true;
    try {
      app.Reader().Disconnect();
    } catch (const std::exception&) {
      // The reader is let go either way.
    }
    app.Yield();
    app.Yield();
    app.ReplaceReader();
    app.Yield();
    app.Yield();
    GiveReaderConnectionData(app);
    earlier_failure_ = now + " " + error;
    app.SetStatus("PERMISSIONS re-looping");
    CheckPermissions(app);
    return;
  }
  const std::string message = now + " " + error;
  WriteErrorStatus(app, message);
  app.WriteBackRequestInHand();
  app.Yield();
  app.FatalBox("Quillmend", "Encountered severe error; see ErrorStatus file. Program will quit.\n\n" + message);
}

void CorrectionRun::GiveReaderConnectionData(Quillmend& app) {
  const Settings& s = app.Options();
  ilsreader::QuorleClass7& reader = app.Reader();
  reader.DSN(s.ODBC.DSN);
  reader.uID(s.ODBC.UID);
  reader.PWD(s.ODBC.PWD);
  reader.TableNamePrefix(s.ODBC.TNP);
}

// --- The search and replace ---

void CorrectionRun::PerformCorrectionSearchAndReplace(Quillmend& app) {
  const Settings& s = app.Options();
  if (s.General.Debug && !app.Log().IsOpen())
    app.Log().OpenForOutput(s.LogFiles.FolderForReports + "Debug." + app.StartupStamp() + ".txt");
  app.DebugLine("Entry into PerformCorrectionSearchAndReplace");
  app.DebugLine("ODBC connection information: " + s.ODBC.DSN + ":" + s.ODBC.TNP);
  RequestWork work;
  app.SetStatus("SEARCHING", StatusColour::kRed);
  app.Yield();
  GiveReaderConnectionData(app);
  SetUpCharacterSets(app);

  step_label_ = "engine set-up";
  try {
    app.SetUpCorrectionEngine();
  } catch (const std::exception& e) {
    // A value the engine refuses is the request's own fault: it is set
    // aside, and the queue goes on.
    app.PutRequestInHandAside(ErrorText(e));
    return;
  }

  HeadingSearch heading = MakeHeadingSearch(app.GeneralRecord(), app.Request().OldField);
  work.heading_text = std::move(heading.heading_text);
  work.search_words = std::move(heading.words);
  const CorrectionRequest& r = app.Request();
  app.DebugLine("File of records to correct? " + r.RecordsToCorrectFile);
  if (!r.RecordsToCorrectFile.empty()) {
    if (!ReadRecordsToCorrectFile(app, work)) return;
  }
  const bool search = r.RecordsToCorrectFile.empty() || r.RecordsToCorrectHandling != "N";
  for (;;) {
    gathering_ = true;
    if (search) SearchIndexes(app, work);
    gathering_ = false;
    WorkCandidates(app, work);
    if (!(search && work.overflow && work.changed_in_pass)) break;
    work.overflow = false;
    work.changed_in_pass = false;
    work.candidates.Clear();
    work.pass_count = 0;
    app.SetStatus("SEARCHING");
    app.Yield();
  }
}

// --- Ends ---

void CorrectionRun::StoppedAtStopTime(Quillmend& app) {
  const RunCounters& c = app.Counters();
  const std::string where = gathering_ ? std::string("while gathering candidates")
                                       : "after " + std::to_string(candidates_worked_) + " of " +
                                             std::to_string(c.CandidatesGathered) + " candidates";
  const std::string written =
      std::to_string(c.RecordsChanged) + (app.ProductionMode() ? " records written" : " records would have been written");
  stopped_line_ = "stopped at the stop time " + where + " (" + written +
                  "): the request is back in its queue and is worked again from the start at the next run";
  app.NotWorkedLine(app.RequestPath(), "-", stopped_line_);
}

void CorrectionRun::VuzoderProblem(Quillmend& app, const std::exception& error) {
  const std::string text = ErrorText(error);
  app.WriteBackRequestInHand();
  WriteSessionSummary(app, true);
  app.Yield();
  const std::string gone = "Vuzoder seems to have gone away.  Will cancel\nStep: " + step_label_;
  if (text.empty()) app.FatalBox("Vuzoder problem", gone);
  if (app.Ui().AskYesNo("Vuzoder problem", gone + "\nWant to see the full message?", true))
    app.Ui().MessageBox("Vuzoder problem", "Full message: " + text);
  app.EndProgram(1);
}

// --- The notice ---

void CorrectionRun::SendNotice(Quillmend& app) {
  const CorrectionRequest& r = app.Request();
  if (r.EmailAddress.empty()) return;
  notices_.Send(app, Notice{app.NoticeSubject(), app.NoticeBody(), NoticeRecipients(r)});
}

}  // namespace quillmend::application
