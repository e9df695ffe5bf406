// The statements of the catalogue's writers go through this interface, so
// that each runs them on its own connection and inside its own
// transaction: the loader through an OdbcRunner of its connection,
// BatchCat through its own.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace quillmend::catalogue_index {

// A value bound to a statement: a number, or text with its exact octets.
using Value = std::variant<std::int64_t, std::string_view>;
// A row a statement gives: each column as text, nullopt for NULL.
using Row = std::vector<std::optional<std::string>>;

class StatementRunner {
 public:
  virtual ~StatementRunner() = default;
  // Runs `sql` with `values` bound in order and gives the rows it selects
  // (none for a statement that selects nothing). A statement that finds no
  // row to change is no error. What the database refuses is raised as a
  // ComponentError holding its message.
  virtual std::vector<Row> Run(std::string_view sql, const std::vector<Value>& values = {}) = 0;
};

}  // namespace quillmend::catalogue_index
