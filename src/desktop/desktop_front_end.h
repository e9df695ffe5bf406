// The desktop front end: the core's calls (on the core's thread) carried
// to the windows on the GUI thread. Calls that only show something are
// queued; calls that ask (boxes, pickers) wait for their answer.
#pragma once

#include <memory>
#include <string>

#include "application/front_end.h"
#include "application/options_dialog.h"
#include "application/quillmend.h"
#include "application/run_services.h"
#include "desktop/desktop_windows.h"

namespace quillmend::desktop {

class DesktopFrontEnd : public application::FrontEnd, public application::OptionsWindow {
 public:
  // Requires: constructed on the GUI thread, after the QApplication.
  DesktopFrontEnd();
  ~DesktopFrontEnd() override;

  // The core the windows' commands go to; call before the core runs.
  void Attach(application::Quillmend& app) { app_ = &app; }
  MainWindow& Window() { return *window_; }
  // The options dialog while it is open (GUI thread); null otherwise.
  OptionsDialogWindow* OpenOptions() const { return options_; }

  // FrontEnd
  void SetStatus(std::string_view text, std::optional<application::StatusColour> colour) override;
  void ShowHeading(std::string_view rtf, std::string_view text) override;
  void EnableMenus(const application::MenuState& menus) override;
  void MessageBox(std::string_view title, std::string_view text) override;
  bool AskYesNo(std::string_view title, std::string_view text, bool default_yes) override;
  std::optional<std::string> InputBox(std::string_view title, std::string_view prompt,
                                      std::string_view default_text) override;
  std::optional<std::string> PickFile(const application::FilePick& ask) override;
  std::optional<std::string> PickFolder(std::string_view title, std::string_view folder) override;
  void OpenStartLater(const application::DateTime& now) override;
  void Report(std::string_view text) override;
  void PlaceWindow(const application::WindowPlace& place) override;

  // OptionsWindow
  void Open(const application::OptionsForm& form, std::shared_ptr<application::OptionsClicks> clicks) override;
  void Refresh(const application::OptionsForm& form) override;
  void Close() noexcept override;

 private:
  void Post(application::Command command);
  std::unique_ptr<MainWindow> window_;
  application::Quillmend* app_ = nullptr;
  OptionsDialogWindow* options_ = nullptr;  // GUI thread only
};

// The run's services with the desktop's dialogs: the options dialog in
// this front end's window; the rest as `inner` does them.
class DesktopServices : public application::RunServices {
 public:
  DesktopServices(application::RunServices& inner, DesktopFrontEnd& ui) : inner_(inner), ui_(ui) {}
  bool CorrectionRunBuilt() const override { return inner_.CorrectionRunBuilt(); }
  std::string StartRefusal(const application::Quillmend& app) const override { return inner_.StartRefusal(app); }
  void PerformCorrection(application::Quillmend& app) override { inner_.PerformCorrection(app); }
  void WriteSessionSummary(application::Quillmend& app, bool final) override {
    inner_.WriteSessionSummary(app, final);
  }
  void WriteFinalSummary(application::Quillmend& app) override { inner_.WriteFinalSummary(app); }
  void SendNotice(application::Quillmend& app) override { inner_.SendNotice(app); }
  void ShowOptions(application::Quillmend& app) override { application::ShowOptions(app, ui_); }
  void Preview(application::Quillmend& app) override { inner_.Preview(app); }

 private:
  application::RunServices& inner_;
  DesktopFrontEnd& ui_;
};

// The program with the desktop window: --test-mode as the headless one
// has it. Answers the exit status.
int RunDesktopProgram(int argc, char** argv, application::RunServices& services);

}  // namespace quillmend::desktop
