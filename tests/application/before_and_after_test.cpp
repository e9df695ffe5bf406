// Before-and-after files: the bold marks of a pair, and the review's core
// loading a file, judging its pairs and writing the review.
#include "application/before_and_after.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <iterator>

#include "app_test_support.h"
#include "application/report_files.h"
#include "cataloguing_rows.h"
#include "marc/utf8_marc_record.h"
#include "run_test_support.h"

namespace quillmend::application {
namespace {

using testing::Exists;
using testing::ReadFile;
using testing::WriteFile;

// A record of `type` from (tag, indicators + text, "$" for the delimiter).
void Load(marc::Utf8MarcRecordClass& r, const std::vector<std::pair<std::string, std::string>>& fields,
          const char* type = "a") {
  r.NewRecord(type, "m");
  for (const auto& [tag, body] : fields) {
    // The first two characters of a body are the indicators: " 0$aPets." splits into " 0" and
    // "$aPets.", whose $ then becomes the delimiter 1F.
    std::string text = body.size() > 2 ? body.substr(2) : body;
    std::replace(text.begin(), text.end(), '$', '\x1F');
    // Tags compare as text, so 001 to 009 come before 010. These control fields have no indicators
    // and take the whole body; cutting two characters off would turn control number 12345 into
    // 345.
    if (tag < "010") {
      r.FldAddGeneric(tag, "", body);
    } else {
      r.FldAddGeneric(tag, body.substr(0, 2), text);
    }
  }
  // As the run hands them over: loaded from their exchange form.
  const std::string text = r.MarcRecordOut();
  r.MarcRecordIn(text);
}

std::size_t Count(const std::string& text, const std::string& part) {
  std::size_t n = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// Each record is rendered against the other, the first argument being the one shown. The two 245s
// and the two Pets headings match, which leaves the changed 650 as the one bold field on either
// side.
TEST(BeforeAndAfter, FieldsTheOtherRecordLacksAreBold) {
  marc::Utf8MarcRecordClass before, after;
  Load(before, {{"001", "100"}, {"245", "00$aCats."}, {"650", " 0$aCats$xBehavior."}, {"650", " 0$aPets."}});
  Load(after, {{"001", "101"}, {"245", "00$aCats."}, {"650", " 0$aCats$xPsychology."}, {"650", " 0$aPets."}});
  const std::string b = BeforeAndAfterLine(before, after);
  const std::string a = BeforeAndAfterLine(after, before);
  for (const std::string* line : {&b, &a}) {
    // A pair takes two lines of the file, so a line break inside a rendered record would shift the
    // pairs after it.
    EXPECT_EQ(line->find_first_of("\r\n"), std::string::npos);
    // Only the changed 650: a changed 001 is a control field, never bold.
    EXPECT_EQ(Count(*line, "\\b1"), 1u);
    EXPECT_EQ(Count(*line, "\\b0"), 1u);
    const std::size_t bold = line->find("\\f1\\b1  650: 0: \\f0 ");
    ASSERT_NE(bold, std::string::npos) << *line;
    EXPECT_LT(bold, line->find("\\b0\\par", bold));
  }
  EXPECT_NE(b.find("Behavior"), std::string::npos);
  EXPECT_NE(a.find("Psychology"), std::string::npos);
}

// Holds a program that is made but not run; its report folder is set into the scratch tree, and
// the tests call the review's methods directly. File writes a source through the program's own
// writer, and Lines reads it back so that pairs can be compared line by line: pair n stands at
// indexes 2n-2 and 2n-1.
class Review : public ::testing::Test {
 protected:
  Review() {
    app_ = &p_.Make();
    app_->Options().LogFiles.FolderForReports = reports_;
  }
  // A .bna file of `pairs` made by the writer.
  std::string File(const std::string& name, const std::vector<std::pair<std::vector<std::pair<std::string, std::string>>,
                                                                        std::vector<std::pair<std::string, std::string>>>>& pairs,
                   const char* type = "a") {
    const std::string path = folder_ + name;
    {
      // The block ends the writer's life before the path is returned, so a test does not read a
      // file that is still being written.
      ReportFiles files;
      marc::Utf8MarcRecordClass before, after;
      for (const auto& [b, a] : pairs) {
        Load(before, b, type);
        Load(after, a, type);
        WriteBeforeAndAfter(before, after, files, path);
      }
    }
    return path;
  }
  // An empty id or lccn leaves its field out. The lccn brings its own subfield marks, as just two
  // blank indicators are put before it, and a heading may add further subfields: "Pets.$aLater"
  // gives the 650 two $a.
  static std::vector<std::pair<std::string, std::string>> Bib(const std::string& id, const std::string& lccn,
                                                              const std::string& heading) {
    std::vector<std::pair<std::string, std::string>> f;
    if (!id.empty()) f.push_back({"001", id});
    if (!lccn.empty()) f.push_back({"010", "  " + lccn});
    f.push_back({"245", "00$aTitle."});
    f.push_back({"650", " 0$a" + heading});
    return f;
  }
  // A CR LF at the very end adds no empty entry, while an empty line in the middle is kept. Text
  // after the last CR LF becomes a final entry.
  std::vector<std::string> Lines(const std::string& path) {
    std::vector<std::string> lines;
    const std::string text = ReadFile(path);
    for (std::size_t at = 0; at < text.size();) {
      const std::size_t end = text.find("\r\n", at);
      lines.push_back(text.substr(at, end - at));
      at = end == std::string::npos ? text.size() : end + 2;
    }
    return lines;
  }

  testing::ProgramUnderTest p_;
  Quillmend* app_ = nullptr;
  std::string reports_ = p_.scratch.Folder("reports");
  std::string folder_ = p_.scratch.Folder("bna");
};

// The before records have other control numbers, 7 and 8, and no 010. The values expected are
// those of the after records, and the second pair stays empty instead of falling back on 8.
TEST_F(Review, APairGivesItsControlNumberLccnAndKind) {
  const std::string path =
      File("one.bna", {{Bib("7", "", "Cats."), Bib("12345", "$a  85012345 $zold", "Pets.")},
                       {Bib("8", "", "Cats."), Bib("", "$z85000001", "Pets.$aLater")}});
  BeforeAndAfterReview review(*app_);
  review.LoadBeforeAndAfterFile(path);
  ASSERT_EQ(review.PairCount(), 2);
  EXPECT_EQ(review.Pair(1).ControlNumber, "12345");
  // Leading blanks go; the blanks before the next subfield (the text's and
  // the display's) stay.
  EXPECT_EQ(review.Pair(1).Lccn, "85012345  ");
  EXPECT_EQ(review.Pair(1).RecordKind, "B");
  EXPECT_EQ(review.Pair(2).ControlNumber, "");
  EXPECT_EQ(review.Pair(2).Lccn, "") << "an 010 with only $z";
  EXPECT_EQ(review.CurrentPair(), 1);
  EXPECT_EQ(review.View().caption, "Viewing 1 of 2 RDA conversions from one.bna");
  EXPECT_EQ(review.View().results, "No decision yet");

  // The second load replaces the first file's pairs. Record type z makes the kind A, where type a
  // above gave B.
  const std::string authority = File("auth.bna", {{Bib("9", "", "Cats."), Bib("9", "", "Pets.")}}, "z");
  review.LoadBeforeAndAfterFile(authority);
  EXPECT_EQ(review.Pair(1).RecordKind, "A");
}

TEST_F(Review, AFileWithoutAWholePairHasNothingToReview) {
  const std::string path = File("two.bna", {{Bib("1", "", "Cats."), Bib("1", "", "Pets.")}});
  const std::vector<std::string> lines = Lines(path);
  // Three lines make one pair and a leftover, which is not counted; the single line makes none.
  // One box in all shows that the first load had no complaint.
  WriteFile(folder_ + "three.bna", lines[0] + "\r\n" + lines[1] + "\r\n" + lines[0] + "\r\n");
  WriteFile(folder_ + "single.bna", lines[0] + "\r\n");
  BeforeAndAfterReview review(*app_);
  review.LoadBeforeAndAfterFile(folder_ + "three.bna");
  EXPECT_EQ(review.PairCount(), 1);
  review.LoadBeforeAndAfterFile(folder_ + "single.bna");
  EXPECT_EQ(review.PairCount(), 0);
  EXPECT_EQ(p_.ui.boxes, std::vector<std::string>{"Nothing to review"});
}

// Pairs 1, 2 and 5 are marked OK, 3 is not OK, and 4 and 6 get no decision, which gives the counts
// 3, 1 and 2. Each accepted mark moves on to the next pair; the refused one stays on 3. Exit
// writes the report.
TEST_F(Review, TheReportListsSuccessesAndTheFilesKeepTheRest) {
  const std::string path = File("run.bna", {{Bib("1", "", "A."), Bib("1", "$a  85000001", "B.")},
                                            {Bib("", "", "A."), Bib("", "", "B.")},
                                            {Bib("3", "", "A."), Bib("3", "", "B.")},
                                            {Bib("4", "", "A."), Bib("4", "", "B.")},
                                            {Bib("5", "", "A."), Bib("5", "", "B.")},
                                            {Bib("6", "", "A."), Bib("6", "", "B.")}});
  const std::vector<std::string> source = Lines(path);
  BeforeAndAfterReview review(*app_);
  review.LoadBeforeAndAfterFile(path);
  review.MarkOk();                // 1
  review.MarkOk();                // 2: neither 001 nor 010
  review.MarkNotOk("   ");        // refused
  EXPECT_EQ(review.CurrentPair(), 3);
  review.MarkNotOk(" wrong heading ");  // 3
  review.ShowNextPair();          // 4 stays undecided
  review.MarkOk();                // 5
  review.Exit();
  EXPECT_FALSE(review.View().visible);
  EXPECT_EQ(p_.ui.boxes, std::vector<std::string>{"You cannot mark something 'Not OK' unless you provide a reason."});

  // A success line is kind, LCCN and control number, with an absent one left out together with its
  // tab. Pair 2 has neither, so it gets no line yet still counts among the 3.
  EXPECT_EQ(Lines(review.ReportFileName()),
            (std::vector<std::string>{"REVIEW OF: run.bna", "", "The following were identified as successes",
                                      "B\t85000001\t1", "B\t5", "", "Statistical report of review:", "",
                                      "         3 declared successful conversions",
                                      "         1 reported as unsuccessful conversions",
                                      "         2 remain to be reviewed"}));
  const std::vector<std::string> wanting = Lines(review.ReviewBnaFileName());
  // Just pair 3 is here. The reason, with its outer blanks gone, is set into the before line; the
  // after line is copied unchanged as source[5].
  ASSERT_EQ(wanting.size(), 2u);
  EXPECT_NE(wanting[0].find("\\par\\b1 REVIEWER COMMENT: wrong heading\\b0\\f0\\par  \\f1"), std::string::npos);
  EXPECT_EQ(wanting[1], source[5]);
  // The source keeps the undecided pairs, in their order.
  EXPECT_EQ(Lines(path), (std::vector<std::string>{source[6], source[7], source[10], source[11]}));
  // The name with bna changed to $$$ is run.$$$, which must not be left behind.
  EXPECT_FALSE(Exists(path.substr(0, path.size() - 3) + "$$$"));
}

TEST_F(Review, AFileWhosePairsAreAllDecidedGoes) {
  const std::string path = File("done.bna", {{Bib("1", "", "A."), Bib("1", "", "B.")}});
  BeforeAndAfterReview review(*app_);
  review.LoadBeforeAndAfterFile(path);
  review.MarkOk();
  review.ReportReview();
  // With no undecided pair left the source is removed, not left empty; the report stays.
  EXPECT_FALSE(Exists(path));
  EXPECT_TRUE(Exists(review.ReportFileName()));
}

TEST_F(Review, TheViewShowsTheSettingsFontSize) {
  const std::string path = File("font.bna", {{Bib("1", "", "A."), Bib("1", "", "B.")}});
  BeforeAndAfterReview review(*app_);
  // The setting is in points; RTF counts half-points.
  app_->Options().General.FontSize = 10;
  review.LoadBeforeAndAfterFile(path);
  // 10 points is \fs20, the size the stored lines already carry, so the view equals the stored
  // text.
  EXPECT_EQ(review.View().before_rtf, review.Pair(1).BeforeText);
  app_->Options().General.FontSize = 12;
  review.ShowPair();
  EXPECT_NE(review.View().before_rtf.find("\\f0\\fs24"), std::string::npos);
  EXPECT_NE(review.View().after_rtf.find("\\f1\\fs24"), std::string::npos);
  EXPECT_NE(review.Pair(1).BeforeText.find("\\f1\\fs20"), std::string::npos) << "the table keeps the lines";
}

// The view as a window is told it, each time.
struct RecordingWindow : ReviewWindow {
  void ShowReview(const ReviewView& view) override { views.push_back(view); }
  void ShowReviewCaption(const std::string& caption) override { captions.push_back(caption); }
  std::vector<ReviewView> views;
  std::vector<std::string> captions;
};

// The struct keyword is needed in the return type because the function stat hides the type of the
// same name.
struct stat StatOf(const std::string& path) {
  struct stat st{};
  ::stat(path.c_str(), &st);
  return st;
}

TEST_F(Review, EachReportMakesNewFilesAndPutsTheRestInPlaceInOneStep) {
  const std::string path = File("again.bna", {{Bib("1", "", "A."), Bib("1", "", "B.")},
                                              {Bib("2", "", "A."), Bib("2", "", "B.")},
                                              {Bib("3", "", "A."), Bib("3", "", "B.")}});
  const std::vector<std::string> source = Lines(path);
  ::chmod(path.c_str(), 0640);
  // A file put in place by a rename has another inode, and one rewritten in place keeps its own;
  // this tells the two apart below.
  const ino_t inode = StatOf(path).st_ino;
  std::ifstream reader(path, std::ios::binary);  // opened before the report
  BeforeAndAfterReview review(*app_);
  review.LoadBeforeAndAfterFile(path);
  review.MarkOk();
  review.ReportReview();
  EXPECT_EQ(Lines(path), (std::vector<std::string>{source[2], source[3], source[4], source[5]}));
  EXPECT_EQ(StatOf(path).st_mode & 0777, 0640u);
  EXPECT_NE(StatOf(path).st_ino, inode);
  // The open stream still reads the old file of three pairs. The new one has two pairs and every
  // pair here is equally long, so the old size is 3/2 of the new.
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(reader), {}).size(), ReadFile(path).size() * 3 / 2)
      << "a reader of the old file reads it whole";

