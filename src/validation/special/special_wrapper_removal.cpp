// Special number 13: an opening character at the start and a closing one at
// the end of a field (brackets or quotes around a whole heading) or of one
// of its subfields. The test finds them, in the fields involved first and
// then in the record; the force removes them, from the field involved or
// else from every field of the tag in the record.
#include "validation/orvik_class_utf8.h"

#include <string>

#include "common/ascii.h"
#include "marc/utf8_marc_record.h"
#include "validation/special/special_internal.h"

namespace quillmend::validation {
namespace {

constexpr std::int16_t kField = 1;
constexpr std::int16_t kFieldRecordOnly = 2;
constexpr std::int16_t kSubfield = 11;
constexpr std::int16_t kSubfieldRecordOnly = 12;

bool IsSubfieldForm(std::int16_t form) { return form == kSubfield || form == kSubfieldRecordOnly; }

// A field whose first subfield's text begins with the opening character
// and whose text ends with the closing one.
bool IsCandidate(std::string_view text, char opening, char closing) {
  return internal::CharIs(text, 3, opening) && !text.empty() && text.back() == closing;
}

// The text after the first delimiter and code, trimmed, without leading
// opening and trailing closing characters; the delimiter and code stay.
void RemoveFieldWrapperCharacters(std::string& text, char opening, char closing) {
  const std::string head = text.substr(0, std::min<std::size_t>(2, text.size()));
  std::string body(common::Trim(std::string_view(text).substr(head.size())));
  std::size_t from = 0;
  while (from < body.size() && body[from] == opening) ++from;
  body.erase(0, from);
  while (!body.empty() && body.back() == closing) body.pop_back();
  text = head + body;
}

// The last subfield of `key` (delimiter and code) trimmed and unwrapped; a
// subfield left empty goes with its delimiter and code.
void RemoveSubfieldWrapperCharacters(std::string& text, std::string_view key, char opening, char closing) {
  const std::size_t at = text.rfind(key);
  if (at == std::string::npos) return;
  const std::size_t data = at + key.size();
  const std::size_t next = text.find(internal::kSubfieldDelimiter, data);
  const std::size_t end = next == std::string::npos ? text.size() : next;
  std::string subfield = text.substr(data, end - data);
  const auto trim = [&] { subfield = std::string(common::Trim(subfield)); };
  trim();
  while (!subfield.empty() && subfield.front() == opening) {
    subfield.erase(0, 1);
    trim();
  }
  while (!subfield.empty() && subfield.back() == closing) {
    subfield.pop_back();
    trim();
  }
  const std::string after = text.substr(end);
  text = subfield.empty() ? text.substr(0, at) + after : text.substr(0, data) + subfield + after;
}

// The text cleaned by the form; false when the form leaves it as it was
// (a whole field is cleaned only when it is a candidate).
bool Cleaned(std::string& text, std::int16_t form, char code, char opening, char closing) {
  const std::string before = text;
  if (IsSubfieldForm(form)) {
    RemoveSubfieldWrapperCharacters(text, internal::SubfieldKey(code), opening, closing);
  } else if (IsCandidate(text, opening, closing)) {
    RemoveFieldWrapperCharacters(text, opening, closing);
  }
  return text != before;
}

}  // namespace

bool OrvikClassUtf8::ReadWrapperArgument(WrapperArgument& out, bool strict) {
  const std::string& arg = match_spec_code_;
  if (match_spec_digestion_ == 0) {
    std::string rest = arg;
    std::int16_t form = 0;
    if (internal::CharIs(arg, 4, '/')) {
      if (strict && arg.size() < 5) {
        match_spec_digestion_ = -1;
        return false;
      }
      rest.erase(3, 2);
      form = 10;
    }
    if (rest.size() == 6 && rest[3] == ',') {
      form += 1;
    } else if (rest.size() == 8 && rest[3] == ',' && rest.substr(6) == ",Y") {
      form += 2;
    } else {
      match_spec_digestion_ = -1;
      return false;
    }
    // Control fields hold no subfields to unwrap: a tag must read 10 or more.
    if (internal::ArgumentNumber(std::string_view(rest).substr(0, 3)) < 10) {
      match_spec_digestion_ = -1;
      return false;
    }
    match_spec_digestion_ = form;
  }
  const std::int16_t form = match_spec_digestion_;
  if (form != kField && form != kFieldRecordOnly && form != kSubfield && form != kSubfieldRecordOnly) return false;
  out.tag = arg.substr(0, 3);
  const std::size_t wrappers = IsSubfieldForm(form) ? 6 : 4;
  if (arg.size() < wrappers + 2) return false;
  out.code = IsSubfieldForm(form) ? arg[4] : 0;
  out.opening = arg[wrappers];
  out.closing = arg[wrappers + 1];
  return true;
}

void OrvikClassUtf8::SpecialTest_00013_WrapperRemoval(bool correct) {
  WrapperArgument a;
  if (!ReadWrapperArgument(a, true)) return;
  const std::int16_t form = match_spec_digestion_;
  const bool subfield_form = IsSubfieldForm(form);
  const std::string change_text = subfield_form ? "Wrapper characters removed from " + a.tag + "/" + a.code
                                                : "Wrapper characters removed from " + a.tag + " field";
  bool met = false;
  if (form == kField || form == kSubfield) {
    for (FieldInvolved& e : fields_involved_) {
      if (e.Tag != a.tag) continue;
      met = true;
      std::string text = e.Text;
      if (!Cleaned(text, form, a.code, a.opening, a.closing)) continue;
      if (!correct) {
        test_result_ = kMatchHolds;
        return;
      }
      CorrectEntry(e, text, a.tag, change_text);
      test_result_ = kMatchFails;
      return;
    }
  }
  marc::Utf8MarcRecordClass& record = RecordUnderValidation();
  for (bool found = record.FldFindFirst(a.tag); found; found = record.FldFindNext()) {
    met = true;
    std::string text = record.FldText();
    if (!Cleaned(text, form, a.code, a.opening, a.closing)) continue;
    if (!correct) {
      test_result_ = kMatchHolds;
      return;
    }
    dll_change_.Text = change_text;
    dll_change_.Tag = a.tag;
    record.FldText(text);
    special_record_modified_ = true;
  }
  if (form == kField || form == kSubfield) {
    test_result_ = met ? kMatchFails : kMatchNoResult;
  } else {
    test_result_ = met ? kMatchHolds : kMatchFails;
  }
}

void OrvikClassUtf8::FindWrapperCharacters() {
  test_result_ = kMatchNoResult;
  WrapperArgument a;
  if (!ReadWrapperArgument(a, false)) return;
  const std::int16_t form = match_spec_digestion_;
  marc::Utf8MarcRecordClass& record = RecordUnderValidation();
  const int current = record.FldPointer();
  const auto answer = [&](std::int16_t result) {
    test_result_ = result;
    record.FldPointer(current);
  };
  const std::string key = internal::SubfieldKey(a.code);
  if (form == kField || form == kSubfield) {
    for (const FieldInvolved& e : fields_involved_) {
      if (e.Tag != a.tag) continue;
      if (form == kField && IsCandidate(e.Text, a.opening, a.closing)) return answer(kMatchHolds);
      if (form == kSubfield) {
        const std::size_t at = e.Text.find(key);
        if (at != std::string::npos && internal::CharIs(e.Text, at + 3, a.opening) && e.Text.back() == a.closing)
          return answer(kMatchHolds);
      }
    }
  }
  bool met = false;
  for (bool found = record.FldFindFirst(a.tag); found; found = record.FldFindNext()) {
    if (!IsSubfieldForm(form)) {
      met = true;
      if (IsCandidate(record.FldText(), a.opening, a.closing)) return answer(kMatchHolds);
      continue;
    }
    if (!record.SfdMoveTop() || !record.SfdFindNext(std::string(1, a.code))) continue;
    met = true;
    const std::string subfield = record.SfdText();
    if (!subfield.empty() && subfield.front() == a.opening && subfield.back() == a.closing) return answer(kMatchHolds);
  }
  answer(form == kField || form == kSubfield ? (met ? kMatchFails : kMatchNoResult) : kMatchFails);
}

}  // namespace quillmend::validation
