// Helpers for the tests of the validation run: a validation object in a
// private folder with rule files written by the test, small tag tables built
// in code, and the message lists read back as text through the public
// cursors. OrvikRuleAccess reaches the private members of the driver, the
// rule engine and the field validators.
#pragma once

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "common/context.h"
#include "marc/record_test_util.h"
#include "marc/utf8_marc_record.h"
#include "support/scratch_folder.h"
#include "validation/orvik_class_utf8.h"

namespace quillmend::validation {

// Lets tests drive a validator from outside, from single private calls to finished message lists.
// The access struct forwards to private members and adds no checks, which works only while
// OrvikClassUtf8 names it as a friend. A Validator owns the folder, the context and the object;
// rule text goes in through Write or LoadRules, Book builds a record, and Errors and Changes turn
// the outcome into strings a test can compare. SetVariableFields and AddFixedDefinition build tag
// tables by hand; there index 0 stands for no entry, so real entries must start at 1.
struct OrvikRuleAccess {
  static TagTable& B(OrvikClassUtf8& o) { return o.gblsConfigBTags; }
  static TagTable& A(OrvikClassUtf8& o) { return o.gblsConfigATags; }
  static TagTable& H(OrvikClassUtf8& o) { return o.gblsConfigHTags; }
  static marc::Utf8MarcRecordClass& Record(OrvikClassUtf8& o) { return o.RecordUnderValidation(); }
  // Rule files, catalogue and URL list, without the tag tables.
  // The files read so far are read again at their next read, as at the
  // next load of the configuration.
  static void ForgetFiles(OrvikClassUtf8& o) { o.kept_files_.Forget(); }
  // Both readers run before the flag goes up, so the object counts as configured while its tag
  // tables stay as they were. A test that needs definitions adds them with SetVariableFields or
  // AddFixedDefinition.
  static void LoadRulesOnly(OrvikClassUtf8& o) {
    o.ReadAdditionalConfiguration();
    o.ReadValidationRules();
    o.configuration_loaded_ = true;
  }
  static void MarkLoaded(OrvikClassUtf8& o) { o.configuration_loaded_ = true; }
  static bool Loaded(const OrvikClassUtf8& o) { return o.configuration_loaded_; }
  static RuleSet& BibTest(OrvikClassUtf8& o) { return o.bib_test_rules_; }
  static RuleSet& BibForce(OrvikClassUtf8& o) { return o.bib_force_rules_; }
  static RuleSet& AuthTest(OrvikClassUtf8& o) { return o.auth_test_rules_; }
  static RuleSet& HoldTest(OrvikClassUtf8& o) { return o.hold_test_rules_; }
  static void ParseRuleLine(OrvikClassUtf8& o, RuleSet& set, std::string_view line, int section) {
    o.ParseRuleLine(set, line, section);
  }
  // There are two results: the digested specs are returned, and and_or is written through the
  // reference.
  static std::vector<MatchSpec> Digest(OrvikClassUtf8& o, std::string_view text, std::int16_t& and_or) {
    return o.DigestMatchSpec(text, and_or);
  }
  // The rule number and both severities land in locals and are dropped, so a test sees the return
  // value alone. The spec goes in by reference: whatever evaluation stores in it is still there at
  // the next call.
  static std::int16_t Evaluate(OrvikClassUtf8& o, MatchSpec& spec) {
    std::int16_t rule = 0;
    std::int16_t s1 = 0;
    std::int16_t s2 = 0;
    return o.EvaluateMatchSpec(spec, rule, s1, s2);
  }
  static std::vector<FieldInvolved>& FieldsInvolved(OrvikClassUtf8& o) { return o.fields_involved_; }
  // The argument between the offset and the text is fixed at 0, so a test cannot vary it through
  // this call.
  static void ReportOneError(OrvikClassUtf8& o, std::int16_t rule, std::int16_t s1, std::int16_t s2,
                             std::string_view tag, std::int16_t offset, std::string_view text,
                             std::string_view correction = "") {
    o.ReportOneError(rule, s1, s2, tag, offset, 0, text, correction);
  }
  static void ReportOneChange(OrvikClassUtf8& o, std::int16_t rule, std::int16_t s1, std::int16_t s2,
                              std::string_view tag, std::string_view text) {
    o.ReportOneChange(rule, s1, s2, tag, 0, 0, text);
  }
  // Puts the texts where a special test would leave them, then runs the import. The fields must be
  // set first, because the import takes its text, tag and length from the object and not from its
  // arguments.
  static void SpecialErrors(OrvikClassUtf8& o, std::string_view text, std::string_view tag, std::int16_t length) {
    o.dll_error_.Text = text;
    o.dll_error_.Tag = tag;
    o.dll_error_.Length = length;
    o.ImportSpecialTestErrors(12, 3, 4);
  }
  // The import has no parameters at all, so even the rule number has to be planted in the object.
  // Tag 650 and rule 9 are fixed here; expected lines must carry them.
  static void SpecialChanges(OrvikClassUtf8& o, std::string_view text, std::int16_t length) {
    o.dll_change_.Text = text;
    o.dll_change_.Tag = "650";
    o.dll_change_.Length = length;
    o.change_rule_number_ = 9;
    o.ImportSpecialTestChanges();
  }
  // Empties both lists, so that what Errors and Changes show next comes from later calls alone.
  static void ClearMessages(OrvikClassUtf8& o) {
    o.error_messages_.clear();
    o.change_messages_.clear();
  }
  static void ReadAdditionalConfiguration(OrvikClassUtf8& o) { o.ReadAdditionalConfiguration(); }
  static const InternalMessageEntry& InternalError(OrvikClassUtf8& o, int n) { return o.InternalError(n); }
  static const InternalMessageEntry& InternalChange(OrvikClassUtf8& o, int n) { return o.InternalChange(n); }
  static const std::string& CodedSubfields(const OrvikClassUtf8& o) { return o.coded_subfields_; }
  static const std::string& RecordTags(const OrvikClassUtf8& o) { return o.record_tags_; }
  static const std::string& EntryYear(const OrvikClassUtf8& o) { return o.entry_year_; }
  static const std::string& ComparisonYear(const OrvikClassUtf8& o) { return o.comparison_year_; }
  static const std::string& RecordKind(const OrvikClassUtf8& o) { return o.record_kind_; }
  static const std::string& UrlSubfields(const OrvikClassUtf8& o) { return o.url_subfields_; }
  static const std::string& InitialArticleFields(const OrvikClassUtf8& o) { return o.initial_article_fields_; }
  static bool RecordIsRda(const OrvikClassUtf8& o) { return o.record_is_rda_; }
  static const std::string& WorkLanguage1(const OrvikClassUtf8& o) { return o.work_language1_norm_; }
  static const std::string& WorkLanguage2(const OrvikClassUtf8& o) { return o.work_language2_norm_; }
  static std::array<std::string, 8>& InitialArticleLists(OrvikClassUtf8& o) { return o.initial_article_field_lists_; }
  static const std::vector<UrlNotToTest>& Urls(const OrvikClassUtf8& o) { return o.urls_not_to_test_; }
  static bool UrlIsExcluded(const OrvikClassUtf8& o, std::string_view url) { return o.UrlIsExcluded(url); }
  // The definitions come from the B table, so a test must fill that one. The text is passed by
  // reference and can come back altered.
  static void ValidateFixedField(OrvikClassUtf8& o, std::string_view tag, std::string& text, std::string_view material,
                                 bool& changed) {
    o.ValidateMarcFixedField(tag, text, o.gblsConfigBTags, material, changed);
  }
  static void ReportOneFixedFieldError(OrvikClassUtf8& o, std::string_view value, std::string_view name,
                                       std::string_view tag, std::int16_t start, std::int16_t length,
                                       std::string& kind, std::string& date, std::string_view text) {
    o.ReportOneFixedFieldError(value, name, tag, start, length, kind, date, text);
  }
  static void ValidateVariableField(OrvikClassUtf8& o, std::string_view tag, std::string& ind, std::string& text,
                                    std::string_view material, bool& changed) {
    o.ValidateMarcVariableField(tag, ind, text, o.gblsConfigBTags, material, changed);
  }
  // Tag, indicators and text are taken by value: the member works on these copies, and any edit it
  // makes is lost to the test, which can judge by the messages only.
  static void ValidateByKind(OrvikClassUtf8& o, std::string tag, std::string ind, std::string text) {
    o.ValidateMarcVariableFieldByKind(tag, ind, text, 0);
  }
  // The two character lists are read from the object, so they must be filled before this call.
  static void BalanceTest(OrvikClassUtf8& o, std::string_view tag, std::string_view text) {
    o.TestFieldForUnmatchedCharacters(tag, text, o.opening_characters_, o.closing_characters_);
  }
  static void Validate005(OrvikClassUtf8& o, std::string_view text) { o.ValidateMarc005Field(text); }
  static std::string& Faults005(OrvikClassUtf8& o) { return o.faults_005_; }
  static void SetEntryYear(OrvikClassUtf8& o, std::string_view entry, std::string_view comparison) {
    o.entry_year_ = entry;
    o.comparison_year_ = comparison;
  }
  static void SetFormat(OrvikClassUtf8& o, std::string_view format, std::string_view kind) {
    o.marc_record_format_ = format;
    o.record_kind_ = kind;
  }
  static void SetUrlSubfields(OrvikClassUtf8& o, std::string_view v) { o.url_subfields_ = v; }
  static void SetCodedSubfields(OrvikClassUtf8& o, std::string_view v) { o.coded_subfields_ = v; }
  // Builds the list in memory and marks it as read. Entries are appended, so a second call adds to
  // the first list and does not replace it.
  static void SetSubfieldH(OrvikClassUtf8& o, std::vector<std::string> preferred_then_variants,
                           std::string_view medium_in) {
    // "[a]" preferred; "[b>a]" a variant of a.
    o.subfield_h_read_ = true;
    o.subfield_h_is_medium_in_ = medium_in;
    for (const std::string& t : preferred_then_variants) {
      OrvikClassUtf8::SubfieldHEntry e;
      const std::size_t arrow = t.find('>');
      // Terms come without brackets. "a" gives Bracketed "[a]", Opening "[a" and Preferred true;
      // "b>a" gives Bracketed "[b]", Opening "[b" and Replacement "[a]", with Preferred false.
      const std::string term = arrow == std::string::npos ? t : t.substr(0, arrow);
      e.Preferred = arrow == std::string::npos;
      e.Bracketed = "[" + term + "]";
      e.Opening = "[" + term;
      if (!e.Preferred) e.Replacement = "[" + t.substr(arrow + 1) + "]";
      o.subfield_h_codes_.push_back(e);
    }
  }
  static void EmptySeenTags(OrvikClassUtf8& o) { o.seen_tags_.clear(); }
  static void RunTestRules(OrvikClassUtf8& o) { o.RunTestRules(); }
  static void RunForceRules(OrvikClassUtf8& o, bool make_no_change) { o.RunForceRules(make_no_change); }
  static bool Modified(const OrvikClassUtf8& o) { return o.marc_record_modified_; }
};

namespace run_testing {

using marc::testing::BuildRecord;
using marc::testing::Dollars;

// Exactly 40 characters, blanks included: counted from 0, the year 1990 stands at 7 to 10 and eng
// at 35 to 37. Any edit must keep the length, or the later positions shift.
inline constexpr std::string_view kBook008 = "900101s1990    xxu           000 0 eng d";

// A book record: 001, an 008 of 1990 in English, and `lines`.
inline std::string Book(std::vector<std::string> lines) {
  // Inserted at the front, so the two control fields precede the caller's lines. The vector is a
  // copy, and the caller's own stays as it was.
  lines.insert(lines.begin(), {"001 77", "008 " + std::string(kBook008)});
  return marc::testing::BuildRecord(lines);
}

// Creates missing parent folders and replaces an existing file. Binary mode keeps line ends just
// as the test wrote them, and the stream closes on return, so the file can be read at once.
inline void WriteFile(const std::string& path, std::string_view text) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
}

// A file that cannot be opened gives an empty string, the same as an empty file.
inline std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A validation object whose settings and configuration folders lie in a
// private folder; message boxes are kept.
class Validator {
 public:
  // The context is completed before the object is built from it: settings folder first, then the
  // hook, then the validator.
  Validator() {
    context.settings_folder = scratch.path() + "/settings";
    std::filesystem::create_directories(context.settings_folder);
    // The hook holds a pointer to this Validator, so it must stay at the address where it was
    // built.
    context.message_box_hook = [this](std::string_view title, std::string_view text) {
      boxes.push_back(std::string(title) + "|" + std::string(text));
    };
    object = std::make_unique<OrvikClassUtf8>(context);
    // Both paths name the same folder, so the compressed tag table shares it with the rule files.
    // The folder is not created here; the first Write does that.
    object->ConfigurationFilePath(Folder());
    object->CompressedTagTablePath(Folder());
  }
  // The configuration folder, ending in "/".
  std::string Folder() const { return scratch.path() + "/config/"; }
  // Writes a file of the configuration folder, which the validator reads
  // anew, as a new run would.
  void Write(std::string_view name, std::string_view text) const {
    // The write has to be followed by the forgetting, or the validator could go on using the text
    // it kept from an earlier read.
    WriteFile(Folder() + std::string(name), text);
    OrvikRuleAccess::ForgetFiles(*object);
  }
  // Writes the three rule files (empty ones where none is given) and
  // loads them.
  void LoadRules(std::string_view bib, std::string_view auth = "", std::string_view hold = "") {
    // All three files are written each time, so a second call leaves no rules of the first behind:
    // LoadRules("x") also empties the authority and holdings files.
    Write("bibvalid.cfg", bib);
    Write("authvalid.cfg", auth);
    Write("holdvalid.cfg", hold);
    OrvikRuleAccess::LoadRulesOnly(*object);
  }
  OrvikClassUtf8& operator*() { return *object; }
  OrvikClassUtf8* operator->() { return object.get(); }

