// RecordStorage: what a Utf8MarcRecordClass holds, apart from the class's
// public header. The record is a private base of this struct, so its member
// functions name the entries (FieldEntry, SubfieldEntry) and the members
// (fields_, texts_, ...) as their own, while no caller of the record sees
// either. Only src/marc includes this header. A member's initializer here is
// the value a new record object starts with; the constructors of the record
// (record/record_model.cpp) set the rest.
//
// Every entry is a plain struct; the record links and edits them, the
// helpers of record/record_internal.h read them.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "charset/utf8_char_class.h"
#include "common/context.h"
#include "marc/charset/charset_variant_internal.h"
#include "marc/exchange/load_note.h"
#include "marc/exchange/load_state.h"
#include "marc/order/order_internal.h"
#include "marc/record/byte_store.h"
#include "marc/text/text_mode.h"

namespace quillmend::marc::internal {

struct RecordStorage {
  // The record object that reads its settings through `context`, and the
  // one that owns its context. Requires: `context` outlives the object.
  explicit RecordStorage(Context& context) : context_(&context) {}
  explicit RecordStorage(std::unique_ptr<Context> owned)
      : context_(owned.get()), owned_context_(std::move(owned)) {}
  // The members point into one another (the active pattern, the order-key
  // callbacks): a storage is never copied or moved.
  RecordStorage(const RecordStorage&) = delete;
  RecordStorage& operator=(const RecordStorage&) = delete;

  // ----- entries of fields and subfields -----

  // How a subfield's comparison forms are made: as the first subfield of
  // its field, as one inserted after or before another, or as a control
  // field's text. A load leaves them pending (kNone once made).
  enum class FormsRecipe : std::uint8_t { kNone, kFirst, kInsertedAfter, kInsertedBefore, kControl };
  // What a subfield's comparison forms depend on besides its own code and
  // text and its field's tag and indicators: the record's settings when
  // they are made, or at the end of the load that left them pending.
  struct FormsBasis {
    text_rules::TextMode mode;  // TextRulesMode()
    std::string format_code;    // format_code_
    bool authority = false;     // leader/06 "z": the nonfiling rules of authority records
    bool own_scheme = false;    // NormalizationScheme "P" or "V", not one the setter refused
  };

  // Where a subfield's text or comparison form lies in the record's store
  // of them (texts_, forms_).
  using StoreSpan = marc::StoreSpan;
  // The bytes a span names; nothing for one the store no longer holds.
  static std::string_view SpanOf(std::string_view store, StoreSpan span) {
    // The bounds are tested once here: substr would test them again.
    return span.offset + std::size_t{span.size} <= store.size()
               ? std::string_view(store.data() + span.offset, span.size)
               : std::string_view();
  }

  struct SubfieldEntry {
    SubfieldEntry() {}  // as FieldEntry
    StoreSpan code;  // in texts_, see CodeOf
    StoreSpan text;  // in texts_, see TextOf
    StoreSpan norm;  // SfdNorm, made when stored or, after a load, when first needed
    StoreSpan naco;  // SfdNormNaco, likewise
    int next = -1;
    int prev = -1;
    int order_position = 1;
    int order_class = 2;
    FormsRecipe forms_pending = FormsRecipe::kNone;
    bool deleted = false;
    bool boolean1 = false;
    bool boolean2 = false;

    // Back to a new entry's values.
    void Clear() {
      code = text = norm = naco = {};
      next = prev = -1;
      order_position = 1;
      order_class = 2;
      forms_pending = FormsRecipe::kNone;
      deleted = boolean1 = boolean2 = false;
    }
  };

  // The scalar state of a field entry, apart so that an entry kept for
  // reuse is set back to a new one's in one assignment.
  struct FieldState {
    bool control = false;
    bool changed = false;
    bool deleted = false;
    bool boolean1 = false;
    bool boolean2 = false;
    // Stored by a load's own path (LoadPlainField), so
    // that a text that decomposition after an exchange load changes can be
    // split again the same way.
    bool plain_load = false;
    // The directory entry as read (12 octets but in a cut directory);
    // none for a field added later.
    std::uint8_t directory_size = 0;
    std::array<char, 12> directory{};
    // The subfields as the write gives them (each delimiter, code and
    // text), one run of texts_ just as a load's split left them; none for a
    // field split otherwise, or once anything changes its subfields or
    // moves the store's texts (whose octets are never rewritten in place).
    StoreSpan subfields_run;
    int next = -1;
    int prev = -1;
    int first_sfd = -1;
    int last_sfd = -1;
    int last_used = -1;  // highest slot in use
  };

