// Text primitives of the record object: splicing, substrings and lengths
// that never cut a UTF-8 character, searching, squeezing, padding and the
// character tests. The byte-level work is in text/text_rules.cpp; this
// file adds the character-aware rules and the members over both.
#include <string>
#include <string_view>

#include "marc/text/text_rules_internal.h"
#include "marc/utf8_marc_record.h"

namespace quillmend::marc {

namespace text_rules {

namespace {

// The index of a digit in either list is its value, so the order must stay zero to nine.
constexpr std::string_view kDigits = "0123456789";
// Subscript zero to nine of the "V" set.
constexpr std::string_view kSubscriptDigits = "\xD0\xD1\xD2\xD3\xD4\xD5\xD6\xD7\xD8\xD9";

// Needs pos inside the text. The loops here step by this width and would not end if it could be 0.
std::size_t WidthAt(std::string_view text, std::size_t pos) {
  return static_cast<std::size_t>(Utf8Width(static_cast<unsigned char>(text[pos])));
}

// Octets of the form 10xxxxxx, which never start a UTF-8 character.
bool IsContinuation(unsigned char c) { return c >= 0x80 && c <= 0xBF; }

// 0-based start of the character that holds 0-based `pos`: back over
// continuation octets to a lead or ASCII octet, or the first octet.
std::size_t LeadOctet(std::string_view text, std::size_t pos) {
  while (pos > 0 && IsContinuation(static_cast<unsigned char>(text[pos]))) --pos;
  return pos;
}

}  // namespace

// Start is 1-based, and length counts characters in UTF-8 and octets otherwise. In UTF-8 the start
// is an octet position unless start_in_chars is set, and it is used as given, so it has to fall on
// the first octet of a character. A start below 1 means 1; one past the end gives an empty string.
std::string SafeMid(std::string_view text, long start, long length, bool start_in_chars, bool utf8) {
  // -1 asks for everything to the end. The octet count serves as the limit because a text never
  // has more characters than octets.
  if (length == -1) length = static_cast<long>(text.size());
  if (length <= 0) return {};
  if (start <= 0) start = 1;
  if (!utf8) {
    if (static_cast<std::size_t>(start) > text.size()) return {};
    return std::string(text.substr(static_cast<std::size_t>(start - 1), static_cast<std::size_t>(length)));
  }
  std::size_t pos = static_cast<std::size_t>(start - 1);
  if (start_in_chars && start > 1) {
    pos = 0;
    // For "aéb" (four octets) and start 3, two characters are skipped, pos goes 0, 1, 3, and the
    // result begins at "b".
    for (long skipped = 0; skipped < start - 1 && pos < text.size(); ++skipped) pos += WidthAt(text, pos);
  }
  if (pos >= text.size()) return {};
  std::size_t end = pos;
  // A last character cut short can carry end past the text; the substr below stops at the end by
  // itself.
  for (long taken = 0; taken < length && end < text.size(); ++taken) end += WidthAt(text, end);
  return std::string(text.substr(pos, end - pos));
}

// In UTF-8 it walks back from the end and counts the octets that start a character. For "aéb" and
// length 2, "b" counts 1, the second octet of é is passed over, its lead counts 2, and "éb" is
// returned. A text with fewer characters comes back whole.
std::string SafeRight(std::string_view text, long length, bool utf8) {
  if (length < 1) return {};
  if (!utf8) {
    const auto n = static_cast<std::size_t>(length);
    return std::string(n >= text.size() ? text : text.substr(text.size() - n));
  }
  long counted = 0;
  for (std::size_t p = text.size(); p > 0; --p) {
    if (!IsContinuation(static_cast<unsigned char>(text[p - 1])) && ++counted == length)
      return std::string(text.substr(p - 1));
  }
  return std::string(text);
}

// Combining marks count as characters of their own, so a letter with a separate accent is 2. A
// truncated last character still counts as one.
long LengthInCharacters(std::string_view text, bool utf8) {
  if (!utf8) return static_cast<long>(text.size());
  long count = 0;
  for (std::size_t pos = 0; pos < text.size(); pos += WidthAt(text, pos)) ++count;
  return count;
}

// The value is read as well as written: a caller that passes -99 wants the test alone, and it is
// left at -99. On a false result it is never changed.
bool CharIsNumeric(std::string_view text, int& value, bool utf8) {
  if (text.empty()) return false;
  if (utf8) {
    const std::string_view ch = FirstChar(text);
    if (CharCategory(ch) != "Nd") return false;
    if (value != -99) value = CharDigitValue(ch);
    return true;
  }
  // An empty s would be found at place 0 and pass for the digit zero. The test for empty text
  // above and the size test before the escaped digit keep that from happening.
  const auto lookup = [&](std::string_view s) {
    for (std::string_view list : {kDigits, kSubscriptDigits}) {
      if (const std::size_t at = list.find(s); at != std::string_view::npos) {
        if (value != -99) value = static_cast<int>(at);
        return true;
      }
    }
    return false;
  };
  if (lookup(text.substr(0, 1))) return true;
  // An escaped digit (escape, set final, digit) counts by its digit.
  return text[0] == kEscape && text.size() > 2 && lookup(text.substr(2));
}

// In UTF-8, marks follow their letter, so the search goes back over characters of category Mn: "e"
// plus a combining acute gives "e". In MARC-8 the mark comes before the letter, and the last octet
// is already the answer. A text of marks alone gives an empty string.
std::string LastNondiacriticCharacter(std::string_view text, bool utf8) {
  if (text.empty()) return {};
  if (!utf8) return std::string(text.substr(text.size() - 1));
  std::size_t pos = text.size() - 1;
  for (;;) {
    const std::size_t lead = LeadOctet(text, pos);
    const std::string_view ch = FirstChar(text.substr(lead));
    if (CharCategory(ch) != "Mn") return std::string(ch);
    // Must come before the step back, since lead is unsigned and 0 - 1 would wrap.
    if (lead == 0) return {};
    pos = lead - 1;
  }
}

// Reads the text as UTF-8 whatever the record's mode. It drops whole characters of category Mn or
// Lm and decomposes nothing, so a precomposed é stays as it is.
std::string RemoveDiacritics(std::string_view text) {
  std::string out;
  for (std::size_t pos = 0; pos < text.size();) {
    const std::string_view ch = FirstChar(text.substr(pos));
    const std::string_view category = CharCategory(ch);
    if (category != "Lm" && category != "Mn") out.append(ch);
    pos += ch.size();
  }
  return out;
}

}  // namespace text_rules

namespace tr = text_rules;

// Positions and lengths are plain octets, so the encoding mode plays no part. Callers must keep
// the cuts on character boundaries.
std::string Utf8MarcRecordClass::SafeStuff(std::string_view sOriginalText, int32_t lStartingPositionInOctets,
                                           int32_t iLengthToRemoveInOctets,
                                           std::string_view sReplacementText) const {
  return tr::SafeStuff(sOriginalText, lStartingPositionInOctets, iLengthToRemoveInOctets, sReplacementText);
}

std::string Utf8MarcRecordClass::SafeMid(std::string_view sSourceString, int32_t lStart,
                                         int32_t lLengthInCharacters,
                                         bool bStartIsGivenInUtf8CharactersNotOctets) const {
  return tr::SafeMid(sSourceString, lStart, lLengthInCharacters, bStartIsGivenInUtf8CharactersNotOctets,
                     utf8_mode_);
}

std::string Utf8MarcRecordClass::SafeRight(std::string_view sSourceString, int32_t lLengthInCharacters) const {
  return tr::SafeRight(sSourceString, lLengthInCharacters, utf8_mode_);
}

int32_t Utf8MarcRecordClass::LengthInCharacters(std::string_view sString) const {
  return static_cast<int32_t>(tr::LengthInCharacters(sString, utf8_mode_));
}

// Yields to the context at each place tried, so a long search does not hold up the rest. The
// context must be set, as it is dereferenced before the text is looked at.
int32_t Utf8MarcRecordClass::Rat(std::string_view sSourceString, std::string_view sStringToFind) const {
  const Context& context = *context_;
  return static_cast<int32_t>(tr::Rat(sSourceString, sStringToFind, [&context] { context.Yield(); }));
}

// The third argument is accepted and ignored. Only the mode decides whether octets or whole
// characters are compared.
int32_t Utf8MarcRecordClass::CLCL(std::string_view sString1, std::string_view sString2, int32_t) const {
  return static_cast<int32_t>(tr::CLCL(sString1, sString2, utf8_mode_));
}

std::string Utf8MarcRecordClass::ReplaceCharacters(std::string_view sIn, std::string_view sCharacterToRemove,
                                                   std::string_view sReplacementCharacter,
                                                   bool bReplaceMultipleSpacesWithSingle) const {
  return tr::ReplaceCharacters(sIn, sCharacterToRemove, sReplacementCharacter, bReplaceMultipleSpacesWithSingle);
}

std::string Utf8MarcRecordClass::RemoveRepeatedCharacters(std::string_view sOriginalString,
                                                          std::string_view sSingleCharToRemoveIfMultiple) const {
  return tr::RemoveRepeatedCharacters(sOriginalString, sSingleCharToRemoveIfMultiple);
}

std::string Utf8MarcRecordClass::RemoveSpaces(std::string_view sText) const { return tr::RemoveSpaces(sText); }

std::string Utf8MarcRecordClass::RemoveLeadingCharacter(std::string_view sOriginalString,
                                                        std::string_view sCharacterToRemove) const {
  return tr::RemoveLeadingCharacter(sOriginalString, sCharacterToRemove);
}

std::string Utf8MarcRecordClass::RemoveTrailingCharacter(std::string_view sOriginalString,
                                                         std::string_view sCharacterToRemove) const {
  return tr::RemoveTrailingCharacter(sOriginalString, sCharacterToRemove);
}

std::string Utf8MarcRecordClass::LeftPad(std::string_view sIn, int iFinishedLengthInOctets,
                                         std::string_view sPaddingCharacter) const {
  return tr::LeftPad(sIn, iFinishedLengthInOctets, sPaddingCharacter);
}

std::string Utf8MarcRecordClass::LeftPadNumber(int64_t number, int length, std::string_view pad) const {
  return tr::LeftPadNumber(static_cast<long>(number), length, pad);
}

// Set iReturnValue before the call, because its incoming value is tested for -99.
bool Utf8MarcRecordClass::CharIsNumeric(std::string_view sInChar, int& iReturnValue) const {
  return tr::CharIsNumeric(sInChar, iReturnValue, utf8_mode_);
}

std::string Utf8MarcRecordClass::LastNondiacriticCharacter(std::string_view sMarcString) const {
  return tr::LastNondiacriticCharacter(sMarcString, utf8_mode_);
}

std::string Utf8MarcRecordClass::RemoveDiacritics(std::string_view sIn) const { return tr::RemoveDiacritics(sIn); }

// The context gets a yield for each delimiter found, not for each octet.
std::string Utf8MarcRecordClass::RemoveDelimiters(std::string_view sMarcText, std::string_view sDelimiterReplacement,
                                                  std::string_view sAlternateDelimiter) const {
  const Context& context = *context_;
  return tr::RemoveDelimiters(sMarcText, sDelimiterReplacement, sAlternateDelimiter,
                              [&context] { context.Yield(); });
}

}  // namespace quillmend::marc
