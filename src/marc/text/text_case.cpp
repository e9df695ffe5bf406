// Case rules of the record object. Subfield codes never change case. In
// UTF-8 each character goes through the character tables; outside it only
// a-z and the eight MARC-8 special letters with a case are touched, and
// SafeUCase leaves the special small letters as they are, so that keys built
// on it match what earlier versions stored.
#include <string>
#include <string_view>

#include "common/ascii.h"
#include "marc/record/record_internal.h"
#include "marc/text/text_rules_internal.h"
#include "marc/utf8_marc_record.h"

namespace quillmend::marc {

namespace text_rules {

namespace {

using common::IsAsciiDigit;
using common::IsAsciiLower;
using common::IsAsciiUpper;

// L and O with stroke, D with stroke, thorn, AE, OE, O and U with horn.
constexpr std::string_view kSpecialCapitals = "\xA1\xA2\xA3\xA4\xA5\xA6\xAC\xAD";
constexpr std::string_view kSpecialSmall = "\xB1\xB2\xB3\xB4\xB5\xB6\xBC\xBD";
constexpr std::string_view kCurrencySymbols = "$\xB9";
constexpr std::string_view kMathSymbols = "+-=\xAB";

bool IsOneOf(char c, std::string_view list) { return list.find(c) != std::string_view::npos; }

bool InStopSet(std::string_view category) {
  return category == "Lu" || category == "Lt" || category == "Nd" || category == "Nl" || category == "No" ||
         category == "Sc" || category == "Sm";
}

std::string ChangeCase(std::string_view text, bool upper, bool utf8) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t pos = 0; pos < text.size();) {
    if (text[pos] == kDelimiter) {
      out.append(text.substr(pos, 2));
      pos += 2;
      continue;
    }
    if (utf8) {
      const std::string_view ch = FirstChar(text.substr(pos));
      out.append(upper ? CharUCase(ch) : CharLCase(ch));
      pos += ch.size();
      continue;
    }
    const char c = text[pos++];
    if (upper) {
      out.push_back(common::AsciiUpper(c));
    } else if (const std::size_t at = kSpecialCapitals.find(c); at != std::string_view::npos) {
      out.push_back(kSpecialSmall[at]);
    } else {
      out.push_back(common::AsciiLower(c));
    }
  }
  return out;
}

// Splits off what the first-word rules pass over: a leading delimiter and
// code, and with `linkage` a $6 with its data and the next delimiter and code.
std::size_t PrefixLength(std::string_view text, bool linkage) {
  if (text.empty() || text[0] != kDelimiter) return 0;
  const std::size_t code_end = std::min<std::size_t>(2, text.size());
  if (linkage && text.size() >= 2 && text[1] == '6') {
    const std::size_t next = text.find(kDelimiter, 2);
    if (next != std::string_view::npos) return std::min(text.size(), next + 2);
  }
  return code_end;
}

// Upper-cases (or lower-cases) the first cased letter unless a character of
// the stop set comes first; `changed` tells whether anything was replaced.
std::string FirstWordCase(std::string_view work, bool upper, bool utf8, bool& changed) {
  changed = false;
  for (std::size_t pos = 0; pos < work.size();) {
    if (utf8) {
      const std::string_view ch = FirstChar(work.substr(pos));
      const std::string_view category = CharCategory(ch);
      if (category == (upper ? "Ll" : "Lu")) {
        changed = true;
        return std::string(work.substr(0, pos)) + (upper ? CharUCase(ch) : CharLCase(ch)) +
               std::string(work.substr(pos + ch.size()));
      }
      if (InStopSet(category) || (!upper && category == "Ll")) return std::string(work);
      pos += ch.size();
      continue;
    }
    const char c = work[pos];
    const auto b = static_cast<unsigned char>(c);
    const std::string_view same_case = upper ? kSpecialCapitals : kSpecialSmall;
    const std::string_view other_case = upper ? kSpecialSmall : kSpecialCapitals;
    if ((upper ? IsAsciiUpper(b) : IsAsciiLower(b)) || IsOneOf(c, same_case)) return std::string(work);
    std::string out(work);
    if (upper ? IsAsciiLower(b) : IsAsciiUpper(b)) {
      out[pos] = upper ? common::AsciiUpper(c) : common::AsciiLower(c);
      changed = true;
      return out;
    }
    if (const std::size_t at = other_case.find(c); at != std::string_view::npos) {
      out[pos] = same_case[at];
      changed = true;
      return out;
    }
    if (IsAsciiDigit(b) || IsOneOf(c, kCurrencySymbols) || IsOneOf(c, kMathSymbols)) return out;
    ++pos;
  }
  return std::string(work);
}

}  // namespace

std::string SafeUCase(std::string_view text, bool utf8) { return ChangeCase(text, true, utf8); }
std::string SafeLCase(std::string_view text, bool utf8) { return ChangeCase(text, false, utf8); }

