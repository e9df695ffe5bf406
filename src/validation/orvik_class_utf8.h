// OrvikClassUtf8: the record-validation object. A host creates one, sets a
// few folders and switches, and hands it one record at a time; the object
// checks and corrects the record against the ILS's tag tables and its own
// rule files.
//
// The object owns two record objects (the record under validation and a
// work record), an ILS reader for look-ups, the three tag tables and its
// settings. Everything runs on the host's thread; long file work yields
// through the context, and message boxes go to the context's hook, which
// never waits in an unattended run. Folder properties hold "/" as their
// separator ("\" in a value is read as "/") and end in one.
//
// This header is the table of contents of the class: members are grouped by
// concern under a banner naming the file that defines them. The files lie
// in one folder per concern of src/validation, in this order:
//   setup/       construction, settings, paths, switches and options, ILS
//                hooks, characters not wanted, configuration on demand, and
//                the tag tables (loading, cache, fixed and variable fields,
//                obsolete codes, field and subfield orders)
//   driver/      record intake, the validation driver, the error and change
//                lists, the built-in catalogue, the rule files and their
//                test and force rules, the rules dump, the special-test glue,
//                the fixed-field, variable-field and field-walk validation
//   special/     the special-test interface, its dispatch and the numbered
//                routines; the standard-number and EDTF checkers
//   checks/      the field and record checks: field-check switches, PCC,
//                041, series duplication, coded values, $w and $7,
//                reproductions, $h terms, duplicates in the ILS, 043,
//                punctuation, diacritics, $6 linkage, initial articles, the
//                ISBN and OCLC clean-ups, linking-field links
//   authority/   the authority checks: citations and duplicate fields, RDA
//                fields, expected references, corporate-name references
//   conversion/  the record conversions and enrichments, abbreviations and
//                dates in headings, the 300 wording and the Z39.50 client
// A file includes, of the validator's headers, this one, the generated
// tables and the headers of its own folder and of the folders before it
// (tools/validation_includes.py checks it).
#pragma once

#include <sqltypes.h>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "common/context.h"
#include "common/ini.h"
#include "validation/driver/rule_model.h"
#include "validation/setup/tag_table.h"

namespace quillmend::marc {
class Utf8MarcRecordClass;
}
namespace quillmend::ilsreader {
class QuorleClass7;
}

namespace quillmend::validation {

class RdaAbbreviations1;
class Zoom1;

inline constexpr const char* kOrvikSource = "Orvik";
// The settings file, in the settings folder.
inline constexpr const char* kOrvikIni = "ORVIK.INI";
// The component's own error numbers are this base plus n.
inline constexpr int kObjectErrorBase = static_cast<int>(0x80040000u);

// The host's web client for the URL test: the page at `url` as text.
class InternetTransferControlObject {
 public:
  virtual ~InternetTransferControlObject() = default;
  virtual std::string OpenURL(std::string_view url, int data_type) = 0;
};

// A text box or label of the host's window that shows the URL in work.
class HostTextControl {
 public:
  enum class Kind { kTextBox, kLabel, kOther };
  virtual ~HostTextControl() = default;
  virtual Kind ControlKind() const = 0;
  // The label's caption or the text box's text.
  virtual std::string Text() const = 0;
  virtual void Text(std::string_view v) = 0;
};

// One character that records of a kind should not hold.
struct CharacterNotWantedEntry {
  std::string Kind;         // "D" decimal, "X" hexadecimal, "U" UCS, "L" literal
  std::string Character;    // as record text holds it (UTF-8 octets for "U")
  std::string Name;         // for the check's messages
  std::string Replacement;  // empty: none
  std::string Scope;        // "{...}" with its braces; empty: every field
  bool ScopeNegated = false;
};

class OrvikClassUtf8 {
 public:
  // ====================================================================
  // --- Construction and settings: setup/validator_construction.cpp ---
  // ====================================================================

  // Sets every default, opens the debug trace when ORVIK.INI asks for it
  // and reads all settings when its automatic flag is on. Requires:
  // `context` outlives the object.
  explicit OrvikClassUtf8(Context& context);
  ~OrvikClassUtf8();
  OrvikClassUtf8(const OrvikClassUtf8&) = delete;
  OrvikClassUtf8& operator=(const OrvikClassUtf8&) = delete;

  bool SettingsAreAutomatic() const { return Switch(kSettingsAreAutomatic); }
  void SettingsAreAutomatic(bool v) { SetSwitch(kSettingsAreAutomatic, v); }
  // Every setting of ORVIK.INI into the properties; a refused value raises
  // its property's error and ends the read at that key.
  void ReadSettings();
  // Every setting back into ORVIK.INI ("Version" 5.1 first). The password
  // is never written.
  void WriteSettings();

  // ====================================================================
  // --- Paths, connection and record properties: setup/validator_paths.cpp ---
  // ====================================================================

  const std::string& TableNamePrefix() const { return table_name_prefix_; }
  // "." appended to a value without one; 380 unless the prefix names a
  // schema (letters, digits, _$#), as the ILS reader requires.
  void TableNamePrefix(std::string_view v);
  // The ILS reader's current handles (the reader is made when missing); a
  // handle given by the let is seen only once the reader was primed.
  SQLHENV EnvironmentHandle();
  void EnvironmentHandle(SQLHENV v) { environment_handle_ = v; }
  SQLHDBC DatabaseHandle();
  void DatabaseHandle(SQLHDBC v) { database_handle_ = v; }
  const std::string& TagTableFormat() const { return tag_table_format_; }
  // "V" or ""; anything else is 380.
  void TagTableFormat(std::string_view v);
  const std::string& TagTablePath() const { return tag_table_path_; }
  // Also sets the master-file folder and the parent folder; marks the
  // configuration for reloading.
  void TagTablePath(std::string_view v);
  const std::string& ConfigurationFilePath() const { return configuration_file_path_; }
  // Also hands the folder to both record objects' field and subfield order.
  void ConfigurationFilePath(std::string_view v);
  const std::string& CompressedTagTablePath() const { return compressed_tag_table_path_; }
  void CompressedTagTablePath(std::string_view v);
  const std::string& SupplementaryBibConfigFile() const { return supplementary_bib_config_file_; }
  void SupplementaryBibConfigFile(std::string_view v);
  const std::string& SupplementaryAuthConfigFile() const { return supplementary_auth_config_file_; }
  void SupplementaryAuthConfigFile(std::string_view v);
  const std::string& SupplementaryHoldConfigFile() const { return supplementary_hold_config_file_; }
  void SupplementaryHoldConfigFile(std::string_view v);
  const std::string& NucCode() const { return nuc_code_; }
  // 380 for a value holding "%%NUC".
  void NucCode(std::string_view v);
  const std::string& CharacterSetIn() const { return character_set_in_; }
  // By the first letter: "V" (also for "R"), "O", "M", "U", handed to both
  // record objects; "" for a blank value; anything else 380.
  void CharacterSetIn(std::string_view v);
  const std::string& CharacterSetOut() const { return character_set_out_; }
  void CharacterSetOut(std::string_view v);
  bool TranslateAllValidatedRecords() const { return false; }
  void TranslateAllValidatedRecords(bool) {}
  const std::string& PccModelIn() const { return pcc_model_in_; }
  // "O" or "P" by the first letter, "" for a blank value, else 380.
  void PccModelIn(std::string_view v);
  const std::string& PccModelOut() const { return pcc_model_out_; }
  void PccModelOut(std::string_view v);
  // The record after validation: rebuilt when it was changed, else as
  // it was loaded.
  std::string MarcRecordOut();
  bool MarcRecordModified() const { return marc_record_modified_; }
  void MarcRecordModified(bool) {}
  const std::string& MarcRecordNumber() const { return marc_record_number_; }
  const std::string& MarcRecordFormat() const { return marc_record_format_; }

  // ====================================================================
  // --- Switches and options: setup/validator_options.cpp ---
  // ====================================================================

  bool TestFixedFields() const { return Switch(kTestFixedFields); }
  void TestFixedFields(bool v) { SetSwitch(kTestFixedFields, v); }
  bool TestLeader() const { return Switch(kTestLeader); }
  void TestLeader(bool v) { SetSwitch(kTestLeader, v); }
  bool Test005() const { return Switch(kTest005); }
  void Test005(bool v) { SetSwitch(kTest005, v); }
  bool Test006() const { return Switch(kTest006); }
  void Test006(bool v) { SetSwitch(kTest006, v); }
  bool Test007() const { return Switch(kTest007); }
  void Test007(bool v) { SetSwitch(kTest007, v); }
  bool Test008() const { return Switch(kTest008); }
  void Test008(bool v) { SetSwitch(kTest008, v); }
  bool IgnoreEmpty005Field() const { return Switch(kIgnoreEmpty005Field); }
  void IgnoreEmpty005Field(bool v) { SetSwitch(kIgnoreEmpty005Field, v); }
  bool ReportObsolete() const { return Switch(kReportObsolete); }
  void ReportObsolete(bool v) { SetSwitch(kReportObsolete, v); }
  bool IncludeDateOfCreationInObsoleteMessages() const {
    return Switch(kIncludeDateOfCreationInObsoleteMessages);
  }
  void IncludeDateOfCreationInObsoleteMessages(bool v) {
    SetSwitch(kIncludeDateOfCreationInObsoleteMessages, v);
  }
  bool TestVariableFields() const { return Switch(kTestVariableFields); }
  void TestVariableFields(bool v) { SetSwitch(kTestVariableFields, v); }
  bool TestIndicators() const { return Switch(kTestIndicators); }
  void TestIndicators(bool v) { SetSwitch(kTestIndicators, v); }
  bool TestSubfields() const { return Switch(kTestSubfields); }
  void TestSubfields(bool v) { SetSwitch(kTestSubfields, v); }
  bool TestSubfieldOrder() const { return Switch(kTestSubfieldOrder); }
  // Also sets the record under validation's TestSubfieldOrder.
  void TestSubfieldOrder(bool v) { SetSwitch(kTestSubfieldOrder, v); }
  bool TestFieldOrder() const { return Switch(kTestFieldOrder); }
  // Also sets the record under validation's TestFieldOrder.
  void TestFieldOrder(bool v) { SetSwitch(kTestFieldOrder, v); }
  bool TestCodedFields() const { return Switch(kTestCodedFields); }
  void TestCodedFields(bool v) { SetSwitch(kTestCodedFields, v); }
  bool TestInitialArticles() const { return Switch(kTestInitialArticles); }
  void TestInitialArticles(bool v) { SetSwitch(kTestInitialArticles, v); }
  bool IgnoreNoncriticalNonfilingProblems() const { return Switch(kIgnoreNoncriticalNonfilingProblems); }
  void IgnoreNoncriticalNonfilingProblems(bool v) { SetSwitch(kIgnoreNoncriticalNonfilingProblems, v); }
  bool TestSubjectsAgainst043() const { return Switch(kTestSubjectsAgainst043); }
  void TestSubjectsAgainst043(bool v) { SetSwitch(kTestSubjectsAgainst043, v); }
  bool ForceUndefinedFixedFieldsToBlank() const { return Switch(kForceUndefinedFixedFieldsToBlank); }
  void ForceUndefinedFixedFieldsToBlank(bool v) { SetSwitch(kForceUndefinedFixedFieldsToBlank, v); }
  bool Replace005IfRecordModified() const { return Switch(kReplace005IfRecordModified); }
  void Replace005IfRecordModified(bool v) { SetSwitch(kReplace005IfRecordModified, v); }
  bool AllowFillCharacterInDates() const { return Switch(kAllowFillCharacterInDates); }
  // Also sets the characters allowed in fixed-field dates.
  void AllowFillCharacterInDates(bool v) { SetSwitch(kAllowFillCharacterInDates, v); }
  bool MakeNoChange() const { return Switch(kMakeNoChange); }
  void MakeNoChange(bool v) { SetSwitch(kMakeNoChange, v); }

  std::int16_t MinimumSeverityLevel1() const { return minimum_severity_level1_; }
  // 380 for a negative value.
  void MinimumSeverityLevel1(std::int16_t v);
  std::int16_t MinimumSeverityLevel2() const { return minimum_severity_level2_; }
  void MinimumSeverityLevel2(std::int16_t v);
  std::int16_t AdjustmentForObsoleteData() const { return adjustment_for_obsolete_data_; }
  void AdjustmentForObsoleteData(std::int16_t v);
  // The ILS release whose tag-table layout is read: above 1999 the 2000
  // layout, else the earlier one. VuzMainVersion is another name for it.
  std::int16_t VuzMajorVersion() const { return vuz_major_version_; }
  void VuzMajorVersion(std::int16_t v) { vuz_major_version_ = v; }
  std::int16_t VuzMainVersion() const { return vuz_major_version_; }
  void VuzMainVersion(std::int16_t v) { vuz_major_version_ = v; }

  const std::string& ValidateBibAsHoldings() const { return validate_bib_as_holdings_; }
  void ValidateBibAsHoldings(std::string_view v) { validate_bib_as_holdings_ = v; }
  const std::string& ValidateHoldingsAsBib() const { return validate_holdings_as_bib_; }
  void ValidateHoldingsAsBib(std::string_view v) { validate_holdings_as_bib_ = v; }
  const std::string& ValidateAuthAsHoldings() const { return validate_auth_as_holdings_; }
  void ValidateAuthAsHoldings(std::string_view v) { validate_auth_as_holdings_ = v; }

  // Items joined by "//": one digit each, or "7" and a source code.
  std::string SubjectIndicatorsOfInterest() const;
  // 380 for an item that does not begin with a digit, or a "7" without a
  // source code.
  void SubjectIndicatorsOfInterest(std::string_view v);

  const std::string& AuthUrlSubfields() const { return auth_url_subfields_; }
  void AuthUrlSubfields(std::string_view v) { auth_url_subfields_ = v; }
  const std::string& BibUrlSubfields() const { return bib_url_subfields_; }
  void BibUrlSubfields(std::string_view v) { bib_url_subfields_ = v; }
  const std::string& HoldUrlSubfields() const { return hold_url_subfields_; }
  void HoldUrlSubfields(std::string_view v) { hold_url_subfields_ = v; }

