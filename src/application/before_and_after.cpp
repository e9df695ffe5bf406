#include "application/before_and_after.h"

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string_view>
#include <vector>

#include <sys/stat.h>

#include "application/quillmend.h"
#include "application/report_files.h"
#include "common/ascii.h"
#include "common/component_error.h"
#include "common/ini.h"
#include "marc/utf8_marc_record.h"
#include "platform/file_ops.h"
#include "platform/profile_file.h"

namespace quillmend::application {
namespace {

constexpr std::string_view kAllCodes = "0123456789abcdefghijklmnopqrstuvwxyz";

// Each undeleted field of `record`, in order, as its tag, a NUL and its
// text.
std::vector<std::string> FieldsOf(marc::Utf8MarcRecordClass& record) {
  std::vector<std::string> fields;
  if (!record.FldMoveTop()) return fields;
  while (record.FldMoveNext(true)) {
    std::string field = record.FldTag();
    field += '\0';
    field += record.FldText();
    fields.push_back(std::move(field));
  }
  return fields;
}

// The fields in order of their octets, to be looked up by halves: a
// record's few dozen fields mostly differ in their tags, so that this
// costs less than hashing each whole text.
using FieldSet = std::vector<std::string_view>;

FieldSet SetOf(const std::vector<std::string>& fields) {
  FieldSet set(fields.begin(), fields.end());
  std::sort(set.begin(), set.end());
  return set;
}

bool Holds(const FieldSet& set, std::string_view field) { return std::binary_search(set.begin(), set.end(), field); }

// The pair line of `record`, whose fields are `fields`, with each field
// that `others` lacks set in bold.
std::string MarkedLine(marc::Utf8MarcRecordClass& record, const std::vector<std::string>& fields,
                       const FieldSet& others) {
  std::string text = record.TextFormatted(10, 2, "", true, 10, 0);
  if (!record.FldMoveTop()) return text;
  for (std::size_t i = 0; record.FldMoveNext(true); ++i) {
    if (i < fields.size() && Holds(others, fields[i])) continue;
    const std::string search = std::string("\\f1 ") + (record.FldChanged() ? "*" : " ") + record.FldTag() + ":" +
                               record.FldInd() + ": \\f0 " +
                               record.FldTextFormatted(10, false, 10, kAllCodes, "");
    const std::size_t at = text.find(search);
    if (at == std::string::npos) continue;
    const std::size_t par = text.find("\\par", at);
    if (par == std::string::npos) continue;
    text.insert(par, "\\b0");
    text.insert(at + 3, "\\b1");
  }
  return text;
}

// The text from `at` up to the next backslash, leading blanks taken off.
std::string UpToBackslash(std::string_view text, std::size_t at) {
  while (at < text.size() && text[at] == ' ') ++at;
  const std::size_t end = text.find('\\', at);
  return std::string(text.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at));
}

// The first field line of `tag_text` ("\f1 ", a change marker, the tag and
// what follows it); npos for none. A line set in bold ("\f1\b1 ") is one
// too: the 010 of an after record differs from the before record's as
// often as not.
std::size_t FieldLine(std::string_view line, std::string_view tag_text) {
  std::size_t best = std::string_view::npos;
  for (const char* font : {"\\f1 ", "\\f1\\b1 "}) {
    for (const char* marker : {" ", "*"}) {
      const std::size_t at = line.find(std::string(font) + marker + std::string(tag_text));
      if (at < best) best = at;
    }
  }
  return best;
}

std::string ControlNumberOf(std::string_view after) {
  const std::size_t at = FieldLine(after, "001 ");
  if (at == std::string_view::npos) return {};
  const std::string_view part = after.substr(at, 200);
  const std::size_t f0 = part.find("\\f0");
  if (f0 == std::string_view::npos) return {};
  return UpToBackslash(part, f0 + 4);
}

std::string LccnOf(std::string_view after) {
  const std::size_t at = FieldLine(after, "010:  ");
  if (at == std::string_view::npos) return {};
  std::string_view part = after.substr(at, 200);
  part = part.substr(0, part.find("\\par"));
  const std::size_t a = part.find("?a");
  if (a == std::string_view::npos) return {};
  return UpToBackslash(part, a + 2);
}

std::string RecordKindOf(std::string_view before) {
  const std::size_t at = before.find("\\par Type:");
  if (at == std::string_view::npos) return "?";
  const std::string_view type = common::Trim(before.substr(at + 10, 25));
  return !type.empty() && type[0] == 'z' ? "A" : "B";
}

// `line` with the "20" of its first "\f0\fs20" and "\f1\fs20" made `size`
// points: RTF counts half-points, the setting whole ones.
std::string InFontSize(std::string line, int size) {
  for (const std::string_view font : {"\\f0\\fs20", "\\f1\\fs20"}) {
    const std::size_t at = line.find(font);
    if (at != std::string::npos) line.replace(at + font.size() - 2, 2, std::to_string(2 * size));
  }
  return line;
}

}  // namespace

