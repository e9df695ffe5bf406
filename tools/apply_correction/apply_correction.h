// The core of apply_correction, a developer tool that applies one
// correction definition to a file of records and reports, per record, the
// result code, the change log and the record after; the golden scenarios
// of the correction engine run through it.
//
// Definition file: INI lines of its own ("[Section]", "key=value", ";"
// comments). A value is taken from after the first "=" with blanks at both
// ends removed; a value in double quotes keeps its blanks ("  " for two
// blank indicators). In values "$" stands for the subfield delimiter and
// "$$" for a "$".
//   [Definition]     one key per engine property (OldTag=650, SubjectsOnly=1)
//   [Extension.N]    a further heading: Tag, Indicators, Field (N from 1)
//   [IndirectForms]  place name as written = its indirect form, the answer
//                    to result 24
//   [DirectForms]    indirect form ("France$Paris") = its direct form, the
//                    answer to result 25
#pragma once

#include <iosfwd>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "correction/marc_corr_class_utf8.h"

namespace quillmend::tools {

// The place-name forms the tool gives the engine when it asks.
struct PlaceNameAnswers {
  std::map<std::string, std::string> indirect_forms;  // by place name
  std::map<std::string, std::string> direct_forms;    // by indirect form
};

// Resets the engine and sets the definition of `ini`; false with the
// reason in `error` for a line, key or value the engine refuses.
bool LoadDefinition(std::string_view ini, correction::MarcCorrClassUtf8& engine, PlaceNameAnswers& answers,
                    std::string& error);

// One record of a file as the tool hands it to the engine.
struct InputRecord {
  std::string text;          // in the exchange format
  std::string reader;        // what the file reader said of it (ReadErrorText)
  std::string unread;        // why a MARCXML record element gave no record
  std::string repairs;       // what the reading of a MARCXML record dropped or repaired
  bool loses = false;        // one of them loses something of the record
  bool end_of_file = false;  // no record: what the reader said after the last
};

// The records of the file at `path`, each with what the reader said of it,
// and what it said after the last record as an entry of its own. MARCXML
// record elements are read in UTF-8 (XmlRecordIn) and handed on in the
// exchange format in `character_set`, with what their reading repaired.
// An empty file gives no record. False, with the reason in `error`, when
// the file cannot be read or holds no record ("no record found").
bool ReadRecordFile(const std::string& path, std::string_view character_set, std::vector<InputRecord>& records,
                    std::string& error);

// Applies the engine's definition to each record, answering results 24
// and 25 from `answers` as the application would, and writes per record
// what the reader said of it, its lines before, each result code, the
// change log with the folds each changed field keeps and, when it was
// changed, what else its write-back carries and its lines as the
// application writes it back. A record a note of
// whose load loses something (MarcRecordInLosesData) is not handed to the
// engine: "left unchanged:" and the notes stand in their place, as the
// application passes it over. Each changed record, as the application
// would hand it to the catalogue, is appended to `written` when given.
// True when the reading or the load of some record noted a repair.
bool ApplyToRecords(correction::MarcCorrClassUtf8& engine, const std::vector<InputRecord>& records,
                    const PlaceNameAnswers& answers, std::ostream& out, std::string* written = nullptr);

// A record as lines: "LDR" and the leader, then each field as its tag,
// indicators and text ("$" for the delimiter, "$$" for a "$"); the reason
// when it is no MARC record.
std::string RecordLines(std::string_view record);

// The properties LoadDefinition knows, for --help.
std::vector<std::string> DefinitionKeys();

}  // namespace quillmend::tools
