/*
 * Logs in to the catalogue and carries record updates through checking, attempts and retries. An
 * update is checked in memory first, then goes to Attempted, which runs TryUpdate as one
 * transaction; a restore goes there directly. Attempted turns each refusal by the database into a
 * code, another attempt or a ComponentError. The connection, the index mapping and its remembered
 * look-ups belong together: look-ups are kept or forgotten with each attempt's outcome, and all
 * three go when the connection is dropped.
 */
#include "batchcat/batchcat.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <ctime>
#include <iterator>
#include <thread>

#include "batchcat/batchcat_database.h"
#include "batchcat/batchcat_internal.h"
#include "catalogue_index/catalogue_index.h"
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

// Tells a refused login from an unreachable database, which Connect answers with different codes.
// SQLSTATE class 28 stands for invalid authorization; one matching diagnostic is enough.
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

double NowValue() {
  const std::time_t now = std::time(nullptr);
  std::tm t{};
  localtime_r(&now, &t);
  // struct tm counts years from 1900 and months from 0, hence the two additions. The value is in
  // local time.
  return common::DateTimeValue(t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec);
}

BatchCat::BatchCat(Context& context) : context_(context) {}

// Defined here because the unique_ptr members need the complete types to delete them, and the
// header only declares those types.
BatchCat::~BatchCat() = default;

bool BatchCat::Connected() const { return db_ != nullptr; }

std::int16_t BatchCat::Connect(std::string_view ini_folder, std::string_view user, std::string_view password) {
  // The old connection goes first, so a connect that fails leaves the object unconnected rather
  // than on the earlier data source.
  DropConnection();
  std::string folder(ini_folder);
  if (!folder.empty() && folder.back() != '/') folder += '/';
  const std::string path = platform::FileInFolderIgnoringCase(folder, kIlsSettingsFile);
  if (!platform::FileMode(path)) return kConnectNoDatabase;
  const std::string dsn = common::ReadIniValueNoDefault(context_, path, "Database", "DSN", 260);
  std::string prefix = common::ReadIniValueNoDefault(context_, path, "Database", "TNP", 260);
  // "ABC" becomes "ABC.", so that table names can be appended directly. The prefix is joined into
  // the SQL text, where a bound parameter cannot stand for a name, and must therefore pass the
  // name check below.
  if (!prefix.empty() && prefix.back() != '.') prefix += '.';
  if (dsn.empty() || (!prefix.empty() && !ilsreader::IsValidTableNamePrefix(prefix))) return kConnectNoDatabase;

  auto db = std::make_unique<Database>();
  std::vector<ilsreader::Diagnostic> why;
  if (!db->Connect(dsn, user, password, lock_wait_ms_, why)) return Refused(why) ? kConnectRefused : kConnectNoDatabase;
  try {
    // A login the database accepts is not enough: the user must also have a row in CAT_OPERATOR.
    // The rollback ends the transaction of this query before the connection is kept.
    const std::vector<Row> rows =
        db->Run("SELECT OPERATOR_ID FROM " + prefix + "CAT_OPERATOR WHERE OPERATOR_ID = ?", {user});
    db->Rollback();
    if (rows.empty()) return kConnectRefused;
  } catch (const DatabaseRefusal&) {
    db->Rollback();
    return kConnectNoDatabase;
  }
  // Stored only after every check has passed, so Connected() implies a confirmed operator.
  db_ = std::move(db);
  user_ = user;
  prefix_ = prefix;
  return 0;
}

std::int32_t BatchCat::CheckRecord(std::int32_t bib_id, std::string_view record) {
  // The order matters: the size test comes before the leader's first five octets are read, and the
  // digit test before stoul, which would throw on text without a number. A leader that begins
  // "00120" needs a record of exactly 120 octets.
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
  if (marc.MarcRecordInLosesData() || !marc.FldMoveTop()) return kBadStructure;
  int control_numbers = 0;
  bool id_matches = false, has_245a = false;
  while (marc.FldMoveNext(true)) {
    const std::string tag = marc.FldTag();
    if (tag == "001") {
      ++control_numbers;
      const std::string text = marc.FldText();
      const std::string_view digits = common::Trim(text);
      // Blanks around the number are allowed: " 123 " matches record 123. With several 001 fields
      // this holds the verdict on the last one, which is why their count is judged first below.
      id_matches = !digits.empty() && common::AllDigits(digits) && ilsreader::RecordId(digits) == std::optional<std::int64_t>(bib_id);
    } else if (tag == "245") {
      // The literal is split because "\x1Fa" would be read as one longer hexadecimal escape. One
      // 245 with the subfield is enough, even if another lacks it.
      has_245a = has_245a || marc.FldText().find("\x1F" "a") != std::string::npos;
    }
  }
  if (control_numbers == 0) return kNo001;
  if (control_numbers > 1) return kMultiple001;
  if (!id_matches) return kBadRecordId;
  if (!has_245a) return kNo245a;
  return 0;
}

