// Special number 10: the standard numbers and coded dates of one subfield
// code of a field involved. As a test it answers whether every value is
// good, leaving the checker's own message or the first faulty value for
// the rule's "%%"; as a force it rewrites values into their normal form,
// moves unusable numbers into the subfield for invalid ones, or moves a
// valid number out of it. The checker itself is standard_numbers.cpp's.
#include "validation/orvik_class_utf8.h"

#include <optional>
#include <string>

#include "common/ini.h"
#include "marc/utf8_marc_record.h"
#include "validation/special/special_internal.h"
#include "validation/special/standard_numbers.h"

namespace quillmend::validation {
namespace {

// The forms of the argument, as the digestion keeps them; a check-as tag
// adds kCheckAs.
constexpr std::int16_t kSingle = 1;     // TTT/c
constexpr std::int16_t kPair = 2;       // TTT/c,TTT/d
constexpr std::int16_t kSingleLc = 11;  // TTT/c;LC
constexpr std::int16_t kPairLc = 12;    // TTT/c,TTT/d;LC
constexpr std::int16_t kCheckAs = 64;   // ...;NNN
constexpr std::int16_t kUnusable = -1;

bool AllDigits(std::string_view s) {
  for (const char c : s) {
    if (c < '0' || c > '9') return false;
  }
  return !s.empty();
}

bool IsPair(std::string_view arg) {
  return arg.size() == 11 && arg[5] == ',' && arg[9] == '/' && arg.substr(0, 3) == arg.substr(6, 3) &&
         arg[4] != arg[10];
}

// The form of a first call's argument (its check-as suffix already taken
// off); 0 when it is to be read again at the next call.
std::int16_t FormOf(std::string_view arg) {
  if (arg.size() < 5 || arg[3] != '/') return kUnusable;
  switch (arg.size()) {
    case 5: return kSingle;
    case 8: return arg.ends_with(";LC") ? kSingleLc : 0;
    case 11: return IsPair(arg) ? kPair : kUnusable;
    case 14: return arg.ends_with(";LC") && IsPair(arg.substr(0, 11)) ? kPairLc : kUnusable;
    default: return kUnusable;
  }
}

}  // namespace

std::string OrvikClassUtf8::LccnPrefixEntry(const std::string& key) {
  if (const auto it = lccn_prefix_cache_.find(key); it != lccn_prefix_cache_.end()) return it->second;
  std::string entry = kept_files_.ReadIniValueForDataKey(FileIn(configuration_file_path_, "codes.cfg"),
                                                         "LccnPrefix", key, "NONE", 300);
  lccn_prefix_cache_.emplace(key, entry);
  return entry;
}

void OrvikClassUtf8::SpecialTest_00010_CheckStandardNumber(std::string_view tag, std::string_view indicators,
                                                          std::string_view code, std::string& value,
                                                          std::int16_t& result, std::string& prefix,
                                                          std::string& message, bool lc_rules,
                                                          std::string_view check_as_tag) {
  StandardNumberField field;
  field.tag = tag;
  field.indicators = indicators;
  field.code = code.empty() ? ' ' : code.back();
  field.lc_rules = lc_rules;
  field.check_as_tag = check_as_tag;
  StandardNumberHost host{RecordUnderValidation(), [this](const std::string& key) -> std::optional<std::string> {
                            return LccnPrefixEntry(key);
                          }};
  result = CheckStandardNumber(field, host, value, prefix, message);
}

void OrvikClassUtf8::SpecialTest_00010_StandardNumbers(bool correct) {
  std::string arg = match_spec_code_;
  std::int16_t digestion = match_spec_digestion_;
  std::int16_t add = 0;
  std::string check_as;
  if (digestion >= kCheckAs && arg.size() >= 4) {
    check_as = arg.substr(arg.size() - 3);
    arg.resize(arg.size() - 4);
    digestion = static_cast<std::int16_t>(digestion - kCheckAs);
    add = kCheckAs;
  }
  std::int16_t form = 0;
  if (digestion == 0) {
    if (arg.size() > 5 && arg[arg.size() - 4] == ';') {
      check_as = arg.substr(arg.size() - 3);
      if (!AllDigits(check_as)) {
        match_spec_digestion_ = kUnusable;
        return;
      }
      arg.resize(arg.size() - 4);
      add = kCheckAs;
    }
    form = FormOf(arg);
    if (form == 0) {
      // Read again at the next call.
      match_spec_digestion_ = add;
      return;
    }
  } else if (digestion == kSingle || digestion == kSingleLc || digestion == kPair || digestion == kPairLc) {
    form = digestion;
  } else {
    form = kUnusable;
  }
  if (form == kUnusable) {
    match_spec_digestion_ = kUnusable;
    return;
  }
  match_spec_digestion_ = static_cast<std::int16_t>(form + add);

  const bool lc = form == kSingleLc || form == kPairLc;
  const bool pair = form == kPair || form == kPairLc;
  const std::string tag = arg.substr(0, 3);
  const char c = arg[4];
  const char d = pair ? arg[10] : '\0';
  if (check_as.empty()) check_as = tag;

  FieldInvolved* entry = internal::FirstInvolved(fields_involved_, tag);
  if (entry == nullptr) return;

  const std::string marker_c = internal::SubfieldKey(c);
  const std::string marker_d = pair ? internal::SubfieldKey(d) : std::string();
  const auto changed_by = [&](std::string text) {
    dll_change_.Text = std::move(text);
    dll_change_.Tag = tag;
    dll_error_.Tag = tag;
  };
  std::string rest = entry->Text;
  std::string rebuilt;
  bool changed = false;
  for (;;) {
    const std::size_t at = rest.find(marker_c);
    if (at == std::string::npos) {
      rebuilt += rest;
      break;
    }
    rebuilt.append(rest, 0, at);
    const std::size_t next = rest.find(internal::kSubfieldDelimiter, at + 2);
    const std::string value = rest.substr(at + 2, next == std::string::npos ? std::string::npos : next - at - 2);
    rest = next == std::string::npos ? std::string() : rest.substr(next);

    std::string new_value = value;
    std::int16_t result = 0;
    std::string prefix;
    std::string message;
    SpecialTest_00010_CheckStandardNumber(tag, entry->Ind, marker_c, new_value, result, prefix, message, lc,
                                          check_as);
    if (!correct) {
      if (!message.empty()) {
        if (c != 'z' || lc) {
          dll_error_.Text = message;
          dll_error_.SeverityCode1 = 5;
          dll_error_.SeverityCode2 = 5;
          dll_error_.Tag = tag;
          test_result_ = kMatchNoResult;
          break;
        }
        // Messages about numbers where invalid ones belong are not given;
        // only a valid one that is to move to $a is a fault.
        if (!(d == 'a' && result == kNumberBelongsInA)) result = kNumberAcceptable;
      }
      if (result == kNumberAcceptable) {
        rebuilt += marker_c + new_value;
        if (test_result_ == kMatchNoResult) test_result_ = kMatchHolds;
        continue;
      }
      extra_error_info_.push_back(value);
      test_result_ = kMatchFails;
      break;
    }

    if (result == kNumberAcceptable) {
      rebuilt += marker_c + new_value;
    } else if (result == kNumberUnusable) {
      if (form == kPair && (d == 'y' || d == 'z')) {
        rebuilt += marker_d + new_value;
        changed = true;
        changed_by(tag + " subfield $" + c + " (" + value + ") moved to $" + d);
      } else {
        rebuilt += marker_c + value;
        const bool silent = form == kPair || ((tag == "010" || tag == "020" || tag == "022") && (c == 'y' || c == 'z'));
        if (!silent) {
          dll_error_.Text = tag + " subfield $" + c + " (" + value + ") not properly formatted";
          dll_error_.Tag = tag;
        }
      }
    } else if (result == kNumberRewritten) {
      rebuilt += marker_c + new_value;
      changed = true;
      changed_by(tag + " subfield $" + c + " cleaned up (original:" + value + ": modified:" + new_value + ":)");
      test_result_ = kMatchNoResult;
    } else if (pair) {
      rebuilt += marker_d + new_value;
      changed = true;
      changed_by(tag + " subfield $" + c + " moved to $" + d);
      test_result_ = kMatchNoResult;
    } else {
      // A valid number with nowhere to go: it and the rest stay.
      rebuilt += marker_c + value + rest;
      extra_error_info_.push_back(value);
      test_result_ = kMatchFails;
      break;
    }
  }
  if (changed) {
    entry->Text = rebuilt;
    entry->State = 1;
    special_record_modified_ = true;
  }
}

}  // namespace quillmend::validation
