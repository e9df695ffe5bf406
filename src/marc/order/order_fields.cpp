// Field order of Utf8MarcRecordClass: the members that fill the per-family
// range tables, their preparation before a record of the family is loaded
// or made, and the order key by which FldAdd places a field. The table rules
// themselves are the free functions of order/order_internal.h.
#include "marc/utf8_marc_record.h"

#include <string>
#include <string_view>

#include "marc/record/record_internal.h"
#include "marc/order/order_internal.h"

namespace quillmend::marc {

void Utf8MarcRecordClass::ClearFldOrder(std::string_view sMarcFormat) {
  if (!fields_.empty()) return;  // orders change only while no field is held
  orders_pending_ = true;
  ++fld_order_version_;
  marc::ClearFldOrder(fld_order_, FamilyOfFormat(sMarcFormat));
}

void Utf8MarcRecordClass::SetFldOrder(std::string_view sMarcFormat, std::string_view sBeginTag,
                                      std::string_view sEndTag, int iSortMethod) {
  if (!fields_.empty()) return;
  ++fld_order_version_;
  marc::SetFldOrder(fld_order_, FamilyOfFormat(sMarcFormat), sBeginTag, sEndTag,
                    static_cast<std::int16_t>(iSortMethod));
}

void Utf8MarcRecordClass::SetDefaultFldOrderAuth() { SetDefaultFldOrderOf(FormatFamily::kAuthority); }
void Utf8MarcRecordClass::SetDefaultFldOrderBib() {
  SetDefaultFldOrderOf(FormatFamily::kBibliographic);
}
void Utf8MarcRecordClass::SetDefaultFldOrderHold() { SetDefaultFldOrderOf(FormatFamily::kHoldings); }

void Utf8MarcRecordClass::SetDefaultFldOrderOf(FormatFamily family) {
  if (!fields_.empty()) return;
  orders_pending_ = true;  // as ClearFldOrder does
  ++fld_order_version_;
  SetDefaultFldOrder(fld_order_, family);
}

void Utf8MarcRecordClass::PrepareFldOrder(FormatFamily family) {
  // Every NewRecord prepares its family's list: the keys worked out for each
  // tag stay good while that changes nothing.
  if (marc::PrepareFldOrder(fld_order_, family)) ++fld_order_version_;
}

int Utf8MarcRecordClass::FldOrderMethodFromKeyword(std::string_view keyword) {
  return marc::FldOrderMethodFromKeyword(keyword);
}

std::string Utf8MarcRecordClass::FldOrderKey(std::string_view tag, std::string_view indicators,
                                             std::string_view text) {
  std::string built;
  return std::string(FldOrderKeyOf(tag, indicators, text, !internal::HasMarker6(text), built));
}

std::string_view Utf8MarcRecordClass::FldOrderKeyByRules(FormatFamily family, int number,
                                                          std::string_view tag,
                                                          std::string_view indicators,
                                                          std::string_view text, std::string& built) {
  if (number >= 0) {
    const auto f = static_cast<std::size_t>(family);
    std::vector<TagOrderKey>& keys = tag_order_keys_[f];
    if (tag_order_keys_version_[f] != fld_order_version_) {
      keys.assign(kNumericTagCount, TagOrderKey{});
      tag_order_keys_version_[f] = fld_order_version_;
    }
    TagOrderKey& known = keys[static_cast<std::size_t>(number)];
    if (known.state == TagOrderKey::kUnknown)
      known.state = FldOrderKeyOfTag(fld_order_, family, tag, known.key) ? TagOrderKey::kFixed : TagOrderKey::kVaries;
    if (known.state == TagOrderKey::kFixed) return known.key;
  }
  FldOrderKeyEnv& env = fld_order_key_env_;
  if (!env.yield) {
    env.norm_string = [this](std::string_view t) { return NormString(t, true, "V"); };
    env.remove_delimiters = [this](std::string_view t) { return RemoveDelimiters(t, "", ""); };
    env.yield = [this] { context_->Yield(); };
  }
  env.nuc = nuc_;
  env.local5_list = local_5_list_;
  env.sort_653 = sorting_indicator_653_;
  built = marc::FldOrderKey(fld_order_, family, env, tag, indicators, text);
  return built;
}

}  // namespace quillmend::marc
