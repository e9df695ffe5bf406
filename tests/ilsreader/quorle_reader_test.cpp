/*
 * Drives the reader against a fixture catalogue on SQLite and PostgreSQL and checks records, their
 * details, searches, settings and errors. The parameterised tests work through r(): a retrieval
 * loads a record, and the properties read afterwards describe that record until another call
 * replaces it. Tests that need a reader with no held number, or with incomplete or wrong
 * connection data, build their own. Caching is checked by comparing SqlStatementsSubmitted before
 * and after a call, so the order of calls matters there, since an earlier look-up may already have
 * filled the cache. The settings tests edit the reader's own settings folder and call Renew to
 * have it read again.
 */
#include "ilsreader/quorle_class7.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "common/component_error.h"
#include "common/ini.h"
#include "common/misc_non_utf8.h"
#include "reader_fixture.h"

namespace quillmend::ilsreader {
namespace {

using testing::Engine;
using testing::Raised;
using testing::ReaderUnderTest;

// Shows where two byte strings first differ.
::testing::AssertionResult SameBytes(const std::string& got, const std::string& want) {
  if (got == want) return ::testing::AssertionSuccess();
  // Counts the octets both strings share from the start: "abc" and "abd" give 2. If one string is
  // the beginning of the other, the result is the shorter size. Records may run to thousands of
  // octets, so a position is more useful than printing both.
  size_t i = 0;
  while (i < got.size() && i < want.size() && got[i] == want[i]) ++i;
  return ::testing::AssertionFailure() << "sizes " << got.size() << " and " << want.size() << ", first difference at octet "
                                       << i;
}

using Reader = testing::ReaderTest;

INSTANTIATE_TEST_SUITE_P(Engines, Reader, ::testing::Values(Engine::kSqlite, Engine::kPostgres),
                         testing::EngineParamName);

TEST_P(Reader, RecordsComeBackByteIdentical) {
  const testing::FixtureRecords& want = testing::Records();
  // Guards the fixture. Bib segments fill slots of 990 octets and holdings segments slots of 300,
  // so these sizes make sure that the bib record spans at least three segments and the holdings
  // record at least two.
  ASSERT_GT(want.bib_long.size(), 1980u);
  ASSERT_GT(want.hold_long.size(), 300u);
  r().RetrieveBibRecord("1001");
  EXPECT_TRUE(SameBytes(r().BibRecord(), want.bib_long));
  r().RetrieveBibRecord("1002");
  EXPECT_TRUE(SameBytes(r().BibRecord(), want.bib_short));  // trailing blanks in a field kept
  r().RetrieveAuthRecord("2001");
  EXPECT_TRUE(SameBytes(r().AuthRecord(), want.auth_cyrillic));
  r().RetrieveHoldRecord("3001");
  EXPECT_TRUE(SameBytes(r().HoldRecord(), want.hold_long));
}

TEST_P(Reader, ShortSegmentsArePaddedToTheirSlot) {
  r().RetrieveBibRecord("1101");
  // The second segment has 950 octets and gets 40 blanks to fill its slot of 990, so the third
  // starts at octet 1980. The last segment isn't padded, which makes 2380 octets in all.
  EXPECT_TRUE(SameBytes(r().BibRecord(), std::string(990, 'a') + std::string(950, 'b') + std::string(40, ' ') +
                                             std::string(400, 'c')));
  r().RetrieveHoldRecord("3101");
  // The same rule with holdings slots of 300: 250 octets, 50 blanks, then the last 120 as stored.
  EXPECT_TRUE(SameBytes(r().HoldRecord(), std::string(250, 'h') + std::string(50, ' ') + std::string(120, 'i')));
}

TEST_P(Reader, AHoleInTheStoredSegmentsRaisesAndReturnsNothing) {
  for (const char* number : {"1102", "1103"}) {
    SCOPED_TRACE(number);
    // Loads a complete record first, so that the empty values checked below show that the failed
    // retrieval cleared it and left no partial record either.
    r().RetrieveBibRecord("1002");
    const ComponentError e = Raised(ObjectError(kErrorSegmentMissing), [&] { r().RetrieveBibRecord(number); });
    EXPECT_NE(std::string(e.what()).find("lacks segment 2"), std::string::npos) << e.what();
    EXPECT_EQ(r().BibRecord(), "");
    EXPECT_EQ(r().BibOwningLibraryNumber(), "");
  }
}

TEST_P(Reader, SuppressionAndOwningLibraryComeFromTheMasterRow) {
  struct Case {
    const char* number;
    bool suppressed;
    const char* library;
  } const cases[] = {
      {"1002", false, "5"},  // "N"
      {"1101", true, "5"},   // "n" counts as suppressed
      {"1104", true, ""},    // segments but no master row
      {"9999", false, ""},   // nothing stored
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.number);
    // The reader is shared by the cases, so each retrieval must also replace the flag and library
    // left by the case before.
    r().RetrieveBibRecord(c.number);
    EXPECT_EQ(r().BibRecordIsSuppressed(), c.suppressed);
    EXPECT_EQ(r().BibOwningLibraryNumber(), c.library);
  }
  // The last case was 9999: an unknown number gives an empty record and raises nothing.
  EXPECT_EQ(r().BibRecord(), "");
}

TEST_P(Reader, RecordNumbersAreCheckedAndTrimmed) {
  r().BibRecordNumber(" 1002 ");
  EXPECT_EQ(r().BibRecordNumber(), "1002");
  r().RetrieveBibRecord();
  EXPECT_FALSE(r().BibRecord().empty());
  // The refused number must leave both the held number and the loaded record as they were.
  ComponentError e = Raised(kInvalidPropertyValue, [&] { r().BibRecordNumber("12a"); });
  EXPECT_STREQ(e.what(), "Invalid value for BibRecordNumber property: 12a");
  EXPECT_EQ(r().BibRecordNumber(), "1002");
  EXPECT_FALSE(r().BibRecord().empty());
  // Only digits are accepted, so quotes, separators and the LIKE wildcards are refused before any
  // of them could become part of a statement. An empty number is refused as well.
  for (const char* bad : {"", "1' OR '1'='1", "1;", "%", "_"}) {
    Raised(kInvalidPropertyValue, [&] { r().AuthRecordNumber(bad); });
  }
  e = Raised(kInvalidPropertyValue, [&] { r().HoldRecordNumber(" x "); });
  // The holdings message quotes the value after trimming and below an empty line, while the bib
  // message has it on the same line.
  EXPECT_STREQ(e.what(), "Invalid value for HoldingsRecordNumber property\n\nx");
  // With no number given and none held, each record type raises its own error number.
  ReaderUnderTest fresh(cat_->Setup());
  Raised(ObjectError(1012), [&] { fresh->RetrieveBibRecord(); });
  Raised(ObjectError(1010), [&] { fresh->RetrieveAuthRecord(); });
  Raised(ObjectError(1014), [&] { fresh->RetrieveHoldRecord(); });
}

TEST_P(Reader, MissingConnectionDataIsReportedFirst) {
  // Built with false, the reader lacks its connection data. The checks run in a fixed order, the
  // table prefix before the user ID, so each value is supplied in turn to reach the next error.
  ReaderUnderTest bare(cat_->Setup(), false);
  ComponentError e = Raised(ObjectError(1061), [&] { bare->RetrieveBibRecord("1002"); });
  EXPECT_STREQ(e.what(), "No TableNamePrefix supplied");
  bare->TableNamePrefix(cat_->Setup().prefix);
  bare->uID("");
  Raised(ObjectError(1064), [&] { bare->RetrieveBibRecord("1002"); });
  bare->uID("someone");
  // The placeholders pass the check; the layer has no data source then.
  Raised(ObjectError(1000), [&] { bare->RetrieveBibRecord("1002"); });
}

TEST_P(Reader, ConnectionFailuresCarryTheDriversMessage) {
  ReaderUnderTest bad(cat_->Setup());
  bad->DSN(testing::TestCatalogue::MissingDsn());
  const ComponentError e = Raised(ObjectError(1000), [&] { bad->RetrieveBibRecord("1002"); });
  // The driver's own words must be part of the message, because the error number is the same for
  // other database failures.
  EXPECT_NE(std::string(e.what()).find("not found"), std::string::npos) << e.what();
  ReaderUnderTest missing(cat_->Setup());
  // Here the data source is the fixture's own and only the schema name is wrong, yet the caller
  // sees the same error number.
  missing->TableNamePrefix("qm_no_such_schema");
  Raised(ObjectError(1000), [&] { missing->RetrieveBibRecord("1002"); });
}

// A prefix is stored with one dot at its end, added if it is missing: "main" and "main." both end
// up as "main.", and an empty value becomes a lone dot. A dot inside the name, blanks, quotes and
// semicolons are refused.
TEST_P(Reader, TablePrefixMayOnlyNameASchema) {
  struct Case {
    const char* value;
    const char* stored;  // nullptr: refused with 380
  } const cases[] = {
      {"main", "main."}, {"ils.", "ils."}, {"", "."}, {"A_b$1#", "A_b$1#."},
      {"a b", nullptr},  {"x;DROP", nullptr}, {"a.b.", nullptr}, {"x'.", nullptr}, {"\"q\"", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    // Sets a known value before each case, so that a refusal can be seen to keep it.
    r().TableNamePrefix("before.");
    if (c.stored == nullptr) {
      Raised(kInvalidPropertyValue, [&] { r().TableNamePrefix(c.value); });
      EXPECT_EQ(r().TableNamePrefix(), "before.");
    } else {
      r().TableNamePrefix(c.value);
      EXPECT_EQ(r().TableNamePrefix(), c.stored);
    }
  }
}

TEST_P(Reader, RetrievalLeavesTheCallersResultSetWhereItWas) {
  int set = 0;
  // Selects exactly three rows, 1001 to 1003, in a fixed order; the test steps through them around
  // the retrievals.
  r().ExecuteSQL("SELECT BIB_ID FROM " + cat_->Setup().prefix + "BIB_MASTER WHERE BIB_ID < 1100 ORDER BY BIB_ID", set);
  ASSERT_GT(set, 0);
  ASSERT_TRUE(r().GetNextRow(set));
  EXPECT_EQ(r().CurrentRow(set, 1), "1001");
  // Both retrievals run queries of their own. The caller's set must stay current and on row 1001,
  // so that the next step gives 1002.
  r().RetrieveBibRecord("1002");
  r().RetrieveHoldRecord("3001");
  EXPECT_EQ(r().ResultSet(), set);
  EXPECT_EQ(r().CurrentRow(1), "1001");
  ASSERT_TRUE(r().GetNextRow());
  EXPECT_EQ(r().CurrentRow(1), "1002");
  ASSERT_TRUE(r().GetNextRow());
  EXPECT_FALSE(r().GetNextRow());
  // Past the last row a column reads as empty text and doesn't raise.
  EXPECT_EQ(r().CurrentRow(1), "");
}

TEST_P(Reader, HistoryGivesCreationAndLatestUpdate) {
  r().RetrieveBibRecord("1001");
  EXPECT_EQ(r().BibCreateDate(), "2020-01-01 00:00:00");
  EXPECT_EQ(r().BibCreateOperatorID(), "LOADER");
  EXPECT_EQ(r().BibUpdateDate(), "2023-01-02 03:04:05");
  EXPECT_EQ(r().BibUpdateOperatorID(), "OPC");
  // With an update on record, the last modification is the latest update, not the creation in
  // 2020.
  EXPECT_DOUBLE_EQ(r().BibDateLastModifiedVB(), common::DateTimeValue(2023, 1, 2, 3, 4, 5));
  r().RetrieveAuthRecord("2001");
  // This record was created but not updated: the update date is empty as text and 0.0 as a value,
  // and the last modification falls back to the creation date.
  EXPECT_EQ(r().AuthUpdateDate(), "");
  EXPECT_DOUBLE_EQ(r().AuthUpdateDateVB(), 0.0);
  EXPECT_DOUBLE_EQ(r().AuthDateLastModifiedVB(), common::DateTimeValue(2020, 1, 1));
  r().RetrieveBibRecord("1101");  // no history rows at all
  EXPECT_DOUBLE_EQ(r().BibDateLastModifiedVB(), 0.0);
}

TEST_P(Reader, OwningLibraryNamesAreLookedUpOnceAndCached) {
  r().RetrieveBibRecord("1002");
  const auto before = r().SqlStatementsSubmitted();
  EXPECT_EQ(r().BibOwningLibraryNumber(), "5");
  // The library's number came with the retrieval, so reading it costs no statement.
  EXPECT_EQ(r().SqlStatementsSubmitted(), before);
  EXPECT_EQ(r().BibOwningLibraryName(), "Main");
  EXPECT_EQ(r().BibOwningLibraryNucCode(), "XMAIN");
  // One statement served both the name and the NUC code; the whole library row is fetched and kept
  // at the first request.
  EXPECT_EQ(r().SqlStatementsSubmitted(), before + 1);
  std::string id, name, display, nuc;
  // Answers through the four output strings for another bib record, without replacing the one
  // loaded above.
  r().RetrieveOwningLibraryForBib("1003", id, name, display, nuc);
  EXPECT_EQ(id, "7");
  EXPECT_EQ(display, "Branch Library");
  EXPECT_EQ(r().BibOwningLibraryDisplayName(), "Main Library");  // the current record's own
  r().RetrieveOwningLibraryForBib("1' OR '1'='1", id, name, display, nuc);
  EXPECT_EQ(id, "");
  // The reader holds 1002 here, yet an empty number still raises: this call does not fall back on
  // the held one.
  Raised(ObjectError(1012), [&] { r().RetrieveOwningLibraryForBib("", id, name, display, nuc); });
}

TEST_P(Reader, HoldingsDetailsFollowTheirLinksAndLocation) {
  r().RetrieveHoldRecord("3001");
  EXPECT_EQ(r().HoldBibRecordNumber(), "1001");
  // Holdings record 3001 is linked to bib records 1001 and 1002; the property above gives 1001.
  EXPECT_TRUE(r().HoldRecordIsMultiplyLinked());
  EXPECT_FALSE(r().HoldRecordIsSuppressed());
  EXPECT_EQ(r().HoldLocationID(), "10");
  EXPECT_EQ(r().HoldLocationCode(), "MAIN");
  EXPECT_EQ(r().HoldLocationSpine(), "MS");
  EXPECT_EQ(r().HoldCreateOperatorID(), "LOADER");
  r().RetrieveHoldRecord("3101");
  EXPECT_TRUE(r().HoldRecordIsSuppressed());  // "y" counts here
  EXPECT_FALSE(r().HoldRecordIsMultiplyLinked());
}

TEST_P(Reader, LinkSearchesLeaveRowsInTheCallersSet) {
  int set = 0;
  r().SearchHoldNumbersForBib("1001", set);
  ASSERT_GT(set, 0);
  ASSERT_TRUE(r().GetNextRow(set));
  EXPECT_EQ(r().CurrentRow(1), "3001");
  EXPECT_FALSE(r().GetNextRow(set));
  // Passing the positive set number back makes the search reuse that set, so its rows replace
  // those of the first search.
  int again = set;
  r().SearchBibNumbersForHold("3001", again);
  EXPECT_EQ(again, set);
  ASSERT_TRUE(r().GetNextRow(set));
  EXPECT_EQ(r().CurrentRow(1), "1001");
  ASSERT_TRUE(r().GetNextRow(set));
  EXPECT_EQ(r().CurrentRow(1), "1002");
  // With truncated set, the URL is a beginning to match, otherwise the whole. In both forms "%",
  // "_" and the apostrophe stand for themselves, so "a%" finds nothing.
  struct Case {
    std::string url;
    bool truncated;
    std::string first_id;
  } const cases[] = {
      {"http://example.org/a_b", false, "1001"},
      {"http://example.org/a_", true, "1001"},    // "_" is itself: not axb
      {"http://example.org/a%", true, ""},
      {"http://example.org/a'b", false, ""},
      {"x'; DELETE FROM " + cat_->Setup().prefix + "ELINK_INDEX; --", false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    int s = 0;
    r().SearchUrl(c.url, s, c.truncated);
    // The result is ignored on purpose: if no row came back, column 1 reads as empty, which is
    // what the cases without a match expect.
    r().GetNextRow(s);
    EXPECT_EQ(r().CurrentRow(1), c.first_id);
  }
  int s = 0;
  Raised(ObjectError(1072), [&] { r().SearchUrl("", s, false); });
}

TEST_P(Reader, LocationsTranslateBothWaysThroughOneCache) {
  std::string code, name, display, spine, number;
  // Starts as true so that the false checked below must have been written by the call.
  bool suppressed = true;
  r().TranslateLocationID("10", code, name, display, spine, suppressed);
  EXPECT_EQ(code, "MAIN");
  EXPECT_EQ(display, "Main Stacks");
  EXPECT_FALSE(suppressed);
  const auto after_first = r().SqlStatementsSubmitted();
  r().TranslateLocationCode("MAIN", number, name, display, spine, suppressed);
  EXPECT_EQ(number, "10");
  // The look-up by number has already stored this location, and the look-up by code finds it there
  // without a statement.
  EXPECT_EQ(r().SqlStatementsSubmitted(), after_first);
  r().TranslateLocationCode("O'HARE", number, name, display, spine, suppressed);
  EXPECT_EQ(number, "11");
  EXPECT_TRUE(suppressed);
  // Codes are matched literally, so "_AIN" does not find MAIN. A code that isn't found gives
  // number "0" and no error.
  for (const char* hostile : {"%", "_AIN", "M' OR '1'='1", ""}) {
    SCOPED_TRACE(hostile);
    r().TranslateLocationCode(hostile, number, name, display, spine, suppressed);
    EXPECT_EQ(number, "0");
  }
  r().TranslateLocationID("0", code, name, display, spine, suppressed);
  EXPECT_EQ(code, "");  // an unknown code is not kept under number 0
  // Text that is no number finds nothing, although it begins with the valid number 10.
  r().TranslateLocationID("10 OR 1=1", code, name, display, spine, suppressed);
  EXPECT_EQ(code, "");
}

TEST_P(Reader, OperatorLocationsAndPermissions) {
  // The list follows the database's row order, which DISTINCT may change.
  std::vector<std::string> numbers;
  // Splits the blank-separated list into numbers. They are then sorted as text, which is why "12"
  // comes before "3" in the expected order.
  std::istringstream list(r().RetrieveOperatorCatLocations("op1"));
  for (std::string n; list >> n;) numbers.push_back(n);
  std::sort(numbers.begin(), numbers.end());
  EXPECT_EQ(numbers, (std::vector<std::string>{"12", "3", "7"}));
  // Called without an argument, this uses the operator named in the call before, op1.
  EXPECT_EQ(r().RetrieveOperatorCatHappeningLocations(), "7");
  EXPECT_EQ(r().RetrieveOperatorCatLocations("op1' OR '1'='1"), "");
  r().RetrieveOperatorPermissions("op1");
  EXPECT_TRUE(r().OperatorBibUpdate());
  EXPECT_FALSE(r().OperatorBibAdd());
  EXPECT_FALSE(r().OperatorAuthDelete());  // "y" is not a grant
  r().RetrieveOperatorPermissions("op2");  // two profiles: rights add up
  // op1 had this right and op2 does not, so the second retrieval must replace the first operator's
  // rights, not add to them.
  EXPECT_FALSE(r().OperatorBibUpdate());
  EXPECT_TRUE(r().OperatorAuthAdd());
  EXPECT_TRUE(r().OperatorHoldDelete());
  r().RetrieveOperatorPermissions("op2' OR '1'='1");
  // op2 had this right a moment ago. An operator ID that matches nobody leaves no rights behind.
  EXPECT_FALSE(r().OperatorAuthAdd());
  ReaderUnderTest fresh(cat_->Setup());
  Raised(ObjectError(1062), [&] { fresh->RetrieveOperatorPermissions(); });
  Raised(ObjectError(1062), [&] { fresh->RetrieveOperatorCatLocations(); });
}

TEST_P(Reader, BaseCurrencyIsReadOnce) {
  EXPECT_EQ(r().BaseCurrencyCode(), "USD");
  // Counted after the first property was read; decimals and country must then come from the same
  // stored row.
  const auto after = r().SqlStatementsSubmitted();
  EXPECT_EQ(r().BaseCurrencyDecimals(), 2);
  EXPECT_EQ(r().BaseCurrencyCountry(), "United States");
  EXPECT_EQ(r().SqlStatementsSubmitted(), after);
}

TEST_P(Reader, VersionIsReadFromTheCatalogue) {
  EXPECT_EQ(r().VuzVersion(), "2007.1.0");
  // The number before the first dot of the version text.
  EXPECT_EQ(r().VuzMajorVersion(), 2007);
  EXPECT_EQ(r().VuzCharacterSet(), "U");
}

TEST_P(Reader, PassThroughSqlEncodesMultiOctetCharacters) {
  int set = 0;
  // Plain ASCII text must come back from SQLString unchanged.
  r().ExecuteSQL("SELECT NUC_CODE FROM " + cat_->Setup().prefix + "LIBRARY WHERE LIBRARY_NAME = 'Main'", set);
  EXPECT_EQ(r().SQLString(),
            "SELECT NUC_CODE FROM " + cat_->Setup().prefix + "LIBRARY WHERE LIBRARY_NAME = 'Main'");
  r().SQLString("A = '\xc3\xa9x'");
  // The two octets C3 A9 are taken out of the literal and joined in again as hexadecimal. The
  // literal is split around them, which leaves an empty piece in front and 'x' behind.
  EXPECT_EQ(r().SQLString(), "A = '' || HEXTORAW('C3A9') || 'x'");
  r().SQLString("'");
  // A quote with no partner is kept as it is; the encoding must cope with an unclosed literal.
  EXPECT_EQ(r().SQLString(), "'");
  // Compares the length of NUC_CODE only, as PostgreSQL gives the name in small letters. The set
  // still answers although SQLString has been changed since.
  EXPECT_EQ(r().ColumnHeader(set, 1).size(), 8u);
  // The set has one column, so column 2 is out of range.
  Raised(kInvalidPropertyValue, [&] { r().ColumnHeader(set, 2); });
}

TEST_P(Reader, DisconnectEndsTheReader) {
  r().RetrieveBibRecord("1002");
  r().Disconnect();
  // Disconnecting is final: a second call raises, and so does a retrieval.
  Raised(ObjectError(kErrorDisconnected), [&] { r().Disconnect(); });
  Raised(ObjectError(kErrorDisconnected), [&] { r().RetrieveBibRecord("1002"); });
  // This property still answers after the disconnect, without raising.
  EXPECT_EQ(r().VuzCharacterSet(), "U");
}

TEST(ReaderSqlite, MissingExtensionIsReportedAtTheFirstQuery) {
  testing::TestCatalogue* cat = testing::FixtureCatalogue(Engine::kSqlite);
  ReaderUnderTest reader(cat->Setup());
  // Changed after the reader was built, which works because nothing is reported before the first
  // query. That query names no table, so a wrong prefix cannot be the cause of the error.
  reader->DSN("QmCatalogueNoExt");
  int set = 0;
  Raised(ObjectError(kErrorFunctionsMissing), [&] { reader->ExecuteSQL("SELECT 1", set); });
}

TEST(ReaderDates, ConvertOdbcTimestampText) {
  // A date without a time counts as midnight, and a fraction of ".000" after the seconds is
  // accepted.
  EXPECT_DOUBLE_EQ(QuorleClass7::ConvertDateText("2023-01-02 03:04:05"), common::DateTimeValue(2023, 1, 2, 3, 4, 5));
  EXPECT_DOUBLE_EQ(QuorleClass7::ConvertDateText("2023-01-02"), common::DateTimeValue(2023, 1, 2));
  EXPECT_DOUBLE_EQ(QuorleClass7::ConvertDateText("2023-01-02 03:04:05.000"),
                   common::DateTimeValue(2023, 1, 2, 3, 4, 5));
  // Month 13 and hour 25 are refused, not carried over. Empty text raises here too, whereas
  // AuthUpdateDateVB gives 0.0 for a missing date.
  for (const char* bad : {"", "2023-13-01", "yesterday", "2023-01-02 25:00:00"}) {
    SCOPED_TRACE(bad);
    Raised(ObjectError(1057), [&] { QuorleClass7::ConvertDateText(bad); });
  }
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(ReaderSettings, PasswordIsWrittenProtectedAndReadBack) {
  testing::TestCatalogue* cat = testing::FixtureCatalogue(Engine::kSqlite);
  ReaderUnderTest reader(cat->Setup());
  reader->PWD("s3cret-Pass");
  reader->WriteSettings();
  const std::string ini = ReadFile(reader.settings_folder() + "/QUORLE.INI");
  // The file must hold the password only in its protected form, marked by the tag checked next.
  EXPECT_EQ(ini.find("s3cret-Pass"), std::string::npos) << ini;
  EXPECT_NE(ini.find("PWD=QMPWD1:"), std::string::npos) << ini;
  struct stat st {};
  ASSERT_EQ(::stat((reader.settings_folder() + "/quillmend-secret.key").c_str(), &st), 0);
  // The mask drops the file type from st_mode and leaves the permission bits: read and write for
  // the owner, nothing for others.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  reader.Renew();  // the start-up read takes the file's values
  EXPECT_EQ(reader->PWD(), "s3cret-Pass");
  EXPECT_EQ(reader->DSN(), cat->Setup().reader_dsn);
  EXPECT_EQ(reader->TableNamePrefix(), cat->Setup().prefix);
  // The settings read back from the file must be enough to connect and fetch a record.
  reader->RetrieveBibRecord("1002");
  EXPECT_FALSE(reader->BibRecord().empty());
  // A key file others can read is refused, and so is an altered value.
  ::chmod((reader.settings_folder() + "/quillmend-secret.key").c_str(), 0644);
  Raised(ObjectError(1075), [&] { reader.Renew(); });
  ::chmod((reader.settings_folder() + "/quillmend-secret.key").c_str(), 0600);
  // The key file has its old permissions again, so the next failure can only come from the altered
  // value.
  std::string tampered = ini;
  // The tag has 7 characters, so 10 from its start is the fourth character of the protected value.
  // Swapping 'A' and 'B' below makes sure that this character changes, whatever it was.
  const size_t at = tampered.find("QMPWD1:") + 10;
  tampered[at] = tampered[at] == 'A' ? 'B' : 'A';
  // The stream is a temporary, destroyed at the end of the statement, so the file is written and
  // closed before Renew reads it.
  std::ofstream(reader.settings_folder() + "/QUORLE.INI", std::ios::binary | std::ios::trunc) << tampered;
  Raised(ObjectError(1075), [&] { reader.Renew(); });
}

TEST(ReaderSettings, ClearPasswordIsTakenAndOptionsRead) {
  testing::TestCatalogue* cat = testing::FixtureCatalogue(Engine::kSqlite);
  ReaderUnderTest reader(cat->Setup());
  Context& ctx = reader.context();
  // These values go straight into the file, and the reader sees none of them before Renew.
  common::WriteIniValue(ctx, kQuorleIni, "General", "Version", "1.0.1");
  common::WriteIniValue(ctx, kQuorleIni, "General", "SettingsAreAutomatic", "TRUE");
  common::WriteIniValue(ctx, kQuorleIni, "General", "ItemBarcodeIsNumeric", "FALSE");
  common::WriteIniValue(ctx, kQuorleIni, "Login", "DSN", "SomeSource");
  common::WriteIniValue(ctx, kQuorleIni, "Login", "UID", "me");
  common::WriteIniValue(ctx, kQuorleIni, "Login", "PWD", "plain");
  common::WriteIniValue(ctx, kQuorleIni, "Tables", "TableNamePrefix", "ils");
  reader.Renew();
  // A password without the QMPWD1 tag is taken as it stands.
  EXPECT_EQ(reader->PWD(), "plain");
  EXPECT_EQ(reader->TableNamePrefix(), "ils.");
  EXPECT_FALSE(reader->ItemBarcodeIsNumeric());
  common::WriteIniValue(ctx, kQuorleIni, "Tables", "TableNamePrefix", "x;DROP");
  // A prefix from the file passes through the same check as one set by a caller, so a bad one
  // makes the start-up read raise.
  Raised(kInvalidPropertyValue, [&] { reader.Renew(); });
  // Puts a valid prefix back, so that the empty DSN alone causes the next error.
  common::WriteIniValue(ctx, kQuorleIni, "Tables", "TableNamePrefix", "ils");
  common::WriteIniValue(ctx, kQuorleIni, "Login", "DSN", "");
  Raised(kInvalidPropertyValue, [&] { reader.Renew(); });
}

}  // namespace
}  // namespace quillmend::ilsreader
