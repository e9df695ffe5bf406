#include "mail/mail_client.h"

#include <cerrno>
#include <csignal>
#include <cstring>

#include <fcntl.h>
#include <pthread.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "mail/mail_message.h"

extern char** environ;

namespace quillmend::mail {
namespace {

constexpr std::string_view kSmtpPrefix = "SMTP:";

// Closes a descriptor when it goes.
struct Fd {
  int fd = -1;
  ~Fd() {
    if (fd >= 0) ::close(fd);
  }
  void Close() {
    if (fd >= 0) ::close(fd);
    fd = -1;
  }
};

bool WriteAll(int fd, std::string_view text) {
  while (!text.empty()) {
    const ssize_t n = ::write(fd, text.data(), text.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    text.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

}  // namespace

bool SendmailClient::SignOn(const std::string& user_name) {
  if (open_) return true;
  if (::access(program_.c_str(), X_OK) != 0) return false;
  user_ = user_name;
  open_ = true;
  return true;
}

std::string SendmailClient::Send(const MailClientMessage& message) {
  if (!open_) return "no mail session";
  std::string address = message.recipient_address;
  if (address.size() >= kSmtpPrefix.size() &&
      std::equal(kSmtpPrefix.begin(), kSmtpPrefix.end(), address.begin(),
                 [](char a, char b) { return a == (b >= 'a' && b <= 'z' ? b - 32 : b); }))
    address.erase(0, kSmtpPrefix.size());
  if (!AcceptableAddress(address)) return "the address \"" + OneLine(address) + "\" is refused";
  if (!user_.empty() && !AcceptableAddress(user_)) return "the sender \"" + OneLine(user_) + "\" is refused";

  MessageParts parts;
  parts.from = user_;
  parts.to = address;
  parts.to_name = message.recipient_name;
  parts.subject = message.subject;
  parts.body = message.note_text;
  const std::string text = ComposeMessage(parts);

  int pipe_fds[2];
  if (::pipe2(pipe_fds, O_CLOEXEC) != 0) return std::string("no pipe: ") + std::strerror(errno);
  Fd read_end{pipe_fds[0]}, write_end{pipe_fds[1]};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, read_end.fd, STDIN_FILENO);
  // -t: the recipients are the message's own headers; -i: a line of one
  // dot does not end it. Nothing of the message is an argument.
  std::string program = program_;
  std::string t = "-t", i = "-i";
  char* argv[] = {program.data(), t.data(), i.data(), nullptr};
  pid_t pid = 0;
  const int spawned = ::posix_spawn(&pid, program_.c_str(), &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return program_ + " could not be started: " + std::strerror(spawned);
  read_end.Close();
  // A program that ends before reading everything must not end us: the
  // thread holds SIGPIPE back while it writes and takes any it caused.
  sigset_t pipe_signal, old_mask;
  sigemptyset(&pipe_signal);
  sigaddset(&pipe_signal, SIGPIPE);
  pthread_sigmask(SIG_BLOCK, &pipe_signal, &old_mask);
  const bool written = WriteAll(write_end.fd, text);
  if (!written && errno == EPIPE) {
    const timespec now{0, 0};
    while (sigtimedwait(&pipe_signal, nullptr, &now) < 0 && errno == EINTR) {
    }
  }
  pthread_sigmask(SIG_SETMASK, &old_mask, nullptr);
  write_end.Close();
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
    return program_ + " ended with status " + std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : -1);
  if (!written) return program_ + " did not take the whole message";
  return "";
}

}  // namespace quillmend::mail
