// The language codes of 041: splitting codes run together in one subfield
// into one subfield per code (an early step, when asked for), and the test
// of subfields longer than one code (the last check of a validation). Only
// language subfields are cut or tested: $2, $3, $6 and $8 hold a source,
// materials, a link or a sequence, never codes run together.
#include "validation/orvik_class_utf8.h"

#include <string>

#include "common/ini.h"
#include "marc/utf8_marc_record.h"
#include "validation/setup/validator_internal.h"

namespace quillmend::validation {
namespace {

constexpr char kDelimiter = '\x1f';

bool IsLanguageSubfield(std::string_view code) {
  return code.size() == 1 && !common::IsAsciiDigit(static_cast<unsigned char>(code[0]));
}

}  // namespace

void OrvikClassUtf8::MyValidateMarcRecordInsertCodesInto041() {
  marc::Utf8MarcRecordClass& record = RecordUnderValidation();
  bool split = false;
  for (const int index : FieldsInOrderNow()) {
    record.FldPointer(index);
    if (record.FldTag() != "041") continue;
    // From the last subfield back, so the codes inserted after a split
    // subfield are not met again.
    record.SfdMoveBottom();
    while (record.SfdMovePrev(true)) {
      const int at = record.SfdPointer();
      const std::string code = record.SfdCode();
      const std::string text = record.SfdText();
      if (IsLanguageSubfield(code) && text.size() > 3 && text.size() % 3 == 0) {
        split = true;
        marc_record_modified_ = true;
        record.SfdText(text.substr(0, 3));
        for (std::size_t i = 3; i < text.size(); i += 3) record.SfdInsertAfter(code, text.substr(i, 3));
      }
      record.SfdPointer(at);
    }
  }
  if (split) ReportOneChange(-9, 0, 0, "041", 0, 0, "Inserted subfield codes into 041 field");
}

void OrvikClassUtf8::MyValidateMarcRecord041Repeatability() {
  if (switch_year_041_.empty()) {
    switch_year_041_ = kept_files_.ReadIniValue(FileIn(configuration_file_path_, "bibobs.cfg"),
                                                "041RepeatabilitySwitch", "BDFMPSU", "2002", 16);
  }
  if (!Test041RepeatabilityPattern() || fields_041_.empty()) return;
  if (fields_041_.size() > 1) {
    for (const std::string& text : fields_041_) Test041FieldSubfieldLengths(text, true);
  } else if (entry_year_ > switch_year_041_) {
    Test041FieldSubfieldLengths(fields_041_.front(), false);
  }
}

void OrvikClassUtf8::Test041FieldSubfieldLengths(std::string_view field_text, bool multiple) {
  std::string rest(field_text);
  while (!rest.empty()) {
    rest = internal::Trimmed(rest);
    if (rest.size() < 2) break;
    const std::string code = rest.substr(1, 1);
    rest = internal::Trimmed(std::string_view(rest).substr(2));
    std::string value;
    const std::size_t next = rest.find(kDelimiter);
    if (next != std::string::npos) {
      value = internal::Trimmed(std::string_view(rest).substr(0, next));
      rest.erase(0, next);
    } else {
      value = rest;
      rest.clear();
    }
    if (value.size() <= 3 || !IsLanguageSubfield(code)) continue;
    ReportBuiltInError(48, "041", 0, 0,
                       multiple ? "Multiple 041 fields: subfield $" + code + " (" + value +
                                      ") may not contain more than 3 characters"
                                : "Record created after " + switch_year_041_ + ": 041 subfield $" + code + " (" +
                                      value + ") may not contain multiple codes",
                       false);
  }
}

}  // namespace quillmend::validation
