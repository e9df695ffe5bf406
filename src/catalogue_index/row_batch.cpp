/*
 * Gathers rows as one flat run of values and writes them as multi-row INSERTs. Row r occupies
 * values_ from r * columns_ on, so both Add and Write depend on each row having exactly columns_
 * values.
 */
#include "catalogue_index/row_batch.h"

#include <algorithm>
#include <cassert>

namespace quillmend::catalogue_index {

// The column count is the number of commas plus one: "A, B, C" gives 3 and the default row "(?, ?,
// ?)".
RowBatch::RowBatch(std::string_view table, std::string_view columns, std::string_view row)
    : head_("INSERT INTO " + std::string(table) + " (" + std::string(columns) + ") VALUES "),
      columns_(static_cast<std::size_t>(std::count(columns.begin(), columns.end(), ',')) + 1),
      row_(row) {
  if (row_.empty()) {
    row_ = "(";
    for (std::size_t c = 0; c < columns_; ++c) row_ += c == 0 ? "?" : ", ?";
    row_ += ")";
  }
}

void RowBatch::Add(std::vector<OwnedValue> row) {
  assert(row.size() == columns_);
  for (OwnedValue& v : row) values_.push_back(std::move(v));
}

void RowBatch::Write(StatementRunner& runner) {
  const std::size_t rows = values_.size() / columns_;
  std::vector<Value> bound;
  // 150 rows go out as statements of 64, 64 and 22 rows.
  for (std::size_t first = 0; first < rows; first += kRowsPerStatement) {
    const std::size_t count = std::min(kRowsPerStatement, rows - first);
    std::string sql = head_;
    for (std::size_t r = 0; r < count; ++r) sql += r == 0 ? row_ : ", " + row_;
    bound.clear();
    for (std::size_t i = first * columns_; i < (first + count) * columns_; ++i) {
      if (const auto* n = std::get_if<std::int64_t>(&values_[i])) {
        bound.emplace_back(*n);
      } else {
        // The view points into values_, which therefore stays untouched until Run returns.
        bound.emplace_back(std::string_view(std::get<std::string>(values_[i])));
      }
    }
    runner.Run(sql, bound);
  }
  // Reached only when every statement succeeded; if Run throws, the batch still holds all its
  // rows.
  values_.clear();
}

}  // namespace quillmend::catalogue_index
