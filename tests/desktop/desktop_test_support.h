// The desktop tests' QApplication, on the offscreen platform (whatever
// display the machine has), made once for the binary; and a wait that lets the GUI thread work meanwhile.
#pragma once

#include <chrono>
#include <functional>

#include <QApplication>

namespace quillmend::desktop::testing {

QApplication& App();

// Processes events until `done` or `seconds` pass; answers `done()`. The
// default is generous: under the sanitizers on a busy machine a window's
// first dialog alone can take seconds, and a wait that is met ends at once.
bool WaitUntil(const std::function<bool()>& done, double seconds = 120);

}  // namespace quillmend::desktop::testing
