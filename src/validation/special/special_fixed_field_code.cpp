// Special test and force 2: a run of 008 positions against the code in a
// subfield of a field involved, typically the language in 008/35-37 against
// 041 $a. The test answers whether they agree; the force copies a listed
// code into the 008, or reports a code the lists do not hold.
#include "validation/orvik_class_utf8.h"

#include <optional>
#include <string>

#include "common/ascii.h"
#include "marc/utf8_marc_record.h"
#include "validation/setup/validator_internal.h"
#include "validation/special/special_internal.h"

namespace quillmend::validation {
namespace {

// FIXED/p[-q],TAG/c read from the argument.
struct FixedAgainstSubfield {
  std::string fixed;
  std::string tag;
  char code = 0;
  std::int64_t p = 0;
  std::int64_t start = 0;  // p + 1
  std::int64_t length = 0;
  std::int16_t form = 0;
};

// The argument read; nullopt when unusable. The run is always the record's
// 008, so FIXED must name it: another tag would have its entry overwritten
// with the 008's text. A run that starts before 008/00 or ends before it
// starts names no positions.
std::optional<FixedAgainstSubfield> ReadArgument(std::string_view arg) {
  const std::size_t comma = arg.find(',');
  if (comma == std::string_view::npos) return std::nullopt;
  const std::string_view first = arg.substr(0, comma);
  const std::string_view second = arg.substr(comma + 1);
  if (!internal::CharIs(first, 4, '/') || !internal::CharIs(second, 4, '/') || first.size() < 5 ||
      second.size() < 5) {
    return std::nullopt;
  }
  FixedAgainstSubfield a;
  a.fixed = std::string(first.substr(0, 3));
  a.tag = std::string(second.substr(0, 3));
  a.code = second[4];
  if (a.fixed != "008") return std::nullopt;
  const std::string_view positions = first.substr(4);
  const std::size_t dash = positions.find('-');
  a.p = internal::ArgumentNumber(positions.substr(0, dash));
  if (dash == std::string_view::npos) {
    a.length = 1;
    a.form = 1;
  } else {
    a.length = internal::ArgumentNumber(positions.substr(dash + 1)) - a.p + 1;
    a.form = 2;
  }
  if (a.p < 0 || a.length < 1) return std::nullopt;
  a.start = a.p + 1;
  return a;
}

// p with at least two digits, as the error text writes it.
std::string TwoDigitsAtLeast(std::int64_t p) { return (p < 10 ? "0" : "") + std::to_string(p); }

}  // namespace

bool OrvikClassUtf8::CodedValueIsListed(std::int16_t type, std::string_view code) const {
  for (const CodedValueEntry& e : coded_values_) {
    if (e.Type != type) continue;
    // Codes are told apart by their marks, so "ng" is not found in "eng*".
    const std::size_t mark = internal::FindCodeMark(e.List, code);
    return mark != std::string::npos && e.List[mark] == '*';
  }
  return false;
}

void OrvikClassUtf8::SpecialTest_00002_FixedFieldCodeAgainstSubfield(bool correct) {
  if (match_spec_digestion_ < 0) return;
  const std::optional<FixedAgainstSubfield> a = ReadArgument(match_spec_code_);
  if (match_spec_digestion_ == 0) match_spec_digestion_ = a ? a->form : -1;
  if (!a || a->form != match_spec_digestion_) return;

  FieldInvolved* fixed_entry = internal::LastInvolved(fields_involved_, a->fixed);
  const FieldInvolved* variable_entry = internal::LastInvolved(fields_involved_, a->tag);
  marc::Utf8MarcRecordClass& record = RecordUnderValidation();
  if (!record.FldFindFirst("008")) return;
  const std::string text008 = record.FldText();
  if (static_cast<std::int64_t>(text008.size()) + 1 < a->start + a->length || variable_entry == nullptr) return;
  record.FldPointer(variable_entry->FldPointer);
  if (!record.SfdFindFirst(std::string(1, a->code))) return;
  std::string value = record.SfdText();

  const auto length = static_cast<std::size_t>(a->length);
  const std::string run(internal::Mid(text008, a->start, a->length));
  if (value.size() > length) {
    value.resize(length);
  } else if (value.size() < length) {
    // A short code meets a run that is itself short of letters ("ja ").
    if (common::Trim(run).size() == run.size()) return;
    value = internal::PadRight(value, length);
  }

  if (!correct) {
    test_result_ = run == value ? kMatchHolds : kMatchFails;
    return;
  }
  if (run == value) return;
  const bool valid = a->tag == "041" ? CodedValueIsListed(1, value)
                     : a->tag == "044" ? CodedValueIsListed(2, value)
                                       : true;
  if (!valid) {
    dll_error_.Text = "Value (" + value + ") in " + a->tag + "/" + a->code + " not value for use in " + a->fixed +
                      "/" + TwoDigitsAtLeast(a->p);
    dll_error_.Tag = a->fixed;
    dll_error_.SeverityCode1 = 5;
    dll_error_.SeverityCode2 = 9;
    return;
  }
  if (fixed_entry != nullptr) {
    fixed_entry->Text = record.SafeStuff(text008, static_cast<std::int32_t>(a->start),
                                         static_cast<std::int32_t>(a->length), value);
    fixed_entry->State = 1;
  } else {
    record.Change008Value(static_cast<int>(a->p), value);
    special_record_modified_ = true;
  }
  dll_change_.Text = "Position " + std::to_string(a->p) + " in " + a->fixed + " field changed";
  dll_change_.Tag = a->fixed;
}

}  // namespace quillmend::validation
