// The rule files: bibvalid.cfg, authvalid.cfg and holdvalid.cfg in
// ConfigurationFilePath, and one supplementary file per kind. Loading them
// also reads the field orders, the initial-article lists and the URL
// exclusions, in a fixed order.
#include "validation/orvik_class_utf8.h"

#include <string>

#include "common/component_error.h"
#include "common/ini.h"
#include "platform/profile_file.h"
#include "validation/setup/validator_internal.h"

namespace quillmend::validation {
namespace {

constexpr std::string_view kBibInitialArticles =
    "100/t,110/t,111/t,130/a/1,222/a/2,240/a/2,242/a/2,243/a/2,245/a/2,246/a,247/a,400/t,410/t,411/t,440/a/2,"
    "600/t,610/t,611/t,630/a/1,700/t,710/t,711/t,730/a/1,740/a/1,800/t,810/t,811/t,830/a/2";
constexpr std::string_view kAuthInitialArticles =
    "100/t,110/t,111/t,130/a/2,400/t,410/t,411/t,430/a/2,500/t,510/t,511/t,530/a/2";

enum class Section { kNone, kTest, kForce };

}  // namespace

RuleSet& OrvikClassUtf8::TestRulesFor(std::string_view format) {
  if (format == "A") return auth_test_rules_;
  if (format == "H") return hold_test_rules_;
  return bib_test_rules_;
}

RuleSet& OrvikClassUtf8::ForceRulesFor(std::string_view format) {
  if (format == "A") return auth_force_rules_;
  if (format == "H") return hold_force_rules_;
  return bib_force_rules_;
}

void OrvikClassUtf8::ReadValidationRules() {
  if (configuration_file_path_.empty()) {
    throw ComponentError(kObjectErrorBase + 0x12, kOrvikSource, "No ConfigurationFilePath property");
  }
  ReadValidationRuleFiles();
}

void OrvikClassUtf8::ReadValidationRuleFiles() {
  const std::string& folder = configuration_file_path_;
  const auto read_kind = [this, &folder](std::string_view main_name, const std::string& supplementary,
                                         RuleSet& test_set, RuleSet& force_set) {
    ReadRuleFile(FileIn(folder, main_name), test_set, force_set, true);
    context_.Yield();
    if (!supplementary.empty()) {
      ReadRuleFile(supplementary, test_set, force_set, false);
      context_.Yield();
    }
  };

  ReadFieldOrder(gblsConfigBTags, FileIn(folder, "bibsup.cfg"));
  read_kind("bibvalid.cfg", supplementary_bib_config_file_, bib_test_rules_, bib_force_rules_);
  const std::string bib_rules = FileIn(folder, "bibvalid.cfg");
  for (std::size_t i = 0; i < 7; ++i) {
    const std::string key(1, "BDFMPSU"[i]);
    initial_article_field_lists_[i] =
        kept_files_.ReadIniValue(bib_rules, "InitialArticlesToTest", key, kBibInitialArticles, 1500);
  }

  ReadFieldOrder(gblsConfigATags, FileIn(folder, "authsup.cfg"));
  initial_article_field_lists_[7] = kept_files_.ReadIniValue(FileIn(folder, "authvalid.cfg"),
                                                             "InitialArticlesToTest", "A", kAuthInitialArticles, 1500);
  read_kind("authvalid.cfg", supplementary_auth_config_file_, auth_test_rules_, auth_force_rules_);

  ReadFieldOrder(gblsConfigHTags, FileIn(folder, "holdsup.cfg"));
  read_kind("holdvalid.cfg", supplementary_hold_config_file_, hold_test_rules_, hold_force_rules_);

  urls_not_to_test_.clear();
  ReadUrlsNotToTest("Bib", "B");
  ReadUrlsNotToTest("Auth", "A");
  ReadUrlsNotToTest("Hold", "H");
}

void OrvikClassUtf8::ReadRuleFile(std::string_view path, RuleSet& test_set, RuleSet& force_set, bool first) {
  if (first) {
    test_set = RuleSet{};
    force_set = RuleSet{};
  }
  const std::string file(path);
  const platform::ProfileFileText read = platform::ReadProfileFile(file);
  if (!read.ok || !read.exists) {
    // A missing rule file would otherwise switch its rules off unnoticed.
    context_.MessageBox("ReadRuleFile", "Cannot open the rule file " + file + "; it is read as empty.");
    return;
  }
  current_rule_file_ = file;
  Section section = Section::kNone;
  std::string_view rest = read.text;
  while (!rest.empty()) {
    const std::size_t end = rest.find('\n');
    std::string_view raw = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    if (!raw.empty() && raw.back() == '\r') raw.remove_suffix(1);
    const std::string line = internal::ReplaceChar(raw, '\t', ' ');
    if (!line.empty() && line.front() == '[') {
      section = line == "[TestRules]" ? Section::kTest : line == "[ForceRules]" ? Section::kForce : Section::kNone;
      continue;
    }
    if (section == Section::kTest) ParseRuleLine(test_set, line, 1);
    if (section == Section::kForce) ParseRuleLine(force_set, line, 2);
  }
}

}  // namespace quillmend::validation
