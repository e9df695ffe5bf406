// ChangeThisRecord as a driver: with a recording pass in place of the real
// ones, which passes run with which tags, indicators and working tags, and
// how the results combine; and every refusal code it answers.
#include "correction/marc_corr_class_utf8.h"

#include <functional>

#include <gtest/gtest.h>

#include "correction/corr_test_util.h"

namespace quillmend::correction {
namespace {

using testing::BuildRecord;
using testing::D;
using testing::EngineTest;
using Access = MarcCorrClassUtf8TestAccess;
using PassKind = Access::PassKind;

// Checks how ChangeThisRecord turns a definition into a series of passes and their answers into
// one result. The Driver fixture hooks a recorder into the engine that notes a pass as a line of
// text and answers 1, nothing changed, or whatever next_result_ returns. Define resets the engine
// and sets a heading pair, a test adds its special settings after that, and the record is then
// worked as a copy of this one or as one built for the case. The refusal tests go the same way but
// look at the code, the record and the log.
const std::string kBibRecord = BuildRecord({"001 1", "100 1  $aSmith, John", "245 10 $aTitle", "650  0 $aArt"});

// One pass as "kind tags | old tag old indicators | new tag new indicators"
// with the flags that apply.
std::string Describe(const Access::PassCall& c) {
  std::string out = c.kind == PassKind::kHeading                  ? "heading"
                    : c.kind == PassKind::kHeadingGeographicAfter ? "geographic-after"
                                                                  : "subdivision";
  out += " " + c.tags_to_examine + " | " + c.work_old_tag + " [" + c.work_old_indicators + "] | " + c.work_new_tag +
         " [" + c.work_new_indicators + "]";
  // The flags are written only when they are on, so an expected line without them also says that
  // they are off.
  if (c.dropped_main_entry_pass) out += " | dropped main entry";
  if (c.kind == PassKind::kSubdivision)
    out += " | " + testing::Show(c.subdivision_string) + " -> " + testing::Show(c.replacement) +
           (c.can_follow ? " can follow" : "") + (c.geographic_call ? " geographic" : "");
  return out;
}

class Driver : public EngineTest {
 public:
  using EngineTest::engine;
  Driver() {
    // The recorder stays hooked through Reset, which Define calls for each case. It notes the pass
    // before it asks next_result_, so that function finds the running pass already counted: a size
    // of 2 means the second pass.
    Access::RecordPasses(engine(), [this](const Access::PassCall& call) {
      passes_.push_back(Describe(call));
      return next_result_ ? next_result_(call) : 1;
    });
  }
  void Define(std::string_view old_tag, std::string_view old_indicators, std::string_view old_field,
              std::string_view new_tag, std::string_view new_indicators, std::string_view new_field) {
    // Reset comes first so that no switch of an earlier case stays on, and the subject code is set
    // after it because Reset empties it. A case that needs another code or a switch has to set it
    // after Define.
    engine().Reset();
    engine().OldTag(old_tag);
    engine().OldIndicators(old_indicators);
    engine().OldField(old_field);
    engine().NewTag(new_tag);
    engine().NewIndicators(new_indicators);
    engine().NewField(new_field);
    engine().OldAuthoritySubjectSystemCode("a");
  }

 protected:
  // The record is taken by value because ChangeThisRecord may rewrite the string it is given. The
  // list is emptied first, so it holds the passes of this run alone.
  int Run(std::string record = kBibRecord) {
    passes_.clear();
    return engine().ChangeThisRecord(record);
  }

