// References from initials of a corporate name: each 410 made of initials
// (AWM, A.W.M.) may be qualified with the words of the heading or of
// another 410 that the initials stand for, and may get its twin written
// the other way. Both are host options; the record is changed and nothing
// is reported.
#include "validation/orvik_class_utf8.h"

#include <string>
#include <string_view>
#include <vector>

#include "charset/utf8_char_class.h"
#include "marc/utf8_marc_record.h"
#include "validation/setup/validator_internal.h"

namespace quillmend::validation {
namespace {

// Character work on UTF-8 text: one character at a time.
class Chars {
 public:
  // The first character of `s` ("" for "").
  std::string First(std::string_view s) const {
    if (s.empty()) return {};
    const std::size_t n = static_cast<std::size_t>(ch_.Utf8CharOctets(s));
    return std::string(s.substr(0, n < s.size() ? n : s.size()));
  }
  std::string Upper(std::string_view c) {
    ch_.Utf8Char(c);
    return ch_.Utf8CharUCase();
  }
  std::string Category(std::string_view c) {
    ch_.Utf8Char(c);
    return ch_.Utf8CharCategory();
  }
  bool IsLower(std::string_view c) { return !c.empty() && Upper(c) != c; }
  // The characters of `s` in order.
  std::vector<std::string> Split(std::string_view s) const {
    std::vector<std::string> out;
    while (!s.empty()) {
      const std::string c = First(s);
      out.push_back(c);
      s.remove_prefix(c.size());
    }
    return out;
  }

