// Coded subfields: a subfield's text against the places codes.cfg
// [CodesForCodedSubfields] lists for it ("B650/2", a "^" after the entry
// for an obsolete code). Every answer of the file, "NONE" for a missing
// key, is cached for the object's life, so a code met in many records is
// read once. Control subfields ($w of authority records, $7 of linking
// fields and 533) go to their own test first.
#include "validation/orvik_class_utf8.h"

#include <string>

#include "common/ini.h"
#include "marc/utf8_marc_record.h"
#include "validation/setup/validator_internal.h"

namespace quillmend::validation {

std::optional<std::string> OrvikClassUtf8::CodedValueEntries(const std::string& key, bool read, int size) {
  if (const auto hit = coded_value_cache_.find(key); hit != coded_value_cache_.end()) return hit->second;
  if (!read) return std::nullopt;
  // The key comes from the record: read literally or not at all.
  std::string entries = kept_files_.ReadIniValueForDataKey(FileIn(configuration_file_path_, "codes.cfg"),
                                                           "CodesForCodedSubfields", key, "NONE", size);
  coded_value_cache_.emplace(key, entries);
  return entries;
}

std::int16_t OrvikClassUtf8::ValidateMarcVariableFieldCodedSubfield(std::string_view tag_view, std::string_view code_view,
                                                                    std::string_view data, std::string_view text) {
  const std::string tag(tag_view);
  const std::string code(code_view);
  std::string value(data);
  bool relator_punctuation = false;
  std::int16_t result = 0;

  if (code == "e" || code == "j") {
    if (record_kind_ == "B") {
      // Relator terms are coded only in RDA records, where a comma may
      // follow them.
      if (!record_is_rda_) return 0;
      relator_punctuation = true;
    }
  } else if (code == "i") {
    if (!value.empty() && value.back() == ':') value = internal::Trimmed(std::string_view(value).substr(0, value.size() - 1));
  } else if (code == "w") {
    if (record_kind_ == "A") {
      const bool faulty = ValidateMarcVariableFieldControlSubfield(tag, code, value, text);
      if (!TestAuthorityWAlsoAsCodedSubfield() || faulty) return 0;
    }
  } else if (code == "7") {
    if (record_kind_ == "B" &&
        (tag == "533" || tag.starts_with("76") || tag.starts_with("77") || tag.starts_with("78"))) {
      ValidateMarcVariableFieldControlSubfield(tag, code, value, text);
      return 0;
    }
  }

  value = RecordUnderValidation().ReplaceCharacters(value, " ", "_", false);
  std::string shown = value;
  std::string entries;
  if (const auto cached = CodedValueEntries(value, false)) {
    entries = *cached;
  } else if (value.size() > 1 && (value.back() == '.' || (value.back() == ',' && relator_punctuation))) {
    shown = value.substr(0, value.size() - 1);
    if (const auto shorter = CodedValueEntries(shown, false)) {
      value = shown;
      entries = *shorter;
      if (entries != "NONE" && !relator_punctuation) result = 1;
    } else {
      entries = *CodedValueEntries(shown, true);
      if (entries != "NONE") {
        value = shown;
        if (!relator_punctuation) result = 1;
      } else {
        // The value with its stop is never read from the file.
        coded_value_cache_.emplace(value, "NONE");
      }
    }
  } else {
    entries = *CodedValueEntries(value, true);
  }

  const std::string place = record_kind_ + tag + "/" + code;
  const std::size_t found = entries.find(place);
  if (found != std::string::npos) {
    const std::size_t after = found + place.size();
    if (after < entries.size() && entries[after] == '^') {
      ReportBuiltInError(21, tag, 0, 0, "Obsolete code (" + shown + ") in subfield $" + code + " of " + tag + " field");
    }
  } else if (!(nuc_code_.starts_with("ZR") && tag == "644" && code == "a" &&
               (data.starts_with("f (") || data.starts_with("p (")))) {
    const bool authority_w = record_kind_ == "A" && code == "w";
    ReportBuiltInError(17, tag, 0, 0,
                       "Code (" + shown + ") in subfield $" + code + " of " + tag +
                           (authority_w ? " field not valid" : " field not defined"));
  }
  return result;
}

}  // namespace quillmend::validation