  struct FieldEntry : FieldState {
    // Every member has its initializer; a constructor of our own keeps a
    // new entry from being zeroed whole first, once per field loaded.
    FieldEntry() {}
    std::string tag;
    std::string ind;  // "" for a control field
    std::string order_key;
    std::string order_key_suffix;
    std::vector<SubfieldEntry> subfields;

    // Back to a new entry's values, keeping the strings' buffers and the
    // subfield slots (none in use).
    void Reset() {
      ResetAllButTagAndIndicators();
      tag.clear();
      ind.clear();
    }
    // The same for a caller that sets the tag and indicators itself.
    void ResetAllButTagAndIndicators() {
      static_cast<FieldState&>(*this) = FieldState{};
      order_key.clear();
      order_key_suffix.clear();
    }
  };

  // The record's fields, in the order they were added. The entries a load
  // lets go stay alive for the next record, with their strings' buffers and
  // subfield slots: records of a file repeat their shapes, so the next
  // record's fields rarely allocate. Fields are only ever appended, and all
  // let go at once.
  class FieldEntries {
   public:
    std::size_t size() const { return count_; }
    bool empty() const { return count_ == 0; }
    FieldEntry& operator[](std::size_t i) { return entries_[i]; }
    const FieldEntry& operator[](std::size_t i) const { return entries_[i]; }
    FieldEntry* data() { return entries_.data(); }
    const FieldEntry* data() const { return entries_.data(); }
    FieldEntry* begin() { return entries_.data(); }
    FieldEntry* end() { return entries_.data() + count_; }
    const FieldEntry* begin() const { return entries_.data(); }
    const FieldEntry* end() const { return entries_.data() + count_; }
    // The entry the next append will give, with the slots of the field
    // that held its place last, to be filled before it is appended. It
    // stays valid until the fields change.
    FieldEntry& Next() {
      // Compared as places: a count of entries divides by their size.
      if (entries_.begin() + static_cast<std::ptrdiff_t>(count_) == entries_.end()) entries_.emplace_back();
      return entries_[count_];
    }
    // A new entry at the end, keeping the subfield slots Next() showed.
    FieldEntry& emplace_back() {
      FieldEntry& f = Next();
      f.Reset();
      ++count_;
      return f;
    }
    // The same, with the tag, indicators and order key of the field that
    // held the place last left for the caller to set, for the entry `next`
    // that Next() gave, the fields unchanged since.
    FieldEntry& AppendSettingTagIndicatorsAndKey(FieldEntry& next) {
      static_cast<FieldState&>(next) = FieldState{};
      next.order_key_suffix.clear();
      ++count_;
      return next;
    }
    void clear() { count_ = 0; }

   private:
    std::vector<FieldEntry> entries_;
    std::size_t count_ = 0;  // the entries in use, from the first
  };

  // ----- the load's own path (exchange/exchange_plain_fields.cpp) -----
  // How a plain field's text splits, see SplitPlainSubfields.
  struct PlainSplit {
    int stored = 0;  // subfields stored
    int yields = 0;  // yields the order tests of the general path make
    int first = 0;   // the slots of the first and last subfield in order
    int last = 0;
    StoreSpan run;                  // see FieldState::subfields_run
    bool moved = false;             // a subfield was moved into its place
    bool moves_reported = false;    // ... one other than a $w
    bool disorder_reported = false; // a subfield out of place was left there
    bool one_add = true;            // one piece handed to SfdAdd: none after the first stored or dropped
    bool trimmed = false;           // a blank at a piece's start or end, or at the text's end, was taken off
  };

  // A subfield's code and text, and a form of the forms store. The views
  // last until a code or text is next set, or a form next stored.
  std::string_view CodeOf(const SubfieldEntry& entry) const { return SpanOf(texts_, entry.code); }
  std::string_view TextOf(const SubfieldEntry& entry) const { return SpanOf(texts_, entry.text); }
  std::string_view FormOf(StoreSpan span) const { return SpanOf(forms_, span); }
  // Appends a blank field entry, with the subfield slots of one a load or
  // NewRecord let go.
  FieldEntry& AppendFieldEntry() { return fields_.emplace_back(); }