 private:
  charset::Utf8CharClass ch_;
};

std::string Join(const std::vector<OrvikClassUtf8::HeadingWord>& words, std::size_t from, std::size_t to) {
  std::string text;
  for (std::size_t i = from; i <= to && i < words.size(); ++i) {
    if (!text.empty() && text.back() != '-') text += ' ';
    text += words[i].word;
  }
  return internal::Trimmed(text);
}

// One initials 410 form: closed up (AWM) or spaced (A.W.M., A W M).
struct InitialsForm {
  bool seen = false;
  std::string qualifier;
  int field = 0;
};

struct InitialsReference {
  std::string name;
  std::string key;
  InitialsForm spaced;
  InitialsForm compact;
};

}  // namespace

std::string OrvikClassUtf8::MVMRCFMR_FromFirstLetterOrDigit(std::string_view word) const {
  Chars chars;
  for (std::size_t at = 0; at < word.size();) {
    const std::string c = chars.First(word.substr(at));
    const std::string category = chars.Category(c);
    if (category.starts_with('L') || category.starts_with('N')) return std::string(word.substr(at));
    at += c.size();
  }
  return std::string(word);
}

void OrvikClassUtf8::MVMRCFMR_CorporateWordLists(std::vector<HeadingWordList>& lists) {
  marc::Utf8MarcRecordClass& record = RecordUnderValidation();
  if (!record.SfdTestFirst("a")) return;
  Chars chars;
  std::vector<std::pair<std::string, std::string>> subfields;
  record.SfdMoveTop();
  while (record.SfdMoveNext(true)) subfields.emplace_back(record.SfdCode(), record.SfdText());

  const auto finish = [&](HeadingWordList& list) { list.fewer_than_two = chars.Split(list.initials).size() < 2; };
  std::string accumulated;
  for (auto it = subfields.rbegin(); it != subfields.rend(); ++it) {
    if (it->first != "a" && it->first != "b") continue;
    accumulated = internal::Trimmed(it->second + " " + accumulated);

    // First pass: one word per cut, up to a parenthesised part.
    HeadingWordList first;
    bool some_lower = false;
    std::string_view rest = accumulated;
    while (!rest.empty()) {
      const std::size_t blank = rest.find(' ');
      const std::size_t hyphen = rest.find('-');
      std::string word;
      if (hyphen != std::string_view::npos && (blank == std::string_view::npos || hyphen < blank)) {
        word = std::string(rest.substr(0, hyphen + 1));
        rest.remove_prefix(hyphen + 1);
      } else if (blank != std::string_view::npos) {
        word = std::string(rest.substr(0, blank));
        rest.remove_prefix(blank + 1);
      } else {
        word = std::string(rest);
        rest = {};
      }
      context_.Yield();
      if (word.empty()) continue;  // two blanks in a row
      if (word[0] == '(') break;
      const std::string lead = MVMRCFMR_FromFirstLetterOrDigit(word);
      const std::string initial = chars.First(lead);
      if (chars.IsLower(initial)) some_lower = true;
      first.initials += chars.Upper(initial);
      first.words.push_back({lead, word});
    }
    finish(first);
    lists.push_back(first);
    if (first.fewer_than_two || !some_lower) continue;

    // Second pass: a lower-case word joins the word before it.
    HeadingWordList second;
    for (const HeadingWord& w : first.words) {
      if (chars.IsLower(chars.First(w.word)) && !second.words.empty()) {
        HeadingWord& last = second.words.back();
        last.word += (last.word.ends_with('-') ? "" : " ") + w.word;
        last.lead = MVMRCFMR_FromFirstLetterOrDigit(last.word);
      } else {
        second.words.push_back(w);
        second.initials += chars.First(w.word);
      }
    }
    finish(second);
    lists.push_back(second);
  }
}

std::vector<std::string> OrvikClassUtf8::MVMRCFMR_Expansions(std::string_view key,
                                                             const std::vector<HeadingWordList>& lists) {
  Chars chars;
  const std::vector<std::string> key_chars = chars.Split(key);
  std::vector<std::string> out;
  if (key_chars.empty()) return out;
  const std::string& c1 = key_chars[0];

  // The letter of a word in the forward (1-3) and scanning (4-6) variants.
  const auto letter = [&](const HeadingWord& w, int variant) {
    std::string_view lead = w.lead;
    if ((variant == 3 || variant == 6) && (lead.starts_with("d'") || lead.starts_with("l'"))) lead.remove_prefix(2);
    const std::string c = chars.First(lead);
    return variant == 2 || variant == 5 || variant == 6 ? chars.Upper(c) : c;
  };

  const auto direct = [&](const HeadingWordList& list, std::size_t w) {
    const std::vector<HeadingWord>& words = list.words;
    std::size_t last = w;
    for (std::size_t k = 0; k < key_chars.size() && w + k < words.size(); ++k) last = w + k;
    std::string text = Join(words, w, last);
    if (last + 1 < words.size()) {
      const std::size_t n = text.rfind(' ');
      if (n != std::string::npos && n > 0 && chars.IsLower(chars.First(words[last].word))) {
        if (text.size() - n - 1 > 4) {
          text.erase(n);
        } else {
          const std::string wanted = chars.Upper(chars.First(words[last].lead));
          std::size_t found = 0;
          for (std::size_t i = last + 1; i < words.size() && found == 0; ++i) {
            if (chars.Upper(chars.First(words[i].lead)) == wanted) found = i;
          }
          if (found > 0) {
            text = Join(words, w, found);
          } else {
            text.erase(n);
          }
        }
      }
    }
    return internal::Trimmed(text);
  };

  // Word index of each initial of the list.
  const auto positions = [&](const HeadingWordList& list) { return chars.Split(list.initials); };

  const auto forward = [&](const HeadingWordList& list, int variant, std::string& found) {
    const std::vector<std::string> initials = positions(list);
    for (std::size_t m = 0; m < initials.size(); ++m) {
      if (initials[m] != c1) continue;
      const std::size_t f = m;
      std::size_t end = f;
      bool placed = true;
      for (std::size_t k = 1; k < key_chars.size() && placed; ++k) {
        placed = false;
        for (std::size_t i = end + 1; i < list.words.size(); ++i) {
          if (letter(list.words[i], variant) == key_chars[k]) {
            end = i;
            placed = true;
            break;
          }
        }
      }
      if (placed && end > f) {
        found = Join(list.words, f, end);
        return true;
      }
    }
    return false;
  };

  const auto scanning = [&](const HeadingWordList& list, int variant, std::string& found) {
    const std::vector<std::string> initials = positions(list);
    const bool from_first = key_chars.size() > 1 && key_chars[1] == c1;
    for (std::size_t step = 0; step < initials.size(); ++step) {
      const std::size_t t = from_first ? step : initials.size() - 1 - step;
      if (initials[t] != c1) continue;
      const std::size_t v = t;
      if (!from_first && v > 0) {
        const std::string c = chars.First(list.words[v].lead);
        if (chars.Category(c) == "Ll" && chars.Upper(c) == chars.Upper(chars.First(list.words[v - 1].lead))) continue;
      }
      std::size_t end = v;
      std::vector<std::string> rest(key_chars.begin() + 1, key_chars.end());
      bool failed = false;
      while (!rest.empty() && !failed) {
        bool decided = false;
        for (std::size_t i = end + 1; i < list.words.size() && !decided; ++i) {
          const std::string l = letter(list.words[i], variant);
          std::size_t p = 0;
          while (p < rest.size() && rest[p] != l) ++p;
          if (p == rest.size()) continue;
          decided = true;
          if (p + 1 > 3) {
            failed = true;
          } else {
            end = i;
            rest.erase(rest.begin(), rest.begin() + static_cast<std::ptrdiff_t>(p + 1));
            if (variant == 4 && i + 1 == list.words.size()) rest.clear();
          }
        }
        if (!decided) failed = true;
      }
      if (!failed && end > v) {
        found = Join(list.words, v, end);
        return true;
      }
    }
    return false;
  };

  for (int sweep = 1; sweep <= 2; ++sweep) {
    for (const HeadingWordList& list : lists) {
      if (list.fewer_than_two) continue;
      std::string found;
      const std::size_t p = list.initials.find(key);
      if (p == 0) {
        found = direct(list, 0);
      } else if (p != std::string::npos) {
        const std::vector<std::string> before = chars.Split(std::string_view(list.initials).substr(0, p));
        if (chars.Upper(before.back()) != chars.Upper(c1)) found = direct(list, before.size());
      }
      if (found.empty() && sweep == 2) {
        for (int variant = 1; variant <= 6 && found.empty(); ++variant) {
          if (variant <= 3) {
            forward(list, variant, found);
          } else {
            scanning(list, variant, found);
          }
        }
      }
      if (!found.empty()) {
        out.push_back(found);
        break;
      }
    }
  }
  return out;
}

void OrvikClassUtf8::MVMRCFMR_Corporate() {
  if (!Duplicate410ForInitials() && !AddQualifierTo410ForInitials()) return;
  marc::Utf8MarcRecordClass& record = RecordUnderValidation();
  Chars chars;
  const int heading = record.FldPointer();
  std::vector<HeadingWordList> lists;
  MVMRCFMR_CorporateWordLists(lists);
  record.FldPointer(heading);
  if (!record.SfdMoveLast(true)) return;
  const std::string last_code = record.SfdCode();
  if (last_code != "a" && last_code != "b") return;

  std::vector<InitialsReference> references;
  record.FldPointer(heading);
  while (record.FldFindNext("410")) {
    const int field = record.FldPointer();
    if (!record.SfdFindFirst("a")) continue;
    const std::string t = record.SfdText();
    const auto words_only = [&] {
      record.FldPointer(field);
      MVMRCFMR_CorporateWordLists(lists);
      record.FldPointer(field);
    };
    if (record.SfdMoveNext(true)) {
      const std::string next = record.SfdCode();
      if (next.size() != 1 || std::string_view("iw0123456789").find(next[0]) == std::string_view::npos) {
        words_only();
        continue;
      }
    }
    const std::size_t paren = t.find('(');
    const std::string q = paren == std::string::npos ? std::string() : t.substr(paren);
    const std::string name = internal::Trimmed(paren == std::string::npos ? std::string_view(t)
                                                                          : std::string_view(t).substr(0, paren));
    bool spaced = false;
    bool initials = true;
    const std::vector<std::string> name_chars = chars.Split(name);
    for (std::size_t i = 0; i < name_chars.size() && initials; ++i) {
      const std::string& c = name_chars[i];
      if (c == " " || (c == "." && i + 1 < name_chars.size())) {
        spaced = true;
      } else if (chars.Upper(c) != c || chars.Category(c) == "Lo") {
        initials = false;
      }
    }
    std::string key = name.ends_with('.') ? name.substr(0, name.size() - 1) : name;
    key = record.NormString(key, true, "V");
    std::erase(key, '.');
    key = record.NormString(key, true, "V");
    std::erase(key, ' ');
    // A name of no initials at all is no initials form.
    if (!initials || key.empty()) {
      words_only();
      continue;
    }
    InitialsReference* ref = nullptr;
    for (InitialsReference& r : references) {
      if (r.key == key) ref = &r;
    }
    if (ref == nullptr) ref = &references.emplace_back(InitialsReference{name, key, {}, {}});
    InitialsForm& form = spaced ? ref->spaced : ref->compact;
    form.seen = true;
    if (!q.empty()) form.qualifier = q;
    form.field = field;
    record.FldPointer(field);
  }
  if (references.empty()) return;

  // Extends the first $a of a seen form by `qualifier`; `only_unqualified`
  // leaves a $a that already holds "(".
  const auto qualify = [&](const InitialsForm& form, const std::string& qualifier, bool only_unqualified) {
    if (!form.seen) return;
    record.FldPointer(form.field);
    if (!record.SfdFindFirst("a")) return;
    const std::string a = record.SfdText();
    if (only_unqualified && a.find('(') != std::string::npos) return;
    marc_record_modified_ = true;
    record.SfdText(a + " " + qualifier);
  };

  if (AddQualifierTo410ForInitials()) {
    for (InitialsReference& r : references) {
      if (!r.spaced.qualifier.empty()) {
        if (!r.compact.qualifier.empty()) continue;
        r.compact.qualifier = r.spaced.qualifier;
        qualify(r.compact, r.compact.qualifier, false);
      } else if (!r.compact.qualifier.empty()) {
        r.spaced.qualifier = r.compact.qualifier;
        qualify(r.spaced, r.spaced.qualifier, false);
      } else {
        for (const std::string& expansion : MVMRCFMR_Expansions(r.key, lists)) {
          const std::string qualifier = "(" + record.UCaseFirstWord(expansion, false) + ")";
          r.spaced.qualifier = qualifier;
          r.compact.qualifier = qualifier;
          qualify(r.spaced, qualifier, true);
          qualify(r.compact, qualifier, true);
        }
      }
    }
  }

  if (Duplicate410ForInitials()) {
    for (const InitialsReference& r : references) {
      std::string text;
      const InitialsForm* seen = nullptr;
      if (r.compact.seen && !r.spaced.seen) {
        seen = &r.compact;
        std::vector<std::string> cs = chars.Split(r.name);
        for (std::size_t i = cs.size(); i-- > 1;) {
          if (chars.Category(cs[i]).starts_with('L')) cs[i] = "." + cs[i];
        }
        for (const std::string& c : cs) text += c;
        text += ".";
        if (text == r.name + ".") continue;
      } else if (r.spaced.seen && !r.compact.seen) {
        seen = &r.spaced;
        for (const char c : r.name) {
          if (c != '.' && c != ' ') text += c;
        }
        if (text.empty() || text == r.name) continue;
      } else {
        continue;
      }
      marc_record_modified_ = true;
      record.FldAdd("410", "2 ", "", false);
      if (AddQualifierTo410ForInitials() && !seen->qualifier.empty()) text += " " + seen->qualifier;
      record.SfdAdd("a", text);
      if (record.SfdText().empty()) record.FldDelete();
    }
  }
}

}  // namespace quillmend::validation
