// What the program's core asks of a front end (the desktop window, or the
// headless one of unattended runs), and what a front end may ask of the
// core. The core calls a FrontEnd only from its own thread; a front end
// with a thread of its own marshals the calls, and a call that asks (a box,
// a picker) blocks the core until it is answered.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "application/clock.h"

namespace quillmend::application {

// Back colour of the status box.
enum class StatusColour { kPlain, kGreen, kRed, kYellow };

// What the menus offer. Exit and Preview are always enabled.
struct MenuState {
  bool start = false;
  bool later = false;  // the Later item, whose caption says what it does
  std::string later_caption = "&Later ...";
  bool summarize = false;
  bool options = false;
  bool window = true;  // false while the options dialog holds the window
  friend bool operator==(const MenuState&, const MenuState&) = default;
};

// Captions of the Later item.
inline constexpr std::string_view kCaptionLater = "&Later ...";
inline constexpr std::string_view kCaptionPause = "&Pause";
inline constexpr std::string_view kCaptionResume = "&Resume";

// The main window's place and size in twips, as Quillmend.INI keeps them.
struct WindowPlace {
  std::int32_t Top = 0;
  std::int32_t Left = 0;
  std::int32_t Height = 2115;
  std::int32_t Width = 4155;
  friend bool operator==(const WindowPlace&, const WindowPlace&) = default;
};

// A file to pick: title, start folder and a filter ("Name|*.ext|...").
struct FilePick {
  std::string title;
  std::string folder;
  std::string filter;
};

class FrontEnd {
 public:
  virtual ~FrontEnd() = default;

  // The status box: its text, and its colour unless none is given.
  virtual void SetStatus(std::string_view text, std::optional<StatusColour> colour) = 0;
  // The heading in hand, as an RTF document and as plain text; both empty
  // clear the heading box.
  virtual void ShowHeading(std::string_view rtf, std::string_view text) = 0;
  virtual void EnableMenus(const MenuState& menus) = 0;

  // A box with an OK button; returns when it is closed.
  virtual void MessageBox(std::string_view title, std::string_view text) = 0;
  // A box with Yes and No; `default_yes` is the answer of a front end that
  // asks nobody.
  virtual bool AskYesNo(std::string_view title, std::string_view text, bool default_yes) = 0;
  // A text asked for; nothing when cancelled.
  virtual std::optional<std::string> InputBox(std::string_view title, std::string_view prompt,
                                              std::string_view default_text) = 0;
  virtual std::optional<std::string> PickFile(const FilePick& ask) = 0;
  virtual std::optional<std::string> PickFolder(std::string_view title, std::string_view folder) = 0;

  // Shows the start-later dialog (not modal: its OK posts the schedule),
  // filled for the present moment `now` (StartLaterForm).
  virtual void OpenStartLater(const DateTime& now) = 0;
  // A notice that needs no answer: a request restored or refused, a
  // settings warning. Never holds a password.
  virtual void Report(std::string_view text) = 0;

  // The window's place and size as the settings keep them (at start-up).
  virtual void PlaceWindow(const WindowPlace&) {}
  // Start-up has ended: the menus act from now on.
  virtual void Ready() {}
  // Called at every yield of the core, on its thread: a front end that runs
  // on that thread does its own work here.
  virtual void Yielded() {}
  // A pass over every selected queue found nothing to do.
  virtual void QueuesIdle() {}
};

}  // namespace quillmend::application
