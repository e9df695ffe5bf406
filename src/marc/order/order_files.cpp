// Field and subfield order of Utf8MarcRecordClass read from the ILS's
// configuration files: bibsup.cfg, holdsup.cfg and authsup.cfg in the
// folder given to FldOrderFolder, their [ExtendedFieldOrder] or [FieldOrder]
// sections for the field-order tables and their [SubfieldOrder] sections for
// the subfield-order patterns, and the text summary of a field-order table.
//
// The folder value comes from Windows-style settings, so it ends in "\" and
// may separate folders with "\"; on disk every "\" is a "/". The ILS's files
// live on case-insensitive file systems where they were written, so their
// names are matched ignoring case.
#include "marc/utf8_marc_record.h"

#include <array>
#include <cstddef>
#include <cstdlib>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "common/ini.h"
#include "marc/record/record_internal.h"
#include "marc/order/order_internal.h"
#include "platform/folders.h"

namespace quillmend::marc {
namespace {

struct ConfigFile {
  std::string_view format;  // code passed to the table members
  std::string_view name;
};

// Read in this order: bibliographic, holdings, authority.
constexpr std::array<ConfigFile, 3> kConfigFiles = {{
    {"B", "bibsup.cfg"},
    {"H", "holdsup.cfg"},
    {"A", "authsup.cfg"},
}};

// The profile service hands a section over in a buffer of 32,001
// characters: its lines, each ended by a NUL, and a closing NUL. What does
// not fit is cut; a line cut in two is dropped whole rather than read as a
// shorter rule.
constexpr std::size_t kSectionBufferSize = 32001;

std::vector<std::string> SectionLines(Context& ctx, const std::string& path,
                                      std::string_view section) {
  const std::string joined = common::ReadIniSection(ctx, path, section, std::string_view("\0", 1));
  std::vector<std::string> lines;
  std::size_t used = 1;  // the closing NUL
  std::size_t pos = 0;
  while (pos < joined.size()) {
    std::size_t end = joined.find('\0', pos);
    if (end == std::string::npos) end = joined.size();
    const std::string_view line = std::string_view(joined).substr(pos, end - pos);
    if (used + line.size() + 1 > kSectionBufferSize) break;
    used += line.size() + 1;
    const std::string_view trimmed = internal::TrimView(line);
    if (!trimmed.empty()) lines.emplace_back(trimmed);
    pos = end + 1;
  }
  return lines;
}

// The text after the first "=" of a key line; false for any other line.
bool KeyLineValue(std::string_view line, std::string_view& value, int& equals_position) {
  equals_position = 0;
  if (!common::IsIniKeyLine(line, equals_position)) return false;
  value = line.substr(static_cast<std::size_t>(equals_position));
  return true;
}

std::string_view MethodText(int method) {
  switch (method) {
    case fld_method::kLcri2130J: return " by LCRI 21.30J";
    case fld_method::kSecondIndicator: return " by second indicator";
    case fld_method::kLocal5First: return " local $5 comes first";
    case fld_method::kReference: return " in reference order";
    case fld_method::kTag: return " by tag";
    case fld_method::kFirstIndicator: return " by first indicator";
    default: return " in generic order";
  }
}

// Where debug files go when DebugFilePath is empty: the user's documents.
std::string DefaultDebugFolder() {
  const char* home = std::getenv("HOME");
  return std::string(home != nullptr ? home : ".") + "/Documents/";
}

}  // namespace

void Utf8MarcRecordClass::FldOrderFolder(std::string_view vNewValue) {
  if (!fields_.empty() || vNewValue.empty()) return;
  std::string folder(vNewValue);
  if (folder.back() != '\\') folder += '\\';
  if (folder == fld_order_folder_) return;
  fld_order_folder_ = folder;
  orders_pending_ = true;

  std::string disk_folder = folder;
  for (char& c : disk_folder) {
    if (c == '\\') c = '/';
  }
  // A value given as "/srv/ils/" was stored as "/srv/ils/\".
  if (disk_folder.size() > 1 && disk_folder.ends_with("//")) disk_folder.pop_back();
  for (const ConfigFile& file : kConfigFiles) {
    const std::string path =
        platform::FileInFolderIgnoringCase(disk_folder, std::string(file.name));
    ClearFldOrder(file.format);
    SetFldOrderFromFile(file.format, path);
    ClearSfdOrder(file.format);
    SetSfdOrderFromFile(file.format, path);
  }
}

void Utf8MarcRecordClass::SetFldOrderFromFile(std::string_view format, const std::string& path) {
  ClearFldOrder(format);
  int eq = 0;
  std::string_view value;
  const std::vector<std::string> extended = SectionLines(*context_, path, "ExtendedFieldOrder");
  if (!extended.empty()) {
    for (const std::string& line : extended) {
      if (!KeyLineValue(line, value, eq)) continue;
      // "100-199 Tag": the range before the first blank, the keyword after
      // it, untrimmed (a second blank makes the keyword unknown: generic).
      const std::size_t blank = value.find(' ');
      const std::string_view range = value.substr(0, blank);
      const std::string_view keyword =
          blank == std::string_view::npos ? std::string_view() : value.substr(blank + 1);
      const std::size_t dash = range.find('-');
      const std::string_view begin = range.substr(0, dash);
      const std::string_view end = dash == std::string_view::npos ? range : range.substr(dash + 1);
      SetFldOrder(format, begin, end, FldOrderMethodFromKeyword(keyword));
    }
  } else {
    for (const std::string& line : SectionLines(*context_, path, "FieldOrder")) {
      if (!KeyLineValue(line, value, eq)) continue;
      const char hundred = line.front();
      const int method = FldOrderMethodFromKeyword(value);
      if (hundred == '0') {
        SetFldOrder(format, "001", "009", FldOrderMethodFromKeyword("Tag"));
        SetFldOrder(format, "010", "099", method);
      } else {
        SetFldOrder(format, std::string(1, hundred) + "00", std::string(1, hundred) + "99", method);
      }
    }
  }
  SetFldOrder(format, "001", "999", FldOrderMethodFromKeyword("Generic"));
}

void Utf8MarcRecordClass::SetSfdOrderFromFile(std::string_view format, const std::string& path) {
  ClearSfdOrder(format);
  std::ofstream debug;
  if (debug_on_) {
    ++sfd_order_debug_counter_;
    const std::string folder = debug_file_path_.empty() ? DefaultDebugFolder() : debug_file_path_;
    debug.open(folder + "MarcRecordDebug.SetSfdOrderFromFile." +
                   LeftPadNumber(sfd_order_debug_counter_, 3, "0") + ".txt",
               std::ios::binary | std::ios::trunc);
    if (!debug.is_open()) debug_on_ = false;
  }
  const std::vector<std::string> lines = SectionLines(*context_, path, "SubfieldOrder");
  if (debug.is_open()) {
    debug << std::string(28, '*') << "\r\n"
          << "Read section SubfieldOrder from " << path << "\r\n"
          << "Received:\r\n";
    for (const std::string& line : lines) debug << line << "\r\n";
  }
  int eq = 0;
  std::string_view pattern;
  for (const std::string& line : lines) {
    // "245=6a{#bcfghknps}": a three-character tag, then the pattern.
    if (!KeyLineValue(line, pattern, eq) || eq != 4) continue;
    SetSfdOrder(format, std::string_view(line).substr(0, 3), pattern);
  }
}

std::string Utf8MarcRecordClass::SummarizeFieldOrderInstructions(std::string_view sType) {
  FormatFamily family;
  if (sType == "A") {
    family = FormatFamily::kAuthority;
  } else if (sType == "B") {
    family = FormatFamily::kBibliographic;
  } else if (sType == "H") {
    family = FormatFamily::kHoldings;
  } else {
    return {};
  }
  std::string out;
  for (const FldOrderRange& r : fld_order_.Ranges(family)) {
    if (!out.empty()) out += "\r\n";
    out += r.begin;
    out += '-';
    out += r.end;
    out += MethodText(r.method);
  }
  return out;
}

}  // namespace quillmend::marc
