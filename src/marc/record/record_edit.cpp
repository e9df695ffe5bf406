// The current field as a whole: its text, tag, indicators, comparison form,
// deleted and control flags, its replacement (rebuilt in place or added
// anew to take its place in field order) and its shifts among equal keys.
#include "marc/utf8_marc_record.h"

#include <cassert>
#include <utility>

#include "marc/record/record_internal.h"

namespace quillmend::marc {

using internal::FieldAt;
using internal::FieldEntry;
using internal::kDelimiter;
using internal::kMarker6;
using internal::SubfieldEntry;

std::string Utf8MarcRecordClass::FldText() const {
  const FieldEntry* f = FieldAt(fields_, fld_pointer_);
  return f ? internal::FieldText(*f, texts_) : std::string();
}

void Utf8MarcRecordClass::FldText(std::string_view vNewValue) {
  FieldEntry* f = FieldAt(fields_, fld_pointer_);
  if (f == nullptr) return;
  if (vNewValue.empty()) {
    // Each deletion may rebuild the field (245 $h rule); the bound only
    // guards against a rebuild that keeps adding subfields.
    int guard = 2 * kMaxEntries;
    for (bool found = SfdMoveFirst(true); found && guard-- > 0; found = SfdMoveNext(true))
      SfdDelete(true);
    return;
  }
  std::string text(vNewValue);
  if (!f->tag.starts_with("00") && text[0] != kDelimiter)
    text = std::string(1, kDelimiter) + "a" + text;
  FldReplaceCurrent(f->tag, f->ind, text);
}

std::string Utf8MarcRecordClass::FldTag() const {
  const FieldEntry* f = FieldAt(fields_, fld_pointer_);
  return f ? f->tag : std::string();
}

void Utf8MarcRecordClass::FldTag(std::string_view vNewValue) {
  if (FieldAt(fields_, fld_pointer_) == nullptr) return;
  FldReplaceCurrent(vNewValue, FldInd(), FldText());
}

std::string Utf8MarcRecordClass::FldInd() const {
  const FieldEntry* f = FieldAt(fields_, fld_pointer_);
  if (f == nullptr || f->control || f->tag.starts_with("00")) return {};
  return f->ind;
}

void Utf8MarcRecordClass::FldInd(std::string_view vNewValue) {
  const FieldEntry* f = FieldAt(fields_, fld_pointer_);
  if (f == nullptr) return;
  FldReplaceCurrent(f->tag, f->control ? std::string_view() : vNewValue, FldText());
}

std::string Utf8MarcRecordClass::FldInd1() const { return std::string(internal::Mid(FldInd(), 0, 1)); }
std::string Utf8MarcRecordClass::FldInd2() const { return std::string(internal::Mid(FldInd(), 1, 1)); }

void Utf8MarcRecordClass::FldInd1(std::string_view vNewValue) {
  const FieldEntry* f = FieldAt(fields_, fld_pointer_);
  if (f == nullptr) return;
  if (f->control) {
    FldReplaceCurrent(f->tag, "", FldText());
    return;
  }
  std::string ind(vNewValue.empty() ? std::string_view(" ") : vNewValue.substr(0, 1));
  ind += f->ind.size() > 1 ? f->ind[1] : ' ';
  FldReplaceCurrent(f->tag, ind, FldText());
}

void Utf8MarcRecordClass::FldInd2(std::string_view vNewValue) {
  const FieldEntry* f = FieldAt(fields_, fld_pointer_);
  if (f == nullptr) return;
  if (f->control) {
    FldReplaceCurrent(f->tag, "", FldText());
    return;
  }
  std::string ind(1, f->ind.empty() ? ' ' : f->ind[0]);
  ind += vNewValue.empty() ? ' ' : vNewValue[0];
  FldReplaceCurrent(f->tag, ind, FldText());
}

std::string Utf8MarcRecordClass::FldNorm() {
  const FieldEntry* f = FieldAt(fields_, fld_pointer_);
  if (f == nullptr) return {};
  std::string contributing;
  const std::string tag = f->tag;
  const std::string ind = f->ind;
  return NormalizeWholeField("V", format_code_, tag, ind, FldText(), contributing);
}

void Utf8MarcRecordClass::FldChange(std::string_view sTag, std::string_view sIndicators,
                                    std::string_view sField) {
  if (FieldAt(fields_, fld_pointer_) == nullptr) return;
  FldReplaceCurrent(sTag, sIndicators, sField);
}

void Utf8MarcRecordClass::FldReset(std::string_view sTag, std::string_view sIndicators,
                                   std::string_view sField) {
  FldReplaceCurrent(sTag, sIndicators, sField);
}

void Utf8MarcRecordClass::FldDelete() {
  if (FieldEntry* f = FieldAt(fields_, fld_pointer_)) f->deleted = true;
}

bool Utf8MarcRecordClass::FldDeleted() const {
  const FieldEntry* f = FieldAt(fields_, fld_pointer_);
  return f ? f->deleted : true;
}

void Utf8MarcRecordClass::FldUndelete() {
  if (FieldEntry* f = FieldAt(fields_, fld_pointer_)) f->deleted = false;
}

bool Utf8MarcRecordClass::FldIsControl() const {
  const FieldEntry* f = FieldAt(fields_, fld_pointer_);
  return f ? f->control : false;
}

void Utf8MarcRecordClass::FldLoadInfo(std::string& sTag, std::string& sIndicators,
                                      std::string& sField) const {
  sTag = FldTag();
  sIndicators = FldInd();
  sField = FldText();
}

void Utf8MarcRecordClass::FldGetInfo(std::string& sTag, std::string& sIndicators,
                                     std::string& sField) const {
  FldLoadInfo(sTag, sIndicators, sField);
}

void Utf8MarcRecordClass::FldReplaceCurrent(std::string_view tag_in, std::string_view ind_in,
                                            std::string_view text_in) {
  if (FieldAt(fields_, fld_pointer_) == nullptr) return;
  // A tag that is not three digits would make the re-add fail after the
  // old field is deleted: refuse it up front and keep the field as it is.
  if (!tag_in.empty() && !internal::IsNumericTag(tag_in)) return;
  // Text without a leading delimiter is a $a, as FldText (set) has it, also
  // when numeric subfields are carried in front of it.
  std::string text;
  if (!tag_in.empty() && !tag_in.starts_with("00") && !text_in.empty() && text_in[0] != kDelimiter) {
    text.reserve(2 + text_in.size());
    text.append({kDelimiter, 'a'}).append(text_in);
  } else {
    text.assign(text_in);
  }
  ReplaceCurrentWith(tag_in, ind_in, std::move(text));
}

void Utf8MarcRecordClass::ReplaceCurrentWith(std::string_view tag_in, std::string_view ind_in, std::string text) {
  const int current = fld_pointer_;
  if (FieldAt(fields_, current) == nullptr) return;
  MakePendingForms();  // the tag, the indicators and the subfields change
  // Tag and indicators may be the field's own, which a re-add moves.
  std::string tag(tag_in);
  std::string ind(ind_in);

  const int saved_subfield = sfd_pointer_;
  // The key FldOrderKey gives, read where it is made: nothing below makes
  // another before the field takes it.
  std::string built;
  const std::string_view key = FldOrderKeyOf(tag, ind, text, !internal::HasMarker6(text), built);
  const size_t marker = key.find(kMarker6);
  const std::string_view new_key = key.substr(0, marker);
  const std::string_view new_suffix = marker == std::string_view::npos ? std::string_view() : key.substr(marker);
  // FldOrderKeyOf has made the tag's subfield-order pattern the active one.
  FieldEntry* f = &fields_[static_cast<size_t>(current)];
  f->changed = true;

  // Leading numeric subfields the new text lacks are carried over. A
  // control field's text is stored as one subfield coded 9, which is no
  // subfield to carry, and a control field takes none.
  std::string carried;
  const bool control_involved = f->control || (!tag.empty() && tag.starts_with("00"));
  if (preserve_leading_numeric_ && !control_involved) {
    for (int s = f->first_sfd; s >= 0; s = f->subfields[static_cast<size_t>(s)].next) {
      assert(s < static_cast<int>(f->subfields.size()));
      const SubfieldEntry& e = f->subfields[static_cast<size_t>(s)];
      if (e.deleted) continue;
      const std::string_view code = CodeOf(e);
      if (!code.empty() && static_cast<unsigned char>(code[0]) > '9') break;
      const std::string delim_code = std::string(1, kDelimiter) + std::string(code);
      if (!code.empty() && internal::IsAsciiDigit(static_cast<unsigned char>(code[0])) &&
          text.find(delim_code) == std::string::npos)
        carried += delim_code + std::string(TextOf(e));
    }
  }
  if (tag.empty()) {
    tag = f->tag;
    ind = FldInd();
    text = FldText();
  }
  // The new text: the carried subfields, then the text given.
  if (!carried.empty()) text.insert(0, carried);
  const std::string_view new_text = text;

  bool in_place;
  if (new_text.find(kMarker6) != std::string_view::npos) {
    in_place = true;
    f->order_key_suffix = new_suffix;
  } else if (new_key == f->order_key && new_suffix == f->order_key_suffix) {
    in_place = true;
  } else if (!new_suffix.empty() && !f->order_key_suffix.empty() &&
             new_suffix != f->order_key_suffix) {
    in_place = false;
  } else {
    const bool next_ok = f->next < 0 || fields_[static_cast<size_t>(f->next)].order_key >= new_key;
    const bool prev_ok = f->prev < 0 || fields_[static_cast<size_t>(f->prev)].order_key <= new_key;
    in_place = next_ok && prev_ok;
  }

  if (in_place) {
    EmptySubfields(*f);
    f->tag = tag;
    f->order_key = new_key;
    f->control = tag.starts_with("00");
    f->ind = f->control ? std::string() : (ind + "  ").substr(0, 2);
    if (!SplitInPlace(current, new_text)) FldLoadSubfields(current, new_text);
    if (tag == "008") fld008_index_ = current;
  } else {
    const bool was_control = f->control;
    const std::pair<int, int> stood = UndeletedNeighbours(current);
    f->deleted = true;
    const int count = FldCount();
    FldAdd(tag, was_control ? std::string() : ind, new_text, false);
    FldPointer(FldCount() - 1);
    // A field set again that now stands elsewhere among the others has
    // moved; what a load moves its note says.
    if (load_ == nullptr && FldCount() > count && UndeletedNeighbours(FldCount() - 1) != stood)
      fld_order_changed_ = true;
  }
  SfdPointer(saved_subfield);
}

std::pair<int, int> Utf8MarcRecordClass::UndeletedNeighbours(int field) const {
  const auto undeleted = [&](int at, bool forward) {
    while (at >= 0) {
      const FieldEntry& f = fields_[static_cast<size_t>(at)];
      if (!f.deleted) break;
      at = forward ? f.next : f.prev;
    }
    return at;
  };
  const FieldEntry& f = fields_[static_cast<size_t>(field)];
  return {undeleted(f.prev, false), undeleted(f.next, true)};
}

void Utf8MarcRecordClass::FldShiftUp() {
  FieldEntry* c = FieldAt(fields_, fld_pointer_);
  if (c == nullptr || c->prev < 0) return;
  const FieldEntry& p = fields_[static_cast<size_t>(c->prev)];
  if (p.order_key != c->order_key) return;
  LinkFieldBefore(fld_pointer_, c->prev);
}

void Utf8MarcRecordClass::FldShiftDown() {
  const FieldEntry* c = FieldAt(fields_, fld_pointer_);
  if (c == nullptr || c->next < 0) return;
  const int remembered = fld_pointer_;
  if (FldMoveNext(true)) FldShiftUp();
  FldPointer(remembered);
}

}  // namespace quillmend::marc
