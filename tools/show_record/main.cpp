// qm_show_record: prints bibliographic records of the catalogue the
// program's settings name ([ODBC] of Quillmend.INI), read through the
// library system's reader as a correction run reads them, one field a line,
// in UTF-8 (a MARC-8 record's texts translated).
//
//   qm_show_record NUMBER...
#include <iostream>
#include <string>
#include <vector>

#include "application/password_scramble.h"
#include "application/report_files.h"
#include "application/settings.h"
#include "common/component_error.h"
#include "common/context.h"
#include "common/ini.h"
#include "ilsreader/quorle_class7.h"
#include "marc/utf8_marc_record.h"

namespace {

constexpr const char* kUsage =
    "usage: qm_show_record NUMBER...\n"
    "Prints each bibliographic record NUMBER of the catalogue that the [ODBC]\n"
    "section of the program's Quillmend.INI names, read through the library\n"
    "system's reader, one field a line, in UTF-8. Exit status: 0 all shown, 1\n"
    "some not found or the catalogue not reached, 2 usage error.\n";

}  // namespace

int main(int argc, char** argv) {
  using namespace quillmend;
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (args.empty() || args[0] == "--help" || args[0] == "-h") {
    (args.empty() ? std::cerr : std::cout) << kUsage;
    return args.empty() ? 2 : 0;
  }
  Context ctx;
  const std::string file(application::kSettingsFile);
  auto setting = [&](const char* key) { return common::ReadIniValueNoDefault(ctx, file, "ODBC", key, 260); };
  ilsreader::QuorleClass7 reader(ctx);
  int status = 0;
  try {
    reader.DSN(setting("DSN"));
    reader.uID(setting("UID"));
    reader.PWD(application::DescramblePassword(setting("PWD")));
    reader.TableNamePrefix(setting("TNP"));
    for (const std::string& number : args) {
      reader.RetrieveBibRecord(number);
      if (reader.BibRecord().empty()) {
        std::cerr << "qm_show_record: no record " << number << "\n";
        status = 1;
        continue;
      }
      marc::Utf8MarcRecordClass record(ctx);
      // Held in its own set: a MARC-8 record's texts are translated as shown.
      const std::string set(marc::CharacterSetOfCensus(record.CharacterizeCharacterSet(reader.BibRecord())));
      record.CharacterSetIn(set);
      record.CharacterSetOut(set);
      record.MarcRecordIn(reader.BibRecord());
      std::cout << application::RecordUtf8Display(record);
    }
  } catch (const ComponentError& e) {
    std::cerr << "qm_show_record: " << e.what() << "\n";
    return 1;
  }
  return status;
}
