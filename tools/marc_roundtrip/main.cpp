// marc_roundtrip: a developer tool for benchmarks and cross-checks with
// other MARC software. It reads exchange-format (or segmented) records from a
// file through the MARC file reader, loads each into a record object whose
// output set is the record's own set, writes it back and prints the written
// records on stdout. What the reader skipped or mended, and records the
// record object rejects or cannot write, are reported on stderr with their
// number and byte offset.
//
//   marc_roundtrip [--no-decompose] [--keep-fields] [-o OUT] FILE
//
//   --no-decompose  leave precomposed UTF-8 characters as they are
//   --keep-fields   switch off the options that drop or change fields
//                   (035s repeating the 001, duplicate OCLC numbers)
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <iostream>
#include <string>
#include <string_view>

#include "common/component_error.h"
#include "marc/utf8_marc_file.h"
#include "marc/utf8_marc_record.h"

namespace {

int Usage() {
  std::cerr << "usage: marc_roundtrip [--no-decompose] [--keep-fields] [-o OUT] FILE\n";
  return 2;
}

// The written records, gathered in a buffer and handed to the file a
// buffer at a time. The record object writes each one straight into the
// buffer, and the buffer is passed on without stdio's locking and
// bookkeeping for each record; much larger, and it would only stream
// through the cache.
class Output {
 public:
  explicit Output(int fd) : fd_(fd), buffer_(2 * kSize, '\0') {}
  ~Output() {
    if (fd_ > STDERR_FILENO) ::close(fd_);
  }
  Output(const Output&) = delete;
  Output& operator=(const Output&) = delete;
  // Writes the record into the buffer; false when the record object
  // writes nothing (MarcRecordOutErrorText says why).
  bool Write(quillmend::marc::Utf8MarcRecordClass& record) {
    const size_t written = record.MarcRecordOutInto(buffer_, used_).size();
    used_ += written;
    if (used_ >= kSize) Flush();
    return written != 0;
  }
  // True when every byte reached the file.
  bool Finish() {
    Flush();
    return whole_;
  }

 private:
  void Flush() {
    Put(std::string_view(buffer_.data(), used_));
    used_ = 0;
  }
  // After a failed write nothing more is tried: the run reports the output
  // as failed at its end.
  void Put(std::string_view bytes) {
    while (!bytes.empty() && whole_) {
      const ssize_t n = ::write(fd_, bytes.data(), bytes.size());
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        whole_ = false;
        return;
      }
      bytes.remove_prefix(static_cast<size_t>(n));
    }
  }

  static constexpr size_t kSize = 64 << 10;
  int fd_;
  bool whole_ = true;
  // The records written and not yet passed on are its first used_ octets;
  // its size is the room the record object writes into.
  size_t used_ = 0;
  std::string buffer_;
};

}  // namespace

int main(int argc, char** argv) {
  bool decompose = true;
  bool keep_fields = false;
  std::string input_path;
  std::string output_path;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--no-decompose") {
      decompose = false;
    } else if (arg == "--keep-fields") {
      keep_fields = true;
    } else if (arg == "-o" && i + 1 < argc) {
      output_path = argv[++i];
    } else if (!arg.empty() && arg[0] != '-' && input_path.empty()) {
      input_path = arg;
    } else {
      return Usage();
    }
  }
  if (input_path.empty()) return Usage();

  quillmend::marc::Utf8MarcFileClass file;
  file.OpenFile(input_path);
  if (file.EndOfFile()) {
    std::cerr << "marc_roundtrip: cannot open " << input_path
              << " (missing, not a regular file, or shorter than one record)\n";
    return 1;
  }
  if (file.FileIsMarcXml()) {
    std::cerr << "marc_roundtrip: " << input_path << " is a MARCXML file; give exchange-format records\n";
    return 1;
  }
  int out_fd = STDOUT_FILENO;
  if (!output_path.empty()) {
    out_fd = ::open(output_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (out_fd < 0) {
      std::cerr << "marc_roundtrip: cannot write " << output_path << "\n";
      return 1;
    }
  }
  Output out(out_fd);

  quillmend::marc::Utf8MarcRecordClass record;
  record.DisableUtf8Decomposition(!decompose);
  if (keep_fields) {
    record.RemoveDuplicative035Fields(false);
    record.RemoveDuplicateOclcNumbers(false);
  }

  size_t rejected = 0;
  // Each record as it lies in the reader's buffer, until the next read.
  std::string_view raw;
  const auto report = [&](std::string_view what) {
    std::cerr << "record " << file.RecordIndex() << " at byte " << file.RecordOffset() << ": " << what << "\n";
    ++rejected;
  };
  // The reader's own reports name their byte offsets.
  const auto reader_trouble = [&] {
    if (!file.ReadErrorText().empty()) std::cerr << file.ReadErrorText() << "\n";
  };
  std::string held_set;
  while (file.ReadNextRecordView(raw)) {
    reader_trouble();
    // The record's own set is the output set, so nothing is translated.
    const std::string census = record.CharacterizeCharacterSet(raw);
    const std::string_view set = std::string_view(census).substr(0, 1);
    const std::string_view own = set == "X" ? "V" : set == "Y" ? "M" : set;
    try {
      if (own != held_set) {
        record.MarcRecordIn("");  // nothing held, so the set change translates nothing
        record.CharacterSetIn(own);
        record.CharacterSetOut(own);
        held_set = own;
      }
      record.MarcRecordIn(raw);
    } catch (const quillmend::ComponentError& e) {
      held_set.clear();
      report(e.what());
      continue;
    }
    if (record.FldCount() == 0) {
      report(record.IsMarcErrorText().empty() ? "no fields" : record.IsMarcErrorText());
      continue;
    }
    if (!out.Write(record)) {
      report("not written: " + record.MarcRecordOutErrorText());
      continue;
    }
  }
  reader_trouble();  // a truncated tail is reported by the last read
  const bool written_whole = out.Finish();
  std::cerr << file.RecordIndex() << " records read, " << rejected << " rejected\n";
  if (!written_whole) {
    std::cerr << "marc_roundtrip: writing the records failed\n";
    return 1;
  }
  return 0;
}