  // The characters-not-wanted lists in their text form (items joined by
  // "//"); CharactersNotWanted is the bibliographic list.
  std::string CharactersNotWanted() const { return BibCharactersNotWanted(); }
  void CharactersNotWanted(std::string_view v) { BibCharactersNotWanted(v); }
  std::string BibCharactersNotWanted() const;
  void BibCharactersNotWanted(std::string_view v);
  std::string AuthCharactersNotWanted() const;
  void AuthCharactersNotWanted(std::string_view v);
  std::string HoldCharactersNotWanted() const;
  void HoldCharactersNotWanted(std::string_view v);

  // The host's web client; taken only while none is active. Requires: the
  // object outlives its use here.
  InternetTransferControlObject* InternetTransferControl() const { return internet_transfer_control_; }
  void InternetTransferControl(InternetTransferControlObject* v);
  bool InternetTransferControlActive() const { return internet_transfer_control_active_; }
  // Only switches the client off; it is switched on by handing one in.
  void InternetTransferControlActive(bool v);

  // Members kept for hosts of older releases; they do nothing.
  std::int16_t ConfigurationNumber() const { return 0; }
  void ConfigurationNumber(std::int16_t) {}
  void AddConfiguration() {}
  std::string ConfigurationName() const { return {}; }
  void ConfigurationName(std::string_view) {}
  std::int16_t ConfigurationLast() const { return 0; }

  // --- Options of the field, authority and conversion checks ----------

  bool ReportAllObsolete() const { return Switch(kReportAllObsolete); }
  void ReportAllObsolete(bool v) { SetSwitch(kReportAllObsolete, v); }
  bool InsertCodesInto041() const { return Switch(kInsertCodesInto041); }
  void InsertCodesInto041(bool v) { SetSwitch(kInsertCodesInto041, v); }
  bool TestForBlankSubfieldCodes() const { return Switch(kTestForBlankSubfieldCodes); }
  void TestForBlankSubfieldCodes(bool v) { SetSwitch(kTestForBlankSubfieldCodes, v); }
  bool TestForSubfieldsThatNormalizeToNothing() const {
    return Switch(kTestForSubfieldsThatNormalizeToNothing);
  }
  void TestForSubfieldsThatNormalizeToNothing(bool v) {
    SetSwitch(kTestForSubfieldsThatNormalizeToNothing, v);
  }
  bool TestLeadingSubfieldCode() const { return Switch(kTestLeadingSubfieldCode); }
  void TestLeadingSubfieldCode(bool v) { SetSwitch(kTestLeadingSubfieldCode, v); }
  bool TestSeriesDuplication() const { return Switch(kTestSeriesDuplication); }
  void TestSeriesDuplication(bool v) { SetSwitch(kTestSeriesDuplication, v); }
  bool RemoveDuplicateSeries() const { return Switch(kRemoveDuplicateSeries); }
  void RemoveDuplicateSeries(bool v) { SetSwitch(kRemoveDuplicateSeries, v); }
  bool TestBibliographicPunctuation() const { return Switch(kTestBibliographicPunctuation); }
  void TestBibliographicPunctuation(bool v) { SetSwitch(kTestBibliographicPunctuation, v); }
  bool AdjustBibliographicPunctuation() const { return Switch(kAdjustBibliographicPunctuation); }
  void AdjustBibliographicPunctuation(bool v) { SetSwitch(kAdjustBibliographicPunctuation, v); }
  bool AdjustBlankX00FirstIndicator() const { return Switch(kAdjustBlankX00FirstIndicator); }
  void AdjustBlankX00FirstIndicator(bool v) { SetSwitch(kAdjustBlankX00FirstIndicator, v); }
  bool BibDupAllOwning() const { return Switch(kBibDupAllOwning); }
  void BibDupAllOwning(bool v) { SetSwitch(kBibDupAllOwning, v); }
  // The three balance switches also add or drop their pair of characters.
  bool TestForUnmatchedParentheses() const { return Switch(kTestForUnmatchedParentheses); }
  void TestForUnmatchedParentheses(bool v) { SetSwitch(kTestForUnmatchedParentheses, v); }
  bool TestForUnmatchedBrackets() const { return Switch(kTestForUnmatchedBrackets); }
  void TestForUnmatchedBrackets(bool v) { SetSwitch(kTestForUnmatchedBrackets, v); }
  bool TestForUnmatchedBraces() const { return Switch(kTestForUnmatchedBraces); }
  void TestForUnmatchedBraces(bool v) { SetSwitch(kTestForUnmatchedBraces, v); }
  bool TestForUnmatchedNonfiling() const { return Switch(kTestForUnmatchedNonfiling); }
  void TestForUnmatchedNonfiling(bool v) { SetSwitch(kTestForUnmatchedNonfiling, v); }
  bool TestSubfieldH() const { return Switch(kTestSubfieldH); }
  void TestSubfieldH(bool v) { SetSwitch(kTestSubfieldH, v); }
  bool Test041RepeatabilityPattern() const { return Switch(kTest041RepeatabilityPattern); }
  void Test041RepeatabilityPattern(bool v) { SetSwitch(kTest041RepeatabilityPattern, v); }
  bool IgnoreExisting043Field() const { return Switch(kIgnoreExisting043Field); }
  void IgnoreExisting043Field(bool v) { SetSwitch(kIgnoreExisting043Field, v); }
  bool CheckAuthorityForDuplication() const { return Switch(kCheckAuthorityForDuplication); }
  void CheckAuthorityForDuplication(bool v) { SetSwitch(kCheckAuthorityForDuplication, v); }
  bool TestAuthority670WithNoBForParens() const { return Switch(kTestAuthority670WithNoBForParens); }
  void TestAuthority670WithNoBForParens(bool v) { SetSwitch(kTestAuthority670WithNoBForParens, v); }
  bool TestAuthorityPunctuation() const { return Switch(kTestAuthorityPunctuation); }
  void TestAuthorityPunctuation(bool v) { SetSwitch(kTestAuthorityPunctuation, v); }
  bool IgnoreNonRoman4xxFields() const { return Switch(kIgnoreNonRoman4xxFields); }
  void IgnoreNonRoman4xxFields(bool v) { SetSwitch(kIgnoreNonRoman4xxFields, v); }
  bool Create034From255() const { return Switch(kCreate034From255); }
  void Create034From255(bool v) { SetSwitch(kCreate034From255, v); }
  bool Series4XXBecomes8XX() const { return Switch(kSeries4XXBecomes8XX); }
  void Series4XXBecomes8XX(bool v) { SetSwitch(kSeries4XXBecomes8XX, v); }
  bool ConvertLcshMapSubdivisions() const { return Switch(kConvertLcshMapSubdivisions); }
  void ConvertLcshMapSubdivisions(bool v) { SetSwitch(kConvertLcshMapSubdivisions, v); }
  bool AddEnhancedCodingTo505() const { return Switch(kAddEnhancedCodingTo505); }
  void AddEnhancedCodingTo505(bool v) { SetSwitch(kAddEnhancedCodingTo505, v); }

  // Tags (each optionally "/" and a subfield code) whose standard numbers
  // are searched in the ILS.
  const std::string& StandardNumbersToTestForDuplication() const {
    return standard_numbers_to_test_for_duplication_;
  }
  void StandardNumbersToTestForDuplication(std::string_view v) { standard_numbers_to_test_for_duplication_ = v; }
  const std::string& SortingIndicatorFor653Field() const { return sorting_indicator_653_; }
  // One digit, "9" for an empty or non-digit value; handed to the record
  // under validation.
  void SortingIndicatorFor653Field(std::string_view v);
  const std::string& PccEncodingLevelWith042pcc() const { return pcc_encoding_level_with_042pcc_; }
  // Each "#" or "_" of the value becomes a blank.
  void PccEncodingLevelWith042pcc(std::string_view v);
  const std::string& PccSourceCodeWith042pcc() const { return pcc_source_code_with_042pcc_; }
  void PccSourceCodeWith042pcc(std::string_view v);

  // ====================================================================
  // --- ILS look-ups and host hooks: setup/validator_ils_hooks.cpp ---
  // ====================================================================

  const std::string& DSN() const { return dsn_; }
  void DSN(std::string_view v) { dsn_ = v; }
  const std::string& uID() const { return uid_; }
  void uID(std::string_view v) { uid_ = v; }
  // Write-only: the password is held in memory and handed only to the ILS
  // reader; it never reaches a file, a trace or an error text.
  void PWD(std::string_view v) { pwd_ = v; }
  bool QuorleInitialized() const { return quorle_initialized_; }
  const std::string& VuzBibOwningLibrary() const { return vuz_bib_owning_library_; }
  void VuzBibOwningLibrary(std::string_view v) { vuz_bib_owning_library_ = v; }
  const std::string& AdjustBibliographicPunctuationExclusions() const {
    return adjust_bibliographic_punctuation_exclusions_;
  }
  void AdjustBibliographicPunctuationExclusions(std::string_view v) {
    adjust_bibliographic_punctuation_exclusions_ = v;
  }
  bool TestAuthorityWAlsoAsCodedSubfield() const { return Switch(kTestAuthorityWAlsoAsCodedSubfield); }
  void TestAuthorityWAlsoAsCodedSubfield(bool v) { SetSwitch(kTestAuthorityWAlsoAsCodedSubfield, v); }
  HostTextControl* CommunicationLabel() const { return communication_label_; }
  // Takes a text box or a label and switches the writing on; any other
  // control is 380 and changes nothing. Requires: the control outlives its
  // use here.
  void CommunicationLabel(HostTextControl* v);
  bool CommunicationLabelActive() const { return communication_label_active_; }
  void CommunicationLabelActive(bool v) { communication_label_active_ = v; }
  // "major.minor.revision" of the component.
  std::string Version() const;

  // ====================================================================
  // --- Tag-table loading: setup/tag_table_loading.cpp ---
  // ====================================================================

  // Loads the three tag tables: from the cache file while it is newer than
  // every file it was built from, else by a rebuild that also rewrites it.
  void ReadTagTables();

  // ====================================================================
  // --- Record intake: driver/record_intake.cpp ---
  // ====================================================================

  // The record as the record object took it in, after its own repairs; ""
  // before any record and after an empty one.
  const std::string& MarcRecordIn();
  // Tests the record's structure and raises the first fault's error (the
  // record object then keeps what it held); else loads it and derives the
  // record number, kind, format, years and the other per-record values.
  // "" empties the record object.
  void MarcRecordIn(std::string_view v);
  // The record object's notes of what its load of the record repaired,
  // shortened or dropped, a line each, and whether one of them loses
  // something of the record as its text held it.
  const std::string& MarcRecordInRepairText();
  bool MarcRecordInLosesData();

  // ====================================================================
  // --- Validation driver: driver/validation_driver.cpp ---
  // ====================================================================

  // Takes `sMarcRecord` in when it is not empty, loads the configuration on
  // first use, runs every step of the validation and sorts both message
  // lists; true when the record was modified. Raises 0x80040005 when no
  // record is held and 0x80040001 when the last intake failed; errors of
  // the steps pass through.
  bool ValidateMarcRecord(std::string_view sMarcRecord = "");
  // True when the map conversion left a map subdivision in a $x.
  bool RecordContainsUnconvertedMapInX() const { return record_contains_unconverted_map_in_x_; }
  // Kept for hosts that call it; it has nothing to do.
  void MyValidateMarcRecordExpansionsEtc() {}
  // Rewrites the record's basic 505 contents notes as enhanced ones (under
  // AddEnhancedCodingTo505, never in a report-only run).
  void MyValidateMarcRecordEnhanced505();

  // ====================================================================
  // --- Error and change lists: driver/validation_messages.cpp ---
  // ====================================================================

  std::int16_t ErrorMessageCount() const { return static_cast<std::int16_t>(error_messages_.size()); }
  // The selected error, 0-based.
  std::int16_t ErrorMessage() const { return error_cursor_; }
  // Selects error `i` and copies it into the ErrorMessage* properties; 380
  // outside 0 to count - 1, the selection unchanged.
  void ErrorMessage(std::int16_t i);
  std::int16_t ErrorMessageRuleNumber() const { return error_selected_.RuleNumber; }
  const std::string& ErrorMessageTag() const { return error_selected_.Tag; }
  std::int16_t ErrorMessageOffset() const { return error_selected_.Offset; }
  std::int16_t ErrorMessageLength() const { return error_selected_.Length; }
  std::int16_t ErrorMessageSeverityCode1() const { return error_selected_.SeverityCode1; }
  std::int16_t ErrorMessageSeverityCode2() const { return error_selected_.SeverityCode2; }
  // The text, with " [occurs n times]" for an error reported n > 1 times.
  const std::string& ErrorMessageText() const { return error_selected_.Text; }
  const std::string& ErrorMessageOperatorCorrection() const { return error_selected_.OperatorCorrection; }

  std::int16_t ChangeMessageCount() const { return static_cast<std::int16_t>(change_messages_.size()); }
  std::int16_t ChangeMessage() const { return change_cursor_; }
  void ChangeMessage(std::int16_t i);
  std::int16_t ChangeMessageRuleNumber() const { return change_selected_.RuleNumber; }
  const std::string& ChangeMessageTag() const { return change_selected_.Tag; }
  std::int16_t ChangeMessageOffset() const { return change_selected_.Offset; }
  std::int16_t ChangeMessageLength() const { return change_selected_.Length; }
  std::int16_t ChangeMessageSeverityCode1() const { return change_selected_.SeverityCode1; }
  std::int16_t ChangeMessageSeverityCode2() const { return change_selected_.SeverityCode2; }
  const std::string& ChangeMessageText() const { return change_selected_.Text; }

  // ====================================================================
  // --- Configuration on demand: setup/configuration_on_demand.cpp ---
  // ====================================================================

  // Whether `sTag` may repeat in a record of format `sRecordType` (B, D, F,
  // M, P, S, U, A or H, case counts): 006 and 007 always, 001 to 009
  // never, others as the tag table says; false for an unknown format or
  // tag. Loads the configuration first when it is not loaded.
  bool IsFieldRepeatable(std::string_view sRecordType, std::string_view sTag);

  // ====================================================================
  // --- Rules dump: driver/rules_dump.cpp ---
  // ====================================================================

  // Writes the loaded rule model and field orders to rulesdump.txt in
  // CompressedTagTablePath; a file that cannot be written raises 75.
  void DumpRules();

  // ====================================================================
  // --- Special-test interface: special/special_interface.cpp ---
  // ====================================================================

