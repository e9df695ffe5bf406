#include "validation/driver/http_transfer_control.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include <gtest/gtest.h>

#include "support/stop_child.h"

#include "common/component_error.h"
#include "validation/validation_run_test_util.h"

namespace quillmend::validation {
namespace {

// python3's http.server on 127.0.0.1, on a port it chooses and prints; the
// test stops it by its process id.
class LoopbackServer {
 public:
  LoopbackServer() {
    int out[2];
    if (::pipe(out) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      ::dup2(out[1], STDOUT_FILENO);
      ::close(out[0]);
      ::close(out[1]);
      const std::string script = std::string(QM_TEST_DATA_DIR) + "/validation/http_test_server.py";
      ::execlp("python3", "python3", script.c_str(), static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ::close(out[1]);
    std::string line;
    char c = 0;
    while (::read(out[0], &c, 1) == 1 && c != '\n') line += c;
    ::close(out[0]);
    port_ = line;
  }
  LoopbackServer(const LoopbackServer&) = delete;
  LoopbackServer& operator=(const LoopbackServer&) = delete;
  ~LoopbackServer() {
    test_support::StopChild(pid_);
  }
  bool Up() const { return pid_ > 0 && !port_.empty(); }
  std::string Url(std::string_view path) const { return "http://127.0.0.1:" + port_ + std::string(path); }

 private:
  pid_t pid_ = -1;
  std::string port_;
};

class HttpTransfer : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // The loopback server is reached directly whatever proxy the machine names.
    ::setenv("no_proxy", "127.0.0.1", 1);
    server_ = new LoopbackServer;
  }
  static void TearDownTestSuite() {
    delete server_;
    server_ = nullptr;
  }
  void SetUp() override { ASSERT_TRUE(server_->Up()); }
  static LoopbackServer* server_;
};
LoopbackServer* HttpTransfer::server_ = nullptr;

TEST_F(HttpTransfer, AnswersThePageOrNothing) {
  HttpTransferControl http;
  EXPECT_EQ(http.OpenURL(server_->Url("/ok"), 0), "<html><title>Fine</title>A page</html>");
  EXPECT_EQ(http.OpenURL(server_->Url("/to-ok"), 0), "<html><title>Fine</title>A page</html>");
  EXPECT_EQ(http.OpenURL(server_->Url("/missing"), 0), "");
  EXPECT_EQ(http.OpenURL(server_->Url("/empty"), 0), "");
  // A redirect to another scheme is not followed.
  EXPECT_EQ(http.OpenURL(server_->Url("/to-ftp"), 0), "");
}

TEST_F(HttpTransfer, RefusesWhatItMayNotFetch) {
  HttpTransferControl http;
  for (const std::string& url : {std::string("ftp://127.0.0.1/file"), std::string("not a url"),
                                std::string("http://user:secret@127.0.0.1/ok"), std::string("file:///etc/passwd")}) {
    SCOPED_TRACE(url);
    EXPECT_EQ(http.OpenURL(url, 0), "");
  }
}

TEST_F(HttpTransfer, ALongPageIsReadUpToTheCap) {
  HttpTransferControl::Limits limits;
  limits.max_body = 1000;
  HttpTransferControl http(limits);
  EXPECT_EQ(http.OpenURL(server_->Url("/big"), 0), std::string(1000, 'x'));
}

TEST_F(HttpTransfer, ASlowAnswerIsATransportFailure) {
  HttpTransferControl::Limits limits;
  limits.total_timeout_ms = 1000;
  HttpTransferControl http(limits);
  EXPECT_THROW(http.OpenURL(server_->Url("/slow"), 0), ComponentError);
}

TEST_F(HttpTransfer, TheUrlTestSwitchesRetrievalOffOnlyForATransportFailure) {
  using run_testing::Errors;
  run_testing::Validator v;
  v->TestVariableFields(true);
  v->TestSubfields(true);
  OrvikRuleAccess::ReadAdditionalConfiguration(*v);
  OrvikRuleAccess::SetFormat(*v, "B", "B");
  OrvikRuleAccess::SetUrlSubfields(*v, "856/u");
  run_testing::SetVariableFields(OrvikRuleAccess::B(*v), {run_testing::Field("856", "Y", "uY*")});
  HttpTransferControl::Limits limits;
  limits.total_timeout_ms = 1000;
  HttpTransferControl http(limits);
  v->InternetTransferControl(&http);
  const auto validate = [&](const std::string& url) {
    std::string ind = "40";
    std::string text = "\x1fu" + url;
    bool changed = false;
    OrvikRuleAccess::ValidateVariableField(*v, "856", ind, text, "B", changed);
  };
  validate(server_->Url("/ok"));
  validate(server_->Url("/missing"));
  EXPECT_TRUE(v->InternetTransferControlActive());
  validate(server_->Url("/slow"));
  EXPECT_FALSE(v->InternetTransferControlActive());
  validate(server_->Url("/missing") + "?again");
  EXPECT_EQ(Errors(*v), std::vector<std::string>{"-40 856 0/0 0:0 Cannot retrieve URL: " + server_->Url("/missing")});
}

}  // namespace
}  // namespace quillmend::validation
