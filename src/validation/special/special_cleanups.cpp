// Special numbers 21 (and test 22), 23, 24, 25 and 33: clean-ups of the text
// of a field involved or of each occurrence of one of its subfields. Each
// is a test (does the text need it?) and a force (clean it up): wrapper
// characters around the text, leading characters, a first capital, wrapper
// characters of every later subfield, blanks around "--".
#include "validation/orvik_class_utf8.h"

#include <algorithm>
#include <functional>
#include <string>
#include <utility>

#include "common/ascii.h"
#include "marc/utf8_marc_record.h"
#include "validation/special/special_internal.h"

namespace quillmend::validation {
namespace {

constexpr std::int16_t kFieldForm = 1;
constexpr std::int16_t kSubfieldForm = 2;
constexpr std::int16_t kFieldSetForm = 11;
constexpr std::int16_t kSubfieldSetForm = 12;

// One text cleaned (in place); the caller keeps the answer.
using Cleaner = std::function<void(std::string&)>;

// Every subfield `code` of `text` cleaned; an emptied subfield is dropped
// unless `keep_empty`. `examined` counts the subfields met.
std::string CleanSubfields(std::string_view text, char code, bool keep_empty, const Cleaner& clean, int& examined) {
  const std::string key = internal::SubfieldKey(code);
  std::string out;
  std::string_view rest = text;
  for (std::size_t at = rest.find(key); at != std::string_view::npos; at = rest.find(key)) {
    out.append(rest.substr(0, at + 2));
    const std::size_t next = rest.find(internal::kSubfieldDelimiter, at + 2);
    std::string subfield(rest.substr(at + 2, next == std::string_view::npos ? std::string_view::npos : next - at - 2));
    rest = next == std::string_view::npos ? std::string_view() : rest.substr(next);
    ++examined;
    clean(subfield);
    if (subfield.empty() && !keep_empty) {
      out.resize(out.size() - 2);
    } else {
      out += subfield;
    }
  }
  out.append(rest);
  return out;
}

// Blanks off both ends, then: correcting, every leading `opening` and then
// every trailing `closing` removed; testing, TestResult 4 when the text
// has neither wrapper, and nothing stripped.
void StripWrapperCharacters(std::string& text, bool correct, char opening, char closing, std::int16_t& result) {
  text = std::string(common::Trim(text));
  if (!correct) {
    if ((text.empty() || text.front() != opening) && (text.empty() || text.back() != closing)) result = kMatchFails;
    return;
  }
  std::size_t from = 0;
  while (from < text.size() && text[from] == opening) ++from;
  text.erase(0, from);
  while (!text.empty() && text.back() == closing) text.pop_back();
}

// Blanks off both ends, then: correcting, leading characters of `set`
// removed; testing, TestResult 4 when any character belongs to the set.
void StripLeadCharacters(std::string& text, bool correct, std::string_view set, std::int16_t& result) {
  text = std::string(common::Trim(text));
  if (!correct) {
    if (text.find_first_of(set) != std::string::npos) result = kMatchFails;
    return;
  }
  text.erase(0, std::min(text.find_first_not_of(set), text.size()));
}

// Blanks off both ends, every leading `opening`, every trailing `closing`.
void StripSubfieldWrappers(std::string& text, char opening, char closing) {
  std::int16_t unused = kMatchNoResult;
  StripWrapperCharacters(text, true, opening, closing, unused);
}

// The field forms of 21, 23 and 24 clean the text after the first
// delimiter and code; the subfield forms each subfield `code`. Returns the
// cleaned field text; `emptied` tells the field form left nothing.
std::string CleanFieldOrSubfields(std::string_view text, bool subfield_form, char code, bool keep_empty,
                                  const Cleaner& clean, int& examined, bool& emptied) {
  emptied = false;
  if (subfield_form) return CleanSubfields(text, code, keep_empty, clean, examined);
  const std::string head(text.substr(0, std::min<std::size_t>(2, text.size())));
  std::string body(text.substr(head.size()));
  ++examined;
  clean(body);
  emptied = body.empty();
  return head + body;
}

}  // namespace

void OrvikClassUtf8::SpecialTest_00021_WrapperCharacters(bool correct) {
  const std::string_view arg = match_spec_code_;
  if (match_spec_digestion_ == 0) {
    if (arg.size() == 6 && arg[3] == ',') {
      match_spec_digestion_ = kFieldForm;
    } else if (arg.size() == 8 && arg[3] == '/' && arg[5] == ',') {
      match_spec_digestion_ = kSubfieldForm;
    } else {
      match_spec_digestion_ = -1;
    }
  }
  const std::int16_t form = match_spec_digestion_;
  if (form != kFieldForm && form != kSubfieldForm) return;
  const std::string tag(arg.substr(0, 3));
  const bool subfield_form = form == kSubfieldForm;
  const char code = subfield_form ? arg[4] : 0;
  const char opening = arg[arg.size() - 2];
  const char closing = arg[arg.size() - 1];
  FieldInvolved* entry = internal::FirstInvolved(fields_involved_, tag);
  if (entry == nullptr) return;

  std::int16_t answer = kMatchNoResult;
  int examined = 0;
  bool emptied = false;
  const std::string cleaned = CleanFieldOrSubfields(
      entry->Text, subfield_form, code, false,
      [&](std::string& t) { StripWrapperCharacters(t, correct, opening, closing, answer); }, examined, emptied);
  if (emptied) {
    // Nothing left of the field: the force deletes it. A test only answers.
    if (correct) {
      entry->State = 2;
    } else {
      test_result_ = kMatchFails;
    }
    return;
  }
  if (!correct) {
    test_result_ = answer == kMatchFails ? kMatchFails : examined > 0 ? kMatchHolds : kMatchNoResult;
    return;
  }
  if (cleaned == entry->Text) return;
  CorrectEntry(*entry, cleaned, tag,
               subfield_form ? "Wrapper characters removed from " + tag + "/" + internal::SubfieldKey(code)
                             : "Wrapper characters removed from " + tag + " field");
}

void OrvikClassUtf8::SpecialTest_00023_LeadCharacters(bool correct) {
  const std::string_view arg = match_spec_code_;
  if (match_spec_digestion_ == 0) {
    std::int16_t form = -1;
    if (arg.size() >= 5 && arg[3] == ',') {
      form = kFieldForm;
    } else if (arg.size() >= 7 && arg[3] == '/' && arg[5] == ',') {
      form = kSubfieldForm;
    }
    if (form > 0 && arg.substr(form == kFieldForm ? 4 : 6).starts_with("{")) form += 10;
    match_spec_digestion_ = form;
  }
  const std::int16_t form = match_spec_digestion_;
  if (form != kFieldForm && form != kSubfieldForm && form != kFieldSetForm && form != kSubfieldSetForm) return;
  const std::string tag(arg.substr(0, 3));
  const bool subfield_form = form == kSubfieldForm || form == kSubfieldSetForm;
  const bool set_form = form == kFieldSetForm || form == kSubfieldSetForm;
  const char code = subfield_form ? arg[4] : 0;
  const std::string_view lead = arg.substr(subfield_form ? 6 : 4);
  FieldInvolved* entry = internal::FirstInvolved(fields_involved_, tag);
  if (entry == nullptr) return;

  std::int16_t answer = kMatchNoResult;
  int examined = 0;
  bool emptied = false;
  const Cleaner clean = [&](std::string& t) {
    if (set_form) {
      StripLeadCharacters(t, correct, lead, answer);
    } else if (t.starts_with(lead)) {
      // The literal form strips in the test as well; it gives no answer.
      t = std::string(common::Trim(std::string_view(t).substr(lead.size())));
    }
  };
  const std::string cleaned = CleanFieldOrSubfields(entry->Text, subfield_form, code, false, clean, examined, emptied);
  if (!correct) {
    // A character of the set in a text is what a rule asks about.
    if (answer == kMatchFails) test_result_ = kMatchHolds;
    return;
  }
  if (emptied) {
    entry->State = 2;
    return;
  }
  if (cleaned == entry->Text) return;
  CorrectEntry(*entry, cleaned, tag,
               subfield_form ? "Lead characters removed from " + tag + "/" + internal::SubfieldKey(code)
                             : "Lead characters removed from " + tag);
}

void OrvikClassUtf8::SpecialTest_00024_FirstLetterCapital(bool correct) {
  const std::string_view arg = match_spec_code_;
  if (match_spec_digestion_ == 0) {
    match_spec_digestion_ = arg.size() == 3                     ? kFieldForm
                            : arg.size() == 5 && arg[3] == '/' ? kSubfieldForm
                                                                : -1;
  }
  const std::int16_t form = match_spec_digestion_;
  if (form != kFieldForm && form != kSubfieldForm) return;
  const std::string tag(arg.substr(0, 3));
  const bool subfield_form = form == kSubfieldForm;
  const char code = subfield_form ? arg[4] : 0;
  FieldInvolved* entry = internal::FirstInvolved(fields_involved_, tag);
  if (entry == nullptr) return;

  marc::Utf8MarcRecordClass& record = RecordUnderValidation();
  bool lower = false;
  int examined = 0;
  bool emptied = false;
  const std::string cleaned = CleanFieldOrSubfields(
      entry->Text, subfield_form, code, true,
      [&](std::string& t) {
        std::string upper = record.UCaseFirstWord(t, false);
        if (upper == t) return;
        lower = true;
        if (correct) t = std::move(upper);
      },
      examined, emptied);
  if (!correct) {
    if (lower) test_result_ = kMatchFails;
    return;
  }
  if (cleaned == entry->Text) return;
  CorrectEntry(*entry, cleaned, tag,
               subfield_form ? "Characters removed from " + tag + "/" + internal::SubfieldKey(code)
                             : "Characters removed from " + tag + " field");
}

void OrvikClassUtf8::SpecialTest_00025_SubfieldWrapperCharacters(bool correct) {
  const std::string_view arg = match_spec_code_;
  if (match_spec_digestion_ == 0) match_spec_digestion_ = arg.size() == 6 && arg[3] == ',' ? kFieldForm : -1;
  if (match_spec_digestion_ != kFieldForm) return;
  const std::string tag(arg.substr(0, 3));
  const char opening = arg[4];
  const char closing = arg[5];
  FieldInvolved* entry = internal::FirstInvolved(fields_involved_, tag);
  if (entry == nullptr) return;
  const std::string_view text = entry->Text;
  const std::string_view head = text.substr(0, std::min<std::size_t>(2, text.size()));
  std::string_view rest = text.substr(head.size());
  std::size_t next = rest.find(internal::kSubfieldDelimiter);
  if (next == std::string_view::npos) return;  // a single subfield
  std::string out(head);
  out += rest.substr(0, next);
  rest = rest.substr(next);
  while (!rest.empty()) {
    // rest begins with a delimiter; its code is the octet after it.
    const std::string_view key = rest.substr(0, std::min<std::size_t>(2, rest.size()));
    next = rest.find(internal::kSubfieldDelimiter, 1);
    std::string subfield(rest.substr(key.size(), next == std::string_view::npos ? std::string_view::npos
                                                                               : next - key.size()));
    rest = next == std::string_view::npos ? std::string_view() : rest.substr(next);
    StripSubfieldWrappers(subfield, opening, closing);
    if (subfield.empty()) continue;
    out.append(key);
    out += subfield;
  }
  if (out == text) {
    if (!correct) test_result_ = kMatchHolds;
    return;
  }
  if (!correct) {
    test_result_ = kMatchFails;
    return;
  }
  CorrectEntry(*entry, out, tag, "Wrapper characters removed from " + tag + " field");
}

void OrvikClassUtf8::SpecialTest_00033_SpacesAroundDashes(bool correct) {
  const std::string_view arg = match_spec_code_;
  if (match_spec_digestion_ == 0) match_spec_digestion_ = arg.size() == 3 ? kFieldForm : -1;
  if (match_spec_digestion_ != kFieldForm) return;
  const std::string tag(arg);
  FieldInvolved* entry = internal::FirstInvolved(fields_involved_, tag);
  if (entry == nullptr) return;
  std::string text = entry->Text;
  // From the end, so that a blank put in leaves earlier positions as they
  // were; n is the 1-based position of the last pair that can be.
  const std::size_t n = text.empty() ? 0 : text.size() - 1;
  for (std::size_t position = n; position >= 1; --position) {
    const std::size_t at = position - 1;
    if (text.compare(at, 2, "--") != 0) continue;
    if (position < n && at + 2 < text.size() && text[at + 2] != ' ') text.insert(at + 2, 1, ' ');
    if (position > 1 && text[at - 1] != ' ') text.insert(at, 1, ' ');
  }
  if (text == entry->Text) {
    if (!correct) test_result_ = kMatchHolds;
    return;
  }
  if (!correct) {
    test_result_ = kMatchFails;
    return;
  }
  // The words are those reports have always carried, though blanks go in.
  CorrectEntry(*entry, text, tag, "Spaces around hyphens removed in " + tag + " field");
}

}  // namespace quillmend::validation
