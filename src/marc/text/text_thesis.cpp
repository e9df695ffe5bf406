// Re-casting of dissertation notes (502): a free-text note such as
// "Thesis (Ph. D.)--Some University, 1990." becomes separate degree,
// institution, date and other-information subfields. Notes the parser cannot
// read with confidence are left exactly as they were.
#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>

#include "common/ascii.h"
#include "marc/text/text_rules_internal.h"
#include "marc/utf8_marc_record.h"

namespace quillmend::marc::text_rules {

namespace {

using common::AllDigits;
using common::InStr;
using common::IsAsciiDigit;
using common::Trim;

constexpr std::string_view kThesisWords[] = {
    "THESIS",     "DISSERTATION",  "INAUGURAL DISSERTATION", "DOCTORAL PROJECT",
    "DISS",       "THESE",         "THE AUTHORS THESIS",     "TESIS",
    "PROEFSKRIFT", "THESE COMPLEMENTAIRE", "THESISE",        "THESE DE DOCTORAT DETAT",
    "INAUG DISS", "PROEFSCHRIFT",  "HONORS THESIS",          "SENIOR THESIS",
    "THE TRANSLATORS THESIS", "THE EDITORS THESIS", "PROEFSKRIF"};

constexpr std::string_view kHomeOnlyWords[] = {
    "PROJECT",          "MEMOIRE",     "RES PROJ", "RESEARCH PROJECT", "FELLOWSHIP ESSAY",
    "PRIZE ESSAY",      "ESSAY",       "RES PROJ D MUS", "RES PROJ D MUSIC", "RES PROJ D"};

// Words a date may begin with (the date test).
constexpr std::string_view kDateTestMonths[] = {
    "JANUARY", "JAN", "FEBRUARY", "FEB", "MARCH", "MAR", "APRIL", "APR", "MAY", "JUNE",
    "JE",      "JULY", "JY",      "AUGUST", "AUG", "SEPTEMBER", "SEPT", "SEP", "OCTOBER", "OCT",
    "NOVEMBER", "NOV", "DECEMBER", "DEC", "SPRING", "SUMMER", "FALL", "AUTUMN", "WINTER"};

struct MonthName {
  std::string_view word;
  std::string_view name;
};
// Words that name a month or season, to the name written in the date.
constexpr MonthName kMonthNames[] = {
    {"JAN", "January"},     {"JANUARY", "January"},   {"FEB", "February"}, {"FEBRUARY", "February"},
    {"MAR", "March"},       {"MARCH", "March"},       {"APR", "April"},    {"APRIL", "April"},
    {"MY", "May"},          {"MAY", "May"},           {"JN", "June"},      {"JUN", "June"},
    {"JUNE", "June"},       {"JL", "July"},           {"JUL", "July"},     {"JULY", "July"},
    {"AUG", "August"},      {"AUGUST", "August"},     {"SEP", "September"}, {"SEPT", "September"},
    {"SEPTEMBER", "September"}, {"OCT", "October"},   {"OCTOBER", "October"}, {"NOV", "November"},
    {"NOVEMBER", "November"}, {"DEC", "December"},    {"DECEMBER", "December"}, {"SPRING", "Spring"},
    {"SUMMER", "Summer"},   {"FALL", "Fall"},         {"AUTUMN", "Autumn"}, {"WINTER", "Winter"}};

template <std::size_t N>
bool Listed(const std::string_view (&list)[N], std::string_view word) {
  for (std::string_view w : list)
    if (w == word) return true;
  return false;
}

std::string_view MonthNameOf(std::string_view word) {
  // Most words asked about (an institution's last word, a date's first)
  // start with a letter no month or season starts with.
  constexpr std::uint32_t kFirstLetters = [] {
    std::uint32_t letters = 0;
    for (const auto& m : kMonthNames) letters |= 1u << (m.word[0] - 'A');
    return letters;
  }();
  if (word.empty() || !common::IsAsciiUpper(static_cast<unsigned char>(word[0])) ||
      (kFirstLetters >> (word[0] - 'A') & 1u) == 0)
    return {};
  for (const auto& m : kMonthNames)
    if (m.word == word) return m.name;
  return {};
}

bool HasDigit(std::string_view s) {
  for (char c : s)
    if (IsAsciiDigit(static_cast<unsigned char>(c))) return true;
  return false;
}

// A year of four characters: "1" or "2", then three digits.
bool IsYear(std::string_view s) {
  return s.size() == 4 && (s[0] == '1' || s[0] == '2') && AllDigits(s.substr(1));
}

// The searches below try each place from the last one back and let the
// host's pending work run before each try. The text searched is the
// parser's own copy, which no hook can reach, so the search is made first
// and the hook then runs once for each place tried: as often, and in the
// same order with the parser's other steps.
void YieldForPlacesTried(std::size_t hay_size, std::size_t needle_size, std::size_t found,
                         const std::function<void()>& yield) {
  if (!yield) return;
  const std::size_t last = hay_size - needle_size + 1;
  for (std::size_t tries = found > 0 ? last - found + 1 : last; tries > 0; --tries) yield();
}

// 1-based position of the last occurrence of `needle` in the parser's
// text; 0 when none (Rat).
std::size_t RatInText(const std::string& text, std::string_view needle, const std::function<void()>& yield) {
  if (needle.empty() || text.empty() || needle.size() > text.size()) return 0;
  // Each place is found by its first octet, looked for from the end in one
  // move; only there is the rest compared.
  std::size_t found = 0;
  for (std::size_t room = text.size() - needle.size() + 1; room > 0;) {
    const void* at = memrchr(text.data(), static_cast<unsigned char>(needle[0]), room);
    if (at == nullptr) break;
    const std::size_t p = static_cast<std::size_t>(static_cast<const char*>(at) - text.data());
    if (text.compare(p, needle.size(), needle) == 0) {
      found = p + 1;
      break;
    }
    room = p;
  }
  YieldForPlacesTried(text.size(), needle.size(), found, yield);
  return found;
}

// The same without regard to ASCII case.
std::size_t RatNoCase(const std::string& hay, std::string_view needle, const std::function<void()>& yield) {
  if (needle.empty() || hay.empty() || needle.size() > hay.size()) return 0;
  std::size_t found = 0;
  for (std::size_t p = hay.size() - needle.size() + 1; p >= 1; --p) {
    std::size_t j = 0;
    while (j < needle.size() && common::AsciiUpper(hay[p - 1 + j]) == common::AsciiUpper(needle[j])) ++j;
    if (j == needle.size()) {
      found = p;
      break;
    }
  }
  YieldForPlacesTried(hay.size(), needle.size(), found, yield);
  return found;
}

std::string StripOneTrailing(std::string_view s, char c) {
  if (!s.empty() && s.back() == c) s.remove_suffix(1);
  return std::string(Trim(s));
}

std::string StripOneLeading(std::string_view s, char c) {
  if (!s.empty() && s.front() == c) s.remove_prefix(1);
  return std::string(Trim(s));
}

// The date test: a year, a month or season and a year, or a span of years.
bool DatePasses(std::string_view date, const ThesisNoteRules& rules) {
  if (date.size() == 4) return IsYear(date);
  const std::string n = rules.normalize(date);
  if (n.empty()) return false;
  if (n.size() == 4) return IsYear(n);
  const std::size_t b = n.rfind(' ');
  if (b == std::string::npos) return false;
  if (Listed(kDateTestMonths, std::string_view(n).substr(0, b))) {
    const std::string_view after = std::string_view(n).substr(b + 1);
    return !after.empty() && (after[0] == '1' || after[0] == '2') && AllDigits(after.substr(1));
  }
  if (b != 4) return false;
  if (n[0] == '1' || n[0] == '2')
    return AllDigits(std::string_view(n).substr(1, 3)) && AllDigits(std::string_view(n).substr(5));
  return true;
}

// A step's answer when the parse goes on; any other is the parse's result.
constexpr long kGoOn = 0;

// Steps 1-5: the working text; notes already re-cast, with foreign
// subfields, or about other works are not parsed.
long ThesisWorkingText(std::string_view note, const std::string& home, std::string& text, bool& home_note) {
  // 1. Working text.
  text = std::string(Trim(note));
  if (!text.empty() && text.back() == ',') text = StripOneTrailing(text, ',');
  if (text.find("---") != std::string::npos) text = ReplaceCharacters(text, "---", "--", false);

  // 2. A bracketed year joins the text after a comma; brackets become blanks.
  if (text.find('[') != std::string::npos) {
    const std::size_t open = text.rfind('[');
    const std::string tail(Trim(std::string_view(text).substr(open + 1)));
    if (tail.find_first_not_of("0123456789?]u.,") == std::string::npos) {
      const std::string before(Trim(std::string_view(text).substr(0, open)));
      text = before + (!before.empty() && before.back() == ',' ? " " : ", ") + tail;
    }
    for (char& c : text)
      if (c == '[' || c == ']') c = ' ';
    text = RemoveRepeatedCharacters(text, " ");
  }

  // 3.-5. Notes already re-cast, foreign subfields, other works.
  for (std::size_t at = text.find(kDelimiter); at != std::string::npos; at = text.find(kDelimiter, at + 1))
    if (at + 1 < text.size() && (text[at + 1] == 'd' || text[at + 1] == 'c' || text[at + 1] == 'b')) return 99;
  home_note = common::ContainsAsciiNoCase(text, home + " Univ");
  if (!text.empty() && text[0] == kDelimiter) {
    if (text.size() < 2 || text[1] != 'a') return -2;
    text.erase(0, 2);
  }
  // Any further subfield ($b, $c, $d, $g, but also $o, $3, $8 ...) makes
  // the note unreadable: the re-cast text would drop it.
  if (text.find(kDelimiter) != std::string::npos) return -3;
  if (NoteRefersToOtherWork(text)) return -4;
  return kGoOn;
}

// Step 6: `k` gets the 1-based place of the separator between degree and
// institution; a home note may have its separator mended in `text`.
long FindThesisSeparator(std::string& text, const std::string& home, bool home_note, const ThesisNoteRules& rules,
                         std::size_t& k) {
  k = static_cast<std::size_t>(RatInText(text, "--", rules.yield));
  if (k > 0) {
    const std::size_t first = InStr(text, "--");
    if (first < k) {
      const std::string after(Trim(std::string_view(text).substr(k + 1)));
      const std::size_t comma = InStr(after, ", ");
      if (comma == 0) return -5;
      const std::string city = rules.normalize(std::string_view(after).substr(0, comma - 1));
      if (city != "COLUMBIA" && city != "LINCOLN" && city != "MADISON" && city != "ROLLA") return -5;
      k = FindNoCase(text, "--university");
      if (k == 0) return -5;
    }
  } else if (!home_note) {
    k = static_cast<std::size_t>(RatInText(text, " - ", rules.yield));
    if (k == 0) return -1;
  } else if (const std::size_t at = InStr(text, "), " + home); at > 0) {
    k = at + 1;
  } else if ((k = static_cast<std::size_t>(RatInText(text, " - ", rules.yield))) > 0) {
  } else if (const std::size_t paren = static_cast<std::size_t>(RatInText(text, ")- ", rules.yield)); paren > 0) {
    text.insert(paren, 1, ' ');
    k = paren + 1;
  } else if (constexpr std::string_view kMba = "Thesis (MBA), ";
             FindNoCase(text.substr(0, kMba.size()), kMba) == 1 &&
             FindNoCase(std::string_view(text).substr(kMba.size(), home.size()), home) == 1) {
    text.replace(kMba.size() - 2, 2, " -- ");
    k = kMba.size();
  } else {
    return -1;
  }
  return kGoOn;
}

// Step 10 for the words only the home institution's notes use ("Project",
// "Res. proj.", "Essay" ...): the degree, and other information in
// `parts.miscellaneous`. `e` and `f` are the 1-based places of "(" and ")".
long HomeOnlyThesisDegree(const std::string& word, std::size_t e, std::size_t f, bool words_after,
                          const ThesisNoteRules& rules, std::string& degree, ThesisNoteParts& parts) {
  if (word == "PROJECT" || word == "MEMOIRE") {
    if (e != 9) return -9;
    std::string d = StripOneTrailing(Trim(std::string_view(degree).substr(9)), ')');
    if (const std::size_t comma = d.find(','); comma != std::string::npos) {
      parts.miscellaneous = std::string(Trim(std::string_view(d).substr(comma + 1)));
      d = std::string(Trim(std::string_view(d).substr(0, comma)));
    }
    degree = d;
  } else if (word == "RES PROJ" || word == "RESEARCH PROJECT") {
    if (words_after) return -7;
    std::string remains = degree.substr(e, f - e - 1);
    if (const std::size_t hyphen = remains.find('-'); hyphen != std::string::npos) {
      parts.miscellaneous = StripOneLeading(Trim(std::string_view(remains).substr(hyphen + 1)), '-');
      remains = std::string(Trim(std::string_view(remains).substr(0, hyphen)));
    }
    if (!IsDegreeAbbreviation(rules.normalize(remains))) return -9;
    degree = remains;
  } else if (word == "FELLOWSHIP ESSAY" || word == "PRIZE ESSAY" || word == "ESSAY") {
    const std::size_t at = word == "FELLOWSHIP ESSAY" ? 18 : word == "PRIZE ESSAY" ? 12 : 7;
    if (e != at) return -9;
    std::string d = StripOneTrailing(Trim(std::string_view(degree).substr(e)), ')');
    std::size_t cut = d.find('-');
    if (cut == std::string::npos) cut = d.find(',');
    if (cut != std::string::npos) {
      parts.miscellaneous = rules.ucase_first_word(StripOneLeading(Trim(std::string_view(d).substr(cut + 1)), '-'));
      d = std::string(Trim(std::string_view(d).substr(0, cut)));
    }
    if (d == "BA") d = "B.A.";
    else if (d == "BS") d = "B.S.";
    else if (d == "MA") d = "M.A.";
    else if (d == "PhB") d = "Ph.B.";
    else if (d == "PhD") d = "Ph.D.";
    else if (d == "BL" && word == "PRIZE ESSAY") d = "B.L.";
    degree = d;
  } else {
    degree = "D. Mus.";
  }
  return kGoOn;
}

// Steps 7-11: the degree from the part before the separator at `k`, and
// the rest after it (a view of `text`, which is not changed after this).
long ThesisDegree(const std::string& text, std::size_t k, bool home_note, const ThesisNoteRules& rules,
                  std::string& degree, std::string_view& rest, ThesisNoteParts& parts) {
  // 7. Degree part and rest.
  degree = std::string(Trim(std::string_view(text).substr(0, k - 1)));
  rest = Trim(std::string_view(text).substr(std::min(text.size(), k + 1)));
  if (rest.empty()) return -6;

  // 8.-10. The word before the parentheses decides the degree.
  bool retaken = false;
  for (;;) {
    const std::size_t e = InStr(degree, "(");
    const std::size_t f = InStr(degree, ")");
    if (e == 0) {
      if (home_note && IsDegreeAbbreviation(rules.normalize(degree))) break;  // whole part is the degree
      return -7;
    }
    if (f == 0) {
      const std::size_t at = home_note && !retaken ? FindNoCase(text, "), " + std::string(rules.home_institution)) : 0;
      if (at == 0) return -7;
      retaken = true;
      degree = text.substr(0, at);
      rest = std::string_view(text).substr(std::min(text.size(), at + 1));
      continue;
    }
    if (f <= e + 1) return -7;
    const std::string word = rules.normalize(std::string_view(degree).substr(0, e - 1));
    if (word.size() < 2) return -8;
    // The rows that take only the text between the parentheses would drop
    // words after the ")" ("(M.A.) in Education"): such notes stay as they are.
    const bool words_after = !rules.normalize(std::string_view(degree).substr(f)).empty();
    if (Listed(kThesisWords, word)) {
      if (words_after) return -7;
      degree = degree.substr(e, f - e - 1);
      break;
    }
    if (Listed(kHomeOnlyWords, word)) {
      if (!home_note) return -9;
      if (const long code = HomeOnlyThesisDegree(word, e, f, words_after, rules, degree, parts); code != kGoOn)
        return code;
      break;
    }
    if (!home_note || !IsDegreeAbbreviation(word)) return -9;
    std::string misc;
    for (char c : Trim(std::string_view(degree).substr(e)))
      if (c != ')') misc.push_back(c);
    parts.miscellaneous = rules.normalize(misc).empty() ? std::string() : misc;
    degree = std::string(Trim(std::string_view(degree).substr(0, e - 1)));
    break;
  }

  // 11. Degree check.
  if (!degree.empty() && degree[0] == '(') degree = StripOneLeading(degree, '(');
  if (degree.empty() || IsAsciiDigit(static_cast<unsigned char>(degree[0])) || degree.substr(0, 3) == "III")
    return -10;
  return kGoOn;
}

// Steps 12-14: institution and date from the rest (the 008's date when the
// rest has none), the date cleaned and tested.
long ThesisInstitutionAndDate(std::string_view rest, std::string_view date_from_008, const ThesisNoteRules& rules,
                              std::string& institution, std::string& date) {
  // 12. Institution and date.
  if (const std::size_t comma = rest.rfind(','); comma != std::string_view::npos) {
    institution = std::string(Trim(rest.substr(0, comma)));
    date = std::string(Trim(rest.substr(comma + 1)));
    if (!HasDigit(date)) {
      institution = std::string(rest);
      date = std::string(date_from_008);
    }
  } else {
    const std::string r = StripOneTrailing(rest, '.');
    const std::size_t n = r.size();
    if (n > 7 && (r[n - 4] == '1' || r[n - 4] == '2') && AllDigits(std::string_view(r).substr(n - 3)) &&
        (r[n - 5] == '.' || r[n - 5] == ' ')) {
      date = r.substr(n - 4);
      institution = std::string(Trim(std::string_view(r).substr(0, n - 4)));
    } else if (!HasDigit(r)) {
      institution = r;
      date = std::string(date_from_008);
    } else {
      return -11;
    }
  }

  // 13. Date clean-up: trailing full stops after a blank or a digit.
  const auto blank_or_digit = [](char c) { return c == ' ' || IsAsciiDigit(static_cast<unsigned char>(c)); };
  if (date.size() > 2 && date.ends_with("..") && blank_or_digit(date[date.size() - 3]))
    date = std::string(Trim(std::string_view(date).substr(0, date.size() - 2)));
  if (date.size() > 1 && date.back() == '.' && blank_or_digit(date[date.size() - 2]))
    date = std::string(Trim(std::string_view(date).substr(0, date.size() - 1)));

  // 14. Date test.
  if (!DatePasses(date, rules)) return -12;
  return kGoOn;
}

// Step 16: a month (and day) at the end of the institution moves into the
// date.
void MoveThesisMonthIntoDate(const ThesisNoteRules& rules, std::string& institution, std::string& date) {
  const std::string norm_inst = rules.normalize(institution);
  const std::size_t last_blank = norm_inst.rfind(' ');
  if (institution.empty() || last_blank == std::string::npos) return;
  std::string_view word = std::string_view(norm_inst).substr(last_blank + 1);
  std::string_view before = std::string_view(norm_inst).substr(0, last_blank);
  std::string day;
  bool skip = false;
  if (const double value = common::Val(word); value > 0 && value < 32) {
    day = std::string(word);
    const std::size_t prev = before.rfind(' ');
    word = prev == std::string_view::npos ? before : before.substr(prev + 1);
    if (word.empty()) skip = true;
  }
  const std::string_view name = skip ? std::string_view() : MonthNameOf(word);
  const bool season = word == "SUMMER" || word == "FALL" || word == "AUTUMN" || word == "WINTER";
  if (name.empty() || (season && !day.empty())) return;
  const std::size_t at = RatNoCase(institution, word, rules.yield);
  if (at == 0) return;
  institution = std::string(Trim(std::string_view(institution).substr(0, at - 1)));
  if (!day.empty()) {
    if (const std::size_t d = RatNoCase(institution, day, rules.yield); d > 0)
      institution = std::string(Trim(std::string_view(institution).substr(0, d - 1)));
  }
  if (!institution.empty() && (institution.back() == ',' || institution.back() == ';' || institution.back() == ':'))
    institution = std::string(Trim(std::string_view(institution).substr(0, institution.size() - 1)));
  date = std::string(name) + " " + (day.empty() ? std::string() : day + ", ") + date;
}

}  // namespace

long ParseThesisNote(std::string_view note, std::string_view date_from_008, bool uppercase_degree,
                     const ThesisNoteRules& rules, ThesisNoteParts& parts) {
  parts = ThesisNoteParts{};
  const std::string home(rules.home_institution);

  std::string text;
  bool home_note = false;
  if (const long code = ThesisWorkingText(note, home, text, home_note); code != kGoOn) return code;
  std::size_t k = 0;
  if (const long code = FindThesisSeparator(text, home, home_note, rules, k); code != kGoOn) return code;
  std::string degree;
  std::string_view rest;
  if (const long code = ThesisDegree(text, k, home_note, rules, degree, rest, parts); code != kGoOn) return code;
  std::string institution;
  std::string date;
  if (const long code = ThesisInstitutionAndDate(rest, date_from_008, rules, institution, date); code != kGoOn)
    return code;

  // 15. Home notes: the degree may carry other information after "., ".
  if (home_note) {
    if (const std::size_t at = degree.find("., "); at != std::string::npos) {
      const std::string misc(Trim(std::string_view(degree).substr(at + 3)));
      parts.miscellaneous = rules.normalize(misc).empty() ? std::string() : misc;
      degree = degree.substr(0, at + 1);
    }
  }

  MoveThesisMonthIntoDate(rules, institution, date);

  // 17. A month at the start of the date is written out.
  if (const std::size_t blank = date.find(' '); blank != std::string::npos) {
    const std::string_view name = MonthNameOf(rules.normalize(std::string_view(date).substr(0, blank)));
    if (!name.empty()) date = std::string(name) + date.substr(blank);
  }

  // 18.-20.
  if (uppercase_degree) degree = rules.ucase_first_word(degree);
  parts.degree = std::move(degree);
  parts.institution = std::move(institution);
  parts.date = std::move(date);
  return 1;
}

}  // namespace quillmend::marc::text_rules