  // Inputs of the next special call, stored as given.
  void MatchSpecTag(std::string_view v) { match_spec_tag_ = v; }
  void MatchSpecType(std::int16_t v) { match_spec_type_ = v; }
  void MatchSpecCode(std::string_view v) { match_spec_code_ = v; }
  // Parse state of the item's argument: 0 not parsed, -1 unusable, above 0
  // the form a routine parsed.
  std::int16_t MatchSpecDigestion() const { return match_spec_digestion_; }
  void MatchSpecDigestion(std::int16_t v) { match_spec_digestion_ = v; }
  // Outputs of the last call: 3 holds, 4 violation, 5 no result.
  std::int16_t TestResult() const { return test_result_; }
  bool RecordModified() const { return special_record_modified_; }
  const std::string& DllErrorMessageText() const { return dll_error_.Text; }
  const std::string& DllErrorMessageTag() const { return dll_error_.Tag; }
  std::int16_t DllErrorMessageOffset() const { return dll_error_.Offset; }
  std::int16_t DllErrorMessageLength() const { return dll_error_.Length; }
  std::int16_t DllErrorMessageSeverityCode1() const { return dll_error_.SeverityCode1; }
  std::int16_t DllErrorMessageSeverityCode2() const { return dll_error_.SeverityCode2; }
  const std::string& DllChangeMessageText() const { return dll_change_.Text; }
  const std::string& DllChangeMessageTag() const { return dll_change_.Tag; }
  std::int16_t DllChangeMessageOffset() const { return dll_change_.Offset; }
  std::int16_t DllChangeMessageLength() const { return dll_change_.Length; }
  // The texts a special test leaves for the "%%" places of a rule's message.
  std::int16_t ExtraErrorInfoCount() const { return static_cast<std::int16_t>(extra_error_info_.size()); }
  std::int16_t ExtraErrorInfoNumber() const { return extra_error_info_number_; }
  // 380 ("OrvikDLL") outside 0 to count - 1.
  void ExtraErrorInfoNumber(std::int16_t v);
  // The selected text; 380 ("OrvikDLL") when the selection is out of range.
  const std::string& ExtraErrorInfoText() const;
  void ClearExtraErrorInfo() { extra_error_info_.clear(); }
  // Starts a coded-value entry; CodedValueType (1 languages, 2 countries)
  // and CodedValueList set the newest one, 380 ("OrvikDLL") before any.
  void CodedValueNew();
  void CodedValueType(std::int16_t v);
  void CodedValueList(std::string_view v);
  // Resets the outputs and runs the special test, respectively the special
  // force, numbered MatchSpecType; the current field is put back after it.
  // A number without a routine leaves TestResult at 5.
  void SpecialTest();
  void SpecialForce();

  // ====================================================================
  // --- Wrapper characters: special/special_wrapper_removal.cpp ---
  // ====================================================================

  // Reads MatchSpecCode and MatchSpecDigestion as special number 13 does
  // and answers in TestResult only: 3 when a field (or subfield) of the
  // argument's tag is wrapped, 4 or 5 otherwise. No special number runs it.
  void FindWrapperCharacters();

  // ====================================================================
  // --- Redundant citations and 675: special/special_citations.cpp ---
  // ====================================================================

  // Special test 52 (argument "TAG/c,TAG/c,n"): reports the first pair of
  // subfields of which one repeats at least n significant words of the
  // other, with TestResult 5; 3 when none does.
  void SpecialTest_00052_CitationRedundancy();
  // How many of the first significant words (three letters or more) of
  // `first` occur in `second` (given with a blank at each end) as words or,
  // for longer words, as word beginnings; `words` gets them, each followed
  // by a blank after a leading blank. Never above 4.
  std::int32_t SpecialTest_00052_CitationRedundancy_Test(std::string_view first, std::string_view second,
                                                          std::string& words);
  // Special test 53: 4, with a message and the correction "FIX675", when
  // an authority record's 675 $a holds "("; 3 when none does; 5 for other
  // records.
  void SpecialTest_00053_675Field();

  // ====================================================================
  // --- Text search and replacement: special/special_text_search.cpp ---
  // ====================================================================

  // Reads MatchSpecCode ("TAG,a,b") and MatchSpecDigestion and answers in
  // TestResult whether the first $a of the tag's field comes before its
  // first $b (3), after it (4), or either is missing (5). No special
  // number runs it.
  void CompareSubfieldOrder();

  // ====================================================================
  // --- Field-check switches: checks/field_check_switches.cpp ---
  // ====================================================================

  // Tags whose subfields the record objects test for normalising to
  // nothing, by record kind; handed to both record objects.
  const std::string& FieldsToTestForEmptySubfieldsAuth() const { return fields_to_test_empty_auth_; }
  void FieldsToTestForEmptySubfieldsAuth(std::string_view v);
  const std::string& FieldsToTestForEmptySubfieldsBib() const { return fields_to_test_empty_bib_; }
  void FieldsToTestForEmptySubfieldsBib(std::string_view v);
  const std::string& FieldsToTestForEmptySubfieldsHold() const { return fields_to_test_empty_hold_; }
  void FieldsToTestForEmptySubfieldsHold(std::string_view v);
  // Plain switches, off until a host sets them: a 006, 007 or 008 shorter
  // than its definition is reported; a URL wrapped in brackets is reported.
  bool TestFixedFieldLength() const { return test_fixed_field_length_; }
  void TestFixedFieldLength(bool v) { test_fixed_field_length_ = v; }
  bool TestUrlsForParens() const { return test_urls_for_parens_; }
  void TestUrlsForParens(bool v) { test_urls_for_parens_ = v; }

  // ====================================================================
  // --- Diacritics table: checks/diacritics_table.cpp ---
  // ====================================================================

  // Reads diacritics.cfg of the configuration folder into the tables of the
  // combining-mark test, in the encoding CharacterSetOut names (UTF-8 for
  // "U", MARC-8 otherwise); each reading replaces the tables. A missing
  // file leaves them empty, and the test then reports nothing. A line
  // without its diacritic is passed over. Reports and raises nothing.
  void ReadAdditionalConfiguration_Diacritics();

  // ====================================================================
  // --- Subfield $6 linkage: checks/subfield6_linkage.cpp ---
  // ====================================================================

  // The form of one $6 text (`sSfdText`) of a field tagged `sTag`: true
  // when it passes; otherwise its first fault is reported as built-in test
  // 53 with the severities and correction given, and false comes back.
  bool MVMRTS6_GeneralFormatTests(std::string_view sTag, std::string_view sSfdText, std::int16_t iLevel1,
                                  std::int16_t iLevel2, std::string_view sOperatorCorrection);

  // ====================================================================
  // --- Initial articles: checks/initial_articles.cpp ---
  // ====================================================================

  // A title field (`sField` as FldText gives it) that begins with an
  // initial article of its language must be filed past it; built-in test
  // 29 (34 for an article that may be a numeral) reports one that is not.
  // Bibliographic records take the language of 008/35-37, a $l of the
  // field and the 041 languages; the fields tested are the record format's
  // list. Reports only.
  void ValidateMarcVariableFieldCIA_Bib(std::string_view sTag, std::string_view sIndicators, std::string_view sField);
  // The same for authority headings and references, in the language their
  // 1XX $l names (the second for the 1XX, the first for 4XX and 5XX).
  void ValidateMarcVariableFieldCIA_Authority(std::string_view sTag, std::string_view sIndicators,
                                              std::string_view sField);

  // ====================================================================
  // --- Options of the record conversions: conversion/conversion_options.cpp ---
  // ====================================================================
  // Plain options, off (or empty) until a host sets them; ORVIK.INI keeps
  // none of them.

  bool RetainSubfieldXInNew8XX() const { return conv_.retain_subfield_x_in_new_8xx; }
  void RetainSubfieldXInNew8XX(bool v) { conv_.retain_subfield_x_in_new_8xx = v; }
  // Also handed to both record objects.
  bool RdaReCast502Fields() const { return conv_.rda_recast_502; }
  void RdaReCast502Fields(bool v);
  bool ExpandAbbreviations245() const { return conv_.expand_245; }
  void ExpandAbbreviations245(bool v) { conv_.expand_245 = v; }
  bool ExpandAbbreviations255() const { return conv_.expand_255; }
  void ExpandAbbreviations255(bool v) { conv_.expand_255 = v; }
  bool ExpandAbbreviations260() const { return conv_.expand_260; }
  void ExpandAbbreviations260(bool v) { conv_.expand_260 = v; }
  bool ExpandAbbreviations300() const { return conv_.expand_300; }
  void ExpandAbbreviations300(bool v) { conv_.expand_300 = v; }
  bool ExpandAbbreviations5XX() const { return conv_.expand_5xx; }
  void ExpandAbbreviations5XX(bool v) { conv_.expand_5xx = v; }
  bool Add33xFields() const { return conv_.add_33x_fields; }
  void Add33xFields(bool v) { conv_.add_33x_fields = v; }
  bool Rda33xUseSeparateFields() const { return conv_.rda_33x_separate; }
  void Rda33xUseSeparateFields(bool v) { conv_.rda_33x_separate = v; }
  bool Rda33xUseBothAandB() const { return conv_.rda_33x_both_a_and_b; }
  void Rda33xUseBothAandB(bool v) { conv_.rda_33x_both_a_and_b = v; }
  bool Rda33xSupplySubfield2() const { return conv_.rda_33x_supply_2; }
  void Rda33xSupplySubfield2(bool v) { conv_.rda_33x_supply_2 = v; }
  bool AddEAuthorTo100() const { return conv_.add_e_author_to_100; }
  void AddEAuthorTo100(bool v) { conv_.add_e_author_to_100 = v; }
  bool Convert260to264() const { return conv_.convert_260_to_264; }
  void Convert260to264(bool v) { conv_.convert_260_to_264 = v; }
  bool Convert5xxWIfPossibleName() const { return conv_.convert_5xx_w_name; }
  void Convert5xxWIfPossibleName(bool v) { conv_.convert_5xx_w_name = v; }
  bool Convert5xxWIfPossibleTitle() const { return conv_.convert_5xx_w_title; }
  void Convert5xxWIfPossibleTitle(bool v) { conv_.convert_5xx_w_title = v; }
  // The host's Z39.50 client for the linking fields, with its server set;
  // handing one in (or none) allows the look-ups. Requires: the client
  // outlives its use here.
  Zoom1* Z3950Connection() const { return conv_.have_z3950 ? conv_.z3950 : nullptr; }
  void Z3950Connection(Zoom1* v) {
    conv_.z3950 = v;
    conv_.have_z3950 = true;
  }
  // Linking-field completion: positions 1 to 5 switch on one search kind
  // each with "X" (own-system number, OCLC number, LCCN, ISSN and ISBN,
  // CODEN); the setter pads with "*" or cuts to ten characters.
  const std::string& LinkingFieldSearchPreference() const { return conv_.linking_search_preference; }
  void LinkingFieldSearchPreference(std::string_view v);
  // The subfield codes a completed field gets, for serial and for other
  // targets; "w" takes the letter after it as its source.
  const std::string& LinkingFieldSubfieldsSerial() const { return conv_.linking_subfields_serial; }
  void LinkingFieldSubfieldsSerial(std::string_view v);
  const std::string& LinkingFieldSubfieldsMonograph() const { return conv_.linking_subfields_monograph; }
  void LinkingFieldSubfieldsMonograph(std::string_view v);
  bool AddVuzoderNumberToLinkingFields() const { return conv_.add_vuzoder_number; }
  void AddVuzoderNumberToLinkingFields(bool v) { conv_.add_vuzoder_number = v; }
  bool AddEnhancedCodingTo505IncludeG() const { return conv_.enhanced_505_include_g; }
  void AddEnhancedCodingTo505IncludeG(bool v) { conv_.enhanced_505_include_g = v; }
  bool OperatorIsStandingBy() const { return conv_.operator_standing_by; }
  void OperatorIsStandingBy(bool v) { conv_.operator_standing_by = v; }
  bool DualLanguageSubfieldLHandling() const { return conv_.dual_language_handling; }
  void DualLanguageSubfieldLHandling(bool v) { conv_.dual_language_handling = v; }
  bool DualLanguageSubfieldLRetain240() const { return conv_.dual_language_retain_240; }
  void DualLanguageSubfieldLRetain240(bool v) { conv_.dual_language_retain_240 = v; }
  bool DualLanguageSubfieldLRetainL() const { return conv_.dual_language_retain_l; }
  void DualLanguageSubfieldLRetainL(bool v) { conv_.dual_language_retain_l = v; }
  bool DualLanguageSubfieldLRetainE() const { return conv_.dual_language_retain_e; }
  void DualLanguageSubfieldLRetainE(bool v) { conv_.dual_language_retain_e = v; }
  bool DualLanguageSubfieldLRetainF() const { return conv_.dual_language_retain_f; }
  void DualLanguageSubfieldLRetainF(bool v) { conv_.dual_language_retain_f = v; }
  // The operator's answer to a question of the dual-language handler.
  enum class DualLanguageAnswer { kYes, kNo, kCancel };
  // Asks the operator (caption, text, whether Cancel is offered) and waits
  // for the answer. Without one, questions that offer Cancel are
  // cancelled and the others answered Yes.
  using QuestionHook = std::function<DualLanguageAnswer(std::string_view, std::string_view, bool)>;
  void QuestionBoxHook(QuestionHook v) { question_hook_ = std::move(v); }
  // The map conversion: Leader/06 codes of map records, the other tests that
  // make a record a map, and the form of the 655 fields it adds.
  const std::string& ConvertLcshMapTopicalSubdivisionsFor() const { return conv_.map_record_types; }
  void ConvertLcshMapTopicalSubdivisionsFor(std::string_view v) { conv_.map_record_types = std::string(v); }
  bool MapFormGenreForceMapXToV() const { return conv_.map_force_x_to_v; }
  void MapFormGenreForceMapXToV(bool v) { conv_.map_force_x_to_v = v; }
  bool MapFormGenreConvert034or255() const { return conv_.map_by_034_or_255; }
  void MapFormGenreConvert034or255(bool v) { conv_.map_by_034_or_255 = v; }
  bool MapFormGenreConvertMapAtlas245() const { return conv_.map_by_245; }
  void MapFormGenreConvertMapAtlas245(bool v) { conv_.map_by_245 = v; }
  bool MapFormGenreConvert300aMaps() const { return conv_.map_by_300a; }
  void MapFormGenreConvert300aMaps(bool v) { conv_.map_by_300a = v; }
  bool MapFormGenreConvert300bMaps() const { return conv_.map_by_300b; }
  void MapFormGenreConvert300bMaps(bool v) { conv_.map_by_300b = v; }
  bool NoMapConversionForMapItself() const { return conv_.no_map_for_maps; }
  void NoMapConversionForMapItself(bool v) { conv_.no_map_for_maps = v; }
  bool Use655IndicatorsWherePossible() const { return conv_.use_655_indicators; }
  void Use655IndicatorsWherePossible(bool v) { conv_.use_655_indicators = v; }

