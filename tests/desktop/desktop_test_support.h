// The desktop tests' QApplication, on the offscreen platform (whatever
// display the machine has), made once for the binary; and a wait that lets the GUI thread work meanwhile.
#pragma once

#include <chrono>
#include <functional>

#include <QApplication>

#include "app_test_support.h"
#include "application/quillmend.h"
#include "desktop/desktop_front_end.h"
#include "desktop/desktop_windows.h"

namespace quillmend::desktop::testing {

QApplication& App();

// Processes events until `done` or `seconds` pass; answers `done()`. The
// default is generous: under the sanitizers on a busy machine a window's
// first dialog alone can take seconds, and a wait that is met ends at once.
bool WaitUntil(const std::function<bool()>& done, double seconds = 120);

// The program as the desktop runs it, over a test's scripted run and its
// settings folder: the Qt front end, its services around the run, the
// system clock and the core, with the main window shown. The core is not
// started: a test runs `app.Run()` on a thread of its own.
struct DesktopProgram {
  explicit DesktopProgram(application::testing::ProgramUnderTest& p);

  DesktopFrontEnd ui;
  DesktopServices services;
  application::SystemClock clock;
  application::Quillmend app;
  MainWindow& window;
};

}  // namespace quillmend::desktop::testing
