// Profile files: text files of "[Section]" heads and "key=value" lines, read
// and written the way the system's settings and request files expect.
//
// Rules, shared by every function below:
// - Lines end with LF, CR LF or a CR alone. A line's leading and trailing
//   blanks (space, tab, VT, FF) are not part of it. A UTF-8 byte-order mark
//   at the start of the text is not part of the first line.
// - "[name]" opens a section; the name is the text up to the first "]",
//   trimmed. A line starting with "[" but without "]" is no head.
// - Lines starting with ";" are comments. Other lines with an "=" are key
//   lines: key before the first "=", value after it, both trimmed.
// - Section and key names match ASCII case-insensitively. Only the first
//   section of a name counts, and in it only the first line of a key.
// - A value read loses one pair of matching quotes (" or ') around it; an
//   inline ";" stays part of the value.
// - Every byte is kept: names and values are octet strings, not text in some
//   encoding.
//
// The byte-buffer functions work on a file's contents in memory (and
// ProfileIndex on one text for many reads); the file functions wrap them,
// read the file on every call (no caching) and replace it atomically on
// writes. Reports through return values; never throws.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace quillmend::platform {

// --- Byte buffer ----------------------------------------------------------

// Value of `key` in `section`, trimmed and unquoted; nullopt when the
// section or key is missing.
std::optional<std::string> FindProfileValue(std::string_view text, std::string_view section,
                                             std::string_view key);

// Names of the keys of `section` in file order, each once (first spelling);
// comments and lines without "=" are skipped. Empty when the section is
// missing.
std::vector<std::string> ProfileKeyNames(std::string_view text, std::string_view section);

// The non-blank lines of `section`, trimmed; a key line comes back as
// "key=value" with both sides trimmed (quotes kept). Comments are included.
std::vector<std::string> ProfileSectionLines(std::string_view text, std::string_view section);

struct ProfileEdit {
  bool ok = false;
  std::string text;     // the new contents when ok
  std::string message;  // why the edit was refused; empty when ok
};

// Sets key=value in `section` of `text`. An existing key line is rewritten
// in place (keeping its indentation and the key's spelling); a missing key
// is added after the last non-blank line of its section; a missing section
// is added at the end. All other bytes stay as they were, and new lines use
// the text's line end (CR LF for a text without one).
// Refused (ok false): an empty key; a key holding "=" or starting with ";"
// or "["; a section holding "]"; a CR, LF or NUL anywhere, since these would
// change other lines of the file or be lost on reading.
ProfileEdit SetProfileValue(std::string_view text, std::string_view section, std::string_view key,
                            std::string_view value);

// A profile text indexed once for many reads: each read answers as the
// byte-buffer function beside it (FindProfileValue, ProfileKeyNames,
// ProfileSectionLines) answers for the same text, a value by one look-up.
class ProfileIndex {
 public:
  ProfileIndex() = default;
  explicit ProfileIndex(std::string text);

  std::optional<std::string> Value(std::string_view section, std::string_view key) const;
  std::vector<std::string> KeyNames(std::string_view section) const;
  std::vector<std::string> SectionLines(std::string_view section) const;

 private:
  // The first section of a name: its text from its head to the next head,
  // and its keys' values, by the keys' folded names (first line of each).
  struct Section {
    std::size_t begin = 0;
    std::size_t end = 0;
    std::unordered_map<std::string, std::string> values;
  };
  const Section* Find(std::string_view section) const;

  std::string text_;
  std::unordered_map<std::string, Section> sections_;  // by folded name
};

// --- Files ----------------------------------------------------------------


struct ProfileResult {
  bool ok = false;
  std::string message;  // why it failed; empty when ok
};

// Contents of a profile file. A missing file reads as empty and ok (with
// `exists` false); any other failure to read is not ok.
struct ProfileFileText {
  bool ok = false;
  bool exists = false;
  std::string text;
  std::string message;
};
ProfileFileText ReadProfileFile(const std::string& path);

// Path of the profile file `file_name`: a name without a folder lives in
// the settings folder, `settings_folder` or the default one (see
// SettingsFolder: created 0700 when missing, refused when not the user's
// own); other names stand as given. Not ok for an empty name, "." or "..".
struct ProfilePath {
  bool ok = false;
  std::string path;
  std::string message;
};
ProfilePath ResolveProfilePath(const std::string& file_name, const std::string& settings_folder);

// File forms of the byte-buffer reads; a missing or unreadable file reads
// as a missing section.
std::optional<std::string> GetProfileString(const std::string& path, std::string_view section,
                                            std::string_view key);
std::vector<std::string> GetProfileKeyNames(const std::string& path, std::string_view section);
std::vector<std::string> GetProfileSection(const std::string& path, std::string_view section);

// Sets key=value in the file at `path`, creating the file as needed. The
// file is replaced atomically: the new contents go to a hidden temporary
// file in the same folder (".<name>.tmp<random>", which no "*.cor" or
// "*.INI" pattern matches), then renamed over it, so a reader sees the old
// or the new file, never a part. An existing file keeps its mode (and, when
// allowed, its owner); a symbolic link is followed and the file it names is
// replaced. A new file gets `new_file_mode`, or by default the usual mode
// for new files (0666 less the umask). A file that exists but cannot be
// read is left alone and reported.
ProfileResult WriteProfileString(const std::string& path, std::string_view section,
                                 std::string_view key, std::string_view value,
                                 std::optional<unsigned> new_file_mode = std::nullopt);

// Creates the file at `path` holding `bytes`, whole or not at all: the bytes
// go to a hidden temporary file beside it, which is then linked in under
// `path`. Refused when anything is at `path` already, so that a file that
// appeared meanwhile is never written into or replaced. The new file gets
// `mode`, or by default 0666 less the umask.
ProfileResult CreateProfileFile(const std::string& path, std::string_view bytes,
                                std::optional<unsigned> mode = std::nullopt);

// Replaces the file at `path` with `bytes`, whole or not at all: they go to
// a hidden temporary file beside it, which is then renamed over it, so a
// reader sees the old or the new file, never a part. The file keeps its
// mode (and, when allowed, its owner); a symbolic link is followed and the
// file it names is replaced. With nothing at `path`, a new file of 0666
// less the umask.
ProfileResult ReplaceWholeFile(const std::string& path, std::string_view bytes);

}  // namespace quillmend::platform
