// Subfield order of Utf8MarcRecordClass: the members that fill the
// per-family pattern tables, their preparation, the active pattern of the
// field in hand and the order test that the inserting and shifting members
// ask. The pattern rules themselves are the free functions of
// order/order_internal.h.
#include "marc/utf8_marc_record.h"

#include <cstddef>
#include <string>
#include <string_view>

#include "marc/record/record_internal.h"
#include "marc/order/order_internal.h"

namespace quillmend::marc {

namespace {

std::size_t Index(FormatFamily f) { return static_cast<std::size_t>(f); }

}  // namespace

void Utf8MarcRecordClass::ClearSfdOrder(std::string_view sMarcFormat) {
  const std::size_t f = Index(FamilyOfFormat(sMarcFormat));
  DetachActivePattern();
  sfd_order_[f].clear();
  sfd_order_pending_[f] = true;
  orders_pending_ = true;
}

void Utf8MarcRecordClass::SetSfdOrder(std::string_view sMarcFormat, std::string_view sTag,
                                      std::string_view sInstruction) {
  if (!fields_.empty()) return;  // orders change only while no field is held
  DetachActivePattern();
  ParseSfdOrderPattern(sfd_order_[Index(FamilyOfFormat(sMarcFormat))], sTag, sInstruction);
}

int Utf8MarcRecordClass::SfdMax() const {
  return static_cast<int>(sfd_order_[Index(FormatFamily::kBibliographic)].size());
}

void Utf8MarcRecordClass::PrepareSfdOrder(FormatFamily family) {
  const std::size_t f = Index(family);
  if (!sfd_order_pending_[f]) return;
  sfd_order_pending_[f] = false;
  DetachActivePattern();
  // An emptied table (a configuration file without subfield orders) gets the
  // family's defaults. They are completed like any other table: left as they
  // are, a tag outside the table would take the pattern of its last entry.
  if (sfd_order_[f].empty()) SetDefaultSfdOrder(sfd_order_[f], family);
  CompleteSfdOrder(sfd_order_[f]);
}

// SelectSfdOrderPattern is inline, in the header; this is its look-up.
void Utf8MarcRecordClass::SelectSfdOrderPatternFirst(std::size_t f, std::string_view tag) {
  SfdOrderTable& table = sfd_order_[f];
  // An empty table is completed by the search, so nothing found in it
  // before could be kept; a tag that is not numeric has no place to be kept.
  const int number = NumericTagNumber(tag);
  if (number < 0 || table.empty()) {
    active_pattern_ = &marc::SelectSfdOrderPattern(table, tag);
    active_index_ = nullptr;
    return;
  }
  const SfdOrderPattern& pattern = marc::SelectSfdOrderPattern(table, tag);
  const auto at = static_cast<std::size_t>(&pattern - table.data());
  std::vector<std::unique_ptr<SfdOrderIndex>>& indexes = sfd_pattern_indexes_[f];
  if (indexes.size() < table.size()) indexes.resize(table.size());
  if (indexes[at] == nullptr) indexes[at] = std::make_unique<SfdOrderIndex>(IndexSfdOrderPattern(pattern));
  std::vector<TagSfdOrder>& known = sfd_tag_orders_[f];
  if (known.empty()) known.resize(kNumericTagCount);
  known[static_cast<std::size_t>(number)] = {&pattern, indexes[at].get()};
  active_pattern_ = &pattern;
  active_index_ = indexes[at].get();
}

void Utf8MarcRecordClass::DetachActivePattern() {
  for (auto& known : sfd_tag_orders_) known.clear();
  for (auto& indexes : sfd_pattern_indexes_) indexes.clear();
  active_index_ = nullptr;
  if (active_pattern_ == &active_pattern_copy_) return;
  active_pattern_copy_ = *active_pattern_;
  active_pattern_ = &active_pattern_copy_;
}

int Utf8MarcRecordClass::SfdOrderTest(int slot) {
  if (ignore_sfd_order_) return 0;
  const FieldEntry* field = internal::FieldAt(fields_, fld_pointer_);
  if (field == nullptr) return 0;
  const auto& subs = field->subfields;
  const auto at = [&](int i) -> const SubfieldEntry* {
    return i >= 0 && i <= field->last_used && i < static_cast<int>(subs.size())
               ? &subs[static_cast<std::size_t>(i)]
               : nullptr;
  };
  const SubfieldEntry* s = at(slot);
  if (s == nullptr) return 0;
  const SubfieldEntry* prev = at(s->prev);
  const SubfieldEntry* next = at(s->next);
  const std::string_view code = CodeOf(*s);
  const std::string_view prev_code = prev != nullptr ? CodeOf(*prev) : "";
  const std::string_view next_code = next != nullptr ? CodeOf(*next) : "";

  // Whether an undeleted $t precedes the subfield; only ambiguous codes ask.
  bool t_before = false;
  if (active_index_ != nullptr && code.size() == 1 ? active_index_->ambiguous[static_cast<unsigned char>(code[0])]
                                                   : active_pattern_->ambiguous.find(code) != std::string::npos) {
    for (const SubfieldEntry* e = at(field->first_sfd); e != nullptr && e != s; e = at(e->next)) {
      context_->Yield();
      if (!e->deleted && CodeOf(*e) == "t") {
        t_before = true;
        break;
      }
    }
  }
  if (active_index_ != nullptr && code.size() == 1 && (prev == nullptr || prev_code.size() == 1) &&
      (next == nullptr || next_code.size() == 1)) {
    const auto octet = [](std::string_view c) { return static_cast<unsigned char>(c[0]); };
    const unsigned char p = prev != nullptr ? octet(prev_code) : 0;
    const unsigned char n = next != nullptr ? octet(next_code) : 0;
    return marc::SfdOrderTest(*active_pattern_, *active_index_, octet(code), prev != nullptr ? &p : nullptr,
                              next != nullptr ? &n : nullptr, t_before);
  }
  return marc::SfdOrderTest(*active_pattern_, code, prev != nullptr ? &prev_code : nullptr,
                            next != nullptr ? &next_code : nullptr, t_before);
}

}  // namespace quillmend::marc