  // The order of the members matters. They are destroyed from the last to the first, so the
  // validator goes while its context and the boxes its hook writes to still exist, and the folder
  // goes last.
  test_support::ScratchFolder scratch{"validation-run"};
  Context context;
  std::vector<std::string> boxes;
  std::unique_ptr<OrvikClassUtf8> object;
};

// Every error as "rule tag offset/length s1:s2 text [| correction]".
inline std::vector<std::string> Errors(OrvikClassUtf8& o) {
  std::vector<std::string> out;
  for (std::int16_t i = 0; i < o.ErrorMessageCount(); ++i) {
    // Moves the cursor to message i; the getters below read the message it stands on. The cursor
    // is left on the last message when the loop ends.
    o.ErrorMessage(i);
    // Rule 12 on tag 245 with offset 2, length 5, severities 3 and 4 and text "x" gives "12 245
    // 2/5 3:4 x".
    std::string line = std::to_string(o.ErrorMessageRuleNumber()) + " " + o.ErrorMessageTag() + " " +
                       std::to_string(o.ErrorMessageOffset()) + "/" + std::to_string(o.ErrorMessageLength()) + " " +
                       std::to_string(o.ErrorMessageSeverityCode1()) + ":" +
                       std::to_string(o.ErrorMessageSeverityCode2()) + " " + o.ErrorMessageText();
    // Added only when there is a correction, so an expected line without " | " also asserts that
    // none was given.
    if (!o.ErrorMessageOperatorCorrection().empty()) line += " | " + o.ErrorMessageOperatorCorrection();
    out.push_back(line);
  }
  return out;
}

// Every change as "rule tag offset/length s1:s2 text".
inline std::vector<std::string> Changes(OrvikClassUtf8& o) {
  // Works as Errors does, through the change cursor, but has no correction part.
  std::vector<std::string> out;
  for (std::int16_t i = 0; i < o.ChangeMessageCount(); ++i) {
    o.ChangeMessage(i);
    out.push_back(std::to_string(o.ChangeMessageRuleNumber()) + " " + o.ChangeMessageTag() + " " +
                  std::to_string(o.ChangeMessageOffset()) + "/" + std::to_string(o.ChangeMessageLength()) + " " +
                  std::to_string(o.ChangeMessageSeverityCode1()) + ":" +
                  std::to_string(o.ChangeMessageSeverityCode2()) + " " + o.ChangeMessageText());
  }
  return out;
}

// One variable-field definition for the small tag tables of the tests.
struct FieldDefinition {
  // Must start with a digit, since SetVariableFields turns the first character into an index.
  std::string tag;
  std::string repeatable = "Y";
  std::string ind1 = " *";
  std::string ind2 = " *";
  // "aN*bY*" reads as two groups of three: a, N, * and then b, Y, *.
  std::string subfields;  // code, repeatability, mark per subfield: "aN*bY*"
  std::string required;   // code and mark per required subfield
  // Field has no parameter for this; a test that wants other formats sets it on the returned
  // value.
  std::string formats = "BDFMPSU";
};

inline FieldDefinition Field(std::string tag, std::string repeatable = "Y", std::string subfields = "",
                             std::string required = "", std::string ind1 = " *", std::string ind2 = " *") {
  FieldDefinition d;
  d.tag = std::move(tag);
  d.repeatable = std::move(repeatable);
  d.subfields = std::move(subfields);
  d.required = std::move(required);
  d.ind1 = std::move(ind1);
  d.ind2 = std::move(ind2);
  return d;
}

// Replaces the table's variable-field definitions by `definitions`, with the
// hundreds' pointers.
inline void SetVariableFields(TagTable& table, std::vector<FieldDefinition> definitions) {
  // Sorting puts the tags of one hundred side by side, which the First and Last pair needs to
  // describe them as one range. Two definitions of the same tag may end up in either order.
  std::sort(definitions.begin(), definitions.end(),
            [](const FieldDefinition& a, const FieldDefinition& b) { return a.tag < b.tag; });
  // Drops the old definitions and leaves one blank entry at index 0, so the first real one gets
  // index 1 and a First of 0 can mean an empty hundred.
  table.Vfd.assign(1, VfdEntry{});
  table.PtrHundred.fill(TagPointer{});
  for (const FieldDefinition& d : definitions) {
    VfdEntry e;
    e.Tag = d.tag;
    e.Repeatable = d.repeatable;
    e.ObsoleteFlag = "N";
    e.Ind1Codes = d.ind1;
    e.Ind2Codes = d.ind2;
    e.SfdCodes = d.subfields;
    e.SfdMandatory = d.required;
    e.SfdObsoleteFirst = -1;
    e.Formats = d.formats;
    table.Vfd.push_back(e);
    const auto index = static_cast<std::int16_t>(table.Vfd.size() - 1);
    // The first digit picks the slot: "245" goes to PtrHundred[2].
    TagPointer& p = table.PtrHundred[static_cast<std::size_t>(d.tag[0] - '0')];
    // First is set once and Last moves with each entry. Tags 100, 245 and 260 get the indexes 1, 2
    // and 3, so hundred 1 spans 1 to 1 and hundred 2 spans 2 to 3.
    if (p.First == 0) p.First = index;
    p.Last = index;
  }
  // The last index in use, not the number of entries in the vector; with no definitions it is 0.
  table.VfdLast = static_cast<std::int16_t>(table.Vfd.size() - 1);
  table.VfdMax = table.VfdLast;
}

// One fixed-field element: start (1-based), length, type, codes, name.
struct ElementDefinition {
  std::int16_t start;
  std::int16_t length;
  std::int16_t type;
  std::string codes;
  std::string name;
};

// Adds a fixed-field definition of `tag` for `format` to the table; the
// definitions of one tag must be added one after the other.
inline std::int16_t AddFixedDefinition(TagTable& table, std::string_view tag, std::string_view format,
                                       std::int16_t min_length, std::int16_t max_length, std::string_view mask,
                                       const std::vector<ElementDefinition>& elements) {
  FfdEntry d;
  d.Tag = tag;
  d.Format = format;
  d.MinLength = min_length;
  d.MaxLength = max_length;
  d.Mask = mask;
  // Slot 0 is a blank element, so elements count from 1 here too. Three elements make Data four
  // long with a DataCount of 3.
  d.Data.resize(1);
  for (const ElementDefinition& e : elements) {
    FfdElement el;
    el.Start = e.start;
    el.Length = e.length;
    el.ElementType = e.type;
    el.Codes = e.codes;
    el.Name = e.name;
    el.FirstObsolete = -1;
    d.Data.push_back(el);
  }
  d.DataCount = static_cast<std::int16_t>(elements.size());
  d.DataMax = d.DataCount;
  // The table must already hold its blank entry at index 0. Otherwise the first definition would
  // get index 0, which the test on First below takes for none.
  table.Ffd.push_back(d);
  const auto index = static_cast<std::int16_t>(table.Ffd.size() - 1);
  // A tag other than 000, 006 and 007 is filed under Ptr008.
  TagPointer* p = tag == "000" ? &table.Ptr000 : tag == "006" ? &table.Ptr006 : tag == "007" ? &table.Ptr007 : &table.Ptr008;
  // Only the two ends of the range are kept. With 008 at index 1, 006 at 2 and 008 again at 3, the
  // range of 008 would be 1 to 3 and take in the 006.
  if (p->First == 0) p->First = index;
  p->Last = index;
  table.FfdLast = index;
  table.FfdMax = index;
  return index;
}

}  // namespace run_testing
}  // namespace quillmend::validation
