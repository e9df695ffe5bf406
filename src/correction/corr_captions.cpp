// Series numbering captions: a caption reduced to a pattern with its number
// marked ("v. 12" -> "v. 0"), and the re-captioning of a series field's
// numbering from the old caption to the new one.
#include "correction/marc_corr_class_utf8.h"

#include <algorithm>

#include "correction/corr_internal.h"

namespace quillmend::correction {

// Leaves one entry in `list`, or none when the caption is blank or holds more than one number: "v.
// 1, no. 2" becomes "v. 0, no. 0" and is dropped. A caption without digits still gives an entry,
// one with no "0" in it.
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

// Rewrites $v only when its pattern has the old caption's comparison form; every early return
// leaves `text` as it was. With the new pattern "no. 0", "v. 12" at the end of an 830 becomes "no.
// 12.".
void MarcCorrClassUtf8::RecaptionSeriesNumbering(std::string_view tag, std::string& text) const {
  const std::vector<CaptionPatternEntry>& old_caption = prep_.old_caption_pattern;
  const std::vector<CaptionPatternEntry>& new_caption = prep_.new_caption_pattern;
  const std::size_t v = text.find(internal::Mark('v'));
  if (old_caption.empty() || new_caption.empty() || v == std::string::npos) return;
  const std::string head = text.substr(0, v + 2);
  const std::size_t end = text.find(internal::kDelimiter, v + 2);
  const std::string numbering = text.substr(v + 2, end == std::string::npos ? std::string::npos : end - v - 2);
  const std::string tail = end == std::string::npos ? std::string() : text.substr(end);

  std::vector<CaptionPatternEntry> found;
  ParseCaptionPattern(found, numbering);
  if (found.empty() || found[0].NormPattern != old_caption[0].NormPattern) return;
  const auto digit = [](char c) { return common::IsAsciiDigit(static_cast<unsigned char>(c)); };
  std::string number = numbering;
  while (!number.empty() && !digit(number.front())) number = internal::Trimmed(std::string_view(number).substr(1));
  while (!number.empty() && !digit(number.back())) number = internal::Trimmed(std::string_view(number).substr(0, number.size() - 1));
  // "12 13" counts as one number in the pattern, but its blank shows that there are two, and such
  // numbering is left alone.
  if (number.empty() || internal::Contains(record_->NormString(number, true, "V"), " ")) return;
  const std::string& pattern = new_caption[0].Pattern;
  const std::size_t zero = pattern.find('0');
  // A new caption without a number has no place to put the old one.
  if (zero == std::string::npos) return;
  std::string caption = pattern.substr(0, zero) + number + pattern.substr(zero + 1);

  const auto closed = [&] {
    return caption.ends_with('-') || caption.ends_with('.') || caption.ends_with(')') || caption.ends_with(']');
  };
  // What follows $v decides its end: a comma before $x, a full stop before another subfield or at
  // the end of the field, but no stop at the end of a 4XX.
  if (tail.empty()) {
    if (!tag.starts_with("4") && !closed()) caption += '.';
  } else if (internal::CharAt(tail, 1) == 'x') {
    if (!caption.ends_with(',')) caption += ',';
  } else if (!closed()) {
    caption += '.';
  }
  text = head + caption + tail;
}

}  // namespace quillmend::correction
