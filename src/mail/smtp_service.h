// The program's built-in mail service: one message handed to an SMTP
// server through libcurl. It stands where the SMTP library of the
// program's past stood, and answers as it did: 0 when the server took the
// message, another code when not. Nothing of a message reaches a command
// line or a shell.
#pragma once

#include <cstdint>
#include <string>

namespace quillmend::mail {

struct SmtpMessage {
  std::string server;            // host name or address literal
  std::string port;              // "" for 25
  std::string signon, password;  // AUTH only with a sign-on
  std::string envelope_sender;   // MAIL FROM
  std::string from;              // the From header's address
  std::string recipient;         // RCPT TO and the To header
  std::string subject;           // "" for none
  std::string body;              // the message text
  std::string attachment;        // a file to attach; "" for none
};

// What the service insists on. AUTH goes only over a connection that
// STARTTLS made safe with a verified certificate, except to a server on
// the loopback interface when `clear_auth_on_loopback` allows it.
struct SmtpPolicy {
  bool clear_auth_on_loopback = true;
  long connect_timeout_seconds = 30;
  long timeout_seconds = 120;
};

// Codes other than 0. An SMTP reply that refused the message (400 to 599)
// is answered as that reply's code; a failure of the connection as
// libcurl's code (1 to 99).
inline constexpr std::int16_t kSmtpSent = 0;
inline constexpr std::int16_t kSmtpRefusedAddress = -1;    // sender or recipient failed AcceptableAddress
inline constexpr std::int16_t kSmtpRefusedServer = -2;     // not a host name, address or port
inline constexpr std::int16_t kSmtpAttachmentUnread = -3;  // the attachment could not be read

class SmtpService {
 public:
  virtual ~SmtpService() = default;
  virtual std::int16_t Send(const SmtpMessage& message) = 0;
};

class CurlSmtpService : public SmtpService {
 public:
  explicit CurlSmtpService(SmtpPolicy policy = {}) : policy_(policy) {}
  std::int16_t Send(const SmtpMessage& message) override;

 private:
  SmtpPolicy policy_;
};

// True for "localhost", an address of 127.0.0.0/8 and "::1".
bool IsLoopbackHost(const std::string& host);

}  // namespace quillmend::mail
