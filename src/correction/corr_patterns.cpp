// The engine's own small data: the first-order subdivision terms of
// QuillmendDLL.INI, the subfield patterns of headings ("$*" and what
// follows), and the volume-caption pairs.
#include "correction/marc_corr_class_utf8.h"

#include "common/ini.h"
#include "correction/corr_internal.h"

namespace quillmend::correction {

using internal::kDelimiter;
using internal::Trimmed;

namespace {

// The terms used when the settings file names none, in comparison form.
constexpr std::string_view kBuiltInFirstOrderSubdivisions[] = {
    "AUTONOMOUS COMMUNITIES", "CANTONS", "DEPARTMENTS", "PROVINCES", "REGIONS",
    "REPUBLICS", "STATES", "UNION TERRITORIES", "VOIVODESHIPS"};

constexpr int kTermBufferSize = 260;

bool IsCapital(char c) { return common::IsAsciiUpper(static_cast<unsigned char>(c)); }

// A pattern's subfields after its leading "$*": the first is coded "*"
// and holds the text up to the next delimiter; a delimiter followed by a
// blank, or by nothing, ends the pattern.
struct PatternSubfield {
  char code;
  std::string_view text;
};
std::vector<PatternSubfield> PatternSubfields(std::string_view text) {
  std::vector<PatternSubfield> out;
  char code = '*';
  for (;;) {
    const std::size_t next = text.find(kDelimiter);
    out.push_back({code, text.substr(0, next)});
    if (next == std::string_view::npos || next + 1 >= text.size() || text[next + 1] == ' ') break;
    code = text[next + 1];
    text = text.substr(next + 2);
  }
  return out;
}

// Takes the leading capitals off `spec`: the last one names the group.
std::string TakeGroupMark(std::string_view& spec) {
  std::string mark = "*";
  while (!spec.empty() && IsCapital(spec[0])) {
    mark = std::string(1, spec[0]);
    spec.remove_prefix(1);
  }
  return mark;
}

}  // namespace

SubfieldPatternEntry MarcCorrClassUtf8::LiteralElement(char code, std::string_view text) const {
  SubfieldPatternEntry e;
  e.Codes = std::string(1, code);
  e.Text = std::string(text);
  e.TextForm = Trimmed(record_->NormString(text, true, "V"));
  e.IsLiteral = true;
  e.Count = -1;
  return e;
}

void MarcCorrClassUtf8::LoadFirstOrderSubdivisions() {
  first_order_subdivisions_.clear();
  // Keys from "1" on, without gaps: an empty or missing key ends the list.
  for (int n = 1;; ++n) {
    const std::string value = common::ReadIniValueNoDefault(*context_, kCorrectionIni, "FirstOrderSubdivision",
                                                            std::to_string(n), kTermBufferSize);
    if (value.empty()) break;
    first_order_subdivisions_.push_back(Trimmed(record_->NormString(value, true, "V")));
  }
  if (first_order_subdivisions_.empty())
    for (const std::string_view term : kBuiltInFirstOrderSubdivisions) first_order_subdivisions_.emplace_back(term);
}

bool MarcCorrClassUtf8::IsFirstOrderSubdivision(std::string_view term) const {
  for (const std::string& held : first_order_subdivisions_)
    if (held == term) return true;
  return false;
}

int MarcCorrClassUtf8::ParseSubfieldPattern(std::string_view pattern,
                                           std::vector<SubfieldPatternEntry>& entries) const {
  entries.clear();
  for (const auto& [code, text] : PatternSubfields(pattern.substr(std::min<std::size_t>(2, pattern.size())))) {
    if (code != '*') {
      entries.push_back(LiteralElement(code, text));
      continue;
    }
    SubfieldPatternEntry e;
    std::string_view spec = text;
    e.GroupMark = TakeGroupMark(spec);
    std::string s(spec);
    if (s.empty()) {
      s = "*0+";
    } else if (s.size() == 1) {
      s += "0+";
    }
    if (s[0] == '0' || s[0] == '1' || s[0] == '2') s.insert(0, "*");
    std::size_t at = 0;
    // The last code taken is the element's code.
    while (at < s.size() && (s[at] == '*' || common::IsAsciiLower(static_cast<unsigned char>(s[at])))) {
      e.Codes = std::string(1, s[at]);
      ++at;
    }
    const char count = internal::CharAt(s, at, '\0');
    e.Count = count == '1' ? 1 : count == '2' ? 2 : 0;
    e.OrMore = e.Count == 0;
    entries.push_back(std::move(e));
  }
  return static_cast<int>(entries.size());
}

void MarcCorrClassUtf8::ParseOldSubfieldPattern(std::string_view pattern,
                                               std::vector<SubfieldPatternEntry>& entries) const {
  entries.clear();
  const auto form = [&](std::string_view s) { return Trimmed(record_->NormString(s, true, "V")); };
  const auto boundary = [](char c) { return c == '_' || c == '#' || c == ' '; };
  for (const auto& [code, text] : PatternSubfields(pattern)) {
    if (code != '*') {
      entries.push_back(LiteralElement(code, text));
      continue;
    }
    SubfieldPatternEntry e;
    std::string_view spec = text;
    e.GroupMark = TakeGroupMark(spec);
    std::string s(spec.empty() ? std::string_view("*0+") : spec);
    if (s.size() >= 2 && s[1] == '=') {
      // An equality element: one subfield whose text is (or, with "*",
      // starts, ends with or holds) the given text.
      e.Codes = std::string(1, s[0]);
      e.Text = Trimmed(std::string_view(s).substr(2));
      e.TextForm = form(e.Text);
      e.IsLiteral = e.IsEquality = true;
      e.Count = -1;
      const std::string& t = e.Text;
      const bool leading = !t.empty() && t[0] == '*';
      const bool trailing = t.size() > 1 && t.back() == '*';
      if (leading) {
        if (t.size() > 1 && boundary(t[1])) e.TextForm.insert(0, " ");
        if (trailing) {
          if (boundary(t[t.size() - 2])) e.TextForm += ' ';
          e.Contains = e.IsWildcard = true;
        } else {
          if (boundary(t.back())) e.TextForm += ' ';
          e.EndsWith = e.IsWildcard = true;
          e.TextFormLength = static_cast<int>(e.TextForm.size());
        }
      } else if (trailing) {
        if (boundary(t[t.size() - 2])) e.TextForm += ' ';
        e.StartsWith = e.IsWildcard = true;
        e.TextFormLength = static_cast<int>(e.TextForm.size());
      }
    } else if (s.size() >= 2 && (s[1] == '-' || s[1] == '!' || s[1] == '_')) {
      e.Codes = std::string(1, s[0]);
      e.IsExclusion = true;
      e.Count = -1;
    } else {
      if (s[0] == '0' || s[0] == '1' || s[0] == '2') s.insert(0, "*");
      std::size_t at = 0;
      while (at < s.size() && (s[at] == '*' || common::IsAsciiLower(static_cast<unsigned char>(s[at])))) ++at;
      e.Codes = s.substr(0, at);
      const char count = internal::CharAt(s, at, '\0');
      const bool plus = internal::CharAt(s, at + 1, '\0') == '+';
      if (count == '0' && !plus) {
        // "None of these codes here": an exclusion of the codes named.
        e.IsExclusion = true;
        e.Count = -1;
      } else if (count == '1' || count == '2') {
        e.Count = count - '0';
        e.OrMore = plus;
      } else {
        e.Count = 0;
        e.OrMore = true;
      }
    }
    entries.push_back(std::move(e));
  }
}

void MarcCorrClassUtf8::ApplyVolumeCaptionEquivalents(std::string& text) const {
  for (const VolumeCaptionPair& pair : volume_caption_pairs_) {
    // A right side that holds its left side would be found again in what
    // it put in: the search then goes on after the replacement.
    const bool holds_left = internal::Contains(pair.Right, pair.Left);
    for (std::size_t from = 0, at; (at = text.find(pair.Left, from)) != std::string::npos;) {
      text = record_->SafeStuff(text, static_cast<int32_t>(at + 1), static_cast<int32_t>(pair.Left.size()),
                                pair.Right);
      from = holds_left ? at + pair.Right.size() : 0;
    }
  }
}

}  // namespace quillmend::correction
