/*
 * Drives the real Qt windows from code and checks what they show and what they hand back. The
 * simpler tests fill a window or dialog directly and collect its answers through a callback. The
 * two largest run the core on a second thread while the test thread stays the GUI thread, so they
 * wait with WaitUntil, which keeps processing events; a plain blocking wait could leave the core
 * waiting for a window call nobody carries out. They end alike: close the main window, wait for
 * Run() to return its status, then join the thread.
 */
#include "desktop/desktop_windows.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <QAbstractButton>
#include <QAction>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTextEdit>
#include <QTimer>

#include "app_test_support.h"
#include "application/quillmend.h"
#include "desktop/desktop_front_end.h"
#include "desktop_test_support.h"

namespace quillmend::desktop {
namespace {

using application::CommandKind;
using application::OptionsForm;
using application::StatusColour;

// A form where every control holds a value other than its default.
OptionsForm EveryControlSet() {
  OptionsForm f;
  f.SSTab1 = OptionsForm::kEmail;
  f.OkEnabled = false;
  // An unchecked folder stands between two checked ones, so a list read back in another order, or
  // with its check marks shifted by one, compares unequal.
  f.lstCorrectionPath = {{"/q/one/", true}, {"/q/two/", false}, {"/q/three/", true}};
  f.updSeconds = 7;
  f.txtOdbcDsn = "dsn";
  f.txtOdbcUid = "uid";
  // The trailing blanks are part of the value: Read() must give them back, so neither Fill() nor
  // Read() may trim a text box.
  f.txtOdbcPwd = "pwd     ";
  f.txtOdbcTnp = "CAT.";
  f.txtVuzoderPath = "/etc/vuzoder/";
  f.txtVuzoderUid = "operator";
  f.txtVuzoderPwd = "secret     ";
  f.cmbCatalogingLocation = {"Main desk", "Bindery"};
  // The second location, because index 0 would also match a combo box whose selection was never
  // set.
  f.cmbCatalogingLocationIndex = 1;
  f.lblVersion = "1.0.0";
  f.lblDllVersion = "2.3.4";
  f.lblReaderVersion = f.lblOrvikDLL = "Who cares?";
  f.optValidationScheme = 1;
  f.txtVuzoderTagTablePath = "/tables/";
  // Blanks on both sides, for the same reason as those after the passwords.
  f.txtValidationRulesPath = " /rules/ ";
  f.txtCompressedTagTablePath = "/cache/";
  f.chkGuaranteeBibliographicUpdate = true;
  f.optWriteChangedRecordsToVuzoder = 0;
  f.txtFolderForArchive = "/archive/";
  f.chkWriteChangedRecords = f.chkWriteDetailsOfChanges = f.chkWriteUpdateErrorsToFile = true;
  f.chkWriteEachChangeRequest = f.chkWriteSummaryReport = f.chkWriteSubfield6 = true;
  f.txtFolderForReports = "/reports/";
  f.txtEmailAddress = "me@example.org";
  f.optEmailType = 1;
  f.Frame4Visible = true;
  f.txtSmtpServer = "smtp.example.org";
  f.txtSmtpPort = "2525";
  f.txtSmtpSignon = "mailer";
  f.txtSmtpPassword = "mail secret";
  f.txtEmailArchive = "/mail/sent.txt";
  f.txtEmailArchive2 = "/mail/failed.txt";
  f.updFontSize = 24;
  return f;
}

// Fill() and Read() must be exact inverses: the whole form is compared at once, so a field that
// one of them forgets shows up as a difference from a form with no field at its default.
TEST(DesktopOptions, EveryControlShowsAndGivesBackItsValue) {
  testing::App();
  std::vector<int> clicks;
  // The callback keeps just the index of a click, which is enough to tell Cancel from the other
  // buttons.
  OptionsDialogWindow window(nullptr, [&](application::OptionsClicks::Kind, int index, const OptionsForm&) {
    clicks.push_back(index);
  });
  const OptionsForm full = EveryControlSet();
  window.Fill(full);
  EXPECT_EQ(window.Read(), full);

  // And the defaults, with no scheme button chosen.
  OptionsForm plain;
  // The first fill chose scheme 1, so this second one also shows that Fill() can clear a choice
  // already made, not merely set one; -1 stands for no button chosen.
  plain.optValidationScheme = -1;
  window.Fill(plain);
  EXPECT_EQ(window.Read(), plain);

  // Escape is Cancel; OK is a button of its own.
  window.reject();
  // Exactly one entry is expected, so this also proves that the two fills and the reads above
  // reported no click of their own.
  EXPECT_EQ(clicks, (std::vector<int>{application::OptionsDialog::kCancel}));
}

// Every text a tab of the options window shows: labels, buttons, frames.
std::vector<std::string> TextsOfTab(QTabWidget& tabs, int index) {
  std::vector<std::string> texts;
  // The index is used as the tab's position, so the OptionsForm tab constants must follow the
  // order of the tabs in the window. A position with no tab gives a null page, which is not
  // checked here.
  QWidget* page = tabs.widget(index);
  // findChildren() searches the whole tree below the page, so labels and buttons nested inside
  // group boxes are found too. Check boxes and radio buttons are QAbstractButtons and come with
  // the second loop.
  for (const QLabel* l : page->findChildren<QLabel*>()) texts.push_back(l->text().toStdString());
  for (const QAbstractButton* b : page->findChildren<QAbstractButton*>()) texts.push_back(b->text().toStdString());
  for (const QGroupBox* g : page->findChildren<QGroupBox*>()) texts.push_back(g->title().toStdString());
  return texts;
}

// Compares whole strings, so punctuation, line breaks and a mnemonic's ampersand all count: a
// caption changed from "Delete" to "&Delete" fails here.
TEST(DesktopOptions, EveryTabShowsItsLabelsWordForWord) {
  testing::App();
  OptionsDialogWindow window(nullptr, [](application::OptionsClicks::Kind, int, const OptionsForm&) {});
  auto* tabs = window.findChild<QTabWidget*>();
  ASSERT_NE(tabs, nullptr);
  struct Row {
    int tab;
    const char* text;
  } const rows[] = {
      {OptionsForm::kApprovedQueue, "Approved queue (folders that contain definitions of changes to make):"},
      {OptionsForm::kApprovedQueue, "Add ..."},
      {OptionsForm::kApprovedQueue, "Delete"},
      {OptionsForm::kApprovedQueue, "Number of seconds between peeks into queues:"},
      {OptionsForm::kOdbc,
       "These elements tell the program how to read information from Vuzoder.\n\nYou must define an ODBC connection "
       "to Vuzoder (which you do outside of this program) before you can fill in these boxes."},
      {OptionsForm::kOdbc, "ODBC data source (DSN):"},
      {OptionsForm::kOdbc, "Read-only signon:"},
      {OptionsForm::kOdbc, "Read-only password:"},
      {OptionsForm::kOdbc, "Table name prefix:"},
      {OptionsForm::kVuzoder,
       "These elements tell the program how to connect to Vuzoder when it's time to write a corrected record back "
       "to the database"},
      {OptionsForm::kVuzoder, "Path to Vuzoder.INI:"},
      {OptionsForm::kVuzoder, "Browse ..."},
      {OptionsForm::kVuzoder, "Vuzoder user ID:"},
      {OptionsForm::kVuzoder, "Vuzoder password:"},
      {OptionsForm::kVuzoder, "Cataloging location:"},
      {OptionsForm::kAbout, "Quillmend"},
      {OptionsForm::kAbout, "Program version:"},
      {OptionsForm::kAbout, "Correction DLL version:"},
      {OptionsForm::kAbout, "Quorle version:"},
      {OptionsForm::kAbout, "Validation DLL version:"},
      {OptionsForm::kValidation, "Validation scheme"},
      {OptionsForm::kValidation, "Validate all retrieved records, even if not otherwise modified"},
      {OptionsForm::kValidation, "Validation only those records otherwise modified"},
      {OptionsForm::kValidation, "No validation"},
      {OptionsForm::kValidation, "Path to Vuz tag table files:"},
      {OptionsForm::kValidation, "Path to files of validation rules:"},
      {OptionsForm::kValidation, "Path to compressed tag table, if not same as validation file path:"},
      {OptionsForm::kValidation, "Guarantee each bibliographic update"},
      {OptionsForm::kOutput, "Write changed records to Vuz"},
      {OptionsForm::kOutput, "This is a test--do not write records back to Vuz"},
      {OptionsForm::kOutput, "Folder for archiving of correction requests (if blank, requests will not be archived)"},
      {OptionsForm::kOutput, "Logging of results"},
      {OptionsForm::kOutput, "Write changed records to file"},
      {OptionsForm::kOutput, "Write details of changes to file"},
      {OptionsForm::kOutput, "Write update errors to file"},
      {OptionsForm::kOutput, "Write each change request to cumulative file"},
      {OptionsForm::kOutput, "Write summary report"},
      {OptionsForm::kOutput, "List changes with subfield $6"},
      {OptionsForm::kOutput, "Folder for reports:"},
      {OptionsForm::kEmail, "Your e-mail address:"},
      {OptionsForm::kEmail, "Use MAPI service of another program to send mail"},
      {OptionsForm::kEmail, "Use this program's built-in e-mail service"},
      {OptionsForm::kEmail, "Information needed for program's built-in e-mail service"},
      {OptionsForm::kEmail, "SMTP server name:"},
      {OptionsForm::kEmail, "Port number (optional):"},
      {OptionsForm::kEmail, "Signon (optional):"},
      {OptionsForm::kEmail, "Password:"},
      {OptionsForm::kEmail, "Archive file for successful messages (optional):"},
      {OptionsForm::kEmail, "Archive file for failed e-mail messages (optional):"},
      {OptionsForm::kPreview, "Font size for display:"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    const std::vector<std::string> texts = TextsOfTab(*tabs, row.tab);
    // EXPECT rather than ASSERT, so one run reports all the wrong labels; the trace names the text
    // sought and the message prints what the tab has instead.
    EXPECT_TRUE(std::find(texts.begin(), texts.end(), row.text) != texts.end()) << ::testing::PrintToString(texts);
  }
}

// Takes settings to a form, through the window's controls and back into the same settings, then
// makes a second form from them. Equal forms mean that neither the conversions nor the controls
// lost a value.
TEST(DesktopOptions, ARoundTripThroughTheCoreKeepsEverySetting) {
  testing::App();
  application::testing::ProgramUnderTest p;
  application::Quillmend& app = p.Make();
  app.OptionsRead();
  // A reference to the core's own settings, so the checks at the end see what OptionsFromForm()
  // wrote.
  application::Settings& s = app.Options();
  s.QueueList = {{"/q/one/", true}, {"/q/two/", false}};
  s.General.Interval = 9;
  s.General.EmailAddress = "me@example.org";
  s.General.FontSize = 30;
  s.ODBC = {"dsn", "uid", "pwd", "CAT."};
  s.LocationListDsn = "dsn";
  s.LocationListTnp = "CAT.";
  s.Vuzoder.IniPath = "/etc/vuzoder/";
  s.Vuzoder.UID = "op";
  s.Vuzoder.PWD = "vpw";
  s.Validation = {"/tables/", "/rules/", "/cache/", 0, true};
  s.LogFiles.WriteChangedRecordsToVuzoder = true;
  s.LogFiles.WriteSubfield6 = true;
  s.LogFiles.FolderForReports = "/reports/";
  s.LogFiles.FolderForArchives = "/archive/";
  s.SMTP = {"smtp.example.org", "2525", "mailer", "spw", "/sent.txt", "/failed.txt", 1};
  const OptionsForm form = application::OptionsToForm(app);

  OptionsDialogWindow window(nullptr, [](application::OptionsClicks::Kind, int, const OptionsForm&) {});
  window.Fill(form);
  application::OptionsFromForm(app, window.Read());
  EXPECT_EQ(application::OptionsToForm(app), form);
  // Checked on the settings themselves, because two forms could agree on a padded password: the
  // stored one must come back as "pwd" with no blanks added.
  EXPECT_EQ(s.ODBC.PWD, "pwd");
  EXPECT_EQ(s.Validation.ValidationScheme, 0);
  // Taking the form over must not have raised a message box.
  EXPECT_TRUE(p.ui.boxes.empty());
}

TEST(DesktopStartLater, TheSpinnersWrapAndOkPostsTheSchedule) {
  testing::App();
  std::vector<application::Command> posted;
  auto* dialog = new StartLaterDialog(nullptr, {2024, 3, 31, 9, 30, 0},
                                      [&](application::Command c) { posted.push_back(std::move(c)); });
  // The boxes come in the order the dialog created them, and the test relies on it: index 1 is the
  // month and index 2 the day.
  const QList<QSpinBox*> spins = dialog->findChildren<QSpinBox*>();
  ASSERT_EQ(spins.size(), 6);
  spins[1]->setValue(4);  // April: the 31st becomes the 30th
  EXPECT_EQ(spins[2]->value(), 30);
  // setValue() clamps to a spin box's range, so the month's range must reach down to 0 for the
  // wrap to happen; with a minimum of 1 the box would stop at January.
  spins[1]->setValue(0);  // below January: December
  EXPECT_EQ(spins[1]->value(), 12);
  // December has 31 days, so 32 is the first value past its end, and the day box must accept it
  // before it can wrap to 1.
  spins[2]->setValue(32);  // past the last day: the 1st
  EXPECT_EQ(spins[2]->value(), 1);
  for (QPushButton* b : dialog->findChildren<QPushButton*>()) {
    // The button is found by its text, ampersand included.
    if (b->text() == "&OK") b->click();
  }
  // Stops the test here if nothing was posted, since the lines below index the first command.
  ASSERT_EQ(posted.size(), 1u);
  EXPECT_EQ(posted[0].kind, CommandKind::kApplyStartLater);
  // The date follows the steps above: 31 March, 30 April, 30 December, 1 December. The year and
  // the time were never touched and come through unchanged.
  EXPECT_EQ(posted[0].schedule.start, (application::DateTime{2024, 12, 1, 9, 30, 0}));
  EXPECT_FALSE(posted[0].schedule.stop_set);
}

// A stored width below the smallest one opens at the smallest, where every
// menu item stands on the bar, whatever the Later item's caption.
TEST(DesktopMainWindow, ItsSmallestWidthShowsEveryMenuItem) {
  testing::App();
  MainWindow window([](application::Command) {});
  // By the factor of 15 used below, a width of 2115 is 141 pixels, while the smallest allowed,
  // 4470, is 298.
  window.PlaceWindow({0, 0, 2115, 1500});
  window.show();
  for (const std::string_view caption : {application::kCaptionLater, application::kCaptionPause,
                                         application::kCaptionResume}) {
    SCOPED_TRACE(std::string(caption));
    application::MenuState menus;
    menus.later_caption = std::string(caption);
    window.EnableMenus(menus);
    // The new caption changes the item's width, and the menu bar is laid out again through events,
    // so they must run before the geometry is read.
    QCoreApplication::processEvents();
    EXPECT_GE(window.width() * 15, 4470);
    QMenuBar* bar = window.menuBar();
    for (QAction* a : bar->actions()) {
      const QRect place = bar->actionGeometry(a);
      // An empty rectangle means the item has no place on the bar, and one reaching past the bar's
      // edge is cut off; both count as not shown.
      EXPECT_TRUE(!place.isEmpty() && bar->rect().contains(place)) << a->text().toStdString();
    }
  }
}

// The main window over a real core whose run is scripted: the status, its
// colour, the heading and the menus follow the run.
TEST(DesktopMainWindow, FollowsAScriptedCore) {
  // The run and the test take turns. At each step the core thread publishes the step number and
  // waits, the GUI thread records the window, then sets `looked` to let the run go on. The window
  // is therefore read while the run stands still.
  testing::App();
  application::testing::ProgramUnderTest p;
  const std::string queue = p.scratch.Folder("queue/approved");
  // Written before the program is built and run, so the core finds this queue when it reads its
  // settings.
  p.scratch.WriteSettings("[General]\r\nCorrectionPath=#" + queue + "\r\nInterval=0\r\n[Coordinates]\r\nWidth=7200\r\nHeight=3000\r\n");
  application::testing::WriteRequest(queue + "one.cor",
                                     application::testing::SampleRequest("Old heading", "Grande \xC3\xA9tude"));
  testing::DesktopProgram program(p);
  application::Quillmend& app = program.app;
  MainWindow& window = program.window;

  struct Seen {
    std::string status;
    StatusColour colour;
    std::string heading;
    bool start_enabled;
    std::string later_caption;
  };
  std::vector<Seen> seen;
  std::atomic<int> step{0};
  std::atomic<bool> looked{false};
  p.run.steps = 2;
  // Called on the core's thread, hence the atomics shared with the GUI thread.
  p.run.at_step = [&](application::Quillmend&, int, int s) {
    // Cleared before the step is told: the GUI thread may look at once.
    looked = false;
    step = s;
    // The GUI thread looks at the window while the run waits here.
    while (!looked) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  };
  // -1 means Run() has not returned yet; the wait further down looks for a value of 0 or more.
  std::atomic<int> status{-1};
  std::thread core([&] { status = app.Run(); });
  ASSERT_TRUE(testing::WaitUntil([&] { return window.Action(CommandKind::kStart)->isEnabled(); }));
  EXPECT_EQ(window.StatusText(), "IDLE");
  window.Action(CommandKind::kStart)->trigger();
  for (int s = 1; s <= 2; ++s) {
    ASSERT_TRUE(testing::WaitUntil([&] { return step == s; })) << "step " << s;
    // Every call the core made before the step was queued before it: carry
    // them all out.
    QCoreApplication::sendPostedEvents();
    seen.push_back({window.StatusText().toStdString(), window.StatusColour(), window.HeadingText().toStdString(),
                    window.Action(CommandKind::kStart)->isEnabled(),
                    window.Action(CommandKind::kLaterItem)->text().toStdString()});
    // Closed before the run is released, so the Exit is already under way while the run is still
    // at its last step.
    if (s == 2) window.close();  // the window's close is Exit
    looked = true;
  }
  // Wait first and join after: until Run() returns, the core may still need this thread to process
  // its window calls, and join() would stop that.
  ASSERT_TRUE(testing::WaitUntil([&] { return status >= 0; }));
  core.join();
  EXPECT_EQ(status.load(), 0);
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].status, "STARTING");
  EXPECT_EQ(seen[0].colour, StatusColour::kRed);
  EXPECT_NE(seen[0].heading.find("Grande \xC3\xA9tude"), std::string::npos) << seen[0].heading;
  EXPECT_FALSE(seen[0].start_enabled);
  // While a run is going, the Later item offers Pause in place of its idle caption.
  EXPECT_EQ(seen[0].later_caption, "&Pause");
  EXPECT_EQ(p.run.worked.size(), 1u);
  // Exit during work wrote the request back and the summary.
  EXPECT_EQ(p.run.final_session_summaries, 1);

