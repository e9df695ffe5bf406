/*
 * Copies the settings into a form of plain control values, lets clicks change that form, and
 * copies it back only after an accepted OK. ShowOptions drives this on the core's side: the window
 * posts each click together with its controls into OptionsClicks, whose lock guards the exchange,
 * and the wait loop passes the clicks to OptionsDialog one by one. The outcome is kept in
 * lblSecret as "OK" or "CANCEL". One thing changes before acceptance: Ok loads the cataloging
 * locations of a new connection at once and records in the settings which connection they came
 * from.
 */
#include "application/options_dialog.h"

#include <algorithm>
#include <utility>

#include "application/quillmend.h"
#include "common/ascii.h"
#include "correction/marc_corr_class_utf8.h"
#include "platform/folders.h"

namespace quillmend::application {
namespace {

constexpr std::string_view kTitle = "Quillmend";
constexpr int kVersionMajor = 1, kVersionMinor = 0, kVersionRevision = 0;
// The spinners' ranges as the dialog offers them.
constexpr int kSecondsMax = 10;
constexpr int kFontSizeMin = 8, kFontSizeMax = 100;

std::string Trimmed(std::string_view text) { return std::string(common::Trim(text)); }

// The folder part of a picked file: up to and including its last "/"; a
// name without one whole.
std::string FolderOf(const std::string& file) {
  // "/etc/app/tags.cfg" gives "/etc/app/", and "/tags.cfg" gives "/".
  const std::size_t slash = file.rfind('/');
  return slash == std::string::npos ? file : file.substr(0, slash + 1);
}

// The table-name prefix as the settings keep it: with its final ".".
std::string PrefixAsKept(std::string prefix) {
  // "LIB" becomes "LIB." and "LIB." stays as it is. An empty prefix stays empty, which the callers
  // test for to mean that there are no locations to load.
  if (!prefix.empty() && prefix.back() != '.') prefix += '.';
  return prefix;
}

}  // namespace

const char* const kOptionsTabCaptions[8] = {"Approved queue", "ODBC connection", "Vuzoder",
                                            "About",          "Validation",      "Output handling",
                                            "E-mail",         "Preview"};

std::string ProgramVersion() {
  return std::to_string(kVersionMajor) + "." + std::to_string(kVersionMinor) + "." +
         std::to_string(kVersionRevision);
}

OptionsForm OptionsToForm(Quillmend& app) {
  const Settings& s = app.Options();
  OptionsForm f;
  for (const QueueEntry& q : s.QueueList) f.lstCorrectionPath.push_back({q.Path, q.Selected});
  // With a single queue there is nothing to choose, and marking it lets Ok's test for a selected
  // queue pass without a click.
  if (f.lstCorrectionPath.size() == 1) f.lstCorrectionPath[0].selected = true;
  // A value the file holds beyond the spinner's range is shown and kept as
  // it is, not cut to the range by merely opening the dialog.
  f.updSeconds = std::max<int>(0, s.General.Interval);
  // An interval of 5 leaves the maximum at 10; an interval of 25 raises it to 25.
  f.updSecondsMax = std::max(kSecondsMax, f.updSeconds);

  f.txtOdbcDsn = s.ODBC.DSN;
  f.txtOdbcUid = s.ODBC.UID;
  // The added blanks never reach the settings: Ok and OptionsFromForm trim the password before
  // they use it. The Vuzoder password below is treated alike.
  f.txtOdbcPwd = s.ODBC.PWD + "     ";
  f.txtOdbcTnp = s.ODBC.TNP;

  f.txtVuzoderPath = s.Vuzoder.IniPath;
  f.txtVuzoderUid = s.Vuzoder.UID;
  f.txtVuzoderPwd = s.Vuzoder.PWD + "     ";
  // The index is a position in the list `app` holds now, and CatalogingLocationFor turns it back
  // into a location when the form is accepted.
  const Quillmend::LocationChoices locations = app.FillCatalogingLocationCombo();
  f.cmbCatalogingLocation = locations.items;
  f.cmbCatalogingLocationIndex = locations.selected;

  const std::int16_t scheme = s.Validation.ValidationScheme;
  // -1 selects no button, and OptionsFromForm then leaves the stored scheme alone.
  f.optValidationScheme = scheme >= 0 && scheme <= 2 ? scheme : -1;
  f.txtVuzoderTagTablePath = s.Validation.VuzoderTagTablePath;
  f.txtValidationRulesPath = s.Validation.ValidationRulesPath;
  f.txtCompressedTagTablePath = s.Validation.CompressedTagTablepath;
  f.chkGuaranteeBibliographicUpdate = s.Validation.GuaranteeBibliographicUpdate;

  // The option is a pair of buttons, not a check box: 0 means write to Vuzoder and 1 means do not.
  // OptionsFromForm reads it back the same way.
  f.optWriteChangedRecordsToVuzoder = s.LogFiles.WriteChangedRecordsToVuzoder ? 0 : 1;
  f.txtFolderForArchive = s.LogFiles.FolderForArchives;
  f.chkWriteChangedRecords = s.LogFiles.WriteChangedRecordsToFile;
  f.chkWriteDetailsOfChanges = s.LogFiles.WriteDetailsOfChanges;
  f.chkWriteUpdateErrorsToFile = s.LogFiles.WriteUpdateErrors;
  f.chkWriteEachChangeRequest = s.LogFiles.WriteEachChangeRequest;
  f.chkWriteSummaryReport = s.LogFiles.WriteSummaryReport;
  f.chkWriteSubfield6 = s.LogFiles.WriteSubfield6;
  f.txtFolderForReports = s.LogFiles.FolderForReports;

  f.txtEmailAddress = s.General.EmailAddress;
  f.optEmailType = s.SMTP.EmailType == 1 ? 1 : 0;
  f.Frame4Visible = f.optEmailType == 1;
  f.txtSmtpServer = s.SMTP.SmtpServer;
  f.txtSmtpPort = s.SMTP.SmtpPort;
  f.txtSmtpSignon = s.SMTP.SmtpSignon;
  f.txtSmtpPassword = s.SMTP.SmtpPassword;
  f.txtEmailArchive = s.SMTP.SmtpEmailArchive;
  f.txtEmailArchive2 = s.SMTP.SmtpEmailArchive2;

  // Unlike the interval, the font size is cut to its range: a stored 6 is shown as 8, and
  // accepting the dialog stores 8.
  f.updFontSize = std::clamp<int>(s.General.FontSize, kFontSizeMin, kFontSizeMax);
  return f;
}

// Changes the settings in memory only; ShowOptions calls OptionsWrite afterwards.
void OptionsFromForm(Quillmend& app, const OptionsForm& f) {
  Settings& s = app.Options();
  s.SMTP.EmailType = f.optEmailType == 0 ? 0 : 1;
  s.SMTP.SmtpServer = Trimmed(f.txtSmtpServer);
  s.SMTP.SmtpPort = Trimmed(f.txtSmtpPort);
  s.SMTP.SmtpSignon = Trimmed(f.txtSmtpSignon);
  s.SMTP.SmtpPassword = Trimmed(f.txtSmtpPassword);
  s.SMTP.SmtpEmailArchive = Trimmed(f.txtEmailArchive);
  s.SMTP.SmtpEmailArchive2 = Trimmed(f.txtEmailArchive2);

  s.Validation.GuaranteeBibliographicUpdate = f.chkGuaranteeBibliographicUpdate;

  // The list is replaced whole, so additions, deletions and the order made with Up and Down all
  // take effect here.
  s.QueueList.clear();
  for (const QueueLine& line : f.lstCorrectionPath) s.QueueList.push_back({WithFinalSlash(line.text), line.selected});

  // The index must be resolved before LoadCatalogingLocations runs further down, because it counts
  // within the list that was loaded when the form was filled.
  s.Vuzoder.CatalogingLocation = app.CatalogingLocationFor(f.cmbCatalogingLocationIndex);
  s.General.EmailAddress = Trimmed(f.txtEmailAddress);
  // The setting has 16 bits. Without the clamp 40000 would be stored as -25536; with it, as 32767.
  s.General.Interval = static_cast<std::int16_t>(std::clamp(f.updSeconds, 0, 32767));

  s.ODBC.DSN = Trimmed(f.txtOdbcDsn);
  s.ODBC.UID = Trimmed(f.txtOdbcUid);
  s.ODBC.PWD = Trimmed(f.txtOdbcPwd);
  s.ODBC.TNP = PrefixAsKept(Trimmed(f.txtOdbcTnp));

  s.Validation.VuzoderTagTablePath = Trimmed(f.txtVuzoderTagTablePath);
  s.Validation.ValidationRulesPath = f.txtValidationRulesPath;
  s.Validation.CompressedTagTablepath = f.txtCompressedTagTablePath;

  s.LogFiles.FolderForArchives = Trimmed(f.txtFolderForArchive);
  // The test keeps an empty folder empty, so that WithFinalSlash is not asked to make a path of
  // it.
  if (!s.LogFiles.FolderForArchives.empty()) s.LogFiles.FolderForArchives = WithFinalSlash(s.LogFiles.FolderForArchives);

  // A scheme the file held outside 0 to 2 showed no button: it stays.
  if (f.optValidationScheme >= 0 && f.optValidationScheme <= 2)
    s.Validation.ValidationScheme = static_cast<std::int16_t>(f.optValidationScheme);
  s.LogFiles.WriteChangedRecordsToVuzoder = f.optWriteChangedRecordsToVuzoder == 0;

  s.LogFiles.WriteChangedRecordsToFile = f.chkWriteChangedRecords;
  s.LogFiles.WriteDetailsOfChanges = f.chkWriteDetailsOfChanges;
  s.LogFiles.WriteUpdateErrors = f.chkWriteUpdateErrorsToFile;
  s.LogFiles.WriteEachChangeRequest = f.chkWriteEachChangeRequest;
  s.LogFiles.WriteSummaryReport = f.chkWriteSummaryReport;
  s.LogFiles.WriteSubfield6 = f.chkWriteSubfield6;

  if (f.txtFolderForReports.empty()) {
    // The reports folder of a new installation, as the settings reader
    // takes an empty value.
    const platform::FolderResult folder = platform::ReportsFolder();
    // Without a reports folder from the platform, reports go to the temporary folder, so the
    // setting still gets a value.
    s.LogFiles.FolderForReports = folder.ok ? WithFinalSlash(folder.path) : app.TempFolder();
  } else {
    s.LogFiles.FolderForReports = WithFinalSlash(f.txtFolderForReports);
  }

  s.General.FontSize = static_cast<std::int16_t>(std::clamp(f.updFontSize, kFontSizeMin, kFontSizeMax));

  s.Vuzoder.IniPath = WithFinalSlash(Trimmed(f.txtVuzoderPath));
  s.Vuzoder.UID = Trimmed(f.txtVuzoderUid);
  s.Vuzoder.PWD = Trimmed(f.txtVuzoderPwd);

  // Ok accepts a form only if the connection matches the loaded list or lacks a DSN or prefix, so
  // after ShowOptions this is passed over. It serves a form that reaches this function without Ok,
  // whose location list would otherwise belong to another connection.
  if (!s.ODBC.TNP.empty() && !s.ODBC.DSN.empty() &&
      (s.ODBC.TNP != s.LocationListTnp || s.ODBC.DSN != s.LocationListDsn)) {
    s.LocationListTnp = s.ODBC.TNP;
    s.LocationListDsn = s.ODBC.DSN;
    app.LoadCatalogingLocations(s.ODBC.DSN, s.ODBC.TNP, s.ODBC.UID, s.ODBC.PWD);
    app.Ui().MessageBox(kTitle,
                        "Please return to the Options panel, and check the cataloging location on the 'Vuzoder' tab");
  }
}

// --- The dialog ---

OptionsDialog::OptionsDialog(Quillmend& app) : app_(app), form_(OptionsToForm(app)) {
  form_.lblVersion = ProgramVersion();
  form_.lblDllVersion = app.Engine().Version();
  form_.lblReaderVersion = "Who cares?";
  form_.lblOrvikDLL = "Who cares?";
  // Decided once, when the dialog opens. While a run is working or paused OK stays off, so the
  // dialog cannot change settings the run is using.
  form_.OkEnabled = app.RunState() != State::kPaused && app.RunState() != State::kWorking;
}

void OptionsDialog::Click(int index) {
  std::vector<QueueLine>& lines = form_.lstCorrectionPath;
  switch (index) {
    case kOk:
      // Tested here too, since a click arrives as a message and need not have come from an enabled
      // button.
      if (form_.OkEnabled) Ok();
      break;
    case kCancel:
      form_.lblSecret = "CANCEL";
      break;
    case kAdd: {
      const std::optional<std::string> answer =
          app_.Ui().InputBox("Add an approved queue", "New approved queue: ", "");
      // No answer means the box was cancelled; an answer of blanks adds nothing either. A new
      // queue starts out selected.
      if (!answer) break;
      std::string queue = Trimmed(*answer);
      if (!queue.empty()) lines.push_back({std::move(queue), true});
      break;
    }
    case kDelete:
      for (std::size_t i = lines.size(); i-- > 0;) {
        if (lines[i].selected) lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(i));
      }
      break;
    case kUp:
      // The texts change places; the selection stays where it was.
      for (std::size_t i = 1; i < lines.size(); ++i) {
        // Starts at the second line, as the first has none above it, and stops after one exchange.
        // With "b" selected in a, b, c the texts become b, a, c, and the second line, now "a", is
        // the selected one.
        if (lines[i].selected) {
          std::swap(lines[i].text, lines[i - 1].text);
          break;
        }
      }
      break;
    case kDown:
      // Written as i + 1 < size() because size() - 1 would wrap round to a huge number for an
      // empty list.
      for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
        if (lines[i].selected) {
          std::swap(lines[i].text, lines[i + 1].text);
          break;
        }
      }
      break;
    default:
      if (index >= kBrowseFirst && index <= kBrowseLast) BrowseForOptionPath(index);
      break;
  }
}

