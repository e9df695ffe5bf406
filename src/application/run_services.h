// The work that the main window hands off: the correction run of one
// request, the summaries, the notice mail, the options dialog and the
// review. Later parts of the application fill it; until they do, the
// program runs with NotBuiltServices. A front end that wraps the run's
// services passes every hook on: a hook with a default of its own would let
// a wrapper drop it unseen, so only those that mean nothing to a run have
// one.
#pragma once

#include <set>
#include <string>
#include <string_view>

namespace quillmend::application {

class Quillmend;

class RunServices {
 public:
  virtual ~RunServices() = default;

  // False while the correction run is missing: production mode then
  // refuses to start, so that no request is taken in and lost.
  virtual bool CorrectionRunBuilt() const = 0;
  // Why Start (or a start later) is refused now, "" when it is not; the
  // main window shows the text. By default: production mode while the
  // correction run is missing.
  virtual std::string StartRefusal(const Quillmend& app) const;
  // Works the accepted request (app.Request()) from beginning to end. It
  // yields through app.Yield() and app.CheckStopTimeAndPause(); either may
  // end the program (the ProgramEnd unwinding, see quillmend.h).
  virtual void PerformCorrection(Quillmend& app) = 0;
  // Rewrites the summary file of the run; `final` at the program's end.
  virtual void WriteSessionSummary(Quillmend& app, bool final) = 0;
  // The summary over every run whose summary lies in the reports folder.
  virtual void WriteFinalSummary(Quillmend& app) = 0;
  // Mails the notice text of the request in hand.
  virtual void SendNotice(Quillmend& app) = 0;
  // True when `path` names a file the run is still writing (a report file
  // it holds open): the review leaves such a file as it is.
  virtual bool WritesTo(const std::string& path) const {
    (void)path;
    return false;
  }

  // At start-up, before the reader's first connection: in production mode
  // the run's own writer connects, quietly (the run says why when it
  // connects itself). A connection that may write rolls back what a writer
  // stopped on the way left in the catalogue, which the read-only reader
  // could not read past.
  virtual void ConnectWriterFirst(Quillmend& app) = 0;
  // The stop time ends the program in the middle of the request in hand,
  // before it is written back: the run says how far it came, in NotWorked
  // and in the summary block to come.
  virtual void StoppedAtStopTime(Quillmend& app) = 0;
  // Puts the run's report files written since the last call on disk, and
  // the folders of those it made but `folders_synced` (ReportFiles::Sync);
  // raises ComponentError for one that cannot be.
  virtual void SyncReports(Quillmend& app, std::set<std::string>& folders_synced) = 0;

  // The options dialog and the review window (front ends with windows
  // only; the headless one offers neither).
  virtual void ShowOptions(Quillmend& app) = 0;
  virtual void Preview(Quillmend& app) = 0;
};

// What the program does before the correction run and the dialogs exist:
// nothing; production mode refuses to start.
class NotBuiltServices : public RunServices {
 public:
  bool CorrectionRunBuilt() const override { return false; }
  void PerformCorrection(Quillmend&) override {}
  void WriteSessionSummary(Quillmend&, bool) override {}
  void WriteFinalSummary(Quillmend&) override {}
  void SendNotice(Quillmend&) override {}
  void ConnectWriterFirst(Quillmend&) override {}
  void StoppedAtStopTime(Quillmend&) override {}
  void SyncReports(Quillmend&, std::set<std::string>&) override {}
  void ShowOptions(Quillmend&) override {}
  void Preview(Quillmend&) override {}
};

}  // namespace quillmend::application
