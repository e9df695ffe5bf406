#include <QAction>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QVBoxLayout>

#include "desktop/desktop_windows.h"
#include "desktop/rtf_rich_text.h"

namespace quillmend::desktop {
namespace {

// Twips to the screen's pixels: 15 twips a pixel at 96 dots an inch.
constexpr int kTwipsPerPixel = 15;

QString Q(const std::string& s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

void ShowRtf(QTextEdit* view, std::string& shown, const std::string& rtf) {
  if (rtf == shown) return;
  shown = rtf;
  view->setHtml(Q(RtfToRichText(rtf)));
  view->moveCursor(QTextCursor::Start);
}

}  // namespace

BeforeAndAfterViewer::BeforeAndAfterViewer(QWidget* parent, Clicked clicked)
    : QMainWindow(parent), clicked_(std::move(clicked)) {
  setWindowTitle("Review before-and-after file");
  auto item = [this](const char* caption, Click click) {
    QAction* a = menuBar()->addAction(caption);
    connect(a, &QAction::triggered, this, [this, click] { clicked_(click, comment_->toPlainText().toStdString()); });
    return a;
  };
  exit_ = item("E&xit", Click::kExit);
  previous_ = item("&Previous", Click::kPrevious);
  next_ = item("&Next", Click::kNext);
  ok_ = item("&OK", Click::kOk);
  not_ok_ = item("No&t OK", Click::kNotOk);
  for (QAction* a : {previous_, next_, ok_, not_ok_}) a->setEnabled(false);

  auto* central = new QWidget(this);
  auto* layout = new QVBoxLayout(central);
  results_ = new QLineEdit(central);
  results_->setReadOnly(true);
  results_->setFixedWidth(2535 / kTwipsPerPixel);
  layout->addWidget(results_);
  comment_ = new QPlainTextEdit(central);
  comment_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  comment_->setFixedHeight(495 / kTwipsPerPixel + 12);
  layout->addWidget(comment_);
  // Before on the left, after on the right, sharing the width.
  auto* views = new QHBoxLayout;
  before_ = new QTextEdit(central);
  after_ = new QTextEdit(central);
  for (QTextEdit* v : {before_, after_}) {
    v->setReadOnly(true);
    v->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    views->addWidget(v, 1);
  }
  layout->addLayout(views, 1);
  setCentralWidget(central);
  resize(10425 / kTwipsPerPixel, 8685 / kTwipsPerPixel);
}

void BeforeAndAfterViewer::Show(const application::ReviewView& view) {
  setWindowTitle(Q(view.caption));
  ShowRtf(before_, before_rtf_, view.before_rtf);
  ShowRtf(after_, after_rtf_, view.after_rtf);
  comment_->setPlainText(Q(view.comment));
  results_->setText(Q(view.results));
  for (QAction* a : {previous_, next_, ok_, not_ok_}) a->setEnabled(view.judging);
  if (!view.visible) {
    hide();
    return;
  }
  if (!isVisible()) show();
  raise();
  before_->setFocus();
}

void BeforeAndAfterViewer::ShowCaption(const std::string& caption) { setWindowTitle(Q(caption)); }

QAction* BeforeAndAfterViewer::Action(Click click) const {
  switch (click) {
    case Click::kExit:
      return exit_;
    case Click::kPrevious:
      return previous_;
    case Click::kNext:
      return next_;
    case Click::kOk:
      return ok_;
    case Click::kNotOk:
      return not_ok_;
  }
  return nullptr;
}

void BeforeAndAfterViewer::closeEvent(QCloseEvent* event) {
  // The review is written before the window goes; the core hides it.
  event->ignore();
  clicked_(Click::kExit, comment_->toPlainText().toStdString());
}

}  // namespace quillmend::desktop
