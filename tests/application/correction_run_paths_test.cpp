// The ways a request's run goes besides the plain one, on the SQLite
// catalogue: the heading text and search words, the records-to-correct
// file, the searches by subdivision, the refusals and the fatal ends, the
// notices, and the summaries.
#include "application/correction_run.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>

#include "apply_correction/apply_correction.h"
#include "correction/marc_corr_class_utf8.h"
#include "correction/write_back.h"
#include "common/ascii.h"
#include "common/component_error.h"
#include "marc/utf8_marc_record.h"
#include "run_test_support.h"

namespace quillmend::application {
namespace {

using batchcat::testing::BibRecord;
using ilsreader::testing::Engine;
using testing::CatalogueProgram;
using testing::CatsRequest;
using testing::FilesIn;
using testing::ReadFile;
using testing::SampleRequest;
using testing::Subject;
using testing::WriteFile;

// The old field is split into a heading text, by which the index is searched, and words that must
// occur in a heading besides. Delimiters and subfield codes go, letters are raised to upper case
// and the pieces are joined by one blank: $aUnited States$xHistory gives UNITED STATES HISTORY and
// no words.
TEST(HeadingSearch, TakesTheOldHeadingWithoutTheEnginesPattern) {
  const marc::Utf8MarcRecordClass record;
  struct Case {
    const char* old_field;
    const char* heading_text;
    std::vector<std::string> words;
  };
  // The literals are broken after "\x1F" where the next letter is a hex digit, as in "\x1F"
  // "aCats"; written in one piece, the "a" would be read as part of the escape. An "x" or "*" is
  // no hex digit and needs no break.
  const Case cases[] = {
      {"\x1F" "aUnited States\x1FxHistory", "UNITED STATES HISTORY", {}},
      // The pattern's letter goes, its starred tail is a word.
      {"\x1F" "aUnited States\x1F*Ax=*Civil War", "UNITED STATES", {"CIVIL WAR"}},
      // A pattern alone: its value is the heading.
      {"\x1F*x=Maps", "MAPS", {}},
      // Subfields after the pattern are words; a pattern without "=" is
      // passed over, and so is an empty one.
      {"\x1F" "aCats\x1F*xBehavior\x1F*\x1FxHistory", "CATS", {"HISTORY"}},
      // An equality joins the heading only as the pattern's first piece.
      {"\x1F" "aJazz musicians\x1F*x=Biography", "JAZZ MUSICIANS BIOGRAPHY", {}},
      {"\x1F" "aJazz musicians\x1F*Az0+\x1F*x=Biography", "JAZZ MUSICIANS", {"BIOGRAPHY"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.old_field);
    const HeadingSearch search = MakeHeadingSearch(record, c.old_field);
    EXPECT_EQ(search.heading_text, c.heading_text);
    EXPECT_EQ(search.words, c.words);
  }
}

// Both words must be there and in their order: WAR CIVIL fails, and so does a text that ends after
// CIVIL. An empty word list accepts any text, so a search without words filters nothing out.
TEST(HeadingSearch, WordsMustFollowOneAnother) {
  const std::vector<std::string> words = {"CIVIL", "WAR"};
  EXPECT_TRUE(WordsOccurInOrder("UNITED STATES HISTORY CIVIL WAR 1861 1865", words));
  EXPECT_FALSE(WordsOccurInOrder("UNITED STATES WAR CIVIL", words));
  EXPECT_FALSE(WordsOccurInOrder("CIVIL", words));
  EXPECT_TRUE(WordsOccurInOrder("ANY", {}));
}

// A small catalogue: 2001 and 2002 the request changes, 2003 it leaves
// (another subdivision), 2004 is of another subject system, 2005 holds
// another heading.
class RunPaths : public ::testing::Test {
 protected:
  // A skip in SetUp keeps the test body from running, so no test has to ask for the engine again.
  // The records are stored before Index is called because the runs find their candidates through
  // the index. A test that stores more records must call Index again.
  void SetUp() override {
    p_ = std::make_unique<CatalogueProgram>(Engine::kSqlite);
    if (!p_->Available()) GTEST_SKIP() << "SQLite is not available";
    records_ = {
        {2001, BibRecord("2001", {{"245", "00$aOne."}, Subject(" 0$aCats$xBehavior.")})},
        {2002, BibRecord("2002", {{"245", "00$aTwo."}, Subject(" 0$aCats$xBehavior$zFrance.")})},
        {2003, BibRecord("2003", {{"245", "00$aThree."}, Subject(" 0$aCats$xBehavior therapy.")})},
        {2004, BibRecord("2004", {{"245", "00$aFour."}, Subject(" 7$aDogs$xBehavior.$2local")})},
        {2005, BibRecord("2005", {{"245", "00$aFive."}, Subject(" 0$aDogs$zFrance.")})},
    };
    for (const auto& [id, record] : records_) p_->Store(id, record);
    p_->Index();
  }

  // The records the engine looked at, from the details file.
  std::vector<std::string> Examined() const {
    // The numbers come in the order of the file's entries, and a record with two entries is given
    // twice, which lets a test see that it was worked twice.
    std::vector<std::string> ids;
    for (const std::string& line : p_->ReportLines("Details.txt")) {
      // The number starts after the eight octets of "Vuzoder " and runs to the next blank: in
      // "Vuzoder 2001 ..." that blank is at 12, so four octets are taken.
      if (line.starts_with("Vuzoder ")) ids.push_back(line.substr(8, line.find(' ', 8) - 8));
    }
    return ids;
  }
  std::vector<std::string> NotWorked() const { return p_->NotWorkedLines(); }
  // A test that runs the program more than once calls this between runs, or the lines it reads
  // could be those of the run before.
  void ClearReports() {
    for (const std::string& name : FilesIn(p_->reports)) ::unlink((p_->reports + name).c_str());
  }
  // Compares what the catalogue holds now with the record as it was built. The map's at() throws
  // for a number it does not hold, so a test that stores a record of its own must add it to
  // records_ before asking here.
  bool Changed(std::int64_t id) { return p_->ReadRecord(id) != records_.at(id); }
  std::unique_ptr<CatalogueProgram> p_;
  std::map<std::int64_t, std::string> records_;
};

TEST_F(RunPaths, AListFileOfNumbersAloneIsWorkedWhenItsHandlingIsN) {
  p_->WriteSettings(true);
  // Numbers at the starts of lines, whatever the line ends; a line that
  // begins with a blank or a letter and a number listed again are passed
  // over; one past the largest record number is none the catalogue holds.
  WriteFile(p_->queue + "list.txt", "2003\r\n  2002\r\n2001a\n12345678901\rabc\r\n2003\r\n");
  CorrectionRequest r = CatsRequest();
  r.RecordsToCorrectFile = p_->queue + "list.txt";
  // With N the numbers of the file are the whole work list; with Y the index search adds its finds
  // to them. 2002 is listed only on a line that gives no number, so here it must stay as it is.
  r.RecordsToCorrectHandling = "N";
  p_->Queue(r);
  ASSERT_EQ(p_->Run(), 0) << ::testing::PrintToString(p_->ui.reports);
  EXPECT_EQ(Examined(), (std::vector<std::string>{"2003", "2001"}));
  EXPECT_TRUE(Changed(2001));
  EXPECT_FALSE(Changed(2002)) << "no index search for handling N";
  // Without an archive folder the file stays; it is never deleted.
  EXPECT_TRUE(testing::Exists(p_->queue + "list.txt"));
  const std::string request = p_->queue + "request.cor\t";
  EXPECT_EQ(NotWorked(), (std::vector<std::string>{
                             request + "line 2\t\"  2002\" does not begin with a record number",
                             request + "line 5\t\"abc\" does not begin with a record number",
                             request + "12345678901\tthe catalogue holds no record 12345678901",
                         }));
  EXPECT_NE(p_->Report("Summary.txt").find("       2 records passed over\r\n"), std::string::npos);
  EXPECT_NE(p_->Report("Summary.txt").find("       1 records not found in the catalogue\r\n"), std::string::npos);
}

// A records-to-correct file in each shape real ones come in: the numbers
// it gives, in order, and a NotWorked line for each record or line that
// gives none and each number the catalogue holds no record of.
TEST_F(RunPaths, ARecordsToCorrectFileGivesTheNumbersItHoldsInEachShape) {
  p_->WriteSettings(false);
  // Sets leader/05, the record status. One octet takes the place of another, so the lengths in
  // leader and directory stay right, and the record comes by value, so the caller's copy is not
  // touched.
  const auto with_status = [](std::string record, char status) {
    record[5] = status;
    return record;
  };
  const std::string r2001 = p_->ReadRecord(2001);
  const std::string r2002 = p_->ReadRecord(2002);
  const std::string r2003 = p_->ReadRecord(2003);
  // One shape of file with what the run must make of it. The entries of not_worked leave out the
  // request's path, which is the same for each row and is put before them in the loop.
  struct Row {
    const char* what;
    std::string file;
    std::vector<std::string> examined;    // the records the catalogue holds
    std::vector<std::string> not_worked;  // where, a tab, why
  };
  // Leading zeros do not make another number: "0002002" is 2002, and "02001" is a repeat of
  // "2001a" and so has no line at all. "0" and 3000000000 are well-formed numbers and are looked
  // up, so their reason is that the catalogue holds no such record, not that the line is wrong. In
  // a MARC file the 001 is read the same way, but one that begins with letters, such as "ocm123",
  // gives no number.
  std::vector<Row> rows = {
      {"a list with every line end, the last line without one", "2001\r2002\n\n2003\r\nabc\r\n 2005\r\n2004",
       {"2001", "2002", "2003", "2004"},
       {"line 5\t\"abc\" does not begin with a record number",
        "line 6\t\" 2005\" does not begin with a record number"}},
      {"one number, too short a file for a record", "2002", {"2002"}, {}},
      {"numbers as lists write them: letters after, leading zeros, past the largest record number",
       "2001a\r\n0002002\r\n00000000002003\r\n3000000000\r\n02001\r\n0\r\n",
       {"2001", "2002", "2003"},
       {"3000000000\tthe catalogue holds no record 3000000000", "0\tthe catalogue holds no record 0"}},
      {"a MARC file of records of every status, their 001s as exports write them",
       with_status(r2001, 'p') + with_status(BibRecord("0002002", {{"245", "00$aTwo."}}), 'c') +
           BibRecord("9933522211902921", {{"245", "00$aBig."}}) + BibRecord("", {{"245", "00$aNone."}}) +
           with_status(BibRecord("ocm123", {{"245", "00$aOCLC."}}), 'd'),
       {"2001", "2002"},
       {"record 4\tit has no 001", "record 5\tits 001 \"ocm123\" is no record number",
        "9933522211902921\tthe catalogue holds no record 9933522211902921"}},
      {"a MARC file with a line end after each record", r2003 + "\r\n" + r2001 + "\r\n", {"2003", "2001"}, {}},
      {"a MARC file whose first record holds a line end in a field",
       BibRecord("2002", {{"245", "00$aTwo."}, {"500", "  $aOne line,\r\nanother."}}) + r2001, {"2002", "2001"}, {}},
      {"a MARC file cut in its first record", r2003.substr(0, r2003.size() - 10),
       {},
       {"-\tThe file of records to correct: Byte 0: record of stated length " + std::to_string(r2003.size()) +
        " cut short by the end of the file after " + std::to_string(r2003.size() - 10) + " bytes; skipped"}},
      {"an empty file", "", {}, {}},
      {"blank lines", "\r\n  \r\n", {}, {"line 2\t\"  \" does not begin with a record number"}},
  };
  // A first record that is no MARC record by its leader or its end makes
  // the file a list of one line: the record's length is its number.
  char short_length[6];
  // States a length one octet short, so that the place where the record should end does not hold
  // the record terminator. The buffer takes the five digits of a leader's length and the closing
  // null.
  std::snprintf(short_length, sizeof short_length, "%05zu", r2002.size() - 1);
  // Each edit works on a copy of the record and puts as many octets as it takes, so the one thing
  // wrong is the position named. The last case has a leader in order but not a single subfield.
  for (const auto& [what, first] : std::vector<std::pair<const char*, std::string>>{
           {"a status no record has", with_status(r2002, 'z')},
           {"leader/08 neither blank nor a", std::string(r2002).replace(8, 1, "x")},
           {"leader/09 neither blank nor a", std::string(r2002).replace(9, 1, "x")},
           {"leader/10-11 not 22", std::string(r2002).replace(10, 2, "  ")},
           {"leader/20-21 not 45", std::string(r2002).replace(20, 2, "  ")},
           {"a length of 1", std::string(r2002).replace(0, 5, "00001")},
           {"a length that ends before the record does", std::string(r2002).replace(0, 5, short_length)},
           {"no subfield", BibRecord("2002", {})}}) {
    // Read as a list, the file is one line that starts with the record's own leader. A leader that
    // begins "00186" gives 186, as std::stoi drops the zeros here, and the run then finds no
    // record of that number. The good record 2001 behind it is part of the same line and is not
    // examined.
    const std::string number = std::to_string(std::stoi(first.substr(0, 5)));
    rows.push_back({what, first + r2001, {}, {number + "\tthe catalogue holds no record " + number}});
  }
  const std::string request = p_->queue + "request.cor\t";
  // The rows share one catalogue, which stays as it was because the run is in test mode. Reports,
  // list file and request are made afresh for each row.
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    ClearReports();
    WriteFile(p_->queue + "numbers", row.file);
    CorrectionRequest r = CatsRequest();
    r.RecordsToCorrectFile = "numbers";
    r.RecordsToCorrectHandling = "N";
    // Test mode leaves the last row's request where it was.
    ::unlink((p_->queue + "request.cor").c_str());
    p_->Queue(r);
    // A failure here returns from the whole test, so the rows after it are not tried; the row's
    // name in the trace says how far it came.
    ASSERT_EQ(p_->Run(), 0) << ::testing::PrintToString(p_->ui.boxes);
    EXPECT_EQ(Examined(), row.examined);
    std::vector<std::string> expected;
    for (const std::string& line : row.not_worked) expected.push_back(request + line);
    EXPECT_EQ(NotWorked(), expected);
  }
}

// Test mode reads the file where it lies and leaves it there, so that
// production finds it; production moves it to the archive folder.
TEST_F(RunPaths, OnlyProductionMovesTheRecordsToCorrectFileToTheArchive) {
  const std::string archive = p_->scratch.Folder("archive");
  WriteFile(p_->queue + "list.txt", "2001\r\n");
  CorrectionRequest r = CatsRequest();
  r.RecordsToCorrectFile = "list.txt";
  r.RecordsToCorrectHandling = "N";
  // Test mode leaves the request in its queue too.
  p_->Queue(r);
  // Test mode must come first. It leaves request and list where they are for the second round,
  // while production moves the list away and there would be nothing left for a round after it.
  for (const bool production : {false, true}) {
    SCOPED_TRACE(production ? "production" : "test mode");
    ClearReports();
    p_->WriteSettings(production, "");
    // Set after WriteSettings in each round, because the settings are written anew for each mode.
    testing::SetKey(p_->scratch.SettingsFile(), "LogFiles", "FolderForArchives", archive);
    ASSERT_EQ(p_->Run(), 0) << ::testing::PrintToString(p_->ui.boxes);
    EXPECT_EQ(Examined(), std::vector<std::string>{"2001"});
    EXPECT_EQ(Changed(2001), production);
    EXPECT_EQ(testing::Exists(p_->queue + "list.txt"), !production);
    EXPECT_EQ(testing::Exists(archive + "list.txt"), production);
  }
}

TEST_F(RunPaths, InTestModeAFileBesideTheRequestIsReadFromItsQueue) {
  p_->WriteSettings(false);
  WriteFile(p_->queue + "list.txt", "2001\r\n");
  CorrectionRequest r = CatsRequest();
  // A name without a folder is looked for beside the request's own queue file. The list must be
  // found there even though test mode works on a copy of the request.
  r.RecordsToCorrectFile = "list.txt";
  r.RecordsToCorrectHandling = "N";
  p_->Queue(r);
  ASSERT_EQ(p_->Run(), 0);
  // A list that could not be found would be reported here, so an empty list of reports shows that
  // the bare name was enough.
  EXPECT_TRUE(p_->ui.reports.empty()) << ::testing::PrintToString(p_->ui.reports);
  EXPECT_EQ(Examined(), std::vector<std::string>{"2001"});
}

TEST_F(RunPaths, InTestModeEachCopyReadsTheFileBesideItsOwnQueueFile) {
  p_->WriteSettings(false);
  const std::string second = p_->scratch.Folder("q/more/approved");
  testing::SetKey(p_->scratch.SettingsFile(), "General", "CorrectionPath2", "#" + second);
  CorrectionRequest r = CatsRequest();
  r.RecordsToCorrectFile = "list.txt";
  r.RecordsToCorrectHandling = "N";
  p_->Queue(r);
  // Both queues hold a request.cor and a list.txt of the same names, and only the numbers differ.
  // If both requests read from one folder, one number would be missing from the result.
  WriteFile(p_->queue + "list.txt", "2001\r\n");
  testing::WriteRequest(second + "request.cor", r);
  WriteFile(second + "list.txt", "2002\r\n");
  ASSERT_EQ(p_->Run(), 0);
  // Sorted because the test is about which file each request reads, not about which queue is
  // worked first.
  std::vector<std::string> examined = Examined();
  std::sort(examined.begin(), examined.end());
  EXPECT_EQ(examined, (std::vector<std::string>{"2001", "2002"}));
}

TEST_F(RunPaths, AMarcFileGivesTheNumbersOfIts001AndTheSearchAddsTheRest) {
  const std::string archive = p_->scratch.Folder("archive");
  p_->WriteSettings(true, "");
  testing::SetKey(p_->scratch.SettingsFile(), "LogFiles", "FolderForArchives", archive);
  // Among the records: one whose length is no number, and one cut short at
  // the end.
  const std::string cut = p_->ReadRecord(2001);
  // The length of this record is 186, so its leader begins "00186"; with the third digit replaced
  // it reads "00x86" and cannot be followed to the next record. The reader has to find its place
  // again by itself.
  std::string damaged = p_->ReadRecord(2002);
  damaged[2] = 'x';
  // Six pieces: 2003, a record without a 001, the damaged 2002, 2003 again, one whose 001 is
  // "x12", and 2001 without its last ten octets. Only 2003 can be taken from the file, and its
  // second copy is a repeat.
  std::string file = p_->ReadRecord(2003) + BibRecord("", {{"245", "00$aNo number."}}) + damaged +
                     p_->ReadRecord(2003) + BibRecord("x12", {{"245", "00$aNot a number."}}) +
                     cut.substr(0, cut.size() - 10);
  WriteFile(p_->queue + "records.mrc", file);
  CorrectionRequest r = CatsRequest();
  r.RecordsToCorrectFile = "records.mrc";  // beside the request
  // With Y the index search runs as well. 2001 and 2002 give no number in this file, so the search
  // is what brings them in, and that they are changed proves it ran.
  r.RecordsToCorrectHandling = "Y";
  p_->Queue(r);
  ASSERT_EQ(p_->Run(), 0);
  const std::vector<std::string> examined = Examined();
  ASSERT_FALSE(examined.empty());
  EXPECT_EQ(examined[0], "2003") << "the file's numbers come first";
  // 2003 is in the file twice and its heading is found by the search too, yet it is worked once.
  EXPECT_EQ(std::count(examined.begin(), examined.end(), "2003"), 1);
  EXPECT_TRUE(Changed(2001));
  EXPECT_TRUE(Changed(2002));
  // Every record that gives no number is said, in the reader's words
  // where they are its.
  const std::string request = p_->queue + "request.cor\t";
  const std::vector<std::string> not_worked = NotWorked();
  // The record without a 001 and the one with "x12" give one line each, and so does the cut one;
  // the damaged one gives two. The second 2003 is record 4 and has none, which is why "x12" is
  // record 5.
  ASSERT_EQ(not_worked.size(), 5u) << ::testing::PrintToString(not_worked);
  EXPECT_EQ(not_worked[0], request + "record 2\tit has no 001");
  // The damaged length: the reader passes over what it cannot read, and
  // what it finds next is no record either.
  EXPECT_TRUE(not_worked[1].starts_with(request + "-\tThe file of records to correct: Byte 323: text \"00x86\" is "
                                                  "not a record length; passed over"))
      << not_worked[1];
  EXPECT_TRUE(not_worked[2].starts_with(request + "record 3\tit is no MARC record: ")) << not_worked[2];
  // The byte positions in these messages can be added up from the record lengths. The first two
  // records take 188 and 135 octets, so the damaged one starts at 323; with 186, 188 and 154 more,
  // the cut one starts at 851. It states 178 octets and has 168, ten having been taken off.
  EXPECT_EQ(not_worked[3], request + "record 5\tits 001 \"x12\" is no record number");
  EXPECT_EQ(not_worked[4], request + "-\tThe file of records to correct: Byte 851: record of stated length 178 cut "
                                     "short by the end of the file after 168 bytes; skipped");
  // After the request's end the file moves to the archive folder.
  EXPECT_FALSE(testing::Exists(p_->queue + "records.mrc"));
  EXPECT_EQ(ReadFile(archive + "records.mrc"), file);
}

TEST_F(RunPaths, AnErrorOfOneRecordIsThatRecordsAndTheOthersAreWorked) {
  // A record whose change makes it longer than a record can be: 99,998
  // octets, and the new heading two more.
  const std::string note(9000, 'n');
  std::vector<std::pair<std::string, std::string>> fields = {{"245", "00$aLong."}, Subject(" 0$aCats$xBehavior.")};
  // A directory entry has four digits for a field's length, so a single long note could not fill
  // the record. Eleven notes share the bulk, and the last is then stretched to bring the whole to
  // the exact size.
  for (int i = 0; i < 11; ++i) fields.push_back({"500", "  $a" + note});
  std::string record = BibRecord("2107", fields);
  // One "n" more is one octet more in the record, so adding the difference gives 99,998 octets
  // once it is built again. The leader's five digits can state at most 99,999; "Psychology" is two
  // letters longer than "Behavior", which makes 100,000.
  fields.back().second += std::string(99998 - record.size(), 'n');
  record = BibRecord("2107", fields);
  ASSERT_EQ(record.size(), 99998u);
  p_->Store(2107, record);
  p_->Index();
  // Changed looks the record up in records_, and would throw without this entry.
  records_[2107] = record;
  p_->WriteSettings(true);
  p_->Queue(CatsRequest());
  ASSERT_EQ(p_->Run(), 0);
  EXPECT_TRUE(Changed(2001));
  EXPECT_TRUE(Changed(2002));
  EXPECT_FALSE(Changed(2107));
  const std::vector<std::string> not_worked = NotWorked();
  ASSERT_EQ(not_worked.size(), 1u) << ::testing::PrintToString(not_worked);
  // The error is reported with the record's number and the run still ends with 0, the other
  // records having been worked as usual.
  EXPECT_TRUE(not_worked[0].starts_with(p_->queue + "request.cor\t2107\tThe correction stopped on an error: "))
      << not_worked[0];
  EXPECT_NE(p_->Report("Summary.txt").find("       1 records passed over\r\n"), std::string::npos);
}

TEST_F(RunPaths, APassOfMoreThan30000NumbersIsFollowedByASearchThatListsNoHeadingAgain) {
  // A heading linked to 30,001 numbers the catalogue holds no record of,
  // beside those of 2001 to 2003.
  const std::string p = p_->Catalogue().Setup().prefix;
  tools::CatalogueLoader& l = p_->Catalogue().Loader();
  // The normal form begins with CATS BEHAVIOR, so the search for the request's old heading takes
  // this heading along with those of 2001 to 2003.
  l.Execute("INSERT INTO " + p +
            "HEADING (HEADING_ID, INDEX_TYPE, HEADING_TYPE, NORMAL_HEADING, OPACBIBS, STAFFBIBS, STAFFREFS)"
            " VALUES (900001, 'S', 'a', 'CATS BEHAVIOR IN ART', 1, 1, 0)");
  // The recursion counts from 100000 to 130000 with both ends included, which makes 30,001 rows,
  // one more than the number at which a pass is followed by another search.
  l.Execute("WITH RECURSIVE n(i) AS (SELECT 100000 UNION ALL SELECT i + 1 FROM n WHERE i < 130000) INSERT INTO " +
            p + "BIB_HEADING (BIB_ID, HEADING_ID) SELECT i, 900001 FROM n");
  p_->WriteSettings(true);
  p_->Queue(CatsRequest());
  ASSERT_EQ(p_->Run(), 0) << ::testing::PrintToString(p_->ui.boxes);
  EXPECT_TRUE(Changed(2001));
  EXPECT_TRUE(Changed(2002));
  // The second search finds the same headings and lists none of them.
  EXPECT_EQ(std::count(p_->ui.statuses.begin(), p_->ui.statuses.end(), "SEARCHING"), 2);
  const std::vector<std::string> summary = p_->ReportLines("Summary.txt");
  EXPECT_NE(std::find(summary.begin(), summary.end(), "       3 records inspected"), summary.end())
      << ::testing::PrintToString(summary);
  EXPECT_NE(std::find(summary.begin(), summary.end(), "   30001 records not found in the catalogue"), summary.end())
      << ::testing::PrintToString(summary);

  // A pass over as many numbers that changes nothing is not repeated.
  p_->ui.statuses.clear();
  // The linked numbers are still in the index, so this run again has a pass of more than 30,000.
  // 2001 and 2002 now have the new heading and nothing is left to change, so there is one search
  // and not two.
  ClearReports();
  p_->Queue(CatsRequest());
  ASSERT_EQ(p_->Run(), 0);
  EXPECT_EQ(std::count(p_->ui.statuses.begin(), p_->ui.statuses.end(), "SEARCHING"), 1);
}

// Every candidate is accounted for: inspected when the catalogue gives a
// record for it, else a NotWorked line, whether its number came from the
// index (one the program cannot take, as a catalogue loaded before may
// list) or from the records-to-correct file.
TEST_F(RunPaths, ACandidateTheCatalogueHoldsNoRecordOfIsSaidAndNotInspected) {
  const std::string p = p_->Catalogue().Setup().prefix;
  tools::CatalogueLoader& l = p_->Catalogue().Loader();
  l.Execute("INSERT INTO " + p +
            "HEADING (HEADING_ID, INDEX_TYPE, HEADING_TYPE, NORMAL_HEADING, OPACBIBS, STAFFBIBS, STAFFREFS)"
            " VALUES (900002, 'S', 'a', 'CATS BEHAVIOR IN SONG', 2, 2, 0)");
  // The first number is far beyond 32 bits, the second an ordinary one that no record has. Both
  // reach the run through the index, while 2998 comes from the list file.
  for (const char* bib : {"9933522211902921", "2999"})
    l.Execute("INSERT INTO " + p + "BIB_HEADING (BIB_ID, HEADING_ID) VALUES (" + bib + ", 900002)");
  p_->WriteSettings(false);
  WriteFile(p_->queue + "list.txt", "2998\r\n");
  CorrectionRequest r = CatsRequest();
  r.RecordsToCorrectFile = p_->queue + "list.txt";
  r.RecordsToCorrectHandling = "Y";
  p_->Queue(r);
  ASSERT_EQ(p_->Run(), 0) << ::testing::PrintToString(p_->ui.boxes);
  std::vector<std::string> not_worked = NotWorked();
  // The order in which index and file give their candidates is not what is tested, so the lines
  // are sorted. As text, "2998" comes before "2999" and both before the long number.
  std::sort(not_worked.begin(), not_worked.end());
  const std::string request = p_->queue + "request.cor\t";
  EXPECT_EQ(not_worked, (std::vector<std::string>{
                            request + "2998\tthe catalogue holds no record 2998",
                            request + "2999\tthe catalogue holds no record 2999",
                            request + "9933522211902921\tthe catalogue holds no record 9933522211902921",
                        }));
  const std::vector<std::string> summary = p_->ReportLines("Summary.txt");
  // The three inspected are 2001, 2002 and 2003, the records whose headings begin with the one
  // searched for. The other three candidates are counted as not found and are not part of the
  // inspected.
  for (const char* said : {"       3 records inspected", "       3 records not found in the catalogue"})
    EXPECT_NE(std::find(summary.begin(), summary.end(), said), summary.end()) << said << "\n"
                                                                              << ::testing::PrintToString(summary);
  // Inspected and not found, the candidates gathered.
  EXPECT_NE(std::find(p_->ui.statuses.begin(), p_->ui.statuses.end(), "WORKING 6/6"), p_->ui.statuses.end())
      << ::testing::PrintToString(p_->ui.statuses);
}

// The record belongs to library 15 and the request names 1 and 5. Library numbers must be compared
// whole: "15" is made of the two digits in the list but is not one of its entries. The other
// records are stored without naming a library and are let through by this list.
TEST_F(RunPaths, ARecordOfALibraryTheRequestDoesNotNameIsPassedOver) {
  p_->Store(2106, BibRecord("2106", {{"245", "00$aSix."}, Subject(" 0$aCats$xBehavior.")}), "15");
  p_->Index();
  p_->WriteSettings(false);
  CorrectionRequest r = CatsRequest();
  r.OwningLibraryLimited = true;
  r.OwningLibraryLimitation = " 1 5 ";
  p_->Queue(r);
  ASSERT_EQ(p_->Run(), 0);
  std::vector<std::string> examined = Examined();
  std::sort(examined.begin(), examined.end());
  EXPECT_EQ(examined, (std::vector<std::string>{"2001", "2002", "2003"}));
  // Looked at all the same.
  const std::vector<std::string> summary = p_->ReportLines("Summary.txt");
  // The count includes 2106, since its record has to be read before its library can be told. It
  // has no entry in the details file because the engine was not given it.
  EXPECT_NE(std::find(summary.begin(), summary.end(), "       4 records inspected"), summary.end())
      << ::testing::PrintToString(summary);
}

TEST_F(RunPaths, AFileOutsideTheQueuesOrNotThereSetsTheRequestAside) {
  p_->WriteSettings(true);
  const std::string outside = p_->scratch.Folder("elsewhere") + "list.txt";
  WriteFile(outside, "2001\r\n");
  // The link lies in the queue folder and its target does not. The test of where a file lies must
  // follow the link; by the link's own path it would pass.
  ASSERT_EQ(::symlink(outside.c_str(), (p_->queue + "link.txt").c_str()), 0);
  struct Case {
    const char* what;
    std::string file;
    const char* why;
  };
  const std::vector<Case> cases = {
      {"outside", outside, "lies outside the queue folders"},
      {"a link out of the queue", p_->queue + "link.txt", "lies outside the queue folders"},
      {"missing", p_->queue + "missing.txt", "cannot be read"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The rounds share one program object, so the box of the round before must go, or the count of
    // one below would fail.
    p_->ui.boxes.clear();
    CorrectionRequest r = CatsRequest();
    r.RecordsToCorrectFile = c.file;
    // Asked for on purpose: with notification off, an empty list of notices would prove nothing.
    r.EmailNotification = true;
    p_->Queue(r);
    ASSERT_EQ(p_->Run(), 0);
    ASSERT_EQ(p_->ui.boxes.size(), 1u);
    EXPECT_NE(p_->ui.boxes[0].find(c.why), std::string::npos) << p_->ui.boxes[0];
    EXPECT_TRUE(p_->ui.boxes[0].ends_with("\nThe request is set aside as " + p_->queue + "request.cor.refused."))
        << p_->ui.boxes[0];
    // The run itself ends with 0, as a request set aside is no failure of the program, but its
    // requester gets no word that the work is complete.
    EXPECT_TRUE(p_->notices.sent.empty()) << "no notice of work that has not ended";
    // Kept as received, where no scan takes it.
    EXPECT_EQ(FilesIn(p_->queue), (std::vector<std::string>{"link.txt", "request.cor.refused"}));
    // The file outside lists 2001, a record this request would change. That it stays as it was
    // shows that neither the file nor the index search was used.
    for (std::int64_t id = 2001; id <= 2005; ++id) EXPECT_FALSE(Changed(id)) << id;
    ::unlink((p_->queue + "request.cor.refused").c_str());
  }
}

TEST_F(RunPaths, ASubdivisionRequestFindsItsRecordsThroughTheSubdivisionTables) {
  p_->WriteSettings(false);
  CorrectionRequest r = CatsRequest();
  r.ActionType = 1;
  // Tag 180 makes this a change of a subdivision by itself, without a main heading, so the old
  // field holds a $x alone.
  r.OldTag = r.NewTag = "180";
  r.OldField = "\x1FxBehavior";
  r.NewField = "\x1FxPsychology";
  p_->Queue(r);
  ASSERT_EQ(p_->Run(), 0);
  // 2004 is of the subject system "z", not "a".
  EXPECT_EQ(Examined(), (std::vector<std::string>{"2001", "2002"}));

  // With "*" the subject system no longer counts, so 2004, whose heading is marked as $2 local,
  // joins the other two.
  r.OldAuthoritySubjectSystemCode = "*";
  ClearReports();
  ::unlink((p_->queue + "request.cor").c_str());  // test mode left it
  p_->Queue(r);
  ASSERT_EQ(p_->Run(), 0);
  std::vector<std::string> any = Examined();
  std::sort(any.begin(), any.end());
  EXPECT_EQ(any, (std::vector<std::string>{"2001", "2002", "2004"}));
}

TEST_F(RunPaths, AGeographicSubdivisionIsSearchedToo) {
  p_->WriteSettings(false);
  CorrectionRequest r = CatsRequest();
  // Geographic subdivisions belong to a geographic heading.
  r.OldTag = r.NewTag = "151";
  // The subdivision is searched besides the heading, not in place of it. 2003 has no $z and is
  // found by its heading, 2005 has the heading Dogs and is found by France, and 2002 fits both
  // ways and must appear once.
  r.OldGeographicSubdivision = "\x1FzFrance";
  r.NewGeographicSubdivision = "\x1FzGaul";
  p_->Queue(r);
  ASSERT_EQ(p_->Run(), 0);
  std::vector<std::string> examined = Examined();
  std::sort(examined.begin(), examined.end());
  // The heading's records, and 2005 through its $z; 2002 once.
  EXPECT_EQ(examined, (std::vector<std::string>{"2001", "2002", "2003", "2005"}));
}

TEST_F(RunPaths, TheOperatorsPermissionIsLookedUpOnceForTheSameOperator) {
  p_->WriteSettings(true);
  p_->Queue(CatsRequest(), "first.cor");
  p_->Queue(CatsRequest(), "second.cor");
  ASSERT_EQ(p_->Run(), 0) << ::testing::PrintToString(p_->ui.boxes);
  const std::vector<std::string>& s = p_->ui.statuses;
  // Both requests name the same operator, so the second can use the answer of the first. Two
  // searches show that it was not simply skipped, which would also give one look-up.
  EXPECT_EQ(std::count(s.begin(), s.end(), "SEARCHING"), 2) << "both requests were worked";
  EXPECT_EQ(std::count(s.begin(), s.end(), "PERMISSIONS"), 1);
  EXPECT_EQ(std::count(s.begin(), s.end(), "CONNECTING"), 1);
}

TEST_F(RunPaths, TheDebugLogFollowsTheRequestRecordByRecord) {
  p_->WriteSettings(true);
  testing::SetKey(p_->scratch.SettingsFile(), "General", "Debug", "TRUE");
  p_->Queue(CatsRequest());
  ASSERT_EQ(p_->Run(), 0) << ::testing::PrintToString(p_->ui.boxes);
  std::string log;
  // The log's name has a part between "Debug." and ".txt" that the test does not know, so the
  // folder is searched for it. If no such file is there, the text stays empty and the checks below
  // fail.
  for (const std::string& name : FilesIn(p_->reports)) {
    if (name.starts_with("Debug.") && name.ends_with(".txt")) log = ReadFile(p_->reports + name);
  }
  // Each text is looked for anywhere in the log, not in this order. Both return codes must occur,
  // since the run examines records it changes as well as 2003, which it leaves.
  for (const char* line : {"Connection OK", "Checking permissions", "Entry into PerformCorrectionSearchAndReplace",
                           "About to do a normal correction", "Records to correct:", "Ready to examine bib 2001",
                           "Return code from correction: 0", "Return from writing records: 0",
                           "Return code from correction: 1"}) {
    EXPECT_NE(log.find(line), std::string::npos) << line;
  }
  // The candidates one a line, and each record's display.
  EXPECT_NE(log.find("\r\n2001\r\n"), std::string::npos);
  EXPECT_NE(log.find("One."), std::string::npos);
}

TEST_F(RunPaths, AnOperatorWithoutTheRightToUpdateEndsTheProgram) {
  // Takes the right away in the catalogue and not in the settings, so the refusal has to come from
  // the look-up the program makes before its work.
  p_->Catalogue().Loader().Execute("UPDATE " + p_->Catalogue().Setup().prefix +
                                   "CAT_PROFILE SET BIB_UPDATE = 'N' WHERE CAT_PROFILE_ID = 1");
  p_->WriteSettings(true);
  p_->Queue(CatsRequest());
  EXPECT_EQ(p_->Run(), 1);
  ASSERT_EQ(p_->ui.boxes.size(), 1u);
  EXPECT_EQ(p_->ui.boxes[0],
            "The operator identified to this program does not have permission to modify bib records.\n"
            "At least one correction definition was discarded.");
  // The request stays in the queue under its own name, unlike an invalid one, which is set aside:
  // nothing is wrong with the request, so a later run can take it.
  EXPECT_EQ(FilesIn(p_->queue), std::vector<std::string>{"request.cor"});
  EXPECT_FALSE(Changed(2001));
}

TEST_F(RunPaths, APermissionLookUpThatFailsWritesTheErrorStatus) {
  for (const bool night_shift : {false, true}) {
    SCOPED_TRACE(night_shift);
    p_->ui.boxes.clear();
    p_->ui.statuses.clear();
    p_->WriteSettings(true);
    // These keys are set over the fresh settings of the round. The unknown data source makes the
    // look-up of the permission fail.
    testing::SetKey(p_->scratch.SettingsFile(), "General", "NightShiftMode", night_shift ? "TRUE" : "FALSE");
    testing::SetKey(p_->scratch.SettingsFile(), "ODBC", "DSN", ilsreader::testing::TestCatalogue::MissingDsn());
    // Night-shift work runs from 22:00.
    p_->clock.SetNow({2024, 5, 6, 23, 0, 0});
    for (const std::string& name : FilesIn(p_->reports)) ::unlink((p_->reports + name).c_str());
    p_->Queue(CatsRequest());
    EXPECT_EQ(p_->Run(), 1);
    const std::vector<std::string> lines = p_->ReportLines("ErrorStatus.txt");
    // Both modes write the same eight lines, the error message being the last of them. The night
    // shift tries again and fails again, which adds two lines; the follow-on message is the second
    // of these and so has index 9.
    ASSERT_EQ(lines.size(), night_shift ? 10u : 8u) << ::testing::PrintToString(lines);
    EXPECT_EQ(lines[3], "* Cancelled operations because of error while retrieving operator permissions");
    EXPECT_TRUE(lines[7].starts_with("ERROR MESSAGE: 2024-05-06 ")) << lines[7];
    if (night_shift) {
      EXPECT_TRUE(lines[9].starts_with("FOLLOW-ON FROM EARLIER MESSAGE: 2024-05-06 ")) << lines[9];
      EXPECT_NE(std::find(p_->ui.statuses.begin(), p_->ui.statuses.end(), "PERMISSIONS re-looping"),
                p_->ui.statuses.end());
    }
    // (The first box says that the cataloguing locations could not be read.)
    ASSERT_FALSE(p_->ui.boxes.empty());
    // The last box is the one that counts, because the night-shift round and the reading of
    // locations can put others before it.
    EXPECT_TRUE(p_->ui.boxes.back().starts_with("Encountered severe error; see ErrorStatus file. Program will quit.\n\n"))
        << p_->ui.boxes.back();
    EXPECT_EQ(FilesIn(p_->queue), std::vector<std::string>{"request.cor"});
    EXPECT_EQ(p_->Report("Summary.txt"), "") << "no summary on this path";
    ::unlink((p_->queue + "request.cor").c_str());
  }
}

TEST_F(RunPaths, ARefusedConnectionToBatchCatEndsTheProgram) {
  p_->WriteSettings(true);
  ::unlink((p_->ils + "Vuzoder.INI").c_str());
  p_->Queue(CatsRequest());
  EXPECT_EQ(p_->Run(), 1);
  // The program ends with 1 after a single box, and the request stays in the queue for a run that
  // can connect.
  EXPECT_EQ(p_->ui.boxes, std::vector<std::string>{"Error while attempting to connect to Vuzoder:\n\nCannot connect to Vuzoder"});
  EXPECT_EQ(FilesIn(p_->queue), std::vector<std::string>{"request.cor"});
}

TEST_F(RunPaths, AnInvalidRequestIsSetAsideAsADataProblem) {
  p_->WriteSettings(false);
  CorrectionRequest r = CatsRequest();
  r.NewTag = "6500";
  p_->Queue(r);
  EXPECT_EQ(p_->Run(), 0);
  ASSERT_EQ(p_->ui.boxes.size(), 1u);
  // Test mode works on a copy of the request in the temporary folder, so the message names the
  // copy and not the file in the queue.
  const std::string path = p_->scratch.TempFolder() + "request.cor";
  EXPECT_EQ(p_->ui.boxes[0], "Data error for input file:\n" + path + "\nMessage: [New] Tag \"6500\" is no heading tag: three "
                             "digits, the first 1, 4, 6, 7 or 8, the last two 00, 10, 11, 30, 40, 50, 51, 55, 80, 81, 82 "
                             "or 85\nThe request is set aside as " + path + ".refused.");
  // An invalid request is not counted as accepted. It has its own count in the summary, and the
  // run goes on and ends with 0.
  EXPECT_EQ(p_->app->Counters().RequestsAccepted, 0);
  EXPECT_NE(p_->Report("Summary.txt").find("       1 requests set aside\r\n"), std::string::npos);
}

TEST_F(RunPaths, AFailedStatementIsAVuzoderProblemNamingItsStep) {
  p_->WriteSettings(true);
  tools::CatalogueLoader& l = p_->Catalogue().Loader();
  l.Execute("ALTER TABLE HEADING RENAME TO HEADING_AWAY");
  p_->Queue(CatsRequest());
  const int status = p_->Run();
  // The table gets its name back before the first check, because a failed ASSERT returns from the
  // test at once and would leave the catalogue without it.
  l.Execute("ALTER TABLE HEADING_AWAY RENAME TO HEADING");
  EXPECT_EQ(status, 1);
  ASSERT_EQ(p_->ui.boxes.size(), 2u);
  EXPECT_EQ(p_->ui.boxes[0], "Vuzoder seems to have gone away.  Will cancel\nStep: VNM 3\nWant to see the full message?");
  EXPECT_TRUE(p_->ui.boxes[1].starts_with("Full message: ")) << p_->ui.boxes[1];
  EXPECT_EQ(FilesIn(p_->queue), std::vector<std::string>{"request.cor"});
  // Unlike the failed look-up of the permission, this end comes after the work has begun, so a
  // summary is written.
  EXPECT_NE(p_->Report("Summary.txt"), "");
}

TEST_F(RunPaths, ARetrievalThatFailsIsAVuzoderProblemAtItsRecord) {
  p_->WriteSettings(true);
  p_->Queue(CatsRequest());
  tools::CatalogueLoader& l = p_->Catalogue().Loader();
  // The records' table goes away while the second record is worked.
  bool gone = false;
  p_->ui.on_yield = [&](int) {
    // The hook is called again and again during the run. It waits until the status shows the
    // second record and then acts once; without the flag it would rename a table that is no longer
    // there.
    if (!gone && !p_->ui.statuses.empty() && p_->ui.statuses.back().starts_with("WORKING 2/")) {
      l.Execute("ALTER TABLE BIB_DATA RENAME TO BIB_DATA_AWAY");
      gone = true;
    }
  };
  const int status = p_->Run();
  // The hook refers to variables of this test, and the object that keeps it lives on after the
  // test body has returned, so it is taken out here.
  p_->ui.on_yield = nullptr;
  l.Execute("ALTER TABLE BIB_DATA_AWAY RENAME TO BIB_DATA");
  EXPECT_EQ(status, 1);
  ASSERT_FALSE(p_->ui.boxes.empty());
  EXPECT_EQ(p_->ui.boxes[0], "Vuzoder seems to have gone away.  Will cancel\nStep: EOR 1\nWant to see the full message?");
  EXPECT_EQ(FilesIn(p_->queue), std::vector<std::string>{"request.cor"});
  // Three records are candidates. The failure ends the work at the second, so the details file
  // cannot have an entry for each of them.
  EXPECT_LT(Examined().size(), 3u) << "the work ends at the record it could not retrieve";
}

TEST_F(RunPaths, TheNoticeTellsTheRequestersWhatBecameOfTheRequest) {
  p_->WriteSettings(true);
  CorrectionRequest r = CatsRequest();
  r.EmailNotification = true;
  r.SupplementaryEmailAddresses = "second@example.org//third@example.org";
  p_->Queue(r);
  ASSERT_EQ(p_->Run(), 0);
  ASSERT_EQ(p_->notices.sent.size(), 1u);
  const Notice& n = p_->notices.sent[0];
  // The request's own address comes first, then the supplementary ones, which are split at each
  // "//".
  EXPECT_EQ(n.recipients,
            (std::vector<std::string>{"cataloguer@example.org", "second@example.org", "third@example.org"}));
  EXPECT_EQ(n.subject, "Correction complete for: Cats Behavior");
  // Retrieved counts the candidates 2001, 2002 and 2003; 2003 has another subdivision and is not
  // changed, so the second number is 2.
  EXPECT_TRUE(n.body.ends_with("\r\n\r\nRecords retrieved: 3\r\nRecords changed: 2")) << n.body;
  EXPECT_NE(n.body.find("\r\nWork ended at 2024"), std::string::npos) << n.body;

  // Test mode sends none.
  p_->notices.sent.clear();
  p_->WriteSettings(false);
  p_->Queue(r);
  ASSERT_EQ(p_->Run(), 0);
  EXPECT_TRUE(p_->notices.sent.empty());
}

TEST_F(RunPaths, ARecordWhose880PartnerWasMissingIsListedInANoticeOfItsRequest) {
  // The heading points by its $6 to an 880 field the record does not have. 2102 has the same
  // heading without a $6, and so has no partner to miss.
  p_->Store(2101, BibRecord("2101", {{"245", "00$aSix."}, Subject(" 0$6880-01$aCats.")}));
  p_->Store(2102, BibRecord("2102", {{"245", "00$aSeven."}, Subject(" 0$aCats.")}));
  p_->Index();
  p_->WriteSettings(true);
  CorrectionRequest r = CatsRequest();
  r.ActionType = 2;
  r.OldField = "\x1F" "aCats";
  // An empty new heading is allowed because the action type is not 0.
  r.NewField.clear();
  p_->Queue(r);
  ASSERT_EQ(p_->Run(), 0) << ::testing::PrintToString(p_->ui.boxes);
  EXPECT_EQ(p_->ReportLines("Change880.txt"), std::vector<std::string>{"2101"});
  const std::vector<std::string> details = p_->ReportLines("Details.txt");
  EXPECT_NE(std::find(details.begin(), details.end(), "880 fields may require additional adjustment"),
            details.end());
  // There is one notice, and it is about the 880 field: of the two changed records it names 2101
  // alone, as Change880.txt does.
  ASSERT_EQ(p_->notices.sent.size(), 1u);
  const Notice& n = p_->notices.sent[0];
  EXPECT_EQ(n.subject, "Changes needed to subfield $6 and/or 880 field");
  EXPECT_EQ(n.body, "Change to subfield $6 may be needed following batch corrections to bib record(s).\r\n\r\n2101");
  EXPECT_EQ(n.recipients, std::vector<std::string>{"cataloguer@example.org"});
}

// A record whose retrieval load loses something of it is not given to the
// engine: it stays as the catalogue holds it and is listed as left
// unchanged, with the notes. Here a leader that says UTF-8 over MARC-8
// text, and a local field whose tag is no three digits, which the load
// drops.
TEST_F(RunPaths, ARecordWhoseLoadLosesSomethingIsLeftUnchanged) {
  std::string mislabelled =
      BibRecord("2107", {{"100", "1 $aBrisson, Genevi?eve."}, {"245", "10$aLe th?e?atre."},
                         Subject(" 0$aCats$xBehavior.")});
  // Each turn replaces the first "?" that is left, so the octets go in from left to right. In
  // MARC-8 these are the grave, acute and circumflex accents, which stand before their letter; in
  // UTF-8 none of them can be followed by a plain letter. One octet replaces another, so the
  // record's lengths stay right.
  for (const char octet : {'\xE1', '\xE2', '\xE3'}) mislabelled[mislabelled.find('?')] = octet;
  std::string local_field =
      BibRecord("2108", {{"245", "00$aEight."}, Subject(" 0$aCats$xBehavior."), {"999", "  $aJDOE"}});
  // The directory comes before the fields, so the first "999" is the tag in the directory entry.
  // The record is built with a tag of digits and changed afterwards.
  local_field.replace(local_field.find("999"), 3, "CAT");
  // What the catalogue should not have taken: a control octet in the
  // leader, which the write keeps, and a field terminator inside a field,
  // which the write refuses.
  std::string control_octet = BibRecord("2120", {{"245", "00$aTwenty."}, Subject(" 0$aCats$xBehavior.")});
  control_octet[8] = '\x01';
  std::string terminator = BibRecord("2121", {{"245", "00$aTwenty-one."}, Subject(" 0$aCats$xBehavior.")});
  // Puts a field terminator in place of the hyphen. The directory still gives the field its full
  // length, so the octet is part of the field's text.
  terminator[terminator.find("-one")] = '\x1e';
  p_->Store(2107, mislabelled);
  p_->Store(2108, local_field);
  p_->Store(2120, control_octet);
  p_->Store(2121, terminator);
  p_->Index();
  p_->WriteSettings(true);
  p_->Queue(CatsRequest());
  ASSERT_EQ(p_->Run(), 0) << ::testing::PrintToString(p_->ui.boxes);
  EXPECT_TRUE(Changed(2001));
  EXPECT_EQ(p_->ReadRecord(2107), mislabelled);
  EXPECT_EQ(p_->ReadRecord(2108), local_field);
  EXPECT_EQ(p_->ReadRecord(2120), control_octet);
  EXPECT_EQ(p_->ReadRecord(2121), terminator);
  std::vector<std::string> passed_over;
  for (const std::string& line : p_->ReportLines("NotWorked.txt")) {
    // Stamp, request file, record number and reason.
    const std::size_t number = line.find('\t', line.find('\t') + 1);
    if (number == std::string::npos) continue;
    std::string where_and_why = line.substr(number + 1);
    std::replace(where_and_why.begin(), where_and_why.end(), '\t', ' ');
    passed_over.push_back(where_and_why);
  }
  std::sort(passed_over.begin(), passed_over.end());
  // Four lines, one for each record added here. Sorting the lines puts them in the order of the
  // record numbers, because all four have the same number of digits.
  ASSERT_EQ(passed_over.size(), 4u) << ::testing::PrintToString(passed_over);
  EXPECT_TRUE(passed_over[0].starts_with(
      "2107 left unchanged: Field 100 (directory entry 4): its text is not UTF-8 from octet"))
      << passed_over[0];
  EXPECT_NE(passed_over[0].find("; Field 245"), std::string::npos) << passed_over[0];
  EXPECT_EQ(passed_over[1], "2108 left unchanged: Field \"CAT\" (directory entry 6): dropped: its tag is not three digits");
  EXPECT_EQ(passed_over[2], "2120 left unchanged: its leader " + common::QuotedOctets(control_octet.substr(0, 24)) +
                                " holds octets outside 0x20-0x7E");
  // This one is not stopped at its load but at its write, so it has the words of an error and not
  // "left unchanged". The catalogue's copy is the same as before in both cases.
  EXPECT_NE(passed_over[3].find("2121 The correction stopped on an error: The changed record cannot be written: "
                                "Field 245 holds a field terminator before its end"),
            std::string::npos)
      << passed_over[3];
  const std::vector<std::string> summary = p_->ReportLines("Summary.txt");
  EXPECT_NE(std::find(summary.begin(), summary.end(), "       4 records passed over"), summary.end())
      << ::testing::PrintToString(summary);
}

// Records shaped like those of real catalogues, each holding the Cats
// heading a request changes, whose loads note what loses nothing or what
// loses something.
struct RealShapedRecord {
  const char* name;
  std::int64_t id;
  std::string record;
  // When false, the record must stay octet for octet as it was stored, be listed as left
  // unchanged, and have an empty also_written.
  bool corrected;
  std::vector<std::string> also_written;  // of its Details entry
};
std::vector<RealShapedRecord> RealShapedRecords() {
  // Forty octets, the full length of an 008 field. The cases below cut it to 38 or add two octets
  // to make 42.
  const std::string k008 = "850101s1985    xxu           000 0 eng d";
  const std::pair<std::string, std::string> subject = {"650", " 0\x1f" "aCats\x1fxBehavior."};
  // Puts the 001 first and the subject last, and each case gives its 008 before the rest. So the
  // 008 is directory entry 2, the 245 is usually entry 3 and a note after it entry 4, which are
  // the numbers the expected notes name.
  const auto record = [&](const std::string& id, std::vector<std::pair<std::string, std::string>> fields) {
    fields.insert(fields.begin(), {"001", id});
    fields.emplace_back(subject);
    return ilsreader::testing::MakeRecord('a', fields);
  };
  // Writes over as many octets as it is given, so nothing behind them moves. "45 0" at 20 covers
  // leader/20 to 23, and a blank at 9 marks the record as MARC-8 instead of UTF-8.
  const auto with = [](std::string text, std::size_t at, std::string_view octets) {
    return text.replace(at, octets.size(), octets);
  };
  // What decides is whether octets would be lost. Two blanks cut from the end of an 008 are no
  // loss, while "xy" in the same place is. The "#" stands for a blank, but the letter "x" as an
  // indicator has no such reading. The last record has two harmless notes and a field tagged "CAT"
  // that would be dropped, and that one is enough to keep it out.
  return {
      {"leader lengths", 2111, with(record("2111", {{"008", k008}, {"245", "10\x1f" "aEleven."}}), 20, "45 0"), true,
       {"Leader: leader/10-11 \"22\" and leader/20-23 \"45 0\" are written as \"22\" and \"4500\""}},
      {"# indicators", 2112, record("2112", {{"008", k008}, {"245", "1#\x1f" "aTwelve."}, {"500", "##\x1f" "aNote."}}),
       true,
       {"Field 245 (directory entry 3): indicators \"1#\" are stored as \"1 \"",
        "Field 500 (directory entry 4): indicators \"##\" are stored as \"  \""}},
      {"008 of 38 octets", 2113, record("2113", {{"008", k008.substr(0, 38)}, {"245", "10\x1f" "aThirteen."}}), true,
       {"Field 008 (directory entry 2): padded with blanks from 38 to 40 octets"}},
      {"008 long by blanks", 2114, record("2114", {{"008", k008 + "  "}, {"245", "10\x1f" "aFourteen."}}), true,
       {"Field 008 (directory entry 2): cut from 42 to 40 octets"}},
      {"035 repeating the 001", 2115,
       record("2115", {{"008", k008}, {"035", "  \x1f" "a2115"}, {"245", "10\x1f" "aFifteen."}}), true,
       {"Field 035 (directory entry 3): dropped: it repeats the 001"}},
      {"text before the first delimiter and an empty field", 2116,
       record("2116", {{"008", k008}, {"245", "10\x1f" "aSixteen."}, {"500", "  A note."}, {"590", "  "}}), true,
       {"Field 500 (directory entry 4): the text before its first delimiter is stored as $a",
        "Field 590 (directory entry 5): dropped: it holds nothing after its indicators"}},
      {"MARC-8 text, written back in UTF-8", 2110,
       with(record("2110", {{"008", k008}, {"245", "10\x1f" "aCaf\xe2" "e society."}}), 9, " "), true,
       {std::string(correction::kTranslatedIntoUtf8)}},
      // Real exports: a MARC-8 octet where the entry map's "0" was meant.
      {"0xED at leader/22 of a MARC-8 record", 2122,
       with(with(with(record("2122", {{"008", k008}, {"245", "10\x1f" "aTwenty-two."}}), 9, " "), 5, "cim"), 17,
            "Ia 45\xed" "0"),
       true,
       {std::string(correction::kTranslatedIntoUtf8),
        "Leader: leader/10-11 \"22\" and leader/20-23 \"45\\xED0\" are written as \"22\" and \"4500\""}},
      {"0x92 at leader/22 of a UTF-8 record", 2123,
       with(record("2123", {{"008", k008}, {"245", "10\x1f" "aTwenty-three."}}), 17, "4a 45\x92" "0"), true,
       {"Leader: leader/10-11 \"22\" and leader/20-23 \"45\\x920\" are written as \"22\" and \"4500\""}},
      {"an indicator that is a letter", 2117, record("2117", {{"008", k008}, {"245", "1x\x1f" "aSeventeen."}}), false,
       {}},
      {"008 cut over other octets", 2118, record("2118", {{"008", k008 + "xy"}, {"245", "10\x1f" "aEighteen."}}),
       false, {}},
      {"a losing note beside ones that lose nothing", 2119,
       with(record("2119", {{"008", k008}, {"245", "1#\x1f" "aNineteen."}, {"CAT", "  \x1f" "aJDOE"}}), 20, "45 0"),
       false, {}},
  };
}

// The "also written" lines of record `id`'s entry among the lines of
// Details.txt, without their lead.
std::vector<std::string> AlsoWrittenOf(const std::vector<std::string>& details, std::int64_t id) {
  std::vector<std::string> also_written;
  bool in_entry = false;
  for (const std::string& line : details) {
    // Each line that starts an entry switches the state on or off, so lines of other records are
    // not taken. The blank after the number keeps 211 from matching the entry of 2110.
    if (line.starts_with("Vuzoder ")) in_entry = line.starts_with("Vuzoder " + std::to_string(id) + " ");
    // Sixteen is the length of the lead, two blanks included, so what is left is the note itself.
    if (in_entry && line.starts_with("  also written: ")) also_written.push_back(line.substr(16));
  }
  return also_written;
}

// Whether the lines of NotWorked.txt list record `id` as left unchanged.
bool ListedAsLeftUnchanged(const std::vector<std::string>& not_worked, std::int64_t id) {
  return std::any_of(not_worked.begin(), not_worked.end(), [&](const std::string& line) {
    // The tab before and after the number makes it match as a whole field of the line, not as part
    // of a longer number or of a path.
    return line.find("\t" + std::to_string(id) + "\tleft unchanged: ") != std::string::npos;
  });
}

// Real catalogues hold records whose load notes something that loses
// nothing when the record is written: leader lengths such as "45 0" or
// "45<ED>0", "#" for a blank indicator, an 008 short or long by blanks, an
// 035 that repeats the 001, text before a field's first delimiter, an
// empty field.
// Such a record is corrected and written back, its Details entry listing
// every note and every field written otherwise than the catalogue held it;
// beside a note that loses something it is left unchanged.
TEST_F(RunPaths, ARecordWhoseNotesLoseNothingIsCorrected) {
  const std::vector<RealShapedRecord> cases = RealShapedRecords();
  for (const auto& c : cases) p_->Store(c.id, c.record);
  p_->Index();
  p_->WriteSettings(true);
  p_->Queue(CatsRequest());
  ASSERT_EQ(p_->Run(), 0) << ::testing::PrintToString(p_->ui.boxes);
  const std::vector<std::string> not_worked = NotWorked();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string written = p_->ReadRecord(c.id);
    EXPECT_EQ(ListedAsLeftUnchanged(not_worked, c.id), !c.corrected) << ::testing::PrintToString(not_worked);
    if (!c.corrected) {
      // An exact comparison: a record left unchanged must not be stored again in a tidied form.
      EXPECT_EQ(written, c.record);
      continue;
    }
    EXPECT_NE(written.find("\x1f" "xPsychology"), std::string::npos) << written;
    // Whatever leader/20 to 23 held before, a record that is written back gets the standard entry
    // map.
    EXPECT_EQ(written.substr(20, 4), "4500");
    // The entry lists what else reached the catalogue, the 650 the change
    // names apart.
    EXPECT_EQ(AlsoWrittenOf(p_->ReportLines("Details.txt"), c.id), c.also_written);
  }
  // The three are the letter indicator, the 008 with other octets at its end, and the record with
  // one losing note. A further line would mean that a record was reported which no case expects.
  EXPECT_EQ(not_worked.size(), 3u) << ::testing::PrintToString(not_worked);
}

// apply_correction tells of a record what the run does with it: left
// unchanged, or changed into the same text with as many "also written"
// lines.
TEST_F(RunPaths, ApplyCorrectionAndTheRunAgreeOnEveryRecord) {
  const std::vector<RealShapedRecord> cases = RealShapedRecords();
  for (const auto& c : cases) p_->Store(c.id, c.record);
  p_->Index();
  p_->WriteSettings(false);
  p_->Queue(CatsRequest());
  ASSERT_EQ(p_->Run(), 0) << ::testing::PrintToString(p_->ui.boxes);
  // What the run handed on, by record number (its 001).
  std::map<std::string, std::string> handed_on;
  const std::string changed = p_->Report("Changed.mrc");
  // Cuts the file after each record terminator 0x1D. The terminator stays with its record, hence
  // the end + 1, and the next record starts behind it.
  for (std::size_t at = 0, end; (end = changed.find('\x1d', at)) != std::string::npos; at = end + 1) {
    const std::string text = changed.substr(at, end + 1 - at);
    marc::Utf8MarcRecordClass r;
    r.MarcRecordIn(text);
    ASSERT_TRUE(r.FldFindFirst("001"));
    handed_on[r.FldText()] = text;
  }
  const std::vector<std::string> details = p_->ReportLines("Details.txt");
  const std::vector<std::string> not_worked = NotWorked();

  correction::MarcCorrClassUtf8 engine;
  tools::PlaceNameAnswers answers;
  std::string error;
  // States by hand the change that the queued request makes, with "$" for the delimiter. If the
  // two definitions differed, the comparison of the texts below would say nothing.
  ASSERT_TRUE(tools::LoadDefinition("[Definition]\nCharacterSet=U\nOldTag=150\nOldIndicators=\"  \"\n"
                                    "OldField=$aCats$xBehavior\nNewTag=150\nNewIndicators=\"  \"\n"
                                    "NewField=$aCats$xPsychology\nOldAuthoritySubjectSystemCode=a\n",
                                    engine, answers, error))
      << error;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string id = std::to_string(c.id);
    std::ostringstream report;
    tools::InputRecord input;
    input.text = c.record;
    // The engine keeps the definition from record to record, but each record gets a report of its
    // own, so the lines counted below belong to it alone.
    tools::ApplyToRecords(engine, {input}, answers, report);
    const std::string said = report.str();
    const bool left = said.find("\nleft unchanged: ") != std::string::npos;
    EXPECT_EQ(left, ListedAsLeftUnchanged(not_worked, c.id));
    const auto found = handed_on.find(id);
    // A record is either left unchanged by the tool and missing from the run's file, or in both.
    // This must stop the test when it fails, because the iterator is used below.
    ASSERT_EQ(found != handed_on.end(), !left);
    if (left) continue;
    EXPECT_NE(said.find("after\n" + tools::RecordLines(found->second)), std::string::npos) << said;
    // The number of lines is compared and not their wording.
    const std::size_t also = AlsoWrittenOf(details, c.id).size();
    std::size_t said_also = 0;
    // Each further search starts one octet after the last find, so the same line is not counted
    // again.
    for (std::size_t at = said.find("\n  also written: "); at != std::string::npos;
         at = said.find("\n  also written: ", at + 1))
      ++said_also;
    EXPECT_EQ(said_also, also) << said;
  }
}

// Linked fields and series statements through the program, in test mode
// and in production: a subdivision change brings the 880 partner along or
// lists the record for review once, Subfield6.txt has one line for each
// changed field that holds a $6, and a traced series statement keeps its
// numbering (in its 8XX) and its ISSN (in the statement).
struct LinkedRun {
  Engine engine;
  bool production;
};

class LinkedFieldsRun : public ::testing::TestWithParam<LinkedRun> {
 protected:
  void SetUp() override {
    p_ = std::make_unique<CatalogueProgram>(GetParam().engine);
    if (!p_->Available()) GTEST_SKIP() << ilsreader::testing::EngineName(GetParam().engine) << " is not available";
  }
  // A record shaped as real ones are (an RDA record, leader/18 "i"),
  // "$" for the delimiter and "~" for the "$" of a $6's script code.
  static std::string Record(const std::string& id, std::vector<std::pair<std::string, std::string>> fields) {
    // The order of the two replacements matters. "$6651-04/~1" first gets its delimiter and then
    // the dollar sign of the script code "$1"; the other way round, that sign would become a
    // delimiter too and split the $6.
    for (auto& [tag, body] : fields) {
      std::replace(body.begin(), body.end(), '$', '\x1f');
      std::replace(body.begin(), body.end(), '~', '$');
    }
    // Added after the replacements, so these fields are written with the delimiter itself. The
    // literals are broken before "a", "b", "e" and "c" because those letters are hex digits.
    fields.insert(fields.begin(), {{"001", id},
                                   {"008", "180312s2017    ja a     b    001 0 jpn d"},
                                   {"040", "  \x1f" "aDLC\x1f" "beng\x1f" "erda\x1f" "cDLC"}});
    std::string record = ilsreader::testing::MakeRecord('a', fields);
    record[18] = 'i';
    return record;
  }
  // The data fields of a record as "tag ind text" lines, "$" for the
  // delimiter.
  static std::vector<std::string> Lines(const std::string& record) {
    std::vector<std::string> out;
    for (const marc::ExchangeField& f : marc::ExchangeFields(record)) {
      // Leaves out the control fields and the 040, which Record gives to each record alike, so the
      // expected lines hold only what a test is about.
      if (f.tag.starts_with("00") || f.tag == "040") continue;
      std::string data(f.data);
      std::replace(data.begin(), data.end(), '\x1f', '$');
      // The first two octets of a data field are its indicators. In these lines a delimiter and
      // the dollar sign of a script code look the same, as in "$6651-04/$1$a".
      out.push_back(std::string(f.tag) + " " + data.substr(0, 2) + " " + data.substr(2));
    }
    return out;
  }
  // The records the run handed on, by record number.
  std::map<std::string, std::string> HandedOn() const {
    std::map<std::string, std::string> out;
    const std::string changed = p_->Report("Changed.mrc");
    for (std::size_t at = 0, end; (end = changed.find('\x1d', at)) != std::string::npos; at = end + 1) {
      const std::string text = changed.substr(at, end + 1 - at);
      for (const marc::ExchangeField& f : marc::ExchangeFields(text))
        if (f.tag == "001") out[std::string(f.data)] = text;
    }
    return out;
  }
  std::unique_ptr<CatalogueProgram> p_;
};

TEST_P(LinkedFieldsRun, PartnersAndSeriesStatementsAreWrittenInLineAndReportedOnce) {
  const std::string handa = " 0$6880-04$aHanda-shi (Japan)$xHistory$xSources.";
  // The numbers must run without a gap from 4101, because the test-mode check below finds a record
  // by its number less 4101.
  const std::vector<std::pair<std::int64_t, std::string>> records = {
      {4101, Record("4101", {{"245", "10$aHanda shishi."}, {"651", handa},
                             {"880", " 4$6651-04/~1$a半田市 (Japan)$xHistory$xSources."}})},
      {4102, Record("4102", {{"245", "10$aHanda shishi."}, {"651", handa},
                             {"880", " 4$6651-04/~1$a半田市 (Japan)$x歴史$x史料."}})},
      {4103, Record("4103", {{"245", "10$aPoems."}, {"490", "0 $aEveryman's library ;$vno. 22"}})},
      {4104, Record("4104", {{"245", "10$aEssays."},
                             {"490", "0 $6880-03$aEveryman's library,$x0071-3333 ;$vno. 22"},
                             {"880", "0 $6490-03/(N$aБиблиотека Эвримен,$x0071-3333 ;$vno. 22"}})},
      {4105, Record("4105", {{"245", "10$aLetters."}, {"490", "1 $6880-05$aEveryman's library ;$vno. 23"},
                             {"830", " 0$6880-06$aEveryman's library ;$vno. 23."},
                             {"880", "1 $6490-05/(N$aБиблиотека Эвримен ;$vno. 23"},
                             {"880", " 0$6830-06/(N$aБиблиотека Эвримен ;$vno. 23."}})},
  };
  for (const auto& [id, record] : records) p_->Store(id, record);
  p_->Index();
  p_->WriteSettings(GetParam().production);
  WriteFile(p_->queue + "subdivision.txt", "4101\r\n4102\r\n");
  WriteFile(p_->queue + "series.txt", "4103\r\n4104\r\n4105\r\n");
  CorrectionRequest subdivision = SampleRequest("Sources", "Sources");
  subdivision.ActionType = 0;
  // Moves a subdivision from $x to $v and keeps its words, by way of the tags 180 and 185.
  subdivision.OldTag = "180";
  subdivision.NewTag = "185";
  subdivision.OldIndicators = subdivision.NewIndicators = "  ";
  subdivision.OldField = "\x1F" "xSources";
  subdivision.NewField = "\x1F" "vSources";
  subdivision.RecordsToCorrectFile = p_->queue + "subdivision.txt";
  subdivision.RecordsToCorrectHandling = "N";
  p_->Queue(subdivision, "a-subdivision.cor");
  CorrectionRequest series = SampleRequest("Everyman's library", "Everyman's library (London, England)");
  series.ActionType = 0;
  // The old and new tag are both 130, so the series is a title heading, and the series code "a" is
  // the one under which untraced statements are traced here.
  series.OldTag = series.NewTag = "130";
  series.OldIndicators = series.NewIndicators = " 0";
  series.AuthoritySeriesCode = "a";
  series.RecordsToCorrectFile = p_->queue + "series.txt";
  series.RecordsToCorrectHandling = "N";
  p_->Queue(series, "b-series.cor");
  ASSERT_EQ(p_->Run(), 0) << ::testing::PrintToString(p_->ui.boxes);

  // The partner of 4101 has the same "Sources" in its 880 and is changed along; that of 4102 has
  // it in Japanese and cannot be matched. In 4103 and 4104 the 490 gets first indicator 1 and an
  // 830 is added with the numbering and a closing period. The ISSN of 4104 stays in the 490, and
  // its 880 partner gets the new indicator too. 4105 already has an 830, so that field is changed
  // and none is added.
  const std::map<std::int64_t, std::vector<std::string>> expected = {
      {4101, {"245 10 $aHanda shishi.", "651  0 $6880-04$aHanda-shi (Japan)$xHistory$vSources.",
              "880  4 $6651-04/$1$a半田市 (Japan)$xHistory$vSources."}},
      {4102, {"245 10 $aHanda shishi.", "651  0 $6880-04$aHanda-shi (Japan)$xHistory$vSources.",
              "880  4 $6651-04/$1$a半田市 (Japan)$x歴史$x史料."}},
      {4103, {"245 10 $aPoems.", "490 1  $aEveryman's library ;$vno. 22",
              "830  0 $aEveryman's library (London, England) ;$vno. 22."}},
      {4104, {"245 10 $aEssays.", "490 1  $6880-03$aEveryman's library,$x0071-3333 ;$vno. 22",
              "880 1  $6490-03/(N$aБиблиотека Эвримен,$x0071-3333 ;$vno. 22",
              "830  0 $aEveryman's library (London, England) ;$vno. 22."}},
      // The heading pass's change of a linked field asks for review.
      {4105, {"245 10 $aLetters.", "490 1  $6880-05$aEveryman's library ;$vno. 23",
              "830  0 $6880-06$aEveryman's library (London, England) ;$vno. 23.",
              "880 1  $6490-05/(N$aБиблиотека Эвримен ;$vno. 23", "880  0 $6830-06/(N$aБиблиотека Эвримен ;$vno. 23."}},
  };
  const std::map<std::string, std::string> handed_on = HandedOn();
  for (const auto& [id, lines] : expected) {
    SCOPED_TRACE(id);
    const auto found = handed_on.find(std::to_string(id));
    ASSERT_NE(found, handed_on.end());
    EXPECT_EQ(Lines(found->second), lines);
    if (GetParam().production) {
      EXPECT_EQ(Lines(p_->ReadRecord(id)), lines);
    } else {
      // In test mode the changed record is in Changed.mrc alone, and the catalogue still holds the
      // one that was stored.
      EXPECT_EQ(p_->ReadRecord(id), records[static_cast<std::size_t>(id - 4101)].second);
    }
  }
  // Listed once each: the two records whose 880 could not follow the change. 4101 and 4104 are
  // missing because their partners were brought along.
  EXPECT_EQ(p_->ReportLines("Change880.txt"), (std::vector<std::string>{"4102", "4105"}));
  // One line for each changed field that holds a $6 (the traced 490's
  // with it), in the hex display of Details.
  std::vector<std::string> subfield6;
  // Keeps the record, tag, indicators and $6 and cuts the rest, since the heading's wording is
  // checked above.
  for (const std::string& line : p_->ReportLines("Subfield6.txt")) subfield6.push_back(line.substr(0, line.find("|a")));
  EXPECT_EQ(subfield6, (std::vector<std::string>{"4101 651: 0: |6880-04", "4102 651: 0: |6880-04",
                                                 "4104 490:1 : |6880-03", "4105 830: 0: |6880-06"}));
}

INSTANTIATE_TEST_SUITE_P(Runs, LinkedFieldsRun,
                         ::testing::Values(LinkedRun{Engine::kSqlite, false}, LinkedRun{Engine::kSqlite, true},
                                           LinkedRun{Engine::kPostgres, true}),
                         [](const auto& info) {
                           // The names must differ and may hold only letters, digits and
                           // underscores, so mode is joined to engine without a hyphen: two of the
                           // three cases share the engine.
                           return ilsreader::testing::EngineName(info.param.engine) +
                                  (info.param.production ? "Production" : "TestMode");
                         });

// --- Summaries ---

class Summaries : public ::testing::Test {
 protected:
  // Runs `body` once the program has started (it has its stamp then).
  void Started(const std::function<void(Quillmend&, CorrectionRun&)>& body) {
    p_.scratch.WriteSettings("[General]\r\nCorrectionPath=#" + p_.scratch.Folder("q") +
                             "\r\n[LogFiles]\r\nWriteSummaryReport=TRUE\r\nFolderForReports=" + reports_ + "\r\n");
    // The run and the program live only inside this function, so a test must fetch its report path
    // within body and can read the file afterwards.
    CorrectionRun run(notices_);
    QuillmendOptions options;
    options.settings_folder = p_.scratch.SettingsFolder();
    Quillmend app(p_.ui, p_.clock, run, options);
    p_.ui.on_ready = [&] {
      body(app, run);
      // Without this command the program would go on waiting for work and Run would not return.
      app.Post(Command{CommandKind::kExit});
    };
    app.Run();
  }
  std::vector<std::string> Lines(const std::string& path) {
    std::vector<std::string> lines;
    std::ifstream in(path, std::ios::binary);
    // The file is opened as binary, so the CR stays in the line that getline cuts at the LF. It is
    // checked and then taken off, so the tests compare plain text.
    for (std::string line; std::getline(in, line);) {
      EXPECT_TRUE(!line.empty() && line.back() == '\r') << "CR LF line ends";
      if (!line.empty()) line.pop_back();
      lines.push_back(line);
    }
    return lines;
  }

