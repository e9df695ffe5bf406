// The program's settings as read from Quillmend.INI, one member per key,
// grouped by the file's sections; and the lists that the settings reader
// fills. The application object owns the one instance (Quillmend::Options).
// Folders are Linux paths ending in "/". Passwords are held in clear in
// memory only: the file keeps them scrambled, and nothing logs them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillmend::application {

inline constexpr const char* kSettingsFile = "Quillmend.INI";

struct QueueEntry {
  std::string Path;  // a folder, ending in "/"
  bool Selected = false;
  friend bool operator==(const QueueEntry&, const QueueEntry&) = default;
};

struct CaptionEquivalent {
  std::string OldForm;
  std::string NewForm;
  friend bool operator==(const CaptionEquivalent&, const CaptionEquivalent&) = default;
};

struct CatalogingLocationEntry {
  std::int32_t LocationId = 0;
  std::string LocationCode;
  std::string LocationName;
  std::string LocationDisplayName;  // the name when the column is empty
};

struct Settings {
  struct GeneralSection {
    bool Debug = false;
    bool NightShiftMode = false;
    std::int16_t FontSize = 8;           // 8..100
    std::int16_t Interval = 2;           // seconds between looks, 0..32767
    std::string EmailAddress;            // the sender of notices
  } General;
  std::vector<QueueEntry> QueueList;
  std::vector<CaptionEquivalent> CaptionEquivalentList;
  struct LogFilesSection {
    bool WriteChangedRecordsToFile = false;
    bool WriteChangedRecordsToVuzoder = false;  // production mode
    bool WriteDetailsOfChanges = false;
    bool WriteSummaryReport = false;
    bool WriteEachChangeRequest = false;
    bool WriteUpdateErrors = false;
    bool WriteSubfield6 = false;
    std::string FolderForReports;   // ends in "/"
    std::string FolderForArchives;  // "" or ends in "/"
  } LogFiles;
  struct OdbcSection {
    std::string DSN, UID, PWD, TNP;
  } ODBC;
  struct VuzoderSection {
    std::string IniPath, UID, PWD;
    std::int32_t CatalogingLocation = 0;
  } Vuzoder;
  struct ValidationSection {
    std::string VuzoderTagTablePath, ValidationRulesPath, CompressedTagTablepath;
    std::int16_t ValidationScheme = 2;  // 0 every record, 1 changed ones, 2 none
    bool GuaranteeBibliographicUpdate = false;
  } Validation;
  struct SmtpSection {
    std::string SmtpServer, SmtpPort, SmtpSignon, SmtpPassword, SmtpEmailArchive, SmtpEmailArchive2;
    std::int16_t EmailType = 0;  // 0 the mail client, 1 the built-in SMTP service
  } SMTP;
  // The connection data of the last load of the cataloguing locations.
  std::string LocationListDsn, LocationListTnp;
  std::vector<CatalogingLocationEntry> CatalogingLocationList;

  // The queues that are polled.
  bool AnyQueueSelected() const;
};

// A path from the settings file as a Linux path: each "\" reads as "/". A
// drive letter ("c:...") or a network path ("\\server...") means nothing
// here: nothing comes back.
std::optional<std::string> LinuxPathFromSetting(std::string_view value);

// `folder` with a final "/"; an empty one becomes "/".
std::string WithFinalSlash(std::string folder);

// A setting's number: the number that begins the text (0 when none),
// rounded half to even, held within the 16-bit range.
std::int16_t SettingNumber16(std::string_view text);
std::int32_t SettingNumber32(std::string_view text);

}  // namespace quillmend::application
