// The validator's tag tables: for one kind of record (bibliographic,
// authority, holdings) the fixed-field and variable-field definitions, the
// obsolete elements with their dates, the mandatory fields and the field
// order. The validation object owns three of them; its readers fill them
// from the ILS's tag-table files or from the cache file, and the checks
// only read them.
//
// Arrays keep the indices the files and the checks use: entry 0 exists and
// holds nothing, real entries are 1 to the Last member, and the Max member
// is the upper bound the array has (its size is Max + 1). Every count and
// index is 16-bit, as the cache file writes them.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace quillmend::validation {

// First and last index, in Ffd or Vfd, of one group's definitions; 0 and 0
// when the group has none.
struct TagPointer {
  std::int16_t First = 0;
  std::int16_t Last = 0;
  bool operator==(const TagPointer&) const = default;
};

// One element of a fixed field.
struct FfdElement {
  std::int16_t Start = 0;  // 1-based; -1 marks an entry not in use
  std::int16_t Length = 0;
  std::int16_t ElementType = 0;
  std::int16_t FirstObsolete = 0;  // -1: no Obsolete entry
  std::int16_t LastObsolete = 0;
  // "*" then every code followed by its mark: "*" valid, "+" obsolete with
  // dated entries, "^" obsolete for every record.
  std::string Codes;
  std::string Name;
  bool operator==(const FfdElement&) const = default;
};

// One definition of a fixed field ("000" leader, "006", "007", "008") for
// one format or 007 category.
struct FfdEntry {
  std::string Tag;
  std::string Repeatable;
  std::string Format;
  std::int16_t DataCount = 0;
  std::int16_t DataMax = 0;
  std::int16_t MinLength = 0;
  std::int16_t MaxLength = 0;
  std::string Mask;  // "x" for a defined position, a blank for an undefined one
  std::vector<FfdElement> Data;
};

// One group of a subfield-order specification.
struct SfdOrderEntry {
  // 0 plain, 1 "#", 2 "!", 3 "^", 4 "@", 5 the last "@" group holding a
  // repeated "@" lead code.
  std::int16_t GroupType = 0;
  std::string GroupCodes;
  bool operator==(const SfdOrderEntry&) const = default;
};

// When, and for which formats, an obsolete field became obsolete.
struct VfdDatedEntry {
  std::string Text;  // record-format letters
  std::string Date;  // the year, 4 characters
  bool operator==(const VfdDatedEntry&) const = default;
};

// One definition of a variable field.
struct VfdEntry {
  std::string Tag;
  std::string Repeatable;    // "Y" or "N"
  std::string ObsoleteFlag;  // "Y" for an obsolete field
  std::int16_t Ind1ObsoleteFirst = 0;
  std::int16_t Ind1ObsoleteLast = 0;
  std::string Ind1Codes;  // values, each followed by "*" (current) or "+" (obsolete)
  std::int16_t Ind2ObsoleteFirst = 0;
  std::int16_t Ind2ObsoleteLast = 0;
  std::string Ind2Codes;
  std::int16_t SfdObsoleteFirst = 0;
  std::int16_t SfdObsoleteLast = 0;
  // Per subfield: code, repeatability ("Y", "N", "X" for a dated rule) and
  // "*" or "+".
  std::string SfdCodes;
  std::vector<SfdOrderEntry> SfdOrder;
  std::vector<VfdDatedEntry> ObsoleteDates;  // entries 1 to ObsoleteDateCount
  std::int16_t SfdOrderLast = 0;
  std::int16_t SfdOrderMax = 0;
  std::int16_t ObsoleteDateCount = 0;
  std::string SfdOrderLeadCodes;
  // Per required subfield: code and "*" (always) or "+" (after a date).
  std::string SfdMandatory;
  std::string Formats;  // the record formats the definition applies to
};

// What is obsolete (Key), since when (Date) and for which formats.
struct ObsoleteEntry {
  std::string Key;
  std::string Date;
  std::string Formats;
  bool operator==(const ObsoleteEntry&) const = default;
};

struct FieldOrderRange {
  std::string StartTag;
  std::string EndTag;
  std::string Method;  // "G", "T", "2", "I" or "A"
  bool operator==(const FieldOrderRange&) const = default;
};

struct TagTable {
  std::string Kind;  // "B", "A" or "H"; set once by the validation object
  std::int16_t FfdLast = 0;
  std::int16_t FfdMax = 0;
  std::int16_t VfdLast = 0;
  std::int16_t VfdMax = 0;
  std::int16_t ObsoleteLast = 0;
  std::int16_t ObsoleteMax = 0;
  std::int16_t ExtendedFieldOrderLast = -1;  // ExtendedFieldOrder is 0-based; -1: none
  TagPointer Ptr000;
  TagPointer Ptr006;
  TagPointer Ptr007;
  TagPointer Ptr008;
  std::array<TagPointer, 10> PtrHundred;  // by the tag's first digit
  std::string MandatoryFields;            // tags separated by one blank
  std::string FieldOrder;                 // one order letter per hundred
  std::vector<FieldOrderRange> ExtendedFieldOrder;
  std::vector<FfdEntry> Ffd = std::vector<FfdEntry>(1);
  std::vector<VfdEntry> Vfd = std::vector<VfdEntry>(1);
  std::vector<ObsoleteEntry> Obsolete = std::vector<ObsoleteEntry>(1);
};

}  // namespace quillmend::validation
