// Special tests 4, 11 and 12: the length of a field or subfield against a
// number, the record's year (from 008/00-01 or 005) against a year, and the
// presence of a field whose tag fits a pattern, a range or a list. They
// answer in TestResult only; force 4 runs the same routine to no effect.
#include "validation/orvik_class_utf8.h"

#include <string>
#include <vector>

#include "common/ascii.h"
#include "marc/utf8_marc_record.h"
#include "validation/special/special_internal.h"

namespace quillmend::validation {
namespace {

// Test 4 and test 11 number their operators differently.
constexpr internal::OperatorOrder kLengthOperators = {"=", "<", ">", "<=", ">=", "<>"};
constexpr internal::OperatorOrder kYearOperators = {"=", ">", ">=", "<", "<=", "<>"};
// Test 11 adds this to the operator's number for the year of 005.
constexpr std::int16_t k005Form = 32;

// Test 12's forms.
constexpr std::int16_t kTagList = 1;
constexpr std::int16_t kHundreds = 2;   // "2XX"
constexpr std::int16_t kTens = 3;       // "24X"
constexpr std::int16_t kAnyHundred = 4;  // "X30"
constexpr std::int16_t kRange = 5;      // "600-651"

// The form of test 12's argument (upper-cased), 0 when it fits none.
std::int16_t PresenceForm(std::string_view arg) {
  const auto digit = [&](std::size_t i) { return common::IsAsciiDigit(static_cast<unsigned char>(arg[i])); };
  if (arg.size() == 3) {
    if (digit(0) && arg.substr(1) == "XX") return kHundreds;
    if (digit(0) && digit(1) && arg[2] == 'X') return kTens;
    if (arg[0] == 'X' && digit(1) && digit(2)) return kAnyHundred;
    return 0;
  }
  if (arg.size() == 7 && arg[3] == '-') {
    if (!common::AllDigits(arg.substr(0, 3)) || !common::AllDigits(arg.substr(4, 3))) return 0;
    return internal::ArgumentNumber(arg.substr(0, 3)) < internal::ArgumentNumber(arg.substr(4, 3)) ? kRange : 0;
  }
  if (arg.size() > 6 && (arg.size() - 3) % 4 == 0) {
    for (std::size_t i = 0; i < arg.size(); i += 4) {
      const std::string_view tag = arg.substr(i, 3);
      if (tag.find(',') != std::string_view::npos || internal::ArgumentNumber(tag) == 0) return 0;
      if (i + 3 < arg.size() && arg[i + 3] != ',') return 0;
    }
    return kTagList;
  }
  return 0;
}

}  // namespace

void OrvikClassUtf8::SpecialTest_00004_TextLength(bool) {
  const std::string_view arg = match_spec_code_;
  if (match_spec_digestion_ == 0) {
    const std::size_t comma = arg.find(',');
    const bool field_form = comma == 3;
    const bool subfield_form = comma == 5 && arg[3] == '/';
    const std::size_t second = field_form || subfield_form ? arg.find(',', comma + 1) : std::string_view::npos;
    const int op = second == std::string_view::npos
                       ? 0
                       : internal::OperatorNumber(arg.substr(comma + 1, second - comma - 1), kLengthOperators);
    match_spec_digestion_ = static_cast<std::int16_t>(op == 0 ? -1 : op);
    if (op == 0) return;
  }
  if (match_spec_digestion_ < 1 || match_spec_digestion_ > 6) return;
  const std::string tag(arg.substr(0, 3));
  const bool subfield_form = internal::CharIs(arg, 4, '/');
  const std::int64_t n = internal::ArgumentNumber(arg.substr(arg.rfind(',') + 1));
  const FieldInvolved* entry = internal::LastInvolved(fields_involved_, tag);
  if (entry == nullptr) return;

  marc::Utf8MarcRecordClass& record = RecordUnderValidation();
  std::string text;
  if (entry->Tag == "000") {
    // The leader is no field of the record: its entry stands for it.
    text = record.Leader();
  } else {
    record.FldPointer(entry->FldPointer);
    if (subfield_form) {
      if (arg.size() > 4 && record.SfdFindFirst(arg.substr(4, 1))) text = record.SfdText();
    } else {
      text = record.FldText();
      // Later delimiters and codes count; the first pair does not.
      if (!text.empty() && text[0] == internal::kSubfieldDelimiter) text.erase(0, std::min<std::size_t>(2, text.size()));
    }
  }
  const auto length = static_cast<std::int64_t>(text.size());
  test_result_ =
      internal::OperatorHolds(match_spec_digestion_, kLengthOperators, length <=> n) ? kMatchHolds : kMatchFails;
}

void OrvikClassUtf8::SpecialTest_00011_RecordYear() {
  const std::string_view arg = match_spec_code_;
  if (match_spec_digestion_ == 0) {
    int op = 0;
    if (arg.size() >= 6 && arg[4] == ',') {
      std::string_view op_text = internal::Mid(arg, 6, 2);
      if (op_text.size() == 2 && op_text[1] == ',') op_text = op_text.substr(0, 1);
      op = internal::OperatorNumber(op_text, kYearOperators);
    }
    match_spec_digestion_ = static_cast<std::int16_t>(op == 0 ? -1 : op + (arg.ends_with(",005") ? k005Form : 0));
    if (op == 0) return;
  }
  const std::int16_t digestion = match_spec_digestion_;
  const bool from_005 = digestion >= 1 + k005Form && digestion <= 6 + k005Form;
  if (!from_005 && (digestion < 1 || digestion > 6)) return;
  const int op = from_005 ? digestion - k005Form : digestion;
  const std::string_view year = arg.substr(0, 4);

  marc::Utf8MarcRecordClass& record = RecordUnderValidation();
  std::string record_year;
  if (from_005) {
    if (!record.FldFindFirst("005")) {
      test_result_ = kMatchFails;
      return;
    }
    record_year = std::string(internal::Mid(record.FldText(), 1, 4));
  } else {
    // A backdated run holds the record's own date entered on file aside.
    const std::string yy = saved_008_date_.empty() ? record.Get008Value(0, 2) : saved_008_date_.substr(0, 2);
    // A record without an 008 has no year to compare.
    if (yy.empty()) return;
    record_year = (yy > "65" ? "19" : "20") + yy;
  }
  test_result_ =
      internal::OperatorHolds(op, kYearOperators, internal::CompareTexts(record_year, year)) ? kMatchHolds : kMatchFails;
}

void OrvikClassUtf8::SpecialTest_00012_FieldPresent() {
  marc::Utf8MarcRecordClass& record = RecordUnderValidation();
  const std::string arg = record.SafeUCase(match_spec_code_);
  if (match_spec_digestion_ == 0) {
    const std::int16_t form = PresenceForm(arg);
    match_spec_digestion_ = form == 0 ? -1 : form;
    if (form == 0) return;
  }
  std::vector<std::string> patterns;
  switch (match_spec_digestion_) {
    case kTagList:
      for (std::size_t i = 0; i < arg.size(); i += 4) patterns.push_back(arg.substr(i, 3));
      break;
    case kHundreds: patterns.push_back(arg.substr(0, 1)); break;
    case kTens: patterns.push_back(arg.substr(0, 2)); break;
    case kAnyHundred:
      for (char d = '0'; d <= '9'; ++d) patterns.push_back(d + arg.substr(1, 2));
      break;
    case kRange: {
      const std::int64_t last = internal::ArgumentNumber(arg.substr(4, 3));
      for (std::int64_t t = internal::ArgumentNumber(arg.substr(0, 3)); t <= last; ++t) {
        patterns.push_back(record.LeftPadNumber(t, 3));
      }
      break;
    }
    default: return;
  }
  for (const std::string& pattern : patterns) {
    if (record.FldFindFirst(pattern)) {
      test_result_ = kMatchHolds;
      return;
    }
  }
  test_result_ = kMatchFails;
}

}  // namespace quillmend::validation
