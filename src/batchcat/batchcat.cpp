#include "batchcat/batchcat.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <ctime>
#include <iterator>
#include <thread>

#include "batchcat/batchcat_database.h"
#include "batchcat/batchcat_record.h"
#include "common/ascii.h"
#include "common/component_error.h"
#include "common/ini.h"
#include "common/misc_non_utf8.h"
#include "ilsreader/quorle_class7.h"
#include "ilsreader/table_name_prefix.h"
#include "marc/utf8_marc_record.h"
#include "platform/file_ops.h"
#include "platform/folders.h"

namespace quillmend::batchcat {
namespace {

// Octets of a record segment, as the library system cuts them.
constexpr std::size_t kSegmentLength = 990;
constexpr double kOneSecond = 1.0 / 86400.0;

// The present local moment as a date value, to the second.
double NowValue() {
  const std::time_t now = std::time(nullptr);
  std::tm t{};
  localtime_r(&now, &t);
  return common::DateTimeValue(t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec);
}

bool Refused(const std::vector<ilsreader::Diagnostic>& why) {
  for (const ilsreader::Diagnostic& d : why) {
    if (d.state.rfind("28", 0) == 0) return true;
    // Some drivers report a refused password as a failed connection.
    const std::string message = common::AsciiLower(d.message);
    if (message.find("authentication failed") != std::string::npos || message.find("password") != std::string::npos)
      return true;
  }
  return false;
}

}  // namespace

BatchCat::BatchCat(Context& context) : context_(context) {}

BatchCat::~BatchCat() = default;

bool BatchCat::Connected() const { return db_ != nullptr; }

std::int16_t BatchCat::Connect(std::string_view ini_folder, std::string_view user, std::string_view password) {
  db_.reset();
  std::string folder(ini_folder);
  if (!folder.empty() && folder.back() != '/') folder += '/';
  const std::string path = platform::FileInFolderIgnoringCase(folder, kIlsSettingsFile);
  if (!platform::FileMode(path)) return kConnectNoDatabase;
  const std::string dsn = common::ReadIniValueNoDefault(context_, path, "Database", "DSN", 260);
  std::string prefix = common::ReadIniValueNoDefault(context_, path, "Database", "TNP", 260);
  if (!prefix.empty() && prefix.back() != '.') prefix += '.';
  if (dsn.empty() || (!prefix.empty() && !ilsreader::IsValidTableNamePrefix(prefix))) return kConnectNoDatabase;

  auto db = std::make_unique<Database>();
  std::vector<ilsreader::Diagnostic> why;
  if (!db->Connect(dsn, user, password, lock_wait_ms_, why)) return Refused(why) ? kConnectRefused : kConnectNoDatabase;
  try {
    const std::vector<Row> rows =
        db->Run("SELECT OPERATOR_ID FROM " + prefix + "CAT_OPERATOR WHERE OPERATOR_ID = ?", {user});
    db->Rollback();
    if (rows.empty()) return kConnectRefused;
  } catch (const DatabaseRefusal&) {
    db->Rollback();
    return kConnectNoDatabase;
  }
  db_ = std::move(db);
  user_ = user;
  prefix_ = prefix;
  return 0;
}

std::int32_t BatchCat::CheckRecord(std::int32_t bib_id, std::string_view record) {
  if (record.empty() || record.back() != '\x1D') return kNotMarc;
  if (record.size() < 24) return kNoLeader;
  const std::string_view length = record.substr(0, 5);
  if (!common::AllDigits(length) || std::stoul(std::string(length)) != record.size()) return kBadLeaderLength;
  // One record object for the connection: making one reads the record
  // object's settings, far dearer than the check.
  if (!checker_) checker_ = std::make_unique<marc::Utf8MarcRecordClass>(context_);
  marc::Utf8MarcRecordClass& marc = *checker_;
  if (!marc.IsMarc(record)) return kBadStructure;
  marc.MarcRecordIn(record);
  if (!marc.MarcRecordInRepairText().empty() || !marc.FldMoveTop()) return kBadStructure;
  int control_numbers = 0;
  bool id_matches = false, has_245a = false;
  while (marc.FldMoveNext(true)) {
    const std::string tag = marc.FldTag();
    if (tag == "001") {
      ++control_numbers;
      const std::string text = marc.FldText();
      const std::string_view digits = common::Trim(text);
      id_matches = !digits.empty() && common::AllDigits(digits) && ilsreader::RecordId(digits) == std::optional<std::int64_t>(bib_id);
    } else if (tag == "245") {
      has_245a = has_245a || marc.FldText().find("\x1F" "a") != std::string::npos;
    }
  }
  if (control_numbers == 0) return kNo001;
  if (control_numbers > 1) return kMultiple001;
  if (!id_matches) return kBadRecordId;
  if (!has_245a) return kNo245a;
  return 0;
}

struct BatchCat::Update {
  std::int64_t id;
  std::string_view record;
  double date_last_modified;
  std::int32_t owning_library;
  std::int32_t cataloging_location;
  bool suppressed;
};

std::int32_t BatchCat::UpdateBibRecord(std::int32_t bib_id, std::string_view record, double date_last_modified,
                                       std::int32_t owning_library, std::int32_t cataloging_location,
                                       bool suppressed, std::string_view, std::string_view) {
  if (!db_) throw ComponentError(kErrorNotConnected, kBatchCatSource, "Not connected to the catalogue");
  if (const std::int32_t refused = CheckRecord(bib_id, record); refused != 0) return refused;
  const Update u{bib_id, record, date_last_modified, owning_library, cataloging_location, suppressed};
  for (std::size_t attempt = 0;; ++attempt) {
    try {
      return TryUpdate(u);
    } catch (const DatabaseRefusal& refusal) {
      db_->Rollback();
      switch (refusal.cause) {
        case Cause::kRefused:
          return kEditError;
        case Cause::kBusy:
          if (attempt < std::size(kRetryWaits)) {
            Wait(kRetryWaits[attempt]);
            continue;
          }
          throw ComponentError(kErrorLocked, kBatchCatSource, "the catalogue is locked by another program");
        case Cause::kConnectionLost:
          db_.reset();
          throw ComponentError(kErrorConnectionLost, kBatchCatSource,
                               "The connection to the catalogue was lost: " + refusal.message);
        case Cause::kReadOnly:
          throw ComponentError(kErrorReadOnly, kBatchCatSource, "the catalogue cannot be written: it is read-only");
        case Cause::kStorage:
          throw ComponentError(kErrorStorage, kBatchCatSource,
                               "the catalogue cannot be written: the database reports a storage fault (" +
                                   refusal.message + ")");
        case Cause::kReplaced:
          throw ComponentError(kErrorFileReplaced, kBatchCatSource,
                               "the catalogue file was removed or replaced while the run worked");
      }
      return kEditError;
    }
  }
}

std::int32_t BatchCat::TryUpdate(const Update& u) {
  const std::string& p = prefix_;
  const std::int64_t id = u.id;
  // The master row is locked before the date check, so that no other
  // writer can replace the record between the check and this change:
  // PostgreSQL locks the row, SQLite the database for this transaction.
  if (db_->Kind() == Engine::kPostgres) {
    if (db_->Run("SELECT BIB_ID FROM " + p + "BIB_MASTER WHERE BIB_ID = ? FOR UPDATE", {id}).empty()) {
      db_->Rollback();
      return kBadRecordId;
    }
  } else {
    db_->Run("UPDATE " + p + "BIB_MASTER SET BIB_ID = BIB_ID WHERE BIB_ID = ?", {id});
    if (db_->Run("SELECT BIB_ID FROM " + p + "BIB_MASTER WHERE BIB_ID = ?", {id}).empty()) {
      db_->Rollback();
      return kBadRecordId;
    }
  }
  if (db_->Run("SELECT LIBRARY_ID FROM " + p + "LIBRARY WHERE LIBRARY_ID = ?", {std::int64_t{u.owning_library}})
          .empty()) {
    db_->Rollback();
    return kBadLibrary;
  }
  if (db_->Run("SELECT T2.LOCATION_ID FROM " + p + "CAT_OPERATOR T1, " + p + "CAT_SECURITY_LOCS T2, " + p +
                   "CAT_POLICY_LOCS T3 WHERE T1.OPERATOR_ID = ? AND T2.CAT_PROFILE_ID = T1.CAT_PROFILE_ID"
                   " AND T3.LOCATION_ID = T2.LOCATION_ID AND T3.CATALOGING_LOCATION = 'Y' AND T2.LOCATION_ID = ?",
                   {std::string_view(user_), std::int64_t{u.cataloging_location}})
          .empty()) {
    db_->Rollback();
    return kBadCatalogingLocation;
  }
  const std::optional<std::string> stamp = ActionDate(u);
  if (!stamp) return kMoreRecentlyUpdated;
  if (stamp->empty()) return kEditError;
  // The record carries the moment of its change as the history row does.
  const std::string date005 = stamp->substr(0, 4) + stamp->substr(5, 2) + stamp->substr(8, 2) +
                              stamp->substr(11, 2) + stamp->substr(14, 2) + stamp->substr(17, 2) + ".0";
  const std::optional<std::string> record = WithField005(u.record, date005);
  if (!record) {
    db_->Rollback();
    return kBadStructure;
  }

  db_->Run("INSERT INTO " + p +
               "BIB_HISTORY (BIB_ID, ACTION_DATE, OPERATOR_ID, ACTION_TYPE_ID, LOCATION_ID) VALUES (?, ?, ?, 2, ?)",
           {id, std::string_view(*stamp), std::string_view(user_), std::int64_t{u.cataloging_location}});
  // The record replaced is kept under the date of the row just written,
  // the only row of the record with that date.
  db_->Run("INSERT INTO " + p + "BIB_HISTORY_DATA (BIB_ID, ACTION_DATE, SEQNUM, RECORD_SEGMENT) "
           "SELECT D.BIB_ID, H.ACTION_DATE, D.SEQNUM, D.RECORD_SEGMENT FROM " + p + "BIB_DATA D, " + p +
               "BIB_HISTORY H WHERE D.BIB_ID = ? AND H.BIB_ID = D.BIB_ID AND H.ACTION_DATE = ?",
           {id, std::string_view(*stamp)});
  db_->Run("DELETE FROM " + p + "BIB_DATA WHERE BIB_ID = ?", {id});
  std::int64_t seqnum = 1;
  for (std::size_t at = 0; at < record->size(); at += kSegmentLength) {
    db_->Run("INSERT INTO " + p + "BIB_DATA (BIB_ID, SEQNUM, RECORD_SEGMENT) VALUES (?, ?, ?)",
             {id, seqnum++, Binary{std::string_view(*record).substr(at, kSegmentLength)}});
  }
  db_->Run("UPDATE " + p + "BIB_MASTER SET LIBRARY_ID = ?, SUPPRESS_IN_OPAC = ?, UPDATE_DATE = ? WHERE BIB_ID = ?",
           {std::int64_t{u.owning_library}, std::string_view(u.suppressed ? "Y" : "N"), std::string_view(*stamp), id});
  db_->Commit();
  return 0;
}

std::optional<std::string> BatchCat::ActionDate(const Update& u) {
  const std::vector<Row> newest =
      db_->Run("SELECT MAX(ACTION_DATE) FROM " + prefix_ + "BIB_HISTORY WHERE BIB_ID = ?", {u.id});
  double date = NowValue();
  if (!newest.empty() && newest[0][0] && !newest[0][0]->empty()) {
    const std::string newest_text = newest[0][0]->substr(0, 19);
    // Dates are compared to the second, as the catalogue keeps them.
    if (common::DateTimeValueText(u.date_last_modified) < newest_text) {
      db_->Rollback();
      return std::nullopt;
    }
    double newest_value = 0;
    try {
      newest_value = ilsreader::QuorleClass7::ConvertDateText(newest_text);
    } catch (const ComponentError&) {
      // A history date that is no date.
      db_->Rollback();
      return std::string();
    }
    if (common::DateTimeValueText(date) <= newest_text) date = newest_value + kOneSecond;
  }
  return common::DateTimeValueText(date);
}

void BatchCat::Wait(int ms) {
  if (retry_wait_) {
    retry_wait_(ms);
    return;
  }
  constexpr int kSlice = 50;
  for (int waited = 0; waited < ms; waited += kSlice) {
    context_.Yield();
    std::this_thread::sleep_for(std::chrono::milliseconds(std::min(kSlice, ms - waited)));
  }
  context_.Yield();
}

}  // namespace quillmend::batchcat
