#include "marc/order/order_internal.h"

#include <algorithm>
#include <cassert>
#include <cstring>

#include "common/ascii.h"
#include "marc/generated/record_order_subfield_data.h"

namespace quillmend::marc {
namespace {

using common::InStr;

constexpr char kDelimiter = '\x1F';
constexpr std::string_view kMarker6 = "\x1F"
                                      "6";

std::string_view TrimBlanks(std::string_view s) {
  const std::size_t first = s.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  return s.substr(first, s.find_last_not_of(' ') - first + 1);
}

std::string_view UpToDelimiter(std::string_view s) { return s.substr(0, s.find(kDelimiter)); }

std::string_view From(std::string_view s, std::size_t pos) {
  return pos >= s.size() ? std::string_view() : s.substr(pos);
}

// Text after the first delimiter+code, or npos-marked absence.
bool FirstSubfield(std::string_view text, char code, std::string_view& out) {
  const char marker[2] = {kDelimiter, code};
  const std::size_t at = text.find(std::string_view(marker, 2));
  if (at == std::string_view::npos) return false;
  out = text.substr(at + 2);
  return true;
}

// First $code: trimmed, cut before the next delimiter, trimmed again.
bool FirstSubfieldTrimmed(std::string_view text, char code, std::string_view& out) {
  if (!FirstSubfield(text, code, out)) return false;
  out = TrimBlanks(UpToDelimiter(TrimBlanks(out)));
  return true;
}

// Last three digits of a non-negative number, zero-padded ("001", "012").
std::string ThreeDigits(std::size_t n) {
  n %= 1000;
  const char digits[3] = {static_cast<char>('0' + n / 100), static_cast<char>('0' + n / 10 % 10),
                          static_cast<char>('0' + n % 10)};
  return std::string(digits, 3);
}

// Whether `tag` falls in the range: byte order, as the strings compare;
// three-character tags, nearly all of them, are compared in place.
bool InRange(const FldOrderRange& range, std::string_view tag) {
  if (tag.size() == 3 && range.begin.size() == 3 && range.end.size() == 3) {
    const auto code = [](std::string_view t) {
      return static_cast<std::uint32_t>(static_cast<unsigned char>(t[0])) << 16 |
             static_cast<std::uint32_t>(static_cast<unsigned char>(t[1])) << 8 |
             static_cast<unsigned char>(t[2]);
    };
    const std::uint32_t t = code(tag);
    return code(range.begin) <= t && t <= code(range.end);
  }
  return range.begin <= tag && tag <= range.end;
}

// The $6 occurrence number as it goes into a suffix: the whole number at the
// start of the text (sign and blanks allowed, as a lenient numeric read
// would), its last three digits padded with zeros, or "00" when that number
// is zero or missing. Only digits before any fraction count.
std::string OccurrenceDigits(std::string_view v) {
  std::size_t i = 0;
  while (i < v.size() && v[i] == ' ') ++i;
  if (i < v.size() && (v[i] == '-' || v[i] == '+')) ++i;
  std::string digits;
  for (; i < v.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(v[i]);
    if (c == ' ') continue;
    if (c < '0' || c > '9') break;
    if (digits.empty() && c == '0') continue;  // leading zeros
    digits.push_back(static_cast<char>(c));
  }
  if (digits.empty()) return "00";
  if (digits.size() >= 3) return digits.substr(digits.size() - 3);
  return std::string(3 - digits.size(), '0') + digits;
}

std::string RemoveDelimitersPlain(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == kDelimiter) {
      out.push_back(' ');
      ++i;  // the code goes with its delimiter
    } else {
      out.push_back(s[i]);
    }
  }
  return out;
}

// Tag equality for the scans over a pattern table, run for every field
// added or made current: the first byte settles most comparisons.
bool SameTag(std::string_view a, std::string_view b) {
  return a.size() == b.size() && (a.empty() || a[0] == b[0]) && a == b;
}

