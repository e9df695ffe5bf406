// Special test 47: whether the value of one subfield of a field involved is
// listed in a plain-text file of the rule writer's, one value per line,
// exactly or in comparison form. A value not listed is left for the rule's
// "%%". Each list file is read once per validation object.
#include "validation/orvik_class_utf8.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

#include "common/ascii.h"
#include "common/misc_non_utf8.h"
#include "marc/utf8_marc_record.h"
#include "validation/special/special_internal.h"

namespace quillmend::validation {
namespace {

constexpr std::int16_t kExact = 1;
constexpr std::int16_t kComparisonForm = 11;

namespace fs = std::filesystem;

// The list file `name` names under `folder`, or "" when the name is refused:
// list files are the configuration folder's, so a name may not leave it.
std::string ResolveListFile(std::string_view folder, std::string_view name) {
  std::string relative(name);
  for (char& c : relative) {
    if (c == '\\') c = '/';
  }
  if (folder.empty() || relative.empty() || relative.front() == '/') return {};
  const fs::path path(relative);
  for (const fs::path& step : path) {
    if (step == "..") return {};
  }
  std::error_code ec;
  const fs::path base = fs::weakly_canonical(fs::path(std::string(folder)), ec);
  if (ec) return {};
  const fs::path full = fs::weakly_canonical(base / path, ec);
  if (ec) return {};
  // Links are followed: what the name finally reaches must lie inside.
  const auto [b, f] = std::mismatch(base.begin(), base.end(), full.begin(), full.end());
  if (b != base.end() || f == full.end()) return {};
  return full.string();
}

}  // namespace

const OrvikClassUtf8::ListFileCacheEntry* OrvikClassUtf8::ListFileEntry(std::string_view name) {
  for (const ListFileCacheEntry& e : list_file_cache_) {
    if (e.Name == name) return &e;
  }
  const std::string path = ResolveListFile(configuration_file_path_, name);
  if (path.empty()) return nullptr;
  ListFileCacheEntry entry;
  entry.Name = std::string(name);
  entry.Path = path;
  // A file that cannot be opened lists nothing.
  std::ifstream in(path, std::ios::binary);
  std::string line;
  marc::Utf8MarcRecordClass& record = RecordUnderValidation();
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) break;  // the list ends at its first empty line
    std::string form = record.NormString(line, true, "V");
    if (!form.empty()) entry.Forms.insert(std::move(form));
    entry.Lines.insert(line);
  }
  list_file_cache_.push_back(std::move(entry));
  return &list_file_cache_.back();
}

void OrvikClassUtf8::SpecialTest_00047_SubfieldValueInListFile() {
  test_result_ = kMatchFails;
  std::string rest = match_spec_code_;
  std::string item;
  common::SplitAtSeparator(rest, item, ",");
  const std::string subfield = item;
  common::SplitAtSeparator(rest, item, ",");
  const std::string file = item;
  if (match_spec_digestion_ == 0) {
    if (subfield.size() != 5 || subfield[3] != '/' || file.empty()) {
      match_spec_digestion_ = -1;
      return;
    }
    match_spec_digestion_ = rest.empty() ? kExact : kComparisonForm;
    if (ListFileEntry(file) == nullptr) {
      match_spec_digestion_ = -1;
      dll_error_.Text = "List file (" + file + ") refused: it must be named within the configuration folder";
      dll_error_.Tag = subfield.substr(0, 3);
      return;
    }
  }
  if (match_spec_digestion_ != kExact && match_spec_digestion_ != kComparisonForm) return;
  const std::string tag = subfield.substr(0, 3);
  const std::string key = internal::SubfieldKey(subfield[4]);

  marc::Utf8MarcRecordClass& record = RecordUnderValidation();
  std::string value;
  bool found = false;
  for (const FieldInvolved& e : fields_involved_) {
    const std::size_t at = e.Text.find(key);
    if (!record.TagCompare(tag, e.Tag) || at == std::string::npos) continue;
    std::string_view v = common::Trim(std::string_view(e.Text).substr(at + 2));
    value = std::string(common::Trim(v.substr(0, v.find(internal::kSubfieldDelimiter))));
    found = true;
    break;
  }
  if (!found) return;
  const ListFileCacheEntry* list = ListFileEntry(file);
  if (list == nullptr) return;
  const bool listed = match_spec_digestion_ == kExact ? list->Lines.contains(value)
                                                      : list->Forms.contains(record.NormString(value, true, "V"));
  if (listed) {
    test_result_ = kMatchHolds;
    return;
  }
  extra_error_info_.push_back(value);
  dll_error_.Tag = tag;
}

}  // namespace quillmend::validation
