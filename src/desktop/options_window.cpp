/*
 * Builds the tabbed dialog in code and moves an OptionsForm in and out of its controls. Fill
 * copies a form into the widgets and keeps it in shown_; Read starts from that copy and overwrites
 * it with what the widgets now hold. A click on a button or an e-mail type hands a fresh Read to
 * clicked_, and the dialog neither acts on the click nor closes itself. A new field therefore
 * needs its widget in Controls, a line in one of the Build methods, and matching lines in Fill and
 * Read.
 */
#include "desktop/desktop_windows.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFont>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace quillmend::desktop {
namespace {

using application::OptionsClicks;
using application::OptionsDialog;
using application::OptionsForm;

// The length is passed explicitly, so an embedded zero byte does not cut the text short.
QString Q(const std::string& s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }
// The way back from Q: form strings are UTF-8 in both directions.
std::string S(const QString& s) { return s.toUtf8().toStdString(); }

// A box whose whole text is selected when it gets the focus.
class SelectAllOnFocus : public QObject {
 public:
  using QObject::QObject;
  // The selection waits for the next turn of the event loop. When a mouse click gives the focus,
  // the press is handled after this event and would clear a selection made at once. Naming the box
  // as the timer's context drops the call if the box is destroyed first. Returning false lets the
  // event go on to the box.
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::FocusIn) {
      if (auto* box = qobject_cast<QLineEdit*>(watched)) QTimer::singleShot(0, box, [box] { box->selectAll(); });
    }
    return false;
  }
};

// A labelled box on a new row of `grid`.
QLineEdit* AddLine(QWidget* page, QGridLayout* grid, const char* label, bool password = false) {
  // Read once, before the label is added, because adding it makes rowCount() grow and the box
  // would land one row lower. An empty QGridLayout already counts one row, so the first box goes
  // into row 1 and row 0 stays free for an introduction or heading.
  const int row = grid->rowCount();
  grid->addWidget(new QLabel(label, page), row, 0);
  auto* box = new QLineEdit(page);
  if (password) box->setEchoMode(QLineEdit::Password);
  grid->addWidget(box, row, 1);
  return box;
}

// A tab's wrapped opening text across the first row's `columns`.
void AddIntroduction(QWidget* page, QGridLayout* grid, int columns, const char* text) {
  // Row 0 is fixed here, while the helpers that follow append from row 1 on.
  auto* label = new QLabel(text, page);
  label->setWordWrap(true);
  grid->addWidget(label, 0, 0, 1, columns);
}

// Spans three columns, the width of a label, a box and a Browse button, so that a long caption
// does not widen the label column.
QCheckBox* AddCheck(QWidget* page, QGridLayout* grid, const char* label) {
  auto* box = new QCheckBox(label, page);
  grid->addWidget(box, grid->rowCount(), 0, 1, 3);
  return box;
}

}  // namespace

// The dialog's widgets, most of them named after the OptionsForm field they show so that Fill and
// Read can be matched line by line. The pointers do not own: each widget belongs to its Qt parent
// and goes with the dialog. Those without an initializer are set by the Build methods, which all
// run in the constructor, before Fill or Read can use them.
struct OptionsDialogWindow::Controls {
  QTabWidget* tabs = nullptr;
  // Indexed by the form's button numbers, so an index given to AddButton has to stay below 12.
  QPushButton* buttons[12] = {};
  QListWidget* lstCorrectionPath = nullptr;
  QSpinBox* updSeconds = nullptr;
  QLineEdit *txtOdbcDsn, *txtOdbcUid, *txtOdbcPwd, *txtOdbcTnp;
  QLineEdit *txtVuzoderPath, *txtVuzoderUid, *txtVuzoderPwd;
  QComboBox* cmbCatalogingLocation = nullptr;
  QLabel *lblVersion, *lblDllVersion, *lblReaderVersion, *lblOrvikDLL;
  // The position in the array is the value stored in the form; the same holds for the two pairs of
  // radio buttons below.
  QRadioButton* optValidationScheme[3];
  QLineEdit *txtVuzoderTagTablePath, *txtValidationRulesPath, *txtCompressedTagTablePath;
  QCheckBox* chkGuaranteeBibliographicUpdate;
  QRadioButton* optWriteChangedRecordsToVuzoder[2];
  QLineEdit* txtFolderForArchive;
  QCheckBox *chkWriteChangedRecords, *chkWriteDetailsOfChanges, *chkWriteUpdateErrorsToFile,
      *chkWriteEachChangeRequest, *chkWriteSummaryReport, *chkWriteSubfield6;
  QLineEdit* txtFolderForReports;
  QLineEdit* txtEmailAddress;
  QRadioButton* optEmailType[2];
  QGroupBox* Frame4;
  QLineEdit *txtSmtpServer, *txtSmtpPort, *txtSmtpSignon, *txtSmtpPassword, *txtEmailArchive, *txtEmailArchive2;
  QSpinBox* updFontSize;
};

