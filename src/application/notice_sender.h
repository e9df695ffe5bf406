// The notice mail to the person who asked for a correction: what it is made
// of, and the sender it is handed to. The program's own sender logs the
// notice; mail transports are senders too.
#pragma once

#include <string>
#include <vector>

namespace quillmend::application {

class Quillmend;

struct Notice {
  std::string subject;
  std::string body;  // lines separated by CR LF
  std::vector<std::string> recipients;  // the request's address first
};

class NoticeSender {
 public:
  virtual ~NoticeSender() = default;
  // Sends `notice` to each of its recipients; a failure is the sender's to
  // report, and never stops the run.
  virtual void Send(Quillmend& app, const Notice& notice) = 0;
};

// Logs each notice instead of mailing it: a line for the operator naming
// its recipients and subject, and its body in the debug log.
class LoggingNoticeSender : public NoticeSender {
 public:
  void Send(Quillmend& app, const Notice& notice) override;
};

}  // namespace quillmend::application
