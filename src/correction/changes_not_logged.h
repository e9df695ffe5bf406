// What a write-back carries besides the engine's change: the fields that
// differ between a record as it was read and the record handed on to be
// written, and that the engine's change log does not name (an 040 whose
// subfields the order rules reordered, a re-cast 502, an 035 the load left
// out, an 008 padded to its length).
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "marc/utf8_marc_record.h"

namespace quillmend::correction {

class MarcCorrClassUtf8;

// A field as it was and as it is written; no `before` for a field added,
// no `after` for one left out. Views into the two records given.
struct UnloggedChange {
  std::optional<marc::ExchangeField> before;
  std::optional<marc::ExchangeField> after;
};

// The fields of `before` and `after` (exchange format) compared in order,
// each field equal in both, tag and data, matched; of the rest, a field of
// `before` is paired with the next of `after` of its tag between the same
// matched fields. A pair, or a field alone, that the engine's change log
// names (its new field is the one written, or its old field the one read)
// is left out; what the engine changed beside its log (an 880 partner, a
// 240 of a name-title heading, a 490 it traced) is not. Nothing when
// either record's directory cannot be read. The engine's selected log
// entry is as it was.
std::vector<UnloggedChange> ChangesNotLogged(MarcCorrClassUtf8& engine, std::string_view before,
                                             std::string_view after);

}  // namespace quillmend::correction
