// Level 2 of the EDTF checker: partial qualification and unspecified
// digits, sets and lists, masked years, level-2 intervals, exponential
// years and qualified seasons.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "validation/special/edtf_internal.h"

namespace quillmend::validation::internal {
namespace {

bool IsDigitOrU(char c) { return IsDigit(c) || c == 'u'; }

bool AllDigitsOrU(std::string_view s) {
  // Unlike AllDigits this accepts an empty text; both calls in EdtfIsPartiallyUnspecified pass
  // exactly four characters.
  for (const char c : s) {
    if (!IsDigitOrU(c)) return false;
  }
  return true;
}

// True when the "(" that opens `s` is closed by its last character, so the
// pair wraps the whole text; "(2004)-06-(11)" is not wrapped.
bool IsWrappedInParentheses(std::string_view s) {
  if (s.size() < 2 || s.front() != '(' || s.back() != ')') return false;
  int depth = 0;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '(') ++depth;
    // Depth first returns to 0 at the partner of the opening "(". In "(2004)-06-(11)" that is
    // index 5 of 14 characters, so the pair does not wrap the text.
    if (s[i] == ')' && --depth == 0) return i + 1 == s.size();
  }
  return false;
}

std::string_view WithoutParentheses(std::string_view s) {
  if (s.size() >= 2 && s.front() == '(' && s.back() == ')') return s.substr(1, s.size() - 2);
  return s;
}

bool IsMaskedYear(std::string_view text) {
  // The mask covers the last digit or the last two: "156x" and "15xx" pass, "1xxx" does not.
  return text.size() == 4 && text[3] == 'x' && IsDigit(text[0]) && IsDigit(text[1]) &&
         (IsDigit(text[2]) || text[2] == 'x');
}

bool IsLevel2Endpoint(std::string_view text) {
  return EdtfIsPartiallyQualified(text) || EdtfIsPartiallyUnspecified(text);
}

bool IsLevel2Interval(std::string_view text) {
  const std::size_t slash = text.find('/');
  if (slash == std::string_view::npos) return false;
  const std::string_view left = text.substr(0, slash);
  const std::string_view right = text.substr(slash + 1);
  // At least one end must need level 2. A plain left end therefore asks for a level-2 right end,
  // as in "2004-06/2004-uu-01", while a level-2 left end may be followed by either kind.
  if (EdtfIsDateOrSeason(left)) return IsLevel2Endpoint(right);
  if (IsLevel2Endpoint(left)) return EdtfIsDateOrSeason(right) || IsLevel2Endpoint(right);
  return false;
}

// "y", an optional minus sign, digits, "e", digits, and optionally "p" and
// digits; no run of digits may be empty ("ye" names no year).
bool IsExponentialYear(std::string_view text) {
  if (text.empty() || text[0] != 'y') return false;
  // For "y-17e7" the body is "17e7", split into "17" and "7". For "y17101e4p3" the three runs are
  // "17101", "4" and "3". AllDigits refuses an empty run in each place.
  std::string_view body = text.substr(text.starts_with("y-") ? 2 : 1);
  const std::size_t e = body.find('e');
  if (e == std::string_view::npos || !AllDigits(body.substr(0, e))) return false;
  body = body.substr(e + 1);
  const std::size_t p = body.find('p');
  if (p == std::string_view::npos) return AllDigits(body);
  return AllDigits(body.substr(0, p)) && AllDigits(body.substr(p + 1));
}

// A whole season date before the caret ("2001-21^southernHemisphere") and
// a qualifier word after it.
bool IsQualifiedSeason(std::string_view text) {
  const std::size_t caret = text.find('^');
  if (caret == std::string_view::npos) return false;
  const std::string_view word = text.substr(caret + 1);
  // The word is not checked against a list: it only has to be non-empty and free of blanks, tabs
  // and line breaks.
  if (word.empty() || word.find_first_of(" \t\r\n") != std::string_view::npos) return false;
  return EdtfIsSeason(text.substr(0, caret));
}

bool IsSetShape(std::string_view text, char open, char close) {
  // At least two characters must stand between the brackets, so "[]" and "[1]" stop here.
  return text.size() > 3 && text.front() == open && text.back() == close;
}

}  // namespace

