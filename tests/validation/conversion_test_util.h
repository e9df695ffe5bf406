// Helpers for the tests of the record conversions: a validation object in
// a private folder (run_testing::Validator) holding a record built from
// line form, the conversion steps run directly, and the record read back
// as lines.
#pragma once

#include <string>
#include <vector>

#include "marc/utf8_marc_record.h"
#include "validation/validation_run_test_util.h"

namespace quillmend::validation {

struct OrvikConversionAccess {
  static marc::Utf8MarcRecordClass& Record(OrvikClassUtf8& o) { return o.RecordUnderValidation(); }
  static marc::Utf8MarcRecordClass& Work(OrvikClassUtf8& o) { return o.WorkRecord(); }
  static bool Modified(const OrvikClassUtf8& o) { return o.marc_record_modified_; }
  static void ClearModified(OrvikClassUtf8& o) { o.marc_record_modified_ = false; }
  static void ReadRdaCodes(OrvikClassUtf8& o) { o.MVMRRda_ReadRdaCodes(); }
  static std::size_t RdaEntryCount(const OrvikClassUtf8& o) { return o.rda_codes_.size(); }
  // "tag term code other-codes" of entry i, TABs shown as "|".
  static std::string RdaEntry(const OrvikClassUtf8& o, std::size_t i) {
    const auto& e = o.rda_codes_.at(i);
    std::string other = e.other_codes;
    for (char& c : other) if (c == '\t') c = '|';
    return e.tag + " " + e.term + " " + e.code + (other.empty() ? "" : " " + other);
  }
  static std::string RdaCodeTerm(const OrvikClassUtf8& o, std::string_view key) {
    const auto it = o.rda_code_index_.find(std::string(key));
    return it == o.rda_code_index_.end() ? "" : o.rda_codes_[it->second].term + "/" + o.rda_codes_[it->second].code;
  }
  static void Rda(OrvikClassUtf8& o) { o.MyValidateMarcRecordRda(); }
  static void Split33x(OrvikClassUtf8& o) { o.MVMRRda_Split33xFields(); }
  static void Supply33x(OrvikClassUtf8& o) { o.MVMRRda_Supply33xSubfields(); }
  static void Check33x(OrvikClassUtf8& o) { o.MVMRRda_Check33xTermsAndCodes(); }
  static void AddEAuthor(OrvikClassUtf8& o) { o.MVMRRda_AddEAuthorTo100(); }
  static void Convert260(OrvikClassUtf8& o) { o.MVMRRda_Convert260To264(); }
  static void Convert5xxW(OrvikClassUtf8& o) { o.MVMRRda_Convert5xxW(); }
  static void Create034(OrvikClassUtf8& o) { o.MyCreate034From255(); }
  static void Abbreviations(OrvikClassUtf8& o) { o.MyValidateMarcRecordCheckAbbreviations(); }
  static void Series(OrvikClassUtf8& o) {
    bool flag = true;
    o.MyConvertSeries4XXTo8XX(flag);
  }
  static void Maps(OrvikClassUtf8& o) { o.MyConvertLcshMapSubdivisions(); }
  static void Enhanced505(OrvikClassUtf8& o) { o.MyValidateMarcRecordEnhanced505(); }
  static void SplitDualLanguage(OrvikClassUtf8& o, bool retain_240, bool retain_l, bool retain_e, bool retain_f) {
    o.SplitDualLanguageSubfieldL(retain_240, retain_l, retain_e, retain_f);
  }
  // The linking field built from the target held in the work record.
  static void BuildLinkingField(OrvikClassUtf8& o, std::string_view tag, std::string_view old_text,
                                std::string_view organisation, std::string& text, std::string& text_880) {
    o.MyValidateMarcRecordBuildLinkingFieldsOne(tag, o.WorkRecord(), old_text, organisation, text, text_880);
  }
  static int FindPartDesignation(std::string_view format, std::string_view entry, std::string_view head) {
    return OrvikClassUtf8::Enhanced505FindPartDesignation(format, entry, head);
  }
  // The three counters after classifying the entry [start, end) of `text`.
  static std::string Classify(std::string& text, std::size_t start, std::size_t end) {
    long phrase = 0, by = 0, comma = 0;
    OrvikClassUtf8::Enhanced505ClassifyResponsibility(start, end, text, phrase, by, comma);
    return std::to_string(phrase) + std::to_string(by) + std::to_string(comma);
  }
};

namespace conversion_testing {

using run_testing::BuildRecord;

// The record's undeleted fields as "TAG II text", "$" for the delimiter;
// control fields as "TAG text".
inline std::vector<std::string> Lines(marc::Utf8MarcRecordClass& record) {
  std::vector<std::string> out;
  for (bool more = record.FldMoveFirst(true); more; more = record.FldMoveNext(true)) {
    std::string text = record.FldText();
    for (char& c : text) if (c == '\x1f') c = '$';
    const std::string tag = record.FldTag();
    out.push_back(tag < "010" ? tag + " " + text : tag + " " + record.FldInd() + " " + text);
  }
  return out;
}

// A validator with its catalogue read, holding the record of `lines`.
class ConversionValidator : public run_testing::Validator {
 public:
  ConversionValidator() { OrvikRuleAccess::ReadAdditionalConfiguration(**this); }
  void Load(std::initializer_list<std::string_view> lines,
            std::string_view leader = marc::testing::kBibLeader) {
    object->MarcRecordIn(BuildRecord(lines, leader));
  }
  std::vector<std::string> Fields() { return Lines(OrvikConversionAccess::Record(**this)); }
  bool Modified() const { return OrvikConversionAccess::Modified(*object); }
};

}  // namespace conversion_testing
}  // namespace quillmend::validation
