// What a write-back carries besides the engine's change: the fields that
// differ between the record read and the record written, the change log's
// own left out.
#include "correction/changes_not_logged.h"

#include <gtest/gtest.h>

#include "correction/corr_test_util.h"

namespace quillmend::correction {
namespace {

using testing::BuildRecord;
using testing::D;
using testing::EngineTest;
using Access = MarcCorrClassUtf8TestAccess;

// Feeds pairs of records to ChangesNotLogged while the engine's log holds one change, 650 Cats to
// Felines, and compares the pairs that come back, as text, with a table. A row starts from Reset,
// logs that change, selects it and builds both records before the call. After the table, a text
// too short to hold a directory is tried.
class ChangesNotLoggedTest : public EngineTest {};

// A missing side prints as (none), so a field left out reads "035 ... -> (none)" and an added one
// "(none) -> 999 ...".
std::string Shown(const std::optional<marc::ExchangeField>& field) {
  return field ? std::string(field->tag) + " " + testing::Show(field->data) : "(none)";
}

TEST_F(ChangesNotLoggedTest, EachFieldThatDiffersAndIsNotLoggedIsPairedWithItsTagsNext) {
  const struct Case {
    const char* name;
    std::vector<std::string> before, after;
    std::vector<std::string> changes;  // "before -> after"
  } cases[] = {
      {"the logged change alone", {"001 7", "245 10 $aT", "650  0 $aCats"}, {"001 7", "245 10 $aT", "650  0 $aFelines"}, {}},
      {"the read field in another form of its indicators", {"001 7", "650 #0 $aCats"}, {"001 7", "650  0 $aFelines"},
       {}},
      {"an 040 reordered beside it",
       {"001 7", "040    $cDLC$aDLC", "650  0 $aCats"},
       {"001 7", "040    $aDLC$cDLC", "650  0 $aFelines"},
       {"040 " + testing::Show(D("  $cDLC$aDLC")) + " -> 040 " + testing::Show(D("  $aDLC$cDLC"))}},
      {"a field left out and one added",
       {"001 7", "035    $a7", "650  0 $aCats"},
       {"001 7", "650  0 $aFelines", "999    $aX"},
       {"035 " + testing::Show(D("  $a7")) + " -> (none)", "(none) -> 999 " + testing::Show(D("  $aX"))}},
      {"a control field padded", {"001 7", "008 850101", "650  0 $aCats"},
       {"001 7", "008 850101    ", "650  0 $aFelines"}, {"008 850101 -> 008 850101    "}},
      {"repeated tags: the one that changed",
       {"001 7", "500    $aOne", "500    $aTwo", "500    $aThree", "650  0 $aCats"},
       {"001 7", "500    $aOne", "500    $aTwo.", "500    $aThree", "650  0 $aFelines"},
       {"500 " + testing::Show(D("  $aTwo")) + " -> 500 " + testing::Show(D("  $aTwo."))}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    engine().Reset();
    // The logged pair is the same for all rows, so no expected list may name the 650, not even
    // where the read field is given with #0 for its indicators.
    Access::AddLogMessage(engine(), "650", " 0", D("$aCats"), "650", " 0", D("$aFelines"));
    engine().LogMessageNumber(1);
    // The changes are views into the two records: they must outlive the loop.
    const std::string before = BuildRecord(c.before), after = BuildRecord(c.after);
    std::vector<std::string> got;
    for (const UnloggedChange& change : ChangesNotLogged(engine(), before, after))
      got.push_back(Shown(change.before) + " -> " + Shown(change.after));
    // Vectors compare in order: in the row that loses 035 and gains 999, the lost field must come
    // first.
    EXPECT_EQ(got, c.changes);
    // The selection is engine state shared with the caller, so the call has to leave entry 1
    // selected.
    EXPECT_EQ(engine().LogMessageNumber(), 1) << "the log entry selected stays";
  }
  // A record whose directory cannot be read gives nothing.
  EXPECT_TRUE(ChangesNotLogged(engine(), "00026", BuildRecord({"001 7"})).empty());
}

}  // namespace
}  // namespace quillmend::correction
