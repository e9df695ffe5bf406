// Placing and editing subfields of the current field: the inserts with the
// subfield-order rule, the shifts that keep a subfield at its pattern place,
// changes, deletion with the 245 $h punctuation rule, and the builders.
#include "marc/utf8_marc_record.h"

#include <cassert>

#include "marc/record/record_internal.h"

namespace quillmend::marc {

using internal::FieldAt;
using internal::FieldEntry;
using internal::kDelimiter;
using internal::SubfieldEntry;

// Builds a list such as " 245 650", in which a tag stands once however many of its subfields are
// reported.
void Utf8MarcRecordClass::RecordTagWithSfdsOutOfOrder(std::string_view tag) {
  const std::string entry = " " + std::string(tag);
  // Tags are three characters, so " 245" cannot match inside another entry.
  if (flds_with_sfds_out_of_order_.find(entry) == std::string::npos)
    flds_with_sfds_out_of_order_ += entry;
}

// Only links change. Entries keep their slots, so slot numbers held elsewhere, such as
// sfd_pointer_, still name the same subfields. With order 4, 7, 2, 9 and c = 2, before is 4, p is
// 7 and after is 9, and the order becomes 4, 2, 7, 9.
void Utf8MarcRecordClass::SwapSubfieldWithPrev(FieldEntry& f, int c) {
  SubfieldEntry& cur = f.subfields[static_cast<size_t>(c)];
  const int p = cur.prev;
  if (p < 0) return;
  // Reset whenever the links, code, text or deleted flag of a subfield change; a new edit path has
  // to do the same.
  f.subfields_run = {};
  SubfieldEntry& prev = f.subfields[static_cast<size_t>(p)];
  const int before = prev.prev;
  const int after = cur.next;
  if (before >= 0) {
    f.subfields[static_cast<size_t>(before)].next = c;
  } else {
    f.first_sfd = c;
  }
  if (after >= 0) {
    f.subfields[static_cast<size_t>(after)].prev = p;
  } else {
    f.last_sfd = p;
  }
  cur.prev = before;
  cur.next = p;
  prev.prev = c;
  prev.next = after;
}

void Utf8MarcRecordClass::SwapSubfieldWithNext(FieldEntry& f, int c) {
  const int n = f.subfields[static_cast<size_t>(c)].next;
  if (n >= 0) SwapSubfieldWithPrev(f, n);
}

// Moves one place left first and then asks SfdOrderTest: -1 means the subfield belongs further
// left, 1 further right, 0 that it may stay. A shift against the pattern therefore ends where it
// began.
void Utf8MarcRecordClass::SfdShiftLeft() {
  FieldEntry* f = FieldAt(fields_, fld_pointer_);
  if (f == nullptr || internal::CurrentSubfieldOf(fields_, fld_pointer_, sfd_pointer_) == nullptr)
    return;
  const int c = sfd_pointer_;
  if (f->subfields[static_cast<size_t>(c)].prev < 0) return;
  EnsureActivePattern();
  SwapSubfieldWithPrev(*f, c);
  // Keep the subfield at its pattern place: go on left while it belongs
  // further left, undo one step if it now belongs right.
  size_t steps = SubfieldOrderStepLimit(f->subfields.size());
  int answer = SfdOrderTest(c);
  while (answer == -1 && f->subfields[static_cast<size_t>(c)].prev >= 0 && steps-- > 0) {
    SwapSubfieldWithPrev(*f, c);
    answer = SfdOrderTest(c);
  }
  if (answer == 1 && f->subfields[static_cast<size_t>(c)].next >= 0) SwapSubfieldWithNext(*f, c);
}

void Utf8MarcRecordClass::SfdShiftRight() {
  FieldEntry* f = FieldAt(fields_, fld_pointer_);
  if (f == nullptr || internal::CurrentSubfieldOf(fields_, fld_pointer_, sfd_pointer_) == nullptr)
    return;
  const int c = sfd_pointer_;
  if (f->subfields[static_cast<size_t>(c)].next < 0) return;
  EnsureActivePattern();
  SwapSubfieldWithNext(*f, c);
  size_t steps = SubfieldOrderStepLimit(f->subfields.size());
  int answer = SfdOrderTest(c);
  // The step limit ends the loop even if the order test keeps asking for another move.
  while (answer == 1 && f->subfields[static_cast<size_t>(c)].next >= 0 && steps-- > 0) {
    SwapSubfieldWithNext(*f, c);
    answer = SfdOrderTest(c);
  }
  if (answer == -1 && f->subfields[static_cast<size_t>(c)].prev >= 0) SwapSubfieldWithPrev(*f, c);
}

void Utf8MarcRecordClass::SfdInsertAfter(std::string_view sSubfieldCode,
                                         std::string_view sSubfieldText) {
  SfdInsert(sSubfieldCode, sSubfieldText, true);
}

void Utf8MarcRecordClass::SfdInsertBefore(std::string_view sSubfieldCode,
                                          std::string_view sSubfieldText) {
  SfdInsert(sSubfieldCode, sSubfieldText, false);
}

// Puts the subfield into the next free slot, links it beside the current one, then moves it to its
// pattern place or reports it as misplaced. Control fields, empty codes and full fields are
// refused silently, as is empty text, except for $a inserted after in an 853.
void Utf8MarcRecordClass::SfdInsert(std::string_view code, std::string_view text, bool after) {
  FieldEntry* f = FieldAt(fields_, fld_pointer_);
  if (f == nullptr || f->control) return;
  if (code.empty()) return;
  if (text.empty() && !(after && internal::Is(f->tag, "853") && internal::Is(code, "a"))) return;
  if (f->last_used + 1 >= kMaxEntries) return;

  // Without a current subfield (every subfield deleted) an insert after
  // appends and an insert before puts the subfield first.
  int current = internal::CurrentSubfieldOf(fields_, fld_pointer_, sfd_pointer_) ? sfd_pointer_ : -1;
  if (current < 0 && f->last_used >= 0) current = after ? f->last_sfd : f->first_sfd;
  f->changed = true;
  f->subfields_run = {};

  EnsureActivePattern();
  // Whether a $t comes before the new subfield matters only for a code the
  // pattern places in more than one group.
  bool t_before = false;
  const bool ambiguous = active_index_ != nullptr && code.size() == 1
                             ? active_index_->ambiguous[static_cast<unsigned char>(code[0])]
                             : active_pattern_->ambiguous.find(code) != std::string::npos;
  if (!ignore_sfd_order_ && ambiguous) {
    // Only undeleted subfields ahead of the insertion point count. With order a, t and the cursor
    // on $t, an insert after sees the $t, while an insert before stops at it and does not.
    for (int s = f->first_sfd; s >= 0; s = f->subfields[static_cast<size_t>(s)].next) {
      assert(s < static_cast<int>(f->subfields.size()));
      if (!after && s == current) break;
      const SubfieldEntry& e = f->subfields[static_cast<size_t>(s)];
      if (!e.deleted && CodeOf(e) == "t") t_before = true;
      if (s == current) break;
    }
  }
  const SfdOrderPlace place = SfdOrderLookup(code, t_before, "");

  const int slot = f->last_used + 1;
  // last_used has to be raised before SfdPointer(slot) below, which refuses slots beyond it.
  f->last_used = slot;
  // The vector may already be longer than last_used + 1, so the slot can hold an old entry, which
  // is why it is cleared. A resize may move the entries, so references are taken only afterwards.
  if (static_cast<int>(f->subfields.size()) <= slot) f->subfields.resize(static_cast<size_t>(slot) + 1);
  SubfieldEntry& e = f->subfields[static_cast<size_t>(slot)];
  e.Clear();
  e.order_position = place.position;
  e.order_class = place.kind;
  SetCode(e, code);
  const bool untrimmed = internal::Is(f->tag, "010") || (internal::Is(code, "0") && internal::Is(format_code_, "A"));
  SetText(e, untrimmed ? text : internal::TrimView(text));
  StoreSubfieldForms(*f, e, after ? FormsRecipe::kInsertedAfter : FormsRecipe::kInsertedBefore);
  // SfdShiftLeft and SfdShiftRight work on the cursor, so it must be on the new slot before the
  // ordering loop runs.
  SfdPointer(slot);

  if (slot == 0 || current < 0) {
    f->first_sfd = f->last_sfd = slot;
    return;
  }
  SubfieldEntry& n = f->subfields[static_cast<size_t>(slot)];
  SubfieldEntry& c = f->subfields[static_cast<size_t>(current)];
  // The old neighbour link is read before it is overwritten. With order 0, 1, the cursor on 0 and
  // new slot 2, the new entry gets prev 0 and next 1, slot 1 gets prev 2, and the order becomes 0,
  // 2, 1.
  if (after) {
    n.next = c.next;
    n.prev = current;
    if (c.next >= 0) {
      f->subfields[static_cast<size_t>(c.next)].prev = slot;
    } else {
      f->last_sfd = slot;
    }
    c.next = slot;
  } else {
    if (c.prev >= 0) {
      f->subfields[static_cast<size_t>(c.prev)].next = slot;
    } else {
      f->first_sfd = slot;
    }
    n.prev = c.prev;
    n.next = current;
    c.prev = slot;
  }

  // Unless the order test is on and changes are allowed, a misplaced subfield stays where it was
  // put and is only reported. A $w is moved like the others but not reported.
  const bool fixing = TestSubfieldOrder() && !make_no_change_;
  const bool reported = !internal::Is(code, "w");
  size_t steps = SubfieldOrderStepLimit(f->subfields.size());
  while (steps-- > 0) {
    const int answer = SfdOrderTest(slot);
    if (answer == 0) break;
    const SubfieldEntry& s = f->subfields[static_cast<size_t>(slot)];
    if ((answer == -1 && s.prev < 0) || (answer == 1 && s.next < 0)) break;
    if (!fixing) {
      if (reported) {
        subfields_out_of_order_ = true;
        RecordTagWithSfdsOutOfOrder(f->tag);
      }
      break;
    }
    if (answer == -1) {
      SfdShiftLeft();
    } else {
      if (reported) {
        sfd_order_changed_ = true;
        RecordTagWithSfdsOutOfOrder(f->tag);
      }
      SfdShiftRight();
      // This branch has already reported, so it skips the report below, which serves the left
      // shift.
      continue;
    }
    if (reported) {
      sfd_order_changed_ = true;
      RecordTagWithSfdsOutOfOrder(f->tag);
    }
  }
}

// Writes the new code and text into the entry, then passes the field's joined text to
// FldReplaceCurrent, so the order key is worked out anew and the field can change its place.
void Utf8MarcRecordClass::SfdChange(std::string_view sSubfieldCode, std::string_view sSubfieldText) {
  FieldEntry* f = FieldAt(fields_, fld_pointer_);
  if (f == nullptr || f->control ||
      internal::CurrentSubfieldOf(fields_, fld_pointer_, sfd_pointer_) == nullptr)
    return;
  SubfieldEntry& e = f->subfields[static_cast<size_t>(sfd_pointer_)];
  f->subfields_run = {};
  SetCode(e, sSubfieldCode);
  const bool untrimmed = f->tag == "010" && (format_code_ != "A" || sSubfieldCode == "0");
  SetText(e, untrimmed ? sSubfieldText : std::string_view(internal::Trim(sSubfieldText)));
  const std::string tag = f->tag;
  const std::string ind = f->ind;
  // The field is rebuilt in place or added anew by this call, so f and e must not be used after
  // it.
  FldReplaceCurrent(tag, ind, internal::FieldText(*f, texts_));
}

void Utf8MarcRecordClass::SfdCode(std::string_view vNewValue) {
  const SubfieldEntry* s = internal::CurrentSubfieldOf(fields_, fld_pointer_, sfd_pointer_);
  if (s == nullptr) return;
  const std::string text(TextOf(*s));
  SfdChange(vNewValue, text);
}

void Utf8MarcRecordClass::SfdText(std::string_view vNewValue) {
  const SubfieldEntry* s = internal::CurrentSubfieldOf(fields_, fld_pointer_, sfd_pointer_);
  if (s == nullptr) return;
  // A value that starts with the delimiter brings its own code: delimiter plus "bLondon" sets code
  // b and text "London". Other values keep the present code.
  if (!vNewValue.empty() && vNewValue[0] == kDelimiter) {
    SfdChange(internal::Mid(vNewValue, 1, 1), internal::Mid(vNewValue, 2));
    return;
  }
  const std::string code(CodeOf(*s));
  SfdChange(code, vNewValue);
}

// Marks the current subfield as deleted. For a 245 $h, the punctuation after its closing bracket
// passes to the undeleted subfield before it: with "[sound recording] :" deleted, a preceding
// "Symphonies" becomes "Symphonies :", unless it already ends that way.
void Utf8MarcRecordClass::SfdDelete(bool bConsider245HPunctuation) {
  FieldEntry* f = FieldAt(fields_, fld_pointer_);
  if (f == nullptr || internal::CurrentSubfieldOf(fields_, fld_pointer_, sfd_pointer_) == nullptr)
    return;
  SubfieldEntry& e = f->subfields[static_cast<size_t>(sfd_pointer_)];
  const bool h_rule = bConsider245HPunctuation && f->tag == "245" && CodeOf(e) == "h";
  std::string punctuation;
  if (h_rule) {
    const std::string_view text = TextOf(e);
    // The position counts from 1, so Mid starts just behind the character found. Without a
    // bracket, the last letter of the norm form marks the end: for "sound recording /" and a norm
    // form ending in G, the last g is at 15 and " /" remains.
    int32_t o = Rat(text, "]");
    MakePendingForms();
    const std::string_view norm = FormOf(e.norm);
    if (o == 0 && !norm.empty()) o = Rat(text, std::string(1, internal::AsciiLower(norm.back())));
    if (o > 0) punctuation = std::string(internal::Mid(text, static_cast<size_t>(o)));
  }
  // The slot and its links stay, so SfdMovePrev can still start from the deleted $h, and
  // SfdUndelete brings a subfield back at its old place.
  e.deleted = true;
  f->changed = true;
  f->subfields_run = {};
  if (!h_rule) return;
  const int h_slot = sfd_pointer_;
  // With no punctuation to pass on, a field text ending in an ASCII letter or digit gets a full
  // stop; any other ending is left alone.
  if (punctuation.empty()) {
    const std::string text = FldText();
    if (!text.empty()) {
      const unsigned char last = static_cast<unsigned char>(internal::AsciiUpper(text.back()));
      if (internal::IsAsciiUpper(last) || internal::IsAsciiDigit(last)) FldText(text + ".");
    }
    return;
  }
  if (SfdMovePrev(true)) {
    const SubfieldEntry* prev = internal::CurrentSubfieldOf(fields_, fld_pointer_, sfd_pointer_);
    const std::string text(TextOf(*prev));
    if (!std::string_view(text).ends_with(punctuation)) SfdText(text + punctuation);
  }
  // The move took the cursor to the preceding subfield, or cleared it when there was none.
  SfdPointer(h_slot);
}

void Utf8MarcRecordClass::SfdUndelete() {
  FieldEntry* f = FieldAt(fields_, fld_pointer_);
  if (f == nullptr || internal::CurrentSubfieldOf(fields_, fld_pointer_, sfd_pointer_) == nullptr)
    return;
  f->subfields[static_cast<size_t>(sfd_pointer_)].deleted = false;
  f->subfields_run = {};
}

std::string Utf8MarcRecordClass::SfdDelim(std::string_view sSubfieldCode) const {
  return std::string(1, kDelimiter) + std::string(internal::Mid(sSubfieldCode, 0, 1));
}

// The code argument is also an output: it comes back trimmed and cut to one character, even when
// empty text makes the result empty. Both "ab" and delimiter plus "a" become "a".
std::string Utf8MarcRecordClass::SfdMake(std::string& sSubfieldCode,
                                         std::string_view sSubfieldText) const {
  sSubfieldCode = internal::Trim(sSubfieldCode);
  if (sSubfieldCode.empty()) return {};
  if (sSubfieldCode.size() > 1)
    sSubfieldCode = sSubfieldCode[0] == kDelimiter ? sSubfieldCode.substr(1, 1) : sSubfieldCode.substr(0, 1);
  if (sSubfieldText.empty()) return {};
  return std::string(1, kDelimiter) + sSubfieldCode + std::string(sSubfieldText);
}

}  // namespace quillmend::marc
