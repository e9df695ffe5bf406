// Special test 17: the language a field's $l names (as a uniform title
// does) against the record's language code; every word of the $l must
// occur in the name codes.cfg gives that code.
#include "validation/orvik_class_utf8.h"

#include <string>

#include "common/ascii.h"
#include "common/ini.h"
#include "common/misc_non_utf8.h"
#include "marc/utf8_marc_record.h"
#include "validation/special/special_internal.h"

namespace quillmend::validation {

// The digestion remembers whether the argument is usable: 0 until the first call, then 1 for a tag
// of three octets or -1. Every early return leaves test_result_ as it was, so a missing field, $l
// or code gives no verdict.
void OrvikClassUtf8::SpecialTest_00017_LanguageOfWork() {
  if (match_spec_digestion_ == 0) {
    match_spec_digestion_ = match_spec_code_.size() == 3 ? 1 : -1;
  }
  if (match_spec_digestion_ != 1) return;

  marc::Utf8MarcRecordClass& record = RecordUnderValidation();
  std::string code;
  if (record.FldFindFirst("041")) {
    const std::string text = record.FldText();
    // Skips the delimiter and subfield code, so "\x1faengfre" gives "eng"; only the first code
    // counts.
    code = std::string(common::Trim(internal::Mid(text, 3))).substr(0, 3);
    if (code.size() != 3) return;
  } else {
    code = record.Get008Value(35, 3);
  }

  const FieldInvolved* entry = internal::FirstInvolved(fields_involved_, match_spec_code_);
  if (entry == nullptr) return;
  std::string language;
  if (record.ExtractSubfield(entry->Text, "l", language) == 0) return;
  // Only the first of several languages is tested: "English & French" is cut to "English".
  if (const std::size_t amp = language.find(" & "); amp != std::string::npos) language.resize(amp);
  const std::string words = record.NormString(language, true, "V");

  auto cached = language_name_cache_.find(code);
  if (cached == language_name_cache_.end()) {
    const std::string name = kept_files_.ReadIniValueForDataKey(FileIn(configuration_file_path_, "codes.cfg"),
                                                                "LanguagesByCode", code, "NONE", 80);
    // The name is stored in the same normalised form as the words, since the search below compares
    // octets; later records with this code skip the file.
    cached = language_name_cache_.emplace(code, record.NormString(name, true, "V")).first;
  }
  const std::string& name = cached->second;

  test_result_ = kMatchHolds;
  std::string rest = words;
  while (!rest.empty()) {
    std::string word;
    common::SplitAtSeparator(rest, word, " ");
    // Words may occur in any order, and empty pieces are passed over.
    if (!word.empty() && name.find(word) == std::string::npos) {
      test_result_ = kMatchFails;
      return;
    }
  }
}

}  // namespace quillmend::validation
