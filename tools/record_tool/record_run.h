// What the record tools (marc_roundtrip, marc_convert, marc_xml) share: the
// opening of the file they read, the load of each record it holds, and the
// account of the run, which says on standard error what happened to every
// record that was not simply written and gives the exit status; and, with
// the catalogue loader, the load of a record in its own set.
//
// Exit status: 0 when every record was written and none repaired; 3 when
// every record was written but some were repaired (each said); 1 when any
// record was rejected, not written or lost, when the file holds no record
// though it holds something, or when the output failed; 2 for a usage
// error (the tools' own).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quillmend::marc {
class Utf8MarcFileClass;
class Utf8MarcRecordClass;
}  // namespace quillmend::marc

namespace quillmend::tools {

inline constexpr int kAllWritten = 0;
inline constexpr int kNotAllWritten = 1;
inline constexpr int kUsageError = 2;
inline constexpr int kSomeRepaired = 3;

class RecordRun {
 public:
  // `file` heads every line the run writes.
  explicit RecordRun(std::string file);

  // After each read, the record delivered or not: what the reader skipped
  // or mended. Bytes it lost count as a record not written. Lines name a
  // record by its place in the file (RecordPlace).
  void AfterRead(const marc::Utf8MarcFileClass& file);
  // The record just read was not written, for `reason`.
  void NotWritten(const marc::Utf8MarcFileClass& file, std::string_view reason);
  // The record just read was written after the load's repairs, one line
  // each (MarcRecordInRepairText); nothing when `repairs` is "".
  void Written(const marc::Utf8MarcFileClass& file, std::string_view repairs);

  // Writes the summary line ("no record found" when the file delivered
  // none) and gives the exit status; `output_whole`: every byte written
  // reached the output.
  int Finish(const marc::Utf8MarcFileClass& file, bool output_whole);

 private:
  void Line(std::string_view text);
  std::string Record(const marc::Utf8MarcFileClass& file) const;

  std::string file_;
  std::size_t written_ = 0;
  std::size_t repaired_ = 0;
  std::size_t not_written_ = 0;
  bool lost_ = false;    // the reader passed over bytes that reach no record
  bool mended_ = false;  // the reader mended the record it delivered last
};

// What opening a file of records found: records to read, no file (missing
// or not a regular file), an empty file, or one of one byte or more that
// is too short for a record.
enum class Opened { kRecords, kNoFile, kEmpty, kNoRecord };
Opened OpenRecordFile(marc::Utf8MarcFileClass& file, const std::string& path);
// OpenRecordFile for the tool named `tool`: true when there are records to
// read. Otherwise says why not on standard error and gives the exit status
// in `status`: 1 for no file and for "<path>: no record found", 0 for an
// empty file, which holds nothing to do.
bool OpenRecords(marc::Utf8MarcFileClass& file, const std::string& path, std::string_view tool, int& status);

// Loads `raw`, the record just read from a file of the kind `xml` says,
// into `record`: a MARCXML record element by XmlRecordIn, in UTF-8 when
// `own_set`; an exchange-format record by MarcRecordIn, in its own set when
// `own_set` (LoadInItsOwnSet). "" when the record holds fields to write,
// else why it does not. Raises what the load raises.
std::string LoadRecord(marc::Utf8MarcRecordClass& record, bool xml, std::string_view raw, bool own_set,
                       std::string& held_set);

// The record the last load read holds an entry that starts inside another
// field (kDirectoryOutOfLine): what its directory says cannot be written
// back, and the tools do not write it.
bool DirectoryOutOfLine(const marc::Utf8MarcRecordClass& record);
inline constexpr std::string_view kOutOfLineReason = "the directory does not line up with the field terminators";

// Sets up `record` to load as the catalogue loader loads, which stores a
// record as its file holds it: every field kept (no 035 or OCLC number
// dropped), its text as read (no decomposition).
void LoadLikeTheLoader(marc::Utf8MarcRecordClass& record);
// Loads `raw` into `record`, set up by LoadLikeTheLoader, in its own set
// (LoadInItsOwnSet), and gives why the catalogue loader stores no such
// record, in its words: a leader it cannot hold (UnprintableLeaderReason),
// a load that raises or leaves no field, a directory that does not line up,
// what the record object would not write (MarcRecordOutErrorText), text
// that is not the UTF-8 its leader says (NotUtf8Reason). Nullopt when it
// stores it; the load's notes are then `record`'s.
std::optional<std::string> StoreRefusal(marc::Utf8MarcRecordClass& record, std::string_view raw, std::string& held_set);

// Puts the empty `record` in `set` (input and output) unless `held_set`
// says it is in it already. Raises what the set change raises, `held_set`
// then "".
void HoldInSet(marc::Utf8MarcRecordClass& record, std::string_view set, std::string& held_set);

// Loads `raw` into `record` in the record's own set, as the census of its
// bytes decides, so that nothing is translated. `held_set` is the set the
// record object is in, which the caller keeps from record to record.
// Raises what MarcRecordIn raises, `held_set` then "".
void LoadInItsOwnSet(marc::Utf8MarcRecordClass& record, std::string_view raw, std::string& held_set);

}  // namespace quillmend::tools
