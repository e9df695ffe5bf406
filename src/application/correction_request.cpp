/*
 * Carries a correction request between its struct and the profile-format text of a request file.
 * Reading goes key by key through RequestFileReader, which cuts each text to its size before
 * headings and indicators are turned into MARC form. Writing first checks and normalises the
 * request, gathers the keys in RequestFileWriter, and creates the file only when the whole text is
 * ready. HeadingForFile and HeadingFromFile are the two halves of one escape scheme and must
 * change together, as must the section and key names used by the reader and the writer.
 */
#include "application/correction_request.h"

#include <algorithm>
#include <string>

#include "application/password_scramble.h"
#include "application/settings.h"
#include "charset/utf8_char_class.h"
#include "common/ascii.h"
#include "common/ini.h"
#include "platform/profile_file.h"

namespace quillmend::application {
namespace {

// The MARC subfield delimiter, which stands before each subfield code in a heading held in memory.
constexpr char kDelimiter = '\x1F';
constexpr std::string_view kEscape = "\\&H";

// A request file's keys, read the way the file format has them.
// Each text is read one character past what is kept of it, so that a text
// the read size cuts is known (and listed when the caller asks).
class RequestFileReader {
 public:
  RequestFileReader(Context& ctx, std::string_view path, const marc::Utf8MarcRecordClass& record,
                    std::vector<OverlongKey>* overlong)
      : ctx_(ctx), path_(path), record_(record), overlong_(overlong) {}

  // For keys without a default. A size of 10 is raised to 14 and keeps 13 characters, while the
  // overload with a default keeps 9 for the same size; from 14 up both keep size - 1.
  std::string Text(std::string_view section, std::string_view key, int size) {
    // Values of up to 13 bytes always come back whole from this read.
    const int effective = std::max(size, 14);
    return Kept(section, key, effective - 1, common::ReadIniValueNoDefault(ctx_, path_, section, key, effective + 1));
  }
  std::string Text(std::string_view section, std::string_view key, std::string_view default_value, int size) {
    return Kept(section, key, std::max(size - 1, 0),
                common::ReadIniValue(ctx_, path_, section, key, default_value, size + 1));
  }
  // A missing key reads as "FALSE"; which other spellings count as true is left to the record's
  // IsTrue.
  bool Boolean(std::string_view key) { return record_.IsTrue(Text("Booleans", key, "FALSE", 10)); }
  // The size limits the escaped form in the file, not the decoded heading: a literal "|" takes
  // five characters of it as "\&H7C".
  std::string Heading(std::string_view section, std::string_view key, int size) {
    return HeadingFromFile(Text(section, key, size));
  }
  std::string Indicators(std::string_view section, std::string_view key, int size) {
    return IndicatorsFromStored(Text(section, key, size));
  }

 private:
  std::string Kept(std::string_view section, std::string_view key, int kept, std::string text) {
    // A text of exactly `kept` characters is whole and is not listed; the extra character asked
    // for by the read is what tells the two cases apart.
    if (text.size() > static_cast<std::size_t>(kept)) {
      text.resize(static_cast<std::size_t>(kept));
      if (overlong_) overlong_->push_back({"[" + std::string(section) + "] " + std::string(key), kept});
    }
    return text;
  }

  Context& ctx_;
  std::string path_;
  const marc::Utf8MarcRecordClass& record_;
  std::vector<OverlongKey>* overlong_;
};

// The keys of a request file as they are set, gathered in memory so that
// the file can appear whole.
class RequestFileWriter {
 public:
  void Set(std::string_view section, std::string_view key, std::string_view value) {
    // After the first failure all later keys are skipped, so the first message survives and the
    // caller need only look at Failure() once, after the last Set.
    if (!failure_.empty()) return;
    platform::ProfileEdit edit = platform::SetProfileValue(text_, section, key, value);
    if (!edit.ok) {
      failure_ = edit.message;
      return;
    }
    // Replaced only after a successful edit, so a refused key leaves the text as it was before
    // that key.
    text_ = std::move(edit.text);
  }
  void Boolean(std::string_view key, bool value) { Set("Booleans", key, value ? "TRUE" : "FALSE"); }
  const std::string& Text() const { return text_; }
  const std::string& Failure() const { return failure_; }

