// Call numbers: the search and sorting forms of Dewey, LC (and NLM), SuDoc
// and other call numbers. The ILS stores its call-number index in exactly
// these forms, so the placement of every blank is part of the interface.
#include <algorithm>
#include <exception>

#include "common/ascii.h"
#include "marc/text/text_forms_internal.h"
#include "marc/text/text_rules_internal.h"
#include "marc/utf8_marc_record.h"

namespace quillmend::marc {
namespace text_forms {
namespace {

using common::IsAsciiDigit;
using common::IsAsciiUpper;
using common::TrimmedCopy;

bool EndsWithBlank(std::string_view s) { return !s.empty() && s.back() == ' '; }


// `digits` right-aligned in four positions; a longer run keeps its last four.
std::string RightAlign4(std::string_view digits) {
  // "12" becomes "  12", "12345" becomes "2345", and an empty run gives four blanks.
  const std::string padded = "    " + std::string(digits);
  return padded.substr(padded.size() - 4);
}

// The text cut into whole characters: UTF-8 widths when `by_utf8`, else
// single elements. A character announced wider than what is left is cut
// short rather than read past the end.
std::vector<std::string_view> SplitCharacters(std::string_view text, bool by_utf8) {
  // The pieces are views into `text`, which must outlive them.
  std::vector<std::string_view> out;
  for (std::size_t i = 0; i < text.size();) {
    std::size_t width = by_utf8 ? static_cast<std::size_t>(
                                      text_rules::Utf8Width(static_cast<unsigned char>(text[i])))
                                : 1;
    width = std::min(width, text.size() - i);
    out.push_back(text.substr(i, width));
    i += width;
  }
  return out;
}

// Character classes through the character object: the Dewey walk and the LC
// class number accept digits and capitals of every script.
struct CharTests {
  // Shared by all the tests: each call loads its own character first, so no result may be expected
  // to survive the next call.
  charset::Utf8CharClass& chars;

