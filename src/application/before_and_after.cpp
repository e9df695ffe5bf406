#include "application/before_and_after.h"

#include <fstream>
#include <set>
#include <sstream>

#include "application/quillmend.h"
#include "application/report_files.h"
#include "common/ascii.h"
#include "common/component_error.h"
#include "common/ini.h"
#include "marc/utf8_marc_record.h"
#include "platform/file_ops.h"

namespace quillmend::application {
namespace {

constexpr std::string_view kAllCodes = "0123456789abcdefghijklmnopqrstuvwxyz";

// Each undeleted field of `record` as its tag, a NUL and its text.
std::set<std::string> FieldsOf(marc::Utf8MarcRecordClass& record) {
  std::set<std::string> fields;
  if (!record.FldMoveTop()) return fields;
  while (record.FldMoveNext(true)) fields.insert(record.FldTag() + '\0' + record.FldText());
  return fields;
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

// `line` with the "20" of its first "\f0\fs20" and "\f1\fs20" made `size`.
std::string InFontSize(std::string line, int size) {
  for (const std::string_view font : {"\\f0\\fs20", "\\f1\\fs20"}) {
    const std::size_t at = line.find(font);
    if (at != std::string::npos) line.replace(at + font.size() - 2, 2, std::to_string(size));
  }
  return line;
}

}  // namespace

std::string BeforeAndAfterLine(marc::Utf8MarcRecordClass& record, marc::Utf8MarcRecordClass& other) {
  std::string text = record.TextFormatted(10, 2, "", true, 10, 0);
  const std::set<std::string> others = FieldsOf(other);
  if (!record.FldMoveTop()) return text;
  while (record.FldMoveNext(true)) {
    const std::string tag = record.FldTag();
    if (others.count(tag + '\0' + record.FldText()) > 0) continue;
    const std::string search = std::string("\\f1 ") + (record.FldChanged() ? "*" : " ") + tag + ":" +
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

void WriteBeforeAndAfter(marc::Utf8MarcRecordClass& before, marc::Utf8MarcRecordClass& after, ReportFiles& files,
                         const std::string& path) {
  const std::string before_text = BeforeAndAfterLine(before, after);
  const std::string after_text = BeforeAndAfterLine(after, before);
  files.Line(path, before_text);
  files.Line(path, after_text);
}

// --- The review ---

BeforeAndAfterReview::BeforeAndAfterReview(Quillmend& app) : app_(app) {}

void BeforeAndAfterReview::LoadBeforeAndAfterFile(std::string_view given) {
  pair_count_ = 0;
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
  decided_ = false;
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
  if (current_pair_ < 1 || current_pair_ > pair_count_) return;
  ReviewPair& p = pairs_[static_cast<std::size_t>(current_pair_)];
  p.Decision = 1;
  p.ReviewerComment.clear();
  ShowNextPair();
}

void BeforeAndAfterReview::MarkNotOk(std::string_view reason) {
  decided_ = true;
  const std::string why(common::Trim(reason));
  if (why.empty()) {
    app_.Ui().MessageBox("Quillmend", "You cannot mark something 'Not OK' unless you provide a reason.");
    return;
  }
  view_.results = "NOT OK";
  if (current_pair_ < 1 || current_pair_ > pair_count_) return;
  ReviewPair& p = pairs_[static_cast<std::size_t>(current_pair_)];
  p.Decision = 2;
  p.ReviewerComment = why;
  ShowNextPair();
}

void BeforeAndAfterReview::Exit() {
  ReportReview();
  view_.visible = false;
}

void BeforeAndAfterReview::MakeReviewFileNames() {
  if (names_made_) return;
  names_made_ = true;
  const std::string stamp = FormatDateTime(app_.Time().Now(), "yyyymmdd.hhnnss");
  const std::string base = app_.Options().LogFiles.FolderForReports + "RdaBeforeAndAfter." + stamp;
  report_name_ = base + ".Report.txt";
  review_name_ = base + ".Review.bna";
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
  // it waits for.
  if (reporting_ || !decided_) return;
  struct Done {
    BeforeAndAfterReview& r;
    ~Done() {
      r.view_.caption = "Review before-and-after file";
      r.reporting_ = false;
    }
  } done{*this};
  reporting_ = true;
  names_made_ = false;
  const std::string rest_path = source_path_.size() >= 3
                                    ? source_path_.substr(0, source_path_.size() - 3) + "$$$"
                                    : source_path_ + "$$$";
  std::ofstream report, review, rest;
  auto open = [](std::ofstream& out, const std::string& path) {
    out.open(path, std::ios::binary | std::ios::trunc);
    if (!out) throw ComponentError(kErrorFileAccess, "Quillmend", "Path/File access error: " + path);
  };
  auto line = [](std::ofstream& out, std::string_view text) { out << text << "\r\n"; };
  int ok = 0, not_ok = 0, undecided = 0;
  try {
    for (int i = 1; i <= pair_count_; ++i) {
      app_.Yield();
      view_.caption = "Inspecting " + std::to_string(i) + " of " + std::to_string(pair_count_);
      const ReviewPair& p = Pair(i);
      if (p.Decision == 1) {
        if (!report.is_open()) {
          MakeReviewFileNames();
          open(report, report_name_);
          line(report, "REVIEW OF: " + file_name_);
          line(report, "");
          line(report, "The following were identified as successes");
        }
        const std::string success = SuccessLine(p);
        if (!success.empty()) line(report, success);
        ++ok;
      } else if (p.Decision == 2) {
        if (!review.is_open()) {
          MakeReviewFileNames();
          open(review, review_name_);
        }
        std::string before = p.BeforeText;
        const std::size_t at = before.find("\\f0\\par  \\f1");
        if (at != std::string::npos) before.insert(at, "\\par\\b1 REVIEWER COMMENT: " + p.ReviewerComment + "\\b0");
        line(review, before);
        line(review, p.AfterText);
        ++not_ok;
      } else {
        if (!rest.is_open()) open(rest, rest_path);
        line(rest, p.BeforeText);
        line(rest, p.AfterText);
        ++undecided;
      }
    }
    if (!report.is_open()) {
      MakeReviewFileNames();
      open(report, report_name_);
      line(report, "REVIEW OF: " + file_name_);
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
    report.close();
    if (!report) throw ComponentError(kErrorFileAccess, "Quillmend", "Path/File access error: " + report_name_);
    app_.Yield();
    if (review.is_open()) review.close();
    const bool wrote_rest = rest.is_open();
    if (wrote_rest) rest.close();
    platform::RemoveFile(source_path_);
    if (wrote_rest) platform::RenameNoReplace(rest_path, source_path_);
  } catch (const std::exception& e) {
    // The source file stays as it was.
    app_.Note("The review could not be written: " + ErrorText(e));
  }
}

}  // namespace quillmend::application
