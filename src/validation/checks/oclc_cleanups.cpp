// The OCLC number clean-up of 035: every OCLC number in one standard form,
// and every further 035 with a number already present deleted. Its options
// also go to both record objects, whose 035 additions read them. It changes
// the record and writes no message; a report-only run leaves the record
// alone.
#include "validation/orvik_class_utf8.h"

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/ascii.h"
#include "marc/utf8_marc_record.h"

namespace quillmend::validation {

void OrvikClassUtf8::RemoveDuplicateOclcNumbers(bool v) {
  SetSwitch(kRemoveDuplicateOclcNumbers, v);
  RecordUnderValidation().RemoveDuplicateOclcNumbers(v);
  WorkRecord().RemoveDuplicateOclcNumbers(v);
}

void OrvikClassUtf8::RemoveOclcAlphabeticPrefix(bool v) {
  SetSwitch(kRemoveOclcAlphabeticPrefix, v);
  RecordUnderValidation().RemoveOclcAlphabeticPrefix(v);
  WorkRecord().RemoveOclcAlphabeticPrefix(v);
}

void OrvikClassUtf8::OclcNumbersHaveLeadingZeroes(bool v) {
  SetSwitch(kOclcNumbersHaveLeadingZeroes, v);
  RecordUnderValidation().OclcNumbersHaveLeadingZeroes(v);
  WorkRecord().OclcNumbersHaveLeadingZeroes(v);
}

bool OrvikClassUtf8::MVMRON_NormalizeNumber(std::string_view text, std::string& standard) const {
  const bool prefixed = common::AsciiUpper(text.substr(0, 7)) == "(OCOLC)";
  const std::string_view letters = text.substr(0, 3);
  if (!prefixed && letters != "ocm" && letters != "ocl" && letters != "ocn") return false;
  // The number is the first run of digits: a qualifier after it, such as
  // "(2)", is no part of it.
  std::size_t from = 0;
  while (from < text.size() && !common::IsAsciiDigit(static_cast<unsigned char>(text[from]))) ++from;
  std::size_t to = from;
  while (to < text.size() && common::IsAsciiDigit(static_cast<unsigned char>(text[to]))) ++to;
  while (from < to && text[from] == '0') ++from;
  if (from == to) return false;
  const std::string digits(text.substr(from, to - from));
  if (RemoveOclcAlphabeticPrefix()) {
    standard = "(OCoLC)" + digits;
  } else if (digits.size() <= 8) {
    standard = "(OCoLC)ocm" + std::string(8 - digits.size(), '0') + digits;
  } else if (digits.size() == 9) {
    standard = "(OCoLC)ocn" + digits;
  } else {
    standard = "(OCoLC)on" + digits;
  }
  return true;
}

void OrvikClassUtf8::MyValidateMarcRecordOclcNumbers() {
  if (!RemoveDuplicateOclcNumbers() && !RemoveOclcAlphabeticPrefix()) return;
  if (MakeNoChange()) return;
  marc::Utf8MarcRecordClass& record = RecordUnderValidation();
  // Each standard form with the first 035 that holds it.
  std::vector<std::pair<std::string, int>> numbers;
  const auto first_of = [&](const std::string& standard) {
    for (const auto& [form, field] : numbers) {
      if (form == standard) return field;
    }
    return -1;
  };
  std::string standard;
  record.FldMoveTop();
  while (record.FldFindNext("035")) {
    if (!record.SfdFindFirst("a") || !MVMRON_NormalizeNumber(record.SfdText(), standard)) continue;
    if (first_of(standard) < 0) numbers.emplace_back(standard, record.FldPointer());
  }
  // The later holders go before the first ones are rewritten: while the
  // record object files 035 numbers itself, it drops a 035 that receives a
  // number another live 035 holds, and the rewritten field would be that one.
  std::vector<int> rewrite;
  record.FldMoveTop();
  while (record.FldFindNext("035")) {
    if (!record.SfdFindFirst("a") || !MVMRON_NormalizeNumber(record.SfdText(), standard)) continue;
    if (first_of(standard) == record.FldPointer()) {
      rewrite.push_back(record.FldPointer());
    } else {
      record.FldDelete();
      marc_record_modified_ = true;
    }
  }
  for (const int field : rewrite) {
    record.FldPointer(field);
    record.SfdFindFirst("a");
    const std::string text = record.SfdText();
    MVMRON_NormalizeNumber(text, standard);
    if (text == standard) continue;
    // The record object may file the number in its own padding; only a
    // text that really changed marks the record.
    record.SfdText(standard);
    record.FldPointer(field);
    if (record.SfdFindFirst("a") && record.SfdText() != text) marc_record_modified_ = true;
  }
}

}  // namespace quillmend::validation