// Ends in one of three ways. Without a selected queue the dialog stays open on the queue tab. With
// a connection that needs no loading the form is accepted. With a new connection its locations are
// loaded and the dialog stays open on the Vuzoder tab for a choice; the next OK finds the
// connection known and accepts.
void OptionsDialog::Ok() {
  const bool any_selected = std::any_of(form_.lstCorrectionPath.begin(), form_.lstCorrectionPath.end(),
                                        [](const QueueLine& l) { return l.selected; });
  if (!any_selected) {
    form_.SSTab1 = OptionsForm::kApprovedQueue;
    app_.Ui().MessageBox(kTitle, "You must select at least one path on the 'Approved queue' tab");
    return;
  }
  Settings& s = app_.Options();
  const std::string dsn = Trimmed(form_.txtOdbcDsn);
  // Compared and loaded as the prefix will be kept, with its final ".": a
  // prefix typed without it would name tables that do not exist, and be
  // loaded a second time when the values are taken back.
  const std::string tnp = PrefixAsKept(Trimmed(form_.txtOdbcTnp));
  // Without a DSN or a prefix there is nothing to load from, so such a form is accepted with the
  // list it has.
  if (dsn.empty() || tnp.empty() || (dsn == s.LocationListDsn && tnp == s.LocationListTnp)) {
    form_.lblSecret = "OK";
    return;
  }
  app_.LoadCatalogingLocations(dsn, tnp, Trimmed(form_.txtOdbcUid), Trimmed(form_.txtOdbcPwd));
  const Quillmend::LocationChoices locations = app_.FillCatalogingLocationCombo();
  form_.cmbCatalogingLocation = locations.items;
  form_.cmbCatalogingLocationIndex = locations.selected;
  // These two describe the list that `app` now holds, not what the person has accepted, so they
  // are set even though the dialog may still be cancelled. Without them each OK would load the
  // list again and never accept.
  s.LocationListDsn = dsn;
  s.LocationListTnp = tnp;
  form_.SSTab1 = OptionsForm::kVuzoder;
  app_.Ui().MessageBox(kTitle, "Check the list of cataloging locations on the 'Vuzoder' tab");
}

