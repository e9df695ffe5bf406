// Loading the three tag tables: from the cache file while it is fresh, else
// by a rebuild from the ILS's tag-table files and the component's own
// supplement and obsolete-element files, which then rewrites the cache.
#include "validation/orvik_class_utf8.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <string>
#include <vector>

#include "common/ascii.h"
#include "common/component_error.h"
#include "common/ini.h"
#include "platform/file_time.h"
#include "platform/folders.h"
#include "platform/profile_file.h"
#include "validation/setup/validator_internal.h"

namespace quillmend::validation {
namespace {

constexpr std::string_view kCacheFileName = "OrvikTagTableC.txt";
constexpr std::string_view kStampFileName = "FfdStanzas.cfg";

[[noreturn]] void RaiseLoadError(int n, std::string text) {
  throw ComponentError(kObjectErrorBase + n, kOrvikSource, std::move(text));
}

bool IsRegularFile(const std::string& path) {
  struct stat st{};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Last-write time in whole seconds; false when the file cannot be read.
bool WholeSeconds(const std::string& path, std::uint64_t& seconds) {
  platform::FileTime t;
  if (!platform::FileModificationTime(path, t)) return false;
  seconds = t.ticks / 10000000;
  return true;
}

bool EndsWithCfg(std::string_view name) {
  return name.size() > 4 && common::AsciiEqualsIgnoreCase(name.substr(name.size() - 4), ".cfg");
}

// The regular files of `folder` whose names end in ".cfg" in any case.
std::vector<std::string> CfgFilesIn(const std::string& folder) {
  std::vector<std::string> files;
  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr) return files;
  while (const dirent* e = ::readdir(dir)) {
    const std::string_view name = e->d_name;
    if (name.empty() || name.front() == '.' || !EndsWithCfg(name)) continue;
    const std::string path = folder + std::string(name);
    if (IsRegularFile(path)) files.push_back(path);
  }
  ::closedir(dir);
  return files;
}

}  // namespace

std::string OrvikClassUtf8::FileIn(std::string_view folder, std::string_view name) {
  // A name without a folder stays bare: the profile routines look for it
  // in the settings folder.
  if (folder.empty()) return std::string(name);
  return platform::FileInFolderIgnoringCase(std::string(folder), std::string(name));
}

void OrvikClassUtf8::EmptyTagTable(TagTable& table) {
  table.FfdLast = table.FfdMax = 0;
  table.VfdLast = table.VfdMax = 0;
  table.ObsoleteLast = table.ObsoleteMax = 0;
  table.Ptr000 = table.Ptr006 = table.Ptr007 = table.Ptr008 = TagPointer{};
  table.PtrHundred.fill(TagPointer{});
  table.MandatoryFields.clear();
  table.Ffd.assign(1, FfdEntry{});
  table.Vfd.assign(1, VfdEntry{});
  table.Obsolete.assign(1, ObsoleteEntry{});
}

void OrvikClassUtf8::ReadTagTables() {
  // Each load of the configuration reads its files anew, so that one
  // changed since the last load is seen; they are kept until the next.
  kept_files_.Forget();
  EmptyTagTable(gblsConfigBTags);
  EmptyTagTable(gblsConfigHTags);
  EmptyTagTable(gblsConfigATags);
  if (compressed_tag_table_path_.empty()) RaiseLoadError(17, "No CompressedTagTablePath property");
  // An empty folder would have the working folder searched for tables.
  if (tag_table_path_.empty()) RaiseLoadError(3, "No TagTablePath property");

  const std::vector<std::string> tables = CfgFilesIn(tag_table_path_);
  if (tables.empty()) {
    RaiseLoadError(17, "TagTablePath '" + tag_table_path_ + "' doesn't contain .cfg files");
  }
  // The cache is fresh only while it is newer than every file it was built
  // from: the ILS's tables (some of which may lie in the parent folder) and
  // the component's supplement and obsolete-element files. The stamp file
  // is written by a rebuild, not read by one.
  std::vector<std::string> sources;
  for (const std::string& path : tables) {
    const std::size_t slash = path.rfind('/');
    if (!common::AsciiEqualsIgnoreCase(std::string_view(path).substr(slash + 1), kStampFileName)) {
      sources.push_back(path);
    }
  }
  for (const std::string_view name : {"bmarcfix.cfg", "master.cfg", "country.cfg", "lang.cfg"}) {
    sources.push_back(FileIn(tag_table_parent_path_, name));
  }
  for (const std::string_view name :
       {"bibsup.cfg", "authsup.cfg", "holdsup.cfg", "bibobs.cfg", "authobs.cfg", "holdobs.cfg"}) {
    sources.push_back(FileIn(configuration_file_path_, name));
  }
  std::uint64_t newest = 0;
  for (const std::string& path : sources) {
    std::uint64_t seconds = 0;
    if (WholeSeconds(path, seconds) && seconds > newest) newest = seconds;
  }

  const std::string cache = compressed_tag_table_path_ + std::string(kCacheFileName);
  std::uint64_t cache_seconds = 0;
  // An equal time counts as stale: a table changed within the second the
  // cache was written may not be in it.
  if (IsRegularFile(cache) && WholeSeconds(cache, cache_seconds) && cache_seconds > newest) {
    // Whatever goes wrong in reading the cache, and in the configuration
    // read that ends it, is mended by a rebuild.
    try {
      ReadCompressedTagTable();
      return;
    } catch (const std::exception&) {
    }
  }
  // What a failed cache read left is not kept: the rebuild starts empty.
  EmptyTagTable(gblsConfigBTags);
  EmptyTagTable(gblsConfigHTags);
  EmptyTagTable(gblsConfigATags);
  RebuildTagTables();
}

void OrvikClassUtf8::RebuildTagTables() {
  if (tag_table_format_ != "V") RaiseLoadError(2, "No TagTableFormat property");
  LoadTagTableFiles();
  WriteCompressedTagTable();
  ReadAdditionalConfiguration();
}

void OrvikClassUtf8::LoadTagTableFiles() {
  // The stamp: which release built the tables, and when. Nothing reads it,
  // so failures to write it are ignored.
  // Without a configuration folder the file lands in the settings folder,
  // as every profile file named without a folder does.
  std::string stamp = FileIn(configuration_file_path_, kStampFileName);
  if (configuration_file_path_.empty()) {
    const platform::ProfilePath resolved = platform::ResolveProfilePath(stamp, context_.settings_folder);
    stamp = resolved.ok ? resolved.path : std::string();
  }
  if (!stamp.empty() && IsRegularFile(stamp)) {
    ::unlink(stamp.c_str());
    context_.Yield();
  }
  stamp_entries_.clear();
  NoteStamp("OrvikVersion", "Created", "Orvik " + internal::LocalTimeText("%Y%m%d %H:%M:%S"));
  NoteStamp("OrvikVersion", "Version", Version());

  master_file_path_ = tag_table_path_;
  const auto missing = [](const std::string& path) -> void {
    RaiseLoadError(4, "TagTablePath doesn't point to recognized files\n\n(Can't find: " + path + ")");
  };
  if (!IsRegularFile(FileIn(tag_table_path_, "master.cfg"))) {
    master_file_path_ = tag_table_parent_path_;
    const std::string in_parent = FileIn(tag_table_parent_path_, "master.cfg");
    if (!IsRegularFile(in_parent)) missing(in_parent);
  }
  for (const auto& [folder, name] : {std::pair{&tag_table_path_, "amarcfix.cfg"},
                                     std::pair{&tag_table_path_, "amarc0xx.cfg"},
                                     std::pair{&tag_table_parent_path_, "bmarcfix.cfg"},
                                     std::pair{&tag_table_path_, "bmarc0xx.cfg"},
                                     std::pair{&tag_table_path_, "hmarcfix.cfg"},
                                     std::pair{&tag_table_path_, "hmarc0xx.cfg"}}) {
    const std::string path = FileIn(*folder, name);
    if (!IsRegularFile(path)) missing(path);
  }
  for (const auto& [found_in, name] :
       {std::pair{&country_file_path_, "country.cfg"}, std::pair{&language_file_path_, "lang.cfg"}}) {
    if (IsRegularFile(FileIn(tag_table_path_, name))) {
      *found_in = tag_table_path_;
    } else if (IsRegularFile(FileIn(tag_table_parent_path_, name))) {
      *found_in = tag_table_parent_path_;
    } else {
      missing(FileIn(tag_table_parent_path_, name));
    }
  }

  if (vuz_major_version_ > 1999) {
    ReadLeaderDefinitions2000(gblsConfigBTags, "B");
    Read007Definitions2000(gblsConfigBTags);
    Read008Definitions2000(gblsConfigBTags, "B");
    ReadVariableFieldDefinitions2000(gblsConfigBTags, "B");
    ReadLeaderDefinitions2000(gblsConfigATags, "A");
    Read008Definitions2000(gblsConfigATags, "A");
    ReadVariableFieldDefinitions2000(gblsConfigATags, "A");
    ReadLeaderDefinitions2000(gblsConfigHTags, "H");
    Read008Definitions2000(gblsConfigHTags, "H");
    ReadVariableFieldDefinitions2000(gblsConfigHTags, "H");
  } else {
    ReadLeaderDefinitions(gblsConfigBTags, "B");
    Read007Definitions(gblsConfigBTags);
    Read008Definitions(gblsConfigBTags);
    ReadVariableFieldDefinitions(gblsConfigBTags, "B");
    ReadLeaderDefinitions(gblsConfigATags, "A");
    ReadAuthorityHoldings008Definitions(gblsConfigATags, "A");
    ReadVariableFieldDefinitions(gblsConfigATags, "A");
    ReadLeaderDefinitions(gblsConfigHTags, "H");
    ReadAuthorityHoldings008Definitions(gblsConfigHTags, "H");
    ReadVariableFieldDefinitions(gblsConfigHTags, "H");
  }
  WriteStampFile(stamp);
}

void OrvikClassUtf8::NoteStamp(std::string section, std::string key, std::string value) {
  for (auto& entry : stamp_entries_) {
    if (common::AsciiEqualsIgnoreCase(entry[0], section) && common::AsciiEqualsIgnoreCase(entry[1], key)) {
      entry[2] = std::move(value);
      return;
    }
  }
  stamp_entries_.push_back({std::move(section), std::move(key), std::move(value)});
}

void OrvikClassUtf8::WriteStampFile(const std::string& path) {
  // Written whole, once: one profile write per element would rewrite the
  // file hundreds of times in a rebuild. Nothing reads it, so a failure
  // is let go.
  std::vector<std::string> sections;
  for (const auto& entry : stamp_entries_) {
    bool seen = false;
    for (const std::string& s : sections) seen = seen || common::AsciiEqualsIgnoreCase(s, entry[0]);
    if (!seen) sections.push_back(entry[0]);
  }
  std::string text;
  for (const std::string& section : sections) {
    text += "[" + section + "]\r\n";
    for (const auto& entry : stamp_entries_) {
      if (common::AsciiEqualsIgnoreCase(entry[0], section)) text += entry[1] + "=" + entry[2] + "\r\n";
    }
  }
  stamp_entries_.clear();
  if (!path.empty()) (void)internal::ReplaceFile(path, text);
}

}  // namespace quillmend::validation