  // ====================================================================
  // --- Series conversion: conversion/conversion_series.cpp ---
  // ====================================================================

  // Converts a record given in exchange format in the component's record
  // object: its 490 and duplicating 830 back to a 440 (`bUse4XX`), or its
  // 4XX series to 490 and 8XX (`bUse4908XX`). True, with the string
  // replaced by the changed record, when its 4XX or 8XX fields changed.
  // `bInvolvesSubfield6` is always false.
  bool HandleSeriesMoves(std::string& sMarcRecordAsString, bool bUse4XX, bool bUse4908XX, bool& bInvolvesSubfield6);
  // The field text without its first $x, the punctuation that ended the $x
  // moved onto the text before it.
  std::string RemoveSubfieldXFromSeries(std::string_view field) const;
  // `sField` with a full stop ending its last subfield that is no control
  // subfield, for tags of 1XX and 5XX to 8XX; unchanged otherwise.
  static std::string AddTerminalBibPunctuation(std::string_view sTag, std::string_view sField);

  // ====================================================================
  // --- 034 from 255: conversion/conversion_034.cpp ---
  // ====================================================================

  // The coordinate subfields ($d $e $f $g) of a 034 made from a 255 $c;
  // "" without a hemisphere letter.
  static std::string Create034FieldsFrom255ConvertC(std::string_view sInC);

  // ====================================================================
  // --- Abbreviations and dates in headings: conversion/conversion_abbreviations.cpp ---
  // ====================================================================

  // The place table applied to a working copy and its upper-case twin (the
  // same length, position for position); recognised full stops become TAB.
  void MVMRCA_Geographic(std::string& sSfd, std::string& sSfdUpper) const;
  // A personal name's $d that needs no hyphen: "active ...", or a Chinese
  // examination degree.
  static bool MVMRCAE_PersonalD_RDA(std::string_view sSfdText);
  static bool MVMRCAE_PersonalD_NonRda(std::string_view sSfdText, bool bFldIsSuppressedReference);

  // ====================================================================
  // --- ISBN clean-ups: checks/isbn_cleanups.cpp ---
  // ====================================================================

  // ISBNs recorded in a 024 with first indicator 3 move to 020.
  bool MoveIsbnsFrom024To020() const { return Switch(kMoveIsbnsFrom024To020); }
  void MoveIsbnsFrom024To020(bool v) { SetSwitch(kMoveIsbnsFrom024To020, v); }
  // Each whole ISBN-13 of the 978 range gets its ISBN-10 form as a new 020,
  // and each whole ISBN-10 its ISBN-13 form.
  bool CreateDuplicateISBNs() const { return Switch(kCreateDuplicateISBNs); }
  void CreateDuplicateISBNs(bool v) { SetSwitch(kCreateDuplicateISBNs, v); }
  // An ISBN-10 whose ISBN-13 form is present is deleted; not while
  // CreateDuplicateISBNs is on.
  bool RemoveDuplicateISBNs() const { return Switch(kRemoveDuplicateISBNs); }
  void RemoveDuplicateISBNs(bool v) { SetSwitch(kRemoveDuplicateISBNs, v); }

  // ====================================================================
  // --- OCLC number clean-ups: checks/oclc_cleanups.cpp ---
  // ====================================================================

  // Either switch puts every OCLC number of 035 into one standard form and
  // deletes each further 035 of a number already present; the prefix
  // switch chooses the form "(OCoLC)" + digits over "(OCoLC)ocm..." and
  // its kin. Each setter also sets the option of both record objects.
  bool RemoveDuplicateOclcNumbers() const { return Switch(kRemoveDuplicateOclcNumbers); }
  void RemoveDuplicateOclcNumbers(bool v);
  bool RemoveOclcAlphabeticPrefix() const { return Switch(kRemoveOclcAlphabeticPrefix); }
  void RemoveOclcAlphabeticPrefix(bool v);
  // Read only by the record objects.
  bool OclcNumbersHaveLeadingZeroes() const { return Switch(kOclcNumbersHaveLeadingZeroes); }
  void OclcNumbersHaveLeadingZeroes(bool v);

  // ====================================================================
  // --- Authority duplicate fields: authority/authority_checks.cpp ---
  // ====================================================================

  // Test 60 on authority records: a 4XX or 5XX repeating the 1XX, and
  // 373, 375, 4XX, 5XX, 667 and 670 fields repeating their kind (5XX also
  // 4XX), compared in NACO form. Reports only.
  void MyValidateMarcRecordCheckAuthorityForDuplication();

  // ====================================================================
  // --- RDA authority field checks: authority/rda_authority_checks.cpp ---
  // ====================================================================

  // Test 63 on authority records: a $s or $t of 368 or 370 to 376 that is
  // no date, "source of info" in a $v, a $u that says only "URL".
  void RdaValidation_08_3XX_Subfields();
  // Test 2: a 046 $f or $g date that another of its code already holds.
  void RdaValidation_10_Authority046();

  // ====================================================================
  // --- Corporate-name references from initials: authority/corporate_references.cpp ---
  // ====================================================================

  // Host options, off until set; ORVIK.INI keeps neither. A 410 made of
  // initials gets the twin written the other way (AWM, A.W.M.) ...
  bool Duplicate410ForInitials() const { return duplicate_410_for_initials_; }
  void Duplicate410ForInitials(bool v) { duplicate_410_for_initials_ = v; }
  // ... and a qualifier spelling the initials out from the heading's words.
  bool AddQualifierTo410ForInitials() const { return add_qualifier_to_410_for_initials_; }
  void AddQualifierTo410ForInitials(bool v) { add_qualifier_to_410_for_initials_ = v; }
  // Both clean-ups for the current field, a 110 of an authority record.
  // Changes the record; reports nothing.
  void MVMRCFMR_Corporate();

  // A word of a heading: as split from the text, and from its first letter
  // or digit on.
  struct HeadingWord {
    std::string lead;
    std::string word;
  };
  // The words of a heading from one $a or $b to the end, with one initial a
  // word.
  struct HeadingWordList {
    std::string initials;
    bool fewer_than_two = true;
    std::vector<HeadingWord> words;
  };

 private:
  friend struct OrvikAccess;  // tests and benchmarks look into the tables
  friend struct OrvikRuleAccess;  // tests of the driver, rules and field validation
  friend struct OrvikSpecialAccess;  // tests of the special tests and forces
  friend struct OrvikCheckAccess;  // tests of the field, record and authority checks
  friend struct OrvikFieldCheckAccess;  // tests of the field and record checks I
  friend struct OrvikConversionAccess;  // tests of the record conversions

  // Plain Boolean switches, stored by SetSwitch with the effects some have.
  enum SwitchId : int {
    kSettingsAreAutomatic,
    kTestFixedFields,
    kTestLeader,
    kTest005,
    kTest006,
    kTest007,
    kTest008,
    kIgnoreEmpty005Field,
    kReportObsolete,
    kIncludeDateOfCreationInObsoleteMessages,
    kTestVariableFields,
    kTestIndicators,
    kTestSubfields,
    kTestSubfieldOrder,
    kTestFieldOrder,
    kTestCodedFields,
    kTestInitialArticles,
    kIgnoreNoncriticalNonfilingProblems,
    kTestSubjectsAgainst043,
    kForceUndefinedFixedFieldsToBlank,
    kReplace005IfRecordModified,
    kAllowFillCharacterInDates,
    kMakeNoChange,
    kReportAllObsolete,
    kInsertCodesInto041,
    kTestForBlankSubfieldCodes,
    kTestForSubfieldsThatNormalizeToNothing,
    kTestLeadingSubfieldCode,
    kTestSeriesDuplication,
    kRemoveDuplicateSeries,
    kTestBibliographicPunctuation,
    kAdjustBibliographicPunctuation,
    kAdjustBlankX00FirstIndicator,
    kBibDupAllOwning,
    kTestForUnmatchedParentheses,
    kTestForUnmatchedBrackets,
    kTestForUnmatchedBraces,
    kTestForUnmatchedNonfiling,
    kTestSubfieldH,
    kTest041RepeatabilityPattern,
    kIgnoreExisting043Field,
    kCheckAuthorityForDuplication,
    kTestAuthority670WithNoBForParens,
    kTestAuthorityPunctuation,
    kIgnoreNonRoman4xxFields,
    kCreate034From255,
    kSeries4XXBecomes8XX,
    kConvertLcshMapSubdivisions,
    kAddEnhancedCodingTo505,
    kTestAuthorityWAlsoAsCodedSubfield,
    kMoveIsbnsFrom024To020,
    kCreateDuplicateISBNs,
    kRemoveDuplicateISBNs,
    kRemoveDuplicateOclcNumbers,
    kRemoveOclcAlphabeticPrefix,
    kOclcNumbersHaveLeadingZeroes,
    kSwitchCount
  };

  // A switch's place (1-based) in one of the settings file's flag strings.
  struct FlagPosition {
    int position;
    SwitchId id;
  };
  static const FlagPosition kTrueFlags[26];   // BooleansDefaultTrue
  static const FlagPosition kFalseFlags[14];  // BooleansDefaultFalse

  // One characters-not-wanted list: entries 0 to last index.
  struct CharactersNotWantedList {
    std::vector<CharacterNotWantedEntry> entries;
    std::int16_t last_index = -1;
    std::int16_t capacity = 0;
  };

  // --- Construction and settings: setup/validator_construction.cpp ---
  void InitializeConfiguration();
  void OpenDebugFile();
  void ReadIniFile();
  void WriteIniFile();
  marc::Utf8MarcRecordClass& RecordUnderValidation();
  marc::Utf8MarcRecordClass& WorkRecord();

  // --- Settings file: setup/validator_settings_file.cpp ---
  void MyReadIniFile(std::string_view file_name, std::string_view key_suffix);
  void MyWriteIniFile(std::string_view file_name, std::string_view key_suffix);

  // --- Switches and options: setup/validator_options.cpp ---
  bool Switch(SwitchId id) const { return switches_[id]; }
  void SetSwitch(SwitchId id, bool v);
  void SetBalancePair(char opening, char closing, bool on);

  // --- Characters not wanted: setup/validator_characters_not_wanted.cpp ---
  void ParseCharactersNotWanted(std::string_view text, CharactersNotWantedList& list,
                                std::string_view kind_label);
  static std::string FormatCharactersNotWanted(const CharactersNotWantedList& list);

  // --- ILS look-ups: setup/validator_ils_hooks.cpp ---
  ilsreader::QuorleClass7& IlsReader();
  void PrimeIlsReader();
  void WriteCommunicationLabel(std::string_view text);

  // --- Tag tables: setup/tag_table_loading.cpp ---
  void EmptyTagTable(TagTable& table);
  void RebuildTagTables();
  void LoadTagTableFiles();
  // FfdStanzas.cfg: a rebuild notes which code list each fixed-field
  // element took, and writes the file once at its end.
  void NoteStamp(std::string section, std::string key, std::string value);
  void WriteStampFile(const std::string& path);
  // The full path of `name` in `folder`, its name matched ignoring case.
  static std::string FileIn(std::string_view folder, std::string_view name);

  // --- Cache file: setup/tag_table_cache.cpp ---
  void WriteCompressedTagTable();
  void ReadCompressedTagTable();

  // --- Field order: setup/tag_table_field_order.cpp ---
  void ReadFieldOrder(TagTable& table, std::string_view path);

  // --- Fixed fields, 2000 layout: setup/fixed_fields_2000.cpp ---
  void ReadLeaderDefinitions2000(TagTable& table, std::string_view kind);
  void Read007Definitions2000(TagTable& table);
  void Read008Definitions2000(TagTable& table, std::string_view kind);
  void ReadObsoleteLeaderCodes2000(TagTable& table, std::string_view kind);
  // bmarcfix.cfg (in the parent folder), amarcfix.cfg or hmarcfix.cfg.
  std::string FixedFieldFileOf(std::string_view kind) const;
  // The material 008 definitions take the all-formats definition's mask.
  void CompleteMaterialMasks(TagTable& table);

  // --- Fixed-field element values: setup/fixed_field_values.cpp ---
  void AddFixedFieldValues2000(TagTable& table, std::string_view format, std::string_view tag,
                               std::string& element_text, std::string_view file_path);
  void AddFixedFieldValues(TagTable& table, std::string_view format, std::string_view tag,
                           std::string& item_list, std::string_view code_file_path);
  std::optional<std::size_t> FixedFieldDefinition(TagTable& table, std::string_view format, std::string_view tag,
                                                  std::string_view file_path, bool layout_2000, bool& grew);
  void MarkDefined(FfdEntry& definition, std::int16_t start, std::int16_t length);

  // --- Fixed-field elements and lookups: setup/fixed_field_elements.cpp ---
  bool AddFixedFieldElement(TagTable& table, std::int16_t start, std::int16_t length,
                            std::string_view name, std::int16_t element_type);
  // As AddFixedFieldElement, to the definition at `definition`, which need
  // not be the last one.
  bool AppendFixedFieldElement(TagTable& table, std::size_t definition, std::int16_t start,
                               std::int16_t length, std::string_view name, std::int16_t element_type,
                               std::string_view failure_title = "RTTV AddValues 2");
  void ReadLeaderElementSection(std::string_view file_name, std::string& result);
  void FindBib008Element(std::int16_t& definition, std::int16_t& element, std::string_view format,
                         std::int16_t start) const;
  void Derive006Definitions();

  // --- Fixed fields, earlier layout: setup/fixed_fields_earlier.cpp ---
  void ReadLeaderDefinitions(TagTable& table, std::string_view kind);
  void Read007Definitions(TagTable& table);
  void Read008Definitions(TagTable& table);
  void ReadAuthorityHoldings008Definitions(TagTable& table, std::string_view kind);
  // The file holding an element list's codes (`file` is the list's place).
  std::string EarlierCodeFile(int file, std::string_view kind) const;
  void ReadEarlierList(TagTable& table, std::string_view format, std::string_view tag, std::string_view items,
                       int file, std::string_view kind);

