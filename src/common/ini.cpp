/*
 * Reads and writes settings files by resolving a file name against the context's settings folder
 * and handing the path to the platform's profile routines. The free functions go to the file on
 * each call, while KeptIniFiles answers from an index it keeps per resolved path. Both routes
 * share the same helpers for cutting values, joining lists and screening keys, so a change to a
 * helper alters both alike. Writing leaves its outcome in the context and does not touch any
 * KeptIniFiles, so an index already kept shows the old value until Forget() is called.
 */
#include "common/ini.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "common/ascii.h"
#include "platform/folders.h"
#include "platform/profile_file.h"

namespace quillmend::common {
namespace {

// Stands for "missing" in ReadIniValueNoDefault; no file of the system
// holds it as a value.
constexpr std::string_view kNoValue = "NO9!9!9!9NE";

// Drops the reason for a failed resolve, as readers treat it like a missing file. WriteIniValue
// resolves the path itself because it has to report that message.
std::optional<std::string> PathOf(const Context& ctx, std::string_view file_name) {
  const platform::ProfilePath p =
      platform::ResolveProfilePath(std::string(file_name), ctx.settings_folder);
  if (!p.ok) return std::nullopt;
  return p.path;
}

// Joins a key or line list the way callers take it apart again.
std::string JoinList(const std::vector<std::string>& items, std::string_view separator) {
  std::string out;
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i > 0) out.append(separator);
    out.append(items[i]);
  }
  // The length of 1 is needed: built from the plain literal, the view would end at the NUL and be
  // empty. A NUL-separated list goes back untrimmed.
  if (separator == std::string_view("\0", 1)) return out;
  const std::string_view trimmed = Trim(out);
  // A list that comes to nothing but one separator, such as two empty items joined by ",", counts
  // as empty.
  if (trimmed == separator) return {};
  return std::string(trimmed);
}

// Keys whose values must never reach a log: OdbcPwd, SmtpPassword, ...
bool NamesAPassword(std::string_view key) {
  // The marks match anywhere in the key and in any case, so "PwdHint" is masked as well as
  // "OdbcPwd".
  static constexpr std::array<std::string_view, 3> kMarks = {"PWD", "PASSW", "SECRET"};
  return std::any_of(kMarks.begin(), kMarks.end(),
                     [&](std::string_view m) { return ContainsAsciiNoCase(key, m); });
}

// The value read, or the default less its trailing blanks, with room for
// size - 1 bytes, as the value always had.
std::string ValueAsRead(std::optional<std::string> value, std::string_view default_value, int size) {
  std::string result = value ? std::move(*value) : std::string(RTrim(default_value));
  // The test comes before the cast because a negative size would turn into a huge unsigned one.
  // Size 5 leaves room for 4 bytes, so "abcdef" comes back as "abcd"; size 1, 0 or less gives "".
  const std::size_t room = size > 1 ? static_cast<std::size_t>(size - 1) : 0;
  if (result.size() > room) result.resize(room);
  return result;
}

// Whether a key made from data is looked up at all (see
// ReadIniValueForDataKey).
bool IsLiteralDataKey(std::string_view key) {
  // The blanks a key line's name loses on reading.
  constexpr std::string_view kLineBlanks = " \t\v\f";
  // The empty test must stay first, since front() and back() need at least one character. The
  // explicit length 7 makes the closing NUL one of the refused characters.
  return !key.empty() && key.size() <= kMaxDataKeyLength &&
         key.find_first_of(std::string_view("=[];\r\n\0", 7)) == std::string_view::npos &&
         kLineBlanks.find(key.front()) == std::string_view::npos &&
         kLineBlanks.find(key.back()) == std::string_view::npos;
}

// The marker has 11 bytes, so the least size is 14 and leaves room for 13. If the marker were cut,
// NoDefault would not recognise it and a piece of it would reach the caller as a value.
int NoDefaultSize(int size) { return std::max(size, static_cast<int>(kNoValue.size()) + 3); }

std::string NoDefault(std::string v) { return v == kNoValue ? std::string() : v; }

}  // namespace

std::string ReadIniValue(Context& ctx, std::string_view file_name, std::string_view section,
                         std::string_view key, std::string_view default_value, int size) {
  ctx.Yield();
  // Stays empty for an unresolved path as well as for a value not found, so both end in the
  // default.
  std::optional<std::string> value;
  if (const std::optional<std::string> path = PathOf(ctx, file_name))
    value = platform::GetProfileString(*path, section, key);
  std::string result = ValueAsRead(std::move(value), default_value, size);
  ctx.Yield();
  return result;
}

std::string ReadIniValueForDataKey(Context& ctx, std::string_view file_name, std::string_view section,
                                   std::string_view key, std::string_view default_value, int size) {
  // A key refused reads as a missing file does: the default, as cut.
  return ReadIniValue(ctx, IsLiteralDataKey(key) ? file_name : std::string_view(), section, key, default_value,
                      size);
}

