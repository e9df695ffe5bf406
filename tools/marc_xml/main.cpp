// marc_xml: a developer tool for benchmarks and cross-checks with other
// MARC and XML software. It reads exchange-format (or segmented) records
// from a file through the MARC file reader, loads each into a record
// object and writes its XML form (XMLRecordOut) on stdout, one document
// after another. Records the record object rejects, or that give no
// document in the form asked for, are reported on stderr with their number
// and byte offset.
//
//   marc_xml [--form N] [--own-set] [-o OUT] FILE
//
//   --form N    the form code: 0 MARCXML (the default), 1 MODS or MADS,
//               2 Dublin Core in RDF, 4 OAI Dublin Core, 5 MODS with "naf"
//   --own-set   hold each record in its own set (MARC-8 stays MARC-8 and is
//               converted as the form is written), rather than in UTF-8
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

namespace {

int Usage() {
  std::cerr << "usage: marc_xml [--form N] [--own-set] [-o OUT] FILE\n";
  return 2;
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
  int form = 0;
  bool own_set = false;
  std::string input_path;
  std::string output_path;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--form" && i + 1 < argc) {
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
  file.OpenFile(input_path);
  if (file.EndOfFile()) {
    std::cerr << "marc_xml: cannot open " << input_path
              << " (missing, not a regular file, or shorter than one record)\n";
    return 1;
  }
  if (file.FileIsMarcXml()) {
    std::cerr << "marc_xml: " << input_path << " is a MARCXML file; give exchange-format records\n";
    return 1;
  }
  int out_fd = STDOUT_FILENO;
  if (!output_path.empty()) {
    out_fd = ::open(output_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (out_fd < 0) {
      std::cerr << "marc_xml: cannot write " << output_path << "\n";
      return 1;
    }
  }
  Output out(out_fd);

  quillmend::marc::Utf8MarcRecordClass record;
  size_t rejected = 0;
  std::string_view raw;
  const auto report = [&](std::string_view what) {
    std::cerr << "record " << file.RecordIndex() << " at byte " << file.RecordOffset() << ": " << what << "\n";
    ++rejected;
  };
  const auto reader_trouble = [&] {
    if (!file.ReadErrorText().empty()) std::cerr << file.ReadErrorText() << "\n";
  };
  std::string held_set = "U";
  while (file.ReadNextRecordView(raw)) {
    reader_trouble();
    try {
      if (own_set) {
        const std::string census = record.CharacterizeCharacterSet(raw);
        const std::string_view own = quillmend::marc::CharacterSetOfCensus(census);
        if (own != held_set) {
          record.MarcRecordIn("");  // nothing held, so the set change translates nothing
          record.CharacterSetIn(own);
          record.CharacterSetOut(own);
          held_set = own;
        }
      }
      record.MarcRecordIn(raw);
      if (record.FldCount() == 0) {
        report(record.IsMarcErrorText().empty() ? "no fields" : record.IsMarcErrorText());
        continue;
      }
      const std::string document = record.XMLRecordOut(form);
      if (document.empty()) {
        report("no document in this form");
        continue;
      }
      out.Write(document);
    } catch (const quillmend::ComponentError& e) {
      held_set.clear();
      report(e.what());
    }
  }
  reader_trouble();
  const bool written_whole = out.Finish();
  std::cerr << file.RecordIndex() << " records read, " << rejected << " rejected\n";
  if (!written_whole) {
    std::cerr << "marc_xml: writing the documents failed\n";
    return 1;
  }
  return 0;
}
