/*
 * Turns command-line arguments into a correction request and writes it as a new file. The table in
 * Setters drives both the parsing and the key list in the help: SetKey looks an option up there by
 * section and key, and the short options such as --old end in SetKey calls too.
 * ParseRequestCommand starts from DefaultRequest, applies the options from left to right and fills
 * a RequestCommand. WriteRequestFile takes that command once parsing has succeeded. It writes the
 * text under a staged name, reads it back, checks it and only then renames it, so a refused
 * request never gets the name asked for.
 */
#include "write_request/write_request.h"

#include <algorithm>
#include <filesystem>

#include <sys/stat.h>

#include "application/password_scramble.h"
#include "application/request_values.h"
#include "common/ascii.h"
#include "common/context.h"
#include "marc/utf8_marc_record.h"
#include "platform/file_ops.h"
#include "platform/profile_file.h"

namespace quillmend::tools {
namespace {

using application::CorrectionRequest;
using application::MultipleEntry;

// An option and the member of the request it sets.
struct Setter {
  // Section, key, kind of value and help text. The kind decides which conversion SetKey runs
  // before it stores anything.
  RequestOption option;
  // At most one of `text` and `flag` is set. When both are null, SetKey picks the target by the
  // key's name.
  std::string CorrectionRequest::*text = nullptr;
  bool CorrectionRequest::*flag = nullptr;
};

// The value is stored just as it was typed, with no conversion or check.
Setter Text(const char* section, const char* key, std::string CorrectionRequest::*member, const char* help) {
  return {{section, key, RequestValue::kText, help}, member, nullptr};
}
// The kind kHeading makes SetKey turn "$" into subfield delimiters before the value reaches the
// member.
Setter Heading(const char* section, const char* key, std::string CorrectionRequest::*member, const char* help) {
  return {{section, key, RequestValue::kHeading, help}, member, nullptr};
}
// The kind kIndicators makes SetKey refuse a value that is not exactly two bytes long.
Setter Indicators(const char* section, const char* key, std::string CorrectionRequest::*member, const char* help) {
  return {{section, key, RequestValue::kIndicators, help}, member, nullptr};
}
// Flags all live in [Booleans], so the section is fixed here and only the key is given.
Setter Flag(const char* key, bool CorrectionRequest::*member, const char* help) {
  return {{"Booleans", key, RequestValue::kBoolean, help}, nullptr, member};
}

// The table is built at the first call and shared from then on. Its order is the order of the key
// list in the help.
const std::vector<Setter>& Setters() {
  using R = CorrectionRequest;
  // An entry without a member needs a branch of its own in SetKey, because the last `else` there
  // takes whatever is left as a FieldN. Keys ending in a capital N under "Multiple" are patterns:
  // --Multiple.Tag2 is looked up as TagN.
  static const std::vector<Setter> setters = {
      {{"General", "Type", RequestValue::kText, "the queue type the request belongs in (NONE: any)"}},
      Text("General", "Initials", &R::Initials, "the operator's initials"),
      {{"General", "ActionType", RequestValue::kNumber,
        "0 change the heading, 1 remove it, 2 delete the field, 3 change a subdivision"}},
      Text("General", "EmailAddress", &R::EmailAddress, "the address the notice goes to"),
      Text("General", "SupplementaryEmailAddresses", &R::SupplementaryEmailAddresses,
           "further addresses, separated by //"),
      Text("General", "OperatorMessage", &R::OperatorMessage, "a message carried with the request"),
      {{"General", "OwningLibraryLimitation", RequestValue::kText,
        "owning-library numbers separated by blanks: only their records"}},
      Text("Codes", "AuthorityDescCatCode", &R::AuthorityDescCatCode, "descriptive cataloguing rules code (c)"),
      Text("Codes", "AuthoritySeriesCode", &R::AuthoritySeriesCode, "series code (n)"),
      Text("Codes", "OldAuthoritySubjectSystemCode", &R::OldAuthoritySubjectSystemCode,
           "subject system of the old heading (a; codes below)"),
      Text("Codes", "NewAuthoritySubjectSystemCode", &R::NewAuthoritySubjectSystemCode,
           "subject system of the new heading, given with ChangeSubjCode (none: the old one's)"),
      Text("Codes", "CharacterSet", &R::CharacterSet, "the catalogue's character set: U (UTF-8) or M (MARC-8)"),
      Flag("ChangeOnly651s", &R::ChangeOnly651s, "change geographic subject fields only"),
      Flag("ChangeOnlyIfNotWholeGeogSub", &R::ChangeOnlyIfNotWholeGeogSub,
           "change only where the geographic subdivision is not whole"),
      Flag("ChangeOnlyWholeGeographicSubdivision", &R::ChangeOnlyWholeGeographicSubdivision,
           "change only whole geographic subdivisions"),
      Flag("ChangeSubjCode", &R::ChangeSubjCode, "give the new heading NewAuthoritySubjectSystemCode"),
      Flag("GeographicSubdivisionCanFollow", &R::GeographicSubdivisionCanFollow,
           "a geographic subdivision may follow the heading"),
      Flag("RomanizationChange", &R::RomanizationChange, "the change is one of romanization"),
      Flag("CorrectionComesFromSplitHeadingsForm", &R::CorrectionComesFromSplitHeadingsForm,
           "carried with the request"),
      Flag("SubjectsOnly", &R::SubjectsOnly, "change subject fields only"),
      Flag("NonSubjectsOnly", &R::NonSubjectsOnly, "change fields other than subjects only"),
      Flag("OverlookSubfieldVXDifferences", &R::OverlookSubfieldVXDifferences, "$v and $x match each other"),
      Flag("PreserveVXCodingDuringChange", &R::PreserveVXCodingDuringChange,
           "keep a field's own $v or $x (with OverlookSubfieldVXDifferences)"),
      Flag("RemoveSingleSfdZ", &R::RemoveSingleSfdZ, "remove a single $z, keep a double one"),
      Flag("EmailNotification", &R::EmailNotification, "mail a notice when the request is done"),
      Flag("MoveTerminalNOrPToV", &R::MoveTerminalNOrPToV, "move a final $n or $p into $v"),
      Flag("TreatFormGenreAsTopical", &R::TreatFormGenreAsTopical, "take 655 genre headings as topical ones"),
      Flag("VernacularData", &R::VernacularData, "work the 880 partners too"),
      Flag("CreateAddedEntryForDroppedMainEntry", &R::CreateAddedEntryForDroppedMainEntry,
           "add an added entry for a series main entry the change drops"),
      Text("Old", "Tag", &R::OldTag, "tag of the old heading (authority form: 100, 150, ...)"),
      Indicators("Old", "Indicators", &R::OldIndicators, "indicators of the old heading"),
      Heading("Old", "Field", &R::OldField, "the old heading ($a...; for a subdivision alone $v, $x, $y or $z)"),
      Heading("Old", "GeographicSubdivision", &R::OldGeographicSubdivision, "the old geographic subdivision ($z...)"),
      Heading("Old", "Caption", &R::OldCaption, "caption pattern of the old heading"),
      Text("New", "Tag", &R::NewTag, "tag of the new heading"),
      Indicators("New", "Indicators", &R::NewIndicators, "indicators of the new heading"),
      Heading("New", "Field", &R::NewField, "the new heading"),
      Heading("New", "Caption", &R::NewCaption, "caption pattern of the new heading"),
      Heading("New", "HeadingControlNumber", &R::HeadingControlNumber, "the new heading's control number"),
      Heading("New", "GeographicSubdivision", &R::NewGeographicSubdivision, "the new geographic subdivision"),
      Heading("New", "GeographicSubdivisionsComeAfter", &R::GeographicSubdivisionsComeAfter,
              "the subdivisions a geographic subdivision comes after"),
      Text("SupplementaryValidation", "File", &R::SupplementaryValidationFile,
           "a rule file of the rules folder for this request's validation"),
      Text("RecordsToCorrect", "File", &R::RecordsToCorrectFile,
           "a file of records or record numbers to correct, inside a queue folder"),
      Text("RecordsToCorrect", "Handling", &R::RecordsToCorrectHandling, "how the file is used (N)"),
      Text("RecordsToCorrect", "Type", &R::RecordsToCorrectType, "what the file holds (B)"),
      {{"Multiple", "TagN", RequestValue::kText, "tag of further heading N (action 0; N = 1, 2, ...)"}},
      {{"Multiple", "IndicatorsN", RequestValue::kIndicators, "indicators of further heading N"}},
      {{"Multiple", "FieldN", RequestValue::kHeading, "further heading N"}},
  };
  // Handing out a reference is sound because the static vector lives until the program ends.
  return setters;
}

// Returns whether the word was recognized, not its value, which goes to `out`. Case and
// surrounding blanks don't matter, so " yes " gives true. An unknown word leaves `out` as it was.
bool BooleanValue(std::string_view value, bool& out) {
  std::string upper;
  for (const char c : common::Trim(value)) upper += static_cast<char>(common::AsciiUpper(static_cast<unsigned char>(c)));
  // The assignment is also the return value: `out = true` yields true, meaning recognized.
  for (const char* yes : {"TRUE", "YES", "Y", "T", "1", "-1"})
    if (upper == yes) return out = true;
  // Here `out` becomes false while the function still has to report success, hence the negation.
  for (const char* no : {"FALSE", "NO", "N", "F", "0"})
    if (upper == no) return !(out = false);
  return false;
}

// Takes exactly two bytes and passes them through the stored form and back, with "B" standing for
// a blank. `out` is untouched when the length is wrong.
bool IndicatorPair(std::string_view value, std::string& out) {
  if (value.size() != 2) return false;
  out = application::IndicatorsFromStored(application::IndicatorsToStored(value, "B"));
  return true;
}

// `n` counts from 1 and must not be 0; SplitNumbered sees to that by refusing a leading zero.
// Headings may come in any order: naming number 3 first creates entries 1 and 2 empty, and
// ParseRequestCommand refuses them if they are still incomplete at the end. The reference holds
// only until the next call, as a resize may move the entries.
MultipleEntry& Entry(CorrectionRequest& r, std::size_t n) {
  if (r.MultipleEntries.size() < n) r.MultipleEntries.resize(n);
  return r.MultipleEntries[n - 1];
}

// [Multiple] KeyN: the key without its number, and the number.
bool SplitNumbered(std::string_view key, std::string& stem, std::size_t& n) {
  // Walks back over the trailing digits, so `digits` ends up as the index of the first one. For
  // "Tag12" it is 3.
  std::size_t digits = key.size();
  while (digits > 0 && common::IsAsciiDigit(static_cast<unsigned char>(key[digits - 1]))) --digits;
  // Refuses a key without a number, one with more than four digits, and a number starting with 0,
  // so Tag0 and Tag01 both fail. With at most 9999 left, std::stoi below cannot overflow, and one
  // number has only one spelling.
  if (digits == key.size() || key.size() - digits > 4 || key[digits] == '0') return false;
  // "Tag12" becomes the stem "TagN" with n = 12, which is how the table spells the key.
  stem = std::string(key.substr(0, digits)) + "N";
  n = static_cast<std::size_t>(std::stoi(std::string(key.substr(digits))));
  return true;
}

// Sets [section] key from `value`.
bool SetKey(RequestCommand& c, std::string_view section, std::string_view key, const std::string& value,
            std::string& error) {
  // Outside [Multiple] the stem is the key itself. Matching is exact, including upper and lower
  // case.
  std::string stem(key);
  std::size_t n = 0;
  // An unnumbered key such as a literal "TagN" gets an empty stem. No table entry has an empty
  // key, so it ends as an unknown option.
  if (section == "Multiple" && !SplitNumbered(key, stem, n)) stem.clear();
  for (const Setter& s : Setters()) {
    if (s.option.section != section || s.option.key != stem) continue;
    // Errors quote the key as typed, such as --Multiple.Tag2, rather than the pattern it matched.
    const std::string name = "--" + std::string(section) + "." + std::string(key);
    CorrectionRequest& r = c.request;
    // Plain text passes through unchanged; the heading and indicator conversions below overwrite
    // this copy. Error messages use `value`, so the operator sees the original input.
    std::string text = value;
    if (s.option.value == RequestValue::kHeading && !HeadingFromDollars(value, text)) {
      error = name + ": a \"$\" needs a subfield code after it (write \"$$\" for a \"$\"): " + value;
      return false;
    }
    if (s.option.value == RequestValue::kIndicators && !IndicatorPair(value, text)) {
      error = name + " takes two indicators (a blank written B): " + value;
      return false;
    }
    // The member pointers are tried before the key names. That keeps [RecordsToCorrect] Type,
    // which has a text member, out of the "Type" branch meant for [General].
    if (s.flag) {
      if (!BooleanValue(value, r.*s.flag)) {
        error = name + " takes TRUE or FALSE: " + value;
        return false;
      }
    } else if (s.text) {
      r.*s.text = text;
    } else if (stem == "Type") {
      if (value.empty()) {
        error = name + " needs a type";
        return false;
      }
      // The type is kept in the command and not in the request; WriteRequestFile puts it into the
      // finished text.
      c.type = value;
    } else if (stem == "ActionType") {
      std::string_view digits = common::Trim(value);
      // Only one to four digits pass, so no sign is accepted and the largest value, 9999, fits
      // both std::stoi and the 16-bit member.
      if (digits.empty() || digits.size() > 4 ||
          !std::all_of(digits.begin(), digits.end(), [](char d) { return common::IsAsciiDigit(d); })) {
        error = name + " takes a number: " + value;
        return false;
      }
      r.ActionType = static_cast<std::int16_t>(std::stoi(std::string(digits)));
    } else if (stem == "OwningLibraryLimitation") {
      const std::string_view v = common::Trim(value);
      r.OwningLibraryLimited = !v.empty();
      // A blank is put at both ends so that the first and last numbers are enclosed like those
      // between them: "12 34" is kept as " 12 34 ". An empty or blank value switches the
      // limitation off again.
      r.OwningLibraryLimitation = v.empty() ? "" : " " + std::string(v) + " ";
    } else if (stem == "TagN") {
      Entry(r, n).Tag = text;
    } else if (stem == "IndicatorsN") {
      Entry(r, n).Indicators = text;
    } else {
      Entry(r, n).Field = text;
    }
    // The first matching entry ends the search. Giving an option twice is no error; the later
    // value replaces the earlier one.
    return true;
  }
  error = "unknown option: --" + std::string(section) + "." + std::string(key);
  return false;
}

// 'TAG IND FIELD' of --old and --new.
bool SetHeading(RequestCommand& c, const char* which, const std::string& value, std::string& error) {
  // The layout is fixed: tag at 0 to 2, indicators at 4 and 5, field from 7, with blanks at 3 and
  // 6. The least length of 8 leaves at least one character for the field and keeps the indexing
  // and substr calls in range.
  if (value.size() < 8 || value[3] != ' ' || value[6] != ' ') {
    error = std::string("--") + which + " takes 'TAG IND FIELD', as in '150 BB $aRailroads': " + value;
    return false;
  }
  const char* section = std::string_view(which) == "old" ? "Old" : "New";
  // '150 BB $aRailroads' splits into "150", "BB" and "$aRailroads". The chain stops at the first
  // part refused, and `error` then names the long option, such as --Old.Field.
  return SetKey(c, section, "Tag", value.substr(0, 3), error) &&
         SetKey(c, section, "Indicators", value.substr(4, 2), error) &&
         SetKey(c, section, "Field", value.substr(7), error);
}

// Each short option is carried out through SetKey, so its value meets the same checks as the long
// form. Mixing the two forms is fine; whichever comes later on the command line wins.
bool SetShort(RequestCommand& c, const std::string& name, const std::string& value, std::string& error) {
  if (name == "--old") return SetHeading(c, "old", value, error);
  if (name == "--new") return SetHeading(c, "new", value, error);
  if (name == "--action") {
    // The position in this array is the ActionType number: "delete" is at index 2 and is stored as
    // 2. Reordering the words would change what gets written.
    const char* actions[] = {"change", "remove", "delete", "subdivision"};
    for (int i = 0; i < 4; ++i)
      if (value == actions[i]) return SetKey(c, "General", "ActionType", std::to_string(i), error);
    error = "--action takes change, remove, delete or subdivision: " + value;
    return false;
  }
  if (name == "--type") return SetKey(c, "General", "Type", value, error);
  if (name == "--character-set") return SetKey(c, "Codes", "CharacterSet", value, error);
  if (name == "--records") return SetKey(c, "RecordsToCorrect", "File", value, error);
  if (name == "--email") {
    // Naming an address also asks for the notice. A later --Booleans.EmailNotification FALSE still
    // turns it off, since options apply in order.
    c.request.EmailNotification = true;
    return SetKey(c, "General", "EmailAddress", value, error);
  }
  if (name == "--message") return SetKey(c, "General", "OperatorMessage", value, error);
  if (name == "--initials") return SetKey(c, "General", "Initials", value, error);
  error = "unknown option: " + name;
  return false;
}

}  // namespace

// Gives callers the option descriptions without the member pointers, which stay private to this
// namespace. The copy is made once, in table order.
const std::vector<RequestOption>& RequestOptions() {
  static const std::vector<RequestOption> options = [] {
    std::vector<RequestOption> out;
    for (const Setter& s : Setters()) out.push_back(s.option);
    return out;
  }();
  return options;
}

// These values hold wherever no option replaces them. The help states some defaults in its own
// words, so a change here may need one there.
CorrectionRequest DefaultRequest() {
  CorrectionRequest r;
  r.AuthorityDescCatCode = "c";
  r.AuthoritySeriesCode = "n";
  r.OldAuthoritySubjectSystemCode = "a";
  r.CharacterSet = "U";
  r.RecordsToCorrectHandling = "N";
  r.RecordsToCorrectType = "B";
  return r;
}

// Turns typed "$" codes into the 0x1F subfield delimiter of MARC: "$aCost $$5" becomes 0x1F, then
// "aCost $5". Returns false for a "$" at the very end, with `field` partly filled. `text` must not
// view `field`, which is cleared first.
bool HeadingFromDollars(std::string_view text, std::string& field) {
  field.clear();
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '$') {
      field += text[i];
    } else if (i + 1 < text.size() && text[i + 1] == '$') {
      field += '$';
      // Skips the second "$" of the pair, so that "$$$a" reads as a literal "$" followed by the
      // delimiter for "a".
      ++i;
    } else if (i + 1 < text.size()) {
      // Only the "$" is replaced; the code letter after it is copied by the next turn of the loop.
      field += '\x1F';
    } else {
      return false;
    }
  }
  return true;
}

