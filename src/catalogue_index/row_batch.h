// Rows of one table gathered for multi-row INSERTs: each round trip to the
// database costs more than the rows it carries, so a writer adds a record's
// rows here and writes them with one statement per table.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "catalogue_index/statement_runner.h"

namespace quillmend::catalogue_index {

// A value a batch keeps until it is written.
using OwnedValue = std::variant<std::int64_t, std::string>;

class RowBatch {
 public:
  // Rows of `table`'s `columns` (names joined by ", "); `row` is what a
  // row's values are written as ("(?, ?, HEXTOBLOB(?))"), by default a
  // "?" for each column.
  RowBatch(std::string_view table, std::string_view columns, std::string_view row = "");

  // Adds a row; Requires: one value per column.
  void Add(std::vector<OwnedValue> row);
  bool empty() const { return values_.empty(); }
  // Writes the rows (statements of at most kRowsPerStatement rows, so that
  // the statements' texts, each prepared once, stay few) and forgets them.
  void Write(StatementRunner& runner);
  // Forgets the rows unwritten.
  void Clear() noexcept { values_.clear(); }

  static constexpr std::size_t kRowsPerStatement = 64;

 private:
  std::string head_;  // "INSERT INTO T (A, B) VALUES "
  std::size_t columns_;
  std::string row_;  // "(?, ?)"
  std::vector<OwnedValue> values_;
};

}  // namespace quillmend::catalogue_index
