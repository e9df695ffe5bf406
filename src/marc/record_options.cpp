// Record options, the settings file MarcRecordClass.INI, the OCLC-number
// recogniser and the RDA test.
#include "marc/utf8_marc_record.h"

#include <fstream>
#include <utility>
#include <vector>

#include "marc/record_internal.h"
#include "platform/folders.h"

namespace quillmend::marc {

namespace {

// Appended to `ini_file_path_` with nothing between, so a folder given there must end in its own
// separator. With an empty path the bare name remains, and SettingsPath looks for it in the
// settings folder.
constexpr std::string_view kSettingsFile = "MarcRecordClass.INI";
constexpr std::string_view kSection = "Booleans";

bool EqualsNoCase(std::string_view a, std::string_view b) {
  // Equal lengths let the loop index `b` by the positions of `a`.
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (internal::AsciiUpper(a[i]) != internal::AsciiUpper(b[i])) return false;
  return true;
}

// A folder set on the context wins over the platform's. An empty result means that no folder is
// known, and SettingsPath passes that on.
std::string SettingsFolderOf(const Context& context) {
  if (!context.settings_folder.empty()) return context.settings_folder;
  const platform::FolderResult folder = platform::SettingsFolder();
  return folder.ok ? folder.path : std::string();
}

// Where a settings file lives: a bare name in the settings folder, else the
// path as given.
std::string SettingsPath(const Context& context, std::string_view file) {
  const std::string name(file);
  if (!platform::IsBareFileName(name)) return name;
  const std::string folder = SettingsFolderOf(context);
  // Without a folder the path is empty rather than "/name", which would point at the root. The
  // reader and the writer both test for the empty path.
  return folder.empty() ? std::string() : folder + "/" + name;
}

// "NormalizeOclcNumber": the standard form of an OCLC number.
std::string NormalizeOclcNumber(std::string_view number, bool leading_zeros, bool prefix,
                                bool oclc_prefix) {
  // Example: "(OCoLC)ocm00012345" loses its parenthesis, its digits shrink to "12345", and with
  // both prefixes asked for the result is "(OCoLC)ocm12345". With leading zeros asked for too it
  // is "(OCoLC)ocm00012345".
  std::string text(number);
  const size_t paren = text.find(')');
  if (paren != std::string::npos) {
    const std::string head = internal::AsciiUpper(std::string_view(text).substr(0, paren));
    // A parenthesis that names some other source marks a number that is not OCLC's, which goes
    // back unchanged.
    if (head.find("OCLC") == std::string::npos && head.find("OCOLC") == std::string::npos)
      return text;
    text.erase(0, paren + 1);
  }
  // Digits are gathered from anywhere in the text, so letters, blanks and punctuation between them
  // vanish.
  std::string digits;
  for (const char c : text)
    if (internal::IsAsciiDigit(static_cast<unsigned char>(c))) digits += c;
  const size_t nz = digits.find_first_not_of('0');
  // Without a digit above zero there is no number to build, and the text goes back as it stands at
  // this point.
  if (nz == std::string::npos) return text;
  digits.erase(0, nz);
  std::string out;
  if (prefix) {
    // The letters depend on the count of digits once leading zeros are gone: up to 8 give "ocm", 9
    // give "ocn", more give "on". Zeros pad to 8 digits, so they matter to "ocm" numbers alone.
    if (digits.size() <= 8) {
      if (leading_zeros && digits.size() < 8) digits.insert(0, 8 - digits.size(), '0');
      out = "ocm" + digits;
    } else if (digits.size() == 9) {
      out = "ocn" + digits;
    } else {
      out = "on" + digits;
    }
  } else {
    if (leading_zeros && digits.size() < 8) digits.insert(0, 8 - digits.size(), '0');
    out = digits;
  }
  return oclc_prefix ? "(OCoLC)" + out : out;
}

}  // namespace

namespace internal {

// Returns the section's entries in file order and keeps repeated keys, of which SettingsValueOf
// takes the first. A file that cannot be opened gives an empty list, so callers fall back to their
// defaults.
std::vector<std::pair<std::string, std::string>> ReadSettingsSection(const Context& context,
                                                                     std::string_view file,
                                                                     std::string_view section) {
  context.Yield();
  std::vector<std::pair<std::string, std::string>> entries;
  const std::string path = SettingsPath(context, file);
  // Opened as binary, so that line ends arrive alike on every platform; the carriage return is
  // taken off by hand below.
  std::ifstream in(path, std::ios::binary);
  if (path.empty() || !in) return entries;
  std::string line;
  bool in_section = false;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const std::string_view t = TrimView(line);
    // Any line starting with a bracket ends the current section, and one without a closing bracket
    // opens none. In "[Booleans]" the bracket closes at 9, so the name is the 8 characters from 1.
    if (!t.empty() && t.front() == '[') {
      const size_t close = t.find(']');
      in_section = close != std::string_view::npos && EqualsNoCase(TrimView(t.substr(1, close - 1)), section);
      continue;
    }
    const size_t eq = t.find('=');
    if (!in_section || eq == std::string_view::npos) continue;
    std::string value = Trim(t.substr(eq + 1));
    // One pair of quotes is removed after trimming, so a quoted value can keep blanks at its ends.
    // The size test stops a lone quote from counting as both.
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
      value = value.substr(1, value.size() - 2);
    const size_t nul = value.find('\0');
    if (nul != std::string::npos) value.resize(nul);
    entries.emplace_back(Trim(t.substr(0, eq)), std::move(value));
  }
  return entries;
}

// `size` counts a terminator as a C buffer does: 15 lets through at most 14 characters, and 0 sets
// no limit. A key present with an empty value yields the empty text, not the default.
std::string SettingsValueOf(const std::vector<std::pair<std::string, std::string>>& entries,
                            std::string_view key, std::string_view default_text, size_t size) {
  for (const auto& [k, v] : entries) {
    if (!EqualsNoCase(k, key)) continue;
    return size > 0 && v.size() > size - 1 ? v.substr(0, size - 1) : v;
  }
  return std::string(default_text);
}

// Reads the file anew on each call. For several keys, read the section once and use
// SettingsValueOf, as ReadOptionsFromSettings does.
std::string ReadSettingsValue(const Context& context, std::string_view file,
                              std::string_view section, std::string_view key,
                              std::string_view default_text, size_t size) {
  return SettingsValueOf(ReadSettingsSection(context, file, section), key, default_text, size);
}

// Rewrites the whole file with one entry replaced or added. The outcome is left in
// `context.settings_write`, since nothing is returned; it starts as success and a failure below
// overwrites it.
void WriteSettingsValue(Context& context, std::string_view file, std::string_view section,
                        std::string_view key, std::string_view value) {
  const std::string path = SettingsPath(context, file);
  context.settings_write = SettingsWriteStatus{true, path, ""};
  if (path.empty()) {
    context.settings_write = SettingsWriteStatus{false, path, "no settings folder"};
    return;
  }
  std::vector<std::string> lines;
  {
    // The inner scope closes this stream before the same path is opened for writing. A file that
    // does not exist yet gives no lines, and the write then creates it.
    std::ifstream in(path, std::ios::binary);
    std::string line;
    while (std::getline(in, line)) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      lines.push_back(line);
    }
  }
  const std::string entry = std::string(key) + "=" + std::string(value);
  bool in_section = false;
  bool done = false;
  // Stays at the end of the file when no other header follows the section.
  size_t section_end = lines.size();
  bool section_found = false;
  for (size_t i = 0; i < lines.size() && !done; ++i) {
    const std::string_view t = TrimView(lines[i]);
    if (!t.empty() && t.front() == '[') {
      // The next header ends the search, and a new entry must go in before it.
      if (in_section) {
        section_end = i;
        break;
      }
      const size_t close = t.find(']');
      in_section = close != std::string_view::npos && EqualsNoCase(TrimView(t.substr(1, close - 1)), section);
      if (in_section) section_found = true;
      continue;
    }
    if (!in_section) continue;
    const size_t eq = t.find('=');
    if (eq != std::string_view::npos && EqualsNoCase(TrimView(t.substr(0, eq)), key)) {
      // The whole line is replaced, so the key takes the caller's spelling and old quotes go.
      lines[i] = entry;
      done = true;
    }
  }
  if (!done) {
    if (section_found) {
      // Steps back over blank lines so that the entry joins the others of its section. With
      // "[Booleans]", "A=1", "" and "[Other]", `at` goes from 3 to 2 and the blank line still
      // parts the sections.
      size_t at = section_end;
      while (at > 0 && TrimView(lines[at - 1]).empty()) --at;
      lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(at), entry);
    } else {
      lines.push_back("[" + std::string(section) + "]");
      lines.push_back(entry);
    }
  }
  // Opening empties the file, so `lines` must hold all of its content by now.
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  for (const std::string& l : lines) out << l << "\r\n";
  // Flushed first, so that an error in writing buffered text shows in the test below, as a failed
  // open does.
  out.flush();
  if (!out) context.settings_write = SettingsWriteStatus{false, path, "cannot write the file"};
}

}  // namespace internal

