// Block fetching and scrolling. A set fetches in blocks once ExecuteSQL has
// given its statement a row array of two rows or more: its columns are then
// bound to the set's own buffers, and rows are served from the last block
// until it is used up. Every set has buffers of its own, so that two sets
// fetched in blocks can be walked in turn.
#include <sqlext.h>

#include <algorithm>
#include <limits>

#include "common/component_error.h"
#include "ilsreader/ilsreader_internal.h"
#include "ilsreader/quorle_dll_class6.h"

namespace quillmend::ilsreader {
namespace {

bool FitsInt16(int v) {
  return v >= std::numeric_limits<std::int16_t>::min() && v <= std::numeric_limits<std::int16_t>::max();
}

size_t CellIndex(int column, SQLULEN row) {
  return static_cast<size_t>(column - 1) * kBlockRows + static_cast<size_t>(row);
}

}  // namespace

int QuorleDllClass6::RowsPerFetch() const { return result_set_ <= 0 ? 0 : Current().rows_per_fetch; }

void QuorleDllClass6::RowsPerFetch(int v) {
  if (!FitsInt16(v)) throw ComponentError(kOverflow, kDllSource, "Overflow");
  pending_rows_per_fetch_ = v;
}

void QuorleDllClass6::SetBlockAttributes(ResultSetEntry& set, SQLHSTMT stmt) {
  if (set.rows_per_fetch > 0) {
    if (!set.block) set.block = std::make_unique<BlockBuffers>();
    BlockBuffers& b = *set.block;
    UnbindBlockColumns(set, stmt);
    // More rows than a block holds are fetched a block at a time.
    const auto rows = static_cast<SQLULEN>(std::min(set.rows_per_fetch, kBlockRows));
    SQLSetStmtAttr(stmt, SQL_ATTR_ROW_BIND_TYPE, reinterpret_cast<SQLPOINTER>(SQL_BIND_BY_COLUMN), 0);
    SQLSetStmtAttr(stmt, SQL_ATTR_ROW_ARRAY_SIZE, reinterpret_cast<SQLPOINTER>(rows), 0);
    SQLSetStmtAttr(stmt, SQL_ATTR_ROW_STATUS_PTR, b.row_status.data(), 0);
    SQLSetStmtAttr(stmt, SQL_ATTR_ROWS_FETCHED_PTR, &b.rows_fetched, 0);
    b.attributes = true;
    b.rows_fetched = 0;
    return;
  }
  // A statement that fetched in blocks goes back to single rows: unbound
  // columns, a row array of one row and no pointers into the buffers.
  if (!set.block || !set.block->attributes) return;
  UnbindBlockColumns(set, stmt);
  SQLSetStmtAttr(stmt, SQL_ATTR_ROW_ARRAY_SIZE, reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(1)), 0);
  SQLSetStmtAttr(stmt, SQL_ATTR_ROW_STATUS_PTR, nullptr, 0);
  SQLSetStmtAttr(stmt, SQL_ATTR_ROWS_FETCHED_PTR, nullptr, 0);
  set.block->attributes = false;
}

void QuorleDllClass6::UnbindBlockColumns(ResultSetEntry& set, SQLHSTMT stmt) noexcept {
  if (!set.block || !set.block->bound) return;
  SQLFreeStmt(stmt, SQL_UNBIND);
  set.block->bound = false;
}

void QuorleDllClass6::BindBlockColumns(ResultSetEntry& set, SQLHSTMT stmt) {
  BlockBuffers& b = *set.block;
  UnbindBlockColumns(set, stmt);
  if (set.column_count > kBlockColumns) {
    throw ComponentError(kErrorSubscript, kDllSource,
                         "Subscript out of range: a block holds at most " + std::to_string(kBlockColumns) +
                             " columns, the statement has " + std::to_string(set.column_count));
  }
  std::fill(b.cells.begin(), b.cells.end(), '\0');
  std::fill(b.indicators.begin(), b.indicators.end(), 0);
  for (int c = 1; c <= set.column_count; ++c) {
    SQLBindCol(stmt, static_cast<SQLUSMALLINT>(c), SQL_C_CHAR, &b.cells[CellIndex(c, 0) * kBlockCell], kBlockCell,
               &b.indicators[CellIndex(c, 0)]);
  }
  b.bound = true;
}