bool EdtfIsPartiallyQualified(std::string_view text) {
  std::string qualifiers;
  const std::string stripped = EdtfStripQualifiers(text, qualifiers);
  std::string_view s = stripped;
  // An outer pair is taken off only when qualifiers were removed, and only if it wraps the whole
  // text; otherwise the brackets belong to single components. `s` is a view into `stripped`, which
  // must outlive it.
  if (stripped != text && IsWrappedInParentheses(s)) s = s.substr(1, s.size() - 2);
  if (s.size() < 8 || s.back() != ')') return false;
  const std::size_t hyphen = s.find('-');
  if (hyphen == std::string_view::npos || hyphen < 3) return false;
  std::string_view year = s.substr(0, hyphen);
  if (year.size() == 6 && year.front() == '(' && year.back() == ')') year = year.substr(1, 4);
  if (!EdtfIsYear(year)) return false;

  std::string_view rest = s.substr(hyphen + 1);
  std::string_view month;
  std::string_view day;
  if (!rest.empty() && rest[0] == '(') {
    const std::size_t close = rest.find(')');
    if (close == std::string_view::npos || close < 1) return false;
    // One pair may hold the month alone or month and day together: "2004-(06)?" gives "06" and
    // "2004-(06-11)?" gives "06-11". Either is complete if nothing follows the bracket.
    month = rest.substr(1, close - 1);
    if (!EdtfIsMonth(month) && !EdtfIsMonthDay(month)) return false;
    const std::string_view after = rest.substr(close + 1);
    if (after.empty()) return true;
    if (after[0] != '-') return false;
    day = after.substr(1);
  } else {
    const std::size_t next = rest.find('-');
    if (next == std::string_view::npos) return EdtfIsMonth(rest);
    month = rest.substr(0, next);
    if (!EdtfIsMonth(month)) return false;
    day = WithoutParentheses(rest.substr(next + 1));
  }
  // After a bracketed month the day still has its own brackets: "2004-(06)?-(11)~" arrives here as
  // "(11)" and leaves as "11".
  if (!day.empty() && day[0] == '(') {
    const std::size_t close = day.find(')');
    if (close == std::string_view::npos || close + 1 != day.size()) return false;
    day = day.substr(1, close - 1);
  }
  // Joining the parts checks the day against its month, so "02" with "30" is refused. A month part
  // that already holds a day grows too long and fails as well.
  return EdtfIsMonthDay(std::string(month) + "-" + std::string(day));
}

bool EdtfIsPartiallyUnspecified(std::string_view text) {
  if (text.find('u') == std::string_view::npos) return false;
  // The minus sign is dropped before positions are counted, so "-19uu" passes here although
  // IsUnspecifiedDate has no form of five characters.
  if (!text.empty() && text[0] == '-') text.remove_prefix(1);
  const std::size_t hyphen = text.find('-');
  if (hyphen == std::string_view::npos) return text.size() == 4 && AllDigitsOrU(text);
  if (hyphen != 4 || !AllDigitsOrU(text.substr(0, 4))) return false;
  const std::string_view rest = text.substr(5);
  if (text.substr(0, 4).find('u') == std::string_view::npos && rest.find('u') == std::string_view::npos)
    return false;
  // What follows the year is either two characters or two characters, a hyphen and a day.
  if (rest.size() != 2 && rest.find('-') != 2) return false;
  if (rest.size() < 2 || !IsDigitOrU(rest[0]) || !IsDigitOrU(rest[1])) return false;
  if (rest.size() == 2) return true;
  const std::string_view day = rest.substr(3);
  if (day.size() != 2) return false;
  // A day may begin with "u" or with 0 to 3: "uu", "u1" and "3u" pass, "4u" does not.
  if (day[0] == 'u') return day[1] == 'u' || IsDigit(day[1]);
  return day[0] >= '0' && day[0] <= '3' && IsDigitOrU(day[1]);
}

bool EdtfChecker::IsLevel2(std::string& text) {
  return EdtfIsPartiallyQualified(text) || EdtfIsPartiallyUnspecified(text) || IsOneOfSet(2, text) ||
         IsAllOfSet(2, text) || IsMaskedYear(text) || IsLevel2Interval(text) || IsExponentialYear(text) ||
         IsQualifiedSeason(text);
}

