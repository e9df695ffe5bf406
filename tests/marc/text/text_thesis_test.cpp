/*
 * Checks ParseThesisNote, which splits a thesis note into degree, miscellaneous text, institution
 * and date, or answers with a code when it cannot. ByteRules builds the hooks the parser calls,
 * and some tests replace them or add a yield hook. Most tests are tables of NoteCase rows handed
 * to Check, which turns the visible delimiters into real ones, runs the parser and compares the
 * parts after a result of 1.
 */
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "common/ascii.h"
#include "marc/text/text_rules_internal.h"
#include "marc/text/text_test_util.h"

namespace quillmend::marc::text_rules {
namespace {

using testing::D;

// The parser over MARC-8 bytes: the plain form of set "M", trimmed and
// squeezed, and an ASCII first-word rule.
ThesisNoteRules ByteRules(std::string_view home = "Pellmoor") {
  ThesisNoteRules rules;
  rules.normalize = [](std::string_view s) {
    return std::string(common::Trim(RemoveRepeatedCharacters(NormStringBytes(s, 'M'), " ")));
  };
  rules.ucase_first_word = [](std::string_view s) {
    std::string out(s);
    for (char& c : out) {
      // Digits and punctuation are passed over until the first letter. The cast keeps bytes from
      // 0x80 up from being negative where char is signed.
      if (common::IsAsciiLower(static_cast<unsigned char>(c))) { c = common::AsciiUpper(c); break; }
      // A capital met first ends the walk, so "Ph. D." stays as it is; without this stop the "h"
      // would be raised and give "PH. D.".
      if (common::IsAsciiUpper(static_cast<unsigned char>(c))) break;
    }
    return out;
  };
  rules.home_institution = home;
  return rules;
}

// With a result other than 1 the last four fields are not compared, so those rows leave them
// empty.
struct NoteCase {
  std::string_view note;
  long result;
  std::string_view degree, misc, institution, date;
};

void Check(const NoteCase& c, const ThesisNoteRules& rules) {
  SCOPED_TRACE(std::string(c.note));
  ThesisNoteParts parts;
  // 1962 is the date to fall back on: "Thesis (M.A.)--Harvard College." has none of its own and
  // comes out with 1962.
  EXPECT_EQ(ParseThesisNote(D(c.note), "1962", false, rules, parts), c.result);
  if (c.result != 1) return;
  EXPECT_EQ(parts.degree, c.degree);
  EXPECT_EQ(parts.miscellaneous, c.misc);
  EXPECT_EQ(parts.institution, c.institution);
  EXPECT_EQ(parts.date, c.date);
}

// A later "--" may belong to the name, as in "University of Wisconsin--Madison". Dates are recast:
// "June, 1990" loses its comma, "Jan. 1990" becomes "January 1990" and "[1985]" loses its
// brackets, while "1990-1991" and "Summer 1980" are kept whole.
TEST(ThesisNote, ReadsTheUsualForms) {
  const NoteCase cases[] = {
      {"‡aThesis (Ph. D.)--Pellmoor University, 1990.", 1, "Ph. D.", "", "Pellmoor University", "1990"},
      {"‡aThesis (M.A.)--University of Wisconsin--Madison, 1975.", 1, "M.A.", "",
       "University of Wisconsin--Madison", "1975"},
      {"‡aThesis (doctoral)--Hochschule fur Musik, [1985]", 1, "doctoral", "", "Hochschule fur Musik", "1985"},
      {"‡aThesis (M.A.)--Harvard College.", 1, "M.A.", "", "Harvard College", "1962"},
      {"‡aThesis (Ph. D.)--Pellmoor University, June, 1990.", 1, "Ph. D.", "", "Pellmoor University",
       "June 1990"},
      {"‡aThesis (Ph. D.)--Pellmoor University, June 15, 1990.", 1, "Ph. D.", "", "Pellmoor University",
       "June 15, 1990"},
      {"Thesis (M.S.)---Yale University 1971", 1, "M.S.", "", "Yale University", "1971"},
      {"‡aThesis (M.S.). --Yale University, 1971", 1, "M.S.", "", "Yale University", "1971"},
      {"‡aDissertation (Dr. phil.) - Universitat Wien, Jan. 1990", 1, "Dr. phil.", "", "Universitat Wien",
       "January 1990"},
      {"‡aThesis (Ph. D.)--Yale University, 1990-1991.", 1, "Ph. D.", "", "Yale University", "1990-1991"},
      {"‡aThesis (M.A.)--Some College, Summer 1980.", 1, "M.A.", "", "Some College", "Summer 1980"},
  };
  for (const auto& c : cases) Check(c, ByteRules());
}

// Notes of the home institution may name more kinds of work and may have a comma in place of the
// dashes. A hyphen or comma splits the degree from its extra: "BA-honors" gives "B.A." and
// "Honors". In "M.B.A. (Finance)" the parentheses hold the extra instead. Bare "BA" and "BL" gain
// full stops, but "MBA" and "M A" stay as written.
TEST(ThesisNote, HomeInstitutionRules) {
  const NoteCase cases[] = {
      {"‡aFellowship essay (BA-honors)--Pellmoor University, 1960.", 1, "B.A.", "Honors",
       "Pellmoor University", "1960"},
      {"‡aThesis (MBA), PELLMOOR UNIVERSITY, 1999", 1, "MBA", "", "PELLMOOR UNIVERSITY", "1999"},
      {"‡aThesis (M.A.), Pellmoor University, 1980.", 1, "M.A.", "", "Pellmoor University", "1980"},
      {"‡aM.B.A. (Finance)--Pellmoor University, 1985.", 1, "M.B.A.", "Finance", "Pellmoor University", "1985"},
      {"‡aProject (M.S., Engineering)--Pellmoor University, 1977.", 1, "M.S.", "Engineering",
       "Pellmoor University", "1977"},
      {"‡aResearch project (M A-Music)--Pellmoor University, 1981.", 1, "M A", "Music", "Pellmoor University",
       "1981"},
      {"‡aRes. proj. (D. Mus.)--Pellmoor University, 1970.", 1, "D. Mus.", "", "Pellmoor University", "1970"},
      // The prize-essay row wants "(" at position 12, right after the words.
      {"‡aPrize essay(BL)--Pellmoor University, 1921.", 1, "B.L.", "", "Pellmoor University", "1921"},
      {"‡aPrize essay (BL)--Pellmoor University, 1921.", -9, "", "", "", ""},
      {"‡aThesis (Ph. D.)--Pellmoor University, 1990.", 1, "Ph. D.", "", "Pellmoor University", "1990"},
      // Home-only words are refused elsewhere.
      {"‡aFellowship essay (BA)--Yale University, 1960.", -9, "", "", "", ""},
      {"‡aEssay (BA)--Pellmoor University, 1960.", 1, "B.A.", "", "Pellmoor University", "1960"},
      {"‡aPrize  essay (BA)--Pellmoor University, 1960.", -9, "", "", "", ""},
  };
  for (const auto& c : cases) Check(c, ByteRules());
}

// The configured "Northfield" matches the note's capitals, so case does not count. With Pellmoor
// as home the same note, which has a comma where the dashes would be, gives -1.
TEST(ThesisNote, HomeInstitutionIsAnOption) {
  const NoteCase c = {"‡aThesis (MBA), NORTHFIELD UNIVERSITY, 1999", 1, "MBA", "", "NORTHFIELD UNIVERSITY",
                      "1999"};
  Check(c, ByteRules("Northfield"));
  Check({c.note, -1, "", "", "", ""}, ByteRules());
}

// Many rows differ from a readable note in one detail, so they also pin which check answers first:
// moving a check in the parser can change the code though the note is still refused. Both 99 rows
// hold a ‡b, whereas ‡g, ‡o, ‡5 or a bare closing delimiter gives -3.
TEST(ThesisNote, RefusesWhatItCannotReadWithConfidence) {
  const NoteCase cases[] = {
      {"‡aThesis (Ph. D.)‡bPh. D.", 99, "", "", "", ""},
      {"‡bPh. D.‡cYale", 99, "", "", "", ""},
      {"Thesis (Ph. D.)", -1, "", "", "", ""},
      {"‡6502-01‡aThesis (Ph. D.)--Yale, 1990.", -2, "", "", "", ""},
      {"‡aThesis (Ph. D.)--Yale, 1990.‡gextra", -3, "", "", "", ""},
      {"‡aThesis (Ph. D.)--Yale, 1990.‡", -3, "", "", "", ""},
      // Other subfields would be lost in the re-cast text.
      {"‡aThesis (Ph. D.)‡oDiss-12--Yale, 1990.", -3, "", "", "", ""},
      {"‡aThesis (Ph. D.)--Yale, 1990.‡5DLC", -3, "", "", "", ""},
      {"‡aAbstract of thesis (Ph. D.)--Pellmoor University, 1990.", -4, "", "", "", ""},
      {"‡aThesis (Ph. D.)--Yale--Boston, 1990.", -5, "", "", "", ""},
      {"‡aThesis (Ph. D.)--", -6, "", "", "", ""},
      {"‡aThesis--Harvard College, 1990.", -7, "", "", "", ""},
      {"‡aThesis (Ph. D.--Yale, 1990.", -7, "", "", "", ""},
      {"‡aThesis ()--Yale, 1990.", -7, "", "", "", ""},
      {"‡aThesis (M.A.) in Education--Yale, 1990.", -7, "", "", "", ""},
      {"‡aX (Ph. D.)--Yale, 1990.", -8, "", "", "", ""},
      {"‡aReport (Ph. D.)--Yale, 1990.", -9, "", "", "", ""},
      {"‡aThesis (1st)--Yale, 1990.", -10, "", "", "", ""},
      {"‡aThesis (III)--Yale, 1990.", -10, "", "", "", ""},
      {"‡aThesis (Ph. D.)--Yale 19th century", -11, "", "", "", ""},
      {"‡aThesis (Ph. D.)--Yale, Jun. 1990.", -12, "", "", "", ""},
      {"‡aThesis (Ph. D.)--Yale, 990.", -12, "", "", "", ""},
  };
  for (const auto& c : cases) Check(c, ByteRules());
}

// Just the two text hooks change to their UTF-8 versions. The two-byte letters must come back
// unbroken in the institution.
TEST(ThesisNote, ReadsUtf8Notes) {
  ThesisNoteRules rules = ByteRules();
  rules.normalize = [](std::string_view s) { return NormString(s, true, TextMode{}); };
  rules.ucase_first_word = [](std::string_view s) { return UCaseFirstWord(s, false, true); };
  Check({"‡aThesis (doctoral)--Hochschule f\xC3\xBCr Musik, [1985]", 1, "doctoral", "",
         "Hochschule f\xC3\xBCr Musik", "1985"},
        rules);
  Check({"‡aTh\xC3\xA8se (doctorat)--Universit\xC3\xA9 de Paris, 1950.", 1, "doctorat", "",
         "Universit\xC3\xA9 de Paris", "1950"},
        rules);
}

// The backward searches let the host's pending work run once for each
// place they try, from the end to the match (or the start): a hook can
// count them, so the count is part of the parser's behaviour.
TEST(ThesisNote, YieldsOnceForEachPlaceTheBackwardSearchesTry) {
  // The three notes of "Pellmoor University, 1980." differ only in what follows the ")" and give
  // 40, 68 and 106, so a change to the searches can show here even when the parsed parts stay the
  // same. The note with ‡b yields 0 times: it is refused before a search tries any place.
  const struct {
    std::string_view note;
    int yields;
  } cases[] = {
      {"‡aThesis (Ph. D.)--Yale University, 1990.", 23},
      {"‡aThesis (M.A.)--University of Wisconsin--Madison, 1975.", 15},
      {"‡aThesis (Ph. D.)--Pellmoor University, June 15, 1990.", 59},
      {"‡aThesis (M.A.)--Some College, Summer 1980.", 27},
      {"‡aDissertation (Dr. phil.) - Universitat Wien, Jan. 1990", 81},
      {"‡aThesis (M.A.), Pellmoor University, 1980.", 40},
      {"‡aThesis (M.A.) - Pellmoor University, 1980.", 68},
      {"‡aThesis (M.A.)- Pellmoor University, 1980.", 106},
      {"‡aThesis (MBA), PELLMOOR UNIVERSITY, 1999", 112},
      {"‡aThesis (Ph. D.)--Yale, jUNE 1990.", 17},
      {"Thesis (Ph. D.)", 27},
      {"‡aThesis (Ph. D.)‡bPh. D.", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.note));
    ThesisNoteRules rules = ByteRules();
    int yields = 0;
    rules.yield = [&yields] { ++yields; };
    ThesisNoteParts parts;
    // The result is not checked, since refused notes such as "Thesis (Ph. D.)" have a count to
    // compare too.
    ParseThesisNote(D(c.note), "1962", false, rules, parts);
    EXPECT_EQ(yields, c.yields);
  }
}

// The true argument applies the first-word rule to the degree; with false, as in Check, "doctoral"
// keeps its small letter.
TEST(ThesisNote, UppercasesTheDegreeOnRequest) {
  ThesisNoteParts parts;
  EXPECT_EQ(ParseThesisNote(D("‡aThesis (doctoral)--Yale, 1990."), "", true, ByteRules(), parts), 1);
  EXPECT_EQ(parts.degree, "Doctoral");
}

}  // namespace
}  // namespace quillmend::marc::text_rules
