// Inserting a field right after or right before the current field. The
// field order stays governed by order keys: a field goes next to the current
// one only when its key allows that place, else FldAdd puts it where its key
// belongs.
#include "marc/utf8_marc_record.h"

#include <string>
#include <string_view>
#include <utility>

#include "marc/record/record_internal.h"

namespace quillmend::marc {

using internal::FieldEntry;
using internal::kDelimiter;
using internal::kMarker6;

void Utf8MarcRecordClass::FldInsertAfter(std::string_view sNewTag, std::string_view sNewInd,
                                         std::string_view sNewFieldText) {
  FldInsertNextToCurrent(sNewTag, sNewInd, sNewFieldText, true);
}

void Utf8MarcRecordClass::FldInsertBefore(std::string_view sNewTag, std::string_view sNewInd,
                                          std::string_view sNewFieldText) {
  FldInsertNextToCurrent(sNewTag, sNewInd, sNewFieldText, false);
}

void Utf8MarcRecordClass::FldInsertNextToCurrent(std::string_view tag, std::string_view ind_in,
                                                 std::string_view text_in, bool after) {
  // An empty record has no neighbour to insert next to, and an 880 with a $6 is also left to
  // FldAdd, with the arguments just as they came.
  if (fields_.empty() || (tag == "880" && text_in.find(kMarker6) != std::string_view::npos)) {
    FldAdd(tag, ind_in, text_in, false);
    return;
  }
  // A live 008 is overwritten from position 0 instead of getting a second one beside it. A shorter
  // text changes only the positions it covers.
  if (tag == "008" && fld008_index_ >= 0 && fld008_index_ < FldCount() &&
      !fields_[static_cast<size_t>(fld008_index_)].deleted) {
    Change008Value(0, text_in);
    return;
  }
  if (!internal::IsNumericTag(tag)) return;

  // Unlike FldAdd, indicators that would need repair are refused.
  const bool control = tag.starts_with("00");
  std::string ind;
  std::string text(text_in);
  if (control) {
    // Takes off a leading delimiter and the code after it, since control fields have no subfield
    // codes.
    if (!text.empty() && text[0] == kDelimiter) text.erase(0, 2);
  } else {
    // Empty indicators are accepted and become two blanks further down; anything else must be
    // exactly two digits or blanks, or nothing is inserted.
    if (!ind_in.empty()) {
      if (ind_in.size() != 2) return;
      for (const char c : ind_in) {
        if (!internal::IsValidIndicator(c)) return;
      }
    }
    ind = std::string(ind_in);
    if (!text.empty() && text[0] != kDelimiter) text.insert(0, std::string(1, kDelimiter) + "a");
  }

  // Without a valid current field, the last field serves as the neighbour, for inserting before as
  // well as after.
  if (fld_pointer_ < 0 || fld_pointer_ >= FldCount()) {
    if (!FldMoveLast(true)) {
      FldAdd(tag, control ? "" : ind, text, false);
      return;
    }
  }
  if (FldCount() >= kMaxEntries) return;

  const std::string key = FldOrderKey(tag, ind, text);
  const size_t marker = key.find(kMarker6);
  // Only the part before the $6 marker is compared; the marker and what follows are kept as the
  // suffix.
  const std::string order_key = key.substr(0, marker);
  const int current = fld_pointer_;
  // Used only up to the placing test: AppendFieldEntry may move the entries, so the links needed
  // later are copied into prev and next.
  const FieldEntry& c = fields_[static_cast<size_t>(current)];
  int prev = -1;
  int next = -1;
  bool placed = false;
  if (after) {
    prev = current;
    next = c.next;
    // Equal keys are allowed on both sides, and a missing neighbour sets no limit. Between keys
    // 245 and 700 a key of 500 fits; a key of 100 does not and goes to FldAdd.
    placed = c.order_key <= order_key &&
             (next < 0 || order_key <= fields_[static_cast<size_t>(next)].order_key);
  } else {
    prev = c.prev;
    next = current;
    placed = order_key <= c.order_key &&
             (prev < 0 || fields_[static_cast<size_t>(prev)].order_key <= order_key);
  }
  if (!placed) {
    FldAdd(tag, control ? "" : (ind.empty() ? "  " : ind), text, false);
    return;
  }

  // The new entry takes the last slot whatever its place in the record; the links alone give the
  // order.
  FieldEntry& entry = AppendFieldEntry();
  entry.tag = std::string(tag);
  entry.ind = control ? std::string() : (ind.empty() ? std::string("  ") : ind);
  entry.control = control;
  entry.changed = true;
  entry.order_key = order_key;
  entry.order_key_suffix = marker == std::string::npos ? std::string() : key.substr(marker);
  entry.prev = prev;
  entry.next = next;
  const int added = FldCount() - 1;
  // Both neighbours must point to the new slot, or head_ and tail_ where there is none, so that
  // walks in either direction meet it.
  if (prev >= 0) {
    fields_[static_cast<size_t>(prev)].next = added;
  } else {
    head_ = added;
  }
  if (next >= 0) {
    fields_[static_cast<size_t>(next)].prev = added;
  } else {
    tail_ = added;
  }
  if (tag == "008") fld008_index_ = added;
  // The new field becomes the current one. With empty text it stays without subfields.
  FldPointer(added);
  if (!text.empty()) FldLoadSubfields(added, text);
}

}  // namespace quillmend::marc
