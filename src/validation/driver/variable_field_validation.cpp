// Variable-field validation: a field against its definition in the tag
// table (defined, repeatable, obsolete; indicators; every subfield; series
// $x/$v order; required subfields; coded subfields; URLs; the $h medium
// designator), the balance test of paired characters that runs first, and
// the indicator test.
#include "validation/orvik_class_utf8.h"

#include <algorithm>
#include <string>

#include "common/ascii.h"
#include "marc/utf8_marc_record.h"
#include "validation/setup/validator_internal.h"

namespace quillmend::validation {
namespace {

// Opens each subfield; the octet after it is the subfield code, so the data begins two octets past
// the delimiter.
constexpr char kDelimiter = '\x1f';
constexpr char kEscape = '\x1b';
// The stars close off each name, so a search for "*http*" finds a whole name and not a part of
// one. The search is case-sensitive.
constexpr std::string_view kAccessMethods =
    "*http*ftp*gopher*mailto*mid*cid*news*nntp*prospero*telnet*rlogin*tn3270*wais*https*";

// The test for an empty material is needed because find reports an empty string as present at
// position 0, which would make every entry match.
bool HasFormat(std::string_view formats, std::string_view material) {
  return !material.empty() && formats.find(material) != std::string_view::npos;
}

// Octets of the UTF-8 character that begins with `lead`; 1 for an octet
// that begins none.
std::size_t Utf8Length(unsigned char lead) {
  // The ranges are tested from the top down. Octets from 0xF8 up fall through to the next line and
  // give 1 there, and continuation octets (0x80 to 0xBF) reach the last return.
  if (lead >= 0xF0 && lead <= 0xF7) return 4;
  if (lead >= 0xE0) return lead <= 0xEF ? 3 : 1;
  if (lead >= 0xC0) return 2;
  return 1;
}

// The definition's entry for subfield `code` (code, repeatability, mark);
// npos when the code is not defined.
std::size_t SubfieldDefinition(std::string_view codes, char code) {
  // Entries are three characters wide, so only every third position is compared with the code: in
  // "aN*hN*" the code h is found at 3, and the N and * are not mistaken for codes. An incomplete
  // entry at the end is ignored.
  for (std::size_t i = 0; i + 2 < codes.size(); i += 3) {
    if (codes[i] == code) return i;
  }
  return std::string_view::npos;
}

}  // namespace

// Runs the balance tests on the field as it came in, picks the tag table and material for it,
// validates, and writes the field back only if something was corrected.
void OrvikClassUtf8::ValidateMarcVariableFieldByKind(std::string& tag, std::string& indicators, std::string& text,
                                                     int field_index) {
  marc::Utf8MarcRecordClass& record = RecordUnderValidation();
  if (!opening_characters_.empty()) {
    TestFieldForUnmatchedCharacters(tag, text, opening_characters_, closing_characters_);
  }
  if (TestForUnmatchedNonfiling()) {
    TestFieldForUnmatchedCharacters(tag, text, record.MarcNonSortBegin(), record.MarcNonSortEnd());
  }
  // The starting choice suits a bibliographic record. The branches below replace the table by
  // record kind, and a tag on one of the validate-as lists takes both table and material from the
  // other kind; the two must change together, since entries are matched by tag and material.
  const TagTable* table = &gblsConfigBTags;
  std::string material = marc_record_format_;
  if (record_kind_ == "B") {
    if (validate_bib_as_holdings_.find(tag) != std::string::npos) {
      table = &gblsConfigHTags;
      material = "H";
    }
  } else if (record_kind_ == "A") {
    table = &gblsConfigATags;
    if (validate_auth_as_holdings_.find(tag) != std::string::npos) {
      table = &gblsConfigHTags;
      material = "H";
    }
  } else {
    table = &gblsConfigHTags;
    if (validate_holdings_as_bib_.find(tag) != std::string::npos) {
      table = &gblsConfigBTags;
      material = "B";
    }
  }
  bool changed = false;
  ValidateMarcVariableField(tag, indicators, text, *table, material, changed);
  if (!changed) return;
  // FldReset is given no index, so the pointer has to be set to this field before the call.
  record.FldPointer(field_index);
  record.FldReset(tag, indicators, text);
  marc_record_modified_ = true;
}

// Works in two modes: nested bracket pairs, or a single nonfiling zone that cannot nest. The scan
// stops at the first fault, so one call reports at most one error.
void OrvikClassUtf8::TestFieldForUnmatchedCharacters(std::string_view tag, std::string_view text,
                                                     std::string_view opening, std::string_view closing) {
  if (tag == "880" || tag == "066") return;
  marc::Utf8MarcRecordClass& record = RecordUnderValidation();
  // The mode follows from the characters handed in: the record's own nonsort markers select the
  // zone test, others the pair test.
  const bool pair_mode = opening != record.MarcNonSortBegin() && closing != record.MarcNonSortEnd();
  // A field without any of the characters looked for leaves here, before the slower walk through
  // its text.
  if (pair_mode) {
    bool any = false;
    for (std::size_t i = 0; i < opening.size() && !any; ++i) {
      any = text.find(opening[i]) != std::string_view::npos ||
            (i < closing.size() && text.find(closing[i]) != std::string_view::npos);
    }
    if (!any) return;
  } else if (text.find(opening) == std::string_view::npos && text.find(closing) == std::string_view::npos) {
    return;
  }

  const bool utf8 = record.CharacterSetOut() == "U";
  bool counting = true;
  bool unbalanced = false;
  std::string expected;  // the closing characters still owed, innermost last
  int depth = 0;
  bool zone_open = false;
  for (std::size_t n = 0; n < text.size() && !unbalanced;) {
    // The length comes from the lead octet alone, so it is limited to what is left of the text; a
    // character cut off at the end then gives a shorter unit. Outside UTF-8 each octet is a unit.
    const std::size_t length =
        std::min(utf8 ? Utf8Length(static_cast<unsigned char>(text[n])) : std::size_t{1}, text.size() - n);
    const std::string_view unit = text.substr(n, length);
    n += length;
    if (unit.size() == 1 && unit[0] == kEscape) {
      // After an escape to a set other than the basic ones nothing counts.
      counting = n < text.size() && std::string_view("sbpg").find(text[n]) != std::string_view::npos;
      // Only the escape itself is consumed. The octet after it is read in the next round with
      // counting already set, so in an escape followed by "(" that parenthesis is not taken for an
      // opening one.
      continue;
    }
    if (!counting) continue;
    if (pair_mode) {
      if (unit.size() == 1 && opening.find(unit[0]) != std::string_view::npos) {
        if (unit[0] == '(') expected += ')';
        if (unit[0] == '[') expected += ']';
        if (unit[0] == '{') expected += '}';
        ++depth;
      } else if (unit.size() == 1 && closing.find(unit[0]) != std::string_view::npos) {
        // The closing character must match the innermost one owed. In "(a [b)" the string owed is
        // ")]" when ")" arrives, so the text is unbalanced although a parenthesis is open.
        if (expected.empty() || expected.back() != unit[0]) {
          unbalanced = true;
        } else {
          expected.pop_back();
          --depth;
        }
      }
    } else if (unit == opening) {
      // A second begin marker inside an open zone is a fault, as is an end marker with no zone
      // open.
      if (zone_open) unbalanced = true;
      zone_open = true;
    } else if (unit == closing) {
      if (!zone_open) unbalanced = true;
      zone_open = false;
    }
  }
  // Reaching the end without a fault is not enough: "(a" leaves depth at 1, and a zone that was
  // begun but not ended leaves zone_open set.
  if (!unbalanced) unbalanced = pair_mode ? depth != 0 : zone_open;
  if (!unbalanced) return;

  const std::string excerpt =
      record.SafeMid(record.NormString(record.RemoveDelimiters(text, "", ""), true, "V"), 1, 20);
  if (pair_mode) {
    ReportBuiltInError(44, tag, 0, 0, std::string(tag) + " (" + excerpt + ") contains unbalanced (), [] or {}");
  } else {
    ReportBuiltInError(45, tag, 0, 0,
                       std::string(tag) + " (" + excerpt + ") contains unbalanced nonfiling zone begin/end characters");
  }
}

// Searches the definition's slice of the obsolete table for the first entry with this key that
// applies to the material. Callers build the key from tag and code, as "245h", with "X" added for
// repeatability or "M" for a required subfield. The pointer refers into the table.
const ObsoleteEntry* OrvikClassUtf8::FindSubfieldObsoleteEntry(const TagTable& table, const VfdEntry& definition,
                                                               std::string_view key, std::string_view material) const {
  // A first index below 1 means the definition has no dated entries. The last index is held to the
  // table's end.
  if (definition.SfdObsoleteFirst < 1) return nullptr;
  const int last = std::min<int>(definition.SfdObsoleteLast, static_cast<int>(table.Obsolete.size()) - 1);
  for (int i = definition.SfdObsoleteFirst; i <= last; ++i) {
    const ObsoleteEntry& entry = table.Obsolete[static_cast<std::size_t>(i)];
    if (entry.Key == key && HasFormat(entry.Formats, material)) return &entry;
  }
  return nullptr;
}

// Only words the message; callers have already found, through IsObsoleteForThisRecord, that the
// date applies. The creation year takes precedence over the short form used when all obsolete
// content is reported.
std::string OrvikClassUtf8::DatedSubfieldMessage(std::string_view plain, std::string_view all_obsolete,
                                                 std::string_view date) const {
  if (IncludeDateOfCreationInObsoleteMessages()) {
    return std::string(plain) + " for records created after " + std::string(date) + " (this record created " +
           entry_year_ + ")";
  }
  if (ReportAllObsolete()) return std::string(all_obsolete);
  return std::string(plain) + " for records created after " + std::string(date);
}

// The steps depend on their order: the definition must be found before anything is tested against
// it, and the subfield pass fills seen_codes for the test of required subfields. Corrections go
// into indicators and text, and changed tells the caller to store them.
void OrvikClassUtf8::ValidateMarcVariableField(std::string_view tag_view, std::string& indicators, std::string& text,
                                               const TagTable& table, std::string_view material, bool& changed) {
  const std::string tag(tag_view);
  marc::Utf8MarcRecordClass& record = RecordUnderValidation();
  if (debugging_active_) {
    AppendToDebugFile("***********************\r\nVMVF entry: " + tag + ":" + indicators + ":" + text + "\r\n" +
                      record.TextFormatted(0, 2, "", true, 10, 0) + "\r\n");
  }
  // The star keeps neighbouring tags apart: "124" and "500" run together would contain "245", but
  // "*124*500" does not. The search must come before this tag is added, or each field would look
  // like a repeat.
  const bool repeat = seen_tags_.find(tag) != std::string::npos;
  seen_tags_ += "*" + tag;

  const int index = VariableFieldDefinitionIndex(table, tag, material);
  // Index 0 stands for "not defined"; the lookup starts at 1 and so cannot return it for a real
  // entry.
  if (index == 0) {
    ReportBuiltInError(3, tag, 0, 0, tag + " not defined");
    return;
  }
  const VfdEntry& definition = table.Vfd[static_cast<std::size_t>(index)];
  if (repeat && definition.Repeatable != "Y") ReportBuiltInError(11, tag, 0, 0, tag + " not repeatable");
  if (ReportObsolete() && definition.ObsoleteFlag == "Y") ReportObsoleteVariableField(definition, tag, material);
  // Control fields such as 001 have neither indicators nor subfields, so they are finished here.
  // Tags are compared as text, which works because they have the same width.
  if (tag < "010") return;

  if (TestIndicators()) {
    // An indicator that is absent is tested as a blank.
    const char first = indicators.size() > 0 ? indicators[0] : ' ';
    const char second = indicators.size() > 1 ? indicators[1] : ' ';
    ValidateMarcVariableFieldIndicator(material, table, tag, definition.Ind1Codes, first, "First", index);
    ValidateMarcVariableFieldIndicator(material, table, tag, definition.Ind2Codes, second, "Second", index);
  }

  if (TestSubfields()) {
    if (record_kind_ == "B" && tag[0] == '4') ValidateSeriesSubfieldOrder(tag, text);
    std::string seen_codes;
    // False ends the work on the whole field, the required subfields and the $h test below
    // included. It comes from a coded 336, 337 or 338 whose codes the RDA step handles.
    if (!ValidateVariableFieldSubfields(tag, text, table, definition, material, changed, seen_codes)) return;
    ValidateRequiredSubfields(tag, table, definition, material, seen_codes);
    if (TestVariableFields()) {
      // Comes after the indicator test, which therefore sees the value as entered, and before the
      // article test, which receives the adjusted indicators.
      AdjustX00FirstIndicator(tag, indicators, text, material, changed);
      if (TestSubfieldOrder()) ValidateMarcVariableFieldSubfieldOrder(tag, MakeNoChange());
      if (TestInitialArticles()) ValidateMarcVariableFieldInitialArticles(tag, indicators, text);
    }
  }

  if (TestSubfieldH() && tag > "099" && SubfieldDefinition(definition.SfdCodes, 'h') != std::string_view::npos) {
    ValidateSubfieldH(tag, text, changed);
  }
}

int OrvikClassUtf8::VariableFieldDefinitionIndex(const TagTable& table, const std::string& tag,
                                                 std::string_view material) {
  // The first digit picks the slice of the table to search, so 650 uses slot 6. A tag that is
  // empty or starts with another character uses slot 0.
  const int hundred = !tag.empty() && common::IsAsciiDigit(static_cast<unsigned char>(tag[0])) ? tag[0] - '0' : 0;
  const TagPointer range = table.PtrHundred[static_cast<std::size_t>(hundred)];
  const int last = std::min<int>(range.Last, static_cast<int>(table.Vfd.size()) - 1);
  int index = 0;
  for (int i = std::max<int>(range.First, 1); i <= last; ++i) {
    const VfdEntry& entry = table.Vfd[static_cast<std::size_t>(i)];
    // A tag may have separate definitions for different materials, so both must fit; the first
    // that does is taken.
    if (entry.Tag == tag && HasFormat(entry.Formats, material)) {
      index = i;
      break;
    }
  }
  if (debugging_active_) {
    AppendToDebugFile("Tag pointers: " + std::to_string(range.First) + " " + std::to_string(range.Last) + "\r\n");
  }
  return index;
}

void OrvikClassUtf8::ReportObsoleteVariableField(const VfdEntry& definition, const std::string& tag,
                                                 std::string_view material) {
  const int dates = std::min<int>(definition.ObsoleteDateCount, static_cast<int>(definition.ObsoleteDates.size()) - 1);
  // The dates are counted from 1, and Text holds the materials a date applies to. The first entry
  // for this material settles the matter: the loop ends there even if its date does not make the
  // field obsolete for this record.
  for (int i = 1; i <= dates; ++i) {
    const VfdDatedEntry& dated = definition.ObsoleteDates[static_cast<std::size_t>(i)];
    if (!HasFormat(dated.Text, material)) continue;
    if (IsObsoleteForThisRecord(dated.Date)) {
      ReportBuiltInError(4, tag, 0, 0, DatedSubfieldMessage(tag + " obsolete", tag + " obsolete", dated.Date));
    }
    break;
  }
}

void OrvikClassUtf8::ValidateSeriesSubfieldOrder(const std::string& tag, std::string_view text) {
  const marc::Utf8MarcRecordClass& record = RecordUnderValidation();
  std::string_view series = text;
  const std::size_t first = series.find(kDelimiter);
  // Skips the first delimiter and its code, so that the cut at the next $a does not fall on the
  // field's own leading $a. From "$aTitle$x1234$v5$aOther" this leaves "Title", and the next line
  // ends the stretch before "$aOther".
  series = first == std::string_view::npos ? std::string_view() : series.substr(std::min(first + 2, series.size()));
  series = series.substr(0, series.find(std::string{kDelimiter, 'a'}));
  const std::size_t x = series.find(std::string{kDelimiter, 'x'});
  const std::size_t v = series.find(std::string{kDelimiter, 'v'});
  // With only one of the two subfields present there is no order to test.
  if (x == std::string_view::npos || v == std::string_view::npos) return;
  // Position 18 of the leader, counted from 0, is "a" for AACR2. RDA records follow the same rule,
  // $x before $v; other records must have $v first.
  if (record_is_rda_ || (record.Leader().size() > 18 && record.Leader()[18] == 'a')) {
    if (v < x) ReportBuiltInError(33, tag, 0, 0, "Subfield $x comes before $v in AACR2 records");
  } else if (x < v) {
    ReportBuiltInError(33, tag, 0, 0, "Subfield $v comes before $x in pre-AACR2 records");
  }
}

// Tests each subfield's value, then its definition, and collects the defined codes in seen_codes.
// Anything ahead of the first delimiter is passed over.
bool OrvikClassUtf8::ValidateVariableFieldSubfields(const std::string& tag, std::string& text, const TagTable& table,
                                                    const VfdEntry& definition, std::string_view material,
                                                    bool& changed, std::string& seen_codes) {
  // The subfields as they stood when the field came in; corrections go
  // into `text`.
  const std::string original = text;
  bool tested_539 = false;
  for (std::size_t at = original.find(kDelimiter); at != std::string::npos;) {
    const std::size_t next = original.find(kDelimiter, at + 1);
    // Without this test the code would be read past the last character of the field.
    if (at + 1 >= original.size()) {
      ReportBuiltInError(41, tag, 0, 0, "Subfield delimiter at end of " + tag + " field");
      break;
    }
    const char code = original[at + 1];
    const std::size_t from = at + 2;
    const std::string data =
        original.substr(std::min(from, original.size()), next == std::string::npos ? std::string::npos : next - from);
    const std::string_view trimmed = common::Trim(data);
    // Data of blanks alone counts as no data, except in 010, where only a subfield with nothing at
    // all is reported.
    if (data.empty() || (tag != "010" && data.front() == ' ' && trimmed.empty())) {
      ReportBuiltInError(37, tag, 0, 0, tag + "/" + std::string(1, code) + " contains no data");
    }
    if (!ValidateSubfieldValue(tag, code, data, text, changed, tested_539)) return false;
    ValidateSubfieldAgainstDefinition(tag, code, table, definition, material, seen_codes);
    at = next;
  }
  return true;
}

bool OrvikClassUtf8::IsCodedSubfieldPlace(const std::string& kind_place) {
  // The list is searched once for each place, such as "B041/a", and the answer is kept. A later
  // change to coded_subfields_ has no effect on a kept answer unless coded_places_ is emptied as
  // well.
  const auto [at, added] = coded_places_.try_emplace(kind_place, false);
  if (added) at->second = coded_subfields_.find(kind_place) != std::string::npos;
  return at->second;
}

// Sends the value to the test its place calls for; a place listed as coded is not tested as a URL.
// The result is false only when the rest of the field should be left alone.
bool OrvikClassUtf8::ValidateSubfieldValue(const std::string& tag, char code, const std::string& data,
                                           std::string& text, bool& changed, bool& tested_539) {
  const std::string code_text(1, code);
  const std::string place = tag + "/" + code_text;
  // With the coded tests off, a URL is still retrieved if the transfer is active, but its syntax
  // is not tested.
  if (!TestCodedFields()) {
    if (InternetTransferControlActive() && url_subfields_.find(place) != std::string::npos) RetrieveUrl(tag, data);
    return true;
  }
  if (IsCodedSubfieldPlace(record_kind_ + place)) {
    // The RDA step tests the codes of 336, 337 and 338 itself.
    if ((tag == "336" || tag == "337" || tag == "338") && rda_codes_loaded_) return false;
    if (tag == "043") {
      if (!IgnoreExisting043Field()) ValidateMarcVariableFieldCodedField(tag, code_text, data, text, changed);
    } else if (tag == "040" || tag == "041" || tag == "044" || tag == "047" || tag == "048") {
      ValidateMarcVariableFieldCodedField(tag, code_text, data, text, changed);
    } else if (tag == "539") {
      // This test takes the whole field text, so it runs once per field and not again for each
      // further coded subfield.
      if (!tested_539) ValidateMarcVariableField539(text);
      tested_539 = true;
    } else if (ValidateMarcVariableFieldCodedSubfield(tag, code_text, data, text) == 1) {
      // A result of 1 marks a code with a terminal full stop. The subfield is searched for again
      // because earlier corrections may have shifted text against the original. With "$aeng."
      // found at 0, the size is 6 and the octet at 5, the full stop, is erased.
      const std::string whole = std::string{kDelimiter, code} + data;
      const std::size_t found = text.find(whole);
      if (MakeNoChange() || found == std::string::npos || data.empty()) {
        ReportBuiltInError(17, tag, 0, 0,
                           "Code (" + data + ") in subfield $" + code_text + " of " + tag +
                               " field should not have terminal full stop");
      } else {
        text.erase(found + whole.size() - 1, 1);
        changed = true;
      }
    }
  } else if (url_subfields_.find(place) != std::string::npos) {
    // Each URL subfield is tested on its own text.
    TestUrlSyntax(tag, data);
    RetrieveUrl(tag, data);
  }
  return true;
}

void OrvikClassUtf8::ValidateSubfieldAgainstDefinition(const std::string& tag, char code, const TagTable& table,
                                                       const VfdEntry& definition, std::string_view material,
                                                       std::string& seen_codes) {
  const std::string code_text(1, code);
  const std::size_t defined = SubfieldDefinition(definition.SfdCodes, code);
  // A star is refused as a code even if the definition lists it. An undefined code returns before
  // it reaches seen_codes, so it is neither tested for repetition nor counted as a present
  // required subfield.
  if (defined == std::string_view::npos || code == '*') {
    if (code == ' ') {
      ReportBuiltInError(41, tag, 0, 0, "Subfield delimiter followed by 'blank' in " + tag + " field");
    } else {
      ReportBuiltInError(8, tag, 0, 0, "Subfield $" + code_text + " in " + tag + " field not defined");
    }
    return;
  }
  const char repeatability = definition.SfdCodes[defined + 1];
  const char mark = definition.SfdCodes[defined + 2];
  // The first occurrence is only noted; each later one is judged. Three $b where one is allowed
  // give two equal reports, which ReportOneError merges into one message with a count of 2.
  if (seen_codes.find(code) == std::string::npos) {
    seen_codes += code;
  } else if (repeatability == 'N') {
    // An N forbids repetition regardless of date. An X forbids it from the date in the obsolete
    // table, or regardless of date if there is no entry for this material.
    ReportBuiltInError(9, tag, 0, 0, "Subfield $" + code_text + " not repeatable in " + tag + " field");
  } else if (repeatability == 'X') {
    const std::string plain = "Subfield $" + code_text + " not repeatable in " + tag + " field";
    if (const ObsoleteEntry* e = FindSubfieldObsoleteEntry(table, definition, tag + code_text + "X", material)) {
      if (IsObsoleteForThisRecord(e->Date))
        ReportBuiltInError(9, tag, 0, 0, DatedSubfieldMessage(plain, plain, e->Date));
    } else {
      ReportBuiltInError(9, tag, 0, 0, plain);
    }
  }
  if (mark != '*' && ReportObsolete()) {
    // A mark without a dated entry of its own reports nothing.
    if (const ObsoleteEntry* e = FindSubfieldObsoleteEntry(table, definition, tag + code_text, material)) {
      if (IsObsoleteForThisRecord(e->Date)) {
        const std::string plain = "Subfield $" + code_text + " in " + tag + " field obsolete";
        ReportBuiltInError(6, tag, 0, 0, DatedSubfieldMessage(plain, plain, e->Date));
      }
    }
  }
}

void OrvikClassUtf8::ValidateRequiredSubfields(const std::string& tag, const TagTable& table,
                                               const VfdEntry& definition, std::string_view material,
                                               std::string_view seen_codes) {
  const std::string_view required = definition.SfdMandatory;
  // Entries are pairs of a code and a flag. A flag other than "+" makes the subfield required in
  // every record; "+" looks for a date under the key with "M", and without such an entry the
  // subfield is required as well.
  for (std::size_t i = 0; i + 1 < required.size(); i += 2) {
    const char code = required[i];
    if (seen_codes.find(code) != std::string_view::npos) continue;
    const std::string code_text(1, code);
    const std::string plain_always = "Subfield $" + code_text + " required in " + tag + " field";
    if (required[i + 1] != '+') {
      ReportBuiltInError(10, tag, 0, 0, plain_always);
      continue;
    }
    if (const ObsoleteEntry* e = FindSubfieldObsoleteEntry(table, definition, tag + code_text + "M", material)) {
      if (IsObsoleteForThisRecord(e->Date)) {
        const std::string plain = "Subfield $" + code_text + " in " + tag + " field required";
        ReportBuiltInError(10, tag, 0, 0, DatedSubfieldMessage(plain, plain, e->Date));
      }
    } else {
      ReportBuiltInError(10, tag, 0, 0, plain_always);
    }
  }
}

// Fills a blank first indicator from the form of the name: "1" if it contains a comma, "0" if not.
// An indicator that already has a value is kept.
void OrvikClassUtf8::AdjustX00FirstIndicator(std::string_view tag, std::string& indicators, std::string_view text,
                                             std::string_view material, bool& changed) {
  if (!(tag == "100" || tag == "400" || tag == "600" || tag == "700" || tag == "800") || material != "B" ||
      !AdjustBlankX00FirstIndicator() || indicators.empty() || indicators[0] != ' ') {
    return;
  }
  std::string_view name = common::Trim(text);
  if (!name.empty() && name.front() == kDelimiter) name = common::Trim(name.substr(std::min<std::size_t>(2, name.size())));
  name = common::Trim(name.substr(0, name.find(kDelimiter)));
  // A comma at the end only leads on to the next subfield and must not count. "$aPlato,$d" becomes
  // "Plato" and gives "0", while "$aSurname, Forename,$d" keeps its inner comma and gives "1".
  if (name.ends_with(',')) name.remove_suffix(1);
  if (MakeNoChange()) return;
  indicators[0] = name.find(',') == std::string_view::npos ? '0' : '1';
  changed = true;
}

void OrvikClassUtf8::ValidateMarcVariableFieldIndicator(std::string_view material, const TagTable& table,
                                                        std::string_view tag, std::string_view defined_values,
                                                        char value, std::string_view which, int definition) {
  const std::string v(1, value);
  // Values are told apart by their marks, as in every code list.
  const std::size_t mark = internal::FindCodeMark(defined_values, v);
  const auto undefined = [&] {
    ReportBuiltInError(7, tag, 0, 0,
                       std::string(which) + " indicator (" + v + ") in " + std::string(tag) + " field not defined");
  };
  if (mark == std::string_view::npos) return undefined();
  // A star marks a value in current use. Other marks need a dated entry, but they are looked into
  // only when obsolete content is reported.
  if (defined_values[mark] == '*' || !ReportObsolete()) return;
  const VfdEntry& entry = table.Vfd[static_cast<std::size_t>(definition)];
  const bool first = which == "First";
  const int from = first ? entry.Ind1ObsoleteFirst : entry.Ind2ObsoleteFirst;
  const int last = std::min<int>(first ? entry.Ind1ObsoleteLast : entry.Ind2ObsoleteLast,
                                 static_cast<int>(table.Obsolete.size()) - 1);
  // The key is tag, indicator position and value: "24510" stands for value 0 of the first
  // indicator in 245.
  const std::string key = std::string(tag) + (first ? "1" : "2") + v;
  for (int i = std::max(from, 1); from > 0 && i <= last; ++i) {
    const ObsoleteEntry& e = table.Obsolete[static_cast<std::size_t>(i)];
    if (e.Key != key || !HasFormat(e.Formats, material)) continue;
    if (IsObsoleteForThisRecord(e.Date)) {
      const std::string subject = std::string(which) +
                                  (value == ' ' ? " indicator 'blank' in " : " indicator (" + v + ") in ") +
                                  std::string(tag) + " field obsolete";
      ReportBuiltInError(5, tag, 0, 0, DatedSubfieldMessage(subject, subject, e.Date));
    }
    // The first entry for this key and material decides, even if its date leaves the value valid
    // for this record.
    return;
  }
  // A marked value without a dated entry for this material is reported as undefined. Subfields
  // differ here: for them a missing entry reports nothing.
  undefined();
}

void OrvikClassUtf8::TestUrlSyntax(std::string_view tag, std::string_view url) {
  // This test does not end the function, so a URL in brackets can be reported here and once more
  // below. Of the tests that follow, the first to fail is the only one reported.
  if (TestUrlsForParens() && !url.empty() &&
      (std::string_view("()[]{}").find(url.front()) != std::string_view::npos ||
       std::string_view("(){}[]").find(url.back()) != std::string_view::npos)) {
    ReportBuiltInError(59, tag, 0, 0, "URL contains parens or brackets: " + std::string(url));
  }
  const std::string u(url);
  if (url.find(' ') != std::string_view::npos) {
    ReportBuiltInError(40, tag, 0, 0, "URL contains space (and extraneous data?): " + u);
    return;
  }
  const std::size_t scheme_end = url.find("://");
  if (scheme_end == std::string_view::npos) {
    ReportBuiltInError(40, tag, 0, 0, "URL does not contain '://': " + u);
    return;
  }
  // Wrapped in stars, "http" becomes "*http*" and is found as a whole name. A URL that starts with
  // "://" gives "**", which is not in the list.
  const std::string method = "*" + u.substr(0, scheme_end) + "*";
  if (kAccessMethods.find(method) == std::string_view::npos) {
    ReportBuiltInError(40, tag, 0, 0, "URL does not begin with recognized access method: " + u);
  }
}

void OrvikClassUtf8::RetrieveUrl(std::string_view tag, std::string_view url_in) {
  // Tested here again because ValidateSubfieldValue also calls this after the syntax test without
  // asking whether the transfer is active.
  if (!InternetTransferControlActive() || internet_transfer_control_ == nullptr) return;
  marc::Utf8MarcRecordClass& record = RecordUnderValidation();
  const std::string url(url_in.substr(0, url_in.find(kDelimiter)));
  if (UrlIsExcluded(record.SafeUCase(url))) return;
  const bool label = communication_label_is_set_ && communication_label_active_ && communication_label_ != nullptr;
  // The label's text is saved before it is overwritten, so that it can be put back both after an
  // answer and after a failure.
  const std::string shown = label ? communication_label_->Text() : std::string();
  WriteCommunicationLabel("Checking URL: " + record.SafeMid(url, 1, 35));
  context_.Yield();
  context_.Yield();
  std::string answer;
  try {
    // An exception switches retrieval off for the URLs that follow and reports no error for this
    // one, since it says nothing about the URL itself.
    answer = internet_transfer_control_->OpenURL(url, 0);
  } catch (const std::exception&) {
    // The client cannot reach the web at all: no more URLs are tried.
    InternetTransferControlActive(false);
    if (label) WriteCommunicationLabel(shown);
    return;
  }
  context_.Yield();
  if (label) WriteCommunicationLabel(shown);
  context_.Yield();
  // An answer can arrive and still mean failure: an empty one, or one with either of these
  // phrases, counts as not retrieved.
  if (answer.empty() || answer.find("<TITLE>Not Found</TITLE>") != std::string::npos ||
      answer.find("Error 404") != std::string::npos) {
    ReportBuiltInError(40, tag, 0, 0, "Cannot retrieve URL: " + url);
  }
}

void OrvikClassUtf8::ValidateSubfieldH(std::string_view tag, std::string& text, bool& changed) {
  if (!subfield_h_read_) {
    // Set before the read, so the configuration is read at most once through here, even if the
    // read fails or yields no codes.
    subfield_h_read_ = true;
    ReadAdditionalConfiguration_SubfieldH();
  }
  if (subfield_h_codes_.empty() ||
      subfield_h_is_medium_in_.find("*" + record_kind_ + std::string(tag) + "*") == std::string::npos) {
    return;
  }
  marc::Utf8MarcRecordClass& record = RecordUnderValidation();
  std::string h;
  if (record.ExtractSubfield(text, "h", h) == 0 || h.empty()) {
    // Without a usable $h, the text is searched for the opening of a known designator, which
    // suggests that one was typed into another subfield. One hit is enough for the question.
    for (const SubfieldHEntry& e : subfield_h_codes_) {
      if (!e.Opening.empty() && text.find(e.Opening) != std::string::npos) {
        ReportBuiltInError(47, tag, 0, 0, "Subfield $h code needed in " + std::string(tag) + " field?");
        return;
      }
    }
    return;
  }
  // Closing punctuation belongs to what follows and is set aside: "[text] /" splits into "[text]"
  // for the lookup and " /" to be put back later.
  std::size_t keep = h.size();
  while (keep > 0 && std::string_view(" :;/.,-=").find(h[keep - 1]) != std::string_view::npos) --keep;
  const std::string stripped = h.substr(0, keep);
  const std::string ending = h.substr(keep);
  const SubfieldHEntry* found = nullptr;
  for (const SubfieldHEntry& e : subfield_h_codes_) {
    if (e.Bracketed == stripped) {
      found = &e;
      break;
    }
  }
  const std::string undefined = "Subfield $h text in " + std::string(tag) + " not defined: " + stripped;
  if (found == nullptr) {
    ReportBuiltInError(46, tag, 0, 0, undefined);
    return;
  }
  if (found->Preferred) return;
  // A known form that is not the preferred one is replaced if changes are allowed; otherwise it is
  // reported like an unknown one.
  if (MakeNoChange()) {
    ReportBuiltInError(46, tag, 0, 0, undefined);
    return;
  }
  const std::size_t at = text.find(std::string{kDelimiter, 'h'});
  if (at == std::string::npos) return;
  const std::size_t next = text.find(kDelimiter, at + 2);
  // Rebuilds the field as everything through the $h code, the replacement, the saved punctuation,
  // and the rest from the next delimiter on. "$aT$h[old] /$cX" with the replacement "[new]"
  // becomes "$aT$h[new] /$cX".
  text = text.substr(0, at + 2) + found->Replacement + ending +
         (next == std::string::npos ? std::string() : text.substr(next));
  changed = true;
}

}  // namespace quillmend::validation
