// Request intake on real queue folders, through whole runs of the program.
#include "application/quillmend.h"

#include <chrono>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <unistd.h>

#include "app_test_support.h"
#include "application/password_scramble.h"
#include "platform/profile_file.h"

namespace quillmend::application {
namespace {

using testing::Exists;
using testing::FilesIn;
using testing::ProgramUnderTest;
using testing::ReadFile;
using testing::SetKey;
using testing::WriteRequest;

// Turns literals into the vector of strings that FilesIn and WorkedNames are compared with.
std::vector<std::string> V(std::initializer_list<const char*> names) { return {names.begin(), names.end()}; }

// Holds three queues in a scratch tree and a program that the tests run from start to exit. A test
// writes its settings and requests first, then runs, then looks at which files were worked, moved
// or left.
class Intake : public ::testing::Test {
 protected:
  // The folder names matter: a request's type is compared with its path, and a mismatch is moved
  // to an unapproved folder beside an approved one. The plain queue has no folder named approved,
  // for the cases where there is nowhere to move to.
  void SetUp() override {
    subjects_ = p_.scratch.Folder("q/subjects/approved");
    names_ = p_.scratch.Folder("q/names/approved");
    plain_ = p_.scratch.Folder("q/plain");
    reports_ = p_.scratch.Folder("reports");
  }
  // Production mode over the three queues (the names queue unselected unless
  // asked), with `extra` lines for [LogFiles].
  void Settings(const std::string& log_files = "", bool names_selected = false) {
    // A # before the path selects the queue. Without it the queue stays defined but is not polled.
    p_.scratch.WriteSettings("[General]\r\nInterval=1\r\nCorrectionPath=#" + subjects_ + "\r\nCorrectionPath2=" +
                             (names_selected ? "#" : "") + names_ + "\r\nCorrectionPath3=#" + plain_ +
                             "\r\n[LogFiles]\r\nWriteChangedRecordsToVuzoder=TRUE\r\nFolderForReports=" + reports_ +
                             "\r\n" + log_files);
  }
  // Runs from Start until a pass over the queues finds nothing.
  int RunUntilIdle() {
    // A program the test has already made is kept. The start command is set here in any case, so a
    // test with its own on_ready has to call RunProgram itself.
    if (!p_.app) p_.Make();
    p_.ui.on_ready = [&] { p_.Post(CommandKind::kStart); };
    // A test's own on_idle is left in place and must then post the exit, or the program would go
    // on polling.
    if (!p_.ui.on_idle) p_.ui.on_idle = [&] { p_.Post(CommandKind::kExit); };
    return p_.RunProgram();
  }
  // The lines of the run's NotWorked report, without their time.
  std::vector<std::string> NotWorkedLines() const {
    // A report that was never written gives no lines, so a test can compare without asking whether
    // the file exists.
    std::vector<std::string> lines;
    std::istringstream in(Exists(p_.app->NotWorkedPath()) ? ReadFile(p_.app->NotWorkedPath()) : "");
    for (std::string line; std::getline(in, line);) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      // Cuts through the first tab, which ends the time, and leaves path, - and reason. A line
      // without a tab stays whole, because npos + 1 is 0.
      lines.push_back(line.substr(line.find('\t') + 1));
    }
    return lines;
  }
  std::vector<std::string> WorkedNames() const {
    std::vector<std::string> names;
    // Drops the scratch root and the slash after it, so the expected names do not depend on where
    // the tree was made.
    for (const std::string& path : p_.run.worked_paths) names.push_back(path.substr(p_.scratch.Root().size() + 1));
    return names;
  }

