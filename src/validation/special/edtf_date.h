// The EDTF date checker: whether a date text is an Extended Date/Time
// Format expression in the notation the MARC subfields carry ("u" for an
// unspecified digit, "unknown" and "open" interval ends, "y" long years,
// seasons as months 21 to 24, "x" masked digits, parenthesised component
// qualifiers), and at which level (0, 1 or 2) it is first accepted.
//
// Free functions without lasting state: what one check builds up (the
// normalised form, in which unspecified digits read "X") lives on that
// call's stack, so checks may run side by side.
#pragma once

#include <string>
#include <string_view>

namespace quillmend::validation {

// How a text reads as EDTF.
struct EdtfReading {
  // The first level that accepts the text, 0 to 2; -1 when none does.
  int level = -1;
  // The text as the accepting rule hands it back: an eight-digit date with
  // hyphens, qualifiers moved behind the date, members of a set reshaped;
  // the text itself when no level accepts it.
  std::string text;
  // The normalised form: "X" for each unspecified digit, a qualifier pair
  // "?~" read as "%"; the text itself when no rule rewrote it.
  std::string normalised;
};

// Tries levels 0, 1 and 2 in turn. The text is taken as it stands (no blank
// handling: see ValidateEdtfDate).
EdtfReading ReadEdtfDate(std::string_view text);

// Checks the date text of subfield `code` of field `tag`. Every ", " is read
// as ","; any other blank refuses the text. True when a level accepts it;
// with `level0_only`, levels 1 and 2 refuse too, with a message that names
// the level and asks for "$2 edtf". On success `date` becomes the text as
// the level rules left it, or with `reshape` its normalised form (an eight-
// or six-digit date with hyphens). On a refusal `date` stays as it came and
// `message` says why; a success leaves `message` untouched.
bool ValidateEdtfDate(std::string_view tag, std::string_view code, std::string& date, std::string& message,
                      bool reshape, bool level0_only);

// True for a time of day ("24:00:00" or hh:mm:ss) with an optional zone
// ("Z", or a sign and hh, hh:mm or "14:00").
bool EdtfIsTimeWithZone(std::string_view text);

}  // namespace quillmend::validation
