// The record's character sets: the input and output sets, the census that
// guesses a raw record's set, the choice of whole-record translation when
// the output set changes, the stand-in for the cataloguing client's
// registry preference, and the members over the combining-mark rules of
// charset/charset_rules.cpp.
#include "marc/utf8_marc_record.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "common/component_error.h"
#include "common/ini.h"
#include "marc/charset/charset_internal.h"
#include "marc/record/byte_scan.h"
#include "marc/record/record_internal.h"

namespace quillmend::marc {

namespace {

using charset::Utf8CharClass;

constexpr const char* kSource = "MarcClass";

bool IsKnownSetLetter(char c) {
  return c == 'V' || c == 'O' || c == 'M' || c == 'U' || c == 'L';
}

// The output set a value selects ("Y" is MARC-8); 0 for none.
char OutputSetOf(std::string_view value) {
  const std::string_view trimmed = internal::TrimView(value);
  const char letter = trimmed.empty() ? '\0' : internal::AsciiUpper(trimmed[0]);
  if (IsKnownSetLetter(letter)) return letter;
  return letter == 'Y' ? 'M' : '\0';
}

}  // namespace

std::string Utf8MarcRecordClass::CharacterSetIn() const {
  return charset_in_.empty() ? charset_in_setting_ : charset_in_;
}

void Utf8MarcRecordClass::CharacterSetIn(std::string_view vNewValue) {
  if (vNewValue.empty() || !IsKnownSetLetter(vNewValue[0]))
    throw ComponentError(kInvalidPropertyValue, kSource,
                         "Invalid value for CharacterSetIn property");
  charset_in_setting_ = std::string(1, vNewValue[0]);
}

void Utf8MarcRecordClass::CharacterSetOut(std::string_view vNewValue) {
  const char letter = OutputSetOf(vNewValue);
  if (letter == '\0')
    throw ComponentError(kInvalidPropertyValue, kSource,
                         "Invalid value for CharacterSetOut property: " + std::string(vNewValue));
  // The write's side effects (502 re-casting, leader/22-23) reach the held
  // record whenever the output set is set.
  (void)MarcRecordOutView();
  // With no record held, as on every load, or with the set unchanged there
  // is nothing to translate: the letter is set in place.
  if ((input_text_.empty() && !made_by_new_record_) || (charset_out_.size() == 1 && charset_out_[0] == letter)) {
    if (letter == 'U') ulc_flag_ = vNewValue == "ULC";
    internal::SetShort<1>(charset_out_, &letter);
    utf8_mode_ = letter == 'U';
    return;
  }
  const std::string new_set(1, letter);
  const std::string old_set = charset_out_;
  const bool old_ulc = ulc_flag_;
  if (letter == 'U') ulc_flag_ = vNewValue == "ULC";
  charset_out_ = new_set;
  utf8_mode_ = letter == 'U';
  // While the pass runs the record reads as being in the set it leaves.
  const std::string saved_in = charset_in_;
  charset_in_ = old_set;
  try {
    TranslateRecord(old_set, new_set);
  } catch (const ComponentError&) {
    // A translation that cannot run leaves the record in its present set.
    charset_in_ = saved_in;
    charset_out_ = old_set;
    utf8_mode_ = old_set == "U";
    ulc_flag_ = old_ulc;
    throw;
  }
  charset_in_ = saved_in;
}

void Utf8MarcRecordClass::TranslateRecord(std::string_view from_set, std::string_view to_set) {
  marc_record_translated_ = false;
  if (from_set.empty() || to_set.empty()) return;
  const internal::TranslationPass pass =
      internal::ChooseTranslationPass(from_set[0], to_set[0], !input_text_.empty());
  using P = internal::TranslationPass;
  switch (pass) {
    case P::kNone: return;
    case P::kTableM2O: return TranslateRecordM2O();
    case P::kTableM2V: return TranslateRecordM2V();
    case P::kTableO2M: return TranslateRecordO2M();
    case P::kTableO2V: return TranslateRecordO2V();
    case P::kTableV2M: return TranslateRecordV2M();
    case P::kTableV2O: return TranslateRecordV2O();
    case P::kMarc8ToUtf8: return TranslateRecordMarc8ToUtf8();
    case P::kUtf8ToMarc8: return TranslateRecordUtf8ToMarc8();
    case P::kAnsiToMarc8: return TranslateRecordAnsiToMarc8();
    case P::kAnsiToUtf8: return TranslateRecordAnsiToUtf8();
  }
}

void Utf8MarcRecordClass::NormalizationScheme(std::string_view vNewValue) {
  const std::string_view trimmed = internal::TrimView(vNewValue);
  const char letter = trimmed.empty() ? '\0' : internal::AsciiUpper(trimmed[0]);
  // The rejected letter stays stored: the getter then reports it.
  normalization_scheme_ = letter == '\0' ? std::string() : std::string(1, letter);
  if (letter != 'P' && letter != 'V')
    throw ComponentError(kInvalidPropertyValue, kSource,
                         "Invalid value for NormalizationScheme property");
  char_.NormalizationScheme(normalization_scheme_);
}

std::string Utf8MarcRecordClass::CharacterizeCharacterSet(std::string_view record) {
  const std::string_view looked_at = record.empty() ? std::string_view(input_text_) : record;
  if (!record.empty() ? (record.size() > 9 && record[9] == 'a') : encoding_scheme_ == "a")
    return "U";
  return internal::CharacterSetCensus(internal::Mid(looked_at, 24));
}

std::string Utf8MarcRecordClass::ReadRegistryValue(std::string_view root_key, std::string_view,
                                                   std::string_view value_name) {
  // Linux has no registry: the values live in section "Registry" of the
  // record's settings file, under the predefined root keys' names.
  constexpr std::string_view kRoots[] = {
      "HKEY_CLASSES_ROOT", "HKEY_CURRENT_USER",   "HKEY_LOCAL_MACHINE", "HKEY_USERS",
      "HKEY_PERFORMANCE_DATA", "HKEY_CURRENT_CONFIG", "HKEY_DYN_DATA"};
  bool known = false;
  for (const std::string_view root : kRoots) known = known || root == root_key;
  if (!known || value_name.empty()) return {};
  return common::ReadIniValue(*context_, "MarcRecordClass.INI", "Registry", value_name, "", 32001);
}

std::string Utf8MarcRecordClass::AdjustDoubleHalfDiacritics(std::string_view text) {
  return internal::AdjustDoubleHalfDiacritics(text, use_double_width_diacritics_, char_,
                                              *context_);
}

namespace {

// Whether `s` holds an octet 0xCD or 0xEF: every load asks it of every
// subfield.
inline bool HoldsMarkLead(std::string_view s) {
  return scan::Any(s, scan::Either{scan::Octet{0xCD}, scan::Octet{0xEF}});
}

// Every mark the pass rewrites (U+0360, U+0361, U+FE20..U+FE23) has an
// octet 0xCD or 0xEF: a field without one is left as it is.
bool MayHoldDoubleOrHalfMarks(const internal::FieldEntry& field, std::string_view texts) {
  return internal::AnyUsedSlot(field, [texts](const internal::SubfieldEntry& e) {
    return HoldsMarkLead(internal::RecordStorage::SpanOf(texts, e.code)) ||
           HoldsMarkLead(internal::RecordStorage::SpanOf(texts, e.text));
  });
}

bool IsControlTag(const std::string& tag) { return tag.size() >= 2 && tag[0] == '0' && tag[1] == '0'; }

}  // namespace

bool Utf8MarcRecordClass::AnyFieldMayHoldDoubleOrHalfMarks(std::string_view data_area) const {
  // The fields of a record just loaded hold octets of its data area, and
  // what decomposition put in place of some: that comes from tables which
  // hold neither lead octet (their tests say so), or from a double-width
  // mark already in the data area. A data area without either lead, the
  // common case, is looked through once.
  if (std::memchr(data_area.data(), 0xCD, data_area.size()) == nullptr &&
      std::memchr(data_area.data(), 0xEF, data_area.size()) == nullptr)
    return false;
  return std::any_of(fields_.begin(), fields_.end(), [this](const FieldEntry& f) {
    return !f.deleted && !IsControlTag(f.tag) && MayHoldDoubleOrHalfMarks(f, texts_);
  });
}

void Utf8MarcRecordClass::AdjustDoubleHalfDiacriticsAllFields() {
  // Only UTF-8 text holds the marks: MARC-8 and variant octets can look
  // like them and must not be rewritten.
  if (!utf8_mode_) return;
  for (bool more = FldMoveFirst(true); more; more = FldMoveNext(true)) {
    if (FldDeleted()) continue;
    context_->Yield();
    const int remembered = FldPointer();
    const FieldEntry& field = fields_[static_cast<size_t>(remembered)];
    if (!IsControlTag(field.tag) && MayHoldDoubleOrHalfMarks(field, texts_)) {
      SfdMoveFirst(true);
      const std::string text = FldText();
      const std::string adjusted = AdjustDoubleHalfDiacritics(text);
      // An unchanged text is not stored again: storing rebuilds the field's
      // subfields, which would only redo their order tests.
      if (adjusted != text) FldText(adjusted);
    }
    FldPointer(remembered);
  }
}

void Utf8MarcRecordClass::UseDoubleWidthDiacritics(bool vNewValue) {
  use_double_width_diacritics_ = vNewValue;
  if (!input_text_.empty() && charset_out_ == "U") AdjustDoubleHalfDiacriticsAllFields();
}

std::string Utf8MarcRecordClass::DecomposeUnicodeCharactersInString(std::string_view sField,
                                                                    bool& bChanged) {
  return internal::DecomposeUnicodeCharacters(sField, utf8_mode_, charset_out_, char_, bChanged);
}

std::string Utf8MarcRecordClass::MarcDoubleWidthLigature() const {
  return utf8_mode_ ? Utf8CharClass::Utf8DoubleWidthLigature() : std::string();
}

std::string Utf8MarcRecordClass::MarcDoubleWidthTilde() const {
  return utf8_mode_ ? Utf8CharClass::Utf8DoubleWidthTilde() : std::string();
}

std::string Utf8MarcRecordClass::MarcSpacingUnderscore() const {
  return utf8_mode_ ? Utf8CharClass::Utf8SpacingUnderscore()
                    : Utf8CharClass::Marc8SpacingUnderscore();
}

std::vector<int> Utf8MarcRecordClass::FieldsInOrderNow() {
  std::vector<int> order;
  for (bool ok = FldMoveFirst(true); ok; ok = FldMoveNext(true)) order.push_back(fld_pointer_);
  return order;
}

void Utf8MarcRecordClass::ForEachFieldNow(
    const std::function<void(std::string& tag, std::string& ind, std::string& text)>& visit) {
  for (const int index : FieldsInOrderNow()) {
    FldPointer(index);
    if (FldDeleted()) continue;
    std::string tag;
    std::string ind;
    std::string text;
    FldLoadInfo(tag, ind, text);
    visit(tag, ind, text);
  }
}

void Utf8MarcRecordClass::TranslateFieldTextsIntoUtf8(
    const std::function<bool(const std::string& tag, std::string& ind, std::string& text)>& translate) {
  const bool saved_mode = utf8_mode_;
  const int saved_field = fld_pointer_;
  utf8_mode_ = true;
  ForEachFieldNow([&](std::string& tag, std::string& ind, std::string& text) {
    // The coded fixed fields hold no text to translate; 001, 003 and the
    // like may.
    if (tag == "005" || tag == "006" || tag == "007" || tag == "008") return;
    context_->Yield();
    if (translate(tag, ind, text)) {
      FldChange(tag, ind, text);
      marc_record_translated_ = true;
    }
  });
  // 066 names MARC-8 character sets; a UTF-8 record has none.
  for (FieldEntry& f : fields_)
    if (f.tag == "066") f.deleted = true;
  if (leader_.size() > 9) leader_[9] = 'a';
  FldPointer(saved_field);
  utf8_mode_ = saved_mode;
}

}  // namespace quillmend::marc