  ProgramUnderTest p_;
  std::string subjects_, names_, plain_, reports_;
};

TEST_F(Intake, RequestsAreTakenQueueByQueueInTurn) {
  Settings();
  WriteRequest(subjects_ + "s1.cor");
  WriteRequest(subjects_ + "s2.cor");
  WriteRequest(names_ + "n1.cor");  // an unselected queue is not polled
  WriteRequest(plain_ + "p1.cor");
  EXPECT_EQ(RunUntilIdle(), 0);
  // A queue is scanned until it is empty, then the next selected one.
  EXPECT_EQ(WorkedNames(), V({"q/subjects/approved/s1.cor", "q/subjects/approved/s2.cor", "q/plain/p1.cor"}));
  EXPECT_EQ(FilesIn(names_), V({"n1.cor"}));
  EXPECT_TRUE(FilesIn(subjects_).empty());
  EXPECT_TRUE(FilesIn(plain_).empty());
  // The request was read from the file and not just moved: s1.cor is first, with the heading it
  // was written with.
  EXPECT_EQ(p_.run.worked[0].OldField, "\x1F" "aOld heading");
}

TEST_F(Intake, OnlyClosedFilesWithTheMarkerAreTaken) {
  Settings();
  WriteRequest(subjects_ + "open.cor");
  // WriteRequest leaves a closed, complete request, so each fault is put in afterwards by changing
  // a single key.
  SetKey(subjects_ + "open.cor", "Signature", "Closed", "FALSE");
  WriteRequest(subjects_ + "nostyle.cor");
  SetKey(subjects_ + "nostyle.cor", "General", "Style", "NONE");
  WriteRequest(subjects_ + "marker.cor");
  PasswordScrambler scrambler;
  // A scrambled text in the right form but of the wrong word, whereas NONE above counts as having
  // no style at all. Neither is taken.
  SetKey(subjects_ + "marker.cor", "General", "Style", scrambler.ScramblePassword("X"));
  WriteRequest(subjects_ + "upper.COR");
  int idles = 0;
  // The first idle pass closes the open file and the second one ends the program, so the file has
  // to be found by a pass in between.
  p_.ui.on_idle = [&] {
    if (++idles == 1) {
      // The file being written is found once it is closed.
      SetKey(subjects_ + "open.cor", "Signature", "Closed", "True");
    } else {
      p_.Post(CommandKind::kExit);
    }
  };
  EXPECT_EQ(RunUntilIdle(), 0);
  EXPECT_EQ(WorkedNames(), V({"q/subjects/approved/open.cor"}));
  EXPECT_EQ(FilesIn(subjects_), V({"marker.cor", "nostyle.cor", "upper.COR"}));
  // Closed files with a style count as received at every look.
  EXPECT_GE(p_.app->Counters().RequestsReceived, 4);
}

TEST_F(Intake, AMismatchedTypeGoesToTheUnapprovedFolderOrIsArchivedWithALine) {
  // The unapproved folder has to exist beside the approved one for the mismatched request to be
  // moved there.
  const std::string unapproved = p_.scratch.Folder("q/subjects/unapproved");
  const std::string archives = p_.scratch.Folder("archive");
  Settings("FolderForArchives=" + archives + "\r\n");
  WriteRequest(subjects_ + "n.cor");
  // Type names in a path that holds subjects: the mismatch that sends the file to the unapproved
  // folder.
  SetKey(subjects_ + "n.cor", "General", "Type", "names");
  WriteRequest(subjects_ + "subjects.cor");
  SetKey(subjects_ + "subjects.cor", "General", "Type", "subjects");
  WriteRequest(plain_ + "stray.cor");  // no folder named approved
  SetKey(plain_ + "stray.cor", "General", "Type", "names");
  WriteRequest(names_ + "names.cor");
  SetKey(names_ + "names.cor", "General", "Type", "subjects");  // unselected: never looked at
  EXPECT_EQ(RunUntilIdle(), 0);
  EXPECT_EQ(WorkedNames(), V({"q/subjects/approved/subjects.cor"}));
  EXPECT_EQ(FilesIn(unapproved), V({"n.cor"}));
  EXPECT_TRUE(FilesIn(plain_).empty());
  // The worked request is archived too, so stray.cor is not alone here. The moved n.cor has no
  // archive copy.
  EXPECT_EQ(FilesIn(archives), V({"stray.cor", "subjects.cor"}));
  EXPECT_EQ(FilesIn(names_), V({"names.cor"}));
  // Each line gives the path the request had in its queue and then where it went, so that it can
  // be found again.
  EXPECT_EQ(NotWorkedLines(), (std::vector<std::string>{
                                  subjects_ + "n.cor\t-\tits type names is not in its path; moved to " + unapproved +
                                      "n.cor",
                                  plain_ + "stray.cor\t-\tits type names is not in its path; archived as " + archives +
                                      "stray.cor and removed"}));
}

TEST_F(Intake, ARequestLeftForAFaultIsSaidOncePerVersionAndLookedAtAtEveryScan) {
  Settings();
  WriteRequest(plain_ + "good.cor");
  WriteRequest(plain_ + "open.cor");
  SetKey(plain_ + "open.cor", "Signature", "Closed", "FALSE");
  WriteRequest(plain_ + "marker.cor");
  PasswordScrambler scrambler;
  SetKey(plain_ + "marker.cor", "General", "Style", scrambler.ScramblePassword("X"));
  WriteRequest(plain_ + "nostyle.cor");
  SetKey(plain_ + "nostyle.cor", "General", "Style", "NONE");
  WriteRequest(plain_ + "nocharset.cor");
  SetKey(plain_ + "nocharset.cor", "Codes", "CharacterSet", "");
  int idles = 0;
  p_.ui.on_idle = [&] {
    // Several scans pass over the faulty files; the one put right is taken.
    if (++idles == 3) SetKey(plain_ + "nocharset.cor", "Codes", "CharacterSet", "U");
    // Leaves two idle passes after the repair: nocharset.cor is taken in, and the other faulty
    // files are looked at again without a second line.
    if (idles == 5) p_.Post(CommandKind::kExit);
  };
  EXPECT_EQ(RunUntilIdle(), 0);
  EXPECT_EQ(WorkedNames(), V({"q/plain/good.cor", "q/plain/nocharset.cor"}));
  EXPECT_EQ(FilesIn(plain_), V({"marker.cor", "nostyle.cor", "open.cor"}));
  // One line for each faulty file although every scan met them. The open file has none, since a
  // file not yet closed is taken as still being written.
  const std::vector<std::string> why = {
      plain_ + "marker.cor\t-\tits [General] Style is not the marker of a request",
      plain_ + "nocharset.cor\t-\tit names no [Codes] CharacterSet",
      plain_ + "nostyle.cor\t-\tit has no [General] Style",
  };
  EXPECT_EQ(NotWorkedLines(), why);
  // Stops the test if the number is wrong, as the next check reads the first report.
  ASSERT_EQ(p_.ui.reports.size(), 3u);
  EXPECT_EQ(p_.ui.reports[0], "The request " + plain_ + "marker.cor is not worked: its [General] Style is not the "
                              "marker of a request");
  // Counts files and not scans, and still includes nocharset.cor, which was worked once it had
  // been put right.
  EXPECT_EQ(p_.app->Counters().RequestsSetAside, 3);
}

// A file that is not closed is being written, and is found again later;
// one that shows it never will be is said once, and stays in its queue.
TEST_F(Intake, AFileThatWillNeverBeClosedIsSaidOnceAndLeftInItsQueue) {
  Settings();
  // Sets the time of the last change back, since the messages about an empty file or one without
  // sections need more than a minute without change.
  const auto age = [&](const std::string& name, int seconds) {
    std::filesystem::last_write_time(plain_ + name,
                                     std::filesystem::file_time_type::clock::now() - std::chrono::seconds(seconds));
  };
  // Puts the byte-order mark FF FE first and a zero octet after each character. That is UTF-16
  // only for ASCII text, which is all it is given.
  const auto utf16 = [](const std::string& text) {
    std::string out = "\xFF\xFE";
    for (const char c : text) out += std::string{c, '\0'};
    return out;
  };
  WriteRequest(plain_ + "good.cor");
  WriteRequest(plain_ + "nul-closed.cor");
  {
    std::string text = testing::ReadFile(plain_ + "nul-closed.cor");
    const std::size_t at = text.find("Closed=True");
    ASSERT_NE(at, std::string::npos);
    // Closed= is seven characters, so at + 7 is the T of True. The length 5 is given because the
    // string would otherwise end at the NUL inside it.
    text.replace(at + 7, 4, std::string("Tru\0e", 5));
    testing::WriteFile(plain_ + "nul-closed.cor", text);
  }
  WriteRequest(plain_ + "bell-closed.cor");
  SetKey(plain_ + "bell-closed.cor", "Signature", "Closed", "True\x07");
  testing::WriteFile(plain_ + "empty-old.cor", "");
  age("empty-old.cor", 120);
  // Just written, so it may still be filled: it is left without a line, unlike the empty file that
  // is two minutes old.
  testing::WriteFile(plain_ + "empty-young.cor", "");
  testing::WriteFile(plain_ + "text-old.cor", "ActionType=0\r\nOld heading\r\n");
  age("text-old.cor", 120);
  WriteRequest(plain_ + "writing.cor");
  SetKey(plain_ + "writing.cor", "Signature", "Closed", "FALSE");
  age("writing.cor", 3600);  // sections without Closed: still being written
  WriteRequest(plain_ + "nul.cor");
  SetKey(plain_ + "nul.cor", "Signature", "Closed", "FALSE");
  // The zeros are added last, after SetKey has rewritten the file, so that they stand at its very
  // end.
  testing::WriteFile(plain_ + "nul.cor", testing::ReadFile(plain_ + "nul.cor") + std::string("\0\0\0", 3));
  // This file does say Closed=True, but not in single octets, so it is reported for its encoding.
  testing::WriteFile(plain_ + "utf16.cor", utf16("[General]\r\nActionType=0\r\n[Signature]\r\nClosed=True\r\n"));
  int idles = 0;
  p_.ui.on_idle = [&] {
    if (++idles == 3) p_.Post(CommandKind::kExit);  // each file looked at on every scan
  };
  EXPECT_EQ(RunUntilIdle(), 0);
  EXPECT_EQ(WorkedNames(), V({"q/plain/good.cor"}));
  EXPECT_EQ(FilesIn(plain_), V({"bell-closed.cor", "empty-old.cor", "empty-young.cor", "nul-closed.cor", "nul.cor",
                                "text-old.cor", "utf16.cor", "writing.cor"}));
  // Octets are counted from one and the three zeros come last. With 100 octets of text the size is
  // 103 and the first zero is octet 101, which is 103 - 2.
  const std::string nul_at = std::to_string(testing::ReadFile(plain_ + "nul.cor").size() - 2);
  EXPECT_EQ(NotWorkedLines(),
            (std::vector<std::string>{
                plain_ + "bell-closed.cor\t-\tits [Signature] Closed holds the octet 0x07: it is not taken as closed",
                plain_ + "empty-old.cor\t-\tit is empty, and has not changed for over a minute",
                plain_ + "nul-closed.cor\t-\tits [Signature] Closed holds the octet 0x00: it is not taken as closed",
                plain_ + "nul.cor\t-\tit holds a NUL at octet " + nul_at + ": no request file does",
                plain_ + "text-old.cor\t-\tit holds no section line ([...]), and has not changed for over a minute",
                plain_ + "utf16.cor\t-\tit begins with a UTF-16 byte-order mark: a request file holds one octet per "
                         "character, in UTF-8 or MARC-8",
            }));
  // Eight files stay in the queue and six are reported: empty-young.cor and writing.cor may still
  // be completed.
  EXPECT_EQ(p_.ui.reports.size(), 6u) << ::testing::PrintToString(p_.ui.reports);
}

TEST_F(Intake, AnUnapprovedFileAlreadyThereIsNeverReplaced) {
  const std::string unapproved = p_.scratch.Folder("q/subjects/unapproved");
  Settings();
  // Takes the name the mismatched request would be moved to. Its text shows afterwards that it was
  // not overwritten.
  testing::WriteFile(unapproved + "x.cor", "earlier");
  WriteRequest(subjects_ + "x.cor");
  SetKey(subjects_ + "x.cor", "General", "Type", "names");
  EXPECT_EQ(RunUntilIdle(), 0);
  EXPECT_EQ(ReadFile(unapproved + "x.cor"), "earlier");
  EXPECT_EQ(FilesIn(subjects_), V({"x.cor"})) << "a file that cannot move stays";
}

TEST_F(Intake, ArchiveCopiesGoToTheArchiveFolderOrBesideTheRequest) {
  struct Case {
    std::string archives;  // relative to the scratch tree; "" none
    std::string copy;      // expected copy, relative
  } const cases[] = {
      {"archive/", "archive/a.cor"},
      {"q/plain/", "q/plain/a.archive"},
      {"", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.archives);
    // Each case has a program and scratch tree of its own, apart from the fixture's, because the
    // archive folder differs in the settings.
    ProgramUnderTest p;
    const std::string plain = p.scratch.Folder("q/plain");
    const std::string archives = c.archives.empty() ? "" : p.scratch.Folder(c.archives);
    p.scratch.WriteSettings("[General]\r\nInterval=1\r\nCorrectionPath=#" + plain +
                            "\r\n[LogFiles]\r\nWriteChangedRecordsToVuzoder=TRUE\r\nFolderForArchives=" + archives +
                            "\r\n");
    CorrectionRequest r = testing::SampleRequest();
    r.EmailNotification = true;
    WriteRequest(plain + "a.cor", r);
    std::string notice;
    p.run.steps = 1;
    // The notice is read in the middle of the run, while the request it describes is the one being
    // worked.
    p.run.at_step = [&](Quillmend& app, int, int) { notice = app.NoticeBody(); };
    p.Make();
    p.ui.on_ready = [&] { p.Post(CommandKind::kStart); };
    p.ui.on_idle = [&] { p.Post(CommandKind::kExit); };
    EXPECT_EQ(p.RunProgram(), 0);
    ASSERT_EQ(p.run.worked.size(), 1u);
    // With no archive folder there is no copy to look for, and the notice must say so. In the
    // second case the archive is the queue itself, so the copy is called a.archive and does not
    // come back as a new request.
    if (c.copy.empty()) {
      EXPECT_NE(notice.find("\r\nRequest file not archived\r\n"), std::string::npos) << notice;
    } else {
      const std::string copy = p.scratch.Root() + "/" + c.copy;
      EXPECT_TRUE(Exists(copy));
      EXPECT_NE(notice.find("\r\nRequest file archived as: " + copy + "\r\n"), std::string::npos) << notice;
    }
    // The request leaves the queue in all three cases, also when no copy was kept.
    EXPECT_FALSE(Exists(plain + "a.cor"));
  }
}

// Headings come decomposed, as records hold them, or precomposed, as a
// person may type them; the notice and the change-request file give both
// as the same UTF-8 text.
TEST_F(Intake, TheNoticeAndTheChangeRequestEntryDescribeTheRequest) {
  Settings("WriteEachChangeRequest=TRUE\r\n");
  // The first spelling is e followed by the combining acute accent, the second the single
  // character for both. The checks below expect the same text from either.
  const std::string spelled[] = {"Cafe\xCC\x81s", "Caf\xC3\xA9s"};
  for (int i = 0; i < 2; ++i) {
    CorrectionRequest r =
        testing::SampleRequest(spelled[i] + " -- History -- Twentieth century -- Sources", "Coffeehouses");
    r.EmailNotification = true;
    r.OldGeographicSubdivision = "\x1Fz" "France";
    r.RecordsToCorrectFile = "/q/list.txt";
    WriteRequest(plain_ + (i == 0 ? "a.cor" : "b.cor"), r);
  }
  std::vector<std::string> subjects, bodies;
  // With one step to each request the callback runs once for each, so the two lists keep the order
  // a.cor, b.cor.
  p_.run.steps = 1;
  p_.run.at_step = [&](Quillmend& app, int, int) {
    subjects.push_back(app.NoticeSubject());
    bodies.push_back(app.NoticeBody());
  };
  EXPECT_EQ(RunUntilIdle(), 0);
  ASSERT_EQ(subjects.size(), 2u);
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(spelled[i]);
    // 40 characters at most, cut at a blank from 40 down to 26.
    EXPECT_EQ(subjects[i], "Correction complete for: Caf\xC3\xA9s -- History -- Twentieth century");
    const std::string& body = bodies[i];
    // Only the beginning is compared as a whole, because the times further down depend on the
    // clock.
    EXPECT_TRUE(body.starts_with("Correction request file: " + plain_ + (i == 0 ? "a" : "b") +
                                 ".cor\r\nRequest file not archived\r\n"
                                 "Correcting only records listed in: /q/list.txt\r\n\r\n"
                                 "From: 650: 0:|a Caf\xC3\xA9s -- History -- Twentieth century -- Sources\r\n"))
        << body;
    EXPECT_NE(body.find("\r\n   \x1Fz" "France\r\nTo: 650: 0:"), std::string::npos) << body;
    EXPECT_NE(body.find("\r\n\r\nWork began at 2024"), std::string::npos);
  }
  const std::string entries = ReadFile(reports_ + "ChangeRequests.txt");
  EXPECT_TRUE(entries.starts_with("Request begins 2024")) << entries;
  const std::string entry =
      " RULES c SER n OLD S/SYS a NEW S/SYS  AFTER  WHOLE False FOLLOW False ROMAN False SUBJ ONLY False NON SUBJ "
      "ONLY False\r\n   From: 650: 0:|a Caf\xC3\xA9s -- History -- Twentieth century -- Sources\r\n";
  // Both requests must give this very entry, so the second search starts just after the first
  // find. A single entry would not pass.
  const std::size_t first = entries.find(entry);
  EXPECT_NE(first, std::string::npos) << entries;
  EXPECT_NE(entries.find(entry, first + 1), std::string::npos) << entries;
  EXPECT_TRUE(entries.ends_with("     To: 650: 0:|a Coffeehouses\r\n\r\n")) << entries;
}

