// The field and record checks end to end: records validated through
// ValidateMarcRecord over the generated MARC 21 tables and the generated
// codes.cfg and gacs.cfg, each check switched on as a host would.
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "catalogue_index/catalogue_index.h"
#include "common/component_error.h"
#include "test_catalogue.h"
#include "validation/validation_run_test_util.h"
#include "validation/validator_test_util.h"

namespace quillmend::validation {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::Not;
using run_testing::BuildRecord;
using run_testing::WriteFile;

const std::string k008 = "900101s1990    nyu           000 0 eng d";

// A validation's messages, with "$" for the delimiter.
struct Outcome {
  std::vector<std::string> errors;
  std::vector<std::string> changes;
  std::vector<std::string> fields;  // the record taken back, in line form
  bool modified = false;
};

std::string Shown(std::string text) {
  std::replace(text.begin(), text.end(), '\x1f', '$');
  return text;
}

class FieldChecksScenario : public ::testing::Test {
 protected:
  FieldChecksScenario() : tables_(t_.scratch.path()), o_(t_.context) {
    WriteFile(tables_.configuration + "bibvalid.cfg", "[OperatorCorrectionsForBuiltInErrors]\nNew043Codes=%%\n");
    o_.MakeNoChange(false);
    tables_.PointAt(o_);
    o_.SupplementaryBibConfigFile("");
  }

  // Validates `fields` after 001 and 008; only the messages of the built-in
  // numbers in `numbers` are kept.
  Outcome Validate(std::vector<std::string> fields, std::vector<int> numbers,
                   std::string_view leader = marc::testing::kBibLeader) {
    fields.insert(fields.begin(), {"001 " + own_number_, "008 " + k008});
    o_.ValidateMarcRecord(BuildRecord(fields, leader));
    Outcome out;
    const auto wanted = [&](std::int16_t rule) {
      return std::find(numbers.begin(), numbers.end(), -rule) != numbers.end();
    };
    for (std::int16_t i = 0; i < o_.ErrorMessageCount(); ++i) {
      o_.ErrorMessage(i);
      if (!wanted(o_.ErrorMessageRuleNumber())) continue;
      std::string line = o_.ErrorMessageTag() + " " + Shown(o_.ErrorMessageText());
      if (!o_.ErrorMessageOperatorCorrection().empty()) line += " | " + o_.ErrorMessageOperatorCorrection();
      out.errors.push_back(line);
    }
    for (std::int16_t i = 0; i < o_.ChangeMessageCount(); ++i) {
      o_.ChangeMessage(i);
      if (wanted(o_.ChangeMessageRuleNumber())) out.changes.push_back(o_.ChangeMessageTag() + " " + o_.ChangeMessageText());
    }
    out.modified = o_.MarcRecordModified();
    marc::Utf8MarcRecordClass record(t_.context);
    record.MarcRecordIn(o_.MarcRecordOut());
    record.FldMoveTop();
    while (record.FldMoveNext(true)) {
      const std::string ind = record.FldInd();
      out.fields.push_back(record.FldTag() + " " + (ind.empty() ? "" : ind + " ") + Shown(record.FldText()));
    }
    return out;
  }
  void CodedFieldsOn() {
    o_.TestVariableFields(true);
    o_.TestSubfields(true);
    o_.TestCodedFields(true);
    o_.ReportObsolete(true);
  }

