// What BatchCat's own files share: the update an attempt works on, the
// master row it locks, and the runner through which the index mapping
// writes on BatchCat's connection.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "batchcat/batchcat.h"
#include "batchcat/batchcat_database.h"
#include "catalogue_index/statement_runner.h"

namespace quillmend::batchcat {

// Octets of a record segment, as the library system cuts them.
inline constexpr std::size_t kSegmentLength = 990;
inline constexpr double kOneSecond = 1.0 / 86400.0;

// The present local moment as a date value, to the second.
double NowValue();

struct BatchCat::Update {
  std::int64_t id = 0;
  std::string_view record;  // the new text; a restore reads it from the kept segments
  double date_last_modified = 0;
  std::int32_t owning_library = 0;
  std::int32_t cataloging_location = 0;
  bool suppressed = false;
  // A restore: the date of the update whose kept text comes back ("" for
  // an update).
  std::string_view restore_of;
};

struct BatchCat::Master {
  std::int64_t library = 0;
  bool visible = false;  // SUPPRESS_IN_OPAC "N": counted in OPACBIBS
};

// The index mapping's statements on BatchCat's connection, inside the
// update's transaction. A refusal passes through the mapping as the
// DatabaseRefusal it is, so that the update takes it as its own.
class BatchCat::IndexRunner : public catalogue_index::StatementRunner {
 public:
  explicit IndexRunner(Database& db) : db_(db) {}
  std::vector<catalogue_index::Row> Run(std::string_view sql,
                                        const std::vector<catalogue_index::Value>& values) override;

 private:
  Database& db_;
};

}  // namespace quillmend::batchcat
