// Comparison forms of the record object: the plain form of a text
// (NormString), the NACO form of a subfield, and the keys of a whole heading
// field in the schemes "V", "P" and "Q", with the nonfiling rules they use.
// These forms are an interface with stored data (each subfield's SfdNorm,
// the ILS's index tables), so they follow the byte rules exactly.
#include <string>
#include <string_view>

#include "common/ascii.h"
#include "marc/record/record_internal.h"
#include "marc/text/text_rules_internal.h"
#include "marc/utf8_marc_record.h"

namespace quillmend::marc {

namespace text_rules {

namespace {

using common::Trim;

// Runs of blanks made one (RemoveRepeatedCharacters with a blank, in one pass).
std::string SqueezeBlanks(std::string_view s, bool trim) {
  std::string out(trim ? Trim(s) : s);
  internal::SqueezeBlankRuns(out);
  return out;
}

// True when `s` is the one character `c`.
constexpr bool IsChar(std::string_view s, char c) { return s.size() == 1 && s[0] == c; }

bool TagStartsWithOneOf(std::string_view tag, std::string_view firsts) {
  return !tag.empty() && firsts.find(tag[0]) != std::string_view::npos;
}

bool IsBibliographicFamily(std::string_view format) {
  return format.size() == 1 && std::string_view("BDFMPSU").find(format[0]) != std::string_view::npos;
}


}  // namespace

std::string NormString(std::string_view text, bool trim, const TextMode& mode) {
  std::string out;
  AppendNormString(out, text, trim, mode);
  return out;
}

void AppendNormString(std::string& out, std::string_view text, bool trim, const TextMode& mode) {
  if (!mode.utf8) {
    AppendNormStringBytesSqueezed(out, text, mode.charset, trim);
    return;
  }
  Utf8FormRules rules;
  rules.trim = trim;
  rules.naco_delimiter = mode.naco_delimiter;
  AppendUtf8ComparisonForm(out, text, rules);
}

std::size_t FinishNacoForm(char* form, std::size_t size, bool comma_rule, bool hyphen_rule) {
  if (comma_rule && size > 0 && form[size - 1] == ',') {
    --size;
    if (size > 0 && form[size - 1] == ' ') --size;
  }
  // An open date (1900- or -1980) keeps its hyphens; a closed one does not.
  // The ends are no hyphens then, so the blanks that take the hyphens'
  // places need only squeezing.
  if (hyphen_rule && size > 0 && form[0] != '-' && form[size - 1] != '-') {
    std::size_t kept = 0;
    for (std::size_t i = 0; i < size; ++i) {
      const char c = form[i] == '-' ? ' ' : form[i];
      if (c == ' ' && form[kept - 1] == ' ') continue;  // form[0] is no blank
      form[kept++] = c;
    }
    size = kept;
  }
  return size;
}

void FinishNacoForm(std::string& out, bool comma_rule, bool hyphen_rule) {
  out.resize(FinishNacoForm(out.data(), out.size(), comma_rule, hyphen_rule));
}

std::string NacoSubfieldA(std::string_view text, bool keep_comma, const TextMode& mode) {
  std::string out;
  NacoSubfieldAInto(text, keep_comma, mode, out);
  return out;
}

void NacoSubfieldAInto(std::string_view text, bool keep_comma, const TextMode& mode, std::string& out) {
  out.clear();
  const std::size_t comma = text.find(',');
  if (keep_comma && comma != std::string_view::npos && comma + 1 < text.size()) {
    AppendNormString(out, text.substr(0, comma), true, mode);
    out += ", ";
    AppendNormString(out, text.substr(comma + 1), true, mode);
    return;
  }
  AppendNormString(out, text, true, mode);
}

void NormStringAndNacoSubfieldA(std::string_view text, const TextMode& plain_mode, const TextMode& naco_mode,
                                std::string& plain, std::string& naco) {
  const std::size_t comma = text.find(',');
  if (comma == std::string_view::npos || comma + 1 >= text.size()) {
    NacoSubfieldAInto(text, true, naco_mode, naco);
    plain.clear();
    AppendNormString(plain, text, true, plain_mode);
    return;
  }
  if (plain_mode.utf8 && naco_mode.utf8) {
    Utf8SubfieldAForms(text, comma, plain_mode, naco_mode, plain, naco);
    return;
  }
  naco.clear();
  AppendNormString(naco, text.substr(0, comma), true, naco_mode);
  const std::size_t first = naco.size();
  naco += ", ";
  AppendNormString(naco, text.substr(comma + 1), true, naco_mode);
  // The plain form is the forms of the two parts joined by a blank when the
  // walk over the whole text takes the comma alone, and both modes give the
  // parts the same forms: a byte set's walk reads escapes and delimiters
  // across the comma.
  const bool joinable = !plain_mode.utf8 && !naco_mode.utf8 && plain_mode.charset == naco_mode.charset &&
                        text.find(kEscape) == std::string_view::npos &&
                        text.find(kDelimiter) == std::string_view::npos;
  plain.clear();
  if (!joinable) {
    AppendNormString(plain, text, true, plain_mode);
    return;
  }
  const std::string_view before = std::string_view(naco).substr(0, first);
  const std::string_view after = std::string_view(naco).substr(first + 2);
  plain.append(before);
  if (!before.empty() && !after.empty()) plain += ' ';
  plain.append(after);
}

std::string NormStringNaco(std::string_view text, std::string_view scheme, std::string_view format,
                           std::string_view tag, std::string_view code, const TextMode& mode) {
  if (!mode.utf8) return NormStringBytesSqueezed(text, mode.charset, true);
  const FieldFormRules rules = FieldFormRulesOf(scheme, format, tag, mode, mode);
  const bool a = IsChar(code, 'a');
  const bool d = IsChar(code, 'd');
  std::string out = Utf8ComparisonForm(text, a ? rules.naco_a : d ? rules.naco_d : rules.naco);  // squeezed and trimmed
  FinishNacoForm(out, a && rules.comma_rule_a, d && rules.hyphen_rule_d);
  return out;
}

void NormStringAndNaco(std::string_view text, const TextMode& plain_mode, std::string_view scheme,
                       std::string_view format, std::string_view tag, std::string_view code,
                       const TextMode& naco_mode, std::string& plain, std::string& naco) {
  SubfieldFormsByRules(text, code, FieldFormRulesOf(scheme, format, tag, plain_mode, naco_mode), plain, naco);
}

std::string GenerateNacoFormFromRaw(std::string_view tag, std::string_view field, const TextMode& mode) {
  char code = 'a';
  std::string_view rest = field;
  if (!rest.empty() && rest[0] == kDelimiter) {
    code = rest.size() > 1 ? rest[1] : ' ';
    rest = rest.substr(std::min<std::size_t>(2, rest.size()));
  }
  std::string key;
  for (;;) {
    const std::size_t next = rest.find(kDelimiter);
    const std::string_view text = rest.substr(0, next);
    if (code == 'a') {
      key = std::string(1, kDelimiter) + "a" + NacoSubfieldA(Trim(text), true, mode);
    } else if (std::string_view("0123456789w").find(code) == std::string_view::npos) {
      key += kDelimiter;
      key += code;
      key += NormStringNaco(text, "P", "A", tag, std::string_view(&code, 1), mode);
    }
    if (next == std::string_view::npos) break;
    code = next + 1 < rest.size() ? rest[next + 1] : ' ';
    rest = rest.substr(std::min(rest.size(), next + 2));
  }
  return key;
}

namespace {

// True when `text` holds a mark that begins or ends a nonfiling zone: a
// field's first $a asks, and most hold none.
inline bool HasNonfilingMark(std::string_view text, bool utf8) {
  // Two scans for one byte each: far quicker than one for either of two.
  if (!utf8) return text.find('\x88') != std::string_view::npos || text.find('\x89') != std::string_view::npos;
  for (std::size_t at = text.find('\xC2'); at != std::string_view::npos; at = text.find('\xC2', at + 1)) {
    if (at + 1 < text.size() && (text[at + 1] == '\x98' || text[at + 1] == '\x9C')) return true;
  }
  return false;
}

}  // namespace

bool RemoveNonfilingZone(std::string& text, bool utf8) {
  if (!HasNonfilingMark(text, utf8)) return false;
  const std::string_view begin = utf8 ? std::string_view("\xC2\x98") : std::string_view("\x88");
  const std::string_view end = utf8 ? std::string_view("\xC2\x9C") : std::string_view("\x89");
  const auto at = [&](std::size_t p, std::string_view mark) {  // 1-based p
    return p >= 1 && p - 1 < text.size() && std::string_view(text).substr(p - 1, mark.size()) == mark;
  };
  const auto upper_first_word = [&] { text = UCaseFirstWord(text, false, utf8); };
  bool removed = false;
  for (std::size_t p = text.size(); p >= 1; --p) {
    if (p > text.size()) continue;
    if (at(p, begin)) {
      removed = true;
      for (std::size_t q = p + begin.size();; ++q) {
        if (q > text.size()) {
          text.erase(p - 1);
          break;
        }
        if (text[q - 1] == kDelimiter) {
          text.erase(p - 1, q - p);
          break;
        }
        if (at(q, end)) {
          text.erase(p - 1, q + end.size() - p);
          if (p == 1 || p == 3) upper_first_word();
          break;
        }
      }
    } else if (at(p, end)) {
      for (std::size_t s = p;; --s) {
        if (s < 1) {
          text.erase(0, p - 1 + end.size());
          upper_first_word();
          removed = true;
          break;
        }
        if (text[s - 1] == kDelimiter) {
          const std::size_t from = s + 2;  // after the delimiter and its code
          const std::size_t stop = p - 1 + end.size();
          if (from - 1 < stop) text.erase(from - 1, stop - (from - 1));
          upper_first_word();
          removed = true;
          break;
        }
        if (s != p && at(s, begin)) break;  // the scan meets that zone later
      }
    }
  }
  return removed;
}

std::string RemoveNonfilingCharacters(std::string_view record_type, std::string_view tag,
                                      std::string& indicators, std::string_view field,
                                      bool uppercase_first_word, bool utf8) {
  std::string scratch;
  std::size_t reset = std::string_view::npos;
  std::string text(NonfilingCharactersRemoved(record_type, tag, indicators, field, uppercase_first_word, utf8,
                                              scratch, reset));
  if (reset != std::string_view::npos) indicators[reset] = '0';
  return text;
}

namespace {

// A text with a nonfiling zone marked: the zone removed, when one is.
bool ZoneRemoved(std::string_view field, bool utf8, std::string& scratch) {
  scratch.assign(field);
  return RemoveNonfilingZone(scratch, utf8);
}

// The text from its `count`th character (1 to 9) after the heading's start,
// its first word upper-cased with `uppercase_first_word`.
std::string_view FilingPart(std::string_view field, int count, bool uppercase_first_word,
                            bool utf8, std::string& scratch) {
  constexpr std::string_view kHeadMark = "\x1F" "a";
  const std::size_t split = field.find(kHeadMark);
  const std::string_view head = split == std::string_view::npos ? std::string_view() : field.substr(0, split + 2);
  std::string_view rest = split == std::string_view::npos ? field : field.substr(split + 2);
  if (rest.empty()) return field;
  std::size_t cut = 0;
  for (int i = 0; i < count && cut < rest.size(); ++i)
    cut += utf8 ? static_cast<std::size_t>(Utf8Width(static_cast<unsigned char>(rest[cut]))) : 1;
  rest = rest.substr(std::min(cut, rest.size()));
  if (!uppercase_first_word) return rest;
  scratch.assign(head);
  scratch += UCaseFirstWord(rest, false, utf8);
  return scratch;
}

}  // namespace

// Every field's first $a comes here while its forms are made, and most have
// neither a marked zone nor characters to skip: the other cases are kept out
// of line, so that this path stays short.
std::string_view NonfilingCharactersRemoved(std::string_view record_type, std::string_view tag,
                                           std::string_view indicators, std::string_view field,
                                           bool uppercase_first_word, bool utf8, std::string& scratch,
                                           std::size_t& reset) {
  reset = std::string_view::npos;
  const std::size_t indicator = NonfilingIndicatorOf(record_type, tag);

  if (HasNonfilingMark(field, utf8) && ZoneRemoved(field, utf8, scratch)) {
    if (indicator < indicators.size() && indicators[indicator] >= '1' && indicators[indicator] <= '9')
      reset = indicator;
    return scratch;
  }

  if (indicator == std::string_view::npos || indicator >= indicators.size()) return field;
  const char value = indicators[indicator];
  const int count = common::IsAsciiDigit(static_cast<unsigned char>(value)) ? value - '0' : 0;
  reset = indicator;
  // Most such fields file from their first character: no need to look for
  // where the heading starts.
  if (count <= 0) return field;
  return FilingPart(field, count, uppercase_first_word, utf8, scratch);
}

std::string NormalizeWholeField(std::string_view scheme, std::string_view format, std::string_view tag,
                                std::string_view indicators, std::string_view field,
                                std::string& contributing, const TextMode& outer_mode) {
  TextMode mode = outer_mode;
  const bool naco = scheme == "P" || scheme == "Q";
  mode.naco_delimiter = naco;  // the record's scheme for the call

  bool keep_comma = true;
  if (scheme == "Q") {
    const bool personal = (format == "A" && (tag == "100" || tag == "400" || tag == "500")) ||
                          (IsBibliographicFamily(format) && tag.size() == 3 &&
                           TagStartsWithOneOf(tag, "145678") && tag.substr(1) == "00");
    if (format == "A" || IsBibliographicFamily(format)) keep_comma = personal;
  }

  const std::string_view counted = ListSubfieldsForNormalization(format, tag);
  contributing.clear();
  std::string key;
  const std::string delimiter(1, kDelimiter);

  char code = 'a';
  std::string_view rest = field;
  if (const std::size_t a = field.find(delimiter + "a"); a != std::string_view::npos) {
    rest = Trim(field.substr(a + 2));
  }
  while (!rest.empty()) {
    const std::size_t next = rest.find(kDelimiter);
    const std::string_view raw = rest.substr(0, next);
    if (!raw.empty() && counted.find(code) != std::string_view::npos) {
      const std::string_view text = Trim(raw);
      if (code == 'a') {
        std::string ind(indicators);
        const std::string filed = RemoveNonfilingCharacters(format, tag, ind, text, true, mode.utf8);
        contributing += delimiter + "a" + filed;
        if (naco) {
          key += delimiter + "a" + NacoSubfieldA(filed, keep_comma, mode);
        } else {
          key += " " + NormString(filed, true, mode);
        }
      } else {
        contributing += delimiter + code + std::string(text);
        if (!naco) {
          key += " " + NormString(text, true, mode);
        } else if (!(format == "A" && (code == 'w' || common::IsAsciiDigit(static_cast<unsigned char>(code))))) {
          key += delimiter + code + NormStringNaco(text, scheme, format, tag, std::string_view(&code, 1), mode);
        }
      }
    }
    if (next == std::string_view::npos) break;
    code = next + 1 < rest.size() ? rest[next + 1] : ' ';
    rest = rest.substr(std::min(rest.size(), next + 2));
  }
  return SqueezeBlanks(key, true);
}

}  // namespace text_rules

namespace tr = text_rules;

std::string Utf8MarcRecordClass::NormString(std::string_view text, bool trim, std::string_view) const {
  return tr::NormString(text, trim, TextRulesMode());
}

std::string Utf8MarcRecordClass::NormStringNaco(std::string_view text, bool, std::string_view scheme,
                                                std::string_view format_code, std::string_view tag,
                                                std::string_view code) const {
  return tr::NormStringNaco(text, scheme, format_code, tag, code, TextRulesMode());
}

std::string Utf8MarcRecordClass::GenerateNacoFormFromRaw(std::string_view sTag, std::string_view sField) const {
  return tr::GenerateNacoFormFromRaw(sTag, sField, TextRulesMode());
}

bool Utf8MarcRecordClass::IsTrue(std::string_view text) const {
  const std::string n = NormString(text, true, "V");
  return n == "TRUE" || n == "YES" || n == "Y" || n == "T" || n == "1" || n == "-1";
}

std::string Utf8MarcRecordClass::ListSubfieldsForNormalization(std::string_view sFormat,
                                                               std::string_view sTag) const {
  return std::string(tr::ListSubfieldsForNormalization(sFormat, sTag));
}

std::string Utf8MarcRecordClass::RemoveNonfilingCharacters(std::string_view format_code, std::string_view tag,
                                                           std::string& indicators, std::string_view text,
                                                           bool upper_case_first_word) const {
  return tr::RemoveNonfilingCharacters(format_code, tag, indicators, text, upper_case_first_word, utf8_mode_);
}

bool Utf8MarcRecordClass::RemoveNonfilingZone(std::string& sTextIn) const {
  return tr::RemoveNonfilingZone(sTextIn, utf8_mode_);
}

std::string Utf8MarcRecordClass::NormalizeWholeField(std::string_view scheme, std::string_view format_code,
                                                     std::string_view tag, std::string_view indicators,
                                                     std::string_view field_text, std::string& contributing) const {
  return tr::NormalizeWholeField(scheme, format_code, tag, indicators, field_text, contributing, TextRulesMode());
}

}  // namespace quillmend::marc
