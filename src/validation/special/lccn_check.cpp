// The LCCN branch of the standard-number checker: an 010 value split into
// prefix, serial and suffix, each fault worded in the order found, and the
// number rebuilt in its twelve-character form: a three-character prefix,
// eight digits and a suffix starting with a blank (the older numbers), or a
// two-character prefix and ten digits (the newer ones).
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "marc/utf8_marc_record.h"
#include "validation/special/standard_numbers_internal.h"

namespace quillmend::validation::internal {
namespace {

bool HasNonBlank(std::string_view s) { return s.find_first_not_of(' ') != std::string_view::npos; }

bool HasAnyOf(std::string_view s, std::string_view set) { return s.find_first_of(set) != std::string_view::npos; }

// The [LccnPrefix] key: "A" for an authority record, else "B", then the
// prefix with each blank written "B".
std::string PrefixKey(bool authority, std::string_view prefix) {
  std::string key(1, authority ? 'A' : 'B');
  for (const char c : prefix) key += c == ' ' ? 'B' : c;
  return key;
}

}  // namespace

StandardNumberResult CheckLccn(const StandardNumberField& field, StandardNumberHost& host, std::string& value,
                               std::string& prefix_out, std::string& message) {
  marc::Utf8MarcRecordClass& record = host.record;
  const CharacterReader chars(record.CharacterSetOut() == "U");
  const std::string tag(field.tag);
  const bool lc = field.lc_rules;
  std::string work = value;

  if (lc) {
    if (chars.Count(value) != 12)
      AppendMessageLine(message, tag + " (" + value + ") length incorrect; must be 12 characters (including spaces)");
    if (const std::size_t slash = work.find('/'); slash != std::string::npos) {
      AppendMessageLine(message, tag + " (" + value + ") contains suffix; all suffixes now invalid");
      work.resize(slash);
    }
  }

  // Prefix: everything before the first digit.
  std::size_t at = 0;
  for (;;) {
    if (at >= work.size()) return kNumberUnusable;
    const std::string_view c = chars.CharAt(work, at);
    int digit = -99;
    const bool is_digit = chars.utf8() ? record.CharIsNumeric(c, digit) : (c[0] >= '0' && c[0] <= '9');
    if (is_digit) break;
    at += c.size();
  }
  const std::string prefix = work.substr(0, at);
  prefix_out = prefix;
  work.erase(0, at);

  // Serial and suffix, the serial's trailing blanks moved to the suffix.
  std::string serial;
  std::string suffix;
  if (const std::size_t slash = work.find('/'); slash != std::string::npos) {
    serial = work.substr(0, slash);
    suffix = work.substr(slash);
  } else {
    if (!HasAnyOf(work, lc ? "0123456789" : "0123456789-")) return kNumberUnusable;
    serial = work;
  }
  const std::size_t kept = serial.find_last_not_of(' ');
  const std::size_t cut = kept == std::string::npos ? 0 : kept + 1;
  suffix.insert(0, serial.substr(cut));
  serial.resize(cut);

  const auto serial_message = [&](std::string_view what) {
    AppendMessageLine(message, "Serial portion of " + tag + " (" + serial + ") " + std::string(what));
  };
  if (!record.StringIsNumeric(serial, lc ? "" : "-")) serial_message("contains invalid character(s)");
  if (const std::size_t hyphen = serial.find('-'); hyphen != std::string::npos) {
    if (lc) serial_message("contains invalid hyphen");
    if (chars.Count(serial) > 9) serial_message("has invalid length");
    serial = serial.substr(0, hyphen) + std::string(chars.Right("000000" + serial.substr(hyphen + 1), 6));
    if (!record.StringIsNumeric(serial)) serial_message("contains invalid character(s)");
  }

  // Form 2 is ten digits and nothing after them. Ten digits followed by
  // one blank are that form too, the blank a slip: read as the older form
  // they would be padded to an eight-digit serial they cannot fit.
  const std::size_t serial_length = chars.Count(serial);
  int form = 1;
  if (serial_length == 10 && (HasNonBlank(suffix) || suffix == " ")) {
    form = 2;
    suffix.clear();
  } else if (serial_length == 10) {
    form = 2;
  } else if (serial_length != 8) {
    serial_message("has invalid length");
  }

  if (form == 1 && suffix.empty()) {
    if (!lc) AppendMessageLine(message, "Suffix in " + tag + " (" + value + ") missing; should be space");
  } else if (form == 1 && !lc) {
    if (suffix[0] != ' ') {
      AppendMessageLine(message, "Suffix in " + tag + " (" + value + ") should start with a space");
    } else if (suffix.size() > 1 && suffix[1] != '/') {
      AppendMessageLine(message, "Improper suffix in " + tag + " (" + value + "); slash needed");
    }
  } else if (form == 1) {
    if (suffix != " ") AppendMessageLine(message, "Suffix in " + tag + " (" + value + ") should be single space");
  } else if (!suffix.empty()) {
    AppendMessageLine(message, tag + " (" + value + ") should not have any suffix");
  }

  const std::size_t prefix_length = form == 1 ? 3 : 2;
  std::string normal_prefix;
  if (prefix.empty()) {
    if (record.IsAuthority()) {
      AppendMessageLine(message, "Prefix required in " + tag + " (" + value + ")");
    } else {
      AppendMessageLine(message, "Bad prefix length in " + tag + " (" + value + "); should be " +
                                     std::to_string(prefix_length) + " spaces");
    }
    normal_prefix.assign(prefix_length, ' ');
  } else {
    if (HasNonBlank(prefix) && prefix[0] == ' ')
      AppendMessageLine(message, tag + " prefix (" + prefix + ") begins with space(s)");
    if (chars.Count(prefix) != prefix_length)
      AppendMessageLine(message, "Bad prefix length in " + tag + " (" + value + "); should be " +
                                     std::to_string(prefix_length) + ", including spaces");
    normal_prefix = std::string(TrimBlanks(prefix)) + std::string(prefix_length, ' ');
    normal_prefix = std::string(chars.Left(normal_prefix, prefix_length));
    if (HasNonBlank(prefix)) {
      const std::optional<std::string> entry = host.lccn_prefix(PrefixKey(record.IsAuthority(), prefix));
      if (!entry) return kNumberUnusable;
      if (*entry == "NONE") AppendMessageLine(message, tag + " prefix (" + value + ") not defined");
    }
  }

  std::string rebuilt = normal_prefix + serial;
  if (form == 1) rebuilt += " " + std::string(TrimBlanks(suffix));
  if (rebuilt == value) return kNumberAcceptable;
  value = std::move(rebuilt);
  return kNumberRewritten;
}

}  // namespace quillmend::validation::internal
