// Standard numbers: the search forms the ILS reader matches against the
// ILS's stored standard-number indexes, the check-character test and the
// ISBN-10/13 conversions.
#include "marc/text/text_forms_internal.h"

#include "common/ascii.h"
#include "marc/text/text_rules_internal.h"
#include "marc/utf8_marc_record.h"

namespace quillmend::marc {
namespace text_forms {

using common::IsAsciiDigit;
using common::Trim;

// Works byte by byte, so with an ASCII list in `allowed` every byte of a multi-byte UTF-8
// character is dropped, never half of one. The order of the kept bytes stays.
void KeepOnlyCharacters(std::string& text, std::string_view allowed) {
  std::string kept;
  kept.reserve(text.size());
  for (const char c : text)
    if (allowed.find(c) != std::string_view::npos) kept.push_back(c);
  text = std::move(kept);
}

// The tag picks the rule, and a tag not listed here is only trimmed. For 020, "0-306-40615-2
// (pbk.)" becomes "0306406152 PBK"; for 022, "0378-5955" becomes "0378 5955", since there the
// hyphen turns into a blank instead of vanishing.
std::string NormalizeStandardNumber(std::string_view tag, std::string_view text, bool utf8) {
  static constexpr std::string_view kCapitalsDigitsBlank = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 ";
  static constexpr std::string_view kWithHyphen = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789- ";
  std::string out;
  if (tag == "010" || tag == "020") {
    out = std::string(Trim(text_rules::SafeUCase(text, utf8)));
    KeepOnlyCharacters(out, kCapitalsDigitsBlank);
    // Dropping a character that stood between two blanks leaves them side by side ("1 - 2"), so
    // runs are squeezed after the filter, not before it.
    out = text_rules::RemoveRepeatedCharacters(out, " ");
  } else if (tag == "022") {
    out = std::string(Trim(text_rules::SafeUCase(text, utf8)));
    KeepOnlyCharacters(out, kWithHyphen);
    for (char& c : out)
      if (c == '-') c = ' ';
    out = text_rules::RemoveRepeatedCharacters(out, " ");
  } else if (tag == "035") {
    out = std::string(Trim(text_rules::SafeUCase(text, utf8)));
    const std::size_t close = out.find(')');
    // Only a prefix in parentheses at the very start is cut: "(ABC)123" gives "123". Without a
    // closing parenthesis the text stays whole.
    if (!out.empty() && out[0] == '(' && close != std::string::npos)
      out = std::string(Trim(std::string_view(out).substr(close + 1)));
  } else {
    out = std::string(text);
  }
  // The filters can bare a blank at either end, as in "12 (", so the result is trimmed once more.
  return std::string(Trim(out));
}

namespace {

int DigitValue(char c) {
  return IsAsciiDigit(static_cast<unsigned char>(c)) ? c - '0' : 0;
}

// The EAN-13 check digit of the first twelve characters (non-digits count 0).
int Ean13CheckDigit(std::string_view twelve) {
  int sum = 0;
  for (std::size_t i = 0; i < 12 && i < twelve.size(); ++i)
    sum += DigitValue(twelve[i]) * (i % 2 == 0 ? 1 : 3);
  // The outer remainder turns 10 into 0 when the sum is a multiple of ten. For 978030640615 the
  // sum is 93, so the digit is 7.
  return (10 - sum % 10) % 10;
}

// Splits a hyphen-free ISBN at the first character that cannot belong to
// it: the number before, the qualifier (such as " (pbk.)") from there on.
void SplitIsbn(std::string_view no_hyphens, std::string_view& number, std::string_view& qualifier) {
  const std::size_t at = no_hyphens.find_first_not_of("0123456789X-");
  number = no_hyphens.substr(0, at);
  qualifier = at == std::string_view::npos ? std::string_view() : no_hyphens.substr(at);
}

std::string WithoutHyphens(std::string_view text) {
  std::string out;
  for (const char c : text)
    if (c != '-') out.push_back(c);
  return out;
}

}  // namespace

bool CheckISXN(std::string_view number, bool utf8) {
  const std::string s = WithoutHyphens(text_rules::SafeUCase(number, utf8));
  const std::size_t n = s.size();
  if (n != 8 && n != 10 && n != 13) return false;
  // M230671187 gives 9+2+9+0+18+7+3+1+24+7 = 80, a multiple of ten, so it passes.
  if (s[0] == 'M') {
    // ISMN: "M" counts 3 with weight 3, then weights 1, 3, 1, ... up to the
    // tenth character; missing positions of a short text count 0.
    int sum = 9;
    for (std::size_t i = 1; i < 10 && i < n; ++i) sum += DigitValue(s[i]) * (i % 2 == 1 ? 1 : 3);
    return sum % 10 == 0;
  }
  const char last = s[n - 1];
  int check = 0;
  if (last == 'X') {
    check = 10;
  } else if (IsAsciiDigit(static_cast<unsigned char>(last))) {
    check = last - '0';
  } else {
    return false;
  }
  // A final X set `check` to 10, which the EAN digit (0 to 9) can never equal, so a 13-character
  // number ending in X fails here.
  if (n == 13) return Ean13CheckDigit(s) == check;
  int sum = check;
  // One loop serves both lengths: weights run from n down to 2 and the check character counts
  // once. For 03785955 the sum is 160 + 5 = 165, which is 15 times 11.
  for (std::size_t i = 0; i + 1 < n; ++i) {
    if (!IsAsciiDigit(static_cast<unsigned char>(s[i]))) return false;
    sum += (s[i] - '0') * static_cast<int>(n - i);
  }
  return sum % 11 == 0;
}

std::string ConvertISBN13To10(std::string_view isbn13) {
  const std::string plain = WithoutHyphens(isbn13);
  std::string_view number;
  std::string_view qualifier;
  SplitIsbn(plain, number, qualifier);
  // Only the 978 range has ISBN-10 equivalents. Anything else comes back exactly as given, hyphens
  // included.
  if (number.size() < 13 || number.substr(0, 3) != "978") return std::string(isbn13);
  const std::string_view nine = number.substr(3, 9);
  int sum = 0;
  for (std::size_t i = 0; i < 9; ++i) sum += DigitValue(nine[i]) * static_cast<int>(10 - i);
  // The result lies between 1 and 11, so the two values that are no digit need their own
  // characters. For 030640615 the sum is 130, the remainder 9 and the check digit 2.
  const int check = 11 - sum % 11;
  std::string out(nine);
  out += check == 10 ? 'X' : check == 11 ? '0' : static_cast<char>('0' + check);
  out += qualifier;
  return out;
}

std::string ConvertISBN10To13(std::string_view isbn10) {
  const std::string plain = WithoutHyphens(isbn10);
  std::string_view number;
  std::string_view qualifier;
  SplitIsbn(plain, number, qualifier);
  std::string out;
  if (number.size() == 9) {
    // An old Standard Book Number: its ISBN-10 has a leading 0.
    out = "9780" + std::string(number.substr(0, 8));
  } else if (number.size() == 10) {
    out = "978" + std::string(number.substr(0, 9));
  } else {
    // A number of any other length, a 13-digit one included, is returned without its hyphens but
    // otherwise unchanged.
    return plain;
  }
  // Both branches leave exactly twelve characters in `out`, as the check digit needs. The old
  // check character was cut off because its weights differ.
  out += static_cast<char>('0' + Ean13CheckDigit(out));
  out += qualifier;
  return out;
}

}  // namespace text_forms

std::string Utf8MarcRecordClass::NormalizeStandardNumber(std::string_view sStandardNumberTag,
                                                         std::string_view sStandardNumberText) const {
  return text_forms::NormalizeStandardNumber(sStandardNumberTag, sStandardNumberText, utf8_mode_);
}

bool Utf8MarcRecordClass::CheckISXN(std::string_view sIsbnOrIssn) const {
  return text_forms::CheckISXN(sIsbnOrIssn, utf8_mode_);
}

std::string Utf8MarcRecordClass::ConvertISBN13To10(std::string_view s13CharacterISBN) const {
  return text_forms::ConvertISBN13To10(s13CharacterISBN);
}

std::string Utf8MarcRecordClass::ConvertISBN10To13(std::string_view s10CharacterISBN) const {
  return text_forms::ConvertISBN10To13(s10CharacterISBN);
}

}  // namespace quillmend::marc
