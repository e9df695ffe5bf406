// qm_validate: validates every record of a MARC file (exchange format,
// segmented or MARCXML) with the generated tag tables and, when given, a
// rule file and an ORVIK.INI, and lists what the validator found.
//
//   qm_validate [--tables DIR] [--rules FILE] [--ini FILE] [--switches lint]
//               [--out OUT] FILE
//
// The validator works in a private folder of its own: a copy of the tables
// (DIR/ils and DIR/validation, the generated data/ by default), its settings
// folder (holding a copy of the ORVIK.INI given, or nothing: the switches are
// then those of a missing settings file, every test of the first flag string
// on) and its tag-table cache; --switches lint keeps only the tag,
// indicator, subfield and fixed-field tests and leaves the diacritics table
// out of the copy. It has no ILS connection, no web client and
// no Z39.50 target. Without --out it changes nothing (MakeNoChange); with
// --out every record validated is written there, in order and in its own
// character set: as the file holds it (a MARCXML record as the exchange
// format holds its fields) unless the validation changed it, else as the
// validator left it. A record refused at intake is left out.
//
// Standard output: one line per note of a record's load and per message,
// tab-separated: file, record number, 001, L (load note), E (error) or C
// (change), tag, severities (empty for a note), text; then the summary. A
// note that loses something of the record counts as an error of it.
// Standard error: what the file reader mended or could not read, and each
// record refused at intake (only one the catalogue loader would not store,
// in its words), with its number and byte offset.
//
// Exit status: 2 a usage error; else 1 when a record could not be read or
// was refused at intake; else 3 when a record had errors; else 0.
#include <stdlib.h>

#include <cstdint>
#include <exception>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>

#include "common/component_error.h"
#include "common/context.h"
#include "marc/utf8_marc_file.h"
#include "marc/utf8_marc_record.h"
#include "platform/folders.h"
#include "record_tool/record_run.h"
#include "validation/orvik_class_utf8.h"

namespace {

namespace fs = std::filesystem;
using quillmend::ComponentError;
using quillmend::marc::Utf8MarcFileClass;
using quillmend::marc::Utf8MarcRecordClass;
using quillmend::validation::OrvikClassUtf8;

constexpr int kClean = 0;
constexpr int kNotAllRead = 1;
constexpr int kUsageError = 2;
constexpr int kSomeWithErrors = 3;

constexpr std::string_view kUsage =
    "usage: qm_validate [--tables DIR] [--rules FILE] [--ini FILE] [--switches lint]\n"
    "                   [--out OUT] FILE\n"
    "Validates every record of FILE (exchange format, segmented or MARCXML) and\n"
    "lists the notes of each record's load and the validator's messages on\n"
    "standard output, one per line: file, record number, 001, L (load note), E\n"
    "(error) or C (change), tag, severities (none for a note), text; then a\n"
    "summary. What could not be read, and records refused at intake, are said on\n"
    "standard error.\n"
    "  --tables DIR     the tag tables: DIR/ils and DIR/validation (default: the\n"
    "                   generated tables of the source tree)\n"
    "  --rules FILE     a rule file ([TestRules], [ForceRules]) for every kind of\n"
    "                   record\n"
    "  --ini FILE       an ORVIK.INI to take the switches from (its folders are not\n"
    "                   used); without it every test of a missing file's first flag\n"
    "                   string is on\n"
    "  --switches lint  only the tag, indicator, subfield and fixed-field tests\n"
    "  --out OUT        let the force rules change the records, and write each\n"
    "                   record validated to OUT in its own set: as read unless\n"
    "                   the validation changed it\n"
    "  --help           print this and exit\n"
    "Exit status: 0 no record had errors, 3 some had errors, 1 some record could\n"
    "not be read or was refused at intake, 2 usage error.\n";

struct Options {
  std::string tables = QM_REPO_DATA_DIR;
  std::string rules;
  std::string ini;
  std::string out;
  std::string input;
  bool lint = false;
};

int Usage(std::string_view why) {
  std::cerr << "qm_validate: " << why << "\n" << kUsage;
  return kUsageError;
}

// Fills `options`; kClean when it may run, kUsageError (said) otherwise,
// -1 after --help.
int ReadArguments(int argc, char** argv, Options& options) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    const bool has_value = i + 1 < argc;
    if (arg == "--help") {
      std::cout << kUsage;
      return -1;
    } else if (arg == "--tables" && has_value) {
      options.tables = argv[++i];
    } else if (arg == "--rules" && has_value) {
      options.rules = argv[++i];
    } else if (arg == "--ini" && has_value) {
      options.ini = argv[++i];
    } else if (arg == "--out" && has_value) {
      options.out = argv[++i];
    } else if (arg == "--switches" && has_value) {
      if (std::string_view(argv[++i]) != "lint") return Usage("--switches takes \"lint\"");
      options.lint = true;
    } else if (!arg.empty() && arg[0] != '-' && options.input.empty()) {
      options.input = arg;
    } else {
      return Usage("unexpected argument " + std::string(arg));
    }
  }
  if (options.input.empty()) return Usage("no file given");
  std::error_code ec;
  if (!fs::is_regular_file(fs::path(options.tables) / "ils" / "tables" / "master.cfg", ec) ||
      !fs::is_directory(fs::path(options.tables) / "validation", ec)) {
    return Usage(options.tables + " holds no tag tables (ils/tables/master.cfg, validation/)");
  }
  for (const std::string* named : {&options.rules, &options.ini}) {
    if (!named->empty() && !fs::is_regular_file(*named, ec)) return Usage("cannot read " + *named);
  }
  return kClean;
}

