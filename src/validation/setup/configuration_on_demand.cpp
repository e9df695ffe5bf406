// Configuration on demand: the tag tables and rule files are read the first
// time a validation (or a repeatability question) needs them after a path
// changed; the repeatability answers and the URL exclusion list that go
// with them.
#include "validation/orvik_class_utf8.h"

#include <algorithm>
#include <string>

#include "common/ascii.h"
#include "common/ini.h"
#include "common/misc_non_utf8.h"
#include "marc/utf8_marc_record.h"

namespace quillmend::validation {

void OrvikClassUtf8::ReadConfigurationIfNeeded() {
  if (configuration_loaded_) return;
  // Answers of the tables read before would outlive them.
  repeatability_seen_.clear();
  type7_looked_up_ = false;
  type7_definition_ = 0;
  type7_element_ = 0;
  ReadTagTables();
  ReadValidationRules();
  configuration_loaded_ = true;
  // The record in hand was taken in before the lists were read.
  const std::string_view format = marc_record_format_;
  initial_article_fields_ =
      format.size() == 1 && std::string_view("BDFMPSU").find(format) != std::string_view::npos
          ? InitialArticleFieldsFor(format)
          : std::string();
}

bool OrvikClassUtf8::IsFieldRepeatable(std::string_view sRecordType, std::string_view sTag) {
  if (!configuration_loaded_) ReadConfigurationIfNeeded();
  if (sRecordType == "A") return IsFieldRepeatableInTable(gblsConfigATags, "A", sTag);
  if (sRecordType == "H") return IsFieldRepeatableInTable(gblsConfigHTags, "H", sTag);
  if (sRecordType.size() == 1 && std::string_view("BDFMPSU").find(sRecordType) != std::string_view::npos) {
    return IsFieldRepeatableInTable(gblsConfigBTags, "B", sTag);
  }
  return false;
}

bool OrvikClassUtf8::IsFieldRepeatableInTable(const TagTable& table, std::string_view kind, std::string_view tag) {
  const std::string key = std::string(kind) + std::string(tag);
  // Whole tags only: a part of a tag is never answered from what was
  // found for a longer one.
  for (const auto& [seen, repeatable] : repeatability_seen_) {
    if (seen == key) return repeatable;
  }
  if (tag == "006" || tag == "007") return true;
  if (tag >= "001" && tag <= "009") return false;
  const int hundred = !tag.empty() && common::IsAsciiDigit(static_cast<unsigned char>(tag[0])) ? tag[0] - '0' : 0;
  const TagPointer range = table.PtrHundred[static_cast<std::size_t>(hundred)];
  const int last = std::min<int>(range.Last, static_cast<int>(table.Vfd.size()) - 1);
  for (int i = std::max<int>(range.First, 1); i <= last; ++i) {
    const VfdEntry& entry = table.Vfd[static_cast<std::size_t>(i)];
    if (entry.Tag != tag) continue;
    const bool repeatable = entry.Repeatable == "Y";
    repeatability_seen_.emplace_back(key, repeatable);
    return repeatable;
  }
  return false;
}

void OrvikClassUtf8::ReadUrlsNotToTest(std::string_view prefix, std::string_view kind) {
  std::string lines = kept_files_.ReadIniSection(FileIn(configuration_file_path_, "URLs.cfg"),
                                                 std::string(prefix) + "UrlsNotToTest", "\t");
  while (!lines.empty()) {
    std::string line;
    common::SplitAtSeparator(lines, line, "\t");
    int equals = 0;
    if (!common::IsIniKeyLine(line, equals)) continue;
    const std::string value =
        RecordUnderValidation().SafeUCase(common::Trim(std::string_view(line).substr(static_cast<std::size_t>(equals))));
    // A "*" alone marks nothing: it would exclude every URL of its kind.
    if (value.empty() || value == "*") continue;
    UrlNotToTest entry;
    entry.Kind = kind;
    const bool leading = value.front() == '*';
    const bool trailing = value.size() > 1 && value.back() == '*';
    std::string_view pattern = value;
    if (leading) pattern.remove_prefix(1);
    if (trailing) pattern.remove_suffix(1);
    entry.Compare = leading && trailing ? 3 : leading ? 2 : trailing ? 1 : 0;
    entry.Pattern = entry.Compare == 0 ? value : std::string(common::Trim(pattern));
    urls_not_to_test_.push_back(std::move(entry));
  }
}

bool OrvikClassUtf8::UrlIsExcluded(std::string_view url) const {
  for (const UrlNotToTest& e : urls_not_to_test_) {
    if (e.Kind != record_kind_) continue;
    const std::string_view p = e.Pattern;
    switch (e.Compare) {
      case 0:
        if (url == p) return true;
        break;
      case 1:
        if (url.starts_with(p)) return true;
        break;
      case 2:
        if (url.ends_with(p)) return true;
        break;
      default:
        if (p.empty() ? !url.empty() : url.find(p) != std::string_view::npos) return true;
        break;
    }
  }
  return false;
}

}  // namespace quillmend::validation
