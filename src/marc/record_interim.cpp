// INTERIM definitions of members whose owners have not landed yet, so that
// the record object links and loads records meanwhile. Each block names the
// file that will define the members for good; whoever lands that file
// deletes the matching block here in the same commit (the linker reports a
// duplicate otherwise).
#include "marc/utf8_marc_record.h"

#include "marc/record_internal.h"
#include "marc/text_rules_internal.h"

namespace quillmend::marc {

using internal::AsciiUpper;
using internal::FieldEntry;
using internal::kDelimiter;
using internal::SubfieldEntry;

// ---------------------------------------------------------------------------
// Field and subfield order members (record_order*.cpp), as thin wrappers
// over the free functions of record_order_internal.h.
// ---------------------------------------------------------------------------

void Utf8MarcRecordClass::ClearFldOrder(std::string_view sMarcFormat) {
  if (!fields_.empty()) return;
  orders_pending_ = true;
  marc::ClearFldOrder(fld_order_, FamilyOfFormat(sMarcFormat));
}

void Utf8MarcRecordClass::SetFldOrder(std::string_view sMarcFormat, std::string_view sBeginTag,
                                      std::string_view sEndTag, int iSortMethod) {
  if (!fields_.empty()) return;
  marc::SetFldOrder(fld_order_, FamilyOfFormat(sMarcFormat), sBeginTag, sEndTag,
                    static_cast<std::int16_t>(iSortMethod));
}

void Utf8MarcRecordClass::SetDefaultFldOrderAuth() {
  if (!fields_.empty()) return;
  orders_pending_ = true;
  SetDefaultFldOrder(fld_order_, FormatFamily::kAuthority);
}
void Utf8MarcRecordClass::SetDefaultFldOrderBib() {
  if (!fields_.empty()) return;
  orders_pending_ = true;
  SetDefaultFldOrder(fld_order_, FormatFamily::kBibliographic);
}
void Utf8MarcRecordClass::SetDefaultFldOrderHold() {
  if (!fields_.empty()) return;
  orders_pending_ = true;
  SetDefaultFldOrder(fld_order_, FormatFamily::kHoldings);
}

void Utf8MarcRecordClass::PrepareFldOrder(FormatFamily family) {
  marc::PrepareFldOrder(fld_order_, family);
}

std::string Utf8MarcRecordClass::FldOrderKey(std::string_view tag, std::string_view indicators,
                                             std::string_view text) {
  SelectSfdOrderPattern(tag);
  FldOrderKeyEnv env;
  env.nuc = nuc_;
  env.local5_list = local_5_list_;
  env.sort_653 = sorting_indicator_653_;
  env.norm_string = [this](std::string_view t) { return NormString(t, true, "V"); };
  env.remove_delimiters = [this](std::string_view t) { return RemoveDelimiters(t, "", ""); };
  env.yield = [this] { context_->Yield(); };
  return marc::FldOrderKey(fld_order_, FamilyOfFormat(format_code_), env, tag, indicators, text);
}

void Utf8MarcRecordClass::ClearSfdOrder(std::string_view sMarcFormat) {
  const auto family = static_cast<size_t>(FamilyOfFormat(sMarcFormat));
  sfd_order_[family].clear();
  sfd_order_pending_[family] = true;
  orders_pending_ = true;
}

void Utf8MarcRecordClass::SetSfdOrder(std::string_view sMarcFormat, std::string_view sTag,
                                      std::string_view sInstruction) {
  if (!fields_.empty()) return;
  ParseSfdOrderPattern(sfd_order_[static_cast<size_t>(FamilyOfFormat(sMarcFormat))], sTag,
                       sInstruction);
}

int Utf8MarcRecordClass::SfdMax() const {
  return static_cast<int>(sfd_order_[static_cast<size_t>(FormatFamily::kBibliographic)].size());
}

void Utf8MarcRecordClass::PrepareSfdOrder(FormatFamily family) {
  const auto f = static_cast<size_t>(family);
  if (!sfd_order_pending_[f]) return;
  sfd_order_pending_[f] = false;
  CompleteSfdOrder(sfd_order_[f]);
}

void Utf8MarcRecordClass::SelectSfdOrderPattern(std::string_view tag) {
  active_pattern_ =
      marc::SelectSfdOrderPattern(sfd_order_[static_cast<size_t>(FamilyOfFormat(format_code_))], tag);
}

int Utf8MarcRecordClass::SfdOrderTest(int slot) {
  if (ignore_sfd_order_) return 0;
  const FieldEntry* f = internal::FieldAt(fields_, fld_pointer_);
  if (f == nullptr || slot < 0 || slot >= static_cast<int>(f->subfields.size())) return 0;
  const SubfieldEntry& s = f->subfields[static_cast<size_t>(slot)];
  std::string_view prev_code;
  std::string_view next_code;
  if (s.prev >= 0) prev_code = f->subfields[static_cast<size_t>(s.prev)].code;
  if (s.next >= 0) next_code = f->subfields[static_cast<size_t>(s.next)].code;
  bool t_before = false;
  if (active_pattern_.ambiguous.find(s.code) != std::string::npos) {
    int guard = static_cast<int>(f->subfields.size());
    for (int i = f->first_sfd; i >= 0 && i != slot && guard-- > 0;
         i = f->subfields[static_cast<size_t>(i)].next) {
      const SubfieldEntry& e = f->subfields[static_cast<size_t>(i)];
      if (!e.deleted && e.code == "t") t_before = true;
    }
  }
  return marc::SfdOrderTest(active_pattern_, s.code, s.prev >= 0 ? &prev_code : nullptr,
                            s.next >= 0 ? &next_code : nullptr, t_before);
}

// ---------------------------------------------------------------------------
// Character-object work of the character sets (record_charset*.cpp): no
// decomposition and no double-width adjustment until the tables land.
// ---------------------------------------------------------------------------

std::string Utf8MarcRecordClass::DecomposeUnicodeCharactersInString(std::string_view text,
                                                                    bool& changed) {
  changed = false;
  return std::string(text);
}

std::string Utf8MarcRecordClass::AdjustDoubleHalfDiacritics(std::string_view text) {
  return std::string(text);
}

}  // namespace quillmend::marc
