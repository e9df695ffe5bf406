// Internet mail messages as the program sends them: the checks an address
// must pass, and the message text (headers and body) in UTF-8 with its
// charset said, non-ASCII header text in encoded words.
#pragma once

#include <string>
#include <string_view>

namespace quillmend::mail {

// True for an address the program will hand to a mail transport: not
// empty, no blank, control octet, CR or LF, none of "<>,;", and no
// leading "-" (which a mail program would read as an option).
bool AcceptableAddress(std::string_view address);

// `text` with each CR and LF made a blank: a header's text never starts a
// header of its own.
std::string OneLine(std::string_view text);

// `text` as a header value: as it is when it is printable ASCII, else as
// RFC 2047 encoded words ("=?UTF-8?B?...?="), none longer than 75 octets
// and none splitting a UTF-8 sequence, folded onto continuation lines.
std::string HeaderText(std::string_view text);

struct MessageParts {
  std::string from;          // address; "" leaves From to the transport
  std::string from_name;     // display name, may be ""
  std::string to;            // address
  std::string to_name;       // display name, may be ""
  std::string subject;       // "" gives no Subject header
  std::string body;          // lines ending in CR LF or LF
  std::string date;          // RFC 5322 date; "" for the present moment
};

// A new Message-ID: random octets in hex, "@" and the domain of `from`
// ("localhost" when it names none that a message id can carry), in "<>".
std::string NewMessageId(std::string_view from);

// The whole message, lines ending in CR LF, with a Message-ID of its own. The body goes as 8-bit UTF-8,
// or quoted-printable when a line would exceed 998 octets.
std::string ComposeMessage(const MessageParts& parts);

// The present moment as an RFC 5322 date in local time.
std::string MailDate();

}  // namespace quillmend::mail