bool EdtfChecker::IsAllOfSet(int level, std::string_view text) {
  if (!IsSetShape(text, '{', '}')) return false;
  // IsDateList rewrites the string it is given, but this copy is dropped: a set in braces keeps
  // its text, unlike one in square brackets.
  std::string inside(text.substr(1, text.size() - 2));
  return IsDateList(level, inside);
}

bool EdtfChecker::IsOneOfSet(int level, std::string& text) {
  if (!IsSetShape(text, '[', ']')) return false;
  std::string inside = text.substr(1, text.size() - 2);
  if (!IsDateList(level, inside)) return false;
  // Puts the brackets back round the reshaped members: "[20040615,2005]" becomes
  // "[2004-06-15,2005]".
  text = "[" + inside + "]";
  return true;
}

bool EdtfChecker::IsDateList(int level, std::string& list) {
  if (list.find(',') == std::string::npos) {
    // A list without a comma is one member or one range, tested on a copy, so `list` stays as it
    // came.
    std::string copy = list;
    return IsListMember(2, copy);
  }
  std::string_view rest = list;
  std::string open_start;
  std::string open_end;
  // An open start before the first comma must be a plain date without qualifiers. It is set aside,
  // and goes back in front once the other members have passed.
  if (rest.starts_with("..")) {
    const std::size_t comma = rest.find(',');
    const std::string_view first = rest.substr(0, comma);
    if (!EdtfIsPlainDate(first.substr(2))) return false;
    open_start = first;
    rest = rest.substr(comma + 1);
  }
  // No comma is left when the open start was followed by a single member. In "..1983,1984.." the
  // rest is "1984..", and IsListMember deals with its trailing dots itself.
  if (const std::size_t last_comma = rest.rfind(','); last_comma != std::string_view::npos) {
    const std::string_view last = rest.substr(last_comma + 1);
    if (last.ends_with("..")) {
      if (!EdtfIsPlainDate(last.substr(0, last.size() - 2))) return false;
      open_end = last;
      rest = rest.substr(0, last_comma);
    }
  }
  std::vector<std::string> parts;
  if (!open_start.empty()) parts.push_back(open_start);
  for (;;) {
    const std::size_t comma = rest.find(',');
    std::string member(rest.substr(0, comma));
    // An empty member, from a doubled comma or one at the end, matches no rule and refuses the
    // whole list.
    if (!IsListMember(level, member)) return false;
    parts.push_back(std::move(member));
    if (comma == std::string_view::npos) break;
    rest = rest.substr(comma + 1);
  }
  if (!open_end.empty()) parts.push_back(open_end);
  // `rest` is a view into `list`, so the result is built apart and moved in only after the last
  // read.
  std::string joined;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) joined += ',';
    joined += parts[i];
  }
  list = std::move(joined);
  return true;
}

bool EdtfChecker::IsListMember(int level, std::string& member) {
  std::string_view rest = member;
  std::string_view lead;
  std::string_view trail;
  if (rest.starts_with("..")) {
    lead = "..";
    rest.remove_prefix(2);
  }
  if (rest.ends_with("..")) {
    trail = "..";
    rest.remove_suffix(2);
  }
  if (const std::size_t range = rest.find(".."); range != std::string_view::npos) {
    // Both ends of a range such as "1670..1672" must be members in their own right. They are
    // tested on copies, so a range is not rewritten.
    std::string from(rest.substr(0, range));
    std::string to(rest.substr(range + 2));
    return IsListMember(level, from) && IsListMember(level, to);
  }
  std::string qualifiers;
  std::string s = EdtfStripQualifiers(rest, qualifiers);
  // Qualifiers have to be gone before the length is tested: "20040615?" leaves eight digits,
  // becomes "2004-06-15" and is handed back as "2004-06-15?".
  if ((s.size() == 6 || s.size() == 8) && AllDigits(s)) s = EdtfReshapedDigits(s);
  // Two digits pass as a member of a set, though ValidateEdtfDate refuses the same two digits
  // standing alone.
  const bool accepted = EdtfIsTwoDigitValue(level, s) || EdtfIsPlainDate(s) || EdtfIsPartiallyQualified(s) ||
                        IsQualifiedDate(level, s) || IsUnspecifiedDate(2, s);
  if (!accepted) return false;
  member = std::string(lead) + s + qualifiers + std::string(trail);
  return true;
}

}  // namespace quillmend::validation::internal
