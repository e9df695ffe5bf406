/*
 * Checks how a notice leaves the program by mail, from the text of one header up to a whole run.
 * The SMTP tests start a loopback server as a child process, put the port it reports into the
 * settings, send, and then compare what the server recorded with the two archive files and the
 * messages shown to the user. The server therefore has to be started before the settings are
 * filled in. Other tests replace the SMTP service with a recording object or sendmail with a small
 * shell script, so that arguments and message text can be examined without a network. The last
 * tests call the message functions directly.
 */
#include "application/notice_mail.h"

#include <csignal>
#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/stop_child.h"
#include <netinet/in.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "app_test_support.h"
#include "application/quillmend.h"
#include "cataloguing_rows.h"
#include "mail/mail_message.h"
#include "marc/utf8_marc_file.h"
#include "marc/utf8_marc_record.h"
#include "run_test_support.h"

// POSIX leaves the declaration of environ to the program; posix_spawn is given it below so that
// the Python child inherits this process's environment.
extern char** environ;

namespace quillmend::application {
namespace {

using testing::ProgramUnderTest;
using testing::ReadFile;

// Counts the places where `piece` starts in `text`. The search resumes one character after each
// hit, so overlapping matches count too: "aa" is found twice in "aaa".
int Count(const std::string& text, const std::string& piece) {
  int n = 0;
  for (std::size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1)) ++n;
  return n;
}

// The loopback SMTP server of tests/application/smtp_test_server.py,
// started with `args` and ended by its process id.
class SmtpServer {
 public:
  // Returns only once the server has printed its first line or closed its output, so a caller can
  // connect straight away. When anything fails, port_ stays empty, which is what the tests'
  // ASSERT_FALSE(server.Port().empty()) looks for.
  SmtpServer(const std::string& record, std::vector<std::string> args) : record_(record) {
    int out[2];
    if (::pipe(out) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child's standard output becomes the write end of the pipe, and the child gives up the
    // read end, which only this process uses.
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    // The fixed part goes in front, so the options a test passes follow it on the command line.
    // posix_spawn does not search PATH, hence the full path of the interpreter.
    args.insert(args.begin(), {"/usr/bin/python3", QM_SMTP_TEST_SERVER, "--record", record, "--lifetime", "120"});
    // argv holds pointers into the strings of `args`, so `args` must not change between here and
    // the spawn. The list has to end with a null pointer.
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    // posix_spawn returns an error number rather than setting -1, and the pid is unspecified after
    // a failure, so it is put back to -1 by hand.
    if (::posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    // The parent's own copy of the write end is closed by now. Were it still open, a server that
    // died before printing anything would never cause an end of file, and the read loop would wait
    // for ever.
    std::string line;
    char c;
    while (::read(out[0], &c, 1) == 1 && c != '\n') line += c;
    ::close(out[0]);
    // "PORT 40123" gives "40123". Any other first line, an empty one included, leaves port_ empty.
    if (line.rfind("PORT ", 0) == 0) port_ = line.substr(5);
  }
  ~SmtpServer() {
    test_support::StopChild(pid_);
  }
  const std::string& Port() const { return port_; }
  // Reads the file afresh at each call, so a test can look after any send. A server that has
  // recorded nothing yet may have no file, which counts as an empty record.
  std::string Record() const { return testing::Exists(record_) ? ReadFile(record_) : ""; }

 private:
  std::string record_;
  pid_t pid_ = -1;
  std::string port_;
};

// A port on the loopback interface that nothing listens on.
std::string ClosedPort() {
  // The port in the zeroed address is 0, so bind lets the system choose a free one and getsockname
  // tells which. The socket never listens and is closed before the number is returned, so a
  // connection to it is refused.
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
  // getsockname takes the room available from this variable and writes the actual length back, so
  // it must be set beforehand.
  socklen_t length = sizeof a;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &length);
  ::close(fd);
  return std::to_string(ntohs(a.sin_port));
}

// A program set up to mail through the built-in SMTP service to `port`, with separate archives for
// sent and failed messages. `app` points into `p` and is valid only as long as `p` is. `notice` is
// declared last and so is destroyed first, before the program it serves.
struct MailProgram {
  ProgramUnderTest p;
  Quillmend* app = nullptr;
  std::string sent, failed;

