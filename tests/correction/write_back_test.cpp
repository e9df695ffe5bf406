// The text a changed record goes back to the catalogue as: only what the
// change wrote in the engine's form, everything else as the catalogue held
// it, and what else the write carries that the engine's log does not say.
#include "correction/write_back.h"

#include <gtest/gtest.h>

#include "correction/corr_test_util.h"

namespace quillmend::correction {
namespace {

using testing::BuildRecord;
using testing::D;
using testing::EngineTest;
using testing::Show;
using Access = MarcCorrClassUtf8TestAccess;

// Each field of an exchange-format record: its tag, a blank and its data.
std::vector<std::string> FieldsOf(std::string_view record) {
  std::vector<std::string> fields;
  for (const marc::ExchangeField& f : marc::ExchangeFields(record))
    fields.push_back(std::string(f.tag) + " " + std::string(f.data));
  return fields;
}

// The fields of a record as a record object holds them after its load,
// but for the 502 notes, which the engine's write re-casts.
std::vector<std::string> LoadedFieldsOf(std::string_view record, bool with_502) {
  marc::Utf8MarcRecordClass r;
  r.MarcRecordIn(record);
  std::vector<std::string> fields;
  if (r.FldMoveTop())
    while (r.FldMoveNext(true))
      if (with_502 || r.FldTag() != "502") fields.push_back(r.FldTag() + " " + r.FldInd() + r.FldText());
  return fields;
}

std::string Shown(const std::optional<FieldOctets>& field) {
  return field ? field->tag + " " + Show(field->data) : "(none)";
}

class WriteBackTest : public EngineTest {
 protected:
  WriteBackTest() {
    loaded_.CharacterSetIn("U");
    loaded_.CharacterSetOut("U");
  }
  // Takes `retrieved` as the catalogue gave it.
  WriteBack& Retrieved(const std::string& retrieved) {
    loaded_.MarcRecordIn(retrieved);
    return write_back_.emplace(loaded_, retrieved);
  }
  // The engine's change of `retrieved` under the definition set, and the
  // text for the catalogue made of it, which loads as the engine's record:
  // it differs from it only in octets the load gives alike.
  CatalogueText Written(const std::string& retrieved, bool recast = false) {
    std::string record = retrieved;
    const int result = engine().ChangeThisRecord(record);
    EXPECT_TRUE(result == kRecordChanged || result == kRecordChangedReview880) << result;
    CatalogueText text = Retrieved(retrieved).ForCatalogue(engine(), record, recast);
    EXPECT_EQ(text.error, "");
    EXPECT_EQ(LoadedFieldsOf(text.record, recast), LoadedFieldsOf(record, recast));
    return text;
  }
  // The folds the write keeps of the field of log entry `n`.
  std::vector<std::string> FoldsOfLogEntry(int n) {
    engine().LogMessageNumber(n);
    std::vector<std::string> lines;
    for (const Fold& fold : write_back_->FoldsOf(engine().LogMessageOldTag(), engine().LogMessageOldField(),
                                                 engine().LogMessageNewTag(), engine().LogMessageNewIndicators(),
                                                 engine().LogMessageNewField()))
      lines.push_back(FoldLine(fold));
    return lines;
  }

