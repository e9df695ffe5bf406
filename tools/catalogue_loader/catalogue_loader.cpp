/*
 * Writes catalogue records straight into the database tables over ODBC, and answers the questions
 * about stored ids that a load asks. StoreRecord cuts a record into segments, hands them to
 * StoreSegments, then adds the master, link and history rows through Execute. Statements go
 * through Runner, which ties one statement runner to the current connection handle, while the
 * transaction methods act on that handle directly. LargestId must have run before sqlite_ means
 * anything, so AnalyzeTables calls it first.
 */
#include "catalogue_loader/catalogue_loader.h"

#include <sql.h>
#include <sqlext.h>

#include <limits>

#include "catalogue_index/row_batch.h"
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

// The names are joined into the SQL text, since a table or column name cannot be a bound
// parameter; ids are bound instead. Holdings leave the switch for the last return, so every path
// returns a set of names.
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

}  // namespace

size_t SegmentLength(RecordKind kind) { return kind == RecordKind::kHoldings ? 300 : 990; }

// The pieces are views into `record`, whose octets must outlive them. `length` must not be 0, or
// the loop would never advance. With 2000 octets and a length of 990 the pieces hold 990, 990 and
// 20.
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
  // With `largest` 2147483647 and 214748364 read so far, a next digit 7 is compared with
  // (2147483647 - 7) / 10 = 214748364 and passes; an 8 gives the bound 214748363 and is refused.
  std::int64_t id = 0;
  for (const char ch : digits) {
    // Plain char may be signed, and an octet from 0x80 up would then be negative.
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
  // Reached by "0" and "000" alike. Leading zeros add nothing to the value, so "0012" and "12"
  // give the same id 12.
  if (id == 0) {
    why = common::QuotedOctets(digits) + " is no record id";
    return std::nullopt;
  }
  return id;
}

CatalogueLoader::CatalogueLoader(ilsreader::QuorleDllClass6& db) : db_(db) {}

void CatalogueLoader::BeginTransaction() {
  in_transaction_ = true;
  SQLSetConnectAttr(db_.DatabaseHandle(), SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_OFF), 0);
}

void CatalogueLoader::Commit() {
  in_transaction_ = false;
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
  in_transaction_ = false;
  // The rollback has to come before autocommit is turned on again, because ODBC commits a
  // transaction still open at that switch.
  SQLEndTran(SQL_HANDLE_DBC, db_.DatabaseHandle(), SQL_ROLLBACK);
  SQLSetConnectAttr(db_.DatabaseHandle(), SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_ON), 0);
}

std::int64_t CatalogueLoader::HighestStoredId(RecordKind kind) {
  const KindTables t = TablesOf(kind);
  const std::vector<catalogue_index::Row> rows = Runner().Run(
      std::string("SELECT MAX(") + t.key + ") FROM " + t.master + " WHERE " + t.key + " <= ?", {LargestId()});
  // MAX over no matching rows still returns one row, holding NULL, so an empty table is caught by
  // the last of these tests.
  if (rows.empty() || rows[0].empty() || !rows[0][0]) return 0;
  std::string why;
  return RecordIdOf(*rows[0][0], LargestId(), why).value_or(0);
}

std::int64_t CatalogueLoader::StoredAboveLargest(RecordKind kind) {
  const KindTables t = TablesOf(kind);
  const std::vector<catalogue_index::Row> rows = Runner().Run(
      std::string("SELECT COUNT(*) FROM ") + t.master + " WHERE " + t.key + " > ?", {LargestId()});
  std::string why;
  // RecordIdOf takes 0 for no id and returns nothing, which value_or turns back into the count 0.
  return rows.empty() || rows[0].empty() || !rows[0][0] ? 0
                                                         : RecordIdOf(*rows[0][0], LargestId(), why).value_or(0);
}

bool CatalogueLoader::Holds(RecordKind kind, std::int64_t id) {
  const KindTables t = TablesOf(kind);
  return !Runner().Run(std::string("SELECT ") + t.key + " FROM " + t.master + " WHERE " + t.key + " = ?", {id}).empty();
}

