#include "application/notice_sender.h"

#include "application/quillmend.h"

namespace quillmend::application {

void LoggingNoticeSender::Send(Quillmend& app, const Notice& notice) {
  std::string to;
  for (const std::string& r : notice.recipients) to += (to.empty() ? "" : ", ") + r;
  app.Note("Notice for " + to + ": " + notice.subject);
  std::string body = notice.body;
  for (std::size_t at = 0; at <= body.size();) {
    std::size_t end = body.find("\r\n", at);
    if (end == std::string::npos) end = body.size();
    app.DebugLine("  " + body.substr(at, end - at));
    at = end + 2;
  }
}

}  // namespace quillmend::application
