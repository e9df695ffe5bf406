// marc_xml: a developer tool for benchmarks and cross-checks with other
// MARC and XML software. It reads exchange-format, segmented or MARCXML
// records from a file through the MARC file reader, loads each into a record object
// and writes its XML form (XMLRecordOut) on stdout, one document after
// another. What the reader skipped or mended, what the load repaired, the
// octets written as U+FFFD, and records the record object rejects or that
// give no document in the form asked for, are reported on stderr with the
// file, the record's number and its byte offset.
//
//   marc_xml [--form N] [--own-set] [-o OUT] FILE
//
//   --form N    the form code: 0 MARCXML (the default), 1 MODS or MADS,
//               2 Dublin Core in RDF, 4 OAI Dublin Core, 5 MODS with "naf"
//   --own-set   hold each record in its own set (MARC-8 stays MARC-8 and is
//               converted as the form is written), rather than in UTF-8
//
// Exit status: 0 every record written as read, 3 every record written but
// some repaired or with octets replaced, 1 some record not written (or the
// output failed), 2 a usage error.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <iostream>
#include <string>
#include <string_view>

#include "common/component_error.h"
#include "marc/utf8_marc_file.h"
#include "marc/utf8_marc_record.h"
#include "record_tool/record_run.h"

namespace {

constexpr std::string_view kUsage =
    "usage: marc_xml [--form N] [--own-set] [-o OUT] FILE\n"
    "Writes an XML document of each record of FILE (exchange format, segmented\n"
    "or MARCXML), to OUT or standard output; says on standard error what was\n"
    "repaired, replaced or not written.\n"
    "  --form N   0 MARCXML (the default), 1 MODS or MADS, 2 Dublin Core in RDF,\n"
    "             4 OAI Dublin Core, 5 MODS with names of the authority \"naf\"\n"
    "  --own-set  hold each record in its own set rather than in UTF-8\n"
    "  --help     print this and exit\n"
    "Exit status: 0 all written as read, 3 all written but some repaired or\n"
    "with text written as U+FFFD, 1 some not written, 2 usage error.\n";

int Usage() {
  std::cerr << kUsage;
  return quillmend::tools::kUsageError;
}

// What the load repaired and, when the document holds U+FFFD in place of
// octets of the record, how many: a line each.
std::string Repairs(const quillmend::marc::Utf8MarcRecordClass& record) {
  std::string repairs = record.MarcRecordInRepairText();
  if (const int replaced = record.XMLRecordOutReplacements(); replaced > 0) {
    if (!repairs.empty() && repairs.back() != '\n') repairs += '\n';
    repairs += std::to_string(replaced) + " written as U+FFFD: octets not well-formed UTF-8, or controls or "
               "non-characters XML does not allow";
  }
  return repairs;
}

// The documents, handed to the file a buffer at a time.
class Output {
 public:
  explicit Output(int fd) : fd_(fd) { buffer_.reserve(2 * kSize); }
  ~Output() {
    if (fd_ > STDERR_FILENO) ::close(fd_);
  }
  Output(const Output&) = delete;
  Output& operator=(const Output&) = delete;
  void Write(std::string_view document) {
    buffer_ += document;
    if (buffer_.size() >= kSize) Flush();
  }
  // True when every byte reached the file.
  bool Finish() {
    Flush();
    return whole_;
  }

 private:
  void Flush() {
    std::string_view bytes = buffer_;
    while (!bytes.empty() && whole_) {
      const ssize_t n = ::write(fd_, bytes.data(), bytes.size());
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        whole_ = false;
        break;
      }
      bytes.remove_prefix(static_cast<size_t>(n));
    }
    buffer_.clear();
  }

  static constexpr size_t kSize = 64 << 10;
  int fd_;
  bool whole_ = true;
  std::string buffer_;
};

}  // namespace

int main(int argc, char** argv) {
  namespace tools = quillmend::tools;
  int form = 0;
  bool own_set = false;
  std::string input_path;
  std::string output_path;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--help") {
      std::cout << kUsage;
      return tools::kAllWritten;
    } else if (arg == "--form" && i + 1 < argc) {
      const std::string_view value = argv[++i];
      const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), form);
      if (error != std::errc() || end != value.data() + value.size()) return Usage();
    } else if (arg == "--own-set") {
      own_set = true;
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
  if (int status; !tools::OpenRecords(file, input_path, "marc_xml", status)) return status;
  int out_fd = STDOUT_FILENO;
  if (!output_path.empty()) {
    out_fd = ::open(output_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (out_fd < 0) {
      std::cerr << "marc_xml: cannot write " << output_path << "\n";
      return tools::kNotAllWritten;
    }
  }
  Output out(out_fd);

  quillmend::marc::Utf8MarcRecordClass record;
  tools::RecordRun run(input_path);
  std::string_view raw;
  std::string held_set = "U";
  const bool xml = file.FileIsMarcXml();
  while (file.ReadNextRecordView(raw)) {
    run.AfterRead(file);
    try {
      if (const std::string why = tools::LoadRecord(record, xml, raw, own_set, held_set); !why.empty()) {
        run.NotWritten(file, why);
        continue;
      }
      const std::string document = record.XMLRecordOut(form);
      if (document.empty()) {
        run.NotWritten(file, "no document in this form");
        continue;
      }
      out.Write(document);
      run.Written(file, Repairs(record));
    } catch (const quillmend::ComponentError& e) {
      run.NotWritten(file, e.what());
    }
  }
  return run.Finish(file, out.Finish());
}