// The validator's private folder: the tables copied, its settings folder and
// its cache; removed with everything in it at the end.
class PrivateSite {
 public:
  PrivateSite() = default;
  PrivateSite(const PrivateSite&) = delete;
  PrivateSite& operator=(const PrivateSite&) = delete;
  ~PrivateSite() {
    std::error_code ec;
    if (!root_.empty()) fs::remove_all(root_, ec);
  }

  // "" when made, else why not.
  std::string Make(const Options& options) {
    const quillmend::platform::FolderResult temp = quillmend::platform::TempFolder();
    if (!temp.ok) return temp.message;
    std::string pattern = temp.path + "/qm-validate-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) return "cannot make a folder in " + temp.path;
    root_ = pattern + "/";
    std::error_code ec;
    fs::copy(fs::path(options.tables) / "ils", root_ + "ils", fs::copy_options::recursive, ec);
    if (!ec) fs::copy(fs::path(options.tables) / "validation", root_ + "validation", fs::copy_options::recursive, ec);
    if (ec) return "cannot copy the tables of " + options.tables + ": " + ec.message();
    fs::create_directories(root_ + "cache", ec);
    fs::create_directories(root_ + "settings", ec);
    // A site without rule files of its own: the validator reads them as
    // empty files rather than reporting each one missing.
    for (const char* name : {"bibvalid.cfg", "authvalid.cfg", "holdvalid.cfg"}) {
      const std::string path = platform_file(root_ + "validation/", name);
      if (!fs::exists(path, ec)) std::ofstream(path, std::ios::binary);
    }
    // The combining-mark test runs wherever its table is: a lint leaves it out.
    if (options.lint) fs::remove(platform_file(root_ + "validation/", "diacritics.cfg"), ec);
    if (!options.ini.empty()) fs::copy_file(options.ini, root_ + "settings/ORVIK.INI", ec);
    if (ec) return "cannot copy " + options.ini + ": " + ec.message();
    return "";
  }
  std::string Tables() const { return root_ + "ils/tables"; }
  std::string Configuration() const { return root_ + "validation"; }
  std::string Cache() const { return root_ + "cache"; }
  std::string Settings() const { return root_ + "settings"; }

 private:
  static std::string platform_file(const std::string& folder, const std::string& name) {
    return quillmend::platform::FileInFolderIgnoringCase(folder, name);
  }
  std::string root_;
};