  // --- Obsolete fixed-field codes: setup/obsolete_codes.cpp ---
  void ReadObsoleteFixedFieldCodes2000(TagTable& table, std::string_view tag, std::string_view format);
  void ReadObsoleteLeaderCodes(TagTable& table, std::string_view kind);
  void ReadObsoleteFixedFieldCodes(TagTable& table, std::string_view tag, std::string_view format);
  std::string ObsoleteFileOf(std::string_view format) const;
  // Appends one entry to Obsolete; false, with the box titled `title` (its
  // text `attempt`, "%MAX%" standing for the bound tried), when it cannot.
  bool AddObsoleteEntry(TagTable& table, std::string_view title, std::string_view attempt, ObsoleteEntry entry);
  void ApplyObsoleteLeaderLines(TagTable& table, const std::vector<std::string>& values, std::string_view attempt);
  void ApplyObsoleteElementLines(TagTable& table, std::string_view tag, std::string_view format,
                                 const std::string& file, bool layout_2000);

  // --- Variable fields: setup/variable_fields.cpp ---
  void ReadVariableFieldDefinitions2000(TagTable& table, std::string_view kind);
  void ReadVariableFieldDefinitions(TagTable& table, std::string_view kind);
  void ReadVariableFields(TagTable& table, std::string_view kind, bool layout_2000);
  // The obsolete indicator values of the obsolete-element file; false when
  // the table could not grow.
  bool ReadObsoleteIndicatorValues(TagTable& table, const std::string& obsolete, bool layout_2000,
                                   const std::string& fill);
  // Per definition: obsolete subfields, then subfields required or
  // repeatable only in records created after a date; false when the table
  // could not grow.
  bool ReadObsoleteAndDatedSubfields(TagTable& table, const std::string& obsolete, const std::string& supplement,
                                     std::string& not_required_before, std::string& repeatable_before);
  // Adds an entry to the range `first`..`last` of one definition's list.
  bool GrowObsoleteForVariableField(TagTable& table, std::string_view title, ObsoleteEntry entry,
                                    std::int16_t& first, std::int16_t& last);
  // The dated entries of the codes whose rule holds only after a date
  // (`codes` holds `width` characters per code); a code without a dated
  // entry loses its date mark.
  bool ApplyDatedSubfieldRules(TagTable& table, int definition, std::string& codes, int width, std::string& keys,
                               const std::string& supplement, std::string_view section, char suffix,
                               std::string_view title);

  // --- Subfield order: setup/subfield_order.cpp ---
  void ParseSubfieldOrder(VfdEntry& entry, std::string_view specification);
  void AddSfdOrderEntry(VfdEntry& entry, std::int16_t& group_type, std::string& group_codes);

  // --- State ---------------------------------------------------------
  Context& context_;
  // The tables, code lists and rule files, each read once and kept until
  // the next load of the configuration.
  common::KeptIniFiles kept_files_{context_};
  std::unique_ptr<marc::Utf8MarcRecordClass> record_under_validation_;
  std::unique_ptr<marc::Utf8MarcRecordClass> work_record_;
  std::unique_ptr<ilsreader::QuorleClass7> ils_reader_;

  TagTable gblsConfigBTags;
  TagTable gblsConfigATags;
  TagTable gblsConfigHTags;
  bool configuration_loaded_ = false;
  std::vector<std::array<std::string, 3>> stamp_entries_;  // section, key, value
  bool fld_order_folder_set_ = false;

  bool debugging_active_ = false;
  std::string debug_file_path_;  // where the trace is appended while active

  std::string date_characters_ = "0123456789u";
  std::string highest_code_character_ = std::string(1, '\xff');
  std::string opening_characters_ = "([{";
  std::string closing_characters_ = ")]}";

  std::array<bool, kSwitchCount> switches_{};

  // Paths (each ends in "/" unless empty) and the folders found from them.
  std::string tag_table_path_;
  std::string tag_table_parent_path_;
  std::string master_file_path_;
  std::string country_file_path_;
  std::string language_file_path_;
  std::string configuration_file_path_;
  std::string compressed_tag_table_path_;
  std::string supplementary_bib_config_file_;
  std::string supplementary_auth_config_file_;
  std::string supplementary_hold_config_file_;

  std::string table_name_prefix_;
  SQLHENV environment_handle_ = nullptr;
  SQLHDBC database_handle_ = nullptr;
  std::string tag_table_format_;
  std::string nuc_code_;
  std::string character_set_in_;
  std::string character_set_out_;
  std::string pcc_model_in_;
  std::string pcc_model_out_;
  bool pcc_checks_on_ = false;
  bool pcc_model_conversion_ = false;

  bool marc_record_modified_ = false;
  std::string marc_record_number_;
  std::string marc_record_format_;

  std::int16_t minimum_severity_level1_ = 0;
  std::int16_t minimum_severity_level2_ = 0;
  std::int16_t adjustment_for_obsolete_data_ = 0;
  std::int16_t vuz_major_version_ = 0;

  std::string validate_bib_as_holdings_;
  std::string validate_holdings_as_bib_;
  std::string validate_auth_as_holdings_;
  std::string subject_indicators_of_interest_;
  std::string auth_url_subfields_;
  std::string bib_url_subfields_;
  std::string hold_url_subfields_;
  CharactersNotWantedList bib_characters_not_wanted_;
  CharactersNotWantedList auth_characters_not_wanted_;
  CharactersNotWantedList hold_characters_not_wanted_;
  InternetTransferControlObject* internet_transfer_control_ = nullptr;
  bool internet_transfer_control_active_ = false;

  std::string standard_numbers_to_test_for_duplication_;
  std::string sorting_indicator_653_;
  std::string pcc_encoding_level_with_042pcc_;
  std::string pcc_source_code_with_042pcc_;

  std::string dsn_;
  std::string uid_;
  std::string pwd_;
  bool quorle_initialized_ = false;
  bool ils_reader_primed_ = false;
  std::string vuz_bib_owning_library_;
  std::string adjust_bibliographic_punctuation_exclusions_;
  HostTextControl* communication_label_ = nullptr;
  std::string communication_label_kind_;
  bool communication_label_is_set_ = false;
  bool communication_label_active_ = false;

  // ====================================================================
  // Driver, messages, rules and field validation (validator II)
  // ====================================================================

  // A special routine's answer as the rule engine reads it back.
  struct SpecialOutput {
    std::string Text;
    std::string Tag;
    std::int16_t Offset = 0;
    std::int16_t Length = 0;
    std::int16_t SeverityCode1 = 0;
    std::int16_t SeverityCode2 = 0;
  };
  struct CodedValueEntry {
    std::int16_t Type = 0;  // 1 languages, 2 countries
    std::string List;
  };
  // One term of the $h tables: "[term]", "[term" and, for a variant, the
  // preferred term's "[term]".
  struct SubfieldHEntry {
    bool Preferred = false;
    std::string Bracketed;
    std::string Opening;
    std::string Replacement;
  };
  // Which pass of a rule run is working: it decides the report tag and
  // how a rule test goes on after a change.
  enum class RulePass { kLeader, kField, kAbsentTag };

  // --- Record intake: driver/record_intake.cpp ---
  [[noreturn]] void RefuseRecord(int number, std::string text);
  void TestRecordStructure(std::string_view record);
  void DeriveRecordValues();
  void FindWorkLanguage();
  // The initial-article list of a format letter ("" for H and others).
  std::string InitialArticleFieldsFor(std::string_view format) const;

  // --- Validation driver: driver/validation_driver.cpp ---
  void MyValidateMarcRecord();
  void ReportRecordObjectTest(bool found, std::string_view messages, std::int16_t number);
  void Validate005Step();
  void SortMessages(std::vector<ValidationMessage>& list);
  void WriteTraceBlock(std::string_view text);
  void WriteTraceExit();
  void AppendToDebugFile(std::string_view text);
  // Puts 008/00-05 and the switches the backdating changed back; runs on
  // every way out of a validation, through the guard.
  void UndoBackdating(bool include_date_of_creation);
  class BackdatingGuard;

  // --- Error and change lists: driver/validation_messages.cpp ---
  void ReportOneError(std::int16_t rule_number, std::int16_t severity1, std::int16_t severity2, std::string_view tag,
                      std::int16_t offset, std::int16_t length, std::string_view text,
                      std::string_view operator_correction);
  void ReportOneChange(std::int16_t rule_number, std::int16_t severity1, std::int16_t severity2,
                       std::string_view tag, std::int16_t offset, std::int16_t length, std::string_view text);
  // A built-in check's error n, with the catalogue's severities and
  // operator correction (`with_correction` false: none).
  void ReportBuiltInError(int n, std::string_view tag, std::int16_t offset, std::int16_t length,
                          std::string_view text, bool with_correction = true);
  void ReportBuiltInChange(int n, std::string_view tag, std::int16_t offset, std::int16_t length,
                           std::string_view text);
  void ImportSpecialTestErrors(std::int16_t rule_number, std::int16_t severity1, std::int16_t severity2);
  void ImportSpecialTestChanges();

  // --- Built-in catalogue: driver/builtin_catalogue.cpp ---
  // Rebuilds the catalogue and the coded-subfield list; ends by reading the
  // diacritics table. Called at the end of every tag-table load.
  void ReadAdditionalConfiguration();
  const InternalMessageEntry& InternalError(int n) const;
  const InternalMessageEntry& InternalChange(int n) const;

  // --- Configuration on demand: setup/configuration_on_demand.cpp ---
  void ReadConfigurationIfNeeded();
  bool IsFieldRepeatableInTable(const TagTable& table, std::string_view kind, std::string_view tag);
  void ReadUrlsNotToTest(std::string_view prefix, std::string_view kind);
  // True when an entry of the record's kind excludes `url` (upper case).
  bool UrlIsExcluded(std::string_view url) const;

  // --- Rule files: driver/rule_files.cpp ---
  void ReadValidationRules();
  void ReadValidationRuleFiles();
  // Reads one rule file into a kind's sets (a main file empties them
  // first); a file that cannot be opened counts as empty and is reported.
  void ReadRuleFile(std::string_view path, RuleSet& test_set, RuleSet& force_set, bool first);
  // The test (or force) set of a record format, bibliographic for letters
  // other than A and H.
  RuleSet& TestRulesFor(std::string_view format);
  RuleSet& ForceRulesFor(std::string_view format);

  // --- Rule lines: driver/rule_line_parse.cpp ---
  void ParseRuleLine(RuleSet& set, std::string_view line, int section_code);

  // --- Match specifications: driver/rule_match.cpp ---
  // The items of `text`; `and_or` gets -1 for AND, 0 for OR.
  std::vector<MatchSpec> DigestMatchSpec(std::string_view text, std::int16_t& and_or);
  std::int16_t EvaluateMatchSpec(MatchSpec& spec, std::int16_t& rule_number, std::int16_t& severity1,
                                 std::int16_t& severity2);
  std::int16_t EvaluateMatchTag(const MatchSpec& spec);
  std::int16_t EvaluateMatchSubfield(const MatchSpec& spec);
  std::int16_t EvaluateMatchFixedPosition(const MatchSpec& spec);
  std::int16_t EvaluateMatchSubfieldValue(const MatchSpec& spec, bool normalized);
  std::int16_t EvaluateMatchIndicator(const MatchSpec& spec);
  FieldInvolved& AddFieldInvolved();
  // Appends the record's current field (or, for "000", the leader).
  void AddCurrentFieldInvolved();
  void AddLeaderInvolved();
  // Entry 1 (the rule's primary) set to `saved`, and the list cut to it.
  void ResetFieldsInvolved(const FieldInvolved& saved);

  // --- Special-test glue: driver/special_test_glue.cpp ---
  void PrepareSpecialCall(const MatchSpec& spec, std::int16_t mode);
  std::int16_t CollectSpecialCallResults(MatchSpec& spec, std::int16_t mode, std::int16_t& rule_number,
                                         std::int16_t severity1, std::int16_t severity2);
  std::int16_t RunSpecialTestForRule(MatchSpec& spec, std::int16_t& rule_number, std::int16_t& severity1,
                                     std::int16_t& severity2);
  std::int16_t RunSpecialForceForRule(MatchSpec& spec, std::int16_t rule_number, std::int16_t severity1,
                                      std::int16_t severity2);

  // --- Special-test interface: special/special_interface.cpp ---
  void ResetSpecialTestOutputs();

  // --- Dispatch of the special numbers: special/special_dispatch.cpp ---
  // What a special number runs. SpecialTest runs `test`, else `shared`
  // with the correct flag false; SpecialForce runs `force`, else `shared`
  // with the flag true. A number without a row, or a column left empty,
  // runs nothing.
  struct SpecialRoutineRow {
    std::int16_t number;
    void (OrvikClassUtf8::*test)();
    void (OrvikClassUtf8::*shared)(bool correct);
    void (OrvikClassUtf8::*force)();
  };
  // The row of `number`; nullptr when it has none.
  static const SpecialRoutineRow* SpecialRoutineOf(std::int16_t number);
  // Adds a text for the next "%%" of the rule's own message (text k fills
  // place k, 0-based).
  void AddExtraErrorInfo(std::string_view text) { extra_error_info_.emplace_back(text); }
  // A force's correction of an entry involved: `text` given to it, the
  // entry marked for write-back, and `change_text` written as the change
  // line of `tag`.
  void CorrectEntry(FieldInvolved& entry, std::string text, std::string_view tag, std::string change_text);

  // The special routines, one file per family. Each reads MatchSpecCode,
  // MatchSpecDigestion and the fields involved, and answers through the
  // interface's outputs; the dispatcher has reset them and puts the
  // record's current field back afterwards. A test never marks an entry
  // for write-back or deletion; a force marks the entries it corrects.

  // --- Characters at fixed positions: special/special_positions_in_set.cpp ---
  void SpecialTest_00001_PositionsInSet();
  void SpecialTest_00006_AnyCharacterInSet();

  // --- Position comparisons: special/special_position_compare.cpp ---
  void SpecialTest_00038_ComparePositions();
  void SpecialTest_00039_ComparePositionWithText();
  // A position item's 1-based start and length in its field's text.
  struct PositionSpec {
    std::string tag;
    std::int64_t start = 0;
    std::int64_t length = 0;
  };
  // The octets of `spec` in the first field involved of its tag, else in
  // the record's first field of the tag; `entry` receives the entry's
  // number (1-based; 0 for a record field) and `text` the field's text.
  std::string PositionValueAndEntry(const PositionSpec& spec, std::int16_t& entry, std::string& text);
  std::string PositionValue(const PositionSpec& spec);
  // TAG/p or TAG/p-q; nullopt when unusable. `short_start` allows at most
  // two characters before the "-" (test 38).
  static std::optional<PositionSpec> ParsePositionSpec(std::string_view item, bool short_start);

