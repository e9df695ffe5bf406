// Request files (*.cor) and the request definition: the profile-format file
// in which a correction request travels, its reader and its writer, and the
// indicator routines shared with the side that makes requests.
//
// Headings are kept in the hex form: the delimiter as "|", and octets that
// need it as "\&H" and two upper-case hex digits. The writer also escapes
// "|" and "\" themselves, and the reader takes the form in one pass from
// left to right, so a heading holding "|" or "\&H" comes back as it was;
// files written before read as they always did.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/context.h"
#include "marc/utf8_marc_record.h"

namespace quillmend::application {

class PasswordScrambler;

// The marker kept scrambled in [General] Style; intake takes only files
// whose marker reads back as this.
inline constexpr std::string_view kRequestMarker = "Q";

struct MultipleEntry {
  std::string Tag;
  std::string Indicators;
  std::string Field;
  friend bool operator==(const MultipleEntry&, const MultipleEntry&) = default;
};

// The whole content of one request file as the program holds it.
struct CorrectionRequest {
  std::int16_t ActionType = 0;
  std::string Initials, OperatorMessage;
  std::string EmailAddress, SupplementaryEmailAddresses;
  std::string OwningLibraryLimitation;  // " " + value + " " when given
  bool OwningLibraryLimited = false;
  std::string AuthorityDescCatCode, AuthoritySeriesCode;
  std::string OldAuthoritySubjectSystemCode, NewAuthoritySubjectSystemCode;
  std::string CharacterSet;

  bool ChangeOnly651s = false;
  bool ChangeOnlyIfNotWholeGeogSub = false;
  bool ChangeOnlyWholeGeographicSubdivision = false;
  bool ChangeSubjCode = false;
  bool GeographicSubdivisionCanFollow = false;
  bool RomanizationChange = false;
  bool CorrectionComesFromSplitHeadingsForm = false;
  bool SubjectsOnly = false;
  bool NonSubjectsOnly = false;
  bool OverlookSubfieldVXDifferences = false;
  bool PreserveVXCodingDuringChange = false;
  bool SubdivisionsCanFloat = false;  // never read: always false
  bool RemoveSingleSfdZ = false;
  bool EmailNotification = false;
  bool MoveTerminalNOrPToV = false;
  bool TreatFormGenreAsTopical = false;
  bool VernacularData = false;
  bool CreateAddedEntryForDroppedMainEntry = false;

  // Headings as MARC text; indicators with blanks.
  std::string OldTag, OldIndicators, OldField, OldCaption, OldGeographicSubdivision;
  std::string NewTag, NewIndicators, NewField, NewCaption, NewGeographicSubdivision;
  std::string GeographicSubdivisionsComeAfter, HeadingControlNumber;

  std::string SupplementaryValidationFile;
  std::string RecordsToCorrectFile, RecordsToCorrectHandling, RecordsToCorrectType;
  std::vector<MultipleEntry> MultipleEntries;  // action type 0 only
  friend bool operator==(const CorrectionRequest&, const CorrectionRequest&) = default;
};

// A key of a request file whose text is longer than the reader keeps of
// it: `kept` characters, the rest cut.
struct OverlongKey {
  std::string key;  // "[New] Field"
  int kept = 0;
  friend bool operator==(const OverlongKey&, const OverlongKey&) = default;
};

// Fills `request` from the file at `path`. False when the file names no
// character set; `request` is then only partly filled and must not be used.
// Each key read is cut at its read size; with `overlong`, the keys so cut
// are listed there, in the order read.
bool ReadCorrectionRequest(Context& ctx, std::string_view path, const marc::Utf8MarcRecordClass& record,
                           CorrectionRequest& request, std::vector<OverlongKey>* overlong = nullptr);

// Writes `request` to a new file at `path` and answers "" when it did;
// otherwise the reason, and nothing is written: a request of action type 0
// without a new heading, any request without an old heading, a file already
// at `path` (it is never written into), or a failed write. The old heading
// and the codes are brought to the written form in `request` too. The file
// appears whole, [Signature] Closed last, with the mode `mode`; nothing
// yields while it is written.
std::string WriteCorrectionRequest(std::string_view path, const marc::Utf8MarcRecordClass& record,
                                   PasswordScrambler& scrambler, CorrectionRequest& request,
                                   unsigned mode = 0644);

// The text WriteCorrectionRequest writes, in `text`; "" when it is made,
// else the writer's reason (and `text` is left as it was).
std::string CorrectionRequestText(const marc::Utf8MarcRecordClass& record, PasswordScrambler& scrambler,
                                  CorrectionRequest& request, std::string& text);

// Each "#", blank or "_" of `indicators` replaced by `replacement`.
std::string IndicatorsToStored(std::string_view indicators, std::string_view replacement = "B");
// Each "B" (upper case only) of a stored pair as a blank.
std::string IndicatorsFromStored(std::string_view stored);

// The heading of a request file as MARC text (the reader's one pass).
std::string HeadingFromFile(std::string_view hex_form);
// The heading as a request file keeps it: the record's hex form, with "|"
// and "\" escaped as well.
std::string HeadingForFile(const marc::Utf8MarcRecordClass& record, std::string_view field);

// The old heading as the writer keeps it: from its first "$a" on (when one
// follows the first character), less its trailing subfields $0-$9 and $w,
// and $e unless the tag is X11.
std::string ShortenOldField(std::string_view old_tag, std::string_view old_field);

}  // namespace quillmend::application