// Only the tag, indicator, subfield and fixed-field tests: every other check
// and every change the validator could make is off.
void LintSwitches(OrvikClassUtf8& o) {
  using Setter = void (OrvikClassUtf8::*)(bool);
  for (const Setter on : std::initializer_list<Setter>{&OrvikClassUtf8::TestLeader, &OrvikClassUtf8::Test006, &OrvikClassUtf8::Test007,
                  &OrvikClassUtf8::Test008, &OrvikClassUtf8::TestFixedFields, &OrvikClassUtf8::TestVariableFields,
                  &OrvikClassUtf8::TestIndicators, &OrvikClassUtf8::TestSubfields}) {
    (o.*on)(true);
  }
  for (const Setter off : std::initializer_list<Setter>{&OrvikClassUtf8::Test005, &OrvikClassUtf8::ReportObsolete, &OrvikClassUtf8::ReportAllObsolete,
                   &OrvikClassUtf8::TestSubfieldOrder, &OrvikClassUtf8::TestFieldOrder,
                   &OrvikClassUtf8::TestCodedFields, &OrvikClassUtf8::TestInitialArticles,
                   &OrvikClassUtf8::TestSubjectsAgainst043, &OrvikClassUtf8::ForceUndefinedFixedFieldsToBlank,
                   &OrvikClassUtf8::Replace005IfRecordModified, &OrvikClassUtf8::InsertCodesInto041,
                   &OrvikClassUtf8::TestForBlankSubfieldCodes, &OrvikClassUtf8::TestForSubfieldsThatNormalizeToNothing,
                   &OrvikClassUtf8::TestLeadingSubfieldCode, &OrvikClassUtf8::TestSeriesDuplication,
                   &OrvikClassUtf8::RemoveDuplicateSeries, &OrvikClassUtf8::TestBibliographicPunctuation,
                   &OrvikClassUtf8::AdjustBibliographicPunctuation, &OrvikClassUtf8::AdjustBlankX00FirstIndicator,
                   &OrvikClassUtf8::TestForUnmatchedParentheses, &OrvikClassUtf8::TestForUnmatchedBrackets,
                   &OrvikClassUtf8::TestForUnmatchedBraces, &OrvikClassUtf8::TestForUnmatchedNonfiling,
                   &OrvikClassUtf8::TestSubfieldH, &OrvikClassUtf8::Test041RepeatabilityPattern,
                   &OrvikClassUtf8::CheckAuthorityForDuplication, &OrvikClassUtf8::TestAuthority670WithNoBForParens,
                   &OrvikClassUtf8::TestAuthorityPunctuation, &OrvikClassUtf8::Create034From255,
                   &OrvikClassUtf8::Series4XXBecomes8XX, &OrvikClassUtf8::ConvertLcshMapSubdivisions,
                   &OrvikClassUtf8::AddEnhancedCodingTo505, &OrvikClassUtf8::MoveIsbnsFrom024To020,
                   &OrvikClassUtf8::CreateDuplicateISBNs, &OrvikClassUtf8::RemoveDuplicateISBNs,
                   &OrvikClassUtf8::RemoveDuplicateOclcNumbers}) {
    (o.*off)(false);
  }
  o.PccModelIn("");
}

// The settings as a missing (or the given) ORVIK.INI gives them, then the
// private folders and the rule file. Raises what a refused setting raises.
void SetUp(OrvikClassUtf8& o, const Options& options, const PrivateSite& site) {
  o.ReadSettings();
  o.TagTablePath(site.Tables());
  o.ConfigurationFilePath(site.Configuration());
  o.CompressedTagTablePath(site.Cache());
  o.SupplementaryBibConfigFile(options.rules);
  o.SupplementaryAuthConfigFile(options.rules);
  o.SupplementaryHoldConfigFile(options.rules);
  if (options.lint) LintSwitches(o);
  o.MakeNoChange(options.out.empty());
}

// A text on one line: the delimiter shown as "$", line ends and tabs as blanks.
std::string OneLine(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c == '\x1f') c = '$';
    if (c == '\t' || c == '\n' || c == '\r') c = ' ';
  }
  return out;
}

