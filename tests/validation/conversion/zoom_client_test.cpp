/*
 * Tests the Z39.50 client Zoom1 in two parts: the query text it builds, which needs no network,
 * and real sessions over loopback. The sessions talk to a yaz-ztest process, which must be on the
 * PATH; one process serves the whole ZoomClient suite, while each test gets a fresh client from
 * the fixture. The failure tests replace that server with a port nobody listens on or with a
 * listener that never answers.
 */
#include "validation/conversion/zoom_client.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "support/stop_child.h"

#include "common/component_error.h"
#include "marc/utf8_marc_record.h"

namespace quillmend::validation {
namespace {

// A listening socket on a loopback port the kernel chose; it accepts at the
// kernel's level and never answers.
class SilentListener {
 public:
  SilentListener() {
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    // The port stays zero, which asks bind to choose one, and getsockname then reads the choice
    // back. If a step fails, Port() stays 0 and the destructor still closes the descriptor.
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    if (::bind(fd_, reinterpret_cast<sockaddr*>(&a), len) != 0 || ::listen(fd_, 4) != 0 ||
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len) != 0) {
      return;
    }
    port_ = ntohs(a.sin_port);
  }
  // A copy would close the same descriptor a second time.
  SilentListener(const SilentListener&) = delete;
  SilentListener& operator=(const SilentListener&) = delete;
  ~SilentListener() {
    if (fd_ >= 0) ::close(fd_);
  }
  int Port() const { return port_; }

