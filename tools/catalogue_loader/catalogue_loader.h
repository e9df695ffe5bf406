// Stores MARC exchange records in a catalogue database the way the ILS
// does: each record cut by octets into segments (990 octets, 300 for
// holdings) numbered from 1, with its master row and a creation row in its
// history table. Writes through its own writable ODBC connection; the
// reader's connections are read-only.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "ilsreader/quorle_dll_class6.h"

namespace quillmend::tools {

enum class RecordKind { kBibliographic, kAuthority, kHoldings };

// Segment length of a kind: 990, or 300 for holdings.
size_t SegmentLength(RecordKind kind);

// `record` cut into pieces of `length` octets; the last may be shorter. An
// empty record gives no pieces.
std::vector<std::string_view> SplitSegments(std::string_view record, size_t length);

// The digits of control field `tag` (001, 004, ...) of an exchange record,
// or "" when the record has no such field, the field is not all digits or
// the leader or directory is damaged.
std::string ControlFieldDigits(std::string_view record, std::string_view tag);
inline std::string ControlNumber(std::string_view record) { return ControlFieldDigits(record, "001"); }

// The records of an exchange file, cut at the lengths their leaders give.
// Stops with `error` set at the first record whose length is not five
// digits or runs past the end.
std::vector<std::string_view> SplitExchangeFile(std::string_view file, std::string& error);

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
  // Runs one statement with text or number parameters bound in order.
  void Execute(std::string_view sql, const std::vector<ilsreader::ParameterValue>& parameters = {});

  // Groups the following statements into one transaction until Commit():
  // a large load then writes its pages once instead of per statement.
  void BeginTransaction();
  void Commit();

  // Stores `record` under `id`: its segments, master row and creation row.
  void StoreRecord(RecordKind kind, std::int64_t id, std::string_view record, const RecordRows& rows = {});
  // Stores segments as given, numbered from `first_seqnum`: for catalogues
  // that hold what the ILS would not write itself.
  void StoreSegments(RecordKind kind, std::int64_t id, const std::vector<std::string>& segments,
                     std::int64_t first_seqnum = 1);

 private:
  ilsreader::QuorleDllClass6& db_;
  int set_ = 0;  // the loader's one result set, made at the first statement
};

}  // namespace quillmend::tools
