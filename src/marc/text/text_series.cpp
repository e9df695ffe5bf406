// Series numbering: the sorting forms of a series statement's numbering
// and Roman numerals as series numbering and enumeration write them.
#include <algorithm>
#include <array>
#include <limits>
#include <vector>

#include "common/ascii.h"
#include "common/component_error.h"
#include "marc/record/record_internal.h"
#include "marc/text/text_forms_internal.h"
#include "marc/text/text_rules_internal.h"
#include "marc/utf8_marc_record.h"

namespace quillmend::marc {
namespace text_forms {
namespace {

// Zero doubles as the answer for a character that is no Roman digit. Small letters give zero too,
// so a text must be in capitals before it is valued.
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
  // A count of zero gives an empty string, so the digit 0 yields two empty forms and adds nothing
  // to the spelling.
  auto ones = [&](int n) { return std::string(static_cast<std::size_t>(n), one); };
  // In the tens, where the letters are X, L and C, a 4 gives "XL" and "XXXX".
  if (digit == 4) return {std::string{one, five}, ones(4)};
  // In the units a 9 gives "IX" and "VIIII".
  if (digit == 9) return {std::string{one, ten}, std::string(1, five) + ones(4)};
  // The other digits have a single spelling, 7 being "VII". It is returned twice so that the
  // caller can loop over two forms whatever the digit.
  const std::string form = digit >= 5 ? std::string(1, five) + ones(digit - 5) : ones(digit);
  return {form, form};
}

}  // namespace

// Reads from right to left and subtracts a digit that is smaller than the largest one met so far:
// "XIV" gives 5, then 4, then 14. It is lenient about spelling, so "IIX" counts as 8;
// IsThisARomanNumeral does the strict check. An empty text or a foreign character gives 0.
std::int32_t RomanNumberValue(std::string_view text) {
  std::int64_t total = 0;
  int largest = 0;
  for (std::size_t i = text.size(); i-- > 0;) {
    // Blanks are passed over, so "X I V" has the value of "XIV".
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

// Values the normalized form, spells that value out again in its accepted forms and compares these
// with the text as written. The spellings are capitals without blanks or punctuation, so "iv" or
// "IV." fails even if its normalized form has a value.
bool IsThisARomanNumeral(std::string_view text, std::string_view normalized) {
  const std::int32_t v = RomanNumberValue(normalized);
  // Besides the 0 for a foreign character, a pile of small digits before a larger one can fall
  // below 1: "IIIIIIV" comes to -1.
  if (v < 1) return false;
  const std::size_t thousands = static_cast<std::size_t>(v / 1000);
  // More thousands than the text has characters can't match. Testing this first avoids building a
  // string of some two million letters when the value was capped.
  if (thousands > text.size()) return false;
  const std::string m(thousands, 'M');
  // The operators work from left to right, so 1994 gives 994 and then 9 here, 9 for the tens and 4
  // for the units.
  const auto hundreds = DigitForms(v % 1000 / 100, 'C', 'D', 'M');
  const auto tens = DigitForms(v % 100 / 10, 'X', 'L', 'C');
  const auto units = DigitForms(v % 10, 'I', 'V', 'X');
  // Each place may choose its form independently, so 1994 is accepted as "MCMXCIV", as
  // "MDCCCCLXXXXIIII" and in mixtures of the two.
  for (const auto& h : hundreds)
    for (const auto& t : tens)
      for (const auto& u : units)
        if (text == m + h + t + u) return true;
  return false;
}

// Gives each run of digits a fixed width, so that comparing characters orders the numbers by
// value: "v.12" becomes "v. 00000012" before the normalization at the end.
std::string PaddedNumbersForm(std::string_view text, const text_rules::TextMode& mode) {
  std::string out;
  std::string run;
  const auto end_run = [&](bool last) {
    // The lambda is called at each character that is no digit, so there is often no run to close.
    if (run.empty()) return;
    const std::size_t nonzero = run.find_first_not_of('0');
    // "007" shrinks to "7". A run of zeros alone becomes empty here and comes out as eight zeros
    // below.
    run.erase(0, nonzero == std::string::npos ? run.size() : nonzero);
    out += ' ';
    // Eight or more significant digits are kept whole, since the padding count would otherwise
    // drop below zero.
    if (run.size() >= 8) {
      out += run;
    } else {
      out.append(8 - run.size(), '0').append(run);
      if (!last) out += ' ';
    }
    run.clear();
  };
  for (const char c : text) {
    if (common::IsAsciiDigit(static_cast<unsigned char>(c))) {
      run += c;
    } else {
      end_run(false);
      out += c;
    }
  }
  // A run that reaches the end of the text has met no other character to close it.
  end_run(true);
  return text_rules::NormString(out, true, mode);
}

std::string RemoveChapterCaption(std::string_view text, bool utf8) {
  // The capitals serve the comparison alone. The result is cut from the text as given and so keeps
  // its case.
  const std::string upper = text_rules::SafeUCase(text, utf8);
  struct Caption {
    std::string_view word;
    std::size_t rest_from;  // 0-based
  };
  // No caption is the beginning of another, so at most one can match and their order does not
  // matter.
  static constexpr std::array<Caption, 6> kCaptions = {{
      {"CH.", 3}, {"KAP.", 4}, {"CHAPTER", 7}, {"CHAP.", 5}, {"CHAPITRE", 8}, {"KAPITEL", 7}}};
  for (const Caption& c : kCaptions)
    if (upper.starts_with(c.word))
      return std::string(common::Trim(text.substr(std::min(c.rest_from, text.size()))));
  return std::string(text);
}

std::string NumbersOnlyForm(std::string_view text, const text_rules::TextMode& mode) {
  // Without a digit there is no number to start from, so the whole text is kept except for a
  // chapter caption at its front.
  if (text.find_first_of("0123456789") == std::string_view::npos)
    return PaddedNumbersForm(RemoveChapterCaption(text, mode.utf8), mode);
  std::string form = PaddedNumbersForm(text, mode);
  // Leading words go one at a time until a digit stands first: "BAND 00000012" becomes "00000012".
  // When no blank is left the last word stays, which also ends the loop.
  while (!form.empty() && !common::IsAsciiDigit(static_cast<unsigned char>(form[0]))) {
    const std::size_t blank = form.find(' ');
    if (blank == std::string::npos) break;
    form.erase(0, blank + 1);
  }
  return form;
}

namespace {

// Removes `drop` characters at each occurrence of `find` while it occurs.
void JoinWhile(std::string& text, std::string_view find, std::size_t drop) {
  // The search starts afresh after each removal because one removal can create the next match: "0
  // 0 0" becomes "0 0" and then "0". A `drop` of zero would loop for ever.
  for (std::size_t at = text.find(find); at != std::string::npos; at = text.find(find))
    text.erase(at, drop);
}

enum class PatternClass { kOther, kCapital, kLower, kDigit };

PatternClass ClassOf(std::string_view c, bool utf8, charset::Utf8CharClass& chars) {
  if (c.empty()) return PatternClass::kOther;
  if (utf8) {
    // The character is handed over first and its category asked for afterwards, so `chars` carries
    // state between the two calls.
    chars.Utf8Char(c);
    const std::string category = chars.Utf8CharCategory();
    if (category == "Lu" || category == "Lt") return PatternClass::kCapital;
    if (category == "Ll") return PatternClass::kLower;
    // All three number categories count as digits, so in UTF-8 a superscript two is a digit as
    // well.
    if (category == "Nd" || category == "Nl" || category == "No") return PatternClass::kDigit;
    return PatternClass::kOther;
  }
  // In the other encoding just the ASCII letters and digits have a class; higher octets fall to
  // kOther and stay as they are in the pattern.
  const auto b = static_cast<unsigned char>(c[0]);
  if (common::IsAsciiUpper(b)) return PatternClass::kCapital;
  if (common::IsAsciiLower(b)) return PatternClass::kLower;
  if (common::IsAsciiDigit(b)) return PatternClass::kDigit;
  return PatternClass::kOther;
}

}  // namespace

// Reduces a numbering to its shape, so that numberings which differ merely in their numbers
// compare equal: a normalized "V 12" and "V 345" both end as "V 0". A Roman numeral on its own
// becomes "R".
std::string ReduceSeriesNumberingToPattern1(std::string_view numbering, const text_rules::TextMode& mode) {
  std::string text(common::Trim(text_rules::NormString(numbering, true, mode)));
  if (text.empty()) return text;
  // The blank that ends each caption keeps it from matching the beginning of a longer word. At
  // most one caption is taken off.
  for (const std::string_view caption : {"N F ", "NEW SER ", "NOUV SER "}) {
    if (text.starts_with(caption)) {
      text = std::string(common::Trim(std::string_view(text).substr(caption.size())));
      break;
    }
  }
  if (text.ends_with(" ETC")) text = std::string(common::Trim(std::string_view(text).substr(0, text.size() - 4)));
  for (char& c : text)
    if (common::IsAsciiDigit(static_cast<unsigned char>(c))) c = '0';
  // Number groups parted by a blank become one: "12 345" is "00 000" by now, turns into "0000" and
  // is then cut to a single zero.
  JoinWhile(text, "0 0", 2);
  text = text_rules::RemoveRepeatedCharacters(text, "0");
  if (text.size() > 4 && text.ends_with(" ETC")) text.resize(text.size() - 4);
  // A text that held digits now contains a zero, which no Roman spelling has, so "R" can come only
  // from a text without ASCII digits.
  if (IsThisARomanNumeral(text, text_rules::NormString(text, true, mode))) return "R";
  return text;
}

// Works on the numbering as written, so case and punctuation remain part of the pattern, unlike in
// ReduceSeriesNumberingToPattern1. Digits turn into 0 and free-standing capitals into A: "Bd. 12"
// gives "Bd. 0", but "B 12" gives "A 0".
std::string ReduceSeriesNumberingToPattern2(std::string_view numbering, const text_rules::TextMode& mode,
                                            charset::Utf8CharClass& chars) {
  std::string text(numbering);
  // Taken once from the whole numbering. The caption tests below still fit after an "etc." has
  // gone, because that cut is made at the end.
  const std::string upper = text_rules::SafeUCase(numbering, mode.utf8);
  auto trimmed_from = [&](std::size_t from) {
    text = std::string(common::Trim(std::string_view(text).substr(std::min(from, text.size()))));
  };
  if (upper.ends_with(" ETC.")) {
    text = std::string(common::Trim(std::string_view(text).substr(0, text.size() - 4)));
    // "1, 2, etc." has become "1, 2," here and loses the comma that led to the "etc.".
    if (text.ends_with(",")) text = std::string(common::Trim(std::string_view(text).substr(0, text.size() - 1)));
  }
  if (upper.starts_with("N.F.")) {
    trimmed_from(4);
  } else if (upper.starts_with("N. F.")) {
    trimmed_from(5);
  } else if (upper.starts_with("NEW SER.") || upper.starts_with("NEW SER ")) {
    trimmed_from(8);
  } else if (upper.starts_with("NOUV.SER.") || upper.starts_with("NOUV SER ")) {
    trimmed_from(9);
  } else if (upper.starts_with("NOUV. SER.")) {
    trimmed_from(10);
  }
  // This must come before the replacement below, which would turn the capitals of "XIV" into A.
  if (IsThisARomanNumeral(text, text_rules::NormString(text, true, mode))) return "R";

  // Characters and their classes, judged before any replacement.
  std::vector<std::string_view> cs;
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t width =
        mode.utf8 ? std::min<std::size_t>(text_rules::Utf8Width(static_cast<unsigned char>(text[i])),
                                          text.size() - i)
                  : 1;
    // The views point into `text`, so it must not change from here on; the pattern is built in
    // `out`.
    cs.push_back(std::string_view(text).substr(i, width));
    i += width;
  }
  std::vector<PatternClass> classes;
  for (const std::string_view c : cs) classes.push_back(ClassOf(c, mode.utf8, chars));
  // Whether the first character is followed by a small letter is asked of
  // the record's categories, which know the small letters beyond ASCII
  // (thorn, eth, ...); the other neighbours are judged by their class. The
  // input set "V" changes no octet's small letters, so it is not asked.
  const bool first_followed_by_lower =
      cs.size() > 1 &&
      (mode.utf8 ? classes[1] == PatternClass::kLower
                 : internal::Marc8Category(static_cast<unsigned char>(cs[1][0]), false) == "Ll");
  std::string out;
  for (std::size_t i = 0; i < cs.size(); ++i) {
    const bool lower_before = i > 0 && classes[i - 1] == PatternClass::kLower;
    const bool lower_after =
        i == 0 ? first_followed_by_lower : i + 1 < cs.size() && classes[i + 1] == PatternClass::kLower;
    if (classes[i] == PatternClass::kDigit) {
      out += '0';
    } else if (classes[i] == PatternClass::kCapital &&
               (cs.size() == 1 || (i == 0 ? !lower_after : !lower_before && !lower_after))) {
      // A capital next to a small letter belongs to a word and is kept, as the B of "Bd." is. The
      // first character has no left neighbour, so only its right one counts.
      out += 'A';
    } else {
      out += cs[i];
    }
  }
  // Each removal drops a zero and the separator after it, so a range such as "1-3" goes from "0-0"
  // to "0".
  for (const std::string_view join : {"0 0", "0-0", "0,0", "0.0"}) JoinWhile(out, join, 2);
  JoinWhile(out, "0, 0", 3);
  out = text_rules::RemoveRepeatedCharacters(out, "0");
  out = text_rules::RemoveRepeatedCharacters(out, "A");
  for (const std::string_view tail : {"A.", "0."}) {
    if (out.ends_with(tail)) out = std::string(common::Trim(std::string_view(out).substr(0, out.size() - 1)));
  }
  return out;
}

}  // namespace text_forms

std::string Utf8MarcRecordClass::ReduceSeriesNumberingToPattern1(std::string_view sSeriesNumbering) const {
  // The plain scheme for the comparison form, whatever the record's own.
  text_rules::TextMode mode = TextRulesMode();
  if (mode.utf8) mode.naco_delimiter = false;
  return text_forms::ReduceSeriesNumberingToPattern1(sSeriesNumbering, mode);
}

std::string Utf8MarcRecordClass::ReduceSeriesNumberingToPattern2(std::string_view sSeriesNumbering) const {
  // Classifying a character changes this object, so each call has its own and the record can stay
  // const.
  charset::Utf8CharClass chars;
  return text_forms::ReduceSeriesNumberingToPattern2(sSeriesNumbering, TextRulesMode(), chars);
}

// The mode picks the form: 1 normalized text, 2 padded numbers, 3 the same from the first number
// on, 4 the filing form. Only mode 4 uses the two headings, and any other value gives an empty
// string.
std::string Utf8MarcRecordClass::NormalizeSeriesNumberForSorting(long NormalizationMode,
                                                                 std::string_view sOriginalHeading,
                                                                 std::string_view sHeading,
                                                                 std::string_view sSeriesSubfieldV) const {
  switch (NormalizationMode) {
    case 1:
      return NormString(sSeriesSubfieldV, true, "V");
    case 2:
      return text_forms::PaddedNumbersForm(sSeriesSubfieldV, TextRulesMode());
    case 3:
      return text_forms::NumbersOnlyForm(sSeriesSubfieldV, TextRulesMode());
    case 4: {
      text_forms::SeriesNumberingMarks marks;
      marks.mode = TextRulesMode();
      marks.delimiter = MarcDelimiter();
      marks.superscript0 = MarcSuperscript0();
      marks.miagkii_znak = MarcMiagkiiZnak();
      marks.angstrom = MarcAngstrom();
      marks.degree = MarcDegree();
      // The ten digits are joined into one string because the filing form searches it for the two
      // octets before a digit.
      marks.superscripts = MarcSuperscript0() + MarcSuperscript1() + MarcSuperscript2() + MarcSuperscript3() +
                           MarcSuperscript4() + MarcSuperscript5() + MarcSuperscript6() + MarcSuperscript7() +
                           MarcSuperscript8() + MarcSuperscript9();
      marks.subscripts = MarcSubscript0() + MarcSubscript1() + MarcSubscript2() + MarcSubscript3() +
                         MarcSubscript4() + MarcSubscript5() + MarcSubscript6() + MarcSubscript7() +
                         MarcSubscript8() + MarcSubscript9();
      return text_forms::SeriesNumberingFilingForm(sOriginalHeading, sHeading, sSeriesSubfieldV, marks);
    }
    default:
      return std::string();
  }
}

std::int32_t Utf8MarcRecordClass::RomanNumberValue(std::string_view sNormalizedPutativeRomanNumeral) const {
  return text_forms::RomanNumberValue(sNormalizedPutativeRomanNumeral);
}

bool Utf8MarcRecordClass::IsThisARomanNumeral(std::string_view sPotentialRomanNumeral) {
  return text_forms::IsThisARomanNumeral(sPotentialRomanNumeral,
                                         NormString(sPotentialRomanNumeral, true, "V"));
}

}  // namespace quillmend::marc
