// The correction run: what the main window hands off once a request has
// been taken in. It works the request in hand from beginning to end
// (connect to BatchCat once, check the operator's permission, gather the
// candidate records, change each, write it back, report), writes the
// summaries, and sends the notice through a NoticeSender. It keeps the
// state that outlives one request: the BatchCat object, the report files,
// the retrieved-record object and the run's flags.
//
// Files by concern: correction_run.cpp (the request's frame, the fatal
// ends, the notice), correction_run_search.cpp (the candidate search and
// the records-to-correct file), correction_run_records.cpp (each record,
// validation and write-back), correction_run_validation.cpp (the
// validation object's set-up and the hand-over of a record),
// correction_run_reports.cpp (the report files and the summaries).
//
// Every value of a request reaches SQL as a bound parameter.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "application/notice_sender.h"
#include "application/report_files.h"
#include "application/run_services.h"

namespace quillmend::batchcat {
class BatchCat;
}
namespace quillmend::correction {
struct CatalogueText;
struct FieldOctets;
class WriteBack;
}  // namespace quillmend::correction
namespace quillmend::marc {
class Utf8MarcRecordClass;
class Utf8MarcFileClass;
}  // namespace quillmend::marc
namespace quillmend::validation {
class OrvikClassUtf8;
}

namespace quillmend::application {

class Quillmend;

// A pass gathering more numbers than this is followed by another once a
// record of it has been changed.
inline constexpr std::int32_t kPassLimit = 30000;

// A record number the catalogue, the reader and BatchCat all take: 1 to 10
// digits, at most 2147483647.
bool IsRecordNumber(std::string_view text);

// The supplementary rule file a request names, as the validation object
// is to read it: "" for none; a name or a relative path is read from
// `rules_folder`, and every path must lie inside that folder once its
// links are resolved. Nothing for one that does not, or when there is no
// rules folder.
std::optional<std::string> SupplementaryRuleFile(const std::string& rules_folder, const std::string& named);

// What the candidate search looks for: the comparison form of the old
// heading (without its subfield pattern for the engine) and, for a pattern
// that names words, those words in their order.
struct HeadingSearch {
  std::string heading_text;
  std::vector<std::string> words;
};
HeadingSearch MakeHeadingSearch(const marc::Utf8MarcRecordClass& record, std::string_view old_field);
// True when each word occurs in `normal` after the one before (an empty
// word anywhere before its end).
bool WordsOccurInOrder(std::string_view normal, const std::vector<std::string>& words);

class CorrectionRun : public RunServices {
 public:
  // `notices` must outlive the object.
  explicit CorrectionRun(NoticeSender& notices);
  ~CorrectionRun() override;
  CorrectionRun(const CorrectionRun&) = delete;
  CorrectionRun& operator=(const CorrectionRun&) = delete;

  bool CorrectionRunBuilt() const override { return true; }
  void PerformCorrection(Quillmend& app) override;
  void ConnectWriterFirst(Quillmend& app) override;
  void WriteSessionSummary(Quillmend& app, bool final) override;
  void WriteFinalSummary(Quillmend& app) override;
  void SendNotice(Quillmend& app) override;
  bool WritesTo(const std::string& path) const override { return reports_.Holds(path); }
  void SyncReports(Quillmend&, std::set<std::string>& folders_synced) override { reports_.Sync(folders_synced); }
  void StoppedAtStopTime(Quillmend& app) override;
  // The options dialog and the review window belong to front ends with
  // windows; the headless program offers neither.
  void ShowOptions(Quillmend&) override {}
  void Preview(Quillmend&) override {}

  // The name of the guarded database step in hand.
  const std::string& StepLabel() const { return step_label_; }
  // "RuduRod." + start-up stamp + `suffix` in the reports folder.
  static std::string ReportPath(const Quillmend& app, std::string_view suffix);

  // --- Report lines (correction_run_reports.cpp) ---

  // The details of the engine's answer for the record in hand: mode 1
  // after ChangeThisRecord, 2 after validation changed the record.
  void LogCorrectionDetails(Quillmend& app, std::int16_t mode, std::int16_t answer);
  void LogUpdateError(Quillmend& app, const std::string& number, const std::string& record, std::int32_t answer,
                      double date);
  // The details of what else the write-back of the record in hand carries,
  // as `text` gives it: each field written otherwise than the catalogue
  // held it that the engine's change log does not name, the translation of
  // a MARC-8 record, and each note of the retrieved record's load whose
  // repair is written.
  void LogAlsoWritten(Quillmend& app, const correction::CatalogueText& text);

