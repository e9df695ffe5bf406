// INTERIM definitions of members whose owners have not landed yet, so that
// the record object links and loads records meanwhile. Each block names the
// file that will define the members for good; whoever lands that file
// deletes the matching block here in the same commit (the linker reports a
// duplicate otherwise).
#include "marc/utf8_marc_record.h"

#include "marc/record_internal.h"

namespace quillmend::marc {

using internal::AsciiUpper;
using internal::kDelimiter;

// ---------------------------------------------------------------------------
// Field and subfield order (record_order*.cpp). Until they land, every field
// keeps arrival order and no subfield pattern applies.
// ---------------------------------------------------------------------------

void Utf8MarcRecordClass::ClearFldOrder(std::string_view sMarcFormat) {
  if (!fields_.empty()) return;
  orders_pending_ = true;
  FieldOrderTable& table = fld_order_[static_cast<size_t>(FamilyOf(sMarcFormat))];
  table.ranges.clear();
  if (FamilyOf(sMarcFormat) != Family::kOther) {
    table.pairing = false;
    table.lc_pairing = false;
  }
}

void Utf8MarcRecordClass::SetFldOrder(std::string_view sMarcFormat, std::string_view sBeginTag,
                                      std::string_view sEndTag, int iSortMethod) {
  if (!fields_.empty()) return;
  FieldOrderTable& table = fld_order_[static_cast<size_t>(FamilyOf(sMarcFormat))];
  table.ranges.push_back({std::string(sBeginTag), std::string(sEndTag), iSortMethod});
}

void Utf8MarcRecordClass::SetDefaultSfdOrderAuth() {}
void Utf8MarcRecordClass::SetDefaultSfdOrderBib() {}
void Utf8MarcRecordClass::SetDefaultSfdOrderHold() {}
void Utf8MarcRecordClass::SetDefaultSfdOrderOther() {}
void Utf8MarcRecordClass::PrepareFldOrder(Family) {}
void Utf8MarcRecordClass::PrepareSfdOrder(Family) {}
void Utf8MarcRecordClass::SelectSfdOrderPattern(std::string_view tag) {
  active_pattern_ = SfdOrderPattern{std::string(tag), {}, {}};
}
int Utf8MarcRecordClass::SfdOrderTest(int) { return 0; }
std::string Utf8MarcRecordClass::FldOrderKey(std::string_view tag, std::string_view,
                                             std::string_view) {
  SelectSfdOrderPattern(tag);
  return "*";
}

// ---------------------------------------------------------------------------
// Text rules (record_text_*.cpp). Plain-ASCII stand-ins: comparison forms
// are the upper-cased text with delimiters as blanks, squeezed and trimmed.
// ---------------------------------------------------------------------------

std::string Utf8MarcRecordClass::SafeStuff(std::string_view text, int32_t start, int32_t length,
                                           std::string_view replacement) const {
  if (text.empty()) return std::string(replacement);
  std::string out(text);
  if (length <= 0) {
    if (start < 2) return std::string(replacement) + out;
    if (static_cast<size_t>(start) > out.size()) return out + std::string(replacement);
    out.insert(static_cast<size_t>(start - 1), replacement);
    return out;
  }
  if (start < 1) return std::string(replacement) + out;
  if (static_cast<size_t>(start) > out.size()) return out + std::string(replacement);
  out.replace(static_cast<size_t>(start - 1), static_cast<size_t>(length), replacement);
  return out;
}

int32_t Utf8MarcRecordClass::Rat(std::string_view text, std::string_view search) const {
  if (text.empty() || search.empty() || search.size() > text.size()) return 0;
  const size_t p = text.rfind(search);
  return p == std::string_view::npos ? 0 : static_cast<int32_t>(p + 1);
}

std::string Utf8MarcRecordClass::RemoveRepeatedCharacters(std::string_view text,
                                                          std::string_view unit) const {
  std::string out(text);
  if (unit.empty()) return out;
  const std::string twice = std::string(unit) + std::string(unit);
  size_t p;
  while ((p = out.find(twice)) != std::string::npos) out.erase(p, unit.size());
  return out;
}

std::string Utf8MarcRecordClass::RemoveDelimiters(std::string_view text,
                                                  std::string_view replacement,
                                                  std::string_view alternate_delimiter) const {
  const std::string delim =
      alternate_delimiter.empty() ? std::string(1, kDelimiter) : std::string(alternate_delimiter);
  const bool to_blank = replacement.empty() || replacement == " ";
  std::string out;
  for (size_t i = 0; i < text.size();) {
    if (text.compare(i, delim.size(), delim) == 0) {
      if (to_blank) {
        out += ' ';
        i += delim.size() + 1;
      } else {
        out += replacement;
        i += delim.size();
      }
      continue;
    }
    out += text[i++];
  }
  return out;
}

std::string Utf8MarcRecordClass::NormString(std::string_view text, bool trim, std::string_view) {
  std::string out = AsciiUpper(RemoveDelimiters(text));
  out = RemoveRepeatedCharacters(out, " ");
  return trim ? internal::Trim(out) : out;
}

std::string Utf8MarcRecordClass::NormStringNaco(std::string_view text, bool, std::string_view,
                                                std::string_view, std::string_view,
                                                std::string_view) {
  return NormString(text, true, "P");
}

bool Utf8MarcRecordClass::IsTrue(std::string_view text) {
  const std::string n = NormString(text, true, "V");
  return n == "TRUE" || n == "YES" || n == "Y" || n == "T" || n == "1" || n == "-1";
}

std::string Utf8MarcRecordClass::RemoveNonfilingCharacters(std::string_view, std::string_view,
                                                           std::string&, std::string_view text,
                                                           bool) {
  return std::string(text);
}

std::string Utf8MarcRecordClass::NormalizeWholeField(std::string_view, std::string_view,
                                                     std::string_view, std::string_view,
                                                     std::string_view field_text,
                                                     std::string& contributing) {
  contributing = std::string(field_text);
  return NormString(field_text, true, "V");
}

void Utf8MarcRecordClass::ReCast502FieldsOnOutput() { FldPointer(-1); }

std::string Utf8MarcRecordClass::LeftPadNumber(int64_t number, int length,
                                               std::string_view pad) const {
  std::string digits = std::to_string(number < 0 ? -number : number);
  const char p = pad.empty() ? '0' : pad[0];
  if (length <= 0) return {};
  if (digits.size() < static_cast<size_t>(length))
    digits.insert(0, static_cast<size_t>(length) - digits.size(), p);
  return digits.substr(digits.size() - static_cast<size_t>(length));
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
