// The initial-article tests of titles: a title that begins with an article
// of its language must be filed past it, by its nonfiling indicator where
// the field has one, or by leaving the article off where it has none. One
// engine serves bibliographic fields (the language of 008, its field's $l
// and the 041 languages) and authority headings (the language their 1XX
// $l names). Both only report.
#include "validation/orvik_class_utf8.h"

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>

#include "charset/utf8_char_class.h"
#include "common/ascii.h"
#include "marc/utf8_marc_record.h"

namespace quillmend::validation {
namespace {

// In the field text this byte and a one-character code open each subfield, so a subfield's text
// begins two characters after the place where the delimiter is found.
constexpr char kDelimiter = '\x1f';
constexpr std::string_view kUppercase = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
// Articles an authority heading is tested for when codes.cfg does not name
// its language.
constexpr std::string_view kFallbackArticles = "*LA*LES*LE*LOS*LAS*EL*DER*DIE*DAS*L*A*AN*THE*IL*GLI*";

bool IsUppercase(char c) { return kUppercase.find(c) != std::string_view::npos; }

// A blank or any other character that is not a digit gives 0, so a blank indicator reads as filing
// from the first character.
int DigitValue(char c) { return common::IsAsciiDigit(static_cast<unsigned char>(c)) ? c - '0' : 0; }

// For these entries the first word does not settle the matter: InitialArticleNonfilingCount reads
// and looks up a second word before it decides.
bool IsTwoWordEntry(std::string_view entry) { return entry.empty() || entry == "B" || entry == "Y" || entry == "BY"; }

// The characters of `text` from the first; `length` of them.
std::string FirstCharacters(std::string_view text, int length, bool utf8) {
  static const charset::Utf8CharClass kChar;
  std::size_t end = 0;
  for (int i = 0; i < length && end < text.size(); ++i) {
    const std::size_t left = text.size() - end;
    // The octet count comes from the character class and could run past a character cut short at
    // the end of the text; the minimum keeps `end` inside it. Without UTF-8 one byte is one
    // character.
    end += utf8 ? std::min(static_cast<std::size_t>(kChar.Utf8CharOctets(text.substr(end))), left) : 1;
  }
  return std::string(text.substr(0, end));
}

// The character at 1-based `position` of `text` ("" past its end).
std::string CharacterAt(std::string_view text, int position, bool utf8) {
  // Skips position - 1 characters and takes the next one: position 4 of "The cat" skips "The" and
  // gives the blank. Past the end, `before` is the whole text and the remainder is empty.
  const std::string before = FirstCharacters(text, position - 1, utf8);
  return FirstCharacters(text.substr(before.size()), 1, utf8);
}

// The blank is part of the comparison, so "De la Tierra" matches and "Dejar" does not.
bool BeginsDeOrQue(const marc::Utf8MarcRecordClass& record, std::string_view text) {
  return record.SafeUCase(text.substr(0, 3)) == "DE " || record.SafeUCase(text.substr(0, 4)) == "QUE ";
}

// True when a word was read with a combining mark: a transliteration.
bool HasCombiningMark(std::string_view raw) {
  charset::Utf8CharClass mark;
  bool found = false;
  for (std::size_t i = 0; i < raw.size();) {
    const std::size_t n = std::min(static_cast<std::size_t>(mark.Utf8CharOctets(raw.substr(i))), raw.size() - i);
    // Utf8Char loads the character that Utf8CharCategory then describes, so the order matters.
    // "Mn" is the Unicode category of nonspacing marks; a precomposed accented letter has a letter
    // category and does not count.
    mark.Utf8Char(raw.substr(i, n));
    if (mark.Utf8CharCategory() == "Mn") found = true;
    i += n;
  }
  return found;
}

}  // namespace

// The state of one title while CheckInitialArticles walks its portions. For each portion the
// language is set first, then the word is read and looked up, then the count is worked out, and
// each step relies on what the one before left here. `tag` and `field` are views of the caller's
// text, so a scan must not outlive the call.
struct OrvikClassUtf8::InitialArticleScan {
  std::string_view tag;
  std::string_view field;
  bool utf8 = false;
  int nonfiling = 0;
  // What is left of the title, and the current portion as it began.
  std::string rest;
  // Kept because reading words changes `rest`, while the tolerance tests still need to look up
  // characters by their position from the portion's beginning.
  std::string portion;
  // The field's own language ($l), and an authority heading's language.
  std::string field_key;
  std::string language_name;
  // The first word as CIA_GetFirstWord reads it; `plus`, `apostrophe` and
  // `count` go on from one reading to the next.
  std::int16_t remaining = 0;
  std::string word;
  std::string raw;
  bool ended = false;
  bool started = false;
  bool plus = false;
  bool apostrophe = false;
  // The number of characters to file past. Some rules in InitialArticleFound set it to 0 to say
  // that the word is kept in filing although it was found as an article.
  std::int16_t count = 0;
  // The article's entry and key as CIA_LookUpInitialArticle finds them.
  std::string entry;
  std::string key;
  std::string tried;
  std::string list_rest;
  bool found = false;
};

// Works with initial_article_fields_ as it stands; while that list is empty no field is tested.
void OrvikClassUtf8::ValidateMarcVariableFieldCIA_Bib(std::string_view sTag, std::string_view sIndicators,
                                                      std::string_view sField) {
  CheckInitialArticles(false, sTag, sIndicators, sField);
}

void OrvikClassUtf8::ValidateMarcVariableFieldCIA_Authority(std::string_view sTag, std::string_view sIndicators,
                                                            std::string_view sField) {
  // Authority fields have a list of their own, so it is put in place before the common engine
  // looks the tag up.
  initial_article_fields_ = InitialArticleFieldsFor("A");
  if (sTag.starts_with("4")) {
    // A reference that was never a heading of its own is not tested.
    if (const std::size_t w = sField.find("\x1fw"); w != std::string_view::npos) {
      const std::string_view after = sField.substr(w + 2);
      // The added n's make positions 2 and 3 readable however short $w is. "nnaa" has no n in
      // either and skips the field; "nne" becomes "nnennnn", has n in position 3, and is tested.
      const std::string control = std::string(common::Trim(after.substr(0, after.find(kDelimiter)))) + "nnnn";
      if (control[2] != 'n' && control[3] != 'n') return;
    }
  }
  CheckInitialArticles(true, sTag, sIndicators, sField);
}

// Tells whether the article and the word after it begin a place name that the record itself uses,
// as "La Paz" does. The names are gathered once into article_place_names_, each after "||", and
// reused while that string is not empty, so it has to be emptied before another record is tested.
// Gathering moves the record's field and subfield pointers and does not put them back.
bool OrvikClassUtf8::ArticleIsPlaceName(bool authority, std::string_view word, std::string_view following) {
  marc::Utf8MarcRecordClass& record = RecordUnderValidation();
  if (article_place_names_.empty()) {
    std::string names;
    record.FldMoveTop();
    if (!authority) {
      while (record.FldFindNext("6")) {
        // A 651 gives its $a, the place itself; other 6XX fields give every $z.
        if (record.FldTag() == "651") {
          if (record.SfdFindFirst("a")) names += "||" + record.SfdNorm();
          continue;
        }
        record.SfdMoveTop();
        while (record.SfdFindNext("z")) names += "||" + record.SfdNorm();
      }
    } else {
      while (record.FldMoveNext(true)) {
        const std::string tag = record.FldTag();
        // The geographic tags give their $a, and the other tags from 100 to 550 every $z.
        // Comparing as text works because tags have three characters.
        if (tag == "151" || tag == "451" || tag == "551") {
          if (record.SfdFindFirst("a")) names += "||" + record.SfdNorm();
        } else if (tag >= "100" && tag <= "550") {
          record.SfdMoveTop();
          while (record.SfdFindNext("z")) names += "||" + record.SfdNorm();
        }
      }
    }
    // "XXXX" marks a record without place names. An empty string would mean "not gathered yet" and
    // cause a new pass over the record at every call.
    article_place_names_ = names.empty() ? "XXXX" : names;
  }
  if (article_place_names_ == "XXXX") return false;

  std::string rest(following);
  const charset::Utf8CharClass ch;
  const bool utf8 = record.CharacterSetOut() == "U";
  while (!rest.empty()) {
    const std::size_t n = utf8 ? std::min<std::size_t>(static_cast<std::size_t>(ch.Utf8CharOctets(rest)), rest.size()) : 1;
    // Quotation marks and other characters that normalize to nothing are dropped from the front,
    // so that the capital test below meets the first character that counts.
    if (!record.NormString(rest.substr(0, n), true, "V").empty()) break;
    rest.erase(0, n);
  }
  if (rest.empty() || !IsUppercase(rest[0])) return false;
  // Variables of its own for this look ahead: the scan's count and flags must stay as the first
  // word left them.
  std::int16_t remaining = 0;
  std::int16_t count = 0;
  std::string next;
  std::string raw;
  bool ended = false;
  bool started = false;
  bool plus = false;
  bool apostrophe = false;
  CIA_GetFirstWord(remaining, next, rest, ended, started, plus, apostrophe, count, raw);
  // The leading "||" ties the match to the start of a name, but its end is open: word LA before
  // "Paz" gives "||LA PAZ", which is also found in "||LA PAZ BOLIVIA".
  const std::string place = "||" + std::string(word) + " " + record.NormString(next, true, "V");
  return article_place_names_.find(place) != std::string::npos;
}

void OrvikClassUtf8::CheckInitialArticles(bool authority, std::string_view sTag, std::string_view sIndicators,
                                          std::string_view sField) {
  marc::Utf8MarcRecordClass& record = RecordUnderValidation();
  const std::string& list = initial_article_fields_;
  // An entry is a tag, a slash and the code of the subfield where the title begins, then perhaps a
  // slash and the position of the nonfiling indicator. An entry "245/a/2" would test $a against
  // the second indicator; without the last part `nonfiling` stays 0, so any article found counts
  // as one to leave off.
  const std::size_t at = list.find(sTag);
  if (sTag.size() != 3 || at == std::string::npos || at + 4 >= list.size() || list[at + 3] != '/') return;
  const char code = list[at + 4];
  InitialArticleScan s;
  s.tag = sTag;
  s.field = sField;
  int position = 0;
  if (at + 6 < list.size() && list[at + 5] == '/') {
    position = DigitValue(list[at + 6]);
    if (position > 0 && static_cast<std::size_t>(position) <= sIndicators.size()) {
      s.nonfiling = DigitValue(sIndicators[static_cast<std::size_t>(position) - 1]);
    }
  }
  const std::size_t lead = sField.find(std::string{kDelimiter, code});
  if (lead == std::string_view::npos) return;
  // Takes everything from the title to the end of the field, later subfields included, because the
  // loop below looks for $p in it.
  s.rest = std::string(common::Trim(sField.substr(lead + 2)));
  const bool t_mode = code == 't';
  if (authority && (s.rest.starts_with("A.") || s.rest.starts_with("A-") || s.rest.starts_with("L.") ||
                    s.rest.starts_with("L-"))) {
    return;  // an initial, not an article
  }
  s.utf8 = record.CharacterSetOut() == "U";

  std::string label = std::string(sTag) + (t_mode ? " $t" : "");
  bool first_portion = true;
  while (true) {
    s.portion = s.rest;
    if (!InitialArticleLanguage(authority, s)) return;
    // The order is fixed: the look-up uses the language keys set just before, and the count uses
    // the word, entry and key that the look-up leaves in the scan.
    const bool article = InitialArticleFound(authority, s);
    const std::optional<int> computed = InitialArticleNonfilingCount(authority, s, article);

    // A transliterated word that reads A or THE is no English article.
    const bool english_word = std::string_view("*A*THE*").find("*" + s.word + "*") != std::string_view::npos;
    bool english_exception = computed && english_word && HasCombiningMark(s.raw);
    // When the heading's language is known, the article was looked up for that language, so a
    // combining mark in the word no longer excuses it.
    if (authority && s.language_name != "unknown") english_exception = false;
    if (computed && !english_exception) {
      ReportInitialArticle(authority, sTag, position, *computed, s.entry.find('*') != std::string::npos, t_mode,
                           first_portion, label, s.language_name);
    }

    const std::size_t p = s.rest.find("\x1fp");
    if (p == std::string::npos) return;
    s.rest.erase(0, p + 2);
    // A part title is counted from its own first character, so nothing may be carried over from
    // the portion before.
    s.count = 0;
    first_portion = false;
    // The label follows the portion for the messages: "245" becomes "245 $p", while "100 $t"
    // becomes "100 $p", and further parts leave it unchanged.
    if (label.find('$') == std::string::npos) {
      label += " $p";
    } else {
      label.back() = 'p';
    }
  }
}

// Sets the keys for the look-up and returns false when there is no language to test by, which ends
// the whole title. For a bibliographic record the 008 language is read once and kept; for an
// authority heading the key is set anew at each call.
bool OrvikClassUtf8::InitialArticleLanguage(bool authority, InitialArticleScan& s) {
  marc::Utf8MarcRecordClass& record = RecordUnderValidation();
  s.field_key.clear();
  s.language_name.clear();
  if (!authority) {
    if (const std::size_t l = s.field.find("\x1fl"); l != std::string_view::npos) {
      const std::string_view after = s.field.substr(l + 2);
      std::string_view name = common::Trim(after.substr(0, after.find(kDelimiter)));
      // Where $l names two languages the first one counts: "English & French" gives "English".
      name = common::Trim(name.substr(0, name.find('&')));
      s.field_key = "_" + ArticleLanguageCode(record.NormString(name, true, "V"));
    }
    if (record_language_key_.empty()) {
      // A lone "_" records that 008 holds no language. It is not empty, so 008 is not read again,
      // and the return below turns it into false.
      record_language_key_ = "_" + record.NormString(record.Get008Value(35, 3), true, "V");
      if (record_language_key_ != "_" && codes_041_.empty() && record.FldFindFirst("041") &&
          record.SfdFindFirst("a")) {
        codes_041_ = common::Trim(record.SfdText());
      }
    }
    return record_language_key_ != "_";
  }
  if (!s.tag.starts_with("1") && !s.tag.starts_with("4") && !s.tag.starts_with("5")) return false;
  const bool heading = s.tag.starts_with("1");
  // A 1XX takes its language from the work_language2_ pair, a 4XX or 5XX from the work_language1_
  // pair. "NONE" stands in for a missing language, and "unknown" is the name that
  // CheckInitialArticles compares with.
  const std::string& norm = heading ? work_language2_norm_ : work_language1_norm_;
  const std::string& written = heading ? work_language2_ : work_language1_;
  record_language_key_ = "_" + ArticleLanguageCode(norm.empty() ? "NONE" : norm);
  s.language_name = written.empty() ? "unknown" : written;
  return true;
}

// Reads the portion's first word, looks it up, and then rules out words that only look like
// articles: initials and beginnings of place names. True with `count` set to 0 means an article
// that must not be filed past.
bool OrvikClassUtf8::InitialArticleFound(bool authority, InitialArticleScan& s) {
  const marc::Utf8MarcRecordClass& record = RecordUnderValidation();
  s.remaining = 0;
  s.word.clear();
  s.raw.clear();
  s.ended = false;
  s.started = false;
  CIA_GetFirstWord(s.remaining, s.word, s.rest, s.ended, s.started, s.plus, s.apostrophe, s.count, s.raw);
  // A title of a single word has nothing left to file under once that word is taken, so the word
  // goes back and the look-up gets an empty one.
  if (s.rest.empty()) {
    s.rest = s.word;
    s.word.clear();
  }
  s.entry.clear();
  s.key.clear();
  s.tried.clear();
  s.list_rest.clear();
  s.found = false;
  CIA_LookUpInitialArticle(s.entry, s.key, s.word, s.field_key, s.found, s.tried, s.list_rest);
  if (!s.found) return false;

  const std::string& word = s.word;
  const std::string& rest = s.rest;
  bool article = true;
  bool at_places = true;
  // The article stands before the underscore in the key, so the place of the underscore is its
  // length: a key "EL_SPA" gives 2.
  const std::size_t length = s.key.find('_');
  const std::string_view language = record_language_key_;
  if (length == 1) {
    if (s.apostrophe) {
      // an elided article: on to the place names
    } else if (s.ended) {
      article = false;
      at_places = false;
    } else if (language == "_POR" && (word == "O" || word == "A") && BeginsDeOrQue(record, rest)) {
      s.count = 0;
    } else if (rest.size() > 1 && rest[1] == ' ') {
      // One letter and another: initials, unless the next is no capital.
      if (IsUppercase(rest[0])) article = false;
      at_places = false;
    } else if (s.plus) {
      s.count = 0;
    } else {
      at_places = false;
    }
  } else if (length == 2) {
    // Before "de" or "que" these words do the work of a pronoun, as in "La que se avecina", and
    // the title files under them. The trailing blank in the comparison keeps ordinary nouns out.
    if ((((word == "EL" || word == "LA") && language == "_SPA") ||
         ((word == "OS" || word == "AS") && language == "_POR")) &&
        BeginsDeOrQue(record, rest)) {
      s.count = 0;
    } else if (word == "AL" && language == "_ARA" && !s.ended && !rest.empty() && IsUppercase(rest[0])) {
      s.count = 0;
    }
  } else if (length == 3 && (word == "LOS" || word == "LAS") && language == "_SPA" && BeginsDeOrQue(record, rest)) {
    s.count = 0;
  }
  if (at_places && ArticleIsPlaceName(authority, word, rest)) article = false;
  return article;
}

// Returns the count to report, or no value when nothing is to be reported. Zero is a real result:
// it says that the field should file from its first character.
std::optional<int> OrvikClassUtf8::InitialArticleNonfilingCount(bool authority, InitialArticleScan& s, bool article) {
  marc::Utf8MarcRecordClass& record = RecordUnderValidation();
  const int nonfiling = s.nonfiling;
  const auto to_nothing = [&](std::string_view text) { return record.NormString(text, true, "V").empty(); };
  if (!article) {
    if (nonfiling != 0) {
      // With the option on, an indicator that passes over nothing but characters without filing
      // value is let stand, such as 1 before an opening quotation mark.
      if (IgnoreNoncriticalNonfilingProblems() && to_nothing(FirstCharacters(s.portion, nonfiling, s.utf8))) return {};
      return 0;
    }
    // No article was found under "_NONE", but the word is in the fallback list, so it is reported
    // for a look. The asterisks on both sides make this a match of whole words.
    if (authority && s.key.find("_NONE") != std::string::npos &&
        kFallbackArticles.find("*" + s.word + "*") != std::string_view::npos)
      return s.count;
    return {};
  }
  if (IsTwoWordEntry(s.entry)) {
    // Copied because the second look-up overwrites s.entry, and the test for "Y" below needs the
    // first.
    const std::string first_entry = s.entry;
    std::string second;
    std::string second_raw;
    // s.count runs on from the first word, so the number compared with the indicator covers both
    // words.
    CIA_GetFirstWord(s.remaining, second, s.rest, s.ended, s.started, s.plus, s.apostrophe, s.count, second_raw);
    CIA_LookUpInitialArticle(s.entry, s.key, second, s.field_key, s.found, s.tried, s.list_rest);
    if (s.found) {
      if (s.count != nonfiling) return s.count;
    } else if (first_entry == "Y" && nonfiling != 0) {
      // The first word alone is no article: nothing to file past.
      return 0;
    }
    return {};
  }
  if (s.count == nonfiling) return {};
  if (IgnoreNoncriticalNonfilingProblems()) {
    // The indicator may stop one short when the character left over has no filing value: "The cat"
    // has count 4, and with an indicator of 3 the fourth character is the blank.
    if (s.count == nonfiling + 1 && to_nothing(CharacterAt(s.portion, s.count, s.utf8))) return {};
    // It may also go one further over such a character: in The "cat" the count is 4, and an
    // indicator of 5 passes over the quotation mark too.
    if (nonfiling == s.count + 1) {
      // The delimiter and code take indexes 0 and 1, so in a title that opens the field, index
      // nonfiling + 1 is the character at 1-based position `nonfiling`. If a record not in UTF-8
      // has a diacritic there, the difference is reported.
      const std::size_t after = static_cast<std::size_t>(nonfiling) + 1;
      const bool diacritic_next =
          !s.utf8 && after < s.field.size() && static_cast<unsigned char>(s.field[after]) > 223;
      if (!diacritic_next && to_nothing(CharacterAt(s.portion, nonfiling, s.utf8))) return {};
    }
  }
  return s.count;
}

// Chooses the wording by kind of record and portion. An entry with an asterisk uses test 34 and
// says that the word may be a numeral; the others use test 29.
void OrvikClassUtf8::ReportInitialArticle(bool authority, std::string_view tag, int position, int n, bool numeral,
                                          bool t_mode, bool first_portion, std::string_view label,
                                          std::string_view language_name) {
  const int test = numeral ? 34 : 29;
  const std::string tag_text(tag);
  const std::string count = std::to_string(n);
  const auto correction = [&]() -> std::string {
    const std::string& c = InternalError(test).OperatorCorrection;
    // "%%" in the test's entry asks for a correction made here from tag, indicator position and
    // count, such as "245:2=4". Other text is passed on as it is.
    return c == "%%" ? tag_text + ":" + std::to_string(position) + "=" + count : c;
  };
  const bool titles_246 = tag == "246" || tag == "247";
  const InternalMessageEntry& entry = InternalError(test);
  const auto report = [&](const std::string& text, const std::string& operator_correction) {
    ReportOneError(static_cast<std::int16_t>(-test), entry.Severity1, entry.Severity2, tag, 0, 0, text,
                   operator_correction);
  };

  if (!authority) {
    marc::Utf8MarcRecordClass& record = RecordUnderValidation();
    const std::string language = "Language code is '" + record.SafeLCase(record.NormString(record_language_key_, true, "V")) + "'; ";
    // Titles in $t, in $p and in 246 or 247 are told to cut characters and get no correction,
    // because a correction sets an indicator.
    if (t_mode) return report(language + "initial article in $t of " + tag_text + (numeral ? "? (numeral?; cut " : "? (cut ") + count + "?)", "");
    if (!first_portion) {
      // With a count of 0 there is nothing to cut from a part title, so no message is written.
      if (n > 0) report(language + "initial article in $p of " + tag_text + (numeral ? "? (numeral?; cut " : "? (cut ") + count + "?)", "");
      return;
    }
    if (titles_246) return report(language + "check nonfiling for " + tag_text + (numeral ? " (numeral?; cut " : " (cut ") + count + "?)", "");
    return report(language + "check nonfiling for " + tag_text + (numeral ? " (numeral?; use " : " (use ") + count + "?)", correction());
  }

  const std::string of = "Language of " + std::string(label) + " is " + std::string(language_name) + "; ";
  if (t_mode) {
    // The label's last letter tells the title itself, $t, from a part reached later, $p.
    return report(of + "initial article in $" + std::string(1, label.back()) + (numeral ? "  of " : " of ") + tag_text +
                      (numeral ? "? (numeral?; cut " : "? (cut ") + count + "?)",
                  "");
  }
  if (titles_246) {
    return report((numeral ? "Language  is " + std::string(language_name) + "; " : of) + "check nonfiling for " + tag_text +
                      (numeral ? " (numeral?; cut " : " (cut ") + count + "?)",
                  "");
  }
  // A part title in an authority field outside $t is told to cut; with a possible numeral it falls
  // to the general message below.
  if (!numeral && label.ends_with("$p")) return report(of + "(cut " + count + "?)", correction());
  report(of + "check nonfiling for " + tag_text + (numeral ? " (numeral?; use " : " (use ") + count + "?)", correction());
}

}  // namespace quillmend::validation
