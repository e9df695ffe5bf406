// Variable-field definitions: the fields of master.cfg with their indicator
// values and subfields from the per-hundred files ("bmarc2xx.cfg"), the
// obsolete fields, indicator values and subfields of the obsolete-element
// file, the dated subfield rules and subfield orders of the supplement
// file, and the mandatory fields. The 2000 layout reads whole sections;
// the earlier layout asks for numbered keys "0", "1", ... one at a time.
#include "validation/orvik_class_utf8.h"

#include <string>
#include <vector>

#include "common/ascii.h"
#include "common/ini.h"
#include "marc/utf8_marc_record.h"
#include "validation/setup/validator_internal.h"

namespace quillmend::validation {
namespace {

// Fills the variable-field part of a tag table in three passes that must run in order. The first
// adds one definition per master-list entry, with its code strings and its place in the
// per-hundred range. The second marks obsolete indicator values, and the third marks obsolete
// subfields and settles dated subfield rules. The later passes find definitions by tag and rewrite
// mark characters inside the strings the first pass built, so those string layouts are a contract
// between the passes. Details for marked codes go to the obsolete list shared by the table, and a
// definition keeps first and last indexes into it.
struct KindNames {
  std::string_view prefix;
  std::string_view field_section;
  std::string_view mandatory_section;
  std::string_view supplement;
  std::string_view obsolete;
  std::string_view formats;
};

// The constants have static storage, so the returned pointer stays valid after the call. Null
// means an unknown kind, on which ReadVariableFields returns before touching the table.
const KindNames* NamesOf(std::string_view kind) {
  static constexpr KindNames kBib = {"b", "Bibliographic Fields", "Mandatory Bibliographic Fields",
                                     "bibsup.cfg", "bibobs.cfg", "BDFMPSU"};
  static constexpr KindNames kAuth = {"a", "Authority Fields", "Mandatory Authority Fields",
                                      "authsup.cfg", "authobs.cfg", "A"};
  static constexpr KindNames kHold = {"h", "Holdings Fields", "Mandatory Holdings Fields",
                                      "holdsup.cfg", "holdobs.cfg", "H"};
  if (kind == "B") return &kBib;
  if (kind == "A") return &kAuth;
  if (kind == "H") return &kHold;
  return nullptr;
}

// How a section's entries are found.
enum class Entries {
  kDigitKeyLines,   // key lines whose key begins with a digit (2000 layout)
  kShortDigitKeys,  // key lines whose key is one or two digits (2000 layout, per-hundred files)
  kNumbered,        // keys "0", "1", ... up to the first missing one (earlier layout)
  kMaxCodes,        // keys "1" to "MaxCodes", a missing one passed over (earlier layout)
};

bool IsDigit(char c) { return common::IsAsciiDigit(static_cast<unsigned char>(c)); }

// Returns the values in the order found, without their keys; an absent section or key list simply
// yields no values. The yield flag has an effect with kNumbered alone.
std::vector<std::string> SectionValues(common::KeptIniFiles& files, const std::string& file, std::string_view section,
                                       Entries how, bool yield_per_key = false) {
  std::vector<std::string> values;
  switch (how) {
    case Entries::kDigitKeyLines:
    case Entries::kShortDigitKeys: {
      std::string lines = files.ReadIniSection(file, section, "\t");
      while (!lines.empty()) {
        const std::string line = internal::TakeUntil(lines, "\t");
        int eq = 0;
        if (line.empty() || !IsDigit(line.front()) || !common::IsIniKeyLine(line, eq)) continue;
        // eq is the position just past the equals sign, so 2 or 3 means a key of one or two
        // characters. For "12=a 1" eq is 3, line[1] is the digit '2', and the value kept is "a 1".
        if (how == Entries::kShortDigitKeys && (eq < 2 || eq > 3 || !IsDigit(line[static_cast<std::size_t>(eq - 2)]))) {
          continue;
        }
        values.push_back(line.substr(static_cast<std::size_t>(eq)));
      }
      break;
    }
    case Entries::kNumbered:
      for (int k = 0;; ++k) {
        if (yield_per_key) files.Ctx().Yield();
        // "NONE" doubles as the default and the end mark, so an entry whose own text is "NONE"
        // also ends the list.
        std::string v = files.ReadIniValue(file, section, std::to_string(k), "NONE", 260);
        if (v == "NONE") break;
        values.push_back(std::move(v));
      }
      break;
    case Entries::kMaxCodes: {
      // Without a MaxCodes key the default "0" makes the loop run zero times, even if numbered
      // keys exist.
      std::int16_t count = 0;
      internal::ReadInt16(files.ReadIniValue(file, section, "MaxCodes", "0", 10), count);
      for (int k = 1; k <= count; ++k) {
        std::string v = files.ReadIniValue(file, section, std::to_string(k), "NONE", 260);
        if (v != "NONE") values.push_back(std::move(v));
      }
      break;
    }
  }
  return values;
}

// The hundred a tag joins: its first digit, 9 for any other first character.
int HundredOf(std::string_view tag) {
  return !tag.empty() && tag.front() >= '0' && tag.front() <= '8' ? tag.front() - '0' : 9;
}

using internal::TakeWord;

// Mandatory fields: three-character tags, separated by one blank.
std::string MandatoryFields(common::KeptIniFiles& files, const std::string& master, std::string_view section,
                            Entries listed) {
  std::string mandatory;
  for (const std::string& value : SectionValues(files, master, section, listed)) {
    std::string tag(common::Trim(value));
    // Keeps the text up to the first blank, so "245 Title" gives "245"; with no blank, find
    // returns npos and the whole value is kept. Results of another length than three are dropped,
    // since the list is built of three-character tags.
    tag = internal::Trimmed(std::string_view(tag).substr(0, tag.find(' ')));
    if (tag.size() != 3) continue;
    if (!mandatory.empty()) mandatory += ' ';
    mandatory += tag;
  }
  return mandatory;
}

// A field the obsolete-element file dates ("BD 1990 // M 1995"): obsolete
// for those formats from those years, and valid for no other.
void ReadObsoleteDates(common::KeptIniFiles& files, const std::string& obsolete, const std::string& tag, VfdEntry& v) {
  const std::string dates = files.ReadIniValue(obsolete, "Fields", tag, "NONE", 80);
  if (dates == "NONE") return;
  v.ObsoleteFlag = "Y";
  v.Formats.clear();
  // Element 0 is an empty placeholder, so real entries start at index 1 and the count is the size
  // less one. "BD 1990 // M 1995" gives Formats "BDM", entries BD/1990 and M/1995, and a count of
  // 2.
  v.ObsoleteDates.assign(1, VfdDatedEntry{});
  std::string parts = dates;
  while (!parts.empty()) {
    const std::string part = internal::TakeUntil(parts, "//");
    parts = internal::Trimmed(parts);
    const std::size_t blank = part.find(' ');
    // A part without a blank has no date to split off and is skipped.
    if (blank == std::string::npos) continue;
    VfdDatedEntry d;
    d.Text = part.substr(0, blank);
    d.Date = internal::Trimmed(std::string_view(part).substr(blank + 1));
    // Forces the date to exactly four characters, padding a short one with blanks and cutting a
    // long one.
    d.Date.resize(4, ' ');
    v.Formats += d.Text;
    v.ObsoleteDates.push_back(std::move(d));
  }
  v.ObsoleteDateCount = static_cast<std::int16_t>(v.ObsoleteDates.size() - 1);
}

// The indicator values of a field's per-hundred file, each followed by
// "*".
void ReadIndicatorCodes(common::KeptIniFiles& files, const std::string& hundred_file, const std::string& tag,
                        Entries per_hundred, const std::string& fill, VfdEntry& v) {
  for (auto [suffix, codes] : {std::pair{"Ind1", &v.Ind1Codes}, std::pair{"Ind2", &v.Ind2Codes}}) {
    for (const std::string& entry : SectionValues(files, hundred_file, tag + suffix, per_hundred)) {
      if (entry.empty()) continue;
      std::string indicator(1, entry.front());
      // A blank first in the list is stored "* ", so that the list never
      // begins with a blank.
      if (indicator == "_") indicator = codes->empty() ? "* " : " ";
      if (indicator == "|") indicator = fill;
      *codes += indicator;
      *codes += '*';
    }
  }
}

// The subfield codes of a field's per-hundred file with their
// repeatability, and its mandatory codes; a dated rule's key marks the
// code for the dated pass.
void ReadSubfieldCodes(common::KeptIniFiles& files, const std::string& hundred_file, const std::string& tag,
                       Entries per_hundred, const std::string& not_required_before,
                       const std::string& repeatable_before, VfdEntry& v) {
  for (const std::string& entry : SectionValues(files, hundred_file, tag, per_hundred)) {
    if (entry.empty()) continue;
    const std::string code(1, entry.front());
    if (entry.size() >= 4 && entry[3] == 'M') {
      v.SfdMandatory += code;
      // The tab before the tag ties the match to the start of a key; without it the text could
      // match in the middle of another key. Keys may be longer than tag and code.
      v.SfdMandatory += not_required_before.find("\t" + tag + code) != std::string::npos ? '+' : '*';
    }
    v.SfdCodes += code;
    // A dated rule wins over the digit in the entry: "X" replaces both "Y" and "N" until
    // ApplyDatedSubfieldRules confirms or withdraws it.
    if (repeatable_before.find("\t" + tag + code) != std::string::npos) {
      v.SfdCodes += "X*";
    } else {
      v.SfdCodes += entry.size() >= 3 && entry[2] == '1' ? "Y*" : "N*";
    }
  }
}

}  // namespace

void OrvikClassUtf8::ReadVariableFieldDefinitions2000(TagTable& table, std::string_view kind) {
  ReadVariableFields(table, kind, true);
}

void OrvikClassUtf8::ReadVariableFieldDefinitions(TagTable& table, std::string_view kind) {
  ReadVariableFields(table, kind, false);
}

// Appends one entry to the shared obsolete list and widens the caller's index range to include it.
// A first of -1 means no entries yet, and last has no meaning until then. On false the range is
// unchanged, and the callers pass the false upward to end the load.
bool OrvikClassUtf8::GrowObsoleteForVariableField(TagTable& table, std::string_view title, ObsoleteEntry entry,
                                                  std::int16_t& first, std::int16_t& last) {
  if (!AddObsoleteEntry(table, title, "Attempting to resize: X.Obsolete(0 To X.ObsoleteMax)", std::move(entry))) {
    return false;
  }
  if (first == -1) first = table.ObsoleteLast;
  last = table.ObsoleteLast;
  return true;
}

void OrvikClassUtf8::ReadVariableFields(TagTable& table, std::string_view kind, bool layout_2000) {
  const KindNames* names = NamesOf(kind);
  if (names == nullptr) return;
  const std::string supplement = FileIn(configuration_file_path_, names->supplement);
  const std::string obsolete = FileIn(configuration_file_path_, names->obsolete);
  const std::string master = FileIn(master_file_path_, "master.cfg");
  const std::string fill = RecordUnderValidation().MarcFill();
  // Keys of the dated rules, each after a tab; a key once used is marked
  // "XXX" so that it serves one definition only.
  std::string repeatable_before = "\t" + kept_files_.ReadIniKeyNames(supplement, "SfdRepeatableBefore", "\t");
  std::string not_required_before = "\t" + kept_files_.ReadIniKeyNames(supplement, "SfdNotRequiredBefore", "\t");

  const Entries listed = layout_2000 ? Entries::kDigitKeyLines : Entries::kNumbered;
  // Both layouts use one list style for master.cfg and one for the per-hundred files; they differ
  // only in the 2000 layout, where per-hundred keys are held to one or two digits.
  const Entries per_hundred = layout_2000 ? Entries::kShortDigitKeys : Entries::kNumbered;
  table.MandatoryFields = MandatoryFields(kept_files_, master, names->mandatory_section, listed);

  for (const std::string& value : SectionValues(kept_files_, master, names->field_section, listed, !layout_2000)) {
    // A non-empty result is the failure text. The load then ends with the fields read so far in
    // place, and the obsolete and dated passes do not run.
    const std::string failure = internal::RoomForNext(table.Vfd, table.VfdLast, table.VfdMax, 10);
    if (!failure.empty()) {
      context_.MessageBox("RTTV Variable 1", "Attempting to resize: X.Vfd(0 To X.VfdMax)\n" + failure);
      return;
    }
    // Definitions must start at index 1, because a First of 0 in PtrHundred means that the hundred
    // has no fields.
    ++table.VfdLast;
    // The reference is taken after room has been made, since growing Vfd could move its elements.
    VfdEntry& v = table.Vfd[static_cast<std::size_t>(table.VfdLast)];
    v = VfdEntry{};
    std::string tag = value.substr(0, 3);
    // Later passes overwrite three characters of a matching key with "XXX", which relies on a tag
    // being exactly three long.
    tag.resize(3, ' ');
    v.Tag = tag;
    v.Repeatable = value.size() >= 5 && value[4] == '1' ? "Y" : "N";
    v.Formats = std::string(names->formats);
    v.ObsoleteFlag = "N";
    // -1 is the "no entries" value that GrowObsoleteForVariableField tests; 0 would make it keep a
    // wrong first index.
    v.Ind1ObsoleteFirst = v.Ind2ObsoleteFirst = v.SfdObsoleteFirst = -1;
    ReadObsoleteDates(kept_files_, obsolete, tag, v);

    const int hundred = HundredOf(tag);
    TagPointer& pointer = table.PtrHundred[static_cast<std::size_t>(hundred)];
    // First is set once and Last follows the newest field. If master.cfg is not in tag order, the
    // range can enclose fields of another hundred, so users of the range must still compare tags.
    if (pointer.First == 0) pointer.First = table.VfdLast;
    pointer.Last = table.VfdLast;
    const std::string hundred_file =
        FileIn(tag_table_path_, std::string(names->prefix) + "marc" + std::to_string(hundred) + "xx.cfg");
    ReadIndicatorCodes(kept_files_, hundred_file, tag, per_hundred, fill, v);
    ReadSubfieldCodes(kept_files_, hundred_file, tag, per_hundred, not_required_before, repeatable_before, v);
    // Done once per object, at the first field read in the earlier layout, and only when a
    // configuration folder is known. Both records receive the same folder.
    if (!layout_2000 && !fld_order_folder_set_ && !configuration_file_path_.empty()) {
      fld_order_folder_set_ = true;
      RecordUnderValidation().FldOrderFolder(configuration_file_path_);
      WorkRecord().FldOrderFolder(configuration_file_path_);
    }
    const std::string order = kept_files_.ReadIniValue(supplement, "SubfieldOrder", tag, "NONE", 120);
    if (order != "NONE") ParseSubfieldOrder(table.Vfd[static_cast<std::size_t>(table.VfdLast)], order);
  }

  if (!ReadObsoleteIndicatorValues(table, obsolete, layout_2000, fill)) return;
  // The key lists are still unmarked here: ReadSubfieldCodes searched them for each field, and
  // "XXX" marks are first written in this last pass. Marking earlier would hide rules from fields
  // read later.
  ReadObsoleteAndDatedSubfields(table, obsolete, supplement, not_required_before, repeatable_before);
}

// Obsolete indicator values: "245 2 04 BDFM 1990" marks 0 and 4 of the
// second indicator of 245, obsolete for those formats from 1990.
bool OrvikClassUtf8::ReadObsoleteIndicatorValues(TagTable& table, const std::string& obsolete, bool layout_2000,
                                                 const std::string& fill) {
  const Entries indicator_lines = layout_2000 ? Entries::kDigitKeyLines : Entries::kMaxCodes;
  for (const std::string& value : SectionValues(kept_files_, obsolete, "Indicators", indicator_lines)) {
    std::string rest = value;
    std::string tag, number, values, formats;
    if (!TakeWord(rest, tag) || tag.size() != 3 || !TakeWord(rest, number) || !TakeWord(rest, values) ||
        !TakeWord(rest, formats)) {
      continue;
    }
    // Whatever follows the fourth word is the date, taken as it stands.
    const std::string date = rest;
    const TagPointer& pointer = table.PtrHundred[static_cast<std::size_t>(HundredOf(tag))];
    VfdEntry* v = nullptr;
    // The test i > 0 stops the loop at once for a hundred without fields, whose First is 0. If a
    // tag is defined twice, the first definition takes the mark.
    for (int i = pointer.First; i <= pointer.Last && i > 0; ++i) {
      if (table.Vfd[static_cast<std::size_t>(i)].Tag == tag) {
        v = &table.Vfd[static_cast<std::size_t>(i)];
        break;
      }
    }
    if (v == nullptr || (number != "1" && number != "2")) continue;
    std::string& codes = number == "1" ? v->Ind1Codes : v->Ind2Codes;
    std::int16_t& first = number == "1" ? v->Ind1ObsoleteFirst : v->Ind2ObsoleteFirst;
    std::int16_t& last = number == "1" ? v->Ind1ObsoleteLast : v->Ind2ObsoleteLast;
    for (char c : values) {
      if (c == '_') c = ' ';
      const std::string indicator = c == '|' ? fill : std::string(1, c);
      // Searching copes with the shifted layout of a list that starts with a blank: in "* *1*" the
      // blank is at 1 and its mark at 2, giving "* +1*". A value not in the list is appended
      // already marked.
      const std::size_t at = codes.find(indicator);
      if (at != std::string::npos && at + 1 < codes.size()) {
        codes[at + 1] = '+';
      } else {
        codes += indicator + "+";
      }
      if (!GrowObsoleteForVariableField(table, number == "1" ? "RTTV Variable 2" : "RTTV Variable 3",
                                        {tag + number + indicator, date, formats}, first, last)) {
        return false;
      }
    }
  }
  return true;
}

// Each definition gets its obsolete subfields first, then its not-required rules, then its
// repeatable rules. All three extend the same SfdObsoleteFirst to SfdObsoleteLast range, which
// stays unbroken because one definition is finished before the next begins.
bool OrvikClassUtf8::ReadObsoleteAndDatedSubfields(TagTable& table, const std::string& obsolete,
                                                   const std::string& supplement, std::string& not_required_before,
                                                   std::string& repeatable_before) {
  int from = 0;
  int to = 0;
  // Finds the smallest index span covering the ranges of all hundreds. With no fields, from stays
  // 0 and the loop below does not run.
  for (const TagPointer& p : table.PtrHundred) {
    if (p.First != 0 && (from == 0 || p.First < from)) from = p.First;
    if (p.Last != 0 && p.Last > to) to = p.Last;
  }
  std::string obsolete_keys = "\t" + kept_files_.ReadIniKeyNames(obsolete, "Subfields", "\t");
  for (int i = from; i <= to && i > 0; ++i) {
    VfdEntry& v = table.Vfd[static_cast<std::size_t>(i)];
    for (std::size_t at = obsolete_keys.find("\t" + v.Tag); at != std::string::npos;
         at = obsolete_keys.find("\t" + v.Tag, at + 1)) {
      const std::size_t end = obsolete_keys.find('\t', at + 1);
      // The key is copied before it is marked, because the copy is still needed to read its value.
      // "XXX" has the same length as the tag, so positions in the list stay valid.
      const std::string key = obsolete_keys.substr(at + 1, end == std::string::npos ? std::string::npos : end - at - 1);
      obsolete_keys.replace(at + 1, 3, "XXX");
      const std::string value = kept_files_.ReadIniValue(obsolete, "Subfields", key, "NONE", 80);
      // The value must have exactly three characters before its first blank, and each is taken as
      // a subfield code. "abc BD 1990" marks a, b and c for formats BD from 1990; a value of
      // another shape is skipped, though its key is already used up.
      if (value == "NONE" || value.find(' ') != 3) continue;
      std::string rest = internal::Trimmed(std::string_view(value).substr(4));
      const std::size_t blank = rest.find(' ');
      if (blank == std::string::npos) continue;
      const std::string formats = rest.substr(0, blank);
      const std::string date = internal::Trimmed(std::string_view(rest).substr(blank + 1));
      for (const char c : value.substr(0, 3)) {
        const std::size_t code_at = v.SfdCodes.find(c);
        // The mark is the third character of a group, so "aY*" becomes "aY+" and keeps its
        // repeatability. A code not listed is added as not repeatable and obsolete, such as "hN+".
        if (code_at != std::string::npos && code_at + 2 < v.SfdCodes.size()) {
          v.SfdCodes[code_at + 2] = '+';
        } else {
          v.SfdCodes += std::string(1, c) + "N+";
        }
        if (!GrowObsoleteForVariableField(table, "RTTV Variable 4", {key + c, date, formats}, v.SfdObsoleteFirst,
                                          v.SfdObsoleteLast)) {
          return false;
        }
      }
    }
    if (!ApplyDatedSubfieldRules(table, i, v.SfdMandatory, 2, not_required_before, supplement, "SfdNotRequiredBefore",
                                 'M', "RTTV Variable 5")) {
      return false;
    }
    if (!ApplyDatedSubfieldRules(table, i, table.Vfd[static_cast<std::size_t>(i)].SfdCodes, 3, repeatable_before,
                                 supplement, "SfdRepeatableBefore", 'X', "RTTV Variable 6")) {
      return false;
    }
  }
  return true;
}

// Turns the provisional flags left by ReadSubfieldCodes into entries of the obsolete list. The
// width picks the layout: 2 for SfdMandatory, 3 for SfdCodes. With codes "a+c*", key "245a" and
// value "BDFM 1990", the entry is "245aM" with date 1990 and formats BDFM, and "c*" is passed
// over.
bool OrvikClassUtf8::ApplyDatedSubfieldRules(TagTable& table, int definition, std::string& codes, int width,
                                             std::string& keys, const std::string& supplement,
                                             std::string_view section, char suffix, std::string_view title) {
  VfdEntry& v = table.Vfd[static_cast<std::size_t>(definition)];
  // The character after the code says whether its rule is dated: the "+" of
  // a required code, the "X" of a code's repeatability.
  constexpr std::size_t flag = 1;
  const char dated = width == 2 ? '+' : 'X';
  const char undated = width == 2 ? '*' : 'N';
  for (std::size_t i = 0; i + static_cast<std::size_t>(width) <= codes.size(); i += static_cast<std::size_t>(width)) {
    if (codes[i + flag] != dated) continue;
    const std::string code(1, codes[i]);
    bool found = false;
    // One code can have several dated rules, as longer keys may share the same tag and code; each
    // usable one adds an entry.
    for (std::size_t at = keys.find("\t" + v.Tag + code); at != std::string::npos;
         at = keys.find("\t" + v.Tag + code, at + 1)) {
      const std::size_t end = keys.find('\t', at + 1);
      const std::string key = keys.substr(at + 1, end == std::string::npos ? std::string::npos : end - at - 1);
      // The list belongs to the caller, so the mark lasts across definitions and a second
      // definition of the same tag cannot use this rule again.
      keys.replace(at + 1, 3, "XXX");
      const std::string value = kept_files_.ReadIniValue(supplement, section, key, "NONE", 60);
      const std::size_t blank = value.find(' ');
      if (value == "NONE" || blank == std::string::npos) continue;
      found = true;
      ObsoleteEntry entry{key.substr(0, 4) + suffix, value.substr(blank + 1), value.substr(0, blank)};
      if (!GrowObsoleteForVariableField(table, title, std::move(entry), v.SfdObsoleteFirst, v.SfdObsoleteLast)) {
        return false;
      }
    }
    // Without a usable rule left, the flag falls back to plain mandatory "*" or not repeatable
    // "N". This happens when the value has no blank, or when an earlier definition of the same tag
    // used up the keys.
    if (!found) codes[i + flag] = undated;
  }
  return true;
}

}  // namespace quillmend::validation