// What the loads of a record noted (MarcRecordInRepairText, a line a
// subject), and whether a note loses something of it.
struct LoadNotes {
  std::string text;
  bool loses = false;
  void Add(std::string_view more, bool more_loses) {
    if (!more.empty()) text += (text.empty() ? "" : "\n") + std::string(more);
    loses = loses || more_loses;
  }
};

// The tag a note of the load names: the field's, "000" for the leader, ""
// for the directory and the record's fields as a whole.
std::string NoteTag(std::string_view note) {
  if (note.starts_with("Leader:")) return "000";
  constexpr std::string_view kField = "Field ";
  const std::size_t entry = note.find(" (directory entry ");
  if (!note.starts_with(kField) || entry == std::string_view::npos) return "";
  return std::string(note.substr(kField.size(), entry - kField.size()));
}

// The account of the run: the message lines, the counts, the exit status.
class Run {
 public:
  explicit Run(std::string file) : file_(std::move(file)) {}
  Run(const Run&) = delete;
  Run& operator=(const Run&) = delete;
  ~Run() { Flush(); }

  // What the reader mended, skipped or lost before the record it delivers.
  void AfterRead(const Utf8MarcFileClass& file) {
    const std::string& text = file.ReadErrorText();
    if (file.ReadLostBytes()) unreadable_ = true;
    for (std::size_t at = 0; at < text.size();) {
      std::size_t end = text.find('\n', at);
      if (end == std::string::npos) end = text.size();
      std::cerr << file_ << ": " << text.substr(at, end - at) << "\n";
      at = end + 1;
    }
  }
  void Read() { ++read_; }
  // A record the validator took no messages of: `what` befell it, `why`.
  void Refused(const Utf8MarcFileClass& file, std::string_view what, std::string_view why) {
    ++(what == "refused at intake" ? refused_ : not_validated_);
    std::cerr << file_ << ": record " << file.RecordIndex() << " at byte " << file.RecordOffset() << ": " << what
              << ": " << why << "\n";
  }
  // The notes of the record's load and the validator's lists for the
  // record just validated (its changes `with_changes`). A note that loses
  // something is an error of it.
  void Validated(const Utf8MarcFileClass& file, OrvikClassUtf8& o, const LoadNotes& notes, bool changed,
                 bool with_changes) {
    const std::string head =
        file_ + "\t" + std::to_string(file.RecordIndex()) + "\t" + OneLine(o.MarcRecordNumber()) + "\t";
    for (std::size_t at = 0; at < notes.text.size();) {
      std::size_t end = notes.text.find('\n', at);
      if (end == std::string::npos) end = notes.text.size();
      const std::string_view note = std::string_view(notes.text).substr(at, end - at);
      Line(head, 'L', NoteTag(note), "", note);
      at = end + 1;
    }
    for (std::int16_t i = 0; i < o.ErrorMessageCount(); ++i) {
      o.ErrorMessage(i);
      Line(head, 'E', o.ErrorMessageTag(), Severities(o.ErrorMessageSeverityCode1(), o.ErrorMessageSeverityCode2()),
           o.ErrorMessageText());
    }
    for (std::int16_t i = 0; with_changes && i < o.ChangeMessageCount(); ++i) {
      o.ChangeMessage(i);
      Line(head, 'C', o.ChangeMessageTag(), Severities(o.ChangeMessageSeverityCode1(), o.ChangeMessageSeverityCode2()),
           o.ChangeMessageText());
    }
    if (o.ErrorMessageCount() == 0 && !notes.loses) {
      ++valid_;
    } else {
      ++with_errors_;
    }
    if (!notes.text.empty()) ++with_notes_;
    if (changed) ++changed_;
  }
  void OutputFailed() { output_failed_ = true; }