std::string BeforeAndAfterLine(marc::Utf8MarcRecordClass& record, marc::Utf8MarcRecordClass& other) {
  const std::vector<std::string> others = FieldsOf(other);
  return MarkedLine(record, FieldsOf(record), SetOf(others));
}

void WriteBeforeAndAfter(marc::Utf8MarcRecordClass& before, marc::Utf8MarcRecordClass& after, ReportFiles& files,
                         const std::string& path) {
  // Each record's fields are read once for both lines.
  const std::vector<std::string> before_fields = FieldsOf(before);
  const std::vector<std::string> after_fields = FieldsOf(after);
  files.Line(path, MarkedLine(before, before_fields, SetOf(after_fields)));
  files.Line(path, MarkedLine(after, after_fields, SetOf(before_fields)));
}

// --- The review ---

BeforeAndAfterReview::BeforeAndAfterReview(Quillmend& app) : app_(app) {}

void BeforeAndAfterReview::Shown() {
  if (window_) window_->ShowReview(view_);
}

void BeforeAndAfterReview::Progress() {
  if (window_) window_->ShowReviewCaption(view_.caption);
}

void BeforeAndAfterReview::Preview() {
  if (pair_count_ > 0) ReportReview();
  LoadBeforeAndAfterFile("");
  view_.judging = pair_count_ > 0;
  Shown();
}

void BeforeAndAfterReview::LoadBeforeAndAfterFile(std::string_view given) {
  // A load begun from a command acted on while another load or a report
  // yields would change the table under it.
  if (loading_ || reporting_) return;
  struct Loading {
    bool& flag;
    ~Loading() { flag = false; }
  } loading{loading_};
  loading_ = true;
  pair_count_ = 0;
  // The decisions belong to the pairs just dropped: a report now, after a
  // cancelled dialog, would find no pair left and remove the source file.
  decided_ = false;
  const std::string& reports = app_.Options().LogFiles.FolderForReports;
  std::string last = common::ReadIniValue(app_.Ctx(), kSettingsFile, "BeforeAndAfter", "LastFolder", reports, 1000);
  std::string path(given);
  const bool picked = path.empty();
  if (picked) {
    const std::optional<std::string> chosen =
        app_.Ui().PickFile(FilePick{"Before-and-after file", last, "*.bna files|*.bna"});
    if (!chosen) return;
    path = *chosen;
    view_.visible = true;
    Shown();
  }
  source_path_ = path;
  const std::size_t slash = path.rfind('/');
  if (slash != std::string::npos) {
    file_name_ = path.substr(slash + 1);
    last = path.substr(0, slash + 1);
  } else {
    file_name_ = path;
    last = path;
  }
  common::WriteIniValue(app_.Ctx(), kSettingsFile, "BeforeAndAfter", "LastFolder", last);

  std::ifstream in(path, std::ios::binary);
  if (!in) {
    if (picked) return;
    throw ComponentError(53, "Quillmend", "File not found: " + path);
  }
  auto read_line = [&](std::string& line) {
    if (!std::getline(in, line)) return false;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return true;
  };
  std::string first, second;
  for (;;) {
    app_.Yield();
    if (!read_line(first) || !read_line(second)) break;
    ++pair_count_;
    view_.caption = "Read " + std::to_string(pair_count_) + " record pairs";
    Progress();
    if (pairs_.size() <= static_cast<std::size_t>(pair_count_)) pairs_.resize(pairs_.size() + 25);
    ReviewPair& p = pairs_[static_cast<std::size_t>(pair_count_)];
    p = ReviewPair{};
    p.BeforeText = first;
    p.AfterText = second;
    p.ControlNumber = ControlNumberOf(second);
    p.Lccn = LccnOf(second);
    p.RecordKind = RecordKindOf(first);
  }
  if (pair_count_ == 0) app_.Ui().MessageBox("Quillmend", "Nothing to review");
  current_pair_ = 0;
  view_.visible = true;
  ShowNextPair();
  Shown();
}

