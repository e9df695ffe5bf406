/*
 * Covers two groups of checks, on 041 language codes and on an 830 that repeats a 490, together
 * with the splitting of leading punctuation from a text. The 041 tests call one pass that
 * separates run-together codes and one that reports them. The series tests share a fixture whose
 * Run builds a new Validator, loads the fields and runs the series pass; Fields and the change
 * list then describe that latest run. A duplicate is either removed, with the 490 retagged, or
 * reported, depending on the options.
 */
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "validation/field_checks_test_util.h"

namespace quillmend::validation {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::Not;
using check_testing::BuildRecord;
using check_testing::Changes;
using check_testing::Dollars;
using check_testing::Errors;
using check_testing::Lines;
using check_testing::Validator;
using C = OrvikFieldCheckAccess;

std::string Book(std::vector<std::string> lines, std::string_view f008 = check_testing::kBook008) {
  lines.insert(lines.begin(), {"001 7", "008 " + std::string(f008)});
  return BuildRecord(lines);
}

TEST(Insert041, RunTogetherLanguageCodesAreSplit) {
  Validator v;
  C::Load(*v, Book({"041 0  $aengfre$bgerengita$2iso639-2", "041 1  $aeng", "245 10 $aT"}));
  C::Insert041(*v);
  // Codes are cut every three letters, so "bgerengita" yields three $b subfields. $2 names a
  // source and is left whole.
  EXPECT_THAT(Lines(*v), Contains("041 0  $aeng$afre$bger$beng$bita$2iso639-2"));
  EXPECT_THAT(Lines(*v), Contains("041 1  $aeng"));
  EXPECT_THAT(Changes(*v), ElementsAre("-9 041 0/0 0:0 Inserted subfield codes into 041 field"));
  EXPECT_TRUE(C::Modified(*v));
}

TEST(Repeatability041, LongSubfieldsByFieldCountAndCreationYear) {
  struct Case {
    std::vector<std::string> texts;
    std::string f008;
    std::vector<std::string> errors;
  };
  // An 008 starts with the date of entry as yymmdd, so 050101 means 2005 and 010101 means 2001, on
  // either side of the 2002 limit.
  const std::string y2005 = "050101s1990    nyu           000 0 eng d";
  const std::string y2001 = "010101s1990    nyu           000 0 eng d";
  // With two 041 fields a run of codes is an error whatever the year. With a single field it is
  // one for the 2005 record and accepted for the 2001 record.
  const std::vector<Case> cases = {
      {{Dollars("$aengfre"), Dollars("$afre")}, y2001,
       {"-48 041 0/0 5:9 Multiple 041 fields: subfield $a (engfre) may not contain more than 3 characters"}},
      {{Dollars("$aengfre")}, y2005,
       {"-48 041 0/0 5:9 Record created after 2002: 041 subfield $a (engfre) may not contain multiple codes"}},
      {{Dollars("$aengfre")}, y2001, {}},
      // A source code is no run of languages.
      {{Dollars("$aeng$2iso639-2"), Dollars("$afre")}, y2001, {}},
  };
  for (const Case& c : cases) {
    Validator v;
    v->Test041RepeatabilityPattern(true);
    C::Load(*v, Book({"245 10 $aT"}, c.f008));
    // The 041 texts are passed in directly; the loaded record has no 041 and is there for its 008.
    C::Repeatability041(*v, c.texts);
    EXPECT_EQ(Errors(*v), c.errors);
  }
  Validator off;
  off->Test041RepeatabilityPattern(false);
  C::Load(*off, Book({"245 10 $aT"}, y2005));
  // The same input as the second row, which does report an error when the test is switched on.
  C::Repeatability041(*off, {Dollars("$aengfre")});
  EXPECT_THAT(Errors(*off), IsEmpty());
}

class SeriesDuplication : public ::testing::Test {
 protected:
  std::vector<std::string> Run(std::vector<std::string> fields, bool remove = true, bool no_change = false) {
    // Replaced on each call, so a test can call Run twice without errors or fields of the first
    // run showing in the second.
    v = std::make_unique<Validator>();
    (*v)->TestVariableFields(true);
    (*v)->RemoveDuplicateSeries(remove);
    (*v)->MakeNoChange(no_change);
    C::Load(**v, Book(std::move(fields)));
    C::Series(**v);
    return Errors(**v);
  }
  std::vector<std::string> Fields() { return Lines(**v); }
  // Null until Run has been called, so Fields must not be used before it.
  std::unique_ptr<Validator> v;
};

TEST_F(SeriesDuplication, An830ThatRepeatsThe490IsRemoved) {
  EXPECT_THAT(Run({"490 1  $aThe Series ;$vv. 3", "830  0 $aSeries ;$vv. 3"}), IsEmpty());
  // The 830 text is found after "The ", four characters into the 490, and that count becomes the
  // second indicator of the 440.
  EXPECT_THAT(Fields(), Contains("440  4 $aThe Series ;$vv. 3"));
  EXPECT_THAT(Fields(), Not(Contains(::testing::StartsWith("830"))));
  EXPECT_THAT(Changes(**v), ElementsAre("-8     0/0 5:9 830 deleted; 490 retagged 440"));
  EXPECT_TRUE(C::Modified(**v));
}

TEST_F(SeriesDuplication, WhatIsNoDuplicate) {
  // Removal is allowed in these runs, so the 830 survives because no match was found. In the last
  // pair "The Longer " puts 11 characters before the match, over the limit of 8.
  const std::vector<std::vector<std::string>> cases = {
      // The 830's own article: the texts after the first character differ.
      {"490 1  $aThe Series ;$vv. 3", "830  4 $aThe Series ;$vv. 3"},
      // The 830 keeps its full stop before the " ;".
      {"490 1  $aSeries ;$v3", "830  0 $aSeries.$v3"},
      // A 490 with a $6 has no comparison form.
      {"490 1  $6880-01$aSeries ;$v3", "830  0 $aSeries ;$v3"},
      // More than eight characters before the match.
      {"490 1  $aThe Longer Series ;$v3", "830  0 $aSeries ;$v3"},
  };
  for (const auto& fields : cases) {
    SCOPED_TRACE(fields.front());
    EXPECT_THAT(Run(fields), IsEmpty());
    EXPECT_THAT(Fields(), Contains(fields.back()));
  }
}

TEST_F(SeriesDuplication, WithoutVTheNormalisedTextsMustBeEqual) {
  EXPECT_THAT(Run({"490 0  $a[Series]", "830  0 $aSeries"}), IsEmpty());
  // The brackets are ignored for the comparison but stay in the retagged field, and the skipped
  // "[" does not count towards the indicator, which is 0.
  EXPECT_THAT(Fields(), Contains("440  0 $a[Series]"));
}

TEST_F(SeriesDuplication, ReportedWhenRemovalIsNotAllowed) {
  const std::vector<std::string> pair = {"490 1  $aThe Series ;$vv. 3", "830  0 $aSeries ;$vv. 3"};
  EXPECT_THAT(Run(pair, false), ElementsAre("-49 490 0/0 5:9 830 field duplicates 490 field"));
  // Report-only has the same effect as forbidding removal. The two checks after this see the
  // result of this second run.
  EXPECT_THAT(Run(pair, true, true), ElementsAre("-49 490 0/0 5:9 830 field duplicates 490 field"));
  EXPECT_THAT(Fields(), Contains(pair.front()));
  EXPECT_FALSE(C::Modified(**v));
}

TEST(SplitLeadingNonalphanumerics, ByCharacterSet) {
  struct Case {
    std::string set;
    std::string text;
    std::string prefix;
    std::string rest;
  };
  // What counts as a letter depends on the character set: byte C5 stays in the text under "V" and
  // goes to the prefix under "M". In UTF-8 a two-byte character moves as a whole. A text with
  // nothing alphanumeric, like "...", is left intact with an empty prefix.
  const std::vector<Case> cases = {
      {"U", "[The] Series", "[", "The] Series"},
      {"U", "\xC2\xBF\xC3\x89xito", "\xC2\xBF", "\xC3\x89xito"},
      {"U", "...", "", "..."},
      {"M", "\xAC" "bc", "", "\xAC" "bc"},
      {"M", "\"Quoted\"", "\"", "Quoted\""},
      {"V", "\xC5" "x", "", "\xC5" "x"},
      {"M", "\xC5" "x", "\xC5", "x"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.set + " " + c.text);
    Validator v;
    v->CharacterSetIn(c.set);
    // Starts non-empty to show that Split overwrites the prefix, even when there is nothing to
    // split off. The text is shortened in place.
    std::string prefix = "junk";
    std::string text = c.text;
    C::Split(*v, prefix, text);
    EXPECT_EQ(prefix, c.prefix);
    EXPECT_EQ(text, c.rest);
  }
}

}  // namespace
}  // namespace quillmend::validation