// Every script keeps its letters, composed; the subject is cut by
// characters, not octets.
TEST_F(Intake, ANoticeOfACyrillicHeadingKeepsEveryLetter) {
  Settings("WriteEachChangeRequest=TRUE\r\n");
  CorrectionRequest r = testing::SampleRequest(
      "Железные дороги -- Россия -- История -- XIX век", "Railways");
  r.OldField += "\x1F" "cЛ. Н. Толсто\xD0\xB8\xCC\x86";  // й as и and its breve
  r.EmailNotification = true;
  WriteRequest(plain_ + "r.cor", r);
  std::string subject, body;
  p_.run.steps = 1;
  p_.run.at_step = [&](Quillmend& app, int, int) {
    subject = app.NoticeSubject();
    body = app.NoticeBody();
  };
  EXPECT_EQ(RunUntilIdle(), 0);
  // In characters, История ends at 36, the dashes are 38 and 39 and the blank at 40 is where the
  // cut falls. Cyrillic letters take two octets each, so a count of octets would cut much earlier.
  EXPECT_EQ(subject, "Correction complete for: Железные дороги -- Россия -- История --");
  // The й written as two characters in the request is expected here as one.
  const std::string from = "From: 650: 0:|a Железные дороги -- Россия -- История -- XIX век |c Л. Н. Толстой\r\n";
  EXPECT_NE(body.find("\r\n\r\n" + from), std::string::npos) << body;
  EXPECT_NE(ReadFile(reports_ + "ChangeRequests.txt").find("   " + from), std::string::npos);
}

