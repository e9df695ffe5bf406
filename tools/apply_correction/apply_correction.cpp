// The definition file of apply_correction and the report of a run.
#include "apply_correction/apply_correction.h"

#include <algorithm>
#include <functional>
#include <optional>
#include <ostream>

#include "common/ascii.h"
#include "common/component_error.h"
#include "correction/write_back.h"
#include "marc/utf8_marc_file.h"
#include "marc/utf8_marc_record.h"
#include "record_tool/record_run.h"

namespace quillmend::tools {

namespace {

using correction::MarcCorrClassUtf8;

// The report and the definition text show this control character as "$", so the two converters
// below are the places where the two notations meet.
constexpr char kDelimiter = '\x1f';

// "$" the delimiter, "$$" a "$".
std::string FromDollars(std::string_view text) {
  std::string out;
  // Pairs are taken from the left: "$$$a" gives a "$", then a delimiter, then "a". A single "$" at
  // the very end is a delimiter too, as the bounds check fails before the next character is looked
  // at.
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '$') {
      out += text[i];
    } else if (i + 1 < text.size() && text[i + 1] == '$') {
      out += '$';
      ++i;
    } else {
      out += kDelimiter;
    }
  }
  return out;
}

// Used for the report's output. A "$" of the data is doubled to set it apart from a delimiter: a
// delimiter followed by "aCost $5" prints as "$aCost $$5".
std::string ToDollars(std::string_view text) {
  std::string out;
  for (const char c : text) {
    if (c == '$') {
      out += "$$";
    } else if (c == kDelimiter) {
      out += '$';
    } else {
      out += c;
    }
  }
  return out;
}

// Letter case does not matter, as the value is compared in upper case. `out` is left untouched
// when the result is false, so the caller must look at the result before using it.
bool ReadBoolean(std::string_view value, bool& out) {
  const std::string v = common::AsciiUpper(value);
  if (v == "1" || v == "TRUE" || v == "YES" || v == "-1") {
    out = true;
  } else if (v == "0" || v == "FALSE" || v == "NO") {
    out = false;
  } else {
    return false;
  }
  return true;
}

// The properties, in the order they are set: the character set first, as
// the others' forms depend on it, then the action, as the application does.
struct Property {
  const char* key;
  // Each entry fills exactly one of the two setters and leaves the other empty. LoadDefinition
  // tests set_switch to tell which, so an entry with neither would fail when its empty set_text is
  // called.
  std::function<void(MarcCorrClassUtf8&, const std::string&)> set_text;
  std::function<void(MarcCorrClassUtf8&, bool)> set_switch;
};

