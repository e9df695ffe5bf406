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


// What a subfield adds to the form being folded: a subdivision with its
// code, a title part after one $t, nothing for $w and the numeric codes,
// other text after a blank. A $k is the title's when the field is to be no
// 1XX and no $t follows.
std::string FormPiece(char c, const std::string& normal, const std::string& form, const std::string& tag,
                      const std::string& rest, const std::string& next_code) {
  if (c == 'v' || c == 'x' || c == 'y' || c == 'z') return Mark(c) + normal;
  if (c == 't' || (c == 'k' && !(tag.starts_with("1") || ContainsMark(rest, 't') || next_code == "t")))
    return ContainsMark(form, 't') ? " " + normal : Mark('t') + normal;
  if (c == 'k') return " " + normal;
  if (c == 'w' || common::IsAsciiDigit(static_cast<unsigned char>(c))) return std::string();
  return (form.empty() ? "" : " ") + normal;
}

// Whether the authority control number goes with the new heading: only
// when no subfield but $u $j $4 $e and the heading's identifiers ($0 $1)
// follows it, and the $2 where that source is the request's own (so the
// number is of the field's thesaurus).
bool OnlyControlledSubfieldsFollow(std::string_view next_code, std::string_view rest, bool source_is_requests) {
  const std::string_view controlled = source_is_requests ? "uj4e012" : "uj4e01";
  if (next_code != " " && !next_code.empty() && controlled.find(next_code[0]) == std::string_view::npos)
    return false;
  for (const internal::TextSubfield& s : internal::SubfieldsOf(rest))
    if (s.code != '\0' && controlled.find(s.code) == std::string_view::npos) return false;
  return true;
}

}  // namespace

