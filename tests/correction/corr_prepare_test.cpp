// The preparation of a definition: the fixed form of the old and new
// heading, the modes, subject indicators and sources, the refusals 20 to
// 22, the v/x variants, and that preparing again starts from the values as
// set.
#include "correction/marc_corr_class_utf8.h"

#include <gtest/gtest.h>

#include "correction/corr_test_util.h"

namespace quillmend::correction {
namespace {

using testing::D;
using testing::EngineTest;
using testing::Show;
using Access = MarcCorrClassUtf8TestAccess;

class Preparation : public EngineTest {
 protected:
  // A usable name heading with no subdivisions.
  void Define(std::string_view old_tag, std::string_view old_field, std::string_view new_tag,
              std::string_view new_field) {
    engine().OldTag(old_tag);
    engine().OldIndicators("10");
    engine().OldField(old_field);
    engine().NewTag(new_tag);
    engine().NewIndicators("10");
    engine().NewField(new_field);
  }
  int Prepare() { return Access::Prepare(engine()); }
  // Shows the engine's current prepared values, so call it after Prepare and again after each new
  // preparation.
  const auto& P() { return Access::Prepared(engine()); }
};

// Text without a delimiter is taken as $a. A $w is removed by itself, while $5 cuts off the rest
// of the heading with it, $xHistory included. A heading that begins with a pattern gets a filler
// $a in front, so that there is heading text before the pattern.
TEST_F(Preparation, OldHeadingTakesAFixedForm) {
  struct Case {
    std::string old_field;
    std::string prepared;
  };
  const std::vector<Case> cases = {
      {"Smith, John", D("$aSmith, John")},
      {D("$aCanada$wg"), D("$aCanada")},
      {D("$aCanada$wg$xHistory"), D("$aCanada$xHistory")},
      {D("$aCanada$5DLC$xHistory"), D("$aCanada")},
      {D("$*A$xHistory"), D("$aFr am mi sF ra mm is$*A$xHistory")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Show(c.old_field));
    engine().Reset();
    Define("110", c.old_field, "110", "$aX");
    ASSERT_EQ(Prepare(), 0);
    EXPECT_EQ(Show(engine().OldField()), Show(c.prepared));
  }
}

// Whether each side starts with $a or with a subdivision has to suit the action. With action 0
// both must be of the same kind; with action 3 a subdivision string must turn into a heading, so
// $x to $x is refused and $x to $a passes. Action 2 needs no new heading.
TEST_F(Preparation, HeadingAndSubdivisionStringMustFitTheAction) {
  struct Case {
    int action;
    std::string old_field;
    std::string new_field;
    int result;
  };
  const std::vector<Case> cases = {
      {0, D("$xHistory"), D("$aHistory"), 20},
      {0, D("$xHistory"), D("$xHistory, Ancient"), 0},
      {3, D("$xHistory"), D("$xChronology"), 20},
      {3, D("$xHistory"), D("$aChronology"), 0},
      {1, D("$xHistory"), D("$xChronology"), 0},
      {2, D("$xHistory"), "", 0},
      {0, D("$aArt"), D("$xArt"), 20},
      {2, D("$xHistory"), "", 0},
  };
  // The checks after the loop read what the last row left in the engine, so a row with action 2
  // and no new heading has to stay last.
  for (const Case& c : cases) {
    SCOPED_TRACE(Show(c.old_field + " -> " + c.new_field) + " action " + std::to_string(c.action));
    engine().Reset();
    engine().ActionType(c.action);
    Define("180", c.old_field, "180", c.new_field);
    EXPECT_EQ(Prepare(), c.result);
  }
  // Without a new heading the new tag and text read empty afterwards; the
  // indicators stay.
  EXPECT_EQ(engine().NewTag(), "");
  EXPECT_EQ(engine().NewField(), "");
  EXPECT_EQ(engine().NewIndicators(), "10");
  EXPECT_TRUE(P().subdivision_only_mode);
}

// The code gives the second indicator, for instance a is 0, c is 2 and k is 5; an asterisk gives
// X. An empty new code repeats the old indicator. A source change is reported when the new
// indicator is 7 and the system differs: r to s counts although both are 7, r to nothing does not,
// and a to c is a change of indicator alone.
TEST_F(Preparation, SubjectSystemsGiveIndicatorsAndSourceChanges) {
  struct Case {
    std::string old_code;
    std::string new_code;
    std::string old_indicator;
    std::string new_indicator;
    bool source_change;
  };
  const std::vector<Case> cases = {
      {"a", "", "0", "0", false},
      {"a", "c", "0", "2", false},
      {"a", "z/fast", "0", "7", true},
      {"r", "s", "7", "7", true},
      {"r", "", "7", "7", false},
      {"k", "v", "5", "6", false},
      {"*", "b", "X", "1", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.old_code + " -> " + c.new_code);
    engine().Reset();
    Define("110", "$aArt", "110", "$aFine arts");
    engine().OldAuthoritySubjectSystemCode(c.old_code);
    engine().NewAuthoritySubjectSystemCode(c.new_code);
    ASSERT_EQ(Prepare(), 0);
    EXPECT_EQ(P().old_subject_indicator, c.old_indicator);
    EXPECT_EQ(P().new_subject_indicator, c.new_indicator);
    EXPECT_EQ(P().subject_source_change, c.source_change);
    // Under a 110 without a descriptive code nothing else asks for subject mode, so here it
    // follows the source change.
    EXPECT_EQ(P().subject_mode, c.source_change);
  }
  // Reads the state left by the last row, where the asterisk names no source.
  EXPECT_EQ(P().old_subject_source, "");
}

TEST_F(Preparation, DescriptiveUseChoosesSubjectAndGeographicAfterModes) {
  Define("150", "$aArt", "150", "$aFine arts");
  ASSERT_EQ(Prepare(), 0);
  EXPECT_TRUE(P().subject_mode);

  engine().Reset();
  Define("110", "$aArt", "110", "$aFine arts");
  ASSERT_EQ(Prepare(), 0);
  EXPECT_FALSE(P().subject_mode);

  struct Case {
    std::string come_after;
    int result;
    bool splits;
    std::string remainder;
  };
  // The come-after part must be made of whole subfields from the start of the new heading. "$aArt"
  // fits and leaves $xChronology as the remainder. "$aAr" is also how the text begins, but it ends
  // inside a subfield and is refused with 21, like an unrelated heading. An empty part is valid
  // and splits nothing.
  const std::vector<Case> cases = {
      {D("$aArt"), 0, true, D("$xChronology")},
      {"", 0, false, ""},
      {D("$aAr"), 21, false, ""},
      {D("$aSculpture"), 21, false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Show(c.come_after));
    engine().Reset();
    engine().AuthorityDescCatCode("n");
    engine().OldAuthoritySubjectSystemCode("a");
    Define("150", D("$aArt$xHistory"), "150", D("$aArt$xChronology"));
    engine().GeographicSubdivisionsComeAfter(c.come_after);
    ASSERT_EQ(Prepare(), c.result);
    // A refused row has no finished preparation to look at, so the flags are checked for accepted
    // rows alone.
    if (c.result != 0) continue;
    EXPECT_TRUE(P().geographic_after_mode);
    EXPECT_EQ(P().come_after_splits_new_heading, c.splits);
    EXPECT_EQ(P().come_after_remainder, c.remainder);
    // An empty come-after part reads as the whole new heading once prepared.
    if (c.come_after.empty()) {
      EXPECT_EQ(Show(engine().GeographicSubdivisionsComeAfter()), "$aArt$xChronology");
    }
  }
}

// One half of the pair by itself is no error: it is dropped, and the definition is prepared
// without it. A full pair under a 150 is refused with 22.
TEST_F(Preparation, GeographicSubdivisionsCountOnlyAsAPairUnderAnX51) {
  Define("151", "$aFrance", "151", "$aFrance");
  engine().OldGeographicSubdivision(D("$zParis"));
  ASSERT_EQ(Prepare(), 0);
  EXPECT_EQ(engine().OldGeographicSubdivision(), "");
  EXPECT_FALSE(P().geographic_subdivision_pass);

  // The old value read empty after the first Prepare, yet setting just the new one is enough to
  // complete the pair: the next Prepare goes back to the value as set, not to the cleared one.
  engine().NewGeographicSubdivision(D("$zParis (France)"));
  ASSERT_EQ(Prepare(), 0);
  EXPECT_TRUE(P().geographic_subdivision_pass);
  EXPECT_TRUE(P().geographic_z_pair);
  EXPECT_EQ(Show(P().prepared_old_geographic_subdivision), "$zPARIS");

  engine().OldTag("150");
  EXPECT_EQ(Prepare(), 22);
  // Asked again without a change, a refused definition must be refused again rather than pass as
  // already prepared.
  EXPECT_EQ(Prepare(), 22);
}

TEST_F(Preparation, FlagsOfNamesAndTitles) {
  Define("110", "$aArt", "111", "$aArt");
  ASSERT_EQ(Prepare(), 0);
  EXPECT_TRUE(P().corporate_to_meeting);
  EXPECT_FALSE(P().meeting_to_corporate);
  EXPECT_TRUE(P().same_comparison_form);
  // No Reset here: Define overwrites both tags, fields and indicators, and the flags must follow
  // the new direction.
  Define("111", "$aArt", "110", "$aArt");
  ASSERT_EQ(Prepare(), 0);
  EXPECT_TRUE(P().meeting_to_corporate);

  engine().Reset();
  Define("100", D("$aSmith, John.$tPoems"), "100", D("$aSmith, John.$tWorks.$lFrench."));
  engine().CreateAddedEntryForDroppedMainEntry(true);
  ASSERT_EQ(Prepare(), 0);
  EXPECT_TRUE(P().old_heading_is_personal_name);
  EXPECT_TRUE(P().subject_form_in_use);
  // The subject form leaves out $lFrench and the full stop that stood before it.
  EXPECT_EQ(Show(P().subject_form_of_new_heading), "$aSmith, John.$tWorks");
  EXPECT_EQ(Show(P().old_title_part), "Poems");
  // A new heading with a title part re-adds no dropped main entry.
  EXPECT_FALSE(engine().CreateAddedEntryForDroppedMainEntry());

  Define("100", D("$aSmith, John.$tPoems"), "100", D("$aJones, Ann"));
  engine().CreateAddedEntryForDroppedMainEntry(true);
  ASSERT_EQ(Prepare(), 0);
  EXPECT_TRUE(engine().CreateAddedEntryForDroppedMainEntry());
}

// The variants are the other ways to code the subdivisions as x or v, without the old heading's
// own coding: n of them give 2^n - 1 variants. For $xHistory$vSources that is 3 of 4. They are
// counted with the first subdivision changing fastest, which explains the order xx, vx, vv. A $y
// has no variants.
TEST_F(Preparation, VXVariantsRecodeTheOldHeading) {
  struct Case {
    std::string old_field;
    std::vector<std::string> variants;
  };
  const std::vector<Case> cases = {
      {D("$aArt$xHistory"), {"ART$vHISTORY"}},
      {D("$aArt$yModern"), {}},
      {D("$aArt$xHistory$vSources"), {"ART$xHISTORY$xSOURCES", "ART$vHISTORY$xSOURCES", "ART$vHISTORY$vSOURCES"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Show(c.old_field));
    engine().Reset();
    engine().OverlookSubfieldVXDifferences(true);
    Define("150", c.old_field, "150", "$aX");
    ASSERT_EQ(Prepare(), 0);
    std::vector<std::string> shown;
    for (const std::string& v : P().vx_variants) shown.push_back(Show(v));
    EXPECT_EQ(shown, c.variants);
  }
  // Twelve subdivisions: the first ten are recoded, the last two keep x.
  std::string old_field = "$aArt";
  for (int i = 0; i < 12; ++i) old_field += "$xS" + std::to_string(i);
  engine().OldField(D(old_field));
  ASSERT_EQ(Prepare(), 0);
  // Ten recoded subdivisions give 2^10 - 1 = 1023 variants; twelve would give 4095. The last
  // variant has v in all ten, so S9 is v while S10 and S11 keep their x.
  EXPECT_EQ(P().vx_variants.size(), 1023u);
  EXPECT_TRUE(P().vx_variants.back().ends_with(D("$vS9$xS10$xS11")));
}

// A refused definition is prepared again at every call from the values as
// set: a title heading's nonfiling characters go once, not at each call.
TEST_F(Preparation, PreparingAgainStartsFromTheValuesAsSet) {
  engine().OldTag("130");
  // The 4 covers "The ", which Prepare removes. Taking four characters again from the prepared
  // "Bible" would leave "e", and that is what the repeated calls guard against.
  engine().OldIndicators(" 4");
  engine().OldField(D("$aThe Bible"));
  engine().NewTag("130");
  engine().NewIndicators(" 0");
  engine().NewField(D("$aBible"));
  engine().OldGeographicSubdivision(D("$zParis"));
  engine().NewGeographicSubdivision(D("$zParis (France)"));
  EXPECT_EQ(Prepare(), 22);
  EXPECT_EQ(Prepare(), 22);
  // A refusal leaves the text readable as it was set, article included.
  EXPECT_EQ(Show(engine().OldField()), "$aThe Bible");
  // Emptying one half breaks up the geographic pair, the reason for the 22 under a 130, so the
  // same definition now passes.
  engine().OldGeographicSubdivision("");
  ASSERT_EQ(Prepare(), 0);
  EXPECT_EQ(Show(engine().OldField()), "$aBible");
  // The blank first indicator is held as X, and the second is 0 because the article is gone from
  // the text.
  EXPECT_EQ(P().prepared_old_indicators, "X0");
  ASSERT_EQ(Prepare(), 0);
  EXPECT_EQ(Show(engine().OldField()), "$aBible");
}

// The texts the passes compare with the record's bytes or write into it
// are taken in the form the record object holds: decomposed while it
// decomposes UTF-8 records, as set otherwise.
TEST_F(Preparation, DefinitionTextsTakeTheFormTheRecordHolds) {
  const std::string precomposed = "Mu\xC3\xB1oz";  // n with tilde, one character
  const std::string decomposed = "Mun\xCC\x83oz";  // n and the combining tilde
  struct Case {
    std::string character_set;
    bool decomposition_disabled;
    std::string held;
  };
  const std::vector<Case> cases = {
      {"U", false, decomposed},
      {"U", true, precomposed},
      {"M", false, precomposed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.character_set + (c.decomposition_disabled ? " disabled" : ""));
    engine().Reset();
    engine().CharacterSet(c.character_set);
    // Set for each row before Prepare, since the record's state at that moment decides the form
    // the texts take.
    Access::Record(engine()).DisableUtf8Decomposition(c.decomposition_disabled);
    Define("151", D("$a" + precomposed), "151", D("$a" + precomposed + "$xHistory"));
    engine().AuthorityDescCatCode("n");
    // This has to be the start of the new heading, or Prepare would answer 21. Both texts are
    // converted alike, so they still fit together.
    engine().GeographicSubdivisionsComeAfter(D("$a" + precomposed));
    engine().AddMultipleExtension("651", " 0", D("$a" + precomposed + " (Spain)"));
    ASSERT_EQ(Prepare(), 0);
    // The literal is split after \x1f because a hex escape takes in every hex digit that follows;
    // the "a" would otherwise become part of the character.
    EXPECT_EQ(Show(engine().OldField()), Show("\x1f" "a" + c.held));
    EXPECT_EQ(Show(engine().NewField()), Show("\x1f" "a" + c.held + "\x1f" "xHistory"));
    EXPECT_EQ(Show(engine().GeographicSubdivisionsComeAfter()), Show("\x1f" "a" + c.held));
    ASSERT_EQ(P().multiple_extensions.size(), 1u);
    EXPECT_EQ(Show(P().multiple_extensions[0].Field), Show("\x1f" "a" + c.held + " (Spain)"));
    // A further heading added to the prepared definition is taken so too.
    engine().AddMultipleExtension("651", " 0", D("$a" + precomposed + " (Chile)"));
    ASSERT_EQ(P().multiple_extensions.size(), 2u);
    EXPECT_EQ(Show(P().multiple_extensions[1].Field), Show("\x1f" "a" + c.held + " (Chile)"));
  }
  Access::Record(engine()).DisableUtf8Decomposition(false);
}

// The heading is split where the pattern begins: "$aArt" goes into the comparison text and
// "$*Ax1+$xHistory" into two pattern entries. A new heading that is nothing but a pattern gets a
// filler $a, which differs from the old heading's filler in the case of one letter; the prepared
// new field holds that part without the pattern.
TEST_F(Preparation, PatternsOfOldAndNewHeadings) {
  Define("150", D("$aArt$*Ax1+$xHistory"), "150", D("$*A$vPictorial works"));
  ASSERT_EQ(Prepare(), 0);
  EXPECT_EQ(Show(P().prepared_old_text), "ART");
  ASSERT_EQ(P().old_subfield_pattern.size(), 2u);
  EXPECT_EQ(P().old_subfield_pattern[0].Codes, "x");
  EXPECT_EQ(Show(engine().NewField()), "$aFr am mi sf ra mm is$*A$vPictorial works");
  EXPECT_EQ(Show(P().prepared_new_field), "$aFr am mi sf ra mm is");
  ASSERT_EQ(P().new_subfield_pattern.size(), 2u);
  EXPECT_EQ(P().new_subfield_pattern[1].Text, "Pictorial works");
  // The asterisk of "$*" opens a pattern and is no wildcard, so the position stays 0.
  EXPECT_EQ(P().wildcard_position, 0);

  // Here the asterisk is the text of a subfield, which makes it a wildcard; it stands in the
  // second subfield of the old heading.
  Define("151", D("$aParis$z*"), "151", D("$a*"));
  ASSERT_EQ(Prepare(), 0);
  EXPECT_EQ(P().wildcard_position, 2);
}

}  // namespace
}  // namespace quillmend::correction