  // ----- record content -----
  Context* context_;  // set by the constructors
  std::unique_ptr<Context> owned_context_;
  std::string leader_;
  FieldEntries fields_;
  std::vector<SubfieldEntry> reload_slots_;  // scratch of ReloadPlainField and SplitInPlace
  std::string decompose_scratch_;            // room of the load's decompositions, kept at its size
  std::string joined_scratch_;               // scratch of LoadPlainField and DecomposeAfterLoad
  std::string load_order_key_;               // likewise: a key made for the field
  // The comparison forms of every subfield, one after another, so that a
  // load writes them in one run instead of into two strings per subfield.
  // A load empties the store; the forms of a changed subfield are added at
  // its end, and the store is packed once it is mostly stale.
  ByteStore forms_;
  std::size_t forms_packed_size_ = 0;  // size after the last load or packing
  // The subfield codes and texts, kept the same way. A plain field's text
  // is put in whole and its subfields name their pieces of it; a code or
  // text set later is added at the end.
  ByteStore texts_;
  std::size_t texts_packed_size_ = 0;
  // The basis of the forms the last load left pending, none once they are
  // made or the record is emptied (see MakePendingForms).
  std::optional<FormsBasis> pending_forms_;
  std::string norm_scratch_;           // the forms being made
  std::string naco_scratch_;
  // The running load's state (exchange/load_state.h), on MarcRecordIn's
  // stack; null outside a load. Only the steps the general path shares with
  // later edits read it here: the load's own steps are handed it.
  const internal::LoadState* load_ = nullptr;
  // Room of a load's decomposition notes, kept at its size.
  std::vector<internal::LoadDecomposition> load_decompositions_room_;
  int head_ = -1;
  int tail_ = -1;
  int fld008_index_ = -1;
  int fld008_length_ = 0;
  std::string directory_text_;
  std::string input_text_;
  std::string out_data_;  // MarcRecordOut's working buffer

  // ----- cursor -----
  int fld_pointer_ = -1;
  int sfd_pointer_ = -1;
  bool fld_was_found_ = false;
  bool sfd_was_found_ = false;
  bool fld_top_pending_ = false;
  bool fld_bottom_pending_ = false;
  bool sfd_top_pending_ = false;
  bool sfd_bottom_pending_ = false;
  std::string find_tag_list_;
  std::string find_field_prefix_;
  std::string find_code_list_;
  std::string find_subfield_prefix_;

  // ----- format and character sets -----
  std::string format_code_ = "B";
  bool is_authority_ = false;
  std::string charset_in_setting_ = "U";
  std::string charset_in_;  // decided by the load; "" while undecided
  std::string charset_out_ = "U";
  bool utf8_mode_ = true;
  bool ulc_flag_ = false;
  std::string encoding_scheme_;
  std::string normalization_scheme_ = "V";
  std::string legacy_set_code_ = "V";
  bool marc_record_translated_ = false;
  bool made_by_new_record_ = false;
  bool use_double_width_diacritics_ = false;
  bool registry_checked_ = false;
  bool bypass_decomposition_ = false;

  // ----- change and order state -----
  bool marc_record_modified_ = false;
  bool flds_out_of_order_ = false;
  bool subfields_out_of_order_ = false;
  std::string flds_with_sfds_out_of_order_;
  bool fld_order_changed_ = false;
  bool sfd_order_changed_ = false;
  bool make_no_change_ = false;
  bool no_test_field_order_ = false;     // kept inverted: reads True on a new object
  bool no_test_subfield_order_ = false;  // likewise
  bool ignore_sfd_order_ = false;
  bool orders_pending_ = true;
  bool parsing_ = false;  // on while FldLoadSubfields hands pieces to SfdAdd
  bool active_pattern_stale_ = false;  // set by FldPointer, see EnsureActivePattern
  FldOrderTables fld_order_;
  // The callbacks FldOrderKey hands the key rules, made once: the object
  // neither copies nor moves, so they keep pointing at it.
  FldOrderKeyEnv fld_order_key_env_;
  // Keys that depend on the tag alone, by family and numeric tag, worked
  // out once while the tables stay as they are (`fld_order_version_`).
  struct TagOrderKey {
    enum : std::uint8_t { kUnknown, kFixed, kVaries } state = kUnknown;
    std::string key;
  };
  std::array<std::vector<TagOrderKey>, kFormatFamilyCount> tag_order_keys_;
  std::array<std::uint64_t, kFormatFamilyCount> tag_order_keys_version_{};
  std::uint64_t fld_order_version_ = 1;  // counts the changes of fld_order_
  std::array<SfdOrderTable, kFormatFamilyCount> sfd_order_;
  // Per family: its subfield-order table waits for completion at the
  // family's next load or NewRecord.
  std::array<bool, kFormatFamilyCount> sfd_order_pending_{true, true, true, true};
  // The pattern of the current field's tag: an entry of its family's table,
  // not a copy, since it changes with every field made current; before a
  // table changes, DetachActivePattern moves it into a copy of its own.
  const SfdOrderPattern* active_pattern_ = &active_pattern_copy_;
  SfdOrderPattern active_pattern_copy_;
  // Per family, the pattern of each numeric tag and its code index, by tag
  // number (null: not yet looked up); emptied whenever a table changes, as
  // the pointers are into the table and into `sfd_pattern_indexes_`.
  struct TagSfdOrder {
    const SfdOrderPattern* pattern = nullptr;
    const SfdOrderIndex* index = nullptr;
  };
  std::array<std::vector<TagSfdOrder>, kFormatFamilyCount> sfd_tag_orders_;
  // Per family, the code index of each table entry a numeric tag selected,
  // and the index of the active pattern (null: ask the pattern itself).
  std::array<std::vector<std::unique_ptr<SfdOrderIndex>>, kFormatFamilyCount> sfd_pattern_indexes_;
  const SfdOrderIndex* active_index_ = nullptr;
  std::string fld_order_folder_;
  int sfd_order_debug_counter_ = 0;

