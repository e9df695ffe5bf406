// Fixed-field validation: the leader, 006, 007 and 008 against the
// fixed-field definitions of a tag table (undefined positions blanked on
// request, the length made to fit, every element tested by its type), and
// the messages for undefined and obsolete codes.
#include "validation/orvik_class_utf8.h"

#include <algorithm>
#include <string>

#include "common/ascii.h"
#include "marc/utf8_marc_record.h"
#include "validation/setup/validator_internal.h"

namespace quillmend::validation {
namespace {

// Picks the tag table and material letter that fit the record's format, then applies the matching
// definitions to the field's text one after another. Each definition may first change the text, by
// blanking and, except for the leader, by resizing, and its elements are then cut from the result
// and tested by type. Failures and obsolete codes meet in one message builder, which words them
// and passes them on as built-in errors. When blanking altered the text, the entry method writes
// it back to the record under validation and marks that record modified. The place of the language
// code list is looked up once and kept in members for later calls.
constexpr char kFill = '|';
constexpr std::string_view kBibFormats = "BDFMPSU";

// The material must appear in the list as one unbroken run: "D" is found in "BDF", "BF" is not. An
// empty material never matches, though a plain search would find it anywhere.
bool HasFormat(std::string_view formats, std::string_view material) {
  return !material.empty() && formats.find(material) != std::string_view::npos;
}

// Character `i` (0-based) of `v`; "" past its end.
std::string_view Char(std::string_view v, std::size_t i) { return i < v.size() ? v.substr(i, 1) : std::string_view(); }

// A missing character counts as found in any list; an empty list holds
// nothing else.
bool InList(std::string_view c, std::string_view list) { return c.empty() || list.find(c) != std::string_view::npos; }

// Looks at the first `count` characters only, and a short value passes on what it has: "12" with a
// count of 4 and the digits as list is accepted, as is an empty value.
bool AllInList(std::string_view v, std::size_t count, std::string_view list) {
  for (std::size_t i = 0; i < count; ++i) {
    if (!InList(Char(v, i), list)) return false;
  }
  return true;
}

// A number as a fixed field writes one: blanks around it, a sign, digits
// with at most one decimal point.
bool ReadsAsNumber(std::string_view v) {
  // "-12.5" and " 7 " read as numbers. "1 2" fails on the inner blank, "1.2.3" on the second
  // point, and "", "." or blanks alone because no digit was seen.
  v = common::Trim(v);
  if (!v.empty() && (v.front() == '-' || v.front() == '+')) v.remove_prefix(1);
  bool digit = false;
  bool point = false;
  for (const char c : v) {
    if (common::IsAsciiDigit(static_cast<unsigned char>(c))) {
      digit = true;
    } else if (c == '.' && !point) {
      point = true;
    } else {
      return false;
    }
  }
  return digit;
}

bool CodeIsListed(std::string_view codes, std::string_view value) {
  return internal::FindCodeMark(codes, value) != std::string_view::npos;
}

// Types 9 and 11: the date-like element values.
bool IsType9(std::string_view v) {
  // Accepts six fill characters or year and month as yyyymm, with hyphens for unknown digits:
  // "199912" and "19--1-" pass, "199913" fails. The first and fifth characters are compared
  // directly, so a value of four characters or fewer fails, while a missing sixth one counts as
  // found.
  if (v == std::string(6, kFill)) return true;
  const std::string_view c1 = Char(v, 0);
  const std::string_view c2 = Char(v, 1);
  const bool first = (c1 == "1" && InList(c2, "9-")) || (c1 == "2" && InList(c2, "01-")) ||
                     (c1 == "-" && InList(c2, "-0123456789"));
  if (!first || !InList(Char(v, 2), "-0123456789") || !InList(Char(v, 3), "-0123456789")) return false;
  const std::string_view c5 = Char(v, 4);
  const std::string_view c6 = Char(v, 5);
  return (c5 == "0" && InList(c6, "-123456789")) || (c5 == "1" && InList(c6, "-012")) ||
         (c5 == "-" && InList(c6, "-0123456789"));
}

// Six characters read as yymmdd, or all fills, or all zeros. The zeros need their own test because
// month 00 fails below. The day is not weighed against the month: "990230" passes, "990232" does
// not.
bool IsType11(std::string_view v) {
  if (v == std::string(6, kFill) || v == "000000") return true;
  if (!InList(Char(v, 0), "0123456789") || !InList(Char(v, 1), "0123456789")) return false;
  const std::string_view c3 = Char(v, 2);
  const std::string_view c4 = Char(v, 3);
  if (!((c3 == "0" && InList(c4, "123456789")) || (c3 == "1" && InList(c4, "012")))) return false;
  const std::string_view c5 = Char(v, 4);
  const std::string_view c6 = Char(v, 5);
  return (c5 == "0" && InList(c6, "123456789")) || ((c5 == "1" || c5 == "2") && InList(c6, "0123456789")) ||
         (c5 == "3" && InList(c6, "01"));
}

}  // namespace

void OrvikClassUtf8::ValidateMarcFixedFieldByKind(std::string& tag, std::string& indicators, std::string& text,
                                                  std::string_view material, int field_index) {
  const std::string_view format = marc_record_format_;
  const TagTable* table = nullptr;
  std::string used_material(material);
  // 006 and 007 are told apart by their first character in either table.
  const bool by_category = tag == "006" || tag == "007";
  // The size test matters because the search accepts runs of letters: a format of "BD" would
  // otherwise count as bibliographic.
  if (HasFormat(kBibFormats, format) && format.size() == 1) {
    table = &gblsConfigBTags;
    if (validate_bib_as_holdings_.find(tag) != std::string::npos) {
      table = &gblsConfigHTags;
      // The other table files its definitions under its own material, so an 008 of a format M
      // record checked as holdings looks for "H" entries, while an 006 or 007 keeps the material
      // the caller gave.
      if (!by_category) used_material = "H";
    }
  } else if (format == "A") {
    table = &gblsConfigATags;
    if (validate_auth_as_holdings_.find(tag) != std::string::npos) {
      table = &gblsConfigHTags;
      if (!by_category) used_material = "H";
    }
  } else if (format == "H") {
    table = &gblsConfigHTags;
    if (validate_holdings_as_bib_.find(tag) != std::string::npos) {
      table = &gblsConfigBTags;
      if (!by_category) used_material = "B";
    }
  }
  // A format outside the three groups has no table, so the field is left unchecked and nothing is
  // reported.
  if (table == nullptr) return;
  bool changed = false;
  ValidateMarcFixedField(tag, text, *table, used_material, changed);
  if (!changed) return;
  marc::Utf8MarcRecordClass& record = RecordUnderValidation();
  if (tag == "000") {
    record.Leader(text);
  } else {
    // The record works on its current field, so the pointer has to be set before the reset.
    record.FldPointer(field_index);
    record.FldReset(tag, indicators, text);
  }
  marc_record_modified_ = true;
}

void OrvikClassUtf8::ValidateMarcFixedField(std::string_view tag, std::string& text, const TagTable& table,
                                            std::string_view material, bool& changed) {
  const TagPointer* range = nullptr;
  if (tag == "000" && TestLeader()) range = &table.Ptr000;
  if (tag == "006" && Test006()) range = &table.Ptr006;
  if (tag == "007" && Test007()) range = &table.Ptr007;
  if (tag == "008" && Test008()) range = &table.Ptr008;
  // A switched-off test ends here in silence. It must not reach the "not defined" message at the
  // end, which is for a field that was looked up without a match.
  if (range == nullptr) return;

  bool applied = false;
  // Definitions count from 1, and a Last of 0 means there are none. Last is also held to the
  // table's size: with First 5, Last 9 and 8 slots, the loop visits 5 to 7.
  const int last = std::min<int>(range->Last, static_cast<int>(table.Ffd.size()) - 1);
  for (int d = std::max<int>(range->First, 1); range->Last != 0 && d <= last; ++d) {
    const FfdEntry& definition = table.Ffd[static_cast<std::size_t>(d)];
    if (definition.Tag != tag || !HasFormat(definition.Format, material)) continue;
    applied = true;

    // A blank in the mask marks an undefined position: mask "xx x" turns "abcd" into "ab d". A
    // mask that is empty or begins with a blank switches blanking off for this definition.
    if (ForceUndefinedFixedFieldsToBlank() && !definition.Mask.empty() && definition.Mask.front() != ' ') {
      const std::size_t positions = std::min(definition.Mask.size(), text.size());
      for (std::size_t p = 1; p <= positions; ++p) {
        // Leader/09 says how the record is coded; it is never blanked.
        if (definition.Mask[p - 1] != ' ' || text[p - 1] == ' ' || (tag == "000" && p == 10)) continue;
        text[p - 1] = ' ';
        ReportBuiltInChange(5, tag, static_cast<std::int16_t>(p), 1,
                            "Undefined position " + std::to_string(p) + " in " + std::string(tag) +
                                " field set to blank");
        changed = true;
      }
    }

    if (tag != "000") {
      const std::size_t min_length = definition.MinLength > 0 ? static_cast<std::size_t>(definition.MinLength) : 0;
      if (text.size() < min_length) {
        if (TestFixedFieldLength()) {
          // Reported before the padding, so the message shows the text as it came in. The padding
          // follows whether or not the length test is on.
          ReportBuiltInError(2, tag, -1, 0, std::string(tag) + " field (" + text + ") is too short");
        }
        text.resize(min_length, ' ');
      }
      // A maximum of zero, or one below the minimum, sets no limit; without that check it could
      // cut off the blanks just added.
      if (definition.MaxLength > 0 && definition.MaxLength >= definition.MinLength &&
          text.size() > static_cast<std::size_t>(definition.MaxLength)) {
        text.resize(static_cast<std::size_t>(definition.MaxLength));
      }
    }

    const int elements = std::min<int>(definition.DataCount, static_cast<int>(definition.Data.size()) - 1);
    for (int e = 1; e <= elements; ++e) {
      const FfdElement& element = definition.Data[static_cast<std::size_t>(e)];
      // Start counts from 1. A smaller value would wrap round when the element test subtracts one
      // in an unsigned type.
      if (element.Start >= 1) ValidateFixedFieldElement(tag, text, table, element, material);
    }
  }
  if (applied) return;
  if (tag == "000") {
    ReportBuiltInError(3, tag, -1, 0, "Leader not defined for record type " + marc_record_format_);
  } else {
    ReportBuiltInError(3, tag, -1, 0,
                       std::string(tag) + " (" + text + ") not defined for record type >" + marc_record_format_ + "<");
  }
}

void OrvikClassUtf8::ValidateFixedFieldElement(std::string_view tag, const std::string& text, const TagTable& table,
                                               const FfdElement& element, std::string_view material) {
  const std::size_t start = static_cast<std::size_t>(element.Start) - 1;
  // The value may be shorter than the element, or empty when the text ends before it. A negative
  // length is taken as 0, since as an unsigned count it would reach to the end of the text.
  const std::string value =
      start < text.size() ? text.substr(start, static_cast<std::size_t>(std::max<std::int16_t>(element.Length, 0)))
                          : std::string();
  const std::string_view codes = element.Codes;
  const std::string fills4(4, kFill);
  bool accepted = true;
  switch (element.ElementType) {
    case 1: {
      if (value.empty()) break;
      const std::size_t mark = internal::FindCodeMark(codes, value);
      // A language of three blanks is undefined but for formats D, F and M.
      const bool blank_language = tag == "008" && element.Start == 36 && value == "   " &&
                                  !(material == "D" || material == "F" || material == "M");
      accepted = mark != std::string_view::npos && !blank_language;
      // The mark is an index into the code list and may be used only once npos has been ruled out.
      if (accepted) ReportObsoleteFixedFieldCode(tag, text, table, element, value, codes[mark], material);
      break;
    }
    // Each character is a code of its own and gets its own message, giving the position of the
    // whole element.
    case 2:
      for (const char c : value) {
        const std::string one(1, c);
        const std::size_t mark = internal::FindCodeMark(codes, one);
        if (mark == std::string_view::npos) {
          std::string kind = "Undefined";
          std::string date;
          ReportOneFixedFieldError(one, element.Name, tag, element.Start, element.Length, kind, date, text);
        } else {
          ReportObsoleteFixedFieldCode(tag, text, table, element, one, codes[mark], material);
        }
      }
      return;
    case 3: accepted = value == "---" || value == "nnn" || ReadsAsNumber(value); break;
    case 4: accepted = value == "---" || AllInList(value, 3, "0123456789"); break;
    case 5: accepted = value == "    " || AllInList(value, 4, date_characters_); break;
    // When the last two characters are blank, only the first two are tested, so "19  " needs just
    // "1" and "9" among the date characters.
    case 6:
      if (value == "    ") break;
      accepted = Char(value, 2) == " " && Char(value, 3) == " " ? AllInList(value, 2, date_characters_)
                                                                 : AllInList(value, 4, date_characters_);
      break;
    // The codes come from the bibliographic table's 008, whichever table is in use. If that list
    // cannot be found, the value passes.
    case 7: {
      std::int16_t definition = 0;
      std::int16_t language = 0;
      if (!FindLanguageElement(definition, language)) break;
      const FfdElement& list =
          gblsConfigBTags.Ffd[static_cast<std::size_t>(definition)].Data[static_cast<std::size_t>(language)];
      accepted = CodeIsListed(list.Codes, value);
      break;
    }
    case 8: accepted = CodeIsListed(codes, value) || value == "---" || value == "nnn" || ReadsAsNumber(value); break;
    case 9: accepted = IsType9(value); break;
    // Digits and "u" may mix, so "199u" passes; "19 u" fails, as blanks count only when all four
    // are blank.
    case 10:
      accepted = value == fills4 || value == "    " || value == "uuuu" || AllInList(value, 4, "0123456789u");
      break;
    case 11: accepted = IsType11(value); break;
    case 12: accepted = value == std::string(3, kFill) || ReadsAsNumber(value); break;
    // An unknown element type accepts any value.
    default: break;
  }
  if (accepted) return;
  std::string kind = "Undefined";
  std::string date;
  ReportOneFixedFieldError(value, element.Name, tag, element.Start, element.Length, kind, date, text);
}

void OrvikClassUtf8::ReportObsoleteFixedFieldCode(std::string_view tag, const std::string& text, const TagTable& table,
                                                  const FfdElement& element, std::string_view value, char mark,
                                                  std::string_view material) {
  // "^" marks a code as obsolete outright. "+" makes it depend on the table's dated entries,
  // searched below.
  if ((mark != '+' && mark != '^') || !ReportObsolete()) return;
  if (mark == '^') {
    std::string kind = "Obsolete";
    std::string date;
    ReportOneFixedFieldError(value, element.Name, tag, element.Start, element.Length, kind, date, text);
    return;
  }
  const std::size_t start = static_cast<std::size_t>(element.Start) - 1;
  const std::string whole =
      start < text.size() ? text.substr(start, static_cast<std::size_t>(std::max<std::int16_t>(element.Length, 0)))
                          : std::string();
  // The key holds the whole element, even when `value` is just one character of it.
  const std::string key =
      std::string(tag) + internal::TwoDigits(element.Start) + internal::TwoDigits(element.Length) + whole;
  if (element.FirstObsolete < 1) return;
  const int last = std::min<int>(element.LastObsolete, static_cast<int>(table.Obsolete.size()) - 1);
  for (int i = element.FirstObsolete; i <= last; ++i) {
    const ObsoleteEntry& entry = table.Obsolete[static_cast<std::size_t>(i)];
    if (entry.Key != key || !HasFormat(entry.Formats, material) || !IsObsoleteForThisRecord(entry.Date)) continue;
    std::string kind = "Obsolete";
    // A copy, because the message builder may clear the date it is given.
    std::string date = entry.Date;
    ReportOneFixedFieldError(value, element.Name, tag, element.Start, element.Length, kind, date, text);
  }
}

// `message` comes in as the kind word and leaves as the finished text, so callers pass a fresh
// string each time.
void OrvikClassUtf8::ReportOneFixedFieldError(std::string_view value, std::string_view name, std::string_view tag,
                                              std::int16_t start, std::int16_t length, std::string& message,
                                              std::string& date, std::string_view field_text) {
  // The kind word decides the number; the message may hold "obsolete" in a
  // name or a field's text without being about an obsolete code.
  const bool obsolete = message == "Obsolete";
  const std::string v = value == " " ? "[blank]" : std::string(value);
  const bool leader = tag == "000";
  const std::string p = std::to_string(start - 1);
  std::string text = message + " code (" + v + ")";
  if (!name.empty()) {
    text += " in " + std::string(name) + (leader ? " of Leader" : " of field: " + std::string(field_text));
  } else if (length <= 1) {
    text += leader ? " at Leader/" + p : " at " + std::string(tag) + "/" + p;
  } else {
    // Positions are shown counted from 0: start 36 with length 3 gives "35-37".
    const std::string range = p + "-" + std::to_string(start + length - 2);
    text += leader ? " in Leader/" + range : " in " + std::string(tag) + "/" + range;
  }
  if (!date.empty() && !reporting_all_obsolete_) {
    if (!ReportAllObsolete()) {
      text += " for records created after " + date;
      if (IncludeDateOfCreationInObsoleteMessages()) text += " (this item created " + entry_year_ + ")";
    }
    date.clear();
  }
  message = text;
  ReportBuiltInError(obsolete ? 1 : 2, tag, static_cast<std::int16_t>(start - 1), length, message);
}

bool OrvikClassUtf8::FindLanguageElement(std::int16_t& definition, std::int16_t& element) {
  if (!type7_looked_up_) {
    // Set before the search, so a failed lookup is not repeated either.
    type7_looked_up_ = true;
    const TagTable& table = gblsConfigBTags;
    const int last = std::min<int>(table.Ptr008.Last, static_cast<int>(table.Ffd.size()) - 1);
    for (int d = std::max<int>(table.Ptr008.First, 1); d <= last && type7_definition_ == 0; ++d) {
      const FfdEntry& def = table.Ffd[static_cast<std::size_t>(d)];
      // The format list must match exactly. The first such definition ends the search, even if it
      // has no element starting at 36.
      if (def.Tag != "008" || def.Format != "BDFMPSU") continue;
      type7_definition_ = static_cast<std::int16_t>(d);
      const int elements = std::min<int>(def.DataCount, static_cast<int>(def.Data.size()) - 1);
      for (int e = 1; e <= elements; ++e) {
        if (def.Data[static_cast<std::size_t>(e)].Start == 36) {
          type7_element_ = static_cast<std::int16_t>(e);
          break;
        }
      }
    }
  }
  definition = type7_definition_;
  element = type7_element_;
  // Zero stands for not found. The sizes are checked on each call because the caller indexes the
  // table with both numbers at once.
  return definition > 0 && element > 0 &&
         static_cast<std::size_t>(definition) < gblsConfigBTags.Ffd.size() &&
         static_cast<std::size_t>(element) < gblsConfigBTags.Ffd[static_cast<std::size_t>(definition)].Data.size();
}

}  // namespace quillmend::validation