  // --- Counts: special/special_counts.cpp ---
  void SpecialTest_00014_CountCompare();
  void SpecialTest_00015_EqualFieldCounts();

  // --- Length, year and presence: special/special_length_year_presence.cpp ---
  void SpecialTest_00004_TextLength(bool correct);
  void SpecialTest_00011_RecordYear();
  void SpecialTest_00012_FieldPresent();

  // --- Fixed-field code against a subfield: special/special_fixed_field_code.cpp ---
  void SpecialTest_00002_FixedFieldCodeAgainstSubfield(bool correct);
  // True when the first coded-value entry of `type` lists `code` as valid.
  bool CodedValueIsListed(std::int16_t type, std::string_view code) const;

  // --- Illustration codes: special/special_illustration_codes.cpp ---
  void SpecialTest_00007_IllustrationCodes(bool correct);

  // --- Code order and repeats: special/special_code_order.cpp ---
  void SpecialTest_00005_CodeOrder(bool correct);
  void SpecialTest_00009_RedundantCodes(bool correct);

  // --- Deleting and adding: special/special_delete_add.cpp ---
  void SpecialForce_00027_DeleteFieldOrSubfield();
  void SpecialForce_00037_AddFieldOrSubfield();

  // --- Wrapping and replacing a subfield: special/special_subfield_wrap_replace.cpp ---
  void SpecialForce_00022_AddWrapperCharacters();
  void SpecialTest_00040_ReplaceSubfield(bool correct);

  // --- Pronoun references: special/special_pronoun_reference.cpp ---
  void SpecialTest_00032_PronounReference();
  void SpecialForce_00032_PronounReference(bool correct);
  // The record's first 1XX field; all three empty when it has none.
  void LoadFirst1XX(std::string& tag, std::string& indicators, std::string& text);
  // The error of a reference `tag` whose 1XX (`tag1`, `text1`) is missing
  // or of another kind; true when it wrote one.
  bool CheckReference1XX(std::string_view text1, std::string_view tag, std::string_view tag1);

  // --- Change of tag: special/special_change_tag.cpp ---
  void SpecialForce_00018_ChangeTag();

  // --- Clean-ups: special/special_cleanups.cpp ---
  void SpecialTest_00021_WrapperCharacters(bool correct);
  void SpecialTest_00023_LeadCharacters(bool correct);
  void SpecialTest_00024_FirstLetterCapital(bool correct);
  void SpecialTest_00025_SubfieldWrapperCharacters(bool correct);
  void SpecialTest_00033_SpacesAroundDashes(bool correct);

  // --- Wrapper characters: special/special_wrapper_removal.cpp ---
  void SpecialTest_00013_WrapperRemoval(bool correct);
  // The reading of special number 13's argument, checked (`strict`) or as
  // FindWrapperCharacters takes it.
  struct WrapperArgument {
    std::string tag;
    char code = 0;
    char opening = 0;
    char closing = 0;
  };
  bool ReadWrapperArgument(WrapperArgument& out, bool strict);

  // --- Standard numbers: special/special_standard_numbers.cpp ---
  void SpecialTest_00010_StandardNumbers(bool correct);
  // One value of subfield `code` (delimiter and code) checked by the kind
  // `check_as_tag` names; `result` the verdict (StandardNumberResult).
  void SpecialTest_00010_CheckStandardNumber(std::string_view tag, std::string_view indicators,
                                             std::string_view code, std::string& value, std::int16_t& result,
                                             std::string& prefix, std::string& message, bool lc_rules,
                                             std::string_view check_as_tag);
  // The [LccnPrefix] entry of a key, read once per key and object.
  std::string LccnPrefixEntry(const std::string& key);

  // --- Language of the work: special/special_language_of_work.cpp ---
  void SpecialTest_00017_LanguageOfWork();

  // --- Comparisons across fields: special/special_cross_field_compare.cpp ---
  void SpecialTest_00042_PublicationDateAgainst008();
  void SpecialTest_00046_PositionComparison();

  // --- Text search and replacement: special/special_text_search.cpp ---
  void SpecialTest_00041_CharactersInTagRange();
  void SpecialTest_00043_SubfieldTextReplacement(bool correct);

  // --- Dates in a subfield: special/special_subfield_date.cpp ---
  void SpecialTest_00045_SubfieldDate();
  // The date forms an 046 carries without "$2 edtf": 3, or 4 with the
  // first remark as error text (severities 5 and 5).
  std::int16_t SpecialTest_00045_Date046(std::string& tag, std::string_view code, std::string_view text);

  // --- Subfield value in a list file: special/special_list_file.cpp ---
  void SpecialTest_00047_SubfieldValueInListFile();
  // A list file's lines as read and in comparison form, read on first use.
  struct ListFileCacheEntry {
    std::string Name;  // the name as the argument gives it
    std::string Path;  // the resolved path
    std::unordered_set<std::string> Lines;
    std::unordered_set<std::string> Forms;
  };
  // The entry of `name` (resolved under ConfigurationFilePath, "\" read
  // as "/"), read on first use; nullptr for a name refused: empty,
  // absolute, holding a ".." step, or resolving outside the folder.
  const ListFileCacheEntry* ListFileEntry(std::string_view name);

  // --- Non-Latin text outside 880: special/special_non_latin.cpp ---
  void SpecialTest_00049_NonLatinOutside880();

  // --- Subfield codes and first-word case: special/special_subfield_code_case.cpp ---
  void SpecialTest_00048_SubfieldCodeChange(bool correct);
  void SpecialTest_00051_FirstWordCase(bool correct);

  // --- Subdivision replacement: special/special_subdivision_replacement.cpp ---
  void SpecialTest_00050_SubdivisionReplacement(bool correct);
  // Replaces each $v or $x of `text` whose comparison form is `old_form`
  // by `replacement` (removes it when empty); `changed` and `any_change`
  // are set when one was, and the entry's status with them when `entry`
  // is not null. `linkage` gets the partner's $6 ("650-01") of a $6 met.
  void ReplaceSubdivisionInField(FieldInvolved* entry, std::string_view tag, std::string& text,
                                 std::string_view old_text, std::string_view old_form,
                                 std::string_view replacement, bool& changed, bool& any_change,
                                 std::string& linkage);

  // --- Rules dump: driver/rules_dump.cpp ---
  void DumpRuleGroups(std::string& out, const RuleSet& set) const;
  void DumpFieldOrder(std::string& out, std::string_view kind);

  // --- Test rules: driver/test_rules.cpp ---
  void RunTestRules();
  void EvaluateTestRules(RuleSet& set, bool force_as_tests);
  void EvaluateTestRuleTest(RuleTest& test, const FieldInvolved& saved, std::string_view report_tag, RulePass pass,
                            bool force_as_tests);
  // Runs a line's refinements: true when the line goes on.
  bool RefinementsHold(RuleLine& line, std::int16_t severity);
  // Evaluates a line's test items joined by its AND or OR: true when the
  // line passes. `negated_no_result_holds`: a negated item without a result
  // counts as holding.
  bool ActionsHold(RuleLine& line, bool negated_no_result_holds);
  std::string ExpandExtraErrorInfo(std::string_view message);

  // --- Force rules: driver/force_rules.cpp ---
  void RunForceRules(bool make_no_change);
  void ApplyForceRules(RuleSet& set);
  // Processes one rule test; false when its primary was deleted.
  bool ProcessForceRuleTest(RuleTest& test, const FieldInvolved& saved, std::string_view report_tag,
                            RulePass pass, bool& field_pass_restarted);
  std::int16_t ApplyForceAction(std::int16_t rule, MatchSpec& action, std::string& message,
                                std::int16_t& severity1, std::int16_t& severity2);
  std::int16_t ForceActionChangePosition(const MatchSpec& action);
  std::int16_t ForceActionChangeIndicator(const MatchSpec& action);
  std::int16_t ForceActionChangeSubfieldText(const MatchSpec& action);
  // Writes the marked entries back; false when entry 1 (the primary) was
  // marked deleted. `primary_changed` tells whether entry 1 was changed.
  bool WriteBackFieldsInvolved(const RuleLine& line, RulePass pass, std::int16_t severity2, bool& primary_changed);

  // --- Fixed fields: driver/fixed_field_validation.cpp ---
  void ValidateMarcFixedFieldByKind(std::string& tag, std::string& indicators, std::string& text,
                                    std::string_view material, int field_index);
  void ValidateMarcFixedField(std::string_view tag, std::string& text, const TagTable& table,
                              std::string_view material, bool& changed);
  void ValidateFixedFieldElement(std::string_view tag, const std::string& text, const TagTable& table,
                                 const FfdElement& element, std::string_view material);
  void ReportObsoleteFixedFieldCode(std::string_view tag, const std::string& text, const TagTable& table,
                                    const FfdElement& element, std::string_view value, char mark,
                                    std::string_view material);
  void ReportOneFixedFieldError(std::string_view value, std::string_view name, std::string_view tag,
                                std::int16_t start, std::int16_t length, std::string& message, std::string& date,
                                std::string_view field_text);
  // The bibliographic 008 definition for every format and its language
  // element; false when the table has none.
  bool FindLanguageElement(std::int16_t& definition, std::int16_t& element);

  // --- Variable fields: driver/variable_field_validation.cpp ---
  void ValidateMarcVariableFieldByKind(std::string& tag, std::string& indicators, std::string& text,
                                       int field_index);
  void TestFieldForUnmatchedCharacters(std::string_view tag, std::string_view text, std::string_view opening,
                                       std::string_view closing);
  void ValidateMarcVariableField(std::string_view tag, std::string& indicators, std::string& text,
                                 const TagTable& table, std::string_view material, bool& changed);
  // The steps of a field's validation against its definition.
  // The index of the definition of `tag` for the material; 0 when none.
  int VariableFieldDefinitionIndex(const TagTable& table, const std::string& tag, std::string_view material);
  void ReportObsoleteVariableField(const VfdEntry& definition, const std::string& tag, std::string_view material);
  // A series statement's $x and $v in the order of its cataloguing rules.
  void ValidateSeriesSubfieldOrder(const std::string& tag, std::string_view text);
  // Each subfield of the field as it came in; `seen_codes` gets the codes
  // found. False when the field is left to the RDA step.
  bool ValidateVariableFieldSubfields(const std::string& tag, std::string& text, const TagTable& table,
                                      const VfdEntry& definition, std::string_view material, bool& changed,
                                      std::string& seen_codes);
  // Whether [CodedSubfields] names the place `kind_place` (kind, tag, "/",
  // code) of the record in hand.
  bool IsCodedSubfieldPlace(const std::string& kind_place);
  // A subfield's coded values and URLs; false when the field is left to
  // the RDA step.
  bool ValidateSubfieldValue(const std::string& tag, char code, const std::string& data, std::string& text,
                             bool& changed, bool& tested_539);
  // A subfield against the definition: defined, repeatable, obsolete.
  void ValidateSubfieldAgainstDefinition(const std::string& tag, char code, const TagTable& table,
                                         const VfdEntry& definition, std::string_view material,
                                         std::string& seen_codes);
  void ValidateRequiredSubfields(const std::string& tag, const TagTable& table, const VfdEntry& definition,
                                 std::string_view material, std::string_view seen_codes);
  void ValidateMarcVariableFieldIndicator(std::string_view material, const TagTable& table, std::string_view tag,
                                          std::string_view defined_values, char value, std::string_view which,
                                          int definition);
  // The dated subfield entry of `key` for the material; nullptr when none.
  const ObsoleteEntry* FindSubfieldObsoleteEntry(const TagTable& table, const VfdEntry& definition,
                                                 std::string_view key, std::string_view material) const;
  // Error 9, 6 or 10 for a dated subfield rule, worded by the switches.
  std::string DatedSubfieldMessage(std::string_view plain, std::string_view all_obsolete, std::string_view date) const;
  void TestUrlSyntax(std::string_view tag, std::string_view url);
  void RetrieveUrl(std::string_view tag, std::string_view url);
  void ValidateSubfieldH(std::string_view tag, std::string& text, bool& changed);
  void AdjustX00FirstIndicator(std::string_view tag, std::string& indicators, std::string_view text,
                               std::string_view material, bool& changed);

  // --- Field walk and record-level tests: driver/field_walk.cpp ---
  void ValidateMarcFields();
  void ValidateMarcMandatoryFields();
  void ValidateMarc005Field(std::string_view text);
  void MyValidateMarcRecordFieldOrder();
  // Change 10 for each 502 note the record object's write will re-cast.
  void ReportThesisNotesReCast();
  void ValidateMarcVariableFieldSubfieldOrder(std::string_view tag, bool make_no_change);
  void ValidateMarcVariableFieldInitialArticles(std::string_view tag, std::string_view indicators,
                                                std::string_view text);
  void MyValidateMarcRecordCharactersNotWanted(const CharactersNotWantedList& list);
  bool IsObsoleteForThisRecord(std::string_view date) const;
  // Error 11 for a repeated 001, 003, 005 or 008; else notes the tag.
  void TestControlFieldRepeat(std::string_view tag);
  // The indexes of the record's undeleted fields in their order now: a walk
  // over them meets a field that a change places anew neither twice nor
  // not at all.
  std::vector<int> FieldsInOrderNow();

  // --- Diacritics table: checks/diacritics_table.cpp ---
  // One diacritic: its octets in the output encoding, the name its faults
  // show, and its bases, each item between blanks (" a e ts ").
  struct DiacriticEntry {
    std::string Character;
    std::string Name;
    std::string BaseList;
    bool LeftHalf = false;   // the next entry is its other half
    bool RightHalf = false;  // the previous entry is its other half
    bool PairList = false;   // a half, or a base list with a pair in it
  };
  // A stack of diacritics allowed on one letter, in text order.
  struct DiacriticCombination {
    std::string Combination;
    std::string Name;
    std::string BaseList;
    bool PairList = false;
  };

