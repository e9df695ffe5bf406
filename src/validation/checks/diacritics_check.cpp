// The combining-mark test: every diacritic of the table found in the record
// is checked against its base character, the other half of a double
// diacritic, the base pair it needs and the stack it belongs to. MARC-8
// puts a diacritic before its base, UTF-8 after it. The test only reports.
#include "validation/orvik_class_utf8.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

#include "charset/utf8_char_class.h"
#include "common/ascii.h"
#include "marc/utf8_marc_record.h"

namespace quillmend::validation {
namespace {

// In the search for a base, this octet is the border that a diacritic cannot reach across.
constexpr char kDelimiter = '\x1f';
// Stands in for the marked octets while an excerpt is converted, and becomes "#" at the end.
constexpr std::string_view kMarker = "<|?|?|>";
constexpr std::size_t kNone = std::string_view::npos;

// Octets of the UTF-8 character at `i`, never past the end.
std::size_t CharacterLength(std::string_view text, std::size_t i) {
  static const charset::Utf8CharClass kChar;
  const auto n = static_cast<std::size_t>(kChar.Utf8CharOctets(text.substr(i)));
  // The result is at least 1, so loops that step by it move on even over a malformed octet, and it
  // is cut at the end of the text. Callers must pass an index inside the text.
  return std::min(std::max<std::size_t>(n, 1), text.size() - i);
}

// Start of the UTF-8 character that ends before `i` (`i` above 0).
std::size_t PreviousCharacter(std::string_view text, std::size_t i) {
  // Octets of the form 10xxxxxx continue a character, so the loop backs over them to the lead
  // octet. For the two octets C3 A9 and i = 2, it starts at 1 and ends at 0.
  std::size_t j = i - 1;
  while (j > 0 && (static_cast<unsigned char>(text[j]) & 0xC0) == 0x80) --j;
  return j;
}

std::uint32_t CodePoint(std::string_view c) {
  return static_cast<std::uint32_t>(charset::Utf8CharClass::Utf8Asc(charset::Utf8CharClass::Utf82Ucs(c)));
}

// Marks after Greek and Cyrillic letters belong to those scripts' own
// rules, not to the table.
bool GreekOrCyrillic(std::string_view c) {
  // The ranges are Greek and Coptic, Greek Extended, and Cyrillic with its supplement.
  const std::uint32_t u = CodePoint(c);
  return (u >= 0x0370 && u <= 0x03FF) || (u >= 0x1F00 && u <= 0x1FFF) || (u >= 0x0400 && u <= 0x052F);
}

// The character is loaded into the caller's object, replacing what it held. Only nonspacing marks,
// category Mn, count.
bool CombiningMark(charset::Utf8CharClass& ch, std::string_view c) {
  ch.Utf8Char(c);
  return ch.Utf8CharCategory() == "Mn";
}

}  // namespace

// The outer loop runs over the table, not the text, so reports come grouped by diacritic.
// ExamineDiacritic gets the table index instead of the entry because the halves of a double
// diacritic are neighbours in the table.
void OrvikClassUtf8::MyValidateMarcRecordDiacritics() {
  if (diacritic_characters_.empty()) return;
  marc::Utf8MarcRecordClass& record = RecordUnderValidation();
  const bool utf8 = character_set_out_ == "U";
  for (std::size_t x = 0; x < diacritics_.size(); ++x) {
    const std::string& mark = diacritics_[x].Character;
    // A search of the whole record first spares the walk through its fields for a mark that does
    // not occur.
    if (marc_record_.find(mark) == kNone) continue;
    // The walk for the previous diacritic left the record at its last field, so each one starts
    // again from the top.
    record.FldMoveTop();
    while (record.FldMoveNext(true)) {
      const std::string text = record.FldText();
      if (text.find(mark) == kNone) continue;
      // Fields of a non-Latin script are not the table's business.
      if (record.SfdFindFirst("a")) {
        // The script is judged by the first octet of the normalized $a: a value above 127 means it
        // does not begin with an ASCII character.
        const std::string norm = record.SfdNorm();
        if (!norm.empty() && static_cast<unsigned char>(norm[0]) > 127) continue;
      }
      const std::string tag = record.FldTag();
      const std::string norm(common::Trim(record.SafeMid(record.FldNorm(), 1, 20)));
      // In UTF-8 the step is a whole character, so a mark cannot match in the middle of another
      // one. In MARC-8 each octet is tried.
      for (std::size_t p = 0; p < text.size(); p += utf8 ? CharacterLength(text, p) : 1) {
        if (text.compare(p, mark.size(), mark) == 0) ExamineDiacritic(x, tag, norm, text, p, utf8);
      }
    }
  }
}

// First the base is found, then judged by the kind of entry: plain, left half, right half or
// letter pair. A stack is judged last, so a diacritic that already failed on its base gets no
// second report.
void OrvikClassUtf8::ExamineDiacritic(std::size_t x, std::string_view tag, std::string_view norm,
                                      std::string_view text, std::size_t p, bool utf8) {
  const DiacriticEntry& entry = diacritics_[x];
  const std::string& single = diacritic_characters_;
  const std::size_t after = p + entry.Character.size();
  // The excerpt marks `length` octets from `at` (0-based).
  const auto report_at = [&](std::string_view fragment, std::size_t at, std::size_t length) {
    ReportBuiltInError(52, tag, 0, 0,
                       std::string(tag) + " (" + std::string(norm) + ")" + std::string(fragment) +
                           MVMRD_Excerpt(text, static_cast<std::int32_t>(at + 1), static_cast<std::int32_t>(length)));
  };
  const auto report = [&](std::string_view fragment, std::size_t length) { report_at(fragment, p, length); };
  // The closing quote is left to each message, so that " left half" or " right half" can stand
  // inside the quotes.
  const std::string quoted_name = "'" + entry.Name;

  // The base, and the stack of diacritics collected on the way to it. A
  // subfield's delimiter and code are no base: the diacritic then has none.
  std::string stack = entry.Character;
  bool stacked = false;
  std::size_t base_at = kNone;
  std::string base;
  if (!utf8) {
    // In MARC-8 the base lies ahead. Further diacritics are added to the stack in text order, and
    // a delimiter or the end of the text leaves the base unset.
    for (std::size_t i = after; i < text.size() && text[i] != kDelimiter; ++i) {
      if (single.find(text[i]) != kNone) {
        stack += text[i];
        stacked = true;
        continue;
      }
      base_at = i;
      base = text.substr(i, 1);
      break;
    }
  } else {
    // In UTF-8 the base lies behind, so the scan goes backwards and puts each mark at the front,
    // which keeps the stack in text order.
    for (std::size_t i = p; i > 0;) {
      const std::size_t start = PreviousCharacter(text, i);
      const std::string_view c = text.substr(start, i - start);
      // The character right after a delimiter is the subfield code, so it stops the scan just as
      // the delimiter does.
      if (c[0] == kDelimiter || (start > 0 && text[start - 1] == kDelimiter)) break;
      if (GreekOrCyrillic(c)) return;
      if (single.find(c) != kNone) {
        stack.insert(0, c);
        stacked = true;
        i = start;
        continue;
      }
      base_at = start;
      base = c;
      break;
    }
  }
  if (base_at == kNone) {
    report(" contains " + quoted_name + "' with no associated base character", entry.Character.size());
    return;
  }
  marc::Utf8MarcRecordClass& record = RecordUnderValidation();
  // The base is looked up in lower case, so one list entry serves both cases of a letter.
  const std::string b = record.SafeLCase(base);
  const std::string& list = entry.BaseList;
  const std::string display = MVMRD_CharacterDisplay(b);
  const auto unrecognized = [&](std::string_view half) {
    report(" contains " + quoted_name + std::string(half) + "' on unrecognized base character " + display,
           entry.Character.size());
  };
  charset::Utf8CharClass ch;

  if (!entry.PairList) {
    // A plain list is a run of single characters. A blank is refused by itself, whether or not the
    // list holds one.
    if (b == " " || list.find(b) == kNone) return unrecognized("");
  } else if (entry.LeftHalf) {
    // A pair list has blanks around each pair, as in " ia ts ". A blank before the letter finds it
    // only as the first of a pair: " t" is there, " s" is not.
    if (list.find(" " + b) == kNone) return unrecognized(" left half");
    const std::string right = x + 1 < diacritics_.size() ? diacritics_[x + 1].Character : std::string();
    bool follows = false;
    if (!utf8) {
      // The MARC-8 order is left half, first base, right half, second base. With the left half at
      // 0 and its base at 1, the right half must be at 2.
      follows = base_at + 1 < text.size() && text.compare(base_at + 1, right.size(), right) == 0;
    } else {
      // The UTF-8 order is first base, left half, second base, right half. Other marks on the
      // first base are skipped, then the second base, and one other mark may stand before the
      // right half.
      std::size_t i = after;
      while (i < text.size() && CombiningMark(ch, text.substr(i, CharacterLength(text, i)))) i += CharacterLength(text, i);
      if (i < text.size()) i += CharacterLength(text, i);  // the second base
      if (i < text.size()) {
        if (text.compare(i, right.size(), right) == 0) {
          follows = true;
        } else if (CombiningMark(ch, text.substr(i, CharacterLength(text, i)))) {
          i += CharacterLength(text, i);
          follows = i < text.size() && text.compare(i, right.size(), right) == 0;
        }
      }
    }
    // The empty test matters when the left half is the table's last entry, since an empty string
    // would compare equal anywhere.
    if (right.empty() || !follows) {
      return report(" has first half of " + quoted_name + "' not followed by second half", entry.Character.size());
    }
  } else if (entry.RightHalf) {
    // With the blank after it, the letter is found only as the second of a pair: in " ia ts ", "s
    // " is there and "t " is not.
    if (list.find(b + " ") == kNone) return unrecognized(" right half");
    const std::string left = x > 0 ? diacritics_[x - 1].Character : std::string();
    bool precedes = false;
    if (!utf8) {
      // In MARC-8 the left half and the first base come just before this mark, so the left half is
      // expected two octets back.
      precedes = p >= 2 && text.compare(p - 2, left.size(), left) == 0;
    } else {
      // In UTF-8 the scan goes back from the second base over the marks of the first one. Reaching
      // a character that is no mark means the left half is not there.
      for (std::size_t i = base_at; i > 0;) {
        const std::size_t start = PreviousCharacter(text, i);
        const std::string_view c = text.substr(start, i - start);
        if (c == left) {
          precedes = true;
          break;
        }
        if (!CombiningMark(ch, c)) break;
        i = start;
      }
    }
    if (left.empty() || !precedes) {
      return report(" has second half of " + quoted_name + "' not preceded by first half ", entry.Character.size());
    }
  } else {
    if (list.find(" " + b) == kNone) return unrecognized("");
    // The second letter of the pair: after the base in MARC-8, after the
    // diacritic in UTF-8.
    std::string second;
    if (!utf8 && base_at + 1 < text.size()) second = text.substr(base_at + 1, 1);
    if (utf8 && after < text.size()) second = text.substr(after, CharacterLength(text, after));
    // With blanks on both sides the whole pair must match: "t" and "s" are looked up as " ts ".
    if (second.empty() || list.find(" " + b + second + " ") == kNone) {
      return report(utf8 ? " contains " + quoted_name + "' accompanied by undefined base character pair '" + b + "'"
                         : " contains " + quoted_name + "' not accompanied by defined base character pair" + b,
                    entry.Character.size());
    }
  }

  // A stack is judged once: at its first diacritic in MARC-8, at its last
  // mark in UTF-8.
  if (!stacked) return;
  // The stack is collected forwards in MARC-8 and backwards in UTF-8, so only the diacritic at
  // this end has seen all of it. Judging the others too would report the same stack again, with
  // parts missing.
  const bool judge_here = utf8 ? after >= text.size() || single.find(text.substr(after, CharacterLength(text, after))) == kNone
                               : p == 0 || single.find(text[p - 1]) == kNone;
  if (!judge_here) return;
  // The excerpt marks the stack when the table knows it: from its first
  // diacritic, which in UTF-8 stands before this last one.
  std::size_t at = p;
  std::size_t length = entry.Character.size();
  // The colons make the whole combination match, so a stack of two is not taken for the start of a
  // listed stack of three.
  if (diacritic_combination_string_.find(":" + stack + ":") != kNone) {
    for (const DiacriticCombination& c : diacritic_combinations_) {
      if (c.Combination != stack) continue;
      length = stack.size();
      // With a base at 0 and two marks of two octets each, the last mark has p = 3 and after = 5,
      // so the excerpt starts at 5 - 4 = 1.
      if (utf8) at = after - stack.size();
      if (c.BaseList.find(b) != kNone) return;
      break;
    }
  }
  // Reached when the combination is not in the table, or is there but not for this base.
  report_at(" contains unknown diacritic combination (" + MVMRD_CombinationDisplay(stack) + ") on base character " +
                display,
            at, length);
}

// The position counts from 1. The marker goes in before the conversions, because they can shift
// positions, and is looked up again afterwards.
std::string OrvikClassUtf8::MVMRD_Excerpt(std::string_view text, std::int32_t position, std::int32_t length) {
  const marc::Utf8MarcRecordClass& record = RecordUnderValidation();
  std::string shown = record.SafeStuff(text, position, length, kMarker);
  shown = record.Marc2MsoftAscii(record.AddSpacesAroundDelimiters(shown), 1);
  const std::size_t q = shown.find(kMarker);
  for (std::size_t at = shown.find(kMarker); at != std::string::npos; at = shown.find(kMarker, at + 1)) {
    shown.replace(at, kMarker.size(), "#");
  }
  // The excerpt is 21 characters with up to 7 before the mark. A marker at 30 gives a start of 23;
  // one at 5 starts at 0, which also keeps the unsigned subtraction from wrapping.
  const std::size_t from = q == std::string::npos || q < 7 ? 0 : q - 7;
  return " (" + std::string(common::Trim(std::string_view(shown).substr(std::min(from, shown.size()), 21))) + ")";
}

std::string OrvikClassUtf8::MVMRD_CharacterDisplay(std::string_view s) const {
  charset::Utf8CharClass ch;
  std::string out;
  for (std::size_t i = 0; i < s.size();) {
    const std::size_t n = CharacterLength(s, i);
    const std::string_view c = s.substr(i, n);
    if (n == 1) {
      out += c;
    } else {
      ch.Utf8Char(c);
      out += "[+U" + ch.UcsHex() + "]";
    }
    i += n;
  }
  // Quotes are added only when no character had to be shown by its code, which has brackets of its
  // own.
  if (out.find("+U") == std::string::npos) out = "'" + out + "'";
  return out;
}

std::string OrvikClassUtf8::MVMRD_CombinationDisplay(std::string_view combination) const {
  const bool utf8 = character_set_out_ == "U";
  std::string out;
  for (std::size_t i = 0; i < combination.size();) {
    const std::size_t n = utf8 ? CharacterLength(combination, i) : 1;
    const std::string_view c = combination.substr(i, n);
    // A part of the stack without a table entry is shown as a character instead of by name.
    const auto named = std::find_if(diacritics_.begin(), diacritics_.end(),
                                    [&](const DiacriticEntry& e) { return e.Character == c; });
    if (!out.empty()) out += "+";
    out += named != diacritics_.end() ? named->Name : MVMRD_CharacterDisplay(c);
    i += n;
  }
  return out;
}

}  // namespace quillmend::validation
