// Candidate records per second of a test-mode run of one request over the
// 10,000 records of an SQLite catalogue that the request finds and changes,
// against merely retrieving those records through the reader. Time the two
// modes as whole processes, paired:
//
//   qm_correction_run_bench run          the program with the settings'
//                                        defaults: start-up, intake, the
//                                        search, each record changed
//   qm_correction_run_bench run-reports  the same writing every report file
//                                        (details, the records changed as
//                                        MARC, text and before-and-after
//                                        pairs, the summary)
//   qm_correction_run_bench retrieve     the reader's RetrieveBibRecord of
//                                        each of the same records
//
// The catalogue (built by the loader and indexed) is kept in the build
// folder, so that only the first call of either mode builds it. Each mode
// prints the records it handled and their rate.
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <stdexcept>
#include <string>

#include "application/clock.h"
#include "application/correction_request.h"
#include "application/correction_run.h"
#include "application/headless_front_end.h"
#include "application/notice_sender.h"
#include "application/password_scramble.h"
#include "catalogue_index/catalogue_index.h"
#include "catalogue_loader/catalogue_loader.h"
#include "common/component_error.h"
#include "ilsreader/quorle_class7.h"
#include "marc/utf8_marc_record.h"

namespace {

using namespace quillmend;

// Both modes compare their count with this and exit 1 on a difference. The kept catalogue is
// recognised by kMarker alone, so a new number here needs a new marker, or a catalogue of the old
// size is taken as complete.
constexpr int kRecords = 10000;
constexpr const char* kMarker = "QM_BENCH_CORRECTION_RUN_10000";
const std::string kFolder = QM_BENCH_CATALOGUE_DIR;

// A file that cannot be opened reads as an empty string, with no error raised.
std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A record of a common size that holds the heading the request changes.
std::string Record(marc::Utf8MarcRecordClass& r, int id) {
  r.NewRecord("a", "m");
  r.FldAddGeneric("001", "", std::to_string(id));
  // The literals are split after \x1F because a hex escape takes in every hex digit that follows:
  // "\x1Fa" would be read as one escape, not as the delimiter and subfield code a.
  r.FldAddGeneric("100", "1 ", "\x1F" "aSmith, John,\x1F" "d1950-");
  r.FldAddGeneric("245", "10", "\x1F" "aRecord " + std::to_string(id) + " of the run :\x1F" "bon cats and their ways /\x1F" "cJohn Smith.");
  r.FldAddGeneric("260", "  ", "\x1F" "aLondon :\x1F" "bHarwick & Sons,\x1F" "c1999.");
  r.FldAddGeneric("300", "  ", "\x1F" "axii, 312 pages :\x1F" "billustrations ;\x1F" "c24 cm");
  r.FldAddGeneric("500", "  ", "\x1F" "aIncludes bibliographical references and index.");
  // The heading the request looks for. It ends in a full stop here, while the request's OldField
  // is written without one.
  r.FldAddGeneric("650", " 0", "\x1F" "aCats\x1F" "xBehavior.");
  // A second 650 that the request does not name, so the right field has to be picked out among
  // several.
  r.FldAddGeneric("650", " 0", "\x1F" "aPets\x1F" "zEngland\x1F" "xHistory.");
  r.FldAddGeneric("700", "1 ", "\x1F" "aJones, Mary.");
  return r.MarcRecordOut();
}

// Writes the ODBC set-up on every call, since the environment variables last no longer than the
// process, then returns early if the marker row shows a finished catalogue; otherwise it deletes
// the database and builds it afresh.
void PrepareCatalogue() {
  ::mkdir(kFolder.c_str(), 0700);
  const std::string db = kFolder + "/catalogue.db";
  // The unnamed stream is closed at the end of the statement, so the file is complete on disk
  // before the first connection needs it.
  std::ofstream(kFolder + "/odbcinst.ini") << "[QM SQLite]\nDriver=" QM_SQLITE_ODBC_DRIVER "\n";
  // Two sources for one database: QmBenchWriter, which builds it, and QmBench, which opens it with
  // mode=ro. The timed modes use the second, so they leave the kept catalogue as it was for the
  // next call.
  std::ofstream(kFolder + "/odbc.ini") << "[QmBenchWriter]\nDriver=QM SQLite\nDatabase=" << db
                                       << "\nLoadExt=" QM_SQLITE_EXT "\nTimeout=5000\n\n"
                                       << "[QmBench]\nDriver=QM SQLite\nDatabase=file:" << db
                                       << "?mode=ro\nLoadExt=" QM_SQLITE_EXT "\nTimeout=5000\n";
  ::setenv("ODBCSYSINI", kFolder.c_str(), 1);
  ::setenv("ODBCINI", (kFolder + "/odbc.ini").c_str(), 1);
  Context context;
  ilsreader::QuorleDllClass6 layer(context);
  layer.DSN("QmBenchWriter");
  layer.uID("bench");
  layer.PWD("unused");
  if (!layer.ConnectToVuzoder()) throw std::runtime_error("no catalogue: " + layer.OdbcErrorText());
  try {
    // A missing table raises ComponentError, which is swallowed below; that and any value other
    // than "done" both lead on to the rebuild.
    layer.SQLString(std::string("SELECT VERSION FROM VERSIONS WHERE MODULE = '") + kMarker + "'");
    layer.ExecuteSQL(0);
    layer.GetNextRow(-1);
    if (layer.CurrentRow(1) == "done") return;
  } catch (const ComponentError&) {
    // No catalogue yet.
  }
  // Disconnected before the file is removed, since an open connection would go on using the
  // deleted file; the connection after it starts on a new one.
  layer.Disconnect();
  std::remove(db.c_str());
  if (!layer.ConnectToVuzoder()) throw std::runtime_error("no catalogue: " + layer.OdbcErrorText());
  tools::CatalogueLoader loader(layer);
  loader.RunScript(ReadText(std::string(QM_DB_SCHEMA_DIR) + "/sqlite.sql"));
  // One transaction spans all the records and the marker, which saves a commit for each record and
  // means an interrupted build leaves no marker behind.
  loader.BeginTransaction();
  tools::CatalogueIndexer indexer(loader.Runner());
  marc::Utf8MarcRecordClass record;
  for (int id = 1; id <= kRecords; ++id) {
    // The same text is stored and indexed, so what the search finds agrees with the record then
    // retrieved.
    const std::string text = Record(record, id);
    loader.StoreRecord(tools::RecordKind::kBibliographic, id, text);
    std::string error;
    if (!indexer.IndexRecord(tools::RecordKind::kBibliographic, id, text, error)) throw std::runtime_error(error);
  }
  indexer.Finish();
  loader.Execute("INSERT INTO LIBRARY VALUES (1, 'Main', 'Main Library', 'XMAIN')");
  loader.Execute("INSERT INTO CAT_PROFILE VALUES (1, 'batch', 'N', 'Y', 'N', 'N', 'N', 'N', 'N', 'N', 'N', 'N', "
                 "'N', 'N')");
  // The same user name that Run writes as UID in the settings.
  loader.Execute("INSERT INTO CAT_OPERATOR VALUES ('bench', 1)");
  // Written last: a build cut short is built again.
  loader.Execute("INSERT INTO VERSIONS VALUES (?, 'done')", {std::string(kMarker)});
  loader.Commit();
}

// A private folder under the kept one, emptied.
std::string Fresh(const std::string& name) {
  // The name must not be empty: the path would then be the kept folder itself, and the catalogue
  // would be deleted with it.
  const std::string path = kFolder + "/" + name;
  std::filesystem::remove_all(path);
  std::filesystem::create_directories(path);
  ::chmod(path.c_str(), 0700);
  // Ends in a slash because callers append file names directly.
  return path + "/";
}

int Run(bool reports_on) {
  const std::string settings = Fresh("settings");
  const std::string queue = Fresh("queue");
  const std::string reports = Fresh("reports");
  ::setenv("TMPDIR", Fresh("tmp").c_str(), 1);
  {
    // The inner block closes the stream, so the settings are fully written before the program
    // reads them.
    std::ofstream out(settings + "Quillmend.INI", std::ios::binary);
    out << "[General]\r\nInterval=0\r\nCorrectionPath=#" << queue
        << "\r\n[LogFiles]\r\n"
        << (reports_on ? "WriteChangedRecordsToFile=TRUE\r\nWriteDetailsOfChanges=TRUE\r\nWriteSummaryReport=TRUE\r\n" : "")
        << "FolderForReports=" << reports << "\r\n[ODBC]\r\nDSN=QmBench\r\nUID=bench\r\nPWD=unused\r\nTNP=main.\r\n"
        << "[Vuzoder]\r\nUID=bench\r\n[Validation]\r\nValidationScheme=2\r\n";
  }
  ::chmod((settings + "Quillmend.INI").c_str(), 0600);
  application::CorrectionRequest r;
  r.ActionType = 0;
  r.CharacterSet = "U";
  r.OldAuthoritySubjectSystemCode = "a";
  // Old and new tag and indicators are the same, so the correction alters just subfield x, from
  // Behavior to Psychology.
  r.OldTag = r.NewTag = "150";
  r.OldIndicators = r.NewIndicators = "  ";
  r.OldField = "\x1F" "aCats\x1F" "xBehavior";
  r.NewField = "\x1F" "aCats\x1F" "xPsychology";
  marc::Utf8MarcRecordClass record;
  application::PasswordScrambler scrambler;
  // Returns the reason for a refusal, or an empty string on success. The file goes into the folder
  // the settings give as CorrectionPath, where the run picks it up.
  const std::string refused = application::WriteCorrectionRequest(queue + "bench.cor", record, scrambler, r);
  if (!refused.empty()) throw std::runtime_error(refused);

  application::SystemClock clock;
  std::ofstream quiet("/dev/null");
  application::HeadlessOptions options;
  // Starting at once and leaving when idle let app.Run() return with nobody at the controls.
  options.start = true;
  options.exit_when_idle = true;
  options.test_mode = true;
  application::HeadlessFrontEnd ui(quiet, clock, options);
  application::LoggingNoticeSender notices;
  application::CorrectionRun run(notices);
  application::QuillmendOptions core;
  core.settings_folder = settings;
  core.test_mode = true;
  application::Quillmend app(ui, clock, run, core);
  // The front end and the program refer to each other: the program takes the front end when
  // constructed, so the front end can be given the program only afterwards, and before Run().
  ui.Attach(app);
  // The printed rate covers app.Run() alone; timing the whole process also takes in the set-up
  // above.
  const auto began = std::chrono::steady_clock::now();
  const int status = app.Run();
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
  const int examined = app.Counters().RecordsInspected;
  std::printf("run: %d candidate records, %d changed, %.0f records/s, exit status %d\n", examined,
              app.Counters().TotalRecordsChanged, examined / seconds, status);
  // The number changed is printed but not checked; a short count of examined records or a non-zero
  // status fails the run.
  return examined == kRecords && status == 0 ? 0 : 1;
}

int Retrieve() {
  Context context;
  context.settings_folder = Fresh("reader-settings");
  ilsreader::QuorleClass7 reader(context);
  reader.DSN("QmBench");
  reader.uID("bench");
  reader.PWD("unused");
  reader.TableNamePrefix("main.");
  const auto began = std::chrono::steady_clock::now();
  int found = 0;
  for (int id = 1; id <= kRecords; ++id) {
    // Record numbers run from 1 to kRecords, just as PrepareCatalogue stored them.
    reader.RetrieveBibRecord(std::to_string(id));
    if (!reader.BibRecord().empty()) ++found;
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
  // The rate counts records found, not asked for: 9,000 found in 3 seconds prints 3000 records/s,
  // and the shortfall gives exit status 1.
  std::printf("retrieve: %d records, %.0f records/s\n", found, found / seconds);
  return found == kRecords ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  // Any other number of arguments leaves the mode empty, which gets the usage message before a
  // catalogue is built.
  const std::string mode = argc == 2 ? argv[1] : "";
  if (mode != "run" && mode != "run-reports" && mode != "retrieve") {
    std::cerr << "usage: qm_correction_run_bench run|run-reports|retrieve\n";
    return 2;
  }
  try {
    // Needed by both modes even when the catalogue exists, because it also sets the ODBC variables
    // through which QmBench is found.
    PrepareCatalogue();
    return mode == "retrieve" ? Retrieve() : Run(mode == "run-reports");
  } catch (const std::exception& e) {
    std::cerr << "qm_correction_run_bench: " << e.what() << "\n";
    return 1;
  }
}
