// The heading pass: every field of the pass's tag group whose leading
// subfields, folded one at a time into a comparison form, come to the old
// heading's form is deleted or rewritten with the new heading, keeping its
// 880 partner, the 240, series statements and further headings in line,
// and every change logged.
#include "correction/marc_corr_class_utf8.h"

#include "correction/corr_internal.h"

namespace quillmend::correction {

using internal::CharAt;
using internal::ContainsMark;
using internal::kDelimiter;
using internal::Mark;
using internal::Trimmed;

namespace {

constexpr std::string_view kDuplicateMarker = "Field changed, then deleted because it's now a duplicate";

// The first octet at which two texts differ, 1-based; 0 when one begins
// with the other.
std::size_t FirstDifference(std::string_view a, std::string_view b) {
  const std::size_t n = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i)
    if (a[i] != b[i]) return i + 1;
  return 0;
}

// A field text with the delimiters of $6, $a, $v and $x kept and every
// other subfield's delimiter and code made a blank, runs of blanks one.
std::string UntracedSeriesText(const marc::Utf8MarcRecordClass& record, std::string_view text) {
  std::string out;
  for (const internal::TextSubfield& s : internal::SubfieldsOf(text)) {
    if (s.code == '\0') {
      out += s.text;
    } else if (std::string_view("6avx").find(s.code) != std::string_view::npos) {
      out += std::string(1, kDelimiter) + s.code + std::string(s.text);
    } else {
      out += ' ';
      out += s.text;
    }
  }
  return record.RemoveRepeatedCharacters(out, " ");
}

}  // namespace

bool MarcCorrClassUtf8::ChangeSubjectSource(std::string& text, char new_indicator) const {
  if (prep_.old_subject_indicator != "7") {
    text += prep_.new_subject_source;
    return true;
  }
  const std::size_t two = text.find(Mark('2'));
  if (two == std::string::npos || text.substr(two) != prep_.old_subject_source) return false;
  if (!prep_.new_subject_source.empty()) {
    text = text.substr(0, two) + prep_.new_subject_source;
  } else if (new_indicator != '7' && new_indicator != 'X') {
    text.resize(two);
  }
  return true;
}

void MarcCorrClassUtf8::ReadRecordPunctuation() {
  const std::string form18 = record_->GetLeaderValue(18, 1);
  isbd_punctuation_ = aacr_or_rda_record_ = false;
  if (form18 == "a") {
    isbd_punctuation_ = aacr_or_rda_record_ = true;
  } else if (form18 == "i" || form18 == "p") {
    isbd_punctuation_ = true;
  } else if (form18 == "z" && record_->FldFindFirst("040")) {
    for (bool found = record_->SfdFindFirst("e"); found; found = record_->SfdFindNext("e"))
      if (record_->SfdText() == "rda") isbd_punctuation_ = aacr_or_rda_record_ = true;
  }
}

int MarcCorrClassUtf8::HeadingPass() {
  const std::string tags = dropped_main_entry_pass_ ? "1" + tags_to_examine_.substr(1, 2) : tags_to_examine_;
  int result = kRecordUnchanged;
  floating_subfields_.clear();

  ReadRecordPunctuation();

  for (const int index : FieldsInOrderNow()) {
    record_->FldPointer(index);
    if (record_->FldDeleted()) continue;
    const std::string tag = record_->FldTag();
    const bool examined = vernacular_data_ ? tag == "880" && IsLinkedVernacularField(tags)
                                           : internal::ListHoldsTag(tags, tag);
    if (examined) {
      HeadingPassExamineField(index, result);
    } else if (prep_.series_mode && tag == "490" && record_->FldInd1() == "0") {
      int position = index;
      result = PrivateMarcCorrection_Special490Handling(position, record_->FldText(), result);
    }
  }
  return result;
}