void Utf8MarcRecordClass::ReadOptionsFromSettings() {
  const std::string file = ini_file_path_ + std::string(kSettingsFile);
  // One read of the section serves all the options below.
  const auto entries = internal::ReadSettingsSection(*context_, file, kSection);
  auto read = [&](std::string_view key, std::string_view default_text) {
    return IsTrue(internal::SettingsValueOf(entries, key, default_text, 15));
  };
  remove_duplicate_oclc_ = read("RemoveDuplicateOclcNumbers", "False");
  remove_duplicative_035_ = read("RemoveDuplicate035Fields", "True");
  remove_oclc_prefix_ = read("RemoveOclcAlphabeticPrefix", "False");
  oclc_leading_zeroes_ = read("OclcNumbersHaveLeadingZeroes", "False");
  rda_recast_502_ = read("RdaReCast502fields", "False");
}

void Utf8MarcRecordClass::IniFilePath(std::string_view vNewValue) {
  ini_file_path_ = std::string(vNewValue);
  // The options are read again at once, so values set before the path was known give way to the
  // file's, or to the defaults where the file has none.
  ReadOptionsFromSettings();
}

namespace {

void WriteOption(Context& context, const std::string& folder, std::string_view key, bool value) {
  // Without a folder the option changes in memory only.
  if (folder.empty()) return;
  internal::WriteSettingsValue(context, folder + std::string(kSettingsFile), kSection, key,
                               value ? "True" : "False");
}

}  // namespace

