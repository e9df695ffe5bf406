// The index rows of a record BatchCat replaces, in the update's
// transaction: the rows the mapping gives the new text replace the
// record's present rows where they differ, and the headings the record
// left and joined count it no longer or now.
#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "batchcat/batchcat.h"
#include "batchcat/batchcat_database.h"
#include "batchcat/batchcat_internal.h"
#include "catalogue_index/catalogue_index.h"
#include "catalogue_index/row_batch.h"
#include "ilsreader/quorle_class7.h"

namespace quillmend::batchcat {
namespace {

// The tables that hold a bibliographic record's own index rows, each with
// the column naming the record first; ELINK_INDEX also names its kind.
struct RecordTable {
  const char* name;
  const char* only;  // a condition that keeps the rows to the record's kind
};
constexpr RecordTable kRecordTables[] = {
    {"BIB_INDEX", ""},
    {"BIB_HEADING", ""},
    {"BIB_SUBDIVISION", ""},
    {"ELINK_INDEX", " AND RECORD_TYPE = 'B'"},
};

// Where BIB_HEADING, BIB_SUBDIVISION and ELINK_INDEX stand among them,
// and BIB_HEADING's columns as the mapping writes them.
constexpr std::size_t kBibHeadingTable = 1;
constexpr std::size_t kBibSubdivisionTable = 2;
constexpr std::size_t kLinkTable = 3;
constexpr const char* kBibHeadingColumns = "BIB_ID, HEADING_ID, DISPLAY_HEADING";

using Kept = KeptValue;

std::string TextOf(const Kept& v) {
  if (const auto* number = std::get_if<std::int64_t>(&v)) return std::to_string(*number);
  return std::get<std::string>(v);
}

// A row's values as one text, to count rows alike.
void AppendKey(std::string& key, std::string_view text) {
  key += text;
  key += '\0';
}

// The columns an insert names: "INSERT INTO T (A, B) VALUES ..." gives "A, B".
std::string ColumnsOf(std::string_view insert) {
  const std::size_t open = insert.find('(');
  const std::size_t close = insert.find(')', open);
  return open == std::string::npos || close == std::string::npos ? std::string()
                                                                 : std::string(insert.substr(open + 1, close - open - 1));
}

std::vector<std::string> Split(const std::string& columns) {
  std::vector<std::string> out;
  for (std::size_t at = 0; at <= columns.size();) {
    std::size_t comma = columns.find(',', at);
    if (comma == std::string::npos) comma = columns.size();
    std::string name = columns.substr(at, comma - at);
    name.erase(0, name.find_first_not_of(' '));
    name.erase(name.find_last_not_of(' ') + 1);
    out.push_back(name);
    at = comma + 1;
  }
  return out;
}

// `ids` in order, each once.
void SortOnce(std::vector<std::int64_t>& ids) {
  std::sort(ids.begin(), ids.end());
  ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
}

// The headings of BIB_HEADING rows (of these columns), each once, in order.
std::vector<std::int64_t> HeadingsOfRows(const std::string& columns, const std::vector<std::vector<Kept>>& rows) {
  const std::vector<std::string> names = Split(columns);
  const auto at = static_cast<std::size_t>(std::find(names.begin(), names.end(), "HEADING_ID") - names.begin());
  std::vector<std::int64_t> headings;
  for (const std::vector<Kept>& row : rows)
    if (at < row.size())
      if (const auto* heading = std::get_if<std::int64_t>(&row[at])) headings.push_back(*heading);
  SortOnce(headings);
  return headings;
}

}  // namespace

std::vector<catalogue_index::Row> BatchCat::IndexRunner::Run(std::string_view sql,
                                                             const std::vector<catalogue_index::Value>& values) {
  if (capturing_) {
    for (std::size_t t = 0; t < record_tables_.size(); ++t) {
      if (!sql.starts_with(record_tables_[t])) continue;
      if (captured_.size() < record_tables_.size()) captured_.resize(record_tables_.size());
      CapturedRows& into = captured_[t];
      if (into.columns.empty()) into.columns = ColumnsOf(sql);
      // An insert may carry many rows: its values, in order, row by row.
      const std::size_t width = Split(into.columns).size();
      for (std::size_t at = 0; at < values.size(); ++at) {
        if (at % width == 0) into.rows.emplace_back().reserve(width);
        if (const auto* number = std::get_if<std::int64_t>(&values[at])) {
          into.rows.back().emplace_back(*number);
        } else {
          into.rows.back().emplace_back(std::string(std::get<std::string_view>(values[at])));
        }
      }
      return {};
    }
  }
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

void BatchCat::ReplaceIndexRows(std::int64_t id, std::string_view record, const Master& before, bool visible) {
  const std::string& p = prefix_;
  if (db_->Kind() == Engine::kPostgres) {
    // Writers working beside each other number new headings and
    // subdivisions one at a time: each takes the next number from the
    // tables as its own transaction sees them. Readers are not held up.
    db_->Run("LOCK TABLE " + p + "HEADING, " + p + "SUBDIVISION, " + p + "HEADING_SUBDIVISION IN SHARE ROW EXCLUSIVE MODE");
  }
  if (!indexer_) {
    std::vector<std::string> inserts;
    for (const RecordTable& t : kRecordTables) inserts.push_back("INSERT INTO " + p + t.name + " (");
    index_runner_ = std::make_unique<IndexRunner>(*db_, std::move(inserts));
    indexer_ = std::make_unique<catalogue_index::CatalogueIndexer>(*index_runner_, catalogue_index::LookUp::kStatement,
                                                                  prefix_);
  }
  index_runner_->Capture();
  std::string error;
  if (!indexer_->IndexRecord(catalogue_index::RecordKind::kBibliographic, id, record, error))
    throw DatabaseRefusal{"HY000", 0, error, Cause::kRefused};
  std::vector<CapturedRows> captured = index_runner_->Captures();
  captured.resize(std::size(kRecordTables));
  // The rows the mapping read for its look-ups, and no links when the
  // master row counted none.
  const catalogue_index::CatalogueIndexer::RowsBefore& read = indexer_->RecordRowsBefore();
  const IndexRows no_rows;
  const IndexRows* present[std::size(kRecordTables)] = {};
  present[kBibHeadingTable] = &read.headings;
  present[kBibSubdivisionTable] = &read.subdivisions;
  if (!before.has_links) present[kLinkTable] = &no_rows;
  // The headings the record had, as its rows named them before.
  std::vector<std::int64_t> left_from;
  for (std::size_t t = 0; t < std::size(kRecordTables); ++t)
    WriteIndexRows(id, kRecordTables[t].name, kRecordTables[t].only, captured[t], present[t],
                   t == kBibHeadingTable ? &left_from : nullptr);
  const CapturedRows& headings_now = captured[kBibHeadingTable];
  const std::vector<std::int64_t> now_in = HeadingsOfRows(headings_now.columns, headings_now.rows);

  // Each heading counts a record once (STAFFBIBS), and once more among the
  // records not suppressed (OPACBIBS).
  const std::string count = "UPDATE " + p + "HEADING SET STAFFBIBS = COALESCE(STAFFBIBS, 0) + ?, "
                            "OPACBIBS = COALESCE(OPACBIBS, 0) + ? WHERE HEADING_ID = ?";
  std::vector<std::int64_t> all;
  std::set_union(left_from.begin(), left_from.end(), now_in.begin(), now_in.end(), std::back_inserter(all));
  for (const std::int64_t heading : all) {
    const bool was_in = std::binary_search(left_from.begin(), left_from.end(), heading);
    const bool is_in = std::binary_search(now_in.begin(), now_in.end(), heading);
    const std::int64_t staff = (is_in ? 1 : 0) - (was_in ? 1 : 0);
    const std::int64_t opac = (is_in && visible ? 1 : 0) - (was_in && before.visible ? 1 : 0);
    if (staff != 0 || opac != 0) db_->Run(count, {staff, opac, heading});
  }
}

void BatchCat::WriteIndexRows(std::int64_t id, std::string_view table, std::string_view only,
                              const CapturedRows& captured, const IndexRows* present_rows,
                              std::vector<std::int64_t>* present_headings) {
  const std::string t = prefix_ + std::string(table);
  const std::string record_column = table == "ELINK_INDEX" ? "RECORD_ID" : "BIB_ID";
  const std::string remove_all = "DELETE FROM " + t + " WHERE " + record_column + " = ?" + std::string(only);
  if (captured.rows.empty() && present_headings == nullptr) {
    if (present_rows == nullptr || !present_rows->empty()) db_->Run(remove_all, {id});
    return;
  }
  // The columns after the record's own, which every row of the record shares.
  std::vector<std::string> columns = Split(captured.columns.empty() ? kBibHeadingColumns : captured.columns);
  columns.erase(columns.begin());
  std::string rest;
  for (const std::string& c : columns) rest += (rest.empty() ? "" : ", ") + c;
  // Rows alike count as many as there are: a field given twice is two rows.
  std::vector<std::pair<std::string, const std::vector<Kept>*>> wanted;
  wanted.reserve(captured.rows.size());
  for (const std::vector<Kept>& row : captured.rows) {
    std::string key;
    for (std::size_t at = 1; at < row.size(); ++at) AppendKey(key, TextOf(row[at]));
    wanted.emplace_back(std::move(key), &row);
  }
  IndexRows read;
  if (present_rows == nullptr) {
    read = db_->Run("SELECT " + rest + " FROM " + t + " WHERE " + record_column + " = ?" + std::string(only), {id});
    present_rows = &read;
  }
  std::vector<std::pair<std::string, const Row*>> present;
  bool has_null = false;
  const auto heading_at =
      static_cast<std::size_t>(std::find(columns.begin(), columns.end(), "HEADING_ID") - columns.begin());
  for (const Row& row : *present_rows) {
    std::string key;
    for (const std::optional<std::string>& v : row) {
      has_null = has_null || !v;
      AppendKey(key, v.value_or(""));
    }
    if (present_headings != nullptr && heading_at < row.size())
      if (const std::optional<std::int64_t> heading = ilsreader::RecordId(row[heading_at].value_or("")))
        present_headings->push_back(*heading);
    present.emplace_back(std::move(key), &row);
  }
  if (present_headings != nullptr) SortOnce(*present_headings);
  // A NULL matches no value, so rows that hold one (written by another
  // writer) are replaced whole; so is a record that keeps none.
  if (has_null || wanted.empty()) {
    if (!present.empty()) db_->Run(remove_all, {id});
    present.clear();
  }
  const auto by_key = [](const auto& a, const auto& b) { return a.first < b.first; };
  std::sort(wanted.begin(), wanted.end(), by_key);
  std::sort(present.begin(), present.end(), by_key);
  std::string match = record_column + " = ?";
  for (const std::string& c : columns) match += " AND " + c + " = ?";
  const std::string remove = "DELETE FROM " + t + " WHERE " + match;
  catalogue_index::RowBatch added(t, captured.columns);
  // Both lists in key order, a run of rows alike at a time: a run only
  // present goes, a run only wanted comes, and a run of both stays when it
  // counts as many rows in each.
  for (std::size_t w = 0, p = 0; w < wanted.size() || p < present.size();) {
    const bool from_wanted = p == present.size() || (w < wanted.size() && wanted[w].first <= present[p].first);
    const std::string& key = from_wanted ? wanted[w].first : present[p].first;
    std::size_t w_end = w, p_end = p;
    while (w_end < wanted.size() && wanted[w_end].first == key) ++w_end;
    while (p_end < present.size() && present[p_end].first == key) ++p_end;
    if (w_end - w != p_end - p) {
      if (p_end > p) {
        std::vector<Value> values{id};
        for (const std::optional<std::string>& v : *present[p].second) values.emplace_back(std::string_view(*v));
        db_->Run(remove, values);
      }
      for (std::size_t at = w; at < w_end; ++at) added.Add(*wanted[at].second);
    }
    w = w_end;
    p = p_end;
  }
  added.Write(*index_runner_);
}

}  // namespace quillmend::batchcat
