// The folders, the ILS connection, the character sets and PCC models, and
// what became of the record last validated.
#include "validation/orvik_class_utf8.h"

#include <string>

#include "common/ascii.h"
#include "common/component_error.h"
#include "ilsreader/quorle_class7.h"
#include "ilsreader/table_name_prefix.h"
#include "marc/utf8_marc_record.h"
#include "validation/setup/validator_internal.h"

namespace quillmend::validation {
namespace {

[[noreturn]] void Refuse(std::string text) {
  throw ComponentError(kInvalidPropertyValue, kOrvikSource, std::move(text));
}

bool IsBlankOnly(std::string_view v) { return common::Trim(v).empty(); }

char FirstUpper(std::string_view v) { return v.empty() ? '\0' : common::AsciiUpper(v.front()); }

// The code a character-set let stores, by the value's first letter: "V"
// (also for "R"), "O", "M" or "U"; "" for a blank value, which the record
// objects are not told; 380 for anything else.
std::string CharacterSetCode(std::string_view v, std::string_view property) {
  switch (FirstUpper(v)) {
    case 'V':
    case 'R': return "V";
    case 'O': return "O";
    case 'M': return "M";
    case 'U': return "U";
    default:
      if (!IsBlankOnly(v)) Refuse("Invalid value for " + std::string(property) + " property");
      return {};
  }
}

}  // namespace

void OrvikClassUtf8::TableNamePrefix(std::string_view v) {
  std::string prefix(v);
  if (!prefix.empty() && prefix.back() != '.') prefix += '.';
  if (!prefix.empty() && !ilsreader::IsValidTableNamePrefix(prefix)) {
    Refuse("Invalid value for TableNamePrefix property");
  }
  table_name_prefix_ = std::move(prefix);
}

SQLHENV OrvikClassUtf8::EnvironmentHandle() { return IlsReader().EnvironmentHandle(); }

SQLHDBC OrvikClassUtf8::DatabaseHandle() { return IlsReader().DatabaseHandle(); }

void OrvikClassUtf8::TagTableFormat(std::string_view v) {
  if (!v.empty() && v != "V") Refuse("Improper value for TagTableFormat property");
  tag_table_format_ = v;
}

void OrvikClassUtf8::TagTablePath(std::string_view v) {
  configuration_loaded_ = false;
  tag_table_path_ = internal::FolderForm(v);
  master_file_path_ = tag_table_path_;
  if (tag_table_path_.empty()) {
    tag_table_parent_path_.clear();
    return;
  }
  const std::string_view inner = std::string_view(tag_table_path_).substr(0, tag_table_path_.size() - 1);
  const std::size_t slash = inner.rfind('/');
  if (slash != std::string_view::npos) {
    tag_table_parent_path_ = std::string(inner.substr(0, slash + 1));
  } else {
    // A folder of one level ("tables/") lies in the working folder.
    tag_table_parent_path_ = "./";
  }
}

void OrvikClassUtf8::ConfigurationFilePath(std::string_view v) {
  configuration_loaded_ = false;
  configuration_file_path_ = internal::FolderForm(v);
  RecordUnderValidation().FldOrderFolder(configuration_file_path_);
  WorkRecord().FldOrderFolder(configuration_file_path_);
}

void OrvikClassUtf8::CompressedTagTablePath(std::string_view v) {
  configuration_loaded_ = false;
  compressed_tag_table_path_ = internal::FolderForm(v);
}

void OrvikClassUtf8::SupplementaryBibConfigFile(std::string_view v) {
  configuration_loaded_ = false;
  supplementary_bib_config_file_ = internal::ReplaceChar(v, '\\', '/');
}

void OrvikClassUtf8::SupplementaryAuthConfigFile(std::string_view v) {
  configuration_loaded_ = false;
  supplementary_auth_config_file_ = internal::ReplaceChar(v, '\\', '/');
}

void OrvikClassUtf8::SupplementaryHoldConfigFile(std::string_view v) {
  configuration_loaded_ = false;
  supplementary_hold_config_file_ = internal::ReplaceChar(v, '\\', '/');
}

void OrvikClassUtf8::NucCode(std::string_view v) {
  if (v.find("%%NUC") != std::string_view::npos) Refuse("Invalid value (%%NUC) for NucCode property");
  nuc_code_ = v;
}

void OrvikClassUtf8::CharacterSetIn(std::string_view v) {
  const std::string code = CharacterSetCode(v, "CharacterSetIn");
  if (!code.empty()) {
    RecordUnderValidation().CharacterSetIn(code);
    WorkRecord().CharacterSetIn(code);
  }
  character_set_in_ = code;
}

void OrvikClassUtf8::CharacterSetOut(std::string_view v) {
  const std::string code = CharacterSetCode(v, "CharacterSetOut");
  if (!code.empty()) {
    RecordUnderValidation().CharacterSetOut(code);
    WorkRecord().CharacterSetOut(code);
  }
  character_set_out_ = code;
}

void OrvikClassUtf8::PccModelIn(std::string_view v) {
  const char c = FirstUpper(v);
  if (c == 'O' || c == 'P') {
    pcc_model_in_ = std::string(1, c);
    pcc_checks_on_ = true;
    pcc_model_conversion_ = !pcc_model_out_.empty() && pcc_model_out_ != pcc_model_in_;
  } else if (IsBlankOnly(v)) {
    pcc_model_in_.clear();
    pcc_checks_on_ = false;
    pcc_model_conversion_ = false;
  } else {
    Refuse("Invalid value for PccModelIn property");
  }
}

void OrvikClassUtf8::PccModelOut(std::string_view v) {
  const char c = FirstUpper(v);
  if (c == 'O' || c == 'P') {
    pcc_model_out_ = std::string(1, c);
    pcc_model_conversion_ = !pcc_model_in_.empty() && pcc_model_in_ != pcc_model_out_;
  } else if (IsBlankOnly(v)) {
    pcc_model_out_.clear();
    pcc_model_conversion_ = false;
  } else {
    Refuse("Invalid value for PccModelOut property");
  }
}

std::string OrvikClassUtf8::MarcRecordOut() {
  if (marc_record_modified_) return RecordUnderValidation().MarcRecordOut();
  return RecordUnderValidation().MarcRecordIn();
}

}  // namespace quillmend::validation