std::string CharAt(std::string_view s, std::size_t i) {
  return i < s.size() ? std::string(1, s[i]) : std::string();
}

// Key text of method 3: second indicator, then a thesaurus code from $2.
void AppendSecondIndicatorKey(std::string& key, const FldOrderKeyEnv& env,
                              std::string_view tag, std::string_view ind,
                              std::string_view text) {
  // The indicators as the caller passed them: with no second one, the key
  // has none either (and sorts before every second indicator), though the
  // field is stored with a blank.
  const std::string_view ind2 = ind.size() >= 2 ? ind.substr(1, 1) : std::string_view();
  if (ind2 != " ") {
    key.append(ind2);
  } else if (tag == "653") {
    key.append(env.sort_653);
  } else {
    key.push_back('\xFF');  // a blank second indicator sorts after every digit
  }
  if (tag != "654" && ind2 != "7") return;
  std::string_view source;
  if (!FirstSubfield(text, '2', source)) return;
  source = UpToDelimiter(source);
  struct Thesaurus {
    std::string_view code;
    char key;
  };
  static constexpr Thesaurus kThesauri[] = {{"lcsh", '0'}, {"lcshac", '1'}, {"mesh", '2'},
                                            {"nal", '3'},  {"cash", '5'},   {"rvm", '6'}};
  for (const Thesaurus& t : kThesauri) {
    if (source == t.code) {
      key.push_back(t.key);
      return;
    }
  }
  key.append(source);
}

// Key text of method 4: the tag, then whether the last $5 is our own.
void AppendLocal5Key(std::string& key, const FldOrderKeyEnv& env, std::string_view tag,
                     std::string_view text) {
  key.append(tag);
  if (env.nuc.empty()) return;
  if (env.yield) env.yield();
  const std::size_t at = text.rfind("\x1F"
                                    "5");
  if (at == std::string_view::npos) {
    key.push_back('9');
    return;
  }
  std::string_view c = TrimBlanks(UpToDelimiter(TrimBlanks(text.substr(at + 2))));
  if (env.nuc.find("(" + std::string(c) + ")") != std::string_view::npos) {
    key.push_back('5');
    return;
  }
  c = c.substr(0, c.find('-'));
  const std::string local = "\x1F"
                            "5" +
                            std::string(c);
  key.push_back(env.local5_list.find(local) != std::string_view::npos ? '6' : '9');
}

// Key text of method 5: reference kind from $w, then the heading's form.
void AppendReferenceKey(std::string& key, const FldOrderKeyEnv& env, std::string_view tag,
                        std::string_view text) {
  key.append(CharAt(tag, 0));
  const std::size_t w = text.find("\x1F"
                                  "w");
  key.append(w == std::string_view::npos ? std::string("n") : CharAt(text, w + 2));
  std::string_view heading = text;
  if (w == 0) {
    heading = text.substr(2);
    const std::size_t next = heading.find(kDelimiter);
    if (next != std::string_view::npos) heading = heading.substr(next);
  } else if (w != std::string_view::npos) {
    heading = text.substr(0, w);
  }
  const std::size_t local = heading.find("\x1F"
                                         "5");
  if (local != std::string_view::npos && local >= 1) heading = heading.substr(0, local);
  const std::string plain =
      env.remove_delimiters ? env.remove_delimiters(heading) : RemoveDelimitersPlain(heading);
  key.append(env.norm_string ? env.norm_string(plain) : std::string(TrimBlanks(plain)));
}

// Key text of method 7: the $8 link number, padded so that numbers sort.
void AppendLinkKey(std::string& key, std::string_view tag, std::string_view text) {
  std::string_view v;
  if (!FirstSubfieldTrimmed(text, '8', v)) v = "0";
  const std::size_t dot = v.find('.');
  if (dot == std::string_view::npos) {
    if (v.size() < 3) key.append(3 - v.size(), '0');
    key.append(v);
    return;
  }
  if (dot < 3) key.append(3 - dot, '0');
  key.append(v);
  key.append(tag);
}

}  // namespace

