// The checker of one standard number or coded date as a subfield holds it:
// LCCNs (010), national bibliography numbers (016), ISBNs (020 and the $z
// of linking and series fields), ISSNs (022 and their $x), ISMNs (024),
// time periods (045), special coded dates (046) and projected publication
// dates (263). It tells whether the value is acceptable, unusable, rewritten
// into its normal form, or a valid number standing where invalid ones
// belong, and words each fault it finds as a message line.
//
// Free functions: the host hands in the record's text rules and the LCCN
// prefix table, so the checks keep nothing between calls.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace quillmend::marc {
class Utf8MarcRecordClass;
}

namespace quillmend::validation {

// The checker's verdicts.
enum StandardNumberResult : std::int16_t {
  kNumberAcceptable = 0,  // nothing to do
  kNumberUnusable = 1,    // not a usable number of its kind
  kNumberRewritten = 2,   // the value now holds the normal form
  kNumberBelongsInA = 3,  // a valid ISBN or ISSN in a subfield for invalid ones
};

// Where the value stands.
struct StandardNumberField {
  std::string_view tag;  // names the field in messages; a 0XX tag starts with "0"
  std::string_view indicators;
  char code = 'a';  // the subfield code
  bool lc_rules = false;  // an 010 is held to the current LC rules
  std::string_view check_as_tag;  // chooses the kind of number; "" means `tag`
};

// What the checks ask of their host.
struct StandardNumberHost {
  // The record the value comes from: its character set (UTF-8 values are
  // read by whole characters), its digit rules and whether it is an
  // authority record.
  marc::Utf8MarcRecordClass& record;
  // The [LccnPrefix] entry of `key` ("NONE" for a prefix not defined);
  // nullopt when the table cannot be read.
  std::function<std::optional<std::string>(const std::string& key)> lccn_prefix;
};

// Checks `value` by the kind its check-as tag names: "010" LCCN, "016",
// "020" ISBN, "022" ISSN, "024" ISMN (first indicator 2 only), "045",
// "046", "263"; any other tag an ISSN when the code is "x", else an ISBN.
// Returns the verdict; `value` is replaced only with kNumberRewritten. Each
// fault found is a line of `message` (lines joined by a line feed). An 010
// hands back in `prefix` the characters before its first digit.
StandardNumberResult CheckStandardNumber(const StandardNumberField& field, StandardNumberHost& host,
                                         std::string& value, std::string& prefix, std::string& message);

// `line` as the message's next line.
void AppendMessageLine(std::string& message, std::string_view line);

}  // namespace quillmend::validation