  // --- Combining-mark test: checks/diacritics_check.cpp ---
  void MyValidateMarcRecordDiacritics();
  // The diacritic of entry `x` at octet `p` (0-based) of a field's text.
  void ExamineDiacritic(std::size_t x, std::string_view tag, std::string_view norm, std::string_view text,
                        std::size_t p, bool utf8);
  // " (" + about 21 characters of the field's display text around 1-based
  // `position`, the `length` octets there shown as "#" + ")".
  std::string MVMRD_Excerpt(std::string_view text, std::int32_t position, std::int32_t length);
  // A base as a fault shows it: 'x', or [+Uhhhh] for each character beyond
  // ASCII.
  std::string MVMRD_CharacterDisplay(std::string_view s) const;
  // A stack as the names of its diacritics joined by "+".
  std::string MVMRD_CombinationDisplay(std::string_view combination) const;

  // --- Subfield $6 linkage: checks/subfield6_linkage.cpp ---
  void MyValidateMarcRecordTestSubfield6();

  // --- Initial-article words: checks/initial_article_words.cpp ---
  // Empties the per-record values of the initial-article tests: the
  // record's language key and the list of its place names.
  void EmptyInitialArticleWorkingTexts();
  // Reads the first word of `text` (which keeps what was not read) in its
  // comparison form: "+++" when the text ends inside it. `count` goes up
  // by each character read but an escape sequence; `plus`, `apostrophe`
  // and `count` go on from their values at the call; `raw` gets every
  // character examined.
  void CIA_GetFirstWord(std::int16_t& remaining, std::string& word, std::string& text, bool& ended, bool& started,
                        bool& plus, bool& apostrophe, std::int16_t& count, std::string& raw);
  // Looks `word` up in codes.cfg [InitialArticles] under the record's
  // language (unless `field_language_key` holds it), then under each 041
  // language but the field's; `key` is the last key tried.
  void CIA_LookUpInitialArticle(std::string& entry, std::string& key, std::string_view word,
                                std::string_view field_language_key, bool& found, std::string& language_tried,
                                std::string& list_rest);
  // The entry of an article key; "NONE" when codes.cfg has none.
  std::string LookUpArticleEntry(const std::string& key);
  // The language code codes.cfg [LanguagesByName] gives a normalised name,
  // normalised; "NONE" when it gives none.
  std::string ArticleLanguageCode(const std::string& name);

  // --- Initial articles: checks/initial_articles.cpp ---
  void CheckInitialArticles(bool authority, std::string_view sTag, std::string_view sIndicators,
                            std::string_view sField);
  // What one test of a title knows while it reads the title portion by
  // portion ($p starts another).
  struct InitialArticleScan;
  // The languages the current portion is tested under; false when the
  // field is not tested.
  bool InitialArticleLanguage(bool authority, InitialArticleScan& s);
  // Reads the portion's first word and looks it up; true when it is an
  // article whose filing is to be judged.
  bool InitialArticleFound(bool authority, InitialArticleScan& s);
  // The nonfiling count the portion should have, when its indicator (or
  // its text) is wrong.
  std::optional<int> InitialArticleNonfilingCount(bool authority, InitialArticleScan& s, bool article);
  // True when `word` and the next word of `following` begin a place name
  // of the record's subjects (bibliographic) or headings (authority).
  bool ArticleIsPlaceName(bool authority, std::string_view word, std::string_view following);
  void ReportInitialArticle(bool authority, std::string_view tag, int position, int n, bool numeral, bool t_mode,
                            bool first_portion, std::string_view label, std::string_view language_name);

  // --- ISBN clean-ups: checks/isbn_cleanups.cpp ---
  void MyValidateMarcRecordIsbns();
  // Gives the 880 that was linked to the current field under `old_tag` the
  // field's new tag in its $6; the current field stays current.
  void MVMRI_Retag880Partner(std::string_view old_tag);

  // --- OCLC number clean-ups: checks/oclc_cleanups.cpp ---
  void MyValidateMarcRecordOclcNumbers();
  // True, with `standard` set, when `text` is an OCLC number.
  bool MVMRON_NormalizeNumber(std::string_view text, std::string& standard) const;

  // --- Authority checks: authority/authority_checks.cpp ---
  // Test 57 on authority records: the heading punctuation rules, and the
  // name portion of each name/title 4XX and 5XX against the 1XX's.
  void MyValidateMarcRecordAuthorityPunctuation();
  // Test 64: a personal name's $a with "(" (family names passed over).
  void MyValidateMarcRecordParenthesesInSubfieldA();
  // Test 58: 670 $b without parentheses, or a parenthesised part of a $a
  // that may belong in a $b.
  void MyValidateMarcRecordAuthority670();

  // --- RDA authority field checks: authority/rda_authority_checks.cpp ---
  // Test 2: a 377 $a (without $2) that is no language code of the
  // bibliographic 008.
  void RdaValidation_09_Authority377();

  // --- Expected references: authority/missing_references.cpp ---
  // Test 61 for a 100 heading, or the 110 clean-ups.
  void MyValidateMarcRecordCheckForMissingReferences();
  // The forms a 400 or 500 of the current 100 should begin with.
  void MVMRCFMR_Personal();

  // --- Corporate-name references from initials: authority/corporate_references.cpp ---
  // Appends the word lists of the current field's $a and $b texts.
  void MVMRCFMR_CorporateWordLists(std::vector<HeadingWordList>& lists);
  std::string MVMRCFMR_FromFirstLetterOrDigit(std::string_view word) const;
  // The words the initials `key` stand for, at most one a sweep.
  std::vector<std::string> MVMRCFMR_Expansions(std::string_view key, const std::vector<HeadingWordList>& lists);

  // --- Linking-field links: checks/linking_field_links.cpp ---
  // Test 54: every $w $x $y $z of 760 to 789 looked up in the ILS.
  void MyValidateMarcRecordTestLinkingFieldLinks();
  void MyValidateMarcRecordTestLlinkingFieldLinksOne(bool& own_number, std::string_view tag, std::string_view code,
                                                     std::string_view text, std::string& field_list);


  // ====================================================================
  // Field and record checks I
  // ====================================================================

  // --- PCC checks: checks/pcc_checks.cpp ---
  // Authority notes and 008 values; bibliographic agreement of Leader/17,
  // 008/39, 039 "core" and 042 "pcc" under the model in, with conversion
  // to the model out.
  void MyValidateMarcRecordPccChecks();
  void PccChecksAuthority();
  void PccChecksBibliographic();
  // True when some 667 of the record has a comparison form holding both.
  bool Has667With(std::string_view a, std::string_view b);
  void Add667(std::string_view note);
  // Whether `norm` is a line of ConferenceWords.txt (read on first need).
  bool IsConferenceWord(const std::string& norm);

  // --- 041 codes: checks/language_041.cpp ---
  // Splits run-together language codes of 041 into one subfield each.
  void MyValidateMarcRecordInsertCodesInto041();
  void MyValidateMarcRecord041Repeatability();
  void Test041FieldSubfieldLengths(std::string_view field_text, bool multiple);

  // --- Series duplication: checks/series_duplication.cpp ---
  void MyValidateMarcRecordSeriesDuplication();
  // The comparison form of the current field from its $a and $v; "" when
  // the field has another subfield, a second $a or a $v before its $a.
  void SeriesComparisonForm(std::string& form);
  // Moves the characters before the first letter or digit of `text` into
  // `prefix`; a text without either stays whole.
  void SplitLeadingNonalphanumerics(std::string& prefix, std::string& text);

  // --- Coded subfields: checks/coded_subfields.cpp ---
  // Tests one subfield's code against codes.cfg [CodesForCodedSubfields];
  // 1 when the text ends in a full stop that only a listed code lacks.
  std::int16_t ValidateMarcVariableFieldCodedSubfield(std::string_view tag, std::string_view code,
                                                      std::string_view data, std::string_view text);
  // The cached entry text of a coded value; the file is read on a miss and
  // the answer ("NONE" for a missing key) cached. Nullopt when not cached
  // and `read` is false.
  std::optional<std::string> CodedValueEntries(const std::string& key, bool read, int size = 1000);

  // --- Control subfields: checks/control_subfields.cpp ---
  // $w of authority 4XX/5XX and 7XX, $7 of linking fields 760-788, and the
  // reproduction data of 533 (code "7", or "9" for a 539); true when a $w
  // or $7 test reported an error.
  bool ValidateMarcVariableFieldControlSubfield(std::string_view tag, std::string_view code, std::string_view data,
                                                std::string_view field_text);
  bool TestAuthorityW4xx5xx(const std::string& tag, const std::string& code, std::string value,
                            std::string_view field_text);
  bool TestAuthorityW7xx(const std::string& tag, const std::string& code, const std::string& value);
  bool TestLinkingField7(const std::string& tag, const std::string& code, const std::string& value);
  // The list of a codes.cfg section's key, read once ("NONE" when missing).
  const std::string& ControlSubfieldList(std::string& slot, std::string_view section, std::string_view key);

  // --- Reproductions: checks/reproductions.cpp ---
  void ValidateMarcVariableField539(std::string_view text);
  // A 539's subfields put in the positions of a 533 $7.
  std::string ReproductionFormOf539(std::string_view text);
  void ReproductionTest(std::string_view form, bool is_539);
  void ValidateMarcVariableFieldControlSubfieldElement(bool& reported, bool is_539, std::string_view tag,
                                                       std::string_view form, int position, int length,
                                                       std::int16_t definition, std::int16_t element,
                                                       std::string& frequency, std::int16_t frequency_element,
                                                       std::int16_t regularity_element, std::string_view date);
  void ReportOneControlSubfieldError(bool& reported, bool is_539, std::string_view code, std::string_view word,
                                     std::string_view date, int position, int length, std::string_view tag);

  // FindBib008Element for the all-formats definition; tables of the 2000
  // layout have none, and there the books definition, which holds every
  // position the formats share, stands in for it.
  void FindAllFormats008Element(std::int16_t& definition, std::int16_t& element, std::int16_t start) const;

  // --- Coded fields 040 to 048: checks/coded_fields.cpp ---
  void ValidateMarcVariableFieldCodedField(std::string_view tag, std::string_view code, std::string_view data,
                                           std::string& text, bool& changed);
  // The 008 element of a use (remembered once found); nullptr when none.
  const FfdElement* CodedFieldElement(int use);
  void ValidateCoded043(std::string_view tag, std::string_view code, std::string_view value, std::string& text,
                        bool& changed);

  // --- $h term tables: checks/subfield_h_tables.cpp ---
  void ReadAdditionalConfiguration_SubfieldH();

  // --- Standard numbers in the ILS: checks/bib_duplicates.cpp ---
  // `position` is the 1-based place of the field's tag in
  // StandardNumbersToTestForDuplication. Record data reaches the reader's
  // searches only as bound parameters.
  void ValidateMarcVariableFieldBibDuplicateDetection(int position, std::string_view indicators,
                                                     std::string_view text);

  // --- Subject geography against 043: checks/subjects_043.cpp ---
  void MyCheckSubjectsAgainst043();
  // Places of the authority records of an ancient or extinct city.
  void AuthorityPlacesFor043(const std::string& place, const std::string& raw, const std::string& record043,
                             std::string& proposed);
  // The qualifier step: places named in parentheses, or before " VALLEY".
  void QualifierPlacesFor043(const std::string& raw, const std::string& record043, std::string& proposed);
  // CheckOneGacEntry of a place and its two-level key and, when that finds
  // nothing and an older form of either is given, of the older forms.
  std::string LookUpPlaceFor043(const std::string& geog, const std::string& recon,
                                const std::string& older_geog = "", const std::string& older_recon = "");
  void TraceFor043(std::string_view line);

  // --- Geographic area look-up: checks/gac_lookup.cpp ---
  void CheckOneGacEntry(std::string& geog, std::string& returned043, std::string& secondary043,
                        const std::string& secondaryRecon);
  void AddGacsToProposed043(std::string_view record043, std::string_view codes, std::string& list);

  // --- Heading punctuation: checks/heading_punctuation.cpp ---
  void MyValidateMarcRecordBibHeadingPunctuation();
  void MyValidateMarcRecordHeadingPunctuationRules(std::int16_t test, std::string_view first_digits,
                                                   std::string_view personal, std::string_view corporate,
                                                   std::string_view meeting, std::string_view titles);

  // --- Bibliographic punctuation: checks/bib_punctuation.cpp ---
  void MyValidateMarcRecordBibliographicPunctuation(bool adjust);

  // --- State of validator II -------------------------------------------
  // Intake: the record accepted and what it tells.
  std::string marc_record_;
  std::string record_tags_ = "*000*";
  bool record_is_rda_ = false;
  std::string entry_year_;
  std::string comparison_year_;
  std::string record_kind_ = "B";
  std::string url_subfields_;
  std::string initial_article_fields_;
  // The languages of an authority's 1XX $l, normalised and as written
  // ("unknown" for a name the $l does not give; both empty without 1XX).
  std::string work_language1_norm_;
  std::string work_language2_norm_;
  std::string work_language1_;
  std::string work_language2_;

  // One validation.
  bool record_contains_unconverted_map_in_x_ = false;
  std::string faults_005_;  // tab-separated
  std::string codes_041_;
  std::string seen_tags_;
  std::vector<std::string> fields_041_;
  std::string saved_008_date_;
  bool reporting_all_obsolete_ = false;
  std::string saved_comparison_year_;

  // Messages and their cursors.
  std::vector<ValidationMessage> error_messages_;
  std::vector<ValidationMessage> change_messages_;
  std::int16_t error_cursor_ = 0;
  std::int16_t change_cursor_ = 0;
  ValidationMessage error_selected_;
  ValidationMessage change_selected_;

  // The built-in catalogue, by built-in number (entry 0 unused).
  std::vector<InternalMessageEntry> internal_errors_ = std::vector<InternalMessageEntry>(66);
  std::vector<InternalMessageEntry> internal_changes_ = std::vector<InternalMessageEntry>(11);
  std::string coded_subfields_;
  // Whether coded_subfields_ holds a place (kind, tag, "/", code), by place:
  // each is looked for in the list once.
  std::unordered_map<std::string, bool> coded_places_;

  // Rules, by kind.
  RuleSet bib_test_rules_, bib_force_rules_;
  RuleSet auth_test_rules_, auth_force_rules_;
  RuleSet hold_test_rules_, hold_force_rules_;
  std::string current_rule_file_;
  std::array<std::string, 8> initial_article_field_lists_;  // B D F M P S U A
  std::vector<UrlNotToTest> urls_not_to_test_;
  // Repeatability answers by kind letter and tag; emptied by every load.
  std::vector<std::pair<std::string, bool>> repeatability_seen_;

