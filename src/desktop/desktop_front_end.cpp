/*
 * Each call packs its arguments into a lambda and hands it to Qt with the main window as context
 * object, so it runs on the thread that window lives on. What the user does there travels back as
 * a command through Post to the core's queue. The options dialog and review window are created,
 * used and replaced inside those lambdas, which keeps their pointers on one thread.
 * RunDesktopProgram ties it together: it builds the front end, attaches the core, runs it on a
 * second thread and keeps the Qt event loop on the calling one.
 */
#include "desktop/desktop_front_end.h"

#include <cstring>
#include <iostream>
#include <thread>

#include <QApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QThread>

namespace quillmend::desktop {
namespace {

// The length is passed on because a string_view need not end in a null.
QString Q(std::string_view s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }
std::string S(const QString& s) { return s.toUtf8().toStdString(); }

// "Name|*.ext|Other|*.x" as Qt writes filters: "Name (*.ext);;Other (*.x)".
QString QtFilter(const std::string& filter) {
  // The parts are taken in pairs: "Text|*.txt|All|*.*" splits into four and gives "Text
  // (*.txt);;All (*.*)". A last part without a partner is dropped, and an empty filter gives an
  // empty string.
  QStringList parts = Q(filter).split('|');
  QStringList out;
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) out << parts[i] + " (" + parts[i + 1] + ")";
  return out.join(";;");
}

}  // namespace

DesktopFrontEnd::DesktopFrontEnd() : window_(std::make_unique<MainWindow>([this](application::Command c) {
                                        Post(std::move(c));
                                      })) {}

DesktopFrontEnd::~DesktopFrontEnd() = default;

void DesktopFrontEnd::Post(application::Command command) {
  // A command that arrives before Attach is dropped, since there is no core to take it.
  if (app_) app_->Post(std::move(command));
}


void DesktopFrontEnd::SetStatus(std::string_view text, std::optional<application::StatusColour> colour) {
  // The view is copied because the lambda runs after this call has returned, when the caller's
  // text may be gone. The other queued calls capture by value for the same reason.
  const std::string t(text);
  QMetaObject::invokeMethod(
      window_.get(), [this, t, colour] { window_->SetStatus(t, colour); }, Qt::QueuedConnection);
}

void DesktopFrontEnd::ShowHeading(std::string_view rtf, std::string_view text) {
  const std::string r(rtf), t(text);
  QMetaObject::invokeMethod(
      window_.get(), [this, r, t] { window_->ShowHeading(r, t); }, Qt::QueuedConnection);
}

void DesktopFrontEnd::EnableMenus(const application::MenuState& menus) {
  QMetaObject::invokeMethod(
      window_.get(), [this, menus] { window_->EnableMenus(menus); }, Qt::QueuedConnection);
}

void DesktopFrontEnd::Report(std::string_view text) {
  const std::string t(text);
  QMetaObject::invokeMethod(
      window_.get(), [this, t] { window_->Report(t); }, Qt::QueuedConnection);
}

void DesktopFrontEnd::PlaceWindow(const application::WindowPlace& place) {
  QMetaObject::invokeMethod(
      window_.get(), [this, place] { window_->PlaceWindow(place); }, Qt::QueuedConnection);
}

void DesktopFrontEnd::OpenStartLater(const application::DateTime& now) {
  QMetaObject::invokeMethod(
      window_.get(),
      [this, now] {
        // show() does not block, so the chosen command comes later, through Post.
        auto* dialog = new StartLaterDialog(window_.get(), now, [this](application::Command c) { Post(std::move(c)); });
        dialog->show();
      },
      Qt::QueuedConnection);
}

// The calls that ask: the core waits for the answer.
void DesktopFrontEnd::MessageBox(std::string_view title, std::string_view text) {
  // Must not be called on the GUI thread: a blocking queued call to the caller's own thread
  // deadlocks. The same holds for the other calls that ask.
  const QString t = Q(title), m = Q(text);
  QMetaObject::invokeMethod(
      window_.get(), [this, t, m] { QMessageBox::information(window_.get(), t, m); },
      Qt::BlockingQueuedConnection);
}

