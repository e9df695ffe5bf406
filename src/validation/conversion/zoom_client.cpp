/*
 * Turns a kind of number and the number itself into a quoted PQF query, runs it on a ZOOM
 * connection and copies single records out of the result. The order is ZoomConnect, then a search,
 * then ZoomGetRecord, which reads what the last successful search left. Connection and result set
 * share one Handles object, and the result set is destroyed first. A failed connect throws, while
 * a failed search returns 0 and fills the search error members.
 */
#include "validation/conversion/zoom_client.h"

#include <yaz/zoom.h>

#include <algorithm>
#include <array>
#include <limits>
#include <string>

#include "common/component_error.h"

namespace quillmend::validation {
namespace {

constexpr const char* kZoomSource = "Zoom1";

struct KindRow {
  std::string_view kind;
  std::string_view attributes;
};

// The Bib-1 attributes of each kind: use (type 1), structure (4) and
// truncation (5: 100 none, 1 right, 2 left). "020" is worked out apart.
constexpr std::array<KindRow, 9> kKinds{{
    {"OCLC", "@attr 1=1211 @attr 5=100 "},
    {"001", "@attr 1=1032 @attr 5=100 "},
    {"010", "@attr 1=9 @attr 4=1 @attr 5=1 "},
    {"015", "@attr 1=48 @attr 5=1 "},
    {"022", "@attr 1=8 @attr 5=1 "},
    {"027", "@attr 1=1027 @attr 5=1 "},
    {"028", "@attr 1=51 @attr 5=1 "},
    {"030", "@attr 1=60 @attr 5=1 "},
    {"773W", "@attr 1=5999 @attr 5=2 "},
}};

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// The digits of an OCLC number: after a "(...)" prefix and the letters of
// "ocm", "ocn" or "on", the run of digits that follows; nothing else of the
// text reaches the query.
std::string OclcDigits(std::string_view number) {
  // "(OCoLC)ocm00012345" has its ")" at 6, so the scan starts at 7, skips "ocm" and returns
  // "00012345" with its zeros. A "(" that is never closed, or no digit where the run should start,
  // gives "", and then no search is made.
  std::size_t i = 0;
  if (!number.empty() && number[0] == '(') {
    const std::size_t close = number.find(')');
    if (close == std::string_view::npos) return {};
    i = close + 1;
  }
  while (i < number.size() && (number[i] == ' ' || IsLetter(number[i]))) ++i;
  std::size_t end = i;
  while (end < number.size() && IsDigit(number[end])) ++end;
  return std::string(number.substr(i, end - i));
}

// A count beyond 2147483647 is held at that value; a plain cast could make it negative, and
// ZoomGetRecord would then refuse every n.
std::int32_t ClampedCount(std::size_t n) {
  constexpr auto kMax = static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max());
  return static_cast<std::int32_t>(std::min(n, kMax));
}

std::string Text(const char* s) { return s == nullptr ? std::string() : std::string(s); }

}  // namespace

struct Zoom1::Handles {
  ZOOM_connection connection = nullptr;
  ZOOM_resultset result_set = nullptr;
};

Zoom1::Zoom1() : handles_(std::make_unique<Handles>()) {}

Zoom1::~Zoom1() {
  ReleaseResultSet();
  ReleaseConnection();
}

void Zoom1::ReleaseResultSet() noexcept {
  if (handles_->result_set != nullptr) ZOOM_resultset_destroy(handles_->result_set);
  handles_->result_set = nullptr;
}

void Zoom1::ReleaseConnection() noexcept {
  ReleaseResultSet();
  if (handles_->connection != nullptr) ZOOM_connection_destroy(handles_->connection);
  handles_->connection = nullptr;
}

void Zoom1::ZoomConnect() {
  // The old connection and hit count go first, so after a failed connect no record of an earlier
  // search can be fetched.
  ReleaseConnection();
  hit_count_ = 0;
  ZOOM_connection c = ZOOM_connection_create(nullptr);
  handles_->connection = c;
  // The init request carries the login, so every option is set before the
  // connection is opened.
  if (!user_.empty()) {
    ZOOM_connection_option_set(c, "user", user_.c_str());
    if (!password_.empty()) ZOOM_connection_option_set(c, "password", password_.c_str());
  }
  ZOOM_connection_option_set(c, "databaseName", database_.c_str());
  ZOOM_connection_option_set(c, "preferredRecordSyntax", use_usmarc_ ? "USMARC" : "XML");
  ZOOM_connection_option_set(c, "elementSetName", use_usmarc_ ? "F" : "marcxml");
  if (timeout_seconds_ > 0) ZOOM_connection_option_set(c, "timeout", std::to_string(timeout_seconds_).c_str());
  ZOOM_connection_connect(c, host_.c_str(), port_);
  const char* message = nullptr;
  const char* additional = nullptr;
  // ZOOM_connection_connect returns nothing, so success is read from the connection's error code.
  // The message is copied before ReleaseConnection destroys the connection it may belong to.
  connect_error_code_ = ZOOM_connection_error(c, &message, &additional);
  connect_error_message_ = Text(message);
  if (connect_error_code_ != 0) {
    ReleaseConnection();
    connected_ = false;
    throw ComponentError(connect_error_code_, kZoomSource,
                         "Z39.50 connection to " + host_ + ":" + std::to_string(port_) + " failed: " +
                             connect_error_message_);
  }
  connected_ = true;
}