void WriteIniValue(Context& ctx, std::string_view file_name, std::string_view section,
                   std::string_view key, std::string_view value, std::ostream* log) {
  // Filled locally and moved into the context at the end, so each write replaces the whole outcome
  // of the one before. A caller who cares must look before the next write.
  SettingsWriteStatus status;
  status.file = std::string(file_name);
  const platform::ProfilePath path =
      platform::ResolveProfilePath(std::string(file_name), ctx.settings_folder);
  if (!path.ok) {
    status.ok = false;
    status.message = path.message;
  } else {
    // From here the status names the resolved path; after a failed resolve it keeps the name as
    // given. The log shows the given name in either case.
    status.file = path.path;
    // Files of the settings folder may hold connection secrets: new ones
    // are private to the user.
    const std::optional<unsigned> mode =
        platform::IsBareFileName(std::string(file_name)) ? std::optional<unsigned>(0600)
                                                         : std::nullopt;
    const platform::ProfileResult r =
        platform::WriteProfileString(path.path, section, key, value, mode);
    status.ok = r.ok;
    status.message = r.message;
  }
  if (log != nullptr) {
    *log << "File: " << file_name << "\r\n"
         << "   [" << section << "]\r\n"
         << "   " << key << "=" << (NamesAPassword(key) ? std::string_view("****") : value)
         << "\r\n"
         << "   Returns: " << (status.ok ? 1 : 0) << "\r\n";
  }
  ctx.settings_write = std::move(status);
}

std::string ReadIniKeyNames(Context& ctx, std::string_view file_name, std::string_view section,
                            std::string_view separator) {
  const std::optional<std::string> path = PathOf(ctx, file_name);
  if (!path) return {};
  return JoinList(platform::GetProfileKeyNames(*path, section), separator);
}

std::string ReadIniSection(Context& ctx, std::string_view file_name, std::string_view section,
                           std::string_view separator) {
  const std::optional<std::string> path = PathOf(ctx, file_name);
  if (!path) return {};
  return JoinList(platform::GetProfileSection(*path, section), separator);
}

bool IsIniKeyLine(std::string_view line, int& equals_position) {
  if (line.empty()) return false;
  // Upper-casing first lets one range test accept letters of both cases.
  const auto first = static_cast<unsigned char>(AsciiUpper(line.front()));
  const bool starts_key =
      first == '_' || first == '|' || IsAsciiUpper(first) || IsAsciiDigit(first);
  if (!starts_key) return false;
  const std::size_t eq = line.find('=');
  // For "Name=x" the position is 5. "Name" alone sets it to 0 and returns false.
  equals_position = eq == std::string_view::npos ? 0 : static_cast<int>(eq + 1);
  return eq != std::string_view::npos;
}

std::string ReadIniValueNoDefault(Context& ctx, std::string_view file_name,
                                  std::string_view section, std::string_view key, int size) {
  return NoDefault(ReadIniValue(ctx, file_name, section, key, kNoValue, NoDefaultSize(size)));
}

// The path is resolved on each call, so names leading to the same path share one entry, and a
// changed settings folder leads to another. The pointer holds until Forget(), as adding entries to
// the map does not move existing ones.
const platform::ProfileIndex* KeptIniFiles::IndexOf(std::string_view file_name) {
  const std::optional<std::string> path = PathOf(ctx_, file_name);
  if (!path) return nullptr;
  // The entry is made before the file is read, so a failed read leaves an empty index behind and
  // the file is not tried again until Forget().
  const auto [at, added] = files_.try_emplace(*path);
  if (added) {
    // A file that cannot be read reads as a missing one, as it does afresh.
    platform::ProfileFileText read = platform::ReadProfileFile(*path);
    if (read.ok) at->second = platform::ProfileIndex(std::move(read.text));
  }
  return &at->second;
}

std::string KeptIniFiles::ReadIniValue(std::string_view file_name, std::string_view section, std::string_view key,
                                       std::string_view default_value, int size) {
  ctx_.Yield();
  std::optional<std::string> value;
  // The index is fetched after the first yield and not used past the second, so a hook that calls
  // Forget() cannot leave this pointer dangling.
  if (const platform::ProfileIndex* index = IndexOf(file_name)) value = index->Value(section, key);
  std::string result = ValueAsRead(std::move(value), default_value, size);
  ctx_.Yield();
  return result;
}

std::string KeptIniFiles::ReadIniValueForDataKey(std::string_view file_name, std::string_view section,
                                                 std::string_view key, std::string_view default_value, int size) {
  // Inside the class this name means the member, so the read goes through the kept index and not
  // the free function.
  return ReadIniValue(IsLiteralDataKey(key) ? file_name : std::string_view(), section, key, default_value, size);
}

std::string KeptIniFiles::ReadIniValueNoDefault(std::string_view file_name, std::string_view section,
                                                std::string_view key, int size) {
  return NoDefault(ReadIniValue(file_name, section, key, kNoValue, NoDefaultSize(size)));
}

std::string KeptIniFiles::ReadIniKeyNames(std::string_view file_name, std::string_view section,
                                          std::string_view separator) {
  const platform::ProfileIndex* index = IndexOf(file_name);
  if (index == nullptr) return {};
  return JoinList(index->KeyNames(section), separator);
}

std::string KeptIniFiles::ReadIniSection(std::string_view file_name, std::string_view section,
                                         std::string_view separator) {
  const platform::ProfileIndex* index = IndexOf(file_name);
  if (index == nullptr) return {};
  return JoinList(index->SectionLines(section), separator);
}

}  // namespace quillmend::common
