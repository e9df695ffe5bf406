// A request that cannot be worked, queued ahead of one that can, on a
// catalogue: each row's poison request is refused or set aside with its
// reason in the NotWorked report, the good request behind it is worked (in
// the same start, or the next where the poison one ends the program), and
// the catalogue's rows of the poison request's records stay as they were.
// A row may bring trouble of the catalogue's own (and undo it before the
// next start); a request the catalogue stops goes back to its queue.
#include <sys/stat.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "run_test_support.h"

namespace quillmend::application {
namespace {

using batchcat::testing::BibRecord;
using ilsreader::testing::Engine;
using testing::CatalogueProgram;
using testing::CatsRequest;
using testing::FilesIn;
using testing::SetKey;
using testing::StoredRecord;
using testing::Subject;

// 3001 and 3002 are the poison request's, 3003 the good one's.
constexpr std::int64_t kPoisonRecords[] = {3001, 3002};
constexpr std::int64_t kGoodRecord = 3003;

// Railroads into Railways, as a request that can be worked.
CorrectionRequest Railways() {
  CorrectionRequest r = CatsRequest();
  r.OldField = "\x1F" "aRailroads";
  r.NewField = "\x1F" "aRailways";
  return r;
}

enum class End {
  kSetAside,     // renamed a.cor.refused
  kBackInQueue,  // written back as a.cor for the next start
};

struct Row {
  const char* what = "";
  // The poison request before it is written, then its file once it is.
  // Either may be left empty.
  std::function<void(CorrectionRequest&)> request = nullptr;
  std::function<void(CatalogueProgram&, const std::string& file)> file = nullptr;
  // A fragment of the poison request's NotWorked line.
  std::string not_worked = "";
  int status = 0;
  // The good request waits for the next start.
  bool next_start = false;
  End end = End::kSetAside;
  // A fragment of a box shown in the first start ("" for none looked for).
  std::string box = "";
  // Trouble of the catalogue's own during the first start, undone after it.
  std::function<void(CatalogueProgram&)> trouble = nullptr;
  std::function<void(CatalogueProgram&)> undo = nullptr;
  Engine engine = Engine::kSqlite;
};

std::vector<Row> Rows() {
  const auto key = [](const char* section, const char* name, std::string value) {
    return [=](CatalogueProgram&, const std::string& file) { SetKey(file, section, name, value); };
  };
  // The new heading as the file holds it, octet for octet.
  const auto new_field = [](std::string value) {
    return [=](CatalogueProgram&, const std::string& file) {
      std::string text = testing::ReadFile(file);
      const std::size_t at = text.find("=|aRailways\r\n");
      ASSERT_NE(at, std::string::npos);
      text.replace(at + 1, 10, value);
      testing::WriteFile(file, text);
    };
  };
  std::vector<Row> rows;
  // --- Values intake refuses ---
  rows.push_back({.what = "a NUL in the new heading, raw",
                  .file = new_field(std::string("|aRail\0ways", 11)),
                  .not_worked = "[New] Field holds the octet 0x00 at octet 7"});
  rows.push_back({.what = "a NUL in the new heading, written \\&H00",
                  .file = new_field("|aRail\\&H00ways"),
                  .not_worked = "[New] Field holds the octet 0x00 at octet 7"});
  rows.push_back({.what = "a new heading of delimiters only",
                  .file = key("New", "Field", "||||"),
                  .not_worked = "[New] Field holds a delimiter without a code at octet 1"});
  rows.push_back({.what = "a control field as the new tag",
                  .request = [](CorrectionRequest& r) { r.NewTag = "001"; },
                  .not_worked = "[New] Tag \"001\" is no heading tag"});
  rows.push_back({.what = "a new heading of 10 MB",
                  .request = [](CorrectionRequest& r) { r.NewField = "\x1F" "a" + std::string(10 << 20, 'x'); },
                  .not_worked = "[New] Field holds more than the 3499 characters a request keeps of it"});
  rows.push_back({.what = "an empty new heading",
                  .file = key("New", "Field", ""),
                  .not_worked = "[New] Field is empty"});
  rows.push_back({.what = "a C1 control in the new heading",
                  .request = [](CorrectionRequest& r) { r.NewField = "\x1F" "aRail\xC2\x85ways"; },
                  .not_worked = "[New] Field holds the control character U+0085 at octet 7"});
  rows.push_back({.what = "a control number that adds a subfield of its own",
                  .file = key("New", "HeadingControlNumber", "n2002032432|1http://x"),
                  .not_worked = "[New] HeadingControlNumber holds a subfield delimiter at octet 12"});
  // --- What once held the queue ---
  rows.push_back({.what = "a field terminator in the new heading",
                  .request = [](CorrectionRequest& r) { r.NewField += "\x1E"; },
                  .not_worked = "[New] Field holds the octet 0x1E"});
  rows.push_back({.what = "a records-to-correct file that is a FIFO",
                  .request = [](CorrectionRequest& r) { r.RecordsToCorrectFile = "fifo.txt"; },
                  .file = [](CatalogueProgram& p, const std::string&) {
                    ASSERT_EQ(::mkfifo((p.queue + "fifo.txt").c_str(), 0600), 0);
                  },
                  .not_worked = "The file of records to correct fifo.txt cannot be read: it is not a regular file"});
  rows.push_back({.what = "an action type past every number",
                  .file = key("General", "ActionType", "99999999999"),
                  .not_worked = "[General] ActionType is refused: Invalid value for ActionType property"});
  rows.push_back({.what = "a negative action type",
                  .file = key("General", "ActionType", "-7"),
                  .not_worked = "[General] ActionType is refused: Invalid value for ActionType property"});
  rows.push_back({.what = "a new tag that is no number",
                  .file = key("New", "Tag", "1'0"),
                  .not_worked = "[New] Tag \"1'0\" is no heading tag"});
  // The program ends, as ever, at a request of another character set.
  rows.push_back({.what = "a MARC-8 request on a UTF-8 catalogue",
                  .file = key("Codes", "CharacterSet", "M"),
                  .not_worked = "Correction is defined for M character set; but Vuzoder uses U",
                  .status = 1,
                  .next_start = true,
                  .box = "\nThe request is set aside as "});
  // --- The catalogue refuses as a whole: the request goes back to its
  // queue, the box names the cause, the good request waits ---
  const auto catalogue_refuses = [](const char* what, const char* cause, Engine engine) {
    return Row{.what = what,
               .not_worked = "stopped after ",
               .status = 1,
               .next_start = true,
               .end = End::kBackInQueue,
               .box = std::string("We've been disconnected.  Will cancel\n") + cause,
               .engine = engine};
  };
  Row read_only = catalogue_refuses("a read-only data source", "the catalogue cannot be written: it is read-only",
                                    Engine::kSqlite);
  read_only.trouble = [](CatalogueProgram& p) {
    p.ReadOnlyBatchCat();
    p.WriteSettings(true);
  };
  read_only.undo = [](CatalogueProgram& p) { batchcat::testing::WriteIlsSettings(p.ils, p.Catalogue().Setup()); };
  rows.push_back(read_only);
  // Another program holds the poison request's first record through every
  // attempt (the waits between them pass at once on the test's clock).
  for (const Engine engine : {Engine::kSqlite, Engine::kPostgres}) {
    Row locked = catalogue_refuses("the catalogue locked by another program",
                                   "the catalogue is locked by another program", engine);
    auto lock = std::make_shared<std::unique_ptr<batchcat::testing::LockHolder>>();
    locked.trouble = [lock](CatalogueProgram& p) {
      *lock = std::make_unique<batchcat::testing::LockHolder>(p.Catalogue(), 3001);
    };
    locked.undo = [lock](CatalogueProgram&) { lock->reset(); };
    rows.push_back(locked);
  }
  // The server's disk fills once the first record is written.
  Row full = catalogue_refuses("the catalogue's disk full after one record",
                               "the catalogue cannot be written: the database reports a storage fault (ERROR: could "
                               "not extend file: No space left on device",
                               Engine::kPostgres);
  full.not_worked = "stopped after 1 records of this request were written; last 300";
  full.trouble = [](CatalogueProgram& p) {
    const std::string& s = p.Catalogue().Setup().prefix;
    tools::CatalogueLoader& l = p.Catalogue().Loader();
    l.Execute("CREATE SEQUENCE " + s + "rows_written");
    l.Execute("CREATE FUNCTION " + s + "disk_full() RETURNS trigger AS $$ BEGIN IF nextval('" + s +
              "rows_written') > 1 THEN RAISE EXCEPTION 'could not extend file: No space left on device' USING "
              "ERRCODE = 'disk_full'; END IF; RETURN NEW; END $$ LANGUAGE plpgsql");
    l.Execute("CREATE TRIGGER disk_full BEFORE INSERT ON " + s + "BIB_DATA FOR EACH ROW EXECUTE FUNCTION " + s +
              "disk_full()");
  };
  full.undo = [](CatalogueProgram& p) {
    const std::string& s = p.Catalogue().Setup().prefix;
    tools::CatalogueLoader& l = p.Catalogue().Loader();
    l.Execute("DROP TRIGGER disk_full ON " + s + "BIB_DATA");
    l.Execute("DROP FUNCTION " + s + "disk_full()");
    l.Execute("DROP SEQUENCE " + s + "rows_written");
  };
  rows.push_back(full);
  // Once the first record is written, the catalogue file is gone (or
  // another file stands in its place).
  for (const bool replace : {false, true}) {
    Row away = catalogue_refuses(replace ? "the catalogue file replaced mid-run" : "the catalogue file removed mid-run",
                                 "the catalogue file was removed or replaced while the run worked", Engine::kSqlite);
    auto moved = std::make_shared<std::unique_ptr<batchcat::testing::CatalogueFileAway>>();
    away.trouble = [moved, replace](CatalogueProgram& p) {
      p.ui.on_yield = [&p, moved, replace](int) {
        if (!*moved && !p.ui.statuses.empty() && p.ui.statuses.back().starts_with("WORKING 2/"))
          *moved = std::make_unique<batchcat::testing::CatalogueFileAway>(replace);
      };
    };
    away.undo = [moved](CatalogueProgram& p) {
      p.ui.on_yield = nullptr;
      moved->reset();
    };
    rows.push_back(away);
  }
  return rows;
}

TEST(PoisonRequests, NeverStopTheRequestBehindThemNorTouchTheirRecords) {
  for (const Row& row : Rows()) {
    SCOPED_TRACE(row.what);
    CatalogueProgram p(row.engine);
    if (!p.Available()) continue;  // an engine this machine lacks
    p.Store(3001, BibRecord("3001", {{"245", "00$aRails."}, Subject(" 0$aRailroads.")}));
    p.Store(3002, BibRecord("3002", {{"245", "00$aTrains."}, Subject(" 0$aRailroads$zFrance.")}));
    p.Store(kGoodRecord, BibRecord("3003", {{"245", "00$aCats."}, Subject(" 0$aCats$xBehavior.")}));
    p.Index();
    std::map<std::int64_t, StoredRecord> before;
    for (const std::int64_t id : {3001, 3002, 3003}) before[id] = p.Read(id);
    p.WriteSettings(true);

    CorrectionRequest poison = Railways();
    if (row.request) row.request(poison);
    p.Queue(poison, "a.cor");
    if (row.file) row.file(p, p.queue + "a.cor");
    p.Queue(CatsRequest(), "b.cor");

    if (row.trouble) row.trouble(p);
    EXPECT_EQ(p.Run(), row.status) << ::testing::PrintToString(p.ui.boxes);
    if (row.undo) row.undo(p);

    bool said = false;
    for (const std::string& line : p.NotWorkedLines())
      said = said || (line.starts_with(p.queue + "a.cor\t") && line.find(row.not_worked) != std::string::npos);
    EXPECT_TRUE(said) << ::testing::PrintToString(p.NotWorkedLines());
    if (!row.box.empty()) {
      bool shown = false;
      for (const std::string& box : p.ui.boxes) shown = shown || box.find(row.box) != std::string::npos;
      EXPECT_TRUE(shown) << ::testing::PrintToString(p.ui.boxes);
    }
    const std::vector<std::string> files = FilesIn(p.queue);
    const bool aside = std::find(files.begin(), files.end(), "a.cor.refused") != files.end();
    const bool back = std::find(files.begin(), files.end(), "a.cor") != files.end();
    EXPECT_EQ(aside, row.end == End::kSetAside) << ::testing::PrintToString(files);
    EXPECT_EQ(back, row.end == End::kBackInQueue) << ::testing::PrintToString(files);

    EXPECT_EQ(p.Read(kGoodRecord) != before[kGoodRecord], !row.next_start) << "the good request in the first start";
    if (row.next_start) {
      EXPECT_EQ(p.Run(), 0) << ::testing::PrintToString(p.ui.boxes);
      EXPECT_NE(p.Read(kGoodRecord), before[kGoodRecord]) << "the good request in the next start";
    }
    if (row.end == End::kSetAside) {
      for (const std::int64_t id : kPoisonRecords) EXPECT_EQ(p.Read(id), before[id]) << id;
    }
  }
}

}  // namespace
}  // namespace quillmend::application
