// Stand-ins for the Windows folders the system names: "the Windows folder"
// (where settings files named without a folder live) and the temporary
// folder. Both are private to the user (mode 0700). Reports through return
// values; depends on nothing else of the project.
#pragma once

#include <string>

namespace quillmend::platform {

struct FolderResult {
  bool ok = false;
  std::string path;     // absolute folder path, no trailing slash
  std::string message;  // why it failed; empty when ok
};

// The settings folder: `chosen` when not empty, else
// $XDG_CONFIG_HOME/quillmend, else $HOME/.config/quillmend (a relative
// XDG_CONFIG_HOME is ignored, as the XDG rules say). Created with mode 0700
// when missing (parents 0700 too). Refuses a folder, or a link to one, that
// belongs to another user or that others may write to, since its files hold
// connection settings and the key to stored passwords.
FolderResult SettingsFolder(const std::string& chosen = "");

// The default folder of report files: $XDG_STATE_HOME/quillmend/reports,
// else $HOME/.local/state/quillmend/reports (a relative XDG_STATE_HOME is
// ignored). Created with mode 0700 when
// missing (parents 0700 too).
FolderResult ReportsFolder();

// A private temporary folder for this user under $TMPDIR (else /tmp):
// quillmend-<uid>, mode 0700, owned by the user. Refuses a folder that
// exists with another owner or wider rights, since files there may hold
// request data.
FolderResult TempFolder();

// Creates `path` and its missing parents with `mode`. True when the folder
// exists afterwards.
bool MakeFolders(const std::string& path, unsigned mode);

// True when `name` holds no folder part ("QUORLE.INI", not "a/QUORLE.INI").
bool IsBareFileName(const std::string& name);

// Path of the file `name` in `folder`, its name matched ASCII
// case-insensitively as the Windows file system does: the entry spelled
// exactly wins, else the first by byte order among those equal ignoring
// case. `folder` ends in "/" or is "" (the working directory). When nothing
// matches, or the folder cannot be listed, folder + name.
std::string FileInFolderIgnoringCase(const std::string& folder, const std::string& name);

}  // namespace quillmend::platform
