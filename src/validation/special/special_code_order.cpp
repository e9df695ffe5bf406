// Special tests and forces 5 and 9: a range of one-character codes in a
// field involved (008/18-21, 008/24-27 ...). Number 5 wants the codes in
// ascending order, left-justified and without repeats; number 9 wants no
// repeats and no leading blanks, and its force leaves the order of a map's
// relief codes as it is.
#include "validation/orvik_class_utf8.h"

#include <optional>
#include <string>
#include <utility>

#include "common/ascii.h"
#include "marc/utf8_marc_record.h"
#include "validation/special/special_internal.h"

namespace quillmend::validation {
namespace {

// TAG/p-q with p < q.
struct CodeRange {
  std::string tag;
  std::int64_t p = 0;
  std::int64_t start = 0;  // p + 1
  std::int64_t length = 0;
};

std::optional<CodeRange> ReadRange(std::string_view arg) {
  if (!internal::CharIs(arg, 4, '/')) return std::nullopt;
  const std::string_view positions = arg.substr(4);
  const std::size_t dash = positions.find('-');
  if (dash == std::string_view::npos) return std::nullopt;
  CodeRange r;
  r.tag = std::string(arg.substr(0, 3));
  r.p = internal::ArgumentNumber(positions.substr(0, dash));
  const std::int64_t q = internal::ArgumentNumber(positions.substr(dash + 1));
  if (q < 1 || q <= r.p || r.p < 0) return std::nullopt;
  r.start = r.p + 1;
  r.length = q - r.p + 1;
  return r;
}

// The range by the digestion: 2 once parsed, -1 for an unusable argument.
std::optional<CodeRange> RangeOf(std::string_view arg, std::int16_t& digestion) {
  if (digestion != 0 && digestion != 2) return std::nullopt;
  std::optional<CodeRange> r = ReadRange(arg);
  if (digestion == 0) digestion = r ? 2 : -1;
  return r;
}

bool Less(char a, char b) { return static_cast<unsigned char>(a) < static_cast<unsigned char>(b); }

// One exchange pass per round over a range that shrinks by one, until a
// pass swaps nothing; true when anything moved.
bool ExchangeSort(std::string& codes, bool shrink) {
  bool moved = false;
  for (std::size_t end = codes.size(); end > 1;) {
    bool swapped = false;
    for (std::size_t i = 0; i + 1 < end; ++i) {
      if (Less(codes[i + 1], codes[i])) {
        std::swap(codes[i], codes[i + 1]);
        swapped = true;
      }
    }
    if (!swapped) break;
    moved = true;
    if (shrink) --end;
  }
  return moved;
}

bool LongEnough(const FieldInvolved& e, const CodeRange& r) {
  return static_cast<std::int64_t>(e.Text.size()) >= r.start + r.length - 1;
}

}  // namespace

void OrvikClassUtf8::SpecialTest_00005_CodeOrder(bool correct) {
  const std::optional<CodeRange> r = RangeOf(match_spec_code_, match_spec_digestion_);
  if (!r) return;
  marc::Utf8MarcRecordClass& record = RecordUnderValidation();
  const auto length = static_cast<std::size_t>(r->length);
  bool any_of_tag = false;
  bool any_needs_change = false;
  for (FieldInvolved& e : fields_involved_) {
    if (e.Tag != r->tag) continue;
    any_of_tag = true;
    if (!LongEnough(e, *r)) continue;
    const std::string run(internal::Mid(e.Text, r->start, r->length));
    bool needs_change = run[0] == ' ';
    std::string codes(common::Trim(run));
    if (codes.size() >= 2 && ExchangeSort(codes, true)) needs_change = true;
    for (std::size_t i = codes.size(); i-- > 1;) {
      if (codes[i] == codes[i - 1]) {
        codes.erase(i, 1);
        needs_change = true;
      }
    }
    if (!needs_change) continue;
    any_needs_change = true;
    if (!correct) continue;
    CorrectEntry(e,
                 record.SafeStuff(e.Text, static_cast<std::int32_t>(r->start), static_cast<std::int32_t>(r->length),
                                  internal::PadRight(codes, length)),
                 r->tag,
                 "Order of " + std::to_string(r->length) + " codes in " + r->tag + " field at position " +
                     std::to_string(r->p) + " changed");
  }
  if (correct) return;
  if (any_needs_change) {
    test_result_ = kMatchFails;
  } else if (any_of_tag) {
    test_result_ = kMatchHolds;
  }
}

void OrvikClassUtf8::SpecialTest_00009_RedundantCodes(bool correct) {
  const std::optional<CodeRange> r = RangeOf(match_spec_code_, match_spec_digestion_);
  if (!r) return;
  FieldInvolved* e = internal::FirstInvolved(fields_involved_, r->tag);
  if (e == nullptr || !LongEnough(*e, *r)) return;
  const auto length = static_cast<std::size_t>(r->length);
  const std::string run(internal::Mid(e->Text, r->start, r->length));
  std::string codes(common::Trim(run));
  if (codes.empty()) return;
  // From the end, so that the first of a repeated code stays.
  for (std::size_t i = codes.size(); i-- > 0;) {
    const char c = codes[i];
    if (c == internal::kFillCharacter) continue;
    const bool elsewhere = codes.find(c) != i || codes.find(c, i + 1) != std::string::npos;
    if (elsewhere) codes[i] = ' ';
  }
  if (internal::PadRight(codes, length) == run) return;
  if (!correct) {
    test_result_ = kMatchFails;
    return;
  }
  // A map's relief codes (008/18-21) keep the cataloguer's order.
  const bool cartographic = marc_record_.size() > 6 && (marc_record_[6] == 'e' || marc_record_[6] == 'f');
  if (!(r->p == 18 && cartographic)) ExchangeSort(codes, false);
  const std::string result = internal::PadRight(common::Trim(codes), length);
  if (result == run) return;
  marc::Utf8MarcRecordClass& record = RecordUnderValidation();
  CorrectEntry(*e,
               record.SafeStuff(e->Text, static_cast<std::int32_t>(r->start), static_cast<std::int32_t>(r->length),
                                result),
               r->tag,
               "Redundant codes removed and remaining codes resorted in " + r->tag + " field at position " +
                   std::to_string(r->p));
}

}  // namespace quillmend::validation
