// Construction of the correction engine, the properties of the heading
// definition (old and new tag, indicators and text, character set, the
// authority record's codes) and Reset.
#include "correction/marc_corr_class_utf8.h"

#include <algorithm>

#include "correction/corr_internal.h"

namespace quillmend::correction {

using internal::kDelimiter;
using internal::RaiseInvalid;
using internal::Trimmed;

namespace internal {

// The search resumes at the same offset after each erase, because the next subfield has moved
// there; repeats that stand side by side are thus both caught. With $ as the delimiter and code 0,
// "$aX$012$034$bY" gives "$aX$bY". A text without the code comes back as it was.
std::string WithoutSubfields(std::string_view text, char code) {
  std::string out(text);
  const std::string mark = Mark(code);
  for (std::size_t at = out.find(mark); at != std::string::npos; at = out.find(mark, at)) {
    const std::size_t next = out.find(kDelimiter, at + 2);
    out.erase(at, next == std::string::npos ? std::string::npos : next - at);
  }
  return out;
}

// Walks back from the last delimiter while the code is a digit or w, and gives the offset where
// that closing run begins. "$aX$w1$02" gives 3; a text that does not end in such a subfield gives
// its own length, so a caller can split there in either case.
std::size_t TrailingCodeRunStart(std::string_view text) {
  std::size_t start = text.size();
  for (std::size_t at = text.rfind(kDelimiter); at != std::string_view::npos; at = text.rfind(kDelimiter, at - 1)) {
    const auto code = static_cast<unsigned char>(CharAt(text, at + 1));
    if (!common::IsAsciiDigit(code) && code != 'w') break;
    start = at;
    // Stepping on from offset 0 would wrap at - 1 round to the largest value, and the search would
    // start again from the end without stopping.
    if (at == 0) break;
  }
  return start;
}

// When there is no $2, at stays npos, which is what a caller has to test. Otherwise at and end
// bound the whole subfield, delimiter included, so that it can be cut out of the text.
SourceSubfield FirstSourceSubfield(std::string_view text) {
  SourceSubfield source;
  source.at = text.find(Mark('2'));
  if (source.at == std::string_view::npos) return source;
  // For a last subfield the search gives npos, which the minimum turns into the end of the text.
  source.end = std::min(text.find(kDelimiter, source.at + 2), text.size());
  source.code = Trimmed(text.substr(source.at + 2, source.end - source.at - 2));
  // Blanks are trimmed first, so that a full stop followed by blanks is still found at the end;
  // one stop goes, as in "fast." to "fast".
  if (source.code.ends_with('.')) source.code.pop_back();
  return source;
}

// The pieces are views into the text, so the text must outlive them. "X$aY$" gives code '\0' with
// "X", code 'a' with "Y", and code ' ' with an empty text for the bare delimiter.
std::vector<TextSubfield> SubfieldsOf(std::string_view text) {
  std::vector<TextSubfield> out;
  std::size_t at = text.find(kDelimiter);
  // Text ahead of the first delimiter is kept under the code '\0'. An empty text also gives one
  // such entry, with nothing in it.
  if (at != 0) out.push_back({'\0', text.substr(0, at)});
  while (at != std::string_view::npos) {
    const std::size_t next = text.find(kDelimiter, at + 1);
    const std::string_view piece = text.substr(at + 1, next == std::string_view::npos ? std::string_view::npos : next - at - 1);
    out.push_back({piece.empty() ? ' ' : piece[0], piece.empty() ? piece : piece.substr(1)});
    at = next;
  }
  return out;
}

// Skips the linked tag and its hyphen and stops at a slash or the first other non-digit:
// "880-01/r" gives 1. A $6 too short to hold a number gives 0, the same as "00".
int OccurrenceNumber(std::string_view six) {
  std::string_view number = six.size() > 4 ? six.substr(4) : std::string_view();
  number = common::Trim(number.substr(0, number.find('/')));
  int n = 0;
  for (const char c : number) {
    if (!common::IsAsciiDigit(static_cast<unsigned char>(c))) break;
    // More digits than an occurrence number has cannot link two fields.
    if (n > 99999) break;
    n = n * 10 + (c - '0');
  }
  return n;
}

// The last four characters, the full stop among them, are looked up in upper case, so the
// abbreviations must be held in upper case too. "Smith, Jr." is looked up as " JR."; when that is
// found the stop stays, otherwise just the one stop goes.
std::string WithoutFinalFullStop(std::string_view text, std::string_view abbreviations) {
  if (!text.ends_with('.')) return std::string(text);
  const std::string last_four = common::AsciiUpper(text.substr(text.size() - std::min<std::size_t>(4, text.size())));
  if (abbreviations.find(last_four) != std::string_view::npos) return std::string(text);
  return std::string(text.substr(0, text.size() - 1));
}

namespace {

// What an identifier's vocabulary is known by: a parenthesised prefix
// ("(DLC)", "(OCoLC)"), else the text up to the last "/" of a URI; "" for
// neither.
std::string_view VocabularyOf(std::string_view id) {
  id = common::Trim(id);
  if (id.starts_with('(')) {
    const std::size_t close = id.find(')');
    if (close != std::string_view::npos) return id.substr(0, close + 1);
  }
  // An opening parenthesis that is never closed also comes here and is judged by its slashes.
  const std::size_t slash = id.rfind('/');
  return slash == std::string_view::npos ? std::string_view() : id.substr(0, slash + 1);
}

// An identifier as it names its heading: without its vocabulary and blanks
// ("(DLC)n 87933518" and ".../names/n87933518" are one).
std::string IdentifierOf(std::string_view id) {
  // VocabularyOf trims its argument as well; without the same trim here, the length it gives would
  // be cut from the wrong place.
  id = common::Trim(id);
  id.remove_prefix(VocabularyOf(id).size());
  std::string out;
  for (const char c : id)
    if (c != ' ') out += c;
  return out;
}

// An identifier that is empty once its vocabulary is removed, such as a bare "(DLC)", matches
// nothing, not even another empty one.
bool NameOneIdentifier(std::string_view a, std::string_view b) {
  const std::string identifier = IdentifierOf(a);
  return !identifier.empty() && identifier == IdentifierOf(b);
}

}  // namespace

// Puts the number where the first $0 stood, or at the end when there is none.
// "$aX$0(DLC)n1$0(OCoLC)5$1u" given "(DLC)n2" becomes "$aX$0(DLC)n2$0(OCoLC)5": the $1 goes, and
// the $0 of another vocabulary stays.
std::string WithControlNumber(std::string_view text, std::string_view number) {
  const std::vector<TextSubfield> subfields = SubfieldsOf(text);
  const auto first_0 =
      std::find_if(subfields.begin(), subfields.end(), [](const TextSubfield& s) { return s.code == '0'; });
  // A heading revised in place keeps every identifier it has.
  if (first_0 != subfields.end() && NameOneIdentifier(first_0->text, number)) return std::string(text);
  const std::string_view given = VocabularyOf(number);
  std::string out;
  std::string_view replaced;
  bool placed = false;
  for (const TextSubfield& s : subfields) {
    if (s.code == '1') continue;
    if (s.code == '0') {
      if (!placed) {
        replaced = VocabularyOf(s.text);
        out += Mark('0') + std::string(number);
        placed = true;
        continue;
      }
      const std::string_view vocabulary = VocabularyOf(s.text);
      // A further $0 goes when it shares a vocabulary with the replaced identifier or with the new
      // one, so that neither vocabulary is left with an identifier of the old heading. One without
      // a vocabulary cannot be placed and is kept.
      if (!vocabulary.empty() && (vocabulary == replaced || vocabulary == given)) continue;
    }
    // A delimiter without a code stays as it stood.
    if (s.code != '\0') out += s.code == ' ' && s.text.empty() ? std::string(1, kDelimiter) : Mark(s.code);
    out += s.text;
  }
  if (!placed) out += Mark('0') + std::string(number);
  return out;
}

// This never returns. CharacterSet and AuthoritySubjectSystemCode count on that, having no other
// exit from their rejecting branches.
void RaiseInvalid(std::string text) { throw ComponentError(kInvalidPropertyValue, kCorrectionSource, std::move(text)); }

}  // namespace internal

namespace {

// 380 unless the tag is empty or three digits (as the record object judges
// digits), checked in that order.
void CheckTag(const marc::Utf8MarcRecordClass& record, std::string_view property, std::string_view tag) {
  // An empty tag is let through so that a caller can clear the property; ChangeThisRecord then
  // reports the tag as missing.
  if (tag.empty()) return;
  const std::string head = "Invalid value for " + std::string(property) + " property (" + std::string(tag) + "); ";
  if (tag.size() != 3) RaiseInvalid(head + "length not 3");
  for (const char c : tag) {
    int value = -99;
    if (!record.CharIsNumeric(std::string_view(&c, 1), value)) RaiseInvalid(head + "must be numeric");
  }
}

}  // namespace

MarcCorrClassUtf8::MarcCorrClassUtf8() : MarcCorrClassUtf8(std::make_unique<Context>()) {}

// The pointer is taken from the member, since the parameter has already been moved from. Members
// are initialised in the order of their declaration, so owned_context_ has to be declared before
// context_.
MarcCorrClassUtf8::MarcCorrClassUtf8(std::unique_ptr<Context> owned)
    : owned_context_(std::move(owned)), context_(owned_context_.get()) {
  Initialize();
}

// Only the address of the caller's context is kept, so the caller must keep it alive while the
// engine uses it.
MarcCorrClassUtf8::MarcCorrClassUtf8(Context& context) : context_(&context) { Initialize(); }

MarcCorrClassUtf8::~MarcCorrClassUtf8() = default;

void MarcCorrClassUtf8::Initialize() {
  // The record object shares the settings folder but never yields: the
  // application stops a run between records, and nothing may call into the
  // engine while a record is in hand.
  record_context_.settings_folder = context_->settings_folder;
  // The record object must exist before the setters below, as AuthorityDescCatCode normalises its
  // value through it.
  record_ = std::make_unique<marc::Utf8MarcRecordClass>(record_context_);
  AuthorityDescCatCode("c");
  series_code_ = "n";
  subject_code_ = "a";
  new_subject_code_.clear();
  // Stored without reaching the record object, which keeps its own sets
  // until the first CharacterSet let.
  character_set_ = "V";
  VuzoderMajorVersion(2000);
  LoadFirstOrderSubdivisions();
  record_->PreserveLeadingNumericSubfields(true);
  definition_changed_ = true;
}

// While the definition is marked as changed, these getters give back what was set; after that they
// give the prepared values, which are the ones the passes work with.
std::string MarcCorrClassUtf8::OldField() const { return definition_changed_ ? old_field_ : prep_.old_field; }
std::string MarcCorrClassUtf8::NewTag() const { return definition_changed_ ? new_tag_ : prep_.new_tag; }
std::string MarcCorrClassUtf8::NewField() const { return definition_changed_ ? new_field_ : prep_.new_field; }
std::string MarcCorrClassUtf8::OldGeographicSubdivision() const {
  return definition_changed_ ? old_geographic_ : prep_.old_geographic;
}
std::string MarcCorrClassUtf8::NewGeographicSubdivision() const {
  return definition_changed_ ? new_geographic_ : prep_.new_geographic;
}
std::string MarcCorrClassUtf8::GeographicSubdivisionsComeAfter() const {
  return definition_changed_ ? come_after_ : prep_.come_after;
}

// The check throws before anything is stored, so a refused tag leaves the earlier one in force.
// The flag, here and in the other setters, makes the next ChangeThisRecord prepare the definition
// again.
void MarcCorrClassUtf8::OldTag(std::string_view NewValue) {
  CheckTag(*record_, "OldTag", NewValue);
  old_tag_ = std::string(NewValue);
  definition_changed_ = true;
}

void MarcCorrClassUtf8::NewTag(std::string_view NewValue) {
  CheckTag(*record_, "NewTag", NewValue);
  new_tag_ = std::string(NewValue);
  definition_changed_ = true;
}

void MarcCorrClassUtf8::OldIndicators(std::string_view NewValue) {
  old_indicators_ = std::string(NewValue);
  definition_changed_ = true;
}

void MarcCorrClassUtf8::NewIndicators(std::string_view NewValue) {
  new_indicators_ = std::string(NewValue);
  definition_changed_ = true;
}

void MarcCorrClassUtf8::OldField(std::string_view NewValue) {
  // A value of blanks alone becomes empty here, and ChangeThisRecord then answers
  // kOldFieldMissing.
  old_field_ = Trimmed(NewValue);
  definition_changed_ = true;
}

void MarcCorrClassUtf8::NewField(std::string_view NewValue) {
  new_field_ = Trimmed(NewValue);
  // The title part is all that follows the first $t, later subfields included: "$aX$tY$pZ" gives
  // "Y$pZ".
  const std::size_t t = new_field_.find(internal::Mark('t'));
  if (t == std::string::npos) {
    // Without this, the title of an earlier heading would remain beside a new heading that has
    // none.
    new_title_part_.clear();
    new_title_part_form_.clear();
  } else {
    new_title_part_ = new_field_.substr(t + 2);
    new_title_part_form_ = Trimmed(record_->NormString(record_->RemoveDelimiters(new_title_part_, " "), true, "V"));
  }
  definition_changed_ = true;
}

void MarcCorrClassUtf8::CharacterSet(std::string_view NewValue) {
  const std::string form = Trimmed(record_->NormString(NewValue, true, "V"));
  std::string code;
  // Only the first character of the normalised value counts, and R is taken as V. A value that
  // normalises to nothing is refused like an unknown letter.
  switch (form.empty() ? '\0' : form[0]) {
    case 'O': code = "O"; break;
    case 'R':
    case 'V': code = "V"; break;
    case 'M': code = "M"; break;
    case 'U': code = "U"; break;
    default: RaiseInvalid("Invalid value for CharacterSet property (" + std::string(NewValue) + ")");
  }
  // This comparison must come before the new code is stored.
  const bool changed = code != character_set_;
  character_set_ = code;
  unicode_walk_ = code == "U";
  // The record object is told even when the code is unchanged, because Initialize stored "V"
  // without passing it on. It must also have the new set before the old heading's forms are
  // remade.
  record_->CharacterSetIn(code);
  record_->CharacterSetOut(code);
  if (changed && !old_field_.empty()) RemakeOldHeadingForms();
  definition_changed_ = true;
}

void MarcCorrClassUtf8::RemakeOldHeadingForms() {
  // The forms follow the encoding's normalisation; the next preparation
  // makes them again in any case.
  prep_.old_name_form = StandardFieldNormalization(prep_.old_name_part, false);
  prep_.old_title_form = StandardFieldNormalization(prep_.old_title_part, false);
}

void MarcCorrClassUtf8::AuthoritySubjectSystemCode(std::string_view NewValue) {
  // The first character is stored before any check, as callers of the
  // let have always found it after an error.
  subject_code_ = std::string(NewValue.substr(0, 1));
  const std::string head = "Invalid value (" + std::string(NewValue) + ") for AuthoritySubjectSystemCode property";
  // This must come before the first character is read, which an empty value does not have.
  if (NewValue.empty()) RaiseInvalid(head + " (no length)");
  const char c = NewValue[0];
  if (c == 'z') {
    // The source follows the z directly: "zfast" is stored as a $2 subfield with the text "fast".
    // A z with nothing but blanks after it leaves two characters and is refused, and the earlier
    // source stays.
    std::string source = std::string(1, kDelimiter) + "2" + std::string(common::RTrim(NewValue.substr(1)));
    if (source.size() <= 2) RaiseInvalid(head + " (bad length)");
    old_subject_source_ = std::move(source);
  } else if (c == '|') {
    subject_code_ = "a";
  } else if (std::string_view("abcdknrsv*").find(c) != std::string_view::npos) {
    // These codes carry no source, so one left from an earlier z must not linger.
    old_subject_source_.clear();
  } else {
    RaiseInvalid(head);
  }
  definition_changed_ = true;
}

void MarcCorrClassUtf8::AuthoritySeriesCode(std::string_view NewValue) {
  // The appended letter serves as the default: an empty value gives "n", while "A" becomes "an"
  // and is cut to "a". No value is refused.
  series_code_ = record_->SafeLCase(record_->NormString(NewValue, true, "V")).append("n").substr(0, 1);
  definition_changed_ = true;
}

void MarcCorrClassUtf8::AuthorityDescCatCode(std::string_view NewValue) {
  // Works as for the series code, with "c" as the default.
  desc_cat_code_ = record_->SafeLCase(record_->NormString(NewValue, true, "V")).append("c").substr(0, 1);
  definition_changed_ = true;
}

void MarcCorrClassUtf8::SubjectsOnly(bool NewValue) {
  subjects_only_ = NewValue;
  definition_changed_ = true;
}

void MarcCorrClassUtf8::RomanizationChange(bool NewValue) {
  romanization_change_ = NewValue;
  definition_changed_ = true;
}

void MarcCorrClassUtf8::OldGeographicSubdivision(std::string_view NewValue) {
  // Kept exactly as given, blanks included, unlike OldField, which trims.
  old_geographic_ = std::string(NewValue);
  definition_changed_ = true;
}

void MarcCorrClassUtf8::NewGeographicSubdivision(std::string_view NewValue) {
  new_geographic_ = std::string(NewValue);
  definition_changed_ = true;
}

void MarcCorrClassUtf8::GeographicSubdivisionsComeAfter(std::string_view NewValue) {
  come_after_ = std::string(NewValue);
  definition_changed_ = true;
}

// Brings the definition back to empty, so that ChangeThisRecord answers kNewTagMissing until new
// values are set. The character set is left as it is, both here and in the record object.
void MarcCorrClassUtf8::Reset() {
  change_only_651s_ = false;
  change_only_if_not_whole_geographic_ = false;
  change_only_whole_geographic_ = false;
  create_added_entry_ = false;
  geographic_can_follow_ = false;
  move_terminal_n_or_p_to_v_ = false;
  non_subjects_only_ = false;
  overlook_vx_ = false;
  preserve_vx_ = false;
  romanization_change_ = false;
  subdivisions_can_float_ = false;
  subjects_only_ = false;
  treat_form_genre_as_topical_ = false;

  AuthorityDescCatCode("c");
  AuthoritySeriesCode("n");
  come_after_.clear();
  heading_control_number_.clear();
  new_caption_.clear();
  // Going through the setter also empties the title part and its comparison form, which clearing
  // the text alone would leave behind.
  NewField("");
  new_indicators_.clear();
  new_geographic_.clear();
  new_tag_.clear();
  old_caption_.clear();
  old_indicators_.clear();
  old_geographic_.clear();
  old_field_.clear();
  old_tag_.clear();

  // The subject system codes end empty, not "a": the old heading's subject
  // indicator then fits any value until a code is set.
  subject_code_.clear();
  old_subject_source_.clear();
  new_subject_code_.clear();
  new_subject_source_.clear();
  // With action type 0, the new tag, indicators and field are all required before a record is
  // changed.
  action_type_ = 0;
  // Replacing the whole structure drops the modes and prepared texts of the last definition
  // together, so none can steer a later pass.
  prep_ = Prepared{};
  work_old_tag_.clear();
  work_new_tag_.clear();
  work_old_indicators_.clear();
  work_new_indicators_.clear();
  tags_to_examine_.clear();
  main_entry_text_.clear();
  linked_880_needs_review_ = false;
  dropped_main_entry_pass_ = false;
  record_is_bibliographic_ = true;
  isbd_punctuation_ = false;
  aacr_or_rda_record_ = false;
  floating_subfields_.clear();
  EmptyLog();
  multiple_extensions_.clear();
  // The prepared values are now blank, so the flag must be up for the next run to build them
  // again.
  definition_changed_ = true;
}

}  // namespace quillmend::correction
