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

#include "common/component_error.h"

namespace quillmend::catalogue_index {

// A value bound to a statement: a number, or text with its exact octets.
using Value = std::variant<std::int64_t, std::string_view>;
// A row a statement gives: each column as text, nullopt for NULL.
using Row = std::vector<std::optional<std::string>>;

// The number of the ComponentError a refused statement raises (source
// "CatalogueIndex").
inline constexpr int kStatementRefused = 1120;

// What the database refused: the error's text holds the statement and the
// database's diagnostics, Reason() the diagnostics alone.
class StatementRefusal : public ComponentError {
 public:
  StatementRefusal(std::string_view sql, std::string reason)
      : ComponentError(kStatementRefused, "CatalogueIndex", std::string(sql) + "\n" + reason),
        reason_(std::move(reason)) {}
  const std::string& Reason() const noexcept { return reason_; }

 private:
  std::string reason_;
};

class StatementRunner {
 public:
  virtual ~StatementRunner() = default;
  // Runs `sql` with `values` bound in order and gives the rows it selects
  // (none for a statement that selects nothing). A statement that finds no
  // row to change is no error. What the database refuses is raised as a
  // StatementRefusal.
  virtual std::vector<Row> Run(std::string_view sql, const std::vector<Value>& values = {}) = 0;
};

}  // namespace quillmend::catalogue_index
