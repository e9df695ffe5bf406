// Special characters in the record's output encoding and the character
// tests that answer by that encoding.
#include "marc/utf8_marc_record.h"

#include "marc/record/record_internal.h"

namespace quillmend::marc {

namespace {

// MARC-8 special letters (L/O/D with stroke, thorn, AE, OE, O/U with horn).
constexpr std::string_view kMarc8Upper = "\xa1\xa2\xa3\xa4\xa5\xa6\xac\xad";
// Each octet lies 16 above its partner at the same place in kMarc8Upper: 0xa1 pairs with 0xb1,
// 0xac with 0xbc.
constexpr std::string_view kMarc8Lower = "\xb1\xb2\xb3\xb4\xb5\xb6\xbc\xbd";

bool IsMarc8Upper(unsigned char c) {
  // The cast back to char matters where char is signed: 0xa1 is then stored as a negative value,
  // and only a char compares equal to it.
  return internal::IsAsciiUpper(c) || kMarc8Upper.find(static_cast<char>(c)) != std::string_view::npos;
}
bool IsMarc8Lower(unsigned char c) {
  return internal::IsAsciiLower(c) || kMarc8Lower.find(static_cast<char>(c)) != std::string_view::npos;
}

// Octets of the UTF-8 character announced by `c`: a stray continuation
// octet counts as one.
size_t Utf8Width(unsigned char c) { return c >= 0xf0 ? 4 : c >= 0xe0 ? 3 : c >= 0xc0 ? 2 : 1; }

}  // namespace

// Ranges are tested in turn and the first match wins; whatever no test claims, such as 202 to 207,
// ends as "Po". "Ll" here covers more octets than IsMarc8Lower accepts: 186 is "Ll", yet
// CharIsLower denies it outside UTF-8 mode.
std::string_view internal::Marc8Category(unsigned char c, bool input_is_v) {
  if (c == 27 || c == 29 || c == 30 || c == 31) return "Cc";
  if (c == 32) return "Zs";
  if (c == 34 || c == 39) return "Pi";
  if (c == 40 || c == 60 || c == 91 || c == 123) return "Ps";
  if (c == 41 || c == 62 || c == 93 || c == 125) return "Pe";
  if (c == 45) return "Pd";
  if ((c >= 48 && c <= 57) || (c >= 208 && c <= 223)) return "Nd";
  if ((c >= 65 && c <= 90) || (c >= 161 && c <= 166) || c == 172 || c == 173) return "Lu";
  if ((c >= 97 && c <= 122) || c == 145 || c == 160 || c == 175 || (c >= 177 && c <= 182) ||
      c == 186 || (c >= 188 && c <= 191))
    return "Ll";
  // The only octets whose category depends on the input character set: 192 is a digit for "V" and
  // punctuation otherwise.
  if (c >= 192 && c <= 198) return input_is_v ? "Nd" : "Po";
  if (c >= 199 && c <= 201) return "Nd";
  if (c >= 224) return "Mn";
  return "Po";
}

#include "marc/generated/record_named_chars_def.inc"

// The mode is read at each call, so a marker kept from before a change of mode may not match later
// text.
std::string Utf8MarcRecordClass::MarcNonSortBegin() const {
  return utf8_mode_ ? charset::Utf8CharClass::Utf8NonSortBegin() : charset::Utf8CharClass::MarcNonSortBegin();
}

std::string Utf8MarcRecordClass::MarcNonSortEnd() const {
  return utf8_mode_ ? charset::Utf8CharClass::Utf8NonSortEnd() : charset::Utf8CharClass::MarcNonSortEnd();
}

// In UTF-8 mode this moves the shared char_ to the character tested, so it can't be const. Letters
// without case ("Lo", "Lm") pass here but fail both CharIsUpper and CharIsLower.
bool Utf8MarcRecordClass::CharIsAlpha(std::string_view sInChar) {
  if (utf8_mode_) {
    char_.Utf8Char(sInChar);
    return char_.Utf8CharCategory().starts_with("L");
  }
  if (sInChar.empty()) return false;
  const auto c = static_cast<unsigned char>(sInChar[0]);
  return IsMarc8Upper(c) || IsMarc8Lower(c);
}

bool Utf8MarcRecordClass::CharIsUpper(std::string_view sInChar) {
  if (utf8_mode_) {
    char_.Utf8Char(sInChar);
    const std::string category = char_.Utf8CharCategory();
    // Titlecase letters ("Lt") count as upper case.
    return category == "Lu" || category == "Lt";
  }
  return !sInChar.empty() && IsMarc8Upper(static_cast<unsigned char>(sInChar[0]));
}

bool Utf8MarcRecordClass::CharIsLower(std::string_view sInChar) {
  if (utf8_mode_) {
    char_.Utf8Char(sInChar);
    return char_.Utf8CharCategory() == "Ll";
  }
  return !sInChar.empty() && IsMarc8Lower(static_cast<unsigned char>(sInChar[0]));
}

// An empty string passes in both modes, as no character fails. "12-3" passes only if "-" is among
// the additional characters.
bool Utf8MarcRecordClass::StringIsNumeric(std::string_view sInString,
                                          std::string_view sAdditionalAllowedCharacters) {
  if (utf8_mode_) {
    for (size_t at = 0; at < sInString.size();) {
      const std::string_view ch = internal::Mid(sInString, at, Utf8Width(static_cast<unsigned char>(sInString[at])));
      char_.Utf8Char(ch);
      if (char_.Utf8CharCategory() != "Nd" &&
          sAdditionalAllowedCharacters.find(ch) == std::string_view::npos)
        return false;
      // Steps by the octets actually taken, which `ch` holds, rather than by the announced width.
      at += ch.size();
    }
    return true;
  }
  for (const char c : sInString) {
    // Receives the digit's value, which is not needed here.
    int value = -99;
    if (!CharIsNumeric(std::string_view(&c, 1), value) &&
        sAdditionalAllowedCharacters.find(c) == std::string_view::npos)
      return false;
  }
  return true;
}

std::string Utf8MarcRecordClass::CharCategory(std::string_view sChar) {
  if (sChar.empty()) return "Cc";
  if (utf8_mode_) {
    char_.Utf8Char(sChar);
    return char_.Utf8CharCategory();
  }
  return std::string(internal::Marc8Category(static_cast<unsigned char>(sChar[0]), CharacterSetIn() == "V"));
}

int32_t Utf8MarcRecordClass::SafeLen(std::string_view sString) const {
  if (!utf8_mode_) return static_cast<int32_t>(sString.size());
  int32_t count = 0;
  // Only lead octets are read: 65 c3 a9 has widths 1 and 2 and counts 2. A character cut off at
  // the end still counts as one, since the step past the end stops the loop.
  for (size_t at = 0; at < sString.size(); at += Utf8Width(static_cast<unsigned char>(sString[at]))) ++count;
  return count;
}

}  // namespace quillmend::marc