TEST_F(Intake, ACharacterSetMismatchSetsTheRequestAsideAndEndsTheProgram) {
  Settings();
  WriteRequest(plain_ + "m.cor");
  SetKey(plain_ + "m.cor", "Codes", "CharacterSet", "M");
  // Status 1, although on_idle would have posted an ordinary exit: the mismatch ends the program
  // before any idle pass.
  EXPECT_EQ(RunUntilIdle(), 1);
  EXPECT_EQ(p_.ui.boxes, std::vector<std::string>{"Correction is defined for M character set; but Vuzoder uses U\n"
                                                   "The request is set aside as " + plain_ + "m.cor.refused."});
  // The new name no longer ends in .cor, so the next start does not meet the same request again.
  EXPECT_EQ(FilesIn(plain_), V({"m.cor.refused"}));
  EXPECT_TRUE(p_.run.worked.empty());
}

TEST_F(Intake, ARequestLeftInProgressIsPutBackAtStartUp) {
  Settings();
  WriteRequest(plain_ + "left.cor.inprogress");
  WriteRequest(subjects_ + "clash.cor");
  // Both names exist at start-up, so putting the kept file back would overwrite the newer request.
  WriteRequest(subjects_ + "clash.cor.inprogress");
  EXPECT_EQ(RunUntilIdle(), 0);
  EXPECT_EQ(WorkedNames(), V({"q/plain/left.cor"}));
  // A kept file whose name is taken again stays, and so does the new file,
  // which cannot be kept under the same name: both are said so, and
  // neither is lost.
  EXPECT_EQ(FilesIn(subjects_), V({"clash.cor", "clash.cor.inprogress"}));
  // The three reports come in order: the file put back, the one that could not be, and the new
  // request that cannot be taken in while the kept name is in use.
  ASSERT_EQ(p_.ui.reports.size(), 3u);
  EXPECT_NE(p_.ui.reports[0].find("left.cor was being worked when the program last stopped"), std::string::npos)
      << p_.ui.reports[0];
  EXPECT_NE(p_.ui.reports[1].find("clash.cor.inprogress cannot be put back"), std::string::npos)
      << p_.ui.reports[1];
  EXPECT_NE(p_.ui.reports[2].find("clash.cor is not worked: it cannot be taken in"), std::string::npos)
      << p_.ui.reports[2];
}

