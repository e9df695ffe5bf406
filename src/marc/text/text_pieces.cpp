// Small cataloguing rules over single texts: the pieces of a linkage $6,
// whether a final full stop belongs to the text, the 533 $7 / 539 coded
// data of reproductions, and whether an 852 field holds a call number.
#include <algorithm>
#include <array>
#include <cassert>

#include "common/ascii.h"
#include "common/ini.h"
#include "marc/record/record_internal.h"
#include "marc/text/text_forms_internal.h"
#include "marc/text/text_rules_internal.h"
#include "marc/utf8_marc_record.h"

namespace quillmend::marc {
namespace text_forms {
namespace {

using common::DigitAt;
using common::IsAsciiDigit;
using common::IsAsciiUpper;

// An index past the end counts as no capital, so callers can look ahead without testing the length
// first. Only ASCII capitals count; other capitals go through IsCategoryAt.
bool CapitalAt(std::string_view s, std::size_t i) {
  return i < s.size() && IsAsciiUpper(static_cast<unsigned char>(s[i]));
}

// Words whose final full stop is part of the abbreviation.
constexpr std::array<std::string_view, 21> kAbbreviations = {
    "A.D.", "ARR.", "B.C.", "BRO.",  "BROS.", "CENT.", "CIE.", "CO.",  "DEPT.", "DR.",   "ESQ.",
    "ETC.", "GOVT.", "INC.", "JR.", "LTD.", "MS.",   "MSS.", "REV.", "SR.",   "SUPPL."};

// One 533 $7 / 539 element: its 0-based position, width and 539 code.
struct CodedElement {
  std::size_t position;
  std::size_t width;
  char code;
};
// The elements lie end to end and fill 15 positions, the length of the text Convert539To533Sfd7
// builds. They must stay in ascending order, because Convert533Sfd7To539 stops at the first one
// that the data does not reach.
constexpr std::array<CodedElement, 7> kCodedElements = {{
    {0, 1, 'a'}, {1, 4, 'b'}, {5, 4, 'c'}, {9, 3, 'd'}, {12, 1, 'e'}, {13, 1, 'f'}, {14, 1, 'g'},
}};

// Data of the first subfield `code` of a field text; false when absent.
bool FirstSubfield(std::string_view field, char code, std::string& data) {
  // The search steps from delimiter to delimiter, so a code letter inside the data is not taken
  // for a subfield. `data` is left untouched when nothing is found.
  for (std::size_t at = field.find(text_rules::kDelimiter); at != std::string_view::npos;
       at = field.find(text_rules::kDelimiter, at + 1)) {
    if (at + 1 < field.size() && field[at + 1] == code) {
      const std::size_t from = at + 2;
      const std::size_t end = field.find(text_rules::kDelimiter, from);
      data = std::string(field.substr(from, end == std::string_view::npos ? end : end - from));
      return true;
    }
  }
  return false;
}

std::size_t CharWidthAt(std::string_view s, std::size_t i) {
  if (i >= s.size()) return 0;
  // The width comes from the lead byte alone, so it is capped at what is left: a character cut off
  // at the end of the text must not reach beyond it.
  return std::min<std::size_t>(text_rules::Utf8Width(static_cast<unsigned char>(s[i])), s.size() - i);
}

// Also loads the character into `chars`, so the caller can ask for its other properties right
// after a test that got this far.
bool IsCategoryAt(std::string_view s, std::size_t i, std::string_view category,
                  charset::Utf8CharClass& chars) {
  if (i >= s.size()) return false;
  chars.Utf8Char(s.substr(i, CharWidthAt(s, i)));
  return chars.Utf8CharCategory() == category;
}

}  // namespace

// Splits "880-01/(N" into "880", "01" and "/(N". Whatever stands between the tag and the first
// digit is skipped, and with no digit at all the sequence is "00" and the suffix empty.
void IdentifySubfield6Pieces(std::string_view text, std::string& tag, std::string& sequence,
                             std::string& suffix) {
  tag = std::string(text.substr(0, 3));
  std::size_t i = std::min<std::size_t>(3, text.size());
  while (i < text.size() && !DigitAt(text, i)) ++i;
  const std::size_t digits_from = i;
  while (DigitAt(text, i)) ++i;
  sequence = std::string(text.substr(digits_from, i - digits_from));
  // Pads to two places only: "3" becomes "03", while "123" keeps its three digits.
  if (sequence.size() < 2) sequence.insert(0, 2 - sequence.size(), '0');
  suffix = std::string(common::Trim(text.substr(i)));
  if (!suffix.empty() && suffix[0] != '/') suffix.insert(0, 1, '/');
}

// Returns 1 when the stop belongs to the text or there is none, 2 when it looks like mere end
// punctuation, and 3 when nothing decides. The cheap tests on the text itself come first;
// `field_texts` may be empty, and then the last test is left out.
int IsTheFullStopAtTheEndProbablyIntegral(std::string_view text, bool utf8,
                                          charset::Utf8CharClass& chars,
                                          const std::function<std::vector<std::string>()>& field_texts) {
  // Closing quotation marks are peeled off until the stop shows, so `etc."` is judged like `etc.`.
  // Text that runs out or ends in another character has no final stop.
  while (text.empty() || text.back() != '.') {
    if (text.empty() || (text.back() != '"' && text.back() != '\'')) return 1;
    text.remove_suffix(1);
  }
  std::string s(text);
  // Only the last subfield counts. The delimiter and its code are skipped, and the bound covers a
  // delimiter with nothing after its code position.
  const std::size_t last_delimiter = s.rfind(text_rules::kDelimiter);
  if (last_delimiter != std::string::npos)
    s = std::string(common::Trim(std::string_view(s).substr(std::min(last_delimiter + 2, s.size()))));
  // Besides being too short to judge, such a text could lack a character before the stop, which
  // the code below relies on.
  if (s.size() < 3) return 3;

  // The character before the full stop.
  const std::size_t before_end = s.size() - 1;  // 0-based index of the "."
  if (utf8) {
    // The call counts octets from 1, so the 0-based index of the stop is also the 1-based place of
    // the octet before it. The result goes back to 0-based, and `first` is then where the whole
    // preceding character starts, even if it has several bytes.
    const auto first = static_cast<std::size_t>(
        charset::Utf8CharClass::Utf8CharFindFirstOctet(s, static_cast<std::int32_t>(before_end)) - 1);
    chars.Utf8Char(std::string_view(s).substr(first, before_end - first));
    const std::string category = chars.Utf8CharCategory();
    if (category == "Nd") return 2;
    // A lone capital after a blank, a stop or the start is an initial, as in "Smith, J." or
    // "U.S.". The capital ending "NATO." has a letter before it and goes on to the later tests.
    if ((category == "Lu" || category == "Lt") &&
        (first == 0 || s[first - 1] == ' ' || s[first - 1] == '.'))
      return 1;
  } else {
    // In a byte set the character before the stop is taken as one byte, and only ASCII capitals
    // count as initials.
    const std::size_t i = before_end - 1;
    if (DigitAt(s, i)) return 2;
    if (CapitalAt(s, i) && i > 0 && (s[i - 1] == ' ' || s[i - 1] == '.')) return 1;
  }

  // The last word keeps its stop for this test, because the table's entries include it: "etc." is
  // looked up as "ETC.".
  const std::size_t blank = s.rfind(' ');
  std::string word = text_rules::SafeUCase(
      blank == std::string::npos ? std::string_view(s) : std::string_view(s).substr(blank + 1), utf8);
  if (std::find(kAbbreviations.begin(), kAbbreviations.end(), word) != kAbbreviations.end()) return 1;

  if (!word.empty() && word.back() == '.') word.pop_back();
  word = std::string(common::Trim(word));
  // An empty word would "occur" everywhere; it says nothing about the stop.
  if (word.empty() || !field_texts) return 3;
  static constexpr std::string_view kAfterPunctuation = "])/:;,- ";
  // The texts are fetched only here, so the record is not walked when an earlier test has decided.
  // Only the first place in each field is looked at, and the mark after the word must itself be
  // followed by something.
  for (const std::string& field : field_texts()) {
    const std::size_t at = field.find(word);
    if (at == std::string::npos) continue;
    const std::size_t after = at + word.size();
    if (after + 1 < field.size() && kAfterPunctuation.find(field[after]) != std::string_view::npos)
      return 2;
  }
  return 3;
}

// Cuts the fixed positions into subfields: "s19991999" gives $a s, $b 1999 and $c 1999, then
// stops, since $d would need twelve characters.
std::string Convert533Sfd7To539(std::string_view sfd7) {
  std::string_view data = sfd7;
  if (!data.empty() && data[0] == text_rules::kDelimiter) {
    data = common::RTrim(data.substr(std::min<std::size_t>(2, data.size())));
  }
  std::string out;
  for (const CodedElement& e : kCodedElements) {
    if (data.size() < e.position + e.width) break;
    const std::string_view value = common::Trim(data.substr(e.position, e.width));
    // An element with blanks at either end comes out shorter than its width and is left out, so
    // unfilled positions make no subfield.
    if (value.size() != e.width) continue;
    out += text_rules::kDelimiter;
    out += e.code;
    out += value;
  }
  return out;
}

// Elements without a subfield stay blank: $a s and $b 1999 give "s1999" and ten blanks. An empty
// input gives 15 blanks.
std::string Convert539To533Sfd7(std::string_view field539) {
  std::string out(15, ' ');
  std::string text(field539);
  // Text without a leading delimiter is read as $a. The literal is in two parts because the "a"
  // would otherwise be read as another hex digit of the escape.
  if (text.empty() || text[0] != text_rules::kDelimiter) text.insert(0, "\x1F" "a");
  std::size_t at = 0;
  while (at < text.size()) {
    // `at` is at a delimiter; the code follows, the data runs to the next one.
    if (at + 1 >= text.size()) break;
    const char code = text[at + 1];
    const std::size_t from = at + 2;
    const std::size_t next = text.find(text_rules::kDelimiter, from);
    const std::string_view data = std::string_view(text).substr(
        std::min(from, text.size()), next == std::string::npos ? std::string::npos : next - from);
    const bool last = next == std::string::npos;
    // An empty last subfield writes nothing, while an empty one before it is filled with "|"
    // below.
    if (last && data.empty()) break;
    for (const CodedElement& e : kCodedElements) {
      if (e.code != code) continue;
      // Adding a full width of "|" and then cutting makes the value fit whatever its length: for
      // four places, "19" becomes "19||" and "20015" becomes "2001". As the replacement is as wide
      // as the element, `out` keeps its 15 characters. A repeated code overwrites the earlier
      // value.
      std::string value(common::RTrim(data));
      value.append(e.width, '|');
      out.replace(e.position, e.width, value.substr(0, e.width));
    }
    if (last) break;
    at = next;
  }
  return out;
}

// A $i that is not empty once normalized settles the matter at once, whatever the indicators say;
// otherwise $h must have content. Both `site_database` and the result of `normalize` have to be in
// the same form, as they are compared directly.
bool TestForCallNumber(std::string_view indicators, std::string_view field, std::string_view tnp,
                       std::string_view site_database,
                       const std::function<std::string(std::string_view)>& normalize) {
  std::string data;
  if (FirstSubfield(field, 'i', data) && !normalize(data).empty()) return true;
  if (!FirstSubfield(field, 'h', data)) return false;
  const std::string h = normalize(data);
  if (h.empty()) return false;
  const char first_indicator = indicators.empty() ? ' ' : indicators[0];
  // The placeholder test is only for a first indicator of 8, blank or missing. Any other value
  // accepts the $h as it stands.
  if (first_indicator != '8' && first_indicator != ' ') return true;
  // With no site database configured the placeholder rule applies nowhere.
  if (site_database.empty() || normalize(tnp) != site_database) return true;
  // The words are searched anywhere in $h, so "APPRO" also catches "ON APPROVAL". They are in
  // capitals, so `normalize` must return capitals for them to match.
  for (const std::string_view placeholder :
       {"INQUIRE", "IN PROCESS", "LANGUAGE MAT", "ON ORDER", "APPRO", "YANK"})
    if (h.find(placeholder) != std::string::npos) return false;
  return true;
}

// Consumes the class letters from the front of `text`, so that ExtractCallNumberNumbers can go on
// with what is left: "QA76.9" gives the letters "QA" and leaves "76.9". A digit stays in `text`;
// any other character that ends the scan is removed.
void ExtractCallNumberLetters(std::string& text, std::string& letters, bool& slash_digit,
                              charset::Utf8CharClass& chars) {
  letters.clear();
  slash_digit = false;
  while (!text.empty()) {
    const std::size_t width = CharWidthAt(text, 0);
    const std::string c = text.substr(0, width);
    if (CapitalAt(text, 0) || IsCategoryAt(text, 0, "Lu", chars)) {
      chars.Utf8Char(c);
      // An ASCII capital is taken as it is; other capitals are added in their "V" form, which can
      // differ in length from the original.
      letters += c.size() == 1 && CapitalAt(c, 0) ? c : chars.Utf8CharNorm("V");
      text.erase(0, width);
      continue;
    }
    if (DigitAt(text, 0)) return;
    text.erase(0, width);
    // A stop ends the letters. It leaves a blank only before a digit or at the end, so "QA.76"
    // gives "QA " and leaves "76".
    if (c == ".") {
      if (text.empty() || DigitAt(text, 0)) letters += ' ';
      return;
    }
    // A blank between capitals is skipped, so "Q A" and "QA" give the same letters.
    if (c == " ") {
      if (CapitalAt(text, 0)) continue;
      return;
    }
    // A slash between capitals becomes two blanks, "A/B" giving "A  B". Before a digit it ends the
    // scan and sets `slash_digit`, with the digit still in `text`.
    if (c == "/") {
      if (text.empty()) return;
      if (CapitalAt(text, 0)) {
        letters += "  ";
        continue;
      }
      slash_digit = DigitAt(text, 0);
      return;
    }
    return;
  }
}

// Lines the numbers up in right-aligned columns so that they sort as text: four places for the
// first (five with `wide_first`) and five for the later ones, with a blank between. "76.9 A" gives
// "  76", a blank and "    9", and leaves "A". On return `pending` holds the digits of a number
// not yet ended by a stop, hyphen or slash.
void ExtractCallNumberNumbers(std::string& text, std::string& piece, bool wide_first, bool closing,
                              std::string& pending, charset::Utf8CharClass& chars) {
  piece.clear();
  pending.clear();
  std::size_t width = wide_first ? 5 : 4;
  auto close = [&] {
    if (!piece.empty()) piece += ' ';
    // Padding by a full width and keeping the tail right-aligns the number. One too long for its
    // column keeps its last digits, so 12345 in four places gives 2345. With no digits pending,
    // the column is all blanks.
    const std::string padded = std::string(width, ' ') + pending;
    piece += padded.substr(padded.size() - width);
  };
  while (!text.empty()) {
    const std::size_t w = CharWidthAt(text, 0);
    const std::string c = text.substr(0, w);
    text.erase(0, w);
    // Blanks fall through to the empty branch below without closing the number, so "7 6" is read
    // as 76.
    if (c.size() == 1 && DigitAt(c, 0)) {
      pending += c;
    } else if (c == ".") {
      close();
      pending.clear();
      width = 5;
      // After a stop, a blank before a digit is skipped and the numbers go on. Before anything
      // else it stays in `text` and the scan ends, with an extra blank in `piece` if a capital
      // follows.
      if (!text.empty() && text[0] == ' ') {
        if (text.size() == 1) {
          text.clear();
        } else if (DigitAt(text, 1)) {
          text.erase(0, 1);
        } else {
          if (IsCategoryAt(text, 1, "Lu", chars) && !piece.empty()) piece += ' ';
          return;
        }
      }
    } else if (c == "-") {
      close();
      pending.clear();
      width = 5;
      if (text.empty()) return;
    } else if (c == "/") {
      close();
      pending.clear();
      width = 5;
      if (text.empty()) {
        // A slash at the end of the text or before a blank and a capital adds a blank to `piece`,
        // the latter also ending the scan: "76/ A" gives "  76 " and leaves " A".
        piece += ' ';
      } else if (text[0] == ' ' && IsCategoryAt(text, 1, "Lu", chars)) {
        piece += ' ';
        return;
      }
    } else if (c == " ") {
      // dropped
    } else {
      close();
      // The character was already removed at the top of the loop, so it is put back for the caller
      // to read next.
      text.insert(0, c);
      return;
    }
  }
  // Reached only when the text runs out; the last number has had no separator to close it.
  // `closing` adds its blank only after such a number.
  if (!pending.empty()) {
    close();
    if (closing) piece += ' ';
  }
}

}  // namespace text_forms

void Utf8MarcRecordClass::IdentifySubfield6Pieces(std::string_view sIncomingSubfield6Text,
                                                  std::string& sReturnTag,
                                                  std::string& sReturnSequence,
                                                  std::string& sReturnSuffix) const {
  text_forms::IdentifySubfield6Pieces(sIncomingSubfield6Text, sReturnTag, sReturnSequence,
                                      sReturnSuffix);
}

int Utf8MarcRecordClass::IsTheFullStopAtTheEndProbablyIntegral(std::string_view sHeadingOrWordToTest) {
  charset::Utf8CharClass chars;
  // The fields are read in place, so the cursor never moves.
  return text_forms::IsTheFullStopAtTheEndProbablyIntegral(
      sHeadingOrWordToTest, utf8_mode_, chars, [this] {
        std::vector<std::string> texts;
        // The fields form a chain of indexes that a negative `next` ends. Deleted entries can
        // still be in the chain, so each is tested before its text is taken.
        for (int f = head_; f >= 0; f = fields_[static_cast<std::size_t>(f)].next) {
          assert(f < static_cast<int>(fields_.size()));
          context_->Yield();
          const FieldEntry& entry = fields_[static_cast<std::size_t>(f)];
          if (!entry.deleted) texts.push_back(internal::FieldText(entry, texts_));
        }
        return texts;
      });
}

std::string Utf8MarcRecordClass::Convert533Sfd7To539(std::string_view s533Subfield7) const {
  return text_forms::Convert533Sfd7To539(s533Subfield7);
}

std::string Utf8MarcRecordClass::Convert539To533Sfd7(std::string_view sWhole539Field) const {
  return text_forms::Convert539To533Sfd7(sWhole539Field);
}

const std::string& Utf8MarcRecordClass::SiteDatabaseName() {
  if (!site_database_name_read_) {
    // The flag, not the value, tells whether the INI file was read, so an empty name is remembered
    // too and the file is not read again.
    site_database_name_read_ = true;
    site_database_name_ = NormString(
        common::ReadIniValue(*context_, ini_file_path_ + "MarcRecordClass.INI", "CallNumbers",
                             "SiteDatabaseName", "", 256),
        true, "V");
  }
  return site_database_name_;
}

void Utf8MarcRecordClass::SiteDatabaseName(std::string_view vNewValue) {
  // Setting the flag keeps a later read of the INI file from replacing this value. The name is
  // stored in the "V" form that TestForCallNumber compares against.
  site_database_name_read_ = true;
  site_database_name_ = NormString(vNewValue, true, "V");
}

bool Utf8MarcRecordClass::TestForCallNumber(std::string_view sIndicators, std::string_view sField,
                                            std::string_view sTnp) {
  const std::string site = SiteDatabaseName();
  return text_forms::TestForCallNumber(sIndicators, sField, sTnp, site, [this](std::string_view t) {
    return NormString(t, true, "V");
  });
}

void Utf8MarcRecordClass::ExtractCallNumberLetters(std::string& text, std::string& letters,
                                                   bool& slash_digit) const {
  charset::Utf8CharClass chars;
  text_forms::ExtractCallNumberLetters(text, letters, slash_digit, chars);
}

void Utf8MarcRecordClass::ExtractCallNumberNumbers(std::string& text, std::string& piece,
                                                   bool wide_first, bool closing,
                                                   std::string& pending) const {
  charset::Utf8CharClass chars;
  text_forms::ExtractCallNumberNumbers(text, piece, wide_first, closing, pending, chars);
}

}  // namespace quillmend::marc
