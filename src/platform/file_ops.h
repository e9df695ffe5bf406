// File operations the queues need, with the care a queue folder shared with
// other programs asks for: listing by extension, renaming without replacing,
// copying and removing. Reports through return values; never throws.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillmend::platform {

struct FileOpResult {
  bool ok = false;
  std::string message;  // why it failed; empty when ok
};

// Names (not paths) of the regular files in `folder` whose names end in
// `suffix`, compared ASCII case-insensitively as a wildcard listing of the
// old file system did, in byte order. Nothing when the folder cannot be
// listed; `status` then says why (the system's text alone).
std::vector<std::string> ListFilesEndingIn(const std::string& folder, std::string_view suffix,
                                           FileOpResult* status = nullptr);

// Renames `from` to `to` unless anything is at `to` already.
FileOpResult RenameNoReplace(const std::string& from, const std::string& to);

// Copies the regular file `from` to `to`, replacing a file there, through a
// hidden temporary file beside `to`; the copy keeps the original's mode.
FileOpResult CopyFileReplacing(const std::string& from, const std::string& to);

FileOpResult RemoveFile(const std::string& path);

// Permission bits of the file at `path` (symbolic links followed); nothing
// when it cannot be read.
std::optional<unsigned> FileMode(const std::string& path);

// Opens the file at `path` for reading without waiting on it, as the open
// of a FIFO or a device named in its place would: a descriptor
// (close-on-exec) for the caller to close, or -1 and `why` when the file
// cannot be opened or is not a regular file.
int OpenRegularFile(const std::string& path, std::string& why);

// Writes all of `bytes` to `fd`, however many writes that takes (a signal
// interrupting one is no failure); false when the file takes no more
// (errno then says why).
bool WriteAll(int fd, std::string_view bytes);

}  // namespace quillmend::platform
