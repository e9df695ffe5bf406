// Counts in square brackets ("xii, [2] pages") worded as "unnumbered", and
// the tidying and merging of the wording that results. The rewording
// either succeeds whole or hands its input back unchanged.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "common/ascii.h"
#include "common/misc_non_utf8.h"
#include "marc/utf8_marc_record.h"
#include "validation/conversion/rda_wording.h"

namespace quillmend::validation {
namespace {

using common::IsAsciiDigit;
using common::Trim;

struct BracketedNumber {
  std::size_t OpenPosition;   // 0-based, the "["
  std::size_t ClosePosition;  // 0-based, the "]"
  // The bracketed count is above 1; it chooses between "page" and "pages" when the unit has to be
  // supplied.
  bool IsPlural;
  // The text after the bracket already carries its own wording, so no unit is supplied.
  bool FollowsWord;
};

bool HasIgnoringCase(std::string_view s, std::string_view what) {
  return common::AsciiUpper(s).find(common::AsciiUpper(what)) != std::string::npos;
}
std::size_t FindIgnoringCase(std::string_view s, std::string_view what, std::size_t from = 0) {
  return common::AsciiUpper(s).find(common::AsciiUpper(what), from);
}
// True for an empty text as well.
bool AllDigits(std::string_view s) {
  return std::all_of(s.begin(), s.end(), [](char c) { return IsAsciiDigit(static_cast<unsigned char>(c)); });
}
bool EndsWith(std::string_view s, std::string_view tail) {
  return s.size() >= tail.size() && s.substr(s.size() - tail.size()) == tail;
}

enum class Unit { kPages, kLeaves, kColumns };

}  // namespace

// The position is 1-based, and one below 1 counts as outside. The nearest parenthesis on each side
// decides: "(" to the left or ")" to the right means inside, even without its counterpart. In "a
// (b) c" position 4 gives false, while position 7 meets ")" first on its left and gives true. The
// character at the position itself is not looked at.
bool RdaAbbreviations1::NotInsideParentheses(std::string_view text, std::int32_t position) {
  if (position < 1) return true;
  const auto at = static_cast<std::size_t>(position - 1);
  for (std::size_t i = std::min(at, text.size()); i > 0; --i) {
    if (text[i - 1] == '(') return false;
    if (text[i - 1] == ')') break;
  }
  for (std::size_t i = at + 1; i < text.size(); ++i) {
    if (text[i] == ')') return false;
    if (text[i] == '(') break;
  }
  return true;
}

// Takes off parentheses, refuses texts it cannot word, records the bracketed counts, then rewrites
// them from right to left and tidies the result. "xii, [2] pages" becomes "xii pages, 2 unnumbered
// pages": the count gets "unnumbered" before the unit that follows it, and the bare "xii" before
// it gets a unit of its own. An empty subfield code is treated like "a".
std::string RdaAbbreviations1::ConvertBracketedPagination(std::string_view subfield_code, std::string_view text,
                                                         const marc::Utf8MarcRecordClass& record, bool pagination,
                                                         bool merge) {
  const std::string unchanged(text);
  if (!pagination || !(subfield_code == "a" || subfield_code.empty())) return unchanged;
  std::string t(text);
  std::string prefix;
  std::string suffix;
  std::string first_word;

  // Parenthesis wrappers around the whole pagination come off and go back on.
  for (;;) {
    if (HasIgnoringCase(t, "unpag")) return unchanged;
    const std::size_t p = t.find('(');
    if (p == std::string::npos) break;
    // The lead is what stands before the parenthesis, less a first word of digits. As many of its
    // characters as that first word is long are tested for lower case, so "1 score (" hands the
    // text back, while "1 Score (" goes on.
    std::string lead(Trim(std::string_view(t).substr(0, p)));
    std::size_t blank = 0;  // 1-based; 0 none
    const std::size_t b = lead.find(' ');
    if (b != std::string::npos) {
      blank = b + 1;
      first_word = lead.substr(0, b);
      if (AllDigits(first_word)) lead = std::string(Trim(std::string_view(lead).substr(b + 1)));
    }
    for (std::size_t i = 0; i < std::min(first_word.size(), lead.size()); ++i) {
      if (common::IsAsciiLower(static_cast<unsigned char>(lead[i]))) return unchanged;
    }
    prefix += t.substr(0, p + 1);
    const std::size_t close = t.rfind(')');
    if (close == std::string::npos || close + 1 <= blank) return unchanged;
    // An inner suffix goes in front of the outer one, mirroring the prefix, so nested parentheses
    // close in the right order.
    suffix = t.substr(close) + suffix;
    // What follows the closing parenthesis may be only characters that NormString drops, and a
    // square bracket outside the parentheses refuses the text, since the rewording below would not
    // reach it.
    if (!record.NormString(suffix).empty() || prefix.find_first_of("[]") != std::string::npos ||
        suffix.find_first_of("[]") != std::string::npos || close < p + 1) {
      return unchanged;
    }
    t = std::string(Trim(std::string_view(t).substr(p + 1, close - (p + 1))));
  }

  if (HasIgnoringCase(t, "volume") || HasIgnoringCase(t, "folio") || HasIgnoringCase(t, "that is") ||
      t.find('-') != std::string::npos || t.find(" : ") != std::string::npos ||
      common::AsciiUpper(t.substr(0, 4)) == "PAGE" || HasIgnoringCase(t, "of music") ||
      t.find(']') == std::string::npos) {
    return unchanged;
  }

  std::vector<BracketedNumber> records;
  for (std::size_t q = t.find(']'); q != std::string::npos; q = t.find(']', q + 1)) {
    // What follows "]" must be a known word or ", ". A bracket at the very end of the text has
    // neither, so the text is handed back.
    const std::string four = t.substr(q + 1, 4);
    bool follows = false;
    if (four == " pag" || four == " col") {
      follows = false;
    } else if (four == " lea") {
      const std::size_t leaf = FindIgnoringCase(t, "leaf of", 1);
      const std::size_t leaves = FindIgnoringCase(t, "leaves of", 1);
      follows = std::min(leaf, leaves) == q + 2;
    } else if (four == " unn" || four == " fol") {
      follows = true;
    } else if (t.compare(q + 1, 2, ", ") == 0) {
      follows = false;
    } else {
      return unchanged;
    }
    const std::size_t o = t.rfind('[', q);
    if (o == std::string::npos) return unchanged;
    const std::string content = t.substr(o + 1, q - o - 1);
    // A roman numeral keeps its brackets and is not recorded; other content that is not all digits
    // refuses the whole text.
    if (common::IsRomanNumeralString(content)) continue;
    if (!AllDigits(content)) return unchanged;
    records.push_back({o, q, common::Val(content) > 1, follows});
  }
  if (records.empty()) return unchanged;

  // The positions were recorded before any change. Going from the left, each rewrite would shift
  // the brackets still to come.
  for (auto r = records.rbegin(); r != records.rend(); ++r) {
    std::size_t u = std::string::npos;
    Unit unit = Unit::kPages;
    for (const auto& [word, kind] : {std::pair{" pag", Unit::kPages}, std::pair{" lea", Unit::kLeaves},
                                     std::pair{" col", Unit::kColumns}}) {
      // The nearest unit word after the bracket counts. In "[2], 45 pages" the 2 takes its unit
      // from the later "pages". A word not found gives npos, which is never below u.
      const std::size_t at = t.find(word, r->ClosePosition);
      if (at < u) {
        u = at;
        unit = kind;
      }
    }
    if (u == std::string::npos) return unchanged;

    std::string before = t.substr(0, r->OpenPosition);
    const std::string_view trimmed = Trim(before);
    if (!trimmed.empty() && trimmed.back() == ',') {
      const std::string b(Trim(trimmed.substr(0, trimmed.size() - 1)));
      const std::size_t blank = b.rfind(' ');
      // A bare count before the comma needs a unit too: "2 leaves, 45, [3] pages" gives "2 leaves,
      // 45 pages, 3 unnumbered pages". A count that ends in "]" is left for its own turn or keeps
      // its brackets, and one without a blank before it is handled further down.
      if (!b.empty() && b.back() != ']' && blank != std::string::npos) {
        const std::string w = b.substr(blank + 1);
        double count = 0;
        bool has_count = true;
        if (common::IsRomanNumeralString(w)) {
          // Only whether the count exceeds 1 matters here, so 125 merely stands for a numeral
          // other than I.
          count = record.NormString(w) == "I" ? 1 : 125;
        } else if (!w.empty() && common::IsAsciiLower(static_cast<unsigned char>(w.back()))) {
          // A word ending in a lower-case letter, such as "leaves", is a unit already given and
          // not a count.
          has_count = false;
        } else {
          count = common::Val(w);
        }
        if (has_count) {
          const bool pages = u + 1 < t.size() && t[u + 1] == 'p';
          before = b + (pages ? (count > 1 ? " pages, " : " page, ") : (count > 1 ? " leaves, " : " leaf, "));
        }
      }
    }
    const std::string number = t.substr(r->OpenPosition + 1, r->ClosePosition - r->OpenPosition - 1);
    const std::string after = t.substr(r->ClosePosition + 1);
    std::string inserted;
    // "[2] unnumbered pages" loses just its brackets, without a second "unnumbered".
    if (t.compare(r->ClosePosition + 1, 4, " unn") == 0) {
      inserted = " ";
    } else if (r->FollowsWord || u == r->ClosePosition + 1) {
      inserted = " unnumbered ";
    } else if (unit == Unit::kPages) {
      // The unit word comes later in the text, so the count gets its own: "[1], 45 pages" becomes
      // "1 unnumbered page, 45 pages".
      inserted = r->IsPlural ? " unnumbered pages " : " unnumbered page ";
    } else {
      inserted = r->IsPlural ? " unnumbered leaves " : " unnumbered leaf ";
    }
    // The blank before the number also lets TidyUnnumberedWording match a count of 1 at the start
    // of the text. Surplus blanks are squeezed there.
    t = before + " " + number + inserted + after;
    if (r->OpenPosition > 0) {
      const std::string_view tb = Trim(before);
      const char e = tb.empty() ? '\0' : tb.back();
      if (!(IsAsciiDigit(static_cast<unsigned char>(e)) || e == ',' || EndsWith(tb, "page") || EndsWith(tb, "pages"))) {
        return unchanged;
      }
      if (before.find("page") == std::string::npos && before.find(" lea") == std::string::npos &&
          before.find(" col") == std::string::npos) {
        std::string head(common::RTrim(before));
        if (!head.empty()) head.pop_back();
        const char* word = unit == Unit::kPages ? " pages, " : unit == Unit::kLeaves ? " leaves, " : " columns, ";
        // OpenPosition still fits the new text here: a before that was reworded above contains
        // "page" or " lea" and does not get this far. The comma popped from head comes back with
        // the unit word.
        t = head + word + t.substr(std::min(t.size(), r->OpenPosition));
      }
    }
  }
  return prefix + TidyUnnumberedWording(t, merge) + suffix;
}

// The steps depend on their order: blanks are squeezed first so that the later searches can rely
// on single ones, and the ends are trimmed after the search for the singular, which needs the
// blank before the 1.
std::string RdaAbbreviations1::TidyUnnumberedWording(std::string_view text, bool merge) {
  std::string t(text);
  std::string squeezed;
  for (const char c : t) {
    if (c == ' ' && !squeezed.empty() && squeezed.back() == ' ') continue;
    squeezed += c;
  }
  t = squeezed;
  for (std::size_t at = t.find(" ,"); at != std::string::npos; at = t.find(" ,")) t.erase(at, 1);
  // The leading blank keeps "21 unnumbered leaves" from matching.
  const std::string_view singular_wrong = " 1 unnumbered leaves";
  for (std::size_t at = t.find(singular_wrong); at != std::string::npos; at = t.find(singular_wrong, at + 1)) {
    t.replace(at, singular_wrong.size(), " 1 unnumbered leaf");
  }
  t = std::string(Trim(t));
  if (!merge) return t;

  struct Form {
    std::string_view head;  // what the text after the blank begins with
    std::size_t k;          // octets removed at the blank
    bool leaves;
  };
  // Each k is the length of the blank and the head without its comma, as in " unnumbered page"
  // with 16, so erasing k octets leaves the comma: "2 unnumbered pages, 4 unnumbered pages"
  // becomes "2, 4 unnumbered pages".
  constexpr Form kForms[] = {{"unnumbered page,", 16, false},
                             {"unnumbered pages,", 17, false},
                             {"unnumbered leaf,", 16, true},
                             {"unnumbered leaves,", 18, true}};
  bool changed = true;
  // A merge shifts the text, so the search starts again from the front. Each merge removes one "
  // unnumbered", which ends the loop; three counts in a row take two rounds.
  while (changed) {
    changed = false;
    for (std::size_t p = t.find(" unnumbered"); p != std::string::npos && !changed;
         p = t.find(" unnumbered", p + 1)) {
      const std::string_view from = std::string_view(t).substr(p + 1);
      const Form* form = nullptr;
      for (const Form& f : kForms) {
        if (from.substr(0, f.head.size()) == f.head) form = &f;
      }
      // The first wording not followed by a comma, often the last count, ends the merging with
      // what has been done so far.
      if (form == nullptr) return t;
      // Skips the comma and the blank after it, to the next count; the split then takes that count
      // off and leaves its wording in rest.
      std::string rest = p + form->k + 2 < t.size() ? t.substr(p + form->k + 2) : std::string();
      std::string head;
      common::SplitAtSeparator(rest, head, " ");
      if (rest.empty()) continue;
      const std::string one = form->leaves ? "unnumbered leaf" : "unnumbered page";
      const std::string many = form->leaves ? "unnumbered leaves" : "unnumbered pages";
      const std::size_t rest_at = t.size() - rest.size();
      // The wording left now covers both counts and must be plural: "2 unnumbered pages, 1
      // unnumbered page" becomes "2, 1 unnumbered pages", and a final "leaf" has its "f" replaced
      // by "ves".
      if (rest == one) {
        t.erase(p, form->k);
        if (form->leaves) {
          t.replace(t.size() - 1, 1, "ves");
        } else {
          t += 's';
        }
      } else if (rest == many || rest.rfind(many + ",", 0) == 0) {
        t.erase(p, form->k);
      } else if (rest.rfind(one + ",", 0) == 0) {
        // Replaced before the erase, because rest_at was computed for the text at its present
        // length.
        t.replace(rest_at, one.size(), many);
        t.erase(p, form->k);
      } else {
        // The next count has another unit or is not unnumbered, so both keep their wording and the
        // search moves on.
        continue;
      }
      changed = true;
    }
  }
  return t;
}

}  // namespace quillmend::validation