// ---- Field order ----------------------------------------------------------

void ClearFldOrder(FldOrderTables& tables, FormatFamily family) {
  tables.Ranges(family).clear();
  if (family != FormatFamily::kOther) tables.Switches(family) = PairingSwitches{};
}

void SetFldOrder(FldOrderTables& tables, FormatFamily family, std::string_view begin,
                 std::string_view end, std::int16_t method) {
  if (method == fld_method::kPaired || method == fld_method::kPairedLc) {
    PairingSwitches& sw = tables.Switches(family);
    sw.pairing = true;
    if (method == fld_method::kPairedLc) sw.lc_pairing = true;
    if (begin == "880" && (end == "880" || end.empty())) return;
    method = fld_method::kGeneric;
  }
  tables.Ranges(family).push_back({std::string(begin), std::string(end), method});
}

namespace {

struct DefaultRange {
  std::string_view begin;
  std::string_view end;
  std::int16_t method;
};

// The last row of each sets the pairing switch only.
constexpr DefaultRange kAuthorityFldOrder[] = {
    {"001", "399", 6}, {"400", "499", 5}, {"500", "599", 5}, {"600", "641", 6}, {"642", "642", 4},
    {"643", "643", 6}, {"644", "644", 4}, {"645", "645", 4}, {"646", "646", 4}, {"647", "699", 6},
    {"700", "799", 3}, {"800", "999", 6}, {"880", "880", 8}};
// 600-655 and 652-699 overlap on purpose: the first match wins.
constexpr DefaultRange kBibliographicFldOrder[] = {
    {"001", "399", 6}, {"400", "599", 2}, {"600", "655", 3}, {"652", "699", 6},
    {"700", "700", 1}, {"710", "711", 1}, {"730", "740", 6}, {"741", "799", 2},
    {"800", "840", 2}, {"850", "999", 2}, {"880", "880", 8}};
constexpr DefaultRange kHoldingsFldOrder[] = {
    {"001", "852", 6}, {"853", "869", 7}, {"870", "999", 6}, {"880", "880", 8}};
constexpr DefaultRange kOtherFldOrder[] = {{"001", "009", 6}, {"010", "999", 2}, {"880", "880", 8}};

template <std::size_t N>
void InstallFldOrder(FldOrderTables& tables, FormatFamily family, const DefaultRange (&rows)[N]) {
  ClearFldOrder(tables, family);
  for (const DefaultRange& r : rows) SetFldOrder(tables, family, r.begin, r.end, r.method);
}

}  // namespace

void SetDefaultFldOrder(FldOrderTables& tables, FormatFamily family) {
  switch (family) {
    case FormatFamily::kAuthority:
      return InstallFldOrder(tables, family, kAuthorityFldOrder);
    case FormatFamily::kBibliographic:
      return InstallFldOrder(tables, family, kBibliographicFldOrder);
    case FormatFamily::kHoldings:
      return InstallFldOrder(tables, family, kHoldingsFldOrder);
    case FormatFamily::kOther:
      return InstallFldOrder(tables, family, kOtherFldOrder);
  }
}

bool CompleteFldOrder(std::vector<FldOrderRange>& ranges) {
  if (!ranges.empty() && ranges.back().begin == "001" && ranges.back().end == "999") return false;
  ranges.push_back({"001", "999", FldOrderMethodFromKeyword("Generic")});
  return true;
}

bool PrepareFldOrder(FldOrderTables& tables, FormatFamily family) {
  if (tables.Ranges(family).empty()) {
    SetDefaultFldOrder(tables, family);
    return true;
  }
  return CompleteFldOrder(tables.Ranges(family));
}

