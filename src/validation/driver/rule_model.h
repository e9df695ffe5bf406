// The validator's rule model: what the rule files' lines become once read
// (rule sets, groups, tests, lines and their match items), the fields a rule
// line works on while it is applied, the messages of a validation and the
// URL exclusions. The validation object owns all of it; the rule-file reader
// fills the sets and the runners only read them, apart from each special
// item's parse state, which travels with the item across records.
//
// Lists that the rule files and the dump number from 1 keep those numbers
// where they are stored (`NegatedPrimary::Group`, `::Test`); the vectors
// themselves are 0-based. Counts are 16-bit, as the dump and the message
// cursors give them; a list never grows past 32767 entries.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace quillmend::validation {

// Results of evaluating one match item.
inline constexpr std::int16_t kMatchHolds = 3;
inline constexpr std::int16_t kMatchFails = 4;
inline constexpr std::int16_t kMatchNoResult = 5;

// Item types; a positive type is the number of a special test or force.
inline constexpr std::int16_t kMatchTag = -1;
inline constexpr std::int16_t kMatchSubfield = -2;
inline constexpr std::int16_t kMatchPosition = -3;
inline constexpr std::int16_t kMatchSubfieldValue = -4;
inline constexpr std::int16_t kMatchIndicator = -5;
inline constexpr std::int16_t kMatchNormalizedValue = -6;

// One item of a match specification ("245/a=*Smith*", "008/35-37=eng",
// "<10:020>").
struct MatchSpec {
  std::string Tag;          // three characters; for a special item its argument's first three
  std::string Sfc = "  ";   // delimiter and subfield code, or two blanks
  std::int16_t Type = 0;    // kMatch* above, or a special number
  std::int16_t Start = 0;   // -3: first position, 1-based; -5: indicator 1 or 2
  std::int16_t Length = 0;  // -3: number of positions
  std::int16_t Negated = 0;  // -1 when written with "!"
  std::int16_t Digestion = 0;  // a special item's parse state, kept across records
  std::string Code;            // the value, or a special item's argument
  std::int16_t Compare = 0;    // -4, -6: 0 equal, 1 begins, 2 ends, 3 contains
  // Equal as a rule test's primary: every field but the parse state.
  bool SamePrimary(const MatchSpec& o) const {
    return Tag == o.Tag && Sfc == o.Sfc && Type == o.Type && Start == o.Start && Length == o.Length &&
           Negated == o.Negated && Code == o.Code && Compare == o.Compare;
  }
};

// One accepted rule line.
struct RuleLine {
  std::int16_t Rif = -1;  // joining of the primary items: -1 AND, 0 OR
  std::int16_t Aif = -1;  // joining of the test items
  std::int16_t Rule = 0;
  std::int16_t ECode1 = 0;
  std::int16_t ECode2 = 0;
  std::int16_t FCode1 = 0;
  std::int16_t FCode2 = 0;
  std::string Formats;  // at most nine format letters
  std::string TF;       // "T" or "F"
  std::string Message;
  std::string ChangeMessage;
  std::string OperatorCorrection;
  std::vector<MatchSpec> Refinements;  // primary items 2, 3, ...
  std::vector<MatchSpec> Actions;      // the test items
  std::int16_t RLast() const { return static_cast<std::int16_t>(Refinements.size()); }
  std::int16_t ALast() const { return static_cast<std::int16_t>(Actions.size()); }
};

// The lines of a group whose first primary item is the same.
struct RuleTest {
  std::string Formats;  // union of its lines' letters, at most nine
  MatchSpec Primary;
  std::vector<RuleLine> Individuals;
};

// The tests of a set whose first primary item has the same tag.
struct RuleGroup {
  std::string Tag;      // three characters, blank-padded
  std::string Formats;  // union of its lines' letters, at most nine
  std::vector<RuleTest> Tests;
};

// A rule test whose primary is a negated tag ("245!"): run once per record
// when the record lacks the tag.
struct NegatedPrimary {
  std::string Tag;
  std::int16_t Group = 0;  // 1-based index into RuleSet::a
  std::int16_t Test = 0;   // 1-based index into that group's Tests
};

// The test rules or the force rules of one record kind.
struct RuleSet {
  std::vector<RuleGroup> a;
  // "*" and each tag of a non-negated primary followed by "*"; "" when none.
  std::string PrimaryTagList;
  std::vector<NegatedPrimary> aNot;
  std::int16_t Last() const { return static_cast<std::int16_t>(a.size()); }
  std::int16_t NotLast() const { return static_cast<std::int16_t>(aNot.size()); }
};

// A field a rule line is working on. Entry 1 of the list is the rule's
// primary field (or the leader); the evaluators append the fields the
// line's items found, and force actions change entries in place.
struct FieldInvolved {
  std::string Tag;              // "000" for the leader
  std::int32_t FldPointer = 0;  // the record cursor's index; -1: stands for no field
  std::string Ind;
  std::int16_t State = 0;  // 0 untouched, 1 changed, 2 to be deleted
  std::string Text;
};

// One error or change of a validation.
struct ValidationMessage {
  std::int16_t RuleNumber = 0;  // a built-in check reports its number negated
  std::string Tag;              // three characters; "   " for the whole record
  std::int16_t Offset = 0;
  std::int16_t Length = 0;
  std::int16_t Occurrences = 0;  // errors only
  std::int16_t SeverityCode1 = 0;
  std::int16_t SeverityCode2 = 0;
  std::string Text;
  std::string OperatorCorrection;  // errors only
};

// Severities (and, for errors, the operator correction) of a built-in
// check's number.
struct InternalMessageEntry {
  std::int16_t Severity1 = 0;
  std::int16_t Severity2 = 0;
  std::string OperatorCorrection;
};

// A URL pattern the URL test does not retrieve.
struct UrlNotToTest {
  std::string Kind;          // "B", "A" or "H"
  std::int16_t Compare = 0;  // 0 equals, 1 begins with, 2 ends with, 3 contains
  std::string Pattern;       // upper case, without its "*" marks
};

}  // namespace quillmend::validation
