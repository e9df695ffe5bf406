// Text rules over the record's fields: the NACO keys of the current field
// and the re-casting of dissertation notes that every write runs. Kept apart
// from the pure text rules because they walk and edit fields.
#include <algorithm>
#include <cassert>
#include <cstring>
#include <string>

#include "marc/record/record_internal.h"
#include "marc/utf8_marc_record.h"

namespace quillmend::marc {

std::string Utf8MarcRecordClass::FldNormNaco() const {
  if (fld_pointer_ < 0) return {};
  std::string contributing;
  return NormalizeWholeField("P", format_code_, FldTag(), FldInd(), FldText(), contributing);
}

std::string Utf8MarcRecordClass::FldNormNacoAlmost() const {
  if (fld_pointer_ < 0) return {};
  std::string contributing;
  return NormalizeWholeField("Q", format_code_, FldTag(), FldInd(), FldText(), contributing);
}

void Utf8MarcRecordClass::ReCast502FieldsOnOutput() {
  if (fields_.empty() || head_ < 0) return;
  const int noted = fld_pointer_;
  // A tag's string ends with a null: with its length known, one compare
  // of four octets, whose outcome is the same for nearly every field.
  const auto is_502 = [](const FieldEntry& f) {
    return f.tag.size() == 3 && std::memcmp(f.tag.c_str(), "502", 4) == 0;
  };
  if (std::none_of(fields_.begin(), fields_.end(), is_502)) {
    // Every write passes here; without a 502 the walk below would only
    // leave the cursor as these steps do: its last field was the tail.
    fld_top_pending_ = fld_bottom_pending_ = sfd_top_pending_ = sfd_bottom_pending_ = false;
    FldPointer(tail_);
    FldPointer(noted);
    return;
  }
  if (FldMoveTop()) {
    // The walk FldMoveNext(true) makes, step by step, with the cursor set
    // only where it shows: on each 502 for its re-cast, and at the end on
    // the last field stepped on since (FldPointer(noted) then sets the rest).
    int last = -1;  // none since the last re-cast, which left the cursor as it is
    int at = fld_top_pending_ ? head_ : FldNextIndex();
    fld_top_pending_ = fld_bottom_pending_ = sfd_top_pending_ = sfd_bottom_pending_ = false;
    while (at >= 0 && at < static_cast<int>(fields_.size())) {
      const FieldEntry& f = fields_[static_cast<size_t>(at)];
      last = at;
      if (f.deleted) {
        context_->Yield();
        at = f.next;
      } else if (is_502(f)) {
        FldPointer(at);
        ReCast502Field();
        last = -1;
        at = fld_top_pending_ ? head_ : FldNextIndex();
        fld_top_pending_ = fld_bottom_pending_ = sfd_top_pending_ = sfd_bottom_pending_ = false;
      } else {
        at = f.next;
      }
    }
    if (last >= 0) FldPointer(last);
  }
  FldPointer(noted);
}

void Utf8MarcRecordClass::ReCast502Field() {
  // A field as its load split it is its text in the store (as the write
  // has it): the note is read there, not put together. The parser copies
  // it before anything it calls can change the store.
  std::string whole;
  std::string_view note;
  {
    const FieldEntry& f = fields_[static_cast<size_t>(fld_pointer_)];
    const std::string_view texts = texts_;
    const StoreSpan run = f.subfields_run;
    if (run.size != 0 && size_t{run.offset} + run.size <= texts.size() && f.ind.size() == 2 && !f.control) {
      note = texts.substr(run.offset, run.size);
      assert(note == internal::FieldText(f, texts));
    } else {
      whole = FldText();
      note = whole;
    }
  }
  std::string text = ReCastThesisNote(note);
  if (text.empty()) return;
  // What FldText(text) does with a text that starts with a delimiter; the
  // note read was the current field's, so there is one.
  const FieldEntry& f = fields_[static_cast<size_t>(fld_pointer_)];
  ReplaceCurrentWith(f.tag, f.ind, std::move(text));
}

std::string Utf8MarcRecordClass::ReCastThesisNote(std::string_view note) {
  std::string degree, institution, date, misc;
  if (ParseThesisNote(note, Get008Value(7, 4), degree, institution, date, misc, false) != 1) return {};
  std::string text;
  text.reserve(8 + degree.size() + misc.size() + institution.size() + date.size());
  for (const auto& [code, part] : {std::pair{'b', &degree}, {'g', &misc}, {'c', &institution}, {'d', &date}})
    if (!part->empty()) text.append({internal::kDelimiter, code}).append(*part);
  return text;
}

}  // namespace quillmend::marc
