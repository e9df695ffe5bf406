/*
 * Searches, splices, trims and pads MARC text by octets, and answers rule questions about tags,
 * subfield codes and notes. Nothing here keeps state between calls: text comes in as views and
 * edited text goes out as new strings, while the list functions return views of constant text.
 * Positions taken and returned are 1-based, with 0 for "not found" or "no difference". Case,
 * category and digit lookups pack a character into a key and ask the charset tables.
 * ReplaceCharacters is built on SafeStuff and RemoveRepeatedCharacters, and the nonfiling lists
 * also feed tables built at compile time.
 */
#include "marc/text/text_rules_internal.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

#include "charset/char_tables.h"
#include "common/ascii.h"

namespace quillmend::marc::text_rules {

using common::AsciiUpper;
using common::IsAsciiDigit;
using common::IsAsciiUpper;

// An empty character is filed under "Cc", so callers that test for marks or digits get a plain no.
std::string_view CharCategory(std::string_view ch) {
  if (ch.empty()) return "Cc";
  return charset::CategoryOfKey(CharKey(ch));
}

// A key of 0 means there is no upper case form, and the character comes back unchanged. CharLCase
// works the same way.
std::string CharUCase(std::string_view ch) {
  const std::uint64_t upper = ch.empty() ? 0 : charset::UpperCaseKey(CharKey(ch));
  return upper == 0 ? std::string(ch) : charset::KeyOctets(upper);
}

std::string CharLCase(std::string_view ch) {
  const std::uint64_t lower = ch.empty() ? 0 : charset::LowerCaseKey(CharKey(ch));
  return lower == 0 ? std::string(ch) : charset::KeyOctets(lower);
}

// Returns 0 for a character that is not a digit as well as for the digit zero. A caller that must
// tell them apart checks the category first, as CharIsNumeric does.
int CharDigitValue(std::string_view ch) {
  if (CharCategory(ch) != "Nd") return 0;
  return charset::DigitValueOfKey(CharKey(ch));
}

// Folds ASCII letters only; other octets must match exactly. An empty needle is never found, and a
// start of 0 means 1.
std::size_t FindNoCase(std::string_view hay, std::string_view needle, std::size_t start) {
  if (start < 1) start = 1;
  if (needle.empty() || needle.size() > hay.size()) return 0;
  const std::size_t last = hay.size() - needle.size();  // the last place a match can start
  if (start - 1 > last) return 0;
  // Begins at 1 because the first octet was matched by the search that gave the place. No place
  // lies beyond last, so at + j stays inside hay.
  const auto rest_matches = [&](std::size_t at) {
    std::size_t j = 1;
    while (j < needle.size() && AsciiUpper(hay[at + j]) == AsciiUpper(needle[j])) ++j;
    return j == needle.size();
  };
  // The places are those of the first octet, in either case for an ASCII
  // letter, each found in one move.
  const auto next_of = [&](char c, std::size_t from) {
    // Past last, the length given to memchr would be 0 or wrap round to a huge number.
    if (from > last) return std::string_view::npos;
    const void* at = std::memchr(hay.data() + from, static_cast<unsigned char>(c), last + 1 - from);
    return at == nullptr ? std::string_view::npos
                         : static_cast<std::size_t>(static_cast<const char*>(at) - hay.data());
  };
  const char first = needle[0];
  const bool letter = common::IsAsciiLetter(static_cast<unsigned char>(first));
  // The two cases of an ASCII letter differ only in the bit 0x20: A is 0x41 and a is 0x61.
  const char lower = letter ? static_cast<char>(first | 0x20) : first;
  const char upper = letter ? static_cast<char>(first & ~0x20) : first;
  std::size_t next_lower = next_of(lower, start - 1);
  std::size_t next_upper = letter ? next_of(upper, start - 1) : std::string_view::npos;
  // Takes the nearer of the two candidates each time, so the first match is the leftmost. For
  // "xAbab" and "ab" the lower case candidate is at 3 and the upper case one at 1; the latter
  // matches and 2 is returned. A search that has run out holds npos, the largest value, and so
  // never wins the min.
  while (next_lower != std::string_view::npos || next_upper != std::string_view::npos) {
    const std::size_t at = std::min(next_lower, next_upper);
    if (rest_matches(at)) return at + 1;
    // Only the candidate just tried moves on; the other is still ahead and needs no new search.
    if (at == next_lower) {
      next_lower = next_of(lower, at + 1);
    } else {
      next_upper = next_of(upper, at + 1);
    }
  }
  return 0;
}

// Removes length octets at the 1-based start and puts the replacement there: "abcdef", 3, 2, "X"
// gives "abXef". A length below 1 inserts without removing. A start outside the text adds the
// replacement at the nearer end, and an empty text gives the replacement alone.
std::string SafeStuff(std::string_view text, long start, int length, std::string_view replacement) {
  const long size = static_cast<long>(text.size());
  std::string out;
  if (size == 0) return std::string(replacement);
  if (length >= 1) {
    // A start before the text removes nothing, even with a length, unlike a start of 1.
    if (start <= 0) {
      out.append(replacement).append(text);
    } else if (start == 1) {
      out.append(replacement);
      if (length < size) out.append(text.substr(static_cast<std::size_t>(length)));
    } else if (start > size) {
      out.append(text).append(replacement);
    } else {
      out.append(text.substr(0, static_cast<std::size_t>(start - 1))).append(replacement);
      // The number of octets up to the end of the removed part, 4 in the example above. When it
      // reaches size there is no tail to add.
      const long rest = start - 1 + length;
      if (rest < size) out.append(text.substr(static_cast<std::size_t>(rest)));
    }
  } else if (start <= 1) {
    out.append(replacement).append(text);
  } else if (start > size) {
    out.append(text).append(replacement);
  } else {
    out.append(text.substr(0, static_cast<std::size_t>(start - 1)))
        .append(replacement)
        .append(text.substr(static_cast<std::size_t>(start - 1)));
  }
  return out;
}

// Finds the last occurrence by trying places from the end: "ab" in "abcab" is tried first at 4 and
// found there. The count is 1-based so that the unsigned p can reach 0 and end the loop.
long Rat(std::string_view source, std::string_view find, const std::function<void()>& yield) {
  if (find.empty() || source.empty() || find.size() > source.size()) return 0;
  for (std::size_t p = source.size() - find.size() + 1; p >= 1; --p) {
    if (yield) yield();
    if (source.compare(p - 1, find.size(), find) == 0) return static_cast<long>(p);
  }
  return 0;
}

// Gives the place of the first difference, comparing only as far as the shorter text: "abc" and
// "abcd" give 0. With an empty text the order matters: an empty s1 gives 0, while an empty s2
// against a longer s1 gives 1.
long CLCL(std::string_view s1, std::string_view s2, bool utf8) {
  const std::size_t n = std::min(s1.size(), s2.size());
  if (n == 0) return s1.empty() ? 0 : 1;
  if (!utf8) {
    for (std::size_t i = 0; i < n; ++i)
      if (s1[i] != s2[i]) return static_cast<long>(i + 1);
    return 0;
  }
  std::size_t pos = 0;
  while (pos < n) {
    const int w1 = Utf8Width(static_cast<unsigned char>(s1[pos]));
    const int w2 = Utf8Width(static_cast<unsigned char>(s2[pos]));
    // The place returned is where the differing character starts, not the octet that differs: é
    // and è share their first octet, yet the result is 1.
    if (w1 != w2 || s1.substr(pos, w1) != s2.substr(pos, w2)) return static_cast<long>(pos + 1);
    pos += static_cast<std::size_t>(w1);
  }
  return 0;
}

std::string ReplaceCharacters(std::string_view in, std::string_view find, std::string_view replacement,
                              bool squeeze_blanks) {
  // This early return skips the squeezing of blanks as well.
  if (find.empty() || find == replacement) return std::string(in);
  std::string text(in);
  // Without the text sought there is nothing to replace (most calls).
  if (in.find(find) != std::string_view::npos) {
    // Works from the end, so octets before p are still those of the input. A replacement can join
    // with what precedes it into a new match: with "ab" to "b", "aab" becomes "ab" at p = 2 and
    // then "b" at p = 1.
    for (std::size_t p = in.size(); p >= 1; --p) {
      if (p - 1 < text.size() && text.compare(p - 1, find.size(), find) == 0)
        text = SafeStuff(text, static_cast<long>(p), static_cast<int>(find.size()), replacement);
    }
  }
  // Squeezes runs of blanks over the whole text, including those that were there before and even
  // when nothing was replaced.
  if (squeeze_blanks && replacement == " ") text = RemoveRepeatedCharacters(text, " ");
  return text;
}

// Cuts each run of the unit down to one. With a blank as unit, "a   b" loses one blank at a time
// until no doubled blank is left, giving "a b".
std::string RemoveRepeatedCharacters(std::string_view text, std::string_view unit) {
  std::string out(text);
  if (unit.empty()) return out;
  const std::string twice = std::string(unit) + std::string(unit);
  std::size_t from = 0;
  for (;;) {
    const std::size_t at = out.find(twice, from);
    if (at == std::string::npos) return out;
    out.erase(at, unit.size());
    // No doubled unit started before `at`; the deletion can only create one
    // that overlaps the joint, so the search resumes just before it.
    from = at >= twice.size() ? at - twice.size() + 1 : 0;
  }
}

// Drops the ASCII blank only; tabs and other white space stay.
std::string RemoveSpaces(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text)
    if (c != ' ') out.push_back(c);
  return out;
}

