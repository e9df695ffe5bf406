// The desktop program's windows (Qt 6 Widgets): the main window with its
// menus, coloured status box and heading view; the start-later dialog; the
// tabbed options dialog; the review window. They live on the GUI thread and reach the core
// only by posting commands; the front end (desktop_front_end.h) marshals
// the core's calls to them.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include <QDialog>
#include <QMainWindow>

#include "application/before_and_after.h"
#include "application/front_end.h"
#include "application/options_dialog.h"
#include "application/quillmend.h"
#include "application/start_later_form.h"

class QAction;
class QGridLayout;
class QLineEdit;
class QPushButton;
class QPlainTextEdit;
class QTextEdit;

namespace quillmend::desktop {

class MainWindow : public QMainWindow {
 public:
  // Commands go to `post` (any of the core's commands).
  explicit MainWindow(std::function<void(application::Command)> post);

  void SetStatus(const std::string& text, std::optional<application::StatusColour> colour);
  void ShowHeading(const std::string& rtf, const std::string& text);
  void EnableMenus(const application::MenuState& menus);
  void PlaceWindow(const application::WindowPlace& place);
  void Report(const std::string& text);

  // What the window shows, for tests.
  QString StatusText() const;
  application::StatusColour StatusColour() const { return colour_; }
  QString HeadingText() const;
  QAction* Action(application::CommandKind kind) const;

 protected:
  void closeEvent(QCloseEvent* event) override;
  void moveEvent(QMoveEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void Placed();
  // The smallest size: every menu item in view.
  void KeepMenusInView();
  std::function<void(application::Command)> post_;
  QLineEdit* status_ = nullptr;
  QTextEdit* heading_ = nullptr;
  QAction *exit_ = nullptr, *start_ = nullptr, *later_ = nullptr, *summarize_ = nullptr, *options_ = nullptr,
          *preview_ = nullptr;
  application::StatusColour colour_ = application::StatusColour::kPlain;
  bool placing_ = false;
};

// "Starting date/time for correction program": not modal; OK posts the
// schedule and closes, Cancel closes.
class StartLaterDialog : public QDialog {
 public:
  StartLaterDialog(QWidget* parent, const application::DateTime& now,
                   std::function<void(application::Command)> post);
  application::StartLaterForm& Form() { return form_; }
  // Shows the form's values in the controls.
  void Show();
  // OK's work, for tests: the schedule as the controls give it.
  application::StartLaterChoice Choice() const { return form_.Choice(); }

 private:
  struct Row;
  void Build();
  application::StartLaterForm form_;
  std::function<void(application::Command)> post_;
  std::unique_ptr<Row[]> rows_;
  bool showing_ = false;
};

// "Options": eight tabs over an OptionsForm. Its buttons hand the form back
// through `clicked` (a button or an e-mail type, with the controls as they
// read).
class OptionsDialogWindow : public QDialog {
 public:
  using Clicked = std::function<void(application::OptionsClicks::Kind, int, const application::OptionsForm&)>;
  OptionsDialogWindow(QWidget* parent, Clicked clicked);
  ~OptionsDialogWindow() override;
  void Fill(const application::OptionsForm& form);
  application::OptionsForm Read() const;
  void reject() override;  // Escape: Cancel

 private:
  struct Controls;
  // The tabs in their order, each built widget by widget.
  void BuildQueueTab();
  void BuildOdbcTab();
  void BuildVuzoderTab();
  void BuildAboutTab();
  void BuildValidationTab();
  void BuildOutputTab();
  void BuildEmailTab();
  void BuildPreviewTab();
  // The page of tab `index`, added under its caption.
  QWidget* AddTab(int index);
  // Button `index` of the form, its clicks handed to `clicked_`.
  QPushButton* AddButton(int index, const char* caption, QWidget* owner);
  // A labelled box on a new row of `grid`, with Browse button `index`.
  QLineEdit* AddBrowsed(QWidget* page, QGridLayout* grid, const char* label, int index);
  std::unique_ptr<Controls> c_;
  Clicked clicked_;
  application::OptionsForm shown_;  // the values no control edits
};

// "Review before-and-after file": the pair in hand, before on the left and
// after on the right, its decision and the reviewer's reason. Not modal:
// the main window and the run go on while it is open. Its menus hand each
// click to `clicked`, Not OK with the reason as the comment box holds it;
// closing the window is Exit.
class BeforeAndAfterViewer : public QMainWindow {
 public:
  enum class Click { kExit, kPrevious, kNext, kOk, kNotOk };
  using Clicked = std::function<void(Click, const std::string& reason)>;
  BeforeAndAfterViewer(QWidget* parent, Clicked clicked);

  // Shows `view`; the window is shown or hidden as it says.
  void Show(const application::ReviewView& view);
  void ShowCaption(const std::string& caption);

  // The controls, for tests.
  QAction* Action(Click click) const;
  QTextEdit* BeforeView() const { return before_; }
  QTextEdit* AfterView() const { return after_; }
  QPlainTextEdit* Comment() const { return comment_; }
  QLineEdit* Results() const { return results_; }

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  Clicked clicked_;
  QLineEdit* results_ = nullptr;
  QPlainTextEdit* comment_ = nullptr;
  QTextEdit *before_ = nullptr, *after_ = nullptr;
  QAction *exit_ = nullptr, *previous_ = nullptr, *next_ = nullptr, *ok_ = nullptr, *not_ok_ = nullptr;
  std::string before_rtf_, after_rtf_;  // what the views show
};

}  // namespace quillmend::desktop
