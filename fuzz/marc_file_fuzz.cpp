// Reads arbitrary bytes as a MARC file, through the same path as a file on
// disc, and checks what a reader promises whatever the bytes: it ends, it
// hands out no more than the file holds, exchange-format records carry a
// true length field whenever they end with their terminator, MARCXML
// records are texts taken from the file that the record object reads or
// refuses with a reason (element texts, or, for an element the file breaks
// off, what there is of it, which is refused), and the census brings the
// reader back to where it stood.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include <sys/mman.h>
#include <unistd.h>

#include "marc/utf8_marc_file.h"
#include "marc/utf8_marc_record.h"

namespace {

using quillmend::marc::Utf8MarcFileClass;

void Check(bool ok) {
  if (!ok) std::abort();
}

bool AllDigits(std::string_view s) {
  for (const char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

std::vector<std::string> ReadAll(Utf8MarcFileClass& file, std::size_t limit) {
  std::vector<std::string> records;
  std::string record;
  while (file.ReadNextRecord(record)) {
    Check(!record.empty());
    Check(records.size() <= limit);
    records.push_back(record);
    Check(file.RecordIndex() == static_cast<int32_t>(records.size()));
  }
  Check(record.empty() && file.EndOfFile());
  return records;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const int fd = memfd_create("marc_file_fuzz", 0);
  static const std::string path = "/proc/self/fd/" + std::to_string(fd);
  static Utf8MarcFileClass file;  // one record object for every run
  static quillmend::marc::Utf8MarcRecordClass record;
  Check(fd >= 0);
  Check(ftruncate(fd, 0) == 0);
  for (std::size_t done = 0; done < size;) {
    const ssize_t n = pwrite(fd, data + done, size - done, static_cast<off_t>(done));
    Check(n > 0);
    done += static_cast<std::size_t>(n);
  }
  const std::string_view input(reinterpret_cast<const char*>(data), size);

  file.OpenFile(path);
  const bool xml = file.FileIsMarcXml();
  const bool segmented = file.FileIsSegmented();
  const std::vector<std::string> records = ReadAll(file, size);

  std::size_t total = 0;
  for (const std::string& r : records) {
    total += r.size();
    if (xml) {
      Check(r.front() == '<');
      Check(input.find(r) != std::string_view::npos);
      // Each element read as a record: one, or none with its reason.
      record.XmlRecordIn(r);
      Check((record.FldCount() > 0) != !record.XmlRecordInErrorText().empty());
      if (r.back() != '>') Check(record.FldCount() == 0);
    } else if (!segmented) {
      Check(r.size() >= 5 && r.size() <= 99999 && AllDigits(r.substr(0, 5)));
      const std::size_t terminator = r.find('\x1D');
      Check(terminator == std::string::npos || terminator == r.size() - 1);
      if (terminator != std::string::npos) Check(std::stoul(r.substr(0, 5)) == r.size());
    }
  }
  if (!xml) Check(total <= size);

  // The census reads the file through and must come back where it stood.
  if (size > 0 && !records.empty()) {
    const std::size_t stand = data[0] % (records.size() + 1);
    file.OpenFile(path);
    std::string record;
    for (std::size_t i = 0; i < stand; ++i) Check(file.ReadNextRecord(record));
    (void)file.CharacterizeCharacterSet();
    Check(file.RecordIndex() == static_cast<int32_t>(stand));
    for (std::size_t i = stand; i < records.size(); ++i) {
      Check(file.ReadNextRecord(record));
      Check(record == records[i]);
    }
    Check(!file.ReadNextRecord(record));
  }
  return 0;
}
