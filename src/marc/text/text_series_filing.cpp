// The filing form of a series numbering: captions in many languages dropped,
// numbers as eight-digit groups, new-series and hors-serie designations
// reduced to "NEW SER" and "HORS SER", and leading series-title words removed,
// so that numberings naming the same place in a series file together.
#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "common/ascii.h"
#include "marc/generated/series_vocabulary_data.h"
#include "marc/text/text_forms_internal.h"
#include "marc/text/text_rules_internal.h"

namespace quillmend::marc::text_forms {
namespace {

namespace vocab = series_vocabulary;
using std::string;
using std::string_view;

// The single-octet marks are the last 15 entries, and FilingForm::Build cuts off that many in
// UTF-8. When one is added or removed, the count there has to follow.
constexpr string_view kLeadingStrip =
    "[](){}<>=:\"!#$%&'*+-.:;?@\\^_`|~\xA7\xA8\xA9\xC5\xAB\xAE\xB0\xB7\xB8\xB9\xC0\xC2\xC4\xC5\xC6";

// Character at 1-based position p; 0 stands for the empty character beyond
// either end (no text here holds a NUL that matters).
char At(string_view s, long p) {
  // Reading beyond either end is allowed, so callers can look at the neighbours of the first and
  // last character without testing the position.
  return p >= 1 && static_cast<std::size_t>(p) <= s.size() ? s[static_cast<std::size_t>(p - 1)] : '\0';
}
// Membership test: succeeds for the empty character.
bool OneOf(char c, string_view set) { return c == '\0' || set.find(c) != string_view::npos; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsUpper(char c) { return c >= 'A' && c <= 'Z'; }
bool IsLower(char c) { return c >= 'a' && c <= 'z'; }
bool IsLetter(char c) { return IsUpper(c) || IsLower(c); }

// Text from 1-based position p to the end (empty past the end).
string_view From(string_view s, long p) {
  if (p < 1) p = 1;
  return static_cast<std::size_t>(p) > s.size() ? string_view() : s.substr(static_cast<std::size_t>(p - 1));
}
// Text up to and including 1-based position p.
string_view UpTo(string_view s, long p) {
  if (p < 1) return string_view();
  return s.substr(0, std::min(s.size(), static_cast<std::size_t>(p)));
}
// Replaces `count` characters from 1-based position p; a count of zero inserts. The position must
// lie between 1 and one past the end, otherwise std::string::replace throws.
void Stuff(string& s, long p, long count, string_view with) {
  s.replace(static_cast<std::size_t>(p - 1), static_cast<std::size_t>(count), with);
}
// The length is signed so that positions can be counted down to zero and compared without wrapping
// round.
long Len(string_view s) { return static_cast<long>(s.size()); }

string Trimmed(string_view s) { return string(common::Trim(s)); }
// The result is a view into the argument. Where a word is kept beyond one expression, the
// comparison form it comes from is first held in a local string.
string_view FirstWord(string_view s) { return s.substr(0, s.find(' ')); }
string_view LastWord(string_view s) {
  const std::size_t b = s.rfind(' ');
  return b == string_view::npos ? s : s.substr(b + 1);
}
bool HasDigit(string_view s) {
  for (char c : s)
    if (IsDigit(c)) return true;
  return false;
}
// Reduces each run of blanks to one, but a single blank at the front or end remains; callers trim
// where that matters.
string Squeeze(string_view s) {
  string out;
  for (char c : s)
    if (c != ' ' || out.empty() || out.back() != ' ') out += c;
  return out;
}
// Trimming removes the joining blank when either side is empty, so appending to an empty key
// starts it cleanly.
void Append(string& f, string_view word) { f = Trimmed(f + " " + string(word)); }

// Build runs the steps in a fixed order: caption letters and number signs become a marker,
// CharacterPass reduces the characters, the text is split into segments, and words of the series
// title are taken off the finished key. The object keeps a reference to the marks, which must
// outlive it.
class FilingForm {
 public:
  explicit FilingForm(const SeriesNumberingMarks& marks) : marks_(marks) {
    // The marker stands where a caption was. Its blanks keep the neighbours apart, CharacterPass
    // lets a one-octet delimiter through, and AddDesignationWords skips it as a word of its own.
    marker_ = " " + marks.delimiter + " ";
  }

  string Build(string_view original_heading, string_view heading, string_view numbering);

  // The caption steps, also reached one by one through text/text_forms_internal.h.
  string ReplaceNumberingMark(string text, string_view mark) const;
  void ReplaceNumberSigns(string& w) const;
  string MarkVolumeLetterCaptions(string text, bool upper_first) const;
  string MarkSingleLetterCaptions(string_view letters, string text, bool upper_first) const;

 private:
  // The comparison form in which words are looked up in the vocabulary lists and compared with the
  // headings.
  string Cmp(string_view s) const { return Trimmed(text_rules::NormString(s, true, marks_.mode)); }

  bool IsNewSeriesPhrase(long p, string_view text, string_view a, string_view b) const;
  bool StartsWithRomanNumeralWord(string_view text) const;
  void CharacterPass(string& w) const;
  void AddNumberingSegment(string& f, string segment, string_view next, string_view prev, bool last) const;
  void AddDesignationWords(string& f, string& piece, bool slash, bool flushed, bool last_piece,
                           bool& series_word, bool& after_counter) const;
  string NormalizeDesignationWords(string_view text, bool norm_only) const;
  string RemoveOrdinalSuffixes(string_view text, bool last) const;
  void RemoveSeriesTitleWords(string_view original_heading, string_view heading, string& key) const;

  const SeriesNumberingMarks& marks_;
  string marker_;
};

// A mark after N, or after N and a full stop or colon, forms a number sign and becomes the marker
// together with these characters. Elsewhere it gives way to its comparison form, apart from the
// raised zero, which has rules of its own.
string FilingForm::ReplaceNumberingMark(string text, string_view mark) const {
  // An empty mark would match at each position, so it leaves the text alone.
  if (mark.empty() || text.find(mark) == string::npos) return text;
  const long l = Len(mark);
  const bool zero = mark == marks_.superscript0;
  // Going from right to left, a replacement shifts only text that has already been dealt with. The
  // text can shrink, which is why the end is tested again at each step.
  for (long p = Len(text); p >= 1; --p) {
    if (p + l - 1 > Len(text) || From(text, p).substr(0, mark.size()) != mark) continue;
    const char prev = At(text, p - 1);
    if (p > 1 && (prev == 'N' || prev == 'n')) {
      // The replacement starts one character early and is one longer, so the N goes with the mark.
      Stuff(text, p - 1, l + 1, marker_);
    } else if (p > 1 && (prev == '.' || prev == ':')) {
      if (p > 2 && (At(text, p - 2) == 'n' || At(text, p - 2) == 'N'))
        Stuff(text, p - 2, l + 2, marker_);
      else
        Stuff(text, p, l, Cmp(mark));
    } else if (p > 1 && prev == '8' && zero) {
      // A raised zero directly after an 8 is dropped and the 8 stays.
      Stuff(text, p, l, "");
    } else if (p > 1 && zero) {
      // a raised zero after any other character is part of the number
    } else {
      Stuff(text, p, l, Cmp(mark));
    }
  }
  return text;
}

// The codes are sought in a copy with ASCII capitals, which has the same length as the text, so a
// position in one holds for the other. They match anywhere, inside a word too.
void FilingForm::ReplaceNumberSigns(string& w) const {
  string upper(w);
  for (char& c : upper)
    if (IsLower(c)) c = static_cast<char>(c - 'a' + 'A');
  static constexpr string_view kCodes[] = {"N.O", "N:O", "N:R", "N;O"};
  bool any = false;
  for (auto code : kCodes) any = any || upper.find(code) != string::npos;
  if (!any) return;
  for (auto code : kCodes) {
    for (std::size_t q; (q = upper.find(code)) != string::npos;) {
      // Both strings receive the marker, otherwise their positions would drift apart after the
      // first replacement.
      upper.replace(q, 3, marker_);
      w.replace(q, 3, marker_);
    }
  }
}

bool FilingForm::StartsWithRomanNumeralWord(string_view text) const {
  const string form = Cmp(text);
  string_view rest = form;
  string_view word = FirstWord(rest);
  // A leading V may be the volume caption, so it is passed over and the word after it decides: "V
  // XII" counts as Roman, "V 12" does not.
  while (word == "V") {
    const std::size_t b = rest.find(' ');
    rest = b == string_view::npos ? string_view() : rest.substr(b + 1);
    word = FirstWord(rest);
  }
  // An empty word passes this loop, so a text of nothing but V counts as a Roman numeral.
  for (char c : word)
    if (string_view("IVXLCDM").find(c) == string_view::npos) return false;
  return true;
}

// Replaces a V that serves as volume caption by the marker and leaves one that is the numeral five
// or an initial. The characters on both sides decide, so this must run while case and punctuation
// are still there.
string FilingForm::MarkVolumeLetterCaptions(string text, bool upper_first) const {
  const string_view captions = vocab::kNumberingCaptionWords;
  for (char r : upper_first ? string_view("Vv") : string_view("v")) {
    // A text that is just the letter, with or without a full stop, has no number for it to
    // introduce.
    if (text.find(r) == string::npos || text.size() == 1 || (text.size() == 2 && text[1] == '.')) continue;
    const long l = Len(text);
    for (long p = l; p >= 1; --p) {
      if (At(text, p) != r) continue;
      bool examine = false;
      if (p == l) {
        examine = false;
      } else if (p > 1) {
        if (OneOf(At(text, p - 1), ";.,({<[ ")) {
          // A capital V that stands between two digits and is followed by a blank, as in "2 V 3",
          // is not taken for a caption.
          examine = !(r == 'V' && p > 2 && IsDigit(At(text, p - 2)) && At(text, p + 1) == ' ' &&
                      IsDigit(At(text, p + 2)));
        } else {
          // After other characters the letter counts only as a small v behind a hyphen.
          examine = UpTo(text, p).substr(static_cast<std::size_t>(p - 2)) == "-v";
        }
      } else {
        examine = true;
      }
      if (!examine) continue;
      const char follower = At(text, p + 1);
      bool replace = false;
      // "v12" is a caption with its number, whereas "V12" is left as it is.
      if (r == 'v' && IsDigit(follower)) {
        replace = true;
      } else if (follower == ' ') {
        if (OneOf(At(text, p + 2), "0123456789.")) {
          replace = true;
        } else {
          // When a numbering caption follows, the v is redundant and goes at once, without the
          // later test for a digit.
          if (InWordList(captions, FirstWord(Cmp(From(text, p + 2))))) Stuff(text, p, 1, marker_);
          continue;
        }
      } else if (follower == '.' && r == 'V') {
        // In a text that opens with a Roman numeral, or directly after another full stop, "V." is
        // read as a numeral or an initial.
        if (StartsWithRomanNumeralWord(text) || (p > 1 && At(text, p - 1) == '.')) continue;
        // A capital followed by more than a full stop starts a word, so the V before it is a
        // caption. In "V.A." it is one of several initials and does not pass here.
        if (IsUpper(At(text, p + 2)) && !OneOf(At(text, p + 3), ".")) {
          replace = true;
        } else {
          const string after = Trimmed(From(text, p + 2));
          const bool caption = InWordList(captions, FirstWord(Cmp(after)));
          if (p == 1) {
            replace = caption;
          } else {
            const string before = Trimmed(UpTo(text, p - 1));
            // After a caption word the V is the number that the caption announces, so it stays.
            if (InWordList(captions, LastWord(Cmp(before)))) {
              replace = false;
            } else {
              // Between a number with a full stop and a further number, as in "3. V. 4", the V is
              // kept.
              replace = !(before.size() >= 2 && before.back() == '.' && IsDigit(before[before.size() - 2]) &&
                          IsDigit(At(after, 1)));
            }
          }
        }
      } else if (follower == '.' && r == 'v') {
        // The text before the letter is looked up whole, between blanks. If it is itself a caption
        // beginning with V, the v after it is its number.
        const string fb = " " + Cmp(UpTo(text, p - 1)) + " ";
        replace = !(captions.find(fb) != string_view::npos && fb[1] == 'V');
      }
      if (!replace) continue;
      if (!HasDigit(From(text, p))) break;
      Stuff(text, p, 1, marker_);
    }
  }
  return Trimmed(text);
}

// Tells whether the letter at p forms a designation with a word from list `a` on exactly one side.
// Such a letter belongs to the phrase and must not be marked as a caption.
bool FilingForm::IsNewSeriesPhrase(long p, string_view text, string_view a, string_view b) const {
  // Two positions are skipped: the letter and the character that follows it, usually a full stop
  // or blank.
  const string after_form = Cmp(From(text, p + 2));
  const string_view w = FirstWord(after_form);
  const bool after = !w.empty() && InWordList(a, w);
  bool before = false;
  if (p >= 2) {
    const string bt = Trimmed(UpTo(text, p - 1));
    // A comma ends the phrase, so the word before it is not paired with the letter.
    if (bt.empty() || bt.back() != ',') {
      const string form = Cmp(bt);
      const std::size_t blank = form.rfind(' ');
      const string_view x = LastWord(form);
      const string_view rest = blank == string::npos ? string_view(form) : string_view(form).substr(0, blank);
      // If a word from `b` comes before it, the word from `a` already has its partner and is not
      // free for this letter.
      if (!x.empty() && InWordList(a, x)) before = !(!rest.empty() && InWordList(b, LastWord(rest)));
    }
  }
  return after != before;
}

// Handles the caption letters other than V. Each letter found in the text starts a scan from the
// right; `filtered` spares the letters of a series designation, and `process` judges the rest by
// the character that follows.
string FilingForm::MarkSingleLetterCaptions(string_view letters, string text, bool upper_first) const {
  const string_view captions = vocab::kNumberingCaptionWords;
  string upper_letters(letters), lower_letters(letters);
  for (char& c : upper_letters)
    if (IsLower(c)) c = static_cast<char>(c - 'a' + 'A');
  for (char& c : lower_letters)
    if (IsUpper(c)) c = static_cast<char>(c - 'A' + 'a');
  enum class Outcome { kLeft, kReplaced, kSer };

  // Without `upper_first` only the pass for small letters runs.
  for (int pass = upper_first ? 0 : 1; pass < 2; ++pass) {
    const bool upper = pass == 0;
    const string& set = upper ? upper_letters : lower_letters;

    // At the start of the text a known caption must follow the letter. Further in, the word before
    // must not be a caption, because the letter would then be what that caption counts.
    auto word_test = [&](long p) {
      const string wa_form = Cmp(From(text, p + 2));
      const string_view wa = FirstWord(wa_form);
      const bool listed = !wa.empty() && (InWordList(vocab::kSingleLetterCaptions, wa) || InWordList(captions, wa));
      if (p == 1) return listed;
      const string wb_form = Cmp(UpTo(text, p - 1));
      return !InWordList(captions, LastWord(wb_form));
    };
    auto process = [&](long p, char c) -> Outcome {
      const char n = At(text, p + 1);
      bool replace = false;
      if (n == ' ') {
        // Before a blank a small letter is a caption, so "t 3" is marked and "T 3" is not.
        replace = !upper;
      } else if (IsLetter(n)) {
        replace = false;
      } else if (n == ':' || n == ',') {
        if (upper) return Outcome::kLeft;
        replace = IsDigit(At(Cmp(From(text, p + 2)), 1)) || word_test(p);
      } else if (n == '.') {
        const string w = Cmp(From(text, p + 2));
        if (IsDigit(At(w, 1))) {
          if (p <= 2) {
            replace = true;
          } else {
            const string b = Trimmed(UpTo(text, p - 1));
            // A capital with a full stop just before the letter makes both of them initials: the F
            // in "A.F.3" stays.
            replace = !(b.size() >= 2 && b.back() == '.' && IsUpper(b[b.size() - 2]));
          }
        } else if (!upper) {
          replace = true;
        } else {
          const string a = Trimmed(From(text, p + 2));
          if (IsUpper(At(a, 1))) {
            // After a capital letter and its full stop, a longer word shows that the letter is a
            // caption, while another initial or the end of the text shows that it is not.
            replace = !OneOf(At(a, 2), ".");
          } else if (p == 1) {
            replace = word_test(p);
          } else {
            const string b = Trimmed(UpTo(text, p - 1));
            if (b.size() < 2 || b.back() != '.') {
              replace = word_test(p);
            } else if (IsUpper(b[b.size() - 2])) {
              replace = false;
            } else if (IsDigit(b[b.size() - 2]) && OneOf(c, "FPS")) {
              // After a number, as in "3.S. t.4", the letter stands for the series. Letter and
              // full stop together give way to "SER", not to the marker.
              Stuff(text, p, 2, " SER ");
              return Outcome::kSer;
            } else {
              replace = word_test(p);
            }
          }
        }
      }
      if (!replace) return Outcome::kLeft;
      Stuff(text, p, 1, marker_);
      return Outcome::kReplaced;
    };
    // Each letter is tested against the words that could complete it: F, P and S need a new-series
    // word beside them, H and N a series word. S is tried with the hors-serie words too.
    auto filtered = [&](long p, char c) {
      switch (c) {
        case 'f': case 'F': case 'p': case 'P':
          return IsNewSeriesPhrase(p, text, vocab::kNewSeriesWords, vocab::kSeriesWords);
        case 's': case 'S':
          return IsNewSeriesPhrase(p, text, vocab::kNewSeriesWords, vocab::kSeriesWords) ||
                 IsNewSeriesPhrase(p, text, vocab::kHorsSerieWords, vocab::kSeriesWords);
        case 'h': case 'H':
          return IsNewSeriesPhrase(p, text, vocab::kSeriesWords, vocab::kHorsSerieWords);
        case 'n': case 'N':
          return IsNewSeriesPhrase(p, text, vocab::kSeriesWords, vocab::kNewSeriesWords);
        default:
          return false;
      }
    };

    // The length is fixed before any change. If the text has become shorter, At returns the empty
    // character and the loop passes on.
    const long l0 = Len(text);
    for (long i = 1; i <= l0; ++i) {
      const char c = At(text, i);
      if (c == '\0' || set.find(c) == string::npos) continue;
      if (text.size() == 1) continue;
      if (text.size() == 2) {
        if (text[1] != '.') process(1, c);
        continue;
      }
      // The scan runs from the right, so this says whether a digit follows the letter somewhere.
      // Without one there is nothing it could be the caption of.
      bool digit_seen = false;
      for (long p = Len(text); p >= 1; --p) {
        const char ch = At(text, p);
        if (IsDigit(ch)) {
          digit_seen = true;
          continue;
        }
        if (!digit_seen || ch != c || filtered(p, c)) continue;
        const char prev = At(text, p - 1);
        bool go = false;
        // A caption letter begins the text or follows a separator. After an opening bracket it
        // also needs punctuation or a closing bracket behind it.
        if (p == 1) go = true;
        else if (OneOf(prev, "[({<")) go = OneOf(At(text, p + 1), ":,.])>");
        else if (OneOf(prev, ".,: ")) go = true;
        if (!go) continue;
        const Outcome o = process(p, c);
        if (p == 1 && o != Outcome::kSer) break;
      }
    }
  }
  return Trimmed(text);
}

// Rewrites the text from right to left: letters become capitals, brackets and punctuation become
// breaks or blanks, and other characters take their comparison form. Comma, semicolon, slash and
// delimiter stay, since Build splits at the first three and the last marks a caption.
void FilingForm::CharacterPass(string& w) const {
  const long o = Len(w);
  for (long p = o; p >= 1; --p) {
    // Removals can leave the text shorter than the position reached.
    if (p > Len(w)) continue;
    const char c = At(w, p);
    if (OneOf(c, "[(<{=")) {
      // An opening bracket starts a new segment, so "12 (3)" becomes "12 ; 3 ". At the very front
      // there is nothing to part it from and it just goes.
      Stuff(w, p, 1, p == 1 ? "" : "; ");
    } else if (string_view("])>}:.#+&").find(c) != string_view::npos) {
      Stuff(w, p, 1, " ");
    } else if (c == '\\') {
      Stuff(w, p, 1, "/");
    } else if (c == '/' || c == ',' || c == ';' || c == ' ' || marks_.delimiter == string_view(&w[p - 1], 1)) {
    } else if (c == '-') {
      // The article at the front is recognised in small letters because the pass has not reached
      // it yet. All text to its right is finished, so the pass can stop here.
      if (p == 3 && w.compare(0, 2, "al") == 0) {
        w = Trimmed(From(w, 4));
        return;
      }
      // A hyphen that ended the original text joins nothing and is dropped.
      if (p >= 4 && p == o) {
        Stuff(w, p, 1, "");
        continue;
      }
      if (p >= 4 && From(w, p - 3).substr(0, 4) == " al-") {
        Stuff(w, p - 3, 4, " ");
        continue;
      }
      bool drop = false;
      if (p == 1) {
        drop = true;
      } else {
        const char prev = At(w, p - 1), next = At(w, p + 1);
        if (IsDigit(prev)) {
          // A small letter to the right has already become a capital, so "12-a" and "12-A" both
          // keep the hyphen.
          drop = !IsUpper(next);
        } else if (IsLetter(prev)) {
          const char up = IsLower(next) ? static_cast<char>(next - 'a' + 'A') : next;
          // Between letters, or at the end of the text, the hyphen stays for the later steps to
          // judge.
          if (next == '\0' || IsUpper(up)) {
            drop = false;
          } else if (IsDigit(next)) {
            drop = true;
          } else {
            Stuff(w, p, 1, " ");
            continue;
          }
        } else {
          drop = true;
        }
      }
      if (!drop) continue;
      // A dropped hyphen leaves a blank between two numbers, otherwise "12-3" would read as 123.
      // Elsewhere the two sides are closed up, and "A-3" becomes "A3".
      const bool between_numbers = 1 < p && p < Len(w) && IsDigit(At(Trimmed(From(w, p + 1)), 1)) && [&] {
        const string before = Cmp(UpTo(w, p - 1));
        return !before.empty() && IsDigit(before.back());
      }();
      Stuff(w, p, 1, between_numbers ? " " : "");
    } else if (IsUpper(c)) {
    } else if (IsLower(c)) {
      w[static_cast<std::size_t>(p - 1)] = static_cast<char>(c - 'a' + 'A');
    } else if (IsDigit(c)) {
      // When the two octets before a digit are found among the superscript or subscript digits, a
      // blank is inserted, so that the raised or lowered number does not run into the ordinary
      // one.
      if (p > 2) {
        const string_view two = From(w, p - 2).substr(0, 2);
        if ((!marks_.superscripts.empty() && marks_.superscripts.find(two) != string::npos) ||
            (!marks_.subscripts.empty() && marks_.subscripts.find(two) != string::npos))
          Stuff(w, p, 0, " ");
      }
    } else {
      // Whole characters in UTF-8, so that a multi-octet letter reaches its
      // comparison form intact rather than as stray octets.
      long start = p;
      long count = 1;
      if (marks_.mode.utf8 && static_cast<unsigned char>(c) >= 0x80) {
        while (start > 1 && (static_cast<unsigned char>(At(w, start)) & 0xC0) == 0x80) --start;
        // At this point `start` is on the lead octet, and the count covers the octets from there
        // to p.
        count = p - start + 1;
        const unsigned char lead = static_cast<unsigned char>(At(w, start));
        const long width = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
        if (width < count) {  // a stray continuation octet: on its own
          start = p;
          count = 1;
        }
      }
      Stuff(w, start, count, Cmp(string_view(w).substr(static_cast<std::size_t>(start - 1),
                                                      static_cast<std::size_t>(count))));
      // Continues to the left of the whole character, so its earlier octets are not treated a
      // second time.
      p = start;
    }
  }
}

// --- Designation words and ordinals ------------------------------------------

bool HasSeriesNeighbourWord(string_view before, string_view after) {
  // One-letter words are refused before the lists are asked, so a stray letter does not justify
  // cutting a suffix.
  auto fits = [](string_view w) {
    if (w.size() < 2) return false;
    if (InWordList(vocab::kSeriesWords, w)) return true;
    return InWordList(vocab::kSeriesNeighbourWords, w);
  };
  const string b = Trimmed(before), a = Trimmed(after);
  return (!b.empty() && fits(LastWord(b))) || (!a.empty() && fits(FirstWord(a)));
}

// Cuts ordinal endings so that "2ND SER" and "2 SER" file alike. English endings go wherever they
// stand; the others need a series word or a related word beside the number.
string FilingForm::RemoveOrdinalSuffixes(string_view text, bool last) const {
  string done;
  string rest = Trimmed(text);
  while (!rest.empty()) {
    const std::size_t b = rest.find(' ');
    string word = rest.substr(0, b);
    rest = b == string::npos ? string() : Trimmed(string_view(rest).substr(b + 1));
    // Only a word that starts with a digit and has more to it can carry an ending.
    if (word.size() > 1 && IsDigit(word[0])) {
      std::size_t i = 0;
      while (i < word.size() && IsDigit(word[i])) ++i;
      if (i < word.size()) {
        // The blanks around the ending make it match a whole entry in the lists below.
        const string s = " " + word.substr(i) + " ";
        // The last digit selects the endings. TH is in each list, so 11TH, 12TH and 13TH are
        // covered as well.
        const char d = word[i - 1];
        // In the last segment, when words without any digit follow, a single letter after the
        // number may be a designation of its own, so it is kept.
        const bool quiet = !rest.empty() && !HasDigit(rest) && last;
        string_view at_once, with_neighbour, loud;
        bool d_suffix = false;
        switch (d) {
          case '1': at_once = " ST TH "; with_neighbour = " RE ERE "; loud = " A O E "; break;
          case '2': at_once = " ND TH "; with_neighbour = " ME EME "; loud = " A D E O "; d_suffix = true; break;
          case '3': at_once = " RD TH "; with_neighbour = " ME EME "; loud = " A E O "; d_suffix = true; break;
          default: at_once = " TH "; with_neighbour = " ME EME "; loud = " A O E "; break;
        }
        bool cut = at_once.find(s) != string_view::npos;
        if (!cut) {
          const bool neighbour_suffix = with_neighbour.find(s) != string_view::npos || (d_suffix && s == " D ");
          const bool loud_suffix = !quiet && loud.find(s) != string_view::npos;
          // The words already finished lie to the left and the untouched ones to the right, so a
          // neighbour on either side is enough.
          cut = (neighbour_suffix || loud_suffix) && HasSeriesNeighbourWord(done, rest);
        }
        if (cut) word.resize(i);
      }
    }
    Append(done, word);
  }
  return done;
}

// Reduces words without numbers: new-series phrases become "NEW SER", chapter words go, and known
// abbreviations take one common form. With `norm_only` the text is just normalized.
string FilingForm::NormalizeDesignationWords(string_view text, bool norm_only) const {
  string s = Cmp(text);
  if (norm_only) return s;
  string r;
  while (!s.empty()) {
    const std::size_t b = s.find(' ');
    const string w = s.substr(0, b);
    s = b == string::npos ? string() : Trimmed(string_view(s).substr(b + 1));
    if (InWordList(vocab::kNewSeriesAbbreviations, w)) {
      Append(r, "NEW SER");
      continue;
    }
    // The list that would complete the pair. A new-series word looks for a series word and the
    // other way round, so both word orders are caught.
    string_view other;
    if (InWordList(vocab::kNewSeriesWords, w)) other = vocab::kSeriesWords;
    else if (InWordList(vocab::kSeriesWords, w)) other = vocab::kNewSeriesWords;
    if (!other.empty()) {
      if (!s.empty() && InWordList(other, FirstWord(s))) {
        Append(r, "NEW SER");
        const std::size_t nb = s.find(' ');
        s = nb == string::npos ? string() : Trimmed(string_view(s).substr(nb + 1));
        continue;
      }
      // The partner may already be in the result, for instance when a chapter word between the two
      // was dropped. It is taken back and the pair is written in its place.
      if (!r.empty() && InWordList(other, LastWord(r))) {
        const std::size_t lb = r.rfind(' ');
        r = lb == string::npos ? "NEW SER" : r.substr(0, lb) + " NEW SER";
        continue;
      }
    } else if (InWordList(vocab::kChapterWords, w)) {
      continue;
    }
    const string canonical = CanonicalAbbreviation(vocab::kDesignationAbbreviations, w);
    // An empty canonical form means that the list has none, and the word stands as it is.
    Append(r, canonical.empty() ? w : canonical);
  }
  return Squeeze(r);
}

// Moves the text between two numbers into the key, word by word. Caption words are dropped,
// designations are reduced, and a plain series word is reported through `series_word`, because
// AddNumberingSegment decides where its "SER" goes.
void FilingForm::AddDesignationWords(string& f, string& piece, bool slash, bool flushed, bool last_piece,
                                     bool& series_word, bool& after_counter) const {
  string t = Trimmed(piece);
  // The caller's token is emptied at once, as the paths below return at different points.
  piece.clear();
  if (last_piece) {
    f = Trimmed(f + " " + NormalizeDesignationWords(t, slash));
    return;
  }
  // A segment that is a single series word belongs to the number before it. "SER" is put in front
  // of that number, so "00000002" becomes "SER 00000002".
  if (t.find(' ') == string::npos && !flushed && InWordList(vocab::kSeriesWords, t) && t.size() >= 4) {
    const std::size_t lb = f.rfind(' ');
    if (lb == string::npos) f = "SER " + f;
    else if (IsDigit(At(f, static_cast<long>(lb) + 2))) f.insert(lb + 1, "SER ");
    else f += " SER";
    series_word = false;
    return;
  }
  // Takes the first word off the remaining text, so an empty `t` afterwards means that the piece
  // has ended.
  auto next_word = [&t]() {
    const std::size_t b = t.find(' ');
    string w = t.substr(0, b);
    t = b == string::npos ? string() : Trimmed(string_view(t).substr(b + 1));
    return w;
  };
  while (!t.empty()) {
    const string w = next_word();
    enum class Kind { kNone, kNew, kHors, kSeries } kind = Kind::kNone;
    string_view other;
    if (w == marks_.delimiter) continue;
    if (InWordList(vocab::kNewSeriesWords, w)) {
      kind = Kind::kNew;
      other = vocab::kSeriesWords;
    } else if (InWordList(vocab::kHorsSerieWords, w)) {
      kind = Kind::kHors;
      other = vocab::kSeriesWords;
    } else if (InWordList(vocab::kNewSeriesAbbreviations, w)) {
      Append(f, "NEW SER");
      return;
    } else if (InWordList(vocab::kSeriesWords, w)) {
      const string ft = Trimmed(f);
      if (!ft.empty()) {
        const string_view lw = LastWord(ft);
        // The asterisks tie the comparison to the beginning of an entry. A series word after a
        // word beginning with GANZ or WHOL is kept as an ordinary word.
        const bool whole = lw.size() >= 4 && string_view("*GANZ *WHOL").find("*" + string(lw.substr(0, 4))) !=
                                                  string_view::npos;
        // With no number on either side the series word designates nothing and stays as ordinary
        // text.
        if (whole || (!IsDigit(ft.back()) && !t.empty() && !IsDigit(t[0]))) {
          Append(f, w);
          continue;
        }
      }
      kind = Kind::kSeries;
      other = vocab::kNewSeriesWords;
    } else if (InWordList(vocab::kNumberingCaptionWords, w)) {
      // When the piece ends with such a word a number comes next, and the flag is carried over
      // that number to the following piece.
      if (InWordList(vocab::kCounterPrefixWords, w) && t.empty()) after_counter = true;
      continue;
    } else if (InWordList(vocab::kCounterPrefixWords, w) && t.empty()) {
      after_counter = true;
      continue;
    } else {
      const string form = Cmp(w);
      // The first ordinary word after the number uses up the flag and is dropped if it is a
      // counter word.
      if (after_counter) {
        after_counter = false;
        if (InWordList(vocab::kCounterWords, form)) continue;
      }
      // In segments next to a slash words are not replaced by abbreviations and just take their
      // comparison form.
      const string canonical = slash ? string() : CanonicalAbbreviation(vocab::kWordAbbreviations, w);
      Append(f, canonical.empty() ? form : canonical);
      continue;
    }
    // A designation word: new-series, hors-serie or series.
    if (t.empty()) {
      // At the end of the piece a single letter is kept. A longer series word is only reported,
      // and longer new-series or hors-serie words without a partner are left out.
      if (w.size() == 1) Append(f, w);
      else if (kind == Kind::kSeries) series_word = true;
      return;
    }
    // Both words of the pair are consumed and a single designation takes their place.
    if (InWordList(other, FirstWord(t))) {
      next_word();
      Append(f, kind == Kind::kHors ? "HORS SER" : "NEW SER");
      continue;
    }
    if (kind == Kind::kSeries) {
      if (w.size() == 1) Append(f, w);
      else series_word = true;
    } else if (kind == Kind::kHors) {
      const string_view lw = LastWord(f);
      // An H or HORS already in the key is the first half of the phrase, so it is taken back
      // before the full designation is written.
      if (!f.empty() && (lw == "H" || lw == "HORS")) {
        const std::size_t lb = f.rfind(' ');
        f = lb == string::npos ? string() : f.substr(0, lb);
        Append(f, "HORS SER");
      } else {
        Append(f, w);
      }
    } else {
      Append(f, w);
    }
  }
}

// --- Segments and numbers -------------------------------------------------------

void AddPaddedNumber(string& f, string& number) {
  // Up to seven digits are filled to eight, so 12 becomes "00000012"; longer numbers stay whole.
  // The test also keeps the subtraction from wrapping below zero.
  if (number.size() <= 7) f += " " + string(8 - number.size(), '0') + number;
  else f += " " + number;
  f = Trimmed(f);
  // The caller uses the same string for its next token.
  number.clear();
}

// Walks through one segment, switching between number and text. Numbers are padded into the key
// and the text between them goes through AddDesignationWords. Afterwards "SER" is moved in front
// of the number it belongs to.
void FilingForm::AddNumberingSegment(string& f, string segment, string_view next, string_view prev,
                                     bool last) const {
  // The key before this segment and its length are kept, so that the later steps can tell the new
  // part from the old and rebuild it.
  const string f0 = f;
  const std::size_t n = f.size();
  // Measured before the ordinal endings are cut, so the loop skips positions beyond the shortened
  // text.
  const long count = Len(segment);
  bool in_number = IsDigit(At(segment, 1));
  const bool slash = next == "/" || prev == "/";
  segment = RemoveOrdinalSuffixes(segment, last);
  string token;
  bool flushed = false, had_text = false, series_first = false, after_counter = false, series_word = false;
  for (long i = 1; i <= count; ++i) {
    if (i > Len(segment)) continue;
    const char ch = At(segment, i);
    if (ch == ' ') {
      if (in_number) {
        flushed = true;
        AddPaddedNumber(f, token);
        if (i >= count) break;
        // Looks at the next character, so that two numbers parted by a blank are taken as two
        // numbers.
        in_number = IsDigit(At(segment, i + 1));
      } else {
        token += ch;
      }
    } else if (in_number && IsDigit(ch)) {
      token += ch;
    } else if (in_number) {
      flushed = true;
      AddPaddedNumber(f, token);
      // The hyphen records that the text was attached to the number: "12A" gives the number 12 and
      // the text "-A".
      token = string("-") + ch;
      in_number = false;
    } else if (!IsDigit(ch)) {
      token += ch;
    } else {
      flushed = true;
      string piece = token;
      // Here the text ran straight into the digit, as in "A3", and the hyphen marks it as
      // attached. In "A 3" the piece ends in a blank and gets none.
      if (!piece.empty() && IsUpper(piece.back())) piece += '-';
      series_word = false;
      AddDesignationWords(f, piece, slash, flushed, false, series_word, after_counter);
      // Only a series word in the first text of the segment may put "SER" at its front.
      if (series_word && !had_text) series_first = true;
      had_text = true;
      token = string(1, ch);
      in_number = true;
    }
  }
  if (!token.empty()) {
    if (in_number) {
      AddPaddedNumber(f, token);
    } else {
      series_word = false;
      // A part without a number between two slashes is treated like the end of the numbering.
      const bool last_piece = last || (next == "/" && prev == "/" && !flushed);
      AddDesignationWords(f, token, slash, flushed, last_piece, series_word, after_counter);
      if (series_word && !had_text) series_first = true;
    }
  }
  // "SER" is inserted before what this segment added, unless it is there already. With "00000003"
  // in the key, "SERIES 2" gives "00000003 SER 00000002".
  if (series_first && string_view(f).substr(std::min(n, f.size())).find("SER") == string_view::npos) {
    if (n == 0) f = Trimmed("SER " + f);
    else if (n < f.size()) f.insert(std::min(n + 1, f.size()), "SER ");
    else f += " SER";
  }
  // A series word at the end of the segment: the number moves behind "SER".
  string fresh = f0.empty() ? f : Trimmed(string_view(f).substr(std::min(n, f.size())));
  const std::size_t lb = fresh.rfind(' ');
  // Something must stand before the series word, as the word alone has no number to move.
  if (lb != string::npos && lb + 1 > 2 && InWordList(vocab::kSeriesWords, fresh.substr(lb + 1))) {
    fresh = fresh.substr(0, lb) + " SER";
  } else if (!(fresh.size() >= 4 && fresh.compare(fresh.size() - 4, 4, " SER") == 0)) {
    return;
  }
  const string part = Trimmed(string_view(fresh).substr(0, fresh.size() - 4));
  const std::size_t pb = part.rfind(' ');
  if (pb == string::npos) {
    // A digit in first place and a zero in third is what padding gives a short number, so
    // "00000002 SER" turns into "SER 00000002".
    if (IsDigit(At(part, 1)) && At(part, 3) == '0') f = Trimmed(f0 + " SER " + part);
  } else {
    const string rest = part.substr(0, pb);
    const string_view lastw = string_view(part).substr(pb + 1);
    // A single A, D or E between number and "SER" is an ending that was not cut earlier, and it is
    // left out when the parts change places.
    if (rest.find(' ') == string::npos && IsDigit(At(rest, 1)) && At(rest, 3) == '0' &&
        (lastw == "A" || lastw == "D" || lastw == "E"))
      f = Trimmed(f0 + " SER " + rest);
  }
}

// --- Series-title words --------------------------------------------------------

string Initials(string_view words, string_view skip_list) {
  string out;
  std::size_t i = 0;
  while (i < words.size()) {
    while (i < words.size() && words[i] == ' ') ++i;
    if (i >= words.size()) break;
    const std::size_t e = std::min(words.find(' ', i), words.size());
    const string_view w = words.substr(i, e - i);
    // An empty skip list keeps the initials of all words, since the look-up is not made then.
    if (skip_list.empty() || !InWordList(skip_list, w)) out += w[0];
    i = e;
  }
  return out;
}

// Tries to recognise the leading words of the key as the series title, first as an acronym, then
// as title words, as an abbreviated title, and at last word by word. Most steps are followed by a
// test that stops as soon as a number stands first.
void FilingForm::RemoveSeriesTitleWords(string_view original_heading, string_view heading, string& key) const {
  // This also holds for an empty key, so the steps end when nothing is left.
  auto digit_first = [&key] { return OneOf(At(key, 1), "0123456789"); };
  if (digit_first() || key.compare(0, 5, "HORS ") == 0) return;
  // The fourth character is compared too, and it must be a blank. Keys beginning with these words
  // are designations and not titles.
  if (key.size() >= 4 && string_view("*NEW *SER *SUP *").find("*" + key.substr(0, 4) + "*") != string_view::npos)
    return;
  // Divides the key before the first word that begins with a digit and gives the words before it
  // with and without blanks. Without such a word `rest` stays empty, and a step that assigns it
  // empties the key.
  auto split = [&key](string& lead_joined, string& lead_spaced, std::size_t& leading, string& rest) {
    lead_joined.clear();
    lead_spaced.clear();
    leading = 0;
    rest.clear();
    std::size_t i = 0;
    while (i < key.size()) {
      const std::size_t e = std::min(key.find(' ', i), key.size());
      if (IsDigit(key[i])) {
        rest = key.substr(i);
        return;
      }
      lead_joined += key.substr(i, e - i);
      if (!lead_spaced.empty()) lead_spaced += ' ';
      lead_spaced += key.substr(i, e - i);
      ++leading;
      i = e + 1;
    }
  };
  const string_view first = FirstWord(key);
  // A first word made of Roman letters may be the number itself, so later steps treat it with
  // care. If it is the whole key the flag stays false.
  bool roman_first = key.find(' ') != string::npos;
  for (char c : first)
    if (string_view("IVXLCDM").find(c) == string_view::npos) roman_first = false;

  string lead, lead_spaced, rest;
  std::size_t leading = 0;
  // The initials are taken with and without the stop words, since an acronym may use either.
  string init_all = Initials(heading, ""), init = Initials(heading, vocab::kTitleStopWords);
  string init_o_all, init_o;
  if (original_heading.find('-') != string_view::npos) {
    const string form = Cmp(original_heading);
    init_o_all = Initials(form, "");
    init_o = Initials(form, vocab::kTitleStopWords);
  }
  // Joining the words lets "S I L V" match as well as "SILV". For a heading STUDIES IN LATIN VERSE
  // the key "SILV 00000012" becomes "00000012". A single letter would match too easily and is not
  // tried.
  auto acronym = [&]() {
    split(lead, lead_spaced, leading, rest);
    if (lead.size() > 1 && lead != "SER" &&
        (init_all.find(lead) != string::npos || init_o_all.find(lead) != string::npos ||
         init.find(lead) != string::npos || init_o.find(lead) != string::npos)) {
      key = rest;
      return true;
    }
    return false;
  };
  bool removed = acronym();
  // For a heading with a bracketed addition, the addition is moved to the front and the initials
  // are taken in that order. The new `init` also serves the word-by-word step at the end.
  if (!removed && original_heading.find('(') != string_view::npos) {
    const std::size_t paren = original_heading.find('(');
    const string second = Cmp(text_rules::RemoveDelimiters(
        string(original_heading.substr(paren)) + " " + string(original_heading.substr(0, paren)), "", ""));
    init_all = Initials(second, "");
    init = Initials(second, vocab::kTitleStopWords);
    acronym();
  }
  if (digit_first()) return;
  // Words of the title.
  split(lead, lead_spaced, leading, rest);
  // An empty heading would be found in any text, hence the test. A title of one word is left to
  // the next step.
  if (leading >= 2 && !heading.empty() && lead_spaced.find(heading) != string::npos) key = rest;
  if (digit_first()) return;
  auto drop_first = [&key] {
    // Callers make sure that there is a blank, so the key is not lost when it is a single word.
    const std::size_t b = key.find(' ');
    key = Trimmed(string_view(key).substr(b + 1));
  };
  if (key.find(' ') != string::npos) {
    const string w(FirstWord(key));
    // The word may be the beginning of any word in the heading, but one that could be Roman must
    // begin the heading itself.
    if (w.size() >= 2 && w != "SER" &&
        (string_view(heading).starts_with(w) || (!roman_first && heading.find(" " + w) != string_view::npos)))
      drop_first();
  }
  if (digit_first()) return;
  // Abbreviated title.
  const std::size_t hb = heading.find(' ');
  if (hb != string_view::npos && key.find(' ') != string::npos) {
    // STUDIES IN LATIN gives "STUDIESIL", so a first word "STUDIESI" is recognised as the title
    // cut short.
    const string abbr = string(heading.substr(0, hb)) + Initials(heading.substr(hb + 1), "");
    const string w(FirstWord(key));
    if (w.size() >= 2 && string_view(abbr).starts_with(w)) drop_first();
  }
  if (digit_first()) return;
  // Title with an article.
  const string init_na = Initials(heading, vocab::kTitleArticles);
  // The initials without articles differ from the full ones only if the heading has an article as
  // a whole word, so the step depends on finding one.
  bool has_article = false;
  for (std::size_t i = 0; i < heading.size();) {
    const std::size_t e = std::min(heading.find(' ', i), heading.size());
    if (e > i && InWordList(vocab::kTitleArticles, heading.substr(i, e - i))) has_article = true;
    i = e + 1;
  }
  // The key may have lost words since the last division, so it is divided again.
  split(lead, lead_spaced, leading, rest);
  if (has_article && lead.size() > 1 && lead != "SER" && init_na.find(lead) != string::npos) key = rest;
  if (digit_first() || roman_first) return;
  // Word by word.
  const string h = Cmp(original_heading);
  split(lead, lead_spaced, leading, rest);
  std::vector<string> words;
  for (std::size_t i = 0; i < lead_spaced.size();) {
    const std::size_t e = std::min(lead_spaced.find(' ', i), lead_spaced.size());
    words.emplace_back(lead_spaced.substr(i, e - i));
    i = e + 1;
  }
  // Title words are passed over until one does not fit, and the key then begins with that word. If
  // all of them fit, only the part from the first number on remains.
  for (std::size_t k = 0; k < words.size(); ++k) {
    const string& w = words[k];
    // A word of Roman letters may be a number, so the key is left whole, including title words
    // already passed.
    if (w.find_first_not_of("IVXLCDM") == string::npos) return;
    // Designations and single letters are kept even when the title contains them.
    const bool accept = !(w == "SER" || w == "NEW" || w == "HORS" || w.size() == 1) &&
                        ((w.size() >= 2 && string_view(h).starts_with(w)) || init.find(w) != string::npos ||
                         init_na.find(w) != string::npos);
    if (accept) {
      if (k + 1 == words.size()) {
        key = rest;
        return;
      }
      continue;
    }
    string out;
    for (std::size_t j = k; j < words.size(); ++j) out += words[j] + " ";
    key = Trimmed(out + rest);
    return;
  }
}

// --- The whole form --------------------------------------------------------------

string FilingForm::Build(string_view original_heading, string_view heading, string_view numbering) {
  string w(numbering);
  // Taken from the numbering as given, before any step changes it. This choice decides between the
  // path for words alone and the one for segments.
  const bool digits = HasDigit(w);
  if (!digits) {
    // The single-octet marks close the set only where one octet is one
    // character; in UTF-8 they would cut characters in two.
    const string_view strip = marks_.mode.utf8 ? kLeadingStrip.substr(0, kLeadingStrip.size() - 15) : kLeadingStrip;
    while (!w.empty() && strip.find(w[0]) != string_view::npos) w = Trimmed(string_view(w).substr(1));
    w = RemoveChapterCaption(w, marks_.mode.utf8);
  }
  // The marks and number signs must be dealt with before CharacterPass, which would reduce them to
  // plain characters and turn the full stop of "N.O" into a blank.
  for (const string* mark : {&marks_.superscript0, &marks_.miagkii_znak, &marks_.angstrom, &marks_.degree})
    w = ReplaceNumberingMark(w, *mark);
  ReplaceNumberSigns(w);
  if (digits) {
    // Both caption steps depend on capitals, small letters and full stops, so they too come before
    // CharacterPass.
    w = MarkVolumeLetterCaptions(w, true);
    w = MarkSingleLetterCaptions("dfhjnprst", w, true);
  }
  CharacterPass(w);
  w = Trimmed(Squeeze(w));
  if (w.empty()) return string();
  if (!digits) return NormalizeDesignationWords(w, false);

  string f;
  string prev = " ";
  string segment, next;
  for (;;) {
    const std::size_t i = w.find_first_of(",;/");
    if (i != string::npos) {
      next = w.substr(i, 1);
      segment = w.substr(0, i);
      w = Trimmed(string_view(w).substr(i + 1));
      // Words after the last number belong to its segment: "5, 6, INDEX" is divided into "5" and
      // "6 INDEX".
      if (!HasDigit(w)) {
        segment += " " + w;
        w.clear();
      }
    } else {
      segment = w;
      w.clear();
      next = " ";
    }
    if (w.empty()) break;
    AddNumberingSegment(f, segment, next, prev, false);
    // The separator that ended this segment stands before the next one, so a slash is seen from
    // both sides.
    prev = next;
  }
  // The last segment is left for this call, which treats its closing words as final. Blanks as
  // separators mean that it is not handled as part of a slashed group.
  AddNumberingSegment(f, segment, " ", " ", true);
  f = Squeeze(f);
  // The title can be recognised only now, when the numbers are padded and the words in front of
  // them have their final form.
  RemoveSeriesTitleWords(original_heading, heading, f);
  return f;
}

}  // namespace

string SeriesNumberingFilingForm(std::string_view original_heading, std::string_view heading,
                                 std::string_view numbering, const SeriesNumberingMarks& marks) {
  // The temporary object refers to `marks` only until Build returns, so the caller's marks need to
  // live no longer than this call.
  return FilingForm(marks).Build(original_heading, heading, numbering);
}

string ReplaceNumberingMark(std::string_view text, std::string_view mark, const SeriesNumberingMarks& marks) {
  return FilingForm(marks).ReplaceNumberingMark(string(text), mark);
}

string ReplaceNumberSignAbbreviations(std::string_view text, const SeriesNumberingMarks& marks) {
  // ReplaceNumberSigns edits in place, so it is given a copy and the caller's text stays
  // unchanged.
  string w(text);
  FilingForm(marks).ReplaceNumberSigns(w);
  return w;
}

string MarkVolumeLetterCaptions(std::string_view text, bool upper_first, const SeriesNumberingMarks& marks) {
  return FilingForm(marks).MarkVolumeLetterCaptions(string(text), upper_first);
}

string MarkSingleLetterCaptions(std::string_view letters, std::string_view text, bool upper_first,
                                const SeriesNumberingMarks& marks) {
  return FilingForm(marks).MarkSingleLetterCaptions(letters, string(text), upper_first);
}

}  // namespace quillmend::marc::text_forms
