// Match specifications: the items of a rule's primary or test part
// ("245/a=*Smith*", "008/35-37=eng", "245:2=_", "<10:020>") are digested
// once when the rules are read and evaluated against the record in hand,
// first against the fields the rule line already involves, then against
// the record's fields, which are added to that list as they are found.
#include "validation/orvik_class_utf8.h"

#include <algorithm>
#include <string>

#include "common/ascii.h"
#include "marc/utf8_marc_record.h"
#include "validation/setup/validator_internal.h"

namespace quillmend::validation {
namespace {

constexpr char kDelimiter = '\x1f';
constexpr std::size_t kMaxItems = 32767;

// Whether `text` stands to `code` as `compare` asks: 0 equal, 1 begins
// with, 2 ends with, 3 contains.
bool Compares(std::string_view text, std::string_view code, std::int16_t compare) {
  switch (compare) {
    case 1: return text.starts_with(code);
    case 2: return text.ends_with(code);
    case 3: return text.find(code) != std::string_view::npos;
    default: return text == code;
  }
}

// The positions `Start`..`Start + Length - 1` of `text` against the item:
// one position is one of the code's characters, several equal the code.
// False when the text is too short.
bool PositionsMatch(std::string_view text, const MatchSpec& spec) {
  const std::size_t start = static_cast<std::size_t>(spec.Start) - 1;
  const std::size_t length = static_cast<std::size_t>(spec.Length);
  if (text.size() < start + length) return false;
  const std::string_view found = text.substr(start, length);
  if (length == 1) return spec.Code.find(found[0]) != std::string::npos;
  return found == spec.Code;
}

bool LongEnough(std::string_view text, const MatchSpec& spec) {
  return text.size() + 1 >= static_cast<std::size_t>(spec.Start) + static_cast<std::size_t>(spec.Length);
}

// The indicator `spec.Start` of `ind` is one of the code's characters.
bool IndicatorMatches(std::string_view ind, const MatchSpec& spec) {
  const std::size_t at = static_cast<std::size_t>(spec.Start) - 1;
  return at < ind.size() && spec.Code.find(ind[at]) != std::string::npos;
}

// Each text of subfield `code` in `text` (after delimiter and code, up to
// the next delimiter), in order.
template <class Visit>
bool ForEachSubfieldText(std::string_view text, char code, Visit visit) {
  std::size_t at = text.find(kDelimiter);
  while (at != std::string_view::npos && at + 1 < text.size()) {
    const std::size_t next = text.find(kDelimiter, at + 1);
    if (text[at + 1] == code) {
      const std::size_t from = at + 2;
      const std::string_view data =
          from <= text.size() ? text.substr(from, next == std::string_view::npos ? std::string_view::npos : next - from)
                              : std::string_view();
      if (visit(data)) return true;
    }
    at = next;
  }
  return false;
}

// The special number of an item "<n>" or "<n:argument>"; 0 when it has none
// that can be used.
std::int16_t SpecialNumber(std::string_view text) {
  std::int16_t n = 0;
  if (!internal::ReadInt16(text, n) || n < 1) return 0;
  return n;
}

}  // namespace

std::vector<MatchSpec> OrvikClassUtf8::DigestMatchSpec(std::string_view text, std::int16_t& and_or) {
  std::vector<MatchSpec> items;
  and_or = -1;
  std::string_view rest = common::Trim(text);
  const auto take = [&rest]() {
    const std::size_t blank = rest.find(' ');
    const std::string_view item = rest.substr(0, blank);
    rest = blank == std::string_view::npos ? std::string_view() : common::Trim(rest.substr(blank + 1));
    return std::string(item);
  };
  while (!rest.empty()) {
    std::string item = take();
    if (item == "AND" || item == "OR") {
      and_or = item == "AND" ? -1 : 0;
      item = take();
    }
    MatchSpec spec;
    if (const std::size_t bang = item.find('!'); bang != std::string::npos) {
      spec.Negated = -1;
      if (bang == item.size() - 1) {
        item.erase(bang);
      } else {
        item[bang] = '=';
      }
    }
    if (item.starts_with('<')) {
      if (!item.ends_with('>') || item.size() < 2) continue;
      const std::string_view inside = std::string_view(item).substr(1, item.size() - 2);
      const std::size_t colon = inside.find(':');
      spec.Type = SpecialNumber(inside.substr(0, colon));
      if (colon != std::string_view::npos) {
        spec.Code = std::string(inside.substr(colon + 1));
        spec.Tag = spec.Code.substr(0, 3);
      }
    } else {
      spec.Tag = item.substr(0, 3);
      std::string value;
      bool has_value = false;
      if (const std::size_t eq = item.find('='); eq != std::string::npos) {
        value = internal::ReplaceChar(std::string_view(item).substr(eq + 1), '_', ' ');
        has_value = true;
        item.erase(eq);
      }
      if (item.size() == 3) {
        spec.Type = kMatchTag;
        spec.Code = value;
      } else if (item.size() > 3 && item[3] == ':') {
        std::int16_t which = 0;
        // Only the two indicators can be tested.
        if (!internal::ReadInt16(std::string_view(item).substr(4), which) || (which != 1 && which != 2)) continue;
        spec.Type = kMatchIndicator;
        spec.Start = which;
        spec.Code = value;
      } else if (item.size() > 3 && item[3] == '/' && item.starts_with("00")) {
        const std::string_view span = std::string_view(item).substr(4);
        const std::size_t dash = span.find('-');
        std::int16_t p = 0;
        std::int16_t q = 0;
        if (!internal::ReadInt16(span.substr(0, dash), p)) continue;
        if (dash == std::string_view::npos) {
          q = p;
        } else if (!internal::ReadInt16(span.substr(dash + 1), q)) {
          continue;
        }
        // A span that names no position of the field tests nothing.
        if (p < 0 || q < p || p > 9998 || q > 9998) continue;
        spec.Type = kMatchPosition;
        spec.Start = static_cast<std::int16_t>(p + 1);
        spec.Length = static_cast<std::int16_t>(q - p + 1);
        spec.Code = value;
      } else if (item.size() > 4 && item[3] == '/') {
        spec.Sfc = std::string{kDelimiter, item[4]};
        if (!has_value || value.empty()) {
          spec.Type = kMatchSubfield;
        } else {
          spec.Type = kMatchSubfieldValue;
          const bool leading = value.front() == '*';
          const bool trailing = value.size() > 1 && value.back() == '*';
          if (leading) value.erase(0, 1);
          if (trailing) value.pop_back();
          spec.Compare = leading && trailing ? 3 : leading ? 2 : trailing ? 1 : 0;
          if (value.size() > 2 && value.front() == '{' && value.back() == '}') {
            std::string norm = RecordUnderValidation().NormString(
                std::string_view(value).substr(1, value.size() - 2), true, "V");
            if (!norm.empty()) {
              value = std::move(norm);
              spec.Type = kMatchNormalizedValue;
            }
          }
          spec.Code = value;
        }
      } else {
        continue;
      }
    }
    if (spec.Type == 0) continue;
    if (items.size() >= kMaxItems) {
      context_.MessageBox("MRRNDMS 1",
                          "Attempting to resize: aMatch(iMax%)\n" + std::string(internal::kOverflowText));
      break;
    }
    spec.Code = internal::ReplaceChar(spec.Code, '_', ' ');
    items.push_back(std::move(spec));
  }
  return items;
}

std::int16_t OrvikClassUtf8::EvaluateMatchSpec(MatchSpec& spec, std::int16_t& rule_number, std::int16_t& severity1,
                                               std::int16_t& severity2) {
  context_.Yield();
  std::int16_t result = kMatchNoResult;
  switch (spec.Type) {
    case 0: return kMatchNoResult;
    case kMatchTag: result = EvaluateMatchTag(spec); break;
    case kMatchSubfield: result = EvaluateMatchSubfield(spec); break;
    case kMatchPosition: result = EvaluateMatchFixedPosition(spec); break;
    case kMatchSubfieldValue: result = EvaluateMatchSubfieldValue(spec, false); break;
    case kMatchIndicator: result = EvaluateMatchIndicator(spec); break;
    case kMatchNormalizedValue: result = EvaluateMatchSubfieldValue(spec, true); break;
    default: result = RunSpecialTestForRule(spec, rule_number, severity1, severity2); break;
  }
  if (spec.Negated == -1) {
    if (result == kMatchHolds) return kMatchFails;
    if (result == kMatchFails) return kMatchHolds;
  }
  return result;
}

FieldInvolved& OrvikClassUtf8::AddFieldInvolved() {
  fields_involved_.emplace_back();
  return fields_involved_.back();
}

void OrvikClassUtf8::AddCurrentFieldInvolved() {
  marc::Utf8MarcRecordClass& record = RecordUnderValidation();
  FieldInvolved& e = AddFieldInvolved();
  record.FldLoadInfo(e.Tag, e.Ind, e.Text);
  e.FldPointer = record.FldPointer();
}

void OrvikClassUtf8::AddLeaderInvolved() {
  FieldInvolved& e = AddFieldInvolved();
  e.Tag = "000";
  e.FldPointer = 0;
  e.Ind = "  ";
  e.Text = RecordUnderValidation().Leader();
}

void OrvikClassUtf8::ResetFieldsInvolved(const FieldInvolved& saved) {
  fields_involved_.resize(1);
  fields_involved_.front() = saved;
}

// An entry with no tag stands for no field: no item ever finds it.
std::int16_t OrvikClassUtf8::EvaluateMatchTag(const MatchSpec& spec) {
  marc::Utf8MarcRecordClass& record = RecordUnderValidation();
  for (const FieldInvolved& e : fields_involved_) {
    if (!e.Tag.empty() && record.TagCompare(spec.Tag, e.Tag)) return kMatchHolds;
  }
  if (spec.Tag == "000") {
    AddLeaderInvolved();
    return kMatchHolds;
  }
  record.FldMoveTop();
  while (record.FldMoveNext(true)) {
    if (record.TagCompare(spec.Tag, record.FldTag())) {
      AddCurrentFieldInvolved();
      return kMatchHolds;
    }
  }
  return kMatchFails;
}

std::int16_t OrvikClassUtf8::EvaluateMatchSubfield(const MatchSpec& spec) {
  marc::Utf8MarcRecordClass& record = RecordUnderValidation();
  bool seen = false;
  for (const FieldInvolved& e : fields_involved_) {
    if (e.Tag.empty() || !record.TagCompare(spec.Tag, e.Tag)) continue;
    seen = true;
    if (e.Text.find(spec.Sfc) != std::string::npos) return kMatchHolds;
  }
  if (seen) return kMatchFails;
  record.FldMoveTop();
  while (record.FldMoveNext(true)) {
    if (!record.TagCompare(spec.Tag, record.FldTag())) continue;
    seen = true;
    if (record.FldText().find(spec.Sfc) != std::string::npos) {
      AddCurrentFieldInvolved();
      return kMatchHolds;
    }
  }
  return seen ? kMatchFails : kMatchNoResult;
}

std::int16_t OrvikClassUtf8::EvaluateMatchSubfieldValue(const MatchSpec& spec, bool normalized) {
  marc::Utf8MarcRecordClass& record = RecordUnderValidation();
  const char code = spec.Sfc.size() > 1 ? spec.Sfc[1] : ' ';
  bool entry_seen = false;
  bool last_entry_had_subfield = false;
  for (const FieldInvolved& e : fields_involved_) {
    if (e.Tag.empty() || !record.TagCompare(spec.Tag, e.Tag)) continue;
    entry_seen = true;
    last_entry_had_subfield = false;
    const bool matched = ForEachSubfieldText(e.Text, code, [&](std::string_view data) {
      last_entry_had_subfield = true;
      const std::string_view trimmed = common::Trim(data);
      const std::string form = normalized ? record.NormString(trimmed, true, "V") : std::string(trimmed);
      return Compares(form, spec.Code, spec.Compare);
    });
    if (matched) return kMatchHolds;
  }
  if (entry_seen) return last_entry_had_subfield ? kMatchFails : kMatchNoResult;

  bool subfield_seen = false;
  record.FldMoveTop();
  while (record.FldMoveNext(true)) {
    if (!record.TagCompare(spec.Tag, record.FldTag())) continue;
    for (bool more = record.SfdMoveFirst(true); more; more = record.SfdMoveNext(true)) {
      const std::string sfd_code = record.SfdCode();
      if (sfd_code.size() != 1 || sfd_code[0] != code) continue;
      subfield_seen = true;
      if (Compares(normalized ? record.SfdNorm() : record.SfdText(), spec.Code, spec.Compare)) {
        AddCurrentFieldInvolved();
        return kMatchHolds;
      }
    }
  }
  return subfield_seen ? kMatchFails : kMatchNoResult;
}

std::int16_t OrvikClassUtf8::EvaluateMatchFixedPosition(const MatchSpec& spec) {
  marc::Utf8MarcRecordClass& record = RecordUnderValidation();
  bool seen = false;
  for (const FieldInvolved& e : fields_involved_) {
    if (e.Tag.empty() || !record.TagCompare(spec.Tag, e.Tag)) continue;
    seen = true;
    if (LongEnough(e.Text, spec) && PositionsMatch(e.Text, spec)) return kMatchHolds;
  }
  if (spec.Tag == "000") {
    AddLeaderInvolved();
    return PositionsMatch(fields_involved_.back().Text, spec) ? kMatchHolds : kMatchFails;
  }
  record.FldMoveTop();
  while (record.FldMoveNext(true)) {
    if (!record.TagCompare(spec.Tag, record.FldTag())) continue;
    seen = true;
    const std::string text = record.FldText();
    if (!LongEnough(text, spec)) continue;
    if (spec.Length == 1) {
      if (!PositionsMatch(text, spec)) continue;
      AddCurrentFieldInvolved();
      return kMatchHolds;
    }
    // Several positions: the first field long enough decides.
    AddCurrentFieldInvolved();
    return PositionsMatch(text, spec) ? kMatchHolds : kMatchFails;
  }
  return seen ? kMatchFails : kMatchNoResult;
}

std::int16_t OrvikClassUtf8::EvaluateMatchIndicator(const MatchSpec& spec) {
  marc::Utf8MarcRecordClass& record = RecordUnderValidation();
  bool seen = false;
  for (const FieldInvolved& e : fields_involved_) {
    if (e.Tag.empty() || !record.TagCompare(spec.Tag, e.Tag)) continue;
    seen = true;
    if (IndicatorMatches(e.Ind, spec)) return kMatchHolds;
  }
  if (seen) return kMatchFails;
  record.FldMoveTop();
  while (record.FldMoveNext(true)) {
    if (!record.TagCompare(spec.Tag, record.FldTag())) continue;
    seen = true;
    if (IndicatorMatches(record.FldInd(), spec)) {
      AddCurrentFieldInvolved();
      return kMatchHolds;
    }
  }
  return seen ? kMatchFails : kMatchNoResult;
}

}  // namespace quillmend::validation
