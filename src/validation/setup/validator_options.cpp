// The switches and options that choose which tests run and how far they may
// change a record.
#include "validation/orvik_class_utf8.h"

#include <string>

#include "common/ascii.h"
#include "common/component_error.h"
#include "common/misc_non_utf8.h"
#include "marc/utf8_marc_record.h"

namespace quillmend::validation {
namespace {

[[noreturn]] void Refuse(std::string text) {
  throw ComponentError(kInvalidPropertyValue, kOrvikSource, std::move(text));
}

void RefuseNegative(std::int16_t v, std::string_view property) {
  if (v >= 0) return;
  Refuse("Invalid value (" + std::to_string(v) + ") for " + std::string(property) +
         " property (may not be a negative number)");
}

// Each "#" or "_" becomes a blank.
std::string BlankMarks(std::string_view v) {
  std::string out(v);
  for (char& c : out) {
    if (c == '#' || c == '_') c = ' ';
  }
  return out;
}

constexpr char kDelimiter = '\x1f';

}  // namespace

void OrvikClassUtf8::SetSwitch(SwitchId id, bool v) {
  switches_[id] = v;
  switch (id) {
    case kTestSubfieldOrder: RecordUnderValidation().TestSubfieldOrder(v); break;
    case kTestFieldOrder: RecordUnderValidation().TestFieldOrder(v); break;
    case kAllowFillCharacterInDates: date_characters_ = v ? "0123456789u|" : "0123456789u"; break;
    case kTestForUnmatchedParentheses: SetBalancePair('(', ')', v); break;
    case kTestForUnmatchedBrackets: SetBalancePair('[', ']', v); break;
    case kTestForUnmatchedBraces: SetBalancePair('{', '}', v); break;
    default: break;
  }
}

void OrvikClassUtf8::SetBalancePair(char opening, char closing, bool on) {
  for (auto [set, c] : {std::pair{&opening_characters_, opening}, std::pair{&closing_characters_, closing}}) {
    const std::size_t at = set->find(c);
    if (on && at == std::string::npos) set->push_back(c);
    if (!on && at != std::string::npos) set->erase(at, 1);
  }
}

void OrvikClassUtf8::MinimumSeverityLevel1(std::int16_t v) {
  RefuseNegative(v, "MinimumSeverityLevel1");
  minimum_severity_level1_ = v;
}

void OrvikClassUtf8::MinimumSeverityLevel2(std::int16_t v) {
  RefuseNegative(v, "MinimumSeverityLevel2");
  minimum_severity_level2_ = v;
}

void OrvikClassUtf8::AdjustmentForObsoleteData(std::int16_t v) {
  RefuseNegative(v, "AdjustmentForObsoleteData");
  adjustment_for_obsolete_data_ = v;
}

std::string OrvikClassUtf8::SubjectIndicatorsOfInterest() const {
  std::string out;
  const std::string_view stored = subject_indicators_of_interest_;
  for (std::size_t i = 0; i < stored.size(); ++i) {
    if (stored[i] == kDelimiter && i + 1 < stored.size() && stored[i + 1] == '2') {
      ++i;
      continue;
    }
    out += stored[i];
  }
  return out;
}

void OrvikClassUtf8::SubjectIndicatorsOfInterest(std::string_view v) {
  std::string rest(v);
  std::string result;
  while (!rest.empty()) {
    std::string item;
    common::SplitAtSeparator(rest, item, "//");
    const std::string first = item.substr(0, 1);
    const std::string source = item.size() > 1 ? item.substr(1) : std::string();
    if (!first.empty() && !common::IsAsciiDigit(static_cast<unsigned char>(first[0]))) {
      Refuse("Improper value (" + first + ") for SubjectIndicatorsOfInterest property");
    }
    if (!result.empty()) result += "//";
    if (first != "7") {
      result += first;
    } else {
      if (source.empty()) Refuse("Improper value (7) for SubjectIndicatorsOfInterest property");
      result += "7";
      result += kDelimiter;
      result += '2';
      result += source;
    }
  }
  subject_indicators_of_interest_ = std::move(result);
}

void OrvikClassUtf8::InternetTransferControl(InternetTransferControlObject* v) {
  // A null client would leave the URL test switched on with nothing to call.
  if (internet_transfer_control_active_ || v == nullptr) return;
  internet_transfer_control_ = v;
  internet_transfer_control_active_ = true;
}

void OrvikClassUtf8::InternetTransferControlActive(bool v) {
  if (internet_transfer_control_active_ && !v) internet_transfer_control_active_ = false;
}

void OrvikClassUtf8::SortingIndicatorFor653Field(std::string_view v) {
  const std::string_view t = common::Trim(v);
  sorting_indicator_653_ =
      (t.empty() || !common::IsAsciiDigit(static_cast<unsigned char>(t[0]))) ? "9" : std::string(1, t[0]);
  RecordUnderValidation().SortingIndicatorFor653Field(sorting_indicator_653_);
}

void OrvikClassUtf8::PccEncodingLevelWith042pcc(std::string_view v) { pcc_encoding_level_with_042pcc_ = BlankMarks(v); }

void OrvikClassUtf8::PccSourceCodeWith042pcc(std::string_view v) { pcc_source_code_with_042pcc_ = BlankMarks(v); }

}  // namespace quillmend::validation
