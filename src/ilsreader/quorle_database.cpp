// The database version, read once per reader, and the once-per-connection
// set-up, which also makes sure the catalogue offers the functions the
// reader's SQL needs.
#include <cmath>

#include "common/ascii.h"
#include "common/component_error.h"
#include "ilsreader/quorle_class7.h"

namespace quillmend::ilsreader {

std::string QuorleClass7::VuzVersion() {
  MyGetVuzVersion();
  return vuz_version_;
}

int QuorleClass7::VuzMajorVersion() {
  MyGetVuzVersion();
  return vuz_major_version_;
}

void QuorleClass7::ReadVersion(std::string_view module) {
  DebugLine("About to Execute version SQL");
  // The module names are the reader's own constants, never outside text.
  const std::vector<std::string> row =
      RunRetrieval("SELECT VERSION FROM " + Table("VERSIONS") + " WHERE MODULE = '" + std::string(module) + "'", 1);
  vuz_version_ = std::string(common::Trim(row[0]));
  const size_t dot = vuz_version_.find('.');
  const std::string head = dot == std::string::npos ? vuz_version_ : vuz_version_.substr(0, dot);
  int major = static_cast<int>(std::nearbyint(common::Val(head)));
  if (major >= 96 && major <= 1999) major += 1900;
  vuz_major_version_ = major;
}

void QuorleClass7::MyGetVuzVersion() {
  DebugLine(std::string("MyGetVuzVersion entry with ") + (version_read_ ? "True" : "False"));
  if (version_read_ || !odbc_layer_) return;
  QuorleDllClass6& layer = *odbc_layer_;
  DebugLine("About to ConnectToVuzoder (again?)");
  layer.ConnectToVuzoder();
  version_read_ = true;
  const bool was_retrieval = layer.IsRetrieval();
  layer.IsRetrieval(true);
  DebugLine("About to PushResultSet");
  layer.PushResultSet();
  for (const char* module : {"DATABASE", "CAT"}) {
    try {
      layer.ResultSet(0);
      ReadVersion(module);
      if (!database_tested_) {
        DebugLine("About to TestDatabaseForUnicode");
        TestDatabaseForUnicode();
      }
      DebugLine("MyGetVuzVersion normal exit");
      break;
    } catch (const ComponentError&) {
      // Reported by the query operation that runs the set-up itself.
      DebugLine("MyGetVuzVersion error exit #2");
    }
  }
  DebugLine("About to PopResultSet");
  try {
    layer.PopResultSet();
  } catch (const ComponentError&) {
    // The saved set no longer exists: stay where we are.
  }
  layer.IsRetrieval(was_retrieval);
}

void QuorleClass7::TestDatabaseForUnicode() {
  if (database_tested_ || test_in_progress_) return;
  test_in_progress_ = true;
  bool pushed = false;
  try {
    TestConnectionData();
    CheckConnection();
    QuorleDllClass6& layer = Layer();
    layer.PushResultSet();
    pushed = true;
    MyCheckVuzoderConnection();
    layer.IsRetrieval(true);
    layer.ResultSet(0);
    // A failed extension load does not fail the connect: check here that
    // the functions every record read needs are present.
    std::vector<std::string> row;
    try {
      row = RunRetrieval("SELECT RAWTOHEX(HEXTORAW('41')), CHR(65)", 2);
    } catch (const ComponentError& e) {
      if (!layer.Connected()) throw;  // no connection: that is the news
      throw ComponentError(ObjectError(kErrorFunctionsMissing), kReaderSource,
                           std::string("The catalogue database lacks RAWTOHEX, HEXTORAW or CHR: ") + e.what());
    }
    if (row[0] != "41" || row[1] != "A") {
      throw ComponentError(ObjectError(kErrorFunctionsMissing), kReaderSource,
                           "The catalogue database's RAWTOHEX, HEXTORAW or CHR give wrong results");
    }
    std::string leader(24, ' ');
    const struct {
      const char* master;
      const char* data;
      const char* key;
    } kinds[] = {{"MFHD_MASTER", "MFHD_DATA", "MFHD_ID"},
                 {"AUTH_MASTER", "AUTH_DATA", "AUTH_ID"},
                 {"BIB_MASTER", "BIB_DATA", "BIB_ID"}};
    for (const auto& k : kinds) {
      const std::string number = RunRetrieval("SELECT " + std::string(k.key) + " FROM " + Table(k.master), 1)[0];
      if (number.empty()) continue;
      DebugLine("Row: >" + number + "<");
      const std::optional<std::int64_t> id = RecordId(number);
      if (!id) continue;
      leader = RunRetrieval("SELECT RAWTOHEX(RECORD_SEGMENT), SEQNUM FROM " + Table(k.data) + " WHERE " + k.key +
                                " = ? ORDER BY SEQNUM",
                            2, {*id})[0]
                   .substr(0, 48);
      break;
    }
    DebugLine("String: >" + leader.substr(0, 24) + "<");
    DebugLine("Forcing MyMarcRecord1.CharacterSetIn");
    my_marc_record1_->CharacterSetIn(VuzCharacterSet());
    DebugLine("Forcing MyMarcRecord1.CharacterSetOut");
    my_marc_record1_->CharacterSetOut(VuzCharacterSet());
    DebugLine("Forcing MyMarcRecord1.NormalizationScheme");
    my_marc_record1_->NormalizationScheme("V");
    database_tested_ = true;
    DebugLine("About to QuorleDll.PopResultSet");
    layer.PopResultSet();
    layer.IsRetrieval(false);
    test_in_progress_ = false;
  } catch (...) {
    test_in_progress_ = false;
    if (odbc_layer_) {
      if (pushed) {
        try {
          odbc_layer_->PopResultSet();
        } catch (const ComponentError&) {
          // The error being raised is the one to report.
        }
      }
      odbc_layer_->IsRetrieval(false);
    }
    throw;
  }
}

}  // namespace quillmend::ilsreader
