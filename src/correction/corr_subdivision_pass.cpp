// The subdivision-only pass: a subdivision string (one or more subfields
// coded $v, $x, $y or $z) found in the record's subject fields is replaced,
// removed, its field deleted, or the heading rebuilt around the new heading
// text; geographic subdivisions before the match may move behind it, a
// place name in $g of a 110, 240, 410, 610, 710 or 810 follows a $z change,
// and further headings are added beside each changed field.
#include "correction/marc_corr_class_utf8.h"

#include <algorithm>

#include "correction/corr_internal.h"

namespace quillmend::correction {

using internal::CharAt;
using internal::SetCharAt;
using internal::kDelimiter;
using internal::Mark;
using internal::Trimmed;

namespace {

constexpr std::string_view kPlaceNameTags = "110 240 410 610 710 810";

// The index just past the first subfield of a field text beginning with a
// delimiter: the next delimiter after its first two characters.
std::size_t NextSubfield(std::string_view text) {
  return text.size() > 2 ? text.find(kDelimiter, 2) : std::string_view::npos;
}

bool HasThreeZInARow(std::string_view text) {
  int run = 0;
  for (std::size_t at = text.find(kDelimiter); at != std::string_view::npos; at = text.find(kDelimiter, at + 1)) {
    run = CharAt(text, at + 1) == 'z' ? run + 1 : 0;
    if (run >= 3) return true;
  }
  return false;
}

}  // namespace

void MarcCorrClassUtf8::PrivateMarcCorrectionSubdivisionOnlyCopyFieldThusFar(std::string& sReplacementHeading,
                                                                             std::string& sBibField,
                                                                             std::string& sLeft,
                                                                             int iSubdivisions) {
  sReplacementHeading.clear();
  // The field's subfields and those of its comparison form correspond one
  // to one: as many are copied as the comparison form before the match
  // holds. A match at the first subfield copies none.
  while (!sLeft.empty() && !sBibField.empty()) {
    const std::size_t next = NextSubfield(sBibField);
    sReplacementHeading += sBibField.substr(0, next);
    sBibField = next == std::string::npos ? std::string() : sBibField.substr(next);
    sLeft = sLeft.size() > 2 ? sLeft.substr(2) : std::string();
    const std::size_t d = sLeft.find(kDelimiter);
    if (d == std::string::npos) {
      sLeft.clear();
      break;
    }
    sLeft = sLeft.substr(d);
  }
  for (int i = 0; i < iSubdivisions; ++i) {
    const std::size_t next = NextSubfield(sBibField);
    if (next == std::string::npos) {
      sBibField.clear();
      break;
    }
    sBibField = sBibField.substr(next);
  }
}

void MarcCorrClassUtf8::PrivateMarcCorrectionSubdivisionOnlyEndgame(
    std::string& sReplacementHeading, std::string& sField, int& iReturnCode, std::string_view sBibField,
    std::string_view sOriginal, std::string_view sTag, std::string_view sIndicators, std::string_view sOldTag,
    std::string_view sOldIndicators, std::string_view sSavedField) {
  std::string& text = sReplacementHeading;
  if (!sBibField.empty()) {
    // A full stop that ends the new text gives way to the rest, unless it
    // belongs to an abbreviation.
    text = internal::WithoutFinalFullStop(text, "*ETC.*ARR.");
    text += sBibField;
  }
  text = Trimmed(internal::WithoutSubfields(text, 'w'));
  // The closing stop goes before the trailing identifiers and codes.
  if (const std::size_t run = internal::TrailingCodeRunStart(text); run > 0) {
    const auto last = static_cast<unsigned char>(text[run - 1]);
    if (common::IsAsciiDigit(last) || common::IsAsciiLetter(last)) text.insert(run, ".");
  }
  sField = text;
  if (prep_.geographic_z_pair && HasThreeZInARow(text)) return;
  if (std::string(sTag) + std::string(sIndicators) + text == sOriginal) return;
  iReturnCode = kRecordChanged;
  record_->FldChange(sTag, sIndicators, text);
  AddLogMessage(sOldTag, sOldIndicators, sSavedField, sTag, sIndicators, text);
}

// What one subdivision pass looks for and puts in.
struct MarcCorrClassUtf8::SubdivisionSearch {
  std::string_view find;
  std::string_view new_text;
  bool can_follow = false;
  int action = 0;
  bool variants = false;  // the old heading's v/x variants are matched too
  int subdivisions = 0;   // the subfields `find` holds
  // A $z change also changes the place in a $g of name and title fields.
  bool g_rule = false;
  std::string g_search;
  std::string g_replacement;
};

int MarcCorrClassUtf8::SubdivisionPass(std::string_view find, std::string_view new_text, bool can_follow,
                                       bool geographic_call) {
  SubdivisionSearch s;
  s.find = find;
  s.new_text = new_text;
  s.can_follow = can_follow;
  // The geographic calls change a place name, not a heading: there a new
  // heading (3) is a replacement (0), and the v/x variants of the old
  // heading do not apply.
  s.action = geographic_call && action_type_ == 3 ? 0 : action_type_;
  s.variants = overlook_vx_ && !geographic_call;
  int result = kRecordUnchanged;
  if (find.empty()) return result;

  // With no new text there is nothing to put in the $g.
  s.g_rule = find.size() >= 2 && find[0] == kDelimiter && find[1] == 'z' &&
             find.find(kDelimiter, 2) == std::string_view::npos && !new_text.empty() &&
             new_text.find(kDelimiter, 2) == std::string_view::npos;
  s.g_search = s.g_rule ? Mark('g') + std::string(find.substr(2)) : std::string();
  s.g_replacement = s.g_rule ? Mark('g') + std::string(new_text.substr(std::min<std::size_t>(2, new_text.size()))) : std::string();
  s.subdivisions = static_cast<int>(std::count(find.begin(), find.end() - 1, kDelimiter));

  for (const int index : FieldsInOrderNow()) {
    record_->FldPointer(index);
    if (record_->FldDeleted()) continue;
    std::string tag, indicators, text;
    record_->FldLoadInfo(tag, indicators, text);
    if (tag.starts_with("6") && !ChangeSubdivisionsOfSubjectField(s, tag, indicators, text, result)) continue;
    if (s.g_rule && internal::ListHoldsTag(kPlaceNameTags, record_->FldTag())) ChangePlaceInG(s, result);
  }
  return result;
}

bool MarcCorrClassUtf8::ChangeSubdivisionsOfSubjectField(const SubdivisionSearch& s, const std::string& tag,
                                                         const std::string& indicators, const std::string& text,
                                                         int& result) {
  if (!DoIndicatorsMatch(tag, indicators, text)) return false;
  const std::string form = StandardFieldNormalization(text, true);
  const std::size_t length = s.find.size();
  std::size_t at = form.find(s.find);
  bool accepted = false;
  if (at != std::string::npos) {
    if (change_only_if_not_whole_geographic_ && CharAt(s.find, 1) == 'z' && CharAt(form, at + length + 1) != 'z')
      return false;
    if (at + length == form.size()) {
      accepted = true;
    } else if (form[at + length] == kDelimiter) {
      // Only a whole geographic subdivision: no $z before the match, and
      // none right after it.
      accepted = !(change_only_whole_geographic_ &&
                   (internal::ContainsMark(std::string_view(form).substr(0, at), 'z') ||
                    CharAt(form, at + length + 1) == 'z'));
    }
  } else if (s.variants) {
    for (const std::string& variant : prep_.vx_variants) {
      const std::size_t v = form.find(variant);
      if (v != std::string::npos && (v + length == form.size() || CharAt(form, v + length) == kDelimiter)) {
        at = v;
        accepted = true;
        break;
      }
    }
  }
  // A deleted field has no $g step.
  return !(accepted && ChangeMatchedSubdivisions(s, tag, indicators, text, form, at, result));
}

bool MarcCorrClassUtf8::ChangeMatchedSubdivisions(const SubdivisionSearch& s, const std::string& tag,
                                                  const std::string& indicators, const std::string& text,
                                                  const std::string& form, std::size_t at, int& result) {
  std::string left = form.substr(0, at);
  std::string prefix;
  std::string rest = text;
  PrivateMarcCorrectionSubdivisionOnlyCopyFieldThusFar(prefix, rest, left, s.subdivisions);
  const std::string prefix_as_found = prefix;
  const std::string rest_as_found = rest;
  if (prep_.geographic_z_pair) {
    const int32_t last = record_->Rat(prefix, std::string(1, kDelimiter));
    if (last > 0 && CharAt(prefix, static_cast<std::size_t>(last)) == 'z') return false;
  }
  // Geographic subdivisions before the match may follow the new text.
  const std::string moved =
      s.can_follow && !internal::ContainsMark(s.new_text, 'z') ? MoveGeographicSubdivisionsOut(prefix) : std::string();

  std::string new_tag = tag;
  std::string changed;
  switch (s.action) {
    case 0:
      changed = prefix + std::string(s.new_text) + moved;
      break;
    case 1:
      changed = prefix + moved;
      break;
    case 2:
      DeleteWithPartner();
      AddLogMessage(tag, indicators, text, "...", "...", "<entire field removed>");
      result = kRecordChanged;
      return true;
    default: {
      // The linkage and other numeric subfields at the head stay there: the
      // heading's own first subfield is the one recoded.
      std::size_t head = 0;
      while (head + 1 < prefix.size() && prefix[head] == kDelimiter &&
             common::IsAsciiDigit(static_cast<unsigned char>(prefix[head + 1])))
        head = std::min(prefix.find(kDelimiter, head + 2), prefix.size());
      const std::string leading = prefix.substr(0, head);
      prefix.erase(0, head);
      if (prefix.size() >= 2) {
        if (tag == "651") prefix[1] = 'z';
        if (tag == "650") prefix[1] = 'x';
      }
      for (std::size_t i = 1; i <= 2; ++i)
        if (i < work_new_tag_.size() && work_new_tag_[i] != 'X') SetCharAt(new_tag, i, work_new_tag_[i]);
      // With can-follow the moved subdivisions come after the heading
      // they were taken out of.
      changed = leading + prep_.prepared_new_field + prefix + moved;
      break;
    }
  }
  std::string work;
  const int logged = LogMessageCount();
  PrivateMarcCorrectionSubdivisionOnlyEndgame(changed, work, result, rest, tag + indicators + text, new_tag,
                                              indicators, tag, indicators, text);
  // A new heading or moved places are no change a partner in another
  // script can be given without knowing it.
  if (LogMessageCount() > logged)
    ChangeSubdivisionsOfPartner(std::string_view(form).substr(0, at), std::string_view(form).substr(at, s.find.size()),
                                s.action == 0 ? s.new_text : std::string_view(), s.action != 3 && moved.empty());
  if (s.action == 0) {
    for (const MultipleExtensionEntry& entry : prep_.multiple_extensions) {
      const std::string candidate = prefix_as_found + entry.Field + rest_as_found;
      if (IsFieldAlreadyPresent(tag, indicators, candidate)) continue;
      const int count = record_->FldCount();
      record_->FldInsertAfter(tag, indicators, candidate);
      // A field the record object refused is not reported as added.
      if (record_->FldCount() > count)
        AddLogMessage(tag, indicators, candidate, "...", "...", "<new field added>");
    }
  }
  return false;
}

std::string MarcCorrClassUtf8::MoveGeographicSubdivisionsOut(std::string& prefix) {
  std::string moved;
  for (std::size_t z = prefix.find(Mark('z')); z != std::string::npos; z = prefix.find(Mark('z'))) {
    const std::string head = prefix.substr(0, z);
    const std::string part = Trimmed(std::string_view(prefix).substr(z + 2));
    const std::size_t d = part.find(kDelimiter);
    if (d == std::string::npos) {
      prefix = head;
      moved += Mark('z') + part;
      continue;
    }
    const std::string after = part.substr(d);
    if (CharAt(after, 1) == 'x') {
      // A first-order division of the place ("$zCanada$xProvinces") moves
      // with it.
      const std::string_view x_rest = std::string_view(after).substr(2);
      const std::size_t x_end = x_rest.find(kDelimiter);
      const std::string_view x_text = x_rest.substr(0, x_end);
      if (IsFirstOrderSubdivision(Trimmed(record_->NormString(x_text, true, "V")))) {
        moved += Mark('z') + Trimmed(std::string_view(part).substr(0, d)) + Mark('x') + Trimmed(x_text);
        prefix = head + (x_end == std::string_view::npos ? std::string() : std::string(x_rest.substr(x_end)));
        continue;
      }
    }
    prefix = head + after;
    moved += Mark('z') + part.substr(0, d);
  }
  return moved;
}

void MarcCorrClassUtf8::ChangePlaceInG(const SubdivisionSearch& s, int& result) {
  // The current field: after further headings were added, the last of
  // them.
  std::string tag, indicators, text;
  record_->FldLoadInfo(tag, indicators, text);
  const std::string form = StandardFieldNormalization(text, true);
  const std::size_t at = form.find(s.g_search);
  if (at == std::string::npos) return;
  if (at + s.g_search.size() != form.size() && form[at + s.g_search.size()] != kDelimiter) return;
  std::string left = form.substr(0, at);
  std::string prefix;
  std::string rest = text;
  PrivateMarcCorrectionSubdivisionOnlyCopyFieldThusFar(prefix, rest, left, s.subdivisions);
  std::string changed = prefix + s.g_replacement + (rest.empty() ? "" : ",");
  std::string work;
  PrivateMarcCorrectionSubdivisionOnlyEndgame(changed, work, result, rest, tag + indicators + text, tag, indicators,
                                              tag, indicators, text);
}

}  // namespace quillmend::correction
