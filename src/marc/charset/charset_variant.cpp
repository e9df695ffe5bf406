// The single-byte variant translations: the per-byte tables among MARC-8
// and the ILS's variants "O" and "V", the string passes that apply the
// current table to one field text (MARC-8 escape runs become single "V"
// bytes), and the record passes over every variable field.
#include "marc/charset/charset_variant_internal.h"

#include <functional>
#include <utility>
#include <vector>

#include "common/component_error.h"
#include "common/context.h"
#include "marc/charset/charset_internal.h"
#include "marc/record/record_internal.h"
#include "marc/generated/record_variant_data.h"
#include "marc/utf8_marc_record.h"

namespace quillmend::marc {

namespace {

constexpr char kEscape = '\x1b';
constexpr std::string_view kWindowsTableName = "L2M";

void ClearTable(internal::TranslationTable& table, std::string_view name) {
  table.name = std::string(name);
  table.entry_count = 255;
  for (internal::TranslationTable::Entry& e : table.entries) {
    e.active = false;
    e.replacement.clear();
  }
}

// Byte by byte with the active entries; bytes without one are copied.
void AppendByBytes(const internal::TranslationTable& table, std::string_view text,
                   std::string& out, bool& replaced) {
  for (const char c : text) {
    const internal::TranslationTable::Entry& e = table.entries[static_cast<unsigned char>(c)];
    if (e.active) {
      out += e.replacement;
      replaced = true;
    } else {
      out += c;
    }
  }
}

// The "V" byte of a run character, or -1 when the run's set drops it.
int RunByte(char set, char c) {
  const VariantListRow* rows = kVariantSuperscripts;
  size_t count = std::size(kVariantSuperscripts);
  if (set == 'g') {
    rows = kVariantGreek;
    count = std::size(kVariantGreek);
  } else if (set == 'b') {
    rows = kVariantSubscripts;
    count = std::size(kVariantSubscripts);
  }
  for (size_t i = 0; i < count; ++i)
    if (rows[i].marc8 == c) return rows[i].variant;
  return -1;
}

// Towards "V", which has no escape sequences: runs of another set become
// single bytes (or vanish), plain text goes through the table.
std::string TranslateTowardsVariantV(const internal::TranslationTable& table,
                                     std::string_view text) {
  std::string out;
  out.reserve(text.size());
  bool unused = false;
  size_t i = 0;
  while (i < text.size()) {
    const size_t esc = text.find(kEscape, i);
    AppendByBytes(table, text.substr(i, esc == std::string_view::npos ? text.npos : esc - i),
                  out, unused);
    if (esc == std::string_view::npos) break;
    // The sequence: escape, its set character, and one more after "(". A
    // delimiter is never taken as a set character: the subfield it starts
    // would be lost with the run.
    size_t pos = esc + 1;
    const char set =
        pos < text.size() && text[pos] != internal::kDelimiter ? text[pos] : '\0';
    if (set != '\0') ++pos;
    const bool paren = set == '(';
    const char second = paren && pos < text.size() ? text[pos] : '\0';
    if (paren && pos < text.size()) ++pos;
    const bool to_plain = set == '\0' || set == 's' || (paren && (second == 'B' || second == '\0'));
    if (to_plain) {
      i = pos;
      continue;
    }
    // A run ends at the next escape, the first delimiter or the end; a
    // delimiter that ends it starts plain text.
    size_t end = pos;
    while (end < text.size() && text[end] != kEscape && text[end] != internal::kDelimiter) ++end;
    for (size_t k = pos; k < end; ++k) {
      const int b = RunByte(set, text[k]);
      if (b >= 0) out += static_cast<char>(b);
    }
    i = end;
  }
  return out;
}

}  // namespace

namespace internal {

void SetUpTranslationTable(TranslationTable& table, std::int32_t number) {
  if (number < 0 || static_cast<size_t>(number) >= std::size(kVariantTables)) return;
  const VariantTableDefinition& def = kVariantTables[number];
  // Repeated translations of one kind cost nothing.
  if (table.name == def.name) return;
  ClearTable(table, def.name);
  for (size_t i = 0; i < def.count; ++i) {
    TranslationTable::Entry& e = table.entries[def.rows[i].byte];
    e.active = true;
    e.replacement = std::string(def.rows[i].replacement);
  }
}

void SetUpWindowsTable(TranslationTable& table) {
  if (table.name != kWindowsTableName) ClearTable(table, kWindowsTableName);
}

void TranslateStringByTable(const TranslationTable& table, TextForm form, std::string& text,
                            bool& changed) {
  const std::string_view name = table.name;
  std::string out;
  if (name == kWindowsTableName) {
    out = MsoftAscii2Marc(text, form.utf8_mode, form.charset_out);
  } else if (name == "M2O" || name == "O2M" || name == "V2M" || name == "V2O") {
    bool replaced = false;
    out.reserve(text.size());
    AppendByBytes(table, text, out, replaced);
    if (!replaced) return;
    changed = true;
    text = std::move(out);
    return;
  } else if (name == "M2V" || name == "O2V") {
    out = TranslateTowardsVariantV(table, text);
  } else {
    return;
  }
  if (out != text) {
    text = std::move(out);
    changed = true;
  }
}

void TranslateStringByTableAroundEscapes(const TranslationTable& table, TextForm form,
                                         std::string& text, bool& changed) {
  size_t esc = text.find(kEscape);
  if (esc == std::string::npos) {
    TranslateStringByTable(table, form, text, changed);
    return;
  }
  // The first piece always goes through; later ones only in the sets the
  // tables know (or after an escape that ends the text).
  bool unused = false;
  std::string piece = text.substr(0, esc);
  TranslateStringByTable(table, form, piece, unused);
  std::string out = std::move(piece);
  while (esc != std::string::npos) {
    const size_t set_at = esc + 1;
    const bool has_set = set_at < text.size();
    const char set = has_set ? text[set_at] : '\0';
    const size_t from = has_set ? set_at + 1 : text.size();
    const size_t next = text.find(kEscape, from);
    piece = text.substr(from, next == std::string::npos ? std::string::npos : next - from);
    if (!has_set || set == 'p' || set == 's' || set == 'g' || set == 'b')
      TranslateStringByTable(table, form, piece, unused);
    out += kEscape;
    if (has_set) out += set;
    out += piece;
    esc = next;
  }
  if (out != text) {
    text = std::move(out);
    changed = true;
  }
}

void ReplaceEveryOccurrence(std::string& text, std::string_view search,
                            std::string_view replacement, bool& changed) {
  if (search.empty()) return;
  // Searching from the start again would find the replacement's own copy
  // for ever; such a replacement is stepped over instead.
  const bool holds_itself = replacement.find(search) != std::string_view::npos;
  size_t from = 0;
  for (size_t at = text.find(search); at != std::string::npos;
       at = text.find(search, holds_itself ? from : 0)) {
    text.replace(at, search.size(), replacement);
    from = at + replacement.size();
    changed = true;
  }
}

}  // namespace internal

// ----- members -----

void Utf8MarcRecordClass::SetUpTranslation(std::int32_t Translation) {
  internal::SetUpTranslationTable(translation_table_, Translation);
}

void Utf8MarcRecordClass::TranslateStringByTable(std::string& text, bool& changed) const {
  internal::TranslateStringByTable(translation_table_, {utf8_mode_, charset_out_}, text, changed);
}

void Utf8MarcRecordClass::TranslateStringByTableAroundEscapes(std::string& text,
                                                              bool& changed) const {
  internal::TranslateStringByTableAroundEscapes(translation_table_, {utf8_mode_, charset_out_},
                                                text, changed);
}

void Utf8MarcRecordClass::Translate880FieldTranslateThePiece(std::string& sPiece,
                                                             bool& bChanged) const {
  // A table entry holds no search text, so there is no per-entry
  // replacement to run ahead of the byte table.
  TranslateStringByTable(sPiece, bChanged);
}

void Utf8MarcRecordClass::ReplaceEveryOccurrence(std::string& text, std::string_view search,
                                                 std::string_view replacement,
                                                 bool& changed) const {
  internal::ReplaceEveryOccurrence(text, search, replacement, changed);
}

void Utf8MarcRecordClass::TranslateRecordByTable() { TranslateFieldsByTable(false); }

void Utf8MarcRecordClass::TranslateEscapedFieldsByTable() { TranslateFieldsByTable(true); }

void Utf8MarcRecordClass::TranslateFieldsByTable(bool only_fields_with_escapes) {
  // Only the fields present now are translated, each once, in field order:
  // a replacement may re-add a field as a new entry.
  for (const int index : FieldsInOrderNow()) {
    const FieldEntry& f = fields_[static_cast<size_t>(index)];
    if (f.deleted || f.tag.starts_with("00")) continue;
    if (!only_fields_with_escapes) context_->Yield();
    FldPointer(index);
    std::string text = FldText();
    const bool escaped = text.find(kEscape) != std::string::npos;
    if (only_fields_with_escapes && !escaped) continue;
    bool changed = false;
    if (f.tag == "880" && escaped) {
      TranslateStringByTableAroundEscapes(text, changed);
    } else {
      TranslateStringByTable(text, changed);
    }
    if (changed) {
      const std::string tag = f.tag;
      const std::string ind = f.ind;
      FldReplaceCurrent(tag, ind, text);
      marc_record_translated_ = true;
    }
    FldPointer(index);
  }
}

namespace {

// While a pass that ends quietly at its own errors runs: whether the host's
// yield hook threw, as it may to cancel, so that the pass lets that through.
class HookWatch {
 public:
  explicit HookWatch(Context& context) : context_(context), hook_(std::move(context.yield_hook)) {
    if (hook_) {
      context_.yield_hook = [this] {
        try {
          hook_();
        } catch (...) {
          threw_ = true;
          throw;
        }
      };
    }
  }
  ~HookWatch() { context_.yield_hook = std::move(hook_); }
  HookWatch(const HookWatch&) = delete;
  HookWatch& operator=(const HookWatch&) = delete;
  bool Threw() const { return threw_; }

