// What a load of an exchange-format record knows while it runs. It lives on
// MarcRecordIn's stack and is handed to the steps of the load; the general
// path's steps that serve a load as well as later edits (FldAdd, SfdAdd,
// the split) see it through the record's `load_`, null outside a load.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quillmend::marc::internal {

// What DecomposeAfterLoad has left to do for a field the own path split
// from its decomposed text, kept in field order.
struct LoadDecomposition {
  int field;
  bool ascii;  // nothing to decompose
  bool changed;
  std::uint8_t first_multi_size;
  std::array<char, 4> first_multi;
};

struct LoadState {
  explicit LoadState(std::vector<LoadDecomposition>& room) : decompositions(room) { decompositions.clear(); }
  LoadState(const LoadState&) = delete;
  LoadState& operator=(const LoadState&) = delete;

  // The data area of the record: a view of the record's own text, or of
  // `data_area_mended` when the load had to change it.
  std::string_view data_area{""};
  std::string data_area_mended;
  // The data area as the record's text holds it, while `data_area` is the
  // mended copy: where the notes of the mend look.
  std::string_view data_area_as_read;
  // The directory's end taken from the base address, not yet made sure of:
  // nothing may read the directory's text while it is set.
  bool directory_presumed = false;

  // While LoadFieldsFromDirectory runs.
  bool loading_fields = false;
  // The field with the greatest order key read so far (-1 none), an upper
  // bound for every live field's key.
  int max_key_field = -1;
  // The directory entry (from 1) whose field the general path is adding, so
  // that SfdAdd can name it in a repair note; 0 otherwise.
  int entry = 0;
  // The field just split lost blanks at the ends of its subfields' texts:
  // noted once the field is in, whichever path split it. The general path's
  // split sets it through the record's `load_`.
  mutable bool field_trimmed = false;
  // The data area as copied whole into the texts' store, and where the copy
  // starts there, with room for whole blocks past it (kSplitReadRoom). A
  // field's text that lies in the area is split where its copy lies, not
  // appended again. Empty when there is no copy, or once a step of the load
  // may have moved it (a packing of the store).
  std::string_view area;
  std::uint32_t area_base = 0;

  // Every field so far came by the own path, linked after the one read
  // before it, its subfields in the order of their slots unless the own
  // path moved one (`subfields_moved`). MarkModifiedIfReordered has nothing
  // to walk when the one is set and the other not.
  bool in_sequence = false;
  bool subfields_moved = false;
  // With no yield hook no code but the load's runs until it ends, and no
  // step of a load reads a field's changed mark or takes one off: every
  // field it makes is marked, and a step that changes one marks it again.
  // The own path leaves the marks of the fields it appends off meanwhile,
  // and the end of the load leaves them as its clear would.
  bool marks_deferred = false;
  // The comparison forms wait for the fields' final text (a field whose
  // text decomposition replaces is split twice): made once, at the end.
  bool defer_forms = false;

  // Plain fields are split from their decomposed text; what
  // DecomposeAfterLoad then has left to do for each is noted here.
  bool decompose = false;
  std::vector<LoadDecomposition>& decompositions;
  // False while no data field read holds an octet 0xCD or 0xEF, the leads
  // of the double-width and half marks, as far as the decomposition passes
  // tell. The fallback pass, a load that does not decompose, and a hook,
  // which could edit the record, leave it unknown (true).
  bool mark_lead = true;

  // Whether `text` lies in the copied data area, and where its copy starts.
  bool InArea(std::string_view text, std::uint32_t& at) const {
    const auto offset = reinterpret_cast<std::uintptr_t>(text.data()) - reinterpret_cast<std::uintptr_t>(area.data());
    at = area_base + static_cast<std::uint32_t>(offset);
    return offset < area.size() && text.size() <= area.size() - offset;
  }
};

// The octets a split reads past a text it stores: whole blocks of 64 from
// anywhere in the text.
inline constexpr std::size_t kSplitReadRoom = 64;

}  // namespace quillmend::marc::internal