std::int32_t BatchCat::UpdateBibRecord(std::int32_t bib_id, std::string_view record, double date_last_modified,
                                       std::int32_t owning_library, std::int32_t cataloging_location,
                                       bool suppressed, std::string_view, std::string_view) {
  if (!db_) throw ComponentError(kErrorNotConnected, kBatchCatSource, "Not connected to the catalogue");
  // Checked before any transaction begins, so a malformed record costs no lock and no rollback.
  if (const std::int32_t refused = CheckRecord(bib_id, record); refused != 0) return refused;
  Update u;
  u.id = bib_id;
  u.record = record;
  u.date_last_modified = date_last_modified;
  u.owning_library = owning_library;
  u.cataloging_location = cataloging_location;
  u.suppressed = suppressed;
  return Attempted(u);
}

std::int32_t BatchCat::RestoreBibRecord(std::int32_t bib_id, std::string_view action_date, double date_last_modified) {
  if (!db_) throw ComponentError(kErrorNotConnected, kBatchCatSource, "Not connected to the catalogue");
  Update u;
  u.id = bib_id;
  u.date_last_modified = date_last_modified;
  // The text to write is not at hand yet, so CheckRecord is not called here; the date tells the
  // attempt which update to undo.
  u.restore_of = action_date;
  return Attempted(u);
}

std::vector<BibUpdate> BatchCat::BibUpdatesSince(std::string_view since) {
  if (!db_) throw ComponentError(kErrorNotConnected, kBatchCatSource, "Not connected to the catalogue");
  std::vector<Row> rows;
  try {
    rows = db_->Run("SELECT BIB_ID, ACTION_DATE, OPERATOR_ID FROM " + prefix_ +
                        "BIB_HISTORY WHERE ACTION_TYPE_ID = 2 AND ACTION_DATE >= ? ORDER BY BIB_ID, ACTION_DATE",
                    {since});
    // Ends the read's transaction, so that none stays open between calls.
    db_->Rollback();
  } catch (const DatabaseRefusal& refusal) {
    db_->Rollback();
    if (refusal.ConnectionLost()) {
      DropConnection();
      throw ComponentError(kErrorConnectionLost, kBatchCatSource,
                           "The connection to the catalogue was lost: " + refusal.message);
    }
    throw ComponentError(kErrorStorage, kBatchCatSource, "the catalogue's history cannot be read: " + refusal.message);
  }
  std::vector<BibUpdate> updates;
  for (const Row& row : rows) {
    const std::optional<std::int64_t> id = ilsreader::RecordId(row[0].value_or(""));
    // Rows without a usable record number or a date are skipped, as they could not name an update
    // to restore.
    if (!id || !row[1]) continue;
    // Nineteen characters keep the date to whole seconds: "2024-05-01 10:20:30.25" becomes
    // "2024-05-01 10:20:30".
    updates.push_back({static_cast<std::int32_t>(*id), row[1]->substr(0, 19), row[2].value_or("")});
  }
  return updates;
}

std::int32_t BatchCat::Attempted(const Update& u) {
  // With three waits there are at most four attempts, and up to seven seconds of waiting in all.
  for (std::size_t attempt = 0;; ++attempt) {
    try {
      const std::int32_t answer = TryUpdate(u);
      // An answer other than 0 may come after rows were locked or read, so the transaction is
      // ended here too.
      if (answer != 0) db_->Rollback();
      SettleLookUps(answer == 0);
      return answer;
    } catch (const DatabaseRefusal& refusal) {
      // Rolled back before anything else, so that no lock is held during the wait and the next
      // attempt starts afresh.
      db_->Rollback();
      SettleLookUps(false);
      switch (refusal.cause) {
        case Cause::kRefused:
          return kEditError;
        case Cause::kBusy:
          if (attempt < std::size(kRetryWaits)) {
            Wait(kRetryWaits[attempt]);
            // Continues the for loop, not the switch, and so counts the attempt.
            continue;
          }
          throw ComponentError(kErrorLocked, kBatchCatSource, "the catalogue is locked by another program");
        case Cause::kConnectionLost:
          // Connected() is false from here on, and later updates raise kErrorNotConnected until a
          // new Connect.
          DropConnection();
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

void BatchCat::SettleLookUps(bool committed) {
  // The indexer is made at its first use, so an attempt that ended earlier has nothing to settle.
  if (!indexer_) return;
  if (committed) {
    indexer_->KeepRecords();
  } else {
    // A heading numbered in a transaction rolled back is no heading.
    indexer_->ForgetRecords();
  }
}

void BatchCat::ForgetKnownHeadings() {
  if (indexer_) indexer_->ForgetLookUps();
}

void BatchCat::DropConnection() noexcept {
  // What works on the connection is released before the connection itself. The record checker
  // stays, since it depends on the context alone.
  indexer_.reset();
  index_runner_.reset();
  db_.reset();
}

void BatchCat::Wait(int ms) {
  if (retry_wait_) {
    retry_wait_(ms);
    return;
  }
  constexpr int kSlice = 50;
  // Sleeps in short slices so that the program keeps responding: 120 ms is slept as 50, 50 and 20,
  // with a yield before each slice and one at the end.
  for (int waited = 0; waited < ms; waited += kSlice) {
    context_.Yield();
    std::this_thread::sleep_for(std::chrono::milliseconds(std::min(kSlice, ms - waited)));
  }
  context_.Yield();
}

}  // namespace quillmend::batchcat
