// Series numbering: Roman numerals as series numbering and enumeration
// write them.
#include <array>
#include <limits>

#include "marc/text_forms_internal.h"
#include "marc/utf8_marc_record.h"

namespace quillmend::marc {
namespace text_forms {
namespace {

int RomanDigitValue(char c) {
  switch (c) {
    case 'I': return 1;
    case 'V': return 5;
    case 'X': return 10;
    case 'L': return 50;
    case 'C': return 100;
    case 'D': return 500;
    case 'M': return 1000;
    default: return 0;
  }
}

// The two written forms (subtractive, additive) of one decimal digit in the
// order whose one, five and ten are `one`, `five`, `ten`.
std::array<std::string, 2> DigitForms(int digit, char one, char five, char ten) {
  auto ones = [&](int n) { return std::string(static_cast<std::size_t>(n), one); };
  if (digit == 4) return {std::string{one, five}, ones(4)};
  if (digit == 9) return {std::string{one, ten}, std::string(1, five) + ones(4)};
  const std::string form = digit >= 5 ? std::string(1, five) + ones(digit - 5) : ones(digit);
  return {form, form};
}

}  // namespace

std::int32_t RomanNumberValue(std::string_view text) {
  std::int64_t total = 0;
  int largest = 0;
  for (std::size_t i = text.size(); i-- > 0;) {
    if (text[i] == ' ') continue;
    const int value = RomanDigitValue(text[i]);
    if (value == 0) return 0;
    if (value < largest) {
      total -= value;
    } else {
      largest = value;
      total += value;
    }
    // A run of thousands has no bound but the width of the result.
    if (total > std::numeric_limits<std::int32_t>::max()) return std::numeric_limits<std::int32_t>::max();
  }
  return static_cast<std::int32_t>(total);
}

bool IsThisARomanNumeral(std::string_view text, std::string_view normalized) {
  const std::int32_t v = RomanNumberValue(normalized);
  if (v < 1) return false;
  const std::size_t thousands = static_cast<std::size_t>(v / 1000);
  if (thousands > text.size()) return false;
  const std::string m(thousands, 'M');
  const auto hundreds = DigitForms(v % 1000 / 100, 'C', 'D', 'M');
  const auto tens = DigitForms(v % 100 / 10, 'X', 'L', 'C');
  const auto units = DigitForms(v % 10, 'I', 'V', 'X');
  for (const auto& h : hundreds)
    for (const auto& t : tens)
      for (const auto& u : units)
        if (text == m + h + t + u) return true;
  return false;
}

}  // namespace text_forms

std::int32_t Utf8MarcRecordClass::RomanNumberValue(std::string_view sNormalizedPutativeRomanNumeral) const {
  return text_forms::RomanNumberValue(sNormalizedPutativeRomanNumeral);
}

bool Utf8MarcRecordClass::IsThisARomanNumeral(std::string_view sPotentialRomanNumeral) {
  return text_forms::IsThisARomanNumeral(sPotentialRomanNumeral,
                                         NormString(sPotentialRomanNumeral, true, "V"));
}

}  // namespace quillmend::marc
