// The harness of the special tests and forces: a record in line form, the
// fields a rule line would involve, a special number and its argument in
// → the answer, the texts, the entries and the record after. Every row is
// also held to what the interface promises of every routine: the current
// field comes back, a test marks no entry and leaves every entry's text,
// an entry whose text changed is marked, and a second call of a test,
// made with the digestion the first left, answers alike.
#pragma once

#include <algorithm>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "marc/record_test_util.h"
#include "marc/utf8_marc_record.h"
#include "validation/orvik_class_utf8.h"
#include "validation/validation_run_test_util.h"

namespace quillmend::validation {

struct OrvikSpecialAccess {
  static std::vector<FieldInvolved>& Involved(OrvikClassUtf8& o) { return o.fields_involved_; }
  static marc::Utf8MarcRecordClass& Record(OrvikClassUtf8& o) { return o.RecordUnderValidation(); }
  static void SavedEntryDate(OrvikClassUtf8& o, std::string_view v) { o.saved_008_date_ = v; }
  static std::size_t CodedValueCount(const OrvikClassUtf8& o) { return o.coded_values_.size(); }
  static std::int16_t CodedValueType(const OrvikClassUtf8& o, std::size_t i) { return o.coded_values_[i].Type; }
  static void AddExtraErrorInfo(OrvikClassUtf8& o, std::string_view text) { o.AddExtraErrorInfo(text); }
  static std::string ExpandExtraErrorInfo(OrvikClassUtf8& o, std::string_view message) {
    return o.ExpandExtraErrorInfo(message);
  }
  static bool CodedValueIsListed(const OrvikClassUtf8& o, std::int16_t type, std::string_view code) {
    return o.CodedValueIsListed(type, code);
  }
};

namespace special_testing {

using marc::testing::Dollars;

inline constexpr std::string_view kBook008 = "900101s1990    xxu           000 0 eng d";

// The book 008 with `text` written from 0-based `position`: the data, and
// the record line.
inline std::string Data008(std::size_t position, std::string_view text) {
  std::string f(kBook008);
  f.replace(position, text.size(), text);
  return f;
}
inline std::string With008(std::size_t position, std::string_view text) { return "008 " + Data008(position, text); }

// "$" for the delimiter, as the rows write texts.
inline std::string Shown(std::string_view s) {
  std::string out(s);
  for (char& c : out) {
    if (c == '\x1f') c = '$';
  }
  return out;
}

inline constexpr int kAnyDigestion = 99;

// One row: the record (lines as marc::testing::BuildRecord takes them, a
// leader of its own when `leader` is set), the tags of the fields involved
// in order ("000" the leader; a tag named twice takes the record's next
// field of it), the special number and argument ("_" a blank, as the rule
// reader leaves it), test or force, and what comes out (`error` and
// `change` as ErrorLine and ChangeLine give them). `after` lists the
// entries a force marked, "TAG IN S $text" each (IN the indicators, S the
// status), joined by " | "; `record_after`, when not empty, the record's
// fields after the call, joined the same way.
struct SpecialCase {
  std::string name{};
  std::vector<std::string> record{};
  std::string involved{};
  std::int16_t number = 0;
  std::string argument{};
  bool force = false;
  std::int16_t result = 5;
  std::string error{};
  std::string change{};
  std::string after{};
  std::string record_after{};
  bool modified = false;  // RecordModified
  int digestion = kAnyDigestion;  // what the first call left, when checked
  std::string leader{};
  std::vector<std::pair<std::int16_t, std::string>> coded{};  // coded values: type, list
  std::string saved_entry_date{};  // 008/00-05 a backdated run holds aside
  std::string charset_out{};       // the record's output set when not "U"
};

// The error texts with the tag and severities the routine gave them,
// "TAG s1:s2 text"; "" when none.
inline std::string ErrorLine(const OrvikClassUtf8& o) {
  if (o.DllErrorMessageText().empty()) return {};
  return o.DllErrorMessageTag() + " " + std::to_string(o.DllErrorMessageSeverityCode1()) + ":" +
         std::to_string(o.DllErrorMessageSeverityCode2()) + " " + Shown(o.DllErrorMessageText());
}

// The change texts with their tag, "TAG text"; "" when none.
inline std::string ChangeLine(const OrvikClassUtf8& o) {
  if (o.DllChangeMessageText().empty()) return {};
  return o.DllChangeMessageTag() + " " + Shown(o.DllChangeMessageText());
}

inline std::string EntryLine(const FieldInvolved& e) {
  return e.Tag + " " + e.Ind + " " + std::to_string(e.State) + " " + Shown(e.Text);
}

inline std::string RecordLines(marc::Utf8MarcRecordClass& record) {
  std::string out;
  for (bool more = record.FldMoveFirst(true); more; more = record.FldMoveNext(true)) {
    if (!out.empty()) out += " | ";
    out += record.FldTag();
    if (!record.FldIsControl()) out += " " + record.FldInd();
    out += " " + Shown(record.FldText());
  }
  return out;
}

// The entries `tags` names, taken from the record loaded in `o`.
inline std::vector<FieldInvolved> InvolvedOf(OrvikClassUtf8& o, std::string_view tags) {
  marc::Utf8MarcRecordClass& record = OrvikSpecialAccess::Record(o);
  std::vector<FieldInvolved> out;
  std::vector<int> taken;
  std::string rest(tags);
  while (!rest.empty()) {
    const std::size_t blank = rest.find(' ');
    const std::string tag = rest.substr(0, blank);
    rest = blank == std::string::npos ? "" : rest.substr(blank + 1);
    if (tag == "000") {
      out.push_back({"000", 0, "  ", 0, record.Leader()});
      continue;
    }
    bool found = false;
    for (bool more = record.FldMoveFirst(true); more; more = record.FldMoveNext(true)) {
      if (record.FldTag() != tag || std::find(taken.begin(), taken.end(), record.FldPointer()) != taken.end()) continue;
      FieldInvolved e;
      record.FldLoadInfo(e.Tag, e.Ind, e.Text);
      e.FldPointer = record.FldPointer();
      taken.push_back(e.FldPointer);
      out.push_back(e);
      found = true;
      break;
    }
    EXPECT_TRUE(found) << "no field " << tag << " to involve";
  }
  return out;
}

// Loads the row's record, involves its fields, makes the last field current
// and runs the call; the interface's promises are checked on the way.
inline void RunCase(run_testing::Validator& v, const SpecialCase& c) {
  SCOPED_TRACE(c.name + " <" + std::to_string(c.number) + ":" + c.argument + ">" + (c.force ? " force" : " test"));
  OrvikClassUtf8& o = *v;
  std::vector<std::string> lines = c.record;
  if (!c.charset_out.empty()) o.CharacterSetOut(c.charset_out);
  o.MarcRecordIn(marc::testing::BuildRecord(lines, c.leader.empty() ? marc::testing::kBibLeader : c.leader));
  for (const auto& [type, list] : c.coded) {
    o.CodedValueNew();
    o.CodedValueType(type);
    o.CodedValueList(list);
  }
  OrvikSpecialAccess::SavedEntryDate(o, c.saved_entry_date);
  std::vector<FieldInvolved>& involved = OrvikSpecialAccess::Involved(o);
  involved = InvolvedOf(o, c.involved);
  const std::vector<FieldInvolved> before = involved;
  marc::Utf8MarcRecordClass& record = OrvikSpecialAccess::Record(o);
  record.FldMoveLast(true);
  const int current = record.FldPointer();

  std::string argument = c.argument;
  for (char& ch : argument) {
    if (ch == '_') ch = ' ';
  }
  o.MatchSpecType(c.number);
  o.MatchSpecCode(argument);
  o.MatchSpecTag(argument.substr(0, 3));
  o.MatchSpecDigestion(0);
  if (c.force) {
    o.SpecialForce();
  } else {
    o.SpecialTest();
  }
  EXPECT_EQ(o.TestResult(), c.result);
  EXPECT_EQ(ErrorLine(o), c.error);
  EXPECT_EQ(ChangeLine(o), c.change);
  EXPECT_EQ(o.RecordModified(), c.modified);
  EXPECT_EQ(record.FldPointer(), current) << "the current field is put back";
  if (c.digestion != kAnyDigestion) {
    EXPECT_EQ(o.MatchSpecDigestion(), c.digestion);
  }

  std::string after;
  ASSERT_GE(involved.size(), before.size());
  for (std::size_t i = 0; i < involved.size(); ++i) {
    const FieldInvolved& e = involved[i];
    if (e.State == 0) {
      if (i < before.size()) {
        EXPECT_EQ(EntryLine(e), EntryLine(before[i])) << "an unmarked entry is left as it was";
      }
      continue;
    }
    EXPECT_TRUE(c.force) << "a test marks no entry";
    if (!after.empty()) after += " | ";
    after += EntryLine(e);
  }
  EXPECT_EQ(after, c.after);
  if (!c.record_after.empty()) {
    EXPECT_EQ(RecordLines(record), c.record_after);
  }

  if (!c.force) {
    // Again, as the engine calls it for the next field: the stored form.
    const std::int16_t digestion = o.MatchSpecDigestion();
    o.SpecialTest();
    EXPECT_EQ(o.MatchSpecDigestion(), digestion);
    EXPECT_EQ(o.TestResult(), c.result) << "second call";
    EXPECT_EQ(ErrorLine(o), c.error) << "second call";
  }
}

inline void RunCases(const std::vector<SpecialCase>& cases) {
  for (const SpecialCase& c : cases) {
    run_testing::Validator v;
    RunCase(v, c);
  }
}

}  // namespace special_testing
}  // namespace quillmend::validation
