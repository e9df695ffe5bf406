// The walk over a record's fields that sends each to its validator, and
// the record-level tests around it: mandatory fields, the 005, the order of
// fields and subfields, characters not wanted, and the date rule of every
// obsolete-element message.
#include "validation/orvik_class_utf8.h"

#include <algorithm>
#include <string>

#include "common/ascii.h"
#include "common/misc_non_utf8.h"
#include "marc/utf8_marc_record.h"

namespace quillmend::validation {
namespace {

constexpr char kDelimiter = '\x1f';

// The number the first characters of `s` write, blanks skipped; 0 when no
// digit comes first.
long LeadingNumber(std::string_view s) {
  // Reading stops at the first character that is not a digit: " 07" gives 7, "12x" gives 12 and
  // "x7" gives 0. A sign is not a digit either, so "-5" gives 0.
  s = common::LTrim(s);
  long value = 0;
  for (const char c : s) {
    if (!common::IsAsciiDigit(static_cast<unsigned char>(c)) || value > 100000000000L) break;
    value = value * 10 + (c - '0');
  }
  return value;
}

long Part(std::string_view text, std::size_t from, std::size_t length) {
  // The test on `from` matters because substr throws when it starts beyond the end.
  // Part("20240230101500.0", 4, 2) reads "02" and gives 2.
  return from < text.size() ? LeadingNumber(text.substr(from, length)) : 0;
}

// Every occurrence of `what` in `text` replaced; what the replacement
// brings in is not searched again.
std::string ReplaceAll(std::string_view text, std::string_view what, std::string_view by) {
  // `what` must not be empty: find would then keep matching at the same place and the loop would
  // not end. The caller below passes over entries with an empty character for that reason.
  std::string out;
  std::size_t from = 0;
  for (std::size_t at = text.find(what); at != std::string_view::npos; at = text.find(what, from)) {
    out.append(text.substr(from, at - from)).append(by);
    from = at + what.size();
  }
  out.append(text.substr(from));
  return out;
}

}  // namespace

// Returns the indexes of the undeleted fields as a list of its own, so callers can change the
// record while they go through it. The record's cursor is moved by the walk and not restored.
std::vector<int> OrvikClassUtf8::FieldsInOrderNow() {
  marc::Utf8MarcRecordClass& record = RecordUnderValidation();
  std::vector<int> order;
  order.reserve(static_cast<std::size_t>(record.FldCount()));
  record.FldMoveTop();
  while (record.FldMoveNext(true)) order.push_back(record.FldPointer());
  return order;
}

bool OrvikClassUtf8::IsObsoleteForThisRecord(std::string_view date) const {
  // Dates are compared as text, so "1998" comes before "2003". A date equal to the comparison year
  // does not count as obsolete unless all obsolete elements are to be reported.
  return ReportAllObsolete() || date < std::string_view(comparison_year_);
}

void OrvikClassUtf8::TestControlFieldRepeat(std::string_view tag) {
  // Tags are kept between asterisks, as in "*001**005*", so a three-digit tag cannot match across
  // two neighbours. The first occurrence is noted, and each later one is reported.
  if (seen_tags_.find(tag) != std::string::npos) {
    ReportBuiltInError(11, tag, 0, 0, std::string(tag) + " not repeatable");
  } else {
    seen_tags_ += "*" + std::string(tag) + "*";
  }
}

// Sends the leader and then each field to its validator, and tests for mandatory fields last. The
// switch for fixed fields governs the leader, the 005 to 008 and also the 009, while repeats of
// 001, 003, 005 and 008 are reported whatever it says.
void OrvikClassUtf8::ValidateMarcFields() {
  marc::Utf8MarcRecordClass& record = RecordUnderValidation();
  const bool fixed = TestFixedFields();
  // The leader has no place among the fields, so it is passed under the tag "000" and the index 0.
  if (TestLeader() && fixed) {
    std::string tag = "000";
    std::string indicators;
    std::string leader = record.Leader();
    ValidateMarcFixedFieldByKind(tag, indicators, leader, marc_record_format_, 0);
  }
  // The fields as they stood when the walk began: one that a correction
  // places anew is neither met again nor passed over.
  for (const int index : FieldsInOrderNow()) {
    context_.Yield();
    record.FldPointer(index);
    // The list was taken before the walk, so a field deleted by an earlier correction is still in
    // it and has to be skipped here.
    if (record.FldDeleted()) continue;
    std::string tag;
    std::string indicators;
    std::string text;
    record.FldLoadInfo(tag, indicators, text);
    if (tag == "001" || tag == "003" || tag == "005") {
      TestControlFieldRepeat(tag);
      if (tag == "005" && Test005() && fixed) ValidateMarc005Field(text);
    } else if (tag == "006" || tag == "007") {
      // A 006 or 007 may occur more than once, so its tag is noted without the repeat test.
      if (seen_tags_.find(tag) == std::string::npos) seen_tags_ += "*" + tag + "*";
      if ((tag == "006" ? Test006() : Test007()) && fixed) {
        // The first character of the field tells which kind of 006 or 007 it is; the 008 takes its
        // kind from the record format instead.
        ValidateMarcFixedFieldByKind(tag, indicators, text, text.substr(0, 1), index);
      }
    } else if (tag == "008") {
      TestControlFieldRepeat(tag);
      if (Test008() && fixed) ValidateMarcFixedFieldByKind(tag, indicators, text, marc_record_format_, index);
    } else if (tag == "009") {
      if (fixed) ValidateMarcVariableFieldByKind(tag, indicators, text, index);
    } else if (tag == "041") {
      // The 041 fields are only collected here, not validated in this walk.
      fields_041_.push_back(text);
    } else if (TestVariableFields()) {
      ValidateMarcVariableFieldByKind(tag, indicators, text, index);
    }
    record.FldPointer(index);
  }
  // Comes after the walk, so that it sees the record as the corrections have left it.
  ValidateMarcMandatoryFields();
}

void OrvikClassUtf8::ValidateMarcMandatoryFields() {
  marc::Utf8MarcRecordClass& record = RecordUnderValidation();
  // Any format other than A or H uses the bibliographic list.
  const std::string& list = marc_record_format_ == "A"   ? gblsConfigATags.MandatoryFields
                            : marc_record_format_ == "H" ? gblsConfigHTags.MandatoryFields
                                                         : gblsConfigBTags.MandatoryFields;
  std::string rest = std::string(common::Trim(list));
  while (!rest.empty()) {
    std::string tag;
    common::SplitAtSeparator(rest, tag, " ");
    rest = std::string(common::Trim(rest));
    // Two blanks in a row in the list give an empty tag, which is passed over and not looked for.
    if (tag.empty()) continue;
    if (!record.FldFindFirst(tag, "")) {
      ReportBuiltInError(13, tag, 0, 0, "Required field " + tag + " not present in record");
    }
  }
}

// A wrong length is reported at once, while the other faults are gathered in faults_005_ with tabs
// between them. The parts are then tested from left to right, and each return ends the tests where
// the text is too short to hold the next part.
void OrvikClassUtf8::ValidateMarc005Field(std::string_view text) {
  const std::string whole(text);
  const auto fault = [this](const std::string& f) {
    if (!faults_005_.empty()) faults_005_ += '\t';
    faults_005_ += f;
  };
  const std::size_t length = text.size();
  if (length != 16) ReportBuiltInError(43, "005", 0, 0, "Length of 005 field (" + whole + ") improper");
  for (std::size_t i = 0; i < length; ++i) {
    const char c = text[i];
    const bool digit = common::IsAsciiDigit(static_cast<unsigned char>(c));
    // Position 14 is the place of the decimal point: a digit there gets a message of its own, and
    // any other character but the point is reported as unrecognized.
    if (i == 14 && digit) {
      fault("Decimal point required in 005 field (" + std::string(1, c) + ")");
    } else if (!digit && !(i == 14 && c == '.')) {
      fault("Unrecognized character (" + std::string(1, c) + ") in 005 field");
    }
  }
  // A 005 of "00000000000000.0" ends here when empty ones are to be ignored; its length and
  // characters have been tested all the same.
  if ((IgnoreEmpty005Field() && LeadingNumber(text) == 0) || length < 4) return;
  const long year = Part(text, 0, 4);
  if (year < 1965) fault("Year portion of 005 field (" + whole + ") improper");
  if (length < 6) return;
  const long month = Part(text, 4, 2);
  if (month < 1 || month > 12) fault("Month portion of 005 field (" + whole + ") improper");
  if (length < 8) return;
  const long day = Part(text, 6, 2);
  if (day < 1 || day > 31) fault("Days portion of 005 field (" + whole + ") improper");
  // With "20240230101500.0" the day 30 passes the test for 1 to 31, but February 2024 ends on the
  // 29th, so the day is reported as not matching the month. A month out of range counts as having
  // 31 days.
  const long last_day = month == 2                                                  ? (common::IsLeapYear(static_cast<std::int32_t>(year)) ? 29 : 28)
                        : (month == 4 || month == 6 || month == 9 || month == 11) ? 30
                                                                                   : 31;
  if (day > last_day) fault("Days portion of 005 field (" + whole + ") does not correspond to month portion");
  if (length < 10) return;
  const long hours = Part(text, 8, 2);
  if (hours < 0 || hours > 23) fault("Hours portion of 005 field (" + whole + ") improper");
  if (length < 12) return;
  const long minutes = Part(text, 10, 2);
  if (minutes < 0 || minutes > 59) fault("Minutes portion of 005 field (" + whole + ") improper");
  if (length < 14) return;
  const long seconds = Part(text, 12, 2);
  if (seconds < 0 || seconds > 59) fault("Seconds portion of 005 field (" + whole + ") improper");
}

void OrvikClassUtf8::MyValidateMarcRecordFieldOrder() {
  marc::Utf8MarcRecordClass& record = RecordUnderValidation();
  // Disorder is reported as an error only where it is not put right: when the order test is off or
  // nothing may be changed. Otherwise the moves are reported below as changes.
  if ((!TestFieldOrder() || MakeNoChange()) && record.FldsOutOfOrder()) {
    ReportBuiltInError(39, "   ", 0, 0, "Fields out of order in directory");
  }
  if (MakeNoChange()) return;
  if (record.MarcRecordModified()) marc_record_modified_ = true;
  // What the record object moved into order on its own is said as a change
  // of the record: a field set again after the load and put elsewhere, the
  // subfields it moved at the load or since.
  if (record.FldOrderChanged()) {
    ReportBuiltInChange(2, "   ", 0, 0, "Field order changed");
    marc_record_modified_ = true;
  }
  // Subfield moves count only when the record object was set to test their order; otherwise
  // neither a message nor the modified flag comes from them.
  if (!record.SfdOrderChanged() || !record.TestSubfieldOrder()) return;
  marc_record_modified_ = true;
  std::string rest(common::Trim(record.FldsWithSfdsOutOfOrder()));
  while (!rest.empty()) {
    std::string tag;
    common::SplitAtSeparator(rest, tag, " ");
    ReportBuiltInChange(6, tag, 0, 0, "Subfields put in order in " + tag);
  }
}

void OrvikClassUtf8::ReportThesisNotesReCast() {
  // A modified record is taken as the record object writes it, and its
  // write puts each dissertation note it can read into subfields.
  marc::Utf8MarcRecordClass& record = RecordUnderValidation();
  // The search for 502 fields moves the cursor, so the field current at the start is remembered
  // and set again at the end.
  const int field = record.FldPointer();
  for (bool found = record.FldFindFirst("502"); found; found = record.FldFindNext("502")) {
    if (record.FldDeleted()) continue;
    const std::string text = record.ReCastThesisNote(record.FldText());
    // An empty result means that the note could not be read into subfields, and it gets no
    // message. The recast text serves only to name the codes here; it is not stored in the field.
    if (text.empty()) continue;
    std::string codes;
    // Builds the list of codes for the message: a text with subfields b, c and d gives "$b, $c,
    // $d". The search goes on after the code, two places past the delimiter.
    for (std::size_t at = text.find(kDelimiter); at != std::string::npos; at = text.find(kDelimiter, at + 2))
      codes += std::string(codes.empty() ? "$" : ", $") + text[at + 1];
    ReportBuiltInChange(10, "502", 0, 0, "Dissertation note put in subfields " + codes);
  }
  record.FldPointer(field);
}

void OrvikClassUtf8::ValidateMarcVariableFieldSubfieldOrder(std::string_view tag, bool make_no_change) {
  // When changes are allowed, the moved subfields are reported by MyValidateMarcRecordFieldOrder
  // as a change, so an error here would report them twice.
  if (!make_no_change) return;
  std::string rest(common::Trim(RecordUnderValidation().FldsWithSfdsOutOfOrder()));
  while (!rest.empty()) {
    std::string item;
    common::SplitAtSeparator(rest, item, " ");
    if (item == tag) ReportBuiltInError(38, tag, 0, 0, "Subfields out of order in " + std::string(tag));
  }
}

void OrvikClassUtf8::ValidateMarcVariableFieldInitialArticles(std::string_view tag, std::string_view indicators,
                                                              std::string_view text) {
  // The tests look at other fields (041, the place names): the field in
  // hand is current again afterwards.
  marc::Utf8MarcRecordClass& record = RecordUnderValidation();
  const int field = record.FldPointer();
  if (record_kind_ == "A") ValidateMarcVariableFieldCIA_Authority(tag, indicators, text);
  if (record_kind_ == "B") ValidateMarcVariableFieldCIA_Bib(tag, indicators, text);
  record.FldPointer(field);
}

void OrvikClassUtf8::MyValidateMarcRecordCharactersNotWanted(const CharactersNotWantedList& list) {
  marc::Utf8MarcRecordClass& record = RecordUnderValidation();
  // The stated last index is held to the entries that exist. An empty list gives -1, and the loop
  // over the entries does not run.
  const int last = std::min<int>(list.last_index, static_cast<int>(list.entries.size()) - 1);
  bool any_changed = false;
  for (const int index : FieldsInOrderNow()) {
    record.FldPointer(index);
    std::string tag;
    std::string indicators;
    std::string x;
    record.FldLoadInfo(tag, indicators, x);
    if ((tag >= "000" && tag <= "009") || tag == "880") continue;
    bool changed = false;
    // The entries work one after the other on the same text, so a later entry sees what an earlier
    // one has put in, and their order can matter.
    for (int i = 0; i <= last; ++i) {
      const CharacterNotWantedEntry& e = list.entries[static_cast<std::size_t>(i)];
      if (e.Character.empty()) continue;
      // A tag counts as a whole when a comma or the closing brace follows it. In "{245,500/a}" the
      // 245 does, while the 500 is followed by a slash and goes on to the subfield walk. Only the
      // first place where the tag occurs is looked at.
      const std::size_t listed = e.Scope.find(tag);
      const bool whole_tag = listed != std::string::npos && listed + 3 < e.Scope.size() &&
                             (e.Scope[listed + 3] == ',' || e.Scope[listed + 3] == '}');
      if (whole_tag && e.ScopeNegated) continue;
      if (x.find(e.Character) == std::string::npos) continue;
      // An entry without a replacement is reported and not carried out as a deletion, even when
      // changes are allowed.
      const bool report = MakeNoChange() || e.Replacement.empty();
      if (whole_tag) {
        if (report) {
          ReportBuiltInError(42, tag, 0, 0, "Invalid character (" + e.Name + ") in " + tag);
        } else {
          x = ReplaceAll(x, e.Character, e.Replacement);
          changed = true;
        }
        continue;
      }
      // From the last subfield to the first, so that a replacement leaves
      // the places of the subfields before it as they were.
      for (std::size_t n = x.rfind(kDelimiter); n != std::string::npos; n = n == 0 ? std::string::npos : x.rfind(kDelimiter, n - 1)) {
        // A delimiter at the very end has no code after it, so there is no subfield to look at.
        if (n + 1 >= x.size()) continue;
        const std::string code(1, x[n + 1]);
        const std::size_t from = n + 2;
        const std::size_t next = x.find(kDelimiter, from);
        const std::size_t end = next == std::string::npos ? x.size() : next;
        // A view into `x`, good only until `x` is assigned below. The new text is complete before
        // the assignment takes place, and the view is not used after it.
        const std::string_view s = std::string_view(x).substr(from, end - from);
        const bool in_scope =
            e.Scope.empty() || (e.Scope.find(tag + "/" + code) != std::string::npos ? e.ScopeNegated : !e.ScopeNegated);
        if (!in_scope || s.find(e.Character) == std::string_view::npos) continue;
        if (report) {
          ReportBuiltInError(42, tag, 0, 0, "Invalid character (" + e.Name + ") in " + tag + "/" + code);
        } else {
          x = x.substr(0, from) + ReplaceAll(s, e.Character, e.Replacement) + x.substr(end);
          changed = true;
        }
      }
    }
    // The text goes back into the record once, after all entries have been applied, and only if
    // one of them replaced something; fields that were merely reported are not written.
    if (changed) {
      record.FldPointer(index);
      record.FldText(x);
      any_changed = true;
    }
  }
  // The flag is only raised here, so a change noted by an earlier test is not lost when this one
  // changes nothing.
  if (any_changed) marc_record_modified_ = true;
}

}  // namespace quillmend::validation