// The database is asked at the first call only; later calls return the kept value, and sqlite_
// keeps what that call found.
std::int64_t CatalogueLoader::LargestId() {
  if (largest_id_ == 0) {
    // Zeroed so that the name reads as empty, and sqlite_ stays false, if the driver fills in
    // nothing.
    SQLCHAR name[64] = {};
    SQLSMALLINT length = 0;
    SQLGetInfo(db_.DatabaseHandle(), SQL_DBMS_NAME, name, sizeof name, &length);
    const std::string_view dbms(reinterpret_cast<const char*>(name));
    sqlite_ = dbms.find("SQLite") != std::string_view::npos;
    // SQLite's keys would hold 64 bits, but the reader, BatchCat and the
    // run take none beyond 32.
    largest_id_ = std::numeric_limits<std::int32_t>::max();
  }
  return largest_id_;
}

void CatalogueLoader::AnalyzeTables() {
  // Called for its side effect of setting sqlite_; the value returned is not needed.
  LargestId();
  if (sqlite_) return;
  for (const char* table : {"BIB_DATA", "BIB_MASTER", "BIB_HISTORY", "AUTH_DATA", "AUTH_MASTER", "AUTH_HISTORY",
                            "MFHD_DATA", "MFHD_MASTER", "MFHD_HISTORY", "BIB_MFHD", "BIB_INDEX", "AUTH_INDEX",
                            "HEADING", "BIB_HEADING", "AUTH_HEADING", "SUBDIVISION", "BIB_SUBDIVISION",
                            "AUTH_SUBDIVISION", "HEADING_SUBDIVISION", "ELINK_INDEX"}) {
    Runner().Run(std::string("ANALYZE ") + table);
  }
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
      // A parameter that is not a number must be a string, or std::get throws. The view points
      // into `parameters`, which outlives the Run below.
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
    // Only a "--" in the first two columns drops the line here; an indented one stays in the
    // statement text.
    if (line.substr(0, 2) == "--") continue;
    statement.append(line);
    // The line break is kept so that a "--" further along a line comments out the rest of that
    // line and not the lines joined after it.
    statement.push_back('\n');
    const std::string_view trimmed = common::Trim(line);
    // Only a semicolon that ends a line closes a statement: "a; b;" on one line is run as a single
    // text.
    if (!trimmed.empty() && trimmed.back() == ';') {
      statement.erase(statement.rfind(';'));
      Execute(statement);
      statement.clear();
    }
  }
  // A last statement without its semicolon is still run, while leftover blank lines are not.
  if (!common::Trim(statement).empty() && statement.find_first_not_of(" \n") != std::string::npos) {
    Execute(statement);
  }
}

void CatalogueLoader::StoreSegments(RecordKind kind, std::int64_t id, const std::vector<std::string>& segments,
                                    std::int64_t first_seqnum) {
  const KindTables t = TablesOf(kind);
  catalogue_index::RowBatch rows(t.data, std::string(t.key) + ", SEQNUM, RECORD_SEGMENT", "(?, ?, HEXTOBLOB(?))");
  std::int64_t seqnum = first_seqnum;
  // String2Hex here and HEXTOBLOB in the values clause belong together: change one and the other
  // must follow.
  for (const std::string& segment : segments) rows.Add({id, seqnum++, ilsreader::String2Hex(segment)});
  rows.Write(Runner());
}

void CatalogueLoader::StoreRecord(RecordKind kind, std::int64_t id, std::string_view record, const RecordRows& rows) {
  // An empty record would split into no segments and leave a master row with no data behind it.
  if (record.empty()) throw ComponentError(380, "Loader", "Empty record for id " + std::to_string(id));
  std::vector<std::string> segments;
  for (const std::string_view s : SplitSegments(record, SegmentLength(kind))) segments.emplace_back(s);
  // No transaction is begun here, so a caller that wants all of a record's rows or none must hold
  // one around the call.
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
