// Sorting forms of dates: the key of a name's dates ($d), the key of a
// chronological subdivision ($y) and the per-subfield sorting form that
// dispatches to them. Keys are fixed-width digit groups: every B.C. date
// (and every open start, "to 1500") files before every A.D. date, and end
// dates are stored as 9999 minus the year so that longer periods file first.
#include <algorithm>
#include <array>

#include "common/ascii.h"
#include "marc/record/record_internal.h"
#include "marc/text/text_forms_internal.h"
#include "marc/text/text_rules_internal.h"
#include "marc/utf8_marc_record.h"

namespace quillmend::marc {
namespace text_forms {
namespace {

using common::DigitAt;
using common::IsAsciiDigit;
using common::Trim;
using common::TrimmedCopy;

bool NonZeroDigitAt(std::string_view s, std::size_t i) { return DigitAt(s, i) && s[i] != '0'; }

// The value of the leading digits (after leading blanks); 0 when none.
// Large runs saturate rather than overflow.
std::int64_t LeadingValue(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size() && s[i] == ' ') ++i;
  std::int64_t v = 0;
  for (; DigitAt(s, i); ++i)
    if (v < 100000000000LL) v = v * 10 + (s[i] - '0');
  return v;
}

std::string DigitsOnly(std::string_view s) {
  std::string out;
  for (const char c : s)
    if (IsAsciiDigit(static_cast<unsigned char>(c))) out.push_back(c);
  return out;
}

// The last `width` characters of `pad` followed by `s` (so "0000" and 44
// give "0044"; a longer `s` keeps its last `width`).
std::string LastOf(std::string_view pad, std::string_view s, std::size_t width) {
  const std::string joined = std::string(pad) + std::string(s);
  return joined.size() <= width ? joined : joined.substr(joined.size() - width);
}
std::string Four(std::int64_t v) { return LastOf("0000", std::to_string(std::max<std::int64_t>(v, 0)), 4); }
std::string PadLeft(std::string s, std::size_t width) {
  if (s.size() < width) s.insert(0, width - s.size(), '0');
  return s;
}

// Every occurrence of `find` replaced by `by` (left to right, not rescanned).
std::string ReplaceAll(std::string_view text, std::string_view find, std::string_view by) {
  std::string out;
  std::size_t from = 0;
  for (std::size_t at = text.find(find); at != std::string_view::npos; at = text.find(find, from)) {
    out.append(text.substr(from, at - from)).append(by);
    from = at + find.size();
  }
  out.append(text.substr(from));
  return out;
}

// Applies the comma rule of an era marker found in `text`: ", M" loses its
// comma, or else ",M" gets a blank for its comma (first occurrence only).
void MendCommaBefore(std::string& text, std::string_view marker, bool blank_form_too) {
  const std::string spaced = ", " + std::string(marker);
  const std::size_t at = text.find(spaced);
  if (at != std::string::npos) {
    text.erase(at, 1);
    return;
  }
  if (!blank_form_too) return;
  const std::size_t tight = text.find("," + std::string(marker));
  if (tight != std::string::npos) text[tight] = ' ';
}

// Finds `marker` in `text` but not as the tail of a "B.C.E."-style marker,
// whose "C.E." is no A.D. marker.
bool HoldsAdMarker(std::string_view text, std::string_view marker) {
  for (std::size_t at = text.find(marker); at != std::string_view::npos; at = text.find(marker, at + 1)) {
    const std::string_view before = text.substr(0, at);
    const bool in_bce = marker[0] == 'C' && (before.ends_with("B.") || before.ends_with("B. "));
    if (!in_bce) return true;
  }
  return false;
}

constexpr std::array<std::string_view, 12> kMonthNames = {
    "JANUARY ", "FEBRUARY ", "MARCH ", "APRIL ", "MAY ", "JUNE ",
    "JULY ", "AUGUST ", "SEPTEMBER ", "OCTOBER ", "NOVEMBER ", "DECEMBER "};

std::string TwoDigitDay(std::string_view text) { return LastOf("00", std::to_string(LeadingValue(text)), 2); }

}  // namespace

void DateEraFlags(std::string& text, bool& bc, bool& ad) {
  bc = false;
  ad = false;
  if (text.find("B.C.") != std::string::npos) {
    bc = true;
    MendCommaBefore(text, "B.C.", true);
  } else if (text.find("B. C.") != std::string::npos) {
    bc = true;
    MendCommaBefore(text, "B. C.", true);
  } else if (text.find(" BC") != std::string::npos) {
    bc = true;
    MendCommaBefore(text, "BC", false);
  }
  for (const std::string_view marker : {"C.E.", "C. E.", "A.D.", "A. D."}) {
    if (HoldsAdMarker(text, marker)) {
      ad = true;
      MendCommaBefore(text, marker, true);
      break;
    }
  }
  // A B.C. range without an A.D. marker: the second date is A.D. only when
  // no B.C. marker follows the hyphen ("4 B.C.-30", but not "100-44 B.C.").
  const std::size_t hyphen = text.find('-');
  if (bc && !ad && hyphen != std::string::npos) {
    const std::string_view second = std::string_view(text).substr(hyphen + 1);
    ad = second.find("B.C.") == std::string_view::npos &&
         second.find("B. C.") == std::string_view::npos && second.find(" BC") == std::string_view::npos &&
         second.find("BCE") == std::string_view::npos;
  }
}

std::string RemoveDateQualifiers(std::string_view text_in) {
  std::string text(text_in);
  for (const std::string_view era :
       {"B.C.E.", "B. C. E.", "BCE", "B.C.", "B. C.", "C.E.", "C. E.", "A.D.", "A. D.", " AD"})
    text = ReplaceAll(text, era, " ");
  if (text.starts_with("CA.")) text = TrimmedCopy(std::string_view(text).substr(3));
  for (const std::string_view word : {" CA.", "CA. ", " APPROXIMATELY", " ACTIVE", "ACTIVE ", " FL.", "FL. "})
    text = ReplaceAll(text, word, " ");
  std::erase_if(text, [](char c) { return std::string_view("()[]{}").find(c) != std::string_view::npos; });
  if (!text.empty() && (text.back() == ',' || text.back() == '.')) {
    text.pop_back();
    text = TrimmedCopy(text);
  }
  return TrimmedCopy(text_rules::RemoveRepeatedCharacters(text, " "));
}

std::string SfdSortingFormDExtension(std::string_view month_and_day, const text_rules::TextMode& mode) {
  if (month_and_day.empty()) return std::string();
  static constexpr std::array<std::string_view, 12> kMonths = {
      "JAN", "FEB", "MAR", "APR", "MAY", "JUN", "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};
  const std::size_t blank = month_and_day.find(' ');
  const std::string_view word = month_and_day.substr(0, blank);
  const std::string_view day =
      blank == std::string_view::npos ? std::string_view("00") : month_and_day.substr(blank + 1);
  const std::string norm = text_rules::NormString(word, true, mode).substr(0, 3);
  std::string mm = "00";
  for (std::size_t m = 0; m < kMonths.size(); ++m)
    if (norm == kMonths[m]) mm = LastOf("00", std::to_string(m + 1), 2);
  return mm + TwoDigitDay(day);
}

std::string SfdSortingFormD(std::string_view text_in, const text_rules::TextMode& mode) {
  std::string text = text_rules::SafeUCase(text_in, mode.utf8);
  bool bc = false;
  bool ad = false;
  DateEraFlags(text, bc, ad);
  text = RemoveDateQualifiers(text);
  auto norm = [&](std::string_view s) { return text_rules::NormString(s, true, mode); };

  const std::size_t last_blank = text.rfind(' ');
  if (last_blank != std::string::npos) {
    const std::string word = norm(std::string_view(text).substr(last_blank + 1));
    if (word == "CENT" || word == "CENTURY" || word == "CENTURIES") {
      text = TrimmedCopy(std::string_view(text).substr(0, last_blank));
      const std::size_t hyphen = text.find('-');
      const std::int64_t c1 = LeadingValue(std::string_view(text).substr(0, hyphen));
      const std::int64_t c2 =
          hyphen == std::string::npos ? c1 : LeadingValue(std::string_view(text).substr(hyphen + 1));
      text = LastOf("0000", std::to_string(c1 - 1) + "00", 4) + "-" +
             LastOf("0000", std::to_string(c2 - 1) + "99", 4);
    }
  }

  std::array<std::string, 2> dates;
  const std::size_t hyphen = text.find('-');
  if (hyphen != std::string::npos) {
    dates[0] = norm(std::string_view(text).substr(0, hyphen));
    dates[1] = norm(std::string_view(text).substr(hyphen + 1));
  } else {
    dates[0] = norm(text);
    dates[1] = text;
  }
  if (dates[0].empty()) dates[0] = dates[1];
  std::array<std::string, 2> month_day;
  for (std::size_t i = 0; i < 2; ++i) {
    std::string& d = dates[i];
    while (!d.empty() && !DigitAt(d, 0)) d = TrimmedCopy(std::string_view(d).substr(1));
    if (d.empty()) d = "0000";
    if (d.size() > 4) {
      month_day[i] = SfdSortingFormDExtension(TrimmedCopy(std::string_view(d).substr(4)), mode);
      if (month_day[i].empty()) month_day[i] = "00";
      d.resize(4);
    } else {
      month_day[i] = "00";
    }
    d = PadLeft(DigitsOnly(d), 4);
  }
  const std::int64_t y1 = LeadingValue(dates[0]);
  const std::int64_t y2 = LeadingValue(dates[1]);
  std::string first;
  std::string second;
  char marker = 'D';
  if (bc) {
    first = y1 == 0 ? "000099998" : "0000" + LastOf("00000", std::to_string(99999 - y1), 5);
    if (ad) {
      second = Four(9999 - y2);
      marker = 'C';
    } else {
      second = PadLeft(dates[1], 8);
    }
  } else {
    first = dates[0] == "0000" ? "0001" : dates[0];
    second = Four(9999 - y2);
  }
  return first + month_day[0] + marker + second + month_day[1];
}

std::string FindDateInString(std::string_view text) {
  if (text.size() < 4) return std::string(text);
  const std::size_t n = text.size() - 3;
  std::size_t first = std::string_view::npos;
  for (std::size_t i = 0; i < n; ++i) {
    if (!NonZeroDigitAt(text, i)) continue;
    if (first == std::string_view::npos) first = i;
    if (DigitAt(text, i + 1) && DigitAt(text, i + 2) && DigitAt(text, i + 3)) return std::string(text.substr(i));
  }
  return std::string(first == std::string_view::npos ? text : text.substr(first));
}

bool IsMonthName(std::string_view text, std::string& month, const text_rules::TextMode& mode) {
  month.clear();
  for (std::size_t m = 0; m < kMonthNames.size(); ++m) {
    const std::string_view full = kMonthNames[m];
    if (text.substr(0, 3) != full.substr(0, 3)) continue;
    // The full name or its first three letters, alone or followed by a
    // blank: "JUNE", "JUN 6", but not "SEPT", "JANU" or "MAYOR".
    const std::string c = text_rules::NormString(text, true, mode);
    const std::string_view word = std::string_view(c).substr(0, c.find(' '));
    if (word == full.substr(0, full.size() - 1) || word == full.substr(0, 3)) {
      month = LastOf("00", std::to_string(m + 1), 2);
      return true;
    }
    return false;
  }
  return false;
}

bool DigitFollowsTo(std::string_view text, long position) {
  return position > 0 && NonZeroDigitAt(text, static_cast<std::size_t>(position) + 3);
}

namespace {

// The key of a whole range of centuries, c1 and c2 being ordinal minus 1.
std::string CenturyRangeKey(std::int64_t c1, std::int64_t c2, bool bc, bool ad) {
  const auto hundreds = [](std::int64_t c, std::string_view tail) {
    return LastOf("0000", std::to_string(c) + std::string(tail), 4);
  };
  if (!bc) return (c1 == 0 ? std::string("0001") : hundreds(c1, "00")) + "D" + Four(9999 - (100 * c2 + 99));
  if (ad) return "0000" + hundreds(c1, "99") + "C" + hundreds(c2, "00");
  return "0000" + (c1 == 0 ? std::string("0099") : hundreds(c1, "99")) + "D" + "0000" +
         (c2 == 0 ? std::string("0001") : hundreds(c2, "00"));
}

// One century as a year range.
std::string CenturyYears(std::int64_t n, bool bc) {
  const std::int64_t c = n - 1;
  const auto four = [](std::string s) { return LastOf("0000", s, 4); };
  if (bc) return n == 1 ? "0099-0001" : four(std::to_string(c) + "99") + "-" + four(std::to_string(c) + "00");
  return n == 1 ? "0001-0100" : four(std::to_string(c) + "00") + "-" + four(std::to_string(100 * c + 99));
}

std::size_t FindTo(std::string_view text, bool last) {
  return last ? text.rfind(" TO ") : text.find(" TO ");
}

}  // namespace

int PeriodWordsToYears(std::string& text, std::size_t last_blank, bool& bc, bool& ad,
                       const text_rules::TextMode& mode) {
  auto norm = [&](std::string_view s) { return text_rules::NormString(s, true, mode); };
  const std::string_view w = std::string_view(text).substr(std::min(last_blank + 1, text.size()));
  if (norm(w.substr(0, 4)) == "CENT") {
    const bool plural = w.starts_with("CENTURIES") || text.find(" AND ") != std::string::npos;
    std::string t = TrimmedCopy(std::string_view(text).substr(0, last_blank));
    if (plural) {
      std::size_t at = t.rfind(" AND ");
      std::size_t len = 5;
      if (at == std::string::npos) {
        at = t.rfind(" & ");
        len = 3;
      }
      if (at == std::string::npos) {
        const std::size_t to = t.rfind(" TO ");
        if (to != std::string::npos && DigitFollowsTo(t, static_cast<long>(to) + 1)) {
          at = to;
          len = 4;
        }
      }
      if (at != std::string::npos) t = TrimmedCopy(t.substr(0, at)) + "-" + TrimmedCopy(t.substr(at + len));
      const std::size_t blank = t.rfind(' ');
      if (blank != std::string::npos) t = t.substr(blank + 1);
      if (t.find('-') == std::string::npos) {
        if (!NonZeroDigitAt(t, 0)) {
          text = t;
          return 1;
        }
        text = CenturyYears(LeadingValue(t), bc);
        return 2;
      }
    } else {
      const std::size_t hyphen = t.rfind('-');
      if (hyphen != std::string::npos) {
        // Keep only the ordinal word before the hyphen: "EARLY 19TH-20TH".
        std::string_view head = std::string_view(t).substr(0, hyphen);
        for (std::size_t i = 0; i < head.size(); ++i) {
          if (NonZeroDigitAt(head, i) && (i == 0 || head[i - 1] == ' ')) {
            head = head.substr(i);
            head = head.substr(0, head.find(' '));
            break;
          }
        }
        t = std::string(head) + t.substr(hyphen);
      }
      const std::size_t h = t.rfind('-');
      if (h == std::string::npos || t.find(' ', h) != std::string::npos) {
        const std::size_t blank = t.rfind(' ');
        const std::string_view last_word = blank == std::string::npos ? t : std::string_view(t).substr(blank + 1);
        text = CenturyYears(NonZeroDigitAt(last_word, 0) ? LeadingValue(last_word) : LeadingValue(t), bc);
        return 2;
      }
    }
    const std::size_t h = t.rfind('-');
    text = CenturyRangeKey(LeadingValue(std::string_view(t).substr(0, h)) - 1,
                           LeadingValue(std::string_view(t).substr(h + 1)) - 1, bc, ad);
    return 1;
  }

  std::string open_end;  // the end year of an open-start period
  bool rewritten = false;
  if (text.starts_with("EARLY ")) {
    const std::size_t to = FindTo(text, false);
    if (to == std::string::npos || !DigitFollowsTo(text, static_cast<long>(to) + 1)) return 0;
    open_end = TrimmedCopy(std::string_view(text).substr(to + 3));
    rewritten = true;
  } else if (text.starts_with("ANCIENT TO ")) {
    open_end = TrimmedCopy(std::string_view(text).substr(11));
    rewritten = true;
  } else if (text.starts_with("BEFORE ")) {
    open_end = TrimmedCopy(std::string_view(text).substr(7));
    rewritten = true;
  } else if (text.starts_with("TO ") && NonZeroDigitAt(text, 3)) {
    open_end = TrimmedCopy(std::string_view(text).substr(3));
    rewritten = true;
  } else {
    const std::size_t to = FindTo(text, false);
    if (to == std::string::npos || !DigitFollowsTo(text, static_cast<long>(to) + 1)) return 0;
    const std::string_view before = std::string_view(text).substr(0, to);
    const std::size_t first_digit = before.find_first_of("0123456789");
    const std::string after = TrimmedCopy(std::string_view(text).substr(to + 4));
    if (first_digit != std::string_view::npos) {
      // "1900 to 1950": a closed range of two years, keyed as such.
      text = TrimmedCopy(before.substr(first_digit)) + "-" + after;
      return 2;
    }
    open_end = after.substr(0, after.find(' '));
    rewritten = true;
  }
  if (!rewritten) return 0;
  text = "9999-" + open_end;
  if (!bc) ad = true;
  bc = true;
  return 2;
}

namespace {

std::string BuildPeriodKey(std::string_view text, bool bc, bool ad, std::string mm,
                           const text_rules::TextMode& mode) {
  auto norm = [&](std::string_view s) { return text_rules::NormString(s, true, mode); };
  std::string d1;
  std::string d2;
  const std::size_t hyphen = text.find('-');
  if (hyphen != std::string_view::npos) {
    d1 = norm(text.substr(0, hyphen));
    d2 = norm(text.substr(hyphen + 1));
    if (d2.empty()) d2 = "9999";
  } else {
    d1 = norm(text);
    d2 = d1;
  }
  const std::size_t blank = d1.find(' ');
  if (blank != std::string::npos) {
    const std::string month_part = d1.substr(blank + 1);
    std::string month;
    if (IsMonthName(month_part, month, mode)) {
      mm = month;
      d1.resize(blank);
      const std::size_t day_blank = month_part.find(' ');
      if (day_blank != std::string::npos) mm += TwoDigitDay(TrimmedCopy(month_part.substr(day_blank + 1)));
    }
  }
  d1 = PadLeft(DigitsOnly(d1), 4);
  d2 = DigitsOnly(d2);
  d2 = d2.size() > 4 ? d2.substr(0, 4) : PadLeft(d2, 4);
  if (bc) {
    d1 = "0000" + Four(9999 - LeadingValue(d1));
    d2 = ad ? Four(9999 - LeadingValue(d2)) : "0000" + d2;
  } else {
    d2 = Four(9999 - LeadingValue(d2));
  }
  return d1 + (mm.empty() ? "" : "E" + mm) + (bc && ad ? "C" : "D") + d2;
}

}  // namespace

std::string SfdSortingFormY(std::string_view text_in, const text_rules::TextMode& mode) {
  auto norm = [&](std::string_view s) { return text_rules::NormString(s, true, mode); };
  std::string text = text_rules::SafeUCase(text_in, mode.utf8);
  bool bc = false;
  bool ad = false;
  DateEraFlags(text, bc, ad);
  std::string mm;

  if (text.ends_with(")")) {
    const std::size_t open = text.rfind(" (");
    if (open != std::string::npos) {
      const std::string inner = norm(std::string_view(text).substr(open + 2));
      if (!DigitAt(inner, 0)) {
        text.resize(open);
        std::string month;
        const std::size_t blank = inner.find(' ');
        if (IsMonthName(inner, month, mode)) {
          mm = month;
          if (blank != std::string::npos) {
            const std::string rest = inner.substr(blank + 1);
            mm += TwoDigitDay(rest.substr(0, rest.find(' ')));
          }
        }
      }
    }
  }
  const std::size_t paren = text.rfind('(');
  if (paren != std::string::npos && NonZeroDigitAt(text, paren + 1)) {
    text = TrimmedCopy(std::string_view(text).substr(0, paren)) + ", " +
           TrimmedCopy(std::string_view(text).substr(paren + 1));
  }
  const std::string before_cleaning = text;
  const std::string cleaned = RemoveDateQualifiers(text);
  text = cleaned;

  if (text.find(' ') == std::string::npos) {
    if (text.starts_with("-")) {
      if (!bc) ad = true;
      bc = true;
      return BuildPeriodKey("0000" + text, bc, ad, mm, mode);
    }
    if (DigitAt(text, 0)) return BuildPeriodKey(text, bc, ad, mm, mode);
    return norm(before_cleaning);
  }

  const int recognised = PeriodWordsToYears(text, text.rfind(' '), bc, ad, mode);
  if (recognised == 1) return text;
  if (recognised == 2) return BuildPeriodKey(text, bc, ad, mm, mode);
  text = cleaned;
  if (DigitAt(text, 0)) return BuildPeriodKey(text, bc, ad, mm, mode);

  for (std::size_t comma = text.rfind(','); comma != std::string::npos;
       comma = comma == 0 ? std::string::npos : text.rfind(',', comma - 1)) {
    const std::string after = TrimmedCopy(std::string_view(text).substr(comma + 1));
    if (DigitAt(after, 0)) return BuildPeriodKey(after, bc, ad, mm, mode);
    std::string month;
    if (IsMonthName(after, month, mode)) {
      mm = month;
      const std::size_t blank = after.find(' ');
      if (blank == std::string::npos) return BuildPeriodKey(text, bc, ad, mm, mode);
      const std::string rest = TrimmedCopy(std::string_view(after).substr(blank + 1));
      const std::size_t day_blank = rest.find(' ');
      std::string period = rest;
      if (day_blank != std::string::npos) {
        mm += TwoDigitDay(rest.substr(0, day_blank));
        const std::string tail = TrimmedCopy(std::string_view(rest).substr(day_blank + 1));
        if (NonZeroDigitAt(tail, 0)) period = tail;
      }
      return BuildPeriodKey(period, bc, ad, mm, mode);
    }
  }
  for (const std::string_view word : {" OF ", " DE "}) {
    const std::size_t at = text.rfind(word);
    if (at == std::string::npos) continue;
    const std::string after = TrimmedCopy(std::string_view(text).substr(at + word.size()));
    if (DigitAt(after, 0)) return BuildPeriodKey(after, bc, ad, mm, mode);
  }
  std::string month;
  const std::size_t first_blank = text.find(' ');
  if (first_blank != std::string::npos && IsMonthName(text, month, mode)) {
    const std::string after = TrimmedCopy(std::string_view(text).substr(first_blank + 1));
    if (after.size() >= 4 && NonZeroDigitAt(after, 0) && DigitAt(after, 1) && DigitAt(after, 2) &&
        DigitAt(after, 3))
      return BuildPeriodKey(after, bc, ad, month, mode);
  }
  const std::size_t to = text.find(" TO ");
  if (to != std::string::npos && DigitFollowsTo(text, static_cast<long>(to) + 1))
    return BuildPeriodKey(TrimmedCopy(std::string_view(text).substr(to + 4)), bc, ad, mm, mode);
  return norm(cleaned);
}

}  // namespace text_forms

std::string Utf8MarcRecordClass::SfdSortingFormD(std::string_view sSfdText) const {
  return text_forms::SfdSortingFormD(sSfdText, TextRulesMode());
}

std::string Utf8MarcRecordClass::SfdSortingFormDExtension(std::string_view sMonthAndDay) const {
  return text_forms::SfdSortingFormDExtension(sMonthAndDay, TextRulesMode());
}

std::string Utf8MarcRecordClass::SfdSortingFormY(std::string_view sSfdText) const {
  return text_forms::SfdSortingFormY(sSfdText, TextRulesMode());
}

std::string Utf8MarcRecordClass::FindDateInString(std::string_view sText) const {
  return text_forms::FindDateInString(sText);
}

std::string Utf8MarcRecordClass::SfdSortingForm(bool bSubfieldComesFromPersonalNameHeading) const {
  if (FldPointer() < 0 || SfdPointer() < 0) return std::string();
  const std::string code = SfdCode();
  const std::string text = SfdText();
  if (code == "a") {
    const std::string naco = SfdNormNaco();
    const std::size_t comma = naco.find(", ");
    if (comma != std::string::npos && bSubfieldComesFromPersonalNameHeading)
      return RemoveSpaces(std::string_view(naco).substr(0, comma)) + naco.substr(comma);
    const std::size_t paren = text.find('(');
    if (paren != std::string::npos)
      return NormString(std::string_view(text).substr(0, paren), true, "V") + " (" +
             NormString(std::string_view(text).substr(paren + 1), true, "V");
    return naco;
  }
  if (code == "d") return SfdSortingFormD(text);
  if (code == "y") return SfdSortingFormY(text);
  return SfdNormNaco();
}

}  // namespace quillmend::marc
