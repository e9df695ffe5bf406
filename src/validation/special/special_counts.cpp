// Special tests 14 and 15: counts. Test 14 counts the fields of a tag
// pattern, the subfields of listed codes (in a field involved or in the
// whole record) or the fields with an indicator value, and compares the
// count with a number; test 15 asks whether two tags occur equally often.
#include "validation/orvik_class_utf8.h"

#include <algorithm>
#include <string>

#include "common/ascii.h"
#include "marc/utf8_marc_record.h"
#include "validation/special/special_internal.h"

namespace quillmend::validation {
namespace {

constexpr internal::OperatorOrder kOperators = {"=", "<", "<=", ">", ">=", "<>"};

// Digestion bases of test 14's forms; the operator's number 0 to 5 is
// added to the base.
constexpr std::int16_t kFieldForm = 1;
constexpr std::int16_t kSubfieldForm = 11;
constexpr std::int16_t kIndicatorForm = 21;

bool FirstThreeAreDigits(std::string_view what) {
  if (what.size() < 3) return false;
  for (std::size_t i = 0; i < 3; ++i) {
    if (!common::IsAsciiDigit(static_cast<unsigned char>(what[i]))) return false;
  }
  return true;
}

// The form base of WHAT, 0 when it fits none.
std::int16_t FormOf(std::string_view what) {
  const bool slash = internal::CharIs(what, 4, '/');
  switch (what.size()) {
    case 3: return kFieldForm;
    case 5:
      if (slash) return kSubfieldForm;
      break;
    case 6:
      if (slash && what.back() == '*') return kSubfieldForm;
      break;
    case 7:
      if (slash && FirstThreeAreDigits(what)) return kSubfieldForm;
      if (internal::CharIs(what, 4, ':') && (what[4] == '1' || what[4] == '2') && internal::CharIs(what, 6, '='))
        return kIndicatorForm;
      return 0;
    default: break;
  }
  return slash && FirstThreeAreDigits(what) ? kSubfieldForm : 0;
}

// The tag pattern as the record's tag comparison takes it: "6XX" is "6",
// "24X" is "24", so that it matches every tag beginning with the rest.
std::string ShortenedPattern(std::string_view tag) {
  std::string pattern = common::AsciiUpper(tag);
  if (pattern.ends_with("XX")) {
    pattern.resize(1);
  } else if (pattern.ends_with("X")) {
    pattern.resize(std::min<std::size_t>(2, pattern.size()));
  }
  return pattern;
}

}  // namespace

void OrvikClassUtf8::SpecialTest_00014_CountCompare() {
  const std::string_view arg = match_spec_code_;
  if (match_spec_digestion_ == 0) {
    const std::size_t comma = arg.find(',');
    const std::int16_t base = comma == std::string_view::npos ? 0 : FormOf(arg.substr(0, comma));
    const std::size_t second = base == 0 ? std::string_view::npos : arg.find(',', comma + 1);
    const int op = second == std::string_view::npos
                       ? 0
                       : internal::OperatorNumber(arg.substr(comma + 1, second - comma - 1), kOperators);
    match_spec_digestion_ = static_cast<std::int16_t>(op == 0 ? -1 : base + op - 1);
    if (op == 0) return;
  }
  const std::int16_t digestion = match_spec_digestion_;
  std::int16_t base = 0;
  if (digestion >= 1 && digestion <= 9) {
    base = kFieldForm;
  } else if (digestion >= 10 && digestion <= 19) {
    base = kSubfieldForm;
  } else if (digestion >= 20 && digestion <= 29) {
    base = kIndicatorForm;
  } else {
    return;
  }
  const int op = digestion - base + 1;
  if (op < 1 || op > 6) return;

  marc::Utf8MarcRecordClass& record = RecordUnderValidation();
  const std::string pattern = ShortenedPattern(arg.substr(0, 3));
  const std::int64_t n = internal::ArgumentNumber(arg.substr(arg.rfind(',') + 1));
  std::int64_t count = 0;
  if (base == kFieldForm || base == kIndicatorForm) {
    const std::size_t which = base == kIndicatorForm ? static_cast<std::size_t>(internal::ArgumentNumber(internal::Mid(arg, 5, 1))) : 0;
    const std::string_view value = internal::Mid(arg, 7, 1);
    for (bool found = record.FldFindFirst(pattern); found; found = record.FldFindNext()) {
      if (base == kIndicatorForm && internal::Mid(record.FldInd(), static_cast<std::int64_t>(which), 1) != value) continue;
      ++count;
    }
  } else {
    const std::string_view rest = arg.substr(std::min<std::size_t>(4, arg.size()));
    const std::string_view codes = rest.substr(0, rest.find(','));
    if (codes.find('*') != std::string_view::npos) {
      // Every field of the pattern in the record; the "*" matches no code.
      for (bool more = record.FldMoveFirst(true); more; more = record.FldMoveNext(true)) {
        if (!record.TagCompare(pattern, record.FldTag())) continue;
        if (record.FldIsControl()) {
          ++count;  // its one subfield has no code, and "" occurs in any list
          continue;
        }
        for (bool s = record.SfdMoveFirst(true); s; s = record.SfdMoveNext(true)) {
          const std::string code = record.SfdCode();
          if (!code.empty() && codes.find(code) != std::string_view::npos) ++count;
        }
      }
    } else {
      const FieldInvolved* entry = nullptr;
      for (const FieldInvolved& e : fields_involved_) {
        if (record.TagCompare(pattern, e.Tag)) entry = &e;
      }
      if (entry == nullptr) {
        test_result_ = kMatchHolds;
        return;
      }
      // Each occurrence is blotted out once counted, so a code listed twice
      // still counts its subfields once.
      std::string text = entry->Text;
      for (const char code : codes) {
        const std::string key = internal::SubfieldKey(code);
        for (std::size_t at = text.find(key); at != std::string::npos; at = text.find(key, at + 2)) {
          text[at] = '\0';
          text[at + 1] = '\0';
          ++count;
        }
      }
    }
  }
  test_result_ = internal::OperatorHolds(op, kOperators, count <=> n) ? kMatchHolds : kMatchFails;
}

void OrvikClassUtf8::SpecialTest_00015_EqualFieldCounts() {
  const std::string_view arg = match_spec_code_;
  if (match_spec_digestion_ == 0) {
    match_spec_digestion_ = arg.size() == 7 && arg[3] == ',' ? 1 : -1;
  }
  if (match_spec_digestion_ != 1) return;
  const std::string_view a = arg.substr(0, 3);
  const std::string_view b = arg.substr(4, 3);
  marc::Utf8MarcRecordClass& record = RecordUnderValidation();
  int count_a = 0;
  int count_b = 0;
  // Counted apart: an argument naming one tag twice compares it with itself.
  for (bool more = record.FldMoveFirst(true); more; more = record.FldMoveNext(true)) {
    const std::string tag = record.FldTag();
    if (tag == a) ++count_a;
    if (tag == b) ++count_b;
  }
  if (count_a != count_b) {
    test_result_ = kMatchFails;
  } else if (count_a != 0) {
    test_result_ = kMatchHolds;
  }
}

}  // namespace quillmend::validation
