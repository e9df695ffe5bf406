// Stores MARC exchange records in a catalogue database the way the ILS
// does: each record cut by octets into segments (990 octets, 300 for
// holdings) numbered from 1, with its master row and a creation row in its
// history table. Writes through its own writable ODBC connection; the
// reader's connections are read-only.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "catalogue_index/catalogue_index.h"
#include "catalogue_index/odbc_runner.h"
#include "ilsreader/quorle_dll_class6.h"

namespace quillmend::tools {

using catalogue_index::CatalogueIndexer;
using catalogue_index::RecordKind;

// Segment length of a kind: 990, or 300 for holdings.
size_t SegmentLength(RecordKind kind);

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

  // The largest record id the catalogue's key columns hold: those of
  // PostgreSQL are 32-bit INTEGERs, SQLite's hold 64 bits.
  std::int64_t LargestId();

  // What loading a file came to.
  struct FileLoad {
    std::size_t read = 0;        // records the file reader delivered
    std::size_t stored = 0;
    std::size_t not_stored = 0;  // records read and not stored
    bool lost = false;           // bytes passed over that reach no record
    // A line for each record not stored and each report of the reader, as
    // "record N at byte O: why" and "Byte O: what".
    std::vector<std::string> lines;
    bool all_stored() const { return not_stored == 0 && !lost; }
  };
  // Stores every record of an exchange-format (or segmented) file that can
  // be stored as it stands, under the id its 001 gives; a holdings record
  // is linked to the bibliographic record its 004 names. Not stored, and
  // said: a record the reader had to mend, one the record object rejects
  // or would repair, one without a 001 of digits (or whose 001 or 004 is 0
  // or beyond LargestId), and one whose 001 repeats an earlier record's of
  // the file. Raises what the database raises, naming the file and record.
  // With an `indexer`, each record stored is indexed too.
  FileLoad LoadFile(RecordKind kind, const std::string& path, const RecordRows& rows = {},
                    CatalogueIndexer* indexer = nullptr);

  // Stores `record` under `id`: its segments, master row and creation row.
  void StoreRecord(RecordKind kind, std::int64_t id, std::string_view record, const RecordRows& rows = {});
  // Stores segments as given, numbered from `first_seqnum`: for catalogues
  // that hold what the ILS would not write itself.
  void StoreSegments(RecordKind kind, std::int64_t id, const std::vector<std::string>& segments,
                     std::int64_t first_seqnum = 1);

 private:
  ilsreader::QuorleDllClass6& db_;
  std::unique_ptr<catalogue_index::OdbcRunner> runner_;  // of db_'s connection, made at the first statement
  SQLHDBC runner_connection_ = SQL_NULL_HDBC;
  std::int64_t largest_id_ = 0;  // 0 until asked
};

}  // namespace quillmend::tools
