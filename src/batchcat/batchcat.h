// BatchCat: our stand-in for the library system's cataloguing interface,
// through which the batch program writes corrected records back. It does
// what the system's own interface does for the program's two calls: it
// logs in as a cataloguing operator, and it replaces a bibliographic
// record, checked first, in one transaction, with its master row and a
// history row. It has a read-write connection of its own; the reader's
// stays read-only.
//
// It keeps the catalogue true as a library system does when it replaces a
// record: in the same transaction the record's index rows follow its new
// text (through the catalogue's index mapping, src/catalogue_index, with
// headings looked up and numbered by statement), the headings it left and
// joined count it no longer or now, and the text it replaced is kept, so
// that an update can be undone (RestoreBibRecord).
//
// Codes (those the batch program words for people): 0 done; connect: 26
// no settings file, no data source named or none reached, 27 login refused
// or the user is no cataloguing operator; update: 2 not a MARC record, 4 no
// 245 $a, 7 more than one 001, 8 no 001, 13 the 001 is not the record's
// number or no such record, 15 a leader whose length is not the record's,
// 16 no leader, 21 the database refused the change (nothing is changed),
// 22 no such library, 24 not one of the operator's cataloguing locations,
// 36 a record whose load by the record object loses something of it
// (MarcRecordInLosesData), or that its 005 would make too long, 41 the
// record was changed in the catalogue after the copy given was read.
//
// When the database itself, not the record, refuses the change, the update
// raises instead of answering a code (ComponentError, source "BatchCat"):
// the catalogue cannot be written (read-only, or a storage fault), a lock
// another connection holds outlasts the update's retries, or the SQLite
// catalogue file was removed or replaced after the connect. Nothing of the
// record is changed then.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/context.h"

namespace quillmend::marc {
class Utf8MarcRecordClass;
}
namespace quillmend::catalogue_index {
class CatalogueIndexer;
}

namespace quillmend::batchcat {

// The library system's settings file, in the folder Connect is given: its
// [Database] DSN names the data source, and TNP the table prefix (empty:
// the connection's own schema).
inline constexpr const char* kIlsSettingsFile = "Vuzoder.INI";
inline constexpr const char* kBatchCatSource = "BatchCat";

// Connect's and UpdateBibRecord's codes.
inline constexpr std::int16_t kConnectNoDatabase = 26;
inline constexpr std::int16_t kConnectRefused = 27;
inline constexpr std::int32_t kNotMarc = 2;
inline constexpr std::int32_t kNo245a = 4;
inline constexpr std::int32_t kMultiple001 = 7;
inline constexpr std::int32_t kNo001 = 8;
inline constexpr std::int32_t kBadRecordId = 13;
inline constexpr std::int32_t kBadLeaderLength = 15;
inline constexpr std::int32_t kNoLeader = 16;
inline constexpr std::int32_t kEditError = 21;
inline constexpr std::int32_t kBadLibrary = 22;
inline constexpr std::int32_t kBadCatalogingLocation = 24;
inline constexpr std::int32_t kBadStructure = 36;
inline constexpr std::int32_t kMoreRecentlyUpdated = 41;
// RestoreBibRecord: no text of the update named is kept.
inline constexpr std::int32_t kNothingKept = 51;
// RestoreBibRecord: the record holds the kept text already; nothing is
// written.
inline constexpr std::int32_t kAlreadyRestored = 52;

// Raised (ComponentError with the source "BatchCat") by an update while not
// connected or when the connection is lost: the caller's "disconnected".
inline constexpr int kErrorNotConnected = 1101;
inline constexpr int kErrorConnectionLost = 1102;
// Raised by an update that the database refused as a whole; the error's
// text says why in words for people.
inline constexpr int kErrorReadOnly = 1103;
inline constexpr int kErrorLocked = 1104;
inline constexpr int kErrorStorage = 1105;
inline constexpr int kErrorFileReplaced = 1106;

// An update that meets a lock is tried again after each of these waits, in
// milliseconds; still locked after the last, it raises kErrorLocked.
inline constexpr int kRetryWaits[] = {1000, 2000, 4000};
// How long one statement waits on PostgreSQL for a lock before it counts
// as busy; on SQLite the data source's Timeout rules.
inline constexpr int kDefaultLockWait = 250;

// An update of a bibliographic record as its history row holds it.
struct BibUpdate {
  std::int32_t bib_id = 0;
  std::string action_date;  // "YYYY-MM-DD HH:MM:SS"
  std::string operator_id;
};

class BatchCat {
 public:
  // `context` reads the settings file; it must outlive the object.
  explicit BatchCat(Context& context);
  ~BatchCat();
  BatchCat(const BatchCat&) = delete;
  BatchCat& operator=(const BatchCat&) = delete;

  // Logs in as `user` with `password` to the data source that the
  // settings file in `ini_folder` names, and makes sure `user` is a
  // cataloguing operator. A second connect replaces the first.
  std::int16_t Connect(std::string_view ini_folder, std::string_view user, std::string_view password);
  bool Connected() const;

  // Milliseconds a statement waits on PostgreSQL for a lock another
  // connection holds (from the next Connect on); on SQLite the data
  // source's Timeout says.
  int LockWait() const { return lock_wait_ms_; }
  void LockWait(int ms) { lock_wait_ms_ = ms; }
  // How the update waits between its attempts; by default it sleeps,
  // yielding through the context every 50 ms. The wait may end the
  // program (it may throw): nothing is held open while it runs.
  void RetryWait(std::function<void(int ms)> wait) { retry_wait_ = std::move(wait); }