// Only `request` is reset here, so pass a fresh command: a path left from an earlier call would
// count as a second file.
bool ParseRequestCommand(const std::vector<std::string>& args, RequestCommand& c, std::string& error) {
  c.request = DefaultRequest();
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "--help" || arg == "-h") {
      c.help = true;
      // Parsing goes on after --help, so a faulty argument elsewhere still makes the call fail.
      continue;
    }
    if (!arg.starts_with("--")) {
      if (!c.path.empty()) {
        error = "one request file at a time: " + arg;
        return false;
      }
      c.path = arg;
      continue;
    }
    if (i + 1 >= args.size()) {
      error = arg + " needs a value";
      return false;
    }
    // The next argument is taken as the value whatever it looks like: "--message --help" sets the
    // message to "--help". The increment keeps the loop from reading it again as an option.
    const std::string& value = args[++i];
    if (arg == "--scramble") {
      c.scramble = true;
      c.secret = value;
      continue;
    }
    // A dot marks the long form. In "--Old.Tag" it is at 5, giving "Old" and "Tag". The argument
    // starts with "--", so the dot is at 2 or later and `dot - 2` cannot wrap around.
    const std::size_t dot = arg.find('.');
    const bool ok = dot == std::string::npos ? SetShort(c, arg, value, error)
                                             : SetKey(c, std::string_view(arg).substr(2, dot - 2),
                                                      std::string_view(arg).substr(dot + 1), value, error);
    if (!ok) return false;
  }
  if (!c.help && !c.scramble && c.path.empty()) {
    error = "no request file named";
    return false;
  }
  // This has to wait until all the options are in, since the three parts of a heading may come in
  // any order. It also catches gaps: with only heading 2 given, the error names further heading 1.
  for (std::size_t n = 0; n < c.request.MultipleEntries.size(); ++n) {
    const MultipleEntry& e = c.request.MultipleEntries[n];
    if (e.Tag.empty() || e.Indicators.empty() || e.Field.empty()) {
      error = "further heading " + std::to_string(n + 1) + " needs its tag, indicators and field";
      return false;
    }
  }
  return true;
}