std::string RemoveLeadingCharacter(std::string_view text, std::string_view unit) {
  // An empty unit would match for ever without moving pos.
  if (unit.empty()) return std::string(text);
  std::size_t pos = 0;
  while (text.substr(pos, unit.size()) == unit) pos += unit.size();
  return std::string(text.substr(pos));
}

// Takes off whole units only, which may be longer than one octet: "xabab" without "ab" leaves "x".
// An empty unit returns early because the loop below would never end.
std::string RemoveTrailingCharacter(std::string_view text, std::string_view unit) {
  if (unit.empty() || text.size() < unit.size()) return std::string(text);
  std::size_t end = text.size();
  while (end >= unit.size() && text.substr(end - unit.size(), unit.size()) == unit) end -= unit.size();
  return std::string(text.substr(0, end));
}

// Pads first and then keeps the last n octets: "7" to length 3 with "0" becomes "0007" and then
// "007". A longer input therefore loses its left end, "12345" giving "345". Only the first octet
// of pad is used, and an empty pad adds nothing but still lets the text be cut.
std::string LeftPad(std::string_view in, int length, std::string_view pad) {
  if (length < 0) length = 0;
  const auto n = static_cast<std::size_t>(length);
  if (in.size() == n) return std::string(in);
  std::string out;
  if (!pad.empty()) out.assign(n, pad.front());
  out.append(in);
  return out.size() > n ? out.substr(out.size() - n) : out;
}

