#include "mail/smtp_service.h"

#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <mutex>
#include <vector>

#include <curl/curl.h>

#include "mail/mail_message.h"

namespace quillmend::mail {
namespace {

void GlobalInit() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

bool HostNameOctets(const std::string& host) {
  if (host.empty() || host.size() > 253 || host[0] == '-' || host[0] == '.') return false;
  for (const char ch : host) {
    const auto c = static_cast<unsigned char>(ch);
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                    c == '.' || c == ':';
    if (!ok) return false;
  }
  return true;
}

bool PortDigits(const std::string& port) {
  if (port.empty() || port.size() > 5) return false;
  long value = 0;
  for (const char c : port) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
  }
  return value >= 1 && value <= 65535;
}

// The message text as libcurl reads it for the DATA command.
struct Upload {
  std::string text;
  std::size_t at = 0;
};

std::size_t ReadUpload(char* buffer, std::size_t size, std::size_t count, void* data) {
  auto* upload = static_cast<Upload*>(data);
  const std::size_t room = size * count;
  const std::size_t n = std::min(room, upload->text.size() - upload->at);
  std::memcpy(buffer, upload->text.data() + upload->at, n);
  upload->at += n;
  return n;
}

struct CurlDeleter {
  void operator()(CURL* c) const noexcept { curl_easy_cleanup(c); }
};
struct ListDeleter {
  void operator()(curl_slist* l) const noexcept { curl_slist_free_all(l); }
};
struct MimeDeleter {
  void operator()(curl_mime* m) const noexcept { curl_mime_free(m); }
};

std::int16_t Answer(CURL* curl, CURLcode code) {
  long reply = 0;
  curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &reply);
  if (reply >= 400 && reply <= 599) return static_cast<std::int16_t>(reply);
  return static_cast<std::int16_t>(code);
}

}  // namespace

bool IsLoopbackHost(const std::string& host) {
  if (host == "localhost" || host == "::1" || host == "[::1]") return true;
  // 127.0.0.0/8 written as four decimal parts.
  if (host.rfind("127.", 0) != 0) return false;
  int parts = 0;
  std::size_t at = 0;
  while (at <= host.size()) {
    std::size_t end = host.find('.', at);
    if (end == std::string::npos) end = host.size();
    if (end == at || end - at > 3) return false;
    int value = 0;
    for (std::size_t i = at; i < end; ++i) {
      if (host[i] < '0' || host[i] > '9') return false;
      value = value * 10 + (host[i] - '0');
    }
    if (value > 255) return false;
    ++parts;
    at = end + 1;
  }
  return parts == 4;
}

std::int16_t CurlSmtpService::Send(const SmtpMessage& m) {
  if (!AcceptableAddress(m.envelope_sender) || !AcceptableAddress(m.recipient) ||
      (!m.from.empty() && !AcceptableAddress(m.from)))
    return kSmtpRefusedAddress;
  // The server and port become a URL: nothing but a host and digits may go
  // into it.
  std::string host = m.server;
  if (host.size() > 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
  if (!HostNameOctets(host) || (!m.port.empty() && !PortDigits(m.port))) return kSmtpRefusedServer;
  const bool literal_v6 = host.find(':') != std::string::npos;
  const std::string url = "smtp://" + (literal_v6 ? "[" + host + "]" : host) + ":" + (m.port.empty() ? "25" : m.port);

  GlobalInit();
  std::unique_ptr<CURL, CurlDeleter> curl(curl_easy_init());
  if (!curl) return static_cast<std::int16_t>(CURLE_FAILED_INIT);
  CURL* c = curl.get();
  curl_easy_setopt(c, CURLOPT_URL, url.c_str());
  curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "smtp");
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, policy_.connect_timeout_seconds);
  curl_easy_setopt(c, CURLOPT_TIMEOUT, policy_.timeout_seconds);
  const std::string from = "<" + m.envelope_sender + ">";
  curl_easy_setopt(c, CURLOPT_MAIL_FROM, from.c_str());
  std::unique_ptr<curl_slist, ListDeleter> recipients(curl_slist_append(nullptr, ("<" + m.recipient + ">").c_str()));
  curl_easy_setopt(c, CURLOPT_MAIL_RCPT, recipients.get());

  const bool authenticate = !m.signon.empty();
  if (authenticate && !(policy_.clear_auth_on_loopback && IsLoopbackHost(host))) {
    // A sign-on goes only over a verified TLS connection: without STARTTLS
    // the transfer fails before AUTH.
    curl_easy_setopt(c, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_ALL));
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
  } else if (!authenticate && !IsLoopbackHost(host)) {
    curl_easy_setopt(c, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_TRY));
  }
  if (authenticate) {
    curl_easy_setopt(c, CURLOPT_USERNAME, m.signon.c_str());
    curl_easy_setopt(c, CURLOPT_PASSWORD, m.password.c_str());
  }

  MessageParts parts;
  parts.from = m.from.empty() ? m.envelope_sender : m.from;
  parts.to = m.recipient;
  parts.subject = m.subject;
  parts.body = m.body;
  Upload upload;
  std::unique_ptr<curl_mime, MimeDeleter> mime;
  std::unique_ptr<curl_slist, ListDeleter> headers;
  if (m.attachment.empty()) {
    upload.text = ComposeMessage(parts);
    curl_easy_setopt(c, CURLOPT_READFUNCTION, ReadUpload);
    curl_easy_setopt(c, CURLOPT_READDATA, &upload);
    curl_easy_setopt(c, CURLOPT_UPLOAD, 1L);
  } else {
    std::ifstream in(m.attachment, std::ios::binary);
    if (!in) return kSmtpAttachmentUnread;
    // The headers of the message are ours; libcurl builds the parts.
    const std::string composed = ComposeMessage(parts);
    const std::size_t head_end = composed.find("\r\n\r\n");
    std::vector<std::string> lines;
    for (std::size_t at = 0; at < head_end;) {
      std::size_t end = composed.find("\r\n", at);
      const std::string line = composed.substr(at, end - at);
      if (line[0] == ' ' && !lines.empty()) {
        lines.back() += line;  // a folded header, unfolded
      } else if (line.rfind("Content-", 0) != 0 && line.rfind("MIME-Version", 0) != 0) {
        lines.push_back(line);
      }
      at = end + 2;
    }
    for (const std::string& line : lines) headers.reset(curl_slist_append(headers.release(), line.c_str()));
    mime.reset(curl_mime_init(c));
    curl_mimepart* text = curl_mime_addpart(mime.get());
    const std::string body = composed.substr(head_end + 4);
    curl_mime_data(text, body.data(), body.size());
    curl_mime_type(text, "text/plain; charset=UTF-8");
    curl_mime_encoder(text, "8bit");
    curl_mimepart* file = curl_mime_addpart(mime.get());
    curl_mime_filedata(file, m.attachment.c_str());
    curl_mime_type(file, "application/octet-stream");
    curl_mime_encoder(file, "base64");
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers.get());
    curl_easy_setopt(c, CURLOPT_MIMEPOST, mime.get());
    curl_easy_setopt(c, CURLOPT_UPLOAD, 1L);
  }
  const CURLcode code = curl_easy_perform(c);
  if (code == CURLE_OK) return kSmtpSent;
  return Answer(c, code);
}

}  // namespace quillmend::mail
