// Adding fields and subfields: FldAdd checks and completes a field, keys it,
// places it in field order and splits its text; SfdAdd applies the subfield
// rules ($6 first, OCLC duplicates, missing codes, control fields) and
// stores each subfield with its two comparison forms.
#include "marc/utf8_marc_record.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>

#include "marc/exchange/load_state.h"
#include "marc/record/byte_scan.h"
#include "marc/record/record_internal.h"
#include "marc/text/text_rules_internal.h"

namespace quillmend::marc {

using internal::FieldEntry;
using internal::kDelimiter;
using internal::kMarker6;
using internal::SubfieldEntry;

void Utf8MarcRecordClass::SetDefaultSfdOrders() {
  // The built-in tables are parsed once per process and copied into each
  // record object; the copy is the object's own to change.
  static const std::array<SfdOrderTable, kFormatFamilyCount> kDefaults = [] {
    std::array<SfdOrderTable, kFormatFamilyCount> tables;
    for (const FormatFamily family : {FormatFamily::kAuthority, FormatFamily::kBibliographic,
                                      FormatFamily::kHoldings, FormatFamily::kOther})
      SetDefaultSfdOrder(tables[static_cast<size_t>(family)], family);
    return tables;
  }();
  for (const FormatFamily family : {FormatFamily::kAuthority, FormatFamily::kBibliographic,
                                    FormatFamily::kHoldings, FormatFamily::kOther}) {
    const auto f = static_cast<size_t>(family);
    DetachActivePattern();
    sfd_order_[f] = kDefaults[f];
    sfd_order_pending_[f] = true;
  }
  orders_pending_ = true;
}

SfdOrderPlace Utf8MarcRecordClass::SfdOrderLookup(std::string_view code, bool t_flag,
                                                  std::string_view pattern_if_unknown) const {
  if (ignore_sfd_order_) return SfdOrderPlace{1, sfd_kind::kLead, pattern_if_unknown};
  if (active_index_ != nullptr && code.size() == 1)
    return LookupSfdOrder(*active_pattern_, *active_index_, static_cast<unsigned char>(code[0]), t_flag,
                          pattern_if_unknown);
  return LookupSfdOrder(*active_pattern_, code, t_flag, pattern_if_unknown);
}

// ---- Field order links ------------------------------------------------------

void Utf8MarcRecordClass::UnlinkField(int field) {
  FieldEntry& f = fields_[static_cast<size_t>(field)];
  if (f.prev >= 0) {
    fields_[static_cast<size_t>(f.prev)].next = f.next;
  } else {
    head_ = f.next;
  }
  if (f.next >= 0) {
    fields_[static_cast<size_t>(f.next)].prev = f.prev;
  } else {
    tail_ = f.prev;
  }
  f.prev = f.next = -1;
}

void Utf8MarcRecordClass::LinkFieldBefore(int moving, int before) {
  UnlinkField(moving);
  FieldEntry& m = fields_[static_cast<size_t>(moving)];
  FieldEntry& b = fields_[static_cast<size_t>(before)];
  m.prev = b.prev;
  if (b.prev >= 0) {
    fields_[static_cast<size_t>(b.prev)].next = moving;
  } else {
    head_ = moving;
  }
  m.next = before;
  b.prev = moving;
}

void Utf8MarcRecordClass::LinkFieldAfter(int moving, int after) {
  UnlinkField(moving);
  FieldEntry& m = fields_[static_cast<size_t>(moving)];
  FieldEntry& a = fields_[static_cast<size_t>(after)];
  m.next = a.next;
  if (a.next >= 0) {
    fields_[static_cast<size_t>(a.next)].prev = moving;
  } else {
    tail_ = moving;
  }
  m.prev = after;
  a.next = moving;
}

// Places the field just appended at the tail by its order key and suffix.
void Utf8MarcRecordClass::PlaceNewField(int added, bool force, bool pairing_on) {
  // A load adds fields mostly in order: when no field read so far has a
  // greater key, the walk would find nothing and the field stays last.
  const FieldEntry& entry = fields_[static_cast<size_t>(added)];
  if (load_ != nullptr && load_->loading_fields && !force && entry.order_key_suffix.empty() &&
      !(pairing_on && internal::Is(entry.tag, "880")) &&
      (load_->max_key_field < 0 ||
       CompareOrderKeys(fields_[static_cast<size_t>(load_->max_key_field)].order_key, entry.order_key) <= 0))
    return;
  PlaceNewFieldByWalk(added, force, pairing_on);
}

// Most fields a load adds stay last without it.
void Utf8MarcRecordClass::PlaceNewFieldByWalk(int added, bool force, bool pairing_on) {
  // Relinking never moves an entry, so these stay good.
  const std::string& key = fields_[static_cast<size_t>(added)].order_key;
  const std::string& suffix = fields_[static_cast<size_t>(added)].order_key_suffix;
  const std::string& tag = fields_[static_cast<size_t>(added)].tag;
  if (!suffix.empty()) {
    // Linked walk: a field with a $6 suffix goes among equal keys by its
    // suffix, or right after its linked partner.
    for (int i = head_; i >= 0; i = fields_[static_cast<size_t>(i)].next) {
      if (i == added) continue;
      const FieldEntry& f = fields_[static_cast<size_t>(i)];
      if (f.order_key > key) {
        LinkFieldBefore(added, i);
        marc_record_modified_ = true;
        return;
      }
      if (f.order_key < key) continue;
      if (f.order_key_suffix == suffix) {
        LinkFieldBefore(added, i);
        marc_record_modified_ = true;
        return;
      }
      if (!f.order_key_suffix.empty() && std::string_view(suffix).starts_with(f.order_key_suffix)) {
        if (f.next != added) LinkFieldAfter(added, i);
        return;
      }
      if (!f.order_key_suffix.empty() && f.order_key_suffix > suffix) {
        LinkFieldBefore(added, i);
        marc_record_modified_ = true;
        return;
      }
    }
    return;
  }
  if (internal::Is(tag, "880") && pairing_on) {
    for (int i = head_; i >= 0; i = fields_[static_cast<size_t>(i)].next) {
      if (i == added) continue;
      const FieldEntry& f = fields_[static_cast<size_t>(i)];
      if (f.order_key == key && !f.deleted && f.order_key_suffix.empty() && f.next >= 0) {
        LinkFieldAfter(added, i);
        return;
      }
    }
    return;
  }
  // (PlaceNewField has left where it is a field of a load that stays last.)
  for (int i = head_; i >= 0; i = fields_[static_cast<size_t>(i)].next) {
    if (i == added) continue;
    const FieldEntry& f = fields_[static_cast<size_t>(i)];
    if ((!f.deleted && f.order_key > key) || (f.order_key == key && force)) {
      if (TestFieldOrder() && !make_no_change_) {
        LinkFieldBefore(added, i);
        marc_record_modified_ = true;
      } else {
        flds_out_of_order_ = true;
      }
      return;
    }
  }
}

// ---- FldAdd -------------------------------------------------------------------

void Utf8MarcRecordClass::FldAdd(std::string_view sNewTag, std::string_view sNewIndicators,
                                 std::string_view sNewFieldText, bool bForceToFirstPosition) {
  std::string tag(sNewTag);
  std::string ind(sNewIndicators);
  std::string_view text = sNewFieldText;
  std::string owned;  // the text, when it has to be completed

  bool pairing_on = false;
  if (!internal::Is(tag, "880")) {
    const size_t m = text.find(kMarker6);
    if (m != std::string::npos && internal::Mid(text, m + 2, 3) == tag) tag = "880";
  }
  if (internal::Is(tag, "880")) pairing_on = fld_order_.Switches(FamilyOfFormat(format_code_)).pairing;

  // A second 008 changes the first, unless that one is deleted: then the new
  // 008 is added and becomes the record's 008, so it is not lost on output.
  if (internal::Is(tag, "008") && fld008_index_ >= 0 && fld008_index_ < FldCount() &&
      !fields_[static_cast<size_t>(fld008_index_)].deleted) {
    Change008Value(0, text);
    return;
  }
  if (!internal::IsNumericTag(tag)) return;
  if (FldCount() >= kMaxEntries) return;

  // FldOrderKey also makes the tag's subfield-order pattern the active one.
  const std::string key = FldOrderKey(tag, ind, text);
  const bool text_was_empty = text.empty();

  const bool control = tag.starts_with("00");
  if (control) {
    ind.clear();
    if (!text.empty() && text[0] == kDelimiter) text = internal::Mid(text, 2);
    if (internal::Is(tag, "008")) {
      owned.assign(text);
      owned.resize(format_code_ == "H" ? 32 : 40, ' ');
      text = owned;
    }
  } else {
    ind = (ind + "  ").substr(0, 2);
    if (force_invalid_indicators_) {
      for (char& c : ind)
        if (!internal::IsValidIndicator(c)) c = ' ';
    }
    if (!text.empty() && text[0] != kDelimiter) {
      owned.assign(1, kDelimiter).append("a").append(text);
      text = owned;
    }
  }

  FieldEntry& entry = AppendFieldEntry();
  entry.tag = tag;
  entry.ind = ind;
  entry.control = control;
  entry.changed = true;
  const size_t marker = key.find(kMarker6);
  entry.order_key = key.substr(0, marker);
  entry.order_key_suffix = marker == std::string::npos ? std::string() : key.substr(marker);
  const int added = FldCount() - 1;

  FldPointer(added);
  if (internal::Is(tag, "008")) fld008_index_ = added;

  if (added == 0) {
    head_ = tail_ = 0;
  } else {
    FieldEntry& f = fields_[static_cast<size_t>(added)];
    fields_[static_cast<size_t>(tail_)].next = added;
    f.prev = tail_;
    f.next = -1;
    tail_ = added;
    PlaceNewField(added, bForceToFirstPosition, pairing_on);
  }
  if (!text_was_empty) FldLoadSubfields(added, text);
}

void Utf8MarcRecordClass::FldAddGeneric(std::string_view sNewTag, std::string_view sNewIndicators,
                                        std::string_view sNewFieldText, int) {
  FldAdd(sNewTag, sNewIndicators, sNewFieldText, false);
}

// ---- Splitting a field's text ---------------------------------------------------

void Utf8MarcRecordClass::FldLoadSubfields(int field, std::string_view text) {
  FieldEntry& f = fields_[static_cast<size_t>(field)];
  EmptySubfields(f);
  // Blanks of an LC control number in 010 (and the control fields) stay.
  const bool trim = f.tag >= "011";
  bool lost_blanks = false;  // which a load notes
  auto trimmed = [trim, &lost_blanks](std::string_view s) {
    if (!trim) return s;
    const std::string_view t = internal::TrimView(s);
    lost_blanks = lost_blanks || t.size() != s.size();
    return t;
  };
  if (f.control) {
    parsing_ = true;
    SfdAdd("", text);
    parsing_ = false;
    return;
  }
  const size_t first = text.find(kDelimiter);
  if (first == std::string_view::npos) return;
  std::string code(internal::Mid(text, first + 1, 1));
  std::string_view rest = trimmed(internal::Mid(text, first + 2));
  do {
    std::string_view piece;
    std::string next;
    const size_t d = rest.find(kDelimiter);
    if (d == std::string_view::npos) {
      piece = rest;
      rest = {};
    } else {
      // A blank code is no blank of a text: it is said as a missing code.
      const std::string_view code_read = internal::Mid(rest, d + 1, 1);
      next = std::string(trim ? internal::TrimView(code_read) : code_read);
      piece = trimmed(rest.substr(0, d));
      rest = trimmed(internal::Mid(rest, d + 2));
    }
    parsing_ = true;
    SfdAdd(code, piece);
    parsing_ = false;
    code = next;
  } while (!rest.empty());
  if (lost_blanks && load_ != nullptr) load_->field_trimmed = true;
}

// ---- SfdAdd -------------------------------------------------------------------

bool Utf8MarcRecordClass::DeferringForms() const { return load_ != nullptr && load_->defer_forms; }

void Utf8MarcRecordClass::StoreSubfieldForms(const FieldEntry& field, SubfieldEntry& entry,
                                             FormsRecipe recipe) {
  if (DeferringForms()) {
    entry.forms_pending = recipe;
    return;
  }
  MakeSubfieldForms(field, entry, recipe, FormsBasisNow());
}

Utf8MarcRecordClass::FormsBasis Utf8MarcRecordClass::FormsBasisNow() const {
  FormsBasis basis;
  basis.mode = TextRulesMode();
  basis.format_code = format_code_;
  basis.authority = leader_.size() > 6 && leader_[6] == 'z';
  basis.own_scheme =
      normalization_scheme_.size() == 1 && (normalization_scheme_[0] == 'P' || normalization_scheme_[0] == 'V');
  return basis;
}

namespace {

// False when `text` holds no mark that begins or ends a nonfiling zone: no
// octet 0xC2 (the lead of both marks) in UTF-8, no 0x88 or 0x89 outside it.
// With `readable_end`, the octets up to it may be read past the text's end.
// A field's first $a asks; a library search for each costs more in calls
// and mispredicted branches than the short texts take to read.
bool MayHoldNonfilingMark(std::string_view text, bool utf8, const char* readable_end) {
  if (text.empty()) return false;
  const scan::MaskedOctet mark{static_cast<unsigned char>(utf8 ? 0xFF : 0xFE),
                               static_cast<unsigned char>(utf8 ? 0xC2 : 0x88)};
  return scan::Any(text, mark, readable_end);
}

}  // namespace

namespace {

using FormsRecipe = internal::RecordStorage::FormsRecipe;

// What the forms of a load's subfields are made by, told once per record.
// Only forms are added to the stores while they are made, so the texts'
// store stays where it is: its place and size are read once, and a text in
// it has the rest of the store after it, which the walks may read in blocks
// past the text's end.
struct LoadFormsPlan {
  text_rules::LoadFormRules first_rules;  // a field's first subfield: plain form in scheme "V", NACO in "P"
  text_rules::LoadFormRules rules;        // the subfields after it, in the scheme in force
  const text_rules::NonfilingTable* nonfiling_table = nullptr;
  const char* texts_at = nullptr;
  std::size_t texts_size = 0;
  // The limit keeps a code's size other than 1 from passing in a store past
  // 32 bits of octets (PlainSpans).
  std::uint64_t code_limit = 0;
  bool own_scheme = false;  // "P" or "V": first subfields are made here too
  bool utf8_mode = false;   // the record's, which tells the marks of a nonfiling zone