void QuorleDllClass6::FetchBlockRow(ResultSetEntry& set, SQLHSTMT stmt) {
  const auto n = static_cast<size_t>(std::max(set.column_count, 0));
  set.values.assign(n, std::string());
  set.lengths.assign(n, 0);
  ++retrievals_submitted_;
  BlockBuffers& b = *set.block;
  if (b.next_row < b.row_count) {
    DeliverBlockRow(set, b.next_row++);
    return;
  }
  b.rows_fetched = 0;
  b.row_count = 0;
  b.next_row = 0;
  if (!Fetched(SQLFetch(stmt), stmt)) return;
  // The count is the driver's; the buffers are never read past the rows
  // they have.
  b.row_count = std::min<SQLULEN>(b.rows_fetched, kBlockRows);
  if (b.row_count == 0) return;
  DeliverBlockRow(set, b.next_row++);
}

void QuorleDllClass6::DeliverBlockRow(ResultSetEntry& set, SQLULEN row) {
  const BlockBuffers& b = *set.block;
  if (b.row_status[static_cast<size_t>(row)] == SQL_ROW_ERROR) {
    throw ComponentError(ObjectError(1000), kDllSource,
                         "Row " + std::to_string(row + 1) + " of the fetched block could not be read");
  }
  for (int c = 1; c <= set.column_count; ++c) {
    const SQLLEN length = b.indicators[CellIndex(c, row)];
    if (length == SQL_NULL_DATA) {
      StoreColumn(set, c, std::string(), length);
      continue;
    }
    // A value the cell could not hold would come back cut: refuse it
    // rather than hand on part of it.
    if (length == SQL_NO_TOTAL || length < 0 || length > kBlockCell - 1) {
      throw ComponentError(ObjectError(1000), kDllSource,
                           "Column " + std::to_string(c) + " holds more than " + std::to_string(kBlockCell - 1) +
                               " octets, more than a block row can take; fetch this statement one row at a time");
    }
    const char* cell = &b.cells[CellIndex(c, row) * kBlockCell];
    StoreColumn(set, c, std::string(cell, static_cast<size_t>(length)), length);
  }
}

void QuorleDllClass6::GetNextRowScroll(int fetch_direction, int rows_to_scroll) {
  if (!connected_) return;
  raise_on_bad_set_ = true;
  CheckResultSet(result_set_);
  if (!FitsInt16(fetch_direction) || !FitsInt16(rows_to_scroll)) {
    throw ComponentError(kOverflow, kDllSource, "Overflow");
  }
  ResultSetEntry& set = Current();
  RealNextRowScroll(set, set.Handle(), fetch_direction, rows_to_scroll);
}

void QuorleDllClass6::RealNextRowScroll(ResultSetEntry& set, SQLHSTMT stmt, int fetch_direction,
                                        int rows_to_scroll) {
  const auto n = static_cast<size_t>(std::max(set.column_count, 0));
  set.values.assign(n, std::string());
  set.lengths.assign(n, 0);
  if (set.block && set.block->attributes) {
    // A scroll moves by single rows: the block bindings go, and the set
    // reads single rows from here on.
    UnbindBlockColumns(set, stmt);
    SQLSetStmtAttr(stmt, SQL_ATTR_ROW_ARRAY_SIZE, reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(1)), 0);
    set.block->attributes = false;
  }
  SQLRETURN rc;
  if (set.scroll_started) {
    rc = SQLFetchScroll(stmt, static_cast<SQLSMALLINT>(fetch_direction), rows_to_scroll);
  } else {
    rc = SQLFetchScroll(stmt, SQL_FETCH_FIRST, 0);
    set.scroll_started = true;
  }
  if (rc == SQL_ERROR) {
    // Reported in OdbcErrorText only: an orientation the cursor cannot
    // take reads as no row.
    GetOdbcErrorText(stmt);
    return;
  }
  if (rc != SQL_SUCCESS && rc != SQL_SUCCESS_WITH_INFO) return;
  if (set.column_data_type.size() < n + 1) set.column_data_type.resize(n + 1, 0);
  for (size_t c = 1; c <= n; ++c) ReadColumn(set, stmt, static_cast<int>(c));
}

}  // namespace quillmend::ilsreader