OptionsDialogWindow::OptionsDialogWindow(QWidget* parent, Clicked clicked)
    : QDialog(parent), c_(std::make_unique<Controls>()), clicked_(std::move(clicked)) {
  Controls& c = *c_;
  setWindowTitle("Options");
  // No control box: the buttons close it.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  auto* layout = new QVBoxLayout(this);
  c.tabs = new QTabWidget(this);
  layout->addWidget(c.tabs);
  auto* focus = new SelectAllOnFocus(this);

  // AddTab appends, so the order of these calls decides the tab positions that Fill and Read
  // exchange through SSTab1. Moving a call would make a stored position open a different page. The
  // calls also have to come before the loop below, which uses the boxes they create.
  BuildQueueTab();
  BuildOdbcTab();
  BuildVuzoderTab();
  BuildAboutTab();
  BuildValidationTab();
  BuildOutputTab();
  BuildEmailTab();
  BuildPreviewTab();
  for (QLineEdit* box : {c.txtOdbcDsn, c.txtOdbcUid, c.txtOdbcPwd, c.txtOdbcTnp, c.txtVuzoderUid, c.txtVuzoderPwd})
    box->installEventFilter(focus);

  auto* row = new QHBoxLayout;
  row->addStretch(1);
  row->addWidget(AddButton(OptionsDialog::kCancel, "&Cancel", this));
  row->addWidget(AddButton(OptionsDialog::kOk, "&OK", this));
  layout->addLayout(row);
}

// Records the button under its index, which is how Fill finds OK to enable or disable it. The form
// is read at the moment of the click, so the receiver gets edits that have not been saved anywhere
// else.
QPushButton* OptionsDialogWindow::AddButton(int index, const char* caption, QWidget* owner) {
  auto* b = new QPushButton(caption, owner);
  c_->buttons[index] = b;
  connect(b, &QPushButton::clicked, this, [this, index] { clicked_(OptionsClicks::kButton, index, Read()); });
  return b;
}

// The page is created without a parent; addTab hands it to the tab widget, which then owns it. The
// index picks just the caption, not the position.
QWidget* OptionsDialogWindow::AddTab(int index) {
  auto* page = new QWidget;
  c_->tabs->addTab(page, application::kOptionsTabCaptions[index]);
  return page;
}

// AddLine has already added the row, so the button belongs in the last one. On a grid with just an
// introduction in row 0, the box goes into row 1, rowCount() becomes 2, and the button lands at 2
// - 1 = row 1, column 2. The button does not touch the box: a chosen path appears when the
// receiver of the click calls Fill.
QLineEdit* OptionsDialogWindow::AddBrowsed(QWidget* page, QGridLayout* grid, const char* label, int index) {
  QLineEdit* box = AddLine(page, grid, label);
  grid->addWidget(AddButton(index, "Browse ...", page), grid->rowCount() - 1, 2);
  return box;
}

