// One rule line into the rule model: number, format letters, primary
// specification, " T " or " F ", test items joined by AND or OR, severities
// and message, and for force lines the change block in braces. A line that
// breaks the grammar is dropped without a message.
#include "validation/orvik_class_utf8.h"

#include <algorithm>
#include <string>

#include "common/ascii.h"
#include "common/ini.h"
#include "validation/setup/validator_internal.h"

namespace quillmend::validation {
namespace {

constexpr std::size_t kMaxFormats = 9;
constexpr std::size_t kMaxListEntries = 32767;

// The first word of `text` (up to a blank) and what follows it, trimmed.
std::string_view FirstWord(std::string_view text, std::string_view& after) {
  const std::size_t blank = text.find(' ');
  if (blank == std::string_view::npos) {
    after = {};
    return text;
  }
  after = common::Trim(text.substr(blank + 1));
  return text.substr(0, blank);
}

// A severity word: two numbers joined by ":", or one for both. False when
// a number lies outside 16 bits.
bool ReadSeverityWord(std::string_view word, std::int16_t& first, std::int16_t& second) {
  const std::size_t colon = word.find(':');
  if (!internal::ReadInt16(word.substr(0, colon), first)) return false;
  if (colon == std::string_view::npos) {
    second = first;
    return true;
  }
  return internal::ReadInt16(word.substr(colon + 1), second);
}

// Adds the letters of `formats` that `into` lacks, keeping nine at most.
void UniteFormats(std::string& into, std::string_view formats) {
  for (const char c : formats) {
    if (into.size() >= kMaxFormats) return;
    if (into.find(c) == std::string::npos) into += c;
  }
}

std::string PaddedTag(std::string_view tag) {
  std::string t(tag.substr(0, 3));
  t.resize(3, ' ');
  return t;
}

}  // namespace

void OrvikClassUtf8::ParseRuleLine(RuleSet& set, std::string_view line, int section_code) {
  if (line.empty() || line.front() == '#' || line.front() == ';') return;
  const std::size_t equals = line.find('=');
  // A line without a rule number ("=B 245 T ...") names no rule.
  if (equals == std::string_view::npos || equals == 0) return;
  const bool starred = line[equals - 1] == '*';
  std::int16_t rule = 0;
  if (!internal::ReadInt16(line.substr(0, starred ? equals - 1 : equals), rule)) return;

  const std::string_view after_equals = line.substr(equals + 1);
  const std::size_t blank = after_equals.find(' ');
  if (blank == std::string_view::npos || blank == 0) return;
  const std::string_view formats = after_equals.substr(0, std::min(blank, kMaxFormats));
  const std::string_view rest = common::Trim(after_equals.substr(blank + 1));

  // Whichever letter comes first divides the line, so an " F " or " T " in
  // the message leaves the line what it is.
  const std::size_t f_at = rest.find(" F ");
  const std::size_t t_at = rest.find(" T ");
  if (f_at == std::string_view::npos && t_at == std::string_view::npos) return;
  const bool force_line = f_at < t_at;
  if (force_line && section_code != 2) return;
  const std::size_t letter_at = force_line ? f_at : t_at;
  const std::string_view primary_text = common::Trim(rest.substr(0, letter_at));
  const std::string_view body = common::Trim(rest.substr(letter_at + 3));

  // The test part: its first word, then words joined by AND or OR; a
  // lone last word belongs to it too.
  std::string_view remaining;
  std::string test_part(FirstWord(body, remaining));
  std::string_view severity_part;
  while (!remaining.empty()) {
    std::string_view after_word;
    const std::string_view word = FirstWord(remaining, after_word);
    if (after_word.empty()) {
      test_part.append(" ").append(word);
      break;
    }
    if (word == "AND" || word == "OR") {
      if (force_line && word == "OR") return;
      std::string_view after_next;
      const std::string_view next = FirstWord(after_word, after_next);
      test_part.append(" ").append(word).append(" ").append(next);
      remaining = after_next;
      continue;
    }
    severity_part = remaining;
    break;
  }

  std::string_view change_block;
  if (force_line) {
    if (severity_part.starts_with('{')) {
      const std::string_view inside = severity_part.substr(1);
      const std::size_t close = inside.find('}');
      change_block = common::Trim(inside.substr(0, close));
      severity_part = close == std::string_view::npos ? std::string_view() : common::Trim(inside.substr(close + 1));
    } else if (const std::size_t open = severity_part.find('{'); open != std::string_view::npos) {
      change_block = common::Trim(severity_part.substr(open + 1));
      if (change_block.ends_with('}')) change_block = common::Trim(change_block.substr(0, change_block.size() - 1));
      severity_part = common::Trim(severity_part.substr(0, open));
    }
  }

  RuleLine parsed;
  parsed.Rule = rule;
  parsed.Formats = std::string(formats);
  parsed.TF = force_line ? "F" : "T";
  if (!severity_part.empty()) {
    std::string_view message;
    if (!ReadSeverityWord(FirstWord(severity_part, message), parsed.ECode1, parsed.ECode2)) return;
    parsed.Message = std::string(message);
  }
  if (!change_block.empty()) {
    std::string_view message;
    if (!ReadSeverityWord(FirstWord(change_block, message), parsed.FCode1, parsed.FCode2)) return;
    parsed.ChangeMessage = std::string(message);
  }
  std::vector<MatchSpec> primaries = DigestMatchSpec(primary_text, parsed.Rif);
  if (primaries.empty()) return;
  parsed.Actions = DigestMatchSpec(test_part, parsed.Aif);
  if (parsed.Actions.empty()) return;
  parsed.Refinements.assign(primaries.begin() + 1, primaries.end());
  if (starred) {
    parsed.OperatorCorrection =
        kept_files_.ReadIniValueNoDefault(current_rule_file_, "OperatorCorrections", std::to_string(rule), 260);
  }

  // Store it: group by the first primary item's tag, test by the whole item.
  const MatchSpec& p = primaries.front();
  const bool negated_tag = p.Type == kMatchTag && p.Negated == -1;
  const auto full = [this](std::size_t size, std::string_view title, std::string_view list) {
    if (size < kMaxListEntries) return false;
    context_.MessageBox(title, "Attempting to resize: " + std::string(list) + std::to_string(size + 1) +
                                   ")\n" + std::string(internal::kOverflowText));
    return true;
  };
  std::size_t g = 0;
  while (g < set.a.size() && set.a[g].Tag != p.Tag) ++g;
  if (g == set.a.size() && full(set.a.size(), "MRRNOL 2", "a(0 To ")) return;
  RuleGroup* group = g < set.a.size() ? &set.a[g] : nullptr;
  std::size_t t = 0;
  if (group != nullptr) {
    while (t < group->Tests.size() && !group->Tests[t].Primary.SamePrimary(p)) ++t;
  }
  const bool new_test = group == nullptr || t == group->Tests.size();
  if (new_test && group != nullptr && full(group->Tests.size(), "MRRNOL 3", "a(iPtr%).Tests(0 To ")) return;
  if (new_test && negated_tag && full(set.aNot.size(), "MRRNOL 1", "aNot(0 To ")) return;
  if (!new_test && full(group->Tests[t].Individuals.size(), "MRRNOL 4",
                        "a(iPtr%).Tests(iPtr2%).Individuals(0 To ")) {
    return;
  }

  if (!negated_tag && (set.PrimaryTagList.empty() || set.PrimaryTagList.find(p.Tag) == std::string::npos)) {
    if (set.PrimaryTagList.empty()) set.PrimaryTagList = "*";
    set.PrimaryTagList += p.Tag + "*";
  }
  if (group == nullptr) {
    set.a.push_back(RuleGroup{PaddedTag(p.Tag), parsed.Formats, {}});
    group = &set.a.back();
  }
  UniteFormats(group->Formats, parsed.Formats);
  if (new_test) {
    group->Tests.push_back(RuleTest{parsed.Formats, p, {}});
    if (negated_tag) {
      set.aNot.push_back(NegatedPrimary{PaddedTag(p.Tag), static_cast<std::int16_t>(g + 1),
                                        static_cast<std::int16_t>(group->Tests.size())});
    }
  } else {
    UniteFormats(group->Tests[t].Formats, parsed.Formats);
  }
  group->Tests[new_test ? group->Tests.size() - 1 : t].Individuals.push_back(std::move(parsed));
}

}  // namespace quillmend::validation
