// Stores MARC exchange records in a catalogue database the way the ILS
// does: each record cut by octets into segments (990 octets, 300 for
// holdings) numbered from 1, with its master row and a creation row in its
// history table. Writes through its own writable ODBC connection; the
// reader's connections are read-only.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "catalogue_index/catalogue_index.h"
#include "catalogue_index/odbc_runner.h"
#include "ilsreader/quorle_dll_class6.h"
#include "marc/utf8_marc_record.h"

namespace quillmend::tools {

using catalogue_index::CatalogueIndexer;
using catalogue_index::RecordKind;

// Segment length of a kind: 990, or 300 for holdings.
size_t SegmentLength(RecordKind kind);

// "bibliographic", "authority" or "holdings".
const char* KindWord(RecordKind kind);

// The kind of record a leader/06 names: a c d e f g i j k m o p r t
// bibliographic, z authority, u v x y holdings; none for any other value
// (q, w, a blank...).
std::optional<RecordKind> KindNamedBy(char type_of_record);

// What a later load knows a record without a 001 by: the SHA-256, in
// lower-case hex, of the record as its file holds it but for what a new
// export of the same record changes: its two lengths (leader/00-04 and
// 12-16) and the time of its latest change (the 005's data).
std::string RecordDigest(std::string_view record);

// `record` cut into pieces of `length` octets; the last may be shorter. An
// empty record gives no pieces.
std::vector<std::string_view> SplitSegments(std::string_view record, size_t length);

// A record id from the text of a control field (001, 004): its digits,
// blanks around them allowed; nothing with `why` set when the text is not
// all digits, is 0, or is beyond `largest`.
std::optional<std::int64_t> RecordIdOf(std::string_view text, std::int64_t largest, std::string& why);

// What goes into the master and history rows besides the segments.
struct RecordRows {
  std::string library_id = "1";       // bibliographic: BIB_MASTER.LIBRARY_ID
  std::string suppress_in_opac = "N";
  std::string location_id = "1";      // holdings: MFHD_MASTER.LOCATION_ID
  std::vector<std::int64_t> bib_ids;  // holdings: BIB_MFHD links
  std::string create_date = "2020-01-01 00:00:00";
  std::string create_operator = "LOADER";
};

// How a record of a file gets its id.
enum class IdRule {
  // The 001 when it is a usable id no other record holds; otherwise the
  // next id above every id of the catalogue and every 001 of digits in the
  // load, in file order. The stored copy's 001 is its id.
  kAssign,
  // The 001 or nothing: a record without a usable 001, or whose 001 the
  // catalogue or an earlier record of the load holds, is not stored.
  kFile001,
};

// A file for Load, and the kind of record its records are when their
// leader names none.
struct LoadInput {
  RecordKind kind = RecordKind::kBibliographic;
  std::string path;
};

// A stored record's id and what it was in its file.
struct StoredId {
  RecordKind kind = RecordKind::kBibliographic;
  std::int64_t id = 0;
  std::string path;
  std::int32_t record = 0;  // 1-based number in the file
  std::string file_001;     // as the file held it, "" when it had none
  std::string digest;       // RecordDigest when it had no 001, else ""
};

struct LoadOptions {
  IdRule ids = IdRule::kAssign;
  RecordRows rows;
  // Each record stored is indexed too, under the record's savepoint.
  CatalogueIndexer* indexer = nullptr;
};

class CatalogueLoader {
 public:
  // `db` must stay connected to a writable data source while the loader
  // is used.
  explicit CatalogueLoader(ilsreader::QuorleDllClass6& db);

  // Runs the statements of a schema script (each ends with ";" at the end
  // of a line; lines starting with "--" are comments).
  void RunScript(std::string_view script);
  // Runs one statement with text or number parameters bound in order; a
  // statement that changes no row is no error.
  void Execute(std::string_view sql, const std::vector<ilsreader::ParameterValue>& parameters = {});
  // The loader's statements, for an indexer that writes beside it. Each
  // text with values is prepared once on the connection and reused.
  catalogue_index::StatementRunner& Runner();

  // Groups the following statements into one transaction until Commit():
  // a large load then writes its pages once instead of per statement.
  void BeginTransaction();
  void Commit();

  // Ends the transaction BeginTransaction began, storing nothing of it.
  void Rollback() noexcept;

  // The largest record id the program takes on any engine, 2147483647:
  // the reader, BatchCat and the run take 32-bit record numbers, as the
  // PostgreSQL schema's INTEGER keys hold them.
  std::int64_t LargestId();

  // Brings the planner's figures for the tables a load fills up to date.
  // A statement prepared while a table was small keeps the plan it got
  // (on PostgreSQL a scan of the whole table) until they change; Load
  // analyses as its tables grow, and a caller does before statements that
  // read the tables whole. SQLite plans by its indexes alone: nothing is
  // done there.
  void AnalyzeTables();

