// Search and sorting forms the record object builds from cataloguing texts:
// standard numbers, call numbers, Roman numerals, linkage pieces and the
// other pure text rules of text/text_numbers.cpp, text/text_callno.cpp
// and their neighbours. The record's members are thin wrappers that add the
// record's UTF-8 mode and its character object; tests call these directly.
//
// The standard-number and call-number forms are matched byte for byte
// against the forms the ILS keeps in its index tables, so every blank they
// produce matters. Positions are 1-based where a rule speaks of them;
// nothing here reads past a view's end, whatever the input.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "charset/utf8_char_class.h"
#include "marc/text/text_rules_internal.h"

namespace quillmend::marc::text_forms {

// --- Standard numbers (text/text_numbers.cpp) -----------------------------

// Removes from `text` every element that is not in `allowed` (exact bytes).
void KeepOnlyCharacters(std::string& text, std::string_view allowed);

// Search form of a standard number by its field's tag: "010"/"020" keep
// capitals, digits and single blanks; "022" also turns hyphens into blanks;
// "035" loses a leading "(...)" prefix; other tags are only trimmed.
std::string NormalizeStandardNumber(std::string_view tag, std::string_view text, bool utf8);

// True when the check character of an ISBN-10/13, ISSN or ISMN is right.
bool CheckISXN(std::string_view number, bool utf8);

// ISBN-13 (978 only) to ISBN-10 and back; a qualifier after the number is
// kept. An unusable argument comes back as described at each rule.
std::string ConvertISBN13To10(std::string_view isbn13);
std::string ConvertISBN10To13(std::string_view isbn10);

// --- Call numbers (text/text_callno.cpp) ----------------------------------

// The search form of a call number under its scheme: "1"/"D" Dewey,
// "0"/"2"/"L"/"N" LC, "3"/"S" SuDoc, anything else the plain form. `chars`
// is working storage. `yield` (may be empty) runs once per character of the
// Dewey walk.
std::string NormalizeCallNumber(std::string_view call_number, std::string_view type, bool utf8,
                                charset::Utf8CharClass& chars,
                                const std::function<void()>& yield = {});

// --- Linkage, full stop, reproduction data, call-number test
//     (text/text_pieces.cpp) --------------------------------------------

// Splits a $6 text ("880-01/(3/r") into tag, two-digit (or longer)
// occurrence and a suffix that begins with "/" when not empty.
void IdentifySubfield6Pieces(std::string_view text, std::string& tag, std::string& sequence,
                             std::string& suffix);

// 1 when the final full stop belongs to the text (or there is none), 2 when
// it is punctuation, 3 when undecided. `field_texts` gives the texts of the
// record's undeleted fields, asked for only when the word itself decides
// nothing.
int IsTheFullStopAtTheEndProbablyIntegral(std::string_view text, bool utf8,
                                          charset::Utf8CharClass& chars,
                                          const std::function<std::vector<std::string>()>& field_texts);

// 533 $7 fixed data to 539 subfields and back (always 15 characters).
std::string Convert533Sfd7To539(std::string_view sfd7);
std::string Convert539To533Sfd7(std::string_view field539);

// Whether an 852 field holds a real call number. `normalize` gives the
// plain comparison form (trimmed); `site_database` is the configured name
// of the ILS database with the placeholder rule, in comparison form ("" for
// none).
bool TestForCallNumber(std::string_view indicators, std::string_view field, std::string_view tnp,
                       std::string_view site_database,
                       const std::function<std::string(std::string_view)>& normalize);

// Piecewise readers of a call number: the class letters, then the numbers.
// Each consumes `text` from the front.
void ExtractCallNumberLetters(std::string& text, std::string& letters, bool& slash_digit,
                              charset::Utf8CharClass& chars);
void ExtractCallNumberNumbers(std::string& text, std::string& piece, bool wide_first, bool closing,
                              std::string& pending, charset::Utf8CharClass& chars);

// --- Series numbering and Roman numerals (text/text_series.cpp) ----------

// The record's characters the filing form of a series numbering reads, in the
// record's encoding at the moment of the call.
struct SeriesNumberingMarks {
  text_rules::TextMode mode;
  std::string delimiter;
  std::string superscript0, miagkii_znak, angstrom, degree;
  std::string superscripts;  // the forms of superscript 0 to 9, joined
  std::string subscripts;    // the forms of subscript 0 to 9, joined
};
// Filing form of a series numbering: upper-case words and eight-digit
// numbers, captions dropped, series designations as SER / NEW SER / HORS SER,
// leading words of the series title removed.
std::string SeriesNumberingFilingForm(std::string_view original_heading, std::string_view heading,
                                      std::string_view numbering, const SeriesNumberingMarks& marks);
// The caption steps of the filing form, in the order it takes them (the last
// two only for a numbering with a digit). Each puts the number marker (a
// blank, the delimiter, a blank) where a caption stood and changes nothing
// else; the later steps of the form would hide most of what they do, so
// they are reached here one by one.
// A number sign made of an N and `mark` (raised o, degree sign, ...) after
// it, with or without "." or ":" between; a raised zero after "8" dropped,
// after other characters kept; the mark elsewhere as its comparison form.
std::string ReplaceNumberingMark(std::string_view text, std::string_view mark, const SeriesNumberingMarks& marks);
// "N.O", "N:O", "N:R" and "N;O" in any case.
std::string ReplaceNumberSignAbbreviations(std::string_view text, const SeriesNumberingMarks& marks);
// The volume caption "v" (and first "V" when `upper_first`); trimmed.
std::string MarkVolumeLetterCaptions(std::string_view text, bool upper_first, const SeriesNumberingMarks& marks);
// The single-letter captions among `letters` (upper case first when
// `upper_first`), letters of series designations and initials kept; trimmed.
std::string MarkSingleLetterCaptions(std::string_view letters, std::string_view text, bool upper_first,
                                     const SeriesNumberingMarks& marks);

// Series-numbering vocabulary (generated/series_vocabulary_data.h): a list is
// one padded text, " W1 W2 ... Wn ". True when " words " occurs in the list,
// so several words pass when they stand next to each other in it.
bool InWordList(std::string_view list, std::string_view words);
// The canonical abbreviation of a word in an abbreviation list (" ABDR ABDRUCK
// *ABD "): the starred word after the word's first occurrence, at most 50
// characters; empty when the word is not in the list. A canonical word itself
// is never found, so it stays as it is.
std::string CanonicalAbbreviation(std::string_view list, std::string_view word);

// The comparison form with every number padded to eight digits (leading
// zeros dropped first; eight or more digits stand as they are).
std::string PaddedNumbersForm(std::string_view text, const text_rules::TextMode& mode);
// PaddedNumbersForm from its first number on; a text without digits loses a
// leading chapter caption first.
std::string NumbersOnlyForm(std::string_view text, const text_rules::TextMode& mode);
// Patterns of a numbering: numbers "0", a Roman numeral "R" and (second
// reduction, on the text as written) lone capitals "A".
std::string ReduceSeriesNumberingToPattern1(std::string_view numbering, const text_rules::TextMode& mode);
std::string ReduceSeriesNumberingToPattern2(std::string_view numbering, const text_rules::TextMode& mode,
                                            charset::Utf8CharClass& chars);
// The text without a leading "Ch.", "Kap.", "Chapter", "Chap.", "Chapitre"
// or "Kapitel" (in any case), trimmed; otherwise unchanged.
std::string RemoveChapterCaption(std::string_view text, bool utf8);

// Value of a text of Roman digits read right to left (blanks skipped); 0
// when any other character occurs or the text is empty.
std::int32_t RomanNumberValue(std::string_view text);
// True when `text`, exactly as given, is a written form (subtractive or
// additive per order) of the value of `normalized`, its comparison form.
bool IsThisARomanNumeral(std::string_view text, std::string_view normalized);

// --- Sorting forms of dates (text/text_dates.cpp) -------------------------

// Era flags of an upper-cased date text: B.C. and "second date A.D."; the
// comma before the marker found is mended in place.
void DateEraFlags(std::string& text, bool& bc, bool& ad);
// The text without era words, "ca.", "fl.", "active" and the like and
// without brackets, blanks squeezed and trimmed.
std::string RemoveDateQualifiers(std::string_view text);
// Key of a name's dates ($d); MMDD of a month-and-day text ("" for "").
std::string SfdSortingFormD(std::string_view text, const text_rules::TextMode& mode);
std::string SfdSortingFormDExtension(std::string_view month_and_day, const text_rules::TextMode& mode);
// The text from its first year (or first digit 1-9) on; the text itself
// when it has none.
std::string FindDateInString(std::string_view text);
// Key of a chronological subdivision ($y), or the comparison form of a
// text that holds no period.
std::string SfdSortingFormY(std::string_view text, const text_rules::TextMode& mode);
// Whether an upper-cased text begins with a month name or its three-letter
// form as a whole word; `month` gets "01".."12" or "".
bool IsMonthName(std::string_view text, std::string& month, const text_rules::TextMode& mode);
// True when `position` (1-based, a " TO " there) is above 0 and a digit 1-9
// follows the " TO ".
bool DigitFollowsTo(std::string_view text, long position);
// Rewrites period words (centuries, "to 1500", "before 1800") of a text
// with a blank: 0 nothing recognised, 1 `text` is the final key, 2 `text`
// is a year range to key.
int PeriodWordsToYears(std::string& text, std::size_t last_blank, bool& bc, bool& ad,
                       const text_rules::TextMode& mode);

// --- Place names (text/text_places.cpp) -----------------------------------

// What the place-name rules need of the record.
struct PlaceRules {
  text_rules::TextMode mode;
  std::string acute;        // the combining acute in the record's encoding
  bool australian = false;  // Australian states are jurisdictions of their own
};

// True for a comparison form that names a kind of jurisdiction.
bool IndirectSubdivisionFormIsJurisdiction(std::string_view normalized);
// Spells out a qualifier ("Ill." gives "Illinois"); some keep the qualified
// name whole in `field` instead. An unknown qualifier changes nothing.
void ExpandPlaceAbbreviation(std::string& qualifier, std::string_view old_field, std::string& field,
                             const PlaceRules& rules);
// "Chicago (Ill.)" as $zIllinois $zChicago.
std::string IndirectSubdivisionForm(std::string_view heading, const PlaceRules& rules);
// "New York (State)" as "N.Y."; an unlisted name unchanged.
std::string AbbreviatePlaceName(std::string_view name, bool only_abbreviations, const PlaceRules& rules);

}  // namespace quillmend::marc::text_forms