bool MarcCorrClassUtf8::ChangeSubjectSource(std::string& text, char new_indicator) const {
  // The field's thesaurus is its first $2, read as the indicator rule reads
  // it; what follows that subfield (an identifier, the institution it
  // applies to) is the field's and stays.
  const internal::SourceSubfield source = internal::FirstSourceSubfield(text);
  const bool sourced = source.at != std::string::npos;
  if (prep_.old_subject_indicator != "7") {
    // A genre/form term of the old system may name it in its $2 ("lcsh"
    // under 7), which gives way to the new source as a named one does.
    if (!sourced || prep_.old_genre_source.empty() || source.code != prep_.old_genre_source) {
      text += prep_.new_subject_source;
      return true;
    }
  } else if (!sourced || Mark('2') + source.code != prep_.old_subject_source) {
    return false;
  }
  if (!prep_.new_subject_source.empty()) {
    text.replace(source.at, source.end - source.at, prep_.new_subject_source);
  } else if (new_indicator != '7' && new_indicator != 'X') {
    text.erase(source.at, source.end - source.at);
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

// One field the heading pass examines, from its reading to its change: the
// field as loaded, what the matching folded of it and the tag it is to get.
struct MarcCorrClassUtf8::ExaminedField {
  int saved = -1;  // the field's index, as each change of it moves it
  std::string found_tag;
  std::string found_indicators;
  std::string found_text;
  std::string field_tag;   // for vernacular data the tag its $6 links to
  std::string compared;    // from the first $a, a 1XX joined with the title
  std::string linkage;     // the subfields before the first $a ($6, $3), logged with the field
  std::string snapshot;    // field tag, indicators and compared as found
  std::string indicators;  // the nonfiling count made "0"; later the new ones
  int nonfiling = 0;
  bool name_title = false;
  bool title_from_245 = false;
  std::string title_245;
  std::string logged_old;
  bool series_statement = false;
  std::string tag;  // the tag the field is to get
  // The matching: the code of the subfield that completed the match, the
  // code and text after it, the form folded, the old form with its "*"
  // filled in, and the last subfield's piece of the form.
  std::string code = "a";
  std::string next_code;
  std::string rest;
  std::string form;
  std::string old_form;
  std::string piece;
  bool control_number = false;  // the new text got the request's number
};

void MarcCorrClassUtf8::HeadingPassExamineField(int index, int& result) {
  ExaminedField f;
  f.saved = index;
  if (!ReadExaminedField(f)) return;
  // A name/title heading is matched in a 1XX joined with the record's title.
  if (f.field_tag.starts_with("1") && !prep_.old_title_part.empty() && !JoinRecordTitle(f)) return;
  f.logged_old = f.compared;
  if (f.field_tag.starts_with("6") && prep_.subject_source_change &&
      !ChangeSubjectSource(f.compared, CharAt(prep_.new_subject_indicator, 0, 'X')))
    return;
  f.series_statement = prep_.series_mode && f.field_tag.starts_with("4");
  f.tag = TagForExaminedField(f.field_tag);
  if (!MatchOldHeading(f)) return;
  {
    std::string sfc = f.code;
    std::string last_piece = f.piece;
    std::string skipped;
    std::string unused_floating;
    if (PrivateMarcCorrectionHandleOldFloaters(sfc, f.next_code, last_piece, f.rest, skipped, unused_floating) == 1)
      return;
  }
  if (action_type_ == 2) {
    DeleteMatchedField(f);
    result = kRecordChanged;
    return;
  }

  const std::string new_heading = NewHeadingForMatchedField(f);
  const bool add_as_new_field = f.series_statement && TraceSeriesStatement(f);
  if (move_terminal_n_or_p_to_v_ && (f.next_code == "n" || f.next_code == "p"))
    f.rest = MergeNumberingIntoV(f.next_code, f.rest);
  // A subject field's $2 is the request's when the request names that
  // source or has just written it.
  const bool source_is_requests =
      f.field_tag.starts_with("6") && (prep_.subject_source_change || !prep_.named_source.empty());
  const bool control_number = !heading_control_number_.empty() &&
                              OnlyControlledSubfieldsFollow(f.next_code, f.rest, source_is_requests);

  // What the field change of the new heading and of each further heading
  // start from: the field as matched.
  const std::string tag_before_change = f.tag;
  FieldChange as_matched;
  as_matched.old_text = f.logged_old;
  as_matched.next_code = f.next_code;
  as_matched.rest = f.rest;
  as_matched.name_title = f.name_title;
  as_matched.series_statement = f.series_statement;
  as_matched.title_from_245 = f.title_from_245;
  as_matched.title_245 = f.title_245;
  FieldChange change = as_matched;
  change.field_position = f.saved;
  change.tag = f.tag;
  change.indicators = f.indicators;
  change.new_heading = new_heading;
  if (ChangeOneField(change) != 0) return;
  f.tag = change.tag;
  f.indicators = change.indicators;
  std::string new_text = PreserveVXCoding(f.old_form, change.new_text);
  if (control_number) new_text = internal::WithControlNumber(new_text, heading_control_number_);
  if (remove_single_z_) RemoveSingleGeographicSubdivision(f.tag, new_text);
  if (prep_.series_mode && (!prep_.old_caption_pattern.empty() || !prep_.new_caption_pattern.empty()))
    RecaptionSeriesNumbering(f.tag, new_text);

  if (add_as_new_field) {
    result = kRecordChanged;
    if (f.tag == "840") f.tag = "830";
    record_->FldAdd(f.tag, f.indicators, new_text, false);
    const int added = record_->FldPointer();
    CleanUpAfterFieldChange(f.saved, added, f.tag, f.indicators, new_text);
    record_->FldPointer(f.saved);
    AddLogMessage(f.field_tag, f.found_indicators, f.linkage + f.logged_old, f.tag, f.indicators, new_text);
  } else if (f.tag + f.indicators + new_text != f.snapshot || f.name_title) {
    result = kRecordChanged;
    f.control_number = control_number;
    RewriteMatchedField(f, new_text, change.title_part);
  }
  AddFurtherHeadings(f, as_matched, tag_before_change, change.delete_240, result);
}

bool MarcCorrClassUtf8::ReadExaminedField(ExaminedField& f) {
  record_->FldLoadInfo(f.found_tag, f.found_indicators, f.found_text);
  f.field_tag = f.found_tag;
  if (vernacular_data_) {
    f.field_tag = record_->SfdFindFirst("6") ? record_->SfdText().substr(0, 3) : std::string();
    record_->FldPointer(f.saved);
  }
  const std::size_t first_a = f.found_text.find(Mark('a'));
  if (first_a == std::string::npos) return false;
  f.compared = f.found_text.substr(first_a);
  f.linkage = f.found_text.substr(0, first_a);
  f.snapshot = f.field_tag + f.found_indicators + f.compared;

  f.indicators = f.found_indicators;
  if (f.indicators.size() < 2) f.indicators.resize(2, ' ');
  if (const int position = NonfilingIndicatorPosition("B", f.field_tag); position > 0) {
    const char count = CharAt(f.indicators, static_cast<std::size_t>(position - 1));
    if (count >= '1' && count <= '9') {
      f.nonfiling = count - '0';
      f.indicators[static_cast<std::size_t>(position - 1)] = '0';
    }
  }
  return DoIndicatorsMatch(f.field_tag, f.indicators, f.compared);
}

bool MarcCorrClassUtf8::JoinRecordTitle(ExaminedField& f) {
  f.name_title = true;
  if (!record_->FldFindFirst("240")) {
    if (!record_->FldFindFirst("245")) {
      record_->FldPointer(f.saved);
      return false;
    }
    f.title_from_245 = true;
  }
  std::string title_tag, title_indicators, title_text;
  record_->FldLoadInfo(title_tag, title_indicators, title_text);
  record_->FldPointer(f.saved);
  std::size_t from = title_text.find(Mark('a'));
  if (from == std::string::npos) from = title_text.find(Mark('k'));
  if (from == std::string::npos) from = 0;
  std::string title = Trimmed(std::string_view(title_text).substr(std::min(title_text.size(), from + 2)));
  if (f.title_from_245) {
    std::string reduced;
    for (const internal::TextSubfield& s : internal::SubfieldsOf(title))
      if (s.code == '\0' || s.code == 'a' || s.code == 'n' || s.code == 'p')
        reduced += (s.code == '\0' ? std::string() : Mark(s.code)) + std::string(s.text);
    title = reduced;
    f.title_245 = reduced;
  }
  title = record_->RemoveNonfilingCharacters("B", title_tag, title_indicators, title, true);
  f.compared += Mark('t') + title;
  return true;
}

std::string MarcCorrClassUtf8::TagForExaminedField(const std::string& field_tag) const {
  if (dropped_main_entry_pass_) return "130";
  if (work_new_tag_.ends_with("50") && work_old_tag_.ends_with("50") && field_tag == "655" &&
      treat_form_genre_as_topical_)
    return field_tag;
  if (!internal::Contains(work_new_tag_, "X")) return work_new_tag_;
  std::string tag = field_tag;
  for (std::size_t i = 0; i < work_new_tag_.size() && i < 3; ++i)
    if (work_new_tag_[i] != 'X') internal::SetCharAt(tag, i, work_new_tag_[i]);
  return tag;
}

bool MarcCorrClassUtf8::MatchOldHeading(ExaminedField& f) {
  // The leading subfields fold into a form, compared with the old
  // heading's at each subfield boundary.
  f.rest = f.compared.substr(2);
  f.old_form = prep_.prepared_old_text;
  bool first = true;
  for (;;) {
    std::string text;
    TakeNextSubfield(f.rest, text, f.next_code);
    if (first && f.nonfiling > 0) {
      std::string indicators = "1" + std::to_string(f.nonfiling);
      text = record_->RemoveNonfilingCharacters("B", "245", indicators, text, true);
    } else {
      record_->RemoveNonfilingZone(text);
    }
    first = false;
    text = Trimmed(text);
    const std::string normal = text == "*" ? text : Trimmed(record_->NormString(text, true, "V"));
    const char c = CharAt(f.code, 0);
    f.piece = FormPiece(c, normal, f.form, f.tag, f.rest, f.next_code);
    f.form = Trimmed(f.form + f.piece);
    if (FormComesToOldForm(f.form, f.old_form, f.piece)) {
      // Only the whole geographic subdivision: a $z that goes on is no match.
      return !(change_only_whole_geographic_ && c == 'z' && f.next_code == "z");
    }
    if (f.rest.empty() || !FormCanStillMatch(f.form, f.old_form)) return false;
    f.code = f.next_code;
  }
}

bool MarcCorrClassUtf8::FormComesToOldForm(const std::string& form, std::string& old_form,
                                           const std::string& piece) const {
  // A "*" of the old form takes the text that stands where it stands.
  const std::string piece_text = piece.size() >= 2 && piece[0] == kDelimiter ? piece.substr(2) : Trimmed(piece);
  while (form.size() != old_form.size()) {
    const std::size_t p = FirstDifference(form, old_form);
    if (p == 0 || old_form[p - 1] != '*') break;
    old_form = old_form.substr(0, p - 1) + piece_text + old_form.substr(p);
    // A text that is itself "*" would be put in for ever.
    if (internal::Contains(piece_text, "*")) break;
  }
  if (form.size() != old_form.size()) return false;
  if (form == old_form) return true;
  bool matched = false;
  if (internal::Contains(old_form, "*")) {
    const std::size_t n = form.rfind(kDelimiter);
    if (n != std::string::npos && CharAt(old_form, n + 2) == '*' && CharAt(old_form, n + 1) == CharAt(form, n + 1)) {
      std::string starred = form.substr(0, n + 2) + "*";
      matched = starred == old_form;
    }
  }
  if (!matched && overlook_vx_)
    for (const std::string& variant : prep_.vx_variants) matched = matched || form == variant;
  return matched;
}

bool MarcCorrClassUtf8::FormCanStillMatch(const std::string& form, const std::string& old_form) const {
  // The form only grows: once it is no beginning of the old form (nor of a
  // variant of it), no later subfield can complete a match. Without a "*"
  // to fill in, the rest of the field need not be folded.
  if (internal::Contains(old_form, "*") || old_form.starts_with(form)) return true;
  if (overlook_vx_)
    for (const std::string& variant : prep_.vx_variants)
      if (variant.starts_with(form)) return true;
  return false;
}

void MarcCorrClassUtf8::DeleteMatchedField(const ExaminedField& f) {
  const std::vector<int> order = FieldsInOrderNow();
  record_->FldPointer(f.saved);
  DeleteWithPartner();
  AddLogMessage(f.field_tag, f.found_indicators, f.linkage + f.logged_old, "...", "...", "  <entire field removed>");
  if (f.tag.starts_with("1")) {
    // Without its name main entry the 245 files under its title.
    bool after = false;
    for (const int other : order) {
      if (other == f.saved) {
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
  record_->FldPointer(f.saved);
}

std::string MarcCorrClassUtf8::NewHeadingForMatchedField(ExaminedField& f) {
  record_->FldPointer(f.saved);
  if (record_->SfdFindFirst("6")) linked_880_needs_review_ = true;
  std::string new_heading = prep_.prepared_new_field;
  FillNewHeadingPattern(new_heading, prep_.new_subfield_pattern);

  // A geographic subdivision after the heading goes into the new heading
  // after its last $z.
  const std::size_t form_last = f.form.rfind(kDelimiter);
  if (f.next_code != "z" || form_last == std::string::npos || CharAt(f.form, form_last + 1) != 'z' ||
      !ContainsMark(new_heading, 'z'))
    return new_heading;
  const std::size_t new_last = new_heading.rfind(kDelimiter);
  if (CharAt(new_heading, new_last + 1) == 'z') return new_heading;
  const std::size_t d = f.rest.find(kDelimiter);
  std::string place = f.rest.substr(0, d);
  if (d == std::string::npos) {
    f.rest.clear();
    f.next_code = " ";
  } else {
    f.next_code = std::string(1, CharAt(f.rest, d + 1));
    f.rest = f.rest.substr(std::min(f.rest.size(), d + 2));
  }
  if (place.size() >= 3 && place.back() == '.') {
    const auto before = static_cast<unsigned char>(place[place.size() - 3]);
    if (common::IsAsciiDigit(before) || common::IsAsciiLower(before)) place.pop_back();
  }
  const std::size_t last_z = new_heading.rfind(Mark('z'));
  const std::size_t after_z = new_heading.find(kDelimiter, last_z + 2);
  new_heading.insert(after_z == std::string::npos ? new_heading.size() : after_z, Mark('z') + place);
  return new_heading;
}

bool MarcCorrClassUtf8::TraceSeriesStatement(ExaminedField& f) {
  const auto keep_tag = [&] {
    if (internal::LastTwo(f.tag) == internal::LastTwo(f.field_tag) ||
        (f.field_tag.ends_with("40") && f.tag.ends_with("30")))
      f.tag = f.field_tag;
  };
  if (move_terminal_n_or_p_to_v_) {
    if (f.next_code == "n" || f.next_code == "p") f.rest = MergeNumberingIntoV(f.next_code, f.rest);
    if (prep_.same_comparison_form) {
      keep_tag();
      return false;
    }
  }
  if (romanization_change_) {
    keep_tag();
    return false;
  }
  // Traced now: the statement stays as a 490 and the new heading is added
  // as a field of its own (without a partner). A linked 880 goes on naming
  // the statement as a 490.
  record_->FldPointer(f.saved);
  if (!vernacular_data_) {
    SetPartnerIndicatorsAsGiven("1 ");
    RetagPartnerLink("490");
  }
  record_->FldChange(vernacular_data_ ? "880" : "490", "1 ", UntracedSeriesText(*record_, f.found_text));
  f.saved = record_->FldPointer();
  if (vernacular_data_ && record_->SfdFindFirst("6")) {
    const std::string six = record_->SfdText();
    record_->SfdText("490" + six.substr(std::min<std::size_t>(3, six.size())));
    f.saved = record_->FldPointer();
  }
  return true;
}

void MarcCorrClassUtf8::RemoveSingleGeographicSubdivision(const std::string& tag, std::string& text) const {
  const std::size_t z = text.find(Mark('z'));
  if (z == std::string::npos || text.find(Mark('z'), z + 2) != std::string::npos) return;
  const std::size_t after = text.find(kDelimiter, z + 2);
  if (after == std::string::npos || after == internal::TrailingCodeRunStart(text)) {
    // The $z ends the heading: the closing stop it carried goes to what
    // now ends it, before any identifiers after it.
    text.erase(z, after == std::string::npos ? std::string::npos : after - z);
    if (!tag.starts_with("4")) text = AddTerminalFullStop(text);
  } else {
    text.erase(z, after - z);
  }
}

void MarcCorrClassUtf8::RewriteMatchedField(ExaminedField& f, std::string new_text, const std::string& title_part) {
  // A 430 is only ever computed for a record's own 440, which keeps its
  // tag (and the log says so).
  const std::string written_tag = f.tag == "430" ? "440" : f.tag;
  record_->FldPointer(f.saved);
  if (!vernacular_data_) {
    RetagPartnerLink(written_tag);
    record_->FldTag(written_tag);
    f.saved = record_->FldPointer();
  }
  SetPartnerIndicators(f.indicators);
  record_->FldInd(f.indicators);
  f.saved = record_->FldPointer();
  std::string new_title;
  if (f.tag.starts_with("1") && ContainsMark(new_text, 't')) {
    const std::size_t t = new_text.find(Mark('t'));
    new_title = Mark('a') + new_text.substr(t + 2);
    new_text.resize(t);
  }
  std::string old_text = record_->FldText();
  record_->FldText(new_text);
  f.saved = record_->FldPointer();
  if (record_->SfdFindFirst("6")) linked_880_needs_review_ = true;
  if (record_->FldTag().starts_with("6") && record_->FldInd2() != "7" && record_->SfdFindFirst("2")) {
    record_->SfdDelete(true);
    new_text = record_->FldText();
  }
  CopyCodedSubfieldsToPartner(old_text);
  if (f.control_number) GiveControlNumberToPartner();
  record_->FldPointer(f.saved);
  f.saved = record_->FldPointer();

  if (!new_title.empty() && record_->FldFindFirst("245")) FileNewUniformTitle(new_title);
  CleanUpAfterFieldChange(f.saved, -1, f.tag, f.indicators, new_text);
  record_->FldPointer(f.saved);
  // The field as it stands now, with the linkage it kept.
  std::string logged_new = new_text;
  if (record_->FldDeleted()) {
    logged_new = kDuplicateMarker;
  } else {
    const std::string now = record_->FldText();
    logged_new.insert(0, now.substr(0, std::min(now.find(Mark('a')), now.size())));
    if (f.name_title && !title_part.empty()) logged_new += Mark('t') + title_part;
  }
  AddLogMessage(f.field_tag, f.found_indicators, f.linkage + f.logged_old, written_tag, f.indicators, logged_new);
}

void MarcCorrClassUtf8::FileNewUniformTitle(const std::string& new_title) {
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
    DeleteWithPartner();
  }
}

void MarcCorrClassUtf8::AddFurtherHeadings(const ExaminedField& f, const FieldChange& as_matched,
                                           const std::string& tag_before_change, bool delete_240, int& result) {
  std::string indicators = f.indicators;
  for (const MultipleExtensionEntry& entry : prep_.multiple_extensions) {
    std::string tag = tag_before_change.substr(0, 1) + std::string(internal::LastTwo(entry.Tag));
    if (tag.starts_with("1")) tag = "7" + tag.substr(1);
    for (FloatingSubfield& floating : floating_subfields_) floating.Used = false;
    std::string pattern;
    std::string text = entry.Field;
    PrepareIndicatorPattern("B", tag, pattern, entry.Indicators, text);
    for (std::size_t i = 0; i < 2; ++i)
      if (CharAt(pattern, i, 'X') != 'X') internal::SetCharAt(indicators, i, pattern[i]);
    FillNewHeadingPattern(text, entry.Pattern);
    FieldChange extension = as_matched;
    extension.field_position = f.saved;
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
  record_->FldPointer(f.saved);
  if (delete_240 && record_->FldFindFirst("240")) {
    // As every deletion: its 880 partner goes too.
    DeleteWithPartner();
  }
  record_->FldPointer(f.saved);
}

}  // namespace quillmend::correction