void BeforeAndAfterReview::ShowPair() {
  if (current_pair_ < 1 || current_pair_ > pair_count_) return;
  const ReviewPair& p = Pair(current_pair_);
  view_.caption = "Viewing " + std::to_string(current_pair_) + " of " + std::to_string(pair_count_) +
                  " RDA conversions from " + file_name_;
  const int size = app_.Options().General.FontSize;
  view_.before_rtf = InFontSize(p.BeforeText, size);
  view_.after_rtf = InFontSize(p.AfterText, size);
  view_.comment = p.ReviewerComment;
  view_.results = p.Decision == 1 ? "OK" : p.Decision == 2 ? "NOT OK" : "No decision yet";
  Shown();
}

void BeforeAndAfterReview::ShowNextPair() {
  if (current_pair_ >= pair_count_) return;
  ++current_pair_;
  ShowPair();
}

void BeforeAndAfterReview::ShowPreviousPair() {
  if (current_pair_ <= 1) return;
  --current_pair_;
  ShowPair();
}

void BeforeAndAfterReview::MarkOk() {
  decided_ = true;
  view_.results = "OK";
  if (current_pair_ >= 1 && current_pair_ <= pair_count_) {
    ReviewPair& p = pairs_[static_cast<std::size_t>(current_pair_)];
    p.Decision = 1;
    p.ReviewerComment.clear();
    ShowNextPair();
  }
  Shown();
}

void BeforeAndAfterReview::MarkNotOk(std::string_view reason) {
  decided_ = true;
  const std::string why(common::Trim(reason));
  if (why.empty()) {
    app_.Ui().MessageBox("Quillmend", "You cannot mark something 'Not OK' unless you provide a reason.");
    return;
  }
  view_.results = "NOT OK";
  if (current_pair_ >= 1 && current_pair_ <= pair_count_) {
    ReviewPair& p = pairs_[static_cast<std::size_t>(current_pair_)];
    p.Decision = 2;
    p.ReviewerComment = why;
    ShowNextPair();
  }
  Shown();
}

void BeforeAndAfterReview::Exit() {
  ReportReview();
  view_.visible = false;
  Shown();
}

void BeforeAndAfterReview::MakeReviewFileNames() {
  if (names_made_) return;
  names_made_ = true;
  // Two reports within one second (Exit, then Preview) must not share
  // their files: the later would replace the earlier's.
  DateTime moment = app_.Time().Now();
  for (int tries = 0;; ++tries) {
    const std::string base = app_.Options().LogFiles.FolderForReports + "RdaBeforeAndAfter." +
                             FormatDateTime(moment, "yyyymmdd.hhnnss");
    report_name_ = base + ".Report.txt";
    review_name_ = base + ".Review.bna";
    struct stat st{};
    if (tries == 60 || (::lstat(report_name_.c_str(), &st) != 0 && ::lstat(review_name_.c_str(), &st) != 0)) return;
    moment = AddSeconds(moment, 1);
  }
}

