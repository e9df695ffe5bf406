// Building blocks of the fixed-field definitions: appending an element,
// finding the leader's element section of an ILS file, finding an element
// of the bibliographic 008 definitions, and the 006 definitions made from
// the material 008 definitions.
#include "validation/orvik_class_utf8.h"

#include <string>

#include "common/ini.h"
#include "validation/setup/validator_internal.h"

namespace quillmend::validation {
namespace {

// The form of material (006/00 codes) of a material 008 definition, by the
// first letter of its format; other letters keep the format.
std::string FormsOfMaterial(const std::string& format) {
  // An empty format takes the default branch and comes back empty, since front() may not be called
  // on an empty string.
  switch (format.empty() ? '\0' : format.front()) {
    case 'B': return "at";
    case 'D': return "m";
    case 'F': return "gkor";
    case 'M': return "cdij";
    case 'P': return "ef";
    case 'S': return "s";
    case 'U': return "p";
    default: return format;
  }
}

}  // namespace

bool OrvikClassUtf8::AddFixedFieldElement(TagTable& table, std::int16_t start, std::int16_t length,
                                          std::string_view name, std::int16_t element_type) {
  // The element goes to the definition at FfdLast, so that definition must be in the table before
  // its elements are added.
  return AppendFixedFieldElement(table, static_cast<std::size_t>(table.FfdLast), start, length, name, element_type);
}

bool OrvikClassUtf8::AppendFixedFieldElement(TagTable& table, std::size_t definition, std::int16_t start,
                                             std::int16_t length, std::string_view name,
                                             std::int16_t element_type, std::string_view failure_title) {
  FfdEntry& d = table.Ffd[definition];
  // Room is made before DataCount moves, so a failed resize leaves no half-made element counted.
  const std::string failure = internal::RoomForNext(d.Data, d.DataCount, d.DataMax, 10);
  if (!failure.empty()) {
    context_.MessageBox(failure_title,
                        "Attempting to resize: X.Ffd(X.FfdLast).Data(X.Ffd(X.FfdLast).DataMax)\n" + failure);
    return false;
  }
  // Elements are counted from 1: with DataCount at 0 the first one lands in Data[1], which is
  // where FindBib008Element begins its search.
  ++d.DataCount;
  FfdElement& e = d.Data[static_cast<std::size_t>(d.DataCount)];
  // The slot is reset first. Codes is not set here; the value readers write it into
  // Data[DataCount] once this has returned true.
  e = FfdElement{};
  e.FirstObsolete = -1;
  e.Start = start;
  e.Length = length;
  e.Name = std::string(name);
  e.ElementType = element_type;
  return true;
}

void OrvikClassUtf8::ReadLeaderElementSection(std::string_view file_name, std::string& result) {
  // The first line of 000Code names the section that holds the leader elements; further lines of
  // it are not used.
  std::string lines = kept_files_.ReadIniSection(file_name, "000Code", "\t");
  const std::string first = internal::TakeUntil(lines, "\t");
  result = kept_files_.ReadIniSection(file_name, internal::SectionNamedByLine(first), "\t");
}

// The outputs tell three cases apart: both 0 when no definition has the format, a definition with
// element 0 when nothing begins at start, and both set when the element is found. start is
// 1-based, as in FfdElement.
void OrvikClassUtf8::FindBib008Element(std::int16_t& definition, std::int16_t& element, std::string_view format,
                                       std::int16_t start) const {
  definition = 0;
  element = 0;
  const TagTable& t = gblsConfigBTags;
  for (int i = t.Ptr008.First; i <= t.Ptr008.Last && i < static_cast<int>(t.Ffd.size()); ++i) {
    const FfdEntry& d = t.Ffd[static_cast<std::size_t>(i)];
    if (d.Tag != "008" || d.Format != format) continue;
    if (i == 0) return;  // index 0 holds nothing: not found
    definition = static_cast<std::int16_t>(i);
    for (int k = 1; k <= d.DataCount; ++k) {
      if (d.Data[static_cast<std::size_t>(k)].Start == start) {
        element = static_cast<std::int16_t>(k);
        return;
      }
    }
    // The first definition of the format settles the answer, even when it has no element at start.
    return;
  }
}

void OrvikClassUtf8::Derive006Definitions() {
  // Works on gblsConfigBTags itself, so the Ptr008 range of that table must be complete before the
  // call.
  TagTable& t = gblsConfigBTags;
  const std::int16_t last_before = t.Ptr006.Last;
  t.Ptr006.First = static_cast<std::int16_t>(t.FfdLast + 1);
  const int first = t.Ptr008.First;
  const int last = t.Ptr008.Last;
  for (int i = first; i <= last; ++i) {
    // Passes over the all-formats definition BDFMPSU and keeps the one-letter materials.
    if (t.Ffd[static_cast<std::size_t>(i)].Format.size() != 1) continue;
    const std::string failure = internal::RoomForNext(t.Ffd, t.FfdLast, t.FfdMax, 10);
    if (!failure.empty()) {
      context_.MessageBox("RTTVBib006",
                          "Attempting to resize: gblsConfigBTags.Ffd(0 To gblsConfigBTags.FfdMax)\n" + failure);
      t.Ptr006.Last = last_before;
      return;
    }
    ++t.FfdLast;
    // Copied by value, so the 008 definition keeps its own tag, lengths and starts.
    FfdEntry copy = t.Ffd[static_cast<std::size_t>(i)];
    copy.Tag = "006";
    copy.Repeatable = "Y";
    // One form-of-material code plus the 17 positions taken from 008/18-34 make 18.
    copy.MinLength = 18;
    copy.MaxLength = 18;
    copy.Format = FormsOfMaterial(copy.Format);
    for (int k = 1; k <= copy.DataCount; ++k) {
      // Start is 1-based: 008/18 is stored as 19 and becomes 2, which is 006/01; 008/34 is stored
      // as 35 and becomes 18. The language at 008/35 is stored as 36 and gets -1.
      FfdElement& e = copy.Data[static_cast<std::size_t>(k)];
      // 008/18-34 become 006/01-17; the rest is taken out of use.
      e.Start = (e.Start > 18 && e.Start < 36) ? static_cast<std::int16_t>(e.Start - 17) : std::int16_t{-1};
    }
    t.Ffd[static_cast<std::size_t>(t.FfdLast)] = std::move(copy);
  }
  t.Ptr006.Last = t.FfdLast;
}

}  // namespace quillmend::validation