// The quotes keep blanks and "@" in the term from being read as PQF syntax. An empty term still
// gives two quote marks, so an empty result means only that the term was refused.
std::string Zoom1::QuotedPqfTerm(std::string_view term) {
  std::string out = "\"";
  for (const char c : term) {
    if (c == '\0' || c == '\r' || c == '\n') return {};
    if (c == '\\' || c == '"') out += '\\';
    out += c;
  }
  out += '"';
  return out;
}

std::string Zoom1::StandardNumberQuery(std::string_view kind, std::string_view number) {
  std::string attributes;
  std::string term(number);
  if (kind == "020") {
    // Right truncation would let a ten-character number starting with "978" match longer numbers
    // that begin the same way, so "9780306406" is searched whole, while "9780306406157" is sent
    // with truncation.
    attributes = number.size() == 10 && number.substr(0, 3) == "978" ? "@attr 1=7 @attr 5=100 " : "@attr 1=7 @attr 5=1 ";
  } else {
    const auto row = std::find_if(kKinds.begin(), kKinds.end(), [&](const KindRow& r) { return r.kind == kind; });
    if (row == kKinds.end()) return {};
    attributes = row->attributes;
  }
  if (kind == "OCLC") term = OclcDigits(number);
  if (kind == "022") {
    term = term.substr(0, term.find(' '));
    if (term.empty()) term = "9X9X-1234";
  }
  // Tested before quoting, because the quoted form of an empty term is not empty.
  if (term.empty()) return {};
  const std::string quoted = QuotedPqfTerm(term);
  if (quoted.empty()) return {};
  return attributes + quoted;
}

std::int32_t Zoom1::ZoomSearchStandardNumber(std::string_view kind, std::string_view number) {
  const std::string query = StandardNumberQuery(kind, number);
  if (query.empty()) return 0;
  return ZoomSearchPqf(query);
}

std::int32_t Zoom1::ZoomSearchPqf(std::string_view query) {
  if (handles_->connection == nullptr) {
    throw ComponentError(91, kZoomSource, "Z39.50 search without a connection");
  }
  ReleaseResultSet();
  hit_count_ = 0;
  ZOOM_query q = ZOOM_query_create();
  const std::string text(query);
  // The prefix parser works locally, so a malformed query never reaches the server. Its error
  // number is set by hand and the code text stays empty, whereas a search error fills both.
  if (ZOOM_query_prefix(q, text.c_str()) != 0) {
    ZOOM_query_destroy(q);
    search_error_number_ = ZOOM_ERROR_INVALID_QUERY;
    search_error_code_.clear();
    search_error_message_ = Text(ZOOM_diag_str(ZOOM_ERROR_INVALID_QUERY));
    search_additional_info_.clear();
    return 0;
  }
  ZOOM_resultset rs = ZOOM_connection_search(handles_->connection, q);
  ZOOM_query_destroy(q);
  const char* message = nullptr;
  const char* additional = nullptr;
  const int error = ZOOM_connection_error(handles_->connection, &message, &additional);
  if (error != 0) {
    // The failed search still returned a result set, and no handle holds it yet, so it is
    // destroyed here.
    ZOOM_resultset_destroy(rs);
    search_error_number_ = error;
    search_error_code_ = std::to_string(error);
    search_error_message_ = Text(message);
    search_additional_info_ = Text(additional);
    return 0;
  }
  handles_->result_set = rs;
  search_error_number_ = 0;
  search_error_code_.clear();
  search_error_message_.clear();
  search_additional_info_.clear();
  hit_count_ = ClampedCount(ZOOM_resultset_size(rs));
  return hit_count_;
}

std::string Zoom1::ZoomGetRecord(std::int32_t n) {
  fetch_error_text_.clear();
  // Checked before the cast below, where n = 0 would wrap to a huge position. The error text stays
  // empty, which tells a bad n from a record the server failed to deliver.
  if (hit_count_ <= 0 || n < 1 || n > hit_count_ || handles_->result_set == nullptr) return {};
  ZOOM_record record = ZOOM_resultset_record(handles_->result_set, static_cast<std::size_t>(n - 1));
  const char* message = nullptr;
  const char* additional = nullptr;
  if (record == nullptr) {
    const int error = ZOOM_connection_error(handles_->connection, &message, &additional);
    fetch_error_text_ = error != 0 ? Text(message) : "No record";
    return {};
  }
  // A server can send a diagnostic in place of a single record, so a non-null record still has to
  // be tested.
  if (ZOOM_record_error(record, &message, &additional, nullptr) != 0) {
    fetch_error_text_ = Text(message);
    return {};
  }
  int length = 0;
  const char* data = ZOOM_record_get(record, "raw", &length);
  if (data == nullptr || length <= 0) return {};
  // The octets belong to the result set: they are copied before it moves on.
  return std::string(data, static_cast<std::size_t>(length));
}

}  // namespace quillmend::validation
