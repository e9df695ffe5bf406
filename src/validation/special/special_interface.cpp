// The special-test interface: the properties through which the rule engine
// hands a numbered special test or force its item, and through which the
// routine answers; the two entry points that reset the answer and run the
// routine of a number.
#include "validation/orvik_class_utf8.h"

#include <string>

#include "common/component_error.h"
#include "marc/utf8_marc_record.h"

namespace quillmend::validation {
namespace {

constexpr const char* kInterfaceSource = "OrvikDLL";

[[noreturn]] void Refuse(const char* text) { throw ComponentError(kInvalidPropertyValue, kInterfaceSource, text); }

}  // namespace

void OrvikClassUtf8::ResetSpecialTestOutputs() {
  test_result_ = kMatchNoResult;
  extra_error_info_.clear();
  special_record_modified_ = false;
  dll_error_ = SpecialOutput{};
  // The change tag is kept: it names the field of the last force that set one.
  dll_change_.Text.clear();
  dll_change_.Offset = 0;
  dll_change_.Length = 0;
}

void OrvikClassUtf8::ExtraErrorInfoNumber(std::int16_t v) {
  if (v < 0 || v >= ExtraErrorInfoCount()) Refuse("Invalid value for ExtraErrorInfoNumber property");
  extra_error_info_number_ = v;
}

const std::string& OrvikClassUtf8::ExtraErrorInfoText() const {
  if (extra_error_info_number_ < 0 || extra_error_info_number_ >= ExtraErrorInfoCount()) {
    Refuse("Invalid value for ExtraErrorInfoNumber property in ExtraErrorInfoText call");
  }
  return extra_error_info_[static_cast<std::size_t>(extra_error_info_number_)];
}

void OrvikClassUtf8::CodedValueNew() { coded_values_.emplace_back(); }

void OrvikClassUtf8::CodedValueType(std::int16_t v) {
  if (coded_values_.empty()) Refuse("Cannot set CodedValueType without first invoking CodedValueAdd");
  if (v < 1 || v > 2) Refuse("Invalid value for CodedValueType property");
  coded_values_.back().Type = v;
}

void OrvikClassUtf8::CodedValueList(std::string_view v) {
  if (coded_values_.empty()) Refuse("Cannot set CodedValueList without first invoking CodedValueAdd");
  coded_values_.back().List = v;
}

void OrvikClassUtf8::SpecialTest() {
  ResetSpecialTestOutputs();
  marc::Utf8MarcRecordClass& record = RecordUnderValidation();
  const int current = record.FldPointer();
  if (const SpecialRoutineRow* row = SpecialRoutineOf(match_spec_type_)) {
    if (row->test != nullptr) {
      (this->*row->test)();
    } else if (row->shared != nullptr) {
      (this->*row->shared)(false);
    }
  }
  record.FldPointer(current);
}

void OrvikClassUtf8::SpecialForce() {
  ResetSpecialTestOutputs();
  marc::Utf8MarcRecordClass& record = RecordUnderValidation();
  const int current = record.FldPointer();
  if (const SpecialRoutineRow* row = SpecialRoutineOf(match_spec_type_)) {
    if (row->force != nullptr) {
      (this->*row->force)();
    } else if (row->shared != nullptr) {
      (this->*row->shared)(true);
    }
  }
  record.FldPointer(current);
}

}  // namespace quillmend::validation