const std::vector<Property>& Properties() {
  using E = MarcCorrClassUtf8;
  // The parameter type picks the setter among the overloads of one name: CharacterSet, for
  // example, is also called without an argument to read the property. The small lambda returned
  // keeps only the member pointer and gets the engine at call time, so the table is tied to no
  // engine.
  const auto text = [](void (E::*let)(std::string_view)) {
    return [let](E& e, const std::string& v) { (e.*let)(v); };
  };
  const auto flag = [](void (E::*let)(bool)) { return [let](E& e, bool v) { (e.*let)(v); }; };
  // Built on the first call and kept for the life of the program, so the reference returned stays
  // valid. The order of the entries is the order LoadDefinition sets them in and the order the
  // help lists them in; moving an entry changes both.
  static const std::vector<Property> properties = {
      {"CharacterSet", text(&E::CharacterSet), {}},
      {"ActionType", [](E& e, const std::string& v) { e.ActionType(std::stoi(v)); }, {}},
      {"OldTag", text(&E::OldTag), {}},
      {"OldIndicators", text(&E::OldIndicators), {}},
      {"OldField", text(&E::OldField), {}},
      {"NewTag", text(&E::NewTag), {}},
      {"NewIndicators", text(&E::NewIndicators), {}},
      {"NewField", text(&E::NewField), {}},
      {"AuthoritySubjectSystemCode", text(&E::AuthoritySubjectSystemCode), {}},
      {"OldAuthoritySubjectSystemCode", text(&E::OldAuthoritySubjectSystemCode), {}},
      {"NewAuthoritySubjectSystemCode", text(&E::NewAuthoritySubjectSystemCode), {}},
      {"AuthoritySeriesCode", text(&E::AuthoritySeriesCode), {}},
      {"AuthorityDescCatCode", text(&E::AuthorityDescCatCode), {}},
      {"SubjectsOnly", {}, flag(&E::SubjectsOnly)},
      {"RomanizationChange", {}, flag(&E::RomanizationChange)},
      {"OldGeographicSubdivision", text(&E::OldGeographicSubdivision), {}},
      {"NewGeographicSubdivision", text(&E::NewGeographicSubdivision), {}},
      {"GeographicSubdivisionsComeAfter", text(&E::GeographicSubdivisionsComeAfter), {}},
      {"ChangeOnlyWholeGeographicSubdivision", {}, flag(&E::ChangeOnlyWholeGeographicSubdivision)},
      {"ChangeOnlyIfNotWholeGeographicSubdivision", {}, flag(&E::ChangeOnlyIfNotWholeGeographicSubdivision)},
      {"GeographicSubdivisionCanFollow", {}, flag(&E::GeographicSubdivisionCanFollow)},
      {"OverlookSubfieldVXDifferences", {}, flag(&E::OverlookSubfieldVXDifferences)},
      {"PreserveVXCodingDuringChange", {}, flag(&E::PreserveVXCodingDuringChange)},
      {"NonSubjectsOnly", {}, flag(&E::NonSubjectsOnly)},
      {"ChangeOnly651s", {}, flag(&E::ChangeOnly651s)},
      {"TreatFormGenreAsTopical", {}, flag(&E::TreatFormGenreAsTopical)},
      {"MoveTerminalNOrPToV", {}, flag(&E::MoveTerminalNOrPToV)},
      {"CreateAddedEntryForDroppedMainEntry", {}, flag(&E::CreateAddedEntryForDroppedMainEntry)},
      {"RemoveSingleSfdZKeepDoubleZ", {}, flag(&E::RemoveSingleSfdZKeepDoubleZ)},
      {"VernacularData", {}, flag(&E::VernacularData)},
      {"HeadingControlNumber", text(&E::HeadingControlNumber), {}},
      {"OldCaption", text(&E::OldCaption), {}},
      {"NewCaption", text(&E::NewCaption), {}},
      {"ValidationConfigurationFilePath", text(&E::ValidationConfigurationFilePath), {}},
      {"FldOrderFolder", text(&E::FldOrderFolder), {}},
  };
  return properties;
}

// One key=value line with its place in the file, which is kept so that a value refused long after
// parsing can still be reported by line number.
struct Line {
  int number;
  std::string key;
  std::string value;
};

}  // namespace

std::vector<std::string> DefinitionKeys() {
  std::vector<std::string> keys;
  for (const Property& p : Properties()) keys.emplace_back(p.key);
  return keys;
}

