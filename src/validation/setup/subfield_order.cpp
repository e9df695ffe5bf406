// Subfield-order specifications of the supplement files ("{#ab}{!cd}e"):
// groups of subfield codes in braces, marked "#", "!", "^" or "@", parsed
// into the order entries of a variable-field definition.
#include "validation/orvik_class_utf8.h"

#include <string>

#include "validation/setup/validator_internal.h"

namespace quillmend::validation {

void OrvikClassUtf8::AddSfdOrderEntry(VfdEntry& entry, std::int16_t& group_type, std::string& group_codes) {
  const std::string failure = internal::RoomForNext(entry.SfdOrder, entry.SfdOrderLast, entry.SfdOrderMax, 2);
  if (!failure.empty()) {
    context_.MessageBox("RTTVVSO", "Attempting to resize: X.SfdOrder(0 To " + std::to_string(entry.SfdOrderMax + 2) +
                                       ")\n" + failure);
    return;
  }
  ++entry.SfdOrderLast;
  entry.SfdOrder[static_cast<std::size_t>(entry.SfdOrderLast)] = {group_type, group_codes};
  group_codes.clear();
  group_type = 0;
}

void OrvikClassUtf8::ParseSubfieldOrder(VfdEntry& entry, std::string_view specification) {
  std::string codes;
  std::int16_t type = 0;
  std::string lead_codes;
  std::string at_codes;  // the first codes of the "@" groups, each once
  const auto close = [&] {
    if (!codes.empty()) AddSfdOrderEntry(entry, type, codes);
  };
  for (std::size_t i = 0; i < specification.size(); ++i) {
    const char ch = specification[i];
    if (ch == '{') {
      close();
      const char next = i + 1 < specification.size() ? specification[i + 1] : '\0';
      const char after = i + 2 < specification.size() ? specification[i + 2] : '\0';
      switch (next) {
        case '#': type = 1; ++i; break;
        case '!':
        case '^':
          type = next == '!' ? 2 : 3;
          ++i;
          if (after != '\0') lead_codes += after;
          break;
        case '@':
          type = 4;
          ++i;
          if (after != '\0' && at_codes.find(after) == std::string::npos) at_codes += after;
          break;
        default: codes += '{'; break;
      }
    } else if (ch == '}') {
      close();
    } else {
      codes += ch;
    }
  }
  close();
  entry.SfdOrderLeadCodes = lead_codes;
  // The last "@" group holding a lead code of "@" groups stands apart.
  for (const char a : at_codes) {
    for (int k = entry.SfdOrderLast; k >= 1; --k) {
      SfdOrderEntry& g = entry.SfdOrder[static_cast<std::size_t>(k)];
      if (g.GroupType == 4 && g.GroupCodes.find(a) != std::string::npos) {
        g.GroupType = 5;
        break;
      }
    }
  }
}

}  // namespace quillmend::validation