// Returns an empty string on success and otherwise the reason for the refusal.
std::string WriteRequestFile(RequestCommand& c) {
  struct stat st{};
  // lstat does not follow links, so even a symbolic link that points nowhere counts as existing.
  // This is an early answer only; the name could still be taken before the rename below.
  if (::lstat(c.path.c_str(), &st) == 0) return c.path + " exists; it is not replaced";
  marc::Utf8MarcRecordClass record;
  application::PasswordScrambler scrambler;
  std::string text;
  if (std::string refused = application::CorrectionRequestText(record, scrambler, c.request, text); !refused.empty())
    return refused;
  // The writer keeps every request's type NONE; the file appears with the
  // one asked for.
  platform::ProfileEdit typed = platform::SetProfileValue(text, "General", "Type", c.type);
  if (!typed.ok) return "The request could not be written: " + typed.message;
  // Staged under a name no scan takes, read back as intake reads it and
  // checked as intake checks it, so that what the run would refuse is
  // refused here, and only then given its name.
  const std::filesystem::path target = std::filesystem::absolute(c.path);
  // For /q/a.txt the staged name is /q/.a.txt.writing. Staying in the same directory keeps the
  // rename within one file system. The path was made absolute first, because a bare file name has
  // an empty parent path.
  const std::string staged = (target.parent_path() / ("." + target.filename().string() + ".writing")).string();
  // Mode 0600 lets only the owner read and write the file.
  const platform::ProfileResult written = platform::CreateProfileFile(staged, typed.text, 0600);
  if (!written.ok) return "The request could not be written: " + written.message;
  Context ctx;
  application::CorrectionRequest read;
  std::vector<application::OverlongKey> overlong;
  // The staged file exists from here on, so failures are collected in `refusal` instead of
  // returning at once, which would leave that file behind.
  std::string refusal;
  // The order of the conditions is the order of the work: read back, check, rename. The rename
  // sits in the last condition and so runs only if the first two found nothing wrong.
  if (!application::ReadCorrectionRequest(ctx, staged, record, read, &overlong)) {
    refusal = "The request names no character set";
  } else if (const auto fault = application::CheckCorrectionRequest(ctx, read, overlong)) {
    refusal = application::RefusalText(*fault);
  } else if (const platform::FileOpResult named = platform::RenameNoReplace(staged, target.string()); !named.ok) {
    refusal = "The request could not be written: " + named.message;
  }
  // After a successful rename the staged name is gone and `refusal` is empty, so there is nothing
  // to remove.
  if (!refusal.empty()) platform::RemoveFile(staged);
  return refusal;
}

