// Special test 45: the date in one subfield against a numeric form
// (yyyymmdd ... yy) or EDTF; a field that declares "$2 edtf" goes to the
// EDTF checker, any other is held to the date forms an 046 carries, with
// remarks of its own.
#include "validation/orvik_class_utf8.h"

#include <algorithm>
#include <array>
#include <string>

#include "common/ascii.h"
#include "common/misc_non_utf8.h"
#include "marc/utf8_marc_record.h"
#include "validation/special/edtf_date.h"
#include "validation/special/special_internal.h"

namespace quillmend::validation {
namespace {

// For the numeric forms the length of the name is also the length the date must have.
constexpr std::array<std::string_view, 7> kForms = {"EDTF", "YYYYMMDD", "YYYYMM", "YYYY", "YYMMDD", "YYMM", "YY"};

bool IsYearInRange(int year) { return year >= 1500 && year <= 2100; }
bool IsMonthInRange(int month) { return month >= 1 && month <= 12; }
// The month must have been checked already: any value not named here is given 31 days.
bool IsDayInMonth(int year, int month, int day) {
  if (day < 1) return false;
  if (month == 2) return day <= (common::IsLeapYear(year) ? 29 : 28);
  if (month == 4 || month == 6 || month == 9 || month == 11) return day <= 30;
  return day <= 31;
}

// True for an empty string, so the length has to be tested separately.
bool AllDigits(std::string_view s) {
  for (const char c : s) {
    if (!common::IsAsciiDigit(static_cast<unsigned char>(c))) return false;
  }
  return true;
}

// The decimal value of the digits at 1-based `from`, `count` of them.
int ValueAt(std::string_view s, std::size_t from, std::size_t count) {
  // Does not check for digits, which callers must do first. From "19991231", position 5 and count
  // 2 give 1, then 1 * 10 + 2 = 12.
  int v = 0;
  for (std::size_t i = from - 1; i < from - 1 + count && i < s.size(); ++i) v = v * 10 + (s[i] - '0');
  return v;
}

// Whether `date` (all digits, as long as `form`) is a date of that form.
bool IsDateOfForm(std::string_view form, std::string_view date) {
  // The month is tested before the day, as IsDayInMonth relies on it.
  if (form == "YYYYMMDD")
    return IsYearInRange(ValueAt(date, 1, 4)) && IsMonthInRange(ValueAt(date, 5, 2)) &&
           IsDayInMonth(ValueAt(date, 1, 4), ValueAt(date, 5, 2), ValueAt(date, 7, 2));
  if (form == "YYYYMM") return IsYearInRange(ValueAt(date, 1, 4)) && IsMonthInRange(ValueAt(date, 5, 2));
  if (form == "YYYY") return IsYearInRange(ValueAt(date, 1, 4));
  if (form == "YYMMDD") {
    const int yy = ValueAt(date, 1, 2);
    // Two-digit years from 60 belong to the 1900s, the rest to the 2000s: 60 is 1960, 59 is 2059.
    // The century matters only for 29 February.
    const int year = yy >= 60 ? 1900 + yy : 2000 + yy;
    return IsMonthInRange(ValueAt(date, 3, 2)) && IsDayInMonth(year, ValueAt(date, 3, 2), ValueAt(date, 5, 2));
  }
  if (form == "YYMM") return IsMonthInRange(ValueAt(date, 3, 2));
  return true;  // YY
}

}  // namespace

// The argument reads TTT/c,FORM. The result starts as a failure, so every early return, for a bad
// argument or a missing subfield, leaves the test failed.
void OrvikClassUtf8::SpecialTest_00045_SubfieldDate() {
  test_result_ = kMatchFails;
  const std::string& arg = match_spec_code_;
  const std::string form = arg.size() > 6 ? common::AsciiUpper(arg.substr(6)) : std::string();
  if (match_spec_digestion_ == 0) {
    const bool known = std::find(kForms.begin(), kForms.end(), form) != kForms.end();
    // A first comma at position 5 proves that arg[3] and arg[4] exist, so this condition has to
    // come first.
    if (arg.find(',') != 5 || arg[3] != '/' || !known) {
      match_spec_digestion_ = -1;
      return;
    }
    match_spec_digestion_ = 1;
  }
  if (match_spec_digestion_ != 1) return;
  std::string tag = arg.substr(0, 3);
  const std::string code(1, arg[4]);
  const std::string key = internal::SubfieldKey(arg[4]);

  marc::Utf8MarcRecordClass& record = RecordUnderValidation();
  std::string source;
  const FieldInvolved* last = nullptr;
  // Keeps the last matching field involved. The record itself is searched only if that field is
  // absent or lacks the subfield.
  for (const FieldInvolved& e : fields_involved_) {
    if (record.TagCompare(tag, e.Tag)) last = &e;
  }
  if (last != nullptr && last->Text.find(key) != std::string::npos) {
    source = last->Text;
  } else {
    record.FldMoveTop();
    bool found = false;
    while (!found && record.FldFindNext(tag)) found = record.SfdFindFirst(code);
    if (!found) return;
    source = record.FldText();
  }
  const bool declared_edtf = source.find("2edtf") != std::string::npos;
  // Either way of finding source guarantees that the key is in it. The date is a view into source,
  // which must stay unchanged while the date is in use.
  std::string_view date = common::Trim(std::string_view(source).substr(source.find(key) + 2));
  date = common::Trim(date.substr(0, date.find(internal::kSubfieldDelimiter)));
  if (date.starts_with("-")) date.remove_prefix(1);

  if (form == "EDTF") {
    if (declared_edtf) {
      std::string text(date);
      std::string scratch;
      if (ValidateEdtfDate(tag, code, text, scratch, false, false)) test_result_ = kMatchHolds;
    } else {
      test_result_ = SpecialTest_00045_Date046(tag, code, date);
    }
    return;
  }
  // Length and digits are settled before any value is read: "20240229" as YYYYMMDD has 8 digits,
  // month 2 and day 29 of a leap year, so it holds.
  if (date.size() == form.size() && AllDigits(date) && IsDateOfForm(form, date)) test_result_ = kMatchHolds;
}

// Returns the result and, on failure, also writes the message and sets test_result_. The lambda
// does the checking and stops at the first problem; an empty remark means the date is good.
std::int16_t OrvikClassUtf8::SpecialTest_00045_Date046(std::string& tag, std::string_view code,
                                                        std::string_view text) {
  std::string_view date = text;
  std::string_view time;
  // Anything after a 'T' is set aside as the time, so the length of the date part alone decides
  // its form.
  if (const std::size_t t = text.find('T'); t != std::string_view::npos) {
    date = text.substr(0, t);
    time = text.substr(t + 1);
  }
  bool before_common_era = false;
  if (date.starts_with("-")) {
    date.remove_prefix(1);
    before_common_era = true;
  }
  // Each accepted length is widened to eight digits, with "01" for missing parts, so one set of
  // checks serves them all: "2024-02" becomes "20240201" and "19" becomes "19010101".
  const auto remark = [&]() -> std::string {
    std::string full;
    switch (date.size()) {
      case 2: full = std::string(date) + "010101"; break;
      case 4: full = std::string(date) + "0101"; break;
      case 7:
        if (date[4] != '-') return " does not have expected hyphen";
        full = std::string(date.substr(0, 4)) + std::string(date.substr(5, 2)) + "01";
        break;
      case 8: full = std::string(date); break;
      case 10:
        if (date[4] != '-' || date[7] != '-') return " is not acceptable";
        full = std::string(date.substr(0, 4)) + std::string(date.substr(5, 2)) + std::string(date.substr(8, 2));
        break;
      default: return " has wrong length; not tested";
    }
    // The position reported counts in the widened form, without hyphens: in "2024-0x" the x is
    // given as position 6, not 7.
    for (std::size_t i = 0; i < full.size(); ++i) {
      if (!common::IsAsciiDigit(static_cast<unsigned char>(full[i])))
        return " has unrecognized character '" + full.substr(i, 1) + "' at position " + std::to_string(i + 1);
    }
    const int month = ValueAt(full, 5, 2);
    const int day = ValueAt(full, 7, 2);
    const std::string wrong_day = " has wrong day " + full.substr(6, 2) + " for month " + full.substr(4, 2);
    if (month == 4 || month == 6 || month == 9 || month == 11) {
      if (day < 1 || day > 30) return wrong_day;
    } else if (month == 2) {
      // Before the common era the Gregorian leap years do not apply.
      if (!before_common_era && (day < 1 || day > (common::IsLeapYear(ValueAt(full, 1, 4)) ? 29 : 28))) return wrong_day;
    } else if (month >= 1 && month <= 12) {
      if (day < 1 || day > 31) return wrong_day;
    } else {
      // Months 21 to 24 are season codes in EDTF, hence the hint to declare it.
      return " has improper month " + full.substr(4, 2) + (month >= 21 && month <= 24 ? "; add $2 edtf?" : "");
    }
    // An early year is questioned only when the record has a field whose tag begins with 11. A
    // bare "14" counts as 1401 here.
    if (ValueAt(full, 1, 4) < 1500 && RecordUnderValidation().FldFindFirst("11")) return " has early year; is this correct?";
    // Comes last, so a fault in the date is reported before one in the time.
    if (!time.empty() && !EdtfIsTimeWithZone(time)) return " has invalid time";
    return {};
  }();
  if (remark.empty()) return kMatchHolds;
  dll_error_.Text = "046 $" + std::string(code) + remark;
  dll_error_.SeverityCode1 = 5;
  dll_error_.SeverityCode2 = 5;
  dll_error_.Tag = tag;
  test_result_ = kMatchFails;
  return kMatchFails;
}

}  // namespace quillmend::validation
