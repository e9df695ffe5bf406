// Linking-field completion: the build from a target held in the second
// record object, and the whole step against a loaded catalogue on each
// engine.
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "catalogue_index/catalogue_index.h"
#include "common/component_error.h"
#include "test_catalogue.h"
#include "validation/conversion_test_util.h"
#include "validation/validation_run_test_util.h"
#include "validation/validator_test_util.h"

namespace quillmend::validation {

namespace {

using conversion_testing::ConversionValidator;
using run_testing::BuildRecord;
using Lines = std::vector<std::string>;

constexpr std::string_view kSerialLeader = "00000nas a2200000 a 4500";
const std::string k008 = "900101s1990    nyu           000 0 eng d";

std::string Shown(std::string text) {
  std::replace(text.begin(), text.end(), '\x1f', '$');
  return text;
}

TEST(LinkingFieldBuild, TheListNamesEachSubfieldsSource) {
  struct Row {
    const char* name;
    Lines target;
    bool serial;
    const char* list;
    const char* tag;
    const char* old_text;
    const char* text;
    const char* text_880;
  };
  const Row rows[] = {
      {"a serial with 880 partners",
       {"001 77", "022    $a0317-8471", "035    $a(OCoLC)ocm01234567", "245 04 $6880-03$aThe journal.",
        "880 00 $6245-03$aVernacular journal."},
       true, "t6wDx", "776", "$w(XX)1", "$6880-??$tJournal.$w(OCoLC)1234567$x0317-8471",
       "$6776-??$tVernacular journal.$w(OCoLC)1234567$x0317-8471"},
      {"a monograph never has 880 text",
       {"001 77", "245 10 $6880-01$aA book /$cby me.", "880 10 $6245-01$aVernacular /", "260    $aNew York :$bPub,$c1990."},
       false, "t6d", "773", "$6880-05$w(XX)1", "$tA book$dNew York : Pub, 1990.", ""},
      {"one $w per number, the 001 before a $9",
       {"001 77", "035    $a(OCoLC)123", "035    $a(ocolc)00123", "035    $9ABC123", "245 10 $aT."},
       false, "wAwDw", "787", "", "$w(ZRK)77$w(OCoLC)123", ""},
      {"a 130 without $l is the whole title",
       {"001 77", "130 0  $aBible.", "245 10 $aHoly writ."}, false, "t", "787", "", "$tBible.", ""},
      {"a 130 with $l takes the 245 title",
       {"001 77", "130 0  $aBible.$lEnglish.", "245 10 $aHoly writ."}, false, "t", "787", "",
       "$tBible. English. Holy writ.", ""},
      {"a series loses its closing punctuation",
       {"001 77", "245 10 $aT.", "440  0 $aStudies in things ;"}, false, "k", "787", "", "$kStudies in things", ""},
      {"old subfields the list names are copied, others dropped",
       {"001 77", "245 10 $aT."}, false, "gic", "787", "$iContinues:$gvol. 2$cOld$w(X)9", "$gvol. 2$iContinues:$cOld",
       ""},
      {"the $7 value from the leader and the main entry",
       {"001 77", "100 1  $aSmith, John,$d1900-", "245 10 $aT."}, false, "7a", "787", "",
       "$7p1am$aSmith, John, 1900-", ""},
      {"a missing source adds nothing", {"001 77", "245 10 $aT."}, false, "bw", "787", "", "", ""},
      {"an empty list builds nothing", {"001 77", "245 10 $aT."}, true, "", "787", "", "", ""},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    ConversionValidator v;
    Lines target = r.target;
    OrvikConversionAccess::Work(*v).MarcRecordIn(BuildRecord(target, r.serial ? kSerialLeader : marc::testing::kBibLeader));
    v->LinkingFieldSubfieldsSerial(r.serial ? r.list : "");
    v->LinkingFieldSubfieldsMonograph(r.serial ? "" : r.list);
    std::string text, text_880;
    OrvikConversionAccess::BuildLinkingField(*v, r.tag, marc::testing::Dollars(r.old_text), "ZRK", text, text_880);
    EXPECT_EQ(Shown(text), r.text);
    EXPECT_EQ(Shown(text_880), r.text_880);
  }
}

TEST(LinkingFieldBuild, TheSearchPreferenceIsTenSwitchPositions) {
  ConversionValidator v;
  EXPECT_EQ(v->LinkingFieldSearchPreference(), "");
  v->LinkingFieldSearchPreference("X");
  EXPECT_EQ(v->LinkingFieldSearchPreference(), "X*********");
  v->LinkingFieldSearchPreference("XXXXXXXXXXXXX");
  EXPECT_EQ(v->LinkingFieldSearchPreference(), "XXXXXXXXXX");
}

// The record under validation is 5001; the catalogue holds the targets.
using ilsreader::testing::Engine;
using ilsreader::testing::TestCatalogue;

class LinkingFieldCompletion : public ::testing::TestWithParam<Engine> {
 protected:
  LinkingFieldCompletion() : tables_(t_.scratch.path()), o_(t_.context) {
    run_testing::WriteFile(tables_.configuration + "bibvalid.cfg", "");
    tables_.PointAt(o_);
    o_.SupplementaryBibConfigFile("");
  }
  void SetUp() override {
    catalogue_ = TestCatalogue::Get(GetParam());
    if (catalogue_ == nullptr) GTEST_SKIP() << "engine not available";
    tools::CatalogueLoader& loader = catalogue_->Loader();
    for (const char* table : {"BIB_DATA", "BIB_MASTER", "BIB_INDEX"}) {
      try {
        loader.Execute("DELETE FROM " + catalogue_->Setup().prefix + table);
      } catch (const ComponentError&) {
        // An empty table: the driver answers "no data".
      }
    }
    tools::CatalogueIndexer indexer(loader.Runner());
    const auto store = [&](std::int64_t id, const std::string& library, std::vector<std::string> fields,
                           std::string_view leader) {
      fields.insert(fields.begin(), {"001 " + std::to_string(id), "008 " + k008});
      const std::string record = BuildRecord(fields, leader);
      tools::RecordRows rows;
      rows.library_id = library;
      loader.StoreRecord(tools::RecordKind::kBibliographic, id, record, rows);
      std::string error;
      ASSERT_TRUE(indexer.IndexRecord(tools::RecordKind::kBibliographic, id, record, error)) << error;
    };
    store(6001, "1",
          {"022    $a0317-8471", "035    $a(OCoLC)ocm01234567", "245 04 $6880-01$aThe journal.",
           "880 00 $6245-01$aVernacular journal."},
          kSerialLeader);
    store(6002, "2", {"020    $a0306406152", "245 10 $aOther library /$cby me."}, marc::testing::kBibLeader);
    store(6003, "1", {"020    $a0306406152", "245 10 $aA book /$cby me.", "260    $aNew York :$bPub,$c1990."},
          marc::testing::kBibLeader);
    store(5001, "1", {"020    $a0306406152", "245 10 $aThe record itself."}, marc::testing::kBibLeader);

    const ilsreader::testing::EngineSetup& s = catalogue_->Setup();
    o_.DSN(s.reader_dsn);
    o_.uID(s.reader_uid);
    o_.PWD(s.reader_pwd);
    o_.TableNamePrefix(s.prefix);
    o_.VuzBibOwningLibrary("1");
    o_.LinkingFieldSubfieldsSerial("t6wDx");
    o_.LinkingFieldSubfieldsMonograph("tdwA");
  }

