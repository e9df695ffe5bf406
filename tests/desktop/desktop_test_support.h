// The desktop tests' QApplication, on the offscreen platform (whatever
// display the machine has), made once for the binary; and a wait that lets the GUI thread work meanwhile.
#pragma once

#include <chrono>
#include <functional>

#include <QApplication>

namespace quillmend::desktop::testing {

QApplication& App();

// Processes events until `done` or `seconds` pass; answers `done()`.
bool WaitUntil(const std::function<bool()>& done, double seconds = 10);

}  // namespace quillmend::desktop::testing
