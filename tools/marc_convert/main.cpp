// marc_convert: a developer tool that converts a file of exchange-format
// records between MARC-8 and UTF-8 through the record object. Each record
// is loaded in its own set (leader/09 and the byte census decide) and
// written in the set asked for; records the record object rejects or
// cannot write are reported on stderr with their number and byte offset.
//
//   marc_convert --to U|M [-o OUT] FILE
#include <cstdio>
#include <iostream>
#include <string>
#include <string_view>

#include "common/component_error.h"
#include "marc/utf8_marc_file.h"
#include "marc/utf8_marc_record.h"

namespace {

int Usage() {
  std::cerr << "usage: marc_convert --to U|M [-o OUT] FILE\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::string to;
  std::string input_path;
  std::string output_path;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--to" && i + 1 < argc) {
      to = argv[++i];
    } else if (arg == "-o" && i + 1 < argc) {
      output_path = argv[++i];
    } else if (!arg.empty() && arg[0] != '-' && input_path.empty()) {
      input_path = arg;
    } else {
      return Usage();
    }
  }
  if (input_path.empty() || (to != "U" && to != "M")) return Usage();

  quillmend::marc::Utf8MarcFileClass file;
  file.OpenFile(input_path);
  if (file.EndOfFile() || file.FileIsMarcXml()) {
    std::cerr << "marc_convert: cannot read exchange-format records from " << input_path << "\n";
    return 1;
  }
  std::FILE* out = output_path.empty() ? stdout : std::fopen(output_path.c_str(), "wb");
  if (out == nullptr) {
    std::cerr << "marc_convert: cannot write " << output_path << "\n";
    return 1;
  }
  std::setvbuf(out, nullptr, _IOFBF, 1 << 16);

  quillmend::marc::Utf8MarcRecordClass record;
  record.CharacterSetOut(to);  // the declared input "U" lets each load decide its set
  size_t rejected = 0;
  std::string raw;
  while (file.ReadNextRecord(raw)) {
    if (!file.ReadErrorText().empty()) std::cerr << file.ReadErrorText() << "\n";
    std::string written;
    try {
      record.MarcRecordIn(raw);
      if (record.FldCount() > 0) written = record.MarcRecordOut();
    } catch (const quillmend::ComponentError& e) {
      std::cerr << "record " << file.RecordIndex() << " at byte " << file.RecordOffset() << ": "
                << e.what() << "\n";
    }
    if (written.empty()) {
      ++rejected;
      std::cerr << "record " << file.RecordIndex() << " at byte " << file.RecordOffset()
                << ": not converted " << record.IsMarcErrorText() << record.MarcRecordOutErrorText()
                << "\n";
      continue;
    }
    std::fwrite(written.data(), 1, written.size(), out);
  }
  const bool whole = std::fflush(out) == 0 && std::ferror(out) == 0;
  if (out != stdout) std::fclose(out);
  std::cerr << file.RecordIndex() << " records read, " << rejected << " not converted\n";
  if (!whole) {
    std::cerr << "marc_convert: writing the records failed\n";
    return 1;
  }
  return 0;
}
