/*
 * Puts a new 005 into a record by cutting and joining its octets, with no parse into fields and
 * back. WithField005 checks the leader, reads the directory into entries, changes the data area
 * and the entries together, and then writes leader, directory and data out again. Number and
 * PutNumber read and write the fixed-width decimals of both. Whatever fails a check on the way
 * gives nullopt, and the caller's text is not touched.
 */
#include "batchcat/batchcat_record.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "common/ascii.h"

namespace quillmend::batchcat {
namespace {

constexpr char kEndOfField = '\x1E';
constexpr std::size_t kLeader = 24;
constexpr std::size_t kEntry = 12;

// A fixed-width number of the leader or the directory; nothing unless it
// is all digits.
std::optional<std::size_t> Number(std::string_view record, std::size_t at, std::size_t width) {
  // The first test has to come first: it keeps the subtraction in the second from wrapping below
  // zero.
  if (at > record.size() || width > record.size() - at) return std::nullopt;
  const std::string_view digits = record.substr(at, width);
  if (!common::AllDigits(digits)) return std::nullopt;
  std::size_t n = 0;
  for (const char c : digits) n = n * 10 + static_cast<std::size_t>(c - '0');
  return n;
}

// Fills the places from the right, so 123 in five places gives 00123. Digits beyond the width are
// lost, so the caller bounds n first, and the places must already exist in `out`.
void PutNumber(std::string& out, std::size_t at, std::size_t width, std::size_t n) {
  for (std::size_t i = width; i-- > 0; n /= 10) out[at + i] = static_cast<char>('0' + n % 10);
}

struct Entry {
  std::string tag;
  std::size_t length = 0;
  std::size_t start = 0;
};

}  // namespace

std::optional<std::string> WithField005(std::string_view record, std::string_view text) {
  const std::optional<std::size_t> length = Number(record, 0, 5);
  const std::optional<std::size_t> base = Number(record, 12, 5);
  // The directory runs from octet 24 to a terminator just before the base address, so a base of 49
  // means two entries of twelve octets: 49 - 1 - 24 = 24.
  if (!length || !base || *length != record.size() || *base <= kLeader || *base >= record.size() ||
      record[*base - 1] != kEndOfField || (*base - 1 - kLeader) % kEntry != 0 ||
      record.substr(20, 2) != "45")
    return std::nullopt;
  // The data area, without the record terminator.
  const std::size_t data_size = record.size() - 1 - *base;
  std::vector<Entry> entries;
  for (std::size_t at = kLeader; at < *base - 1; at += kEntry) {
    const std::optional<std::size_t> field_length = Number(record, at + 3, 4);
    const std::optional<std::size_t> start = Number(record, at + 7, 5);
    if (!field_length || !start || *start > data_size || *field_length > data_size - *start) return std::nullopt;
    entries.push_back({std::string(record.substr(at, 3)), *field_length, *start});
  }
  const std::string field = std::string(text) + kEndOfField;
  std::string data(record.substr(*base, data_size));
  const auto found = std::find_if(entries.begin(), entries.end(), [](const Entry& e) { return e.tag == "005"; });
  if (found != entries.end()) {
    // The first 005 takes the new text in place; the fields after it move.
    const std::size_t at = found->start;
    const std::size_t old_length = found->length;
    for (const Entry& e : entries) {
      if (e.start > at && e.start < at + old_length) return std::nullopt;  // fields that overlap
    }
    data.replace(at, old_length, field);
    // Adding before subtracting keeps the unsigned start from wrapping. With an old 005 of 17
    // octets and a new one of 15, a field at 30 moves to 28.
    for (Entry& e : entries) {
      if (e.start > at) e.start = e.start + field.size() - old_length;
    }
    found->length = field.size();
  } else {
    // A new 005 goes before the first field whose tag follows it, its text
    // where that field's text begins (at the end when there is none).
    const auto next = std::find_if(entries.begin(), entries.end(), [](const Entry& e) { return e.tag > "005"; });
    // With 001 at 0 and 008 at 13, a new 005 of 17 octets takes start 13 and 008 moves to 30. The
    // starts are moved before the entry goes in, so that the new one is not moved too.
    const std::size_t at = next == entries.end() ? data_size : next->start;
    data.insert(at, field);
    for (Entry& e : entries) {
      if (e.start >= at) e.start += field.size();
    }
    entries.insert(next, Entry{"005", field.size(), at});
  }
  const std::size_t new_base = kLeader + entries.size() * kEntry + 1;
  const std::size_t new_length = new_base + data.size() + 1;
  // A start can be as large as the data, so this also bounds what the directory's five places must
  // hold.
  if (new_length > 99999 || data.size() > 99999) return std::nullopt;
  std::string out(record.substr(0, kLeader));
  PutNumber(out, 0, 5, new_length);
  PutNumber(out, 12, 5, new_base);
  for (const Entry& e : entries) {
    if (e.length > 9999) return std::nullopt;
    const std::size_t at = out.size();
    out += e.tag;
    // Nine places to be overwritten: four for the length, five for the start.
    out.append(9, '0');
    PutNumber(out, at + 3, 4, e.length);
    PutNumber(out, at + 7, 5, e.start);
  }
  out += kEndOfField;
  out += data;
  out += record.back();
  return out;
}

}  // namespace quillmend::batchcat