void OptionsDialogWindow::BuildQueueTab() {
  Controls& c = *c_;
  QWidget* page = AddTab(OptionsForm::kApprovedQueue);
  auto* grid = new QGridLayout(page);
  grid->addWidget(new QLabel("Approved queue (folders that contain definitions of changes to make):", page), 0, 0, 1,
                  4);
  c.lstCorrectionPath = new QListWidget(page);
  // Each click toggles one line, so several folders can be selected at once. Read reports the
  // state of each line, which tells the receiver of Delete or a move button which lines are meant.
  c.lstCorrectionPath->setSelectionMode(QAbstractItemView::MultiSelection);
  grid->addWidget(c.lstCorrectionPath, 1, 0, 1, 4);
  grid->addWidget(AddButton(OptionsDialog::kAdd, "Add ...", page), 2, 0);
  grid->addWidget(AddButton(OptionsDialog::kDelete, "Delete", page), 2, 1);
  grid->addWidget(AddButton(OptionsDialog::kUp, "^", page), 2, 2);
  grid->addWidget(AddButton(OptionsDialog::kDown, "v", page), 2, 3);
  grid->addWidget(new QLabel("Number of seconds between peeks into queues:", page), 3, 0, 1, 3);
  // The range is left to Fill, because the upper limit comes with the form.
  c.updSeconds = new QSpinBox(page);
  grid->addWidget(c.updSeconds, 3, 3);
}

void OptionsDialogWindow::BuildOdbcTab() {
  Controls& c = *c_;
  QWidget* page = AddTab(OptionsForm::kOdbc);
  auto* grid = new QGridLayout(page);
  AddIntroduction(page, grid, 2,
                  "These elements tell the program how to read information from Vuzoder.\n\nYou must define an ODBC "
                  "connection to Vuzoder (which you do outside of this program) before you can fill in these boxes.");
  c.txtOdbcDsn = AddLine(page, grid, "ODBC data source (DSN):");
  c.txtOdbcUid = AddLine(page, grid, "Read-only signon:");
  // Password mode masks the display alone; Read still gets the text as typed.
  c.txtOdbcPwd = AddLine(page, grid, "Read-only password:", true);
  c.txtOdbcTnp = AddLine(page, grid, "Table name prefix:");
}

void OptionsDialogWindow::BuildVuzoderTab() {
  Controls& c = *c_;
  QWidget* page = AddTab(OptionsForm::kVuzoder);
  auto* grid = new QGridLayout(page);
  AddIntroduction(page, grid, 3,
                  "These elements tell the program how to connect to Vuzoder when it's time to write a corrected "
                  "record back to the database");
  // The 3 is the form's number for this Browse button; the receiver of the click tells the Browse
  // buttons apart by such numbers.
  c.txtVuzoderPath = AddBrowsed(page, grid, "Path to Vuzoder.INI:", 3);
  c.txtVuzoderUid = AddLine(page, grid, "Vuzoder user ID:");
  c.txtVuzoderPwd = AddLine(page, grid, "Vuzoder password:", true);
  const int row = grid->rowCount();
  grid->addWidget(new QLabel("Cataloging location:", page), row, 0);
  // Stays empty until Fill supplies the locations. Read returns the chosen position, not its text.
  c.cmbCatalogingLocation = new QComboBox(page);
  grid->addWidget(c.cmbCatalogingLocation, row, 1);
}

void OptionsDialogWindow::BuildAboutTab() {
  Controls& c = *c_;
  QWidget* page = AddTab(OptionsForm::kAbout);
  auto* grid = new QGridLayout(page);
  auto* title = new QLabel("Quillmend", page);
  QFont font = title->font();
  font.setPointSize(18);
  title->setFont(font);
  grid->addWidget(title, 0, 0, 1, 2);
  // Adds a caption and an empty value label on a new row. The values are display only: Fill sets
  // them, and Read passes them through from shown_.
  const auto label = [&](const char* caption) {
    const int row = grid->rowCount();
    grid->addWidget(new QLabel(caption, page), row, 0);
    auto* value = new QLabel(page);
    grid->addWidget(value, row, 1);
    return value;
  };
  c.lblVersion = label("Program version:");
  c.lblDllVersion = label("Correction DLL version:");
  c.lblReaderVersion = label("Quorle version:");
  c.lblOrvikDLL = label("Validation DLL version:");
}

