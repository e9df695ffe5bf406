// Field order from the supplement files: one order letter per hundred
// ("FieldOrder") and explicit tag ranges ("ExtendedFieldOrder"), with
// built-in ranges when the file gives none.
#include "validation/orvik_class_utf8.h"

#include <string>

#include "common/ascii.h"
#include "common/ini.h"
#include "common/misc_non_utf8.h"
#include "validation/setup/validator_internal.h"

namespace quillmend::validation {
namespace {

// A key line whose first character is a digit; `value` gets its text
// after the first "=".
bool DigitKeyLine(std::string_view line, std::string_view& value) {
  int eq = 0;
  if (line.empty() || !common::IsAsciiDigit(static_cast<unsigned char>(line.front()))) return false;
  if (!common::IsIniKeyLine(line, eq)) return false;
  value = line.substr(static_cast<std::size_t>(eq));
  return true;
}

bool AllDigits(std::string_view s) {
  if (s.empty()) return false;
  for (const char c : s) {
    if (!common::IsAsciiDigit(static_cast<unsigned char>(c))) return false;
  }
  return true;
}

}  // namespace

void OrvikClassUtf8::ReadFieldOrder(TagTable& table, std::string_view path) {
  if (!fld_order_folder_set_ && path.find('/') != std::string_view::npos) fld_order_folder_set_ = true;
  table.ExtendedFieldOrderLast = -1;
  table.ExtendedFieldOrder.clear();
  std::string order = "GGGGGGGGGG";

  std::string lines = kept_files_.ReadIniSection(path, "FieldOrder", "\t");
  while (!lines.empty()) {
    std::string line;
    common::SplitAtSeparator(lines, line, "\t");
    std::string_view value;
    if (!DigitKeyLine(line, value)) continue;
    const double n = common::Val(std::string_view(line).substr(0, line.find('=')));
    if (n < 0 || n > 9 || n != static_cast<int>(n) || value.empty()) continue;
    const int hundred = static_cast<int>(n);
    const char letter = value.front();
    if (letter == 'A' || letter == 'T' || (letter == '2' && hundred == 2) || (letter == 'I' && hundred == 6)) {
      order[static_cast<std::size_t>(hundred)] = letter;
    }
  }
  table.FieldOrder = order;

  lines = kept_files_.ReadIniSection(path, "ExtendedFieldOrder", "\t");
  while (!lines.empty()) {
    std::string line;
    common::SplitAtSeparator(lines, line, "\t");
    std::string_view value;
    if (!DigitKeyLine(line, value)) continue;
    const std::size_t blank = value.find(' ');
    const std::string_view range = value.substr(0, blank);
    std::string method = "G";
    if (blank != std::string_view::npos) {
      const std::string_view rest = common::Trim(value.substr(blank + 1));
      method = rest.empty() ? std::string() : std::string(1, common::AsciiUpper(rest.front()));
    }
    const std::size_t dash = range.find('-');
    const std::string_view start = range.substr(0, dash);
    const std::string_view end = dash == std::string_view::npos ? range : range.substr(dash + 1);

    if (table.ExtendedFieldOrderLast >= internal::kMaxIndex) {
      context_.MessageBox("RFO 1", "Attempting to resize: X.ExtendedFieldOrder(0 To " +
                                       std::to_string(table.ExtendedFieldOrderLast + 1) + ")\n" +
                                       std::string(internal::kOverflowText));
      return;
    }
    ++table.ExtendedFieldOrderLast;
    FieldOrderRange r;
    r.StartTag = internal::ReplaceChar((std::string(start) + "000").substr(0, 3), 'X', '0');
    r.EndTag = internal::ReplaceChar((std::string(end) + "999").substr(0, 3), 'X', '9');
    // A range that is not numeric cannot be placed within a hundred: its
    // fields are ordered in the generic way.
    const bool numeric = AllDigits(r.StartTag) && AllDigits(r.EndTag);
    const int from = numeric ? std::stoi(r.StartTag) : -1;
    const int to = numeric ? std::stoi(r.EndTag) : -1;
    if (method == "2") {
      if (table.Kind == "B" && !(numeric && from >= 200 && to <= 299)) method = "G";
    } else if (method == "I") {
      if (table.Kind != "B" || !(numeric && from >= 600 && to <= 699)) method = "G";
    } else if (method != "G" && method != "T") {
      method = "G";
    }
    r.Method = method;
    table.ExtendedFieldOrder.push_back(std::move(r));
  }

  if (table.ExtendedFieldOrderLast == -1) {
    table.ExtendedFieldOrder.clear();
    table.ExtendedFieldOrder.push_back({"000", "009", "T"});
    table.ExtendedFieldOrder.push_back({"010", "099", std::string(1, order[0])});
    for (int n = 2; n <= 10; ++n) {
      const std::string hundred = std::to_string(n - 1);
      table.ExtendedFieldOrder.push_back({hundred + "00", hundred + "99", std::string(1, order[static_cast<std::size_t>(n - 1)])});
    }
    table.ExtendedFieldOrderLast = 10;
  }
}

}  // namespace quillmend::validation
