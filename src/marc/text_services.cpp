/*
 * Splits a text at its last separator, replaces text without regard to ASCII case, and puts blanks
 * around punctuation. The first edits its two strings alone; the other two work with 0-based
 * indexes and pass every change through the record's SafeStuff, converting to 1-based positions on
 * the way.
 */
#include "marc/text_services.h"

#include "common/ascii.h"
#include "marc/utf8_marc_record.h"

namespace quillmend::marc {
namespace {

// Where `find` first occurs in `text` from `from` on, ASCII case ignored.
std::size_t FindIgnoringCase(std::string_view text, std::string_view find, std::size_t from) {
  if (find.size() > text.size()) return std::string_view::npos;
  for (std::size_t i = from; i + find.size() <= text.size(); ++i) {
    if (common::AsciiEqualsIgnoreCase(text.substr(i, find.size()), find)) return i;
  }
  return std::string_view::npos;
}

std::int32_t Position(std::size_t index) { return static_cast<std::int32_t>(index + 1); }

}  // namespace

void SplitAtLastSeparator(std::string& text, std::string& tail, std::string_view separator) {
  tail.clear();
  // The tail is already cleared here, so an empty text or separator never leaves an earlier result
  // in it.
  if (text.empty() || separator.empty()) return;
  const std::size_t at = text.rfind(separator);
  if (at == std::string::npos) {
    tail = std::move(text);
    text.clear();
    return;
  }
  // The tail must be copied before the resize cuts it off: "a b c" split at " " gives tail "c" and
  // text "a b".
  tail = text.substr(at + separator.size());
  text.resize(at);
}

void ReplaceAllText(std::string& text, std::string_view find, std::string_view replacement,
                    const Utf8MarcRecordClass& record) {
  if (find.empty()) return;
  const bool resume_after = FindIgnoringCase(replacement, find, 0) != std::string_view::npos;
  std::size_t from = 0;
  for (std::size_t at; (at = FindIgnoringCase(text, find, from)) != std::string_view::npos;) {
    text = record.SafeStuff(text, Position(at), static_cast<std::int32_t>(find.size()), replacement);
    // Restarting at 0 catches matches formed by the join: "--" to "-" takes "---" to "--", then
    // "-".
    from = resume_after ? at + replacement.size() : 0;
  }
}

std::string SpaceAfterPunctuation(std::string_view text, const Utf8MarcRecordClass& record) {
  std::string out(text);
  const std::size_t length = text.size();
  // From the end: an insertion lies at or after the octet examined, so the
  // octets still to be examined keep their places.
  for (std::size_t i = length; i-- > 0;) {
    const auto c = static_cast<unsigned char>(out[i]);
    const bool has_next = i + 1 < length;
    // This may be a blank just inserted before a "(", so "a.(b" becomes "a. (b" with one blank,
    // not two.
    const auto next = has_next ? static_cast<unsigned char>(out[i + 1]) : '\0';
    bool after = false, before = false;
    if (common::IsAsciiDigit(c) || c == ')' || c == ']') {
      after = has_next && common::IsAsciiLetter(next);
    } else if (c == '.') {
      after = has_next && next != ' ' && next != ')' && next != ';' && next != ':';
    } else if (c == ';' || c == ':') {
      after = has_next && next != ' ';
    } else if (c == '(') {
      before = i >= 1 && out[i - 1] != ' ';
    }
    // Position(i + 1) inserts behind the octet at i, Position(i) in front of it; removal length 0
    // overwrites nothing.
    if (after) out = record.SafeStuff(out, Position(i + 1), 0, " ");
    if (before) out = record.SafeStuff(out, Position(i), 0, " ");
  }
  return out;
}

}  // namespace quillmend::marc