 private:
  Context& context_;
  std::function<void()> hook_;
  bool threw_ = false;
};

}  // namespace

void Utf8MarcRecordClass::TranslateRecordByTableInOrder() {
  const HookWatch hook(*context_);
  // Along the field links from the first field, deleted fields included.
  std::vector<int> order;
  std::vector<bool> seen(fields_.size(), false);
  for (int i = head_; i >= 0 && static_cast<size_t>(i) < fields_.size() && !seen[i];
       i = fields_[static_cast<size_t>(i)].next) {
    seen[static_cast<size_t>(i)] = true;
    order.push_back(i);
  }
  try {
    for (const int index : order) {
      const FieldEntry& f = fields_[static_cast<size_t>(index)];
      if (f.tag.starts_with("00")) continue;
      FldPointer(index);
      std::string text = FldText();
      bool changed = false;
      if (f.tag == "880") {
        TranslateStringByTableAroundEscapes(text, changed);
      } else {
        TranslateStringByTable(text, changed);
      }
      if (changed) {
        const std::string tag = f.tag;
        const std::string ind = f.ind;
        FldReplaceCurrent(tag, ind, text);
        marc_record_translated_ = true;
      }
      FldPointer(index);
    }
  } catch (const ComponentError&) {
    // This pass ends quietly at its first error; what it translated stays.
    if (hook.Threw()) throw;
  }
}

void Utf8MarcRecordClass::TranslateRecordM2O() { SetUpTranslation(0); TranslateRecordByTable(); }
void Utf8MarcRecordClass::TranslateRecordM2V() { SetUpTranslation(1); TranslateRecordByTable(); }
void Utf8MarcRecordClass::TranslateRecordO2M() { SetUpTranslation(2); TranslateRecordByTable(); }
void Utf8MarcRecordClass::TranslateRecordO2V() { SetUpTranslation(3); TranslateRecordByTable(); }
void Utf8MarcRecordClass::TranslateRecordV2M() { SetUpTranslation(4); TranslateRecordByTable(); }
void Utf8MarcRecordClass::TranslateRecordV2O() { SetUpTranslation(5); TranslateRecordByTable(); }

}  // namespace quillmend::marc
