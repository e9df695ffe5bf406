// The heading pass of geographic-after mode: a subject heading matched
// while the geographic subdivisions inside it ($z, and a first-order $x of
// a place) are skipped and collected, then written after the part of the
// new heading GeographicSubdivisionsComeAfter names. A "*" of the new
// heading takes a place name from the field, turned between its direct
// and indirect form through two caches; a form the caches lack is asked of
// the caller (results 24 and 25).
#include "correction/marc_corr_class_utf8.h"

#include "correction/corr_internal.h"

namespace quillmend::correction {

using internal::CharAt;
using internal::ContainsMark;
using internal::kDelimiter;
using internal::Mark;
using internal::Trimmed;

namespace {

constexpr std::string_view kNoForm = "NOPE";

// The text of the subfield `rest` begins with (up to its next delimiter),
// trimmed; `next_code` and `rest` then move past it.
std::string TakeSubfield(std::string& next_code, std::string& rest) {
  const std::size_t d = rest.find(kDelimiter);
  std::string text = Trimmed(std::string_view(rest).substr(0, d));
  if (d == std::string::npos) {
    next_code = " ";
    rest.clear();
  } else {
    next_code = std::string(1, CharAt(rest, d + 1));
    rest = Trimmed(std::string_view(rest).substr(std::min(rest.size(), d + 2)));
  }
  return text;
}

std::string WithoutFinalStop(std::string text) {
  if (text.ends_with('.')) text.pop_back();
  return Trimmed(text);
}

}  // namespace

bool MarcCorrClassUtf8::LookupDirectForm(std::string& first_part, std::string_view second_part) {
  const std::string key = Trimmed(record_->NormString(first_part, true, "V")) + kDelimiter +
                          Trimmed(record_->NormString(second_part, true, "V"));
  const auto found = direct_form_cache_.find(key);
  if (found == direct_form_cache_.end()) {
    direct_form_cache_.emplace(key, kNoForm);
    return false;
  }
  first_part = found->second;
  return first_part != kNoForm && !first_part.empty();
}

bool MarcCorrClassUtf8::LookupIndirectForm(std::string& text) {
  const auto found = indirect_form_cache_.find(text);
  if (found == indirect_form_cache_.end()) {
    indirect_form_cache_.emplace(text, kNoForm);
    return false;
  }
  text = found->second;
  return text != kNoForm && !text.empty();
}

void MarcCorrClassUtf8::FillSubfieldPlaceholders(std::string& text, std::string& skipped) {
  for (FloatingSubfield& f : floating_subfields_) f.Used = false;
  if (floating_subfields_.empty()) {
    skipped.clear();
    return;
  }
  // A placeholder: "$*", or "$c*" ending the text or followed by a
  // delimiter, directly or after a count "1", "2" or "2+".
  struct Placeholder {
    std::size_t at = std::string::npos;
    std::size_t length = 0;
    char code = '*';
    std::string count;
  };
  const auto find = [&](std::size_t from) {
    Placeholder p;
    for (std::size_t d = text.find(kDelimiter, from); d != std::string::npos; d = text.find(kDelimiter, d + 1)) {
      if (CharAt(text, d + 1, '\0') == '*') return Placeholder{d, 2, '*', ""};
      if (CharAt(text, d + 2, '\0') != '*') continue;
      for (const std::string_view count : {"2+", "1", "2", ""}) {
        const std::size_t end = d + 3 + count.size();
        if (std::string_view(text).substr(std::min(text.size(), d + 3), count.size()) != count) continue;
        if (end == text.size() || CharAt(text, end, '\0') == kDelimiter)
          return Placeholder{d, end - d, text[d + 1], std::string(count)};
      }
    }
    return p;
  };
  for (std::size_t from = 0;;) {
    if (!internal::Contains(text, "*") && skipped.empty()) break;
    const Placeholder p = find(from);
    if (p.at == std::string::npos) break;
    std::string replacement;
    if (p.code == '*') {
      replacement = skipped;
      skipped.clear();
    } else {
      std::string joined;
      std::string others;
      int taken = 0;
      for (const internal::TextSubfield& s : internal::SubfieldsOf(skipped)) {
        if (s.code == '\0') continue;
        const std::string whole = std::string(1, kDelimiter) + s.code + std::string(s.text);
        if (s.code == p.code) {
          joined += whole;
          ++taken;
        } else {
          others += whole;
        }
      }
      skipped = others;
      joined = WithoutFinalStop(joined);
      const bool fits = p.count.empty() || (p.count == "1" && taken == 1) || (p.count == "2" && taken == 2) ||
                        (p.count == "2+" && taken >= 2);
      if (taken > 0 && fits) replacement = joined;
    }
    text.replace(p.at, p.length, replacement);
    // A replacement that holds a "*" is not searched again.
    from = internal::Contains(replacement, "*") ? p.at + replacement.size() : 0;
  }
  skipped.clear();
}

// One subject field the geographic-after pass examines: the field as
// loaded, what the matching folded of it and collected out of it, and the
// tag it is to get.
struct MarcCorrClassUtf8::GeographicField {
  int index = -1;
  std::string loaded_tag;
  std::string loaded_indicators;
  std::string loaded_text;
  std::string indicators;  // two; a 630's nonfiling count made "0"
  int nonfiling = 0;
  std::string old_text;    // the loaded text, its source changed
  std::string rest;        // after the subfield the matching stopped at
  std::string tag;         // the tag the field is to get
  std::string collected;   // the geographic subdivisions taken out
  std::string code = "a";  // the subfield that completed the match
  std::string next_code;
  std::string form;
  std::string first_part;  // the subfield the old heading's "*" took
  std::string piece;
};

int MarcCorrClassUtf8::HeadingPassGeographicAfter() {
  // The punctuation of further headings follows this record, not the last
  // one another pass looked at.
  ReadRecordPunctuation();
  for (const int index : FieldsInOrderNow()) {
    record_->FldPointer(index);
    if (record_->FldDeleted()) continue;
    GeographicField g;
    g.index = index;
    if (!ReadGeographicField(g) || !MatchWithoutPlaces(g)) continue;
    // A name that goes on is a longer heading.
    if (LongerHeadingFollows(g.tag, g.next_code, prep_.prepared_new_field) != 0) continue;
    std::string skipped;
    {
      std::string sfc = g.code;
      std::string last_piece = g.piece;
      std::string unused;
      if (PrivateMarcCorrectionHandleOldFloaters(sfc, g.next_code, last_piece, g.rest, skipped, unused) == 1)
        continue;
    }
    if (action_type_ == 2) {
      record_->FldPointer(index);
      DeleteWithPartner();
      AddLogMessage(g.loaded_tag, g.loaded_indicators, g.old_text, "...", "...", "  <entire field removed>");
      continue;
    }

    for (std::size_t i = 0; i < 2; ++i)
      if (CharAt(work_new_indicators_, i, 'X') != 'X') g.indicators[i] = work_new_indicators_[i];
    // What the change of each further heading starts from: the field as
    // matched.
    FieldChange as_matched;
    as_matched.old_text = g.old_text;
    as_matched.next_code = g.next_code;
    as_matched.rest = g.rest;

    std::string new_text = GeographicNewHeading(g);
    if (!g.first_part.empty()) {
      const int asked = FillInPlaceName(g, new_text);
      if (asked != 0) return asked;
    }
    FinishGeographicText(g, new_text, skipped);

    int saved = index;
    if (g.tag + g.indicators + new_text != g.loaded_tag + g.loaded_indicators + g.loaded_text) {
      record_->FldPointer(index);
      record_->FldChange(g.tag, g.indicators, new_text);
      saved = record_->FldPointer();
      AddLogMessage(g.loaded_tag, g.loaded_indicators, g.old_text, g.tag, g.indicators, new_text);
    }
    AddGeographicFurtherHeadings(g, as_matched, saved);
  }
  return kRecordChanged;
}

bool MarcCorrClassUtf8::ReadGeographicField(GeographicField& g) {
  record_->FldLoadInfo(g.loaded_tag, g.loaded_indicators, g.loaded_text);
  if (!g.loaded_tag.starts_with("6") || !internal::ListHoldsTag(tags_to_examine_, g.loaded_tag)) return false;
  if (!DoIndicatorsMatch(g.loaded_tag, g.loaded_indicators, g.loaded_text)) return false;
  std::string text = g.loaded_text;
  g.indicators = g.loaded_indicators;
  if (g.indicators.size() < 2) g.indicators.resize(2, ' ');

  if (prep_.subject_source_change && !ChangeSubjectSource(text, CharAt(prep_.prepared_new_indicators, 1, 'X')))
    return false;
  if (g.loaded_tag == "630") {
    g.nonfiling = common::IsAsciiDigit(static_cast<unsigned char>(g.indicators[0])) ? g.indicators[0] - '0' : 0;
    g.indicators[0] = '0';
  }
  g.old_text = text;
  const std::size_t first_a = text.find(Mark('a'));
  if (first_a == std::string::npos) return false;
  g.rest = Trimmed(std::string_view(text).substr(first_a + 2));
  g.tag = g.loaded_tag;
  if (internal::Contains(work_new_tag_, "X")) {
    for (std::size_t i = 1; i < 3 && i < work_new_tag_.size(); ++i)
      if (work_new_tag_[i] != 'X') internal::SetCharAt(g.tag, i, work_new_tag_[i]);
  } else {
    g.tag = "6" + std::string(internal::LastTwo(work_new_tag_));
  }
  return true;
}

bool MarcCorrClassUtf8::MatchWithoutPlaces(GeographicField& g) {
  // The walk: $z (and a first-order $x after it) collected, the other
  // subfields folded into the form.
  std::string old_form = prep_.prepared_old_text;
  int subfields = 0;
  for (;;) {
    std::string sub = TakeSubfield(g.next_code, g.rest);
    const std::string as_written = sub;
    if (g.nonfiling > 0) {
      sub = record_->SafeMid(sub, g.nonfiling + 1, -1, true);
      g.nonfiling = 0;
    }
    ++subfields;
    const char c = CharAt(g.code, 0);
    if (c == 'z') {
      g.collected += Mark('z') + sub;
      if (!g.rest.empty() && g.next_code == "x") {
        const std::string x_text = Trimmed(std::string_view(g.rest).substr(0, g.rest.find(kDelimiter)));
        if (IsFirstOrderSubdivision(Trimmed(record_->NormString(x_text, true, "V")))) {
          g.collected += Mark('x') + x_text;
          TakeSubfield(g.next_code, g.rest);
          g.collected = WithoutFinalStop(g.collected);
        }
      }
    } else {
      const std::string normal = Trimmed(record_->NormString(sub, true, "V"));
      if (c == 'v' || c == 'x' || c == 'y') {
        g.piece = Mark(c) + normal;
        g.form = Trimmed(g.form + g.piece);
      } else if (c == 't' || c == 'k') {
        g.piece = ContainsMark(g.form, 't') ? " " + normal : Mark('t') + normal;
        g.form = Trimmed(g.form + g.piece);
      } else if (c == 'w') {
        g.piece.clear();
      } else {
        g.piece = normal;
        g.form = Trimmed(g.form + " " + g.piece);
      }
      if (subfields == prep_.wildcard_position && internal::Contains(old_form, "*")) {
        g.first_part = as_written;
        // The "*" takes the subfield's text, without its code mark.
        const std::size_t star = old_form.find('*');
        old_form.replace(star, 1, normal);
      }
      if (!old_form.empty() && old_form[0] == kDelimiter) old_form = Trimmed(std::string_view(old_form).substr(2));
      if (g.form.size() == old_form.size()) {
        bool matched = g.form == old_form;
        if (!matched && overlook_vx_)
          for (const std::string& variant : prep_.vx_variants) matched = matched || g.form == variant;
        if (matched) return true;
      }
    }
    if (g.rest.empty()) return false;
    g.code = g.next_code;
  }
}

std::string MarcCorrClassUtf8::GeographicNewHeading(GeographicField& g) {
  if (!g.collected.empty())
    return prep_.come_after_splits_new_heading ? prep_.come_after + g.collected + prep_.come_after_remainder
                                               : prep_.prepared_new_field + g.collected;
  if (!prep_.come_after_splits_new_heading || g.next_code != "z") return prep_.prepared_new_field;
  std::string new_text = prep_.come_after;
  while (g.next_code == "z" && !g.rest.empty()) {
    new_text += Mark('z') + TakeSubfield(g.next_code, g.rest);
    if (g.next_code == "x" && !g.rest.empty()) {
      const std::string x_text = Trimmed(std::string_view(g.rest).substr(0, g.rest.find(kDelimiter)));
      if (IsFirstOrderSubdivision(Trimmed(record_->NormString(x_text, true, "V")))) {
        new_text += Mark('x') + TakeSubfield(g.next_code, g.rest);
        new_text = WithoutFinalStop(new_text);
      }
    }
  }
  return WithoutFinalStop(new_text) + prep_.come_after_remainder;
}

int MarcCorrClassUtf8::FillInPlaceName(GeographicField& g, std::string& new_text) {
  for (std::size_t d = new_text.find(kDelimiter); d != std::string::npos; d = new_text.find(kDelimiter, d + 1)) {
    const std::size_t end = new_text.find(kDelimiter, d + 1);
    const std::string_view value = std::string_view(new_text).substr(
        d + 2 > new_text.size() ? new_text.size() : d + 2, end == std::string::npos ? std::string::npos : end - d - 2);
    if (Trimmed(value) != "*") continue;
    const char star_code = CharAt(new_text, d + 1);
    if (star_code == 'a' && g.tag == "651" && g.next_code == "z") {
      const std::string second_part = Trimmed(std::string_view(g.rest).substr(0, g.rest.find(kDelimiter)));
      if (!LookupDirectForm(g.first_part, second_part)) {
        if (g.first_part == kNoForm) return kDirectFormAbsent;
        indirect_form_ = g.first_part + kDelimiter + second_part;
        return kDirectFormNeeded;
      }
      // The direct form stands for both parts: the second, the $z after
      // the heading, is not kept as well.
      TakeSubfield(g.next_code, g.rest);
    } else if (star_code == 'z' && work_old_tag_.ends_with("51")) {
      const std::string place = g.first_part;
      if (!LookupIndirectForm(g.first_part)) {
        if (g.first_part == kNoForm) return kIndirectFormAbsent;
        direct_form_ = place;
        return kIndirectFormNeeded;
      }
    }
    const std::size_t star = new_text.find('*', d + 2);
    new_text = new_text.substr(0, d + 2) + g.first_part + Trimmed(std::string_view(new_text).substr(star + 1));
    return 0;
  }
  return 0;
}

void MarcCorrClassUtf8::FinishGeographicText(GeographicField& g, std::string& new_text, std::string& skipped) {
  if (g.next_code != " " && !g.rest.empty()) {
    new_text = internal::WithoutFinalFullStop(new_text, "*ETC.*ARR.");
    new_text += kDelimiter + g.next_code + g.rest;
  }
  FillSubfieldPlaceholders(new_text, skipped);
  new_text = internal::WithoutSubfields(new_text, 'w');

  // A closing full stop before the relator and source codes.
  std::size_t tail_at = new_text.find(Mark('4'));
  if (tail_at == std::string::npos) tail_at = new_text.find(Mark('5'));
  std::string tail;
  if (tail_at != std::string::npos) {
    tail = new_text.substr(tail_at);
    new_text.resize(tail_at);
    const std::size_t after = tail.find(kDelimiter, 2);
    if (after != std::string::npos && !common::IsAsciiDigit(static_cast<unsigned char>(CharAt(tail, after + 1)))) {
      new_text += tail.substr(after);
      tail.resize(after);
    }
  }
  new_text += tail;
  // The closing stop goes before the trailing run of coded subfields,
  // which the tail begins when there is one.
  if (const std::size_t run = internal::TrailingCodeRunStart(new_text); run > 0) {
    const auto last = static_cast<unsigned char>(common::AsciiUpper(new_text[run - 1]));
    if (common::IsAsciiDigit(last) || common::IsAsciiUpper(last)) new_text.insert(run, ".");
  }
  if (g.tag == "630" && g.indicators[0] == ' ') g.indicators[0] = '0';
  if (internal::LastTwo(g.tag) == "11") {
    const std::size_t b = new_text.find(Mark('b'));
    if (b != std::string::npos) new_text[b + 1] = 'n';
  }
}

void MarcCorrClassUtf8::AddGeographicFurtherHeadings(const GeographicField& g, const FieldChange& as_matched,
                                                     int saved) {
  std::string extension_indicators = g.indicators;
  for (const MultipleExtensionEntry& entry : prep_.multiple_extensions) {
    const std::string extension_tag = g.tag.substr(0, 1) + std::string(internal::LastTwo(entry.Tag));
    std::string pattern;
    std::string extension_text = entry.Field;
    PrepareIndicatorPattern("B", extension_tag, pattern, entry.Indicators, extension_text);
    for (std::size_t i = 0; i < 2; ++i)
      if (CharAt(pattern, i, 'X') != 'X') internal::SetCharAt(extension_indicators, i, pattern[i]);
    FieldChange change = as_matched;
    change.field_position = saved;
    change.tag = extension_tag;
    change.indicators = extension_indicators;
    change.new_heading = extension_text;
    if (ChangeOneField(change) != 0) break;
    extension_indicators = change.indicators;
    if (IsFieldAlreadyPresent(change.tag, change.indicators, change.new_text)) continue;
    const int count = record_->FldCount();
    record_->FldInsertAfter(change.tag, change.indicators, change.new_text);
    if (record_->FldCount() > count)
      AddLogMessage(change.tag, change.indicators, change.new_text, "...", "...", "<new field added>");
  }
}

}  // namespace quillmend::correction