void OptionsDialog::ChooseEmailType(int index) {
  // Any other index leaves the form untouched, so the type and the visibility of its frame always
  // change together.
  if (index != 0 && index != 1) return;
  form_.optEmailType = index;
  form_.Frame4Visible = index == 1;
}

void OptionsDialog::BrowseForOptionPath(int index) {
  struct Browse {
    const char* title;
    const char* filter;
    std::string OptionsForm::*box;
  };
  // The row is found as index - kBrowseFirst, so the rows must stay in the order of the browse
  // buttons' numbers. The range test below knows only the two constants, not the length of this
  // table: a new button needs a new row.
  static const Browse kBrowse[] = {
      {"Find Vuzoder.INI", "Initialization files|*.ini", &OptionsForm::txtVuzoderPath},
      {"Find folder for reports", "All files|*.*", &OptionsForm::txtFolderForReports},
      {"Find path for Vuzoder tag table files", "Configuration files|*.cfg", &OptionsForm::txtVuzoderTagTablePath},
      {"Find path to validation rules", "Configuration files|*.cfg", &OptionsForm::txtValidationRulesPath},
      {"Find path for compressed tag table", "Text files|*.txt", &OptionsForm::txtCompressedTagTablePath},
      {"Find folder for archiving", "All files|*.*", &OptionsForm::txtFolderForArchive},
  };
  if (index < kBrowseFirst || index > kBrowseLast) return;
  const Browse& b = kBrowse[index - kBrowseFirst];
  std::string& box = form_.*b.box;
  // The picker opens in the folder the box names now. A cancelled pick leaves the box as it was.
  const std::optional<std::string> picked = app_.Ui().PickFile({b.title, FolderOf(box), b.filter});
  if (picked) box = FolderOf(*picked);
}