bool DesktopFrontEnd::AskYesNo(std::string_view title, std::string_view text, bool default_yes) {
  const QString t = Q(title), m = Q(text);
  bool yes = default_yes;
  // Capturing by reference works here because the caller stays blocked until the lambda has
  // finished, so its locals outlive it. default_yes only picks the preselected button; an answer
  // other than Yes gives false.
  QMetaObject::invokeMethod(
      window_.get(),
      [&] {
        yes = QMessageBox::question(window_.get(), t, m, QMessageBox::Yes | QMessageBox::No,
                                    default_yes ? QMessageBox::Yes : QMessageBox::No) == QMessageBox::Yes;
      },
      Qt::BlockingQueuedConnection);
  return yes;
}

std::optional<std::string> DesktopFrontEnd::InputBox(std::string_view title, std::string_view prompt,
                                                     std::string_view default_text) {
  const QString t = Q(title), p = Q(prompt), d = Q(default_text);
  std::optional<std::string> answer;
  QMetaObject::invokeMethod(
      window_.get(),
      [&] {
        bool ok = false;
        const QString text = QInputDialog::getText(window_.get(), t, p, QLineEdit::Normal, d, &ok);
        // OK on an empty field answers with an empty string; only a cancelled box gives no answer.
        if (ok) answer = S(text);
      },
      Qt::BlockingQueuedConnection);
  return answer;
}

std::optional<std::string> DesktopFrontEnd::PickFile(const application::FilePick& ask) {
  std::optional<std::string> answer;
  QMetaObject::invokeMethod(
      window_.get(),
      [&] {
        const QString file = QFileDialog::getOpenFileName(window_.get(), Q(ask.title), Q(ask.folder), QtFilter(ask.filter));
        // Qt returns an empty path when the picker is cancelled, which becomes no answer.
        if (!file.isEmpty()) answer = S(file);
      },
      Qt::BlockingQueuedConnection);
  return answer;
}

std::optional<std::string> DesktopFrontEnd::PickFolder(std::string_view title, std::string_view folder) {
  const QString t = Q(title), f = Q(folder);
  std::optional<std::string> answer;
  QMetaObject::invokeMethod(
      window_.get(),
      [&] {
        const QString picked = QFileDialog::getExistingDirectory(window_.get(), t, f);
        if (!picked.isEmpty()) answer = S(picked);
      },
      Qt::BlockingQueuedConnection);
  return answer;
}

// --- The options dialog ---

void DesktopFrontEnd::Open(const application::OptionsForm& form, std::shared_ptr<application::OptionsClicks> clicks) {
  QMetaObject::invokeMethod(
      window_.get(),
      [this, form, clicks] {
        // A dialog still open is replaced. deleteLater leaves its destruction to the event loop,
        // so a handler of its own that is still running can finish. The new dialog's callback
        // holds `clicks` by shared_ptr, which keeps the queue alive as long as the callback.
        if (options_) options_->deleteLater();
        options_ = new OptionsDialogWindow(
            window_.get(), [clicks](application::OptionsClicks::Kind kind, int index,
                                    const application::OptionsForm& shown) { clicks->Post({kind, index, shown}); });
        options_->Fill(form);
        options_->show();
        options_->raise();
      },
      Qt::QueuedConnection);
}

void DesktopFrontEnd::Refresh(const application::OptionsForm& form) {
  QMetaObject::invokeMethod(
      window_.get(),
      [this, form] {
        // A refresh that runs after the dialog was closed does nothing.
        if (options_) options_->Fill(form);
      },
      Qt::QueuedConnection);
}

void DesktopFrontEnd::Close() noexcept {
  QMetaObject::invokeMethod(
      window_.get(),
      [this] {
        if (!options_) return;
        // Hidden at once because the deletion waits for the event loop; the pointer is then
        // cleared so that a later Refresh or Close finds no dialog.
        options_->hide();
        options_->deleteLater();
        options_ = nullptr;
      },
      Qt::QueuedConnection);
}

