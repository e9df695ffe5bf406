// Special tests 1 and 6: the characters at fixed positions of a field
// involved (or, for 6, of one of its subfields) against a set of allowed
// characters. Test 1 wants every character in the set, test 6 one of them;
// test 1 reads a range p-q up to q, test 6 up to q - 1.
#include "validation/orvik_class_utf8.h"

#include <algorithm>
#include <initializer_list>
#include <optional>
#include <string>

#include "marc/utf8_marc_record.h"
#include "validation/special/special_internal.h"

namespace quillmend::validation {
namespace {

// TAG/positions,SET read from an argument; `form` is the digestion.
struct PositionsArgument {
  std::string tag;
  std::int64_t start = 0;  // 1-based, both ends included
  std::int64_t end = 0;
  char code = 0;  // test 6's subfield form
  std::string set;
  std::int16_t form = 0;
};

// The part before the first comma with "/" at position 4 and a position
// text after it; nullopt otherwise.
std::optional<PositionsArgument> ReadHead(std::string_view arg, std::string_view& positions) {
  const std::size_t comma = arg.find(',');
  if (comma == std::string_view::npos) return std::nullopt;
  const std::string_view head = arg.substr(0, comma);
  if (!internal::CharIs(head, 4, '/') || head.size() < 5) return std::nullopt;
  PositionsArgument a;
  a.tag = std::string(head.substr(0, 3));
  a.set = std::string(arg.substr(comma + 1));
  positions = head.substr(4);
  return a;
}

std::optional<PositionsArgument> ReadTest1Argument(std::string_view arg) {
  std::string_view positions;
  std::optional<PositionsArgument> a = ReadHead(arg, positions);
  if (!a) return std::nullopt;
  const std::size_t dash = positions.find('-');
  if (dash == std::string_view::npos) {
    a->start = a->end = internal::ArgumentNumber(positions) + 1;
    a->form = 1;
    return a;
  }
  const std::int64_t p = internal::ArgumentNumber(positions.substr(0, dash));
  const std::int64_t q = internal::ArgumentNumber(positions.substr(dash + 1));
  if (q < p + 1 || q < 1) return std::nullopt;
  a->start = p + 1;
  a->end = q + 1;
  a->form = 2;
  return a;
}

std::optional<PositionsArgument> ReadTest6Argument(std::string_view arg) {
  std::string_view positions;
  std::optional<PositionsArgument> a = ReadHead(arg, positions);
  if (!a) return std::nullopt;
  const std::size_t dash = positions.find('-');
  if (dash == std::string_view::npos) {
    if (a->tag.starts_with("00")) {
      a->start = a->end = internal::ArgumentNumber(positions) + 1;
      a->form = 1;
      return a;
    }
    // A code of one character only: the set then begins right after the
    // comma at position 6, however often the argument is read.
    if (positions.size() != 1) return std::nullopt;
    a->code = positions[0];
    a->form = 11;
    return a;
  }
  a->start = internal::ArgumentNumber(positions.substr(0, dash)) + 1;
  a->end = internal::ArgumentNumber(positions.substr(dash + 1));
  if (a->end < a->start + 1 || a->end < 1) return std::nullopt;
  a->form = 2;
  return a;
}

// The argument by the stored digestion: parsed at the first call (the
// digestion records the form, or -1), re-read by later calls of a usable
// form; nullopt when there is nothing to do.
template <class Reader>
std::optional<PositionsArgument> ArgumentOf(std::string_view arg, std::int16_t& digestion, Reader read,
                                            std::initializer_list<std::int16_t> forms) {
  if (digestion == 0) {
    std::optional<PositionsArgument> a = read(arg);
    digestion = a ? a->form : -1;
    return a;
  }
  if (std::find(forms.begin(), forms.end(), digestion) == forms.end()) return std::nullopt;
  return read(arg);
}

// The positions `start` to `end` of `text` that exist, and whether some of
// the range lies outside the text (a position without a character).
struct Span {
  std::string_view present;
  bool some_missing = false;
};
Span SpanOf(std::string_view text, std::int64_t start, std::int64_t end) {
  const auto size = static_cast<std::int64_t>(text.size());
  Span s;
  s.some_missing = start < 1 || end > size;
  const std::int64_t from = std::max<std::int64_t>(start, 1);
  const std::int64_t to = std::min<std::int64_t>(end, size);
  if (from <= to) s.present = text.substr(static_cast<std::size_t>(from - 1), static_cast<std::size_t>(to - from + 1));
  return s;
}

bool InSet(std::string_view set, std::string_view character) {
  return !character.empty() && set.find(character) != std::string_view::npos;
}

}  // namespace

void OrvikClassUtf8::SpecialTest_00001_PositionsInSet() {
  const std::optional<PositionsArgument> a =
      ArgumentOf(match_spec_code_, match_spec_digestion_, ReadTest1Argument, {1, 2});
  if (!a) return;
  const FieldInvolved* entry = internal::FirstInvolved(fields_involved_, a->tag);
  if (entry == nullptr) return;
  const Span span = SpanOf(entry->Text, a->start, a->end);
  // A position past the text has no character, which passes unless the set
  // is empty: an empty set holds nothing.
  bool all_in = !(span.some_missing && a->set.empty());
  for (std::size_t i = 0; all_in && i < span.present.size(); ++i) all_in = InSet(a->set, span.present.substr(i, 1));
  test_result_ = all_in ? kMatchHolds : kMatchFails;
}

void OrvikClassUtf8::SpecialTest_00006_AnyCharacterInSet() {
  const std::optional<PositionsArgument> a =
      ArgumentOf(match_spec_code_, match_spec_digestion_, ReadTest6Argument, {1, 2, 11});
  if (!a) return;
  const FieldInvolved* entry = internal::FirstInvolved(fields_involved_, a->tag);
  if (entry == nullptr) return;
  marc::Utf8MarcRecordClass& record = RecordUnderValidation();
  if (a->form == 11) {
    std::string subfield;
    if (record.ExtractSubfield(entry->Text, std::string(1, a->code), subfield, 1) == 0) {
      test_result_ = kMatchNoResult;
      return;
    }
    // One character at a time: in a UTF-8 record all octets of a character
    // are looked for together, so no octet matches inside another letter.
    const bool utf8 = record.CharacterSetOut() == "U";
    test_result_ = kMatchFails;
    for (std::size_t i = 0; i < subfield.size();) {
      const std::size_t n = utf8 ? internal::Utf8OctetsAt(subfield, i) : 1;
      const std::string_view character = std::string_view(subfield).substr(i, n);
      if (InSet(a->set, character)) {
        test_result_ = kMatchHolds;
        return;
      }
      i += character.size();
    }
    return;
  }
  const Span span = SpanOf(entry->Text, a->start, a->end);
  bool any_in = span.some_missing && !a->set.empty();
  for (std::size_t i = 0; !any_in && i < span.present.size(); ++i) any_in = InSet(a->set, span.present.substr(i, 1));
  test_result_ = any_in ? kMatchHolds : kMatchFails;
}

}  // namespace quillmend::validation
