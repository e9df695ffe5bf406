/*
 * Keeps the account of a run over a file of records and loads each record into a record object in
 * a chosen character set. A run opens the file, then for each record calls AfterRead, loads it,
 * and calls Written or NotWritten; Finish turns the counts and flags into a summary and an exit
 * status. The loading functions share the caller's held_set, which names the set the record object
 * is in, so that records in the same set do not switch it again.
 */
#include "record_tool/record_run.h"

#include <sys/stat.h>

#include <iostream>
#include <utility>

#include "common/component_error.h"
#include "marc/utf8_marc_file.h"
#include "marc/utf8_marc_record.h"

namespace quillmend::tools {

RecordRun::RecordRun(std::string file) : file_(std::move(file)) {}

void RecordRun::Line(std::string_view text) { std::cerr << file_ << ": " << text << "\n"; }

// Takes the place from the reader's present state, so NotWritten and Written must be called before
// the next read.
std::string RecordRun::Record(const marc::Utf8MarcFileClass& file) const {
  return "record " + std::to_string(file.RecordPlace()) + " at byte " + std::to_string(file.RecordOffset());
}

void RecordRun::AfterRead(const marc::Utf8MarcFileClass& file) {
  const std::string& text = file.ReadErrorText();
  // Set afresh by each read, since it concerns one record, while lost_ below stays true for the
  // rest of the run.
  mended_ = !text.empty() && !file.ReadLostBytes();
  lost_ = lost_ || file.ReadLostBytes();
  // The reader's lines name their byte offsets.
  for (size_t at = 0; at < text.size();) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    Line(std::string_view(text).substr(at, end - at));
    // Steps past the line end: "a\nb" gives lines at 0 and 2, then 4 ends the loop. A closing line
    // end adds no empty line.
    at = end + 1;
  }
}

void RecordRun::NotWritten(const marc::Utf8MarcFileClass& file, std::string_view reason) {
  ++not_written_;
  Line(Record(file) + ": not written: " + std::string(reason.empty() ? "no reason given" : reason));
}

void RecordRun::Written(const marc::Utf8MarcFileClass& file, std::string_view repairs) {
  ++written_;
  // A record that only the reader mended still counts as repaired, but gets no line here because
  // AfterRead has already written the reader's text.
  if (repairs.empty() && !mended_) return;
  ++repaired_;
  for (size_t at = 0; at < repairs.size();) {
    size_t end = repairs.find('\n', at);
    if (end == std::string::npos) end = repairs.size();
    Line(Record(file) + ": repaired: " + std::string(repairs.substr(at, end - at)));
    at = end + 1;
  }
}

int RecordRun::Finish(const marc::Utf8MarcFileClass& file, bool output_whole) {
  // Must come before lost_ is tested below, as this read may be the one that sets it.
  AfterRead(file);  // the last read reports what it could not deliver
  if (file.RecordIndex() == 0) {
    Line("no record found");
    return kNotAllWritten;
  }
  std::string summary = std::to_string(file.RecordIndex()) + " records read, " + std::to_string(written_) +
                        " written (" + std::to_string(repaired_) + " of them repaired), " +
                        std::to_string(not_written_) + " not written";
  if (lost_) summary += "; bytes that hold no readable record were passed over";
  Line(summary);
  if (!output_whole) Line("writing the records failed");
  // Failure outranks repair: 10 read, 9 written with 2 repaired and 1 not written gives 1; all 10
  // written with 2 repaired gives 3.
  if (!output_whole || lost_ || not_written_ > 0) return kNotAllWritten;
  return repaired_ > 0 ? kSomeRepaired : kAllWritten;
}

void HoldInSet(marc::Utf8MarcRecordClass& record, std::string_view set, std::string& held_set) {
  if (set == held_set) return;
  try {
    record.MarcRecordIn("");  // nothing held, so the set change translates nothing
    record.CharacterSetIn(set);
    record.CharacterSetOut(set);
    held_set = set;
  } catch (...) {
    // The input set may have changed without the output set, so the name is dropped and the next
    // named set is put in anew.
    held_set.clear();
    throw;
  }
}