// Same rule as LeftPad: a number too long for the width keeps its last digits, so 1234 at width 3
// gives "234". Width 0 or less gives an empty string.
std::string LeftPadNumber(long number, int length, std::string_view pad) {
  if (length < 0) length = 0;
  const auto n = static_cast<std::size_t>(length);
  std::string out;
  if (!pad.empty()) out.assign(n, pad.front());
  out.append(std::to_string(number));
  return out.size() > n ? out.substr(out.size() - n) : out;
}

std::string RemoveDelimiters(std::string_view text, std::string_view replacement,
                             std::string_view alternate, const std::function<void()>& yield) {
  std::string_view r = replacement;
  // A delimiter as its own replacement would leave delimiters in the result, so "$" stands in for
  // it.
  if (r.size() == 1 && r[0] == kDelimiter) r = "$";
  // Chooses between two results. A visible replacement takes the delimiter's place and the code
  // stays, so a delimiter, "a" and "X" become "$aX". An empty or blank one turns delimiter and
  // code together into one blank, giving " X".
  const bool keep_codes = !r.empty() && r != " ";
  const std::string_view delimiter(&kDelimiter, 1);
  const std::string_view target = alternate.empty() ? delimiter : alternate;
  std::string out;
  out.reserve(text.size());
  std::size_t pos = 0;
  for (;;) {
    const std::size_t at = text.find(target, pos);
    if (at == std::string_view::npos) break;
    if (yield) yield();
    out.append(text.substr(pos, at - pos));
    if (keep_codes) {
      out.append(r);
      pos = at + 1;  // one element is replaced; the code stays
    } else {
      out.push_back(' ');
      // A delimiter as the last octet has no code after it; without the limit, pos would pass the
      // end and the final substr would throw.
      pos = std::min(text.size(), at + 2);
    }
  }
  out.append(text.substr(pos));
  return out;
}