  std::vector<std::string> passes_;
  std::function<int(const Access::PassCall&)> next_result_;
};

TEST_F(Driver, PassesFollowTheDefinition) {
  struct Case {
    const char* what;
    std::function<void(Driver&)> define;
    std::vector<std::string> passes;
  };
  // X in a working tag or indicator matches any character: X00 [1X] covers 100 as well as 700,
  // with first indicator 1 and any second. The new side can be narrower than the old, as where 650
  // [X0] is to become 650 [ 0].
  const std::vector<Case> cases = {
      {"personal name",
       [](Driver& t) { t.Define("100", "1 ", "Smith, John", "100", "1 ", "Smith, J."); },
       {"heading 100 400 600 700 800 | X00 [1X] | X00 [1X]"}},
      {"personal name, non-subjects only",
       [](Driver& t) {
         // Set against the row before, 600 drops out, the one subject tag in that list.
         t.Define("100", "1 ", "Smith, John", "100", "1 ", "Smith, J.");
         t.engine().NonSubjectsOnly(true);
       },
       {"heading 100 400 700 800 | X00 [1X] | X00 [1X]"}},
      {"topical subject",
       [](Driver& t) { t.Define("150", "  ", "Art", "150", "  ", "Fine arts"); },
       {"heading 650 | 650 [X0] | 650 [ 0]"}},
      {"topical subject, form/genre as topical",
       [](Driver& t) {
         t.Define("150", "  ", "Art", "150", "  ", "Fine arts");
         t.engine().TreatFormGenreAsTopical(true);
       },
       {"heading 650 655 | 650 [X0] | 650 [ 0]"}},
      {"genre/form outside subject mode",
       [](Driver& t) {
         t.Define("155", "  ", "Cookbooks", "155", "  ", "Recipes");
         t.engine().AuthorityDescCatCode("n");
         t.engine().OldAuthoritySubjectSystemCode("n");
       },
       {"heading 655 | X55 [XX] | X55 [XX]"}},
      {"corporate name to a place",
       [](Driver& t) { t.Define("110", "2 ", "Paris", "151", "  ", "Paris (France)"); },
       {"heading 651 | 110 [2X] | 651 [XX]",
        "heading 110 111 410 411 610 611 710 711 810 811 | X10 [1X] | X1X [1X]"}},
      {"series title",
       [](Driver& t) {
         // A 440 is looked for with any indicators in a pass of its own, and both passes have 830
         // with blank and 0 as the new side.
         t.Define("130", " 0", "Old series", "130", " 0", "New series");
         t.engine().AuthoritySeriesCode("a");
       },
       {"heading 830 | 830 [X0] | 830 [ 0]", "heading 440 | 440 [XX] | 830 [ 0]"}},
      {"name/title with the main entry dropped",
       [](Driver& t) {
         // The old heading has a title and the new one has none. That adds a second pass over the
         // same tags, now with exactly 100 as the old tag and any indicators, carrying the dropped
         // main entry flag.
         t.Define("100", "1 ", D("$aSmith, John.$tPoems"), "100", "1 ", D("$aJones, Ann"));
         t.engine().CreateAddedEntryForDroppedMainEntry(true);
       },
       {"heading 100 400 600 700 800 | X00 [1X] | X00 [1X]",
        "heading 100 400 600 700 800 | 100 [XX] | X00 [1X] | dropped main entry"}},
      {"only 651 fields",
       [](Driver& t) {
         t.Define("110", "2 ", "Paris", "110", "2 ", "Paris (City)");
         t.engine().ChangeOnly651s(true);
       },
       {"heading 651 | X10 [2X] | X10 [2X]"}},
      {"subdivision only",
       [](Driver& t) {
         t.Define("180", "  ", D("$xHistory"), "180", "  ", D("$xHistoriography"));
         t.engine().GeographicSubdivisionCanFollow(true);
       },
       {"subdivision 600 610 611 630 650 651 | 680 [X0] | 680 [X0] | $xHISTORY -> $xHistoriography can follow"}},
      {"geographic subdivision pair",
       [](Driver& t) {
         // A place can stand in a 651 or in the X10 and X11 fields, so one definition gives five
         // passes. The heading pass and the subdivision call run for 651, then for the other tags
         // with first indicator 1, and there the subdivision call runs once more with indicators
         // [X0].
         t.Define("151", "  ", "France", "151", "  ", "France");
         t.engine().OldGeographicSubdivision(D("$zParis"));
         t.engine().NewGeographicSubdivision(D("$zParis (France)"));
       },
       {"heading 651 | 651 [XX] | 651 [XX]",
        "subdivision 651 | 651 [XX] | 651 [XX] | $zPARIS -> $zParis (France) geographic",
        "heading 110 111 410 411 610 611 710 711 810 811 | X10 [1X] | X1X [1X]",
        "subdivision 110 111 410 411 610 611 710 711 810 811 | X10 [1X] | X1X [1X] | $zPARIS -> $zParis (France) "
        "geographic",
        "subdivision 110 111 410 411 610 611 710 711 810 811 | X10 [X0] | X1X [X0] | $zPARIS -> $zParis (France) "
        "geographic"}},
      // Rows whose working values no other row tells apart.
      {"uniform title as subject: a new 630 takes first indicator 0",
       [](Driver& t) {
         t.Define("130", "  ", "Bible", "130", "  ", "Holy Bible");
         t.engine().SubjectsOnly(true);
       },
       {"heading 630 | 630 [X0] | 630 [00]"}},
      {"a title matches no indicator, whatever the definition gives",
       [](Driver& t) { t.Define("130", "0 ", "Bible", "130", "0 ", "Holy Bible"); },
       {"heading 130 440 630 730 | X30 [XX] | X30 [00]"}},
      {"a meeting name matches its first indicator only",
       [](Driver& t) { t.Define("111", "2 ", "Congress", "111", "2 ", "Congress (1st)"); },
       {"heading 111 411 611 711 811 | X11 [2X] | X11 [2X]"}},
      {"a form subdivision is looked for in every subject field",
       [](Driver& t) { t.Define("185", "  ", D("$vPeriodicals"), "185", "  ", D("$vJournals")); },
       {"subdivision 600 610 611 630 650 651 | 685 [X0] | 685 [X0] | $vPERIODICALS -> $vJournals"}},
      {"geographic-after mode",
       [](Driver& t) {
         t.Define("150", "  ", D("$aArt$xHistory"), "150", "  ", D("$aFine arts$xHistory"));
         t.engine().AuthorityDescCatCode("n");
         t.engine().OldAuthoritySubjectSystemCode("a");
       },
       {"geographic-after 650 | 650 [X0] | 650 [ 0]"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.define(*this);
    EXPECT_EQ(Run(), 1);
    EXPECT_EQ(passes_, c.passes);
  }
}

TEST_F(Driver, AnAuthorityRecordIsPreparedButNotWorked) {
  Define("150", "  ", "Art", "150", "  ", "Fine arts");
  // The z in position 6 of the leader makes this an authority record. The answer is the 1 of an
  // unchanged record, and the cleared mark is what shows that the preparation ran.
  EXPECT_EQ(Run(BuildRecord({"001 1", "150    $aArt"}, "00000nz  a2200000n  4500")), 1);
  EXPECT_TRUE(passes_.empty());
  EXPECT_FALSE(Access::DefinitionChanged(engine()));
}

TEST_F(Driver, ResultsCombineAndTheRecordComesBackOnlyWhenChanged) {
  Define("151", "  ", "France", "151", "  ", "France");
  engine().OldGeographicSubdivision(D("$zParis"));
  engine().NewGeographicSubdivision(D("$zParis (France)"));
  // The heading pass changes nothing, the subdivision call after it does.
  next_result_ = [this](const Access::PassCall& call) {
    // This definition gives five passes, of which the second is a subdivision call. It alone
    // answers 0, and that one 0 must win over the 1 of the four others.
    if (call.kind != PassKind::kSubdivision || passes_.size() != 2) return 1;
    Access::AddLogMessage(engine(), "651", " 0", "old", "651", " 0", "new");
    Access::Record(engine()).FldFindFirst("650");
    Access::Record(engine()).FldText(D("$aChanged"));
    return 0;
  };
  std::string record = kBibRecord;
  EXPECT_EQ(engine().ChangeThisRecord(record), 0);
  EXPECT_NE(record, kBibRecord);
  EXPECT_NE(record.find("Changed"), std::string::npos);
  EXPECT_EQ(engine().LogMessageCount(), 1);

  // A change reported with an empty log is no change.
  next_result_ = [](const Access::PassCall&) { return 0; };
  // This relies on ChangeThisRecord emptying the log as it starts: the entry left by the call
  // above would otherwise back up the 0 of these passes.
  record = kBibRecord;
  EXPECT_EQ(engine().ChangeThisRecord(record), 1);
  EXPECT_EQ(record, kBibRecord);

  // A code of 10 or more ends the passes; the log of earlier passes goes.
  next_result_ = [this](const Access::PassCall&) {
    if (passes_.size() == 1) {
      Access::AddLogMessage(engine(), "651", " 0", "old", "651", " 0", "new");
      return 0;
    }
    return 24;
  };
  record = kBibRecord;
  // The list still holds the passes of the two calls above, since Run is not used here. Without
  // the clear a size of 1 would not be seen, and the first pass would already answer 24.
  passes_.clear();
  EXPECT_EQ(engine().ChangeThisRecord(record), 24);
  EXPECT_EQ(passes_.size(), 2u);
  EXPECT_EQ(record, kBibRecord);
  EXPECT_EQ(engine().LogMessageCount(), 0);
}

// Codes 10 and 12 speak of the record, 13 to 18 of an empty part of the definition, 19 to 22 of a
// definition that cannot be prepared. With both tags empty the answer is 16, not 13, so the new
// tag is tested before the old one.
TEST_F(Driver, RefusalCodes) {
  const std::string holdings = BuildRecord({"001 1", "852 0  $aX"}, "00000nu  a2200000n  4500");
  struct Case {
    const char* what;
    std::function<void(Driver&)> define;
    std::string record;
    int result;
  };
  const auto usable = [](Driver& t) { t.Define("150", "  ", "Art", "150", "  ", "Fine arts"); };
  const std::vector<Case> cases = {
      {"empty record", usable, "", 10},
      {"not a MARC record", usable, "no record at all", 10},
      {"holdings record", usable, holdings, 12},
      {"no old tag", [](Driver& t) { t.Define("", "  ", "Art", "150", "  ", "Fine arts"); }, kBibRecord, 13},
      {"no old indicators", [](Driver& t) { t.Define("150", "", "Art", "150", "  ", "Fine arts"); }, kBibRecord, 14},
      {"no old field", [](Driver& t) { t.Define("150", "  ", "  ", "150", "  ", "Fine arts"); }, kBibRecord, 15},
      {"no new tag before no old tag", [](Driver& t) { t.Define("", "  ", "Art", "", "  ", "Fine arts"); },
       kBibRecord, 16},
      {"no new indicators", [](Driver& t) { t.Define("150", "  ", "Art", "150", "", "Fine arts"); }, kBibRecord, 17},
      {"no new field", [](Driver& t) { t.Define("150", "  ", "Art", "150", "  ", ""); }, kBibRecord, 18},
      {"deletion needs no new heading",
       [](Driver& t) {
         // Under action 2 the empty new tag, indicators and field no longer bring 16, 17 or 18.
         t.Define("150", "  ", "Art", "", "", "");
         t.engine().ActionType(2);
       },
       kBibRecord, 1},
      {"no tag group", [](Driver& t) { t.Define("240", "10", "Poems", "240", "10", "Verse"); }, kBibRecord, 19},
      {"heading against subdivision",
       [](Driver& t) { t.Define("150", "  ", "Art", "180", "  ", D("$xArt")); }, kBibRecord, 20},
      {"come-after not a leading part",
       [](Driver& t) {
         t.Define("150", "  ", D("$aArt$xHistory"), "150", "  ", D("$aArt$xChronology"));
         t.engine().AuthorityDescCatCode("n");
         t.engine().OldAuthoritySubjectSystemCode("a");
         t.engine().GeographicSubdivisionsComeAfter(D("$aSculpture"));
       },
       kBibRecord, 21},
      {"geographic pair without X51",
       [](Driver& t) {
         t.Define("150", "  ", "Art", "150", "  ", "Fine arts");
         t.engine().OldGeographicSubdivision(D("$zParis"));
         t.engine().NewGeographicSubdivision(D("$zParis (France)"));
       },
       kBibRecord, 22},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.define(*this);
    // The entry is added after Define, whose Reset would have removed it, to show that even a
    // refused call empties the log.
    Access::AddLogMessage(engine(), "650", " 0", "stale", "650", " 0", "stale");
    std::string record = c.record;
    EXPECT_EQ(engine().ChangeThisRecord(record), c.result);
    EXPECT_EQ(record, c.record);
    EXPECT_EQ(engine().LogMessageCount(), 0);
    // A refused preparation is refused again at the next call.
    if (c.result >= 19) {
      // A failed preparation must not count as done. If it did, the second call would skip it and
      // run passes on values that were only partly worked out.
      EXPECT_EQ(engine().ChangeThisRecord(record), c.result);
    }
  }
}

TEST_F(Driver, ATextThatIsNoRecordIsUnreadableWhateverCameBefore) {
  Define("150", "  ", "Art", "150", "  ", "Fine arts");
  std::string holdings = BuildRecord({"001 1", "852 0  $aX"}, "00000nu  a2200000n  4500");
  // After this call the engine has seen a readable holdings record. The text below has 8 octets,
  // fewer than the 24 of a leader, so nothing can be loaded from it; judged by the record before,
  // it would give 12 again.
  EXPECT_EQ(engine().ChangeThisRecord(holdings), 12);
  std::string junk = "00012nam";
  EXPECT_EQ(engine().ChangeThisRecord(junk), 10);
}

}  // namespace
}  // namespace quillmend::correction
