// Special forces 27 and 37: deleting a field involved, its subfields of a
// code or the last subfield of a code that reads a given text; adding a
// field to the record or subfields to a field involved.
#include "validation/orvik_class_utf8.h"

#include <string>

#include "common/ascii.h"
#include "marc/utf8_marc_record.h"
#include "validation/special/special_internal.h"

namespace quillmend::validation {
namespace {

constexpr std::int16_t kDeleteField = 1;
constexpr std::int16_t kDeleteSubfields = 2;
constexpr std::int16_t kDeleteSubfieldWithText = 3;

// Where the subfield whose delimiter stands at `at` ends: the next
// delimiter, or the end of the text.
std::size_t SubfieldEnd(std::string_view text, std::size_t at) {
  const std::size_t next = text.find(internal::kSubfieldDelimiter, at + 1);
  return next == std::string_view::npos ? text.size() : next;
}

bool IsThreeDigitTag(std::string_view tag) {
  if (tag.size() != 3) return false;
  for (const char c : tag) {
    if (!common::IsAsciiDigit(static_cast<unsigned char>(c))) return false;
  }
  return true;
}

}  // namespace

void OrvikClassUtf8::SpecialForce_00027_DeleteFieldOrSubfield() {
  const std::string_view arg = match_spec_code_;
  if (match_spec_digestion_ == 0) {
    if (internal::CharIs(arg, 4, '/')) {
      match_spec_digestion_ = arg.size() < 5 ? -1 : arg.size() < 7 ? kDeleteSubfields : kDeleteSubfieldWithText;
    } else if (arg.size() == 3) {
      match_spec_digestion_ = kDeleteField;
    } else {
      return;  // read again on the next call
    }
  }
  const std::int16_t form = match_spec_digestion_;
  if (form != kDeleteField && form != kDeleteSubfields && form != kDeleteSubfieldWithText) return;
  const std::string tag(arg.substr(0, 3));
  FieldInvolved* entry = internal::FirstInvolved(fields_involved_, tag);
  if (entry == nullptr) return;
  // The whole field goes: marked for the runner to delete.
  const auto delete_field = [&] {
    entry->State = 2;
    dll_change_.Text = tag + " field deleted";
    dll_change_.Tag = tag;
  };
  if (form == kDeleteField) {
    delete_field();
    special_record_modified_ = true;
    return;
  }
  const char code = arg[4];
  const std::string key = internal::SubfieldKey(code);
  marc::Utf8MarcRecordClass& record = RecordUnderValidation();

  if (form == kDeleteSubfields) {
    std::string text = entry->Text;
    bool found = false;
    for (std::size_t at = text.find(key); at != std::string::npos; at = text.find(key)) {
      found = true;
      text.erase(at, SubfieldEnd(text, at) - at);
    }
    if (!found) return;
    if (text.empty()) {
      delete_field();
    } else {
      CorrectEntry(*entry, text, tag, tag + "/" + code + " deleted");
    }
    special_record_modified_ = true;
    return;
  }

  // Form 3: the last subfield `code` whose text reads TEXT. A TEXT in
  // braces is compared in comparison form.
  const std::string_view wanted_text = arg.substr(6);
  const bool normalised = wanted_text.starts_with("{");
  const std::string wanted = normalised ? record.NormString(wanted_text, true, "V") : std::string(wanted_text);
  const std::string& text = entry->Text;
  if (text.size() < 2) return;
  for (std::size_t at = text.size() - 1; at-- > 0;) {
    if (text[at] != internal::kSubfieldDelimiter || text[at + 1] != code) continue;
    const std::size_t end = SubfieldEnd(text, at);
    const std::string_view subfield = std::string_view(text).substr(at + 2, end - at - 2);
    const bool match = normalised ? record.NormString(subfield, true, "V") == wanted : common::Trim(subfield) == wanted;
    if (!match) continue;
    const std::string before = text.substr(0, at);
    const std::string after = text.substr(end);
    std::string result = before + after;
    // The deleted subfield ended the field: what now ends it gets its full
    // stop, unless it already closes with punctuation.
    if (after.empty() && !before.empty() && !before.ends_with("-") && !before.ends_with(".") && !before.ends_with(")"))
      result += '.';
    if (result.empty()) {
      delete_field();
    } else {
      CorrectEntry(*entry, result, tag, tag + "/" + code + "=" + wanted + " deleted");
    }
    special_record_modified_ = true;
    return;
  }
}

void OrvikClassUtf8::SpecialForce_00037_AddFieldOrSubfield() {
  const std::string_view arg = match_spec_code_;
  if (!internal::CharIs(arg, 4, ',')) return;
  const std::string tag(arg.substr(0, 3));
  const bool control = tag.starts_with("00");
  std::string rest(arg.substr(4));
  // "|" writes the delimiter; control-field data keep it as the fill
  // character.
  if (!control) {
    for (char& c : rest) {
      if (c == internal::kFillCharacter) c = internal::kSubfieldDelimiter;
    }
  }
  marc::Utf8MarcRecordClass& record = RecordUnderValidation();
  if (!rest.empty() && rest[0] == internal::kSubfieldDelimiter) {
    // Appending needs a code after the delimiter.
    if (control || rest.size() < 2) return;
    FieldInvolved* entry = internal::FirstInvolved(fields_involved_, tag);
    if (entry == nullptr) return;
    CorrectEntry(*entry, entry->Text + rest, tag, "Subfield " + rest.substr(1, 1) + " added to " + tag + " field");
    special_record_modified_ = true;
    return;
  }
  std::string indicators;
  std::string text;
  if (internal::CharIs(rest, 3, ',')) {
    indicators = rest.substr(0, 2);
    text = rest.substr(3);
    if (text.empty() || text[0] != internal::kSubfieldDelimiter) {
      if (!control) return;
      indicators.clear();
    }
  } else {
    if (!control || rest.find(internal::kSubfieldDelimiter) != std::string::npos || rest.empty()) return;
    text = rest.substr(1);
    indicators.clear();
  }
  // The record would pass over any other tag without a word; no change may
  // be reported that did not happen.
  if (!IsThreeDigitTag(tag)) return;
  record.FldAdd(tag, indicators, text, false);
  dll_change_.Text = tag + " field added";
  dll_change_.Tag = tag;
  special_record_modified_ = true;
}

}  // namespace quillmend::validation