std::int16_t FldOrderMethodFromKeyword(std::string_view keyword) {
  std::string k(keyword);
  for (char& c : k) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  struct Keyword {
    std::string_view text;
    std::int16_t method;
  };
  static constexpr Keyword kKeywords[] = {
      {"TAG", 6},        {"T", 6},          {"7", 1},        {"INDICATOR1", 11},
      {"1", 11},         {"IND1", 11},      {"INDIC1", 11},  {"INDICATOR2", 3},
      {"2", 3},          {"IND2", 3},       {"INDIC2", 3},   {"LOCAL", 4},
      {"5", 4},          {"NUC", 4},        {"SFD2", 14},    {"SFD8", 7},
      {"REFERENCE", 5},  {"REF", 5},        {"PAIRED", 8},   {"P", 8},
      {"PAIR", 8},       {"PAIRED LC", 10}, {"PAIREDLC", 10}, {"PLC", 10},
      {"P LC", 10},      {"PAIRLC", 10},    {"PAIR LC", 10}, {"RDA33X", 12},
      {"SUBFIELDC", 13}};
  for (const Keyword& kw : kKeywords) {
    if (k == kw.text) return kw.method;
  }
  return fld_method::kGeneric;
}

namespace {

// The first range holding the tag; else the last range's method, after
// every range for the other family. Requires: ranges not empty.
void FindFldOrderRange(const std::vector<FldOrderRange>& ranges, FormatFamily family, std::string_view tag,
                       std::size_t& position, std::int16_t& method) {
  for (std::size_t i = 0; i < ranges.size(); ++i) {
    if (InRange(ranges[i], tag)) {
      position = i + 1;
      method = ranges[i].method;
      return;
    }
  }
  method = ranges.back().method;
  position = family == FormatFamily::kOther ? ranges.size() + 1 : ranges.size();
}

// The key of a method that reads neither indicators nor text, into `key`;
// false for the methods that read them.
bool TagOnlyKey(std::int16_t method, std::size_t position, std::string_view tag, std::string& key) {
  switch (method) {
    case fld_method::kNone:
      key = "*";
      return true;
    case fld_method::kGeneric:
      key = ThreeDigits(position) + CharAt(tag, 0);
      return true;
    case fld_method::kTag:
      key = ThreeDigits(position).append(tag);
      return true;
    case fld_method::kLcri2130J:
    case fld_method::kSecondIndicator:
    case fld_method::kLocal5First:
    case fld_method::kReference:
    case fld_method::kLink8:
    case fld_method::kFirstIndicator:
    case fld_method::kRda33X:
    case fld_method::kSubfieldC:
    case fld_method::kSubfield2:
      return false;
    default:
      key = ThreeDigits(position);
      return true;
  }
}

}  // namespace

bool FldOrderKeyOfTag(const FldOrderTables& tables, FormatFamily family, std::string_view tag,
                      std::string& key) {
  const std::vector<FldOrderRange>& ranges = tables.Ranges(family);
  if (ranges.empty()) {
    key = "000";
    return true;
  }
  std::size_t position = 0;
  std::int16_t method = 0;
  FindFldOrderRange(ranges, family, tag, position, method);
  return TagOnlyKey(method, position, tag, key);
}