namespace quillmend::marc {

int32_t Utf8MarcRecordClass::ParseThesisNote(std::string_view sIncomingWhole502Field,
                                             std::string_view sDateFrom008_07, std::string& sReturnedDegreeType,
                                             std::string& sReturnedInstitution, std::string& sReturnedDate,
                                             std::string& sReturnedMiscellaneous, bool bUppercaseDegreeType) {
  text_rules::ThesisNoteRules rules;
  rules.normalize = [this](std::string_view s) { return NormString(s, true, "V"); };
  rules.ucase_first_word = [this](std::string_view s) { return UCaseFirstWord(s, false); };
  rules.home_institution = home_institution_;
  // Without a hook a yield does nothing, and nothing the parser runs can
  // set one: the searches then have none to call.
  const Context& context = *context_;
  if (context.yield_hook) rules.yield = [&context] { context.Yield(); };

  text_rules::ThesisNoteParts parts;
  const long result = text_rules::ParseThesisNote(sIncomingWhole502Field, sDateFrom008_07, bUppercaseDegreeType,
                                                  rules, parts);
  sReturnedDegreeType.clear();
  sReturnedInstitution.clear();
  sReturnedDate.clear();
  sReturnedMiscellaneous = std::move(parts.miscellaneous);
  if (result == 1) {
    sReturnedDegreeType = std::move(parts.degree);
    sReturnedInstitution = std::move(parts.institution);
    sReturnedDate = std::move(parts.date);
  }
  return static_cast<int32_t>(result);
}

}  // namespace quillmend::marc