 private:
  std::string text_;
  std::string failure_;
};

// True when `field` holds the delimiter followed by `code`.
bool HoldsSubfield(std::string_view field, char code) {
  // The pair has no terminating null, so its length is given explicitly in the search.
  const char pair[2] = {kDelimiter, code};
  return field.find(std::string_view(pair, 2)) != std::string_view::npos;
}

}  // namespace

std::string IndicatorsToStored(std::string_view indicators, std::string_view replacement) {
  std::string out;
  for (const char c : indicators) {
    // The three ways of showing a blank become one, so "1#" and "1_" are both stored as "1B" and
    // both come back as "1 ".
    if (c == '#' || c == ' ' || c == '_') {
      out += replacement;
    } else {
      out += c;
    }
  }
  return out;
}

std::string IndicatorsFromStored(std::string_view stored) {
  std::string out(stored);
  for (char& c : out)
    if (c == 'B') c = ' ';
  return out;
}

// Decoded characters go straight to the output and are not scanned again. "|aC\&H7CD" becomes the
// delimiter, "aC", a literal "|" and "D"; unescaping the whole text first and then replacing bars
// would turn that literal bar into a delimiter.
std::string HeadingFromFile(std::string_view hex_form) {
  std::string out;
  out.reserve(hex_form.size());
  const std::size_t n = hex_form.size();
  for (std::size_t i = 0; i < n;) {
    if (hex_form.substr(i, kEscape.size()) == kEscape) {
      // What follows an escape is its two digits (fewer at the end of the
      // text), whatever they are; nothing is read twice.
      const std::size_t from = i + kEscape.size();
      // At the end of the text one digit or none may be left, and the minimum keeps the step from
      // passing the end.
      const std::size_t digits = std::min<std::size_t>(2, n - from);
      out += charset::Utf8CharClass::Hex2Char(hex_form.substr(from, digits));
      i = from + digits;
    } else if (hex_form[i] == '|') {
      // A bare bar is always a delimiter here, since the writer escapes a literal one.
      out += kDelimiter;
      ++i;
    } else {
      out += hex_form[i++];
    }
  }
  return out;
}

std::string HeadingForFile(const marc::Utf8MarcRecordClass& record, std::string_view field) {
  // "|" and "\" are escaped where a character begins; the text between goes
  // through the record's hex form, cut only between characters so that it
  // reads each character as it would in the whole text.
  const bool utf8 = record.Utf8Mode();
  std::string out;
  // Start of the stretch not yet written out. For a heading "A|B", "A" goes through the hex form,
  // "\&H7C" is added, and the run restarts at "B".
  std::size_t run = 0;
  const std::size_t n = field.size();
  for (std::size_t i = 0; i < n;) {
    const auto b = static_cast<unsigned char>(field[i]);
    if (b == '|' || b == '\\') {
      // The stretch before the bar or backslash must go out first to keep the order. The escape
      // itself is added directly and does not pass through the hex form.
      out += record.Marc2HexDisplay(field.substr(run, i - run));
      out += b == '|' ? "\\&H7C" : "\\&H5C";
      run = ++i;
      continue;
    }
    std::size_t len = 1;
    // The lead byte gives the length of a UTF-8 character: 0xE2 steps over three bytes. Any other
    // byte, and every byte outside UTF-8 mode, counts as one.
    if (utf8) len = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
    i += std::min(len, n - i);
  }
  // Writes the last stretch, which is empty when the heading ends in an escaped character.
  out += record.Marc2HexDisplay(field.substr(run));
  return out;
}

std::string ShortenOldField(std::string_view old_tag, std::string_view old_field) {
  std::string field(old_field);
  const char subfield_a[2] = {kDelimiter, 'a'};
  const std::size_t a = field.find(std::string_view(subfield_a, 2));
  // Everything before the first $a goes, other subfields included; without a $a the field keeps
  // its start.
  if (a != std::string::npos && a > 0) field.erase(0, a);
  // $e is a relator term except in meeting names (X11), where it names a
  // subordinate unit and belongs to the heading.
  const bool meeting = old_tag.size() >= 3 && old_tag.substr(1, 2) == "11";
  // Subfields are taken off the end until one must stay. With tag 100, $a $d $e $0 loses $0 and
  // then $e, and stops at $d; with tag 111 it loses only $0. A $w or $0 standing before a kept
  // subfield therefore stays.
  for (;;) {
    const std::size_t last = field.rfind(kDelimiter);
    // Also stops at a delimiter with no code after it, which is left in place.
    if (last == std::string::npos || last + 1 >= field.size()) break;
    const char code = field[last + 1];
    if (!common::IsAsciiDigit(static_cast<unsigned char>(code)) && code != 'w' && (code != 'e' || meeting)) break;
    field.erase(last);
  }
  return field;
}

bool ReadCorrectionRequest(Context& ctx, std::string_view path, const marc::Utf8MarcRecordClass& record,
                           CorrectionRequest& r, std::vector<OverlongKey>* overlong) {
  // The list describes this read alone, even when the caller uses the same vector again.
  if (overlong) overlong->clear();
  RequestFileReader in(ctx, path, record, overlong);
  // Must be read before the end of the function, where it decides whether the multiple entries are
  // taken.
  r.ActionType = SettingNumber16(in.Text("General", "ActionType", "0", 15));
  r.Initials = in.Text("General", "Initials", 100);
  r.EmailAddress = in.Text("General", "EmailAddress", 260);
  r.SupplementaryEmailAddresses = in.Text("General", "SupplementaryEmailAddresses", 3000);
  r.OperatorMessage = in.Text("General", "OperatorMessage", 2000);
  r.OwningLibraryLimitation = in.Text("General", "OwningLibraryLimitation", 250);
  // Set before the blanks are added below, because the padded text would never be empty.
  r.OwningLibraryLimited = !r.OwningLibraryLimitation.empty();
  if (r.OwningLibraryLimited) r.OwningLibraryLimitation = " " + r.OwningLibraryLimitation + " ";

  r.AuthorityDescCatCode = in.Text("Codes", "AuthorityDescCatCode", "c", 10);
  // The default "n" is not among the codes that CorrectionRequestText treats as a series, so a
  // file without this key does not count as one.
  r.AuthoritySeriesCode = in.Text("Codes", "AuthoritySeriesCode", "n", 10);
  r.OldAuthoritySubjectSystemCode = in.Text("Codes", "OldAuthoritySubjectSystemCode", "a", 10);
  r.NewAuthoritySubjectSystemCode = in.Text("Codes", "NewAuthoritySubjectSystemCode", 10);
  r.CharacterSet = in.Text("Codes", "CharacterSet", 10);
  // At this point the general fields and codes already hold the new file's values, while the
  // flags, headings and entries still hold whatever the caller passed in.
  if (r.CharacterSet.empty()) return false;

  r.ChangeOnly651s = in.Boolean("ChangeOnly651s");
  r.ChangeOnlyWholeGeographicSubdivision = in.Boolean("ChangeOnlyWholeGeographicSubdivision");
  r.ChangeOnlyIfNotWholeGeogSub = in.Boolean("ChangeOnlyIfNotWholeGeogSub");
  r.ChangeSubjCode = in.Boolean("ChangeSubjCode");
  r.CorrectionComesFromSplitHeadingsForm = in.Boolean("CorrectionComesFromSplitHeadingsForm");
  r.GeographicSubdivisionCanFollow = in.Boolean("GeographicSubdivisionCanFollow");
  r.NonSubjectsOnly = in.Boolean("NonSubjectsOnly");
  r.OverlookSubfieldVXDifferences = in.Boolean("OverlookSubfieldVXDifferences");
  r.PreserveVXCodingDuringChange = in.Boolean("PreserveVXCodingDuringChange");
  r.RomanizationChange = in.Boolean("RomanizationChange");
  r.TreatFormGenreAsTopical = in.Boolean("TreatFormGenreAsTopical");
  // A "TRUE" in the file has no effect, and the writer puts FALSE for this key as well.
  r.SubdivisionsCanFloat = false;
  r.SubjectsOnly = in.Boolean("SubjectsOnly");
  r.RemoveSingleSfdZ = in.Boolean("RemoveSingleSfdZ");
  r.EmailNotification = in.Boolean("EmailNotification");
  r.MoveTerminalNOrPToV = in.Boolean("MoveTerminalNOrPToV");
  r.CreateAddedEntryForDroppedMainEntry = in.Boolean("CreateAddedEntryForDroppedMainEntry");
  r.VernacularData = in.Boolean("VernacularData");

  // Headings and captions are decoded from the hex form, indicators get their blanks back, and
  // tags are taken as they stand. Each must match the conversion the writer applies to the same
  // key.
  r.NewCaption = in.Heading("New", "Caption", 3500);
  r.NewField = in.Heading("New", "Field", 3500);
  r.NewGeographicSubdivision = in.Heading("New", "GeographicSubdivision", 250);
  r.NewIndicators = in.Indicators("New", "Indicators", 10);
  r.NewTag = in.Text("New", "Tag", 10);
  r.GeographicSubdivisionsComeAfter = in.Heading("New", "GeographicSubdivisionsComeAfter", 250);
  r.HeadingControlNumber = in.Heading("New", "HeadingControlNumber", 1000);

  r.OldCaption = in.Heading("Old", "Caption", 3500);
  r.OldField = in.Heading("Old", "Field", 3500);
  r.OldGeographicSubdivision = in.Heading("Old", "GeographicSubdivision", 250);
  r.OldIndicators = in.Indicators("Old", "Indicators", 10);
  r.OldTag = in.Text("Old", "Tag", 10);

  r.SupplementaryValidationFile = in.Text("SupplementaryValidation", "File", 260);
  r.RecordsToCorrectFile = in.Text("RecordsToCorrect", "File", 260);
  r.RecordsToCorrectHandling = in.Text("RecordsToCorrect", "Handling", "N", 10);
  r.RecordsToCorrectType = in.Text("RecordsToCorrect", "Type", "B", 10);

  // Cleared for every action type, so a reused request does not keep the entries of an earlier
  // file.
  r.MultipleEntries.clear();
  if (r.ActionType == 0) {
    const std::int16_t last = SettingNumber16(in.Text("Multiple", "Last", "0", 15));
    // The counter is an int, wider than the 16-bit limit, so the loop ends even at 32767. A limit
    // of 0 or less reads nothing.
    for (int i = 1; i <= last; ++i) {
      const std::string n = std::to_string(i);
      MultipleEntry entry;
      entry.Tag = in.Text("Multiple", "Tag" + n, 15);
      entry.Indicators = in.Indicators("Multiple", "Indicators" + n, 15);
      entry.Field = in.Heading("Multiple", "Field" + n, 9999);
      // An entry lacking its tag, indicators or field is dropped and the rest close up: if entry 2
      // of 3 is incomplete, entry 3 becomes the second in the vector and is numbered 2 when
      // written again.
      if (!entry.Tag.empty() && !entry.Indicators.empty() && !entry.Field.empty())
        r.MultipleEntries.push_back(std::move(entry));
    }
  }
  return true;
}

std::string CorrectionRequestText(const marc::Utf8MarcRecordClass& record, PasswordScrambler& scrambler,
                                  CorrectionRequest& r, std::string& text) {
  // Both refusals come before any change to the request; a failure reported at the end of the
  // function comes after the codes and the old heading have been altered.
  if (r.NewField.empty() && r.ActionType == 0) return "Batch correction requested, but there is no 'new heading'";
  if (r.OldField.empty()) return "Batch correction requested, but there is no 'old heading'";

  RequestFileWriter out;
  out.Set("General", "Style", scrambler.ScramblePassword(kRequestMarker));
  out.Set("General", "Type", "NONE");
  out.Set("General", "Initials", r.Initials);
  out.Set("General", "ActionType", std::to_string(r.ActionType));
  out.Set("General", "EmailAddress", r.EmailAddress);
  out.Set("General", "SupplementaryEmailAddresses", r.SupplementaryEmailAddresses);
  out.Set("General", "OperatorMessage", r.OperatorMessage);
  out.Set("General", "OwningLibraryLimitation", r.OwningLibraryLimitation);

  out.Set("Codes", "AuthorityDescCatCode", r.AuthorityDescCatCode);
  out.Set("Codes", "AuthoritySeriesCode", r.AuthoritySeriesCode);
  // Has to run before the codes and ChangeSubjCode are written, so that the text and the request
  // agree: with no old code, the file gets "*", an empty new code and FALSE.
  if (r.OldAuthoritySubjectSystemCode.empty()) {
    r.OldAuthoritySubjectSystemCode.assign(1, '*');
    r.NewAuthoritySubjectSystemCode.clear();
    r.ChangeSubjCode = false;
  }
  out.Set("Codes", "OldAuthoritySubjectSystemCode", r.OldAuthoritySubjectSystemCode);
  out.Set("Codes", "NewAuthoritySubjectSystemCode", r.NewAuthoritySubjectSystemCode);
  out.Set("Codes", "CharacterSet", r.CharacterSet);

  out.Boolean("ChangeOnly651s", r.ChangeOnly651s);
  out.Boolean("ChangeOnlyIfNotWholeGeogSub", r.ChangeOnlyIfNotWholeGeogSub);
  out.Boolean("ChangeOnlyWholeGeographicSubdivision", r.ChangeOnlyWholeGeographicSubdivision);
  out.Boolean("ChangeSubjCode", r.ChangeSubjCode);
  out.Boolean("GeographicSubdivisionCanFollow", r.GeographicSubdivisionCanFollow);
  out.Boolean("RomanizationChange", r.RomanizationChange);
  out.Boolean("CorrectionComesFromSplitHeadingsForm", r.CorrectionComesFromSplitHeadingsForm);
  out.Boolean("SubjectsOnly", r.SubjectsOnly);
  out.Boolean("NonSubjectsOnly", r.NonSubjectsOnly);
  out.Boolean("OverlookSubfieldVXDifferences", r.OverlookSubfieldVXDifferences);
  out.Boolean("PreserveVXCodingDuringChange", r.PreserveVXCodingDuringChange);
  out.Boolean("SubdivisionsCanFloat", false);
  out.Boolean("RemoveSingleSfdZ", r.RemoveSingleSfdZ);
  out.Boolean("EmailNotification", r.EmailNotification);
  out.Boolean("MoveTerminalNOrPToV", r.MoveTerminalNOrPToV);
  out.Boolean("TreatFormGenreAsTopical", r.TreatFormGenreAsTopical);
  out.Boolean("VernacularData", r.VernacularData);
  // A series main entry whose title ($t) the change drops needs an added
  // entry for it.
  const bool series = r.AuthoritySeriesCode.size() == 1 &&
                      std::string_view("abcz").find(r.AuthoritySeriesCode[0]) != std::string_view::npos;
  // With series code "a", an old heading with $t and a new one without it, TRUE is written even if
  // the caller's flag is false; the flag in the request stays as it was. The test sees the old
  // heading before it is shortened.
  out.Boolean("CreateAddedEntryForDroppedMainEntry",
              r.CreateAddedEntryForDroppedMainEntry ||
                  (series && HoldsSubfield(r.OldField, 't') && !HoldsSubfield(r.NewField, 't')));

  out.Set("Old", "Tag", r.OldTag);
  out.Set("Old", "Indicators", IndicatorsToStored(r.OldIndicators));
  // Stored back in the request, so the caller holds the same old heading as the file.
  r.OldField = ShortenOldField(r.OldTag, r.OldField);
  out.Set("Old", "Field", HeadingForFile(record, r.OldField));
  out.Set("Old", "GeographicSubdivision", HeadingForFile(record, r.OldGeographicSubdivision));
  out.Set("Old", "Caption", HeadingForFile(record, r.OldCaption));

  out.Set("New", "Tag", r.NewTag);
  out.Set("New", "Indicators", IndicatorsToStored(r.NewIndicators));
  out.Set("New", "Field", HeadingForFile(record, r.NewField));
  out.Set("New", "Caption", HeadingForFile(record, r.NewCaption));
  out.Set("New", "HeadingControlNumber", HeadingForFile(record, r.HeadingControlNumber));
  out.Set("New", "GeographicSubdivision", HeadingForFile(record, r.NewGeographicSubdivision));
  out.Set("New", "GeographicSubdivisionsComeAfter", HeadingForFile(record, r.GeographicSubdivisionsComeAfter));

  out.Set("SupplementaryValidation", "File", r.SupplementaryValidationFile);
  out.Set("RecordsToCorrect", "File", r.RecordsToCorrectFile);
  out.Set("RecordsToCorrect", "Handling", r.RecordsToCorrectHandling);
  out.Set("RecordsToCorrect", "Type", r.RecordsToCorrectType);

  // Entries held by a request of another action type are not written; the zero tells the reader
  // there are none.
  if (r.ActionType != 0 || r.MultipleEntries.empty()) {
    out.Set("Multiple", "Last", "0");
  } else {
    for (std::size_t i = 0; i < r.MultipleEntries.size(); ++i) {
      // Keys are numbered from 1, the vector from 0, so the reader's loop runs from 1 up to and
      // including Last.
      const std::string n = std::to_string(i + 1);
      const MultipleEntry& e = r.MultipleEntries[i];
      out.Set("Multiple", "Tag" + n, e.Tag);
      out.Set("Multiple", "Indicators" + n, IndicatorsToStored(e.Indicators));
      out.Set("Multiple", "Field" + n, HeadingForFile(record, e.Field));
    }
    out.Set("Multiple", "Last", std::to_string(r.MultipleEntries.size()));
  }
  // Closed comes last, so that a reader of a file written key by key (as
  // the side that makes requests does) sees a complete file once it is set.
  out.Set("Signature", "Closed", "True");
  // This one check covers every Set above. `text` is assigned only after it, so a failure leaves
  // the caller's text alone.
  if (!out.Failure().empty()) return "The request could not be written: " + out.Failure();
  text = out.Text();
  return {};
}

std::string WriteCorrectionRequest(std::string_view path, const marc::Utf8MarcRecordClass& record,
                                   PasswordScrambler& scrambler, CorrectionRequest& r, unsigned mode) {
  std::string text;
  // The whole text is made before the path is touched, so a refusal creates no file.
  if (std::string refused = CorrectionRequestText(record, scrambler, r, text); !refused.empty()) return refused;
  // A failure here leaves the request in its written form, with the old heading already shortened.
  const platform::ProfileResult written = platform::CreateProfileFile(std::string(path), text, mode);
  if (!written.ok) return "The request could not be written: " + written.message;
  return {};
}

}  // namespace quillmend::application
