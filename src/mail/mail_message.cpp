#include "mail/mail_message.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

#include <sys/random.h>
#include <unistd.h>

namespace quillmend::mail {
namespace {

constexpr std::string_view kBase64 = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr std::size_t kLongestLine = 998;
// The octets of text one encoded word carries: 45 octets make 60 base-64
// characters, 72 with "=?UTF-8?B?" and "?=".
constexpr std::size_t kWordOctets = 45;

bool PrintableAscii(std::string_view text) {
  for (const char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    if (c < 0x20 || c > 0x7E) return false;
  }
  return true;
}

std::string Base64(std::string_view in) {
  std::string out;
  std::size_t i = 0;
  for (; i + 3 <= in.size(); i += 3) {
    const unsigned v = static_cast<unsigned char>(in[i]) << 16 | static_cast<unsigned char>(in[i + 1]) << 8 |
                       static_cast<unsigned char>(in[i + 2]);
    out += kBase64[v >> 18];
    out += kBase64[(v >> 12) & 63];
    out += kBase64[(v >> 6) & 63];
    out += kBase64[v & 63];
  }
  if (i + 1 == in.size()) {
    const unsigned v = static_cast<unsigned char>(in[i]) << 16;
    out += kBase64[v >> 18];
    out += kBase64[(v >> 12) & 63];
    out += "==";
  } else if (i + 2 == in.size()) {
    const unsigned v = static_cast<unsigned char>(in[i]) << 16 | static_cast<unsigned char>(in[i + 1]) << 8;
    out += kBase64[v >> 18];
    out += kBase64[(v >> 12) & 63];
    out += kBase64[(v >> 6) & 63];
    out += '=';
  }
  return out;
}

// Where a piece of at most `most` octets from `at` may end without cutting
// a UTF-8 sequence (octets that are not UTF-8 are cut anywhere).
std::size_t PieceEnd(std::string_view text, std::size_t at, std::size_t most) {
  std::size_t end = std::min(text.size(), at + most);
  if (end == text.size()) return end;
  std::size_t back = end;
  while (back > at && (static_cast<unsigned char>(text[back]) & 0xC0) == 0x80) --back;
  return back > at ? back : end;
}

// A display name as a header shows it: quoted, or in encoded words.
std::string Phrase(std::string_view name) {
  const std::string line = OneLine(name);
  if (!PrintableAscii(line)) return HeaderText(line);
  std::string quoted = "\"";
  for (const char c : line) {
    if (c == '"' || c == '\\') quoted += '\\';
    quoted += c;
  }
  return quoted + "\"";
}

std::string Mailbox(std::string_view address, std::string_view name) {
  if (name.empty()) return "<" + std::string(address) + ">";
  return Phrase(name) + " <" + std::string(address) + ">";
}

std::string QuotedPrintableLine(std::string_view line) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  std::size_t column = 0;
  for (std::size_t i = 0; i < line.size(); ++i) {
    const auto c = static_cast<unsigned char>(line[i]);
    const bool last = i + 1 == line.size();
    std::string piece;
    if ((c >= 33 && c <= 126 && c != '=') || (c == ' ' && !last)) {
      piece = static_cast<char>(c);
    } else {
      piece = {'=', kHex[c >> 4], kHex[c & 15]};
    }
    if (column + piece.size() > 75) {
      out += "=\r\n";
      column = 0;
    }
    out += piece;
    column += piece.size();
  }
  return out;
}

// A domain a message id can carry: dot-separated runs of letters, digits
// and "-".
bool PlainDomain(std::string_view domain) {
  if (domain.empty() || domain.front() == '.' || domain.back() == '.') return false;
  char previous = 0;
  for (const char ch : domain) {
    const auto c = static_cast<unsigned char>(ch);
    const bool letter_or_digit = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    if (!letter_or_digit && c != '-' && c != '.') return false;
    if (c == '.' && previous == '.') return false;
    previous = ch;
  }
  return true;
}

}  // namespace

