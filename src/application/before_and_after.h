// Before-and-after files (".bna"): for each changed record a pair of lines,
// the record's RTF display before the change and after it, each line one
// RTF document in which the fields that the other record lacks are bold.
// And the review's core: a file's pairs judged one by one, OK or Not OK
// with a reason, and on leaving a report of the successes, a file of the
// pairs found wanting and the source file rewritten with the pairs still
// undecided. It knows no window: a front end shows its View().
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quillmend::marc {
class Utf8MarcRecordClass;
}

namespace quillmend::application {

class Quillmend;
class ReportFiles;

// The line of `record` in a pair with `other`: its display (RTF, labelled
// fixed fields, 10 points) with "\b1" and "\b0" around each variable
// field that `other` lacks (no field of the same tag and text).
std::string BeforeAndAfterLine(marc::Utf8MarcRecordClass& record, marc::Utf8MarcRecordClass& other);

// Appends the pair of `before` and `after` to the file at `path`.
void WriteBeforeAndAfter(marc::Utf8MarcRecordClass& before, marc::Utf8MarcRecordClass& after, ReportFiles& files,
                         const std::string& path);

struct ReviewPair {
  std::string BeforeText;
  std::string AfterText;
  std::string ControlNumber;  // the after record's 001; "" when not found
  std::string Lccn;           // the after record's 010 $a; "" when not found
  std::string ReviewerComment;
  std::int16_t Decision = 0;  // 0 none yet, 1 OK, 2 Not OK
  std::string RecordKind;     // "A" authority, "B" other, "?" not found
};

// What the review window shows.
struct ReviewView {
  bool visible = false;
  std::string caption = "Review before-and-after file";
  std::string before_rtf, after_rtf;  // the pair's lines in the settings' font size
  std::string comment;                // the reviewer's reason
  std::string results;                // "OK", "NOT OK" or "No decision yet"
  bool judging = false;               // Previous, Next, OK and Not OK enabled
  friend bool operator==(const ReviewView&, const ReviewView&) = default;
};

// Where a front end shows the review: told on the core's thread whenever
// the view changes.
class ReviewWindow {
 public:
  virtual ~ReviewWindow() = default;
  // The whole view (the window shown or hidden as `view.visible` says).
  virtual void ShowReview(const ReviewView& view) = 0;
  // Only the caption changed: the progress of a load or a report.
  virtual void ShowReviewCaption(const std::string& caption) = 0;
};

class BeforeAndAfterReview {
 public:
  // `app` gives the settings, the front end's file dialog and boxes, and
  // the clock; it must outlive the object.
  explicit BeforeAndAfterReview(Quillmend& app);
  // The window that shows View() from now on (null for none); it must
  // outlive the object.
  void Window(ReviewWindow* window) { window_ = window; }

  // The main window's Preview: the review of the pairs in hand is written,
  // then a file picked in the dialog is loaded; the step and judging menus
  // are enabled exactly when it gave pairs.
  void Preview();

  // Loads a .bna file and shows its first pair. With an empty path the
  // front end's file dialog picks one, starting in the last folder used; a
  // cancel, or a file that cannot be read, ends the load quietly with the
  // pairs read so far. With a path, a file that cannot be read raises.
  // The decisions on the pairs before are dropped; nothing happens while a
  // load or a report is in progress (a command acted on while it yields).
  void LoadBeforeAndAfterFile(std::string_view path);
  void ShowPair();
  void ShowNextPair();
  void ShowPreviousPair();
  void MarkOk();
  // Refused, with a box, while `reason` is blank.
  void MarkNotOk(std::string_view reason);
  // Writes the review and hides the window.
  void Exit();
  // Writes the report and the file of pairs found wanting, each a new file
  // (never one that is there already), then puts the undecided pairs in
  // the source file's place in one step, or removes it when every pair is
  // decided; a file the run is still writing (RunServices::WritesTo) is
  // left as it is. Nothing when no decision was made since the load, and
  // while a load or a report is in progress; a failure leaves the source
  // as it was and is noted.
  void ReportReview();

  int PairCount() const { return pair_count_; }
  int CurrentPair() const { return current_pair_; }
  const ReviewPair& Pair(int n) const { return pairs_[static_cast<std::size_t>(n)]; }
  const ReviewView& View() const { return view_; }
  const std::string& ReviewSourcePath() const { return source_path_; }
  // The names of the last report run's files; "" until made.
  const std::string& ReportFileName() const { return report_name_; }
  const std::string& ReviewBnaFileName() const { return review_name_; }

 private:
  // Names the report and review files after the present moment, moved on
  // a second at a time while a file of either name is there.
  void MakeReviewFileNames();
  std::string SuccessLine(const ReviewPair& pair) const;
  void Shown();
  void Progress();

  Quillmend& app_;
  std::vector<ReviewPair> pairs_ = std::vector<ReviewPair>(1);  // entry 0 unused
  int pair_count_ = 0;
  int current_pair_ = 0;
  std::string source_path_, file_name_;
  bool decided_ = false;
  bool loading_ = false;
  bool reporting_ = false;
  std::string report_name_, review_name_;
  bool names_made_ = false;
  ReviewView view_;
  ReviewWindow* window_ = nullptr;
};

}  // namespace quillmend::application
