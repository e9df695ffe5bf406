// Texts that need no special characters: the subject-proposal text, in
// which every special letter, sign and mark is spelled out in "{(}...{)}",
// and the plain text of mail and messages. Both read single-byte MARC-8;
// UTF-8 text is first brought into the "V" layout.
#include "marc/utf8_marc_record.h"

#include <algorithm>

#include "charset/utf8_char_class.h"
#include "common/ascii.h"
#include "marc/display/display_internal.h"
#include "marc/record/record_internal.h"
#include "marc/charset/charset_variant_internal.h"

namespace quillmend::marc {

namespace {

using display::kDelimiter;

// The escape letter of a MARC-8 set the texts keep: basic Latin, Greek
// symbols, subscripts, superscripts; 0 for a set whose characters are
// dropped.
char EscapeLetterOfSet(char set) {
  switch (set) {
    case '1': case 's': return 's';
    case '2': case 'g': return 'g';
    case '3': case 'b': return 'b';
    case '4': case 'p': return 'p';
    default: return 0;
  }
}

// UTF-8 text as single-byte MARC-8 of the "V" layout, read from its last
// character to its first: characters of other scripts, and those MARC-8
// has no form for, are dropped; an escape is written where the set of the
// characters kept changes; marks are put before their letters in MARC-8
// order (marks with no letter before them are dropped).
std::string SingleByteMarc8(std::string_view in) {
  std::string reversed;
  internal::PendingMarkBuffer pending;
  char right_set = 0;  // escape letter of the kept character to the right
  std::string table;
  std::string marc8;
  for (std::size_t end = in.size(); end > 0;) {
    const std::size_t start =
        static_cast<std::size_t>(charset::Utf8CharClass::Utf8CharFindFirstOctet(in, static_cast<std::int32_t>(end))) - 1;
    const std::string_view character = in.substr(start, end - start);
    end = start;
    bool changed = false;
    bool error = false;
    charset::Utf8CharClass::TranslateUtf82MarcOneCharacter("V", table, character, marc8, changed, error);
    const char set = table.empty() ? 0 : EscapeLetterOfSet(table[0]);
    if (error || marc8.empty() || set == 0) continue;
    if (right_set != 0 && set != right_set) {
      reversed += right_set;
      reversed += '\x1b';
    }
    right_set = set;
    if (marc8.size() == 1 && internal::CombiningMarkClass(marc8, internal::MarkList::kMarc8) >= 0) {
      internal::AddPendingCombiningMark(pending, marc8, internal::MarkList::kMarc8);
      continue;
    }
    reversed.append(marc8.rbegin(), marc8.rend());
    const std::string marks = internal::EmitPendingCombiningMarks(pending);
    reversed.append(marks.rbegin(), marks.rend());
  }
  return std::string(reversed.rbegin(), reversed.rend());
}

// Each octet replaced by its text (`saco` or plain). "After a digit" reads
// the octet before it in the text as it was.
std::string SpelledOut(std::string_view in, bool saco, bool v_reading) {
  std::string out;
  out.reserve(in.size() + in.size() / 2);
  for (std::size_t i = 0; i < in.size(); ++i) {
    const auto b = static_cast<unsigned char>(in[i]);
    if (b < 0x80) {
      if (saco && b == '(') {
        out += "{(}";
      } else if (saco && b == ')') {
        out += "{)}";
      } else {
        out += static_cast<char>(b);
      }
      continue;
    }
    const display::Marc8OctetForms& f = display::FormsOfOctet(b);
    const bool after_digit = i > 0 && common::IsAsciiDigit(static_cast<unsigned char>(in[i - 1]));
    using display::kHasPlainV, display::kHasSacoAfterDigit, display::kHasSacoV, display::kHasSacoVAfterDigit;
    if (!saco) {
      out += v_reading && (f.has & kHasPlainV) != 0 ? f.plain_v : f.plain;
    } else if (v_reading && (f.has & kHasSacoV) != 0) {
      out += after_digit && (f.has & kHasSacoVAfterDigit) != 0 ? f.saco_v_after_digit : f.saco_v;
    } else {
      out += after_digit && (f.has & kHasSacoAfterDigit) != 0 ? f.saco_after_digit : f.saco;
    }
  }
  return out;
}

// The proposal (`saco`) or plain text of `in` as `record` reads it.
std::string SacoOrPlainText(const Utf8MarcRecordClass& record, std::string_view in, bool saco) {
  if (in.empty()) return {};
  std::string text(in);
  if (saco) {
    text = internal::Trim(record.AddSpacesAroundDelimiters(text));
    std::replace(text.begin(), text.end(), kDelimiter, '$');
  }
  if (record.Utf8Mode()) text = SingleByteMarc8(text);
  text = SpelledOut(text, saco, record.Utf8Mode() || record.CharacterSetOut() == "V");
  text = record.RemoveRepeatedCharacters(internal::Trim(text), " ");
  if (text.starts_with("$a")) text = internal::Trim(std::string_view(text).substr(2));
  return text;
}

}  // namespace

std::string Utf8MarcRecordClass::Marc2SacoProposal(std::string_view sIn) const { return SacoOrPlainText(*this, sIn, true); }

std::string Utf8MarcRecordClass::Marc2PlainText(std::string_view sIn) const { return SacoOrPlainText(*this, sIn, false); }

}  // namespace quillmend::marc
