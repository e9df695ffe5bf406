// Checks the heading pass makes on the fields it looks at: which 880
// fields take part in vernacular mode, the cutting of a field text into
// subfields while it is matched, and the filling of a new heading's
// subfield pattern from the subfields the old heading's pattern captured.
#include "correction/marc_corr_class_utf8.h"

#include "correction/corr_internal.h"

namespace quillmend::correction {

using internal::kDelimiter;

bool MarcCorrClassUtf8::IsLinkedVernacularField(std::string_view tags) {
  if (record_->FldTag() != "880") return false;
  const int subfield = record_->SfdPointer();
  bool linked = false;
  if (record_->SfdFindFirst("6")) {
    // A $6 shorter than a tag is compared with what it has.
    const std::string six = record_->SfdText();
    linked = tags.find(std::string_view(six).substr(0, 3)) != std::string_view::npos;
  }
  record_->SfdPointer(subfield);
  return linked;
}

void MarcCorrClassUtf8::TakeNextSubfield(std::string& rest, std::string& text, std::string& next_code) {
  const std::size_t d = rest.find(kDelimiter);
  if (d == std::string::npos) {
    text = rest;
    rest.clear();
    next_code.assign(1, ' ');
    return;
  }
  text = internal::Trimmed(std::string_view(rest).substr(0, d));
  next_code = std::string(1, internal::CharAt(rest, d + 1));
  rest = internal::Trimmed(std::string_view(rest).substr(std::min(rest.size(), d + 2)));
}

void MarcCorrClassUtf8::FillNewHeadingPattern(std::string& text, const std::vector<SubfieldPatternEntry>& pattern) {
  if (pattern.empty()) return;
  for (FloatingSubfield& f : floating_subfields_) f.Used = false;
  for (const SubfieldPatternEntry& entry : pattern) {
    if (entry.IsLiteral) {
      text += kDelimiter + entry.Codes + entry.Text;
      continue;
    }
    const bool any_code = internal::Contains(entry.Codes, "*");
    std::string collected;
    int count = 0;
    for (FloatingSubfield& f : floating_subfields_) {
      if (f.Used || !internal::Contains(entry.GroupMark, f.GroupMark)) continue;
      if (any_code ? f.Text.empty() : !internal::Contains(entry.Codes, f.Code)) continue;
      f.Used = true;
      collected += kDelimiter + f.Code + f.Text;
      ++count;
    }
    // An exact number of subfields asked for, and not met, gives none;
    // those collected stay used.
    if (!any_code && entry.Count > 0 && count != entry.Count) continue;
    text += collected;
  }
}

}  // namespace quillmend::correction