void MarcCorrClassUtf8::HeadingPassExamineField(int index, int& result) {
  int saved = index;
  std::string found_tag, found_indicators, found_text;
  record_->FldLoadInfo(found_tag, found_indicators, found_text);
  std::string field_tag = found_tag;
  if (vernacular_data_) {
    field_tag = record_->SfdFindFirst("6") ? record_->SfdText().substr(0, 3) : std::string();
    record_->FldPointer(saved);
  }
  const std::size_t first_a = found_text.find(Mark('a'));
  if (first_a == std::string::npos) return;
  std::string compared = found_text.substr(first_a);
  const std::string snapshot = field_tag + found_indicators + compared;

  std::string working = found_indicators;
  if (working.size() < 2) working.resize(2, ' ');
  int nonfiling = 0;
  if (const int position = NonfilingIndicatorPosition("B", field_tag); position > 0) {
    const char count = CharAt(working, static_cast<std::size_t>(position - 1));
    if (count >= '1' && count <= '9') {
      nonfiling = count - '0';
      working[static_cast<std::size_t>(position - 1)] = '0';
    }
  }
  if (!DoIndicatorsMatch(field_tag, working, compared)) return;

  // A name/title heading is matched in a 1XX joined with the record's title.
  bool name_title = false;
  bool title_from_245 = false;
  std::string title_245;
  if (field_tag.starts_with("1") && !prep_.old_title_part.empty()) {
    name_title = true;
    if (!record_->FldFindFirst("240")) {
      if (!record_->FldFindFirst("245")) {
        record_->FldPointer(saved);
        return;
      }
      title_from_245 = true;
    }
    std::string title_tag, title_indicators, title_text;
    record_->FldLoadInfo(title_tag, title_indicators, title_text);
    record_->FldPointer(saved);
    std::size_t from = title_text.find(Mark('a'));
    if (from == std::string::npos) from = title_text.find(Mark('k'));
    if (from == std::string::npos) from = 0;
    std::string title = Trimmed(std::string_view(title_text).substr(std::min(title_text.size(), from + 2)));
    if (title_from_245) {
      std::string reduced;
      for (const internal::TextSubfield& s : internal::SubfieldsOf(title))
        if (s.code == '\0' || s.code == 'a' || s.code == 'n' || s.code == 'p')
          reduced += (s.code == '\0' ? std::string() : Mark(s.code)) + std::string(s.text);
      title = reduced;
      title_245 = reduced;
    }
    title = record_->RemoveNonfilingCharacters("B", title_tag, title_indicators, title, true);
    compared += Mark('t') + title;
  }
  const std::string logged_old = compared;

  if (field_tag.starts_with("6") && prep_.subject_source_change &&
      !ChangeSubjectSource(compared, CharAt(prep_.new_subject_indicator, 0, 'X')))
    return;
  const bool series_statement = prep_.series_mode && field_tag.starts_with("4");

  // The tag the field is to get.
  std::string computed;
  if (work_new_tag_.ends_with("50") && work_old_tag_.ends_with("50") && field_tag == "655" &&
      treat_form_genre_as_topical_) {
    computed = field_tag;
  } else if (internal::Contains(work_new_tag_, "X")) {
    computed = field_tag;
    for (std::size_t i = 0; i < work_new_tag_.size() && i < 3; ++i)
      if (work_new_tag_[i] != 'X') internal::SetCharAt(computed, i, work_new_tag_[i]);
  } else {
    computed = work_new_tag_;
  }
  if (dropped_main_entry_pass_) computed = "130";

  // Matching: the leading subfields fold into a form, compared with the old
  // heading's at each subfield boundary.
  std::string rest = compared.substr(2);
  std::string code = "a";
  std::string next_code;
  std::string form;
  std::string old_form = prep_.prepared_old_text;
  std::string piece;
  bool first = true;
  bool matched = false;
  for (;;) {
    std::string text;
    TakeNextSubfield(rest, text, next_code);
    if (first && nonfiling > 0) {
      std::string indicators = "1" + std::to_string(nonfiling);
      text = record_->RemoveNonfilingCharacters("B", "245", indicators, text, true);
    } else {
      record_->RemoveNonfilingZone(text);
    }
    first = false;
    text = Trimmed(text);
    const std::string normal = text == "*" ? text : Trimmed(record_->NormString(text, true, "V"));
    const char c = CharAt(code, 0);
    piece.clear();
    if (c == 'v' || c == 'x' || c == 'y' || c == 'z') {
      piece = Mark(c) + normal;
    } else if (c == 't' || (c == 'k' && !(computed.starts_with("1") || ContainsMark(rest, 't') || next_code == "t"))) {
      piece = ContainsMark(form, 't') ? " " + normal : Mark('t') + normal;
    } else if (c == 'k') {
      piece = " " + normal;
    } else if (c == 'w' || common::IsAsciiDigit(static_cast<unsigned char>(c))) {
      piece.clear();
    } else {
      piece = (form.empty() ? "" : " ") + normal;
    }
    form = Trimmed(form + piece);

    // A "*" of the old form takes the text that stands where it stands.
    const std::string piece_text = piece.size() >= 2 && piece[0] == kDelimiter ? piece.substr(2) : Trimmed(piece);
    while (form.size() != old_form.size()) {
      const std::size_t p = FirstDifference(form, old_form);
      if (p == 0 || old_form[p - 1] != '*') break;
      old_form = old_form.substr(0, p - 1) + piece_text + old_form.substr(p);
      // A text that is itself "*" would be put in for ever.
      if (internal::Contains(piece_text, "*")) break;
    }
    if (form.size() == old_form.size()) {
      if (form == old_form) {
        matched = true;
      } else {
        if (internal::Contains(old_form, "*")) {
          const std::size_t n = form.rfind(kDelimiter);
          if (n != std::string::npos && CharAt(old_form, n + 2) == '*' && CharAt(old_form, n + 1) == CharAt(form, n + 1)) {
            std::string starred = form.substr(0, n + 2) + "*";
            matched = starred == old_form;
          }
        }
        if (!matched && overlook_vx_)
          for (const std::string& variant : prep_.vx_variants) matched = matched || form == variant;
      }
    }
    if (matched) {
      // Only the whole geographic subdivision: a $z that goes on is no match.
      if (change_only_whole_geographic_ && c == 'z' && next_code == "z") return;
      break;
    }
    if (rest.empty()) return;
    // The form only grows: once it is no beginning of the old form (nor of
    // a variant of it), no later subfield can complete a match. Without a
    // "*" to fill in, the rest of the field need not be folded.
    if (!internal::Contains(old_form, "*") && !old_form.starts_with(form)) {
      bool variant_begins = false;
      if (overlook_vx_)
        for (const std::string& variant : prep_.vx_variants) variant_begins = variant_begins || variant.starts_with(form);
      if (!variant_begins) return;
    }
    code = next_code;
  }

  std::string skipped;
  std::string unused_floating;
  {
    std::string sfc = code;
    std::string last_piece = piece;
    if (PrivateMarcCorrectionHandleOldFloaters(sfc, next_code, last_piece, rest, skipped, unused_floating) == 1)
      return;
  }

  if (action_type_ == 2) {
    const std::vector<int> order = FieldsInOrderNow();
    record_->FldPointer(saved);
    if (record_->SfdFindFirst("6") && !Delete880Partner()) linked_880_needs_review_ = true;
    record_->FldDelete();
    AddLogMessage(field_tag, found_indicators, logged_old, "...", "...", "  <entire field removed>");
    if (computed.starts_with("1")) {
      // Without its name main entry the 245 files under its title.
      bool after = false;
      for (const int other : order) {
        if (other == saved) {
          after = true;
          continue;
        }
        record_->FldPointer(other);
        if (!after || record_->FldDeleted() || record_->FldTag() != "245") continue;
        if (record_->FldInd1() == "1") {
          const std::string indicators = "0" + record_->FldInd2();
          SetPartnerIndicators(indicators);
          record_->FldInd(indicators);
        }
        break;
      }
    }
    record_->FldPointer(saved);
    result = kRecordChanged;
    return;
  }

  record_->FldPointer(saved);
  if (record_->SfdFindFirst("6")) linked_880_needs_review_ = true;
  std::string new_heading = prep_.prepared_new_field;
  FillNewHeadingPattern(new_heading, prep_.new_subfield_pattern);

  // A geographic subdivision after the heading goes into the new heading
  // after its last $z.
  const std::size_t form_last = form.rfind(kDelimiter);
  if (next_code == "z" && form_last != std::string::npos && CharAt(form, form_last + 1) == 'z' &&
      ContainsMark(new_heading, 'z')) {
    const std::size_t new_last = new_heading.rfind(kDelimiter);
    if (CharAt(new_heading, new_last + 1) != 'z') {
      const std::size_t d = rest.find(kDelimiter);
      std::string place = rest.substr(0, d);
      if (d == std::string::npos) {
        rest.clear();
        next_code = " ";
      } else {
        next_code = std::string(1, CharAt(rest, d + 1));
        rest = rest.substr(std::min(rest.size(), d + 2));
      }
      if (place.size() >= 3 && place.back() == '.') {
        const auto before = static_cast<unsigned char>(place[place.size() - 3]);
        if (common::IsAsciiDigit(before) || common::IsAsciiLower(before)) place.pop_back();
      }
      const std::size_t last_z = new_heading.rfind(Mark('z'));
      const std::size_t after_z = new_heading.find(kDelimiter, last_z + 2);
      new_heading.insert(after_z == std::string::npos ? new_heading.size() : after_z, Mark('z') + place);
    }
  }

  // Series statements.
  bool add_as_new_field = false;
  const auto keep_tag = [&] {
    if (internal::LastTwo(computed) == internal::LastTwo(field_tag) ||
        (field_tag.ends_with("40") && computed.ends_with("30")))
      computed = field_tag;
  };
  const bool merge = move_terminal_n_or_p_to_v_;
  if (series_statement) {
    bool kept = false;
    if (merge) {
      if (next_code == "n" || next_code == "p") rest = MergeNumberingIntoV(next_code, rest);
      if (prep_.same_comparison_form) {
        keep_tag();
        kept = true;
      }
    }
    if (!kept && romanization_change_) {
      keep_tag();
    } else if (!kept) {
      // Traced now: the statement stays as a 490 and the new heading is
      // added as a field of its own.
      add_as_new_field = true;
      record_->FldPointer(saved);
      record_->FldChange(vernacular_data_ ? "880" : "490", "1 ", UntracedSeriesText(*record_, found_text));
      saved = record_->FldPointer();
    }
  }
  if (merge && (next_code == "n" || next_code == "p")) rest = MergeNumberingIntoV(next_code, rest);

  // The authority control number, unless a subfield other than $u $j $4 $e
  // follows the heading.
  bool control_number = !heading_control_number_.empty();
  if (control_number && next_code != " " && !next_code.empty() &&
      std::string_view("uj4e").find(next_code[0]) == std::string_view::npos)
    control_number = false;
  for (const internal::TextSubfield& s : internal::SubfieldsOf(rest))
    if (s.code != '\0' && std::string_view("uj4e").find(s.code) == std::string_view::npos) control_number = false;

  // What the field change of the new heading and of each further heading
  // start from: the field as matched.
  const std::string tag_before_change = computed;
  FieldChange as_matched;
  as_matched.old_text = logged_old;
  as_matched.next_code = next_code;
  as_matched.rest = rest;
  as_matched.name_title = name_title;
  as_matched.series_statement = series_statement;
  as_matched.title_from_245 = title_from_245;
  as_matched.title_245 = title_245;
  FieldChange change = as_matched;
  change.field_position = saved;
  change.tag = computed;
  change.indicators = working;
  change.new_heading = new_heading;
  if (ChangeOneField(change) != 0) return;
  computed = change.tag;
  working = change.indicators;
  std::string new_text = PreserveVXCoding(old_form, change.new_text);
  if (control_number) new_text += Mark('0') + heading_control_number_;

  if (remove_single_z_) {
    const std::size_t z = new_text.find(Mark('z'));
    if (z != std::string::npos && new_text.find(Mark('z'), z + 2) == std::string::npos) {
      const std::size_t after = new_text.find(kDelimiter, z + 2);
      if (after == std::string::npos) {
        new_text.resize(z);
        if (!computed.starts_with("4")) new_text = AddTerminalFullStop(new_text);
      } else {
        new_text.erase(z, after - z);
      }
    }
  }
  if (prep_.series_mode && (!prep_.old_caption_pattern.empty() || !prep_.new_caption_pattern.empty()))
    RecaptionSeriesNumbering(computed, new_text);

  if (add_as_new_field) {
    result = kRecordChanged;
    if (computed == "840") computed = "830";
    record_->FldAdd(computed, working, new_text, false);
    const int added = record_->FldPointer();
    CleanUpAfterFieldChange(saved, added, computed, working, new_text);
    record_->FldPointer(saved);
    AddLogMessage(field_tag, found_indicators, logged_old, computed, working, new_text);
  } else if (computed + working + new_text != snapshot || name_title) {
    result = kRecordChanged;
    const std::string written_tag = computed == "430" ? "440" : computed;
    record_->FldPointer(saved);
    if (!vernacular_data_) {
      RetagPartnerLink(written_tag);
      record_->FldTag(written_tag);
      saved = record_->FldPointer();
    }
    SetPartnerIndicators(working);
    record_->FldInd(working);
    saved = record_->FldPointer();
    std::string new_title;
    if (computed.starts_with("1") && ContainsMark(new_text, 't')) {
      const std::size_t t = new_text.find(Mark('t'));
      new_title = Mark('a') + new_text.substr(t + 2);
      new_text.resize(t);
    }
    std::string old_text = record_->FldText();
    record_->FldText(new_text);
    saved = record_->FldPointer();
    if (record_->SfdFindFirst("6")) linked_880_needs_review_ = true;
    if (record_->FldTag().starts_with("6") && record_->FldInd2() != "7" && record_->SfdFindFirst("2")) {
      record_->SfdDelete(true);
      new_text = record_->FldText();
    }
    CopyCodedSubfieldsToPartner(old_text);
    record_->FldPointer(saved);
    saved = record_->FldPointer();

    if (!new_title.empty() && record_->FldFindFirst("245")) {
      std::string title_245_form;
      for (bool found = record_->SfdFindFirst("anp"); found; found = record_->SfdFindNext("anp"))
        title_245_form = Trimmed(title_245_form + " " + record_->SfdNorm());
      const std::string title_form = Trimmed(record_->NormString(record_->RemoveDelimiters(new_title, ""), true, "V"));
      if (title_form != title_245_form) {
        if (record_->FldFindFirst("240")) {
          if (record_->SfdFindFirst("6")) linked_880_needs_review_ = true;
          record_->FldText(new_title);
        } else {
          record_->FldAdd("240", "10", new_title, false);
        }
      } else if (record_->FldFindFirst("240")) {
        if (record_->SfdFindFirst("6") && !Delete880Partner()) linked_880_needs_review_ = true;
        record_->FldDelete();
      }
    }
    CleanUpAfterFieldChange(saved, -1, computed, working, new_text);
    record_->FldPointer(saved);
    std::string logged_new = new_text;
    if (record_->FldDeleted()) {
      logged_new = kDuplicateMarker;
    } else if (name_title && !change.title_part.empty()) {
      logged_new += Mark('t') + change.title_part;
    }
    AddLogMessage(field_tag, found_indicators, logged_old, computed, working, logged_new);
  }

  // Further headings beside the changed field.
  std::string indicators = working;
  bool delete_240 = change.delete_240;
  for (const MultipleExtensionEntry& entry : multiple_extensions_) {
    std::string tag = tag_before_change.substr(0, 1) + std::string(internal::LastTwo(entry.Tag));
    if (tag.starts_with("1")) tag = "7" + tag.substr(1);
    for (FloatingSubfield& f : floating_subfields_) f.Used = false;
    std::string pattern;
    std::string text = entry.Field;
    PrepareIndicatorPattern("B", tag, pattern, entry.Indicators, text);
    for (std::size_t i = 0; i < 2; ++i)
      if (CharAt(pattern, i, 'X') != 'X') internal::SetCharAt(indicators, i, pattern[i]);
    FillNewHeadingPattern(text, entry.Pattern);
    FieldChange extension = as_matched;
    extension.field_position = saved;
    extension.tag = tag;
    extension.indicators = indicators;
    extension.new_heading = text;
    if (ChangeOneField(extension) != 0) break;
    delete_240 = extension.delete_240;
    indicators = extension.indicators;
    if (!IsFieldAlreadyPresent(extension.tag, extension.indicators, extension.new_text)) {
      const int count = record_->FldCount();
      record_->FldInsertAfter(extension.tag, extension.indicators, extension.new_text);
      if (record_->FldCount() > count) {
        result = kRecordChanged;
        AddLogMessage(extension.tag, extension.indicators, extension.new_text, "...", "...", "<new field added>");
      }
    }
  }
  record_->FldPointer(saved);
  if (delete_240 && record_->FldFindFirst("240")) {
    // As every deletion: its 880 partner goes too.
    if (record_->SfdFindFirst("6") && !Delete880Partner()) linked_880_needs_review_ = true;
    record_->FldDelete();
  }
  record_->FldPointer(saved);
}

}  // namespace quillmend::correction
