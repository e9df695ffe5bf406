// Zoom1: the validator's Z39.50 client, on YAZ's ZOOM C API. It searches a
// server by one kind of standard number with a prefix query (PQF) of Bib-1
// attributes and hands a found record back as text.
//
// The host sets the server (host, port, database, user, password, record
// syntax and time-out) on the object and hands it to the validator's
// `Z3950Connection`; nothing is read from a file and nothing has a built-in
// value. The user and the password go only into the Z39.50 init request:
// they never reach a trace, an error text or a file.
//
// Every ZoomConnect opens a connection of its own and closes the one
// before, so each search runs on a fresh connection. Record texts are
// copied out of the result set before anything else happens to it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace quillmend::validation {

class Zoom1 {
 public:
  Zoom1();
  ~Zoom1();
  Zoom1(const Zoom1&) = delete;
  Zoom1& operator=(const Zoom1&) = delete;

  // --- What the host sets ---
  const std::string& HostName() const { return host_; }
  void HostName(std::string_view v) { host_ = v; }
  std::int32_t Port() const { return port_; }
  void Port(std::int32_t v) { port_ = v; }
  const std::string& DatabaseName() const { return database_; }
  void DatabaseName(std::string_view v) { database_ = v; }
  const std::string& UserName() const { return user_; }
  void UserName(std::string_view v) { user_ = v; }
  // Write-only: the password is held in memory for the init request.
  void Password(std::string_view v) { password_ = v; }
  // True: records come as MARC exchange format ("USMARC", element set
  // "F"); false: as MARCXML ("XML", element set "marcxml").
  bool UseUsmarc() const { return use_usmarc_; }
  void UseUsmarc(bool v) { use_usmarc_ = v; }
  // Seconds a connect, search or fetch may wait for the server; 0 leaves
  // YAZ's own default.
  std::int32_t TimeoutSeconds() const { return timeout_seconds_; }
  void TimeoutSeconds(std::int32_t v) { timeout_seconds_ = v; }

  // --- Look-ups ---
  // Opens a new connection with the settings above, in place of the one
  // held. Raises ComponentError when the server cannot be reached or
  // refuses the init; the text names the host and port only.
  void ZoomConnect();
  // Hit count of a search by one kind of number ("OCLC", "001", "010",
  // "015", "020", "022", "027", "028", "030", "773W", compared exactly);
  // 0 for another kind or an unusable number, without a search.
  std::int32_t ZoomSearchStandardNumber(std::string_view kind, std::string_view number);
  // Hit count of a PQF query on the connection; 0 on any failure, with the
  // error values below kept. Raises ComponentError when no connection is
  // held.
  std::int32_t ZoomSearchPqf(std::string_view query);
  // Record n (1-based) of the last search as the server sent it; "" when n
  // is outside 1 to the hit count or the fetch fails.
  std::string ZoomGetRecord(std::int32_t n);

  // The query ZoomSearchStandardNumber sends; "" when it sends none.
  static std::string StandardNumberQuery(std::string_view kind, std::string_view number);
  // `term` as one double-quoted PQF term, "\" and "\"" escaped; "" for a
  // term holding NUL, CR or LF, which is never searched.
  static std::string QuotedPqfTerm(std::string_view term);

  // --- What the last call left ---
  std::int32_t ConnectErrorCode() const { return connect_error_code_; }
  const std::string& ConnectErrorMessage() const { return connect_error_message_; }
  std::int32_t HitCount() const { return hit_count_; }
  std::int32_t SearchErrorNumber() const { return search_error_number_; }
  const std::string& SearchErrorCode() const { return search_error_code_; }
  const std::string& SearchErrorMessage() const { return search_error_message_; }
  const std::string& SearchAdditionalInfo() const { return search_additional_info_; }
  const std::string& FetchErrorText() const { return fetch_error_text_; }
  bool Connected() const { return connected_; }

 private:
  struct Handles;
  void ReleaseResultSet() noexcept;
  void ReleaseConnection() noexcept;

  std::string host_;
  std::int32_t port_ = 0;
  std::string database_;
  std::string user_;
  std::string password_;
  bool use_usmarc_ = false;
  std::int32_t timeout_seconds_ = 0;

  std::unique_ptr<Handles> handles_;
  std::int32_t connect_error_code_ = 0;
  std::string connect_error_message_;
  std::int32_t hit_count_ = 0;
  std::int32_t search_error_number_ = 0;
  std::string search_error_code_;
  std::string search_error_message_;
  std::string search_additional_info_;
  std::string fetch_error_text_;
  bool connected_ = false;
};

}  // namespace quillmend::validation
