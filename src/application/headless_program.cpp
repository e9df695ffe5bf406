// The headless program: the core on the main thread, a thread that reads
// commands from standard input and one that turns SIGTERM and SIGINT into
// Exit.
#include "application/headless_front_end.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdlib>
#include <iostream>
#include <mutex>
#include <string>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <unistd.h>

#include "application/clock.h"
#include "application/run_services.h"

namespace quillmend::application {
namespace {

// How often, at most, the core's yields look for a pending signal.
constexpr std::int64_t kSignalLookMs = 5;
// How long a signal waits for a core that does not yield.
constexpr std::chrono::seconds kBlockedCoreWait{1};

// Reads lines from standard input until its end or until `stop_fd` is
// readable. The end of input is no command: the program goes on.
void ReadCommands(HeadlessFrontEnd& ui, int stop_fd) {
  std::string pending;
  char buffer[4096];
  for (;;) {
    pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {stop_fd, POLLIN, 0}};
    if (::poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    if (fds[1].revents != 0) return;
    if (fds[0].revents == 0) continue;
    const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (!pending.empty()) ui.Line(pending);
      return;
    }
    pending.append(buffer, static_cast<std::size_t>(n));
    for (std::size_t end; (end = pending.find('\n')) != std::string::npos;) {
      std::string line = pending.substr(0, end);
      pending.erase(0, end + 1);
      if (!line.empty() && line.back() == '\r') line.pop_back();
      ui.Line(line);
    }
  }
}

// Says why the process ends without its core, then ends it with status 1.
// The line is written straight to standard output, as the core may hold
// the front end's lock; a full pipe does not hold the end back.
[[noreturn]] void EndBlockedProcess(int signal, const std::string& kept) {
  std::string line = std::string("NOTE ") + (signal == SIGTERM ? "SIGTERM" : "SIGINT") + ": blocked; ending now";
  if (!kept.empty()) line += "; the request stays as " + kept;
  line += '\n';
  pollfd out{STDOUT_FILENO, POLLOUT, 0};
  if (::poll(&out, 1, 100) > 0) (void)!::write(STDOUT_FILENO, line.data(), line.size());
  ::_exit(1);
}

}  // namespace

int RunHeadlessProgram(int argc, char** argv, RunServices& services) {
  SystemClock clock;
  const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  std::string error;
  std::optional<HeadlessOptions> options = ParseHeadlessOptions(args, clock.Now(), error);
  if (!options) {
    std::cerr << "quillmend: " << error << "\n" << kHeadlessUsage;
    return 2;
  }
  if (const char* every = std::getenv("QUILLMEND_PROGRESS_MS"); options && every && *every)
    options->progress_every_ms = std::max<std::int64_t>(0, std::atoll(every));
  if (options->help) {
    std::cout << kHeadlessUsage;
    return 0;
  }

  // The signals are taken by a thread of their own, in every thread's mask
  // before any thread starts; SIGUSR1 tells that thread to end.
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGTERM);
  sigaddset(&signals, SIGINT);
  sigaddset(&signals, SIGUSR1);
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);

  HeadlessFrontEnd ui(std::cout, clock, *options);
  Quillmend app(ui, clock, services, CoreOptions(*options));
  ui.Attach(app);

  int stop_pipe[2];
  if (::pipe2(stop_pipe, O_CLOEXEC) != 0) {
    std::cerr << "quillmend: cannot make a pipe\n";
    return 1;
  }
  const auto end_as_exit = [&ui](int signal) {
    ui.Report(std::string(signal == SIGTERM ? "SIGTERM" : "SIGINT") + ": ending as Exit does");
    ui.Submit(Command{CommandKind::kExit});
  };
  std::thread input(ReadCommands, std::ref(ui), stop_pipe[0]);
  std::atomic<std::int64_t> yields{0};
  std::mutex end_mutex;
  std::condition_variable end_cv;
  bool ended = false;
  // The watcher serves the idle waits; while the core works, its yields
  // take the signal themselves (a few milliseconds apart at most, as the
  // look costs a system call), so that a busy core on a loaded machine
  // does not finish a request the signal was meant to stop. A core that
  // does not yield within a second of the signal is held where no command
  // reaches it (a file that never opens, a peer that never answers): the
  // process ends then, and the next start puts the kept request back.
  std::thread watcher([&] {
    for (;;) {
      int signal = 0;
      if (sigwait(&signals, &signal) != 0 || signal == SIGUSR1) return;
      const std::int64_t seen = yields.load();
      end_as_exit(signal);
      std::unique_lock lock(end_mutex);
      if (end_cv.wait_for(lock, kBlockedCoreWait, [&] { return ended; }) || yields.load() != seen) continue;
      EndBlockedProcess(signal, app.KeptRequestFile());
    }
  });
  sigset_t ending;
  sigemptyset(&ending);
  sigaddset(&ending, SIGTERM);
  sigaddset(&ending, SIGINT);
  std::int64_t last_look_ms = clock.TickCount();
  ui.OnYield([&] {
    ++yields;
    const std::int64_t now = clock.TickCount();
    if (now - last_look_ms < kSignalLookMs) return;
    last_look_ms = now;
    const timespec no_wait{0, 0};
    const int signal = sigtimedwait(&ending, nullptr, &no_wait);
    if (signal > 0) end_as_exit(signal);
  });

  const int status = app.Run();
  {
    std::lock_guard lock(end_mutex);
    ended = true;
  }
  end_cv.notify_all();

  (void)!::write(stop_pipe[1], "x", 1);
  pthread_kill(watcher.native_handle(), SIGUSR1);
  input.join();
  watcher.join();
  ::close(stop_pipe[0]);
  ::close(stop_pipe[1]);
  return status;
}

}  // namespace quillmend::application