  // What loading a file came to.
  struct FileLoad {
    std::string path;
    std::size_t read = 0;          // records the file reader delivered
    std::size_t stored = 0;
    std::size_t stored_marc8 = 0;  // of those stored: leader/09 not "a"
    std::size_t stored_utf8 = 0;   // leader/09 "a"
    std::array<std::size_t, 3> stored_of_kind{};  // of those stored: each kind, by RecordKind
    std::size_t repaired = 0;      // of those stored: listed as repaired
    // Of those stored: listed as left unchanged by requests, since a note
    // of their load loses something (MarcRecordInLosesData).
    std::size_t left_unchanged = 0;
    std::size_t not_stored = 0;    // records read and not stored
    bool lost = false;             // bytes passed over that reach no record
    // A line for each record not stored or repaired and each report of the
    // reader, as "record N at byte O: why" and "Byte O: what".
    std::vector<std::string> lines;
    std::vector<StoredId> ids;  // each record stored, in file order
    bool all_stored() const { return not_stored == 0 && !lost; }
  };
  // Stores every record of the files that can be stored as the file holds
  // it, under the id `options.ids` gives (the 001, and an 035 holding the
  // file's 001 unless one does, being all that changes), as the kind its
  // leader/06 names (KindNamedBy), or, listed, as its file's kind when it
  // names none. A holdings record is linked to the bibliographic record its
  // 004 names, found among the records of this load by their files' 001
  // first: the holdings of every file are stored after every other record
  // of the load, and the results of files given as holdings come after the
  // others'. Stored as the file holds it and listed, each note of the
  // record object's load a line: a record whose notes lose nothing, as
  // repaired, and one a note of which loses something, as left unchanged
  // by requests. Not stored, and said: a record the reader had to mend, one
  // the record object rejects, loads without a field or would not write
  // (MarcRecordOutErrorText), one whose directory does not line up, one
  // whose leader holds an octet outside 0x20-0x7E before leader/20 (an
  // entry map that holds one is stored as "4500"), one that
  // says it is UTF-8 (leader/09 "a") and is not well-formed UTF-8, one
  // without an id as the rule says, and one the database refuses (with its
  // reason). Each record is stored
  // under a savepoint of its own that covers its index rows, so that one a
  // statement fails for leaves nothing behind and the load goes on; the
  // load is one transaction, the caller's when BeginTransaction began one.
  // Raises, naming the file and record, what the database raises beyond a
  // record's savepoint (a lost connection).
  std::vector<FileLoad> Load(const std::vector<LoadInput>& inputs, const LoadOptions& options = {});
  // Load of one file.
  FileLoad LoadFile(RecordKind kind, const std::string& path, const LoadOptions& options = {});
  // What the last Load said of the catalogue rather than of a file: how
  // many records of a kind it holds under ids above LargestId, which
  // nothing of the program reaches (a catalogue loaded before the loader
  // kept to them).
  const std::vector<std::string>& CatalogueLines() const { return catalogue_lines_; }

  // Stores `record` under `id`: its segments, master row and creation row.
  void StoreRecord(RecordKind kind, std::int64_t id, std::string_view record, const RecordRows& rows = {});
  // Stores segments as given, numbered from `first_seqnum`: for catalogues
  // that hold what the ILS would not write itself.
  void StoreSegments(RecordKind kind, std::int64_t id, const std::vector<std::string>& segments,
                     std::int64_t first_seqnum = 1);

 private:
  // --- The load of files: catalogue_loader_files.cpp ---
  struct LoadState;
  struct FileRecord;
  // A pass over a file: every record but the holdings, or the holdings
  // the first pass left for after every other record of the load.
  enum class Pass { kAllButHoldings, kHoldings };
  void PlanIds(const std::vector<LoadInput>& inputs, LoadState& state);
  // Whether the first pass left holdings for the second.
  bool LoadPass(const LoadInput& input, const LoadOptions& options, Pass pass, LoadState& state, FileLoad& load);
  std::optional<std::string> LoadRecord(marc::Utf8MarcRecordClass& record, std::string& held_set, FileRecord& r,
                                        const LoadOptions& options, LoadState& state, FileLoad& load);
  std::optional<std::string> Unacceptable(marc::Utf8MarcRecordClass& record, FileRecord& r, std::string& held_set);
  std::optional<std::int64_t> ChooseId(RecordKind kind, const FileRecord& r, IdRule rule, LoadState& state,
                                       std::string& why);
  std::optional<std::int64_t> LinkedBib(std::string_view link, const LoadState& state, std::string& why);
  std::string StoredCopy(const FileRecord& r, std::int64_t id, const std::optional<std::int64_t>& bib,
                         std::string& why);
  std::optional<std::string> StoreUnderSavepoint(RecordKind kind, std::int64_t id, std::string_view copy,
                                                 const RecordRows& rows, CatalogueIndexer* indexer,
                                                 std::string& index_error);
  // The highest id of a kind the catalogue holds at or below LargestId, 0
  // when none; how many it holds above; whether it holds `id`.
  std::int64_t HighestStoredId(RecordKind kind);
  std::int64_t StoredAboveLargest(RecordKind kind);
  bool Holds(RecordKind kind, std::int64_t id);

  ilsreader::QuorleDllClass6& db_;
  bool in_transaction_ = false;  // between BeginTransaction and Commit or Rollback
  std::unique_ptr<catalogue_index::OdbcRunner> runner_;  // of db_'s connection, made at the first statement
  SQLHDBC runner_connection_ = SQL_NULL_HDBC;
  std::int64_t largest_id_ = 0;  // 0 until asked
  bool sqlite_ = false;          // known with largest_id_
  std::vector<std::string> catalogue_lines_;
};

}  // namespace quillmend::tools