  // Saves a picture of the window to the path in this variable; when it is unset nothing is
  // written.
  const char* picture = std::getenv("QM_MAIN_WINDOW_PICTURE");
  if (picture != nullptr) window.grab().save(picture);
}


// Preview over a real core: the file dialog picks a .bna file, the review
// window shows its pairs, its menus judge them and closing it writes the
// review.
TEST(DesktopReview, PreviewShowsThePairsAndItsMenusJudgeThem) {
  testing::App();
  application::testing::ProgramUnderTest p;
  const std::string reports = p.scratch.Folder("reports");
  p.scratch.WriteSettings("[General]\r\nInterval=0\r\nFontSize=24\r\n[LogFiles]\r\nFolderForReports=" + reports + "\r\n");
  const std::string bna = reports + "pairs.bna";
  // Wraps a text as a one-line RTF document. The file holds such lines in turn, before and after,
  // so four lines make two pairs.
  auto line = [](const std::string& text) { return "{\\rtf1\\f0\\fs20 " + text + "\\par}\r\n"; };
  application::testing::WriteFile(bna, line("Before one") + line("After one") + line("Before two") + line("After two"));
  testing::DesktopProgram program(p);
  application::Quillmend& app = program.app;
  MainWindow& window = program.window;

  // The open dialog is modal: it is answered from inside its own loop.
  std::string dialog_folder;
  QTimer answer;
  QObject::connect(&answer, &QTimer::timeout, [&] {
    // Null until the file dialog is up, and for a modal widget of another type, so the timer
    // simply tries again 50 ms later.
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    if (dialog == nullptr) return;
    // Keeps the folder the dialog opened in, before a name is typed. absolutePath() has no closing
    // slash, while `reports` has one, so it is added for the comparison.
    if (dialog_folder.empty()) dialog_folder = dialog->directory().absolutePath().toStdString() + "/";
    // Typed, as a user would: selectFile() leaves a focused name box as it is.
    auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
    ASSERT_NE(name, nullptr);
    name->setText(QString::fromStdString(bna));
    static_cast<QDialog*>(dialog)->accept();  // protected in QFileDialog
  });
  // Started before Preview is triggered, because the timer has to be running already when the
  // dialog's own event loop takes over.
  answer.start(50);

  std::atomic<int> status{-1};
  std::thread core([&] { status = app.Run(); });
  ASSERT_TRUE(testing::WaitUntil([&] { return window.StatusText() == "IDLE"; }));  // the settings read
  window.Action(CommandKind::kPreview)->trigger();
  using Click = BeforeAndAfterViewer::Click;
  auto caption_is = [&](const std::string& caption) {
    return testing::WaitUntil([&] {
      return program.ui.ReviewViewer() != nullptr && program.ui.ReviewViewer()->windowTitle().toStdString() == caption;
    });
  };
  // The load shows the first pair before Preview enables its menus: wait
  // for the view Preview ends with.
  ASSERT_TRUE(testing::WaitUntil([&] {
    return program.ui.ReviewViewer() != nullptr &&
           program.ui.ReviewViewer()->windowTitle().toStdString() == "Viewing 1 of 2 RDA conversions from pairs.bna" &&
           program.ui.ReviewViewer()->Action(Click::kOk)->isEnabled();
  }));
  BeforeAndAfterViewer& viewer = *program.ui.ReviewViewer();
  EXPECT_EQ(dialog_folder, reports);
  EXPECT_TRUE(viewer.isVisible());
  EXPECT_EQ(viewer.BeforeView()->toPlainText().toStdString(), "Before one\n");
  EXPECT_EQ(viewer.AfterView()->toPlainText().toStdString(), "After one\n");
  // \fs20 in the file means 10 points, as RTF counts in half points, so 24 shows that the setting
  // overrides the document's own size.
  EXPECT_EQ(viewer.BeforeView()->currentFont().pointSize(), 24) << "the settings' font size, in points";
  EXPECT_EQ(viewer.Results()->text().toStdString(), "No decision yet");
  for (Click c : {Click::kPrevious, Click::kNext, Click::kOk, Click::kNotOk}) EXPECT_TRUE(viewer.Action(c)->isEnabled());

  // Judging a pair OK moves on to the next one by itself, which the new caption confirms.
  viewer.Action(Click::kOk)->trigger();
  ASSERT_TRUE(caption_is("Viewing 2 of 2 RDA conversions from pairs.bna"));
  EXPECT_EQ(viewer.BeforeView()->toPlainText().toStdString(), "Before two\n");
  viewer.Comment()->setPlainText("  Wrong heading. ");
  viewer.Action(Click::kNotOk)->trigger();
  // This is the last pair, so the caption does not change and the verdict text is what to wait
  // for.
  ASSERT_TRUE(testing::WaitUntil([&] { return viewer.Results()->text() == "NOT OK"; }));
  viewer.Action(Click::kPrevious)->trigger();
  ASSERT_TRUE(caption_is("Viewing 1 of 2 RDA conversions from pairs.bna"));
  EXPECT_EQ(viewer.Results()->text().toStdString(), "OK");
  // The comment typed for pair 2 must not follow the view back to pair 1.
  EXPECT_EQ(viewer.Comment()->toPlainText().toStdString(), "");

  viewer.close();  // Exit: the review is written and the window hidden
  // The files are read straight after this wait, so the core must have finished writing them by
  // the time it hides the window.
  ASSERT_TRUE(testing::WaitUntil([&] { return !viewer.isVisible(); }));
  EXPECT_FALSE(application::testing::Exists(bna)) << "every pair decided";
  std::string report, review;
  for (const std::string& name : application::testing::FilesIn(reports)) {
    // The names are matched by their endings, as the part before them is not fixed here.
    if (name.ends_with(".Report.txt")) report = application::testing::ReadFile(reports + name);
    if (name.ends_with(".Review.bna")) review = application::testing::ReadFile(reports + name);
  }
  EXPECT_NE(report.find("         1 declared successful conversions\r\n"
                        "         1 reported as unsuccessful conversions\r\n"),
            std::string::npos)
      << report;
  // Just the pair judged not OK is carried into the review file; the approved one is left out.
  EXPECT_EQ(review, line("Before two") + line("After two")) << "no field line for the comment to go before";

  window.close();
  ASSERT_TRUE(testing::WaitUntil([&] { return status >= 0; }));
  core.join();
  EXPECT_EQ(status.load(), 0);
}

}  // namespace
}  // namespace quillmend::desktop
