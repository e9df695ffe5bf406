// Which routine runs for a special number. A routine's family adds its row
// here: the test it answers with, the routine it shares between test and
// force (told apart by the correct flag), or the force it corrects with.
// Numbers without a row answer "no result" in a test and change nothing
// in a force.
#include "validation/orvik_class_utf8.h"

#include <algorithm>
#include <iterator>
#include <string>
#include <utility>

namespace quillmend::validation {

// Finds the row of a number in a compile-time table and hands out a pointer into it, valid for the
// whole run, or null when the number has no row. SpecialTest tries the test column before the
// shared one, which it calls with false; SpecialForce tries force before shared, which it calls
// with true. Row 32 relies on this: its shared routine is reached only by a force, because its
// test column is filled.
const OrvikClassUtf8::SpecialRoutineRow* OrvikClassUtf8::SpecialRoutineOf(std::int16_t number) {
  using O = OrvikClassUtf8;
  // By number; test, shared (flag), force.
  static constexpr SpecialRoutineRow kRows[] = {
      {1, &O::SpecialTest_00001_PositionsInSet, nullptr, nullptr},
      {2, nullptr, &O::SpecialTest_00002_FixedFieldCodeAgainstSubfield, nullptr},
      {4, nullptr, &O::SpecialTest_00004_TextLength, nullptr},
      {5, nullptr, &O::SpecialTest_00005_CodeOrder, nullptr},
      {6, &O::SpecialTest_00006_AnyCharacterInSet, nullptr, nullptr},
      {7, nullptr, &O::SpecialTest_00007_IllustrationCodes, nullptr},
      {9, nullptr, &O::SpecialTest_00009_RedundantCodes, nullptr},
      {10, nullptr, &O::SpecialTest_00010_StandardNumbers, nullptr},
      {11, &O::SpecialTest_00011_RecordYear, nullptr, nullptr},
      {12, &O::SpecialTest_00012_FieldPresent, nullptr, nullptr},
      {13, nullptr, &O::SpecialTest_00013_WrapperRemoval, nullptr},
      {14, &O::SpecialTest_00014_CountCompare, nullptr, nullptr},
      {15, &O::SpecialTest_00015_EqualFieldCounts, nullptr, nullptr},
      {17, &O::SpecialTest_00017_LanguageOfWork, nullptr, nullptr},
      {18, nullptr, nullptr, &O::SpecialForce_00018_ChangeTag},
      {21, nullptr, &O::SpecialTest_00021_WrapperCharacters, nullptr},
      // The test examines as 21 does; the force adds wrappers instead.
      {22, nullptr, &O::SpecialTest_00021_WrapperCharacters, &O::SpecialForce_00022_AddWrapperCharacters},
      {23, nullptr, &O::SpecialTest_00023_LeadCharacters, nullptr},
      {24, nullptr, &O::SpecialTest_00024_FirstLetterCapital, nullptr},
      {25, nullptr, &O::SpecialTest_00025_SubfieldWrapperCharacters, nullptr},
      {27, nullptr, nullptr, &O::SpecialForce_00027_DeleteFieldOrSubfield},
      {32, &O::SpecialTest_00032_PronounReference, &O::SpecialForce_00032_PronounReference, nullptr},
      {33, nullptr, &O::SpecialTest_00033_SpacesAroundDashes, nullptr},
      {37, nullptr, nullptr, &O::SpecialForce_00037_AddFieldOrSubfield},
      {38, &O::SpecialTest_00038_ComparePositions, nullptr, nullptr},
      {39, &O::SpecialTest_00039_ComparePositionWithText, nullptr, nullptr},
      {40, nullptr, &O::SpecialTest_00040_ReplaceSubfield, nullptr},
      {41, &O::SpecialTest_00041_CharactersInTagRange, nullptr, nullptr},
      {42, &O::SpecialTest_00042_PublicationDateAgainst008, nullptr, nullptr},
      {43, nullptr, &O::SpecialTest_00043_SubfieldTextReplacement, nullptr},
      {45, &O::SpecialTest_00045_SubfieldDate, nullptr, nullptr},
      {46, &O::SpecialTest_00046_PositionComparison, nullptr, nullptr},
      {47, &O::SpecialTest_00047_SubfieldValueInListFile, nullptr, nullptr},
      {48, nullptr, &O::SpecialTest_00048_SubfieldCodeChange, nullptr},
      {49, &O::SpecialTest_00049_NonLatinOutside880, nullptr, nullptr},
      {50, nullptr, &O::SpecialTest_00050_SubdivisionReplacement, nullptr},
      {51, nullptr, &O::SpecialTest_00051_FirstWordCase, nullptr},
      {52, &O::SpecialTest_00052_CitationRedundancy, nullptr, nullptr},
      {53, &O::SpecialTest_00053_675Field, nullptr, nullptr},
  };
  // The binary search below needs ascending numbers, so a row put in the wrong place stops the
  // build. Equal neighbours pass this check, and the search would then reach only the first of
  // them.
  static_assert(std::is_sorted(std::begin(kRows), std::end(kRows),
                               [](const SpecialRoutineRow& a, const SpecialRoutineRow& b) { return a.number < b.number; }),
                "rows are kept by number");
  // Lands on the first row whose number is not below the one asked for: 3 lands on row 4, and 60
  // on the end.
  const auto* row = std::lower_bound(std::begin(kRows), std::end(kRows), number,
                                     [](const SpecialRoutineRow& r, std::int16_t n) { return r.number < n; });
  // The end is ruled out before the row is read. The equality turns a near miss into null, as when
  // 3 has landed on row 4.
  return row != std::end(kRows) && row->number == number ? row : nullptr;
}

// Puts a corrected text into the entry and reports the change. The record itself is not touched
// and special_record_modified_ is not set, so callers see to both. The tag must not view the
// entry's own text, which is replaced before the tag is copied.
void OrvikClassUtf8::CorrectEntry(FieldInvolved& entry, std::string text, std::string_view tag,
                                  std::string change_text) {
  entry.Text = std::move(text);
  // 1 marks a replaced text; force 27 sets 2 on an entry whose whole field is to go.
  entry.State = 1;
  dll_change_.Text = std::move(change_text);
  dll_change_.Tag = std::string(tag);
}

}  // namespace quillmend::validation
