// What BatchCat's own files share: the update an attempt works on, the
// master row it locks, and the runner through which the index mapping
// writes on BatchCat's connection.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "batchcat/batchcat.h"
#include "batchcat/batchcat_database.h"
#include "catalogue_index/row_batch.h"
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
  bool has_links = false;  // rows in ELINK_INDEX
};

// A value kept for later: the mapping's texts live only for its call.
using KeptValue = catalogue_index::OwnedValue;

// The rows the mapping gave one table, each split out of the multi-row
// inserts it ran.
struct BatchCat::CapturedRows {
  std::string columns;                       // "BIB_ID, HEADING_ID, ..."
  std::vector<std::vector<KeptValue>> rows;  // in the order it gave them
};

// The index mapping's statements on BatchCat's connection, inside the
// update's transaction. A refusal passes through the mapping as the
// DatabaseRefusal it is, so that the update takes it as its own.
//
// While it captures, the rows the mapping adds to the record's own index
// tables are kept back rather than written: most of them are the rows the
// record has already, and BatchCat writes only those that differ (an
// index's pages are scattered, so every row written costs pages). Look-ups
// and the heading and subdivision tables go straight through.
class BatchCat::IndexRunner : public catalogue_index::StatementRunner {
 public:
  using Captured = CapturedRows;

  IndexRunner(Database& db, std::vector<std::string> record_tables)
      : db_(db), record_tables_(std::move(record_tables)) {}
  std::vector<catalogue_index::Row> Run(std::string_view sql,
                                        const std::vector<catalogue_index::Value>& values) override;
  void Capture() {
    captured_.clear();
    capturing_ = true;
  }
  // What was kept back since Capture, by table (those of the constructor).
  std::vector<Captured> Captures() {
    capturing_ = false;
    return std::move(captured_);
  }

 private:
  Database& db_;
  // "INSERT INTO " + prefix + table + " (" for each table captured.
  std::vector<std::string> record_tables_;
  std::vector<Captured> captured_;
  bool capturing_ = false;
};

}  // namespace quillmend::batchcat
