#include "catalogue_loader/catalogue_loader.h"

#include <sql.h>
#include <sqlext.h>

#include "common/ascii.h"
#include "common/component_error.h"
#include "ilsreader/ilsreader_internal.h"

namespace quillmend::tools {
namespace {

struct KindTables {
  const char* data;
  const char* key;
  const char* master;
  const char* history;
};

KindTables TablesOf(RecordKind kind) {
  switch (kind) {
    case RecordKind::kBibliographic:
      return {"BIB_DATA", "BIB_ID", "BIB_MASTER", "BIB_HISTORY"};
    case RecordKind::kAuthority:
      return {"AUTH_DATA", "AUTH_ID", "AUTH_MASTER", "AUTH_HISTORY"};
    case RecordKind::kHoldings:
      break;
  }
  return {"MFHD_DATA", "MFHD_ID", "MFHD_MASTER", "MFHD_HISTORY"};
}

// A run of decimal digits of exactly `text.size()` characters; -1 otherwise.
std::int64_t Digits(std::string_view text) {
  if (text.empty()) return -1;
  std::int64_t n = 0;
  for (const char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    if (c < '0' || c > '9') return -1;
    n = n * 10 + (c - '0');
  }
  return n;
}

}  // namespace

size_t SegmentLength(RecordKind kind) { return kind == RecordKind::kHoldings ? 300 : 990; }

std::vector<std::string_view> SplitSegments(std::string_view record, size_t length) {
  std::vector<std::string_view> out;
  for (size_t pos = 0; pos < record.size(); pos += length) out.push_back(record.substr(pos, length));
  return out;
}

std::vector<std::string_view> SplitExchangeFile(std::string_view file, std::string& error) {
  std::vector<std::string_view> out;
  size_t pos = 0;
  // Line ends between records are tolerated.
  while (pos < file.size()) {
    if (file[pos] == '\n' || file[pos] == '\r') {
      ++pos;
      continue;
    }
    const std::int64_t length = file.size() - pos >= 5 ? Digits(file.substr(pos, 5)) : -1;
    if (length < 24 || static_cast<size_t>(length) > file.size() - pos) {
      error = "record " + std::to_string(out.size() + 1) + " at octet " + std::to_string(pos) +
              ": record length missing, too small or past the end of the file";
      return out;
    }
    out.push_back(file.substr(pos, static_cast<size_t>(length)));
    pos += static_cast<size_t>(length);
  }
  return out;
}

std::string ControlFieldDigits(std::string_view record, std::string_view tag) {
  if (record.size() < 24) return "";
  const std::int64_t base = Digits(record.substr(12, 5));
  if (base < 24 || static_cast<size_t>(base) > record.size()) return "";
  for (size_t entry = 24; entry + 12 <= static_cast<size_t>(base) && record[entry] != '\x1e'; entry += 12) {
    if (record.substr(entry, 3) != tag) continue;
    const std::int64_t length = Digits(record.substr(entry + 3, 4));
    const std::int64_t start = Digits(record.substr(entry + 7, 5));
    if (length < 0 || start < 0) return "";
    const size_t from = static_cast<size_t>(base) + static_cast<size_t>(start);
    if (from > record.size() || static_cast<size_t>(length) > record.size() - from) return "";
    std::string value(record.substr(from, static_cast<size_t>(length)));
    while (!value.empty() && (value.back() == '\x1e' || value.back() == ' ')) value.pop_back();
    size_t b = 0;
    while (b < value.size() && value[b] == ' ') ++b;
    value.erase(0, b);
    return Digits(value) >= 0 ? value : "";
  }
  return "";
}

CatalogueLoader::CatalogueLoader(ilsreader::QuorleDllClass6& db) : db_(db) {}

void CatalogueLoader::BeginTransaction() {
  SQLSetConnectAttr(db_.DatabaseHandle(), SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_OFF), 0);
}