  bool IsDigit(std::string_view c) {
    // Callers pass an empty view for "no such character", which is neither digit nor capital.
    if (c.empty()) return false;
    chars.Utf8Char(c);
    return chars.Utf8CharCategory() == "Nd";
  }
  bool IsCapital(std::string_view c) {
    if (c.empty()) return false;
    chars.Utf8Char(c);
    return chars.Utf8CharCategory() == "Lu";
  }
  // Comparison form (scheme "V"); the capitals A to Z are their own form.
  std::string Norm(std::string_view c) {
    if (c.size() == 1 && IsAsciiUpper(static_cast<unsigned char>(c[0]))) return std::string(c);
    chars.Utf8Char(c);
    return chars.Utf8CharNorm("V");
  }
};

// Serves both as the last step of the Dewey walk and as the whole form for types without rules of
// their own.
std::string PlainForm(std::string_view upper) {
  return TrimmedCopy(text_rules::RemoveRepeatedCharacters(upper, " "));
}

// Puts a blank wherever digits and capitals meet and keeps decimal points: "813.54 S64" becomes
// "813.54 S 64". Surplus blanks are harmless during the walk, since PlainForm squeezes them
// afterwards.
std::string DeweyForm(std::string_view upper, CharTests& t, const std::function<void()>& yield) {
  const std::vector<std::string_view> cs = SplitCharacters(upper, true);
  std::string out;
  // The previous character as the rules see it: a real character or a
  // stand-in ("8" counts as a digit, "a" as neither).
  std::string prev = cs.empty() ? std::string() : std::string(cs[0]);
  for (std::size_t i = 0; i < cs.size(); ++i) {
    // Called once for each character; the hook may throw here to cancel.
    if (yield) yield();
    const std::string_view c = cs[i];
    std::string next_prev(c);
    if (t.IsDigit(c)) {
      if (!t.IsDigit(prev)) out += ' ';
      out += c;
    } else if (t.IsCapital(c)) {
      if (t.IsDigit(prev)) out += ' ';
      out += t.Norm(c);
    } else if (c == " ") {
      if (!EndsWithBlank(out)) out += ' ';
    } else if (c.size() == 1 && std::string_view("-/;,:[(])").find(c[0]) != std::string_view::npos) {
      // These marks stand between blanks, and the next character is treated as if it followed a
      // blank.
      out += ' ';
      out += c;
      out += ' ';
      next_prev = " ";
    } else if (c == ".") {
      if (i + 1 < cs.size() && t.IsDigit(cs[i + 1])) {
        out += t.IsDigit(prev) ? "." : " .";
        next_prev = "8";
      } else {
        out += ' ';
        next_prev = "a";
      }
    } else {
      // Other characters are dropped, and `prev` stays, so digits on both sides of one remain
      // together.
      next_prev = out.empty() ? std::string() : prev;
    }
    prev = next_prev;
  }
  // Squeezed and trimmed before the padding, which measures the number by the blank after it.
  out = PlainForm(out);

  // Zero-pad a one- or two-digit class number to three digits.
  const std::size_t first_digit = out.find_first_of("0123456789");
  // The number reaches to the first blank, or to the point in a form without blanks: "5 A" becomes
  // "005 A" and "5.3" becomes "005.3".
  if (first_digit == std::string::npos) return out;
  const std::string_view from_digit = std::string_view(out).substr(first_digit);
  std::size_t stop = from_digit.find(' ');
  if (stop == std::string_view::npos) stop = from_digit.find('.');
  if (stop == 1 || stop == 2) out.insert(first_digit, 3 - stop, '0');
  return out;
}

// The LC walk's cutter state.
struct CutterState {
  char p = ' ';  // previous mark: ' ', 'A' letter, '0' digit, ',' or '.'
  int k = 0;     // hyphens of a range seen so far
  // Set by a hyphen and cleared by a comma, blank or point. While it is set, a letter after a
  // digit gets no blank before it and a slash is passed over.
  bool h = false;
  // Set by the first comma or blank after a counted hyphen. Later hyphens inside a word then only
  // ensure a blank.
  bool closed = false;
};

// Right-aligns in four positions the number after the last blank (or, with
// `stop_at_point`, the last blank or full stop) of the trimmed form.
void AlignLastNumber(std::string& form, bool stop_at_point, CharTests& t) {
  // Works on a trimmed copy, and `form` changes only if a number is aligned; its trailing blanks
  // are then gone, so callers add their own.
  const std::string trimmed = TrimmedCopy(form);
  const std::size_t sep =
      stop_at_point ? trimmed.find_last_of(" .") : trimmed.find_last_of(' ');
  if (sep == std::string::npos) return;
  std::size_t start = sep + 1;
  if (start >= trimmed.size()) return;
  const std::size_t first_width = std::min<std::size_t>(
      text_rules::Utf8Width(static_cast<unsigned char>(trimmed[start])), trimmed.size() - start);
  if (!t.IsDigit(std::string_view(trimmed).substr(start, first_width))) {
    // In a last word like ".12" the blanks go between the point and the digits, giving ".  12".
    if (trimmed[start] == '.' && start + 1 < trimmed.size() &&
        IsAsciiDigit(static_cast<unsigned char>(trimmed[start + 1]))) {
      ++start;
    } else {
      return;
    }
  }
  const std::size_t length = trimmed.size() - start;
  // The length runs to the end of the form. Four or more positions need no blanks.
  if (length < 1 || length > 3) return;
  form = trimmed;
  form.insert(start, 4 - length, ' ');
}

// Appends the cutters, dates and volumes to `form`, which already holds the padded class number.
// Spacing depends on the mark last written: "B3 1990" adds "B 3   1990", with one blank between
// letter and digit and three between words.
void CutterWalk(std::string_view rest, std::string& form, CharTests& t) {
  const std::vector<std::string_view> cs = SplitCharacters(rest, true);
  CutterState s;
  for (std::size_t i = 0; i < cs.size(); ++i) {
    const std::string_view c = cs[i];
    const bool more = i + 1 < cs.size();
    const std::string_view next = more ? cs[i + 1] : std::string_view();
    std::string f;
    if (c.size() == 1 && static_cast<unsigned char>(c[0]) <= 127) {
      f = std::string(1, common::AsciiUpper(c[0]));
    } else {
      f = t.Norm(c);
    }
    // A character without a comparison form leaves no trace, not even in the state.
    if (f.empty()) continue;

    if (f == ",") {
      s.h = false;
      // The first comma after a counted hyphen ends the range and is written without a blank
      // before it. If a blank follows in the text, the blank's own branch writes the spacing.
      if (s.k > 0 && !s.closed) {
        s.closed = true;
        if (more) {
          if (next == " ") {
            form += ',';
            s.p = ',';
          } else {
            form += ", ";
            s.p = ' ';
          }
          continue;
        }
      }
      form += EndsWithBlank(form) ? "," : " ,";
      s.p = ',';
      if (more && next != " ") {
        form += ' ';
        s.p = ' ';
      }
    } else if (f == ")" || f == "]") {
      // A closing bracket is parted from what precedes it only while no hyphen has been counted.
      if (s.k == 0 && s.p != ' ') form += ' ';
      form += f;
      form += ' ';
      s.p = ' ';
    } else if (f == "/") {
      if (s.h || EndsWithBlank(form)) continue;
      form += ' ';
      s.p = ' ';
    } else if (f == " ") {
      s.h = false;
      // A word break is three blanks. A form already ending in three, such as the padded class
      // number, gets two more instead.
      if (form.size() >= 3 && form.compare(form.size() - 3, 3, "   ") == 0) {
        form += "  ";
      } else {
        form = TrimmedCopy(form);
        form += "   ";
      }
      if (s.k > 0) {
        // The word break that closes a range is one blank shorter.
        if (!s.closed) form.pop_back();
        s.closed = true;
      }
      s.p = ' ';
    } else if (f == ".") {
      s.h = false;
      // Between digits the point is kept as it is; before anything but a digit it becomes a blank.
      // After a letter or blank it opens a number, and the mark '.' lets the digit follow it
      // directly.
      const bool digit_next = more && t.IsDigit(next);
      if (s.p == '0' && digit_next) {
        form += '.';
      } else if (!digit_next) {
        if (!EndsWithBlank(form)) form += ' ';
        s.p = ' ';
      } else {
        form += EndsWithBlank(form) ? "." : " .";
        s.p = '.';
      }
    } else if (f == "-") {
      s.h = true;
      // A hyphen at the end of a word marks an open range: the number before it is aligned, and
      // the hyphen is not counted in `k`.
      if (!more || next == " ") {
        AlignLastNumber(form, false, t);
        if (!EndsWithBlank(form)) form += ' ';
        s.p = ' ';
      } else if (s.closed) {
        if (!EndsWithBlank(form)) {
          form += ' ';
          s.p = ' ';
        }
      } else {
        ++s.k;
        // The first hyphen aligns both ends of the range in four positions, so that ranges sort by
        // number. "V.1-12" becomes "V .   1   12": three blanks go in before the 1, then one blank
        // for the hyphen and two to widen the 12.
        if (s.k == 1) {
          AlignLastNumber(form, true, t);
          form += ' ';
          int n = 0;
          for (std::size_t j = i + 1; j < cs.size() && t.IsDigit(cs[j]); ++j) ++n;
          if (n >= 1 && n <= 3) form.append(static_cast<std::size_t>(4 - n), ' ');
          s.p = ' ';
        } else if (s.k == 2) {
          if (s.p == 'A') {
            form += ' ';
            s.p = ' ';
          }
        } else if (!EndsWithBlank(form)) {
          form += ' ';
          s.p = ' ';
        }
      }
    } else if (f.size() == 1 && IsAsciiDigit(static_cast<unsigned char>(f[0]))) {
      if (s.p == 'A') form += ' ';
      form += f;
      s.p = '0';
    } else if ((f.size() == 1 && IsAsciiUpper(static_cast<unsigned char>(f[0]))) ||
               t.IsCapital(c)) {
      if (!s.h && s.p == '0') form += ' ';
      form += t.Norm(c);
      s.p = 'A';
    } else {
      // Anything else stands alone between blanks, written as it came.
      if (s.p != ' ') form += ' ';
      form += c;
      form += ' ';
      s.p = ' ';
    }
  }
}

// Builds a class part of fixed width, then lets CutterWalk append the rest. "QA76 .B3 1990" gives
// "QA   76", blanks up to 19 positions, then "B 3   1990".
std::string LcForm(std::string_view call_number, bool utf8, CharTests& t) {
  std::string text = TrimmedCopy(call_number);
  text = text_rules::RemoveRepeatedCharacters(text, " ");
  text = text_rules::RemoveRepeatedCharacters(text, "-");
  text = text_rules::SafeUCase(text, utf8);
  // Trimming after each stop also removes stops with blanks between them.
  while (!text.empty() && text.back() == '.') {
    text.pop_back();
    text = TrimmedCopy(text);
  }

  const std::vector<std::string_view> cs = SplitCharacters(text, true);
  std::size_t at = 0;  // characters consumed
  std::string letters;
  while (at < cs.size() && at < 5 && t.IsCapital(cs[at])) letters += cs[at++];
  // The width depends on the letters alone, so classes with the same letters have their cutters
  // start in the same column.
  const std::size_t width = letters.empty() ? 20 : letters.size() + 17;

  // Class number: at most ten characters, the point dropped.
  std::size_t rest_from = letters.size();  // octet offset into `text`
  // Trimmed, so that "QA 76" and "QA76" give the same form.
  const std::string rest0 = TrimmedCopy(std::string_view(text).substr(rest_from));
  const std::vector<std::string_view> rc = SplitCharacters(rest0, true);
  std::string digits;
  long integer_part = -1;
  std::size_t used = 0;
  std::size_t octets = 0;
  for (; used < rc.size() && used < 10; ++used) {
    const std::string_view c = rc[used];
    if (t.IsDigit(c)) {
      digits += c;
    } else if (c == "." && used + 1 < rc.size() && t.IsDigit(rc[used + 1])) {
      integer_part = static_cast<long>(digits.size());
    } else {
      break;
    }
    octets += c.size();
  }
  std::string number;
  // Since the point is dropped, the blanks are counted from the whole-number part: "76.9" becomes
  // "  769", while "769" becomes " 769", and the units stay in the fourth position.
  if (integer_part >= 1 && integer_part <= 4) {
    number = std::string(static_cast<std::size_t>(4 - integer_part), ' ') + digits;
  } else if (integer_part >= 5 || digits.size() >= 5) {
    number = digits;
  } else {
    number = RightAlign4(digits);
  }
  std::string form = letters.empty() ? number : letters + " " + number;
  form.resize(width, ' ');

  std::string rest = TrimmedCopy(std::string_view(rest0).substr(octets));
  std::string overflow;
  {
    // Takes the digits that directly follow the class number: those beyond its ten characters, or
    // a separate number such as 1990 in "QA76 1990".
    const std::vector<std::string_view> oc = SplitCharacters(rest, true);
    std::size_t n = 0;
    for (std::size_t j = 0; j < oc.size() && t.IsDigit(oc[j]); ++j) {
      overflow += oc[j];
      n += oc[j].size();
    }
    rest = TrimmedCopy(std::string_view(rest).substr(n));
  }
  // Leading hyphens go, as CutterWalk would count one as a range.
  rest.erase(0, std::min(rest.find_first_not_of('-'), rest.size()));
  if (!overflow.empty()) {
    const std::size_t first_width =
        rest.empty() ? 0
                     : std::min<std::size_t>(
                           text_rules::Utf8Width(static_cast<unsigned char>(rest[0])), rest.size());
    if (!rest.empty() && t.IsDigit(std::string_view(rest).substr(0, first_width))) {
      // With another number after it, the overflow becomes the first word of the walk.
      rest = overflow + " " + rest;
    } else {
      // Otherwise it takes the last positions of the class part and a closing blank, so the width
      // stays the same: for "QA76 1990" five of the 19 positions are cut and "1990 " fills them.
      const std::size_t cut = std::min(form.size(), overflow.size() + 1);
      form.resize(form.size() - cut);
      form += overflow;
      form += ' ';
    }
  }
  // The point before the first cutter is dropped, so "QA76.B3" and "QA76 B3" agree.
  if (!rest.empty() && rest[0] == '.') rest = TrimmedCopy(std::string_view(rest).substr(1));
  CutterWalk(rest, form, t);
  return TrimmedCopy(form);
}

std::string SudocForm(std::string upper, bool utf8) {
  // Without a colon the whole number is stem and the book part is empty.
  if (upper.find(':') == std::string::npos) upper += ':';
  const std::size_t colon = upper.find(':');
  const std::string stem = TrimmedCopy(std::string_view(upper).substr(0, colon));
  std::string book = TrimmedCopy(std::string_view(upper).substr(colon + 1));

  // Digits and capitals here are the ASCII ones only, unlike in the Dewey and LC walks.
  auto is_digit = [](std::string_view c) {
    return c.size() == 1 && IsAsciiDigit(static_cast<unsigned char>(c[0]));
  };
  auto is_capital = [](std::string_view c) {
    return c.size() == 1 && IsAsciiUpper(static_cast<unsigned char>(c[0]));
  };

  std::string out;
  char p = ' ';
  const std::vector<std::string_view> sc = SplitCharacters(stem, utf8);
  for (std::size_t i = 0; i < sc.size(); ++i) {
    const std::string_view c = sc[i];
    if (is_capital(c)) {
      if (p == '0') out += ' ';
      out += c;
      p = 'A';
    } else if (is_digit(c)) {
      // A whole run of digits is aligned at once: "A 1.10" becomes "A", a blank, "   1", two
      // blanks and "  10". A letter directly before the run adds a blank, so "Y4" and "Y 4" agree.
      std::string run(c);
      while (i + 1 < sc.size() && is_digit(sc[i + 1])) run += sc[++i];
      if (p == 'A') out += ' ';
      out += RightAlign4(run);
      p = '0';
    } else if (c == " ") {
      if (!EndsWithBlank(out)) out += ' ';
      p = ' ';
    } else if (c == "." || c == "/" || c == "-") {
      // Point, slash and hyphen all become exactly two blanks, replacing any blank already there.
      out = TrimmedCopy(out) + "  ";
      p = ' ';
    }
  }
  // The delimiter parts stem from book and is written even when the book part is empty.
  out = TrimmedCopy(out) + "  " + text_rules::kDelimiter + " ";

  for (std::size_t at = book.find("  "); at != std::string::npos; at = book.find("  "))
    book.erase(at, 1);
  // Joins digits parted by a blank, so "1 2 3" becomes "123". The walk runs backwards, so an
  // erasure does not move the positions still to come. Double blanks must be gone first, as only a
  // single one is recognised.
  for (std::size_t i = book.size(); i-- > 0;) {
    if (book[i] == ' ' && i > 0 && i + 1 < book.size() &&
        IsAsciiDigit(static_cast<unsigned char>(book[i - 1])) &&
        IsAsciiDigit(static_cast<unsigned char>(book[i + 1])))
      book.erase(i, 1);
  }

  p = ' ';
  const std::vector<std::string_view> bc = SplitCharacters(book, utf8);
  for (std::size_t i = 0; i < bc.size(); ++i) {
    const std::string_view c = bc[i];
    const bool more = i + 1 < bc.size();
    const std::string_view next = more ? bc[i + 1] : std::string_view();
    if (is_capital(c)) {
      if (p == '0') out += ' ';
      out += c;
      p = 'A';
    } else if (is_digit(c)) {
      if (p == 'A') out += ' ';
      out += c;
      p = '0';
    } else if (c == " ") {
      if (!EndsWithBlank(out)) out += ' ';
      p = ' ';
    } else if (c == "/") {
      // A slash at the end or before a blank is dropped. After a digit it joins a capital, so
      // "990/A" becomes "990A", but parts other characters: "990/2" becomes "990 2".
      if (!more || next == " ") continue;
      if (p == '0') {
        if (is_capital(next)) {
          p = 'A';
        } else {
          out += ' ';
          p = ' ';
        }
      } else if (p == 'A' && is_digit(next)) {
        out += ' ';
        p = ' ';
      }
    } else if (c == ".") {
      out += " .";
      while (i + 1 < bc.size() && bc[i + 1] == " ") ++i;
      if (i + 1 < bc.size()) {
        // The mark is set to the kind of the next character, so that no blank comes between it and
        // the point: "V. 2" becomes "V .2".
        p = is_digit(bc[i + 1]) ? '0' : is_capital(bc[i + 1]) ? 'A' : ' ';
      }
    } else if (c == "-") {
      if (p == '0') {
        // Aligns the last word before the hyphen in four positions, as RightAlign4 does for the
        // run after it: "1-12" becomes "   1", a blank and "  12".
        const std::size_t blank = out.rfind(' ');
        const std::size_t start = blank == std::string::npos ? 0 : blank + 1;
        const std::size_t length = out.size() - start;
        if (length < 4) out.insert(start, 4 - length, ' ');
      }
      out = TrimmedCopy(out) + " ";
      p = ' ';
      std::string run;
      while (i + 1 < bc.size() && is_digit(bc[i + 1])) run += bc[++i];
      if (!run.empty()) {
        out += RightAlign4(run);
        p = '0';
      }
    }
  }
  return out;
}

}  // namespace

// `type` chooses the walk, and an unlisted type gets the plain form. An empty result can mean a
// failure as well as an empty call number.
std::string NormalizeCallNumber(std::string_view call_number, std::string_view type, bool utf8,
                                charset::Utf8CharClass& chars,
                                const std::function<void()>& yield) {
  // A failure inside a walk (say, memory) reads as "no normalised form",
  // which the ILS reader reports in its own terms; what the host's hook
  // throws to cancel is no such failure, and goes on to the caller.
  bool hook_threw = false;
  // Notes that an exception came from the hook, since by its type alone the handler below could
  // not tell it from a failure of the walk.
  const std::function<void()> watched_yield = [&yield, &hook_threw] {
    try {
      if (yield) yield();
    } catch (...) {
      hook_threw = true;
      throw;
    }
  };
  try {
    CharTests tests{chars};
    if (type == "1" || type == "D")
      return DeweyForm(text_rules::SafeUCase(call_number, utf8), tests, watched_yield);
    if (type == "0" || type == "2" || type == "L" || type == "N")
      return LcForm(call_number, utf8, tests);
    if (type == "3" || type == "S") return SudocForm(text_rules::SafeUCase(call_number, utf8), utf8);
    return PlainForm(text_rules::SafeUCase(call_number, utf8));
  } catch (const std::exception&) {
    if (hook_threw) throw;
    return std::string();
  }
}

}  // namespace text_forms

std::string Utf8MarcRecordClass::NormalizeCallNumber(std::string_view sCallNumber,
                                                     std::string_view sCallNumbertype) const {
  // Made anew for each call, because the character tests change its state and this method is
  // const.
  charset::Utf8CharClass chars;
  return text_forms::NormalizeCallNumber(sCallNumber, sCallNumbertype, utf8_mode_, chars,
                                         [this] { context_->Yield(); });
}

}  // namespace quillmend::marc