// Works in two phases: the whole text is first parsed into sections, then the engine is reset and
// set. A malformed line therefore leaves the engine as it was, while a refused key or value leaves
// it reset and perhaps partly set. The answers are stored last, only when everything else was
// accepted; entries already in them stay unless a line has the same key.
bool LoadDefinition(std::string_view ini, MarcCorrClassUtf8& engine, PlaceNameAnswers& answers, std::string& error) {
  std::map<std::string, std::vector<Line>> sections;
  std::vector<std::string> order;
  std::string section;
  int number = 0;
  while (!ini.empty()) {
    const std::size_t end = ini.find('\n');
    std::string_view line = common::Trim(ini.substr(0, end));
    // On the last line there is no newline to step over, and npos + 1 would wrap to 0 and start
    // the text again, so the rest is emptied instead.
    ini = end == std::string_view::npos ? std::string_view() : ini.substr(end + 1);
    ++number;
    if (!line.empty() && line.back() == '\r') line = common::Trim(line.substr(0, line.size() - 1));
    // A ";" opens a comment only as the first character of a line; further on it belongs to the
    // key or value.
    if (line.empty() || line[0] == ';') continue;
    if (line[0] == '[') {
      if (line.back() != ']') {
        error = "line " + std::to_string(number) + ": a section name must end with \"]\"";
        return false;
      }
      section = std::string(line.substr(1, line.size() - 2));
      if (!sections.contains(section)) order.push_back(section);
      // Creates the section even when no key follows, so that an empty [Extension.2] still counts
      // in the numbering below. A section named twice collects the lines of both places.
      sections[section];
      continue;
    }
    const std::size_t equals = line.find('=');
    // A key before the first section header has nowhere to go and is refused like a line without
    // "=".
    if (equals == std::string_view::npos || section.empty()) {
      error = "line " + std::to_string(number) + ": not a key=value line of a section";
      return false;
    }
    std::string_view value = common::Trim(line.substr(equals + 1));
    // The quotes come off after the trimming, so blanks inside them survive: "  " in quotes gives
    // two blanks. The length check keeps a lone quote, which is both first and last character,
    // from being cut as a pair.
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
    // Only the value is converted from "$" notation here; the key stays as written, which matters
    // for [DirectForms] below.
    sections[section].push_back({number, std::string(common::Trim(line.substr(0, equals))), FromDollars(value)});
  }

  engine.Reset();
  const auto fail = [&](const Line& line, std::string why) {
    error = "line " + std::to_string(line.number) + " (" + line.key + "): " + std::move(why);
    return false;
  };
  // All keys are checked before any property is set, so an unknown key is reported ahead of a bad
  // value, even one on an earlier line. Without a [Definition] section the list is empty and the
  // engine stays as reset.
  for (const Line& line : sections["Definition"]) {
    bool known = false;
    for (const Property& p : Properties()) known = known || line.key == p.key;
    if (!known) return fail(line, "no such property");
  }
  try {
    // The outer loop runs over the table and the inner one over the lines, which makes the table's
    // order win over the file's. When a key is given twice both lines are set in turn, so the
    // later one holds.
    for (const Property& p : Properties()) {
      for (const Line& line : sections["Definition"]) {
        if (line.key != p.key) continue;
        if (p.set_switch) {
          bool v = false;
          if (!ReadBoolean(line.value, v)) return fail(line, "not a switch value (1 or 0, True or False)");
          p.set_switch(engine, v);
        } else {
          p.set_text(engine, line.value);
        }
      }
    }
    // Counts up until a number is missing: with Extension.1 and Extension.3 only the first is
    // added.
    for (int n = 1; sections.contains("Extension." + std::to_string(n)); ++n) {
      std::map<std::string, std::string> values;
      for (const Line& line : sections["Extension." + std::to_string(n)]) values[line.key] = line.value;
      // A key the section does not give is read as an empty string, since operator[] creates the
      // missing entry.
      engine.AddMultipleExtension(values["Tag"], values["Indicators"], values["Field"]);
    }
  } catch (const ComponentError& e) {
    error = e.Text();
    return false;
  } catch (const std::invalid_argument&) {
    // std::stoi throws this for text that does not start with a number and out_of_range for one
    // too large for an int. ActionType is the only property converted that way, so the message can
    // name it.
    error = "ActionType must be a number";
    return false;
  } catch (const std::out_of_range&) {
    error = "ActionType must be a number";
    return false;
  }
  for (const Line& line : sections["IndirectForms"]) answers.indirect_forms[line.key] = line.value;
  // These keys hold a delimiter between their two parts, and Change looks them up by the engine's
  // own text. "France$Paris" must therefore be converted before it is stored, or the question
  // would never match.
  for (const Line& line : sections["DirectForms"]) answers.direct_forms[FromDollars(line.key)] = line.value;
  return true;
}

// Parses the text into a record object of its own, so calling it in the middle of a run does not
// disturb the record ApplyToRecords has loaded.
std::string RecordLines(std::string_view record) {
  marc::Utf8MarcRecordClass r;
  r.MarcRecordIn(record);
  if (!r.IsMarcErrorText().empty()) return "  not a MARC record: " + r.IsMarcErrorText() + "\n";
  std::string out = "  LDR " + r.Leader() + "\n";
  if (r.FldMoveTop()) {
    while (r.FldMoveNext(true)) {
      out += "  " + r.FldTag();
      // Control fields have no indicators, so their text follows the tag directly.
      if (!r.FldIsControl()) out += " " + r.FldInd();
      out += " " + ToDollars(r.FldText()) + "\n";
    }
  }
  return out;
}