  // ----- options -----
  bool remove_duplicate_oclc_ = false;
  bool remove_duplicative_035_ = true;
  bool remove_oclc_prefix_ = false;
  bool oclc_leading_zeroes_ = false;
  bool rda_recast_502_ = false;
  bool force_invalid_indicators_ = true;
  bool referring_to_vuzoder_ok_ = false;
  bool australian_subdivision_practice_ = false;
  bool disable_utf8_decomposition_ = false;
  bool characters_decomposed_ = false;
  bool preserve_leading_numeric_ = false;
  bool fixed_fields_naco_only_ = false;
  bool debug_on_ = false;
  std::string debug_file_path_;
  std::string ini_file_path_;
  std::string sorting_indicator_653_ = "9";

  // ----- texts and settings -----
  std::string is_marc_error_text_;
  std::string repair_text_;
  std::vector<LoadNote> repair_notes_;  // the notes of repair_text_, one by one
  bool loses_data_ = false;  // a note of repair_text_ loses something
  std::string out_error_text_;
  std::string xml_in_error_text_;
  std::string nuc_;
  std::string local_5_list_ = "\x1f" "5---";
  std::string national_institutions_ = "DLC DNLM CMalG-V";

  // ----- display forms (display/display_ffd_edit.cpp) -----
  // The characters FfdEdit.cfg allows at each position (from 1) of the 008,
  // and at each position of every other tag ("000" the leader) by tag and
  // position, so that rows of two tags never share an entry.
  std::map<std::int16_t, std::string> ffd_edit_values_008_;
  std::map<std::pair<std::string, std::int16_t>, std::string> ffd_edit_values_other_;
  bool ffd_edit_loaded_ = false;  // FfdEdit.cfg was read (or tried) for this object
  std::string rtf_color_table_extension_;

  // ----- record structure tests (record/record_tests.cpp) -----
  std::string empty_subfield_tags_auth_;
  std::string empty_subfield_tags_bib_;
  std::string empty_subfield_tags_hold_;

  // ----- text rules (text/text_*.cpp) -----
  std::string home_institution_ = "Pellmoor";

  // ----- call numbers (text/text_callno.cpp) -----
  std::string site_database_name_;
  bool site_database_name_read_ = false;

  // ----- character sets (charset/charset_sets.cpp) -----
  internal::TranslationTable translation_table_;
  internal::PendingMarkBuffer pending_marks_;

  // ----- the record's character object, the cursor of its character walks -----
  charset::Utf8CharClass char_;

  // ----- conversion (convert/convert_*.cpp) -----
  int printer_line_width_ = 120;

  // ----- XML forms (xml/…) -----
  std::string mods_handle_url_prefix_;
  // The octets the last XMLRecordOut wrote as U+FFFD.
  int xml_record_out_replacements_ = 0;

  // ----- the load's own path -----
  // Set by the tests that compare the load's own path with the general
  // one: every field then takes the general path.
  bool general_load_only_ = false;
};

}  // namespace quillmend::marc::internal
