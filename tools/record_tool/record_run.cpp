#include "record_tool/record_run.h"

#include <iostream>
#include <utility>

#include "marc/utf8_marc_file.h"
#include "marc/utf8_marc_record.h"

namespace quillmend::tools {

RecordRun::RecordRun(std::string file) : file_(std::move(file)) {}

void RecordRun::Line(std::string_view text) { std::cerr << file_ << ": " << text << "\n"; }

std::string RecordRun::Record(const marc::Utf8MarcFileClass& file) const {
  return "record " + std::to_string(file.RecordPlace()) + " at byte " + std::to_string(file.RecordOffset());
}

void RecordRun::AfterRead(const marc::Utf8MarcFileClass& file) {
  const std::string& text = file.ReadErrorText();
  mended_ = !text.empty() && !file.ReadLostBytes();
  lost_ = lost_ || file.ReadLostBytes();
  // The reader's lines name their byte offsets.
  for (size_t at = 0; at < text.size();) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    Line(std::string_view(text).substr(at, end - at));
    at = end + 1;
  }
}

void RecordRun::NotWritten(const marc::Utf8MarcFileClass& file, std::string_view reason) {
  ++not_written_;
  Line(Record(file) + ": not written: " + std::string(reason.empty() ? "no reason given" : reason));
}

void RecordRun::Written(const marc::Utf8MarcFileClass& file, std::string_view repairs) {
  ++written_;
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
  AfterRead(file);  // the last read reports what it could not deliver
  std::string summary = std::to_string(file.RecordIndex()) + " records read, " + std::to_string(written_) +
                        " written (" + std::to_string(repaired_) + " of them repaired), " +
                        std::to_string(not_written_) + " not written";
  if (lost_) summary += "; bytes that hold no readable record were passed over";
  Line(summary);
  if (!output_whole) Line("writing the records failed");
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
    held_set.clear();
    throw;
  }
}

bool DirectoryOutOfLine(const marc::Utf8MarcRecordClass& record) {
  return record.MarcRecordInRepairText().find(marc::Utf8MarcRecordClass::kDirectoryOutOfLine) != std::string::npos;
}

void LoadInItsOwnSet(marc::Utf8MarcRecordClass& record, std::string_view raw, std::string& held_set) {
  const std::string census = record.CharacterizeCharacterSet(raw);
  HoldInSet(record, marc::CharacterSetOfCensus(census), held_set);
  try {
    record.MarcRecordIn(raw);
  } catch (...) {
    held_set.clear();
    throw;
  }
}

}  // namespace quillmend::tools
