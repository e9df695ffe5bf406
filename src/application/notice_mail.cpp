/*
 * Turns a notice into one message for each recipient, by the route that EmailType names at the
 * moment of sending. The client route signs on when no session is open and reports failures as
 * notes to the operator. The built-in route writes the body once to a file in the temporary
 * folder, has SendBlatMail read it again for each recipient, and then appends the outcome to one
 * of two archives. The settings are read through `app` at each notice, while both transports
 * belong to the sender for its whole life.
 */
#include "application/notice_mail.h"

#include <fstream>
#include <iterator>

#include <fcntl.h>
#include <unistd.h>

#include "application/quillmend.h"
#include "common/ascii.h"
#include "common/component_error.h"
#include "mail/mail_message.h"
#include "marc/utf8_marc_file.h"
#include "marc/utf8_marc_record.h"

namespace quillmend::application {
namespace {

constexpr std::string_view kCrLf = "\r\n";

std::string Trimmed(std::string_view text) { return std::string(common::Trim(text)); }

// The display name the mail client shows: the text before the first "@".
std::optional<std::string> DisplayName(const std::string& address) {
  const std::size_t at = address.find('@');
  if (at == std::string::npos) return std::nullopt;
  return address.substr(0, at);
}

// A file created private when missing, for appending.
std::ofstream OpenForAppending(const std::string& path) {
  // A stream cannot be told a file mode, so the file is first made here with 0600 and then opened
  // again by name. A file that already exists keeps its mode. A failed open is not reported here:
  // it shows in the state of the returned stream.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
  if (fd >= 0) ::close(fd);
  return std::ofstream(path, std::ios::binary | std::ios::app);
}

// Why the built-in service did not send a message, from its code.
std::string SmtpFailureText(std::int16_t code) {
  switch (code) {
    case mail::kSmtpRefusedAddress:
      return "the address is refused";
    case mail::kSmtpRefusedServer:
      return "the server's name or port is refused";
    case mail::kSmtpAttachmentUnread:
      return "the attachment could not be read";
    case kBodyFileUnread:
      return "the message text could not be read";
    default:
      break;
  }
  // The codes of the program's own are settled above, so this range holds the server's replies:
  // 550 gives "the server refused it (reply 550)", while 7 falls through to the connection text.
  if (code >= 400 && code <= 599) return "the server refused it (reply " + std::to_string(code) + ")";
  return "the connection to the server failed (code " + std::to_string(code) + ")";
}

}  // namespace

std::int16_t SendBlatMail(Quillmend& app, mail::SmtpService& smtp, std::string_view recipient,
                          std::string_view body_file, std::string_view server, std::string_view port,
                          std::string_view signon, std::string_view password, std::string_view sender,
                          std::string_view alternative_sender, std::string_view subject,
                          std::string_view attachment) {
  std::string to = Trimmed(recipient);
  while (!to.empty() && to[0] == '>') {
    to = Trimmed(std::string_view(to).substr(1));
    app.Yield();
  }
  std::ifstream in{std::string(Trimmed(body_file)), std::ios::binary};
  // Leaves before the service is called, so an unreadable body costs no connection and comes back
  // as a code like any other failure.
  if (!in) return kBodyFileUnread;
  mail::SmtpMessage m;
  m.body.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  m.server = Trimmed(server);
  if (!port.empty()) m.port = Trimmed(port);
  if (!signon.empty()) m.signon = Trimmed(signon);
  if (!signon.empty() && !password.empty()) m.password = Trimmed(password);
  m.envelope_sender = Trimmed(sender);
  m.from = alternative_sender.empty() ? m.envelope_sender : Trimmed(alternative_sender);
  m.recipient = to;
  m.subject = Trimmed(subject);
  if (!attachment.empty()) m.attachment = Trimmed(attachment);
  return smtp.Send(m);
}

void ArchiveMailMessage(Quillmend& app, std::string_view stamp, std::string_view recipient, std::string_view subject,
                        bool attached, std::string_view message_text, std::string_view archive_path,
                        marc::Utf8MarcRecordClass& record, marc::Utf8MarcFileClass& file, int format, int flavour,
                        bool sent, std::int16_t code) {
  if (archive_path.empty()) return;
  std::ofstream out = OpenForAppending(std::string(archive_path));
  if (!out) return;  // the mailing's outcome stands without its entry
  const std::string attachment = app.TempFolder() + "marcattachment.mrc";
  out << std::string(51, '*') << kCrLf;
  out << "SENT:    " << stamp << kCrLf;
  out << "TO:      " << recipient << kCrLf;
  if (!sent) {
    out << "Sending of message FAILED";
    // kNoMailerCode is -9999, below the codes used here, so a body file that could not be read
    // adds " with code -4" and a message without a code adds nothing.
    if (code > kNoMailerCode) out << " with code " << code;
    out << kCrLf;
  }
  if (!subject.empty()) out << "SUBJECT: " << subject << kCrLf;
  if (attached) out << "ATTACH:  " << attachment << kCrLf;
  out << kCrLf << message_text << kCrLf << kCrLf;
  if (attached) {
    file.OpenFile(attachment, false);
    std::string data;
    // Each record passes through the caller's `record`, which serves as a work area here.
    while (file.ReadNextRecord(data)) {
      record.MarcRecordIn(data);
      out << "RECORD AS SUPPLIED IN ATTACHED FILE: " << FormatRecordForMail(record, format, flavour) << kCrLf
          << kCrLf;
    }
  }
  out.close();
  app.Yield();
}

std::string FormatRecordForMail(marc::Utf8MarcRecordClass& record, int format, int flavour) {
  // A flavour other than 1 or 2 counts as 0. Format 2 then overrides the flavour: format 2 with
  // flavour 1 passes output 3 and layout 2, while format 3 with flavour 1 passes output 2 and
  // layout 1.
  const int layout = flavour == 1 ? 1 : flavour == 2 ? 2 : 0;
  int output = 0;
  int fixed = layout;
  switch (format) {
    case 1:
      output = 1;
      break;
    case 2:
      output = 3;
      fixed = 2;
      break;
    case 3:
      output = 2;
      break;
    default:
      output = 0;
      break;
  }
  return record.TextFormatted(output, fixed, "", true, 10, 0);
}

// --- The notice ---

NoticeMail::NoticeMail()
    : NoticeMail(std::make_unique<mail::SendmailClient>(), std::make_unique<mail::CurlSmtpService>()) {}

// Takes ownership of both. Requires: the transport that EmailType selects is not null, as it is
// used without a test.
NoticeMail::NoticeMail(std::unique_ptr<mail::MailClient> client, std::unique_ptr<mail::SmtpService> smtp)
    : client_(std::move(client)), smtp_(std::move(smtp)) {}

NoticeMail::~NoticeMail() = default;

void NoticeMail::SendNotice(Quillmend& app) {
  // The subject, body and recipients are taken from `app` at this moment, so the request they
  // concern must still be the one in hand.
  Send(app, Notice{app.NoticeSubject(), app.NoticeBody(), NoticeRecipients(app.Request())});
}

void NoticeMail::Send(Quillmend& app, const Notice& notice) {
  // Only 0 selects the mail client; any other value goes to the built-in service. As the value is
  // read at each call, a change made in the options holds from the next notice on.
  if (app.Options().SMTP.EmailType == 0) {
    SendThroughClient(app, notice);
  } else {
    SendBuiltIn(app, notice);
  }
}

void NoticeMail::SendThroughClient(Quillmend& app, const Notice& notice) {
  // SignOn is tried only without an open session, and nothing here closes the session, so later
  // notices can use it again. This comes before the look at the recipients: a failed sign-on is
  // noted even when there is nobody to write to.
  if (!client_->SessionOpen() && !client_->SignOn(app.Options().General.EmailAddress)) {
    const auto* sendmail = dynamic_cast<const mail::SendmailClient*>(client_.get());
    app.Note("The notice was not mailed: no mail program" +
             (sendmail ? " at " + sendmail->Program() : std::string()) + " can be started");
    return;
  }
  if (notice.recipients.empty() || notice.recipients.front().empty()) return;
  std::string name;
  for (const std::string& recipient : notice.recipients) {
    if (const std::optional<std::string> display = DisplayName(recipient)) name = *display;
    const std::string failure = client_->Send({"SMTP:" + recipient, name, notice.subject, notice.body});
    if (failure.empty()) continue;
    app.Note("The notice to " + mail::OneLine(recipient) + " was not mailed: " + failure);
    // Only a refused address leaves the others to be tried: any other
    // failure is the mail program's own.
    if (failure.find("is refused") == std::string::npos) return;
  }
}

void NoticeMail::SendBuiltIn(Quillmend& app, const Notice& notice) {
  if (notice.recipients.empty() || notice.recipients.front().empty()) return;
  const std::string body_file = app.TempFolder() + "emailbody.txt";
  {
    const int fd = ::open(body_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd >= 0) ::close(fd);
    std::ofstream out(body_file, std::ios::binary | std::ios::trunc);
    out << notice.body << kCrLf;
    out.close();
    // Tested after close(), which flushes: a full disk may show only there. Throwing before the
    // loop keeps a cut-off body from being mailed.
    if (!out) throw ComponentError(75, "Quillmend", "Path/File access error: " + body_file);
  }
  app.Yield();
  const Settings::SmtpSection& smtp = app.Options().SMTP;
  marc::Utf8MarcRecordClass& record = app.GeneralRecord();
  marc::Utf8MarcFileClass file(app.Ctx());
  for (const std::string& recipient : notice.recipients) {
    // The two empty arguments mean no alternative sender, so the sender's address is also the From
    // address, and no attachment.
    const std::int16_t code =
        SendBlatMail(app, *smtp_, recipient, body_file, smtp.SmtpServer, smtp.SmtpPort, smtp.SmtpSignon,
                     smtp.SmtpPassword, app.Options().General.EmailAddress, "", notice.subject, "");
    const std::string stamp = FormatDateTime(app.Time().Now(), "yyyy-mm-dd hh:mm:ss");
    const bool sent = code == mail::kSmtpSent;
    if (!sent) app.Note("The notice to " + mail::OneLine(recipient) + " was not mailed: " + SmtpFailureText(code));
    // Sent and failed messages go to different archives, and only a failed one carries its code.
    // The entry is written inside the loop, so a failure does not keep the next recipient from
    // being tried.
    ArchiveMailMessage(app, stamp, recipient, notice.subject, false, notice.body,
                       sent ? smtp.SmtpEmailArchive : smtp.SmtpEmailArchive2, record, file, 0, 0, sent,
                       sent ? kNoMailerCode : code);
  }
}

}  // namespace quillmend::application