// Adds to `records` without clearing it first. An unreadable record still gets its entry, so
// numbering in the report follows the file.
bool ReadRecordFile(const std::string& path, std::string_view character_set, std::vector<InputRecord>& records,
                    std::string& error) {
  marc::Utf8MarcFileClass file;
  switch (OpenRecordFile(file, path)) {
    case Opened::kRecords: break;
    case Opened::kEmpty: return true;
    case Opened::kNoFile: error = "cannot read it (missing or not a regular file)"; return false;
    case Opened::kNoRecord: error = "no record found"; return false;
  }
  const bool xml = file.FileIsMarcXml();
  marc::Utf8MarcRecordClass converter;
  // Only MARCXML goes through the converter; records already in the exchange format are handed on
  // exactly as the reader delivered them, with no repairs noted here.
  if (xml) {
    converter.CharacterSetIn("U");
    converter.CharacterSetOut(character_set);
  }
  std::string raw;
  while (file.ReadNextRecord(raw)) {
    InputRecord& r = records.emplace_back();
    r.reader = file.ReadErrorText();
    if (!xml) {
      r.text = std::move(raw);
      continue;
    }
    try {
      converter.XmlRecordIn(raw);
      // No fields after reading means the element gave no record, and then nothing is written out.
      // The same count decides below which step's error text explains an empty result: the reading
      // or the writing.
      r.text = converter.FldCount() == 0 ? std::string() : converter.MarcRecordOut();
      if (r.text.empty())
        r.unread = converter.FldCount() == 0 ? converter.XmlRecordInErrorText() : converter.MarcRecordOutErrorText();
      r.repairs = converter.MarcRecordInRepairText();
      r.loses = converter.MarcRecordInLosesData();
    } catch (const ComponentError& e) {
      // Caught per record, so one that fails is noted in its own entry and the loop goes on to the
      // next.
      r.unread = e.Text();
    }
  }
  // The last read tells what it could not deliver.
  if (!file.ReadErrorText().empty()) {
    InputRecord& r = records.emplace_back();
    r.reader = file.ReadErrorText();
    r.end_of_file = true;
  }
  return true;
}

namespace {

// ChangeThisRecord of `given` into `record`, with the application's round
// trip for a place-name form: each question answered once from `answers`.
int Change(MarcCorrClassUtf8& engine, const std::string& given, const PlaceNameAnswers& answers,
           std::string& record, std::ostream& out) {
  // `record` is both input and output of the engine, which is why `given` is passed along beside
  // it.
  int result = engine.ChangeThisRecord(record);
  // At most eight answers are given, so an engine that keeps asking cannot hold the run forever;
  // the last result is then returned as it stands, even if it is still a question.
  for (int asked = 0; asked < 8 && (result == correction::kIndirectFormNeeded ||
                                    result == correction::kDirectFormNeeded);
       ++asked) {
    const bool indirect = result == correction::kIndirectFormNeeded;
    // The form the engine already has is the question and the other one is the answer: when it
    // needs an indirect form, its DirectForm is looked up in indirect_forms.
    const std::string question = indirect ? engine.DirectForm() : engine.IndirectForm();
    const auto& known = indirect ? answers.indirect_forms : answers.direct_forms;
    out << "result " << result << ": " << (indirect ? "DirectForm " : "IndirectForm ") << ToDollars(question);
    const auto found = known.find(question);
    if (found == known.end()) {
      out << ", no answer\n";
      // The unanswered code stays in `result`, so the caller reports it as the outcome for this
      // record.
      break;
    }
    out << ", answered " << ToDollars(found->second) << "\n";
    if (indirect) {
      engine.IndirectForm(found->second);
    } else {
      engine.DirectForm(found->second);
    }
    // Each new attempt starts from the record as given, not from whatever the interrupted attempt
    // left in it.
    record = given;
    result = engine.ChangeThisRecord(record);
  }
  return result;
}

// Each line of `text` after `lead`.
void EachLine(std::ostream& out, std::string_view lead, std::string_view text) {
  // Empty text prints nothing, and a newline at the very end adds no empty line: "a\nb\n" gives
  // two lines.
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    out << lead << text.substr(0, end) << "\n";
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
  }
}

// A field as the report's lines show one; "(none)" for none.
std::string FieldLine(const std::optional<correction::FieldOctets>& field) {
  if (!field) return "(none)";
  if (field->tag.starts_with("00")) return field->tag + " " + ToDollars(field->data);
  // Data shorter than two characters is shown whole as the indicators. With data of "10", a
  // delimiter and "aX" in a 245, the line reads "245 10 $aX".
  const std::size_t text = std::min<std::size_t>(2, field->data.size());
  return field->tag + " " + field->data.substr(0, text) + " " + ToDollars(std::string_view(field->data).substr(text));
}

// What else the application would write back with a changed record, as
// its Details entry lists it.
void AlsoWritten(const correction::CatalogueText& text, std::ostream& out) {
  if (text.translated) out << "  also written: " << correction::kTranslatedIntoUtf8 << "\n";
  for (const correction::UnloggedChange& change : text.unlogged)
    out << "  also written: " << FieldLine(change.before) << " -> " << FieldLine(change.after) << "\n";
  for (const std::string& repair : text.repairs) out << "  also written: " << repair << "\n";
}