std::string NewMessageId(std::string_view from) {
  static constexpr char kHex[] = "0123456789abcdef";
  unsigned char octets[16] = {};
  if (::getrandom(octets, sizeof octets, 0) != static_cast<ssize_t>(sizeof octets)) {
    // No randomness to be had: the moment and the process keep ids apart.
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    const auto pid = static_cast<unsigned long long>(::getpid());
    const unsigned long long parts[2] = {static_cast<unsigned long long>(now.tv_sec) ^ (pid << 32),
                                         static_cast<unsigned long long>(now.tv_nsec)};
    for (int i = 0; i < 16; ++i) octets[i] = static_cast<unsigned char>(parts[i / 8] >> (8 * (i % 8)));
  }
  std::string id = "<";
  for (const unsigned char c : octets) {
    id += kHex[c >> 4];
    id += kHex[c & 15];
  }
  const std::size_t at = from.rfind('@');
  const std::string_view domain = at == std::string_view::npos ? std::string_view() : from.substr(at + 1);
  id += "@" + std::string(PlainDomain(domain) ? domain : "localhost") + ">";
  return id;
}

bool AcceptableAddress(std::string_view address) {
  if (address.empty() || address[0] == '-') return false;
  for (const char ch : address) {
    const auto c = static_cast<unsigned char>(ch);
    if (c <= 0x20 || c == 0x7F || c == '<' || c == '>' || c == ',' || c == ';') return false;
  }
  return true;
}

std::string OneLine(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c == '\r' || c == '\n') c = ' ';
  }
  return out;
}

std::string HeaderText(std::string_view text) {
  const std::string line = OneLine(text);
  if (PrintableAscii(line)) return line;
  std::string out;
  for (std::size_t at = 0; at < line.size();) {
    const std::size_t end = PieceEnd(line, at, kWordOctets);
    if (!out.empty()) out += "\r\n ";
    out += "=?UTF-8?B?" + Base64(std::string_view(line).substr(at, end - at)) + "?=";
    at = end;
  }
  return out;
}

std::string ComposeMessage(const MessageParts& parts) {
  std::string body;
  std::size_t longest = 0;
  std::string_view rest = parts.body;
  std::vector<std::string_view> pieces;
  while (!rest.empty()) {
    std::size_t end = rest.find('\n');
    std::string_view line = rest.substr(0, end);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    pieces.push_back(line);
    longest = std::max(longest, line.size());
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
  }
  const bool quoted_printable = longest > kLongestLine;
  for (const std::string_view line : pieces) {
    body += quoted_printable ? QuotedPrintableLine(line) : std::string(line);
    body += "\r\n";
  }

  std::string m;
  m += "Date: " + (parts.date.empty() ? MailDate() : parts.date) + "\r\n";
  if (!parts.from.empty()) m += "From: " + Mailbox(parts.from, parts.from_name) + "\r\n";
  m += "To: " + Mailbox(parts.to, parts.to_name) + "\r\n";
  m += "Message-ID: " + NewMessageId(parts.from) + "\r\n";
  if (!parts.subject.empty()) m += "Subject: " + HeaderText(parts.subject) + "\r\n";
  m += "MIME-Version: 1.0\r\n";
  m += "Content-Type: text/plain; charset=UTF-8\r\n";
  m += std::string("Content-Transfer-Encoding: ") + (quoted_printable ? "quoted-printable" : "8bit") + "\r\n";
  m += "\r\n";
  m += body;
  return m;
}

std::string MailDate() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[64];
  // English names whatever the locale: the C locale's.
  static constexpr const char* kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  static constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                            "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  char zone[8];
  std::strftime(zone, sizeof zone, "%z", &local);
  std::snprintf(text, sizeof text, "%s, %d %s %04d %02d:%02d:%02d %s", kDays[local.tm_wday], local.tm_mday,
                kMonths[local.tm_mon], local.tm_year + 1900, local.tm_hour, local.tm_min, local.tm_sec, zone);
  return text;
}

}  // namespace quillmend::mail
