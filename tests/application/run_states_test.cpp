// The main window's run states, driven through whole runs of the program:
// a test clock whose waits pass at once, commands posted at chosen steps of
// an injected correction run, and real queue folders.
#include "application/quillmend.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app_test_support.h"
#include "platform/profile_file.h"

namespace quillmend::application {
namespace {

using testing::Exists;
using testing::ProgramUnderTest;
using testing::ReadFile;

// Run does not return until the program has ended, so whatever a test does in between happens in
// callbacks: on_ready, on_idle, the clock's on_wait and the injected run's at_step. These post
// commands, and the assertions after Run read what p_ recorded: statuses, boxes, reports, the
// files left and the summaries counted.
class RunStates : public ::testing::Test {
 protected:
  // Both paths come back ending in a slash, which is why file names are appended to them directly.
  // No program is made here, so that a test can write its settings first.
  void SetUp() override {
    queue_ = p_.scratch.Folder("queues/subjects/approved");
    reports_ = p_.scratch.Folder("reports");
  }

  // One selected queue, ticks a second apart, production mode.
  void Settings(const std::string& extra = "", bool production = true) {
    // The "#" is a mark of the setting and not part of the path. `extra` lands inside [General],
    // because [LogFiles] opens right after it, so it has to bring its own line end.
    p_.scratch.WriteSettings("[General]\r\nCorrectionPath=#" + queue_ + "\r\nInterval=1\r\n" + extra +
                             "[LogFiles]\r\nFolderForReports=" + reports_ +
                             "\r\nWriteChangedRecordsToVuzoder=" + (production ? "TRUE" : "FALSE") + "\r\n");
  }
  void Request(const std::string& name = "r1.cor") { testing::WriteRequest(queue_ + name); }
  // The command goes through p_.app, so Make must have been called before this runs. That holds in
  // the callbacks, which run once the program is up.
  void Post(CommandKind kind) { p_.app->Post(Command{kind}); }
  // Without a stop, stop_set is false and schedule.stop keeps its default; stop_set is what tells
  // a stop time that was given from one that was not.
  void PostLater(DateTime start, std::optional<DateTime> stop = std::nullopt) {
    Command c{CommandKind::kLater};
    c.schedule.start = start;
    c.schedule.stop_set = stop.has_value();
    if (stop) c.schedule.stop = *stop;
    p_.app->Post(c);
  }
  // Exit once every queue has been looked into with nothing to do.
  void ExitWhenIdle() {
    // This takes the place of any on_idle handler set before it, so a test that counts idles sets
    // its own and posts Exit there.
    p_.ui.on_idle = [this] { Post(CommandKind::kExit); };
  }
  // The program is made here unless the test has already done so. Tests call Make themselves when
  // they need p_.app or the fakes ready before the run begins.
  int Run() {
    if (!p_.app) p_.Make();
    return p_.RunProgram();
  }
  // The comparison is exact: a missing key gives "" and counts as not closed, and so would "TRUE"
  // in capitals.
  bool Closed(const std::string& path) {
    return platform::FindProfileValue(ReadFile(path), "Signature", "Closed").value_or("") == "True";
  }
  // The result begins with `first` itself, at its earliest appearance, and is empty if that status
  // was never shown. After INITIALIZING, IDLE, ACTIVE, asking for "IDLE" gives IDLE, ACTIVE.
  std::vector<std::string> StatusesAfter(std::string_view first) {
    auto it = std::find(p_.ui.statuses.begin(), p_.ui.statuses.end(), first);
    return {it, p_.ui.statuses.end()};
  }

