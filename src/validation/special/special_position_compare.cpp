// Special tests 38 and 39: the characters at fixed positions of a field
// compared, as texts, with those of another field (38) or with a literal
// (39). Test 38 reads its argument on every call; test 39 keeps the
// operator in the digestion.
#include "validation/orvik_class_utf8.h"

#include <algorithm>
#include <optional>
#include <string>

#include "common/ascii.h"
#include "marc/utf8_marc_record.h"
#include "validation/special/special_internal.h"

namespace quillmend::validation {
namespace {

// Test 39 stores an operator's place in this list as its digestion, so number and look-up must use
// the same list: "<=" is 3 here but 4 in test 4's list.
constexpr internal::OperatorOrder kOperators = {"=", "<", "<=", ">", ">=", "<>"};

// Splits at the first comma: `head` before it, `rest` after; false when
// there is none.
bool SplitAtComma(std::string_view text, std::string_view& head, std::string_view& rest) {
  const std::size_t comma = text.find(',');
  if (comma == std::string_view::npos) return false;
  head = text.substr(0, comma);
  rest = text.substr(comma + 1);
  return true;
}

}  // namespace

// A range ending before it starts is refused: it names no characters.
std::optional<OrvikClassUtf8::PositionSpec> OrvikClassUtf8::ParsePositionSpec(std::string_view item,
                                                                              bool short_start) {
  // This check also guarantees four octets, which keeps both substr calls below within the item.
  if (!internal::CharIs(item, 4, '/')) return std::nullopt;
  PositionSpec spec;
  spec.tag = std::string(item.substr(0, 3));
  const std::string_view positions = item.substr(4);
  const std::size_t dash = positions.find('-');
  if (dash == std::string_view::npos) {
    // Written positions count from 0 and spec.start from 1: "008/35" gives start 36, length 1.
    spec.start = internal::ArgumentNumber(positions) + 1;
    spec.length = 1;
    return spec;
  }
  // With short_start at most two characters may stand before the dash: "08-10" passes, "100-102"
  // is refused. Test 38 asks for this, test 39 does not.
  if (short_start && dash + 1 > 3) return std::nullopt;
  const std::int64_t p = internal::ArgumentNumber(positions.substr(0, dash));
  const std::int64_t q = internal::ArgumentNumber(positions.substr(dash + 1));
  if (q < p) return std::nullopt;
  spec.start = p + 1;
  // Both ends belong to the range: "35-37" gives start 36 and length 3.
  spec.length = q - p + 1;
  return spec;
}

// Prefers the first field involved with the tag and reports its 1-based place in `entry`. `text`
// receives the whole field text, delimiters included, not just the compared part.
std::string OrvikClassUtf8::PositionValueAndEntry(const PositionSpec& spec, std::int16_t& entry, std::string& text) {
  entry = 0;
  text.clear();
  for (std::size_t i = 0; i < fields_involved_.size(); ++i) {
    if (fields_involved_[i].Tag == spec.tag) {
      entry = static_cast<std::int16_t>(i + 1);
      text = fields_involved_[i].Text;
      break;
    }
  }
  // `entry` stays 0 when the text comes from the record itself, so a caller can tell that no field
  // involved supplied it.
  if (entry == 0) {
    marc::Utf8MarcRecordClass& record = RecordUnderValidation();
    if (record.FldFindFirst(spec.tag)) text = record.FldText();
  }
  std::string_view body = text;
  // A variable field counts from its first subfield's text.
  if (!body.empty() && body[0] == internal::kSubfieldDelimiter) body = common::Trim(body.substr(std::min<std::size_t>(2, body.size())));
  // Copied because `body` only views the caller's `text`. A range running past the end gives the
  // octets that exist; one starting past it gives an empty value.
  return std::string(internal::Mid(body, spec.start, spec.length));
}

std::string OrvikClassUtf8::PositionValue(const PositionSpec& spec) {
  std::int16_t entry = 0;
  std::string text;
  return PositionValueAndEntry(spec, entry, text);
}

// The digestion serves only as a refusal mark here: -1 stops later calls, and no operator number
// is ever stored.
void OrvikClassUtf8::SpecialTest_00038_ComparePositions() {
  if (match_spec_digestion_ < 0) return;
  std::string_view item1;
  std::string_view rest;
  std::string_view item2;
  std::string_view op;
  std::optional<PositionSpec> spec1;
  std::optional<PositionSpec> spec2;
  // The order matters: each split fills the view that the next step reads, and && stops at the
  // first failure. `op` is everything after the second comma.
  if (!SplitAtComma(match_spec_code_, item1, rest) || !(spec1 = ParsePositionSpec(item1, true)) ||
      !SplitAtComma(rest, item2, op) || !(spec2 = ParsePositionSpec(item2, true))) {
    match_spec_digestion_ = -1;
    return;
  }
  const std::string value1 = PositionValue(*spec1);
  // An empty value on either side ends the test with test_result_ untouched, before the operator
  // is looked at.
  if (value1.empty()) return;
  const std::string value2 = PositionValue(*spec2);
  if (value2.empty()) return;
  const int number = internal::OperatorNumber(op, kOperators);
  if (number == 0) {
    match_spec_digestion_ = -1;
    return;
  }
  // Texts, not numbers, are compared: "9" is greater than "10", and "ab" is less than "abc".
  test_result_ = internal::OperatorHolds(number, kOperators, internal::CompareTexts(value1, value2)) ? kMatchHolds
                                                                                                      : kMatchFails;
}

void OrvikClassUtf8::SpecialTest_00039_ComparePositionWithText() {
  if (match_spec_digestion_ < 0) return;
  std::string_view item;
  std::string_view rest;
  std::string_view op;
  std::string_view literal;
  std::optional<PositionSpec> spec;
  // Position and literal are parsed anew on each call, as only the operator is kept. The literal
  // runs from the second comma to the end, so it may itself contain commas.
  if (!SplitAtComma(match_spec_code_, item, rest) || !(spec = ParsePositionSpec(item, false)) ||
      !SplitAtComma(rest, op, literal)) {
    match_spec_digestion_ = -1;
    return;
  }
  if (match_spec_digestion_ == 0) {
    const int number = internal::OperatorNumber(op, kOperators);
    match_spec_digestion_ = static_cast<std::int16_t>(number == 0 ? -1 : number);
    if (number == 0) return;
  } else if (match_spec_digestion_ > 6) {
    return;
  }
  const std::string value = PositionValue(*spec);
  if (value.empty()) return;
  // For "008/35-37,=,eng" the digestion is 1 and the three octets from position 36 must equal
  // "eng".
  test_result_ = internal::OperatorHolds(match_spec_digestion_, kOperators, internal::CompareTexts(value, literal))
                     ? kMatchHolds
                     : kMatchFails;
}

}  // namespace quillmend::validation