  int Finish(const Utf8MarcFileClass& file) {
    AfterRead(file);  // the last read says what it could not deliver
    if (read_ == 0) {
      Flush();
      std::cerr << file_ << ": no record found\n";
      return kNotAllRead;
    }
    buffer_ += std::to_string(read_) + " records read, " + std::to_string(valid_) + " valid, " +
               std::to_string(with_errors_) + " with errors, " + std::to_string(with_notes_) + " with load notes, " +
               std::to_string(changed_) + " changed, " +
               std::to_string(refused_) + " refused at intake";
    if (not_validated_ > 0) buffer_ += ", " + std::to_string(not_validated_) + " not validated";
    buffer_ += "\n";
    Flush();
    if (unreadable_) std::cerr << file_ << ": bytes that hold no readable record were passed over\n";
    if (output_failed_) std::cerr << "qm_validate: writing the records failed\n";
    if (unreadable_ || refused_ > 0 || not_validated_ > 0 || output_failed_) return kNotAllRead;
    return with_errors_ > 0 ? kSomeWithErrors : kClean;
  }

 private:
  static std::string Severities(std::int16_t severity1, std::int16_t severity2) {
    return std::to_string(severity1) + ":" + std::to_string(severity2);
  }
  void Line(const std::string& head, char kind, std::string_view tag, std::string_view severities,
            std::string_view text) {
    buffer_ += head;
    buffer_ += kind;
    buffer_ += '\t';
    buffer_ += OneLine(tag);
    buffer_ += '\t';
    buffer_ += severities;
    buffer_ += '\t';
    buffer_ += OneLine(text);
    buffer_ += '\n';
    if (buffer_.size() > (64u << 10)) Flush();
  }
  void Flush() {
    std::cout.write(buffer_.data(), static_cast<std::streamsize>(buffer_.size()));
    std::cout.flush();
    buffer_.clear();
  }

  std::string file_;
  std::string buffer_;
  std::size_t read_ = 0;
  std::size_t valid_ = 0;
  std::size_t with_errors_ = 0;
  std::size_t with_notes_ = 0;
  std::size_t changed_ = 0;
  std::size_t refused_ = 0;
  std::size_t not_validated_ = 0;
  bool unreadable_ = false;
  bool output_failed_ = false;
};

// The record in exchange format: a MARCXML record through a record object
// (in UTF-8), an exchange-format one as read. "" when a MARCXML record
// gives no record, `why` then saying why.
std::string Exchange(Utf8MarcRecordClass& probe, bool xml, std::string_view raw, std::string& why) {
  if (!xml) return std::string(raw);
  try {
    probe.XmlRecordIn(raw);
  } catch (const ComponentError& e) {
    why = e.what();
    return "";
  }
  std::string out = probe.FldCount() == 0 ? std::string() : probe.MarcRecordOut();
  if (out.empty()) why = probe.FldCount() == 0 ? probe.XmlRecordInErrorText() : probe.MarcRecordOutErrorText();
  return out;
}

// The record as the validation left it, when that differs from what the
// load of `record` alone makes of it (the load puts fields and subfields in
// order and decomposes its text, which marks a record modified though no
// rule changed it); nullopt when it does not.
std::optional<std::string> ChangedByValidation(OrvikClassUtf8& o, Utf8MarcRecordClass& loaded_only,
                                               const std::string& record, const std::string& set) {
  loaded_only.CharacterSetIn(set);
  loaded_only.CharacterSetOut(set);
  loaded_only.MarcRecordIn(record);
  std::string validated = o.MarcRecordOut();
  if (validated == loaded_only.MarcRecordOut()) return std::nullopt;
  return validated;
}

