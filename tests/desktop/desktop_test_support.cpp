#include "desktop_test_support.h"

#include <cstdlib>
#include <thread>

// Fontconfig, which Qt's offscreen platform loads, keeps a cache it never
// frees; that is no leak of ours. (Read by the asan build's leak checker.)
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

namespace quillmend::desktop::testing {

QApplication& App() {
  static int argc = 1;
  static char name[] = "qm_desktop_tests";
  static char* argv[] = {name, nullptr};
  static QApplication* app = [] {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    return new QApplication(argc, argv);
  }();
  return *app;
}

namespace {

application::QuillmendOptions OptionsOf(const application::testing::ProgramUnderTest& p) {
  application::QuillmendOptions options;
  options.settings_folder = p.scratch.SettingsFolder();
  return options;
}

}  // namespace

DesktopProgram::DesktopProgram(application::testing::ProgramUnderTest& p)
    : services(p.run, ui), app(ui, clock, services, OptionsOf(p)), window(ui.Window()) {
  ui.Attach(app);
  window.show();
}

bool WaitUntil(const std::function<bool()>& done, double seconds) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    QApplication::processEvents(QEventLoop::AllEvents, 10);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

}  // namespace quillmend::desktop::testing