TEST_F(Intake, AFileThatCannotBeTakenInIsSaidOnceAndLookedAtAgain) {
  Settings();
  WriteRequest(plain_ + "a.cor");
  WriteRequest(plain_ + "b.cor");
  // A name that leaves no room for the in-progress name.
  const std::string long_name = std::string(251, 'n') + ".cor";
  WriteRequest(plain_ + "long.cor");
  // 251 and 4 make 255 octets, the longest name usual Linux file systems allow. Adding .inprogress
  // would make 266, so the rename at intake fails.
  std::filesystem::rename(plain_ + "long.cor", plain_ + long_name);
  int idles = 0;
  // The blocking file is made only after start-up, which would otherwise deal with it as a request
  // left in progress. The start is posted here as well, since RunUntilIdle would replace this
  // callback.
  p_.ui.on_ready = [&] {
    testing::WriteFile(plain_ + "a.cor.inprogress", "in the way");
    p_.Post(CommandKind::kStart);
  };
  p_.ui.on_idle = [&] {
    // Once the file in the way is gone, the request is taken.
    if (++idles == 2) ::unlink((plain_ + "a.cor.inprogress").c_str());
    // The exit waits for one more idle pass after the blocking file is gone, which gives a.cor
    // time to be worked.
    if (idles == 3) p_.Post(CommandKind::kExit);
  };
  p_.Make();
  EXPECT_EQ(p_.RunProgram(), 0);
  // b.cor is worked first: a request that cannot be taken in does not hold up those behind it.
  EXPECT_EQ(WorkedNames(), V({"q/plain/b.cor", "q/plain/a.cor"}));
  EXPECT_EQ(FilesIn(plain_), V({long_name.c_str()}));
  EXPECT_EQ(NotWorkedLines(),
            (std::vector<std::string>{
                plain_ + "a.cor\t-\tit cannot be taken in: Cannot rename " + plain_ + "a.cor to " + plain_ +
                    "a.cor.inprogress: File exists",
                plain_ + long_name + "\t-\tit cannot be taken in: Cannot rename " + plain_ + long_name + " to " +
                    plain_ + long_name + ".inprogress: File name too long"}));
  // Two reports for two files, although the long name fails again on every scan.
  EXPECT_EQ(p_.ui.reports.size(), 2u) << ::testing::PrintToString(p_.ui.reports);
}