std::string FldOrderKey(const FldOrderTables& tables, FormatFamily family,
                        const FldOrderKeyEnv& env, std::string_view tag_in,
                        std::string_view indicators, std::string_view text) {
  std::string tag(tag_in);
  std::string ind(indicators);

  // $6 linkage suffix; an 880 is keyed by its partner's tag.
  std::string suffix;
  if (!text.empty() && tables.Switches(family).pairing) {
    const std::size_t at = text.find(kMarker6);
    if (at != std::string_view::npos) {
      const std::string_view after = TrimBlanks(text.substr(at + 2));
      const bool is880 = tag == "880";
      const std::string_view v = UpToDelimiter(From(after, 3));
      if (is880) {
        tag = std::string(after.substr(0, std::min<std::size_t>(3, after.size())));
        if (family == FormatFamily::kBibliographic &&
            tables.Switches(FormatFamily::kBibliographic).lc_pairing && !tag.empty() &&
            tag[0] == '6' && ind.size() >= 2 && ind[1] == '4') {
          ind = ind.substr(0, 1) + "0";
        }
      }
      if (!v.empty()) {
        suffix = std::string(kMarker6) + OccurrenceDigits(v);
        if (is880) suffix += " G";
      }
    }
  }

  const std::vector<FldOrderRange>& ranges = tables.Ranges(family);
  if (family == FormatFamily::kOther && env.yield) env.yield();
  if (ranges.empty()) return "000" + suffix;  // no order at all: one key for all
  std::size_t position = 0;
  std::int16_t method = 0;
  FindFldOrderRange(ranges, family, tag, position, method);

  std::string key;
  // A key of the tag alone takes the suffix; "no order" takes none.
  if (TagOnlyKey(method, position, tag, key)) return method == fld_method::kNone ? key : key + suffix;
  key = ThreeDigits(position);
  std::string_view sub;
  switch (method) {
    case fld_method::kLcri2130J:
      key.append(text.find("\x1F"
                           "t") != std::string_view::npos
                     ? "7T"
                     : "7 ");
      break;
    case fld_method::kSecondIndicator:
      AppendSecondIndicatorKey(key, env, tag, ind, text);
      break;
    case fld_method::kLocal5First:
      AppendLocal5Key(key, env, tag, text);
      break;
    case fld_method::kReference:
      AppendReferenceKey(key, env, tag, text);
      break;
    case fld_method::kLink8:
      AppendLinkKey(key, tag, text);
      break;
    case fld_method::kFirstIndicator:
      key.append(CharAt(ind, 0));
      break;
    case fld_method::kRda33X:
      if (FirstSubfield(text, '3', sub)) {
        sub = UpToDelimiter(sub);
        key.append(env.norm_string ? env.norm_string(sub) : std::string(TrimBlanks(sub)));
      } else {
        key.push_back('*');
      }
      key.append(tag);
      break;
    case fld_method::kSubfieldC:
      key.append(FirstSubfield(text, 'c', sub) ? UpToDelimiter(sub) : "00000000");
      break;
    case fld_method::kSubfield2:
      if (!FirstSubfieldTrimmed(text, '2', sub)) sub = "0";
      key.append(sub);
      key.append(tag);
      break;
    default:
      break;  // the position alone
  }
  return key + suffix;
}

// ---- Subfield order -------------------------------------------------------

void ParseSfdOrderPattern(SfdOrderTable& table, std::string_view tag,
                          std::string_view pattern) {
  auto it = std::find_if(table.begin(), table.end(),
                         [&](const SfdOrderPattern& p) { return SameTag(p.tag, tag); });
  if (it == table.end()) it = table.insert(table.end(), SfdOrderPattern{});
  SfdOrderPattern& entry = *it;
  entry = SfdOrderPattern{};
  entry.tag = std::string(tag);

  if (pattern.empty()) {
    // Keeps the tag in the table, with nothing to order by.
    entry.elements.push_back({sfd_kind::kOrdered, ""});
    return;
  }

  std::string group;
  std::int16_t kind = sfd_kind::kOrdered;
  bool in_group = false;
  std::string seen_in_groups;
  std::string at_leads;
  const auto emit = [&](std::string codes) {
    entry.elements.push_back({kind, std::move(codes)});
    group.clear();
    kind = sfd_kind::kOrdered;
  };

  for (std::size_t i = 0; i < pattern.size(); ++i) {
    const char c = pattern[i];
    if (c == '{') {
      in_group = true;
      if (!group.empty()) emit(group);
      if (i + 1 < pattern.size()) {
        switch (pattern[i + 1]) {
          case '#':
            kind = sfd_kind::kFree;
            ++i;
            break;
          case '!':
            kind = sfd_kind::kLead;
            ++i;
            break;
          case '^':
            kind = sfd_kind::kCaret;
            ++i;
            break;
          case '@':
            kind = sfd_kind::kAt;
            ++i;
            if (i + 1 < pattern.size() && at_leads.find(pattern[i + 1]) == std::string::npos)
              at_leads.push_back(pattern[i + 1]);
            break;
          default:
            break;
        }
      }
    } else if (c == '}') {
      if (!group.empty()) emit(group);
      in_group = false;
    } else if (in_group) {
      group.push_back(c);
      if (seen_in_groups.find(c) != std::string::npos) {
        entry.ambiguous.push_back(c);
      } else {
        seen_in_groups.push_back(c);
      }
    } else {
      emit(std::string(1, c));
    }
  }
  if (!group.empty()) emit(group);

  // The last "@" group holding an "@" lead code is marked apart.
  for (const char lead : at_leads) {
    if (entry.elements.size() < 2) break;
    for (std::size_t e = entry.elements.size() - 1; e >= 1; --e) {
      SfdOrderElement& el = entry.elements[e];
      if (el.kind == sfd_kind::kAt && el.codes.find(lead) != std::string::npos) {
        el.kind = sfd_kind::kAtLast;
        break;
      }
    }
  }
}