// --- Clicks from a front end ---

void OptionsClicks::Post(Click click) {
  Quillmend* app = nullptr;
  {
    std::lock_guard lock(mutex_);
    // After End there is no core to wake, and the click is dropped.
    if (!app_) return;
    app = app_;
    clicks_.push_back(std::move(click));
  }
  // Wakes the core's wait; the click itself is taken by ShowOptions.
  Command wake;
  wake.kind = CommandKind::kCall;
  // Called after the lock is released, so nothing the core does in Post runs under it. The click
  // is already queued by then, so a core that wakes at once finds it.
  app->Post(std::move(wake));
}

std::vector<OptionsClicks::Click> OptionsClicks::Take() {
  std::lock_guard lock(mutex_);
  // Empties the queue in one step. The clicks are then handled without the lock, so the window can
  // post more while one of them waits in a message box.
  return std::exchange(clicks_, {});
}

void OptionsClicks::End() {
  std::lock_guard lock(mutex_);
  app_ = nullptr;
  clicks_.clear();
}

void ShowOptions(Quillmend& app, OptionsWindow& window) {
  OptionsDialog dialog(app);
  // Shared because the window receives a pointer of its own and may keep it past this call; End
  // makes such a leftover harmless by forgetting `app`.
  const auto clicks = std::make_shared<OptionsClicks>(app);
  // The window goes and its clicks are dropped however this ends: an Exit
  // while the dialog is open ends the program from inside the wait.
  struct Closer {
    OptionsWindow& window;
    OptionsClicks& clicks;
    ~Closer() {
      // Clicks are cut off before the window closes, so one made during the closing is dropped and
      // does not wake the core.
      clicks.End();
      window.Close();
    }
  } closer{window, *clicks};
  app.Yield();
  window.Open(dialog.Form(), clicks);
  while (!dialog.Hidden()) {
    app.WaitAndYield();
    for (OptionsClicks::Click& click : clicks->Take()) {
      // A batch may hold clicks made after the deciding one: a Delete that follows OK must not
      // alter the accepted form.
      if (dialog.Hidden()) break;
      // The controls as the person left them, the dialog's own state kept.
      const OptionsForm before = dialog.Form();
      dialog.Form() = std::move(click.form);
      dialog.Form().OkEnabled = before.OkEnabled;
      dialog.Form().lblSecret = before.lblSecret;
      dialog.Form().lblVersion = before.lblVersion;
      dialog.Form().lblDllVersion = before.lblDllVersion;
      dialog.Form().lblReaderVersion = before.lblReaderVersion;
      dialog.Form().lblOrvikDLL = before.lblOrvikDLL;
      // The list is the dialog's, but the index stays the one that came with the click, as that is
      // the person's choice.
      dialog.Form().cmbCatalogingLocation = before.cmbCatalogingLocation;
      if (click.kind == OptionsClicks::kEmailType) {
        dialog.ChooseEmailType(click.index);
      } else {
        dialog.Click(click.index);
      }
      // Shows what the click changed, such as a moved queue or another tab, before the next click
      // is taken.
      if (!dialog.Hidden()) window.Refresh(dialog.Form());
    }
  }
  // After Cancel nothing is copied or written, and an exception from the wait never gets this far.
  if (dialog.Form().lblSecret == "OK") {
    OptionsFromForm(app, dialog.Form());
    app.OptionsWrite();
  }
}

}  // namespace quillmend::application
