// Helpers for the tests of the field and record checks I: a validation
// object in a private folder (run_testing::Validator) whose record is
// loaded and whose checks are called one by one, and
// OrvikFieldCheckAccess, which reaches the private checks and their caches.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "validation/validation_run_test_util.h"

namespace quillmend::validation {

// These wrappers compile only while OrvikClassUtf8 grants this struct access to its private
// members, so its name and namespace must stay in step with that grant. Most add nothing to the
// call; the comments below mark those that set up state or change the result.
struct OrvikFieldCheckAccess {
  // Loads `record` as intake does, with the catalogue read and the
  // configuration marked loaded, and empties both message lists.
  static void Load(OrvikClassUtf8& o, const std::string& record) {
    // The order matters: the configuration is in place and marked loaded before the record goes
    // in, and the lists are cleared last, so messages from the intake itself are not counted
    // against the check under test.
    o.ReadAdditionalConfiguration();
    o.configuration_loaded_ = true;
    o.MarcRecordIn(record);
    o.error_messages_.clear();
    o.change_messages_.clear();
  }
  static void Pcc(OrvikClassUtf8& o) { o.MyValidateMarcRecordPccChecks(); }
  static void Insert041(OrvikClassUtf8& o) { o.MyValidateMarcRecordInsertCodesInto041(); }
  // The check reads its texts from a member, so they are planted there directly and a test needs
  // no record with 041 fields. Whatever the member held before is replaced.
  static void Repeatability041(OrvikClassUtf8& o, std::vector<std::string> texts) {
    o.fields_041_ = std::move(texts);
    o.MyValidateMarcRecord041Repeatability();
  }
  static void Series(OrvikClassUtf8& o) { o.MyValidateMarcRecordSeriesDuplication(); }
  static void Split(OrvikClassUtf8& o, std::string& prefix, std::string& text) {
    o.SplitLeadingNonalphanumerics(prefix, text);
  }
  static std::int16_t CodedSubfield(OrvikClassUtf8& o, std::string_view tag, std::string_view code,
                                    std::string_view data, std::string_view text) {
    return o.ValidateMarcVariableFieldCodedSubfield(tag, code, data, text);
  }
  static bool ControlSubfield(OrvikClassUtf8& o, std::string_view tag, std::string_view code, std::string_view data,
                              std::string_view text) {
    return o.ValidateMarcVariableFieldControlSubfield(tag, code, data, text);
  }
  static bool CodedField(OrvikClassUtf8& o, std::string_view tag, std::string_view code, std::string_view data,
                         std::string& text) {
    // The flag starts as true, so a result of false shows that the check itself cleared it.
    bool changed = true;
    o.ValidateMarcVariableFieldCodedField(tag, code, data, text, changed);
    return changed;
  }
  static void Field539(OrvikClassUtf8& o, std::string_view text) { o.ValidateMarcVariableField539(text); }
  static std::string Form539(OrvikClassUtf8& o, std::string_view text) { return o.ReproductionFormOf539(text); }
  static void SubfieldH(OrvikClassUtf8& o) { o.ReadAdditionalConfiguration_SubfieldH(); }
  // Flattens the table into one line per entry for comparison: T for a preferred term or V for
  // another, then the bracketed form, the opening and the replacement, parted by single blanks. An
  // entry with an empty replacement ends in a blank.
  static std::vector<std::string> SubfieldHTable(const OrvikClassUtf8& o) {
    std::vector<std::string> out;
    for (const auto& e : o.subfield_h_codes_) {
      out.push_back(std::string(e.Preferred ? "T " : "V ") + e.Bracketed + " " + e.Opening + " " + e.Replacement);
    }
    return out;
  }
  static const std::string& MediumIn(const OrvikClassUtf8& o) { return o.subfield_h_is_medium_in_; }
  static void Subjects043(OrvikClassUtf8& o) { o.MyCheckSubjectsAgainst043(); }
  // The code found is the return value, `geog` may be rewritten in the caller's variable, and the
  // secondary result is dropped.
  static std::string CheckOneGacEntry(OrvikClassUtf8& o, std::string& geog, const std::string& recon) {
    std::string returned;
    std::string secondary;
    o.CheckOneGacEntry(geog, returned, secondary, recon);
    return returned;
  }
  // `list` is passed by reference, so successive calls can build up one proposed 043.
  static void AddGacs(OrvikClassUtf8& o, std::string_view record043, std::string_view codes, std::string& list) {
    o.AddGacsToProposed043(record043, codes, list);
  }
  static bool GacCached(const OrvikClassUtf8& o, const std::string& key) { return o.gac_cache_.contains(key); }
  static void BibPunctuation(OrvikClassUtf8& o, bool adjust) { o.MyValidateMarcRecordBibliographicPunctuation(adjust); }
  static void HeadingPunctuation(OrvikClassUtf8& o) { o.MyValidateMarcRecordBibHeadingPunctuation(); }
  // The tag lists are fixed here as the 1XX, 4XX and 5XX of personal, corporate, meeting and title
  // headings, in that order.
  static void AuthorityHeadingRules(OrvikClassUtf8& o) {
    o.MyValidateMarcRecordHeadingPunctuationRules(57, "145", "100 400 500", "110 410 510", "111 411 511",
                                                  "130 430 530");
  }
  static void Duplicates(OrvikClassUtf8& o, int position, std::string_view text) {
    o.ValidateMarcVariableFieldBibDuplicateDetection(position, "", text);
  }
  static void AuthorityReferences(OrvikClassUtf8& o) { o.MyValidateMarcRecordAuthorityPunctuation(); }
  static void ParenthesesInA(OrvikClassUtf8& o) { o.MyValidateMarcRecordParenthesesInSubfieldA(); }
  static void MissingReferences(OrvikClassUtf8& o) { o.MyValidateMarcRecordCheckForMissingReferences(); }
  static void Authority377(OrvikClassUtf8& o) { o.RdaValidation_09_Authority377(); }
  static TagTable& B(OrvikClassUtf8& o) { return o.gblsConfigBTags; }
  static void Authority670(OrvikClassUtf8& o) { o.MyValidateMarcRecordAuthority670(); }
  static void Isbns(OrvikClassUtf8& o) { o.MyValidateMarcRecordIsbns(); }
  static void OclcNumbers(OrvikClassUtf8& o) { o.MyValidateMarcRecordOclcNumbers(); }
  static bool Modified(const OrvikClassUtf8& o) { return o.marc_record_modified_; }
  // Returns the object's own record by reference, not a copy, so a test's edits to it reach the
  // checks that follow.
  static marc::Utf8MarcRecordClass& Record(OrvikClassUtf8& o) { return o.RecordUnderValidation(); }
  static marc::Utf8MarcRecordClass& Work(OrvikClassUtf8& o) { return o.WorkRecord(); }
};

namespace check_testing {

using run_testing::BuildRecord;
using run_testing::Changes;
using run_testing::Dollars;
using run_testing::Errors;
using run_testing::Validator;

inline constexpr std::string_view kBook008 = "900101s1990    nyu           000 0 eng d";
inline constexpr std::string_view kAuthority008 = "900101n| acannaabn          a ana     c";
// The "z" at leader/06 marks an authority record; the book 008 above has no leader of its own
// here.
inline constexpr std::string_view kAuthorityLeader = "00000nz  a2200000n  4500";

// An authority record of `fields` after its 001 and 008; `f008_32` is the
// 008's undifferentiated-name flag.
inline std::string AuthorityRecord(std::vector<std::string> fields, char f008_32 = 'a') {
  std::string f008(kAuthority008);
  // The offset is zero-based and overwrites one character, so the length of the 008 and its other
  // positions do not move.
  f008[32] = f008_32;
  fields.insert(fields.begin(), {"001 5", "008 " + f008});
  return BuildRecord(fields, kAuthorityLeader);
}

// The record's fields in line form ("245 10 $aTitle"), deleted ones left out.
inline std::vector<std::string> Lines(OrvikClassUtf8& o) {
  marc::Utf8MarcRecordClass& r = OrvikFieldCheckAccess::Record(o);
  std::vector<std::string> out;
  // Going to the top first makes the listing start at the first field wherever a check left the
  // cursor. The cursor is moved to the end by this, so do not call it in the middle of a walk over
  // the same record.
  r.FldMoveTop();
  while (r.FldMoveNext(true)) {
    std::string text = r.FldText();
    for (char& c : text) {
      // A dollar sign that is part of the data looks the same as a delimiter in the result.
      if (c == '\x1f') c = '$';
    }
    const std::string ind = r.FldInd();
    // A field without indicators, such as the 008, gets one blank after its tag and no gap for the
    // missing pair.
    out.push_back(r.FldTag() + " " + (ind.empty() ? "" : ind + " ") + text);
  }
  return out;
}

}  // namespace check_testing
}  // namespace quillmend::validation