void SetDefaultSfdOrder(SfdOrderTable& table, FormatFamily family) {
  table.clear();
  switch (family) {
    case FormatFamily::kAuthority:
      for (const SubfieldOrderDefault& d : kAuthoritySubfieldOrderDefaults)
        ParseSfdOrderPattern(table, d.tag, d.pattern);
      return;
    case FormatFamily::kBibliographic:
      for (const SubfieldOrderDefault& d : kBibliographicSubfieldOrderDefaults)
        ParseSfdOrderPattern(table, d.tag, d.pattern);
      return;
    case FormatFamily::kHoldings:
    case FormatFamily::kOther:
      ParseSfdOrderPattern(table, "999", "{#" + std::string(kCatchAllCodes) + "}");
      return;
  }
}

void CompleteSfdOrder(SfdOrderTable& table) {
  if (!table.empty() && table.back().tag == kCatchAllTag) return;
  for (SfdOrderPattern& entry : table) {
    if (entry.elements.empty() || entry.elements.back().codes != kCatchAllCodes)
      entry.elements.push_back({sfd_kind::kFree, std::string(kCatchAllCodes)});
  }
  SfdOrderPattern catch_all;
  catch_all.tag = std::string(kCatchAllTag);
  catch_all.elements.push_back({sfd_kind::kFree, std::string(kCatchAllCodes)});
  table.push_back(std::move(catch_all));
}

namespace {

// Whether a code list holds the code; codes are single octets but any text
// is taken as `find` takes it.
bool Holds(const std::string& list, std::string_view code) {
  if (code.size() == 1) return std::memchr(list.data(), code[0], list.size()) != nullptr;
  return list.find(code) != std::string::npos;
}

}  // namespace

const SfdOrderPattern& SelectSfdOrderPattern(SfdOrderTable& table, std::string_view tag) {
  if (table.empty()) CompleteSfdOrder(table);
  for (std::size_t i = 0; i + 1 < table.size(); ++i) {
    if (SameTag(table[i].tag, tag)) return table[i];
  }
  return table.back();
}

SfdOrderPlace LookupSfdOrder(const SfdOrderPattern& pattern, std::string_view code,
                             bool t_before, std::string_view codes_if_unknown) {
  SfdOrderPlace place;
  place.codes = codes_if_unknown;
  const bool ambiguous = Holds(pattern.ambiguous, code);
  int matches = 0;
  std::size_t fallback = 0;
  for (std::size_t i = 0; i < pattern.elements.size(); ++i) {
    const SfdOrderElement& el = pattern.elements[i];
    if (!Holds(el.codes, code)) continue;
    if (ambiguous && t_before && el.codes.find('t') == std::string::npos) {
      fallback = i;
      continue;
    }
    if (++matches == 1) {
      place.position = static_cast<std::int16_t>(i);
      place.kind = el.kind;
      place.codes = el.codes;
    }
  }
  if (matches == 0 && fallback > 0) {
    place.position = static_cast<std::int16_t>(fallback);
    place.kind = pattern.elements[fallback].kind;
    place.codes = pattern.elements[fallback].codes;
  }
  return place;
}