  // --- Write-back (correction_run_records.cpp) ---

  // Production mode: the record through BatchCat (and the history check
  // when asked for); both modes: the changed-record files. 0 when written
  // (or nothing to write in test mode); BatchCat's code, -5 when the
  // history shows no change, -6 for a kind other than "B".
  std::int32_t WriteRecordToVuzoder(Quillmend& app, std::string_view kind, std::int32_t number,
                                    const std::string& record, std::int32_t owning_library, double date,
                                    bool suppressed);
  // The newest history date of a record; the tick count when it has none.
  std::string GetLastBibActionDate(Quillmend& app, const std::string& number);
  // The other form of a place name; this system has no source of them.
  std::string LookUpPlaceNameForm(std::string_view kind, std::string_view place) const;

 private:
  // What one request gathers and keeps across its passes.
  struct RequestWork {
    NumberList candidates;
    NumberList unchanged;
    std::int32_t pass_count = 0;
    bool overflow = false;
    bool changed_in_pass = false;
    std::string heading_text;
    std::vector<std::string> search_words;
    std::unordered_set<std::string> headings_seen;
  };

  // correction_run.cpp
  // The run's writer connected; BatchCat's answer (0 connected).
  std::int16_t ConnectWriter(Quillmend& app);
  void ConnectToBatchCat(Quillmend& app);
  void CheckPermissions(Quillmend& app);
  void PermissionFailure(Quillmend& app, const std::string& error);
  void PerformCorrectionSearchAndReplace(Quillmend& app);
  void GiveReaderConnectionData(Quillmend& app);
  // An error in a guarded step: the request written back, the summary,
  // the box, the end.
  [[noreturn]] void VuzoderProblem(Quillmend& app, const std::exception& error);
  // Runs `step` as the guarded step `label`.
  template <class Step>
  void Guarded(Quillmend& app, std::string_view label, Step&& step);

  // correction_run_search.cpp
  // False when the request was set aside for its file.
  bool ReadRecordsToCorrectFile(Quillmend& app, RequestWork& work);
  // The file as it lies in a queue folder, links resolved; nothing when the
  // request was set aside for it.
  std::optional<std::string> ResolveRecordsToCorrectFile(Quillmend& app, const std::string& given);
  // The numbers of the records of a MARC file (the 001) and of the lines of
  // a list, in order; every record and non-empty line that gives none is
  // a NotWorked line. False when the request was set aside for its file.
  bool GatherFromMarcFile(Quillmend& app, RequestWork& work, const std::string& path);
  void GatherFromList(Quillmend& app, RequestWork& work, const std::string& data);
  // A number of digits (blanks around it aside) as the record number it
  // names, leading zeros dropped; any other text is a NotWorked line.
  void TakeNumber(Quillmend& app, RequestWork& work, const std::string& number, const std::string& where,
                  std::string_view what);
  void SearchIndexes(Quillmend& app, RequestWork& work);
  void WalkHeadingRows(Quillmend& app, RequestWork& work);
  void WalkSubdivisionRows(Quillmend& app, RequestWork& work);
  void Gather(RequestWork& work, const std::string& number);
  void ArchiveRecordsToCorrectFile(Quillmend& app);

  // correction_run_records.cpp
  void SetUpCharacterSets(Quillmend& app);
  void WorkCandidates(Quillmend& app, RequestWork& work);
  void WorkRecord(Quillmend& app, RequestWork& work, const std::string& number);
  // Whether record `number`, retrieved as `record`, is left as the
  // catalogue holds it, with a NotWorked line: its leader holds an octet
  // outside 0x20-0x7E, or a note of its load loses something.
  bool LeftUnchanged(Quillmend& app, const std::string& number, std::string_view record);
  void WriteChangedRecordFiles(Quillmend& app, const std::string& record, std::int32_t answer);
  // The record in hand as retrieved, beside its load in the retrieved-record
  // object: what its write-back is made from. Made when first asked for.
  correction::WriteBack& WriteBackOfRecord(Quillmend& app);
  // `record`, as the engine and, when `validated`, the validator after it
  // handed the record in hand back, becomes the text for the catalogue,
  // with the details of what else it carries; false, with a NotWorked
  // line, when that cannot be written.
  bool TextForCatalogue(Quillmend& app, const std::string& number, std::string& record, bool validated);
  // The write-back of record `number` raised `error`: the summary, the
  // request written back, the box, the end.
  [[noreturn]] void Disconnected(Quillmend& app, std::int32_t number, const std::exception& error);
  // Counts the write-back of record `number` as answered (`written`, 0 when
  // the catalogue took `record`; a refusal is reported); true when taken.
  bool CountWriteBack(Quillmend& app, const std::string& number, const std::string& record, std::int32_t written,
                      double date);
  // A line for the operator on a record BatchCat did not write.
  void NoteNotWritten(Quillmend& app, const std::string& number, std::int32_t answer);
  // The same for a record not written because of `why`.
  void NoteNotWritten(Quillmend& app, const std::string& number, const std::string& why);

