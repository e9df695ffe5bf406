// PCC checks, the first step of a validation while a PCC model is set.
// Authority records get the standard 667 notes and 008 values for non-Latin
// references, conference headings without the details of one meeting and
// RDA family names. Bibliographic records have their encoding level
// (Leader/17), cataloguing source (008/39), 039 "core" and 042 "pcc" tested
// against each other under the model in, and are converted to the model
// out when the two differ.
#include "validation/orvik_class_utf8.h"

#include <fstream>
#include <string>

#include "marc/utf8_marc_record.h"
#include "validation/setup/validator_internal.h"

namespace quillmend::validation {
namespace {

// The byte that opens a subfield in MARC text; the code character follows it. New fields below are
// built from the same constant, so writing and searching agree.
constexpr char kDelimiter = '\x1f';

// An empty part is found in every text, so a leader or 008 value that comes back empty passes the
// list tests below without a message.
bool Holds(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }

// The text after the field's first delimiter and code, trimmed.
std::string AfterFirstCode(std::string_view text) {
  // Skipping two characters drops the delimiter and its code. The min keeps substr from throwing
  // when the field ends right after the delimiter. Later delimiters stay in the result, and the
  // 039 test relies on that.
  const std::size_t at = text.find(kDelimiter);
  if (at == std::string_view::npos) return internal::Trimmed(text);
  return internal::Trimmed(text.substr(std::min(at + 2, text.size())));
}

}  // namespace

// Record kinds other than "A" and "B" pass through untouched. The bibliographic branch also runs
// in a report-only run, because it reports first and tests MakeNoChange() itself before it
// converts anything.
void OrvikClassUtf8::MyValidateMarcRecordPccChecks() {
  if (record_kind_ == "A") {
    // A report-only run changes nothing, and these steps only change.
    if (!MakeNoChange()) PccChecksAuthority();
  } else if (record_kind_ == "B") {
    PccChecksBibliographic();
  }
}

// Both parts must stand in the same 667. They are compared with the normalised field, so callers
// pass them in upper case without punctuation. The search moves the record's current field, so
// call it only when the heading being examined is no longer needed.
bool OrvikClassUtf8::Has667With(std::string_view a, std::string_view b) {
  marc::Utf8MarcRecordClass& record = RecordUnderValidation();
  for (bool found = record.FldFindFirst("667"); found; found = record.FldFindNext("667")) {
    const std::string norm = record.FldNorm();
    if (Holds(norm, a) && Holds(norm, b)) return true;
  }
  return false;
}

// Adds without looking for an equal note. Callers ask Has667With() first, which keeps a second
// validation of the record from adding the note again.
void OrvikClassUtf8::Add667(std::string_view note) {
  RecordUnderValidation().FldAdd("667", "  ", std::string{kDelimiter, 'a'} + std::string(note));
  marc_record_modified_ = true;
}

// The list is read at the first call and kept. The argument must already be normalised, and it has
// to equal a whole entry, not just contain one.
bool OrvikClassUtf8::IsConferenceWord(const std::string& norm) {
  // Filled before the file is opened, so a file that cannot be read also counts as loaded and is
  // not tried again at each heading.
  if (!conference_words_) {
    conference_words_.emplace();
    std::ifstream in(FileIn(configuration_file_path_, "ConferenceWords.txt"), std::ios::binary);
    if (!in) {
      // No list: the one entry matches no normalised $b.
      conference_words_->insert("***");
    } else {
      const marc::Utf8MarcRecordClass& record = RecordUnderValidation();
      // Lines are normalised on the way in, because the lookup compares them with a normalised $b.
      for (std::string line; std::getline(in, line);) conference_words_->insert(record.NormString(line, true, "V"));
    }
  }
  return conference_words_->contains(norm);
}

// The non-Latin step runs for every authority record. After it the heading decides: a 11X ends in
// the conference step whatever its outcome, and only an RDA 100 with first indicator 3 reaches the
// family-name step. The caller has already ruled out a report-only run, so nothing here asks
// again.
void OrvikClassUtf8::PccChecksAuthority() {
  marc::Utf8MarcRecordClass& record = RecordUnderValidation();
  const auto set_008 = [&](int position, std::string_view value) {
    record.Change008Value(position, value);
    marc_record_modified_ = true;
  };

  // Counted rather than just detected, since the note has a singular and a plural wording.
  // Suppressed references do not count.
  int non_latin = 0;
  for (bool found = record.FldFindFirst("4"); found; found = record.FldFindNext("4")) {
    if (!record.FldIsSuppressedReference() && record.FldContainsVernacularData()) ++non_latin;
  }
  if (non_latin > 0) {
    // Compared first so that a record already holding the value is not marked as modified.
    if (record.Get008Value(29, 1) != "b") set_008(29, "b");
    // The two parts occur in both wordings, so a record with the singular note keeps it when a
    // second reference is added later.
    if (!Has667With("NON LATIN", "NOT EVALUATED")) {
      Add667(non_latin == 1 ? "Non-Latin script reference not evaluated."
                            : "Non-Latin script references not evaluated.");
    }
  }

  if (record.FldFindFirst("11")) {
    if (!record.SfdFindFirst("a")) return;
    if (record.FldTag() == "111") {
      // In a 111 just the subfield after $a is looked at: $e, $n, $d or $c there means the heading
      // is not the bare conference name, and no note is due.
      if (record.SfdMoveNext(true) && Holds("endc", record.SfdCode())) return;
    } else {
      // A 110 is stricter: a numeric subfield or $n, $d or $c met on the walk back rules the note
      // out, and the last $b must be a listed conference word.
      record.SfdMoveBottom();
      while (record.SfdMovePrev(true)) {
        const std::string code = record.SfdCode();
        if (code.size() == 1 && Holds("0123456789ndc", code)) return;
      }
      if (!record.SfdFindLast("b") || !IsConferenceWord(record.SfdNorm())) return;
    }
    if (!Has667With("SEE ALSO RELATED ACCESS POINTS", "THIS CONFERENCE")) {
      Add667(
          "See also related access points for individual instances of this conference, which include specific "
          "information about the number, date, or place of individual conferences.");
    }
    return;
  }

  if (!record.FldFindFirst("100") || !record.RdaRecord()) return;
  // First indicator 3 marks a family name in a 100.
  const std::string indicators = record.FldInd();
  if (indicators.empty() || indicators[0] != '3' || !record.SfdFindFirst("a")) return;
  const bool followed = record.SfdMoveNext(true);
  const std::string next = followed ? record.SfdCode() : std::string();
  // A numeric subfield or $w after $a adds nothing to the name, so such a heading is treated like
  // one with $a alone.
  if (followed && !(next.size() == 1 && Holds("0123456789w", next))) {
    // A $t makes it a name-title heading, which the family-name rules leave alone.
    if (record.SfdFindFirst("t")) return;
    set_008(15, "b");
    if (!Has667With("SUBJECT USAGE", "SUBJECT USAGE")) {
      Add667("SUBJECT USAGE: This heading is not valid for use as a subject; use a family name heading from LCSH.");
    }
    return;
  }
  // The family name with nothing added gets the values for subject use: 008/14 "b" and 008/15 "a".
  // The longer form above gets "b" in 008/15 instead.
  if (record.Get008Value(14, 1) != "b") set_008(14, "b");
  if (record.Get008Value(15, 1) != "a") set_008(15, "a");
}

// Level, source, 039 and 042 are read once at the start, and both the tests and the conversion use
// these values. Later changes to the record therefore do not influence which branch is taken.
void OrvikClassUtf8::PccChecksBibliographic() {
  marc::Utf8MarcRecordClass& record = RecordUnderValidation();
  const std::string l17 = record.GetLeaderValue(17, 1);
  const std::string f39 = record.Get008Value(39, 1);

  // The field's pointer is kept, not just a flag, because the 042 search moves the current field
  // and the conversion may have to delete this 039.
  int core_039 = -1;
  if (record.FldFindFirst("039")) {
    const std::string rest = AfterFirstCode(record.FldText());
    // A further delimiter after the first code disqualifies the field: $a core alone counts, $a
    // core followed by $b does not. The 042 test below has no such limit, so "pcc" may stand in a
    // later subfield.
    if (Holds(rest, "core") && !Holds(rest, std::string(1, kDelimiter))) core_039 = record.FldPointer();
  }
  const bool pcc_042 = record.FldFindFirst("042") && Holds(AfterFirstCode(record.FldText()), "pcc");
  const bool core = core_039 >= 0;

  const auto report = [this](int n, std::string_view text) { ReportBuiltInError(n, "   ", 0, 0, text); };
  // In model "P" the level and source allowed beside 042 "pcc" come from settings. The first two
  // tests are independent, so one record can get both messages; the third covers the reverse case,
  // level "4" with source "c" but no "pcc".
  if (pcc_model_in_ == "P") {
    if (pcc_042 && !Holds(PccEncodingLevelWith042pcc(), l17)) {
      report(30, "PCC error: Encoding level and 042 field disagree");
    }
    if (pcc_042 && !Holds(PccSourceCodeWith042pcc(), f39)) {
      report(31, "PCC error: Cataloging source and 042 field disagree");
    }
    if (!pcc_042 && l17 == "4" && f39 == "c") report(32, "PCC error: Encoding level and source call for 042/pcc");
  } else if (pcc_model_in_ == "O") {
    // In model "O" a level other than blank needs a 039 "core" beside the "pcc", and the source
    // must be blank or "c".
    if (pcc_042 && l17 != " " && !core) report(30, "PCC error: 039/core and 042 field disagree");
    if (pcc_042 && !Holds(" c", f39)) report(31, "PCC error: Cataloging source and 042 field disagree");
    if (!pcc_042 && core && f39 == "c") report(32, "PCC error: 039/core and source call for 042/pcc");
  }

  // Conversion needs at least one PCC sign: level "4", 042 "pcc" or 039 "core". The messages above
  // are already out by now, so a report-only run still gets them.
  if (!(l17 == "4" || pcc_042 || core) || MakeNoChange() || !pcc_model_conversion_) return;
  const auto set_l17 = [&](std::string_view value) {
    record.ChangeLeaderValue(17, value);
    marc_record_modified_ = true;
  };
  bool converted = false;
  if (pcc_model_in_ == "P") {
    // Level "4" is replaced by a 039 "core" plus a new level: blank with 042 "pcc", "K" without
    // it.
    if (l17 == "4") {
      set_l17(pcc_042 ? " " : "K");
      record.FldAdd("039", "  ", std::string{kDelimiter, 'a'} + "core");
      converted = true;
    } else if (!(l17 == "K" || (l17.size() == 1 && l17[0] >= '1' && l17[0] <= '9'))) {
      // Levels "K" and "1" to "9" never get here. The rest become blank, except that a source
      // outside blank, "a", "b" and "c" without "pcc" gives "I". With level "I" and source "d", a
      // core record without "pcc" keeps "I", while one with "pcc" goes to blank.
      const bool plain_source = f39 == " " || f39 == "a" || f39 == "b" || f39 == "c";
      const std::string target = !plain_source && !pcc_042 ? "I" : " ";
      if (l17 != target) set_l17(target);
      converted = true;
    }
  } else if (pcc_model_in_ == "O") {
    // The reverse of the step for level "4" above: the 039 goes, and a blank or "K" level becomes
    // "4". Other levels stay as they are.
    if (core) {
      record.FldPointer(core_039);
      record.FldDelete();
      marc_record_modified_ = true;
      if (l17 == " " || l17 == "K") {
        set_l17("4");
        converted = true;
      }
    } else if (l17 == "I") {
      set_l17(" ");
      converted = true;
    }
  }
  if (converted) ReportBuiltInChange(3, "   ", 0, 0, "Field order changed");
}

}  // namespace quillmend::validation
