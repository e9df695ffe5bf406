// The EDTF checker's entry, its level dispatcher and levels 0 and 1.
#include "validation/special/edtf_date.h"

#include <cstddef>
#include <string>
#include <string_view>

#include "validation/special/edtf_internal.h"

namespace quillmend::validation {
namespace internal {
namespace {

// Two digits whose value lies from `low` to `high`: the code lists of
// months, days, hours, minutes, seconds and seasons. Exactly two digits, so
// a value with a separator inside never passes as a code.
bool TwoDigitCode(std::string_view s, int low, int high) {
  // The size test comes first, so both characters exist when they are read, and an empty piece
  // left by a separator at the end of a text is refused here.
  if (s.size() != 2 || !IsDigit(s[0]) || !IsDigit(s[1])) return false;
  const int v = (s[0] - '0') * 10 + (s[1] - '0');
  return v >= low && v <= high;
}

bool Contains(std::string_view text, char c) { return text.find(c) != std::string_view::npos; }

bool IsTimeOfDay(std::string_view text) {
  // The one text with hour 24 that passes; "24:00:01" goes on to the hour range 0 to 23 and fails.
  if (text == "24:00:00") return true;
  const std::size_t first = text.find(':');
  if (first == std::string_view::npos) return false;
  const std::size_t second = text.find(':', first + 1);
  if (second == std::string_view::npos) return false;
  // The third piece runs to the end of the text, so a further colon, as in "10:20:30:40", leaves
  // "30:40", which is not two characters long.
  return TwoDigitCode(text.substr(0, first), 0, 23) &&
         TwoDigitCode(text.substr(first + 1, second - first - 1), 0, 59) &&
         TwoDigitCode(text.substr(second + 1), 0, 59);
}

// "Z", or a sign followed by "14:00", an hour 00 to 13, or hour ":" minute.
// A sign alone names no offset and is refused.
bool IsZoneOffset(std::string_view text) {
  if (text == "Z") return true;
  if (text.empty() || (text[0] != '+' && text[0] != '-')) return false;
  const std::string_view rest = text.substr(1);
  // Hour 14 is good only in this exact text: the ranges below stop at 13, so "+14" and "+14:30"
  // are both refused.
  if (rest == "14:00") return true;
  const std::size_t colon = rest.find(':');
  if (colon == std::string_view::npos) return TwoDigitCode(rest, 0, 13);
  return TwoDigitCode(rest.substr(0, colon), 0, 13) && TwoDigitCode(rest.substr(colon + 1), 0, 59);
}

bool IsDateAndTime(std::string_view text) {
  // The first "T" splits the text. The date side goes through EdtfIsPlainDate, so
  // "2004-06-15T10:00:00" passes while the eight-digit form before a "T" does not.
  const std::size_t t = text.find('T');
  if (t == std::string_view::npos) return false;
  return EdtfIsPlainDate(text.substr(0, t)) && EdtfIsTimeWithZone(text.substr(t + 1));
}

bool IsInterval(std::string_view text) {
  // Only the first slash splits; a second one stays in the right part, where no date rule accepts
  // it.
  const std::size_t slash = text.find('/');
  if (slash == std::string_view::npos) return false;
  return EdtfIsPlainDate(text.substr(0, slash)) && EdtfIsPlainDate(text.substr(slash + 1));
}

// Qualifiers are dropped before the test and not reported back: "2004-06~" is judged as "2004-06".
// IsIntervalEnd builds on this, so "unknown" may stand at either end but "open" only at the right.
bool IsIntervalStart(std::string_view text) {
  if (text == "unknown") return true;
  std::string qualifiers;
  return EdtfIsDateOrSeason(EdtfStripQualifiers(text, qualifiers));
}

bool IsIntervalEnd(std::string_view text) { return text == "open" || IsIntervalStart(text); }

bool IsExtendedInterval(std::string_view text) {
  const std::size_t slash = text.find('/');
  // The slash at 1-based position 3 or later, and not the last character.
  if (slash == std::string_view::npos || slash < 2 || slash + 1 == text.size()) return false;
  const std::string_view left = text.substr(0, slash);
  const std::string_view right = text.substr(slash + 1);
  // A left side that reads as a start settles the case, and the two-digit rule below is not tried:
  // "2004/19" is refused.
  if (IsIntervalStart(left)) return IsIntervalEnd(right);
  // Two-digit values pair only with each other or an open or unknown end: "19/20~" passes,
  // "19/2004" does not.
  if (left == "unknown" || EdtfIsTwoDigitValue(1, left))
    return right == "unknown" || right == "open" || EdtfIsTwoDigitValue(1, right);
  return false;
}

// "y" and five or more digits, with an optional minus sign after the "y".
bool IsLongYear(std::string_view text) {
  // The length test also guards the read of text[1]. With a minus sign the least length grows to
  // 7, so "y-12345" passes and "y-1234" does not.
  if (text.size() < 6 || text[0] != 'y') return false;
  if (text[1] == '-') return text.size() >= 7 && AllDigits(text.substr(2));
  return AllDigits(text.substr(1));
}

// A qualifier pair that says "uncertain and approximate" reads as "%".
std::string CombinedQualifiers(const std::string& q) {
  // EdtfStripQualifiers lists each sign once, in the order met from the end, so both orders of the
  // pair have to be named. Three different signs stay as they are.
  if (q == "~?" || q == "?~" || q == "%") return "%";
  return q;
}

std::string ReplaceCommaBlanks(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    out += text[i];
    // Skips just one blank after a comma. With two blanks the second is kept, and ValidateEdtfDate
    // then refuses the text for containing a space.
    if (text[i] == ',' && i + 1 < text.size() && text[i + 1] == ' ') ++i;
  }
  return out;
}

}  // namespace

// Expects six or eight characters, already tested as digits by the callers: "20040615" gives
// "2004-06-15" and "200406" gives "2004-06". With fewer than four, the second substr would throw.
std::string EdtfReshapedDigits(std::string_view digits) {
  std::string out(digits.substr(0, 4));
  out += '-';
  out.append(digits.substr(4, 2));
  if (digits.size() == 8) {
    out += '-';
    out.append(digits.substr(6, 2));
  }
  return out;
}

bool EdtfIsYear(std::string_view text) {
  // Only the local view is shortened. Four digits must remain, so "-0044" is a year and "-044" is
  // not.
  if (!text.empty() && text[0] == '-') text.remove_prefix(1);
  return text.size() == 4 && AllDigits(text);
}

bool EdtfIsMonth(std::string_view text) { return TwoDigitCode(text, 1, 12); }

bool EdtfIsMonthDay(std::string_view text) {
  if (text.size() != 5 || text[2] != '-') return false;
  const std::string_view month = text.substr(0, 2);
  const std::string_view day = text.substr(3, 2);
  if (!EdtfIsMonth(month)) return false;
  // No leap-year test: 29 February always passes.
  if (month == "02") return TwoDigitCode(day, 1, 29);
  if (month == "04" || month == "06" || month == "09" || month == "11") return TwoDigitCode(day, 1, 30);
  return TwoDigitCode(day, 1, 31);
}

bool EdtfIsYearMonth(std::string_view text) {
  // The hyphen at position 5: a year with a minus sign stands only alone.
  if (text.find('-') != 4) return false;
  return EdtfIsYear(text.substr(0, 4)) && EdtfIsMonth(text.substr(5));
}

bool EdtfIsYearMonthDay(std::string& text, bool compact) {
  // All work is done on a copy, and `text` is assigned only after the last test. IsLevel1 and
  // IsLevel2 get the same string after a refusal, so they rely on finding it unchanged.
  std::string s = text;
  if (compact && s.size() == 8) {
    if (!AllDigits(s)) return false;
    s = EdtfReshapedDigits(s);
  }
  // First hyphen at index 4 and last at index 7 fix the yyyy-mm-dd shape, so the substr calls
  // below stay in range.
  if (s.size() != 10 || s.find('-') != 4 || s.rfind('-') != 7) return false;
  if (!EdtfIsYear(std::string_view(s).substr(0, 4)) || !EdtfIsMonthDay(std::string_view(s).substr(5))) return false;
  text = std::move(s);
  return true;
}

bool EdtfIsDate(std::string& text, bool compact) {
  return EdtfIsYear(text) || EdtfIsYearMonth(text) || EdtfIsYearMonthDay(text, compact);
}

bool EdtfIsPlainDate(std::string_view text) {
  // EdtfIsDate needs a string it may rewrite; the copy meets that and is then dropped.
  std::string copy(text);
  return EdtfIsDate(copy, false);
}

bool EdtfIsDateOrSeason(std::string_view text) { return EdtfIsPlainDate(text) || EdtfIsSeason(text); }

bool EdtfIsSeason(std::string_view text) {
  return text.size() == 7 && text.find('-') == 4 && EdtfIsYear(text.substr(0, 4)) &&
         TwoDigitCode(text.substr(5), 21, 24);
}

bool EdtfIsTwoDigitValue(int level, std::string_view text) {
  // One leading minus sign is allowed at either level. Level 0 then wants exactly two digits,
  // while other levels also take qualifiers, as in "19?".
  if (!text.empty() && text[0] == '-') text.remove_prefix(1);
  if (level == 0) return text.size() == 2 && AllDigits(text);
  std::string qualifiers;
  const std::string s = EdtfStripQualifiers(text, qualifiers);
  return s.size() == 2 && AllDigits(s);
}

std::string EdtfStripQualifiers(std::string_view text, std::string& qualifiers) {
  std::string out;
  out.reserve(text.size());
  // The index is unsigned, so the loop tests before it decrements; `i >= 0` would never end. `out`
  // fills up backwards and is turned round on return. "2004-06?~?" gives "2004-06" and the
  // qualifiers "?~".
  for (std::size_t i = text.size(); i-- > 0;) {
    const char c = text[i];
    if (c == '?' || c == '~' || c == '%') {
      if (!Contains(qualifiers, c)) qualifiers += c;
    } else {
      out += c;
    }
  }
  return std::string(out.rbegin(), out.rend());
}

bool EdtfChecker::IsLevel0(std::string& text) {
  return EdtfIsDate(text, true) || IsDateAndTime(text) || IsInterval(text);
}

bool EdtfChecker::IsLevel1(std::string& text) {
  return IsQualifiedDate(1, text) || IsUnspecifiedDate(1, text) || IsExtendedInterval(text) ||
         IsLongYear(text) || EdtfIsSeason(text);
}

bool EdtfChecker::IsQualifiedDate(int level, std::string& text) {
  std::string qualifiers;
  std::string s = EdtfStripQualifiers(text, qualifiers);
  const bool changed = s != text;
  if (IsUnspecifiedDate(level, s)) {
    if (changed) normalised_ = s + CombinedQualifiers(qualifiers);
    return true;
  }
  // The compact form is off here, so "20040615?" is refused as a qualified date. IsListMember puts
  // hyphens into such digits before it calls this rule.
  if (!EdtfIsDate(s, false)) return false;
  if (changed) normalised_ = s + CombinedQualifiers(qualifiers);
  // The qualifiers move to the end: "2004?-06" comes back as "2004-06?". The normalised form
  // differs only for a pair of "?" and "~", which it writes as "%".
  text = s + qualifiers;
  return true;
}

bool EdtfChecker::IsUnspecifiedDate(int level, std::string_view text) {
  if (level != 1 && level != 2) return false;
  // Unspecified year digits are filled with zeros so that the ordinary year rule can judge the
  // rest: "19uu" is tested as "1900", "199u" as "1990".
  const auto year = [](std::string_view head, std::string_view fill) {
    return EdtfIsYear(std::string(head) + std::string(fill));
  };
  std::string form;
  bool matched = false;
  switch (text.size()) {
    case 4:
      // The two-digit ending must be tried before the single "u", which also matches "19uu" but
      // would test "19u0" and fail.
      if (text.ends_with("uu")) {
        matched = year(text.substr(0, 2), "00");
        form = std::string(text.substr(0, 2)) + "XX";
      } else if (text.ends_with("u")) {
        matched = year(text.substr(0, 3), "0");
        form = std::string(text.substr(0, 3)) + "X";
      }
      break;
    case 7:
      if (text.substr(4) == "-uu") {
        matched = EdtfIsYear(text.substr(0, 4));
        form = std::string(text.substr(0, 4)) + "-XX";
      }
      break;
    case 10:
      // Tried before the "-uu" ending for the same reason: "2004-uu-uu" has that ending too, and
      // "2004-uu" is no year and month.
      if (text.substr(4) == "-uu-uu") {
        matched = EdtfIsYear(text.substr(0, 4));
        form = std::string(text.substr(0, 4)) + "-XX-XX";
      } else if (text.substr(7) == "-uu") {
        matched = EdtfIsYearMonth(text.substr(0, 7));
        form = std::string(text.substr(0, 7)) + "-XX";
      } else if (text.substr(2, 2) == "uu") {
        // "19uu-02-29" is tested as "1900-02-29", which passes because EdtfIsMonthDay allows 29
        // February in any year.
        std::string filled = std::string(text.substr(0, 2)) + "00" + std::string(text.substr(4));
        matched = EdtfIsYearMonthDay(filled, false);
        form = std::string(text.substr(0, 2)) + "XX" + std::string(text.substr(4));
      }
      break;
    default:
      break;
  }
  if (matched) normalised_ = form;
  if (level == 2) return EdtfIsPartiallyUnspecified(text);
  return matched;
}

}  // namespace internal

