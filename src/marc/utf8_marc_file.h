// Utf8MarcFileClass: reads a file of MARC records one record at a time and
// hands each record over as text, uninterpreted. It recognises three kinds
// of file when it opens one: exchange-format files (records one after
// another, with any separators between them), segmented files (records cut
// into numbered segments with five-character headers) and MARCXML files (it
// hands out the text of each record element, start and end tags included).
//
// The reader never takes a damaged record for the end of the file: a record
// it cannot read, or one it has to mend, is reported in ReadErrorText with
// its byte offset, and ReadNextRecord answers false only at the end of the
// file. Records are bytes, one octet per char, whatever their encoding.
//
// The header is the table of contents; members are defined in
// file/file_reader.cpp (opening, properties, census) and
// file/file_read.cpp (the three record readers).
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "common/context.h"
#include "marc/file/file_source.h"

namespace quillmend::marc {

class Utf8MarcRecordClass;

class Utf8MarcFileClass {
 public:
  // ======================================================================
  // --- Opening, properties and census: file/file_reader.cpp ---
  // ======================================================================

  // A reader for tests and tools: owns a Context whose yield hook does
  // nothing.
  Utf8MarcFileClass();
  // The application's reader: the MARCXML reader yields through `context`.
  // Requires: `context` outlives the object.
  explicit Utf8MarcFileClass(Context& context);
  // Closes the file.
  ~Utf8MarcFileClass();
  Utf8MarcFileClass(const Utf8MarcFileClass&) = delete;
  Utf8MarcFileClass& operator=(const Utf8MarcFileClass&) = delete;

  // Opens the file and decides its kind: MARCXML when its first byte after
  // a byte-order mark and XML white space is "<" (a declaration or the root
  // element, as other systems write it), segmented when byte 6 is a digit
  // and byte 11 is not, exchange format otherwise. An empty name, a file
  // that cannot be opened (or is not a regular file) and one of fewer than
  // 29 bytes leave no file open and EndOfFile true. `bDebug` is not read.
  void OpenFile(std::string_view sMarcFileName, bool bDebug = false);
  // Closes the file when one is open; EndOfFile becomes true.
  void CloseFile();

  const std::string& MarcFileName() const { return file_name_; }
  // Same as OpenFile(vNewValue).
  void MarcFileName(std::string_view vNewValue) { OpenFile(vNewValue); }
  // Records delivered since the last OpenFile.
  int32_t RecordIndex() const { return record_index_; }
  // The place in the file of the last delivered record, as other readers
  // number records: in an exchange-format file 1 + the record terminators
  // before it, so that the pieces the reader delivers of one record it
  // cannot read whole share a number; in a segmented or MARCXML file its
  // RecordIndex. 0 before the first.
  int32_t RecordPlace() const { return record_place_; }
  // Byte offset (from 0) in the file where the last delivered record (or
  // its first segment, or its start tag) began; 0 before the first.
  uint64_t RecordOffset() const { return record_offset_; }
  // True while no file is open and after a ReadNextRecord that delivered
  // nothing; false after a successful open and every delivered record.
  bool EndOfFile() const { return end_of_file_; }
  bool FileIsSegmented() const { return segmented_; }
  // The open file is a MARCXML file: records come as element texts.
  bool FileIsMarcXml() const { return marc_xml_; }

  // What the last ReadNextRecord skipped or mended, one line
  // per record, each naming the byte offset (from 0) where the trouble
  // began; "" when the last call met nothing of the kind.
  const std::string& ReadErrorText() const { return read_error_text_; }
  // True when ReadErrorText tells of bytes the last ReadNextRecord passed
  // over or gave up, which reach no record (a record cut short, text that is
  // no record, a read error); false when it only mended the record it
  // delivered, or met nothing.
  bool ReadLostBytes() const { return read_lost_; }

  // The character set of the whole file, from the census of every record:
  // "U", "V", "O" or "M"; "M" without an open file. Reads the file through
  // and comes back to where the caller stood: the next ReadNextRecord
  // delivers what it would have delivered without this call.
  std::string CharacterizeCharacterSet();

  // Passed through to the reader's own record object.
  bool UseDoubleWidthDiacritics() const;
  void UseDoubleWidthDiacritics(bool vNewValue);

  // ======================================================================
  // --- Reading records: file/file_read.cpp ---
  // ======================================================================

  // Puts the next record into `sRecord` and answers true; at the end of the
  // file answers false with `sRecord` "", EndOfFile true and the file
  // closed. Without an open file answers false at once. `bDebug` is not read.
  bool ReadNextRecord(std::string& sRecord, bool bDebug = false);
  // As ReadNextRecord, with the record as a view that lasts until the next
  // read (CharacterizeCharacterSet reads the file too), an open or a close:
  // a record that lies whole in the read buffer, as nearly every one does,
  // is handed over without a copy. `record` is "" at the end of the file.
  bool ReadNextRecordView(std::string_view& record);

 private:
  explicit Utf8MarcFileClass(std::unique_ptr<Context> owned);

  // Each answers true with a record in `out`, false at the end of the file.
  // An exchange-format record is a view of the read buffer or of
  // `held_record_`.
  bool ReadExchangeRecord(std::string_view& out);
  bool ReadSegmentedRecord(std::string& out);
  bool ReadXmlRecord(std::string& out);

  // Adds one line to ReadErrorText: "Byte <offset>: <message>". `lost`:
  // the bytes it tells of reach no record (see ReadLostBytes).
  void Report(uint64_t offset, std::string_view message, bool lost);
  Utf8MarcRecordClass& Record();

  Context* context_;
  std::unique_ptr<Context> owned_context_;
  std::unique_ptr<Utf8MarcRecordClass> record_;  // made on first use

  internal::MarcFileSource source_;
  std::string file_name_;
  int32_t record_index_ = 0;
  int32_t record_place_ = 0;
  // Record terminators the exchange-format reader has read past, in the
  // records it delivered and in what it passed over.
  int32_t terminators_read_ = 0;
  uint64_t record_offset_ = 0;
  bool end_of_file_ = true;
  bool segmented_ = false;
  bool marc_xml_ = false;
  std::string read_error_text_;
  bool read_lost_ = false;
  // For each text that closes a comment, CDATA section or instruction, the
  // file offset from which the open file holds none, as the MARCXML
  // reader's searches found.
  std::array<uint64_t, 3> xml_unclosed_{};
  // The record the readers put together (all but exchange-format records
  // that lie whole in the buffer); its room serves record after record.
  std::string held_record_;
};

}  // namespace quillmend::marc