std::string AddSpacesAroundDelimiters(std::string_view text) {
  std::string out;
  if (text.size() < 2) return std::string(text);
  if (text.find(std::string_view("\x1f\x1f", 2)) != std::string_view::npos) {
    // Two delimiters side by side: each, from the last, gets a blank after
    // the two octets that follow it by then (the second's own blank among
    // them) and one before it unless it is first.
    out = text;
    // Going from the end keeps the places still to be visited unmoved by the blanks inserted.
    for (std::size_t p = out.size() - 1; p >= 1; --p) {  // 1-based; last element skipped
      if (out[p - 1] != kDelimiter) continue;
      out.insert(std::min(out.size(), p + 1), 1, ' ');
      if (p > 1) out.insert(p - 1, 1, ' ');
    }
    return out;
  }
  // Each delimiter but a last octet becomes a blank (unless it is first),
  // itself, its code and a blank.
  out.reserve(text.size() + text.size() / 4 + 2);
  // With $ for the delimiter, "$aX$bY" becomes "$a X $b Y". A delimiter as last octet has no code,
  // so it ends the loop and is copied with the remaining text.
  std::size_t from = 0;
  for (std::size_t at = text.find(kDelimiter); at != std::string_view::npos && at + 1 < text.size();
       at = text.find(kDelimiter, from)) {
    out.append(text.substr(from, at - from));
    if (at > 0) out += ' ';
    out.append(text.substr(at, 2));
    out += ' ';
    from = at + 2;
  }
  out.append(text.substr(from));
  return out;
}

// Undoes the spacing from the last delimiter to the first: "$a X $b Y" becomes "$a X$bY" and then
// "$aX$bY", with $ for the delimiter. The text after each code is trimmed at both ends, so blanks
// at the very end go too. Text without a delimiter comes back as it was.
std::string RemoveSpacesAroundDelimiters(std::string_view text) {
  std::string out(text);
  for (std::size_t p = out.size(); p >= 1; --p) {
    if (p > out.size() || out[p - 1] != kDelimiter) continue;
    // The part kept untrimmed is everything through the delimiter and its code; the limit covers a
    // delimiter with no code after it.
    const std::size_t keep = std::min(out.size(), p + 1);
    out = out.substr(0, keep) + std::string(common::Trim(std::string_view(out).substr(keep)));
    if (p > 1 && out[p - 2] == ' ') {
      const std::string head(common::Trim(std::string_view(out).substr(0, p - 1)));
      out = head + out.substr(p - 1);
      // The delimiter moved left to head.size() + 1; it changes nothing more.
      p = head.size() + 1;
    }
  }
  return out;
}

// One phrase anywhere in the note is enough, also inside a longer word: "respondents" matches
// "respondent".
bool NoteRefersToOtherWork(std::string_view note) {
  static constexpr std::array<std::string_view, 14> kPhrases = {
      "abstract of",      "based on",       "issued also",     "originally",   "praeses",
      "respondent",       "revision of",    "submitted to",    "thesis statement",
      "translation of",   "the author's",   "under the title", "under title",  "with title"};
  // The phrases are in lower case: the note is folded once, and each is
  // then an exact search. It runs once for each 502 a write meets, where a
  // faster search would save nothing that counts.
  const std::string folded = common::AsciiLower(note);
  return std::any_of(kPhrases.begin(), kPhrases.end(), [&](std::string_view phrase) {
    return folded.find(phrase) != std::string::npos;
  });
}

