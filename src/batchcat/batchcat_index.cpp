// The index rows of a record BatchCat replaces, in the update's
// transaction: the old rows out, the mapping's rows of the new text in,
// and the counts of the headings the record left and joined.
#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "batchcat/batchcat.h"
#include "batchcat/batchcat_database.h"
#include "batchcat/batchcat_internal.h"
#include "catalogue_index/catalogue_index.h"
#include "ilsreader/quorle_class7.h"

namespace quillmend::batchcat {

std::vector<catalogue_index::Row> BatchCat::IndexRunner::Run(std::string_view sql,
                                                             const std::vector<catalogue_index::Value>& values) {
  std::vector<Value> bound;
  bound.reserve(values.size());
  for (const catalogue_index::Value& v : values) {
    if (const auto* number = std::get_if<std::int64_t>(&v)) {
      bound.emplace_back(*number);
    } else {
      bound.emplace_back(std::get<std::string_view>(v));
    }
  }
  return db_.Run(sql, bound);
}

std::vector<std::int64_t> BatchCat::HeadingsOf(std::int64_t id) {
  std::vector<std::int64_t> headings;
  for (const Row& row : db_->Run("SELECT DISTINCT HEADING_ID FROM " + prefix_ + "BIB_HEADING WHERE BIB_ID = ?", {id})) {
    if (const std::optional<std::int64_t> heading = ilsreader::RecordId(row[0].value_or(""))) headings.push_back(*heading);
  }
  std::sort(headings.begin(), headings.end());
  return headings;
}

void BatchCat::ReplaceIndexRows(std::int64_t id, std::string_view record, bool was_visible, bool visible) {
  const std::string& p = prefix_;
  const std::vector<std::int64_t> left_from = HeadingsOf(id);
  db_->Run("DELETE FROM " + p + "BIB_INDEX WHERE BIB_ID = ?", {id});
  db_->Run("DELETE FROM " + p + "BIB_HEADING WHERE BIB_ID = ?", {id});
  db_->Run("DELETE FROM " + p + "BIB_SUBDIVISION WHERE BIB_ID = ?", {id});
  db_->Run("DELETE FROM " + p + "ELINK_INDEX WHERE RECORD_ID = ? AND RECORD_TYPE = 'B'", {id});
  if (db_->Kind() == Engine::kPostgres) {
    // Writers working beside each other number new headings and
    // subdivisions one at a time: each takes the next number from the
    // tables as its own transaction sees them. Readers are not held up.
    db_->Run("LOCK TABLE " + p + "HEADING, " + p + "SUBDIVISION, " + p + "HEADING_SUBDIVISION IN SHARE ROW EXCLUSIVE MODE");
  }
  if (!indexer_) {
    index_runner_ = std::make_unique<IndexRunner>(*db_);
    indexer_ = std::make_unique<catalogue_index::CatalogueIndexer>(*index_runner_, catalogue_index::LookUp::kStatement,
                                                                  prefix_);
  }
  std::string error;
  if (!indexer_->IndexRecord(catalogue_index::RecordKind::kBibliographic, id, record, error))
    throw DatabaseRefusal{"HY000", 0, error, Cause::kRefused};
  const std::vector<std::int64_t> now_in = HeadingsOf(id);

  // Each heading counts a record once (STAFFBIBS), and once more among the
  // records not suppressed (OPACBIBS).
  const std::string count = "UPDATE " + p + "HEADING SET STAFFBIBS = COALESCE(STAFFBIBS, 0) + ?, "
                            "OPACBIBS = COALESCE(OPACBIBS, 0) + ? WHERE HEADING_ID = ?";
  std::vector<std::int64_t> all;
  std::set_union(left_from.begin(), left_from.end(), now_in.begin(), now_in.end(), std::back_inserter(all));
  for (const std::int64_t heading : all) {
    const bool before = std::binary_search(left_from.begin(), left_from.end(), heading);
    const bool after = std::binary_search(now_in.begin(), now_in.end(), heading);
    const std::int64_t staff = (after ? 1 : 0) - (before ? 1 : 0);
    const std::int64_t opac = (after && visible ? 1 : 0) - (before && was_visible ? 1 : 0);
    if (staff != 0 || opac != 0) db_->Run(count, {staff, opac, heading});
  }
}

}  // namespace quillmend::batchcat
