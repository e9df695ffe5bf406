// ORVIK.INI: every setting between the file and the properties. Most
// switches travel in two flag strings, one character per switch.
#include "validation/orvik_class_utf8.h"

#include <array>
#include <string>
#include <tuple>

#include "common/ascii.h"
#include "common/component_error.h"
#include "common/ini.h"
#include "marc/utf8_marc_record.h"
#include "validation/setup/validator_internal.h"

namespace quillmend::validation {
namespace {

constexpr std::string_view kNone = "NONE";

std::string Key(std::string_view name, std::string_view suffix) { return std::string(name) + std::string(suffix); }

// The profile routines trim a value and drop one pair of quotes around it:
// a value that would lose blanks or quotes that way is written quoted.
std::string Protected(std::string_view v) {
  if (v.empty()) return {};
  const bool edge_blank = v.front() == ' ' || v.back() == ' ';
  const bool quoted = v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front();
  if (!edge_blank && !quoted) return std::string(v);
  return "\"" + std::string(v) + "\"";
}

}  // namespace

// The flag strings' positions (1-based); positions missing here are
// written "T" in BooleansDefaultTrue and "F" in BooleansDefaultFalse.
const OrvikClassUtf8::FlagPosition OrvikClassUtf8::kTrueFlags[26] = {
    {1, kTestLeader},
    {2, kTest006},
    {3, kTest007},
    {4, kTest008},
    {5, kReportObsolete},
    {6, kTestFixedFields},
    {7, kTestSubjectsAgainst043},
    {8, kSettingsAreAutomatic},
    {10, kTestIndicators},
    {11, kTestCodedFields},
    {12, kTestSubfieldOrder},
    {13, kTestSubfields},
    {14, kTestVariableFields},
    {15, kForceUndefinedFixedFieldsToBlank},
    {16, kTestInitialArticles},
    {17, kIncludeDateOfCreationInObsoleteMessages},
    {18, kIgnoreNoncriticalNonfilingProblems},
    {19, kTestFieldOrder},
    {20, kTest005},
    {21, kTestForUnmatchedParentheses},
    {22, kTestForUnmatchedBrackets},
    {23, kTestForUnmatchedBraces},
    {24, kTestForUnmatchedNonfiling},
    {25, kTestSubfieldH},
    {26, kTest041RepeatabilityPattern},
    {27, kTestAuthorityPunctuation},
};
const OrvikClassUtf8::FlagPosition OrvikClassUtf8::kFalseFlags[14] = {
    {1, kMakeNoChange},
    {2, kReplace005IfRecordModified},
    {4, kAllowFillCharacterInDates},
    {5, kIgnoreEmpty005Field},
    {6, kTestAuthorityWAlsoAsCodedSubfield},
    {7, kTestSeriesDuplication},
    {8, kRemoveDuplicateSeries},
    {9, kAdjustBibliographicPunctuation},
    {10, kAdjustBlankX00FirstIndicator},
    {11, kBibDupAllOwning},
    {12, kTestBibliographicPunctuation},
    {13, kInsertCodesInto041},
    {14, kReportAllObsolete},
    {15, kSeries4XXBecomes8XX},
};


void OrvikClassUtf8::MyReadIniFile(std::string_view file_name, std::string_view key_suffix) {
  Context& ctx = context_;
  const auto read = [&](std::string_view section, std::string_view key, std::string_view def, int size) {
    return common::ReadIniValue(ctx, file_name, section, key, def, size);
  };
  const auto read_no_default = [&](std::string_view section, std::string_view key, int size) {
    return common::ReadIniValueNoDefault(ctx, file_name, section, key, size);
  };

  // URL subfields.
  for (auto [key, fallback, setter] :
       {std::tuple{"Auth", "", &OrvikClassUtf8::auth_url_subfields_},
        std::tuple{"Bib", "856/u", &OrvikClassUtf8::bib_url_subfields_},
        std::tuple{"Hold", "856/u", &OrvikClassUtf8::hold_url_subfields_}}) {
    const std::string v = read("UrlSubfields", key, kNone, 300);
    this->*setter = v == kNone ? std::string(fallback) : v == "NOTEST" ? std::string() : v;
  }

  // Paths: the cache and the ILS's tables default to the configuration folder.
  std::string v = read("Paths", Key("ConfigurationFile", key_suffix), kNone, 260);
  ConfigurationFilePath(v == kNone ? std::string() : v);
  v = read("Paths", Key("CompressedTagTable", key_suffix), kNone, 260);
  CompressedTagTablePath(v == kNone ? configuration_file_path_ : v);
  v = read("Paths", Key("TagTable", key_suffix), kNone, 260);
  TagTablePath(v == kNone ? configuration_file_path_ : v);
  SupplementaryAuthConfigFile(read_no_default("Paths", "SupplementaryAuthConfigFile", 260));
  SupplementaryBibConfigFile(read_no_default("Paths", "SupplementaryBibConfigFile", 260));
  SupplementaryHoldConfigFile(read_no_default("Paths", "SupplementaryHoldConfigFile", 260));

  // Tag lists: a missing key keeps the built-in list.
  v = read("Tags", Key("ValidateBibAsHoldings", key_suffix), "EMPTY", 260);
  if (v != "EMPTY") ValidateBibAsHoldings(v);
  v = read("Tags", Key("ValidateHoldingsAsBib", key_suffix), "EMPTY", 260);
  if (v != "EMPTY") ValidateHoldingsAsBib(v);
  v = read("Tags", Key("ValidateAuthAsHoldings", key_suffix), "EMPTY", 260);
  if (v != "EMPTY") ValidateAuthAsHoldings(v);

  // Codes.
  v = read("Codes", Key("SubjectIndicatorsOfInterest", key_suffix), kNone, 120);
  if (v != kNone) SubjectIndicatorsOfInterest(v);
  v = read("Codes", Key("NUC", key_suffix), kNone, 120);
  NucCode(v == kNone ? std::string() : v);
  v = read("Codes", Key("TagTableFormat", key_suffix), kNone, 120);
  TagTableFormat(v == kNone ? std::string("V") : v);
  v = read("Codes", Key("CharacterSetIn", key_suffix), kNone, 120);
  CharacterSetIn(v == kNone ? std::string() : v);
  v = read("Codes", Key("CharacterSetOut", key_suffix), kNone, 120);
  CharacterSetOut(v == kNone ? std::string() : v);
  v = read("Codes", "SortingIndicatorFor653Field", "9", 10);
  SortingIndicatorFor653Field((std::string(common::Trim(v)) + "9").substr(0, 1));
  StandardNumbersToTestForDuplication(read_no_default("Codes", "StandardNumbersToTestForDuplication", 1000));
  TableNamePrefix(read_no_default("Codes", "TableNamePrefix", 35));

  // The PCC models have no key: records are taken and given in the PCC model.
  PccModelIn("P");
  PccModelOut("P");

  v = read("Codes", Key("BibCharactersNotWanted", key_suffix), kNone, 3000);
  if (v != kNone) BibCharactersNotWanted(v);
  v = read("Codes", Key("AuthCharactersNotWanted", key_suffix), kNone, 3000);
  if (v != kNone) AuthCharactersNotWanted(v);
  v = read("Codes", Key("HoldCharactersNotWanted", key_suffix), kNone, 3000);
  if (v != kNone) HoldCharactersNotWanted(v);
  v = read("Codes", "AdjustBibliographicPunctuationExclusions", kNone, 500);
  AdjustBibliographicPunctuationExclusions(v == kNone ? std::string() : v);

  // Flags of switches that are on unless the file says otherwise.
  std::string flags = read("General", Key("BooleansDefaultTrue", key_suffix), kNone, 30);
  if (flags == kNone) {
    flags = std::string(30, 'T');
  } else if (flags.size() < 30) {
    flags += std::string(42, 'T');
  }
  for (const FlagPosition& f : kTrueFlags) {
    if (f.position == 8 && !key_suffix.empty()) continue;
    const SwitchId id = f.id;
    // Subfield and field order are always tested after a read.
    const bool on = id == kTestSubfieldOrder || id == kTestFieldOrder ||
                    flags[static_cast<std::size_t>(f.position - 1)] == 'T';
    SetSwitch(id, on);
  }

  // Flags of switches that are off unless the file says otherwise: the
  // first six count only as "T", the others as any true word.
  flags = read("General", Key("BooleansDefaultFalse", key_suffix), kNone, 30);
  if (flags == kNone) {
    flags = std::string(10, 'F');
  } else if (flags.size() < 25) {
    flags += std::string(46, 'F');
  }
  for (const FlagPosition& f : kFalseFlags) {
    const std::string c = flags.substr(std::min(flags.size(), static_cast<std::size_t>(f.position - 1)), 1);
    const bool on = f.position <= 6 ? c == "T" : RecordUnderValidation().IsTrue(c);
    SetSwitch(f.id, on);
  }

  // Integers: the obsolete-data adjustment, the two severity levels and the
  // ILS release.
  AdjustmentForObsoleteData(1);
  MinimumSeverityLevel1(0);
  MinimumSeverityLevel2(0);
  std::string numbers = read("General", Key("Integers", key_suffix), "1  1  1  ", 30) + "  ";
  using Setter = void (OrvikClassUtf8::*)(std::int16_t);
  static constexpr std::array<Setter, 4> kIntegerSetters = {
      &OrvikClassUtf8::AdjustmentForObsoleteData, &OrvikClassUtf8::MinimumSeverityLevel1,
      &OrvikClassUtf8::MinimumSeverityLevel2, &OrvikClassUtf8::VuzMajorVersion};
  for (const Setter setter : kIntegerSetters) {
    const std::size_t blank = numbers.find(' ');
    if (blank == std::string::npos) break;
    std::int16_t n = 0;
    if (!internal::ReadInt16(std::string_view(numbers).substr(0, blank), n)) {
      throw ComponentError(kOverflow, kOrvikSource, "Overflow");
    }
    (this->*setter)(n);
    numbers = std::string(common::LTrim(std::string_view(numbers).substr(blank + 1)));
  }
}

void OrvikClassUtf8::MyWriteIniFile(std::string_view file_name, std::string_view key_suffix) {
  Context& ctx = context_;
  const auto write = [&](std::string_view section, std::string_view key, std::string_view value) {
    common::WriteIniValue(ctx, file_name, section, key, Protected(value));
  };
  const auto write_raw = [&](std::string_view section, std::string_view key, std::string_view value) {
    common::WriteIniValue(ctx, file_name, section, key, value);
  };
  const auto or_notest = [](const std::string& v) { return v.empty() ? std::string("NOTEST") : v; };
  const auto or_none = [](const std::string& v) { return v.empty() ? std::string(kNone) : v; };

  write("UrlSubfields", "Auth", or_notest(auth_url_subfields_));
  write("UrlSubfields", "Bib", or_notest(bib_url_subfields_));
  write("UrlSubfields", "Hold", or_notest(hold_url_subfields_));

  // The table folder takes the suffix on both sides, so that a file written
  // with a suffix reads back the same.
  write("Paths", Key("CompressedTagTable", key_suffix), compressed_tag_table_path_);
  write("Paths", Key("ConfigurationFile", key_suffix), configuration_file_path_);
  write("Paths", Key("TagTable", key_suffix), tag_table_path_);
  write("Paths", "SupplementaryAuthConfigFile", supplementary_auth_config_file_);
  write("Paths", "SupplementaryBibConfigFile", supplementary_bib_config_file_);
  write("Paths", "SupplementaryHoldConfigFile", supplementary_hold_config_file_);

  write("Codes", Key("BibCharactersNotWanted", key_suffix), BibCharactersNotWanted());
  write("Codes", Key("AuthCharactersNotWanted", key_suffix), AuthCharactersNotWanted());
  write("Codes", Key("HoldCharactersNotWanted", key_suffix), HoldCharactersNotWanted());
  write("Codes", Key("NUC", key_suffix), nuc_code_);
  write("Codes", Key("TagTableFormat", key_suffix), tag_table_format_);
  write("Codes", Key("CharacterSetIn", key_suffix), character_set_in_);
  write("Codes", Key("CharacterSetOut", key_suffix), character_set_out_);
  write("Codes", Key("SubjectIndicatorsOfInterest", key_suffix), SubjectIndicatorsOfInterest());
  write("Codes", "SortingIndicatorFor653Field", sorting_indicator_653_);
  write("Codes", "AdjustBibliographicPunctuationExclusions", adjust_bibliographic_punctuation_exclusions_);
  write("Codes", "StandardNumbersToTestForDuplication", standard_numbers_to_test_for_duplication_);
  write("Codes", "TableNamePrefix", table_name_prefix_);

  write("Tags", Key("ValidateBibAsHoldings", key_suffix), or_none(validate_bib_as_holdings_));
  write("Tags", Key("ValidateHoldingsAsBib", key_suffix), or_none(validate_holdings_as_bib_));
  write("Tags", Key("ValidateAuthAsHoldings", key_suffix), or_none(validate_auth_as_holdings_));

  std::string flags(30, 'T');
  for (const FlagPosition& f : kTrueFlags) {
    if (!switches_[f.id]) flags[static_cast<std::size_t>(f.position - 1)] = 'F';
  }
  write_raw("General", Key("BooleansDefaultTrue", key_suffix), flags);
  flags.assign(25, 'F');
  for (const FlagPosition& f : kFalseFlags) {
    if (switches_[f.id]) flags[static_cast<std::size_t>(f.position - 1)] = 'T';
  }
  write_raw("General", Key("BooleansDefaultFalse", key_suffix), flags);
  write_raw("General", Key("Integers", key_suffix),
        std::to_string(adjustment_for_obsolete_data_) + "  " + std::to_string(minimum_severity_level1_) + "  " +
            std::to_string(minimum_severity_level2_) + "  " + std::to_string(vuz_major_version_) + "  ");
}

}  // namespace quillmend::validation