  Lines Validate(std::vector<std::string> fields) {
    fields.insert(fields.begin(), {"001 5001", "008 " + k008});
    o_.ValidateMarcRecord(BuildRecord(fields));
    marc::Utf8MarcRecordClass record(t_.context);
    record.MarcRecordIn(o_.MarcRecordOut());
    Lines out;
    for (bool more = record.FldMoveFirst(true); more; more = record.FldMoveNext(true))
      if (record.FldTag() >= "700") out.push_back(record.FldTag() + " " + record.FldInd() + " " + Shown(record.FldText()));
    return out;
  }

  testing_util::TestContext t_;
  testing_util::GeneratedTables tables_;
  OrvikClassUtf8 o_;
  TestCatalogue* catalogue_ = nullptr;
};

INSTANTIATE_TEST_SUITE_P(Engines, LinkingFieldCompletion, ::testing::Values(Engine::kSqlite, Engine::kPostgres),
                         [](const auto& info) { return ilsreader::testing::EngineName(info.param); });

TEST_P(LinkingFieldCompletion, FieldsAreBuiltFromTheRecordsTheyName) {
  o_.LinkingFieldSearchPreference("XXXXX");
  EXPECT_EQ(Validate({"245 10 $aTitle.", "773 0  $z0306406152$w(XX)old", "776 08 $iOnline:$x0317-8471",
                      "780 00 $w(OCoLC)999", "787 0  $tHas a title$x0317-8471"}),
            (Lines{"773 0  $tA book$dNew York : Pub, 1990.$w(ZRK)6003",
                   "776 08 $6880-01$tJournal.$w(OCoLC)1234567$x0317-8471", "780 00 $w(OCoLC)999",
                   "787 0  $tHas a title$x0317-8471", "880 08 $6776-01$tVernacular journal.$w(OCoLC)1234567$x0317-8471"}));
  EXPECT_TRUE(o_.MarcRecordModified());
}

TEST_P(LinkingFieldCompletion, OnlyTheKindsSwitchedOnAreSearched) {
  // "x" is no switch; kind 5 (CODEN) alone finds nothing here.
  for (const char* preference : {"", "xxxxx", "****X"}) {
    SCOPED_TRACE(preference);
    o_.LinkingFieldSearchPreference(preference);
    EXPECT_EQ(Validate({"245 10 $aTitle.", "773 0  $z0306406152"}), (Lines{"773 0  $z0306406152"}));
    EXPECT_FALSE(o_.MarcRecordModified());
  }
  // A record whose only hit is itself gets no target.
  o_.LinkingFieldSearchPreference("XXXXX");
  o_.LinkingFieldSubfieldsMonograph("t");
  EXPECT_EQ(Validate({"245 10 $aTitle.", "773 0  $z9999999999$w(OCoLC)5001"}),
            (Lines{"773 0  $z9999999999$w(OCoLC)5001"}));
  // A report-only run changes nothing.
  o_.MakeNoChange(true);
  EXPECT_EQ(Validate({"245 10 $aTitle.", "773 0  $z0306406152"}), (Lines{"773 0  $z0306406152"}));
}

}  // namespace
}  // namespace quillmend::validation