void OptionsDialogWindow::BuildValidationTab() {
  Controls& c = *c_;
  QWidget* page = AddTab(OptionsForm::kValidation);
  auto* grid = new QGridLayout(page);
  // Radio buttons with the same parent exclude each other, so the frame is what makes these three
  // a group.
  auto* frame = new QGroupBox("Validation scheme", page);
  auto* v = new QVBoxLayout(frame);
  // The order is the stored value: 0 validates everything, 1 the modified records, 2 nothing.
  // Reordering the captions would change what saved options mean.
  const char* schemes[] = {"Validate all retrieved records, even if not otherwise modified",
                           "Validation only those records otherwise modified", "No validation"};
  for (int i = 0; i < 3; ++i) v->addWidget(c.optValidationScheme[i] = new QRadioButton(schemes[i], frame));
  grid->addWidget(frame, 0, 0, 1, 3);
  c.txtVuzoderTagTablePath = AddBrowsed(page, grid, "Path to Vuz tag table files:", 5);
  c.txtValidationRulesPath = AddBrowsed(page, grid, "Path to files of validation rules:", 6);
  c.txtCompressedTagTablePath =
      AddBrowsed(page, grid, "Path to compressed tag table, if not same as validation file path:", 7);
  c.chkGuaranteeBibliographicUpdate = AddCheck(page, grid, "Guarantee each bibliographic update");
}

void OptionsDialogWindow::BuildOutputTab() {
  Controls& c = *c_;
  QWidget* page = AddTab(OptionsForm::kOutput);
  auto* grid = new QGridLayout(page);
  // Makes the two choices exclusive between themselves; position 0 writes to the database and
  // position 1 is the test run.
  auto* group = new QButtonGroup(page);
  c.optWriteChangedRecordsToVuzoder[0] = new QRadioButton("Write changed records to Vuz", page);
  c.optWriteChangedRecordsToVuzoder[1] = new QRadioButton("This is a test--do not write records back to Vuz", page);
  for (int i = 0; i < 2; ++i) {
    group->addButton(c.optWriteChangedRecordsToVuzoder[i]);
    grid->addWidget(c.optWriteChangedRecordsToVuzoder[i], i, 0, 1, 3);
  }
  auto* archive =
      new QGroupBox("Folder for archiving of correction requests (if blank, requests will not be archived)", page);
  auto* a = new QGridLayout(archive);
  c.txtFolderForArchive = new QLineEdit(archive);
  a->addWidget(c.txtFolderForArchive, 0, 0);
  // The group box title serves as the label here, so the box and its button are placed by hand
  // instead of through AddBrowsed.
  a->addWidget(AddButton(8, "Browse ...", archive), 0, 1);
  grid->addWidget(archive, 2, 0, 1, 3);
  auto* logging = new QGroupBox("Logging of results", page);
  auto* l = new QGridLayout(logging);
  c.chkWriteChangedRecords = AddCheck(logging, l, "Write changed records to file");
  c.chkWriteDetailsOfChanges = AddCheck(logging, l, "Write details of changes to file");
  c.chkWriteUpdateErrorsToFile = AddCheck(logging, l, "Write update errors to file");
  c.chkWriteEachChangeRequest = AddCheck(logging, l, "Write each change request to cumulative file");
  c.chkWriteSummaryReport = AddCheck(logging, l, "Write summary report");
  c.chkWriteSubfield6 = AddCheck(logging, l, "List changes with subfield $6");
  c.txtFolderForReports = AddBrowsed(logging, l, "Folder for reports:", 4);
  grid->addWidget(logging, 3, 0, 1, 3);
}

