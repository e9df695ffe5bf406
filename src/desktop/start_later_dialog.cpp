#include "desktop/desktop_windows.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTimeEdit>

namespace quillmend::desktop {

using application::StartLaterForm;

struct StartLaterDialog::Row {
  QSpinBox *year = nullptr, *month = nullptr, *day = nullptr;
  QTimeEdit* time = nullptr;
};

StartLaterDialog::StartLaterDialog(QWidget* parent, const application::DateTime& now,
                                   std::function<void(application::Command)> post)
    : QDialog(parent), form_(now), post_(std::move(post)), rows_(new Row[2]) {
  setWindowTitle("Starting date/time for correction program");
  setWindowFlags(windowFlags() & ~Qt::WindowMinMaxButtonsHint);
  setAttribute(Qt::WA_DeleteOnClose);
  Build();
  Show();
}

void StartLaterDialog::Build() {
  auto* grid = new QGridLayout(this);
  auto* until_finished = new QRadioButton("Perform corrections until finished", this);
  auto* stop_at = new QRadioButton("Stop work at:", this);
  until_finished->setObjectName("optPerformanceModel0");
  stop_at->setObjectName("optPerformanceModel1");
  auto make_row = [&](int index, int line) {
    Row& r = rows_[index];
    int column = 0;
    for (auto [box, label] : {std::pair{&r.year, "Y"}, std::pair{&r.month, "M"}, std::pair{&r.day, "D"}}) {
      grid->addWidget(new QLabel(label, this), line, column++);
      *box = new QSpinBox(this);
      grid->addWidget(*box, line, column++);
    }
    r.year->setRange(StartLaterForm::kFirstYear, StartLaterForm::kLastYear);
    r.month->setRange(0, 13);
    r.time = new QTimeEdit(this);
    r.time->setDisplayFormat("HH:mm:ss");
    grid->addWidget(r.time, line, column);
    connect(r.year, &QSpinBox::valueChanged, this, [this, index](int v) {
      if (!showing_) form_.SpinYear(index, v), Show();
    });
    connect(r.month, &QSpinBox::valueChanged, this, [this, index](int v) {
      if (!showing_) form_.SpinMonth(index, v), Show();
    });
    connect(r.day, &QSpinBox::valueChanged, this, [this, index](int v) {
      if (!showing_) form_.SpinDay(index, v), Show();
    });
    connect(r.time, &QTimeEdit::timeChanged, this, [this, index](const QTime& t) {
      if (!showing_) form_.SetTime(index, t.hour(), t.minute(), t.second()), Show();
    });
  };
  grid->addWidget(new QLabel("Start work at:", this), 0, 0, 1, 6);
  make_row(StartLaterForm::kStartRow, 1);
  grid->addWidget(until_finished, 2, 0, 1, 7);
  grid->addWidget(stop_at, 3, 0, 1, 7);
  make_row(StartLaterForm::kStopRow, 4);
  auto* ok = new QPushButton("&OK", this);
  auto* cancel = new QPushButton("&Cancel", this);
  grid->addWidget(ok, 5, 5);
  grid->addWidget(cancel, 5, 6);
  connect(until_finished, &QRadioButton::toggled, this, [this](bool on) {
    if (on && !showing_) form_.ChooseUntilFinished();
  });
  connect(stop_at, &QRadioButton::toggled, this, [this](bool on) {
    if (on && !showing_) form_.ChooseStopTime();
  });
  connect(ok, &QPushButton::clicked, this, [this] {
    application::Command c{application::CommandKind::kApplyStartLater};
    c.schedule = form_.Choice();
    post_(std::move(c));
    close();
  });
  connect(cancel, &QPushButton::clicked, this, [this] { close(); });
}

void StartLaterDialog::Show() {
  showing_ = true;
  for (int i = 0; i < 2; ++i) {
    const StartLaterForm::Row& row = form_.RowAt(i);
    Row& r = rows_[i];
    r.year->setValue(row.year);
    r.day->setRange(0, row.day_maximum);
    r.month->setValue(row.month);
    r.day->setValue(row.day);
    r.time->setTime(QTime(row.hour, row.minute, row.second));
  }
  findChild<QRadioButton*>(form_.StopTimeChosen() ? "optPerformanceModel1" : "optPerformanceModel0")
      ->setChecked(true);
  showing_ = false;
}

}  // namespace quillmend::desktop
