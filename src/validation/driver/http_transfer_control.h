// The URL test's web client: fetches a page over HTTP or HTTPS with
// libcurl, for a host that hands it to the validation object
// (InternetTransferControl). GET only, redirects followed to HTTP or HTTPS
// at most five times, TLS peers verified, no cookies and no credentials; a
// connect and a total time-out and a cap on the body keep one URL from
// holding a validation up.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "validation/orvik_class_utf8.h"

namespace quillmend::validation {

class HttpTransferControl : public InternetTransferControlObject {
 public:
  struct Limits {
    long connect_timeout_ms = 10000;
    long total_timeout_ms = 30000;
    std::size_t max_body = std::size_t{1} << 20;  // the rest of a longer page is not read
  };
  HttpTransferControl() = default;
  explicit HttpTransferControl(Limits limits) : limits_(limits) {}

  // The page at `url` as text (`data_type` is not read): "" for a status
  // of 400 or more, for a redirect to another scheme or beyond the fifth,
  // and for a URL that is malformed, not http or https, or carries a user
  // or password. Raises ComponentError (source "Orvik") when the transfer
  // itself fails: no connection, a time-out, a TLS failure.
  std::string OpenURL(std::string_view url, int data_type) override;

 private:
  Limits limits_;
};

}  // namespace quillmend::validation
