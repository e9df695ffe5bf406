// MARC-8 (and its single-byte variants) to UTF-8: the whole-record pass, one
// field, one piece between escape sequences, character references and the
// right-to-left pattern of Hebrew and Arabic 880 fields.
#include "marc/utf8_marc_record.h"

#include <algorithm>
#include <vector>

#include "charset/utf8_char_class.h"
#include "marc/convert/convert_internal.h"
#include "marc/record/record_internal.h"

namespace quillmend::marc {

namespace {

using charset::Utf8CharClass;
using convert::kDelimiter;
using convert::kEscape;

constexpr std::string_view kRlm = "\xE2\x80\x8F";
constexpr std::string_view kLre = "\xE2\x80\xAA";
constexpr std::string_view kPdf = "\xE2\x80\xAC";

// G1 reads ANSEL: the default, or ANSEL designated back explicitly.
bool G1IsAnsel(std::string_view g1) { return g1 == "s" || g1 == ")!E"; }

// The G1 set that goes with a newly designated G0 set.
std::string CompanionG1(std::string_view g0) {
  if (g0 == "(2" || g0 == "(S") return ")!E";
  if (g0 == "(N") return ")Q";
  if (g0 == "(3") return ")4";
  return "s";
}

// `s` holds `what` at 0-based `pos` (false when it would run past the end).
bool HasAt(std::string_view s, size_t pos, std::string_view what) {
  return pos <= s.size() && s.size() - pos >= what.size() && s.substr(pos, what.size()) == what;
}

std::string HexOctets(std::string_view bytes) {
  constexpr char kDigits[] = "0123456789ABCDEF";
  std::string out;
  for (const char ch : bytes) {
    const auto b = static_cast<unsigned char>(ch);
    out += kDigits[b >> 4];
    out += kDigits[b & 0xF];
  }
  return out;
}

// Takes the next piece off the front of `rest`: the text up to the next
// escape sequence or, while another set than the default is in force, up
// to the next subfield (designations never carry over a subfield
// boundary). `next_g0` / `next_g1` hold the sets in force on entry and
// receive those that follow the piece. A truncated escape sequence at the
// end of the text stays in the piece as data.
void SplitAtNextEscapeSequence(std::string_view& rest, std::string_view& piece,
                               std::string& next_g0, std::string& next_g1) {
  // An escape sequence right before a delimiter designates a set for
  // nothing: the subfield starts in the default sets, and the piece of the
  // escape's set is empty.
  if (!rest.empty() && rest[0] == kDelimiter && !(next_g0 == "s" && G1IsAnsel(next_g1))) {
    piece = rest.substr(0, 0);
    next_g0 = "s";
    next_g1 = "s";
    return;
  }
  const std::string entry_g0 = next_g0;
  const std::string entry_g1 = next_g1;
  // Ends the piece before a delimiter that follows the leading delimiter
  // and code, if there is one.
  auto split_at_delimiter = [&](std::string_view candidate) {
    const size_t from = !candidate.empty() && candidate[0] == kDelimiter
                            ? std::min<size_t>(2, candidate.size())
                            : 0;
    const size_t d = candidate.find(kDelimiter, from);
    if (d == std::string_view::npos) return false;
    piece = rest.substr(0, d);
    rest.remove_prefix(d);
    next_g0 = "s";
    next_g1 = "s";
    return true;
  };
  auto take_all = [&] {
    piece = rest;
    rest = {};
  };

  const size_t esc = rest.find(kEscape);
  if (esc == std::string_view::npos) {
    if (next_g0 == "s" && G1IsAnsel(next_g1)) {
      take_all();
    } else if (!split_at_delimiter(rest)) {
      take_all();
    }
  } else if (!split_at_delimiter(rest.substr(0, esc))) {
    const std::string_view seq = rest.substr(esc + 1);
    size_t used = 0;  // octets of the sequence after the escape
    if (!seq.empty()) {
      const char c = seq[0];
      if (c == 's' || c == 'p' || c == 'b' || c == 'g') {
        next_g0 = std::string(1, c);
        used = 1;
      } else if (seq.size() >= 3 && seq[1] == '!') {
        (c == '(' ? next_g0 : next_g1) = std::string(seq.substr(0, 3));
        used = 3;
      } else if (seq.size() >= 2 && c == '$' && seq[1] == '1') {
        next_g0 = "$1";
        next_g1 = "$1";
        used = 2;
      } else if (seq.size() >= 2) {
        std::string designation(seq.substr(0, 2));
        used = 2;
        if (designation == "$," || designation == "$-" || designation == "$)") {
          if (seq.size() >= 3) {
            designation = (designation == "$," ? "$" : "$)") + std::string(1, seq[2]);
            used = 3;
          } else {
            used = 0;
          }
        } else if (designation == "(B" || designation == ")B") {
          designation = "s";
        }
        if (used != 0) (c == ')' ? next_g1 : next_g0) = designation;
      }
    }
    if (used == 0) {
      take_all();
    } else {
      piece = rest.substr(0, esc);
      rest.remove_prefix(esc + 1 + used);
    }
  }
  if (next_g0 != entry_g0 && next_g1 == entry_g1) next_g1 = CompanionG1(next_g0);
}

// The indicator (0 or 1) that counts nonfiling characters; -1 for none.
int NonfilingIndicator(std::string_view format, std::string_view tag) {
  auto among = [&](std::initializer_list<std::string_view> tags) {
    return std::find(tags.begin(), tags.end(), tag) != tags.end();
  };
  if (format == "A") return among({"130", "430", "530"}) ? 1 : -1;
  if (format == "H") return -1;
  if (among({"130", "430", "630", "730"})) return 0;
  if (among({"222", "240", "242", "243", "245", "440", "830"})) return 1;
  return -1;
}

// Inserts `marks` after the first character of `piece` (UTF-8); a piece
// that starts with a subfield delimiter takes them in front instead, at
// the end of the text before it.
void InsertHandedMarks(std::string& out, std::string& piece, const std::string& marks) {
  if (!piece.empty() && piece[0] == kDelimiter) {
    out += marks;
    return;
  }
  piece.insert(convert::Utf8LengthAt(piece, 0), marks);
}

}  // namespace

void Utf8MarcRecordClass::TranslateMarc2Utf8OneField(std::string_view sMarcRecordFormat,
                                                     std::string_view sTag,
                                                     std::string& sIndicators, std::string& sField,
                                                     bool& bChanged, bool& bError) {
  // A nonfiling count may not end inside a letter: a combining mark counted
  // as nonfiling belongs to the first filing letter.
  const int which = NonfilingIndicator(sMarcRecordFormat, sTag);
  if (which >= 0 && sIndicators.size() > static_cast<size_t>(which)) {
    const auto ind = static_cast<unsigned char>(sIndicators[static_cast<size_t>(which)]);
    const size_t n = internal::IsAsciiDigit(ind) ? ind - '0' : 0;
    if (n > 0 && sField.size() > 2) {
      std::string_view part = std::string_view(sField).substr(2, n);
      const size_t before = part.size();
      while (!part.empty() && static_cast<unsigned char>(part.back()) >= 0xE0) part.remove_suffix(1);
      if (part.size() < before) {
        sIndicators[static_cast<size_t>(which)] = static_cast<char>('0' + part.size());
        bChanged = true;
      }
    }
  }

  std::string g0 = "s";
  std::string g1 = "s";
  std::string next_g0 = g0;
  std::string next_g1 = g1;
  std::string_view rest = sField;
  std::string out;
  std::string handed;  // UTF-8 marks waiting for the next piece's first letter
  bool changed = false;
  while (true) {
    std::string_view piece_view;
    SplitAtNextEscapeSequence(rest, piece_view, next_g0, next_g1);
    std::string piece(piece_view);
    // Marks at the end of a piece belong to the first letter after the
    // escape sequence.
    std::string trailing;
    if (G1IsAnsel(g1)) {
      while (!piece.empty() && convert::IsMarc8CombiningByte(static_cast<unsigned char>(piece.back()))) {
        std::string mark;
        bool mark_changed = false;
        bool mark_error = false;
        Utf8CharClass::TranslateMarc2Utf8OneCharacter("V", "1", piece.substr(piece.size() - 1), mark,
                                                      mark_changed, mark_error);
        if (!mark_error) trailing.insert(0, mark);
        piece.pop_back();
        changed = true;
      }
    }
    TranslateMarc2Utf8Text(g0, g1, sTag, piece, changed, bError);
    if (!handed.empty() && !piece.empty()) {
      InsertHandedMarks(out, piece, handed);
      handed.clear();
    }
    handed += trailing;
    out += AdjustDoubleHalfDiacritics(piece);
    if (rest.empty()) break;
    g0 = next_g0;
    g1 = next_g1;
  }
  out += handed;
  if (out.find("&#") != std::string::npos) TranslateMarc2Utf8HexNotation(out);
  if (ulc_flag_) out = TranslateMarc2Utf8OneFieldLcPattern(sTag, out);
  if (changed || out != sField) bChanged = true;
  if (out != sField) sField = std::move(out);
}

void Utf8MarcRecordClass::TranslateMarc2Utf8Text(std::string& sMarc8CharacterSetCode0,
                                                 std::string& sMarc8CharacterSetCode1,
                                                 std::string_view, std::string& sText,
                                                 bool& bChanged, bool& bError) {
  if (sText.empty()) return;
  const std::string& g0 = sMarc8CharacterSetCode0;
  const std::string& g1 = sMarc8CharacterSetCode1;
  const bool triple = g0 == "$1" || g0 == "$,1";
  const bool ascii_g0 = g0 == "s" || g0 == "(B";
  const std::string charset_in = CharacterSetIn();
  const std::string_view src = sText;
  // Whether an East Asian character can begin at `at`: one the table holds,
  // or an octet that stands alone in the run (blank, delimiter, escape), or
  // the end.
  const auto eacc_starts_at = [&](size_t at) {
    if (at >= src.size()) return true;
    const char c = src[at];
    if (c == ' ' || c == kDelimiter || c == kEscape) return true;
    if (src.size() - at < 3) return false;
    std::string utf8;
    bool changed = false;
    bool error = false;
    Utf8CharClass::TranslateMarc2Utf8OneCharacter(charset_in, g0, src.substr(at, 3), utf8, changed, error);
    return !error;
  };
  std::string out;
  out.reserve(src.size() + src.size() / 2);
  std::string pending;  // marks waiting for their letter, in text order
  size_t i = 0;
  while (i < src.size()) {
    char32_t cp;
    size_t ref_len;
    if (!triple && convert::ReadHexReference(src, i, false, cp, ref_len)) {
      // A reference is a letter of its own: marks before it follow it.
      out += convert::EncodeUtf8(cp);
      out += pending;
      pending.clear();
      bChanged = true;
      i += ref_len;
      continue;
    }
    if (triple && src[i] == kDelimiter) {
      // A delimiter and its code are single octets in any set.
      out += pending;
      pending.clear();
      out += src.substr(i, 2);
      i += std::min<size_t>(2, src.size() - i);
      continue;
    }
    const auto byte = static_cast<unsigned char>(src[i]);
    if (byte == ' ') {
      // A blank is a blank in every set, the East Asian one included.
      out += ' ';
      out += pending;
      pending.clear();
      ++i;
      continue;
    }
    if (byte == static_cast<unsigned char>(kEscape)) {
      // An escape the split left in the text (cut off, or designating no
      // set) is marked: UTF-8 text holds no escape.
      bError = true;
      out += "[MARC+1B]";
      ++i;
      continue;
    }
    if (ascii_g0 && byte >= 0x20 && byte <= 0x7E && byte != '&') {
      // Plain ASCII, the bulk of most records, needs no table.
      out += static_cast<char>(byte);
      if (!pending.empty()) {
        out += pending;
        pending.clear();
      }
      ++i;
      continue;
    }
    const size_t size = triple ? 3 : 1;
    if (size > src.size() - i) break;  // a cut-off East Asian character
    const std::string_view ch = src.substr(i, size);
    const std::string& designation =
        triple || static_cast<unsigned char>(ch[0]) < 0x80 ? g0 : g1;
    std::string utf8;
    bool ch_changed = false;
    bool ch_error = false;
    Utf8CharClass::TranslateMarc2Utf8OneCharacter(charset_in, designation, ch, utf8, ch_changed,
                                                  ch_error);
    if (ch_changed) bChanged = true;
    if (ch_error && triple) {
      // The run reads on from where a character can begin: after the
      // broken one when one begins there (a code the table lacks), else
      // from the first octet on where one does (an octet lost or added).
      size_t resume = i + 3;
      if (!eacc_starts_at(resume)) {
        resume = i + 1;
        while (!eacc_starts_at(resume)) ++resume;  // the end is a place to resume
      }
      bError = true;
      out += "[MARC+" + HexOctets(src.substr(i, resume - i)) + "]";
      i = resume;
      continue;
    }
    if (ch_error) {
      bError = true;
      out += "[MARC+" + HexOctets(ch) + "]";
    } else if (utf8.size() == 1 && utf8[0] == kDelimiter) {
      out += pending;
      pending.clear();
      out += utf8;
    } else if (convert::IsConvertedCombiningMark(convert::CodePointOf(utf8))) {
      pending += utf8;
      bChanged = true;
    } else {
      out += utf8;
      out += pending;
      pending.clear();
    }
    i += size;
  }
  out += pending;
  if (i < src.size()) {
    bError = true;
    out += "[MARC+" + HexOctets(src.substr(i)) + "]";
  }
  sText = std::move(out);
}

void Utf8MarcRecordClass::TranslateMarc2Utf8HexNotation(std::string& sOut) const {
  if (sOut.find("&#") == std::string::npos || sOut.size() < 4) return;
  for (size_t p = sOut.size() - 3; p-- > 0;) {
    if (sOut[p] != '&' || sOut[p + 1] != '#') continue;
    char32_t cp;
    size_t len;
    if (convert::ReadHexReference(sOut, p, true, cp, len)) {
      sOut.replace(p, len, convert::EncodeUtf8(cp));
      continue;
    }
    // Decimal: one to four digits closed by ";".
    size_t q = p + 2;
    std::int32_t value = 0;
    while (q < sOut.size() && q - (p + 2) < 4 &&
           internal::IsAsciiDigit(static_cast<unsigned char>(sOut[q]))) {
      value = value * 10 + (sOut[q] - '0');
      ++q;
    }
    if (q == p + 2 || q >= sOut.size() || sOut[q] != ';' || value == 0) continue;
    sOut.replace(p, q + 1 - p, Utf8CharClass::UcsNumericToUtf8(value));
  }
}

std::string Utf8MarcRecordClass::TranslateMarc2Utf8OneFieldLcPattern(std::string_view sTag,
                                                                     std::string_view sOut) const {
  std::string t(sOut);
  if (sTag != "880" || t.size() < 2) return t;
  bool right_to_left = false;
  for (size_t i = 0; i < t.size() && !right_to_left;) {
    char32_t cp;
    size_t len;
    convert::DecodeUtf8At(t, i, cp, len);
    right_to_left = (cp >= 0x05D0 && cp <= 0x05F4) || (cp >= 0x0600 && cp <= 0x06FF);
    i += len;
  }
  if (!right_to_left) return t;
  const std::string rlm = utf8_mode_ ? std::string(kRlm) : std::string();
  for (size_t p = t.size() - 1; p-- > 0;) {
    if (t[p] != kDelimiter) continue;
    const size_t next = t.find(kDelimiter, p + 1);
    if (next != std::string::npos && !rlm.empty() && !(next >= 3 && HasAt(t, next - 3, rlm)))
      t.insert(next, rlm);
    const char code = t[p + 1];
    if (code != '6') {
      if (!rlm.empty() && !HasAt(t, p + 2, rlm)) t.insert(p + 2, rlm);
      continue;
    }
    const size_t c = t.find("\x1f" "c");
    if (!HasAt(t, p + 2, "260") || c == std::string::npos) continue;
    const size_t after = std::min(c + 2 + rlm.size(), t.size());
    if (!HasAt(t, after, kLre)) t.insert(after, kLre);
    size_t c_end = t.find(kDelimiter, c + 2);
    if (c_end == std::string::npos) c_end = t.size();
    // The last two characters of the $c text.
    size_t tail = c_end;
    for (int k = 0; k < 2 && tail > c + 2; ++k)
      tail = static_cast<size_t>(Utf8CharClass::Utf8CharFindFirstOctet(
                 t, static_cast<std::int32_t>(tail))) - 1;
    const std::string_view last_two = std::string_view(t).substr(tail, c_end - tail);
    if (last_two.find(kPdf) == std::string_view::npos) {
      if (t.back() == '.')
        t.insert(t.size() - 1, kPdf);
      else
        t += kPdf;
    } else if (last_two == std::string(".") + std::string(kPdf) && c_end == t.size()) {
      t.replace(t.size() - 1 - kPdf.size(), 1 + kPdf.size(), std::string(kPdf) + ".");
    }
  }
  return t;
}

void Utf8MarcRecordClass::TranslateRecordMarc8ToUtf8() {
  TranslateFieldTextsIntoUtf8([this](const std::string& tag, std::string& ind, std::string& text) {
    bool changed = false;
    bool error = false;
    TranslateMarc2Utf8OneField(format_code_, tag, ind, text, changed, error);
    return changed;
  });
}

void Utf8MarcRecordClass::TranslateMarc2Utf8OneFieldFindBreakAdjustCode(
    std::string& sDesignation, int lEscapePosition, std::string& sRest) {
  if (lEscapePosition < 1 || static_cast<size_t>(lEscapePosition) > sRest.size()) return;
  const size_t escape = static_cast<size_t>(lEscapePosition) - 1;
  size_t next = escape + 3;  // the escape and the two characters after it
  if (sDesignation == "$," || sDesignation == "$-" || sDesignation == "$)") {
    const std::string final_char = escape + 3 < sRest.size() ? sRest.substr(escape + 3, 1) : "";
    sDesignation = (sDesignation == "$," ? "$" : "$)") + final_char;
    next = escape + 4;
  } else if (sDesignation == "(B" || sDesignation == ")B") {
    sDesignation = "s";
  }
  sRest.erase(0, std::min(next, sRest.size()));
}

}  // namespace quillmend::marc