Opened OpenRecordFile(marc::Utf8MarcFileClass& file, const std::string& path) {
  file.OpenFile(path);
  if (!file.EndOfFile()) return Opened::kRecords;
  // The reader opens no regular file too short for a record.
  struct stat info {};
  // stat follows symbolic links, so a link to a regular file passes.
  if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return Opened::kNoFile;
  return info.st_size > 0 ? Opened::kNoRecord : Opened::kEmpty;
}

bool OpenRecords(marc::Utf8MarcFileClass& file, const std::string& path, std::string_view tool, int& status) {
  const Opened opened = OpenRecordFile(file, path);
  // Also 1 when records were found; the caller reads it only after a false return.
  status = opened == Opened::kEmpty ? kAllWritten : kNotAllWritten;
  if (opened == Opened::kNoFile) std::cerr << tool << ": cannot open " << path << " (missing or not a regular file)\n";
  if (opened == Opened::kNoRecord) std::cerr << path << ": no record found\n";
  if (opened == Opened::kEmpty) std::cerr << path << ": 0 records read (the file is empty)\n";
  return opened == Opened::kRecords;
}

std::string LoadRecord(marc::Utf8MarcRecordClass& record, bool xml, std::string_view raw, bool own_set,
                       std::string& held_set) {
  if (xml) {
    if (own_set) HoldInSet(record, "U", held_set);
    record.XmlRecordIn(raw);
    if (record.FldCount() == 0) return record.XmlRecordInErrorText();
  } else {
    if (own_set) {
      LoadInItsOwnSet(record, raw, held_set);
    } else {
      record.MarcRecordIn(raw);
    }
    // The fallback text is needed because "" would tell the caller the load succeeded.
    if (record.FldCount() == 0) return record.IsMarcErrorText().empty() ? "no fields" : record.IsMarcErrorText();
  }
  if (DirectoryOutOfLine(record)) return std::string(kOutOfLineReason);
  return {};
}

bool DirectoryOutOfLine(const marc::Utf8MarcRecordClass& record) {
  return record.MarcRecordInRepairText().find(marc::Utf8MarcRecordClass::kDirectoryOutOfLine) != std::string::npos;
}

void LoadLikeTheLoader(marc::Utf8MarcRecordClass& record) {
  record.RemoveDuplicative035Fields(false);
  record.RemoveDuplicateOclcNumbers(false);
  record.DisableUtf8Decomposition(true);
}

std::optional<std::string> StoreRefusal(marc::Utf8MarcRecordClass& record, std::string_view raw,
                                        std::string& held_set) {
  // The first test to fail gives the reason. A raw shorter than the 24-byte leader is passed
  // whole, since substr clips the count.
  if (std::string reason = marc::UnprintableLeaderReason(raw.substr(0, 24)); !reason.empty()) return reason;
  try {
    LoadInItsOwnSet(record, raw, held_set);
  } catch (const ComponentError& e) {
    return std::string(e.what());
  }
  if (record.FldCount() == 0) {
    return record.IsMarcErrorText().empty() ? "it has no fields" : record.IsMarcErrorText();
  }
  // Stored, it would be indexed only in part.
  if (DirectoryOutOfLine(record)) return std::string(kOutOfLineReason);
  // What the record object would not write (a field terminator inside a
  // field), the program could never write back.
  if (record.MarcRecordOutView().empty() && !record.MarcRecordOutErrorText().empty())
    return record.MarcRecordOutErrorText();
  if (std::string reason = marc::NotUtf8Reason(raw); !reason.empty()) return reason;
  return std::nullopt;
}

void LoadInItsOwnSet(marc::Utf8MarcRecordClass& record, std::string_view raw, std::string& held_set) {
  const std::string census = record.CharacterizeCharacterSet(raw);
  // Precedes the load because a set change empties the record.
  HoldInSet(record, marc::CharacterSetOfCensus(census), held_set);
  try {
    record.MarcRecordIn(raw);
  } catch (...) {
    // Makes the next load empty the record and set it up again, rather than build on a failed one.
    held_set.clear();
    throw;
  }
}

}  // namespace quillmend::tools
