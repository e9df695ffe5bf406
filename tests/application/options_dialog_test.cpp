/*
 * Checks the options dialog in three layers: the functions that copy settings into a plain form
 * and back, the dialog that answers button clicks on that form, and ShowOptions, which runs the
 * dialog against a window. Settings start in the program made by ProgramUnderTest, are changed in
 * an OptionsForm, and return to the program when the form is accepted. ScriptedWindow plays the
 * person and posts its clicks from inside the calls that show it a form. The ui member of
 * ProgramUnderTest records boxes and prompts and supplies their answers, so a test sets the
 * answers before the click that uses them.
 */
#include "application/options_dialog.h"

#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app_test_support.h"
#include "application/quillmend.h"
#include "test_catalogue.h"

namespace quillmend::application {
namespace {

using testing::ProgramUnderTest;

// Every setting the dialog edits, one line each, for comparisons that show
// what differs.
std::string Edited(const Settings& s) {
  // Queue lines come first and in list order, so a changed order shows up as well as a changed
  // path. LocationListDsn and LocationListTnp are not in this text; a difference in them goes
  // unseen by the comparisons.
  std::ostringstream o;
  for (const QueueEntry& q : s.QueueList) o << "queue " << q.Path << (q.Selected ? " selected" : "") << "\n";
  o << "Interval " << s.General.Interval << "\nEmailAddress " << s.General.EmailAddress << "\nFontSize "
    << s.General.FontSize << "\nDSN " << s.ODBC.DSN << "\nUID " << s.ODBC.UID << "\nPWD " << s.ODBC.PWD << "\nTNP "
    << s.ODBC.TNP << "\nIniPath " << s.Vuzoder.IniPath << "\nVUID " << s.Vuzoder.UID << "\nVPWD " << s.Vuzoder.PWD
    << "\nCatalogingLocation " << s.Vuzoder.CatalogingLocation << "\nTagTables "
    << s.Validation.VuzoderTagTablePath << "\nRules " << s.Validation.ValidationRulesPath << "\nCompressed "
    << s.Validation.CompressedTagTablepath << "\nScheme " << s.Validation.ValidationScheme << "\nGuarantee "
    << s.Validation.GuaranteeBibliographicUpdate << "\nToVuzoder " << s.LogFiles.WriteChangedRecordsToVuzoder
    << "\nToFile " << s.LogFiles.WriteChangedRecordsToFile << "\nDetails " << s.LogFiles.WriteDetailsOfChanges
    << "\nErrors " << s.LogFiles.WriteUpdateErrors << "\nEach " << s.LogFiles.WriteEachChangeRequest << "\nSummary "
    << s.LogFiles.WriteSummaryReport << "\nSubfield6 " << s.LogFiles.WriteSubfield6 << "\nReports "
    << s.LogFiles.FolderForReports << "\nArchives " << s.LogFiles.FolderForArchives << "\nEmailType "
    << s.SMTP.EmailType << "\nServer " << s.SMTP.SmtpServer << "\nPort " << s.SMTP.SmtpPort << "\nSignon "
    << s.SMTP.SmtpSignon << "\nSmtpPassword " << s.SMTP.SmtpPassword << "\nArchive " << s.SMTP.SmtpEmailArchive
    << "\nArchive2 " << s.SMTP.SmtpEmailArchive2 << "\n";
  return o.str();
}

// Settings where every edited value differs from its default.
void FillEverySetting(Settings& s) {
  // Both selection states are needed, and more than one queue: a lone queue is shown selected
  // whatever was stored.
  s.QueueList = {{"/q/one/", true}, {"/q/two/", false}, {"/q/three/", true}};
  s.General.Interval = 7;
  s.General.EmailAddress = "cataloguer@example.org";
  s.General.FontSize = 24;
  // The prefix already ends in "." and folders such as IniPath in "/". Taking the form back adds
  // these endings, so values without them would not compare equal after the round trip.
  s.ODBC = {"CatalogueDsn", "reader", "read secret", "CAT."};
  // These two repeat the DSN and prefix of ODBC, which makes the connection in the form count as
  // the one whose locations are loaded. Other values would set off a load when the form is taken
  // back.
  s.LocationListDsn = "CatalogueDsn";
  s.LocationListTnp = "CAT.";
  s.Vuzoder.IniPath = "/etc/vuzoder/";
  s.Vuzoder.UID = "operator";
  s.Vuzoder.PWD = "write secret";
  s.Validation.VuzoderTagTablePath = "/tables/";
  s.Validation.ValidationRulesPath = "/rules/";
  s.Validation.CompressedTagTablepath = "/cache/";
  s.Validation.ValidationScheme = 1;
  s.Validation.GuaranteeBibliographicUpdate = true;
  s.LogFiles.WriteChangedRecordsToVuzoder = true;
  s.LogFiles.WriteChangedRecordsToFile = true;
  s.LogFiles.WriteDetailsOfChanges = true;
  s.LogFiles.WriteUpdateErrors = true;
  s.LogFiles.WriteEachChangeRequest = true;
  s.LogFiles.WriteSummaryReport = true;
  s.LogFiles.WriteSubfield6 = true;
  s.LogFiles.FolderForReports = "/reports/";
  s.LogFiles.FolderForArchives = "/archive/";
  s.SMTP = {"mail.example.org", "2525", "mailer", "mail secret", "/mail/sent.txt", "/mail/failed.txt", 1};
}

TEST(OptionsDialog, EverySettingComesBackUnchangedThroughTheForm) {
  ProgramUnderTest p;
  Quillmend& app = p.Make();
  FillEverySetting(app.Options());
  const std::string before = Edited(app.Options());

  const OptionsForm form = OptionsToForm(app);
  // Two of the passwords are shown with five blanks after them, the SMTP one without. The blanks
  // are trimmed when the form is taken back, so the stored value stays as it was.
  EXPECT_EQ(form.txtOdbcPwd, "read secret     ");
  EXPECT_EQ(form.txtVuzoderPwd, "write secret     ");
  EXPECT_EQ(form.txtSmtpPassword, "mail secret");
  // The option index runs against the bool: a setting of true is shown as index 0.
  EXPECT_EQ(form.optWriteChangedRecordsToVuzoder, 0);
  EXPECT_TRUE(form.Frame4Visible);
  ASSERT_EQ(form.lstCorrectionPath.size(), 3u);
  EXPECT_FALSE(form.lstCorrectionPath[1].selected);

  OptionsFromForm(app, form);
  EXPECT_EQ(Edited(app.Options()), before);
  EXPECT_TRUE(p.ui.boxes.empty()) << "the connection is the one loaded";

  // And through the file.
  app.OptionsWrite();
  // A second program with a scratch folder of its own gets only the text of the file, so what it
  // reads cannot come from the first program's memory.
  ProgramUnderTest again;
  again.scratch.WriteSettings(testing::ReadFile(p.scratch.SettingsFile()));
  Quillmend& reread = again.Make();
  reread.OptionsRead();
  EXPECT_EQ(Edited(reread.Options()), before);
}

TEST(OptionsDialog, TakingTheFormBackTidiesWhatWasTyped) {
  ProgramUnderTest p;
  Quillmend& app = p.Make();
  app.OptionsRead();
  OptionsForm f = OptionsToForm(app);
  // One path lacks the final slash and one has it: the slash is added where needed and not
  // doubled.
  f.lstCorrectionPath = {{"/q/a", true}, {"/q/b/", false}};
  f.txtOdbcDsn = "";  // no reload of the locations
  f.txtOdbcTnp = " CAT ";
  f.txtOdbcPwd = "  pw with blanks  ";
  f.txtVuzoderPath = "";
  f.txtVuzoderPwd = " vpw     ";
  f.txtFolderForReports = "/reports";
  f.txtFolderForArchive = "  /archive  ";
  f.txtVuzoderTagTablePath = " /tables/ ";
  f.txtValidationRulesPath = " /rules/ ";
  f.txtSmtpServer = " smtp.example.org ";
  f.txtEmailAddress = " me@example.org ";
  // Index 0 is a real choice and has to be stored, unlike the -1 that leaves the stored scheme
  // alone.
  f.optValidationScheme = 0;
  f.optEmailType = 0;
  OptionsFromForm(app, f);
  const Settings& s = app.Options();
  ASSERT_EQ(s.QueueList.size(), 2u);
  EXPECT_EQ(s.QueueList[0], (QueueEntry{"/q/a/", true}));
  EXPECT_EQ(s.QueueList[1], (QueueEntry{"/q/b/", false}));
  EXPECT_EQ(s.ODBC.TNP, "CAT.");
  // Only the blanks at the ends go; those inside a password belong to it.
  EXPECT_EQ(s.ODBC.PWD, "pw with blanks");
  EXPECT_EQ(s.Vuzoder.IniPath, "/") << "an empty box, like any, gets its final slash";
  EXPECT_EQ(s.Vuzoder.PWD, "vpw");
  EXPECT_EQ(s.LogFiles.FolderForReports, "/reports/");
  EXPECT_EQ(s.LogFiles.FolderForArchives, "/archive/");
  EXPECT_EQ(s.Validation.VuzoderTagTablePath, "/tables/");
  EXPECT_EQ(s.Validation.ValidationRulesPath, " /rules/ ") << "kept as typed";
  EXPECT_EQ(s.SMTP.SmtpServer, "smtp.example.org");
  EXPECT_EQ(s.General.EmailAddress, "me@example.org");
  EXPECT_EQ(s.Validation.ValidationScheme, 0);
  EXPECT_EQ(s.SMTP.EmailType, 0);

  // An empty reports folder is the one a new installation has.
  f.txtFolderForReports = "";
  // Only the reports box has changed since the first pass. Left empty, it gives the default
  // folder, where the empty IniPath box gave a bare "/".
  OptionsFromForm(app, f);
  EXPECT_EQ(app.Options().LogFiles.FolderForReports, p.scratch.Root() + "/state/quillmend/reports/");
}

TEST(OptionsDialog, OddStoredValuesAreShownAndKept) {
  ProgramUnderTest p;
  Quillmend& app = p.Make();
  app.OptionsRead();
  app.Options().General.Interval = 30;
  app.Options().Validation.ValidationScheme = 7;
  app.Options().QueueList = {{"/q/only/", false}};
  const OptionsForm f = OptionsToForm(app);
  EXPECT_EQ(f.updSeconds, 30);
  // The upper limit has to reach the stored interval, or the control could not hold 30 and the
  // round trip would lower it.
  EXPECT_EQ(f.updSecondsMax, 30);
  // Scheme 7 matches no option, so none is chosen. Taking back -1 keeps the 7 rather than storing
  // -1.
  EXPECT_EQ(f.optValidationScheme, -1);
  ASSERT_EQ(f.lstCorrectionPath.size(), 1u);
  EXPECT_TRUE(f.lstCorrectionPath[0].selected) << "a lone queue opens selected";
  OptionsFromForm(app, f);
  EXPECT_EQ(app.Options().General.Interval, 30);
  EXPECT_EQ(app.Options().Validation.ValidationScheme, 7);
  // The lone queue was stored unselected but shown selected, so accepting the form changes the
  // setting to true.
  EXPECT_TRUE(app.Options().QueueList[0].Selected);
}

// Marks a selected line with a final "*", so that one comparison covers text, order and selection.
std::vector<std::string> Texts(const OptionsForm& f) {
  std::vector<std::string> texts;
  for (const QueueLine& l : f.lstCorrectionPath) texts.push_back(l.text + (l.selected ? "*" : ""));
  return texts;
}

TEST(OptionsDialog, QueueButtonsAddDeleteAndMoveLines) {
  ProgramUnderTest p;
  Quillmend& app = p.Make();
  app.OptionsRead();
  OptionsDialog d(app);
  d.Form().lstCorrectionPath = {{"a", false}, {"b", false}, {"c", true}, {"d", false}, {"e", true}};
  d.Click(OptionsDialog::kUp);
  // Only the first selected line takes part in a move, and the marks stay at their positions while
  // the texts change places. Up swaps "c" with "b" above it, leaving the mark on "b"; Down then
  // swaps that "b" with "d". Delete, by contrast, removes every selected line.
  EXPECT_EQ(Texts(d.Form()), (std::vector<std::string>{"a", "c", "b*", "d", "e*"}));
  d.Click(OptionsDialog::kDown);
  EXPECT_EQ(Texts(d.Form()), (std::vector<std::string>{"a", "c", "d*", "b", "e*"}));
  d.Click(OptionsDialog::kDelete);
  EXPECT_EQ(Texts(d.Form()), (std::vector<std::string>{"a", "c", "b"}));
  d.Click(OptionsDialog::kUp);  // nothing selected
  EXPECT_EQ(Texts(d.Form()), (std::vector<std::string>{"a", "c", "b"}));

  // Each click on Add uses up one answer. The first is trimmed and added as a selected line; the
  // blank one and the cancelled one (nullopt) add nothing.
  p.ui.input_answers = {"  /q/new  ", "   ", std::nullopt};
  d.Click(OptionsDialog::kAdd);
  d.Click(OptionsDialog::kAdd);
  d.Click(OptionsDialog::kAdd);
  EXPECT_EQ(Texts(d.Form()), (std::vector<std::string>{"a", "c", "b", "/q/new*"}));
  EXPECT_TRUE(p.ui.Logged("input Add an approved queue"));
  d.Click(12);  // no such button
  EXPECT_FALSE(d.Hidden());
}

TEST(OptionsDialog, BrowseButtonsPutTheFolderOfThePickedFile) {
  ProgramUnderTest p;
  Quillmend& app = p.Make();
  app.OptionsRead();
  OptionsDialog d(app);
  d.Form().txtVuzoderTagTablePath = "/old/tables/";
  // Answers are used in click order: button 5 fills the tag table box, 3 the Vuzoder path and 8
  // the archive folder.
  p.ui.pick_answers = {"/data/tables/bibsup.cfg", std::nullopt, "justaname"};
  d.Click(5);
  EXPECT_EQ(d.Form().txtVuzoderTagTablePath, "/data/tables/");
  // The second part of the logged line is the folder the box held before the click, which is where
  // the search begins.
  EXPECT_TRUE(p.ui.Logged("pick Find path for Vuzoder tag table files|/old/tables/|Configuration files|*.cfg"));
  d.Click(3);  // cancelled
  EXPECT_EQ(d.Form().txtVuzoderPath, "");
  d.Click(8);
  // A picked name without a slash has no folder part to cut out and is kept whole.
  EXPECT_EQ(d.Form().txtFolderForArchive, "justaname");
  EXPECT_TRUE(p.ui.Logged("pick Find folder for archiving||All files|*.*"));
}

TEST(OptionsDialog, OkWantsASelectedQueue) {
  ProgramUnderTest p;
  Quillmend& app = p.Make();
  app.OptionsRead();
  OptionsDialog d(app);
  EXPECT_EQ(d.Form().lblVersion, ProgramVersion());
  EXPECT_FALSE(d.Form().lblDllVersion.empty());
  EXPECT_EQ(d.Form().lblReaderVersion, "Who cares?");
  // Starting from another tab shows that the refusal itself moves the person to the tab with the
  // queue list.
  d.Form().SSTab1 = OptionsForm::kEmail;
  d.Click(OptionsDialog::kOk);
  EXPECT_FALSE(d.Hidden());
  EXPECT_EQ(d.Form().SSTab1, OptionsForm::kApprovedQueue);
  ASSERT_EQ(p.ui.boxes.size(), 1u);
  EXPECT_EQ(p.ui.boxes[0], "You must select at least one path on the 'Approved queue' tab");
  d.Form().lstCorrectionPath = {{"/q/", true}};
  d.Click(OptionsDialog::kOk);
  // An accepted dialog is told from a cancelled one by the "OK" left in lblSecret.
  EXPECT_EQ(d.Form().lblSecret, "OK");
}

// A window that gives the dialog's buttons, each with a change of the
// controls, as a person would, and records what it was shown.
class ScriptedWindow : public OptionsWindow {
 public:
  // The defaults make a step that gives only an edit a click on OK. An empty edit sends the form
  // as it was shown.
  struct Step {
    std::function<void(OptionsForm&)> edit;
    OptionsClicks::Kind kind = OptionsClicks::kButton;
    int index = OptionsDialog::kOk;
  };
  std::vector<Step> steps;
  std::vector<OptionsForm> shown;
  bool closed = false;

