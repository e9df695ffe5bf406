// The field cursor: setting the current field, moves along field order with
// the pending Top and Bottom positions, finds by tag list and text prefix,
// look-ahead tests and the tag-list matcher.
#include "marc/utf8_marc_record.h"

#include "marc/record/record_internal.h"

namespace quillmend::marc {

using internal::FieldEntry;

// FldPointer (set) is inline, in the header.

void Utf8MarcRecordClass::EnsureActivePattern() {
  if (!active_pattern_stale_) return;
  active_pattern_stale_ = false;
  if (const FieldEntry* f = internal::FieldAt(fields_, fld_pointer_)) SelectSfdOrderPattern(f->tag);
}

int Utf8MarcRecordClass::FldNextIndex() const {
  if (fld_pointer_ < 0 || fld_pointer_ >= static_cast<int>(fields_.size())) return -1;
  return fields_[static_cast<size_t>(fld_pointer_)].next;
}

int Utf8MarcRecordClass::FldPrevIndex() const {
  if (fld_pointer_ < 0 || fld_pointer_ >= static_cast<int>(fields_.size())) return -1;
  return fields_[static_cast<size_t>(fld_pointer_)].prev;
}

bool Utf8MarcRecordClass::FldMoveFirst(bool bSkipDeletedFields) {
  FldPointer(head_);
  fld_top_pending_ = fld_bottom_pending_ = sfd_top_pending_ = sfd_bottom_pending_ = false;
  if (bSkipDeletedFields) {
    while (fld_pointer_ >= 0 && fields_[static_cast<size_t>(fld_pointer_)].deleted) {
      context_->Yield();
      FldMoveNext(false);
    }
  }
  return fld_was_found_;
}

bool Utf8MarcRecordClass::FldMoveLast(bool bSkipDeletedFields) {
  FldPointer(tail_);
  fld_top_pending_ = fld_bottom_pending_ = sfd_top_pending_ = sfd_bottom_pending_ = false;
  if (bSkipDeletedFields) {
    while (fld_pointer_ >= 0 && fields_[static_cast<size_t>(fld_pointer_)].deleted) {
      context_->Yield();
      FldMovePrev(false);
    }
  }
  return fld_was_found_;
}

bool Utf8MarcRecordClass::FldMoveNext(bool bSkipDeletedFields) {
  return FldMoveAlong(true, bSkipDeletedFields);
}

bool Utf8MarcRecordClass::FldMovePrev(bool bSkipDeletedFields) {
  return FldMoveAlong(false, bSkipDeletedFields);
}

bool Utf8MarcRecordClass::FldMoveAlong(bool forward, bool skip_deleted) {
  const auto neighbour = [&] { return forward ? FldNextIndex() : FldPrevIndex(); };
  const bool from_end = forward ? fld_top_pending_ : fld_bottom_pending_;
  FldPointer(from_end ? (forward ? head_ : tail_) : neighbour());
  fld_top_pending_ = fld_bottom_pending_ = sfd_top_pending_ = sfd_bottom_pending_ = false;
  if (skip_deleted) {
    while (fld_pointer_ >= 0 && fields_[static_cast<size_t>(fld_pointer_)].deleted) {
      context_->Yield();
      FldPointer(neighbour());
    }
  }
  return fld_was_found_;
}

bool Utf8MarcRecordClass::FldMoveTop() {
  const bool found = FldMoveFirst(true);
  fld_top_pending_ = found;
  fld_bottom_pending_ = sfd_top_pending_ = sfd_bottom_pending_ = false;
  return found;
}

bool Utf8MarcRecordClass::FldMoveBottom() {
  const bool found = FldMoveLast(true);
  fld_bottom_pending_ = found;
  fld_top_pending_ = sfd_top_pending_ = sfd_bottom_pending_ = false;
  return found;
}

bool Utf8MarcRecordClass::TagCompare(std::string_view sTagWantedOrListOfTags,
                                     std::string_view sComparisonTag, int) const {
  std::string_view list = sTagWantedOrListOfTags;
  while (!list.empty()) {
    const size_t blank = list.find(' ');
    const std::string_view word = blank == std::string_view::npos ? list : list.substr(0, blank);
    list = blank == std::string_view::npos ? std::string_view() : internal::TrimView(list.substr(blank + 1));
    if (word.empty()) continue;
    bool agrees = true;
    for (size_t i = 0; i < word.size() && agrees; ++i) {
      const char w = word[i];
      const bool has_other = i < sComparisonTag.size();
      const char c = has_other ? sComparisonTag[i] : '\0';
      agrees = w == 'X' || (has_other && (c == 'X' || c == w));
    }
    if (agrees) return true;
  }
  return false;
}

bool Utf8MarcRecordClass::FldFindWalk(bool forward, bool text_test) {
  // The cursor stands on the first candidate of the walk.
  while (fld_was_found_) {
    const FieldEntry& f = fields_[static_cast<size_t>(fld_pointer_)];
    if (!f.deleted && TagCompare(find_tag_list_, f.tag)) {
      if (!text_test) return true;
      const std::string norm = FldNorm();
      if (std::string_view(norm).starts_with(find_field_prefix_)) return true;
    }
    if (forward) {
      FldMoveNext(true);
    } else {
      FldMovePrev(true);
    }
  }
  FldPointer(-1);
  return false;
}

namespace {

std::string TagListOf(const Utf8MarcRecordClass& record, std::string_view tags) {
  return internal::AsciiUpper(record.RemoveRepeatedCharacters(tags, " "));
}

}  // namespace

bool Utf8MarcRecordClass::FldFindFirst(std::string_view sTagToFind,
                                       std::string_view sNormalizedFieldText) {
  context_->Yield();
  fld_top_pending_ = fld_bottom_pending_ = sfd_top_pending_ = sfd_bottom_pending_ = false;
  if (!sTagToFind.empty()) find_tag_list_ = TagListOf(*this, sTagToFind);
  find_field_prefix_ = NormString(sNormalizedFieldText, true, "V");
  if (find_tag_list_.empty()) {
    FldPointer(-1);
    return false;
  }
  FldMoveFirst(true);
  return FldFindWalk(true, !find_field_prefix_.empty());
}

bool Utf8MarcRecordClass::FldFindNext(std::string_view sTagToFind,
                                      std::string_view sNormalizedFieldText) {
  const bool top = fld_top_pending_;
  fld_top_pending_ = fld_bottom_pending_ = sfd_top_pending_ = sfd_bottom_pending_ = false;
  if (!sTagToFind.empty()) find_tag_list_ = TagListOf(*this, sTagToFind);
  if (!sNormalizedFieldText.empty()) find_field_prefix_ = NormString(sNormalizedFieldText, true, "V");
  if (find_tag_list_.empty() || !fld_was_found_) return false;
  fld_top_pending_ = top;
  FldMoveNext(true);
  return FldFindWalk(true, !find_field_prefix_.empty());
}

bool Utf8MarcRecordClass::FldFindPrev(std::string_view sTagToFind,
                                      std::string_view sNormalizedFieldText) {
  const bool bottom = fld_bottom_pending_;
  fld_top_pending_ = fld_bottom_pending_ = sfd_top_pending_ = sfd_bottom_pending_ = false;
  if (!sTagToFind.empty()) find_tag_list_ = TagListOf(*this, sTagToFind);
  if (!sNormalizedFieldText.empty()) find_field_prefix_ = NormString(sNormalizedFieldText, true, "V");
  if (find_tag_list_.empty() || !fld_was_found_) return false;
  fld_bottom_pending_ = bottom;
  FldMovePrev(true);
  return FldFindWalk(false, !find_field_prefix_.empty());
}

bool Utf8MarcRecordClass::FldFindLast(std::string_view sTagToFind,
                                      std::string_view sNormalizedFieldText) {
  fld_top_pending_ = fld_bottom_pending_ = sfd_top_pending_ = sfd_bottom_pending_ = false;
  if (!sTagToFind.empty()) find_tag_list_ = TagListOf(*this, sTagToFind);
  const bool text_given = !sNormalizedFieldText.empty();
  if (text_given) find_field_prefix_ = NormString(sNormalizedFieldText, true, "V");
  if (find_tag_list_.empty()) {
    FldPointer(-1);
    return false;
  }
  FldMoveLast(true);
  return FldFindWalk(false, text_given && !find_field_prefix_.empty());
}

// The result is what the find answered.
bool Utf8MarcRecordClass::FldTestBy(FindMember find, std::string_view tags) {
  const int saved = fld_pointer_;
  const std::string list = find_tag_list_;
  const bool was_found = fld_was_found_;
  const bool result = (this->*find)(tags, "");
  FldPointer(saved);
  find_tag_list_ = list;
  fld_was_found_ = was_found;
  return result;
}

bool Utf8MarcRecordClass::FldTestFirst(std::string_view sTag) {
  return FldTestBy(&Utf8MarcRecordClass::FldFindFirst, sTag);
}

bool Utf8MarcRecordClass::FldTestNext(std::string_view sTag) {
  return FldTestBy(&Utf8MarcRecordClass::FldFindNext, sTag);
}

bool Utf8MarcRecordClass::FldTestPrev(std::string_view sTag) {
  return FldTestBy(&Utf8MarcRecordClass::FldFindPrev, sTag);
}

bool Utf8MarcRecordClass::FldTestLast(std::string_view sTag) {
  return FldTestBy(&Utf8MarcRecordClass::FldFindLast, sTag);
}

std::string Utf8MarcRecordClass::FldNextTag() const {
  if (fld_pointer_ < 0 || fld_pointer_ >= static_cast<int>(fields_.size())) return {};
  const int next = fields_[static_cast<size_t>(fld_pointer_)].next;
  return next < 0 ? std::string() : fields_[static_cast<size_t>(next)].tag;
}

std::string Utf8MarcRecordClass::FldPrevTag() const {
  const int prev = FldPrevIndex();
  return prev < 0 ? std::string() : fields_[static_cast<size_t>(prev)].tag;
}

void Utf8MarcRecordClass::FldPointer(int vNewValue) {
  if (vNewValue >= 0 && vNewValue < static_cast<int>(fields_.size())) {
    fld_pointer_ = vNewValue;
    SfdPointer(fields_[static_cast<std::size_t>(vNewValue)].first_sfd);
    fld_was_found_ = true;
    active_pattern_stale_ = true;
  } else {
    fld_pointer_ = -1;
    fld_was_found_ = false;
  }
}

}  // namespace quillmend::marc
