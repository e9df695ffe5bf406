// Fixed-length data of reproductions: the fifteen positions of 533 $7 (type
// of date, dates, place, frequency, regularity, form of item), and a 539
// field put into the same form, tested against the elements of the
// bibliographic 008 definitions.
#include "validation/orvik_class_utf8.h"

#include <string>

#include "marc/utf8_marc_record.h"
#include "validation/setup/validator_internal.h"

namespace quillmend::validation {
namespace {

// One position of the form: where it lies, and the 008 definition and
// element start that code it.
struct ReproductionRow {
  int position;  // 1-based in the form
  int length;
  int definition;  // index into kDefinitionFormats
  // The start position in the 008 by which the element is found; it is unrelated to the position
  // in the form.
  std::int16_t start;
  // The 539 subfield that holds the same value, used to build the form and to name the place in
  // messages.
  char subfield_539;
};

// Entry 0 stands for the elements common to all formats and is searched by a separate method, so
// only entries 1 and 2 are passed on as formats.
constexpr std::string_view kDefinitionFormats[3] = {"BDFMPSU", "B", "S"};
// The rows cover the form without gaps: 1 + 4 + 4 + 3 + 1 + 1 + 1 = 15. Their order matters too,
// since the regularity test reads the frequency stored by the row before it.
constexpr ReproductionRow kRows[7] = {
    {1, 1, 0, 7, 'a'}, {2, 4, 0, 8, 'b'},   {6, 4, 0, 12, 'c'}, {10, 3, 0, 16, 'd'},
    {13, 1, 2, 19, 'e'}, {14, 1, 2, 20, 'f'}, {15, 1, 1, 18, 'g'},
};
// Indexes into kRows; they must follow if rows are moved or inserted.
constexpr std::size_t kFrequencyRow = 4;
constexpr std::size_t kRegularityRow = 5;

// An empty material would be found in any string, hence the first test.
bool HasFormat(std::string_view formats, std::string_view material) {
  return !material.empty() && formats.find(material) != std::string_view::npos;
}

// "u" stands for an unknown digit, as in "19uu". Empty text passes.
bool DigitsOrU(std::string_view text) {
  for (const char c : text) {
    if (c != 'u' && !common::IsAsciiDigit(static_cast<unsigned char>(c))) return false;
  }
  return true;
}

}  // namespace

// Rewrites the 539 as a 533 $7 form and sends it through the control subfield test, with "539"
// passed along to tell the two apart. The 001 identifies the record, and a record without one is
// not tested.
void OrvikClassUtf8::ValidateMarcVariableField539(std::string_view text) {
  marc::Utf8MarcRecordClass& record = RecordUnderValidation();
  // Looking up the 001 moves the current field. It is put back before the first return, so the
  // caller can go on from the 539.
  const int current = record.FldPointer();
  const bool has_001 = record.FldFindFirst("001");
  const std::string number = has_001 ? record.FldText() : std::string();
  record.FldPointer(current);
  if (!has_001) return;
  // The same 539 of the same record, met again, is not tested again.
  if (number != memo_539_record_) {
    memo_539_record_ = number;
    memo_539_text_ = text;
  } else {
    // Only the last text is remembered: for fields A, B, A in one record the second A is tested
    // again.
    if (text == memo_539_text_) return;
    memo_539_text_ = text;
  }

  // The reproduction test reads only the form.
  ValidateMarcVariableFieldControlSubfield("533", "9", ReproductionFormOf539(text), "539");
}

// Starts from fifteen blanks, so a missing subfield leaves its positions blank. Values are cut to
// the row's length and placed from the left: "ny" in $d fills the tenth and eleventh positions and
// leaves the twelfth blank. The form thus keeps its length of 15.
std::string OrvikClassUtf8::ReproductionFormOf539(std::string_view text) {
  marc::Utf8MarcRecordClass& record = RecordUnderValidation();
  std::string form(15, ' ');
  for (const ReproductionRow& row : kRows) {
    std::string value;
    if (record.ExtractSubfield(text, std::string(1, row.subfield_539), value) == 0) continue;
    value = value.substr(0, static_cast<std::size_t>(row.length));
    form.replace(static_cast<std::size_t>(row.position - 1), value.size(), value);
  }
  return form;
}

// The first part finds the 008 definitions and elements that code the form, once for all later
// calls; the second part tests the seven rows against them.
void OrvikClassUtf8::ReproductionTest(std::string_view form, bool is_539) {
  if (!reproduction_elements_found_) {
    std::int16_t element = 0;
    // First the definition numbers, one for each entry of kDefinitionFormats. The element found
    // along the way is not kept; the loop over the rows below looks up each one.
    for (std::size_t d = 0; d < 3; ++d) {
      std::int16_t definition = 0;
      // Any element of the definition finds it.
      for (const ReproductionRow& row : kRows) {
        if (row.definition != static_cast<int>(d)) continue;
        if (d == 0) {
          FindAllFormats008Element(definition, element, row.start);
        } else {
          FindBib008Element(definition, element, kDefinitionFormats[d], row.start);
        }
        break;
      }
      reproduction_definitions_[d] = definition;
    }
    // Zero means not found. Returning before the flag is set leaves the whole form untested for
    // this call.
    for (const std::int16_t d : reproduction_definitions_) {
      if (d == 0) return;  // searched again at the next call
    }
    for (std::size_t r = 0; r < 7; ++r) {
      std::int16_t definition = 0;
      if (kRows[r].definition == 0) {
        FindAllFormats008Element(definition, element, kRows[r].start);
      } else {
        FindBib008Element(definition, element, kDefinitionFormats[kRows[r].definition], kRows[r].start);
      }
      reproduction_elements_[r] = element;
    }
    reproduction_elements_found_ = true;
  }
  bool reported = false;
  for (std::size_t r = 0; r < 7; ++r) {
    // An element the table lacks leaves its position untested.
    if (reproduction_elements_[r] == 0) continue;
    // The frequency travels through a member, since the frequency and regularity rows are tested
    // in separate calls.
    ValidateMarcVariableFieldControlSubfieldElement(
        reported, is_539, "533", form, kRows[r].position, kRows[r].length,
        reproduction_definitions_[static_cast<std::size_t>(kRows[r].definition)], reproduction_elements_[r],
        reproduction_frequency_, reproduction_elements_[kFrequencyRow], reproduction_elements_[kRegularityRow], "");
  }
}

// Cuts one value out of the form and tests it by the element's type. Definition and element
// numbers count from 1, so 0 or a number past the table ends the call without a message.
void OrvikClassUtf8::ValidateMarcVariableFieldControlSubfieldElement(
    bool& reported, bool is_539, std::string_view tag, std::string_view form, int position, int length,
    std::int16_t definition, std::int16_t element, std::string& frequency, std::int16_t frequency_element,
    std::int16_t regularity_element, std::string_view date) {
  const TagTable& table = gblsConfigBTags;
  if (definition < 1 || static_cast<std::size_t>(definition) >= table.Ffd.size()) return;
  const FfdEntry& entry = table.Ffd[static_cast<std::size_t>(definition)];
  if (element < 1 || static_cast<std::size_t>(element) >= entry.Data.size()) return;
  const FfdElement& e = entry.Data[static_cast<std::size_t>(element)];
  const std::size_t from = static_cast<std::size_t>(position - 1);
  // substr would throw for a start beyond the end, so a form too short for this position yields an
  // empty value.
  const std::string text(from < form.size() ? form.substr(from, static_cast<std::size_t>(length)) : std::string_view());
  // Element numbers count within a definition, so the definition has to match as well.
  const bool is_frequency = definition == reproduction_definitions_[2] && element == frequency_element;
  const bool is_regularity = definition == reproduction_definitions_[2] && element == regularity_element;
  if (is_frequency) frequency = text;

  // A code found in the list: its mark decides.
  const auto marked = [&](std::string_view code, char mark) {
    // "^" makes the code obsolete outright; "+" sends it to the dated entries, which decide by
    // format and date. Other marks raise no message, and neither of these two does while
    // ReportObsolete() is off.
    if (mark == '^') {
      if (ReportObsolete()) ReportOneControlSubfieldError(reported, is_539, code, "Obsolete", date, position, length, tag);
    } else if (mark == '+' && ReportObsolete() && e.FirstObsolete > 0) {
      // Dated entries are keyed as the 008's own.
      const std::string key = "008" + internal::TwoDigits(e.Start) + internal::TwoDigits(e.Length) + std::string(code);
      // Keeps the range within the table even if the element's last index lies beyond it.
      const int last = std::min<int>(e.LastObsolete, static_cast<int>(table.Obsolete.size()) - 1);
      for (int i = e.FirstObsolete; i <= last; ++i) {
        const ObsoleteEntry& o = table.Obsolete[static_cast<std::size_t>(i)];
        if (o.Key == key && HasFormat(o.Formats, marc_record_format_) && IsObsoleteForThisRecord(o.Date)) {
          ReportOneControlSubfieldError(reported, is_539, code, "Obsolete", o.Date, position, length, tag);
        }
      }
    }
  };
  // In the list a code is followed directly by its mark. A code at the very end has none and gets
  // "*", which triggers nothing. An obsolete code still returns true, so it is not reported as
  // undefined too.
  const auto look_up = [&](std::string_view code) {
    const std::size_t at = e.Codes.find(code);
    if (at == std::string::npos) return false;
    const std::size_t mark = at + code.size();
    marked(code, mark < e.Codes.size() ? e.Codes[mark] : '*');
    return true;
  };

  // Type 1 takes the whole value as one code, type 2 takes each character as a code of its own,
  // and types 5 and 6 check dates by their characters without a list. Values of other types are
  // not tested.
  switch (e.ElementType) {
    case 1:
      if (look_up(text)) return;
      // An "n" missing from the list is accepted unless the record is a serial. The stored
      // frequency then stays "n", and a blank regularity is accepted with it in the next row.
      if (is_frequency && text == "n") {
        if (!RecordUnderValidation().SerialBibliographicRecord()) return;
        // For a serial the "n" is reported, and the stored value is replaced so that it cannot
        // excuse a blank regularity afterwards.
        frequency = "?";
      } else if (is_regularity && text == " " && frequency == "n") {
        return;
      }
      ReportOneControlSubfieldError(reported, is_539, text, "Undefined", date, position, length, tag);
      return;
    case 2:
      for (std::size_t i = 0; i < text.size(); ++i) {
        const std::string code = text.substr(i, 1);
        if (!look_up(code)) ReportOneControlSubfieldError(reported, is_539, code, "Undefined", date, position, length, tag);
      }
      return;
    case 5:
      // Four blanks mean no date and pass; blanks mixed with digits do not.
      if (text != "    " && !DigitsOrU(text)) {
        ReportOneControlSubfieldError(reported, is_539, text, "Undefined", date, position, length, tag);
      }
      return;
    case 6: {
      if (text == "    ") return;
      // The last two positions may be blank together: "04  " is tested as "04" and passes, while
      // "04 1" is tested whole and fails on its blank.
      const std::string_view tested =
          text.size() == 4 && text.substr(2) == "  " ? std::string_view(text).substr(0, 2) : std::string_view(text);
      if (!DigitsOrU(tested)) ReportOneControlSubfieldError(reported, is_539, text, "Undefined", date, position, length, tag);
      return;
    }
    default:
      return;
  }
}

// Builds the message for both sources. For a 539 it names the subfield, found through the row's
// position; for a 533 it gives positions counted from 0.
void OrvikClassUtf8::ReportOneControlSubfieldError(bool& reported, bool is_539, std::string_view code,
                                                   std::string_view word, std::string_view date, int position,
                                                   int length, std::string_view tag) {
  reported = true;
  std::string text = std::string(word) + " value (" + std::string(code);
  if (is_539) {
    char subfield = 'a';
    for (const ReproductionRow& row : kRows) {
      if (row.position == position) subfield = row.subfield_539;
    }
    text += ") in 539/" + std::string(1, subfield);
  } else if (length <= 1) {
    text += ") at " + std::string(tag) + "/" + std::to_string(position - 1);
  } else {
    // Position 2 with length 4 gives "533/1-4"; a single character at position 14 gives "533/13"
    // by the branch above.
    text += ") in " + std::string(tag) + "/" + std::to_string(position - 1) + "-" + std::to_string(position + length - 2);
  }
  // The date limit is added only for dated obsolete entries, and left out when all obsolete codes
  // are reported regardless of date, where it would not apply.
  if (!date.empty() && !reporting_all_obsolete_ && !ReportAllObsolete()) {
    text += " for records created after " + std::string(date);
    if (IncludeDateOfCreationInObsoleteMessages()) text += " (this item created " + entry_year_ + ")";
  }
  // Filed under 533 for a 539 too; just the text tells them apart. Obsolete values are error 1,
  // undefined ones error 2.
  ReportBuiltInError(word == "Obsolete" ? 1 : 2, "533", static_cast<std::int16_t>(position - 1),
                     static_cast<std::int16_t>(length), text);
}

}  // namespace quillmend::validation
