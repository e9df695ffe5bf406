// The RDA wording of one 300 subfield or a whole 300 field: whole-text
// forms, phrases, the word table with the count of each comma-separated
// part, and the re-coding of a whole field's $a into $b, $c and $e by the
// findings it noted.
#include "validation/conversion/rda_wording.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "common/ascii.h"
#include "common/misc_non_utf8.h"
#include "marc/text_services.h"
#include "marc/utf8_marc_record.h"
#include "validation/generated/rda_wording_data.h"

namespace quillmend::validation {
namespace {

using common::IsAsciiDigit;
using common::IsAsciiLetter;
using common::IsAsciiLower;
using common::Trim;

// Each piece of a whole field is this character, a one-character code and the text, so the parsing
// below steps two characters past it.
constexpr char kDelimiter = '\x1f';

// Decides which byte forms the special characters take. The same record must be used throughout a
// call, or the marks searched for will not match its text.
bool Utf8(const marc::Utf8MarcRecordClass& record) { return record.CharacterSetOut() == "U"; }

bool EndsWith(std::string_view s, std::string_view tail) {
  return s.size() >= tail.size() && s.substr(s.size() - tail.size()) == tail;
}
bool StartsWith(std::string_view s, std::string_view head) { return s.substr(0, head.size()) == head; }
bool Has(std::string_view s, std::string_view what) { return s.find(what) != std::string_view::npos; }
bool HasIgnoringCase(std::string_view s, std::string_view what) {
  return common::AsciiUpper(s).find(common::AsciiUpper(what)) != std::string::npos;
}
bool OneOf(char c, std::string_view set) { return set.find(c) != std::string_view::npos; }

// Binary search, so kRdaWords must stay sorted by key in plain byte order; an entry out of order
// can be missed. Keys must also be in upper case, because ConvertWords looks words up in that
// form.
const rda::RdaWordEntry* FindWord(std::string_view key) {
  const auto* begin = std::begin(rda::kRdaWords);
  const auto* end = std::end(rda::kRdaWords);
  const auto* it =
      std::lower_bound(begin, end, key, [](const rda::RdaWordEntry& e, std::string_view k) { return e.key < k; });
  return it != end && it->key == key ? it : nullptr;
}

// The part's output with the word placed after it, as the default path
// places a word it keeps.
std::string PlaceDefault(const std::string& part_output, std::string_view prefix, std::string_view core,
                         std::string_view suffix) {
  std::string out;
  // A range or list after a lone "page" needs the plural, and the whole output is rebuilt: "page"
  // followed by "3-5" gives "pages 3-5".
  if (part_output == "page" && (Has(core, "-") || Has(core, ","))) {
    out = "pages " + std::string(prefix) + std::string(core) + std::string(suffix);
  } else if (prefix.empty()) {
    // For the first word of a part the output is still empty; the blank this puts in front is
    // removed by the final Trim.
    out = part_output + " " + std::string(core) + std::string(suffix);
  } else if (prefix[0] == ')' || prefix[0] == ']') {
    // A closing bracket belongs to the text before it, so no blank goes in front: "a", ")" and "b"
    // give "a) b". When the prefix ends by opening a bracket, the word joins it too: "a", "](" and
    // "b" give "a](b".
    const bool opening = prefix.back() == '[' || prefix.back() == '(';
    out = part_output + std::string(prefix) + (opening ? "" : " ") + std::string(core) + std::string(suffix);
  } else if (prefix.back() == '[' || prefix.back() == '(') {
    out = part_output + " " + std::string(prefix) + std::string(core) + std::string(suffix);
  } else {
    // Other prefixes stand apart on both sides, so a lone ":" (prefix ":" and an empty core) keeps
    // its place between words as " : ".
    out = part_output + " " + std::string(prefix) + " " + std::string(core) + std::string(suffix);
  }
  return std::string(Trim(out));
}

// The entry's texts are in the order no count, singular, plural. Any count above 1 selects the
// third, so the exact number does not matter.
std::string_view CountForm(const rda::RdaWordStep& step, std::int32_t count) {
  return step.text[count == 0 ? 0 : count == 1 ? 1 : 2];
}

}  // namespace

// Carries the unchanging arguments of one subfield's conversion to the private methods. It holds
// views and references only, so it must not outlive the call that built it.
struct RdaAbbreviations1::Call {
  std::string_view code;
  const marc::Utf8MarcRecordClass& record;
  RdaFindings findings;
  std::string_view record_identifier;
  std::ostream* log;
};

// The UTF-8 form is three bytes and the other one byte, so callers must use the string's size and
// not assume one character.
std::string RdaAbbreviations1::ScriptL(const marc::Utf8MarcRecordClass& record) {
  return Utf8(record) ? "\xE2\x84\x93" : "\xC1";
}
std::string RdaAbbreviations1::Superscript1(const marc::Utf8MarcRecordClass& record) {
  return Utf8(record) ? "\xC2\xB9" : "\x1Bp1\x1Bs";
}
std::string RdaAbbreviations1::Acute(const marc::Utf8MarcRecordClass& record) {
  return Utf8(record) ? "\xCC\x81" : "\xE2";
}

// The two destinations differ: the log line carries only the text, while the change list joins
// message and text. With kLogFile and a null stream nothing is recorded.
void RdaAbbreviations1::Note(const Call& call, std::string_view message, std::string_view logged) {
  if (call.findings == RdaFindings::kLogFile && call.log != nullptr) {
    *call.log << "OTHERSFD\t" << logged << "\r\n";
  } else if (call.findings == RdaFindings::kChangeList) {
    // ConvertAbbreviations300ToRda searches this message for phrases such as "follows colon" to
    // decide on re-coding, so the wording passed in is part of the logic.
    changes_.push_back({"300", std::string(call.code), std::string(message) + std::string(logged)});
  }
}

// On the change list these entries take a whole $a field past the early return after the first
// pass, but they match neither re-coding branch and so change no text.
void RdaAbbreviations1::NoteUnrecognized(const Call& call, std::string_view word, std::string_view logged) {
  if (call.findings == RdaFindings::kLogFile && call.log != nullptr) {
    *call.log << call.record_identifier << "\tUNREC\t" << word << "\t" << common::String2Hex(word) << "\t"
              << logged << "\r\n";
  } else if (call.findings == RdaFindings::kChangeList) {
    changes_.push_back({"300", std::string(call.code), "unrecognized abbreviation: " + std::string(word)});
  }
}

// Tries the strongest evidence first: a number in the word, then a Roman numeral, then a digit
// ending the finished parts, then a Roman numeral after a hyphen or in those parts. If none
// applies, the count set by an earlier word stands.
void RdaAbbreviations1::CountFromNumeral(std::int32_t& count, std::string_view preceding_output,
                                         std::string_view word) {
  const double read = common::Val(word);
  std::int32_t value = 0;
  // The range is tested before rounding, so the narrowing cast cannot overflow.
  if (std::fabs(read) >= static_cast<double>(std::numeric_limits<std::int32_t>::max())) {
    value = 17;  // too large to hold: a plural all the same
  } else {
    value = static_cast<std::int32_t>(std::lround(read));
  }
  // Zero and negative readings are not counts and fall through to the tests below.
  if (value > 0) {
    count = value;
    if (value != 1) return;
    // A 1 may still belong to a plural total, so the finished parts are scanned backwards past
    // punctuation. With "12" before it, "12, 1 p." counts as 2. A lower-case Roman letter makes it
    // plural only when a blank, comma or opening bracket stands earlier in that text; any other
    // letter ends the scan with 1.
    for (std::size_t i = preceding_output.size(); i > 0; --i) {
      const auto c = static_cast<unsigned char>(preceding_output[i - 1]);
      if (!IsAsciiDigit(c) && !IsAsciiLetter(c)) continue;
      if (IsAsciiDigit(c)) {
        count = 2;
        return;
      }
      if (!OneOf(static_cast<char>(c), "ivxlc")) return;
      if (preceding_output.substr(0, i - 1).find_first_of(" ,[(") != std::string_view::npos) {
        count = 2;
        return;
      }
    }
    return;
  }
  if (common::IsRomanNumeralString(word)) {
    count = common::AsciiUpper(Trim(word)) == "I" ? 1 : 2;
    return;
  }
  const std::string_view before = Trim(preceding_output);
  if (!before.empty()) {
    const auto last = static_cast<unsigned char>(before.back());
    const bool comma_after_digit =
        last == ',' && before.size() >= 2 && IsAsciiDigit(static_cast<unsigned char>(before[before.size() - 2]));
    // Any final digit makes a plural, even a 1, because this word then adds to an earlier numbered
    // part.
    if (IsAsciiDigit(last) || comma_after_digit) {
      count = 2;
      return;
    }
  }
  // With a hyphen, the end of the range decides: in "A-xii" it is "xii", giving 2. Without one,
  // the whole finished text is examined, stripped of brackets and stops, so "[xii]" is read as
  // "xii".
  const std::size_t hyphen = word.find('-');
  std::string examined(hyphen != std::string_view::npos ? Trim(word.substr(hyphen + 1)) : before);
  std::erase_if(examined, [](char c) { return OneOf(c, "(){}[]<>.,"); });
  if (common::IsRomanNumeralString(examined)) count = examined == "i" ? 1 : 2;
}

// Each comma-separated part gets its own count, which its numbers set and its later words use: in
// "300 p." the word "300" sets 300, and "p." then takes its plural form. Finished parts are passed
// on to CountFromNumeral as context.
std::string RdaAbbreviations1::ConvertWords(const Call& call, std::string_view text, std::string_view logged) {
  std::string output;
  std::string rest(text);
  bool more = true;
  while (more) {
    std::string part;
    // The comma is looked for before the split, so the last part, which has none after it, is
    // still converted. The word loop below does the same with blanks.
    more = rest.find(',') != std::string::npos;
    common::SplitAtSeparator(rest, part, ",");
    // Outer blanks are noted before trimming and put back later. Together with the ", " joint this
    // can double a blank, which the caller folds.
    const bool begins_blank = !part.empty() && part.front() == ' ';
    const bool ends_blank = !part.empty() && part.back() == ' ';
    std::string words(Trim(part));
    std::string part_output;
    std::int32_t count = 0;
    bool more_words = true;
    while (more_words) {
      std::string word;
      more_words = words.find(' ') != std::string::npos;
      common::SplitAtSeparator(words, word, " ");
      // The word is divided so that the table sees it bare: "[ill.])" becomes prefix "[", core
      // "ill." and suffix "])".
      std::size_t lead = 0;
      while (lead < word.size() && OneOf(word[lead], "<>'([{)]}.: ")) ++lead;
      const std::string prefix = word.substr(0, lead);
      std::string core = word.substr(lead);
      std::string suffix;
      for (;;) {
        if (!core.empty() && OneOf(core.back(), "([{)}]:;<>")) {
          suffix.insert(0, 1, core.back());
          core.pop_back();
        } else if (EndsWith(core, ").")) {
          // A stop after a closing parenthesis ends the phrase and goes to the suffix, while a
          // stop directly after letters stays in the core as part of the abbreviation: "ill.)."
          // leaves "ill.".
          suffix.insert(0, ").");
          core.resize(core.size() - 2);
        } else {
          break;
        }
      }
      const rda::RdaWordEntry* entry = FindWord(call.record.SafeUCase(core));
      const rda::RdaWordStep* step = nullptr;
      if (entry != nullptr) {
        bool holds = true;
        // A condition that fails does not drop the entry but selects its other step. kAfterSome
        // reads the output built so far in this part, and kWrittenAs compares the original case,
        // which the lookup ignored.
        switch (entry->condition) {
          case rda::RdaWordCondition::kAlways: break;
          case rda::RdaWordCondition::kInSubfield: holds = call.code == entry->argument; break;
          case rda::RdaWordCondition::kAfterSome: holds = EndsWith(part_output, " (some"); break;
          case rda::RdaWordCondition::kWrittenAs: holds = core == entry->argument; break;
        }
        step = holds ? &entry->then : &entry->otherwise;
      }
      const rda::RdaWordKind kind = step == nullptr ? rda::RdaWordKind::kDefault : step->kind;
      std::string replacement;
      bool replaced = true;
      switch (kind) {
        case rda::RdaWordKind::kKeep: replacement = core; break;
        // Removes the last character only, as in "vols." to "vols"; an empty core stays empty.
        case rda::RdaWordKind::kDrop: replacement = core.substr(0, core.empty() ? 0 : core.size() - 1); break;
        case rda::RdaWordKind::kReplace: replacement = step->text[0]; break;
        case rda::RdaWordKind::kCount: replacement = CountForm(*step, count); break;
        case rda::RdaWordKind::kUnrecognized:
        case rda::RdaWordKind::kDefault: replaced = false; break;
      }
      if (replaced) {
        // Replaced words skip the numeral step, so they leave the count as it was for the words
        // after them.
        part_output = std::string(Trim(part_output + " " + prefix + replacement + suffix));
        continue;
      }
      if (kind == rda::RdaWordKind::kUnrecognized) {
        // Only a word with a stop is reported, as only that marks an abbreviation; the word itself
        // is kept as written.
        if (Has(core, ".")) NoteUnrecognized(call, core, logged);
      } else {
        // The context passed is the finished parts, not the current part, whose earlier numbers
        // are already in the count.
        CountFromNumeral(count, output, core);
        if (count == 0) {
          const std::string before = EndsWith(core, "p.") ? core.substr(0, core.size() - 2) : std::string();
          // A numeral run together with its "p." is parted, "xiip." becoming "xii p.". The numeral
          // must be in lower case; "XIIp." is reported instead.
          if (!before.empty() && call.record.SafeLCase(before) == before && common::IsRomanNumeralString(before)) {
            core = before + " p.";
          } else if (Has(core, ".")) {
            NoteUnrecognized(call, core, logged);
          }
        }
      }
      part_output = PlaceDefault(part_output, prefix, core, suffix);
    }
    if (!output.empty()) output += ", ";
    if (begins_blank) output += ' ';
    output += part_output;
    if (ends_blank) output += ' ';
  }
  return output;
}

// The steps depend on their order: whole-text forms and phrases need the original wording, the
// word table needs trailing punctuation out of the way, and the music and bracket steps need the
// words spelled out. Each early return gives the trimmed input.
std::string RdaAbbreviations1::ConvertSubfield300ToRda(std::string_view subfield_code, std::string_view text,
                                                       const marc::Utf8MarcRecordClass& record,
                                                       RdaFindings findings, std::string_view script_l,
                                                       std::string_view record_identifier, bool pagination,
                                                       bool merge, std::ostream* log) {
  const std::string trimmed(Trim(text));
  // Remembered now because the stop is often part of an abbreviation that gets spelled out: "300
  // p." becomes "300 pages" and, at the end, "300 pages.".
  const bool full_stop = EndsWith(trimmed, ".");
  if (subfield_code.empty() || IsAsciiDigit(static_cast<unsigned char>(subfield_code[0]))) return trimmed;
  const Call call{subfield_code, record, findings, record_identifier, log};

  std::string t = trimmed;
  while (!t.empty() && OneOf(t[0], ".,:; ")) t = std::string(Trim(std::string_view(t).substr(1)));
  if (t.empty()) return trimmed;

  // An empty mark would match at every position and the unsigned loop would never end.
  if (!script_l.empty()) {
    for (std::size_t i = t.size(); i >= script_l.size(); --i) {
      const std::size_t at = i - script_l.size();
      if (std::string_view(t).substr(at, script_l.size()) != script_l) continue;
      const bool stop_follows = i < t.size() && t[i] == '.';
      t.replace(at, script_l.size(), stop_follows ? "l" : "l.");
      // With the loop's decrement, the next window ends just before the replacement, so new text
      // is not examined again and the shorter string is not overrun.
      i = at + 1;
    }
  }
  // Here a letter l was typed for the digit 1. The blank added parts any text that follows
  // directly: "lv.(loose)" becomes "1 v. (loose)".
  if (StartsWith(t, "lv.")) t.replace(0, 3, "1 v. ");

  // Computed once from the text before any replacement, so the first matching form wins and its
  // result is not matched again. The forms in the table must be in upper case.
  const std::string upper = common::AsciiUpper(t);
  for (const rda::RdaWholeForm& form : rda::kRdaWholeForms) {
    if (std::find(std::begin(form.forms), std::end(form.forms), upper) == std::end(form.forms) || upper.empty()) {
      continue;
    }
    t = form.result;
    break;
  }

  // Phrases run in table order, each on the result of those before, so moving an entry can change
  // what later ones find. An empty subfield list means the phrase applies to every code.
  for (const rda::RdaPhrase& phrase : rda::kRdaPhrases) {
    if (!phrase.subfields.empty() && !Has(phrase.subfields, subfield_code)) continue;
    // The search text is put together here because the bytes of the special marks depend on the
    // record's character set.
    std::string find(phrase.before);
    if (phrase.mark == rda::RdaPhraseMark::kSuperscript1) find += Superscript1(record);
    if (phrase.mark == rda::RdaPhraseMark::kAcute) find += Acute(record);
    find += phrase.after;
    marc::ReplaceAllText(t, find, phrase.replacement, record);
  }
  t = marc::SpaceAfterPunctuation(t, record);
  // Findings quote the text at this stage, after the phrases but before the word table.
  const std::string logged = t;
  if (t.size() < 2) return trimmed;

  if (subfield_code != "e") {
    // Only the first occurrence is examined, and blanks after it do not count, so a mark that
    // merely closes the subfield, as in "300 p. :", is not a finding.
    const auto follows = [&](std::string_view mark) {
      const std::size_t at = t.find(mark);
      return at != std::string::npos && !Trim(std::string_view(t).substr(at + mark.size())).empty();
    };
    if (follows(" ;")) Note(call, "text follows semicolon: ", logged);
    if (follows(" :")) Note(call, "text follows colon: ", logged);
    // Leader position 6 is the type of record, and c and d are notated music, where a plus in $a
    // is ordinary, as in "1 score + 4 parts".
    const std::string music = record.GetLeaderValue(6, 1);
    if (follows(" +") && !(subfield_code == "a" && (music == "c" || music == "d"))) {
      Note(call, "text follows plus: ", logged);
    }
  }

  // Punctuation at the end would hide the last word from the table. "300 p. :" is converted as
  // "300 p." and gets its " :" back afterwards.
  std::size_t end = t.size();
  while (end > 0 && OneOf(t[end - 1], ";:= ,")) --end;
  const std::string trailer = t.substr(end);
  t.resize(end);
  if (t.empty()) return trimmed;

  t = ConvertWords(call, t, logged) + trailer;
  t = record.ReplaceCharacters(t, "( ", "(", false);
  t = record.ReplaceCharacters(t, " ,", ",", false);
  t = record.RemoveRepeatedCharacters(t, " ");

  if (subfield_code == "a") {
    const std::string_view tail = trailer;
    if (t == "1 page of music" + trailer) {
      t = "1 score (1 page)" + std::string(tail);
    } else if (t == "1 leaf of music" + trailer) {
      t = "1 score (1 leaf)" + std::string(tail);
    } else {
      const bool pages = HasIgnoringCase(t, "pages of music");
      const std::string phrase = pages ? "pages of music" : "leaves of music";
      // Upper-casing ASCII letters keeps the byte length, so the position found is also valid in
      // the original text.
      const std::size_t at = common::AsciiUpper(t).find(common::AsciiUpper(phrase));
      if (at != std::string::npos) {
        const std::string number = record.NormString(std::string_view(t).substr(0, at));
        // Only a plain number is reworded: "12 pages of music" becomes "1 score (12 pages)", while
        // "xii, 12 pages of music" stays, since one score statement could not hold both counts
        // unchanged.
        if (!number.empty() && std::all_of(number.begin(), number.end(), [](char c) {
              return IsAsciiDigit(static_cast<unsigned char>(c));
            })) {
          t = "1 score (" + number + " " + (pages ? "pages" : "leaves") + ")" + t.substr(at + phrase.size());
        }
      }
    }
    t = ConvertBracketedPagination(subfield_code, t, record, pagination, merge);
  }
  if (full_stop && !EndsWith(t, ".")) t += '.';
  return t;
}

// Converts piece by piece, each with its own code. A field that begins with $a may run twice: the
// first pass finds subfields typed inside $a, and the second converts the re-coded field. This
// needs kChangeList, since the other settings leave no entries to act on.
std::string RdaAbbreviations1::ConvertAbbreviations300ToRda(std::string_view language, std::string_view subfield_code,
                                                            std::string_view text,
                                                            const marc::Utf8MarcRecordClass& record,
                                                            RdaFindings findings, std::string& script_l,
                                                            std::string_view record_identifier, bool pagination,
                                                            bool merge, std::ostream* log) {
  if (!language.empty() && language != "eng") return std::string(text);
  // The caller may pass the value back on later calls, but only for records in the same character
  // set.
  if (script_l.empty()) script_l = ScriptL(record);
  const std::string delimiter(1, kDelimiter);
  std::string output;
  std::string code;
  std::string work(text);
  if (!work.empty() && work[0] == kDelimiter) {
    code = work.substr(1, 1);
    work = work.size() > 2 ? work.substr(2) : std::string();
  }
  const bool whole_a = code == "a" && subfield_code.empty();
  if (subfield_code == "a" && work == "p. cm." && const_cast<marc::Utf8MarcRecordClass&>(record).RdaRecord()) {
    return "pages cm.";
  }
  // Earlier calls' entries stay in the list; those from this index on belong to this call, and
  // re-coding cuts back to it.
  const std::size_t entry_count = changes_.size();
  const auto convert = [&](std::string_view c, std::string_view piece) {
    return ConvertSubfield300ToRda(c, piece, record, findings, script_l, record_identifier, pagination, merge, log);
  };
  const auto is_digit = [](std::string_view c) { return !c.empty() && IsAsciiDigit(static_cast<unsigned char>(c[0])); };

  for (int pass = 1; pass <= 2; ++pass) {
    for (std::size_t i = work.find(kDelimiter); i != std::string::npos; i = work.find(kDelimiter)) {
      // The text before a delimiter belongs to the code read earlier. An empty subfield fails this
      // test and disappears, code included.
      if (i > 0) {
        const std::string piece = work.substr(0, i);
        if (is_digit(code)) {
          output += delimiter + code + piece;
        } else if (code.empty()) {
          output += piece;
        } else {
          output += delimiter + code + convert(code, piece);
          const std::string leader18 = record.GetLeaderValue(18, 1);
          // Leader position 18 is the cataloguing form. For these four values no stop is added;
          // otherwise a $a or $b followed by another subfield gets one unless it already ends in
          // punctuation.
          const bool no_stop = leader18.size() == 1 && OneOf(leader18[0], "aipr");
          if ((code == "a" || code == "b") && !no_stop && !output.empty() && !OneOf(output.back(), ".,;:")) {
            output += '.';
          }
        }
      }
      code = work.substr(i + 1, 1);
      // The minimum keeps substr in range when the delimiter is the last character and no code
      // follows.
      work = work.substr(std::min(work.size(), i + 2));
    }
    if (is_digit(code)) {
      output += delimiter + code + work;
    } else if (!code.empty()) {
      output += delimiter + code + convert(code, work);
    } else if (subfield_code.empty()) {
      output += convert("a", work);
    } else if (is_digit(subfield_code)) {
      return work;
    } else {
      output += convert(subfield_code, work);
    }
    if (changes_.size() == entry_count || !whole_a || pass == 2) return output;

    // Re-coding: the findings of the first pass tell where a $b, $c or $e
    // begins inside the $a.
    const std::size_t e_at = output.find(delimiter + "e");
    // A colon or semicolon from the $e onwards describes accompanying material and must not start
    // a $b or $c.
    const std::size_t limit = e_at == std::string::npos ? output.size() : e_at + 1;
    // A copy, because the loop body shortens changes_ while these entries are still being visited.
    const std::vector<RdaChangeEntry> visit(changes_.begin() + static_cast<std::ptrdiff_t>(entry_count),
                                            changes_.end());
    bool again = false;
    for (const RdaChangeEntry& change : visit) {
      if ((Has(change.Message, "follows colon") || Has(change.Message, "follows semicolon")) &&
          !Has(std::string_view(output).substr(std::min<std::size_t>(2, output.size())), delimiter + "a")) {
        std::string candidate = output;
        // Starts a subfield at the first mark, provided the code is not yet used and the order $a,
        // $b, $c holds: other_before says on which side an existing other subfield must lie.
        const auto recode = [&](char new_code, std::string_view mark, char other, bool other_before) {
          if (Has(candidate, delimiter + new_code)) return;
          const std::size_t at = candidate.find(mark);
          if (at == std::string::npos) return;
          const std::size_t p = at + 1;  // 1-based position of the blank
          if (p >= limit) return;
          const std::size_t other_at = candidate.find(delimiter + other);
          if (other_at != std::string::npos && (other_before ? other_at + 1 > p : other_at + 1 < p)) return;
          const std::string rest(Trim(std::string_view(candidate).substr(p + 1)));
          if (record.NormString(rest).size() <= 2) return;
          const std::string typed = std::string("#") + new_code + " ";
          const std::string dollar = std::string("$") + new_code + " ";
          const std::string bare = std::string(1, new_code) + " ";
          // A code typed as text is turned into a real one: " : $b maps" becomes " :", delimiter,
          // "b" and "maps".
          if (StartsWith(rest, typed) || StartsWith(rest, dollar)) {
            candidate = candidate.substr(0, p + 1) + delimiter + new_code + std::string(Trim(rest.substr(2)));
          } else if (StartsWith(rest, bare)) {
            // Replaces exactly the blank, the letter and the next blank, which relies on repeated
            // blanks having been folded.
            candidate.replace(p + 1, 3, delimiter + new_code);
          } else if (!rest.empty() && OneOf(rest[0], "#$+&:;,")) {
            return;
          } else if (new_code == 'b') {
            if (Has(std::string_view(candidate).substr(0, p - 1), "facsimile")) return;
            const std::size_t c_at = candidate.find(delimiter + "c");
            // The subtraction cannot go below zero: a $c before the mark has already ended the
            // lambda.
            const std::string_view span =
                std::string_view(candidate).substr(p - 1, c_at == std::string::npos ? std::string::npos : c_at - (p - 1));
            // "page" after the colon suggests more pagination, not illustrations, unless it reads
            // like "12 pages of plates". The position is p + 2 because NotInsideParentheses counts
            // from 1.
            if ((!Has(span, "page") || Has(span, "pages of") || Has(span, "page of")) &&
                NotInsideParentheses(candidate, static_cast<std::int32_t>(p + 2))) {
              candidate.replace(p + 1, 1, delimiter + "b");
            }
          } else if (NotInsideParentheses(candidate, static_cast<std::int32_t>(p + 2))) {
            candidate.replace(p + 1, 1, delimiter + new_code);
          }
        };
        // The colon goes first so that the semicolon step sees the new $b: "300 pages : maps ; 24
        // cm" gains $b and then $c in one visit.
        recode('b', " : ", 'c', false);
        recode('c', " ; ", 'b', true);
        if (candidate != output) {
          // The second pass notes its findings afresh, so the first pass's entries are dropped to
          // avoid duplicates.
          changes_.resize(entry_count);
          output.clear();
          code = candidate.substr(1, 1);
          work = candidate.size() > 2 ? candidate.substr(2) : std::string();
          again = true;
          break;
        }
      } else if (Has(change.Message, "follows plus") && change.SubfieldCode == "c") {
        const std::size_t c_at = output.find(delimiter + "c");
        // The $c must be the last subfield. This also stops a second plus finding once a $e has
        // been added.
        if (c_at == std::string::npos || output.find(kDelimiter, c_at + 1) != std::string::npos) continue;
        const std::size_t plus = output.find('+', c_at);
        if (plus == std::string::npos) continue;
        std::string_view accompanying = std::string_view(output).substr(plus + 1);
        if (StartsWith(std::string_view(output).substr(plus), "+e ")) accompanying = std::string_view(output).substr(plus + 3);
        if (StartsWith(std::string_view(output).substr(plus), "+ e ")) accompanying = std::string_view(output).substr(plus + 4);
        const std::string before = record.NormString(std::string_view(output).substr(0, plus));
        const std::size_t blank = before.rfind(' ');
        const std::string last = blank == std::string::npos ? before : before.substr(blank + 1);
        // Only a plus directly after a size starts a $e: "24 cm + 1 map" becomes "24 cm +",
        // delimiter, "e" and "1 map". The new $e gets no second pass.
        if (last == "CM" || last == "IN") {
          output = output.substr(0, plus + 1) + delimiter + "e" + std::string(Trim(accompanying));
          changes_.resize(entry_count);
        }
      }
    }
    if (!again) return output;
  }
  return output;
}

}  // namespace quillmend::validation
