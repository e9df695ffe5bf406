// The place-name forms with which the 043 test brings the places of
// subject headings into the forms gacs.cfg knows them by: full names for
// abbreviations, and the place and two-level key a second $z names after a
// country. Each may carry an older form, which earlier gacs.cfg files were
// keyed by and which is looked up when the current one finds nothing.
#pragma once

#include <string>
#include <string_view>

namespace quillmend::marc {
class Utf8MarcRecordClass;
}

namespace quillmend::validation::internal {

struct PlaceForm {
  std::string name;
  std::string older;  // "" when there is none
};

// The full name of a normalised abbreviation; the text itself otherwise.
PlaceForm FullPlaceNameFor043(std::string_view text);

// The place (P) and two-level key (K) of a pair of $z: `first` the first
// $z's comparison form, `second` the second $z as written. `older_key` is
// the key's older form, or "".
struct SecondPlace {
  std::string place;
  std::string key;
  std::string older_key;
};
SecondPlace SecondZPlace(const marc::Utf8MarcRecordClass& record, std::string_view first, std::string_view second);

}  // namespace quillmend::validation::internal