// The change log, each entry with the folds its field keeps.
void LogLines(MarcCorrClassUtf8& engine, correction::WriteBack& write_back, std::ostream& out) {
  for (int n = 1; n <= engine.LogMessageCount(); ++n) {
    // Selects the entry that the LogMessage getters below then read, so it must come first in each
    // round. Entries count from 1.
    engine.LogMessageNumber(n);
    out << "log " << engine.LogMessageOldTag() << " " << engine.LogMessageOldIndicators() << " "
        << ToDollars(engine.LogMessageOldField()) << "\n  -> " << engine.LogMessageNewTag() << " "
        << engine.LogMessageNewIndicators() << " " << ToDollars(engine.LogMessageNewField()) << "\n";
    for (const correction::Fold& fold :
         write_back.FoldsOf(engine.LogMessageOldTag(), engine.LogMessageOldField(), engine.LogMessageNewTag(),
                            engine.LogMessageNewIndicators(), engine.LogMessageNewField()))
      out << "  " << correction::FoldLine(fold) << "\n";
  }
}

}  // namespace

// Expects an engine whose definition is already loaded, as its character set and field order
// folder are copied once, before the loop. Each record then passes through load, change, log and
// write-back, and leaves the loop early at the first step that rules out the next.
bool ApplyToRecords(MarcCorrClassUtf8& engine, const std::vector<InputRecord>& records,
                    const PlaceNameAnswers& answers, std::ostream& out, std::string* written) {
  // The record as the application's retrieval loads it, in the engine's
  // set and field order: its notes, and what its write-back is made from.
  marc::Utf8MarcRecordClass retrieved;
  retrieved.CharacterSetIn(engine.CharacterSet());
  retrieved.CharacterSetOut(engine.CharacterSet());
  retrieved.FldOrderFolder(engine.FldOrderFolder());
  bool repaired = false;
  int number = 0;
  for (const InputRecord& input : records) {
    // This entry is no record, so it takes no number.
    if (input.end_of_file) {
      out << "end of file\n";
      EachLine(out, "  read: ", input.reader);
      continue;
    }
    ++number;
    out << "record " << number << "\n";
    EachLine(out, "  read: ", input.reader);
    if (!input.unread.empty()) {
      out << "  not read: " << input.unread << "\n";
      continue;
    }
    const std::string& given = input.text;
    out << RecordLines(given);
    // A MARCXML record's reading may have noted, and lost, something already.
    retrieved.MarcRecordIn(given);
    const std::string& load_notes = retrieved.MarcRecordInRepairText();
    const std::string all_notes =
        input.repairs + (input.repairs.empty() || load_notes.empty() ? "" : "\n") + load_notes;
    // Any note counts here, even one that loses nothing; a record with only a corrected leader
    // length sets this and is still changed.
    repaired = repaired || !all_notes.empty();
    // Gathers only the notes of a stage that lost something. If the MARCXML reading lost data and
    // the load merely repaired, the first stage's notes stand alone. An empty result lets the
    // record go on to the engine.
    std::string notes = input.loses ? input.repairs : std::string();
    if (retrieved.MarcRecordInLosesData()) notes += (notes.empty() ? "" : "\n") + load_notes;
    if (!notes.empty()) {
      EachLine(out, "left unchanged: ", notes);
      continue;
    }
    std::string record = given;
    const int result = Change(engine, given, answers, record, out);
    out << "result " << result << "\n";
    // Made while `retrieved` still holds the load of `given`; the next round replaces that
    // content.
    correction::WriteBack write_back(retrieved, given);
    LogLines(engine, write_back, out);
    // With any other code the record was not changed, so the result and the log are all there is
    // to report.
    if (result != correction::kRecordChanged && result != correction::kRecordChangedReview880) continue;
    const correction::CatalogueText text = write_back.ForCatalogue(engine, record, false);
    // An empty record is the sign that the write-back failed, with the reason in `error`. Nothing
    // is then appended to `written`.
    if (text.record.empty()) {
      out << "  not written: The changed record cannot be written: " << text.error << "\n";
      continue;
    }
    AlsoWritten(text, out);
    out << "after\n" << RecordLines(text.record);
    // The records are put end to end in one string, in input order.
    if (written != nullptr) *written += text.record;
  }
  return repaired;
}

}  // namespace quillmend::tools
