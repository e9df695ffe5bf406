// Delimiter-aware edits of a field text held outside the record: blanks put
// around each delimiter and code for display and taken away again, and one
// subfield picked out of a field text without loading it. The byte-level
// spacing rules are shared with the case rules (text/text_rules.cpp).
#include "marc/utf8_marc_record.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "marc/record/record_internal.h"
#include "marc/text/text_rules_internal.h"

namespace quillmend::marc {

std::string Utf8MarcRecordClass::AddSpacesAroundDelimiters(std::string_view sInputMarcString) const {
  return text_rules::AddSpacesAroundDelimiters(sInputMarcString);
}

std::string Utf8MarcRecordClass::RemoveSpacesAroundDelimiters(std::string_view sText) const {
  return text_rules::RemoveSpacesAroundDelimiters(sText);
}

int32_t Utf8MarcRecordClass::ExtractSubfield(std::string_view sOriginalField,
                                             std::string_view sSubfieldCodeWithoutDelimiter,
                                             std::string& sReturnedSubfieldText,
                                             int32_t lStartingPosition) const {
  sReturnedSubfieldText.clear();
  if (sSubfieldCodeWithoutDelimiter.empty()) return 0;
  // A code alone is searched behind the delimiter; a longer argument is
  // taken to be delimiter and code already.
  std::string wanted;
  if (sSubfieldCodeWithoutDelimiter.size() == 1) wanted += internal::kDelimiter;
  wanted += sSubfieldCodeWithoutDelimiter;
  const std::size_t start = lStartingPosition > 1 ? static_cast<std::size_t>(lStartingPosition) - 1 : 0;
  if (start >= sOriginalField.size()) return 0;
  const std::size_t at = sOriginalField.find(wanted, start);
  if (at == std::string_view::npos) return 0;
  const std::size_t data = at + 2;  // 0-based, past delimiter and code
  std::string_view text = data < sOriginalField.size() ? sOriginalField.substr(data) : std::string_view();
  text = internal::TrimView(text);
  const std::size_t next = text.find(internal::kDelimiter);
  if (next != std::string_view::npos) text = internal::TrimView(text.substr(0, next));
  sReturnedSubfieldText = std::string(text);
  return static_cast<int32_t>(data + 1);
}

}  // namespace quillmend::marc
