// The standard-number checker's choice of branch, and the ISBN, ISSN and
// ISMN branches: each separates the number from a qualifier, checks its
// characters and check digit, and accepts, rewrites or refuses it.
#include "validation/special/standard_numbers.h"

#include <cstddef>
#include <string>
#include <string_view>

#include "marc/utf8_marc_record.h"
#include "validation/special/standard_numbers_internal.h"

namespace quillmend::validation {
namespace internal {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
// Meaningful only for '0' to '9'; the check-digit loops below test IsDigit before they call it.
int DigitValue(char c) { return c - '0'; }
// Changes a to z only and swaps one octet for one, so lengths and offsets stay the same, even
// inside UTF-8 text. CheckIssn depends on this when it goes back from the upper-cased copy to the
// value.
char AsciiUpper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// Looks at the field's real tag, not at `check_as_tag`: a value checked as "020" but standing in a
// 776 gets the wording for other fields.
bool IsZeroXField(const StandardNumberField& field) { return !field.tag.empty() && field.tag[0] == '0'; }
bool InvalidNumberSubfield(char code) { return code == 'y' || code == 'z'; }

std::string Quoted(std::string_view what, std::string_view value) {
  return std::string(what) + " (" + std::string(value) + ")";
}

// The end of a check-digit message: a 0XX field has a subfield for invalid
// numbers to move the value to; other fields are only to be checked.
std::string CheckDigitMessage(std::string_view kind, std::string_view value, const StandardNumberField& field,
                              std::string_view move_to) {
  std::string line = "Check-digit in " + Quoted(kind, value) + " improper; ";
  if (IsZeroXField(field)) {
    line += "revise, move to subfield $" + std::string(move_to) + ", or delete subfield";
  } else {
    line += "check for accuracy";
  }
  return line;
}

// The qualifier's normal form: trimmed, with one blank in front.
std::string QualifierForm(std::string_view qualifier) {
  // The leading blank lets callers append the result straight to the number: "(pbk.) " becomes "
  // (pbk.)". An empty or all-blank qualifier gives "", so a bare number gets no trailing blank.
  const std::string_view q = TrimBlanks(qualifier);
  return q.empty() ? std::string() : " " + std::string(q);
}

// Weighted sum of a 13-digit number's first twelve digits (weights 1 and
// 3) plus its thirteenth; -1 at the first character that is not a digit,
// whose index goes to `bad`.
int Ean13Sum(std::string_view number, std::size_t& bad) {
  // `number` must hold at least 13 characters; both callers test the size first. The number is
  // valid when the sum divides by 10: 9780306406157 gives 9+21+8+0+3+0+6+12+0+18+1+15+7 = 100. A
  // true sum is never negative, so -1 is unambiguous.
  int sum = 0;
  for (std::size_t i = 0; i < 13; ++i) {
    if (!IsDigit(number[i])) {
      bad = i;
      return -1;
    }
    sum += DigitValue(number[i]) * (i == 12 || i % 2 == 0 ? 1 : 3);
  }
  return sum;
}

}  // namespace

// The lead octet alone gives the length, and a stray continuation octet counts as one character.
// The result is cut to what is left of the text, and is 0 only at or past its end, so loops that
// advance by it always move on and never overrun.
std::size_t CharacterReader::OctetsAt(std::string_view text, std::size_t at) const {
  if (at >= text.size()) return 0;
  if (!utf8_) return 1;
  const auto c = static_cast<unsigned char>(text[at]);
  const std::size_t n = c < 0xC0 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
  return n < text.size() - at ? n : text.size() - at;
}

std::size_t CharacterReader::Count(std::string_view text) const {
  std::size_t n = 0;
  for (std::size_t at = 0; at < text.size(); at += OctetsAt(text, at)) ++n;
  return n;
}

// Returns a view into `text`, the whole of it when it holds fewer than `n` characters.
std::string_view CharacterReader::Left(std::string_view text, std::size_t n) const {
  std::size_t at = 0;
  for (; n > 0 && at < text.size(); --n) at += OctetsAt(text, at);
  return text.substr(0, at);
}

// Characters can be measured only from their lead octets, so the tail is found from the front: of
// five characters with `n` 2, the first three are measured and skipped.
std::string_view CharacterReader::Right(std::string_view text, std::size_t n) const {
  const std::size_t count = Count(text);
  if (count <= n) return text;
  return text.substr(Left(text, count - n).size());
}

std::string_view TrimBlanks(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

// Strips a label, splits number from qualifier, normalizes the number, then tests length and check
// digit. `text` is a view into `value`, so `value` may be replaced only at the end, once both
// parts are copied; the messages also quote it as it was given.
StandardNumberResult CheckIsbn(const StandardNumberField& field, std::string& value, std::string& message) {
  std::string_view text = value;
  bool label = false;
  if (text.size() >= 5) {
    std::string head(text.substr(0, 5));
    for (char& c : head) c = AsciiUpper(c);
    if (head == "ISBN:" || head == "ISBN ") {
      label = true;
      text = TrimBlanks(text.substr(5));
    }
  }
  std::string number;
  std::size_t at = 0;
  // Blanks are dropped and the first character that cannot belong to a number starts the
  // qualifier: "0-306-40615-2 (pbk.)" splits into "0-306-40615-2" and " (pbk.)". Digits parted
  // only by blanks run together, so a second number behind the first shows up as a wrong length.
  for (; at < text.size(); ++at) {
    const char c = text[at];
    if (c == ' ') continue;
    if (!IsDigit(c) && c != '-' && c != 'x' && c != 'X') break;
    number += c;
  }
  const std::string qualifier = QualifierForm(text.substr(at));
  bool lower_case = false;
  bool hyphens = false;
  std::string upper;
  for (const char c : number) {
    if (c == 'x') lower_case = true;
    if (c == '-') {
      hyphens = true;
      continue;
    }
    upper += AsciiUpper(c);
  }
  number = std::move(upper);
  bool nine_digits = false;
  // The zero put in front adds 0 times 10 to the sum, so the check digit still holds: 306406152
  // becomes 0306406152, whose sum is 132, or 12 times 11.
  if (number.size() == 9) {
    number.insert(0, 1, '0');
    nine_digits = true;
  }
  const std::string length_message =
      Quoted("ISBN", value) + (qualifier.empty() ? " has incorrect length" : " has incorrect length or bad data");
  const auto unrecognized = [&](char c) {
    message = "Unrecognized character (" + std::string(1, c) + ") in " + Quoted("ISBN", value);
    return kNumberUnusable;
  };
  bool valid = false;
  if (number.size() == 13) {
    if (!number.starts_with("978") && !number.starts_with("979")) {
      message = "ISBN-13 (" + number + ") must begin '978' or '979'";
      return kNumberUnusable;
    }
    std::size_t bad = 0;
    const int sum = Ean13Sum(number, bad);
    if (sum < 0) return unrecognized(number[bad]);
    valid = sum % 10 == 0;
  } else if (number.size() == 10) {
    int sum = 0;
    for (std::size_t i = 0; i < 10; ++i) {
      const char c = number[i];
      // X stands for ten and only in the last place; anywhere else it is reported as unrecognized.
      if (i == 9 && c == 'X') {
        sum += 10;
      } else if (IsDigit(c)) {
        sum += DigitValue(c) * static_cast<int>(10 - i);
      } else {
        return unrecognized(c);
      }
    }
    valid = sum % 11 == 0;
  } else {
    message = Quoted("ISBN", value) +
              (qualifier.empty() ? " has incorrect length" : " has incorrect length or has bad data");
    return kNumberUnusable;
  }

  if (!valid) {
    // Only a wrong check digit is excused in $y and $z; a wrong length, prefix or character has
    // already been refused above, whatever the subfield.
    if (InvalidNumberSubfield(field.code)) return kNumberAcceptable;
    message = nine_digits ? length_message : CheckDigitMessage("ISBN", value, field, "z");
    return kNumberUnusable;
  }
  if (field.code == 'z' && field.check_as_tag == "020") {
    message = Quoted("ISBN", value) + " in subfield $z is valid for use in subfield $a";
    return kNumberBelongsInA;
  }
  std::string normal = number + qualifier;
  // From here the number is valid and only its form can differ. One message is given, the first
  // that applies; when only blanks differ, the value is rewritten with `message` left as it came.
  if (normal == value) return kNumberAcceptable;
  if (nine_digits) {
    message = length_message;
  } else if (hyphens) {
    message = "Remove hyphen(s) from " + Quoted("ISBN", value);
  } else if (lower_case) {
    message = "Need upper-case character in " + Quoted("ISBN", value);
  } else if (label) {
    message = "Remove prefix from " + Quoted("ISBN", value);
  }
  value = std::move(normal);
  return kNumberRewritten;
}

// Works by fixed octet positions: four digits, a hyphen, three digits and the check character.
// Nothing is trimmed first, so a leading blank shifts every position and the value is refused.
StandardNumberResult CheckIssn(const StandardNumberField& field, bool utf8, std::string& value,
                               std::string& message) {
  if (value.size() < 9) {
    message = Quoted("ISSN", value) + " has incorrect length";
    return kNumberUnusable;
  }
  // Whatever follows the ninth octet is kept unchanged as a qualifier, unless it starts with a
  // digit, which would make the number too long.
  const std::string rest = value.substr(9);
  if (!rest.empty() && IsDigit(rest[0])) {
    message = "Invalid character(s) (" + rest + ") in " + Quoted("ISSN", value);
    return kNumberUnusable;
  }
  std::string number = value.substr(0, 9);
  bool lower_case = false;
  for (char& c : number) {
    const char u = AsciiUpper(c);
    if (u != c) lower_case = true;
    c = u;
  }
  if (number[4] != '-') {
    message = Quoted("ISSN", value) + " requires hyphen as 5th character";
    return kNumberUnusable;
  }
  int sum = 0;
  for (std::size_t i = 0; i < 9; ++i) {
    if (i == 4) continue;
    const char c = number[i];
    const bool check = i == 8;
    if (IsDigit(c)) {
      // The weights run 8 to 5 before the hyphen and 4 to 2 after it; `i - 1` makes up for the
      // hyphen's place. 0378-5955 gives 0+21+42+40+20+27+10+5 = 165, or 15 times 11.
      sum += DigitValue(c) * (check ? 1 : static_cast<int>(8 - (i < 4 ? i : i - 1)));
    } else if (check && c == 'X') {
      sum += 10;
    } else {
      // The character named whole: in UTF-8 the one that holds this octet,
      // read from the value (upper-casing moved no octet).
      std::string named(1, c);
      if (utf8) {
        const CharacterReader chars(true);
        std::size_t start = i;
        while (start > 0 && (static_cast<unsigned char>(value[start]) & 0xC0) == 0x80) --start;
        // Read from `value` because `number` is cut at nine octets and may end inside a character.
        named = std::string(chars.CharAt(value, start));
        for (char& n : named) n = AsciiUpper(n);
      }
      message = "Invalid character (" + named + ") in " + Quoted("ISSN", value);
      return kNumberUnusable;
    }
  }
  if (sum % 11 != 0) {
    // A wrong check digit where invalid numbers belong is no fault.
    if (InvalidNumberSubfield(field.code)) return kNumberAcceptable;
    message = CheckDigitMessage("ISSN", value, field, "y");
    return kNumberUnusable;
  }
  if (field.check_as_tag == "022" && InvalidNumberSubfield(field.code)) {
    message = Quoted("ISSN", value) + " in subfield $" + std::string(1, field.code) +
              " is valid for use in subfield $a";
    return kNumberBelongsInA;
  }
  // `number` can differ from the value only by its upper-cased check character, so the one rewrite
  // is of the kind "2434-561x" to "2434-561X".
  std::string normal = number + rest;
  if (normal == value) return kNumberAcceptable;
  if (lower_case) message = "Need upper-case character in " + Quoted("ISSN", value);
  value = std::move(normal);
  return kNumberRewritten;
}

// Only a first indicator of 2 marks the value as an ISMN; with any other, or none, it is accepted
// unread. Of the refusals, only those of 13-character numbers word a message.
StandardNumberResult CheckIsmn(const StandardNumberField& field, std::string& value, std::string& message) {
  if (field.indicators.empty() || field.indicators[0] != '2') return kNumberAcceptable;
  const std::string_view text = TrimBlanks(value);
  std::string number;
  std::size_t at = 0;
  for (; at < text.size(); ++at) {
    const char c = text[at];
    if (c == ' ') continue;
    if (c == '-') continue;  // hyphens are read past and left out of the number
    if (!IsDigit(c) && c != 'M' && c != 'm') break;
    number += AsciiUpper(c);
  }
  const std::string qualifier = QualifierForm(text.substr(at));
  if (number.size() == 10) {
    if (number[0] != 'M') return kNumberUnusable;
    // The digits after the M take weights 1 and 3 in turn: M230671187 gives 9+2+9+0+18+7+3+1+24+7
    // = 80, which divides by 10. A second M fails the digit test.
    int sum = 9;  // "M" counts 3, weighted 3
    for (std::size_t i = 1; i < 10; ++i) {
      if (!IsDigit(number[i])) return kNumberUnusable;
      sum += DigitValue(number[i]) * (i % 2 == 0 ? 3 : 1);
    }
    if (sum % 10 != 0) return kNumberUnusable;
    std::string normal = number + qualifier;
    if (normal == value) return kNumberAcceptable;
    value = std::move(normal);
    return kNumberRewritten;
  }
  if (number.size() == 13) {
    std::size_t bad = 0;
    const int sum = Ean13Sum(number, bad);
    if (sum < 0) {
      message = "Unrecognized character (" + std::string(1, number[bad]) + ") in " + Quoted("ISBN", value);
      return kNumberUnusable;
    }
    // A valid number is not rewritten, even when it was written with
    // hyphens or blanks.
    if (sum % 10 == 0 || InvalidNumberSubfield(field.code)) return kNumberAcceptable;
    message = CheckDigitMessage("ISMN", value, field, "z");
    return kNumberUnusable;
  }
  return kNumberUnusable;
}

}  // namespace internal

// The line feed goes between lines only, so the first line gets none in front.
void AppendMessageLine(std::string& message, std::string_view line) {
  if (!message.empty()) message += '\n';
  message.append(line);
}

StandardNumberResult CheckStandardNumber(const StandardNumberField& field, StandardNumberHost& host,
                                         std::string& value, std::string& prefix, std::string& message) {
  StandardNumberField f = field;
  // Filled in on the copy, leaving the caller's field as it was. The checks read it too: CheckIsbn
  // and CheckIssn compare it with "020" and "022" before they answer kNumberBelongsInA.
  if (f.check_as_tag.empty()) f.check_as_tag = f.tag;
  const bool utf8 = host.record.CharacterSetOut() == "U";
  const std::string_view as = f.check_as_tag;
  if (as == "010") return internal::CheckLccn(f, host, value, prefix, message);
  if (as == "016") return internal::CheckNationalBibliographyNumber(utf8, value);
  if (as == "020") return internal::CheckIsbn(f, value, message);
  if (as == "022") return internal::CheckIssn(f, utf8, value, message);
  if (as == "024") return internal::CheckIsmn(f, value, message);
  if (as == "045") return internal::CheckTimePeriod(f.code, value);
  if (as == "046") return internal::CheckSpecialCodedDate(f.code, value);
  if (as == "263") return internal::CheckProjectedPublicationDate(value);
  // Reached only when no tag above matched, so the tag outranks the code: $x of an 020 is checked
  // as an ISBN, while $x of a 773 is checked as an ISSN and its $z as an ISBN.
  if (f.code == 'x') return internal::CheckIssn(f, utf8, value, message);
  return internal::CheckIsbn(f, value, message);
}

}  // namespace quillmend::validation
