// Highlighting of fixed-field values in the RTF record display: the values
// FfdEdit.cfg allows, the colour of the highlighting, and one labelled
// element shown against them.
//
// FfdEdit.cfg is a tab-separated list kept with the ILS's configuration
// files: column 2 names a position ("008/39"), column 3 is "Y" for a row in
// use, column 5 holds the allowed characters ("#" a blank, "|" the fill
// character as the display shows it, "?").
#include "marc/utf8_marc_record.h"

#include <fstream>
#include <string>

#include "common/misc_non_utf8.h"
#include "marc/record/record_internal.h"
#include "platform/folders.h"

namespace quillmend::marc {

namespace {

// The next tab-separated column of `rest`: all of it when no tab is left.
std::string_view NextColumn(std::string_view& rest) {
  const std::size_t tab = rest.find('\t');
  const std::string_view head = rest.substr(0, tab);
  rest = tab == std::string_view::npos ? std::string_view() : rest.substr(tab + 1);
  return head;
}

using common::AllDigits;

}  // namespace

void Utf8MarcRecordClass::LoadFfdEditValues() {
  if (FldOrderFolder().empty()) return;
  // The folder is kept as the Windows settings give it, "\" between folders.
  std::string folder = FldOrderFolder();
  for (char& c : folder)
    if (c == '\\') c = '/';
  if (folder.size() > 1 && folder.ends_with("//")) folder.pop_back();
  ffd_edit_values_008_.clear();
  ffd_edit_values_other_.clear();
  std::ifstream file(platform::FileInFolderIgnoringCase(folder, "FfdEdit.cfg"), std::ios::binary);
  if (!file) return;
  std::string line;
  while (std::getline(file, line)) {
    context_->Yield();
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '[' || line[0] == '#') continue;
    std::string_view rest = line;
    NextColumn(rest);
    const std::string_view place = NextColumn(rest);
    if (NextColumn(rest) != "Y") continue;
    NextColumn(rest);
    std::string values(NextColumn(rest));
    for (char& c : values) {
      if (c == '#') c = ' ';
      if (c == '|') c = '?';
    }
    const std::string tag(place.substr(0, 3));
    const auto key = static_cast<std::int16_t>(internal::Val(internal::Mid(place, 4, 2)) + 1);
    if (tag == "008") {
      if (key == 40 && FixedFieldsContainOnlyNacoValues()) {
        const std::size_t d = values.find('d');
        if (d != std::string::npos) values.erase(d, 1);
      }
      ffd_edit_values_008_.emplace(key, std::move(values));
    } else {
      ffd_edit_values_other_.emplace(std::make_pair(tag, key), std::move(values));
    }
  }
}

std::string Utf8MarcRecordClass::TextFormatted_RtfFfd(std::string_view sLabel, std::string_view sTag,
                                                      std::string_view sFixedFieldString,
                                                      std::int16_t iStartingPositionBase1, std::int16_t iLength,
                                                      std::int32_t lColorTableIndex) {
  if (!ffd_edit_loaded_) {
    // Set first: a list that cannot be read is not tried again.
    ffd_edit_loaded_ = true;
    LoadFfdEditValues();
  }
  std::string_view value;
  if (iStartingPositionBase1 >= 1 && iLength >= 1 &&
      static_cast<std::size_t>(iStartingPositionBase1) <= sFixedFieldString.size())
    value = sFixedFieldString.substr(static_cast<std::size_t>(iStartingPositionBase1) - 1,
                                     static_cast<std::size_t>(iLength));
  const std::string* allowed = nullptr;
  if (sTag == "008") {
    const auto it = ffd_edit_values_008_.find(iStartingPositionBase1);
    if (it != ffd_edit_values_008_.end()) allowed = &it->second;
  } else {
    const auto it = ffd_edit_values_other_.find(std::make_pair(std::string(sTag), iStartingPositionBase1));
    if (it != ffd_edit_values_other_.end()) allowed = &it->second;
  }
  // A value of several characters (a date) is allowed only as a whole; an
  // empty list allows nothing.
  const bool ok = allowed == nullptr || (!allowed->empty() && allowed->find(value) != std::string::npos);
  std::string out(sLabel);
  if (ok) {
    out += ' ';
    out += value;
    out += ' ';
  } else {
    out += "\\highlight";
    out += std::to_string(lColorTableIndex);
    out += "  ";
    out += value;
    out += " \\highlight0 ";
  }
  return out;
}

void Utf8MarcRecordClass::RtfColorTableExtension(std::string_view vNewValue) {
  const std::string_view entry = internal::TrimView(vNewValue);
  rtf_color_table_extension_.clear();
  if (entry.size() <= 18 || entry.front() != '\\' || entry.back() != ';') return;
  std::string rest(entry.substr(1, entry.size() - 2));
  std::string head;
  common::SplitAtSeparator(rest, head, "\\");
  if (head.size() < 4 || !head.starts_with("red")) return;
  std::string numbers = head.substr(3);
  common::SplitAtSeparator(rest, head, "\\");
  if (!head.starts_with("green")) return;
  numbers += head.substr(5);
  if (!rest.starts_with("blue")) return;
  numbers += rest.substr(4);
  if (!AllDigits(numbers)) return;
  rtf_color_table_extension_ = std::string(entry);
}

}  // namespace quillmend::marc
