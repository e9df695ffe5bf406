// The load's own path for the fields records are mostly made of: a data
// field whose text starts with a delimiter and whose one-octet codes come in
// pattern order, and a control field without delimiters. It stores what
// FldAdd and SfdAdd would store, and leaves the cursor, the flags and the
// reports as they would, without the editing steps (cursor moves, inserts,
// order walks) they take for each subfield. A field it cannot take so is
// left to the general path, untouched.
#include "marc/utf8_marc_record.h"

#include "marc/record_internal.h"

namespace quillmend::marc {

using internal::FieldEntry;
using internal::kDelimiter;
using internal::kMarker6;
using internal::SubfieldEntry;

// Splits `text` as FldLoadSubfields does and answers, for each piece, what
// SfdAdd would do with it while loading. True when every piece is stored
// as it stands or dropped for being empty: no code is missing or replaced,
// no OCLC or empty-$a rule applies and no order test complains. A code of
// 0x80 or above is refused too, so that decomposition leaves every code as
// it is. Requires the tag's order pattern to be the active one.
bool Utf8MarcRecordClass::SplitPlainSubfields(std::string_view tag, std::string_view text,
                                              PlainSplit& split) {
  load_pieces_.clear();
  split = {};
  if (active_index_ == nullptr || text.empty() || text[0] != kDelimiter) return false;
  // Blanks of an LC control number in 010 stay; other pieces are trimmed,
  // which also leaves nothing for SfdInsert's own trim to take.
  const bool trim = tag >= "011";
  const auto trimmed = [trim](std::string_view s) { return trim ? internal::TrimView(s) : s; };
  const bool keeps_empty_a = internal::Is(tag, "853");
  int first_t = -1;  // the first stored $t, if any

  std::string_view code = internal::Mid(text, 1, 1);
  std::string_view rest = trimmed(internal::Mid(text, 2));
  do {
    std::string_view piece;
    std::string_view next;
    const size_t d = rest.find(kDelimiter);
    if (d == std::string_view::npos) {
      piece = rest;
      rest = {};
    } else {
      next = trimmed(internal::Mid(rest, d + 1, 1));
      piece = trimmed(rest.substr(0, d));
      rest = trimmed(internal::Mid(rest, d + 2));
    }
    ++split.adds;
    if (code.size() != 1 || code[0] == ' ' || static_cast<unsigned char>(code[0]) >= 0x80) return false;
    const char code_octet = code[0];
    const auto c = static_cast<unsigned char>(code_octet);
    const int stored = static_cast<int>(load_pieces_.size());
    code = next;
    if (stored > 0) {
      // SfdInsert drops an empty piece, but an 853 keeps an empty $a.
      if (piece.empty()) {
        if (keeps_empty_a && c == 'a') return false;
        continue;
      }
      if (stored >= kMaxEntries) return false;
      const bool ambiguous = active_index_->ambiguous[c];
      const bool t_before = ambiguous && first_t >= 0;
      const SfdOrderPlace place = SfdOrderLookup(std::string_view(&code_octet, 1), t_before, "");
      if (!ignore_sfd_order_) {
        // The order test of the subfield just appended: its walk for a $t
        // yields at each subfield it passes.
        if (ambiguous) split.yields += first_t >= 0 ? first_t + 1 : stored;
        const unsigned char prev = load_pieces_.back().code;
        if (marc::SfdOrderTest(*active_pattern_, *active_index_, c, &prev, nullptr, t_before) == -1) return false;
      }
      load_pieces_.push_back({c, piece, place.position, place.kind});
    } else {
      const SfdOrderPlace place = SfdOrderLookup(std::string_view(&code_octet, 1), false, "");
      load_pieces_.push_back({c, piece, place.position, place.kind});
    }
    if (c == 't' && first_t < 0) first_t = stored;
  } while (!rest.empty());
  return true;
}

void Utf8MarcRecordClass::StorePlainSubfields(FieldEntry& field, const PlainSplit& split) {
  const auto n = static_cast<int>(load_pieces_.size());
  if (static_cast<int>(field.subfields.size()) < n) field.subfields.resize(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    const LoadPiece& piece = load_pieces_[static_cast<size_t>(i)];
    SubfieldEntry& e = field.subfields[static_cast<size_t>(i)];
    e.Clear();
    e.code.assign(1, static_cast<char>(piece.code));
    e.text.assign(piece.text);
    e.order_position = piece.order_position;
    e.order_class = piece.order_class;
    e.prev = i - 1;
    e.next = i + 1 < n ? i + 1 : -1;
    StoreSubfieldForms(field, e, i == 0 ? FormsRecipe::kFirst : FormsRecipe::kInsertedAfter);
  }
  field.first_sfd = 0;
  field.last_sfd = field.last_used = n - 1;
  for (int i = 0; i < split.yields; ++i) context_->Yield();
  // The cursor as the general path leaves it: the active pattern made
  // current, each piece after the first preceded by SfdMoveLast, the last
  // stored subfield current.
  active_pattern_stale_ = false;
  if (split.adds >= 2) sfd_top_pending_ = sfd_bottom_pending_ = false;
  SfdPointer(n - 1);
}

bool Utf8MarcRecordClass::LoadPlainField(std::string_view tag, std::string_view data) {
  if (general_load_only_ || !internal::IsNumericTag(tag) || FldCount() >= kMaxEntries) return false;
  // 008 has its own rules; 880s and $6 linkage are placed by their partners.
  if (internal::Is(tag, "008") || internal::Is(tag, "880")) return false;
  const bool control = tag[0] == '0' && tag[1] == '0';
  std::string_view ind;
  std::string_view text = data;
  if (control) {
    if (data.find(kDelimiter) != std::string_view::npos) return false;
  } else {
    if (data.size() < 3 || data[2] != kDelimiter) return false;
    if (remove_duplicate_oclc_ && internal::Is(tag, "035")) return false;
    ind = data.substr(0, 2);
    text = data.substr(2);
    if (text.find(kMarker6) != std::string_view::npos) return false;
  }

  // FldOrderKey also makes the tag's order pattern the active one.
  std::string key = FldOrderKey(tag, ind, text);
  if (key.find(kMarker6) != std::string::npos) return false;
  PlainSplit split;
  if (!control && !SplitPlainSubfields(tag, text, split)) return false;

  FieldEntry& entry = AppendFieldEntry();
  entry.tag.assign(tag);
  entry.control = control;
  entry.changed = true;
  entry.order_key = std::move(key);
  entry.plain_load = !control;
  if (!control) {
    entry.ind.assign(ind);
    if (force_invalid_indicators_) {
      for (char& c : entry.ind)
        if (!internal::IsAsciiDigit(static_cast<unsigned char>(c)) && c != ' ') c = ' ';
    }
  }
  const int added = FldCount() - 1;
  FldPointer(added);
  if (added == 0) {
    head_ = tail_ = 0;
  } else {
    fields_[static_cast<size_t>(tail_)].next = added;
    entry.prev = tail_;
    entry.next = -1;
    tail_ = added;
    PlaceNewField(added, false, false);
  }

  if (!control) {
    StorePlainSubfields(entry, split);
  } else if (!text.empty()) {
    // A control field's text is one subfield, stored under code 9.
    EmptySubfields(entry);
    if (entry.subfields.empty()) entry.subfields.emplace_back();
    SubfieldEntry& e = entry.subfields[0];
    e.Clear();
    const SfdOrderPlace place = SfdOrderLookup("9", false, "");
    e.code = "9";
    e.text.assign(text);
    e.order_position = place.position;
    e.order_class = place.kind;
    StoreSubfieldForms(entry, e, FormsRecipe::kFirst);
    entry.first_sfd = entry.last_sfd = entry.last_used = 0;
    active_pattern_stale_ = false;
    SfdPointer(0);
  }
  return true;
}

// FldText (set) of a field the load's path took, when its key stays: the
// field keeps its place and its text is split again in place.
bool Utf8MarcRecordClass::ReloadPlainField(int field, std::string_view text) {
  FieldEntry& f = fields_[static_cast<size_t>(field)];
  if (f.control || !f.order_key_suffix.empty() || text.find(kMarker6) != std::string_view::npos) return false;
  if (FldOrderKey(f.tag, f.ind, text) != f.order_key) return false;
  PlainSplit split;
  if (!SplitPlainSubfields(f.tag, text, split)) return false;
  const int saved_subfield = sfd_pointer_;
  f.changed = true;
  EmptySubfields(f);
  StorePlainSubfields(f, split);
  SfdPointer(saved_subfield);
  return true;
}

}  // namespace quillmend::marc