  // correction_run_validation.cpp
  validation::OrvikClassUtf8& Validator(Quillmend& app);
  // Sets the validation object up for the request in hand when the scheme
  // validates; false when the request was refused for its rule file.
  bool SetUpValidation(Quillmend& app);
  // Hands a changed record to the validator; `record` becomes the record as
  // it corrected it, and `changed` says whether it did. A validation that
  // fails leaves the record as it was.
  void ValidateChangedRecord(Quillmend& app, std::string& record, bool& changed);
  // Whether the validation that last changed a record re-cast its 502
  // notes (change 10), which its write then does.
  bool ValidationReCastThesisNotes();

  // correction_run_reports.cpp
  std::string HexDisplay(Quillmend& app, std::string_view field);
  // `field` of the exchange-format `record` in the hex display form of the
  // record's own set (its leader/09).
  std::string HexDisplayOf(Quillmend& app, std::string_view field, std::string_view record);
  // A field of the exchange-format `record` as Details shows one: "tag:",
  // a data field's indicators, ": " and its text in HexDisplayOf's form.
  std::string FieldShown(Quillmend& app, const correction::FieldOctets& field, std::string_view record);
  void WriteErrorStatus(Quillmend& app, const std::string& message);
  void SendChange880Notice(Quillmend& app);

  batchcat::BatchCat& TheBatchCat(Quillmend& app);
  marc::Utf8MarcRecordClass& RetrievedRecord(Quillmend& app);
  marc::Utf8MarcFileClass& FileReader(Quillmend& app);

  NoticeSender& notices_;
  std::unique_ptr<batchcat::BatchCat> batchcat_;
  std::unique_ptr<marc::Utf8MarcRecordClass> retrieved_record_;
  // Shows the texts of records of the set the catalogue's is not.
  std::unique_ptr<marc::Utf8MarcRecordClass> other_set_display_;
  std::unique_ptr<marc::Utf8MarcFileClass> file_reader_;
  std::unique_ptr<validation::OrvikClassUtf8> validator_;
  // The write-back of the record in hand (WriteBackOfRecord); none between
  // records.
  std::unique_ptr<correction::WriteBack> write_back_;
  // The validation faults said so far.
  std::unordered_set<std::string> validation_faults_;
  ReportFiles reports_;

  bool connected_ = false;
  // The operator whose permission was last confirmed; none before the
  // first request, whatever the settings name (an empty name included).
  std::optional<std::string> last_operator_checked_;
  bool retried_ = false;
  std::string earlier_failure_;
  std::string step_label_;
  std::string current_bib_id_;
  // The last record of the request in hand written back ("" for none).
  std::string last_written_;
  // The records of the request in hand whose change left an 880 partner
  // out of line, for its notice, in order and as a set.
  std::vector<std::string> request_880_;
  std::unordered_set<std::string> request_880_named_;
  // The records-to-correct file of the request in hand, as resolved.
  std::string records_file_;
  // How far the request in hand has come: gathering candidates, or working
  // them, and how many have been worked to their end (those examined, once
  // the one in hand is done).
  bool gathering_ = true;
  std::int32_t candidates_worked_ = 0;
  // What the stop time cut short, for the summary block (empty for none).
  std::string stopped_line_;
};

template <class Step>
void CorrectionRun::Guarded(Quillmend& app, std::string_view label, Step&& step) {
  step_label_ = label;
  try {
    step();
  } catch (const std::exception& e) {
    // The end of the program (ProgramEnd) is no std::exception: it goes
    // through.
    VuzoderProblem(app, e);
  }
}

}  // namespace quillmend::application