std::string RequestHelp() {
  // The short options are listed by hand and must be kept in step with SetShort; the --Section.Key
  // list further down is built from the table.
  std::string h =
      "usage: qm_write_request [OPTION VALUE]... FILE\n"
      "       qm_write_request --scramble TEXT|-\n"
      "Writes the correction request FILE (a new file, closed, ready for a queue)\n"
      "through the program's own request writer. Headings are in the authority\n"
      "form the file holds, each subfield code after a \"$\" (\"$$\" for a \"$\").\n"
      "A request whose old heading begins with $v, $x, $y or $z changes that\n"
      "subdivision alone, wherever it stands.\n\n"
      "  --old 'TAG IND FIELD'   the old heading: [Old] Tag, Indicators, Field\n"
      "                          (--old '150 BB $aRailroads'; a blank indicator B)\n"
      "  --new 'TAG IND FIELD'   the new heading: [New] Tag, Indicators, Field\n"
      "  --action change|remove|delete|subdivision\n"
      "                          [General] ActionType 0, 1, 2 or 3 (default change)\n"
      "  --type TYPE             [General] Type (default NONE)\n"
      "  --character-set U|M     [Codes] CharacterSet (default U)\n"
      "  --records FILE          [RecordsToCorrect] File\n"
      "  --email ADDRESS         [General] EmailAddress, and EmailNotification TRUE\n"
      "  --message TEXT          [General] OperatorMessage\n"
      "  --initials TEXT         [General] Initials\n"
      "  --scramble TEXT|-       print the scrambled form of a password for\n"
      "                          Quillmend.INI (- reads it from standard input)\n"
      "  --help                  print this\n\n"
      "Every key of the file, --Section.Key VALUE:\n";
  for (const RequestOption& o : RequestOptions()) {
    std::string line = "  " + o.Name();
    // Help texts start at column 44: a line of 11 characters gets 33 blanks. A longer name gets a
    // single blank, which also keeps the subtraction from wrapping around.
    line += line.size() < 44 ? std::string(44 - line.size(), ' ') : " ";
    h += line + o.help + "\n";
  }
  // The accented letters are written as UTF-8 bytes. A hex escape runs on over any hex digits
  // after it, so these work only because the letters that follow, "p" and "r", are not hex digits.
  h += "Subject system codes, and the subject fields they name in every mode (their second\n"
       "indicator; a 655 under 7 with the code's own source in $2 belongs to it too):\n"
       "  a  Library of Congress Subject Headings (0)\n"
       "  b  LC subject headings for children's literature (1)\n"
       "  c  Medical Subject Headings (2)\n"
       "  d  National Agricultural Library subject authority file (3)\n"
       "  k  Canadian Subject Headings (5)\n"
       "  v  R\xC3\xA9pertoire de vedettes-mati\xC3\xA8re (6)\n"
       "  n  not applicable: taken as a (0)\n"
       "  r  Art and Architecture Thesaurus (7 with $2aat)\n"
       "  s  Sears List of Subject Headings (7 with $2sears)\n"
       "  zSOURCE, z/SOURCE  the source code SOURCE (7 with $2SOURCE): zlcgft, z/fast, zlocal\n"
       "  *  any subject system (the only code that takes second indicator 4)\n"
       "Any other code is refused.\n";
  h += "[Booleans] SubdivisionsCanFloat is always FALSE; [General] Style and\n"
       "[Signature] Closed are written by the writer.\n"
       "Exit status: 0 written, 1 refused (the reason on standard error), 2 usage error.\n";
  return h;
}

}  // namespace quillmend::tools
