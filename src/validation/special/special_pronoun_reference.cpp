// Special number 32: 400, 410 and 411 name-title references whose name is a
// possessive pronoun (HIS, HER, ITS, THEIR) standing for the record's 1XX.
// Such a reference must carry second indicator "1", any other must not; the
// force writes the 1XX heading in place of the pronoun and sets the second
// indicator to "0".
#include "validation/orvik_class_utf8.h"

#include <string>

#include "common/ascii.h"
#include "marc/utf8_marc_record.h"
#include "validation/special/special_internal.h"

namespace quillmend::validation {
namespace {

// The comparison is exact and upper-case, so the caller must pass a form already run through
// NormString; a raw "His" would not match.
bool IsPronoun(std::string_view form) {
  return form == "HIS" || form == "HER" || form == "ITS" || form == "THEIR";
}

}  // namespace

// Clears all three outputs first, so an empty text afterwards tells CheckReference1XX that no 1XX
// was found.
void OrvikClassUtf8::LoadFirst1XX(std::string& tag, std::string& indicators, std::string& text) {
  tag.clear();
  indicators.clear();
  text.clear();
  marc::Utf8MarcRecordClass& record = RecordUnderValidation();
  if (record.FldFindFirst("1")) record.FldLoadInfo(tag, indicators, text);
}

// Returns true when it has filled in dll_error_ and the caller must stop, false when the 1XX can
// stand in for the pronoun. Only the last two digits are compared: 410 against 100 gives "10" and
// "00", a mismatch. The min keeps substr from throwing on an empty tag1.
bool OrvikClassUtf8::CheckReference1XX(std::string_view text1, std::string_view tag, std::string_view tag1) {
  std::string message;
  if (text1.empty()) {
    message = "Need 1XX for " + std::string(tag) + "; no 1XX present";
  } else if (tag.substr(1) != tag1.substr(std::min<std::size_t>(1, tag1.size()))) {
    // 400 goes with 100, 410 with 110, 411 with 111.
    message = "Tag " + std::string(tag) + " does not match tag " + std::string(tag1);
  } else {
    return false;
  }
  dll_error_.Text = message;
  dll_error_.Tag = std::string(tag);
  dll_error_.SeverityCode1 = 5;
  dll_error_.SeverityCode2 = 9;
  return true;
}

void OrvikClassUtf8::SpecialForce_00032_PronounReference(bool correct) {
  const std::string tag = match_spec_code_;
  if (tag != "400" && tag != "410" && tag != "411") return;
  FieldInvolved* entry = internal::FirstInvolved(fields_involved_, tag);
  if (entry == nullptr) return;
  const std::string_view whole = entry->Text;
  // Skips the delimiter and code that open the field, leaving the name up to $t.
  const std::string_view name_and_title = whole.substr(std::min<std::size_t>(2, whole.size()));
  const std::size_t t = name_and_title.find(internal::SubfieldKey('t'));
  if (t == std::string_view::npos) return;
  const std::string title(name_and_title.substr(t));
  const std::string_view name = common::Trim(name_and_title.substr(0, t));
  // Remembers a bracket that opens in the name but does not close there, since replacing the name
  // would lose its opening half.
  char bracket = 0;
  if (name.starts_with("[") && name.find(']') == std::string_view::npos) {
    bracket = '[';
  } else if (name.starts_with("(") && name.find(')') == std::string_view::npos) {
    bracket = '(';
  }
  marc::Utf8MarcRecordClass& record = RecordUnderValidation();
  const bool second_is_1 = internal::CharIs(entry->Ind, 2, '1');

  // An ordinary name needs no 1XX, so only a stray '1' is reported, in test and force alike, and
  // the field is left unchanged.
  if (!IsPronoun(record.NormString(name, true, "V"))) {
    if (second_is_1) {
      dll_error_.Text = "Second indicator of " + tag + " improperly '1'";
      dll_error_.Tag = tag;
      dll_error_.SeverityCode1 = 5;
      dll_error_.SeverityCode2 = 9;
    }
    return;
  }
  std::string tag1;
  std::string indicators1;
  std::string text1;
  LoadFirst1XX(tag1, indicators1, text1);
  if (CheckReference1XX(text1, tag, tag1)) return;
  if (!correct) {
    if (!second_is_1) {
      dll_error_.Text = "Indicator 2 of " + tag + " should be '1'";
      dll_error_.Tag = tag;
      dll_error_.SeverityCode1 = 5;
      dll_error_.SeverityCode2 = 9;
    }
    return;
  }
  std::string heading = text1;
  std::string closing = title;
  if (bracket == '[') {
    heading = record.SafeStuff(heading, 3, 0, "[");
  } else if (bracket == '(') {
    // For "(His $tPoems)" the final ")" is dropped and no "(" is written; without a final ")" the
    // opening one goes back in after the heading's first subfield code.
    if (closing.ends_with(")")) {
      closing.pop_back();
    } else {
      heading = record.SafeStuff(heading, 3, 0, "(");
    }
  }
  // Keeps the first indicator, or a blank if there is none: "11" becomes "10".
  entry->Ind = (entry->Ind.empty() ? std::string(" ") : entry->Ind.substr(0, 1)) + "0";
  CorrectEntry(*entry, heading + closing, tag, tag + " field changed");
}

// Runs the force without correction and reads the outcome from dll_error_.Text, which must
// therefore be empty on entry.
void OrvikClassUtf8::SpecialTest_00032_PronounReference() {
  SpecialForce_00032_PronounReference(false);
  test_result_ = dll_error_.Text.empty() ? kMatchHolds : kMatchFails;
}

}  // namespace quillmend::validation
