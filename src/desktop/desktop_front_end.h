// The desktop front end: the core's calls (on the core's thread) carried
// to the windows on the GUI thread. Calls that only show something are
// queued; calls that ask (boxes, pickers) wait for their answer.
#pragma once

#include <memory>
#include <set>
#include <string>

#include "application/before_and_after.h"
#include "application/front_end.h"
#include "application/options_dialog.h"
#include "application/quillmend.h"
#include "application/run_services.h"
#include "desktop/desktop_windows.h"

namespace quillmend::desktop {

class DesktopFrontEnd : public application::FrontEnd,
                        public application::OptionsWindow,
                        public application::ReviewWindow {
 public:
  // Requires: constructed on the GUI thread, after the QApplication.
  DesktopFrontEnd();
  ~DesktopFrontEnd() override;

  // The core the windows' commands go to; call before the core runs.
  void Attach(application::Quillmend& app) { app_ = &app; }
  MainWindow& Window() { return *window_; }
  // The options dialog while it is open (GUI thread); null otherwise.
  OptionsDialogWindow* OpenOptions() const { return options_; }
  // The review the review window's menus act on; set on the core's thread
  // before its first view is shown.
  void Review(application::BeforeAndAfterReview* review) { review_ = review; }
  // The review window once it has been shown (GUI thread); null before.
  BeforeAndAfterViewer* ReviewViewer() const { return viewer_; }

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

  // ReviewWindow
  void ShowReview(const application::ReviewView& view) override;
  void ShowReviewCaption(const std::string& caption) override;

 private:
  void Post(application::Command command);
  BeforeAndAfterViewer& Viewer(application::BeforeAndAfterReview* review);
  std::unique_ptr<MainWindow> window_;
  application::Quillmend* app_ = nullptr;
  OptionsDialogWindow* options_ = nullptr;  // GUI thread only
  application::BeforeAndAfterReview* review_ = nullptr;  // core thread only
  BeforeAndAfterViewer* viewer_ = nullptr;               // GUI thread only
};

// The run's services with the desktop's dialogs: the options dialog and the
// review in this front end's windows; the rest as `inner` does them.
class DesktopServices : public application::RunServices {
 public:
  DesktopServices(application::RunServices& inner, DesktopFrontEnd& ui);
  ~DesktopServices() override;
  bool CorrectionRunBuilt() const override { return inner_.CorrectionRunBuilt(); }
  std::string StartRefusal(const application::Quillmend& app) const override { return inner_.StartRefusal(app); }
  void PerformCorrection(application::Quillmend& app) override { inner_.PerformCorrection(app); }
  void ConnectWriterFirst(application::Quillmend& app) override { inner_.ConnectWriterFirst(app); }
  void StoppedAtStopTime(application::Quillmend& app) override { inner_.StoppedAtStopTime(app); }
  void SyncReports(application::Quillmend& app, std::set<std::string>& folders_synced) override {
    inner_.SyncReports(app, folders_synced);
  }
  void WriteSessionSummary(application::Quillmend& app, bool final) override {
    inner_.WriteSessionSummary(app, final);
  }
  void WriteFinalSummary(application::Quillmend& app) override { inner_.WriteFinalSummary(app); }
  void SendNotice(application::Quillmend& app) override { inner_.SendNotice(app); }
  bool WritesTo(const std::string& path) const override { return inner_.WritesTo(path); }
  void ShowOptions(application::Quillmend& app) override { application::ShowOptions(app, ui_); }
  // The review, made on first use, in the front end's review window.
  void Preview(application::Quillmend& app) override;

 private:
  application::RunServices& inner_;
  DesktopFrontEnd& ui_;
  std::unique_ptr<application::BeforeAndAfterReview> review_;
};

// The program with the desktop window: --test-mode as the headless one
// has it. Answers the exit status.
int RunDesktopProgram(int argc, char** argv, application::RunServices& services);

}  // namespace quillmend::desktop