  std::string own_number_ = "1001";
  testing_util::TestContext t_;
  testing_util::GeneratedTables tables_;
  OrvikClassUtf8 o_;
};

TEST_F(FieldChecksScenario, HoldingsFieldsAndAn880PartnerMeetTheirDefinitions) {
  o_.TestVariableFields(true);
  o_.TestIndicators(true);
  o_.TestSubfields(true);
  const auto errors = [this](const std::string& record) {
    o_.ValidateMarcRecord(record);
    std::vector<std::string> out;
    for (std::int16_t i = 0; i < o_.ErrorMessageCount(); ++i) {
      o_.ErrorMessage(i);
      out.push_back(o_.ErrorMessageTag() + " " + Shown(o_.ErrorMessageText()));
    }
    return out;
  };
  // A serial's holdings as the holdings format defines them: captions and
  // pattern, enumeration and chronology, the three textual holdings, an item.
  const std::string holdings = BuildRecord(
      {"001 ocm12345678-h1", "004 1001", "008 9701034p    8   4001uueng0970103",
       "852 01 $aDLC$bGEN$hQH1$i.A5$tc.1", "853 20 $81$av.$bno.$u12$vr$i(year)$j(month)$wm",
       "863 40 $81.1$a1-10$b1-12$i1990-1999$j01-12", "866 41 $80$av.1-10 (1990-1999)",
       "867 41 $80$aSupplements 1-3", "868 40 $80$aIndex v.1-10", "876    $a39015012345678$tc.1$zBound with v.2."},
      "00000ny  a22000004n 4500");
  EXPECT_THAT(errors(holdings), IsEmpty());
  // A title in Cyrillic script beside its romanised form.
  const std::string linked = BuildRecord(
      {"001 1001", "008 " + k008, "040    $aDLC$beng$cDLC", "245 10 $6880-01$aVojna i mir /$cLev Tolstoj.",
       "880 10 $6245-01/(N$a\xd0\x92\xd0\xbe\xd0\xb9\xd0\xbd\xd0\xb0 \xd0\xb8 \xd0\xbc\xd0\xb8\xd1\x80 /"
       "$c\xd0\x9b\xd0\xb5\xd0\xb2 \xd0\xa2\xd0\xbe\xd0\xbb\xd1\x81\xd1\x82\xd0\xbe\xd0\xb9."});
  EXPECT_THAT(errors(linked), IsEmpty());
}

TEST_F(FieldChecksScenario, CodedSubfieldsAgainstTheGeneratedCodeFile) {
  CodedFieldsOn();
  const Outcome out = Validate({"100 1  $aSmith, John,$4aut", "245 10 $aTitle.", "650  7 $aArt.$2lcsh",
                                "700 1  $aJones, Ann,$4xyz"},
                               {17, 21});
  EXPECT_THAT(out.errors, ElementsAre("700 Code (xyz) in subfield $4 of 700 field not defined"));
}

TEST_F(FieldChecksScenario, LinkingFieldAndReproductionData) {
  CodedFieldsOn();
  // p: a personal name, 1: surname; a and m: the leader's type and level.
  EXPECT_THAT(Validate({"245 10 $aTitle.", "776 08 $7p1am$aSmith, John.$tTitle"}, {35}).errors, IsEmpty());
  EXPECT_THAT(Validate({"245 10 $aTitle.", "776 08 $7p4am$aSmith, John.$tTitle"}, {35}).errors,
              ElementsAre("776 Undefined code (1/4) in control subfield 776/7"));
  // The reproduction's fixed-length data: every code defined, then an
  // undefined place (the generated tables know 533, not the obsolete 539,
  // whose own form the unit tests build).
  EXPECT_THAT(Validate({"245 10 $aTitle.", "533    $aMicrofilm.$7s19901995nyuarr"}, {1, 2}).errors, IsEmpty());
  EXPECT_THAT(Validate({"245 10 $aTitle.", "533    $aMicrofilm.$7s19901995qq arr"}, {1, 2}).errors,
              ElementsAre("533 Undefined value (qq ) in 533/9-11"));
}

TEST_F(FieldChecksScenario, AnObsoleteGeographicCodeIsReplaced) {
  CodedFieldsOn();
  const Outcome out = Validate({"043    $aa-hk---", "245 10 $aTitle."}, {17, 21});
  EXPECT_THAT(out.errors, IsEmpty());
  EXPECT_THAT(out.changes, ElementsAre("043 Code a-hk--- in 043 field replaced by a-cc-hk"));
  EXPECT_THAT(out.fields, Contains("043    $aa-cc-hk"));
  EXPECT_TRUE(out.modified);
}

TEST_F(FieldChecksScenario, SubjectGeographyProposes043Codes) {
  o_.TestVariableFields(true);
  o_.TestSubjectsAgainst043(true);
  o_.SubjectIndicatorsOfInterest("0");
  struct Case {
    std::string heading;
    std::string proposed;
  };
  const std::vector<Case> cases = {
      {"650  0 $aArt$zFrance.", "$ae-fr---"},
      {"651  0 $aPhiladelphia (Pa.)", "$an-us-pa"},
      {"651  0 $aPotomac River (Md. and Va.)", "$an-us-md$an-us-va"},
      {"650  0 $aSheep$zAustralia$zSydney (N.S.W.)", "$au-at-ne"},
      {"650  0 $aTea$zChina$zAnhwei (Province)", "$aa-cc-an"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.heading);
    std::string bars = c.proposed;
    std::replace(bars.begin(), bars.end(), '$', '|');
    EXPECT_THAT(Validate({"245 10 $aTitle.", c.heading}, {22}).errors,
                ElementsAre("043 Add to 043 field? " + c.proposed + " | 043,__," + bars));
  }
}

TEST_F(FieldChecksScenario, CodesInsertedInto041AndSeriesDuplication) {
  o_.InsertCodesInto041(true);
  o_.TestSeriesDuplication(true);
  o_.RemoveDuplicateSeries(true);
  o_.TestVariableFields(true);
  const Outcome out = Validate({"041 0  $aengfre", "245 10 $aTitle.", "490 1  $aThe Series ;$vv. 3",
                                "830  0 $aSeries ;$vv. 3"},
                               {8, 9, 49});
  EXPECT_THAT(out.fields, Contains("041 0  $aeng$afre"));
  EXPECT_THAT(out.fields, Contains("440  4 $aThe Series ;$vv. 3"));
  EXPECT_THAT(out.fields, Not(Contains(::testing::StartsWith("830"))));
  EXPECT_THAT(out.changes, ElementsAre("    830 deleted; 490 retagged 440", "041 Inserted subfield codes into 041 field"));
}

TEST_F(FieldChecksScenario, PccConversionSaysTheFieldOrderChanged) {
  o_.PccModelIn("P");
  o_.PccModelOut("O");
  std::string leader(marc::testing::kBibLeader);
  leader[17] = '4';
  const Outcome out = Validate({"042    $apcc", "245 10 $aTitle."}, {3, 30, 31, 32}, leader);
  EXPECT_THAT(out.changes, ElementsAre("    Field order changed"));
  EXPECT_THAT(out.fields, Contains("039    $acore"));
}

TEST_F(FieldChecksScenario, PunctuationListsAndSeriesIssns) {
  o_.TestBibliographicPunctuation(true);
  o_.AdjustBibliographicPunctuation(true);
  const Outcome adjusted =
      Validate({"245 10 $aTitle", "650  0 $aArt$xHistory", "830  0 $aSeries ;$v12.$x1234-567x."}, {50});
  EXPECT_THAT(adjusted.errors, IsEmpty());
  EXPECT_THAT(adjusted.fields, Contains("650  0 $aArt$xHistory."));
  EXPECT_THAT(adjusted.fields, Contains("830  0 $aSeries ;$v12.$x1234-567X"));
  o_.MakeNoChange(true);
  const Outcome reported =
      Validate({"245 10 $aTitle", "246 30 $aOther.", "490 0  $aSeries (Publisher)", "650  0 $aArt$xHistory",
                "830  0 $aSeries ;$v12.$x12345678"},
               {50});
  EXPECT_THAT(reported.errors, ElementsAre("    Check for full stop in 245 650 fields", "    Remove full stop from 246 field?",
                                           "    Are parentheses in 490 field proper?",
                                           "830 830 subfield $x has wrong length"));
  EXPECT_FALSE(reported.modified);
}

TEST_F(FieldChecksScenario, NonfilingZonesBalanceInEitherEncoding) {
  o_.TestVariableFields(true);
  o_.TestForUnmatchedNonfiling(true);
  struct Case {
    std::string leader;  // UTF-8 marks U+0098 and U+009C, MARC-8 marks 0x88 and 0x89
    std::string title;
    bool reported;
  };
  std::string marc8(marc::testing::kBibLeader);
  marc8[9] = ' ';
  const std::string utf8(marc::testing::kBibLeader);
  const std::vector<Case> cases = {
      {utf8, "$a\xc2\x98The \xc2\x9c" "cat", false}, {utf8, "$a\xc2\x98The cat", true},
      {utf8, "$aThe \xc2\x9c" "cat", true},       {utf8, "$a\xc2\x98\xc2\x98The \xc2\x9c" "cat", true},
      {marc8, "$a\x88The \x89" "cat", false},      {marc8, "$a\x88The cat", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Shown(c.title));
    const Outcome out = Validate({"245 10 " + c.title}, {45}, c.leader);
    EXPECT_EQ(out.errors.size(), c.reported ? 1U : 0U);
  }
}

using ilsreader::testing::Engine;
using ilsreader::testing::TestCatalogue;

// A validation whose host gives the connection data of a loaded catalogue,
// on each engine; SetUp empties the catalogue's bibliographic tables.
class IlsScenario : public FieldChecksScenario, public ::testing::WithParamInterface<Engine> {
 protected:
  void SetUp() override {
    catalogue_ = TestCatalogue::Get(GetParam());
    if (catalogue_ == nullptr) GTEST_SKIP() << "engine not available";
    for (const char* table : {"BIB_DATA", "BIB_MASTER", "BIB_INDEX"}) {
      try {
        catalogue_->Loader().Execute("DELETE FROM " + catalogue_->Setup().prefix + table);
      } catch (const ComponentError&) {
        // An empty table: the driver answers "no data".
      }
    }
    const ilsreader::testing::EngineSetup& s = catalogue_->Setup();
    o_.DSN(s.reader_dsn);
    o_.uID(s.reader_uid);
    o_.PWD(s.reader_pwd);
    o_.TableNamePrefix(s.prefix);
    o_.VuzBibOwningLibrary("1");
  }
  // Stores and indexes record `id` of `library` with `fields` after its
  // 001 and 008 and a 245.
  void Store(std::int64_t id, const std::string& library, std::vector<std::string> fields) {
    tools::CatalogueLoader& loader = catalogue_->Loader();
    tools::CatalogueIndexer indexer(loader.Runner());
    fields.insert(fields.begin(), {"001 " + std::to_string(id), "008 " + k008});
    fields.push_back("245 10 $aTitle " + std::to_string(id) + ".");
    const std::string record = BuildRecord(fields);
    tools::RecordRows rows;
    rows.library_id = library;
    loader.StoreRecord(tools::RecordKind::kBibliographic, id, record, rows);
    std::string error;
    ASSERT_TRUE(indexer.IndexRecord(tools::RecordKind::kBibliographic, id, record, error)) << error;
  }
  TestCatalogue* catalogue_ = nullptr;
};

// The standard numbers of a record looked up in the catalogue: the
// validated record is 5001, the others carry its numbers in other forms,
// other fields or other libraries.
class IlsDuplicates : public IlsScenario {
 protected:
  void SetUp() override {
    IlsScenario::SetUp();
    if (catalogue_ == nullptr) return;
    Store(5001, "1", {"020    $a0306406152", "035    $a(OCoLC)ocm00012345"});
    Store(5002, "1", {"020    $a0306406152 (pbk.)"});
    Store(5003, "1", {"024 3  $a9780306406157"});
    Store(5004, "2", {"020    $a9780306406157"});
    Store(5005, "1", {"035    $a(OCoLC)00012345"});
    Store(5006, "1", {"035    $a(OCoLC)12345"});
    Store(5007, "1", {"035    $a12345"});  // no OCLC prefix: not an OCLC number
    Store(5008, "1", {"022    $a0317-8471"});
    o_.StandardNumbersToTestForDuplication("020/a 035/a 022/a 010");
    own_number_ = "5001";
  }
};

INSTANTIATE_TEST_SUITE_P(Engines, IlsDuplicates, ::testing::Values(Engine::kSqlite, Engine::kPostgres),
                         [](const auto& info) { return ilsreader::testing::EngineName(info.param); });

TEST_P(IlsDuplicates, OtherRecordsWithTheNumbersAreListed) {
  struct Case {
    std::vector<std::string> fields;
    std::vector<std::string> errors;
  };
  const std::vector<Case> cases = {
      // The ISBN in its 020 and 024 forms; 5004 belongs to another library
      // and the record's own 5001 is never listed.
      {{"020    $a0306406152$qhardcover"}, {"020 020 (0306406152) also occurs in 5002 5003 (024)"}},
      {{"020    $a9780306406157"}, {"020 020 (9780306406157) also occurs in 5002 5003 (024)"}},
      // Both $a searched, the last first; the message quotes the first.
      {{"020    $a1234567890$a0306406152"}, {"020 020 (1234567890) also occurs in 5002 5003 (024)"}},
      // An OCLC number as it stands, then zero-padded; 5007's bare number
      // carries no OCLC prefix.
      {{"035    $a(OCoLC)12345"}, {"035 035 ((OCoLC)12345) also occurs in 5006 5005"}},
      // A number without a digit to end it is not searched at all.
      {{"035    $a(DLC)abc"}, {}},
      // One that ends the walk keeps what the later subfields found.
      {{"035    $a(DLC)abc$a(OCoLC)12345"}, {"035 035 ((OCoLC)12345) also occurs in 5006 5005"}},
      {{"022    $a0317-8471"}, {"022 022 (0317-8471) also occurs in 5008"}},
      // A list item without a subfield code names nothing to search.
      {{"010    $a  85012345"}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fields.front());
    std::vector<std::string> fields = c.fields;
    fields.push_back("245 10 $aTitle.");
    EXPECT_EQ(Validate(fields, {51}).errors, c.errors);
  }
  o_.BibDupAllOwning(true);
  EXPECT_THAT(Validate({"020    $a0306406152", "245 10 $aTitle."}, {51}).errors,
              ElementsAre("020 020 (0306406152) also occurs in 5002 5004 5003 (024)"));
}

TEST_P(IlsDuplicates, AHostWithoutConnectionDataSearchesNothing) {
  o_.DSN("");
  EXPECT_THAT(Validate({"020    $a0306406152", "245 10 $aTitle."}, {51}).errors, IsEmpty());
}


// The links of linking fields looked up in the catalogue; the validated
// record is 6100 and the library's NUC code XYZ.
class IlsLinks : public IlsScenario {
 protected:
  void SetUp() override {
    IlsScenario::SetUp();
    if (catalogue_ == nullptr) return;
    Store(6100, "1", {"022    $a9999-0000"});
    Store(6200, "1", {"035    $a(OCoLC)ocm00012345"});
    Store(6300, "1", {"022    $a1234-5678"});
    Store(6301, "1", {"022    $a1234-5678"});
    Store(6400, "2", {"022    $a2222-3333"});
    Store(6500, "1", {"020    $a0306406152"});
    Store(6600, "1", {"035    $a(ABC)77"});
    o_.NucCode("XYZ");
    own_number_ = "6100";
  }
  // The reports of test 54 and the record's 7XX fields.
  std::pair<std::vector<std::string>, std::vector<std::string>> Links(const std::vector<std::string>& fields) {
    std::vector<std::string> with_title = fields;
    with_title.insert(with_title.begin(), "245 10 $aTitle.");
    const Outcome out = Validate(with_title, {54});
    std::vector<std::string> linking;
    for (const std::string& f : out.fields) {
      if (f.starts_with('7')) linking.push_back(f);
    }
    return {out.errors, linking};
  }
};

INSTANTIATE_TEST_SUITE_P(Engines, IlsLinks, ::testing::Values(Engine::kSqlite, Engine::kPostgres),
                         [](const auto& info) { return ilsreader::testing::EngineName(info.param); });

TEST_P(IlsLinks, EachLinkIsReportedAndASingleTargetIsLinkedByNumber) {
  o_.AddVuzoderNumberToLinkingFields(true);
  struct Case {
    std::vector<std::string> fields;
    std::vector<std::string> errors;
    std::vector<std::string> after;  // the 7XX fields after the validation
  };
  const std::vector<Case> cases = {
      // Found by several of the OCLC searches, and counted once.
      {{"776 08 $w(OCoLC)12345"},
       {"776 776 linking sfd $w (OCoLC)12345 links to 6200"},
       {"776 08 $w(OCoLC)12345$w(XYZ)6200"}},
      {{"776 08 $w(OCoLC)ocm00012345"},
       {"776 776 linking sfd $w (OCoLC)ocm00012345 links to 6200"},
       {"776 08 $w(OCoLC)ocm00012345$w(XYZ)6200"}},
      // The library's own number is retrieved directly.
      {{"780 00 $w(XYZ)6200"}, {"780 780 linking sfd $w (XYZ)6200 links to Vuzoder bib record"}, {"780 00 $w(XYZ)6200"}},
      {{"780 00 $w(XYZ)6999"}, {"780 780 linking sfd $w (XYZ)6999 links to nothing"}, {"780 00 $w(XYZ)6999"}},
      {{"785 00 $x1234-5678"}, {"785 785 linking sfd $x 1234-5678 links to 6300, 6301"}, {"785 00 $x1234-5678"}},
      // The record itself, and a record of another library, never count.
      {{"785 00 $x9999-0000"}, {"785 785 linking sfd $x 9999-0000 links to nothing"}, {"785 00 $x9999-0000"}},
      {{"785 00 $x2222-3333"}, {"785 785 linking sfd $x 2222-3333 links to nothing"}, {"785 00 $x2222-3333"}},
      // An ISBN in either form; another prefix is searched as it stands.
      {{"776 08 $z9780306406157"},
       {"776 776 linking sfd $z 9780306406157 links to 6500"},
       {"776 08 $z9780306406157$w(XYZ)6500"}},
      {{"787 08 $w(ABC)77"}, {"787 787 linking sfd $w (ABC)77 links to 6600"}, {"787 08 $w(ABC)77$w(XYZ)6600"}},
      {{"787 08 $w(QQQ)77"}, {"787 787 linking sfd $w (QQQ)77 links to nothing"}, {"787 08 $w(QQQ)77"}},
      // A $w without a prefix is neither searched nor reported; fields
      // outside 760 to 789 take no part.
      {{"773 0  $wocm12345"}, {}, {"773 0  $wocm12345"}},
      {{"700 1  $aSmith, John.$x1234-5678"}, {}, {"700 1  $aSmith, John.$x1234-5678"}},
      // A field that links by the library's own number gains nothing; a
      // later field still does.
      {{"776 08 $z0306406152", "787 08 $w(XYZ)6200$z0306406152"},
       {"776 776 linking sfd $z 0306406152 links to 6500", "787 787 linking sfd $w (XYZ)6200 links to Vuzoder bib record",
        "787 787 linking sfd $z 0306406152 links to 6500"},
       {"776 08 $z0306406152$w(XYZ)6500", "787 08 $w(XYZ)6200$z0306406152"}},
      // Only subfields that found one record count for the field: two of
      // them that found two records give no $w.
      {{"776 08 $z0306406152$x1234-5678"},
       {"776 776 linking sfd $x 1234-5678 links to 6300, 6301", "776 776 linking sfd $z 0306406152 links to 6500"},
       {"776 08 $z0306406152$x1234-5678$w(XYZ)6500"}},
      {{"776 08 $z0306406152$w(ABC)77"},
       {"776 776 linking sfd $z 0306406152 links to 6500", "776 776 linking sfd $w (ABC)77 links to 6600"},
       {"776 08 $z0306406152$w(ABC)77"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fields.front());
    const auto [errors, after] = Links(c.fields);
    EXPECT_THAT(errors, ::testing::UnorderedElementsAreArray(c.errors));
    EXPECT_EQ(after, c.after);
  }
}

TEST_P(IlsLinks, OptionsOwningLibrariesAndMissingConnectionData) {
  // Off by default, and never in a report-only run.
  EXPECT_EQ(Links({"776 08 $z0306406152"}).second, std::vector<std::string>{"776 08 $z0306406152"});
  o_.AddVuzoderNumberToLinkingFields(true);
  o_.MakeNoChange(true);
  const auto [errors, after] = Links({"776 08 $z0306406152"});
  EXPECT_THAT(errors, ElementsAre("776 776 linking sfd $z 0306406152 links to 6500"));
  EXPECT_EQ(after, std::vector<std::string>{"776 08 $z0306406152"});
  o_.MakeNoChange(false);

  o_.BibDupAllOwning(true);
  EXPECT_THAT(Links({"785 00 $x2222-3333"}).first, ElementsAre("785 785 linking sfd $x 2222-3333 links to 6400"));

  o_.DSN("");
  EXPECT_THAT(Links({"785 00 $x1234-5678"}).first, IsEmpty());
}

}  // namespace
}  // namespace quillmend::validation
