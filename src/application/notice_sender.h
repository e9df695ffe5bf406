// The notice mail to the person who asked for a correction: what it is made
// of, and the sender it is handed to. The program's sender is the notice
// mail (notice_mail.h); the logging one serves where nothing may be mailed.
#pragma once

#include <string>
#include <vector>

namespace quillmend::application {

class Quillmend;
struct CorrectionRequest;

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

// The request's address, then each entry of its supplementary list split on
// "//" (an empty entry kept: it is a recipient too; a "//" at the end adds
// none).
std::vector<std::string> NoticeRecipients(const CorrectionRequest& request);

// Logs each notice instead of mailing it: a line for the operator naming
// its recipients and subject, and its body in the debug log.
class LoggingNoticeSender : public NoticeSender {
 public:
  void Send(Quillmend& app, const Notice& notice) override;
};

}  // namespace quillmend::application