// --- The review window ---

BeforeAndAfterViewer& DesktopFrontEnd::Viewer(application::BeforeAndAfterReview* review) {
  // `review` counts only when the window is made: later calls return the same window, still bound
  // to the first review.
  if (viewer_) return *viewer_;
  // Each click is carried out on the core's thread at its next yield.
  viewer_ = new BeforeAndAfterViewer(window_.get(), [this, review](BeforeAndAfterViewer::Click click,
                                                                   const std::string& reason) {
    application::Command c{application::CommandKind::kCall};
    // The click and reason are copied into the command, since it runs after the window's callback
    // has returned.
    c.call = [review, click, reason] {
      switch (click) {
        case BeforeAndAfterViewer::Click::kExit:
          review->Exit();
          break;
        case BeforeAndAfterViewer::Click::kPrevious:
          review->ShowPreviousPair();
          break;
        case BeforeAndAfterViewer::Click::kNext:
          review->ShowNextPair();
          break;
        case BeforeAndAfterViewer::Click::kOk:
          review->MarkOk();
          break;
        case BeforeAndAfterViewer::Click::kNotOk:
          review->MarkNotOk(reason);
          break;
      }
    };
    Post(std::move(c));
  });
  return *viewer_;
}

void DesktopFrontEnd::ShowReview(const application::ReviewView& view) {
  // Read here, on the core's thread, and handed over by value, so the GUI thread never touches
  // review_.
  application::BeforeAndAfterReview* review = review_;
  QMetaObject::invokeMethod(
      window_.get(), [this, view, review] { Viewer(review).Show(view); }, Qt::QueuedConnection);
}

void DesktopFrontEnd::ShowReviewCaption(const std::string& caption) {
  QMetaObject::invokeMethod(
      window_.get(),
      [this, caption] {
        // A caption that comes before the first view is dropped, as only ShowReview makes the
        // window.
        if (viewer_) viewer_->ShowCaption(caption);
      },
      Qt::QueuedConnection);
}

DesktopServices::DesktopServices(application::RunServices& inner, DesktopFrontEnd& ui) : inner_(inner), ui_(ui) {}

DesktopServices::~DesktopServices() = default;

void DesktopServices::Preview(application::Quillmend& app) {
  // The review is made once and bound to the `app` of the first call. Both links must be set
  // before Preview: ShowReview passes on the pointer that ui_.Review stored.
  if (!review_) {
    review_ = std::make_unique<application::BeforeAndAfterReview>(app);
    review_->Window(&ui_);
    ui_.Review(review_.get());
  }
  review_->Preview();
}

// --- The program ---

int RunDesktopProgram(int argc, char** argv, application::RunServices& services) {
  application::QuillmendOptions options;
  // Read before QApplication exists, so --help answers without starting the GUI. Other arguments
  // are ignored here.
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--test-mode") == 0) {
      options.test_mode = true;
    } else if (std::strcmp(argv[i], "--help") == 0) {
      std::cout << "usage: quillmend-desktop [--test-mode]\n";
      return 0;
    }
  }
  // Declared first so that it is destroyed last, after the windows that `ui` owns.
  QApplication qt(argc, argv);
  application::SystemClock clock;
  DesktopFrontEnd ui;
  DesktopServices desktop(services, ui);
  application::Quillmend app(ui, clock, desktop, options);
  ui.Attach(app);
  ui.Window().show();
  int status = 0;
  std::thread core([&] {
    status = app.Run();
    // Queued to the GUI thread rather than called directly: if the core ends before exec() has
    // started, the event waits for the loop, whereas a direct exit would have no loop to end.
    QMetaObject::invokeMethod(&qt, [] { QApplication::exit(0); }, Qt::QueuedConnection);
  });
  QApplication::exec();
  // Joined before `status` is read, and before the locals the core's thread uses are destroyed.
  core.join();
  return status;
}

}  // namespace quillmend::desktop
