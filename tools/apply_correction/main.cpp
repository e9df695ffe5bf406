// apply_correction: applies a correction definition to a file of records
// and prints, per record, the record before, the result code, the change
// log and the record after. See --help for the definition file.
//
//   apply_correction [--help] [--out FILE] DEFINITION RECORDS
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "apply_correction/apply_correction.h"
#include "common/component_error.h"

namespace {

constexpr const char* kUsage = "usage: apply_correction [--help] [--out FILE] DEFINITION RECORDS\n";

// The list of properties at the end comes from the table LoadDefinition itself uses, so a property
// added there shows up in the help without a change here.
void Help() {
  std::cout << kUsage << R"(
Applies the correction DEFINITION to every record of the MARC file RECORDS
(exchange format, segmented or MARCXML) and prints for each record what the
file reader said of it ("read:"), its lines before, the result code of
ChangeThisRecord, the change log and, when the record was changed (0 or 2),
its lines after. A record whose load notes a repair that loses something
of it (a field dropped, an indicator that is a letter, text that is not
UTF-8) is not given to the engine: "left unchanged:" and the notes stand in
place of its result, as the application passes such a record over. A
record whose notes lose nothing (leader lengths, "#" for a blank indicator,
an 008 short by blanks) is changed, as the application changes it. A
changed record's lines after are those of the record as the application
writes it back: every field and subfield the change did not write as the
file holds it (a MARC-8 record's in UTF-8), with "also written:" lines for
what else it carries, as in the application's Details.

  --out FILE     writes each changed record to FILE, in the exchange
                 format, as the application hands it to the catalogue

Exit status: 0, or 3 when the reading or the load of some record noted a
repair; 1 when the definition or the file cannot be read, or a file that is
not empty holds no record ("no record found"); 2 for a usage error.

The definition file is made of INI lines:
  [Section]      starts a section
  key=value      the value is what follows the first "=", blanks at both
                 ends removed; put it in double quotes to keep blanks
                 (OldIndicators="  ")
  ; text         a comment
In every value "$" stands for the subfield delimiter and "$$" for a "$".

Sections:
  [Definition]     one key per property of the correction engine; the
                   engine is reset first, and the properties are set in the
                   order listed below, whatever their order in the file.
                   Switches take 1 or 0 (also True, False, Yes, No).
  [Extension.N]    a further heading (N = 1, 2, ... without gaps), with the
                   keys Tag, Indicators and Field
  [IndirectForms]  place name as written = its indirect form: the answer
                   given when the engine asks for one (result 24)
  [DirectForms]    indirect form, its two parts joined by "$" = its direct
                   form: the answer to result 25

Properties of [Definition]:
)";
  for (const std::string& key : quillmend::tools::DefinitionKeys()) std::cout << "  " << key << "\n";
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  // Help is recognised only as the first argument, and then wins over whatever follows.
  if (!args.empty() && (args[0] == "--help" || args[0] == "-h")) {
    Help();
    return 0;
  }
  std::string out_path;
  // The option is accepted only in front and with exactly two arguments after its file name.
  // "--out FILE DEFINITION" has three, so it is left in place and ends in the usage error below.
  if (args.size() == 4 && args[0] == "--out") {
    out_path = args[1];
    args.erase(args.begin(), args.begin() + 2);
  }
  if (args.size() != 2 || args[0].starts_with("--")) {
    std::cerr << kUsage;
    return 2;
  }
  // Opened in binary mode so that the octets reach LoadDefinition unaltered; it deals with
  // carriage returns itself.
  std::ifstream definition_file(args[0], std::ios::binary);
  if (!definition_file) {
    std::cerr << "apply_correction: cannot read " << args[0] << "\n";
    return 1;
  }
  std::ostringstream definition;
  // An empty file puts no characters in and leaves an empty string, which LoadDefinition accepts
  // as a definition that sets nothing.
  definition << definition_file.rdbuf();

  try {
    quillmend::correction::MarcCorrClassUtf8 engine;
    quillmend::tools::PlaceNameAnswers answers;
    std::string error;
    // Must come before the records are read, because the character set that MARCXML records are
    // converted to is taken from the engine it sets.
    if (!quillmend::tools::LoadDefinition(definition.str(), engine, answers, error)) {
      std::cerr << "apply_correction: " << args[0] << ": " << error << "\n";
      return 1;
    }
    std::vector<quillmend::tools::InputRecord> records;
    if (!quillmend::tools::ReadRecordFile(args[1], engine.CharacterSet(), records, error)) {
      std::cerr << "apply_correction: " << args[1] << ": " << error << "\n";
      return 1;
    }
    std::string written;
    // The report goes to standard output while the records are worked through. The changed records
    // are collected in memory, and only when an output file was named.
    const bool repaired = quillmend::tools::ApplyToRecords(engine, records, answers, std::cout,
                                                           out_path.empty() ? nullptr : &written);
    if (!out_path.empty()) {
      // Opened only after all records have been worked through, so an exception on the way leaves
      // an earlier file untouched. If no record was changed the file is still created, or emptied.
      std::ofstream out(out_path, std::ios::binary | std::ios::trunc);
      out << written;
      // Flushing here brings out a write error, such as a full disk, that buffered output would
      // otherwise show only when the stream is closed, where nobody checks it.
      if (!out.flush()) {
        std::cerr << "apply_correction: cannot write " << out_path << "\n";
        return 1;
      }
    }
    // An empty file holds nothing to do; any other holds a record.
    const bool none = std::all_of(records.begin(), records.end(),
                                  [](const quillmend::tools::InputRecord& r) { return r.end_of_file; });
    std::error_code unknown;
    // `none` is also true for an empty list, so the size separates an empty file, which is a
    // success, from one that holds something but no record. On failure file_size returns the
    // largest value of its type, so the error code is tested as well.
    if (none && std::filesystem::file_size(args[1], unknown) > 0 && !unknown) {
      std::cerr << "apply_correction: " << args[1] << ": no record found\n";
      return 1;
    }
    // Comes last, so status 3 means that the report and the output file are complete.
    if (repaired) return 3;
  } catch (const quillmend::ComponentError& e) {
    std::cerr << "apply_correction: " << e.Source() << " error " << e.Number() << ": " << e.Text() << "\n";
    return 1;
  }
  return 0;
}
