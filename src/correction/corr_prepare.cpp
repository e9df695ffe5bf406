// The preparation of a changed definition: the modes that choose the
// passes, the subject indicators and sources, the old and new heading in a
// fixed form with their comparison forms and subfield patterns, the
// geographic values and the v/x variants; or the refusal of a definition
// whose old and new heading do not fit together (20, 21, 22).
//
// Every preparation starts from the values as set, so that preparing again
// (after a refusal, or after a let) gives the same result.
#include "correction/marc_corr_class_utf8.h"

#include "correction/corr_internal.h"

namespace quillmend::correction {

using internal::ContainsMark;
using internal::kDelimiter;
using internal::Mark;

namespace {

// The placeholder heading put before a heading that is nothing but a
// subfield pattern; the old heading's has a capital F, so that the two
// never compare equal.
constexpr std::string_view kNewPlaceholder = "aFr am mi sf ra mm is";
constexpr std::string_view kOldPlaceholder = "aFr am mi sF ra mm is";

// v/x codes beyond this many keep their coding in the variants: 2^n
// variants of a long heading would not end.
constexpr std::size_t kMostVXCodes = 10;

// The second indicator of a 6XX field for a subject code. "7" says the system is named in $2; "X"
// is no indicator at all but stands for an absent or unlisted code, and PrepareSubjectSystems
// tests for it.
std::string SubjectIndicatorOf(char code) {
  switch (code) {
    case 'a':
    case 'n': return "0";
    case 'b': return "1";
    case 'c': return "2";
    case 'd': return "3";
    case 'k': return "5";
    case 'v': return "6";
    case 'r':
    case 's':
    case 'z': return "7";
    default: return "X";
  }
}

// The $2 source the preparation sets for the codes that imply one.
std::string SourceOf(char code, const std::string& source) {
  // These two codes override whatever source was set. The result includes the $2 mark, unlike the
  // bare names from GenreSourceOfCode.
  if (code == 'r') return Mark('2') + "aat";
  if (code == 's') return Mark('2') + "sears";
  return source;
}

std::string GenreSourceOfCode(char code) {
  switch (code) {
    case 'a': return "lcsh";
    case 'b': return "lcshac";
    case 'c': return "mesh";
    case 'd': return "nal";
    case 'k': return "cash";
    case 'v': return "rvm";
    default: return "";
  }
}

bool HasSubdivision(std::string_view text) {
  return ContainsMark(text, 'v') || ContainsMark(text, 'x') || ContainsMark(text, 'y') || ContainsMark(text, 'z');
}

bool BeginsWithSubdivision(std::string_view text) {
  // The length test guards the reading of the code: a lone delimiter is no subdivision.
  return text.size() >= 2 && text[0] == kDelimiter && std::string_view("vxyz").find(text[1]) != std::string_view::npos;
}

// `text` split at its first $t into what stands before and after it.
void SplitAtTitle(std::string_view text, std::string& name, std::string& title) {
  // The title comes back without its $t mark: "$aTwain$tLetters" gives "$aTwain" and "Letters".
  // Without a $t the whole text is the name.
  const std::size_t t = text.find(Mark('t'));
  name = std::string(text.substr(0, t));
  title = t == std::string_view::npos ? std::string() : std::string(text.substr(t + 2));
}

}  // namespace

// Fills `prep_` from the values as set and returns 0, or the number of the refusal. The steps
// build on one another: the texts are taken first, then both headings are put in form, and only
// then can they be compared and checked for fit.
int MarcCorrClassUtf8::PrepareDefinition() {
  // Starting from an empty result keeps flags and lists of an earlier or refused preparation from
  // leaking into this one.
  prep_ = Prepared{};
  Prepared& p = prep_;
  p.new_tag = new_tag_;
  p.create_added_entry = create_added_entry_;
  std::string old_caption;
  std::string new_caption;
  TakeDefinitionTexts(old_caption, new_caption);
  // Set before the steps below, which may switch subject mode on but do not switch it off.
  p.subject_mode = subjects_only_;
  p.series_mode = series_code_ != "n" && series_code_ != "|";

  const bool no_new_heading = action_type_ == 1 || action_type_ == 2;
  if (no_new_heading) {
    p.new_tag.clear();
    p.new_field.clear();
  }
  PrepareSubjectSystems();
  ParseCaptionPattern(p.old_caption_pattern, old_caption);
  ParseCaptionPattern(p.new_caption_pattern, new_caption);
  if (!no_new_heading) PrepareIndicatorPattern("A", new_tag_, p.prepared_new_indicators, new_indicators_, p.new_field);
  PrepareNewHeading();
  PrepareOldHeading();
  // Two empty forms do not count as the same heading.
  p.same_comparison_form = !p.prepared_old_text.empty() && p.prepared_old_text == p.new_comparison_form;
  p.corporate_to_meeting = old_tag_.ends_with("10") && p.new_tag.ends_with("11");
  p.meeting_to_corporate = old_tag_.ends_with("11") && p.new_tag.ends_with("10");
  // Has to follow both headings: it reads the old one's subfield pattern and the new one's
  // comparison form.
  if (const int refused = PrepareDescriptiveUse(); refused != 0) return refused;

  // Heading against subdivision string.
  const bool s = p.subdivision_only_mode;
  const bool n = p.new_heading_is_subdivision;
  // For action type 0 the two have to be of one kind: "$xFood" to "$aFood" is refused. For action
  // type 3 a subdivision string needs a new heading that is not one. A full heading with a
  // subdivision string as the new one is refused whatever the action.
  if ((!s && n) || (s && action_type_ == 0 && !n) || (s && action_type_ == 3 && n)) return kHeadingKindsDoNotFit;

  // The geographic subdivisions count only as a pair.
  if (!p.old_geographic.empty() && p.new_geographic.empty()) p.old_geographic.clear();
  // After these two lines either both values are filled or both are empty, so testing the old one
  // is enough below.
  if (!p.new_geographic.empty() && p.old_geographic.empty()) p.new_geographic.clear();
  if (!p.old_geographic.empty()) {
    p.geographic_z_pair = ContainsMark(p.old_geographic, 'z') && ContainsMark(p.new_geographic, 'z');
    if (!old_tag_.ends_with("51")) return kGeographicPairNeedsX51;
    p.geographic_subdivision_pass = true;
  }
  p.prepared_old_geographic_subdivision = StandardFieldNormalization(p.old_geographic, false);

  BuildVXVariants(p.prepared_old_text);
  PrepareSubjectFormOfNewHeading();
  // An added entry is kept only when the old heading has a title and the new one has none, as from
  // "$aTwain$tLetters" to "$aTwain".
  if (p.create_added_entry && (ContainsMark(p.new_field, 't') || !ContainsMark(p.old_field, 't')))
    p.create_added_entry = false;

  // Reached only on success, so a refused definition still counts as changed.
  definition_changed_ = false;
  return 0;
}

std::string MarcCorrClassUtf8::HeldForm(std::string_view text) {
  // A UTF-8 record is held decomposed: a precomposed definition would
  // match through the comparison forms but be written, and set beside the
  // record's own text (an 880 partner), as other bytes.
  if (character_set_ != "U" || !record_->DecomposesUtf8Loads()) return std::string(text);
  bool changed = false;
  // Whether anything was decomposed does not matter here, so the flag is not looked at.
  return record_->DecomposeUnicodeCharactersInString(text, changed);
}

// Works on a copy, so the entry as set stays as it was. Besides the field, the literal texts
// inside its pattern are converted.
MultipleExtensionEntry MarcCorrClassUtf8::HeldForm(const MultipleExtensionEntry& entry) {
  MultipleExtensionEntry held = entry;
  held.Field = HeldForm(entry.Field);
  for (SubfieldPatternEntry& element : held.Pattern) element.Text = HeldForm(element.Text);
  return held;
}

// Copies the texts into `prep_`, where later steps cut and extend them freely while the members
// keep what the caller set.
void MarcCorrClassUtf8::TakeDefinitionTexts(std::string& old_caption, std::string& new_caption) {
  Prepared& p = prep_;
  p.old_field = HeldForm(old_field_);
  p.new_field = HeldForm(new_field_);
  p.new_title_part_as_set = HeldForm(new_title_part_);
  p.old_geographic = HeldForm(old_geographic_);
  p.new_geographic = HeldForm(new_geographic_);
  p.come_after = HeldForm(come_after_);
  old_caption = HeldForm(old_caption_);
  new_caption = HeldForm(new_caption_);
  for (const MultipleExtensionEntry& entry : multiple_extensions_) p.multiple_extensions.push_back(HeldForm(entry));
}

void MarcCorrClassUtf8::PrepareSubjectSystems() {
  Prepared& p = prep_;
  // An empty code becomes '\0', which the tables answer with "X" and an empty genre source.
  const char old_code = subject_code_.empty() ? '\0' : subject_code_[0];
  p.old_subject_indicator = SubjectIndicatorOf(old_code);
  p.old_subject_source = SourceOf(old_code, old_subject_source_);
  // The bare name without its $2 mark: "aat" for code r. A source holding the mark and nothing
  // else names none.
  if (p.old_subject_source.starts_with(Mark('2')) && p.old_subject_source.size() > 2)
    p.named_source = p.old_subject_source.substr(2);
  p.new_subject_source = new_subject_source_;
  p.old_genre_source = GenreSourceOfCode(old_code);
  // Without a new code the system stays as it is, so the old indicator serves for both and no
  // change of source is looked for.
  if (new_subject_code_.empty()) {
    p.new_subject_indicator = p.old_subject_indicator;
    return;
  }
  const char new_code = new_subject_code_[0];
  p.new_subject_indicator = SubjectIndicatorOf(new_code);
  p.new_subject_source = SourceOf(new_code, new_subject_source_);
  const std::string& o = p.old_subject_indicator;
  const std::string& so = p.old_subject_source;
  const std::string& sn = p.new_subject_source;
  if (o != "X" && o != "7" && p.new_subject_indicator != "7") {
    // In effect only for a new code the let did not know, stored as "a"
    // with the source "a".
    if (!sn.empty() && sn != o && so != "n") p.subject_mode = true;
  } else if (so != sn) {
    // From code r to code s, for instance, the indicator is "7" on both sides and only $2 tells
    // them apart, so the sources are compared.
    p.subject_source_change = true;
    p.subject_mode = true;
  }
}

void MarcCorrClassUtf8::PrepareNewHeading() {
  Prepared& p = prep_;
  // An empty new heading stays empty, with an empty comparison form, whereas an empty old heading
  // becomes a bare $a.
  if (p.new_field.empty()) return;
  // A plain "Dogs" becomes "$aDogs". Only a text that came with its own mark can be a subdivision
  // string.
  if (p.new_field[0] != kDelimiter) {
    p.new_field.insert(0, Mark('a'));
  } else {
    p.new_heading_is_subdivision = BeginsWithSubdivision(p.new_field);
  }
  p.prepared_new_field = p.new_field;
  if (p.new_field.find(Mark('*')) != std::string::npos) {
    // The placeholder gives a heading that is all pattern some text in front of the "$*", so the
    // part cut off below is not empty.
    if (p.new_field.starts_with(Mark('*'))) p.new_field.insert(0, std::string(1, kDelimiter) + std::string(kNewPlaceholder));
    const std::size_t pattern = p.new_field.find(Mark('*'));
    p.prepared_new_field = p.new_field.substr(0, pattern);
    // The pattern is passed with its "$*", which ParseSubfieldPattern skips itself.
    ParseSubfieldPattern(std::string_view(p.new_field).substr(pattern), p.new_subfield_pattern);
  }
  p.new_comparison_form = StandardFieldNormalization(p.prepared_new_field, false);
  p.new_comparison_length = static_cast<int>(p.new_comparison_form.size());
  SplitAtTitle(p.new_field, p.new_name_part, p.new_title_part);
}

// Brings the old heading to the text that records are matched against. $w and $5 go before the
// comparison form is made, so they play no part in matching: "$aDogs$wnne$xFood$5DLC" is compared
// as "$aDogs$xFood".
void MarcCorrClassUtf8::PrepareOldHeading() {
  Prepared& p = prep_;
  p.old_heading_is_personal_name = old_tag_.ends_with("00");
  PrepareIndicatorPattern("A", old_tag_, p.prepared_old_indicators, old_indicators_, p.old_field);
  if (p.old_field.empty() || p.old_field[0] != kDelimiter) p.old_field.insert(0, Mark('a'));
  p.subdivision_only_mode = BeginsWithSubdivision(p.old_field);
  if (p.old_field.starts_with(Mark('*'))) p.old_field.insert(0, std::string(1, kDelimiter) + std::string(kOldPlaceholder));
  // Only the $w and its own text are taken out; what follows from the next delimiter on is joined
  // up again.
  if (const std::size_t w = p.old_field.find(Mark('w')); w != std::string::npos) {
    const std::size_t next = p.old_field.find(kDelimiter, w + 2);
    p.old_field = p.old_field.substr(0, w) + (next == std::string::npos ? std::string() : p.old_field.substr(next));
  }
  // Unlike $w, a $5 takes everything after it along.
  if (const std::size_t five = p.old_field.find(Mark('5')); five != std::string::npos) p.old_field.resize(five);
  if (const std::size_t pattern = p.old_field.find(Mark('*')); pattern != std::string::npos) {
    p.prepared_old_text = StandardFieldNormalization(std::string_view(p.old_field).substr(0, pattern), false);
    // Here the "$*" is stepped over by the caller, because ParseOldSubfieldPattern, unlike
    // ParseSubfieldPattern, does not drop it.
    ParseOldSubfieldPattern(std::string_view(p.old_field).substr(pattern + 2), p.old_subfield_pattern);
  } else {
    p.prepared_old_text = StandardFieldNormalization(p.old_field, false);
  }
  p.prepared_old_text_length = static_cast<int>(p.prepared_old_text.size());
  p.wildcard_position = star_subfield_number_;
  SplitAtTitle(p.old_field, p.old_name_part, p.old_title_part);
  p.old_name_form = StandardFieldNormalization(p.old_name_part, false);
  p.old_title_form = StandardFieldNormalization(p.old_title_part, false);
}

// Decides whether subject mode has to be on and whether a geographic subdivision has a place
// inside the new heading. Returns 0 or kComeAfterNotLeadingPart.
int MarcCorrClassUtf8::PrepareDescriptiveUse() {
  Prepared& p = prep_;
  if (desc_cat_code_ != "n") {
    if (old_tag_.ends_with("50") || HasSubdivision(p.old_field) || HasSubdivision(p.new_field)) p.subject_mode = true;
    return 0;
  }
  if (subject_code_ == "n" || subject_code_ == "|") return 0;
  p.subject_mode = true;
  // The place of a geographic subdivision matters only for an old heading with $x or $v that has
  // no $z yet and no subfield pattern.
  if ((!ContainsMark(p.old_field, 'x') && !ContainsMark(p.old_field, 'v')) || ContainsMark(p.old_field, 'z') ||
      !p.old_subfield_pattern.empty())
    return 0;
  p.geographic_after_mode = true;
  // Without a value the subdivision follows the whole new heading, which then passes the next test
  // without a split.
  if (p.come_after.empty()) p.come_after = p.new_field;
  if (StandardFieldNormalization(p.come_after, false) != p.new_comparison_form) {
    if (!p.new_field.starts_with(p.come_after)) return kComeAfterNotLeadingPart;
    p.come_after_remainder = p.new_field.substr(p.come_after.size());
    // The cut has to fall between subfields. For "$aDogs$xFood$vGuides", "$aDogs$xFood" leaves
    // "$vGuides" and is accepted; "$aDogs$xFo" would leave "od$vGuides" and is refused.
    if (p.come_after_remainder.empty() || p.come_after_remainder[0] != kDelimiter) return kComeAfterNotLeadingPart;
    p.come_after_splits_new_heading = true;
  }
  return 0;
}

// Makes a second form of an X00 new heading without the $l that follows its title, when the title
// part as set has subfields of its own.
void MarcCorrClassUtf8::PrepareSubjectFormOfNewHeading() {
  Prepared& p = prep_;
  if (p.new_title_part_as_set.empty() || !p.new_tag.ends_with("00") ||
      !internal::Contains(p.new_title_part_as_set, std::string(1, kDelimiter)))
    return;
  std::string text = p.new_field;
  for (std::size_t d = text.rfind(kDelimiter); d != std::string::npos; d = d == 0 ? std::string::npos : text.rfind(kDelimiter, d - 1)) {
    const char code = internal::CharAt(text, d + 1);
    // Walking back from the end, the title mark closes the search, so an $l before it is not
    // touched.
    if (code == 't') break;
    if (code == 'l') {
      const std::size_t next = text.find(kDelimiter, d + 1);
      text.erase(d, next == std::string::npos ? std::string::npos : next - d);
    }
  }
  // Left unset when nothing was removed. "$aHomer.$tIliad.$lEnglish" becomes "$aHomer.$tIliad",
  // the full stop now at the end being dropped too.
  if (text != p.new_field) {
    if (text.ends_with('.')) text.pop_back();
    p.subject_form_of_new_heading = std::move(text);
    p.subject_form_in_use = true;
  }
}

// Lists the form with every other assignment of v and x to its v/x subfields. Bit k of a mask
// stands for the k-th such code, set for v. "$aDogs$xFood$vGuides" is mask 2 itself, so masks 0, 1
// and 3 give the codings xx, vx and vv.
void MarcCorrClassUtf8::BuildVXVariants(std::string_view form) {
  std::vector<std::string>& variants = prep_.vx_variants;
  variants.clear();
  if (!overlook_vx_) return;
  std::vector<std::size_t> positions;
  unsigned start = 0;
  for (std::size_t i = 0; i + 1 < form.size() && positions.size() < kMostVXCodes; ++i) {
    if (form[i] != kDelimiter || (form[i + 1] != 'v' && form[i + 1] != 'x')) continue;
    if (form[i + 1] == 'v') start |= 1u << positions.size();
    positions.push_back(i + 1);
  }
  for (unsigned mask = 0; mask < (1u << positions.size()); ++mask) {
    // The heading's own coding is no variant; with no v/x codes at all this leaves the list empty.
    if (mask == start) continue;
    std::string variant(form);
    for (std::size_t k = 0; k < positions.size(); ++k) variant[positions[k]] = (mask >> k) & 1u ? 'v' : 'x';
    variants.push_back(std::move(variant));
  }
}

// True when `form` begins with the old heading, differences between v and x as subfield codes
// overlooked. It compares directly instead of using the variant list, so the limit on codes does
// not apply. An identical form is accepted as well, and so is a longer one.
bool MarcCorrClassUtf8::IsVXVariantOfOldHeading(std::string_view tag, std::string_view form) const {
  if (!overlook_vx_ || tag.empty() || tag[0] != '6') return false;
  const std::string& old_form = prep_.prepared_old_text;
  const auto vx = [](char c) { return c == 'v' || c == 'x'; };
  for (std::size_t i = 0; i < old_form.size(); ++i) {
    // Past the end of a shorter form this gives '\0', which is neither v nor x, so the form is
    // rejected.
    const char f = internal::CharAt(form, i, '\0');
    if (f == old_form[i]) continue;
    // The delimiter before it proves that the character is a code: a v against an x inside a word
    // is a real difference.
    if (i == 0 || old_form[i - 1] != kDelimiter || !vx(f) || !vx(old_form[i])) return false;
  }
  return true;
}

}  // namespace quillmend::correction