  // The form and the clicks must be stored before Next runs, because Next edits a copy of the last
  // form shown and posts to clicks_ at once, before Open returns.
  void Open(const OptionsForm& form, std::shared_ptr<OptionsClicks> clicks) override {
    clicks_ = std::move(clicks);
    shown.push_back(form);
    Next();
  }
  void Refresh(const OptionsForm& form) override {
    shown.push_back(form);
    Next();
  }
  void Close() noexcept override { closed = true; }

 private:
  void Next() {
    // Once the steps run out nothing more is posted, so a script has to end with a click that
    // closes the dialog.
    if (steps.empty()) return;
    Step step = steps.front();
    steps.erase(steps.begin());
    // The edit is made on a copy, which leaves in shown exactly what the dialog sent.
    OptionsForm form = shown.back();
    if (step.edit) step.edit(form);
    clicks_->Post({step.kind, step.index, form});
  }
  std::shared_ptr<OptionsClicks> clicks_;
};

TEST(OptionsDialog, ShowOptionsWritesTheSettingsOnlyAfterOk) {
  ProgramUnderTest p;
  Quillmend& app = p.Make();
  app.OptionsRead();
  {
    ScriptedWindow cancel;
    cancel.steps = {{[](OptionsForm& f) { f.txtEmailAddress = "changed@example.org"; }, OptionsClicks::kButton,
                     OptionsDialog::kCancel}};
    ShowOptions(app, cancel);
    EXPECT_TRUE(cancel.closed);
    EXPECT_EQ(app.Options().General.EmailAddress, "");
    // No settings file existed before, so its absence shows that cancelling wrote nothing at all.
    EXPECT_FALSE(testing::Exists(p.scratch.SettingsFile()));
  }
  ScriptedWindow ok;
  ok.steps = {
      {[](OptionsForm& f) { f.lstCorrectionPath = {{"/q/one", true}}; }, OptionsClicks::kEmailType, 1},
      {[](OptionsForm& f) { f.txtSmtpServer = "smtp.example.org"; }, OptionsClicks::kButton, OptionsDialog::kOk},
  };
  ShowOptions(app, ok);
  // One form on opening and one after the email type click; the OK click closes without another
  // refresh. The queue typed in the first step must survive that refresh, or OK would be refused.
  ASSERT_EQ(ok.shown.size(), 2u);
  EXPECT_TRUE(ok.shown[1].Frame4Visible);
  EXPECT_EQ(app.Options().SMTP.EmailType, 1);
  EXPECT_EQ(app.Options().SMTP.SmtpServer, "smtp.example.org");
  const std::string file = testing::ReadFile(p.scratch.SettingsFile());
  EXPECT_NE(file.find("CorrectionPath=#/q/one/"), std::string::npos) << file;
  EXPECT_NE(file.find("SmtpServer=smtp.example.org"), std::string::npos) << file;
}

TEST(OptionsDialog, ANewConnectionShowsItsLocationsBeforeOkCloses) {
  ilsreader::testing::TestCatalogue* cat = ilsreader::testing::TestCatalogue::Get(ilsreader::testing::Engine::kSqlite);
  ASSERT_NE(cat, nullptr);
  const auto& setup = cat->Setup();
  cat->Loader().Execute("INSERT INTO " + setup.prefix + "LOCATION VALUES (31, 'MAIN', 'Main', 'Main desk', 'M', 'N')");
  cat->Loader().Execute("INSERT INTO " + setup.prefix + "CAT_POLICY_LOCS VALUES (31, 'Y')");
  // The catalogue serves the binary's other tests too.
  struct Remove {
    ilsreader::testing::TestCatalogue* cat;
    std::string t;
    // Runs at the end of the test even if an ASSERT leaves it early. Being declared before the
    // program and the window, this object is destroyed after them, so the rows stay until both are
    // gone.
    ~Remove() {
      cat->Loader().Execute("DELETE FROM " + t + "CAT_POLICY_LOCS WHERE LOCATION_ID = 31");
      cat->Loader().Execute("DELETE FROM " + t + "LOCATION WHERE LOCATION_ID = 31");
    }
  } remove{cat, setup.prefix};

  ProgramUnderTest p;
  Quillmend& app = p.Make();
  app.OptionsRead();
  app.Options().QueueList = {{"/q/", true}};
  ScriptedWindow window;
  // The prefix typed without its final ".": compared and loaded as kept.
  std::string prefix = setup.prefix;
  prefix.pop_back();
  // Both steps click OK. The first brings a new connection, so the locations are loaded and the
  // dialog stays open with a box; the second finds that connection already loaded and closes.
  window.steps = {
      {[&](OptionsForm& f) {
         f.txtOdbcDsn = setup.reader_dsn;
         f.txtOdbcTnp = prefix;
         f.txtOdbcUid = setup.reader_uid;
         f.txtOdbcPwd = setup.reader_pwd;
       }},
      {[](OptionsForm& f) { f.SSTab1 = OptionsForm::kVuzoder; }},
  };
  ShowOptions(app, window);
  ASSERT_EQ(window.shown.size(), 2u);
  // The dialog chose this tab itself: the second step sets it only on its own copy.
  EXPECT_EQ(window.shown[1].SSTab1, OptionsForm::kVuzoder);
  EXPECT_EQ(window.shown[1].cmbCatalogingLocation, (std::vector<std::string>{"Main desk"}));
  EXPECT_EQ(p.ui.boxes, (std::vector<std::string>{"Check the list of cataloging locations on the 'Vuzoder' tab"}));
  EXPECT_EQ(app.Options().ODBC.TNP, setup.prefix);
  // The list shows the location's name, but the setting holds its LOCATION_ID.
  EXPECT_EQ(app.Options().Vuzoder.CatalogingLocation, 31);
  EXPECT_NE(testing::ReadFile(p.scratch.SettingsFile()).find("CatalogingLocation=31"), std::string::npos);
}

TEST(OptionsDialog, OkIsDisabledWhilePausedOrWorking) {
  ProgramUnderTest p;
  p.scratch.WriteSettings("[General]\r\nCorrectionPath=#" + p.scratch.Folder("queue/approved") + "\r\n");
  testing::WriteRequest(p.scratch.Folder("queue/approved") + "one.cor");
  p.run.steps = 3;
  std::vector<bool> ok_enabled;
  p.run.at_step = [&](Quillmend& app, int, int step) {
    // The state is read before any command is posted, so the pause posted in step 1 first shows in
    // the reading of step 2.
    ok_enabled.push_back(OptionsDialog(app).Form().OkEnabled);
    if (step == 1) app.Post(Command{CommandKind::kPause});
    if (step == 2) app.Post(Command{CommandKind::kExit});
  };
  p.Make();
  p.ui.on_ready = [&] { p.Post(CommandKind::kStart); };
  p.RunProgram();
  ASSERT_GE(ok_enabled.size(), 2u);
  EXPECT_FALSE(ok_enabled[0]) << "working";
  EXPECT_FALSE(ok_enabled[1]) << "paused";
  ProgramUnderTest idle;
  Quillmend& app = idle.Make();
  EXPECT_TRUE(OptionsDialog(app).Form().OkEnabled);
}

}  // namespace
}  // namespace quillmend::application
