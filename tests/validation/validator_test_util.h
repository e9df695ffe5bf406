// Helpers shared by the validator's tests: a scratch folder that serves as
// settings folder and table folders, a context that records message boxes,
// and OrvikAccess, through which tests reach the tag tables and the
// private readers.
#pragma once

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "common/context.h"
#include "support/scratch_folder.h"
#include "validation/orvik_class_utf8.h"
#include "validation/setup/validator_internal.h"

namespace quillmend::validation {

// Opens the validator's configuration side to tests and gives them files to run it on. OrvikAccess
// forwards to the private table readers, parsers and path members, mostly with a table or entry
// the test passes in and can inspect afterwards. TestContext supplies the context a validator is
// built from, and GeneratedTables copies the repository's tables under a scratch root and hands
// the copies' paths to the validator. The PrintTo overloads make a failed comparison of table
// entries readable.
struct OrvikAccess {
  // The files read so far are read again at their next read.
  static void ForgetFiles(OrvikClassUtf8& o) { o.kept_files_.Forget(); }
  static TagTable& B(OrvikClassUtf8& o) { return o.gblsConfigBTags; }
  static TagTable& A(OrvikClassUtf8& o) { return o.gblsConfigATags; }
  static TagTable& H(OrvikClassUtf8& o) { return o.gblsConfigHTags; }
  static const std::string& DateCharacters(const OrvikClassUtf8& o) { return o.date_characters_; }
  static const std::string& OpeningCharacters(const OrvikClassUtf8& o) { return o.opening_characters_; }
  static const std::string& ClosingCharacters(const OrvikClassUtf8& o) { return o.closing_characters_; }
  static const std::string& HighestCodeCharacter(const OrvikClassUtf8& o) { return o.highest_code_character_; }
  static const std::string& TagTableParentPath(const OrvikClassUtf8& o) { return o.tag_table_parent_path_; }
  static const std::string& MasterFilePath(const OrvikClassUtf8& o) { return o.master_file_path_; }
  static bool ConfigurationLoaded(const OrvikClassUtf8& o) { return o.configuration_loaded_; }
  static bool DebuggingActive(const OrvikClassUtf8& o) { return o.debugging_active_; }
  static bool PccChecksOn(const OrvikClassUtf8& o) { return o.pcc_checks_on_; }
  static bool PccModelConversion(const OrvikClassUtf8& o) { return o.pcc_model_conversion_; }
  static const std::string& Password(const OrvikClassUtf8& o) { return o.pwd_; }
  // Fills the entry passed in, so a test can parse one order line without any table.
  static void ParseSubfieldOrder(OrvikClassUtf8& o, VfdEntry& e, std::string_view spec) {
    o.ParseSubfieldOrder(e, spec);
  }
  static void ReadFieldOrder(OrvikClassUtf8& o, TagTable& t, std::string_view path) { o.ReadFieldOrder(t, path); }
  static void EmptyTagTable(OrvikClassUtf8& o, TagTable& t) { o.EmptyTagTable(t); }
  static void Derive006Definitions(OrvikClassUtf8& o) { o.Derive006Definitions(); }
  static bool AddFixedFieldElement(OrvikClassUtf8& o, TagTable& t, std::int16_t start, std::int16_t length,
                                   std::string_view name, std::int16_t type) {
    return o.AddFixedFieldElement(t, start, length, name, type);
  }
  // Nothing is returned; what the search finds is written to d and e.
  static void FindBib008Element(OrvikClassUtf8& o, std::int16_t& d, std::int16_t& e, std::string_view format,
                                std::int16_t start) {
    o.FindBib008Element(d, e, format, start);
  }
  static void AddFixedFieldValues(OrvikClassUtf8& o, TagTable& t, std::string_view format, std::string_view tag,
                                  std::string items, std::string_view code_file) {
    o.AddFixedFieldValues(t, format, tag, items, code_file);
  }
  static void AddFixedFieldValues2000(OrvikClassUtf8& o, TagTable& t, std::string_view format, std::string_view tag,
                                      std::string lines, std::string_view file) {
    o.AddFixedFieldValues2000(t, format, tag, lines, file);
  }
  // Works on the bibliographic list alone. The two numbers are read after the parse, so they show
  // the list as this text left it; BibEntry then reads its entries.
  static void ParseCharactersNotWanted(OrvikClassUtf8& o, std::string_view text, int& last, int& capacity) {
    o.ParseCharactersNotWanted(text, o.bib_characters_not_wanted_, "Bib");
    last = o.bib_characters_not_wanted_.last_index;
    capacity = o.bib_characters_not_wanted_.capacity;
  }
  // The index must not be negative: the cast would turn -1 into a huge position.
  static const CharacterNotWantedEntry& BibEntry(const OrvikClassUtf8& o, int i) {
    return o.bib_characters_not_wanted_.entries[static_cast<std::size_t>(i)];
  }
  static void PrimeIlsReader(OrvikClassUtf8& o) { o.PrimeIlsReader(); }
  // Both arguments are plain strings, country first, so the compiler will not notice if they are
  // swapped.
  static void CodeFileFolders(OrvikClassUtf8& o, const std::string& country, const std::string& language) {
    o.country_file_path_ = country;
    o.language_file_path_ = language;
  }
  static void WriteCompressedTagTable(OrvikClassUtf8& o) { o.WriteCompressedTagTable(); }
  static void ReadCompressedTagTable(OrvikClassUtf8& o) { o.ReadCompressedTagTable(); }
  static void ReadObsoleteFixedFieldCodes2000(OrvikClassUtf8& o, TagTable& t, std::string_view tag,
                                              std::string_view format) {
    o.ReadObsoleteFixedFieldCodes2000(t, tag, format);
  }
  static void ReadObsoleteFixedFieldCodes(OrvikClassUtf8& o, TagTable& t, std::string_view tag,
                                          std::string_view format) {
    o.ReadObsoleteFixedFieldCodes(t, tag, format);
  }
  static void ReadVariableFieldDefinitions2000(OrvikClassUtf8& o, TagTable& t, std::string_view kind) {
    o.ReadVariableFieldDefinitions2000(t, kind);
  }
  static void ReadVariableFieldDefinitions(OrvikClassUtf8& o, TagTable& t, std::string_view kind) {
    o.ReadVariableFieldDefinitions(t, kind);
  }
  static bool IlsReaderPrimed(const OrvikClassUtf8& o) { return o.ils_reader_primed_; }
  static void WriteCommunicationLabel(OrvikClassUtf8& o, std::string_view text) { o.WriteCommunicationLabel(text); }
};

// Readable failures for the tables' plain structs.
inline void PrintTo(const FieldOrderRange& r, std::ostream* os) {
  *os << "{" << r.StartTag << "-" << r.EndTag << " " << r.Method << "}";
}
// GoogleTest finds PrintTo through the namespace of its argument. These overloads therefore stand
// beside the types and not in testing_util, where they would be passed over and failures would
// show raw bytes.
inline void PrintTo(const SfdOrderEntry& g, std::ostream* os) { *os << "{" << g.GroupType << ", " << g.GroupCodes << "}"; }
inline void PrintTo(const ObsoleteEntry& e, std::ostream* os) {
  *os << "{" << e.Key << ":" << e.Date << ":" << e.Formats << "}";
}
inline void PrintTo(const VfdDatedEntry& d, std::ostream* os) { *os << "{" << d.Text << " " << d.Date << "}"; }
inline void PrintTo(const TagPointer& p, std::ostream* os) { *os << "{" << p.First << ", " << p.Last << "}"; }
// The angle brackets make blanks at either end of the name visible in a failure.
inline void PrintTo(const FfdElement& e, std::ostream* os) {
  *os << "{" << e.Start << " " << e.Length << " " << e.ElementType << " " << e.FirstObsolete << " " << e.LastObsolete
      << " <" << e.Name << "> " << e.Codes << "}";
}

namespace testing_util {

// Reads in binary, so compressed tables come back byte for byte. A missing file gives an empty
// string, as an empty one does.
inline std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Creates the parent folders and replaces what was there, so tests can write straight into folders
// that do not exist yet.
inline void WriteBytes(const std::string& path, std::string_view bytes) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// A fresh folder in the test's private folder, removed at scope end.
class Scratch {
 public:
  // Ends in "/".
  std::string path() const { return folder_.path() + "/"; }

