// The subfield cursor within the current field: setting the current
// subfield, moves along subfield order with the pending Top and Bottom
// positions, finds by code list and text prefix, tests and read accessors.
#include "marc/utf8_marc_record.h"

#include "marc/record/record_internal.h"

namespace quillmend::marc {

using internal::CurrentSubfieldOf;
using internal::FieldEntry;
using internal::SubfieldEntry;

// SfdPointer (set) is inline, in the header.

int Utf8MarcRecordClass::SfdNextIndex() const {
  // Subfields stay in their slots; their order lives in the prev and next links, so the next one
  // in order need not be the next slot. A negative index means there is nowhere to go, also when
  // no subfield is current.
  const SubfieldEntry* s = CurrentSubfieldOf(fields_, fld_pointer_, sfd_pointer_);
  return s ? s->next : -1;
}

int Utf8MarcRecordClass::SfdPrevIndex() const {
  const SubfieldEntry* s = CurrentSubfieldOf(fields_, fld_pointer_, sfd_pointer_);
  return s ? s->prev : -1;
}

// Starts at first_sfd, which need not be slot 0, and walks on if that subfield is deleted and the
// flag asks for it. When every subfield is deleted the walk runs off the end, leaving no current
// subfield and a false result.
bool Utf8MarcRecordClass::SfdMoveFirst(bool bIgnoreDeletedSubfields) {
  sfd_top_pending_ = sfd_bottom_pending_ = false;
  if (fld_pointer_ < 0 || fld_pointer_ >= static_cast<int>(fields_.size())) {
    sfd_pointer_ = -1;
    sfd_was_found_ = false;
    return false;
  }
  SfdPointer(fields_[static_cast<size_t>(fld_pointer_)].first_sfd);
  if (bIgnoreDeletedSubfields && sfd_pointer_ >= 0 &&
      fields_[static_cast<size_t>(fld_pointer_)].subfields[static_cast<size_t>(sfd_pointer_)].deleted)
    SfdMoveNext(true);
  sfd_top_pending_ = sfd_bottom_pending_ = false;
  return sfd_pointer_ >= 0;
}

bool Utf8MarcRecordClass::SfdMoveLast(bool bSkipDeletedSubfields) {
  sfd_top_pending_ = sfd_bottom_pending_ = false;
  if (fld_pointer_ < 0 || fld_pointer_ >= static_cast<int>(fields_.size())) {
    sfd_pointer_ = -1;
    sfd_was_found_ = false;
    return false;
  }
  SfdPointer(fields_[static_cast<size_t>(fld_pointer_)].last_sfd);
  if (bSkipDeletedSubfields && sfd_pointer_ >= 0 &&
      fields_[static_cast<size_t>(fld_pointer_)].subfields[static_cast<size_t>(sfd_pointer_)].deleted)
    SfdMovePrev(true);
  sfd_top_pending_ = sfd_bottom_pending_ = false;
  sfd_was_found_ = sfd_pointer_ >= 0;
  return sfd_was_found_;
}

bool Utf8MarcRecordClass::SfdMoveNext(bool bSkipDeletedSubfields) {
  return SfdMoveAlong(true, bSkipDeletedSubfields);
}

bool Utf8MarcRecordClass::SfdMovePrev(bool bSkipDeletedSubfields) {
  return SfdMoveAlong(false, bSkipDeletedSubfields);
}

// The shared walk behind SfdMoveNext and SfdMovePrev. A pending Top makes a forward move land on
// the first subfield itself instead of passing it; a pending Bottom does the same for a backward
// move and the last one. With order 0, 2, 1 and Top pending, one SfdMoveNext gives slot 0 and a
// second gives slot 2.
bool Utf8MarcRecordClass::SfdMoveAlong(bool forward, bool skip_deleted) {
  const bool from_end = forward ? sfd_top_pending_ : sfd_bottom_pending_;
  // A pending position serves one move, whichever way that goes, so it is read just above and then
  // dropped.
  sfd_top_pending_ = sfd_bottom_pending_ = false;
  // Even a move from an end needs a current subfield. Once a walk has run off the chain, further
  // moves fail until the cursor is set again.
  if (CurrentSubfieldOf(fields_, fld_pointer_, sfd_pointer_) == nullptr) {
    sfd_pointer_ = -1;
    sfd_was_found_ = false;
    return false;
  }
  const FieldEntry& f = fields_[static_cast<size_t>(fld_pointer_)];
  const auto step = [&] {
    context_->Yield();
    SfdPointer(forward ? SfdNextIndex() : SfdPrevIndex());
  };
  if (from_end) {
    SfdPointer(forward ? f.first_sfd : f.last_sfd);
  } else {
    step();
  }
  if (skip_deleted) {
    while (sfd_pointer_ >= 0 && f.subfields[static_cast<size_t>(sfd_pointer_)].deleted) step();
  }
  sfd_was_found_ = sfd_pointer_ >= 0;
  return sfd_was_found_;
}

// The cursor already holds the first undeleted subfield; the flag marks it as standing before that
// one. It has to be set after SfdMoveFirst, which clears both flags.
bool Utf8MarcRecordClass::SfdMoveTop() {
  const bool found = SfdMoveFirst(true);
  sfd_top_pending_ = found;
  sfd_bottom_pending_ = false;
  return found;
}

bool Utf8MarcRecordClass::SfdMoveBottom() {
  const bool found = SfdMoveLast(true);
  sfd_bottom_pending_ = found;
  sfd_top_pending_ = false;
  return found;
}

// The code matches when it occurs anywhere in find_code_list_: the list "abt" accepts $a, $b and
// $t. The prefix is compared with the norm form, not with the stored text.
bool Utf8MarcRecordClass::SfdIsCandidate(const SubfieldEntry* s, bool text_test) const {
  if (s == nullptr || s->deleted) return false;
  const std::string_view code = CodeOf(*s);
  // An empty code has to be refused here, since find would report it at position 0 of any list.
  if (code.empty() || std::string_view(find_code_list_).find(code) == std::string_view::npos) return false;
  if (!text_test) return true;
  MakePendingForms();
  return FormOf(s->norm).starts_with(find_subfield_prefix_);
}

// An empty code argument reuses the list of an earlier find, provided the field was found;
// otherwise the answer is false and the cursor stays put. The normalized prefix decides whether
// text is tested, so text that normalizes to nothing compares codes alone.
bool Utf8MarcRecordClass::SfdFindFirst(std::string_view sSubfieldCode,
                                       std::string_view sNormalizedSubfieldText) {
  sfd_top_pending_ = sfd_bottom_pending_ = false;
  find_subfield_prefix_ = NormString(sNormalizedSubfieldText, true, "V");
  if (!sSubfieldCode.empty()) {
    find_code_list_ = std::string(sSubfieldCode);
  } else if (!fld_was_found_ || find_code_list_.empty()) {
    return false;
  }
  const bool text_test = !find_subfield_prefix_.empty();
  for (bool found = SfdMoveFirst(true); found; found = SfdMoveNext(true)) {
    if (SfdIsCandidate(CurrentSubfieldOf(fields_, fld_pointer_, sfd_pointer_), text_test)) return true;
  }
  // A search that finds nothing clears the cursor, so an SfdFindNext right after it fails as well.
  SfdPointer(-1);
  return false;
}

// Goes on after the current subfield, or starts with the first one when Top is pending. Without
// text only the codes are compared; a prefix stored by an earlier find is kept but not applied.
bool Utf8MarcRecordClass::SfdFindNext(std::string_view sSubfieldCode,
                                      std::string_view sNormalizedSubfieldText) {
  const bool top = sfd_top_pending_;
  sfd_top_pending_ = sfd_bottom_pending_ = false;
  const bool text_given = !sNormalizedSubfieldText.empty();
  if (text_given) find_subfield_prefix_ = NormString(sNormalizedSubfieldText, true, "V");
  if (!sSubfieldCode.empty()) {
    find_code_list_ = std::string(sSubfieldCode);
  } else if (!fld_was_found_ || find_code_list_.empty()) {
    return false;
  }
  // Put back only now, so that the early return above leaves nothing pending. The first
  // SfdMoveNext uses it up.
  sfd_top_pending_ = top;
  for (bool found = SfdMoveNext(true); found; found = SfdMoveNext(true)) {
    if (SfdIsCandidate(CurrentSubfieldOf(fields_, fld_pointer_, sfd_pointer_), text_given)) return true;
  }
  SfdPointer(-1);
  return false;
}

bool Utf8MarcRecordClass::Sfdfindprev(std::string_view sSubfieldCode,
                                      std::string_view sNormalizedSubfieldText) {
  const bool bottom = sfd_bottom_pending_;
  sfd_top_pending_ = sfd_bottom_pending_ = false;
  if (!sSubfieldCode.empty()) {
    find_code_list_ = std::string(sSubfieldCode);
  } else if (!fld_was_found_ || find_code_list_.empty()) {
    return false;
  }
  const bool text_given = !sNormalizedSubfieldText.empty();
  if (text_given) find_subfield_prefix_ = NormString(sNormalizedSubfieldText, true, "V");
  // As in SfdFindNext, the pending position is restored for the first move, which then tests the
  // last undeleted subfield too.
  sfd_bottom_pending_ = bottom;
  for (bool found = SfdMovePrev(true); found; found = SfdMovePrev(true)) {
    if (SfdIsCandidate(CurrentSubfieldOf(fields_, fld_pointer_, sfd_pointer_), text_given)) return true;
  }
  SfdPointer(-1);
  return false;
}

bool Utf8MarcRecordClass::SfdFindLast(std::string_view sSubfieldCode,
                                      std::string_view sNormalizedSubfieldText) {
  sfd_top_pending_ = sfd_bottom_pending_ = false;
  if (!sSubfieldCode.empty()) {
    find_code_list_ = std::string(sSubfieldCode);
  } else if (!fld_was_found_ || find_code_list_.empty()) {
    return false;
  }
  find_subfield_prefix_ = NormString(sNormalizedSubfieldText, true, "V");
  const bool text_test = !find_subfield_prefix_.empty();
  for (bool found = SfdMoveLast(true); found; found = SfdMovePrev(true)) {
    if (SfdIsCandidate(CurrentSubfieldOf(fields_, fld_pointer_, sfd_pointer_), text_test)) return true;
  }
  SfdPointer(-1);
  return false;
}

// The result is what the find answered.
bool Utf8MarcRecordClass::SfdTestBy(FindMember find, std::string_view codes) {
  const int saved = sfd_pointer_;
  const bool was_found = sfd_was_found_;
  const std::string list = find_code_list_;
  const bool result = (this->*find)(codes, "");
  SfdPointer(saved);
  // This must follow SfdPointer, which sets sfd_was_found_ from the slot number alone.
  sfd_was_found_ = was_found;
  find_code_list_ = list;
  return result;
}

bool Utf8MarcRecordClass::SfdTestFirst(std::string_view sSubfieldCode) {
  return SfdTestBy(&Utf8MarcRecordClass::SfdFindFirst, sSubfieldCode);
}

bool Utf8MarcRecordClass::SfdTestNext(std::string_view sSubfieldCode) {
  return SfdTestBy(&Utf8MarcRecordClass::SfdFindNext, sSubfieldCode);
}

bool Utf8MarcRecordClass::SfdTestPrev(std::string_view sSubfieldCode) {
  return SfdTestBy(&Utf8MarcRecordClass::Sfdfindprev, sSubfieldCode);
}

// While Top is pending the cursor counts as standing before the first subfield, so code and text
// read as empty although sfd_pointer_ already holds a slot.
std::string Utf8MarcRecordClass::SfdCode() const {
  const SubfieldEntry* s = CurrentSubfieldOf(fields_, fld_pointer_, sfd_pointer_);
  return s && !sfd_top_pending_ ? std::string(CodeOf(*s)) : std::string();
}

std::string Utf8MarcRecordClass::SfdText() const {
  const SubfieldEntry* s = CurrentSubfieldOf(fields_, fld_pointer_, sfd_pointer_);
  return s && !sfd_top_pending_ ? std::string(TextOf(*s)) : std::string();
}

std::string Utf8MarcRecordClass::SfdNorm() const {
  MakePendingForms();
  const SubfieldEntry* s = CurrentSubfieldOf(fields_, fld_pointer_, sfd_pointer_);
  return s ? std::string(FormOf(s->norm)) : std::string();
}

std::string Utf8MarcRecordClass::SfdNormNaco() const {
  MakePendingForms();
  const SubfieldEntry* s = CurrentSubfieldOf(fields_, fld_pointer_, sfd_pointer_);
  return s ? std::string(FormOf(s->naco)) : std::string();
}

// No current subfield answers true, so a caller does not take it for a live one.
bool Utf8MarcRecordClass::SfdDeleted() const {
  const SubfieldEntry* s = CurrentSubfieldOf(fields_, fld_pointer_, sfd_pointer_);
  return s ? s->deleted : true;
}

// Accepts slots 0 to last_used of the current field, deleted ones included, and turns any other
// value into -1. The limit is last_used, not the vector's size: with last_used 3, slot 3 is taken
// and slot 4 refused. The pending flags are left alone.
void Utf8MarcRecordClass::SfdPointer(int vNewValue) {
  if (fld_pointer_ >= 0 && fld_pointer_ < static_cast<int>(fields_.size()) && vNewValue >= 0 &&
      vNewValue <= fields_[static_cast<std::size_t>(fld_pointer_)].last_used) {
    sfd_pointer_ = vNewValue;
    sfd_was_found_ = true;
  } else {
    sfd_pointer_ = -1;
    sfd_was_found_ = false;
  }
}

}  // namespace quillmend::marc
