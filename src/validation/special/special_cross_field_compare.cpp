// Special tests 42 and 46: a value in one field against a value in another.
// Test 46 compares the same character positions of two values (from 005,
// 008 or a subfield of a field involved) as texts, or as numbers within a
// tolerance; test 42 the first date of the first 260 or 264 $c against
// Date 1 of the 008.
#include "validation/orvik_class_utf8.h"

#include <cstdint>
#include <string>

#include "common/ascii.h"
#include "common/misc_non_utf8.h"
#include "marc/utf8_marc_record.h"
#include "validation/special/special_internal.h"

namespace quillmend::validation {
namespace {

// One side of test 46: a whole 005 or 008, or a subfield of a tag.
struct Operand {
  std::string tag;
  char code = 0;  // 0 for a whole 005 or 008
};

bool ReadOperand(std::string_view item, Operand& out) {
  if (item == "005" || item == "008") {
    out = {std::string(item), 0};
    return true;
  }
  if (item.size() == 5 && item[3] == '/') {
    out = {std::string(item.substr(0, 3)), item[4]};
    return true;
  }
  return false;
}

// A number of the argument as a 16-bit whole number; 0 when it does not
// fit, as a conversion error leaves it.
std::int16_t Number16(std::string_view text) {
  const std::int64_t v = internal::ArgumentNumber(text);
  return v < -32768 || v > 32767 ? 0 : static_cast<std::int16_t>(v);
}

constexpr internal::OperatorOrder kOperators = {"=", "<>", "<", ">", "<=", ">="};

struct Comparison {
  Operand a;
  Operand b;
  std::int16_t start = 0;
  std::int16_t length = 0;
  int op = 0;
  std::int16_t tolerance = 0;
};

// False when the argument is unusable; `strict` off reads it as a usable
// one was read before.
bool ReadComparison(std::string_view argument, Comparison& c, bool strict) {
  std::string rest(argument);
  std::string item;
  common::SplitAtSeparator(rest, item, ",");
  const bool a = ReadOperand(item, c.a);
  common::SplitAtSeparator(rest, item, ",");
  const bool b = ReadOperand(item, c.b);
  common::SplitAtSeparator(rest, item, ",");
  c.start = Number16(item);
  common::SplitAtSeparator(rest, item, ",");
  c.length = Number16(item);
  common::SplitAtSeparator(rest, item, ",");
  c.op = internal::OperatorNumber(item, kOperators);
  c.tolerance = rest.empty() ? 0 : Number16(rest);
  if (item == "=" || item == "<>") c.tolerance = 0;
  return !strict || (a && b && c.start >= 1 && c.length >= 1 && c.op != 0);
}

}  // namespace

void OrvikClassUtf8::SpecialTest_00046_PositionComparison() {
  test_result_ = kMatchFails;
  Comparison c;
  if (match_spec_digestion_ == 0) {
    match_spec_digestion_ = ReadComparison(match_spec_code_, c, true) ? 1 : -1;
    if (match_spec_digestion_ < 0) return;
  } else if (match_spec_digestion_ == 1) {
    ReadComparison(match_spec_code_, c, false);
  } else {
    return;
  }

  marc::Utf8MarcRecordClass& record = RecordUnderValidation();
  const auto value_of = [&](const Operand& operand, std::string& value) {
    for (const FieldInvolved& e : fields_involved_) {
      if (!record.TagCompare(operand.tag, e.Tag)) continue;
      if (operand.code == 0) {
        value = e.Text;
        return true;
      }
      const std::size_t at = e.Text.find(internal::SubfieldKey(operand.code));
      if (at == std::string::npos) continue;
      std::string_view v = common::Trim(std::string_view(e.Text).substr(at + 2));
      v = common::Trim(v.substr(0, v.find(internal::kSubfieldDelimiter)));
      value = std::string(v);
      return true;
    }
    if (operand.code != 0) return false;
    value = record.FldFindFirst(operand.tag) ? record.FldText() : std::string();
    return true;
  };
  std::string a;
  std::string b;
  if (!value_of(c.a, a) || !value_of(c.b, b)) return;
  const std::size_t end = static_cast<std::size_t>(c.start) + static_cast<std::size_t>(c.length) - 1;
  if (a.size() < end || b.size() < end) return;
  a = a.substr(static_cast<std::size_t>(c.start) - 1, static_cast<std::size_t>(c.length));
  b = b.substr(static_cast<std::size_t>(c.start) - 1, static_cast<std::size_t>(c.length));

  bool holds = false;
  if (c.tolerance == 0) {
    holds = internal::OperatorHolds(c.op, kOperators, internal::CompareTexts(a, b));
  } else {
    // A difference beyond 16 bits is no difference within any tolerance.
    const std::int64_t d = internal::ArgumentNumber(b) - internal::ArgumentNumber(a);
    const std::int64_t t = c.tolerance;
    if (d >= -32768 && d <= 32767) {
      const std::string_view op = kOperators[static_cast<std::size_t>(c.op - 1)];
      if (op == "<=") holds = d >= 0 && d <= t;
      if (op == ">=") holds = -d >= 0 && -d <= t;
      if (op == "<") holds = d > 0 && d <= t;
      if (op == ">") holds = -d > 0 && -d <= t;
    }
  }
  test_result_ = holds ? kMatchHolds : kMatchFails;
}

void OrvikClassUtf8::SpecialTest_00042_PublicationDateAgainst008() {
  test_result_ = kMatchHolds;
  marc::Utf8MarcRecordClass& record = RecordUnderValidation();
  record.FldMoveTop();
  while (record.FldFindNext("26")) {
    const std::string tag = record.FldTag();
    if (tag != "260" && tag != "264") continue;
    const std::string text = record.FldText();
    const std::size_t at = text.find(internal::SubfieldKey('c'));
    if (at == std::string::npos) continue;
    std::string_view date = std::string_view(text).substr(at + 2);
    date = date.substr(0, date.find(internal::kSubfieldDelimiter));
    const std::size_t first = date.find_first_of("12");
    if (first == std::string_view::npos) continue;
    std::string year(date.substr(first, 4));
    for (char& ch : year) {
      if (!common::IsAsciiDigit(static_cast<unsigned char>(ch))) ch = '0';
    }
    const std::string date1 = record.Get008Value(7, 4);
    if (year != date1) {
      dll_error_.Text =
          "First date in 26X $c (" + year + ") does not match date in 008/07-10 (" + date1 + ")";
      dll_error_.Tag = "260";
      test_result_ = kMatchNoResult;
    }
    return;
  }
}

}  // namespace quillmend::validation
