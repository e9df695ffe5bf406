// The validation driver: a record taken in, the configuration loaded on
// first use, the fixed sequence of checks, clean-ups, conversions and rule
// runs, the 005 renewal, and both message lists sorted by tag and offset.
// Steps that later parts of the component fill in stand in their places
// with their gates and trace texts.
#include "validation/orvik_class_utf8.h"

#include <algorithm>
#include <string>

#include "common/component_error.h"
#include "common/misc_non_utf8.h"
#include "marc/utf8_marc_record.h"
#include "validation/setup/validator_internal.h"

namespace quillmend::validation {
namespace {

// Runs one validation from input to finished message lists. ValidateMarcRecord takes the record
// in, clears what the last run left, backdates the record if asked, and calls MyValidateMarcRecord
// for the sequence of steps; afterwards the backdating is undone and a few closing reports are
// made. The steps share one record object, the two message lists and marc_record_modified_, so a
// step sees what earlier ones changed, and moving one can alter what later ones report.
constexpr std::string_view kStars = "***********************";

// Compares tags as text, so the three blanks of a whole-record message sort ahead of "005" or
// "245"; within one tag the lower offset comes first.
bool Before(const ValidationMessage& a, const ValidationMessage& b) {
  if (a.Tag != b.Tag) return a.Tag < b.Tag;
  return a.Offset < b.Offset;
}

}  // namespace

// Puts back what the backdating for an all-obsolete report changed, on
// every way out of a validation: a normal end, an error of a step, or the
// program ending while a step yields.
class OrvikClassUtf8::BackdatingGuard {
 public:
  BackdatingGuard(OrvikClassUtf8& o, bool include_date_of_creation) : o_(o), include_(include_date_of_creation) {}
  // A copy would put the saved values back a second time, possibly in the middle of a pass.
  BackdatingGuard(const BackdatingGuard&) = delete;
  BackdatingGuard& operator=(const BackdatingGuard&) = delete;
  ~BackdatingGuard() { Finish(); }
  // Works once: a normal end calls it directly and the destructor calls it again, when done_ makes
  // it return. Being noexcept, it ends the program if UndoBackdating throws.
  void Finish() noexcept {
    if (done_) return;
    done_ = true;
    o_.UndoBackdating(include_);
  }

