// Fixed-field element values: the readers that create or continue a
// fixed-field definition and give it its elements, with their code lists.
// AddFixedFieldValues2000 reads the element lines of the ILS's 2000 layout
// ("Record status,LdrStatus,05,1,") with the code lists ("stanzas") of the
// same file, country.cfg and lang.cfg; AddFixedFieldValues reads the
// element items of the earlier layout ("000Status 5 1 1") with codes held
// in numbered keys.
#include "validation/orvik_class_utf8.h"

#include <optional>
#include <string>

#include "common/ascii.h"
#include "common/ini.h"
#include "marc/utf8_marc_record.h"
#include "validation/setup/validator_internal.h"

namespace quillmend::validation {
namespace {

// Characters a usable line may begin with. Lower-case letters are absent, so a caller that accepts
// them must raise the character to upper case first.
constexpr std::string_view kKeyStart = "_|ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
// Serves both as a set of single letters and as the format of the definition shared by all
// bibliographic materials.
constexpr std::string_view kBibFormats = "BDFMPSU";

bool StartsKey(char c) { return kKeyStart.find(c) != std::string_view::npos; }

// True when `format` is one of the bibliographic format letters, or all of
// them.
bool ContainedIn(std::string_view format, std::string_view set) {
  // This is a substring search: "F" and "BDFMPSU" are both found in the bibliographic set, while
  // "BF" is not, because its letters are not adjacent there. The empty string would be found in
  // any set, hence the separate test.
  return !format.empty() && set.find(format) != std::string_view::npos;
}

std::string BaseName(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

// A number as the boxes write it: a blank before one that is not negative.
std::string Signed(int n) { return n >= 0 ? " " + std::to_string(n) : std::to_string(n); }

// The code filled out with blanks and cut to `length`.
std::string Filled(std::string code, std::int16_t length) {
  // resize pads and cuts in one step: "nz" filled to 3 becomes "nz ". length must not be negative,
  // because the cast would turn it into a huge size.
  code.resize(static_cast<std::size_t>(length), ' ');
  return code;
}

// Element types of coded 007 and 008 elements by position (0-based); 1 for
// every case not listed.
std::int16_t CodedType(std::string_view tag, std::string_view format, int position) {
  // The 007 cases must return before the position tests below, which hold for 008 alone. Formats
  // here are the lower-case category letters, unlike the upper-case material letters of 008.
  if (tag == "007") {
    if (format == "c" && position == 6) return 8;
    if (format == "f" && (position == 3 || position == 6)) return 2;
    if (format == "h" && position == 6) return 4;
    if (format == "m" && position == 17) return 2;
    return 1;
  }
  if (position == 0) return 2;
  // Positions 7 and 11 get their own types unless the format is A or H. Those two formats go on to
  // the later tests and end with type 1 here.
  if (!ContainedIn(format, "AH") && position == 7) return 5;
  if (!ContainedIn(format, "AH") && position == 11) return 6;
  if (position == 35) return 7;
  struct Case {
    std::string_view format;
    int position;
    std::int16_t type;
  };
  // The format is compared whole, so the all-formats definition BDFMPSU matches no row. For
  // example, F at position 18 gives 3, B at position 18 gives 2, and D at position 18 falls
  // through to 1. The element lists of the earlier layout carry the same types for these
  // positions, so a change here has to be made there too.
  static constexpr Case kCases[] = {{"H", 17, 2}, {"H", 26, 2}, {"B", 18, 2}, {"B", 24, 2}, {"F", 18, 3},
                                    {"F", 23, 2}, {"P", 18, 2}, {"P", 33, 2}, {"M", 24, 2}, {"M", 30, 2},
                                    {"S", 25, 2}};
  for (const Case& c : kCases) {
    if (format == c.format && position == c.position) return c.type;
  }
  return 1;
}

// The type of a free-text element ("<<<TEXT>>>"); 0 where none is added.
std::int16_t FreeTextType(std::string_view tag, std::string_view format, int position) {
  // Differs from CodedType for the same place: m at position 17 is 9 as free text but 2 when it
  // has a code list.
  if (tag == "007") {
    if (format == "h" && position == 6) return 4;
    if (format == "m" && position == 17) return 9;
    return 0;
  }
  if (tag != "008") return 0;
  // The format is not looked at for 008, so a position gives the same type for bibliographic,
  // authority and holdings definitions.
  switch (position) {
    case 7: return 5;
    case 8: return 10;
    case 11: return 6;
    case 17: return 12;
    case 26: return 11;
    default: return 0;
  }
}

}  // namespace

// The definition of `tag` and `format`, made when missing and set up while
// its minimum length is 0; nothing when the table cannot grow (the box was
// shown). `grew` tells whether Ffd was enlarged.
std::optional<std::size_t> OrvikClassUtf8::FixedFieldDefinition(TagTable& table, std::string_view format,
                                                                 std::string_view tag, std::string_view file_path,
                                                                 bool layout_2000, bool& grew) {
  grew = false;
  std::optional<std::size_t> found;
  // The search covers the whole table and not just the range being read. That lets several element
  // lists build up one definition: a second call with the same tag and format finds the first
  // call's entry and adds to it. Unused slots do no harm, because an empty tag does not match.
  for (std::size_t i = 0; i < table.Ffd.size() && i <= static_cast<std::size_t>(table.FfdMax); ++i) {
    if (table.Ffd[i].Tag == tag && table.Ffd[i].Format == format) {
      found = i;
      break;
    }
  }
  if (!found) {
    // The old bound is kept to find out whether the call enlarged the table; grew later picks the
    // title of the error boxes.
    const std::int16_t bound = table.FfdMax;
    const std::string failure = internal::RoomForNext(table.Ffd, table.FfdLast, table.FfdMax, 10);
    grew = table.FfdMax != bound;
    if (!failure.empty()) {
      context_.MessageBox("RTTV AddValues 1", "Attempting to resize: X.Ffd(X.FfdMax)\n" + failure);
      return std::nullopt;
    }
    // The new definition sits at the raised FfdLast. Readers that set a range's First to FfdLast +
    // 1 beforehand rely on this.
    ++table.FfdLast;
    found = static_cast<std::size_t>(table.FfdLast);
  }
  FfdEntry& d = table.Ffd[*found];
  // A MinLength above 0 means the definition is already set up, and its mask, with the positions
  // marked so far, must not be replaced. When no lengths were found MinLength stays 0, and the
  // next call goes through the setup again.
  if (d.MinLength == 0) {
    marc::Utf8MarcRecordClass& text = RecordUnderValidation();
    if (tag == "000") {
      if (layout_2000) d.Repeatable = "N";
      // Chosen by the file's own name: a folder called "bib..." must not
      // give every kind the bibliographic mask.
      const std::string name = BaseName(file_path);
      if (name.find("bib") != std::string::npos) {
        d.Mask = layout_2000 ? "xxxxxxxxx xxxxxxxxxxxxxx" : "xxxxxxxxxxxxxxxxxxxxxxxx";
      } else if (name.find("auth") != std::string::npos) {
        d.Mask = layout_2000 ? "xxxxxxx   xxxxxxxx  xxxx" : "xxxxxxx  xxxxxxxxx  xxxx";
      } else {
        d.Mask = layout_2000 ? "xxxxxxx   xxxxxxxxx xxxx" : "xxxxxxx  xxxxxxxxxx xxxx";
      }
    } else if (tag == "007" || tag == "008") {
      // In the 2000 layout one material letter is enough to count as bibliographic; in the earlier
      // layout it takes the full set BDFMPSU. The answer decides both the key of the lengths and
      // the starting mask.
      const bool bibliographic = layout_2000 ? ContainedIn(format, kBibFormats) : format == kBibFormats;
      d.Repeatable = tag == "007" ? "Y" : "N";
      // Category c of 007 looks up "007c" and holdings 008 looks up "008H". Bibliographic 008
      // definitions share "008B".
      const std::string key =
          tag == "007" ? "007" + std::string(format) : bibliographic ? std::string("008B") : "008" + std::string(format);
      const std::string lengths = kept_files_.ReadIniValue(FileIn(configuration_file_path_, "bibsup.cfg"),
                                                           "FixedFieldLengths", key, "NONE", 10);
      std::int16_t min = 0;
      std::int16_t max = 0;
      if (lengths != "NONE") {
        // The value is a minimum and a maximum with a comma between them: "13,23" gives 13 and 23.
        // A single number without a comma serves as both.
        const std::size_t comma = lengths.find(',');
        const std::string_view first = std::string_view(lengths).substr(0, comma);
        const std::string_view second = comma == std::string::npos ? first : std::string_view(lengths).substr(comma + 1);
        if (!internal::ReadInt16(first, min) || !internal::ReadInt16(second, max)) {
          context_.MessageBox(layout_2000 ? (grew ? "EEK Redim error in Rttv2000Av" : "PRELIMINARY Redim error in Rttv2000Av")
                                          : " in RTTVAV",
                              std::string(internal::kOverflowText) +
                                  (layout_2000 ? "\n\nPos: " + Signed(0) + " " + Signed(0) + " " + Signed(1) : ""));
          return std::nullopt;
        }
      }
      d.MinLength = min;
      d.MaxLength = max;
      if (tag == "007") {
        // The mask is x for the full length with a blank in the third place, which is 007/02: a
        // maximum of 8 gives "xx xxxxx". An element read later at position 2 turns that blank into
        // an x through MarkDefined.
        d.Mask = text.SafeStuff(std::string(static_cast<std::size_t>(std::max<int>(max, 0)), 'x'), 3, 1, " ");
      } else if (max > 0) {
        // The date entered on file is defined; so is every position an
        // element marks. The mask is as long as the field, even one
        // shorter than the date.
        d.Mask = bibliographic ? std::string(40, 'x') : Filled("xxxxxx", max);
      }
    }
  }
  // Tag and format are written last, for found and new entries alike. They are what the search
  // above compares, so a tag of other than three characters would not be found again.
  d.Tag = Filled(std::string(tag), 3);
  d.Format = std::string(format);
  // An index is returned, not a reference, because a reference into Ffd would not outlive a later
  // enlargement of the table.
  return found;
}

void OrvikClassUtf8::MarkDefined(FfdEntry& d, std::int16_t start, std::int16_t length) {
  // Without a MaxLength there is no field length to mark positions in, so the mask stays as it is.
  // The test on length also keeps a negative number from being cast to a string size.
  if (d.MaxLength < 1 || length < 1) return;
  d.Mask = RecordUnderValidation().SafeStuff(d.Mask, start, length, std::string(static_cast<std::size_t>(length), 'x'));
}

// element_text is used up: it is empty on return, whether the lines were read to the end or an
// error box stopped the work.
void OrvikClassUtf8::AddFixedFieldValues2000(TagTable& table, std::string_view format, std::string_view tag,
                                             std::string& element_text, std::string_view file_path) {
  bool grew = false;
  const std::optional<std::size_t> definition = FixedFieldDefinition(table, format, tag, file_path, true, grew);
  if (!definition) {
    element_text.clear();
    return;
  }
  const bool bibliographic = ContainedIn(format, kBibFormats);
  while (!element_text.empty()) {
    const std::string line = internal::TakeUntil(element_text, "\t");
    if (line.empty() || !StartsKey(line.front())) continue;

    // Label, stanza, start, length and a rest, separated by commas.
    std::string rest = line;
    // Takes the text before the next comma, and fails when there is none, so a line needs four
    // commas, the one after the length included. "Record status,LdrStatus,05,1," gives the label
    // "Record status", the stanza "LdrStatus", start 05 and length 1, and leaves an empty rest.
    const auto field = [&rest](std::string& out) {
      const std::size_t comma = rest.find(',');
      if (comma == std::string::npos) return false;
      out = rest.substr(0, comma);
      rest = internal::Trimmed(std::string_view(rest).substr(comma + 1));
      return true;
    };
    std::string label, stanza, start_text, length_text;
    if (!field(label) || !field(stanza) || !field(start_text) || !field(length_text)) continue;
    label = internal::Trimmed(label);
    std::int16_t position = 0;
    std::int16_t length = 0;
    // The position is also held below kMaxIndex, because 1 is added to it further down and the sum
    // must still fit the 16-bit start.
    if (!internal::ReadInt16(start_text, position) || !internal::ReadInt16(length_text, length) ||
        position >= internal::kMaxIndex) {
      context_.MessageBox(grew ? "EEK Redim error in Rttv2000Av" : "PRELIMINARY Redim error in Rttv2000Av",
                          std::string(internal::kOverflowText) + "\n\nPos: " + Signed(position) + " " +
                              Signed(length) + " 1");
      element_text.clear();
      return;
    }
    FfdEntry& d = table.Ffd[*definition];
    // Positions in the file count from 0 and starts in the table from 1: 05 becomes 6.
    const auto start = static_cast<std::int16_t>(position + 1);
    // Starts 16 and 36 are 008/15 and 008/35, the country and the language. Their codes can be
    // shorter than the element, so they are filled with blanks to its length and compare equal to
    // what the field holds.
    const bool fill = length >= 2 && (start == 16 || start == 36) && bibliographic;
    // Marked before the stanza is looked at, so the positions count as defined even when no
    // element is added for want of codes or of a free-text type.
    MarkDefined(d, start, length);

    std::int16_t type = 1;
    NoteStamp(std::string(format) + std::string(tag), std::to_string(start), stanza);
    // Leader elements keep type 1; CodedType knows the 007 and 008 positions alone.
    if (tag == "007" || tag == "008") type = CodedType(tag, format, position);

    std::string codes_text;
    if (stanza == "<<<TEXT>>>") {
      // Type 0 means that free text at this place gets no element at all; its positions have been
      // marked by then.
      const std::int16_t free_type = FreeTextType(tag, format, position);
      if (free_type == 0) continue;
      if (!AppendFixedFieldElement(table, *definition, start, length, label, free_type)) {
        element_text.clear();
        return;
      }
      continue;
    }
    if (stanza == "Country") {
      type = 1;
      codes_text = kept_files_.ReadIniSection(FileIn(country_file_path_, "country.cfg"), "Country", "\t");
    } else if (stanza == "Language") {
      // CodedType gives 7 for 008/35, so the type has to be set back to 1 when the codes come from
      // the language list.
      type = 1;
      codes_text = kept_files_.ReadIniSection(FileIn(language_file_path_, "lang.cfg"), "Language", "\t");
    } else {
      codes_text = kept_files_.ReadIniSection(file_path, stanza, "\t");
    }
    // A stanza that is missing or empty adds no element, so no element is left with an empty code
    // list.
    if (codes_text.empty()) continue;
    if (!AppendFixedFieldElement(table, *definition, start, length, label, type)) {
      element_text.clear();
      return;
    }
    // Each code is closed by a star and the list opens with one, so a search for "*a*" cannot
    // match part of a longer code. Lines for a and b give "*a*b*".
    std::string codes = "*";
    while (!codes_text.empty()) {
      const std::string code_line = internal::TakeUntil(codes_text, "\t");
      // The first character is raised to upper case for this test, because codes may begin with a
      // small letter; element lines above get no such allowance.
      if (code_line.empty() || !StartsKey(common::AsciiUpper(code_line.front()))) continue;
      const std::size_t eq = code_line.find('=');
      if (eq == std::string::npos) continue;
      // The code is the key before the equals sign. An underscore stands for a blank, so the key
      // "_" gives the code " ".
      std::string code = internal::ReplaceChar(std::string_view(code_line).substr(0, eq), '_', ' ');
      if (fill) code = Filled(std::move(code), length);
      codes += code;
      codes += '*';
    }
    // AppendFixedFieldElement left the new element at DataCount, and nothing has been appended
    // since, so that is the one the codes belong to.
    FfdEntry& owner = table.Ffd[*definition];
    owner.Data[static_cast<std::size_t>(owner.DataCount)].Codes = std::move(codes);
  }
}

void OrvikClassUtf8::AddFixedFieldValues(TagTable& table, std::string_view format, std::string_view tag,
                                         std::string& item_list, std::string_view code_file_path) {
  bool grew = false;
  const std::optional<std::size_t> definition = FixedFieldDefinition(table, format, tag, code_file_path, false, grew);
  if (!definition) {
    item_list.clear();
    return;
  }
  // Looks for the letter B, so both B and BDFMPSU qualify; other single material letters do not
  // get their codes filled.
  const bool fill_format = format.find('B') != std::string_view::npos;
  // Chosen by format and used for the element's name alone; the codes come from code_file_path,
  // which may be a different file.
  const std::string_view supplement = format == "H" ? "holdsup.cfg" : format == "A" ? "authsup.cfg" : "bibsup.cfg";
  const std::string supplement_path = FileIn(configuration_file_path_, supplement);
  while (!item_list.empty()) {
    const std::string item = internal::TakeUntil(item_list, "//");
    item_list = internal::Trimmed(item_list);

    // Name, position, length and type, separated by blanks.
    std::string rest = item;
    std::string name, position_text, length_text;
    // "000Status 5 1 1" gives the name 000Status, position 5 and length 1, and leaves "1" in rest,
    // which is read as the type. An item of fewer than three words is skipped.
    if (!internal::TakeWord(rest, name) || !internal::TakeWord(rest, position_text) ||
        !internal::TakeWord(rest, length_text)) {
      continue;
    }
    std::int16_t position = 0;
    std::int16_t length = 0;
    std::int16_t type = 0;
    if (!internal::ReadInt16(position_text, position) || !internal::ReadInt16(length_text, length) ||
        !internal::ReadInt16(rest, type) || position >= internal::kMaxIndex) {
      context_.MessageBox(" in RTTVAV", std::string(internal::kOverflowText));
      item_list.clear();
      return;
    }
    // Leader names are kept under "000" whatever the format; others are split by it, as in "007c".
    // The key is the two-digit position, such as "05".
    const std::string section = tag == "000" ? std::string("000") : std::string(tag) + std::string(format);
    std::string element_name =
        kept_files_.ReadIniValue(supplement_path, section, internal::TwoDigits(position), "NONE", 100);
    // An element without a name in the supplement file is still added, with an empty label.
    if (element_name == "NONE") element_name.clear();
    const auto start = static_cast<std::int16_t>(position + 1);
    const bool fill = length >= 2 && (start == 16 || start == 36) && fill_format;
    MarkDefined(table.Ffd[*definition], start, length);

    std::int16_t max_codes = 0;
    // The item's name is also the section of its codes in the code file. MaxCodes tells how many
    // numbered keys to try.
    if (!internal::ReadInt16(kept_files_.ReadIniValue(code_file_path, name, "MaxCodes", "0", 10), max_codes)) {
      context_.MessageBox(" in RTTVAV", std::string(internal::kOverflowText));
      item_list.clear();
      return;
    }
    // A section that is missing or has no codes adds no element, though its positions are already
    // marked as defined.
    if (max_codes < 1) continue;
    if (!AppendFixedFieldElement(table, *definition, start, length, element_name, type)) {
      item_list.clear();
      return;
    }
    std::string codes = "*";
    // Keys run from 0, so a MaxCodes of 3 reads 0, 1 and 2. A gap in the numbering is passed over
    // and does not end the list.
    for (int k = 0; k < max_codes; ++k) {
      context_.Yield();
      const std::string value = kept_files_.ReadIniValue(code_file_path, name, std::to_string(k), "NONE", 80);
      if (value == "NONE") continue;
      // The code ends at the first blank and the rest is its description: "a Monograph" gives "a".
      // A blank code therefore has to be written as an underscore, which is replaced after the
      // cut.
      std::string code = internal::ReplaceChar(std::string_view(value).substr(0, value.find(' ')), '_', ' ');
      if (fill) code = Filled(std::move(code), length);
      codes += code;
      codes += '*';
    }
    FfdEntry& owner = table.Ffd[*definition];
    owner.Data[static_cast<std::size_t>(owner.DataCount)].Codes = std::move(codes);
  }
}

}  // namespace quillmend::validation
