// Special tests 41 and 43, and the subfield-order test no number runs: a
// string in the fields of a tag range (plain, in comparison form or as code
// points), a text in a subfield of a field involved and, as a force, its
// replacement.
#include "validation/orvik_class_utf8.h"

#include <string>

#include "charset/utf8_char_class.h"
#include "common/misc_non_utf8.h"
#include "marc/utf8_marc_record.h"
#include "validation/special/special_internal.h"

namespace quillmend::validation {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsCode(char c) { return IsDigit(c) || (c >= 'a' && c <= 'z'); }

// The low and high tags of test 41's range; false when it is no range.
bool ReadTagRange(std::string_view range, std::string& low, std::string& high) {
  if (range.size() == 3) {
    low = high = std::string(range);
    for (std::size_t i = 1; i < 3; ++i) {
      if (range[i] == 'X') {
        low[i] = '0';
        high[i] = '9';
      }
    }
    return true;
  }
  if (range.size() == 7 && range[3] == '-') {
    low = std::string(range.substr(0, 3));
    high = std::string(range.substr(4, 3));
    return true;
  }
  return false;
}

}  // namespace

void OrvikClassUtf8::SpecialTest_00041_CharactersInTagRange() {
  test_result_ = kMatchFails;
  if (match_spec_digestion_ < 0) return;
  const std::size_t comma = match_spec_code_.find(',');
  std::string low;
  std::string high;
  if (comma == std::string::npos || !ReadTagRange(std::string_view(match_spec_code_).substr(0, comma), low, high)) {
    match_spec_digestion_ = -1;
    return;
  }
  marc::Utf8MarcRecordClass& record = RecordUnderValidation();
  std::string wanted = match_spec_code_.substr(comma + 1);
  const bool compared_as_forms = wanted.starts_with("{");
  if (compared_as_forms) wanted = record.NormString(wanted, true, "V");
  for (char& c : wanted) {
    if (c == '_') c = ' ';
  }
  if (wanted.starts_with("U+")) {
    std::string rest = wanted.substr(2);
    wanted.clear();
    while (!rest.empty()) {
      std::string hex;
      common::SplitAtSeparator(rest, hex, "U+");
      wanted += charset::Utf8CharClass::UcsHex2Utf8(hex);
    }
  }
  for (bool more = record.FldMoveFirst(true); more; more = record.FldMoveNext(true)) {
    const std::string tag = record.FldTag();
    if (tag < low || tag > high) continue;
    std::string text = record.FldText();
    if (compared_as_forms) text = record.NormString(record.RemoveDelimiters(text, " "), true, "V");
    if (text.find(wanted) != std::string::npos) {
      test_result_ = kMatchHolds;
      return;
    }
  }
}

void OrvikClassUtf8::SpecialTest_00043_SubfieldTextReplacement(bool correct) {
  if (match_spec_digestion_ < 0) return;
  const std::string& arg = match_spec_code_;
  if (match_spec_digestion_ == 0) {
    const bool shape = arg.size() >= 8 && arg[3] == '/' && arg[5] == ',' && IsDigit(arg[0]) && IsDigit(arg[1]) &&
                       IsDigit(arg[2]) && IsCode(arg[4]);
    const std::size_t comma = shape ? arg.find(',', 6) : std::string::npos;
    // FROM is not empty, and differs from TO.
    if (comma == std::string::npos || comma == 6 || arg.substr(6, comma - 6) == arg.substr(comma + 1)) {
      match_spec_digestion_ = -1;
      return;
    }
    match_spec_digestion_ = static_cast<std::int16_t>(comma - 6 + 1);
  }
  const std::size_t comma = 6 + static_cast<std::size_t>(match_spec_digestion_) - 1;
  if (comma >= arg.size()) return;
  const std::string from = arg.substr(6, comma - 6);
  const std::string to = arg.substr(comma + 1);
  const std::string tag = arg.substr(0, 3);
  const std::string key = internal::SubfieldKey(arg[4]);

  FieldInvolved* entry = internal::LastInvolved(fields_involved_, tag);
  if (entry == nullptr) {
    if (!correct) test_result_ = kMatchHolds;
    return;
  }
  std::string& text = entry->Text;
  // The subfields of the code, the last first; each is searched from the
  // text after its code, so that neither the delimiter nor the code can be
  // taken for text.
  for (std::size_t end = text.size(); end > 0;) {
    const std::size_t at = end >= 2 ? text.rfind(key, end - 2) : std::string::npos;
    if (at == std::string::npos) break;
    std::size_t subfield_end = text.find(internal::kSubfieldDelimiter, at + 1);
    if (subfield_end == std::string::npos) subfield_end = text.size();
    if (!correct) {
      if (text.substr(at + 2, subfield_end - at - 2).find(from) != std::string::npos) {
        test_result_ = kMatchFails;
        return;
      }
    } else {
      // The search goes on after each inserted text, so a TO holding FROM
      // does not repeat without end.
      for (std::size_t from_at = text.find(from, at + 2); from_at != std::string::npos && from_at + from.size() <= subfield_end;
           from_at = text.find(from, from_at + to.size())) {
        text.replace(from_at, from.size(), to);
        subfield_end = subfield_end - from.size() + to.size();
        entry->State = 1;
      }
    }
    end = at;
  }
  if (!correct) test_result_ = kMatchHolds;
}

void OrvikClassUtf8::CompareSubfieldOrder() {
  if (match_spec_digestion_ < 0) return;
  const std::string& arg = match_spec_code_;
  if (match_spec_digestion_ == 0) {
    if (arg.size() != 7 || arg[3] != ',' || arg[5] != ',') {
      match_spec_digestion_ = -1;
      return;
    }
    match_spec_digestion_ = 1;
  }
  if (arg.size() < 7) return;
  const std::string tag = arg.substr(0, 3);
  std::string text;
  if (const FieldInvolved* entry = internal::FirstInvolved(fields_involved_, tag)) {
    text = entry->Text;
  } else if (RecordUnderValidation().FldFindFirst(tag)) {
    text = RecordUnderValidation().FldText();
  }
  if (text.empty()) return;
  const std::size_t a = text.find(internal::SubfieldKey(arg[4]));
  const std::size_t b = text.find(internal::SubfieldKey(arg[6]));
  if (a == std::string::npos || b == std::string::npos) return;
  test_result_ = a < b ? kMatchHolds : kMatchFails;
}

}  // namespace quillmend::validation
