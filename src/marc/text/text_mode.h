// How the record's texts are encoded at the moment of a text-rule call: the
// one piece of the text rules the record object's header needs whole, so
// that the record can build it inline for every comparison form.
#pragma once

namespace quillmend::marc::text_rules {

struct TextMode {
  bool utf8 = true;              // output set "U" (or a translation into it)
  char charset = 'U';            // output set: 'U', 'M', 'O', 'V' or 'L'
  bool naco_delimiter = false;   // NormalizationScheme "P": delimiters stay
};

}  // namespace quillmend::marc::text_rules