void Utf8MarcRecordClass::RemoveDuplicateOclcNumbers(bool vNewValue) {
  // The member is set before the write, so the option holds for this object even if the file
  // cannot be written.
  remove_duplicate_oclc_ = vNewValue;
  WriteOption(*context_, ini_file_path_, "RemoveDuplicateOclcNumbers", vNewValue);
}

void Utf8MarcRecordClass::RemoveOclcAlphabeticPrefix(bool vNewValue) {
  remove_oclc_prefix_ = vNewValue;
  WriteOption(*context_, ini_file_path_, "RemoveOclcAlphabeticPrefix", vNewValue);
}

void Utf8MarcRecordClass::OclcNumbersHaveLeadingZeroes(bool vNewValue) {
  oclc_leading_zeroes_ = vNewValue;
  WriteOption(*context_, ini_file_path_, "OclcNumbersHaveLeadingZeroes", vNewValue);
}

void Utf8MarcRecordClass::RdaReCast502Fields(bool vNewValue) {
  rda_recast_502_ = vNewValue;
  WriteOption(*context_, ini_file_path_, "RdaReCast502fields", vNewValue);
}

void Utf8MarcRecordClass::SortingIndicatorFor653Field(std::string_view vNewValue) {
  // Only the first character after leading blanks counts: " 2x" gives "2", while an empty text or
  // "x" gives "9".
  const std::string_view t = internal::TrimView(vNewValue);
  if (t.empty() || !internal::IsAsciiDigit(static_cast<unsigned char>(t[0]))) {
    sorting_indicator_653_ = "9";
  } else {
    sorting_indicator_653_ = std::string(1, t[0]);
  }
}

void Utf8MarcRecordClass::DebugFilePath(std::string_view vNewValue) {
  debug_file_path_ = std::string(vNewValue);
  if (debug_file_path_.empty()) return;
  // The closing slash lets a file name be appended directly.
  if (debug_file_path_.back() != '/') debug_file_path_ += '/';
  debug_on_ = true;
}

// Keeps the flag and the codes listed under "40" in step: 'd' is taken out when the flag is on and
// put back when it is off. The test before adding keeps repeated calls from listing it twice.
void Utf8MarcRecordClass::FixedFieldsContainOnlyNacoValues(bool vNewValue) {
  fixed_fields_naco_only_ = vNewValue;
  const auto it = fixed_values_008_.find("40");
  if (it == fixed_values_008_.end()) return;
  std::string& codes = it->second;
  if (vNewValue) {
    const size_t d = codes.find('d');
    if (d != std::string::npos) codes.erase(d, 1);
  } else if (codes.find('d') == std::string::npos) {
    codes += 'd';
  }
}

// The parenthesised prefix matches in any case, the bare ones in lower case only, and leading
// blanks are not skipped. On false `normalized` is left untouched.
bool Utf8MarcRecordClass::IdentifyOclcNumber(std::string_view text, std::string& normalized) const {
  const std::string_view s = text;
  const bool is_oclc =
      (s.size() >= 7 && internal::AsciiUpper(s.substr(0, 7)) == "(OCOLC)") ||
      (s.size() >= 3 && (s.substr(0, 3) == "ocm" || s.substr(0, 3) == "ocl" || s.substr(0, 3) == "ocn")) ||
      (s.size() >= 3 && s.substr(0, 2) == "oc" && s[2] >= '1' && s[2] <= '9');
  if (!is_oclc) return false;
  // "(OCoLC)" is always asked for; the option decides on the letters after it. "ocn123456789"
  // gives "(OCoLC)ocn123456789", or "(OCoLC)123456789" when they are to be removed.
  normalized = NormalizeOclcNumber(text, oclc_leading_zeroes_, !remove_oclc_prefix_, true);
  return true;
}

bool Utf8MarcRecordClass::RdaRecord() {
  // The search moves the cursor, so both positions are noted here and put back at the end, the
  // field before its subfield.
  const int saved_field = fld_pointer_;
  const int saved_subfield = sfd_pointer_;
  bool answer = false;
  // An authority record is searched only when its 008 has "z" at position 10; other records always
  // are.
  if (!is_authority_ || Get008Value(10, 1) == "z") {
    FldMoveTop();
    if (FldFindFirst("040", "")) {
      // $e can repeat, so each one in the first 040 is tried until one matches.
      while (SfdFindNext("e", "")) {
        if (SfdNorm() == "RDA") {
          answer = true;
          break;
        }
      }
    }
  }
  FldPointer(saved_field);
  SfdPointer(saved_subfield);
  return answer;
}

}  // namespace quillmend::marc