 private:
  OrvikClassUtf8& o_;
  bool include_;
  bool done_ = false;
};

// The 008 text and the comparison year go back only if the backdating was done, which
// reporting_all_obsolete_ records. The switch is set in either case, so the value passed in must
// be the one read before the pass.
void OrvikClassUtf8::UndoBackdating(bool include_date_of_creation) {
  if (reporting_all_obsolete_) {
    if (!saved_008_date_.empty()) RecordUnderValidation().Change008Value(0, saved_008_date_);
    comparison_year_ = saved_comparison_year_;
    reporting_all_obsolete_ = false;
  }
  SetSwitch(kIncludeDateOfCreationInObsoleteMessages, include_date_of_creation);
}

bool OrvikClassUtf8::ValidateMarcRecord(std::string_view sMarcRecord) {
  marc::Utf8MarcRecordClass& record = RecordUnderValidation();
  record.MakeNoChange(MakeNoChange());
  record_contains_unconverted_map_in_x_ = false;
  // An empty argument means the record already held by the record object is validated; only if
  // that is empty too does the call fail.
  if (!sMarcRecord.empty()) MarcRecordIn(sMarcRecord);
  if (record.MarcRecordIn().empty()) {
    throw ComponentError(kObjectErrorBase + 5, kOrvikSource, "No MarcRecordIn supplied");
  }
  // Cleared after the check above, so a call refused for want of a record leaves the earlier
  // messages in place.
  error_messages_.clear();
  change_messages_.clear();
  fields_041_.clear();
  faults_005_.clear();
  codes_041_.clear();
  if (!configuration_loaded_) ReadConfigurationIfNeeded();

  // Read before the backdating below turns the switch off, since the guard needs the original
  // value.
  const bool include_date_of_creation = IncludeDateOfCreationInObsoleteMessages();
  // Both are reset before the guard exists; otherwise values left from an earlier record could be
  // written into this one.
  saved_008_date_.clear();
  reporting_all_obsolete_ = false;
  {
    BackdatingGuard guard(*this, include_date_of_creation);
    if (ReportObsolete() && ReportAllObsolete()) {
      // Every obsolete element is reported: the record is made older than
      // any obsolescence date for the pass.
      saved_008_date_ = record.Get008Value(0, 6);
      record.Change008Value(0, "601231");
      reporting_all_obsolete_ = true;
      SetSwitch(kIncludeDateOfCreationInObsoleteMessages, false);
      saved_comparison_year_ = comparison_year_;
      comparison_year_ = "2060";
    }
    MyValidateMarcRecord();
    guard.Finish();
  }

  if (record.MarcRecordTranslated()) {
    const std::int16_t severity = InternalChange(1).Severity1;
    ReportOneChange(-1, severity, severity, "   ", 0, 0, "Character set translated");
    marc_record_modified_ = true;
  }
  const CharactersNotWantedList& unwanted = record_kind_ == "A"   ? auth_characters_not_wanted_
                                            : record_kind_ == "B" ? bib_characters_not_wanted_
                                                                  : hold_characters_not_wanted_;
  // A negative last_index means the list for this kind is empty.
  if (unwanted.last_index >= 0) MyValidateMarcRecordCharactersNotWanted(unwanted);
  if (!MakeNoChange() && marc_record_modified_) ReportThesisNotesReCast();
  return marc_record_modified_;
}

// The fixed sequence of steps. kind does not copy the text of record_kind_, so no step may
// reassign that member while this runs. no_change is read once and gates steps that would alter
// the record, while the pure tests run either way.
void OrvikClassUtf8::MyValidateMarcRecord() {
  const std::string_view kind = record_kind_;
  const bool no_change = MakeNoChange();
  marc::Utf8MarcRecordClass& record = RecordUnderValidation();
  WriteTraceBlock("MVMR entry with:");
  if (marc_record_.empty()) throw ComponentError(kObjectErrorBase + 1, kOrvikSource, "No MARC record supplied");

  seen_tags_.clear();
  EmptyInitialArticleWorkingTexts();
  WriteTraceBlock("Ready for PCC checks");
  if (pcc_model_in_ == "O" || pcc_model_in_ == "P") {
    MyValidateMarcRecordPccChecks();
    WriteTraceBlock("Passed PCC checks");
  }
  if (!no_change && InsertCodesInto041()) MyValidateMarcRecordInsertCodesInto041();
  if (Create034From255() && !no_change) {
    MyCreate034From255();
    WriteTraceBlock("^Through 340");
  }
  MyValidateMarcRecordRda();
  WriteTraceBlock("Through RDA");
  MyValidateMarcRecordBuildLinkingFields();
  WriteTraceBlock("Through linking fields");

  // Each test runs before its messages are read: the report takes a view
  // of the text the test has just filled.
  std::string messages;
  if (TestForBlankSubfieldCodes()) {
    const bool found = record.TestRecordForBlankSubfieldCodes(messages);
    // The number picks the severity and, negated, becomes the rule number of the report: 55 is
    // reported as -55.
    ReportRecordObjectTest(found, messages, 55);
    WriteTraceBlock("Through blank subfield codes");
  }
  if (TestForSubfieldsThatNormalizeToNothing()) {
    const bool found = record.TestRecordForEmptySubfields(messages);
    ReportRecordObjectTest(found, messages, 37);
    WriteTraceBlock("Through normalize to nothing");
  }
  if (TestLeadingSubfieldCode()) {
    const bool found = record.TestRecordForLeadingSubfield(messages);
    ReportRecordObjectTest(found, messages, 56);
    WriteTraceBlock("Through leading subfield code");
  }
  if (CheckAuthorityForDuplication()) {
    MyValidateMarcRecordCheckAuthorityForDuplication();
    WriteTraceBlock("Through authority duplication");
  }
  MyValidateMarcRecordCheckForMissingReferences();
  WriteTraceBlock("Through missing references");
  MyValidateMarcRecordExpansionsEtc();
  WriteTraceBlock("Through expansions, etc.");
  MyValidateMarcRecordEnhanced505();
  WriteTraceBlock("Through 505");
  MyValidateMarcRecordCheckAbbreviations();
  WriteTraceBlock("Through abbreviations, etc.");
  MyValidateMarcRecordParenthesesInSubfieldA();
  WriteTraceBlock("Through parentheses in $a");
  // Placed ahead of the number checks, the MARC checks and the test rules, so these judge the
  // record as the force rules left it.
  RunForceRules(no_change);
  WriteTraceBlock("Through force actions");
  MyValidateMarcRecordIsbns();
  MyValidateMarcRecordOclcNumbers();
  WriteTraceBlock("Through ISBN and OCLC");
  if (kind == "B") {
    if (TestSeriesDuplication()) MyValidateMarcRecordSeriesDuplication();
    WriteTraceBlock("Through series duplication");
  }
  // The series conversion changes the record: not in a report-only run.
  if (kind == "B" && Series4XXBecomes8XX() && !no_change) {
    bool converted = false;
    MyConvertSeries4XXTo8XX(converted);
  }
  if (kind == "B" && ConvertLcshMapSubdivisions()) MyConvertLcshMapSubdivisions();
  MyValidateMarcRecordTestSubfield6();
  WriteTraceBlock("Through subfield $6");
  MyValidateMarcRecordTestLinkingFieldLinks();
  WriteTraceBlock("Through linking field test");
  if (kind == "B" && TestBibliographicPunctuation()) {
    // The punctuation is tested in a report-only run too; adjusting it needs both the option and
    // permission to change.
    MyValidateMarcRecordBibliographicPunctuation(!no_change && AdjustBibliographicPunctuation());
  }
  WriteTraceBlock("Through bibliographic punctuation");
  if (kind == "A") MyValidateMarcRecordAuthorityPunctuation();
  if (kind == "A" && TestAuthority670WithNoBForParens()) MyValidateMarcRecordAuthority670();
  ValidateMarcFields();
  WriteTraceBlock("Through MARC checks");
  MyValidateMarcRecordDiacritics();
  WriteTraceBlock("Through diacritics");
  if (TestSubjectsAgainst043() && TestVariableFields()) {
    MyCheckSubjectsAgainst043();
    WriteTraceBlock("Through subjects/043");
  }
  // Decides by marc_record_modified_ as it stands now, so a step whose change should renew the 005
  // has to come before this call.
  Validate005Step();
  MyValidateMarcRecordFieldOrder();
  WriteTraceBlock("Through fancy cleanup");
  RunTestRules();
  WriteTraceBlock("Through MARC test actions");
  MyValidateMarcRecord041Repeatability();
  WriteTraceBlock("Through 041 repeatability");
  // Steps report in the order they run, not by tag, so sorting waits until the last of them is
  // done.
  SortMessages(change_messages_);
  SortMessages(error_messages_);
  WriteTraceExit();
}

// Splits the text at \r\n and reports each piece as one error, with its first three characters as
// the tag; the record object's tests must therefore begin each line with the tag. Two lines
// starting "245" and "500" give two errors under those tags. A line shorter than three characters
// gives a shorter tag, not an exception.
void OrvikClassUtf8::ReportRecordObjectTest(bool found, std::string_view messages, std::int16_t number) {
  if (!found) return;
  const std::int16_t severity = InternalError(number).Severity1;
  std::string rest(messages);
  while (!rest.empty()) {
    std::string line;
    common::SplitAtSeparator(rest, line, "\r\n");
    ReportOneError(static_cast<std::int16_t>(-number), severity, severity, std::string_view(line).substr(0, 3), 0, 0,
                   line, "");
  }
}

// Either reports the faults waiting in faults_005_ or replaces the field, never both. An
// unmodified record, a report-only run or the option being off leads to the reports; "x\ty" there
// gives two errors numbered -43.
void OrvikClassUtf8::Validate005Step() {
  if (MakeNoChange() || !marc_record_modified_ || !Replace005IfRecordModified()) {
    const InternalMessageEntry& e = InternalError(43);
    std::string rest = faults_005_;
    faults_005_.clear();
    while (!rest.empty()) {
      std::string fault;
      common::SplitAtSeparator(rest, fault, "\t");
      ReportOneError(-43, e.Severity1, e.Severity2, "005", 0, 0, fault, e.OperatorCorrection);
    }
    return;
  }
  // The old text is about to be replaced, so faults found in it no longer apply.
  faults_005_.clear();
  marc::Utf8MarcRecordClass& record = RecordUnderValidation();
  // The local date and time as a 005 writes them: yyyymmddhhmmss.0.
  const std::string stamp = internal::LocalTimeText("%Y%m%d%H%M%S.0");
  std::string message;
  if (record.FldFindFirst("005")) {
    // Writes to the field the successful find has just made current, so nothing that moves the
    // cursor may come between.
    record.FldText(stamp);
    message = "005 field changed";
  } else {
    record.FldAddGeneric("005", "", stamp);
    message = "005 field added";
  }
  // The modified flag needs no setting here: this branch is reached only when it is already true.
  ReportBuiltInChange(7, "005", 0, 0, message);
}

void OrvikClassUtf8::SortMessages(std::vector<ValidationMessage>& list) {
  // Messages of one tag and offset keep the order in which they came.
  std::stable_sort(list.begin(), list.end(), Before);
}

void OrvikClassUtf8::WriteTraceBlock(std::string_view text) {
  // Leaves before the record is formatted, so the many trace calls cost little when tracing is
  // off.
  if (!debugging_active_) return;
  AppendToDebugFile(std::string(kStars) + "\r\n" + std::string(text) + "\r\n" +
                    RecordUnderValidation().TextFormatted(0, 2, "", true, 10, 0) + "\r\n\r\n");
}

void OrvikClassUtf8::WriteTraceExit() {
  if (!debugging_active_) return;
  const std::string stars(kStars);
  AppendToDebugFile(stars + "\r\nMVMR exit\r\n" + RecordUnderValidation().TextFormatted(0, 2, "", true, 10, 0) +
                    "\r\n" + stars + "\r\n" + stars + "\r\n\r\n");
}

// A failed write turns tracing off instead of stopping the validation; later trace calls then
// return at once.
void OrvikClassUtf8::AppendToDebugFile(std::string_view text) {
  if (!internal::AppendToFilePrivately(debug_file_path_, text)) debugging_active_ = false;
}

}  // namespace quillmend::validation
