#include "ilsreader/table_name_prefix.h"

#include "common/ascii.h"

namespace quillmend::ilsreader {

bool IsValidTableNamePrefix(std::string_view prefix) {
  if (prefix.empty() || prefix.back() != '.') return false;
  for (size_t i = 0; i + 1 < prefix.size(); ++i) {
    const auto c = static_cast<unsigned char>(prefix[i]);
    if (!(common::IsAsciiLetter(c) || common::IsAsciiDigit(c) || c == '_' || c == '$' || c == '#')) {
      return false;
    }
  }
  return true;
}

}  // namespace quillmend::ilsreader