std::string BeforeAndAfterReview::SuccessLine(const ReviewPair& p) const {
  if (!p.Lccn.empty() && !p.ControlNumber.empty()) return p.RecordKind + "\t" + p.Lccn + "\t" + p.ControlNumber;
  if (!p.Lccn.empty()) return p.RecordKind + "\t" + p.Lccn;
  if (!p.ControlNumber.empty()) return p.RecordKind + "\t" + p.ControlNumber;
  return {};
}

void BeforeAndAfterReview::ReportReview() {
  // A report asked for while one is being written (from a command acted on
  // while it yields) returns at once: waiting here would hold up the report
  // it waits for. With no pairs there is nothing to report, and the source
  // must not be removed as if every pair were decided.
  if (reporting_ || loading_ || !decided_ || pair_count_ == 0) return;
  struct Done {
    BeforeAndAfterReview& r;
    ~Done() {
      r.view_.caption = "Review before-and-after file";
      r.reporting_ = false;
      r.Progress();
    }
  } done{*this};
  reporting_ = true;
  names_made_ = false;
  // Each file is made whole in memory, then written in one step: a failure
  // leaves no part of one, and the source as it was.
  std::string report = "REVIEW OF: " + file_name_ + "\r\n";
  std::string review, rest;
  auto line = [](std::string& out, std::string_view text) {
    out.append(text);
    out.append("\r\n");
  };
  int ok = 0, not_ok = 0, undecided = 0;
  try {
    for (int i = 1; i <= pair_count_; ++i) {
      app_.Yield();
      view_.caption = "Inspecting " + std::to_string(i) + " of " + std::to_string(pair_count_);
      Progress();
      const ReviewPair& p = Pair(i);
      if (p.Decision == 1) {
        if (ok == 0) {
          line(report, "");
          line(report, "The following were identified as successes");
        }
        const std::string success = SuccessLine(p);
        if (!success.empty()) line(report, success);
        ++ok;
      } else if (p.Decision == 2) {
        std::string before = p.BeforeText;
        const std::size_t at = before.find("\\f0\\par  \\f1");
        if (at != std::string::npos) before.insert(at, "\\par\\b1 REVIEWER COMMENT: " + p.ReviewerComment + "\\b0");
        line(review, before);
        line(review, p.AfterText);
        ++not_ok;
      } else {
        line(rest, p.BeforeText);
        line(rest, p.AfterText);
        ++undecided;
      }
    }
    auto count = [](int n) {
      const std::string digits = std::to_string(n);
      return std::string(digits.size() < 10 ? 10 - digits.size() : 0, ' ') + digits;
    };
    line(report, "");
    line(report, "Statistical report of review:");
    line(report, "");
    line(report, count(ok) + " declared successful conversions");
    line(report, count(not_ok) + " reported as unsuccessful conversions");
    line(report, count(undecided) + " remain to be reviewed");
    MakeReviewFileNames();
    auto create = [](const std::string& path, const std::string& text) {
      const platform::ProfileResult made = platform::CreateProfileFile(path, text);
      if (!made.ok) throw ComponentError(kErrorFileAccess, "Quillmend", "Path/File access error: " + made.message);
    };
    create(report_name_, report);
    app_.Yield();
    if (not_ok > 0) create(review_name_, review);
    if (app_.Services().WritesTo(source_path_)) {
      app_.Note("The review leaves " + source_path_ + " as it is: the run is still writing it");
    } else if (undecided > 0) {
      const platform::ProfileResult replaced = platform::ReplaceWholeFile(source_path_, rest);
      if (!replaced.ok) app_.Note("The reviewed file keeps every pair: " + replaced.message);
    } else {
      platform::RemoveFile(source_path_);
    }
  } catch (const std::exception& e) {
    // The source file stays as it was.
    app_.Note("The review could not be written: " + ErrorText(e));
  }
}

}  // namespace quillmend::application
