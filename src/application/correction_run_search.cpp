// The candidate records of a request: the numbers of its records-to-correct
// file, and the records the catalogue's heading and subdivision index
// tables link to the old heading. Every value of the request reaches SQL as
// a bound parameter; a LIKE pattern has its "%", "_" and "\" escaped.
#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <optional>
#include <sstream>
#include <utility>

#include <unistd.h>

#include "application/correction_run.h"
#include "application/quillmend.h"
#include "common/ascii.h"
#include "common/component_error.h"
#include "ilsreader/quorle_class7.h"
#include "marc/utf8_marc_file.h"
#include "marc/utf8_marc_record.h"
#include "platform/file_ops.h"

namespace quillmend::application {
namespace {

constexpr char kDelimiter = '\x1F';

// Input parameter types of the reader's BindParameter.
constexpr int kInput = 1;
constexpr int kText = 12;
constexpr int kNumber = 4;

// `text` as a LIKE pattern that matches it exactly, for LIKE ? ESCAPE '\'.
std::string LikeLiteral(std::string_view text) {
  std::string out;
  for (const char c : text) {
    if (c == '%' || c == '_' || c == '\\') out += '\\';
    out += c;
  }
  return out;
}

// The value of the last subfield of `field`: after its last delimiter and
// code, or the whole text when it holds none.
std::string LastSubfieldValue(const marc::Utf8MarcRecordClass& record, std::string_view field) {
  const std::int32_t at = record.Rat(field, std::string(1, kDelimiter));
  if (at == 0) return std::string(field);
  const std::size_t from = static_cast<std::size_t>(at) + 1;
  return from < field.size() ? std::string(field.substr(from)) : std::string();
}

// A heading that begins with $v, $x, $y or $z: the engine changes it as a
// subdivision wherever it stands, so only the subdivision index finds its
// records.
bool IsSubdivisionString(std::string_view field) {
  return field.size() >= 2 && field[0] == kDelimiter && std::string_view("vxyz").find(field[1]) != std::string_view::npos;
}

// The index's heading type of the subject fields a subject system code
// names: the index keys them by their second indicator (0 a, 1 b, 2 c,
// 3 d, 5 k, 6 v, 7 z), the engine reads "n" as "a", and "r", "s" and a
// source after "z" as a second indicator 7. "" for any ("*").
std::string IndexHeadingType(std::string_view code) {
  if (code.empty() || code == "*") return {};
  switch (code[0]) {
    case 'n': return "a";
    case 'r':
    case 's':
    case 'z': return "z";
    default: return std::string(1, code[0]);
  }
}

// Lines as the file's sequential reading gives them: a line ends at CR or
// CR LF; a line feed alone stays in the line.
std::vector<std::string> CrLines(const std::string& data) {
  std::vector<std::string> lines;
  std::string line;
  for (std::size_t i = 0; i < data.size(); ++i) {
    if (data[i] == '\r') {
      lines.push_back(line);
      line.clear();
      if (i + 1 < data.size() && data[i + 1] == '\n') ++i;
    } else {
      line += data[i];
    }
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

bool IsDigit(char c) { return common::IsAsciiDigit(static_cast<unsigned char>(c)); }

bool OneOf(char c, std::string_view set) { return set.find(c) != std::string_view::npos; }

// A MARC file when the file's first 1005 octets (or the most of 905, 805,
// ... 5 that it holds) look like the start of a MARC record and its first
// record ends as a record does and holds a delimiter; nothing when it is
// too short for any of them; else a list.
enum class Shape { kList, kMarc, kNothing };

Shape ShapeOf(const std::string& data) {
  for (const std::string& line : CrLines(data)) {
    const std::string_view t = common::Trim(line);
    if (t.empty()) continue;
    if (IsDigit(t[0]) && (t.size() <= 100 || t.find_first_of("\t\r\n") != std::string_view::npos))
      return Shape::kList;
    break;
  }
  std::size_t probe = 1005;
  while (probe > data.size() && probe > 5) probe -= 100;
  if (probe > data.size()) return Shape::kNothing;
  const std::string_view p(data.data(), probe);
  for (int i = 0; i < 5; ++i) {
    if (!IsDigit(p[static_cast<std::size_t>(i)])) return Shape::kList;
  }
  if (probe < 22 || !OneOf(p[5], "acdnsxp") || !OneOf(p[8], " a") || !OneOf(p[9], " a") || p.substr(10, 2) != "22" ||
      p.substr(20, 2) != "45")
    return Shape::kList;
  const std::size_t length = std::stoul(std::string(p.substr(0, 5)));
  if (length < 2) return Shape::kList;
  // A first record the file does not hold whole is the file reader's to
  // say, as a record cut short.
  if (length > data.size()) return Shape::kMarc;
  // A line end says nothing here: some systems write one after each
  // record, and a field's text may hold one; no list ends as a record does.
  const std::string_view first(data.data(), length);
  if (first.substr(length - 2) != "\x1E\x1D" || first.find(kDelimiter) == std::string_view::npos)
    return Shape::kList;
  return Shape::kMarc;
}

// The folder the request in hand was queued in, where a file it names
// without a folder lies (in test mode, the folder of the queue file its
// copy was made from).
std::string QueuedIn(Quillmend& app) {
  const std::string path = app.QueueFileOf(app.RequestPath());
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

}  // namespace

// --- Heading text and search words ---

HeadingSearch MakeHeadingSearch(const marc::Utf8MarcRecordClass& record, std::string_view field) {
  auto n = [&](std::string_view text) { return record.NormString(text, true, "V"); };
  HeadingSearch search;
  std::string lead;
  const std::size_t pattern = field.find(std::string{kDelimiter, '*'});
  if (pattern != std::string_view::npos) {
    lead = std::string(field.substr(0, pattern));
    std::size_t at = pattern;
    // Only the pattern's first piece stands right after the lead: an
    // equality after any other piece (which may stand for any subfields)
    // is a word of the heading, not part of its beginning.
    bool first_piece = true;
    while (at < field.size()) {
      std::size_t end = field.find(kDelimiter, at + 1);
      if (end == std::string_view::npos) end = field.size();
      const std::string_view piece = field.substr(at + 1, end - at - 1);
      at = end;
      const bool first = std::exchange(first_piece, false);
      if (piece.size() < 2) continue;  // no code, or an empty value
      const char code = piece[0];
      std::string value(piece.substr(1));
      if (code != '*') {
        search.words.push_back(n(value));
        continue;
      }
      if (common::IsAsciiUpper(static_cast<unsigned char>(value[0]))) value.erase(0, 1);
      if (value.size() < 2 || value[1] != '=') continue;
      const std::string tail = value.substr(2);
      if (!tail.empty() && tail[0] == '*') {
        const std::string word = n(tail);
        if (!word.empty()) {
          search.words.push_back(word);
          continue;
        }
      }
      const std::string t = n(tail);
      if (t.empty()) continue;
      if (first && t[0] != '*') {
        lead = std::string(common::Trim(lead + " " + n(t)));
      } else {
        search.words.push_back(n(t));
      }
    }
  }
  const std::string_view from = lead.empty() ? field : std::string_view(lead);
  search.heading_text = std::string(common::Trim(n(record.RemoveDelimiters(from, " ", ""))));
  return search;
}

bool WordsOccurInOrder(std::string_view normal, const std::vector<std::string>& words) {
  std::size_t position = 1;
  for (const std::string& word : words) {
    const std::size_t found = position > normal.size() ? 0 : common::InStr(position, normal, word);
    if (found == 0) return false;
    position = found + word.size();
  }
  return true;
}

// --- The records-to-correct file ---

std::optional<std::string> CorrectionRun::ResolveRecordsToCorrectFile(Quillmend& app, const std::string& given) {
  std::optional<std::string> path = LinuxPathFromSetting(given);
  if (path && !path->empty() && (*path)[0] != '/') path = QueuedIn(app) + *path;
  // The file must lie in one of the queue folders, links resolved, so that
  // a request cannot have the program read (or later move) a file
  // anywhere else.
  std::string resolved;
  if (path) {
    if (char* real = ::realpath(path->c_str(), nullptr)) {
      resolved = real;
      std::free(real);
    }
  }
  bool inside = false;
  for (const QueueEntry& q : app.Options().QueueList) {
    char* real = ::realpath(q.Path.c_str(), nullptr);
    if (real == nullptr) continue;
    const std::string folder = std::string(real) + "/";
    std::free(real);
    if (!resolved.empty() && resolved.compare(0, folder.size(), folder) == 0) inside = true;
  }
  if (resolved.empty()) {
    app.PutRequestInHandAside("The file of records to correct " + given + " cannot be read");
    return std::nullopt;
  }
  if (!inside) {
    app.PutRequestInHandAside("The file of records to correct " + given + " lies outside the queue folders");
    return std::nullopt;
  }
  return resolved;
}

bool CorrectionRun::ReadRecordsToCorrectFile(Quillmend& app, RequestWork& work) {
  const std::string given = app.Request().RecordsToCorrectFile;
  const std::optional<std::string> resolved = ResolveRecordsToCorrectFile(app, given);
  if (!resolved) return false;
  // Opened once, without waiting on it (a FIFO in its place would hold the
  // program in the open), and read through that descriptor only.
  std::string why;
  const int fd = platform::OpenRegularFile(*resolved, why);
  if (fd < 0) {
    app.PutRequestInHandAside("The file of records to correct " + given + " cannot be read: " + why);
    return false;
  }
  const struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  std::string data;
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      app.PutRequestInHandAside("The file of records to correct " + given + " cannot be read: " + std::strerror(errno));
      return false;
    }
    if (n == 0) break;
    data.append(buffer, static_cast<std::size_t>(n));
  }
  records_file_ = *resolved;

  switch (ShapeOf(data)) {
    case Shape::kNothing:
      break;
    case Shape::kMarc:
      if (!GatherFromMarcFile(app, work, "/proc/self/fd/" + std::to_string(fd))) return false;
      break;
    case Shape::kList:
      GatherFromList(app, work, data);
      break;
  }
  app.Yield();
  app.Counters().CandidatesGathered = static_cast<std::int32_t>(work.candidates.Size());
  return true;
}

bool CorrectionRun::GatherFromMarcFile(Quillmend& app, RequestWork& work, const std::string& path) {
  const std::string& given = app.Request().RecordsToCorrectFile;
  marc::Utf8MarcRecordClass& record = app.GeneralRecord();
  marc::Utf8MarcFileClass& file = FileReader(app);
  try {
    file.OpenFile(path, false);
    std::string text;
    for (int n = 1;; ++n) {
      const bool read = file.ReadNextRecord(text, false);
      // What the reader could not make a record of, in its own words (a
      // line of the NotWorked report keeps them on one line).
      if (file.ReadLostBytes()) app.RecordPassedOver("-", "The file of records to correct: " + file.ReadErrorText());
      if (!read) break;
      app.Yield();
      const std::string where = "record " + std::to_string(n);
      record.MarcRecordIn(text);
      if (!record.IsMarcErrorText().empty()) {
        app.RecordPassedOver(where, "it is no MARC record: " + record.IsMarcErrorText());
      } else if (!record.FldFindFirst("001", "")) {
        app.RecordPassedOver(where, "it has no 001");
      } else {
        TakeNumber(app, work, record.FldText(), where, "its 001");
      }
    }
    file.CloseFile();
  } catch (const ComponentError& e) {
    file.CloseFile();
    app.PutRequestInHandAside("The file of records to correct " + given + " cannot be read: " + ErrorText(e));
    return false;
  }
  return true;
}

void CorrectionRun::GatherFromList(Quillmend& app, RequestWork& work, const std::string& data) {
  std::string line;
  int line_number = 0;
  auto end_line = [&] {
    ++line_number;
    if (line.empty()) return;
    const std::string where = "line " + std::to_string(line_number);
    std::size_t digits = 0;
    while (digits < line.size() && IsDigit(line[digits])) ++digits;
    if (digits == 0) {
      app.RecordPassedOver(where, "\"" + line + "\" does not begin with a record number");
    } else {
      TakeNumber(app, work, line.substr(0, digits), where, "its number");
    }
    line.clear();
  };
  for (std::size_t i = 0; i < data.size(); ++i) {
    if (i % 4096 == 0) app.Yield();
    const char c = data[i];
    if (c == '\r' || c == '\n') {
      // The empty line between CR and LF ends nothing.
      if (c == '\n' && i > 0 && data[i - 1] == '\r') continue;
      end_line();
    } else {
      line += c;
    }
  }
  if (!line.empty()) end_line();
}

void CorrectionRun::TakeNumber(Quillmend& app, RequestWork& work, const std::string& number,
                               const std::string& where, std::string_view what) {
  const std::string_view digits = common::Trim(number);
  if (digits.empty() || !std::all_of(digits.begin(), digits.end(), IsDigit)) {
    app.RecordPassedOver(where, std::string(what) + " \"" + number + "\" is no record number");
    return;
  }
  // Leading zeros name the same record. A number past the largest the
  // program takes is a candidate the catalogue holds no record of, as one
  // of the index would be.
  Gather(work, std::string(digits.substr(std::min(digits.find_first_not_of('0'), digits.size() - 1))));
}

void CorrectionRun::ArchiveRecordsToCorrectFile(Quillmend& app) {
  const std::string& archives = app.Options().LogFiles.FolderForArchives;
  // Test mode leaves every file as it was, so that production can follow.
  if (records_file_.empty() || archives.empty() || !app.ProductionMode()) return;
  const std::string name = records_file_.substr(records_file_.rfind('/') + 1);
  const std::string target = archives + name;
  platform::FileOpResult moved = platform::RenameNoReplace(records_file_, target);
  if (!moved.ok && !platform::FileMode(target)) {
    // Another file system: a copy, then the original goes.
    moved = platform::CopyFileReplacing(records_file_, target);
    if (moved.ok) moved = platform::RemoveFile(records_file_);
  }
  if (!moved.ok)
    app.Note("The file of records to correct " + records_file_ + " stays where it is: it cannot be moved to " +
             target + " (" + moved.message + ")");
  records_file_.clear();
}

// --- The index searches ---

void CorrectionRun::Gather(RequestWork& work, const std::string& number) {
  if (work.candidates.Contains(number) || work.unchanged.Contains(number)) return;
  work.candidates.Add(number);
  ++work.pass_count;
  if (work.pass_count > kPassLimit) work.overflow = true;
}

void CorrectionRun::SearchIndexes(Quillmend& app, RequestWork& work) {
  const CorrectionRequest& r = app.Request();
  ilsreader::QuorleClass7& reader = app.Reader();
  const marc::Utf8MarcRecordClass& record = app.GeneralRecord();
  const std::int32_t before = static_cast<std::int32_t>(work.candidates.Size());
  auto p = [&] { return reader.TableNamePrefix(); };
  auto text = [&](int n, const std::string& value) { reader.BindParameter(n, kInput, kText, value); };

  if (!work.search_words.empty()) {
    Guarded(app, "VNM 2", [&] {
      text(1, LikeLiteral(work.heading_text) + " %");
      reader.ExecuteSQL("SELECT HEADING_ID, NORMAL_HEADING FROM " + p() +
                            "HEADING WHERE NORMAL_HEADING LIKE ? ESCAPE '\\' AND STAFFBIBS > 0 AND INDEX_TYPE = 'S'",
                        app.IndexResultSet);
    });
    Guarded(app, "SE 1", [&] { app.CheckStopTimeAndPause(); });
    WalkHeadingRows(app, work);
  } else if ((r.ActionType == 0 || r.ActionType == 2) && !(r.OldTag.size() >= 2 && r.OldTag[1] == '8') &&
             !IsSubdivisionString(r.OldField)) {
    app.DebugLine("About to do a normal correction");
    app.DebugLine("\tOld " + r.OldTag + ":" + r.OldIndicators + ":" + r.OldField);
    app.DebugLine("\tNew " + r.NewTag + ":" + r.NewIndicators + ":" + r.NewField);
    Guarded(app, "VNM 3", [&] {
      text(1, work.heading_text);
      text(2, LikeLiteral(work.heading_text) + " %");
      reader.ExecuteSQL("SELECT HEADING_ID, NORMAL_HEADING FROM " + p() +
                            "HEADING WHERE (NORMAL_HEADING = ? OR NORMAL_HEADING LIKE ? ESCAPE '\\') AND STAFFBIBS > 0",
                        app.IndexResultSet);
    });
    Guarded(app, "SE 2", [&] { app.CheckStopTimeAndPause(); });
    WalkHeadingRows(app, work);
  } else {
    app.CheckStopTimeAndPause();
    const std::string value = record.NormString(LastSubfieldValue(record, r.OldField), true, "V");
    Guarded(app, "VNM 5", [&] {
      text(1, value);
      std::string sql = "SELECT SUBDIV_ID FROM " + p() + "SUBDIVISION WHERE NORMAL_SUBDIV = ?";
      if (const std::string type = IndexHeadingType(r.OldAuthoritySubjectSystemCode); !type.empty()) {
        sql += " AND HEADING_TYPE = ?";
        text(2, type);
      }
      reader.ExecuteSQL(sql, app.IndexResultSet);
    });
    WalkSubdivisionRows(app, work);
  }

  const std::string& geographic = r.OldGeographicSubdivision;
  if (!geographic.empty() && geographic.find(kDelimiter) != std::string::npos) {
    const std::string g(common::Trim(record.NormString(LastSubfieldValue(record, geographic), true, "V")));
    Guarded(app, "VNM 6", [&] {
      text(1, g);
      reader.ExecuteSQL("SELECT SUBDIV_ID FROM " + p() + "SUBDIVISION WHERE NORMAL_SUBDIV = ?", app.IndexResultSet);
    });
    WalkSubdivisionRows(app, work);
  }
  app.Counters().CandidatesGathered += static_cast<std::int32_t>(work.candidates.Size()) - before;
}

void CorrectionRun::WalkHeadingRows(Quillmend& app, RequestWork& work) {
  ilsreader::QuorleClass7& reader = app.Reader();
  while (reader.GetNextRow(app.IndexResultSet)) {
    app.Yield();
    app.CheckStopTimeAndPause();
    const std::string id = reader.CurrentRow(app.IndexResultSet, 1);
    if (id.empty()) break;
    if (!work.headings_seen.insert(id).second) continue;
    if (!work.search_words.empty() &&
        !WordsOccurInOrder(reader.CurrentRow(app.IndexResultSet, 2), work.search_words))
      continue;
    const std::optional<std::int64_t> heading = ilsreader::RecordId(id);
    if (!heading) continue;
    Guarded(app, "VNM 4", [&] {
      reader.BindParameter(1, kInput, kNumber, *heading);
      reader.ExecuteSQL("SELECT BIB_ID FROM " + reader.TableNamePrefix() + "BIB_HEADING WHERE HEADING_ID = ?",
                        app.RecordResultSet);
    });
    while (reader.GetNextRow(app.RecordResultSet)) {
      app.Yield();
      const std::string bib = reader.CurrentRow(app.RecordResultSet, 1);
      if (bib.empty()) break;
      Gather(work, bib);
    }
  }
}

void CorrectionRun::WalkSubdivisionRows(Quillmend& app, RequestWork& work) {
  ilsreader::QuorleClass7& reader = app.Reader();
  while (reader.GetNextRow(app.IndexResultSet)) {
    app.Yield();
    const std::string id = reader.CurrentRow(app.IndexResultSet, 1);
    if (id.empty()) break;
    const std::optional<std::int64_t> subdivision = ilsreader::RecordId(id);
    if (!subdivision) continue;
    reader.BindParameter(1, kInput, kNumber, *subdivision);
    reader.ExecuteSQL("SELECT DISTINCT BIB_ID FROM " + reader.TableNamePrefix() +
                          "BIB_SUBDIVISION WHERE SUBDIV_ID = ? ORDER BY BIB_ID",
                      app.RecordResultSet);
    Guarded(app, "SE 5", [&] { app.CheckStopTimeAndPause(); });
    for (;;) {
      app.Yield();
      app.CheckStopTimeAndPause();
      Guarded(app, "SE 6", [&] { reader.GetNextRow(app.RecordResultSet); });
      const std::string bib = reader.CurrentRow(app.RecordResultSet, 1);
      if (bib.empty()) break;
      Gather(work, bib);
    }
  }
}

}  // namespace quillmend::application
