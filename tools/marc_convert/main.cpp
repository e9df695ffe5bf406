// marc_convert: a developer tool that converts a file of records between
// MARC-8 and UTF-8 through the record object, writing exchange format. Each
// record is loaded in its own set (leader/09 and the byte census decide; a
// MARCXML record is UTF-8) and written in the set asked for. What the reader skipped or mended, what the
// load repaired, and records the record object rejects or cannot write (or,
// into UTF-8, could write only as text that is not UTF-8) are reported on
// stderr with the file, the record's number and its byte offset.
//
//   marc_convert --to U|M [-o OUT] FILE
//
// Exit status: 0 every record converted as read, 3 every record converted
// but some repaired, 1 some record not converted (or the output failed),
// 2 a usage error.
#include <cstdio>
#include <iostream>
#include <string>
#include <string_view>

#include "charset/utf8_check.h"
#include "common/component_error.h"
#include "marc/utf8_marc_file.h"
#include "marc/utf8_marc_record.h"
#include "record_tool/record_run.h"

namespace {

namespace tools = quillmend::tools;

constexpr std::string_view kUsage =
    "usage: marc_convert --to U|M [-o OUT] FILE\n"
    "Converts each record of FILE (exchange format, segmented or MARCXML) into\n"
    "UTF-8 (U) or MARC-8 (M) in exchange format, to OUT or standard output;\n"
    "says on standard error what was repaired or not converted.\n"
    "  --help  print this and exit\n"
    "Exit status: 0 all converted as read, 3 all converted but some repaired,\n"
    "1 some not converted, 2 usage error.\n";

int Usage() {
  std::cerr << kUsage;
  return tools::kUsageError;
}

}  // namespace

int main(int argc, char** argv) {
  std::string to;
  std::string input_path;
  std::string output_path;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--help") {
      std::cout << kUsage;
      return tools::kAllWritten;
    } else if (arg == "--to" && i + 1 < argc) {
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
  if (int status; !tools::OpenRecords(file, input_path, "marc_convert", status)) return status;
  std::FILE* out = output_path.empty() ? stdout : std::fopen(output_path.c_str(), "wb");
  if (out == nullptr) {
    std::cerr << "marc_convert: cannot write " << output_path << "\n";
    return tools::kNotAllWritten;
  }
  std::setvbuf(out, nullptr, _IOFBF, 1 << 16);

  quillmend::marc::Utf8MarcRecordClass record;
  record.CharacterSetOut(to);  // the declared input "U" lets each load decide its set
  tools::RecordRun run(input_path);
  const bool xml = file.FileIsMarcXml();
  std::string held_set = to;
  std::string raw;
  while (file.ReadNextRecord(raw)) {
    run.AfterRead(file);
    std::string written;
    try {
      if (const std::string why = tools::LoadRecord(record, xml, raw, false, held_set); !why.empty()) {
        run.NotWritten(file, why);
        continue;
      }
      written = record.MarcRecordOut();
    } catch (const quillmend::ComponentError& e) {
      run.NotWritten(file, e.what());
      continue;
    }
    if (written.empty()) {
      const std::string& why = record.MarcRecordOutErrorText();
      run.NotWritten(file, why.empty() ? "the record object wrote nothing" : why);
      continue;
    }
    // Leader, directory terminator, record terminator: no field left.
    if (written.size() <= 26) {
      run.NotWritten(file, "no field is left to write");
      continue;
    }
    if (to == "U") {
      if (const size_t bad = quillmend::charset::FirstInvalidUtf8(written); bad != std::string::npos) {
        run.NotWritten(file, "its UTF-8 form would not be UTF-8 at octet " + std::to_string(bad) +
                                 " of the written record");
        continue;
      }
    }
    std::fwrite(written.data(), 1, written.size(), out);
    run.Written(file, record.MarcRecordInRepairText());
  }
  bool whole = std::fflush(out) == 0 && std::ferror(out) == 0;
  if (out != stdout) whole = std::fclose(out) == 0 && whole;
  return run.Finish(file, whole);
}
