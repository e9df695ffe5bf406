/*
 * Builds the window from a row of menu actions, a read-only status line and a heading pane, and
 * passes menu clicks, moves, resizes and the close button on as commands through post_. Calls in
 * the other direction change what is shown: status text and colour, heading, menu state,
 * placement. Positions and sizes cross this boundary in twips and are turned into pixels here.
 */
#include "desktop/desktop_windows.h"

#include <algorithm>

#include <QAction>
#include <QCloseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QStatusBar>
#include <QTextEdit>
#include <QVBoxLayout>
#include <QHBoxLayout>

#include "desktop/rtf_rich_text.h"

namespace quillmend::desktop {
namespace {

using application::CommandKind;

// Twips to the screen's pixels: 15 twips a pixel at 96 dots an inch.
constexpr int kTwipsPerPixel = 15;

QString Q(const std::string& s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

QColor ColourOf(application::StatusColour c) {
  switch (c) {
    case application::StatusColour::kGreen:
      return QColor(0, 255, 0);
    case application::StatusColour::kRed:
      return QColor(255, 0, 0);
    case application::StatusColour::kYellow:
      return QColor(255, 255, 0);
    case application::StatusColour::kPlain:
      break;
  }
  return QColor(Qt::white);
}

}  // namespace

MainWindow::MainWindow(std::function<void(application::Command)> post) : post_(std::move(post)) {
  setWindowTitle("Perform 'batch' corrections");
  // Each action sits directly on the menu bar, without a drop-down, so one click posts its
  // command. The kind is captured by value because the lambda outlives this call.
  auto item = [this](const char* caption, CommandKind kind) {
    QAction* a = menuBar()->addAction(caption);
    connect(a, &QAction::triggered, this, [this, kind] { post_(application::Command{kind}); });
    return a;
  };
  exit_ = item("E&xit", CommandKind::kExit);
  start_ = item("&Start", CommandKind::kStart);
  later_ = item("&Later ...", CommandKind::kLaterItem);
  summarize_ = item("S&ummarize", CommandKind::kSummarize);
  options_ = item("&Options", CommandKind::kOptions);
  preview_ = item("&Preview", CommandKind::kPreview);
  // Exit and Preview start enabled; these four wait for EnableMenus.
  for (QAction* a : {start_, later_, summarize_, options_}) a->setEnabled(false);

  auto* central = new QWidget(this);
  auto* layout = new QVBoxLayout(central);
  auto* top = new QHBoxLayout;
  top->addWidget(new QLabel("Status:", central));
  status_ = new QLineEdit(central);
  status_->setReadOnly(true);
  status_->setFocusPolicy(Qt::NoFocus);
  top->addWidget(status_, 1);
  layout->addLayout(top);
  heading_ = new QTextEdit(central);
  heading_->setReadOnly(true);
  layout->addWidget(heading_, 1);
  setCentralWidget(central);
  // Measures the menu bar, so it has to follow the last item added.
  KeepMenusInView();
  // Opens at 554 by 282 pixels: 4155 / 15 = 277 and 2115 / 15 = 141, each doubled.
  resize(4155 / kTwipsPerPixel * 2, 2115 / kTwipsPerPixel * 2);
}

// Without a colour the box keeps the one it had and just the text changes. Black text is set along
// with the background, so a light-on-dark desktop theme cannot make it unreadable.
void MainWindow::SetStatus(const std::string& text, std::optional<application::StatusColour> colour) {
  status_->setText(Q(text));
  if (colour) {
    colour_ = *colour;
    QPalette palette = status_->palette();
    palette.setColor(QPalette::Base, ColourOf(colour_));
    palette.setColor(QPalette::Text, Qt::black);
    status_->setPalette(palette);
  }
}

// The RTF wins when both forms are given; the plain text is used when there is no RTF, and two
// empty strings clear the pane.
void MainWindow::ShowHeading(const std::string& rtf, const std::string& text) {
  if (rtf.empty() && text.empty()) {
    heading_->clear();
  } else if (!rtf.empty()) {
    heading_->setHtml(Q(RtfToRichText(rtf)));
  } else {
    heading_->setPlainText(Q(text));
  }
}

void MainWindow::EnableMenus(const application::MenuState& menus) {
  start_->setEnabled(menus.start);
  later_->setEnabled(menus.later);
  later_->setText(Q(menus.later_caption));
  // The new caption may be wider or narrower than the old one, so the minimum width is worked out
  // again.
  KeepMenusInView();
  summarize_->setEnabled(menus.summarize);
  options_->setEnabled(menus.options);
  setEnabled(menus.window);
  // Exit is never taken away.
  exit_->setEnabled(true);
  menuBar()->setEnabled(true);
}

// With 4470 / 15 = 298, a menu bar that asks for 340 pixels gives a minimum of 340 x 139, and one
// that asks for 250 gives 298 x 139.
void MainWindow::KeepMenusInView() {
  // The smallest window the layout allows is 4470 x 2085 twips; narrower
  // than its menu bar, the bar would hide items behind its overflow mark.
  const int width = std::max(4470 / kTwipsPerPixel, menuBar()->sizeHint().width());
  setMinimumSize(width, 2085 / kTwipsPerPixel);
}

// While placing_ is set, Placed posts nothing, so a place being applied is not echoed back as a
// command. The echo could also differ from it, since the division drops remainders: Left 1510
// becomes pixel 100, which reads back as 1500.
void MainWindow::PlaceWindow(const application::WindowPlace& place) {
  placing_ = true;
  move(place.Left / kTwipsPerPixel, place.Top / kTwipsPerPixel);
  resize(place.Width / kTwipsPerPixel, place.Height / kTwipsPerPixel);
  placing_ = false;
}

void MainWindow::Report(const std::string& text) { statusBar()->showMessage(Q(text)); }

QString MainWindow::StatusText() const { return status_->text(); }
QString MainWindow::HeadingText() const { return heading_->toPlainText(); }

// Kinds without a menu item, such as kWindowPlace, give nullptr.
QAction* MainWindow::Action(CommandKind kind) const {
  switch (kind) {
    case CommandKind::kExit:
      return exit_;
    case CommandKind::kStart:
      return start_;
    case CommandKind::kLaterItem:
      return later_;
    case CommandKind::kSummarize:
      return summarize_;
    case CommandKind::kOptions:
      return options_;
    case CommandKind::kPreview:
      return preview_;
    default:
      return nullptr;
  }
}

void MainWindow::closeEvent(QCloseEvent* event) {
  // The window ends only with the program: closing it is Exit.
  event->ignore();
  post_(application::Command{CommandKind::kExit});
}

void MainWindow::moveEvent(QMoveEvent* event) {
  QMainWindow::moveEvent(event);
  Placed();
}

void MainWindow::resizeEvent(QResizeEvent* event) {
  QMainWindow::resizeEvent(event);
  Placed();
}

// x() and y() include the window frame while width() and height() leave it out, just as move() and
// resize() take them in PlaceWindow, so a posted place can be applied again unchanged.
void MainWindow::Placed() {
  if (placing_) return;
  application::Command c{CommandKind::kWindowPlace};
  c.place.Top = y() * kTwipsPerPixel;
  c.place.Left = x() * kTwipsPerPixel;
  c.place.Height = height() * kTwipsPerPixel;
  c.place.Width = width() * kTwipsPerPixel;
  post_(std::move(c));
}

}  // namespace quillmend::desktop
