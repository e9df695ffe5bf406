#include "common/context.h"

#include <iostream>

namespace quillmend {

void Context::MessageBox(std::string_view title, std::string_view text) const {
  if (message_box_hook) {
    message_box_hook(title, text);
    return;
  }
  // One line per box, so that a log of an unattended run stays readable.
  std::string line = "Message box [";
  line += title;
  line += "]: ";
  for (const char c : text) line += (c == '\r' || c == '\n') ? ' ' : c;
  std::clog << line << '\n';
}

}  // namespace quillmend