void CatalogueLoader::Commit() {
  const SQLRETURN rc = SQLEndTran(SQL_HANDLE_DBC, db_.DatabaseHandle(), SQL_COMMIT);
  SQLSetConnectAttr(db_.DatabaseHandle(), SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_ON), 0);
  if (!SQL_SUCCEEDED(rc)) {
    std::string text;
    for (const ilsreader::Diagnostic& d : ilsreader::ReadDiagnostics(SQL_HANDLE_DBC, db_.DatabaseHandle())) {
      text += d.message + "\n";
    }
    throw ComponentError(ilsreader::ObjectError(1000), "Loader", "Commit failed: " + text);
  }
}

void CatalogueLoader::Execute(std::string_view sql, const std::vector<ilsreader::ParameterValue>& parameters) {
  for (size_t i = 0; i < parameters.size(); ++i) {
    const bool is_text = std::holds_alternative<std::string>(parameters[i]);
    db_.BindParameter(static_cast<int>(i + 1), SQL_PARAM_INPUT, is_text ? SQL_VARCHAR : SQL_INTEGER, parameters[i]);
  }
  db_.SQLString(sql);
  db_.ExecuteSQL(set_);
  set_ = db_.ResultSet();
}

void CatalogueLoader::RunScript(std::string_view script) {
  std::string statement;
  size_t pos = 0;
  while (pos < script.size()) {
    size_t end = script.find('\n', pos);
    if (end == std::string_view::npos) end = script.size();
    std::string_view line = script.substr(pos, end - pos);
    pos = end + 1;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.substr(0, 2) == "--") continue;
    statement.append(line);
    statement.push_back('\n');
    const std::string_view trimmed = common::Trim(line);
    if (!trimmed.empty() && trimmed.back() == ';') {
      statement.erase(statement.rfind(';'));
      Execute(statement);
      statement.clear();
    }
  }
  if (!common::Trim(statement).empty() && statement.find_first_not_of(" \n") != std::string::npos) {
    Execute(statement);
  }
}

void CatalogueLoader::StoreSegments(RecordKind kind, std::int64_t id, const std::vector<std::string>& segments,
                                    std::int64_t first_seqnum) {
  const KindTables t = TablesOf(kind);
  const std::string sql = std::string("INSERT INTO ") + t.data + " (" + t.key +
                          ", SEQNUM, RECORD_SEGMENT) VALUES (?, ?, HEXTORAW(?))";
  std::int64_t seqnum = first_seqnum;
  for (const std::string& segment : segments) {
    Execute(sql, {id, seqnum++, ilsreader::String2Hex(segment)});
  }
}

void CatalogueLoader::StoreRecord(RecordKind kind, std::int64_t id, std::string_view record, const RecordRows& rows) {
  if (record.empty()) throw ComponentError(380, "Loader", "Empty record for id " + std::to_string(id));
  std::vector<std::string> segments;
  for (const std::string_view s : SplitSegments(record, SegmentLength(kind))) segments.emplace_back(s);
  StoreSegments(kind, id, segments);
  const KindTables t = TablesOf(kind);
  switch (kind) {
    case RecordKind::kBibliographic:
      Execute("INSERT INTO BIB_MASTER (BIB_ID, LIBRARY_ID, SUPPRESS_IN_OPAC, CREATE_DATE) VALUES (?, ?, ?, ?)",
              {id, rows.library_id, rows.suppress_in_opac, rows.create_date});
      break;
    case RecordKind::kAuthority:
      Execute("INSERT INTO AUTH_MASTER (AUTH_ID, CREATE_DATE) VALUES (?, ?)", {id, rows.create_date});
      break;
    case RecordKind::kHoldings:
      Execute(
          "INSERT INTO MFHD_MASTER (MFHD_ID, LOCATION_ID, SUPPRESS_IN_OPAC, CREATE_DATE) VALUES (?, ?, ?, ?)",
          {id, rows.location_id, rows.suppress_in_opac, rows.create_date});
      for (const std::int64_t bib : rows.bib_ids) {
        Execute("INSERT INTO BIB_MFHD (BIB_ID, MFHD_ID) VALUES (?, ?)", {bib, id});
      }
      break;
  }
  Execute(std::string("INSERT INTO ") + t.history + " (" + t.key +
              ", ACTION_DATE, OPERATOR_ID, ACTION_TYPE_ID) VALUES (?, ?, ?, 1)",
          {id, rows.create_date, rows.create_operator});
}

}  // namespace quillmend::tools
