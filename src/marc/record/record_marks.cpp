// Field marks and change tracking: the changed flag per field, the free
// marks of fields and subfields, and the diagnostic dump of the field array.
#include "marc/utf8_marc_record.h"

#include <utility>

#include "marc/exchange/load_state.h"
#include "marc/record/record_internal.h"

namespace quillmend::marc {

using internal::FieldAt;
using internal::FieldEntry;
using internal::SubfieldEntry;

bool Utf8MarcRecordClass::FldChanged() const {
  const FieldEntry* f = FieldAt(fields_, fld_pointer_);
  return f ? f->changed : false;
}

void Utf8MarcRecordClass::FldChanged(bool vNewValue) {
  if (FieldEntry* f = FieldAt(fields_, fld_pointer_)) f->changed = vNewValue;
}

void Utf8MarcRecordClass::FldChangedClearAll() {
  // Walks the fields in order as FldMoveTop and FldMoveNext would, and
  // leaves the cursor as that walk does: past the last field, with the
  // subfield cursor of the last field it stood on.
  fld_top_pending_ = fld_bottom_pending_ = sfd_top_pending_ = sfd_bottom_pending_ = false;
  int last = -1;
  // The hook may change the fields: their count is read at each step.
  for (int i = head_; i >= 0 && i < static_cast<int>(fields_.size()); i = fields_[static_cast<size_t>(i)].next) {
    FieldEntry& f = fields_[static_cast<size_t>(i)];
    if (!f.deleted) f.changed = false;
    context_->Yield();
    last = i;
  }
  if (last >= 0) FldPointer(last);
  FldPointer(-1);
}

void Utf8MarcRecordClass::SetDeferredLoadMarks(LoadState& load) {
  if (!std::exchange(load.marks_deferred, false)) return;
  for (FieldEntry& f : fields_) f.changed = true;
}

void Utf8MarcRecordClass::ClearLoadMarks(LoadState& load, bool in_sequence) {
  if (load.marks_deferred && in_sequence) {
    // Every field came by the own path, so its mark is off, and none is
    // deleted; they are linked in the order they were read, so the walk of
    // FldChangedClearAll would take every mark off and end on the last.
    load.marks_deferred = false;
    fld_top_pending_ = fld_bottom_pending_ = sfd_top_pending_ = sfd_bottom_pending_ = false;
    if (!fields_.empty()) FldPointer(FldCount() - 1);
    FldPointer(-1);
    return;
  }
  SetDeferredLoadMarks(load);
  FldChangedClearAll();
}

bool Utf8MarcRecordClass::FldBoolean1() const {
  const FieldEntry* f = FieldAt(fields_, fld_pointer_);
  return f ? f->boolean1 : false;
}

void Utf8MarcRecordClass::FldBoolean1(bool vNewValue) {
  if (FieldEntry* f = FieldAt(fields_, fld_pointer_)) f->boolean1 = vNewValue;
}

bool Utf8MarcRecordClass::FldBoolean2() const {
  const FieldEntry* f = FieldAt(fields_, fld_pointer_);
  return f ? f->boolean2 : false;
}

void Utf8MarcRecordClass::FldBoolean2(bool vNewValue) {
  if (FieldEntry* f = FieldAt(fields_, fld_pointer_)) f->boolean2 = vNewValue;
}

bool Utf8MarcRecordClass::SfdBoolean1() const {
  const SubfieldEntry* s = internal::CurrentSubfieldOf(fields_, fld_pointer_, sfd_pointer_);
  return s ? s->boolean1 : false;
}

void Utf8MarcRecordClass::SfdBoolean1(bool vNewValue) {
  if (SubfieldEntry* s = internal::CurrentSubfieldOf(fields_, fld_pointer_, sfd_pointer_)) s->boolean1 = vNewValue;
}

bool Utf8MarcRecordClass::Sfdboolean2() const {
  const SubfieldEntry* s = internal::CurrentSubfieldOf(fields_, fld_pointer_, sfd_pointer_);
  return s ? s->boolean2 : false;
}

void Utf8MarcRecordClass::Sfdboolean2(bool vNewValue) {
  if (SubfieldEntry* s = internal::CurrentSubfieldOf(fields_, fld_pointer_, sfd_pointer_)) s->boolean2 = vNewValue;
}

std::string Utf8MarcRecordClass::DumpArray(std::string_view sTagList, bool bIncludeSubfieldDetails) {
  std::string dump;
  for (size_t i = 0; i < fields_.size(); ++i) {
    const FieldEntry& f = fields_[i];
    if (!sTagList.empty() && sTagList.find(f.tag) == std::string_view::npos) continue;
    dump += std::to_string(i) + " " + f.tag + " deleted=" + (f.deleted ? "1" : "0") +
            " prev=" + std::to_string(f.prev) + " next=" + std::to_string(f.next) +
            " first=" + std::to_string(f.first_sfd) + " last=" + std::to_string(f.last_sfd) + "\n";
    if (!bIncludeSubfieldDetails) continue;
    for (int s = 0; s <= f.last_used && s < static_cast<int>(f.subfields.size()); ++s) {
      const SubfieldEntry& e = f.subfields[static_cast<size_t>(s)];
      dump += "  " + std::to_string(s) + " position=" + std::to_string(e.order_position) +
              " class=" + std::to_string(e.order_class) + " prev=" + std::to_string(e.prev) +
              " next=" + std::to_string(e.next) + "\n";
    }
  }
  return dump;
}

}  // namespace quillmend::marc
