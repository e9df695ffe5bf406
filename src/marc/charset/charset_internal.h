// The record's character-set rules as free functions over plain text, so
// that the members of record_charset*.cpp stay thin and the rules can be
// checked without a loaded record.
#pragma once

#include <string>
#include <string_view>

#include "charset/utf8_char_class.h"
#include "common/context.h"

namespace quillmend::marc::internal {

// The whole-record translation that changing the output set from `from` to
// `to` calls for. `loaded` is true when the record came from a load (not
// from NewRecord): only then does "V" to "M" run its table pass.
enum class TranslationPass {
  kNone,
  kTableM2O,
  kTableM2V,
  kTableO2M,
  kTableO2V,
  kTableV2M,
  kTableV2O,
  kMarc8ToUtf8,
  kUtf8ToMarc8,
  kAnsiToMarc8,
  kAnsiToUtf8,
};
TranslationPass ChooseTranslationPass(char from, char to, bool loaded);
// A short name of the pass for messages ("MARC-8 to UTF-8", "table M2O").
std::string_view TranslationPassName(TranslationPass pass);

// The census of a raw record's bytes after the leader: its code letter
// ("M", "O", "V", "X", "Y"), then " Illegal character(s): " and the illegal
// byte values in ascending decimal when there are any.
std::string CharacterSetCensus(std::string_view bytes_after_leader);

// `text` (read as UTF-8) in the form the double-width option asks for:
// with `double_width` each ligature or double-tilde left half that meets its
// right half before a delimiter or another left half of its kind becomes
// U+0361 / U+0360; without it each U+0361 / U+0360 becomes the left half in
// place and the right half after the next character that is not a
// nonspacing mark. Texts under five octets, and marks that find no partner,
// stay as they are. `cursor` is the record's character object (its current
// character changes); `context` yields at every step.
std::string AdjustDoubleHalfDiacritics(std::string_view text, bool double_width,
                                       charset::Utf8CharClass& cursor, const Context& context);

// Windows-1252 `text` in the record's form: UTF-8 when `utf8_mode`, else
// MARC-8 octets, with the single-byte forms of variant "V" when
// `charset_out` is "V". Bytes below 0x80 are copied; every other byte is
// replaced (a letter with a mark becomes the letter and a combining mark,
// some become plain text, the rest vanish). Never fails.
std::string MsoftAscii2Marc(std::string_view text, bool utf8_mode, std::string_view charset_out);

// `text` with precomposed characters decomposed (letter and combining
// marks, through the character object's substitution), U+0360 / U+0361
// split into their left and right halves around the next character, and a
// stray lead octet (at the end, or before an ASCII octet) read as a
// Windows-1252 byte. `changed` tells whether anything was replaced; then
// runs of blanks are squeezed to one.
std::string DecomposeUnicodeCharacters(std::string_view text, bool utf8_mode,
                                       std::string_view charset_out,
                                       charset::Utf8CharClass& cursor, bool& changed);

// The pass DecomposeUnicodeCharacters makes over well-formed UTF-8 without
// double-width marks, leaving the cursor alone. `decomposed` is the text
// after the pass: `in` itself when the pass leaves it as it is (`changed`
// false), else a view of `room`, a scratch string that serves call after
// call (what it holds does not matter; it only grows). `first_multi` is the
// first character of more than one octet, the one the pass leaves the
// cursor on. `mark_lead` is set when `in` holds an octet 0xCD or 0xEF, the
// leads of the double-width and half marks, and else left as it is. False
// for other text, with nothing done but perhaps `mark_lead` set.
bool DecomposeWellFormedText(std::string_view in, std::string& room, std::string_view& decomposed, bool& changed,
                             std::string_view& first_multi, bool& mark_lead);

}  // namespace quillmend::marc::internal