std::int16_t SfdOrderTest(const SfdOrderPattern& pattern, std::string_view code,
                          const std::string_view* prev, const std::string_view* next,
                          bool t_before) {
  if (prev == nullptr && next == nullptr) return 0;
  const auto& els = pattern.elements;
  // The last element is never searched: codes found only there and codes
  // found nowhere share its position.
  const std::ptrdiff_t last = static_cast<std::ptrdiff_t>(els.size()) - 1;
  const bool t_flag = t_before && Holds(pattern.ambiguous, code);
  const auto position_of = [&](std::string_view x) {
    const bool x_ambiguous = Holds(pattern.ambiguous, x);
    for (std::ptrdiff_t e = 0; e < last; ++e) {
      const std::string& codes = els[static_cast<std::size_t>(e)].codes;
      if (!Holds(codes, x)) continue;
      if (x_ambiguous && t_flag && codes.find('t') == std::string::npos) continue;
      return e;
    }
    return last;
  };
  const std::ptrdiff_t k = position_of(code);
  if (k < 0) return 0;  // a pattern without elements orders nothing
  const SfdOrderElement& el = els[static_cast<std::size_t>(k)];
  const std::string_view first = std::string_view(el.codes).substr(0, 1);

  if (prev != nullptr) {
    const std::ptrdiff_t j = position_of(*prev);
    if (j > k) return -1;
    if (j == k && k > 0) {
      // A code missing from an element's list (InStr 0) stands before every
      // listed one.
      if (el.kind == sfd_kind::kOrdered && InStr(el.codes, code) < InStr(el.codes, *prev))
        return -1;
      if (el.kind == sfd_kind::kLead && code != *prev && code == first) return -1;
    }
  }
  if (next == nullptr) return 0;
  const std::ptrdiff_t i = position_of(*next);
  if (k < i) return 0;
  if (k > i) return 1;
  if (k > 0) {
    if (el.kind == sfd_kind::kOrdered && InStr(el.codes, code) > InStr(el.codes, *next)) return 1;
    if (el.kind == sfd_kind::kLead && *next != code && *next == first) return 1;
  }
  return 0;
}