  testing::ProgramUnderTest p_;
  testing::RecordingNoticeSender notices_;
  // Must stay below p_, because members are initialised in the order they are declared and this
  // one asks p_ for its folder.
  std::string reports_ = p_.scratch.Folder("reports");
};

TEST_F(Summaries, ABlockHoldsTheTotalsSoFarInTheirColumn) {
  std::string path;
  Started([&](Quillmend& app, CorrectionRun& run) {
    RunCounters& c = app.Counters();
    c.RequestsReceived = 3;
    c.RequestsAccepted = 2;
    c.RecordsInspected = 123456789;
    c.TotalRecordsChanged = 5;
    c.ValidationOnlyChanges = 3;
    c.UpdateErrors = 1;
    c.FieldsChanged = 12345678;
    c.MillisecondsAtWork = 12345;
    run.WriteSessionSummary(app, false);
    // With 3 of 5 changed records the line says how many were changed by validation alone; with 5
    // of 5 it says all of them. The other counters are not touched, and the second block repeats
    // them, as a block gives totals and not what was added since the last one.
    c.ValidationOnlyChanges = 5;
    c.MillisecondsAtWork = 4000;
    run.WriteSessionSummary(app, true);
    path = CorrectionRun::ReportPath(app, "Summary.txt");
  });
  const std::vector<std::string> lines = Lines(path);
  // Each block of a test-mode run ends in a line that says so.
  ASSERT_EQ(lines.size(), 42u);
  // 12345 milliseconds are written as 12.345 seconds, and 4000 as 4, without decimals that are all
  // zero.
  EXPECT_EQ(lines[8], "* Seconds at work: 12.345");
  EXPECT_EQ(lines[12], "       3 correction requests received");
  EXPECT_EQ(lines[13], "       2 correction requests accepted");
  // Numbers are set to the right in eight places. One that needs eight digits or more still has a
  // blank before it and pushes the words after it to the right, instead of being cut.
  EXPECT_EQ(lines[15], " 123456789 records inspected");
  EXPECT_EQ(lines[16], "       5 records changed");
  EXPECT_EQ(lines[17], "         (of which 3 were changed only via validation)");
  EXPECT_EQ(lines[18], "       1 update errors");
  EXPECT_EQ(lines[19], " 12345678 fields changed");
  EXPECT_EQ(lines[20], "test mode: nothing was written back to the catalogue");
  // A block with its test-mode line takes 21 lines, so the same line of the second block is 21
  // further on, and two blocks make the 42 counted above.
  EXPECT_EQ(lines[21 + 8], "* Seconds at work: 4");
  EXPECT_EQ(lines[21 + 17], "         (all of these changed only via validation)");
  EXPECT_EQ(lines[41], "test mode: nothing was written back to the catalogue");
}

TEST_F(Summaries, WhatIsNotWorkedIsALineOfItsReportAndACountOfTheSummary) {
  std::string not_worked, summary;
  Started([&](Quillmend& app, CorrectionRun& run) {
    app.RequestSetAside("/q/a.cor", "[New] Field holds the octet 0x00");
    app.RecordPassedOver("line 3", "\"abc\" is no record number");
    app.RecordNotWritten("2001", "Cannot update\r\nbibliographic record\t(return code: 21)");
    // This call writes a line for the request it names and adds to none of the three counts. The
    // summary below therefore shows 1, 1 and 1 for four lines.
    app.NotWorkedLine("/q/b.cor", "", "said, not counted");
    run.WriteSessionSummary(app, true);
    not_worked = app.NotWorkedPath();
    summary = CorrectionRun::ReportPath(app, "Summary.txt");
  });
  EXPECT_EQ(not_worked, reports_ + "RuduRod.20240506.090000.NotWorked.txt");
  // One line each, whatever the reason holds (a tab a blank, other controls
  // in the hex form); no request in hand: "-".
  EXPECT_EQ(Lines(not_worked), (std::vector<std::string>{
                                   "20240506 09:00:00\t/q/a.cor\t-\t[New] Field holds the octet 0x00",
                                   "20240506 09:00:00\t-\tline 3\t\"abc\" is no record number",
                                   "20240506 09:00:00\t-\t2001\tCannot update\\&H0D\\&H0Abibliographic record (return code: 21)",
                                   "20240506 09:00:00\t/q/b.cor\t-\tsaid, not counted",
                               }));
  // A block is written for them alone.
  const std::vector<std::string> lines = Lines(summary);
  ASSERT_GE(lines.size(), 4u);
  // Leaves out the very last line, which is the test-mode notice, and takes the three before it.
  EXPECT_EQ(std::vector<std::string>(lines.end() - 4, lines.end() - 1),
            (std::vector<std::string>{"       1 requests set aside", "       1 records passed over",
                                      "       1 records not written"}));
}

TEST_F(Summaries, NothingToSummariseWritesNoBlock) {
  std::string path;
  Started([&](Quillmend& app, CorrectionRun& run) {
    // All counters are still at zero, so even the summary at the end of a session must not create
    // the file.
    run.WriteSessionSummary(app, true);
    path = CorrectionRun::ReportPath(app, "Summary.txt");
  });
  EXPECT_FALSE(testing::Exists(path));
}

TEST_F(Summaries, TheFinalSummaryAddsTheLastBlockOfEachRun) {
  auto block = [](const std::string& began, const std::string& seconds, int inspected, int changed) {
    // Pads a number to eight places as the real summary does; it takes numbers of up to eight
    // digits.
    auto count = [](int n) { return std::string(8 - std::to_string(n).size(), ' ') + std::to_string(n); };
    // The first nine octets of the start are the date and the blank after it, so "20240501
    // 08:00:00" gives an end of "20240501 23:00:00" on the same day.
    return std::string(37, '*') + "\r\n*\r\n* Heading Quillmend\r\n* Summary of activity\r\n*\r\n* Began: " + began +
           "\r\n* Ended: " + began.substr(0, 9) + "23:00:00\r\n*\r\n* Seconds at work: " + seconds + "\r\n*\r\n" +
           std::string(37, '*') + "\r\n\r\n" + count(1) + " correction requests received\r\n" + count(1) +
           " correction requests accepted\r\n\r\n" + count(inspected) + " records inspected\r\n" + count(changed) +
           " records changed\r\n" + count(changed) + " fields changed\r\n";
  };
  // Two runs: the first has a block after its request and one at its end.
  WriteFile(reports_ + "RuduRod.20240501.080000.Summary.txt",
            block("20240501 08:00:00", "1", 10, 1) + block("20240501 08:00:00", "2.345", 20, 2));
  WriteFile(reports_ + "RuduRod.20240502.090000.Summary.txt", block("20240502 09:00:00", "10", 5, 2));
  // Its name has the stamp of the second run but it is no summary. If it were read too, the 99
  // would be added to the records inspected.
  WriteFile(reports_ + "RuduRod.20240502.090000.Details.txt", "    99 records inspected\r\n");
  Started([&](Quillmend& app, CorrectionRun& run) { run.WriteFinalSummary(app); });
  const std::vector<std::string> lines = Lines(reports_ + "RuduRod.FinalSummary.txt");
  // Each block already holds its run's totals, so only the last one of a file counts: 20 and 5
  // make 25 inspected, where adding all three blocks would give 35. The 2 and 2 changed make 4,
  // and 2.345 and 10 seconds make the 12.345 that is divided by them. Begin is taken from the
  // earlier run and Ended from the later one.
  EXPECT_EQ(lines, (std::vector<std::string>{
                       std::string(40, '*'), "*", "* Heading Quillmend", "* Summary of activity", "*",
                       "* Begin: 20240501 08:00:00", "* Ended: 20240502 23:00:00", "*", std::string(40, '*'), "",
                       "       2 correction requests received", "       2 correction requests accepted", "",
                       "      25 records inspected", "       4 records changed", "       4 fields changed", "",
                       // 12,345 ms for 4 records, cut after three decimals.
                       "   3.086 seconds per corrected record", ""}));
}

}  // namespace
}  // namespace quillmend::application
