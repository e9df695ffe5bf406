// Enhanced contents notes: a basic 505 (the whole contents in $a) becomes
// an enhanced one, each entry's title in $t, with $r for statements of
// responsibility and $g for part designations where the text shows them.
// Positions in the working text are 0-based here; the texts are bytes.
#include <span>
#include <string>
#include <vector>

#include "common/ascii.h"
#include "common/misc_non_utf8.h"
#include "marc/utf8_marc_record.h"
#include "validation/orvik_class_utf8.h"
#include "validation/setup/validator_internal.h"

namespace quillmend::validation {
namespace {

constexpr char kDelimiter = '\x1f';
const std::string kT = "\x1ft";
const std::string kR = "\x1fr";
constexpr std::string_view kPartWords =
    " ABT ANNEX APP APPENDIX APPX BD BK BKS BOOK BUCH CD CH CHAP CHAPTER CHPT DEEL DELEN DISC DVD HEFT HFT KEREKH "
    "ORDO PART PARTS PT PTE PTS REEL SECTION SER SIDE SV T TEIL TH V VOL VOLS ";

bool IsPartWord(std::string_view word) {
  if (word.empty() || word.find(' ') != std::string_view::npos) return false;
  return kPartWords.find(" " + std::string(word) + " ") != std::string_view::npos;
}

bool IsCapital(char c) { return c >= 'A' && c <= 'Z'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

using common::AllDigits;

std::string Squeezed(std::string_view text) {
  std::string out;
  for (const char c : text)
    if (c != ' ' || out.empty() || out.back() != ' ') out += c;
  return out;
}

void ReplaceAll(std::string& text, std::string_view from, std::string_view to) {
  // Searching on from the replacement's start catches a match it completes;
  // the text shrinks or keeps its length each time, so this ends.
  const bool rescan = to.size() < from.size();
  for (std::size_t at = text.find(from); at != std::string::npos;
       at = text.find(from, rescan ? at : at + to.size())) {
    text.replace(at, from.size(), to);
  }
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && common::AsciiEqualsIgnoreCase(text.substr(0, prefix.size()), prefix);
}

// The positions of the working text's $t delimiters with the end of each
// entry (the next delimiter, or the text's end), last entry first.
struct EntrySpan {
  std::size_t start;
  std::size_t end;
};
std::vector<EntrySpan> EntriesFromTheEnd(std::string_view work) {
  std::vector<EntrySpan> out;
  std::size_t end = work.size();
  for (std::size_t i = work.size(); i-- > 0;) {
    if (work[i] != kDelimiter) continue;
    if (i + 1 < work.size() && work[i + 1] == 't') out.push_back({i, end});
    end = i;
  }
  return out;
}

constexpr std::string_view kByPhrases[] = {", by ", " [By ", " [by ", "] By ", ". By ", "# By ", "\" by "};
constexpr std::string_view kVonPhrases[] = {", von ", " [Von ", " [von ", "] Von ", ". Von ", "# Von ", "\" von "};
constexpr std::string_view kParPhrases[] = {", par ", " [Par ", " [par ", "] Par ", ". Par ", "# Par ", "\" par "};

}  // namespace

bool OrvikClassUtf8::Enhanced505YearEndsDesignation(std::string designation, std::string_view word,
                                                    std::string_view entry) {
  if (word.size() != 4) return false;
  const std::size_t at = entry.find(word);
  if (at == std::string_view::npos) return true;
  if (at + 4 >= entry.size() || std::string_view(":;-").find(entry[at + 4]) != std::string_view::npos) return true;
  const std::size_t blank = designation.rfind(' ');
  const std::string last = blank == std::string::npos ? designation : designation.substr(blank + 1);
  const std::size_t last_at = entry.find(last);
  if (last_at == std::string_view::npos) return true;
  const std::string_view before = entry.substr(0, last_at);
  if (before.empty() || before.back() != ' ') return false;
  const std::string_view trimmed = common::Trim(before);
  return !trimmed.empty() && trimmed.back() != ',' && trimmed.back() != ':';
}

int OrvikClassUtf8::Enhanced505FindPartDesignation(std::string_view format, std::string_view entry,
                                                   std::string_view plain_head) {
  std::vector<std::string> designation;
  const auto joined = [&designation]() {
    std::string out;
    for (const std::string& w : designation) out += (out.empty() ? "" : " ") + w;
    return out;
  };
  bool not_first = false;
  std::string head(plain_head);
  std::string w1, w2;
  const bool music = format == "M";
  while (!head.empty()) {
    if (IsDigit(head[0])) {
      common::SplitAtSeparator(head, w1, " ");
      if (not_first) {
        if (music) {
          designation.clear();
          break;
        }
        if (w1.size() == 4 && Enhanced505YearEndsDesignation(joined(), w1, entry)) break;
        const std::string so_far = joined();
        if (so_far.empty() || !IsDigit(so_far.back())) break;
      }
      not_first = true;
      if (!AllDigits(w1)) break;
      common::SplitAtSeparator(head, w2, " ");
      bool accepted = IsPartWord(w2);
      if (!accepted) {
        if (music) {
          designation.clear();
          break;
        }
        if (w2.size() == 4 && Enhanced505YearEndsDesignation(joined(), w2, entry)) {
          designation.push_back(w1);
          break;
        }
        accepted = AllDigits(w2);
      }
      designation.push_back(w1);
      if (!accepted) break;
      designation.push_back(w2);
      if (head.empty()) return 0;
    } else if (IsCapital(head[0])) {
      common::SplitAtSeparator(head, w1, " ");
      if ((w1 == "APPENDIX" && !designation.empty()) || !IsPartWord(w1)) break;
      common::SplitAtSeparator(head, w2, " ");
      if (AllDigits(w2)) {
        not_first = true;
        designation.push_back(w1);
        designation.push_back(w2);
        if (head.empty()) return 0;
        continue;
      }
      if (w1 == "APPENDIX" || w1 == "APPX" || w1 == "APP") {
        if (w2 == "Z" || (!w2.empty() && w2[0] >= 'A' && w2[0] <= 'Y') || common::IsRomanNumeralString(w2)) {
          designation.push_back(w1);
          designation.push_back(w2);
        }
      } else if (w1 == "PART" || w1 == "PT") {
        if (common::IsRomanNumeralString(w2)) {
          designation.push_back(w1);
          designation.push_back(w2);
        }
      } else if (!designation.empty()) {
        designation.push_back(w1);
      }
      break;
    } else {
      break;
    }
  }
  if (designation.empty()) return 0;

  // The designation's words in the entry, in order, then the punctuation
  // that closes it.
  const std::string upper = common::AsciiUpper(entry);
  std::size_t pos = 0;
  for (const std::string& w : designation) {
    const std::size_t at = upper.find(w, pos);
    if (at == std::string::npos) return 0;
    pos = at + w.size();
  }
  int result = 0;
  while (pos + 1 < entry.size() && std::string_view(".:],-").find(entry[pos]) != std::string_view::npos) {
    ++pos;
    result = static_cast<int>(pos) + 1;
  }
  if (pos + 1 >= entry.size() || entry[pos] != ' ') return result;
  const int blank = static_cast<int>(pos) + 1;
  if (entry.size() <= 64) return blank;
  return entry.substr(pos + 1, 2) == "- " ? blank + 2 : blank;
}

bool OrvikClassUtf8::Enhanced505CodeResponsibilityPhrase(std::string_view word,
                                                        std::span<const std::string_view> phrases,
                                                        std::size_t start, std::size_t end, std::string& text,
                                                        long& phrase_count) {
  if (common::AsciiLower(text).find(word) == std::string::npos) return false;
  for (const std::string_view phrase : phrases) {
    const std::size_t at = text.find(phrase, start);
    if (at == std::string::npos || at >= end) continue;
    ++phrase_count;
    text.replace(at + 1, 1, kR);
    return true;
  }
  return false;
}

void OrvikClassUtf8::Enhanced505ClassifyResponsibility(std::size_t start, std::size_t end, std::string& text,
                                                       long& phrase_count, long& by_count, long& comma_count) {
  if (Enhanced505CodeResponsibilityPhrase("by ", kByPhrases, start, end, text, phrase_count) ||
      Enhanced505CodeResponsibilityPhrase("von ", kVonPhrases, start, end, text, phrase_count) ||
      Enhanced505CodeResponsibilityPhrase("par ", kParPhrases, start, end, text, phrase_count))
    return;
  const std::size_t by = text.find(" by ", start);
  if (by != std::string::npos) {
    if (by < end && (by + 4 >= text.size() || IsCapital(text[by + 4]))) ++by_count;
    return;
  }
  const std::size_t comma = text.find(',', start);
  if (comma == std::string::npos || comma >= end) return;
  if (text.find(' ', start) < comma) return;
  const bool blank_then_capital =
      comma + 1 < text.size() && text[comma + 1] == ' ' && (comma + 2 >= text.size() || IsCapital(text[comma + 2]));
  const bool capital = comma + 1 < text.size() && IsCapital(text[comma + 1]);
  if (blank_then_capital || capital) ++comma_count;
}

void OrvikClassUtf8::Enhanced505RomanNumeralsToSubfieldG() {
  marc::Utf8MarcRecordClass& record = RecordUnderValidation();
  std::vector<int> qualifying;
  for (bool found = record.FldMoveTop() && record.FldFindNext("505"); found; found = record.FldFindNext("505")) {
    int roman = 0;
    int plain = 0;
    for (bool more = record.SfdMoveFirst(true); more; more = record.SfdMoveNext(true)) {
      if (record.SfdCode() != "t") continue;
      const std::string text = record.SfdText();
      const std::size_t stop = text.find('.');
      if (stop == std::string::npos || stop == 0) continue;
      ++(common::IsRomanNumeralString(text.substr(0, stop)) ? roman : plain);
    }
    if (roman > 0 && (plain == 0 || static_cast<double>(roman) / (roman + plain) > 0.25))
      qualifying.push_back(record.FldPointer());
  }
  for (const int field : qualifying) {
    record.FldPointer(field);
    if (record.FldDeleted() || record.FldTag() != "505") continue;
    std::string rebuilt;
    for (bool more = record.SfdMoveFirst(true); more; more = record.SfdMoveNext(true)) {
      const std::string code = record.SfdCode();
      const std::string text = record.SfdText();
      const std::size_t stop = text.find('.');
      if (code == "t" && stop != std::string::npos && common::IsRomanNumeralString(text.substr(0, stop))) {
        rebuilt += std::string(1, kDelimiter) + "g" + internal::Trimmed(std::string_view(text).substr(0, stop + 1)) +
                   kT + internal::Trimmed(std::string_view(text).substr(stop + 1));
      } else {
        rebuilt += std::string(1, kDelimiter) + code + text;
      }
    }
    record.FldText(rebuilt);
  }
}

bool OrvikClassUtf8::Enhanced505Rewrite(std::string& work, bool& machine_generated) {
  marc::Utf8MarcRecordClass& record = RecordUnderValidation();
  const std::string a_text = record.SfdText();
  work = kT + Squeezed(a_text);
  const std::string initial = work;
  machine_generated = StartsWithNoCase(a_text, "machine-generated contents note:") ||
                      StartsWithNoCase(a_text, "machine generated contents note:");
  if (machine_generated) work = kT + internal::Trimmed(std::string_view(a_text).substr(32));

  // Dashes separate the entries: a $t after each "--", and after a " - "
  // that a part designation, a number or nothing follows.
  const bool no_brace_dashes = work.find("{--") == std::string::npos;
  for (std::size_t m = work.size() >= 3 ? work.size() - 3 : 0; m-- > 0;) {
    if (work.compare(m, 2, "--") == 0 && (m == 0 || work[m - 1] != '-')) {
      std::size_t k = m;
      while (k + 2 < work.size() && work[k] == '-') ++k;
      work.insert(k, kT);
    } else if (work.compare(m, 2, " -") == 0 && no_brace_dashes && m + 2 < work.size() && work[m + 2] == ' ') {
      const std::string plain = record.NormString(std::string_view(work).substr(m + 3), true, "V");
      const std::string word = plain.substr(0, plain.find(' '));
      if (word.empty() || IsDigit(word[0]) || IsPartWord(word)) work.replace(m + 2, 1, "-" + kT);
    }
  }
  if (work.starts_with(kT)) {
    const std::size_t second = work.find(kT, 2);
    if (second != std::string::npos && record.NormString(std::string_view(work).substr(2, second - 2), true, "V").empty()) {
      work.replace(second, 2, " ");
      work = Squeezed(work);
    }
  }
  ReplaceAll(work, "--" + kT + " --", "-- --");
  if (machine_generated && work.find(kT, 2) == std::string::npos) {
    for (std::size_t m = work.size() >= 4 ? work.size() - 4 : 0; m >= 1; --m) {
      if (work.compare(m, 2, "; ") == 0 && work[m + 2] >= '1' && work[m + 2] <= '9')
        work.replace(m, 2, work[m - 1] == '.' ? " --" + kT : ". --" + kT);
    }
  }

  // Statements of responsibility after " / ", unless one entry holds two.
  const bool slash_rule = work.find(" /") != std::string::npos;
  if (slash_rule) {
    const std::string before_slash = work;
    ReplaceAll(work, " / ", " /" + kR);
    const std::size_t first_r = work.find(kR);
    const std::size_t next_r = first_r == std::string::npos ? std::string::npos : work.find(kR, first_r + 2);
    if (next_r != std::string::npos && work.find(kT, first_r) > next_r) work = before_slash;
  }

  const std::string before_coding = work;
  long entries = 0;
  long designations = 0;
  long phrases = 0;
  long by_count = 0;
  long comma_count = 0;
  if (AddEnhancedCodingTo505IncludeG() &&
      (work.find(kT) != std::string::npos || work.find(kDelimiter) == std::string::npos)) {
    if (work.empty() || work[0] != kDelimiter) work.insert(0, kT);
    if (work.find("\x1fg") == std::string::npos) {
      for (const EntrySpan& span : EntriesFromTheEnd(work)) {
        if (!slash_rule) Enhanced505ClassifyResponsibility(span.start, span.end, work, phrases, by_count, comma_count);
        ++entries;
        const std::string entry = internal::Trimmed(std::string_view(work).substr(span.start + 2));
        const std::string head = record.NormString(
            std::string_view(entry).substr(0, std::min(entry.find(kDelimiter), std::size_t{50})), true, "V");
        const int s = Enhanced505FindPartDesignation(record.MarcRecordFormat(), entry, head);
        if (s > 0) {
          const std::size_t cut = static_cast<std::size_t>(s - 1);
          work = work.substr(0, span.start + 1) + "g" + internal::Trimmed(std::string_view(entry).substr(0, cut)) + kT +
                 internal::Trimmed(std::string_view(entry).substr(cut));
          ++designations;
        }
      }
    }
  }
  ReplaceAll(work, kT + "--\x1f", "--\x1f");
  if (work == initial) return false;

  if (phrases != entries) {
    if (by_count > 0.3 * static_cast<double>(entries)) {
      for (const EntrySpan& span : EntriesFromTheEnd(work)) {
        const std::size_t by = work.rfind(" by ", span.end > 3 ? span.end - 4 : 0);
        if (by != std::string::npos && by > span.start) work.replace(by, 1, kR);
      }
    } else if (comma_count > 0.3 * static_cast<double>(entries)) {
      for (const EntrySpan& span : EntriesFromTheEnd(work)) Enhanced505InvertedName(work, span.start, span.end);
    }
  }
  if (designations > 0 && entries >= 6 && designations < 0.09 * static_cast<double>(entries)) work = before_coding;
  if (machine_generated) work.insert(0, "\x1fgMachine-generated contents note:");
  return true;
}

void OrvikClassUtf8::Enhanced505InvertedName(std::string& work, std::size_t start, std::size_t end) {
  const std::size_t first = start + 2;
  const std::size_t comma = work.find(',', first);
  if (comma == std::string::npos || comma >= end || work.find(' ', first) < comma) return;
  std::size_t after = comma + 1;
  if (after < end && work[after] == ' ') ++after;
  if (after >= end || !IsCapital(work[after])) return;
  std::size_t stop = std::string::npos;
  for (std::size_t k = comma + 1; k < end; ++k) {
    if (work[k] == ' ') continue;
    if (IsCapital(work[k]) && k + 1 < end && work[k + 1] == '.') continue;
    if (work[k] != '.') break;
    stop = k;
  }
  if (stop == std::string::npos) return;
  work = internal::Trimmed(std::string_view(work).substr(0, stop + 1)) + kT +
         internal::Trimmed(std::string_view(work).substr(stop + 1));
  work[start + 1] = 'r';
}

void OrvikClassUtf8::MyValidateMarcRecordEnhanced505() {
  marc::Utf8MarcRecordClass& record = RecordUnderValidation();
  const std::string format = record.MarcRecordFormat();
  if (format.size() != 1 || std::string_view("BDFMPSU").find(format[0]) == std::string_view::npos) return;
  if (!AddEnhancedCodingTo505() || MakeNoChange()) return;
  std::vector<int> notes;
  for (bool found = record.FldMoveTop() && record.FldFindNext("505"); found; found = record.FldFindNext("505")) {
    const std::string ind = record.FldInd();
    if (ind.size() != 2 || std::string_view("0128").find(ind[0]) == std::string_view::npos || ind[1] != ' ') return;
    notes.push_back(record.FldPointer());
  }
  if (notes.empty()) return;
  const std::string saved = record.MarcRecordOut();
  const bool modified_before = marc_record_modified_;

  bool rewritten = false;
  for (const int note : notes) {
    record.FldPointer(note);
    if (record.SfdFindFirst("g") || record.SfdFindFirst("r") || record.SfdFindFirst("t") || !record.SfdFindFirst("a"))
      continue;
    if (record.SfdFindNext("a")) {
      std::string merged = record.RemoveDelimiters(record.AddSpacesAroundDelimiters(record.FldText()), " ");
      record.FldText("\x1f" "a" + internal::Trimmed(Squeezed(merged)));
    }
    std::string prefix, suffix;
    bool seen_a = false;
    for (bool more = record.SfdMoveFirst(true); more; more = record.SfdMoveNext(true)) {
      const std::string code = record.SfdCode();
      if (!seen_a && code == "a") {
        seen_a = true;
        continue;
      }
      (seen_a ? suffix : prefix) += std::string(1, kDelimiter) + code + record.SfdText();
    }
    record.SfdFindFirst("a");
    std::string work;
    bool machine_generated = false;
    if (!Enhanced505Rewrite(work, machine_generated)) continue;
    ReplaceAll(work, "--" + kT + "  --\x1f", "-- --\x1f");
    const std::string ind1 = record.FldInd1();
    record.FldText(prefix + work + suffix);
    record.FldInd(ind1 + "0");
    marc_record_modified_ = true;
    rewritten = true;
  }
  if (!rewritten) return;

  // A basic note with first indicator 0 among enhanced ones would read as
  // a part of them: the record goes back as it was.
  bool enhanced_with_g = false, enhanced_with_t = false, roman_title = false, basic_complete = false;
  std::vector<int> order;
  for (bool found = record.FldMoveTop() && record.FldFindNext("505"); found; found = record.FldFindNext("505")) {
    order.push_back(record.FldPointer());
    if (record.FldInd2() == "0") {
      enhanced_with_g = enhanced_with_g || record.SfdFindFirst("g");
      if (record.SfdFindFirst("t")) {
        enhanced_with_t = true;
        const std::string text = record.FldText();
        roman_title = roman_title || text.find("tII.") != std::string::npos || text.find("tI.") != std::string::npos;
      }
    } else if (record.FldInd1() == "0") {
      basic_complete = true;
    }
  }
  if (basic_complete) {
    record.MarcRecordIn(saved);
    marc_record_modified_ = modified_before;
    return;
  }
  if (order.size() >= 2) {
    record.FldPointer(order[order.size() - 2]);
    const bool before_has_t = record.SfdFindFirst("t");
    record.FldPointer(order.back());
    bool only_a = record.FldInd2() != "0";
    int count = 0;
    for (bool more = record.SfdMoveFirst(true); more && only_a; more = record.SfdMoveNext(true))
      only_a = record.SfdCode() == "a" && ++count == 1;
    if (before_has_t && only_a && count == 1) {
      record.SfdFindFirst("a");
      const std::string text = kT + record.SfdText();
      const std::string ind1 = record.FldInd1();
      record.FldText(text);
      record.FldInd(ind1 + "0");
    }
  }
  if (!enhanced_with_g && enhanced_with_t && roman_title) Enhanced505RomanNumeralsToSubfieldG();
}

}  // namespace quillmend::validation