  ProgramUnderTest p_;
  std::string queue_, reports_;
};

TEST_F(RunStates, StartUpEndsIdleWithItsMenusAndNoTimer) {
  Settings();
  p_.Make();
  p_.ui.on_ready = [&] {
    EXPECT_EQ(p_.app->RunState(), State::kIdle);
    EXPECT_EQ(p_.ui.statuses, (std::vector<std::string>{"INITIALIZING", "IDLE"}));
    EXPECT_TRUE(p_.ui.menus.start && p_.ui.menus.later && p_.ui.menus.summarize && p_.ui.menus.options);
    EXPECT_EQ(p_.ui.menus.later_caption, kCaptionLater);
    EXPECT_EQ(p_.app->TimerInterval(), 0);
    Post(CommandKind::kPause);  // the item reads "&Later ...": nothing
    Post(CommandKind::kResume);
    Post(CommandKind::kExit);
  };
  EXPECT_EQ(Run(), 0);
  // IDLE as the last status also shows that the Pause and Resume posted above changed nothing.
  EXPECT_EQ(p_.ui.statuses.back(), "IDLE");
  // Exit while idle keeps the window's place and writes no summary.
  const std::string ini = ReadFile(p_.scratch.SettingsFile());
  EXPECT_EQ(platform::FindProfileValue(ini, "Coordinates", "Height").value_or(""), "2115");
  EXPECT_EQ(p_.run.session_summaries, 0);
}

TEST_F(RunStates, StartWaitsATickThenPollsAndWorksEachRequestInState4) {
  Settings();
  Request();
  p_.run.steps = 2;
  p_.run.at_step = [&](Quillmend&, int, int step) {
    // The heading is checked at the first step, while the request is in hand; it is expected to be
    // empty again once the run has ended.
    if (step > 1) return;
    EXPECT_EQ(p_.ui.heading_text, "|a New heading");
    EXPECT_TRUE(p_.ui.heading_rtf.starts_with("{\\rtf")) << p_.ui.heading_rtf;
    EXPECT_NE(p_.ui.heading_rtf.find("New heading"), std::string::npos);
  };
  p_.Make();
  p_.ui.on_ready = [&] { Post(CommandKind::kStart); };
  ExitWhenIdle();
  EXPECT_EQ(Run(), 0);
  // The first ACTIVE is the polling after the wait, STARTING is the request being taken up, and
  // the second ACTIVE is the return to polling when it is done.
  EXPECT_EQ(StatusesAfter("IDLE"), (std::vector<std::string>{"IDLE", "WAITING TO START", "ACTIVE", "STARTING",
                                                              "ACTIVE"}));
  EXPECT_TRUE(p_.ui.Logged("status STARTING red"));
  EXPECT_EQ(p_.ui.heading_text, "") << "cleared when the run ends";
  ASSERT_EQ(p_.run.worked.size(), 1u);
  EXPECT_EQ(p_.run.worked_paths[0], queue_ + "r1.cor");
  // One state is noted for each step, so two steps give two entries.
  EXPECT_EQ(p_.run.states_seen, (std::vector<State>{State::kWorking, State::kWorking}));
  EXPECT_TRUE(testing::FilesIn(queue_).empty()) << "the request is done and its file gone";
  EXPECT_FALSE(p_.ui.menus.start) << "Start is used once";
  EXPECT_EQ(p_.ui.menus.later_caption, kCaptionPause);
  EXPECT_EQ(p_.run.final_session_summaries, 1);
}

TEST_F(RunStates, PauseBetweenJobsStopsTheTimerUntilResume) {
  Settings();
  p_.Make();
  int idles = 0;
  p_.ui.on_ready = [&] { Post(CommandKind::kStart); };
  p_.ui.on_idle = [&] {
    if (++idles == 1) {
      // The three commands are handled in the order posted: Pause pauses, Resume goes back to
      // ACTIVE and the second Pause pauses again. The Resume from on_wait then ends that second
      // pause, which is why the status is counted twice below.
      Post(CommandKind::kPause);
      Post(CommandKind::kResume);  // a second click is a Resume only once the first has paused
      Post(CommandKind::kPause);
    } else {
      Post(CommandKind::kExit);
    }
  };
  p_.clock.on_wait = [&] {
    // on_wait also runs at waits in other states, so the checks are kept to the paused one.
    if (p_.app->RunState() != State::kPaused) return;
    EXPECT_EQ(p_.app->PausedFromState(), State::kActive);
    EXPECT_EQ(p_.app->TimerInterval(), 0);
    EXPECT_EQ(p_.ui.menus.later_caption, kCaptionResume);
    EXPECT_EQ(p_.ui.statuses.back(), "PAUSED BETWEEN JOBS");
    EXPECT_EQ(p_.ui.colour, StatusColour::kYellow);
    Post(CommandKind::kResume);
  };
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(idles, 2) << "polling went on after Resume";
  const std::vector<std::string> after = StatusesAfter("PAUSED BETWEEN JOBS");
  // This has to be an ASSERT, because the next line reads after[1].
  ASSERT_GE(after.size(), 2u);
  EXPECT_EQ(after[1], "ACTIVE");
  EXPECT_EQ(std::count(p_.ui.statuses.begin(), p_.ui.statuses.end(), "PAUSED BETWEEN JOBS"), 2);
  EXPECT_EQ(p_.run.final_session_summaries, 1);
}

TEST_F(RunStates, PauseDuringWorkHoldsTheRunAndResumeLetsItGoOnInState2) {
  Settings();
  Request();
  p_.run.steps = 3;
  p_.run.at_step = [&](Quillmend&, int, int step) {
    if (step == 1) Post(CommandKind::kPause);
  };
  p_.Make();
  p_.ui.on_ready = [&] { Post(CommandKind::kStart); };
  ExitWhenIdle();
  // Resume is held back until the third paused wait, so that steps_done is seen to stay at 1 over
  // several waits and not just at the first.
  int paused_waits = 0;
  p_.clock.on_wait = [&] {
    if (p_.app->RunState() != State::kPaused) return;
    EXPECT_EQ(p_.app->PausedFromState(), State::kWorking);
    EXPECT_EQ(p_.run.steps_done, 1) << "the run waits at its next check";
    if (++paused_waits == 3) Post(CommandKind::kResume);
  };
  EXPECT_EQ(Run(), 0);
  // One entry for each of the three steps: the first runs before the pause, the second meets it,
  // and the third runs after Resume. The state after Resume is kActive and not kWorking, although
  // the request is still being worked.
  EXPECT_EQ(p_.run.states_seen, (std::vector<State>{State::kWorking, State::kPaused, State::kActive}));
  EXPECT_TRUE(p_.ui.Logged("status PAUSED DURING WORK yellow"));
  EXPECT_EQ(p_.run.steps_done, 3);
  EXPECT_TRUE(testing::FilesIn(queue_).empty());
}

TEST_F(RunStates, PauseWhileWaitingCallsTheStartOffAndStartWaitsForItAgain) {
  Settings();
  Request();
  p_.Make();
  const DateTime start = AddSeconds(p_.clock.Now(), 3600);
  // The stage makes each branch of on_wait act once and in order: 0 waits for the start to be
  // called off, 1 for Start to be waiting again, 2 means both were seen.
  int stage = 0;
  p_.ui.on_ready = [&] {
    PostLater(start);
    Post(CommandKind::kPause);
  };
  p_.clock.on_wait = [&] {
    // The tick count holds this check back, so that time passes in the idle state before the
    // request is found untouched.
    if (stage == 0 && p_.app->RunState() == State::kIdle && p_.clock.TickCount() > 5000) {
      // The timer still ticks, and its ticks do nothing while idle.
      EXPECT_GT(p_.app->TimerInterval(), 0);
      EXPECT_EQ(p_.ui.menus.later_caption, kCaptionLater);
      EXPECT_EQ(p_.ui.statuses.back(), "WAITING TO START") << "the status stays";
      EXPECT_TRUE(Exists(queue_ + "r1.cor"));
      stage = 1;
      Post(CommandKind::kStart);
    } else if (stage == 1 && p_.app->RunState() == State::kWaitingToStart) {
      // Start keeps the start time it finds: the called-off one.
      EXPECT_LT(p_.clock.Now(), start);
      EXPECT_TRUE(Exists(queue_ + "r1.cor"));
      stage = 2;
    }
  };
  ExitWhenIdle();
  EXPECT_EQ(Run(), 0);
  // Without this check the test could pass with the assertions inside on_wait never reached.
  EXPECT_EQ(stage, 2);
  ASSERT_EQ(p_.run.worked.size(), 1u);
  EXPECT_GE(p_.clock.Now(), start);
  // The clock begins at 09:00:00, and 3600 seconds later is 10:00:00.
  EXPECT_TRUE(p_.ui.Logged("heading Will start at 2024/05/06 10:00:00"));
}

TEST_F(RunStates, AStopTimeEndsTheRunAtItsNextCheckAndTheRequestGoesBack) {
  Settings();
  Request();
  p_.run.steps = 5;
  p_.run.at_step = [&](Quillmend&, int, int step) {
    // The stop is 30 seconds after the start and this moves the clock 60 seconds on, so the check
    // in step 2 finds the time passed. Step 1 is then the only one done.
    if (step == 2) p_.clock.Advance(60'000);
  };
  p_.Make();
  p_.ui.on_ready = [&] { PostLater(p_.clock.Now(), AddSeconds(p_.clock.Now(), 30)); };
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(p_.run.steps_done, 1);
  EXPECT_EQ(testing::FilesIn(queue_), std::vector<std::string>{"r1.cor"});
  // The request must be closed again when it goes back, since one that is not closed is left
  // unworked in its queue.
  EXPECT_TRUE(Closed(queue_ + "r1.cor"));
  EXPECT_EQ(p_.run.final_session_summaries, 1);
}

// With no request to work, a stop time still ends the program, the summary
// written: after polling, and after waiting for a start at the stop time.
TEST_F(RunStates, AStopTimeEndsTheProgramWhileItWaitsOrPolls) {
  struct Case {
    const char* state;
    // With 0 the program starts at once and polls until the stop. With 600 the start falls on the
    // stop time itself, which is accepted, unlike a stop before the start.
    int start_in_s;
  } const cases[] = {{"polling", 0}, {"waiting to start", 600}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.state);
    ProgramUnderTest p;
    p.clock.wait_limit = 2000;
    p.scratch.WriteSettings("[General]\r\nCorrectionPath=#" + p.scratch.Folder("q/approved") +
                            "\r\nInterval=1\r\n[LogFiles]\r\nWriteChangedRecordsToVuzoder=TRUE\r\n");
    const DateTime stop = AddSeconds(p.clock.Now(), 600);
    p.ui.on_ready = [&] {
      Command later{CommandKind::kLater};
      later.schedule.start = AddSeconds(p.clock.Now(), c.start_in_s);
      later.schedule.stop_set = true;
      later.schedule.stop = stop;
      p.app->Post(later);
    };
    p.Make();
    EXPECT_EQ(p.RunProgram(), 0);
    // The two seconds leave room for the one-second tick that notices the stop time.
    EXPECT_LE(p.clock.Now(), AddSeconds(stop, 2));
    EXPECT_EQ(p.run.final_session_summaries, 1);
  }
}

// A queue folder that cannot be read, or one not named by an absolute
// path, is said once a start; the other queues are still worked, and the
// end's status says something was wrong.
TEST_F(RunStates, AQueueFolderThatCannotBeReadIsSaidOnceAndTheOthersArePolled) {
  for (const bool production : {true, false}) {
    SCOPED_TRACE(production ? "production" : "test mode");
    ProgramUnderTest p;
    const std::string good = p.scratch.Folder("queues/good/approved");
    const std::string missing = p.scratch.Root() + "/queues/missing/approved/";
    // The two bad folders come before the good one, so a request worked from the third shows that
    // the failures did not cut the polling short.
    p.scratch.WriteSettings("[General]\r\nCorrectionPath=#queues/relative/approved\r\nCorrectionPath2=#" + missing +
                            "\r\nCorrectionPath3=#" + good + "\r\nInterval=1\r\n[LogFiles]\r\nFolderForReports=" +
                            p.scratch.Folder("reports") + "\r\nWriteChangedRecordsToVuzoder=" +
                            (production ? "TRUE" : "FALSE") + "\r\n");
    testing::WriteRequest(good + "r1.cor");
    p.Make();
    int idles = 0;
    p.ui.on_ready = [&] { p.Post(CommandKind::kStart); };
    p.ui.on_idle = [&] {
      // In production the program goes on polling until this Exit, so the bad folders have been
      // met more than once by then, yet each is reported once.
      if (++idles == 3) p.Post(CommandKind::kExit);
    };
    // The exit status is 1 although the good queue's request was worked.
    EXPECT_EQ(p.RunProgram(), 1);
    EXPECT_EQ(p.run.worked.size(), 1u);
    // The messages follow the order of the settings. The relative path was written without its
    // last slash and is shown with one.
    EXPECT_EQ(p.ui.reports, (std::vector<std::string>{
                                "The queue folder queues/relative/approved/ is not an absolute path",
                                "The queue folder " + missing + " cannot be read: No such file or directory"}));
  }
}

TEST_F(RunStates, AStopBeforeTheStartIsRefusedAndNothingChanges) {
  Settings();
  p_.Make();
  p_.ui.on_ready = [&] {
    // The start is 60 seconds ahead and the stop is now. The refused command leaves the program
    // idle, so the Exit after it ends without a summary.
    PostLater(AddSeconds(p_.clock.Now(), 60), p_.clock.Now());
    Post(CommandKind::kExit);
  };
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(p_.ui.boxes, std::vector<std::string>{"The ending date/time must be later than the starting date/time"});
  EXPECT_EQ(p_.ui.statuses.back(), "IDLE");
  EXPECT_EQ(p_.run.session_summaries, 0) << "ended idle";
}

// Exit in each state that holds work: what is written back and what is
// summarised.
TEST_F(RunStates, ExitWritesTheRequestInHandBackWhateverTheState) {
  struct Case {
    const char* name;
    std::vector<CommandKind> at_step_one;
    bool written_back;
  } const cases[] = {
      {"working", {CommandKind::kExit}, true},
      {"paused during work", {CommandKind::kPause, CommandKind::kExit}, true},
      {"resumed during work", {CommandKind::kPause, CommandKind::kResume, CommandKind::kExit}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A program of its own for each case starts with a new clock, new folders and empty counts, so
    // nothing carries over from the case before.
    ProgramUnderTest p;
    const std::string queue = p.scratch.Folder("q/approved");
    p.scratch.WriteSettings("[General]\r\nCorrectionPath=#" + queue +
                            "\r\nInterval=1\r\n[LogFiles]\r\nWriteChangedRecordsToVuzoder=TRUE\r\n");
    testing::WriteRequest(queue + "a.cor");
    p.run.steps = 3;
    p.run.at_step = [&](Quillmend& app, int, int step) {
      if (step == 1)
        for (CommandKind k : c.at_step_one) app.Post(Command{k});
    };
    p.Make();
    p.ui.on_ready = [&] { p.Post(CommandKind::kStart); };
    EXPECT_EQ(p.RunProgram(), 0);
    // Commands posted in step 1 are handled before that step is counted. An Exit among them
    // therefore leaves the count at 0, whereas a Pause alone lets the step finish and leaves it at
    // 1.
    EXPECT_EQ(p.run.steps_done, 0);
    EXPECT_EQ(testing::FilesIn(queue), std::vector<std::string>{"a.cor"});
    EXPECT_TRUE(Closed(queue + "a.cor"));
    EXPECT_EQ(p.run.final_session_summaries, 1);
  }
}

TEST_F(RunStates, ExitBetweenJobsWritesTheSummaryOnly) {
  Settings();
  p_.Make();
  p_.ui.on_ready = [&] { Post(CommandKind::kStart); };
  int idles = 0;
  p_.ui.on_idle = [&] {
    // Pause is posted at the first idle only; the Exit comes from on_wait once the state is
    // kPaused.
    if (++idles == 1) {
      Post(CommandKind::kPause);  // paused between jobs, then Exit
    }
  };
  p_.clock.on_wait = [&] {
    if (p_.app->RunState() == State::kPaused) Post(CommandKind::kExit);
  };
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(p_.run.final_session_summaries, 1);
  // The window's place is not saved on this way out, in contrast to an Exit while idle.
  EXPECT_EQ(platform::FindProfileValue(ReadFile(p_.scratch.SettingsFile()), "Coordinates", "Top"), std::nullopt);
}

TEST_F(RunStates, AnErrorThatEscapesTheRunPutsTheRequestBackAndEndsTheProgram) {
  Settings();
  Request("a.cor");
  Request("b.cor");
  p_.run.steps = 1;
  // The first request fails. The second must then stay untouched in its queue, which the single
  // entry in `worked` and the closed b.cor show.
  p_.run.fail_request = 1;
  p_.Make();
  p_.ui.on_ready = [&] { Post(CommandKind::kStart); };
  ExitWhenIdle();
  // Never held in its working state: the program ends for the next start.
  EXPECT_EQ(Run(), 1);
  EXPECT_EQ(p_.run.worked.size(), 1u);
  EXPECT_TRUE(Closed(queue_ + "a.cor"));
  EXPECT_TRUE(Closed(queue_ + "b.cor"));
  EXPECT_EQ(p_.run.final_session_summaries, 1);
  ASSERT_FALSE(p_.ui.reports.empty());
  // The text after the colon is the message of the error that escaped the run.
  EXPECT_EQ(p_.ui.reports[0], "The correction run stopped on an error: Object variable not set");
}

TEST_F(RunStates, StartNeedsASelectedQueueAndInProductionTheRun) {
  {
    // This program has no settings written, so no queue is selected. Start and the Later item are
    // both refused with the same box, and the dialog is not opened.
    ProgramUnderTest p;
    p.ui.on_ready = [&] {
      p.Post(CommandKind::kStart);
      p.Post(CommandKind::kLaterItem);
      p.Post(CommandKind::kExit);
    };
    EXPECT_EQ(p.RunProgram(), 0);
    const std::string need = "You must define and select at least one 'approved' queue on the Options panel";
    EXPECT_EQ(p.ui.boxes, (std::vector<std::string>{need, need}));
    EXPECT_FALSE(p.ui.Logged("later-dialog"));
  }
  Settings();
  Request();
  // Now a queue is selected but the run is missing. Start and the Later command each give a box,
  // while the Later item still opens its dialog, hence two boxes for three commands.
  p_.run.built = false;
  p_.Make();
  p_.ui.on_ready = [&] {
    Post(CommandKind::kStart);
    PostLater(p_.clock.Now());
    Post(CommandKind::kLaterItem);  // the dialog opens; its OK would refuse too
    Post(CommandKind::kExit);
  };
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(p_.ui.boxes, (std::vector<std::string>{"The correction run is not built yet",
                                                   "The correction run is not built yet"}));
  EXPECT_TRUE(p_.ui.Logged("later-dialog"));
  EXPECT_EQ(p_.ui.statuses.back(), "IDLE");
  EXPECT_TRUE(Exists(queue_ + "r1.cor")) << "nothing taken in";
}

TEST_F(RunStates, SummarizeActsOnlyWhileTheLaterItemReadsPause) {
  Settings();
  p_.Make();
  p_.ui.on_ready = [&] {
    Post(CommandKind::kSummarize);  // idle: nothing
    Post(CommandKind::kStart);
  };
  p_.ui.on_idle = [&] {
    // Posted ahead of the Pause, so it is handled while the item still reads Pause. Of the three
    // Summarize commands this is the one that counts.
    Post(CommandKind::kSummarize);
    Post(CommandKind::kPause);
  };
  p_.clock.on_wait = [&] {
    if (p_.app->RunState() != State::kPaused) return;
    Post(CommandKind::kSummarize);  // while paused: nothing
    Post(CommandKind::kExit);
  };
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(p_.run.final_summaries, 1);
}

TEST_F(RunStates, TheIntervalRuleGivesMillisecondsWithoutOverflow) {
  struct Case {
    const char* interval;
    // Zero and negative intervals become 5 ms. Others are seconds times 1000, with the seconds
    // capped at 32767: 99999 gives 32,767,000. The 40 gives 40,000, which no longer fits a signed
    // 16-bit number.
    std::int64_t ms;
  } const cases[] = {{"0", 5}, {"3", 3000}, {"-4", 5}, {"40", 40'000}, {"99999", 32'767'000}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.interval);
    ProgramUnderTest p;
    const std::string queue = p.scratch.Folder("q");
    p.scratch.WriteSettings("[General]\r\nCorrectionPath=#" + queue + "\r\nInterval=" + c.interval + "\r\n");
    p.Make();
    // -1 stands for not read yet. If the program never waits to start, it stays -1 and the
    // comparison below fails.
    std::int64_t seen = -1;
    p.ui.on_ready = [&] { p.Post(CommandKind::kStart); };
    p.clock.on_wait = [&] {
      if (seen < 0 && p.app->RunState() == State::kWaitingToStart) {
        seen = p.app->TimerInterval();
        p.Post(CommandKind::kExit);
      }
    };
    EXPECT_EQ(p.RunProgram(), 0);
    EXPECT_EQ(seen, c.ms);
  }
}

TEST_F(RunStates, NightShiftWorksOnlyAtNightInProductionAndLogsTicks) {
  struct Case {
    DateTime start;
    // 01:59:50 leaves ten seconds of night, enough for one-second ticks to start and work the
    // request; 02:00:00 itself is already outside, and 21:59:00 is still outside.
    bool works;
  } const cases[] = {{{2024, 5, 6, 1, 59, 50}, true}, {{2024, 5, 6, 2, 0, 0}, false}, {{2024, 5, 6, 21, 59, 0}, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(FormatDateTime(c.start, "hh:mm:ss"));
    ProgramUnderTest p;
    p.clock.SetNow(c.start);
    const std::string queue = p.scratch.Folder("q/approved");
    p.scratch.WriteSettings("[General]\r\nNightShiftMode=TRUE\r\nCorrectionPath=#" + queue +
                            "\r\nInterval=1\r\n[LogFiles]\r\nWriteChangedRecordsToVuzoder=TRUE\r\n");
    testing::WriteRequest(queue + "a.cor");
    p.Make();
    p.ui.on_ready = [&] { p.Post(CommandKind::kStart); };
    p.ui.on_idle = [&] { p.Post(CommandKind::kExit); };
    p.clock.on_wait = [&] {
      // This ends the cases in which no request may be worked, without relying on on_idle being
      // reached.
      if (p.clock.TickCount() > 9'000) p.Post(CommandKind::kExit);
    };
    EXPECT_EQ(p.RunProgram(), 0);
    EXPECT_EQ(p.run.worked.size(), c.works ? 1u : 0u);
    // The tick log is expected in all three cases, whether or not the request was worked.
    EXPECT_TRUE(Exists(p.scratch.TempFolder() + "QuillmendTimerTicks.txt"));
  }
}

TEST_F(RunStates, TheTickLogWritesALineAnHourOrMoreThanThreeMinutesApart) {
  Settings("NightShiftMode=TRUE\r\n", /*production=*/false);
  // Interval 60: one tick a minute. A request that is not closed keeps test
  // mode polling instead of ending.
  p_.scratch.WriteSettings("[General]\r\nNightShiftMode=TRUE\r\nCorrectionPath=#" + queue_ +
                           "\r\nInterval=60\r\n[LogFiles]\r\nFolderForReports=" + reports_ + "\r\n");
  Request();
  testing::SetKey(queue_ + "r1.cor", "Signature", "Closed", "FALSE");
  p_.clock.SetNow({2024, 5, 6, 9, 50, 0});
  p_.Make();
  p_.ui.on_ready = [&] { Post(CommandKind::kStart); };
  p_.clock.on_wait = [&] {
    // 10:06:30 lies after the line of 10:04 and before 10:08, when the next would be due, so the
    // log holds exactly four lines.
    if (p_.clock.Now() >= DateTime{2024, 5, 6, 10, 6, 30}) Post(CommandKind::kExit);
  };
  EXPECT_EQ(Run(), 0);
  // Ticks come on the minute. After 09:52 the tick at 09:55 is exactly three minutes later, which
  // is not enough, so the next line is 09:56; 10:00 and 10:04 follow in the same way.
  EXPECT_EQ(ReadFile(p_.scratch.TempFolder() + "QuillmendTimerTicks.txt"),
            "20240506 09:52:00\r\n20240506 09:56:00\r\n20240506 10:00:00\r\n20240506 10:04:00\r\n");
}

TEST_F(RunStates, TestModeEndsOnceNoRequestFileIsLeft) {
  Settings("", /*production=*/false);
  Request("a.cor");
  Request("b.cor");
  p_.Make();
  p_.ui.on_ready = [&] { Post(CommandKind::kStart); };
  // No Exit is posted in this test: the program has to end by itself when both requests are
  // worked.
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(p_.run.worked.size(), 2u);
  // Test mode works on a copy in the temporary folder, so the path differs from the production
  // one, which is in the queue.
  EXPECT_EQ(p_.run.worked_paths[0], p_.scratch.TempFolder() + "a.cor");
  EXPECT_EQ(testing::FilesIn(queue_), (std::vector<std::string>{"a.cor", "b.cor"})) << "the queue is only copied";
  EXPECT_EQ(p_.run.final_session_summaries, 1);
}

TEST(WindowLayout, KeepsTheSmallestSizeAndTheBoxesInStep) {
  // The height comes first, then the width. Both are below the minimum here and are raised to it.
  const WindowLayout small = LayoutWindow(1000, 1000);
  EXPECT_EQ(small.height, 2085);
  EXPECT_EQ(small.width, 4470);
  const WindowLayout big = LayoutWindow(5000, 8000);
  // The boxes follow the window: 8000 gives a heading 7625 wide, 5000 one 3650 high, and the
  // status box is 600 narrower than the heading, 7025.
  EXPECT_EQ(big.heading_width, 8000 - 375);
  EXPECT_EQ(big.heading_height, 5000 - 1350);
  EXPECT_EQ(big.status_width, big.heading_width - 600);
}

}  // namespace
}  // namespace quillmend::application