// Chooses by format first and tag second. A format it does not know, or a tag with no rule of its
// own, falls back to the full alphabet, apart from the subject tags handled at the end of the
// second branch. The views point to constant text and stay valid after the call.
std::string_view ListSubfieldsForNormalization(std::string_view format, std::string_view tag) {
  static constexpr std::string_view kAll = "abcdefghijklmnopqrstuvwxyz";
  // Lists must be three-octet tags with exactly one blank between, since the step is fixed at 4. A
  // tag of another length never matches.
  const auto tag_in = [&](std::string_view list) {
    if (tag.size() != 3) return false;
    for (std::size_t at = 0; at + 3 <= list.size(); at += 4)
      if (list.substr(at, 3) == tag) return true;
    return false;
  };
  if (format == "A") {
    if (tag_in("100 400 500 700")) return "abcdfgklmnoprsqtvxyz";
    if (tag_in("110 410 510 710")) return "abcdfgklmnoprstvxyz";
    if (tag_in("111 411 511 711")) return "abcdefgklnpsqtvxyz";
    if (tag_in("130 430 530 730")) return "adfgklmnoprstvxyz";
    if (tag_in("150 450 550 750")) return "abcdvxyz";
    if (tag_in("151 451 551 751")) return "avxyz";
    if (tag_in("155 455 555 755")) return "abvxyz";
    if (tag_in("180 480 580 780 181 481 581 781 182 482 582 782 185 485 585 785")) return "vxyz";
    return kAll;
  }
  if (format.size() == 1 && std::string_view("BDFMPSU").find(format[0]) != std::string_view::npos) {
    // Tags that begin with 6 also take the subdivision codes v, x, y and z: the list for 600 ends
    // in "tvxyz", that for 700 stops at "t".
    const bool subject = !tag.empty() && tag[0] == '6';
    if (tag_in("100 400 500 600 700 800"))
      return subject ? "abcdfgklmnoprsqtvxyz" : "abcdfgklmnoprsqt";
    if (tag_in("110 410 510 610 710 810")) return subject ? "abcdfgklmnoprstvxyz" : "abcdfgklmnoprst";
    if (tag_in("111 411 511 611 711 811")) return subject ? "abcdefgklnpsqtvxyz" : "abcdefgklnpsqt";
    if (tag_in("130 440 490 530 630 730 830")) return subject ? "adfgklmnoprstvxyz" : "adfgklmnoprst";
    if (tag_in("210 211 245 246 740")) return "abnp";
    if (tag == "650") return "abcdvxyz";
    if (tag == "651") return "avxyz";
    if (tag == "655") return "abvxyz";
    return subject ? "abcdefghijklmnopqrstuvwxyzvxyz" : kAll;
  }
  return kAll;
}

namespace {

// Each entry is a tag, a colon and the number of the indicator that holds the count of nonfiling
// characters: "245:2" means the second indicator of 245. TableOfList reads at fixed offsets, so an
// entry must keep five octets and one blank must part it from the next.
constexpr std::string_view kAuthorityNonfiling = "130:2 430:2 530:2";
constexpr std::string_view kBibliographicNonfiling = "130:1 240:2 242:2 243:2 245:2 440:2 630:1 730:1 740:1 830:2";
constexpr std::string_view kQNonfiling = "245:2 440:2 630:1 730:1 740:1";

bool IsBibliographicType(std::string_view record_type) {
  return record_type.size() == 1 && std::string_view("BDFMPSU").find(record_type[0]) != std::string_view::npos;
}

// A list as a table by tag number. Every tag listed is three digits.
constexpr NonfilingTable TableOfList(std::string_view list) {
  // Starts with all zeros, so 0 means the tag is not listed.
  NonfilingTable table{};
  for (std::size_t at = 0; at + 5 <= list.size(); at += 6) {
    // "245:2" gives 2 * 100 + 4 * 10 + 5, and so table[245] = 2.
    const auto tag = static_cast<std::size_t>((list[at] - '0') * 100 + (list[at + 1] - '0') * 10 + (list[at + 2] - '0'));
    table[tag] = static_cast<std::uint8_t>(list[at + 4] - '0');
  }
  return table;
}

}  // namespace

// Built at compile time, so the tables can be read even while other static objects are being set
// up. The order is A, the bibliographic types, Q; code that picks a table by index depends on it.
constinit const std::array<NonfilingTable, 3> kNonfilingTables = {
    TableOfList(kAuthorityNonfiling), TableOfList(kBibliographicNonfiling), TableOfList(kQNonfiling)};

// Record types with no list get an empty view.
std::string_view NonfilingIndicatorList(std::string_view record_type) {
  if (record_type == "A") return kAuthorityNonfiling;
  if (IsBibliographicType(record_type)) return kBibliographicNonfiling;
  if (record_type == "Q") return kQNonfiling;
  return {};
}

// Expects capitals with blanks in place of points. Beyond the listed names it accepts single
// capitals parted by single blanks, such as "M A" or "B S C"; one capital alone passes too.
bool IsDegreeAbbreviation(std::string_view s) {
  if (s == "PH D" || s == "M MUSIC" || s == "D MUSIC" || s == "ED D" || s == "D MUS") return true;
  // Letters at even places and blanks between them always make an odd length, so "MA" fails here.
  if (s.empty() || s.size() % 2 == 0) return false;
  for (std::size_t i = 0; i < s.size(); ++i) {
    const auto c = static_cast<unsigned char>(s[i]);
    if (i % 2 == 0 ? !IsAsciiUpper(c) : c != ' ') return false;
  }
  return true;
}

}  // namespace quillmend::marc::text_rules
