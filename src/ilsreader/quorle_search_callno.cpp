// Call-number types and the call-number search over the holdings masters
// and the bibliographic index.
#include "common/ascii.h"
#include "common/component_error.h"
#include "ilsreader/ilsreader_internal.h"
#include "ilsreader/quorle_class7.h"

namespace quillmend::ilsreader {
namespace {

[[noreturn]] void RefuseType() {
  throw ComponentError(kInvalidPropertyValue, kReaderSource, "Invalid value for CallNumberType property");
}

// The bibliographic index codes of the call numbers a type stands for.
std::vector<std::string> CallNumberIndexCodes(const std::string& type) {
  if (type == "0") return {"0500"};
  if (type == "1") return {"0820"};
  if (type == "2") return {"0600"};
  if (type == "3") return {"0700"};
  if (type == "*") return {"0500", "0820", "0600", "0700"};
  return {};
}

}  // namespace

void QuorleClass7::LoadCallNumberTypes() {
  CheckConnection();
  if (!database_tested_) TestDatabaseForUnicode();
  RetrievalFrame frame(Layer());
  std::vector<CallNumberTypeEntry> table;
  try {
    for (std::vector<std::string> row =
             RunRetrieval("SELECT CALL_NO_TYPE, CALL_NO_CODE FROM " + Table("CALL_NO_TYPE"), 2);
         !row[0].empty(); row = NextRetrievalRow()) {
      table.push_back({row[0][0], row[1]});
    }
  } catch (const ComponentError&) {
    // A catalogue without the table gets the usual types.
    table = {{'0', "lcc"}, {'1', "ddc"}, {'2', "nlm"}, {'3', "sudocs"}, {'8', "z"}, {'c', "cacodoc"}};
  }
  call_number_type_table_ = std::move(table);
  call_number_types_loaded_ = true;
}

void QuorleClass7::CallNumberType(std::string_view v) {
  if (v.empty()) RefuseType();
  pending_call_number_source_.clear();
  if (!call_number_types_loaded_) LoadCallNumberTypes();
  for (const CallNumberTypeEntry& e : call_number_type_table_) {
    if ((v.size() == 1 && e.type == v[0]) || (v.size() > 1 && e.code == v)) {
      call_number_type_ = std::string(1, e.type);
      return;
    }
  }
  const std::string upper = common::AsciiUpper(v);
  char type = '\0';
  switch (upper[0]) {
    case '0':
    case 'L':
      type = '0';
      break;
    case '1':
    case 'D':
      type = '1';
      break;
    case '2':
      type = '2';
      break;
    case 'N':
      type = upper.find("AGR") != std::string::npos || upper == "NAL" ? 'n' : '2';
      break;
    case '3':
    case 'S':
      type = '3';
      break;
    case '7': {
      // "7" and a source code, as 852 $2 gives it.
      pending_call_number_source_ = common::AsciiLower(v.substr(1));
      for (const CallNumberTypeEntry& e : call_number_type_table_) {
        if (e.code == pending_call_number_source_) {
          pending_call_number_source_.clear();
          call_number_type_ = std::string(1, e.type);
          return;
        }
      }
      RefuseType();
    }
    case 'C':
      if (upper.rfind("CAM", 0) == 0) {
        type = upper.find(" MA") != std::string::npos   ? 'm'
               : upper.find(" ME") != std::string::npos ? 'b'
               : upper.find(" DE") != std::string::npos ? 'g'
                                                        : 'm';
      } else {
        type = 'c';
      }
      break;
    case 'M':
      type = 'm';
      break;
    case 'U':
      type = 'u';
      break;
    case 'Y':
      type = 'y';
      break;
    case '8':
    case 'O':
      type = '8';
      break;
    case '*':
    case 'A':
      type = '*';
      break;
    default:
      RefuseType();
  }
  call_number_type_ = std::string(1, type);
}

void QuorleClass7::SearchCallNumber(std::string_view call_number_type, std::string_view call_number, int& result_set,
                                    bool is_truncated, bool native, bool trim_spaces, bool search_bib_index) {
  Layer().IsRetrieval(false);
  if (!call_number_type.empty()) CallNumberType(call_number_type);
  if (!call_number.empty()) CallNumber(call_number);
  if (!call_number_type.empty() || !call_number.empty()) {
    call_number_is_truncated_ = is_truncated;
    search_call_number_native_ = native;
    trim_spaces_from_normalized_call_number_ = trim_spaces;
  }
  const bool keep_blank = !call_number_.empty() && call_number_.back() == ' ' && !trim_spaces_from_normalized_call_number_;
  if (result_set >= 0) ResultSet(result_set);
  if (call_number_.empty()) throw ComponentError(ObjectError(1024), kReaderSource, "No CallNumber supplied");
  const std::string type = CallNumberType();
  if (type.empty()) throw ComponentError(ObjectError(1025), kReaderSource, "No CallNumberType supplied");
  TestConnectionData();
  CheckConnection();
  MyCheckVuzoderConnection();
  if (!database_tested_) TestDatabaseForUnicode();

  if (search_call_number_native_) {
    call_number_normalized_ = call_number_;
  } else {
    std::string form = my_marc_record1_->NormalizeCallNumber(call_number_, type);
    while (!form.empty() && form.back() == ' ') form.pop_back();
    if (form.empty()) throw ComponentError(ObjectError(1024), kReaderSource, "No (normalized) CallNumber supplied");
    if (keep_blank) form += ' ';
    call_number_normalized_ = std::move(form);
  }

  std::vector<ParameterValue> parameters;
  std::string sql;
  std::string compared;
  if (search_bib_index) {
    sql = "SELECT BIB_ID, INDEX_CODE, RAWTOHEX(DISPLAY_HEADING), NORMAL_HEADING FROM " + Table("BIB_INDEX");
    compared = search_call_number_native_ ? "DISPLAY_HEADING" : "NORMAL_HEADING";
  } else {
    sql = "SELECT MFHD_ID, CALL_NO_TYPE, RAWTOHEX(DISPLAY_CALL_NO), NORMALIZED_CALL_NO FROM " + Table("MFHD_MASTER");
    compared = search_call_number_native_ ? "DISPLAY_CALL_NO" : "NORMALIZED_CALL_NO";
  }
  sql += " WHERE " + compared + EqualsOrBeginsWith(call_number_normalized_, call_number_is_truncated_, parameters);
  if (search_bib_index) {
    const std::vector<std::string> codes = CallNumberIndexCodes(type);
    if (codes.empty()) {
      // The other types have no call-number index entries of their own.
      sql += " AND 1 = 0";
    } else {
      sql += " AND INDEX_CODE" + EqualsOrIn(codes.size());
      for (const std::string& c : codes) parameters.emplace_back(c);
    }
  } else if (type != "*") {
    sql += " AND CALL_NO_TYPE = ?";
    parameters.emplace_back(type);
  }
  StartSearch(result_set, 7, sql, parameters, false);
}

}  // namespace quillmend::ilsreader
