/*
 * Tests the catalogue loader from its small parsing rules up to whole files loaded into SQLite and
 * PostgreSQL catalogues. The file tests build exchange records in memory, write them to a scratch
 * file, load it, and then compare the counts and lines of the load with what a separate reader
 * gives back. The catalogue of an engine is shared between tests, so the records use id ranges of
 * their own or ids worked out from the current highest one. Where an indexer takes part, Finish is
 * called before the index rows are read. The last test checks the trace file of the database
 * layer.
 */
#include "catalogue_loader/catalogue_loader.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <limits>
#include <optional>
#include <sstream>

#include "catalogue_index/catalogue_index.h"
#include "common/component_error.h"
#include "reader_fixture.h"
#include "support/scratch_folder.h"

namespace quillmend::tools {
namespace {

// Each segment is filled to the limit before the next begins, so only the last may be shorter:
// 2380 octets at 990 give 990, 990 and 400. An exact fit leaves no empty segment behind, and an
// empty record has no segments.
TEST(Loader, SplitsRecordsIntoSegmentsByOctets) {
  struct Case {
    size_t size, length;
    std::vector<size_t> pieces;
  } const cases[] = {
      {0, 990, {}}, {990, 990, {990}}, {991, 990, {990, 1}}, {2380, 990, {990, 990, 400}}, {420, 300, {300, 120}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size);
    const std::string record(c.size, 'r');
    std::vector<size_t> got;
    for (const std::string_view s : SplitSegments(record, c.length)) got.push_back(s.size());
    EXPECT_EQ(got, c.pieces);
  }
}

// The reason is worded to follow a field's name, as in "its 001 " plus the text, so it quotes the
// value and has no subject of its own. A number too long for 64 bits is still called too large,
// not malformed. A sign makes the text no number, and zero is a number but no id.
TEST(Loader, RecordIdsAreDigitsFromOneToTheLargest) {
  constexpr std::int64_t kLargest = 2147483647;
  const struct {
    std::string text;
    std::optional<std::int64_t> id;
    std::string why;
  } cases[] = {
      {" 123 ", 123, ""},
      {"2147483647", kLargest, ""},
      {"2147483648", std::nullopt, "\"2147483648\" is beyond the largest id the catalogue holds (2147483647)"},
      {"99999999999999999999999", std::nullopt,
       "\"99999999999999999999999\" is beyond the largest id the catalogue holds (2147483647)"},
      {"000", std::nullopt, "\"000\" is no record id"},
      {"-5", std::nullopt, "\"-5\" is not a number"},
      {"ocm123", std::nullopt, "\"ocm123\" is not a number"},
      {"  ", std::nullopt, "is empty"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    std::string why;
    EXPECT_EQ(RecordIdOf(c.text, kLargest, why), c.id);
    EXPECT_EQ(why, c.why);
  }
  // With the limit at the top of the 64-bit range, the parser has to notice the overflow before it
  // happens. The largest value passes and the next one is refused, where a wrapped sum would turn
  // negative.
  std::string why;
  EXPECT_EQ(RecordIdOf("9223372036854775807", std::numeric_limits<std::int64_t>::max(), why),
            std::numeric_limits<std::int64_t>::max());
  EXPECT_EQ(RecordIdOf("9223372036854775808", std::numeric_limits<std::int64_t>::max(), why), std::nullopt);
}

// Without an indexer the load stores records and writes no index rows.
LoadOptions Options(IdRule ids, CatalogueIndexer* indexer = nullptr) {
  LoadOptions options;
  options.ids = ids;
  options.indexer = indexer;
  return options;
}

// Loading files into each engine's catalogue: what is stored comes back as
// the file held it, and what is not is said.
class LoaderFiles : public ::testing::TestWithParam<ilsreader::testing::Engine> {
 protected:
  // Skipping in SetUp keeps the test body from running, so the bodies may use cat_ without a null
  // check.
  void SetUp() override {
    cat_ = ilsreader::testing::TestCatalogue::Get(GetParam());
    if (cat_ == nullptr) GTEST_SKIP() << ilsreader::testing::EngineName(GetParam()) << " not available";
  }
  // Every call writes to the same path and truncates it. The path returned earlier then names the
  // new content, so a test that needs two files at once must give the second a name of its own.
  std::string File(const std::string& bytes) {
    const std::string path = scratch_.path() + "/records.mrc";
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    return path;
  }
  // The record stored under `id`, "" for none.
  std::string Stored(RecordKind kind, std::int64_t id) {
    // Opens a new reader for each call, so the check goes through the program's own way of reading
    // a record and not through the loader that wrote it.
    ilsreader::testing::ReaderUnderTest reader(cat_->Setup());
    const std::string number = std::to_string(id);
    if (kind == RecordKind::kHoldings) {
      reader->RetrieveHoldRecord(number);
      return reader->HoldRecord();
    }
    if (kind == RecordKind::kAuthority) {
      reader->RetrieveAuthRecord(number);
      return reader->AuthRecord();
    }
    reader->RetrieveBibRecord(number);
    return reader->BibRecord();
  }
  // The control number is free text, so blanks, letters and numbers out of range can be put in the
  // 001 as they are.
  static std::string Bib(const std::string& control_number, const std::string& title = "Title") {
    return ilsreader::testing::MakeRecord('a', {{"001", control_number}, {"245", "10\x1f" "a" + title}});
  }
  // Looks for the text as a part of any one line, so a test can name the telling words and leave
  // out byte offsets.
  static bool Says(const CatalogueLoader::FileLoad& load, std::string_view text) {
    for (const std::string& line : load.lines)
      if (line.find(text) != std::string::npos) return true;
    return false;
  }

  ilsreader::testing::TestCatalogue* cat_ = nullptr;
  test_support::ScratchFolder scratch_{"loader"};
};

INSTANTIATE_TEST_SUITE_P(Engines, LoaderFiles,
                         ::testing::Values(ilsreader::testing::Engine::kSqlite, ilsreader::testing::Engine::kPostgres),
                         [](const auto& info) { return ilsreader::testing::EngineName(info.param); });

TEST_P(LoaderFiles, ADamagedFileStoresItsGoodRecordsAndListsTheRest) {
  const std::string good1 = Bib("510001");
  // The first five octets of the leader are the record's length. Overwriting them with five others
  // leaves the true size alone, and only the statement is wrong.
  std::string short_length = Bib("510002");  // stated too short: the reader mends it
  short_length.replace(0, 5, "00040");
  const std::string good3 = Bib(" 510003 ", "Blanks around the number");
  std::string coded_9 = Bib("510004");  // a subfield without a code, stored as $9 when written
  // Two octets replace two, the delimiter and its code by the delimiter and a blank. Lengths and
  // directory stay true, which makes the missing code the only damage.
  coded_9.replace(coded_9.find("\x1f" "aTitle"), 2, "\x1f ");
  const std::string no_001 = ilsreader::testing::MakeRecord('a', {{"245", "10\x1f" "aNo number"}});
  const std::string letters = Bib("ocm510006");
  const std::string again = Bib("510001", "The same number again");
  const std::string cut = Bib("510008");
  // The line break after the first record belongs to no record but counts in the offsets, so
  // record 2 starts at the size of record 1 plus 2. The last record loses its final 7 octets, its
  // terminator among them.
  const std::string file = good1 + "\r\n" + short_length + good3 + coded_9 + no_001 + letters + again +
                           cut.substr(0, cut.size() - 7);
  const CatalogueLoader::FileLoad load =
      cat_->Loader().LoadFile(RecordKind::kBibliographic, File(file), Options(IdRule::kFile001));
  // Records 1, 3 and 4 are stored and 2, 5, 6 and 7 are not, which makes 7 read. Record 4 counts
  // both as stored and as left unchanged. The cut eighth is in none of these counts and shows only
  // in the lost flag.
  EXPECT_EQ(load.read, 7u);
  EXPECT_EQ(load.stored, 3u);
  EXPECT_EQ(load.left_unchanged, 1u);
  EXPECT_EQ(load.not_stored, 4u);
  EXPECT_TRUE(load.lost) << "the cut record";
  EXPECT_FALSE(load.all_stored());
  EXPECT_EQ(Stored(RecordKind::kBibliographic, 510001), good1);
  EXPECT_EQ(Stored(RecordKind::kBibliographic, 510003), good3);
  EXPECT_EQ(Stored(RecordKind::kBibliographic, 510004), coded_9);
  for (const std::int64_t id : {510002, 510008}) EXPECT_EQ(Stored(RecordKind::kBibliographic, id), "") << id;
  std::string all;
  for (const std::string& line : load.lines) all += line + "\n";
  // The braced list must have one element type. Its first entry is a std::string, so the plain
  // literals after it are wrapped as well.
  for (const std::string& said :
       {"record 2 at byte " + std::to_string(good1.size() + 2) + ": not stored: the file reader had to mend it",
        std::string("record 4 at byte "),
        std::string(": stored as the file holds it; requests leave it unchanged: Field 245 (directory entry 2): a "
                    "subfield without a code is stored as $9"),
        std::string("record 5 at "),
        std::string(": not stored: it has no 001"), std::string("record 6 at "),
        std::string(": not stored: its 001 \"ocm510006\" is not a number"),
        std::string("record 7 at "), std::string(": not stored: its 001 repeats that of record 1"),
        std::string("cut short by the end of the file")}) {
    EXPECT_TRUE(Says(load, said)) << said << "\n" << all;
  }
}

// The fields of an exchange record in directory order, the 001 and 035
// apart.
struct RecordFields {
  std::vector<std::pair<std::string, std::string>> others;
  std::string control;
  std::vector<std::string> kept_numbers;  // the 035s
};
// Reads the record by its directory. The base address stands at octets 12-16, and entries of 12
// octets (tag 3, length 4, start 5) begin at 24. One terminator ends the directory, so two entries
// give a base of 24 + 24 + 1 = 49 and the loop stops at 48. A field's length counts its
// terminator, hence the 1 taken off. The record must be well formed, since std::stoul throws on
// anything but digits.
RecordFields FieldsOf(const std::string& record) {
  RecordFields out;
  const size_t base = std::stoul(record.substr(12, 5));
  for (size_t at = 24; at + 12 < base; at += 12) {
    const std::string tag = record.substr(at, 3);
    const std::string data = record.substr(base + std::stoul(record.substr(at + 7, 5)),
                                           std::stoul(record.substr(at + 3, 4)) - 1);
    if (tag == "001") out.control = data;
    else if (tag == "035") out.kept_numbers.push_back(data);
    else out.others.emplace_back(tag, data);
  }
  return out;
}

// The reader, BatchCat and the run take record numbers up to 2147483647:
// no record is stored above, on either engine.
TEST_P(LoaderFiles, IdsTheProgramCannotTakeAreRefusedOrReplaced) {
  CatalogueLoader& l = cat_->Loader();
  EXPECT_EQ(l.LargestId(), std::numeric_limits<std::int32_t>::max());
  // One id below the range, one too long for 64 bits, one just above the limit and one exactly on
  // it. Only the last may be stored.
  const std::string file = Bib("0") + Bib("99999999999999999999") + Bib("2147483648") + Bib("2147483647");
  const CatalogueLoader::FileLoad load = l.LoadFile(RecordKind::kBibliographic, File(file), Options(IdRule::kFile001));
  EXPECT_EQ(load.stored, 1u);
  EXPECT_TRUE(Says(load, "record 1 at byte 0: not stored: its 001 \"0\" is no record id"));
  EXPECT_TRUE(Says(load, "record 2 at byte " + std::to_string(Bib("0").size()) +
                             ": not stored: its 001 \"99999999999999999999\" is beyond the largest id"));
  EXPECT_TRUE(Says(load, "its 001 \"2147483648\" is beyond the largest id the catalogue holds (2147483647)"));
  EXPECT_EQ(Stored(RecordKind::kBibliographic, 2147483647), Bib("2147483647"));

  // A holdings record whose 004 the catalogue cannot hold is not stored.
  const std::string holding =
      ilsreader::testing::MakeRecord('x', {{"001", "520001"}, {"004", "99999999999999999999"}});
  const std::string linked = ilsreader::testing::MakeRecord('x', {{"001", "520002"}, {"004", "510001"}});
  // No options are passed, so ids are assigned where needed. The 001 of the linked record is
  // usable and free and is therefore kept, which is why it is found under 520002 below.
  const CatalogueLoader::FileLoad holdings = l.LoadFile(RecordKind::kHoldings, File(holding + linked));
  EXPECT_EQ(holdings.stored, 1u);
  EXPECT_TRUE(Says(holdings, "record 1 at byte 0: not stored: its 004 \"99999999999999999999\" is beyond"));
  EXPECT_EQ(Stored(RecordKind::kHoldings, 520001), "");
  EXPECT_EQ(Stored(RecordKind::kHoldings, 520002), linked);
  // The ids at the limit go again, so that the other tests have ids to
  // give above the catalogue's.
  const auto forget_the_limit = [&] {
    // The comparison takes in the ids above the limit too, so the same helper clears the far
    // larger id that the SQLite part stores later.
    for (const char* table : {"BIB_DATA", "BIB_MASTER", "BIB_HISTORY"})
      l.Execute(std::string("DELETE FROM ") + table + " WHERE BIB_ID >= 2147483647");
  };
  forget_the_limit();

  // Under --ids assign a 16-digit 001 (a record id of another system) is
  // kept, after its 003, in an 035, and raises no other record's id.
  const std::int64_t highest =
      std::stoll(*l.Runner().Run("SELECT COALESCE(MAX(BIB_ID), 0) FROM BIB_MASTER").at(0).at(0));
  const std::string foreign = ilsreader::testing::MakeRecord(
      'a', {{"001", "9933522211902921"}, {"003", "ExLibris"}, {"245", "10\x1f" "aAnother system's"}});
  const std::string none = ilsreader::testing::MakeRecord('a', {{"245", "10\x1f" "aNo number"}});
  const CatalogueLoader::FileLoad assigned = l.LoadFile(RecordKind::kBibliographic, File(foreign + none));
  // Stops the test on a wrong count, because the checks after it index into the list.
  ASSERT_EQ(assigned.ids.size(), 2u) << ::testing::PrintToString(assigned.lines);
  // The records get the next two ids in file order. Had the 16-digit number counted as an id, they
  // would have gone on from that number.
  EXPECT_EQ(assigned.ids[0].id, highest + 1);
  EXPECT_EQ(assigned.ids[1].id, highest + 2);
  const RecordFields stored = FieldsOf(Stored(RecordKind::kBibliographic, highest + 1));
  EXPECT_EQ(stored.control, std::to_string(highest + 1));
  // The 003 goes in parentheses before the old number, with both indicators blank.
  EXPECT_EQ(stored.kept_numbers, std::vector<std::string>{"  \x1f" "a(ExLibris)9933522211902921"});
  EXPECT_TRUE(l.CatalogueLines().empty());

  // A catalogue loaded before may hold ids above the limit (SQLite's keys
  // hold them): new ids go on from the highest below, and the loader says
  // once how many lie above.
  if (GetParam() != ilsreader::testing::Engine::kSqlite) return;
  // StoreRecord is called directly because LoadFile would give this record a new id and never put
  // one above the limit.
  l.StoreRecord(RecordKind::kBibliographic, 9933522211902921, foreign);
  const CatalogueLoader::FileLoad beside = l.LoadFile(RecordKind::kBibliographic, File(none + none));
  ASSERT_EQ(beside.ids.size(), 2u) << ::testing::PrintToString(beside.lines);
  // Two ids were given above, so the next is highest + 3. The stray large id is passed over when
  // the highest is looked for.
  EXPECT_EQ(beside.ids[0].id, highest + 3);
  EXPECT_EQ(l.CatalogueLines(),
            std::vector<std::string>{"the catalogue holds 1 bibliographic record(s) under ids above 2147483647, which "
                                     "no request reaches: such a catalogue should be made afresh"});
  forget_the_limit();
}

// Line breaks between records are neither records nor losses, so the load has nothing to say. A
// path that cannot be opened is reported as one line in the result and does not throw.
TEST_P(LoaderFiles, ASoundFileIsStoredWhole) {
  const std::string file = Bib("530001") + "\n" + Bib("530002") + "\n";
  const CatalogueLoader::FileLoad load = cat_->Loader().LoadFile(RecordKind::kBibliographic, File(file));
  EXPECT_TRUE(load.all_stored());
  EXPECT_EQ(load.stored, 2u);
  EXPECT_TRUE(load.lines.empty());
  const CatalogueLoader::FileLoad missing =
      cat_->Loader().LoadFile(RecordKind::kBibliographic, scratch_.path() + "/none.mrc");
  EXPECT_FALSE(missing.all_stored());
  EXPECT_EQ(missing.lines, std::vector<std::string>{"cannot be read as a file of exchange-format records"});
}

TEST_P(LoaderFiles, RecordsWithoutAUsableIdGetOneAboveAllAndKeepTheir001InAn035) {
  CatalogueLoader& l = cat_->Loader();
  ASSERT_TRUE(l.LoadFile(RecordKind::kBibliographic, File(Bib("570001")), Options(IdRule::kFile001)).all_stored());
  // Leaves a gap above the catalogue's highest id. If that is 100, own is 105, and the test can
  // tell ids counted from the catalogue (101) from ids counted from the file's own usable numbers
  // (106).
  const std::int64_t own = std::stoll(*l.Runner().Run("SELECT MAX(BIB_ID) FROM BIB_MASTER").at(0).at(0)) + 5;
  // The first record gets own + 1 although the record that owns "own" comes after it, so the
  // file's usable ids are taken into account before any new one is given. Later records without a
  // usable id go on from there. An old 001 is added as an 035, with the 003 in parentheses if
  // there is one. The last record has that very 035 already and gains nothing.
  const struct {
    std::string record;
    std::int64_t id;
    std::vector<std::string> added;  // the 035s the stored copy gains
  } cases[] = {
      {ilsreader::testing::MakeRecord('a', {{"001", "ocm570002"}, {"003", "OCoLC"}, {"245", "10\x1f" "aLetters"}}),
       own + 1, {"  \x1f" "a(OCoLC)ocm570002"}},
      {Bib(std::to_string(own), "Its own"), own, {}},
      {Bib(std::to_string(own), "Its own again"), own + 2, {"  \x1f" "a" + std::to_string(own)}},
      {Bib("570001", "The catalogue's"), own + 3, {"  \x1f" "a570001"}},
      {ilsreader::testing::MakeRecord('a', {{"245", "10\x1f" "aNo number"}}), own + 4, {}},
      {ilsreader::testing::MakeRecord('a', {{"001", "ocm570007"},
                                            {"003", "OCoLC"},
                                            {"035", "  \x1f" "a(OCoLC)ocm570007"},
                                            {"245", "10\x1f" "aKept already"}}),
       own + 5, {}},
  };
  std::string bibs;
  for (const auto& c : cases) bibs += c.record;
  const std::string bib_path = File(bibs);
  // The 004 names the first record above by its old 001, which no longer is its id once it is
  // stored. The second holdings record names a number that no record in the file has.
  const std::string linked =
      ilsreader::testing::MakeRecord('x', {{"001", "h570001"}, {"004", "ocm570002"}, {"852", "0 \x1fhQA1"}});
  const std::string unlinked = ilsreader::testing::MakeRecord('x', {{"001", "h570002"}, {"004", "ocm579999"}});
  // A path of its own, since another call of File would overwrite the bibliographic file that is
  // still to be loaded, and loaded again at the end.
  const std::string hold_path = scratch_.path() + "/holdings.mrc";
  std::ofstream(hold_path, std::ios::binary) << linked + unlinked;
  // Holdings go after the records they name, whatever the order given.
  const std::vector<CatalogueLoader::FileLoad> loads =
      l.Load({{RecordKind::kHoldings, hold_path}, {RecordKind::kBibliographic, bib_path}});
  ASSERT_EQ(loads.size(), 2u);
  // The results come in the order in which the files were loaded, not in the order given, so the
  // bibliographic file is first.
  const CatalogueLoader::FileLoad& load = loads[0];
  EXPECT_EQ(load.path, bib_path);
  EXPECT_TRUE(load.all_stored());
  ASSERT_EQ(load.ids.size(), std::size(cases));
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(i);
    const auto& c = cases[i];
    EXPECT_EQ(load.ids[i].id, c.id);
    // Record numbers count from 1, as they do in the lines of a load.
    EXPECT_EQ(load.ids[i].record, static_cast<std::int32_t>(i + 1));
    EXPECT_EQ(load.ids[i].file_001, FieldsOf(c.record).control);
    const RecordFields stored = FieldsOf(Stored(RecordKind::kBibliographic, c.id));
    const RecordFields filed = FieldsOf(c.record);
    EXPECT_EQ(stored.control, std::to_string(c.id));
    EXPECT_EQ(stored.others, filed.others);
    std::vector<std::string> numbers = filed.kept_numbers;
    // The kept number comes after the 035s the file already had. Comparing the full list shows
    // that none was lost, moved or doubled.
    numbers.insert(numbers.end(), c.added.begin(), c.added.end());
    EXPECT_EQ(stored.kept_numbers, numbers);
  }
  const CatalogueLoader::FileLoad& holdings = loads[1];
  EXPECT_EQ(holdings.stored, 1u);
  EXPECT_TRUE(Says(holdings, ": not stored: its 004 \"ocm579999\" is not a number, and names no bibliographic record"));
  ASSERT_EQ(holdings.ids.size(), 1u);
  const RecordFields hold = FieldsOf(Stored(RecordKind::kHoldings, holdings.ids[0].id));
  // The stored 004 holds the new id of the record, not the old number, and the link table below
  // has to agree with it.
  EXPECT_EQ(hold.others.at(0), std::make_pair(std::string("004"), std::to_string(own + 1)));
  EXPECT_EQ(l.Runner().Run("SELECT BIB_ID FROM BIB_MFHD WHERE MFHD_ID = ?", {holdings.ids[0].id}).at(0).at(0),
            std::to_string(own + 1));

  // Under the 001 rule the same records are listed, none stored.
  const CatalogueLoader::FileLoad again = l.LoadFile(RecordKind::kBibliographic, bib_path, Options(IdRule::kFile001));
  EXPECT_EQ(again.stored, 0u);
  for (const char* said :
       {"record 1 at byte 0: not stored: its 001 \"ocm570002\" is not a number",
        ": not stored: its 001 is the id of a record the catalogue holds", ": not stored: it has no 001"}) {
    EXPECT_TRUE(Says(again, said)) << said;
  }
}

TEST(Loader, ALeaderNamesTheKindOfItsRecord) {
  // The octet is leader/06. The match is by exact letter: "a" names a kind and "A" does not. An
  // octet outside ASCII names none either, so the caller has to be ready for an empty answer.
  for (const char c : std::string_view("acdefgijkmoprt")) EXPECT_EQ(KindNamedBy(c), RecordKind::kBibliographic) << c;
  EXPECT_EQ(KindNamedBy('z'), RecordKind::kAuthority);
  for (const char c : std::string_view("uvxy")) EXPECT_EQ(KindNamedBy(c), RecordKind::kHoldings) << c;
  for (const char c : std::string_view("bqwnA #\0")) EXPECT_EQ(KindNamedBy(c), std::nullopt) << c;
  EXPECT_EQ(KindNamedBy('\xe1'), std::nullopt);
}

TEST(Loader, ARecordWithoutA001IsKnownByItsTextButForItsLengthsAndItsLatestChange) {
  const std::string record =
      ilsreader::testing::MakeRecord('a', {{"005", "20070524093000.0"}, {"245", "10\x1f" "aTitle"}});
  // The SHA-256 of the record without "00077", "00049" and the 005's data.
  EXPECT_EQ(RecordDigest(record), "2a7acf6e2046ff9175c3ac87aea71cc8773681035107dc0b63d0dad4084b08a2");
  // Works on a copy and replaces as many octets as it puts in, so each variant differs from the
  // record at that one place only.
  const auto with = [&](std::size_t at, std::string_view octets) {
    return std::string(record).replace(at, octets.size(), octets);
  };
  const std::size_t changed = record.find("20070524093000.0"), title = record.find("Title");
  // The first two change only what the digest leaves out. Octet 27 is the first digit of the
  // length in the first directory entry (24 + 3), which shows that the directory counts even
  // though the two numbers in the leader do not.
  const struct {
    std::string name, other;
    bool same;
  } cases[] = {
      {"exported again", with(changed, "20260101120000.0"), true},
      {"its length as another writer puts it", with(0, "00000"), true},
      {"another title", with(title, "Titel"), false},
      {"another status", with(5, "c"), false},
      {"an octet of the directory", with(27, "1"), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(RecordDigest(c.other) == RecordDigest(record), c.same);
  }
}

TEST_P(LoaderFiles, EachRecordOfAMixedFileIsStoredAsTheKindItsLeaderNames) {
  CatalogueLoader& l = cat_->Loader();
  CatalogueIndexer indexer(l.Runner());
  // The starting point of each kind, taken before the load. COALESCE gives 0 for an empty table,
  // where MAX alone would give NULL and value() would throw.
  const auto highest = [&](const char* key, const char* table) {
    return std::stoll(l.Runner().Run(std::string("SELECT COALESCE(MAX(") + key + "), 0) FROM " + table).at(0).at(0).value());
  };
  const std::int64_t bib = highest("BIB_ID", "BIB_MASTER"), auth = highest("AUTH_ID", "AUTH_MASTER"),
                     hold = highest("MFHD_ID", "MFHD_MASTER");
  // An export of one library system: its records in the order it keeps
  // them, a holdings record before the record it holds, an authority
  // record whose 001 is a number far above the bibliographic ids.
  const std::string holding = ilsreader::testing::MakeRecord(
      'y', {{"001", "h-596001"}, {"004", "ocm596002"}, {"008", "0506211u    8   4001uu   0901128"},
            {"852", "0 \x1f" "bMAIN\x1fhZ699.5\x1fi.K56 2020"}});
  const std::string book = ilsreader::testing::MakeRecord(
      'a', {{"001", "ocm596002"}, {"003", "OCoLC"}, {"245", "10\x1f" "aA mixed export"}});
  // A number that is usable and free, so the record keeps it as its id. It is far from the other
  // ids on purpose: if the kinds shared one sequence, the bibliographic records would be numbered
  // from here.
  const std::string authority = ilsreader::testing::MakeRecord(
      'z', {{"001", std::to_string(auth + 900000)}, {"100", "1 \x1f" "aKindova, Vera"}});
  const std::string kit = ilsreader::testing::MakeRecord('o', {{"245", "10\x1f" "aA kit without a 001"}});
  // No kind goes with this leader, so the record falls back to the kind given with the file, and
  // the load says so in a line.
  const std::string other = ilsreader::testing::MakeRecord('q', {{"001", "q596005"}, {"245", "10\x1f" "aOf no kind"}});
  const std::string held = ilsreader::testing::MakeRecord('x', {{"001", "h-596006"}, {"004", "ocm596002"}});
  // The holdings record comes before the record it names. Its 004 can be resolved only if the
  // holdings are put off until the other records have their ids.
  const std::vector<CatalogueLoader::FileLoad> loads =
      l.Load({{RecordKind::kBibliographic, File(holding + book + authority + kit + other + held)}},
             Options(IdRule::kAssign, &indexer));
  indexer.Finish();
  ASSERT_EQ(loads.size(), 1u);
  const CatalogueLoader::FileLoad& load = loads[0];
  EXPECT_TRUE(load.all_stored());
  // In the order bibliographic, authority, holdings. The book, the kit and the record of no known
  // kind make the 3.
  EXPECT_EQ(load.stored_of_kind, (std::array<std::size_t, 3>{3, 1, 2}));
  EXPECT_TRUE(Says(load, "record 5 at byte " + std::to_string(holding.size() + book.size() + authority.size() + kit.size()) +
                             ": stored as a bibliographic record, the kind its file was given: its leader/06 \"q\" "
                             "names no kind of record"));
  // Ids of each kind from that kind's own: the authority's number raises
  // no bibliographic id; the holdings come last, each linked to the book.
  const struct {
    std::int32_t record;
    RecordKind kind;
    std::int64_t id;
  } expected[] = {
      {2, RecordKind::kBibliographic, bib + 1}, {3, RecordKind::kAuthority, auth + 900000},
      {4, RecordKind::kBibliographic, bib + 2}, {5, RecordKind::kBibliographic, bib + 3},
      {1, RecordKind::kHoldings, hold + 1},     {6, RecordKind::kHoldings, hold + 2},
  };
  // The list follows the order of storing, while each entry keeps the record's number in the file.
  // Records 1 and 6 are therefore at the end.
  ASSERT_EQ(load.ids.size(), std::size(expected));
  for (std::size_t i = 0; i < std::size(expected); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(load.ids[i].record, expected[i].record);
    EXPECT_EQ(load.ids[i].kind, expected[i].kind);
    EXPECT_EQ(load.ids[i].id, expected[i].id);
    EXPECT_NE(Stored(expected[i].kind, expected[i].id), "");
  }
  // Only a record without a 001 is known by its digest.
  EXPECT_EQ(load.ids[2].digest, RecordDigest(kit));
  EXPECT_EQ(load.ids[0].digest, "");
  EXPECT_EQ(Stored(RecordKind::kAuthority, auth + 900000), authority);
  for (const std::int64_t h : {hold + 1, hold + 2}) {
    // FieldsOf sets the 001 apart, so the 004 is the first of the other fields.
    EXPECT_EQ(FieldsOf(Stored(RecordKind::kHoldings, h)).others.at(0), std::make_pair(std::string("004"), std::to_string(bib + 1)));
    EXPECT_EQ(l.Runner().Run("SELECT BIB_ID FROM BIB_MFHD WHERE MFHD_ID = ?", {h}).at(0).at(0), std::to_string(bib + 1));
  }
  // The authority's heading is indexed as an authority's, not as a book's.
  const auto holders = [&](const char* table, const char* key) {
    // Finds who owns a heading by its displayed name. Only the authority record has that name, so
    // a row in the bibliographic table would mean that it was indexed under the wrong kind.
    std::vector<std::string> ids;
    for (const catalogue_index::Row& row : l.Runner().Run(std::string("SELECT ") + key + " FROM " + table +
                                                          " WHERE DISPLAY_HEADING LIKE '%Kindova%'")) {
      ids.push_back(row.at(0).value_or(""));
    }
    return ids;
  };
  EXPECT_EQ(holders("AUTH_HEADING", "AUTH_ID"), std::vector<std::string>{std::to_string(auth + 900000)});
  EXPECT_EQ(holders("BIB_HEADING", "BIB_ID"), std::vector<std::string>{});
}

TEST_P(LoaderFiles, ARecordTheDatabaseRefusesIsListedAndLeavesNothingBehind) {
  CatalogueLoader& l = cat_->Loader();
  // Made before the number is taken below. The clash depends on this order: an indexer made after
  // the insert would see the row and number its headings past it.
  CatalogueIndexer indexer(l.Runner());
  // Another writer has taken the number the indexer would give its next
  // heading: the record that adds one is refused, with every row it wrote.
  const std::string next = *l.Runner().Run("SELECT COALESCE(MAX(HEADING_ID), 0) + 1 FROM HEADING").at(0).at(0);
  l.Execute("INSERT INTO HEADING (HEADING_ID, INDEX_TYPE, HEADING_TYPE, NORMAL_HEADING, STAFFBIBS, OPACBIBS) "
            "VALUES (?, 'S', 'a', 'TAKEN ELSEWHERE', 0, 0)",
            {std::stoll(next)});
  // Both records give the same new subject. The first fails on it, and the second needs it again,
  // which shows whether the indexer still believes that the heading was added.
  const std::string refused = ilsreader::testing::MakeRecord(
      'a', {{"001", "580001"}, {"245", "10\x1f" "aA refused title"}, {"650", " 0\x1f" "aRefused headings"}});
  const std::string kept =
      ilsreader::testing::MakeRecord('a', {{"001", "580002"}, {"650", " 0\x1f" "aRefused headings"}});
  const CatalogueLoader::FileLoad load = l.LoadFile(RecordKind::kBibliographic, File(refused + kept),
                                                    Options(IdRule::kFile001, &indexer));
  indexer.Finish();
  // One refused record does not end the load. The record after it is read and stored as usual.
  EXPECT_EQ(load.stored, 1u);
  EXPECT_EQ(load.not_stored, 1u);
  EXPECT_TRUE(Says(load, "record 1 at byte 0: not stored: the database refused it: "));
  EXPECT_EQ(Stored(RecordKind::kBibliographic, 580001), "");
  // The index rows written before the refusal have to go too, not just the record itself.
  EXPECT_TRUE(l.Runner().Run("SELECT BIB_ID FROM BIB_INDEX WHERE BIB_ID = 580001").empty());
  EXPECT_EQ(Stored(RecordKind::kBibliographic, 580002), kept);
  // The heading the refused record added to the cache went with it.
  const auto heading = l.Runner().Run(
      "SELECT H.NORMAL_HEADING, H.STAFFBIBS FROM BIB_HEADING B, HEADING H WHERE B.HEADING_ID = H.HEADING_ID AND "
      "B.BIB_ID = 580002");
  // The second record had to add the heading itself, under a free number. Its count is 1: the
  // refused record is not counted, although it named the same heading first.
  ASSERT_EQ(heading.size(), 1u);
  EXPECT_EQ(heading[0][0], "REFUSED HEADINGS");
  EXPECT_EQ(heading[0][1], "1");
}

TEST_P(LoaderFiles, RecordsTheLoadStoresListsOrRefuses) {
  // Stored with a note that loses nothing: repaired when a request writes
  // it; with one that loses something: left unchanged by requests.
  enum Outcome { kStored, kRepaired, kLeftUnchanged, kRefused };
  // Overwrites octets in place and never changes the size, so the lengths in the leader and
  // directory stay right.
  const auto with = [](std::string record, size_t at, std::string_view octets) {
    return record.replace(at, octets.size(), octets);
  };
  // Puts the 001 in front, which makes it directory entry 1. The first field passed is entry 2 and
  // the second is entry 3, the numbers found in the expected lines.
  const auto bib = [](const std::string& id, std::vector<std::pair<std::string, std::string>> fields) {
    fields.insert(fields.begin(), {"001", id});
    return ilsreader::testing::MakeRecord('a', fields);
  };
  // Exactly 40 octets, the length an 008 must have. Cutting it to 38 tests the padding, and adding
  // two octets makes the 42 of the case that loses something.
  const std::string k008 = "850101s1985    xxu           000 0 eng d";
  const std::string plain = Bib("590001");
  // In MARC-8 the accent comes before its letter. The literal is split because the "e" would
  // otherwise be taken into the hex escape. A blank at leader/09 then says MARC-8, where "a" would
  // say UTF-8.
  std::string marc8 = Bib("590007", "Caf\xe2" "e");
  marc8[9] = ' ';
  // Every entry after the first starts five octets into its field.
  std::string out_of_line = bib("590013", {{"100", "1 \x1f" "aSmith, John,"}, {"245", "10\x1f" "aTitle of it"}});
  for (const size_t entry : {2, 3}) {
    // The start of a field is at octet 7 of its entry, so entry 2 has it at 24 + 12 + 7 = 43.
    // Adding 100000 and dropping the first digit keeps the zeros in front: 00007 plus 5 becomes
    // 100012 and then 00012.
    const size_t at = 24 + 12 * (entry - 1) + 7;
    out_of_line.replace(at, 5, std::to_string(100000 + std::stoi(out_of_line.substr(at, 5)) + 5).substr(1));
  }
  // The offsets given to the helper are positions in the leader: 5 is the status, 9 the coding, 10
  // the two counts and 20 the entry map. The expected text is only a part of a line, and an empty
  // one means that there is nothing to look for.
  const struct {
    std::string name, record;
    Outcome outcome;
    std::string said;
  } cases[] = {
      {"sound", plain, kStored, ""},
      {"45 0", with(Bib("590002"), 20, "45 0"), kRepaired,
       "stored as the file holds it, repaired when written: Leader: leader/10-11 \"22\" and leader/20-23 \"45 0\" are "
       "written"},
      {"10-11 blank", with(Bib("590003"), 10, "  "), kRepaired, "leader/10-11 \"  \" and leader/20-23 \"4500\""},
      {"## indicators", bib("590008", {{"245", "10\x1f" "aT"}, {"650", "#0\x1f" "aCats"}}), kRepaired,
       "repaired when written: Field 650 (directory entry 3): indicators \"#0\" are stored as \" 0\""},
      {"an 008 of 38 octets", bib("590009", {{"008", k008.substr(0, 38)}, {"245", "10\x1f" "aT"}}), kRepaired,
       "repaired when written: Field 008 (directory entry 2): padded with blanks from 38 to 40 octets"},
      {"an 035 repeating the 001, which the loader keeps",
       bib("590010", {{"035", "  \x1f" "a590010"}, {"245", "10\x1f" "aT"}}), kStored, ""},
      {"45 0 and a subfield without a code",
       with(with(Bib("590004"), 20, "45 0"), Bib("590004").find("\x1f" "aTitle"), "\x1f "), kLeftUnchanged,
       "stored as the file holds it; requests leave it unchanged: Field 245 (directory entry 2): a subfield without "
       "a code is stored as $9"},
      {"a local tag", bib("590011", {{"245", "10\x1f" "aT"}, {"CAT", "  \x1f" "aJDOE"}}), kLeftUnchanged,
       "requests leave it unchanged: Field \"CAT\" (directory entry 3): dropped: its tag is not three digits"},
      {"an 008 cut over other octets", bib("590012", {{"008", k008 + "xy"}, {"245", "10\x1f" "aT"}}), kLeftUnchanged,
       "requests leave it unchanged: Field 008 (directory entry 2): cut from 42 to 40 octets"},
      {"a directory that does not line up", out_of_line, kRefused,
       "not stored: the directory does not line up with the field terminators"},
      {"leader/05 outside ASCII", with(Bib("590005"), 5, "\xc3"), kRefused, "holds octets outside 0x20-0x7E"},
      {"a control octet at leader/09", with(Bib("590014"), 9, "\x01"), kRefused,
       ": not stored: its leader \"" + Bib("590014").substr(0, 9) + "\\x01"},
      {"a field terminator inside a field", bib("590015", {{"245", "10\x1f" "aTi\x1etle"}}), kRefused,
       ": not stored: Field 245 holds a field terminator before its end"},
      {"not UTF-8", Bib("590006", "Caf\xe9"), kRefused, "leader/09 says UTF-8, and the octet at byte"},
      {"MARC-8", marc8, kStored, ""},
      // Real exports: a MARC-8 octet where the entry map's "0" was meant,
      // in MARC-8 and UTF-8 records; the catalogue gets "4500" there.
      {"0xED at leader/22 of a MARC-8 record", with(with(Bib("590017", "Caf\xe2" "e"), 5, "cim  "), 17, "Ia 45\xed" "0"), kRepaired,
       "stored as the file holds it but for leader/20-23, stored as \"4500\", repaired when written: Leader: "
       "leader/10-11 \"22\" and leader/20-23 \"45\\xED0\" are written as \"22\" and \"4500\""},
      {"0x92 at leader/22 of a UTF-8 record", with(Bib("590016"), 17, "4a 45\x92" "0"), kRepaired,
       "but for leader/20-23, stored as \"4500\", repaired when written: Leader: leader/10-11 \"22\" and "
       "leader/20-23 \"45\\x920\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The ids are free and usable, so the records keep their 001, and the stored copy can be
    // compared with the file octet by octet.
    const CatalogueLoader::FileLoad load = cat_->Loader().LoadFile(RecordKind::kBibliographic, File(c.record));
    // Repaired and left unchanged are marks on a stored record, not other places for it to go.
    // Such a record counts as stored as well, and only a refused one counts 0.
    EXPECT_EQ(load.stored, c.outcome == kRefused ? 0u : 1u);
    EXPECT_EQ(load.repaired, c.outcome == kRepaired ? 1u : 0u);
    EXPECT_EQ(load.left_unchanged, c.outcome == kLeftUnchanged ? 1u : 0u);
    // A line is written for every outcome but the plain one, so a sound record must leave the list
    // empty.
    EXPECT_EQ(load.lines.empty(), c.outcome == kStored) << ::testing::PrintToString(load.lines);
    if (!c.said.empty()) {
      EXPECT_TRUE(Says(load, c.said)) << ::testing::PrintToString(load.lines);
    }
    // A refused record has no id to look up, and at(0) would throw.
    if (c.outcome == kRefused) continue;
    // Looks at leader/20-23 only. The cast matters where char is signed: 0xED would be negative
    // there, and the test against 0x7E would miss it.
    const bool map_outside_ascii = std::any_of(c.record.begin() + 20, c.record.begin() + 24, [](char o) {
      return static_cast<unsigned char>(o) < 0x20 || static_cast<unsigned char>(o) > 0x7e;
    });
    // An entry map within ASCII is stored as it came, even a wrong one such as "45 0". Only one
    // with an octet outside that range is replaced before storing.
    EXPECT_EQ(Stored(RecordKind::kBibliographic, load.ids.at(0).id),
              map_outside_ascii ? with(c.record, 20, "4500") : c.record);
    EXPECT_EQ(load.stored_marc8, c.record[9] == 'a' ? 0u : 1u);
  }
}

TEST_P(LoaderFiles, AStatementThatChangesNoRowIsNoError) {
  // The layer keeps its rule (PostgreSQL's driver answers SQL_NO_DATA and
  // the layer raises it); the loader's statements do not go through it,
  // so that counting the headings of a load that gave none stores the load.
  const std::string none = "UPDATE HEADING SET STAFFBIBS = 0 WHERE HEADING_ID = -1";
  EXPECT_NO_THROW(cat_->Loader().Execute(none));
  // The same statement with a bound value, so both ways of calling Execute are covered.
  EXPECT_NO_THROW(cat_->Loader().Execute("UPDATE HEADING SET STAFFBIBS = ? WHERE HEADING_ID = -1", {0}));
  if (GetParam() == ilsreader::testing::Engine::kPostgres) {
    // The writer's own layer gets the same text and must still throw on this engine, which shows
    // that the loader's statements take another path.
    cat_->Writer()->SQLString(none);
    EXPECT_THROW(cat_->Writer()->ExecuteSQL(0), ComponentError);
  }
}

TEST_P(LoaderFiles, AnIndexedLoadFillsWhatTheSearchesRead) {
  const std::string bib = ilsreader::testing::MakeRecord(
      'a', {{"001", "550001"},
            {"020", "  \x1f" "a0-19-852663-6"},
            {"245", "14\x1f" "aThe loaded title"},
            {"650", " 0\x1f" "aLoaded things\x1fxChronicles."}});  // no heading the search tests know
  const std::string hold =
      ilsreader::testing::MakeRecord('x', {{"001", "560001"}, {"004", "550001"}, {"852", "0 \x1fhQA99\x1fiL6"}});
  // One indexer serves both files and is finished once, after the second. The holdings record
  // names the bibliographic record by the id it kept from its 001.
  CatalogueIndexer indexer(cat_->Loader().Runner());
  const LoadOptions options = Options(IdRule::kAssign, &indexer);
  EXPECT_TRUE(cat_->Loader().LoadFile(RecordKind::kBibliographic, File(bib), options).all_stored());
  EXPECT_TRUE(cat_->Loader().LoadFile(RecordKind::kHoldings, File(hold), options).all_stored());
  indexer.Finish();
  ilsreader::testing::ReaderUnderTest reader(cat_->Setup());
  // Moves the set on by one row at each call, so calling it twice reads two different rows. A
  // search without a result gives "", which fails the comparison and does not read a row that is
  // not there.
  auto first = [&](int set, int column) { return reader->GetNextRow(set) ? reader->CurrentRow(set, column) : ""; };
  int set = 0;
  // Every search below puts its own result into the same variable, so each one has to be read
  // before the next is made.
  reader->SearchBibStandardNumber("020", "a", "0-19-852663-6", set, false, false);
  EXPECT_EQ(first(set, 1), "550001");
  reader->SearchBibHeading("245", "14", "\x1f" "aThe loaded title", set, false);
  EXPECT_EQ(first(set, 1), "550001");
  // The record's subject ends in a full stop and the search leaves it out. Both have to come to
  // the same normalized heading for the row to be found.
  reader->SearchHeading("\x1f" "aLoaded things\x1fxChronicles", set, false, true, "S", "a");
  EXPECT_EQ(first(set, 6), "1");  // the one record's heading
  reader->SearchSubdiv("a", "Chronicles", set, false, true, "x");
  EXPECT_NE(first(set, 1), "");
  // The call number is searched as one text, while the record holds it in two subfields, $h and
  // $i. The index joins them with a blank.
  reader->SearchCallNumber("0", "QA99 L6", set, false, false, false, false);
  EXPECT_EQ(first(set, 1), "560001");
}

}  // namespace
}  // namespace quillmend::tools

namespace quillmend::ilsreader {
namespace {

TEST(DriverTrace, HoldsNoPasswordAndIsPrivate) {
  testing::TestCatalogue* cat = testing::TestCatalogue::Get(testing::Engine::kSqlite);
  Context context;
  QuorleDllClass6 layer(context);
  // The trace goes into the folder of the test catalogue and is read back from there at the end.
  const std::string trace = testing::TestCatalogue::Folder() + "/trace.log";
  layer.DSN(cat->Setup().reader_dsn);
  layer.uID("tracer");
  layer.PWD("Tr4ce-Secret-Pwd");
  layer.TraceFileName(trace);
  // Switched on before the connection is made, since connecting is the step at which the password
  // is handed over.
  layer.TraceOn(true);
  ASSERT_TRUE(layer.ConnectToVuzoder());
  layer.SQLString("SELECT 1");
  layer.ExecuteSQL(0);
  // Tracing ends and the connection is closed before the file is opened for reading.
  layer.TraceOn(false);
  layer.Disconnect();
  std::ifstream in(trace, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  EXPECT_EQ(text.str().find("Tr4ce-Secret-Pwd"), std::string::npos);
  struct stat st {};
  // Stops the test if the trace file does not exist, because the mode checked next would then be
  // the zero the struct started with.
  ASSERT_EQ(::stat(trace.c_str(), &st), 0);
  // The mask leaves the permission bits and drops the file type. Only the owner may read and
  // write, whatever the umask of the test run allows.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

}  // namespace
}  // namespace quillmend::ilsreader
