// Field and subfield order as the record object applies them: fields placed
// by their order keys as they are added, subfields kept in their tag's
// pattern order, and each family's tables readied at its own first record.
#include "marc/utf8_marc_record.h"

#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "marc/record_test_util.h"

namespace quillmend::marc {
namespace {

using testing::Dollars;
using testing::Show;

// "tag text" of each undeleted field in field order, joined by " | ";
// with `tags_only` the tags alone, joined by blanks.
std::string Walk(Utf8MarcRecordClass& rec, bool tags_only = true) {
  std::string out;
  for (bool ok = rec.FldMoveFirst(); ok; ok = rec.FldMoveNext()) {
    if (!out.empty()) out += tags_only ? " " : " | ";
    out += rec.FldTag();
    if (!tags_only) out += " " + Show(rec.FldText());
  }
  return out;
}

struct Field {
  const char* tag;
  const char* ind;
  const char* text;  // "$" = delimiter
};

void AddAll(Utf8MarcRecordClass& rec, const std::vector<Field>& fields) {
  for (const Field& f : fields) rec.FldAdd(f.tag, f.ind, Dollars(f.text));
}

TEST(RecordFieldOrder, FieldsArePlacedByTheirOrderKeys) {
  struct Case {
    const char* name;
    std::vector<Field> added;
    const char* order;
  } const cases[] = {
      {"tags in the tag ranges",
       {{"245", "10", "$aT"}, {"100", "1 ", "$aN"}, {"020", "  ", "$a1"}, {"650", " 0", "$aS"}},
       "020 $a1 | 100 $aN | 245 $aT | 650 $aS"},
      {"subjects by second indicator, then thesaurus",
       {{"650", " 7", "$aA$2fast"}, {"651", " 4", "$aB"}, {"650", " 0", "$aC"},
        {"650", " 7", "$aD$2lcsh"}, {"650", "  ", "$aE"}},
       "650 $aC | 651 $aB | 650 $aD$2lcsh | 650 $aA$2fast | 650 $aE"},
      {"names before name/title entries",
       {{"700", "1 ", "$aA$tWork"}, {"710", "2 ", "$aC"}, {"700", "1 ", "$aB"}},
       "700 $aB | 700 $aA$tWork | 710 $aC"},
      {"a tag outside every range takes the last range",
       {{"856", "40", "$uX"}, {"720", "  ", "$aA"}, {"800", "1 ", "$aS"}},
       "800 $aS | 720 $aA | 856 $uX"},
      {"a subject added with one indicator: its key has no second",
       {{"650", "  ", "$aBlank"}, {"650", " 0", "$aZero"}, {"650", "1", "$aOne"}},
       "650 $aOne | 650 $aZero | 650 $aBlank"},
      {"equal keys keep their order of arrival",
       {{"500", "  ", "$aOne"}, {"504", "  ", "$aTwo"}, {"500", "  ", "$aThree"}},
       "500 $aOne | 504 $aTwo | 500 $aThree"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Utf8MarcRecordClass rec;
    rec.SetDefaultFldOrderBib();
    AddAll(rec, c.added);
    EXPECT_EQ(Walk(rec, false), c.order);
    EXPECT_FALSE(rec.FldsOutOfOrder());
  }
}

TEST(RecordFieldOrder, AuthorityReferencesSortByKindThenHeading) {
  Utf8MarcRecordClass rec;
  rec.SetDefaultFldOrderAuth();
  rec.NewRecord("z");
  ASSERT_EQ(rec.MarcRecordFormat(), "A");
  AddAll(rec, {{"400", "1 ", "$aZeta, Anna"},
               {"100", "1 ", "$aMain, Heading"},
               {"400", "1 ", "$aAlpha, Bea$d1900-"},
               {"400", "1 ", "$wa$aBeta, Carl"},
               {"500", "1 ", "$aAlpha, Bea$5DLC"}});
  std::string refs;
  for (bool ok = rec.FldFindFirst("100 400 500"); ok; ok = rec.FldFindNext()) {
    refs += rec.FldTag() + " " + Show(rec.FldText()) + " | ";
  }
  // $w "a" (earlier form) sorts before the ordinary ("n") references.
  EXPECT_EQ(refs,
            "100 $aMain, Heading | 400 $wa$aBeta, Carl | 400 $aAlpha, Bea$d1900- | "
            "400 $aZeta, Anna | 500 $aAlpha, Bea$5DLC | ");
}

TEST(RecordFieldOrder, LinkedFieldsAndTheir880sStayTogether) {
  for (bool partner_first : {true, false}) {
    SCOPED_TRACE(partner_first ? "245 first" : "880 first");
    Utf8MarcRecordClass rec;
    rec.SetDefaultFldOrderBib();
    rec.FldAdd("100", "1 ", Dollars("$aName"));
    if (partner_first) {
      rec.FldAdd("245", "10", Dollars("$6880-01$aTitle"));
      rec.FldAdd("500", "  ", Dollars("$aNote"));
      rec.FldAdd("880", "10", Dollars("$6245-01/(N$aTitle in script"));
    } else {
      rec.FldAdd("880", "10", Dollars("$6245-01/(N$aTitle in script"));
      rec.FldAdd("500", "  ", Dollars("$aNote"));
      rec.FldAdd("245", "10", Dollars("$6880-01$aTitle"));
    }
    EXPECT_EQ(Walk(rec), "100 245 880 500");
  }
}

TEST(RecordFieldOrder, WithTheTestOffAFieldStaysWhereAddedAndIsReported) {
  Utf8MarcRecordClass rec;
  rec.SetDefaultFldOrderBib();
  rec.TestFieldOrder(false);
  AddAll(rec, {{"245", "10", "$aT"}, {"100", "1 ", "$aN"}});
  EXPECT_EQ(Walk(rec), "245 100");
  EXPECT_TRUE(rec.FldsOutOfOrder());
  EXPECT_FALSE(rec.FldOrderChanged());
}

TEST(RecordFieldOrder, ANewObjectKeepsArrivalOrder) {
  Utf8MarcRecordClass rec;
  rec.TestFieldOrder(false);
  AddAll(rec, {{"650", " 0", "$aS"}, {"245", "10", "$6880-01$aT"}, {"100", "1 ", "$aN"}});
  EXPECT_EQ(Walk(rec), "650 245 100");
  EXPECT_FALSE(rec.FldsOutOfOrder());
}

TEST(RecordFieldOrder, OrdersChangeOnlyWhileTheRecordIsEmpty) {
  Utf8MarcRecordClass rec;
  rec.FldAdd("245", "10", Dollars("$aT"));
  rec.SetDefaultFldOrderBib();  // ignored: a field is held
  rec.SetFldOrder("B", "100", "199", 6);
  rec.ClearFldOrder("B");
  rec.FldAdd("100", "1 ", Dollars("$aN"));
  EXPECT_EQ(Walk(rec), "245 100");
}

TEST(RecordSubfieldOrder, SubfieldsFollowTheirTagsPattern) {
  struct Case {
    const char* name;
    Field field;
    const char* stored;  // "$" = delimiter
  } const cases[] = {
      {"100 dates before relator", {"100", "1 ", "$aName,$eauthor.$d1900-"},
       "$aName,$d1900-$eauthor."},
      {"246 lead code first", {"246", "1 ", "$bsub$aTitle"}, "$aTitle$bsub"},
      {"245 free group keeps its order", {"245", "10", "$aT$nN$bB$pP"}, "$aT$nN$bB$pP"},
      {"245 $a before the free group", {"245", "10", "$bB$aT$cC"}, "$aT$bB$cC"},
      {"110 $k after $t stays in the title part", {"110", "2 ", "$aBody$tWork$kSelections"},
       "$aBody$tWork$kSelections"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Utf8MarcRecordClass rec;
    rec.FldAdd(c.field.tag, c.field.ind, Dollars(c.field.text));
    EXPECT_EQ(Show(rec.FldText()), c.stored);
  }
}

TEST(RecordSubfieldOrder, WithTheTestOffSubfieldsStayAndTheTagIsListedOnce) {
  Utf8MarcRecordClass rec;
  rec.TestSubfieldOrder(false);
  rec.FldAdd("100", "1 ", Dollars("$aName$eauthor$d1900-$ceditor$qQ"));
  rec.FldAdd("246", "1 ", Dollars("$bsub$aTitle"));
  EXPECT_EQ(Show(rec.FldText()), "$bsub$aTitle");
  EXPECT_TRUE(rec.SubfieldsOutOfOrder());
  EXPECT_FALSE(rec.SfdOrderChanged());
  EXPECT_EQ(rec.FldsWithSfdsOutOfOrder(), " 100 246");
}

TEST(RecordSubfieldOrder, IgnoringOrderOrAnEmptyPatternKeepsArrivalOrder) {
  {
    Utf8MarcRecordClass rec;
    rec.IgnoreSfdOrder(true);
    rec.FldAdd("246", "1 ", Dollars("$bsub$aTitle"));
    EXPECT_EQ(Show(rec.FldText()), "$bsub$aTitle");
  }
  {
    Utf8MarcRecordClass rec;
    rec.SetSfdOrder("B", "246", "");
    rec.FldAdd("246", "1 ", Dollars("$bsub$aTitle"));
    EXPECT_EQ(Show(rec.FldText()), "$bsub$aTitle");
    EXPECT_FALSE(rec.SubfieldsOutOfOrder());
  }
}

// Each family's tables are readied at that family's own first record, not
// only for the family that happened to come first.
TEST(RecordOrderPreparation, EachFamilyIsReadiedAtItsOwnFirstRecord) {
  using testing::BuildRecord;
  constexpr std::string_view kAuthorityLeader = "00000nz  a2200000n  4500";
  for (const bool by_load : {true, false}) {
    SCOPED_TRACE(by_load ? "loaded" : "new records");
    Utf8MarcRecordClass rec;
    EXPECT_EQ(rec.SfdMax(), 168);
    if (by_load) {
      rec.MarcRecordIn(BuildRecord({"001 n00000001", "100 1  $aName"}, kAuthorityLeader));
    } else {
      rec.NewRecord("z");
    }
    ASSERT_EQ(rec.MarcRecordFormat(), "A");
    EXPECT_EQ(rec.SfdMax(), 168);  // the bibliographic table waits for its own record

    if (by_load) {
      rec.MarcRecordIn(BuildRecord({"001 000000001", "263    $bB$aA", "500    $aNote$5DLC$xX"}));
    } else {
      rec.NewRecord("a", "m");
      rec.FldAdd("263", "  ", Dollars("$bB$aA"));
      rec.FldAdd("500", "  ", Dollars("$aNote$5DLC$xX"));
    }
    ASSERT_EQ(rec.MarcRecordFormat(), "B");
    EXPECT_EQ(rec.SfdMax(), 169);  // completed: the catch-all entry added
    // A tag outside the table takes the catch-all, not the last default
    // (891, whose plain group would put $a first); a code outside a tag's
    // pattern stays after it.
    ASSERT_TRUE(rec.FldFindFirst("263"));
    EXPECT_EQ(Show(rec.FldText()), "$bB$aA");
    ASSERT_TRUE(rec.FldFindFirst("500"));
    EXPECT_EQ(Show(rec.FldText()), "$aNote$5DLC$xX");
    EXPECT_FALSE(rec.SfdOrderChanged());
  }
}

TEST(RecordOrderPreparation, AnEmptiedSubfieldTableGetsCompletedDefaultsAtTheNextLoad) {
  Utf8MarcRecordClass rec;
  rec.ClearSfdOrder("B");
  EXPECT_EQ(rec.SfdMax(), 0);
  rec.MarcRecordIn(testing::BuildRecord({"001 000000001", "246 1  $bsub$aTitle", "263    $bB$aA"}));
  EXPECT_EQ(rec.SfdMax(), 169);
  EXPECT_EQ(Walk(rec, false), "001 000000001 | 246 $aTitle$bsub | 263 $bB$aA");
}

// The object keeps what it found for a tag; a changed table must be asked
// again, for the subfield pattern and for the field key alike.
TEST(RecordOrderPreparation, ATagAlreadySeenFollowsTheChangedTables) {
  using testing::BuildRecord;
  const std::string record = BuildRecord({"001 000000001", "263    $bB$aA", "100 1  $aName"});
  Utf8MarcRecordClass rec;
  rec.ClearFldOrder("B");
  rec.SetFldOrder("B", "001", "999", 6);
  rec.MarcRecordIn(record);
  EXPECT_EQ(Walk(rec, false), "001 000000001 | 100 $aName | 263 $bB$aA");

  rec.MarcRecordIn("");
  rec.ClearSfdOrder("B");
  rec.SetSfdOrder("B", "263", "6{ab}");
  rec.ClearFldOrder("B");
  rec.SetFldOrder("B", "200", "299", 6);
  rec.MarcRecordIn(record);
  EXPECT_EQ(Walk(rec, false), "263 $aA$bB | 001 000000001 | 100 $aName");
}

TEST(RecordOrderPreparation, AFamilyIsNotPreparedAgainUntilItsTableIsCleared) {
  using testing::BuildRecord;
  const std::string rec263 = BuildRecord({"001 000000001", "263    $bB$aA"});
  Utf8MarcRecordClass rec;
  rec.MarcRecordIn(BuildRecord({"001 000000001", "245 10 $aTitle"}));
  EXPECT_EQ(rec.SfdMax(), 169);
  rec.MarcRecordIn("");  // orders can be set only while the record is empty
  rec.SetSfdOrder("B", "263", "6{ab}");  // appended after the catch-all entry
  rec.ClearSfdOrder("H");                // another family's table
  rec.MarcRecordIn(rec263);
  EXPECT_EQ(rec.SfdMax(), 170);  // no second completion
  EXPECT_EQ(Walk(rec, false), "001 000000001 | 263 $aA$bB");

  rec.MarcRecordIn("");
  rec.ClearSfdOrder("B");
  rec.SetSfdOrder("B", "263", "6{ab}");
  rec.MarcRecordIn(rec263);
  EXPECT_EQ(rec.SfdMax(), 2);  // 263 completed, then the catch-all entry
  EXPECT_EQ(Walk(rec, false), "001 000000001 | 263 $aA$bB");
}

}  // namespace
}  // namespace quillmend::marc
