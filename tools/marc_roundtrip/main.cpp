// marc_roundtrip: a developer tool for benchmarks and cross-checks with
// other MARC software. It reads exchange-format records from a file, loads
// each into a record object whose output set is the record's own set, writes
// it back and prints the written records on stdout. Rejected records are
// reported on stderr with their number and byte offset.
//
//   marc_roundtrip [--no-decompose] [--keep-fields] [-o OUT] FILE
//
//   --no-decompose  leave precomposed UTF-8 characters as they are
//   --keep-fields   switch off the options that drop or change fields
//                   (035s repeating the 001, duplicate OCLC numbers)
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <string_view>

#include "common/component_error.h"
#include "marc/utf8_marc_record.h"

namespace {

int Usage() {
  std::cerr << "usage: marc_roundtrip [--no-decompose] [--keep-fields] [-o OUT] FILE\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  bool decompose = true;
  bool keep_fields = false;
  std::string input_path;
  std::string output_path;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--no-decompose") {
      decompose = false;
    } else if (arg == "--keep-fields") {
      keep_fields = true;
    } else if (arg == "-o" && i + 1 < argc) {
      output_path = argv[++i];
    } else if (!arg.empty() && arg[0] != '-' && input_path.empty()) {
      input_path = arg;
    } else {
      return Usage();
    }
  }
  if (input_path.empty()) return Usage();

  std::ifstream in(input_path, std::ios::binary);
  if (!in) {
    std::cerr << "marc_roundtrip: cannot open " << input_path << "\n";
    return 1;
  }
  const std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::ofstream file_out;
  if (!output_path.empty()) {
    file_out.open(output_path, std::ios::binary | std::ios::trunc);
    if (!file_out) {
      std::cerr << "marc_roundtrip: cannot write " << output_path << "\n";
      return 1;
    }
  }
  std::ostream& out = output_path.empty() ? std::cout : file_out;

  quillmend::marc::Utf8MarcRecordClass record;
  record.DisableUtf8Decomposition(!decompose);
  if (keep_fields) {
    record.RemoveDuplicative035Fields(false);
    record.RemoveDuplicateOclcNumbers(false);
  }

  size_t number = 0;
  size_t rejected = 0;
  for (size_t start = 0; start < data.size();) {
    // Records end with the record terminator; a last record without one is
    // taken as it stands (and rejected by the structure test).
    const size_t end = data.find('\x1d', start);
    const size_t stop = end == std::string::npos ? data.size() : end + 1;
    const std::string_view raw(data.data() + start, stop - start);
    ++number;
    // The record's own set is the output set, so nothing is translated.
    const std::string set = record.CharacterizeCharacterSet(raw).substr(0, 1);
    const std::string own = set == "X" ? "V" : set == "Y" ? "M" : set;
    try {
      record.MarcRecordIn("");  // nothing held, so the set change translates nothing
      record.CharacterSetIn(own);
      record.CharacterSetOut(own);
      record.MarcRecordIn(raw);
    } catch (const quillmend::ComponentError& e) {
      std::cerr << "record " << number << " at byte " << start << ": " << e.what() << "\n";
      ++rejected;
      start = stop;
      continue;
    }
    if (record.FldCount() == 0) {
      std::cerr << "record " << number << " at byte " << start << ": "
                << (record.IsMarcErrorText().empty() ? "no fields" : record.IsMarcErrorText())
                << "\n";
      ++rejected;
    } else {
      const std::string written = record.MarcRecordOut();
      if (written.empty()) {
        std::cerr << "record " << number << " at byte " << start << ": not written: "
                  << record.MarcRecordOutErrorText() << "\n";
        ++rejected;
      } else {
        out.write(written.data(), static_cast<std::streamsize>(written.size()));
      }
    }
    start = stop;
  }
  out.flush();
  std::cerr << number << " records read, " << rejected << " rejected\n";
  return out ? 0 : 1;
}
