// A record in the exchange format put together from fields given as octets,
// by the rules the record object's write keeps: for a writer that hands on
// fields as another record held them.
#include <string>

#include "marc/record/record_internal.h"
#include "marc/utf8_marc_record.h"

namespace quillmend::marc {

namespace {

using internal::kEndOfField;
using internal::kEndOfRecord;
using internal::PutDigits;

// What a field's data cannot hold and be read back as the field, in the
// write's words and in its order (a record terminator before a field
// terminator); "" when it holds nothing of that.
std::string BrokenStructure(std::string_view tag, std::string_view data) {
  if (data.find(kEndOfRecord) != std::string_view::npos) return "Field " + std::string(tag) + " holds a record terminator";
  const size_t terminator = data.find(kEndOfField);
  if (terminator != std::string_view::npos && terminator + 1 != data.size())
    return "Field " + std::string(tag) + " holds a field terminator before its end";
  return {};
}

}  // namespace

std::string ExchangeRecord(std::string_view leader, const std::vector<ExchangeField>& fields, std::string& error) {
  error.clear();
  std::string directory;
  std::string data;
  for (const ExchangeField& f : fields) {
    // As the write: a field of no text, or of a tag not of three octets,
    // is left out.
    const bool control = f.tag.starts_with("00");
    if (f.tag.size() != 3 || f.data.size() <= (control ? 0u : 2u)) continue;
    if (error = BrokenStructure(f.tag, f.data); !error.empty()) return {};
    const size_t start = data.size();
    data.append(f.data);
    if (data.back() != kEndOfField) data += kEndOfField;
    const size_t size = data.size() - start;
    if (size > 9999 || start > 99999) {
      error = "Field " + std::string(f.tag) +
              (size > 9999 ? " is longer than 9999 octets" : " starts beyond octet 99999 of the data");
      return {};
    }
    directory.append(f.tag);
    directory.resize(directory.size() + 9);
    PutDigits(directory.data() + directory.size() - 9, 4, size);
    PutDigits(directory.data() + directory.size() - 5, 5, start);
  }
  if (leader.size() != 24) {
    error = "Leader is not 24 characters long";
    return {};
  }
  const size_t base = 24 + directory.size() + 1;
  const size_t total = base + data.size() + 1;
  if (total > 99999) {
    error = "Record is longer than 99999 octets";
    return {};
  }
  std::string record(leader);
  // The lengths and the entry map are those of the fields as written, as
  // the write gives them whatever the leader says.
  PutDigits(record.data(), 5, total);
  record.replace(10, 2, "22");
  PutDigits(record.data() + 12, 5, base);
  record.replace(20, 4, "4500");
  record.reserve(total);
  record.append(directory).append(1, kEndOfField).append(data).append(1, kEndOfRecord);
  return record;
}

}  // namespace quillmend::marc
