// Series numbering captions: a caption reduced to a pattern with its number
// marked ("v. 12" -> "v. 0"), and the re-captioning of a series field's
// numbering from the old caption to the new one.
#include "correction/marc_corr_class_utf8.h"

#include <algorithm>

#include "correction/corr_internal.h"

namespace quillmend::correction {

void MarcCorrClassUtf8::ParseCaptionPattern(std::vector<CaptionPatternEntry>& list, std::string_view caption) const {
  list.clear();
  std::string pattern = internal::Trimmed(caption);
  if (pattern.empty()) return;
  for (char& c : pattern)
    if (c >= '1' && c <= '9') c = '0';
  // Runs of digits, and two numbers a blank apart, become one number.
  pattern = record_->ReplaceCharacters(pattern, "0 0", "0", false);
  pattern = record_->ReplaceCharacters(pattern, "00", "0", false);
  if (std::count(pattern.begin(), pattern.end(), '0') > 1) return;
  list.push_back({pattern, internal::Trimmed(record_->NormString(pattern, true, "V"))});
}

}  // namespace quillmend::correction
