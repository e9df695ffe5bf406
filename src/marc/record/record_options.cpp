// Record options, the settings file MarcRecordClass.INI, the OCLC-number
// recogniser and the RDA test.
#include "marc/utf8_marc_record.h"

#include <utility>
#include <vector>

#include "common/ini.h"
#include "common/misc_non_utf8.h"
#include "marc/record/record_internal.h"

namespace quillmend::marc {

namespace {

constexpr std::string_view kSettingsFile = "MarcRecordClass.INI";
constexpr std::string_view kSection = "Booleans";

}  // namespace

void Utf8MarcRecordClass::ReadOptionsFromSettings() {
  const std::string file = ini_file_path_ + std::string(kSettingsFile);
  auto read = [&](std::string_view key, std::string_view default_text) {
    return IsTrue(common::ReadIniValue(*context_, file, kSection, key, default_text, 15));
  };
  remove_duplicate_oclc_ = read("RemoveDuplicateOclcNumbers", "False");
  remove_duplicative_035_ = read("RemoveDuplicate035Fields", "True");
  remove_oclc_prefix_ = read("RemoveOclcAlphabeticPrefix", "False");
  oclc_leading_zeroes_ = read("OclcNumbersHaveLeadingZeroes", "False");
  rda_recast_502_ = read("RdaReCast502fields", "False");
}

void Utf8MarcRecordClass::IniFilePath(std::string_view vNewValue) {
  ini_file_path_ = std::string(vNewValue);
  ReadOptionsFromSettings();
}

namespace {

void WriteOption(Context& context, const std::string& folder, std::string_view key, bool value) {
  if (folder.empty()) return;
  common::WriteIniValue(context, folder + std::string(kSettingsFile), kSection, key,
                        value ? "True" : "False");
}

}  // namespace

void Utf8MarcRecordClass::RemoveDuplicateOclcNumbers(bool vNewValue) {
  remove_duplicate_oclc_ = vNewValue;
  WriteOption(*context_, ini_file_path_, "RemoveDuplicateOclcNumbers", vNewValue);
}

void Utf8MarcRecordClass::RemoveOclcAlphabeticPrefix(bool vNewValue) {
  remove_oclc_prefix_ = vNewValue;
  WriteOption(*context_, ini_file_path_, "RemoveOclcAlphabeticPrefix", vNewValue);
}

void Utf8MarcRecordClass::OclcNumbersHaveLeadingZeroes(bool vNewValue) {
  oclc_leading_zeroes_ = vNewValue;
  WriteOption(*context_, ini_file_path_, "OclcNumbersHaveLeadingZeroes", vNewValue);
}

void Utf8MarcRecordClass::RdaReCast502Fields(bool vNewValue) {
  rda_recast_502_ = vNewValue;
  WriteOption(*context_, ini_file_path_, "RdaReCast502fields", vNewValue);
}

void Utf8MarcRecordClass::SortingIndicatorFor653Field(std::string_view vNewValue) {
  const std::string_view t = internal::TrimView(vNewValue);
  if (t.empty() || !internal::IsAsciiDigit(static_cast<unsigned char>(t[0]))) {
    sorting_indicator_653_ = "9";
  } else {
    sorting_indicator_653_ = std::string(1, t[0]);
  }
}

void Utf8MarcRecordClass::DebugFilePath(std::string_view vNewValue) {
  debug_file_path_ = std::string(vNewValue);
  if (debug_file_path_.empty()) return;
  if (debug_file_path_.back() != '/') debug_file_path_ += '/';
  debug_on_ = true;
}

void Utf8MarcRecordClass::FixedFieldsContainOnlyNacoValues(bool vNewValue) {
  fixed_fields_naco_only_ = vNewValue;
  // The cataloguing source (008/39) of the highlighting's allowed values.
  const auto it = ffd_edit_values_008_.find(40);
  if (it == ffd_edit_values_008_.end()) return;
  std::string& codes = it->second;
  if (vNewValue) {
    const size_t d = codes.find('d');
    if (d != std::string::npos) codes.erase(d, 1);
  } else if (codes.find('d') == std::string::npos) {
    codes += 'd';
  }
}

bool Utf8MarcRecordClass::IdentifyOclcNumber(std::string_view text, std::string& normalized) const {
  const std::string_view s = text;
  const bool is_oclc =
      (s.size() >= 7 && internal::AsciiUpper(s.substr(0, 7)) == "(OCOLC)") ||
      (s.size() >= 3 && (s.substr(0, 3) == "ocm" || s.substr(0, 3) == "ocl" || s.substr(0, 3) == "ocn")) ||
      (s.size() >= 3 && s.substr(0, 2) == "oc" && s[2] >= '1' && s[2] <= '9');
  if (!is_oclc) return false;
  normalized = common::NormalizeOclcNumber(text, oclc_leading_zeroes_, !remove_oclc_prefix_, true);
  return true;
}

bool Utf8MarcRecordClass::RdaRecord() {
  const int saved_field = fld_pointer_;
  const int saved_subfield = sfd_pointer_;
  bool answer = false;
  if (!is_authority_ || Get008Value(10, 1) == "z") {
    FldMoveTop();
    if (FldFindFirst("040", "")) {
      while (SfdFindNext("e", "")) {
        if (SfdNorm() == "RDA") {
          answer = true;
          break;
        }
      }
    }
  }
  FldPointer(saved_field);
  SfdPointer(saved_subfield);
  return answer;
}

}  // namespace quillmend::marc
