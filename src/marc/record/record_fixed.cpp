// Fixed fields: positions of the record's 008 wherever the cursor stands,
// positions of the current 006, 007 or 008, and the default 008s.
#include "marc/utf8_marc_record.h"

#include <array>

#include "common/component_error.h"
#include "marc/record/record_internal.h"

namespace quillmend::marc {

using internal::FieldAt;
using internal::FieldEntry;

namespace {

// Default 008 by format code, positions 0-5 the date placeholder. The
// community-information ("Q") and classification ("W") templates follow
// those formats (15 and 14 characters).
struct Template008 {
  std::string_view format;
  std::string_view text;
};
// Lengths differ by format: the "H" and "U" texts have 32 characters. The array size must equal
// the number of rows, since a spare empty row would match an empty format code and substr(6) on
// its empty text would throw.
constexpr std::array<Template008, 11> kTemplates008{{
    {"A", "000000n| aaannaabn          |n ana     d"},
    {"B", "000000n                      000 0     d"},
    {"D", "000000n                   |   000 0    d"},
    {"F", "000000n           |||            |     d"},
    {"H", "0000000u    8   1001uu   0000000"},
    {"M", "000000n           |||                  d"},
    {"P", "000000n                  |     0       d"},
    {"Q", "000000uuuuuuunk"},
    {"S", "000000n            |         0         d"},
    {"U", "0000000u    0   1001aa   0000000"},
    {"W", "000000aaaaaaaa"},
}};

// Skeleton of an empty 007 by the category about to be set.
std::string Skeleton007(std::string_view category) {
  // Blanks come first, then fill characters: "m" gives 17 blanks and 6 fills, 23 characters in
  // all.
  const struct {
    std::string_view category;
    size_t blanks;
    size_t fills;
  } kSkeletons[] = {{"a", 8, 0}, {"c", 14, 0}, {"d", 6, 0}, {"f", 10, 0}, {"g", 9, 0},
                    {"h", 13, 0}, {"k", 6, 0}, {"m", 17, 6}, {"o", 2, 0}, {"q", 2, 0},
                    {"r", 9, 6}, {"s", 14, 0}, {"t", 2, 0}, {"v", 9, 0}, {"z", 2, 0}};
  // The whole new value is compared, so only a one-letter value finds its row; others get the 14
  // blanks.
  for (const auto& s : kSkeletons)
    if (s.category == category) return std::string(s.blanks, ' ') + std::string(s.fills, internal::kFill);
  return std::string(14, ' ');
}

bool IsFixedFieldTag(std::string_view tag) {
  // An empty tag is ruled out first, because find() would report it at position 0.
  return !tag.empty() && std::string_view("006 007 008").find(tag) != std::string_view::npos;
}

}  // namespace

namespace internal {
std::string LocalTimestamp(const char* format);
}  // namespace internal

// Positions count from 0, and a part that would pass position 39 gives an empty string: position
// 35 with length 3 is read, 38 with length 3 is not. If the stored text is shorter than the part
// asked for, only what is there comes back.
std::string Utf8MarcRecordClass::Get008Value(int Marc008Position, int Marc008Length) const {
  const FieldEntry* f = FieldAt(fields_, fld008_index_);
  if (f == nullptr || Marc008Position < 0 || Marc008Length <= 0 ||
      Marc008Position + Marc008Length > 40)
    return {};
  // A 008 that has no subfield entry yet reads as blanks of the length asked for.
  if (f->last_used < 0) return std::string(static_cast<size_t>(Marc008Length), ' ');
  // A control field's text is its one subfield's: the part is taken from
  // the store, with no copy of the whole.
  std::string whole;
  // May view the string above, which is therefore declared outside the branch and lives until the
  // result is copied.
  std::string_view text;
  if (f->control) {
    if (f->first_sfd >= 0 && f->first_sfd < static_cast<int>(f->subfields.size()))
      text = TextOf(f->subfields[static_cast<size_t>(f->first_sfd)]);
  } else {
    whole = internal::FieldText(*f, texts_);
    text = whole;
  }
  return std::string(
      internal::Mid(text, static_cast<size_t>(Marc008Position), static_cast<size_t>(Marc008Length)));
}

// Overwrites as many positions as the new value has characters and leaves the rest. An empty
// value, a missing 008 or a value reaching past position 39 changes nothing, and the caller is not
// told.
void Utf8MarcRecordClass::Change008Value(int iStartingPosition, std::string_view sNew008Value) {
  FieldEntry* f = FieldAt(fields_, fld008_index_);
  const int n = static_cast<int>(sNew008Value.size());
  if (f == nullptr || n == 0 || iStartingPosition < 0 || iStartingPosition + n > 40 ||
      iStartingPosition > 39)
    return;
  if (f->last_used >= 0) {
    internal::SubfieldEntry& e = f->subfields[static_cast<size_t>(f->first_sfd >= 0 ? f->first_sfd : 0)];
    // SafeStuff counts from 1, hence the + 1: position 35 is passed as 36.
    SetText(e, SafeStuff(TextOf(e), iStartingPosition + 1, n, sNew008Value));
    f->subfields_run = {};
  } else {
    // A 008 added without text gets its first subfield entry now.
    const int saved_field = fld_pointer_;
    const int saved_subfield = sfd_pointer_;
    // SfdAdd works on the current field, so the cursor is set on the 008 for the call and then
    // both pointers are restored; the caller's place in the record does not change.
    fld_pointer_ = fld008_index_;
    parsing_ = true;
    SfdAdd("", SafeStuff("", iStartingPosition + 1, n, sNew008Value));
    parsing_ = false;
    fld_pointer_ = saved_field;
    sfd_pointer_ = saved_subfield;
  }
  // Looked up again rather than kept across SfdAdd. Both branches mark the 008 as changed.
  f = FieldAt(fields_, fld008_index_);
  f->changed = true;
}

std::string Utf8MarcRecordClass::GetFixedField(int iMarcStartingPosition, int iLength) const {
  // Negative arguments throw even when no field is current, whereas Get008Value and
  // ChangeFixedField quietly return.
  if (iMarcStartingPosition < 0 || iLength < 0)
    throw ComponentError(5, "MarcClass", "Invalid procedure call or argument");
  const FieldEntry* f = FieldAt(fields_, fld_pointer_);
  if (f == nullptr || !IsFixedFieldTag(f->tag)) return {};
  // Mid only views the field text; the copy is made within the same expression, while that text
  // still exists.
  return std::string(internal::Mid(FldText(), static_cast<size_t>(iMarcStartingPosition),
                                   static_cast<size_t>(iLength)));
}

void Utf8MarcRecordClass::ChangeFixedField(int iMarcStartingPosition, int iLength,
                                           std::string_view sNewValue) {
  FieldEntry* f = FieldAt(fields_, fld_pointer_);
  if (f == nullptr || iMarcStartingPosition < 0 || iLength < 1 || !IsFixedFieldTag(f->tag)) return;
  std::string text = FldText();
  // An empty field is first built at full length, so that there are positions to replace.
  if (text.empty()) {
    if (f->tag == "006") {
      text = std::string(18, ' ');
    } else if (f->tag == "007") {
      text = Skeleton007(sNewValue);
    } else {
      // With the six date digits in front, the lengths are 32 for "H", 15 for "Q", 14 for "W" and
      // 40 otherwise, matching the Default008 texts of those formats.
      const size_t blanks = format_code_ == "H" ? 26 : format_code_ == "Q" ? 9 : format_code_ == "W" ? 8 : 34;
      text = internal::LocalTimestamp("%y%m%d") + std::string(blanks, ' ');
    }
  }
  // The text is never lengthened to reach a position. An 8-character 007 takes a change at
  // position 7 but not at 8; in the latter case the text is stored as it was, or as the bare
  // skeleton if the field was empty.
  if (text.size() >= static_cast<size_t>(iMarcStartingPosition) + static_cast<size_t>(iLength))
    text = SafeStuff(text, iMarcStartingPosition + 1, iLength, sNewValue);
  if (f->last_used >= 0) {
    SetText(f->subfields[static_cast<size_t>(f->first_sfd >= 0 ? f->first_sfd : 0)], text);
    f->subfields_run = {};
  } else {
    const int saved_subfield = sfd_pointer_;
    // Kept so that filling an empty field through SfdAdd leaves its changed mark as it was, unlike
    // Change008Value.
    const bool changed = f->changed;
    parsing_ = true;
    SfdAdd("", text);
    parsing_ = false;
    SfdPointer(saved_subfield);
    FieldAt(fields_, fld_pointer_)->changed = changed;
  }
}

std::string Utf8MarcRecordClass::Default008(std::string_view sSingleCharacterMarcFormatCode,
                                            std::string_view sSuppliedDateOfCreation) const {
  // Any six-character date is taken as given, digits or not; any other length means today's local
  // date.
  const std::string date = sSuppliedDateOfCreation.size() == 6 ? std::string(sSuppliedDateOfCreation)
                                                               : internal::LocalTimestamp("%y%m%d");
  // The placeholder is cut off and the date put in its place: "W" gives the date and eight "a". An
  // unknown format code gives an empty string.
  for (const Template008& t : kTemplates008)
    if (t.format == sSingleCharacterMarcFormatCode) return date + std::string(t.text.substr(6));
  return {};
}

}  // namespace quillmend::marc