  const char* TextsEnd() const { return texts_at + texts_size; }
  // Whether a subfield's code and text lie in the store as a load puts
  // them, its code one octet: then its views need no more tests. The code's
  // span is read whole: one octet at an offset below the store's size is
  // one compare, its size above the offset.
  bool PlainSpans(const SubfieldEntry& entry) const {
    std::uint64_t code;
    static_assert(sizeof(entry.code) == sizeof(code) && offsetof(StoreSpan, size) == 4 &&
                  std::endian::native == std::endian::little);
    std::memcpy(&code, &entry.code, sizeof(code));
    return (std::size_t{entry.text.offset} + entry.text.size <= texts_size) &
           (code - (std::uint64_t{1} << 32) < code_limit);
  }
  // Requires PlainSpans(entry).
  std::string_view TextOf(const SubfieldEntry& entry) const {
    return std::string_view(texts_at + entry.text.offset, entry.text.size);
  }
  // The end of the octets readable from `text` on: the store's when the
  // text lies in it.
  const char* ReadableEnd(std::string_view text) const {
    const std::less_equal<const char*> not_after;
    return not_after(texts_at, text.data()) && not_after(text.data() + text.size(), TextsEnd()) ? TextsEnd()
                                                                                                : nullptr;
  }
};

// Keeps where a walk put a subfield's forms. (A compiler barrier between
// the two spans' stores, once kept against a wide store read back in
// halves, measured no faster: bench/marc_roundtrip while every load made
// its forms, a ratio of 1.005 without it to with it over 31 pairs, 2026-12.)
inline void KeepMade(SubfieldEntry& entry, const text_rules::StoredForms& made) {
  entry.norm = made.Plain();
  entry.naco = made.Naco();
}

// The forms of a subfield other than a first $a, code `c`, by the rules of
// its place. Of the codes other than "a", only "d" makes the tag matter,
// and only in UTF-8.
template <bool kUtf8>
[[gnu::always_inline]] inline void KeepWalkedForms(const FieldEntry& field, SubfieldEntry& entry, unsigned char c,
                                                   std::string_view text, text_rules::LoadFormRules rules,
                                                   ByteStore& forms, const char* readable_end) {
  using text_rules::LoadForm;
  if (kUtf8 && c == 'd') {
    KeepMade(entry, text_rules::LoadFormsIntoStore<true, LoadForm::kSubfieldD>(text, rules, field.tag, forms,
                                                                               readable_end));
  } else {
    KeepMade(entry, text_rules::LoadFormsIntoStore<kUtf8, LoadForm::kSubfield>(text, rules, {}, forms, readable_end));
  }
}

// The forms of one subfield a load stored, by the recipe its place in the
// field gives (`first`), when the walks make them: a first subfield in a
// scheme of our own, or one after it other than a $a. A first $a the walks
// do not take goes to `first_a_rest`. False, the recipe left, for any other
// subfield, whose forms are the record's general maker's.
// In line, with KeepWalkedForms, and the two makers of the rare cases out
// of line (MakeFormsOfLoad): without the four annotations the round
// trip ran 1.7 % slower (bench/marc_roundtrip while every load made its
// forms, 21 pairs, 2026-12) and took 4.7 % more instructions (callgrind).
// On bench/marc_roundtrip_bench's LoadWrite/forms, which runs this code
// now, they measured even in time: a ratio of 0.995 with them to without,
// 21 pairs on a busy machine, 2026-12; but without them the forms maker
// (MakeFormsOfLoad and all it calls) took 11.6 % more instructions
// (callgrind, tools/record_digest over the sample's first 5 MB, 2026-12).
template <bool kUtf8, typename FirstARest>
[[gnu::always_inline]] inline bool MakeLoadForms(const LoadFormsPlan& plan, const FieldEntry& field,
                                                 SubfieldEntry& entry, bool first, ByteStore& forms,
                                                 FirstARest&& first_a_rest) {
  const FormsRecipe expected = first ? FormsRecipe::kFirst : FormsRecipe::kInsertedAfter;
  if (entry.forms_pending != expected || !plan.PlainSpans(entry)) [[unlikely]]
    return false;
  const auto c = static_cast<unsigned char>(plan.texts_at[entry.code.offset]);
  const std::string_view text = plan.TextOf(entry);
  if (!first) {
    if (c == 'a') [[unlikely]]
      return false;
    entry.forms_pending = FormsRecipe::kNone;
    KeepWalkedForms<kUtf8>(field, entry, c, text, plan.rules, forms, plan.TextsEnd());
    return true;
  }
  if (!plan.own_scheme) return false;
  entry.forms_pending = FormsRecipe::kNone;
  if (c != 'a') {
    KeepWalkedForms<kUtf8>(field, entry, c, text, plan.first_rules, forms, plan.TextsEnd());
    return true;
  }
  // A first $a loses its nonfiling zone. Most hold no mark of one and file
  // from their first character: the text is its own filing part then. In
  // UTF-8 the walks tell a mark, with no search first. A field whose
  // indicator skips characters, or a text with a mark, goes the long way.
  const bool skips = text_rules::SkipsNonfilingCharacters(plan.nonfiling_table, field.tag, field.ind);
  text_rules::StoredForms made = text_rules::StoredForms::Unmade();
  if (!skips && (kUtf8 || !MayHoldNonfilingMark(text, plan.utf8_mode, plan.TextsEnd()))) [[likely]]
    made = text_rules::LoadFormsIntoStore<kUtf8, text_rules::LoadForm::kFirstA>(text, plan.first_rules, {}, forms,
                                                                                plan.TextsEnd());
  if (made.Made()) [[likely]] {
    KeepMade(entry, made);
  } else {
    first_a_rest(field, entry, text, skips);
  }
  return true;
}

// The forms of every subfield a load left a recipe for, field by field.
// `other` makes those MakeLoadForms does not.
template <bool kUtf8, typename Fields, typename Other, typename FirstARest>
void MakeLoadFormsOfFields(Fields& fields, const LoadFormsPlan& told, ByteStore& forms, Other&& other,
                           FirstARest&& first_a_rest) {
  // A copy whose place no call is told of, so that it can stay in registers.
  const LoadFormsPlan plan = told;
  for (FieldEntry& field : fields) {
    // The slots in use, up to the last there is.
    if (field.last_used < 0 || field.subfields.empty()) continue;
    SubfieldEntry* entry = field.subfields.data();
    SubfieldEntry* const last =
        entry + std::min(static_cast<std::size_t>(field.last_used), field.subfields.size() - 1);
    if (!MakeLoadForms<kUtf8>(plan, field, *entry, true, forms, first_a_rest)) other(field, *entry);
    while (entry != last) {
      ++entry;
      if (!MakeLoadForms<kUtf8>(plan, field, *entry, false, forms, first_a_rest)) other(field, *entry);
    }
  }
}

}  // namespace

void Utf8MarcRecordClass::MakeFormsOfLoad() {
  // Taken out first: nothing the makers call makes them again.
  const FormsBasis basis = *std::move(pending_forms_);
  pending_forms_.reset();
  // What MakeSubfieldForms works out for each subfield is worked out here
  // once per record, for the recipes a load gives: a field's first
  // subfield, and those after it. A scheme the setter refused leaves first
  // subfields to MakeSubfieldForms, which goes through the setter.
  const text_rules::TextMode mode = basis.mode;
  text_rules::TextMode v_mode = mode;
  v_mode.naco_delimiter = false;
  text_rules::TextMode p_mode = mode;
  p_mode.naco_delimiter = true;
  const std::string_view record_type = basis.authority ? "A" : "B";
  LoadFormsPlan plan;
  plan.first_rules = text_rules::LoadFormRulesOf(basis.format_code, v_mode, p_mode);
  plan.rules = text_rules::LoadFormRulesOf(basis.format_code, mode, mode);
  plan.nonfiling_table = text_rules::NonfilingTableOf(record_type);
  plan.texts_at = texts_.data();
  plan.texts_size = texts_.size();
  plan.code_limit = std::min<std::uint64_t>(texts_.size(), std::uint64_t{1} << 32);
  plan.own_scheme = basis.own_scheme;
  plan.utf8_mode = mode.utf8;
  // Whether the store is due for packing is asked once: every form put in
  // it meanwhile is one of this load's, in use, which packing would only
  // copy.
  ByteStore& forms = FormsStoreToAppend();
  std::string scratch;
  // Out of line: see MakeLoadForms.
  const auto other = [this, &basis](FieldEntry& field, SubfieldEntry& entry) __attribute__((noinline)) {
    if (entry.forms_pending != FormsRecipe::kNone) MakeSubfieldForms(field, entry, entry.forms_pending, basis);
  };
  // A first $a's forms once the walks that tell a mark of a nonfiling zone
  // did not make them, or were not asked: with the zone removed if there
  // is one.
  const auto first_a_rest = [&](const FieldEntry& field, SubfieldEntry& entry, std::string_view filing,
                                bool skips) __attribute__((noinline)) {
    const char* readable = plan.TextsEnd();
    if (skips || MayHoldNonfilingMark(filing, mode.utf8, readable)) [[unlikely]] {
      std::size_t reset = 0;  // the indicators are a copy's in this use: left alone
      filing = text_rules::NonfilingCharactersRemoved(record_type, field.tag, field.ind, filing, true, mode.utf8,
                                                      scratch, reset);
      readable = plan.ReadableEnd(filing);
    }
    if (!mode.utf8) {
      const text_rules::StoredForms made = text_rules::LoadFormsIntoStore<false, text_rules::LoadForm::kFirstA>(
          filing, plan.first_rules, {}, forms, readable);
      if (made.Made()) [[likely]] {
        KeepMade(entry, made);
        return;
      }
    }
    text_rules::FirstSubfieldAFormsIntoStore(filing, v_mode, p_mode, forms, norm_scratch_, naco_scratch_, entry.norm,
                                             entry.naco, readable);
  };
  if (mode.utf8) {
    MakeLoadFormsOfFields<true>(fields_, plan, forms, other, first_a_rest);
  } else {
    MakeLoadFormsOfFields<false>(fields_, plan, forms, other, first_a_rest);
  }
}

void Utf8MarcRecordClass::MakeSubfieldForms(const FieldEntry& field, SubfieldEntry& entry, FormsRecipe recipe,
                                            const FormsBasis& basis) {
  entry.forms_pending = FormsRecipe::kNone;
  const std::string_view text = TextOf(entry);
  const std::string_view code = CodeOf(entry);
  const bool is_a = code.size() == 1 && code[0] == 'a';
  // Both forms come from the scheme in force, whatever scheme the rules
  // name, except for a field's first subfield (below).
  const text_rules::TextMode mode = basis.mode;
  const std::string_view format_code = basis.format_code;
  if (recipe != FormsRecipe::kFirst) {
    const size_t comma = is_a && recipe != FormsRecipe::kControl ? text.find(',') : std::string::npos;
    if (comma != std::string::npos && comma + 1 < text.size()) {
      text_rules::NormStringAndNacoSubfieldA(text, mode, mode, norm_scratch_, naco_scratch_);
    } else if (is_a && recipe == FormsRecipe::kInsertedAfter) {
      norm_scratch_.clear();
      text_rules::AppendNormString(norm_scratch_, text, true, mode);
      naco_scratch_.assign(norm_scratch_);
    } else {
      text_rules::NormStringAndNaco(text, mode, "P", format_code, field.tag, code, mode, norm_scratch_,
                                    naco_scratch_);
    }
    KeepForms(entry);
    return;
  }
  // The first subfield: its $a loses the nonfiling zone; the plain form is
  // made in scheme "V" and the NACO form in scheme "P". The scheme in force
  // is put back afterwards; one the setter refused is left as the setter
  // leaves it, so that case keeps going through the setter.
  const bool through_setter = !basis.own_scheme;
  std::string saved_scheme;
  if (through_setter) saved_scheme = normalization_scheme_;
  std::string scratch;
  std::string_view filing;
  if (is_a) {
    std::size_t reset = 0;  // the indicators are a copy's in this use: left alone
    filing = text_rules::NonfilingCharactersRemoved(basis.authority ? "A" : "B", field.tag, field.ind, text, true,
                                                    mode.utf8, scratch, reset);
  }
  if (through_setter) NormalizationScheme("V");
  text_rules::TextMode v_mode = mode;
  v_mode.naco_delimiter = false;
  text_rules::TextMode p_mode = mode;
  p_mode.naco_delimiter = true;
  if (through_setter) NormalizationScheme("P");
  if (!is_a) {
    text_rules::NormStringAndNaco(text, v_mode, "P", format_code, field.tag, code, p_mode, norm_scratch_,
                                  naco_scratch_);
  } else {
    text_rules::FirstSubfieldAForms(filing, v_mode, p_mode, norm_scratch_, naco_scratch_);
  }
  KeepForms(entry);
  if (through_setter) normalization_scheme_ = saved_scheme;
}

namespace {

StoreSpan AppendToStore(ByteStore& store, std::string_view form) {
  return {store.Append(form), static_cast<std::uint32_t>(form.size())};
}

// Edits add to a store without taking anything away: one grown well past
// its size at the last load or packing is mostly stale.
bool MostlyStale(const ByteStore& store, std::size_t packed_size, std::size_t more = 0) {
  return store.size() + more >= 4 * packed_size + 65536;
}

}  // namespace

StoreSpan Utf8MarcRecordClass::KeepText(std::string_view text) {
  MakePendingForms();  // the text is a subfield's new code or text
  if (MostlyStale(texts_, texts_packed_size_)) {
    const std::string own(text);  // packing moves the store, and the text may be in it
    PackTexts();
    return AppendToStore(texts_, own);
  }
  // An append reads a text of the store's own before it lets its old room go.
  return AppendToStore(texts_, text);
}

bool Utf8MarcRecordClass::TextsDueForPacking(std::size_t more) const {
  return MostlyStale(texts_, texts_packed_size_, more);
}

void Utf8MarcRecordClass::PackTexts() {
  MakePendingForms();  // from the texts where the load left them
  ByteStore packed;
  packed.reserve(texts_packed_size_);
  // Every slot, in use or not: an entry being filled in may not count as
  // in use yet.
  for (FieldEntry& field : fields_) {
    field.subfields_run = {};  // codes and texts are stored apart now
    for (SubfieldEntry& e : field.subfields) {
      e.code = AppendToStore(packed, CodeOf(e));
      e.text = AppendToStore(packed, TextOf(e));
    }
  }
  texts_.swap(packed);
  texts_packed_size_ = texts_.size();
}

ByteStore& Utf8MarcRecordClass::FormsStoreToAppend() {
  if (MostlyStale(forms_, forms_packed_size_)) PackForms();
  return forms_;
}

void Utf8MarcRecordClass::KeepForms(SubfieldEntry& entry, bool same) {
  ByteStore& forms = FormsStoreToAppend();
  entry.norm = AppendToStore(forms, norm_scratch_);
  entry.naco = same ? entry.norm : AppendToStore(forms, naco_scratch_);
}

void Utf8MarcRecordClass::PackForms() {
  MakePendingForms();  // so that every form is in the store it packs
  ByteStore packed;
  packed.reserve(forms_packed_size_);
  for (FieldEntry& field : fields_) {
    for (SubfieldEntry& e : field.subfields) {  // as PackTexts
      e.norm = AppendToStore(packed, FormOf(e.norm));
      e.naco = AppendToStore(packed, FormOf(e.naco));
    }
  }
  forms_.swap(packed);
  forms_packed_size_ = forms_.size();
}

void Utf8MarcRecordClass::SfdAdd(std::string_view sSubfieldCode, std::string_view sSubfieldText) {
  if (internal::FieldAt(fields_, fld_pointer_) == nullptr) return;
  std::string code(sSubfieldCode);
  std::string_view text = sSubfieldText;
  const int field = fld_pointer_;

  // Duplicate OCLC numbers: the 035 receiving a number another live 035
  // already holds is marked deleted (it still receives the subfield).
  std::string oclc;
  if (remove_duplicate_oclc_ && internal::Is(code, "a") && internal::Is(fields_[static_cast<size_t>(field)].tag, "035") &&
      IdentifyOclcNumber(text, oclc)) {
    if (load_ != nullptr && load_->loading_fields && load_->entry > 0 && oclc != text)
      NoteFieldRepair(fields_[static_cast<size_t>(field)].tag, load_->entry,
                      "its OCLC number is stored as \"" + oclc + "\"", NoteLoss::kSomething);
    text = oclc;
    // Every live 035 is examined, whatever text prefix an earlier find left.
    for (bool found = FldFindFirst("035", ""); found; found = FldFindNext("035", "")) {
      if (fld_pointer_ == field) continue;
      std::string other;
      if (SfdFindFirst("a", "") && IdentifyOclcNumber(SfdText(), other) && other == text) {
        FldPointer(field);
        FldDelete();
        break;
      }
    }
    FldPointer(field);
  }

  FieldEntry* f = &fields_[static_cast<size_t>(field)];
  if (!parsing_ && internal::Is(code, "6")) {
    const std::string key =
        FldOrderKey(f->tag, f->ind, std::string(1, kDelimiter).append("6").append(text).append(FldText()));
    const size_t marker = key.find(kMarker6);
    f->order_key_suffix = marker == std::string::npos ? std::string() : key.substr(marker);
    SfdMoveFirst(true);
    SfdInsertBefore(code, text);
    return;
  }

  if (code.size() != 1 || code[0] == ' ') {
    code = "9";
    if (!f->tag.starts_with("00")) {
      marc_record_modified_ = true;
      if (load_ != nullptr && load_->loading_fields && load_->entry > 0)
        NoteFieldRepair(f->tag, load_->entry, "a subfield without a code is stored as $9", NoteLoss::kSomething);
    }
  }

  // An own institution's $5 in an authority field ordered by $5 re-places
  // the field once the subfield is in.
  bool own_5 = false;
  if (internal::Is(code, "5") && internal::Is(format_code_, "A")) {
    const int64_t position = internal::Val(internal::Mid(f->order_key, 0, 3));
    const auto& ranges = fld_order_.Ranges(FormatFamily::kAuthority);
    if (f->order_key != "*" && position >= 1 && position <= static_cast<int64_t>(ranges.size()) &&
        ranges[static_cast<size_t>(position - 1)].method == fld_method::kLocal5First)
      own_5 = true;
  }

  if (f->control && f->last_used >= 0) {
    f->changed = true;
    SubfieldEntry& e = f->subfields[static_cast<size_t>(f->first_sfd >= 0 ? f->first_sfd : 0)];
    SetText(e, text);
    StoreSubfieldForms(*f, e, FormsRecipe::kControl);
    return;
  }

  if (f->last_used >= 0) {
    f->changed = true;
    if (SfdMoveLast(true)) {
      SfdInsertAfter(code, text);
      if (own_5 && !parsing_ && !nuc_.empty()) {
        std::string_view symbol = text;
        const size_t d = symbol.find(kDelimiter);
        if (d != std::string_view::npos) symbol = internal::TrimView(symbol.substr(0, d));
        const std::string symbol_s(symbol);
        if (nuc_.find("(" + symbol_s) != std::string::npos ||
            local_5_list_.find(std::string(1, kDelimiter) + "5" + symbol_s) != std::string::npos) {
          std::string t, i, x;
          FldLoadInfo(t, i, x);
          FldDelete();
          FldAdd(t, i, x, false);
        }
      }
      return;
    }
    f = &fields_[static_cast<size_t>(field)];
    EmptySubfields(*f);
  }

  EnsureActivePattern();
  f->last_used = 0;
  if (f->subfields.empty()) f->subfields.emplace_back();
  SubfieldEntry& e = f->subfields[0];
  e.Clear();
  const SfdOrderPlace place = SfdOrderLookup(code, false, "");
  SetCode(e, code);
  SetText(e, text);
  e.order_position = place.position;
  e.order_class = place.kind;
  StoreSubfieldForms(*f, e, FormsRecipe::kFirst);
  f->first_sfd = f->last_sfd = 0;
  SfdPointer(0);
}

}  // namespace quillmend::marc
