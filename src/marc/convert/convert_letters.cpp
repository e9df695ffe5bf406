// Special Latin letters replaced by plain letters, and a leading text
// removed by comparison form.
#include "marc/utf8_marc_record.h"

#include <algorithm>

#include "charset/utf8_char_class.h"
#include "marc/convert/convert_internal.h"
#include "marc/record/record_internal.h"

namespace quillmend::marc {

// Copies the text character by character, swapping in the plain letters wherever the table has a
// row for the code point. A malformed octet has length 1 and is copied unchanged.
std::string Utf8MarcRecordClass::SubstituteRegularCharacters(std::string_view sIn) const {
  std::string out;
  out.reserve(sIn.size());
  for (size_t i = 0; i < sIn.size();) {
    char32_t cp;
    size_t len;
    const bool well_formed = convert::DecodeUtf8At(sIn, i, cp, len);
    // The binary search needs kSpecialLetters sorted by ascending code. It yields the first row
    // not below cp, so equality must still be checked.
    const auto* hit = std::lower_bound(
        std::begin(convert::kSpecialLetters), std::end(convert::kSpecialLetters), cp,
        [](const convert::SpecialLetter& row, char32_t c) { return row.code < c; });
    if (well_formed && hit != std::end(convert::kSpecialLetters) && hit->code == cp)
      out += hit->replacement;
    else
      out.append(sIn.substr(i, len));
    i += len;
  }
  return out;
}

// Compares normalized forms but cuts the original octets. Every false return leaves the caller's
// string untouched.
bool Utf8MarcRecordClass::RemoveTextFromFront(std::string_view sTextToRemove,
                                              std::string& sTextFromWhichToRemove,
                                              bool bRemoveAdditionalNulls) {
  const std::string target = NormString(sTextToRemove, true, "V");
  if (!utf8_mode_) return false;
  charset::Utf8CharClass c;
  c.NormalizationScheme(normalization_scheme_);
  const std::string_view text = sTextFromWhichToRemove;
  // The octets of the character at `pos` (never past the end) and its
  // comparison form.
  auto character_at = [&](size_t pos, std::string& form) {
    // At least one octet, so the loops always advance even if the count comes back as zero or
    // negative.
    const size_t n = std::min<size_t>(
        static_cast<size_t>(std::max<int>(1, c.Utf8CharOctets(text.substr(pos)))),
        text.size() - pos);
    c.Utf8Char(text.substr(pos, n));
    form = c.Utf8CharNorm("V");
    return n;
  };
  std::string built;
  bool last_blank = false;  // the form of the last character was a blank
  size_t p = 0;
  while (true) {
    if (p >= text.size()) return false;
    std::string form;
    p += character_at(p, form);
    // Leading blanks add nothing and a run of blanks counts once: "  a  b" builds "a", "a ", "a
    // b".
    if (form != " ") {
      built += form;
      last_blank = false;
    } else if (!built.empty()) {
      if (!last_blank) built.push_back(' ');
      last_blank = true;
    }
    // Stops at the earliest match, so following characters with an empty form are still in the
    // text.
    if (built == target) break;
  }
  std::string rest = internal::Trim(text.substr(p));
  if (bRemoveAdditionalNulls) {
    // Drops leading characters whose form is empty or blank, up to the first that has a visible
    // form.
    while (!rest.empty()) {
      std::string form;
      const size_t n = [&] {
        const size_t count = std::min<size_t>(
            static_cast<size_t>(std::max<int>(1, c.Utf8CharOctets(rest))), rest.size());
        c.Utf8Char(std::string_view(rest).substr(0, count));
        form = c.Utf8CharNorm("V");
        return count;
      }();
      if (!internal::TrimView(form).empty()) break;
      rest = internal::Trim(std::string_view(rest).substr(n));
    }
  }
  // `text` views this string, so it may be overwritten only now that `rest` holds its own copy.
  sTextFromWhichToRemove = std::move(rest);
  return true;
}

}  // namespace quillmend::marc
