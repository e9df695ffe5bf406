// One attempt of an update or a restore, in one transaction: the master
// row locked, the checks, the history row with the text it replaces kept,
// the segments, the master row and the index.
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "batchcat/batchcat.h"
#include "batchcat/batchcat_database.h"
#include "batchcat/batchcat_internal.h"
#include "batchcat/batchcat_record.h"
#include "common/component_error.h"
#include "common/misc_non_utf8.h"
#include "ilsreader/quorle_class7.h"

namespace quillmend::batchcat {
namespace {

// "YYYY-MM-DD HH:MM:SS" as a 005 says it.
std::string Field005Text(const std::string& stamp) {
  return stamp.substr(0, 4) + stamp.substr(5, 2) + stamp.substr(8, 2) + stamp.substr(11, 2) + stamp.substr(14, 2) +
         stamp.substr(17, 2) + ".0";
}

// A record's text from its segments, read as hex in order.
std::string SegmentsText(const std::vector<Row>& segments) {
  std::string text;
  for (const Row& row : segments) text += common::Hex2String(row[0].value_or(""));
  return text;
}

}  // namespace

std::int32_t BatchCat::TryUpdate(const Update& u) {
  const std::int64_t id = u.id;
  const std::optional<Master> master = LockMaster(id);
  if (!master) return kBadRecordId;
  std::string restored;
  std::int64_t library = u.owning_library;
  std::int64_t location = u.cataloging_location;
  bool suppressed = u.suppressed;
  if (!u.restore_of.empty()) {
    std::optional<std::pair<std::string, std::int64_t>> kept = KeptText(id, u.restore_of);
    if (!kept) return kNothingKept;
    // A record given back already is left as it is: a restore run again
    // writes nothing, and adds no update of its own to undo.
    if (kept->first == SegmentsText(db_->Run("SELECT RAWTOHEX(RECORD_SEGMENT) FROM " + prefix_ +
                                                 "BIB_DATA WHERE BIB_ID = ? ORDER BY SEQNUM",
                                             {id})))
      return kAlreadyRestored;
    if (const std::int32_t refused = CheckRecord(static_cast<std::int32_t>(id), kept->first); refused != 0)
      return refused;
    restored = std::move(kept->first);
    location = kept->second;
    library = master->library;
    suppressed = !master->visible;
  }
  if (const std::int32_t refused = CheckLibraryAndLocation(library, location); refused != 0) return refused;
  const std::optional<std::string> stamp = ActionDate(u);
  if (!stamp) return kMoreRecentlyUpdated;
  if (stamp->empty()) return kEditError;
  // A record updated carries the moment of its change as its history row
  // does; a record restored comes back as it was.
  std::string record;
  if (u.restore_of.empty()) {
    std::optional<std::string> with_date = WithField005(u.record, Field005Text(*stamp));
    if (!with_date) return kBadStructure;
    record = std::move(*with_date);
  } else {
    record = std::move(restored);
  }
  WriteHistory(id, *stamp, location);
  WriteSegments(id, record);
  db_->Run("UPDATE " + prefix_ + "BIB_MASTER SET LIBRARY_ID = ?, SUPPRESS_IN_OPAC = ?, UPDATE_DATE = ? WHERE BIB_ID = ?",
           {library, std::string_view(suppressed ? "Y" : "N"), std::string_view(*stamp), id});
  ReplaceIndexRows(id, record, *master, !suppressed);
  db_->Commit();
  return 0;
}

std::optional<BatchCat::Master> BatchCat::LockMaster(std::int64_t id) {
  // The master row is locked before the date check, so that no other
  // writer can replace the record between the check and this change:
  // PostgreSQL locks the row, SQLite the database for this transaction.
  // Whether the record has links comes with it: most have none, and then
  // none need be looked for when its index rows are replaced.
  const std::string& p = prefix_;
  const std::string select = "SELECT M.LIBRARY_ID, M.SUPPRESS_IN_OPAC, (SELECT COUNT(*) FROM " + p +
                             "ELINK_INDEX E WHERE E.RECORD_ID = M.BIB_ID AND E.RECORD_TYPE = 'B') FROM " + p +
                             "BIB_MASTER M WHERE M.BIB_ID = ?";
  if (db_->Kind() != Engine::kPostgres)
    db_->Run("UPDATE " + p + "BIB_MASTER SET BIB_ID = BIB_ID WHERE BIB_ID = ?", {id});
  const std::vector<Row> rows = db_->Run(db_->Kind() == Engine::kPostgres ? select + " FOR UPDATE OF M" : select, {id});
  if (rows.empty()) return std::nullopt;
  Master m;
  m.library = ilsreader::RecordId(rows[0][0].value_or("")).value_or(0);
  m.visible = rows[0][1] == std::optional<std::string>("N");
  m.has_links = rows[0][2].value_or("0") != "0";
  return m;
}

std::optional<std::pair<std::string, std::int64_t>> BatchCat::KeptText(std::int64_t id,
                                                                       std::string_view action_date) {
  const std::vector<Row> location =
      db_->Run("SELECT LOCATION_ID FROM " + prefix_ + "BIB_HISTORY WHERE BIB_ID = ? AND ACTION_DATE = ?",
               {id, action_date});
  const std::vector<Row> segments =
      db_->Run("SELECT RAWTOHEX(RECORD_SEGMENT) FROM " + prefix_ +
                   "BIB_HISTORY_DATA WHERE BIB_ID = ? AND ACTION_DATE = ? ORDER BY SEQNUM",
               {id, action_date});
  if (segments.empty()) return std::nullopt;
  std::string text = SegmentsText(segments);
  const std::int64_t at = location.empty() ? 0 : ilsreader::RecordId(location[0][0].value_or("")).value_or(0);
  return std::make_pair(std::move(text), at);
}

std::int32_t BatchCat::CheckLibraryAndLocation(std::int64_t library, std::int64_t location) {
  const std::string& p = prefix_;
  // Both in one statement: the library, and the location among the
  // operator's cataloguing locations.
  const std::vector<Row> found = db_->Run(
      "SELECT (SELECT COUNT(*) FROM " + p + "LIBRARY WHERE LIBRARY_ID = ?), (SELECT COUNT(*) FROM " + p +
          "CAT_OPERATOR T1, " + p + "CAT_SECURITY_LOCS T2, " + p +
          "CAT_POLICY_LOCS T3 WHERE T1.OPERATOR_ID = ? AND T2.CAT_PROFILE_ID = T1.CAT_PROFILE_ID"
          " AND T3.LOCATION_ID = T2.LOCATION_ID AND T3.CATALOGING_LOCATION = 'Y' AND T2.LOCATION_ID = ?)",
      {library, std::string_view(user_), location});
  const auto counted = [&](std::size_t column) {
    return !found.empty() && column < found[0].size() && found[0][column].value_or("0") != "0";
  };
  if (!counted(0)) return kBadLibrary;
  if (!counted(1)) return kBadCatalogingLocation;
  return 0;
}

std::optional<std::string> BatchCat::ActionDate(const Update& u) {
  const std::vector<Row> newest =
      db_->Run("SELECT MAX(ACTION_DATE) FROM " + prefix_ + "BIB_HISTORY WHERE BIB_ID = ?", {u.id});
  double date = NowValue();
  if (!newest.empty() && newest[0][0] && !newest[0][0]->empty()) {
    const std::string newest_text = newest[0][0]->substr(0, 19);
    // Dates are compared to the second, as the catalogue keeps them.
    if (common::DateTimeValueText(u.date_last_modified) < newest_text) return std::nullopt;
    double newest_value = 0;
    try {
      newest_value = ilsreader::QuorleClass7::ConvertDateText(newest_text);
    } catch (const ComponentError&) {
      // A history date that is no date.
      return std::string();
    }
    if (common::DateTimeValueText(date) <= newest_text) date = newest_value + kOneSecond;
  }
  return common::DateTimeValueText(date);
}

void BatchCat::WriteHistory(std::int64_t id, const std::string& stamp, std::int64_t location) {
  const std::string& p = prefix_;
  db_->Run("INSERT INTO " + p +
               "BIB_HISTORY (BIB_ID, ACTION_DATE, OPERATOR_ID, ACTION_TYPE_ID, LOCATION_ID) VALUES (?, ?, ?, 2, ?)",
           {id, std::string_view(stamp), std::string_view(user_), location});
  // The record replaced is kept under the date of the row just written,
  // the only row of the record with that date.
  db_->Run("INSERT INTO " + p + "BIB_HISTORY_DATA (BIB_ID, ACTION_DATE, SEQNUM, RECORD_SEGMENT) "
           "SELECT D.BIB_ID, H.ACTION_DATE, D.SEQNUM, D.RECORD_SEGMENT FROM " + p + "BIB_DATA D, " + p +
               "BIB_HISTORY H WHERE D.BIB_ID = ? AND H.BIB_ID = D.BIB_ID AND H.ACTION_DATE = ?",
           {id, std::string_view(stamp)});
}

void BatchCat::WriteSegments(std::int64_t id, std::string_view record) {
  db_->Run("DELETE FROM " + prefix_ + "BIB_DATA WHERE BIB_ID = ?", {id});
  // The segments in one statement.
  std::string insert = "INSERT INTO " + prefix_ + "BIB_DATA (BIB_ID, SEQNUM, RECORD_SEGMENT) VALUES ";
  std::vector<Value> values;
  std::int64_t seqnum = 1;
  for (std::size_t at = 0; at < record.size(); at += kSegmentLength) {
    insert += seqnum == 1 ? "(?, ?, ?)" : ", (?, ?, ?)";
    values.insert(values.end(), {id, seqnum++, Binary{record.substr(at, kSegmentLength)}});
  }
  db_->Run(insert, values);
}

}  // namespace quillmend::batchcat
