// Initial articles and trailing numbering: the bridges between a series
// statement's comparison form and its text as written. Both walk the text
// one character at a time (whole UTF-8 characters while CharacterSet is
// "U", single MARC-8 bytes otherwise) and compare the growing comparison
// form of what they walked with the piece they look for.
#include "correction/marc_corr_class_utf8.h"

#include "common/ini.h"
#include "common/misc_non_utf8.h"
#include "correction/corr_internal.h"

namespace quillmend::correction {

namespace {

// The articles used when codes.cfg names none, in comparison form.
constexpr std::string_view kBuiltInArticles = " A_ AN_ THE_ L_ IL_ LE_ LA_ LES_ LOS_ DER_ DIE_ DAS_";

// Longest prefix of initial articles looked at.
constexpr std::size_t kLongestArticlePrefix = 9;

// Length of a form with every run of blanks counted as one.
std::size_t SqueezedLength(std::string_view form) {
  // A blank counts only if the character before it is not one, so "NO  12" with two blanks has
  // length 5. The test for i == 0 keeps the look-back inside the form.
  std::size_t length = 0;
  for (std::size_t i = 0; i < form.size(); ++i)
    if (form[i] != ' ' || i == 0 || form[i - 1] != ' ') ++length;
  return length;
}

bool IsDigitOrCapital(char c) {
  const auto u = static_cast<unsigned char>(c);
  return common::IsAsciiDigit(u) || common::IsAsciiUpper(u);
}

}  // namespace

// Stores the articles so that each built-in one stands between a tab and an underscore. A search
// for "\tA_" then cannot hit the end of "\tLA_", nor "\tLE_" the start of "\tLES_".
void MarcCorrClassUtf8::LoadInitialArticles() {
  if (!validation_configuration_path_.empty()) {
    const std::string lines = common::ReadIniSection(*context_, validation_configuration_path_ + "codes.cfg",
                                                     "InitialArticles", "\t");
    if (!lines.empty()) {
      initial_articles_ = "\t" + lines;
      return;
    }
  }
  initial_articles_ = std::string(kBuiltInArticles);
  for (char& c : initial_articles_)
    if (c == ' ') c = '\t';
}

// Checks that the first prefix_length characters of `form` are nothing but articles, then copies
// the matching stretch of `text` to `article`. The walk compares lengths, not letters, so both
// arguments must come from the same statement. `article` is appended to, never cleared, and may
// hold part of the text after a false result.
bool MarcCorrClassUtf8::MatchInitialArticlePrefix(std::string_view form, std::string_view text,
                                                  std::string& article, int prefix_length) {
  if (initial_articles_.empty()) LoadInitialArticles();
  const std::string prefix =
      internal::Trimmed(form.substr(0, static_cast<std::size_t>(std::max(0, prefix_length))));
  if (prefix.empty() || prefix.size() > kLongestArticlePrefix) return false;
  std::string words = prefix;
  while (!words.empty()) {
    std::string word;
    common::SplitAtSeparator(words, word, " ");
    if (word.empty()) continue;
    // One word that is no article refuses the whole prefix, so "DER DIE" passes and "DER BAND"
    // does not.
    if (!internal::Contains(initial_articles_, "\t" + word + "_")) return false;
  }

  std::string running;
  bool punctuation = false;
  for (std::size_t at = 0; at < text.size();) {
    std::string octets;
    if (unicode_walk_) {
      const auto width = static_cast<std::size_t>(char_.Utf8CharOctets(text.substr(at)));
      // A width below 1 still takes one byte, or the walk would never end.
      octets = std::string(text.substr(at, std::max<std::size_t>(1, width)));
      char_.Utf8Char(octets);
    } else {
      octets = std::string(text.substr(at, 1));
      char_.Utf8Char("");
      char_.Marc8Char(octets);
    }
    at += octets.size();
    const std::string c = char_.Utf8CharNorm("V");
    running += c;
    if (c == " ") {
      article += octets;
      // The blank after the article is kept with it: for the prefix "THE" and the text "The
      // Lancet", `article` becomes "The " once the running form is "THE ". A blank between two
      // articles comes too early to reach the prefix's length, and the walk goes on.
      if (running.size() >= prefix.size()) return true;
    } else if (!c.empty() && IsDigitOrCapital(c[0])) {
      if (punctuation) return true;
      article += octets;
      // The text's word is longer than the article: "Theory" passes the three characters of "THE"
      // at its fourth letter.
      if (running.size() > prefix.size()) return false;
    } else if (c.empty()) {
      // A character without a comparison form stays with the article. Once one of them was
      // punctuation, the next letter or digit ends the article, which is how "L'" can be split
      // from a word with no blank between.
      article += octets;
      if (char_.Utf8CharCategory().starts_with("P")) {
        punctuation = true;
      } else if (punctuation) {
        return true;
      }
    } else {
      if (punctuation) return true;
      article += octets;
      if (running.size() > prefix.size()) return false;
    }
  }
  return true;
}

// Finds the text as written for the part of `form` from `start` on, a position counted from 1 that
// must follow a blank. With the form "SERIES 12" and start 8, the text "Series ; 12" gives "12".
// `numbering` is set only when the result is true.
bool MarcCorrClassUtf8::ExtractTrailingNumbering(std::string_view form, std::string_view text,
                                                 std::string& numbering, int start) {
  if (start < 2 || static_cast<std::size_t>(start) > form.size() + 1 ||
      form[static_cast<std::size_t>(start) - 2] != ' ')
    return false;
  const std::string target = internal::Trimmed(form.substr(static_cast<std::size_t>(start) - 1));
  const std::size_t target_length = target.size();

  std::string collected;
  std::string running;
  bool punctuation = false;
  // Backwards over the text, not below the start position.
  std::size_t end = text.size();
  const std::size_t floor = static_cast<std::size_t>(start) - 1;
  while (end > floor) {
    std::size_t begin = end - 1;
    if (unicode_walk_) {
      // The octet positions here count from 1, so `end` names the last octet of the character, and
      // the 1 taken off turns its first octet back into an index.
      begin = static_cast<std::size_t>(std::max(1, charset::Utf8CharClass::Utf8CharFindFirstOctet(
                                                       text, static_cast<std::int32_t>(end))) - 1);
      if (begin < floor) break;
    }
    const std::string octets(text.substr(begin, end - begin));
    end = begin;
    if (unicode_walk_) {
      char_.Utf8Char(octets);
    } else {
      char_.Utf8Char("");
      char_.Marc8Char(octets);
    }
    const std::string c = char_.Utf8CharNorm("V");
    running.insert(0, c);
    if (!c.empty() && c[0] == ' ') {
      collected.insert(0, octets);
      // Punctuation between two blanks can leave both in the running form, so runs of blanks are
      // squeezed before the lengths are compared.
      if (SqueezedLength(running) >= target_length) break;
    } else if (!c.empty()) {
      if (punctuation) break;
      collected.insert(0, octets);
      // The target would begin inside a word, as "12" does in "A12", so there is no numbering to
      // split off.
      if (SqueezedLength(running) > target_length) return false;
    } else {
      collected.insert(0, octets);
      if (char_.Utf8CharCategory().starts_with("P")) {
        punctuation = true;
      } else if (punctuation) {
        break;
      }
    }
  }
  collected = internal::Trimmed(collected);
  if (collected.empty()) return false;

  // A caption is known by its full stop or by the form "NO". Either end of the numbering may hold
  // it, as in "v. 12" or "12 no.".
  const auto caption_word = [&](std::string_view word) {
    return word.ends_with('.') || internal::Trimmed(record_->NormString(word, true, "V")) == "NO";
  };
  bool accepted = false;
  const std::size_t first_blank = collected.find(' ');
  if (first_blank != std::string::npos) {
    accepted = caption_word(std::string_view(collected).substr(0, first_blank)) ||
               caption_word(std::string_view(collected).substr(collected.rfind(' ') + 1));
  }
  if (!accepted) {
    // Every word of the numbering with a digit accepts it; a word without
    // one leaves it to the characters.
    bool all_numbers = true;
    std::string words = target;
    while (!words.empty() && all_numbers) {
      std::string word;
      common::SplitAtSeparator(words, word, " ");
      bool digit = false;
      for (const char ch : word) {
        int value = -99;
        digit = digit || record_->CharIsNumeric(std::string_view(&ch, 1), value);
      }
      all_numbers = digit;
    }
    accepted = all_numbers;
  }
  if (!accepted) {
    accepted = true;
    for (const char ch : collected) {
      const auto u = static_cast<unsigned char>(ch);
      // The last resort looks at the text as written, where a small letter or a byte outside ASCII
      // refuses it: "BAND A" is accepted, "Band A" is not.
      const bool punctuation_mark = u > 0x20 && u < 0x7f && !common::IsAsciiDigit(u) && !common::IsAsciiLetter(u) &&
                                    ch != '^' && ch != '`' && ch != '~';
      if (!(ch == ' ' || IsDigitOrCapital(ch) || punctuation_mark)) accepted = false;
    }
  }
  if (accepted) numbering = collected;
  return accepted;
}

}  // namespace quillmend::correction