  explicit MailProgram(const std::string& port, mail::SmtpPolicy policy = {}) {
    p.Make();
    app = p.app.get();
    sent = p.scratch.Folder("mail") + "sent.txt";
    failed = p.scratch.Folder("mail") + "failed.txt";
    Settings& s = app->Options();
    s.General.EmailAddress = "quillmend@example.org";
    s.SMTP.EmailType = 1;
    s.SMTP.SmtpServer = "127.0.0.1";
    s.SMTP.SmtpPort = port;
    s.SMTP.SmtpEmailArchive = sent;
    s.SMTP.SmtpEmailArchive2 = failed;
    app->Request().EmailAddress = "first@example.org";
    app->NoticeSubject("Your change request");
    // The body has no line end after its last line. The tests expect one to be added in the
    // message, in the archive and in emailbody.txt.
    app->NoticeBody() = "The heading was changed.\r\nRecords changed: 3";
    // The sendmail path does not exist, so a notice that took the mail client's way by mistake
    // could not be delivered and the test would show it.
    notice = std::make_unique<NoticeMail>(std::make_unique<mail::SendmailClient>("/nonexistent"),
                                          std::make_unique<mail::CurlSmtpService>(policy));
  }
  void Send() { notice->SendNotice(*app); }
  std::string Sent() const { return testing::Exists(sent) ? ReadFile(sent) : ""; }
  std::string Failed() const { return testing::Exists(failed) ? ReadFile(failed) : ""; }
  std::unique_ptr<NoticeMail> notice;
};

TEST(NoticeMail, EachRecipientGetsItsOwnMessageAndArchiveEntry) {
  testing::Scratch scratch;
  SmtpServer server(scratch.Folder("smtp") + "record", {});
  ASSERT_FALSE(server.Port().empty());
  MailProgram m(server.Port());
  // "//" separates the addresses, and the one at the end adds no empty recipient: with the
  // request's own address there are three messages, not four. The blanks and ">" before the third
  // address are dropped for the envelope and the To header.
  m.app->Request().SupplementaryEmailAddresses = "second@example.org// > >third@example.org//";
  // The umlauts are given as UTF-8 octets. The subject is 27 octets long, which makes 36 base64
  // characters, so it fits in a single encoded word.
  m.app->NoticeSubject("\xC3\x84nderung der Schlagw\xC3\xB6rter");
  m.Send();

  const std::string record = server.Record();
  EXPECT_EQ(Count(record, "\"from\": \"quillmend@example.org\""), 3) << record;
  EXPECT_EQ(Count(record, "\"to\": [\"first@example.org\"]"), 1) << record;
  EXPECT_EQ(Count(record, "\"to\": [\"second@example.org\"]"), 1) << record;
  EXPECT_EQ(Count(record, "\"to\": [\"third@example.org\"]"), 1) << record;
  EXPECT_EQ(Count(record, "To: <third@example.org>"), 1) << record;
  EXPECT_EQ(Count(record, "Content-Type: text/plain; charset=UTF-8"), 3);
  EXPECT_EQ(Count(record, "Subject: =?UTF-8?B?w4RuZGVydW5nIGRlciBTY2hsYWd3w7ZydGVy?="), 3) << record;
  // The server's record shows line ends as escapes, so a backslash followed by a letter is
  // searched for here, whereas the archive below holds real CR LF pairs.
  EXPECT_EQ(Count(record, "The heading was changed.\\r\\nRecords changed: 3\\r\\n"), 3) << record;

  const std::string archive = m.Sent();
  EXPECT_EQ(Count(archive, std::string(51, '*') + "\r\nSENT:    2024-05-06 09:00:00\r\n"), 3) << archive;
  EXPECT_EQ(Count(archive, "TO:      first@example.org\r\n"), 1);
  // The label is followed by six blanks, as in the line for the first address. The seventh blank
  // belongs to the address, which the archive keeps untrimmed.
  EXPECT_EQ(Count(archive, "TO:       > >third@example.org\r\n"), 1) << "as passed to the mailer";
  EXPECT_EQ(Count(archive, "\r\n\r\nThe heading was changed.\r\nRecords changed: 3\r\n\r\n"), 3);
  EXPECT_EQ(m.Failed(), "");
  EXPECT_EQ(ReadFile(m.app->TempFolder() + "emailbody.txt"), "The heading was changed.\r\nRecords changed: 3\r\n");
}

TEST(NoticeMail, RefusedRecipientsGoToTheFailedArchiveAndTheRestAreSent) {
  testing::Scratch scratch;
  SmtpServer server(scratch.Folder("smtp") + "record", {"--refuse", "nobody@example.org"});
  MailProgram m(server.Port());
  // An empty entry and an address that would read as an option.
  m.app->Request().SupplementaryEmailAddresses = "nobody@example.org////-oQ/tmp/x//last@example.org";
  m.Send();
  const std::string failed = m.Failed();
  EXPECT_EQ(Count(failed, "TO:      nobody@example.org\r\nSending of message FAILED with code 550\r\n"), 1)
      << failed;
  EXPECT_EQ(Count(failed, "Sending of message FAILED with code -1\r\n"), 2) << failed;
  EXPECT_EQ(Count(failed, "TO:      -oQ/tmp/x\r\n"), 1);
  EXPECT_EQ(Count(m.Sent(), "SENT:    "), 2);
  EXPECT_EQ(Count(server.Record(), "\"data\""), 2);
  // Each failure is said, as the mail client's are.
  EXPECT_EQ(m.p.ui.reports, (std::vector<std::string>{
                                "The notice to nobody@example.org was not mailed: the server refused it (reply 550)",
                                "The notice to  was not mailed: the address is refused",
                                "The notice to -oQ/tmp/x was not mailed: the address is refused"}));
}

TEST(NoticeMail, ASignOnIsCheckedByTheServer) {
  testing::Scratch scratch;
  SmtpServer server(scratch.Folder("smtp") + "record", {"--user", "mailer", "--password", "right"});
  MailProgram m(server.Port());
  m.app->Options().SMTP.SmtpSignon = "mailer";
  m.app->Options().SMTP.SmtpPassword = "right";
  m.Send();
  EXPECT_EQ(Count(m.Sent(), "SENT:    "), 1) << m.Failed();
  // The options are changed on the same program between two sends, so this also shows that the
  // password is taken from the settings at each send and not kept from the first.
  m.app->Options().SMTP.SmtpPassword = "wrong";
  m.Send();
  EXPECT_EQ(Count(m.Failed(), "Sending of message FAILED with code 535\r\n"), 1) << m.Failed();
  const std::string record = server.Record();
  EXPECT_EQ(Count(record, "\"auth\": \"mailer\", \"accepted\": true"), 1) << record;
  EXPECT_EQ(Count(record, "\"auth\": \"mailer\", \"accepted\": false"), 1) << record;
  EXPECT_EQ(Count(record, "\"data\""), 1);
  // This works only while the subject, body, addresses and error texts contain neither of the two
  // passwords as a word or part of a word. Keep that in mind when changing the texts of
  // MailProgram.
  EXPECT_EQ(Count(m.Failed() + m.Sent(), "right"), 0) << "no password is archived";
  EXPECT_EQ(Count(m.Failed() + m.Sent(), "wrong"), 0);
}

TEST(NoticeMail, NoSignOnGoesOutWithoutAVerifiedStartTls) {
  testing::Scratch scratch;
  SmtpServer server(scratch.Folder("smtp") + "record", {"--user", "mailer", "--password", "right"});
  mail::SmtpPolicy strict;
  strict.clear_auth_on_loopback = false;  // as for any server but the loopback one
  MailProgram m(server.Port(), strict);
  m.app->Options().SMTP.SmtpSignon = "mailer";
  m.app->Options().SMTP.SmtpPassword = "right";
  m.Send();
  // 64 is libcurl's own code for a required TLS level that could not be had, not an SMTP reply.
  // The archive prints libcurl codes, three-digit server replies and -1 in the same place.
  EXPECT_EQ(Count(m.Failed(), "Sending of message FAILED with code 64\r\n"), 1) << m.Failed();
  EXPECT_EQ(m.Sent(), "");
  // Not even a rejected attempt may be recorded: the send has to stop before the name and password
  // are offered.
  EXPECT_EQ(Count(server.Record(), "\"auth\""), 0) << "no sign-on in clear";
}

TEST(NoticeMail, AClosedPortFailsIntoTheArchive) {
  MailProgram m(ClosedPort());
  m.Send();
  // 7 is libcurl's code for a connection that could not be made.
  EXPECT_EQ(Count(m.Failed(), "Sending of message FAILED with code 7\r\n"), 1) << m.Failed();
  EXPECT_EQ(m.p.ui.reports, std::vector<std::string>{"The notice to first@example.org was not mailed: the "
                                                     "connection to the server failed (code 7)"});
}

TEST(NoticeMail, NothingIsSentWithoutTheRequestsAddress) {
  // The closed port makes any attempt visible, since it would leave an entry in the failed
  // archive. Two empty archives therefore mean that nothing was tried, not even for the
  // supplementary address.
  MailProgram m(ClosedPort());
  m.app->Request().EmailAddress = "";
  m.app->Request().SupplementaryEmailAddresses = "second@example.org";
  m.Send();
  EXPECT_EQ(m.Failed() + m.Sent(), "");
}

// The program's settings with the built-in mail service to the server at
// `port` (and `more` keys of [SMTP]), the program's own address set.
void MailThrough(testing::CatalogueProgram& p, const std::string& port, const std::string& more = "") {
  // `more` lands at the end of the [SMTP] section, so it must consist of whole "Key=value" lines,
  // each with its CR LF.
  p.WriteSettings(true, "[SMTP]\r\nEmailType=1\r\nSmtpServer=127.0.0.1\r\nSmtpPort=" + port + "\r\n" + more);
  std::string settings = ReadFile(p.ProgramSettingsFile());
  // 11 is the length of "[General]" and its CR LF, so the section line is replaced by itself plus
  // the new key. The section must already be in the file; otherwise find returns npos and replace
  // throws.
  settings.replace(settings.find("[General]\r\n"), 11, "[General]\r\nEmailAddress=quillmend@example.org\r\n");
  testing::WriteFile(p.ProgramSettingsFile(), settings);
}

// The program as it runs: a production run's notice goes by SMTP, as the
// settings say, to the request's address and its supplementary one.
TEST(NoticeMail, TheProgramMailsARunsNoticeToTheServerItsSettingsName) {
  testing::CatalogueProgram p(ilsreader::testing::Engine::kSqlite);
  if (!p.Available()) GTEST_SKIP() << "SQLite is not available";
  for (const std::int64_t id : {1001, 1002}) {
    p.Store(id, batchcat::testing::BibRecord(std::to_string(id), {{"245", "00$aCats."},
                                                                 testing::Subject(" 0$aCats$xBehavior.")}));
  }
  p.Index();
  SmtpServer server(p.scratch.Folder("smtp") + "record", {});
  ASSERT_FALSE(server.Port().empty());
  const std::string sent = p.scratch.Folder("mail") + "sent.txt";
  MailThrough(p, server.Port(), "SmtpEmailArchive=" + sent + "\r\n");
  CorrectionRequest request = testing::CatsRequest();
  request.EmailNotification = true;
  request.SupplementaryEmailAddresses = "head@example.org";
  p.Queue(request);

  ASSERT_EQ(p.RunProgram({"--start", "--exit-when-idle"}), 0) << ::testing::PrintToString(p.ProgramOutput());
  const std::string record = server.Record();
  EXPECT_EQ(Count(record, "\"from\": \"quillmend@example.org\""), 2) << record;
  EXPECT_EQ(Count(record, "\"to\": [\"cataloguer@example.org\"]"), 1) << record;
  EXPECT_EQ(Count(record, "\"to\": [\"head@example.org\"]"), 1) << record;
  EXPECT_EQ(Count(record, "Subject: Correction complete for: "), 2) << record;
  // Both stored records match the request, so each message reports 2 and 2. The outer count of 2
  // is the number of messages, one for each address.
  EXPECT_EQ(Count(record, "\\r\\nRecords retrieved: 2\\r\\nRecords changed: 2\\r\\n"), 2) << record;
  EXPECT_EQ(Count(ReadFile(sent), "SENT:    "), 2);
}

// A heading in another script reaches the requester letter for letter, in
// the subject and in the text.
TEST(NoticeMail, TheNoticeOfACyrillicHeadingKeepsEveryLetter) {
  testing::CatalogueProgram p(ilsreader::testing::Engine::kSqlite);
  if (!p.Available()) GTEST_SKIP() << "SQLite is not available";
  p.Store(1001, batchcat::testing::BibRecord("1001", {{"245", "00$aZheleznye dorogi."},
                                                      testing::Subject(" 0$aЖелезные дороги$zРоссия.")}));
  p.Index();
  SmtpServer server(p.scratch.Folder("smtp") + "record", {});
  ASSERT_FALSE(server.Port().empty());
  MailThrough(p, server.Port());
  CorrectionRequest request = testing::CatsRequest();
  // The literal is split because "a" is a hexadecimal digit: written as one, the escape would read
  // on as \x1Fa, which does not fit in a char. 0x1F is the MARC subfield delimiter, and the "a"
  // after it is the subfield code.
  request.OldField = "\x1F" "aЖелезные дороги";
  request.NewField = "\x1F" "aРельсовые пути";
  request.EmailNotification = true;
  p.Queue(request);

  ASSERT_EQ(p.RunProgram({"--start", "--exit-when-idle"}), 0) << ::testing::PrintToString(p.ProgramOutput());
  const std::string record = server.Record();
  EXPECT_EQ(Count(record, "\"subject\": \"Correction complete for: Железные дороги\""), 1) << record;
  // In the notice's text the delimiter appears as ":|" before the subfield code, and the heading
  // must come through without a replaced or escaped letter.
  EXPECT_EQ(Count(record, "From: 150:  :|a Железные дороги\\r\\nTo: 150:  :|a Рельсовые пути\\r\\n"), 1) << record;
  EXPECT_EQ(Count(record, "Records changed: 1"), 1) << record;
}

// The ten arguments' rules, seen in the message the service is given.
class RecordingSmtp : public mail::SmtpService {
 public:
  // Keeps a copy of each message and returns 5, a value with no meaning of its own, so that a test
  // can tell whether the caller hands the service's result back unchanged.
  std::int16_t Send(const mail::SmtpMessage& m) override {
    messages.push_back(m);
    return 5;
  }
  std::vector<mail::SmtpMessage> messages;
};

TEST(NoticeMail, TheMailersArgumentsKeepTheirRules) {
  ProgramUnderTest p;
  Quillmend& app = p.Make();
  const std::string body = p.scratch.Folder("mail") + "body.txt";
  testing::WriteFile(body, "text\r\n");
  RecordingSmtp smtp;
  // The arguments after the service are recipient, body file, server, port, sign-on, password,
  // sender, alternative sender and subject; the tenth is empty in all three calls. This call has a
  // password without a sign-on, no alternative sender and a subject of blanks, to show what each
  // of them turns into.
  EXPECT_EQ(SendBlatMail(app, smtp, " > > to@example.org ", body, " host ", "", "", "pw", " me@example.org ", "",
                         "   ", ""),
            5);
  // Here the optional values are present, with blanks around them that must be trimmed. The ">"
  // inside the recipient stays, since only leading ones are removed.
  SendBlatMail(app, smtp, "a>b@example.org", body, "host", " 2525 ", " user ", " pw ", "me@example.org",
               " alias@example.org ", " Subject ", "");
  // A body file that cannot be read gives its own result and the service is not called, which is
  // why only two messages are counted below.
  EXPECT_EQ(SendBlatMail(app, smtp, "to@example.org", body + ".missing", "host", "", "", "", "me", "", "", ""),
            kBodyFileUnread);
  ASSERT_EQ(smtp.messages.size(), 2u);
  const mail::SmtpMessage& a = smtp.messages[0];
  EXPECT_EQ(a.recipient, "to@example.org");
  EXPECT_EQ(a.server, "host");
  EXPECT_EQ(a.port, "");
  EXPECT_EQ(a.signon, "");
  EXPECT_EQ(a.password, "") << "a password counts only with a sign-on";
  EXPECT_EQ(a.envelope_sender, "me@example.org");
  EXPECT_EQ(a.from, "me@example.org") << "no alternative sender: the sender";
  EXPECT_EQ(a.subject, "");
  EXPECT_EQ(a.body, "text\r\n");
  const mail::SmtpMessage& b = smtp.messages[1];
  EXPECT_EQ(b.recipient, "a>b@example.org");
  EXPECT_EQ(b.port, "2525");
  EXPECT_EQ(b.signon, "user");
  EXPECT_EQ(b.password, "pw");
  EXPECT_EQ(b.from, "alias@example.org");
  EXPECT_EQ(b.subject, "Subject");
}

TEST(NoticeMail, AnArchiveEntryHasItsLinesInOrder) {
  ProgramUnderTest p;
  Quillmend& app = p.Make();
  const std::string archive = p.scratch.Folder("mail") + "archive.txt";
  marc::Utf8MarcRecordClass record(app.Ctx());
  marc::Utf8MarcFileClass file(app.Ctx());
  // The code -9999 stands for no code at all: the entry ends its line at "FAILED", while the -12
  // of the next call is printed.
  ArchiveMailMessage(app, "2024-05-06 09:00:00", "to@example.org", "Subject", false, "line 1\r\nline 2", archive,
                     record, file, 0, 0, false, -9999);
  // With an empty subject the SUBJECT line is left out altogether, and the blank line before the
  // body remains.
  ArchiveMailMessage(app, "2024-05-06 09:00:01", "to@example.org", "", false, "text", archive, record, file, 0, 0,
                     false, -12);
  // No archive name means no entry: the file compared below holds the first two entries and
  // nothing else.
  ArchiveMailMessage(app, "stamp", "x", "s", false, "t", "", record, file, 0, 0, true, kNoMailerCode);
  const std::string stars(51, '*');
  // The whole file is compared, so a line that is added, lost or moved fails the test. The second
  // entry also shows that the archive is appended to, not overwritten.
  EXPECT_EQ(ReadFile(archive), stars + "\r\nSENT:    2024-05-06 09:00:00\r\nTO:      to@example.org\r\n"
                                       "Sending of message FAILED\r\nSUBJECT: Subject\r\n\r\nline 1\r\nline 2\r\n\r\n" +
                                   stars +
                                   "\r\nSENT:    2024-05-06 09:00:01\r\nTO:      to@example.org\r\n"
                                   "Sending of message FAILED with code -12\r\n\r\ntext\r\n\r\n");
  struct stat st{};
  ::stat(archive.c_str(), &st);
  // The archive holds addresses and message texts, so only its owner may read or write it. The
  // mask removes the file type bits that st_mode also carries.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

// A sendmail that records its arguments and what it reads.
std::string RecordingSendmail(const std::string& folder, int status = 0) {
  // `folder` must end with a slash. Each call numbers itself by counting the files whose names end
  // in "message" and adding one, so an empty folder gives call1.args and call1.message and the
  // next call gives call2. The script reads its input to the end before exiting with `status`, so
  // the sender can write the whole message even when a failure is wanted.
  const std::string script = folder + "sendmail";
  testing::WriteFile(script, "#!/bin/sh\n"
                             "n=$(( $(ls \"" + folder + "\" | grep -c 'message$') + 1 ))\n"
                             "printf '%s\\n' \"$@\" > \"" + folder + "call$n.args\"\n"
                             "cat > \"" + folder + "call$n.message\"\n"
                             "exit " + std::to_string(status) + "\n");
  ::chmod(script.c_str(), 0700);
  return script;
}

TEST(NoticeMail, TheMailClientHandsEachMessageToSendmailOnItsInput) {
  ProgramUnderTest p;
  Quillmend& app = p.Make();
  const std::string folder = p.scratch.Folder("sendmail");
  NoticeMail notice(std::make_unique<mail::SendmailClient>(RecordingSendmail(folder)),
                    std::make_unique<RecordingSmtp>());
  app.Options().General.EmailAddress = "quillmend@example.org";
  app.Request().EmailAddress = "first.reader@example.org";
  app.Request().SupplementaryEmailAddresses = "-oQ/tmp/evil//local";
  app.NoticeSubject("Line one\r\nBcc: everyone@example.org");
  app.NoticeBody() = "Done.";
  notice.SendNotice(app);

  // -t makes sendmail take the recipients from the headers, and -i keeps a line with a single dot
  // from ending the message. No address appears on the command line.
  EXPECT_EQ(ReadFile(folder + "call1.args"), "-t\n-i\n");
  const std::string first = ReadFile(folder + "call1.message");
  EXPECT_NE(first.find("From: <quillmend@example.org>\r\n"), std::string::npos) << first;
  // The display name is the part of the address before "@".
  EXPECT_NE(first.find("To: \"first.reader\" <first.reader@example.org>\r\n"), std::string::npos) << first;
  // CR and LF each become a blank, hence the two blanks. The rest stays part of the subject and
  // does not start a header of its own, as the next check confirms.
  EXPECT_NE(first.find("Subject: Line one  Bcc: everyone@example.org\r\n"), std::string::npos) << first;
  EXPECT_EQ(first.find("\nBcc:"), std::string::npos);
  EXPECT_NE(first.find("\r\n\r\nDone.\r\n"), std::string::npos);
  // The refused address is passed over; "local" keeps the name before it.
  const std::string second = ReadFile(folder + "call2.message");
  // The refused address starts no sendmail, so the call numbered 2 belongs to "local". It has no
  // "@" to take a name from.
  EXPECT_NE(second.find("To: \"first.reader\" <local>\r\n"), std::string::npos) << second;
  EXPECT_FALSE(testing::Exists(folder + "call3.message"));
  ASSERT_EQ(p.ui.reports.size(), 1u);
  EXPECT_EQ(p.ui.reports[0], "The notice to -oQ/tmp/evil was not mailed: the address \"-oQ/tmp/evil\" is refused");
}

TEST(NoticeMail, AMissingOrFailingSendmailIsNoted) {
  ProgramUnderTest p;
  Quillmend& app = p.Make();
  app.Request().EmailAddress = "first@example.org";
  app.Request().SupplementaryEmailAddresses = "second@example.org";
  NoticeMail missing(std::make_unique<mail::SendmailClient>(p.scratch.Root() + "/no/sendmail"),
                     std::make_unique<RecordingSmtp>());
  missing.SendNotice(app);
  // One report for two recipients: when the mail program cannot be started, the second address is
  // not tried. The SMTP way differs, as it reports each recipient and goes on.
  ASSERT_EQ(p.ui.reports.size(), 1u);
  EXPECT_EQ(p.ui.reports[0],
            "The notice was not mailed: no mail program at " + p.scratch.Root() + "/no/sendmail can be started");

  const std::string folder = p.scratch.Folder("sendmail");
  NoticeMail failing(std::make_unique<mail::SendmailClient>(RecordingSendmail(folder, 75)),
                     std::make_unique<RecordingSmtp>());
  failing.SendNotice(app);
  // The reports gather over both notices, so the second one is the failing script's.
  ASSERT_EQ(p.ui.reports.size(), 2u);
  EXPECT_NE(p.ui.reports[1].find("ended with status 75"), std::string::npos) << p.ui.reports[1];
  EXPECT_FALSE(testing::Exists(folder + "call2.message")) << "the first failure ends the notice";
}

TEST(MailMessage, EachMessageHasAMessageIdOfItsOwn) {
  mail::MessageParts parts;
  parts.from = "quillmend@library.example.org";
  parts.to = "reader@example.org";
  parts.body = "Done.";
  std::vector<std::string> ids;
  for (int i = 0; i < 2; ++i) {
    const std::string m = mail::ComposeMessage(parts);
    // The search includes the line end before the name, so only a header at the start of a line
    // matches. Adding 2 steps over that line end; without it, the search for the end would find
    // the same one again.
    const std::size_t at = m.find("\r\nMessage-ID: <");
    ASSERT_NE(at, std::string::npos) << m;
    const std::size_t end = m.find("\r\n", at + 2);
    ids.push_back(m.substr(at + 2, end - at - 2));
    EXPECT_TRUE(ids.back().ends_with("@library.example.org>")) << ids.back();
    EXPECT_LT(at, m.find("\r\n\r\n")) << "a header";
  }
  EXPECT_NE(ids[0], ids[1]);
  // Without a sender the right-hand side is still a domain.
  parts.from.clear();
  // The identifier normally takes its domain from the sender's address; with no sender it falls
  // back to localhost.
  EXPECT_NE(mail::ComposeMessage(parts).find("@localhost>\r\n"), std::string::npos);
}

TEST(MailMessage, HeaderTextAndAddresses) {
  EXPECT_EQ(mail::HeaderText("Plain subject"), "Plain subject");
  EXPECT_EQ(mail::HeaderText("a\r\nb"), "a  b");
  // Long non-ASCII text: encoded words of whole characters, folded.
  std::string long_text;
  for (int i = 0; i < 40; ++i) long_text += "\xC3\xA9";  // 80 octets of U+00E9
  const std::string encoded = mail::HeaderText(long_text);
  std::size_t lines = 0;
  // Starts at 0 to count the first line, then adds one for each fold, which is a CR LF followed by
  // a blank.
  for (std::size_t at = 0; at != std::string::npos; at = encoded.find("\r\n ", at + 1)) ++lines;
  EXPECT_EQ(lines, 2u) << encoded;
  // 45 octets a word: the first ends before the 23rd character's second octet.
  EXPECT_EQ(encoded.substr(0, encoded.find("\r\n")).size(), std::string("=?UTF-8?B?" "?=").size() + 60);
  EXPECT_EQ(encoded.find("=?UTF-8?B?"), 0u);

  struct Case {
    const char* address;
    bool ok;
  };
  // A name without a domain is accepted. Refused are an empty address, a leading dash that would
  // read as an option, and blanks, tabs, line ends, commas and angle brackets, which could end the
  // address or add another one in a header or an SMTP command.
  const Case cases[] = {{"a@example.org", true}, {"local", true},         {"", false},
                        {"-oQ@x", false},        {"a b@example.org", false}, {"a@x\r\nRCPT TO:<b@x>", false},
                        {"<a@x>", false},        {"a@x,b@x", false},     {"a\t@x", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.address);
    EXPECT_EQ(mail::AcceptableAddress(c.address), c.ok);
  }
}

}  // namespace
}  // namespace quillmend::application
