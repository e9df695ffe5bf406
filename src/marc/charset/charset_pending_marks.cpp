// The pending-mark buffer: combining marks held until the letter they
// belong to has been written, and the order in which marks stacked on one
// letter come out.
#include "marc/charset/charset_variant_internal.h"

#include <utility>

#include "marc/generated/record_combining_marks_data.h"
#include "marc/utf8_marc_record.h"

namespace quillmend::marc {

namespace {

// The class-230 marks (the ones above the letter) stack; the others keep
// their places and split the stacks.
constexpr std::int16_t kStackingClass = 230;

}  // namespace

namespace internal {

int CombiningMarkClass(std::string_view mark, MarkList list) {
  for (const CombiningMarkRow& row : kCombiningMarkTable) {
    if (list == MarkList::kMarc8) {
      if (row.marc8 != 0 && mark.size() == 1 && static_cast<unsigned char>(mark[0]) == row.marc8)
        return row.mark_class;
    } else if (mark == row.utf8) {
      return row.mark_class;
    }
  }
  return -1;
}

void AddPendingCombiningMark(PendingMarkBuffer& buffer, std::string_view mark, MarkList list) {
  const int mark_class = CombiningMarkClass(mark, list);
  if (mark_class < 0) return;
  if (buffer.count < 0) buffer.count = 0;
  // Arrival numbers are 16-bit; a field never holds that many marks on one
  // letter, but a hostile one must not wrap the count.
  if (buffer.count >= INT16_MAX) return;
  if (static_cast<size_t>(buffer.count) >= buffer.entries.size())
    buffer.entries.resize(buffer.entries.size() + 5);
  PendingMarkBuffer::Entry& e = buffer.entries[static_cast<size_t>(buffer.count)];
  ++buffer.count;
  e.mark = std::string(mark);
  e.mark_class = static_cast<std::int16_t>(mark_class);
  e.arrival = static_cast<std::int16_t>(buffer.count);
}

std::string EmitPendingCombiningMarks(PendingMarkBuffer& buffer) {
  const size_t n = buffer.count > 0 ? static_cast<size_t>(buffer.count) : 0;
  buffer.count = 0;
  if (n == 0) return {};
  std::vector<PendingMarkBuffer::Entry>& e = buffer.entries;
  // Bubble passes: two neighbouring stacking marks swap when the first came
  // earlier, so each run of them comes out last-come first.
  for (size_t limit = n; limit > 1; --limit) {
    bool swapped = false;
    for (size_t i = 0; i + 1 < limit; ++i) {
      if (e[i].mark_class == kStackingClass && e[i + 1].mark_class == kStackingClass &&
          e[i].arrival < e[i + 1].arrival) {
        std::swap(e[i], e[i + 1]);
        swapped = true;
      }
    }
    if (!swapped) break;
  }
  std::string out;
  for (size_t i = 0; i < n; ++i) out += e[i].mark;
  return out;
}

}  // namespace internal

void Utf8MarcRecordClass::AddPendingCombiningMark(std::string_view mark, internal::MarkList list) {
  internal::AddPendingCombiningMark(pending_marks_, mark, list);
}

std::string Utf8MarcRecordClass::EmitPendingCombiningMarks() {
  return internal::EmitPendingCombiningMarks(pending_marks_);
}

}  // namespace quillmend::marc
