// The values of a correction request checked before the request is
// accepted, and the hand-over of a request to the correction engine.
//
// Intake checks each request right after reading it and comparing its
// character set with the catalogue's; a program that writes request files
// may check one before it writes it. Nothing here prints or reports: the
// caller says what a refusal means for it.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "application/correction_request.h"
#include "common/context.h"

namespace quillmend::correction {
class MarcCorrClassUtf8;
}

namespace quillmend::application {

// A refused value, named by its key as the request file has it.
struct RequestRefusal {
  std::string key;    // "[New] Field", "[Multiple] Field2" (the second entry kept)
  std::string fault;  // "holds the octet 0x00 at octet 5"
  friend bool operator==(const RequestRefusal&, const RequestRefusal&) = default;
};

// "<key> <fault>".
std::string RefusalText(const RequestRefusal& refusal);

// The first value of `request` that cannot be worked as it stands; nothing
// when all can. In turn:
// - a key the reader cut (`overlong`, from ReadCorrectionRequest), and a
//   field of more than 9,999 octets;
// - octets 0x00 to 0x1F and 0x7F, but the subfield delimiter in field texts
//   and ESC in a MARC-8 request; the C1 controls but the non-sort marks
//   (U+0080 to U+009F but U+0098 and U+009C in UTF-8; 0x80 to 0x9F but
//   0x88, 0x89, 0x8D and 0x8E in MARC-8); in a UTF-8 request, text that is
//   not well-formed UTF-8; a control number that cannot be the text of one
//   subfield (correction::ControlNumberFault, in its words);
// - in a field text, an empty subfield or a subfield code other than a
//   lower-case letter or a digit, except in a subfield pattern (from the
//   first delimiter and "*" to the end of the new heading and of a
//   [Multiple] field; a subfield coded "*" of the old heading);
// - an old or new subject system code other than one of a b c d k n r s v
//   * and "z" (or "z/") followed by a source code without blanks; an empty
//   one is the default;
// - with action type 0 or 3, an empty new heading, or a new tag that is
//   not a heading tag (1XX, 4XX, 6XX, 7XX, 8XX ending in 00, 10, 11, 30,
//   40, 50, 51, 55, 80, 81, 82 or 85);
// - a value the correction engine refuses, and a definition it finds
//   incomplete or unusable when it is tried on a record of a leader and a
//   001 (answers 13 to 22).
// `ctx` gives the engine its settings folder; nothing yields.
std::optional<RequestRefusal> CheckCorrectionRequest(const Context& ctx, const CorrectionRequest& request,
                                                     const std::vector<OverlongKey>& overlong = {});

// Resets `engine` and hands it `request`, property by property. An engine
// error on a value reaches the caller, `key` (when given) then naming the
// request key being handed over; an OldAuthoritySubjectSystemCode the
// engine refuses becomes "n".
void HandRequestToEngine(correction::MarcCorrClassUtf8& engine, const CorrectionRequest& request,
                         std::string* key = nullptr);

}  // namespace quillmend::application