 private:
  int fd_ = -1;
  int port_ = 0;
};

// The probe closes its socket on return, so the number is one the kernel had just handed out and
// this process no longer listens on.
int FreePort() {
  SilentListener probe;
  return probe.Port();
}

bool Accepts(int port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = htons(static_cast<std::uint16_t>(port));
  const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
  ::close(fd);
  return ok;
}

// yaz-ztest on 127.0.0.1, started on a free port and stopped by its
// process id. Its answers: a numeric term finds that many records, all of
// them one sample record; an unknown database is diagnostic 109.
class ZtestServer {
 public:
  // The port is fixed before the fork, so the parent polls the same number the child is told to
  // listen on.
  ZtestServer() : port_(FreePort()) {
    pid_ = ::fork();
    // The child must never get back into the test program: it either becomes yaz-ztest or leaves
    // through _exit, which skips the exit handlers and buffered output inherited from the parent.
    if (pid_ == 0) {
      const int null = ::open("/dev/null", O_WRONLY);
      ::dup2(null, STDOUT_FILENO);
      ::dup2(null, STDERR_FILENO);
      const std::string listen = "tcp:127.0.0.1:" + std::to_string(port_);
      ::execlp("yaz-ztest", "yaz-ztest", listen.c_str(), static_cast<char*>(nullptr));
      ::_exit(127);
    }
    // The child needs time before it listens. The wait ends at the first accepted connection or
    // after 100 pauses of 50 ms, about five seconds. Running out is not reported here; Up() shows
    // it.
    for (int i = 0; i < 100 && !Accepts(port_); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  ZtestServer(const ZtestServer&) = delete;
  ZtestServer& operator=(const ZtestServer&) = delete;
  ~ZtestServer() {
    test_support::StopChild(pid_);
  }
  // A failed fork leaves pid_ at -1, and then something else answering on the port must not count
  // as this server.
  bool Up() const { return pid_ > 0 && Accepts(port_); }
  int Port() const { return port_; }

 private:
  int port_;
  pid_t pid_ = -1;
};

class ZoomClient : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { server_ = new ZtestServer; }
  static void TearDownTestSuite() {
    delete server_;
    server_ = nullptr;
  }
  void SetUp() override {
    // A fatal failure in SetUp skips the test body, so a missing server is reported once and not
    // as a string of search errors.
    ASSERT_TRUE(server_->Up());
    zoom_.HostName("127.0.0.1");
    zoom_.Port(server_->Port());
    zoom_.DatabaseName("Default");
    zoom_.TimeoutSeconds(10);
  }
  static ZtestServer* server_;
  Zoom1 zoom_;
};
ZtestServer* ZoomClient::server_ = nullptr;

TEST(ZoomQuery, EveryTermIsQuotedAndOnlyItsKindsAreSearched) {
  struct Row {
    const char* kind;
    // A std::string and not a pointer, because one row holds a NUL character that would otherwise
    // end the text early.
    std::string number;
    std::string query;
  };
  // The first row carries a query operator behind the number, and only the digits reach the query.
  // Leading zeros are kept, quotes and backslashes are escaped, and a line break or NUL yields no
  // query at all. Kinds are matched with their case, so "oclc" is unknown where "OCLC" is not.
  const Row rows[] = {
      {"OCLC", "(OCoLC)123 @attr 1=4 x", "@attr 1=1211 @attr 5=100 \"123\""},
      {"OCLC", "(OCoLC)ocm00012345", "@attr 1=1211 @attr 5=100 \"00012345\""},
      {"OCLC", "(OCoLC)", ""},
      {"oclc", "123", ""},
      {"020", "9780123456", "@attr 1=7 @attr 5=100 \"9780123456\""},
      {"020", "9780123456789", "@attr 1=7 @attr 5=1 \"9780123456789\""},
      {"022", "1234-5678 (print)", "@attr 1=8 @attr 5=1 \"1234-5678\""},
      {"022", " 1234-5678", "@attr 1=8 @attr 5=1 \"9X9X-1234\""},
      {"010", "a\"b\\c", "@attr 1=9 @attr 4=1 @attr 5=1 \"a\\\"b\\\\c\""},
      {"001", "12\n@attr 1=4 x", ""},
      {"001", std::string("12\0 3", 4), ""},
      {"773W", "5", "@attr 1=5999 @attr 5=2 \"5\""},
      {"999", "5", ""},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(std::string(r.kind) + " " + r.number);
    EXPECT_EQ(Zoom1::StandardNumberQuery(r.kind, r.number), r.query);
  }
}

TEST(ZoomQuery, ASearchWithoutAConnectionIsRaised) {
  Zoom1 zoom;
  EXPECT_THROW(zoom.ZoomSearchPqf("\"1\""), ComponentError);
  // A kind that sends nothing touches no connection.
  EXPECT_EQ(zoom.ZoomSearchStandardNumber("oclc", "1"), 0);
  EXPECT_EQ(zoom.ZoomGetRecord(1), "");
}

TEST_F(ZoomClient, CountsHitsOfTheQueryItBuilds) {
  zoom_.ZoomConnect();
  EXPECT_TRUE(zoom_.Connected());
  // The server reports as many hits as the term's number, so 123 shows that the text after the
  // number was not sent.
  EXPECT_EQ(zoom_.ZoomSearchStandardNumber("OCLC", "(OCoLC)123 @attr 1=4 x"), 123);
  EXPECT_EQ(zoom_.HitCount(), 123);
  EXPECT_EQ(zoom_.SearchErrorNumber(), 0);
  // Connecting again on the same object must leave it ready for a new search.
  zoom_.ZoomConnect();
  EXPECT_EQ(zoom_.ZoomSearchPqf("@attr 1=1211 \"7\""), 7);
}

TEST_F(ZoomClient, FetchesAUsmarcRecordThatLoadsAsMarc8) {
  zoom_.UseUsmarc(true);
  zoom_.ZoomConnect();
  ASSERT_EQ(zoom_.ZoomSearchStandardNumber("OCLC", "3"), 3);
  const std::string text = zoom_.ZoomGetRecord(1);
  // This guards the two checks below, which read the length in the first five characters and
  // position 9 of the leader.
  ASSERT_GE(text.size(), 24U);
  EXPECT_EQ(std::stoul(text.substr(0, 5)), text.size());
  EXPECT_EQ(text[9], ' ');  // leader/09 blank: MARC-8
  Context context;
  marc::Utf8MarcRecordClass record(context);
  record.CharacterSetIn("M");
  record.MarcRecordIn(text);
  ASSERT_TRUE(record.FldFindFirst("245"));
  EXPECT_NE(record.FldText().find("How to program a computer"), std::string::npos);
  // Records are numbered from 1 and the search found 3, so 0 and 4 lie just outside on either
  // side.
  EXPECT_EQ(zoom_.ZoomGetRecord(0), "");
  EXPECT_EQ(zoom_.ZoomGetRecord(4), "");
}

TEST_F(ZoomClient, FetchesMarcxmlWhenAskedForXml) {
  zoom_.UseUsmarc(false);
  zoom_.ZoomConnect();
  ASSERT_EQ(zoom_.ZoomSearchStandardNumber("001", "1"), 1);
  const std::string text = zoom_.ZoomGetRecord(1);
  // rfind with start 0 can match only at the beginning, so this tests a prefix.
  EXPECT_EQ(text.rfind("<record xmlns=\"http://www.loc.gov/MARC21/slim\">", 0), 0U) << text.substr(0, 80);
  EXPECT_NE(text.find("<datafield tag=\"245\""), std::string::npos);
}

TEST_F(ZoomClient, ADiagnosticIsNoHitsWithItsTexts) {
  zoom_.DatabaseName("Nosuch");
  // The unknown database does not disturb the connection; the diagnostic arrives with the search.
  zoom_.ZoomConnect();
  EXPECT_EQ(zoom_.ZoomSearchStandardNumber("OCLC", "5"), 0);
  EXPECT_EQ(zoom_.SearchErrorNumber(), 109);
  EXPECT_EQ(zoom_.SearchErrorCode(), "109");
  EXPECT_EQ(zoom_.SearchErrorMessage(), "Database unavailable");
  EXPECT_EQ(zoom_.SearchAdditionalInfo(), "Nosuch");
  EXPECT_EQ(zoom_.ZoomGetRecord(1), "");
}

TEST_F(ZoomClient, AClosedPortIsRaisedWithoutTheLogin) {
  zoom_.Port(FreePort());
  zoom_.UserName("reader");
  zoom_.Password("s3cret-pass");
  // The exception is caught by hand because its text matters: it has to name the host and must not
  // contain the password.
  try {
    zoom_.ZoomConnect();
    FAIL() << "no error raised";
  } catch (const ComponentError& e) {
    const std::string text = e.what();
    EXPECT_NE(text.find("127.0.0.1:"), std::string::npos) << text;
    EXPECT_EQ(text.find("s3cret-pass"), std::string::npos) << text;
  }
  EXPECT_FALSE(zoom_.Connected());
  EXPECT_NE(zoom_.ConnectErrorCode(), 0);
}

TEST_F(ZoomClient, AServerThatNeverAnswersEndsAtTheTimeout) {
  // The kernel completes the TCP handshake, so what runs out is the wait for the protocol's first
  // answer, not the connection attempt.
  SilentListener silent;
  zoom_.Port(silent.Port());
  zoom_.TimeoutSeconds(1);
  const auto start = std::chrono::steady_clock::now();
  EXPECT_THROW(zoom_.ZoomConnect(), ComponentError);
  // The limit is well above the one-second timeout to allow for a slow machine, yet still fails if
  // the client waits without end.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(8));
}

}  // namespace
}  // namespace quillmend::validation