void OptionsDialogWindow::BuildEmailTab() {
  Controls& c = *c_;
  QWidget* page = AddTab(OptionsForm::kEmail);
  auto* grid = new QGridLayout(page);
  c.txtEmailAddress = AddLine(page, grid, "Your e-mail address:");
  auto* group = new QButtonGroup(page);
  c.optEmailType[0] = new QRadioButton("Use MAPI service of another program to send mail", page);
  c.optEmailType[1] = new QRadioButton("Use this program's built-in e-mail service", page);
  for (int i = 0; i < 2; ++i) {
    group->addButton(c.optEmailType[i]);
    grid->addWidget(c.optEmailType[i], grid->rowCount(), 0, 1, 2);
    // clicked is raised by the user's click and not by setChecked, so Fill can choose a type
    // without calling back into the receiver. Frame4 is created further down, which is fine
    // because the lambda looks it up through c_ when it runs.
    connect(c.optEmailType[i], &QRadioButton::clicked, this, [this, i] {
      c_->Frame4->setVisible(i == 1);
      clicked_(OptionsClicks::kEmailType, i, Read());
    });
  }
  // Shown for the built-in service and hidden for MAPI. Hiding the frame keeps its boxes and their
  // text, so switching back and forth loses nothing.
  c.Frame4 = new QGroupBox("Information needed for program's built-in e-mail service", page);
  auto* f = new QGridLayout(c.Frame4);
  c.txtSmtpServer = AddLine(c.Frame4, f, "SMTP server name:");
  c.txtSmtpPort = AddLine(c.Frame4, f, "Port number (optional):");
  c.txtSmtpSignon = AddLine(c.Frame4, f, "Signon (optional):");
  c.txtSmtpPassword = AddLine(c.Frame4, f, "Password:", true);
  c.txtEmailArchive = AddLine(c.Frame4, f, "Archive file for successful messages (optional):");
  c.txtEmailArchive2 = AddLine(c.Frame4, f, "Archive file for failed e-mail messages (optional):");
  grid->addWidget(c.Frame4, grid->rowCount(), 0, 1, 2);
}

void OptionsDialogWindow::BuildPreviewTab() {
  Controls& c = *c_;
  QWidget* page = AddTab(OptionsForm::kPreview);
  auto* grid = new QGridLayout(page);
  grid->addWidget(new QLabel("Font size for display:", page), 0, 0);
  c.updFontSize = new QSpinBox(page);
  // The spin box clamps to this range: a form with size 6 shows 8, and Read then returns 8.
  c.updFontSize->setRange(8, 100);
  grid->addWidget(c.updFontSize, 0, 1);
  // The empty row 1 takes the spare height, which keeps the single setting at the top of the page.
  grid->setRowStretch(1, 1);
}

// Defined here, where Controls is complete; the unique_ptr cannot delete it where the header has
// just a forward declaration.
OptionsDialogWindow::~OptionsDialogWindow() = default;

// Reported exactly like a click on Cancel. QDialog::reject is not called, so this alone does not
// hide the dialog; that is left to the receiver.
void OptionsDialogWindow::reject() { clicked_(OptionsClicks::kButton, OptionsDialog::kCancel, Read()); }

