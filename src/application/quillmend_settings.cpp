// Quillmend.INI: the settings read at start-up and written from the options
// dialog, and the cataloguing locations the reader loads with them.
#include "application/quillmend.h"

#include <fcntl.h>
#include <unistd.h>

#include "common/ascii.h"
#include "common/ini.h"
#include "common/misc_non_utf8.h"
#include "ilsreader/quorle_class7.h"
#include "marc/utf8_marc_record.h"
#include "platform/file_ops.h"
#include "platform/folders.h"
#include "platform/profile_file.h"

namespace quillmend::application {
namespace {

std::string QueueKey(std::size_t n) { return n == 1 ? "CorrectionPath" : "CorrectionPath" + std::to_string(n); }

const char* TrueFalse(bool v) { return v ? "TRUE" : "FALSE"; }

}  // namespace

std::string Quillmend::PathSetting(std::string_view section, std::string_view key, std::string_view value) {
  std::optional<std::string> path = LinuxPathFromSetting(value);
  if (path) return *path;
  front_end_.MessageBox("Quillmend", "The setting [" + std::string(section) + "] " + std::string(key) + " in " +
                                         kSettingsFile + " names a Windows drive or server (" + std::string(value) +
                                         "); it is not used.");
  return {};
}

void Quillmend::EnsurePrivateSettingsFile() {
  const platform::ProfilePath p = platform::ResolveProfilePath(kSettingsFile, ctx_.settings_folder);
  if (!p.ok) return;
  // A new settings file is private from its first byte; one that exists
  // keeps its mode (a warning at start-up says when it is too open).
  const int fd = ::open(p.path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd >= 0) ::close(fd);
}

void Quillmend::WarnIfSettingsFileOpen() {
  const platform::ProfilePath p = platform::ResolveProfilePath(kSettingsFile, ctx_.settings_folder);
  if (!p.ok) return;
  const std::optional<unsigned> mode = platform::FileMode(p.path);
  if (!mode || (*mode & 044) == 0) return;
  char octal[16];
  std::snprintf(octal, sizeof octal, "%04o", *mode);
  front_end_.Report(std::string(kSettingsFile) + " holds passwords but can be read by other users (mode " + octal +
                    "); make it private: chmod 600 " + p.path);
}

void Quillmend::OptionsRead() {
  Settings& s = settings_;
  const marc::Utf8MarcRecordClass& record = GeneralRecord();
  auto text = [&](std::string_view section, std::string_view key, std::string_view default_value, int size) {
    return common::ReadIniValue(ctx_, kSettingsFile, section, key, default_value, size);
  };
  auto flag = [&](std::string_view section, std::string_view key, std::string_view default_value, int size) {
    return record.IsTrue(text(section, key, default_value, size));
  };
  auto path = [&](std::string_view section, std::string_view key, std::string_view default_value, int size) {
    return PathSetting(section, key, text(section, key, default_value, size));
  };
  // A folder refused (another user's, or open to others' writes) would
  // otherwise show only as settings that are all missing.
  if (const platform::ProfilePath p = platform::ResolveProfilePath(kSettingsFile, ctx_.settings_folder); !p.ok)
    front_end_.Report(p.message + "; no setting of " + kSettingsFile + " is read there, and none is saved");
  WarnIfSettingsFileOpen();

  s.General.Debug = flag("General", "Debug", "FALSE", 15);
  s.General.NightShiftMode = flag("General", "NightShiftMode", "FALSE", 15);
  s.General.FontSize = SettingNumber16(text("General", "FontSize", "8", 15));
  if (s.General.FontSize < 8 || s.General.FontSize > 100) s.General.FontSize = 8;

  s.QueueList.clear();
  for (std::size_t n = 1;; ++n) {
    const std::string key = QueueKey(n);
    const std::string value = text("General", key, "", 260);
    if (value.empty()) break;
    QueueEntry entry;
    entry.Selected = value[0] == '#';
    const std::string folder = PathSetting("General", key, entry.Selected ? value.substr(1) : value);
    if (folder.empty()) continue;
    entry.Path = WithFinalSlash(folder);
    s.QueueList.push_back(std::move(entry));
  }

  s.General.Interval = std::max<std::int16_t>(0, SettingNumber16(text("General", "Interval", "2", 20)));
  s.General.EmailAddress = text("General", "EmailAddress", "", 260);

  s.LogFiles.WriteChangedRecordsToFile = flag("LogFiles", "WriteChangedRecordsToFile", "FALSE", 10);
  s.LogFiles.WriteChangedRecordsToVuzoder = flag("LogFiles", "WriteChangedRecordsToVuzoder", "FALSE", 10);
  s.LogFiles.WriteDetailsOfChanges = flag("LogFiles", "WriteDetailsOfChanges", "FALSE", 10);
  s.LogFiles.WriteSummaryReport = flag("LogFiles", "WriteSummaryReport", "FALSE", 10);
  s.LogFiles.WriteEachChangeRequest = flag("LogFiles", "WriteEachChangeRequest", "FALSE", 10);
  s.LogFiles.WriteUpdateErrors = flag("LogFiles", "WriteUpdateErrors", "FALSE", 10);
  s.LogFiles.WriteSubfield6 = flag("LogFiles", "WriteSubfield6", "FALSE", 10);
  file_production_mode_ = s.LogFiles.WriteChangedRecordsToVuzoder;
  if (options_.test_mode) s.LogFiles.WriteChangedRecordsToVuzoder = false;

  std::string reports = path("LogFiles", "FolderForReports", "", 260);
  if (reports.empty()) {
    const platform::FolderResult folder = platform::ReportsFolder();
    if (folder.ok) {
      reports = folder.path;
    } else {
      front_end_.Report(folder.message + "; the reports go to the temporary folder");
      reports = TempFolder();
    }
  }
  s.LogFiles.FolderForReports = WithFinalSlash(reports);
  if (startup_stamp_.empty()) ClaimStartupStamp();
  s.LogFiles.FolderForArchives = path("LogFiles", "FolderForArchives", "", 300);
  if (!s.LogFiles.FolderForArchives.empty()) s.LogFiles.FolderForArchives = WithFinalSlash(s.LogFiles.FolderForArchives);

  if (s.General.Debug) {
    if (!debug_log_.IsOpen()) debug_log_.Open(s.LogFiles.FolderForReports + "Debug." + startup_stamp_ + ".txt");
    debug_log_.Write("Entry into OptionsRead at " + FormatDateTime(clock_.Now(), "yyyymmdd.hhnnss"));
  }

  s.CaptionEquivalentList.clear();
  std::string lines = common::ReadIniSection(ctx_, kSettingsFile, "CaptionEquivalents", "\t");
  while (!lines.empty()) {
    std::string line;
    common::SplitAtSeparator(lines, line, "\t");
    if (line == "NONE") break;
    std::string key;
    common::SplitAtSeparator(line, key, "=");
    if (line.find("//") == std::string::npos) continue;
    std::string old_form;
    common::SplitAtSeparator(line, old_form, "//");
    CaptionEquivalent pair{std::string(common::Trim(old_form)), std::string(common::Trim(line))};
    if (!pair.OldForm.empty() && !pair.NewForm.empty()) s.CaptionEquivalentList.push_back(std::move(pair));
  }
  GiveCaptionEquivalentsToEngine();
  DebugLine("Caption equivalents stanza read");

  s.ODBC.DSN = text("ODBC", "DSN", "", 260);
  s.ODBC.UID = text("ODBC", "UID", "", 260);
  s.ODBC.PWD = DescramblePassword(text("ODBC", "PWD", "", 260));
  s.ODBC.TNP = text("ODBC", "TNP", "", 260);
  DebugLine("ODBC stanza read");
  DebugLine("ODBC connection information: " + s.ODBC.DSN + ":" + s.ODBC.TNP);

  s.Vuzoder.IniPath = path("Vuzoder", "IniPath", "", 260);
  s.Vuzoder.UID = text("Vuzoder", "UID", "", 260);
  s.Vuzoder.PWD = DescramblePassword(text("Vuzoder", "PWD", "", 260));
  s.Vuzoder.CatalogingLocation = SettingNumber32(text("Vuzoder", "CatalogingLocation", "0", 15));
  DebugLine("Vuzoder stanza read");
  // The locations are the reader's first read of the catalogue.
  services_.ConnectWriterFirst(*this);
  if (!s.ODBC.DSN.empty() && !s.ODBC.TNP.empty()) {
    s.LocationListDsn = s.ODBC.DSN;
    s.LocationListTnp = s.ODBC.TNP;
    LoadCatalogingLocations(s.ODBC.DSN, s.ODBC.TNP, s.ODBC.UID, s.ODBC.PWD);
  }

  s.Validation.VuzoderTagTablePath = path("Validation", "VuzoderTagTablePath", "", 260);
  s.Validation.ValidationRulesPath = path("Validation", "ValidationRulesPath", "", 260);
  s.Validation.CompressedTagTablepath = path("Validation", "CompressedTagTablepath", "", 260);
  s.Validation.ValidationScheme = SettingNumber16(text("Validation", "ValidationScheme", "2", 10));
  s.Validation.GuaranteeBibliographicUpdate = flag("Validation", "GuaranteeBibliographicUpdate", "False", 15);
  DebugLine("Validation stanza read");

  s.SMTP.SmtpServer = text("SMTP", "SmtpServer", "", 260);
  s.SMTP.SmtpPort = text("SMTP", "SmtpPort", "", 260);
  s.SMTP.SmtpSignon = text("SMTP", "SmtpSignon", "", 260);
  s.SMTP.SmtpPassword = DescramblePassword(text("SMTP", "SmtpPassword", "", 260));
  s.SMTP.SmtpEmailArchive = path("SMTP", "SmtpEmailArchive", "", 260);
  s.SMTP.SmtpEmailArchive2 = path("SMTP", "SmtpEmailArchive2", "", 260);
  s.SMTP.EmailType = SettingNumber16(text("SMTP", "EmailType", "0", 10));
  if (s.SMTP.EmailType != 0 && s.SMTP.EmailType != 1) s.SMTP.EmailType = 0;
  DebugLine("SMTP stanza read");
}

void Quillmend::OptionsWrite() {
  const Settings& s = settings_;
  EnsurePrivateSettingsFile();
  auto put = [&](std::string_view section, std::string_view key, std::string_view value) {
    common::WriteIniValue(ctx_, kSettingsFile, section, key, value);
  };

  // Once the temporary folder is in use the queues may have been copied
  // from; their list in the file then stays as it is.
  if (temp_folder_.empty()) {
    if (s.QueueList.empty()) put("General", "CorrectionPath", "");
    for (std::size_t i = 0; i < s.QueueList.size(); ++i) {
      const QueueEntry& q = s.QueueList[i];
      put("General", QueueKey(i + 1), q.Selected ? "#" + q.Path : q.Path);
    }
    // The reader stops at the first empty key: one left over from a longer
    // list is emptied, so that the list reads back as written.
    const std::string surplus = QueueKey(std::max<std::size_t>(s.QueueList.size(), 1) + 1);
    if (!common::ReadIniValueNoDefault(ctx_, kSettingsFile, "General", surplus, 260).empty())
      put("General", surplus, "");
  }
  put("General", "Interval", std::to_string(s.General.Interval));
  put("General", "EmailAddress", s.General.EmailAddress);
  put("General", "FontSize", std::to_string(s.General.FontSize));

  GiveCaptionEquivalentsToEngine();
  for (std::size_t i = 0; i < s.CaptionEquivalentList.size(); ++i) {
    const CaptionEquivalent& c = s.CaptionEquivalentList[i];
    put("CaptionEquivalents", std::to_string(i + 1), c.OldForm + "//" + c.NewForm);
  }
  put("CaptionEquivalents", std::to_string(s.CaptionEquivalentList.size() + 1), "NONE");

  put("LogFiles", "WriteChangedRecordsToFile", TrueFalse(s.LogFiles.WriteChangedRecordsToFile));
  // A run forced into test mode leaves the file's mode as it found it.
  put("LogFiles", "WriteChangedRecordsToVuzoder",
      TrueFalse(options_.test_mode ? file_production_mode_ : s.LogFiles.WriteChangedRecordsToVuzoder));
  put("LogFiles", "WriteDetailsOfChanges", TrueFalse(s.LogFiles.WriteDetailsOfChanges));
  put("LogFiles", "WriteSummaryReport", TrueFalse(s.LogFiles.WriteSummaryReport));
  put("LogFiles", "WriteEachChangeRequest", TrueFalse(s.LogFiles.WriteEachChangeRequest));
  put("LogFiles", "WriteUpdateErrors", TrueFalse(s.LogFiles.WriteUpdateErrors));
  put("LogFiles", "WriteSubfield6", TrueFalse(s.LogFiles.WriteSubfield6));
  put("LogFiles", "FolderForReports", s.LogFiles.FolderForReports);
  put("LogFiles", "FolderForArchives", s.LogFiles.FolderForArchives);

  put("ODBC", "DSN", s.ODBC.DSN);
  put("ODBC", "UID", s.ODBC.UID);
  put("ODBC", "PWD", scrambler_.ScramblePassword(s.ODBC.PWD));
  put("ODBC", "TNP", s.ODBC.TNP);

  put("Vuzoder", "IniPath", s.Vuzoder.IniPath);
  put("Vuzoder", "UID", s.Vuzoder.UID);
  put("Vuzoder", "PWD", scrambler_.ScramblePassword(s.Vuzoder.PWD));
  put("Vuzoder", "CatalogingLocation", std::to_string(s.Vuzoder.CatalogingLocation));

  put("Validation", "VuzoderTagTablePath", s.Validation.VuzoderTagTablePath);
  put("Validation", "ValidationRulesPath", s.Validation.ValidationRulesPath);
  put("Validation", "CompressedTagTablepath", s.Validation.CompressedTagTablepath);
  put("Validation", "ValidationScheme", std::to_string(s.Validation.ValidationScheme));
  put("Validation", "GuaranteeBibliographicUpdate", s.Validation.GuaranteeBibliographicUpdate ? "True" : "False");

  put("SMTP", "SmtpServer", s.SMTP.SmtpServer);
  put("SMTP", "SmtpPort", s.SMTP.SmtpPort);
  put("SMTP", "SmtpSignon", s.SMTP.SmtpSignon);
  put("SMTP", "SmtpPassword", scrambler_.ScramblePassword(s.SMTP.SmtpPassword));
  put("SMTP", "SmtpEmailArchive", s.SMTP.SmtpEmailArchive);
  put("SMTP", "SmtpEmailArchive2", s.SMTP.SmtpEmailArchive2);
  put("SMTP", "EmailType", std::to_string(s.SMTP.EmailType));
}

void Quillmend::LoadCatalogingLocations(std::string_view dsn, std::string_view tnp, std::string_view uid,
                                        std::string_view pwd) {
  std::vector<CatalogingLocationEntry>& list = settings_.CatalogingLocationList;
  list.clear();
  if (dsn.empty() || tnp.empty() || uid.empty() || pwd.empty()) return;
  try {
    // The reader keeps the connection it has made; other connection data
    // (typed into the options dialog) needs a reader of its own.
    ilsreader::QuorleClass7* current = &Reader();
    if (!current->DSN().empty() && (current->DSN() != dsn || current->uID() != uid || current->PWD() != pwd))
      current = &ReplaceReader();
    ilsreader::QuorleClass7& reader = *current;
    reader.DSN(dsn);
    reader.TableNamePrefix(tnp);  // checked there: it is written into the statements
    reader.uID(uid);
    reader.PWD(pwd);
    const std::string prefix = reader.TableNamePrefix();
    reader.ExecuteSQL("SELECT LOCATION_ID FROM " + prefix + "CAT_POLICY_LOCS WHERE CATALOGING_LOCATION = 'Y'",
                      IndexResultSet);
    while (reader.GetNextRow(IndexResultSet)) {
      CatalogingLocationEntry entry;
      entry.LocationId = SettingNumber32(reader.CurrentRow(IndexResultSet, 1));
      // The id goes into the statement as the digits of a number, never as
      // the column's text.
      reader.ExecuteSQL("SELECT LOCATION_CODE, LOCATION_NAME, LOCATION_DISPLAY_NAME FROM " + prefix +
                            "LOCATION WHERE LOCATION_ID = " + std::to_string(entry.LocationId),
                        RecordResultSet);
      reader.GetNextRow();
      entry.LocationCode = reader.CurrentRow(1);
      entry.LocationName = reader.CurrentRow(2);
      entry.LocationDisplayName = reader.CurrentRow(3);
      if (entry.LocationDisplayName.empty()) entry.LocationDisplayName = entry.LocationName;
      list.push_back(std::move(entry));
    }
  } catch (const std::exception& e) {
    // The program goes on without a list; a half-read one would offer a
    // choice that is not the library system's.
    list.clear();
    front_end_.MessageBox("Quillmend", "The cataloguing locations could not be read: " + ErrorText(e));
  }
}

Quillmend::LocationChoices Quillmend::FillCatalogingLocationCombo() const {
  LocationChoices choices;
  const std::vector<CatalogingLocationEntry>& list = settings_.CatalogingLocationList;
  for (const CatalogingLocationEntry& e : list) choices.items.push_back(e.LocationDisplayName);
  if (list.empty()) return choices;
  choices.selected = 0;
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (list[i].LocationId == settings_.Vuzoder.CatalogingLocation) {
      choices.selected = static_cast<int>(i);
      break;
    }
  }
  return choices;
}

std::int32_t Quillmend::CatalogingLocationFor(int index) const {
  const std::vector<CatalogingLocationEntry>& list = settings_.CatalogingLocationList;
  if (list.empty()) return 0;
  // A typed text that matches no location keeps the setting as it was.
  if (index < 0 || static_cast<std::size_t>(index) >= list.size()) return settings_.Vuzoder.CatalogingLocation;
  return list[static_cast<std::size_t>(index)].LocationId;
}

}  // namespace quillmend::application
