// Whole correction runs on a real catalogue: records stored and indexed by
// the loader on an engine, the cataloguing rows BatchCat needs, a queue and
// a reports folder, settings for either mode, and the program run in the
// test's process (a fake clock and front end, a recording notice sender)
// or as the headless program in a process of its own.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app_test_support.h"
#include "application/correction_run.h"
#include "application/notice_sender.h"
#include "cataloguing_rows.h"
#include "test_catalogue.h"

namespace quillmend::application::testing {

using ilsreader::testing::Engine;

class RecordingNoticeSender : public NoticeSender {
 public:
  void Send(Quillmend&, const Notice& notice) override { sent.push_back(notice); }
  std::vector<Notice> sent;
};

// What the catalogue holds of a record: its text, master row and history.
struct StoredRecord {
  std::string record;
  std::string master;   // LIBRARY_ID, SUPPRESS_IN_OPAC, UPDATE_DATE
  std::string history;  // each row's date, operator and action type
  friend bool operator==(const StoredRecord&, const StoredRecord&) = default;
};

// The lines the program can write that the test has not read yet: as many
// of its short lines as a socket's smallest send buffer holds (six on
// Linux 6), counted once on this machine.
int LinesAhead();

class CatalogueProgram {
 public:
  explicit CatalogueProgram(Engine engine);
  ~CatalogueProgram();
  // False when the engine is not available (the test skips).
  bool Available() const { return catalogue_ != nullptr; }
  ilsreader::testing::TestCatalogue& Catalogue() { return *catalogue_; }
  const batchcat::testing::CataloguingRows& Rows() const { return rows_; }

  // Stores and indexes a bibliographic record of library `library`; call
  // Index() after the last.
  void Store(std::int64_t id, const std::string& record, const std::string& library = "5");
  void Index();

  // BatchCat writes through the catalogue's read-only data source from now
  // on, as an operator who may log in there; call before WriteSettings.
  void ReadOnlyBatchCat();

  // The settings of a run: production or test mode, reports on, the one
  // queue, the validation scheme; `extra` is added as it stands (sections
  // and keys, after the scheme in [Validation]).
  void WriteSettings(bool production, const std::string& extra = "", int validation_scheme = 2);
  // The settings file of the headless program (under XDG_CONFIG_HOME).
  std::string ProgramSettingsFile() const { return scratch.Root() + "/config/quillmend/Quillmend.INI"; }
  // Writes `request` into the queue as `name`.
  void Queue(const CorrectionRequest& request, const std::string& name = "request.cor");

  // Runs the program in this process from Start until a pass over the
  // queue finds nothing; the exit status. A new Quillmend object each
  // time: a run of the program, as from the command line. With `stop_at`,
  // started at once with that stop time instead.
  int Run(bool test_mode_option = false, std::optional<DateTime> stop_at = std::nullopt);
  // Runs build/.../quillmend with `args` in a process of its own, its
  // settings ProgramSettingsFile(); `on_line` sees each line of its output
  // and may answer true to have it killed with `signal` at once. The exit
  // status, or 128 + the signal that ended it. The program is never more
  // than LinesAhead() lines ahead of `on_line`.
  int RunProgram(const std::vector<std::string>& args, const std::function<bool(const std::string&)>& on_line = {},
                 int signal = 9);
  const std::vector<std::string>& ProgramOutput() const { return output_; }
  // A program and its arguments that RunProgram starts the program under
  // (strace, say); none by default.
  std::vector<std::string> run_under;

  // What the catalogue holds of `id`, read through the read-only reader.
  StoredRecord Read(std::int64_t id);
  std::string ReadRecord(std::int64_t id) { return Read(id).record; }
  // The text of the report file of the last run (of the latest stamp) with
  // `suffix` ("" when none).
  std::string Report(const std::string& suffix) const;
  std::vector<std::string> ReportLines(const std::string& suffix) const;
  // The lines of the last run's NotWorked report, without their time.
  std::vector<std::string> NotWorkedLines() const;
  // `record` as the engine changes it under `request` (unchanged when it
  // does not), set up as the run sets it up.
  std::string Corrected(const CorrectionRequest& request, const std::string& record);

  Scratch scratch;
  FakeClock clock;
  FakeFrontEnd ui;
  RecordingNoticeSender notices;
  std::unique_ptr<CorrectionRun> run;
  std::unique_ptr<Quillmend> app;
  std::string queue, reports, ils;

 private:
  ilsreader::testing::TestCatalogue* catalogue_ = nullptr;
  batchcat::testing::CataloguingRows rows_;
  std::vector<std::pair<std::int64_t, std::string>> to_index_;
  std::vector<std::string> output_;
  std::string settings_text_;
};

// A subject request of action type 0: 150 $aCats$xBehavior into
// $aCats$xPsychology, in UTF-8.
CorrectionRequest CatsRequest();

// A 650 line of BibRecord's form.
std::pair<std::string, std::string> Subject(const std::string& body);

}  // namespace quillmend::application::testing