  // The rule runs.
  std::vector<FieldInvolved> fields_involved_;
  std::int16_t change_rule_number_ = 0;
  std::int16_t change_severity1_ = 0;
  std::int16_t change_severity2_ = 0;
  bool special_test_errors_reported_ = false;
  bool coded_values_loaded_ = false;

  // The special-test interface.
  std::string match_spec_tag_;
  std::int16_t match_spec_type_ = 0;
  std::string match_spec_code_;
  std::int16_t match_spec_digestion_ = 0;
  std::int16_t test_result_ = 5;
  bool special_record_modified_ = false;
  SpecialOutput dll_error_;
  SpecialOutput dll_change_;
  std::vector<std::string> extra_error_info_;
  std::int16_t extra_error_info_number_ = 0;
  std::vector<CodedValueEntry> coded_values_;

  // Caches of the special routines, kept for the object's life.
  std::unordered_map<std::string, std::string> lccn_prefix_cache_;
  std::unordered_map<std::string, std::string> language_name_cache_;
  std::vector<ListFileCacheEntry> list_file_cache_;

  // Field validation.
  bool type7_looked_up_ = false;
  std::int16_t type7_definition_ = 0;
  std::int16_t type7_element_ = 0;
  bool rda_codes_loaded_ = false;
  bool subfield_h_read_ = false;
  std::vector<SubfieldHEntry> subfield_h_codes_;
  std::string subfield_h_is_medium_in_;

  // The initial-article tests: the record's language key ("_ENG"), its
  // place names ("||" + name each; "XXXX" for none), and the article
  // entries and language codes found, kept for the object's life.
  std::string record_language_key_;
  std::string article_place_names_;
  std::unordered_map<std::string, std::string> article_entries_;
  std::unordered_map<std::string, std::string> article_language_names_;

  // The diacritics table: entries in file order, their characters run
  // together, and ":" + combination + ":" for each stack.
  std::vector<DiacriticEntry> diacritics_;
  std::vector<DiacriticCombination> diacritic_combinations_;
  std::string diacritic_characters_;
  std::string diacritic_combination_string_;

  // Field-check switches.
  std::string fields_to_test_empty_auth_;
  std::string fields_to_test_empty_bib_;
  std::string fields_to_test_empty_hold_;
  bool test_fixed_field_length_ = false;
  bool test_urls_for_parens_ = false;
  bool duplicate_410_for_initials_ = false;
  bool add_qualifier_to_410_for_initials_ = false;
  // The 008 language element of the bibliographic tag table for the 377
  // check, once found (definition, element).
  std::int16_t rda_377_definition_ = 0;
  std::int16_t rda_377_element_ = 0;

  // --- State of the field and record checks I ---------------------------
  // Caches of configuration data, kept for the object's life.
  std::optional<std::unordered_set<std::string>> conference_words_;
  std::string switch_year_041_;
  std::unordered_map<std::string, std::string> coded_value_cache_;
  std::array<std::string, 4> authority_4xx_w_;
  std::string authority_7xx_w_;
  std::string bibliographic_7xx_7_;
  bool leader_code_lists_read_ = false;
  std::string leader06_codes_;
  std::string leader07_codes_;
  // Reproductions: definitions BDFMPSU, B, S and the seven elements.
  bool reproduction_elements_found_ = false;
  std::array<std::int16_t, 3> reproduction_definitions_{};
  std::array<std::int16_t, 7> reproduction_elements_{};
  std::string reproduction_frequency_;
  std::string memo_539_record_;
  std::string memo_539_text_;
  // Coded fields: the 008 elements by use (language, place, composition).
  std::array<std::int16_t, 3> coded_field_definitions_{};
  std::array<std::int16_t, 3> coded_field_elements_{};
  std::string judged_043_codes_;
  int bib_duplicate_result_set_ = 0;
  int heading_result_set_ = 0;
  int authority_result_set_ = 0;
  std::unordered_map<std::string, std::string> gac_cache_;

  // ====================================================================
  // Record conversions and enrichments
  // ====================================================================

  // --- The RDA pass and RdaCodes.cfg: conversion/conversion_rda.cpp ---
  void MyValidateMarcRecordRda();
  struct RdaCodeEntry {
    std::string tag;
    std::string term;
    std::string code;
    std::string other_codes;  // the 338 "other" entry: TAB MEDIUM ":" code ...
  };
  void MVMRRda_ReadRdaCodes();
  // The entry of `tag` + plain form, or nullptr.
  const RdaCodeEntry* RdaTerm(std::string_view tag, std::string_view plain) const;
  const RdaCodeEntry* RdaCode(std::string_view tag, std::string_view plain) const;
  void MyValidateMarcRecordDualLanguage(bool operator_standing_by, bool handling, bool retain_240, bool retain_l,
                                        bool retain_e, bool retain_f);
  // --- Dual-language titles: conversion/conversion_dual_language.cpp ---
  // Splits each 130, 240 and name/title 7XX whose $l names two languages
  // into one field per language, asking through the question hook.
  void SplitDualLanguageSubfieldL(bool retain_240, bool retain_l, bool retain_e, bool retain_f);
  // One field's turn; true when it was split.
  bool DualLanguageSplitField(int index, bool retain_240, bool retain_l, bool retain_e, bool retain_f,
                              const std::string& text_languages, const std::string& original_languages,
                              std::string& confirmed, bool& missing);
  // The steps of a field's turn, over what it reads and builds.
  struct DualLanguageField;
  // Reads the field at `f.index` and sorts it by kind; false when it is
  // no dual-language field this can split.
  bool DualLanguageReadField(DualLanguageField& f, bool& missing);
  // Whether the second language is the original: an earlier answer, the
  // 041's codes, else the operator's.
  DualLanguageAnswer DualLanguageOriginalAnswer(DualLanguageField& f, const std::string& text_languages,
                                                const std::string& original_languages, std::string& confirmed);
  // Which of the new fields keep the $s, as the operator says.
  void DualLanguageDesignations(DualLanguageField& f);
  // The new fields' tag, indicators, and subfields before and after $l.
  void DualLanguageCollectParts(DualLanguageField& f);
  // The field rewritten for the first language and one added for the
  // second.
  void DualLanguageWriteFields(DualLanguageField& f, bool retain_240, bool retain_e, bool retain_f);
  static void DualLanguageStripEndPunctuation(std::string_view author, std::string_view title,
                                              std::string_view designation, std::string& author_out,
                                              std::string& title_out, std::string& first_language,
                                              std::string& second_language, std::string& designation_out);
  void DualLanguageDropSubfieldsEAndF(bool retain_e, bool retain_f);
  // The language code of a name (codes.cfg [LanguagesByName], cached);
  // "" when it has none. `missing` is set for a name the file lacks.
  std::string DualLanguageCode(std::string_view name, bool& missing);
  DualLanguageAnswer Ask(std::string_view caption, std::string_view text, bool with_cancel);
  QuestionHook question_hook_;
  // Answers by work and language, kept for the object's life.
  std::unordered_map<std::string, DualLanguageAnswer> dual_language_answers_;

  // --- 33X fields: conversion/conversion_rda_33x.cpp ---
  void MVMRRda_Split33xFields();
  void MVMRRda_Supply33xSubfields();
  void MVMRRda_Check33xTermsAndCodes();
  // The code of the 338 "other" entry that belongs to the record's first
  // 337 $a; the entry's own code when none does.
  std::string RdaOtherCarrierCode(const RdaCodeEntry& other);
  // Sets the current $a to the entry's term and a $b that directly follows
  // it to the entry's code (not for the 338 "other" term).
  void RdaReformTermAndCode(const RdaCodeEntry& entry, std::string_view tag);
  void RdaSendToCodedSubfieldTest(std::string_view tag);

  // --- RDA heading and imprint conversions: conversion/conversion_rda_headings.cpp ---
  void MVMRRda_AddEAuthorTo100();
  void MVMRRda_AddRelatorAuthor();
  void MVMRRda_Convert260To264();
  void MVMRRda_Convert5xxW();

  // --- Abbreviations and dates in headings: conversion/conversion_abbreviations.cpp ---
  void MyValidateMarcRecordCheckAbbreviations();
  void MVMRCA_Replace(std::string& w, std::string& u, std::string_view form, std::string_view replacement) const;
  void MVMRCA_Months(std::string& w, std::string& u) const;
  // The steps of the abbreviation test, in the order it runs them.
  // The first 300 $a of an RDA record: no abbreviation RDA spells out.
  void CheckAbbreviationsRdaExtent();
  // Dates of personal names, places and dates of corporate and meeting
  // names: standard forms put in (when `edit`), faults reported.
  void CheckAbbreviationsHeadingDates(bool authority, bool edit);
  // The recognised forms of a heading's date or place in W and U made
  // standard, their full stops become TABs.
  void StandardiseHeadingAbbreviations(std::string& w, std::string& u, bool personal, char ind1,
                                       bool etc_is_rda) const;
  // A personal name's $c that begins with a numeral.
  void CheckAbbreviationsNumeralQualifiers(bool authority);
  void ReportUnrecognisedAbbreviation(std::string_view tag, char code, std::string_view text);
  void ReportHeadingDateFault(std::string_view text);
  // --- Enhanced 505: conversion/conversion_505.cpp ---
  // The 1-based position in `entry` where the title begins after a leading
  // part designation; 0 when there is none. `plain_head` is the plain form
  // of the entry's first 50 characters up to its first delimiter.
  static int Enhanced505FindPartDesignation(std::string_view format, std::string_view entry,
                                            std::string_view plain_head);
  // True when a four-character `word` ends the designation built so far.
  static bool Enhanced505YearEndsDesignation(std::string designation, std::string_view word, std::string_view entry);
  // Codes the first phrase of `phrases` inside the entry [start, end) of
  // `text` as $r; false when none lies there (or `word` is nowhere in it).
  static bool Enhanced505CodeResponsibilityPhrase(std::string_view word, std::span<const std::string_view> phrases,
                                                  std::size_t start, std::size_t end, std::string& text,
                                                  long& phrase_count);
  // A by, von or par phrase coded as $r, or the entry counted for " by "
  // before a capital or for a name inverted after its first word.
  static void Enhanced505ClassifyResponsibility(std::size_t start, std::size_t end, std::string& text,
                                                long& phrase_count, long& by_count, long& comma_count);
  // Roman part numbers at the start of the titles of the record's 505s
  // move into a $g.
  void Enhanced505RomanNumeralsToSubfieldG();
  // The current 505's first $a as an enhanced working text; false when it
  // comes out as it went in.
  bool Enhanced505Rewrite(std::string& work, bool& machine_generated);
  static void Enhanced505InvertedName(std::string& work, std::size_t start, std::size_t end);
  // --- Linking-field completion: conversion/conversion_linking.cpp ---
  void MyValidateMarcRecordBuildLinkingFields();
  // The target of one ILS search: the first hit of the validator's owning
  // library, else the first other hit (never the record itself); OCLC
  // searches take only rows indexed from an OCLC number.
  std::optional<std::string> LinkingTargetByOwningLibrary(std::string_view tag, std::string_view code,
                                                          std::string_view term, bool truncated, bool oclc);
  void WriteLinkingField(int position, std::string_view tag, std::string_view old_text, std::string new_text,
                         std::string new_880);
  // --- Linking-field build: conversion/conversion_linking_build.cpp ---
  // The new text of a linking field (and of its 880) built from the target
  // held in `target`; "" leaves the field alone.
  void MyValidateMarcRecordBuildLinkingFieldsOne(std::string_view tag, marc::Utf8MarcRecordClass& target,
                                                 std::string_view old_text, std::string_view organisation,
                                                 std::string& new_text, std::string& new_880);
  // --- Series conversion: conversion/conversion_series.cpp ---
  void MyConvertSeries4XXTo8XX(bool& converted);
  // --- Map subdivisions: conversion/conversion_maps.cpp ---
  void MyConvertLcshMapSubdivisions();
  bool MapRecordJudged();
  // --- 034: conversion/conversion_034.cpp ---
  void MyCreate034From255();
  static std::string Create034FieldsFrom255ConvertA(std::string_view text);
  static std::string Create034FieldsFrom255ConvertCoordinate(std::string_view text);

  struct ConversionOptions {
    bool retain_subfield_x_in_new_8xx = false;
    bool rda_recast_502 = false;
    bool expand_245 = false;
    bool expand_255 = false;
    bool expand_260 = false;
    bool expand_300 = false;
    bool expand_5xx = false;
    bool add_33x_fields = false;
    bool rda_33x_separate = false;
    bool rda_33x_both_a_and_b = false;
    bool rda_33x_supply_2 = false;
    bool add_e_author_to_100 = false;
    bool convert_260_to_264 = false;
    bool convert_5xx_w_name = false;
    bool convert_5xx_w_title = false;
    Zoom1* z3950 = nullptr;
    bool have_z3950 = false;
    bool add_vuzoder_number = false;
    bool enhanced_505_include_g = false;
    bool operator_standing_by = false;
    bool dual_language_handling = false;
    bool dual_language_retain_240 = false;
    bool dual_language_retain_l = false;
    bool dual_language_retain_e = false;
    bool dual_language_retain_f = false;
    std::string linking_search_preference;
    std::string linking_subfields_serial;
    std::string linking_subfields_monograph;
    std::string map_record_types;
    bool map_force_x_to_v = false;
    bool map_by_034_or_255 = false;
    bool map_by_245 = false;
    bool map_by_300a = false;
    bool map_by_300b = false;
    bool no_map_for_maps = false;
    bool use_655_indicators = false;
  };
  ConversionOptions conv_;
  // The RDA code table, read once per object.
  bool rda_codes_read_ = false;
  std::vector<RdaCodeEntry> rda_codes_;
  std::unordered_map<std::string, std::size_t> rda_term_index_;
  std::unordered_map<std::string, std::size_t> rda_code_index_;
  // The 300 wording and its change list, made on first use. Its deleter is
  // defined beside that use (conversion/conversion_abbreviations.cpp), so
  // that the set-up files that make and end the object need no header of
  // the conversions.
  struct RdaWordingDeleter {
    void operator()(RdaAbbreviations1* wording) const noexcept;
  };
  std::unique_ptr<RdaAbbreviations1, RdaWordingDeleter> rda_wording_;
};

}  // namespace quillmend::validation
