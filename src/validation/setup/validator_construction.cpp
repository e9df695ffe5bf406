// Construction of the validation object: its defaults, the debug trace that
// ORVIK.INI may switch on, and the entry points of the settings file.
#include "validation/orvik_class_utf8.h"

#include <string>

#include "common/ini.h"
#include "ilsreader/quorle_class7.h"
#include "marc/utf8_marc_record.h"
#include "platform/folders.h"
#include "validation/setup/validator_internal.h"

namespace quillmend::validation {

OrvikClassUtf8::OrvikClassUtf8(Context& context) : context_(context) {
  IgnoreNonRoman4xxFields(true);
  TestAuthorityPunctuation(true);
  vuz_major_version_ = 2001;
  CheckAuthorityForDuplication(true);
  date_characters_ = "0123456789u";
  highest_code_character_ = std::string(1, '\xff');
  TestFieldOrder(true);
  PccEncodingLevelWith042pcc("b 458");
  PccSourceCodeWith042pcc(" c");
  opening_characters_ = "([{";
  closing_characters_ = ")]}";
  InitializeConfiguration();
  OpenDebugFile();

  // The automatic flag is the eighth of "BooleansDefaultTrue", or of the
  // older "Booleans" when that key is missing.
  std::string flags = common::ReadIniValue(context_, kOrvikIni, "General", "BooleansDefaultTrue", "NONE", 30);
  if (flags == "NONE") {
    flags = common::ReadIniValue(context_, kOrvikIni, "General", "Booleans", std::string(30, 'F'), 30);
  }
  const std::string eighth = flags.size() >= 8 ? flags.substr(7, 1) : std::string();
  // A refused value in the file reaches the creator: the host reports it
  // rather than validating with settings read only in part.
  if (RecordUnderValidation().IsTrue(eighth)) ReadIniFile();
}

OrvikClassUtf8::~OrvikClassUtf8() = default;

void OrvikClassUtf8::InitializeConfiguration() {
  TestForSubfieldsThatNormalizeToNothing(true);
  TestForBlankSubfieldCodes(true);
  TestLeadingSubfieldCode(true);
  // Stored directly: the record object keeps its own 653 setting.
  sorting_indicator_653_ = "9";
  gblsConfigATags.Kind = "A";
  gblsConfigBTags.Kind = "B";
  gblsConfigHTags.Kind = "H";
  gblsConfigATags.ExtendedFieldOrderLast = -1;
  gblsConfigBTags.ExtendedFieldOrderLast = -1;
  gblsConfigHTags.ExtendedFieldOrderLast = -1;
  configuration_loaded_ = false;
  validate_bib_as_holdings_ = "841 842 843 844 845 852 853 854 855 863 864 865 866 867 868 876 877";
  validate_holdings_as_bib_ = "007 010 020 022 023 024 027 030 583";
  validate_auth_as_holdings_ = "856";
  bib_characters_not_wanted_.last_index = -1;
  auth_characters_not_wanted_.last_index = -1;
  hold_characters_not_wanted_.last_index = -1;
  tag_table_format_ = "V";
}

void OrvikClassUtf8::OpenDebugFile() {
  const std::string on = common::ReadIniValue(context_, kOrvikIni, "General", "DebuggingTurnedOn", "FALSE", 15);
  if (!RecordUnderValidation().IsTrue(on)) return;
  // Without a folder of its own the trace goes to the private temporary
  // folder, not to the root of a drive.
  std::string folder = common::ReadIniValueNoDefault(context_, kOrvikIni, "General", "DebuggingPath", 260);
  if (folder.empty()) {
    const platform::FolderResult temp = platform::TempFolder();
    if (!temp.ok) return;
    folder = temp.path;
  }
  debug_file_path_ = internal::FolderForm(folder) + "OrvikDebugging.txt";
  debugging_active_ = true;
  const std::string stars(54, '*');
  const std::string banner = stars + "\r\n*\r\n* Validation opened at " + internal::LocalTimeText("%Y-%m-%d %H:%M:%S:") + "\r\n*\r\n" +
                             stars + "\r\n\r\n";
  if (!internal::AppendToFilePrivately(debug_file_path_, banner)) debugging_active_ = false;
}

void OrvikClassUtf8::ReadSettings() { ReadIniFile(); }

void OrvikClassUtf8::WriteSettings() { WriteIniFile(); }

void OrvikClassUtf8::ReadIniFile() {
  // Read for hosts of older releases; no setting depends on it.
  (void)common::ReadIniValue(context_, kOrvikIni, "General", "Version", "NONE", 15);
  MyReadIniFile(kOrvikIni, "");
}

void OrvikClassUtf8::WriteIniFile() {
  common::WriteIniValue(context_, kOrvikIni, "General", "Version", "5.1");
  MyWriteIniFile(kOrvikIni, "");
}

marc::Utf8MarcRecordClass& OrvikClassUtf8::RecordUnderValidation() {
  if (!record_under_validation_) record_under_validation_ = std::make_unique<marc::Utf8MarcRecordClass>(context_);
  return *record_under_validation_;
}

marc::Utf8MarcRecordClass& OrvikClassUtf8::WorkRecord() {
  if (!work_record_) work_record_ = std::make_unique<marc::Utf8MarcRecordClass>(context_);
  return *work_record_;
}

}  // namespace quillmend::validation