// Replaces everything shown, including edits not yet handed on, so a caller that wants to keep
// them passes back a form that came from Read.
void OptionsDialogWindow::Fill(const OptionsForm& f) {
  Controls& c = *c_;
  // Kept whole, since Read takes from it the fields that no control edits.
  shown_ = f;
  c.tabs->setCurrentIndex(f.SSTab1);
  c.buttons[OptionsDialog::kOk]->setEnabled(f.OkEnabled);
  c.lstCorrectionPath->clear();
  for (const application::QueueLine& l : f.lstCorrectionPath) {
    // Giving the list as parent inserts the item at once; setSelected has an effect only on an
    // item that is already in a list.
    auto* item = new QListWidgetItem(Q(l.text), c.lstCorrectionPath);
    item->setSelected(l.selected);
  }
  // The range has to come before the value. Against the spin box's default range of 0 to 99, a
  // value of 300 would be cut to 99.
  c.updSeconds->setRange(0, f.updSecondsMax);
  c.updSeconds->setValue(f.updSeconds);
  c.txtOdbcDsn->setText(Q(f.txtOdbcDsn));
  c.txtOdbcUid->setText(Q(f.txtOdbcUid));
  c.txtOdbcPwd->setText(Q(f.txtOdbcPwd));
  c.txtOdbcTnp->setText(Q(f.txtOdbcTnp));
  c.txtVuzoderPath->setText(Q(f.txtVuzoderPath));
  c.txtVuzoderUid->setText(Q(f.txtVuzoderUid));
  c.txtVuzoderPwd->setText(Q(f.txtVuzoderPwd));
  c.cmbCatalogingLocation->clear();
  for (const std::string& item : f.cmbCatalogingLocation) c.cmbCatalogingLocation->addItem(Q(item));
  // Set after the items exist. Adding the first item to an empty combo box selects it, so an index
  // of -1 has to be applied here to show no choice.
  c.cmbCatalogingLocation->setCurrentIndex(f.cmbCatalogingLocationIndex);
  c.lblVersion->setText(Q(f.lblVersion));
  c.lblDllVersion->setText(Q(f.lblDllVersion));
  c.lblReaderVersion->setText(Q(f.lblReaderVersion));
  c.lblOrvikDLL->setText(Q(f.lblOrvikDLL));
  // No button of a group chosen: a stored value that none stands for.
  for (QRadioButton* b : c.optValidationScheme) b->setAutoExclusive(false), b->setChecked(false);
  // Exclusivity is off at this point because Qt does not let the checked button of an exclusive
  // group be unchecked. A value outside 0 to 2 checks nothing, so the previous form's choice does
  // not linger.
  if (f.optValidationScheme >= 0 && f.optValidationScheme <= 2) c.optValidationScheme[f.optValidationScheme]->setChecked(true);
  // Turned on again once the state is set, so that the user's clicks exclude each other.
  for (QRadioButton* b : c.optValidationScheme) b->setAutoExclusive(true);
  c.txtVuzoderTagTablePath->setText(Q(f.txtVuzoderTagTablePath));
  c.txtValidationRulesPath->setText(Q(f.txtValidationRulesPath));
  c.txtCompressedTagTablePath->setText(Q(f.txtCompressedTagTablePath));
  c.chkGuaranteeBibliographicUpdate->setChecked(f.chkGuaranteeBibliographicUpdate);
  // Just 0 selects writing to the database; any other value, such as -1 or 5, selects the test
  // run.
  c.optWriteChangedRecordsToVuzoder[f.optWriteChangedRecordsToVuzoder == 0 ? 0 : 1]->setChecked(true);
  c.txtFolderForArchive->setText(Q(f.txtFolderForArchive));
  c.chkWriteChangedRecords->setChecked(f.chkWriteChangedRecords);
  c.chkWriteDetailsOfChanges->setChecked(f.chkWriteDetailsOfChanges);
  c.chkWriteUpdateErrorsToFile->setChecked(f.chkWriteUpdateErrorsToFile);
  c.chkWriteEachChangeRequest->setChecked(f.chkWriteEachChangeRequest);
  c.chkWriteSummaryReport->setChecked(f.chkWriteSummaryReport);
  c.chkWriteSubfield6->setChecked(f.chkWriteSubfield6);
  c.txtFolderForReports->setText(Q(f.txtFolderForReports));
  c.txtEmailAddress->setText(Q(f.txtEmailAddress));
  // Just 1 selects the built-in service; any other value selects MAPI.
  c.optEmailType[f.optEmailType == 1 ? 1 : 0]->setChecked(true);
  c.Frame4->setVisible(f.Frame4Visible);
  c.txtSmtpServer->setText(Q(f.txtSmtpServer));
  c.txtSmtpPort->setText(Q(f.txtSmtpPort));
  c.txtSmtpSignon->setText(Q(f.txtSmtpSignon));
  c.txtSmtpPassword->setText(Q(f.txtSmtpPassword));
  c.txtEmailArchive->setText(Q(f.txtEmailArchive));
  c.txtEmailArchive2->setText(Q(f.txtEmailArchive2));
  c.updFontSize->setValue(f.updFontSize);
}

