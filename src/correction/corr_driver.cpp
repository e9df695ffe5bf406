// ChangeThisRecord: the checks of the definition, the reading of the
// record, the working tags and indicators of each pass, the choice and
// order of the passes (first, series 4XX, dropped main entry, extra X10,
// geographic subdivision), the tag-group table and the result codes.
#include "correction/marc_corr_class_utf8.h"

#include <exception>

#include "correction/corr_internal.h"

namespace quillmend::correction {

using internal::CharAt;
using internal::LastTwo;
using internal::SetCharAt;

namespace {

// One row of the tag-group table: the working old tags it is for, and the
// tags examined in an authority record and in a bibliographic one in
// subject mode, with NonSubjectsOnly, and otherwise. A row whose tags the
// form/genre switch widens names "650" and gets "650 655" with it.
struct TagGroupRow {
  std::string_view old_tags;
  std::string_view authority;
  std::string_view subject;
  std::string_view non_subjects;
  std::string_view otherwise;
};

constexpr std::string_view kSubjectTags = "600 610 611 630 650 651";

// Rows are tried from the top; "" stands for the working old tag itself.
// A genre/form heading outside subject mode (X55) examines 655, as the
// topical (X50) and geographic (X51) rows do for their tags.
constexpr TagGroupRow kTagGroups[] = {
    {"100 400 X00", "100 400 500", "600", "100 400 700 800", "100 400 600 700 800"},
    {"X10", "110 410 510", "610 611", "110 111 410 411 710 711 810 811",
     "110 111 410 411 610 611 710 711 810 811"},
    {"110 410", "110 410 510", "610", "110 410 710 810", "110 410 610 710 810"},
    {"111 411 X11", "111 411 511", "611", "111 411 711 811", "111 411 611 711 811"},
    {"130 430 X30", "130 430 530", "630", "130 440 730", "130 440 630 730"},
    {"150 450 X50", "150 450 550", "650", "650", "650"},
    {"151 451 X51", "151 451 551", "651", "651", "651"},
    {"455 X55", "155 455 555", "655", "655", "655"},
    {"440", "440", "440", "440", "440"},
    {"X80 X81 X82 X85 480 481 482 485", kSubjectTags, kSubjectTags, kSubjectTags, kSubjectTags},
    {"600 610 611 630", "", "", "", ""},
    {"650", "650", "650", "650", "650"},
    {"651 655", "", "", "", ""},
    {"680 681 682 685", kSubjectTags, kSubjectTags, kSubjectTags, kSubjectTags},
    {"800 810 811 830", "", "", "", ""},
};

}  // namespace

std::string MarcCorrClassUtf8::GetTagGroup(std::string_view work_old_tag, bool bibliographic) const {
  if (change_only_651s_) return "651";
  for (const TagGroupRow& row : kTagGroups) {
    if (!internal::ListHoldsTag(row.old_tags, work_old_tag)) continue;
    const std::string_view tags = !bibliographic       ? row.authority
                                  : prep_.subject_mode ? row.subject
                                  : non_subjects_only_ ? row.non_subjects
                                                       : row.otherwise;
    if (tags.empty()) return std::string(work_old_tag);
    if (tags == "650" && treat_form_genre_as_topical_) return "650 655";
    return std::string(tags);
  }
  return {};
}

int MarcCorrClassUtf8::ChangeThisRecord(std::string& sMarcRecord) {
  const int result = ApplyDefinition(sMarcRecord);
  // A refusal reports no change, not even one a pass made before it.
  if (result >= kRecordUnreadable) EmptyLog();
  return result;
}

// The passes still to come in one call of ChangeThisRecord, and the
// subdivision pass's call once it is chosen.
struct MarcCorrClassUtf8::PassPlan {
  bool series_pending = false;
  bool dropped_main_entry_pending = false;
  bool extra_x10_pending = false;
  bool geographic_pass_pending = false;
  bool dropped_main_entry_this_pass = false;
  bool subdivision_chosen = false;
  PassCall subdivision;
};

int MarcCorrClassUtf8::ApplyDefinition(std::string& record) {
  record_is_bibliographic_ = true;
  EmptyLog();
  linked_880_needs_review_ = false;

  if (const int missing = MissingDefinitionPart(); missing != 0) return missing;
  if (const int refused = ReadRecordToCorrect(record); refused != 0) return refused;
  if (definition_changed_) {
    const int prepared = PrepareDefinition();
    if (prepared >= kRecordUnreadable) return prepared;
  }

  // What this call's passes will be.
  PassPlan plan;
  plan.series_pending = prep_.series_mode;
  plan.dropped_main_entry_pending = prep_.create_added_entry;
  plan.geographic_pass_pending = prep_.geographic_subdivision_pass;
  plan.subdivision.kind = PassKind::kSubdivision;
  plan.subdivision_chosen = prep_.subdivision_only_mode;
  plan.subdivision.subdivision_string = prep_.prepared_old_text;
  plan.subdivision.replacement = prep_.new_field;
  plan.subdivision.can_follow = geographic_can_follow_;
  plan.extra_x10_pending = SetWorkingTagsAndIndicators();

  bool any_changed = false;
  for (;;) {
    const int result = RunPassesOfTagGroup(plan);
    if (result >= kRecordUnreadable) return result;
    if (result == kRecordChanged) any_changed = true;
    plan.dropped_main_entry_this_pass = false;
    if (prep_.subject_mode || change_only_651s_ || !PlanNextPass(plan)) break;
  }

  if (!any_changed || log_.empty()) return kRecordUnchanged;
  std::string changed = record_->MarcRecordOut();
  // A changed record the exchange format cannot hold is never handed back
  // as an empty text.
  if (changed.empty())
    throw ComponentError(kErrorRecordNotWritten, kCorrectionSource,
                         "The changed record cannot be written: " + record_->MarcRecordOutErrorText());
  record = std::move(changed);
  return linked_880_needs_review_ ? kRecordChangedReview880 : kRecordChanged;
}

int MarcCorrClassUtf8::MissingDefinitionPart() const {
  if (action_type_ == 0 || action_type_ == 3) {
    if (new_tag_.empty()) return kNewTagMissing;
    if (new_indicators_.empty()) return kNewIndicatorsMissing;
    if (new_field_.empty()) return kNewFieldMissing;
  }
  if (old_tag_.empty()) return kOldTagMissing;
  if (old_indicators_.empty()) return kOldIndicatorsMissing;
  if (old_field_.empty()) return kOldFieldMissing;
  return 0;
}

int MarcCorrClassUtf8::ReadRecordToCorrect(const std::string& record) {
  if (record.empty()) return kRecordUnreadable;
  try {
    record_->MarcRecordIn(record);
  } catch (const std::exception&) {
    // Whatever the record object raises while it reads the text: the
    // record cannot be corrected, and the caller reports it.
    return kRecordUnreadable;
  }
  // A text that is not a MARC record leaves the record object empty; it is
  // reported as such, whatever the record before it was.
  if (!record_->IsMarcErrorText().empty() || record_->FldCount() == 0) return kRecordUnreadable;

  if (record_->FldFindFirst("1")) main_entry_text_ = record_->FldText();
  const std::string& format = record_->MarcRecordFormat();
  if (format == "A") {
    record_is_bibliographic_ = false;
  } else if (format.size() != 1 || std::string_view("BDFMPSU").find(format[0]) == std::string_view::npos) {
    return kRecordFormatNotHandled;
  }
  return 0;
}

bool MarcCorrClassUtf8::SetWorkingTagsAndIndicators() {
  bool extra_x10_pending = false;
  work_old_tag_ = old_tag_;
  work_old_indicators_ = prep_.prepared_old_indicators;
  work_new_tag_ = prep_.new_tag;
  work_new_indicators_ = prep_.prepared_new_indicators;
  const bool subject = prep_.subject_mode || prep_.subject_source_change;
  if (subject) {
    work_old_tag_ = "6" + std::string(LastTwo(work_old_tag_));
    work_new_tag_ = "6" + std::string(LastTwo(work_new_tag_));
    work_new_indicators_ = std::string(1, CharAt(work_new_indicators_, 0)) + prep_.new_subject_indicator;
    work_old_indicators_ = std::string(1, CharAt(work_old_indicators_, 0)) + prep_.old_subject_indicator;
    if (CharAt(work_new_tag_, 1) == '3') SetCharAt(work_new_indicators_, 0, '0');
    if (CharAt(work_new_tag_, 1) == '5') SetCharAt(work_new_indicators_, 0, ' ');
  }
  if (CharAt(work_old_tag_, 1) == '5') work_old_tag_ = "6" + std::string(LastTwo(work_old_tag_));
  if (prep_.series_mode) {
    work_old_tag_ = "8" + std::string(LastTwo(work_old_tag_));
    work_new_tag_ = "8" + std::string(LastTwo(work_new_tag_));
    work_new_indicators_ = work_new_tag_ == "830" ? " 0" : std::string(1, CharAt(work_new_indicators_, 0)) + " ";
  } else if (LastTwo(work_new_tag_) == "51" && work_new_tag_.size() >= 2) {
    work_new_tag_ = "651";
    if (!prep_.subject_mode && !change_only_651s_) extra_x10_pending = true;
  } else if (!subject) {
    work_old_tag_ = "X" + std::string(LastTwo(work_old_tag_));
    work_new_tag_ = "X" + std::string(LastTwo(work_new_tag_));
    work_old_indicators_ = std::string(1, CharAt(work_old_indicators_, 0)) + "X";
    const char second = CharAt(work_old_tag_, 1);
    if (second != '0' && second != '1' && second != '2') work_old_indicators_ = "XX";
  }
  return extra_x10_pending;
}

int MarcCorrClassUtf8::RunPassesOfTagGroup(const PassPlan& plan) {
  tags_to_examine_ = GetTagGroup(work_old_tag_, record_is_bibliographic_);
  if (CharAt(work_old_tag_, 1) == '1' && work_new_tag_.ends_with("51")) tags_to_examine_ = "651";
  if (tags_to_examine_.empty()) return kNoTagsToExamine;
  if (prep_.series_mode) {
    if (plan.series_pending) {
      if (tags_to_examine_[0] != '8') tags_to_examine_ = "8" + tags_to_examine_.substr(1, 2);
    } else {
      if (tags_to_examine_[0] != '4') tags_to_examine_ = "4" + tags_to_examine_.substr(1, 2);
      const std::string_view head = std::string_view(tags_to_examine_).substr(0, 3);
      if (head == "440" || head == "430") tags_to_examine_ = "440";
    }
  }
  if (!record_is_bibliographic_) return kRecordUnchanged;

  PassCall call;
  call.tags_to_examine = tags_to_examine_;
  if (plan.subdivision_chosen) {
    call = plan.subdivision;
    call.tags_to_examine = tags_to_examine_;
  } else if (prep_.geographic_after_mode) {
    call.kind = PassKind::kHeadingGeographicAfter;
  } else {
    call.kind = PassKind::kHeading;
    call.dropped_main_entry_pass = plan.dropped_main_entry_this_pass;
  }
  int result = RunPass(call);
  if (call.kind == PassKind::kHeading && result < kRecordUnreadable && !prep_.old_geographic.empty()) {
    PassCall geographic;
    geographic.kind = PassKind::kSubdivision;
    geographic.tags_to_examine = tags_to_examine_;
    geographic.subdivision_string = prep_.prepared_old_geographic_subdivision;
    geographic.replacement = prep_.new_geographic;
    geographic.geographic_call = true;
    const int geographic_result = RunPass(geographic);
    if (geographic_result >= kRecordUnreadable) return geographic_result;
    if (result == kRecordUnchanged && geographic_result == kRecordChanged) result = kRecordChanged;
  }
  return result;
}

bool MarcCorrClassUtf8::PlanNextPass(PassPlan& plan) {
  const std::string old_last_two(LastTwo(old_tag_));
  if (plan.series_pending) {
    work_old_tag_ = old_last_two == "30" ? "440" : "4" + old_last_two;
    work_old_indicators_ = "XX";
    plan.series_pending = false;
  } else if (plan.dropped_main_entry_pending) {
    work_old_tag_ = "1" + old_last_two;
    work_old_indicators_ = "XX";
    plan.dropped_main_entry_pending = false;
    plan.dropped_main_entry_this_pass = true;
  } else if (plan.extra_x10_pending) {
    work_old_tag_ = "X10";
    work_old_indicators_ = "1X";
    work_new_tag_ = "X1X";
    work_new_indicators_ = "1X";
    plan.extra_x10_pending = false;
  } else if (plan.geographic_pass_pending) {
    work_old_indicators_ = "X" + prep_.old_subject_indicator;
    work_new_indicators_ = "X" + prep_.new_subject_indicator;
    plan.subdivision_chosen = true;
    plan.subdivision.subdivision_string = prep_.prepared_old_geographic_subdivision;
    plan.subdivision.replacement = prep_.new_geographic;
    plan.subdivision.can_follow = false;
    plan.subdivision.geographic_call = true;
    plan.geographic_pass_pending = false;
  } else {
    return false;
  }
  return true;
}

int MarcCorrClassUtf8::RunPass(const PassCall& call) {
  if (pass_recorder_) {
    PassCall seen = call;
    seen.work_old_tag = work_old_tag_;
    seen.work_old_indicators = work_old_indicators_;
    seen.work_new_tag = work_new_tag_;
    seen.work_new_indicators = work_new_indicators_;
    return pass_recorder_(seen);
  }
  switch (call.kind) {
    case PassKind::kHeading: {
      dropped_main_entry_pass_ = call.dropped_main_entry_pass;
      const int result = HeadingPass();
      dropped_main_entry_pass_ = false;
      return result;
    }
    case PassKind::kHeadingGeographicAfter:
      return HeadingPassGeographicAfter();
    case PassKind::kSubdivision:
      return SubdivisionPass(call.subdivision_string, call.replacement, call.can_follow, call.geographic_call);
  }
  return kRecordUnchanged;
}

}  // namespace quillmend::correction