using internal::EdtfChecker;

EdtfReading ReadEdtfDate(std::string_view text) {
  EdtfChecker checker(text);
  EdtfReading reading;
  // One copy goes through all the levels. A rule that refuses leaves it as it was, so a later
  // level still sees the caller's text.
  std::string copy(text);
  if (checker.IsLevel0(copy)) {
    reading.level = 0;
  } else if (checker.IsLevel1(copy)) {
    reading.level = 1;
  } else if (checker.IsLevel2(copy)) {
    reading.level = 2;
  }
  reading.text = std::move(copy);
  reading.normalised = checker.normalised();
  return reading;
}

bool ValidateEdtfDate(std::string_view tag, std::string_view code, std::string& date, std::string& message,
                      bool reshape, bool level0_only) {
  const std::string text = internal::ReplaceCommaBlanks(date);
  const std::string lead = std::string(tag) + " $" + std::string(code) + ":";
  if (internal::Contains(text, ' ')) {
    message = lead + text + " contains a space";
    return false;
  }
  const EdtfReading reading = ReadEdtfDate(text);
  bool valid = reading.level >= 0;
  if (!valid) {
    message = lead + text + " is not a valid EDTF level 0, 1, or 2 expression";
  } else if (level0_only && reading.level > 0) {
    message = lead + reading.text + " is a valid EDTF level " + std::to_string(reading.level) +
              " expression; add $2 edtf";
    valid = false;
  }
  if (!valid) {
    // This replaces the message set above, lead included, when the refused text is just two
    // digits, such as "19".
    if (internal::EdtfIsTwoDigitValue(0, text)) message = "Century is not EDTF";
    return false;
  }
  if (!reshape) {
    date = reading.text;
    return true;
  }
  const std::string& n = reading.normalised;
  if (n.size() == 6 || n.size() == 8) {
    // An eight-digit date is accepted without a change to the normalised form, so the hyphens are
    // added here.
    if (internal::AllDigits(n)) date = internal::EdtfReshapedDigits(n);
  } else if (internal::Contains(date, '-')) {
    // A date that came with hyphens takes the normalised form, so "2004-uu" becomes "2004-XX".
    date = n;
  } else if (internal::Contains(reading.text, '-')) {
    // The level rules added hyphens that the normalised form lacks: "[20040615,20050101]" reads as
    // "[2004-06-15,2005-01-01]", and that text is the one to keep.
    date = reading.text;
  } else {
    date = n;
  }
  return true;
}

bool EdtfIsTimeWithZone(std::string_view text) {
  // A time holds only digits and colons, so the first "Z", "-" or "+" can only begin the zone. The
  // sign stays with the second part, because IsZoneOffset reads it.
  std::size_t p = text.find('Z');
  if (p == std::string_view::npos) p = text.find('-');
  if (p == std::string_view::npos) p = text.find('+');
  if (p == std::string_view::npos) return internal::IsTimeOfDay(text);
  return internal::IsTimeOfDay(text.substr(0, p)) && internal::IsZoneOffset(text.substr(p));
}

}  // namespace quillmend::validation