// Builds a new form without changing the dialog, so it can be called at any time after
// construction.
OptionsForm OptionsDialogWindow::Read() const {
  const Controls& c = *c_;
  // Starting from the last filled form keeps what is not read below: the version texts, OkEnabled,
  // the limit for the seconds and the list of locations.
  OptionsForm f = shown_;
  f.SSTab1 = c.tabs->currentIndex();
  // The copy still holds the lines last filled in; without this the list would come back doubled.
  f.lstCorrectionPath.clear();
  for (int i = 0; i < c.lstCorrectionPath->count(); ++i) {
    const QListWidgetItem* item = c.lstCorrectionPath->item(i);
    f.lstCorrectionPath.push_back({S(item->text()), item->isSelected()});
  }
  f.updSeconds = c.updSeconds->value();
  f.txtOdbcDsn = S(c.txtOdbcDsn->text());
  f.txtOdbcUid = S(c.txtOdbcUid->text());
  f.txtOdbcPwd = S(c.txtOdbcPwd->text());
  f.txtOdbcTnp = S(c.txtOdbcTnp->text());
  f.txtVuzoderPath = S(c.txtVuzoderPath->text());
  f.txtVuzoderUid = S(c.txtVuzoderUid->text());
  f.txtVuzoderPwd = S(c.txtVuzoderPwd->text());
  f.cmbCatalogingLocationIndex = c.cmbCatalogingLocation->currentIndex();
  // Stays -1 when no button is checked, the state Fill leaves for a value that has no button.
  f.optValidationScheme = -1;
  for (int i = 0; i < 3; ++i) {
    if (c.optValidationScheme[i]->isChecked()) f.optValidationScheme = i;
  }
  f.txtVuzoderTagTablePath = S(c.txtVuzoderTagTablePath->text());
  f.txtValidationRulesPath = S(c.txtValidationRulesPath->text());
  f.txtCompressedTagTablePath = S(c.txtCompressedTagTablePath->text());
  f.chkGuaranteeBibliographicUpdate = c.chkGuaranteeBibliographicUpdate->isChecked();
  f.optWriteChangedRecordsToVuzoder = c.optWriteChangedRecordsToVuzoder[0]->isChecked() ? 0 : 1;
  f.txtFolderForArchive = S(c.txtFolderForArchive->text());
  f.chkWriteChangedRecords = c.chkWriteChangedRecords->isChecked();
  f.chkWriteDetailsOfChanges = c.chkWriteDetailsOfChanges->isChecked();
  f.chkWriteUpdateErrorsToFile = c.chkWriteUpdateErrorsToFile->isChecked();
  f.chkWriteEachChangeRequest = c.chkWriteEachChangeRequest->isChecked();
  f.chkWriteSummaryReport = c.chkWriteSummaryReport->isChecked();
  f.chkWriteSubfield6 = c.chkWriteSubfield6->isChecked();
  f.txtFolderForReports = S(c.txtFolderForReports->text());
  f.txtEmailAddress = S(c.txtEmailAddress->text());
  f.optEmailType = c.optEmailType[1]->isChecked() ? 1 : 0;
  // Derived from the chosen type and not from the widget, because isVisible() is also false while
  // another tab is in front.
  f.Frame4Visible = f.optEmailType == 1;
  f.txtSmtpServer = S(c.txtSmtpServer->text());
  f.txtSmtpPort = S(c.txtSmtpPort->text());
  f.txtSmtpSignon = S(c.txtSmtpSignon->text());
  f.txtSmtpPassword = S(c.txtSmtpPassword->text());
  f.txtEmailArchive = S(c.txtEmailArchive->text());
  f.txtEmailArchive2 = S(c.txtEmailArchive2->text());
  f.updFontSize = c.updFontSize->value();
  return f;
}

}  // namespace quillmend::desktop
