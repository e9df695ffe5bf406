// Obsolete fixed-field codes from the component's own files (bibobs.cfg,
// authobs.cfg, holdobs.cfg): each obsolete code is marked in its element's
// code list, "+" when it has dated entries, "^" when it is obsolete for
// every record, and each dated code gets an entry in the table's Obsolete
// array. The 2000 layout reads whole sections; the earlier layout reads
// numbered keys under "MaxCodes". Both take the same lines.
#include "validation/orvik_class_utf8.h"

#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "common/ascii.h"
#include "common/ini.h"
#include "common/misc_non_utf8.h"
#include "marc/utf8_marc_record.h"
#include "validation/setup/validator_internal.h"

namespace quillmend::validation {
namespace {

// The values of a section's key lines whose first character is a digit
// (the 2000 layout), or of its numbered keys 1 to "MaxCodes" (the earlier
// layout; a missing key is passed over).
std::vector<std::string> ObsoleteLines(common::KeptIniFiles& files, const std::string& file, std::string_view section,
                                       bool layout_2000) {
  std::vector<std::string> values;
  if (layout_2000) {
    std::string lines = files.ReadIniSection(file, section, "\t");
    while (!lines.empty()) {
      const std::string line = internal::TakeUntil(lines, "\t");
      int eq = 0;
      if (line.empty() || !common::IsAsciiDigit(static_cast<unsigned char>(line.front()))) continue;
      if (!common::IsIniKeyLine(line, eq)) continue;
      values.push_back(line.substr(static_cast<std::size_t>(eq)));
    }
    return values;
  }
  std::int16_t count = 0;
  if (!internal::ReadInt16(files.ReadIniValue(file, section, "MaxCodes", "0", 10), count)) return values;
  for (int k = 1; k <= count; ++k) {
    std::string v = files.ReadIniValue(file, section, std::to_string(k), "NONE", 80);
    if (v != "NONE") values.push_back(std::move(v));
  }
  return values;
}

using internal::TakeWord;

// Position, length, codes and date of a 007 or 008 line; the date is all
// that follows the codes.
struct ElementLine {
  std::int16_t position = 0;
  std::int16_t length = 0;
  std::string codes;
  std::string date;
};

std::optional<ElementLine> ParseElementLine(std::string_view value) {
  std::string rest(value);
  std::string position, length;
  ElementLine line;
  if (!TakeWord(rest, position) || !TakeWord(rest, length) || !TakeWord(rest, line.codes)) return std::nullopt;
  if (!internal::ReadInt16(position, line.position) || !internal::ReadInt16(length, line.length)) return std::nullopt;
  if (line.position >= internal::kMaxIndex) return std::nullopt;
  line.date = rest;
  return line;
}

// Position, length, codes, formats and year of a leader line.
struct LeaderLine {
  std::int16_t position = 0;
  std::int16_t length = 0;
  std::string codes;
  std::string formats;
  std::string year;
};

std::optional<LeaderLine> ParseLeaderLine(std::string_view value) {
  if (value.empty() || value.front() == ' ') return std::nullopt;
  std::string rest(value);
  std::string position, length;
  LeaderLine line;
  if (!TakeWord(rest, position) || !TakeWord(rest, length) || !TakeWord(rest, line.codes) ||
      !TakeWord(rest, line.formats)) {
    return std::nullopt;
  }
  if (!internal::ReadInt16(position, line.position) || !internal::ReadInt16(length, line.length)) return std::nullopt;
  if (line.position >= internal::kMaxIndex) return std::nullopt;
  // The year: its leading number, as its last four digits.
  const double number = common::Val(rest);
  const std::string digits = "0000" + std::to_string(static_cast<long long>(number));
  line.year = digits.substr(digits.size() - 4);
  return line;
}

// The codes of a line in the pieces the element's values are made of: a
// one-code element of several positions takes its codes that many
// characters at a time ("_" a blank, the last piece filled with blanks);
// every other element one character at a time.
std::vector<std::string> CodesOfLine(std::string_view line_codes, const FfdElement& e) {
  const std::string codes = internal::ReplaceChar(line_codes, '_', ' ');
  const std::size_t piece = (e.ElementType == 1 && e.Length > 1) ? static_cast<std::size_t>(e.Length) : 1;
  std::vector<std::string> out;
  for (std::size_t i = 0; i < codes.size(); i += piece) {
    std::string code = codes.substr(i, piece);
    code.resize(piece, ' ');
    out.push_back(std::move(code));
  }
  return out;
}

// The element's range of Obsolete entries takes in the one just added.
void NoteObsoleteEntry(FfdElement& e, const TagTable& table) {
  if (e.FirstObsolete == -1) e.FirstObsolete = table.ObsoleteLast;
  e.LastObsolete = table.ObsoleteLast;
}

// Marks `code` with `mark` in the list, appending it when the list lacks it.
void MarkCode(std::string& codes, std::string_view code, char mark) {
  std::size_t at = internal::FindCodeMark(codes, code);
  if (at == std::string::npos) {
    internal::AppendCode(codes, code, mark);
    return;
  }
  codes[at] = mark;
}

}  // namespace

bool OrvikClassUtf8::AddObsoleteEntry(TagTable& table, std::string_view title, std::string_view attempt,
                                      ObsoleteEntry entry) {
  const std::string failure = internal::RoomForNext(table.Obsolete, table.ObsoleteLast, table.ObsoleteMax, 10);
  if (!failure.empty()) {
    const std::string bound = std::to_string(table.ObsoleteMax + 10);
    std::string text(attempt);
    if (const std::size_t at = text.find("%MAX%"); at != std::string::npos) text.replace(at, 5, bound);
    context_.MessageBox(title, text + "\n" + failure);
    return false;
  }
  ++table.ObsoleteLast;
  table.Obsolete[static_cast<std::size_t>(table.ObsoleteLast)] = std::move(entry);
  return true;
}

void OrvikClassUtf8::ApplyObsoleteLeaderLines(TagTable& table, const std::vector<std::string>& values,
                                              std::string_view attempt) {
  const std::string fill = RecordUnderValidation().MarcFill();
  for (const std::string& value : values) {
    const std::optional<LeaderLine> line = ParseLeaderLine(value);
    if (!line) continue;
    const auto start = static_cast<std::int16_t>(line->position + 1);
    FfdElement* element = nullptr;
    for (int i = table.Ptr000.First; i <= table.Ptr000.Last && !element; ++i) {
      if (i < 0 || i >= static_cast<int>(table.Ffd.size())) continue;
      FfdEntry& d = table.Ffd[static_cast<std::size_t>(i)];
      for (int k = 1; k <= d.DataCount; ++k) {
        FfdElement& e = d.Data[static_cast<std::size_t>(k)];
        if (e.Start == start && e.Length == line->length) {
          element = &e;
          break;
        }
        context_.Yield();
      }
    }
    if (element == nullptr) continue;
    for (char c : line->codes) {
      if (c == '_') c = ' ';
      const std::string code = c == '|' ? fill : std::string(1, c);
      MarkCode(element->Codes, code, '+');
      ObsoleteEntry entry{"000" + internal::TwoDigits(start) + internal::TwoDigits(line->length) + code,
                          line->year, line->formats};
      if (!AddObsoleteEntry(table, "RTTV Leader", attempt, std::move(entry))) return;
      NoteObsoleteEntry(*element, table);
    }
    context_.Yield();
  }
}

void OrvikClassUtf8::ApplyObsoleteElementLines(TagTable& table, std::string_view tag, std::string_view format,
                                               const std::string& file, bool layout_2000) {
  int first = 0;
  std::string section;
  if (tag == "007") {
    first = table.Ptr007.First;
    section = "007" + std::string(format);
  } else if (tag == "008") {
    first = table.Ptr008.First;
    section = format == "BDFMPSU" ? std::string("008") : "008" + std::string(format);
  } else {
    return;
  }
  // The element of the range's first definition of the format that starts
  // at `start`.
  const auto find_element = [&](std::int16_t start) -> FfdElement* {
    for (int i = std::max(first, 0); i <= table.FfdLast && i < static_cast<int>(table.Ffd.size()); ++i) {
      FfdEntry& d = table.Ffd[static_cast<std::size_t>(i)];
      if (d.Format != format) continue;
      for (int k = 1; k <= d.DataCount; ++k) {
        if (d.Data[static_cast<std::size_t>(k)].Start == start) return &d.Data[static_cast<std::size_t>(k)];
      }
    }
    return nullptr;
  };
  constexpr std::string_view kAttempt = "Attempting to resize: X.Obsolete(0 To X.ObsoleteMax)";

  for (const std::string& value : ObsoleteLines(kept_files_, file, section, layout_2000)) {
    const std::optional<ElementLine> line = ParseElementLine(value);
    if (!line) continue;
    const auto start = static_cast<std::int16_t>(line->position + 1);
    FfdElement* element = find_element(start);
    if (element == nullptr) continue;
    for (const std::string& code : CodesOfLine(line->codes, *element)) {
      MarkCode(element->Codes, code, '+');
      ObsoleteEntry entry{std::string(tag) + internal::TwoDigits(start) + internal::TwoDigits(line->length) + code,
                          line->date, std::string(format)};
      if (!AddObsoleteEntry(table, "RTTVObsoleteFFI 1", kAttempt, std::move(entry))) return;
      NoteObsoleteEntry(*element, table);
    }
  }

  if (tag != "008" || format.empty() || std::string_view("BDFMPSU").find(format) == std::string_view::npos) return;
  // Places of publication, then languages: whole codes, padded to the
  // element. A country is obsolete for every record; a language may carry
  // the year from which it is.
  for (const auto& [section_name, start, dated] :
       {std::tuple{"CountryObsolete", std::int16_t{16}, false}, std::tuple{"LanguageObsolete", std::int16_t{36}, true}}) {
    FfdElement* element = find_element(start);
    if (element == nullptr) return;
    for (const std::string& value : ObsoleteLines(kept_files_, file, section_name, layout_2000)) {
      const std::size_t blank = value.find(' ');
      if (blank == std::string::npos) continue;
      std::string code = value.substr(0, blank);
      code.resize(static_cast<std::size_t>(std::max<int>(element->Length, 0)), ' ');
      std::string year;
      if (dated) {
        std::string rest = internal::Trimmed(std::string_view(value).substr(blank + 1));
        const std::string word = rest.substr(0, rest.find(' '));
        if (!word.empty() && RecordUnderValidation().StringIsNumeric(word, "")) year = word;
      }
      const char mark = year.empty() ? '^' : '+';
      const std::size_t at = internal::FindCodeMark(element->Codes, code);
      if (at == std::string::npos) {
        internal::AppendCode(element->Codes, code, mark);
      } else if (element->Codes[at] == '*') {
        element->Codes[at] = mark;
      }
      if (year.empty()) continue;
      ObsoleteEntry entry{"008" + internal::TwoDigits(start) + internal::TwoDigits(element->Length) + code, year,
                          std::string(format)};
      if (!AddObsoleteEntry(table, "RTTVObsoleteFFI 2", kAttempt, std::move(entry))) return;
      NoteObsoleteEntry(*element, table);
    }
  }
}

std::string OrvikClassUtf8::ObsoleteFileOf(std::string_view format) const {
  const std::string_view name = format == "A" ? "authobs.cfg" : format == "H" ? "holdobs.cfg" : "bibobs.cfg";
  return FileIn(configuration_file_path_, name);
}

void OrvikClassUtf8::ReadObsoleteFixedFieldCodes2000(TagTable& table, std::string_view tag, std::string_view format) {
  ApplyObsoleteElementLines(table, tag, format, ObsoleteFileOf(format), true);
}

void OrvikClassUtf8::ReadObsoleteFixedFieldCodes(TagTable& table, std::string_view tag, std::string_view format) {
  ApplyObsoleteElementLines(table, tag, format, ObsoleteFileOf(format), false);
}

void OrvikClassUtf8::ReadObsoleteLeaderCodes2000(TagTable& table, std::string_view kind) {
  // The holdings leader's obsolete codes stand in authobs.cfg too; their
  // lines name the formats they apply to.
  const std::string file = FileIn(configuration_file_path_, kind == "B" ? "bibobs.cfg" : "authobs.cfg");
  std::vector<std::string> values;
  std::string lines = kept_files_.ReadIniSection(file, "Leader", "\t");
  while (!lines.empty()) {
    const std::string line = internal::TakeUntil(lines, "\t");
    int eq = 0;
    if (line.empty() || line.front() < '1' || line.front() > '9' || !common::IsIniKeyLine(line, eq)) continue;
    values.push_back(line.substr(static_cast<std::size_t>(eq)));
  }
  ApplyObsoleteLeaderLines(table, values, "Attempting to resize X.Obsolete(0 To %MAX%)");
}

void OrvikClassUtf8::ReadObsoleteLeaderCodes(TagTable& table, std::string_view kind) {
  const std::string file = FileIn(configuration_file_path_, kind == "B" ? "bibobs.cfg" : "authobs.cfg");
  ApplyObsoleteLeaderLines(table, ObsoleteLines(kept_files_, file, "Leader", false),
                           "Attempting to resize X.Obsolete(0 To X.ObsoleteMax)");
}

}  // namespace quillmend::validation