SfdOrderIndex IndexSfdOrderPattern(const SfdOrderPattern& pattern) {
  SfdOrderIndex index;
  index.first.fill(-1);
  index.first_t.fill(-1);
  index.last_not_t.fill(-1);
  index.first_kind.fill(sfd_kind::kOrdered);
  index.first_t_kind.fill(sfd_kind::kOrdered);
  index.last_not_t_kind.fill(sfd_kind::kOrdered);
  index.ambiguous.fill(false);
  for (const char c : pattern.ambiguous) index.ambiguous[static_cast<unsigned char>(c)] = true;
  for (std::size_t i = pattern.elements.size(); i-- > 0;) {
    const std::string& codes = pattern.elements[i].codes;
    const std::int16_t kind = pattern.elements[i].kind;
    const bool has_t = codes.find('t') != std::string::npos;
    for (const char ch : codes) {
      const auto c = static_cast<unsigned char>(ch);
      const auto e = static_cast<std::int16_t>(i);
      index.first[c] = e;  // walking backwards, the first element wins
      index.first_kind[c] = kind;
      if (has_t) {
        index.first_t[c] = e;
        index.first_t_kind[c] = kind;
      }
      if (!has_t && index.last_not_t[c] < 0) {
        index.last_not_t[c] = e;
        index.last_not_t_kind[c] = kind;
      }
    }
  }
  // The ranks, from the elements SfdOrderTestAfterT would find without a
  // $t to weigh. A pattern without elements orders nothing: every rank 0.
  index.rank.fill(0);
  if (!pattern.elements.empty()) {
    // A code no element holds falls in the last, where it is listed
    // nowhere and leads nothing.
    const std::size_t last = pattern.elements.size() - 1;
    const std::uint32_t unheld = last > 0 && pattern.elements[last].kind == sfd_kind::kLead ? 1 : 0;
    index.rank.fill(static_cast<std::uint32_t>(last) << 9 | unheld);
    // Walking backwards, the first element holding a code has the last
    // word, and within it the code's first listing.
    for (std::size_t i = pattern.elements.size(); i-- > 0;) {
      const SfdOrderElement& el = pattern.elements[i];
      for (std::size_t j = el.codes.size(); j-- > 0;) {
        const auto c = static_cast<unsigned char>(el.codes[j]);
        std::uint32_t within = 0;
        if (i > 0 && el.kind == sfd_kind::kOrdered) {
          within = static_cast<std::uint32_t>(j + 1);
        } else if (i > 0 && el.kind == sfd_kind::kLead) {
          within = c == static_cast<unsigned char>(el.codes[0]) ? 0 : 1;
        }
        index.rank[c] = static_cast<std::uint32_t>(i) << 9 | within;
      }
    }
  }
  for (std::size_t c = 0; c < index.load_answer.size(); ++c) {
    // The place LookupSfdOrder gives the code without a $t before it.
    const std::int16_t at = index.first[c];
    const std::int16_t position = at >= 0 ? at : SfdOrderPlace{}.position;
    const std::int16_t kind = at >= 0 ? index.first_kind[c] : SfdOrderPlace{}.kind;
    const std::uint32_t rank = index.ambiguous[c] ? 0 : index.rank[c] + 1;
    index.load_answer[c] = std::uint64_t{rank} | std::uint64_t{static_cast<std::uint16_t>(position)} << 32 |
                           std::uint64_t{static_cast<std::uint16_t>(kind) & 0x7FFFu} << 48 |
                           std::uint64_t{index.ambiguous[c]} << 63;
  }
  return index;
}

std::int16_t SfdOrderTestAfterT(const SfdOrderPattern& pattern, const SfdOrderIndex& index, unsigned char code,
                                const unsigned char* prev, const unsigned char* next) {
  const auto& els = pattern.elements;
  if (els.empty()) return 0;  // a pattern without elements orders nothing
  const auto last = static_cast<std::int16_t>(els.size() - 1);
  const auto position_of = [&](unsigned char x) {
    const std::int16_t e = index.ambiguous[x] ? index.first_t[x] : index.first[x];
    return e < 0 || e > last ? last : e;
  };
  const auto as_text = [](const unsigned char& c) {
    return std::string_view(reinterpret_cast<const char*>(&c), 1);
  };
  const std::int16_t k = position_of(code);
  const SfdOrderElement& el = els[static_cast<std::size_t>(k)];
  const auto leads = [&el](unsigned char c) {
    return !el.codes.empty() && static_cast<unsigned char>(el.codes[0]) == c;
  };

  if (prev != nullptr) {
    const std::int16_t j = position_of(*prev);
    if (j > k) return -1;
    if (j == k && k > 0) {
      if (el.kind == sfd_kind::kOrdered && InStr(el.codes, as_text(code)) < InStr(el.codes, as_text(*prev)))
        return -1;
      if (el.kind == sfd_kind::kLead && code != *prev && leads(code)) return -1;
    }
  }
  if (next == nullptr) return 0;
  const std::int16_t i = position_of(*next);
  if (k < i) return 0;
  if (k > i) return 1;
  if (k > 0) {
    if (el.kind == sfd_kind::kOrdered && InStr(el.codes, as_text(code)) > InStr(el.codes, as_text(*next))) return 1;
    if (el.kind == sfd_kind::kLead && *next != code && leads(*next)) return 1;
  }
  return 0;
}


}  // namespace quillmend::marc
