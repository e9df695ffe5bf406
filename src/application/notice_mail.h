// The notice mail: the text of the request in hand sent to the request's
// address and to each of its supplementary ones, through the mail client
// (EmailType 0: the local sendmail) or the built-in service (EmailType 1:
// SMTP), and the archive files of the built-in service's messages, sent
// and failed.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "application/notice_sender.h"
#include "mail/mail_client.h"
#include "mail/smtp_service.h"

namespace quillmend::marc {
class Utf8MarcRecordClass;
class Utf8MarcFileClass;
}  // namespace quillmend::marc

namespace quillmend::application {

class Quillmend;

// The code a message carries that has none (a sent message).
inline constexpr std::int16_t kNoMailerCode = -9999;
// The built-in service's code for a body file that cannot be read.
inline constexpr std::int16_t kBodyFileUnread = -4;

// The built-in service's one call, with its ten arguments: each value is
// trimmed of blanks; the recipient loses its leading ">" marks as well; the
// port, the sign-on and the attachment count only when given, the password
// only with a sign-on, the subject only when not blank; the alternative
// sender, when empty, is the sender. The body is read from `body_file`.
// Answers 0 when the server took the message.
std::int16_t SendBlatMail(Quillmend& app, mail::SmtpService& smtp, std::string_view recipient,
                          std::string_view body_file, std::string_view server, std::string_view port,
                          std::string_view signon, std::string_view password, std::string_view sender,
                          std::string_view alternative_sender, std::string_view subject,
                          std::string_view attachment);

// Appends one entry to the archive at `archive_path` ("" writes nothing).
// With `attached`, the records of TempFolder() + "marcattachment.mrc"
// follow, each shown by FormatRecordForMail. Failures to write are ignored.
void ArchiveMailMessage(Quillmend& app, std::string_view stamp, std::string_view recipient, std::string_view subject,
                        bool attached, std::string_view message_text, std::string_view archive_path,
                        marc::Utf8MarcRecordClass& record, marc::Utf8MarcFileClass& file, int format, int flavour,
                        bool sent, std::int16_t code);

// The record's display as an archive entry lists it.
std::string FormatRecordForMail(marc::Utf8MarcRecordClass& record, int format, int flavour);

// The program's notice sender: the transport is the one the settings name
// at each notice ([SMTP] EmailType).
class NoticeMail : public NoticeSender {
 public:
  // The local sendmail and SMTP through libcurl.
  NoticeMail();
  NoticeMail(std::unique_ptr<mail::MailClient> client, std::unique_ptr<mail::SmtpService> smtp);
  ~NoticeMail() override;

  // Mails `notice` to its recipients; nothing when the first (the
  // request's address) is empty. A failure of the built-in service is
  // archived and the next recipient tried; a failure to write the body
  // file reaches the caller; the mail client's failures are noted and end
  // the call.
  void Send(Quillmend& app, const Notice& notice) override;
  // Mails app.NoticeSubject() and app.NoticeBody() to the request's
  // recipients (NoticeRecipients).
  void SendNotice(Quillmend& app);

 private:
  void SendThroughClient(Quillmend& app, const Notice& notice);
  void SendBuiltIn(Quillmend& app, const Notice& notice);
  std::unique_ptr<mail::MailClient> client_;
  std::unique_ptr<mail::SmtpService> smtp_;
};

}  // namespace quillmend::application
