// The tables behind the tests of subfield $h: the accepted medium terms
// with their variant forms (codes.cfg [SubfieldHCodes]), and the tags in
// which $h holds such a term ([SubfieldHIsMediumIn]). Read once, on the
// first field that needs them.
#include "validation/orvik_class_utf8.h"

#include <string>

#include "common/ini.h"
#include "common/misc_non_utf8.h"
#include "validation/setup/validator_internal.h"

namespace quillmend::validation {
namespace {

// The value of a numbered line ("1=..."); false for a comment, a key that
// does not begin with a digit, or a line without "=".
bool NumberedLineValue(std::string_view line, std::string& value) {
  const std::size_t equals = line.find('=');
  if (line.empty() || !common::IsAsciiDigit(static_cast<unsigned char>(line[0])) || equals == std::string_view::npos) {
    return false;
  }
  value = std::string(line.substr(equals + 1));
  return true;
}

}  // namespace

void OrvikClassUtf8::ReadAdditionalConfiguration_SubfieldH() {
  const std::string codes = FileIn(configuration_file_path_, "codes.cfg");
  subfield_h_codes_.clear();
  std::string lines = kept_files_.ReadIniSection(codes, "SubfieldHCodes", "\t");
  if (lines.empty()) return;
  while (!lines.empty()) {
    std::string line;
    common::SplitAtSeparator(lines, line, "\t");
    std::string value;
    if (!NumberedLineValue(line, value)) continue;
    std::string term;
    common::SplitAtSeparator(value, term, "//");
    term = internal::Trimmed(term);
    const std::string preferred = "[" + term + "]";
    subfield_h_codes_.push_back(SubfieldHEntry{true, preferred, "[" + term, ""});
    while (!value.empty()) {
      std::string variant;
      common::SplitAtSeparator(value, variant, "//");
      variant = internal::Trimmed(variant);
      if (variant.empty()) continue;
      subfield_h_codes_.push_back(SubfieldHEntry{false, "[" + variant + "]", "[" + variant, preferred});
    }
  }
  subfield_h_is_medium_in_.clear();
  lines = kept_files_.ReadIniSection(codes, "SubfieldHIsMediumIn", "\t");
  while (!lines.empty()) {
    std::string line;
    common::SplitAtSeparator(lines, line, "\t");
    std::string value;
    if (NumberedLineValue(line, value)) subfield_h_is_medium_in_ += "*" + internal::Trimmed(value) + "*";
  }
}

}  // namespace quillmend::validation