  marc::Utf8MarcRecordClass loaded_;
  std::optional<WriteBack> write_back_;
};

// A record as library systems hold them, composed (NFC): an em dash in the
// title, a no-break space in a note, an 040 whose $e the order rules put
// after $c, a dissertation note the write re-casts, and a name-title whose
// title holds a double inverted breve (write_back_*.mrc of the scenarios).
TEST_F(WriteBackTest, AComposedRecordKeepsEveryFieldAndSubfieldTheRequestDidNotWrite) {
  const std::string retrieved = testing::ScenarioFile("write_back_subject.mrc");
  const struct {
    const char* name;
    const char* old_tag;
    const char* old_field;
    const char* new_field;
    std::string changed;  // the one field written otherwise, as written
  } cases[] = {
      {"a subject request", "150", "$aRailroads", "$aRailways", "650 " + D(" 0$aRailways$zRussia (Federation)$xHistory.")},
      // The name is written composed; the title beside it keeps its own
      // octets, which a composition of the load's two halves would not
      // give back.
      {"a name request on a name-title", "100", "$aSkovoroda, Hryhori\xc4\xad,$d1722-1794",
       "$aSkovoroda, Hryhori\xc4\xad Savych,$d1722-1794",
       "700 " + D("12$aSkovoroda, Hryhori\xc4\xad Savych,$d1722-1794.$tSad bozhestvennykh pi\xcd\xa1" "esne\xc4\xad.")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Define(c.old_tag, c.old_field, c.old_tag, c.new_field);
    const CatalogueText text = Written(retrieved);
    std::vector<std::string> expected = FieldsOf(retrieved);
    for (std::string& field : expected)
      if (field.starts_with(c.changed.substr(0, 3))) field = c.changed;
    EXPECT_EQ(FieldsOf(text.record), expected);
    EXPECT_EQ(text.record.substr(5, 7) + text.record.substr(17, 7), retrieved.substr(5, 7) + retrieved.substr(17, 7))
        << "the leader as retrieved, its lengths apart";
    EXPECT_TRUE(text.unlogged.empty());
    EXPECT_TRUE(text.repairs.empty());
    EXPECT_FALSE(text.translated);
    ASSERT_EQ(engine().LogMessageCount(), 1);
    EXPECT_TRUE(FoldsOfLogEntry(1).empty());
    // The log's field as the catalogue held it, for the Details.
    const std::optional<FieldOctets> was =
        write_back_->AsRetrieved(engine().LogMessageOldTag(), engine().LogMessageOldField());
    ASSERT_TRUE(was);
    const std::vector<std::string> held = FieldsOf(retrieved);
    EXPECT_NE(std::find(held.begin(), held.end(), was->tag + " " + was->data), held.end());
    EXPECT_EQ(was->tag, c.changed.substr(0, 3));
  }
}

// A MARC-8 record with Chinese (EACC) and Hebrew 880 fields goes back in
// UTF-8: each field the change did not write is the retrieved field
// translated, its subfields in their own order; the 066 goes; the write
// says so once.
TEST_F(WriteBackTest, AMarc8RecordIsItsFieldsTranslatedInTheirOwnOrderAndSaidOnce) {
  const std::string retrieved = testing::ScenarioFile("write_back_marc8_880.mrc");
  Define("150", "$aRailroads", "150", "$aRailways");
  const CatalogueText text = Written(retrieved);
  EXPECT_EQ(FieldsOf(text.record),
            (std::vector<std::string>{
                "001 61234568",
                "008 190312s2019    cc       b    001 0 chi d",
                "040 " + D("  $aDLC$beng$erda$cDLC"),
                "100 " + D("1 $6880-01$aLi, Bai,$d701-762."),
                "245 " + D("10$6880-02$aZhongguo shi ge /$cLi Bai."),
                "246 " + D("31$6880-03$aIvrit"),
                "500 " + D("  $aTranslated by Jose\xcc\x81."),
                "650 " + D(" 0$aRailways$zChina."),
                "880 1 \x1f" "6100-01/$1\x1f" "a\xe6\x9d\x8e\xe7\x99\xbd,\x1f" "d701-762.",
                "880 10\x1f" "6245-02/$1\x1f" "a\xe4\xb8\xad\xe5\x9c\x8b shi ge /\x1f" "c\xe6\x9d\x8e\xe7\x99\xbd.",
                "880 31\x1f" "6246-03/(2/r\x1f" "a\xd7\xa2\xd7\x91\xd7\xa8\xd7\x99\xd7\xaa",
            }));
  EXPECT_EQ(text.record[9], 'a');
  EXPECT_TRUE(text.translated);
  EXPECT_TRUE(text.unlogged.empty());
  EXPECT_TRUE(text.repairs.empty());
}

// A field the change writes keeps, in its subfields the change wrote, what
// the load folded (a double inverted breve as two halves, an em dash as
// two hyphens): each such character is said, with how many of them.
TEST_F(WriteBackTest, AFieldTheChangeWritesSaysTheFoldsItKeeps) {
  const struct {
    const char* name;
    std::string field;
    const char* old_tag;
    const char* old_field;
    const char* new_field;
    std::vector<std::string> folds;
  } cases[] = {
      {"a double inverted breve", "100 1  $aPi\xcd\xa1" "atakov, Georgi\xc4\xad.", "100", "$aPi\xcd\xa1" "atakov, Georgi\xc4\xad",
       "$aPi\xcd\xa1" "atakov, Georgi\xc4\xad,$d1890-1937", {"folded: U+0361 as U+FE20 U+FE21 (1 times)"}},
      {"em dashes", "610 20 $aNorth\xe2\x80\x94South Railway\xe2\x80\x94" "Company.", "110",
       "$aNorth\xe2\x80\x94South Railway\xe2\x80\x94" "Company", "$aNorth\xe2\x80\x94South Railway\xe2\x80\x94" "Company (1890)",
       {"folded: U+2014 as \"--\" (2 times)"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Define(c.old_tag, c.old_field, c.old_tag, c.new_field);
    engine().OldIndicators(c.field.substr(4, 1) + " ");
    engine().NewIndicators(c.field.substr(4, 1) + " ");
    Written(BuildRecord({"001 ocm1", "245 10 $aTitle.", c.field}));
    ASSERT_EQ(engine().LogMessageCount(), 1);
    EXPECT_EQ(FoldsOfLogEntry(1), c.folds);
  }
}

// The load's repairs that the record as written carries are said, one line
// each; what it only tidied in a field written of its own octets (blanks
// at the ends of subfields, a half ring) stays, unsaid; a field the change
// deletes carries nothing.
TEST_F(WriteBackTest, OnlyTheLoadsRepairsThatTheWriteCarriesAreSaid) {
  const std::string retrieved = BuildRecord({
      "001 2201", "008 850101s1985    xxu           000 0 eng", "035    $a2201",
      "100 1  $aIbn Rushd, Mu\xca\xbe" "ammad.", "245 1# $aTitle. ", "500    A note before any delimiter.", "590   ",
      "650 #0 $aRailroads $xHistory."});
  const std::vector<std::string> always = {
      "Field 008 (directory entry 2): padded with blanks from 38 to 40 octets",
      "Field 035 (directory entry 3): dropped: it repeats the 001",
      "Field 245 (directory entry 5): indicators \"1#\" are stored as \"1 \"",
      "Field 500 (directory entry 6): the text before its first delimiter is stored as $a",
      "Field 590 (directory entry 7): dropped: it holds nothing after its indicators",
  };
  const std::vector<std::string> of_650 = {
      "Field 650 (directory entry 8): indicators \"#0\" are stored as \" 0\"",
      "Field 650 (directory entry 8): blanks at the ends of its subfields are not stored",
  };
  for (const int action : {0, 2}) {
    SCOPED_TRACE(action == 0 ? "changed" : "deleted");
    Define("150", "$aRailroads", "150", "$aRailways", action);
    const CatalogueText text = Written(retrieved);
    std::vector<std::string> expected = always;
    if (action == 0) expected.insert(expected.end(), of_650.begin(), of_650.end());
    std::vector<std::string> repairs = text.repairs;
    std::sort(repairs.begin(), repairs.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(repairs, expected);
    std::vector<std::string> fields = {
        "001 2201", "008 850101s1985    xxu           000 0 eng  ", "100 " + D("1 $aIbn Rushd, Mu\xca\xbe" "ammad."),
        "245 " + D("1 $aTitle. "), "500 " + D("  $aA note before any delimiter.")};
    if (action == 0) fields.push_back("650 " + D(" 0$aRailways$xHistory."));
    EXPECT_EQ(FieldsOf(text.record), fields);
  }
}

// The write re-casts a dissertation note it can read; the catalogue gets
// the note re-cast only where the validator said it re-cast it.
TEST_F(WriteBackTest, AThesisNoteGoesBackReCastOnlyWhereTheValidatorDidIt) {
  const std::string retrieved = testing::ScenarioFile("write_back_subject.mrc");
  Define("150", "$aRailroads", "150", "$aRailways");
  const std::string note = "502 " + D("  $aThesis (Ph. D.)--Columbia University, 2015.");
  const std::string recast = "502 " + D("  $bPh. D.$cColumbia University$d2015");
  for (const bool validator_recast : {false, true}) {
    SCOPED_TRACE(validator_recast);
    const CatalogueText text = Written(retrieved, validator_recast);
    const std::vector<std::string> fields = FieldsOf(text.record);
    EXPECT_NE(std::find(fields.begin(), fields.end(), validator_recast ? recast : note), fields.end());
    std::vector<std::string> unlogged;
    for (const UnloggedChange& change : text.unlogged) unlogged.push_back(Shown(change.before) + " -> " + Shown(change.after));
    EXPECT_EQ(unlogged, validator_recast ? std::vector<std::string>{"502 " + Show(note.substr(4)) + " -> 502 " +
                                                                    Show(recast.substr(4))}
                                         : std::vector<std::string>{});
  }
}

// Beside the engine's log: each field written otherwise than the catalogue
// held it, added or left out, that the log names neither as it was nor as
// it is; the log gives a heading without the $6 that links it.
TEST_F(WriteBackTest, EachFieldWrittenOtherwiseThatTheLogDoesNotNameIsSaid) {
  const struct Case {
    const char* name;
    std::vector<std::string> before, after;
    std::vector<std::string> changes;  // "before -> after"
  } cases[] = {
      {"the logged change alone", {"001 7", "245 10 $aT", "650  0 $aCats"}, {"001 7", "245 10 $aT", "650  0 $aFelines"}, {}},
      {"a field left out and one added", {"001 7", "500    $aGone", "650  0 $aCats"},
       {"001 7", "650  0 $aFelines", "999    $aX"},
       {"(none) -> 999 " + Show(D("  $aX")), "500 " + Show(D("  $aGone")) + " -> (none)"}},
      {"repeated tags: the one that changed",
       {"001 7", "500    $aOne", "500    $aTwo", "500    $aThree", "650  0 $aCats"},
       {"001 7", "500    $aOne", "500    $aTwo.", "500    $aThree", "650  0 $aFelines"},
       {"500 " + Show(D("  $aTwo")) + " -> 500 " + Show(D("  $aTwo."))}},
      {"an 880 partner beside its logged heading", {"001 7", "650  0 $6880-01$aCats", "880  0 $6650-01$aKatzen"},
       {"001 7", "650  0 $6880-01$aFelines", "880  0 $6650-01$aFeliden"},
       {"880 " + Show(D(" 0$6650-01$aKatzen")) + " -> 880 " + Show(D(" 0$6650-01$aFeliden"))}},
      {"a field the log says it added", {"001 7", "650  0 $aCats"}, {"001 7", "650  0 $aFelines", "830  0 $aNew."}, {}},
      {"the 005, which the catalogue sets", {"001 7", "005 20190101000000.0", "650  0 $aCats"},
       {"001 7", "005 20240101000000.0", "650  0 $aFelines"}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    engine().Reset();
    Access::AddLogMessage(engine(), "650", " 0", D("$aCats"), "650", " 0", D("$aFelines"));
    Access::AddLogMessage(engine(), "830", " 0", D("$aNew."), "...", "..", "<new field added>");
    engine().LogMessageNumber(1);
    const std::string before = BuildRecord(c.before);
    std::vector<std::string> got;
    for (const UnloggedChange& change : Retrieved(before).ForCatalogue(engine(), BuildRecord(c.after), false).unlogged)
      got.push_back(Shown(change.before) + " -> " + Shown(change.after));
    EXPECT_EQ(got, c.changes);
    EXPECT_EQ(engine().LogMessageNumber(), 1) << "the log entry selected stays";
  }
}

// A record whose own octets the catalogue's format cannot hold with the
// change (blanks the load trimmed, which the write gives back) is not
// written: the reason is the record object's write's.
TEST_F(WriteBackTest, ARecordTheFormatCannotHoldWithTheChangeIsRefusedInTheWritesWords) {
  std::vector<std::string> lines = {"001 2202", "245 10 $aLong.", "650  0 $aRailroads"};
  for (int i = 0; i < 11; ++i) lines.push_back("500    $a" + std::string(9000, 'x') + "   ");
  lines.push_back("590    $a");
  lines.back() += std::string(99980 - BuildRecord(lines).size(), 'p');
  const std::string retrieved = BuildRecord(lines);
  ASSERT_EQ(retrieved.size(), 99980u);
  Define("150", "$aRailroads", "150", "$aRailroads and railways in fiction and history");
  std::string record = retrieved;
  ASSERT_EQ(engine().ChangeThisRecord(record), kRecordChanged);
  ASSERT_LE(record.size(), 99999u);
  const CatalogueText text = Retrieved(retrieved).ForCatalogue(engine(), record, false);
  EXPECT_EQ(text.record, "");
  EXPECT_EQ(text.error, "Record is longer than 99999 octets");
}

}  // namespace
}  // namespace quillmend::correction
