// Heading text helpers: the numbering after a matched series heading
// folded into one $v, the $v/$x coding of the old heading kept in a new
// text, and which indicator of a title field holds its nonfiling count.
#include "correction/marc_corr_class_utf8.h"

#include "correction/corr_internal.h"

namespace quillmend::correction {

using internal::kDelimiter;

std::string MarcCorrClassUtf8::MergeNumberingIntoV(std::string& next_code, std::string_view rest) const {
  next_code = "v";
  if (rest.find(kDelimiter) == std::string_view::npos) return std::string(rest);
  std::string merged;
  // ISSN subfields among the numbering are kept, after the merged $v.
  std::string issn;
  for (const internal::TextSubfield& piece : internal::SubfieldsOf(rest)) {
    const char code = piece.code == '\0' ? 'v' : piece.code;
    if (code == 'v' || code == 'n' || code == 'p') {
      if (merged.empty()) {
        merged = std::string(piece.text);
      } else {
        merged += merged.ends_with(',') ? "  " : ", ";
        merged += piece.text;
      }
    } else if (code == 'x') {
      issn += internal::Mark('x') + std::string(piece.text);
    } else {
      return std::string(rest);
    }
  }
  if (merged.ends_with(',') || merged.ends_with(';')) {
    merged.pop_back();
    merged = internal::Trimmed(merged);
  }
  return merged + issn;
}

std::string MarcCorrClassUtf8::PreserveVXCoding(std::string_view old_form, std::string_view new_text) const {
  if (!preserve_vx_) return std::string(new_text);
  std::string old_coding = !old_form.empty() && old_form[0] == kDelimiter ? "" : "a";
  for (std::size_t d = old_form.find(kDelimiter); d != std::string_view::npos; d = old_form.find(kDelimiter, d + 1))
    old_coding += internal::CharAt(old_form, d + 1);
  std::vector<std::size_t> codes;  // where each code of the new text stands
  for (std::size_t d = new_text.find(kDelimiter); d != std::string_view::npos; d = new_text.find(kDelimiter, d + 1))
    codes.push_back(d + 1);
  std::string out(new_text);
  std::string new_coding;
  for (const std::size_t at : codes) new_coding += internal::CharAt(out, at);
  if (new_coding.size() != old_coding.size() || new_coding == old_coding) return out;
  for (std::size_t k = 0; k < codes.size(); ++k) {
    if (codes[k] >= out.size()) continue;
    if (old_coding[k] == 'v' && new_coding[k] == 'x') out[codes[k]] = 'v';
    if (old_coding[k] == 'x' && new_coding[k] == 'v') out[codes[k]] = 'x';
  }
  return out;
}

int MarcCorrClassUtf8::NonfilingIndicatorPosition(std::string_view record_kind, std::string_view tag) {
  if (record_kind == "A") return tag == "130" || tag == "430" || tag == "530" ? 2 : 0;
  if (record_kind != "B") return 0;
  if (tag == "130" || tag == "630" || tag == "730" || tag == "740") return 1;
  if (tag == "240" || tag == "242" || tag == "243" || tag == "245" || tag == "440" || tag == "830" || tag == "840")
    return 2;
  return 0;
}

}  // namespace quillmend::correction
