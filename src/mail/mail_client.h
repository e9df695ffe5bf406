// The platform's mail client, as the program drives it: a session signed
// on under a user name, then messages given a recipient ("SMTP:" and the
// address), a display name, a subject and a text, each sent without a
// dialog. On Linux it is the local sendmail program, started without a
// shell and given the whole message on its standard input, recipients read
// from the message's headers (-t), never from its command line.
#pragma once

#include <string>

namespace quillmend::mail {

struct MailClientMessage {
  std::string recipient_address;  // "SMTP:" + address
  std::string recipient_name;
  std::string subject;
  std::string note_text;
};

class MailClient {
 public:
  virtual ~MailClient() = default;
  // Opens the session once; true while one is open.
  virtual bool SignOn(const std::string& user_name) = 0;
  virtual bool SessionOpen() const = 0;
  // "" when the message was handed over, else what went wrong.
  virtual std::string Send(const MailClientMessage& message) = 0;
};

inline constexpr const char* kSendmailPath = "/usr/sbin/sendmail";

class SendmailClient : public MailClient {
 public:
  // `program`: the sendmail program to start.
  explicit SendmailClient(std::string program = kSendmailPath) : program_(std::move(program)) {}
  // A session is the program found executable; `user_name` is the sender.
  bool SignOn(const std::string& user_name) override;
  bool SessionOpen() const override { return open_; }
  std::string Send(const MailClientMessage& message) override;
  const std::string& Program() const { return program_; }

 private:
  std::string program_;
  std::string user_;
  bool open_ = false;
};

}  // namespace quillmend::mail