int ValidateFile(const Options& options, OrvikClassUtf8& o, quillmend::Context& context) {
  Utf8MarcFileClass file;
  if (int status; !quillmend::tools::OpenRecords(file, options.input, "qm_validate", status)) return status;
  std::ofstream out;
  if (!options.out.empty()) {
    out.open(options.out, std::ios::binary | std::ios::trunc);
    if (!out) {
      std::cerr << "qm_validate: cannot write " << options.out << "\n";
      return kNotAllRead;
    }
  }
  // Loads as the validator's record object does, with the switches and
  // the field and subfield orders it was given.
  Utf8MarcRecordClass loaded_only(context);
  loaded_only.FldOrderFolder(o.ConfigurationFilePath());
  loaded_only.SortingIndicatorFor653Field(o.SortingIndicatorFor653Field());
  loaded_only.MakeNoChange(o.MakeNoChange());
  loaded_only.TestFieldOrder(o.TestFieldOrder());
  loaded_only.TestSubfieldOrder(o.TestSubfieldOrder());
  loaded_only.RemoveDuplicateOclcNumbers(o.RemoveDuplicateOclcNumbers());
  loaded_only.RemoveOclcAlphabeticPrefix(o.RemoveOclcAlphabeticPrefix());
  Utf8MarcRecordClass probe;
  probe.CharacterSetIn("U");
  probe.CharacterSetOut("U");
  // A MARCXML record reaches intake with its text as the document holds
  // it, so that one that is not UTF-8 is refused there as such a record of
  // exchange format is.
  probe.DisableUtf8Decomposition(true);
  // What a catalogue holds is validated: only what the catalogue loader
  // refuses is refused, in its words.
  Utf8MarcRecordClass store_check;
  quillmend::tools::LoadLikeTheLoader(store_check);
  std::string store_check_set;
  Run run(options.input);
  const bool xml = file.FileIsMarcXml();
  std::string held_set;
  std::string_view raw;
  while (file.ReadNextRecordView(raw)) {
    run.AfterRead(file);
    run.Read();
    std::string why;
    const std::string record = Exchange(probe, xml, raw, why);
    // A record no rule changes is written as the file holds it (a MARCXML
    // one as the exchange format holds its fields).
    const std::string_view as_read = xml ? std::string_view(record) : raw;
    LoadNotes notes;
    if (xml) notes.Add(probe.MarcRecordInRepairText(), probe.MarcRecordInLosesData());
    if (const std::optional<std::string> refused =
            record.empty() ? std::nullopt : quillmend::tools::StoreRefusal(store_check, record, store_check_set)) {
      run.Refused(file, "refused at intake", *refused);
      continue;
    }
    // The set the store check loaded it in, the one its census gives.
    const std::string set = xml ? "U" : store_check_set;
    try {
      if (record.empty()) throw ComponentError(0, "qm_validate", why);
      if (set != held_set) {
        o.MarcRecordIn("");  // nothing held, so the set change translates nothing
        held_set.clear();
        o.CharacterSetIn(set);
        o.CharacterSetOut(set);
        held_set = set;
      }
      o.MarcRecordIn(record);
    } catch (const ComponentError& e) {
      // Left out of OUT: only the line says it was read.
      run.Refused(file, "refused at intake", e.Text());
      continue;
    }
    notes.Add(o.MarcRecordInRepairText(), o.MarcRecordInLosesData());
    std::optional<std::string> changed;
    try {
      if (o.ValidateMarcRecord()) changed = ChangedByValidation(o, loaded_only, record, set);
    } catch (const ComponentError& e) {
      run.Refused(file, "not validated", e.Text());
      if (out) out.write(as_read.data(), static_cast<std::streamsize>(as_read.size()));
      continue;
    }
    // A record written as read had nothing of its C lines written.
    run.Validated(file, o, notes, changed.has_value(), changed.has_value() || !out);
    if (out) {
      const std::string_view written = changed ? std::string_view(*changed) : as_read;
      out.write(written.data(), static_cast<std::streamsize>(written.size()));
    }
  }
  if (!options.out.empty()) {
    out.flush();
    if (!out) run.OutputFailed();
  }
  return run.Finish(file);
}

}  // namespace

int main(int argc, char** argv) {
  std::ios::sync_with_stdio(false);
  Options options;
  if (const int status = ReadArguments(argc, argv, options); status != kClean) {
    return status < 0 ? kClean : status;
  }
  PrivateSite site;
  if (const std::string trouble = site.Make(options); !trouble.empty()) {
    std::cerr << "qm_validate: " << trouble << "\n";
    return kNotAllRead;
  }
  quillmend::Context context;
  context.settings_folder = site.Settings();
  try {
    OrvikClassUtf8 o(context);
    try {
      SetUp(o, options, site);
    } catch (const ComponentError& e) {
      return Usage(options.ini + ": " + e.Text());
    }
    return ValidateFile(options, o, context);
  } catch (const std::exception& e) {
    std::cerr << "qm_validate: " << e.what() << "\n";
    return kNotAllRead;
  }
}
