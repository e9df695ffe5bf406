#include "catalogue_loader/catalogue_loader.h"

#include <sql.h>
#include <sqlext.h>

#include <limits>
#include <map>

#include "common/ascii.h"
#include "common/component_error.h"
#include "ilsreader/ilsreader_internal.h"
#include "marc/utf8_marc_file.h"
#include "marc/utf8_marc_record.h"
#include "record_tool/record_run.h"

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

// The lines of a text, each taken by `take`.
template <typename Take>
void EachLine(std::string_view text, Take take) {
  for (size_t at = 0; at < text.size();) {
    size_t end = text.find('\n', at);
    if (end == std::string_view::npos) end = text.size();
    take(text.substr(at, end - at));
    at = end + 1;
  }
}

}  // namespace

size_t SegmentLength(RecordKind kind) { return kind == RecordKind::kHoldings ? 300 : 990; }

std::vector<std::string_view> SplitSegments(std::string_view record, size_t length) {
  std::vector<std::string_view> out;
  for (size_t pos = 0; pos < record.size(); pos += length) out.push_back(record.substr(pos, length));
  return out;
}

std::optional<std::int64_t> RecordIdOf(std::string_view text, std::int64_t largest, std::string& why) {
  const std::string_view digits = common::Trim(text);
  if (digits.empty()) {
    why = "is empty";
    return std::nullopt;
  }
  std::int64_t id = 0;
  for (const char ch : digits) {
    const auto c = static_cast<unsigned char>(ch);
    if (!common::IsAsciiDigit(c)) {
      why = common::QuotedOctets(text) + " is not a number";
      return std::nullopt;
    }
    // Checked before it is multiplied: no id beyond `largest` is made.
    if (id > (largest - (c - '0')) / 10) {
      why = common::QuotedOctets(digits) + " is beyond the largest id the catalogue holds (" +
            std::to_string(largest) + ")";
      return std::nullopt;
    }
    id = id * 10 + (c - '0');
  }
  if (id == 0) {
    why = common::QuotedOctets(digits) + " is no record id";
    return std::nullopt;
  }
  return id;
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

void CatalogueLoader::Rollback() noexcept {
  SQLEndTran(SQL_HANDLE_DBC, db_.DatabaseHandle(), SQL_ROLLBACK);
  SQLSetConnectAttr(db_.DatabaseHandle(), SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_ON), 0);
}

std::int64_t CatalogueLoader::LargestId() {
  if (largest_id_ == 0) {
    SQLCHAR name[64] = {};
    SQLSMALLINT length = 0;
    SQLGetInfo(db_.DatabaseHandle(), SQL_DBMS_NAME, name, sizeof name, &length);
    // Any engine but SQLite keeps the schema's INTEGER keys in 32 bits.
    const std::string_view dbms(reinterpret_cast<const char*>(name));
    largest_id_ = dbms.find("SQLite") != std::string_view::npos ? std::numeric_limits<std::int64_t>::max()
                                                                  : std::numeric_limits<std::int32_t>::max();
  }
  return largest_id_;
}

CatalogueLoader::FileLoad CatalogueLoader::LoadFile(RecordKind kind, const std::string& path,
                                                    const RecordRows& rows, CatalogueIndexer* indexer) {
  FileLoad load;
  marc::Utf8MarcFileClass file;
  file.OpenFile(path);
  if (file.EndOfFile() || file.FileIsMarcXml()) {
    load.lost = true;
    load.lines.push_back("cannot be read as a file of exchange-format records");
    return load;
  }
  // The records are stored as the file holds them: the record object only
  // tells whether one would load as it stands. It keeps every field and
  // leaves the text alone.
  marc::Utf8MarcRecordClass record;
  record.RemoveDuplicative035Fields(false);
  record.RemoveDuplicateOclcNumbers(false);
  record.DisableUtf8Decomposition(true);
  std::string held_set;
  std::map<std::int64_t, std::int32_t> record_of_id;
  const auto reader_lines = [&] {
    EachLine(file.ReadErrorText(), [&](std::string_view line) { load.lines.emplace_back(line); });
    load.lost = load.lost || file.ReadLostBytes();
  };
  const auto where = [&] {
    return "record " + std::to_string(file.RecordPlace()) + " at byte " + std::to_string(file.RecordOffset());
  };
  const auto refuse = [&](std::string_view why) {
    ++load.not_stored;
    load.lines.push_back(where() + ": not stored: " + std::string(why));
  };
  std::string_view raw;
  while (file.ReadNextRecordView(raw)) {
    ++load.read;
    reader_lines();
    if (!file.ReadErrorText().empty()) {
      refuse("the file reader had to mend it");
      continue;
    }
    try {
      LoadInItsOwnSet(record, raw, held_set);
    } catch (const ComponentError& e) {
      refuse(e.what());
      continue;
    }
    if (record.FldCount() == 0) {
      refuse(record.IsMarcErrorText().empty() ? "it has no fields" : record.IsMarcErrorText());
      continue;
    }
    if (!record.MarcRecordInRepairText().empty()) {
      refuse("it would need repair");
      EachLine(record.MarcRecordInRepairText(),
               [&](std::string_view line) { load.lines.push_back(where() + ": " + std::string(line)); });
      continue;
    }
    std::string why;
    if (!record.FldFindFirst("001")) {
      refuse("it has no 001");
      continue;
    }
    const std::optional<std::int64_t> id = RecordIdOf(record.FldText(), LargestId(), why);
    if (!id) {
      refuse("its 001 " + why);
      continue;
    }
    if (const auto earlier = record_of_id.find(*id); earlier != record_of_id.end()) {
      refuse("its 001 repeats that of record " + std::to_string(earlier->second));
      continue;
    }
    RecordRows record_rows = rows;
    if (kind == RecordKind::kHoldings && record.FldFindFirst("004")) {
      const std::optional<std::int64_t> bib = RecordIdOf(record.FldText(), LargestId(), why);
      if (!bib) {
        refuse("its 004 " + why);
        continue;
      }
      record_rows.bib_ids = {*bib};
    }
    try {
      StoreRecord(kind, *id, raw, record_rows);
      if (indexer != nullptr && !indexer->IndexRecord(kind, *id, raw, why)) {
        load.lines.push_back(where() + ": stored, but not indexed: " + why);
      }
    } catch (const ComponentError& e) {
      throw ComponentError(e.Number(), e.Source(), path + ": " + where() + ": " + e.what());
    }
    record_of_id.emplace(*id, file.RecordPlace());
    ++load.stored;
  }
  reader_lines();  // the last read tells what it could not deliver
  return load;
}

catalogue_index::StatementRunner& CatalogueLoader::Runner() {
  // A connection made anew is a new handle, whose statements are its own.
  if (!runner_ || runner_connection_ != db_.DatabaseHandle()) {
    runner_connection_ = db_.DatabaseHandle();
    runner_ = std::make_unique<catalogue_index::OdbcRunner>(runner_connection_);
  }
  return *runner_;
}

void CatalogueLoader::Execute(std::string_view sql, const std::vector<ilsreader::ParameterValue>& parameters) {
  std::vector<catalogue_index::Value> values;
  values.reserve(parameters.size());
  for (const ilsreader::ParameterValue& p : parameters) {
    if (const auto* number = std::get_if<std::int64_t>(&p)) {
      values.emplace_back(*number);
    } else {
      values.emplace_back(std::string_view(std::get<std::string>(p)));
    }
  }
  Runner().Run(sql, values);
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
                          ", SEQNUM, RECORD_SEGMENT) VALUES (?, ?, HEXTOBLOB(?))";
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
