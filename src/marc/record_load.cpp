// The load's own path for the fields records are mostly made of: a data
// field whose text starts with a delimiter and whose one-octet codes come in
// pattern order, and a control field without delimiters. It stores what
// FldAdd and SfdAdd would store, and leaves the cursor, the flags and the
// reports as they would, without the editing steps (cursor moves, inserts,
// order walks) they take for each subfield. A field it cannot take so is
// left to the general path, untouched.
#include "marc/utf8_marc_record.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "marc/record_charset_internal.h"
#include "marc/record_internal.h"

namespace quillmend::marc {

using internal::FieldEntry;
using internal::kDelimiter;
using internal::SubfieldEntry;

// Splits `text` as FldLoadSubfields does into `slots`, each piece as SfdAdd
// would store it while loading. True when every piece is stored as it
// stands or dropped for being empty: no code is missing or replaced, no
// OCLC or empty-$a rule applies and no order test complains. Refused too:
// a code of 0x80 or above, so that decomposition leaves every code as it
// is; a $6, which links the field to another; and a delimiter as a code,
// which could hide one. The slots are scratch until the caller attaches
// them to a field; on false they hold nothing of use. Requires the tag's
// order pattern to be the active one.
bool Utf8MarcRecordClass::SplitPlainSubfields(std::string_view tag, std::string_view text,
                                              std::vector<SubfieldEntry>& slots, PlainSplit& split) {
  split = {};
  if (active_index_ == nullptr || text.size() < 2 || text[0] != kDelimiter) return false;
  const SfdOrderPattern& pattern = *active_pattern_;
  const SfdOrderIndex& index = *active_index_;
  // Blanks of an LC control number in 010 stay; other pieces are trimmed,
  // which also leaves nothing for SfdInsert's own trim to take. Tags here
  // are numeric.
  const bool trim = (tag[0] != '0' || tag[1] != '0') && !internal::Is(tag, "010");
  const bool keeps_empty_a = internal::Is(tag, "853");

  // The walk of FldLoadSubfields over the text after the first code, with
  // the trims it makes: the end is trimmed once, each piece and what
  // follows a code at their starts, each piece at its end.
  const auto base = static_cast<std::uint32_t>(texts_.size());  // where the text will be stored
  const char* rest = text.data() + 2;
  const char* end = text.data() + text.size();
  const auto skip_blanks = [trim, &end](const char* at) {
    if (trim)
      while (at < end && *at == ' ') ++at;
    return at;
  };
  if (trim)
    while (end > rest && end[-1] == ' ') --end;
  rest = skip_blanks(rest);

  int code = static_cast<unsigned char>(text[1]);  // -1: none
  const char* code_at = text.data() + 1;
  int first_t = -1;                                 // the first stored $t, if any
  int stored = 0;
  unsigned char prev = 0;
  do {
    const char* d = internal::FindDelimiter(text.data(), rest, end);
    const char* piece_end = d != nullptr ? d : end;
    const char* piece_begin = rest;
    int next = -1;
    const char* const this_code_at = code_at;
    if (d != nullptr) {
      code_at = d + 1;
      if (d + 1 < end) next = static_cast<unsigned char>(d[1]);
      // Every delimiter of the text is met here: one before a 6 is the $6
      // marker, even after the last piece.
      if (next == '6') return false;
      rest = d + 2 < end ? skip_blanks(d + 2) : end;
    } else {
      rest = end;
    }
    if (trim)
      while (piece_end > piece_begin && piece_end[-1] == ' ') --piece_end;
    const std::string_view piece(piece_begin, static_cast<size_t>(piece_end - piece_begin));

    ++split.adds;
    // A missing or blank code becomes 9 and marks the record modified; a
    // $6 links the field, and a delimiter as a code could hide one.
    if (code < 0 || code == ' ' || code >= 0x80 || code == '6' || code == kDelimiter) return false;
    const auto c = static_cast<unsigned char>(code);
    code = next;
    SfdOrderPlace place{1, sfd_kind::kLead, {}};
    if (stored > 0) {
      // SfdInsert drops an empty piece, but an 853 keeps an empty $a.
      if (piece.empty()) {
        if (keeps_empty_a && c == 'a') return false;
        continue;
      }
      if (stored >= kMaxEntries) return false;
      if (!ignore_sfd_order_) {
        const bool ambiguous = index.ambiguous[c];
        const bool t_before = ambiguous && first_t >= 0;
        place = LookupSfdOrder(pattern, index, c, t_before);
        // The order test of the subfield just appended: its walk for a $t
        // yields at each subfield it passes.
        if (ambiguous) split.yields += first_t >= 0 ? first_t + 1 : stored;
        if (marc::SfdOrderTest(pattern, index, c, &prev, nullptr, t_before) == -1) return false;
      }
    } else if (!ignore_sfd_order_) {
      place = LookupSfdOrder(pattern, index, c, false);
    }
    if (static_cast<int>(slots.size()) <= stored) slots.emplace_back();
    SubfieldEntry& e = slots[static_cast<size_t>(stored)];
    e.Clear();
    // The text is put in the store whole once split; the places of the
    // code and the piece in it are known now.
    e.code = {base + static_cast<std::uint32_t>(this_code_at - text.data()), 1};
    e.text = {base + static_cast<std::uint32_t>(piece.data() - text.data()), static_cast<std::uint32_t>(piece.size())};
    e.order_position = place.position;
    e.order_class = place.kind;
    e.forms_pending = stored == 0 ? FormsRecipe::kFirst : FormsRecipe::kInsertedAfter;
    if (stored > 0) {
      e.prev = stored - 1;
      slots[static_cast<size_t>(stored - 1)].next = stored;
    }
    if (c == 't' && first_t < 0) first_t = stored;
    prev = c;
    ++stored;
  } while (rest < end);
  split.stored = stored;
  texts_.Append(text);
  return true;
}

void Utf8MarcRecordClass::AttachPlainSubfields(FieldEntry& field, const PlainSplit& split) {
  const int n = split.stored;
  field.first_sfd = 0;
  field.last_sfd = field.last_used = n - 1;
  // Each slot holds the recipe of its forms; made now unless the load
  // makes them at its end.
  if (!defer_forms_) {
    for (int i = 0; i < n; ++i) {
      SubfieldEntry& e = field.subfields[static_cast<size_t>(i)];
      MakeSubfieldForms(field, e, e.forms_pending);
    }
  }
  for (int i = 0; i < split.yields; ++i) context_->Yield();
  // The cursor as the general path leaves it: the active pattern made
  // current, each piece after the first preceded by SfdMoveLast, the last
  // stored subfield current.
  active_pattern_stale_ = false;
  if (split.adds >= 2) sfd_top_pending_ = sfd_bottom_pending_ = false;
  SfdPointer(n - 1);
}

// While the load decomposes: the text of a plain data field decomposed as
// DecomposeAfterLoad would, then split. The general path splits the text
// as read and then, after the whole load, splits the field's decomposed
// text again in place; decomposing first gives the same subfields, since
// decomposition leaves delimiters, codes and the blanks around them alone
// and the blanks it squeezes the split would trim. A field of ASCII text is
// split as it stands and noted, so that DecomposeAfterLoad need not look at
// it again. True when the field is split so; false, leaving the split to
// the caller, for text the forward pass does not take, for a field the
// general path would not split plainly, and for one whose decomposed text
// keys otherwise (which the general path would move).
bool Utf8MarcRecordClass::SplitDecomposed(std::string_view tag, std::string_view stored_ind, std::string_view text,
                                          std::string_view key, std::vector<SubfieldEntry>& slots,
                                          PlainSplit& split, LoadDecomposition& decomposition) {
  if (!decompose_at_load_) return false;
  if (!internal::HasHighOctet(text)) {
    // DecomposeAfterLoad passes the field by once it is told so.
    decomposition.ascii = true;
    return SplitPlainSubfields(tag, text, slots, split);
  }
  std::string& decomposed = decompose_scratch_;
  decomposed.clear();
  bool changed = false;
  std::string_view first_multi;
  if (!internal::DecomposeWellFormedText(text, decomposed, changed, first_multi)) return false;
  decomposition.changed = changed;
  decomposition.first_multi_size = static_cast<std::uint8_t>(std::min(first_multi.size(), decomposition.first_multi.size()));
  std::copy_n(first_multi.begin(), decomposition.first_multi_size, decomposition.first_multi.begin());
  if (!changed) return SplitPlainSubfields(tag, text, slots, split);
  if (!SplitPlainSubfields(tag, decomposed, slots, split)) return false;
  // The key DecomposeAfterLoad gives the field: of its text put together
  // again, with its indicators as stored.
  std::string& joined = joined_scratch_;
  joined.clear();
  for (int i = 0; i < split.stored; ++i) {
    const SubfieldEntry& e = slots[static_cast<size_t>(i)];
    joined += kDelimiter;
    joined += CodeOf(e);
    joined += TextOf(e);
  }
  std::string built;
  if (FldOrderKeyOf(tag, stored_ind, joined, true, built) != key) return false;
  split.yields *= 2;  // both splits of the general path test the order
  return true;
}

bool Utf8MarcRecordClass::LoadPlainField(std::string_view tag, std::string_view data) {
  if (general_load_only_ || !internal::IsNumericTag(tag) || FldCount() >= kMaxEntries) return false;
  // 880s and $6 linkage are placed by their partners.
  if (internal::Is(tag, "880")) return false;
  const bool control = tag[0] == '0' && tag[1] == '0';
  // A second 008 changes the first.
  const bool is008 = internal::Is(tag, "008");
  if (is008 && (data.empty() || (fld008_index_ >= 0 && fld008_index_ < FldCount() &&
                                 !fields_[static_cast<size_t>(fld008_index_)].deleted)))
    return false;
  std::string_view ind;
  std::array<char, 2> stored_ind{};  // the indicators as the entry keeps them
  std::string_view text = data;
  if (control) {
    if (data.find(kDelimiter) != std::string_view::npos) return false;
  } else {
    if (data.size() < 3 || data[2] != kDelimiter) return false;
    if (remove_duplicate_oclc_ && internal::Is(tag, "035")) return false;
    ind = data.substr(0, 2);
    text = data.substr(2);
    for (size_t i = 0; i < 2; ++i)
      stored_ind[i] = force_invalid_indicators_ && !internal::IsValidIndicator(ind[i]) ? ' ' : ind[i];
  }

  // FldOrderKey also makes the tag's order pattern the active one. The
  // split below refuses a text with the $6 marker, so the key is taken as
  // of a text without one.
  const std::string_view key = FldOrderKeyOf(tag, ind, text, true, load_order_key_);
  // The slots the new entry will take, filled before it exists.
  std::vector<SubfieldEntry> slots;
  if (!spare_subfields_.empty()) {
    slots = std::move(spare_subfields_.back());
    spare_subfields_.pop_back();
  }
  PlainSplit split;
  LoadDecomposition decomposition{};
  const std::string_view stored(stored_ind.data(), stored_ind.size());
  const bool split_decomposed = !control && SplitDecomposed(tag, stored, text, key, slots, split, decomposition);
  if (!control && !split_decomposed && !SplitPlainSubfields(tag, text, slots, split)) {
    spare_subfields_.push_back(std::move(slots));
    return false;
  }

  FieldEntry& entry = fields_.emplace_back();
  entry.subfields = std::move(slots);
  internal::AppendShort(entry.tag, tag);
  entry.control = control;
  entry.changed = true;
  entry.order_key.assign(key);
  entry.plain_load = !control;
  if (!control) internal::AppendShort(entry.ind, stored);
  const int added = FldCount() - 1;
  FldPointer(added);
  if (is008) fld008_index_ = added;
  if (split_decomposed) {
    decomposition.field = added;
    load_decompositions_.push_back(decomposition);
  }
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
    AttachPlainSubfields(entry, split);
  } else if (!text.empty()) {
    // A control field's text is one subfield, stored under code 9.
    if (entry.subfields.empty()) entry.subfields.emplace_back();
    SubfieldEntry& e = entry.subfields[0];
    e.Clear();
    const SfdOrderPlace place = SfdOrderLookup("9", false, "");
    SetCode(e, "9");
    if (is008) {
      // Cut or padded with blanks to the length of the format's 008.
      std::string padded(format_code_ == "H" ? 32 : 40, ' ');
      std::copy_n(text.data(), std::min(text.size(), padded.size()), padded.data());
      SetText(e, padded);
    } else {
      SetText(e, text);
    }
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
  if (f.control || !f.order_key_suffix.empty() || internal::HasMarker6(text)) return false;
  std::string built;
  if (FldOrderKeyOf(f.tag, f.ind, text, true, built) != f.order_key) return false;
  // Split into spare slots, so that a refusal leaves the field whole.
  std::vector<SubfieldEntry>& slots = reload_slots_;
  PlainSplit split;
  if (!SplitPlainSubfields(f.tag, text, slots, split)) return false;
  const int saved_subfield = sfd_pointer_;
  f.changed = true;
  f.subfields.swap(slots);
  AttachPlainSubfields(f, split);
  SfdPointer(saved_subfield);
  return true;
}

}  // namespace quillmend::marc
