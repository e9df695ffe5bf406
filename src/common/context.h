// The application's context: what every component needs from its host but
// must not keep in globals. The application owns one and passes it down by
// reference; tests make their own.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace quillmend {

// Outcome of the last settings-file write. The writing routines keep their
// void signatures, so a failure is reported here instead of being lost.
struct SettingsWriteStatus {
  bool ok = true;
  std::string file;     // file of the last write
  std::string message;  // why it failed; empty on success
};

class Context {
 public:
  // Lets pending window work run during long loops; the default does nothing.
  std::function<void()> yield_hook;

  // Folder for settings files named without a folder. Empty: the default
  // settings folder ($XDG_CONFIG_HOME/quillmend, else ~/.config/quillmend).
  std::string settings_folder;

  // Shows (true) or ends (false) the window's busy pointer around long
  // work; the default shows nothing.
  std::function<void(bool)> busy_hook;

  SettingsWriteStatus settings_write;

  // Shows a message box with an OK button, title and text. The host must
  // answer at once (an unattended run logs the box and takes its OK);
  // without a hook the box is written to standard error as one line.
  std::function<void(std::string_view title, std::string_view text)> message_box_hook;

  void Yield() const {
    if (yield_hook) yield_hook();
  }

  void MessageBox(std::string_view title, std::string_view text) const;

  void Busy(bool on) const {
    if (busy_hook) busy_hook(on);
  }
};

}  // namespace quillmend
