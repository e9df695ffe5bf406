/*
 * Prepares a catalogue, a queue and settings for whole correction runs, starts the program and
 * reads back what it left. The constructor empties the record tables and makes the folders; Store,
 * Index, WriteSettings and Queue fill them before Run or RunProgram is called. WriteSettings
 * copies the folder strings and the operator in rows_ into the settings text, so a change to
 * either has to come first. RunProgram takes a child process's output line by line through a small
 * socket, which lets a signal be timed to a line. Read and Report fetch the results, and Corrected
 * gives a text to compare them with.
 */
#include "run_test_support.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <stdexcept>

#include "catalogue_index/catalogue_index.h"
#include "correction/marc_corr_class_utf8.h"
#include "ilsreader/quorle_class7.h"

namespace quillmend::application::testing {
namespace {

// The program's output goes through a socket whose send buffer holds only
// a few lines: a program that runs ahead of its reader waits in its next
// write. out[1] is the program's end.
void OutputSocket(int (&out)[2]) {
  if (::socketpair(AF_UNIX, SOCK_STREAM, 0, out) != 0) throw std::runtime_error("socketpair failed");
  // The kernel raises so small a request to its own minimum. How many lines that minimum holds is
  // not known here, which is why LinesAhead measures it.
  const int smallest = 1;
  ::setsockopt(out[1], SOL_SOCKET, SO_SNDBUF, &smallest, sizeof smallest);
}

// Takes the next line of `fd` (or what there is of it, when the writer has
// not ended it yet) and no more: the lines behind it stay in the socket and
// keep the writer waiting. "" at the end of the output.
std::string TakeLine(int fd) {
  char buffer[4096];
  for (;;) {
    // MSG_PEEK copies the waiting bytes without removing them, so the line's length is known
    // before anything is taken. With "AB\nCD" waiting, size becomes 3 and "CD" stays in the
    // socket.
    const ssize_t n = ::recv(fd, buffer, sizeof buffer, MSG_PEEK);
    if (n < 0 && errno == EINTR) continue;
    // An error other than an interrupted call ends the output just as a closed writer does.
    if (n <= 0) return {};
    const void* end = std::memchr(buffer, '\n', static_cast<std::size_t>(n));
    // Without a newline in the peeked bytes, all of them are taken. A line longer than the buffer
    // therefore comes back in several pieces, which the caller has to join.
    const std::size_t size =
        end != nullptr ? static_cast<std::size_t>(static_cast<const char*>(end) - buffer) + 1 : static_cast<std::size_t>(n);
    ssize_t taken = 0;
    do {
      taken = ::recv(fd, buffer, size, 0);
    } while (taken < 0 && errno == EINTR);
    if (taken != static_cast<ssize_t>(size)) throw std::runtime_error("the program's output was cut short");
    return std::string(buffer, size);
  }
}

}  // namespace

int LinesAhead() {
  // The static initializer runs the measurement on the first call only; later calls return the
  // stored count.
  static const int lines = [] {
    int out[2];
    OutputSocket(out);
    ::fcntl(out[1], F_SETFL, O_NONBLOCK);
    // The count holds for lines of about this length, 21 bytes with the newline. Nobody reads the
    // other end, so the non-blocking flag is what ends the loop: a full buffer makes write fail
    // instead of waiting for ever.
    const std::string line = "STATUS WORKING 33/40\n";
    int written = 0;
    while (::write(out[1], line.data(), line.size()) == static_cast<ssize_t>(line.size())) ++written;
    ::close(out[0]);
    ::close(out[1]);
    return written;
  }();
  return lines;
}

CatalogueProgram::CatalogueProgram(Engine engine) {
  catalogue_ = ilsreader::testing::TestCatalogue::Get(engine);
  // Without an engine the folder strings stay empty and catalogue_ stays null. Most other methods
  // dereference it unchecked, so a test has to ask Available() first.
  if (catalogue_ == nullptr) return;
  rows_ = batchcat::testing::AddCataloguingRows(*catalogue_);
  // The process's catalogue starts without records for each program, so
  // that the tests of one process do not meet each other's.
  for (const char* table : {"BIB_DATA", "BIB_MASTER", "BIB_HISTORY", "BIB_HISTORY_DATA", "BIB_INDEX", "HEADING",
                            "BIB_HEADING", "SUBDIVISION", "BIB_SUBDIVISION", "HEADING_SUBDIVISION"})
    catalogue_->Loader().Execute("DELETE FROM " + catalogue_->Setup().prefix + table);
  queue = scratch.Folder("q/subjects/approved");
  reports = scratch.Folder("reports");
  ils = scratch.Folder("ils");
  batchcat::testing::WriteIlsSettings(ils, catalogue_->Setup());
}

CatalogueProgram::~CatalogueProgram() {
  // The rows were added only if the constructor got a catalogue, so only then are there any to
  // remove.
  if (catalogue_ != nullptr) batchcat::testing::RemoveCataloguingRows(*catalogue_);
}

void CatalogueProgram::Store(std::int64_t id, const std::string& record, const std::string& library) {
  tools::RecordRows rows;
  rows.library_id = library;
  catalogue_->Loader().StoreRecord(tools::RecordKind::kBibliographic, id, record, rows);
  // The record is in the catalogue from here on, but its index entries are made only when Index()
  // goes through this list.
  to_index_.emplace_back(id, record);
}

void CatalogueProgram::Index() {
  tools::CatalogueIndexer indexer(catalogue_->Loader().Runner());
  for (const auto& [id, record] : to_index_) {
    std::string error;
    // A failure throws before Finish() and before the list is cleared, so the records stay listed
    // as not yet indexed.
    if (!indexer.IndexRecord(tools::RecordKind::kBibliographic, id, record, error))
      throw std::runtime_error("record " + std::to_string(id) + " cannot be indexed: " + error);
  }
  indexer.Finish();
  // Clearing the list lets a test store more records and call Index() again without indexing the
  // earlier ones twice.
  to_index_.clear();
}

void CatalogueProgram::ReadOnlyBatchCat() {
  // A copy, so that the data source changed below does not alter the catalogue's own setup, which
  // Read and WriteSettings still use.
  ilsreader::testing::EngineSetup s = catalogue_->Setup();
  s.batchcat_dsn = s.reader_dsn;
  batchcat::testing::WriteIlsSettings(ils, s);
  // When the reader already is the cataloguing operator, a second row for the same operator is not
  // inserted.
  if (s.reader_uid != rows_.operator_id)
    catalogue_->Loader().Execute("INSERT INTO " + s.prefix + "CAT_OPERATOR VALUES (?, 1)", {s.reader_uid});
  // WriteSettings takes the [Vuzoder] login from rows_, so settings written before this point
  // would still name the earlier operator.
  rows_.operator_id = s.reader_uid;
  rows_.password = s.reader_pwd;
}

void CatalogueProgram::WriteSettings(bool production, const std::string& extra, int validation_scheme) {
  const ilsreader::testing::EngineSetup& s = catalogue_->Setup();
  // Values go in unescaped, and `extra` comes last: a bare key at its start falls into
  // [Validation], while a section header in it opens a new section.
  settings_text_ = "[General]\r\nInterval=0\r\nCorrectionPath=#" + queue +
                   "\r\n[LogFiles]\r\nWriteChangedRecordsToVuzoder=" + (production ? "TRUE" : "FALSE") +
                   "\r\nWriteChangedRecordsToFile=TRUE\r\nWriteDetailsOfChanges=TRUE\r\nWriteSummaryReport=TRUE\r\n"
                   "WriteUpdateErrors=TRUE\r\nWriteSubfield6=TRUE\r\nFolderForReports=" + reports +
                   "\r\n[ODBC]\r\nDSN=" + s.reader_dsn + "\r\nUID=" + s.reader_uid + "\r\nPWD=" + s.reader_pwd +
                   "\r\nTNP=" + s.prefix + "\r\n[Vuzoder]\r\nIniPath=" + ils + "\r\nUID=" + rows_.operator_id +
                   "\r\nPWD=" + rows_.password + "\r\nCatalogingLocation=" + std::to_string(rows_.location) +
                   "\r\n[Validation]\r\nValidationScheme=" + std::to_string(validation_scheme) + "\r\n" + extra;
  scratch.WriteSettings(settings_text_);
  const std::string program = scratch.Folder("config/quillmend");
  ::chmod((scratch.Root() + "/config").c_str(), 0700);
  ::chmod(program.c_str(), 0700);
  // The same text as in the scratch settings, at the path where the child looks for it once
  // RunProgram has set XDG_CONFIG_HOME.
  WriteFile(ProgramSettingsFile(), settings_text_);
  ::chmod(ProgramSettingsFile().c_str(), 0600);
}

void CatalogueProgram::Queue(const CorrectionRequest& request, const std::string& name) {
  // The two are joined without a separator, so `queue` has to end in one.
  WriteRequest(queue + name, request);
}

int CatalogueProgram::Run(bool test_mode_option, std::optional<DateTime> stop_at) {
  run = std::make_unique<CorrectionRun>(notices);
  QuillmendOptions options;
  options.settings_folder = scratch.SettingsFolder();
  options.test_mode = test_mode_option;
  app = std::make_unique<Quillmend>(ui, clock, *run, options);
  // The handlers must be in place before app->Run(), which is where the front end can call them.
  // The first posts the start command, the second posts the exit command once the program is idle;
  // that exit is what brings Run back to the test.
  ui.on_ready = [this, stop_at] {
    Command start{CommandKind::kStart};
    if (stop_at) {
      start.kind = CommandKind::kLater;
      start.schedule.start = clock.Now();
      start.schedule.stop_set = true;
      start.schedule.stop = *stop_at;
    }
    app->Post(start);
  };
  ui.on_idle = [this] { app->Post(Command{CommandKind::kExit}); };
  return app->Run();
}

int CatalogueProgram::RunProgram(const std::vector<std::string>& args,
                                 const std::function<bool(const std::string&)>& on_line, int signal) {
  output_.clear();
  // A signal sent at a line lands at most LinesAhead() lines later, however
  // slow this process is to read: the program waits in its next write.
  int out[2];
  OutputSocket(out);
  const std::string config = scratch.Root() + "/config";
  // Under the leak checker, the PostgreSQL driver's few allocations kept
  // for the life of the process are not the program's.
  const std::string suppressions = scratch.Root() + "/lsan.supp";
  WriteFile(suppressions, "leak:psqlodbca.so\n");
  const char* lsan = std::getenv("LSAN_OPTIONS");
  // Options already set in the environment are kept and ours is appended after a colon:
  // "verbosity=1" becomes "verbosity=1:suppressions=" and the path.
  const std::string lsan_options =
      (lsan != nullptr && *lsan != '\0' ? std::string(lsan) + ":" : std::string()) + "suppressions=" + suppressions;
  // The child sends both standard output and standard error into the socket, so lines of either
  // kind reach on_line. The parent closes its copy of out[1] afterwards; while that copy was open,
  // TakeLine would never see the end of the output.
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(out[1], STDOUT_FILENO);
    ::dup2(out[1], STDERR_FILENO);
    ::close(out[0]);
    ::close(out[1]);
    const int null = ::open("/dev/null", O_RDONLY);
    ::dup2(null, STDIN_FILENO);
    ::setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    ::setenv("QUILLMEND_PROGRESS_MS", "0", 1);
    ::setenv("LSAN_OPTIONS", lsan_options.c_str(), 1);
    // The pointers refer to strings owned by run_under and args, which outlive the execv call. The
    // first entry is what gets executed, and execv does not search PATH, so a wrapper in run_under
    // needs its path. If execv fails, the child exits with 127 and RunProgram returns that.
    std::vector<char*> argv;
    for (const std::string& a : run_under) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(const_cast<char*>(QM_QUILLMEND_EXE));
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  ::close(out[1]);
  // One line at a time: a read of all the socket holds would empty it while
  // `on_line` still looks at the first of those lines, and the program
  // could write as many again before the signal.
  std::string pending;
  // After the signal on_line is not called again, but the remaining lines are still read into
  // output_. With a wrapper in run_under, pid is the wrapper's process and the signal goes there.
  bool killed = false;
  for (std::string piece; !(piece = TakeLine(out[0])).empty();) {
    pending += piece;
    // A piece without a newline is only part of a line: "STATUS WOR" waits here until "KING\n"
    // completes it, and on_line sees the whole line once.
    if (pending.back() != '\n') continue;
    pending.pop_back();
    output_.push_back(std::move(pending));
    pending.clear();
    if (!killed && on_line && on_line(output_.back())) {
      ::kill(pid, signal);
      killed = true;
    }
  }
  // A last line that was never ended, as when the program is killed in mid-write, is kept in
  // output_ but not shown to on_line.
  if (!pending.empty()) output_.push_back(pending);
  ::close(out[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  // A child ended by signal 9 gives 137, which keeps it apart from a normal exit with status 9.
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return WEXITSTATUS(status);
}

StoredRecord CatalogueProgram::Read(std::int64_t id) {
  Context context;
  // The reader gets a settings folder of its own, apart from the one the run uses.
  context.settings_folder = scratch.Folder("reader-settings");
  ilsreader::QuorleClass7 reader(context);
  const ilsreader::testing::EngineSetup& s = catalogue_->Setup();
  reader.DSN(s.reader_dsn);
  reader.uID(s.reader_uid);
  reader.PWD(s.reader_pwd);
  reader.TableNamePrefix(s.prefix);
  StoredRecord r;
  reader.RetrieveBibRecord(std::to_string(id));
  r.record = reader.BibRecord();
  int set = 0;
  reader.BindParameter(1, 1, 4, id);
  reader.ExecuteSQL("SELECT LIBRARY_ID, SUPPRESS_IN_OPAC, UPDATE_DATE FROM " + s.prefix + "BIB_MASTER WHERE BIB_ID = ?",
                    set);
  while (reader.GetNextRow(set)) r.master += reader.CurrentRow(1) + "|" + reader.CurrentRow(2) + "|" + reader.CurrentRow(3);
  // The id is bound anew for the second statement. For an id with no rows, master and history
  // simply stay empty.
  reader.BindParameter(1, 1, 4, id);
  reader.ExecuteSQL("SELECT ACTION_DATE, OPERATOR_ID, ACTION_TYPE_ID FROM " + s.prefix +
                        "BIB_HISTORY WHERE BIB_ID = ? ORDER BY ACTION_DATE",
                    set);
  while (reader.GetNextRow(set))
    r.history += reader.CurrentRow(1) + "|" + reader.CurrentRow(2) + "|" + reader.CurrentRow(3) + "\n";
  return r;
}

std::string CatalogueProgram::Report(const std::string& suffix) const {
  const std::vector<std::string> names = FilesIn(reports);
  // Searched from the back, so the last matching name in the list wins.
  for (auto name = names.rbegin(); name != names.rend(); ++name) {
    // The prefix is 8 characters and the stamp 16, and the exact length keeps one suffix from
    // matching a longer one: "Worked.txt" also ends a NotWorked.txt name, but that name is 3
    // characters too long.
    if (name->starts_with("RuduRod.") && name->ends_with(suffix) && name->size() == 8 + 16 + suffix.size())
      return ReadFile(reports + *name);
  }
  return {};
}

std::vector<std::string> CatalogueProgram::ReportLines(const std::string& suffix) const {
  std::vector<std::string> lines;
  const std::string text = Report(suffix);
  // "a\r\nb" gives "a" and "b". A final "\r\n" adds no empty line, because the loop stops at the
  // end of the text, while a blank line in the middle is kept as "".
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t end = text.find("\r\n", at);
    if (end == std::string::npos) {
      lines.push_back(text.substr(at));
      break;
    }
    lines.push_back(text.substr(at, end - at));
    at = end + 2;
  }
  return lines;
}

std::vector<std::string> CatalogueProgram::NotWorkedLines() const {
  std::vector<std::string> lines;
  for (const std::string& line : ReportLines("NotWorked.txt")) {
    // In a line without a tab, find returns npos and adding 1 wraps to 0, so the whole line is
    // kept.
    if (!line.empty()) lines.push_back(line.substr(line.find('\t') + 1));
  }
  return lines;
}

std::string CatalogueProgram::Corrected(const CorrectionRequest& request, const std::string& record) {
  FakeFrontEnd front_end;
  FakeClock fake_clock;
  NotBuiltServices none;
  QuillmendOptions options;
  options.settings_folder = scratch.Folder("corrected-settings");
  Quillmend setup(front_end, fake_clock, none, options);
  // The request has to be in place before SetUpCorrectionEngine(), which is called without
  // arguments.
  setup.Request() = request;
  setup.SetUpCorrectionEngine();
  setup.Engine().CharacterSet("U");
  std::string text = record;
  const int answer = setup.Engine().ChangeThisRecord(text);
  // The engine works on `text` in place. For an answer other than 0 or 2 the untouched `record` is
  // returned, whatever happened to the copy.
  return answer == 0 || answer == 2 ? text : record;
}

CorrectionRequest CatsRequest() {
  CorrectionRequest r = SampleRequest("Cats", "Cats");
  r.ActionType = 0;
  r.OldTag = r.NewTag = "150";
  r.OldIndicators = r.NewIndicators = "  ";
  // The literal is split after \x1F because a hex escape takes every hex digit that follows:
  // unsplit, the "aC" of "aCats" would be read as part of the number. The second \x1F needs no
  // split, as "x" is not a hex digit.
  r.OldField = "\x1F" "aCats\x1FxBehavior";
  r.NewField = "\x1F" "aCats\x1FxPsychology";
  r.EmailAddress = "cataloguer@example.org";
  return r;
}

std::pair<std::string, std::string> Subject(const std::string& body) { return {"650", body}; }

}  // namespace quillmend::application::testing