  // Replaces bibliographic record `bib_id` by `record` (exchange format, in
  // the catalogue's own coding), given the date of its last change as read
  // with it (days since 1899-12-30), its owning library, the cataloguing
  // location of the change and its suppression. The two texts are
  // reserved and not used. A history row dated at least a second after
  // the record's newest records the change, with the cataloguing location;
  // the record is stored with that date in its 005 (yyyymmddhhmmss.0), and
  // the record it replaced is kept in BIB_HISTORY_DATA under the same
  // date. All or nothing.
  std::int32_t UpdateBibRecord(std::int32_t bib_id, std::string_view record, double date_last_modified,
                               std::int32_t owning_library, std::int32_t cataloging_location, bool suppressed,
                               std::string_view reserved1, std::string_view reserved2);

  // The updates of bibliographic records (history rows of action 2) dated
  // `since` ("YYYY-MM-DD HH:MM:SS") or later, by record and date. Raises as
  // an update does when the database fails.
  std::vector<BibUpdate> BibUpdatesSince(std::string_view since);
  // Gives record `bib_id` back the text its update of `action_date`
  // replaced, as it was kept, 005 and all: an update like UpdateBibRecord's
  // (the checks, a new history row, the text it replaces kept, the index
  // following) with the master row's library and suppression and the
  // cataloguing location of the update undone. `date_last_modified` is the
  // record's newest history date as the caller read it. Codes as
  // UpdateBibRecord's; kNothingKept when no text of that update is kept,
  // kAlreadyRestored (nothing written, no history row) when the record's
  // text is the kept one already.
  std::int32_t RestoreBibRecord(std::int32_t bib_id, std::string_view action_date, double date_last_modified);

  // The headings, subdivisions and links of the two that the updates looked
  // up or numbered are known to the updates after them (but those of an
  // update rolled back), so that the heading a batch of records joins is
  // looked up once. A caller working in batches forgets them between two,
  // so that a heading removed meanwhile by other means is never named.
  void ForgetKnownHeadings();

 private:
  class Database;
  class IndexRunner;
  struct CapturedRows;
  struct Update;
  struct Master;
  // Rows of an index table, each column as text (nullopt for NULL).
  using IndexRows = std::vector<std::vector<std::optional<std::string>>>;

  // batchcat.cpp
  std::int32_t CheckRecord(std::int32_t bib_id, std::string_view record);
  // Runs `attempt`, one transaction, again after each of kRetryWaits while
  // a lock stops it; turns the database's refusals into 21 or raises them.
  std::int32_t Attempted(const Update& u);
  void Wait(int ms);
  // The index mapping's look-ups of an attempt stay known when it was
  // committed, and are forgotten when it was rolled back.
  void SettleLookUps(bool committed);
  // Lets go of the connection and what works on it.
  void DropConnection() noexcept;

  // batchcat_update.cpp: the steps of one attempt, in one transaction;
  // each throws DatabaseRefusal. An answer but 0 has rolled back.
  std::int32_t TryUpdate(const Update& u);
  // Locks the master row; nothing when there is none.
  std::optional<Master> LockMaster(std::int64_t id);
  // The text kept under `action_date` and the location of that update;
  // nothing when no text is kept.
  std::optional<std::pair<std::string, std::int64_t>> KeptText(std::int64_t id, std::string_view action_date);
  std::int32_t CheckLibraryAndLocation(std::int64_t library, std::int64_t location);
  // The date of the update's history row, at least a second after the
  // record's newest ("YYYY-MM-DD HH:MM:SS"); nothing when the record was
  // changed after `u`'s copy was read, "" when the newest is no date.
  std::optional<std::string> ActionDate(const Update& u);
  void WriteHistory(std::int64_t id, const std::string& stamp, std::int64_t location);
  void WriteSegments(std::int64_t id, std::string_view record);

  // batchcat_index.cpp
  // Replaces the record's index rows, as they were under `before`, by
  // those of `record` and counts it in the headings it joined, out of
  // those it left.
  void ReplaceIndexRows(std::int64_t id, std::string_view record, const Master& before, bool visible);
  // Makes the record's rows of `table` those `captured` holds, writing
  // only the rows that differ (`only`: the condition that keeps a shared
  // table's rows to bibliographic records). `present`: the rows the record
  // has, without its id, in the columns the mapping writes; read here
  // when not given. The headings its BIB_HEADING rows named before into
  // `present_headings` (sorted, each once) when given.
  void WriteIndexRows(std::int64_t id, std::string_view table, std::string_view only, const CapturedRows& captured,
                      const IndexRows* present, std::vector<std::int64_t>* present_headings = nullptr);

  Context& context_;
  int lock_wait_ms_ = kDefaultLockWait;
  std::function<void(int ms)> retry_wait_;
  std::unique_ptr<Database> db_;
  std::unique_ptr<marc::Utf8MarcRecordClass> checker_;
  // The index mapping on this connection, made at its first use.
  std::unique_ptr<IndexRunner> index_runner_;
  std::unique_ptr<catalogue_index::CatalogueIndexer> indexer_;
  std::string user_;
  std::string prefix_;
};

}  // namespace quillmend::batchcat
