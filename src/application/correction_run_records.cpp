// Each candidate record: retrieved, held to the request's owning libraries,
// changed by the engine, validated when the scheme asks for it, written back
// through BatchCat in production mode, and counted; with the changed-record
// files both modes write.
#include <cstdlib>

#include "application/batchcat_messages.h"
#include "application/before_and_after.h"
#include "application/correction_run.h"
#include "application/quillmend.h"
#include "batchcat/batchcat.h"
#include "common/component_error.h"
#include "correction/marc_corr_class_utf8.h"
#include "correction/write_back.h"
#include "ilsreader/quorle_class7.h"
#include "marc/utf8_marc_record.h"
#include "validation/orvik_class_utf8.h"

namespace quillmend::application {
namespace {

constexpr int kInput = 1;
constexpr int kNumber = 4;

// The debug log's form of a record's display: lines ended by CR LF.
std::string Display(marc::Utf8MarcRecordClass& record, int output) {
  return record.TextFormatted(output, 2, "", true, 10, 0);
}

}  // namespace

bool IsRecordNumber(std::string_view text) {
  if (text.empty() || text.size() > 10) return false;
  for (const char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return std::strtoll(std::string(text).c_str(), nullptr, 10) <= 2147483647LL;
}

void CorrectionRun::SetUpCharacterSets(Quillmend& app) {
  const std::string& rules = app.Options().Validation.ValidationRulesPath;
  ilsreader::QuorleClass7& reader = app.Reader();
  marc::Utf8MarcRecordClass& general = app.GeneralRecord();
  general.FldOrderFolder(rules);
  general.CharacterSetIn(reader.VuzCharacterSet());
  general.CharacterSetOut(reader.VuzCharacterSet());
  app.Engine().CharacterSet(reader.VuzCharacterSet());
  validation::OrvikClassUtf8& validator = Validator(app);
  if (validator.CharacterSetIn() != reader.VuzCharacterSet()) validator.CharacterSetIn(reader.VuzCharacterSet());
  marc::Utf8MarcRecordClass& retrieved = RetrievedRecord(app);
  retrieved.CharacterSetIn(general.CharacterSetIn());
  retrieved.CharacterSetOut(general.CharacterSetOut());
  retrieved.FldOrderFolder(rules);
  validator.CharacterSetOut(reader.VuzCharacterSet());
  app.Request().CharacterSet = reader.VuzCharacterSet();
}

void CorrectionRun::WorkCandidates(Quillmend& app, RequestWork& work) {
  if (work.candidates.Size() == 0) return;
  if (app.Options().General.Debug) {
    std::string list = work.candidates.Text();
    std::string lines;
    for (const char c : list) lines += c == '*' ? std::string("\r\n") : std::string(1, c);
    app.DebugLine("Records to correct:\n" + lines);
    app.Log().Flush();
  }
  app.SetStatus("WORKING", StatusColour::kRed);
  app.Yield();
  for (const std::string& number : work.candidates.Numbers()) {
    app.Yield();
    app.CheckStopTimeAndPause();
    if (number.empty()) continue;
    WorkRecord(app, work, number);
    candidates_worked_ = app.Counters().CandidatesExamined;
    // The reports of a run cut short go up to its last record.
    reports_.Flush();
  }
}

bool CorrectionRun::LeftUnchanged(Quillmend& app, const std::string& number, std::string_view record) {
  // The write keeps a leader as it is held: one that holds a control
  // octet would go back so.
  if (const std::string reason = marc::UnprintableLeaderReason(record.substr(0, 24)); !reason.empty()) {
    app.RecordPassedOver(number, "left unchanged: " + reason);
    return true;
  }
  // A record whose retrieval load lost something of it (a field it
  // dropped, text that is not what its leader says) is not worked: the
  // engine would hand back, and the write-back store, what the load made
  // of it. Notes that lose nothing (leader lengths, "#" indicators, an 008
  // padded with blanks) are mended by the write.
  const marc::Utf8MarcRecordClass& retrieved = RetrievedRecord(app);
  if (!retrieved.MarcRecordInLosesData()) return false;
  std::string notes = retrieved.MarcRecordInRepairText();
  for (std::size_t at = notes.find('\n'); at != std::string::npos; at = notes.find('\n', at))
    notes.replace(at, 1, "; ");
  app.RecordPassedOver(number, "left unchanged: " + notes);
  return true;
}

void CorrectionRun::WorkRecord(Quillmend& app, RequestWork& work, const std::string& number) {
  RunCounters& c = app.Counters();
  const Settings& s = app.Options();
  const CorrectionRequest& r = app.Request();
  const bool debug = s.General.Debug;
  ilsreader::QuorleClass7& reader = app.Reader();
  correction::MarcCorrClassUtf8& engine = app.Engine();
  marc::Utf8MarcRecordClass& general = app.GeneralRecord();

  ++c.CandidatesExamined;
  app.SetStatus("WORKING " + std::to_string(c.CandidatesExamined) + "/" + std::to_string(c.CandidatesGathered));
  // A number the reader, BatchCat and the catalogue's keys cannot take is
  // no record the catalogue holds for the program: a catalogue made before
  // its loader kept to them may list one in its index.
  if (!IsRecordNumber(number)) {
    app.RecordNotFound(number);
    return;
  }
  app.DebugLine("Ready to examine bib " + number);
  app.Log().Flush();
  current_bib_id_ = number;
  write_back_.reset();

  Guarded(app, "EOR 1", [&] {
    app.CheckStopTimeAndPause();
    reader.RetrieveBibRecord(number);
    RetrievedRecord(app).MarcRecordIn(reader.BibRecord());
    if (debug) {
      app.DebugLine(Display(RetrievedRecord(app), 0));
      app.DebugLine("");
      app.Log().Flush();
    }
  });
  if (debug) {
    general.MarcRecordIn(reader.BibRecord());
    app.DebugLine("Ready to examine bib " + number);
    app.DebugLine(Display(general, 1));
    app.DebugLine("");
  }

  std::string record = reader.BibRecord();
  if (record.empty()) {
    app.RecordNotFound(number);
    return;
  }
  // Every record retrieved is inspected, whether it is worked or passed over.
  ++c.RecordsInspected;
  ++c.RecordsRetrieved;
  const std::string library_text = reader.BibOwningLibraryNumber();
  const auto library = static_cast<std::int32_t>(std::strtol(library_text.c_str(), nullptr, 10));
  if (r.OwningLibraryLimited && r.OwningLibraryLimitation.find(" " + library_text + " ") == std::string::npos)
    return;
  if (LeftUnchanged(app, number, record)) return;
  const double date = reader.BibDateLastModifiedVB();
  const auto id = static_cast<std::int32_t>(std::strtol(number.c_str(), nullptr, 10));
  const std::int16_t scheme = s.Validation.ValidationScheme;

  for (;;) {
    app.DebugLine("About to call correction DLL");
    std::int16_t answer = 0;
    try {
      answer = static_cast<std::int16_t>(engine.ChangeThisRecord(record));
    } catch (const std::exception& e) {
      // The record's own trouble (a change its fields cannot hold): the
      // next record is worked all the same.
      app.RecordPassedOver(number, "The correction stopped on an error: " + ErrorText(e));
      return;
    }
    app.DebugLine("Return value from correction: " + std::to_string(answer));
    app.Log().Flush();
    app.DebugLine("Return code from correction: " + std::to_string(answer));
    LogCorrectionDetails(app, 1, answer);
    // Counted once the catalogue has taken them.
    const int fields = engine.LogMessageCount();
    app.DebugLine("Details of changes successfully written");
    app.Log().Flush();

    switch (answer) {
      case 0:
      case 2: {
        work.changed_in_pass = true;
        app.CheckStopTimeAndPause();
        bool validated = false;
        if (scheme == 0 || scheme == 1) {
          ValidateChangedRecord(app, record, validated);
          if (validated) LogCorrectionDetails(app, 2, answer);
        }
        if (!TextForCatalogue(app, number, record, validated)) return;
        // The write-back's guard covers what follows it for this record.
        Guarded(app, "VNM 7", [&] {
          const std::int32_t written =
              WriteRecordToVuzoder(app, "B", id, record, library, date, reader.BibRecordIsSuppressed());
          app.DebugLine("Return from writing records: " + std::to_string(written));
          app.Log().Flush();
          if (CountWriteBack(app, number, record, written, date)) c.FieldsChanged += fields;
          app.CheckStopTimeAndPause();
        });
        return;
      }
      case 1: {
        work.unchanged.Add(number);
        if (scheme != 0) return;
        bool validated = false;
        ValidateChangedRecord(app, record, validated);
        if (!validated) return;
        LogCorrectionDetails(app, 2, 1);
        if (!TextForCatalogue(app, number, record, true)) return;
        Guarded(app, "VNM 8", [&] {
          const std::int32_t owning =
              static_cast<std::int32_t>(std::strtol(reader.BibOwningLibraryNumber().c_str(), nullptr, 10));
          const std::int32_t written =
              WriteRecordToVuzoder(app, "B", id, record, owning, date, reader.BibRecordIsSuppressed());
          if (CountWriteBack(app, number, record, written, date)) ++c.ValidationOnlyChanges;
        });
        return;
      }
      case 24:
      case 25: {
        const bool indirect = answer == 24;
        const std::string form =
            LookUpPlaceNameForm(indirect ? "I" : "D", indirect ? engine.DirectForm() : engine.IndirectForm());
        if (form.empty()) return;
        if (indirect) {
          engine.IndirectForm(form);
        } else {
          engine.DirectForm(form);
        }
        continue;
      }
      default:
        return;
    }
  }
}

bool CorrectionRun::CountWriteBack(Quillmend& app, const std::string& number, const std::string& record,
                                   std::int32_t written, double date) {
  RunCounters& c = app.Counters();
  // The record is worked: a stop from now on comes after it.
  candidates_worked_ = c.CandidatesExamined;
  if (written != 0) {
    NoteNotWritten(app, number, written);
    LogUpdateError(app, number, record, written, date);
    return false;
  }
  ++c.TotalRecordsChanged;
  ++c.RecordsChanged;
  last_written_ = number;
  return true;
}

std::string CorrectionRun::LookUpPlaceNameForm(std::string_view, std::string_view) const { return {}; }

// --- Write-back ---

correction::WriteBack& CorrectionRun::WriteBackOfRecord(Quillmend& app) {
  if (!write_back_) write_back_ = std::make_unique<correction::WriteBack>(RetrievedRecord(app), app.Reader().BibRecord());
  return *write_back_;
}

bool CorrectionRun::TextForCatalogue(Quillmend& app, const std::string& number, std::string& record,
                                     bool validated) {
  // A 502 goes back re-cast only where the validator did it.
  const bool recast = validated && ValidationReCastThesisNotes();
  correction::CatalogueText written = WriteBackOfRecord(app).ForCatalogue(app.Engine(), record, recast);
  if (written.record.empty()) {
    NoteNotWritten(app, number, "The changed record cannot be written: " + written.error);
    return false;
  }
  LogAlsoWritten(app, written);
  record = std::move(written.record);
  return true;
}

std::int32_t CorrectionRun::WriteRecordToVuzoder(Quillmend& app, std::string_view kind, std::int32_t number,
                                                  const std::string& record, std::int32_t owning_library,
                                                  double date, bool suppressed) {
  const Settings& s = app.Options();
  std::int32_t answer = 0;
  if (app.ProductionMode()) {
    if (kind != "B") {
      // Nothing but bibliographic records goes back; the code is one that
      // no message knows.
      answer = -6;
    } else {
      try {
        const bool guarantee = s.Validation.GuaranteeBibliographicUpdate;
        const std::string text = std::to_string(number);
        const std::string before = guarantee ? GetLastBibActionDate(app, text) : std::string();
        answer = TheBatchCat(app).UpdateBibRecord(number, record, date, owning_library, s.Vuzoder.CatalogingLocation,
                                            suppressed, "", "");
        if (answer == 0 && guarantee && GetLastBibActionDate(app, text) == before) answer = -5;
      } catch (const std::exception& e) {
        Disconnected(app, number, e);
      }
    }
  }
  if (!s.LogFiles.WriteChangedRecordsToFile) return answer;
  WriteChangedRecordFiles(app, record, answer);
  return answer;
}

void CorrectionRun::WriteChangedRecordFiles(Quillmend& app, const std::string& record, std::int32_t answer) {
  if (answer != 0) {
    reports_.Write(ReportPath(app, "ChangedErrors.mrc"), record);
    return;
  }
  marc::Utf8MarcRecordClass& general = app.GeneralRecord();
  general.MarcRecordIn(record);
  const std::string txt = ReportPath(app, "Changed.txt");
  reports_.Line(txt, RecordUtf8Display(general));
  reports_.Line(txt, "");
  reports_.Write(ReportPath(app, "Changed.mrc"), record);
  WriteBeforeAndAfter(RetrievedRecord(app), general, reports_, ReportPath(app, "Changed.bna"));
}

void CorrectionRun::Disconnected(Quillmend& app, std::int32_t number, const std::exception& error) {
  // When the catalogue itself refused, the box says why in words.
  std::string reason;
  if (const auto* e = dynamic_cast<const ComponentError*>(&error);
      e != nullptr && e->Source() == batchcat::kBatchCatSource &&
      (e->Number() == batchcat::kErrorReadOnly || e->Number() == batchcat::kErrorLocked ||
       e->Number() == batchcat::kErrorStorage || e->Number() == batchcat::kErrorFileReplaced))
    reason = e->Text();
  const std::string record = std::to_string(number);
  app.Note("Record " + record + " was not written: " + ErrorText(error));
  app.RecordNotWritten(record, ErrorText(error));
  const std::int32_t written = app.Counters().RecordsChanged;
  app.NotWorkedLine(app.RequestPath(), "-",
                    "stopped after " + std::to_string(written) + " records of this request were written" +
                        (last_written_.empty() ? std::string() : "; last " + last_written_));
  WriteSessionSummary(app, true);
  app.WriteBackRequestInHand();
  app.FatalBox("Quillmend", "We've been disconnected.  Will cancel" + (reason.empty() ? "" : "\n" + reason));
}

void CorrectionRun::NoteNotWritten(Quillmend& app, const std::string& number, std::int32_t answer) {
  std::int16_t status = 0;
  NoteNotWritten(app, number, BatchCatMessage(answer, status, "U", "B") + " (return code: " + std::to_string(answer) + ")");
}

void CorrectionRun::NoteNotWritten(Quillmend& app, const std::string& number, const std::string& why) {
  app.Note("Record " + number + " was not written: " + why);
  app.RecordNotWritten(number, why);
  // The details said what the change was: they say too that it was lost.
  const std::string details = ReportPath(app, "Details.txt");
  if (app.Options().LogFiles.WriteDetailsOfChanges && reports_.IsOpen(details))
    reports_.Line(details, "  Not written: " + why);
}

std::string CorrectionRun::GetLastBibActionDate(Quillmend& app, const std::string& number) {
  ilsreader::QuorleClass7& reader = app.Reader();
  const std::optional<std::int64_t> id = ilsreader::RecordId(number);
  reader.BindParameter(1, kInput, kNumber, id.value_or(0));
  reader.ExecuteSQL("SELECT ACTION_DATE FROM " + reader.TableNamePrefix() +
                        "BIB_HISTORY WHERE BIB_ID = ? ORDER BY ACTION_DATE DESC",
                    app.IndexResultSet);
  std::string latest;
  if (reader.GetNextRow(app.IndexResultSet)) {
    latest = reader.CurrentRow(app.IndexResultSet, 1);
    // Read to the end, so that no statement is left open on the catalogue.
    while (reader.GetNextRow(app.IndexResultSet)) {
    }
  } else {
    latest = std::to_string(app.Time().TickCount());
  }
  return latest;
}

}  // namespace quillmend::application
