// Fetching rows, column values, lengths, labels and column types.
#include <sqlext.h>

#include <algorithm>

#include "common/component_error.h"
#include "ilsreader/ilsreader_internal.h"
#include "ilsreader/quorle_dll_class6.h"

namespace quillmend::ilsreader {
namespace {

constexpr SQLLEN kChunk = 2048;

// The width of a fixed-size C type, or 0 for character and binary data,
// which may need several reads.
SQLLEN FixedWidth(int c_type) {
  switch (c_type) {
    case SQL_C_CHAR:
    case SQL_C_BINARY:
      return 0;
    case SQL_C_SHORT:
    case SQL_C_SSHORT:
    case SQL_C_USHORT:
      return 2;
    case SQL_C_LONG:
    case SQL_C_SLONG:
    case SQL_C_ULONG:
    case SQL_C_FLOAT:
      return 4;
    case SQL_C_TINYINT:
    case SQL_C_STINYINT:
    case SQL_C_UTINYINT:
    case SQL_C_BIT:
      return 1;
    default:
      return 16;  // doubles, 64-bit integers, dates: all fit in 16 bytes
  }
}

}  // namespace

void QuorleDllClass6::RealNextRow(SQLHSTMT stmt) { FetchRowInto(Current(), stmt); }

void QuorleDllClass6::FetchRowInto(ResultSetEntry& set, SQLHSTMT stmt) {
  if (set.block && set.block->bound) {
    FetchBlockRow(set, stmt);
    return;
  }
  const auto n = static_cast<size_t>(std::max(set.column_count, 0));
  set.values.assign(n, std::string());
  set.lengths.assign(n, 0);
  ++retrievals_submitted_;
  if (!Fetched(SQLFetch(stmt), stmt)) return;
  if (set.column_data_type.size() < n + 1) set.column_data_type.resize(n + 1, 0);
  for (size_t c = 1; c <= n; ++c) ReadColumn(set, stmt, static_cast<int>(c));
}

bool QuorleDllClass6::Fetched(SQLRETURN rc, SQLHSTMT stmt) {
  if (rc == SQL_SUCCESS || rc == SQL_SUCCESS_WITH_INFO) return true;
  if (rc == SQL_NO_DATA) return false;
  GetOdbcErrorText(stmt);
  // A statement without a cursor (an update, a call with output
  // parameters) has no rows: that is the end, not a failure.
  if (rc == SQL_ERROR && LastErrorIsInvalidCursorState()) return false;
  throw ComponentError(ObjectError(1000), kDllSource, odbc_error_text_);
}

void QuorleDllClass6::ReadColumn(ResultSetEntry& set, SQLHSTMT stmt, int column) {
  const int declared = set.column_data_type[static_cast<size_t>(column)];
  const int c_type = declared != 0 ? declared : SQL_C_CHAR;
  const SQLLEN fixed = FixedWidth(c_type);
  // Character data carries a terminating zero byte in each piece.
  const SQLLEN room = c_type == SQL_C_CHAR ? kChunk - 1 : kChunk;
  std::string value;
  SQLLEN reported = 0;
  bool first = true;
  char buffer[kChunk];
  for (;;) {
    SQLLEN indicator = 0;
    const SQLRETURN rc = SQLGetData(stmt, static_cast<SQLUSMALLINT>(column), static_cast<SQLSMALLINT>(c_type),
                                    buffer, kChunk, &indicator);
    if (rc == SQL_NO_DATA) break;  // nothing (more) to read
    if (rc != SQL_SUCCESS && rc != SQL_SUCCESS_WITH_INFO) {
      GetOdbcErrorText(stmt);
      throw ComponentError(ObjectError(1000), kDllSource, odbc_error_text_);
    }
    if (first) reported = indicator;
    first = false;
    if (indicator == SQL_NULL_DATA) {
      reported = SQL_NULL_DATA;
      break;
    }
    if (fixed > 0) {
      value.assign(buffer, static_cast<size_t>(std::min(fixed, kChunk)));
      reported = fixed;
      break;
    }
    // A long value comes in pieces: the driver says so with 01004 and a
    // length above the room (or no total at all). Read on until the end.
    const bool more = rc == SQL_SUCCESS_WITH_INFO && (indicator == SQL_NO_TOTAL || indicator > room);
    const SQLLEN got = more ? room : std::min(indicator, room);
    value.append(buffer, static_cast<size_t>(std::max<SQLLEN>(got, 0)));
    if (!more) break;
  }
  if (reported == SQL_NO_TOTAL) reported = static_cast<SQLLEN>(value.size());
  StoreColumn(set, column, std::move(value), reported);
}

void QuorleDllClass6::StoreColumn(ResultSetEntry& set, int column, std::string value, SQLLEN length) {
  const auto idx = static_cast<size_t>(column - 1);
  set.lengths[idx] = length;
  if (column == 2 && set.search_type == kSearchTypeBibHeading) {
    value = value.substr(0, 3);
  } else if (column == 2 && set.search_type == kSearchTypeStandardNumber) {
    value = value.substr(0, 4);
    // Index codes beginning with "A" are the older form of the tag: "A10X"
    // stands for 010.
    if (!value.empty() && value[0] == 'A') value = "0" + value.substr(1, 2);
  }
  set.values[idx] = std::move(value);
}

void QuorleDllClass6::GetNextRow(int set) {
  if (!connected_) return;
  const int chosen = set < 1 ? result_set_ : set;
  raise_on_bad_set_ = true;
  CheckResultSet(chosen);
  ResultSetEntry& entry = *sets_[static_cast<size_t>(chosen)];
  FetchRowInto(entry, entry.Handle());
}

std::string QuorleDllClass6::CurrentRow(int column_or_set, int column) {
  int col = column_or_set;
  if (column > 0) {
    ResultSet(column_or_set);
    col = column;
  }
  if (result_set_ < lowest_set_ || result_set_ > SetCount()) {
    throw ComponentError(ObjectError(1049), kDllSource,
                         "Invalid value (" + std::to_string(result_set_) + ") for ResultSet property in CurrentRow");
  }
  const ResultSetEntry& set = Current();
  if (col < 1 || col > set.column_count) {
    throw ComponentError(ObjectError(1050), kDllSource,
                         "Invalid value (" + std::to_string(col) + ") for column number in CurrentRow");
  }
  const auto idx = static_cast<size_t>(col - 1);
  if (idx >= set.values.size()) return std::string();
  const std::string& value = set.values[idx];
  if (set.search_type == kSearchTypeHeading) {
    if (col == 4) return Hex2String(value);
    if (col == 7) return value.empty() ? "N" : "Y";
  }
  return value;
}

int QuorleDllClass6::CurrentRowLength(int column_or_set, int column) {
  int col = column_or_set;
  if (column > 0) {
    ResultSet(column_or_set);
    col = column;
  }
  if (result_set_ < lowest_set_ || result_set_ > SetCount()) {
    throw ComponentError(ObjectError(1049), kDllSource,
                         "Invalid value (" + std::to_string(result_set_) + ") for ResultSet property in CurrentRow");
  }
  const ResultSetEntry& set = Current();
  if (col < 1 || col > set.column_count) {
    throw ComponentError(ObjectError(1050), kDllSource,
                         "Invalid value (" + std::to_string(col) + ") for column number in CurrentRow");
  }
  const auto idx = static_cast<size_t>(col - 1);
  if (idx >= set.lengths.size()) return 0;
  const SQLLEN length = set.lengths[idx];
  if (length > 32767) throw ComponentError(kOverflow, kDllSource, "Overflow");
  return static_cast<int>(length);
}

int QuorleDllClass6::ChooseSet(int set) {
  const int chosen = set < 1 ? result_set_ : set;
  raise_on_bad_set_ = true;
  CheckResultSet(chosen);
  return chosen;
}

int QuorleDllClass6::ColumnCount(int set) { return sets_[static_cast<size_t>(ChooseSet(set))]->column_count; }

int QuorleDllClass6::ResultSetColumns() const { return Current().column_count; }

void QuorleDllClass6::ResultSetColumns(int v) { Current().column_count = v; }

std::string QuorleDllClass6::ColumnHeaders(int set) {
  ResultSetEntry& entry = *sets_[static_cast<size_t>(ChooseSet(set))];
  if (entry.column_headers.empty()) BuildHeaders(entry);
  return entry.column_headers;
}

void QuorleDllClass6::DisplayResultHeaders() { BuildHeaders(Current()); }

void QuorleDllClass6::BuildHeaders(ResultSetEntry& set) {
  set.column_headers.clear();
  for (int c = 1; c <= set.column_count; ++c) {
    std::vector<char> label(256);
    SQLSMALLINT length = 0;
    SQLRETURN rc = SQLColAttribute(set.Handle(), static_cast<SQLUSMALLINT>(c), SQL_DESC_LABEL, label.data(),
                                   static_cast<SQLSMALLINT>(label.size()), &length, nullptr);
    if (SQL_SUCCEEDED(rc) && length >= static_cast<SQLSMALLINT>(label.size())) {
      label.assign(static_cast<size_t>(length) + 1, 0);
      rc = SQLColAttribute(set.Handle(), static_cast<SQLUSMALLINT>(c), SQL_DESC_LABEL, label.data(),
                           static_cast<SQLSMALLINT>(label.size()), &length, nullptr);
    }
    if (!SQL_SUCCEEDED(rc)) length = 0;
    if (!set.column_headers.empty()) set.column_headers += '\n';
    set.column_headers.append(label.data(), std::min(static_cast<size_t>(std::max<SQLSMALLINT>(length, 0)),
                                                     label.size() - 1));
  }
}

void QuorleDllClass6::ResultSetColumnDataType(int column, int value) {
  if (column < 0) return;
  ResultSetEntry& set = Current();
  if (set.column_data_type.size() < static_cast<size_t>(column) + 1) {
    set.column_data_type.resize(static_cast<size_t>(column) + 1, 0);
  }
  set.column_data_type[static_cast<size_t>(column)] = value;
}

}  // namespace quillmend::ilsreader
