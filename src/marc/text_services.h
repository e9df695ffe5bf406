// Three small text routines of the batch application that the validator's
// record conversions call: the last word of a text, a replacement of every
// occurrence of a text whatever its letter case, and blanks after
// punctuation. They sit with the record object, under both of their users,
// and make their insertions with its SafeStuff.
#pragma once

#include <string>
#include <string_view>

namespace quillmend::marc {

class Utf8MarcRecordClass;

// Splits `text` at the last occurrence of `separator` (compared exactly):
// `text` keeps what comes before it, `tail` gets what comes after. No
// occurrence moves the whole text into `tail`. An empty text or separator
// leaves `text` as it is and `tail` empty.
void SplitAtLastSeparator(std::string& text, std::string& tail, std::string_view separator);

// Replaces every occurrence of `find` in `text`, matched without regard to
// ASCII letter case, by `replacement` as written. Each search starts again
// at the text's first octet, so an occurrence that a replacement forms with
// the text before it is replaced too; when `replacement` itself holds
// `find`, the search goes on after the inserted text instead, so the walk
// ends. An empty `find` changes nothing.
void ReplaceAllText(std::string& text, std::string_view find, std::string_view replacement,
                    const Utf8MarcRecordClass& record);

// `text` with a blank put between a digit, ")" or "]" and a letter that
// follows it, after a full stop not followed by a blank, ")", ";" or ":",
// after a ";" or ":" not followed by a blank, and before a "(" that follows
// anything but a blank.
std::string SpaceAfterPunctuation(std::string_view text, const Utf8MarcRecordClass& record);

}  // namespace quillmend::marc
