// Settings-file routines: the one way the system reads and writes its
// profile files (settings, correction requests). They keep no state; every
// call reads the file afresh (KeptIniFiles, at the end, keeps what it
// reads). A file named without a folder lives in the settings folder
// (Context::settings_folder, else the default one), never in the working
// directory.
#pragma once

#include <cstddef>
#include <iosfwd>
#include <string>
#include <string_view>
#include <unordered_map>

#include "common/context.h"
#include "platform/profile_file.h"

namespace quillmend::common {

// Value of `key` in `section` of `file_name`, or `default_value` (less its
// trailing blanks) when the file, section or key is missing; an existing
// empty value reads as "". At most size - 1 bytes come back ("" when size
// is below 2). Lets pending work run (ctx.Yield()) before and after.
std::string ReadIniValue(Context& ctx, std::string_view file_name, std::string_view section,
                         std::string_view key, std::string_view default_value, int size);

// Longest key ReadIniValueForDataKey looks up.
inline constexpr std::size_t kMaxDataKeyLength = 64;

// ReadIniValue for a key made from outside data (a record's codes, a
// prefix): the key is taken literally or not at all. A key that no key line
// could hold as it stands (empty, longer than kMaxDataKeyLength, holding
// "=", "[", "]", ";", CR, LF or NUL, or with a blank or tab at either end,
// which the reader would trim) reads as missing, without a look at the
// file: no key made from data reaches another line, a section or all of it.
std::string ReadIniValueForDataKey(Context& ctx, std::string_view file_name, std::string_view section,
                                   std::string_view key, std::string_view default_value, int size);

// Sets key=value in `section`, creating key, section and file as needed;
// an empty `value` writes the key with an empty value. The outcome goes to
// ctx.settings_write; nothing is thrown. With a `log`, four CR LF lines
// report the write: the file, the section, key=value (the value shown as
// "****" when the key names a password) and "Returns: " 1 or 0.
void WriteIniValue(Context& ctx, std::string_view file_name, std::string_view section,
                   std::string_view key, std::string_view value, std::ostream* log = nullptr);

// Key names of `section` in file order joined by `separator`; "" for a
// missing file or section or one without keys. With a separator of one NUL
// the names come back NUL-separated, as ReadIniSection gives its lines.
std::string ReadIniKeyNames(Context& ctx, std::string_view file_name, std::string_view section,
                            std::string_view separator);

// Non-blank lines of `section` joined by `separator` (key lines as
// "key=value", comments included); "" for a missing file or section.
std::string ReadIniSection(Context& ctx, std::string_view file_name, std::string_view section,
                           std::string_view separator);

// True when `line` starts with "_", "|", a letter or a digit and holds an
// "="; `equals_position` then gets the 1-based position of the first "="
// (0 when there is none). An empty line, or one starting otherwise (";",
// "[", a blank), is no key line and leaves `equals_position` unchanged.
bool IsIniKeyLine(std::string_view line, int& equals_position);

// Like ReadIniValue, but a missing key and an empty value both read as "".
// `size` is raised to 14 when smaller, so values of up to 13 bytes always
// come back whole.
std::string ReadIniValueNoDefault(Context& ctx, std::string_view file_name,
                                  std::string_view section, std::string_view key, int size);

// The reads above for a reader of many keys in files that stay as they are
// while it works (the validator's tables, code lists and rule files): each
// file is read once, on its first read, and kept; every read answers as
// the function of its name answers for the file as it was read. Forget()
// lets go of every file kept, so that each is read again at its next read.
class KeptIniFiles {
 public:
  explicit KeptIniFiles(Context& ctx) : ctx_(ctx) {}
  KeptIniFiles(const KeptIniFiles&) = delete;
  KeptIniFiles& operator=(const KeptIniFiles&) = delete;

  std::string ReadIniValue(std::string_view file_name, std::string_view section, std::string_view key,
                           std::string_view default_value, int size);
  std::string ReadIniValueForDataKey(std::string_view file_name, std::string_view section, std::string_view key,
                                     std::string_view default_value, int size);
  std::string ReadIniValueNoDefault(std::string_view file_name, std::string_view section, std::string_view key,
                                    int size);
  std::string ReadIniKeyNames(std::string_view file_name, std::string_view section, std::string_view separator);
  std::string ReadIniSection(std::string_view file_name, std::string_view section, std::string_view separator);

  void Forget() { files_.clear(); }

  Context& Ctx() { return ctx_; }

 private:
  // The kept index of the file; null when the name resolves to no path.
  const platform::ProfileIndex* IndexOf(std::string_view file_name);

  Context& ctx_;
  std::unordered_map<std::string, platform::ProfileIndex> files_;  // by resolved path
};

}  // namespace quillmend::common
