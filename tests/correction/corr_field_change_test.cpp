// Changing one field and what comes after it: tag and indicators by the
// kind of field, the series ISSN, the refusals of a longer name, linked
// 880 fields brought in line, and the clean-up of redundant titles and
// duplicates.
#include "correction/marc_corr_class_utf8.h"

#include <gtest/gtest.h>

#include "correction/corr_test_util.h"

namespace quillmend::correction {
namespace {

using testing::BuildRecord;
using testing::D;
using testing::EngineTest;
using testing::Show;
using Access = MarcCorrClassUtf8TestAccess;

// Tests single steps of a field change through the test access class, without running a whole
// correction. Prepare gives the engine a definition whose new heading equals its old one, Load
// puts a record into the engine's own record object, and the steps then work on that record or on
// a FieldChange passed in. Steps for linked fields act on the record's current field, so a test
// sets FldPointer first. Positions count from 0 with the 001, which makes 1 the first data field.
// The flag behind Linked880NeedsReview outlives a step, so tests clear it beforehand.
class FieldChange : public EngineTest {
 protected:
  void Prepare(std::string_view old_tag, std::string_view old_field) {
    engine().Reset();
    engine().OldTag(old_tag);
    engine().OldIndicators("  ");
    engine().OldField(D(old_field));
    engine().NewTag(old_tag);
    engine().NewIndicators("  ");
    engine().NewField(D(old_field));
    ASSERT_EQ(Access::Prepare(engine()), 0);
  }
  marc::Utf8MarcRecordClass& Load(std::initializer_list<std::string_view> lines) {
    marc::Utf8MarcRecordClass& r = Access::Record(engine());
    r.MarcRecordIn(BuildRecord(lines));
    return r;
  }
  std::vector<std::string> Fields() { return FieldLines(Access::Record(engine())); }
};

TEST_F(FieldChange, TagsIndicatorsAndRefusals) {
  struct Case {
    std::string old_tag, old_field;  // the definition's old heading
    // An X in work_indicators leaves that position to the field, a digit overrides it: an 810 with
    // "2 " and the pattern "1 " ends as "1 ". For title headings the filing digit goes where the
    // tag has it: X3 gives a 630 "30", X0 gives an 830 " 0".
    std::string tag, indicators, work_indicators, tags;
    // next and rest are what follows the matched heading: "$aSmith, John,$eauthor" gives "e" and
    // "author". A blank next hands over nothing.
    std::string old_text, next, rest, new_heading;
    // Refusals are 1 for the 700 where $d1900- follows the matched name, and 2 for the 711 where
    // $n(2nd follows and the new heading has an $n of its own. 0 means the field was changed.
    int result;
    std::string tag_after, indicators_after, new_text;
  };
  // A 751 with $b becomes a 710 "1 ", with $x it stays a 751. An 800 loses the $x with its ISSN
  // and the " ;" after it. The full stop is set before $0 and $2, as in "$xHistory.$2local", and
  // left out after a closing parenthesis. A 655 with $2 gets second indicator 7, and a $b after
  // the 611 heading turns into $n.
  const std::vector<Case> cases = {
      {"151", "$aParis", "751", "  ", "XX", "751", "$aParis$bSomething", " ", "", "$aParis", 0, "710", "1 ",
       "$aParis."},
      {"151", "$aParis", "751", "  ", "XX", "751", "$aParis$xHistory", " ", "", "$aParis", 0, "751", "  ", "$aParis."},
      {"100", "$aSmith, John", "700", "1 ", "1X", "700", "$aSmith, John,$d1900-", "d", "1900-", "$aSmith, J.", 1, "",
       "", ""},
      {"100", "$aSmith, John", "700", "1 ", "1X", "700", "$aSmith, John,$eauthor", "e", "author", "$aSmith, J.", 0,
       "700", "1 ", "$aSmith, J.,$eauthor."},
      {"110", "$aCongress", "711", "2 ", "2X", "711", "$aCongress$n(2nd", "n", "(2nd", "$aCongress$n(3rd)", 2, "", "",
       ""},
      {"130", "$aBible", "130", "X ", "X0", "130", "$aBible", " ", "", "$aBible", 0, "130", "0 ", "$aBible."},
      {"130", "$aBible", "630", " 0", "X3", "630", "$aBible", " ", "", "$aBible", 0, "630", "30", "$aBible."},
      {"130", "$aBible", "630", " 0", "X ", "630", "$aBible", " ", "", "$aBible", 0, "630", "00", "$aBible."},
      {"110", "$aOrder", "810", "2 ", "1 ", "810", "$aOrder.", " ", "", "$aOrder.", 0, "810", "1 ", "$aOrder."},
      {"130", "$aSeries", "830", " 4", "X0", "440", "$aSeries", " ", "", "$aSeries", 0, "830", " 0", "$aSeries."},
      {"100", "$aSmith, John", "800", "1 ", "1 ", "800", "$aSmith, John.$tTitle.", "t",
       D("Title.$x1234-5678 ;$vno. 5"), "$aSmith, John.", 0, "800", "1 ", "$aSmith, John.$tTitle.$vno. 5."},
      {"100", "$aSmith, John", "800", "1 ", "1 ", "800", "$aSmith, John.$x1234-5678", "x", "1234-5678",
       "$aSmith, John.", 0, "800", "1 ", "$aSmith, John."},
      {"150", "$aArt", "650", " 0", "X0", "650", "$aArt$xHistory$2local", "x", D("History$2local"), "$aArt", 0, "650",
       " 0", "$aArt$xHistory.$2local"},
      {"150", "$aArt", "650", " 0", "X0", "650", "$aArt$x(Group)$2local", "x", D("(Group)$2local"), "$aArt", 0, "650",
       " 0", "$aArt$x(Group)$2local"},
      {"150", "$aArt", "650", " 7", "X7", "650", "$aArt$xHistory$0http://id.example.org/x1$2local", "x",
       D("History$0http://id.example.org/x1$2local"), "$aArt", 0, "650", " 7",
       "$aArt$xHistory.$0http://id.example.org/x1$2local"},
      {"155", "$aCookbooks", "655", " 0", "X0", "655", "$aCookbooks.$2lcgft", "2", "lcgft", "$aCookbooks", 0, "655",
       " 7", "$aCookbooks.$2lcgft"},
      {"111", "$aCongress", "611", "2 ", "2X", "611", "$aCongress$bSection", "b", "Section", "$aCongress", 0, "611",
       "2 ", "$aCongress$nSection."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tag + " " + Show(D(c.old_text)));
    Prepare(c.old_tag, c.old_field);
    Access::SetWorkNew(engine(), c.tag, c.work_indicators, c.tags);
    Load({"001 1", "245 10 $aTitle"});
    Access::FieldChange change;
    change.field_position = 1;
    change.tag = c.tag;
    change.indicators = c.indicators;
    change.old_text = D(c.old_text);
    change.next_code = c.next;
    // Passed without D: rows whose rest holds a further subfield convert it in the table.
    change.rest = c.rest;
    change.new_heading = D(c.new_heading);
    EXPECT_EQ(Access::ChangeOneField(engine(), change), c.result);
    if (c.result != 0) continue;
    EXPECT_EQ(change.tag, c.tag_after);
    EXPECT_EQ(change.indicators, c.indicators_after);
    EXPECT_EQ(Show(change.new_text), Show(D(c.new_text)));
  }
}

TEST_F(FieldChange, PartnersTakeIndicatorsByTheirTag) {
  struct Case {
    std::string field, partner, given, partner_after;
  };
  // The 650 and 630 partners get second indicator 4, source not specified, instead of the given 0.
  // Nonfiling counts belong to the partner's own text and stay: 245 "12" given "04" becomes "02",
  // 730 "30" given "04" becomes "34". The link $6700-1, without its leading zero, is still found.
  const std::vector<Case> cases = {
      {"650  0 $6880-01$aCats", "880  0 $6650-01$aKoty", " 0", " 4"},
      {"245 14 $6880-01$aThe cats", "880 12 $6245-01$aKoty", "04", "02"},
      {"630 00 $6880-01$aBible", "880 20 $6630-01$aBiblia", "00", "24"},
      {"730 02 $6880-01$aBible", "880 30 $6730-01$aBiblia", "04", "34"},
      {"700 1  $6880-01$aSmith", "880 0  $6700-1$aSmit", "2 ", "2 "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.field);
    marc::Utf8MarcRecordClass& r = Load({"001 1", c.field, c.partner});
    r.FldPointer(1);
    Access::SetPartnerIndicators(engine(), c.given);
    EXPECT_EQ(r.FldPointer(), 1);
    r.FldPointer(2);
    EXPECT_EQ(r.FldInd(), c.partner_after);
  }
  // In an authority record the partner takes the indicators given.
  marc::Utf8MarcRecordClass& r =
      Access::Record(engine());
  // Leader/06 is z here, which makes this an authority record: the partner's "1 " becomes "20"
  // just as given.
  r.MarcRecordIn(BuildRecord({"001 1", "450 0  $6880-01$aCats", "880 1  $6450-01$aKoty"}, "00000nz  a2200000n  4500"));
  r.FldPointer(1);
  Access::SetPartnerIndicators(engine(), "20");
  r.FldPointer(2);
  EXPECT_EQ(r.FldInd(), "20");
}

TEST_F(FieldChange, PartnersTakeScriptFreeSubfieldsOrAskForReview) {
  struct Case {
    std::string old_text, new_text, partner;
    std::string partner_after;
    bool review;
  };
  // In the second row $a changed as well, from Smith to Smyth; that cannot be carried into another
  // script, so the flag is set and even the new $d stays out. In the last row the closing full
  // stop is taken from the $d, before the $0 that ends the changed field.
  const std::vector<Case> cases = {
      {"$6880-01$aSmith, John,$d1900-1980", "$6880-01$aSmith, John,$d1900-1985", "$6100-01$aСмит,$d1900-1980",
       "$6100-01$aСмит,$d1900-1985", false},
      {"$6880-01$aSmith, John,$d1900-1980", "$6880-01$aSmyth, John,$d1900-1985", "$6100-01$aСмит,$d1900-1980",
       "$6100-01$aСмит,$d1900-1980", true},
      // A copied subfield keeps the partner's own closing mark; as the
      // partner's last it ends as the changed field ends.
      {"$6880-01$aSmith, John,$d1943-$eauthor.", "$6880-01$aSmith, John,$d1943-2023,$eauthor.",
       "$6100-01$aСмит,$d1943-", "$6100-01$aСмит,$d1943-2023.", false},
      {"$6880-01$aSmith, John,$d1943-$eauthor.", "$6880-01$aSmith, John,$d1943-2023,$eauthor.",
       "$6100-01$aСмит,$d1943-$eавтор.", "$6100-01$aСмит,$d1943-2023$eавтор.", false},
      {"$6880-01$aSmith, John,$d1943-", "$6880-01$aSmith, John,$d1943-2023", "$6100-01$aСмит,$d1943- ;",
       "$6100-01$aСмит,$d1943-2023", false},
      {"$6880-01$aSmith, John,$d1943-$0http://id.example.org/authorities/names/n0000001",
       "$6880-01$aSmith, John,$d1943-2023.$0http://id.example.org/authorities/names/n0000001",
       "$6100-01$aСмит,$d1943-", "$6100-01$aСмит,$d1943-2023.", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.new_text + " / " + c.partner);
    marc::Utf8MarcRecordClass& r = Load({"001 1", "100 1  " + c.new_text, "880 1  " + c.partner});
    Access::ClearReview(engine());
    r.FldPointer(1);
    // Takes only the old text; the new one is read from the current field, so the record must
    // already hold the change.
    Access::CopyCodedSubfieldsToPartner(engine(), D(c.old_text));
    r.FldPointer(2);
    EXPECT_EQ(Show(r.FldText()), Show(D(c.partner_after)));
    EXPECT_EQ(Access::Linked880NeedsReview(engine()), c.review);
  }
}

TEST_F(FieldChange, DuplicateFormsDropWhatDoesNotIdentifyAHeading) {
  struct Case {
    std::string tag, text, form;
  };
  // Letters go to capitals, punctuation goes and subfields are joined by blanks. $x counts in a
  // 650 but is dropped from an 800 or 245; $0 and $2 are dropped from a 650 but kept in a 655. A
  // lone delimiter at the end adds nothing.
  const std::vector<Case> cases = {
      {"650", "$aCats$xBehavior$0http://id$2local", "CATS BEHAVIOR"},
      {"800", "$aSmith, John.$tWorks ;$vv. 1$x1234-5678", "SMITH JOHN WORKS V 1"},
      {"811", "$aCongress$eSection$4aut", "CONGRESS SECTION"},
      {"655", "$aCookbooks$2lcgft$0id", "COOKBOOKS LCGFT ID"},
      {"245", "$aTitle$x1234", "TITLE"},
      {"650", "$aCats$", "CATS"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tag + " " + c.text);
    EXPECT_EQ(Access::DuplicateComparisonForm(engine(), c.tag, D(c.text)), c.form);
  }
}

TEST_F(FieldChange, CleanUpRemovesRedundantTitlesAndDuplicates) {
  Load({"001 1", "130 0  $aHamlet.", "245 14 $aThe Hamlet."});
  // The second number is the position of an added heading, -1 for none. The 245's second indicator
  // 4 skips "The ", so the 130 repeats the title and goes; with no 1XX left, the 245's first
  // indicator turns from 1 to 0.
  Access::CleanUpAfterFieldChange(engine(), 1, -1, "130", "0 ", D("$aHamlet."));
  EXPECT_EQ(Fields(), (std::vector<std::string>{"001  1", "245 04 $aThe Hamlet."}));

  Load({"001 1", "100 1  $aSmith", "240 10 $6880-01$aPoems.", "245 10 $aPoems /$cby Smith.",
        "880 10 $6240-01$aStikhi."});
  Access::ClearReview(engine());
  Access::CleanUpAfterFieldChange(engine(), 1, -1, "100", "1 ", D("$aSmith"));
  EXPECT_EQ(Fields(), (std::vector<std::string>{"001  1", "100 1  $aSmith", "245 10 $aPoems /$cby Smith."}));
  EXPECT_FALSE(Access::Linked880NeedsReview(engine()));

  Load({"001 1", "245 10 $aWorks.$nPart 2,$pLetters", "130 0  $aWorks.$nPart 2.$pLetters"});
  Access::CleanUpAfterFieldChange(engine(), 1, -1, "245", "10", D("$aWorks.$nPart 2,$pLetters"));
  EXPECT_EQ(Fields().size(), 2u);

  // The field changed in place (1) keeps its duplicate's other thesaurus.
  Load({"001 1", "650  0 $aCats$xBehavior.", "650  0 $6880-02$aCats$xBehavior$0x", "650  7 $aCats$xBehavior."});
  Access::ClearReview(engine());
  Access::CleanUpAfterFieldChange(engine(), 1, -1, "650", " 0", D("$aCats$xBehavior."));
  EXPECT_EQ(Fields(), (std::vector<std::string>{"001  1", "650  0 $aCats$xBehavior.", "650  7 $aCats$xBehavior."}));
  // The duplicate that went had a $6, which is enough to set the flag, although the record has no
  // 880.
  EXPECT_TRUE(Access::Linked880NeedsReview(engine()));

  // An added heading whose only equal is itself stays.
  Load({"001 1", "650  0 $aDogs", "650  0 $aCats"});
  Access::CleanUpAfterFieldChange(engine(), 1, 2, "650", " 0", D("$aCats"));
  EXPECT_EQ(Fields().size(), 3u);
}

}  // namespace
}  // namespace quillmend::correction