  // A second report within the same second: files of the next second, the
  // first report's kept.
  const std::string first_report = review.ReportFileName();
  const std::string first_text = ReadFile(first_report);
  EXPECT_EQ(first_report, reports_ + "RdaBeforeAndAfter.20240506.090000.Report.txt");
  review.MarkNotOk("Wrong.");
  review.ReportReview();
  EXPECT_EQ(review.ReportFileName(), reports_ + "RdaBeforeAndAfter.20240506.090001.Report.txt");
  EXPECT_EQ(ReadFile(first_report), first_text);
  // A pair marked not OK is decided too and leaves the source, so pair 3 alone remains.
  EXPECT_EQ(Lines(path), (std::vector<std::string>{source[4], source[5]}));
  EXPECT_EQ(testing::FilesIn(folder_), std::vector<std::string>{"again.bna"}) << "no rest file left beside it";

  // A source whose name ends in "$$$" keeps its undecided pair.
  const std::string odd = File("odd.$$$", {{Bib("1", "", "A."), Bib("1", "", "B.")},
                                           {Bib("2", "", "A."), Bib("2", "", "B.")}});
  const std::vector<std::string> odd_source = Lines(odd);
  // Changing the last three letters to $$$ gives this very name, so a rest file named that way
  // would be the source itself.
  review.LoadBeforeAndAfterFile(odd);
  review.MarkOk();
  review.ReportReview();
  EXPECT_EQ(Lines(odd), (std::vector<std::string>{odd_source[2], odd_source[3]}));
}

TEST_F(Review, ACancelledPreviewLeavesTheFileAsTheLastReportLeftIt) {
  const std::string path = File("cancel.bna", {{Bib("1", "", "A."), Bib("1", "", "B.")},
                                               {Bib("2", "", "A."), Bib("2", "", "B.")}});
  const std::vector<std::string> source = Lines(path);
  RecordingWindow window;
  BeforeAndAfterReview review(*app_);
  review.Window(&window);
  p_.ui.pick_answers = {path, std::nullopt};
  review.Preview();
  ASSERT_FALSE(window.views.empty());
  EXPECT_TRUE(window.views.back().visible);
  EXPECT_TRUE(window.views.back().judging);
  EXPECT_EQ(window.views.back().caption, "Viewing 1 of 2 RDA conversions from cancel.bna");
  EXPECT_NE(std::find(window.captions.begin(), window.captions.end(), "Read 2 record pairs"), window.captions.end());
  review.MarkOk();
  EXPECT_EQ(window.views.back().caption, "Viewing 2 of 2 RDA conversions from cancel.bna");
  review.Preview();  // reports, then the dialog is cancelled
  EXPECT_FALSE(window.views.back().judging);
  EXPECT_EQ(window.captions.back(), "Review before-and-after file");
  const std::vector<std::string> kept{source[2], source[3]};
  // Pair 1 left the file in the report that the second Preview made before its dialog; the cancel
  // changes nothing more.
  EXPECT_EQ(Lines(path), kept);
  review.Exit();  // no pairs: nothing to report, nothing removed
  EXPECT_FALSE(window.views.back().visible);
  EXPECT_EQ(Lines(path), kept);
}

// Commands act while the review yields: a load during a report, or a
// report during a load, would work on a table that changes under it.
TEST_F(Review, NoLoadOrReportStartsWhileTheOtherYields) {
  const std::string first = File("first.bna", {{Bib("1", "", "A."), Bib("1", "", "B.")},
                                               {Bib("2", "", "A."), Bib("2", "", "B.")}});
  const std::string other = File("other.bna", {{Bib("9", "", "A."), Bib("9", "", "B.")}});
  const std::vector<std::string> first_lines = Lines(first), other_lines = Lines(other);
  BeforeAndAfterReview review(*app_);
  // A queued call runs when the program next yields, so what is posted here lands in the middle of
  // the load or report started right after it.
  auto post = [&](std::function<void()> call) {
    Command c{CommandKind::kCall};
    c.call = std::move(call);
    app_->Post(std::move(c));
  };
  review.LoadBeforeAndAfterFile(first);
  review.MarkOk();
  post([&] { review.ReportReview(); });
  review.LoadBeforeAndAfterFile(other);  // its settings read yields
  EXPECT_EQ(review.ReportFileName(), "");
  EXPECT_EQ(Lines(first), first_lines);

  // The load of the other file replaced the table and the mark with it, so both are made again.
  review.LoadBeforeAndAfterFile(first);
  review.MarkOk();
  post([&] { review.LoadBeforeAndAfterFile(other); });
  review.ReportReview();
  // Had the posted load gone through, the report would have continued on the other file's pairs.
  EXPECT_EQ(review.ReviewSourcePath(), first);
  EXPECT_EQ(Lines(first), (std::vector<std::string>{first_lines[2], first_lines[3]}));
  EXPECT_EQ(Lines(other), other_lines);
}

// The run's own before-and-after file, still open for its next pairs, is
// never replaced: the review writes its report and leaves the file be.
TEST(ReviewOfTheRunsFile, LeavesTheFileTheRunIsWriting) {
  testing::CatalogueProgram p(ilsreader::testing::Engine::kSqlite);
  if (!p.Available()) GTEST_SKIP() << "SQLite is not available";
  // Both records hold the heading the request changes, which gives the file the two pairs expected
  // below.
  for (const std::int64_t id : {1001, 1002}) {
    p.Store(id, batchcat::testing::BibRecord(std::to_string(id), {{"245", "00$aCats."},
                                                                 testing::Subject(" 0$aCats$xBehavior.")}));
  }
  p.Index();
  p.WriteSettings(false);
  p.Queue(testing::CatsRequest());
  ASSERT_EQ(p.Run(), 0);
  const std::string changed = p.reports + "RuduRod." + p.app->StartupStamp() + "Changed.bna";
  const std::string text = ReadFile(changed);
  ASSERT_FALSE(text.empty());
  const ino_t inode = StatOf(changed).st_ino;
  // Named through a link to the reports folder.
  const std::string link = p.scratch.Root() + "/reports-link";
  // Through the link the path differs in text from the run's own, so comparing names alone would
  // not tell that it is the same file.
  ASSERT_EQ(::symlink(p.reports.c_str(), link.c_str()), 0);

  BeforeAndAfterReview review(*p.app);
  review.LoadBeforeAndAfterFile(link + "/RuduRod." + p.app->StartupStamp() + "Changed.bna");
  ASSERT_EQ(review.PairCount(), 2);
  review.MarkOk();
  review.MarkOk();
  review.ReportReview();
  // Both pairs are decided, which would remove an ordinary source. The same inode and text show
  // that this one was neither replaced nor rewritten.
  EXPECT_EQ(StatOf(changed).st_ino, inode);
  EXPECT_EQ(ReadFile(changed), text);
  EXPECT_NE(ReadFile(review.ReportFileName()).find("         2 declared successful conversions"), std::string::npos);
  ASSERT_FALSE(p.ui.reports.empty());
  EXPECT_NE(p.ui.reports.back().find("the run is still writing it"), std::string::npos) << p.ui.reports.back();
}

}  // namespace
}  // namespace quillmend::application