TEST_F(Intake, TestModeWorksCopiesAndEndsWithNothingLeft) {
  // Production mode is not asked for here, so this is test mode: copies are worked and the queues
  // keep their files.
  p_.scratch.WriteSettings("[General]\r\nInterval=1\r\nCorrectionPath=#" + plain_ +
                           "\r\nCorrectionPath2=#" + subjects_ + "\r\n");
  WriteRequest(plain_ + "a.cor");
  WriteRequest(subjects_ + "b.cor");
  // Has the ending of a request and lies where the copies go, yet it must not appear among the
  // worked names below.
  testing::WriteFile(p_.scratch.TempFolder() + "old.cor", "from an earlier run");
  EXPECT_EQ(RunUntilIdle(), 0);
  // The user's number is part of the folder name, so it is put together here and not written out.
  const std::string temp = "tmp/quillmend-" + std::to_string(::getuid());
  EXPECT_EQ(WorkedNames(), (std::vector<std::string>{temp + "/a.cor", temp + "/b.cor"}));
  EXPECT_EQ(FilesIn(plain_), V({"a.cor"}));
  EXPECT_EQ(FilesIn(subjects_), V({"b.cor"}));
  EXPECT_EQ(p_.run.final_session_summaries, 1);
}

TEST_F(Intake, TestModeWorksTypedRequestsAndRemovesOnlyTheCopyOfAnotherType) {
  p_.scratch.WriteSettings("[General]\r\nInterval=1\r\nCorrectionPath=#" + subjects_ + "\r\nCorrectionPath2=#" +
                           names_ + "\r\n");
  WriteRequest(subjects_ + "a.cor", testing::SampleRequest("Subject heading"));
  SetKey(subjects_ + "a.cor", "General", "Type", "subjects");
  WriteRequest(names_ + "a.cor", testing::SampleRequest("Name heading"));
  SetKey(names_ + "a.cor", "General", "Type", "names");
  // A request whose type does not match its queue. In production mode it would be moved; here only
  // its copy may go.
  WriteRequest(subjects_ + "b.cor");
  SetKey(subjects_ + "b.cor", "General", "Type", "names");
  EXPECT_EQ(RunUntilIdle(), 0);
  // The second queue's file of the same name is copied under its number.
  const std::string temp = "tmp/quillmend-" + std::to_string(::getuid());
  // The names queue is the second one, so its a.cor becomes 2-a.cor and does not overwrite the
  // copy from the first. It is worked first, although its queue comes later.
  EXPECT_EQ(WorkedNames(), (std::vector<std::string>{temp + "/2-a.cor", temp + "/a.cor"}));
  ASSERT_EQ(p_.run.worked.size(), 2u);
  // The headings show that each copy kept its own content and that neither was worked twice.
  EXPECT_EQ(p_.run.worked[0].OldField, "\x1F" "aName heading");
  EXPECT_EQ(p_.run.worked[1].OldField, "\x1F" "aSubject heading");
  // No queue file moves in test mode.
  EXPECT_EQ(FilesIn(subjects_), V({"a.cor", "b.cor"}));
  EXPECT_EQ(FilesIn(names_), V({"a.cor"}));
  EXPECT_FALSE(Exists(p_.scratch.Root() + "/q/subjects/unapproved"));
  // The line names the request in its queue, which stays, and separately the copy, which is
  // removed.
  EXPECT_EQ(NotWorkedLines(), std::vector<std::string>{subjects_ + "b.cor\t-\tits type names is not in its path; "
                                                       "its test copy " + p_.scratch.TempFolder() + "b.cor is removed"});
}

}  // namespace
}  // namespace quillmend::application
