#include "validation/driver/http_transfer_control.h"

#include <curl/curl.h>

#include <memory>
#include <mutex>
#include <string>

#include "common/component_error.h"

namespace quillmend::validation {
namespace {

void InitializeCurlOnce() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct CurlDeleter {
  void operator()(CURL* c) const noexcept { curl_easy_cleanup(c); }
  void operator()(CURLU* u) const noexcept { curl_url_cleanup(u); }
};

struct Body {
  std::string text;
  std::size_t cap = 0;
  bool capped = false;
};

std::size_t Collect(char* data, std::size_t size, std::size_t count, void* user) {
  Body& body = *static_cast<Body*>(user);
  const std::size_t n = size * count;
  const std::size_t room = body.cap - body.text.size();
  if (n > room) {
    body.text.append(data, room);
    body.capped = true;
    return 0;  // ends the transfer: enough of the page is known
  }
  body.text.append(data, n);
  return n;
}

// Whether `url` is one this client may fetch: well formed, http or https,
// without a user or a password.
bool Fetchable(const std::string& url) {
  const std::unique_ptr<CURLU, CurlDeleter> parsed(curl_url());
  if (!parsed || curl_url_set(parsed.get(), CURLUPART_URL, url.c_str(), 0) != CURLUE_OK) return false;
  char* scheme = nullptr;
  if (curl_url_get(parsed.get(), CURLUPART_SCHEME, &scheme, 0) != CURLUE_OK) return false;
  const std::string s = scheme;
  curl_free(scheme);
  if (s != "http" && s != "https") return false;
  for (const CURLUPart part : {CURLUPART_USER, CURLUPART_PASSWORD}) {
    char* value = nullptr;
    const CURLUcode rc = curl_url_get(parsed.get(), part, &value, 0);
    if (value != nullptr) curl_free(value);
    if (rc == CURLUE_OK) return false;
  }
  return true;
}

}  // namespace

std::string HttpTransferControl::OpenURL(std::string_view url_in, int) {
  InitializeCurlOnce();
  const std::string url(url_in);
  if (url.find('\0') != std::string::npos || !Fetchable(url)) return {};
  const std::unique_ptr<CURL, CurlDeleter> curl(curl_easy_init());
  if (!curl) throw ComponentError(kObjectErrorBase + 0x20, kOrvikSource, "Cannot start a web transfer");
  Body body;
  body.cap = limits_.max_body;
  CURL* c = curl.get();
  curl_easy_setopt(c, CURLOPT_URL, url.c_str());
  curl_easy_setopt(c, CURLOPT_HTTPGET, 1L);
  curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(c, CURLOPT_MAXREDIRS, 5L);
  curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
  curl_easy_setopt(c, CURLOPT_NETRC, static_cast<long>(CURL_NETRC_IGNORED));
  curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, limits_.connect_timeout_ms);
  curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, limits_.total_timeout_ms);
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, Collect);
  curl_easy_setopt(c, CURLOPT_WRITEDATA, &body);
  char error[CURL_ERROR_SIZE] = {};
  curl_easy_setopt(c, CURLOPT_ERRORBUFFER, error);

  const CURLcode rc = curl_easy_perform(c);
  long status = 0;
  curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
  if (rc == CURLE_WRITE_ERROR && body.capped) return status >= 400 ? std::string() : body.text;
  // A redirect this client does not follow is an answer, not a failure.
  if (rc == CURLE_UNSUPPORTED_PROTOCOL || rc == CURLE_TOO_MANY_REDIRECTS) return {};
  if (rc != CURLE_OK) {
    throw ComponentError(kObjectErrorBase + 0x20, kOrvikSource,
                         "Cannot retrieve " + url + ": " + (error[0] != '\0' ? std::string(error) : curl_easy_strerror(rc)));
  }
  if (status >= 400) return {};
  return body.text;
}

}  // namespace quillmend::validation
