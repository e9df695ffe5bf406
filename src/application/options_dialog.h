// The options dialog apart from any window: its controls as plain values
// (OptionsForm, one member per control of the dialog, named after it), the
// filling from the settings and the taking back (OptionsToForm,
// OptionsFromForm), what its buttons do (OptionsDialog), and ShowOptions,
// which runs the dialog on the core's thread while a front end shows it
// (OptionsWindow).
//
// Threads: a front end shows the dialog on its own thread and hands each
// button back with the controls as they then read (OptionsClicks::Post);
// the click is carried out on the core's thread at its next yield, so the
// reader, the settings and the boxes are only ever used from there.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace quillmend::application {

class Quillmend;

// The program's own version, as the About tab shows it.
std::string ProgramVersion();

struct QueueLine {
  std::string text;
  bool selected = false;
  friend bool operator==(const QueueLine&, const QueueLine&) = default;
};

// What the controls of the dialog show. Option-button groups are the index
// of the button chosen (-1: none); spinners their value.
struct OptionsForm {
  enum Tab { kApprovedQueue, kOdbc, kVuzoder, kAbout, kValidation, kOutput, kEmail, kPreview };
  int SSTab1 = kApprovedQueue;
  bool OkEnabled = true;                 // Command1(0)
  std::string lblSecret = "EEKEEK";      // the answer: "EEKEEK", "OK", "CANCEL"

  // 0 "Approved queue"
  std::vector<QueueLine> lstCorrectionPath;
  int updSeconds = 0;
  int updSecondsMax = 10;                // more when the settings hold more
  // 1 "ODBC connection"
  std::string txtOdbcDsn, txtOdbcUid, txtOdbcPwd, txtOdbcTnp;
  // 2 "Vuzoder"
  std::string txtVuzoderPath, txtVuzoderUid, txtVuzoderPwd;
  std::vector<std::string> cmbCatalogingLocation;
  int cmbCatalogingLocationIndex = -1;
  // 3 "About"
  std::string lblVersion, lblDllVersion, lblReaderVersion, lblOrvikDLL;
  // 4 "Validation"
  int optValidationScheme = 2;
  std::string txtVuzoderTagTablePath, txtValidationRulesPath, txtCompressedTagTablePath;
  bool chkGuaranteeBibliographicUpdate = false;
  // 5 "Output handling": button 0 writes to the library system, 1 is a test
  int optWriteChangedRecordsToVuzoder = 1;
  std::string txtFolderForArchive;
  bool chkWriteChangedRecords = false, chkWriteDetailsOfChanges = false, chkWriteUpdateErrorsToFile = false,
       chkWriteEachChangeRequest = false, chkWriteSummaryReport = false, chkWriteSubfield6 = false;
  std::string txtFolderForReports;
  // 6 "E-mail"
  std::string txtEmailAddress;
  int optEmailType = 0;
  bool Frame4Visible = false;            // the built-in service's boxes
  std::string txtSmtpServer, txtSmtpPort, txtSmtpSignon, txtSmtpPassword, txtEmailArchive, txtEmailArchive2;
  // 7 "Preview"
  int updFontSize = 8;

  friend bool operator==(const OptionsForm&, const OptionsForm&) = default;
};

// Captions of the tabs, in order.
extern const char* const kOptionsTabCaptions[8];

// The form filled from the settings (the About labels and the OK button
// are the dialog's own: see OptionsDialog).
OptionsForm OptionsToForm(Quillmend& app);
// The settings taken back from `form` (nothing is written here). A new
// connection reloads the cataloguing locations and says so in a box.
void OptionsFromForm(Quillmend& app, const OptionsForm& form);

// The dialog's buttons over its form.
class OptionsDialog {
 public:
  // Command1 by index.
  enum Button { kOk = 0, kCancel = 1, kAdd = 2, kBrowseFirst = 3, kBrowseLast = 8, kDelete = 9, kUp = 10, kDown = 11 };

  // The dialog built and filled: version labels, OK enabled unless the
  // program is paused or working.
  explicit OptionsDialog(Quillmend& app);

  OptionsForm& Form() { return form_; }
  const OptionsForm& Form() const { return form_; }
  // The dialog was answered (OK or Cancel).
  bool Hidden() const { return form_.lblSecret != "EEKEEK"; }
  // The click of Command1(`index`); a larger index does nothing.
  void Click(int index);
  // The click of optEmailType(`index`).
  void ChooseEmailType(int index);
  // The file-open dialog for browse button `index` (3 to 8): the folder of
  // the file picked goes into its box.
  void BrowseForOptionPath(int index);

 private:
  void Ok();
  Quillmend& app_;
  OptionsForm form_;
};

// What a front end hands back from the dialog it shows: one button (or
// email-type choice) at a time with the controls as they read. Any thread.
class OptionsClicks {
 public:
  enum Kind { kButton, kEmailType };
  struct Click {
    Kind kind = kButton;
    int index = 0;
    OptionsForm form;
  };
  explicit OptionsClicks(Quillmend& app) : app_(&app) {}
  // Queues `click` and wakes the core; nothing once the dialog has ended.
  void Post(Click click);
  // The core's thread: the clicks queued so far.
  std::vector<Click> Take();
  // The dialog has ended: later clicks are dropped.
  void End();

 private:
  std::mutex mutex_;
  Quillmend* app_;  // null once ended
  std::vector<Click> clicks_;
};

// A front end's window for the dialog. Called on the core's thread; a
// front end with a thread of its own marshals the calls.
class OptionsWindow {
 public:
  virtual ~OptionsWindow() = default;
  // Shows the dialog, centred, filled from `form`; its clicks go to `clicks`.
  virtual void Open(const OptionsForm& form, std::shared_ptr<OptionsClicks> clicks) = 0;
  // The form after a click that left the dialog open.
  virtual void Refresh(const OptionsForm& form) = 0;
  virtual void Close() noexcept = 0;
};

// The Options command: the dialog shown until OK or Cancel, yielding
// meanwhile; after OK the settings are taken back and written.
void ShowOptions(Quillmend& app, OptionsWindow& window);

}  // namespace quillmend::application
