/*
 * Reads and rewrites a record's exchange text through its directory. Each call parses the
 * directory afresh and keeps no state; the readers return views into the caller's text, while the
 * writers rebuild the record from leader, entries and data area. An unreadable directory gives no
 * data from a reader and "" from a writer.
 */
#include "catalogue_index/exchange_fields.h"

#include <cstdint>
#include <vector>

namespace quillmend::catalogue_index {
namespace {

constexpr char kFieldEnd = '\x1e';
constexpr char kRecordEnd = '\x1d';
constexpr std::size_t kLeader = 24;
constexpr std::size_t kEntry = 12;

struct Entry {
  std::string tag;
  std::size_t length = 0, start = 0;
};

// Entry starts count from `base`, the offset in the record where the data area begins.
struct Layout {
  std::size_t base = 0;
  std::vector<Entry> entries;
};

// Empty text gives 0. Callers pass at most five digits, so the sum cannot overflow.
std::optional<std::size_t> Digits(std::string_view text) {
  std::size_t n = 0;
  for (const char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    if (c < '0' || c > '9') return std::nullopt;
    n = n * 10 + (c - '0');
  }
  return n;
}

// The directory, each entry checked against the record's end.
std::optional<Layout> Read(std::string_view record) {
  if (record.size() < kLeader + 1) return std::nullopt;
  const std::optional<std::size_t> base = Digits(record.substr(12, 5));
  // The size test must come before the look at the octet ahead of the base. A base of 49 leaves 49
  // - 1 - 24 = 24 octets, two whole entries.
  if (!base || *base <= kLeader || *base > record.size() || record[*base - 1] != kFieldEnd ||
      (*base - 1 - kLeader) % kEntry != 0) {
    return std::nullopt;
  }
  Layout layout{*base, {}};
  for (std::size_t at = kLeader; at + kEntry <= *base - 1; at += kEntry) {
    const std::optional<std::size_t> length = Digits(record.substr(at + 3, 4));
    const std::optional<std::size_t> start = Digits(record.substr(at + 7, 5));
    const std::size_t room = record.size() - *base;
    // Start is tested first so that the subtraction cannot wrap below zero.
    if (!length || !start || *start > room || *length > room - *start) return std::nullopt;
    layout.entries.push_back({std::string(record.substr(at, 3)), *length, *start});
  }
  return layout;
}

// Writes `n` as `width` digits at `at`; false when it has more.
bool Put(std::string& out, std::size_t at, std::size_t width, std::size_t n) {
  // Fills from the right: 123 in four digits gives "0123", while 12345 leaves 1 over and so fails.
  for (std::size_t i = width; i-- > 0; n /= 10) out[at + i] = static_cast<char>('0' + n % 10);
  return n == 0;
}

// The record from its leader, entries and data area; "" when a number
// outgrows its digits.
std::string Write(std::string_view leader, const std::vector<Entry>& entries, std::string_view data) {
  std::string out(leader);
  for (const Entry& e : entries) {
    const std::size_t at = out.size();
    out += e.tag;
    // Room for the four length digits and five start digits that Put overwrites.
    out.append(9, '0');
    if (!Put(out, at + 3, 4, e.length) || !Put(out, at + 7, 5, e.start)) return "";
  }
  out += kFieldEnd;
  const std::size_t base = out.size();
  out += data;
  // Both numbers are known only now; two entries give a base of 24 + 24 + 1 = 49.
  if (!Put(out, 0, 5, out.size()) || !Put(out, 12, 5, base)) return "";
  return out;
}

}  // namespace

std::vector<std::string_view> FieldsData(std::string_view record, std::string_view tag) {
  std::vector<std::string_view> out;
  const std::optional<Layout> layout = Read(record);
  if (!layout) return out;
  for (const Entry& e : layout->entries) {
    if (e.tag != tag) continue;
    // A view into `record`, valid only as long as the caller's text is.
    std::string_view data = record.substr(layout->base + e.start, e.length);
    if (!data.empty() && data.back() == kFieldEnd) data.remove_suffix(1);
    out.push_back(data);
  }
  return out;
}

std::optional<std::string_view> FieldData(std::string_view record, std::string_view tag) {
  const std::vector<std::string_view> all = FieldsData(record, tag);
  if (all.empty()) return std::nullopt;
  return all.front();
}

std::string WithFieldData(std::string_view record, std::string_view tag, std::string_view data) {
  std::optional<Layout> layout = Read(record);
  if (!layout) return "";
  for (Entry& e : layout->entries) {
    if (e.tag != tag) continue;
    const std::string_view area = record.substr(layout->base);
    const std::string field = std::string(data) + kFieldEnd;
    // The new field takes the old one's place in the data area.
    const std::string body =
        std::string(area.substr(0, e.start)) + field + std::string(area.substr(e.start + e.length));
    const std::size_t old_start = e.start, old_length = e.length;
    for (Entry& other : layout->entries) {
      // Compares starts, not directory positions, as the two orders may differ. When 5 octets at
      // 10 become 8, a field at 15 moves to 18.
      if (other.start > old_start) other.start = other.start - old_length + field.size();
    }
    e.length = field.size();
    return Write(record.substr(0, kLeader), layout->entries, body);
  }
  return WithFieldAdded(record, tag, data);
}

std::string WithFieldAdded(std::string_view record, std::string_view tag, std::string_view data) {
  std::optional<Layout> layout = Read(record);
  // A tag of another length would break the 12-octet entries.
  if (!layout || tag.size() != 3) return "";
  std::string body(record.substr(layout->base));
  // The new field goes before the record's terminator.
  const bool ended = !body.empty() && body.back() == kRecordEnd;
  if (ended) body.pop_back();
  // The length counts the terminator; the start is the body's end once the record's terminator is
  // off.
  Entry added{std::string(tag), data.size() + 1, body.size()};
  body += data;
  body += kFieldEnd;
  if (ended) body += kRecordEnd;
  std::size_t at = 0;
  for (std::size_t i = 0; i < layout->entries.size(); ++i) {
    // Among 001, 035 and 245, a new 035 goes in at 2, after its equal; a tag below them all stays
    // at 0.
    if (layout->entries[i].tag <= added.tag) at = i + 1;
  }
  layout->entries.insert(layout->entries.begin() + static_cast<std::ptrdiff_t>(at), added);
  return Write(record.substr(0, kLeader), layout->entries, body);
}

}  // namespace quillmend::catalogue_index
