// Series numbering vocabulary: membership and canonical forms in the padded
// word lists the filing form of a numbering consults.
#include <string>
#include <string_view>

#include "marc/text/text_forms_internal.h"

namespace quillmend::marc::text_forms {

bool InWordList(std::string_view list, std::string_view words) {
  std::string padded;
  padded.reserve(words.size() + 2);
  padded.append(1, ' ').append(words).append(1, ' ');
  return list.find(padded) != std::string_view::npos;
}

std::string CanonicalAbbreviation(std::string_view list, std::string_view word) {
  std::string padded;
  padded.reserve(word.size() + 2);
  padded.append(1, ' ').append(word).append(1, ' ');
  const std::size_t at = list.find(padded);
  if (at == std::string_view::npos) return std::string();
  const std::size_t star = list.find('*', at);
  if (star == std::string_view::npos) return std::string();
  std::string_view canonical = list.substr(star + 1, 50);
  return std::string(canonical.substr(0, canonical.find(' ')));
}

}  // namespace quillmend::marc::text_forms