 private:
  test_support::ScratchFolder folder_{"validation"};
};

// A context whose settings folder lies in a scratch folder and which keeps
// the message boxes it is shown.
class TestContext {
 public:
  TestContext() {
    // No slash is added, because Scratch::path already ends in one.
    context.settings_folder = scratch.path() + "settings";
    std::filesystem::create_directories(context.settings_folder);
    // Each box is kept as "title|text". The hook points to this object, so a TestContext must not
    // be copied or moved and then outlived by its context.
    context.message_box_hook = [this](std::string_view title, std::string_view text) {
      boxes.push_back(std::string(title) + "|" + std::string(text));
    };
  }
  std::string SettingsFile() const { return context.settings_folder + "/ORVIK.INI"; }
  // The constructor creates the folder but not this file, so without this call the settings folder
  // starts out empty.
  void WriteSettingsFile(std::string_view text) const { WriteBytes(SettingsFile(), text); }

  // Declared first and so destroyed last: the folder outlasts the context that names it.
  Scratch scratch;
  Context context;
  std::vector<std::string> boxes;
};

// The mark after `code` in a code list; '?' when the list lacks it.
inline char MarkOf(std::string_view codes, std::string_view code) {
  // The position found is that of the mark itself, not of the code, so the character there is the
  // answer.
  const std::size_t at = internal::FindCodeMark(codes, code);
  return at == std::string_view::npos ? '?' : codes[at];
}

// Sets the last-write time of `path` to `seconds` since 1970.
inline void SetFileTime(const std::string& path, std::int64_t seconds) {
  namespace fs = std::filesystem;
  const auto since_epoch = std::chrono::seconds(seconds);
  // The file clock may count from another epoch than 1970, so the time is built on the system
  // clock and converted. 86400 gives 2 January 1970, 00:00 UTC. The file must exist, or
  // last_write_time throws.
  const auto sys = std::chrono::system_clock::time_point(since_epoch);
  fs::last_write_time(path, fs::file_time_type::clock::from_sys(sys));
}

// The generated tables copied into a scratch folder, as a site would lay
// them out: the ILS's folder with bmarcfix.cfg and its tables/ folder, the
// validator's own folder, and a folder for the cache.
struct GeneratedTables {
  // The names are joined to root without a separator, so root must end in "/", as Scratch::path
  // does; "/tmp/x" would yield "/tmp/xils".
  explicit GeneratedTables(const std::string& root) {
    namespace fs = std::filesystem;
    const fs::path from = QM_REPO_DATA_DIR;
    // Tests work on copies and may change them without touching the repository. Root should be
    // fresh: without an overwrite option, copying onto files already there throws.
    fs::copy(from / "ils", root + "ils", fs::copy_options::recursive);
    fs::copy(from / "validation", root + "validation", fs::copy_options::recursive);
    // Starts empty, so no compressed table from an earlier test is found in it.
    fs::create_directories(root + "cache");
    tables = root + "ils/tables/";
    configuration = root + "validation/";
    cache = root + "cache/";
  }
  // Sets paths only; the test starts the load itself. The scratch folder has to outlive every read
  // through them.
  void PointAt(OrvikClassUtf8& o) const {
    o.TagTablePath(tables);
    o.ConfigurationFilePath(configuration);
    o.CompressedTagTablePath(cache);
  }
  std::string tables, configuration, cache;
};

}  // namespace testing_util
}  // namespace quillmend::validation
