// Special force 18: a field involved gets a new tag and, optionally, new
// indicators (both or one) or a new code for one subfield throughout.
#include "validation/orvik_class_utf8.h"

#include <optional>
#include <string>

#include "validation/special/special_internal.h"

namespace quillmend::validation {
namespace {

// Parses the argument into a TagChange and applies it to one entry of fields_involved_. The form
// is kept in match_spec_digestion_ from the first call on, and -1 there makes later calls return
// at once. A change is written into the entry, marked with State 1 and described in dll_change_;
// when nothing changes, all three stay as they were.
constexpr std::int16_t kTag = 1;
constexpr std::int16_t kTagAndIndicators = 2;
constexpr std::int16_t kTagAndOneIndicator = 3;
constexpr std::int16_t kTagAndCode = 4;

struct TagChange {
  std::int16_t form = 0;
  std::string old_tag;
  std::string new_tag;
  std::string indicators;    // form 2
  std::size_t position = 0;  // form 3: 1 or 2
  char value = 0;            // form 3
  std::string old_key;       // form 4: delimiter and code
  std::string new_key;
};

// The lengths of the two halves around the first comma choose the form: "245,246" is form 1,
// "245,246:10" form 2, "245,246:2=4" form 3 with position 2 and value '4', and "650/x,650/v" form
// 4. Anything else gives nullopt.
std::optional<TagChange> ReadTagChange(std::string_view arg) {
  const std::size_t comma = arg.find(',');
  if (comma == std::string_view::npos) return std::nullopt;
  const std::string_view first = arg.substr(0, comma);
  const std::string_view second = arg.substr(comma + 1);
  TagChange c;
  c.old_tag = std::string(first.substr(0, 3));
  c.new_tag = std::string(second.substr(0, 3));
  if (first.size() == 3) {
    if (second.size() == 3) {
      // Only this form refuses equal tags; the others may keep the tag and change just indicators
      // or a code.
      if (c.new_tag == c.old_tag) return std::nullopt;
      c.form = kTag;
    } else if (second.size() == 6 && second[3] == ':') {
      c.indicators = std::string(second.substr(4, 2));
      c.form = kTagAndIndicators;
    } else if (second.size() == 7 && second[3] == ':' && second[5] == '=') {
      const std::int64_t p = internal::ArgumentNumber(second.substr(4, 1));
      if (p != 1 && p != 2) return std::nullopt;
      c.position = static_cast<std::size_t>(p);
      c.value = second[6];
      c.form = kTagAndOneIndicator;
    } else {
      return std::nullopt;
    }
    return c;
  }
  if (first.size() != 5 || first[3] != '/' || second.size() != 5 || second[3] != '/') return std::nullopt;
  c.old_key = internal::SubfieldKey(first[4]);
  c.new_key = internal::SubfieldKey(second[4]);
  // Equal keys must be refused here, or the replacing loop of form 4 would find the same spot
  // forever.
  if (c.old_key == c.new_key) return std::nullopt;
  c.form = kTagAndCode;
  return c;
}

}  // namespace

void OrvikClassUtf8::SpecialForce_00018_ChangeTag() {
  if (match_spec_digestion_ < 0) return;
  const std::optional<TagChange> c = ReadTagChange(match_spec_code_);
  if (match_spec_digestion_ == 0) match_spec_digestion_ = c ? c->form : -1;
  if (!c || c->form != match_spec_digestion_) return;
  FieldInvolved* entry = internal::FirstInvolved(fields_involved_, c->old_tag);
  if (entry == nullptr) return;

  if (c->form == kTag) {
    entry->Tag = c->new_tag;
    entry->State = 1;
    dll_change_.Text = c->old_tag + " changed to " + c->new_tag;
    dll_change_.Tag = c->old_tag;
    return;
  }
  if (c->form == kTagAndIndicators || c->form == kTagAndOneIndicator) {
    std::string indicators = c->indicators;
    if (c->form == kTagAndOneIndicator) {
      // Padding to two characters keeps the index below in range when the entry has fewer
      // indicators.
      indicators = internal::PadRight(entry->Ind, 2);
      indicators[c->position - 1] = c->value;
    }
    // Tag and indicators already as asked: nothing is changed, so nothing
    // is reported.
    if (c->new_tag == entry->Tag && indicators == entry->Ind) return;
    // The text is built before the entry is overwritten, since it quotes the old indicators.
    dll_change_.Text = c->old_tag + ":" + entry->Ind + " changed to " + c->new_tag + ":" + indicators;
    dll_change_.Tag = c->old_tag;
    entry->Tag = c->new_tag;
    entry->Ind = indicators;
    entry->State = 1;
    return;
  }
  // The new tag stands and is reported even when the old code never occurs; if it does occur, the
  // later text replaces this one.
  if (c->new_tag != c->old_tag) {
    entry->Tag = c->new_tag;
    entry->State = 1;
    dll_change_.Text = c->old_tag + " changed to " + c->new_tag;
    dll_change_.Tag = c->old_tag;
  }
  bool recoded = false;
  // Both keys are two octets, so replacing keeps the length and the search can resume at the same
  // place.
  for (std::size_t at = entry->Text.find(c->old_key); at != std::string::npos; at = entry->Text.find(c->old_key, at)) {
    entry->Text.replace(at, 2, c->new_key);
    recoded = true;
  }
  if (!recoded) return;
  entry->State = 1;
  dll_change_.Text = c->old_tag + "/" + c->old_key + " changed to " + c->new_tag + "/" + c->new_key;
  dll_change_.Tag = c->old_tag;
}

}  // namespace quillmend::validation
