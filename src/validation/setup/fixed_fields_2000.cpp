// Fixed-field definitions of the ILS's 2000 layout: the leader of each
// kind, the 007 categories of the bibliographic table and the 008
// materials, each read from the element section its code line names.
#include "validation/orvik_class_utf8.h"

#include <string>

#include "common/ini.h"
#include "marc/utf8_marc_record.h"
#include "validation/setup/validator_internal.h"

namespace quillmend::validation {
namespace {

// The format of an 008 element section, by the words its name holds.
std::string MaterialOf(const std::string& comparison_form) {
  // The first word found in the name wins, so the order of the table matters. The words are in
  // upper case and the search is exact, hence the normalized name from the caller. A name with
  // none of them is returned whole and becomes the format itself.
  struct Word {
    std::string_view word;
    std::string_view format;
  };
  // "MUSIC" is looked for before "MAP".
  static constexpr Word kWords[] = {{"BOOKS", "B"},  {"COMPUTER", "D"}, {"VISUAL", "F"},
                                    {"MUSIC", "M"},  {"MAP", "P"},      {"SERIAL", "S"},
                                    {"MIXED", "U"},  {"AUTHORITY", "A"}, {"HOLDING", "H"}};
  for (const Word& w : kWords) {
    if (comparison_form.find(w.word) != std::string::npos) return std::string(w.format);
  }
  return comparison_form;
}

}  // namespace

std::string OrvikClassUtf8::FixedFieldFileOf(std::string_view kind) const {
  if (kind == "B") return FileIn(tag_table_parent_path_, "bmarcfix.cfg");
  if (kind == "A") return FileIn(tag_table_path_, "amarcfix.cfg");
  // Any kind other than B and A gets the holdings file.
  return FileIn(tag_table_path_, "hmarcfix.cfg");
}

void OrvikClassUtf8::ReadLeaderDefinitions2000(TagTable& table, std::string_view kind) {
  if (kind != "B" && kind != "A" && kind != "H") return;
  // First is set before anything is added. If no definition follows, Last ends up one below First
  // and the range is empty.
  table.Ptr000.First = static_cast<std::int16_t>(table.FfdLast + 1);
  const std::string file = FixedFieldFileOf(kind);
  const std::string format = kind == "B" ? "BDFMPSU" : std::string(kind);
  std::string elements;
  ReadLeaderElementSection(file, elements);
  AddFixedFieldValues2000(table, format, "000", elements, file);
  if (kind == "B") {
    // This element is read from the supplement file by the reader of the earlier layout. Format
    // and tag are those of the call above, so it joins the same definition: position 19 is stored
    // as start 20. The text is held in a variable because the reader uses it up.
    std::string item = "000LinkedRecordRequirement 19 1 1";
    AddFixedFieldValues(table, format, "000", item, FileIn(configuration_file_path_, "bibsup.cfg"));
  } else if (kind == "H") {
    std::string item = "000ItemInformationInRecord 18 1 1";
    AddFixedFieldValues(table, format, "000", item, FileIn(configuration_file_path_, "holdsup.cfg"));
  }
  table.Ptr000.Last = table.FfdLast;
  ReadObsoleteLeaderCodes2000(table, kind);
}

void OrvikClassUtf8::Read007Definitions2000(TagTable& table) {
  table.Ptr007.First = static_cast<std::int16_t>(table.FfdLast + 1);
  const std::string file = FixedFieldFileOf("B");
  std::string lines = kept_files_.ReadIniSection(file, "007Code", "\t");
  while (!lines.empty()) {
    const std::string line = internal::TakeUntil(lines, "\t");
    int eq = 0;
    // eq is filled in because the test asks for it; the category comes from the first character of
    // the line.
    if (!common::IsIniKeyLine(line, eq)) continue;
    const std::string category = line.substr(0, 1);
    std::string elements = kept_files_.ReadIniSection(file, internal::SectionNamedByLine(line), "\t");
    AddFixedFieldValues2000(table, category, "007", elements, file);
    // Last is moved on in each pass, so the range already covers this category when its obsolete
    // codes are read.
    table.Ptr007.Last = table.FfdLast;
    ReadObsoleteFixedFieldCodes2000(table, "007", category);
  }
  // Set once more for the case that the section has no key lines; Last is then First - 1.
  table.Ptr007.Last = table.FfdLast;
}

void OrvikClassUtf8::Read008Definitions2000(TagTable& table, std::string_view kind) {
  table.Ptr008.First = static_cast<std::int16_t>(table.FfdLast + 1);
  const std::string file = FixedFieldFileOf(kind);
  std::string lines = kept_files_.ReadIniSection(file, "008Code", "\t");
  while (!lines.empty()) {
    const std::string line = internal::TakeUntil(lines, "\t");
    int eq = 0;
    // Unlike the 007 lines, a line here must also hold a comma, or it is skipped.
    if (!common::IsIniKeyLine(line, eq) || line.find(',') == std::string::npos) continue;
    const std::string section = internal::SectionNamedByLine(line);
    const std::string format = MaterialOf(RecordUnderValidation().NormString(section, true, "V"));
    std::string elements = kept_files_.ReadIniSection(file, section, "\t");
    AddFixedFieldValues2000(table, format, "008", elements, file);
    ReadObsoleteFixedFieldCodes2000(table, "008", format);
  }
  // Must come before the 006 definitions are made, because they are copied from this range.
  table.Ptr008.Last = table.FfdLast;
  if (kind != "B") return;
  // Masks are completed first, since the 006 definitions are copies and take their masks along.
  CompleteMaterialMasks(table);
  Derive006Definitions();
}

void OrvikClassUtf8::CompleteMaterialMasks(TagTable& table) {
  // Material definitions take the positions the all-formats definition
  // defines. Without an all-formats mask before them, undefined positions
  // cannot be told, and are not forced to blank.
  std::string common_mask;
  // Goes through the table in index order, so the all-formats definition helps just those
  // materials that come after it.
  for (int i = 0; i <= table.FfdMax && i < static_cast<int>(table.Ffd.size()); ++i) {
    FfdEntry& d = table.Ffd[static_cast<std::size_t>(i)];
    if (d.Tag != "008") continue;
    if (d.Format == "BDFMPSU") {
      common_mask = d.Mask;
    } else if (!common_mask.empty()) {
      // For example, the country marked at 008/15-17 in the all-formats mask is set to x in the
      // books mask too. Positions that neither mask defines stay blank.
      for (int p = 1; p <= d.MaxLength; ++p) {
        const auto at = static_cast<std::size_t>(p - 1);
        if (at < common_mask.size() && common_mask[at] == 'x') {
          // A mask that is too short is lengthened with blanks, so the places in between stay
          // undefined.
          if (d.Mask.size() <= at) d.Mask.resize(at + 1, ' ');
          d.Mask[at] = 'x';
        }
      }
    } else {
      // One material without an all-formats mask before it turns the switch off for good and ends
      // the walk; materials after it are left as they are.
      SetSwitch(kForceUndefinedFixedFieldsToBlank, false);
      return;
    }
  }
}

}  // namespace quillmend::validation
