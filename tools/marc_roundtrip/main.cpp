// marc_roundtrip: a developer tool for benchmarks and cross-checks with
// other MARC software. It reads exchange-format, segmented or MARCXML
// records from a file through the MARC file reader, loads each into a
// record object whose output set is the record's own set (UTF-8 for
// MARCXML), writes it back in exchange format and prints the written
// records on stdout. What the reader skipped or mended, what the load
// repaired, and records the record object rejects or cannot write, are
// reported on stderr with the file, the record's number and its byte offset.
//
//   marc_roundtrip [--no-decompose] [--keep-fields] [-o OUT] FILE
//
//   --no-decompose  leave precomposed UTF-8 characters as they are
//   --keep-fields   switch off the options that drop or change fields
//                   (035s repeating the 001, duplicate OCLC numbers)
//
// Exit status: 0 every record written as read, 3 every record written but
// some repaired, 1 some record not written (or the output failed), 2 a
// usage error.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <iostream>
#include <string>
#include <string_view>

#include "common/component_error.h"
#include "marc/utf8_marc_file.h"
#include "marc/utf8_marc_record.h"
#include "record_tool/record_run.h"

namespace {

constexpr std::string_view kUsage =
    "usage: marc_roundtrip [--no-decompose] [--keep-fields] [-o OUT] FILE\n"
    "Loads each record of FILE (exchange format, segmented or MARCXML) and writes\n"
    "it back in exchange format, to OUT or standard output; says on standard\n"
    "error what was repaired or not written.\n"
    "  --no-decompose  leave precomposed UTF-8 characters as they are\n"
    "  --keep-fields   keep 035s repeating the 001 and duplicate OCLC numbers\n"
    "  --help          print this and exit\n"
    "Exit status: 0 all written as read, 3 all written but some repaired,\n"
    "1 some not written, 2 usage error.\n";

int Usage() {
  std::cerr << kUsage;
  return quillmend::tools::kUsageError;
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
  // Writes the record into the buffer; "" when the record object writes
  // nothing (MarcRecordOutErrorText says why) or a record without a field,
  // which is taken back.
  std::string Write(quillmend::marc::Utf8MarcRecordClass& record) {
    const std::string_view written = record.MarcRecordOutInto(buffer_, used_);
    if (written.empty()) {
      const std::string& why = record.MarcRecordOutErrorText();
      return why.empty() ? "the record object wrote nothing" : why;
    }
    // Leader, directory terminator, record terminator: no field left.
    if (written.size() <= 26) return "no field is left to write";
    used_ += written.size();
    if (used_ >= kSize) Flush();
    return "";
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
  namespace tools = quillmend::tools;
  bool decompose = true;
  bool keep_fields = false;
  std::string input_path;
  std::string output_path;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--help") {
      std::cout << kUsage;
      return tools::kAllWritten;
    } else if (arg == "--no-decompose") {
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
  if (int status; !tools::OpenRecords(file, input_path, "marc_roundtrip", status)) return status;
  int out_fd = STDOUT_FILENO;
  if (!output_path.empty()) {
    out_fd = ::open(output_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (out_fd < 0) {
      std::cerr << "marc_roundtrip: cannot write " << output_path << "\n";
      return tools::kNotAllWritten;
    }
  }
  Output out(out_fd);

  quillmend::marc::Utf8MarcRecordClass record;
  record.DisableUtf8Decomposition(!decompose);
  if (keep_fields) {
    record.RemoveDuplicative035Fields(false);
    record.RemoveDuplicateOclcNumbers(false);
  }

  tools::RecordRun run(input_path);
  // Each record as it lies in the reader's buffer, until the next read.
  std::string_view raw;
  std::string held_set;
  const bool xml = file.FileIsMarcXml();
  while (file.ReadNextRecordView(raw)) {
    run.AfterRead(file);
    // The record's own set is the output set, so nothing is translated;
    // MARCXML is read in UTF-8.
    try {
      if (const std::string why = tools::LoadRecord(record, xml, raw, true, held_set); !why.empty()) {
        run.NotWritten(file, why);
        continue;
      }
    } catch (const quillmend::ComponentError& e) {
      run.NotWritten(file, e.what());
      continue;
    }
    if (const std::string trouble = out.Write(record); !trouble.empty()) {
      run.NotWritten(file, trouble);
      continue;
    }
    run.Written(file, record.MarcRecordInRepairText());
  }
  return run.Finish(file, out.Finish());
}
