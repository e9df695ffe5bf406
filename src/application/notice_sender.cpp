/*
 * Builds a request's recipient list and provides the sender that logs a notice.
 */
#include "application/notice_sender.h"

#include "application/correction_request.h"
#include "application/quillmend.h"
#include "common/misc_non_utf8.h"

namespace quillmend::application {

std::vector<std::string> NoticeRecipients(const CorrectionRequest& request) {
  std::vector<std::string> recipients{request.EmailAddress};
  std::string rest = request.SupplementaryEmailAddresses;
  while (!rest.empty()) {
    std::string entry;
    // Each call takes the first entry off `rest`, which is what ends the loop: "a//b" gives "a",
    // then "b".
    common::SplitAtSeparator(rest, entry, "//");
    recipients.push_back(std::move(entry));
  }
  return recipients;
}

void LoggingNoticeSender::Send(Quillmend& app, const Notice& notice) {
  std::string to;
  for (const std::string& r : notice.recipients) to += (to.empty() ? "" : ", ") + r;
  app.Note("Notice for " + to + ": " + notice.subject);
  std::string body = notice.body;
  for (std::size_t at = 0; at <= body.size();) {
    std::size_t end = body.find("\r\n", at);
    // The last line has no CR LF; `at` then passes the size and ends the loop. An empty body logs
    // one blank line.
    if (end == std::string::npos) end = body.size();
    app.DebugLine("  " + body.substr(at, end - at));
    at = end + 2;
  }
}

}  // namespace quillmend::application