std::string UCaseFirstWord(std::string_view text, bool at_hyphens, bool utf8) {
  if (text.empty()) return {};
  const std::size_t prefix = PrefixLength(text, true);
  bool changed = false;
  std::string work = FirstWordCase(text.substr(prefix), true, utf8, changed);
  if (utf8 && at_hyphens) {
    const std::size_t delimiter = work.find(kDelimiter);
    const std::size_t end = delimiter == std::string::npos ? work.size() : delimiter;
    std::string head;
    for (std::size_t pos = 0; pos < end;) {
      const std::string_view ch = FirstChar(std::string_view(work).substr(pos, end - pos));
      if (pos > 0 && work[pos - 1] == '-' && CharCategory(ch) == "Ll") {
        head += CharUCase(ch);
        changed = true;
      } else {
        head.append(ch);
      }
      pos += ch.size();
    }
    work = head + work.substr(end);
  }
  if (!changed) return std::string(text);
  return std::string(text.substr(0, prefix)) + work;
}

std::string LCaseFirstWord(std::string_view text, bool utf8) {
  if (text.empty()) return {};
  const std::size_t prefix = PrefixLength(text, false);
  bool changed = false;
  const std::string work = FirstWordCase(text.substr(prefix), false, utf8, changed);
  if (!changed) return std::string(text);
  return std::string(text.substr(0, prefix)) + work;
}

std::string SafeTitleCase(std::string_view text, std::string_view words_not_uppercased, const TextMode& mode) {
  if (words_not_uppercased.size() < 2) return std::string(text);
  std::string work = AddSpacesAroundDelimiters(text);
  const bool spaced = work != text;
  work = SafeLCase(work, mode.utf8);
  const bool blank_in_front = work.empty() || work.front() != ' ';
  if (blank_in_front) work.insert(work.begin(), ' ');
  const bool blank_at_end = work.back() != ' ';
  if (blank_at_end) work.push_back(' ');

  const auto capitalise = [&](std::string_view word) {
    const std::string key = "*" + NormString(word, true, mode) + "*";
    if (words_not_uppercased.find(key) != std::string_view::npos) return std::string(word);
    return UCaseFirstWord(word, false, mode.utf8);
  };
  std::size_t p = work.find(' ');
  std::size_t q = p == std::string::npos ? p : work.find(' ', p + 1);
  while (p != std::string::npos && q != std::string::npos) {
    if (q - p > 1) {
      const std::string word = work.substr(p + 1, q - p - 1);
      std::string replaced;
      if (word[0] == kDelimiter) {
        replaced = word;
      } else if (word.find('\'') == 1) {  // l'homme: two words
        replaced = capitalise(std::string_view(word).substr(0, 2)) + capitalise(std::string_view(word).substr(2));
      } else {
        replaced = capitalise(word);
      }
      work.replace(p + 1, q - p - 1, replaced);
      // A case change may alter the octet count; the blank after the word
      // moves with it.
      q = p + 1 + replaced.size();
    }
    p = q;
    q = work.find(' ', p + 1);
  }

  if (blank_in_front) work.erase(0, 1);
  if (blank_at_end && !work.empty()) work.pop_back();
  return spaced ? RemoveSpacesAroundDelimiters(work) : work;
}

std::string SafeSentenceCase(std::string_view text, bool utf8) {
  const bool lead_blank = !text.empty() && text.front() == ' ';
  const bool trail_blank = !text.empty() && text.back() == ' ';
  std::string work = UCaseFirstWord(SafeLCase(common::Trim(text), utf8), false, utf8);
  for (std::size_t k = work.find(". "); k != std::string::npos; k = work.find(". ", k + 2)) {
    const std::string rest(common::Trim(std::string_view(work).substr(k + 2)));
    work = work.substr(0, k + 2) + UCaseFirstWord(rest, false, utf8);
  }
  if (lead_blank && (work.empty() || work.front() != ' ')) work.insert(work.begin(), ' ');
  if (trail_blank && (work.empty() || work.back() != ' ')) work.push_back(' ');
  return work;
}

}  // namespace text_rules

namespace tr = text_rules;

std::string Utf8MarcRecordClass::SafeUCase(std::string_view sSourceString) const {
  return tr::SafeUCase(sSourceString, utf8_mode_);
}

std::string Utf8MarcRecordClass::SafeLCase(std::string_view sSourceString) const {
  return tr::SafeLCase(sSourceString, utf8_mode_);
}

std::string Utf8MarcRecordClass::UCaseFirstWord(std::string_view sString, bool bUppercaseAtHyphens) const {
  return tr::UCaseFirstWord(sString, bUppercaseAtHyphens, utf8_mode_);
}

std::string Utf8MarcRecordClass::LCaseFirstWord(std::string_view sString) const {
  return tr::LCaseFirstWord(sString, utf8_mode_);
}

std::string Utf8MarcRecordClass::SafeTitleCase(std::string_view sSourceString,
                                               std::string_view sWordsNotToBeUppercased) const {
  return tr::SafeTitleCase(sSourceString, sWordsNotToBeUppercased, TextRulesMode());
}

std::string Utf8MarcRecordClass::SafeSentenceCase(std::string_view sSourceString) const {
  return tr::SafeSentenceCase(sSourceString, utf8_mode_);
}

}  // namespace quillmend::marc
